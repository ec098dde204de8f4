/*
 * Drives the harvest dialog TErnte2Item through its widgets and accessors, and checks both what it
 * shows and the records GetData writes. The fixture builds one dialog per test for a 5 ha field of
 * Winterweizen in harvest year 2025, with today set to 1 August, and shows it active so focus
 * changes behave as they do for a user. Single deliveries are written into grid cells through the
 * delivery helper. Their cellChanged signals update the total yield, price and moisture edits. OK
 * then validates the input, and GetData returns the main record followed by one record per
 * delivery. Prompts get their reply from answer() and are read back from messages().
 */
#include "gui/fieldcard/ernte_item.h"

#include "core/base/bytes.h"
#include "gui/controls/time_edit.h"
#include "ops_fixture.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace kw::opstest {
namespace {

// Grid column indices used with item() and SetDeliveryCell. The keyboard test among the input
// tests uses column 5 for the transport identification, which matches cTransport.
enum { cMenge = 0, cFeuchte = 1, cSchmutz = 2, cQualitaet = 3, cLager = 4, cTransport = 5, cErloes = 6 };

class OpsErnteTest : public OpsDialogTest {
protected:
    void SetUp() override
    {
        // The base runs first: it refills the catalogue, so the crop Winterweizen set below
        // exists, and it installs the message recorder. Today then moves to 1 August, inside
        // harvest year 2025, replacing the base's April date.
        OpsDialogTest::SetUp();
        setToday(QDate(2025, 8, 1));
        dlg = std::make_unique<TErnte2Item>();
        dlg->SetHarvestYear(2025);
        dlg->SetCrop("Winterweizen");
        // 5 ha is the divisor for per-hectare values: 500 delivered over 5 ha shows as 100.
        dlg->SetArea(5);
        // An empty record list starts a new harvest; 7 becomes the field number that every written
        // record carries.
        dlg->SetData(TArbeiten(), 2025, 1, 7);
        showActive(dlg.get());
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the catalogue and handlers it was created with are
        // still in place.
        dlg.reset();
        OpsDialogTest::TearDown();
    }
    // Types one delivery into the grid the way the cell editors do.
    void delivery(int row, const char* amount, const char* moisture, const char* price, const char* store = "")
    {
        QTableWidget* g = dlg->DeliveryGrid();
        auto put = [&](int col, const char* text) {
            // Row is 1-based, so delivery 1 is grid row 0. A missing cell fails the test, but the
            // assertion only leaves the lambda, so the remaining columns are still tried.
            QTableWidgetItem* it = g->item(row - 1, col);
            ASSERT_NE(it, nullptr) << row << "/" << col;
            it->setText(QString::fromUtf8(text)); // cellChanged reaches the dialog as typing does
        };
        put(cMenge, amount);
        put(cFeuchte, moisture);
        put(cErloes, price);
        // The store goes last and defaults to empty, which clears any store text already in that
        // row.
        put(cLager, store);
    }
    std::unique_ptr<TErnte2Item> dlg;
};

TEST_F(OpsErnteTest, ThreeDeliveriesGiveTheTotalsAndFourRecords)
{
    // SetMode returns true only when the switch to single deliveries took place.
    ASSERT_TRUE(dlg->SetMode(TErnte2Item::Einzel));
    delivery(1, "100", "14", "20", "Halle 1");
    delivery(2, "300", "18", "18");
    delivery(3, "100", "16", "19");
    EXPECT_EQ(dlg->DeliveryRowCount(), 3);
    EXPECT_EQ(dlg->DeliveryGrid()->rowCount(), 4); // and the entry row
    // 100 + 300 + 100 = 500 over 5 ha gives 100.
    EXPECT_DOUBLE_EQ(dlg->YieldEdit()->Wert(), 100);
    // The price is weighted by amount: (100·20 + 300·18 + 100·19) / 500 = 9300 / 500 = 18.6.
    EXPECT_DOUBLE_EQ(dlg->PriceEdit()->Wert(), 18.6);
    // Moisture is weighted the same way: (100·14 + 300·18 + 100·16) / 500 = 8400 / 500 = 16.8.
    // NEAR allows for rounding in the division.
    EXPECT_NEAR(dlg->MoistureEdit()->Wert(), 16.8, 1e-9);
    type(dlg->HarvestTimeEdit(), "3:15", dlg->MachineBox());
    type(dlg->MachineBox(), "Mähdrescher", dlg->TransportBox());

    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    // If OK was refused, the recorded messages are printed with the failure.
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << messages().join("|").toStdString();
    TArbeiten out;
    dlg->GetData(out);
    // The main record comes first, then the three deliveries in grid order.
    ASSERT_EQ(out.Count(), 4);
    const toArb& m = *out.at(0);
    EXPECT_EQ(m.raw[4], aERN);
    // Byte 11 is 0 on the main record and 1 on each delivery record below, which tells the two
    // kinds apart in the stored list.
    EXPECT_EQ(m.raw[11], 0);
    EXPECT_EQ(m.raw[806], 0);
    EXPECT_EQ(m.Bezeichnung(), "Winterweizen");
    // The doubles at offsets 47 and 56 carry the same totals as the yield and price edits.
    EXPECT_DOUBLE_EQ(getF64(m.bytes(), 47), 100);
    EXPECT_DOUBLE_EQ(getF64(m.bytes(), 56), 18.6);
    EXPECT_EQ(m.raw[55], eDt);
    EXPECT_EQ(m.Maschine(), "Mähdrescher");
    // without a transport machine the transport time is the harvest time
    EXPECT_EQ(m.raw[936], 3);
    // "3:15" is stored as 3 in byte 936 and 15 in byte 937. The transport test confirms the layout
    // with 0:45.
    EXPECT_EQ(m.raw[937], 15);
    const double amounts[3] = {100, 300, 100};
    for (int i = 1; i <= 3; ++i) {
        const toArb& d = *out.at(i);
        EXPECT_EQ(d.raw[11], 1);
        EXPECT_EQ(d.raw[8], 1);
        EXPECT_DOUBLE_EQ(d.Menge(), amounts[i - 1]);
        // Every delivery carries the same double at offset 12 as the main record.
        EXPECT_EQ(getF64(d.bytes(), 12), getF64(m.bytes(), 12));
        EXPECT_EQ(d.Bezeichnung(), "Winterweizen");
        EXPECT_EQ(d.SchlagNr(), 7);
    }
    // The store text "Halle 1" from the first delivery becomes that record's delivery number.
    EXPECT_EQ(out.at(1)->LieferNr(), "Halle 1");

    // shown again: single deliveries, the same totals
    TErnte2Item again;
    again.SetArea(5);
    // Reading back a list that holds delivery records selects single-delivery mode by itself.
    again.SetData(out, 2025, 1, 7);
    EXPECT_EQ(again.CurrentMode(), TErnte2Item::Einzel);
    EXPECT_EQ(again.DeliveryRowCount(), 3);
}

TEST_F(OpsErnteTest, TransportMachineWithItsTractorAndTime)
{
    // There is no SetMode call, so the dialog stays in totals mode and writes only the main
    // record.
    type(dlg->YieldEdit(), "80", dlg->PriceEdit());
    type(dlg->HarvestTimeEdit(), "2:00", dlg->MachineBox());
    type(dlg->MachineBox(), "Mähdrescher", dlg->TransportBox());
    // Kreiselegge comes from the fixture catalogue with tractor Fendt at 40 per hour and 25 per
    // ha. Choosing it fills in all three values checked below.
    type(dlg->TransportBox(), "Kreiselegge", dlg->TransportTimeEdit());
    type(dlg->TransportTimeEdit(), "0:45", dlg->OkButton());
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    ASSERT_EQ(dlg->result(), QDialog::Accepted) << messages().join("|").toStdString();
    TArbeiten out;
    dlg->GetData(out);
    ASSERT_EQ(out.Count(), 1);
    const toArb& m = *out.at(0);
    // "2:00" becomes 2 hours.
    EXPECT_EQ(m.Stunden(), 2);
    EXPECT_EQ(m.raw[936], 0);
    EXPECT_EQ(m.raw[937], 45);
    EXPECT_EQ(m.TransportMaschine(), "Kreiselegge");
    EXPECT_EQ(m.TransportSchlepper(), "Fendt");
    EXPECT_DOUBLE_EQ(getF64(m.bytes(), 998), 40);  // tractor per hour
    EXPECT_DOUBLE_EQ(getF64(m.bytes(), 1006), 25); // machine per ha
    EXPECT_EQ(m.Maschine(), "Mähdrescher");
    // Mähdrescher has 0 per ha and 150 per hour in the catalogue, and the hourly rate is what gets
    // copied.
    EXPECT_DOUBLE_EQ(m.MKostenStd(), 150);
    EXPECT_DOUBLE_EQ(m.Menge(), 80);
}

TEST_F(OpsErnteTest, BadDeliveryInputIsRefusedAndNothingIsLost)
{
    ASSERT_TRUE(dlg->SetMode(TErnte2Item::Einzel));
    delivery(1, "100", "14", "20");
    // SetDeliveryCell returns false for "12x", records a message and keeps the earlier text in the
    // cell.
    EXPECT_FALSE(dlg->SetDeliveryCell(1, cMenge, "12x"));
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().contains("keine gültige Zahl"));
    // Accepted amounts are shown with one decimal place, prices with two.
    EXPECT_EQ(dlg->DeliveryGrid()->item(0, cMenge)->text(), "100.0");
    // Infinity, NaN, a negative number and two decimal points are each refused in the price
    // column.
    for (const char* bad : {"inf", "nan", "-5", "1.2.3"}) {
        EXPECT_FALSE(dlg->SetDeliveryCell(1, cErloes, bad)) << bad;
        EXPECT_TRUE(messages().last().contains("keine gültige Zahl")) << bad;
    }
    EXPECT_EQ(dlg->DeliveryGrid()->item(0, cErloes)->text(), "20.00");
    // Moisture above 100 is refused with a message of its own.
    EXPECT_FALSE(dlg->SetDeliveryCell(1, cFeuchte, "120"));
    EXPECT_EQ(messages().last(), "Der Wert darf nicht über 100 liegen!");
    // Only delivery 1 counts: 100 over 5 ha gives 20, unchanged by the refused inputs.
    EXPECT_DOUBLE_EQ(dlg->YieldEdit()->Wert(), 20);
    // Zero is a valid amount, so the cell is accepted and starts row 2.
    EXPECT_TRUE(dlg->SetDeliveryCell(2, cMenge, "0"));
    TArbeiten out;
    dlg->GetData(out);
    EXPECT_EQ(out.Count(), 2); // the row with amount 0 is not written
}

