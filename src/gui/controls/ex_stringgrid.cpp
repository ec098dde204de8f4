/*
 * Builds a spreadsheet-like string grid on QTableView that keeps all text and per-cell pointers
 * itself in m_rows, with parallel per-row vectors for row objects and marks. It shows them through
 * ExGridModel, whose row numbers are grid rows minus m_fixedRows. Every mutator checks
 * m_updateDepth: outside BeginUpdate/EndUpdate it tells the model exactly what changed, inside it
 * stays silent, and the outermost EndUpdate finishes one model reset and restores the current cell
 * and scroll position. Sorting computes a permutation and carries it out as row exchanges, so
 * OnExchange sees each swap. Header clicks, row dragging under goLinemove and marking under
 * goMultiselect are handled in the event overrides.
 */
#include "gui/controls/ex_stringgrid.h"

#include "gui/controls/ex_grid_model.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <numeric>

namespace kw {

TExCustomStringgrid::TExCustomStringgrid(QWidget* parent)
    : QTableView(parent), m_model(std::make_unique<ExGridModel>(this))
{
    // A new grid holds two rows; how many of them are header rows depends on m_fixedRows.
    m_rows.resize(2);
    // The model stays owned by m_model; the view only refers to it.
    setModel(m_model.get());
    setItemDelegate(new ExGridDelegate(this));
    verticalHeader()->hide();
    // Rows have a fixed height unless applySelectionMode switches to ResizeToContents for
    // goAutoRowHeight.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // Eight pixels of padding over the font height, e.g. a 16-pixel font gives 24-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(m_defaultColWidth);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Stays fixed until goColSizing makes applySelectionMode switch it to Interactive.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A header click sorts here; it must not select the column.
    disconnect(horizontalHeader(), SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(horizontalHeader(), SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    // Clicks go to headerClicked, which sorts only when goHeadsort is set.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { headerClicked(s); });
    // A header double-click is reported as column s, row 0, but only while header sorting is off,
    // so the two clicks of a sort are not also a double-click.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int s) {
        if (!(m_options2 & goHeadsort))
            Q_EMIT DblClick(s, 0);
    });
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(false);
    // Editing stays off here; applySelectionMode turns it on from goEditing.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // Runs after the settings above because it overrides several of them from the current options.
    applySelectionMode();
    // Hides the header when there are no fixed rows.
    updateHeader();
}

TExCustomStringgrid::~TExCustomStringgrid()
{
    // The view must let go of the model before the model goes.
    setModel(nullptr);
}

QColor TExCustomStringgrid::SelectedColor()
{
    return QColor(0x00, 0xFF, 0xFF);
}

QColor TExCustomStringgrid::MarkedColor()
{
    return QColor(0x00, 0xFF, 0x00);
}

// ---------------------------------------------------------------- shape

int TExCustomStringgrid::RowCount() const
{
    return int(m_rows.size());
}

void TExCustomStringgrid::SetRowCount(int n)
{
    // The header rows are never removed, e.g. with 1 fixed row SetRowCount(0) keeps 1 row.
    n = std::max(n, m_fixedRows);
    const int old = RowCount();
    if (n == old)
        return;
    // Inside BeginUpdate the model is already in a reset, so per-row notices would be wrong;
    // EndUpdate's endReset covers them.
    const bool signal = m_updateDepth == 0;
    if (n > old) {
        if (signal)
            m_model->beginInsert(old - m_fixedRows, n - m_fixedRows - 1);
        m_rows.resize(size_t(n));
        if (signal)
            m_model->endInsert();
        // A grid that had no data rows gets a current row once rows appear.
        ensureCurrent();
    } else {
        if (signal)
            m_model->beginRemove(n - m_fixedRows, old - m_fixedRows - 1);
        m_rows.resize(size_t(n));
        if (signal)
            m_model->endRemove();
    }
}

int TExCustomStringgrid::ColCount() const
{
    return m_colCount;
}

void TExCustomStringgrid::SetColCount(int n)
{
    n = std::max(n, 1);
    if (n == m_colCount)
        return;
    // The model reset drops the current index, so the row is remembered and set again afterwards.
    const int row = Row();
    if (m_updateDepth == 0)
        m_model->beginReset();
    m_colCount = n;
    if (m_updateDepth == 0) {
        m_model->endReset();
        SetRow(row);
        ensureCurrent();
    }
}

void TExCustomStringgrid::SetFixedRows(int n)
{
    n = std::max(n, 0);
    if (n == m_fixedRows)
        return;
    if (m_updateDepth == 0)
        m_model->beginReset();
    m_fixedRows = n;
    // Grows so every header row exists; existing rows are kept, and some may turn from data rows
    // into header rows.
    if (int(m_rows.size()) < n)
        m_rows.resize(size_t(n));
    if (m_updateDepth == 0) {
        m_model->endReset();
        ensureCurrent();
    }
    // Header visibility depends on m_fixedRows.
    updateHeader();
}

void TExCustomStringgrid::SetFixedCols(int n)
{
    m_fixedCols = std::max(n, 0);
    // No model reset is needed because flags() reads m_fixedCols on every call; only a repaint.
    viewport()->update();
}

void TExCustomStringgrid::ensureCurrent()
{
    // Like a classic grid, a grid with data rows always has a selected row (the first one to begin with).
    if (m_updateDepth > 0 || currentIndex().isValid() || RowCount() <= m_fixedRows)
        return;
    // The first non-fixed column, clamped into range, e.g. 2 fixed columns in a 2-column grid give
    // column 1.
    const int col = std::clamp(m_fixedCols, 0, m_colCount - 1);
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        f |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(m_model->index(0, col), f);
}

// ---------------------------------------------------------------- contents

QString TExCustomStringgrid::Cells(int col, int row) const
{
    // Columns past the stored list read as empty via QStringList::value; there is no check against
    // m_colCount here.
    if (row < 0 || row >= RowCount() || col < 0)
        return QString();
    return m_rows[size_t(row)].cells.value(col);
}

void TExCustomStringgrid::SetCells(int col, int row, const QString& text)
{
    // Writes outside the current rows or columns are dropped silently.
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return;
    QStringList& cells = m_rows[size_t(row)].cells;
    // Rows are stored sparsely; a row's list is padded only up to the column being written.
    while (cells.size() <= col)
        cells.append(QString());
    // Unchanged text sends no notice.
    if (cells[col] == text)
        return;
    cells[col] = text;
    if (m_updateDepth > 0)
        return;
    // Text in a fixed row is header text, so the header is refreshed instead of a cell.
    if (row < m_fixedRows)
        m_model->headerChanged();
    else
        m_model->cellChanged(row - m_fixedRows, col);
}

// Always yields m_colCount entries, with empty strings for unset cells.
QStringList TExCustomStringgrid::Rows(int row) const
{
    QStringList out;
    out.reserve(m_colCount);
    for (int c = 0; c < m_colCount; ++c)
        out << Cells(c, row);
    return out;
}

void TExCustomStringgrid::SetRows(int row, const QStringList& texts)
{
    if (row < 0 || row >= RowCount())
        return;
    ++m_updateDepth; // one change notice for the whole row
    // value(c) blanks the columns that texts does not reach; entries beyond m_colCount are
    // ignored.
    for (int c = 0; c < m_colCount; ++c)
        SetCells(c, row, texts.value(c));
    // Raising m_updateDepth directly does not start a model reset; it only silences SetCells.
    // Inside an outer BeginUpdate nothing is sent at all.
    if (--m_updateDepth > 0)
        return;
    if (row < m_fixedRows)
        m_model->headerChanged();
    else
        m_model->rowChanged(row - m_fixedRows);
}

void* TExCustomStringgrid::Objects(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0)
        return nullptr;
    const auto& o = m_rows[size_t(row)].objects;
    // Unset slots read as null.
    return size_t(col) < o.size() ? o[size_t(col)] : nullptr;
}

