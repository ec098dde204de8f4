/*
 * Drives the main window through its list, year navigation, new-field dialog, sorting, bulk
 * selection, deletion, parking, menus and MDI children. Modal dialogs are handled by a
 * QTimer::singleShot(0, ...) queued before the blocking call, so the callback runs inside the
 * dialog's own event loop and ends it. Questions are answered through the fixture's answers queue
 * and checked through messages and buttons. The window registry is static
 * (THaupt::registerWindow), so tests that register an opener check hasOpener first and unregister
 * afterwards, leaving the registry as later tests expect.
 */
#include "haupt_test_support.h"

#include "core/lists/hilfslisten.h"
#include "gui/controls/num_edit.h"
#include "gui/fieldcard/schlag_basis_dlg.h"
#include "gui/shell/mdi_child.h"
#include "app/composition_root.h"

#include <QAction>
#include <QDialog>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kw::testing {
namespace {

using HauptWindow = HauptFixture;

// Chosen for the tie rules: "Kirchacker" appears as nr 1 Teil 1 and nr 4 Teil 2, "Kirch" is a
// prefix of it, and the three Winterweizen fields carry Akteur, Patras and Akteur. The areas are
// 12.5, 8.25, 4.0, 3.0, 6.0 and 10.0 ha.
const std::vector<FieldSpec> kFarm = {
    {1, 1, "Kirchacker", "Winterweizen", "Akteur", 12.5},
    {2, 1, "Bruchwiese", "Wintergerste", "Sandra", 8.25},
    {3, 1, "Am Hang", "Winterweizen", "Patras", 4.0},
    {4, 2, "Kirchacker", "Raps", "", 3.0},
    {5, 1, "Kirch", "Zuckerrüben", "", 6.0},
    {6, 1, "Langes Stück", "Winterweizen", "Akteur", 10.0},
};

TEST_F(HauptWindow, ListsTheYearInListOrderWithHeaders)
{
    addYear(2024, kFarm);
    openWindow(2024);
    EXPECT_EQ(haupt->windowTitle(), QStringLiteral("Krumenwart"));
    EXPECT_EQ(haupt->Erntejahr(), 2024);
    EXPECT_EQ(names(), (QStringList{"Kirchacker/1", "Bruchwiese/1", "Am Hang/1", "Kirchacker/2", "Kirch/1",
                                    "Langes Stück/1"}));
    // Cells takes the column first, then the row; row 0 holds the headers, so column 0 of row 1
    // shows the first field's "1".
    EXPECT_EQ(grid().Cells(0, 1), QStringLiteral("1"));
    EXPECT_EQ(grid().Cells(3, 0), QStringLiteral("Name"));
    EXPECT_EQ(grid().Cells(7, 0), QStringLiteral(" ha"));
    EXPECT_TRUE(grid().isColumnHidden(0));
    EXPECT_TRUE(grid().isColumnHidden(1)); // "Sys" hidden at start
    // Mode 1 right after opening; other tests see 2 during bulk selection and 0 once a child
    // window takes the room.
    EXPECT_EQ(haupt->listMode(), 1);
    EXPECT_TRUE(haupt->openFieldToolAction()->isEnabled());
    // Tool buttons of windows that are not built are not offered.
    EXPECT_EQ(haupt->browseToolAction()->isEnabled(), THaupt::hasOpener(QStringLiteral("blaettern")));
    for (QAction* a : haupt->findChildren<QToolBar*>().value(0)->actions())
        if (a->toolTip() == QStringLiteral("Rechner") || a->toolTip() == QStringLiteral("Notizblock")) {
            EXPECT_EQ(a->isEnabled(), THaupt::hasOpener(a->data().toString())) << a->toolTip().toStdString();
        }
}

// Whether a command is offered follows its opener alone, in the menus and on the tool bar, at once.
TEST_F(HauptWindow, CommandsFollowTheirOpenersEverywhere)
{
    addYear(2024, kFarm);
    openWindow(2024);
    // Every menu entry with an id: enabled exactly when its window is there, before any menu opened. A
    // hidden entry (the farm-gate balance when the setting is off) reads as disabled in Qt and is skipped.
    for (QAction* a : haupt->findChildren<QAction*>()) {
        const QString id = a->data().toString();
        if (!id.isEmpty() && haupt->menuAction(id) == a && a->isVisible()) {
            EXPECT_EQ(a->isEnabled(), THaupt::hasOpener(id)) << id.toStdString();
        }
    }
    QToolBar* bar = haupt->findChildren<QToolBar*>().value(0);
    ASSERT_NE(bar, nullptr);
    auto toolButton = [bar](const QString& tip) -> QAction* {
        for (QAction* a : bar->actions())
            if (a->toolTip() == tip)
                return a;
        return nullptr;
    };
    struct Case {
        const char* id;
        QAction* tool; // may be null: a menu entry only
    };
    const Case cases[] = {{"blaettern", haupt->browseToolAction()},
                          {"rechner", toolButton(QStringLiteral("Rechner"))},
                          {"notiz", toolButton(QStringLiteral("Notizblock"))},
                          {"anbauplan", nullptr}};
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        SCOPED_TRACE(c.id);
        // Unregistering a real opener would remove it from the static registry for every later
        // test, so registered ids are left alone.
        if (THaupt::hasOpener(id))
            continue; // built already: nothing to take back here
        int opened = 0;
        // Registering alone must enable the menu entry and the tool button, with no
        // refreshMenuOpeners call in between.
        THaupt::registerWindow(id, QStringLiteral("test"), [&opened](THaupt&) { ++opened; });
        ASSERT_NE(haupt->menuAction(id), nullptr);
        EXPECT_TRUE(haupt->menuAction(id)->isEnabled());
        if (c.tool) {
            EXPECT_TRUE(c.tool->isEnabled());
            c.tool->trigger();
            // The tool button calls the opener directly, so the count is already 1 right after
            // trigger returns.
            EXPECT_EQ(opened, 1);
        }
        // Removing the opener again must disable both entries and restores the registry for later
        // tests.
        THaupt::unregisterWindow(id);
        EXPECT_FALSE(haupt->menuAction(id)->isEnabled());
        if (c.tool) {
            EXPECT_FALSE(c.tool->isEnabled());
        }
    }
}

