// The land register windows offscreen: typing parcels, saving and the questions, sorting, the register
// views and printouts as PDF.

#include "../lists/lists_test_support.h"
#include "../shell/haupt_test_support.h"
#include "../../core/land/land_test_support.h"

#include "core/base/settings_store.h"
#include "core/base/utils.h"
#include "core/lists/demo_lists.h"
#include "core/store/demo_farm.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/evaluation/auswertungszeitraum2.h"
#include "gui/evaluation/kombi_auswahl.h"
#include "gui/land/flaechenverzeichnis.h"
#include "gui/land/flur_anbau_frucht.h"
#include "gui/land/flur_item.h"
#include "gui/land/flurstueck_liste.h"
#include "gui/land/land_fenster.h"
#include "gui/land/pachtvertraege.h"
#include "app/composition_root.h"
#include "report/grid_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace kw;

namespace {

// Runs fn on the modal dialog of type T as soon as it is shown; closes any other modal widget.
template <class T>
void onModal(std::function<void(T&)> fn, int tries = 50)
{
    // The poll re-arms itself every 10 ms, so the caller arms it before the action that opens the
    // dialog. With the default 50 tries it looks up to 51 times. After the last try it closes
    // whatever modal widget is up, so a wrong or missing dialog ends the wait instead of blocking
    // the test forever.
    QTimer::singleShot(10, [fn, tries] {
        QWidget* m = QApplication::activeModalWidget();
        // qobject_cast yields null both when nothing modal is shown and when a dialog of another
        // type is shown, so both cases fall through to another try.
        if (auto* d = qobject_cast<T*>(m)) {
            fn(*d);
            return;
        }
        if (tries > 0)
            onModal<T>(fn, tries - 1);
        else if (m)
            m->close();
    });
}

// Each test gets the main-window fixture with the program's windows registered and a settings file
// placed inside the test's own directory.
class LandWindowTest : public kw::testing::HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        registerProgramWindows();
        openSettingsStore(dir.filePath(QStringLiteral("KRUMWART.ini")));
    }
    void TearDown() override
    {
        // The main window may be missing if SetUp stopped early. Its children are closed before
        // the base teardown runs.
        if (haupt)
            haupt->closeAllChildren();
        HauptFixture::TearDown();
    }

    // Builds year 2024 with one field, numbered 1/1, with the given area, and adds one parcel
    // share per spec. The year is saved before the pointer is returned, so reread() sees the same
    // data the window starts from.
    TSchlag5* fieldWithShares(double area, std::initializer_list<test::ShareSpec> shares)
    {
        TOSchlaege* y = addYear(2024, {{1, 1, "Koppel", "Weizen", "", area}});
        TSchlag5* f = y->at(0);
        for (const auto& s : shares)
            f->Fluren.Add(test::makeShare(2024, 1, 1, s));
        y->AllParcels();
        EXPECT_TRUE(store->SaveYear(2024));
        return f;
    }

    // A new store loaded from the same directory, so the assertions check what reached the disk
    // rather than the objects the windows edited in memory.
    std::unique_ptr<tGesamt_Schlagdaten> reread()
    {
        auto s = std::make_unique<tGesamt_Schlagdaten>();
        s->setDataDir(dir.path() + QLatin1Char('/'));
        s->LoadAll();
        return s;
    }
};

