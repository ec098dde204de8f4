// The requirement window, the fertiliser plan and the spreading list, driven through the main window.

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/fertiliser/duenge_bedarf_fenster.h"
#include "gui/fertiliser/duenge_planung_fenster.h"
#include "gui/fertiliser/erwartung_ernte_fenster.h"
#include "app/composition_root.h"
#include "../shell/haupt_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace kw {
namespace {

// Turns a calendar date into the double date value that the work records store.
double day(int y, int m, int d) { return DateToDouble(QDate(y, m, d)); }

// Every test starts with year 2024 open. Weizen and Gerste are in the crop list, and KAS and
// Guelle in the fertiliser list. Each 2023 field has a Weizen harvest of 85, and 2024 field 1 has
// an N-min sample.
class DuengungGui : public testing::HauptFixture {
protected:
    void SetUp() override
    {
        // The program windows are registered before the base SetUp runs; the tests open them by
        // menu id.
        registerProgramWindows();
        HauptFixture::SetUp();
        // The fixed date 1 March 2024 shows up in the saved plan title "vom 01.03.2024", and
        // TearDown lifts it again.
        setToday(QDate(2024, 3, 1));
        // The crop and fertiliser lists are reached through free functions, so they are cleared
        // here and in TearDown to keep entries from carrying over between tests.
        FruchtListe().Clear();
        DuengerListe().Clear();
        auto w = std::make_unique<toFRT>();
        w->setName(QStringLiteral("Weizen"));
        // With this requirement of 230, the requirement test expects field 1 to show 230 + 5 - 45
        // = 190, given its expected yield of 85 and its N-min sum of 45.
        w->setNBedarf(230);
        w->setNiveau(80);
        w->setErtragStep(10);
        w->setErtragNZu(10);
        w->setErtragNAb(15);
        w->setNminTiefe(90);
        w->setEntzugHaupt(nsP2O5, 0.8);
        w->setAktiv(true);
        FruchtListe().Add(std::move(w));
        auto g = std::make_unique<toFRT>();
        g->setName(QStringLiteral("Gerste"));
        g->setNBedarf(180);
        g->setNiveau(70);
        g->setNminTiefe(60);
        g->setAktiv(true);
        FruchtListe().Add(std::move(g));
        // KAS is given 27 N per kg unit and Guelle 0.4 per m3, both priced per dt. The plan test
        // subtracts exactly these contents.
        for (const auto& [name, n, einh] : {std::tuple{"KAS", 27.0, eKg}, std::tuple{"Guelle", 0.4, eM3}}) {
            auto d = std::make_unique<toDNG>();
            d->setName(QString::fromLatin1(name));
            d->setGehalte(nsN, n);
            d->setEinheit(std::uint8_t(einh));
            d->setPreisEinheit(eDt);
            d->setPreis(30);
            d->setUmrechnungsfaktor(1.0);
            d->setAktiv(true);
            DuengerListe().Add(std::move(d));
        }
        // In 2023 there are two Weizen fields, which supply the previous-year harvest. In 2024 the
        // Gerste field "Wiese" is added, so the requirement window lists three rows.
        addYear(2023, {{1, 1, "Breite", "Weizen", "", 10}, {2, 1, "Ecke", "Weizen", "", 5}});
        TOSchlaege* y = addYear(2024, {{1, 1, "Breite", "Weizen", "", 10}, {2, 1, "Ecke", "Weizen", "", 5},
                                       {3, 1, "Wiese", "Gerste", "", 3}});
        // Every 2023 field gets a Weizen harvest of 85 dt dated 1 Aug 2023. Both the requirement
        // row and the plan read this back as the expected yield of 85.
        for (const auto& f : *store->GetYear(2023)) {
            auto h = std::make_unique<toArb>(aERN, false, f->Teil(), f->SchlagNr(), 2023);
            h->setBelegt(true);
            h->setBezeichnung(QStringLiteral("Weizen"));
            h->setMenge(85);
            h->setEinh(eDt);
            h->setDatum(day(2023, 8, 1));
            f->Arbeiten.Add(std::move(h));
        }
        // The three layer values 20 + 15 + 10 add up to the N-min of 45 that the windows show for
        // field 1. The other 2024 fields have no sample.
        auto n = std::make_unique<toArb>(aGRD, false, 1, 1, 2024);
        n->setBelegt(true);
        n->setNMin(true);
        n->setBezeichnung(QStringLiteral("N-min Untersuchung"));
        n->setDatum(day(2024, 2, 15));
        n->SetNMin(0, 20);
        n->SetNMin(1, 15);
        n->SetNMin(2, 10);
        // at(0) is Breite, field 1 of 2024.
        y->at(0)->Arbeiten.Add(std::move(n));
        openWindow(2024);
    }
    void TearDown() override
    {
        // The hook is reset because a test installs a lambda that captures its locals by
        // reference, and that lambda must not outlive the test.
        TDuengeBedarf::setOpenFileChooser({});
        HauptFixture::TearDown();
        FruchtListe().Clear();
        DuengerListe().Clear();
        setToday(QDate());
    }
    // Pending events are processed first so that a just-opened MDI child has become the active
    // child. The result is null if the active child is no W.
    template <class W>
    W* active()
    {
        QApplication::processEvents();
        return qobject_cast<W*>(haupt->activeChild());
    }
    // Grid row r maps to model row r - 1. The cell is scrolled into view first so that its
    // CellRect lies inside the viewport when it is clicked.
    void clickCell(TExStringgrid* g, int col, int row)
    {
        g->scrollTo(g->model()->index(row - 1, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(col, row).center());
        QApplication::processEvents();
    }
};

TEST_F(DuengungGui, RequirementRowsEditedMarkedSavedAndLoaded)
{
    haupt->runMenuId(QStringLiteral("bedarfsermittlung"));
    auto* w = active<TDuengeBedarf>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("D\u00FCngerbedarfsermittlung"));
    EXPECT_EQ(w->JahrBox->currentText(), QStringLiteral("2024"));
    ASSERT_EQ(w->rows().size(), 3u);
    // The 45 comes from the N-min sample of SetUp, and the 85 from the 2023 harvest.
    EXPECT_EQ(w->rows()[0].NMin(), 45);
    EXPECT_DOUBLE_EQ(w->rows()[0].Erwartet(), 85);
    EXPECT_EQ(w->Grid->Cells(bsDuengebedarf, 1).trimmed(), QStringLiteral("%1").arg(230 + 5 - 45));
    // Tabs show their columns.
    EXPECT_GT(w->Grid->ColWidths(bsNBedarf), 0);
    // Each tab shows its own columns by giving the others a width of 0. Tab 0 shows the N
    // requirement and tab 1 shows the removal.
    EXPECT_EQ(w->Grid->ColWidths(bsEntzug), 0);
    w->Tabs->setCurrentIndex(1);
    EXPECT_EQ(w->Grid->ColWidths(bsNBedarf), 0);
    EXPECT_GT(w->Grid->ColWidths(bsEntzug), 0);
    w->Tabs->setCurrentIndex(0);

