// Input the dialogs must survive: dates outside the harvest year, passes whose master entries are gone,
// deliveries typed into the grid with the keyboard, pictures stored on OK.
#include "gui/fieldcard/aussaat_item.h"
#include "gui/fieldcard/bodenbearbeitung_item.h"
#include "gui/fieldcard/duengung_item.h"
#include "gui/fieldcard/ernte_item.h"
#include "gui/fieldcard/pflanzenschutz_item.h"
#include "gui/fieldcard/sonstige_item.h"

#include "core/base/bytes.h"
#include "core/base/utils.h"
#include "core/fieldcard/picture_store.h"
#include "gui/fieldcard/date_stage_box.h"
#include "gui/fieldcard/picture_panel.h"
#include "ops_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

namespace kw::opstest {
namespace {

using OpsInputTest = OpsDialogTest;

// Each dialog filled just enough to be complete; the harvest year comes from the record (or, for the two
// dialogs that take it as an argument, from SetData), as when the field card calls SetArea/SetData itself.
struct DialogCase {
    // Passed to SCOPED_TRACE so that a failure names the dialog.
    const char* name;
    // Builds the dialog with area 2 and harvest year 2025.
    std::function<std::unique_ptr<TOperationDialog>()> make;
    // Types the minimum each dialog needs before OK. It is empty where the dialog is already
    // complete.
    std::function<void(TOperationDialog&)> fill;
};

std::vector<DialogCase> dialogCases()
{
    return {
        {"Duengung",
         [] {
             auto d = std::make_unique<TDuengungItem>();
             d->SetArea(2);
             toArb r(aGRD, false, 0, 3, 2025);
             d->SetData(&r, nullptr, nullptr);
             return std::unique_ptr<TOperationDialog>(std::move(d));
         },
         [](TOperationDialog& w) {
             auto& d = static_cast<TDuengungItem&>(w);
             // KAS comes from the catalogue. Leaving the box to the amount field fills the
             // fertiliser line.
             OpsDialogTest::type(d.FertiliserBox(0), "KAS", d.AmountEdit(0));
         }},
        {"Pflanzenschutz",
         [] {
             auto d = std::make_unique<TPflanzenschutzItem>();
             d->SetArea(2);
             // This dialog takes harvest year 2025 as a SetData argument instead of from a record.
             d->SetData(TArbeiten(), nullptr, nullptr, 2025, 3, 0);
             return std::unique_ptr<TOperationDialog>(std::move(d));
         },
         [](TOperationDialog& w) {
             auto& d = static_cast<TPflanzenschutzItem&>(w);
             OpsDialogTest::type(d.ProductBox(), "Atlantis", d.AmountEdit());
         }},
        {"Aussaat",
         [] {
             auto d = std::make_unique<TAussaatItem>();
             d->SetArea(2);
             toArb r(aSAT, false, 0, 3, 2025);
             d->SetData(r, nullptr, nullptr);
             return std::unique_ptr<TOperationDialog>(std::move(d));
         },
         [](TOperationDialog& w) {
             auto& d = static_cast<TAussaatItem&>(w);
             OpsDialogTest::type(d.CropBox(), "Winterweizen", d.AmountEdit());
         }},
        {"Ernte",
         [] {
             auto d = std::make_unique<TErnte2Item>();
             d->SetCrop("Winterweizen");
             d->SetArea(2);
             // The harvest dialog only needs its crop, which is set before SetData, so its fill
             // does nothing.
             d->SetData(TArbeiten(), 2025, 0, 3);
             return std::unique_ptr<TOperationDialog>(std::move(d));
         },
         [](TOperationDialog&) {}},
        {"Bodenbearbeitung",
         [] {
             auto d = std::make_unique<TBodenbearbeitungItem>();
             d->SetArea(2);
             toArb r(aBBA, false, 0, 3, 2025);
             d->SetData(r);
             return std::unique_ptr<TOperationDialog>(std::move(d));
         },
         [](TOperationDialog& w) {
             auto& d = static_cast<TBodenbearbeitungItem&>(w);
             // Kreiselegge is the catalogue machine; focus then leaves to the depth field.
             OpsDialogTest::type(d.MachineBox(), "Kreiselegge", d.DepthEdit());
         }},
        {"Sonstiges",
         [] {
             auto d = std::make_unique<TSonstigeItem>();
             d->SetArea(2);
             toArb r(aSON, false, 0, 3, 2025);
             d->SetData(r);
             return std::unique_ptr<TOperationDialog>(std::move(d));
         },
         [](TOperationDialog& w) {
             auto& d = static_cast<TSonstigeItem&>(w);
             // Beratung is the single other-costs entry in the fixture catalogue.
             OpsDialogTest::type(d.NameBox(), "Beratung", d.PriceEdit());
         }},
    };
}

TEST_F(OpsInputTest, EveryDialogRefusesADateOutsideTheHarvestYear)
{
    for (const DialogCase& c : dialogCases()) {
        SCOPED_TRACE(c.name);
        // Messages are cleared for each dialog, so the count below covers only that case.
        messages().clear();
        auto d = c.make();
        // Each dialog reports 2025, taken from its record or from the SetData argument.
        EXPECT_EQ(d->HarvestYear(), 2025);
        showActive(d.get());
        c.fill(*d);
        // The date is set after filling, so the refusal below can only come from the date.
        d->DateBox()->SetDate(QDate(2023, 5, 1));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        EXPECT_NE(d->result(), QDialog::Accepted);
        // A refused OK leaves the dialog open.
        EXPECT_TRUE(d->isVisible());
        // Exactly one message, the date warning. The second date, 15.09.2024, lies in the allowed
        // range starting 01.01.2024.
        ASSERT_EQ(messages().size(), 1) << messages().join("|").toStdString();
        EXPECT_EQ(messages().first(), "Das Datum 01.05.2023 liegt außerhalb des Erntejahres 2025.\n"
                                      "Erlaubt sind Daten vom 01.01.2024 bis 31.12.2025.");
        // autumn work before the harvest year is fine, and nothing typed was lost meanwhile
        d->DateBox()->SetDate(QDate(2024, 9, 15));
        // Only the date changed. The values filled before still make the dialog complete.
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Accepted) << messages().join("|").toStdString();
    }
}

TEST_F(OpsInputTest, BulkEntryAsksBeforeBookingInEveryDialog)
{
    struct BulkCase {
        const char* name;
        std::function<std::unique_ptr<TOperationDialog>()> make;
        std::function<void(TOperationDialog&)> fill;
    };
    // Converts each concrete dialog pointer to the common base type. The factories capture it by
    // reference, hence [&].
    auto bulk = [](auto d) { return std::unique_ptr<TOperationDialog>(std::move(d)); };
    const std::vector<BulkCase> cases = {
        {"Duengung",
         [&] {
             auto d = std::make_unique<TDuengungItem>();
             // 4 fields with 17.5 ha worked in total.
             d->SetSammelData(4, 17.5);
             return bulk(std::move(d));
         },
         [](TOperationDialog& w) {
             auto& d = static_cast<TDuengungItem&>(w);
             type(d.FertiliserBox(0), "KAS", d.AmountEdit(0));
         }},
        {"Pflanzenschutz",
         [&] {
             auto d = std::make_unique<TPflanzenschutzItem>();
             d->SetSammelData(4, TArbeiten(), nullptr, nullptr, 17.5);
             return bulk(std::move(d));
         },
         [](TOperationDialog&) {}},
        {"Aussaat",
         [&] {
             auto d = std::make_unique<TAussaatItem>();
             d->SetSammelData(4, 17.5);
             return bulk(std::move(d));
         },
         [](TOperationDialog& w) {
             auto& d = static_cast<TAussaatItem&>(w);
             type(d.CropBox(), "Winterweizen", d.AmountEdit());
         }},
        {"Ernte",
         [&] {
             auto d = std::make_unique<TErnte2Item>();
             // Crop Winterweizen and 17.5 ha worked over 4 fields, with no existing records.
             d->SetSammelData(4, "Winterweizen", TArbeiten(), "", 17.5);
             return bulk(std::move(d));
         },
         [](TOperationDialog&) {}},
        {"Bodenbearbeitung",
         [&] {
             auto d = std::make_unique<TBodenbearbeitungItem>();
             d->SetSammelData(4, 17.5);
             return bulk(std::move(d));
         },
         [](TOperationDialog& w) {
             auto& d = static_cast<TBodenbearbeitungItem&>(w);
             type(d.MachineBox(), "Kreiselegge", d.DepthEdit());
         }},
        {"Sonstiges",
         [&] {
             auto d = std::make_unique<TSonstigeItem>();
             d->SetSammelData(4, 17.5);
             return bulk(std::move(d));
         },
         [](TOperationDialog&) {}},
    };
    for (const BulkCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = c.make();
        showActive(d.get());
        c.fill(*d);
        // In bulk entry the part-area box is hidden and the field count is shown instead, with the
        // worked area read-only.
        EXPECT_TRUE(d->TeilflaecheBox()->isHidden());
        EXPECT_FALSE(d->FieldCountEdit()->isHidden());
        EXPECT_DOUBLE_EQ(d->FieldCountEdit()->Wert(), 4);
        EXPECT_DOUBLE_EQ(d->WorkedAreaEdit()->Wert(), 17.5);
        EXPECT_TRUE(d->WorkedAreaEdit()->isReadOnly());
        messages().clear();
        // Cancel keeps the dialog open after asking "Sammeleingabe verbuchen?" exactly once.
        answer() = MessageResult::Cancel;
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages(), QStringList({"Sammeleingabe verbuchen?"}));
        // No closes the dialog as rejected, so it must be shown again before the Yes round.
        answer() = MessageResult::No;
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Rejected);
        d->show();
        answer() = MessageResult::Yes;
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST_F(OpsInputTest, PassWhoseMasterEntriesAreGoneKeepsItsValues)
{
    // Counts calls to the new-entry routine; neither the fertiliser name nor the machine name in
    // r1 is in the catalogue.
    int newEntryCalls = 0;
    setNewEntryRoutine([&](HilfslistenArt, tOBaseListe&, const QString&, QWidget*) {
        ++newEntryCalls;
        return false;
    });
    toArb r1(aGRD, false, 0, 3, 2025);
    r1.setBelegt(true);
    r1.setDatum(DateToDouble(QDate(2025, 3, 20)));
    r1.setGruppe(0.25);
    r1.setBezeichnung("Altdünger");
    r1.setNaehrstoffe(0, 15);
    r1.setMenge(300);
    r1.setEinh(eKg);
    r1.setPreis(22);
    r1.setPEinh(eDt);
    r1.setMaschine("Altstreuer");
    r1.setMKostenHa(9);
    TDuengungItem d;
    d.SetArea(2);
    d.SetData(&r1, nullptr, nullptr);
    showActive(&d);
    // the user walks through the boxes without changing them
    leaveTo(d.FertiliserBox(0));
    // Focus passes through each box without typing. Leaving a box must not treat the unknown names
    // as new entries.
    leaveTo(d.MachineBox());
    leaveTo(d.AmountEdit(0));
    EXPECT_EQ(d.FertiliserBox(0)->currentText(), "Altdünger");
    // 45 equals 15 × 300 / 100, the stored content applied to the 300 kg amount.
    EXPECT_EQ(d.NutrientTable()->item(0, 0)->text(), "45");
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted) << messages().join("|").toStdString();
    EXPECT_EQ(newEntryCalls, 0);
    // GetData writes into a copy of the input record, so the group and date checked below come
    // back as r1 had them.
    toArb o1 = r1, o2, o3;
    d.GetData(o1, o2, o3);
    EXPECT_EQ(o1.Bezeichnung(), "Altdünger");
    // The double at offset 180 keeps the content 15 of the old fertiliser.
    EXPECT_DOUBLE_EQ(getF64(o1.bytes(), 180), 15);
    EXPECT_DOUBLE_EQ(o1.Menge(), 300);
    EXPECT_DOUBLE_EQ(o1.Preis(), 22);
    EXPECT_EQ(o1.Maschine(), "Altstreuer");
    EXPECT_DOUBLE_EQ(o1.MKostenHa(), 9);
    EXPECT_DOUBLE_EQ(o1.Gruppe(), 0.25);
    EXPECT_DOUBLE_EQ(o1.Datum(), DateToDouble(QDate(2025, 3, 20)));
}

