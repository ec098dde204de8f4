/*
 * Checks the field card's pure calculations one function at a time: seed amounts and plants per
 * m², the coupling of seed quantity and price units, divisors and costs per ha, nutrient amounts
 * and their cell texts, harvest totals weighted by delivered amount, indication lists, the
 * harvest-year date range, new group keys and typed dates. Every function takes plain numbers,
 * strings or dates and returns a value or an optional that is empty where no result exists, so
 * each case can be traced by hand from the numbers in its comment.
 */
#include "core/fieldcard/operation_calc.h"

#include "core/base/units.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(OperationCalcSeed, PlantsAndBack)
{
    // 180 kg/ha, TKG 45 g, 95 % germination: 380 plants per m²; 400 plants back give 189.47 kg/ha.
    EXPECT_NEAR(Plants(180, eKg, 45, 95), 380.0, 1e-9);
    auto amount = SeedAmountFromPlants(400, eKg, 45, 95);
    ASSERT_TRUE(amount.has_value());
    EXPECT_NEAR(*amount, 189.47, 0.01);
    // 1.8 dt is 180 kg, so the plant count is the same 380.
    EXPECT_NEAR(Plants(1.8, eDt, 45, 95), 380.0, 1e-9);
}

TEST(OperationCalcSeed, DegenerateInputs)
{
    // A thousand-kernel weight of 0 or close to 0 yields 0 plants, and germination 0 or a quantity
    // in Einh yields no amount at all.
    EXPECT_EQ(Plants(180, eKg, 0, 95), 0.0);
    EXPECT_EQ(Plants(180, eKg, 0.001, 95), 0.0);
    EXPECT_FALSE(SeedAmountFromPlants(400, eKg, 45, 0).has_value());
    EXPECT_FALSE(SeedAmountFromPlants(400, eEinh, 45, 95).has_value());
}

TEST(OperationCalcSeed, UnitRule)
{
    // quantityLeft tells which of the two unit fields was just left; Einh on that side pulls the
    // other unit along.
    struct Case { int q, p; bool quantityLeft; int wantQ, wantP; };
    const Case cases[] = {
        {eEinh, eDt, true, eEinh, eEinh},   // quantity Einh pulls the price unit along
        {eDt, eEinh, true, eDt, eDt},       // leaving Einh while the price unit is Einh
        {eKg, eDt, true, eKg, eDt},         // two mass units stay as they are
        {eKg, eEinh, false, eEinh, eEinh},  // price unit Einh pulls the quantity along
        {eEinh, eDt, false, eDt, eDt},
    };
    for (const Case& c : cases) {
        const SeedUnits r = applySeedUnitRule(c.q, c.p, c.quantityLeft);
        EXPECT_EQ(r.quantityUnit, c.wantQ) << c.q << "/" << c.p;
        EXPECT_EQ(r.priceUnit, c.wantP) << c.q << "/" << c.p;
    }
}

TEST(OperationCalcSeed, Divisors)
{
    // 2 ha, 1.5 dt/ha priced per dt: a total of 150 becomes 50 per dt.
    SeedDivisors d = seedDivisors(2, 1.5, eDt, eDt, 1, 0, eG, eG);
    // The amount divisor is the area, 2; the price divisor is the total seed in price units, 2 ha
    // × 1.5 dt = 3 dt, and the dressing amount is the same 3.
    EXPECT_DOUBLE_EQ(d.amount, 2);
    EXPECT_DOUBLE_EQ(d.price, 3);
    EXPECT_DOUBLE_EQ(150 / d.price, 50);
    EXPECT_DOUBLE_EQ(d.dressingAmount, 3);
    // area 0 counts as 1
    d = seedDivisors(0, 0, eKg, eDt, 1, 0, eG, eG);
    EXPECT_DOUBLE_EQ(d.amount, 1);
    EXPECT_DOUBLE_EQ(d.price, 1);
    // dressing 200 g per dt of seed, price per kg: 3 dt × 200 g = 600 g = 0.6 kg
    d = seedDivisors(2, 1.5, eDt, eDt, 1, 200, eG, eKg);
    EXPECT_NEAR(d.dressingPrice, 0.6, 1e-12);
}

