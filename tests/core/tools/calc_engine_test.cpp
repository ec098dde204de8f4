// The calculator: key sequences against display, tape and memory.

#include "core/tools/calc_engine.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kw;

namespace {

// Drives CalcEngine with space-separated key names and checks the shown text, the tape lines and
// the fields Akku, Speicher, Eingabe and NeueZahl. run builds an engine, sets the decimal mode
// before any key is pressed, and expects every key to be accepted. The table test compares the
// display and, when a tape list is given, the whole tape. The remaining tests cover the error
// state, refused keys and the rate helpers parseRate and rateText.
struct KeyCase {
    const char* keys;
    const char* display;
    std::vector<const char*> tape; // empty: not checked
    // Defaults to two decimals, so most cases leave it out.
    CalcEngine::Decimals mode = CalcEngine::Decimals::Two;
};

// Splits on single spaces and skips empty parts, so doubled spaces add no keys; a refused key
// fails the test, names that key, and the remaining keys are still pressed.
CalcEngine run(const char* keys, CalcEngine::Decimals mode = CalcEngine::Decimals::Two)
{
    CalcEngine c;
    c.setDecimals(mode);
    for (const QString& k : QString::fromUtf8(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_TRUE(c.pressKey(k)) << k.toStdString();
    return c;
}

} // namespace

TEST(CalcEngine, KeySequences)
{
    // A tape line is the operator and operand, then ';' and the running result: "7 + 5 =" gives "+
    // 5;12.00" and "=;12.00". A "*" after "=" first writes "=  12.00;12.00", because the result
    // goes back in as the operand.
    const std::vector<KeyCase> cases = {
        {"7 + 5 =", "12.00", {"+  5;12.00", "=;12.00"}},
        {"7 + 5 = * 2 =", "24.00", {"+  5;12.00", "=;12.00", "=  12.00;12.00", "*  2;24.00", "=;24.00"}},
        {"9 / 0 =", "Error", {}},
        {"100 MwSt+", "110.70", {"+ 10.70  %;110.70"}},
        {"100 MwSt-", "93.00", {"- 7.00  %;93.00"}},
        {"0 1/x", "Error", {}},
        {"4 +/- V", "Error", {}},
        {"9 V", "3.00", {"V\u00AF ;3.00"}},
        {"3 x2", "9.00", {"x\u00B2 ;9.00"}},
        {"4 1/x", "0.25", {"1/x ;0.25"}},
        {"1 2 3 4 5 6 7 8 9 0 1 2", "1234567890", {}},
        {"1 , 5 , 2", "1.52", {}},
        {"1 . 5 . 2", "1.52", {}},
        {", 5", "0.5", {}},
        {"1 2 <-- <--", "0", {}},
        {"7 + 5 C", "0", {}},
        {"2 / 3 =", "0.6667", {"/  3;0.6667", "=;0.6667"}, CalcEngine::Decimals::Four},
        {"1234567890 * 10 =", "12345678900", {}, CalcEngine::Decimals::Variable},
        // Variable mode cuts to nine characters, never rounds, and never cuts integer digits.
        {"2 / 3 =", "0.6666666", {}, CalcEngine::Decimals::Variable},
        {"2 +/- / 3 =", "-0.666666", {}, CalcEngine::Decimals::Variable},
        {"99999999.9 + 0 =", "99999999", {}, CalcEngine::Decimals::Variable},
        {"123456.789 + 0 =", "123456.78", {}, CalcEngine::Decimals::Variable},
        {"1 / 8 =", "0.125", {}, CalcEngine::Decimals::Variable},
        // The sign key keeps the shown value as the next operand.
        {"5 +/- + 3 =", "-2.00", {}},
        {"7 + 5 +/- * 3 =", "6.00", {}},
        // Memory: M+ keeps the shown value as the next operand, RM recalls it.
        {"6 M+ * 2 =", "12.00", {}},
        {"6 M+ C RM * 2 =", "12.00", {}},
        {"6 M+ CM C RM", "0.00", {}},
    };
    for (const KeyCase& c : cases) {
        // Failures name the key sequence that produced them.
        SCOPED_TRACE(c.keys);
        const CalcEngine e = run(c.keys, c.mode);
        EXPECT_EQ(e.display(), QString::fromUtf8(c.display));
        // The whole tape is compared only when the case lists expected lines.
        if (!c.tape.empty()) {
            QStringList want;
            for (const char* l : c.tape)
                want << QString::fromUtf8(l);
            EXPECT_EQ(e.tape(), want);
        }
    }
}

// The Error from dividing by zero sets Akku to 0 and Eingabe to "0", but the 6 stored by M+ stays
// in Speicher.
TEST(CalcEngine, DivisionByZeroClearsTheRunningResultOnly)
{
    CalcEngine e = run("6 M+ 9 / 0 =");
    EXPECT_EQ(e.display(), QStringLiteral("Error"));
    EXPECT_EQ(e.Akku, 0);
    EXPECT_EQ(e.Speicher, 6);
    EXPECT_EQ(e.Eingabe, QStringLiteral("0"));
}

// V on -4 is refused: the display shows Error, while Akku keeps -4 and the tape is unchanged.
TEST(CalcEngine, RefusedUnaryChangesNothingElse)
{
    CalcEngine e = run("4 +/-");
    const QStringList tape = e.tape();
    e.pressKey(QStringLiteral("V"));
    EXPECT_EQ(e.display(), QStringLiteral("Error"));
    EXPECT_EQ(e.Akku, -4);
    EXPECT_EQ(e.tape(), tape);
}

// After "=", the result is held as the formatted text "12.00" in Eingabe with Akku at 0, and
// NeueZahl makes the next digit replace it instead of being appended.
TEST(CalcEngine, ResultIsFirstOperandOfNextCalculation)
{
    CalcEngine e = run("7 + 5 =");
    EXPECT_EQ(e.Akku, 0);
    EXPECT_EQ(e.Eingabe, QStringLiteral("12.00"));
    EXPECT_TRUE(e.NeueZahl);
    e.pressKey(QStringLiteral("3")); // a digit starts a new number
    EXPECT_EQ(e.display(), QStringLiteral("3"));
}

// pressKey returns false for names it does not know, and a fresh engine still shows "0".
TEST(CalcEngine, UnknownKeyIsRefused)
{
    CalcEngine e;
    EXPECT_FALSE(e.pressKey(QStringLiteral("%")));
    EXPECT_FALSE(e.pressKey(QStringLiteral("sin")));
    EXPECT_EQ(e.display(), QStringLiteral("0"));
}

// parseRate takes a decimal comma and surrounding spaces and falls back to its second argument on
// text it cannot read; rateText writes 7 without decimals.
TEST(CalcEngine, Rates)
{
    EXPECT_DOUBLE_EQ(parseRate(QStringLiteral("10,7"), 1), 10.7);
    EXPECT_DOUBLE_EQ(parseRate(QStringLiteral(" 19 "), 1), 19);
    EXPECT_DOUBLE_EQ(parseRate(QStringLiteral("abc"), 7), 7);
    EXPECT_EQ(rateText(10.7), QStringLiteral("10.7"));
    EXPECT_EQ(rateText(7), QStringLiteral("7"));
}
