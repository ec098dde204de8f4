/*
 * Drives the plant-protection dialog offscreen, filling the sprayer settings and product rows
 * through the fixture's type helper and then checking what GetData gives back. SetUp names two
 * users and opens a new tank mix for field 7 on 3 ha in harvest year 2025. TearDown resets what
 * the tests change. The tests cover one record per product in a tank mix, a cleared row dropping
 * out, the row commands of the pop-up menu, the indication chooser, and a stored user index that
 * lies outside the list.
 */
#include "gui/fieldcard/pflanzenschutz_item.h"

#include "core/base/bytes.h"
#include "gui/controls/time_edit.h"
#include "gui/fieldcard/indikat_auswahl_dlg.h"
#include "ops_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kw::opstest {
namespace {

// Fixture whose dlg is built anew for every test, so typed rows never carry over from one test to
// the next.
class OpsPflanzenschutzTest : public OpsDialogTest {
protected:
    void SetUp() override
    {
        OpsDialogTest::SetUp();
        // Two users are named, so the user box offers indices 0 and 1, and an index of 11 in the
        // last test lies outside the list.
        PSMAnwender().SetName(0, "Hans");
        PSMAnwender().SetName(1, "Grete");
        dlg = std::make_unique<TPflanzenschutzItem>();
        dlg->SetHarvestYear(2025);
        // The 3 ha area is what a total water amount typed with a trailing plus is divided by.
        dlg->SetArea(3);
        // An empty record list opens a new tank mix; 7 becomes the field number that every record
        // carries, as the first test checks.
        dlg->SetData(TArbeiten(), nullptr, nullptr, 2025, 7, 1);
        showActive(dlg.get());
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the users and the chooser it was built with still
        // exist; the chooser is reset so a lambda installed by one test cannot answer in the next.
        dlg.reset();
        PSMAnwender().Clear();
        TPflanzenschutzItem::setIndicationChooser({});
        OpsDialogTest::TearDown();
    }
    // Fills one product row as a user would: the name is committed when focus moves to the amount,
    // and the amount when focus moves on to the price.
    void addProductRow(int row, const char* name, const char* amount)
    {
        dlg->SelectRow(row);
        type(dlg->ProductBox(), name, dlg->AmountEdit());
        type(dlg->AmountEdit(), amount, dlg->PriceEdit());
    }
    std::unique_ptr<TPflanzenschutzItem> dlg;
};

TEST_F(OpsPflanzenschutzTest, TankMixOfFourProductsWritesFourRecords)
{
    type(dlg->MachineBox(), "Spritze", dlg->NozzleEdit());
    type(dlg->NozzleEdit(), "ID 120-03", dlg->PressureEdit());
    type(dlg->PressureEdit(), "2.5", dlg->SpeedEdit());
    type(dlg->SpeedEdit(), "8", dlg->WaterEdit());
    type(dlg->WaterEdit(), "900+", nullptr); // 900 l on 3 ha
    // Lets the water edit finish converting its input before its value is read.
    QApplication::processEvents();
    // The trailing plus marks a total for the whole area: 900 / 3 ha = 300 per ha.
    EXPECT_DOUBLE_EQ(dlg->WaterEdit()->Wert(), 300);
    // 1.5 hours entered as a decimal; the first record later holds it as 1 h 30 min.
    type(dlg->TimeEdit(), "1.5", dlg->ProductBox());
    // User index 1 is the second named user; it reappears in raw byte 776 of the first record.
    dlg->UserBox()->setCurrentIndex(1);
    addProductRow(1, "Atlantis", "0.5");
    addProductRow(2, "Biathlon", "1");
    addProductRow(3, "Cerone", "0.75");
    addProductRow(4, "Duplosan", "2");
    EXPECT_EQ(dlg->RowCount(), 5); // four products and the entry row
    // SelectRow numbers rows from 1 while Grid() is indexed from 0, so grid row 1 holds the
    // product typed into row 2; column 6 shows a short text made from its name.
    EXPECT_EQ(dlg->Grid()->item(1, 0)->text(), "Biathlon");
    EXPECT_EQ(dlg->Grid()->item(1, 6)->text(), "Z-Bia");

    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    // If the dialog refuses OK, the messages it raised are printed with the failure.
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << messages().join("|").toStdString();
    TArbeiten products;
    toArb f1, f2;
    // Products come back as one record per filled row, in row order; f1 and f2 take the fertiliser
    // entries, which this test leaves empty.
    dlg->GetData(products, f1, f2);
    ASSERT_EQ(products.Count(), 4);
    const char* names[4] = {"Atlantis", "Biathlon", "Cerone", "Duplosan"};
    const double amounts[4] = {0.5, 1, 0.75, 2};
    // Every product record is of kind aPFS and holds its own row's amount at offset 47. Raw byte
    // 11 is 0 for the first record and 1 for each following one, and the double at offset 12 is
    // the same in all of them.
    for (int i = 0; i < 4; ++i) {
        const toArb& r = *products.at(i);
        EXPECT_EQ(r.Bezeichnung(), names[i]);
        EXPECT_EQ(r.raw[4], aPFS);
        EXPECT_EQ(r.raw[8], 1);
        EXPECT_EQ(r.raw[11], i == 0 ? 0 : 1);
        EXPECT_DOUBLE_EQ(getF64(r.bytes(), 47), amounts[i]);
        EXPECT_EQ(getF64(r.bytes(), 12), getF64(products.at(0)->bytes(), 12));
        EXPECT_EQ(r.SchlagNr(), 7);
    }
    // Water, nozzle, pressure, speed, time, user and machine are written only into the first
    // record; the second record below holds them as zero or empty.
    const toArb& main = *products.at(0);
    EXPECT_EQ(getU16(main.bytes(), 465), 300);    // Wasser
    EXPECT_EQ(main.Duese(), "ID 120-03");
    EXPECT_DOUBLE_EQ(getF64(main.bytes(), 493), 2.5);
    EXPECT_DOUBLE_EQ(main.Geschw(), 8);
    EXPECT_EQ(main.Stunden(), 1);
    EXPECT_EQ(main.Minuten(), 30);
    EXPECT_EQ(main.raw[776], 1);                  // Anwender
    EXPECT_EQ(main.Maschine(), "Spritze");
    EXPECT_DOUBLE_EQ(main.MKostenStd(), 30);
    const toArb& second = *products.at(1);
    EXPECT_EQ(getU16(second.bytes(), 465), 0);
    EXPECT_EQ(second.Maschine(), "");
    EXPECT_EQ(second.Stunden(), 0);
    EXPECT_FALSE(f1.Belegt());
    // the product remembers the sprayer settings
    EXPECT_EQ(PflanzenschutzListe().at(2)->Wasser(), 300);
    EXPECT_EQ(PflanzenschutzListe().at(2)->Duese(), "ID 120-03");
}

TEST_F(OpsPflanzenschutzTest, ClearedProductIsDroppedAndFertiliserFollows)
{
    addProductRow(1, "Atlantis", "0.5");
    addProductRow(2, "Biathlon", "1");
    addProductRow(3, "Cerone", "1");
    // Row 2 is emptied after three rows were filled; its record must vanish and the later row must
    // move up.
    dlg->SelectRow(2);
    type(dlg->ProductBox(), "", dlg->AmountEdit());
    // The empty text is both typed and set directly, then events run, so the box is blank when
    // focus leaves it.
    dlg->ProductBox()->setEditText(QString());
    QApplication::processEvents();
    type(dlg->FertiliserBox(0), "AHL", dlg->FertiliserAmountEdit(0));
    type(dlg->FertiliserAmountEdit(0), "50", dlg->FertiliserPriceEdit(0));
    TArbeiten products;
    toArb f1, f2;
    dlg->GetData(products, f1, f2);
    // Three rows typed and one cleared give two records; the third row's product is now second and
    // is still marked as a following record.
    ASSERT_EQ(products.Count(), 2);
    EXPECT_EQ(products.at(1)->Bezeichnung(), "Cerone");
    EXPECT_EQ(products.at(1)->raw[11], 1);
    EXPECT_TRUE(f1.Belegt());
    // The fertiliser typed on the dialog becomes f1: kind aGRD, raw byte 11 set to 2, unit eL, and
    // the typed 50 as its amount.
    EXPECT_EQ(f1.raw[4], aGRD);
    EXPECT_EQ(f1.raw[11], 2);
    EXPECT_EQ(f1.raw[55], eL);
    EXPECT_DOUBLE_EQ(f1.Menge(), 50);
    // The fertiliser shares the group value of the product records, which keeps it in the same
    // pass.
    EXPECT_DOUBLE_EQ(f1.Gruppe(), products.at(0)->Gruppe());
    EXPECT_FALSE(f2.Belegt());
}

TEST_F(OpsPflanzenschutzTest, RowsRemovedAndInsertedFromThePopUpMenu)
{
    // A sprayer and its hourly cost are stored on list entry 0 before the dialog exists, so the
    // working list the new dialog builds already holds them.
    PflanzenschutzListe().at(0)->setMaschine("Spritze");
    PflanzenschutzListe().at(0)->setMaschKostenStd(30);
    TPflanzenschutzItem fresh; // the working list copies the product with its sprayer
    fresh.SetArea(3);
    fresh.SetData(TArbeiten(), nullptr, nullptr, 2025, 7, 1);
    // The fixture's dialog is dropped so that only the fresh one is shown and takes focus.
    dlg.reset();
    showActive(&fresh);
    auto addRow = [&](int row, const char* name, const char* amount) {
        fresh.SelectRow(row);
        type(fresh.ProductBox(), name, fresh.AmountEdit());
        type(fresh.AmountEdit(), amount, fresh.PriceEdit());
    };
    addRow(1, "Atlantis", "0.5");
    // Choosing the product of list entry 0 fills the machine box with its stored sprayer.
    EXPECT_EQ(fresh.MachineBox()->currentText(), "Spritze");
    addRow(2, "Biathlon", "1");
    addRow(3, "Cerone", "1");
    // Removing row 2 drops the second product. Removing the last row, the entry row, does nothing,
    // which leaves two products and the entry row: 3.
    fresh.RemoveRow(2);
    fresh.RemoveRow(fresh.RowCount()); // the entry row stays
    EXPECT_EQ(fresh.RowCount(), 3);
    // A blank row is inserted before the first product and selected, so the next typing fills it.
    fresh.InsertRow(1);
    EXPECT_EQ(fresh.CurrentRow(), 1);
    type(fresh.ProductBox(), "Duplosan", fresh.AmountEdit());
    type(fresh.AmountEdit(), "2", fresh.PriceEdit());
    EXPECT_EQ(fresh.RowCount(), 4);
    TArbeiten products;
    toArb f1, f2;
    fresh.GetData(products, f1, f2);
    // The inserted product is now first, so it takes raw byte 11 = 0 and the machine; the product
    // that brought the sprayer is now second and keeps neither machine nor cost.
    ASSERT_EQ(products.Count(), 3);
    EXPECT_EQ(products.at(0)->Bezeichnung(), "Duplosan");
    EXPECT_EQ(products.at(0)->raw[11], 0);
    EXPECT_EQ(products.at(0)->Maschine(), "Spritze");
    EXPECT_EQ(products.at(1)->Bezeichnung(), "Atlantis");
    EXPECT_EQ(products.at(1)->raw[11], 1);
    EXPECT_EQ(products.at(1)->Maschine(), "");
    EXPECT_DOUBLE_EQ(products.at(1)->MKostenStd(), 0);
    EXPECT_EQ(products.at(2)->Bezeichnung(), "Cerone");
}

TEST_F(OpsPflanzenschutzTest, IndicationDialogTicksTheCurrentUses)
{
    // The uses string is split at commas into three items with the spaces dropped. Only the item
    // named in the second argument starts ticked, and Result joins the ticked items, each followed
    // by a comma.
    TIndikatAuswahlDlg ind("A, B, C", "B");
    ASSERT_EQ(ind.CheckList()->count(), 3);
    EXPECT_EQ(ind.CheckList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(ind.CheckList()->item(1)->checkState(), Qt::Checked);
    ind.CheckList()->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(ind.Result(), "B,C,");

    // The installed chooser answers in place of the indication dialog: it checks the uses handed
    // over for the row's product and returns a new text.
    TPflanzenschutzItem::setIndicationChooser([](QWidget*, const QString& uses, QString& text) {
        EXPECT_EQ(uses, "A, B, C");
        text = "A,";
        return true;
    });
    addProductRow(1, "Atlantis", "1");
    // The chosen text lands both in the indication edit and in the note text of the row's record.
    dlg->IndikationClick();
    EXPECT_EQ(dlg->IndicationEdit()->text(), "A,");
    EXPECT_EQ(dlg->RowRecord(1).Notiztext(), "A,");
}

TEST_F(OpsPflanzenschutzTest, UserIndexBeyondTheListIsStoredAsZero)
{
    TArbeiten in;
    // A stored record whose user index 11 lies past the two named users, with a 200-character note
    // text.
    auto r = std::make_unique<toArb>(aPFS, false, 1, 7, 2025);
    r->setBelegt(true);
    r->setBezeichnung("Atlantis");
    r->setAnwender(11);
    r->setNotiztext(QString(200, QLatin1Char('x')));
    in.Add(std::move(r));
    TPflanzenschutzItem again;
    again.SetArea(3);
    again.SetData(in, nullptr, nullptr, 2025, 7, 1);
    // An index outside the list leaves the user box with no selection, -1.
    EXPECT_EQ(again.UserBox()->currentIndex(), -1);
    TArbeiten out;
    toArb f1, f2;
    again.GetData(out, f1, f2);
    ASSERT_EQ(out.Count(), 1);
    // With no user selected, GetData writes 0.
    EXPECT_EQ(out.at(0)->Anwender(), 0);
    // a long indication survives the dialog whole
    EXPECT_EQ(out.at(0)->Notiztext().size(), 200);
}

} // namespace
} // namespace kw::opstest
