/*
 * Tests for the humus balance. HumusFarm sets up a wheat crop with a humus demand and a by-product
 * ratio, a green-manure catch crop, a permanent-grassland crop and a slurry with humus content.
 * Each test then builds fields and operations and runs ComputeHumusBalance over a von–bis year
 * range. Results are checked line by line: demand in Bedarf, fertiliser supply in Zufuhr and
 * residues in Reste, then the totals Bilanz and BilanzJeHa. The line helper finds a result line by
 * name and returns null when there is none, so tests can assert that a line is absent.
 */
#include "balance_fixture.h"
#include "core/fertiliser/humus_balance.h"

#include <gtest/gtest.h>

using namespace kw;
using namespace kw::test;

namespace {

// Shorthand for the operation dates used throughout the tests.
QDate d(int y, int m, int day) { return QDate(y, m, day); }

struct HumusFarm : Farm {
    HumusFarm()
    {
        toFRT& w = crop(QStringLiteral("Weizen"), 86);
        // With the 10-ha fields used below, a demand of 280 gives the -2800 Weizen line the tests
        // expect.
        w.setHumusEntzug(280);
        w.setHaupt2Rest(0.8f);
        w.setEntzugNeben(12, 10);
        crop(QStringLiteral("Senf")).setKategorie(fkGruenduengung);
        crop(QStringLiteral("Wiese")).setKategorie(fkDauergruenland);
        auto g = std::make_unique<toDNG>();
        g->setName(QStringLiteral("Rindergülle"));
        // The second value is the humus content per dt that the supply line takes when the
        // operation carries none (Zufuhr CJeDt 4 below).
        g->setGehalte(12, 4);
        fertilisers.Add(std::move(g));
    }
    // Each call recomputes from the current store, so operations added after one run count in the
    // next one, as ResidueRemovedReducesTheCredit relies on.
    HumusBalanceResult run(int von, int bis) { return ComputeHumusBalance(store, crops, fertilisers, von, bis); }
};

// Returns the first line whose name matches exactly, or nullptr, so a missing line can be asserted
// as well as a present one.
const toHumus* line(const std::vector<toHumus>& l, const QString& name)
{
    for (const auto& h : l)
        if (h.Name == name)
            return &h;
    return nullptr;
}

} // namespace

