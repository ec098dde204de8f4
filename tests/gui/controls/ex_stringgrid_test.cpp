/*
 * Tests for TExStringgrid. The fixture fills a shown grid with a header row and a name column, and
 * puts each row's original position in column 1, so a sort result can be read back from that
 * column. Each data row's object points into the fixture's tags array, and identity checks on
 * those pointers show that objects travel with their rows. Tests use real header clicks, mouse
 * press/move/release events, double clicks and wheel events. They then check cell order, row
 * objects, marks, sort state, reported exchanges, painted colours and the current row.
 */
#include "controls_test_support.h"

#include "gui/controls/ex_stringgrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>

namespace kw {
namespace {

using test::sendMouse;

// A shown grid: header row plus the given first-column texts; column 1 holds the original position.
class GridTest : public ::testing::Test {
protected:
    // Row 0 is the header. Data row i+1 gets names[i], the number i+1 and the object &tags[i].
    // Options default to header sorting, and a test that passes other options replaces that
    // default.
    void fill(const QStringList& names, TGridOptions2 opts2 = goHeadsort)
    {
        grid.SetColCount(2);
        grid.SetRowCount(1 + int(names.size()));
        grid.SetRows(0, {QStringLiteral("Name"), QStringLiteral("Nr")});
        for (int i = 0; i < names.size(); ++i) {
            grid.SetRows(i + 1, {names[i], QString::number(i + 1)});
            grid.SetRowObject(i + 1, &tags[size_t(i)]);
        }
        grid.SetOptions2(opts2);
        grid.resize(300, 400);
        grid.show();
        // Header section positions and CellRect are only meaningful once the grid is exposed, so
        // every click helper depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Starts at FixedRows, so the header is excluded and list index 0 is grid row 1.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
            out << grid.Cells(col, r);
        return out;
    }
    // Clicks the middle of the section in header-viewport coordinates. sectionViewportPosition
    // already accounts for scrolling.
    void clickHeader(int col)
    {
        QHeaderView* h = grid.horizontalHeader();
        const QPoint p(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // The centre of the column-0 cell in viewport coordinates. Both mouseClick and the raw
    // sendMouse events use it.
    QPoint rowPoint(int row) const { return grid.CellRect(0, row).center(); }
    void clickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, rowPoint(row));
    }

    TExStringgrid grid;
    // Value-initialised. Only the addresses matter, since tests compare row objects by identity.
    std::array<int, 16> tags{};
};

// The first click sorts ascending, the second descending and the third ascending again. The sort
// direction is read back through SortDescending.
TEST_F(GridTest, HeaderClicksSortAscendingDescendingAscending)
{
    fill({QStringLiteral("Kirchacker"), QStringLiteral("Am Hohlweg"), QStringLiteral("Mühlenfeld"),
          QStringLiteral("Bruchwiese")});
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"Am Hohlweg", "Bruchwiese", "Kirchacker", "Mühlenfeld"}));
    EXPECT_EQ(grid.SortedColumn(), 0);
    EXPECT_FALSE(grid.SortDescending());
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"Mühlenfeld", "Kirchacker", "Bruchwiese", "Am Hohlweg"}));
    EXPECT_TRUE(grid.SortDescending());
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"Am Hohlweg", "Bruchwiese", "Kirchacker", "Mühlenfeld"}));
    // Row objects travel with their rows.
    EXPECT_EQ(grid.RowObject(1), &tags[1]);
    // Row 4 holds "Mühlenfeld", the third name filled in, so its object is &tags[2]. Row 1 holds
    // "Am Hohlweg", the second name, so its object is &tags[1].
    EXPECT_EQ(grid.RowObject(4), &tags[2]);
}

TEST_F(GridTest, OtherColumnAfterDescendingSortsAscending)
{
    fill({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")});
    clickHeader(0);
    clickHeader(0); // descending by name: c b a
    // Descending by name is c, b, a. Their original positions were 3, 1 and 2.
    EXPECT_EQ(column(1), QStringList({"3", "1", "2"}));
    // Clicking a different column starts ascending, even though the previous sort was descending.
    clickHeader(1);
    EXPECT_EQ(column(1), QStringList({"1", "2", "3"}));
    EXPECT_FALSE(grid.SortDescending());
}

// The sort is stable: rows with equal keys keep their relative order in both directions.
TEST_F(GridTest, EqualKeysKeepTheirOrder)
{
    fill({QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("x")});
    clickHeader(0);
    // Ascending puts the a rows (originally 2 and 4) first, then the x rows (1, 3, 5), each group
    // in original order.
    EXPECT_EQ(column(1), QStringList({"2", "4", "1", "3", "5"}));
    clickHeader(0);
    // Descending does not reverse equal keys: the x rows still come as 1, 3, 5.
    EXPECT_EQ(column(1), QStringList({"1", "3", "5", "2", "4"}));
}

TEST_F(GridTest, InputRowStaysLast)
{
    // With goEditLine the last row is the input row. The empty fourth name leaves it blank until
    // "(neu)" is written into it, and it stays last in both sort directions.
    fill({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QString()}, goHeadsort | goEditLine);
    grid.SetCells(0, 4, QStringLiteral("(neu)"));
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"a", "b", "c", "(neu)"}));
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"c", "b", "a", "(neu)"}));
}