TEST_F(OpsErnteTest, SwitchingBackToTotalsDropsDeliveriesAfterAsking)
{
    ASSERT_TRUE(dlg->SetMode(TErnte2Item::Einzel));
    delivery(1, "100", "14", "20");
    // With No, the single deliveries stay: SetMode returns false and the mode remains Einzel.
    answer() = MessageResult::No;
    EXPECT_FALSE(dlg->SetMode(TErnte2Item::Gesamt));
    EXPECT_EQ(dlg->CurrentMode(), TErnte2Item::Einzel);
    answer() = MessageResult::Yes;
    EXPECT_TRUE(dlg->SetMode(TErnte2Item::Gesamt));
    // The recorded question is the warning shown before the switch.
    EXPECT_EQ(messages().last(), "Beim Umschalten auf Gesamt werden die Einzelpositionen nicht mehr gespeichert.");
    TArbeiten out;
    dlg->GetData(out);
    // Only the main record remains after the switch.
    EXPECT_EQ(out.Count(), 1);
}

TEST_F(OpsErnteTest, ClickOnGesamtAsksBeforeDroppingDeliveries)
{
    // A click on the radio button takes the same path as SetMode.
    QTest::mouseClick(dlg->EinzelButton(), Qt::LeftButton);
    ASSERT_EQ(dlg->CurrentMode(), TErnte2Item::Einzel);
    delivery(1, "100", "14", "20");
    delivery(2, "60", "15", "20");
    const QString frage = "Beim Umschalten auf Gesamt werden die Einzelpositionen nicht mehr gespeichert.";

    // Cancel works like No here: the button goes back, the grid stays editable and both deliveries
    // are still written.
    answer() = MessageResult::Cancel;
    QTest::mouseClick(dlg->GesamtButton(), Qt::LeftButton);
    // Each click asks exactly once.
    ASSERT_EQ(messages().count(frage), 1);
    EXPECT_EQ(dlg->CurrentMode(), TErnte2Item::Einzel);
    EXPECT_TRUE(dlg->EinzelButton()->isChecked());
    EXPECT_TRUE(dlg->DeliveryGrid()->isEnabled());
    TArbeiten kept;
    dlg->GetData(kept);
    // The main record plus two deliveries.
    EXPECT_EQ(kept.Count(), 3);

    // Ok is taken as agreement, like Yes.
    answer() = MessageResult::Ok;
    QTest::mouseClick(dlg->GesamtButton(), Qt::LeftButton);
    EXPECT_EQ(messages().count(frage), 2);
    EXPECT_EQ(dlg->CurrentMode(), TErnte2Item::Gesamt);
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << messages().join("|").toStdString();
    TArbeiten out;
    dlg->GetData(out);
    EXPECT_EQ(out.Count(), 1);
}

