/*
 * Provides the base fixture that all operation-dialog tests derive from, plus two shared values:
 * messages() collects every text that would be shown to the user, and answer() is the reply each
 * prompt gets. SetUp points the data folder at a fresh temporary directory, fixes today and routes
 * user messages to the recorder. It also installs editor and new-entry callbacks that refuse
 * without opening anything, then rebuilds the catalogue lists. TearDown undoes each of these
 * steps. The static helpers give focus, type text and pick units, so that the dialogs' focus-in
 * and focus-out handling runs as it does in use.
 */
#pragma once
// Shared set-up of the operation dialog tests: a small master-data catalogue, recorded messages, editors
// that answer without opening windows, and helpers that type into controls the way a user does.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/lists/crop_entry.h"
#include "core/lists/fertiliser_entry.h"
#include "core/lists/hilfslisten.h"
#include "core/lists/machine_entry.h"
#include "core/lists/other_entry.h"
#include "core/lists/plant_protection_entry.h"
#include "core/store/operation.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/unit_selector.h"
#include "gui/fieldcard/entry_editors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

namespace kw::opstest {

// A static inside an inline function, so the handler and all tests share one list. SetUp clears it
// before each test.
inline QStringList& messages()
{
    static QStringList m;
    return m;
}
// The reply returned by every recorded prompt. SetUp resets it to Yes, and tests change it before
// the action that asks.
inline MessageResult& answer()
{
    static MessageResult a = MessageResult::Yes;
    return a;
}

class OpsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails the test before anything is written if the temporary directory could not be
        // created.
        ASSERT_TRUE(dataDir.isValid());
        // Data files go into the temporary directory, which is removed together with the fixture.
        programSettings().DatenDir = dataDir.path() + "/";
        setToday(QDate(2025, 4, 10));
        messages().clear();
        answer() = MessageResult::Yes;
        // The lambda captures nothing, so it reaches the recorded list and the reply through the
        // two statics. The old handler is kept so TearDown can restore it.
        previousHandler = setUserMessageHandler([](MessageKind, const QString& text, MessageButtons) {
            messages() << text;
            return answer();
        });
        // These callbacks return false at once, so no editor window opens during a test. Single
        // tests install their own versions where they need one.
        setMachineDataEditor([](QWidget*, toMAS&, bool) { return false; });
        setFertiliserEditor([](QWidget*, toDNG&) { return false; });
        setNewEntryRoutine([](HilfslistenArt, tOBaseListe&, const QString&, QWidget*) { return false; });
        // Cleared first so that entries from an earlier test do not remain.
        clearLists();
        addFertiliser("KAS", 27, 0, 0, eKg, 30, eDt, 1.0);
        addFertiliser("AHL", 0.5, 0, 0, eL, 20, eDt, 1.1);
        addFertiliser("PK 10-20", 0, 10, 20, eDt, 25, eDt, 1.0);
        addMachine("Streuer", 8, 0);
        addMachine("Spritze", 0, 30);
        addMachine("Drille", 20, 0);
        // Kreiselegge is the only machine with a tractor: Fendt at 40 per hour. The harvest
        // transport test relies on this.
        addMachine("Kreiselegge", 25, 0, "Fendt", 40);
        // Mähdrescher is costed only per hour, at 150.
        addMachine("Mähdrescher", 0, 150);
        for (const char* p : {"Atlantis", "Biathlon", "Cerone", "Duplosan"})
            addProduct(p);
        // Winterweizen is the only crop, counted in kg and priced at 40 per dt.
        auto crop = std::make_unique<toFRT>();
        crop->setName("Winterweizen");
        crop->setEinheit(eKg);
        crop->setPreisEinheit(eDt);
        crop->setPreis(40);
        crop->setSatSorte("Julius");
        crop->setTKG(45);
        crop->setKeim(95);
        crop->setAktiv(true);
        FruchtListe().Add(std::move(crop));
        auto sol = std::make_unique<toSOL>();
        sol->setName("Beratung");
        sol->setPreis(12);
        sol->setPreisEinheit(eKg);
        sol->setAktiv(true);
        SonstigesListe().Add(std::move(sol));
    }
    void TearDown() override
    {
        clearLists();
        setUserMessageHandler(previousHandler);
        // Empty callables remove the test editors again.
        setMachineDataEditor({});
        setFertiliserEditor({});
        setNewEntryRoutine({});
        // An invalid date clears the fixed today.
        setToday(QDate());
        resetProgramSettings();
    }
    static void clearLists()
    {
        DuengerListe().Clear();
        MaschinenListe().Clear();
        PflanzenschutzListe().Clear();
        FruchtListe().Clear();
        SonstigesListe().Clear();
    }
    static void addFertiliser(const char* name, double n, double p, double k, int unit, double price, int priceUnit,
                              double factor)
    {
        // n, p and k go into content indices 0, 2 and 3; index 1 is left unset.
        auto e = std::make_unique<toDNG>();
        e->setName(QString::fromUtf8(name));
        e->setGehalte(0, n);
        e->setGehalte(2, p);
        e->setGehalte(3, k);
        e->setEinheit(std::uint8_t(unit));
        e->setPreis(price);
        e->setPreisEinheit(std::uint8_t(priceUnit));
        e->setUmrechnungsfaktor(factor);
        e->setAktiv(true);
        DuengerListe().Add(std::move(e));
    }
    // Without a tractor argument a machine gets an empty tractor name and a tractor cost of 0.
    static void addMachine(const char* name, double perHa, double perHour, const char* tractor = "", double tractorHour = 0)
    {
        auto m = std::make_unique<toMAS>();
        m->setMaschine(QString::fromUtf8(name));
        m->setMaschKostenHa(perHa);
        m->setMaschKostenStd(perHour);
        m->setSchlepper(QString::fromUtf8(tractor));
        m->setSchlepperKostenStd(tractorHour);
        m->setAktiv(true);
        MaschinenListe().Add(std::move(m));
    }
    static void addProduct(const char* name)
    {
        auto p = std::make_unique<tOPSM>();
        p->setName(QString::fromUtf8(name));
        p->setEinheit(eL);
        p->setPreisEinheit(eL);
        p->setPreis(10);
        // The approval number is "Z-" followed by the first three letters of the name, e.g.
        // "Z-Atl" for Atlantis.
        p->setZulassungsNr(QStringLiteral("Z-") + QString::fromUtf8(name).left(3));
        p->setEinsatzzwecke(QStringLiteral("A, B, C"));
        p->setAktiv(true);
        PflanzenschutzListe().Add(std::move(p));
    }

