/*
 * Drives the evaluation windows through the main window's menu ids over a two-year farm. SetUp
 * fills 2024 and 2025 with two fields each and gives every field the same four booked operations.
 * It then opens 2025 and routes every evaluation dialog through answerDialog, which records the
 * dialog's title and either runs customAnswer or takes the first crop offered. Tests read the
 * active MDI subwindow through active<W> and check captions, that refused choices open nothing,
 * grid clicks and their breakdowns, chart content across reactivation, and the cost pie and
 * consumption windows. TearDown clears the dialog and sub-window runners so no hook outlives its
 * test.
 */
#include "../shell/haupt_test_support.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/evaluation/db_aufschluesselung.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/evaluation/auswahlfenster.h"
#include "gui/evaluation/auswertung.h"
#include "gui/evaluation/auswertung_sub.h"
#include "gui/evaluation/auswertungszeitraum.h"
#include "gui/evaluation/auswertungszeitraum2.h"
#include "gui/evaluation/betriebsmittel_fenster.h"
#include "gui/evaluation/betriebsmittel_sub.h"
#include "gui/evaluation/evaluation_windows.h"
#include "gui/evaluation/kombi_auswahl.h"
#include "gui/evaluation/kostenverteilung_fenster.h"
#include "gui/evaluation/vergleichen.h"
#include "app/composition_root.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QRadioButton>
#include <QTest>

namespace kw {
namespace {

using testing::HauptFixture;

class EvaluationWindows : public HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        registerProgramWindows();
        // Hofkoppel goes from Weizen to Raps and Sandkamp from Gerste to Weizen, so the crops
        // across both years are Weizen, Gerste and Raps, the three bars the comparison test
        // expects.
        addYear(2024, {{1, 1, "Hofkoppel", "Weizen", "Julius", 2.0}, {2, 1, "Sandkamp", "Gerste", "", 3.0}});
        addYear(2025, {{1, 1, "Hofkoppel", "Raps", "", 2.0}, {2, 1, "Sandkamp", "Weizen", "Julius", 3.0}});
        // Both years get their operations before openWindow(2025), so a comparison over 2024 and
        // 2025 finds data in each year.
        for (int j : {2024, 2025})
            for (const auto& f : *store->GetYear(j))
                addLines(*f);
        openWindow(2025);
        // Every dialog the evaluation code would run modally is handed to answerDialog instead, so
        // no test waits for user input.
        setEvaluationDialogRunner([this](QDialog& d) { return answerDialog(d); });
    }
    void TearDown() override
    {
        // These runners are static, so resetting them keeps one test's hooks from answering
        // another test's dialogs or catching its sub-windows.
        setEvaluationDialogRunner({});
        TAuswertung::setSubRunner({});
        TBetriebsmittel::setSubRunner({});
        HauptFixture::TearDown();
    }

    // Adds fertiliser, sowing, plant protection and harvest to one field, each booked, sized to
    // the field's area and dated in its harvest year. Sowing and harvest carry the field's crop as
    // their name, and only the fertiliser has a machine with a cost per hectare.
    static void addLines(TSchlag5& f)
    {
        const QString crop = f.AnbauFrucht();
        // The operation is built, then set fills the kind-specific values, and only then is it
        // moved into the field's list, which owns it afterwards.
        const auto add = [&f](int art, const std::function<void(toArb&)>& set) {
            auto op = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
            op->setBelegt(true);
            op->setTFGroesse(f.Flaeche());
            op->setDatum(DateToDouble(QDate(f.Erntejahr(), 4, 1)));
            set(*op);
            f.Arbeiten.Add(std::move(op));
        };
        add(aGRD, [](toArb& a) { a.setBezeichnung(QStringLiteral("KAS")); a.setMenge(3); a.setEinh(eDt); a.setPEinh(eDt); a.setPreis(30); a.setMaschine(QStringLiteral("Streuer")); a.setMKostenHa(8); });
        add(aSAT, [&](toArb& a) { a.setBezeichnung(crop); a.setSatSorte(f.Sorte()); a.setMenge(1.5); a.setEinh(eDt); a.setPEinh(eDt); a.setPreis(60); });
        add(aPFS, [](toArb& a) { a.setBezeichnung(QStringLiteral("Herbizid X")); a.setMenge(1); a.setEinh(eL); a.setPEinh(eL); a.setPreis(25); a.setPSMTyp(1); });
        add(aERN, [&](toArb& a) { a.setBezeichnung(crop); a.setMenge(75); a.setEinh(eDt); a.setPEinh(eDt); a.setPreis(21); a.setQualitaet(12); });
    }

