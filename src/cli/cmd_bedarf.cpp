// krumenwart-cli bedarf: the fertiliser requirement of a harvest year (or of a saved calculation) as JSON,
// as the table of the window (CSV) or printed (--pdf); --save writes the year's requirement file.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/fertiliser_cli.h"
#include "cli/store_access.h"
#include "cli/report_settings.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "report/grid_report.h"
#include "report/table_data.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace kw;

// The JSON keys and CSV headers in output order. rowJson pairs them with its values by position,
// so both lists must keep the same order and the same length of 26.
const QStringList& keys()
{
    // Function-local static, built once on the first call and shared by every later call.
    static const QStringList k{
        "SchlagNr", "Teil", "Schlag", "Frucht", "Flaeche", QString::fromUtf8("dt ErtragDÜV"), "dt Erwartet",
        "N-Bedarf", "Zu-/Abschlag", "N-Min", ">4% Humus", "Vor-/Zwfrucht", "org Vorjahr", "Herbst-N", "rot.G.",
        QString::fromUtf8("Düngebedarf"), "Erntereste", "P2O5", "Bodenart", "Klasse", "Faktor", "Entzug", "Humus",
        "Erntejahr", "Nmin 0-30", "Nmin 30-60"};
    return k;
}

QJsonObject rowJson(const TBedarfItem& r)
{
    using cli::jsonNumberOrNull;
    using cli::jsonTextOrNull;
    // Where a value goes through jsonNumberOrNull, the second argument is the condition under
    // which the number is given rather than null.
    const QList<QJsonValue> v{
        jsonNumberOrNull(r.SchlagNr, r.HasField()),
        jsonNumberOrNull(r.Teil, r.HasField()),
        r.SchlagName(),
        jsonTextOrNull(r.FruchtName()),
        r.Flaeche(),
        jsonNumberOrNull(r.ErtragDUEV(), r.CropCells),
        jsonNumberOrNull(r.Erwartet(), r.CropCells),
        jsonNumberOrNull(r.NBedarf(), r.CropCells),
        jsonNumberOrNull(r.ZuAbschlag(), r.Frucht != nullptr && r.Erwartet() > 0),
        r.NMin(),
        jsonNumberOrNull(-20, r.Humus() > 4.0),
        r.VorZwFrucht(),
        r.OrgVorjahr(),
        r.HerbstN(),
        r.RotG(),
        jsonNumberOrNull(r.Duengebedarf(), r.BedarfShown),
        QJsonValue(QJsonValue::Null),
        roundHalfEven(r.P2O5()),
        jsonTextOrNull(r.Bodenart()),
        jsonTextOrNull(BedarfZellText(r, bsKlasse)),
        jsonTextOrNull(FaktorText(r.Klasse())).isNull() ? QJsonValue(QJsonValue::Null)
                                                    : QJsonValue(FaktorText(r.Klasse()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()),
        jsonNumberOrNull(EntzugP2O5(r), r.Frucht != nullptr),
        r.Humus(),
        jsonNumberOrNull(r.Erntejahr(), r.Erntejahr() != 0),
        r.Nmin030(),
        r.Nmin3060(),
    };
    QJsonObject o;
    for (int i = 0; i < keys().size(); ++i)
        o.insert(keys()[i], v[i]);
    return o;
}

// Turns a JSON value into a CSV cell. Null becomes empty, a bool becomes "ja" or "nein", and a
// number is written with up to 12 significant digits, so 0.1 gives "0.1" and 1234567 gives
// "1234567".
QString cellText(const QJsonValue& v)
{
    if (v.isNull())
        return QString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("ja") : QStringLiteral("nein");
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 12);
    return v.toString();
}

// The grid as the window prints it when opened (tab "N"): without the mark, the button, the hidden flag
// and the phosphate columns.
TableData printTable(const std::vector<TBedarfItem>& rows)
{
    TableData t;
    QList<int> cols;
    for (int c = 0; c < bsCount; ++c)
        if (c != bsMark && c != bsPlus && c != bsRotG && !BedarfSpalteImTabP(c))
            cols << c;
    for (int c : cols)
        t.headers << BedarfSpaltenTitel(c);
    for (const TBedarfItem& r : rows) {
        QStringList cells;
        for (int c : cols)
            cells << BedarfZellText(r, c).trimmed();
        t.rows << cells;
    }
    // fitColumns sets widths from the cell contents. The loop after it raises each width to at
    // least the heading length times 7 plus 12, falling back to 64 for a missing width; a heading
    // of 10 characters gets at least 82.
    t.fitColumns();
    // Headings are wider than most numbers under them; a column never cuts its heading.
    for (int i = 0; i < t.headers.size(); ++i)
        t.widths[i] = std::max(t.widths.value(i, 64), int(t.headers[i].size()) * 7 + 12);
    return t;
}

