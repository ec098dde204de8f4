#include "cli/cli_command.h"

#include <QCoreApplication>
#include <QGuiApplication>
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
std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> r;
    return r;
}
} // namespace

CliRegistration::CliRegistration(const char* name, const char* help, CommandFn fn)
{
    registry()[name] = Entry{help, std::move(fn)};
}

QString optionValue(const QStringList& args, const QString& name, const QString& fallback)
{
    const int i = int(args.indexOf(name));
    if (i >= 0 && i + 1 < args.size())
        return args.at(i + 1);
    return fallback;
}

bool hasOption(const QStringList& args, const QString& name) { return args.contains(name); }

void out(const QString& text)
{
    const QByteArray b = text.toUtf8();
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
    // PDF output needs fonts and a paint engine, i.e. a GUI application; it never opens a window.
    bool pdf = false;
    for (int i = 1; i < argc; ++i)
        pdf = pdf || std::strcmp(argv[i], "--pdf") == 0;
    if (pdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        pdf ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    auto& reg = kw::cli::registry();
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        QString usage = QStringLiteral("Aufruf: krumenwart-cli BEFEHL [Optionen]\n\nBefehle:\n");
        for (const auto& [name, e] : reg)
            usage += QStringLiteral("  %1  %2\n").arg(QString::fromStdString(name), QString::fromStdString(e.help));
        (args.isEmpty() ? kw::cli::err : kw::cli::out)(usage);
        return args.isEmpty() ? 2 : 0;
    }
    const std::string cmd = args.takeFirst().toStdString();
    auto it = reg.find(cmd);
    if (it == reg.end()) {
        kw::cli::err(QStringLiteral("Unbekannter Befehl: %1\n").arg(QString::fromStdString(cmd)));
        return 2;
    }
    return it->second.fn(args);
}
