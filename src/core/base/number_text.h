#pragma once
// The one form of number texts. On screen and paper: the program-wide decimal point and a narrow no-break
// space (U+202F) between thousands ("12 878.18"), which no German reader takes for a decimal mark.
// CSV files are for German spreadsheets: semicolons, UTF-8 with byte-order mark, RFC 4180 quoting, numbers
// without thousands separator and with a decimal comma ("12878,18"), dates as dd.mm.yyyy. JSON keeps numbers
// as numbers.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace kw {

constexpr QChar kNarrowNoBreakSpace = QChar(0x202F);

// Screen and paper: "-12 878.18"; empty for a value that is not finite.
QString ZahlText(double v, int decimals);
// The screen form in the width and decimals of a printf format "%W.Df" (the tables' column layouts):
// ZahlFormat("%8.2f", 1234.5) is " 1 234.50". Blanks of the width for a value that is not finite.
QString ZahlFormat(const char* printfFormat, double v);
// Reads a number typed or shown on screen: thousands spaces (U+202F, U+00A0) are dropped, a decimal comma
// counts as the point; text after the number and a blank ("12.5 dt") is ignored. *ok false (and 0) when
// there is no number.
double ZahlAusText(const QString& text, bool* ok = nullptr);
// CSV: "-12878,18"; empty for a value that is not finite.
QString CsvZahl(double v, int decimals);
// CSV date of a day number: "05.03.2026"; empty for no date.
QString CsvDatum(double dayNumber);
// A text as shown on screen turned into its CSV form: a number ("12 878.18", "-3.5", "14.2%", "10.5000 ha"
// with a unit) gets the decimal comma and loses its thousands separators (a comma is left alone: in a
// CSV that was read in it is already a decimal comma);
// a short date "5.3.26" or "05.03.26" gets its four-digit year ("05.03.2026"). Such texts come back
// trimmed, any other text unchanged.
QString CsvAusAnzeige(const QString& text);
// One CSV field, quoted when it holds a semicolon, a quote or a line break.
QString CsvFeld(const QString& text);
// One CSV line of fields (quoted as needed), CRLF at the end.
QString CsvZeile(const QStringList& fields);
// A whole CSV file: byte-order mark, the header line and the rows.
QByteArray CsvDatei(const QStringList& header, const QList<QStringList>& rows);

// Rounds to the given decimals (no binary noise such as 2.9999999999); 0 for a value that is not finite.
double Gerundet(double v, int decimals);

} // namespace kw
