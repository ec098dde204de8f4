#pragma once
// The unit table (TEinh) and the currency indexes shared by every record.

#include <QString>

namespace kw {

enum TEinh : int {
    eG = 0, eKg = 1, eDt = 2, eT = 3, eMl = 4, eL = 5, eHl = 6, eM3 = 7,
    eCm = 8, eM = 9, eKm = 10, eM2 = 11, eAr = 12, eHa = 13, eEinh = 14, eH = 15,
};
constexpr int kUnitCount = 16;

// Display name as stored (string[4], with the trailing blanks of "g ", "t ", "l ", "m ").
QString unitName(int unit);
// The name without trailing blanks, for displays.
QString unitShortName(int unit);
// Factor to the base unit of the unit's group; 0 for an index outside the table.
double unitFactor(int unit);
inline bool isMassUnit(int u) { return u >= 0 && u <= 3; }
inline bool isVolumeUnit(int u) { return u >= 4 && u <= 7; }
// Index of a unit name (trimmed, case-sensitive like the table), -1 when not found.
int unitIndexOf(const QString& name);

enum TWaehrung : int { wEuro = 0, wDM = 1, wSchilling = 2, wFranken = 3, wFrei = 4 };

} // namespace kw
