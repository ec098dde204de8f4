// The check list window: Start, a key changed through the panel, storing with both questions, and the
// opener behind Ctrl+F5 re-reading the year when the window closes.

#include "../shell/haupt_test_support.h"
#include "core/base/utils.h"
#include "gui/tools/check_arbeitsliste_dlg.h"
#include "gui/tools/tool_windows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kw;

namespace {

// The fixture builds year 2005 with fields 1/1 Acker and 2/1 Wiese, plus one booked operation, KAS
// on 2 April, on field 1/1.
class CheckListWindowTest : public kw::testing::HauptFixture {
protected:
    void SetUp() override
    {
        HauptFixture::SetUp();
        TOSchlaege* y = addYear(2005, {{1, 1, "Acker", "Weizen", "A", 2.5}, {2, 1, "Wiese", "Gras", "", 1.0}});
        auto op = std::make_unique<toArb>(aGRD, false, 1, 1, 2005);
        op->setBelegt(true);
        op->setBezeichnung(QStringLiteral("KAS"));
        op->setMenge(3);
        op->setDatum(DateToDouble(QDate(2005, 4, 2)));
        y->at(0)->Arbeiten.Add(std::move(op));
        y->AllOperations();
        // The year is saved so that the backup in the store test and the re-read in the opener
        // test both start from this file.
        ASSERT_TRUE(store->SaveYear(2005));
    }
};

} // namespace

// Start locks the year box, and row 1 shows KAS in column 3. Saving stays disabled until a key
// changes. Keys 2/1/2005 move the operation to field 2/1, shown with a leading star. A field
// number of 0 is refused with the 1 to 32767 message. Two Yes answers store the year and write
// Arbeiten2005(1).bak; a No to the first question stores nothing, so no (2).bak appears.
TEST_F(CheckListWindowTest, KeyChangedAndStored)
{
    TCheckArbeitsliste dlg(*store);
    dlg.show();
    ASSERT_EQ(dlg.yearBox()->count(), 1);
    dlg.Start();
    EXPECT_FALSE(dlg.yearBox()->isEnabled());
    EXPECT_EQ(dlg.leftGrid()->item(1, 3)->text(), QStringLiteral("KAS"));
    EXPECT_FALSE(dlg.saveButton()->isEnabled());
    dlg.leftClicked(1);
    EXPECT_TRUE(dlg.keyPanel()->isVisible());
    dlg.setPanelKeys(2, 1, 2005);
    dlg.leftOk();
    EXPECT_EQ(dlg.leftGrid()->item(1, 2)->text(), QStringLiteral("* EJ:2005 Schlag:  2/ 1"));
    EXPECT_TRUE(dlg.saveButton()->isEnabled());
    // A key out of range is refused with a message.
    dlg.setPanelKeys(0, 1, 2005);
    dlg.leftOk();
    EXPECT_EQ(messages.last(), QStringLiteral("Die Schlagnummer muss zwischen 1 und 32767 liegen."));

    answers = {MessageResult::Yes, MessageResult::Yes};
    dlg.store();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Arbeiten2005(1).bak"))));
    EXPECT_FALSE(dlg.saveButton()->isEnabled());
    // "No" to the first question stores nothing.
    dlg.leftClicked(1);
    dlg.setPanelKeys(1, 1, 2005);
    dlg.leftOk();
    answers = {MessageResult::No};
    dlg.store();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Arbeiten2005(2).bak"))));
}

// runMenuId runs the window modally, so a zero-delay timer does the work inside its event loop.
// The key change is rejected unsaved. The year is still read in again as a new object, with the
// operation on 1/1 and the field names unchanged.
TEST_F(CheckListWindowTest, OpenerClosingRereadsTheYear)
{
    registerToolWindows();
    openWindow(2005);
    TOSchlaege* before = store->GetYear(2005);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TCheckArbeitsliste*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        dlg->Start();
        dlg->leftClicked(1);
        dlg->setPanelKeys(2, 1, 2005);
        dlg->leftOk();  // not stored: dropped when the window closes
        dlg->reject();
    });
    haupt->runMenuId(QStringLiteral("checkliste")); // what Ctrl+F5 does
    EXPECT_TRUE(seen);
    const TOSchlaege* after = store->GetYear(2005);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->at(after->FindIndex(1, 1))->Arbeiten.Count(), 1);
    EXPECT_EQ(names(), (QStringList{"Acker/1", "Wiese/1"}));
}

// The year box starts at the year the main window shows, not at the oldest year.
TEST_F(CheckListWindowTest, YearBoxStartsAtTheYearShown)
{
    // Each added year gets a booked operation, so the box lists three years: 2005 to 2007.
    for (int y : {2006, 2007}) {
        TOSchlaege* j = addYear(y, {{1, 1, "Acker", "Weizen", "A", 2.5}});
        auto op = std::make_unique<toArb>(aGRD, false, 1, 1, y);
        op->setBelegt(true);
        op->setBezeichnung(QStringLiteral("KAS"));
        op->setDatum(DateToDouble(QDate(y, 4, 2)));
        j->at(0)->Arbeiten.Add(std::move(op));
        j->AllOperations();
        ASSERT_TRUE(store->SaveYear(y));
    }
    registerToolWindows();
    // 2006 is the middle year, so the check tells it apart from both the oldest and the newest.
    openWindow(2006);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TCheckArbeitsliste*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->yearBox()->count(), 3);
        shown = dlg->yearBox()->currentText();
        dlg->reject();
    });
    haupt->runMenuId(QStringLiteral("checkliste"));
    EXPECT_EQ(shown, QStringLiteral("2006"));
}
