/*
 * Tests for the fertilisation dialog on a 2.5 ha field in 2025. The dialog has up to three
 * fertiliser lines plus an N-min sample tab. Typing into the lines refreshes the nutrient table
 * and the costs, and a trailing plus turns a typed total into a per-hectare amount or a
 * per-price-unit price. GetData fills three records, one per line, that share a group value and
 * the date. The tab the user works on decides whether the pass is a fertilisation or an N-min
 * sample, and an N-min record brought back through SetData shows only its own tab. The chosen
 * fertiliser's master entry takes over the machine settings of the pass.
 */
#include "gui/fieldcard/duengung_item.h"

#include "core/base/bytes.h"
#include "core/base/utils.h"
#include "gui/controls/time_edit.h"
#include "gui/fieldcard/date_stage_box.h"
#include "ops_fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace kw::opstest {
namespace {

class OpsDuengungTest : public OpsDialogTest {
protected:
    void SetUp() override
    {
        OpsDialogTest::SetUp();
        dlg = std::make_unique<TDuengungItem>();
        dlg->SetHarvestYear(2025);
        dlg->SetArea(2.5);
        // Three nulls mean a new, empty pass.
        dlg->SetData(nullptr, nullptr, nullptr);
        showActive(dlg.get());
    }
    void TearDown() override
    {
        dlg.reset();
        OpsDialogTest::TearDown();
    }
    // Reads the nutrient table. Rows are nutrient lines with a total row at 3, and the first
    // columns hold the values.
    QString cell(int row, int col) const { return dlg->NutrientTable()->item(row, col)->text(); }
    std::unique_ptr<TDuengungItem> dlg;
};

TEST_F(OpsDuengungTest, ThreeFertilisersGiveNutrientsAndThreeRecords)
{
    type(dlg->FertiliserBox(0), "KAS", dlg->AmountEdit(0));
    EXPECT_EQ(dlg->UnitBox(0)->Einheit(), eKg);
    EXPECT_EQ(dlg->PriceUnitBox(0)->Einheit(), eDt);
    EXPECT_DOUBLE_EQ(dlg->PriceEdit(0)->Wert(), 30);
    type(dlg->AmountEdit(0), "200", dlg->FertiliserBox(1));
    type(dlg->FertiliserBox(1), "AHL", dlg->AmountEdit(1));
    EXPECT_EQ(dlg->UnitBox(1)->Einheit(), eL);
    type(dlg->AmountEdit(1), "1000", dlg->FertiliserBox(2));
    // lower case finds the list entry
    type(dlg->FertiliserBox(2), "pk 10-20", dlg->AmountEdit(2));
    EXPECT_EQ(dlg->FertiliserBox(2)->currentText(), "PK 10-20");
    type(dlg->AmountEdit(2), "2", dlg->PriceEdit(2));
    type(dlg->TimeEdit(), "1:30", dlg->EinstellungEdit());
    type(dlg->EinstellungEdit(), "Stufe 4", dlg->SpeedEdit());

    // KAS: 200 kg is 2 dt, and 2 × 27 N gives 54.
    EXPECT_EQ(cell(0, 0), "54");
    EXPECT_EQ(cell(1, 0), "6"); // 11 dt × 0.5 = 5.5
    // PK 10-20 at 2 dt gives 2 × 10 = 20 and 2 × 20 = 40, and adds no nitrogen.
    EXPECT_EQ(cell(2, 1), "20");
    EXPECT_EQ(cell(2, 2), "40");
    EXPECT_EQ(cell(2, 0), "");
    EXPECT_EQ(cell(3, 0), "60"); // 54 + 5.5 unrounded = 59.5
    // The line cost of 60 comes from 2 dt of KAS at 30 per dt.
    EXPECT_NEAR(dlg->LineCostPerHa(0), 60, 1e-9);
    EXPECT_FALSE(dlg->IsNMinResult());

    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << messages().join("|").toStdString();

    toArb r1(aGRD, false, 1, 7, 2025), r2(aGRD, false, 1, 7, 2025), r3(aGRD, false, 1, 7, 2025);
    dlg->GetData(r1, r2, r3);
    EXPECT_TRUE(r1.Belegt());
    EXPECT_EQ(r1.Bezeichnung(), "KAS");
    EXPECT_EQ(r1.raw[8], 1);                       // Belegt
    EXPECT_EQ(r1.raw[11], 0);                      // main line
    EXPECT_EQ(r1.raw[55], eKg);                    // Einh
    EXPECT_EQ(r1.raw[65], eDt);                    // PEinh
    EXPECT_DOUBLE_EQ(getF64(r1.bytes(), 47), 200); // Menge
    EXPECT_DOUBLE_EQ(getF64(r1.bytes(), 56), 30);  // Preis
    EXPECT_DOUBLE_EQ(getF64(r1.bytes(), 180), 27); // N per dt
    EXPECT_EQ(r1.Stunden(), 1);
    EXPECT_EQ(r1.Minuten(), 30);
    EXPECT_EQ(r1.Einstellung(), "Stufe 4");
    EXPECT_DOUBLE_EQ(r1.TFGroesse(), 2.5);
    EXPECT_EQ(r2.raw[11], 1);
    EXPECT_DOUBLE_EQ(r2.Dichte(), 1.1);
    EXPECT_EQ(r2.raw[55], eL);
    EXPECT_EQ(r3.Bezeichnung(), "PK 10-20");
    EXPECT_EQ(r3.raw[55], eDt);
    // The nutrient values per dt are consecutive doubles from offset 180. The fourth one carries
    // PK's 20.
    EXPECT_DOUBLE_EQ(getF64(r3.bytes(), 180 + 3 * 8), 20);
    EXPECT_EQ(getF64(r1.bytes(), 12), getF64(r2.bytes(), 12));
    EXPECT_EQ(getF64(r1.bytes(), 12), getF64(r3.bytes(), 12));
    // All three lines share one group value, which lies in [0, 1).
    EXPECT_GE(r1.Gruppe(), 0.0);
    EXPECT_LT(r1.Gruppe(), 1.0);
    EXPECT_DOUBLE_EQ(r1.Datum(), DateToDouble(QDate(2025, 4, 10)));
}

TEST_F(OpsDuengungTest, TotalsTypedWithPlusBecomePerHectareAndPerPriceUnit)
{
    type(dlg->FertiliserBox(0), "KAS", dlg->AmountEdit(0));
    // A total of 500 kg spread over 2.5 ha gives 200 per ha.
    type(dlg->AmountEdit(0), "500+", nullptr);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(dlg->AmountEdit(0)->Wert(), 200);
    // 300 spent on 200 kg/ha × 2.5 ha, which is 5 dt, gives 60 per dt.
    type(dlg->PriceEdit(0), "300+", nullptr);
    QApplication::processEvents();
    EXPECT_NEAR(dlg->PriceEdit(0)->Wert(), 60, 1e-9);
}

// With part area on, the worked area is capped at the field's 2.5 ha. A total of 300 over 1.5 ha
// gives 200 per ha, and the record stores the flag at 171 and the area at 172.
TEST_F(OpsDuengungTest, PartAreaDividesTotalsAndIsLimitedToTheField)
{
    QTest::mouseClick(dlg->TeilflaecheBox(), Qt::LeftButton);
    ASSERT_TRUE(dlg->TeilflaecheBox()->isChecked());
    EXPECT_TRUE(dlg->WorkedAreaEdit()->isEnabled());
    type(dlg->WorkedAreaEdit(), "3", dlg->FertiliserBox(0)); // larger than the field
    QApplication::processEvents();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(), "Der Wert darf nicht über 2.5 liegen!");
    type(dlg->WorkedAreaEdit(), "1.5", dlg->FertiliserBox(0));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(dlg->WorkedAreaEdit()->Wert(), 1.5);
    type(dlg->FertiliserBox(0), "KAS", dlg->AmountEdit(0));
    type(dlg->AmountEdit(0), "300+", nullptr);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(dlg->AmountEdit(0)->Wert(), 200);
    toArb r1, r2, r3;
    dlg->GetData(r1, r2, r3);
    EXPECT_EQ(r1.raw[171], 1);
    EXPECT_DOUBLE_EQ(getF64(r1.bytes(), 172), 1.5);
}

