// The entry dialogs of the master data: values through the controls, Store compared byte for byte.

#include "lists_test_support.h"

#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/unit_selector.h"
#include "gui/lists/anwender_dialog.h"
#include "gui/lists/duenger_item.h"
#include "gui/lists/frucht_item.h"
#include "gui/lists/maschinen_item.h"
#include "gui/lists/pfs_item.h"
#include "gui/lists/schlepper_item.h"
#include "gui/lists/sonstiges_item.h"
#include "gui/lists/verpaechter_item.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <functional>

namespace kw {
namespace {

using test::HilfslistenFolder;
using test::typeNumber;
using test::typeText;

class EntryDialogs : public HilfslistenFolder {};

std::unique_ptr<toDNG> sampleDuenger()
{
    // The sample sets fields the dialog shows, fields it hides and a reserved byte. Later tests
    // can then tell which values Store writes, clears or keeps.
    auto p = std::make_unique<toDNG>();
    toDNG& e = *p;
    e.setName(QStringLiteral("KAS 27"));
    e.setDuengerart(daMineral);
    e.setHerkunft(dhEigen);
    e.setGehalte(0, 27.0);
    e.setGehalte(2, 1.5);
    e.setGehalte(7, 0.002); // 2 g Cu
    e.setGehalte(10, 13.5); // NH4-N is not shown and is cleared on storing
    e.setGehalte(12, 3.25);
    e.setPreis(24.5);
    e.setWaehrung(wEuro);
    e.setPreisEinheit(eDt);
    e.setEinheit(eKg);
    e.setUmrechnungsfaktor(1.3);
    e.setGeschwindigkeit(12.0);
    e.setEinstellung(QStringLiteral("Stufe 4"));
    e.setNVerlust(0.25);
    e.setAktiv(true);
    e.bytes()[400] = 0x5A; // reserved bytes travel unchanged
    return p;
}

TEST_F(EntryDialogs, FertiliserValuesThroughTheControlsStoreExactBytes)
{
    auto originalPtr = sampleDuenger();
    toDNG& original = *originalPtr;
    THilfDuengerItem dlg;
    dlg.Load(original);
    test::showActive(dlg);

    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("KAS 27"));
    EXPECT_EQ(dlg.HerkunftGroup()->checkedId(), dhEigen);
    EXPECT_EQ(dlg.GehaltEdit(7)->Wert(), 2.0);       // shown in g
    EXPECT_EQ(dlg.GehaltEdit(1)->text(), QString()); // 0 shows blank
    EXPECT_FALSE(dlg.ZuordnungBox()->isEnabled());
    EXPECT_FALSE(dlg.UmrechnungShown()); // dt and kg: no conversion line

    // The spaces around the typed name are dropped when storing, as the expected "Kalkamon" shows.
    typeText(dlg.NameEdit(), QStringLiteral("  Kalkamon  "));
    typeNumber(dlg.GehaltEdit(0), QStringLiteral("26.5"));
    // Contents typed in g are stored divided by 1000: 150 becomes 0.15.
    typeNumber(dlg.GehaltEdit(9), QStringLiteral("150")); // 150 g B
    // Switching the kind to Gülle enables the assignment group that was disabled for the mineral
    // fertiliser.
    dlg.DuengerartGroup()->button(daGuelle)->click();
    EXPECT_TRUE(dlg.ZuordnungBox()->isEnabled());
    dlg.ZuordnungGroup()->button(1)->click();
    typeNumber(dlg.PreisEdit(), QStringLiteral("30"));

    // Both the stored record and the expected record start as copies of the original. The byte
    // comparison then catches any byte Store writes or leaves that the expected changes do not
    // list.
    toDNG stored;
    original.CopyTo(stored);
    dlg.Store(stored);

