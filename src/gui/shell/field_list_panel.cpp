/*
 * Builds and runs the field list panel: a button row, the field grid and the selection side panel,
 * laid out in the constructor and shown or hidden by SetListMode. Fill stores each field as a row
 * object and writes only its number as text; paintCell draws every cell from the field through the
 * column map, and CompareRows sorts by the same logical columns. Mouse releases and Enter on the
 * grid reach eventFilter, which emits signals or passes a click to clickRow. In selection mode the
 * row marks feed recomputeSum, Alle and the crop box. Row 0 is the header and data rows start at
 * 1.
 */
#include "gui/shell/field_list_panel.h"

#include "core/store/harvest_year.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/controls/num_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace kw {

namespace {
// Indexed by logical column, not by grid column; ApplyColumnWidths places each text on the grid
// column that the map assigns to it.
const char* const kHeaders[FieldListPanel::LogicalColumns] = {"Sys", "Num", "Name", "Teil", "Frucht", "Sorte", " ha"};
// The last grid column holds the "[+]" menu cell, and column 0 holds the mark box. Logical columns
// can only occupy the grid columns in between.
constexpr int kLastCol = FieldListPanel::GridColumns - 1;
// Index 0 of the crop box; choosing it clears every mark instead of toggling a crop.
const QString kReset = QStringLiteral(" -- rücksetzen --");

// Byte by byte, the shorter text first when it is the start of the other.
int compareBytes(const QByteArray& a, const QByteArray& b)
{
    // Compares only the common prefix; when that prefix is empty, memcmp is skipped. Example:
    // "Acker" and "Ackerland" match on 5 bytes, so the shorter one sorts first and the result is
    // -1.
    const auto n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.constData(), b.constData(), std::size_t(n)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
// Three-way result (-1, 0, 1) for the numeric sort columns, so they use the same convention as
// compareBytes.
template <class T> int cmp(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& hint = {})
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(false);
    b->setFixedWidth(22);
    // Tool buttons take no focus, so clicking them leaves keyboard focus on the grid or the year
    // box.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

const char* FieldListPanel::HeaderText(int logical)
{
    // An index outside 0..6 yields an empty text instead of reading past the table.
    return logical >= 0 && logical < LogicalColumns ? kHeaders[logical] : "";
}

FieldListPanel::FieldListPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SchlagPanel"));
    m_toggle = toolButton(this, QStringLiteral(">"));
    m_plus = toolButton(this, QStringLiteral("+"));
    m_yearBack = toolButton(this, QStringLiteral("<"), QStringLiteral("Jahr zurück"));
    m_yearForward = toolButton(this, QStringLiteral(">"), QStringLiteral("Jahr vor"));
    m_jahr = new QSpinBox(this);
    m_jahr->setObjectName(QStringLiteral("NE_Jahr"));
    m_jahr->setRange(1, 9999);
    m_jahr->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_jahr->setAlignment(Qt::AlignRight);
    m_jahr->setFixedWidth(52);
    // Without keyboard tracking, the spin box does not report a new value for each digit typed.
    // Year changes reach the window through editingFinished (yearEntered).
    m_jahr->setKeyboardTracking(false);

    m_grid = new TExStringgrid(this);
    m_grid->setObjectName(QStringLiteral("SchlagGrid"));
    m_grid->SetColCount(GridColumns);
    m_grid->SetFixedRows(1);
    // A header row plus one data row, so even an empty list has a row to paint.
    m_grid->SetRowCount(2);
    m_grid->SetOptions(goRowSelect | goColSizing);
    m_grid->SetOptions2(goHeadsort);
    // With default drawing off, each cell is painted entirely by paintCell from the row's field.
    m_grid->SetDefaultDrawing(false);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->OnDrawCell = [this](TExCustomStringgrid&, int col, int row, QPainter& p, const QRect& r,
                                const TGridDrawState& st) { paintCell(col, row, p, r, st.selected); };
    // Header sorting calls CompareRows with the clicked grid column, so the order follows the
    // logical column shown there.
    m_grid->OnCompare = [this](TExCustomStringgrid&, int col, int a, int b) { return CompareRows(col, a, b); };
    // The viewport filter sees mouse releases on cells, and the grid filter sees Enter.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);
    top->addWidget(m_toggle);
    top->addWidget(m_plus);
    top->addStretch();
    top->addWidget(m_yearBack);
    top->addWidget(m_jahr);
    top->addWidget(m_yearForward);
    m_listArea = new QWidget(this);
    auto* listLay = new QVBoxLayout(m_listArea);
    listLay->setContentsMargins(0, 0, 0, 0);
    listLay->addWidget(m_grid);

    m_sammel = new QWidget(this);
    m_sammel->setObjectName(QStringLiteral("Panel_Sammel"));
    m_sammel->setFixedWidth(150);
    auto* sl = new QVBoxLayout(m_sammel);
    sl->setContentsMargins(4, 0, 4, 0);
    m_alle = new QPushButton(QStringLiteral("Alle"), m_sammel);
    m_frucht = new QComboBox(m_sammel);
    m_frucht->setObjectName(QStringLiteral("CB_Frucht"));
    m_sum = new TNumEdit(m_sammel);
    m_sum->SetNumericType(ntGeneral);
    m_sum->SetNachkomma(2);
    m_sum->SetMasks({QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")});
    m_sum->setReadOnly(true);
    m_count = new TNumEdit(m_sammel);
    m_count->SetNumericType(ntInteger);
    m_count->setReadOnly(true);
    m_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), m_sammel);
    m_start = new QPushButton(QStringLiteral("Start"), m_sammel);
    sl->addWidget(m_alle);
    sl->addWidget(new QLabel(QStringLiteral("Frucht;"), m_sammel));
    sl->addWidget(m_frucht);
    auto* sumRow = new QHBoxLayout;
    sumRow->addWidget(m_sum);
    sumRow->addWidget(new QLabel(QStringLiteral("ha"), m_sammel));
    sl->addLayout(sumRow);
    auto* cntRow = new QHBoxLayout;
    cntRow->addWidget(m_count);
    cntRow->addWidget(new QLabel(QStringLiteral("Schläge"), m_sammel));
    sl->addLayout(cntRow);
    sl->addStretch();
    sl->addWidget(m_abbrechen);
    sl->addWidget(m_start);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_listArea, 1);
    body->addWidget(m_sammel);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    root->addLayout(top);
    root->addLayout(body, 1);

