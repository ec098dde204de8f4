// "table": reads a semicolon-separated table and prints it with the grid report as PDF (--pdf, with the
// farm lines of the settings), writes it again as CSV for spreadsheet programs (--csv-out), or lists it on
// standard output.

#include "cli/cli_command.h"
#include "cli/report_settings.h"
#include "report/grid_report.h"
#include "report/table_data.h"

#include <QFileInfo>

namespace {

int runTable(const QStringList& args)
{
    using namespace kw;
    const QString in = cli::optionValue(args, QStringLiteral("--csv"));
    if (in.isEmpty()) {
        cli::err(QStringLiteral("Aufruf: krumenwart-cli table --csv DATEI [--pdf AUSGABE.pdf] [--csv-out AUSGABE.csv] "
                                "[--title TITEL] [--date DATUM] [--sum-rows 0|1|2] [--settings KRUMWART.ini]\n"));
        return 2;
    }
    bool ok = true;
    const int sumRows = cli::optionValue(args, QStringLiteral("--sum-rows"), QStringLiteral("0")).toInt(&ok);
    if (!ok || sumRows < 0 || sumRows > 2) {
        cli::err(QStringLiteral("--sum-rows erwartet 0, 1 oder 2.\n"));
        return 2;
    }
    for (const QString& opt : {QStringLiteral("--pdf"), QStringLiteral("--csv-out"), QStringLiteral("--title"),
                               QStringLiteral("--date"), QStringLiteral("--settings")}) {
        if (cli::hasOption(args, opt) && cli::optionValue(args, opt).isEmpty()) {
            cli::err(opt + QStringLiteral(" erwartet einen Wert.\n"));
            return 2;
        }
    }

    TableData table;
    QString error;
    if (!readTableCsv(in, &table, &error, sumRows)) {
        cli::err(error + QLatin1Char('\n'));
        return 1;
    }
    const QString title = cli::optionValue(args, QStringLiteral("--title"), QFileInfo(in).completeBaseName());
    const QString date = cli::optionValue(args, QStringLiteral("--date"));
    const QString pdf = cli::optionValue(args, QStringLiteral("--pdf"));
    const QString csvOut = cli::optionValue(args, QStringLiteral("--csv-out"));

    if (!pdf.isEmpty() && !cli::loadReportSettings(args, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return 2;
    }
    if (!pdf.isEmpty() && !printTableToPdf(table, title, pdf, &error, date)) {
        cli::err(error + QLatin1Char('\n'));
        return 1;
    }
    if (!csvOut.isEmpty() && !writeTableCsv(table, csvOut, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return 1;
    }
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

kw::cli::CliRegistration reg("table", "Tabelle (CSV, Semikolon) als Listenausdruck: --csv DATEI --pdf AUSGABE",
                             runTable);

} // namespace
