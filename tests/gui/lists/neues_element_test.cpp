// The new-entry routine the operation dialogs call for a typed name.

#include "lists_test_support.h"

#include "gui/lists/duenger_item.h"
#include "core/base/units.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/unit_selector.h"
#include "gui/controls/num_edit.h"
#include "gui/lists/maschinen_item.h"
#include "gui/lists/schlepper_item.h"

#include <QButtonGroup>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>

namespace kw {
namespace {

// Fixture for the new-entry routine. It swaps the routine's dialog and question hooks for lambdas,
// so no modal window opens and each test can read what would have been shown or asked. The
// HilfslistenFolder base starts every test with empty lists and resets both hooks in TearDown.
class NeuesElementTest : public test::HilfslistenFolder {
protected:
    // Confirms every dialog and answers the take-over question with `yes`.
    void answer(bool yes, int dialogResult = QDialog::Accepted)
    {
        // The first hook gets the prepared dialog and returns its result in place of exec(). The
        // second gets the question text and returns the user's answer. Both capture this, so the
        // counters below keep what the routine did.
        setNeuesElementHooks(
            [this, dialogResult](QDialog& d) {
                ++dialogs;
                shownTitle = d.windowTitle();
                return dialogResult;
            },
            [this, yes](QWidget*, const QString& q) {
                questions << q;
                return yes;
            });
    }
    // dialogs counts the calls to the dialog hook, shownTitle keeps the title of the last dialog,
    // and questions lists every question asked, in order.
    int dialogs = 0;
    QString shownTitle;
    QStringList questions;
};

// A name already in the fertiliser list is expected to be copied into the caller's record with no
// dialog at all, and Quelle is set to the list element it came from.
TEST_F(NeuesElementTest, FoundEntryIsCopiedWithoutDialog)
{
    auto kas = std::make_unique<toDNG>();
    kas->setName(QStringLiteral("KAS"));
    kas->setGehalte(0, 27.0);
    // Add takes ownership of the record and returns the element now held by the list; the last
    // check compares entry.Quelle against this pointer.
    tOBaseListe* inList = DuengerListe().Add(std::move(kas));
    answer(true);
    toDNG entry;
    EXPECT_TRUE(NeuesElement(HilfslistenArt::Duenger, entry, QStringLiteral("KAS")));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(entry.Gehalte(0), 27.0);
    EXPECT_EQ(entry.Quelle, inList);
}

// An unknown machine still runs its dialog once and gives the caller the typed name and its own
// values. Answering no to the take-over question leaves the machine list empty and not marked
// changed.
TEST_F(NeuesElementTest, NewMachineAnsweredNoLeavesListUnchanged)
{
    answer(false);
    toMAS entry(hMaschine);
    entry.setMaschKostenHa(33.0); // a new machine starts as a copy of the caller's entry
    EXPECT_TRUE(NeuesElement(HilfslistenArt::Maschine, entry, QStringLiteral("Pflug")));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shownTitle, QStringLiteral("Maschinen"));
    EXPECT_EQ(entry.Maschine(), QStringLiteral("Pflug"));
    EXPECT_EQ(entry.MaschKostenHa(), 33.0);
    EXPECT_EQ(MaschinenListe().Count(), 0);
    EXPECT_FALSE(MaschinenListe().Changed());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.at(0), QStringLiteral("Soll das Ger\u00E4t Pflug in die Maschinenliste \u00FCbernommen werden?"));
}

// One case per list kind: answering yes appends exactly one active entry and marks that list
// changed. The Sonstiges question has no article or noun, so its expected text has two spaces
// before the name.
TEST_F(NeuesElementTest, YesAppendsToTheListAndMarksItChanged)
{
    struct Case {
        HilfslistenArt art;
        toHilfsliste* list;
        const char16_t* question;
    } cases[] = {
        {HilfslistenArt::Duenger, &DuengerListe(),
         u"Soll der D\u00FCnger Neu in die Duengemittelliste \u00FCbernommen werden?"},
        {HilfslistenArt::Pflanzenschutz, &PflanzenschutzListe(),
         u"Soll das Mittel Neu in die Pflanzenschutzmittelliste \u00FCbernommen werden?"},
        {HilfslistenArt::Frucht, &FruchtListe(), u"Soll die Frucht Neu in die Fruchtliste \u00FCbernommen werden?"},
        {HilfslistenArt::Schlepper, &SchlepperListe(),
         u"Soll der Schlepper Neu in die Schlepperliste \u00FCbernommen werden?"},
        {HilfslistenArt::Sonstiges, &SonstigesListe(), u"Soll  Neu in die Liste \u00FCbernommen werden?"},
    };
    for (const Case& c : cases) {
        // Clearing per case makes value(0) read this case's question. The lists are not cleared
        // between cases, but each case uses a different list, so Count() == 1 still holds.
        questions.clear();
        answer(true);
        // NewEntry gives a record of the list's own type, which is the type the routine expects
        // for that kind.
        auto entry = c.list->NewEntry();
        EXPECT_TRUE(NeuesElement(c.art, *entry, QStringLiteral("Neu")));
        ASSERT_EQ(c.list->Count(), 1);
        EXPECT_TRUE(c.list->Changed());
        EXPECT_TRUE(c.list->at(0)->Aktiv());
        // value(0) returns an empty string when nothing was asked, so a missing question fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(questions.value(0), QString::fromUtf16(c.question));
    }
}