TEST_F(OpsDuengungTest, EmptyFirstFertiliserIsRefusedOnTheFertilisationTab)
{
    leaveTo(dlg->FertiliserBox(0)); // working on the tab fixes the result kind
    EXPECT_FALSE(dlg->IsNMinResult());
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(), "Die Eingaben sind unvollständig. Geben Sie ein Düngemittel ein.");
    EXPECT_TRUE(dlg->isVisible());
}

// A new pass that was never touched is accepted as an empty N-min sample and writes nothing.
// Compare the refusal once the fertiliser tab has been entered.
TEST_F(OpsDuengungTest, UntouchedNewPassIsAnEmptySample)
{
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    toArb r1, r2, r3;
    dlg->GetData(r1, r2, r3);
    EXPECT_FALSE(r1.Belegt());
}

TEST_F(OpsDuengungTest, NMinSample)
{
    const int nminTab = dlg->Tabs()->indexOf(dlg->NMinEdit(0)->parentWidget());
    ASSERT_GE(nminTab, 0);
    // Clicking the tab bar fixes the kind as N-min and drops the fertilisation tab.
    Q_EMIT dlg->Tabs()->tabBarClicked(nminTab);
    EXPECT_EQ(dlg->Tabs()->count(), 1);
    type(dlg->NMinEdit(0), "12", dlg->NMinEdit(1));
    type(dlg->NMinEdit(1), "8", dlg->NMinEdit(2));
    type(dlg->NMinEdit(2), "5", dlg->NMinCostEdit());
    type(dlg->NMinCostEdit(), "35", dlg->NMinEdit(0));
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    toArb r1, r2, r3;
    dlg->GetData(r1, r2, r3);
    EXPECT_TRUE(r1.Belegt());
    EXPECT_TRUE(r1.NMin());
    EXPECT_EQ(r1.Bezeichnung(), "N-min Untersuchung");
    // The three N-min values add up: 12 + 8 + 5 = 25.
    EXPECT_EQ(r1.GetNMinTotal(), 25);
    EXPECT_DOUBLE_EQ(r1.Preis(), 35);

    // shown again, the sample keeps only its own tab
    TDuengungItem again;
    again.SetArea(2.5);
    again.SetData(&r1, nullptr, nullptr);
    EXPECT_TRUE(again.IsNMinResult());
    EXPECT_EQ(again.Tabs()->count(), 1);
    EXPECT_DOUBLE_EQ(again.NMinEdit(0)->Wert(), 12);
}

