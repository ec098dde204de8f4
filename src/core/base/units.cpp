/*
 * Maps the TEinh indexes to their stored names and to factors against a base unit of factor 1 in
 * each group, so the ratio of two factors converts within a group: kg to t is 1000 / 1000000 =
 * 0.001.
 */
#include "core/base/units.h"

namespace kw {

namespace {
struct UnitDef {
    const char16_t* name;
    double factor;
};
constexpr UnitDef kUnits[kUnitCount] = {
    {u"g ", 1},      {u"kg", 1000},   {u"dt", 100000}, {u"t ", 1000000}, {u"ml", 1},  {u"l ", 1000},
    {u"hl", 100000}, {u"m\u00B3", 1000000}, {u"cm", 1}, {u"m ", 100},     {u"km", 100000}, {u"m\u00B2", 1},
    {u"ar", 100},    {u"ha", 10000},  {u"Einh", 1},    {u"h", 1},
};
} // namespace

QString unitName(int unit)
{
    if (unit < 0 || unit >= kUnitCount)
        return QString();
    return QString::fromUtf16(kUnits[unit].name);
}

QString unitShortName(int unit) { return unitName(unit).trimmed(); }

double unitFactor(int unit)
{
    if (unit < 0 || unit >= kUnitCount)
        return 0.0;
    return kUnits[unit].factor;
}

int unitIndexOf(const QString& name)
{
    const QString t = name.trimmed();
    for (int i = 0; i < kUnitCount; ++i) {
        // Compares trimmed names exactly, so " kg" finds index 1 while "KG" finds nothing.
        if (unitShortName(i) == t)
            return i;
    }
    return -1;
}

} // namespace kw
