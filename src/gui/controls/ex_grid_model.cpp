/*
 * Holds the grid's helpers. gridLeadingNumber gives the sort value of a cell text. ExGridDelegate
 * paints the data cells from the grid's state and options, then hands each cell to the grid's
 * OnDrawCell callback. The delegate reads the grid's own members (fixed rows and columns, options,
 * model).
 */
#include "gui/controls/ex_grid_model.h"

#include <QPainter>
#include <limits>

namespace kw {

// Reads the number at the start of a text. Leading blanks are skipped, and a "-" counts only
// before the first digit. "." and "," are collected, and the no-break spaces used as thousands
// separators are ignored after a digit. When both "." and "," occur, the commas are dropped
// ("1,234.5 ha" gives 1234.5); otherwise a comma is a decimal point ("12,5" gives 12.5). A text
// without a digit gives minus infinity, so it sorts before every number.
double gridLeadingNumber(const QString& text)
{
    QString num;
    bool seenDigit = false;
    for (QChar c : text) {
        if (c.isSpace() && num.isEmpty())
            continue;
        if (c.isDigit()) {
            seenDigit = true;
            num += c;
        } else if (c == u'.' || c == u',' || (c == u'-' && num.isEmpty())) {
            num += c;
        } else if (seenDigit && (c == QChar(0x202F) || c == QChar(0x00A0))) {
            continue; // the thousands separator of the number texts
        } else {
            break;
        }
    }
    if (!seenDigit)
        return -std::numeric_limits<double>::infinity();
    if (num.contains(u'.') && num.contains(u','))
        num.remove(u',');
    else
        num.replace(u',', u'.');
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : -std::numeric_limits<double>::infinity();
}

// The default drawing of the data cells: aqua selection, lime marks, white rows, text 2 pixels in.
void ExGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TExCustomStringgrid& g = *m_grid;
    // Model rows leave out the fixed rows, so m_fixedRows is added to get the grid row that Cells
    // and Mark use.
    const int row = index.row() + g.m_fixedRows;
    const int col = index.column();
    const QModelIndex cur = g.currentIndex();
    TGridDrawState st;
    st.fixed = col < g.m_fixedCols;
    st.marked = g.Mark(row);
    // Selection is per row: every cell in the current row counts as selected.
    st.selected = cur.isValid() && cur.row() == index.row();
    st.focused = cur.isValid() && cur == index && g.hasFocus();
    painter->save();
    if (g.m_defaultDrawing) {
        QColor bg = Qt::white;
        // Background order: fixed columns use the button colour, goNoSelect stays white,
        // single-select paints the current row, and otherwise marked rows get the mark colour. In
        // multi-select mode the current row is not coloured.
        if (st.fixed)
            bg = option.palette.color(QPalette::Button);
        else if (g.m_options2 & goNoSelect)
            bg = Qt::white;
        else if (!(g.m_options2 & goMultiselect) && st.selected)
            bg = TExCustomStringgrid::SelectedColor();
        else if (st.marked)
            bg = TExCustomStringgrid::MarkedColor();
        painter->fillRect(option.rect, bg);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->setFont(option.font);
        const QRect r = option.rect.adjusted(2, 0, -2, 0);
        const QString text = g.Cells(col, row);
        const Qt::Alignment al = g.m_model->alignmentOf(col);
        // Multi-line texts are drawn whole; a single line is cut with an ellipsis to the cell
        // width less 2 pixels on each side.
        if (text.contains(QLatin1Char('\n'))) {
            painter->drawText(r, int(al), text);
        } else {
            const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, r.width());
            painter->drawText(r, int(al), shown);
        }
        // In multi-select mode the focused cell is shown only by a dotted frame.
        if (st.focused && (g.m_options2 & goMultiselect)) {
            QPen pen(option.palette.color(QPalette::WindowText), 1, Qt::DotLine);
            painter->setPen(pen);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }
    painter->restore();
    // The callback runs even when default drawing is off, over whatever was painted; save and
    // restore keep its painter changes from leaking out.
    if (g.OnDrawCell) {
        painter->save();
        g.OnDrawCell(g, col, row, *painter, option.rect, st);
        painter->restore();
    }
}

} // namespace kw
