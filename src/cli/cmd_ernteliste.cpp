// krumenwart-cli ernteliste: the harvest lines of the chosen years, crops and harvested parts, as the
// window "Erntepositionen" lists them.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
#include "cli/list_output.h"
#include "cli/report_settings.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/evaluation/field_lists.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "report/table_data.h"

#include <QDir>

namespace {

using namespace kw;

// Implements ernteliste. It parses the years and turns the harvested parts into a bit set, then
// opens the data folder. It checks each requested crop against the crops harvested in those years
// and builds the list with BuildErnteliste. The list is emitted both as a table for CSV or PDF and
// as JSON, where each row carries typed values plus, under Zellen, the same formatted cells as the
// table row. When the result hides the crop column, the first of the nine columns is dropped from
// headers, widths and cells alike, so they stay aligned.
int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("ernteliste"), QStringLiteral("Erntepositionen der gewählten Jahre, Früchte und Ernteteile"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("years"), QStringLiteral("JAHR,..."), QStringLiteral("Erntejahre"));
    opt.value(QStringLiteral("crop"), QStringLiteral("NAME"), QStringLiteral("Frucht (ohne Angabe alle angebotenen)"), true);
    opt.value(QStringLiteral("parts"), QStringLiteral("H,R,P"),
              QStringLiteral("Ernteteile: H Hauptpflanze, R Restpflanze, P Prämie (Vorgabe H)"));
    cli::addListOutputOptions(opt);
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (const int rc = cli::checkListOutputOptions(opt); rc >= 0)
        return rc;
    // Both --data and --years are required, and the first missing one is reported.
    for (const char* need : {"data", "years"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    QString error;
    QList<int> yearNumbers;
    if (!cli::parseYearList(opt.get(QStringLiteral("years")), &yearNumbers, &error))
        return opt.fail(error);
    int parts = 0;
    // Parts are trimmed and case-insensitive, e.g. " h,p" gives hpHaupt | hpPraemie, and without
    // --parts only H is used. Any other letter is refused, as is an empty item such as the one
    // after the comma in "H,".
    for (const QString& p : opt.get(QStringLiteral("parts"), QStringLiteral("H")).split(QLatin1Char(','))) {
        const QString t = p.trimmed().toUpper();
        if (t == QLatin1String("H"))
            parts |= hpHaupt;
        else if (t == QLatin1String("R"))
            parts |= hpRest;
        else if (t == QLatin1String("P"))
            parts |= hpPraemie;
        else
            return opt.fail(QStringLiteral("Unbekannter Ernteteil: %1 (H, R oder P)").arg(p));
    }
    // Report settings are loaded whatever the output format.
    if (!cli::loadReportSettings(args, &error))
        return opt.fail(error);
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    if (const int rc = cli::openDataFolder(opt, opt.get(QStringLiteral("data")), store); rc >= 0)
        return rc;
    QStringList years;
    for (int y : yearNumbers)
        years << QString::number(y);
    const QStringList offered = ErnteCrops(store, years);
    QStringList crops = opt.getAll(QStringLiteral("crop"));
    // Each requested crop must be among the offered ones, compared case-insensitively after
    // trimming; no --crop means every offered crop.
    for (const QString& c : crops)
        if (!offered.contains(c.trimmed(), Qt::CaseInsensitive))
            return opt.fail(QStringLiteral("Frucht \"%1\" wurde in den gewählten Jahren nicht geerntet").arg(c));
    if (crops.isEmpty())
        crops = offered;
    const ErnteResult res = BuildErnteliste(store, years, crops, parts);

    TableData table;
    const QStringList headings = ErnteHeadings();
    // from is 1 when the crop column is hidden, leaving eight of the nine columns; headers, widths
    // and alignments all use the same index c.
    const int from = res.cropColumnHidden ? 1 : 0;
    const QList<int> widths{130, 100, 70, 40, 130, 30, 70, 140, 140};
    for (int c = from; c < 9; ++c) {
        table.headers << headings[c];
        table.widths << widths[c];
        table.alignments << (c == 2 || c == 6 ? ReportAlign::Right : ReportAlign::Left);
    }
    QJsonArray rows;
    for (const ErnteRow& r : res.rows) {
        // The same formatted strings go to the table line and to the JSON Zellen array.
        const auto cells = ErnteCells(r, 2);
        QStringList line;
        QJsonArray zellen;
        for (int c = from; c < 9; ++c) {
            line << cells[std::size_t(c)];
            zellen.append(cells[std::size_t(c)]);
        }
        table.rows << line;
        QJsonObject o;
        o[QStringLiteral("Frucht")] = r.Frucht;
        o[QStringLiteral("Datum")] = cli::listIsoDate(r.Datum);
        o[QStringLiteral("Schlag")] = r.Schlag;
        o[QStringLiteral("Teil")] = r.Teil;
        // Empty delivery and transport texts become JSON null instead of an empty string.
        o[QStringLiteral("LieferNr")] = r.LieferNr.isEmpty() ? QJsonValue() : QJsonValue(r.LieferNr);
        o[QStringLiteral("TransportID")] = r.TransportID.isEmpty() ? QJsonValue() : QJsonValue(r.TransportID);
        o[QStringLiteral("Flaeche")] = r.Flaeche;
        o[QStringLiteral("Menge")] = r.Menge;
        o[QStringLiteral("Einh")] = r.Einh;
        o[QStringLiteral("EinhText")] = unitShortName(r.Einh);
        o[QStringLiteral("Zellen")] = zellen;
        rows.append(o);
    }
    QJsonObject json;
    json[QStringLiteral("Titel")] = res.caption;
    json[QStringLiteral("Zeilen")] = rows;
    return cli::emitList(opt, res.caption, table, json);
}

cli::CliRegistration reg("ernteliste",
                         "Erntepositionen (--data ORDNER --years JAHR,... [--crop NAME]... [--parts H,R,P] [--format json|csv] [--pdf DATEI])",
                         run);

} // namespace
