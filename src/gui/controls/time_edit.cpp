/*
 * Edits a working time packed into 16 bits, with hours in the low byte and minutes in the high
 * byte. While the field has the focus (m_editing), Zeit() parses the live text. On a real focus
 * loss the text is parsed once, stored in m_zeit and redrawn in colon or decimal form, and
 * ZeitChanged is emitted only when the value differs. Key filtering lets through only digits, ':'
 * and '.', and turns ',' into '.'. SetStundenMinuten and SetHours normalise their input and then
 * go through SetZeit, which always redraws.
 */
#include "gui/controls/time_edit.h"

#include "core/base/program_settings.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <cmath>

namespace kw {

ttime_ed::ttime_ed(QWidget* parent) : QLineEdit(parent), m_dezimal(programSettings().ZeitDezimal)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Six characters fit the longest accepted forms, such as "254:59" or "254.98".
    setMaxLength(6);
    redraw();
}

QSize ttime_ed::sizeHint() const
{
    return QSize(50, QLineEdit::sizeHint().height());
}

std::uint16_t ttime_ed::Zeit() const
{
    // During editing the typed text, not m_zeit, is the current value.
    return m_editing ? ParseTime(text()) : m_zeit;
}

void ttime_ed::SetZeit(std::uint16_t packed)
{
    const bool changed = packed != m_zeit;
    m_zeit = packed;
    redraw();
    if (changed)
        Q_EMIT ZeitChanged(m_zeit);
}

void ttime_ed::SetStundenMinuten(int hours, int minutes)
{
    // Negative parts reset the whole time to 0:00 rather than being clamped separately.
    if (minutes < 0 || hours < 0)
        hours = minutes = 0;
    // Minutes carry into hours. For example, (1, 75) becomes 2:15, which packs as 2 | 15<<8 =
    // 3842. Only 0..254 hours are kept.
    hours += minutes / 60;
    minutes %= 60;
    if (hours >= 255)
        hours = minutes = 0;
    SetZeit(std::uint16_t(hours | (minutes << 8)));
}

double ttime_ed::AsHours() const
{
    const std::uint16_t z = Zeit();
    return (z & 0xFF) + (z >> 8) / 60.0;
}

void ttime_ed::SetHours(double hours)
{
    if (!std::isfinite(hours) || hours < 0)
        hours = 0;
    // Rounds to whole minutes, so 1.999 h gives llround(119.94) = 120, which is 2:00. The clamp to
    // 255 hours then lets SetStundenMinuten turn oversized values into 0:00.
    const long long total = std::llround(hours * 60.0);
    SetStundenMinuten(int(std::min<long long>(total / 60, 255)), int(total % 60));
}

void ttime_ed::SetDezimal(bool on)
{
    m_dezimal = on;
    redraw();
}

std::uint16_t ttime_ed::ParseTime(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    long long hours = 0, minutes = 0;
    const qsizetype colon = t.indexOf(u':');
    if (colon >= 0) {
        hours = t.left(colon).toLongLong();
        minutes = t.mid(colon + 1).toLongLong();
    } else {
        bool ok = false;
        const double v = t.toDouble(&ok);
        // Unparsable, infinite, negative or 255-and-over decimal input gives 0:00.
        if (!ok || !std::isfinite(v) || v < 0 || v >= 255)
            return 0;
        hours = (long long)std::floor(v);
        // "1.5" gives hours 1 and minutes 30. "2.999" rounds to 60 minutes, which the carry below
        // turns into 3:00.
        minutes = std::llround((v - double(hours)) * 60.0);
    }
    if (hours < 0 || minutes < 0)
        return 0;
    // "1:75" and a fraction that rounds up to 60 minutes carry into the hours.
    hours += minutes / 60;
    minutes %= 60;
    if (hours >= 255)
        return 0;
    return std::uint16_t(hours | (minutes << 8));
}

QString ttime_ed::TimeDisplay(std::uint16_t packed, bool dezimal)
{
    const int h = packed & 0xFF;
    const int m = packed >> 8;
    if (dezimal)
        return QString::number(h + m / 60.0, 'f', 2);
    return QStringLiteral("%1:%2").arg(h).arg(m, 2, 10, QLatin1Char('0'));
}

void ttime_ed::redraw()
{
    setText(TimeDisplay(m_zeit, m_dezimal));
}

void ttime_ed::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (!m_editing) {
        m_editing = true;
        selectAll();
    }
}

void ttime_ed::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Switching windows or opening a popup keeps the edit going; only other focus losses commit
    // the text.
    if (!m_editing || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    m_editing = false;
    const std::uint16_t z = ParseTime(text());
    const bool changed = z != m_zeit;
    m_zeit = z;
    redraw();
    if (changed)
        Q_EMIT ZeitChanged(m_zeit);
}

void ttime_ed::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    const int key = e->key();
    // Editing and navigation keys, key events without text and shortcuts with Ctrl, Alt or Meta
    // reach the line edit unfiltered.
    if (t.isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Return
        || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab
        || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = t.at(0);
    if (c.isDigit() || c == u':' || c == u'.') {
        QLineEdit::keyPressEvent(e);
    } else if (c == u',') {
        // A comma is inserted as '.', so ParseTime sees one decimal separator; every other
        // character is dropped.
        insert(QStringLiteral("."));
    }
}

} // namespace kw