    // Answers the selection dialogs: the last year(s) and the first crop are taken.
    std::function<void(QDialog&)> customAnswer;
    // Titles of every dialog answerDialog was given, in the order they came.
    QStringList dialogs;
    int answerDialog(QDialog& d)
    {
        dialogs << d.windowTitle();
        // A custom answer must accept or reject the dialog itself; that result is passed back as
        // the dialog's outcome.
        if (customAnswer) {
            customAnswer(d);
            return d.result();
        }
        // For the combined choice, a real click ticks the first item before accepting; with no
        // item to tick the dialog is rejected, as a user who could choose nothing would cancel.
        if (auto* k = qobject_cast<TKombiAuswahl*>(&d)) {
            if (k->ItemList->count() == 0)
                return QDialog::Rejected;
            QTest::mouseClick(k->ItemList->viewport(), Qt::LeftButton, {},
                              k->ItemList->visualItemRect(k->ItemList->item(0)).center());
            k->accept();
            return k->result();
        }
        // Every other dialog is accepted with the values it preselects.
        d.accept();
        return QDialog::Accepted;
    }

    template <class W>
    W* active()
    {
        // Null both when no subwindow is active and when the active one holds another widget type,
        // so callers can assert on the result.
        QMdiSubWindow* sub = haupt->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<W*>(sub->widget()) : nullptr;
    }
};

