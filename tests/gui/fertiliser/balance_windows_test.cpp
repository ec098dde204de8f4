// The balance windows over a small farm: what they show, what typing does, what is saved.

#include "../shell/haupt_test_support.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/dv_dat.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"
#include "gui/fertiliser/bilanz_fenster.h"
#include "gui/fertiliser/bu_overview.h"
#include "gui/fertiliser/dng_bilanz_einzel.h"
#include "gui/fertiliser/duengeverordnung.h"
#include "gui/fertiliser/dv_dialogs.h"
#include "gui/fertiliser/humus_bilanz.h"
#include "gui/fertiliser/tierausscheidungen.h"
#include "gui/shell/grid_basis.h"
#include "app/composition_root.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace kw;
using namespace kw::testing;

namespace {

// Adds a booked operation on the field's own part, number and harvest year, in dt with density 1
// and sized to the field's area, and returns the copy the field now owns, so callers can set its
// nutrients afterwards.
toArb& addOp(TSchlag5& f, int art, const QDate& d, const QString& name, double menge)
{
    auto op = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
    op->setBelegt(true);
    op->setDatum(DateToDouble(d));
    op->setBezeichnung(name);
    op->setMenge(menge);
    op->setEinh(eDt);
    op->setDichte(1);
    op->setTFGroesse(f.Flaeche());
    return *f.Arbeiten.Add(std::move(op));
}

class BalanceWindows : public HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        registerProgramWindows();
        // The helper lists are rebuilt before Weizen and Rindergülle are added, so an earlier
        // test's catalogue entries are dropped.
        DestroyHilfslisten();
        CreateHilfslisten();
        auto w = std::make_unique<toFRT>();
        w->setName(QStringLiteral("Weizen"));
        w->setTS(86);
        w->setEntzugHaupt(0, 2);
        w->setEntzugHaupt(2, 0.8);
        w->setEntzugHaupt(3, 0.6);
        w->setHumusEntzug(280);
        w->setHaupt2Rest(0.8f);
        w->setEntzugNeben(12, 10);
        FruchtListe().Add(std::move(w));
        auto g = std::make_unique<toDNG>();
        g->setName(QStringLiteral("Rindergülle"));
        g->setGehalte(12, 4);
        DuengerListe().Add(std::move(g));

        // Both years get the same farm: Kirchacker with 10 ha carries every operation and the soil
        // analysis, Au with 5 ha only a pH, so per-field and per-hectare values can be told apart.
        for (int y : {2020, 2021}) {
            TOSchlaege* year = addYear(y, {{1, 0, "Kirchacker", "Weizen", "", 10.0}, {2, 0, "Au", "Weizen", "", 5.0}});
            TSchlag5& a = *year->at(0);
            toArb& kas = addOp(a, aGRD, QDate(y, 3, 20), QStringLiteral("KAS"), 2);
            kas.setNaehrstoffe(0, 27);
            kas.setNaehrstoffe(1, 27);
            // 200 dt of slurry at 0.4 for the first nutrient is the 80.0 the field balance shows.
            toArb& guelle = addOp(a, aGRD, QDate(y, 9, 1), QStringLiteral("Rindergülle"), 200);
            guelle.setNaehrstoffe(0, 0.4);
            guelle.setNaehrstoffe(2, 0.2);
            guelle.setDuengerart(2);
            guelle.setHerkunft(4);
            // Sowing is dated in the calendar year before the harvest year.
            addOp(a, aSAT, QDate(y - 1, 10, 1), QStringLiteral("Weizen"), 1.5);
            toArb& h = addOp(a, aERN, QDate(y, 8, 1), QStringLiteral("Weizen"), 80);
            h.setFeuchte(14);
            // The analysis dated 2019 is set in both 2020 and 2021, which the history test expects
            // to show once.
            a.setBU_Datum(DateToDouble(QDate(2019, 3, 1)));
            a.setph(6.4);
            a.setBU(0, 12);
            year->at(1)->setph(5.9);
        }
        openWindow(2021);
    }

    // Searches all subwindows, not just the active one, and returns the first widget of type W, or
    // null.
    template <class W> W* child()
    {
        for (QMdiSubWindow* sub : haupt->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<W*>(sub->widget()))
                return w;
        return nullptr;
    }
};

} // namespace