TEST_F(OpsInputTest, TillageAndHarvestKeepAMachineThatLeftTheList)
{
    toArb t(aBBA, false, 0, 3, 2025);
    t.setBelegt(true);
    t.setBezeichnung("Altpflug");
    t.setMaschine("Altpflug");
    t.setMKostenHa(31);
    TBodenbearbeitungItem b;
    b.SetArea(2);
    b.SetData(t);
    showActive(&b);
    // Leaving the machine box must keep a name missing from the list, together with its cost per
    // ha.
    leaveTo(b.MachineBox());
    leaveTo(b.DepthEdit());
    toArb tOut = t;
    b.GetData(tOut);
    EXPECT_EQ(tOut.Maschine(), "Altpflug");
    EXPECT_DOUBLE_EQ(tOut.MKostenHa(), 31);
    // Hidden before the harvest dialog is shown, so only one window is active.
    b.hide();

    TArbeiten in;
    // A harvest record whose machine Altdrescher is not in the catalogue.
    auto h = std::make_unique<toArb>(aERN, false, 0, 3, 2025);
    h->setBelegt(true);
    h->setBezeichnung("Winterweizen");
    h->setMaschine("Altdrescher");
    h->setMKostenHa(120);
    in.Add(std::move(h));
    TErnte2Item e;
    e.SetArea(2);
    e.SetData(in, 2025, 0, 3);
    showActive(&e);
    // The same walk through the boxes without typing, this time in the harvest dialog.
    leaveTo(e.MachineBox());
    leaveTo(e.TransportBox());
    TArbeiten out;
    e.GetData(out);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out.at(0)->Maschine(), "Altdrescher");
    EXPECT_DOUBLE_EQ(out.at(0)->MKostenHa(), 120);
}