// Printer setup prints nothing: its button says OK; the window icon is the program's, not Qt's logo.
TEST_F(HauptWindow, PrinterSetupConfirmsWithOkAndWindowsCarryTheProgramIcon)
{
    openWindow(2024);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(haupt->windowIcon().isNull());
    // The drawing is built in at every size the desktop asks for.
    for (const int size : {48, 128, 256}) {
        const QImage img = haupt->windowIcon().pixmap(size, size).toImage();
        EXPECT_EQ(img.size(), QSize(size, size));
        // For size 128 this reads the pixel at (64, 96); a value of 0 would be a fully transparent
        // black pixel, i.e. nothing drawn there.
        EXPECT_NE(img.pixel(size / 2, size * 3 / 4), 0u) << size;
    }
    QStringList accept;
    QString title;
    // Fires inside the modal loop that trigger starts, collects the title and the accept-role
    // button texts, then rejects so trigger returns.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        title = w->windowTitle();
        for (QDialogButtonBox* box : w->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    accept << b->text();
        qobject_cast<QDialog*>(w)->reject();
    });
    QAction* setup = nullptr;
    for (QAction* a : haupt->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Drucker einrichten"))
            setup = a;
    ASSERT_NE(setup, nullptr);
    setup->trigger();
    EXPECT_EQ(title, QStringLiteral("Drucker einrichten"));
    EXPECT_EQ(accept, QStringList{QStringLiteral("OK")});
}

TEST_F(HauptWindow, EmptyYearShowsOneEmptyRowAndDoubleClickSaysSo)
{
    addYear(2024, {});
    openWindow(2024);
    // Header plus one empty row, so a row count of 2 with no field behind row 1.
    EXPECT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(panel().fieldAt(1), nullptr);
    Q_EMIT panel().rowActivated(1, false);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Zu Schlaggrid.row sind keine Daten vorhanden."));
}

TEST_F(HauptWindow, MissingYearIsCreatedFromThePreviousYear)
{
    addYear(2024, {{1, 1, "Kirchacker", "Winterweizen", "Akteur", 12.5}});
    openWindow(2024);
    // Yes answers the question about creating 2025 from the year before.
    answers = {MessageResult::Yes};
    QTest::mouseClick(panel().yearForwardButton(), Qt::LeftButton);
    EXPECT_EQ(haupt->Erntejahr(), 2025);
    EXPECT_EQ(panel().NE_Jahr()->value(), 2025);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().contains(QStringLiteral("aus dem Vorjahr")));
    TOSchlaege* y = store->GetYear(2025);
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->Count(), 1);
    // The copied field takes last year's crop as its Vorfrucht and starts with no crop of its own;
    // the new year is written to Schlaege2025.dat at once.
    EXPECT_EQ(y->at(0)->Vorfrucht(), QStringLiteral("Winterweizen"));
    EXPECT_EQ(y->at(0)->AnbauFrucht(), QString());
    EXPECT_EQ(names(), QStringList{"Kirchacker/1"});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Schlaege2025.dat"))));
}

TEST_F(HauptWindow, MissingYearBeforeIsCopiedFromTheYearAfter)
{
    auto* y26 = addYear(2026, {{1, 1, "Kirchacker", "Raps", "", 12.5}});
    y26->at(0)->setVorfrucht(QStringLiteral("Winterweizen"));
    openWindow(2026);
    answers = {MessageResult::Yes};
    QTest::mouseClick(panel().yearBackButton(), Qt::LeftButton);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("aus dem Folgejahr")));
    ASSERT_NE(store->GetYear(2025), nullptr);
    // Going backwards copies the other way: 2025's crop comes from 2026's Vorfrucht, here
    // Winterweizen.
    EXPECT_EQ(store->GetYear(2025)->at(0)->AnbauFrucht(), QStringLiteral("Winterweizen"));
}

TEST_F(HauptWindow, CancelPutsThePreviousYearBackAndAFarYearIsCreatedSilently)
{
    addYear(2024, kFarm);
    openWindow(2024);
    answers = {MessageResult::Cancel};
    QTest::mouseClick(panel().yearForwardButton(), Qt::LeftButton);
    // After Cancel the year spin box goes back to 2024, no 2025 exists, and the list shows no data
    // rows.
    EXPECT_EQ(panel().NE_Jahr()->value(), 2024);
    EXPECT_FALSE(store->HasYear(2025));
    EXPECT_EQ(panel().dataRowCount(), 0);

    messages.clear();
    // A year far from any existing one is created in memory without a question and without a file,
    // and with no fields the open-field tool is off.
    haupt->showYear(2030);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(store->HasYear(2030));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Schlaege2030.dat"))));
    EXPECT_FALSE(haupt->openFieldToolAction()->isEnabled());
}

