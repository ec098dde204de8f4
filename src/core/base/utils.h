#pragma once
// Small routines shared by every part of the program: packed dates of the old records and their texts,
// Delphi day numbers, number, money and time texts, currency conversion, unit and price factors, the
// nitrogen credit factor, dry-matter normalised amounts, rounding and text helpers. None of them throws.

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kw {

// Day numbers as stored in the records: days since 30 December 1899, the fraction the time of day.
double DateToDouble(const QDate& date);
// The calendar day of a day number (the time of day is dropped); invalid for NaN or out-of-range values.
QDate DoubleToDate(double date);
// The program's short date "dd.mm.yy" of a day number (no time); empty for no date.
QString KurzDatum(double dayNumber);

// The 4-byte date of the old records: day (0 = no date), month, year - 1900, a running number.
struct PackedDate {
    std::uint8_t Tag = 0;
    std::uint8_t Monat = 0;
    std::uint8_t Jahr = 0;   // year - 1900
    std::uint8_t Nummer = 0; // fourth byte, 0 when unused

    bool isEmpty() const { return Tag == 0; }
    std::uint32_t toU32() const
    {
        return std::uint32_t(Tag) | (std::uint32_t(Monat) << 8) | (std::uint32_t(Jahr) << 16)
            | (std::uint32_t(Nummer) << 24);
    }
    static PackedDate fromU32(std::uint32_t v)
    {
        return PackedDate{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    }
    bool operator==(const PackedDate&) const = default;
};

// Sets target to the given day (fourth byte 0); an invalid date or one outside 1900..2155 leaves it as it is.
void DateToPacked(double date, PackedDate& target);
void DateToPacked(const QDate& date, PackedDate& target);
// "5.3.05", with "/n" when the fourth byte is not 0; empty for an empty date.
QString PackedDateText(const PackedDate& p);
// The day number of a packed date; 0 for an empty or impossible date (the latter is logged).
double PackedToDate(const PackedDate& p);
// Reads a typed date ("3.4.05/7", "12.11.98", "-10" for ten days back, "" for today) and replaces the
// text with the text of the result. An impossible day or month gives all zero (the empty text).
void ParsePackedDate(QString& text, int& day, int& month, int& year, int& fourth);
PackedDate ParsePackedDate(QString& text);
// Days from a to b (positive when b is later), by the old day count that ignores the fourth byte.
int DaysBetween(const PackedDate& a, const PackedDate& b);

// Separators of the number texts (number_text.h): the program-wide decimal point and a narrow no-break
// space between thousands.
constexpr QChar kDecimalSeparator = QLatin1Char('.');
constexpr QChar kThousandsSeparator = QChar(0x202F);

// Width 8, 2 decimals, thousands separators ("%8.2n").
QString FormatMoney(double value);
// Width 8, kShortDecimals decimals ("%8.4f").
constexpr int kShortDecimals = 4;
QString FormatShort(double value);
// "%w.dn": width w, d decimals, thousands separators.
QString FormatNumber(double value, int width, int decimals);
// Working time: " 2:30" (hours:minutes) or "  2.5" when the setting "ZEITAUSGABE" is "DEZIMAL".
QString TimeText(double hours);

// Symbol of the display currency, and of any currency index ("E", "DM", "S", "Fr", free symbol).
QString CurrencySymbol();
QString CurrencySymbolOf(int currency);
// A money value in the display currency, through a 6-byte real like the stored values.
double ToStandard(int currency, double value);

// Price units in one quantity unit; f converts between mass and volume (density), or is the factor
// for units outside the mass and volume groups.
double MengePreisFaktor(int q, int p, double f);
// Nitrogen credit: the percentage of the fertiliser type (0 mineral, 1 solid manure, 2 slurry,
// 3 secondary) / 100 when applied before the harvest year, else 1.
double NFaktor(int erntejahr, int duengerTyp, double date);
// Harvest amount normalised to the standard dry matter and cleaned of dirt.
double NormMenge(double schmutz, double standardTS, double ts, double menge);
// round(value * 10^n) / 10^n, halves to the even neighbour.
double RoundTo(double value, int decimals);

// a..z and ä, ö, ü to upper case; every other character unchanged.
QChar UpperChar(QChar c);
// Index of the first entry equal to text after trimming and upper-casing both; -1 when none.
int IndexOfText(const QString& text, const QStringList& list);

} // namespace kw