TEST_F(LandWindowTest, TypeTwoParcelsSaveReloadFind)
{
    // A 5 ha field with no parcels yet. The grid holds only the header row and the input row,
    // which is marked ">" in column 0.
    TSchlag5* f = fieldWithShares(5.0, {});
    openWindow(2024);
    TFlurStueckListe* w = openFlurstueckListe(*haupt, *f);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Eingabe Flurstücke"));
    EXPECT_EQ(w->Grid()->RowCount(), 2);
    EXPECT_EQ(w->Grid()->Cells(0, 1), QStringLiteral(">"));

    onModal<TFlurItem>([](TFlurItem& d) {
        test::typeText(d.GemarkungEdit(), QStringLiteral("Wittenborn"));
        test::typeText(d.FlurEdit(), QStringLiteral("3"));
        test::typeText(d.FlurstueckEdit(), QStringLiteral("12"));
        test::typeText(d.FeldblockEdit(), QStringLiteral("DESHLI0521"));
        test::typeNumber(d.GesamtEdit(), QStringLiteral("3"));
        test::typeNumber(d.GenutztEdit(), QStringLiteral("3"));
        d.accept();
    });
    // Return on the last row, the input row, opens the parcel dialog that the armed onModal fills
    // in.
    w->Grid()->SetRow(w->Grid()->RowCount() - 1);
    QTest::keyClick(w->Grid(), Qt::Key_Return);
    ASSERT_EQ(w->Daten().Count(), 1);
    EXPECT_TRUE(w->Modified());
    // The difference is the field area minus the used areas: 5 − 3 = 2 ha.
    EXPECT_EQ(w->DifferenzLabel()->text(), QStringLiteral("2.0000 ha"));

    // The second parcel takes district, sheet and block from the one above and the remainder.
    onModal<TFlurItem>([](TFlurItem& d) {
        EXPECT_EQ(d.GemarkungEdit()->text(), QStringLiteral("Wittenborn"));
        // The used area is prefilled with the remaining 2 ha.
        EXPECT_DOUBLE_EQ(d.GenutztEdit()->Wert(), 2.0);
        test::typeText(d.FlurstueckEdit(), QStringLiteral("13"));
        d.accept();
    });
    QTest::keyClick(w->Grid(), Qt::Key_Return);
    ASSERT_EQ(w->Daten().Count(), 2);
    // Cells takes column first and then row. Row 2 is the second parcel, between the first parcel
    // and the input row.
    EXPECT_EQ(w->Grid()->Cells(2, 2), QStringLiteral("13"));
    // 5 − 3 − 2 leaves no difference.
    EXPECT_EQ(w->DifferenzLabel()->text(), QStringLiteral("0.0000 ha"));

    // The shares add up to the field area, so OK asks nothing and no message is recorded.
    QTest::mouseClick(w->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    auto again = reread();
    TOSchlaege* y = again->GetYear(2024);
    ASSERT_TRUE(y);
    // The field is looked up again by the two numbers it was created with.
    TSchlag5* g = y->at(y->FindIndex(1, 1));
    ASSERT_EQ(g->Fluren.Count(), 2);
    EXPECT_EQ(g->Fluren[0]->Gemarkung(), QStringLiteral("Wittenborn"));
    EXPECT_EQ(g->Fluren[0]->Flurstueck(), QStringLiteral("12"));
    EXPECT_EQ(g->Fluren[1]->Flurstueck(), QStringLiteral("13"));
    EXPECT_DOUBLE_EQ(g->Fluren[1]->Flaeche(), 2.0);
    EXPECT_DOUBLE_EQ(g->Flaeche(), 5.0);
}

TEST_F(LandWindowTest, RemainderQuestionAnswers)
{
    // One 4 ha share on a 5 ha field leaves 1 ha uncovered. This makes OK ask the remainder
    // question.
    TSchlag5* f = fieldWithShares(5.0, {{"G", "1", "7", "FB", 4, 4}});
    openWindow(2024);
    TFlurStueckListe* w = openFlurstueckListe(*haupt, *f);
    // No edit is made here, so the window is flagged as modified by hand.
    w->SetModified(true);
    // Cancel: nothing adopted, the window stays.
    answers = {MessageResult::Cancel};
    QTest::mouseClick(w->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("Die Summe der Flurstücksflächen erreicht nicht")));
    EXPECT_DOUBLE_EQ(f->Flaeche(), 5.0);
    EXPECT_EQ(haupt->mdiArea()->subWindowList().size(), 1);
    // No: the field takes the sum and the year is saved; the window closes.
    answers = {MessageResult::No};
    QTest::mouseClick(w->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    // After "No" the field takes the share sum of 4 ha. The reread shows the same value on disk.
    EXPECT_DOUBLE_EQ(f->Flaeche(), 4.0);
    EXPECT_DOUBLE_EQ(reread()->GetYear(2024)->at(0)->Flaeche(), 4.0);
}

TEST_F(LandWindowTest, FailedSaveKeepsTheWindowAndItsChanges)
{
    TSchlag5* f = fieldWithShares(4.0, {{"G", "1", "7", "FB", 4, 4}});
    openWindow(2024);
    TFlurStueckListe* w = openFlurstueckListe(*haupt, *f);
    // Row 1 is selected next because removing while the input row is selected leaves the data as
    // it is.
    w->ZeileEntfernen(); // the input row is selected: nothing removed
    w->Grid()->SetRow(1);
    onModal<TFlurItem>([](TFlurItem& d) { d.reject(); });
    w->ZeileEinfuegen();
    // The parcel dialog was rejected, yet the list now holds two entries.
    EXPECT_EQ(w->Daten().Count(), 2);
    // A data directory that does not exist makes saving the year fail.
    store->setDataDir(dir.filePath(QStringLiteral("fehlt/auch")));
    // Old messages and queued answers are cleared, so the check below sees only the save error.
    messages.clear();
    answers.clear();
    EXPECT_FALSE(w->Abspeichern());
    EXPECT_TRUE(messages.contains(QStringLiteral("Fehler beim Speichern des Erntejahres 2024")));
    // The window stays flagged as modified, so the unsaved changes are not dropped.
    EXPECT_TRUE(w->Modified());
}

TEST_F(LandWindowTest, ParcelDialogRefusesTooMuchArea)
{
    TSchlag5* f = fieldWithShares(4.0, {{"G", "1", "7", "FB", 4, 4}});
    // The dialog is driven without being shown. accept() runs the checks and leaves result() at
    // Rejected when they fail.
    TFlurItem d;
    d.setJahresFluren(store->GetYear(2024)->AllParcels());
    d.SetData(2024, *f->Fluren[0], false);
    d.GesamtEdit()->SetWert(2.0);
    d.GenutztEdit()->SetWert(1.5);
    d.LEArtBox()->setCurrentIndex(2);
    // Choosing the landscape-element kind at index 2 resets the used area from 1.5 to 0.
    EXPECT_DOUBLE_EQ(d.GenutztEdit()->Wert(), 0.0); // an element has no used area
    d.LEFlaecheEdit()->SetWert(2.5);
    // 2.5 ha of landscape element is more than the 2 ha total, so the dialog refuses it with the
    // message below.
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "Die Flächen von Genutzter Fläche und Fläche von Landschaftselementen übersteigt die Gesamtfläche")));
    // 0.5 ha fits inside the 2 ha total.
    d.LEFlaecheEdit()->SetWert(0.5);
    d.PachtBox()->setChecked(true);
    d.VerpaechterBox()->setCurrentText(QStringLiteral("Meyer"));
    // As the dates below bear out, PackedDate takes day, month and years since 1900: {1,10,118} is
    // 1 Oct 2018 and {30,9,130} is 30 Sep 2030.
    d.PachtVonEdit()->SetWert(double(PackedDate{1, 10, 118, 0}.toU32()));
    d.PachtBisEdit()->SetWert(double(PackedDate{30, 9, 130, 0}.toU32()));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    toFlur s;
    d.GetData(s);
    EXPECT_EQ(s.LEArt(), 2);
    EXPECT_DOUBLE_EQ(s.LEFlaeche(), 0.5);
    EXPECT_TRUE(s.Pachtflaeche());
    EXPECT_EQ(DoubleToDate(s.PachtVon()), QDate(2018, 10, 1));
    EXPECT_EQ(DoubleToDate(s.PachtBis()), QDate(2030, 9, 30));
}