TEST_F(OpsInputTest, NewNamesBecomeEntriesThroughTheNewEntryRoutine)
{
    QStringList asked;
    // Acts as a user filling in the new-entry form. A fertiliser gets content 46 and a price of 50
    // per dt, a machine gets 5 per ha, and any other kind is refused.
    setNewEntryRoutine([&](HilfslistenArt art, tOBaseListe& entry, const QString& text, QWidget*) {
        asked << text;
        if (art == HilfslistenArt::Duenger) {
            auto& d = static_cast<toDNG&>(entry);
            d.setName(text);
            d.setGehalte(0, 46);
            d.setEinheit(eKg);
            d.setPreis(50);
            d.setPreisEinheit(eDt);
        } else if (art == HilfslistenArt::Maschine) {
            entry.setMaschine(text);
            entry.setMaschKostenHa(5);
        } else {
            return false;
        }
        return true;
    });
    TDuengungItem d;
    d.SetArea(2);
    toArb r1(aGRD, false, 0, 3, 2025), r2, r3;
    d.SetData(&r1, nullptr, nullptr);
    showActive(&d);
    // Harnstoff is not in the catalogue, so leaving the box calls the routine, and the new entry's
    // price appears at once.
    type(d.FertiliserBox(0), "Harnstoff", d.AmountEdit(0));
    EXPECT_DOUBLE_EQ(d.PriceEdit(0)->Wert(), 50);
    type(d.AmountEdit(0), "100", d.MachineBox());
    // 46 × 100 / 100 gives 46 for the 100 kg typed.
    EXPECT_EQ(d.NutrientTable()->item(0, 0)->text(), "46");
    type(d.MachineBox(), "Neuer Streuer", d.EinstellungEdit());
    // Exactly two calls, in typing order; the amount field does not ask.
    EXPECT_EQ(asked, QStringList({"Harnstoff", "Neuer Streuer"}));
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    ASSERT_EQ(d.result(), QDialog::Accepted) << messages().join("|").toStdString();
    d.GetData(r1, r2, r3);
    EXPECT_EQ(r1.Bezeichnung(), "Harnstoff");
    EXPECT_DOUBLE_EQ(getF64(r1.bytes(), 180), 46);
    EXPECT_EQ(r1.Maschine(), "Neuer Streuer");
    EXPECT_DOUBLE_EQ(r1.MKostenHa(), 5);
}