public:
    // Shows the dialog so that focus moves the way it does for a user.
    static void showActive(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        // Fails the test if the window never becomes active. The assertion only returns from this
        // helper.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static void leaveTo(QWidget* next)
    {
        // TabFocusReason moves focus as the Tab key would, so the control being left gets its
        // focus-out.
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // keyClicks is ASCII-only; umlauts go as key events carrying their text.
    static void typeText(QWidget* w, const QString& text)
    {
        // Non-ASCII characters take their key code from the upper-case form, e.g. ä sends the code
        // of Ä (Qt::Key_Adiaeresis), and the event text carries the character itself.
        for (QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(w, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }
    // Types into a control, then moves the focus to `next` (leaving the control).
    static void type(QWidget* w, const QString& text, QWidget* next)
    {
        // Focus comes first so the control's focus-in handling runs before any key arrives.
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // Selecting everything makes the typed text replace what the control held.
        if (auto* le = qobject_cast<QLineEdit*>(w))
            le->selectAll();
        // Only editable combo boxes have a line edit; other widgets get the keys as they are.
        if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit())
            cb->lineEdit()->selectAll();
        typeText(w, text);
        // With a null next, focus stays in the control, so nothing is committed through focus
        // loss.
        if (next)
            leaveTo(next);
    }
    static void chooseUnit(TEinheitAuswahl* sel, int unit, QWidget* next)
    {
        sel->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // The unit is looked up by its full name first, then by its short name, with exact matches
        // only.
        const auto items = sel->findItems(unitName(unit), Qt::MatchExactly);
        const auto shortItems = sel->findItems(unitShortName(unit), Qt::MatchExactly);
        QListWidgetItem* it = !items.isEmpty() ? items.first() : (!shortItems.isEmpty() ? shortItems.first() : nullptr);
        // A missing unit fails the test and ends the helper before setCurrentItem.
        ASSERT_NE(it, nullptr) << unit;
        sel->setCurrentItem(it);
        leaveTo(next);
    }

    // Deleted together with its contents when the fixture object is destroyed after each test.
    QTemporaryDir dataDir;
    UserMessageHandler previousHandler;
};

} // namespace kw::opstest
