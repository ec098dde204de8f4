#pragma once
// The main window's side of the plug-in modules: names of the top-level menus the modules refer to
// ("Schlag1" ... "Optionen1"), the menu items built from their answers, and choosing such an item.

#include <QString>

class QAction;

namespace kw {

class THaupt;
class PluginLoader;

// Loads the modules of folder (by default the program's "Extern" folder) and adds their menu items to the
// main menu. The loader must outlive the main window: its libraries are released after the window is gone.
// Returns the number of modules loaded; any error is logged as "LinkExterne".
int LinkExterne(THaupt& haupt, PluginLoader& loader, const QString& folder = QString());

// The names path of a plug-in menu item ("Optionen1,TestA1"); empty for other items.
QString pluginPathOf(const QAction* action);

} // namespace kw
