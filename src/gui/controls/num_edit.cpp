/*
 * A number field that swaps between two texts: DisplayText formats the stored value by type
 * (packed date, hours as h:mm, currency, percentage, integer or ntGeneral masks), and editText
 * gives the plain number shown while focused. focusInEvent sets m_editing and records the entry
 * text in m_entryText. Typed text is judged changed only when it differs from m_entryText.
 * parseTyped reads it back, limitCheck enforces Min/Max when Validate is on, and storeWert stores
 * it and emits WertChanged only on a real change. Leaving the field, CommitText and the "+" key
 * all follow that path, and redraw then shows edit or display text according to m_editing.
 */
#include "gui/controls/num_edit.h"

#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/base/utils.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <cmath>
#include <limits>

namespace kw {

namespace {

// Rounds (halves to even) or cuts to n decimals; a value too large to scale stays as it is.
double roundDecimals(double v, int n, bool rounding)
{
    // With no decimals asked the value is returned unrounded, so an integer display is rounded
    // only by fixedText's own formatting.
    if (n <= 0 || !std::isfinite(v))
        return v;
    const double scale = std::pow(10.0, n);
    const double x = v * scale;
    // Beyond about 9e15 a double has no fraction left to round, and a product that overflows would
    // be lost, so such values pass through unchanged.
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15)
        return v;
    double r;
    if (rounding) {
        r = std::nearbyint(x);
        // 0.125 * 100 is exactly 12.5 and goes to 12; values a hair off a half keep their side.
    } else {
        r = std::trunc(x);
        // 0.29 * 100 is 28.999999999999996: a cut must not lose the last decimal to binary noise.
        if (std::fabs(x - std::nearbyint(x)) < 1e-9 * std::max(1.0, std::fabs(x)))
            r = std::nearbyint(x);
    }
    // Example: v = 3.14159, n = 2 gives x = 314.159, r = 314 and a result of 3.14; cutting -1.239
    // gives trunc(-123.9) = -123, so -1.23, toward zero.
    return r / scale;
}

// Fixed format with a precision of `digits` significant places and `decimals` decimals; scientific
// when the whole part has more places than the precision.
QString fixedText(double v, int digits, int decimals)
{
    // A NaN or infinite value is shown as zero rather than as text Qt would produce for it.
    if (!std::isfinite(v))
        v = 0.0;
    const int prec = std::clamp(digits, 1, 18);
    decimals = std::clamp(decimals, 0, 18);
    const double a = std::fabs(v);
    // Example: a = 12345.6 gives floor(log10) = 4, so 5 whole places; with a precision of 4 that
    // goes scientific with 3 mantissa decimals.
    const int wholePlaces = a >= 1.0 ? int(std::floor(std::log10(a))) + 1 : 1;
    if (wholePlaces > prec)
        return QString::number(v, 'E', prec - 1);
    // The 'g' pass cuts the value to prec significant digits before decimals are added: digits 8,
    // decimals 5 turns 1234.567891 into 1234.5679 and then "1234.56790".
    double r = QString::number(v, 'g', prec).toDouble();
    // The comparison is also true for -0.0, and assigning the literal replaces it with positive
    // zero.
    if (r == 0.0)
        r = 0.0; // no "-0.00"
    return QString::number(r, 'f', decimals);
}

// One format section of FormatFloat for a value >= 0: digit placeholders "0" and "#", "," for
// thousands, "." for the decimal point, literals in quotes or as they stand.
QString formatSection(double v, const QString& section)
{
    // intMin counts "0" before the point, decMax all placeholders after it and decMin the position
    // of the last "0" after it; "#,##0.0#" gives intMin 1, decMax 2, decMin 1 and thousands on.
    int intMin = 0, decMin = 0, decMax = 0;
    bool thousands = false, afterPoint = false, anyPlaceholder = false;
    QString prefix, suffix;
    QChar quote;
    for (QChar c : section) {
        // Inside quotes every character is literal text: before the first placeholder it joins the
        // prefix, after it the suffix.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (anyPlaceholder ? suffix : prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            anyPlaceholder = true;
            if (afterPoint) {
                ++decMax;
                if (c == u'0')
                    decMin = decMax;
            } else if (c == u'0') {
                ++intMin;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            anyPlaceholder = true;
        } else if (c == u',' && !afterPoint) {
            thousands = true;
        } else {
            (anyPlaceholder ? suffix : prefix) += c;
        }
    }
    // A section without placeholders is pure text and shows no number at all.
    if (!anyPlaceholder)
        return prefix;
    QString num = QString::number(v, 'f', decMax);
    QString whole = num, frac;
    const qsizetype dot = num.indexOf(u'.');
    if (dot >= 0) {
        whole = num.left(dot);
        frac = num.mid(dot + 1);
    }
    // Trailing zeros are cut down to the required decimals: with "#,##0.0#" the value 1234.5 gives
    // "1234.50", then frac "5".
    while (frac.size() > decMin && frac.endsWith(u'0'))
        frac.chop(1);
    // A lone zero before the point disappears unless a "0" demands it, so "#.00" shows 0.5 as the
    // decimal separator followed by "50".
    if (whole == QLatin1String("0") && intMin == 0)
        whole.clear();
    while (whole.size() < intMin)
        whole.prepend(u'0');
    if (thousands) {
        // Separators go in from the right every three digits; i > 0 keeps one from landing in
        // front, so "1234" becomes "1" separator "234".
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, kThousandsSeparator);
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += kDecimalSeparator + frac;
    // A zero formatted with "#" placeholders only would leave nothing, so "0" is shown.
    if (out.isEmpty())
        out = QStringLiteral("0");
    return prefix + out + suffix;
}

QString formatMasks(double v, const TMasks& m)
{
    // Without any mask the value is shown with 15 significant digits.
    if (m.PositiveMask.isEmpty() && m.NegativeMask.isEmpty() && m.ZeroMask.isEmpty())
        return QString::number(v, 'g', 15);
    QString section = m.PositiveMask;
    // The negative and zero masks apply only when set; otherwise the positive mask is used, and
    // when that one is empty the general format follows.
    if (v < 0 && !m.NegativeMask.isEmpty())
        section = m.NegativeMask;
    else if (v == 0 && !m.ZeroMask.isEmpty())
        section = m.ZeroMask;
    if (section.isEmpty())
        return QString::number(v, 'g', 15);
    // The section gets the magnitude, and the minus goes in front of the whole text, prefix
    // included, also when the negative mask was chosen.
    const QString t = formatSection(std::fabs(v), section);
    return v < 0 ? QLatin1Char('-') + t : t;
}

// Keeps digits, the decimal point and one sign (leading or trailing) of a typed number.
QString reduceNumber(const QString& text, bool keepPoint)
{
    // Example: "12,50 E" gives "12.50"; "1.234,56" first gives "1.234.56" and then "1234.56".
    // Without keepPoint, points and commas are dropped, so "1.234" reads as 1234.
    QString out;
    bool negative = false;
    const QString t = text.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit())
            out += c;
        else if (keepPoint && (c == u'.' || c == u','))
            out += u'.';
        else if (c == u'-' && (out.isEmpty() || i == t.size() - 1))
            negative = true;
    }
    // A "," that was a thousands separator leaves several points: the last one is the decimal point.
    const qsizetype last = out.lastIndexOf(u'.');
    if (last >= 0) {
        QString cleaned;
        for (qsizetype i = 0; i < out.size(); ++i)
            if (out[i] != u'.' || i == last)
                cleaned += out[i];
        out = cleaned;
    }
    // A text that holds only the point gets a leading digit, so it parses as a number.
    if (out == QLatin1String("."))
        out = QStringLiteral("0.");
    // A sign with no digits is dropped, so "-" alone gives an empty text.
    return negative && !out.isEmpty() ? QLatin1Char('-') + out : out;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    // The currency starts as the program's default, and redraw shows 0 in display form at once.
    m_waehrung = programSettings().StandardWaehrung;
    applyDisabledColour();
    redraw();
}