    toDNG expected;
    original.CopyTo(expected);
    expected.setName(QStringLiteral("Kalkamon"));
    expected.setGehalte(0, 26.5);
    // Entries 10 and 11 are stored as 0. The hidden conversion line stores 1.0, and the speed is
    // stored as 0.
    expected.setGehalte(9, 0.15);
    expected.setGehalte(10, 0.0);
    expected.setGehalte(11, 0.0);
    expected.setDuengerart(daGuelle);
    expected.setZuordnung(1);
    expected.setPreis(30.0);
    expected.setUmrechnungsfaktor(1.0); // line hidden
    expected.setGeschwindigkeit(0.0);
    EXPECT_EQ(stored.toByteArray(), expected.toByteArray());
}

TEST_F(EntryDialogs, FertiliserNameIsCutToFifteenAndOriginKept)
{
    auto ePtr = sampleDuenger();
    toDNG& e = *ePtr;
    THilfDuengerItem dlg;
    dlg.Load(e);
    // 20 characters are typed; Store keeps the first 15.
    dlg.NameEdit()->setText(QStringLiteral("Ein sehr langer Name"));
    toDNG out;
    // out is a fresh record, yet it gets the origin and the N loss of the loaded record. So Store
    // writes these from the loaded data and not from whatever out held.
    dlg.Store(out);
    EXPECT_EQ(out.Name(), QStringLiteral("Ein sehr langer"));
    EXPECT_EQ(out.Herkunft(), dhEigen);
    EXPECT_EQ(out.NVerlust(), 0.25);

    // A dialog with nothing loaded defaults to bought-in origin, a price per dt and an application
    // unit of kg.
    THilfDuengerItem fresh;
    EXPECT_EQ(fresh.HerkunftGroup()->checkedId(), dhZukauf);
    EXPECT_EQ(fresh.PreisEinheitBox()->Einheit(), eDt);
    EXPECT_EQ(fresh.EinheitBox()->Einheit(), eKg);
}

TEST_F(EntryDialogs, FertiliserConversionLineFollowsTheUnits)
{
    struct Case {
        int preis, ausbringung;
        bool shown;
        const char16_t* vol;
        const char16_t* mass;
    } cases[] = {
        {eM3, eT, true, u"1 m\u00B3", u"t"}, {eDt, eKg, false, u"", u""}, {eKg, eL, true, u"1 l", u"kg"},
        {eHl, eDt, true, u"1 hl", u"dt"},    {eT, eKg, false, u"", u""},
    };
    for (const Case& c : cases) {
        toDNG e;
        e.setPreisEinheit(std::uint8_t(c.preis));
        e.setEinheit(std::uint8_t(c.ausbringung));
        e.setUmrechnungsfaktor(0.9);
        THilfDuengerItem dlg;
        dlg.Load(e);
        EXPECT_EQ(dlg.UmrechnungShown(), c.shown) << c.preis << " " << c.ausbringung;
        toDNG out;
        dlg.NameEdit()->setText(QStringLiteral("X"));
        dlg.Store(out);
        // A shown line keeps the factor 0.9. A hidden one stores 1.0 whatever was loaded.
        EXPECT_EQ(out.Umrechnungsfaktor(), c.shown ? 0.9 : 1.0);
        if (c.shown) {
            EXPECT_EQ(dlg.UmrechnungVolumen(), QString::fromUtf16(c.vol));
            EXPECT_EQ(dlg.UmrechnungMasse(), QString::fromUtf16(c.mass));
        }
    }
}

TEST_F(EntryDialogs, EmptyNameTurnsOkIntoCancel)
{
    struct Case {
        const char* what;
        std::function<THilfItemDialog*()> make;
        std::function<void(THilfItemDialog*, const QString&)> setName;
    } cases[] = {
        {"Duenger", [] { return new THilfDuengerItem; },
         [](THilfItemDialog* d, const QString& n) { static_cast<THilfDuengerItem*>(d)->NameEdit()->setText(n); }},
        {"PSM", [] { return new THilfPFSItem; },
         [](THilfItemDialog* d, const QString& n) { static_cast<THilfPFSItem*>(d)->NameEdit()->setText(n); }},
        {"Frucht", [] { return new THilfFruchtItem; },
         [](THilfItemDialog* d, const QString& n) { static_cast<THilfFruchtItem*>(d)->NameEdit()->setText(n); }},
        {"Maschine", [] { return new THilfMaschinenItem; },
         [](THilfItemDialog* d, const QString& n) { static_cast<THilfMaschinenItem*>(d)->MaschineEdit()->setText(n); }},
    };
    for (const Case& c : cases) {
        // A name of only spaces counts as empty, so OK ends with Rejected. "Name" ends with
        // Accepted.
        for (const QString& name : {QStringLiteral("   "), QStringLiteral("Name")}) {
            std::unique_ptr<THilfItemDialog> dlg(c.make());
            c.setName(dlg.get(), name);
            dlg->okButton()->click();
            EXPECT_EQ(dlg->result(), name.trimmed().isEmpty() ? QDialog::Rejected : QDialog::Accepted)
                << c.what << " '" << name.toStdString() << "'";
        }
    }
}

TEST_F(EntryDialogs, EnterMovesOnAndNeverCloses)
{
    THilfSchlepperItem dlg;
    test::showActive(dlg);
    dlg.SchlepperEdit()->setFocus();
    QApplication::processEvents();
    // Return in an edit moves the focus on instead of accepting the dialog.
    QTest::keyClick(dlg.SchlepperEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(QApplication::focusWidget(), dlg.SchlepperEdit());
    dlg.okButton()->setFocus();
    // Even with the focus on OK, Return leaves the dialog open.
    QTest::keyClick(dlg.okButton(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(EntryDialogs, ProductFactorIsShownInvertedAndIndicationsRoundTrip)
{
    tOPSM e;
    e.setName(QStringLiteral("Fungizid X"));
    e.setPSMArt(psmFungizid);
    e.setPreisEinheit(eL);
    e.setEinheit(eKg);
    e.setUmrechnungsfaktor(0.5);
    e.setWartezeit(35);
    // The text is split at the commas and each part trimmed, giving Mehltau, Septoria, Rost.
    e.setEinsatzzwecke(QStringLiteral("Mehltau, Septoria ,Rost, "));
    THilfPFSItem dlg;
    dlg.Load(e);
    test::showActive(dlg);
    EXPECT_TRUE(dlg.UmrechnungShown());
    // The factor is shown inverted: 1 / 0.5 = 2.
    EXPECT_DOUBLE_EQ(dlg.FaktorEdit()->Wert(), 2.0);
    ASSERT_EQ(dlg.IndikationList()->count(), 3);
    EXPECT_EQ(dlg.IndikationList()->item(1)->text(), QStringLiteral("Septoria"));
    // With no item selected and an empty edit, both buttons start disabled. After a selection and
    // typed text, both are enabled.
    EXPECT_FALSE(dlg.HinzufuegenButton()->isEnabled());
    EXPECT_FALSE(dlg.EntfernenButton()->isEnabled());

    typeNumber(dlg.FaktorEdit(), QStringLiteral("4"));
    // A new indication goes before the selected one.
    dlg.IndikationList()->setCurrentRow(1);
    dlg.IndikationEdit()->setText(QStringLiteral("Braunrost"));
    EXPECT_TRUE(dlg.HinzufuegenButton()->isEnabled());
    EXPECT_TRUE(dlg.EntfernenButton()->isEnabled());
    // Inserted before row 1, the list reads Mehltau, Braunrost, Septoria, Rost. Row 3 is then
    // Rost.
    dlg.HinzufuegenButton()->click();
    // Removing the selected one.
    dlg.IndikationList()->setCurrentRow(3);
    dlg.EntfernenButton()->click();

    tOPSM out;
    e.CopyTo(out);
    dlg.Store(out);
    // The typed 4 is stored inverted as 0.25. The indications are written back, each followed by
    // ", ".
    EXPECT_DOUBLE_EQ(out.Umrechnungsfaktor(), 0.25);
    EXPECT_EQ(out.Einsatzzwecke(), QStringLiteral("Mehltau, Braunrost, Septoria, "));
    EXPECT_EQ(out.Wartezeit(), 35);
    EXPECT_EQ(out.PSMArt(), psmFungizid);
}

TEST_F(EntryDialogs, ProductEnterInIndicationFieldReplacesSelectedItem)
{
    tOPSM e;
    e.setName(QStringLiteral("M"));
    e.setEinsatzzwecke(QStringLiteral("A, B, "));
    THilfPFSItem dlg;
    dlg.Load(e);
    test::showActive(dlg);
    dlg.IndikationList()->setCurrentRow(0);
    dlg.IndikationEdit()->setFocus();
    dlg.IndikationEdit()->setText(QStringLiteral("Z"));
    // Return in the indication edit puts the typed text over the selected item and keeps the
    // dialog open.
    QTest::keyClick(dlg.IndikationEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.IndikationList()->item(0)->text(), QStringLiteral("Z"));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(EntryDialogs, ProductIndicationOfEightySixCharactersIsRefused)
{
    QStringList shown;
    // The handler records each message and answers Ok. It is removed at the end of the test.
    setUserMessageHandler([&shown](MessageKind, const QString& text, MessageButtons) {
        shown << text;
        return MessageResult::Ok;
    });
    THilfPFSItem dlg;
    dlg.IndikationEdit()->setText(QString(86, QLatin1Char('x')));
    // 86 characters are refused with a message. 85 are added without one.
    dlg.HinzufuegenButton()->click();
    EXPECT_EQ(dlg.IndikationList()->count(), 0);
    EXPECT_EQ(shown, QStringList{QStringLiteral(
                         "Aus Platzgr\u00FCnden k\u00F6nnen keine weiteren Elemente hinzugef\u00FCgt werden")});
    dlg.IndikationEdit()->setText(QString(85, QLatin1Char('y')));
    dlg.HinzufuegenButton()->click();
    EXPECT_EQ(dlg.IndikationList()->count(), 1);
    EXPECT_EQ(shown.size(), 1);
    setUserMessageHandler({});
}

TEST_F(EntryDialogs, PlantProtectionUsersWrittenOnOk)
{
    TPSMAnwender users;
    users.SetName(0, QStringLiteral("Bauer"));
    users.SetName(4, QStringLiteral("alt"));
    TAnwenderlisteDlg dlg(nullptr, &users, dir());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Anwender Pflanzenschutz"));
    // The ten rows are the header and nine users. Column 0 holds the number, and row r shows the
    // user with index r − 1.
    ASSERT_EQ(dlg.Grid()->RowCount(), 10);
    EXPECT_EQ(dlg.Grid()->Cells(0, 9), QStringLiteral("9"));
    EXPECT_EQ(dlg.Grid()->Cells(1, 1), QStringLiteral("Bauer"));
    // The name is trimmed and cut to 25 characters, leaving "Lohnunternehmer Schmidt u".
    dlg.Grid()->SetCells(1, 2, QStringLiteral("  Lohnunternehmer Schmidt und Sohn GmbH  "));
    // Clearing row 5 empties user index 4.
    dlg.Grid()->SetCells(1, 5, QString());
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(users.Name(1), QStringLiteral("Lohnunternehmer Schmidt u"));
    EXPECT_EQ(users.Nummer(1), 2);
    EXPECT_EQ(users.Name(4), QString());
    QFile f(QDir(dir()).filePath(QStringLiteral("Anwender.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // OK also writes Anwender.dat in the directory given to the dialog, byte for byte as ToBytes
    // gives it.
    EXPECT_EQ(f.readAll(), users.ToBytes());
}

TEST_F(EntryDialogs, CropCodeWithApplicationFlag)
{
    toFRT e;
    e.setName(QStringLiteral("Winterweizen"));
    e.setFruchtcode(1115);
    e.setKategorie(fkGetreide);
    e.setTS(86.0);
    e.setAltGehalte(3, 7.0);     // never shown: kept
    e.setEntzugHaupt(1, 0.5);    // index 1 is not shown: kept
    {
        THilfFruchtItem dlg;
        dlg.Load(e);
        // The stored code 1115 appears as code 115 with the application box checked, so the
        // leading 1 is carried by the check box.
        EXPECT_EQ(dlg.CodeEdit()->AsInteger(), 115);
        EXPECT_TRUE(dlg.AntragCheck()->isChecked());
        toFRT out;
        e.CopyTo(out);
        dlg.Store(out);
        // Storing without a change gives back the very same bytes, including the values the dialog
        // never shows.
        EXPECT_EQ(out.toByteArray(), e.toByteArray());
        dlg.AntragCheck()->setChecked(false);
        dlg.Store(out);
        // Unchecking the box stores the bare 115.
        EXPECT_EQ(out.Fruchtcode(), 115);
    }
    {
        THilfFruchtItem dlg;
        dlg.Load(e);
        dlg.KategorieGroup()->button(fkDauerkultur)->click();
        toFRT out;
        dlg.Store(out);
        // After a switch to Dauerkultur, the stored code is the bare 115.
        EXPECT_EQ(out.Fruchtcode(), 115);
        EXPECT_EQ(out.Kategorie(), fkDauerkultur);
        EXPECT_TRUE(dlg.LeguminoseCheck()->isEnabled());
    }
}

TEST_F(EntryDialogs, CropValuesThroughTheControls)
{
    toFRT e;
    e.setName(QStringLiteral("Erbse"));
    e.setKategorie(fkBlattfrucht);
    e.setTS(100.0);
    THilfFruchtItem dlg;
    dlg.Load(e);
    test::showActive(dlg);
    // The N binding field is only visible while the legume box is checked.
    EXPECT_FALSE(dlg.NBindungEdit()->isVisibleTo(&dlg));
    dlg.LeguminoseCheck()->click();
    EXPECT_TRUE(dlg.NBindungEdit()->isVisibleTo(&dlg));
    typeNumber(dlg.NBindungEdit(), QStringLiteral("60"));
    typeNumber(dlg.HauptEdit(0), QStringLiteral("3.6"));
    // NebenEdit(2) writes EntzugNeben(3), so edit indices are one below the stored ones. The
    // return edit writes EntzugNeben(12).
    typeNumber(dlg.NebenEdit(2), QStringLiteral("1.2"));
    typeNumber(dlg.RueckfuhrEdit(), QStringLiteral("8"));
    typeNumber(dlg.StandardTSEdit(), QStringLiteral("0"));
    typeNumber(dlg.TSEdit(), QStringLiteral("86"));
    // A standard dry matter below 0.05 is replaced by the dry matter typed afterwards, 86.
    EXPECT_DOUBLE_EQ(dlg.StandardTSEdit()->Wert(), 86.0); // filled in when below 0.05
    typeNumber(dlg.HumusEntzugEdit(), QStringLiteral("-280.4"));
    toFRT out;
    e.CopyTo(out);
    dlg.Store(out);
    EXPECT_TRUE(out.Leguminose());
    EXPECT_DOUBLE_EQ(out.NBindung(), 60.0);
    EXPECT_DOUBLE_EQ(out.EntzugHaupt(0), 3.6);
    EXPECT_DOUBLE_EQ(out.EntzugNeben(3), 1.2);
    EXPECT_DOUBLE_EQ(out.EntzugNeben(12), 8.0);
    EXPECT_DOUBLE_EQ(out.TS(), 86.0);
    // The humus value is stored as a whole number: −280.4 becomes −280.
    EXPECT_EQ(out.HumusEntzug(), -280);
}

TEST_F(EntryDialogs, CropUnitsFollowEachOtherOnEinh)
{
    THilfFruchtItem dlg;
    test::showActive(dlg);
    dlg.EinheitBox()->SetEinheit(eEinh);
    // The signal is sent explicitly after SetEinheit, so the dialog's reaction to a unit change
    // runs in the test.
    Q_EMIT dlg.EinheitBox()->EinheitChanged(eEinh);
    // The price unit follows the application unit, both on Einh and on the change to g that
    // follows.
    EXPECT_EQ(dlg.PreisEinheitBox()->Einheit(), eEinh);
    dlg.EinheitBox()->SetEinheit(eG);
    Q_EMIT dlg.EinheitBox()->EinheitChanged(eG);
    EXPECT_EQ(dlg.PreisEinheitBox()->Einheit(), eG);
}

TEST_F(EntryDialogs, CropDesignationsComeOncePerCode)
{
    auto add = [](const QString& name, int code, const QString& alt) {
        auto f = std::make_unique<toFRT>();
        f->setName(name);
        f->setFruchtcode(std::uint16_t(code));
        f->setCodeAlt(alt);
        FruchtListe().Add(std::move(f));
    };
    add(QStringLiteral("WW"), 115, QStringLiteral("Winterweichweizen"));
    add(QStringLiteral("WW2"), 115, QStringLiteral("doppelt"));
    add(QStringLiteral("Brache"), 0, QStringLiteral("nichts"));
    add(QStringLiteral("Raps"), 1311, QStringLiteral("Winterraps"));
    THilfFruchtItem dlg;
    // There is one entry per code. Code 0 is left out and the second 115 entry ("doppelt") is
    // skipped, leaving Winterweichweizen and Winterraps.
    ASSERT_EQ(dlg.CodeAltBox()->count(), 2);
    EXPECT_EQ(dlg.CodeAltBox()->itemText(1), QStringLiteral("Winterraps"));
    dlg.CodeAltBox()->setCurrentIndex(1);
    Q_EMIT dlg.CodeAltBox()->activated(1);
    // Choosing Winterraps fills the code 1311 as 311, without the leading 1.
    EXPECT_EQ(dlg.CodeEdit()->AsInteger(), 311);
    dlg.CodeEdit()->SetWert(115);
    dlg.CodeVerlassen();
    // Leaving the code field after typing 115 selects the name stored first for that code.
    EXPECT_EQ(dlg.CodeAltBox()->currentText(), QStringLiteral("Winterweichweizen"));
}

TEST_F(EntryDialogs, MachineBilledPerHour)
{
    toMAS e(hMaschine);
    e.setMaschine(QStringLiteral("Pflug"));
    e.setMaschKostenHa(20.0);
    THilfMaschinenItem dlg;
    dlg.Load(e);
    test::showActive(dlg);
    // A record with only a per-ha cost opens in per-ha billing.
    EXPECT_EQ(dlg.AbrechnungGroup()->checkedId(), THilfMaschinenItem::jeHa);
    dlg.AbrechnungGroup()->button(THilfMaschinenItem::jeStunde)->click();
    typeNumber(dlg.KostenEdit(), QStringLiteral("40"));
    toMAS out(hMaschine);
    dlg.Store(out);
    EXPECT_EQ(out.MaschKostenStd(), 40.0);
    // Per hour, the cost goes to the hourly field and the per-ha cost is cleared.
    EXPECT_EQ(out.MaschKostenHa(), 0.0);
    EXPECT_EQ(out.Art(), hMaschine);

    // Billed per unit: Einheit 14; switching back to "je ha" resets the unit so the mode reads back.
    dlg.AbrechnungGroup()->button(THilfMaschinenItem::jeEinheit)->click();
    dlg.Store(out);
    // Per unit, the unit becomes Einh and the cost is stored in the per-ha field.
    EXPECT_EQ(out.Einheit(), eEinh);
    EXPECT_EQ(out.MaschKostenHa(), 40.0);
    THilfMaschinenItem again;
    again.Load(out);
    // On loading, the Einh unit alone brings back per-unit billing.
    EXPECT_EQ(again.AbrechnungGroup()->checkedId(), THilfMaschinenItem::jeEinheit);
    again.AbrechnungGroup()->button(THilfMaschinenItem::jeHa)->click();
    again.Store(out);
    EXPECT_NE(out.Einheit(), eEinh);
}

TEST_F(EntryDialogs, MachineTakesTractorDataAndSelfPropelledHidesIt)
{
    auto s = std::make_unique<toMAS>(hSchlepper);
    s->setSchlepper(QStringLiteral("Fendt 312"));
    s->setSchlepperKostenStd(25.0);
    s->setSchlepperBesitzer(bMaschinenring);
    SchlepperListe().Add(std::move(s));

    THilfMaschinenItem dlg;
    test::showActive(dlg);
    dlg.MaschineEdit()->setText(QStringLiteral("Egge"));
    ASSERT_EQ(dlg.SchlepperBox()->count(), 1);
    dlg.SchlepperBox()->setCurrentIndex(0);
    Q_EMIT dlg.SchlepperBox()->activated(0);
    // Choosing the tractor copies its hourly cost and its owner into the machine dialog.
    EXPECT_EQ(dlg.SchlepperKostenEdit()->Wert(), 25.0);
    EXPECT_EQ(dlg.SchlepperBesitzerGroup()->checkedId(), bMaschinenring);
    toMAS out(hMaschine);
    dlg.Store(out);
    EXPECT_EQ(out.Schlepper(), QStringLiteral("Fendt 312"));
    EXPECT_EQ(out.SchlepperKostenStd(), 25.0);

    dlg.ZuordnungGroup()->button(szSelbstfahrend)->click();
    EXPECT_FALSE(dlg.TractorControlsShown());
    dlg.Store(out);
    // A self-propelled machine hides the tractor controls and stores a tractor cost of 0.
    EXPECT_EQ(out.SchlepperKostenStd(), 0.0);
    EXPECT_EQ(out.Schlepperzuordnung(), szSelbstfahrend);

    dlg.ZuordnungGroup()->button(szFest)->click();
    EXPECT_TRUE(dlg.TractorControlsShown());
    // Schlepperabfrage(false) hides the tractor controls and clears the tractor and its cost. true
    // shows the controls again.
    dlg.Schlepperabfrage(false);
    EXPECT_FALSE(dlg.TractorControlsShown());
    EXPECT_TRUE(dlg.SchlepperBox()->currentText().isEmpty());
    EXPECT_EQ(dlg.SchlepperKostenEdit()->Wert(), 0.0);
    dlg.Schlepperabfrage(true);
    EXPECT_TRUE(dlg.TractorControlsShown());
}

TEST_F(EntryDialogs, TractorAndOtherItemStore)
{
    toMAS s(hSchlepper);
    s.setSchlepper(QStringLiteral("Deutz"));
    s.setSchlepperKostenStd(18.0);
    s.setSchlepperBesitzer(bNachbar);
    THilfSchlepperItem sd;
    sd.Load(s);
    toMAS sOut(hMaschine);
    sd.Store(sOut);
    // The tractor dialog stores the tractor kind, even though out was built as a machine.
    EXPECT_EQ(sOut.Art(), hSchlepper);
    EXPECT_EQ(sOut.Schlepper(), QStringLiteral("Deutz"));
    EXPECT_EQ(sOut.SchlepperKostenStd(), 18.0);
    EXPECT_EQ(sOut.SchlepperBesitzer(), bNachbar);

    toSOL o;
    o.setName(QStringLiteral("Hagelvers."));
    o.setPreis(12.0);
    o.setPreisEinheit(eKg); // not offered: shows as ha
    THilfSonstigesItem od;
    od.Load(o);
    // The price unit kg is not offered for this record, so it shows and stores as ha.
    EXPECT_EQ(od.PreisEinheitBox()->Einheit(), eHa);
    toSOL oOut;
    od.Store(oOut);
    EXPECT_EQ(oOut.PreisEinheit(), eHa);
    EXPECT_EQ(oOut.Preis(), 12.0);
    EXPECT_EQ(oOut.Art(), hSonstiges);
}

TEST_F(EntryDialogs, LessorPaymentDatesTypedAsDayDotMonth)
{
    toVRP e;
    e.setName(QStringLiteral("Huber"));
    e.setModus(4);
    TVerpaechterItem dlg;
    dlg.Load(e);
    test::showActive(dlg);
    // Mode 4 shows the bank fields. Mode 0 hides them, as shown at the end.
    EXPECT_TRUE(dlg.BankShown());
    // Input is day.month: "1.5" is read as day 1, month 5 and shown as 1.05.
    typeNumber(dlg.Stichtag1Edit(), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(dlg.Stichtag1Edit()->Wert(), 1.05);
    typeNumber(dlg.Stichtag2Edit(), QStringLiteral("31.12"));
    typeText(dlg.VornameEdit(), QStringLiteral("Josef"));
    toVRP out;
    e.CopyTo(out);
    dlg.Store(out);
    // The dates are stored in the year 2000: 1.05 → 1 May, 31.12 → 31 Dec.
    EXPECT_EQ(DoubleToDate(out.Stichtag1()), QDate(2000, 5, 1));
    EXPECT_EQ(DoubleToDate(out.Stichtag2()), QDate(2000, 12, 31));
    EXPECT_EQ(out.Vorname(), QStringLiteral("Josef"));

    TVerpaechterItem again;
    again.Load(out);
    EXPECT_DOUBLE_EQ(again.Stichtag1Edit()->Wert(), 1.05);
    EXPECT_DOUBLE_EQ(again.Stichtag2Edit()->Wert(), 31.12);
    again.ModusGroup()->button(0)->click();
    EXPECT_FALSE(again.BankShown());
}

TEST_F(EntryDialogs, LessorDateRules)
{
    // A one-digit month is padded (15.3 → 15.03). Day 32 gives 0.
    EXPECT_DOUBLE_EQ(TVerpaechterItem::NormStichtag(15.3), 15.03);
    EXPECT_DOUBLE_EQ(TVerpaechterItem::NormStichtag(15.12), 15.12);
    EXPECT_DOUBLE_EQ(TVerpaechterItem::NormStichtag(32.1), 0.0);
    double d = 0;
    EXPECT_FALSE(TVerpaechterItem::StichtagDatum(31.02, d)); // no 31st of February
    // An empty input and a date that does not exist leave the stored date as it was.
    toVRP e;
    e.setStichtag1(DateToDouble(QDate(2000, 3, 1)));
    e.setStichtag2(DateToDouble(QDate(2000, 6, 1)));
    TVerpaechterItem dlg;
    dlg.Load(e);
    // 0 stands for an empty input, and 31.02 names a day that does not exist. Both keep the dates
    // already stored in out.
    dlg.Stichtag1Edit()->SetWert(0.0);
    dlg.Stichtag2Edit()->SetWert(31.02);
    toVRP out;
    e.CopyTo(out);
    dlg.Store(out);
    EXPECT_EQ(out.Stichtag1(), e.Stichtag1());
    EXPECT_EQ(out.Stichtag2(), e.Stichtag2());
}

} // namespace
} // namespace kw
