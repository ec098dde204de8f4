// Names longer than what may be typed survive an entry dialog: the record holds 25 characters.

#include "lists_test_support.h"

#include "gui/lists/duenger_item.h"
#include "gui/lists/pfs_item.h"
#include "gui/lists/sonstiges_item.h"
#include "gui/lists/verpaechter_item.h"

#include <QPushButton>
#include <functional>

namespace kw {
namespace {

class EntryNames : public test::HilfslistenFolder {};

const QString kLong = QStringLiteral("Harnstoff 46 % N granul.X"); // 25 characters

// Opens the dialog on an entry named kLong, clicks OK and gives back the stored name; then types a long
// name into an empty dialog of the same kind and gives back what was kept of it.
template <class Dialog, class Entry>
std::pair<QString, QString> roundTrip(const std::function<void(Entry&, const QString&)>& setName,
                                      const std::function<QString(const Entry&)>& name,
                                      const std::function<QLineEdit*(Dialog&)>& edit)
{
    Entry in;
    setName(in, kLong);
    Dialog dlg;
    dlg.Load(in);
    test::showActive(dlg);
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    Entry out;
    dlg.Store(out);

    Dialog fresh;
    test::showActive(fresh);
    test::typeText(edit(fresh), kLong);
    Entry typed;
    fresh.Store(typed);
    return {name(out), name(typed)};
}

TEST_F(EntryNames, LoadedNameIsKeptWholeWhileTypingStaysLimited)
{
    ASSERT_EQ(kLong.size(), 25);
    auto fert = roundTrip<THilfDuengerItem, toDNG>([](toDNG& e, const QString& n) { e.setName(n); },
                                                   [](const toDNG& e) { return e.Name(); },
                                                   [](THilfDuengerItem& d) { return d.NameEdit(); });
    EXPECT_EQ(fert.first, kLong);
    EXPECT_EQ(fert.second, kLong.left(15).trimmed());

    auto psm = roundTrip<THilfPFSItem, tOPSM>([](tOPSM& e, const QString& n) { e.setName(n); },
                                              [](const tOPSM& e) { return e.Name(); },
                                              [](THilfPFSItem& d) { return d.NameEdit(); });
    EXPECT_EQ(psm.first, kLong);
    EXPECT_EQ(psm.second, kLong.left(15).trimmed());

    auto sol = roundTrip<THilfSonstigesItem, toSOL>([](toSOL& e, const QString& n) { e.setName(n); },
                                                    [](const toSOL& e) { return e.Name(); },
                                                    [](THilfSonstigesItem& d) { return d.NameEdit(); });
    EXPECT_EQ(sol.first, kLong);
    EXPECT_EQ(sol.second, kLong.left(15).trimmed());

    // The lessor's first name, postcode, place, phone and bank are shorter on screen than in the record.
    auto vrp = roundTrip<TVerpaechterItem, toVRP>(
        [](toVRP& e, const QString& n) {
            e.setName(QStringLiteral("Huber"));
            e.setVorname(n);
            e.setPLZ(n);
            e.setOrt(n);
            e.setTelefon(n);
            e.setBank(n);
        },
        [](const toVRP& e) {
            return e.Vorname() == e.PLZ() && e.PLZ() == e.Ort() && e.Ort() == e.Telefon() ? e.Vorname()
                                                                                           : QStringLiteral("?");
        },
        [](TVerpaechterItem& d) { return d.VornameEdit(); });
    EXPECT_EQ(vrp.first, kLong);
}

TEST_F(EntryNames, NewEntryFromASelectionBoxKeepsTheTypedName)
{
    // The dialog is confirmed unchanged, as the user presses OK on what the box handed over.
    setNeuesElementHooks(
        [](QDialog& d) {
            QMetaObject::invokeMethod(
                &d,
                [&d] {
                    if (auto* h = dynamic_cast<THilfItemDialog*>(&d))
                        QTest::mouseClick(h->okButton(), Qt::LeftButton);
                },
                Qt::QueuedConnection);
            return d.exec();
        },
        [](QWidget*, const QString&) { return true; });
    const QString typed = QStringLiteral("Pflanzenschutz Spezial 2");
    tOPSM psm;
    ASSERT_TRUE(NeuesElement(HilfslistenArt::Pflanzenschutz, psm, typed));
    EXPECT_EQ(psm.Name(), typed);
    toSOL sol;
    ASSERT_TRUE(NeuesElement(HilfslistenArt::Sonstiges, sol, typed));
    EXPECT_EQ(sol.Name(), typed);
    toDNG dng;
    ASSERT_TRUE(NeuesElement(HilfslistenArt::Duenger, dng, typed));
    EXPECT_EQ(dng.Name(), typed);
    ASSERT_EQ(DuengerListe().Count(), 1);
    EXPECT_EQ(DuengerListe().at(0)->Name(), typed);
}

} // namespace
} // namespace kw
