/*
 * Tests for TNumEdit. The first tests check how the shown text depends on numeric type, decimals,
 * rounding, currency, masks and packed dates, and how integer access and limits behave. The later
 * tests put the edit in a shown ControlWindow and type keys. They check that it shows plain
 * selected text while focused, filters keys, stores the value when it loses focus, and handles the
 * "+" key, currency letters and validation messages, which a MessageRecorder captures. Program
 * settings are reset around every test because some tests change XSymbol and StandardWaehrung.
 */
#include "controls_test_support.h"

#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "gui/controls/num_edit.h"

#include <cmath>

namespace kw {
namespace {

using test::ControlWindow;
using test::MessageRecorder;

class NumEditTest : public ::testing::Test {
protected:
    // Tests write XSymbol and StandardWaehrung into the shared program settings. Resetting on both
    // sides keeps one test's settings out of the next.
    void SetUp() override { resetProgramSettings(); }
    void TearDown() override { resetProgramSettings(); }
};

// One row of the display table: type, decimals, rounding flag, value and the expected text as
// UTF-8.
struct DisplayCase {
    TNumericType type;
    int nachkomma;
    bool rounding;
    double wert;
    const char* expected;
};

TEST_F(NumEditTest, DisplayByKindDecimalsAndRounding)
{
    // For example, a percentage shows the value times 100 (0.27 becomes 27.0%), and a time value
    // shows hours:minutes (1.5 becomes 1:30). An integer rounds 12.6 to 13 whatever the decimals
    // are.
    const DisplayCase cases[] = {
        {ntCurrency, 2, true, 0.125, "0.12 E"},   // halves to even
        {ntCurrency, 2, true, 0.375, "0.38 E"},
        {ntCurrency, 2, false, 0.129, "0.12 E"},  // cut
        {ntCurrency, 2, false, 0.29, "0.29 E"},   // no loss to binary noise when cutting
        {ntCurrency, 2, true, 0.0, "0.00 "},      // no symbol for 0
        {ntCurrency, 2, true, 0.001, "0.00 "},    // rounds to 0: no symbol either
        {ntCurrency, 2, true, -12.5, "-12.50 E"},
        {ntPercentage, 1, true, 0.27, "27.0%"},
        {ntInteger, 5, true, 12.6, "13"},
        {ntGeneral, 5, true, 2.5, "2.5"},
        {ntGeneral, 2, true, 1.0 / 3.0, "0.33"},
        {ntTime, 2, true, 1.5, "1:30"},
    };
    // A fresh edit per case, so no setting from an earlier case carries over.
    for (const DisplayCase& c : cases) {
        TNumEdit e;
        e.SetNumericType(c.type);
        e.SetNachkomma(c.nachkomma);
        e.SetUseRounding(c.rounding);
        e.SetWert(c.wert);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.expected)) << "value " << c.wert;
    }
}

TEST_F(NumEditTest, CurrencySymbolFollowsWaehrung)
{
    TNumEdit e;
    e.SetNumericType(ntCurrency);
    e.SetNachkomma(2);
    e.SetWert(5);
    e.SetWaehrung(wDM);
    EXPECT_EQ(e.text(), QStringLiteral("5.00 DM"));
    // wFrei takes its symbol from programSettings().XSymbol. Calling SetWaehrung after changing
    // the setting refreshes the text.
    programSettings().XSymbol = QStringLiteral("US");
    e.SetWaehrung(wFrei);
    EXPECT_EQ(e.text(), QStringLiteral("5.00 US"));
}

TEST_F(NumEditTest, MasksFormatGeneralFields)
{
    TNumEdit e;
    e.SetNachkomma(2);
    // The three masks are for positive, negative and zero values. As the results show, an empty
    // negative mask leaves -3 in the plain two-decimal format, and the quoted zero mask prints
    // only its literal text. Grouping uses a narrow no-break space.
    e.SetMasks({QStringLiteral("#,##0.00"), QString(), QStringLiteral("'keine'")});
    e.SetWert(1234.5);
    EXPECT_EQ(e.text(), QStringLiteral("1\u202F234.50"));
    e.SetWert(-3);
    EXPECT_EQ(e.text(), QStringLiteral("-3.00"));
    e.SetWert(0);
    EXPECT_EQ(e.text(), QStringLiteral("keine"));
    e.SetMasks({QStringLiteral("0.0 \"dt\""), QString(), QString()});
    e.SetWert(7.25);
    EXPECT_EQ(e.text(), QStringLiteral("7.3 dt")); // a half rounds up here, as in the format routine
}