// "Prämie" shows the premium field alone, in a dialog of its size, without empty frames left behind.
TEST_F(OpsErnteTest, PremiumViewIsCompact)
{
    // The height with the delivery grid visible, kept for comparison after the switch.
    const int fullHeight = dlg->height();
    QTest::mouseClick(dlg->ErnteTeilGroup()->button(2), Qt::LeftButton);
    // Several event rounds with short waits give the layout time to hide widgets and resize the
    // dialog before the checks.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(5);
    }
    ASSERT_EQ(dlg->ErnteTeil(), 2);
    EXPECT_TRUE(dlg->PremiumEdit()->isVisible());
    EXPECT_FALSE(dlg->DeliveryGrid()->isVisible());
    // Every visible group box must have at least one visible child. findChildren searches all
    // levels below the box.
    for (QGroupBox* box : dlg->findChildren<QGroupBox*>()) {
        if (!box->isVisible())
            continue;
        bool shows = false;
        for (QWidget* w : box->findChildren<QWidget*>())
            shows = shows || w->isVisible();
        EXPECT_TRUE(shows) << "an empty frame: " << box->title().toStdString();
    }
    // The compact view must be more than 100 pixels shorter.
    EXPECT_LT(dlg->height(), fullHeight - 100);
    QTest::mouseClick(dlg->ErnteTeilGroup()->button(0), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(5);
    }
    EXPECT_TRUE(dlg->DeliveryGrid()->isVisible());
    // Back on button 0, the height returns to within 20 pixels of the full height.
    EXPECT_GE(dlg->height(), fullHeight - 20);
}