TNumEdit::~TNumEdit() = default;

QSize TNumEdit::sizeHint() const
{
    // The width is fixed at 85, and only the height comes from QLineEdit.
    return QSize(85, QLineEdit::sizeHint().height());
}

double TNumEdit::Wert() const
{
    // Typed text that fails to parse or breaks a limit is ignored without a message, and the
    // stored value is answered instead.
    if (m_editing && text() != m_entryText) {
        double v = 0.0;
        if (parseTyped(text(), v) && limitCheck(v, false))
            return v;
    }
    return m_wert;
}

void TNumEdit::SetWert(double x)
{
    // With validation on, a value outside the limits is dropped silently, and an equal value
    // neither redraws nor signals.
    if (x == m_wert || !limitCheck(x, false))
        return;
    m_wert = x;
    redraw();
    Q_EMIT WertChanged(m_wert);
}

void TNumEdit::SetNumericType(TNumericType t)
{
    if (t == m_type)
        return;
    m_type = t;
    redraw();
}

void TNumEdit::SetNachkomma(int n)
{
    if (n == m_nachkomma)
        return;
    // Clamped to the range fixedText accepts.
    m_nachkomma = std::clamp(n, 0, 18);
    redraw();
}

void TNumEdit::SetDigits(int d)
{
    if (d == m_digits)
        return;
    m_digits = std::clamp(d, 1, 18);
    redraw();
}

