/*
 * Builds landscape reports that combine a chart picture with a three-column table, for the cost
 * distribution and the comparison. Each Prepare renders its chart to a 900×560 image, turns the
 * chart's values into text rows and passes them to chartReport. That builds a page header, a title
 * and farm band, a picture band and a table section driven by a data set over the rows, then runs
 * the report engine. Execute wraps Prepare and the output in a try block, so an exception becomes
 * a logged error, an error text and false.
 */
#include "report/chart_reports.h"

#include "core/base/utils.h"

#include "core/base/log.h"
#include "report/evaluation_charts.h"
#include "report/farm_header.h"
#include "report/report_engine.h"
#include "report/report_output.h"
#include "report/report_preview.h"

#include <QChart>
#include <exception>
#include <memory>

namespace kw {

namespace {

// One table row, already formatted as text; filled by Prepare and read by the variable callback.
struct Zeile {
    QString name;
    QString aufwand;
    QString ertrag;
};

// Title, farm lines, the chart picture and a three-column table.
PreparedReport chartReport(const QString& name, const QString& title, const QImage& chart, const QString& chartData,
                           const QStringList& heads, const std::vector<Zeile>& rows)
{
    ReportTemplate t;
    t.name = name;
    t.landscape = true;
    // L and W are the left margin and the usable width; every x position below is relative to
    // them.
    const double L = t.leftMargin;
    const double W = t.pageWidth() - t.leftMargin - t.rightMargin;
    ReportBand& ph = t.pageHeader;
    ph.height = 40;
    ph.addMemo(ReportMemo::at(QStringLiteral("Programm"), L, 0, 200, 18, 9)).setText(QStringLiteral("Krumenwart"));
    auto& seite = ph.addMemo(ReportMemo::at(QStringLiteral("Seite"), L + W - 200, 0, 200, 18, 9));
    seite.setText(QStringLiteral("Seite : [PAGE#]   Datum : [DATE]"));
    seite.align = ReportAlign::Right;

    ReportSection head;
    const QStringList farm = BetriebHeaderLines(FarmHeaderStyle::NameOnly);
    // The band grows by 16 per farm line below the 40 for the title, e.g. two farm lines give 72.
    head.data = ReportBand(BandType::MasterData, QStringLiteral("Kopf"), 40 + 16 * farm.size());
    head.data.addMemo(ReportMemo::at(QStringLiteral("Memo4"), L, 0, W, 28, 14, true)).setText(title);
    if (!farm.isEmpty()) {
        auto& b = head.data.addMemo(ReportMemo::at(QStringLiteral("BetriebHeader"), L, 32, W, 16.0 * farm.size(), 9));
        b.lines = farm;
        b.alignMiddle = false;
        LogDetail(QStringLiteral(" * Betrieb eingefügt"));
    }
    t.sections.push_back(std::move(head));

    ReportSection pic;
    // The picture is 420 high, its band 8 higher; the chart memo takes 70% of the usable width.
    const double ph2 = 420;
    pic.data = ReportBand(BandType::MasterData, QStringLiteral("Chart"), ph2 + 8);
    auto& c = pic.data.addMemo(ReportMemo::at(QStringLiteral("Chart1"), L, 0, W * 0.7, ph2, 8));
    c.picture = chart;
    // The chart's data lines are attached to the same memo as the picture.
    c.lines = chartData.split(QLatin1Char('\n'));
    c.visible = true;
    t.sections.push_back(std::move(pic));

    ReportSection table;
    table.header = ReportBand(BandType::MasterHeader, QStringLiteral("TabellenKopf"), 22);
    // Column positions shared by the heading and data memos so headings line up with their values.
    const double xs[] = {L, L + 260, L + 400};
    for (int i = 0; i < 3; ++i) {
        auto& m = table.header.addMemo(ReportMemo::at(QStringLiteral("Kopf%1").arg(i), xs[i], 0, i == 0 ? 250 : 130, 20, 10, true));
        m.setText(heads.value(i));
        m.align = i == 0 ? ReportAlign::Left : ReportAlign::Right;
        m.frame = FrameBottom;
    }
    // Row cursor shared by two lambdas: the data set writes the current row index, the variable
    // callback reads it; shared ownership keeps it alive in both.
    auto current = std::make_shared<int>(0);
    table.data = ReportBand(BandType::MasterData, QStringLiteral("Zeile"), 18);
    const char* vars[] = {"[Name]", "[Aufwand]", "[Ertrag]"};
    for (int i = 0; i < 3; ++i) {
        // Each memo is named after its variable without brackets, e.g. "[Name]" gives "Name".
        auto& m = table.data.addMemo(ReportMemo::at(QString::fromLatin1(vars[i]).mid(1).chopped(1), xs[i], 0, i == 0 ? 250 : 130, 18, 10));
        m.setText(QString::fromLatin1(vars[i]));
        m.align = i == 0 ? ReportAlign::Left : ReportAlign::Right;
    }
    table.dataSet = std::make_shared<ReportDataSet>(ReportDataSet::range(int(rows.size()), [current](int r) { *current = r; }));
    t.sections.push_back(std::move(table));

    ReportEngine engine(t);
    // rows is captured by reference, which holds because engine.prepare runs before chartReport
    // returns. An index outside the rows gives empty text; names are cut to 25 characters.
    engine.setVariableCallback([&rows, current](const QString& n) -> QString {
        if (*current < 0 || *current >= int(rows.size()))
            return QString();
        const Zeile& z = rows[std::size_t(*current)];
        if (n == QLatin1String("Name"))
            return z.name.left(25);
        if (n == QLatin1String("Aufwand"))
            return z.aufwand;
        if (n == QLatin1String("Ertrag"))
            return z.ertrag;
        return QString();
    });
    PreparedReport doc = engine.prepare();
    doc.title = title;
    return doc;
}

// Mode 1 previews and returns true; any other mode prints.
bool output(int mode, const PreparedReport& doc, QWidget* parent, QString* error)
{
    if (mode == 1) {
        showReportPreview(doc, parent);
        return true;
    }
    return printReport(doc, error);
}

// Amounts with width 10 and two decimals.
QString money(double v) { return FormatNumber(v, 10, 2); }

} // namespace

PreparedReport TFrKVertReport::Prepare(const Kostenverteilung& k, bool dreiD)
{
    LogCall(QStringLiteral("FrKVertReport : ") + k.Titel);
    // The chart is owned here and deleted once rendered to the image.
    std::unique_ptr<QChart> chart(KostenChart(k.Scheiben, k.Titel, dreiD));
    const QImage img = ChartBild(chart.get(), QSize(900, 560));
    std::vector<Zeile> rows;
    for (const KostenScheibe& s : k.Scheiben)
        rows.push_back(Zeile{s.Name, money(s.Wert), QString::asprintf("%5.1f %%", s.Prozent)});
    return chartReport(QStringLiteral("Kostenverteilung"), k.Titel, img, KostenChartDaten(k.Summe),
                       {QStringLiteral("Arbeit"), QStringLiteral("Kosten"), QStringLiteral("Anteil")}, rows);
}

bool TFrKVertReport::Execute(int mode, const Kostenverteilung& k, bool dreiD, QWidget* parent, QString* error)
{
    // Exceptions from preparing or printing are logged and their text is passed back through
    // error.
    try {
        return output(mode, Prepare(k, dreiD), parent, error);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Kostenverteilung] Ausdrucken ") + QString::fromUtf8(e.what()));
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

PreparedReport TFrVergleichReport::Prepare(const Vergleich& v, int modus)
{
    // The values are computed once and feed both the chart and the table, so both show the same
    // numbers.
    const auto werte = VergleichWerte(v, modus);
    std::unique_ptr<QChart> chart(VergleichChart(werte, modus, v.Titel, VergleichAchse()));
    const QImage img = ChartBild(chart.get(), QSize(900, 560));
    std::vector<Zeile> rows;
    for (const VergleichWert& w : werte)
        rows.push_back(Zeile{w.Name, money(w.Aufwand), money(w.Ertrag)});
    // No data lines under the chart; the value headings carry the axis text from VergleichAchse.
    return chartReport(QStringLiteral("Vergleichen"), v.Titel, img, QString(),
                       {QString(), QStringLiteral("Aufwand ") + VergleichAchse(), QStringLiteral("Ertrag ") + VergleichAchse()},
                       rows);
}

bool TFrVergleichReport::Execute(int mode, const Vergleich& v, int modus, QWidget* parent, QString* error)
{
    // Exceptions are logged and their text is passed back through error.
    try {
        return output(mode, Prepare(v, modus), parent, error);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Vergleichen] Ausdruck ") + QString::fromUtf8(e.what()));
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace kw
