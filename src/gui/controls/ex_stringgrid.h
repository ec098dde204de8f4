#pragma once
// TExCustomStringgrid / TExStringgrid: the text grid of every list window.
//
// Indexes are those of a classic string grid: Cells(col, row), rows counted from 0 with the fixed
// header rows first (row 0 is the header when FixedRows is 1). The fixed rows are drawn by the view's
// header (several fixed rows appear as lines of one header), the data rows by the grid itself, so long
// lists scroll smoothly. Per row the grid keeps one object pointer (not owned: the window's own record)
// and a mark; per column an alignment (0 left, 1 centred, 2 right).
//
// A click on a header cell sorts by that column (goHeadsort): ascending, then descending on the next
// click on the same column. The sort is stable, so rows that compare equal keep their order; with
// goEditLine the last row is an input row and stays last. Rows can be dragged (goLinemove) and marked
// with the mouse, Ctrl and Shift (goMultiselect). Marks and row objects travel with their rows.
//
// Filling many rows: set RowCount once, then the cells, inside BeginUpdate()/EndUpdate().

#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace kw {

// Options of the underlying grid.
enum TGridOption : unsigned {
    goRowSelect = 1u << 0,   // the whole row is selected
    goRangeSelect = 1u << 1, // several cells/rows can be selected by dragging
    goEditing = 1u << 2,     // cells (outside the fixed columns) can be edited in place
    goColSizing = 1u << 3,   // column widths can be changed with the mouse
    goTabs = 1u << 4,        // Tab moves between cells instead of leaving the grid
};
using TGridOptions = unsigned;

// Options of the extended grid.
enum TGridOption2 : unsigned {
    goLinemove = 1u << 0,      // rows can be dragged to another position (selects whole rows)
    goHeadsort = 1u << 1,      // a click on a header cell sorts by that column
    goEditLine = 1u << 2,      // the last row is an input row: never sorted, never moved
    goMultiselect = 1u << 3,   // rows can be marked (click, Ctrl+click, Shift+click)
    goAutoRowHeight = 1u << 4, // rows grow to the lines of their texts
    goNoSelect = 1u << 5,      // the selected row is not highlighted
};
using TGridOptions2 = unsigned;

enum TColAlignment : int { caLeft = 0, caCenter = 1, caRight = 2 };

struct TGridDrawState {
    bool selected = false; // the selected row (or cell)
    bool focused = false;  // the current cell
    bool fixed = false;    // a fixed column
    bool marked = false;
};

class ExGridModel;

class TExCustomStringgrid : public QTableView {
    Q_OBJECT
public:
    // Compares rowA with rowB by column col: negative, 0 or positive. The sort asks with rowA above rowB.
    using TCompareEvent = std::function<int(TExCustomStringgrid& grid, int col, int rowA, int rowB)>;
    // Told after rows rowA and rowB changed places (by ExchangeRows, a drag or a sort).
    using TExchangeEvent = std::function<void(TExCustomStringgrid& grid, int rowA, int rowB)>;
    // Paints one data cell; called after the default drawing when DefaultDrawing is on, instead of it when off.
    using TDrawCellEvent = std::function<void(TExCustomStringgrid& grid, int col, int row, QPainter& painter,
                                              const QRect& rect, const TGridDrawState& state)>;

    explicit TExCustomStringgrid(QWidget* parent = nullptr);
    ~TExCustomStringgrid() override;

