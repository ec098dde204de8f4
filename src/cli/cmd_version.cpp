/*
 * Registers the "version" command. It parses only its own options and returns their exit code if
 * parsing stops early; otherwise it prints the trimmed program version and a newline.
 */
#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/base/version.h"

namespace {
kw::cli::CliRegistration reg("version", "Programmversion ausgeben", [](const QStringList& args) {
    kw::cli::Options opt(QStringLiteral("version"), QStringLiteral("Programmversion ausgeben."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    kw::cli::out(kw::ProgramVersion().trimmed() + QLatin1Char('\n'));
    return 0;
});
} // namespace
