#pragma once
// The numbers of the operation entry dialogs, kept out of the windows so that every value they show can be
// checked without a display: seed rates and plants per m², nutrient amounts and costs per ha, the divisors
// of the "+" key (a typed total becomes a value per ha or per price unit), harvest totals from single
// deliveries, the indication lists of plant protection products and the date check of an entry.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace kw {

constexpr int kNutrientCount = 13;
using NutrientRow = std::array<double, kNutrientCount>;

// ---- sowing -------------------------------------------------------------------------------------------

// Plants per m² of a seed amount per ha: 0 when the thousand-grain weight is 0.001 g or less; otherwise
// amount × w[unit] × germination / (tkg × 1000), w the unit's weight in g (g 1, kg 1000, dt 100000, Einh 1).
double Plants(double amount, int unit, double tkg, double germination);
// The seed amount per ha that gives `plants` per m²; nothing when the unit is Einh or the germination is 0.
std::optional<double> SeedAmountFromPlants(double plants, int unit, double tkg, double germination);

// The seed's quantity unit and price unit are both Einh or both mass units. `changedIsQuantity` tells which
// selector the user left; the pair returned obeys the rule.
struct SeedUnits {
    int quantityUnit;
    int priceUnit;
};
SeedUnits applySeedUnitRule(int quantityUnit, int priceUnit, bool changedIsQuantity);

// Divisors of the sowing dialog for an area a (0 is taken as 1).
struct SeedDivisors {
    double amount = 1, price = 1, dressingAmount = 1, dressingPrice = 1, processing = 1;
};
SeedDivisors seedDivisors(double area, double seedAmount, int quantityUnit, int priceUnit, double cropFactor,
                          double dressingAmount, int dressingUnit, int dressingPriceUnit);

// Money per ha of a sowing line: seed, dressing (amount per price unit of seed) and processing.
double seedCostPerHa(double amount, int quantityUnit, double price, int priceUnit, double cropFactor,
                     double dressingAmount, int dressingUnit, double dressingPrice, int dressingPriceUnit,
                     double processingCost);

// ---- fertilisation and amounts --------------------------------------------------------------------------

// Mass in dt per ha of an amount in `unit` (volume units through the conversion factor).
double massDtPerHa(double amount, int unit, double factor);
// Nutrients in kg/ha of an amount with contents in kg per dt.
NutrientRow nutrientAmounts(double amount, int unit, double factor, const NutrientRow& contentsPerDt);
// Adds rows (the sum row of the nutrient table adds the unrounded values).
NutrientRow addRows(const NutrientRow& a, const NutrientRow& b);
// A cell of the nutrient table: the rounded whole kg/ha, empty when it rounds to 0.
QString nutrientCellText(double kgPerHa);
// Money per ha: amount × MengePreisFaktor(quantity unit, price unit, factor) × price.
double costPerHa(double amount, int quantityUnit, double price, int priceUnit, double factor);

// The area the "+" key divides by: the worked area when the part-area box is ticked and it is above 0,
// otherwise the field area.
double areaDivisor(bool partArea, double workedArea, double fieldArea);
// Divisor of a price field whose amount is per ha: amount × area × MengePreisFaktor; the area divisor when
// the amount is 0 (a typed total then becomes a price per ha of the price unit).
double priceDivisor(double amount, double area, int quantityUnit, int priceUnit, double factor);

// Limits of the worked area: at most the field area and at least 0.0001; the field area when below that.
double clampWorkedArea(double worked, double fieldArea);

// ---- harvest ---------------------------------------------------------------------------------------------

struct Delivery {
    double amount = 0, price = 0, moisture = 0, dirt = 0, quality = 0;
};
struct HarvestTotals {
    double amount = 0;   // sum of the deliveries
    double perHa = 0;    // sum / harvested area
    double price = 0;    // weighted by amount, rounded to 2 decimals (halves to even)
    double moisture = 0, dirt = 0, quality = 0;
};
// Nothing when the area is not above 0 or the deliveries add up to 0 or less.
std::optional<HarvestTotals> harvestTotals(const std::vector<Delivery>& deliveries, double area);

// ---- plant protection --------------------------------------------------------------------------------

// The trimmed non-empty parts of a text split at ",".
QStringList splitIndications(const QString& text);
// The indication text of the ticked uses in list order, each followed by "," (so the text ends with ",").
QString joinIndications(const QStringList& ticked);

// ---- dates ---------------------------------------------------------------------------------------------

// An operation of harvest year y may lie from 1 January of y - 1 (autumn work for the crop) to 31 December
// of y; a date outside gets the German message returned here, an empty text when the date is fine.
QString dateProblem(const QDate& date, int harvestYear);

// A date as typed into a date field: "15.04.26", "5.4.26", "15.4.2026", "15/4/26", "15042026", "150426",
// or day and month alone ("15.4.", "1504") in defaultYear. Two-digit years 80 to 99 are 19xx, the others
// 20xx. An invalid QDate when the text is no date.
QDate parseTypedDate(const QString& text, int defaultYear);

// A fresh group value in [0, 1) shared by every line of one entry.
double newGruppe();

} // namespace kw
