// krumenwart-cli module: loads the plug-in modules of a folder as the program does at start and lists what
// each answered (name, version, menu entries). The modules run without program objects.

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "core/plugins/plugin_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace kw;

int run(const QStringList& args)
{
    cli::Options opt(QStringLiteral("module"), QStringLiteral("Zusatzmodule eines Ordners laden und ihre Men\u00FCeintr\u00E4ge auflisten"));
    opt.value(QStringLiteral("extern"), QStringLiteral("ORDNER"), QStringLiteral("Ordner mit den Modulen (*.so); Vorgabe: Extern neben dem Programm"))
        .value(QStringLiteral("data"), QStringLiteral("ORDNER"), QStringLiteral("Datenordner, der den Modulen genannt wird"))
        .note(QStringLiteral("Ausgabe (JSON): Module [Datei, Bezeichnung, Version, Eintraege [Pfad, Elemente, Gruppe, "
                             "Handler]], NichtGeladen."));
    if (const int rc = opt.parse(args); rc >= 0)
        return rc;
    // Without --extern: the folder the program itself loads its modules from.
    const QString ext = opt.get(QStringLiteral("extern"), PluginLoader::ProgramExternFolder());
    if (!QFileInfo(ext).isDir()) {
        cli::err(QStringLiteral("Der Ordner %1 existiert nicht.\n").arg(QDir::toNativeSeparators(ext)));
        return cli::ExitData;
    }
    QString data = opt.get(QStringLiteral("data"));
    if (!data.isEmpty()) {
        if (!QFileInfo(data).isDir()) {
            cli::err(QStringLiteral("Der Ordner %1 existiert nicht.\n").arg(QDir::toNativeSeparators(data)));
            return cli::ExitData;
        }
        // The absolute path ends with a slash, so the log folder below becomes "<data>/Log/".
        data = QDir(data).absolutePath() + QLatin1Char('/');
    }
    PluginLoader loader;
    PluginLoader::Environment env;
    env.dataDir = data;
    // Without a data folder, the modules get neither a data folder nor a log folder.
    env.logDir = data.isEmpty() ? QString() : data + QStringLiteral("Log/");
    loader.LoadAll(QDir(ext).absolutePath(), env);

    QJsonArray modules;
    for (const PluginModule& m : loader.modules()) {
        QJsonObject o;
        o.insert(QStringLiteral("Datei"), QFileInfo(m.file).fileName());
        // A negative version marks a module that answered no identification. In that case both its
        // name and version are written as JSON null.
        o.insert(QStringLiteral("Bezeichnung"), m.version < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(m.name));
        o.insert(QStringLiteral("Version"), m.version < 0 ? QJsonValue(QJsonValue::Null)
                                                          : QJsonValue(PluginLoader::VersionText(m.version).trimmed()));
        QJsonArray entries;
        for (const PluginMenuAnswer& a : m.answers) {
            QJsonObject e;
            e.insert(QStringLiteral("Pfad"), a.namesPath);
            // The raw menu path is a comma-separated list, and each element becomes one array
            // entry.
            e.insert(QStringLiteral("Elemente"), QJsonArray::fromStringList(a.rawPath.split(QLatin1Char(','))));
            e.insert(QStringLiteral("Gruppe"), a.group);
            e.insert(QStringLiteral("Handler"), a.hasHandler);
            entries.append(e);
        }
        o.insert(QStringLiteral("Eintraege"), entries);
        modules.append(o);
    }
    QJsonArray notLoaded;
    for (const QString& n : loader.notLoaded())
        notLoaded.append(QFileInfo(n.section(QStringLiteral(": "), 0, 0)).fileName());
    QJsonObject root;
    root.insert(QStringLiteral("Module"), modules);
    root.insert(QStringLiteral("NichtGeladen"), notLoaded);
    // Modules that failed to load do not change the exit code; they appear only under
    // NichtGeladen.
    cli::out(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
    // Modules are released only after all their answers have been copied into JSON.
    loader.ReleaseAll();
    return cli::ExitOk;
}

cli::CliRegistration reg("module", "Zusatzmodule laden und ihre Men\u00FCeintr\u00E4ge auflisten", run);

} // namespace
