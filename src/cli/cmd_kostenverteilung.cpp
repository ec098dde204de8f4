// "kostenverteilung": the full costs of a field, crops, a variety or the farm by kind of work, as JSON, as a
// pie chart (--png) or printed (--pdf).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/evaluation_cli.h"
#include "core/evaluation/kostenverteilung.h"
#include "core/store/multi_year_store.h"
#include "report/chart_reports.h"
#include "report/evaluation_charts.h"
#include "report/report_output.h"

#include <QChart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <memory>

namespace kw::cli {

int parseChartSize(const Options& opt, QSize& size)
{
    // The default is set before any check, so the caller always gets a usable size, even when
    // --size is absent.
    size = QSize(800, 600);
    if (!opt.isSet(QStringLiteral("size")))
        return -1;
    // The pattern allows two to four digits on each side, so "12345x600" fails here. A lowercase x
    // is required.
    static const QRegularExpression re(QStringLiteral("^(\\d{2,4})x(\\d{2,4})$"));
    const auto m = re.match(opt.get(QStringLiteral("size")).trimmed());
    if (!m.hasMatch())
        return opt.fail(QStringLiteral("--size erwartet BREITExHÖHE, z. B. 800x600."));
    size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    // Numbers that pass the pattern can still be out of range. For example, "80x600" matches but
    // fails the lower bound of 100.
    if (size.width() < 100 || size.height() < 100 || size.width() > 4000 || size.height() > 4000)
        return opt.fail(QStringLiteral("--size: Breite und Höhe zwischen 100 und 4000 Punkten."));
    return -1;
}

namespace {

int runKosten(const QStringList& args)
{
    Options opt(QStringLiteral("kostenverteilung"),
                QStringLiteral("Kostenverteilung nach Arbeiten für einen Schlag, Früchte, eine Sorte oder den Betrieb."));
    addDBSelectionOptions(opt);
    opt.value(QStringLiteral("png"), QStringLiteral("DATEI"), QStringLiteral("das Tortendiagramm als PNG schreiben"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("den Ausdruck als PDF schreiben"))
        .value(QStringLiteral("size"), QStringLiteral("BxH"), QStringLiteral("Bildgröße des PNG (Standard 800x600)"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    DBSelection sel;
    if (const int rc = readDBSelection(opt, sel); rc >= 0)
        return rc;
    QSize size;
    if (const int rc = parseChartSize(opt, size); rc >= 0)
        return rc;
    // Each of the two flags, if present, must carry a file name. An empty value is rejected before
    // any data is loaded.
    for (const char* o : {"png", "pdf"})
        if (opt.isSet(QLatin1String(o)) && opt.get(QLatin1String(o)).isEmpty())
            return opt.fail(QStringLiteral("--%1 erwartet einen Dateinamen.").arg(QLatin1String(o)));
    QString error;
    // The settings are read from the raw argument list, not from the parsed options.
    if (!loadEvaluationSettings(args, &error)) {
        err(error + QLatin1Char('\n'));
        return ExitArgs;
    }
    std::unique_ptr<tGesamt_Schlagdaten> store;
    if (const int rc = loadStore(opt, sel.years, &store); rc >= 0)
        return rc;
    const TSchlag5* field = nullptr;
    // Selection kind 0 first needs its field record resolved. It is then handed to the calculation
    // as kind 1 together with that field.
    int kind = sel.kind;
    if (sel.kind == 0) {
        if (const int rc = resolveDBField(opt, *store, sel, &field); rc >= 0)
            return rc;
        kind = 1;
    }
    Kostenverteilung k;
    // A false result means no evaluation was possible. The message names a missing year or crop as
    // the cause.
    if (!KostenverteilungSetData(k, *store, field, kind, sel.variety, sel.years, sel.crops)) {
        err(QStringLiteral("Keine Auswertung: Erntejahr oder Frucht fehlt\n"));
        return ExitData;
    }
    // PNG and PDF may both be requested and are written in that order. A PNG failure returns
    // before the PDF is attempted.
    if (opt.isSet(QStringLiteral("png"))) {
        // The chart is owned by the unique_ptr and released when this block ends.
        std::unique_ptr<QChart> chart(KostenChart(k.Scheiben, k.Titel, true));
        if (!ChartBild(chart.get(), size).save(opt.get(QStringLiteral("png")), "PNG")) {
            err(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\n").arg(opt.get(QStringLiteral("png"))));
            return ExitData;
        }
    }
    if (opt.isSet(QStringLiteral("pdf"))) {
        TFrKVertReport report;
        if (!writeReportPdf(report.Prepare(k, true), opt.get(QStringLiteral("pdf")), &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
    }
    // This is checked before output so that the JSON and files are still produced. Invalid values
    // then change only the exit code.
    bool finite = DBFinite(k.Summe);
    QJsonObject j;
    j[QStringLiteral("Titel")] = k.Titel;
    j[QStringLiteral("Caption")] = k.Caption;
    QJsonArray kna;
    for (double v : k.Summe.KostenNachArbeit)
        kna.append(jsonNumber(v));
    j[QStringLiteral("KostenNachArbeit")] = kna;
    QJsonArray slices;
    for (const KostenScheibe& s : k.Scheiben)
        slices.append(QJsonObject{{QStringLiteral("Name"), s.Name},
                                  {QStringLiteral("Wert"), jsonNumber(s.Wert)},
                                  {QStringLiteral("Prozent"), jsonNumber(s.Prozent)},
                                  {QStringLiteral("Farbe"), s.Farbe}});
    j[QStringLiteral("Scheiben")] = slices;
    // JSON goes to standard output only when no file was requested.
    if (!opt.isSet(QStringLiteral("png")) && !opt.isSet(QStringLiteral("pdf")))
        out(QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Indented)));
    // Messages collected by the calculation are printed but do not by themselves change the exit
    // code.
    for (const QString& f : k.Fehler)
        err(f + QLatin1Char('\n'));
    if (!finite) {
        err(QStringLiteral("Das Ergebnis enthält ungültige Werte (beschädigte Datensätze).\n"));
        return ExitData;
    }
    return ExitOk;
}

CliRegistration reg("kostenverteilung",
                    "Kostenverteilung: --data ORDNER --years JAHRE (--field NR/TEIL | --crop NAME | --farm) [--png DATEI [--size BxH]] [--pdf DATEI]",
                    runKosten);

} // namespace

} // namespace kw::cli