void TExCustomStringgrid::SetObjects(int col, int row, void* obj)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return;
    auto& o = m_rows[size_t(row)].objects;
    // Pads the row's pointer list with nulls up to the column.
    if (o.size() <= size_t(col))
        o.resize(size_t(col) + 1, nullptr);
    o[size_t(col)] = obj;
}

void TExCustomStringgrid::ClearCells()
{
    BeginUpdate();
    // Only data rows are blanked; header rows keep their text and the row count stays the same.
    for (size_t r = size_t(m_fixedRows); r < m_rows.size(); ++r)
        m_rows[r] = RowData();
    // Row objects and marks are dropped wholesale, including any entries for header rows.
    m_rowObjects.clear();
    m_marks.clear();
    // New contents are in no sorted order: the next header click sorts ascending again.
    m_lastSortCol = -1;
    EndUpdate();
    updateHeader();
    // Sent even when there were no marks before.
    Q_EMIT MarksChanged();
}

void TExCustomStringgrid::BeginUpdate()
{
    // Only the outermost call saves state and starts the reset; nested calls just count.
    if (m_updateDepth++ == 0) {
        // -1 records that there was no current cell, so EndUpdate does not invent one from Row()'s
        // fallback.
        m_savedRow = currentIndex().isValid() ? Row() : -1;
        m_savedCol = Col();
        m_savedTop = verticalScrollBar()->value();
        m_model->beginReset();
    }
}

