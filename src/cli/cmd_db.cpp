// "db": the contribution margin of a field, of crops, of a variety or of the farm, as JSON, as the grid's
// CSV, or printed (--pdf).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/evaluation_cli.h"
#include "core/evaluation/db_auswertung.h"
#include "core/evaluation/db_tabelle.h"
#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "report/db_report.h"
#include "report/report_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kw::cli {

namespace {

// Turns any iterable of numbers into a JSON array, converting each element to double first.
QJsonArray numbers(const auto& arr)
{
    QJsonArray a;
    for (const auto v : arr)
        a.append(jsonNumber(double(v)));
    return a;
}

// Writes every field of the record: arrays become JSON arrays, empty crop or variety names become
// null, and the currency is written as its integer code.
QJsonObject recJson(const TDBRec& r)
{
    QJsonObject o;
    o[QStringLiteral("Maschinen")] = jsonNumber(r.Maschinen);
    o[QStringLiteral("Duengemittel")] = jsonNumber(r.Duengemittel);
    o[QStringLiteral("Saatgut")] = jsonNumber(r.Saatgut);
    o[QStringLiteral("Pflanzenschutz")] = jsonNumber(r.Pflanzenschutz);
    o[QStringLiteral("Sonstiges")] = jsonNumber(r.Sonstiges);
    o[QStringLiteral("Aufbereitung")] = jsonNumber(r.Aufbereitung);
    o[QStringLiteral("PSMGruppe")] = numbers(r.PSMGruppe);
    o[QStringLiteral("MaschinenNachArt")] = numbers(r.MaschinenNachArt);
    o[QStringLiteral("Ertrag")] = numbers(r.Ertrag);
    o[QStringLiteral("Menge")] = numbers(r.Menge);
    o[QStringLiteral("Qualitaet")] = numbers(r.Qualitaet);
    o[QStringLiteral("Schmutz")] = numbers(r.Schmutz);
    o[QStringLiteral("Feuchte")] = numbers(r.Feuchte);
    o[QStringLiteral("MengenEinheit")] = numbers(r.MengenEinheit);
    o[QStringLiteral("KostenNachArbeit")] = numbers(r.KostenNachArbeit);
    o[QStringLiteral("StundenNachArt")] = numbers(r.StundenNachArt);
    o[QStringLiteral("Flaeche")] = jsonNumber(r.Flaeche);
    o[QStringLiteral("Frucht")] = r.Frucht.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.Frucht);
    o[QStringLiteral("Sorte")] = r.Sorte.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.Sorte);
    o[QStringLiteral("SaatFlaeche")] = jsonNumber(r.SaatFlaeche);
    o[QStringLiteral("ErnteFlaeche")] = numbers(r.ErnteFlaeche);
    o[QStringLiteral("Waehrung")] = int(r.Waehrung);
    return o;
}

