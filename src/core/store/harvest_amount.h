#pragma once
// A harvest line's yield in dt per hectare, corrected to the crop's standard dry matter and cleaned of
// dirt (NormMenge). The line's moisture field holds the moisture, or the dry matter when FeuchteTS is 1;
// a value of 0 means "not measured" and leaves the amount at the standard dry matter.
// Mass units are converted to dt; an amount in another unit (pieces, litres) is taken as it stands.

#include <QString>

namespace kw {

class toArb;

// Dry matter of the harvest in percent as recorded (100 when nothing was measured).
double HarvestDryMatter(const toArb& op);
double HarvestDtJeHa(const toArb& op, double standardTS);
// The crop's standard dry matter from the crop list, found by the line's Bezeichnung (0 when unknown,
// which leaves only the dirt correction).
double CropStandardTS(const QString& crop);
double HarvestDtJeHa(const toArb& op);

} // namespace kw
