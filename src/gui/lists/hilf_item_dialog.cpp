/*
 * Implements the common frame of the list entry dialogs. The constructor only sets the caption and
 * modality. Derived constructors build their controls with the make* helpers, all parented to the
 * dialog, then call finishSetup, which filters every focusable child so that Enter moves focus
 * instead of pressing a button. makeTextEdit and loadText share a dynamic property that holds a
 * line edit's typing limit. The accept override applies the rule that a blank name turns OK into
 * Cancel.
 */
#include "gui/lists/hilf_item_dialog.h"

#include "gui/controls/num_edit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kw {

THilfItemDialog::THilfItemDialog(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(true);
}

QString THilfItemDialog::fieldText(const QLineEdit* edit, int width)
{
    // Trims before cutting, so outer spaces do not use up the width: "  Weizen " with width 4
    // gives "Weiz".
    return edit->text().trimmed().left(width);
}

namespace {
// Dynamic property name under which makeTextEdit stores the typing limit. loadText reads it,
// because the edit's own maxLength may already have been raised by an earlier load.
const char* const kTypedLimit = "kwTypedLimit";
}

void THilfItemDialog::loadText(QLineEdit* edit, const QString& text)
{
    const QVariant limit = edit->property(kTypedLimit);
    // Without the property (an edit not made by makeTextEdit), the current maxLength serves as the
    // limit.
    const int typed = limit.isValid() ? limit.toInt() : edit->maxLength();
    // Worked numbers: with a limit of 20, a 25-character text raises maxLength to 25. A later
    // 10-character text sets it back to 20, because the limit is read from the property.
    edit->setMaxLength(std::max<int>(typed, int(text.size())));
    edit->setText(text);
}

void THilfItemDialog::accept()
{
    // The derived dialog's name is judged trimmed, so a name of only spaces also ends the dialog
    // as Rejected.
    if (nameForOkRule().trimmed().isEmpty()) {
        QDialog::reject();
        return;
    }
    QDialog::accept();
}

QDialogButtonBox* THilfItemDialog::makeButtons()
{
    auto* box = new QDialogButtonBox(this);
    m_ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    // The box's signals go to this dialog's slots, so OK always passes through the overridden
    // accept.
    connect(box, &QDialogButtonBox::accepted, this, &THilfItemDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &THilfItemDialog::reject);
    return box;
}

void THilfItemDialog::finishSetup()
{
    // Buttons must not take Enter as a click: Enter only moves on.
    const auto buttons = findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        // With autoDefault and default both off, QDialog has no default button to click on Enter,
        // and the event filter gets Enter instead.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    const auto widgets = findChildren<QWidget*>();
    // Only widgets that exist at this call are filtered; a control created after finishSetup gets
    // no Enter navigation.
    for (QWidget* w : widgets) {
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    }
}

QGroupBox* THilfItemDialog::makeRadioBox(const QString& title, const QStringList& items, QButtonGroup*& group,
                                         const QList<int>& ids)
{
    auto* box = new QGroupBox(title, this);
    auto* lay = new QVBoxLayout(box);
    lay->setSpacing(2);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items.at(i), box);
        lay->addWidget(rb);
        // Missing ids fall back to the position: ids {10, 20} for three items give ids 10, 20 and
        // 2.
        group->addButton(rb, ids.isEmpty() ? i : ids.value(i, i));
    }
    return box;
}

TNumEdit* THilfItemDialog::makeMoneyEdit()
{
    auto* e = new TNumEdit(this);
    e->SetNumericType(ntCurrency);
    e->SetNachkomma(2);
    e->SetDigits(10);
    return e;
}

TNumEdit* THilfItemDialog::makeNumberEdit(int decimals, bool blankZero, bool positiveOnly)
{
    auto* e = new TNumEdit(this);
    e->SetNumericType(ntGeneral);
    e->SetNachkomma(decimals);
    // The mask has one leading digit and the chosen decimals: decimals 2 gives "0.00", decimals 0
    // gives "0".
    QString mask = QStringLiteral("0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    TMasks m;
    m.PositiveMask = mask;
    m.NegativeMask = mask;
    // For blankZero the zero mask is a quoted empty literal, so 0 displays blank; otherwise 0 uses
    // the same mask as other values.
    m.ZeroMask = blankZero ? QStringLiteral("\"\"") : mask;
    e->SetMasks(m);
    e->SetPositivOnly(positiveOnly);
    return e;
}

QLineEdit* THilfItemDialog::makeTextEdit(int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setMaxLength(maxLength);
    e->setProperty(kTypedLimit, maxLength);
    return e;
}

bool THilfItemDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Only plain Enter is taken over; Enter with Shift, Ctrl or another modifier reaches the
        // widget unchanged.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
            auto* w = qobject_cast<QWidget*>(watched);
            // Exempt widgets, and watched objects that are not widgets, get Enter through the base
            // filter.
            if (w && !m_enterExempt.contains(w)) {
                // An open drop-down list takes Enter as its choice.
                auto* combo = qobject_cast<QComboBox*>(w);
                if (combo && combo->view() && combo->view()->isVisible())
                    return false;
                focusNextChild();
                // Returning true consumes the key, so neither the widget nor the dialog sees the
                // Enter.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kw
