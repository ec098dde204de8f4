/*
 * Opening functions for the land windows, registered with the main window under the
 * "flurverwaltung" group. Each one either raises a matching open MDI window or, for the year-based
 * windows, first asks for a year and a selection in a modal dialog and returns nullptr when the
 * dialog is cancelled or nothing usable is chosen. New windows go into the MDI area through show,
 * which keeps the size the window set for itself.
 */
#include "gui/land/land_fenster.h"

#include "core/land/pachtvertraege_daten.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/evaluation/auswertungszeitraum2.h"
#include "gui/evaluation/kombi_auswahl.h"
#include "gui/land/flaechenverzeichnis.h"
#include "gui/land/flur_anbau_frucht.h"
#include "gui/land/pachtvertraege.h"
#include "gui/land/flurstueck_liste.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kw {

namespace {
// Returns the first MDI sub-window widget of type W that satisfies pred, restoring it if minimized
// and making it active; nullptr when none matches.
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
    // The size is read before the window is added, and the sub-window is then enlarged by 16×40
    // pixels so the content keeps that size; nothing is resized when addChild returns null.
    const QSize size = w->size();
    if (QMdiSubWindow* sub = haupt.addChild(w))
        sub->resize(size + QSize(16, 40));
}
} // namespace

TFlurStueckListe* openFlurstueckListe(THaupt& haupt, TSchlag5& field)
{
    // A list is identified by year, number and part, so a second request for the same field raises
    // the open list instead of making a second copy.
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

TFlaechenverzeichnis* openFlaechenverzeichnis(THaupt& haupt)
{
    tGesamt_Schlagdaten* store = haupt.store();
    if (!store)
        return nullptr;
    QStringList years;
    store->YearList(years);
    TAuswertungszeitraum2 dlg(&haupt);
    dlg.Setup(years, true, false);
    if (dlg.exec() != QDialog::Accepted)
        return nullptr;
    QStringList chosen;
    double from = 0, to = 0;
    dlg.GetSelection(chosen, from, to);
    if (chosen.isEmpty())
        return nullptr;
    // Only the first chosen year is used; the period values from and to are read but not used
    // here.
    const int jahr = chosen.first().toInt();
    const TOSchlaege* year = store->GetYear(jahr);
    if (!year)
        return nullptr;
    const QString caption = QStringLiteral("Flächenverzeichnis %1").arg(jahr);
    // The caption holds the year, so the search for an open window can only run after the year has
    // been chosen.
    if (auto* open = bringForward<TFlaechenverzeichnis>(haupt, [&](const TFlaechenverzeichnis& w) { return w.windowTitle() == caption; }))
        return open;
    auto* w = new TFlaechenverzeichnis;
    w->ShowYear(*year);
    show(haupt, w);
    return w;
}

TPachtvertraege* openPachtvertraege(THaupt& haupt)
{
    tGesamt_Schlagdaten* store = haupt.store();
    if (!store)
        return nullptr;
    QStringList years;
    store->YearsWithParcels(years);
    const QStringList lessors = TPachtvertraegeDaten::LessorChoice(*store, &VerpaechterListe());
    TKombiAuswahl dlg(store, &haupt);
    dlg.Setup(years, &lessors, true, false, QStringLiteral("Verpächter"));
    if (dlg.exec() != QDialog::Accepted)
        return nullptr;
    QStringList chosenYears, chosen;
    dlg.GetSelection(chosenYears, chosen);
    const TOSchlaege* year = chosenYears.isEmpty() ? nullptr : store->GetYear(chosenYears.first().toInt());
    if (!year)
        return nullptr;
    auto* w = new TPachtvertraege;
    // When Execute reports failure the window is deleted and never shown.
    if (!w->Execute(*year, chosen)) {
        delete w;
        return nullptr;
    }
    show(haupt, w);
    return w;
}

TFlurAnbauFrucht* openAnbauliste(THaupt& haupt)
{
    tGesamt_Schlagdaten* store = haupt.store();
    if (!store)
        return nullptr;
    QStringList years;
    store->YearList(years);
    TKombiAuswahl dlg(store, &haupt);
    dlg.Setup(years, nullptr, true, false, QStringLiteral("Frucht"));
    if (dlg.exec() != QDialog::Accepted)
        return nullptr;
    QStringList chosenYears, crops;
    dlg.GetSelection(chosenYears, crops);
    const TOSchlaege* year = chosenYears.isEmpty() ? nullptr : store->GetYear(chosenYears.first().toInt());
    // Nothing opens without a stored year and at least one chosen crop.
    if (!year || crops.isEmpty())
        return nullptr;
    auto* w = new TFlurAnbauFrucht;
    w->Execute(*year, crops, dlg.AllItemsChosen());
    show(haupt, w);
    return w;
}

void registerLandWindows()
{
    THaupt::registerWindow(QStringLiteral("flaechenverz"), QStringLiteral("flurverwaltung"), [](THaupt& h) { openFlaechenverzeichnis(h); });
    THaupt::registerWindow(QStringLiteral("pachtvertraege"), QStringLiteral("flurverwaltung"), [](THaupt& h) { openPachtvertraege(h); });
    THaupt::registerWindow(QStringLiteral("anbauliste"), QStringLiteral("flurverwaltung"), [](THaupt& h) { openAnbauliste(h); });
    // Field windows are opened for a given field, which is passed on to openFlurstueckListe.
    THaupt::registerFieldWindow(QStringLiteral("flurstuecke"), QStringLiteral("flurverwaltung"), [](THaupt& h, TSchlag5& f) { openFlurstueckListe(h, f); });
}

} // namespace kw