TEST_F(NumEditTest, DateFieldShowsPackedDate)
{
    TNumEdit e;
    e.SetNumericType(ntDate);
    // A packed date has the day in the low byte, the month in the next byte and the year minus
    // 1900 in the third. So 5, 3, 105 shows as 5.3.05.
    e.SetWert(double(5u | (3u << 8) | (105u << 16)));
    EXPECT_EQ(e.text(), QStringLiteral("5.3.05"));
}

TEST_F(NumEditTest, IntegerReadAccessRoundsOrCutsAndGuardsRange)
{
    TNumEdit e;
    e.SetWert(2.5);
    // Rounding is on by default and halves to even, so 2.5 gives 2 and 3.7 gives 4. With rounding
    // off, 3.7 is cut to 3.
    EXPECT_EQ(e.AsInteger(), 2); // halves to even
    e.SetWert(3.7);
    EXPECT_EQ(e.AsInteger(), 4);
    e.SetUseRounding(false);
    EXPECT_EQ(e.AsInteger(), 3);
    EXPECT_EQ(e.AsSmallInt(), 3);
    // 40000 is above the 16-bit signed range, so AsSmallInt gives 0. 1e12 is above the 32-bit
    // range, so AsInteger gives 0.
    e.SetWert(40000);
    EXPECT_EQ(e.AsSmallInt(), 0);
    EXPECT_EQ(e.AsInteger(), 40000);
    e.SetWert(1e12);
    EXPECT_EQ(e.AsInteger(), 0);
}

TEST_F(NumEditTest, LimitsClampAndValidate)
{
    TNumEdit e;
    e.SetWert(5);
    // Moving a limit past the current value clamps the value: 5 drops to 4, then rises to 4.5.
    e.SetMax(4);
    EXPECT_EQ(e.Wert(), 4);
    e.SetMin(4.5);
    EXPECT_EQ(e.Wert(), 4.5);
    e.SetMin(1);
    e.SetMax(10);
    e.SetWert(20);
    // Switching validation on while the value (20) is outside 1 to 10 sets the value to the
    // minimum. After that, SetWert ignores values outside the limits.
    e.SetValidate(true);
    EXPECT_EQ(e.Wert(), 1); // outside the limits when switched on: the minimum
    e.SetWert(11);          // refused by the check
    EXPECT_EQ(e.Wert(), 1);
    e.SetWert(9);
    EXPECT_EQ(e.Wert(), 9);
    e.SetDivisor(0);
    EXPECT_EQ(e.Divisor(), 1);
}

TEST_F(NumEditTest, TypedValueIsStoredOnLeaving)
{
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetNumericType(ntCurrency);
    e->SetNachkomma(2);
    e->SetWert(1.5);
    w.show();
    w.focus(e);
    // On entry the edit shows the bare number with all of it selected, so typing replaces it.
    EXPECT_EQ(e->text(), QStringLiteral("1.50")); // plain while focused
    EXPECT_TRUE(e->hasSelectedText());
    QTest::keyClicks(e, "3,5");
    // The typed comma is shown as a point. Wert already gives 3.5 before the focus leaves.
    EXPECT_EQ(e->text(), QStringLiteral("3.5"));
    EXPECT_EQ(e->Wert(), 3.5); // readable before leaving
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_TRUE(w.next->hasFocus());
    EXPECT_EQ(e->Wert(), 3.5);
    // Leaving the edit restores the formatted display with the currency symbol.
    EXPECT_EQ(e->text(), QStringLiteral("3.50 E"));
}

