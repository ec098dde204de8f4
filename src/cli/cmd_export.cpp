// krumenwart-cli export: the whole field record of a data folder as JSON or CSV, and with --pdf FILE as a
// printed list of the fields and their operations per year (then nothing goes to standard output unless
// --format or --out asks for it).

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "cli/record_tables.h"
#include "cli/report_settings.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "core/store/record_export.h"
#include "core/store/store_callbacks.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

using namespace kw;

// Implements export. It opens the data folder, optionally limits output to one harvest year, and
// writes one of several outputs. The PDF of the field record tables is handled first. After it,
// CSV files into a folder, a Schlagkartei.json file, or JSON on standard output are tried in that
// order, and the first one taken ends the run. With --pdf alone no data is written; adding
// --format or --out writes data after the PDF. The codes returned here directly are 0 for success,
// 1 for write failures and 2 for unreadable report settings.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("export"),
                     QStringLiteral("Schlagkartei eines Datenordners als JSON oder CSV ausgeben, mit --pdf als gedruckte Liste."));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Jahresdateien"))
        .value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("nur dieses Erntejahr (sonst alle)"))
        .value(QStringLiteral("format"), QStringLiteral("json|csv"), QStringLiteral("Ausgabeformat (Vorgabe json)"))
        .value(QStringLiteral("out"), QStringLiteral("ORDNER"), QStringLiteral("in Dateien dieses Ordners schreiben (bei csv nötig)"))
        .value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Liste der Schläge und Arbeiten als PDF drucken"))
        .value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Einstellungsdatei für Betriebszeilen und Schrift (nur gelesen)"));
    opt.note(QStringLiteral("CSV: Schlaege.csv, Arbeiten.csv und Fluren.csv, Semikolon, UTF-8 mit BOM, Zahlen mit Dezimalkomma; "
                            "Datumsangaben wie im JSON als JJJJ-MM-TT."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QString data = opt.get(QStringLiteral("data"));
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    const QString out = opt.get(QStringLiteral("out"));
    const QString pdf = opt.get(QStringLiteral("pdf"));
    if (data.isEmpty())
        return opt.fail(QStringLiteral("Bitte den Datenordner mit --data ORDNER angeben."));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json, csv).").arg(format));
    // dataOutput is false only for --pdf without --format and --out; for example, --pdf a.pdf
    // --format csv still needs --out.
    const bool dataOutput = pdf.isEmpty() || opt.isSet(QStringLiteral("format")) || opt.isSet(QStringLiteral("out"));
    // year stays 0 when --year is absent, and 0 stands for all years in the calls below.
    int year = 0;
    if (opt.isSet(QStringLiteral("year"))) {
        QString error;
        if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
            return opt.fail(error);
    }
    // CSV needs a folder because it writes several files; a run that only prints a PDF skips this
    // check.
    if (dataOutput && format == QLatin1String("csv") && out.isEmpty())
        return opt.fail(QStringLiteral("Für CSV ist --out ORDNER nötig (eine Datei je Satzart)."));
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    if (const int rc = cli::openDataFolder(opt, data, store); rc >= 0)
        return rc;
    // A given year must exist in the folder before anything is written.
    if (year != 0)
        if (const int rc = cli::requireYear(store, year); rc >= 0)
            return rc;
    if (!pdf.isEmpty()) {
        QString error;
        // Settings are read from the --settings path only, and only when a PDF is printed.
        if (!cli::loadReportSettingsFile(opt.get(QStringLiteral("settings")), &error)) {
            cli::err(error + QLatin1Char('\n'));
            return 2;
        }
        if (!printTablesToPdf(FieldRecordTables(store, year), pdf, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return 1;
        }
        if (!dataOutput)
            return 0;
    }
    if (format == QLatin1String("csv")) {
        QString error;
        if (!WriteStoreCsv(out, store, year, &error)) {
            cli::err(error + QLatin1Char('\n'));
            return 1;
        }
        return 0;
    }
    if (!out.isEmpty()) {
        if (!QDir().mkpath(out)) {
            cli::err(QStringLiteral("Ordner %1 kann nicht angelegt werden\n").arg(out));
            return 1;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing Schlagkartei.json untouched.
        QSaveFile f(QDir(out).filePath(QStringLiteral("Schlagkartei.json")));
        if (!f.open(QIODevice::WriteOnly)) {
            cli::err(QStringLiteral("%1 kann nicht geschrieben werden\n").arg(f.fileName()));
            return 1;
        }
        WriteStoreJson(f, store, year);
        if (!f.commit()) {
            cli::err(QStringLiteral("%1 kann nicht geschrieben werden: %2\n").arg(f.fileName(), f.errorString()));
            return 1;
        }
        return 0;
    }
    // Without --out, the JSON is written to standard output through a QFile opened on stdout.
    QFile stdoutFile;
    if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
        return 1;
    WriteStoreJson(stdoutFile, store, year);
    return 0;
}

cli::CliRegistration reg("export", "Schlagkartei als JSON, CSV oder PDF ausgeben", run);

} // namespace