TEST_F(HauptWindow, NewFieldGetsTheNextNumberAndIsSaved)
{
    addYear(2024, kFarm);
    openWindow(2024);
    // Declines the parcel question if it comes; with no parcel opener the answer is simply left
    // unused.
    answers = {MessageResult::No}; // no parcels now
    int nr = -1;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSchlagBasisDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Neuer Schlag"));
        nr = dlg->field()->SchlagNr();
        dlg->nameEdit()->setText(QStringLiteral("Neue Koppel"));
        dlg->flaecheEdit()->SetWert(2.75);
        dlg->hofentfernungEdit()->SetWert(1.25);
        dlg->accept();
    });
    haupt->openNewFieldDialog();
    // The next number is the highest in the year plus one: kFarm ends at 6, so 7.
    EXPECT_EQ(nr, 7);
    TOSchlaege* y = store->GetYear(2024);
    ASSERT_EQ(y->Count(), 7);
    EXPECT_EQ(y->at(6)->SchlagNr(), 7);
    EXPECT_EQ(y->at(6)->Teil(), 1);
    // The entered 1.25 reads back as 125, a factor of 100 between dialog and field.
    EXPECT_EQ(y->at(6)->Hofentfernung(), 125);
    // Without a parcel list there is nothing to ask; with one, the question comes.
    EXPECT_EQ(messages.contains(QStringLiteral("Sollen jetzt die Flurstücke eingegeben werden?")),
              THaupt::hasOpener(QStringLiteral("flurstuecke")));
    EXPECT_TRUE(names().contains(QStringLiteral("Neue Koppel/1")));
    // The list stays open on the new field.
    EXPECT_EQ(haupt->listMode(), 1);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_GT(panel().width(), 100);
    EXPECT_EQ(panel().currentField(), y->at(6));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Schlaege2024.dat"))));
    // Saving after the dialog clears the year's changed flag.
    EXPECT_FALSE(y->Geaendert);
}

TEST_F(HauptWindow, NewFieldOffersTheParcelListOnceItExists)
{
    addYear(2024, kFarm);
    openWindow(2024);
    // When the program already registers a parcel window, its opener cannot be observed here, so
    // the stub is registered only otherwise and removed at the end.
    const bool had = THaupt::hasOpener(QStringLiteral("flurstuecke"));
    TSchlag5* opened = nullptr;
    if (!had)
        THaupt::registerFieldWindow(QStringLiteral("flurstuecke"), QStringLiteral("flurverwaltung"), [&opened](THaupt&, TSchlag5& f) { opened = &f; });
    answers = {MessageResult::Yes};
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSchlagBasisDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->nameEdit()->setText(QStringLiteral("Mit Flur"));
        dlg->flaecheEdit()->SetWert(3);
        dlg->accept();
    });
    haupt->openNewFieldDialog();
    EXPECT_EQ(messages.last(), QStringLiteral("Sollen jetzt die Flurstücke eingegeben werden?"));
    if (!had) {
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->Name(), QStringLiteral("Mit Flur"));
        // Opening the parcel window leaves list mode 0.
        EXPECT_EQ(haupt->listMode(), 0); // room for the parcel window
        THaupt::unregisterWindow(QStringLiteral("flurstuecke"));
    }
    EXPECT_TRUE(names().contains(QStringLiteral("Mit Flur/1")));
}

TEST_F(HauptWindow, NewFieldInAnEmptyStoreStartsAtOne)
{
    // With no year in the store, adding a field creates year 2024 and numbering starts at 1.
    openWindow(2024);
    answers = {MessageResult::No};
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSchlagBasisDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->nameEdit()->setText(QStringLiteral("Erster"));
        dlg->flaecheEdit()->SetWert(1);
        dlg->accept();
    });
    haupt->openNewFieldDialog();
    ASSERT_TRUE(store->HasYear(2024));
    EXPECT_EQ(store->GetYear(2024)->at(0)->SchlagNr(), 1);
}

TEST_F(HauptWindow, HeaderSortByNameAndCropWithTieRules)
{
    addYear(2024, kFarm);
    openWindow(2024);
    const int nameCol = 3;  // ColumnMap: "Name" at grid column 3
    const int cropCol = 5;
    grid().HeadSort(nameCol);
    // byte order: "Am", "Bruch", "Kirch" before "Kirchacker" (shorter first), equal names by Teil
    EXPECT_EQ(names(), (QStringList{"Am Hang/1", "Bruchwiese/1", "Kirch/1", "Kirchacker/1", "Kirchacker/2",
                                    "Langes Stück/1"}));
    // A second click on the same column reverses the order.
    grid().HeadSort(nameCol);
    EXPECT_EQ(names().first(), QStringLiteral("Langes Stück/1"));
    EXPECT_EQ(names().last(), QStringLiteral("Am Hang/1"));
    // Crops sort alphabetically; equal crops fall back to the variety, so Akteur, Akteur, Patras.
    grid().HeadSort(cropCol);
    // equal crops by variety: Akteur, Akteur, Patras
    QStringList crops;
    for (int r = 1; r < grid().RowCount(); ++r)
        crops << panel().fieldAt(r)->AnbauFrucht() + QLatin1Char('/') + panel().fieldAt(r)->Sorte();
    EXPECT_EQ(crops, (QStringList{"Raps/", "Wintergerste/Sandra", "Winterweizen/Akteur", "Winterweizen/Akteur",
                                  "Winterweizen/Patras", "Zuckerrüben/"}));
    // a year change restores the list order, and the next click on a column sorts ascending
    grid().HeadSort(nameCol);
    // After YearChange SortedColumn is -1 again, so the next header click sorts ascending instead
    // of reversing.
    haupt->YearChange();
    EXPECT_EQ(names().first(), QStringLiteral("Kirchacker/1"));
    EXPECT_EQ(grid().SortedColumn(), -1);
    grid().HeadSort(nameCol);
    EXPECT_EQ(names().first(), QStringLiteral("Am Hang/1"));
}