// A minus sign, point or comma typed over the selection starts a new value. The key filter does
// not refuse it.
TEST_F(NumEditTest, SignOrPointTypedOverTheSelectedValueReplacesIt)
{
    const struct {
        const char* typed;
        double expected;
    } cases[] = {{"-280.4", -280.4}, {".5", 0.5}, {",25", 0.25}};
    for (const auto& c : cases) {
        ControlWindow w;
        auto* e = w.add(new TNumEdit);
        e->SetNumericType(ntGeneral);
        e->SetNachkomma(2);
        e->SetWert(17.0);
        w.show();
        w.focus(e);
        ASSERT_TRUE(e->hasSelectedText());
        QTest::keyClicks(e, c.typed);
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(e->Wert(), c.expected) << c.typed;
    }
}

TEST_F(NumEditTest, KeysAreFilteredWhileTyping)
{
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetPositivOnly(true);
    w.show();
    w.focus(e);
    QTest::keyClicks(e, "1x2.3.4-");
    // PositivOnly refuses the minus, a second point is refused, and the letter x is dropped.
    EXPECT_EQ(e->text(), QStringLiteral("12.34")); // letter swallowed, second point and minus refused
    e->SetPositivOnly(false);
    QTest::keyClicks(e, "-");
    EXPECT_EQ(e->text(), QStringLiteral("12.34-"));
    QTest::keyClick(e, Qt::Key_Tab);
    // A minus typed after the digits makes the value negative when the focus leaves.
    EXPECT_EQ(e->Wert(), -12.34); // a trailing minus counts
}

TEST_F(NumEditTest, IntegerFieldRefusesDecimalPoint)
{
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetNumericType(ntInteger);
    w.show();
    w.focus(e);
    QTest::keyClicks(e, "12,5");
    // The comma is refused, so "12,5" ends up as 125.
    EXPECT_EQ(e->text(), QStringLiteral("125"));
}

TEST_F(NumEditTest, TypingLimitIsDigits)
{
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetDigits(4);
    w.show();
    w.focus(e);
    QTest::keyClicks(e, "123456");
    EXPECT_EQ(e->text(), QStringLiteral("1234"));
    QTest::keyClicks(e, ".5");
    // The limit of 4 becomes 5 once a separator is present, so the "5" typed after "1234." is
    // refused.
    EXPECT_EQ(e->text(), QStringLiteral("1234.")); // the separator raises the limit by one
}

TEST_F(NumEditTest, PlusDividesTotalAndMovesOn)
{
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetDivisor(2.5);
    w.show();
    w.focus(e);
    // "+" divides the typed total by the divisor, 500 / 2.5 = 200, stores it and moves the focus
    // to the next control.
    QTest::keyClicks(e, "500+");
    EXPECT_EQ(e->Wert(), 200);
    EXPECT_TRUE(w.next->hasFocus());
    EXPECT_EQ(e->text(), QStringLiteral("200"));

    e->SetDivisor(0); // stored as 1
    w.focus(e);
    // With the divisor stored as 1, "+" leaves 7 unchanged.
    QTest::keyClicks(e, "7+");
    EXPECT_EQ(e->Wert(), 7);
}

TEST_F(NumEditTest, PlusOnPercentFieldKeepsPercentMeaning)
{
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetNumericType(ntPercentage);
    e->SetNachkomma(1);
    e->SetDivisor(4);
    w.show();
    w.focus(e);
    // The typed 50 means 50 %, which divided by 4 is 12.5 %. It is stored as the fraction 0.125.
    QTest::keyClicks(e, "50+");
    EXPECT_DOUBLE_EQ(e->Wert(), 0.125);
    EXPECT_EQ(e->text(), QStringLiteral("12.5%"));
}

