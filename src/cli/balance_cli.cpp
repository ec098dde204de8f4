/*
 * Helpers the balance commands share: they declare the common options, check the format, open the
 * data and master-data folders, read a year range, turn values and messages into JSON, and end a
 * run with JSON on stdout, a PDF, or both. A command calls addBalanceOptions before
 * Options::parse, then loadBalanceData, and finish last. The int helpers return -1 for "go on" and
 * otherwise an exit code, so each caller has to test for -1 before going on.
 */
#include "cli/balance_cli.h"

#include "cli/cli_command.h"
#include "cli/report_settings.h"
#include "cli/store_access.h"
#include "core/base/program_settings.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <cmath>

namespace kw::cli {

// The --lists option is only declared when the command also loads master data, so commands without
// lists reject it as unknown.
void addBalanceOptions(Options& opt, bool withLists)
{
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Erntejahren"));
    if (withLists)
        opt.value(QStringLiteral("lists"), QStringLiteral("ORDNER"),
                  QStringLiteral("Ordner der Hilfslisten (ohne Angabe der Datenordner)"));
    opt.value(QStringLiteral("format"), QStringLiteral("FORMAT"), QStringLiteral("json (Vorgabe)"));
    opt.value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("den Ausdruck des Fensters als PDF-Datei schreiben"));
    opt.value(QStringLiteral("settings"), QStringLiteral("DATEI"),
              QStringLiteral("Einstellungsdatei (KRUMWART.ini) für die Betriebsangaben im Ausdruck; wird nur gelesen"));
}

int loadBalanceData(const Options& opt, tGesamt_Schlagdaten& store, THilfslisten* lists)
{
    // Only "json" passes; a missing --format counts as "json" through the fallback.
    if (opt.get(QStringLiteral("format"), QStringLiteral("json")) != QLatin1String("json"))
        return opt.fail(QStringLiteral("Unbekanntes Format \"%1\" (erlaubt: json)").arg(opt.get(QStringLiteral("format"))));
    const QString data = opt.get(QStringLiteral("data"));
    // An empty or non-folder --data goes straight to openDataFolder without loading any lists.
    if (data.trimmed().isEmpty() || !QFileInfo(data).isDir())
        return openDataFolder(opt, data, store);
    if (lists) {
        // Without --lists the master data is read from the data folder itself.
        const QString dir = opt.get(QStringLiteral("lists"), data);
        if (!QFileInfo(dir).isDir()) {
            err(QStringLiteral("Der Ordner der Hilfslisten %1 existiert nicht.\n").arg(QDir::toNativeSeparators(dir)));
            return ExitData;
        }
        // The master-data folder is stored with a trailing slash before Load runs.
        programSettings().HilfslistenDir = QDir(dir).absolutePath() + QLatin1Char('/');
        // Load's messages are printed, but they do not stop the command.
        for (const QString& p : lists->Load(dir))
            err(p + QLatin1Char('\n'));
    }
    return openDataFolder(opt, data, store);
}

int parseYearRange(const Options& opt, const QString& text, int* von, int* bis)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    QString error;
    // "2020-2024" gives von 2020 and bis 2024, and "2020" gives 2020 for both. "2020-2021-2022"
    // has three parts and fails. When parseYear has set no message, the general one naming the
    // whole text is used.
    if (parts.size() > 2 || !parseYear(parts.first(), von, &error)
        || !parseYear(parts.size() == 2 ? parts[1] : parts.first(), bis, &error))
        return opt.fail(error.isEmpty() ? QStringLiteral("Ungültige Jahresangabe: %1").arg(text) : error);
    return -1;
}

QJsonValue jsonNumber(std::optional<double> v)
{
    // An absent value becomes JSON null, and so does NaN or infinity, because JSON numbers cannot
    // hold them.
    if (!v || !std::isfinite(*v))
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(*v);
}

QJsonArray jsonMessages(const BalanceMessages& messages)
{
    QJsonArray a;
    for (const auto& m : messages)
        a.append(m.text);
    return a;
}

void printMessages(const BalanceMessages& messages)
{
    // Messages of any other kind are left out of stderr; jsonMessages still includes every kind.
    for (const auto& m : messages)
        if (m.kind == MessageKind::Warning || m.kind == MessageKind::Error)
            err(m.text + QLatin1Char('\n'));
}

int finish(const Options& opt, const QStringList& args, const QJsonObject& json, const QList<TitledTable>& pdf)
{
    // With --pdf, the report settings are read from args first (exit 2 on failure), and then the
    // PDF is written (exit 1 on failure).
    const QString file = opt.get(QStringLiteral("pdf"));
    if (!file.isEmpty()) {
        QString error;
        if (!loadReportSettings(args, &error)) {
            err(error + QLatin1Char('\n'));
            return ExitArgs;
        }
        if (!printTablesToPdf(pdf, file, &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
        // "--pdf a.pdf" alone writes only the PDF; adding "--format json" prints the JSON as well.
        if (!opt.isSet(QStringLiteral("format")))
            return ExitOk;
    }
    out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    return ExitOk;
}

} // namespace kw::cli
