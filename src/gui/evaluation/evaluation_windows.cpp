/*
 * Registers the evaluation menu ids with THaupt and opens their windows. Each opener asks the
 * needed selection dialogs, builds the window, hands the choice to its SetData, deletes the window
 * when SetData returns false, and otherwise adds it as an MDI child through show. Every selection
 * dialog goes through run, so a runner set with setEvaluationDialogRunner answers it instead of
 * exec. For contribution margin and costs, kind 2 means crops, kind 3 one crop with a variety and
 * kind 4 the farm; for comparisons, kind 1 asks a year range and kinds 2 and 3 years and one crop.
 */
#include "gui/evaluation/evaluation_windows.h"

#include "core/evaluation/betriebsmittel.h"
#include "core/store/multi_year_store.h"
#include "gui/evaluation/auswahlfenster.h"
#include "gui/evaluation/auswertung.h"
#include "gui/evaluation/auswertungszeitraum.h"
#include "gui/evaluation/auswertungszeitraum2.h"
#include "gui/evaluation/betriebsmittel_fenster.h"
#include "gui/evaluation/kombi_auswahl.h"
#include "gui/evaluation/kostenverteilung_fenster.h"
#include "gui/evaluation/vergleichen.h"
#include "gui/shell/haupt.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kw {

namespace {

// One function-local static for all openers; empty means exec.
std::function<int(QDialog&)>& runner()
{
    static std::function<int(QDialog&)> r;
    return r;
}

int run(QDialog& d)
{
    return runner() ? runner()(d) : d.exec();
}

// The size is read before addChild, and the sub-window is made 16 wider and 40 higher than the
// content, e.g. 720x480 gives 736x520. If addChild returns null, nothing is resized and the widget
// is still returned.
template <class W>
W* show(THaupt& haupt, W* w)
{
    const QSize size = w->size();
    if (QMdiSubWindow* sub = haupt.addChild(w))
        sub->resize(size + QSize(16, 40));
    return w;
}

QStringList yearsWithOperations(THaupt& haupt)
{
    // Empty without a store, so the dialogs then show no years.
    QStringList years;
    if (haupt.store()) {
        // The flat lists may predate operations added since; rebuild before asking.
        haupt.store()->AllOperations();
        haupt.store()->YearsWithOperations(years);
    }
    return years;
}

// Years and crops from TKombiAuswahl; false on Cancel or an empty choice.
bool chooseYearsAndCrops(THaupt& haupt, bool cropsMulti, bool yearsMulti, QStringList& years, QStringList& crops)
{
    TKombiAuswahl dlg(haupt.store(), &haupt);
    dlg.Setup(yearsWithOperations(haupt), nullptr, cropsMulti, yearsMulti, QStringLiteral("Frucht"));
    // cropsMulti and yearsMulti are passed on to Setup and decide whether several crops or years
    // can be chosen.
    if (run(dlg) != QDialog::Accepted)
        return false;
    dlg.GetSelection(years, crops);
    return !years.isEmpty() && !crops.isEmpty();
}

// The variety of a crop, through TAuswahlfenster; false on Cancel.
bool chooseVariety(THaupt& haupt, const QString& crop, QString& variety)
{
    QStringList varieties;
    if (haupt.store())
        haupt.store()->GetSortenliste(crop, varieties);
    TAuswahlfenster dlg(&haupt);
    dlg.Setup(varieties);
    if (run(dlg) != QDialog::Accepted)
        return false;
    variety = dlg.GetSelection();
    // An accepted dialog counts as a choice even if no variety was picked.
    return true;
}

bool chooseFarmYears(THaupt& haupt, QStringList& years)
{
    TAuswertungszeitraum2 dlg(&haupt);
    // Several years may be chosen and the saved-selection box stays hidden.
    dlg.Setup(yearsWithOperations(haupt), false, false);
    if (run(dlg) != QDialog::Accepted)
        return false;
    double from = 0, to = 0;
    dlg.GetSelection(years, from, to);
    // The farm evaluation works by harvest years; a date range gives none and opens nothing.
    return !years.isEmpty();
}

} // namespace

void setEvaluationDialogRunner(std::function<int(QDialog&)> r) { runner() = std::move(r); }

TAuswertung* openDBEinzelschlag(THaupt& haupt, TSchlag5& field)
{
    auto* w = new TAuswertung(haupt.store());
    w->ShowEinzelschlag(field);
    return show(haupt, w);
}

TAuswertung* openDB(THaupt& haupt, int kind)
{
    QStringList years, crops;
    QString variety;
    // Several years and several crops.
    if (kind == 2 && !chooseYearsAndCrops(haupt, true, true, years, crops))
        return nullptr;
    // One crop only; crops[0] exists because chooseYearsAndCrops returns false on an empty crop
    // list and the || stops there.
    if (kind == 3 && (!chooseYearsAndCrops(haupt, false, true, years, crops) || !chooseVariety(haupt, crops[0], variety)))
        return nullptr;
    if (kind == 4 && !chooseFarmYears(haupt, years))
        return nullptr;
    auto* w = new TAuswertung(haupt.store());
    // TAuswertung::SetData takes the crops before the years; TKostenverteilung::SetData below
    // takes years before crops.
    if (!w->SetData(kind, variety, crops, years)) {
        delete w;
        return nullptr;
    }
    return show(haupt, w);
}

