#pragma once
// Sub-commands of krumenwart-cli. Each command file registers itself with a static CliRegistration.
// Exit codes: 0 success, 1 data could not be read or written, 2 unusable arguments.

#include <QStringList>
#include <functional>

namespace kw::cli {

using CommandFn = std::function<int(const QStringList& args)>;

struct CliRegistration {
    CliRegistration(const char* name, const char* help, CommandFn fn);
};

// Value of "--name VALUE" in args, or the fallback.
QString optionValue(const QStringList& args, const QString& name, const QString& fallback = QString());
bool hasOption(const QStringList& args, const QString& name);
// Prints to stdout / stderr as UTF-8.
void out(const QString& text);
void err(const QString& text);

} // namespace kw::cli