    // Mark rows 1 and 2, then give row 1 an N-Min: both get it.
    clickCell(w->Grid, bsMark, 1);
    clickCell(w->Grid, bsMark, 2);
    EXPECT_EQ(w->Grid->Cells(bsMark, 1), QStringLiteral(" [X]"));
    clickCell(w->Grid, bsNMin, 1);
    auto* ed = qobject_cast<TNumEdit*>(w->Editor());
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, QStringLiteral("30"));
    QTest::keyClick(ed, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w->rows()[0].NMin(), 30);
    EXPECT_EQ(w->rows()[1].NMin(), 30);
    // Row 3 was not marked, has no sample, and so keeps 0.
    EXPECT_EQ(w->rows()[2].NMin(), 0);
    EXPECT_TRUE(w->hasUnsavedChanges());
    // Once there are unsaved edits, the main window's save action becomes enabled.
    EXPECT_TRUE(haupt->saveAction()->isEnabled());

    // Down in the number field moves the editor to the next row.
    clickCell(w->Grid, bsVorZw, 2);
    ed = qobject_cast<TNumEdit*>(w->Editor());
    ASSERT_NE(ed, nullptr);
    QTest::keyClick(ed, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_NE(w->Editor(), nullptr);
    // Escape dismisses the editor that moved down to the next row before the crop box is opened.
    QTest::keyClick(w->Editor(), Qt::Key_Escape);

    // Another crop for an unmarked row through the crop box.
    clickCell(w->Grid, bsFrucht, 3);
    auto* box = qobject_cast<QComboBox*>(w->Editor());
    ASSERT_NE(box, nullptr);
    box->setCurrentText(QStringLiteral("Weizen"));
    // QComboBox only emits activated on user interaction, so setCurrentText needs the signal to be
    // emitted by hand.
    Q_EMIT box->activated(box->currentIndex());
    QApplication::processEvents();
    EXPECT_EQ(w->rows()[2].FruchtName(), QStringLiteral("Weizen"));
    // Switching the crop to Weizen takes over Weizen's requirement of 230.
    EXPECT_EQ(w->rows()[2].NBedarf(), 230);

    // Saving writes Duenger_Bedarf2024.dat into the test directory and clears the unsaved state.
    haupt->routeSave(false);
    QApplication::processEvents();
    EXPECT_FALSE(w->hasUnsavedChanges());
    const QString file = dir.filePath(QStringLiteral("Duenger_Bedarf2024.dat"));
    ASSERT_TRUE(QFile::exists(file));

    // The expected-yield window from the button column.
    clickCell(w->Grid, bsPlus, 1);
    ASSERT_TRUE(w->ErwartungFenster()->isVisible());
    EXPECT_EQ(w->ErwartungFenster()->windowTitle(), QStringLiteral("Ertragserwartung Weizen"));
    EXPECT_EQ(w->ErwartungFenster()->Seiten()->tabText(0), QStringLiteral("Vorjahr"));
    EXPECT_EQ(w->ErwartungFenster()->Jahresgrid(0)->RowCount(), 3);
    w->ErwartungFenster()->hide();

    // Loading again: the saved values come back.
    clickCell(w->Grid, bsMark, 3);
    EXPECT_FALSE(w->hasUnsavedChanges());   // a mark is no edit
    // The hook stands in for the file dialog. It checks that the dialog would start at the saved
    // file and then picks that file.
    TDuengeBedarf::setOpenFileChooser([&](QWidget*, const QString&, const QString& start, const QString&) {
        EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(file));
        return file;
    });
    // After reloading, the marked row's N-min of 30 and row 3's changed crop come back from the
    // file.
    w->Gespeicherte->click();
    ASSERT_EQ(w->rows().size(), 3u);
    EXPECT_EQ(w->rows()[1].NMin(), 30);
    EXPECT_EQ(w->rows()[2].FruchtName(), QStringLiteral("Weizen"));
}

