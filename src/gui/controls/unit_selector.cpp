/*
 * Makes a list widget act as an in-place drop-down for choosing a unit. Folded, it holds one item,
 * m_shown, and is as tall as the neighbour in m_zuordnung or one line. On focus-in it refills with
 * the allowed units below eH, grows to fit and is raised over its siblings. On focus-out, except
 * for window or popup changes, takeSelection reads the selected item, folds back and emits
 * EinheitChanged when the unit differs. resizeEvent restores the unfolded height when a layout
 * pass shrinks it.
 */
#include "gui/controls/unit_selector.h"

#include "core/base/units.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace kw {

TEinheitAuswahl::TEinheitAuswahl(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setUniformItemSizes(true);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_einheiten = {eKg, eDt, eT};
    m_shown = unitShortName(m_einheit);
    fold();
}

int TEinheitAuswahl::itemHeight() const
{
    return fontMetrics().height() + 2;
}

int TEinheitAuswahl::foldedHeight() const
{
    // A visible neighbour gives its actual height; a hidden one gives its size hint clamped to its
    // own minimum and maximum.
    if (m_zuordnung)
        return m_zuordnung->isVisible() ? m_zuordnung->height()
                                        : std::clamp(m_zuordnung->sizeHint().height(), m_zuordnung->minimumHeight(),
                                                     m_zuordnung->maximumHeight());
    // Without a neighbour: one line plus 2 pixels of padding and the frame on both sides.
    return itemHeight() + 2 + 2 * frameWidth();
}

QSize TEinheitAuswahl::sizeHint() const
{
    // Wide enough for "Einh" plus margins and frame, and never below 30 pixels.
    const int w = std::max(30, fontMetrics().horizontalAdvance(QStringLiteral("Einh")) + 8 + 2 * frameWidth());
    return QSize(w, foldedHeight());
}

void TEinheitAuswahl::SetEinheit(int unit)
{
    // Indices outside the unit table are ignored and the display is left as it is.
    if (unit < 0 || unit >= kUnitCount)
        return;
    m_einheit = unit;
    m_shown = unitShortName(unit);
    if (m_unfolded) {
        // While unfolded, only the current row moves to the matching item; the folded text follows
        // on the next fold.
        for (int i = 0; i < count(); ++i)
            if (unitIndexOf(item(i)->text()) == unit)
                setCurrentRow(i);
    } else {
        fold();
    }
}

void TEinheitAuswahl::SetEinheiten(const QSet<int>& units)
{
    m_einheiten = units;
    if (m_unfolded)
        unfold();
}

void TEinheitAuswahl::SetZuordnung(QWidget* w)
{
    m_zuordnung = w;
    updateGeometry();
    if (!m_unfolded)
        fold();
}

void TEinheitAuswahl::fold()
{
    m_unfolded = false;
    clear();
    addItem(m_shown);
    // The one line fills the folded box, text centred like in a small edit field.
    item(0)->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The single item takes the inner folded height, but never less than one text line.
    item(0)->setSizeHint(QSize(1, std::max(itemHeight(), foldedHeight() - 2 * frameWidth())));
    clearSelection();
    // No current row, so leaving without choosing finds nothing selected.
    setCurrentRow(-1);
    // Visible: resized only when the height differs. Hidden: takes the whole size hint.
    if (isVisible() && height() != foldedHeight())
        resize(width(), foldedHeight());
    else if (!isVisible())
        resize(sizeHint());
    verticalScrollBar()->setValue(0);
}

void TEinheitAuswahl::unfold()
{
    m_unfolded = true;
    clear();
    int current = -1;
    // Units are listed in table order below eH, whatever the order of the set; units at eH or
    // above never appear.
    for (int u = 0; u < eH; ++u) {
        if (!m_einheiten.contains(u))
            continue;
        addItem(unitShortName(u));
        // Preselects only when m_shown is that unit's own name, so a "k-" display opens with
        // nothing selected.
        if (u == m_einheit && m_shown == unitShortName(u))
            current = count() - 1;
    }
    if (current >= 0)
        setCurrentRow(current);
    const int lines = std::max(1, count());
    // For example, 3 units with an item height of 16 and a frame of 1 give 3*16 + 4 + 2 = 54
    // pixels.
    m_unfoldedHeight = lines * itemHeight() + 4 + 2 * frameWidth();
    resize(width(), m_unfoldedHeight);
    raise();
}

void TEinheitAuswahl::resizeEvent(QResizeEvent* e)
{
    QListWidget::resizeEvent(e);
    // A layout pass of the dialog (a neighbouring label changing its text) puts the selector back into
    // its one-line slot; while it has the focus it stays unfolded.
    if (m_unfolded && height() != m_unfoldedHeight)
        QTimer::singleShot(0, this, [this] {
            if (m_unfolded && height() != m_unfoldedHeight) {
                resize(width(), m_unfoldedHeight);
                raise();
            }
        });
}

void TEinheitAuswahl::takeSelection()
{
    const QList<QListWidgetItem*> sel = selectedItems();
    // With no selection the text "k-" is kept. If the name maps to no unit, kg is reported while
    // the name stays shown.
    const QString name = sel.isEmpty() ? QStringLiteral("k-") : sel.first()->text();
    int unit = unitIndexOf(name);
    if (unit < 0)
        unit = eKg;
    const bool changed = unit != m_einheit;
    m_einheit = unit;
    m_shown = name;
    fold();
    if (changed)
        Q_EMIT EinheitChanged(unit);
}

void TEinheitAuswahl::focusInEvent(QFocusEvent* e)
{
    QListWidget::focusInEvent(e);
    if (!m_unfolded) {
        unfold();
        // The click that brought the focus only opens the list; it must not pick the unit under it.
        m_swallowPress = e->reason() == Qt::MouseFocusReason;
    }
}

void TEinheitAuswahl::focusOutEvent(QFocusEvent* e)
{
    QListWidget::focusOutEvent(e);
    if (m_unfolded && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        takeSelection();
}

void TEinheitAuswahl::mousePressEvent(QMouseEvent* e)
{
    if (m_swallowPress) {
        m_swallowPress = false;
        e->accept();
        return;
    }
    QListWidget::mousePressEvent(e);
}

void TEinheitAuswahl::mouseReleaseEvent(QMouseEvent* e)
{
    QListWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        Q_EMIT Click();
}

void TEinheitAuswahl::mouseDoubleClickEvent(QMouseEvent* e)
{
    QListWidget::mouseDoubleClickEvent(e);
    // Moving the focus on folds the list through focusOutEvent and takes the double-clicked unit.
    focusNextChild();
}

void TEinheitAuswahl::keyPressEvent(QKeyEvent* e)
{
    if (m_unfolded && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Enter confirms the same way, by leaving the selector.
        focusNextChild();
        return;
    }
    QListWidget::keyPressEvent(e);
}

} // namespace kw
