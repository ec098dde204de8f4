/*
 * Common steps of the record commands for the authorities: registering their options, loading
 * settings, master data and store, reading --year and writing the result. loadRecordStore runs the
 * checks in a fixed order (output options, --data, settings, lists, data folder) and returns -1
 * only when the command may go on. emitRecord writes either the printout or one text format, never
 * both.
 */
#include "cli/records_cli.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/list_output.h"
#include "cli/report_settings.h"
#include "cli/store_access.h"
#include "core/lists/hilfslisten.h"
#include "report/records_report.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>

namespace kw::cli {

void addRecordOptions(Options& opt)
{
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("lists"), QStringLiteral("ORDNER"),
              QStringLiteral("Hilfslisten-Ordner (Früchte, Pflanzenschutzmittel, Anwender); ohne ihn sind sie leer"));
    addListOutputOptions(opt);
}

int loadRecordStore(const Options& opt, RecordStore& in)
{
    // The output options are checked before anything is loaded, so a bad --format fails at once.
    if (const int rc = checkListOutputOptions(opt); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("data")))
        return opt.fail(QStringLiteral("--data fehlt"));
    QString error;
    // An unset --settings gives an empty name, which means the program's own settings file.
    if (!loadReportSettingsFile(opt.get(QStringLiteral("settings")), &error))
        return opt.fail(error);
    const QString data = opt.get(QStringLiteral("data"));
    // A folder that does not exist goes straight to openDataFolder for its error message, so
    // --lists is neither checked nor loaded then.
    if (!QFileInfo(data).isDir())
        return openDataFolder(opt, data, in.store);
    if (opt.isSet(QStringLiteral("lists"))) {
        const QString lists = opt.get(QStringLiteral("lists"));
        if (!QDir(lists).exists()) {
            err(QStringLiteral("Hilfslisten-Ordner %1 nicht gefunden\n").arg(lists));
            return ExitData;
        }
        // Problems in the master data are printed line by line but do not stop the command.
        for (const QString& problem : LoadHilfslisten(lists))
            err(problem + QLatin1Char('\n'));
    }
    return openDataFolder(opt, data, in.store);
}

int parseRecordYear(const Options& opt, int* year)
{
    bool ok = false;
    const QString text = opt.get(QStringLiteral("year"));
    *year = text.trimmed().toInt(&ok);
    if (!ok)
        return opt.fail(QStringLiteral("Ungültiges Jahr: %1").arg(text));
    return -1;
}

int emitRecord(const Options& opt, const QJsonObject& json, const QByteArray& csv, const RecordReport& report)
{
    // With --pdf nothing goes to stdout, even when --format is also set, unlike emit in
    // management_cli.
    if (opt.isSet(QStringLiteral("pdf"))) {
        QString error;
        if (!WriteRecordReportPdf(report, opt.get(QStringLiteral("pdf")), &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
        return ExitOk;
    }
    // Any --format other than "csv" writes indented JSON.
    const QByteArray bytes = opt.get(QStringLiteral("format"), QStringLiteral("json")) == QLatin1String("csv")
        ? csv
        : QJsonDocument(json).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return ExitOk;
}

} // namespace kw::cli
