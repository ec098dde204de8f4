/*
 * Tests for the sowing dialog, shown offscreen through the shared operation-dialog fixture. Each
 * test types into the dialog's fields and moves focus on, so the dialog recalculates seed rate,
 * plant count and prices as it would for a user. GetData then writes up to three records: the
 * sowing itself, plus a tillage record and a fertiliser record when those boxes are filled. The
 * tests check those records field by field and byte offset by byte offset, and also check that the
 * crop's master entry remembers the chosen variety and machine. The dialog needs SetHarvestYear,
 * SetArea and SetData before it is shown, and it is destroyed before the fixture tears down.
 */
#include "gui/fieldcard/aussaat_item.h"

#include "core/base/bytes.h"
#include "gui/controls/time_edit.h"
#include "ops_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kw::opstest {
namespace {

// Every test starts from a new sowing on a 2 ha field in harvest year 2025.
class OpsAussaatTest : public OpsDialogTest {
protected:
    void SetUp() override
    {
        OpsDialogTest::SetUp();
        dlg = std::make_unique<TAussaatItem>();
        dlg->SetHarvestYear(2025);
        dlg->SetArea(2);
        sowing = toArb(aSAT, false, 1, 7, 2025);
        dlg->SetData(sowing, nullptr, nullptr);
        showActive(dlg.get());
    }
    void TearDown() override
    {
        // The dialog is reset before the base teardown, so it never outlives the fixture state it
        // was built on.
        dlg.reset();
        OpsDialogTest::TearDown();
    }
    std::unique_ptr<TAussaatItem> dlg;
    toArb sowing;
};

TEST_F(OpsAussaatTest, SeedRateAndPlantsPerSquareMetre)
{
    // The worked example: 180 kg/ha is 18 g/m², which is 400 seeds at a TKG of 45. At 95 %
    // germination that gives 380 plants.
    type(dlg->AmountEdit(), "180", dlg->TkgEdit());
    type(dlg->TkgEdit(), "45", dlg->GerminationEdit());
    type(dlg->GerminationEdit(), "95", dlg->DepthEdit());
    EXPECT_NEAR(dlg->PlantsEdit()->Wert(), 380, 1e-6);
    // Typing 400 plants works the sum backwards: 400 / 0.95 × 45 / 1000 × 10 is about 189.5 kg/ha.
    type(dlg->PlantsEdit(), "400", dlg->DepthEdit());
    EXPECT_NEAR(dlg->AmountEdit()->Wert(), 189.5, 0.05);
}

// Switching the amount unit to units also switches the price unit to units and hides the TKG
// field. Switching back to dt restores both.
TEST_F(OpsAussaatTest, EinhUnitsGoTogether)
{
    chooseUnit(dlg->UnitBox(), eEinh, dlg->PriceEdit());
    EXPECT_EQ(dlg->PriceUnitBox()->Einheit(), eEinh);
    EXPECT_TRUE(dlg->TkgEdit()->isHidden());
    chooseUnit(dlg->UnitBox(), eDt, dlg->PriceEdit());
    EXPECT_EQ(dlg->PriceUnitBox()->Einheit(), eDt);
    EXPECT_FALSE(dlg->TkgEdit()->isHidden());
}

TEST_F(OpsAussaatTest, ChosenCropFillsPriceAndProposals)
{
    // Choosing a crop takes its price, its price unit and its variety, TKG and germination
    // proposals from the crop list.
    type(dlg->CropBox(), "Winterweizen", dlg->VarietyBox());
    EXPECT_DOUBLE_EQ(dlg->PriceEdit()->Wert(), 40);
    EXPECT_EQ(dlg->PriceUnitBox()->Einheit(), eDt);
    EXPECT_EQ(dlg->VarietyBox()->currentText(), "Julius");
    EXPECT_DOUBLE_EQ(dlg->TkgEdit()->Wert(), 45);
    EXPECT_DOUBLE_EQ(dlg->GerminationEdit()->Wert(), 95);
    // a total of 150 for 1.5 dt/ha on 2 ha gives 50 per dt
    chooseUnit(dlg->UnitBox(), eDt, dlg->AmountEdit());
    type(dlg->AmountEdit(), "1.5", dlg->PriceEdit());
    type(dlg->PriceEdit(), "150+", nullptr);
    QApplication::processEvents();
    EXPECT_NEAR(dlg->PriceEdit()->Wert(), 50, 1e-9);
}

// One OK fills three records. The sowing is the main line (0), and the tillage and fertiliser
// records are companions (2). The companions share the sowing's date and the 8-byte value at
// offset 12.
TEST_F(OpsAussaatTest, SowingWritesItsThreeRecords)
{
    type(dlg->CropBox(), "Winterweizen", dlg->VarietyBox());
    type(dlg->VarietyBox(), "Patras", dlg->AmountEdit());
    type(dlg->AmountEdit(), "180", dlg->TkgEdit());
    type(dlg->MachineBox(), "Drille", dlg->TillageBox());
    type(dlg->TillageBox(), "Kreiselegge", dlg->FertiliserBox());
    type(dlg->FertiliserBox(), "KAS", dlg->FertiliserAmountEdit());
    // Focus moves to OK before the click, so the last amount is taken over first.
    type(dlg->FertiliserAmountEdit(), "100", dlg->OkButton());
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << messages().join("|").toStdString();
    toArb tillage(aBBA, false, 1, 7, 2025), fert(aGRD, false, 1, 7, 2025);
    dlg->GetData(sowing, &tillage, &fert);

    EXPECT_EQ(sowing.raw[4], aSAT);
    EXPECT_EQ(sowing.raw[8], 1);
    EXPECT_EQ(sowing.raw[11], 0);
    EXPECT_EQ(sowing.Bezeichnung(), "Winterweizen");
    EXPECT_EQ(sowing.SatSorte(), "Patras");
    EXPECT_EQ(sowing.raw[409], 1); // certified on creation
    // TKG, germination and plants per m² are stored as consecutive doubles at 385, 393 and 401.
    EXPECT_DOUBLE_EQ(getF64(sowing.bytes(), 385), 45);
    EXPECT_DOUBLE_EQ(getF64(sowing.bytes(), 393), 95);
    EXPECT_NEAR(getF64(sowing.bytes(), 401), 380, 1e-6);
    EXPECT_EQ(sowing.Maschine(), "Drille");
    EXPECT_DOUBLE_EQ(sowing.MKostenHa(), 20);

    EXPECT_EQ(tillage.raw[4], aBBA);
    EXPECT_EQ(tillage.raw[8], 1);
    EXPECT_EQ(tillage.raw[11], 2);
    EXPECT_EQ(tillage.Bezeichnung(), "Kreiselegge");
    EXPECT_EQ(tillage.Maschine(), "Kreiselegge");
    EXPECT_EQ(tillage.Maschine2(), "");         // drawn by the drilling tractor
    EXPECT_DOUBLE_EQ(tillage.SKostenStd(), 0);
    EXPECT_DOUBLE_EQ(tillage.MKostenHa(), 25);

    EXPECT_EQ(fert.raw[4], aGRD);
    EXPECT_EQ(fert.raw[11], 2);
    EXPECT_DOUBLE_EQ(fert.Menge(), 100);
    // 27 per dt for KAS, the same value the fertilisation test reads at this offset.
    EXPECT_DOUBLE_EQ(getF64(fert.bytes(), 180), 27);
    for (const toArb* r : {&tillage, &fert}) {
        EXPECT_EQ(getF64(r->bytes(), 12), getF64(sowing.bytes(), 12));
        EXPECT_EQ(r->Datum(), sowing.Datum());
    }
    // the crop remembers the sowing
    const toFRT* crop = FruchtListe().at(0);
    EXPECT_EQ(crop->SatSorte(), "Patras");
    EXPECT_EQ(crop->Maschine(), "Drille");
}

TEST_F(OpsAussaatTest, DressingCostsAndVarietiesOfEarlierYears)
{
    // Earlier sowings feed the variety list. Winterweizen appears three times with two varieties,
    // so the list holds each name once, in sorted order. The Wintergerste sowing and the
    // fertiliser record named Winterweizen add nothing.
    std::vector<std::unique_ptr<toArb>> earlier;
    const char* const sown[][2] = {{"Winterweizen", "Patras"}, {"Wintergerste", "Avalon"}, {"Winterweizen", "Julius"},
                                   {"Winterweizen", "Patras"}};
    for (const auto& cv : sown) {
        earlier.push_back(std::make_unique<toArb>(aSAT, false, 0, 1, 2023));
        earlier.back()->setBezeichnung(QString::fromUtf8(cv[0]));
        earlier.back()->setSatSorte(QString::fromUtf8(cv[1]));
    }
    earlier.push_back(std::make_unique<toArb>(aGRD, false, 0, 1, 2023));
    earlier.back()->setBezeichnung("Winterweizen");
    std::vector<toArb*> all;
    for (auto& e : earlier)
        all.push_back(e.get());
    TAussaatItem::setProposalSource([&] { return TAussaatItem::ProposalsFrom(all); });
    TAussaatItem d;
    // The source is cleared right after construction, yet the varieties still appear, so the
    // dialog reads it when it is built.
    TAussaatItem::setProposalSource({});
    d.SetArea(2);
    toArb s(aSAT, false, 1, 7, 2025);
    d.SetData(s, nullptr, nullptr);
    showActive(&d);
    type(d.CropBox(), "Winterweizen", d.AmountEdit());
    QStringList varieties;
    for (int i = 0; i < d.VarietyBox()->count(); ++i)
        varieties << d.VarietyBox()->itemText(i);
    EXPECT_EQ(varieties, QStringList({"Julius", "Patras"}));
    type(d.AmountEdit(), "180", d.DressingBox());
    type(d.DressingBox(), "Atlantis", d.DressingAmountEdit());
    // Once a dressing is chosen, its amount field takes focus from both tab and click.
    EXPECT_EQ(d.DressingAmountEdit()->focusPolicy(), Qt::StrongFocus);
    type(d.DressingAmountEdit(), "200", d.DressingPriceEdit()); // g per dt of seed
    type(d.DressingPriceEdit(), "0.05", d.TimeEdit());          // per g
    // seed 1.8 dt × 40 = 72, dressing 1.8 × 200 g × 0.05 = 18
    EXPECT_NEAR(d.CostPerHa(), 90, 1e-9);
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    ASSERT_EQ(d.result(), QDialog::Accepted) << messages().join("|").toStdString();
    d.GetData(s, nullptr, nullptr);
    EXPECT_EQ(s.Beize(), "Atlantis");
    EXPECT_DOUBLE_EQ(getF64(s.bytes(), 436), 200);
    EXPECT_DOUBLE_EQ(getF64(s.bytes(), 444), 0.05);
    // Both dressing fields are stored in grams, while the seed keeps dt as its price unit and kg
    // as its amount unit.
    EXPECT_EQ(s.raw[1027], eG);
    EXPECT_EQ(s.raw[1028], eG);
    EXPECT_DOUBLE_EQ(s.Preis(), 40);
    EXPECT_EQ(s.raw[65], eDt);
    EXPECT_EQ(s.raw[55], eKg);
}

// GetData without OK: companion boxes that were left empty leave their records byte for byte as
// they were, even a fertiliser record that was already filled.
TEST_F(OpsAussaatTest, EmptyCompanionBoxesLeaveTheirRecordsAlone)
{
    type(dlg->CropBox(), "Winterweizen", dlg->VarietyBox());
    toArb tillage(aBBA, false, 1, 7, 2025), fert(aGRD, false, 1, 7, 2025);
    fert.setBezeichnung("Alt");
    fert.setBelegt(true);
    const toArb fertBefore = fert;
    const toArb tillageBefore = tillage;
    dlg->GetData(sowing, &tillage, &fert);
    EXPECT_TRUE(sowing.Belegt());
    EXPECT_EQ(fert.raw, fertBefore.raw);
    EXPECT_EQ(tillage.raw, tillageBefore.raw);
}

TEST_F(OpsAussaatTest, MissingCropIsRefused)
{
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(messages().value(0), "Es muß eine Frucht eingegeben werden.");
}

// A new sowing starts certified, which shows the certificate label and hides the processor field.
// Unticking it swaps the two.
TEST_F(OpsAussaatTest, CertifiedBoxSwitchesTheProcessorFields)
{
    EXPECT_EQ(dlg->CertificateLabel()->text(), "Anerk.Nr.:");
    EXPECT_TRUE(dlg->ProcessingEdit()->isHidden());
    dlg->CertifiedBox()->setChecked(false);
    EXPECT_EQ(dlg->CertificateLabel()->text(), "Aufbereiter");
    EXPECT_FALSE(dlg->ProcessingEdit()->isHidden());
}

} // namespace
} // namespace kw::opstest
