/*
 * Loads each shared library of one folder through QLibrary, calls its optional C exports in a
 * fixed order (ModulInfo, InitKQExtern, SetPathDir, InitExternalFunction, then GetMenuItem until
 * it answers 0) and records what it answered. m_libraries owns every library from the moment it
 * loads, so a module that throws later still stays loaded and counted. m_entries holds raw library
 * pointers and handlers that are only valid while those libraries are loaded; that is why
 * ReleaseAll clears the entries before unloading. Dispatch matches a chosen names path against the
 * entries in loading order.
 */
#include "core/plugins/plugin_loader.h"

#include "core/base/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <exception>

namespace kw {

namespace {

// A module that answers endlessly would keep the program from starting.
constexpr int kMaxMenuItems = 1000;

// Handed to InitExternalFunction. Its C linkage matches the callback type of the C interface; the
// number is ignored.
extern "C" void programCallback(std::int32_t) {}

// Copies the module's text at once, so its buffer need only live until the call returns. Null
// gives a null QString.
QString copyText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

} // namespace

PluginLoader::PluginLoader() = default;

PluginLoader::~PluginLoader() { ReleaseAll(); }

// Splits at every comma and keeps each element up to its first slash; an element without a slash
// stays whole. Example: "Datei/&Datei,Export/E&xport" gives "Datei,Export".
QString PluginLoader::NamesOf(const QString& rawPath)
{
    QStringList names;
    for (const QString& element : rawPath.split(QLatin1Char(',')))
        names << element.section(QLatin1Char('/'), 0, 0);
    return names.join(QLatin1Char(','));
}

QString PluginLoader::ProgramExternFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Extern"));
}

QString PluginLoader::VersionText(int version)
{
    // Example: 10203 gives 1, 203 / 100 = 2 and 3, printed as " 1.02.03" (the major part is
    // space-padded to two places).
    return QString::asprintf("%2d.%2.2d.%2.2d", version / 10000, (version % 10000) / 100, version % 100);
}

int PluginLoader::LoadAll(const QString& folder, const Environment& env)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    // The count is the change in loaded libraries, so a repeated call counts only its own loads. A
    // library that loads but fails while being asked still counts.
    const int before = loadedCount();
    for (const QFileInfo& fi : files)
        if (fi.isFile())
            loadOne(fi.absoluteFilePath(), env);
    return loadedCount() - before;
}

void PluginLoader::loadOne(const QString& path, const Environment& env)
{
    auto lib = std::make_unique<QLibrary>(path);
    // A file that does not load as a library is only noted in m_notLoaded and gets no
    // PluginModule.
    if (!lib->load()) {
        m_notLoaded << path + QStringLiteral(": ") + lib->errorString();
        return;
    }
    QLibrary* handle = lib.get();
    // Ownership is taken before any export runs, so a library whose calls throw stays loaded until
    // ReleaseAll.
    m_libraries.push_back(std::move(lib));
    PluginModule module;
    module.file = path;
    try {
        LogIO(QStringLiteral("Load externe DLL ") + QFileInfo(path).fileName());
        if (auto info = reinterpret_cast<KwModulInfoFn>(handle->resolve("ModulInfo"))) {
            std::int32_t version = 0;
            const char* name = nullptr;
            info(&version, &name);
            module.name = copyText(name);
            module.version = version;
            LogIO(QStringLiteral("Bezeichnung: ") + module.name + QStringLiteral("  Version: ") + VersionText(version));
        }
        // InitKQExtern may set the start value. The same variable then goes to every GetMenuItem
        // call, so an answer that leaves it untouched repeats the previous handler.
        KwHandler handler = nullptr;
        if (auto init = reinterpret_cast<KwInitKQExternFn>(handle->resolve("InitKQExtern")))
            init(env.app, env.screen, env.mainWindow, &handler);
        if (auto setPath = reinterpret_cast<KwSetPathDirFn>(handle->resolve("SetPathDir"))) {
            // The UTF-8 copies live until setPath returns, which is as long as the interface
            // requires.
            const QByteArray data = env.dataDir.toUtf8();
            const QByteArray log = env.logDir.toUtf8();
            setPath(data.constData(), log.constData());
        }
        if (auto initFn = reinterpret_cast<KwInitExternalFunctionFn>(handle->resolve("InitExternalFunction"))) {
            // Unlike a throw in the other exports, which ends the asking of the module, a throw
            // here is only logged and the menu items are still read.
            try {
                initFn(&programCallback);
            } catch (...) {
                LogError(QStringLiteral("R\u00FCckmeldefunction initialisierung"));
            }
        }
        if (auto getItem = reinterpret_cast<KwGetMenuItemFn>(handle->resolve("GetMenuItem"))) {
            int count = 0;
            for (;;) {
                const char* text = nullptr;
                std::int32_t group = 0;
                if (!getItem(&text, &group, &handler))
                    break;
                // Every non-zero answer counts, empty ones too. So at most kMaxMenuItems answers
                // are taken, and the next one marks the module failed.
                if (++count > kMaxMenuItems) {
                    module.failed = true;
                    LogError(QStringLiteral("Externes Modul %1 liefert mehr als %2 Men\u00FCeintr\u00E4ge; weitere werden nicht "
                                            "\u00FCbernommen.")
                                 .arg(path)
                                 .arg(kMaxMenuItems));
                    break;
                }
                PluginMenuAnswer answer;
                answer.rawPath = copyText(text);
                answer.namesPath = NamesOf(answer.rawPath);
                answer.group = group;
                answer.hasHandler = handler != nullptr;
                // An empty path counts toward the limit but is neither passed to the menu nor
                // kept.
                if (answer.rawPath.isEmpty())
                    continue;
                if (env.addMenuPath)
                    env.addMenuPath(answer.rawPath, group);
                // Answers without a handler are not dispatchable but are still listed in
                // module.answers.
                if (handler)
                    m_entries.push_back(PluginEntry{handle, answer.namesPath, handler, 0});
                module.answers.push_back(answer);
            }
        }
    } catch (...) {
        module.failed = true;
        LogError(QStringLiteral("Externes Modul ") + path + QStringLiteral(" konnte nicht geladen werden."));
    }
    // Failed modules are recorded too, with the answers collected before the failure.
    m_modules.push_back(module);
}

bool PluginLoader::Dispatch(const QString& chosenPath, void* mainWindow) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const PluginEntry& e = m_entries[i];
        LogDetail(QStringLiteral(" * %1   ").arg(i) + chosenPath + QStringLiteral(" / ") + e.path);
        // The first match wins, so a later module answering the same names path is never called.
        if (e.path == chosenPath) {
            if (!e.handler)
                return false;
            try {
                // An exception from the handler is logged and Dispatch still returns true.
                e.handler(mainWindow);
            } catch (...) {
                LogError(QStringLiteral("Externes Modul: Fehler im Men\u00FCeintrag ") + chosenPath);
            }
            return true;
        }
    }
    return false;
}

void PluginLoader::ReleaseAll()
{
    // The entries hold handler pointers into the libraries, so they go first.
    m_entries.clear();
    for (auto& lib : m_libraries) {
        // Unloads in loading order; m_modules and m_notLoaded are kept.
        if (lib->isLoaded())
            lib->unload();
    }
    m_libraries.clear();
}

} // namespace kw
