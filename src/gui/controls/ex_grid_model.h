/*
 * Exposes the grid's own row storage to Qt's view classes, holding no data of its own. The first
 * m_fixedRows grid rows become the horizontal header, stacked one line per fixed row, and the
 * remaining rows become model rows shifted down by m_fixedRows. Every read and write goes straight
 * to the grid through Cells and SetCells. Because of that, the grid must announce each change
 * through the public wrapper methods below, which reach Qt's protected begin/end calls and change
 * signals. The delegate keeps the same grid pointer for painting.
 */
#pragma once
// Internals of the extended grid: its table model (the data rows; the fixed rows are the header) and the
// delegate that paints the data cells. Only ex_stringgrid.cpp and ex_grid_model.cpp use them.

#include "gui/controls/ex_stringgrid.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace kw {

// The number a cell text begins with: "12.50 E", "-3", "1,5 ha", "1,234.50"; -infinity when there is none.
double gridLeadingNumber(const QString& text);

// The data rows of the grid as a table model; the fixed rows are its horizontal header.
class ExGridModel : public QAbstractTableModel {
public:
    explicit ExGridModel(TExCustomStringgrid* grid) : m_grid(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The table is flat, so a valid parent never has children.
        if (parent.isValid())
            return 0;
        // Grid rows minus header rows, e.g. 5 rows with 2 fixed gives 3 model rows; clamped at
        // zero if the grid holds fewer rows than m_fixedRows.
        return std::max(0, int(m_grid->m_rows.size()) - m_grid->m_fixedRows);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_grid->m_colCount;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        // Model row 0 is grid row m_fixedRows.
        const int row = index.row() + m_grid->m_fixedRows;
        // Display and edit text are the same raw cell text, so an editor opens with exactly what
        // was shown.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_grid->Cells(index.column(), row);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignmentOf(index.column()));
        return QVariant();
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        const int row = index.row() + m_grid->m_fixedRows;
        const QString text = value.toString();
        // Reporting success without writing keeps an unchanged edit from firing CellEdited.
        if (text == m_grid->Cells(index.column(), row))
            return true;
        m_grid->SetCells(index.column(), row, text);
        // The signal carries grid coordinates, header rows included; SetCells has already sent the
        // model's own change notice.
        Q_EMIT m_grid->CellEdited(index.column(), row);
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return QVariant();
        // The header text stacks the fixed rows, e.g. "Name" and "kg" become "Name\nkg"; with no
        // fixed rows it is empty.
        if (role == Qt::DisplayRole) {
            QStringList lines;
            for (int r = 0; r < m_grid->m_fixedRows; ++r)
                lines << m_grid->Cells(section, r);
            return lines.join(QLatin1Char('\n'));
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignmentOf(section));
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Columns left of m_fixedCols stay enabled but can be neither selected nor edited.
        if (index.column() < m_grid->m_fixedCols)
            return Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Editing also needs edit triggers, which the grid sets from the same goEditing option.
        if (m_grid->m_options & goEditing)
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Any code other than caCenter or caRight, caLeft included, aligns left; the text is
    // vertically centred in every case.
    Qt::Alignment alignmentOf(int col) const
    {
        switch (m_grid->ColAlignment(col)) {
        case caCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case caRight:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

    // Thin wrappers so the grid can announce changes (protected in the base class).
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void beginInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void endInsert() { endInsertRows(); }
    void beginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void endRemove() { endRemoveRows(); }
    void beginLayout() { Q_EMIT layoutAboutToBeChanged(); }
    void endLayout() { Q_EMIT layoutChanged(); }
    // Takes model coordinates; callers subtract m_fixedRows first.
    void cellChanged(int row, int col)
    {
        const QModelIndex i = index(row, col);
        Q_EMIT dataChanged(i, i, {Qt::DisplayRole});
    }
    void rowChanged(int row)
    {
        // Covers every column in one notice; the max keeps the range valid when columnCount() is
        // 0.
        Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)), {Qt::DisplayRole});
    }
    // Any header section may change when a fixed row changes, so all of them are announced.
    void headerChanged() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }

private:
    TExCustomStringgrid* m_grid;
};

class ExGridDelegate : public QStyledItemDelegate {
public:
    // Passing the grid as parent lets the grid's QObject tree delete the delegate.
    explicit ExGridDelegate(TExCustomStringgrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TExCustomStringgrid* m_grid;
};

} // namespace kw
