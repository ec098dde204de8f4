/*
 * Resolves the area an operation worked from increasingly wide context (a plain area, the field,
 * the year, the whole store); a part-area line always yields TFGroesse without any lookup.
 */
#include "core/store/worked_area.h"

#include "core/store/field_record.h"
#include "core/store/harvest_year.h"
#include "core/store/multi_year_store.h"

namespace kw {

double WorkedArea(const toArb& op, double fieldArea)
{
    return op.Teilflaeche() ? op.TFGroesse() : fieldArea;
}

double WorkedArea(const toArb& op, const TSchlag5& field)
{
    return WorkedArea(op, field.Flaeche());
}

double WorkedArea(const toArb& op, const TOSchlaege* year)
{
    if (op.Teilflaeche() || !year)
        return op.TFGroesse();
    // A negative index means no field matches, so TFGroesse is used; a matching field with Flaeche
    // 12.5 yields 12.5.
    const int i = year->FindIndex(op.SchlagNr(), op.Teil());
    return i >= 0 ? year->at(i)->Flaeche() : op.TFGroesse();
}

double WorkedArea(const toArb& op, const tGesamt_Schlagdaten* store)
{
    if (op.Teilflaeche() || !store)
        return op.TFGroesse();
    // GetYear may give null, and the year overload then falls back to TFGroesse.
    return WorkedArea(op, store->GetYear(op.Erntejahr()));
}

} // namespace kw
