/*
 * Output steps shared by the overview list commands. addListOutputOptions registers the options,
 * checkListOutputOptions validates --format before any work is done, and emitList writes the PDF
 * and/or the CSV or JSON to standard output. listIsoDate turns day numbers into ISO dates for the
 * JSON.
 */
#include "cli/list_output.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/base/utils.h"
#include "report/grid_report.h"
#include "report/table_data.h"

#include <QDate>
#include <QJsonDocument>

namespace kw::cli {

void addListOutputOptions(Options& opt)
{
    opt.value(QStringLiteral("format"), QStringLiteral("json|csv"), QStringLiteral("Ausgabe als JSON (Vorgabe) oder als Tabelle (CSV)"));
    opt.value(QStringLiteral("pdf"), QStringLiteral("DATEI"), QStringLiteral("Ausdruck der Liste als PDF-Datei"));
    opt.value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Einstellungsdatei für den Ausdruck (wird nur gelesen)"));
}

int checkListOutputOptions(const Options& opt)
{
    // An unset --format counts as json, so only an explicit other value fails.
    const QString f = opt.get(QStringLiteral("format"), QStringLiteral("json"));
    if (f != QLatin1String("json") && f != QLatin1String("csv"))
        return opt.fail(QStringLiteral("Unbekanntes Format: %1").arg(f));
    return -1;
}

int emitList(const Options& opt, const QString& title, const TableData& table, const QJsonObject& json)
{
    if (opt.isSet(QStringLiteral("pdf"))) {
        QString error;
        if (!printTableToPdf(table, title, opt.get(QStringLiteral("pdf")), &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
        // As with the land commands, standard output is written alongside a PDF only when --format
        // was given.
        if (!opt.isSet(QStringLiteral("format")))
            return ExitOk;
    }
    if (opt.get(QStringLiteral("format"), QStringLiteral("json")) == QLatin1String("csv")) {
        const QByteArray csv = tableToCsv(table);
        // CSV bytes go out raw with fwrite, while JSON goes through out as text.
        fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        fflush(stdout);
        return ExitOk;
    }
    out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    return ExitOk;
}

QJsonValue listIsoDate(double day)
{
    const QDate d = DoubleToDate(day);
    // Day numbers of 0 or below, and ones that give no valid date, yield a default QJsonValue,
    // which is null.
    return day > 0 && d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue();
}

} // namespace kw::cli
