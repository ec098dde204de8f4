// krumenwart-cli psm-uebersicht: the plant protection measures of one harvest year or of a period, as the
// window "Pflanzenschutzmaßnahmen" lists them; --format csv writes the window's "Export".

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "cli/list_output.h"
#include "cli/report_settings.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/evaluation/field_lists.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "report/table_data.h"

#include <QDir>
#include <QJsonDocument>

namespace {

using namespace kw;

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("psm-uebersicht"), QStringLiteral("Pflanzenschutzmaßnahmen eines Erntejahres oder eines Zeitraums"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("lists"), QStringLiteral("ORDNER"), QStringLiteral("Hilfslisten (EPPO-Codes, Zulassungsnummern, Anwender)"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    opt.value(QStringLiteral("from"), QStringLiteral("JJJJ-MM-TT[THH:MM]"), QStringLiteral("Beginn des Zeitraums (eingeschlossen)"));
    opt.value(QStringLiteral("to"), QStringLiteral("JJJJ-MM-TT[THH:MM]"), QStringLiteral("Ende des Zeitraums (ausgeschlossen)"));
    // Adds the shared list output options (such as --format and --pdf) that checkListOutputOptions
    // validates right after parsing.
    cli::addListOutputOptions(opt);
    opt.note(QStringLiteral("--format csv schreibt den Export: Datum,BBCH,Schlag,FLIK,Fläche,Frucht,EPPO,Mittel,Zulassung,"
                            "Aufwandmenge,Einheit,Indikation,Anwender"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (const int rc = cli::checkListOutputOptions(opt); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("data")))
        return opt.fail(QStringLiteral("--data fehlt"));
    const bool period = opt.isSet(QStringLiteral("from")) || opt.isSet(QStringLiteral("to"));
    // Exactly one mode must be given. Year and period together (period == true == year set) or
    // neither are refused, and so is a period with only one end: --from alone fails, and --year
    // with --to fails.
    if (period == opt.isSet(QStringLiteral("year")) || (period && !(opt.isSet(QStringLiteral("from")) && opt.isSet(QStringLiteral("to")))))
        return opt.fail(QStringLiteral("Entweder --year JAHR oder --from DATUM --to DATUM angeben"));
    QString error;
    int year = 0;
    double from = 0, to = 0;
    // Only the chosen mode is parsed; year stays 0, or from and to stay 0, for the other mode.
    if (!period && !cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    if (period && (!cli::parseIsoDate(opt.get(QStringLiteral("from")), &from, &error)
                   || !cli::parseIsoDate(opt.get(QStringLiteral("to")), &to, &error)))
        return opt.fail(error);
    // Report settings are read from the raw argument list, so they can come from options that
    // Options itself does not define.
    if (!cli::loadReportSettings(args, &error))
        return opt.fail(error);
    // The auxiliary lists are optional; without them the code, approval-number and user columns
    // come from what the data folder holds.
    if (opt.isSet(QStringLiteral("lists")))
        LoadHilfslisten(opt.get(QStringLiteral("lists")));
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    if (const int rc = cli::openDataFolder(opt, opt.get(QStringLiteral("data")), store); rc >= 0)
        return rc;
    // Only the year mode needs the year in the store; a period may span several years, and each
    // row carries its own Erntejahr.
    if (!period)
        if (const int rc = cli::requireYear(store, year); rc >= 0)
            return rc;
    const PsmResult res = period ? BuildPsmZeitraum(store, from, to) : BuildPsmJahr(store, year);

    // --pdf takes precedence over csv. Otherwise the export text goes straight to stdout as UTF-8
    // behind fixed leading bytes and bypasses emitList.
    if (opt.get(QStringLiteral("format")) == QLatin1String("csv") && !opt.isSet(QStringLiteral("pdf"))) {
        const QByteArray csv = "\xEF\xBB\xBF" + PsmExportCsv(res).toUtf8();
        fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        fflush(stdout);
        return cli::ExitOk;
    }
    TableData table;
    const QStringList headings = PsmHeadings();
    // Widths are indexed by column number. Entry 0 is never read because the loop starts at 1, so
    // the table has columns 1 to 13.
    const QList<int> widths{20, 65, 20, 120, 70, 120, 140, 45, 20, 300, 140, 80, 60, 60};
    for (int c = 1; c < 14; ++c) {
        table.headers << headings[c];
        table.widths << widths[c];
        // Columns 4 (area) and 7 (quantity) are numeric and right-aligned; the same two columns
        // become numbers in the JSON below.
        table.alignments << (c == 4 || c == 7 ? ReportAlign::Right : ReportAlign::Left);
    }
    // JSON key for each column index, kept in step with widths and headings; index 0 is unused.
    const char* keys[] = {"", "Datum", "BBCH", "Schlag", "Flaeche", "Frucht", "Mittel", "Menge", "Einh", "Indikation",
                          "Anwender", "FLIK", "EPPO", "Zulassung"};
    QJsonArray rows;
    for (const PsmRow& r : res.rows) {
        QStringList line;
        QJsonArray zellen;
        QJsonObject o;
        for (int c = 1; c < 14; ++c) {
            line << r.cells[std::size_t(c)];
            zellen.append(r.cells[std::size_t(c)]);
            const QString v = r.cells[std::size_t(c)].trimmed();
            // The date column takes its value from r.datum rather than the displayed cell text,
            // and becomes null when the cell is blank.
            if (c == 1)
                o[QStringLiteral("Datum")] = v.isEmpty() ? QJsonValue() : cli::listIsoDate(r.datum);
            else if (c == 4 || c == 7)
                o[QString::fromLatin1(keys[c])] = v.toDouble();
            else
                o[QString::fromLatin1(keys[c])] = v.isEmpty() ? QJsonValue() : QJsonValue(v);
        }
        table.rows << line;
        o[QStringLiteral("Erntejahr")] = r.Erntejahr;
        // Zellen keeps the untrimmed cell texts exactly as the table shows them, next to the typed
        // fields.
        o[QStringLiteral("Zellen")] = zellen;
        rows.append(o);
    }
    QJsonObject json;
    json[QStringLiteral("Titel")] = res.caption;
    json[QStringLiteral("Zeilen")] = rows;
    return cli::emitList(opt, res.caption, table, json);
}

cli::CliRegistration reg("psm-uebersicht",
                         "Pflanzenschutzmaßnahmen (--data ORDNER [--lists ORDNER] (--year JAHR|--from DATUM --to DATUM) "
                         "[--format json|csv] [--pdf DATEI])",
                         run);

} // namespace