TEST_F(HauptWindow, SelectionModeMarksWithCtrlAndShiftAndSumsTheArea)
{
    addYear(2024, kFarm);
    openWindow(2024);
    // Bulk selection switches to mode 2, shows the selection panel and reveals the hidden mark
    // column 0.
    haupt->startBulkSelection(1);
    EXPECT_EQ(haupt->listMode(), 2);
    EXPECT_TRUE(panel().Panel_Sammel()->isVisible());
    EXPECT_FALSE(grid().isColumnHidden(0));
    // Clicks the centre of the column 3 cell of the given row, the same path as a real mouse
    // click.
    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        const QRect r = grid().CellRect(3, row);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, mods, r.center());
    };
    click(1, Qt::NoModifier);
    click(3, Qt::ControlModifier);
    EXPECT_TRUE(grid().Mark(1));
    EXPECT_TRUE(grid().Mark(3));
    EXPECT_FALSE(grid().Mark(2));
    // Rows 1 and 3 hold 12.5 and 4.0 ha, so 16.5.
    EXPECT_DOUBLE_EQ(panel().markedArea(), 16.5);
    EXPECT_EQ(panel().markedCount(), 2);
    click(5, Qt::ShiftModifier); // anchor 3: rows 3..5
    // A shift click replaces the marks with the range, so row 1 is cleared; rows 3 to 5 give 4.0 +
    // 3.0 + 6.0 = 13.0.
    EXPECT_FALSE(grid().Mark(1));
    EXPECT_TRUE(grid().Mark(3) && grid().Mark(4) && grid().Mark(5));
    EXPECT_DOUBLE_EQ(panel().markedArea(), 13.0);
    EXPECT_EQ(panel().countEdit()->Wert(), 3);
    // Control toggles row 3 off again: 13.0 - 4.0 = 9.0, shown with two decimals.
    click(3, Qt::ControlModifier);
    EXPECT_FALSE(grid().Mark(3));
    EXPECT_DOUBLE_EQ(panel().areaSumEdit()->Wert(), 9.0);
    EXPECT_EQ(panel().areaSumEdit()->text(), QStringLiteral("9.00"));
    // crop box: " -- rücksetzen --" first, crops sorted, "Winterweizen" inverts three rows
    QComboBox* box = panel().CB_Frucht();
    EXPECT_EQ(box->itemText(0), QStringLiteral(" -- rücksetzen --"));
    const int ww = box->findText(QStringLiteral("Winterweizen"));
    ASSERT_GT(ww, 0);
    // Rows 1, 3 and 6 hold Winterweizen and were unmarked, so inverting marks them; entry 0 clears
    // every mark.
    panel().chooseCrop(ww);
    EXPECT_TRUE(grid().Mark(1) && grid().Mark(3) && grid().Mark(6));
    panel().chooseCrop(0);
    EXPECT_EQ(panel().markedCount(), 0);
    // Alle toggles: the first call marks all six rows, the second clears them.
    panel().Alle();
    EXPECT_EQ(panel().markedCount(), 6);
    panel().Alle();
    EXPECT_EQ(panel().markedCount(), 0);
    QTest::mouseClick(panel().abbrechenButton(), Qt::LeftButton);
    EXPECT_EQ(haupt->listMode(), 0);
}

TEST_F(HauptWindow, ShiftClickWithAnchorOutsideTheRowsStartsAtTheLastRow)
{
    addYear(2024, kFarm);
    openWindow(2024);
    haupt->startBulkSelection(0);
    // An anchor past the six rows makes the shift click on row 4 start from the last row, so rows
    // 4 to 6 are marked.
    panel().AnchorRow = 99;
    panel().clickRow(3, 4, Qt::ShiftModifier);
    EXPECT_EQ(panel().markedCount(), 3); // rows 4..6
}

// Counts saves and copies and records the other commands in order of arrival; closeDocument calls
// the base so the child really closes.
class RecordingChild : public MdiChild {
public:
    int saves = 0;
    int copies = 0;
    QStringList calls;
    bool saveDocument() override
    {
        ++saves;
        return true;
    }
    void copySelection() override { ++copies; }
    void cutSelection() override { calls << QStringLiteral("cut"); }
    void pasteClipboard() override { calls << QStringLiteral("paste"); }
    void printDocument(bool preview) override { calls << (preview ? QStringLiteral("preview") : QStringLiteral("print")); }
    void closeDocument() override
    {
        calls << QStringLiteral("close");
        MdiChild::closeDocument();
    }
};

