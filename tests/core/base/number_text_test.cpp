// The one form of number texts: decimal point and narrow no-break space on screen and paper, decimal comma
// without thousands separator in CSV, and the CSV form of a text shown on screen.

#include "core/base/number_text.h"
#include "core/base/utils.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>

using namespace kw;

// 999.996 rounds to 1000.00 and so gains a group separator. -0.001 rounds to zero and drops its
// sign. The exact tie 14.25 rounds up to 14.3.
TEST(NumberText, ScreenAndCsvFormOfNumbers)
{
    const struct {
        double v;
        int decimals;
        const char16_t* screen;
        const char* csv;
    } cases[] = {
        {12878.18, 2, u"12\u202F878.18", "12878,18"},
        {-1234567.891, 2, u"-1\u202F234\u202F567.89", "-1234567,89"},
        {999.996, 2, u"1\u202F000.00", "1000,00"},
        {5, 0, u"5", "5"},
        {-0.001, 2, u"0.00", "0,00"},
        {14.25, 1, u"14.3", "14,3"},
        {100, 3, u"100.000", "100,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(ZahlText(c.v, c.decimals), QString::fromUtf16(c.screen));
        EXPECT_EQ(CsvZahl(c.v, c.decimals), QString::fromLatin1(c.csv));
    }
    // A non-finite value gives an empty text in both forms.
    EXPECT_TRUE(ZahlText(NAN, 2).isEmpty());
    EXPECT_TRUE(CsvZahl(INFINITY, 2).isEmpty());
    // Width 10 pads on the left. The narrow space counts as one character, so "12 878.18" (9
    // characters) gets one blank.
    EXPECT_EQ(FormatNumber(12878.18, 10, 2), QString::fromUtf16(u" 12\u202F878.18"));
    // The layouts of the printouts: width and decimals of a printf format.
    EXPECT_EQ(ZahlFormat("%8.2f", 1234.5), QString::fromUtf16(u"1\u202F234.50"));
    EXPECT_EQ(ZahlFormat("%10.2f", 1234.5), QString::fromUtf16(u"  1\u202F234.50"));
    EXPECT_EQ(ZahlFormat("%5.0f", 42.4), QStringLiteral("   42"));
    EXPECT_EQ(ZahlFormat("%.1f", 0.25), QStringLiteral("0.3"));
    // With no precision, six decimals are used, as in printf. A NaN gives blanks of the full
    // width.
    EXPECT_EQ(ZahlFormat("%5f", 1.5), QStringLiteral("1.500000"));
    EXPECT_EQ(ZahlFormat("%6.1f", NAN), QStringLiteral("      "));
}

TEST(NumberText, ScreenTextToCsv)
{
    // Screen texts become CSV texts as follows. The decimal point turns into a comma, grouping
    // spaces and outer blanks go, and units and percent signs stay. A day.month.two-digit-year
    // date becomes a full date with two-digit day and month. Impossible dates and other dotted
    // texts are left as written.
    const struct {
        const char16_t* shown;
        const char16_t* csv;
    } cases[] = {
        {u"12\u202F878.18", u"12878,18"},
        {u"  -3.5 ", u"-3,5"},
        {u"14.2%", u"14,2%"},
        {u"1,234", u"1,234"},             // already a decimal comma (a CSV read in and written again)
        {u"10.5000 ha", u"10,5000 ha"},
        {u"12.50 E/dt", u"12,50 E/dt"},
        {u"7", u"7"},
        {u"13.12.26", u"13.12.2026"},
        {u"5.3.98", u"05.03.1998"},
        {u"31.02.26", u"31.02.26"},       // no such day: left as written
        {u"3/1", u"3/1"},
        {u"5.0.3.1", u"5.0.3.1"},
        {u"Winterweizen", u"Winterweizen"},
        {u"1,5 ha", u"1,5 ha"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        const QString shown = QString::fromUtf16(c.shown);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(CsvAusAnzeige(shown), QString::fromUtf16(c.csv));
    }
}

// Trailing unit text is ignored, and both a decimal point and a comma are read. Empty or
// non-numeric text gives 0 with ok set to false.
TEST(NumberText, ScreenTextsReadBack)
{
    const struct {
        const char16_t* text;
        double v;
        bool ok;
    } cases[] = {
        {u"1\u202F234.50", 1234.5, true}, {u" 12\u202F878.18 dt", 12878.18, true}, {u"3,5", 3.5, true},
        {u"-0.25", -0.25, true},         {u"", 0, false},                         {u"dt", 0, false},
    };
    for (const auto& c : cases) {
        // ok starts as the opposite of the expected result, so each case proves that ZahlAusText
        // sets it.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(ZahlAusText(QString::fromUtf16(c.text), &ok), c.v);
        EXPECT_EQ(ok, c.ok);
    }
    // What the screen shows reads back as the value.
    for (double v : {0.0, 999.99, 1234.5, -98765.43, 1234567.0})
        EXPECT_DOUBLE_EQ(ZahlAusText(ZahlText(v, 2)), v);
}

TEST(NumberText, CsvFieldsLinesAndFiles)
{
    // A field holding the separator is quoted, and quotes inside it are doubled.
    EXPECT_EQ(CsvFeld(QStringLiteral("a;b")), QStringLiteral("\"a;b\""));
    EXPECT_EQ(CsvFeld(QStringLiteral("sagt \"ja\"")), QStringLiteral("\"sagt \"\"ja\"\"\""));
    EXPECT_EQ(CsvZeile({QStringLiteral("x"), QStringLiteral("1,5")}), QStringLiteral("x;1,5\r\n"));
    // A file starts with the UTF-8 byte order mark, then the header row, then the data rows. Each
    // row ends with CR LF, and ü is written as two UTF-8 bytes.
    EXPECT_EQ(CsvDatei({QStringLiteral("A")}, {{QStringLiteral("ü")}}), QByteArray("\xEF\xBB\xBF" "A\r\n\xC3\xBC\r\n"));
    // The time part of a date value (+0.5) is dropped. A zero date gives an empty field.
    EXPECT_EQ(CsvDatum(DateToDouble(QDate(2026, 3, 5)) + 0.5), QStringLiteral("05.03.2026"));
    EXPECT_TRUE(CsvDatum(0).isEmpty());
    EXPECT_EQ(KurzDatum(DateToDouble(QDate(2026, 12, 13)) + 0.3), QStringLiteral("13.12.26"));
}