TEST_F(GridTest, OnCompareDecidesAndExchangesAreReported)
{
    fill({QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100")});
    // Compares numerically, so the order is 9 < 10 < 100. The callback gets grid row numbers and
    // returns a negative, zero or positive result.
    grid.OnCompare = [](TExCustomStringgrid& g, int col, int a, int b) {
        const double x = g.Cells(col, a).toDouble(), y = g.Cells(col, b).toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    };
    // Replaying the reported exchanges on the old order must give the new one.
    QStringList replay = column(0);
    // Exchanges report grid rows, and data row r is list index r-1. Replaying every reported swap
    // on the old column must give the new one.
    grid.OnExchange = [&replay](TExCustomStringgrid&, int a, int b) { replay.swapItemsAt(a - 1, b - 1); };
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"9", "10", "100"}));
    EXPECT_EQ(replay, column(0));
}

TEST_F(GridTest, NumericColumnSortsByLeadingNumber)
{
    fill({QStringLiteral("12.50 E"), QStringLiteral("9"), QString(), QStringLiteral("1,234.00 E"),
          QStringLiteral("-3"), QStringLiteral("1,5 ha"), QStringLiteral("12\u202F878.18 E")});
    // The expected order puts the empty cell first. Both values with group separators (comma
    // before three digits, narrow no-break space) come after 12.50, so the separator does not cut
    // the leading number short.
    grid.SetColNumericSort(0, true);
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"", "-3", "1,5 ha", "9", "12.50 E", "1,234.00 E", QStringLiteral("12\u202F878.18 E")}));
}