// Print, preview, cut, paste and close reach the active child later in the event loop (posted).
TEST_F(HauptWindow, CommandsArePostedToTheActiveChild)
{
    addYear(2024, kFarm);
    openWindow(2024);
    auto* first = new RecordingChild;
    first->setWindowTitle(QStringLiteral("Liste Maschinen"));
    haupt->addChild(first);
    auto* child = new RecordingChild;
    child->setWindowTitle(QStringLiteral("Eingabe Kirchacker"));
    // The child added last becomes the active one, which is where the routed commands must land.
    haupt->addChild(child);
    QApplication::processEvents();
    ASSERT_EQ(haupt->activeChild(), child);
    haupt->routePrint(false);
    haupt->routePrint(true);
    haupt->routeCut();
    haupt->routePaste();
    // The commands are posted, so nothing has arrived yet; one round of events delivers them in
    // call order.
    EXPECT_TRUE(child->calls.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(child->calls, (QStringList{"print", "preview", "cut", "paste"}));
    haupt->routeClose();
    // Closing and the deletion that follows take more than one round of events, so several are
    // run.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 1);
    EXPECT_EQ(haupt->mdiArea()->subWindowList().size(), 1); // no empty frame left behind
    EXPECT_TRUE(first->calls.isEmpty());

    // A child closing itself takes its frame with it.
    first->close();
    // processEvents called outside an event loop does not carry out deleteLater requests, so they
    // are sent explicitly before the frames are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(haupt->mdiArea()->subWindowList().isEmpty());
}

TEST_F(HauptWindow, SaveCommandIsEnabledByTheChildAndRoutedToIt)
{
    addYear(2024, kFarm);
    openWindow(2024);
    auto* child = new RecordingChild;
    child->setWindowTitle(QStringLiteral("Eingabe Kirchacker"));
    haupt->addChild(child);
    QApplication::processEvents();
    // Save stays off until the child reports unsaved changes.
    EXPECT_FALSE(haupt->saveAction()->isEnabled());
    Q_EMIT child->unsavedChangesChanged(true);
    EXPECT_TRUE(haupt->saveAction()->isEnabled());
    EXPECT_TRUE(haupt->saveToolAction()->isEnabled());
    haupt->saveAction()->trigger(); // the menu entry waits for the child
    EXPECT_EQ(child->saves, 1);
    haupt->saveToolAction()->trigger(); // the tool button posts
    EXPECT_EQ(child->saves, 1);
    QApplication::processEvents();
    EXPECT_EQ(child->saves, 2);
    Q_EMIT child->unsavedChangesChanged(false);
    EXPECT_FALSE(haupt->saveAction()->isEnabled());
    EXPECT_FALSE(haupt->copyAction()->isEnabled());
    Q_EMIT child->copyPossibleChanged(true);
    EXPECT_TRUE(haupt->copyAction()->isEnabled());
    // Possible copying enables cut as well.
    EXPECT_TRUE(haupt->cutAction()->isEnabled());
    haupt->copyAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(child->copies, 1);
    Q_EMIT child->pastePossibleChanged(true);
    EXPECT_TRUE(haupt->pasteAction()->isEnabled());
    // The search matches the child title "Eingabe Kirchacker" by its field name and returns index
    // 0; a name with no window gives -1.
    EXPECT_EQ(haupt->FindChildWindow(QStringLiteral("Kirchacker")), 0);
    EXPECT_EQ(haupt->FindChildWindow(QStringLiteral("Bruchwiese")), -1);
    answers = {MessageResult::No};
    // Declining the question about open input windows makes the check return 1.
    EXPECT_EQ(haupt->CheckSchlageingabefenster(), 1);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Es sind noch Eingabefenster geöffnet.")));
    // the last closing field card shows the list again
    haupt->SetListMode(0);
    Q_EMIT child->fieldCardClosed();
    haupt->closeAllChildren();
    // Closing children runs through several posted steps, so five rounds of events are run before
    // counting.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 0);
    EXPECT_EQ(haupt->listMode(), 1);
}

TEST_F(HauptWindow, AMasterListChangedOutsideItsWindowOffersSaving)
{
    addYear(2024, kFarm);
    openWindow(2024);
    // DuengerListe is global; the test sets its changed flag back to false so later tests start
    // without it.
    ASSERT_FALSE(haupt->saveAction()->isEnabled());
    DuengerListe().SetChanged(true); // e.g. a new fertiliser typed into an operation dialog
    EXPECT_TRUE(haupt->saveAction()->isEnabled());
    EXPECT_TRUE(haupt->saveToolAction()->isEnabled());
    DuengerListe().SetChanged(false); // no child with changes: off again
    EXPECT_FALSE(haupt->saveAction()->isEnabled());
}

// Grabs the grid viewport and returns the lowest grey value (0 black to 255 white) inside the
// column 3 cell of the row; dark text gives under 60, a greyed row lies between 100 and 200.
int darkestInRow(TExStringgrid& g, int row)
{
    const QImage img = g.viewport()->grab().toImage();
    const QRect r = g.CellRect(3, row);
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, qGray(img.pixel(x, y)));
    return darkest;
}