// Field A in 2020 carries wheat harvested on 30 July, then mustard sown after it, a slurry
// spreading and a mineral dressing. A parked field, a grassland field and A's record for 2021 are
// added too, but only A's 10 ha of 2020 count as area.
TEST(HumusBalance, DemandSupplyCatchCropAndArea)
{
    HumusFarm farm;
    TSchlag5& a = farm.field(2020, 1, 0, QStringLiteral("A"), 10, QStringLiteral("Weizen"));
    Farm::sowing(a, d(2019, 10, 1), QStringLiteral("Weizen"));
    Farm::harvest(a, d(2020, 7, 30), QStringLiteral("Weizen"), 80, 14);
    Farm::sowing(a, d(2020, 8, 10), QStringLiteral("Senf"));
    Farm::fert(a, d(2020, 9, 1), QStringLiteral("Rindergülle"), 20, eM3, 0.4, 0, 0, 2, 0).setDichte(1.0); // 200 dt/ha
    Farm::fert(a, d(2020, 9, 2), QStringLiteral("Kalk"), 20, eDt, 0, 0, 0, 0).setNaehrstoffe(12, 50);       // mineral
    farm.field(2020, 2, 0, QStringLiteral("Park"), 5, QStringLiteral("Weizen")).setGeparkt(true);
    farm.field(2020, 3, 0, QStringLiteral("Grünland"), 7, QStringLiteral("Wiese"));
    farm.field(2021, 1, 0, QStringLiteral("A"), 10, QStringLiteral("Senf"));

    const auto r = farm.run(2020, 2021);
    EXPECT_FALSE(r.Abgewiesen);
    EXPECT_DOUBLE_EQ(r.Flaeche, 10) << "parked and irrelevant fields and the end year add no area";
    ASSERT_EQ(r.Bedarf.size(), 2u);
    // Wheat demand -280 × 10 ha = -2800. Mustard sown after the harvest counts as a catch crop and
    // adds +1200.
    EXPECT_DOUBLE_EQ(line(r.Bedarf, QStringLiteral("Weizen"))->CSumme, -2800);
    const toHumus* senf = line(r.Bedarf, QStringLiteral("Senf"));
    ASSERT_TRUE(senf);
    EXPECT_DOUBLE_EQ(senf->CSumme, 1200);
    ASSERT_EQ(r.Zufuhr.size(), 1u) << "mineral fertiliser never supplies humus";
    // 200 dt/ha on 10 ha = 2000 dt; at 4 per dt this gives CSumme 8000.
    EXPECT_DOUBLE_EQ(r.Zufuhr[0].Menge, 2000);
    EXPECT_DOUBLE_EQ(r.Zufuhr[0].CJeDt, 4) << "content from the fertiliser list when the line has none";
    EXPECT_DOUBLE_EQ(r.Zufuhr[0].CSumme, 8000);
    // By-product left: 78.4 dt/ha... here 80 x 86/86 = 80 dt/ha main, x 0.8 = 64 dt/ha on 10 ha.
    ASSERT_EQ(r.Reste.size(), 1u);
    // 64 dt/ha × 10 ha = 640 dt, credited at 6400, that is 10 per dt.
    EXPECT_NEAR(r.Reste[0].Menge, 640, 1e-4);
    EXPECT_NEAR(r.Reste[0].CSumme, 6400, 1e-3);
    EXPECT_NEAR(r.SummeZufuhr, 8000 + 6400, 1e-3);
    // 8000 + 6400 + 1200 - 2800 = 12800, so BilanzJeHa is 1280 on the 10 ha.
    EXPECT_NEAR(r.Bilanz, 8000 + 6400 + 1200 - 2800, 1e-3);
    ASSERT_TRUE(r.BilanzJeHa.has_value());
    EXPECT_NEAR(*r.BilanzJeHa, r.Bilanz / 10, 1e-9);

    TArbeiten ops;
    // Only the harvest lies behind the Weizen demand line; the wheat sowing is not among its
    // operations.
    HumusLineOperations(farm.store, *line(r.Bedarf, QStringLiteral("Weizen")), ops);
    ASSERT_EQ(ops.Count(), 1);
    EXPECT_EQ(ops[0]->Art(), aERN);
}

