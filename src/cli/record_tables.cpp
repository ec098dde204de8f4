/*
 * Turns the field record of a store into printable tables, two per harvest year: a table of fields
 * with an area total and a table of their operations. Operations flagged as header lines
 * (Kopfzeile) are left out of both the per-field count and the operations table. Columns are
 * declared with addColumn, which keeps caption, width and alignment at the same index, and each
 * row lists its cells in that same order. FieldRecordTables walks the years in store order and can
 * keep just one year.
 */
#include "cli/record_tables.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"

namespace kw {

namespace {

// Operation kind codes become German names; aGRD and aGRD3 both print as "Düngung", and an unknown
// code prints as its number.
QString kindName(int art)
{
    switch (art) {
    case aBBA: return QStringLiteral("Bodenbearbeitung");
    case aGRD:
    case aGRD3: return QStringLiteral("D\u00FCngung");
    case aSAT: return QStringLiteral("Saat");
    case aPFS: return QStringLiteral("Pflanzenschutz");
    case aSON: return QStringLiteral("Sonstiges");
    case aERN: return QStringLiteral("Ernte");
    default: return QString::number(art);
    }
}

// Always four decimals, for example 1.5 → "1.5000", in both the rows and the sum.
QString areaText(double ha) { return QString::asprintf("%.4f", ha); }

// The three lists grow in step, so column i's caption, width and alignment share index i; every
// row must then have as many cells as there are columns.
void addColumn(TableData& t, const QString& caption, int width, ReportAlign align = ReportAlign::Left)
{
    t.headers << caption;
    t.widths << width;
    t.alignments << align;
}

TitledTable fieldsTable(const TOSchlaege& y)
{
    TitledTable out;
    out.title = QStringLiteral("Schlagkartei %1: Schl\u00E4ge").arg(y.Jahr);
    TableData& t = out.table;
    addColumn(t, QStringLiteral("Num"), 35, ReportAlign::Right);
    addColumn(t, QStringLiteral("Name"), 150);
    addColumn(t, QStringLiteral("Teil"), 30, ReportAlign::Right);
    addColumn(t, QStringLiteral("Frucht"), 110);
    addColumn(t, QStringLiteral("Sorte"), 110);
    addColumn(t, QStringLiteral("Vorfrucht"), 110);
    addColumn(t, QStringLiteral(" ha"), 70, ReportAlign::Right);
    addColumn(t, QStringLiteral("Arbeiten"), 55, ReportAlign::Right);
    double area = 0;
    for (int i = 0; i < y.Count(); ++i) {
        const TSchlag5* f = y[i];
        int ops = 0;
        // Header entries are not counted: a field with one header line and three operations shows
        // 3.
        for (const auto& op : f->Arbeiten)
            ops += op->Kopfzeile() ? 0 : 1;
        // Cell order must match the addColumn calls above: number, name, part, crop, variety,
        // previous crop, area, count.
        t.rows << QStringList{QString::number(f->Nummer()), f->Name(), QString::number(f->Teil()), f->AnbauFrucht(),
                              f->Sorte(), f->Vorfrucht(), areaText(f->Flaeche()), QString::number(ops)};
        area += f->Flaeche();
    }
    // The sum row fills only the name column (field count) and the ha column (total area); the
    // other six cells stay empty so the column count matches.
    t.sumRows << QStringList{QString(), QStringLiteral("Summe (%1 Schl\u00E4ge)").arg(y.Count()), QString(), QString(),
                             QString(), QString(), areaText(area), QString()};
    return out;
}

TitledTable operationsTable(const TOSchlaege& y)
{
    TitledTable out;
    out.title = QStringLiteral("Schlagkartei %1: Arbeiten").arg(y.Jahr);
    TableData& t = out.table;
    addColumn(t, QStringLiteral("Schlag"), 150);
    addColumn(t, QStringLiteral("Teil"), 30, ReportAlign::Right);
    addColumn(t, QStringLiteral("Datum"), 75);
    addColumn(t, QStringLiteral("Art"), 110);
    addColumn(t, QStringLiteral("Bezeichnung"), 160);
    addColumn(t, QStringLiteral("Menge/ha"), 70, ReportAlign::Right);
    addColumn(t, QStringLiteral("Einh."), 40);
    addColumn(t, QStringLiteral("Zeit"), 45, ReportAlign::Right);
    for (int i = 0; i < y.Count(); ++i) {
        const TSchlag5* f = y[i];
        for (const auto& op : f->Arbeiten) {
            if (op->Kopfzeile())
                continue;
            // Minutes are folded into hours, for example 2 h 30 min → 2.5.
            const double hours = op->Stunden() + op->Minuten() / 60.0;
            // A zero quantity leaves both the quantity and the unit cell blank, and a time of zero
            // or less leaves the time cell blank.
            t.rows << QStringList{f->Name(),
                                  QString::number(f->Teil()),
                                  op->DateText(),
                                  kindName(op->Art()),
                                  op->Bezeichnung(),
                                  op->Menge() != 0 ? FormatNumber(op->Menge(), 1, 2) : QString(),
                                  op->Menge() != 0 ? unitShortName(op->Einh()) : QString(),
                                  hours > 0 ? TimeText(hours).trimmed() : QString()};
        }
    }
    return out;
}

} // namespace

QList<TitledTable> FieldRecordTables(const tGesamt_Schlagdaten& store, int year)
{
    QList<TitledTable> out;
    for (int i = 0; i < store.YearCount(); ++i) {
        const TOSchlaege* y = store.yearAt(i);
        // year 0 keeps every year; any other value keeps only the year whose Jahr matches.
        if (year != 0 && y->Jahr != year)
            continue;
        // Each year adds its fields table and then its operations table, so the list alternates
        // between the two per year.
        out << fieldsTable(*y) << operationsTable(*y);
    }
    return out;
}

} // namespace kw