void TExCustomStringgrid::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (m_updateDepth <= 0 || --m_updateDepth > 0)
        return;
    m_model->endReset();
    updateHeader();
    // The saved row is restored only if it is still a data row, e.g. saved row 10 in a grid now
    // holding 5 rows falls through to ensureCurrent.
    if (m_savedRow >= m_fixedRows && m_savedRow < RowCount()) {
        SetRow(m_savedRow);
        SetCol(m_savedCol);
    }
    ensureCurrent();
    // The scroll position is set last because SetRow scrolls to the current cell.
    verticalScrollBar()->setValue(m_savedTop);
}

// ---------------------------------------------------------------- row objects and marks

void* TExCustomStringgrid::RowObject(int row) const
{
    // Row objects are indexed by grid row, header rows included.
    if (row < 0 || size_t(row) >= m_rowObjects.size())
        return nullptr;
    return m_rowObjects[size_t(row)];
}

void TExCustomStringgrid::SetRowObject(int row, void* obj)
{
    if (row < 0)
        return;
    // Grows on demand, so indices beyond RowCount are accepted too.
    if (m_rowObjects.size() <= size_t(row))
        m_rowObjects.resize(size_t(row) + 1, nullptr);
    m_rowObjects[size_t(row)] = obj;
}

void* TExCustomStringgrid::CurrentObject() const
{
    if (!currentIndex().isValid())
        return nullptr;
    const int row = Row();
    // A header row has no current object.
    if (row < m_fixedRows)
        return nullptr;
    return RowObject(row);
}

bool TExCustomStringgrid::Mark(int row) const
{
    if (row < 0 || size_t(row) >= m_marks.size())
        return false;
    return m_marks[size_t(row)];
}

void TExCustomStringgrid::SetMark(int row, bool on)
{
    if (row < 0)
        return;
    // Clearing a mark beyond the vector is a no-op, so the vector grows only to set one.
    if (m_marks.size() <= size_t(row)) {
        if (!on)
            return;
        m_marks.resize(size_t(row) + 1, false);
    }
    // Only a real change repaints and emits.
    if (m_marks[size_t(row)] == on)
        return;
    m_marks[size_t(row)] = on;
    emitMarksChanged();
}

void TExCustomStringgrid::ClearMarks()
{
    // Nothing is emitted when no row was marked.
    if (std::find(m_marks.begin(), m_marks.end(), true) == m_marks.end())
        return;
    std::fill(m_marks.begin(), m_marks.end(), false);
    emitMarksChanged();
}

std::vector<int> TExCustomStringgrid::MarkedRows() const
{
    std::vector<int> out;
    // Marks stored beyond the current rows are skipped.
    for (size_t r = 0; r < m_marks.size() && r < m_rows.size(); ++r)
        if (m_marks[r])
            out.push_back(int(r));
    return out;
}

void TExCustomStringgrid::emitMarksChanged()
{
    // Inside an update the repaint is left to EndUpdate, but the signal still goes out.
    if (m_updateDepth == 0)
        viewport()->update();
    Q_EMIT MarksChanged();
}

// ---------------------------------------------------------------- columns

int TExCustomStringgrid::ColAlignment(int col) const
{
    // Columns never set align left.
    if (col < 0 || size_t(col) >= m_alignments.size())
        return caLeft;
    return m_alignments[size_t(col)];
}