// Reads the selection, validates the format and the PDF name, loads the settings and the selected
// years, and fills the evaluation. It then writes JSON or CSV, a PDF, or both.
int runDB(const QStringList& args)
{
    Options opt(QStringLiteral("db"), QStringLiteral("Deckungsbeitrag eines Schlags, von Früchten, einer Sorte oder des Betriebs."));
    addDBSelectionOptions(opt);
    opt.value(QStringLiteral("format"), QStringLiteral("json|csv"), QStringLiteral("Ausgabe (Standard json); csv: die Tabelle des Fensters"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("den Ausdruck als PDF schreiben"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    DBSelection sel;
    if (const int rc = readDBSelection(opt, sel); rc >= 0)
        return rc;
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("--format erwartet json oder csv."));
    if (opt.isSet(QStringLiteral("pdf")) && opt.get(QStringLiteral("pdf")).isEmpty())
        return opt.fail(QStringLiteral("--pdf erwartet einen Dateinamen."));
    QString error;
    if (!loadEvaluationSettings(args, &error)) {
        err(error + QLatin1Char('\n'));
        return ExitArgs;
    }
    std::unique_ptr<tGesamt_Schlagdaten> store;
    // Only the years named by the selection are passed to loadStore.
    if (const int rc = loadStore(opt, sel.years, &store); rc >= 0)
        return rc;
    DBAuswertung a;
    // Kind 0 evaluates a single field resolved from the store. Every other kind goes through
    // SetData with the variety, crops and years, and a false result is reported as a missing year
    // or crop.
    if (sel.kind == 0) {
        const TSchlag5* field = nullptr;
        if (const int rc = resolveDBField(opt, *store, sel, &field); rc >= 0)
            return rc;
        ShowEinzelschlag(a, *field);
    } else if (!SetData(a, *store, sel.kind, sel.variety, sel.crops, sel.years)) {
        err(QStringLiteral("Keine Auswertung: Erntejahr oder Frucht fehlt\n"));
        return ExitData;
    }

    DBAnzeigeOptionen o;
    // The display choice comes from the program settings and governs both the CSV table and the
    // PDF.
    o.DBAnzeige = programSettings().DBAnzeige;
    // --pdf alone suppresses standard output, and with --format both outputs are produced.
    if (!opt.isSet(QStringLiteral("pdf")) || opt.isSet(QStringLiteral("format"))) {
        if (format == QLatin1String("csv")) {
            const DBTabelle t = DBTabelleFuellen(a, o);
            QString text;
            for (int r = 0; r < t.Zeilen(); ++r)
                if (t.Sichtbar[std::size_t(r)])
                    text += csvLine(QStringList(t.Zellen[std::size_t(r)].begin(), t.Zellen[std::size_t(r)].end()));
            writeText(QString(), text.toUtf8(), true, nullptr);
        } else {
            QJsonObject j;
            j[QStringLiteral("Auswertungsart")] = a.Auswertungsart;
            j[QStringLiteral("Titel")] = a.Titel;
            j[QStringLiteral("Caption")] = a.Caption;
            j[QStringLiteral("Erntejahre")] = QJsonArray::fromStringList(a.Erntejahre);
            QJsonArray fields;
            for (const DBSchlagRef& s : a.Schlaege)
                fields.append(QJsonObject{{QStringLiteral("Erntejahr"), s.Erntejahr},
                                          {QStringLiteral("SchlagNr"), s.SchlagNr},
                                          {QStringLiteral("Teil"), s.Teil},
                                          {QStringLiteral("Name"), s.Name}});
            j[QStringLiteral("Schlaege")] = fields;
            // The JSON reports the first result record together with the costs and both
            // contribution margins derived from it.
            const TDBRec& r = a.Ergebnisse[0];
            j[QStringLiteral("TDBRec")] = recJson(r);
            j[QStringLiteral("Kosten")] = jsonNumber(DBKosten(r));
            j[QStringLiteral("DeckungsbeitragI")] = jsonNumber(DBI(r));
            j[QStringLiteral("DeckungsbeitragII")] = jsonNumber(DBII(r));
            const DBKennzahlen k = DBKennzahlenBerechnen(a);
            QJsonObject ha, dt;
            const auto names = DBKennzahlen::Namen();
            // The per-hectare and per-unit figures share one list of names, so both objects carry
            // the same keys.
            for (std::size_t i = 0; i < names.size(); ++i) {
                ha[QLatin1String(names[i])] = jsonNumber(k.JeHa[i]);
                dt[QLatin1String(names[i])] = jsonNumber(k.JeDt[i]);
            }
            QJsonArray ertrag, menge;
            // Three yield values and three quantity values per hectare are written as arrays.
            for (std::size_t p = 0; p < 3; ++p) {
                ertrag.append(jsonNumber(k.ErtragJeHa[p]));
                menge.append(jsonNumber(k.MengeJeHa[p]));
            }
            ha[QStringLiteral("Ertrag")] = ertrag;
            j[QStringLiteral("jeHa")] = ha;
            j[QStringLiteral("jeDt")] = dt;
            j[QStringLiteral("ErtragJeHa")] = menge;
            QStringList fehler = a.Fehler;
            // A non-finite result is added to the errors in the JSON, and the run still ends with
            // ExitData below.
            if (!a.Finite())
                fehler << QStringLiteral("Das Ergebnis enthält ungültige Werte (beschädigte Datensätze).");
            j[QStringLiteral("Fehler")] = QJsonArray::fromStringList(fehler);
            out(QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Indented)));
        }
    }
    if (opt.isSet(QStringLiteral("pdf"))) {
        TFrDBReport report;
        // The second argument is true when the display setting is 2.
        const PreparedReport doc = report.Prepare(a.Ergebnisse, o.DBAnzeige == 2, false, false, false, a.Titel);
        if (!writeReportPdf(doc, opt.get(QStringLiteral("pdf")), &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
    }
    // Checked after all output, so a damaged result still produces its output while the exit code
    // reports the problem.
    if (!a.Finite()) {
        err(QStringLiteral("Das Ergebnis enthält ungültige Werte (beschädigte Datensätze).\n"));
        return ExitData;
    }
    return ExitOk;
}

CliRegistration reg("db", "Deckungsbeitrag: --data ORDNER --years JAHRE (--field NR/TEIL | --crop NAME | --farm)", runDB);

} // namespace

} // namespace kw::cli