TEST_F(HauptWindow, ParkingGreysTheRowAndHidesItWhenParkedAreNotShown)
{
    addYear(2024, kFarm);
    openWindow(2024);
    grid().SetRow(1);
    TSchlag5* f = panel().fieldAt(2);
    EXPECT_LT(darkestInRow(grid(), 2), 60);
    // Parking sets the field's flag and marks the year changed, so the change is written later.
    haupt->fieldPark(*f);
    EXPECT_TRUE(f->Geparkt());
    EXPECT_TRUE(store->GetYear(2024)->Geaendert);
    const int parked = darkestInRow(grid(), 2);
    EXPECT_GT(parked, 100);
    EXPECT_LT(parked, 200);
    // a parked field cannot be opened
    Q_EMIT panel().rowActivated(2, false);
    EXPECT_EQ(messages.last(), QStringLiteral("Der Schlag ist geparkt. Sie müssen ihn zunächst wieder aktivieren."));
    // Switching off the display of parked fields removes the row from the grid; switching it back
    // on restores it.
    haupt->setShowParked(false);
    EXPECT_FALSE(names().contains(QStringLiteral("Bruchwiese/1")));
    haupt->setShowParked(true);
    EXPECT_TRUE(names().contains(QStringLiteral("Bruchwiese/1")));
}

// The field menu speaks German: one checkable "Rotes Gebiet" that shows and switches the field's red-area mark.
TEST_F(HauptWindow, FieldMenuRedAreaEntryIsGermanAndSwitchesTheMark)
{
    addYear(2024, kFarm);
    openWindow(2024);
    QAction* red = nullptr;
    for (QAction* a : haupt->fieldMenu()->actions()) {
        EXPECT_NE(a->text(), QStringLiteral("red"));
        if (a->text() == QStringLiteral("Rotes Gebiet")) {
            EXPECT_EQ(red, nullptr) << "one entry only";
            red = a;
        }
    }
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->isCheckable());
    TSchlag5* f = panel().fieldAt(1);
    ASSERT_NE(f, nullptr);
    // The anchor row picks the field the entry acts on, here row 1.
    panel().AnchorRow = 1;
    const bool before = f->IsRed();
    red->trigger();
    EXPECT_EQ(f->IsRed(), !before);
    // The check mark follows the field after each switch.
    EXPECT_EQ(red->isChecked(), f->IsRed());
    EXPECT_TRUE(store->GetYear(2024)->Geaendert);
    red->trigger();
    EXPECT_EQ(f->IsRed(), before);
}

TEST_F(HauptWindow, DeletingPartsAsksTheRightQuestion)
{
    addYear(2024, {{1, 1, "Kirchacker", "", "", 5}, {1, 2, "Kirchacker", "", "", 3}, {1, 3, "Kirchacker", "", "", 2},
                   {2, 1, "Solo", "", "", 1}});
    openWindow(2024);
    TOSchlaege* y = store->GetYear(2024);
    answers = {MessageResult::Yes};
    haupt->fieldDelete(*y->at(1)); // part 2 of 1,2,3: undo the split into part 1
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Wollen Sie eine Teilung aufheben und den Teil 2")));
    ASSERT_EQ(y->Count(), 3);
    // Part 2 goes into part 1: 5 + 3 = 8 ha, and four fields become three.
    EXPECT_DOUBLE_EQ(y->at(0)->Flaeche(), 8.0);
    answers = {MessageResult::No};
    // Part 1 now sits at index 0; declining keeps all three.
    haupt->fieldDelete(*y->at(0)); // part 1 of a split field
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Es handelt sich hier um den Teil 1")));
    EXPECT_EQ(y->Count(), 3);
    answers = {MessageResult::Yes};
    // After the merge index 0 is part 1, index 1 part 3 and index 2 "Solo".
    haupt->fieldDelete(*y->at(2)); // not split
    EXPECT_EQ(messages.last(), QStringLiteral("Wollen Sie den Schlag Solo löschen?"));
    EXPECT_EQ(buttons.last(), MessageButtons::YesCancel);
    // The merge question offered three buttons, while the part 1 and single-field questions
    // offered Yes and Cancel only.
    EXPECT_EQ(buttons.at(buttons.size() - 2), MessageButtons::YesCancel); // part 1
    EXPECT_EQ(buttons.first(), MessageButtons::YesNoCancel);               // undo the split
    EXPECT_EQ(y->Count(), 2);
    // Only parts 1 and 3 of Kirchacker remain, and the list shows the same two rows.
    EXPECT_EQ(panel().dataRowCount(), 2);
}

TEST_F(HauptWindow, MenuTreeIsCompleteAndUnbuiltWindowsAreDisabled)
{
    openWindow(2024);
    QStringList top;
    for (QAction* a : haupt->menuBar()->actions())
        top << a->text();
    // Top-level menus in order, with their mnemonic ampersands as written.
    EXPECT_EQ(top, (QStringList{"&Schlag", "Bearbeiten", "&Hilfslisten", "Auswertung", "Verwaltung", "&Düngung",
                                "&Flurverwaltung", "Fenster", "&Optionen"}));
    QAction* nachbau = haupt->menuAction(QStringLiteral("nachbau"));
    ASSERT_NE(nachbau, nullptr);
    EXPECT_EQ(nachbau->text(), QStringLiteral("&Nachbau"));
    const bool had = THaupt::hasOpener(QStringLiteral("nachbau"));
    haupt->refreshMenuOpeners();
    // After refreshing, the entry is enabled exactly when an opener was registered before.
    EXPECT_EQ(nachbau->isEnabled(), had);
    int opened = 0;
    // An id without a menu entry still runs through runMenuId, which calls its opener directly.
    THaupt::registerWindow(QStringLiteral("test.window"), QStringLiteral("test"), [&](THaupt&) { ++opened; });
    haupt->runMenuId(QStringLiteral("test.window"));
    EXPECT_EQ(opened, 1);
}