    connect(m_toggle, &QToolButton::clicked, this, &FieldListPanel::toggleClicked);
    connect(m_plus, &QToolButton::clicked, this, &FieldListPanel::plusClicked);
    connect(m_yearBack, &QToolButton::clicked, this, [this] { Q_EMIT yearStep(-1); });
    connect(m_yearForward, &QToolButton::clicked, this, [this] { Q_EMIT yearStep(1); });
    connect(m_jahr, &QSpinBox::editingFinished, this, &FieldListPanel::yearEntered);
    connect(m_grid, &TExCustomStringgrid::DblClick, this, [this](int, int row) { Q_EMIT rowActivated(row, false); });
    connect(m_alle, &QPushButton::clicked, this, &FieldListPanel::Alle);
    connect(m_frucht, &QComboBox::activated, this, &FieldListPanel::chooseCrop);
    connect(m_start, &QPushButton::clicked, this, &FieldListPanel::startClicked);
    connect(m_abbrechen, &QPushButton::clicked, this, &FieldListPanel::abbrechenClicked);

    // Header cells start empty; ApplyColumnWidths then writes the texts of the mapped columns.
    for (int c = 0; c < GridColumns; ++c)
        m_grid->SetCells(c, 0, QString());
    ApplyColumnWidths();
    // The panel starts collapsed to the width of the toggle button.
    SetListMode(0);
}