void TExCustomStringgrid::SetColAlignment(int col, int alignment)
{
    if (col < 0)
        return;
    if (m_alignments.size() <= size_t(col))
        m_alignments.resize(size_t(col) + 1, caLeft);
    // Codes are clamped into the caLeft..caRight range.
    m_alignments[size_t(col)] = std::clamp(alignment, int(caLeft), int(caRight));
    viewport()->update();
    // The header text uses the same alignment, so it is refreshed too.
    m_model->headerChanged();
}

bool TExCustomStringgrid::ColNumericSort(int col) const
{
    // Columns never set sort as text.
    return col >= 0 && size_t(col) < m_numericCols.size() && m_numericCols[size_t(col)];
}

void TExCustomStringgrid::SetColNumericSort(int col, bool on)
{
    if (col < 0)
        return;
    if (m_numericCols.size() <= size_t(col))
        m_numericCols.resize(size_t(col) + 1, false);
    m_numericCols[size_t(col)] = on;
}

int TExCustomStringgrid::ColWidths(int col) const
{
    // Hidden columns report 0, matching SetColWidths, which hides a column for widths of 0 or
    // less.
    if (col < 0 || col >= m_colCount || isColumnHidden(col))
        return 0;
    return columnWidth(col);
}

void TExCustomStringgrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= m_colCount)
        return;
    // A width of zero or less hides the column instead of sizing it; a later positive width shows
    // it again.
    if (width <= 0) {
        setColumnHidden(col, true);
        return;
    }
    setColumnHidden(col, false);
    setColumnWidth(col, width);
}

void TExCustomStringgrid::SetDefaultColWidth(int w)
{
    m_defaultColWidth = std::max(w, 1);
    horizontalHeader()->setDefaultSectionSize(m_defaultColWidth);
    // Every visible column is reset to the new default, discarding individual widths; hidden
    // columns stay hidden.
    for (int c = 0; c < m_colCount; ++c)
        if (!isColumnHidden(c))
            setColumnWidth(c, m_defaultColWidth);
}

int TExCustomStringgrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TExCustomStringgrid::SetDefaultRowHeight(int h)
{
    // At least one pixel.
    verticalHeader()->setDefaultSectionSize(std::max(h, 1));
}

int TExCustomStringgrid::RowHeights(int row) const
{
    // All fixed rows share the one header, so each reports the full header height.
    if (row < m_fixedRows)
        return horizontalHeader()->height();
    return rowHeight(row - m_fixedRows);
}

void TExCustomStringgrid::SetRowHeights(int row, int h)
{
    // Header rows cannot be sized one by one; negative heights become 0.
    if (row >= m_fixedRows && row < RowCount())
        setRowHeight(row - m_fixedRows, std::max(h, 0));
}

// ---------------------------------------------------------------- selection and scrolling

int TExCustomStringgrid::Row() const
{
    const QModelIndex i = currentIndex();
    // Without a current cell it reports the first data row.
    return i.isValid() ? i.row() + m_fixedRows : m_fixedRows;
}

void TExCustomStringgrid::SetRow(int row)
{
    if (row < m_fixedRows || row >= RowCount())
        return;
    // Keeps the current column; with no current cell it takes the first non-fixed column.
    int col = currentIndex().isValid() ? currentIndex().column() : m_fixedCols;
    col = std::clamp(col, 0, m_colCount - 1);
    const QModelIndex i = m_model->index(row - m_fixedRows, col);
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        f |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(i, f);
    scrollTo(i);
}

int TExCustomStringgrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : m_fixedCols;
}

void TExCustomStringgrid::SetCol(int col)
{
    if (col < 0 || col >= m_colCount || RowCount() <= m_fixedRows)
        return;
    // With no current cell it uses the first data row; unlike SetRow it does not scroll.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const QModelIndex i = m_model->index(row, col);
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        f |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(i, f);
}

int TExCustomStringgrid::TopRow() const
{
    // Under ScrollPerItem the scroll bar counts rows, e.g. scrolled 3 rows with 1 fixed row gives
    // top row 4.
    return verticalScrollBar()->value() + m_fixedRows;
}

void TExCustomStringgrid::SetTopRow(int row)
{
    verticalScrollBar()->setValue(std::max(0, row - m_fixedRows));
}

int TExCustomStringgrid::VisibleRowCount() const
{
    // Based on the default row height, so with goAutoRowHeight it only estimates; the max guards
    // against division by zero.
    const int h = std::max(1, DefaultRowHeight());
    return std::max(0, viewport()->height() / h);
}

