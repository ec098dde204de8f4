#pragma once
// The date of an operation with the crop's growth stage chosen with it: a date field with a calendar
// pop-up and a stage number (BBCH/EC, 0 = none).
//
// The date is a plain text field: whatever the user types ("15.04.26", "5.4.26", "15042026", "15.4.2026")
// is read whole when the field is left, so no typed character jumps to another part of the date.

#include <QDate>
#include <QWidget>

class QLineEdit;
class QSpinBox;
class QToolButton;

namespace kw {

class TDateStageBox : public QWidget {
    Q_OBJECT
public:
    explicit TDateStageBox(QWidget* parent = nullptr);

    // The date of the text shown (as typed so far); invalid when the text is no date.
    QDate Date() const;
    void SetDate(const QDate& date);
    // The stored day number (days since 30 December 1899) and back; 0 or an impossible value shows today.
    double DayNumber() const;
    void SetDayNumber(double dayNumber);
    int Stadium() const;
    void SetStadium(int stage);

    QLineEdit* DateEdit() const { return m_date; }
    QToolButton* CalendarButton() const { return m_calendar; }
    QSpinBox* StageEdit() const { return m_stage; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDate(const QDate& date);
    void commitText(); // a valid typed date is shown in the usual form
    void openCalendar();

    QLineEdit* m_date = nullptr;
    QToolButton* m_calendar = nullptr;
    // The year that day and month alone are read in: the year of the date shown last.
    int m_defaultYear = 0;
    // The stored day number last shown: its time of day survives as long as the day is not changed.
    double m_loaded = 0;
    QSpinBox* m_stage = nullptr;
};

} // namespace kw
