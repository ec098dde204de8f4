/*
 * Provides the command table and the small argument and output helpers that every krumenwart-cli
 * command uses, and the main function that sends each run to one command. Each CliRegistration
 * object adds a name, a help line and a function to a map keyed by name, so the usage text lists
 * commands in name order. main first decides whether a GUI application is needed, strips the
 * program name, turns --version into the "version" command and answers --help itself. Anything
 * else is looked up by its first argument, and that command's return value becomes the process
 * exit code.
 */
#include "cli/cli_command.h"

#include <QCoreApplication>
#include <QApplication>
#include <algorithm>
#include <cstring>
#include <memory>
#include <cstdio>
#include <map>
#include <string>

namespace kw::cli {

namespace {
struct Entry {
    std::string help;
    CommandFn fn;
};
// A function-local static is built on first use, so a CliRegistration running during static
// initialisation of another translation unit still finds the map constructed.
std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> r;
    return r;
}
} // namespace

CliRegistration::CliRegistration(const char* name, const char* help, CommandFn fn)
{
    // A second registration under the same name replaces the first one.
    registry()[name] = Entry{help, std::move(fn)};
}

QString optionValue(const QStringList& args, const QString& name, const QString& fallback)
{
    // Only the first occurrence counts, and the following argument is taken whatever it is:
    // {"--data","x"} gives "x", while "--data" as the last argument gives the fallback.
    const int i = int(args.indexOf(name));
    if (i >= 0 && i + 1 < args.size())
        return args.at(i + 1);
    return fallback;
}

// Matches whole arguments only, so "--pdf=x" is not found as "--pdf".
bool hasOption(const QStringList& args, const QString& name) { return args.contains(name); }

void out(const QString& text)
{
    const QByteArray b = text.toUtf8();
    // Writes the UTF-8 bytes as they are, with no newline added; callers put their own "\n" at the
    // end.
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stdout);
}

void err(const QString& text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stderr);
}

} // namespace kw::cli

int main(int argc, char** argv)
{
    // PDF and PNG output need fonts and a paint engine (charts need widgets), i.e. a GUI application;
    // it never opens a window.
    bool gui = false;
    // argv[0] is skipped; the five-character prefix test also counts arguments such as "--pdfx" or
    // "--png-dir".
    for (int i = 1; i < argc; ++i)
        gui = gui || std::strncmp(argv[i], "--pdf", 5) == 0 || std::strncmp(argv[i], "--png", 5) == 0;
    // A platform the caller set in the environment is kept.
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // One state folder with the program: what is logged before a data folder is known goes there.
    QCoreApplication::setApplicationName(QStringLiteral("Krumenwart"));
    QStringList args = QCoreApplication::arguments();
    // Drops the program name so args.first() is the command.
    args.removeFirst();
    auto& reg = kw::cli::registry();
    // --version is recognised only as the first argument, and anything after it is refused with
    // exit code 2.
    if (!args.isEmpty() && (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-V"))) {
        if (args.size() > 1) {
            kw::cli::err(QStringLiteral("Unerwartetes Argument: %1\n").arg(args.at(1)));
            return 2;
        }
        // Rewritten so the lookup below dispatches it like any registered command named "version".
        args.first() = QStringLiteral("version");
    }
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        QString usage = QStringLiteral("Aufruf: krumenwart-cli BEFEHL [Optionen]\n"
                                       "Krumenwart ohne Fenster: Auswertungen, Ausdrucke, Prüfungen und Datenausgabe.\n\n"
                                       "Befehle:\n");
        // The longest command name sets the padding, so all help texts start in one column.
        qsizetype width = 0;
        for (const auto& [name, e] : reg)
            width = std::max<qsizetype>(width, qsizetype(name.size()));
        for (const auto& [name, e] : reg)
            usage += QStringLiteral("  %1  %2\n").arg(QString::fromStdString(name).leftJustified(width), QString::fromStdString(e.help));
        usage += QStringLiteral("\nOptionen:\n  --help, -h     diese Hilfe\n  --version, -V  Programmversion ausgeben\n"
                                "\nkrumenwart-cli BEFEHL --help zeigt die Optionen eines Befehls.\n"
                                "\nRückgabewerte: 0 Erfolg, 1 Daten nicht lesbar oder Vorgang abgelehnt, 2 ungültige Aufrufparameter.\n");
        // "--help" followed by anything else is a usage error, not a help request.
        if (args.size() > 1 && !args.isEmpty()) {
            kw::cli::err(QStringLiteral("Unerwartetes Argument: %1\n").arg(args.at(1)));
            return 2;
        }
        (args.isEmpty() ? kw::cli::err : kw::cli::out)(usage);
        return args.isEmpty() ? 2 : 0;
    }
    // The command name is removed, so the command sees only its own options.
    const std::string cmd = args.takeFirst().toStdString();
    auto it = reg.find(cmd);
    if (it == reg.end()) {
        kw::cli::err(QStringLiteral("Unbekannter Befehl: %1\n").arg(QString::fromStdString(cmd)));
        return 2;
    }
    return it->second.fn(args);
}
