/*
 * Turns balance results into TableData for the grid report, keeping headers, widths and alignments
 * the same length so every column has all three. Numbers pass through ZahlFormat with a
 * printf-style format and are trimmed; in the detail rows zeros and unset values become empty
 * cells, as the windows show them. FarmBalanceTables and HumusBalanceTables return several titled
 * tables. PrintTitledTables prepares each titled table as its own portrait report, joins their
 * pages into one document and either previews or prints it.
 */
#include "report/balance_tables.h"

#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/farm_balance.h"
#include "core/fertiliser/field_balance.h"
#include "core/fertiliser/humus_balance.h"
#include "core/fertiliser/soil_rows.h"
#include "report/farm_header.h"
#include "report/report_output.h"
#include "report/report_preview.h"

namespace kw {

namespace {
// Indexed by nutrient number: the header of nutrient column k is kNutrientNames[k], so the order
// must match the indices of Werte and Summe.
const char* const kNutrientNames[kNaehrstoffCount] = {"N", "minN", "P2O5", "K2O", "MgO", "S", "CaO",
                                                      "Cu", "Mn", "B", "NH4N", "", "C-Humus"};

// Formats with ZahlFormat and trims the padding that the field width in the format adds.
QString f(double v, const char* format) { return ZahlFormat(format, v).trimmed(); }
} // namespace

// Only exactly zero gives an empty cell; negative values are shown.
QString BalanceCell(double v, const char* format) { return v == 0 ? QString() : f(v, format); }

QString SoilCell(int spalte, double v)
{
    switch (spalte) {
    case buEmpf: return v < 1 ? QString() : QString::number(qRound(v));
    case buPH:
    case buB:
    case buHumus: return v > 0 ? FormatNumber(v, 5, 1).trimmed() : QString();
    default: return v > 0 ? FormatNumber(v, 3, 0).trimmed() : QString();
    }
}

TableData FieldBalanceTable(const FieldBalanceResult& r, const std::vector<bool>& shown)
{
    TableData t;
    t.headers = {QStringLiteral("Datum"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"), QStringLiteral("/ha")};
    // Nutrient indices that got a column; the detail cells and both sum rows walk this same list
    // so they line up with the headers.
    std::vector<int> cols;
    for (int k = 0; k <= 10; ++k) {
        if (k == 11)
            continue;
        const bool always = k <= 3;
        // An empty shown vector shows every nutrient; a shorter one hides the nutrients past its
        // end; k 0 to 3 are never hidden.
        if (!always && !shown.empty() && (std::size_t(k) >= shown.size() || !shown[std::size_t(k)]))
            continue;
        cols.push_back(k);
        t.headers << QString::fromLatin1(kNutrientNames[k]);
    }
    // Four fixed columns, then one 50-wide right-aligned column per chosen nutrient.
    t.widths = {70, 180, 60, 40};
    t.alignments = {ReportAlign::Left, ReportAlign::Left, ReportAlign::Right, ReportAlign::Left};
    for (std::size_t i = 0; i < cols.size(); ++i) {
        t.widths << 50;
        t.alignments << ReportAlign::Right;
    }
    for (const FieldBalanceRow& row : r.Zeilen) {
        // The date is converted from its stored double; the quantity cell stays empty when the row
        // has no quantity.
        QStringList cells{DoubleToDate(row.Datum).toString(QStringLiteral("dd.MM.yyyy")), row.Bezeichnung,
                          row.Menge ? f(*row.Menge, "%7.1f") : QString(), row.Einheit};
        for (const int k : cols) {
            // In the N column a text from the row, when present, replaces the number.
            if (k == 0 && !row.NText.isEmpty())
                cells << row.NText;
            else
                cells << (row.Werte[std::size_t(k)] ? BalanceCell(*row.Werte[std::size_t(k)], "%6.1f") : QString());
        }
        t.rows << cells;
    }
    QStringList sum{QString(), QStringLiteral("Nährstoffbilanz"), QString(), QString()};
    QStringList org{QString(), QStringLiteral("aus WD jährlich : "), QString(), QString()};
    // The sum rows use f rather than BalanceCell, so zero totals are printed.
    const NaehrstoffWerte perYear = r.OrganischJaehrlich();
    for (const int k : cols) {
        sum << f(r.Summe[std::size_t(k)], "%5.1f");
        org << f(perYear[std::size_t(k)], "%5.1f");
    }
    t.sumRows = {sum, org};
    return t;
}

QList<TitledTable> FarmBalanceTables(const TDVBilanz& b, bool withLists)
{
    QList<TitledTable> out;
    TableData t;
    t.headers = {QString(), QString(), QStringLiteral("N"), QStringLiteral("P2O5"), QStringLiteral("K2O")};
    t.widths = {230, 30, 70, 70, 70};
    t.alignments = {ReportAlign::Left, ReportAlign::Left, ReportAlign::Right, ReportAlign::Right, ReportAlign::Right};
    // One row per balance line; the first eight lines are marked "[+]", the rest "[-]".
    for (int i = 0; i < kDVRowCount; ++i) {
        const DVTotals& z = b.Zeilen[std::size_t(i)];
        // The lines rStallLager, rAusbringung and rNBindung show only N; their P2O5 and K2O cells
        // stay empty.
        const bool nOnly = i == rStallLager || i == rAusbringung || i == rNBindung;
        t.rows << QStringList{DVRowCaption(i), i < 8 ? QStringLiteral("[+]") : QStringLiteral("[-]"), f(z.N, "%5.0f"),
                              nOnly ? QString() : f(z.P2O5, "%5.0f"), nOnly ? QString() : f(z.K2O, "%5.0f")};
    }
    // Both values are optional: without perHa the per-hectare cells are empty, without org the
    // title gets no organic-fertiliser suffix.
    const auto perHa = b.SaldoJeHa();
    const auto org = b.AusOrganischemDuenger();
    t.sumRows << QStringList{QStringLiteral("Überhang/Defizit Betrieb"), QStringLiteral("kg"), f(b.Saldo.N, "%5.0f"),
                             f(b.Saldo.P2O5, "%5.0f"), f(b.Saldo.K2O, "%5.0f")};
    // The area goes into the caption with two decimals, e.g. 12.5 gives "je ha (12.50 ha genutzte
    // LF)".
    t.sumRows << QStringList{QStringLiteral("je ha (%1 ha genutzte LF)").arg(QString::asprintf("%5.2f", b.Flaeche).trimmed()),
                             QStringLiteral("kg/ha"), perHa ? f(perHa->N, "%5.0f") : QString(),
                             perHa ? f(perHa->P2O5, "%5.0f") : QString(), perHa ? f(perHa->K2O, "%5.0f") : QString()};
    QString title = b.Caption();
    if (org)
        title += QStringLiteral("   aus organischem Dünger: %1 kg N/ha").arg(f(*org, "%5.0f"));
    out << TitledTable{title, t};
    // Without lists only the balance table is returned.
    if (!withLists)
        return out;
    TableData l;
    l.headers = {QStringLiteral("Liste"), QStringLiteral("Name"), QStringLiteral("Menge"), QStringLiteral("N"),
                 QStringLiteral("P2O5"), QStringLiteral("K2O")};
    l.widths = {40, 200, 90, 60, 60, 60};
    l.alignments = {ReportAlign::Right, ReportAlign::Left, ReportAlign::Right,
                    ReportAlign::Right, ReportAlign::Right, ReportAlign::Right};
    // Column one holds the list index k; the quantity is followed by its unit's short name. The
    // lists table is added only when some list has lines.
    for (int k = 0; k < kDVListCount; ++k)
        for (const DVDat& e : b.Listen[std::size_t(k)])
            l.rows << QStringList{QString::number(k), e.Name(), f(e.Menge(), "%8.2f") + QLatin1Char(' ') + unitShortName(e.Einh()),
                                  f(e.N(), "%5.1f"), f(e.P2O5(), "%5.1f"), f(e.K2O(), "%5.1f")};
    if (!l.rows.isEmpty())
        out << TitledTable{QStringLiteral("Düngebilanz: Listen"), l};
    return out;
}

QList<TitledTable> HumusBalanceTables(const HumusBalanceResult& r, const QString& caption, int areaDecimals)
{
    QList<TitledTable> out;
    // Demand rows show area with areaDecimals and the value per hectare; supply and residue rows
    // show the amount and the carbon per dt. Every grid has four columns ending in kg.
    auto grid = [&](const QString& first, const QString& second, const QString& third, const std::vector<toHumus>& lines,
                    bool demand) {
        TableData t;
        t.headers = {first, second, third, QStringLiteral("kg")};
        t.widths = {200, 80, 80, 80};
        t.alignments = {ReportAlign::Left, ReportAlign::Right, ReportAlign::Right, ReportAlign::Right};
        for (const toHumus& l : lines) {
            if (demand)
                t.rows << QStringList{l.Name, QString::number(l.Flaeche, 'f', areaDecimals), f(l.WertJeHa, "%6.0f"),
                                      f(l.CSumme, "%6.0f")};
            else
                t.rows << QStringList{l.Name, f(l.Menge, "%8.2f"), f(l.CJeDt, "%6.1f"), f(l.CSumme, "%6.0f")};
        }
        return t;
    };
    TableData bedarf = grid(QStringLiteral("Anbaufrucht"), QStringLiteral("ha"), QStringLiteral("kg/ha"), r.Bedarf, true);
    // Only the demand grid gets its own sum row; the total supply and the balance sit under the
    // residues grid.
    bedarf.sumRows << QStringList{QStringLiteral("Summe Humusbedarf"), QString(), QString(), f(r.SummeBedarf, "%6.0f")};
    out << TitledTable{caption + QStringLiteral(" – Humusbedarf"), bedarf};
    TableData zufuhr = grid(QStringLiteral("Dünger"), QStringLiteral("dt"), QStringLiteral("kg/dt"), r.Zufuhr, false);
    out << TitledTable{caption + QStringLiteral(" – Humuszufuhr"), zufuhr};
    TableData reste = grid(QStringLiteral("Erntereste"), QStringLiteral("dt"), QStringLiteral("kg/dt"), r.Reste, false);
    reste.sumRows << QStringList{QStringLiteral("Summe Humuszufuhr"), QString(), QString(), f(r.SummeZufuhr, "%6.0f")};
    // The per-hectare balance cell is empty when the result has no per-hectare value.
    reste.sumRows << QStringList{QStringLiteral("Humusbilanz"),
                                 QStringLiteral("%1 ha").arg(QString::number(r.Flaeche, 'f', areaDecimals)),
                                 r.BilanzJeHa ? f(*r.BilanzJeHa, "%6.0f") + QStringLiteral(" kg/ha") : QString(),
                                 f(r.Bilanz, "%6.0f")};
    out << TitledTable{caption + QStringLiteral(" – Erntereste"), reste};
    return out;
}

TableData SoilRowsTable(const std::vector<TBuWerte>& rows)
{
    TableData t;
    t.headers = {QString(), QStringLiteral("Schlag"), QStringLiteral("Datum"), QStringLiteral("pH"),
                 QStringLiteral("Empf dt/ha"), QStringLiteral("P2O5 mg"), QStringLiteral("K2O mg"),
                 QStringLiteral("MgO mg"), QStringLiteral("S mg"), QStringLiteral("Cu ppm"), QStringLiteral("Mn ppm"),
                 QStringLiteral("B ppm"), QStringLiteral("Humus %")};
    // Thirteen headers and widths; the first three columns are aligned explicitly and the other
    // ten right.
    t.widths = {40, 150, 70, 60, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    t.alignments = {ReportAlign::Right, ReportAlign::Left, ReportAlign::Left};
    for (int i = 3; i < 13; ++i)
        t.alignments << ReportAlign::Right;
    for (const TBuWerte& r : rows) {
        QStringList c{QString::number(r.Nummer), r.Name,
                      r.Datum > 0 ? DoubleToDate(r.Datum).toString(QStringLiteral("dd.MM.yyyy")) : QString()};
        // Each value goes through SoilCell, so unset values appear as empty cells.
        for (int s = 0; s < kBuSpalten; ++s)
            c << SoilCell(s, r.Wert(s));
        t.rows << c;
    }
    return t;
}

// The first prepared part becomes the document, keeping its own settings; later parts only add
// their pages. With no pages false is returned and nothing is shown or printed. Mode 1 previews
// and returns true; any other mode prints and returns printReport's result.
bool PrintTitledTables(int mode, const QList<TitledTable>& tables, QWidget* parent, QString* error)
{
    PreparedReport doc;
    for (const TitledTable& t : tables) {
        LogCall(QStringLiteral("FrReport : ") + t.title);
        TFrGridReport3 report;
        PreparedReport part = report.prepare(t.table, QString(), t.title, TFrGridReport3::kLayoutPortrait);
        if (doc.pages.empty())
            doc = std::move(part);
        else
            doc.pages.insert(doc.pages.end(), part.pages.begin(), part.pages.end());
    }
    if (doc.pages.empty())
        return false;
    if (mode == 1) {
        showReportPreview(doc, parent);
        return true;
    }
    return printReport(doc, error);
}

} // namespace kw