TEST(OperationCalcSeed, CostPerHa)
{
    // 1.5 dt at 50/dt, dressing 200 g per dt at 30 per kg, processing 5 per dt
    EXPECT_NEAR(seedCostPerHa(1.5, eDt, 50, eDt, 1, 200, eG, 30, eKg, 5), 75 + 1.5 * (6 + 5), 1e-9);
}

TEST(OperationCalcFertiliser, NutrientRowsOfThreeLines)
{
    NutrientRow kas{}; kas[0] = 27;
    NutrientRow liquid{}; liquid[0] = 0.5;
    NutrientRow pk{}; pk[2] = 10; pk[3] = 20;
    // 200 kg = 2 dt × 27 = 54 N; 1000 l × 1.1 = 11 dt × 0.5 = 5.5 N; 2 dt × 10 and × 20 give 20
    // and 40.
    const NutrientRow r1 = nutrientAmounts(200, eKg, 1, kas);
    const NutrientRow r2 = nutrientAmounts(1000, eL, 1.1, liquid);
    const NutrientRow r3 = nutrientAmounts(2, eDt, 1, pk);
    EXPECT_NEAR(r1[0], 54, 1e-9);
    EXPECT_NEAR(r2[0], 5.5, 1e-9);
    EXPECT_EQ(nutrientCellText(r1[0]), "54");
    // The cell text rounds to whole numbers, so 5.5 shows as 6, and a zero amount shows as an
    // empty cell.
    EXPECT_EQ(nutrientCellText(r2[0]), "6");
    EXPECT_EQ(nutrientCellText(r3[2]), "20");
    EXPECT_EQ(nutrientCellText(r3[0]), "");
    const NutrientRow sum = addRows(addRows(r1, r2), r3);
    EXPECT_NEAR(sum[0], 59.5, 1e-9); // the unrounded values are added
    EXPECT_EQ(nutrientCellText(sum[3]), "40");
}

TEST(OperationCalcFertiliser, DivisorsAndCosts)
{
    // 500 "+" on 2.5 ha gives 200; 300 "+" for 200 kg/ha priced per dt gives 60 per dt.
    const double area = areaDivisor(false, 0, 2.5);
    EXPECT_DOUBLE_EQ(500 / area, 200);
    // 200 kg/ha × 2.5 ha = 500 kg = 5 dt, so 300 / 5 = 60 per dt.
    EXPECT_NEAR(300 / priceDivisor(200, area, eKg, eDt, 1), 60, 1e-9);
    EXPECT_DOUBLE_EQ(areaDivisor(true, 1.5, 2.5), 1.5);
    // A part area of 0 falls back to the whole area, and an amount of 0 makes the price divisor
    // the area itself.
    EXPECT_DOUBLE_EQ(areaDivisor(true, 0, 2.5), 2.5);
    EXPECT_DOUBLE_EQ(priceDivisor(0, 2.5, eKg, eDt, 1), 2.5);
    EXPECT_NEAR(costPerHa(200, eKg, 30, eDt, 1), 60, 1e-9);
    // 1000 l × 1.1 = 11 dt at 20 per dt = 220 per ha.
    EXPECT_NEAR(costPerHa(1000, eL, 20, eDt, 1.1), 220, 1e-9);
}

TEST(OperationCalcFertiliser, WorkedAreaLimits)
{
    // A worked area of 0 or one larger than the field becomes the field area; with no area at all
    // the result is the lower bound 0.0001.
    EXPECT_DOUBLE_EQ(clampWorkedArea(0, 3), 3);
    EXPECT_DOUBLE_EQ(clampWorkedArea(5, 3), 3);
    EXPECT_DOUBLE_EQ(clampWorkedArea(1.2, 3), 1.2);
    EXPECT_DOUBLE_EQ(clampWorkedArea(0, 0), 0.0001);
}

