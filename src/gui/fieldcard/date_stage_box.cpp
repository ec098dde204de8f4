#include "gui/fieldcard/date_stage_box.h"

#include "core/base/program_settings.h"
#include "core/base/utils.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

namespace kw {

TDateStageBox::TDateStageBox(QWidget* parent)
    : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_date = new QDateEdit(this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yy"));
    m_date->setDate(today());
    m_date->setMinimumDate(QDate(1900, 1, 1));
    m_date->setMaximumDate(QDate(2155, 12, 31));
    m_date->setToolTip(QStringLiteral("Datum der Arbeit"));
    m_stage = new QSpinBox(this);
    m_stage->setRange(0, 999);
    m_stage->setSpecialValueText(QStringLiteral(" "));
    m_stage->setToolTip(QStringLiteral("Entwicklungsstadium (EC/BBCH)"));
    auto* ec = new QLabel(QStringLiteral("EC"), this);
    ec->setBuddy(m_stage);
    lay->addWidget(m_date);
    lay->addWidget(ec);
    lay->addWidget(m_stage);
    lay->addStretch(1);
    m_stage->setMaximumWidth(m_stage->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);
    setFocusProxy(m_date);
}

QDate TDateStageBox::Date() const { return m_date->date(); }

void TDateStageBox::SetDate(const QDate& date)
{
    m_date->setDate(date.isValid() ? date : today());
}

double TDateStageBox::DayNumber() const
{
    const double day = DateToDouble(m_date->date());
    if (m_loaded > 0 && std::floor(m_loaded) == day)
        return m_loaded;
    return day;
}

void TDateStageBox::SetDayNumber(double dayNumber)
{
    SetDate(dayNumber > 0 ? DoubleToDate(dayNumber) : QDate());
    m_loaded = dayNumber > 0 && DoubleToDate(dayNumber).isValid() ? dayNumber : 0;
}

int TDateStageBox::Stadium() const { return m_stage->value(); }

void TDateStageBox::SetStadium(int stage) { m_stage->setValue(qBound(0, stage, 999)); }

} // namespace kw