TEST_F(OpsInputTest, TimeOfDayOfAStoredDateSurvivesUntilTheDayIsChanged)
{
    // A day number plus 0.75, i.e. a time of day on 2 April.
    const double stored = DateToDouble(QDate(2025, 4, 2)) + 0.75;
    toArb rec(aBBA, false, 0, 3, 2025);
    rec.setBelegt(true);
    rec.setDatum(stored);
    rec.setBezeichnung("Kreiselegge");
    rec.setMaschine("Kreiselegge");
    TBodenbearbeitungItem d;
    d.SetArea(2);
    d.SetData(rec);
    toArb out = rec;
    d.GetData(out);
    // With the day unchanged, the stored value comes back including its time fraction.
    EXPECT_DOUBLE_EQ(out.Datum(), stored);
    d.DateBox()->SetDate(QDate(2025, 4, 3));
    d.GetData(out);
    // Changing the day drops the fraction.
    EXPECT_DOUBLE_EQ(out.Datum(), DateToDouble(QDate(2025, 4, 3)));
}

TEST_F(OpsInputTest, MachineDataOpensOnTheWorkingEntryAndForVariableTractors)
{
    // a machine whose tractor is chosen per pass opens the machine data at once
    auto var = std::make_unique<toMAS>();
    var->setMaschine("Düngerstreuer");
    var->setMaschKostenHa(4);
    // szVariabel marks a machine whose tractor is chosen for each pass.
    var->setSchlepperzuordnung(szVariabel);
    var->setAktiv(true);
    MaschinenListe().Add(std::move(var));
    QStringList opened;
    // Records which entry was opened and whether the tractor part was requested, then sets tractor
    // Deutz at 55 per hour.
    setMachineDataEditor([&](QWidget*, toMAS& entry, bool withTractor) {
        opened << entry.Maschine() + (withTractor ? "+S" : "");
        entry.setSchlepper("Deutz");
        entry.setSchlepperKostenStd(55);
        return true;
    });
    TDuengungItem d;
    d.SetArea(2);
    toArb r1(aGRD, false, 0, 3, 2025), r2, r3;
    d.SetData(&r1, nullptr, nullptr);
    showActive(&d);
    type(d.FertiliserBox(0), "KAS", d.MachineBox());
    type(d.MachineBox(), "Düngerstreuer", d.EinstellungEdit());
    // Choosing the variable machine opens the editor at once, with the tractor part.
    EXPECT_EQ(opened, QStringList({"Düngerstreuer+S"}));
    EXPECT_TRUE(d.MDatenButton()->isEnabled());
    QTest::mouseClick(d.MDatenButton(), Qt::LeftButton);
    // The button opens the editor a second time.
    EXPECT_EQ(opened.size(), 2);
    d.GetData(r1, r2, r3);
    EXPECT_EQ(r1.Maschine(), "Düngerstreuer");
    EXPECT_DOUBLE_EQ(r1.MKostenHa(), 4);
    // The tractor chosen in the editor is written as the second machine, with its hourly cost.
    EXPECT_EQ(r1.Maschine2(), "Deutz");
    EXPECT_DOUBLE_EQ(r1.SKostenStd(), 55);
}

