/*
 * Tests the column dialog TSpaltenCfg: the text form of its presets, how its list mirrors a column
 * map, how arrow buttons and dragging reorder lines, how presets live in one SettingsStore
 * section, and how the main window's "Anzeigespalten" entry applies the result. A column map has
 * one signed entry per column name: its absolute value is that column's 1-based place in the grid,
 * and a negative sign means hidden. SetData fills the dialog, GetMap reads the map back, and
 * Execute wraps both around a modal run.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "haupt_test_support.h"
#include "gui/shell/spalten_cfg.h"

using namespace kw;

namespace {

// Column names; entry i of every map belongs to kNames[i].
const QStringList kNames{"Sys", "Num", "Name", "Teil", "Frucht", "Sorte", "ha"};
// Each column keeps its own place (Sys 1, Num 2, ...), and only "Sys" is negative, so it stands
// first but unchecked.
const std::vector<int> kStart{-1, 2, 3, 4, 5, 6, 7};
const QString kSection = QStringLiteral("Schlagselect");

// Gives one string per list line, in list order, marked "+" when checked and "-" when not, so one
// comparison checks both order and visibility.
QStringList lines(const TSpaltenCfg& d)
{
    QStringList out;
    for (int i = 0; i < d.list()->count(); ++i) {
        const QListWidgetItem* it = d.list()->item(i);
        out << (it->checkState() == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-")) + it->text();
    }
    return out;
}

// Members are built in declaration order, so dir exists before store takes a path inside it; each
// test thus gets a fresh ini file.
struct SpaltenCfgTest : ::testing::Test {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("KRUMWART.ini"))};
    QStringList messages;
    // Collects message texts instead of showing them and answers Ok, so no message box blocks the
    // test.
    UserMessageHandler old = setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
        messages << text;
        return MessageResult::Ok;
    });
    // The handler captures this fixture, so the previous handler must be back in place before the
    // fixture is destroyed.
    ~SpaltenCfgTest() override { setUserMessageHandler(old); }
};

} // namespace

TEST(SpaltenCfgPreset, TextFormRoundTrip)
{
    // Every number is followed by a comma, including the last.
    EXPECT_EQ(TSpaltenCfg::PresetText(kStart), QStringLiteral("-1,2,3,4,5,6,7,"));
    // ParsePreset takes the expected count; a trailing comma is optional, as the next line shows.
    EXPECT_EQ(TSpaltenCfg::ParsePreset(QStringLiteral("-1,2,3,4,5,6,7,"), 7), kStart);
    EXPECT_EQ(TSpaltenCfg::ParsePreset(QStringLiteral("3,-1,2"), 3), std::vector<int>({3, -1, 2}));
    EXPECT_TRUE(TSpaltenCfg::ParsePreset(QStringLiteral("1,2,"), 3).empty());     // too few
    EXPECT_TRUE(TSpaltenCfg::ParsePreset(QStringLiteral("1,2,3,4,"), 3).empty()); // too many
    EXPECT_TRUE(TSpaltenCfg::ParsePreset(QStringLiteral("1,x,3,"), 3).empty());
}

// Lines stand in grid order; a column's sign decides its check mark; OK gives the map back in that scheme.
TEST_F(SpaltenCfgTest, LinesFollowTheMapAndGiveItBack)
{
    TSpaltenCfg d(store);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Spalten Konfiguration"));
    d.SetData(kSection, kStart, kNames);
    EXPECT_EQ(lines(d), QStringList({"-Sys", "+Num", "+Name", "+Teil", "+Frucht", "+Sorte", "+ha"}));
    EXPECT_EQ(d.GetMap(), kStart);

    // Worked case: A sits at place 3, B at place 1 and hidden, C at place 2, so the lines read B,
    // C, A with only B unchecked.
    d.SetData(kSection, {3, -1, 2}, {"A", "B", "C"});
    EXPECT_EQ(lines(d), QStringList({"-B", "+C", "+A"}));
    EXPECT_EQ(d.GetMap(), std::vector<int>({3, -1, 2}));
}

TEST_F(SpaltenCfgTest, ArrowButtonsAndDraggingExchangeLines)
{
    TSpaltenCfg d(store);
    d.SetData(kSection, kStart, kNames);
    // Showing the dialog and processing events gives the list real geometry; the drag below needs
    // visualItemRect to return on-screen positions.
    d.show();
    QApplication::processEvents();
    d.list()->setCurrentRow(0);
    // Up is off on the first line and Down on the last.
    EXPECT_FALSE(d.upButton()->isEnabled());
    EXPECT_TRUE(d.downButton()->isEnabled());
    QTest::mouseClick(d.downButton(), Qt::LeftButton);
    EXPECT_EQ(lines(d).mid(0, 3), QStringList({"+Num", "-Sys", "+Name"}));
    EXPECT_EQ(d.list()->currentRow(), 1);
    // Sys has moved to place 2 and stays hidden (-2), and Num is now at place 1.
    EXPECT_EQ(d.GetMap(), std::vector<int>({-2, 1, 3, 4, 5, 6, 7}));
    d.list()->setCurrentRow(6);
    EXPECT_TRUE(d.upButton()->isEnabled());
    EXPECT_FALSE(d.downButton()->isEnabled());
    QTest::mouseClick(d.upButton(), Qt::LeftButton);
    EXPECT_EQ(lines(d).mid(5), QStringList({"+ha", "+Sorte"}));

    // Dragging "Name" onto the first line exchanges the two and forgets the chosen preset.
    d.presetBox()->setEditText(QStringLiteral("Schmal"));
    QWidget* vp = d.list()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, d.list()->visualItemRect(d.list()->item(2)).center());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, d.list()->visualItemRect(d.list()->item(0)).center());
    EXPECT_EQ(lines(d).mid(0, 3), QStringList({"+Name", "-Sys", "+Num"}));
    EXPECT_TRUE(d.presetBox()->currentText().isEmpty());
}

TEST_F(SpaltenCfgTest, PresetsAreSavedChosenAndDeleted)
{
    TSpaltenCfg d(store);
    d.SetData(kSection, kStart, kNames);
    // With an empty preset name the default box is disabled.
    EXPECT_FALSE(d.defaultBox()->isEnabled());

    // No name: the user is asked for one and nothing is written.
    d.savePreset();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0), QStringLiteral("Bitte geben Sie einen Namen für diese Einstellung ein"));
    EXPECT_TRUE(store.keys(kSection).isEmpty());

    d.presetBox()->setEditText(QStringLiteral("Alle"));
    EXPECT_TRUE(d.defaultBox()->isEnabled()); // shown and enabled, never used
    // Checking Sys makes every entry positive, so the saved text reads "1,2,3,4,5,6,7,".
    d.list()->item(0)->setCheckState(Qt::Checked);
    d.savePreset();
    EXPECT_EQ(store.readString(kSection, QStringLiteral("Alle")), QStringLiteral("1,2,3,4,5,6,7,"));
    // These presets are written to the store directly; SetData reads the section again, so the box
    // then lists Alle, Schmal and Kaputt.
    store.writeString(kSection, QStringLiteral("Schmal"), QStringLiteral("-7,1,2,-6,3,-5,-4,"));
    store.writeString(kSection, QStringLiteral("Kaputt"), QStringLiteral("1,2,"));
    d.SetData(kSection, kStart, kNames);
    EXPECT_EQ(d.presetBox()->count(), 3);

    d.choosePreset(QStringLiteral("Schmal"));
    // "Schmal" puts Num at place 1, Name at 2 and Frucht at 3, all shown; ha, Sorte, Teil and Sys
    // follow at places 4 to 7, all hidden.
    EXPECT_EQ(lines(d), QStringList({"+Num", "+Name", "+Frucht", "-ha", "-Sorte", "-Teil", "-Sys"}));
    EXPECT_EQ(d.ConfigName(), QStringLiteral("Schmal"));
    d.choosePreset(QStringLiteral("Kaputt")); // a damaged preset changes nothing
    EXPECT_EQ(lines(d).first(), QStringLiteral("+Num"));

    // Deleting "Schmal" removes its key and chooses the preset before it.
    d.presetBox()->setEditText(QStringLiteral("Schmal"));
    // The keys left are in the store's order; "Alle" becomes the current preset and shows Sys
    // checked first.
    d.deletePreset();
    EXPECT_EQ(store.keys(kSection), QStringList({"Alle", "Kaputt"}));
    EXPECT_EQ(d.ConfigName(), QStringLiteral("Alle"));
    EXPECT_EQ(lines(d).first(), QStringLiteral("+Sys"));
}

TEST_F(SpaltenCfgTest, ExecuteChangesTheMapOnlyOnOk)
{
    std::vector<int> map = kStart;
    // Execute runs its dialog modally; a zero-delay timer fires inside that dialog's event loop
    // and finds it as the active modal widget.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TSpaltenCfg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->list()->item(0)->setCheckState(Qt::Checked);
        d->reject();
    });
    // Rejecting returns false and leaves the caller's map as it was, even though a line was
    // changed.
    EXPECT_FALSE(TSpaltenCfg::Execute(nullptr, store, kSection, map, kNames));
    EXPECT_EQ(map, kStart);

    QString name;
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TSpaltenCfg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->list()->item(0)->setCheckState(Qt::Checked);
        d->list()->item(6)->setCheckState(Qt::Unchecked);
        d->presetBox()->setEditText(QStringLiteral("Mit Sys"));
        d->accept();
    });
    // Accepting writes the map back and hands the preset name out through the optional pointer.
    EXPECT_TRUE(TSpaltenCfg::Execute(nullptr, store, kSection, map, kNames, &name));
    // Sys is checked at place 1 and ha unchecked at place 7; the other columns keep their places.
    EXPECT_EQ(map, std::vector<int>({1, 2, 3, 4, 5, 6, -7}));
    EXPECT_EQ(name, QStringLiteral("Mit Sys"));
}

// "Anzeigespalten" of the main window opens the dialog on the section "Schlagselect" and applies its map.
class SpaltenCfgHaupt : public kw::testing::HauptFixture {};

TEST_F(SpaltenCfgHaupt, AnzeigespaltenAppliesTheNewMap)
{
    // The preset is written before the window opens, so the dialog finds it in its section.
    openSettingsStore(dir.filePath(QStringLiteral("KRUMWART.ini")));
    settingsStore().writeString(kSection, QStringLiteral("Mit Sys"), QStringLiteral("1,2,3,4,5,6,7,"));
    addYear(2024, {{17, 1, "Am Bach", "W-Weizen", "Julius", 3.5}});
    openWindow(2024);
    QAction* entry = nullptr;
    for (QAction* a : haupt->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Anzeigespalten"))
            entry = a;
    ASSERT_NE(entry, nullptr);
    // A width of zero or less means the column is hidden.
    EXPECT_LE(grid().ColWidths(1), 0); // "Sys" starts hidden

    QStringList presets;
    // Captures by reference so the preset names reach the test body; without a modal dialog it
    // returns at once.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TSpaltenCfg*>(QApplication::activeModalWidget());
        if (!d)
            return;
        for (int i = 0; i < d->presetBox()->count(); ++i)
            presets << d->presetBox()->itemText(i);
        d->choosePreset(QStringLiteral("Mit Sys"));
        d->accept();
    });
    entry->trigger();
    EXPECT_EQ(presets, QStringList({"Mit Sys"}));
    // Sys now sits shown at place 1 in the panel's map, and the grid gives it a width.
    EXPECT_EQ(panel().ColumnMap()[0], 1);
    EXPECT_GT(grid().ColWidths(1), 0);
    closeSettingsStore();
}
