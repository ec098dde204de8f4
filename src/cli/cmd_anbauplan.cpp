// krumenwart-cli anbauplan: the crop rotation plan of a year (from the field record, or with --plan from a
// saved plan file), its sums, --save FILE writes the plan file, --schreiben writes the plan year's crops
// into the fields; conflicts are answered by --konflikte (alle: overwrite every crop, nein: keep the crops
// already entered, abbrechen: stop at the first conflict and write nothing).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/management_cli.h"
#include "core/management/crop_plan.h"
#include "core/store/multi_year_store.h"
#include "report/management_tables.h"

namespace {

using namespace kw;

// Builds one JSON array from f(1) to f(kPlanColumns). Columns are counted from 1, so index 0 of
// any per-column store is never output.
template <class F>
QJsonArray cols(F&& f)
{
    QJsonArray a;
    for (int c = 1; c <= kPlanColumns; ++c)
        a << f(c);
    return a;
}

// Checks the options, loads the farm, builds the plan model and optionally loads, saves and writes
// back the plan. It then prints rows, sums and changes through emit. Argument errors return 2 and
// data errors ExitData, both before any output.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("anbauplan"), QStringLiteral("Anbauplanung eines Erntejahres"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"))
        .value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Planjahr"))
        .value(QStringLiteral("plan"), QStringLiteral("DATEI"), QStringLiteral("gespeicherten Plan (*.PLN) einlesen"))
        .value(QStringLiteral("save"), QStringLiteral("DATEI"), QStringLiteral("Plan als *.PLN speichern"))
        .flag(QStringLiteral("schreiben"), QStringLiteral("Früchte des Planjahres in die Schläge schreiben"))
        .value(QStringLiteral("konflikte"), QStringLiteral("ANTWORT"), QStringLiteral("bei bereits eingetragenen Früchten: alle, nein oder abbrechen"))
        .flag(QStringLiteral("vorschau"), QStringLiteral("nur zeigen, was geschrieben würde"))
        .value(QStringLiteral("format"), QStringLiteral("FORMAT"), QStringLiteral("json (Vorgabe) oder csv"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Anbauplan als PDF"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Programmeinstellungen (nur gelesen)"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    int year = 0;
    QString error;
    // --year is always needed. parseYear's German message goes out through fail with exit code 2.
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json, csv).").arg(format));
    const bool write = opt.isSet(QStringLiteral("schreiben"));
    const QString konflikte = opt.get(QStringLiteral("konflikte"));
    // With --schreiben, --konflikte must be exactly alle, nein or abbrechen. Without --schreiben,
    // giving either --konflikte or --vorschau is refused, so "--vorschau" alone exits with 2.
    if (write && konflikte != QLatin1String("alle") && konflikte != QLatin1String("nein") && konflikte != QLatin1String("abbrechen"))
        return opt.fail(QStringLiteral("--schreiben braucht --konflikte alle, nein oder abbrechen."));
    if (!write && (opt.isSet(QStringLiteral("konflikte")) || opt.isSet(QStringLiteral("vorschau"))))
        return opt.fail(QStringLiteral("--konflikte und --vorschau gelten nur mit --schreiben."));
    cli::LoadedFarm farm;
    if (const int rc = cli::loadFarm(opt, &farm); rc >= 0)
        return rc;
    // An empty store ends the run with ExitData before a model is built.
    if (farm.store->YearCount() == 0) {
        cli::err(QStringLiteral("Es sind noch keine Schlagdaten vorhanden\n"));
        return cli::ExitData;
    }
    TAnbauplanModel m(*farm.store);
    // The model is first built for the plan year from the field record. A plan file named by
    // --plan is read only after that.
    m.Aufbauen(year);
    if (opt.isSet(QStringLiteral("plan"))) {
        const PlanLoadResult r = m.Laden(opt.get(QStringLiteral("plan")));
        if (!r.ok) {
            cli::err(QStringLiteral("Datei kann nicht gelesen werden! (%1)\n").arg(r.error));
            return cli::ExitData;
        }
    }
    // Saving comes after --plan, so "--plan A --save B" writes the plan read from A into B. It
    // also comes before any write-back.
    if (opt.isSet(QStringLiteral("save")) && !m.Speichern(opt.get(QStringLiteral("save")), &error)) {
        cli::err(QStringLiteral("Datei kann nicht geschrieben werden! (%1)\n").arg(error));
        return cli::ExitData;
    }
    std::vector<PlanAenderung> changes;
    if (write) {
        bool cancelled = false;
        // konflikte was checked above, so the last branch is only reached for "abbrechen".
        const PlanAntwort answer = konflikte == QLatin1String("alle") ? PlanAntwort::Alle
            : konflikte == QLatin1String("nein")                       ? PlanAntwort::Nein
                                                                       : PlanAntwort::Abbrechen;
        // The callback ignores the field text and the flag and returns the same answer for every
        // conflict. PlanRueckschreiben collects the changes and sets cancelled when the answer
        // stops the run.
        changes = m.PlanRueckschreiben([answer](const QString&, bool) { return answer; }, &cancelled);
        if (cancelled) {
            cli::err(QStringLiteral("Abgebrochen: ein Schlag enthält bereits eine andere Frucht; nichts wurde geschrieben.\n"));
            return cli::ExitData;
        }
        // With --vorschau the fields are left untouched, but the collected changes still appear
        // under Aenderungen.
        if (!opt.isSet(QStringLiteral("vorschau")) && !m.Rueckschreiben(changes, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
    }
    QJsonArray rows, sums, ch;
    // Each row carries eight arrays, each with one entry per plan column.
    for (const auto& rp : m.Zeilen()) {
        const toAnbau& r = *rp;
        QJsonObject o;
        o[QStringLiteral("Name")] = r.Name();
        o[QStringLiteral("SchlagNr")] = r.SchlagNr();
        o[QStringLiteral("Nummer")] = r.Nummer();
        o[QStringLiteral("Teil")] = r.Teil();
        o[QStringLiteral("Flaeche")] = r.Flaeche();
        o[QStringLiteral("SpJahr")] = cols([&](int c) { return QJsonValue(r.SpJahr(c)); });
        o[QStringLiteral("SpWert")] = cols([&](int c) { return QJsonValue(r.SpWert(c)); });
        o[QStringLiteral("SpGeparkt")] = cols([&](int c) { return QJsonValue(r.SpGeparkt(c)); });
        o[QStringLiteral("SpFlaeche")] = cols([&](int c) { return QJsonValue(r.SpFlaeche(c)); });
        o[QStringLiteral("SpFrucht")] = cols([&](int c) { return QJsonValue(r.SpFrucht(c)); });
        o[QStringLiteral("SpText")] = cols([&](int c) { return QJsonValue(r.SpText(c)); });
        o[QStringLiteral("SpNutzung")] = cols([&](int c) { return QJsonValue(r.SpNutzung(c)); });
        o[QStringLiteral("SpBelegt")] = cols([&](int c) { return QJsonValue(r.SpBelegt(c)); });
        rows << o;
    }
    for (const toSumme& s : m.Summen()) {
        QJsonObject o;
        o[QStringLiteral("Frucht")] = s.Frucht;
        // Read at indices 1 to kPlanColumns, so Nutzung, Flaeche and Anteil need at least
        // kPlanColumns + 1 entries.
        o[QStringLiteral("Nutzung")] = cols([&](int c) { return QJsonValue(s.Nutzung[std::size_t(c)]); });
        o[QStringLiteral("Flaeche")] = cols([&](int c) { return QJsonValue(s.Flaeche[std::size_t(c)]); });
        o[QStringLiteral("Anteil")] = cols([&](int c) { return QJsonValue(s.Anteil[std::size_t(c)]); });
        sums << o;
    }
    // changes is empty unless --schreiben was given, so Aenderungen is then an empty array.
    for (const PlanAenderung& a : changes) {
        QJsonObject o;
        o[QStringLiteral("SchlagNr")] = a.SchlagNr;
        o[QStringLiteral("Teil")] = a.Teil;
        o[QStringLiteral("Feld")] = a.Feld;
        o[QStringLiteral("Alt")] = a.Alt;
        o[QStringLiteral("Neu")] = a.Neu;
        ch << o;
    }
    QJsonObject json;
    json[QStringLiteral("Planjahr")] = year;
    json[QStringLiteral("Zeilen")] = rows;
    json[QStringLiteral("Summen")] = sums;
    json[QStringLiteral("Aenderungen")] = ch;
    // emit receives opt and args, and with them --format and --pdf. The CSV or PDF table comes
    // from AnbauplanTable of the same model.
    return cli::emit(opt, args, json, AnbauplanTable(m), QStringLiteral("Anbauplan"));
}

kw::cli::CliRegistration reg("anbauplan", "Anbauplanung eines Erntejahres (--data ORDNER --year JAHR [--plan DATEI] [--schreiben])", run);

} // namespace
