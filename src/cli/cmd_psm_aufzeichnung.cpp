// krumenwart-cli psm-aufzeichnung: the plant protection record of a harvest year or of a date range, for
// the authorities: JSON, CSV or its printout.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/records_cli.h"
#include "cli/store_access.h"
#include "core/lists/hilfslisten.h"
#include "core/records/psm_aufzeichnung.h"
#include "report/records_report.h"

#include <QDate>
#include <QRegularExpression>

namespace {

using namespace kw;

// Requires the exact form JJJJ-MM-TT and then a real calendar day: "2024-2-3" fails the pattern,
// and "2024-02-30" matches it but is not a valid date.
bool parseDay(const QString& text, QDate* date)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!re.match(text).hasMatch())
        return false;
    *date = QDate::fromString(text, Qt::ISODate);
    return date->isValid();
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("psm-aufzeichnung"),
                     QStringLiteral("Pflanzenschutz-Aufzeichnung eines Erntejahres oder eines Zeitraums"));
    cli::addRecordOptions(opt);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr: alle Anwendungen auf den Schlägen dieses Jahres"));
    opt.value(QStringLiteral("von"), QStringLiteral("JJJJ-MM-TT"), QStringLiteral("Beginn des Zeitraums (eingeschlossen), aus allen Erntejahren"));
    opt.value(QStringLiteral("bis"), QStringLiteral("JJJJ-MM-TT"), QStringLiteral("Ende des Zeitraums (eingeschlossen)"));
    opt.flag(QStringLiteral("streng"), QStringLiteral("Exit-Code 1, wenn eine Zeile unvollständig ist (die Ausgabe wird trotzdem geschrieben)"));
    opt.note(QStringLiteral("Eine Zeile je Mittel einer Pflanzenschutzmaßnahme; Datum, Frucht und Anwender kommen aus der Hauptzeile "
                            "der Maßnahme. Spalten (JSON-Schlüssel = CSV-Kopf): Anwender, Frucht, EPPO, BBCH, Schlag, SchlagNr, "
                            "Teil, FLIK, Flaeche, Datum, Uhrzeit, Mittel, Zulassung, Aufwand, Einheit, Menge, Anwendungsart, "
                            "Indikation, Fehlt."));
    opt.note(QStringLiteral("Uhrzeit bleibt leer: die Schlagkartei erfasst keine Uhrzeit der Anwendung."));
    opt.note(QStringLiteral("Fehlt nennt die fehlenden Pflichtangaben (Anwender, EPPO, Schlag, Flaeche, Datum, Mittel, Zulassung, "
                            "Aufwand); ein Schlag ohne Feldblock (FLIK) ist nur ein Hinweis."));
    opt.note(QStringLiteral("JSON: {\"Betrieb\", \"Zeitraum\", \"Zeilen\", \"Unvollstaendig\"}; Schema in docs/psm-aufzeichnung.schema.json."));
    opt.exitCodes(QStringLiteral("Rückgabewerte: 0 Erfolg, 1 Daten nicht lesbar, Erntejahr nicht vorhanden oder (mit --streng) "
                                 "unvollständige Zeilen, 2 unbrauchbare Argumente"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // Exactly one mode is allowed: a year, or a period with both dates; --von alone, or --year
    // together with --bis, fails.
    const bool period = opt.isSet(QStringLiteral("von")) || opt.isSet(QStringLiteral("bis"));
    if (period == opt.isSet(QStringLiteral("year"))
        || (period && !(opt.isSet(QStringLiteral("von")) && opt.isSet(QStringLiteral("bis")))))
        return opt.fail(QStringLiteral("Entweder --year JAHR oder --von DATUM --bis DATUM angeben"));
    int year = 0;
    QDate von, bis;
    if (period) {
        if (!parseDay(opt.get(QStringLiteral("von")), &von))
            return opt.fail(QStringLiteral("--von: \"%1\" ist kein Datum JJJJ-MM-TT").arg(opt.get(QStringLiteral("von"))));
        if (!parseDay(opt.get(QStringLiteral("bis")), &bis))
            return opt.fail(QStringLiteral("--bis: \"%1\" ist kein Datum JJJJ-MM-TT").arg(opt.get(QStringLiteral("bis"))));
        // A period of a single day, with von equal to bis, is allowed.
        if (von > bis)
            return opt.fail(QStringLiteral("--von liegt nach --bis"));
    } else {
        if (const int rc = cli::parseRecordYear(opt, &year); rc >= 0)
            return rc;
    }
    cli::RecordStore in;
    if (const int rc = cli::loadRecordStore(opt, in); rc >= 0)
        return rc;
    // Only in year mode must the year exist in the store; a period is built from all years.
    if (!period)
        if (const int rc = cli::requireYear(in.store, year); rc >= 0)
            return rc;
    // Both variants take the auxiliary lists, which supply the names of the people applying the
    // products.
    const PsmAufzeichnung rec = period ? BuildPsmAufzeichnung(in.store, von, bis, Hilfslisten())
                                       : BuildPsmAufzeichnung(in.store, year, Hilfslisten());
    const BetriebAngaben betrieb = BetriebAngaben::ausEinstellungen();
    const int rc = cli::emitRecord(opt, PsmAufzeichnungJson(rec, betrieb), PsmAufzeichnungCsv(rec),
                                   PsmAufzeichnungReport(rec, betrieb));
    // If the record cannot be written, the count of incomplete rows is skipped.
    if (rc != cli::ExitOk)
        return rc;
    // Incomplete rows are counted on stderr after the output is written; only with --streng do
    // they change the exit code, to ExitData.
    if (const int n = rec.Unvollstaendig(); n > 0) {
        cli::err(QStringLiteral("%1 von %2 Zeilen sind unvollständig\n").arg(n).arg(rec.Zeilen.size()));
        if (opt.isSet(QStringLiteral("streng")))
            return cli::ExitData;
    }
    return cli::ExitOk;
}

cli::CliRegistration reg("psm-aufzeichnung",
                         "Pflanzenschutz-Aufzeichnung (--data ORDNER (--year JAHR|--von JJJJ-MM-TT --bis JJJJ-MM-TT) "
                         "[--lists ORDNER] [--streng] [--format json|csv] [--pdf DATEI] [--settings DATEI])",
                         run);

} // namespace
