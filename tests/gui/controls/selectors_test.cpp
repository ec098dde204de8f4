/*
 * Tests for three input controls, each placed in a ControlWindow. TDroppedComboBox matches typed
 * names to its items ignoring case. On leaving it raises OnDatenuebernahme when the chosen item
 * changed, or OnNeuesElement for an unknown name. TEinheitAuswahl shows one folded line, unfolds
 * into the full unit list while focused, and takes the choice on leaving. The ttime_ed tests check
 * time parsing and display, and reading a typed time when the focus leaves.
 */
#include "controls_test_support.h"

#include "core/base/units.h"
#include "gui/controls/dropped_combo_box.h"
#include "gui/controls/time_edit.h"
#include "gui/controls/unit_selector.h"

#include <QAbstractItemView>
#include <QSignalSpy>

namespace kw {
namespace {

using test::ControlWindow;

// ------------------------------------------------------------------ drop-down box

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Items are added before the window is shown, so no test starts with an empty list.
        box = w.add(new TDroppedComboBox);
        box->addItems({QStringLiteral("Kalkammonsalpeter"), QStringLiteral("Harnstoff"), QStringLiteral("Kornkali")});
        w.show();
    }
    // Clears the edit (select all, then Delete), types the text and leaves with Tab, which is when
    // the box checks the name.
    void typeAndLeave(const char* text)
    {
        w.focus(box);
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    ControlWindow w;
    TDroppedComboBox* box = nullptr;
};

TEST_F(ComboTest, LowerCaseNameSelectsItemAndIsTakenOver)
{
    box->setCurrentIndex(0);
    QSignalSpy taken(box, &TDroppedComboBox::OnDatenuebernahme);
    QSignalSpy fresh(box, &TDroppedComboBox::OnNeuesElement);
    typeAndLeave("harnstoff");
    EXPECT_TRUE(w.next->hasFocus());
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(box->currentText(), QStringLiteral("Harnstoff"));
    ASSERT_EQ(taken.count(), 1);
    // The first argument of OnDatenuebernahme is the matched item index.
    EXPECT_EQ(taken.at(0).at(0).toInt(), 1);
    EXPECT_EQ(fresh.count(), 0);
}

TEST_F(ComboTest, SameNameAsOnEntryRaisesNothing)
{
    box->setCurrentIndex(1);
    QSignalSpy taken(box, &TDroppedComboBox::OnDatenuebernahme);
    QSignalSpy fresh(box, &TDroppedComboBox::OnNeuesElement);
    // The name matches the item current on entry, differing only in case, so neither signal fires.
    // It is still shown as the item's own spelling.
    typeAndLeave("HARNSTOFF");
    EXPECT_EQ(box->currentText(), QStringLiteral("Harnstoff"));
    EXPECT_EQ(taken.count(), 0);
    EXPECT_EQ(fresh.count(), 0);
    w.focus(box);
    QTest::keyClick(box, Qt::Key_Tab); // leaving unchanged
    EXPECT_EQ(taken.count(), 0);
    EXPECT_EQ(fresh.count(), 0);
}

TEST_F(ComboTest, UnknownNameRaisesNeuesElementOnly)
{
    box->setCurrentIndex(0);
    QSignalSpy taken(box, &TDroppedComboBox::OnDatenuebernahme);
    QSignalSpy fresh(box, &TDroppedComboBox::OnNeuesElement);
    typeAndLeave("Blaukorn");
    ASSERT_EQ(fresh.count(), 1);
    EXPECT_EQ(fresh.at(0).at(0).toString(), QStringLiteral("Blaukorn"));
    EXPECT_EQ(taken.count(), 0);
    EXPECT_EQ(box->count(), 3); // not added to the list
    // A name made only of spaces raises neither signal.
    typeAndLeave("   ");
    EXPECT_EQ(fresh.count(), 1);
    EXPECT_EQ(taken.count(), 0);
}

TEST_F(ComboTest, PickedItemIsTakenOverAndListOpensWithDownKey)
{
    box->setCurrentIndex(-1);
    QSignalSpy taken(box, &TDroppedComboBox::OnDatenuebernahme);
    w.focus(box);
    QTest::keyClick(box, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(box->view()->isVisible());
    // Opening the list with Down counts as staying in the control.
    EXPECT_EQ(taken.count(), 0); // opening the list is not leaving
    box->hidePopup();
    box->setCurrentIndex(2);
    w.focus(box);
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_EQ(taken.count(), 1);
    // The second argument of OnDatenuebernahme is the item's text.
    EXPECT_EQ(taken.at(0).at(1).toString(), QStringLiteral("Kornkali"));
}

// ------------------------------------------------------------------ unit selector

class UnitSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sel = w.add(new TEinheitAuswahl);
        // The list holds kg, dt and t, with dt chosen.
        sel->SetEinheiten({eKg, eDt, eT});
        sel->SetEinheit(eDt);
        w.show();
    }
    ControlWindow w;
    TEinheitAuswahl* sel = nullptr;
};