void TExCustomStringgrid::MouseToCell(const QPoint& pos, int& col, int& row) const
{
    col = columnAt(pos.x());
    const int r = rowAt(pos.y());
    // -1 when the point is below or outside the rows; otherwise converted to a grid row.
    row = r < 0 ? -1 : r + m_fixedRows;
}

QRect TExCustomStringgrid::CellRect(int col, int row) const
{
    // Header rows have no cell rectangle.
    if (row < m_fixedRows || row >= RowCount())
        return QRect();
    return visualRect(m_model->index(row - m_fixedRows, col));
}

// ---------------------------------------------------------------- options

void TExCustomStringgrid::SetOptions(TGridOptions o)
{
    m_options = o;
    // applySelectionMode may change m_options again, e.g. goLinemove forces row selection.
    applySelectionMode();
}

void TExCustomStringgrid::SetOptions2(TGridOptions2 o)
{
    m_options2 = o;
    applySelectionMode();
    // goHeadsort decides whether the sort indicator shows.
    updateHeader();
}

void TExCustomStringgrid::SetDefaultDrawing(bool on)
{
    m_defaultDrawing = on;
    viewport()->update();
}

void TExCustomStringgrid::applySelectionMode()
{
    // Line-move means a drag moves a whole row, so row selection is forced and range selection is
    // removed.
    if (m_options2 & goLinemove) {
        m_options |= goRowSelect;
        m_options &= ~TGridOptions(goRangeSelect);
    }
    setSelectionBehavior((m_options & goRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Under goMultiselect the marks are the selection, so the view itself stays single-selection.
    setSelectionMode((m_options & goRangeSelect) && !(m_options2 & goMultiselect) ? QAbstractItemView::ContiguousSelection
                                                                                   : QAbstractItemView::SingleSelection);
    setEditTriggers((m_options & goEditing) ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                  | QAbstractItemView::AnyKeyPressed
                                            : QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(m_options & goTabs);
    horizontalHeader()->setSectionResizeMode((m_options & goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode((m_options2 & goAutoRowHeight) ? QHeaderView::ResizeToContents
                                                                          : QHeaderView::Fixed);
    // Wrapping only with automatic row heights, so wrapped lines get the height they need.
    setWordWrap(m_options2 & goAutoRowHeight);
    viewport()->update();
}

void TExCustomStringgrid::updateHeader()
{
    QHeaderView* h = horizontalHeader();
    h->setVisible(m_fixedRows > 0);
    // m_sortFlag is true after an ascending sort, see HeadSort.
    const bool shown = (m_options2 & goHeadsort) && m_lastSortCol >= 0;
    h->setSortIndicatorShown(shown);
    if (shown)
        h->setSortIndicator(m_lastSortCol, m_sortFlag ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---------------------------------------------------------------- row operations

bool TExCustomStringgrid::isInputRow(int row) const
{
    // Under goEditLine the last row is the input row.
    return (m_options2 & goEditLine) && row == RowCount() - 1;
}

int TExCustomStringgrid::AppendRow(void* obj)
{
    const int row = RowCount();
    SetRowCount(row + 1);
    SetRowObject(row, obj);
    // Returns the new row count, not the new row's index, e.g. 3 rows gives new row 3 and returns
    // 4.
    return RowCount();
}

void TExCustomStringgrid::InsertRow(int index, void* obj)
{
    // index is one past the target, e.g. InsertRow(5, p) puts the row at grid row 4; the clamp
    // keeps it below the header and turns a large index into an append.
    const int pos = std::clamp(index - 1, m_fixedRows, RowCount());
    const bool signal = m_updateDepth == 0;
    if (signal)
        m_model->beginInsert(pos - m_fixedRows, pos - m_fixedRows);
    m_rows.insert(m_rows.begin() + pos, RowData());
    // The parallel vectors shift only if they reach pos; past their end every row already reads as
    // null or unmarked.
    if (m_rowObjects.size() > size_t(pos))
        m_rowObjects.insert(m_rowObjects.begin() + pos, nullptr);
    if (m_marks.size() > size_t(pos))
        m_marks.insert(m_marks.begin() + pos, false);
    if (signal)
        m_model->endInsert();
    // Sets the new row's object, growing m_rowObjects if needed.
    SetRowObject(pos, obj);
}

void TExCustomStringgrid::DeleteRow(int index)
{
    if (index < m_fixedRows || index >= RowCount())
        return;
    const bool signal = m_updateDepth == 0;
    if (signal)
        m_model->beginRemove(index - m_fixedRows, index - m_fixedRows);
    m_rows.erase(m_rows.begin() + index);
    if (m_rowObjects.size() > size_t(index))
        m_rowObjects.erase(m_rowObjects.begin() + index);
    // Read before erasing so the signal goes out only if a marked row was removed.
    const bool hadMark = Mark(index);
    if (m_marks.size() > size_t(index))
        m_marks.erase(m_marks.begin() + index);
    if (signal)
        m_model->endRemove();
    if (hadMark)
        Q_EMIT MarksChanged();
}

void TExCustomStringgrid::exchangeRaw(int a, int b)
{
    // No bounds checks here; ExchangeRows and applyPermutation pass valid grid rows.
    std::swap(m_rows[size_t(a)], m_rows[size_t(b)]);
    const size_t top = size_t(std::max(a, b));
    // Swapped only if the vector reaches the lower row; it is then grown to the higher one so both
    // slots exist. If neither is reached, both rows already read as null.
    if (m_rowObjects.size() > size_t(std::min(a, b))) {
        if (m_rowObjects.size() <= top)
            m_rowObjects.resize(top + 1, nullptr);
        std::swap(m_rowObjects[size_t(a)], m_rowObjects[size_t(b)]);
    }
    if (m_marks.size() > size_t(std::min(a, b))) {
        if (m_marks.size() <= top)
            m_marks.resize(top + 1, false);
        // vector<bool> elements are proxies, so its static swap for element references is used.
        std::vector<bool>::swap(m_marks[size_t(a)], m_marks[size_t(b)]);
    }
}

void TExCustomStringgrid::ExchangeRows(int a, int b)
{
    if (a < 0 || b < 0 || a >= RowCount() || b >= RowCount() || a == b)
        return;
    exchangeRaw(a, b);
    if (m_updateDepth == 0) {
        if (a < m_fixedRows || b < m_fixedRows)
            m_model->headerChanged();
        if (a >= m_fixedRows)
            m_model->rowChanged(a - m_fixedRows);
        if (b >= m_fixedRows)
            m_model->rowChanged(b - m_fixedRows);
    }
    // Called even inside an update.
    if (OnExchange)
        OnExchange(*this, a, b);
}

// ---------------------------------------------------------------- sorting

int TExCustomStringgrid::lastSortableRow() const
{
    // The input row is kept out of sorting.
    return (m_options2 & goEditLine) ? RowCount() - 2 : RowCount() - 1;
}

void TExCustomStringgrid::sortRange(int col, bool descending)
{
    const int first = m_fixedRows;
    const int last = lastSortableRow();
    // Fewer than two sortable rows: nothing to do.
    if (last - first < 1)
        return;
    std::vector<int> order(size_t(last - first + 1));
    std::iota(order.begin(), order.end(), first);
    std::vector<double> keys;
    // OnCompare takes precedence; otherwise numeric keys are parsed once per row. They are indexed
    // by grid row, so the header slots stay unused.
    if (!OnCompare && ColNumericSort(col)) {
        keys.resize(size_t(last + 1));
        for (int r = first; r <= last; ++r)
            keys[size_t(r)] = gridLeadingNumber(Cells(col, r));
    }
    auto cmp = [&](int a, int b) -> int {
        if (OnCompare)
            return OnCompare(*this, col, a, b);
        if (!keys.empty()) {
            const double x = keys[size_t(a)], y = keys[size_t(b)];
            // Cells without a leading number get -infinity and sort before every number when
            // ascending.
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // Case-sensitive comparison by UTF-16 code units, so uppercase ASCII letters come before
        // lowercase.
        return Cells(col, a).compare(Cells(col, b), Qt::CaseSensitive);
    };
    // Stable, so the result is that of exchanging neighbours until no pair is out of order.
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cmp(a, b) > 0; });
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cmp(a, b) < 0; });
    applyPermutation(first, order);
}

void TExCustomStringgrid::applyPermutation(int first, const std::vector<int>& order)
{
    // Carried out as a short sequence of exchanges so that OnExchange can follow every move.
    const size_t n = order.size();
    std::vector<int> at(n), where(n); // at[i]: original row now at first+i; where[k]: position of original k
    for (size_t i = 0; i < n; ++i)
        at[i] = where[i] = int(i);
    // One layout change covers every exchange; exchangeRaw sends no notices of its own.
    if (m_updateDepth == 0)
        m_model->beginLayout();
    // For each position, the wanted row is swapped in from where it now sits, giving at most n-1
    // exchanges. E.g. first=1 and order [3,1,2]: i=0 swaps offsets 0 and 2, i=1 swaps offsets 1
    // and 2, and i=2 is already in place.
    for (size_t i = 0; i < n; ++i) {
        const int want = order[i] - first;
        if (at[i] == want)
            continue;
        const size_t j = size_t(where[size_t(want)]);
        exchangeRaw(first + int(i), first + int(j));
        std::swap(at[i], at[j]);
        where[size_t(at[i])] = int(i);
        where[size_t(at[j])] = int(j);
        // Grid rows of each swap, in the order they happen.
        if (OnExchange)
            OnExchange(*this, first + int(i), first + int(j));
    }
    if (m_updateDepth == 0) {
        m_model->endLayout();
        viewport()->update();
    }
}

void TExCustomStringgrid::HeadSort(int col)
{
    if (col < 0 || col >= m_colCount)
        return;
    // Clicks on one column alternate directions: the first is ascending, the second descending,
    // the third ascending again. A click on another column starts ascending.
    const bool descending = col == m_lastSortCol && m_sortFlag;
    sortRange(col, descending);
    // Afterwards m_sortFlag is true exactly when this sort was ascending.
    m_sortFlag = col == m_lastSortCol ? !m_sortFlag : true;
    m_lastSortCol = col;
    updateHeader();
    Q_EMIT Sorted(col, descending);
}

void TExCustomStringgrid::SortByCurrentColumn()
{
    // Always ascending; forgetting the sort column hides the indicator, and the next header click
    // starts ascending.
    sortRange(Col(), false);
    m_lastSortCol = -1;
    updateHeader();
}

void TExCustomStringgrid::headerClicked(int section)
{
    if (m_options2 & goHeadsort)
        HeadSort(section);
}

// ---------------------------------------------------------------- mouse

void TExCustomStringgrid::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(e);
        return;
    }
    int col = -1, row = -1;
    MouseToCell(e->position().toPoint(), col, row);
    // Any left press ends an earlier drag.
    m_dragRow = -1;
    if (row >= m_fixedRows && row < RowCount()) {
        // A drag starts only in plain line-move mode, never with multi-select or range selection,
        // and never on the input row.
        if ((m_options2 & goLinemove) && !(m_options2 & goMultiselect) && !(m_options & goRangeSelect)
            && !isInputRow(row))
            m_dragRow = row;
        if (m_options2 & goMultiselect) {
            // Ctrl toggles one mark; the anchor is set only if none exists yet.
            if (e->modifiers() & Qt::ControlModifier) {
                SetMark(row, !Mark(row));
                if (m_anchorRow < 0)
                    m_anchorRow = row;
            } else if (e->modifiers() & Qt::ShiftModifier) {
                // Shift marks anchor..clicked row and nothing else, e.g. anchor 3 and click 6 mark
                // rows 3 to 6. Without an anchor in the data rows, the current row serves.
                const int anchor = m_anchorRow >= m_fixedRows ? m_anchorRow : Row();
                // Old marks are wiped without a notice; SetMark reports each newly set row, and
                // the closing emitMarksChanged covers rows that were only unmarked.
                std::fill(m_marks.begin(), m_marks.end(), false);
                for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
                    SetMark(r, true);
                emitMarksChanged();
            } else {
                // A plain click leaves exactly the clicked row marked and makes it the anchor.
                std::fill(m_marks.begin(), m_marks.end(), false);
                SetMark(row, true);
                m_anchorRow = row;
                emitMarksChanged();
            }
        }
    }
    if (m_options2 & goMultiselect) {
        // The marks are the selection; the view only moves its current cell.
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid())
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        // The base handler is skipped, so focus has to be taken here.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QTableView::mousePressEvent(e);
}

void TExCustomStringgrid::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton)) {
        QTableView::mouseMoveEvent(e);
        return;
    }
    int col = -1, row = -1;
    MouseToCell(e->position().toPoint(), col, row);
    if (m_dragRow >= 0 && (m_options2 & goLinemove) && selectionBehavior() == QAbstractItemView::SelectRows) {
        // Outside the rows, MouseToCell gives -1.
        if (row < 0) {
            // Above or below the rows: aim at the nearest one.
            row = e->position().y() < 0 ? TopRow() : RowCount() - 1;
        }
        // Clamped to the data rows; the input row is never a drop target.
        int target = std::clamp(row, m_fixedRows, RowCount() - 1);
        if (isInputRow(target))
            --target;
        if (target >= m_fixedRows && target != m_dragRow) {
            // One step at a time, so the rows passed over keep their order.
            const int step = target > m_dragRow ? 1 : -1;
            while (m_dragRow != target) {
                // Each step sends its own model notices and OnExchange call, and RowDragged gets
                // the same pair.
                ExchangeRows(m_dragRow, m_dragRow + step);
                Q_EMIT RowDragged(m_dragRow, m_dragRow + step);
                m_dragRow += step;
            }
            // The current row follows the dragged row.
            SetRow(m_dragRow);
            // A manual reorder breaks the sort, so the indicator goes and the next header click
            // starts ascending.
            if (m_lastSortCol >= 0) {
                m_lastSortCol = -1;
                updateHeader();
            }
        }
        return;
    }
    // With range selection, dragging across rows adds marks but never removes them.
    if ((m_options2 & goMultiselect) && (m_options & goRangeSelect)) {
        if (row >= m_fixedRows && row < RowCount())
            SetMark(row, true);
        return;
    }
    // Plain multi-select ignores moves so the view cannot drag-select.
    if (m_options2 & goMultiselect)
        return;
    QTableView::mouseMoveEvent(e);
}

