#include "cli/cli_command.h"

#include <QCoreApplication>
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
    QCoreApplication app(argc, argv);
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
