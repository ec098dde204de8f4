#pragma once
// The contribution margin of one field (DBBerechnen), the sum of two results (DBAddieren) and the
// conversion to one hectare (DBJeHektar).
//
// DBBerechnen walks the field's counted lines (Belegt, no heading, no note) in the order of the field
// card's kind-sorted view (tillage, fertilisation, sowing, plant protection, other, harvest), reads them
// and changes nothing: neither the lines nor a copy are written. A growing cycle ends with the main-plant
// harvest and is closed by the next line of another kind or by the end of the field; with a crop or
// variety filter only cycles of that crop (and variety) are added, the costs of others stay in the running
// sums and go with the next matching cycle.

#include "core/evaluation/db_rec.h"

#include <QString>
#include <optional>

namespace kw {

class toArb;
class TSchlag5;
class DBAufschluesselung;

// Factor from the amount unit to the price unit, as toArb::M2PFaktor, but a density of 0 counts as 1
// without being written into the line.
double ConstM2PFaktor(const toArb& op);

// result is cleared first; lists (may be null) receive the lines behind each margin line. The filters are
// compared in upper case. Errors are logged and shown and leave the sums reached so far.
void DBBerechnen(const TSchlag5& field, TDBRec& result, DBAufschluesselung* lists,
                 const std::optional<QString>& varietyFilter, const std::optional<QString>& cropFilter);
void DBAddieren(TDBRec& target, const TDBRec& addend);
void DBJeHektar(TDBRec& r);

} // namespace kw
