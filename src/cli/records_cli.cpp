#include "cli/records_cli.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/list_output.h"
#include "cli/report_settings.h"
#include "core/lists/hilfslisten.h"
#include "report/records_report.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>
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
    if (const int rc = checkListOutputOptions(opt); rc >= 0)
        return rc;
    if (!opt.isSet(QStringLiteral("data")))
        return opt.fail(QStringLiteral("--data fehlt"));
    QString error;
    if (!loadReportSettingsFile(opt.get(QStringLiteral("settings")), &error))
        return opt.fail(error);
    const QString data = opt.get(QStringLiteral("data"));
    if (!useDataFolder(data))
        return ExitData;
    if (opt.isSet(QStringLiteral("lists"))) {
        const QString lists = opt.get(QStringLiteral("lists"));
        if (!QDir(lists).exists()) {
            err(QStringLiteral("Hilfslisten-Ordner %1 nicht gefunden\n").arg(lists));
            return ExitData;
        }
        for (const QString& problem : LoadHilfslisten(lists))
            err(problem + QLatin1Char('\n'));
    }
    in.store.setDataDir(data);
    in.store.LoadAll();
    return -1;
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

int requireYear(const RecordStore& in, int year)
{
    if (in.store.HasYear(year))
        return -1;
    err(QStringLiteral("Erntejahr %1 ist im Datenordner nicht vorhanden\n").arg(year));
    return ExitData;
}

int findField(const Options& opt, const TOSchlaege& year, const QString& key, const TSchlag5** field)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})(?:/(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = re.match(key.trimmed());
    if (!m.hasMatch())
        return opt.fail(QStringLiteral("Schlag \"%1\" ist keine Angabe NR/TEIL").arg(key));
    const int nr = m.captured(1).toInt();
    if (m.captured(2).isEmpty()) {
        QStringList parts;
        const TSchlag5* only = nullptr;
        for (const auto& f : year)
            if (f->SchlagNr() == nr) {
                parts << QStringLiteral("%1/%2").arg(nr).arg(f->Teil());
                only = f.get();
            }
        if (parts.size() > 1)
            return opt.fail(QStringLiteral("Schlag %1 hat im Erntejahr %2 mehrere Teile: %3 – bitte NR/TEIL angeben")
                                .arg(nr)
                                .arg(year.Jahr)
                                .arg(parts.join(QStringLiteral(", "))));
        if (only) {
            *field = only;
            return -1;
        }
    } else {
        const int i = year.FindIndex(nr, m.captured(2).toInt());
        if (i >= 0) {
            *field = year.at(i);
            return -1;
        }
    }
    err(QStringLiteral("Schlag %1 gibt es im Erntejahr %2 nicht\n").arg(key.trimmed()).arg(year.Jahr));
    return ExitData;
}

int emitRecord(const Options& opt, const QJsonObject& json, const QByteArray& csv, const RecordReport& report)
{
    if (opt.isSet(QStringLiteral("pdf"))) {
        QString error;
        if (!WriteRecordReportPdf(report, opt.get(QStringLiteral("pdf")), &error)) {
            err(error + QLatin1Char('\n'));
            return ExitData;
        }
        return ExitOk;
    }
    const QByteArray bytes = opt.get(QStringLiteral("format"), QStringLiteral("json")) == QLatin1String("csv")
        ? csv
        : QJsonDocument(json).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return ExitOk;
}

} // namespace kw::cli
