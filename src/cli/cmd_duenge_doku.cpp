// krumenwart-cli duenge-doku: the fertiliser record of a harvest year, of every field or of one.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/records_cli.h"
#include "cli/store_access.h"
#include "core/records/duenge_doku.h"
#include "report/records_report.h"

namespace {

using namespace kw;

// Registers the duenge-doku command. It validates the harvest year and an optional field, then
// loads the record store. It builds the fertiliser record with BuildDuengeDoku and hands its JSON,
// CSV and report forms to cli::emitRecord. The checks run in a fixed order: option parsing, then
// presence and parsing of --year, then loading the store, then the check that the year exists.
// That last check must come before the field lookup, which dereferences the year returned by
// GetYear. Each helper returns a non-negative exit code to stop and a negative value to go on.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("duenge-doku"), QStringLiteral("Düngedokumentation eines Erntejahres"));
    cli::addRecordOptions(opt);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("field"), QStringLiteral("NR/TEIL"),
              QStringLiteral("nur dieser Schlag (NR allein, wenn das Jahr nur einen Teil der Nummer hat)"));
    opt.note(QStringLiteral("Jede Düngung (auch die Düngerzeilen von Aussaat und Pflanzenschutz, ohne Notizen und N-min-Proben). "
                            "Zeilen (JSON-Schlüssel = CSV-Kopf): Datum, Schlag, SchlagNr, Teil, FLIK, Flaeche (behandelte ha), "
                            "Duenger, Menge und Einheit je ha, NGesamt, NVerfuegbar, P2O5 in kg/ha und NGesamtKg, "
                            "NVerfuegbarKg, P2O5Kg über die behandelte Fläche."));
    opt.note(QStringLiteral("JSON: {\"Betrieb\", \"Erntejahr\", \"Zeilen\", \"Schlaege\" (Summen je Schlag in kg), \"Summen\"}; "
                            "Schema in docs/duenge-doku.schema.json."));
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
    // The field stays null unless --field is given; null asks BuildDuengeDoku for every field of
    // the year.
    TSchlag5* field = nullptr;
    if (opt.isSet(QStringLiteral("field")))
        if (const int rc = cli::findField(opt, *in.store.GetYear(year), opt.get(QStringLiteral("field")), &field); rc >= 0)
            return rc;
    const DuengeDoku doc = BuildDuengeDoku(in.store, year, field);
    // The farm details come from the program settings and go into the JSON and the report, but not
    // into the CSV.
    const BetriebAngaben betrieb = BetriebAngaben::ausEinstellungen();
    return cli::emitRecord(opt, DuengeDokuJson(doc, betrieb), DuengeDokuCsv(doc), DuengeDokuReport(doc, betrieb));
}

cli::CliRegistration reg("duenge-doku",
                         "Düngedokumentation (--data ORDNER --year JAHR [--field NR/TEIL] [--lists ORDNER] "
                         "[--format json|csv] [--pdf DATEI] [--settings DATEI])",
                         run);

} // namespace