TEST_F(BalanceWindows, FieldBalanceShowsRowsSumsAndRefusesAReversedRange)
{
    // Only Kirchacker has operations, so the window is opened on that field of 2021.
    TDngBilanzEinzel w(*store, *store->GetYear(2021)->at(0));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Einzelschlagbilanz Kirchacker"));
    EXPECT_EQ(w.Stringgrid1->RowCount(), 4);
    EXPECT_EQ(w.Stringgrid1->Cells(1, 1), QStringLiteral("KAS"));
    // 54.0 is the 2 dt of KAS times the 27 set as its first nutrient.
    EXPECT_EQ(w.Stringgrid1->Cells(4, 1), QStringLiteral("54.0"));
    EXPECT_EQ(w.Stringgrid1->Cells(1, 3), QStringLiteral("Weizen  Hauptpflanze"));
    EXPECT_EQ(w.Sum_Grid->Cells(1, 0), QStringLiteral("Nährstoffbilanz"));
    EXPECT_EQ(w.Sum_Grid->Cells(4, 0), QStringLiteral("-26.0"));  // 54 + 80 - 160
    EXPECT_EQ(w.Sum_Grid->Cells(4, 1), QStringLiteral("80.0"));   // slurry N per year
    EXPECT_EQ(w.Stringgrid1->ColWidths(8), 0) << "MgO hidden by default";

    w.VonBox->setCurrentText(QStringLiteral("2020"));
    // Widening the range to 2020 doubles the rows to six, three per year.
    EXPECT_EQ(w.result().Zeilen.size(), 6u);
    EXPECT_EQ(w.Sum_Grid->Cells(4, 1), QStringLiteral("80.0")) << "two years of slurry over two years";
    messages.clear();
    // Bis is set first and then von past it, giving a reversed range: a message asks for a valid
    // period and the result holds no rows.
    w.BisBox->setCurrentText(QStringLiteral("2020"));
    w.VonBox->setCurrentText(QStringLiteral("2021"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Geben Sie bitte einen gültigen Auswertungszeitraum ein.")));
    EXPECT_TRUE(w.result().Zeilen.empty());
}

TEST_F(BalanceWindows, SoilBulkEntryByKeysWritesOnlyEditedRows)
{
    haupt->runMenuId(QStringLiteral("bu_sammeleingabe"));
    TBUOverview* w = child<TBUOverview>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->editable());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bodenuntersuchungen 2021"));
    // Grid row 2 holds Kirchacker and row 3 Au, in field order, as the save check below confirms.
    EXPECT_EQ(w->Stringgrid1->Cells(3, 2), QStringLiteral("6.4"));
    EXPECT_EQ(w->Stringgrid1->Cells(4, 2), QString()) << "lime recommendation 0 shows empty";
    w->DatumBox->setDate(QDate(2021, 4, 2));

    // Opens the line editor over column 3 of Au's row.
    w->openEditor(3, 3);
    ASSERT_TRUE(w->Editor->isVisible());
    QTest::keyClicks(w->Editor, QStringLiteral("15"));
    QTest::keyClick(w->Editor, Qt::Key_Tab);
    // pH 15 is outside 0 to 14, so Tab must not move on: the editor stays in column 3.
    EXPECT_TRUE(messages.contains(QStringLiteral("Der pH-Wert muss zwischen 0 und 14 liegen.")) || w->editorCol() == 3)
        << "pH 15 is refused";
    EXPECT_EQ(w->editorCol(), 3);
    w->Editor->selectAll();
    QTest::keyClicks(w->Editor, QStringLiteral("6.8"));
    QTest::keyClick(w->Editor, Qt::Key_Tab);
    // A valid 6.8 lets Tab move to column 4; 40000 there is above the 32767 limit, and Return only
    // shows the message.
    EXPECT_EQ(w->editorCol(), 4);
    QTest::keyClicks(w->Editor, QStringLiteral("40000"));
    QTest::keyClick(w->Editor, Qt::Key_Return);
    EXPECT_TRUE(messages.contains(QStringLiteral("Die Kalkempfehlung darf höchstens 32767 dt/ha betragen.")));
    w->Editor->selectAll();
    QTest::keyClicks(w->Editor, QStringLiteral("25"));
    // Key_Up commits 25 and moves the editor to row 2, leaving both typed values in row 3.
    QTest::keyClick(w->Editor, Qt::Key_Up);
    EXPECT_EQ(w->editorRow(), 2);
    EXPECT_EQ(w->Stringgrid1->Cells(3, 3), QStringLiteral("6.8"));
    EXPECT_EQ(w->Stringgrid1->Cells(4, 3), QStringLiteral("25"));
    // Escape leaves the edits kept but unsaved.
    QTest::keyClick(w->Editor, Qt::Key_Escape);
    EXPECT_TRUE(w->hasUnsavedChanges());

    // Uebernehmen saves and closes; a second store reads the data folder, so the checks see what
    // was written, not the fields in memory.
    w->Uebernehmen->click();
    QApplication::processEvents();
    EXPECT_FALSE(child<TBUOverview>()) << "closes after a good save";
    tGesamt_Schlagdaten reread;
    reread.setDataDir(dir.path() + QLatin1Char('/'));
    reread.LoadAll();
    const TOSchlaege* y = reread.GetYear(2021);
    ASSERT_TRUE(y);
    EXPECT_DOUBLE_EQ(y->at(1)->ph(), 6.8);
    EXPECT_EQ(y->at(1)->CaOEmpf(), 25);
    // Only edited rows get the date from DatumBox.
    EXPECT_DOUBLE_EQ(y->at(1)->BU_Datum(), DateToDouble(QDate(2021, 4, 2)));
    EXPECT_DOUBLE_EQ(y->at(0)->BU_Datum(), DateToDouble(QDate(2019, 3, 1))) << "untouched row keeps its date";
}

TEST_F(BalanceWindows, SoilHistoryAndOverview)
{
    // Built directly instead of through the menu; ShowHistory switches it to one field's history,
    // with the bottom panel hidden.
    TBUOverview w(*store, haupt.get());
    w.ShowHistory(*store->GetYear(2021)->at(0));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Verlauf Bodenuntersuchungen Kirchacker"));
    EXPECT_EQ(w.rows().size(), 1u) << "the analysis carried into 2021 shows once";
    EXPECT_FALSE(w.BottomPanel->isVisibleTo(&w));
}

TEST_F(BalanceWindows, HumusWindowShowsTheThreeGrids)
{
    THumusBilanz w(*store);
    // The window fills the crop demand, organic supply and crop residue grids from both years; the
    // area 15.00 is Kirchacker's 10 ha plus Au's 5 ha.
    w.SetYears({QStringLiteral("2020"), QStringLiteral("2021")}, {QStringLiteral("2020"), QStringLiteral("2021")});
    EXPECT_EQ(w.EG_Bedarf->Cells(0, 1), QStringLiteral("Weizen"));
    EXPECT_EQ(w.EG_Bedarf->Cells(3, 1), QStringLiteral("-2\u202F800")); // the program's thousands separator
    EXPECT_EQ(w.grid2->Cells(0, 1), QStringLiteral("Rindergülle"));
    EXPECT_EQ(w.grid2->Cells(3, 1), QStringLiteral("8\u202F000"));
    EXPECT_EQ(w.Grid3->Cells(0, 0), QStringLiteral("Erntereste"));
    EXPECT_FALSE(w.Aktualisieren->isEnabled());
    EXPECT_EQ(w.Flaeche->text(), QStringLiteral("15.00"));
    EXPECT_FALSE(w.BilanzJeHa->text().isEmpty());
}

TEST_F(BalanceWindows, FarmBalanceComputesSavesAndReads)
{
    // The program-wide farm balance is reset so no earlier test's values show; opening the window
    // first shows a warning message.
    programFarmBalance() = TDVBilanz();
    haupt->runMenuId(QStringLiteral("betriebsbilanz"));
    TDuengeverordnung* w = child<TDuengeverordnung>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Achtung, trotz aller Sorgfallt")));
    w->JahrBox->setCurrentText(QStringLiteral("2021"));
    w->Berechnen->click();
    EXPECT_EQ(w->Grid->Cells(0, 7), QStringLiteral("Mineraldüngerzukauf"));
    // 540 matches 54 per hectare of KAS nutrient over Kirchacker's 10 ha.
    EXPECT_EQ(w->Grid->Cells(2, 7), QStringLiteral("540"));
    EXPECT_EQ(w->Grid->Cells(2, 4), QStringLiteral("800"));
    EXPECT_TRUE(w->hasUnsavedChanges());
    EXPECT_FALSE(w->SaldoHa[0]->text().isEmpty());

    haupt->runMenuId(QStringLiteral("hoftor"));
    // Choosing hoftor while the balance is open still leaves a single subwindow.
    EXPECT_EQ(haupt->mdiArea()->subWindowList().size(), 1) << "one farm balance window";

    // Saving writes Duengerbilanz2021.DBL into the data folder; an area of 0 then empties the
    // per-hectare balance, and einlesen reads the saved area of 10 back.
    ASSERT_TRUE(w->saveDocument());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Duengerbilanz2021.DBL"))));
    w->FlaecheEdit->SetWert(0);
    EXPECT_TRUE(w->SaldoHa[0]->text().isEmpty()) << "no area, no per-hectare balance";
    ASSERT_TRUE(w->einlesen());
    EXPECT_EQ(w->FlaecheEdit->Wert(), 10) << "only the fertilised field counts as used area";
}

TEST_F(BalanceWindows, ExcretionTableEditsAndSaves)
{
    TDVHilfslisten w(dir.path());
    // A fresh data folder starts with an empty excretion table; refill redraws the grid after
    // Liste was changed directly.
    EXPECT_TRUE(w.Liste.empty());
    DVDat cow;
    cow.setName(QStringLiteral("Milchkuh"));
    cow.setN(110);
    w.Liste.push_back(cow);
    w.refill();
    EXPECT_EQ(w.Grid->Cells(0, 1), QStringLiteral("Milchkuh"));
    EXPECT_EQ(w.Grid->Cells(4, 1), QStringLiteral("Rind"));
    // The saved table is read back with LoadTierausscheidung to check that the N value survives
    // the round trip.
    ASSERT_TRUE(w.saveDocument());
    DVListe l;
    ASSERT_TRUE(LoadTierausscheidung(dir.path(), l, nullptr));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].N(), 110);
}