TEST_F(EvaluationWindows, EveryMenuIdOpensItsWindow)
{
    // Captions are compared exactly, spaces included; Raps appears because answerDialog ticks the
    // first crop listed for 2025.
    const struct {
        const char* id;
        const char* caption;
    } cases[] = {
        {"db.frucht", "Deckungsbeitrag   Raps  2025"},
        {"db.sorte", "Deckungsbeitrag   Raps    "},
        {"db.betrieb", "Deckungsbeitrag   Betrieb   2025"},
        {"kosten.frucht", "Kostenverteilung   Raps   2025"},
        {"kosten.betrieb", "Kostenverteilung Betrieb      2025"},
        {"vergleich.frucht", "Frucht-Vergleich    2024, 2025"}, // the year shown and the one before
        {"vergleich.sorte", "Sortenvergleich Raps   2025"},
        {"vergleich.schlag", "Schlagvergleich Raps   2025"},
        {"betriebsmittel.duenger", "Verbrauch Düngemittel Erntejahr 2025"},
        {"betriebsmittel.saatgut", "Verbrauch Saatgut Erntejahr 2025"},
        {"betriebsmittel.pflanzenschutz", "Verbrauch Pflanzenschutzmittel Erntejahr 2025"},
        {"betriebsmittel.maschinen", "Maschineneinsatz Erntejahr 2025"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(THaupt::hasOpener(QString::fromLatin1(c.id))) << c.id;
        // Each id must add exactly one child and make it active, so the caption read below belongs
        // to the window just opened.
        const int before = haupt->childCount();
        haupt->runMenuId(QString::fromLatin1(c.id));
        QApplication::processEvents();
        EXPECT_EQ(haupt->childCount(), before + 1) << c.id;
        QMdiSubWindow* sub = haupt->mdiArea()->activeSubWindow();
        ASSERT_TRUE(sub) << c.id;
        EXPECT_EQ(sub->windowTitle(), QString::fromUtf8(c.caption)) << c.id;
    }
    // These ids open nothing at first: they put the main window into field picking, and activating
    // row 1 in the panel opens the window and ends picking.
    for (const char* id : {"db.einzelschlag", "kosten.einzelschlag"}) {
        haupt->runMenuId(QString::fromLatin1(id));
        EXPECT_TRUE(haupt->pickingField()) << id;
        const int before = haupt->childCount();
        Q_EMIT panel().rowActivated(1, false);
        QApplication::processEvents();
        EXPECT_EQ(haupt->childCount(), before + 1) << id;
        EXPECT_FALSE(haupt->pickingField());
    }
    EXPECT_EQ(haupt->mdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("Kostenverteilung"));
}

TEST_F(EvaluationWindows, NoWindowWithoutYearOrCrop)
{
    // Rejecting every dialog must leave all these ids without a window, kosten.sorte included.
    customAnswer = [](QDialog& d) { d.reject(); };
    for (const char* id : {"db.frucht", "db.sorte", "db.betrieb", "kosten.frucht", "kosten.sorte", "kosten.betrieb",
                           "vergleich.frucht", "vergleich.sorte", "vergleich.schlag"})
        haupt->runMenuId(QString::fromLatin1(id));
    EXPECT_EQ(haupt->childCount(), 0);
    // A date range in the farm dialog gives no harvest year: nothing opens.
    customAnswer = [](QDialog& d) {
        if (auto* z = qobject_cast<TAuswertungszeitraum2*>(&d))
            z->ZeitraumRadio->setChecked(true);
        d.accept();
    };
    haupt->runMenuId(QStringLiteral("db.betrieb"));
    EXPECT_EQ(haupt->childCount(), 0);
}

TEST_F(EvaluationWindows, MarginGridClicksAndBreakdowns)
{
    haupt->runMenuId(QStringLiteral("db.betrieb"));
    auto* w = active<TAuswertung>();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->PFSDetail->isChecked()); // expansions off at opening
    EXPECT_FALSE(w->ERNDetail->isEnabled());
    EXPECT_TRUE(w->Grid->isRowHidden(5 - 1));
    // Clicking column 0 of row index 4 checks the plant-protection expansion, shows that row and
    // turns the cell's marker to [-].
    w->CellClicked(0, 4);
    EXPECT_TRUE(w->PFSDetail->isChecked());
    EXPECT_FALSE(w->Grid->isRowHidden(5 - 1)); // Herbizide shown
    EXPECT_EQ(w->Grid->Cells(0, 4), QStringLiteral("                    [-]"));

    QStringList shown;
    int rows = 0;
    // Instead of showing each breakdown, the runner records its title and its data rows, the row
    // count minus the header row.
    TAuswertung::setSubRunner([&](TAuswertungSub& s) {
        shown << s.windowTitle();
        rows = s.Grid->RowCount() - 1;
    });
    w->CellClicked(6, 3);
    EXPECT_EQ(shown.value(0), QStringLiteral("Aufschlüsselung Düngemittel"));
    // Two rows, matching the two 2025 fields with one KAS application each.
    EXPECT_EQ(rows, 2);
    w->CellClicked(6, 11);
    EXPECT_EQ(shown.value(1), QStringLiteral("Aufschlüsselung Maschinen"));
    w->CellClicked(6, 7); // Insektizide: nothing behind it
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(messages.value(0), QStringLiteral("Hierzu liegen keine Einzelinformationen vor"));
    w->CellClicked(6, 9); // Nematizide: no breakdown at all
    // One message still: the Nematizide cell raises neither a window nor the message.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(EvaluationWindows, ComparisonKeepsItsBarsOnReactivation)
{
    // The period dialog is set to 2024 to 2025 before it is accepted, so the comparison spans both
    // years.
    customAnswer = [](QDialog& d) {
        if (auto* z = qobject_cast<TAuswertungszeitraum*>(&d))
            z->Setup(2024, 2025, false);
        d.accept();
    };
    haupt->runMenuId(QStringLiteral("vergleich.frucht"));
    auto* v = active<TVergleichen>();
    ASSERT_TRUE(v);
    // Counts the values of the first bar set, or gives -1 when the first series is not a bar
    // series, so a chart rebuilt without bars fails the count.
    const auto bars = [v] {
        auto* series = qobject_cast<QBarSeries*>(v->ChartView->chart()->series().value(0));
        return series ? series->barSets().value(0)->count() : -1;
    };
    EXPECT_EQ(bars(), 3); // Weizen, Gerste, Raps
    const double ertrag = qobject_cast<QBarSeries*>(v->ChartView->chart()->series().value(0))->barSets().value(0)->at(0);
    // Opening another window and activating the comparison again must not clear or recompute its
    // bars; the kept first value proves it.
    haupt->runMenuId(QStringLiteral("betriebsmittel.duenger"));
    haupt->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(v->parentWidget()));
    QApplication::processEvents();
    EXPECT_EQ(bars(), 3);
    EXPECT_DOUBLE_EQ(qobject_cast<QBarSeries*>(v->ChartView->chart()->series().value(0))->barSets().value(0)->at(0), ertrag);
    v->SetModus(3);
    EXPECT_EQ(v->ChartView->chart()->title(), QStringLiteral("Deckungsbeitrag"));
    EXPECT_EQ(qobject_cast<QBarSeries*>(v->ChartView->chart()->series().value(0))->barSets().value(0)->label(),
              QStringLiteral("Deckungsbeitrag"));
    haupt->routeClose();
    QApplication::processEvents();
    // The mode chosen last is the next comparison's.
    customAnswer = {};
    haupt->runMenuId(QStringLiteral("vergleich.sorte"));
    auto* v2 = active<TVergleichen>();
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->Modus(), 3);
    // The mode carries over to the next comparison, as checked above, so mode 1 is set back before
    // the test ends.
    v2->SetModus(1);
}