// Each case lists field A's operations in entry order and the CSumme expected for the Weizen and
// Senf lines. Case two shows that operations are taken by date, not by entry order. The harvests
// carry a quantity of 0, and the first one is under another crop name, so no case leaves a residue
// line.
TEST(HumusBalance, WalkByDateNamesAndCounting)
{
    struct Case {
        const char* what;
        std::function<void(TSchlag5&)> ops;
        double weizenC;    // 0: no Weizen line
        double senfC;      // 0: no Senf line
    } cases[] = {
        {"harvest under another name adds no demand and ends the catch crop",
         [](TSchlag5& f) {
             Farm::sowing(f, d(2019, 10, 1), QStringLiteral("Weizen"));
             Farm::sowing(f, d(2020, 3, 1), QStringLiteral("Senf"));
             Farm::harvest(f, d(2020, 7, 30), QStringLiteral("Winterweizen"), 80);
         },
         0, 0},
        {"sowing entered before the harvest of the same day is a catch crop",
         [](TSchlag5& f) {
             Farm::sowing(f, d(2020, 8, 1), QStringLiteral("Senf"));
             Farm::sowing(f, d(2019, 10, 1), QStringLiteral("Weizen"));
             Farm::harvest(f, d(2020, 8, 1), QStringLiteral("Weizen"), 0);
         },
         -2800, 1200},
        {"two main harvests count the crop once",
         [](TSchlag5& f) {
             Farm::sowing(f, d(2019, 10, 1), QStringLiteral("Weizen"));
             Farm::harvest(f, d(2020, 7, 30), QStringLiteral("Weizen"), 0);
             Farm::harvest(f, d(2020, 7, 31), QStringLiteral("Weizen"), 0);
         },
         -2800, 0},
        {"harvest before the period adds no demand",
         [](TSchlag5& f) {
             Farm::sowing(f, d(2019, 10, 1), QStringLiteral("Weizen"));
             Farm::harvest(f, d(2020, 6, 30), QStringLiteral("Weizen"), 0);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        // A fresh farm per case keeps one case's operations out of the next.
        HumusFarm farm;
        c.ops(farm.field(2020, 1, 0, QStringLiteral("A"), 10, QStringLiteral("Weizen")));
        const auto r = farm.run(2020, 2021);
        const toHumus* w = line(r.Bedarf, QStringLiteral("Weizen"));
        const toHumus* s = line(r.Bedarf, QStringLiteral("Senf"));
        // Exact comparison is fine because the expected values are whole numbers.
        EXPECT_EQ(w ? w->CSumme : 0.0, c.weizenC) << c.what;
        EXPECT_EQ(s ? s->CSumme : 0.0, c.senfC) << c.what;
        EXPECT_TRUE(r.Reste.empty()) << c.what;
    }
}

// The field exists only in 2021, the end year, which adds no area. Its mustard therefore adds no
// demand, while its fertilisation on the period's last day is still supplied.
TEST(HumusBalance, CatchCropOnlyWhereTheFieldAddsArea)
{
    HumusFarm farm;
    TSchlag5& f = farm.field(2021, 1, 0, QStringLiteral("A"), 10, QStringLiteral("Weizen"));
    Farm::sowing(f, d(2021, 3, 1), QStringLiteral("Senf"));
    Farm::fert(f, d(2021, 6, 30), QStringLiteral("Rindergülle"), 10, eDt, 0.4, 0, 0, 2, 0);
    const auto r = farm.run(2020, 2021);
    EXPECT_TRUE(r.Bedarf.empty());
    ASSERT_EQ(r.Zufuhr.size(), 1u) << "a fertilisation on the period's last day counts";
    EXPECT_DOUBLE_EQ(r.Flaeche, 0);
    EXPECT_FALSE(r.BilanzJeHa.has_value()) << "no area, no per-hectare balance";
}

TEST(HumusBalance, ResidueRemovedReducesTheCredit)
{
    HumusFarm farm;
    TSchlag5& f = farm.field(2020, 1, 0, QStringLiteral("A"), 10, QStringLiteral("Weizen"));
    Farm::sowing(f, d(2019, 10, 1), QStringLiteral("Weizen"));
    // Harvest 80 leaves 80 × 0.8 = 64 dt/ha of straw.
    Farm::harvest(f, d(2020, 7, 30), QStringLiteral("Weizen"), 80);
    Farm::harvest(f, d(2020, 8, 2), QStringLiteral("Weizen"), 50, 0, 0, 1);
    auto r = farm.run(2020, 2021);
    ASSERT_EQ(r.Reste.size(), 1u);
    // The 2 August harvest takes 50 dt/ha of the 64, leaving 14 dt/ha × 10 ha = 140.
    EXPECT_NEAR(r.Reste[0].Menge, (64 - 50) * 10, 1e-4);
    // Another 20 dt/ha brings the amount taken to 70, above the 64 left.
    Farm::harvest(f, d(2020, 8, 3), QStringLiteral("Weizen"), 20, 0, 0, 1);
    r = farm.run(2020, 2021);
    EXPECT_TRUE(r.Reste.empty()) << "all straw taken: nothing credited, the zero line goes";
}

TEST(HumusBalance, RefusedPeriod)
{
    HumusFarm farm;
    farm.field(2020, 1, 0, QStringLiteral("A"), 10, QStringLiteral("Weizen"));
    // Both bis < von and bis == von are refused, so a period needs bis greater than von.
    for (const auto& [von, bis] : {std::pair{2021, 2020}, std::pair{2020, 2020}}) {
        const auto r = farm.run(von, bis);
        EXPECT_TRUE(r.Abgewiesen);
        ASSERT_EQ(r.Meldungen.size(), 1u);
        EXPECT_EQ(r.Meldungen[0].text, QStringLiteral("Geben Sie bitte einen gültigen Auswertungszeitraum ein."));
        EXPECT_FALSE(r.BilanzJeHa.has_value());
    }
}