TKostenverteilung* openKostenEinzelschlag(THaupt& haupt, TSchlag5& field)
{
    auto* w = new TKostenverteilung(haupt.store());
    // One field, kind 1, with its harvest year as the only year and no crops.
    if (!w->SetData(&field, 1, QString(), {QString::number(field.Erntejahr())}, {})) {
        delete w;
        return nullptr;
    }
    return show(haupt, w);
}

TKostenverteilung* openKosten(THaupt& haupt, int kind)
{
    QStringList years, crops;
    QString variety;
    if (kind == 2 && !chooseYearsAndCrops(haupt, true, true, years, crops))
        return nullptr;
    if (kind == 3 && (!chooseYearsAndCrops(haupt, false, true, years, crops) || !chooseVariety(haupt, crops[0], variety)))
        return nullptr;
    if (kind == 4 && !chooseFarmYears(haupt, years))
        return nullptr;
    auto* w = new TKostenverteilung(haupt.store());
    if (!w->SetData(nullptr, kind, variety, years, crops)) {
        delete w;
        return nullptr;
    }
    return show(haupt, w);
}

TVergleichen* openVergleich(THaupt& haupt, int kind)
{
    QStringList years, crops;
    if (kind == 1) {
        TAuswertungszeitraum dlg(&haupt);
        // Starts at the year shown and the one before: fixed years would show an empty chart on most farms.
        const int shown = haupt.Erntejahr() > 0 ? haupt.Erntejahr() : 2020;
        dlg.Setup(shown - 1, shown, false);
        if (run(dlg) != QDialog::Accepted)
            return nullptr;
        int von = 0, bis = 0;
        dlg.GetSelection(von, bis);
        // Lists each year from von to bis, e.g. 2019 to 2021 gives "2019", "2020", "2021"; at most
        // 200 years are added.
        for (int y = von; y <= bis && y - von < 200; ++y)
            years << QString::number(y);
    } else if (!chooseYearsAndCrops(haupt, false, kind == 2, years, crops)) {
        return nullptr;
    }
    auto* w = new TVergleichen(haupt.store());
    if (!w->SetData(kind, years, crops)) {
        delete w;
        return nullptr;
    }
    return show(haupt, w);
}

TBetriebsmittel* openBetriebsmittel(THaupt& haupt, int mode)
{
    // No selection dialog: the period is chosen inside the window.
    auto* w = new TBetriebsmittel(haupt.store());
    w->SetData(mode);
    return show(haupt, w);
}

// Each id maps to one opener and kind; the same opener serves a menu id with a different kind.
void registerEvaluationWindows()
{
    THaupt::registerFieldWindow(QStringLiteral("db.einzelschlag"), QStringLiteral("deckungsbeitrag"),
                                [](THaupt& h, TSchlag5& f) { openDBEinzelschlag(h, f); });
    THaupt::registerWindow(QStringLiteral("db.frucht"), QStringLiteral("deckungsbeitrag"), [](THaupt& h) { openDB(h, 2); });
    THaupt::registerWindow(QStringLiteral("db.sorte"), QStringLiteral("deckungsbeitrag"), [](THaupt& h) { openDB(h, 3); });
    THaupt::registerWindow(QStringLiteral("db.betrieb"), QStringLiteral("deckungsbeitrag"), [](THaupt& h) { openDB(h, 4); });
    THaupt::registerFieldWindow(QStringLiteral("kosten.einzelschlag"), QStringLiteral("kostenverteilung"),
                                [](THaupt& h, TSchlag5& f) { openKostenEinzelschlag(h, f); });
    THaupt::registerWindow(QStringLiteral("kosten.frucht"), QStringLiteral("kostenverteilung"), [](THaupt& h) { openKosten(h, 2); });
    THaupt::registerWindow(QStringLiteral("kosten.sorte"), QStringLiteral("kostenverteilung"), [](THaupt& h) { openKosten(h, 3); });
    THaupt::registerWindow(QStringLiteral("kosten.betrieb"), QStringLiteral("kostenverteilung"), [](THaupt& h) { openKosten(h, 4); });
    THaupt::registerWindow(QStringLiteral("vergleich.frucht"), QStringLiteral("kostenverteilung"), [](THaupt& h) { openVergleich(h, 1); });
    THaupt::registerWindow(QStringLiteral("vergleich.sorte"), QStringLiteral("kostenverteilung"), [](THaupt& h) { openVergleich(h, 2); });
    THaupt::registerWindow(QStringLiteral("vergleich.schlag"), QStringLiteral("kostenverteilung"), [](THaupt& h) { openVergleich(h, 3); });
    THaupt::registerWindow(QStringLiteral("betriebsmittel.duenger"), QStringLiteral("betriebsmittel"), [](THaupt& h) { openBetriebsmittel(h, bmDuenger); });
    THaupt::registerWindow(QStringLiteral("betriebsmittel.saatgut"), QStringLiteral("betriebsmittel"), [](THaupt& h) { openBetriebsmittel(h, bmSaatgut); });
    THaupt::registerWindow(QStringLiteral("betriebsmittel.pflanzenschutz"), QStringLiteral("betriebsmittel"),
                           [](THaupt& h) { openBetriebsmittel(h, bmPflanzenschutz); });
    THaupt::registerWindow(QStringLiteral("betriebsmittel.maschinen"), QStringLiteral("betriebsmittel"),
                           [](THaupt& h) { openBetriebsmittel(h, bmMaschinen); });
}

} // namespace kw
