/*
 * Registers three fertiliser windows with the main window; each opener does nothing without a
 * store, builds its window on that store and sizes it through openSized. openSized clamps the
 * wanted size to the MDI viewport and moves the window to the top left corner. The field plan is
 * only added when Oeffne accepts the picked field's number, part and harvest year. The spreading
 * list starts reading on a zero-delay timer, after it has been added and sized.
 */
#include "gui/fertiliser/duengung_fenster.h"

#include "core/store/field_record.h"
#include "gui/fertiliser/duenge_bedarf_fenster.h"
#include "gui/fertiliser/duenge_planung_fenster.h"
#include "gui/shell/haupt.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <QTimer>

namespace kw {

namespace {

// The windows are wide tables: they open as large as the area allows.
void openSized(THaupt& h, MdiChild* w, QSize want)
{
    QMdiSubWindow* sub = h.addChild(w);
    // Without a sub-window or an MDI area there is nothing to measure, so the child keeps the size
    // it had.
    if (!sub || !h.mdiArea())
        return;
    const QSize area = h.mdiArea()->viewport()->size();
    // Each side is clamped on its own: wanting 1150 x 780 in a 1000 x 900 viewport gives 1000 x
    // 780.
    sub->resize(std::min(want.width(), area.width()), std::min(want.height(), area.height()));
    sub->move(0, 0);
}

} // namespace

void registerDuengungWindows()
{
    THaupt::registerWindow(QStringLiteral("bedarfsermittlung"), QStringLiteral("duengebedarf"), [](THaupt& h) {
        if (!h.store())
            return;
        openSized(h, new TDuengeBedarf(*h.store()), QSize(1150, 560));
    });
    THaupt::registerFieldWindow(QStringLiteral("duengeplanung"), QStringLiteral("duengeplanung"), [](THaupt& h, TSchlag5& f) {
        if (!h.store())
            return;
        auto* w = new TDPlanungN(*h.store());
        // A plan that cannot be opened for the field is deleted before it is added, so no empty
        // window remains.
        if (!w->Oeffne(f.SchlagNr(), f.Teil(), f.Erntejahr())) {
            delete w;
            return;
        }
        openSized(h, w, QSize(1150, 780));
    });
    THaupt::registerWindow(QStringLiteral("ausbringeliste"), QStringLiteral("duengeplanung"), [](THaupt& h) {
        if (!h.store())
            return;
        auto* w = new TDPlanSumme(*h.store());
        openSized(h, w, QSize(760, 440));
        // The list reads the plans once it is shown; without any it closes again.
        QTimer::singleShot(0, w, [w] { w->JahrLesen(); });
    });
}

} // namespace kw