TEST_F(LandWindowTest, AreaRegisterSortsNumericAndAlphanumeric)
{
    // The parcel numbers 100, 9 and 10 sort differently as numbers (9, 10, 100) and as text ("10",
    // "100", "9").
    fieldWithShares(3.0, {{"G", "1", "100", "FB", 1, 1}, {"G", "1", "9", "FB", 1, 1}, {"G", "1", "10", "FB", 1, 1}});
    // Written before the window is built, so the window reads this value when it sets up.
    settingsStore().writeInteger(QStringLiteral("Flaechenverzeichnis"), QStringLiteral("Feldblock"), 0);
    TFlaechenverzeichnis w;
    w.ShowYear(*store->GetYear(2024));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Flächenverzeichnis 2024"));
    EXPECT_EQ(w.View(), 0);
    auto column = [&w](int c) {
        // Row 0 is the header and is skipped.
        QStringList l;
        for (int r = 1; r < w.Stringgrid1->RowCount(); ++r)
            l << w.Stringgrid1->Cells(c, r);
        return l;
    };
    w.SetNumericSort(true);
    w.Stringgrid1->HeadSort(2);
    EXPECT_EQ(column(2), QStringList({"9", "10", "100"}));
    w.SetNumericSort(false);
    w.Stringgrid1->HeadSort(0);
    w.Stringgrid1->HeadSort(2);
    EXPECT_EQ(column(2), QStringList({"10", "100", "9"}));
    w.SetView(2);
    // View 2 shows one data row under the header. Its sum in column 5 is the full 3 ha of the
    // three 1 ha parcels.
    EXPECT_EQ(w.Stringgrid1->RowCount(), 2);
    EXPECT_EQ(w.Sum_Grid->Cells(5, 0), QStringLiteral("3.0000"));
}