TEST_F(DuengungGui, ClosingAndYearChangeAskBeforeDroppingEdits)
{
    haupt->runMenuId(QStringLiteral("bedarfsermittlung"));
    auto* w = active<TDuengeBedarf>();
    ASSERT_NE(w, nullptr);
    // A fatal ASSERT inside this lambda only returns from the lambda, not from the test.
    auto edit = [&] {
        clickCell(w->Grid, bsNMin, 3);
        auto* ed = qobject_cast<TNumEdit*>(w->Editor());
        ASSERT_NE(ed, nullptr);
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("12"));
        QTest::keyClick(ed, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(w->hasUnsavedChanges());
    };
    edit();
    // A year change: Cancel keeps the year and the edit.
    answers = {MessageResult::Cancel};
    w->JahrBox->setCurrentText(QStringLiteral("2023"));
    // Cancel sets the year box back to 2024 and keeps row 3's edit.
    EXPECT_EQ(w->JahrBox->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(w->rows()[2].NMin(), 12);
    EXPECT_EQ(messages.last(), QStringLiteral("Wollen Sie die gemachten \u00C4nderungen abspeichern?"));

    // Closing: Cancel keeps the window, No closes it without a file.
    answers = {MessageResult::Cancel};
    haupt->routeClose();
    QApplication::processEvents();
    // A child count of 1 means the window stayed open.
    EXPECT_EQ(haupt->childCount(), 1);
    answers = {MessageResult::No};
    haupt->routeClose();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 0);
    // With No, the window closes and no file is written.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Duenger_Bedarf2024.dat"))));

    // Yes saves and closes.
    haupt->runMenuId(QStringLiteral("bedarfsermittlung"));
    w = active<TDuengeBedarf>();
    ASSERT_NE(w, nullptr);
    edit();
    answers = {MessageResult::Yes};
    haupt->routeClose();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 0);
    // With Yes, the file is written before the window closes, and row 3 holds the edited 12.
    const BedarfFile f = ReadBedarfFile(dir.filePath(QStringLiteral("Duenger_Bedarf2024.dat")));
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_EQ(f.rows[2].NMin(), 12);
}

