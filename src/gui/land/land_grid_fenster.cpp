/*
 * Shared base of the land register grid windows. ShowTable fills the grid and the sum grid from a
 * LandTable, remembers which logical column each shown column holds, and widens columns to fit.
 * setComparer installs a grid compare callback that rebuilds whole logical rows from the shown
 * cells and passes them, with the logical column and the numeric flag, to the caller's comparer.
 * The numeric flag starts from the program setting and is switched by the two checkable menu
 * actions from AddSortItems. Stored widths are keyed by logical column number, and an event filter
 * turns the arrow keys into scroll jumps.
 */
#include "gui/land/land_grid_fenster.h"

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "gui/controls/ex_stringgrid.h"

#include <QAction>
#include <algorithm>
#include <QActionGroup>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

namespace kw {

// Column widths only grow, and never beyond kMax (320 px). For each column it finds the longest
// text length among the data rows. It then measures, with the grid font, at most 64 data cells
// whose length is within kSlack of that longest. The heading and every sum row are measured too,
// each plus kPad. Example: if the longest text has 10 characters, only texts of 8 to 10 characters
// are measured, because in a proportional font an 8-character text can be wider than the
// 10-character one.
void FitLandColumns(TExCustomStringgrid& grid, const TExCustomStringgrid* sums)
{
    const QFontMetrics fm(grid.font());
    const QFontMetrics hm(grid.horizontalHeader()->font());
    constexpr int kPad = 12;
    constexpr int kMax = 320;
    constexpr qsizetype kSlack = 2; // texts this much shorter than the longest may still be wider
    for (int c = 0; c < grid.ColCount(); ++c) {
        const int w = grid.ColWidths(c);
        // Columns of width 0 or less stay hidden and are never widened.
        if (w <= 0)
            continue;
        // Measuring every cell of a long list costs more than filling it: measure the longest texts only.
        qsizetype longest = 0;
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
            longest = std::max(longest, grid.Cells(c, r).size());
        // Row 0 holds the heading, so it is measured with the header's font rather than the cell
        // font.
        int need = hm.horizontalAdvance(grid.Cells(c, 0)) + kPad;
        int measured = 0;
        // The cap of 64 keeps the cost bounded when many rows tie with the longest length.
        for (int r = grid.FixedRows(); r < grid.RowCount() && measured < 64; ++r) {
            const QString t = grid.Cells(c, r);
            if (t.size() + kSlack >= longest) {
                need = std::max(need, fm.horizontalAdvance(t) + kPad);
                ++measured;
            }
        }
        if (sums)
            for (int r = 0; r < sums->RowCount(); ++r)
                need = std::max(need, fm.horizontalAdvance(sums->Cells(c, r)) + kPad);
        // The cap is applied before the comparison, so a column already wider than 320 px keeps
        // its width.
        need = std::min(need, kMax);
        if (need > w)
            grid.SetColWidths(c, need);
    }
}

TLandGridFenster::TLandGridFenster(QWidget* parent) : TGridBasis(parent)
{
    // A non-zero Flursortierung selects numeric order for the parcel columns when the window
    // opens; AddSortItems later shows this state on its actions.
    m_numeric = programSettings().Flursortierung != 0;
    Stringgrid1->SetFixedRows(1);
    // The filter lets eventFilter see key presses before the grid handles them.
    Stringgrid1->installEventFilter(this);
}

void TLandGridFenster::setComparer(Comparer c)
{
    m_compare = std::move(c);
    // The callback returns 0 (equal) when no comparer is set or the column lies outside m_logical.
    // logicalRow starts from m_n empty strings and puts each shown cell at its logical index, so
    // every entry of m_logical must be below m_n. Example: with m_logical {2, 0} and m_n 3, cells
    // 0 and 1 go to r[2] and r[0], and r[1] stays empty.
    Stringgrid1->OnCompare = [this](TExCustomStringgrid& g, int col, int a, int b) {
        if (!m_compare || col < 0 || col >= int(m_logical.size()))
            return 0;
        auto logicalRow = [&](int row) {
            QStringList r(m_n);
            for (int c = 0; c < int(m_logical.size()) && c < g.ColCount(); ++c)
                r[m_logical[std::size_t(c)]] = g.Cells(c, row);
            return r;
        };
        return m_compare(logicalRow(a), logicalRow(b), m_logical[std::size_t(col)], m_numeric);
    };
}

void TLandGridFenster::ShowTable(const LandTable& t, const std::vector<int>& logical, int n)
{
    // m_logical and m_n are set before any cell is filled, so a sort started afterwards compares
    // with the matching mapping.
    m_logical = logical;
    m_n = n;
    const int cols = int(t.columns.size());
    Stringgrid1->BeginUpdate();
    Stringgrid1->ClearCells();
    Stringgrid1->SetColCount(cols);
    // The row count has one extra row because row 0 is the heading.
    Stringgrid1->SetRowCount(int(t.rows.size()) + 1);
    Stringgrid1->SetRows(0, t.headings());
    for (int c = 0; c < cols; ++c) {
        Stringgrid1->SetColWidths(c, t.columns[std::size_t(c)].width);
        Stringgrid1->SetColAlignment(c, t.columns[std::size_t(c)].right ? caRight : caLeft);
        // Numeric sort is reset on every column; callers switch it on for their own columns after
        // ShowTable.
        Stringgrid1->SetColNumericSort(c, false);
    }
    for (int r = 0; r < t.rows.size(); ++r)
        Stringgrid1->SetRows(r + 1, t.rows[r]);
    Stringgrid1->EndUpdate();
    Sum_Grid->SetColCount(cols);
    // Without sums the sum grid gets one row of cols empty strings, so its columns still match the
    // main grid.
    Sum_Grid->SetRows(0, t.sums.isEmpty() ? QStringList(cols) : t.sums);
    // Fitting runs after both grids are filled so that sums are measured; LayoutSumGrid comes
    // last, once the widths are final.
    FitLandColumns(*Stringgrid1, t.sums.isEmpty() ? nullptr : Sum_Grid);
    ShowSumGrid(!t.sums.isEmpty());
    LayoutSumGrid();
}

void TLandGridFenster::AddSortItems()
{
    // The action group makes the two entries exclusive. Both are inserted before
    // SpaltenEinstellen, giving the order numeric, alphanumeric, separator, SpaltenEinstellen.
    // Calling this function a second time adds a second pair and replaces m_num and m_alpha.
    auto* group = new QActionGroup(this);
    QAction* before = SpaltenEinstellen;
    m_num = new QAction(QStringLiteral("Flurdaten numerisch sortieren"), this);
    m_alpha = new QAction(QStringLiteral("Flurdaten alphanumerisch sortieren"), this);
    for (QAction* a : {m_num, m_alpha}) {
        a->setCheckable(true);
        group->addAction(a);
        PopupMenu1->insertAction(before, a);
    }
    PopupMenu1->insertSeparator(before);
    m_num->setChecked(m_numeric);
    m_alpha->setChecked(!m_numeric);
    connect(m_num, &QAction::triggered, this, [this] { SetNumericSort(true); });
    connect(m_alpha, &QAction::triggered, this, [this] { SetNumericSort(false); });
}

void TLandGridFenster::SetNumericSort(bool on)
{
    // Only the flag changes and nothing is re-sorted; the compare callback reads m_numeric at the
    // time of the next sort.
    m_numeric = on;
    // m_num and m_alpha are created together in AddSortItems, so checking one of them covers both;
    // before that call there is no menu to update.
    if (m_num) {
        m_num->setChecked(on);
        m_alpha->setChecked(!on);
    }
}

void TLandGridFenster::ApplyStoredWidths(const QString& section, const QString& prefix)
{
    for (int c = 0; c < int(m_logical.size()) && c < Stringgrid1->ColCount(); ++c) {
        // The key is prefix plus the logical number, so logical column 3 uses prefix + "3"
        // wherever it is shown. A missing key reads as -1.
        const int w = settingsStore().readInteger(section, prefix + QString::number(m_logical[std::size_t(c)]), -1);
        // Only widths from 1 to 1999 are applied; any other value keeps the width from ShowTable
        // and FitLandColumns.
        if (w > 0 && w < 2000)
            Stringgrid1->SetColWidths(c, w);
    }
    LayoutSumGrid();
}

void TLandGridFenster::StoreWidths(const QString& section, const QString& prefix) const
{
    // Hidden columns are stored as 0, which ApplyStoredWidths then ignores, so those columns come
    // back at their default width.
    for (int c = 0; c < int(m_logical.size()) && c < Stringgrid1->ColCount(); ++c)
        settingsStore().writeInteger(section, prefix + QString::number(m_logical[std::size_t(c)]), Stringgrid1->ColWidths(c));
}

bool TLandGridFenster::eventFilter(QObject* watched, QEvent* ev)
{
    // Only key presses on the grid are handled here; everything else goes to the base class.
    if (watched == Stringgrid1 && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        QScrollBar* bar = Stringgrid1->horizontalScrollBar();
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter are swallowed, so the grid never receives them.
            return true;
        case Qt::Key_Left:
            // Left and Right move the horizontal scroll to its far end and are consumed, so the
            // current cell does not move.
            bar->setValue(bar->minimum());
            return true;
        case Qt::Key_Right:
            bar->setValue(bar->maximum());
            return true;
        default:
            break;
        }
    }
    return TGridBasis::eventFilter(watched, ev);
}

} // namespace kw
