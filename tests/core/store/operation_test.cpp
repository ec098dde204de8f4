/*
 * Checks toArb and its helpers against hand-worked numbers: the amount-to-price factor,
 * UnitFactor, LineSum for several kinds of line, whole-number NMin layers, key-keeping copies, the
 * 16-bit key limit and the owning TArbeiten list.
 */
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/store/operation.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kw;

namespace {
// One row: einh is the amount unit, peinh the price unit, dichte the density set before the call,
// factor the expected M2PFaktor and dichteAfter what Dichte reads afterwards.
struct FactorCase {
    int einh, peinh;
    double dichte;
    double factor;
    double dichteAfter;
};
} // namespace

TEST(Operation, M2PFaktorConvertsAmountToPriceUnit)
{
    // Density is written back only where it takes part: the dt-to-t row keeps 0, while the
    // kg-to-litre row turns 0 into 1 and yields factor 1.
    const FactorCase cases[] = {
        {eDt, eT, 0.0, 0.1, 0.0},     // 2 dt priced per t
        {eL, eKg, 1.2, 1.2, 1.2},     // litres priced per kg with density 1.2
        {eKg, eL, 0.0, 1.0, 1.0},     // density 0 becomes 1
        {eKg, eKg, 5.0, 1.0, 5.0},
        {eKg, eHa, 3.0, 3.0, 3.0},    // price unit outside mass/volume: the density
        {eKg, eEinh, 0.5, 0.5, 0.5},
        {eT, eL, 2.0, 500.0, 2.0},    // (1/2) * 1e6 / 1e3
        {eHl, eDt, 0.8, 0.8, 0.8},    // 0.8 * 1e5 / 1e5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.einh << "->" << c.peinh);
        toArb a;
        a.setEinh(std::uint8_t(c.einh));
        a.setPEinh(std::uint8_t(c.peinh));
        a.setDichte(c.dichte);
        EXPECT_DOUBLE_EQ(a.M2PFaktor(), c.factor);
        EXPECT_DOUBLE_EQ(a.Dichte(), c.dichteAfter);
    }
}

TEST(Operation, UnitFactorWithAndWithoutOperation)
{
    toArb a;
    a.setDichte(1.25);
    EXPECT_DOUBLE_EQ(UnitFactor(eKg, eKg, nullptr), 1.0);
    EXPECT_DOUBLE_EQ(UnitFactor(eKg, eT, nullptr), 0.001);
    // Without an operation there is no density, so kg to litre gives 0; with density 1.25, litre
    // to kg multiplies by it and kg to litre divides, 1 / 1.25 = 0.8.
    EXPECT_DOUBLE_EQ(UnitFactor(eKg, eL, nullptr), 0.0);
    EXPECT_DOUBLE_EQ(UnitFactor(eKg, eEinh, &a), 1.25);
    EXPECT_DOUBLE_EQ(UnitFactor(eL, eKg, &a), 1.25);
    EXPECT_DOUBLE_EQ(UnitFactor(eKg, eL, &a), 0.8);
}

class LineSumTest : public testing::Test {
protected:
    // Reset on both sides so the currency change in CurrencyConversionToTheDisplayCurrency cannot
    // reach other tests.
    void SetUp() override { resetProgramSettings(); }
    void TearDown() override { resetProgramSettings(); }
};

TEST_F(LineSumTest, CostOfAnOrdinaryLine)
{
    toArb a(aGRD, false, 1, 1, 2024);
    a.setMenge(2);
    a.setEinh(eDt);
    a.setPreis(30);
    a.setPEinh(eDt);
    a.setMKostenHa(10);
    a.setMKostenStd(20);
    a.setSKostenStd(40);
    a.setStunden(1);
    a.setMinuten(30);
    // 2 * 30 * 5 + 10 * 5 + 60 * 1.5
    EXPECT_NEAR(LineSum(a, false, 5.0), 300 + 50 + 90, 1e-6);
    // Per hectare the total 440 is divided by the area 5, giving 88.
    EXPECT_NEAR(LineSum(a, true, 5.0), 88.0, 1e-6);
}

TEST_F(LineSumTest, PerHectareDividesByTheFieldAreaNotThePartArea)
{
    toArb a(aSON, false, 1, 1, 2024);
    a.setMenge(1);
    a.setPreis(100);
    a.setTeilflaeche(true);
    a.setTFGroesse(2.0);
    // With a part area of 2 the line costs 1 * 100 * 2 = 200; per hectare that is divided by the
    // field area 10, giving 20, where the part area would give 100.
    EXPECT_NEAR(LineSum(a, false, 10.0), 200.0, 1e-6);
    EXPECT_NEAR(LineSum(a, true, 10.0), 20.0, 1e-6);
}

TEST_F(LineSumTest, HarvestPricedPerHectareIgnoresTheAmount)
{
    toArb a(aERN, false, 1, 1, 2024);
    a.setMenge(80);
    a.setEinh(eDt);
    a.setPreis(500);
    a.setPEinh(eHa);
    a.setMKostenHa(100);
    a.setEKostenHa(20);
    // 500 * 4 - 100 * 4 - 20 * 4
    EXPECT_NEAR(LineSum(a, false, 4.0), 2000 - 400 - 80, 1e-6);
}

