#pragma once
// The area an operation line worked, in hectares. A line with the part-area flag worked TFGroesse; any
// other line worked the whole field, whatever TFGroesse holds (old records and bulk lines may carry 0 or an
// area from before the field was resized).

namespace kw {

class toArb;
class TSchlag5;
class TOSchlaege;
class tGesamt_Schlagdaten;

double WorkedArea(const toArb& op, double fieldArea);
double WorkedArea(const toArb& op, const TSchlag5& field);
// Looks the line's field up by SchlagNr and Teil in its year; without the field, TFGroesse is all there is.
double WorkedArea(const toArb& op, const TOSchlaege* year);
double WorkedArea(const toArb& op, const tGesamt_Schlagdaten* store);

} // namespace kw
