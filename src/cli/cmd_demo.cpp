// krumenwart-cli demo: writes a demo farm (three harvest years and the master data) into a folder.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/lists/demo_lists.h"
#include "core/store/demo_farm.h"

#include <QDir>

namespace {

using namespace kw;

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("demo"), QStringLiteral("Einen Demobetrieb (drei Erntejahre und die Hilfslisten) in einen Ordner schreiben."));
    opt.positional(QStringLiteral("ORDNER"), QStringLiteral("Zielordner (wird angelegt)"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    if (opt.positionals().size() != 1)
        return opt.fail(QStringLiteral("Bitte den Zielordner angeben."));
    const QString dir = opt.positionals().first();
    QString error;
    if (!WriteDemoFarm(dir, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return 1;
    }
    // The master data live in the same folder unless the program is told otherwise.
    if (!WriteDemoHilfslisten(dir, &error)) {
        cli::err(error + QLatin1Char('\n'));
        return 1;
    }
    cli::out(QStringLiteral("Demobetrieb mit den Erntejahren %1 bis %2 in %3 angelegt\n")
                 .arg(kDemoFirstYear)
                 .arg(kDemoLastYear)
                 .arg(QDir(dir).absolutePath()));
    return 0;
}

cli::CliRegistration reg("demo", "Demobetrieb in einen Ordner schreiben", run);

} // namespace
