/*
 * Helpers shared by the land register views: area conversion and display text, lease state read
 * from a share, the parcel key, the cell comparisons used to sort the grids, landscape element
 * texts and the column map of the column dialog. Every lease helper checks Pachtflaeche first, so
 * an unticked share counts as unleased with rent 0. The column map functions work as a chain:
 * DefaultColumnMap or ColumnMapFromText builds a map, ColumnMapText stores it, and ShownColumns
 * turns it into the order of the grid's columns.
 */
#include "core/land/land_common.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/store/parcel_share.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kw {

std::int32_t AreaToM2(double ha, const QString& what)
{
    // 214,748 ha is the largest whole number of hectares whose m² still fit a signed 32-bit count.
    constexpr double kMaxHa = 214748.0;
    if (!std::isfinite(ha) || std::fabs(ha) > kMaxHa) {
        LogError(QStringLiteral("[Flächenverzeichnis] unmögliche Fläche %1 ha%2 gilt als 0")
                     .arg(ha)
                     .arg(what.isEmpty() ? QString() : QStringLiteral(" (") + what + QLatin1Char(')')));
        return 0;
    }
    // The range check above keeps the rounded count within int32; e.g. 1.23456 ha gives 12345.6,
    // rounded to 12346 m².
    return std::int32_t(std::llround(ha * 10000.0));
}

QString AreaText(double ha, int decimals)
{
    // The width 8 only pads, and the trim removes that padding again: AreaText(1.5, 2) gives
    // "1.50".
    return QString::asprintf("%8.*f", decimals, ha).trimmed();
}

QString EffectiveLessor(const toFlur& share)
{
    return share.Pachtflaeche() ? share.Verpaechter() : QString();
}

double EffectiveRentPerHa(const toFlur& share)
{
    return share.Pachtflaeche() ? share.Pacht() : 0.0;
}

int RentCurrency(const toFlur& share)
{
    const int w = share.PachtWaehrung();
    // Indexes 0 to 3 pass through unchanged; 4 and above become wEuro.
    return w > 3 ? int(wEuro) : w;
}

double WholeRentStandard(const toFlur& share)
{
    if (!share.Pachtflaeche())
        return 0.0;
    const double pacht = share.Pacht();
    const double flaeche = share.Flaeche();
    // A non-finite rent or area gives 0, so it cannot turn a sum line into NaN or infinity.
    if (!std::isfinite(pacht) || !std::isfinite(flaeche))
        return 0.0;
    return ToStandard(RentCurrency(share), pacht) * flaeche;
}

QString ParcelKey(const QString& gemarkung, const QString& flur, const QString& flurstueck)
{
    if (gemarkung.isEmpty() && flur.isEmpty() && flurstueck.isEmpty())
        return QString();
    // The separator keeps the parts apart, so ("1", "23") and ("12", "3") give different keys.
    return gemarkung + QChar(0x1f) + flur + QChar(0x1f) + flurstueck;
}

QString ParcelKey(const toFlur& share)
{
    return ParcelKey(share.Gemarkung(), share.Flur(), share.Flurstueck());
}

