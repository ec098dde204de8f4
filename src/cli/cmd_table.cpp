// "table": reads a semicolon-separated table and prints it with the grid report as PDF (--pdf, with the
// farm lines of the settings), writes it again as CSV for spreadsheet programs (--csv-out), or lists it on
// standard output.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/report_settings.h"
#include "report/grid_report.h"
#include "report/table_data.h"

#include <QFileInfo>

namespace {

// Runs the command in a fixed order: parse and check the options, read the table, then do the
// requested outputs. PDF comes before CSV, and the plain listing appears only when neither is
// asked for. Exit codes are 0 on success, 1 when reading or writing fails and 2 when the settings
// file cannot be loaded; any code from opt.parse is passed through unchanged.
int runTable(const QStringList& args)
{
    using namespace kw;
    cli::Options opt(QStringLiteral("table"),
                     QStringLiteral("Eine Tabelle (CSV mit Semikolon) als Listenausdruck drucken oder für Tabellenprogramme neu schreiben."));
    opt.value(QStringLiteral("csv"), QStringLiteral("DATEI"), QStringLiteral("Eingabetabelle (Semikolon, UTF-8 oder Windows-1252)"))
        .value(QStringLiteral("pdf"), QStringLiteral("AUSGABE.pdf"), QStringLiteral("als PDF drucken"))
        .value(QStringLiteral("csv-out"), QStringLiteral("AUSGABE.csv"), QStringLiteral("als CSV schreiben (Semikolon, UTF-8 mit BOM)"))
        .value(QStringLiteral("title"), QStringLiteral("TITEL"), QStringLiteral("Überschrift (Vorgabe: Dateiname)"))
        .value(QStringLiteral("date"), QStringLiteral("DATUM"), QStringLiteral("Datum im Kopf des Ausdrucks"))
        .value(QStringLiteral("sum-rows"), QStringLiteral("0|1|2"), QStringLiteral("so viele letzte Zeilen sind Summenzeilen"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Einstellungsdatei für Betriebszeilen und Schrift (nur gelesen)"));
    // opt.parse returns a negative value to let the command go on; any value of 0 or more (help
    // shown, bad argument) becomes the exit code.
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QString in = opt.get(QStringLiteral("csv"));
    if (in.isEmpty())
        return opt.fail(QStringLiteral("Bitte die Tabelle mit --csv DATEI angeben."));
    bool ok = true;
    // A missing --sum-rows counts as "0"; text such as "x" fails toInt, and "3" or "-1" fail the
    // range check.
    const int sumRows = opt.get(QStringLiteral("sum-rows"), QStringLiteral("0")).toInt(&ok);
    if (!ok || sumRows < 0 || sumRows > 2)
        return opt.fail(QStringLiteral("--sum-rows erwartet 0, 1 oder 2."));

    TableData table;
    QString error;
    // The sum-row count goes to the reader, and the listing below prints table.sumRows apart from,
    // and after, table.rows.
    if (!readTableCsv(in, &table, &error, sumRows)) {
        cli::err(error + QLatin1Char('\n'));
        return 1;
    }
    // Without --title the input's complete base name is used: "ernte.2024.csv" gives "ernte.2024".
    const QString title = opt.get(QStringLiteral("title"), QFileInfo(in).completeBaseName());
    const QString date = opt.get(QStringLiteral("date"));
    const QString pdf = opt.get(QStringLiteral("pdf"));
    const QString csvOut = opt.get(QStringLiteral("csv-out"));

    // The settings file is read only when a PDF is requested, so with --csv-out alone a --settings
    // value is never opened.
    if (!pdf.isEmpty() && !cli::loadReportSettingsFile(opt.get(QStringLiteral("settings")), &error)) {
        cli::err(error + QLatin1Char('\n'));
        return 2;
    }
    // A failed PDF returns at once, so a requested CSV is then not written either.
    if (!pdf.isEmpty() && !printTableToPdf(table, title, pdf, &error, date)) {
        cli::err(error + QLatin1Char('\n'));
        return 1;
    }
    if (!csvOut.isEmpty() && !writeTableCsv(table, csvOut, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return 1;
    }
    // The listing has one tab-joined line for the headers, then one per body row, then one per sum
    // row.
    if (pdf.isEmpty() && csvOut.isEmpty()) {
        QString text = table.headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
        for (const QStringList& r : table.rows)
            text += r.join(QLatin1Char('\t')) + QLatin1Char('\n');
        for (const QStringList& r : table.sumRows)
            text += r.join(QLatin1Char('\t')) + QLatin1Char('\n');
        cli::out(text);
    }
    return 0;
}

// The namespace-scope object is constructed before main runs, which hands the name "table", its
// short help and runTable to CliRegistration.
kw::cli::CliRegistration reg("table", "Tabelle (CSV, Semikolon) als Listenausdruck oder CSV",
                             runTable);

} // namespace
