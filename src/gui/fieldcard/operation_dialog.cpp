/*
 * Provides the shared base of the operation entry dialogs and the working copies of master lists
 * that fill their name boxes. TWorkingList::Build copies each active entry of one kind and keeps a
 * pointer to the list entry in Quelle, so edits to the copies stay local while the source stays
 * reachable. TOperationDialog builds the date, part-area and bulk controls; a subclass places them
 * with addCommonRow, then calls setAreaLimits or showBulk, and overrides incompleteMessage and
 * updateDivisors. The base calls updateDivisors when the area changes and calls incompleteMessage
 * on OK. accept runs its checks in a fixed order, while showEvent and eventFilter settle tab
 * order, label buddies and Enter handling once the layout is final.
 */
#include "gui/fieldcard/operation_dialog.h"

#include "gui/controls/dropped_combo_box.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/fieldcard/operation_calc.h"
#include "core/lists/crop_entry.h"
#include "core/lists/fertiliser_entry.h"
#include "core/lists/hilfsliste.h"
#include "core/lists/machine_entry.h"
#include "core/lists/other_entry.h"
#include "core/lists/plant_protection_entry.h"
#include "gui/controls/num_edit.h"
#include "gui/fieldcard/date_stage_box.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kw {

template <class E>
void TWorkingList<E>::Build(const toHilfsliste& list)
{
    m_items.clear();
    for (int i = 0; i < list.Count(); ++i) {
        tOBaseListe* src = list.at(i);
        // dynamic_cast skips entries of other kinds held in the same list, and inactive entries
        // are left out too, so neither ever appears in a name box.
        auto* typed = dynamic_cast<E*>(src);
        if (!typed || !typed->Aktiv())
            continue;
        auto copy = std::make_unique<E>();
        typed->CopyTo(*copy);
        // Quelle points at the master list entry, not at the copy, so anything written through it
        // changes the list entry itself.
        copy->Quelle = src;
        m_items.push_back(std::move(copy));
    }
}

template <class E>
QString TWorkingList<E>::DisplayName(const E& e)
{
    // if constexpr compiles only the branch that matches E, so entry types other than toMAS need
    // no Maschine member.
    if constexpr (std::is_same_v<E, toMAS>)
        return e.Maschine();
    else
        return e.Name();
}

template <class E>
E* TWorkingList<E>::Find(const QString& name) const
{
    for (const auto& e : m_items)
        if (DisplayName(*e) == name)
            return e.get();
    return nullptr;
}

template <class E>
QStringList TWorkingList<E>::Names() const
{
    QStringList out;
    for (const auto& e : m_items)
        out << DisplayName(*e);
    return out;
}

// The template bodies live in this file, so only these five entry types can be used with
// TWorkingList.
template class TWorkingList<toDNG>;
template class TWorkingList<tOPSM>;
template class TWorkingList<toFRT>;
template class TWorkingList<toMAS>;
template class TWorkingList<toSOL>;

void operationError(const QString& text) { showUserMessage(MessageKind::Error, text, MessageButtons::Ok); }

TOperationDialog::TOperationDialog(const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    m_date = new TDateStageBox(this);
    m_teilflaeche = new QCheckBox(QStringLiteral("Teilfläche"), this);
    m_teilflaeche->setToolTip(QStringLiteral("Bearbeitung eines Teilstücks"));
    m_workedArea = new TNumEdit(this);
    m_workedArea->SetNumericType(ntGeneral);
    m_workedArea->SetNachkomma(4);
    m_workedArea->SetMasks({QStringLiteral("0.0000"), QString(), QString()});
    m_workedArea->SetPositivOnly(true);
    m_workedArea->setToolTip(QStringLiteral("bearbeitete Fläche"));
    m_haLabel = new QLabel(QStringLiteral("ha"), this);
    m_schlaegeLabel = new QLabel(QStringLiteral("Schläge"), this);
    m_fieldCount = new TNumEdit(this);
    m_fieldCount->SetNumericType(ntInteger);
    m_fieldCount->setReadOnly(true);
    m_schlaegeLabel->hide();
    m_fieldCount->hide();
    // The worked area is editable only while the part-area box is ticked.
    m_workedArea->setEnabled(false);
    // In bulk mode the box is hidden and the area is fixed, so toggles are ignored. Outside bulk
    // mode, unticking resets the worked area to the full field area so no stale part value is
    // kept.
    connect(m_teilflaeche, &QCheckBox::toggled, this, [this](bool on) {
        if (m_bulk)
            return;
        m_workedArea->setEnabled(on);
        if (!on)
            m_workedArea->SetWert(m_fieldArea);
        updateDivisors();
    });
    // Every change of the worked area changes the per-hectare divisors that the subclass computes.
    connect(m_workedArea, &TNumEdit::WertChanged, this, [this] { updateDivisors(); });
    m_date->SetDate(today());
}

