// krumenwart-cli demo: writes a demo farm (three harvest years and the master data) into a folder.

#include "cli/cli_command.h"
#include "core/lists/demo_lists.h"
#include "core/store/demo_farm.h"

#include <QDir>

namespace {

using namespace kw;

int run(const QStringList& args)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        cli::err(QStringLiteral("Aufruf: krumenwart-cli demo ORDNER\n"));
        return 2;
    }
    const QString dir = args.first();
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

cli::CliRegistration reg("demo", "Demobetrieb in einen Ordner schreiben (demo ORDNER)", run);

} // namespace