void TNumEdit::SetDivisor(double d)
{
    // No redraw: the divisor only matters when "+" ends a typed total.
    m_divisor = d == 0.0 ? 1.0 : d;
}

void TNumEdit::SetWaehrung(int w)
{
    // Values outside wEuro..wFrei are ignored; while editing no redraw happens, because the edit
    // text carries no symbol.
    if (w < wEuro || w > wFrei)
        return;
    const bool changed = w != m_waehrung;
    m_waehrung = w;
    if (!m_editing)
        redraw();
    if (changed)
        Q_EMIT WaehrungChanged(w);
}

void TNumEdit::SetMasks(const TMasks& m)
{
    // Masks are cut to 25 characters before they are compared, so a long mask equal to the stored
    // one once cut changes nothing.
    TMasks cut{m.PositiveMask.left(25), m.NegativeMask.left(25), m.ZeroMask.left(25)};
    if (cut == m_masks)
        return;
    m_masks = cut;
    redraw();
}

void TNumEdit::SetMin(double x)
{
    m_min = x;
    // The value is clamped and signalled even when Validate is off.
    if (m_wert < x) {
        m_wert = x;
        redraw();
        Q_EMIT WertChanged(m_wert);
    }
}

void TNumEdit::SetMax(double x)
{
    m_max = x;
    if (m_wert > x) {
        m_wert = x;
        redraw();
        Q_EMIT WertChanged(m_wert);
    }
}

void TNumEdit::SetValidate(bool on)
{
    m_validate = on;
    // An out-of-range value is reset to Min, not to the nearer bound: Min 1, Max 10 and value 20
    // give 1.
    if (on && (m_wert < m_min || m_wert > m_max)) {
        m_wert = m_min;
        redraw();
        Q_EMIT WertChanged(m_wert);
    }
}

void TNumEdit::SetUseRounding(bool on)
{
    if (on == m_useRounding)
        return;
    m_useRounding = on;
    redraw();
}

void TNumEdit::SetAlignment(Qt::Alignment a)
{
    // Only the horizontal bits are kept; while editing the field stays left-aligned, and redraw
    // applies the new alignment on leaving.
    m_alignment = a & Qt::AlignHorizontal_Mask;
    if (!m_editing)
        setAlignment(m_alignment | Qt::AlignVCenter);
}

void TNumEdit::SetUnEnabledGray(bool on)
{
    m_unEnabledGray = on;
    applyDisabledColour();
}

void TNumEdit::applyDisabledColour()
{
    // The disabled text colour comes from a default palette: the usual grey, or the active text
    // colour so that a disabled field reads like an enabled one.
    QPalette p = palette();
    const QPalette def = QPalette();
    p.setColor(QPalette::Disabled, QPalette::Text,
               m_unEnabledGray ? def.color(QPalette::Disabled, QPalette::Text)
                               : def.color(QPalette::Active, QPalette::Text));
    setPalette(p);
}

double TNumEdit::AsFloat() const
{
    const double v = Wert();
    return std::isfinite(v) ? v : 0.0;
}

