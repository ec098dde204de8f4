/*
 * Registers the three map windows with the main window under their keys and opens the field map so
 * that an existing one is reused. Both boundary dialogs run modally for the main window's current
 * year.
 */
#include "gui/map/map_windows.h"

#include "core/base/log.h"
#include "gui/map/grenzen_export_dialog.h"
#include "gui/map/grenzen_import_dialog.h"
#include "gui/map/schlagkarte.h"
#include "gui/shell/haupt.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kw {

// The loop returns on the first map found among the main window's children, bringing its MDI
// subwindow to the front when it has one; only when none exists is a new map made and shown for
// the current year.
TSchlagkarte* openSchlagkarte(THaupt& haupt)
{
    for (TSchlagkarte* open : haupt.findChildren<TSchlagkarte*>()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
            sub->mdiArea()->setActiveSubWindow(sub);
        return open;
    }
    auto* w = new TSchlagkarte(haupt);
    haupt.addChild(w);
    w->showYear(haupt.Erntejahr());
    return w;
}

void registerMapWindows()
{
    THaupt::registerWindow(QStringLiteral("schlagkarte"), QStringLiteral("schlagkarte"), [](THaupt& h) { openSchlagkarte(h); });
    THaupt::registerWindow(QStringLiteral("grenzen_import"), QStringLiteral("schlagkarte"), [](THaupt& h) {
        LogCall(QStringLiteral("[Schlaggrenzen importieren] Start"));
        // The dialog lives on the stack and is destroyed when exec returns.
        TGrenzenImport dlg(h, h.Erntejahr(), &h);
        dlg.exec();
    });
    THaupt::registerWindow(QStringLiteral("grenzen_export"), QStringLiteral("schlagkarte"), [](THaupt& h) {
        TGrenzenExport dlg(h, h.Erntejahr(), &h);
        dlg.exec();
    });
}

} // namespace kw