void TExCustomStringgrid::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing the left button ends a drag.
    if (e->button() == Qt::LeftButton)
        m_dragRow = -1;
    if (m_options2 & goMultiselect)
        return;
    QTableView::mouseReleaseEvent(e);
}

void TExCustomStringgrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    int col = -1, row = -1;
    MouseToCell(e->position().toPoint(), col, row);
    // Only data rows are reported; col is -1 right of the last column. The base handler still
    // runs, so a double-click can start editing.
    if (e->button() == Qt::LeftButton && row >= m_fixedRows)
        Q_EMIT DblClick(col, row);
    QTableView::mouseDoubleClickEvent(e);
}

void TExCustomStringgrid::wheelEvent(QWheelEvent* e)
{
    // One row per notch, like the arrow keys.
    m_wheelRest += e->angleDelta().y();
    // Qt reports 120 per standard notch; the remainder is kept so small high-resolution deltas add
    // up, e.g. three deltas of 40 make one step.
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    // The scroll bar counts rows, so each step moves one row; a positive delta lowers the value
    // and shows earlier rows.
    if (steps != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
    // Accepted so the wheel does not scroll a parent widget as well.
    e->accept();
}

void TExCustomStringgrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
    // Reported in grid coordinates, header rows included.
    if (current.isValid())
        Q_EMIT SelectCell(current.column(), current.row() + m_fixedRows);
}

void GrowColumnsToTexts(TExCustomStringgrid& g, int maxWidth, int maxRows)
{
    // Bold: headings and sum rows drawn bold must fit as well.
    QFont bold = g.font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Only the header rows plus the first maxRows data rows are measured.
    const int rows = std::min(g.RowCount(), maxRows + g.FixedRows());
    for (int c = 0; c < g.ColCount(); ++c) {
        const int now = g.ColWidths(c);
        if (now <= 0)
            continue; // hidden
        int need = 0;
        // Multi-line cells are measured line by line, with 10 pixels of padding.
        for (int r = 0; r < rows; ++r)
            for (const QString& line : g.Cells(c, r).split(QLatin1Char('\n')))
                need = std::max(need, fm.horizontalAdvance(line) + 10);
        // Columns only grow. The cap is maxWidth, or the current width if that is larger. E.g.
        // width 80, maxWidth 200 and need 250 gives 200, while width 300 and maxWidth 200 leaves
        // 300 unchanged.
        if (need > now)
            g.SetColWidths(c, std::min(need, std::max(now, maxWidth)));
    }
}

} // namespace kw