TEST_F(DuengungGui, PlanTwoRowsWithF4SavedAndReopened)
{
    // F4 on the main window is tried first; if no field picking has started, the planning menu
    // action is used instead. Emitting rowActivated for row 1 then picks Breite. The main window
    // is made active first so that the key press reaches it.
    auto openPlan = [&] {
        QApplication::setActiveWindow(haupt.get());
        haupt->activateWindow();
        QTest::keyClick(haupt.get(), Qt::Key_F4);
        QApplication::processEvents();
        if (!haupt->pickingField())
            haupt->menuAction(QStringLiteral("duengeplanung"))->trigger();
        EXPECT_TRUE(haupt->pickingField());
        Q_EMIT panel().rowActivated(1, false);
        return active<TDPlanungN>();
    };
    TDPlanungN* w = openPlan();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("D\u00FCngeplanung Breite 2024"));
    EXPECT_EQ(w->Ab->value(), 2021);
    EXPECT_EQ(w->Anbaufrucht->currentText(), QStringLiteral("Weizen"));
    // These are the same N-min and expected yield that the requirement window reads.
    EXPECT_DOUBLE_EQ(w->plan().NMin, 45);
    EXPECT_DOUBLE_EQ(w->Ertragserwartung->Wert(), 85);

    // Each pass fills one plan row: the fertiliser in column 0 through the combo box, then the
    // amount in column 2.
    for (int r = 1; r <= 2; ++r) {
        clickCell(w->PlanGrid, 0, r);
        auto* box = qobject_cast<QComboBox*>(w->Editor());
        ASSERT_NE(box, nullptr) << r;
        box->setCurrentText(r == 1 ? QStringLiteral("KAS") : QStringLiteral("Guelle"));
        Q_EMIT box->activated(box->currentIndex());
        QApplication::processEvents();
        clickCell(w->PlanGrid, 2, r);
        auto* ed = qobject_cast<TNumEdit*>(w->Editor());
        ASSERT_NE(ed, nullptr);
        ed->selectAll();
        QTest::keyClicks(ed, r == 1 ? QStringLiteral("300") : QStringLiteral("20"));
        QTest::keyClick(ed, Qt::Key_Return);
        QApplication::processEvents();
    }
    ASSERT_EQ(w->plan().Zeilen.size(), 2u);
    EXPECT_DOUBLE_EQ(w->plan().Zeilen[0].rec.Menge(), 300);
    // The shortfall equals the current requirement minus 3 * 27 for 300 of KAS and minus 20 * 10 *
    // 0.4 for 20 of Guelle.
    EXPECT_NEAR(w->plan().Fehlbedarf[0], w->plan().AktuellerBedarf[0] - 3 * 27 - 20 * 10 * 0.4, 1e-9);
    EXPECT_TRUE(w->hasUnsavedChanges());
    EXPECT_EQ(w->PlanGrid->RowCount(), 4);   // two rows and the input row
    // After saving, the title shows the part and the fixed date of SetUp.
    w->Speichern1->trigger();
    EXPECT_FALSE(w->hasUnsavedChanges());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("D\u00FCngeplanung Breite  Teil 1 vom 01.03.2024"));
    haupt->routeClose();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 0);
    EXPECT_EQ(programSettings().NMinKorrektur, QStringLiteral("NMINKORREKTUR=S,utL,tL,T,20,0,20"));

    // Reopening field 1 loads the saved plan: Guelle in row 2 and 300.0 as row 1's amount.
    w = openPlan();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->plan().Zeilen.size(), 2u);
    EXPECT_EQ(w->PlanGrid->Cells(0, 2), QStringLiteral("Guelle"));
    EXPECT_EQ(w->PlanGrid->Cells(2, 1), QStringLiteral("300.0"));
    EXPECT_FALSE(w->hasUnsavedChanges());

    // An edit, then closing asks "Abspeichern?"; Cancel keeps the window.
    clickCell(w->PlanGrid, 0, 2);
    auto* box = qobject_cast<QComboBox*>(w->Editor());
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(0);   // empty: the row goes
    Q_EMIT box->activated(0);
    QApplication::processEvents();
    EXPECT_EQ(w->plan().Zeilen.size(), 1u);
    // Cancel answers the first close. No answers the second, which drops the edit, so the file
    // still holds Guelle as its second row.
    answers = {MessageResult::Cancel, MessageResult::No};
    haupt->routeClose();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 1);
    EXPECT_TRUE(messages.contains(QStringLiteral("Abspeichern?")));
    haupt->routeClose();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 0);
    EXPECT_EQ(ReadPlanFile(dir.path()).records[0].Zeile(1).Name(), QStringLiteral("Guelle"));
}