int CompareCellTexts(const QString& a, const QString& b, bool pad)
{
    int c;
    // Padding applies only when the lengths differ: "9" against "10" compares " 9" with "10", and
    // the blank sorts first, giving -1.
    if (pad && a.size() != b.size()) {
        const qsizetype n = std::max(a.size(), b.size());
        c = QString(a).rightJustified(n, QLatin1Char(' ')).compare(QString(b).rightJustified(n, QLatin1Char(' ')));
    } else {
        c = a.compare(b);
    }
    // QString::compare may return any magnitude; this folds it to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString LandscapeElementName(int leArt)
{
    static const char* const kNames[] = {"Hecken, Knicks", "Baumreihen", "Feldgehölze", "Feuchtgebiete", "Einzelbäume"};
    // Types 6 to 14 of the choice list, and any other value, have no name here.
    if (leArt < 1 || leArt > 5)
        return QString();
    return QString::fromUtf8(kNames[leArt - 1]);
}

const QStringList& LandscapeElementChoices()
{
    static const QStringList kChoices = {
        QStringLiteral("   --------  kein LE  ------------"),
        QStringLiteral("  1 Hecken, Knicks ab 20 m"),
        QStringLiteral("  2 Baumreihen ab 50 m"),
        QStringLiteral("  3 Feldgehölze ab 100 m²"),
        QStringLiteral("  4 Feuchtgebiete"),
        QStringLiteral("  5 Einzelbäume (Naturdenkmal)"),
        QStringLiteral("  6 Hecken,Knicks unter 20 m"),
        QStringLiteral("  7 Baumreihen unter 50 m"),
        QStringLiteral("  8 Feldgehölze unter 100 m²"),
        QStringLiteral("  9 Einzelbäume (nicht ND)"),
        QStringLiteral("10 Tümpel"),
        QStringLiteral("11 Trockenmauern"),
        QStringLiteral("12 Fels- und Steinriegel"),
        QStringLiteral("13 Feldraine"),
        QStringLiteral("14 Biennendünen "),
    };
    return kChoices;
}

QStringList LandTable::headings() const
{
    QStringList h;
    for (const LandColumn& c : columns)
        h << c.title;
    return h;
}

namespace {
// Reads the leading run of digits, dots and commas (a sign only in first place) and turns commas
// into dots: "4,5 ha" gives 4.5, while "1.234,5" becomes "1.234.5" and fails; empty text fails
// too.
bool leadingNumber(const QString& text, double* v)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.') || t[end] == QLatin1Char(',')
                              || (end == 0 && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))))
        ++end;
    QString n = t.left(end);
    n.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *v = n.toDouble(&ok);
    return ok;
}
} // namespace

int CompareCellNumbers(const QString& a, const QString& b)
{
    double x = 0, y = 0;
    const bool hx = leadingNumber(a, &x), hy = leadingNumber(b, &y);
    // A cell with a number sorts after one without.
    if (hx != hy)
        return hx ? 1 : -1;
    // Neither cell has a number, so the padded text order decides.
    if (!hx)
        return CompareCellTexts(a, b, true);
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::vector<int> ShownColumns(const std::vector<int>& map, const std::vector<int>& fallback)
{
    // A map whose size differs from the fallback's is ignored.
    const std::vector<int>& m = map.size() == fallback.size() ? map : fallback;
    std::vector<std::pair<int, int>> shown; // position, logical column
    for (std::size_t k = 0; k < m.size(); ++k)
        if (m[k] > 0)
            shown.emplace_back(m[k], int(k));
    // A map that hides every column falls back once; the address check stops the recursion when
    // the fallback itself shows nothing, which then gives an empty list.
    if (shown.empty() && &m != &fallback)
        return ShownColumns(fallback, fallback);
    // Sorted by grid position; equal positions keep logical order. E.g. map {2, 1, -3} gives pairs
    // (2,0), (1,1), so the columns are {1, 0}.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> cols;
    for (const auto& s : shown)
        cols.push_back(s.second);
    return cols;
}

std::vector<int> DefaultColumnMap(int n, int shown)
{
    std::vector<int> map;
    for (int k = 0; k < n; ++k)
        map.push_back(k < shown ? k + 1 : -(k + 1));
    return map;
}

std::vector<int> ColumnMapFromText(const QString& text, int n, const std::vector<int>& fallback)
{
    // Skipping empty parts drops the empty piece after the trailing comma ColumnMapText writes:
    // "1,2,-3," gives three parts.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != n)
        return fallback;
    std::vector<int> map;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        // Each entry must be a non-zero number whose magnitude is at most n; any bad entry returns
        // the whole fallback.
        if (!ok || v == 0 || std::abs(v) > n)
            return fallback;
        map.push_back(v);
    }
    return map;
}

QString ColumnMapText(const std::vector<int>& map)
{
    QString t;
    // Every value, the last included, is followed by a comma.
    for (int v : map)
        t += QString::number(v) + QLatin1Char(',');
    return t;
}

} // namespace kw
