/*
 * Maps each HilfslistenFenster value to its window class and opens windows in the main window's
 * MDI area. An open list window is found by its subwindow title and brought forward; otherwise a
 * new window is created and added. It also registers these openers, plus the user dialog, under
 * menu ids with the main window.
 */
#include "gui/lists/hilfslisten_fenster.h"

#include "gui/lists/anwender_dialog.h"
#include "gui/lists/hilfsliste_dng.h"
#include "gui/lists/hilfsliste_frt.h"
#include "gui/lists/hilfsliste_mas.h"
#include "gui/lists/hilfsliste_psm.h"
#include "gui/lists/hilfsliste_slp.h"
#include "gui/lists/hilfsliste_sol.h"
#include "gui/lists/hilfsliste_vrp.h"
#include "gui/shell/haupt.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kw {

// Takes the caption from the static caption() of the matching window class, so that lookup and
// window agree.
QString hilfslistenCaption(HilfslistenFenster kind)
{
    switch (kind) {
    case HilfslistenFenster::Duenger: return THilfslisteDNG::caption();
    case HilfslistenFenster::Pflanzenschutz: return THilfslistePSM::caption();
    case HilfslistenFenster::Fruechte: return THilfslisteFRT::caption();
    case HilfslistenFenster::Maschinen: return THilfslisteMAS::caption();
    case HilfslistenFenster::Schlepper: return THilfslisteSLP::caption();
    case HilfslistenFenster::Sonstiges: return THilfslisteSOL::caption();
    case HilfslistenFenster::Verpaechter: return THilfsListeVRP::caption();
    }
    // Returned only for values outside the enum.
    return QString();
}

THilfslisteBase* openHilfsliste(THaupt& haupt, HilfslistenFenster kind)
{
    const QString caption = hilfslistenCaption(kind);
    // A subwindow matches only when its widget is a THilfslisteBase and its title equals the
    // caption, so other windows with the same title are passed over.
    const auto subs = haupt.mdiArea()->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        auto* w = qobject_cast<THilfslisteBase*>(sub->widget());
        if (w && sub->windowTitle() == caption) {
            // A minimized window is restored before it is activated, so that it is actually shown.
            if (sub->isMinimized())
                sub->showNormal();
            haupt.mdiArea()->setActiveSubWindow(sub);
            sub->raise();
            return w;
        }
    }
    THilfslisteBase* w = nullptr;
    switch (kind) {
    case HilfslistenFenster::Duenger: w = new THilfslisteDNG; break;
    case HilfslistenFenster::Pflanzenschutz: w = new THilfslistePSM; break;
    case HilfslistenFenster::Fruechte: w = new THilfslisteFRT; break;
    case HilfslistenFenster::Maschinen: w = new THilfslisteMAS; break;
    case HilfslistenFenster::Schlepper: w = new THilfslisteSLP; break;
    case HilfslistenFenster::Sonstiges: w = new THilfslisteSOL; break;
    case HilfslistenFenster::Verpaechter: w = new THilfsListeVRP; break;
    }
    // The size is taken before addChild. The subwindow then gets 16 pixels more width and 40 more
    // height for its frame: a 600x400 list gives a 616x440 subwindow. If addChild returns null, no
    // resize happens, but the window is still returned.
    const QSize size = w->size();
    QMdiSubWindow* sub = haupt.addChild(w);
    if (sub)
        sub->resize(size + QSize(16, 40));
    return w;
}

void openAnwenderDialog(THaupt& haupt)
{
    // The dialog lives on the stack and runs modally over the main window; it returns only once
    // closed.
    TAnwenderlisteDlg dlg(&haupt);
    dlg.exec();
}

void registerHilfslistenWindows()
{
    // Each menu id is paired with the list kind it opens; the ids match those documented in the
    // header.
    const struct {
        const char* id;
        HilfslistenFenster kind;
    } entries[] = {
        {"liste.duengemittel", HilfslistenFenster::Duenger}, {"liste.pflanzenschutz", HilfslistenFenster::Pflanzenschutz},
        {"liste.fruechte", HilfslistenFenster::Fruechte},     {"liste.maschinen", HilfslistenFenster::Maschinen},
        {"liste.schlepper", HilfslistenFenster::Schlepper},   {"liste.sonstiges", HilfslistenFenster::Sonstiges},
        {"liste.verpaechter", HilfslistenFenster::Verpaechter},
    };
    for (const auto& e : entries) {
        // kind is copied into the lambda, so each stored opener keeps its own list kind after the
        // loop ends.
        const HilfslistenFenster kind = e.kind;
        THaupt::registerWindow(QString::fromLatin1(e.id), QStringLiteral("hilfslisten"), [kind](THaupt& h) { openHilfsliste(h, kind); });
    }
    // The user dialog is registered separately, with "anwender" as its second argument.
    THaupt::registerWindow(QStringLiteral("anwender"), QStringLiteral("anwender"), [](THaupt& h) { openAnwenderDialog(h); });
}

} // namespace kw