// Gets the requirement rows either by reading a saved file or by computing the year. It may save
// and print them, then writes CSV or JSON. A damaged file still produces output, but the run ends
// with ExitData.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("bedarf"),
                     QString::fromUtf8("Düngebedarfsermittlung eines Erntejahres (oder einer gespeicherten Datei)"));
    cli::addFarmOptions(opt);
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr berechnen"));
    opt.value(QStringLiteral("load"), QStringLiteral("DATEI"), QStringLiteral("gespeicherte Datei Duenger_BedarfJAHR.dat lesen"));
    opt.flag(QStringLiteral("save"), QStringLiteral("Ergebnis als Duenger_BedarfJAHR.dat im Datenordner speichern"));
    opt.value(QStringLiteral("format"), QStringLiteral("json|csv"), QStringLiteral("Ausgabeformat (json)"));
    opt.value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Ausdruck als PDF-Datei"));
    opt.note(QString::fromUtf8("Genau eine der Angaben --year oder --load ist nötig. Fragen der Berechnung stehen "
                               "auf stderr und werden mit Ja beantwortet."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const bool hasYear = opt.isSet(QStringLiteral("year"));
    const bool hasLoad = opt.isSet(QStringLiteral("load"));
    // Equal flags mean both or neither were given; both cases are refused.
    if (hasYear == hasLoad)
        return opt.fail(QString::fromUtf8("Bitte genau eine der Angaben --year JAHR oder --load DATEI machen."));
    const QString format = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    if (format != QLatin1String("json") && format != QLatin1String("csv"))
        return opt.fail(QString::fromUtf8("--format erwartet json oder csv."));
    int year = 0;
    QString error;
    if (hasYear && !cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    if (hasLoad) {
        // With --load, the year comes from the file name alone. A result of 0 means the name shows
        // no year.
        year = BedarfYearFromFileName(opt.get(QStringLiteral("load")));
        if (year == 0)
            return opt.fail(QString::fromUtf8("Aus dem Dateinamen %1 geht kein Erntejahr hervor (…JAHR.dat).")
                                .arg(opt.get(QStringLiteral("load"))));
    }
    // The report settings are read only when a PDF is wanted, and before the farm is loaded. A
    // failure here counts as an argument error.
    if (opt.isSet(QStringLiteral("pdf")) && !cli::loadReportSettings(args, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return cli::ExitArgs;
    }
    cli::MessagesToStderr messages;
    cli::FarmData farm;
    if (const int rc = cli::loadFarm(opt, farm); rc >= 0)
        return rc;

    std::vector<TBedarfItem> rows;
    bool damaged = false;
    if (hasLoad) {
        BedarfFile f = ReadBedarfFile(opt.get(QStringLiteral("load")));
        // A foreign file stops the run. A damaged one only sets damaged, so its readable rows are
        // still used.
        if (f.foreign) {
            cli::err(f.error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        // A damaged file: its sound rows are shown, the exit code tells that the data was not whole.
        if (!f.ok) {
            cli::sayLine(f.error);
            damaged = true;
        }
        rows = std::move(f.rows);
        // The rows read from the file are completed from the store for the file's year.
        NachLaden(rows, *farm.store, year, farm.lists.Fruechte);
    } else {
        if (const int rc = cli::requireYear(*farm.store, year); rc >= 0)
            return rc;
        TNaehrstoffklassen klassen(farm.listsDir);
        BedarfPrompts prompts;
        // Each question is printed and always answered with yes, as the note in the help says.
        prompts.askContinue = [](const QString& t) {
            cli::sayLine(t);
            return true;
        };
        prompts.warn = [](const QString& t) { cli::sayLine(t); };
        BedarfBerechnung b = BerechneBedarf(*farm.store, year, farm.lists.Fruechte, &klassen, prompts);
        // A calculation error is printed, but the rows computed so far are still used.
        if (!b.error.isEmpty())
            cli::sayLine(QStringLiteral("[Bedarfsermittlung] Neuberechnen ") + b.error);
        rows = std::move(b.rows);
    }
    // A damaged file is never saved, and nothing is printed about the skipped save. With --load
    // the rows go to the year's standard file name in the data folder, not back to the loaded
    // path.
    if (opt.isSet(QStringLiteral("save")) && !damaged) {
        const QString path = QDir(farm.dataDir).filePath(BedarfFileName(year));
        if (!SaveBedarfFile(path, rows, &error)) {
            cli::err(QStringLiteral("Fehler beim Speichern des Erntejahres %1: %2\n").arg(year).arg(error));
            return cli::ExitData;
        }
    }
    if (opt.isSet(QStringLiteral("pdf"))) {
        if (!printTableToPdf(printTable(rows), QString::fromUtf8("Düngebedarfsermittlung"), opt.get(QStringLiteral("pdf")),
                             &error, today().toString(QStringLiteral("dd.MM.yyyy")))) {
            cli::err(error + QLatin1Char('\n'));
            return cli::ExitData;
        }
        // Without an explicit --format the run ends after the PDF. With --format the CSV or JSON
        // output also follows.
        if (!opt.isSet(QStringLiteral("format")))
            return damaged ? cli::ExitData : cli::ExitOk;
    }
    if (format == QLatin1String("csv")) {
        TableData t;
        t.headers = keys();
        // CSV cells are built from rowJson, so CSV and JSON show the same values, and a null
        // becomes an empty cell.
        for (const TBedarfItem& r : rows) {
            const QJsonObject o = rowJson(r);
            QStringList cells;
            for (const QString& k : keys())
                cells << cellText(o.value(k));
            t.rows << cells;
        }
        QByteArray csv = tableToCsv(t);
        // The UTF-8 byte order mark is added only when tableToCsv has not already written one.
        if (!csv.startsWith("\xEF\xBB\xBF"))
            csv.prepend("\xEF\xBB\xBF");
        std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout);  // bytes as they are: the mark stays
        return damaged ? cli::ExitData : cli::ExitOk;
    }
    QJsonArray arr;
    for (const TBedarfItem& r : rows)
        arr.append(rowJson(r));
    QJsonObject o;
    o.insert(QStringLiteral("Erntejahr"), year);
    o.insert(QStringLiteral("Zeilen"), arr);
    cli::printJsonObject(o);
    // Even when every row was printed, a damaged input file makes the exit code ExitData.
    return damaged ? cli::ExitData : cli::ExitOk;
}

cli::CliRegistration reg("bedarf", "Düngebedarfsermittlung (--data ORDNER (--year JAHR | --load DATEI) [--save] [--format json|csv] [--pdf DATEI])", run);

} // namespace