// Every window that exists is reachable from its entry; entries of windows not built yet stay disabled.
TEST_F(HauptWindow, MasterDataEntriesOpenTheirWindowsOnce)
{
    // Registers the openers of the composition root, so every listed entry must be enabled.
    registerProgramWindows();
    addYear(2024, kFarm);
    openWindow(2024);
    haupt->refreshMenuOpeners();
    const std::pair<const char*, const char*> lists[] = {
        {"liste.duengemittel", "&Düngemittel"}, {"liste.pflanzenschutz", "&Pflanzenschutz"},
        {"liste.schlepper", "&Schlepper"},     {"liste.maschinen", "&Maschinen"},
        {"liste.sonstiges", "S&onstiges"},     {"liste.fruechte", "&Früchte"},
        {"liste.verpaechter", "&Verpächter"},  {"anwender", "Anwender"},
    };
    for (const auto& [id, text] : lists) {
        QAction* a = haupt->menuAction(QString::fromLatin1(id));
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(a->text(), QString::fromUtf8(text));
        EXPECT_TRUE(a->isEnabled()) << id;
    }
    // The lessor list from "&Flurverwaltung": opened once, brought forward the second time.
    haupt->menuAction(QStringLiteral("liste.verpaechter"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(haupt->childCount(), 1);
    EXPECT_TRUE(haupt->mdiArea()->subWindowList().first()->windowTitle().contains(QStringLiteral("Verpächter")));
    EXPECT_EQ(haupt->listMode(), 0);
    haupt->menuAction(QStringLiteral("liste.verpaechter"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(haupt->childCount(), 1);
    haupt->closeAllChildren();
    QApplication::processEvents();

    // Nutrient classes: always there (the window is modal).
    QAction* nk = nullptr;
    for (QAction* a : haupt->menuBar()->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Nährstoff&klassen"))
            nk = a;
    ASSERT_NE(nk, nullptr);
    EXPECT_TRUE(nk->isEnabled());
    // A window of another area that is not built yet.
    if (!THaupt::hasOpener(QStringLiteral("anbauplan"))) {
        EXPECT_FALSE(haupt->menuAction(QStringLiteral("anbauplan"))->isEnabled());
    }
}

// Deleting and parking change the year in memory; closing the window writes them, also an emptied year.
TEST_F(HauptWindow, ClosingSavesChangedYearsEvenWhenEmptied)
{
    addYear(2024, {{1, 1, "Solo", "Raps", "", 2.0}});
    addYear(2025, {{1, 1, "Solo", "Raps", "", 2.0}, {2, 1, "Rest", "Hafer", "", 1.0}});
    // Both years are written first so files exist; deleting the only 2024 field leaves that year
    // empty, and parking marks 2025 changed.
    store->SaveAll();
    openWindow(2024);
    answers = {MessageResult::Yes};
    haupt->fieldDelete(*store->GetYear(2024)->at(0));
    EXPECT_EQ(store->GetYear(2024)->Count(), 0);
    haupt->showYear(2025);
    haupt->fieldPark(*store->GetYear(2025)->at(1));
    EXPECT_TRUE(haupt->close());

    // A fresh store reads the folder back: 2024 survives as an empty year and 2025 keeps field 2
    // parked.
    tGesamt_Schlagdaten reread;
    reread.setDataDir(dir.path() + QLatin1Char('/'));
    reread.LoadAll();
    ASSERT_TRUE(reread.HasYear(2024));
    EXPECT_EQ(reread.GetYear(2024)->Count(), 0);
    ASSERT_EQ(reread.GetYear(2025)->Count(), 2);
    EXPECT_TRUE(reread.GetYear(2025)->at(1)->Geparkt());
}

// ColumnMap places the logical columns; headers, widths and sorting follow it.
TEST_F(HauptWindow, ColumnMapPlacesHeadersAndSorting)
{
    addYear(2024, kFarm);
    openWindow(2024);
    // "Sys" shown at grid column 1, "Frucht" and "Name" swapped, "Sorte" hidden at its place.
    panel().setColumnMap({1, 2, 5, 4, 3, -6, 7});
    haupt->ApplyColumnMap();
    EXPECT_EQ(grid().Cells(1, 0), QStringLiteral("Sys"));
    EXPECT_FALSE(grid().isColumnHidden(1));
    EXPECT_EQ(grid().Cells(3, 0), QStringLiteral("Frucht"));
    EXPECT_EQ(grid().Cells(5, 0), QStringLiteral("Name"));
    EXPECT_EQ(grid().Cells(6, 0), QStringLiteral("Sorte"));
    EXPECT_TRUE(grid().isColumnHidden(6));
    // A hidden grid column maps to no logical column.
    EXPECT_EQ(panel().logicalColumn(6), -1);
    grid().HeadSort(5); // grid column 5 now holds "Name"
    EXPECT_EQ(names().first(), QStringLiteral("Am Hang/1"));
    // "Sys" sorts by SchlagNr: ascending puts 1 first, the second click puts 6 first.
    grid().HeadSort(1); // "Sys": SchlagNr
    EXPECT_EQ(panel().fieldAt(1)->SchlagNr(), 1);
    grid().HeadSort(1);
    EXPECT_EQ(panel().fieldAt(1)->SchlagNr(), 6);
}

TEST_F(HauptWindow, DeletingYearsShowsANeighbourAndTheLastOneLeavesAnEmptyYear)
{
    addYear(2023, kFarm);
    addYear(2024, kFarm);
    addYear(2025, kFarm);
    store->SaveAll();
    openWindow(2024);
    answers = {MessageResult::Yes, MessageResult::Yes}; // the window's question, then the store's
    haupt->deleteYear();
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Wollen Sie das Erntejahr 2024 komplett löschen?")));
    EXPECT_FALSE(store->HasYear(2024));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Schlaege2024.dat"))));
    // The window moves to either neighbour of the deleted year.
    EXPECT_TRUE(haupt->Erntejahr() == 2023 || haupt->Erntejahr() == 2025);

    // The last years: afterwards the number of the deleted year stays shown, with an empty list.
    for (int y : {2023, 2025}) {
        if (!store->HasYear(y))
            continue;
        haupt->showYear(y);
        answers = {MessageResult::Yes, MessageResult::Yes};
        haupt->deleteYear();
    }
    EXPECT_GE(haupt->Erntejahr(), 2023);
    EXPECT_LE(haupt->Erntejahr(), 2025);
    EXPECT_EQ(panel().dataRowCount(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Schlaege2023.dat"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Schlaege2025.dat"))));
}

// Every window reaches the main window through the registry of the composition root, each with the
// handbook anchor F1 opens; every menu entry has its window, and the anchor follows the window in front.
TEST_F(HauptWindow, EveryRegisteredWindowNamesItsHelpAnchor)
{
    registerProgramWindows();
    // An anchor starts with a lowercase letter followed by lowercase letters, digits or hyphens.
    const QRegularExpression anchorForm(QStringLiteral("^[a-z][a-z0-9-]*$"));
    const QStringList ids = THaupt::registeredIds();
    for (const char* id : {"fieldcard", "basisdaten", "naehrstoffklassen", "teilen", "flurstuecke", "anbauplan",
                           "db.einzelschlag", "liste.fruechte", "rechner"})
        EXPECT_TRUE(ids.contains(QString::fromLatin1(id))) << id;
    for (const QString& id : ids) {
        const QString anchor = THaupt::helpAnchor(id);
        EXPECT_TRUE(anchorForm.match(anchor).hasMatch()) << id.toStdString() << " -> '" << anchor.toStdString() << "'";
    }
    EXPECT_EQ(THaupt::helpAnchor(QStringLiteral("fieldcard")), QStringLiteral("massnahmen"));
    EXPECT_EQ(THaupt::helpAnchor(QStringLiteral("basisdaten")), QStringLiteral("schlaege"));
    // An unknown id has no anchor.
    EXPECT_TRUE(THaupt::helpAnchor(QStringLiteral("keine.id")).isEmpty());

    addYear(2024, kFarm);
    openWindow(2024);
    // Every menu entry shown opens a window, except the help, which the handbook brings.
    for (QAction* a : haupt->findChildren<QAction*>()) {
        const QString id = a->data().toString();
        // After registerProgramWindows each visible entry with an id must be enabled; "hilfe" has
        // no window and is skipped.
        if (!id.isEmpty() && id != QLatin1String("hilfe") && a->isVisible()) {
            EXPECT_TRUE(a->isEnabled()) << id.toStdString();
        }
    }
    // With no child open, the anchor is the field list's "schlaege"; an opened child puts its own
    // anchor in front.
    EXPECT_EQ(haupt->currentHelpAnchor(), QStringLiteral("schlaege"));
    haupt->runMenuId(QStringLiteral("liste.fruechte"));
    QApplication::processEvents();
    ASSERT_EQ(haupt->childCount(), 1);
    EXPECT_EQ(haupt->currentHelpAnchor(), QStringLiteral("hilfslisten"));
    // A field card opened by double click carries the anchor of its chapter as well.
    haupt->openFieldCard(*store->GetYear(2024)->at(0));
    QApplication::processEvents();
    EXPECT_EQ(haupt->currentHelpAnchor(), QStringLiteral("massnahmen"));
    haupt->closeAllChildren();
    QApplication::processEvents();

    // The nutrient classes and the basic data open modally through the registry, with their anchors.
    QString seen;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        // Records the dialog's class name and the anchor while the dialog is open, then closes it
        // so trigger returns.
        seen = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + haupt->currentHelpAnchor();
        w->close();
    });
    haupt->menuAction(QStringLiteral("naehrstoffklassen"))->trigger();
    EXPECT_EQ(seen, QStringLiteral("kw::TNaehrstoffklassenFenster bodenuntersuchung"));
    seen.clear();
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSchlagBasisDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = dlg->windowTitle() + QLatin1Char('|') + haupt->currentHelpAnchor();
        dlg->reject();
    });
    haupt->fieldBasisdaten(*store->GetYear(2024)->at(0));
    // The title carries a trailing space; once the dialog is gone the anchor is back to
    // "schlaege".
    EXPECT_EQ(seen, QStringLiteral("Basisdaten |schlaege"));
    EXPECT_EQ(haupt->currentHelpAnchor(), QStringLiteral("schlaege"));
}

} // namespace
} // namespace kw::testing
