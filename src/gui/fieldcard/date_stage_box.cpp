/*
 * A compound input for an operation's date and development stage, made of a line edit, a calendar
 * popup button and a spin box. Typed text is parsed with the year of the last shown date as the
 * default year. Valid text is rewritten in the display format when editing ends. Day numbers
 * loaded through SetDayNumber are kept with their fractional part as long as the day itself is
 * unchanged.
 */
#include "gui/fieldcard/date_stage_box.h"

#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/fieldcard/operation_calc.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace kw {

namespace {
// Two-digit day, month and year.
const QString kShown = QStringLiteral("dd.MM.yy");
}

TDateStageBox::TDateStageBox(QWidget* parent)
    : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    m_date = new QLineEdit(this);
    // Ten characters leave room for a typed four-digit year.
    m_date->setMaxLength(10);
    m_date->setToolTip(QStringLiteral("Datum der Arbeit (z. B. 15.04.26)"));
    m_date->setMaximumWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 16);
    m_date->installEventFilter(this);
    m_calendar = new QToolButton(this);
    m_calendar->setText(QStringLiteral("\u25BE"));
    m_calendar->setToolTip(QStringLiteral("Kalender"));
    m_calendar->setFocusPolicy(Qt::NoFocus);
    m_stage = new QSpinBox(this);
    m_stage->setRange(0, 999);
    // Value 0 is shown blank, so 0 stands for no stage.
    m_stage->setSpecialValueText(QStringLiteral(" "));
    m_stage->setToolTip(QStringLiteral("Entwicklungsstadium (EC/BBCH)"));
    auto* ec = new QLabel(QStringLiteral("EC"), this);
    ec->setBuddy(m_stage);
    lay->addWidget(m_date);
    lay->addWidget(m_calendar);
    lay->addSpacing(6);
    lay->addWidget(ec);
    lay->addWidget(m_stage);
    lay->addStretch(1);
    m_stage->setMaximumWidth(m_stage->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);
    // Focusing the whole box puts the cursor in the date edit.
    setFocusProxy(m_date);
    // When editing ends, valid text is rewritten in the display format; unparsable text is left as
    // typed.
    connect(m_date, &QLineEdit::editingFinished, this, &TDateStageBox::commitText);
    connect(m_calendar, &QToolButton::clicked, this, &TDateStageBox::openCalendar);
    showDate(today());
}

bool TDateStageBox::eventFilter(QObject* watched, QEvent* event)
{
    // However the field is entered (Tab, click), typing starts a new date instead of editing the old one.
    if (watched == m_date && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_date, [e = m_date] { e->selectAll(); });
    return QWidget::eventFilter(watched, event);
}

void TDateStageBox::showDate(const QDate& date)
{
    m_date->setText(date.toString(kShown));
    // A date later typed without a year is read in this date's year.
    m_defaultYear = date.year();
}

void TDateStageBox::commitText()
{
    const QDate d = Date();
    if (d.isValid())
        showDate(d);
}

void TDateStageBox::openCalendar()
{
    // The popup closes on an outside click and deletes itself on close.
    auto* cal = new QCalendarWidget(this);
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setLocale(QLocale(QLocale::German, QLocale::Germany));
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setGridVisible(true);
    const QDate d = Date();
    cal->setSelectedDate(d.isValid() ? d : today());
    // A click and an activation both take the date, close the popup and return focus to the edit.
    connect(cal, &QCalendarWidget::clicked, this, [this, cal](const QDate& picked) {
        SetDate(picked);
        cal->close();
        m_date->setFocus();
    });
    connect(cal, &QCalendarWidget::activated, this, [this, cal](const QDate& picked) {
        SetDate(picked);
        cal->close();
        m_date->setFocus();
    });
    cal->move(m_date->mapToGlobal(QPoint(0, m_date->height())));
    cal->show();
}

// Falls back to today's year while no positive default year is set.
QDate TDateStageBox::Date() const { return parseTypedDate(m_date->text(), m_defaultYear > 0 ? m_defaultYear : today().year()); }

void TDateStageBox::SetDate(const QDate& date)
{
    // An invalid date shows today, so the field is never left blank.
    showDate(date.isValid() ? date : today());
}

// Unparsable text gives 0. If the typed date is still the same whole day as the loaded number, the
// loaded value is returned with its fraction: loaded 45000.5 on day 45000 gives 45000.5, and a
// changed day gives the plain day number.
double TDateStageBox::DayNumber() const
{
    const QDate d = Date();
    if (!d.isValid())
        return 0;
    const double day = DateToDouble(d);
    if (m_loaded > 0 && std::floor(m_loaded) == day)
        return m_loaded;
    return day;
}

void TDateStageBox::SetDayNumber(double dayNumber)
{
    // A non-positive or invalid day number shows today and clears the loaded value to 0.
    SetDate(dayNumber > 0 ? DoubleToDate(dayNumber) : QDate());
    m_loaded = dayNumber > 0 && DoubleToDate(dayNumber).isValid() ? dayNumber : 0;
}

int TDateStageBox::Stadium() const { return m_stage->value(); }

// Out-of-range stages are clamped to the spin box range 0..999.
void TDateStageBox::SetStadium(int stage) { m_stage->setValue(qBound(0, stage, 999)); }

} // namespace kw
