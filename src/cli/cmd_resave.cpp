// krumenwart-cli resave: loads the data folder and saves one harvest year again.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QDir>

namespace {

using namespace kw;

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("resave"), QStringLiteral("Ein Erntejahr einlesen und wieder speichern."));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Jahresdateien"));
    opt.value(QStringLiteral("year"), QStringLiteral("JAHR"), QStringLiteral("Erntejahr"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QString data = opt.get(QStringLiteral("data"));
    if (data.isEmpty() || !opt.isSet(QStringLiteral("year")))
        return opt.fail(QStringLiteral("Bitte --data ORDNER und --year JAHR angeben."));
    int year = 0;
    QString error;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    if (!cli::useDataFolder(data))
        return 1;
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

cli::CliRegistration reg("resave", "Ein Erntejahr einlesen und wieder speichern", run);

} // namespace