TEST_F(UnitSelectorTest, FoldedShowsOneNameAndUnfoldsIntoThreeLines)
{
    EXPECT_FALSE(sel->IsUnfolded());
    ASSERT_EQ(sel->count(), 1);
    EXPECT_EQ(sel->item(0)->text(), QStringLiteral("dt"));
    const int foldedHeight = sel->height();
    w.focus(sel);
    ASSERT_TRUE(sel->IsUnfolded());
    ASSERT_EQ(sel->count(), 3);
    EXPECT_EQ(sel->item(0)->text(), QStringLiteral("kg"));
    EXPECT_EQ(sel->item(1)->text(), QStringLiteral("dt"));
    EXPECT_EQ(sel->item(2)->text(), QStringLiteral("t"));
    EXPECT_EQ(sel->currentRow(), 1);
    // Unfolded, the selector must be more than twice its folded height, and all three rows must
    // fit in the viewport without scrolling.
    EXPECT_GT(sel->height(), foldedHeight * 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sel->visualItemRect(sel->item(i)).bottom() < sel->viewport()->height()) << i;
}

TEST_F(UnitSelectorTest, KeyChoiceIsTakenOnLeaving)
{
    QSignalSpy changed(sel, &TEinheitAuswahl::EinheitChanged);
    w.focus(sel);
    // Down moves the choice from dt to t. The choice is only taken, and the signal raised once, on
    // Tab.
    QTest::keyClick(sel, Qt::Key_Down);
    QTest::keyClick(sel, Qt::Key_Tab);
    EXPECT_FALSE(sel->IsUnfolded());
    EXPECT_EQ(sel->Einheit(), eT);
    EXPECT_EQ(sel->ShownText(), QStringLiteral("t"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(UnitSelectorTest, LeavingWithoutSelectionShowsKMinusAndReportsKg)
{
    w.focus(sel);
    sel->clearSelection();
    QTest::keyClick(sel, Qt::Key_Tab);
    // With no selection when leaving, "k-" is shown and the unit reported is kg.
    EXPECT_EQ(sel->ShownText(), QStringLiteral("k-"));
    EXPECT_EQ(sel->item(0)->text(), QStringLiteral("k-"));
    EXPECT_EQ(sel->Einheit(), eKg);
}

TEST_F(UnitSelectorTest, ProgramSetUnitIsShownAndDoubleClickMovesOn)
{
    // A unit missing from the list, ha, is still shown in the folded line.
    sel->SetEinheit(eHa);
    EXPECT_EQ(sel->item(0)->text(), QStringLiteral("ha"));
    sel->SetEinheit(eT);
    w.focus(sel);
    // A double click on the first row takes kg and moves the focus on.
    QTest::mouseDClick(sel->viewport(), Qt::LeftButton, Qt::NoModifier, sel->visualItemRect(sel->item(0)).center());
    EXPECT_TRUE(w.next->hasFocus());
    EXPECT_EQ(sel->Einheit(), eKg);
}

TEST_F(UnitSelectorTest, FoldedHeightFollowsZuordnung)
{
    ControlWindow w2;
    auto* edit = w2.add(new QLineEdit);
    edit->setFixedHeight(31);
    auto* s = w2.add(new TEinheitAuswahl);
    // The folded height follows the assigned edit's fixed height of 31.
    s->SetZuordnung(edit);
    EXPECT_EQ(s->sizeHint().height(), 31);
}

// ------------------------------------------------------------------ time field

TEST(TimeEditTest, ParsesColonAndDecimalHours)
{
    struct Case {
        const char* text;
        int hours;
        int minutes;
    } cases[] = {
        {"1.5", 1, 30}, {"1,5", 1, 30}, {"2:5", 2, 5}, {"0:45", 0, 45}, {"1:75", 2, 15},
        {"1.999", 2, 0}, {"255", 0, 0}, {"", 0, 0}, {"7", 7, 0},
    };
    for (const Case& c : cases) {
        // The result packs hours in the low byte and minutes in the high byte. For example, "1:75"
        // carries over to 2:15 and "1.999" hours rounds to 2:00.
        const std::uint16_t z = ttime_ed::ParseTime(QString::fromLatin1(c.text));
        EXPECT_EQ(z & 0xFF, c.hours) << c.text;
        EXPECT_EQ(z >> 8, c.minutes) << c.text;
    }
    // With false, TimeDisplay shows h:mm. With true it shows decimal hours, so 1:30 becomes 1.50.
    EXPECT_EQ(ttime_ed::TimeDisplay(std::uint16_t(2 | (5 << 8)), false), QStringLiteral("2:05"));
    EXPECT_EQ(ttime_ed::TimeDisplay(std::uint16_t(1 | (30 << 8)), true), QStringLiteral("1.50"));
}

TEST(TimeEditTest, TypedTimeIsReadOnLeaving)
{
    ControlWindow w;
    auto* t = w.add(new ttime_ed);
    t->SetDezimal(false);
    w.show();
    w.focus(t);
    QTest::keyClicks(t, "2:5");
    QTest::keyClick(t, Qt::Key_Tab);
    EXPECT_EQ(t->text(), QStringLiteral("2:05"));
    EXPECT_EQ(t->Stunden(), 2);
    EXPECT_EQ(t->Minuten(), 5);
    w.focus(t);
    // The x is refused and the comma is shown as a point. The decimal text becomes 1:30 only when
    // the focus leaves.
    QTest::keyClicks(t, "1,5x");
    EXPECT_EQ(t->text(), QStringLiteral("1.5"));
    QTest::keyClick(t, Qt::Key_Tab);
    EXPECT_EQ(t->text(), QStringLiteral("1:30"));
    EXPECT_DOUBLE_EQ(t->AsHours(), 1.5);
}

} // namespace
} // namespace kw