    // --- shape
    int RowCount() const;
    void SetRowCount(int n); // never below FixedRows; new rows are empty
    int ColCount() const;
    void SetColCount(int n);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int n);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int n);

    // --- contents
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    QStringList Rows(int row) const;
    void SetRows(int row, const QStringList& texts);
    void* Objects(int col, int row) const; // the grid's own object per cell
    void SetObjects(int col, int row, void* obj);
    // Empties every cell of the data rows (not the header), drops row objects and marks and forgets the
    // last sorted column; keeps RowCount.
    void ClearCells();
    // Bulk changes without a repaint per cell.
    void BeginUpdate();
    void EndUpdate();

    // --- row objects and marks (any row index; beyond the end: none / false)
    void* RowObject(int row) const;
    void SetRowObject(int row, void* obj);
    template <class T> T* RowObjectAs(int row) const { return static_cast<T*>(RowObject(row)); }
    void* CurrentObject() const; // object of the selected row; none in the header or without rows
    template <class T> T* CurrentObjectAs() const { return static_cast<T*>(CurrentObject()); }
    bool Mark(int row) const;
    void SetMark(int row, bool on);
    void ClearMarks();
    std::vector<int> MarkedRows() const;

    // --- columns
    int ColAlignment(int col) const; // caLeft when never set
    void SetColAlignment(int col, int alignment);
    // Without OnCompare a column sorts by its texts, character by character; a numeric column sorts by
    // the number its texts begin with ("12.50 E", "1,5 ha"), texts without a number first.
    bool ColNumericSort(int col) const;
    void SetColNumericSort(int col, bool on);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width); // 0 hides the column
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int w);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int h);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int h);

    // --- selection and scrolling
    int Row() const; // selected row; FixedRows when nothing is selected
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);
    int TopRow() const;
    void SetTopRow(int row);
    int VisibleRowCount() const;
    // Cell under a point of the grid's viewport; row < FixedRows never (header is separate), -1 outside.
    void MouseToCell(const QPoint& viewportPos, int& col, int& row) const;
    QRect CellRect(int col, int row) const; // in viewport coordinates

    // --- options
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions o);
    TGridOptions2 Options2() const { return m_options2; }
    void SetOptions2(TGridOptions2 o); // goLinemove also selects whole rows and switches range selection off
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on);

    // --- row operations
    int AppendRow(void* obj = nullptr);        // returns the new RowCount
    void InsertRow(int index, void* obj = nullptr); // new empty row at index - 1 holding obj
    void DeleteRow(int index);
    void ExchangeRows(int a, int b);

    // --- sorting
    // What a click on header column col does (ascending, or descending when col was sorted ascending last).
    void HeadSort(int col);
    // Ascending by the column of the selected cell; forgets the last sorted column.
    void SortByCurrentColumn();
    int SortedColumn() const { return m_lastSortCol; } // -1 when the order is not a sort
    bool SortDescending() const { return m_lastSortCol >= 0 && !m_sortFlag; }

    // --- events
    TCompareEvent OnCompare;
    TExchangeEvent OnExchange;
    TDrawCellEvent OnDrawCell;

    // Colours of the default drawing.
    static QColor SelectedColor(); // aqua
    static QColor MarkedColor();   // lime

Q_SIGNALS:
    void DblClick(int col, int row);   // not sent for header clicks while goHeadsort
    void SelectCell(int col, int row); // the current cell moved
    void MarksChanged();
    void CellEdited(int col, int row); // in-place editing (goEditing) changed a cell
    void RowDragged(int from, int to); // one drag step (rows already exchanged)
    void Sorted(int col, bool descending);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class ExGridModel;
    friend class ExGridDelegate;
    struct RowData {
        QStringList cells;
        std::vector<void*> objects; // per cell, grown on demand
    };

    int dataRow(int row) const { return row - m_fixedRows; } // model row of a grid row
    int lastSortableRow() const;
    void sortRange(int col, bool descending);
    void applyPermutation(int first, const std::vector<int>& order);
    void exchangeRaw(int a, int b);
    void updateHeader();
    void applySelectionMode();
    void headerClicked(int section);
    bool isInputRow(int row) const;
    void ensureCurrent();
    void emitMarksChanged();

    std::unique_ptr<ExGridModel> m_model;
    std::vector<RowData> m_rows; // all rows, fixed rows first
    int m_colCount = 5;
    int m_fixedRows = 1;
    int m_fixedCols = 0;
    int m_defaultColWidth = 64;
    mutable std::vector<void*> m_rowObjects;
    mutable std::vector<bool> m_marks;
    std::vector<int> m_alignments;
    std::vector<bool> m_numericCols;
    TGridOptions m_options = 0;
    TGridOptions2 m_options2 = 0;
    bool m_defaultDrawing = true;
    int m_updateDepth = 0;
    int m_savedRow = -1;
    int m_savedCol = 0;
    int m_savedTop = 0;
    int m_wheelRest = 0;

    int m_headClickCol = -1; // column pressed in the header, -1 when none
    int m_lastSortCol = -1;
    bool m_sortFlag = false;
    int m_dragRow = -1;
    int m_anchorRow = -1;
    bool m_leftDown = false;
};

class TExStringgrid : public TExCustomStringgrid {
    Q_OBJECT
public:
    explicit TExStringgrid(QWidget* parent = nullptr) : TExCustomStringgrid(parent) {}
};

// Widens each shown column whose heading or texts (in the first maxRows rows) do not fit, up to maxWidth;
// never narrows one.
void GrowColumnsToTexts(TExCustomStringgrid& g, int maxWidth = 400, int maxRows = 500);

} // namespace kw