TEST_F(EvaluationWindows, CostPieAndConsumptionBreakdown)
{
    haupt->runMenuId(QStringLiteral("kosten.betrieb"));
    auto* k = active<TKostenverteilung>();
    ASSERT_TRUE(k);
    auto* pie = qobject_cast<QPieSeries*>(k->ChartView->chart()->series().value(0));
    ASSERT_TRUE(pie);
    // The slice count is checked against the cost groups the four operations produce.
    EXPECT_EQ(pie->count(), 3); // fertilisation, sowing, plant protection; no tillage or harvest costs
    EXPECT_TRUE(k->DreiD->isChecked());

    haupt->runMenuId(QStringLiteral("betriebsmittel.duenger"));
    auto* b = active<TBetriebsmittel>();
    ASSERT_TRUE(b);
    // A header row plus one row for KAS, the only fertiliser booked.
    EXPECT_EQ(b->Stringgrid1->RowCount(), 2);
    EXPECT_EQ(b->Stringgrid1->Cells(0, 1), QStringLiteral("KAS"));
    QString caption;
    int subRows = 0;
    TBetriebsmittel::setSubRunner([&](TBetriebsmittelSub& s) {
        caption = s.windowTitle();
        subRows = s.Grid->RowCount() - 1;
    });
    // Row 1 in the last column opens the KAS breakdown, whose two rows match the two 2025 fields.
    b->CellClicked(b->Stringgrid1->ColCount() - 1, 1);
    EXPECT_EQ(caption, QStringLiteral("Aufschlüsselung KAS"));
    EXPECT_EQ(subRows, 2);
    // Changing the year box retitles the window; choosing a date range disables the year box.
    b->JahrBox->setCurrentText(QStringLiteral("2024"));
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Verbrauch Düngemittel Erntejahr 2024"));
    b->ZeitraumRadio->setChecked(true);
    EXPECT_FALSE(b->JahrBox->isEnabled());
}

} // namespace
} // namespace kw
