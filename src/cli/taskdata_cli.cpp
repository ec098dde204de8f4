#include "cli/taskdata_cli.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/report_settings.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"

#include <QDir>

namespace kw::cli {

void addTaskdataOptions(Options& opt, bool withLists)
{
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner"));
    if (withLists)
        opt.value(QStringLiteral("lists"), QStringLiteral("ORDNER"), QStringLiteral("Ordner der Hilfslisten (Vorgabe: der Datenordner)"));
    opt.value(QStringLiteral("settings"), QStringLiteral("DATEI"), QStringLiteral("Programmeinstellungen (KRUMWART.ini), werden nur gelesen"));
}

int loadTaskdataFarm(const Options& opt, TaskdataFarm& farm, bool withLists)
{
    const QString data = opt.get(QStringLiteral("data"));
    if (data.isEmpty())
        return opt.fail(QStringLiteral("Bitte den Datenordner mit --data ORDNER angeben."));
    QString error;
    if (!loadReportSettingsFile(opt.get(QStringLiteral("settings")), &error)) {
        err(error + QLatin1Char('\n'));
        return ExitArgs;
    }
    if (!useDataFolder(data))
        return ExitData;
    farm.dataDir = programSettings().DatenDir;
    programSettings().FoldersFromCommandLine = true;
    programSettings().Flurpruefung = false;
    farm.store = std::make_unique<tGesamt_Schlagdaten>(&farm.callbacks);
    farm.store->setDataDir(farm.dataDir);
    farm.store->LoadAll();
    if (withLists) {
        const QString lists = opt.get(QStringLiteral("lists"), data);
        if (!QDir(lists).exists()) {
            err(QStringLiteral("Ordner der Hilfslisten %1 nicht gefunden\n").arg(lists));
            return ExitData;
        }
        programSettings().HilfslistenDir = QDir(lists).absolutePath() + QLatin1Char('/');
        for (const QString& p : farm.lists.Load(programSettings().HilfslistenDir))
            err(p + QLatin1Char('\n'));
    }
    return -1;
}

QList<isoxml::FieldOutline> taskdataBoundaries(const QString&, int) { return {}; }

} // namespace kw::cli
