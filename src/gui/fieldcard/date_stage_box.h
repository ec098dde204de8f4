#pragma once
// The date of an operation with the crop's growth stage chosen with it: a date field with a calendar
// pop-up and a stage number (BBCH/EC, 0 = none).

#include <QWidget>

class QDateEdit;
class QSpinBox;

namespace kw {

class TDateStageBox : public QWidget {
    Q_OBJECT
public:
    explicit TDateStageBox(QWidget* parent = nullptr);

    QDate Date() const;
    void SetDate(const QDate& date);
    // The stored day number (days since 30 December 1899) and back; 0 or an impossible value shows today.
    double DayNumber() const;
    void SetDayNumber(double dayNumber);
    int Stadium() const;
    void SetStadium(int stage);

    QDateEdit* DateEdit() const { return m_date; }
    QSpinBox* StageEdit() const { return m_stage; }

private:
    QDateEdit* m_date = nullptr;
    // The stored day number last shown: its time of day survives as long as the day is not changed.
    double m_loaded = 0;
    QSpinBox* m_stage = nullptr;
};

} // namespace kw
