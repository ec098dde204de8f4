/*
 * Shared steps of the land register commands. prepareLandRun checks the common options in a fixed
 * order, reads report and currency settings, switches off the parcel check, opens the requested
 * year into the store and loads the master lists, stopping at the first exit code. The table and
 * JSON helpers turn LandTable contents and raw parcel-share records into TableData and JSON
 * values, and emitLand then writes the PDF and/or the chosen standard-output format. The settings
 * file is always --settings or, failing that, the program's own KRUMWART.ini.
 */
#include "cli/land_cli.h"

#include "cli/cli_command.h"
#include "cli/report_settings.h"
#include "cli/store_access.h"
#include "core/base/program_settings.h"
#include "core/base/settings_io.h"
#include "core/base/settings_store.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/parcel_share.h"
#include "core/store/store_callbacks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <cmath>

namespace kw::cli {

void addLandOptions(Options& opt, bool withLists)
{
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Erntejahren (Pflicht)"));
    if (withLists)
        opt.value(QStringLiteral("lists"), QStringLiteral("ORDNER"),
                  QStringLiteral("Ordner der Hilfslisten (ohne Angabe der Datenordner)"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr (Pflicht)"));
    opt.value(QStringLiteral("format"), QStringLiteral("json|csv"),
              QStringLiteral("Ausgabe als JSON (Vorgabe) oder als angezeigte Tabelle in CSV"));
    opt.value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Ausdruck des Fensters als PDF-Datei"));
    opt.value(QStringLiteral("settings"), QStringLiteral("DATEI"),
              QStringLiteral("Einstellungsdatei (Währung, Umrechnungskurse, Betriebsdaten); wird nur gelesen"));
}

namespace {
QString programSettingsFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Krumenwart/KRUMWART.ini");
}
} // namespace

// The default is checked against the allowed list too. For example, "--format xml" prints
// "--format erwartet json oder csv, nicht \"xml\"." and returns false, and the caller then returns
// ExitArgs itself.
bool choiceOption(const Options& opt, const QString& name, const QStringList& allowed, const QString& def, QString* value)
{
    *value = opt.isSet(name) ? opt.get(name) : def;
    if (allowed.contains(*value))
        return true;
    opt.fail(QStringLiteral("--%1 erwartet %2, nicht \"%3\".").arg(name, allowed.join(QStringLiteral(" oder ")), *value));
    return false;
}

int prepareLandRun(const Options& opt, const QStringList& args, tGesamt_Schlagdaten& store, LandRun* run, bool withLists)
{
    const QString data = opt.get(QStringLiteral("data"));
    if (data.isEmpty())
        return opt.fail(QStringLiteral("--data ORDNER fehlt."));
    if (!opt.isSet(QStringLiteral("year")))
        return opt.fail(QStringLiteral("--year JAHR fehlt."));
    QString error;
    if (!parseYear(opt.get(QStringLiteral("year")), &run->year, &error))
        return opt.fail(error);
    if (!choiceOption(opt, QStringLiteral("format"), {QStringLiteral("json"), QStringLiteral("csv")}, QStringLiteral("json"),
                      &run->format))
        return ExitArgs;
    // Recorded separately because emitLand writes to standard output alongside a PDF only when
    // --format was given explicitly.
    run->formatGiven = opt.isSet(QStringLiteral("format"));
    run->pdf = opt.get(QStringLiteral("pdf"));
    // "--pdf" with an empty value is rejected here, since emitLand treats an empty name as "no
    // PDF".
    if (opt.isSet(QStringLiteral("pdf")) && run->pdf.isEmpty())
        return opt.fail(QStringLiteral("--pdf erwartet einen Dateinamen."));
    if (!loadReportSettings(args, &error)) {
        err(error + QLatin1Char('\n'));
        return ExitArgs;
    }
    QString settingsFile = opt.get(QStringLiteral("settings"));
    if (settingsFile.isEmpty())
        settingsFile = programSettingsFile();
    // A missing or unreadable settings file leaves the currency settings as they were, without a
    // message.
    if (!settingsFile.isEmpty() && QFileInfo(settingsFile).isFile()) {
        const SettingsStore settings(settingsFile);
        ReadCurrencySettings(settings);
    }
    // The findings of the start-up parcel check are not asked for here.
    programSettings().Flurpruefung = false;
    // openYear also stores the year's record in run->jahr for the caller.
    if (const int rc = openYear(opt, data, store, run->year, &run->jahr); rc >= 0)
        return rc;
    if (withLists) {
        QString lists = opt.get(QStringLiteral("lists"), data);
        if (!QDir(lists).exists()) {
            err(QStringLiteral("Ordner der Hilfslisten %1 nicht gefunden\n").arg(QDir::toNativeSeparators(lists)));
            return ExitData;
        }
        // Problems found in the lists are printed but do not stop the run.
        const QStringList problems = LoadHilfslisten(lists);
        for (const QString& p : problems)
            err(p + QLatin1Char('\n'));
    }
    return -1;
}

namespace {
QString settingsFileOf(const Options& opt)
{
    const QString f = opt.get(QStringLiteral("settings"));
    return f.isEmpty() ? programSettingsFile() : f;
}
} // namespace

QString landSettingText(const Options& opt, const QString& section, const QString& key)
{
    const QString file = settingsFileOf(opt);
    // Each call opens the file again, and a missing file gives an empty string, which the callers
    // treat as "not set".
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return QString();
    const SettingsStore settings(file);
    return settings.readString(section, key);
}

int landSetting(const Options& opt, const QString& section, const QString& key, int def, const QList<int>& allowed)
{
    bool ok = false;
    // For example, a stored "3" with allowed {1, 2} gives def, and so does a non-number.
    const int v = landSettingText(opt, section, key).trimmed().toInt(&ok);
    return ok && allowed.contains(v) ? v : def;
}

TableData toTableData(const LandTable& t)
{
    TableData d;
    for (const LandColumn& c : t.columns) {
        d.headers << c.title;
        d.widths << c.width;
        d.alignments << (c.right ? ReportAlign::Right : ReportAlign::Left);
    }
    d.rows = t.rows;
    // Sums become a single sum row, and only when the table has any.
    if (!t.sums.isEmpty())
        d.sumRows << t.sums;
    return d;
}

QJsonValue textOrNull(const QString& s)
{
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

QJsonValue dateOrNull(double v)
{
    // A day number of 0 means "no date", as do non-finite values and numbers that give no valid
    // date.
    if (!std::isfinite(v) || v == 0.0)
        return QJsonValue::Null;
    const QDate d = DoubleToDate(v);
    return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

void addTableJson(QJsonObject& o, const LandTable& t)
{
    o.insert(QStringLiteral("Titel"), t.title);
    o.insert(QStringLiteral("Spalten"), QJsonArray::fromStringList(t.headings()));
    QJsonArray rows;
    for (const QStringList& r : t.rows)
        rows.append(QJsonArray::fromStringList(r));
    o.insert(QStringLiteral("Zeilen"), rows);
    o.insert(QStringLiteral("Summen"), t.sums.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonArray::fromStringList(t.sums)));
}

QJsonObject shareJson(const toFlur& s)
{
    QJsonObject o;
    // Each descriptor names a field, its type and its byte offset in the raw record. Integer kinds
    // are all output as JSON int, dates as ISO text, and empty strings and non-finite numbers as
    // null.
    for (const FieldDesc& d : toFlur::fields()) {
        const QString name = QString::fromLatin1(d.name);
        switch (d.type) {
        case FieldType::U8: o.insert(name, int(getU8(s.bytes(), d.offset))); break;
        case FieldType::I16: o.insert(name, int(getI16(s.bytes(), d.offset))); break;
        case FieldType::U16: o.insert(name, int(getU16(s.bytes(), d.offset))); break;
        case FieldType::I32: o.insert(name, int(getI32(s.bytes(), d.offset))); break;
        case FieldType::Bool: o.insert(name, getBool(s.bytes(), d.offset)); break;
        case FieldType::F64: {
            const double v = getF64(s.bytes(), d.offset);
            o.insert(name, std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null));
            break;
        }
        case FieldType::Date: o.insert(name, dateOrNull(getF64(s.bytes(), d.offset))); break;
        case FieldType::String: o.insert(name, textOrNull(getShortString(s.bytes(), d.offset, d.strLen))); break;
        }
    }
    return o;
}

int emitLand(const LandRun& run, const QJsonObject& json, const TableData& csv, const QList<TitledTable>& pdfTables)
{
    // The PDF is written first, and if it fails nothing goes to standard output. Without an
    // explicit --format, a successful PDF ends the run.
    if (!run.pdf.isEmpty()) {
        QString error;
        if (!printTablesToPdf(pdfTables, run.pdf, &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
        if (!run.formatGiven)
            return ExitOk;
    }
    QFile stdoutFile;
    // Standard output is wrapped in a QFile so the UTF-8 bytes of toJson and tableToCsv go out
    // unchanged.
    if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
        return ExitData;
    if (run.format == QLatin1String("csv"))
        stdoutFile.write(tableToCsv(csv));
    else
        stdoutFile.write(QJsonDocument(json).toJson(QJsonDocument::Indented));
    return ExitOk;
}

} // namespace kw::cli
