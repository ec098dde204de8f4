/*
 * Builds the plug-in menu items and hands each chosen item to the plug-in loader. LinkExterne
 * first gives the program's top-level menus fixed object names, then loads the modules. A
 * MenuBuilder turns every comma-separated name path a module reports into nested menus. Each
 * action records its group and its joined names path as dynamic properties. Triggering an action
 * sends that path and the main window to PluginLoader::Dispatch.
 */
#include "gui/shell/plugin_menus.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/plugins/plugin_loader.h"
#include "gui/shell/haupt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <exception>

namespace kw {

namespace {

// Dynamic property keys on plug-in actions: the ordering group and the joined names path.
const char* const kGroup = "kwPluginGroup";
const char* const kPath = "kwPluginPath";

// The names a module uses for the program's own top-level menus.
void nameTopMenus(QMenuBar* bar)
{
    static const struct {
        const char* caption;
        const char* name;
    } names[] = {{"Schlag", "Schlag1"},         {"Bearbeiten", "Bearbeiten1"},         {"Hilfslisten", "Hilfslisten1"},
                 {"Auswertung", "Auswertung1"}, {"Verwaltung", "Verwaltung1"},         {"D\u00FCngung", "Duengung1"},
                 {"Flurverwaltung", "Flurverwaltung1"}, {"Fenster", "Fenster1"},        {"Optionen", "Optionen1"}};
    // Actions that already have an object name are left alone. The caption is compared after
    // removing '&' mnemonic markers, so "&Fenster" matches "Fenster".
    for (QAction* a : bar->actions()) {
        if (!a->objectName().isEmpty())
            continue;
        QString caption = a->text();
        caption.remove(QLatin1Char('&'));
        for (const auto& n : names)
            if (caption == QString::fromUtf8(n.caption))
                a->setObjectName(QString::fromLatin1(n.name));
    }
}

// Actions without a group property count as group 0, which covers the program's own menus.
int groupOf(const QAction* a) { return a->property(kGroup).isValid() ? a->property(kGroup).toInt() : 0; }

// New items go behind the last sibling whose group index is not above theirs, so the groups stay in order.
QAction* insertionPoint(const QList<QAction*>& siblings, int group)
{
    // Example: sibling groups [0, 0, 2, 5] with a new group of 2 give last = 2, so the item goes
    // before the group-5 sibling. A new group of 9 gives last = 3, so the result is null and the
    // item is appended.
    int last = -1;
    for (int i = 0; i < siblings.size(); ++i)
        if (groupOf(siblings[i]) <= group)
            last = i;
    return last + 1 < siblings.size() ? siblings[last + 1] : nullptr;
}

class MenuBuilder {
public:
    MenuBuilder(THaupt& haupt, PluginLoader& loader) : m_haupt(haupt), m_loader(loader) {}

    // Each comma-separated element is "name" or "name/caption". Example: "Optionen1,TestA1/Test A"
    // finds the top menu "Optionen1" and adds the leaf "TestA1" with the caption "Test A" and the
    // path "Optionen1,TestA1". Every element but the last must end up with a submenu to descend
    // into.
    void addPath(const QString& rawPath, int group)
    {
        QWidget* container = m_haupt.menuBar();
        QStringList names;
        const QStringList elements = rawPath.split(QLatin1Char(','));
        for (int k = 0; k < elements.size(); ++k) {
            const QString name = elements[k].section(QLatin1Char('/'), 0, 0);
            // section(1) keeps everything after the first '/', so the caption itself may contain
            // further slashes.
            const QString caption = elements[k].contains(QLatin1Char('/')) ? elements[k].section(QLatin1Char('/'), 1) : name;
            names << name;
            const bool last = k + 1 == elements.size();
            QAction* found = nullptr;
            // An empty name never matches, so an element without a name always creates a new
            // action.
            for (QAction* a : container->actions())
                if (!name.isEmpty() && a->objectName() == name) {
                    found = a;
                    break;
                }
            if (!found)
                found = create(container, name, caption, group, names.join(QLatin1Char(',')), !last);
            if (last)
                return;
            // An existing plain action that is reached as an inner element is given a submenu
            // carrying its own text.
            if (!found->menu()) {
                auto* sub = new QMenu(found->text(), container);
                found->setMenu(sub);
            }
            container = found->menu();
        }
    }

private:
    QAction* create(QWidget* container, const QString& name, const QString& caption, int group, const QString& path,
                    bool withMenu)
    {
        QAction* before = insertionPoint(container->actions(), group);
        QAction* action = nullptr;
        // An inner element becomes a QMenu owned by its container, and that menu's action is
        // inserted. A leaf becomes a plain action.
        if (withMenu) {
            auto* menu = new QMenu(caption, container);
            action = menu->menuAction();
        } else {
            action = new QAction(caption, container);
        }
        action->setObjectName(name);
        action->setProperty(kGroup, group);
        // The stored path holds the names from the top level down to this element, joined by
        // commas.
        action->setProperty(kPath, path);
        container->insertAction(before, action);
        PluginLoader* loader = &m_loader;
        THaupt* haupt = &m_haupt;
        QObject::connect(action, &QAction::triggered, haupt, [loader, haupt, action] {
            // The chosen path: the item's name and those of its named parents, top level first.
            loader->Dispatch(pluginPathOf(action), haupt);
        });
        return action;
    }

    THaupt& m_haupt;
    PluginLoader& m_loader;
};

} // namespace

QString pluginPathOf(const QAction* action)
{
    return action ? action->property(kPath).toString() : QString();
}

// The top menus are named before any module loads, so that module paths can find them. An empty
// folder falls back to the program's Extern folder. Any exception is logged, and the function then
// returns 0.
int LinkExterne(THaupt& haupt, PluginLoader& loader, const QString& folder)
{
    try {
        nameTopMenus(haupt.menuBar());
        MenuBuilder builder(haupt, loader);
        PluginLoader::Environment env;
        env.app = qApp;
        env.screen = QGuiApplication::primaryScreen();
        env.mainWindow = &haupt;
        env.dataDir = programSettings().DatenDir;
        // The program's own log folder: the program folder may not be writable.
        env.logDir = programSettings().DatenDir + QStringLiteral("Log/");
        // Modules add menu paths through this callback, which forwards each call to the builder.
        env.addMenuPath = [&builder](const QString& raw, int group) { builder.addPath(raw, group); };
        return loader.LoadAll(folder.isEmpty() ? PluginLoader::ProgramExternFolder() : folder, env);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("LinkExterne ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError(QStringLiteral("LinkExterne"));
    }
    return 0;
}

} // namespace kw
