/*
 * Shared helpers for the balances: the area an operation covers, and a harvest amount turned into
 * dt per hectare at the crop's dry matter, less dirt.
 */
#include "core/fertiliser/balance_support.h"

#include "core/base/units.h"
#include "core/lists/crop_entry.h"
#include "core/store/field_record.h"

namespace kw {

double BalanceWorkedArea(const toArb& op, const TSchlag5& field)
{
    return op.Teilflaeche() ? op.TFGroesse() : field.Flaeche();
}

double BalanceHarvestDtPerHa(const toArb& h, const toFRT* crop)
{
    double amount = h.Menge();
    if (isMassUnit(h.Einh()) && h.Einh() != eDt)
        amount *= unitFactor(h.Einh()) / unitFactor(eDt);
    double moisture = h.Feuchte();
    // With FeuchteTS 1 the entered value is a dry-matter share, so it is turned into moisture
    // first.
    if (h.FeuchteTS() == 1 && moisture > 0)
        moisture = 100.0 - moisture;
    const double dirt = h.Schmutz();
    const double d = crop ? crop->TS() : 0.0;
    if (d <= 0)
        return (100.0 - dirt) * amount / 100.0;
    // 80 dt at 20 % moisture for a crop with dry matter 86 gives 80 × 80/86 ≈ 74.4 dt. With 0 %
    // dirt the result stays at that.
    const double f = moisture == 0 ? 1.0 : (100.0 - moisture) / d;
    return amount * f * (100.0 - dirt) / 100.0;
}

} // namespace kw