TEST_F(DuengungGui, SpreadingList)
{
    // Plans for fields 1 and 2 are written straight through TDuengePlan, with 100 and 200 of KAS.
    for (int nr : {1, 2}) {
        TDuengePlan p(*store, FruchtListe(), DuengerListe(), dir.path());
        ASSERT_TRUE(p.Oeffne(nr, 1, 2024));
        ASSERT_TRUE(p.SetzeDuenger(0, QStringLiteral("KAS")));
        p.Zeilen[0].rec.setMenge(nr * 100);
        ASSERT_TRUE(p.Speichern());
    }
    haupt->runMenuId(QStringLiteral("ausbringeliste"));
    auto* w = active<TDPlanSumme>();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ausbringungsliste"));
    ASSERT_EQ(w->Duenger->count(), 1);
    EXPECT_EQ(w->Duenger->currentText(), QStringLiteral("KAS"));
    // The grid has a header, the two planned fields and a total row.
    ASSERT_EQ(w->Grid->RowCount(), 4);
    EXPECT_EQ(w->Grid->Cells(0, 1), QStringLiteral("Breite"));
    // 1000.0 kg in row 2 matches 200 times Ecke's 5. The total of 15.00 matches the 10 + 5 of the
    // two planned fields.
    EXPECT_EQ(w->Grid->Cells(5, 2), QStringLiteral("1000.0 kg"));
    EXPECT_EQ(w->Grid->Cells(0, 3), QStringLiteral("Gesamt"));
    EXPECT_EQ(w->Grid->Cells(3, 3), QStringLiteral("15.00"));
}

TEST_F(DuengungGui, SpreadingListWithoutPlansClosesWithMessage)
{
    // With no plan files, the window reports this and closes itself. The child count is therefore
    // checked only after pending events have run.
    haupt->runMenuId(QStringLiteral("ausbringeliste"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 0);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Es wurden keine Planungsdaten gefunden!\n")));
}

} // namespace
} // namespace kw