TEST_F(BalanceWindows, HoftorWithoutLibraryOpensTheWindow)
{
    // No optional library is found here, so runDvExtern fails and hoftor opens the program's own
    // window titled Hoftor-Bilanz.
    EXPECT_TRUE(dvExternPath().isEmpty());
    EXPECT_FALSE(runDvExtern());
    programFarmBalance() = TDVBilanz();
    haupt->runMenuId(QStringLiteral("hoftor"));
    TDuengeverordnung* w = child<TDuengeverordnung>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Hoftor-Bilanz")));
}

TEST_F(BalanceWindows, ManureProductionRefusesImpossibleAnimalCounts)
{
    DVDat cow;
    cow.setName(QStringLiteral("Milchkuh"));
    cow.setN(110);
    cow.setP2O5(40);
    // One dairy cow type with N 110 feeds the manure grid; setCell reports whether a value was
    // taken.
    TWDAnfall dlg({}, {}, {cow});
    dlg.addAnimal(0, cow);
    EXPECT_TRUE(dlg.setCell(0, 1, 1, QStringLiteral("60")));
    EXPECT_DOUBLE_EQ(dlg.Guelle[0].Menge(), 60);
    // 6600 is the 60 entered times the cow's 110 N, shown in the animal row and again in the sum
    // row.
    EXPECT_EQ(dlg.GuelleGrid->Cells(7, 1), QStringLiteral("6600"));
    EXPECT_EQ(dlg.GuelleGrid->Cells(7, 2), QStringLiteral("6600")) << "sum row";
    // Column 2 refuses 70000, above 65535, and column 1 refuses -3; 65535 itself is taken in
    // column 3 as the animal count.
    EXPECT_FALSE(dlg.setCell(0, 2, 1, QStringLiteral("70000")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Die Tierzahl muss eine ganze Zahl von 0 bis 65535 sein.")));
    EXPECT_FALSE(dlg.setCell(0, 1, 1, QStringLiteral("-3")));
    EXPECT_TRUE(dlg.setCell(0, 3, 1, QStringLiteral("65535")));
    EXPECT_EQ(dlg.Guelle[0].Tiere(), 65535);
    EXPECT_DOUBLE_EQ(dlg.Guelle[0].Menge(), 60) << "a refused value changes nothing";
}

TEST_F(BalanceWindows, SoilBulkEntryStaysOpenWhenItCannotSave)
{
    haupt->runMenuId(QStringLiteral("bu_sammeleingabe"));
    TBUOverview* w = child<TBUOverview>();
    ASSERT_TRUE(w);
    // Kirchacker's row is edited and confirmed with Return, leaving unsaved changes for takeOver
    // to write.
    w->openEditor(5, 2);
    QTest::keyClicks(w->Editor, QStringLiteral("20"));
    QTest::keyClick(w->Editor, Qt::Key_Return);
    ASSERT_TRUE(w->hasUnsavedChanges());

    // An open field card would write its own copy of the field back later: the user is asked first.
    haupt->openFieldCard(*store->GetYear(2021)->at(0));
    messages.clear();
    // With Kirchacker's field card open, takeOver asks once; answering No writes nothing and keeps
    // the window.
    answers = {MessageResult::No};
    EXPECT_FALSE(w->takeOver());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(child<TBUOverview>());
    EXPECT_DOUBLE_EQ(store->GetYear(2021)->at(0)->BU(0), 12) << "nothing written while refused";

    // A year that cannot be written: the message shows and the window keeps the typed values.
    answers = {MessageResult::Yes};
    // /proc takes no new files, so the year and the store both point at a folder that cannot be
    // written.
    store->GetYear(2021)->setDataDir(QStringLiteral("/proc/kw-nicht-beschreibbar"));
    store->setDataDir(QStringLiteral("/proc/kw-nicht-beschreibbar"));
    messages.clear();
    // takeOver fails, the window stays open with its typed values and the failure is reported as a
    // message.
    EXPECT_FALSE(w->takeOver());
    QApplication::processEvents();
    EXPECT_TRUE(child<TBUOverview>());
    EXPECT_TRUE(w->hasUnsavedChanges());
    EXPECT_FALSE(messages.isEmpty());
}

TEST_F(BalanceWindows, OptionalLibraryIsNeverTakenFromTheWorkingFolder)
{
    // A file named like the library in the working folder must still leave dvExternPath empty; the
    // working folder is restored afterwards for later tests.
    QTemporaryDir cwd;
    QFile lib(cwd.filePath(QStringLiteral("DVEXTERN.so")));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write("not a library");
    lib.close();
    const QString old = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    EXPECT_TRUE(dvExternPath().isEmpty());
    EXPECT_FALSE(runDvExtern());
    QDir::setCurrent(old);
}