TEST_F(LandWindowTest, LeaseListColumnsAndWarning)
{
    // The first share is a 2 ha lease from Meyer with the value 100. The second is a 1 ha parcel
    // without a lease.
    fieldWithShares(3.0, {{"G", "1", "7", "FB", 2, 2, 0, 0, true, "Meyer", 100}, {"G", "1", "8", "FB", 1, 1}});
    TPachtvertraege one;
    ASSERT_TRUE(one.Execute(*store->GetYear(2024), {QStringLiteral("Meyer")}));
    EXPECT_EQ(one.windowTitle(), QStringLiteral("Pachtverträge 2024"));
    EXPECT_EQ(one.Stringgrid1->ColCount(), 9);
    // 2 ha × 100 gives the 200.00 in column 6.
    EXPECT_EQ(one.Stringgrid1->Cells(6, 1), QStringLiteral("200.00 E"));
    EXPECT_EQ(one.Sum_Grid->Cells(0, 0), QStringLiteral("Summe:"));
    TPachtvertraege two;
    ASSERT_TRUE(two.Execute(*store->GetYear(2024), {QStringLiteral("Meyer"), QStringLiteral("<eigene>")}));
    // Adding "<eigene>" to the selection adds one column, from 9 to 10.
    EXPECT_EQ(two.Stringgrid1->ColCount(), 10);
    TPachtvertraege none;
    // A lessor without any lease makes Execute return false and show a message.
    EXPECT_FALSE(none.Execute(*store->GetYear(2024), {QStringLiteral("Lange")}));
    EXPECT_TRUE(messages.contains(QStringLiteral("Zum Verpächter Lange liegen keine Pachtverträge vor!")));
}