TEST_F(OpsInputTest, BoxesOfferOnlyTheActiveEntriesInListOrder)
{
    addFertiliser("Thomaskali", 0, 8, 15, eDt, 20, eDt, 1.0);
    // The newly added Thomaskali is the last entry. Setting it inactive keeps it out of the box.
    DuengerListe().at(DuengerListe().Count() - 1)->setAktiv(false);
    MaschinenListe().at(0)->setAktiv(false); // Streuer
    TDuengungItem d;
    QStringList names;
    for (int i = 0; i < d.FertiliserBox(0)->count(); ++i)
        names << d.FertiliserBox(0)->itemText(i);
    // Only active fertilisers appear, in the order SetUp added them.
    EXPECT_EQ(names, QStringList({"KAS", "AHL", "PK 10-20"}));
    EXPECT_EQ(d.MachineBox()->findText("Streuer"), -1);
    EXPECT_GE(d.MachineBox()->findText("Spritze"), 0);
}

TEST_F(OpsInputTest, ReopenedSowingWithDressingKeepsItsDrill)
{
    toArb s(aSAT, false, 0, 3, 2025);
    s.setBelegt(true);
    s.setDatum(DateToDouble(QDate(2024, 10, 2)));
    s.setBezeichnung("Winterweizen");
    s.setBeize("Atlantis");
    s.setMaschine("Drille");
    s.setMKostenHa(20);
    TAussaatItem d;
    d.SetArea(2);
    d.SetData(s, nullptr, nullptr);
    // The drill from the record is selected even though the record also carries a dressing.
    EXPECT_EQ(d.MachineBox()->currentText(), "Drille");
    toArb out = s;
    d.GetData(out, nullptr, nullptr);
    EXPECT_EQ(out.Maschine(), "Drille");
    EXPECT_DOUBLE_EQ(out.MKostenHa(), 20);
    EXPECT_EQ(out.Beize(), "Atlantis");
}

