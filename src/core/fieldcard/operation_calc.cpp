/*
 * Computes the numbers behind the operation entry dialogs as free functions with no shared state:
 * seed rates and plants per m², masses, nutrients and costs per ha, the divisors that turn a typed
 * total into a value per ha or per price unit, amount-weighted harvest averages, indication lists,
 * and typed-date parsing and checking. Unit conversions all go through MengePreisFaktor or
 * unitFactor. massDtPerHa feeds nutrientAmounts, and costPerHa, priceDivisor and the seed
 * functions apply the same factor to amount and price units.
 */
#include "core/fieldcard/operation_calc.h"

#include "core/base/units.h"
#include "core/base/utils.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace kw {

namespace {

// Grams per seed unit; any unit not listed, Einh among them, counts as 1 g.
double seedWeightG(int unit)
{
    switch (unit) {
    case eG: return 1;
    case eKg: return 1000;
    case eDt: return 100000;
    case eT: return 1000000;
    default: return 1;
    }
}

// Relies on the default to-nearest mode, e.g. 0.125 at 2 decimals gives 12.5, then 12, then 0.12.
double roundHalfEven(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(v * scale) / scale; // default rounding mode: to nearest, halves to even
}

} // namespace

// Example: 180 kg/ha, tkg 45 g, germination 95 gives 180 × 1000 × 95 / 45000 = 380 plants per m².
double Plants(double amount, int unit, double tkg, double germination)
{
    // Keeps a zero or near-zero thousand-grain weight from blowing up the division.
    if (tkg <= 0.001)
        return 0;
    return amount * seedWeightG(unit) * germination / (tkg * 1000.0);
}

// Inverse of Plants: 380 plants, kg, tkg 45, germination 95 gives 380 × 1000 × 45 / (1000 × 95) =
// 180.
std::optional<double> SeedAmountFromPlants(double plants, int unit, double tkg, double germination)
{
    if (unit == eEinh || germination <= 0)
        return std::nullopt;
    return plants * 1000.0 * tkg / (seedWeightG(unit) * germination);
}

// The selector the user changed keeps its unit and the other follows: quantity set to kg while
// price is Einh makes price kg. Two differing mass units such as kg and dt stay as they are.
SeedUnits applySeedUnitRule(int quantityUnit, int priceUnit, bool changedIsQuantity)
{
    SeedUnits r{quantityUnit, priceUnit};
    if (changedIsQuantity) {
        if (quantityUnit == eEinh)
            r.priceUnit = eEinh;
        else if (priceUnit == eEinh)
            r.priceUnit = quantityUnit;
    } else {
        if (priceUnit == eEinh)
            r.quantityUnit = eEinh;
        else if (quantityUnit == eEinh)
            r.quantityUnit = priceUnit;
    }
    return r;
}

SeedDivisors seedDivisors(double area, double seedAmount, int quantityUnit, int priceUnit, double cropFactor,
                          double dressingAmount, int dressingUnit, int dressingPriceUnit)
{
    // A zero area becomes 1, so a typed total passes through unchanged.
    const double a = area == 0 ? 1.0 : area;
    SeedDivisors d;
    // Every divisor starts as the area; the amount divisor never changes from it.
    d.amount = d.price = d.dressingAmount = d.dressingPrice = d.processing = a;
    if (seedAmount > 0) {
        const double m = seedAmount * MengePreisFaktor(quantityUnit, priceUnit, cropFactor);
        if (m > 0) {
            // m is the seed amount per ha in price units, so price, processing and dressing amount
            // are divided per price unit of seed over the whole area.
            d.price = d.processing = d.dressingAmount = a * m;
            if (dressingAmount > 0) {
                const double f = MengePreisFaktor(dressingUnit, dressingPriceUnit, 1.0);
                // The dressing price further divides by the dressing amount converted into its
                // price unit; a factor of 0 or less keeps the plain area.
                if (f > 0)
                    d.dressingPrice = a * m * dressingAmount * f;
            }
        }
    }
    return d;
}

double seedCostPerHa(double amount, int quantityUnit, double price, int priceUnit, double cropFactor,
                     double dressingAmount, int dressingUnit, double dressingPrice, int dressingPriceUnit,
                     double processingCost)
{
    const double m = amount * MengePreisFaktor(quantityUnit, priceUnit, cropFactor);
    // fd is 0 when the dressing price unit's factor is 0, so dressing then drops out instead of
    // dividing by zero.
    const double fd = unitFactor(dressingPriceUnit) > 0 ? unitFactor(dressingUnit) / unitFactor(dressingPriceUnit) : 0;
    return m * price + m * (dressingPrice * dressingAmount * fd + processingCost);
}

double massDtPerHa(double amount, int unit, double factor)
{
    return amount * MengePreisFaktor(unit, eDt, factor);
}

NutrientRow nutrientAmounts(double amount, int unit, double factor, const NutrientRow& contentsPerDt)
{
    const double d = massDtPerHa(amount, unit, factor);
    NutrientRow r{};
    for (int i = 0; i < kNutrientCount; ++i)
        r[i] = d * contentsPerDt[i];
    return r;
}

NutrientRow addRows(const NutrientRow& a, const NutrientRow& b)
{
    NutrientRow r{};
    for (int i = 0; i < kNutrientCount; ++i)
        r[i] = a[i] + b[i];
    return r;
}

QString nutrientCellText(double kgPerHa)
{
    // std::round halves away from zero: 2.5 shows "3", while -0.4 rounds to -0, compares equal to
    // 0 and shows nothing.
    const double r = std::round(kgPerHa);
    if (r == 0)
        return {};
    return QString::number(static_cast<long long>(r));
}

