/*
 * Runs a desk calculator as a small state machine. Eingabe holds the number being typed, Akku the
 * running result, Operator the operation still waiting for its right operand, and NeueZahl marks a
 * shown result that the next digit replaces. Each Operate call first completes the pending
 * operation with the typed number and writes a tape line, then makes its own operator pending,
 * while unary keys act on the result at once. pressKey turns key labels into these calls.
 */
#include "core/tools/calc_engine.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {
const QChar kBlank = QLatin1Char(' ');
constexpr int kMaxInput = 10;
constexpr int kVariableWidth = 9;

// Text that fails to parse, or parses to an infinite or NaN value, counts as 0, so typed input
// never puts a non-finite value into Akku.
double numberOf(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// The shortest general form cut (never rounded) to nine characters: 2/3 shows 0.6666666, and 99999999.9
// keeps its integer part as 99999999. Cutting only drops decimals: a value whose integer digits alone need
// more room keeps all of them, and a point left at the end goes too.
QString variableText(double value)
{
    QString t = QString::number(value, 'g', 15);
    if (t.size() <= kVariableWidth || t.contains(QLatin1Char('e')))
        return t;
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point < 0)
        return t;
    // The cut never reaches into the integer part: "1234567890.12" has its point at 10 and keeps
    // "1234567890".
    t.truncate(std::max<qsizetype>(kVariableWidth, point));
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}
} // namespace

