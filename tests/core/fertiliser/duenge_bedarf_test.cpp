/*
 * Tests the fertiliser requirement table. BerechneZeile turns one row's yield and deductions into
 * a requirement. BerechneBedarf builds a year's rows from the store: field values, Nmin by
 * sampling depth, autumn N, catch crops, the previous year's organic N and crops missing from the
 * list. TErwartungErnte derives the expected yield from harvest history. The row file is covered
 * through its byte layout, round trip, conversion of old records, damaged and foreign files, and
 * reloading against the store. Every prompt goes through silent(), so questions and warnings are
 * collected as text.
 */
#include "core/fertiliser/duenge_bedarf.h"
#include "core/fertiliser/ertragserwartung.h"

#include "core/base/program_settings.h"
#include "fertiliser_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace kw {
namespace {

using test::day;
using test::FarmFixture;

// askContinue returns the given answer and appends the question to asked, warn appends to warned;
// a null list only drops the text. The lambdas copy the pointers, so the lists must outlive the
// calculation that calls them.
BedarfPrompts silent(QStringList* asked = nullptr, QStringList* warned = nullptr, bool answer = true)
{
    BedarfPrompts p;
    p.askContinue = [=](const QString& t) {
        if (asked)
            *asked << t;
        return answer;
    };
    p.warn = [=](const QString& t) {
        if (warned)
            *warned << t;
    };
    return p;
}

// ---- the row computation on its own ------------------------------------------------------------------------

struct RowCase {
    const char* name;
    int nBedarf;
    double erwartet, basis;  // expected and base yield
    // Yield step in dt: each full step above the base yield adds 10 kg N, each step below takes
    // 15, as the crop in the test sets it.
    double step;
    // Deductions in kg N: soil Nmin, organic N of the previous year, catch crop before, and autumn
    // fertilising.
    int nmin, org, vorzw, herbst;
    double humus;
    // Marks a field in a red area, where the requirement is cut to 80 %.
    bool rot;
    int expected;            // Düngebedarf
    // Expected surcharge (+) or reduction (-) from the yield difference.
    int zuAb;
};

class BedarfZeile : public ::testing::TestWithParam<RowCase> {};

TEST_P(BedarfZeile, Duengebedarf)
{
    const RowCase& c = GetParam();
    toFRT crop;
    crop.setErtragStep(c.step);
    // 10 kg per step above the base yield, 15 kg per step below; with step 0 no surcharge is
    // applied at all (case "step0").
    crop.setErtragNZu(10);
    crop.setErtragNAb(15);
    TBedarfItem r;
    r.Frucht = &crop;
    r.CropCells = true;
    r.setNBedarf(c.nBedarf);
    r.setErwartet(c.erwartet);
    r.setErtragDUEV(c.basis);
    r.setNMin(c.nmin);
    r.setOrgVorjahr(c.org);
    r.setVorZwFrucht(c.vorzw);
    r.setHerbstN(c.herbst);
    r.setHumus(c.humus);
    r.setRotG(c.rot);
    // Computes the surcharge, the deductions and the shown requirement of the row in one pass.
    BerechneZeile(r);
    EXPECT_EQ(r.ZuAbschlag(), c.zuAb);
    EXPECT_TRUE(r.BedarfShown);
    EXPECT_EQ(r.Duengebedarf(), c.expected);
}

// Worked cases: "alle" is 200 − 30 − 12 − 20 − 25 − 20 = 93, where a humus value above 4.0 costs
// 20 but exactly 4.0 does not. In the red cases, 165 × 0.8 = 132 and 163 × 0.8 = 130.4 → 130.
// "zuschlag" is 15 dt over base = 1.5 steps × 10 = +15 → 215, and "abschlag" is 1 step below × 15
// = −15 → 185.
INSTANTIATE_TEST_SUITE_P(
    Abzuege, BedarfZeile,
    ::testing::Values(
        RowCase{"plain", 200, 80, 80, 10, 0, 0, 0, 0, 2.0, false, 200, 0},
        RowCase{"nmin", 200, 80, 80, 10, 30, 0, 0, 0, 2.0, false, 170, 0},
        RowCase{"org", 200, 80, 80, 10, 0, 12, 0, 0, 2.0, false, 188, 0},
        RowCase{"vorzw", 200, 80, 80, 10, 0, 0, 20, 0, 2.0, false, 180, 0},
        RowCase{"herbst", 200, 80, 80, 10, 0, 0, 0, 25, 2.0, false, 175, 0},
        RowCase{"humus40", 200, 80, 80, 10, 0, 0, 0, 0, 4.0, false, 200, 0},
        RowCase{"humus41", 200, 80, 80, 10, 0, 0, 0, 0, 4.1, false, 180, 0},
        RowCase{"alle", 200, 80, 80, 10, 30, 12, 20, 25, 4.1, false, 93, 0},
        RowCase{"rot165", 165, 80, 80, 10, 0, 0, 0, 0, 1.0, true, 132, 0},
        RowCase{"rot163", 163, 80, 80, 10, 0, 0, 0, 0, 1.0, true, 130, 0},
        RowCase{"zuschlag", 200, 95, 80, 10, 0, 0, 0, 0, 1.0, false, 215, 15},
        RowCase{"abschlag", 200, 70, 80, 10, 0, 0, 0, 0, 1.0, false, 185, -15},
        RowCase{"step0", 200, 95, 80, 0, 0, 0, 0, 0, 1.0, false, 200, 0},
        // 5 dt over a step of 20 dt at 10 kg: 2.5 rounds to 2
        RowCase{"halbeZu", 200, 85, 80, 20, 0, 0, 0, 0, 1.0, false, 202, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BedarfZeileLeer, ExpectedYieldZeroLeavesRequirementEmpty)
{
    toFRT crop;
    TBedarfItem r;
    r.Frucht = &crop;
    r.CropCells = true;
    r.setNBedarf(200);
    r.setErwartet(0);
    BerechneZeile(r);
    // An expected yield of 0 means no row result: the requirement is not shown and its cell text
    // is empty, not "0".
    EXPECT_FALSE(r.BedarfShown);
    EXPECT_EQ(BedarfZellText(r, bsDuengebedarf), QString());
}

TEST(RoundHalfEven, Halves)
{
    // Halves go to the even neighbour in both signs; only exact halves differ from ordinary
    // rounding, so 2.6 still gives 3.
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
}

TEST(NminTiefe, Layers)
{
    // The depth picks how many layers count: 30 takes the first layer only, and 90 sums all three,
    // 61.2 rounding to 61.
    EXPECT_EQ(NminFuerTiefe(30, 10.4, 20.4, 30.4), 10);
    EXPECT_EQ(NminFuerTiefe(60, 10.4, 20.4, 30.4), 30);
    EXPECT_EQ(NminFuerTiefe(90, 10.4, 20.4, 30.4), 61);  // round(61.2)
}

// ---- rows of a year from the store -----------------------------------------------------------------------

class BedarfJahr : public ::testing::Test {
protected:
    FarmFixture farm;
    // The tests below read 230 back as the N requirement and 80 as the base yield; the last
    // argument is the sampling depth, 90, so Nmin sums all three layers. The P2O5 removal is then
    // overwritten with 0.8.
    void SetUp() override { farm.crop(QStringLiteral("Weizen"), 230, 80, 10, 10, 15, 90).setEntzugHaupt(nsP2O5, 0.8); }
    BedarfBerechnung run(QStringList* asked = nullptr, QStringList* warned = nullptr, bool answer = true)
    {
        // No nutrient class table is passed, so the rows carry no soil class or factor.
        return BerechneBedarf(farm.store, 2024, farm.crops, nullptr, silent(asked, warned, answer));
    }
};

struct SampleCase {
    const char* name;
    // A field without a crop falls back to all three layers, like depth 90.
    double tiefe;       // crop's sampling depth; < 0: the field has no crop
    int nmin;
};

class BedarfSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(BedarfSampling, DepthChoosesLayers)
{
    const SampleCase& c = GetParam();
    FarmFixture farm;
    farm.crop(QStringLiteral("Frucht"), 200, 80, 10, 10, 15, c.tiefe);
    TSchlag5& f = farm.field(2024, 1, QStringLiteral("Acker"), 5, c.tiefe < 0 ? QString() : QStringLiteral("Frucht"));
    FarmFixture::nmin(f, day(2024, 2, 20), 10.4, 20.4, 30.4);
    const auto b = BerechneBedarf(farm.store, 2024, farm.crops, nullptr, silent());
    ASSERT_EQ(b.rows.size(), 1u);
    EXPECT_EQ(b.rows[0].NMin(), c.nmin);
    // Whatever the depth, the row also keeps the single layer values rounded: 10.4 → 10, 20.4 →
    // 20.
    EXPECT_EQ(b.rows[0].Nmin030(), 10);
    EXPECT_EQ(b.rows[0].Nmin3060(), 20);
}

INSTANTIATE_TEST_SUITE_P(Tiefen, BedarfSampling,
                         ::testing::Values(SampleCase{"d30", 30, 10}, SampleCase{"d60", 60, 30},
                                           SampleCase{"d90", 90, 61}, SampleCase{"keineFrucht", -1, 61}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BedarfJahr, FieldValuesRedMarkAndParked)
{
    TSchlag5& a = farm.field(2024, 1, QStringLiteral("Rot"), 4.5, QStringLiteral("Weizen"));
    a.SetRed(true);
    a.setBArt(QStringLiteral("lS"));
    a.setBU(9, 4.1);
    TSchlag5& p = farm.field(2024, 2, QStringLiteral("Geparkt"), 2, QStringLiteral("Weizen"));
    // A parked field gets no row, so only "Rot" is listed.
    p.setGeparkt(true);
    const auto b = run();
    ASSERT_EQ(b.rows.size(), 1u);
    const TBedarfItem& r = b.rows[0];
    EXPECT_TRUE(r.RotG());
    EXPECT_EQ(r.SchlagName(), QStringLiteral("Rot"));
    EXPECT_DOUBLE_EQ(r.Flaeche(), 4.5);
    EXPECT_EQ(r.Bodenart(), QStringLiteral("lS"));
    EXPECT_EQ(r.NBedarf(), 230);
    EXPECT_DOUBLE_EQ(r.ErtragDUEV(), 80);
    // A humus value of 4.1 on the field gives the −20 deduction in its cell.
    EXPECT_EQ(BedarfZellText(r, bsHumus4), QStringLiteral("-20"));
    // No history: no expected yield, no requirement.
    EXPECT_FALSE(r.BedarfShown);
}

TEST_F(BedarfJahr, SoilValueZeroHasNoClass)
{
    QTemporaryDir dir;
    {
        // Writes one class line for P2O5 on soil S with limits 10, 20, 30, 40 and factors 200,
        // 150, 100, 50, 0 %.
        TNKZeile z;
        z.setNutrient(nsP2O5);
        z.setBodenart(0, QStringLiteral("S"));
        for (int k = 0; k < 4; ++k)
            z.setGrenze(k, 10.0 * (k + 1));
        for (int k = 0; k < 5; ++k)
            z.setProzent(k, std::int16_t(200 - 50 * k));
        // The file is closed at the end of this block, before TNaehrstoffklassen reads the
        // directory.
        QFile f(dir.filePath(QStringLiteral("NKlassen.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(z.toByteArray());
    }
    TNaehrstoffklassen klassen(dir.path());
    TSchlag5& a = farm.field(2024, 1, QStringLiteral("Ohne"), 1, QStringLiteral("Weizen"));
    a.setBArt(QStringLiteral("S"));
    TSchlag5& b = farm.field(2024, 2, QStringLiteral("Mit"), 1, QStringLiteral("Weizen"));
    b.setBArt(QStringLiteral("S"));
    b.setBU(0, 25);
    const auto res = BerechneBedarf(farm.store, 2024, farm.crops, &klassen, silent());
    ASSERT_EQ(res.rows.size(), 2u);
    // A soil value of 0 counts as no analysis, so both cells stay empty rather than falling into
    // the lowest class.
    EXPECT_EQ(BedarfZellText(res.rows[0], bsKlasse), QString());
    EXPECT_EQ(BedarfZellText(res.rows[0], bsFaktor), QString());
    // 25 lies between the limits 20 and 30: class C, factor 100 % shown as "1".
    EXPECT_EQ(BedarfZellText(res.rows[1], bsKlasse), QStringLiteral("C"));
    EXPECT_EQ(BedarfZellText(res.rows[1], bsFaktor), QStringLiteral("1"));
}

TEST_F(BedarfJahr, AutumnApplicationsAddUpInsideTheWindow)
{
    TSchlag5& f = farm.field(2024, 1, QStringLiteral("Herbst"), 1, QStringLiteral("Weizen"));
    // Only the mineral N share counts in autumn: 20 × 0.25 = 5 and 10 × 0.25 = 2.5.
    FarmFixture::fert(f, QStringLiteral("Guelle"), day(2023, 9, 1), 20, 0.4, 0.25, daGuelle);   // 5
    FarmFixture::fert(f, QStringLiteral("Guelle"), day(2023, 10, 1), 10, 0.4, 0.25, daGuelle);  // 2.5
    FarmFixture::fert(f, QStringLiteral("KAS"), day(2024, 3, 1), 2, 27, 27);                     // spring: no
    FarmFixture::fert(f, QStringLiteral("Alt"), day(2019, 10, 1), 10, 5, 5);                     // 2019: no
    FarmFixture::fert(f, QStringLiteral("OhneMin"), day(2023, 11, 1), 10, 0.5, 0);               // warns, adds 0
    QStringList warned;
    const auto b = run(nullptr, &warned);
    ASSERT_EQ(b.rows.size(), 1u);
    // 5 + 2.5 = 7.5 goes to the even 8; spring 2024 and autumn 2019 lie outside the window of the
    // preceding autumn.
    EXPECT_EQ(b.rows[0].HerbstN(), 8);   // round(7.5) half to even
    // The autumn fertiliser without a mineral N share warns once and adds nothing.
    ASSERT_EQ(warned.size(), 1);
    EXPECT_EQ(warned[0], QStringLiteral("Achtung im zu Herbstd\u00FCngung auf Herbst eingegebenen D\u00FCnger OhneMin "
                                        "fehlt die Eingabe des mineralischen N Anteils"));
}

struct CatchCase {
    const char* name;
    // Dates of the previous year's tillage, sowing and harvest, as day values; 0 leaves that
    // operation out.
    double tillage, sowing, harvest;  // 0: none
    bool named;                       // the sowing is of the field's catch crop
    // Expected catch-crop deduction.
    int vorzw;
};

class BedarfZwischenfrucht : public ::testing::TestWithParam<CatchCase> {};

TEST_P(BedarfZwischenfrucht, Dates)
{
    const CatchCase& c = GetParam();
    FarmFixture farm;
    farm.crop(QStringLiteral("Weizen"));
    farm.field(2024, 1, QStringLiteral("A"), 1, QStringLiteral("Weizen"));
    TSchlag5& v = farm.field(2023, 1, QStringLiteral("A"), 1, QStringLiteral("Gerste"));
    // The previous year's field names the catch crop; only a sowing under that name counts.
    v.setZwFrucht(QStringLiteral("Senf"));
    if (c.harvest > 0)
        FarmFixture::harvest(v, QStringLiteral("Gerste"), c.harvest, 70);
    if (c.tillage > 0)
        FarmFixture::op(v, aBBA, QStringLiteral("Grubber"), c.tillage);
    if (c.sowing > 0)
        FarmFixture::op(v, aSAT, c.named ? QStringLiteral("Senf") : QStringLiteral("Phacelia"), c.sowing);
    const auto b = BerechneBedarf(farm.store, 2024, farm.crops, nullptr, silent());
    ASSERT_EQ(b.rows.size(), 1u);
    EXPECT_EQ(b.rows[0].VorZwFrucht(), c.vorzw);
}

// Credit is given only when the named catch crop is sown after the harvest day and not before the
// last tillage. Sowing on the tillage day still counts; sowing on the harvest day, a different
// seed or no sowing gives 0.
INSTANTIATE_TEST_SUITE_P(
    Termine, BedarfZwischenfrucht,
    ::testing::Values(CatchCase{"nachErnte", day(2023, 8, 1), day(2023, 8, 2), day(2023, 7, 20), true, 20},
                      CatchCase{"gleicherTagWieBodenbearbeitung", day(2023, 8, 2), day(2023, 8, 2), day(2023, 7, 20), true, 20},
                      CatchCase{"vorBodenbearbeitung", day(2023, 8, 3), day(2023, 8, 2), day(2023, 7, 20), true, 0},
                      CatchCase{"amErntetag", 0, day(2023, 7, 20), day(2023, 7, 20), true, 0},
                      CatchCase{"andereSaat", 0, day(2023, 8, 2), day(2023, 7, 20), false, 0},
                      CatchCase{"keineSaat", day(2023, 8, 1), 0, day(2023, 7, 20), true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BedarfJahr, OrganicNOfPreviousYearTenPercentHalfEven)
{
    farm.field(2024, 1, QStringLiteral("A"), 1, QStringLiteral("Weizen"));
    TSchlag5& v = farm.field(2023, 1, QStringLiteral("A"), 1, QStringLiteral("Gerste"));
    // 250 × 0.5 = 125 kg organic N, of which 10 % = 12.5 counts.
    FarmFixture::fert(v, QStringLiteral("Guelle"), day(2023, 3, 1), 250, 0.5, 0.25, daGuelle);  // 125 kg
    FarmFixture::fert(v, QStringLiteral("KAS"), day(2023, 4, 1), 3, 27, 27, daMineral);         // mineral: no
    // An Nmin sampling counts for nothing even when marked as slurry.
    FarmFixture::nmin(v, day(2023, 2, 1), 50, 50, 50).setDuengerart(daGuelle);                  // sampling: no
    const auto b = run();
    ASSERT_EQ(b.rows.size(), 1u);
    // 12.5 rounds half to even: 12.
    EXPECT_EQ(b.rows[0].OrgVorjahr(), 12);  // round(12.5) = 12
}

TEST_F(BedarfJahr, MissingCropAsksAndCancelKeepsRowsBuilt)
{
    farm.field(2024, 1, QStringLiteral("A"), 1, QStringLiteral("Weizen"));
    farm.field(2024, 2, QStringLiteral("B"), 1, QStringLiteral("Hanf"));
    farm.field(2024, 3, QStringLiteral("C"), 1, QStringLiteral("Weizen"));
    QStringList asked;
    // With the answer "no" the run stops at the first unknown crop: it is asked once, and only the
    // row of field A, built before it, is returned.
    auto b = run(&asked, nullptr, false);
    EXPECT_TRUE(b.cancelled);
    EXPECT_EQ(b.rows.size(), 1u);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Die Frucht Hanf ist nicht in der Liste.\n\u00DCberpr\u00FCfen Sie die Bezeichnung "
                                       "in der Fruchtliste. Trotzdem Fortfahen?"));
    // Answering "yes" keeps the Hanf row, but without crop cells.
    b = run(&asked, nullptr, true);
    EXPECT_EQ(b.rows.size(), 3u);
    EXPECT_FALSE(b.rows[1].CropCells);
}

TEST_F(BedarfJahr, CropChangeRederivesNminForDeepCrops)
{
    farm.crop(QStringLiteral("Flach"), 150, 60, 10, 10, 10, 30);
    TSchlag5& f = farm.field(2024, 1, QStringLiteral("A"), 1, QStringLiteral("Flach"));
    FarmFixture::nmin(f, day(2024, 2, 20), 10, 20, 30);
    auto b = run();
    ASSERT_EQ(b.rows.size(), 1u);
    TBedarfItem& r = b.rows[0];
    // The shallow crop's depth uses the top layer only: 10.
    EXPECT_EQ(r.NMin(), 10);
    // Switching to the 90 deep crop re-reads the field's sampling: 10 + 20 + 30 = 60, and the
    // requirement follows the new crop.
    SetzeFrucht(r, farm.crops.FindFrucht(QStringLiteral("Weizen")), farm.store, farm.crops, 2024);
    EXPECT_EQ(r.NMin(), 60);
    EXPECT_EQ(r.FruchtName(), QStringLiteral("Weizen"));
    EXPECT_EQ(r.NBedarf(), 230);
    // A null crop clears the crop name and the crop-dependent cells.
    SetzeFrucht(r, nullptr, farm.store, farm.crops, 2024);
    EXPECT_FALSE(r.CropCells);
    EXPECT_EQ(r.FruchtName(), QString());
}

// ---- expected yield -----------------------------------------------------------------------------------------

class Erwartung : public ::testing::Test {
protected:
    FarmFixture farm;
    // One field per year with the given average (0: the year has no harvest of the crop).
    void history(int year, std::initializer_list<double> avgs)
    {
        // k counts back from the given year: the first average lands in year − 1, the next in year
        // − 2, and so on.
        int k = 1;
        for (double a : avgs) {
            // 10 ha per field, and the harvest amount is per hectare, so the average equals the
            // amount.
            TSchlag5& f = farm.field(year - k, 1, QStringLiteral("F"), 10, QStringLiteral("Weizen"));
            if (a > 0)
                FarmFixture::harvest(f, QStringLiteral("Weizen"), day(year - k, 8, 1), a);
            ++k;
        }
    }
};

TEST_F(Erwartung, DropReplacedAndFiveYearsFrom2021)
{
    farm.crop(QStringLiteral("Weizen"));
    // Five years before 2021 count, 2016 to 2020; the sixth year has no harvest.
    history(2021, {80, 60, 85, 82, 79, 0});
    TErwartungErnte e;
    e.Berechne(farm.store, farm.crops, QStringLiteral("Weizen"), 2021);
    // The 60 of the second year is used as 85: (80 + 85 + 85 + 82 + 79) / 5 = 82.2.
    EXPECT_DOUBLE_EQ(e.Ergebnis, 82.2);
    EXPECT_DOUBLE_EQ(e.Schnitt[1], 60);
    EXPECT_DOUBLE_EQ(e.Verwendet[1], 85);
    EXPECT_EQ(e.Titel, QStringLiteral("Ertragserwartung Weizen"));
}

TEST_F(Erwartung, ThreeYearsUpTo2020)
{
    farm.crop(QStringLiteral("Weizen"));
    history(2020, {80, 60, 85, 82, 79, 0});
    // Up to 2020 only three years count: 80, 60 used as 85, 85 gives 250 / 3 = 83.33, shown as
    // 83.3.
    EXPECT_DOUBLE_EQ(Ertragserwartung(farm.store, farm.crops, QStringLiteral("Weizen"), 2020), 83.3);
}

TEST_F(Erwartung, UnknownCropOrNoHistoryIsZero)
{
    farm.crop(QStringLiteral("Weizen"));
    // An unknown crop and a crop without harvests both give 0.
    EXPECT_DOUBLE_EQ(Ertragserwartung(farm.store, farm.crops, QStringLiteral("Hanf"), 2024), 0);
    EXPECT_DOUBLE_EQ(Ertragserwartung(farm.store, farm.crops, QStringLiteral("Weizen"), 2024), 0);
}

TEST_F(Erwartung, PartAreasCapFormerNameAndIgnoredLines)
{
    toFRT& w = farm.crop(QStringLiteral("Weizen"));
    w.setAlterName(QStringLiteral("W-Weizen"));
    // Field 1, 10 ha: 6 ha at 90 and 4 ha (former name) at 70 -> 820 dt on 10 ha.
    TSchlag5& a = farm.field(2023, 1, QStringLiteral("A"), 10, QStringLiteral("Weizen"));
    toArb& h1 = FarmFixture::harvest(a, QStringLiteral("Weizen"), day(2023, 8, 1), 90);
    h1.setTeilflaeche(true);
    h1.setTFGroesse(6);
    toArb& h2 = FarmFixture::harvest(a, QStringLiteral("W-Weizen"), day(2023, 8, 2), 70);
    h2.setTeilflaeche(true);
    h2.setTFGroesse(4);
    // Lines that never count.
    FarmFixture::harvest(a, QStringLiteral("Weizen"), day(2023, 8, 1), 50, 1);             // residue
    FarmFixture::harvest(a, QStringLiteral("Weizen"), day(2023, 8, 1), 500).setZeilentyp(1); // delivery
    FarmFixture::harvest(a, QStringLiteral("Weizen"), day(2023, 8, 1), 500).setBelegt(false);
    // Field 2, 5 ha, harvested twice in full: the area counts at most 5 ha, the amounts both.
    TSchlag5& b = farm.field(2023, 2, QStringLiteral("B"), 5, QStringLiteral("Weizen"));
    FarmFixture::harvest(b, QStringLiteral("Weizen"), day(2023, 8, 3), 40);
    FarmFixture::harvest(b, QStringLiteral("Weizen"), day(2023, 8, 4), 40);
    // A parked field counts not at all.
    TSchlag5& p = farm.field(2023, 3, QStringLiteral("P"), 5, QStringLiteral("Weizen"));
    p.setGeparkt(true);
    FarmFixture::harvest(p, QStringLiteral("Weizen"), day(2023, 8, 3), 10);
    TErwartungErnte e;
    e.Berechne(farm.store, farm.crops, QStringLiteral("Weizen"), 2024);
    EXPECT_DOUBLE_EQ(e.Summe[0], 820 + 400);
    // Field A's 10 ha plus field B's 5 ha; the parked field adds neither area nor amount.
    EXPECT_DOUBLE_EQ(e.Flaeche[0], 15);
    // The four counted lines: the two part areas of A and the two harvests of B.
    EXPECT_EQ(e.Ernten[0].size(), 4u);
    EXPECT_DOUBLE_EQ(e.Ergebnis, 81.3);  // 1220 / 15 = 81.33
}

// ---- the file -------------------------------------------------------------------------------------------------

TBedarfItem sampleRow(int seed)
{
    // Every byte gets a seeded pattern, reserved ones too, so a round trip that drops or zeroes
    // any byte is seen.
    TBedarfItem r;
    for (std::size_t i = 0; i < r.raw.size(); ++i)
        r.raw[i] = std::uint8_t((i * 7 + std::size_t(seed)) & 0xFF);  // reserved bytes too
    r.setSchlagName(QStringLiteral("Gro\u00DFe Breite"));
    r.setFruchtName(QStringLiteral("Weizen"));
    r.setFlaeche(3.25);
    r.setNMin(44);
    r.setRotG(true);
    return r;
}

TEST(BedarfDatei, RoundTripIsByteExact)
{
    std::vector<TBedarfItem> rows{sampleRow(1), sampleRow(2)};
    const QByteArray bytes = BedarfFileBytes(rows);
    // A 6-byte version text followed by 289 bytes per row.
    ASSERT_EQ(bytes.size(), 6 + 2 * 289);
    EXPECT_TRUE(bytes.startsWith("V5.1.0"));
    const BedarfFile f = ReadBedarfBytes(bytes, 2024);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(f.rows[0].SchlagName(), QStringLiteral("Gro\u00DFe Breite"));
    EXPECT_EQ(f.rows[0].NMin(), 44);
    // Re-encoding the read rows gives the same bytes, reserved ones included.
    EXPECT_EQ(BedarfFileBytes(f.rows), bytes);
}

TEST(BedarfDatei, Offsets)
{
    TBedarfItem r;
    r.setFlaeche(1.5);
    // The integer is stored low byte first, so offset 80 holds 0x04.
    r.setNBedarf(0x01020304);
    r.setKlasse(QLatin1Char('C'));
    r.setHerbstN(7);
    r.setErntejahr(2024);
    r.setRotG(true);
    // The value is stored capped at 255.
    r.setNmin030(300);   // held in one byte: at most 255
    r.setNmin3060(12);
    EXPECT_EQ(getF64(r.bytes(), 52), 1.5);
    EXPECT_EQ(r.raw[80], 0x04);
    EXPECT_EQ(r.raw[150], 'C');
    EXPECT_EQ(getI32(r.bytes(), 152), 7);
    EXPECT_EQ(getI32(r.bytes(), 156), 2024);
    EXPECT_EQ(r.raw[160], 1);
    EXPECT_EQ(r.raw[161], 255);
    EXPECT_EQ(r.raw[162], 12);
}

TEST(BedarfDatei, OldRecordsConvertedWithYearOfFileName)
{
    // Old records are 152 bytes behind a V5.0.0 header and end where HerbstN starts.
    QByteArray old("V5.0.0");
    for (int i = 0; i < 2; ++i) {
        TBedarfItem r = sampleRow(i);
        old.append(r.toByteArray().left(152));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(BedarfFileName(2019));
    EXPECT_EQ(BedarfYearFromFileName(path), 2019);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    const BedarfFile b = ReadBedarfFile(path);
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.converted);
    ASSERT_EQ(b.rows.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const TBedarfItem& r = b.rows[std::size_t(i)];
        // The first 152 bytes are kept as they were; the fields after them are filled in by
        // conversion.
        EXPECT_EQ(r.toByteArray().left(152), old.mid(6 + 152 * i, 152));
        EXPECT_EQ(r.HerbstN(), 0);
        // The harvest year is taken from the file name, since old records do not hold it.
        EXPECT_EQ(r.Erntejahr(), 2019);
        EXPECT_FALSE(r.RotG());
        EXPECT_EQ(r.Nmin030(), 0);
        // Bytes from 163 to the record end of 289 are zero.
        EXPECT_EQ(r.toByteArray().mid(163), QByteArray(126, '\0'));
    }
}

TEST(BedarfDatei, DamagedLoadsWholeRecordsAndKeepsTheTail)
{
    QByteArray bytes = BedarfFileBytes({sampleRow(3)});
    // Three bytes left over are not a whole record.
    bytes.append("xyz");
    const BedarfFile b = ReadBedarfBytes(bytes, 2024);
    // The read is marked not ok, but the whole record is loaded, and the tail and an error text
    // are kept.
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.rows.size(), 1u);
    EXPECT_EQ(b.tail, QByteArray("xyz"));
    EXPECT_FALSE(b.error.isEmpty());
}

TEST(BedarfDatei, ForeignFileIsNeitherReadNorWrittenOver)
{
    QTemporaryDir dir;
    resetProgramSettings();
    programSettings().Bak = false;
    const QString path = dir.filePath(BedarfFileName(2024));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file does not start with a version text, so it is taken as foreign.
    f.write("GIF89a fremd");
    f.close();
    const BedarfFile b = ReadBedarfFile(path);
    EXPECT_TRUE(b.foreign);
    EXPECT_TRUE(b.rows.empty());
    QString err;
    // Saving refuses to write over a foreign file and reports why; the bytes below prove it is
    // unchanged.
    EXPECT_FALSE(SaveBedarfFile(path, {sampleRow(1)}, &err));
    EXPECT_FALSE(err.isEmpty());
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("GIF89a fremd"));
}

TEST(BedarfDatei, SaveWritesRowsAndLoadRecomputesKeepingStoredValues)
{
    FarmFixture farm;
    farm.crop(QStringLiteral("Weizen"), 230);
    TSchlag5& f = farm.field(2024, 7, QStringLiteral("A"), 2, QStringLiteral("Weizen"));
    FarmFixture::nmin(f, day(2024, 2, 1), 10, 20, 30);
    QTemporaryDir dir;
    resetProgramSettings();
    programSettings().Bak = false;
    auto b = BerechneBedarf(farm.store, 2024, farm.crops, nullptr, silent());
    ASSERT_EQ(b.rows.size(), 1u);
    b.rows[0].setErwartet(80);
    b.rows[0].setVorZwFrucht(20);
    // The hand-entered catch-crop value of 20 is taken into the row's computation.
    BerechneZeile(b.rows[0]);
    // 230 minus Nmin 60 from three layers minus the catch crop 20: 150.
    EXPECT_EQ(b.rows[0].Duengebedarf(), 230 - 60 - 20);
    const QString path = dir.filePath(BedarfFileName(2024));
    ASSERT_TRUE(SaveBedarfFile(path, b.rows));
    BedarfFile l = ReadBedarfFile(path);
    ASSERT_TRUE(l.ok);
    // NachLaden fills the row from the store and the crop list again, keeping values stored in the
    // file such as VorZwFrucht.
    NachLaden(l.rows, farm.store, 2024, farm.crops);
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0].SchlagNr, 7);
    EXPECT_EQ(l.rows[0].NminLayer3, 30);
    EXPECT_EQ(l.rows[0].VorZwFrucht(), 20);
    EXPECT_EQ(l.rows[0].Duengebedarf(), 150);
    // Reloading and recomputing changes no byte.
    EXPECT_EQ(BedarfFileBytes(l.rows), BedarfFileBytes(b.rows));
}

// A loaded row whose crop has since left the crop list shows every stored value it counts, the
// "Zu-/Abschlag" among them.
TEST(BedarfDatei, RowOfACropNoLongerListedShowsItsStoredSurcharge)
{
    FarmFixture farm;
    farm.crop(QStringLiteral("Weizen"), 230);
    farm.field(2024, 7, QStringLiteral("A"), 2, QStringLiteral("Weizen"));
    resetProgramSettings();
    auto b = BerechneBedarf(farm.store, 2024, farm.crops, nullptr, silent());
    ASSERT_EQ(b.rows.size(), 1u);
    b.rows[0].setErwartet(80);
    BerechneZeile(b.rows[0]);
    // The surcharge and requirement are overwritten by hand to values no computation gives, so the
    // cells below can only show stored values.
    b.rows[0].setZuAbschlag(-12);
    b.rows[0].setDuengebedarf(218);
    BedarfFile l = ReadBedarfBytes(BedarfFileBytes(b.rows), 2024);
    ASSERT_TRUE(l.ok);
    FarmFixture other; // a crop list without wheat
    other.crop(QStringLiteral("Raps"), 200);
    // Reloaded against a list without wheat, the row has no crop pointer but still shows what the
    // file holds.
    NachLaden(l.rows, farm.store, 2024, other.crops);
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0].Frucht, nullptr);
    EXPECT_EQ(BedarfZellText(l.rows[0], bsDuengebedarf), QStringLiteral("  218"));
    EXPECT_EQ(BedarfZellText(l.rows[0], bsZuAbschlag), QStringLiteral("  -12"));
    // The cells are right-aligned to five characters, the yield with one decimal.
    EXPECT_EQ(BedarfZellText(l.rows[0], bsErwartet), QStringLiteral(" 80.0"));
}

} // namespace
} // namespace kw