TEST_F(LandWindowTest, EveryWindowPrintsToPdf)
{
    fieldWithShares(3.0, {{"G", "1", "7", "FB", 2, 2, 0, 0, true, "Meyer", 100}, {"G", "1", "8", "FB", 1, 1}});
    openWindow(2024);
    TOSchlaege& y = *store->GetYear(2024);
    TFlaechenverzeichnis fv;
    fv.ShowYear(y);
    TPachtvertraege pv;
    ASSERT_TRUE(pv.Execute(y, {QStringLiteral("Meyer")}));
    TFlurAnbauFrucht af;
    af.Execute(y, {}, true);
    EXPECT_EQ(af.windowTitle(), QStringLiteral("Anbau   2024"));
    TFlurStueckListe* fl = openFlurstueckListe(*haupt, *y.at(0));
    const struct {
        const char* name;
        std::function<bool(const QString&)> print;
    } windows[] = {
        {"fv.pdf", [&](const QString& f) { return fv.exportPdf(f); }},
        {"pv.pdf", [&](const QString& f) { return pv.exportPdf(f); }},
        {"af.pdf", [&](const QString& f) { return af.exportPdf(f); }},
        {"fl.pdf", [&](const QString& f) { return printTableToPdf(fl->tableData(), fl->windowTitle(), f); }},
    };
    for (const auto& w : windows) {
        const QString file = dir.filePath(QString::fromLatin1(w.name));
        ASSERT_TRUE(w.print(file)) << w.name;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << w.name;
        // A PDF file starts with the bytes "%PDF". Reading four bytes shows that each export wrote
        // a real PDF and not just some file.
        EXPECT_EQ(f.read(4), QByteArray("%PDF")) << w.name;
    }
    // The exported table holds only the two parcels. The input row is left out.
    EXPECT_EQ(fl->tableData().rows.size(), 2); // without the input row
}

// The entries of "&Flurverwaltung" ask their selection first and open their window.
TEST_F(LandWindowTest, FlurverwaltungMenuOpensTheRegisters)
{
    fieldWithShares(3.0, {{"G", "1", "7", "FB", 2, 2, 0, 0, true, "Meyer", 100}, {"G", "1", "8", "FB", 1, 1}});
    openWindow(2024);
    // AlleButton selects every lessor, which here means "<eigene>" and Meyer.
    onModal<TKombiAuswahl>([](TKombiAuswahl& d) {
        QTest::mouseClick(d.AlleButton, Qt::LeftButton);
        d.accept();
    });
    haupt->runMenuId(QStringLiteral("pachtvertraege"));
    QApplication::processEvents();
    auto* pv = qobject_cast<TPachtvertraege*>(haupt->activeChild());
    ASSERT_TRUE(pv);
    EXPECT_EQ(pv->windowTitle(), QStringLiteral("Pachtverträge 2024"));
    EXPECT_EQ(pv->Stringgrid1->ColCount(), 10); // "<eigene>" and "Meyer"

    onModal<TKombiAuswahl>([](TKombiAuswahl& d) {
        QTest::mouseClick(d.AlleButton, Qt::LeftButton);
        d.accept();
    });
    haupt->runMenuId(QStringLiteral("anbauliste"));
    QApplication::processEvents();
    auto* af = qobject_cast<TFlurAnbauFrucht*>(haupt->activeChild());
    ASSERT_TRUE(af);
    EXPECT_EQ(af->windowTitle(), QStringLiteral("Anbau   2024"));
    EXPECT_EQ(af->Stringgrid1->RowCount(), 3);

    // onModal is armed on both passes. If the period dialog does not come up on the second call,
    // the poll runs out without closing anything.
    for (int i = 0; i < 2; ++i) {
        onModal<TAuswertungszeitraum2>([](TAuswertungszeitraum2& d) { d.accept(); });
        haupt->runMenuId(QStringLiteral("flaechenverz"));
        QApplication::processEvents();
    }
    auto* fv = qobject_cast<TFlaechenverzeichnis*>(haupt->activeChild());
    ASSERT_TRUE(fv);
    EXPECT_EQ(fv->windowTitle(), QStringLiteral("Flächenverzeichnis 2024"));
    EXPECT_EQ(haupt->mdiArea()->subWindowList().size(), 3); // the second call found the open register
}

} // namespace