TEST_F(NumEditTest, CurrencyLettersSwitchAndDigitsSwitchBack)
{
    programSettings().StandardWaehrung = wDM;
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetNumericType(ntCurrency);
    e->SetNachkomma(2);
    e->SetWert(10);
    w.show();
    EXPECT_EQ(e->Waehrung(), wDM);
    w.focus(e);
    // The letter e switches to euro. With divisor 1 it also moves the focus on, as "+" does.
    QTest::keyClicks(e, "e");
    EXPECT_EQ(e->Waehrung(), wEuro);
    EXPECT_TRUE(w.next->hasFocus()); // divisor 1: on to the next control
    EXPECT_EQ(e->text(), QStringLiteral("10.00 E"));
    w.focus(e);
    // Typing a digit switches back to the standard currency from the program settings, wDM.
    QTest::keyClicks(e, "1");
    EXPECT_EQ(e->Waehrung(), wDM);

    e->SetDivisor(2); // with another divisor the letter keeps the focus
    struct { const char* key; int currency; } letters[] = {{"F", wFranken}, {"s", wSchilling}, {"D", wDM}, {"E", wEuro}};
    for (const auto& l : letters) {
        QTest::keyClicks(e, l.key);
        EXPECT_EQ(e->Waehrung(), l.currency) << l.key;
        EXPECT_TRUE(e->hasFocus());
    }
    programSettings().XSymbol = QStringLiteral("US");
    QTest::keyClicks(e, "u");
    EXPECT_EQ(e->Waehrung(), wFrei);
    // The euro sign itself, U+20AC, also selects euro.
    QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(QChar(0x20AC)), Qt::NoModifier);
    EXPECT_EQ(e->Waehrung(), wEuro);
}

TEST_F(NumEditTest, ValueAboveMaximumShowsMessageAndKeepsFocus)
{
    MessageRecorder rec;
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetMin(0.0001);
    e->SetMax(10);
    e->SetValidate(true);
    e->SetWert(5);
    w.show();
    w.focus(e);
    // 12 is above the maximum of 10. On leaving, a message is shown, the focus stays, the text is
    // selected for retyping and the stored value remains 5.
    QTest::keyClicks(e, "12");
    QTest::keyClick(e, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0], QStringLiteral("Der Wert darf nicht über 10 liegen!"));
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(e->text(), QStringLiteral("12"));
    EXPECT_EQ(e->selectedText(), QStringLiteral("12"));
    EXPECT_EQ(e->Wert(), 5);

    // The "0" replaces the selected text, and 0 is below the minimum of 0.0001, which gives the
    // second message.
    QTest::keyClicks(e, "0");
    QTest::keyClick(e, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(rec.messages.size(), 2);
    EXPECT_EQ(rec.messages[1], QStringLiteral("Der Wert muß größer oder gleich 0.0001 sein!"));

    QTest::keyClicks(e, "7.5");
    QTest::keyClick(e, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(rec.messages.size(), 2);
    EXPECT_EQ(e->Wert(), 7.5);
    EXPECT_TRUE(w.next->hasFocus());
}

TEST_F(NumEditTest, PlusAboveMaximumIsRefused)
{
    MessageRecorder rec;
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetMax(10);
    e->SetValidate(true);
    e->SetDivisor(2);
    w.show();
    w.focus(e);
    // 30 / 2 = 15 is above the maximum of 10. The "+" is refused with one message, the value stays
    // at 0 and the focus stays.
    QTest::keyClicks(e, "30+");
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(e->Wert(), 0);
    EXPECT_TRUE(e->hasFocus());
}

// Entering and leaving without typing must not round the stored 0.125 to the two decimals shown.
TEST_F(NumEditTest, TabbingThroughKeepsTheExactValue)
{
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetNachkomma(2);
    e->SetWert(0.125);
    w.show();
    w.focus(e);
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_EQ(e->Wert(), 0.125);
}

TEST_F(NumEditTest, DatePlusFillsToday)
{
    // setToday fixes the date that "+" fills in. The test clears it with an invalid QDate at the
    // end.
    setToday(QDate(2024, 4, 9));
    ControlWindow w;
    auto* e = w.add(new TNumEdit);
    e->SetNumericType(ntDate);
    w.show();
    w.focus(e);
    QTest::keyClicks(e, "+");
    EXPECT_EQ(e->text(), QStringLiteral("9.4.24"));
    QTest::keyClick(e, Qt::Key_Tab);
    // 2024 is stored as 124, that is the year minus 1900, in the packed date.
    EXPECT_EQ(std::uint32_t(e->Wert()), 9u | (4u << 8) | (124u << 16));
    EXPECT_EQ(e->text(), QStringLiteral("9.4.24"));
    setToday(QDate());
}

} // namespace
} // namespace kw