TEST_F(OpsInputTest, DeliveriesTypedIntoTheGridWithTheKeyboard)
{
    setToday(QDate(2025, 8, 1));
    TErnte2Item d;
    d.SetCrop("Winterweizen");
    d.SetArea(4);
    d.SetData(TArbeiten(), 2025, 0, 3);
    showActive(&d);
    ASSERT_TRUE(d.SetMode(TErnte2Item::Einzel));
    QTableWidget* g = d.DeliveryGrid();
    // Edits a cell the keyboard way: F2 opens an editor that takes focus, and Return commits it.
    auto typeCell = [&](int row, int col, const QString& text) {
        g->setFocus();
        g->setCurrentCell(row, col);
        QTest::keyClick(g, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        // If no editor opened, focus stays on the grid and the test fails here.
        ASSERT_NE(editor, g) << row << "/" << col;
        if (auto* le = qobject_cast<QLineEdit*>(editor))
            le->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // Enter commits the cell and stays in the grid
        EXPECT_EQ(QApplication::focusWidget(), g) << row << "/" << col;
    };
    typeCell(0, 0, "100");
    typeCell(0, 1, "14");
    typeCell(0, 6, "20");
    // Column 5 takes the transport identification, kept as typed.
    typeCell(0, 5, "LKW 1");
    EXPECT_EQ(g->item(0, 5)->text(), "LKW 1");
    typeCell(1, 0, "300");
    // the next delivery's transport box offers the identification typed above
    g->setCurrentCell(1, 5);
    // F2 on the second row's transport cell opens a combo box that lists identifications used in
    // earlier rows.
    QTest::keyClick(g, Qt::Key_F2);
    auto* idBox = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(idBox, nullptr);
    EXPECT_EQ(idBox->findText("LKW 1"), 0);
    // Escape closes the editor without committing anything.
    QTest::keyClick(idBox, Qt::Key_Escape);
    QApplication::processEvents();
    typeCell(1, 1, "18");
    typeCell(1, 6, "18");
    QApplication::processEvents();
    EXPECT_EQ(g->currentRow(), 2); // the price closes the delivery
    EXPECT_EQ(g->currentColumn(), 0);
    typeCell(2, 0, "12x"); // refused with a message, the row stays empty
    EXPECT_TRUE(messages().value(0).contains("keine gültige Zahl")) << messages().join("|").toStdString();
    EXPECT_EQ(g->item(2, 0)->text(), "");
    // Two deliveries remain: 100 at 14 and price 20, and 300 at 18 and price 18.
    EXPECT_EQ(d.DeliveryRowCount(), 2);
    EXPECT_DOUBLE_EQ(d.YieldEdit()->Wert(), 100);
    // On 4 ha the yield is 400 / 4 = 100, and the price is (100·20 + 300·18) / 400 = 7400 / 400 =
    // 18.5.
    EXPECT_DOUBLE_EQ(d.PriceEdit()->Wert(), 18.5);
    // (100·14 + 300·18) / 400 = 6800 / 400 = 17.
    EXPECT_NEAR(d.MoistureEdit()->Wert(), 17, 1e-9);
    TArbeiten out;
    d.GetData(out);
    // The main record plus two deliveries, so out.at(2) is the second delivery.
    ASSERT_EQ(out.Count(), 3);
    EXPECT_DOUBLE_EQ(out.at(2)->Menge(), 300);
    EXPECT_DOUBLE_EQ(out.at(2)->Preis(), 18);
    // The length byte read below is 5, the number of characters in "LKW 1".
    EXPECT_EQ(out.at(1)->TransportID(), "LKW 1");
    EXPECT_EQ(getU8(out.at(1)->bytes(), 858), 5); // string[25] length byte at the record offset
}

TEST_F(OpsInputTest, PictureOfAFertilisationIsStoredOnOk)
{
    const QString jpeg = dataDir.path() + "/blatt.jpg";
    // A small solid image is enough to produce a real JPEG file.
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    ASSERT_TRUE(img.save(jpeg, "JPG"));
    TDuengungItem d;
    d.SetArea(2);
    toArb r1(aGRD, false, 0, 3, 2025);
    d.SetData(&r1, nullptr, nullptr);
    showActive(&d);
    type(d.FertiliserBox(0), "KAS", d.AmountEdit(0));
    // Slot 1 maps to Bild1; slot 2 stays empty.
    ASSERT_TRUE(d.Pictures()->SetSlotFile(1, jpeg));
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    ASSERT_EQ(d.result(), QDialog::Accepted);
    toArb o2, o3;
    d.GetData(r1, o2, o3);
    // On OK the picture is stored in the picture folder under a new numbered name, here the first
    // one.
    EXPECT_EQ(r1.Bild1(), "KQIMG_0001.jpg");
    EXPECT_EQ(r1.Bild2(), "");
    EXPECT_TRUE(QFile::exists(pictureFolder() + "/KQIMG_0001.jpg"));
    // shown again from the stored name
    TDuengungItem again;
    again.SetArea(2);
    again.SetData(&r1, nullptr, nullptr);
    // SlotPath rebuilds the full path from the stored name alone.
    EXPECT_EQ(again.Pictures()->SlotPath(1), pictureFolder() + "/KQIMG_0001.jpg");
}

} // namespace
} // namespace kw::opstest
