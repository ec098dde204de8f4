// krumenwart-cli resave: loads the data folder and saves one harvest year again.

#include "cli/cli_command.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QDir>

namespace {

using namespace kw;

int run(const QStringList& args)
{
    const QString data = cli::optionValue(args, QStringLiteral("--data"));
    bool ok = false;
    const int year = cli::optionValue(args, QStringLiteral("--year")).toInt(&ok);
    if (data.isEmpty() || !ok) {
        cli::err(QStringLiteral("Aufruf: krumenwart-cli resave --data ORDNER --year JAHR\n"));
        return 2;
    }
    if (!QDir(data).exists()) {
        cli::err(QStringLiteral("Datenordner %1 nicht gefunden\n").arg(data));
        return 1;
    }
    programSettings().DatenDir = QDir(data).absolutePath() + QLatin1Char('/');
    setLogBaseDir(programSettings().DatenDir);
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    store.setDataDir(data);
    store.LoadAll();
    if (!store.HasYear(year)) {
        cli::err(QStringLiteral("Erntejahr %1 ist im Datenordner nicht vorhanden\n").arg(year));
        return 1;
    }
    return store.SaveYear(year) ? 0 : 1;
}

cli::CliRegistration reg("resave", "Ein Erntejahr einlesen und wieder speichern (--data ORDNER --year JAHR)", run);

} // namespace
