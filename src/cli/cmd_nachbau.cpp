// krumenwart-cli nachbau: seed reproduction of the chosen years and crops, as the window "Saatgutnachbau"
// shows it.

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

// Sum rows leave out crop, variety, certification number and the certified flag. Amounts and units
// are null only for a sum row whose units are mixed, since such a sum has no single unit.
QJsonObject rowJson(const NachbauRow& r)
{
    QJsonObject o;
    if (!r.sum) {
        o[QStringLiteral("Frucht")] = r.Frucht;
        o[QStringLiteral("Sorte")] = r.Sorte;
        o[QStringLiteral("AnerkNr")] = r.AnerkNr;
        o[QStringLiteral("Zertifiziert")] = r.Zertifiziert;
    }
    o[QStringLiteral("FlaecheZ")] = r.FlaecheZ;
    o[QStringLiteral("FlaecheN")] = r.FlaecheN;
    const bool amounts = !(r.sum && r.sumUnitsMixed);
    o[QStringLiteral("MengeZ")] = amounts ? QJsonValue(r.MengeZ) : QJsonValue();
    o[QStringLiteral("MengeN")] = amounts ? QJsonValue(r.MengeN) : QJsonValue();
    o[QStringLiteral("EinhZ")] = amounts ? QJsonValue(r.EinhZ) : QJsonValue();
    o[QStringLiteral("EinhN")] = amounts ? QJsonValue(r.EinhN) : QJsonValue();
    o[QStringLiteral("EinhZText")] = amounts ? QJsonValue(unitShortName(r.EinhZ)) : QJsonValue();
    o[QStringLiteral("EinhNText")] = amounts ? QJsonValue(unitShortName(r.EinhN)) : QJsonValue();
    QJsonArray cells;
    // Zellen holds the same formatted cells that fill the table rows below, so JSON and CSV/PDF
    // show identical text.
    for (const QString& c : NachbauCells(r, 4))
        cells.append(c);
    o[QStringLiteral("Zellen")] = cells;
    return o;
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("nachbau"), QStringLiteral("Saatgutnachbau: Saatfläche und -menge je Frucht, Sorte und Herkunft"));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    opt.value(QStringLiteral("years"), QStringLiteral("JAHR,..."), QStringLiteral("Erntejahre"));
    // The final true lets --crop be given several times, and getAll collects every value.
    opt.value(QStringLiteral("crop"), QStringLiteral("NAME"), QStringLiteral("Frucht (ohne Angabe alle angebotenen)"), true);
    cli::addListOutputOptions(opt);
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // List output options are checked before the required options, so a bad format is reported
    // first.
    if (const int rc = cli::checkListOutputOptions(opt); rc >= 0)
        return rc;
    for (const char* need : {"data", "years"})
        if (!opt.isSet(QString::fromLatin1(need)))
            return opt.fail(QStringLiteral("--%1 fehlt").arg(QString::fromLatin1(need)));
    QString error;
    QList<int> yearNumbers;
    if (!cli::parseYearList(opt.get(QStringLiteral("years")), &yearNumbers, &error))
        return opt.fail(error);
    // A settings failure is reported through opt.fail, like a bad option.
    if (!cli::loadReportSettings(args, &error))
        return opt.fail(error);
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    if (const int rc = cli::openDataFolder(opt, opt.get(QStringLiteral("data")), store); rc >= 0)
        return rc;
    QStringList years;
    // The store functions take years as text, so the parsed numbers are turned back into strings.
    for (int y : yearNumbers)
        years << QString::number(y);
    const QStringList offered = NachbauCrops(store, years);
    QStringList crops = opt.getAll(QStringLiteral("crop"));
    // Each requested crop must be among those sown in the chosen years. The check trims and
    // ignores case, but the value is passed on as typed.
    for (const QString& c : crops)
        if (!offered.contains(c.trimmed(), Qt::CaseInsensitive))
            return opt.fail(QStringLiteral("Frucht \"%1\" wurde in den gewählten Jahren nicht gesät").arg(c));
    // Without --crop, every offered crop is evaluated.
    if (crops.isEmpty())
        crops = offered;
    const NachbauResult res = BuildNachbau(store, years, crops);

    TableData table;
    const QStringList headings = NachbauHeadings();
    // Only the first nine headings are used. The widths and alignments below each have exactly
    // nine entries to match.
    table.headers = headings.mid(0, 9);
    table.widths = {130, 130, 170, 70, 70, 40, 70, 70, 40};
    table.alignments = {ReportAlign::Left, ReportAlign::Left, ReportAlign::Left, ReportAlign::Right, ReportAlign::Right,
                        ReportAlign::Left, ReportAlign::Right, ReportAlign::Right, ReportAlign::Left};
    QJsonArray rows;
    QJsonObject sum;
    for (const NachbauRow& r : res.rows) {
        const auto cells = NachbauCells(r, 4);
        QStringList line;
        // Cells are cut to the same nine columns as the headings.
        for (int c = 0; c < 9; ++c)
            line << cells[std::size_t(c)];
        if (r.sum) {
            table.sumRows << line;
            // If several sum rows occur, the last one ends up in Summe. Without any sum row, Summe
            // stays an empty object.
            sum = rowJson(r);
        } else {
            table.rows << line;
            rows.append(rowJson(r));
        }
    }
    QJsonObject json;
    json[QStringLiteral("Titel")] = res.caption;
    json[QStringLiteral("Zeilen")] = rows;
    json[QStringLiteral("Summe")] = sum;
    return cli::emitList(opt, res.caption, table, json);
}

cli::CliRegistration reg("nachbau", "Saatgutnachbau (--data ORDNER --years JAHR,... [--crop NAME]... [--format json|csv] [--pdf DATEI])", run);

} // namespace
