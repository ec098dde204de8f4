// "vergleich": costs, revenue and margin per hectare of crops, of the varieties of a crop or of fields, as
// JSON, as a bar chart (--png) or printed (--pdf).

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
#include <cmath>
#include <memory>

namespace kw::cli {

// Declared here so runVergleich can call it. It fills size from the options and, like opt.parse,
// returns 0 or more to stop with that code.
int parseChartSize(const Options& opt, QSize& size);

namespace {

// Checks the comparison kind and its years and crop, the mode, the image size and the output
// names, then loads the settings and the store. It fills a Vergleich from the store and derives
// its values for the mode. It writes the PNG and then the PDF as requested, and prints JSON only
// when no file output was requested.
int runVergleich(const QStringList& args)
{
    Options opt(QStringLiteral("vergleich"), QStringLiteral("Vergleich je Hektar: Früchte, Sorten einer Frucht oder Schläge."));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Erntejahren"))
        .value(QStringLiteral("art"), QStringLiteral("frucht|sorte|schlag"), QStringLiteral("was verglichen wird"))
        .value(QStringLiteral("von"), QStringLiteral("JAHR"), QStringLiteral("erstes Erntejahr (frucht)"))
        .value(QStringLiteral("bis"), QStringLiteral("JAHR"), QStringLiteral("letztes Erntejahr (frucht)"))
        .value(QStringLiteral("years"), QStringLiteral("JAHRE"), QStringLiteral("Erntejahre (sorte)"))
        .value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr (schlag)"))
        .value(QStringLiteral("crop"), QStringLiteral("NAME"), QStringLiteral("Frucht (sorte, schlag)"))
        .value(QStringLiteral("modus"), QStringLiteral("1-4"),
               QStringLiteral("1 Aufwand/Ertrag ohne Prämie, 2 mit Prämie, 3 Deckungsbeitrag ohne, 4 mit Prämie"))
        .value(QStringLiteral("png"), QStringLiteral("DATEI"), QStringLiteral("das Balkendiagramm als PNG schreiben"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("den Ausdruck als PDF schreiben"))
        .value(QStringLiteral("size"), QStringLiteral("BxH"), QStringLiteral("Bildgröße des PNG (Standard 800x600)"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Einstellungen, nur gelesen"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("data")))
        return opt.fail(QStringLiteral("--data ORDNER fehlt."));
    const QString art = opt.get(QStringLiteral("art"));
    int kind = 0;
    QStringList years, crops;
    QString error;
    // Kind 1 expands the range into every year: --von 2019 --bis 2021 gives "2019", "2020",
    // "2021". --von equal to --bis gives a single year.
    if (art == QLatin1String("frucht")) {
        kind = 1;
        int von = 0, bis = 0;
        if (!opt.isSet(QStringLiteral("von")) || !opt.isSet(QStringLiteral("bis")))
            return opt.fail(QStringLiteral("--art frucht braucht --von JAHR und --bis JAHR."));
        if (!parseYear(opt.get(QStringLiteral("von")), &von, &error) || !parseYear(opt.get(QStringLiteral("bis")), &bis, &error))
            return opt.fail(error);
        if (bis < von)
            return opt.fail(QStringLiteral("--bis liegt vor --von."));
        for (int y = von; y <= bis; ++y)
            years << QString::number(y);
    } else if (art == QLatin1String("sorte") || art == QLatin1String("schlag")) {
        // Kind 2 compares the varieties of one crop over a list of years, and kind 3 the fields of
        // one crop in one year. Both take exactly one crop name.
        kind = art == QLatin1String("sorte") ? 2 : 3;
        if (!opt.isSet(QStringLiteral("crop")) || opt.get(QStringLiteral("crop")).trimmed().isEmpty())
            return opt.fail(QStringLiteral("--crop NAME fehlt."));
        crops << opt.get(QStringLiteral("crop"));
        if (kind == 2) {
            QList<int> ys;
            if (!opt.isSet(QStringLiteral("years")))
                return opt.fail(QStringLiteral("--art sorte braucht --years JAHRE."));
            if (!parseYearList(opt.get(QStringLiteral("years")), &ys, &error))
                return opt.fail(error);
            for (int y : ys)
                years << QString::number(y);
        } else {
            int y = 0;
            if (!opt.isSet(QStringLiteral("year")))
                return opt.fail(QStringLiteral("--art schlag braucht --year JAHR."));
            if (!parseYear(opt.get(QStringLiteral("year")), &y, &error))
                return opt.fail(error);
            years << QString::number(y);
        }
    } else {
        return opt.fail(QStringLiteral("--art erwartet frucht, sorte oder schlag."));
    }
    // Without --modus the first mode is used; any value outside 1..4 or not a number is rejected.
    int modus = 1;
    if (opt.isSet(QStringLiteral("modus"))) {
        bool ok = false;
        modus = opt.get(QStringLiteral("modus")).toInt(&ok);
        if (!ok || modus < 1 || modus > 4)
            return opt.fail(QStringLiteral("--modus erwartet 1, 2, 3 oder 4."));
    }
    QSize size;
    if (const int rc = parseChartSize(opt, size); rc >= 0)
        return rc;
    // An option given with an empty value fails here rather than later when the file is saved.
    for (const char* o : {"png", "pdf"})
        if (opt.isSet(QLatin1String(o)) && opt.get(QLatin1String(o)).isEmpty())
            return opt.fail(QStringLiteral("--%1 erwartet einen Dateinamen.").arg(QLatin1String(o)));
    // The settings loader gets the raw argument list, not the parsed options; a failure counts as
    // an argument error (ExitArgs).
    if (!loadEvaluationSettings(args, &error)) {
        err(error + QLatin1Char('\n'));
        return ExitArgs;
    }
    // A crop comparison over a range takes the years it finds; the others need each year given.
    std::unique_ptr<tGesamt_Schlagdaten> store;
    // The store is owned by the unique_ptr; for kind 1 the empty year list lets it take whatever
    // years it finds.
    if (const int rc = loadStore(opt, kind == 1 ? QStringList() : years, &store); rc >= 0)
        return rc;
    Vergleich v;
    if (kind == 1) {
        // Years of the range without data are simply empty.
        QStringList present;
        for (const QString& y : years)
            if (store->HasYear(y.toInt()))
                present << y;
        // If no year of the range has data, there is nothing to compare and the command ends with
        // ExitData.
        if (present.isEmpty()) {
            err(QStringLiteral("Im Zeitraum liegt kein Erntejahr des Datenordners\n"));
            return ExitData;
        }
        years = present;
    }
    // The comparison is filled once; VergleichWerte then derives the values for the chosen mode,
    // and the chart, PDF and JSON all use them.
    VergleichSetData(v, *store, kind, years, crops);
    const auto werte = VergleichWerte(v, modus);
    if (opt.isSet(QStringLiteral("png"))) {
        // The chart is owned here and rendered to an image of the parsed size. A failed save
        // returns before any PDF is written.
        std::unique_ptr<QChart> chart(VergleichChart(werte, modus, v.Titel, VergleichAchse()));
        if (!ChartBild(chart.get(), size).save(opt.get(QStringLiteral("png")), "PNG")) {
            err(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\n").arg(opt.get(QStringLiteral("png"))));
            return ExitData;
        }
    }
    if (opt.isSet(QStringLiteral("pdf"))) {
        TFrVergleichReport report;
        if (!writeReportPdf(report.Prepare(v, modus), opt.get(QStringLiteral("pdf")), &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
    }
    // Only Aufwand and Ertrag are checked for finite values; Deckungsbeitrag goes through
    // jsonNumber like the others.
    bool finite = true;
    QJsonArray posten;
    for (const VergleichWert& w : werte) {
        finite = finite && std::isfinite(w.Aufwand) && std::isfinite(w.Ertrag);
        posten.append(QJsonObject{{QStringLiteral("Name"), w.Name},
                                  {QStringLiteral("Frucht"), w.Frucht},
                                  {QStringLiteral("Sorte"), w.Sorte.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(w.Sorte)},
                                  {QStringLiteral("Aufwand"), jsonNumber(w.Aufwand)},
                                  {QStringLiteral("Ertrag"), jsonNumber(w.Ertrag)},
                                  {QStringLiteral("Deckungsbeitrag"), jsonNumber(w.Deckungsbeitrag)}});
    }
    QJsonObject j{{QStringLiteral("Titel"), v.Titel},
                  {QStringLiteral("Caption"), v.Caption},
                  {QStringLiteral("Modus"), modus},
                  {QStringLiteral("Achse"), VergleichAchse()},
                  {QStringLiteral("Posten"), posten}};
    // JSON goes to standard output only when no PNG or PDF was requested.
    if (!opt.isSet(QStringLiteral("png")) && !opt.isSet(QStringLiteral("pdf")))
        out(QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Indented)));
    // The finite check comes after files are written and JSON is printed, so those outputs can
    // exist while the command still ends with ExitData.
    if (!finite) {
        err(QStringLiteral("Das Ergebnis enthält ungültige Werte (beschädigte Datensätze).\n"));
        return ExitData;
    }
    return ExitOk;
}

CliRegistration reg("vergleich", "Vergleich: --data ORDNER --art frucht|sorte|schlag ... [--modus 1-4] [--png DATEI [--size BxH]] [--pdf DATEI]",
                    runVergleich);

} // namespace

} // namespace kw::cli