TEST_F(OpsErnteTest, PremiumWritesOnlyTheMainRecordPerHectare)
{
    // SetErnteTeil(2) selects the premium part directly, without clicking the radio button.
    dlg->SetErnteTeil(2);
    type(dlg->PremiumEdit(), "250", dlg->OkButton());
    TArbeiten out;
    dlg->GetData(out);
    ASSERT_EQ(out.Count(), 1);
    // Byte 805 keeps the selected part. Byte 65 holds eHa, so the 250 typed is a price per
    // hectare.
    EXPECT_EQ(out.at(0)->raw[805], 2);
    EXPECT_EQ(out.at(0)->raw[65], eHa);
    EXPECT_DOUBLE_EQ(out.at(0)->Preis(), 250);
}

TEST_F(OpsErnteTest, DryMatterIsKeptAndShown)
{
    // Checking the TS button relabels the moisture field.
    dlg->TsButton()->setChecked(true);
    EXPECT_EQ(dlg->MoistureLabel()->text(), "TS");
    type(dlg->YieldEdit(), "80", dlg->MoistureEdit());
    TArbeiten out;
    dlg->GetData(out);
    ASSERT_EQ(out.Count(), 1);
    // Byte 807 records that dry matter was chosen; reopening the list restores both the button and
    // the label.
    EXPECT_EQ(out.at(0)->raw[807], 1);
    TErnte2Item again;
    again.SetArea(5);
    again.SetData(out, 2025, 1, 7);
    EXPECT_TRUE(again.TsButton()->isChecked());
    EXPECT_EQ(again.MoistureLabel()->text(), "TS");
}

TEST_F(OpsErnteTest, MissingCropIsRefused)
{
    // Without a crop the data is incomplete, so OK leaves the dialog unaccepted and records this
    // as the first message.
    dlg->CropBox()->setEditText(QString());
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(messages().value(0), "Die Daten sind nicht vollständig.");
}

} // namespace
} // namespace kw::opstest
