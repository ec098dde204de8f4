// krumenwart-cli check: the findings of the duplicate check and of the parcel area check, one per line.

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

// The findings are printed, not shown.
class SilentCallbacks final : public StoreCallbacks {
public:
    // Every question is answered no and every confirmation refused, so loading never waits on
    // input. Warnings are dropped and errors go to the error stream.
    bool askYesNo(const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void warning(const QString&) override {}
    void error(const QString& text) override { cli::err(QStringLiteral("Fehler: ") + text + QLatin1Char('\n')); }
};

// Replaces "\n\r" pairs and single newlines with spaces, then collapses runs of whitespace, so
// "a\n\rb  c" becomes "a b c".
QString oneLine(QString t)
{
    t.replace(QLatin1String("\n\r"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.simplified();
}

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("check"), QStringLiteral("Doppelte Schläge und Flurstücksflächen aller Erntejahre prüfen, ein Befund je Zeile."));
    opt.value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner mit den Jahresdateien"));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    const QString data = opt.get(QStringLiteral("data"));
    if (data.isEmpty())
        return opt.fail(QStringLiteral("Bitte den Datenordner mit --data ORDNER angeben."));
    // Every year is checked below against its own parcel shares, so the start-up check is not needed.
    programSettings().Flurpruefung = false;
    SilentCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    if (const int rc = cli::openDataFolder(opt, data, store); rc >= 0)
        return rc;
    int findings = 0;
    for (int i = 0; i < store.YearCount(); ++i) {
        TOSchlaege* y = store.yearAt(i);
        // Each year contributes the findings collected while loading it plus those of its parcel
        // check. Every line is printed with the year in front and counted.
        QStringList lines = y->LoadFindings();
        lines << y->CheckParcels();
        for (const QString& l : lines) {
            cli::out(QStringLiteral("%1: %2\n").arg(y->Jahr).arg(oneLine(l)));
            ++findings;
        }
    }
    // When nothing is found, a single summary line still reports how many years were checked.
    if (findings == 0)
        cli::out(QStringLiteral("Keine Befunde in %1 Erntejahren\n").arg(store.YearCount()));
    // The exit code is 0 whether or not any findings were printed.
    return 0;
}

cli::CliRegistration reg("check", "Doppelte Schläge und Flurstücksflächen prüfen", run);

} // namespace
