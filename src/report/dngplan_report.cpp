/*
 * Turns a fertiliser plan into a printable landscape report. buildTemplate lays out a head text,
 * the balance lines with their sum, the requirement rows, the planned applications with the
 * remaining shortfall, and a page footer. Memo texts carry bracketed names such as [N_Sum], and
 * prepare hands the template to ReportEngine with variable() as the callback that answers them
 * from the plan. The balance and plan data sets call back into this object to set m_bilanzRow and
 * m_planRow, so the row-dependent names answer for whichever rows those indexes last pointed to.
 * Execute previews or prints the prepared report, and writePdf saves it.
 */
#include "report/dngplan_report.h"

#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/duenge_plan.h"
#include "report/farm_header.h"
#include "report/report_engine.h"
#include "report/report_output.h"
#include "report/report_preview.h"

namespace kw {

namespace {

// Variable prefixes of the nutrient columns (N, N org., P2O5 … B).
const char* const kPrefix[PlanSpalten] = {"N", "Norg", "P", "K", "Mg", "S", "Ca", "Cu", "Mn", "B"};

// Exact, case-sensitive match, so "Norg" finds index 1 and is never taken for "N"; an unknown
// prefix gives -1, which variable() turns into an empty text.
int prefixIndex(const QString& p)
{
    for (int i = 0; i < PlanSpalten; ++i)
        if (p == QLatin1String(kPrefix[i]))
            return i;
    return -1;
}

// Values that IstLeer counts as empty print as nothing rather than a number; otherwise the
// format's padding is trimmed and the memo's own alignment places the text.
QString num(double v, const char* fmt = "%5.0f")
{
    return IstLeer(v) ? QString() : ZahlFormat(fmt, v).trimmed();
}

// Zero, negative or unconvertible day numbers give an empty text instead of a wrong date.
QString dateText(double d)
{
    const QDate q = DoubleToDate(d);
    return d > 0 && q.isValid() ? q.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Widths in template units for date, label, amount and unit, then ten nutrient columns of 67 each,
// so a full row is 340 + 670 = 1010 wide.
constexpr double kRowH = 18;
constexpr double kLeftW[4] = {74, 182, 50, 34};
constexpr double kNutW = 67;

// A row of memos: four leading columns and the ten nutrient columns.
void addRow(ReportBand& band, const QStringList& lead, const QString& nutrientSuffix, double left, bool bold = false,
            bool headings = false)
{
    double x = left;
    // A row label without a date takes the date column too.
    const bool wideLabel = lead.size() >= 2 && lead[0].isEmpty();
    for (int i = 0; i < 4; ++i) {
        // x still advances past the skipped date column, so amount, unit and nutrient columns stay
        // where they are in rows that have a date.
        if (wideLabel && i == 0) {
            x += kLeftW[0];
            continue;
        }
        // The widened label starts at the left edge and spans 74 + 182 = 256.
        const double mx = wideLabel && i == 1 ? left : x;
        const double mw = wideLabel && i == 1 ? kLeftW[0] + kLeftW[1] : kLeftW[i];
        ReportMemo m = ReportMemo::at(QString(), mx, 0, mw, kRowH, 8, bold);
        // Missing lead texts leave the memo empty, so a two-entry list still lays out all four
        // leading columns.
        m.setText(i < lead.size() ? lead[i] : QString());
        if (i == 2)
            m.align = ReportAlign::Right;
        band.addMemo(m);
        x += kLeftW[i];
    }
    for (int c = 0; c < PlanSpalten; ++c) {
        ReportMemo m = ReportMemo::at(QString(), x, 0, kNutW, kRowH, 8, bold);
        m.align = ReportAlign::Right;
        // Heading rows print the column names; other rows print a variable, e.g. column 2 with
        // suffix "_ist" gives "[P_ist]", which variable() resolves.
        m.setText(headings ? PlanSpaltenName(c)
                           : QStringLiteral("[") + QLatin1String(kPrefix[c]) + nutrientSuffix + QStringLiteral("]"));
        band.addMemo(m);
        x += kNutW;
    }
}

ReportBand textBand(BandType t, const QString& name, const QStringList& lines, double left, double width,
                    double pt = 9, bool bold = false)
{
    // The band grows with the line count but keeps at least one row: three lines give a band of 4
    // + 54 = 58 and a memo 54 high, starting 2 below the top.
    ReportBand b(t, name, 4 + kRowH * std::max<qsizetype>(1, lines.size()));
    ReportMemo m = ReportMemo::at(name + QStringLiteral("Memo"), left, 2, width, kRowH * std::max<qsizetype>(1, lines.size()), pt, bold);
    m.lines = lines;
    m.alignMiddle = false;
    b.addMemo(m);
    return b;
}

} // namespace

ReportTemplate TFrDngPlanReport::buildTemplate() const
{
    ReportTemplate t;
    t.name = QStringLiteral("DngPlan");
    t.landscape = true;
    const double left = t.leftMargin;
    const double width = t.pageWidth() - t.leftMargin - t.rightMargin;
    const TDuengePlan& p = m_plan;

    // Title, farm, field data, soil analysis and corrections.
    ReportSection head;
    QStringList lines;
    lines << QStringLiteral("D\u00FCngeplanung ") + p.SchlagName + QStringLiteral("   Teil ") + QString::number(p.Teil)
                 + QStringLiteral("   Erntejahr ") + QString::number(p.Jahr);
    head.header = textBand(BandType::MasterHeader, QStringLiteral("Titel"), lines, left, width, 14, true);
    // The 14-point title needs more than textBand's one-row height of 4 + 18 = 22, so band and
    // memo are enlarged.
    head.header.height = 34;
    head.header.memos.front().height = 28;
    QStringList info = BetriebHeaderLines(FarmHeaderStyle::NameOnly);
    // The address line is added only when the farm is to appear on reports, street or place is
    // set, and the header lines do not already hold an address.
    if (programSettings().BetriebReport) {
        const QString street = programSettings().BetriebStrasse, place = programSettings().BetriebOrt;
        if (!(street + place).isEmpty() && !info.join(QString()).contains(QStringLiteral("Anschrift")))
            info << QStringLiteral("Anschrift: ") + street + QStringLiteral(", ") + place;
    }
    info << QStringLiteral("Bilanzzeitraum [Anfangsjahr] - [Endejahr]     Fl\u00E4che: [Flaeche] ha     Anbaufrucht: [Anbaufrucht]"
                           "     Ertragserwartung: [Erwartung]")
         << QStringLiteral("N-min vom [NminDatum]: [NminWert] kg N/ha");
    QString soil = QStringLiteral("Bodenuntersuchtung   ");
    // Without a soil analysis only the label is printed; with one, the date, soil type, pH and
    // seven values, each with its class, follow.
    if (p.Boden.vorhanden) {
        soil += dateText(p.Boden.Datum) + QStringLiteral("   Bodenart: ") + p.Boden.Bodenart
            + QString::asprintf("   pH : %4.1f", p.Boden.ph);
        for (int i = 0; i < 7; ++i)
            soil += QStringLiteral("   ") + BodenPanel::Name(i) + QLatin1Char(' ')
                + QString::asprintf("%6.0f", p.Boden.Wert[std::size_t(i)]).trimmed()
                + QStringLiteral(" (") + QString(p.Boden.Klasse[std::size_t(i)]).trimmed() + QStringLiteral(")");
    }
    info << soil;
    // The light-soil and previous-crop corrections show their amounts only when their switches are
    // on; the livestock deduction is always shown.
    QString korr = QStringLiteral("N-min-Korrektur:");
    korr += (p.KorrBodenart ? QString::asprintf("   leichte B\u00F6den + %2.0d kg", p.Korrektur.ZuschlagLeicht)
                            : QStringLiteral("   leichte B\u00F6den -"));
    korr += QString::asprintf("   Viehbesatz - %2.0d kg", p.Korrektur.AbzugVieh);
    korr += (p.KorrVorfrucht ? QString::asprintf("   Vorfrucht/Gr\u00FCnd\u00FCngung - %2.0d kg", p.Korrektur.AbzugVorfrucht)
                             : QStringLiteral("   Vorfrucht/Gr\u00FCnd\u00FCngung -"));
    info << korr;
    head.data = textBand(BandType::MasterData, QStringLiteral("Kopf"), info, left, width);
    t.sections.push_back(head);

    // Balance lines of the period.
    ReportSection bil;
    bil.header = ReportBand(BandType::MasterHeader, QStringLiteral("BilanzKopf"), kRowH + 6);
    bil.header.reprintOnNewPage = true;
    addRow(bil.header, {QStringLiteral("Datum"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"), QStringLiteral("/ha")},
           QString(), left, true, true);
    bil.data = ReportBand(BandType::MasterData, QStringLiteral("Bilanz"), kRowH);
    // The "_ist" suffix makes the nutrient columns read the values of the current balance line.
    addRow(bil.data, {QStringLiteral("[Datum]"), QStringLiteral("[Duenger_Ist]"), QStringLiteral("[Menge_Ist]"),
                      QStringLiteral("[Einheit_Ist]")},
           QStringLiteral("_ist"), left);
    bil.footer = ReportBand(BandType::MasterFooter, QStringLiteral("BilanzSumme"), kRowH + 4);
    // An empty first entry widens the label over the date column; the sums come from the plan's
    // totals, not from a row.
    addRow(bil.footer, {QString(), QStringLiteral("N\u00E4hrstoffbilanz")}, QStringLiteral("_Sum"), left, true);
    // buildTemplate is const, yet the data sets must change this object's row indexes while the
    // engine runs; the lambdas keep a raw pointer, so the template is usable only while this
    // report object lives.
    auto* self = const_cast<TFrDngPlanReport*>(this);
    // One record per balance line; the callback stores the row index in m_bilanzRow, which
    // variable() reads for that row's names.
    bil.dataSet = std::make_shared<ReportDataSet>(
        ReportDataSet::range(int(p.Bilanzliste.size()), [self](int r) { self->m_bilanzRow = r; }));
    t.sections.push_back(bil);

    // Requirement.
    ReportSection bed;
    bed.header = ReportBand(BandType::MasterHeader, QStringLiteral("BedarfKopf"), kRowH + 10);
    addRow(bed.header, {QString(), QStringLiteral("Bedarf")}, QString(), left, true, true);
    bed.data = ReportBand(BandType::MasterData, QStringLiteral("Bedarf"), 3 * kRowH);
    {
        ReportBand tmp(BandType::MasterData, QString(), kRowH);
        const QList<QPair<QString, QString>> rows{{QStringLiteral("Frucht Bedarf"), QStringLiteral("_Frt")},
                                                  {QStringLiteral("BU-Anpassung"), QStringLiteral("_BUA")},
                                                  {QStringLiteral("Aktueller Bedarf"), QStringLiteral("_Bed")}};
        // Each requirement row is laid out on its own and its memos copied into one band three
        // rows high, moved down by i * kRowH: the "_BUA" row lands at y = 18, "_Bed" at 36.
        for (int i = 0; i < rows.size(); ++i) {
            ReportBand r(BandType::MasterData, QString(), kRowH);
            addRow(r, {QString(), rows[i].first}, rows[i].second, left);
            for (ReportMemo m : r.memos) {
                m.y = i * kRowH;
                bed.data.addMemo(m);
            }
        }
    }
    t.sections.push_back(bed);

    // Planned applications and what remains.
    ReportSection plan;
    plan.header = ReportBand(BandType::MasterHeader, QStringLiteral("PlanKopf"), kRowH + 10);
    addRow(plan.header, {QStringLiteral("Kosten"), QStringLiteral("Planung"), QStringLiteral("Menge"), QStringLiteral("/ha")},
           QString(), left, true, true);
    plan.data = ReportBand(BandType::MasterData, QStringLiteral("Plan"), kRowH);
    addRow(plan.data, {QStringLiteral("[Kosten]"), QStringLiteral("[Duenger_Plan]"), QStringLiteral("[Menge_Plan]"),
                       QStringLiteral("[Einheit_Plan]")},
           QStringLiteral("_Dng"), left);
    // The footer holds the remaining-shortfall row at the top and, from y = 24, a two-line memo 36
    // high that ends at 60 within the band's 62.
    plan.footer = ReportBand(BandType::MasterFooter, QStringLiteral("PlanSumme"), 3 * kRowH + 8);
    addRow(plan.footer, {QString(), QStringLiteral("Verbleibender Plan-Fehlbedarf")}, QStringLiteral("_Bil"), left, true);
    ReportMemo sal = ReportMemo::at(QStringLiteral("Saldo"), left, kRowH + 6, width, kRowH * 2, 9);
    sal.alignMiddle = false;
    sal.lines = {QStringLiteral("Kosten der Planung: [Saldo_Kosten]"),
                 QStringLiteral("N aus organischen D\u00FCngern der Planung: [Norg] kg N/ha")};
    plan.footer.addMemo(sal);
    plan.dataSet = std::make_shared<ReportDataSet>(
        ReportDataSet::range(int(p.Zeilen.size()), [self](int r) { self->m_planRow = r; }));
    t.sections.push_back(plan);

    ReportMemo page = ReportMemo::at(QStringLiteral("Seite"), left, 4, width, kRowH, 8);
    page.align = ReportAlign::Right;
    page.setText(QStringLiteral("Seite [PAGE#] von [TOTALPAGES]   [DATE]"));
    t.pageFooter = ReportBand(BandType::PageFooter, QStringLiteral("Fuss"), kRowH + 6);
    t.pageFooter.addMemo(page);
    return t;
}

QString TFrDngPlanReport::variable(const QString& name) const
{
    const TDuengePlan& p = m_plan;
    if (name == QLatin1String("Anfangsjahr"))
        return QString::number(p.Ab);
    if (name == QLatin1String("Endejahr"))
        return QString::number(p.Jahr);
    if (name == QLatin1String("Flaeche"))
        return QString::asprintf("%.2f", p.Flaeche);
    if (name == QLatin1String("Anbaufrucht"))
        return p.Frucht;
    if (name == QLatin1String("Erwartung"))
        return QString::asprintf("%5.1f ", p.Ertragserwartung).trimmed() + QLatin1Char(' ') + unitShortName(p.ErwEinh)
            + QStringLiteral("/ha");
    if (name == QLatin1String("Norg"))
        return num(p.NorgPlan());
    if (name == QLatin1String("NminDatum"))
        return dateText(p.NMinDatum);
    if (name == QLatin1String("NminWert"))
        return num(p.NMin);
    // Answered before the underscore parsing below, which would otherwise look for a nutrient
    // prefix "Saldo" and find none.
    if (name == QLatin1String("Saldo_Kosten"))
        return QString::asprintf("%6.2f ", p.KostenHa()).trimmed() + QStringLiteral(" \u20AC/ha");
    // Balance lines.
    if (m_bilanzRow >= 0 && m_bilanzRow < int(p.Bilanzliste.size())) {
        const BilanzZeile& z = p.Bilanzliste[std::size_t(m_bilanzRow)];
        if (name == QLatin1String("Datum"))
            return dateText(z.Datum);
        if (name == QLatin1String("Duenger_Ist"))
            return z.Bezeichnung;
        // N-min lines carry no amount or unit, so both stay empty for them.
        if (name == QLatin1String("Menge_Ist"))
            return z.NMin ? QString() : QString::asprintf("%.1f", z.Menge);
        if (name == QLatin1String("Einheit_Ist"))
            return z.NMin ? QString() : unitShortName(z.Einh);
    }
    // Plan-row names likewise need m_planRow inside the plan rows; "Kosten" shows the fertiliser's
    // price.
    if (m_planRow >= 0 && m_planRow < int(p.Zeilen.size())) {
        const PlanZeile& z = p.Zeilen[std::size_t(m_planRow)];
        if (name == QLatin1String("Duenger_Plan"))
            return z.rec.Name();
        if (name == QLatin1String("Kosten"))
            return QString::asprintf("%.2f", z.rec.Preis());
        if (name == QLatin1String("PEinh_Plan"))
            return unitShortName(z.rec.PEinh());
        if (name == QLatin1String("Menge_Plan"))
            return QString::asprintf("%.1f", z.rec.Menge());
        if (name == QLatin1String("Einheit_Plan"))
            return unitShortName(z.rec.Einh());
    }
    // Remaining names have the form prefix_kind: "K_Bed" gives prefix "K" (column 3) and kind
    // "Bed", the current requirement of that column. No underscore, or one at the start, gives an
    // empty text.
    const int us = int(name.indexOf(QLatin1Char('_')));
    if (us <= 0)
        return QString();
    const int c = prefixIndex(name.left(us));
    if (c < 0)
        return QString();
    const QString kind = name.mid(us + 1);
    const std::size_t k = std::size_t(c);
    // Only "ist" and "Dng" depend on the current row; the other kinds read the plan's per-column
    // totals and print the same wherever they appear.
    if (kind == QLatin1String("ist"))
        return m_bilanzRow < int(p.Bilanzliste.size()) ? num(p.Bilanzliste[std::size_t(m_bilanzRow)].Werte[k], "%6.1f")
                                                       : QString();
    if (kind == QLatin1String("Sum"))
        return num(p.Bilanz[k]);
    if (kind == QLatin1String("Frt"))
        return num(p.FruchtBedarf[k]);
    if (kind == QLatin1String("BUA"))
        return num(p.BUAnpassung[k]);
    if (kind == QLatin1String("Bed"))
        return num(p.AktuellerBedarf[k]);
    if (kind == QLatin1String("Bil"))
        return num(p.Fehlbedarf[k]);
    if (kind == QLatin1String("Dng"))
        return m_planRow < int(p.Zeilen.size()) ? num(p.Zeilen[std::size_t(m_planRow)].Naehrstoffe()[k], "%6.1f")
                                                : QString();
    return QString();
}

PreparedReport TFrDngPlanReport::prepare()
{
    // A new template is built on each call, so every preview, print or PDF reflects the plan as it
    // is at that moment.
    const ReportTemplate t = buildTemplate();
    ReportEngine engine(t);
    engine.setVariableCallback([this](const QString& n) { return variable(n); });
    return engine.prepare();
}

bool TFrDngPlanReport::Execute(int mode, QWidget* parent, QString* error)
{
    LogCall(QStringLiteral("FrReport : D\u00FCngeplanung"));
    const PreparedReport doc = prepare();
    // Mode 1 shows the preview and reports success; any other mode prints, and only that path can
    // fail and fill error.
    if (mode == 1) {
        showReportPreview(doc, parent);
        return true;
    }
    return printReport(doc, error);
}

bool TFrDngPlanReport::writePdf(const QString& file, QString* error)
{
    return writeReportPdf(prepare(), file, error);
}

} // namespace kw
