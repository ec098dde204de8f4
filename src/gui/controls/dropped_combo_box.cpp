/*
 * Tracks one visit to the box with m_inside and m_entryText. focusInEvent starts a visit and
 * remembers the text. Losing focus (except to the list popup or another window), LeaveNow or Tab
 * ends the visit and runs CheckLeaving. CheckLeaving resolves typed text to an item and raises at
 * most one signal, then stores the new text so the same text does not fire again on the next
 * visit.
 */
#include "gui/controls/dropped_combo_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kw {

TDroppedComboBox::TDroppedComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // A typed name is a candidate for a new master entry, never silently added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
}

bool TDroppedComboBox::itemSelected() const
{
    const int i = currentIndex();
    // An item counts as selected only when the edit text equals that item's text exactly;
    // "harnstoff" typed over "Harnstoff" is not selected until CheckLeaving matches it.
    return i >= 0 && itemText(i) == currentText();
}

void TDroppedComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // Coming back from the list or from another window is not entering the box.
    if (!m_inside) {
        m_inside = true;
        m_entryText = currentText();
    }
}

void TDroppedComboBox::focusOutEvent(QFocusEvent* e)
{
    // The m_inside test keeps LeaveNow followed by the real focus loss from running the rules
    // twice.
    if (m_inside && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) {
        m_inside = false;
        CheckLeaving();
    }
    QComboBox::focusOutEvent(e);
}

void TDroppedComboBox::keyPressEvent(QKeyEvent* e)
{
    // Down without Ctrl or Shift opens the list instead of stepping to the next item.
    if (e->key() == Qt::Key_Down && !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        showPopup();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TDroppedComboBox::LeaveNow()
{
    if (!m_inside)
        return;
    m_inside = false;
    CheckLeaving();
}

bool TDroppedComboBox::focusNextPrevChild(bool next)
{
    // Runs the leaving rules before the base class picks the next control, so a control enabled by
    // a signal handler can still receive focus.
    LeaveNow();
    return QComboBox::focusNextPrevChild(next);
}

void TDroppedComboBox::CheckLeaving()
{
    const QString typed = currentText();
    // The first case-insensitive match wins: typed "harnstoff" selects "Harnstoff" and its exact
    // text is put back into the box.
    if (!itemSelected()) {
        const int n = count();
        int match = -1;
        for (int i = 0; i < n; ++i) {
            if (itemText(i).compare(typed, Qt::CaseInsensitive) == 0) {
                match = i;
                break;
            }
        }
        if (match >= 0) {
            setCurrentIndex(match);
            // setCurrentIndex may keep the typed text when the index did not change.
            if (currentText() != itemText(match))
                setEditText(itemText(match));
        } else {
            // Index -1 clears the edit text, so the typed text is written back.
            setCurrentIndex(-1);
            setEditText(typed);
        }
    }
    const QString text = currentText();
    if (!itemSelected()) {
        // A blank text or a text unchanged since entering raises no signal.
        if (!text.trimmed().isEmpty() && text != m_entryText) {
            m_entryText = text;
            Q_EMIT OnNeuesElement(text);
        }
        return;
    }
    // An empty list or empty text never raises OnDatenuebernahme.
    if (count() > 0 && !text.isEmpty() && text != m_entryText) {
        m_entryText = text;
        Q_EMIT OnDatenuebernahme(currentIndex(), text);
    }
}

} // namespace kw
