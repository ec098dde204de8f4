// "betriebsmittel": consumption of fertilisers, seed or plant protection products, or machine use, over a
// harvest year or a range of days, as JSON, as the window's CSV, or printed (--pdf).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/evaluation_cli.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/evaluation/betriebsmittel.h"
#include "core/store/multi_year_store.h"
#include "core/store/operation.h"
#include "report/grid_report.h"
#include "report/table_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace kw::cli {

namespace {

// Runs the subcommand: it validates the options, loads the harvest data and builds the consumption
// rows once. It then writes them to standard output, to a PDF, or both, and returns an exit code.
// Every validation failure goes through opt.fail before any data is read.
int runBetriebsmittel(const QStringList& args)
{
    Options opt(QStringLiteral("betriebsmittel"),
                QStringLiteral("Verbrauch an Düngemitteln, Saatgut, Pflanzenschutzmitteln oder Maschineneinsatz."));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Erntejahren"))
        .value(QStringLiteral("art"), QStringLiteral("duenger|saatgut|psm|maschinen"), QStringLiteral("was gezählt wird"))
        .value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("ein Erntejahr"))
        .value(QStringLiteral("von"), QStringLiteral("JJJJ-MM-TT"), QStringLiteral("erster Tag des Zeitraums"))
        .value(QStringLiteral("bis"), QStringLiteral("JJJJ-MM-TT"), QStringLiteral("letzter Tag des Zeitraums"))
        .value(QStringLiteral("format"), QStringLiteral("json|csv"), QStringLiteral("Ausgabe (Standard json)"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("die Liste als PDF schreiben"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Einstellungen, nur gelesen"));
    // A non-negative result from parse means the run ends here with that code, for instance after
    // help or a parse error; loadStore below follows the same convention.
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("data")))
        return opt.fail(QStringLiteral("--data ORDNER fehlt."));
    const QString art = opt.get(QStringLiteral("art"));
    // Each accepted --art value maps to one mode constant. A missing or unknown --art is rejected,
    // so mode is never left at 0 past this chain.
    int mode = 0;
    if (art == QLatin1String("duenger"))
        mode = bmDuenger;
    else if (art == QLatin1String("saatgut"))
        mode = bmSaatgut;
    else if (art == QLatin1String("psm"))
        mode = bmPflanzenschutz;
    else if (art == QLatin1String("maschinen"))
        mode = bmMaschinen;
    else
        return opt.fail(QStringLiteral("--art erwartet duenger, saatgut, psm oder maschinen."));
    BetriebsmittelZeitraum z;
    QString error;
    const bool year = opt.isSet(QStringLiteral("year"));
    const bool range = opt.isSet(QStringLiteral("von")) || opt.isSet(QStringLiteral("bis"));
    // Only one way of choosing the period is allowed, so giving both --year and a range, or
    // neither, fails here. Giving only --von or only --bis counts as a range and is caught just
    // below.
    if (year == range)
        return opt.fail(QStringLiteral("Entweder --year JAHR oder --von DATUM --bis DATUM angeben."));
    if (year) {
        if (!parseYear(opt.get(QStringLiteral("year")), &z.Erntejahr, &error))
            return opt.fail(error);
    } else {
        if (!opt.isSet(QStringLiteral("von")) || !opt.isSet(QStringLiteral("bis")))
            return opt.fail(QStringLiteral("Ein Zeitraum braucht --von und --bis."));
        if (!parseIsoDate(opt.get(QStringLiteral("von")), &z.Von, &error)
            || !parseIsoDate(opt.get(QStringLiteral("bis")), &z.Bis, &error))
            return opt.fail(error);
        // Flooring drops any fraction of a day, so both bounds are whole days before they are
        // compared. A range whose --von and --bis are the same day passes as a one-day range.
        z.Von = std::floor(z.Von);
        z.Bis = std::floor(z.Bis);
        if (z.Bis < z.Von)
            return opt.fail(QStringLiteral("--bis liegt vor --von."));
    }
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("--format erwartet json oder csv."));
    // --pdf must name a file; an empty value is refused here instead of being passed on to the
    // printer.
    if (opt.isSet(QStringLiteral("pdf")) && opt.get(QStringLiteral("pdf")).isEmpty())
        return opt.fail(QStringLiteral("--pdf erwartet einen Dateinamen."));
    // The settings are read from the raw argument list rather than from opt, and a failure there
    // counts as an argument error.
    if (!loadEvaluationSettings(args, &error)) {
        err(error + QLatin1Char('\n'));
        return ExitArgs;
    }
    std::unique_ptr<tGesamt_Schlagdaten> store;
    // With --year only that harvest year is requested. For a day range an empty list is passed to
    // loadStore.
    if (const int rc = loadStore(opt, year ? QStringList{QString::number(z.Erntejahr)} : QStringList(), &store); rc >= 0)
        return rc;
    // Machine use has its own evaluation, while the three product kinds share Verbrauch, selected
    // by mode. These rows feed the JSON directly, and the table built from them feeds the CSV and
    // the PDF.
    const std::vector<toBM> rows = mode == bmMaschinen ? Maschineneinsatz(*store, z) : Verbrauch(*store, mode, z);
    const QString caption = BetriebsmittelCaption(mode, z);
    const BetriebsmittelTabelle t = BetriebsmittelTabelleFuellen(mode, rows, 4);
    // Cleared only while the JSON rows are built. With CSV or PDF output alone it stays true, and
    // the run ends with ExitOk.
    bool finite = true;
    // Standard output is written unless --pdf is given without --format. So --pdf alone only
    // prints the PDF, while --pdf together with --format produces both.
    if (!opt.isSet(QStringLiteral("pdf")) || opt.isSet(QStringLiteral("format"))) {
        if (format == QLatin1String("csv")) {
            // The marker column of the window ("[+]") is no data.
            const int cols = mode == bmMaschinen ? int(t.Kopf.size()) - 1 : int(t.Kopf.size()) - 1;
            // The CSV is the table's header line followed by one line per table row, each cut to
            // the same number of columns.
            QString text = csvLine(t.Kopf.mid(0, cols));
            for (const QStringList& r : t.Zeilen)
                text += csvLine(r.mid(0, cols));
            writeText(QString(), text.toUtf8(), true, nullptr);
        } else {
            QJsonArray zeilen;
            for (const toBM& r : rows) {
                finite = finite && std::isfinite(r.Menge) && std::isfinite(r.Kosten) && std::isfinite(r.Flaeche);
                // The unit price divides the costs by the area for machine work counted per
                // hectare, and by the quantity otherwise. For example, costs of 300 over 12 ha
                // give a Preis of 25. A zero base yields null instead of a division by zero.
                const double base = mode == bmMaschinen && r.Einh == eHa ? r.Flaeche : r.Menge;
                QJsonArray arbeiten;
                for (const auto& op : r.Arbeiten) {
                    const QDate d = DoubleToDate(op->Datum());
                    arbeiten.append(QJsonObject{{QStringLiteral("Erntejahr"), int(op->Erntejahr())},
                                                {QStringLiteral("SchlagNr"), int(op->SchlagNr())},
                                                {QStringLiteral("Teil"), int(op->Teil())},
                                                {QStringLiteral("Datum"), d.isValid() && op->Datum() != 0.0
                                                     ? QJsonValue(d.toString(Qt::ISODate))
                                                     : QJsonValue(QJsonValue::Null)}});
                }
                zeilen.append(QJsonObject{
                    {QStringLiteral("Schluessel"), r.Schluessel},
                    {QStringLiteral("Name"), r.Name},
                    {QStringLiteral("Sorte"), r.Sorte.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.Sorte)},
                    {QStringLiteral("Zertifiziert"), r.Zertifiziert},
                    {QStringLiteral("Menge"), jsonNumber(r.Menge)},
                    {QStringLiteral("Kosten"), jsonNumber(r.Kosten)},
                    {QStringLiteral("Waehrung"), int(r.Waehrung)},
                    {QStringLiteral("Einh"), int(r.Einh)},
                    {QStringLiteral("PEinh"), int(r.PEinh)},
                    {QStringLiteral("Flaeche"), jsonNumber(r.Flaeche)},
                    {QStringLiteral("Preis"), base != 0.0 ? jsonNumber(r.Kosten / base) : QJsonValue(QJsonValue::Null)},
                    {QStringLiteral("Arbeiten"), arbeiten}});
            }
            const QJsonObject j{{QStringLiteral("Caption"), caption}, {QStringLiteral("Zeilen"), zeilen}};
            out(QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Indented)));
        }
    }
    if (opt.isSet(QStringLiteral("pdf"))) {
        TableData table;
        table.headers = t.Kopf;
        for (const QStringList& r : t.Zeilen)
            table.rows << r;
        for (std::size_t c = 0; c < t.Breiten.size(); ++c) {
            table.widths << t.Breiten[c];
            table.alignments << (t.Rechts[c] ? ReportAlign::Right : ReportAlign::Left);
        }
        // The PDF is written after any standard output, so a failure here returns ExitData with
        // the JSON or CSV already printed.
        if (!printTableToPdf(table, caption, opt.get(QStringLiteral("pdf")), &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
    }
    // This check comes last so every requested output is still produced. Only the exit code and
    // the message on the error stream report damaged records.
    if (!finite) {
        err(QStringLiteral("Das Ergebnis enthält ungültige Werte (beschädigte Datensätze).\n"));
        return ExitData;
    }
    return ExitOk;
}

// Registers the subcommand under the name "betriebsmittel" together with its usage line and entry
// function.
CliRegistration reg("betriebsmittel",
                    "Betriebsmittel: --data ORDNER --art duenger|saatgut|psm|maschinen (--year JAHR | --von DATUM --bis DATUM)",
                    runBetriebsmittel);

} // namespace

} // namespace kw::cli
