/*
 * Describes the breakdown grid for one consumption row: fixed headings, widths and right-aligned
 * columns, and one line of eight cells for each line. Rows formats each non-null line in the given
 * order and skips null entries, so the result can be shorter than the input. The store is
 * optional: without it the field name cell is empty and WorkedArea is called with a null store.
 */
#include "core/evaluation/betriebsmittel_sub_model.h"

#include "core/base/number_text.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "core/store/worked_area.h"

namespace kw {

QStringList BetriebsmittelSubModel::Headings()
{
    return {QStringLiteral("Datum"), QString(),        QStringLiteral("Schlag"), QStringLiteral("Menge"),
            QString(),               QStringLiteral("Fläche"), QStringLiteral("Preis"), QString()};
}

std::vector<int> BetriebsmittelSubModel::ColumnWidths()
{
    return {80, 40, 180, 80, 40, 80, 80, 60};
}

bool BetriebsmittelSubModel::RightAligned(int column)
{
    return column == 1 || column == 3 || column == 5 || column == 6;
}

std::vector<BetriebsmittelSubZeile> BetriebsmittelSubModel::Rows(const std::vector<const toArb*>& ops,
                                                                 const tGesamt_Schlagdaten* store, int areaDecimals)
{
    std::vector<BetriebsmittelSubZeile> rows;
    rows.reserve(ops.size());
    const int dec = areaDecimals == 2 ? 2 : 4;
    for (const toArb* op : ops) {
        if (!op)
            continue;
        BetriebsmittelSubZeile z;
        // The field number is padded to three places and followed by the part: field 7, part 2
        // gives "  7/2 ".
        z.Zellen << op->DateText() << QString::asprintf("%3d/%d ", int(op->SchlagNr()), int(op->Teil()))
                 << (store ? store->GetSchlagname(op->SchlagNr(), op->Erntejahr()) : QString())
                 << ZahlText(op->Menge(), 2).rightJustified(6) + QLatin1Char(' ') << unitShortName(op->Einh())
                 << ZahlText(WorkedArea(*op, store), dec).rightJustified(7) + QStringLiteral(" ha")
                 << ZahlText(op->Preis(), 2).rightJustified(4) + QLatin1Char(' ')
                 << CurrencySymbolOf(op->Waehrung()) + QLatin1Char('/') + unitShortName(op->PEinh());
        rows.push_back(std::move(z));
    }
    return rows;
}

} // namespace kw