// ---- contents ------------------------------------------------------------------------------------------

void FieldListPanel::Fill(const TOSchlaege* year, bool showParked)
{
    m_grid->BeginUpdate();
    // Shrinking to header plus one row before clearing drops the rows of the previous year.
    m_grid->SetRowCount(2);
    m_grid->ClearCells();
    int row = 1;
    if (year) {
        std::vector<TSchlag5*> shown;
        shown.reserve(std::size_t(year->Count()));
        for (const auto& f : *year)
            if (showParked || !f->Geparkt())
                shown.push_back(f.get());
        // At least one data row is kept, so a year with no shown field still gets 2 rows in all.
        m_grid->SetRowCount(1 + std::max<int>(1, int(shown.size())));
        for (TSchlag5* f : shown) {
            // Only the number is stored as text; every visible cell is painted from the row
            // object.
            m_grid->SetCells(0, row, QString::number(f->SchlagNr()));
            m_grid->SetRowObject(row, f);
            ++row;
        }
    }
    m_grid->EndUpdate();
    // RowCount is at least 2 here, so the cursor always lands on the first data row.
    if (m_grid->RowCount() > 1)
        m_grid->SetRow(1);
    // The marked totals restart at zero because the rows now hold other fields.
    m_markedArea = 0;
    m_markedCount = 0;
    m_grid->viewport()->update();
}

void FieldListPanel::Clear() { Fill(nullptr, false); }

TSchlag5* FieldListPanel::fieldAt(int row) const
{
    // Row 0 (the header) and rows outside the grid yield nullptr; callers rely on this to skip
    // non-field rows.
    return row >= 1 && row < m_grid->RowCount() ? m_grid->RowObjectAs<TSchlag5>(row) : nullptr;
}

TSchlag5* FieldListPanel::currentField() const { return fieldAt(m_grid->Row()); }

int FieldListPanel::rowOf(const TSchlag5* field) const
{
    // A linear search; -1 when the field is not listed, for example a parked field hidden by Fill.
    for (int r = 1; r < m_grid->RowCount(); ++r)
        if (m_grid->RowObject(r) == field)
            return r;
    return -1;
}

int FieldListPanel::dataRowCount() const
{
    int n = 0;
    // Counts only rows with a field, so the filler row of an empty list counts as 0.
    for (int r = 1; r < m_grid->RowCount(); ++r)
        n += fieldAt(r) != nullptr;
    return n;
}

QString FieldListPanel::cellText(const TSchlag5& f, int logical) const
{
    switch (logical) {
    case 0: return QString::number(f.SchlagNr());
    case 1: return QString::number(f.Nummer());
    case 2: return f.Name();
    case 3: return QString::number(f.Teil());
    case 4: return f.AnbauFrucht();
    case 5: return f.Sorte();
    // Pads to 8 characters with m_areaDecimals decimals. Example: 12.5 ha with 2 decimals gives "
    // 12.50".
    case 6: return QString::asprintf("%8.*f", m_areaDecimals, f.Flaeche());
    default: return {};
    }
}