TEST(OperationCalcHarvest, TotalsFromDeliveries)
{
    // The first four values of a delivery read as amount, price, moisture and dirt, as the
    // weighted averages below show.
    const std::vector<Delivery> d{{100, 20.00, 14, 1, 0}, {300, 18.00, 18, 3, 0}};
    const auto t = harvestTotals(d, 4);
    ASSERT_TRUE(t.has_value());
    EXPECT_DOUBLE_EQ(t->amount, 400);
    EXPECT_DOUBLE_EQ(t->perHa, 100);
    // Averages are weighted by amount: price (100 × 20 + 300 × 18) / 400 = 18.5, moisture 6800 /
    // 400 = 17, dirt 1000 / 400 = 2.5.
    EXPECT_DOUBLE_EQ(t->price, 18.5);
    EXPECT_DOUBLE_EQ(t->moisture, 17);
    EXPECT_DOUBLE_EQ(t->dirt, 2.5);
    // An area of 0 or an empty list gives no totals rather than a division by zero.
    EXPECT_FALSE(harvestTotals(d, 0).has_value());
    EXPECT_FALSE(harvestTotals({}, 4).has_value());
    // price rounding halves to even: 10.125 -> 10.12
    const auto r = harvestTotals({{1, 10.125, 0, 0, 0}}, 1);
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ(r->price, 10.12);
}

TEST(OperationCalcProtection, Indications)
{
    // Split trims each entry and drops empty ones; join ends every entry with a comma, and an
    // empty list gives an empty text.
    EXPECT_EQ(splitIndications(" A, B ,C, "), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(splitIndications(""), QStringList{});
    EXPECT_EQ(joinIndications({"B", "C"}), "B,C,");
    EXPECT_EQ(joinIndications({}), "");
}

TEST(OperationCalcDates, HarvestYearRange)
{
    // Dates from 1 January of the year before up to 31 December of the harvest year pass; anything
    // outside, and an invalid date, yields a problem text.
    EXPECT_TRUE(dateProblem(QDate(2024, 9, 20), 2025).isEmpty());
    EXPECT_TRUE(dateProblem(QDate(2025, 12, 31), 2025).isEmpty());
    EXPECT_TRUE(dateProblem(QDate(2024, 1, 1), 2025).isEmpty());
    EXPECT_FALSE(dateProblem(QDate(2023, 12, 31), 2025).isEmpty());
    EXPECT_TRUE(dateProblem(QDate(2026, 1, 1), 2025).contains("außerhalb des Erntejahres 2025"));
    EXPECT_FALSE(dateProblem(QDate(), 2025).isEmpty());
}

TEST(OperationCalc, GruppeInUnitInterval)
{
    for (int i = 0; i < 100; ++i) {
        // Each new group key must lie in [0, 1).
        const double g = newGruppe();
        EXPECT_GE(g, 0.0);
        EXPECT_LT(g, 1.0);
    }
}

} // namespace
} // namespace kw

namespace kw {
namespace {

TEST(TypedDate, EveryCommonFormReadsAsTheDateTyped)
{
    const struct {
        const char* text;
        QDate expected; // invalid: no date
    } cases[] = {
        {"15.04.26", QDate(2026, 4, 15)}, {"5.4.26", QDate(2026, 4, 5)},     {"15042026", QDate(2026, 4, 15)},
        {"15.4.2026", QDate(2026, 4, 15)}, {"150426", QDate(2026, 4, 15)},   {" 1.3.25 ", QDate(2025, 3, 1)},
        {"15.4.", QDate(2023, 4, 15)},     {"1504", QDate(2023, 4, 15)},     {"15/4/26", QDate(2026, 4, 15)},
        {"1-3-99", QDate(1999, 3, 1)},     {"1.3.80", QDate(1980, 3, 1)},    {"1.3.79", QDate(2079, 3, 1)},
        {"31.02.26", QDate()},             {"15.13.26", QDate()},            {"", QDate()},
        {"abc", QDate()},                  {"15..26", QDate()},              {"150", QDate()},
        {"1.2.3.4", QDate()},              {"15.4.202", QDate()},            {"123.4.26", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTypedDate(QString::fromLatin1(c.text), 2023), c.expected) << c.text;
}

} // namespace
} // namespace kw
