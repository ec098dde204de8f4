/*
 * Option setup and loading shared by the taskdata commands. loadTaskdataFarm reads the settings
 * file first, sets two program flags, creates the store and opens the data folder, then optionally
 * loads the master-data lists from --lists, or from the data folder when that option is not given.
 * The store is created only here, so farm.store stays empty until this call has run.
 * taskdataBoundaries returns an empty list for every year.
 */
#include "cli/taskdata_cli.h"

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/report_settings.h"
#include "cli/store_access.h"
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
    QString error;
    // A settings file that does not exist gives the usage exit code before any data is touched.
    if (!loadReportSettingsFile(opt.get(QStringLiteral("settings")), &error)) {
        err(error + QLatin1Char('\n'));
        return ExitArgs;
    }
    farm.store = std::make_unique<tGesamt_Schlagdaten>(&farm.callbacks);
    // Both flags are set before openDataFolder, so they already apply while the years load.
    programSettings().FoldersFromCommandLine = true;
    programSettings().Flurpruefung = false;
    if (const int rc = openDataFolder(opt, opt.get(QStringLiteral("data")), *farm.store); rc >= 0)
        return rc;
    // After openDataFolder this is the absolute folder path with a trailing slash.
    farm.dataDir = programSettings().DatenDir;
    if (withLists) {
        // Without --lists the --data value is used as given, and it is made absolute only below.
        const QString lists = opt.get(QStringLiteral("lists"), opt.get(QStringLiteral("data")));
        if (!QDir(lists).exists()) {
            err(QStringLiteral("Ordner der Hilfslisten %1 nicht gefunden\n").arg(lists));
            return ExitData;
        }
        programSettings().HilfslistenDir = QDir(lists).absolutePath() + QLatin1Char('/');
        // Load problems are printed, but the farm still counts as ready.
        for (const QString& p : farm.lists.Load(programSettings().HilfslistenDir))
            err(p + QLatin1Char('\n'));
    }
    return -1;
}

// The arguments are ignored, and the result is always empty.
QList<isoxml::FieldOutline> taskdataBoundaries(const QString&, int) { return {}; }

} // namespace kw::cli