void FieldListPanel::paintCell(int col, int row, QPainter& p, const QRect& r, bool selected)
{
    const TSchlag5* f = fieldAt(row);
    const QPalette& pal = palette();
    QColor bg = pal.color(QPalette::Base);
    if (f) {
        // The selection colour appears only outside selection mode. In selection mode a marked row
        // gets the mark colour, unless its field is parked.
        if (selected && !selectionMode())
            bg = TExCustomStringgrid::SelectedColor();
        else if (selectionMode() && m_grid->Mark(row) && !f->Geparkt())
            bg = TExCustomStringgrid::MarkedColor();
    }
    p.fillRect(r, bg);
    if (!f)
        return;
    // Parked fields are drawn in gray, except for the "[+]" menu cell.
    p.setPen(f->Geparkt() && col != kLastCol ? QColor(Qt::gray) : pal.color(QPalette::WindowText));
    QString text;
    // Column 0 shows a text mark box only in selection mode and is blank otherwise.
    if (col == 0)
        text = selectionMode() ? (m_grid->Mark(row) ? QStringLiteral("[X]") : QStringLiteral("[  ]")) : QString();
    else if (col == kLastCol)
        text = QStringLiteral("[+]");
    else
        for (int k = 0; k < LogicalColumns; ++k)
            if (m_columnMap[std::size_t(k)] == col) {
                text = cellText(*f, k);
                break;
            }
    if (text.isEmpty())
        return;
    // The area is formatted to a fixed width; with a proportional font only right alignment keeps the
    // decimal points under each other.
    if (col > 0 && col < kLastCol && logicalColumn(col) == 6)
        p.drawText(r.adjusted(2, 2, -2, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text.trimmed());
    else
        p.drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// ---- columns and modes ---------------------------------------------------------------------------------

void FieldListPanel::ApplyColumnWidths()
{
    // Column 0 gets width 25 in selection mode and -1 otherwise, the same value used for unused
    // columns.
    m_grid->SetColWidths(0, selectionMode() ? 25 : -1);
    // Every middle column is reset first, so a column the map no longer uses does not keep an old
    // header or width.
    for (int c = 1; c < kLastCol; ++c) {
        m_grid->SetCells(c, 0, QString());
        m_grid->SetColWidths(c, -1);
    }
    for (int k = 0; k < LogicalColumns; ++k) {
        const int v = m_columnMap[std::size_t(k)];
        const int col = std::abs(v);
        // Uses the absolute value: the default map's -1 for "Sys" lands on grid column 1, gets its
        // header written, and still gets width -1 because v is below 1.
        if (col < 1 || col >= kLastCol)
            continue;
        m_grid->SetCells(col, 0, QString::fromLatin1(kHeaders[k]));
        // The widths suit the classic 8-point dialog font; a larger font still shows the whole header.
        const int header = m_grid->horizontalHeader()->fontMetrics().horizontalAdvance(QString::fromLatin1(kHeaders[k])) + 8;
        // The width is the larger of the configured width and the header text plus 8 px. Example:
        // " ha" gets 64 unless its header text is wider.
        m_grid->SetColWidths(col, v < 1 ? -1 : std::max(ColumnWidths[std::size_t(k)], header));
    }
    m_grid->SetColWidths(kLastCol, 25);
}

void FieldListPanel::SetListMode(int mode)
{
    // Mode 0 is collapsed, mode 1 shows the list, and mode 2 shows the list plus Panel_Sammel
    // (selection mode).
    m_mode = mode;
    m_sammel->setVisible(mode == 2);
    // Column 0 is reset for every mode and widened to 25 only below, in mode 2.
    m_grid->SetColWidths(0, -1);
    const bool shown = mode != 0;
    m_listArea->setVisible(shown);
    m_yearBack->setVisible(shown);
    m_yearForward->setVisible(shown);
    m_jahr->setVisible(shown);
    m_plus->setVisible(shown);
    m_toggle->setText(shown ? QStringLiteral("<") : QStringLiteral(">"));
    if (!shown) {
        // When collapsed, the panel is only as wide as the toggle button.
        setFixedWidth(m_toggle->width());
        return;
    }
    if (mode == 2) {
        m_grid->SetColWidths(0, 25);
        // The crop box is rebuilt on each entry into selection mode, from the fields listed at
        // that moment.
        fillCropBox();
    }
    int width = 0;
    for (int c = 0; c < GridColumns; ++c)
        width += m_grid->isColumnHidden(c) ? -1 : m_grid->ColWidths(c);
    width += 31;
    if (mode == 2)
        width += m_sammel->width();
    setFixedWidth(width);
    m_grid->viewport()->update();
    m_grid->setFocus();
}

int FieldListPanel::logicalColumn(int gridCol) const
{
    // Searches by absolute value, so a hidden column is found and answered with -1. Grid columns
    // outside the map return themselves: column 0 gives 0 and sorts by SchlagNr, while kLastCol
    // gives 8, which CompareRows leaves unsorted.
    for (int k = 0; k < LogicalColumns; ++k)
        if (std::abs(m_columnMap[std::size_t(k)]) == gridCol)
            return m_columnMap[std::size_t(k)] < 0 ? -1 : k;
    return gridCol;
}

int FieldListPanel::CompareRows(int gridCol, int rowA, int rowB) const
{
    const TSchlag5* a = fieldAt(rowA);
    const TSchlag5* b = fieldAt(rowB);
    // Rows without a field compare as equal, which keeps their position relative to the others.
    if (!a || !b)
        return 0;
    switch (logicalColumn(gridCol)) {
    case 0: return cmp(a->SchlagNr(), b->SchlagNr());
    case 1: return cmp(a->Nummer(), b->Nummer());
    case 2: {
        // Compares raw bytes, not locale order; equal names fall back to the part number.
        const int c = compareBytes(a->NameRaw(), b->NameRaw());
        return c != 0 ? c : cmp(a->Teil(), b->Teil());
    }
    case 3: return cmp(a->Teil(), b->Teil());
    case 4: {
        // Equal crops fall back to the variety.
        const int c = compareBytes(a->AnbauFruchtRaw(), b->AnbauFruchtRaw());
        return c != 0 ? c : compareBytes(a->SorteRaw(), b->SorteRaw());
    }
    case 5: return compareBytes(a->SorteRaw(), b->SorteRaw());
    case 6: return cmp(a->Flaeche(), b->Flaeche());
    default: return 0;
    }
}

// ---- selection mode ------------------------------------------------------------------------------------

void FieldListPanel::clickRow(int gridCol, int row, Qt::KeyboardModifiers mods)
{
    const int last = m_grid->RowCount() - 1;
    if (selectionMode() && fieldAt(row)) {
        // A Ctrl-click or a click on the mark box toggles one row. A plain click replaces all
        // marks with this row, and a Shift-click also marks the span from AnchorRow.
        if ((mods & Qt::ControlModifier) || gridCol == 0) {
            m_grid->SetMark(row, !m_grid->Mark(row));
        } else {
            m_grid->ClearMarks();
            m_grid->SetMark(row, true);
            if (mods & Qt::ShiftModifier) {
                // The anchor is clamped to 1..last, so an anchor left over from a longer list
                // stays in range. Example: anchor 3 and a Shift-click on row 7 mark rows 3 to 7.
                const int anchor = std::clamp(AnchorRow, 1, std::max(1, last));
                for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
                    m_grid->SetMark(r, true);
            }
        }
        recomputeSum();
    }
    // The anchor moves on every click, even outside selection mode, so a later Shift-click extends
    // from here.
    AnchorRow = row;
    m_grid->viewport()->update();
}

void FieldListPanel::recomputeSum()
{
    m_markedArea = 0;
    m_markedCount = 0;
    // Both totals are rebuilt from scratch from the marks, not updated step by step.
    for (int r = 1; r < m_grid->RowCount(); ++r)
        if (m_grid->Mark(r)) {
            if (const TSchlag5* f = fieldAt(r))
                m_markedArea += f->Flaeche();
            ++m_markedCount;
        }
    m_sum->SetWert(m_markedArea);
    m_count->SetWert(m_markedCount);
    m_grid->viewport()->update();
}

void FieldListPanel::Alle()
{
    // Deselects the crop box, so it does not suggest a crop filter that is no longer in force.
    m_frucht->setCurrentIndex(-1);
    bool all = true;
    for (int r = 1; r < m_grid->RowCount() && all; ++r) {
        const TSchlag5* f = fieldAt(r);
        // all stays true only while every field row is marked or parked.
        all = !f || m_grid->Mark(r) || f->Geparkt();
    }
    for (int r = 1; r < m_grid->RowCount(); ++r) {
        const TSchlag5* f = fieldAt(r);
        // When everything was marked, all marks clear; otherwise every unparked field is marked.
        // Example: with 2 of 3 unparked fields marked, Alle marks the third, and a second press
        // clears all.
        m_grid->SetMark(r, !all && f && !f->Geparkt());
    }
    recomputeSum();
}

void FieldListPanel::chooseCrop(int index)
{
    if (index < 0)
        return;
    if (index == 0) {
        m_grid->ClearMarks();
        m_frucht->setCurrentIndex(-1);
    } else {
        const QString crop = m_frucht->itemText(index);
        for (int r = 1; r < m_grid->RowCount(); ++r)
            if (const TSchlag5* f = fieldAt(r); f && f->AnbauFrucht() == crop)
                m_grid->SetMark(r, !m_grid->Mark(r));
    }
    recomputeSum();
}

void FieldListPanel::fillCropBox()
{
    m_frucht->clear();
    m_frucht->addItem(kReset);
    for (int r = 1; r < m_grid->RowCount(); ++r) {
        const TSchlag5* f = fieldAt(r);
        if (!f)
            continue;
        const QString crop = f->AnbauFrucht();
        // Blank crop names are not offered.
        if (crop.trimmed().isEmpty())
            continue;
        bool known = false;
        int pos = m_frucht->count();
        for (int i = 0; i < m_frucht->count(); ++i) {
            // Insertion into a case-insensitive sorted list: pos is the first entry that sorts
            // after the crop. Example: with entries (reset, "Mais", "Weizen"), "Raps" goes in at
            // index 2; a name matching an entry in any case is skipped.
            const int c = QString::compare(crop, m_frucht->itemText(i), Qt::CaseInsensitive);
            if (c == 0) {
                known = true;
                break;
            }
            if (c < 0 && pos == m_frucht->count())
                pos = i;
        }
        if (!known)
            m_frucht->insertItem(pos, crop);
    }
    // No crop appears selected after filling, so activating any entry triggers chooseCrop.
    m_frucht->setCurrentIndex(-1);
}

std::vector<TSchlag5*> FieldListPanel::markedFields() const
{
    std::vector<TSchlag5*> out;
    for (int r = 1; r < m_grid->RowCount(); ++r)
        if (m_grid->Mark(r))
            if (TSchlag5* f = fieldAt(r))
                out.push_back(f);
    return out;
}

bool FieldListPanel::eventFilter(QObject* watched, QEvent* ev)
{
    if (watched == m_grid && ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        // Enter on the grid is consumed and reported with byEnter true, unlike a double click.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            Q_EMIT rowActivated(m_grid->Row(), true);
            return true;
        }
    }
    if (watched == m_grid->viewport() && ev->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(ev);
        // Other mouse buttons pass through to the grid unchanged.
        if (me->button() != Qt::LeftButton)
            return false;
        int col = -1, row = -1;
        m_grid->MouseToCell(me->position().toPoint(), col, row);
        m_grid->viewport()->update();
        // Clicks on the header or on rows without a field reach the grid with no signal.
        if (row < 1 || !fieldAt(row))
            return false;
        Q_EMIT rowClicked(row);
        // The "[+]" cell moves the anchor and asks for the field menu but leaves the marks
        // unchanged.
        if (col == kLastCol) {
            AnchorRow = row;
            Q_EMIT fieldMenuRequested(row, me->globalPosition().toPoint());
            return false;
        }
        clickRow(col, row, me->modifiers());
    }
    // Returning false lets the grid's own release handling run after the marks have been updated.
    return false;
}

} // namespace kw
