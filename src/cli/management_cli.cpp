/*
 * Shared helpers for the farm management commands: loading a data folder into a store, JSON values
 * for dates, reading units and JSON files, and writing a result. loadFarm creates the callbacks
 * before the store, because the store is built with a pointer to them, and then hands the folder
 * to openDataFolder. emit is the last step of a command: it takes the JSON document and the table
 * built from the same data and writes a PDF, CSV or JSON depending on --pdf and --format.
 */
#include "cli/management_cli.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/report_settings.h"
#include "cli/store_access.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "report/grid_report.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>

namespace kw::cli {

LoadedFarm::~LoadedFarm() = default;

int loadFarm(const Options& opt, LoadedFarm* farm)
{
    // The callbacks must exist before the store receives their raw pointer. LoadedFarm declares
    // store after callbacks, so the store is destroyed first.
    farm->callbacks = std::make_unique<ConsoleStoreCallbacks>();
    farm->store = std::make_unique<tGesamt_Schlagdaten>(farm->callbacks.get());
    return openDataFolder(opt, opt.get(QStringLiteral("data")), *farm->store);
}

QJsonValue isoDate(double d)
{
    // A zero, NaN or infinite day number means "no date" and becomes null rather than a bogus day.
    if (d == 0 || !std::isfinite(d))
        return QJsonValue::Null;
    const QDate date = DoubleToDate(d);
    return date.isValid() ? QJsonValue(date.toString(QStringLiteral("yyyy-MM-dd"))) : QJsonValue(QJsonValue::Null);
}

// An empty packed date gives null without converting it first.
QJsonValue isoDate(const PackedDate& d) { return d.isEmpty() ? QJsonValue(QJsonValue::Null) : isoDate(PackedToDate(d)); }

bool parseUnit(const QString& text, int* unit)
{
    bool ok = false;
    const int i = text.trimmed().toInt(&ok);
    // A number outside 0..kUnitCount-1 is not rejected at once; the text is then tried as a unit
    // name.
    if (ok && i >= 0 && i < kUnitCount) {
        *unit = i;
        return true;
    }
    const int n = unitIndexOf(text.trimmed());
    if (n >= 0) {
        *unit = n;
        return true;
    }
    return false;
}

bool readJsonFile(const QString& path, QJsonDocument* doc, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    QJsonParseError pe;
    *doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // Any parse error rejects the whole file, and *doc then holds whatever fromJson returned.
    if (pe.error != QJsonParseError::NoError) {
        *error = QStringLiteral("Die Datei %1 ist kein gültiges JSON: %2").arg(QDir::toNativeSeparators(path), pe.errorString());
        return false;
    }
    return true;
}

int emit(const Options& opt, const QStringList& args, const QJsonObject& json, const TableData& table, const QString& title)
{
    // With --pdf alone only the PDF is written. With --pdf and --format, the PDF is written first
    // and then the chosen format goes to stdout.
    const QString pdf = opt.get(QStringLiteral("pdf"));
    if (!pdf.isEmpty()) {
        QString error;
        // Settings are read only when a PDF is made; a bad --settings gives ExitArgs, while a PDF
        // that cannot be written gives ExitData.
        if (!loadReportSettings(args, &error)) {
            err(error + QLatin1Char('\n'));
            return ExitArgs;
        }
        if (!printTableToPdf(table, title, pdf, &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
        if (!opt.isSet(QStringLiteral("format")))
            return ExitOk;
    }
    if (opt.get(QStringLiteral("format"), QStringLiteral("json")) == QLatin1String("csv")) {
        // CSV is written as raw bytes and flushed; any --format other than "csv" falls through to
        // JSON.
        const QByteArray csv = tableToCsv(table);
        std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout);
        std::fflush(stdout);
        return ExitOk;
    }
    out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    return ExitOk;
}

} // namespace kw::cli
