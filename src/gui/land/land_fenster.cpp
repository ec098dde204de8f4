#include "gui/land/land_fenster.h"

#include "core/store/field_record.h"
#include "gui/land/flurstueck_liste.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kw {

namespace {
template <class W, class Pred>
W* bringForward(THaupt& haupt, Pred pred)
{
    for (QMdiSubWindow* sub : haupt.mdiArea()->subWindowList()) {
        auto* w = qobject_cast<W*>(sub->widget());
        if (w && pred(*w)) {
            if (sub->isMinimized())
                sub->showNormal();
            haupt.mdiArea()->setActiveSubWindow(sub);
            sub->raise();
            return w;
        }
    }
    return nullptr;
}

void show(THaupt& haupt, MdiChild* w)
{
    const QSize size = w->size();
    if (QMdiSubWindow* sub = haupt.addChild(w))
        sub->resize(size + QSize(16, 40));
}
} // namespace

TFlurStueckListe* openFlurstueckListe(THaupt& haupt, TSchlag5& field)
{
    const int jahr = field.Erntejahr(), nr = field.SchlagNr(), teil = field.Teil();
    if (auto* open = bringForward<TFlurStueckListe>(haupt, [&](const TFlurStueckListe& w) {
            return w.Daten().Jahr() == jahr && w.Daten().SchlagNr() == nr && w.Daten().Teil() == teil;
        }))
        return open;
    auto* w = new TFlurStueckListe(haupt.store());
    w->SetSchlag(field);
    // The field list shows the new area; it is the context, so nothing runs once it is gone.
    if (FieldListPanel* list = haupt.fieldList())
        QObject::connect(w, &QObject::destroyed, list, [list] {
            list->recomputeSum();
            list->SchlagGrid()->viewport()->update();
        });
    show(haupt, w);
    return w;
}

void registerLandWindows()
{
    THaupt::registerFieldWindow(QStringLiteral("flurstuecke"), [](THaupt& h, TSchlag5& f) { openFlurstueckListe(h, f); });
}

} // namespace kw
