/*
 * Registers the three record windows in the main window's registry under one handbook anchor. Each
 * factory opens its window on the main window's current harvest year and adds it as a child, and
 * does nothing while no store is open.
 */
#include "gui/records/records_windows.h"

#include "gui/records/duenge_doku_fenster.h"
#include "gui/records/duev_jahr_fenster.h"
#include "gui/records/psm_aufzeichnung_fenster.h"
#include "gui/shell/haupt.h"

namespace kw {

void registerRecordWindows()
{
    const QString anchor = QStringLiteral("aufzeichnungen");
    THaupt::registerWindow(QStringLiteral("psm_aufzeichnung"), anchor, [](THaupt& h) {
        if (h.store())
            h.addChild(new TPsmAufzeichnungFenster(*h.store(), h.Erntejahr()));
    });
    THaupt::registerWindow(QStringLiteral("duenge_doku"), anchor, [](THaupt& h) {
        if (h.store())
            h.addChild(new TDuengeDokuFenster(*h.store(), h.Erntejahr()));
    });
    THaupt::registerWindow(QStringLiteral("duev_jahr"), anchor, [](THaupt& h) {
        if (h.store())
            h.addChild(new TDuevJahrFenster(*h.store(), h.Erntejahr()));
    });
}

} // namespace kw
