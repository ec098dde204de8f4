/*
 * Exercises the date, number, currency, unit and text helpers together with the global program
 * settings they read. Dates appear in three forms: QDate; a day count held in a double, where day
 * 0 is 30 Dec 1899; and PackedDate, which holds day, month, year minus 1900 and an extra number.
 * The tests convert between these forms and parse typed date text against a fixed today set
 * through setToday. The fixture resets programSettings() before and after each test and afterwards
 * hands setToday an invalid date, so nothing changed in one test reaches the next.
 */
#include <gtest/gtest.h>

#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"

using namespace kw;

namespace {
class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramSettings(); }
    void TearDown() override
    {
        resetProgramSettings();
        setToday(QDate());
    }
};

// Builds a PackedDate from day, month and a year counted from 1900 (105 is 2005, 98 is 1998), with
// the extra number n defaulting to 0.
PackedDate pd(int d, int m, int y, int n = 0)
{
    return PackedDate{std::uint8_t(d), std::uint8_t(m), std::uint8_t(y), std::uint8_t(n)};
}
} // namespace

TEST_F(UtilsTest, DayNumbersCountFromEndOf1899)
{
    // 1900-01-01 is day 2 because day 0 is 30 Dec 1899. Converting back drops the fraction of a
    // day, and NaN yields an invalid QDate.
    EXPECT_EQ(DateToDouble(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(DateToDouble(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(DateToDouble(QDate(2005, 3, 10)), 38421.0);
    EXPECT_EQ(DoubleToDate(38421.75), QDate(2005, 3, 10));
    EXPECT_FALSE(DoubleToDate(std::nan("")).isValid());
}

TEST_F(UtilsTest, PackedDateBytesAndText)
{
    // The bytes start out filled, to show that DateToPacked overwrites all four and sets the extra
    // number to 0.
    PackedDate p = pd(9, 9, 9, 9);
    DateToPacked(QDate(2005, 3, 5), p);
    EXPECT_EQ(p, pd(5, 3, 105, 0));
    // Day goes in the low byte, month in the next and the year offset above them: 5 + 3·256 +
    // 105·65536.
    EXPECT_EQ(p.toU32(), 5u + 3u * 256u + 105u * 65536u);
    EXPECT_EQ(PackedDate::fromU32(p.toU32()), p);
    // Text is d.m.yy without leading zeros, with /n appended only when the extra number is
    // non-zero. Year 100 prints as 00, and a zero day gives empty text.
    EXPECT_EQ(PackedDateText(p), QStringLiteral("5.3.05"));
    EXPECT_EQ(PackedDateText(pd(31, 12, 98, 7)), QStringLiteral("31.12.98/7"));
    EXPECT_EQ(PackedDateText(pd(1, 1, 100)), QStringLiteral("1.1.00"));
    EXPECT_EQ(PackedDateText(pd(0, 3, 105, 4)), QString());

    // An invalid date leaves the target alone.
    PackedDate keep = pd(1, 2, 3, 4);
    DateToPacked(std::nan(""), keep);
    DateToPacked(QDate(1850, 1, 1), keep);
    EXPECT_EQ(keep, pd(1, 2, 3, 4));
    // A day number with a fraction still packs, and the half day is ignored.
    DateToPacked(DateToDouble(QDate(2004, 9, 20)) + 0.5, keep);
    EXPECT_EQ(keep, pd(20, 9, 104, 0));
}

TEST_F(UtilsTest, PackedToDateUsesTheExactYear)
{
    // The year byte counts exactly from 1900, so 70 is 1970 and the extra number plays no part. A
    // zero date or an impossible one such as 31 Feb gives 0.0.
    EXPECT_EQ(PackedToDate(pd(5, 3, 105, 3)), DateToDouble(QDate(2005, 3, 5)));
    EXPECT_EQ(PackedToDate(pd(1, 6, 70)), DateToDouble(QDate(1970, 6, 1)));
    EXPECT_EQ(PackedToDate(pd(0, 0, 0)), 0.0);
    EXPECT_EQ(PackedToDate(pd(31, 2, 105)), 0.0);
}

TEST_F(UtilsTest, ParsePackedDateTable)
{
    setToday(QDate(2005, 3, 10));
    struct Case {
        const char* in;
        int d, m, y, n;
        const char* out;
    };
    // Today is fixed at 10 Mar 2005. Empty text means today, and -N counts N days back (-10 gives
    // 28 Feb, -40 gives 29 Jan). A lone day or d.m. takes the current month and year. Two-digit
    // years below 80 land in 2000–2079 and 80 upward in 1900–1999, and four-digit years are
    // accepted. Unreadable or invalid text zeroes all four outputs and empties the text, while
    // valid input is rewritten as d.m.yy.
    const Case cases[] = {
        {"3.4.05/7", 3, 4, 105, 7, "3.4.05/7"},
        {"12.11.98", 12, 11, 98, 0, "12.11.98"},
        {"", 10, 3, 105, 0, "10.3.05"},
        {"-10", 28, 2, 105, 0, "28.2.05"},
        {"-0", 10, 3, 105, 0, "10.3.05"},
        {"-40", 29, 1, 105, 0, "29.1.05"},
        {"32.1.05", 0, 0, 0, 0, ""},
        {"1.13.05", 0, 0, 0, 0, ""},
        {"7.6.", 7, 6, 105, 0, "7.6.05"},
        {"5", 5, 3, 105, 0, "5.3.05"},
        {"1.1.79", 1, 1, 179, 0, "1.1.79"},
        {"1.1.80", 1, 1, 80, 0, "1.1.80"},
        {"24.12.2004", 24, 12, 104, 0, "24.12.04"},
        {"ab.cd", 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.in);
        // The outputs start at -1, so an output the parser leaves untouched fails the comparison.
        int d = -1, m = -1, y = -1, n = -1;
        ParsePackedDate(text, d, m, y, n);
        EXPECT_EQ(d, c.d) << c.in;
        EXPECT_EQ(m, c.m) << c.in;
        EXPECT_EQ(y, c.y) << c.in;
        EXPECT_EQ(n, c.n) << c.in;
        EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST_F(UtilsTest, ParsePackedDateCountsBackOverTheYearEnd)
{
    // Counting 15 days back from 10 Jan 2005 crosses the year end: 10 days reach 31 Dec and 5 more
    // reach 26 Dec 2004.
    setToday(QDate(2005, 1, 10));
    QString text = QStringLiteral("-15");
    EXPECT_EQ(ParsePackedDate(text), pd(26, 12, 104));
    EXPECT_EQ(text, QStringLiteral("26.12.04"));
    // February of a leap year has 29 days.
    setToday(QDate(2004, 3, 5));
    text = QStringLiteral("-5");
    EXPECT_EQ(ParsePackedDate(text), pd(29, 2, 104));
}

TEST_F(UtilsTest, DaysBetween)
{
    // The count is signed, end minus start, includes leap days (28 Feb to 1 Mar is 2 in 2004 and 1
    // in 2005) and ignores the extra number.
    EXPECT_EQ(DaysBetween(pd(28, 2, 104), pd(1, 3, 104)), 2);
    EXPECT_EQ(DaysBetween(pd(28, 2, 105), pd(1, 3, 105)), 1);
    EXPECT_EQ(DaysBetween(pd(1, 3, 105), pd(28, 2, 105)), -1);
    EXPECT_EQ(DaysBetween(pd(1, 1, 105), pd(1, 1, 106)), 365);
    EXPECT_EQ(DaysBetween(pd(1, 1, 104), pd(1, 1, 105)), 366);
    EXPECT_EQ(DaysBetween(pd(31, 12, 104, 5), pd(1, 1, 105, 9)), 1);
    EXPECT_EQ(DaysBetween(pd(10, 4, 105), pd(10, 4, 105)), 0);
}

TEST_F(UtilsTest, NumberTexts)
{
    // Money text has two decimals, narrow no-break spaces between thousands and is right-justified
    // to eight characters. A value that rounds to zero loses its minus sign, and 999.995 carries
    // over to 1 000.00.
    EXPECT_EQ(FormatMoney(5), QStringLiteral("    5.00"));
    EXPECT_EQ(FormatMoney(1234.5), QStringLiteral("1\u202F234.50"));
    EXPECT_EQ(FormatMoney(-1234567.891), QStringLiteral("-1\u202F234\u202F567.89"));
    EXPECT_EQ(FormatMoney(-0.001), QStringLiteral("    0.00"));
    EXPECT_EQ(FormatMoney(999.995), QStringLiteral("1\u202F000.00").rightJustified(8));
    // Four decimals, right-justified to eight characters.
    EXPECT_EQ(FormatShort(1.5), QStringLiteral("  1.5000"));
    EXPECT_EQ(FormatShort(-12.34567), QStringLiteral("-12.3457"));
}

TEST_F(UtilsTest, TimeText)
{
    // Hours are shown as h:mm in five characters, with minutes rounded so that 2.9999 carries to
    // 3:00 rather than 2:60. With ZeitDezimal set, the hours print as a decimal number instead.
    EXPECT_EQ(TimeText(2.5), QStringLiteral(" 2:30"));
    EXPECT_EQ(TimeText(0), QStringLiteral(" 0:00"));
    EXPECT_EQ(TimeText(12.25), QStringLiteral("12:15"));
    EXPECT_EQ(TimeText(2.9999), QStringLiteral(" 3:00"));
    programSettings().ZeitDezimal = true;
    EXPECT_EQ(TimeText(2.5), QStringLiteral("  2.5"));
}

TEST_F(UtilsTest, CurrencySymbolsAndConversion)
{
    ProgramSettings& s = programSettings();
    // After a reset the standard currency shows E, and wFrei shows whatever text XSymbol holds.
    EXPECT_EQ(CurrencySymbol(), QStringLiteral("E"));
    s.StandardWaehrung = wFranken;
    EXPECT_EQ(CurrencySymbol(), QStringLiteral("Fr"));
    s.StandardWaehrung = wFrei;
    s.XSymbol = QStringLiteral("US");
    EXPECT_EQ(CurrencySymbol(), QStringLiteral("US"));

    s.StandardWaehrung = wEuro;
    // Amounts convert from the given currency into StandardWaehrung, so 195.583 DM make 100 euro,
    // and with DM as standard, 13.7603 Schilling make 1.95583 DM. A currency that already is the
    // standard passes through unchanged, as does one whose factor is zero and the index 9.
    EXPECT_NEAR(ToStandard(wDM, 195.583), 100.0, 1e-9);
    EXPECT_EQ(ToStandard(wEuro, 12.5), 12.5);
    s.StandardWaehrung = wDM;
    EXPECT_NEAR(ToStandard(wEuro, 100.0), 195.583, 1e-9);
    EXPECT_NEAR(ToStandard(wSchilling, 13.7603), 1.95583, 1e-9);
    s.Umrechnungskurs[wFrei] = 0.0;
    EXPECT_EQ(ToStandard(wFrei, 7.0), 7.0); // no factor: unchanged
    EXPECT_EQ(ToStandard(9, 7.0), 7.0);
    // The result went through a 6-byte real: no more than about 11 significant digits survive.
    s.StandardWaehrung = wEuro;
    const double v = ToStandard(wEuro, 0.1);
    EXPECT_NE(v, 0.1);
    EXPECT_NEAR(v, 0.1, 1e-12);
}

TEST_F(UtilsTest, MengePreisFaktorTable)
{
    struct Case {
        int q, p;
        double f, expected;
    };
    const Case cases[] = {
        {eKg, eKg, 0, 1},          {eKg, eDt, 0, 0.01},     {eT, eDt, 0, 10},     {eL, eHl, 0, 0.01},
        {eM3, eL, 0, 1000},        {eL, eKg, 0, 0},         {eEinh, eHa, 2.5, 2.5}, {eL, eKg, 1.2, 1.2},
        {eHl, eDt, 1.2, 1.2},      {eKg, eL, 1.25, 0.8},    {eDt, eM3, 0.5, 0.2},  {eG, eHa, 3, 3},
        {eKg, eHa, 0, 0},
    };
    // Within mass units or within volume units the factor follows from the units alone, so t to dt
    // is 10. Across kinds f acts as kilograms per litre: 1 hl at 1.2 is 120 kg or 1.2 dt, and 1 dt
    // at 0.5 is 200 l or 0.2 m³. Across kinds with zero f the factor is 0, and towards eHa it is f
    // itself.
    for (const Case& c : cases)
        EXPECT_NEAR(MengePreisFaktor(c.q, c.p, c.f), c.expected, 1e-12) << c.q << "->" << c.p << " f=" << c.f;
}

TEST_F(UtilsTest, NFaktor)
{
    programSettings().NProzent[2] = 60;
    // NProzent[2] set to 60 gives 0.6 for a date before 2005, whether the year is passed as 2005
    // or as the offset 105. A date inside 2005, or index 0, gives 1.0.
    EXPECT_DOUBLE_EQ(NFaktor(2005, 2, DateToDouble(QDate(2004, 9, 20))), 0.6);
    EXPECT_DOUBLE_EQ(NFaktor(105, 2, DateToDouble(QDate(2004, 9, 20))), 0.6);
    EXPECT_DOUBLE_EQ(NFaktor(2005, 2, DateToDouble(QDate(2005, 3, 2))), 1.0);
    EXPECT_DOUBLE_EQ(NFaktor(2005, 0, DateToDouble(QDate(2004, 9, 20))), 1.0);
}

TEST_F(UtilsTest, NormMenge)
{
    // The expected values trace as 80 less 2 percent giving 78.4, 80 scaled by 43/86 giving 40,
    // and 80 less 10 percent giving 72 when the second argument is 0. With 100 against 86 the
    // result stays at 80.
    EXPECT_NEAR(NormMenge(2, 86, 86, 80), 78.4, 1e-9);
    EXPECT_NEAR(NormMenge(0, 86, 100, 80), 80, 1e-9);
    EXPECT_NEAR(NormMenge(0, 86, 43, 80), 40, 1e-9);
    EXPECT_NEAR(NormMenge(10, 0, 50, 80), 72, 1e-9);
}

TEST_F(UtilsTest, RoundToHalvesToEven)
{
    // Halves go to the even neighbour at every position: 2.5 becomes 2, 3.5 becomes 4 and 0.125
    // becomes 0.12. A negative digit count rounds left of the point (1250 to 1200), and 1e300
    // comes back unchanged.
    EXPECT_EQ(RoundTo(2.5, 0), 2.0);
    EXPECT_EQ(RoundTo(3.5, 0), 4.0);
    EXPECT_EQ(RoundTo(-2.5, 0), -2.0);
    EXPECT_EQ(RoundTo(0.125, 2), 0.12);
    EXPECT_EQ(RoundTo(0.375, 2), 0.38);
    EXPECT_EQ(RoundTo(1.23456, 3), 1.235);
    EXPECT_EQ(RoundTo(1250, -2), 1200);
    EXPECT_EQ(RoundTo(1e300, 4), 1e300);
}

TEST_F(UtilsTest, TextHelpers)
{
    // ASCII letters, ä and ü are raised to capitals, while ß and é stay as they are.
    EXPECT_EQ(UpperChar(QLatin1Char('a')), QLatin1Char('A'));
    EXPECT_EQ(UpperChar(QChar(u'\u00E4')), QChar(u'\u00C4'));
    EXPECT_EQ(UpperChar(QChar(u'\u00FC')), QChar(u'\u00DC'));
    EXPECT_EQ(UpperChar(QChar(u'\u00DF')), QChar(u'\u00DF'));
    EXPECT_EQ(UpperChar(QChar(u'\u00E9')), QChar(u'\u00E9'));
    EXPECT_EQ(UpperChar(QLatin1Char('1')), QLatin1Char('1'));

    const QStringList list{QStringLiteral("Weizen "), QStringLiteral(" gerste"), QStringLiteral("Raps")};
    // The lookup ignores case and surrounding spaces on both sides, and it returns -1 when nothing
    // matches.
    EXPECT_EQ(IndexOfText(QStringLiteral("GERSTE"), list), 1);
    EXPECT_EQ(IndexOfText(QStringLiteral(" weizen"), list), 0);
    EXPECT_EQ(IndexOfText(QStringLiteral("Mais"), list), -1);
}
