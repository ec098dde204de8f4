/*
 * Implements the shared helpers. Dates go through a day count from 30.12.1899 and the 4-byte
 * PackedDate. Number and time texts build on ZahlText and a half-to-even rounding. Currency, time
 * and nitrogen results read the program settings on every call, and unit factors come from the
 * units table.
 */
#include "core/base/utils.h"

#include "core/base/number_text.h"

#include <cmath>

#include "core/base/bytes.h"
#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"

namespace kw {

namespace {
const QDate kEpoch(1899, 12, 30);

// Round half to even regardless of the current floating-point mode.
double roundHalfEven(double v)
{
    const double r = std::round(v); // halves away from zero
    // Only exact halves take the even branch: 2.5 becomes 2 * round(1.25) = 2, 3.5 becomes 4, and
    // -2.5 becomes -2; every other fraction keeps std::round's result.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return r;
}

int monthLength(int month, int year1900)
{
    static const int len[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2)
        return (year1900 % 4 == 0) ? 29 : 28;
    return (month >= 1 && month <= 12) ? len[month] : 31;
}

// A whole number of the text; ok false when it is not one.
int toNumber(const QString& s, bool* ok)
{
    return s.trimmed().toInt(ok);
}
} // namespace

double DateToDouble(const QDate& date)
{
    if (!date.isValid())
        return 0.0;
    return double(kEpoch.daysTo(date));
}

QDate DoubleToDate(double date)
{
    // floor moves toward the earlier day, so -0.5 becomes day -1 (29.12.1899); beyond 3 million
    // days in either direction no date is built.
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6)
        return QDate();
    return kEpoch.addDays(qint64(std::floor(date)));
}

void DateToPacked(double date, PackedDate& target)
{
    DateToPacked(DoubleToDate(date), target);
}

void DateToPacked(const QDate& date, PackedDate& target)
{
    if (!date.isValid() || date.year() < 1900 || date.year() > 1900 + 255)
        return;
    target.Tag = std::uint8_t(date.day());
    target.Monat = std::uint8_t(date.month());
    target.Jahr = std::uint8_t(date.year() - 1900);
    target.Nummer = 0;
}

QString PackedDateText(const PackedDate& p)
{
    if (p.Tag == 0)
        return QString();
    // Only the last two digits of the year appear, so Jahr 5 and Jahr 105 both print "05"; day and
    // month have no leading zero.
    QString s = QString::number(p.Tag) + QLatin1Char('.') + QString::number(p.Monat) + QLatin1Char('.')
        + QStringLiteral("%1").arg(p.Jahr % 100, 2, 10, QLatin1Char('0'));
    if (p.Nummer != 0)
        s += QLatin1Char('/') + QString::number(p.Nummer);
    return s;
}

double PackedToDate(const PackedDate& p)
{
    if (p.Tag == 0)
        return 0.0;
    // The year byte is exact; going through a two-digit year text would move old years a century.
    const QDate d(1900 + p.Jahr, p.Monat, p.Tag);
    if (!d.isValid()) {
        LogError(QStringLiteral("[Datum2Date] Datum konnte nicht umgewandelt werden."));
        return 0.0;
    }
    return DateToDouble(d);
}

