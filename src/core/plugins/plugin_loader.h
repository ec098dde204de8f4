#pragma once
// Loads the plug-in modules (krumenwart_plugin.h) of one folder and keeps them until released. The loader
// owns no windows: each menu path a module answers goes to a callback (the main window builds its items
// there), and a chosen entry is handed back to Dispatch.

#include "core/plugins/krumenwart_plugin.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLibrary;

namespace kw {

// One menu entry with a handler, in loading order.
struct PluginEntry {
    QLibrary* library = nullptr;
    QString path;               // the element names from the top level down, joined by ","
    KwHandler handler = nullptr;
    std::int32_t reserved = 0;
};

// What one module answered (for the CLI and the log).
struct PluginMenuAnswer {
    QString rawPath;            // "Name/Caption,Name/Caption"
    QString namesPath;          // "Name,Name"
    int group = 0;
    bool hasHandler = false;
};

struct PluginModule {
    QString file;               // absolute path
    QString name;               // from ModulInfo
    int version = -1;           // -1 without ModulInfo
    bool failed = false;        // an error while it was asked (its answers so far stay)
    std::vector<PluginMenuAnswer> answers;
};

class PluginLoader {
public:
    struct Environment {
        void* app = nullptr;
        void* screen = nullptr;
        void* mainWindow = nullptr;
        QString dataDir;        // handed to SetPathDir
        QString logDir;
        // Called for every answer of GetMenuItem before its entry is kept: build the menu items of the path.
        std::function<void(const QString& rawPath, int group)> addMenuPath;
    };

    PluginLoader();
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // Loads every "*.so" of folder (regular files, by absolute path, in name order). A missing or empty
    // folder loads and logs nothing. Returns the number of modules loaded.
    int LoadAll(const QString& folder, const Environment& env);

    const std::vector<PluginEntry>& entries() const { return m_entries; }
    const std::vector<PluginModule>& modules() const { return m_modules; }
    // Files of the folder that did not load as a library (with the loader's reason).
    const QStringList& notLoaded() const { return m_notLoaded; }
    int loadedCount() const { return int(m_libraries.size()); }

    // Calls the handler of the first entry whose path equals chosenPath with mainWindow; false when none
    // matched or its handler is null.
    bool Dispatch(const QString& chosenPath, void* mainWindow) const;
    // Releases every library, first to last.
    void ReleaseAll();

    // The path text of a module's answer reduced to its names ("A/x,B/y" -> "A,B").
    static QString NamesOf(const QString& rawPath);
    // The folder the program looks in: the program file's folder + "Extern".
    static QString ProgramExternFolder();
    // "Bezeichnung: %s  Version: %2d.%2.2d.%2.2d" parts of a version number.
    static QString VersionText(int version);

private:
    void loadOne(const QString& path, const Environment& env);

    std::vector<std::unique_ptr<QLibrary>> m_libraries;
    std::vector<PluginEntry> m_entries;
    std::vector<PluginModule> m_modules;
    QStringList m_notLoaded;
};

} // namespace kw
