// krumenwart-cli print: the field record printout ("Schlagkartei") of one, several or every unparked field
// of a year, by kind or continuous, as PDF or as JSON of what the printout holds.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "cli/report_settings.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/lists/hilfslisten.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "report/field_record_report.h"
#include "report/report_output.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <set>

namespace {

using namespace kw;

// An explicit --settings path is returned as given; otherwise the INI under the user's generic
// configuration location is used, or an empty string when Qt reports no writable location.
QString settingsPath(const cli::Options& opt)
{
    if (opt.isSet(QStringLiteral("settings")))
        return opt.get(QStringLiteral("settings"));
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Krumenwart/KRUMWART.ini");
}

// Builds the JSON for one field's printout: page format and columns, the report variables for the
// chosen kind, one object per table row, the sections (by-kind printouts only) and the sum texts.
QJsonObject fieldJson(const FieldRecordReport& r, FieldReportKind kind)
{
    QJsonObject o;
    QJsonObject layout;
    layout[QStringLiteral("Format")] = r.layout().landscape ? QStringLiteral("Format Landscape") : QStringLiteral("Format Portrait");
    QJsonArray cols;
    for (const FieldReportColumn& c : r.layout().columns) {
        QJsonObject col;
        // c.card indexes this fixed list of column names; an index outside it gives an empty name
        // because QStringList::value returns a default string.
        col[QStringLiteral("Spalte")] = QStringList{"Datum", "Bezeichnung", "Menge", "Zusatz", "Preis", "Zeit", "Maschine",
                                                    "Maschinenkosten", "Summe/ha", "GesamtSumme"}
                                            .value(c.card);
        // Positions and widths are rounded to one decimal, e.g. 12.345 becomes qRound(123.45) /
        // 10.0 = 12.3.
        col[QStringLiteral("x")] = qRound(c.x * 10) / 10.0;
        col[QStringLiteral("Breite")] = qRound(c.width * 10) / 10.0;
        cols.append(col);
    }
    layout[QStringLiteral("Spalten")] = cols;
    o[QStringLiteral("Layout")] = layout;
    QJsonObject vars;
    for (const QString& n : FieldReportVariableNames(kind))
        vars[n] = r.variable(n);
    o[QStringLiteral("Variablen")] = vars;
    QJsonArray table;
    for (const FieldReportRow& row : r.rows()) {
        QJsonObject t;
        for (const auto& [key, text] : row.fields(kind)) {
            // Most cells stay text, with empty text written as null; Art and TF_Groesse are taken
            // from the row itself, and Notiz and N_min become booleans that are true only for the
            // exact text "true".
            if (key == QLatin1String("Art"))
                t[key] = row.Art;
            else if (key == QLatin1String("Notiz") || key == QLatin1String("N_min"))
                t[key] = text == QLatin1String("true");
            else if (key == QLatin1String("TF_Groesse"))
                t[key] = row.TF_Groesse;
            else
                t[key] = text.isEmpty() ? QJsonValue() : QJsonValue(text);
        }
        table.append(t);
    }
    o[QStringLiteral("Tabelle")] = table;
    QJsonArray sections;
    // Only the by-kind printout has sections; a chronological one gets an empty "Abschnitte"
    // array.
    if (kind == FieldReportKind::Art)
        for (const FieldReportSection& s : r.sections()) {
            QJsonObject so;
            so[QStringLiteral("Titel")] = s.title;
            so[QStringLiteral("Art")] = s.kind;
            QJsonArray rows;
            // Each section lists the indexes of its rows in "Tabelle", from first up to but not
            // including end.
            for (int i = s.first; i < s.end; ++i)
                rows.append(i);
            so[QStringLiteral("Zeilen")] = rows;
            sections.append(so);
        }
    o[QStringLiteral("Abschnitte")] = sections;
    QJsonObject sums;
    for (const auto& [key, text] : r.sums().texts())
        sums[key] = text;
    o[QStringLiteral("Summen")] = sums;
    return o;
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("print"), QStringLiteral("Schlagkartei drucken: PDF oder JSON des Ausdrucks"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("lists"), QStringLiteral("ORDNER"), QStringLiteral("Hilfslisten (Namen der Anwender)"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("field"), QStringLiteral("NR/TEIL"), QStringLiteral("ein Schlag"));
    opt.value(QStringLiteral("fields"), QStringLiteral("NR/TEIL,..."), QStringLiteral("mehrere Schläge (ohne: alle nicht geparkten)"));
    opt.flag(QStringLiteral("chronologisch"), QStringLiteral("fortlaufender Ausdruck statt nach Arten"));
    opt.value(QStringLiteral("config"), QStringLiteral("NAME"), QStringLiteral("Spaltenkonfiguration (ColumnSettings)"));
    opt.value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Einstellungsdatei (wird nur gelesen)"));
    opt.value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Ausdruck als PDF-Datei"));
    opt.value(QStringLiteral("format"), QStringLiteral("json"), QStringLiteral("Inhalt des Ausdrucks als JSON"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // --data and --year are both required.
    for (const char* need : {"data", "year"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    // Exactly one output is allowed: giving both --pdf and --format, or neither, fails.
    if (opt.isSet(QStringLiteral("pdf")) == opt.isSet(QStringLiteral("format")))
        return opt.fail(QStringLiteral("Genau eines von --pdf DATEI und --format json angeben"));
    if (opt.isSet(QStringLiteral("format")) && opt.get(QStringLiteral("format")) != QLatin1String("json"))
        return opt.fail(QStringLiteral("Unbekanntes Format: %1").arg(opt.get(QStringLiteral("format"))));
    if (opt.isSet(QStringLiteral("field")) && opt.isSet(QStringLiteral("fields")))
        return opt.fail(QStringLiteral("--field und --fields schließen sich aus"));
    QString error;
    int year = 0;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    const QString fieldText = opt.isSet(QStringLiteral("field")) ? opt.get(QStringLiteral("field")) : opt.get(QStringLiteral("fields"));
    // Every field key is checked here, before any data is opened, so a malformed key fails early;
    // the parsed keys are dropped and the text is parsed again when the fields are looked up.
    if (!fieldText.isEmpty())
        for (const QString& part : fieldText.split(QLatin1Char(','))) {
            cli::FieldKey key;
            if (!cli::parseFieldKey(part, &key, &error))
                return opt.fail(error);
        }
    const QString sp = settingsPath(opt);
    // Only an explicitly given settings file must exist; a missing default file is allowed and
    // leads to default values.
    if (opt.isSet(QStringLiteral("settings")) && !QFileInfo(sp).isFile())
        return opt.fail(QStringLiteral("Die Einstellungsdatei %1 existiert nicht.").arg(QDir::toNativeSeparators(sp)));
    if (!cli::loadReportSettings(args, &error))
        return opt.fail(error);
    // Read only: the store is never synced back.
    QTemporaryDir none;
    // With no settings file, the store is pointed at a name inside an empty temporary directory,
    // so every read below returns its default: true for the three print switches and non-decimal
    // time output.
    const SettingsStore settings(QFileInfo(sp).isFile() ? sp : none.filePath(QStringLiteral("KRUMWART.ini")));
    FieldReportOptions ro;
    ro.printGeld = settings.readBool(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("PRINTGELD"), true);
    ro.naehrstoffSumme = settings.readBool(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("NAEHRSTOFFSUMME"), true);
    ro.vorfruchtAnzeige = settings.readBool(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("VORFRUCHTANZEIGE"), true);
    // This is a process-wide setting, so it is set before any report is prepared.
    programSettings().ZeitDezimal =
        settings.readString(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("ZEITAUSGABE")).compare(QLatin1String("DEZIMAL"), Qt::CaseInsensitive) == 0;
    const QString config = opt.get(QStringLiteral("config"));
    // An empty --config selects the default columns; a name that is not among the configurations
    // in the settings fails.
    if (!config.isEmpty() && !FieldReportColumnConfigs(settings).contains(config))
        return opt.fail(QStringLiteral("Spaltenkonfiguration \"%1\" gibt es nicht").arg(config));
    const FieldReportColumns columns = FieldReportColumnsOfConfig(settings, config);

    if (opt.isSet(QStringLiteral("lists")))
        LoadHilfslisten(opt.get(QStringLiteral("lists")));
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    TOSchlaege* jahr = nullptr;
    if (const int rc = cli::openYear(opt, opt.get(QStringLiteral("data")), store, year, &jahr); rc >= 0)
        return rc;
    std::vector<TSchlag5*> fields;
    // Without --field or --fields, every field of the year that is not parked is printed, in the
    // year's order.
    if (fieldText.isEmpty()) {
        for (const auto& f : *jahr)
            if (!f->Geparkt())
                fields.push_back(f.get());
    } else if (const int rc = cli::findFields(opt, *jahr, fieldText, &fields); rc >= 0) {
        return rc;
    }
    const FieldReportKind kind = opt.isSet(QStringLiteral("chronologisch")) ? FieldReportKind::Chr : FieldReportKind::Art;
    if (opt.isSet(QStringLiteral("pdf"))) {
        // One document: every field, page numbers counted across.
        const std::vector<PreparedReport> docs = PrepareFieldReports(std::vector<const TSchlag5*>(fields.begin(), fields.end()),
                                                                     kind, columns.widths, columns.positions, ro);
        if (!writeReportsPdf(docs, opt.get(QStringLiteral("pdf")), &error)) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        return cli::ExitOk;
    }
    QJsonArray out;
    for (TSchlag5* f : fields) {
        // The JSON path builds one report per field on its own and then adds the field number and
        // part, which the report object does not carry.
        QJsonObject o = fieldJson(FieldRecordReport(*f, kind, columns.widths, columns.positions, ro), kind);
        o[QStringLiteral("SchlagNr")] = f->SchlagNr();
        o[QStringLiteral("Teil")] = f->Teil();
        out.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("Schlaege")] = out;
    // All fields are written as a single indented JSON document on stdout.
    cli::out(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
    return cli::ExitOk;
}

cli::CliRegistration reg("print",
                         "Schlagkartei drucken (--data ORDNER --year JAHR [--field NR/TEIL|--fields ...] [--chronologisch] "
                         "[--config NAME] (--pdf DATEI|--format json))",
                         run);

} // namespace
