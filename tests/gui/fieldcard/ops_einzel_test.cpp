// Tillage and other work, and the edit() entry points the field card calls.
#include "gui/fieldcard/bodenbearbeitung_item.h"
#include "gui/fieldcard/sonstige_item.h"

#include "core/base/bytes.h"
#include "core/store/field_record.h"
#include "gui/controls/time_edit.h"
#include "ops_fixture.h"

#include <QPushButton>
#include <QTimer>

namespace kw::opstest {
namespace {

using OpsEinzelTest = OpsDialogTest;

// The static edit opens the tillage dialog modally and appends one record on OK. The zero-delay
// timer fills the dialog from inside its event loop.
TEST_F(OpsEinzelTest, TillageThroughEditStoresTheFieldArea)
{
    TSchlag5 field(12, 2025, 0);
    field.setFlaeche(4.25);
    TArbeiten lines;
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TBodenbearbeitungItem*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        sawDialog = true;
        type(d->MachineBox(), "Kreiselegge", d->DepthEdit());
        type(d->DepthEdit(), "8", d->TimeEdit());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(TBodenbearbeitungItem::edit(nullptr, field, lines));
    EXPECT_TRUE(sawDialog);
    ASSERT_EQ(lines.Count(), 1);
    const toArb& r = *lines.at(0);
    EXPECT_EQ(r.raw[4], aBBA);
    EXPECT_EQ(r.SchlagNr(), 12);
    EXPECT_EQ(r.Erntejahr(), 2025);
    EXPECT_EQ(r.raw[8], 1);
    // A depth of 8, stored as a single byte.
    EXPECT_EQ(r.raw[384], 8);                         // Tiefe
    // This flag is 0 here; the fertilisation test sees 1 once the part-area box is ticked.
    EXPECT_EQ(r.raw[171], 0);
    EXPECT_DOUBLE_EQ(getF64(r.bytes(), 172), 4.25);   // TFGroesse = field area
    EXPECT_EQ(r.Bezeichnung(), "Kreiselegge");
    EXPECT_EQ(r.Maschine(), "Kreiselegge");
    // The second machine is filled in although the test types none.
    EXPECT_EQ(r.Maschine2(), "Fendt");
}

TEST_F(OpsEinzelTest, TillageWithoutMachineIsRefused)
{
    TBodenbearbeitungItem d;
    d.SetArea(3);
    toArb rec(aBBA, false, 0, 1, 2025);
    d.SetData(rec);
    showActive(&d);
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(messages().value(0), "Die Daten sind unvollständig!");
}

// Return moves focus from the machine to the depth and then to OK. Even with the dialog still
// open, GetData already holds both values.
TEST_F(OpsEinzelTest, EnterInTheTillageMachineJumpsToTheDepthAndThenToOk)
{
    TBodenbearbeitungItem d;
    d.SetArea(3);
    toArb rec(aBBA, false, 0, 1, 2025);
    d.SetData(rec);
    showActive(&d);
    d.MachineBox()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    typeText(d.MachineBox(), "Kreiselegge");
    QTest::keyClick(d.MachineBox(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), d.DepthEdit());
    typeText(d.DepthEdit(), "12");
    QTest::keyClick(d.DepthEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(d.OkButton()));
    EXPECT_TRUE(d.isVisible()); // Enter in a field never closes the dialog
    d.GetData(rec);
    EXPECT_EQ(rec.Tiefe(), 12);
    EXPECT_EQ(rec.Maschine(), "Kreiselegge");
}

TEST_F(OpsEinzelTest, OtherWorkPricedPerHectare)
{
    TSonstigeItem d;
    d.SetHarvestYear(2025);
    d.SetArea(4);
    toArb rec(aSON, false, 0, 1, 2025);
    d.SetData(rec);
    showActive(&d);
    // the stored price unit kg of the item becomes ha
    type(d.NameBox(), "Beratung", d.PriceEdit());
    EXPECT_EQ(d.PriceUnitBox()->Einheit(), eHa);
    EXPECT_DOUBLE_EQ(d.AmountEdit()->Wert(), 1);
    EXPECT_FALSE(d.AmountEdit()->isEnabled());
    // A total of 300 on 4 ha gives 75 per ha.
    type(d.PriceEdit(), "300+", nullptr);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(d.PriceEdit()->Wert(), 75);
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    d.GetData(rec);
    EXPECT_EQ(rec.raw[4], aSON);
    EXPECT_EQ(rec.Bezeichnung(), "Beratung");
    EXPECT_EQ(rec.raw[55], eEinh);
    EXPECT_EQ(rec.raw[65], eHa);
    EXPECT_DOUBLE_EQ(rec.Dichte(), 1);
    EXPECT_DOUBLE_EQ(rec.Menge(), 1);
    EXPECT_DOUBLE_EQ(rec.Preis(), 75);
}

TEST_F(OpsEinzelTest, OtherWorkInBulkStartsAsPremiumAndAsks)
{
    TSonstigeItem d;
    // Bulk mode preselects the premium item. OK then asks before booking: Cancel keeps the dialog
    // open, and Yes accepts it.
    d.SetSammelData(5, 22.5);
    EXPECT_EQ(d.NameBox()->currentText(), "Prämie");
    showActive(&d);
    answer() = MessageResult::Cancel;
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(messages().value(0), "Sammeleingabe verbuchen?");
    answer() = MessageResult::Yes;
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

} // namespace
} // namespace kw::opstest
