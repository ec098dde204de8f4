// krumenwart-cli export: the whole field record of a data folder as JSON or CSV, and with --pdf FILE as a
// printed list of the fields and their operations per year (then nothing goes to standard output unless
// --format or --out asks for it).

#include "cli/cli_command.h"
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

int run(const QStringList& args)
{
    const QString data = cli::optionValue(args, QStringLiteral("--data"));
    const QString format = cli::optionValue(args, QStringLiteral("--format"), QStringLiteral("json"));
    const QString out = cli::optionValue(args, QStringLiteral("--out"));
    const QString yearText = cli::optionValue(args, QStringLiteral("--year"));
    const QString pdf = cli::optionValue(args, QStringLiteral("--pdf"));
    if (data.isEmpty() || (format != QLatin1String("json") && format != QLatin1String("csv"))
        || (cli::hasOption(args, QStringLiteral("--out")) && out.isEmpty())
        || (cli::hasOption(args, QStringLiteral("--pdf")) && pdf.isEmpty())) {
        cli::err(QStringLiteral("Aufruf: krumenwart-cli export --data ORDNER [--year JAHR] [--format json|csv] [--out ORDNER] "
                                "[--pdf DATEI [--settings KRUMWART.ini]]\n"));
        return 2;
    }
    const bool dataOutput = pdf.isEmpty() || cli::hasOption(args, QStringLiteral("--format"))
        || cli::hasOption(args, QStringLiteral("--out"));
    int year = 0;
    if (!yearText.isEmpty()) {
        bool ok = false;
        year = yearText.toInt(&ok);
        if (!ok || year < 1 || year > 65535) {
            cli::err(QStringLiteral("Ungültiges Erntejahr: %1\n").arg(yearText));
            return 2;
        }
    }
    if (dataOutput && format == QLatin1String("csv") && out.isEmpty()) {
        cli::err(QStringLiteral("Für CSV ist --out ORDNER nötig (eine Datei je Satzart).\n"));
        return 2;
    }
    if (!QDir(data).exists()) {
        cli::err(QStringLiteral("Datenordner %1 nicht gefunden\n").arg(data));
        return 1;
    }
    programSettings().DatenDir = QDir(data).absolutePath() + QLatin1Char('/');
    setLogBaseDir(programSettings().DatenDir);
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    store.setDataDir(data);
    store.LoadAll();
    if (year != 0 && !store.HasYear(year)) {
        cli::err(QStringLiteral("Erntejahr %1 ist im Datenordner nicht vorhanden\n").arg(year));
        return 1;
    }
    if (!pdf.isEmpty()) {
        QString error;
        if (!cli::loadReportSettings(args, &error)) {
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
    QFile stdoutFile;
    if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
        return 1;
    WriteStoreJson(stdoutFile, store, year);
    return 0;
}

cli::CliRegistration reg("export", "Schlagkartei als JSON oder CSV ausgeben (--data ORDNER [--year JAHR] [--format json|csv] [--out ORDNER] [--pdf DATEI [--settings KRUMWART.ini]])", run);

} // namespace