void ParsePackedDate(QString& text, int& day, int& month, int& year, int& fourth)
{
    // Each part starts as today's date, so any part left out of the text keeps today's day, month
    // or year.
    const QDate now = today();
    day = now.day();
    month = now.month();
    year = now.year() - 1900;
    fourth = 0;
    QString t = text.trimmed();
    bool bad = false;
    if (!t.isEmpty()) {
        // At most two characters after the slash are read as the running number; anything outside
        // 0..255 or not a number becomes 0 rather than an error.
        const qsizetype slash = t.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            bool ok = false;
            const int n = toNumber(t.mid(slash + 1, 2), &ok);
            fourth = (ok && n >= 0 && n <= 255) ? n : 0;
            t.truncate(slash);
        }
        const qsizetype minus = t.indexOf(QLatin1Char('-'));
        if (minus < 0) {
            // Takes one digit when the second character is a dot, else two, then drops the text
            // through the first dot; "3.4.05" yields day 3, then month 4, leaving "05" for the
            // year.
            auto takePart = [&t, &bad](int& target) {
                if (t.isEmpty())
                    return;
                const QString part = (t.size() >= 2 && t.at(1) == QLatin1Char('.')) ? t.left(1) : t.left(2);
                const qsizetype dot = t.indexOf(QLatin1Char('.'));
                t = dot >= 0 ? t.mid(dot + 1) : QString();
                bool ok = false;
                const int n = toNumber(part, &ok);
                if (!ok || n < 0)
                    bad = true;
                else
                    target = n;
            };
            takePart(day);
            takePart(month);
            if (!t.isEmpty()) {
                bool ok = false;
                int y = toNumber(t, &ok);
                if (!ok || y < 0) {
                    bad = true;
                } else {
                    // Four-digit years move to the byte range, and two-digit years below 80 count
                    // as 20xx: "05" becomes 105 (2005), "98" stays 98 (1998), and "2005" becomes
                    // 105.
                    if (y >= 1900)
                        y -= 1900; // a four-digit year
                    else if (y < 80)
                        y += 100;
                    if (y > 255)
                        bad = true;
                    else
                        year = y;
                }
            }
        } else {
            bool ok = false;
            int n = toNumber(t.mid(minus + 1, 3), &ok);
            if (t.mid(minus + 1, 3).trimmed().isEmpty()) {
                n = 0;
                ok = true;
            }
            if (!ok || n < 0) {
                bad = true;
            } else {
                // Steps back a whole month while the remaining days reach the current day. On
                // 5.3.2024, "-10" leaves 5 days after stepping into February, which has 29 days
                // that year, giving 24.2.2024.
                while (n >= day) {
                    n -= day;
                    --month;
                    if (month < 1) {
                        month = 12;
                        --year;
                    }
                    day = monthLength(month, year);
                }
                day -= n;
            }
        }
    }
    // A failed part, or a day, month or year out of range (counting back can push the year below
    // 0), clears all three to the empty date; the running number is kept.
    if (bad || day > 31 || month > 12 || year < 0) {
        day = 0;
        month = 0;
        year = 0;
    }
    PackedDate p{std::uint8_t(day), std::uint8_t(month), std::uint8_t(year), std::uint8_t(fourth)};
    text = PackedDateText(p);
}

PackedDate ParsePackedDate(QString& text)
{
    int d = 0, m = 0, y = 0, f = 0;
    ParsePackedDate(text, d, m, y, f);
    return PackedDate{std::uint8_t(d), std::uint8_t(m), std::uint8_t(y), std::uint8_t(f)};
}

int DaysBetween(const PackedDate& a, const PackedDate& b)
{
    // Each date becomes 365 days per year and 31 per month, less trunc(0.4 * m + 2.3) from March
    // on, plus leap terms. From 1.3 to 1.4 both corrections are 3, so the gap is 93 - 62 = 31;
    // from 1.4 to 1.5 the correction grows to 4, giving 30.
    auto count = [](const PackedDate& p) -> double {
        const double d = p.Tag;
        const double m = p.Monat;
        const double y = p.Jahr;
        if (p.Monat <= 2) {
            return 365.0 * y + d + 31.0 * (m - 1) + std::trunc((y - 1) * 0.25)
                - std::trunc(0.75 * std::trunc((y - 1) / 100.0 + 1));
        }
        return 365.0 * y + d + 31.0 * (m - 1) - std::trunc(0.4 * m + 2.3) + std::trunc(y * 0.25)
            - std::trunc(0.75 * (std::trunc(y / 100.0) + 1));
    };
    return int(std::lround(count(b) - count(a)));
}

QString KurzDatum(double dayNumber)
{
    // Day numbers at or below 0, which is 30.12.1899 and earlier, count as no date.
    if (!std::isfinite(dayNumber) || dayNumber <= 0)
        return QString();
    const QDate d = DoubleToDate(dayNumber);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yy")) : QString();
}

QString FormatNumber(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return QString(width, QLatin1Char(' '));
    return ZahlText(value, decimals).rightJustified(width, QLatin1Char(' '));
}

QString FormatMoney(double value) { return FormatNumber(value, 8, 2); }

QString FormatShort(double value)
{
    return QString::asprintf("%8.*f", kShortDecimals, value);
}

QString TimeText(double hours)
{
    if (!std::isfinite(hours))
        hours = 0.0;
    if (programSettings().ZeitDezimal)
        return QString::asprintf("%5.1f", hours);
    const bool negative = hours < 0;
    const double a = std::fabs(hours);
    long long whole = static_cast<long long>(std::trunc(a));
    // The fraction of an hour becomes minutes with halves to even: 2.5 h gives 2 and 30, shown as
    // " 2:30".
    long long minutes = static_cast<long long>(roundHalfEven((a - double(whole)) * 60.0));
    if (minutes >= 60) { // 2.999 h is 3:00, not 2:60
        whole += 1;
        minutes -= 60;
    }
    // A minus appears only when something nonzero remains, so -0.001 h prints " 0:00" and not
    // "-0:00".
    const QString h = (negative && (whole != 0 || minutes != 0) ? QStringLiteral("-") : QString())
        + QString::number(whole);
    return h.rightJustified(2, QLatin1Char(' ')) + QLatin1Char(':')
        + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
}

