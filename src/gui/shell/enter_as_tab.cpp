#include "gui/shell/enter_as_tab.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractItemView>

namespace kw {

EnterAsTab::EnterAsTab(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {}

void EnterAsTab::watchChildren()
{
    const auto children = m_dialog->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
            || qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w))
            w->installEventFilter(this);
    }
}

void EnterAsTab::setTarget(QWidget* from, QWidget* to) { m_targets.append(qMakePair(from, to)); }

bool EnterAsTab::eventFilter(QObject* watched, QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(ev);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Buttons keep Enter: OK and Cancel must still be pressable from the keyboard.
    if (qobject_cast<QAbstractButton*>(w) && !w->inherits("QCheckBox") && !w->inherits("QRadioButton"))
        return false;
    for (const auto& t : m_targets)
        if (t.first == w) {
            t.second->setFocus(Qt::TabFocusReason);
            return true;
        }
    // Leaving the field first lets it commit its text (focus-out handlers run).
    // The widget's own parts (the text field inside an editable combo box) are no next control: their
    // focus leads straight back to the widget.
    QWidget* next = w ? w->nextInFocusChain() : nullptr;
    while (next && next != w
           && (!next->isEnabled() || !next->isVisible() || next->focusPolicy() == Qt::NoFocus
               || !(next->focusPolicy() & Qt::TabFocus) || !m_dialog->isAncestorOf(next) || w->isAncestorOf(next)))
        next = next->nextInFocusChain();
    if (next && next != w)
        next->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace kw