qint32 TNumEdit::AsInteger() const
{
    const double v = Wert();
    // Example: 2.5 rounds to 2 (ties go to even) and cuts to 2; -2.7 gives -3 and -2.
    const double r = m_useRounding ? std::nearbyint(v) : std::trunc(v);
    if (!std::isfinite(r) || r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(r);
}

qint16 TNumEdit::AsSmallInt() const
{
    const double v = Wert();
    const double r = m_useRounding ? std::nearbyint(v) : std::trunc(v);
    if (!std::isfinite(r) || r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return 0;
    return qint16(r);
}

QString TNumEdit::DisplayText(double wert) const
{
    // A date is a packed 32-bit number held in the double; a value that is negative, not finite or
    // above 32 bits shows as empty text.
    if (m_type == ntDate) {
        if (!std::isfinite(wert) || wert < 0 || wert > 4294967295.0)
            return QString();
        return PackedDateText(PackedDate::fromU32(std::uint32_t(wert)));
    }
    if (m_type == ntTime) {
        if (!std::isfinite(wert))
            wert = 0.0;
        // The value counts hours: 1.75 gives 105 minutes and "1:45"; -0.25 gives "-0:15", and the
        // sign shows only when some minutes remain, so -0.001 shows "0:00".
        long long minutes = std::llround(std::fabs(wert) * 60.0);
        const QString t = QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
        return wert < 0 && minutes != 0 ? QLatin1Char('-') + t : t;
    }
    // A percentage is stored as a fraction: 0.125 with 2 decimals becomes 12.5 and "12.50%".
    double v = m_type == ntPercentage ? wert * 100.0 : wert;
    v = roundDecimals(v, m_nachkomma, m_useRounding);
    switch (m_type) {
    case ntCurrency: {
        QString t = fixedText(v, m_digits, m_nachkomma) + QLatin1Char(' ');
        // A zero amount keeps its trailing space but gets no currency symbol.
        if (v != 0.0)
            t += CurrencySymbolOf(m_waehrung);
        return t;
    }
    case ntPercentage:
        return fixedText(v, m_digits, m_nachkomma) + QLatin1Char('%');
    case ntInteger:
        return fixedText(v, m_digits, 0);
    default:
        return formatMasks(v, m_masks);
    }
}

QString TNumEdit::editText() const
{
    // The plain text starts from the display text, so it shows the same rounding as the unfocused
    // field.
    const QString shown = DisplayText(m_wert);
    switch (m_type) {
    case ntDate:
    case ntTime:
        return shown;
    case ntInteger:
        return reduceNumber(shown, false);
    case ntGeneral:
        // A mask may hold thousands separators: the plain value reads back safely.
        if (!(m_masks.PositiveMask.isEmpty() && m_masks.NegativeMask.isEmpty() && m_masks.ZeroMask.isEmpty())) {
            // Example with 5 decimals: 2.5 gives "2.50000" and is trimmed to "2.5"; -0.0000001
            // gives "-0.00000", which trims to "-0" and is shown as "0".
            const double v = roundDecimals(m_wert, m_nachkomma, m_useRounding);
            QString t = QString::number(v, 'f', std::min(m_nachkomma, 15));
            if (t.contains(u'.')) {
                while (t.endsWith(u'0'))
                    t.chop(1);
                if (t.endsWith(u'.'))
                    t.chop(1);
            }
            return t == QLatin1String("-0") ? QStringLiteral("0") : t;
        }
        return reduceNumber(shown, true);
    default: {
        // The currency symbol or percent sign goes; a scientific form keeps its exponent readable.
        if (shown.contains(u'E'))
            return QString::number(roundDecimals(m_type == ntPercentage ? m_wert * 100 : m_wert, m_nachkomma,
                                                 m_useRounding), 'f', m_nachkomma);
        return reduceNumber(shown, true);
    }
    }
}

bool TNumEdit::parseTyped(const QString& text, double& value) const
{
    if (m_type == ntDate) {
        QString t = text.trimmed();
        // An empty date reads as 0; any other text is accepted as whatever ParsePackedDate makes
        // of it.
        if (t.isEmpty()) {
            value = 0.0;
            return true;
        }
        const PackedDate p = ParsePackedDate(t);
        value = double(p.toU32());
        return true;
    }
    if (m_type == ntTime) {
        QString t = text.trimmed();
        // A comma counts as the point. "1:30" gives 1.5 hours, ":30" gives 0.5 and "0:90" gives
        // 1.5, since minutes are not limited to 59.
        t.replace(u',', u'.');
        const qsizetype colon = t.indexOf(u':');
        bool ok = true;
        if (colon >= 0) {
            const double h = t.left(colon).isEmpty() ? 0.0 : t.left(colon).toDouble(&ok);
            bool ok2 = true;
            const double m = t.mid(colon + 1).isEmpty() ? 0.0 : t.mid(colon + 1).toDouble(&ok2);
            if (!ok || !ok2)
                return false;
            value = h + m / 60.0;
            return true;
        }
        value = t.isEmpty() ? 0.0 : t.toDouble(&ok);
        return ok;
    }
    const QString reduced = reduceNumber(text, m_type != ntInteger);
    // Empty text or a lone sign reads as 0 and is accepted.
    if (reduced.isEmpty() || reduced == QLatin1String("-")) {
        value = 0.0;
        return true;
    }
    bool ok = false;
    double v = reduced.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    // A typed percentage becomes a fraction: "12.5" gives 0.125.
    value = m_type == ntPercentage ? v / 100.0 : v;
    return true;
}

bool TNumEdit::limitCheck(double v, bool withMessage) const
{
    // With validation off every value passes and no message is shown.
    if (!m_validate)
        return true;
    if (v < m_min) {
        if (withMessage)
            showUserMessage(MessageKind::Error, QStringLiteral("Der Wert muß größer oder gleich %1 sein!")
                                                    .arg(QString::number(m_min, 'g', 15)));
        return false;
    }
    if (v > m_max) {
        if (withMessage)
            showUserMessage(MessageKind::Error,
                            QStringLiteral("Der Wert darf nicht über %1 liegen!").arg(QString::number(m_max, 'g', 15)));
        return false;
    }
    return true;
}

void TNumEdit::storeWert(double v)
{
    // No redraw here; each caller redraws or rewrites the text itself.
    if (v == m_wert)
        return;
    m_wert = v;
    Q_EMIT WertChanged(m_wert);
}

void TNumEdit::redraw()
{
    if (m_editing) {
        // While editing, the entry text is reset as well, so a value set by the program does not
        // count as typed.
        setText(editText());
        m_entryText = text();
    } else {
        setAlignment(m_alignment | Qt::AlignVCenter);
        setText(DisplayText(m_wert));
        // Unfocused, the cursor goes to the start so that a long text shows its beginning.
        setCursorPosition(0);
    }
}

bool TNumEdit::CommitText()
{
    if (!m_editing)
        return true;
    // Unchanged text is accepted without parsing, so a value that cannot be printed exactly is not
    // replaced by its rounded text.
    if (text() == m_entryText)
        return true;
    double v = 0.0;
    if (!parseTyped(text(), v)) {
        // The whole text is selected, so the next key typed replaces it.
        selectAll();
        return false;
    }
    if (!limitCheck(v, true)) {
        selectAll();
        return false;
    }
    storeWert(v);
    // The field stays in edit mode; the stored value is shown again, and the new entry text keeps
    // a later leave from storing it twice.
    setText(editText());
    m_entryText = text();
    return true;
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // A read-only field keeps its display form.
    if (m_editing || isReadOnly())
        return;
    m_editing = true;
    m_savedMaxLength = maxLength();
    const QString plain = editText();
    // Example: digits 8 and plain text "-1234.5" give 8 + 1 + 1 = 10 characters, and never fewer
    // than the text already has.
    int limit = m_type == ntDate ? 13 : m_type == ntTime ? 6 : m_digits;
    limit += int(plain.count(u'.') + plain.count(u'-'));
    setMaxLength(std::max<int>(limit, int(plain.size())));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setText(plain);
    m_entryText = plain;
    // A mouse click would place the cursor after this handler; select once the click is through.
    selectAll();
    QTimer::singleShot(0, this, [this] {
        if (hasFocus() && m_editing && text() == m_entryText)
            selectAll();
    });
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // While the limit message is showing, the message box takes the focus; this guard keeps that
    // from running leaveField a second time.
    if (!m_editing || m_inMessage)
        return;
    // Switching to another window or opening a context menu is not leaving the field.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    leaveField();
}

void TNumEdit::leaveField()
{
    double v = m_wert;
    const bool changed = text() != m_entryText;
    // Text that does not parse falls back to the stored value, so it is dropped without a message.
    if (changed && !parseTyped(text(), v))
        v = m_wert;
    if (changed && !limitCheck(v, false)) {
        // Back into the field once the focus change is through, then tell why.
        QTimer::singleShot(0, this, [this, v] {
            if (!isVisible()) {
                // The dialog was closed (cancelled) meanwhile: drop the typed text.
                m_editing = false;
                setMaxLength(m_savedMaxLength);
                redraw();
                return;
            }
            // The guard keeps the message's own focus change away from leaveField. The setFocus
            // that follows finds m_editing still set, so the typed text stays.
            m_inMessage = true;
            limitCheck(v, true);
            m_inMessage = false;
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    m_editing = false;
    setMaxLength(m_savedMaxLength);
    if (changed)
        storeWert(v);
    redraw();
}

void TNumEdit::moveFocusNext()
{
    focusNextChild();
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    if (!m_editing || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const int key = e->key();
    if (key == Qt::Key_Backspace) {
        // Backspace resets the currency to the program default and then deletes as usual.
        SetWaehrung(programSettings().StandardWaehrung);
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString t = e->text();
    // Control keys, navigation and text with modifiers keep their QLineEdit behaviour.
    if (t.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab
        || key == Qt::Key_Backtab || key == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = t.at(0);
    if (c.isDigit()) {
        if (m_type != ntDate && m_type != ntTime)
            SetWaehrung(programSettings().StandardWaehrung);
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (c == u',' || c == u'.') {
        if (m_type == ntInteger)
            return;
        // A second point is refused unless it replaces a selection; dates may hold any number of
        // points.
        if (m_type != ntDate && text().contains(u'.') && !hasSelectedText())
            return;
        // Typed over a selection the sign or point replaces it, as a digit would.
        if (hasSelectedText())
            del();
        // The maximum length grows by one, so the point does not take a digit's room; a typed
        // comma is inserted as a point.
        setMaxLength(maxLength() + 1);
        insert(QStringLiteral("."));
        return;
    }
    if (c == u'-') {
        if (m_positivOnly && m_type != ntDate)
            return;
        // The minus is inserted at the cursor; when parsed, reduceNumber takes it only in front of
        // every digit or as the last character.
        if (text().contains(u'-') && !hasSelectedText())
            return;
        if (hasSelectedText())
            del();
        setMaxLength(maxLength() + 1);
        insert(QStringLiteral("-"));
        return;
    }
    if (c == u'+') {
        if (m_type == ntDate) {
            PackedDate p;
            DateToPacked(today(), p);
            setText(PackedDateText(p));
            return;
        }
        if (m_divisor <= 0.0)
            return;
        // Example: a typed total of 120 with Divisor 12 stores 10. Edit mode ends here, so the
        // focus change that follows finds nothing left to commit.
        double total = 0.0;
        if (!parseTyped(text(), total))
            return;
        // parseTyped already turned a percent figure into its fraction.
        const double v = total / m_divisor;
        if (!limitCheck(v, true)) {
            selectAll();
            return;
        }
        m_editing = false;
        setMaxLength(m_savedMaxLength);
        storeWert(v);
        redraw();
        moveFocusNext();
        return;
    }
    if (c == u':') {
        // The colon works only in time fields, and only once.
        if (m_type == ntTime && !text().contains(u':'))
            insert(QStringLiteral(":"));
        return;
    }
    // Any other character is never inserted; in number fields it can only pick a currency.
    if (m_type == ntDate || m_type == ntTime)
        return;
    const QChar up = c.toUpper();
    int currency = -1;
    if (up == u'D')
        currency = wDM;
    else if (up == u'E' || c == QChar(0x20AC))
        currency = wEuro;
    else if (up == u'F')
        currency = wFranken;
    else if (up == u'S')
        currency = wSchilling;
    else if (!programSettings().XSymbol.isEmpty() && up == programSettings().XSymbol.at(0).toUpper())
        currency = wFrei;
    // The letter picks the currency. With a divisor of 1 the focus moves on, and leaving stores
    // the typed value; otherwise the field waits for a "+".
    if (currency >= 0) {
        SetWaehrung(currency);
        if (m_divisor == 1.0)
            moveFocusNext();
    }
}

} // namespace kw
