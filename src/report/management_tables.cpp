/*
 * Builds the grids of the farm management windows as TableData. Each function fills parallel
 * headers, widths and alignments lists, one entry per column, and then one string list per row
 * from its model or store, plus sum rows where the grid has them. The column lists and every row
 * must keep the same length and order, because the grid report reads each cell by its column
 * index. A width of -1 keeps a column in the table but hides it in print: the grid report places
 * it with width 0 and gives it no memo.
 */
#include "report/management_tables.h"

#include "core/base/number_text.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/management/crop_plan.h"
#include "core/management/harvest_settlement.h"
#include "core/management/harvest_store.h"
#include "core/management/price_supplement.h"
#include "core/management/psm_stock.h"

namespace kw {

namespace {
QString fmt(const char* f, double v) { return ZahlFormat(f, v); }
// A day value of 0 means no date and prints as an empty cell.
QString dateText(double d) { return d == 0 ? QString() : DoubleToDate(d).toString(QStringLiteral("dd.MM.yyyy")); }
QString unit(int u) { return unitShortName(u); }
constexpr ReportAlign L = ReportAlign::Left;
constexpr ReportAlign R = ReportAlign::Right;
constexpr ReportAlign C = ReportAlign::Center;
} // namespace

// Right-aligned in 8 characters with nachkomma decimals, so 12.5 with 4 gives " 12.5000".
QString PlanFlaecheText(double ha, int nachkomma) { return QString::asprintf("%8.*f", nachkomma, ha); }

QString PlanSummeText(double flaeche, double anteil)
{
    // Areas up to 0.0001 count as empty so that unused plan cells stay blank. Otherwise area and
    // share print as "12.3  25.0%" for 12.34 and 25.
    if (flaeche <= 0.0001)
        return QString();
    return QString::asprintf("%4.1f  %4.1f", flaeche, anteil) + QStringLiteral("%");
}

TableData AnbauplanTable(const TAnbauplanModel& m, int nachkomma, bool ohneZw)
{
    TableData t;
    t.headers << QStringLiteral("Schlag") << QStringLiteral("Fläche");
    t.widths << 120 << 60;
    t.alignments << L << R;
    // Eight plan years from Planjahr - 4 to Planjahr + 3 (2020 to 2027 for plan year 2024), each
    // with a crop column and a "ZF" column, giving 18 columns in all. With ohneZw set, the ZF
    // columns get width -1 and stay in the table hidden.
    for (int k = 0; k < 8; ++k) {
        const int y = m.Planjahr() - 4 + k;
        t.headers << QString::number(y) << QStringLiteral("ZF %1").arg(y);
        t.widths << 100 << (ohneZw ? -1 : 100);
        t.alignments << C << C;
    }
    for (const auto& r : m.Zeilen()) {
        QStringList row{r->Name(), PlanFlaecheText(r->Flaeche(), nachkomma)};
        // A cell shows its crop only when the plan column is occupied and not parked. Plan columns
        // are read from 1.
        for (int c = 1; c <= kPlanColumns; ++c)
            row << (r->SpBelegt(c) && !r->SpGeparkt(c) ? r->SpFrucht(c) : QString());
        t.rows << row;
    }
    // A sum row holds Frucht followed by the plan columns. An empty cell is inserted after the
    // first one so the row lines up under Schlag, Fläche and the years. The grid report prints
    // only the first two of these rows.
    for (const QStringList& s : AnbauplanSummenTable(m, ohneZw).rows)
        t.sumRows << (QStringList{s.value(0), QString()} + s.mid(1));
    return t;
}

TableData AnbauplanSummenTable(const TAnbauplanModel& m, bool ohneZw)
{
    TableData t;
    t.headers << QStringLiteral("Frucht");
    t.widths << 180;
    t.alignments << L;
    for (int k = 0; k < 8; ++k) {
        const int y = m.Planjahr() - 4 + k;
        t.headers << QString::number(y) << QStringLiteral("ZF %1").arg(y);
        t.widths << 100 << (ohneZw ? -1 : 100);
        t.alignments << R << R;
    }
    for (const toSumme& s : m.Summen()) {
        // Cells without a crop are summed too (they belong to the share base): their row is named.
        QStringList row{s.Frucht.isEmpty() ? QStringLiteral("(ohne Frucht)") : s.Frucht};
        for (int c = 1; c <= kPlanColumns; ++c)
            row << PlanSummeText(s.Flaeche[std::size_t(c)], s.Anteil[std::size_t(c)]);
        t.rows << row;
    }
    return t;
}

TableData LagerEintraegeTable(const LagerStore& s)
{
    TableData t;
    // The second heading names the store, or "<alle>" when the entries of all stores are listed
    // together.
    t.headers = {QStringLiteral("Schlag"), s.alle ? QStringLiteral("<alle>") : s.rec.Lager(), QStringLiteral("Einlagerung"), QStringLiteral("Menge"),
                 QString(), QStringLiteral("Frucht"), QStringLiteral("Sorte"), QStringLiteral("Feuchte"), QStringLiteral("Transport")};
    t.widths = {120, 110, 70, 60, 30, 120, 120, 55, 100};
    t.alignments = {L, L, L, R, L, L, L, R, L};
    for (const LagerEintrag& e : s.Eintraege)
        t.rows << QStringList{e.SchlagName, e.Lager, PackedDateText(e.Einlagerung), fmt("%8.1f", e.Menge).trimmed(), unit(e.Einh), e.Frucht, e.Sorte,
                              fmt("%4.1f", e.Feuchte) + QStringLiteral(" %"), e.Transport};
    return t;
}

TableData LagerBelueftungTable(const LagerStore& s)
{
    TableData t;
    t.headers = {QStringLiteral("Datum"), QStringLiteral("Maßnahme"), QStringLiteral("Menge"), QString(), QStringLiteral("Vermerk")};
    t.widths = {70, 110, 50, 30, 110};
    t.alignments = {L, L, R, L, L};
    // Always five rows, one per aeration slot 0 to 4, so the grid rows match the slots. An empty
    // slot still shows its Massnahme text and leaves every other cell blank.
    for (int k = 0; k < 5; ++k) {
        const LagerBelueftung e = s.rec.Belueftung(k);
        if (e.empty())
            t.rows << QStringList{QString(), e.Massnahme, QString(), QString(), QString()};
        else
            t.rows << QStringList{PackedDateText(e.Datum), e.Massnahme, fmt("%6.1f", e.Menge), unit(e.Einh), e.Vermerk};
    }
    return t;
}

TableData LagerUeberwachungTable(const LagerStore& s)
{
    TableData t;
    t.headers = {QStringLiteral("Datum"), QStringLiteral("Temp."), QStringLiteral("Bemerkung"), QStringLiteral("Prüfer")};
    t.widths = {70, 50, 120, 110};
    t.alignments = {L, R, L, L};
    // The checks use the same five-slot layout, but an empty slot here is a fully blank row.
    for (int k = 0; k < 5; ++k) {
        const LagerUeberwachung e = s.rec.Ueberwachung(k);
        if (e.empty())
            t.rows << QStringList{QString(), QString(), QString(), QString()};
        else
            t.rows << QStringList{PackedDateText(e.Datum), fmt("%6.1f", e.Temperatur) + QStringLiteral(" °C"), e.Bemerkung, e.Pruefer};
    }
    return t;
}

TableData LagerReportTable(const LagerStore& s)
{
    TableData t;
    t.headers = {QStringLiteral("Datum"), QStringLiteral("Belüftung"), QStringLiteral("Menge"), QStringLiteral("Vermerk"),
                 QStringLiteral("Datum"), QStringLiteral("Temp."), QStringLiteral("Bemerkung"), QStringLiteral("Prüfer")};
    t.widths = {70, 110, 80, 110, 70, 60, 120, 110};
    t.alignments = {L, L, R, L, L, R, L, L};
    // Aeration slot k and check slot k share one row. A slot pair with both halves empty is
    // skipped, and an empty half gets four blank cells so the check half stays in columns 4 to 7.
    // Unlike the aeration grid, quantity and unit share one cell here.
    for (int k = 0; k < 5; ++k) {
        const LagerBelueftung b = s.rec.Belueftung(k);
        const LagerUeberwachung u = s.rec.Ueberwachung(k);
        if (b.empty() && u.empty())
            continue;
        QStringList row;
        if (b.empty())
            row << QString() << QString() << QString() << QString();
        else
            row << PackedDateText(b.Datum) << b.Massnahme << fmt("%6.1f", b.Menge) + QLatin1Char(' ') + unit(b.Einh) << b.Vermerk;
        if (u.empty())
            row << QString() << QString() << QString() << QString();
        else
            row << PackedDateText(u.Datum) << fmt("%6.1f", u.Temperatur) + QStringLiteral(" °C") << u.Bemerkung << u.Pruefer;
        t.rows << row;
    }
    const QString lager = s.alle ? QStringLiteral("<alle>") : s.rec.Lager();
    // The store's general data becomes a single sum row of five cells under the first five
    // columns. The last three columns get no sum text.
    t.sumRows << QStringList{QStringLiteral("Lager: ") + lager, QStringLiteral("Vorher: ") + s.rec.Vorher(),
                             QStringLiteral("Reinigung: ") + PackedDateText(s.rec.ReinigungDatum()) + QLatin1Char(' ') + s.rec.Reinigung(),
                             s.rec.Trocknung() ? QStringLiteral("Trocknung: ja") : QStringLiteral("Trocknung: nein"), s.rec.Vermerk()};
    return t;
}

TableData ErnteabrechnungTable(const TErnteabrechnungModel& m)
{
    TableData t;
    t.headers = {QStringLiteral("Schlag"), QStringLiteral("Teil"), QStringLiteral("Frucht"), QStringLiteral("Datum"), QStringLiteral("ha"),
                 QStringLiteral("Art"), QStringLiteral("Liefer"), QStringLiteral("Menge"), QString(), QStringLiteral("Erlös"), QString()};
    // The Frucht column has width -1: it is carried in the table but hidden in print.
    t.widths = {120, 25, -1, 80, 70, 30, 150, 70, 40, 80, 40};
    t.alignments = {L, R, L, L, R, L, L, R, L, R, L};
    // Harvest types 0, 1 and 2 print as their letter; any other value leaves the cell blank.
    static const QString arten[] = {QStringLiteral("H"), QStringLiteral("R"), QStringLiteral("P")};
    for (const auto& r : m.Zeilen()) {
        // For a Praemie row, date, quantity and unit stay blank, while area and price are still
        // printed. The price carries the symbol of the row's own currency, and the last column
        // shows its unit as "/unit".
        const bool p = r->Praemie();
        t.rows << QStringList{r->SchlagName,
                              QString::number(r->Teil),
                              r->Frucht,
                              p ? QString() : dateText(r->Datum),
                              QString::asprintf("%8.4f", r->Flaeche),
                              r->ErnteTyp >= 0 && r->ErnteTyp <= 2 ? arten[r->ErnteTyp] : QString(),
                              r->LieferNr,
                              p ? QString() : QString::asprintf("%6.1f", r->Gesamt()),
                              p ? QString() : unit(r->Einh),
                              QString::asprintf("%6.2f", r->Preis) + QLatin1Char(' ') + CurrencySymbolOf(r->Waehrung),
                              QStringLiteral("/") + unit(r->PEinh)};
    }
    return t;
}

TableData PsmJournalTable(const TPSMBestandModel& m)
{
    TableData t;
    t.headers = {QStringLiteral("Datum"), QStringLiteral("Mittel"), QStringLiteral("Zugang"), QString(), QStringLiteral("Verbrauch"), QString(),
                 QStringLiteral("Bestand"), QString(), QString()};
    t.widths = {80, 160, 70, 30, 80, 30, 70, 30, 25};
    t.alignments = {L, L, R, L, R, L, R, L, C};
    // Only the rows the model lists as visible are shown, read as indices into the journal and
    // kept in that order.
    for (int i : m.VisibleRows()) {
        const TPFSItem& e = *m.Journal()[i];
        QStringList row{dateText(e.Datum()), e.Mittel()};
        // A consumption row leaves the Zugang pair blank and fills the Verbrauch pair. Any other
        // row fills Zugang and puts "Ist-Bestand" (for an actual-stock entry) where the
        // consumption amount would go, so every row has six cells before the stock.
        if (e.IsVerbrauch())
            row << QString() << QString() << fmt("%8.2f", e.Abgang()) << unit(e.AbgangEinh());
        else
            row << fmt("%8.2f", e.Zugang()) << unit(e.ZugangEinh()) << (e.IstBestand() ? QStringLiteral("Ist-Bestand") : QString()) << QString();
        // Every row then gets the stock and its unit. The last column holds "[+]" for consumption
        // rows and "X" for all others.
        row << fmt("%8.2f", e.Bestand()) << unit(e.BestandEinh()) << (e.IsVerbrauch() ? QStringLiteral("[+]") : QStringLiteral("X"));
        t.rows << row;
    }
    return t;
}

TableData PsmLagerbestandTable(const TPSMBestandModel& m)
{
    TableData t;
    t.headers = {QStringLiteral("Nr."), QStringLiteral("Mittel"), QStringLiteral("Bestand"), QString()};
    t.widths = {40, 160, 80, 40};
    t.alignments = {R, L, R, L};
    int n = 0;
    // Rows are numbered from 1 in the model's order.
    for (const PsmStockRow& r : m.Lagerbestand())
        t.rows << QStringList{QString::number(++n), r.Mittel, fmt("%8.2f", r.Bestand), unit(r.BestandEinh)};
    return t;
}

TableData PreisnachtragTable(const TPreisnachtragModel& m)
{
    TableData t;
    const PreisnachtragArt art = m.Art();
    // Machines have their own nine-column layout. Quantity unit and price basis are ha or h as
    // ProHa says, and a new price is shown only when it is above 0.
    if (art == PreisnachtragArt::Maschinen) {
        t.headers = {QStringLiteral("Maschine"), QStringLiteral("Einsatz"), QString(), QStringLiteral("Preis von"), QStringLiteral("bis"), QString(),
                     QStringLiteral("Neuer Preis"), QString(), QString()};
        t.widths = {130, 80, 35, 70, 70, 35, 90, 35, 25};
        t.alignments = {L, R, L, R, R, L, R, L, L};
        for (const auto& g : m.Groups()) {
            const QString per = g->ProHa ? QStringLiteral("/ha") : QStringLiteral("/h");
            t.rows << QStringList{g->Name, fmt("%8.1f", g->Menge), g->ProHa ? QStringLiteral("ha") : QStringLiteral("h"), fmt("%8.2f", g->PreisVon),
                                  fmt("%8.2f", g->PreisBis), per, g->NeuerPreis > 0 ? fmt("%8.2f", g->NeuerPreis) : QString(), per,
                                  QStringLiteral("[+]")};
        }
        return t;
    }
    // For the other kinds the columns are built piece by piece. Seed adds Sorte and a certified
    // marker (Z or N), and fertiliser adds an unheaded column after /ha. The row loop below must
    // add its cells in the same order and under the same conditions, giving 12 columns, 14 for
    // seed and 13 for fertiliser.
    const bool dng = art == PreisnachtragArt::Duenger;
    const bool seed = art == PreisnachtragArt::Saatgut;
    // A kind that is none of the three gets an empty name heading.
    const QString nameHead = dng ? QStringLiteral("Dünger") : seed ? QStringLiteral("Frucht") : art == PreisnachtragArt::Pflanzenschutz ? QStringLiteral("Mittel") : QString();
    t.headers << nameHead;
    t.widths << 130;
    t.alignments << L;
    if (seed) {
        t.headers << QStringLiteral("Sorte") << QString();
        t.widths << 130 << 30;
        t.alignments << L << L;
    }
    t.headers << QStringLiteral("Gesamt") << QString() << QStringLiteral("Min") << QStringLiteral("Max") << QStringLiteral("/ha");
    t.widths << 80 << 30 << 70 << 70 << 30;
    t.alignments << R << L << R << R << L;
    if (dng) {
        t.headers << QString();
        t.widths << 80;
        t.alignments << L;
    }
    t.headers << QStringLiteral("Preis von") << QStringLiteral("bis") << QString() << QStringLiteral("Neuer Preis") << QString() << QString();
    t.widths << 70 << 70 << 40 << 90 << 30 << 25;
    t.alignments << R << R << L << R << L << L;
    for (const auto& g : m.Groups()) {
        QStringList row{g->Name};
        if (seed)
            row << g->Sorte << (g->Zertifiziert ? QStringLiteral("Z") : QStringLiteral("N"));
        row << fmt("%8.1f", g->Menge) << unit(g->Einh) << fmt("%5f", g->MinMenge) << fmt("%5f", g->MaxMenge) << unit(g->Einh);
        if (dng)
            row << QStringLiteral("  [ Inhalt ]");
        // The old price range is labelled with the default currency symbol. The new price appears
        // only when PreisGeaendert is set, and then with the group's own currency.
        row << fmt("%8.2f", g->PreisVon) << fmt("%8.2f", g->PreisBis) << CurrencySymbol() + QLatin1Char('/') + unit(g->PEinh)
            << (g->PreisGeaendert ? fmt("%8.2f", g->NeuerPreis) + QLatin1Char(' ') + CurrencySymbolOf(g->Waehrung) : QString()) << unit(g->PEinh)
            << QStringLiteral("[+]");
        t.rows << row;
    }
    return t;
}

} // namespace kw