QString CalcEngine::Fmt(double value) const
{
    QString t;
    switch (m_decimals) {
    case Decimals::Two:
        t = QString::number(value, 'f', 2);
        break;
    case Decimals::Four:
        t = QString::number(value, 'f', 4);
        break;
    case Decimals::Variable:
        t = variableText(value);
        break;
    }
    // Keeps "." as separator, since Fmt results are written back into Eingabe and read again
    // through numberOf.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

void CalcEngine::Digit(QChar ch)
{
    if (ch == QLatin1Char(','))
        ch = QLatin1Char('.');
    // After a result (=, RM, unary keys, M+, +/-), the first digit starts a fresh number instead
    // of extending the shown one.
    if (NeueZahl) {
        Eingabe = QStringLiteral("0");
        NeueZahl = false;
    }
    // One decimal point per number, whether typed on the keyboard or with the key.
    if (ch == QLatin1Char('.') && Eingabe.contains(QLatin1Char('.')))
        return;
    // A lone zero is replaced rather than extended, keeping its sign: "0" then 5 gives "5", "-0"
    // then 5 gives "-5", and "." gives "0.".
    if (Eingabe == QLatin1String("0") || Eingabe == QLatin1String("-0")) {
        if (ch == QLatin1Char('.'))
            Eingabe += ch;
        else
            Eingabe = (Eingabe.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString()) + ch;
    } else if (Eingabe.size() < kMaxInput) {
        Eingabe += ch;
    }
    show(Eingabe);
}

void CalcEngine::Backspace()
{
    Eingabe.chop(1);
    if (Eingabe.isEmpty() || Eingabe == QLatin1String("-"))
        Eingabe = QStringLiteral("0");
    show(Eingabe);
}

void CalcEngine::Clear()
{
    Eingabe = QStringLiteral("0");
    Akku = 0;
    m_tape.clear();
    Operator = kBlank;
    NeueZahl = false;
    show(QStringLiteral("0"));
}

void CalcEngine::Operate(QChar op)
{
    const double v = numberOf(Eingabe);
    const QChar pending = Operator;
    if (pending == QLatin1Char('*')) {
        Akku *= v;
    } else if (pending == QLatin1Char('+')) {
        Akku += v;
    } else if (pending == QLatin1Char('-')) {
        Akku -= v;
    } else if (pending == QLatin1Char('/')) {
        // Division by zero drops the result to 0, shows "Error", writes no tape line and skips
        // op's own action, but op still becomes pending.
        if (v == 0) {
            Akku = 0;
            show(QStringLiteral("Error"));
            Operator = op;
            Eingabe = QStringLiteral("0");
            return;
        }
        Akku /= v;
    } else {
        Akku = v;
    }
    // Tape line: pending operator, two spaces, the operand as typed, ";", the new result, e.g. "+
    // 2;10.00" in the Two mode.
    if (pending != kBlank)
        m_tape << QString(pending) + QStringLiteral("  ") + Eingabe + QLatin1Char(';') + Fmt(Akku);
    show(Fmt(Akku));
    Eingabe = QStringLiteral("0");
    Operator = op;

    // Unary keys clear the pending operator and put the formatted result into Eingabe, so in the
    // Two mode 1/x of 3 continues as 0.33.
    auto unary = [this](const QString& tapeLeft) {
        Operator = kBlank;
        m_tape << tapeLeft + QLatin1Char(';') + Fmt(Akku);
        Eingabe = Fmt(Akku);
        show(Eingabe);
        NeueZahl = true;
    };
    switch (op.unicode()) {
    case '=':
        m_tape << QStringLiteral("=;") + Fmt(Akku);
        Eingabe = Fmt(Akku);
        Akku = 0;
        NeueZahl = true;
        break;
    case 'R':
        Eingabe = Fmt(Akku);
        NeueZahl = true;
        break;
    case 'i':
        if (Akku == 0) {
            show(QStringLiteral("Error"));
            return;
        }
        Akku = 1 / Akku;
        unary(QStringLiteral("1/x "));
        break;
    case 's':
        if (Akku < 0) {
            show(QStringLiteral("Error"));
            return;
        }
        Akku = std::sqrt(Akku);
        unary(QStringLiteral("V\u00AF "));
        break;
    case 'q':
        Akku = Akku * Akku;
        unary(QStringLiteral("x\u00B2 "));
        break;
    case '1':
        // With MwStPlus 10.7 a result of 100 becomes 110.7; MwStMinus 7 turns 100 into 93.
        Akku = (MwStPlus / 100 + 1) * Akku;
        unary(QStringLiteral("+ ") + Fmt(MwStPlus) + QStringLiteral("  %"));
        break;
    case '2':
        Akku = (1 - MwStMinus / 100) * Akku;
        unary(QStringLiteral("- ") + Fmt(MwStMinus) + QStringLiteral("  %"));
        break;
    default:
        break;
    }
}

void CalcEngine::keepShownAsOperand()
{
    if (m_display == QLatin1String("Error"))
        return;
    Eingabe = Fmt(Akku);
    NeueZahl = true;
}

void CalcEngine::MemoryPlus()
{
    // Completing the pending calculation first means 4 * 5 M+ adds 20, not 5, to the memory.
    Operate(kBlank);
    Speicher += Akku;
    keepShownAsOperand();
}

void CalcEngine::MemoryRecall()
{
    Eingabe = Fmt(Speicher);
    Operate(QLatin1Char('R'));
}

void CalcEngine::ToggleSign()
{
    if (Eingabe.startsWith(QLatin1Char('-')))
        Eingabe.remove(0, 1);
    else
        Eingabe.prepend(QLatin1Char('-'));
    // The sign change completes the pending operation at once: 8 - 3 +/- subtracts -3 and shows
    // 11, with nothing left pending.
    Operate(kBlank);
    keepShownAsOperand();
}

bool CalcEngine::pressKey(const QString& key)
{
    // A number token ("12.5") is typed digit by digit.
    bool number = !key.isEmpty();
    // Every character must be a digit or separator, so "12,5" is typed as 1, 2, "." and 5; an
    // empty key ends as unknown.
    for (QChar c : key)
        number = number && (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','));
    if (number) {
        for (QChar c : key)
            Digit(c);
        return true;
    }
    const QString k = key;
    if (k == QLatin1String("<--") || k == QLatin1String("BS"))
        Backspace();
    else if (k == QLatin1String("+") || k == QLatin1String("*") || k == QLatin1String("/") || k == QLatin1String("="))
        Operate(k[0]);
    else if (k == QLatin1String("-") || k == QLatin1String("--"))
        Operate(QLatin1Char('-'));
    else if (k == QLatin1String("Enter"))
        Operate(QLatin1Char('='));
    else if (k == QLatin1String("C") || k == QLatin1String("c"))
        Clear();
    else if (k == QLatin1String("M+") || k == QLatin1String("m"))
        MemoryPlus();
    else if (k == QLatin1String("RM") || k == QLatin1String("r"))
        MemoryRecall();
    else if (k == QLatin1String("CM"))
        MemoryClear();
    else if (k == QLatin1String("+/-"))
        ToggleSign();
    else if (k == QLatin1String("1/x"))
        Operate(QLatin1Char('i'));
    else if (k == QLatin1String("V") || k == QStringLiteral("V\u00AF"))
        Operate(QLatin1Char('s'));
    else if (k == QLatin1String("x2") || k == QStringLiteral("x\u00B2"))
        Operate(QLatin1Char('q'));
    else if (k == QLatin1String("MwSt+"))
        Operate(QLatin1Char('1'));
    else if (k == QLatin1String("MwSt-"))
        Operate(QLatin1Char('2'));
    else
        return false;
    return true;
}

double parseRate(const QString& text, double def)
{
    // Accepts surrounding blanks and a comma: " 10,7 " gives 10.7, and a non-number or infinite
    // value gives def.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}

QString rateText(double rate) { return QString::number(rate, 'g', 10); }

} // namespace kw