TEST_F(LineSumTest, HarvestSubtractsTransportAndProcessing)
{
    toArb a(aERN, false, 1, 1, 2024);
    a.setMenge(70);
    a.setEinh(eDt);
    a.setPreis(20);
    a.setPEinh(eDt);
    a.setEKostenEinh(1);
    a.setEKostenStd1(30);
    a.setEKostenStd2(10);
    a.setStunden2(2);
    // 70*20*2 - 70*2*1 - 40*2
    EXPECT_NEAR(LineSum(a, false, 2.0), 2800 - 140 - 80, 1e-6);
}

TEST_F(LineSumTest, SowingAddsDressingAndProcessing)
{
    toArb a(aSAT, false, 1, 1, 2024);
    a.setMenge(1.8);
    a.setEinh(eDt);
    a.setPreis(50);
    a.setPEinh(eDt);
    a.setBeizMenge(200);
    a.setBeizEinh(eMl);
    a.setBeizPreis(20);
    a.setBeizPEinh(eL);
    a.Aufbereitung = 5;
    // seed 1.8*50 = 90; dressing per dt: 20 * 200 * 1/1000 = 4; processing 5 -> 1.8 * 9 = 16.2
    EXPECT_NEAR(LineSum(a, false, 1.0), 106.2, 1e-6);
}

TEST_F(LineSumTest, NMinLineIsALumpSum)
{
    toArb a(aGRD, false, 1, 1, 2024);
    a.setNMin(true);
    a.setPreis(35);
    a.setMenge(99);
    // Amount 99 and area 7 do not enter: the sum is the price 35 itself.
    EXPECT_NEAR(LineSum(a, false, 7.0), 35.0, 1e-6);
}

TEST_F(LineSumTest, CurrencyConversionToTheDisplayCurrency)
{
    programSettings().StandardWaehrung = wDM;
    toArb a(aSON, false, 1, 1, 2024);
    a.setMenge(1);
    a.setPreis(10);
    a.setWaehrung(wDM);
    EXPECT_NEAR(LineSum(a, false, 1.0), 10.0, 1e-9);
    // In the standard currency DM the price stays 10; a euro price is multiplied by the fixed rate
    // 1.95583, giving 19.5583.
    a.setWaehrung(wEuro);
    EXPECT_NEAR(LineSum(a, false, 1.0), 19.5583, 1e-9);
}

TEST(Operation, NMinLayersAreWholeNumbers)
{
    toArb a(aGRD, false, 1, 1, 2024);
    a.SetNMin(0, 12.4);
    a.SetNMin(1, 8);
    a.SetNMin(2, 5);
    // 12.4 is stored as 12, so the total of the three layers is 12 + 8 + 5 = 25.
    EXPECT_EQ(a.GetNMin(0), 12);
    EXPECT_EQ(a.GetNMinTotal(), 25);
}

TEST(Operation, CopyContentKeepsTheTargetsKeys)
{
    toArb src(aSAT, false, 2, 7, 2023);
    src.setBezeichnung(QStringLiteral("Winterweizen"));
    src.setMenge(180);
    toArb dst(aGRD, true, 1, 9, 2024);
    // CopyContentTo takes over content such as name and amount but leaves the target's field
    // number, part, year, kind and header flag as they were; CopyTo instead copies every raw byte.
    src.CopyContentTo(dst);
    EXPECT_EQ(dst.Bezeichnung(), QStringLiteral("Winterweizen"));
    EXPECT_EQ(dst.Menge(), 180);
    EXPECT_EQ(dst.SchlagNr(), 9);
    EXPECT_EQ(dst.Teil(), 1);
    EXPECT_EQ(dst.Erntejahr(), 2024);
    EXPECT_EQ(dst.Art(), aGRD);
    EXPECT_TRUE(dst.Kopfzeile());
    toArb whole;
    src.CopyTo(whole);
    EXPECT_EQ(whole.raw, src.raw);
}

TEST(Operation, KeysBeyondSixteenBitsAreARangeError)
{
    toArb a;
    // 65536 does not fit 16 bits and throws, while the largest value is accepted. The operation
    // record keeps SchlagNr as a signed 16-bit field, so the cast turns the stored bits back into
    // 65535.
    EXPECT_THROW(a.SetKeys(65536, 1, 2024), std::out_of_range);
    a.SetKeys(65535, 1, 2024);
    EXPECT_EQ(std::uint16_t(a.SchlagNr()), 65535);
}

TEST(Operation, ListOperations)
{
    TArbeiten l;
    l.Add(std::make_unique<toArb>(aBBA, false, 1, 1, 2024));
    l.Add(std::make_unique<toArb>(aSAT, false, 1, 1, 2024));
    // Insert returns the stored element and Remove hands ownership back, so both pointers must
    // match; Delete destroys the element. Inserting at 5 in a list of two is refused with nullptr.
    toArb* mid = l.Insert(std::make_unique<toArb>(aGRD, false, 1, 1, 2024), 1);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l[1], mid);
    auto taken = l.Remove(1);
    EXPECT_EQ(taken.get(), mid);
    EXPECT_EQ(l.Count(), 2);
    l.Delete(0);
    EXPECT_EQ(l[0]->Art(), aSAT);
    EXPECT_EQ(l.Insert(std::make_unique<toArb>(), 5), nullptr);
}
