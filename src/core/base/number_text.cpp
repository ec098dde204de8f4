/*
 * Formats numbers for screen and CSV and reads them back. Gerundet rounds first, and fixed turns
 * the rounded value into a plain decimal text without a negative zero. ZahlText groups that text's
 * digits for the screen, while CsvZahl swaps in the decimal comma. CsvAusAnzeige converts texts
 * already formatted for the screen, and CsvFeld, CsvZeile and CsvDatei build the file from field
 * texts.
 */
#include "core/base/number_text.h"

#include "core/base/utils.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace kw {

namespace {

QString fixed(double v, int decimals)
{
    QString s = QString::number(Gerundet(v, decimals), 'f', decimals);
    // Strips the sign from a text that reads as zero, e.g. "-0.00".
    if (s.startsWith(QLatin1Char('-')) && s.toDouble() == 0.0)
        s.remove(0, 1);
    return s;
}

} // namespace

QString ZahlText(double v, int decimals)
{
    if (!std::isfinite(v))
        return {};
    QString s = fixed(v, decimals);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = s.size();
    // Inserting from the right keeps lower positions valid: "1234567" gets a space at 4 and then
    // at 1, giving "1 234 567".
    for (qsizetype i = point - 3; i > 0; i -= 3)
        s.insert(i, kNarrowNoBreakSpace);
    return negative ? QLatin1Char('-') + s : s;
}

QString ZahlFormat(const char* printfFormat, double v)
{
    // "%W.Df", "%.Df", "%Wf": width W (default 0), decimals D (default 6, as printf).
    int width = 0;
    int decimals = 6;
    const char* p = printfFormat ? std::strchr(printfFormat, '%') : nullptr;
    if (p) {
        ++p;
        // "%8.2f" gives width 8 and 2 decimals; "%.f" gives 0 decimals.
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        if (*p == '.') {
            ++p;
            decimals = 0;
            while (*p >= '0' && *p <= '9')
                decimals = decimals * 10 + (*p++ - '0');
        }
    }
    if (!std::isfinite(v))
        return QString(width, QLatin1Char(' '));
    // rightJustified pads but never cuts, so a wider number overflows its column.
    return ZahlText(v, decimals).rightJustified(width, QLatin1Char(' '));
}

double ZahlAusText(const QString& text, bool* ok)
{
    QString t = text;
    t.remove(kNarrowNoBreakSpace).remove(QChar(0x00A0));
    // Only the part before the first plain blank counts: "12 878,5 dt", with a narrow space after
    // 12, becomes "12878.5".
    t = t.trimmed().section(QLatin1Char(' '), 0, 0).replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

QString CsvZahl(double v, int decimals)
{
    if (!std::isfinite(v))
        return {};
    return fixed(v, decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString CsvDatum(double dayNumber)
{
    if (!std::isfinite(dayNumber) || dayNumber <= 0)
        return {};
    const QDate d = DoubleToDate(dayNumber);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString CsvAusAnzeige(const QString& text)
{
    // Group 1 is the sign, group 2 the integer part with or without grouping spaces, group 3 the
    // decimals, and group 4 a percent sign or a blank followed by a unit.
    static const QRegularExpression number(
        QStringLiteral("^(-?)(\\d{1,3}(?:[\\x{202F}\\x{00A0}]\\d{3})+|\\d+)(?:\\.(\\d+))?(%?|\\s+[^\\d\\s].*)$"));
    static const QRegularExpression shortDate(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2})$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return text;
    if (const QRegularExpressionMatch m = number.match(t); m.hasMatch()) {
        QString whole = m.captured(2);
        whole.remove(kNarrowNoBreakSpace).remove(QChar(0x00A0)).remove(QLatin1Char(' ')).remove(QLatin1Char(','));
        QString s = m.captured(1) + whole;
        // "10.5000 ha" becomes "10,5000 ha", and "12 878.18" becomes "12878,18".
        if (m.hasCaptured(3))
            s += QLatin1Char(',') + m.captured(3);
        return s + m.captured(4);
    }
    if (const QRegularExpressionMatch m = shortDate.match(t); m.hasMatch()) {
        // The two-digit years of the program's harvest years (1980 to 2060).
        const int yy = m.captured(3).toInt();
        // Years up to 60 become 20xx and the others 19xx; an impossible day falls through and the
        // text comes back unchanged.
        const QDate d(yy <= 60 ? 2000 + yy : 1900 + yy, m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid())
            return d.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return text;
}

QString CsvFeld(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    // Quotes are doubled inside the quoted field: a"b becomes "a""b".
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString CsvZeile(const QStringList& fields)
{
    QStringList q;
    q.reserve(fields.size());
    for (const QString& f : fields)
        q << CsvFeld(f);
    return q.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

QByteArray CsvDatei(const QStringList& header, const QList<QStringList>& rows)
{
    QString out = CsvZeile(header);
    for (const QStringList& r : rows)
        out += CsvZeile(r);
    // The UTF-8 byte-order mark goes in front of the text.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

double Gerundet(double v, int decimals)
{
    if (!std::isfinite(v))
        return 0.0;
    // For example, 12.3456 at 2 decimals: 1234.56 rounds to 1235, giving 12.35.
    const double f = std::pow(10.0, decimals);
    const double r = std::round(v * f) / f;
    // A negative zero from rounding, such as -0.001 at 2 decimals, is returned as 0.
    return r == 0.0 ? 0.0 : r;
}

} // namespace kw
