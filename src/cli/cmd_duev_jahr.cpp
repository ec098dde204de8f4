// krumenwart-cli duev-jahr: the yearly record under the fertiliser ordinance for calendar year J.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/records_cli.h"
#include "cli/store_access.h"
#include "core/lists/hilfslisten.h"
#include "core/records/duev_jahr.h"
#include "report/records_report.h"

namespace {

using namespace kw;

// Implements duev-jahr. After the --year check and loading the record store, BuildDuevJahr
// computes the yearly figures using the crop list from FruchtListe. Each of its Hinweise is
// written to standard error. cli::emitRecord then writes the JSON, CSV or report form, together
// with the farm details from the settings. The one year given serves both as the calendar year of
// the fertilisings and as the harvest year whose fields and need are used. requireYear must
// therefore find that harvest year in the store. Every helper stops the run by returning a
// non-negative exit code.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("duev-jahr"), QStringLiteral("Jährliche Aufzeichnung nach DüV (Düngejahr = Kalenderjahr)"));
    cli::addRecordOptions(opt);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"),
              QStringLiteral("Düngejahr: Düngungen dieses Kalenderjahres aus allen Erntejahren, Schläge und Bedarf des Erntejahres"));
    opt.note(QStringLiteral("Bedarf aus der gespeicherten Düngebedarfsermittlung (Duenger_Bedarf + JAHR + .dat; N wie gespeichert, "
                            "P2O5 = Entzug × Faktor der Gehaltsklasse); null = nicht ermittelt. Die Frucht-Liste (--lists) wird "
                            "für den P2O5-Entzug gebraucht."));
    opt.note(QStringLiteral("JSON: {\"Betrieb\", \"Jahr\", \"Schlaege\" (SchlagNr, Teil, Name, Flaeche, RotesGebiet und in kg/ha "
                            "NBedarf, P2O5Bedarf, NGesamt, NVerfuegbar, NOrganisch, P2O5), \"Summen\" (in kg, dazu Flaeche), "
                            "\"NOrganischJeHa\", \"Grenze170Eingehalten\", \"OhneBedarf\"}; Schema in docs/duev-jahr.schema.json."));
    opt.note(QStringLiteral("N organisch: Festmist, Gülle und Gärreste (Düngerart 1, 2, 4); Sekundärrohstoffe wie Kompost zählen nicht. "
                            "CSV: eine Zeile je Schlag (kg/ha), dann die Betriebssumme (kg) und N organisch je ha Betriebsfläche."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("year")))
        return opt.fail(QStringLiteral("--year fehlt"));
    int year = 0;
    if (const int rc = cli::parseRecordYear(opt, &year); rc >= 0)
        return rc;
    cli::RecordStore in;
    if (const int rc = cli::loadRecordStore(opt, in); rc >= 0)
        return rc;
    if (const int rc = cli::requireYear(in.store, year); rc >= 0)
        return rc;
    const DuevJahr d = BuildDuevJahr(in.store, year, FruchtListe());
    // Hints go to standard error, so they never mix with JSON or CSV on standard output, and they
    // do not change the exit code.
    for (const QString& h : d.Hinweise)
        cli::err(h + QLatin1Char('\n'));
    // Farm details are read from the settings here and passed to the JSON and the report, but not
    // to the CSV.
    const BetriebAngaben betrieb = BetriebAngaben::ausEinstellungen();
    return cli::emitRecord(opt, DuevJahrJson(d, betrieb), DuevJahrCsv(d), DuevJahrReport(d, betrieb));
}

cli::CliRegistration reg("duev-jahr",
                         "Jährliche Aufzeichnung nach DüV (--data ORDNER --year JAHR [--lists ORDNER] [--format json|csv] "
                         "[--pdf DATEI] [--settings DATEI])",
                         run);

} // namespace