QString CurrencySymbolOf(int currency)
{
    switch (currency) {
    case wEuro: return QStringLiteral("E");
    case wDM: return QStringLiteral("DM");
    case wSchilling: return QStringLiteral("S");
    case wFranken: return QStringLiteral("Fr");
    case wFrei: return programSettings().XSymbol;
    default: return QString();
    }
}

QString CurrencySymbol() { return CurrencySymbolOf(programSettings().StandardWaehrung); }

double ToStandard(int currency, double value)
{
    const ProgramSettings& s = programSettings();
    const int standard = s.StandardWaehrung;
    double r = value;
    // The rates act as amounts per euro, with euro fixed at 1: the value is divided by its own
    // currency's rate and multiplied by the standard one's. With rates 2 and 13.76, 10 in currency
    // 1 shown in currency 2 is 10 * 13.76 / 2 = 68.8. Equal currencies, an index outside 0..4 or a
    // zero rate leave the value unchanged.
    if (currency != standard && standard >= 0 && standard < 5 && currency >= 0 && currency < 5) {
        const double fs = standard == 0 ? 1.0 : s.Umrechnungskurs[std::size_t(standard)];
        const double fc = currency == 0 ? 1.0 : s.Umrechnungskurs[std::size_t(currency)];
        if (currency == wEuro)
            r = value * fs;
        else if (fc != 0.0)
            r = value * fs / fc;
    }
    return throughReal48(r);
}

double MengePreisFaktor(int q, int p, double f)
{
    if (q == p)
        return 1.0;
    const double wq = unitFactor(q);
    const double wp = unitFactor(p);
    if (wp == 0.0 || wq == 0.0)
        return 0.0;
    // Within one group the factor is the size ratio: a quantity in kg with a price per t gives
    // 1000 / 1000000 = 0.001.
    if ((isMassUnit(q) && isMassUnit(p)) || (isVolumeUnit(q) && isVolumeUnit(p)))
        return wq / wp;
    if (f == 0.0)
        return 0.0;
    if (p >= 8)
        return f;
    // A volume quantity with a mass price multiplies by f, and the other way divides: with f =
    // 1.2, l to kg gives 1.2 and kg to l gives 1 / 1.2 = 0.83.
    if (isVolumeUnit(q))
        return f * wq / wp;
    return (1.0 / f) * wq / wp;
}

double NFaktor(int erntejahr, int duengerTyp, double date)
{
    if (erntejahr > 256)
        erntejahr -= 1900;
    const QDate d = DoubleToDate(date);
    // An invalid date gives year -1, which lies before every harvest year of 0 or more, so the
    // type's percentage applies.
    const int year = d.isValid() ? d.year() - 1900 : -1;
    if (year < erntejahr && duengerTyp >= 0 && duengerTyp < 4)
        return programSettings().NProzent[std::size_t(duengerTyp)] / 100.0;
    return 1.0;
}

double NormMenge(double schmutz, double standardTS, double ts, double menge)
{
    if (standardTS > 0) {
        // A dry matter of exactly 100 is treated as the standard. With menge 100, standardTS 86,
        // ts 80 and schmutz 2 the result is 100 * 80 / 86 * 0.98 = 91.16.
        const double c = ts == 100.0 ? standardTS : ts;
        return menge * c / standardTS * (100.0 - schmutz) / 100.0;
    }
    return menge * (100.0 - schmutz) / 100.0;
}

double RoundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 4.5e15)
        return value; // already finer than the places asked for
    // RoundTo(0.125, 2) scales to exactly 12.5, which goes to the even 12, giving 0.12.
    return roundHalfEven(scaled) / scale;
}

QChar UpperChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return QChar(char16_t(u - 32));
    switch (u) {
    case u'\u00E4': return QChar(u'\u00C4');
    case u'\u00F6': return QChar(u'\u00D6');
    case u'\u00FC': return QChar(u'\u00DC');
    default: return c;
    }
}

int IndexOfText(const QString& text, const QStringList& list)
{
    const QString key = text.trimmed().toUpper();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).trimmed().toUpper() == key)
            return int(i);
    }
    return -1;
}

} // namespace kw