// SortByCurrentColumn sorts by the current column (0), not by the header-sorted column 1. It sorts
// ascending and resets SortedColumn to -1.
TEST_F(GridTest, SortByCurrentColumnIsAscendingAndForgetsHeaderState)
{
    fill({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
    clickHeader(1);
    grid.SetRow(1);
    grid.SetCol(0);
    grid.SortByCurrentColumn();
    EXPECT_EQ(column(0), QStringList({"a", "b", "c"}));
    EXPECT_EQ(grid.SortedColumn(), -1);
}

// Out-of-range rows give a null object and no mark. An object set on row 7, beyond the two rows
// present, is kept and read back, while row 6 stays null.
TEST_F(GridTest, RowObjectsAndMarksDefaultToNone)
{
    fill({QStringLiteral("a")});
    EXPECT_EQ(grid.RowObject(0), nullptr);
    EXPECT_EQ(grid.RowObject(500), nullptr);
    EXPECT_FALSE(grid.Mark(500));
    grid.SetRowObject(7, &tags[9]);
    EXPECT_EQ(grid.RowObject(7), &tags[9]);
    EXPECT_EQ(grid.RowObject(6), nullptr);
}

// Once only the header row is left there is no data row, so CurrentObject is null.
TEST_F(GridTest, CurrentObjectIsThatOfTheSelectedRow)
{
    fill({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(grid.Row(), 1); // the first data row to begin with
    EXPECT_EQ(grid.CurrentObject(), &tags[0]);
    clickRow(2);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.CurrentObject(), &tags[1]);
    grid.SetRowCount(1);
    EXPECT_EQ(grid.CurrentObject(), nullptr);
}

TEST_F(GridTest, AppendInsertDeleteExchange)
{
    fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The grid had rows 0 to 3, so the appended row is index 4 while the call returns 5.
    EXPECT_EQ(grid.AppendRow(&tags[5]), 5);
    EXPECT_EQ(grid.RowObject(4), &tags[5]);
    grid.SetCells(0, 4, QStringLiteral("d"));

    grid.InsertRow(3, &tags[6]); // new row at index - 1
    EXPECT_EQ(grid.RowCount(), 6);
    // The inserted row is blank at row 2, and "b" with its object &tags[1] moves down to row 3.
    EXPECT_EQ(column(0), QStringList({"a", "", "b", "c", "d"}));
    EXPECT_EQ(grid.RowObject(2), &tags[6]);
    EXPECT_EQ(grid.RowObject(3), &tags[1]);

    // Deleting the inserted row brings back the earlier order, with objects shifted up with their
    // rows.
    grid.DeleteRow(2);
    EXPECT_EQ(column(0), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(grid.RowObject(2), &tags[1]);
    EXPECT_EQ(grid.RowObject(4), &tags[5]);
    grid.DeleteRow(0); // the header stays
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Name"));

    std::vector<std::pair<int, int>> told;
    grid.OnExchange = [&](TExCustomStringgrid&, int a, int b) { told.emplace_back(a, b); };
    // A mark on row 1 and a cell object in column 1, row 1 must both move with the exchange. The
    // callback must be told exactly once, with the rows in the order they were passed.
    grid.SetMark(1, true);
    grid.SetObjects(1, 1, &tags[10]);
    grid.ExchangeRows(1, 3);
    EXPECT_EQ(column(0), QStringList({"c", "b", "a", "d"}));
    EXPECT_EQ(grid.RowObject(3), &tags[0]);
    EXPECT_EQ(grid.Objects(1, 3), &tags[10]);
    EXPECT_TRUE(grid.Mark(3));
    EXPECT_FALSE(grid.Mark(1));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(1, 3));
}

TEST_F(GridTest, RowDraggedOverThreeRowsMovesStepByStep)
{
    fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
          QStringLiteral("F")},
         goLinemove | goHeadsort);
    clickHeader(0);
    ASSERT_EQ(grid.SortedColumn(), 0);
    std::vector<std::pair<int, int>> told;
    grid.OnExchange = [&](TExCustomStringgrid&, int a, int b) { told.emplace_back(a, b); };
    QWidget* vp = grid.viewport();
    // goLinemove is set, so pressing on row 2 and moving to row 3 swaps those two rows at once,
    // before release.
    sendMouse(vp, QEvent::MouseButtonPress, rowPoint(2), Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, rowPoint(3), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(column(0), QStringList({"A", "C", "B", "D", "E", "F"}));
    sendMouse(vp, QEvent::MouseMove, rowPoint(5), Qt::NoButton, Qt::LeftButton); // a jump over two rows
    sendMouse(vp, QEvent::MouseButtonRelease, rowPoint(5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(column(0), QStringList({"A", "C", "D", "E", "B", "F"}));
    // The jump from row 3 to row 5 is broken into single-step exchanges, so OnExchange only ever
    // sees adjacent rows.
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{2, 3}, {3, 4}, {4, 5}}));
    // The current row follows the dragged row to its final place.
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.RowObject(5), &tags[1]);
    EXPECT_EQ(grid.SortedColumn(), -1); // no longer sorted
    // After a drag the next click on the same column sorts ascending again.
    clickHeader(0);
    // Because the drag cleared the sort state, this click counts as a fresh ascending sort rather
    // than a toggle.
    EXPECT_EQ(column(0), QStringList({"A", "B", "C", "D", "E", "F"}));
}

TEST_F(GridTest, InputRowIsNeitherDraggedNorPassed)
{
    // goEditLine makes the "neu" row, row 3, the input row.
    fill({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("neu")}, goLinemove | goEditLine);
    QWidget* vp = grid.viewport();
    sendMouse(vp, QEvent::MouseButtonPress, rowPoint(1), Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, rowPoint(3), Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, rowPoint(3), Qt::LeftButton, Qt::NoButton);
    // Dragging A from row 1 towards the input row stops at row 2, so A is never moved past the
    // input row.
    EXPECT_EQ(column(0), QStringList({"B", "A", "neu"}));
    sendMouse(vp, QEvent::MouseButtonPress, rowPoint(3), Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, rowPoint(1), Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, rowPoint(1), Qt::LeftButton, Qt::NoButton);
    // Dragging the input row itself changes nothing.
    EXPECT_EQ(column(0), QStringList({"B", "A", "neu"}));
}

TEST_F(GridTest, CtrlAndShiftMarkRows)
{
    // Each data row's text is one letter, a to f. Marks are read back as sorted row numbers.
    fill({"a", "b", "c", "d", "e", "f"}, goMultiselect);
    QSignalSpy spy(&grid, &TExCustomStringgrid::MarksChanged);
    clickRow(2);
    EXPECT_EQ(grid.MarkedRows(), std::vector<int>({2}));
    // Ctrl toggles the clicked row and keeps the other marks.
    clickRow(4, Qt::ControlModifier);
    EXPECT_EQ(grid.MarkedRows(), std::vector<int>({2, 4}));
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(grid.MarkedRows(), std::vector<int>({4}));
    clickRow(5, Qt::ShiftModifier); // from the anchor (row 2) to row 5, other marks cleared
    EXPECT_EQ(grid.MarkedRows(), std::vector<int>({2, 3, 4, 5}));
    // The shift anchor stays at row 2 after the earlier shift-click, so the range runs from row 1
    // to row 2.
    clickRow(1, Qt::ShiftModifier);
    EXPECT_EQ(grid.MarkedRows(), std::vector<int>({1, 2}));
    // A plain click clears all other marks.
    clickRow(6);
    EXPECT_EQ(grid.MarkedRows(), std::vector<int>({6}));
    EXPECT_GT(spy.count(), 0);
    // Marks follow their rows through a sort.
    grid.SetOptions2(goMultiselect | goHeadsort);
    clickHeader(0);
    clickHeader(0);
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("f"));
    // Two header clicks sort descending, so "f" moves from row 6 to row 1 and its mark goes with
    // it.
    EXPECT_EQ(grid.MarkedRows(), std::vector<int>({1}));
}

