#include "cli/cli_command.h"
#include "core/base/version.h"

namespace {
kw::cli::CliRegistration reg("version", "Programmversion ausgeben", [](const QStringList&) {
    kw::cli::out(kw::ProgramVersion().trimmed() + QLatin1Char('\n'));
    return 0;
});
} // namespace