TEST_F(OpsDuengungTest, DateOutsideTheHarvestYearIsRefused)
{
    type(dlg->FertiliserBox(0), "KAS", dlg->AmountEdit(0));
    // A date in 2021 lies outside harvest year 2025.
    dlg->DateBox()->SetDate(QDate(2021, 3, 1));
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains("außerhalb des Erntejahres 2025"));
}

// Saves three lines without OK, then reopens them in a new dialog. Clearing the third line's box
// blanks that record, while the group value of the pass stays the same.
TEST_F(OpsDuengungTest, ReopenedPassShowsItsLinesAndClearsAnEmptiedThird)
{
    toArb r1(aGRD, false, 1, 7, 2025), r2(aGRD, false, 1, 7, 2025), r3(aGRD, false, 1, 7, 2025);
    type(dlg->FertiliserBox(0), "KAS", dlg->AmountEdit(0));
    type(dlg->AmountEdit(0), "200", dlg->FertiliserBox(1));
    type(dlg->FertiliserBox(1), "AHL", dlg->AmountEdit(1));
    type(dlg->AmountEdit(1), "100", dlg->FertiliserBox(2));
    type(dlg->FertiliserBox(2), "PK 10-20", dlg->AmountEdit(2));
    dlg->GetData(r1, r2, r3);
    const double gruppe = r1.Gruppe();

    TDuengungItem again;
    again.SetHarvestYear(2025);
    again.SetArea(2.5);
    again.SetData(&r1, &r2, &r3);
    showActive(&again);
    EXPECT_EQ(again.FertiliserBox(1)->currentText(), "AHL");
    EXPECT_DOUBLE_EQ(again.AmountEdit(0)->Wert(), 200);
    again.FertiliserBox(2)->setEditText(QString());
    QApplication::processEvents();
    // The outputs start as copies of the stored records, so the emptied third record is blanked by
    // GetData itself.
    toArb o1 = r1, o2 = r2, o3 = r3;
    again.GetData(o1, o2, o3);
    EXPECT_DOUBLE_EQ(o1.Gruppe(), gruppe);
    EXPECT_TRUE(o2.Belegt());
    EXPECT_FALSE(o3.Belegt());
    EXPECT_EQ(o3.Bezeichnung(), "");
}

TEST_F(OpsDuengungTest, ChosenFertiliserRemembersTheMachineOfThePass)
{
    type(dlg->FertiliserBox(0), "KAS", dlg->MachineBox());
    type(dlg->MachineBox(), "Streuer", dlg->EinstellungEdit());
    type(dlg->EinstellungEdit(), "28", dlg->SpeedEdit());
    type(dlg->SpeedEdit(), "12", dlg->AmountEdit(0));
    toArb r1, r2, r3;
    dlg->GetData(r1, r2, r3);
    EXPECT_EQ(r1.Maschine(), "Streuer");
    // The machine's cost per hectare is taken with the machine, and the speed typed here is stored
    // on the record.
    EXPECT_DOUBLE_EQ(r1.MKostenHa(), 8);
    EXPECT_DOUBLE_EQ(r1.Fahrgeschw(), 12);
    // KAS is the first entry of the fertiliser master list, and it now holds the pass's machine,
    // setting and speed.
    const toDNG* kas = DuengerListe().at(0);
    EXPECT_EQ(kas->Maschine(), "Streuer");
    EXPECT_EQ(kas->Einstellung(), "28");
    EXPECT_DOUBLE_EQ(kas->Geschwindigkeit(), 12);
}

TEST_F(OpsDuengungTest, UnknownFertiliserWithoutMasterEntryLeavesTheLineEmpty)
{
    // A name missing from the master list is cleared as focus leaves, so the line counts as empty
    // and OK is refused.
    type(dlg->FertiliserBox(0), "Unbekannt", dlg->AmountEdit(0));
    EXPECT_EQ(dlg->FertiliserBox(0)->currentText(), "");
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(messages().value(0), "Die Eingaben sind unvollständig. Geben Sie ein Düngemittel ein.");
}

} // namespace
} // namespace kw::opstest
