/*
 * Computes a harvest line's yield in dt per hectare. The recorded dry matter and the dirt go into
 * NormMenge, and the one-argument form first looks up the crop's standard dry matter.
 */
#include "core/store/harvest_amount.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/operation.h"

namespace kw {

double HarvestDryMatter(const toArb& op)
{
    const double v = op.Feuchte();
    if (v == 0.0)
        return 100.0;
    // With moisture 14 and FeuchteTS not 1, the dry matter is 86.
    return op.FeuchteTS() == 1 ? v : 100.0 - v;
}

double HarvestDtJeHa(const toArb& op, double standardTS)
{
    double dt = op.Menge();
    const int e = op.Einh();
    if (isMassUnit(e))
        dt *= unitFactor(e) / unitFactor(eDt);
    return NormMenge(op.Schmutz(), standardTS, HarvestDryMatter(op), dt);
}

double CropStandardTS(const QString& crop)
{
    const toFRT* frt = FruchtListe().FindFrucht(crop.trimmed());
    return frt ? frt->TS() : 0.0;
}

double HarvestDtJeHa(const toArb& op)
{
    return HarvestDtJeHa(op, CropStandardTS(op.Bezeichnung()));
}

} // namespace kw