double costPerHa(double amount, int quantityUnit, double price, int priceUnit, double factor)
{
    return amount * MengePreisFaktor(quantityUnit, priceUnit, factor) * price;
}

double areaDivisor(bool partArea, double workedArea, double fieldArea)
{
    // A ticked box with a worked area of 0 or less still falls back to the field area.
    return (partArea && workedArea > 0) ? workedArea : fieldArea;
}

double priceDivisor(double amount, double area, int quantityUnit, int priceUnit, double factor)
{
    if (amount > 0) {
        const double d = amount * area * MengePreisFaktor(quantityUnit, priceUnit, factor);
        if (d > 0)
            return d;
    }
    // Reached when the amount is 0 or the product is not above 0, e.g. a factor of 0.
    return area;
}

double clampWorkedArea(double worked, double fieldArea)
{
    // Field 0 and worked 0 give 0.0001. Field 3.2 and worked 5 give 3.2. Field 0 and worked 5 stay
    // 5, because the upper limit needs a field area.
    if (worked < 0.0001)
        return fieldArea < 0.0001 ? 0.0001 : fieldArea;
    if (fieldArea >= 0.0001 && worked > fieldArea)
        return fieldArea;
    return worked;
}

std::optional<HarvestTotals> harvestTotals(const std::vector<Delivery>& deliveries, double area)
{
    HarvestTotals t;
    double pq = 0, fq = 0, sq = 0, kq = 0;
    // Each value is weighted by its amount: 10 at 20.00 and 30 at 24.00 give a price of (200 +
    // 720) / 40 = 23.00.
    for (const Delivery& d : deliveries) {
        t.amount += d.amount;
        pq += d.price * d.amount;
        fq += d.moisture * d.amount;
        sq += d.dirt * d.amount;
        kq += d.quality * d.amount;
    }
    // Guards both divisions below.
    if (t.amount <= 0 || area <= 0)
        return std::nullopt;
    t.price = roundHalfEven(pq / t.amount, 2);
    t.moisture = fq / t.amount;
    t.dirt = sq / t.amount;
    t.quality = kq / t.amount;
    t.perHa = t.amount / area;
    return t;
}

QStringList splitIndications(const QString& text)
{
    QStringList out;
    // " a, ,b " yields "a" and "b".
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString joinIndications(const QStringList& ticked)
{
    QString s;
    // splitIndications reads this back, dropping the empty part after the trailing comma.
    for (const QString& t : ticked)
        s += t + QLatin1Char(',');
    return s;
}

QString dateProblem(const QDate& date, int harvestYear)
{
    if (!date.isValid())
        return QStringLiteral("Bitte geben Sie ein gültiges Datum ein.");
    // Without a harvest year only validity is checked.
    if (harvestYear <= 0)
        return {};
    if (date.year() < harvestYear - 1 || date.year() > harvestYear)
        return QStringLiteral("Das Datum %1 liegt außerhalb des Erntejahres %2.\n"
                              "Erlaubt sind Daten vom 01.01.%3 bis 31.12.%2.")
            .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
            .arg(harvestYear)
            .arg(harvestYear - 1);
    return {};
}

QDate parseTypedDate(const QString& text, int defaultYear)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // One or two digits: 80 to 99 give 19xx, others 20xx ("5" gives 2005). Three digits fail, and
    // four are taken as they stand.
    auto fullYear = [](const QString& y, bool& ok) {
        const int v = y.toInt(&ok);
        if (!ok)
            return 0;
        if (y.size() <= 2)
            return v >= 80 ? 1900 + v : 2000 + v;
        ok = y.size() == 4;
        return v;
    };
    QString d, m, y;
    bool allDigits = true;
    for (QChar c : t)
        allDigits = allDigits && c.isDigit();
    if (allDigits) {
        // "1504" is day and month in defaultYear, "150426" adds a two-digit year, and "15042026" a
        // four-digit one. Other lengths are no date.
        switch (t.size()) {
        case 4: d = t.left(2); m = t.mid(2, 2); break;
        case 6: d = t.left(2); m = t.mid(2, 2); y = t.mid(4, 2); break;
        case 8: d = t.left(2); m = t.mid(2, 2); y = t.mid(4, 4); break;
        default: return {};
        }
    } else {
        static const QRegularExpression sep(QStringLiteral("[./,-]"));
        QStringList parts = t.split(sep);
        if (parts.size() == 3 && parts.at(2).isEmpty())
            parts.removeLast(); // "15.4."
        if (parts.size() < 2 || parts.size() > 3)
            return {};
        d = parts.at(0).trimmed();
        m = parts.at(1).trimmed();
        if (parts.size() == 3)
            y = parts.at(2).trimmed();
        // Day and month must be one or two digits, so "015.4" fails.
        if (d.isEmpty() || m.isEmpty() || d.size() > 2 || m.size() > 2)
            return {};
    }
    bool ok = false;
    const int day = d.toInt(&ok);
    if (!ok)
        return {};
    const int month = m.toInt(&ok);
    if (!ok)
        return {};
    int year = defaultYear;
    if (!y.isEmpty()) {
        year = fullYear(y, ok);
        if (!ok)
            return {};
    }
    // The constructor yields an invalid date for an impossible day or month, which dateProblem
    // then reports.
    return QDate(year, month, day); // invalid for 31.02. and the like
}

double newGruppe()
{
    // Nothing ties a value to earlier ones, so two entries share a group only by chance.
    return QRandomGenerator::global()->generateDouble();
}

} // namespace kw