TEST_F(GridTest, DraggingWithRangeSelectionMarksRowsPassedOver)
{
    fill({"a", "b", "c", "d", "e"}, goMultiselect);
    // goRangeSelect without goLinemove makes a drag mark the rows it passes instead of moving
    // them.
    grid.SetOptions(goRangeSelect);
    QWidget* vp = grid.viewport();
    sendMouse(vp, QEvent::MouseButtonPress, rowPoint(2), Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, rowPoint(3), Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, rowPoint(4), Qt::NoButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, rowPoint(4), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid.MarkedRows(), std::vector<int>({2, 3, 4}));
    EXPECT_EQ(column(0), QStringList({"a", "b", "c", "d", "e"})); // nothing moved
}

TEST_F(GridTest, DoubleClickIsPassedOnExceptOnSortingHeader)
{
    fill({"a", "b"});
    QSignalSpy spy(&grid, &TExCustomStringgrid::DblClick);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    ASSERT_EQ(spy.count(), 1);
    // The second signal argument is the row that was double-clicked.
    EXPECT_EQ(spy.at(0).at(1).toInt(), 2);
    QHeaderView* h = grid.horizontalHeader();
    // Fill enables header sorting, so a double click on the header is consumed and the spy count
    // stays at 1.
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, h->height() / 2));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(GridTest, WheelScrollsOneRowPerNotch)
{
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << QString::number(i);
    fill(many);
    ASSERT_EQ(grid.TopRow(), 1);
    // A delta of -120 is one notch down and scrolls exactly one row, from TopRow 1 to 2.
    QWheelEvent down(QPointF(10, 10), QPointF(grid.viewport()->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(grid.TopRow(), 2);
    // +240 is two notches up. TopRow stops at 1, because the header row is fixed.
    QWheelEvent up(QPointF(10, 10), QPointF(grid.viewport()->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 240),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &up);
    EXPECT_EQ(grid.TopRow(), 1); // not above the first data row
}

TEST_F(GridTest, PaintsSelectionAquaAndMarksLime)
{
    // Options2 of 0 turns header sorting off, so the grid paints only selection and marks.
    fill({"a", "b", "c"}, 0);
    grid.SetRow(2);
    grid.SetMark(3, true);
    const QImage img = grid.viewport()->grab().toImage();
    // Samples a pixel right of the centre of column 1 in the given row, taken from the grabbed
    // viewport.
    auto colourAt = [&](int row) { return img.pixelColor(grid.CellRect(1, row).center() + QPoint(10, 0)); };
    EXPECT_EQ(colourAt(2), TExCustomStringgrid::SelectedColor());
    EXPECT_EQ(colourAt(3), TExCustomStringgrid::MarkedColor());
    // Row 1 is neither current nor marked, so it keeps the plain white background.
    EXPECT_EQ(colourAt(1), QColor(Qt::white));
    // goNoSelect stops the current row from being painted in the selection colour.
    grid.SetOptions2(goNoSelect);
    const QImage plain = grid.viewport()->grab().toImage();
    EXPECT_EQ(plain.pixelColor(grid.CellRect(1, 2).center() + QPoint(10, 0)), QColor(Qt::white));
}

TEST_F(GridTest, HeaderShowsFixedRowAndAlignment)
{
    fill({"a"});
    // The texts of fixed row 0 appear as the model's horizontal header data.
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    grid.SetColAlignment(1, caRight);
    EXPECT_EQ(grid.ColAlignment(1), caRight);
    // A column with no alignment set, such as 7, reports caLeft.
    EXPECT_EQ(grid.ColAlignment(7), caLeft);
    // A width of 0 is kept as set, not raised to a minimum.
    grid.SetColWidths(1, 0);
    EXPECT_EQ(grid.ColWidths(1), 0);
    grid.SetColWidths(1, 40);
    EXPECT_EQ(grid.ColWidths(1), 40);
}

} // namespace
} // namespace kw