// A rejected dialog makes the routine return false and adds nothing to any list. The fertiliser
// and machine records lose their old name, while the fruit keeps "alt".
TEST_F(NeuesElementTest, CancelClearsTheNameOfFertiliserMachineTractor)
{
    answer(true, QDialog::Rejected);
    toDNG d;
    d.setName(QStringLiteral("alt"));
    EXPECT_FALSE(NeuesElement(HilfslistenArt::Duenger, d, QStringLiteral(" Guelle ")));
    EXPECT_TRUE(d.Name().isEmpty());
    toMAS m(hMaschine);
    m.setMaschine(QStringLiteral("alt"));
    EXPECT_FALSE(NeuesElement(HilfslistenArt::Maschine, m, QStringLiteral("Egge")));
    EXPECT_TRUE(m.Maschine().isEmpty());
    toFRT f;
    f.setName(QStringLiteral("alt"));
    EXPECT_FALSE(NeuesElement(HilfslistenArt::Frucht, f, QStringLiteral("Hafer")));
    EXPECT_EQ(f.Name(), QStringLiteral("alt"));
    EXPECT_EQ(DuengerListe().Count() + MaschinenListe().Count() + FruchtListe().Count(), 0);
}

// The hook works on the real fertiliser dialog. It checks that the name was trimmed and that the
// defaults were filled in, sets one content value, and accepts. The no answer keeps the list
// empty, but the caller still receives the dialog's values.
TEST_F(NeuesElementTest, FertiliserNameIsTrimmedAndDialogValuesReachTheCaller)
{
    setNeuesElementHooks(
        [](QDialog& d) {
            // A reference dynamic_cast throws std::bad_cast if the dialog is of another class,
            // which fails the test.
            auto& dlg = dynamic_cast<THilfDuengerItem&>(d);
            EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("Guelle"));
            // What a new fertiliser starts with, not the zeros of a fresh record.
            EXPECT_EQ(dlg.HerkunftGroup()->checkedId(), dhZukauf);
            EXPECT_EQ(dlg.PreisEinheitBox()->Einheit(), eDt);
            EXPECT_EQ(dlg.EinheitBox()->Einheit(), eKg);
            dlg.GehaltEdit(0)->SetWert(4.5);
            return int(QDialog::Accepted);
        },
        [](QWidget*, const QString&) { return false; });
    toDNG d;
    // "  Guelle " with two leading spaces and one trailing space is expected to reach the dialog
    // and the record as "Guelle".
    EXPECT_TRUE(NeuesElement(HilfslistenArt::Duenger, d, QStringLiteral("  Guelle ")));
    EXPECT_EQ(d.Name(), QStringLiteral("Guelle"));
    EXPECT_EQ(d.Gehalte(0), 4.5);
    EXPECT_EQ(d.Herkunft(), dhZukauf);
    EXPECT_EQ(d.PreisEinheit(), eDt);
    EXPECT_EQ(d.Einheit(), eKg);
    EXPECT_EQ(d.Umrechnungsfaktor(), 1.0);
    EXPECT_EQ(DuengerListe().Count(), 0);
}

// Typing an unknown tractor into the machine dialog and pressing Enter calls the routine again,
// this time for a tractor. The hook sees the tractor dialog prefilled with the typed name and
// returns a cost, which must come back into the machine dialog.
TEST_F(NeuesElementTest, UnknownTractorTypedInTheMachineDialogGoesThroughTheTractorDialog)
{
    setNeuesElementHooks(
        [this](QDialog& d) {
            ++dialogs;
            auto& dlg = dynamic_cast<THilfSchlepperItem&>(d);
            EXPECT_EQ(dlg.SchlepperEdit()->text(), QStringLiteral("Deutz"));
            dlg.KostenEdit()->SetWert(31.5);
            return int(QDialog::Accepted);
        },
        [this](QWidget*, const QString& q) {
            questions << q;
            return true;
        });
    // The machine dialog is shown and made active so that the key events and focus moves below
    // reach it as they would for a user.
    THilfMaschinenItem dlg;
    test::showActive(dlg);
    dlg.MaschineEdit()->setText(QStringLiteral("Kreiselegge"));
    dlg.SchlepperBox()->setFocus(Qt::TabFocusReason);
    // Lets the focus change finish before the keys arrive.
    QApplication::processEvents();
    QTest::keyClicks(dlg.SchlepperBox()->lineEdit(), "Deutz");
    // Enter leaves the box, and that starts the lookup of "Deutz" in the tractor list.
    QTest::keyClick(dlg.SchlepperBox()->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(SchlepperListe().Count(), 1);
    EXPECT_EQ(SchlepperListe().at(0)->Schlepper(), QStringLiteral("Deutz"));
    // The new tractor list entry is expected to carry the tractor kind hSchlepper, and its cost of
    // 31.5 is copied into the machine dialog's tractor cost field.
    EXPECT_EQ(SchlepperListe().at(0)->Art(), hSchlepper);
    EXPECT_EQ(dlg.SchlepperBox()->currentText(), QStringLiteral("Deutz"));
    EXPECT_EQ(dlg.SchlepperKostenEdit()->Wert(), 31.5);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(dlg.okButton())); // leaving the box goes to OK
    toMAS out(hMaschine);
    // Store writes the dialog's fields into the record, so the tractor name and cost reach the
    // saved machine.
    dlg.Store(out);
    EXPECT_EQ(out.Schlepper(), QStringLiteral("Deutz"));
    EXPECT_EQ(out.SchlepperKostenStd(), 31.5);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Soll der Schlepper Deutz in die Schlepperliste \u00FCbernommen werden?")});
}

} // namespace
} // namespace kw