TOperationDialog::~TOperationDialog() = default;

double TOperationDialog::EffectiveArea() const
{
    // Bulk entry always uses the read-only worked area, which showBulk set to the area passed in
    // for all fields.
    if (m_bulk)
        return m_workedArea->Wert();
    return m_teilflaeche->isChecked() ? m_workedArea->Wert() : m_fieldArea;
}

void TOperationDialog::addCommonRow(QGridLayout* grid, int row)
{
    auto* dl = new QLabel(QStringLiteral("&Datum"), this);
    dl->setBuddy(m_date);
    grid->addWidget(dl, row, 0);
    grid->addWidget(m_date, row, 1, 1, 2);
    auto* area = new QHBoxLayout;
    area->addWidget(m_schlaegeLabel);
    area->addWidget(m_fieldCount);
    area->addWidget(m_teilflaeche);
    area->addWidget(m_workedArea);
    area->addWidget(m_haLabel);
    area->addStretch(1);
    grid->addLayout(area, row, 3, 1, -1);
}

QDialogButtonBox* TOperationDialog::makeButtons()
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(box, &QDialogButtonBox::accepted, this, &TOperationDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TOperationDialog::reject);
    return box;
}

void TOperationDialog::setAreaLimits(double area, double minimum)
{
    m_fieldArea = area;
    // Validation is switched off while max, min and value change one after the other, so an
    // intermediate state cannot reject the value. It is switched back on only outside bulk mode.
    m_workedArea->SetValidate(false);
    m_workedArea->SetMax(area);
    m_workedArea->SetMin(minimum);
    double w = m_workedArea->Wert();
    // A worked area below 0.0001, or an unticked box, falls back to the full area. For example,
    // with area 3.5 and the box unticked the value becomes 3.5; with the box ticked and 1.2
    // entered it becomes clampWorkedArea(1.2, 3.5).
    if (w < 0.0001 || !m_teilflaeche->isChecked())
        w = area;
    m_workedArea->SetWert(clampWorkedArea(w, area));
    m_workedArea->SetValidate(!m_bulk);
    updateDivisors();
}

void TOperationDialog::showBulk(int fieldCount, double area)
{
    // m_bulk is set first so that the toggled handler ignores the setChecked(false) below and
    // leaves the worked area alone.
    m_bulk = true;
    m_teilflaeche->setChecked(false);
    m_teilflaeche->hide();
    m_schlaegeLabel->show();
    m_fieldCount->show();
    m_fieldCount->SetWert(fieldCount);
    m_workedArea->SetValidate(false);
    m_workedArea->SetMax(area);
    m_workedArea->SetWert(area);
    // The field is read-only but enabled, so the summed area stays plainly readable without being
    // editable.
    m_workedArea->setReadOnly(true);
    m_workedArea->setEnabled(true);
    m_workedArea->show();
    m_haLabel->show();
    m_fieldArea = area;
    m_date->SetDate(today());
}

void TOperationDialog::takeDateAndGruppe(bool inUse, double datum, int stadium, double gruppe)
{
    if (inUse) {
        m_date->SetDayNumber(datum);
        m_date->SetStadium(stadium);
        m_gruppe = gruppe;
    } else {
        m_date->SetDate(today());
        // A record not yet in use gets today's date and a fresh Gruppe from newGruppe instead of
        // stored values.
        m_gruppe = newGruppe();
    }
}

void TOperationDialog::setPartArea(bool on, double worked)
{
    m_teilflaeche->setChecked(on);
    m_workedArea->setEnabled(on);
    // A worked value of zero or less keeps whatever the edit already holds.
    if (on && worked > 0)
        m_workedArea->SetWert(clampWorkedArea(worked, m_fieldArea));
}

// Each failing check returns early and leaves the dialog open; only when all of them pass does
// QDialog::accept close it.
void TOperationDialog::accept()
{
    // A field still being typed counts as left.
    if (auto* num = qobject_cast<TNumEdit*>(QApplication::focusWidget()))
        if (!num->CommitText())
            return;
    // dateProblem checks the date against m_year, and an empty text means the date is accepted.
    const QString dateMsg = dateProblem(m_date->Date(), m_year);
    if (!dateMsg.isEmpty()) {
        operationError(dateMsg);
        m_date->setFocus();
        return;
    }
    const QString msg = incompleteMessage();
    if (!msg.isEmpty()) {
        operationError(msg);
        return;
    }
    if (m_bulk) {
        // In bulk mode, Yes posts the entry, No closes the dialog as rejected so nothing is taken,
        // and Cancel returns to editing.
        const MessageResult r = showUserMessage(MessageKind::Confirmation, QStringLiteral("Sammeleingabe verbuchen?"),
                                                MessageButtons::YesNoCancel);
        if (r == MessageResult::Cancel)
            return;
        if (r == MessageResult::No) {
            reject();
            return;
        }
    }
    QDialog::accept();
}

void TOperationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The tab chains are applied only on the first show; a later show keeps the order already set.
    if (!m_tabChainsSet) {
        m_tabChainsSet = true;
        for (const QList<QWidget*>& chain : m_tabChains)
            for (qsizetype i = 1; i < chain.size(); ++i)
                QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
    // A label with a mnemonic belongs to the first input control to its right in the same row; without a
    // buddy Qt would print the "&" itself.
    const auto labels = findChildren<QLabel*>();
    const auto inputs = findChildren<QWidget*>();
    for (QLabel* label : labels) {
        if (label->buddy() || !label->text().contains(QLatin1Char('&')))
            continue;
        // Geometry is mapped to dialog coordinates so that labels and inputs from different nested
        // layouts can be compared.
        const QRect lr(label->mapTo(this, QPoint(0, 0)), label->size());
        QWidget* best = nullptr;
        int bestX = 0;
        for (QWidget* w : inputs) {
            // Skips controls that cannot take focus, other labels, separate windows, widgets
            // hidden inside the dialog, and widgets that forward their focus to another widget.
            if (w == label || w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(w) || w->isWindow()
                || !w->isVisibleTo(this) || w->focusProxy())
                continue;
            // A child that is its parent's focus proxy is replaced by that parent, so the buddy
            // becomes the whole composite control.
            if (w->parentWidget() && w->parentWidget()->focusProxy() == w)
                w = w->parentWidget();
            const QRect wr(w->mapTo(this, QPoint(0, 0)), w->size());
            const int cy = wr.center().y();
            // An input qualifies only if it starts right of the label's right edge and its
            // vertical centre lies within the label's height. For example, a label spanning y 10
            // to 30 accepts an edit centred at y 20 but not one centred at y 35. The leftmost
            // qualifying input wins.
            if (wr.left() < lr.right() || cy < lr.top() || cy > lr.bottom())
                continue;
            if (!best || wr.left() < bestX) {
                best = w;
                bestX = wr.left();
            }
        }
        if (best)
            label->setBuddy(best);
        else
            label->setText(label->text().remove(QLatin1Char('&')));
    }
}

void TOperationDialog::installEnterFilter()
{
    const auto children = findChildren<QWidget*>();
    for (QWidget* w : children)
        if (!qobject_cast<QAbstractButton*>(w))
            w->installEventFilter(this);
}

bool TOperationDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
            auto* w = qobject_cast<QWidget*>(watched);
            // An open combo popup needs Enter to pick its highlighted item.
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view()->isVisible())
                return false;
            // A grid's cell editor passes Enter on to the grid's viewport: there it commits the cell.
            if (qobject_cast<QAbstractItemView*>(w) || (w && qobject_cast<QAbstractItemView*>(w->parentWidget())))
                return false;
            // A name box takes its entry first: what the entry enables is then not skipped.
            for (QWidget* p = w; p && p != this; p = p->parentWidget())
                if (auto* box = qobject_cast<TDroppedComboBox*>(p)) {
                    // Only the nearest enclosing name box is told; the walk up the parents stops
                    // at the dialog itself.
                    box->LeaveNow();
                    break;
                }
            // A registered target takes precedence over plain tab order; for example, Enter in the
            // plant protection dialog's machine box goes straight to OK.
            if (QWidget* to = m_enterTargets.value(w)) {
                to->setFocus(Qt::TabFocusReason);
                return true;
            }
            // Returning true swallows Enter, so the dialog's default button never fires and Enter
            // cannot close the dialog.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TNumEdit* TOperationDialog::moneyEdit(int digits)
{
    auto* e = new TNumEdit(this);
    e->SetNumericType(ntCurrency);
    e->SetNachkomma(2);
    e->SetDigits(digits);
    e->SetPositivOnly(true);
    return e;
}

TNumEdit* TOperationDialog::numberEdit(int decimals, int digits, bool blankZero)
{
    auto* e = new TNumEdit(this);
    e->SetNumericType(ntGeneral);
    e->SetNachkomma(decimals);
    e->SetDigits(digits);
    e->SetPositivOnly(true);
    // For example, 2 decimals give the mask 0.00 and 0 decimals give 0.
    QString mask = decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
    // An empty quoted text: a zero shows as an empty field.
    e->SetMasks({mask, QString(), blankZero ? QStringLiteral("''") : mask});
    return e;
}

} // namespace kw
