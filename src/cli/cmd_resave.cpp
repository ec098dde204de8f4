// krumenwart-cli resave: loads the data folder and saves one harvest year again.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/store_access.h"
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
    // An empty --data value is refused just like a missing one.
    if (data.isEmpty() || !opt.isSet(QStringLiteral("year")))
        return opt.fail(QStringLiteral("Bitte --data ORDNER und --year JAHR angeben."));
    int year = 0;
    QString error;
    if (!cli::parseYear(opt.get(QStringLiteral("year")), &year, &error))
        return opt.fail(error);
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    TOSchlaege* jahr = nullptr;
    // openYear loads the data folder and the requested year; a result of 0 or more ends the run
    // with that code.
    if (const int rc = cli::openYear(opt, data, store, year, &jahr); rc >= 0)
        return rc;
    // The save result maps to 0 for success and 1 for failure.
    return store.SaveYear(year) ? 0 : 1;
}

cli::CliRegistration reg("resave", "Ein Erntejahr einlesen und wieder speichern", run);

} // namespace
