/*
 * Tests the fertiliser plan. NminKorrektur is covered through its settings text, and
 * TDuengePlanRecord through its 2204-byte layout and how a plan merges into the plan file and its
 * damaged tail. TDuengePlan is tested opening a field's plan for a harvest year and balancing the
 * period's applications against its removals. It then computes requirement, deficit and cost,
 * saves and reopens, and the spreading list collects all saved plans of a year. The Plan fixture
 * resets the program settings, fixes today to 1 March 2024 as the plan date, and defines one crop
 * and three fertilisers.
 */
#include "core/fertiliser/duenge_plan.h"

#include "core/base/program_settings.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "fertiliser_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kw {
namespace {

using test::day;
using test::FarmFixture;

// ---- NMINKORREKTUR --------------------------------------------------------------------------------------

struct KorrCase {
    const char* name;
    const char* text;
    QStringList boeden;
    int a, b, c;
    const char* written;
};

class NminKorrekturTest : public ::testing::TestWithParam<KorrCase> {};

TEST_P(NminKorrekturTest, ParseAndWrite)
{
    const KorrCase& k = GetParam();
    // Parse accepts the key in either case, or "1" for the default values; Text always writes the
    // upper-case key, then the soils and the three numbers.
    const NminKorrektur n = NminKorrektur::Parse(QString::fromUtf8(k.text));
    EXPECT_EQ(n.Boeden, k.boeden);
    EXPECT_EQ(n.ZuschlagLeicht, k.a);
    EXPECT_EQ(n.AbzugVieh, k.b);
    EXPECT_EQ(n.AbzugVorfrucht, k.c);
    EXPECT_EQ(n.Text(), QString::fromUtf8(k.written));
}

// Text that does not give three numbers, or gives a non-number among them, yields no soils and
// three zeros.
INSTANTIATE_TEST_SUITE_P(
    Texte, NminKorrekturTest,
    ::testing::Values(
        KorrCase{"builtIn", "NminKorrektur=S,utL,tL,T,20,0,20", {"S", "utL", "tL", "T"}, 20, 0, 20,
                 "NMINKORREKTUR=S,utL,tL,T,20,0,20"},
        KorrCase{"settingsDefault", "1", {"S", "utL", "tL", "T"}, 20, 0, 20, "NMINKORREKTUR=S,utL,tL,T,20,0,20"},
        KorrCase{"noSoils", "NMINKORREKTUR=15,5,10", {}, 15, 5, 10, "NMINKORREKTUR=15,5,10"},
        KorrCase{"unparseable", "NMINKORREKTUR=S,T,x", {}, 0, 0, 0, "NMINKORREKTUR=0,0,0"},
        KorrCase{"tooFew", "NMINKORREKTUR=S,20", {}, 0, 0, 0, "NMINKORREKTUR=0,0,0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the file ------------------------------------------------------------------------------------------------

TDuengePlanRecord plan(int nr, int teil, int year, std::uint8_t fill)
{
    // The fill byte tells records apart, so tests read raw[100] to see which plan sits where.
    TDuengePlanRecord r;
    r.raw.fill(fill);   // bytes nothing sets travel unchanged
    r.setSchlagNr(nr);
    r.setTeil(teil);
    r.setErntejahr(year);
    return r;
}

TEST(PlanDatei, Offsets)
{
    TDuengePlanRecord r;
    r.setAnfangsjahr(2021);
    r.setFrucht(QStringLiteral("Weizen"));
    r.setErtragserwartung(81.5);
    r.setKorrVorfrucht(true);
    r.setFruchtBedarf(2, 64);
    r.setAbzugVorfrucht(20);
    r.setNminWert(42);
    TPlanZeileRecord z;
    z.setName(QStringLiteral("KAS"));
    z.setEinh(eKg);
    z.setMenge(300);
    z.setGehalt(0, 27);
    r.setZeile(1, z);
    // Start year at 12, crop name as a length byte at 24 followed by text (6 for "Weizen"), yield
    // as a double at 54, the correction flag at 63, and the requirement doubles from 64 (slot 2 at
    // 80).
    EXPECT_EQ(getI32(r.bytes(), 12), 2021);
    EXPECT_EQ(r.raw[24], 6);
    EXPECT_EQ(getF64(r.bytes(), 54), 81.5);
    EXPECT_EQ(r.raw[63], 1);
    EXPECT_EQ(getF64(r.bytes(), 64 + 16), 64.0);
    EXPECT_EQ(getI32(r.bytes(), 180), 20);
    EXPECT_EQ(getF64(r.bytes(), 188), 42.0);
    EXPECT_EQ(r.raw[196 + 164], 3);
    EXPECT_EQ(r.raw[196 + 164 + 34], eKg);
    EXPECT_EQ(getF64(r.bytes(), 196 + 164 + 36), 300.0);
    EXPECT_EQ(getF64(r.bytes(), 196 + 164 + 60), 27.0);
    // An unset line reads as empty.
    EXPECT_TRUE(r.Zeile(0).Leer());
    EXPECT_EQ(r.Zeile(1).Name(), QStringLiteral("KAS"));
}

TEST(PlanDatei, MergeReplacesOnlyTheSameFieldAndYearAndKeepsOrder)
{
    std::vector<TDuengePlanRecord> recs{plan(2, 1, 2024, 0x11), plan(5, 1, 2023, 0x22), plan(5, 2, 2024, 0x33),
                                        plan(9, 1, 2024, 0x44)};
    const QByteArray before = PlanFileBytes(recs);
    // Field, part and year together identify a plan; this one goes in between (5,1,2023) and
    // (5,2,2024).
    MergePlan(recs, plan(5, 1, 2024, 0x55));   // same field, other year: a new plan
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[1].raw[100], 0x22);
    EXPECT_EQ(recs[2].raw[100], 0x55);
    EXPECT_EQ(recs[3].raw[100], 0x33);
    MergePlan(recs, plan(5, 1, 2023, 0x66));   // same field and year: replaced in place
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[1].raw[100], 0x66);
    // New plans go in at their place by field number: field 1 first, field 12 last.
    MergePlan(recs, plan(1, 1, 2024, 0x77));
    MergePlan(recs, plan(12, 3, 2024, 0x78));
    ASSERT_EQ(recs.size(), 7u);
    EXPECT_EQ(recs.front().SchlagNr(), 1);
    EXPECT_EQ(recs.back().SchlagNr(), 12);
    // The plans not touched are the same bytes.
    const QByteArray after = PlanFileBytes(recs);
    // The seven-record file holds the old records one or two places further on, byte for byte.
    EXPECT_EQ(after.mid(1 * 2204, 2204), before.mid(0, 2204));
    EXPECT_EQ(after.mid(5 * 2204, 2204), before.mid(3 * 2204, 2204));
    EXPECT_EQ(after.mid(4 * 2204, 2204), before.mid(2 * 2204, 2204));
}

TEST(PlanDatei, SaveMergesIntoTheFileAndKeepsOthersAndTail)
{
    QTemporaryDir dir;
    resetProgramSettings();
    programSettings().Bak = false;
    QByteArray bytes = PlanFileBytes({plan(3, 1, 2024, 0x21), plan(8, 1, 2024, 0x42)});
    bytes.append("abc");  // a damaged end
    {
        QFile f(dir.filePath(QStringLiteral("DUENGEPLAN.DAT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const PlanFile before = ReadPlanFile(dir.path());
    // The broken tail makes the read not ok, but both whole plans are read.
    EXPECT_FALSE(before.ok);
    EXPECT_EQ(before.records.size(), 2u);
    ASSERT_TRUE(SavePlan(dir.path(), plan(5, 1, 2024, 0x01)));
    QFile f(dir.filePath(QStringLiteral("DUENGEPLAN.DAT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    // The new plan goes between fields 3 and 8, and the three tail bytes stay at the end.
    ASSERT_EQ(after.size(), 3 * 2204 + 3);
    EXPECT_EQ(after.left(2204), bytes.left(2204));
    EXPECT_EQ(after.mid(2 * 2204), bytes.mid(2204));
    EXPECT_EQ(ReadPlanBytes(after).records[1].SchlagNr(), 5);
}

TEST(PlanDatei, CreatedWhenMissing)
{
    QTemporaryDir dir;
    resetProgramSettings();
    // A missing plan file is created with the single plan.
    ASSERT_TRUE(SavePlan(dir.path(), plan(4, 1, 2024, 0)));
    const PlanFile f = ReadPlanFile(dir.path());
    EXPECT_TRUE(f.ok);
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].SchlagNr(), 4);
}

// ---- the plan -------------------------------------------------------------------------------------------------

class Plan : public ::testing::Test {
protected:
    FarmFixture farm;
    QTemporaryDir dir;
    QStringList errors;
    toFRT* weizen = nullptr;

    void SetUp() override
    {
        resetProgramSettings();
        programSettings().Bak = false;
        // Fixes the plan date; TearDown clears it so other tests get the real date again.
        setToday(QDate(2024, 3, 1));
        weizen = &farm.crop(QStringLiteral("Weizen"), 230, 80, 10, 10, 15, 90);
        // Per dt main product: 2.0 N, 0.8 P2O5, 0.6 K2O; by-product P2O5 0.3 at a ratio of 0.5 to
        // the main product.
        weizen->setEntzugHaupt(nsN, 2.0);
        weizen->setEntzugHaupt(nsP2O5, 0.8);
        weizen->setEntzugHaupt(nsK2O, 0.6);
        weizen->setEntzugNeben(nsP2O5, 0.3);
        weizen->setHaupt2Rest(0.5f);
        weizen->setTS(86);
        // KAS is 27 N at 30 per dt and slurry is 0.4 N and 0.2 P2O5 per m³ at 1.05 with no price,
        // while TSP is 46 P2O5 at 50 per dt.
        farm.fertiliser(QStringLiteral("KAS"), 27, 0, daMineral, eKg, 1.0, 30, eDt);
        farm.fertiliser(QStringLiteral("Guelle"), 0.4, 0.2, daGuelle, eM3, 1.05, 0, eM3);
        farm.fertiliser(QStringLiteral("TSP"), 0, 46, daMineral, eDt, 1.0, 50, eDt);
    }
    void TearDown() override { setToday(QDate()); }

    TDuengePlan make()
    {
        PlanPrompts p;
        // Error boxes are collected in errors, so tests can check their count and text.
        p.error = [this](const QString& t) { errors << t; };
        return TDuengePlan(farm.store, farm.crops, farm.duenger, dir.path(), dir.path(), p);
    }
    // Every plan test works on field 5, part 1, named "Breite".
    TSchlag5& feld(int year, double area = 10) { return farm.field(year, 5, QStringLiteral("Breite"), area, QStringLiteral("Weizen")); }
};

TEST_F(Plan, BalanceOfThePeriod)
{
    TSchlag5& y21 = feld(2021);
    TSchlag5& y22 = feld(2022);
    TSchlag5& y23 = feld(2023, 8);
    TSchlag5& y24 = feld(2024);
    // The period starts at 2021, so this year's field and the TSP on field X in 2020 are not
    // counted.
    feld(2020);  // before the period
    FarmFixture::fert(farm.field(2020, 6, QStringLiteral("X"), 1), QStringLiteral("TSP"), day(2020, 3, 1), 10, 0)
        .setNaehrstoffe(nsP2O5, 46);
    FarmFixture::fert(y21, QStringLiteral("TSP"), day(2021, 3, 1), 1, 0).setNaehrstoffe(nsP2O5, 46);   // +46
    toArb& part = FarmFixture::fert(y22, QStringLiteral("Guelle"), day(2022, 3, 1), 20, 0.4, 0.2, daGuelle);
    part.setTeilflaeche(true);
    // 5 of 10 ha: the slurry's 20 × 0.2 = 4 P2O5 and 20 × 0.4 = 8 N count half.
    part.setTFGroesse(5);                                                                             // r = 0.5
    part.setNaehrstoffe(nsP2O5, 0.2);
    // 80 dt at 14 % moisture (TS 86) and 5 % dirt: 76 dt, 0.8 P each -> -60.8; on 4 of 8 ha -> -30.4
    toArb& h = FarmFixture::harvest(y23, QStringLiteral("Weizen"), day(2023, 8, 1), 80);
    h.setFeuchte(14);
    h.setSchmutz(5);
    h.setTeilflaeche(true);
    h.setTFGroesse(4);
    FarmFixture::harvest(y23, QStringLiteral("Weizen"), day(2023, 8, 1), 40).setZeilentyp(1);  // a delivery
    // Moisture 0: only the dirt reduces: 50 × 0.9 = 45 dt residue at 0.3 P -> -13.5
    toArb& r = FarmFixture::harvest(y23, QStringLiteral("Weizen"), day(2023, 8, 2), 50, 1);
    r.setSchmutz(10);
    // The unknown crop raises one error box and adds nothing.
    FarmFixture::harvest(y23, QStringLiteral("Hanf"), day(2023, 8, 3), 10);   // not in the list: error box
    FarmFixture::op(y24, aBBA, QStringLiteral("Pflug"), day(2023, 10, 1));     // contributes nothing
    auto p = make();
    ASSERT_TRUE(p.Oeffne(5, 1, 2024));
    EXPECT_EQ(p.Ab, 2021);
    // P2O5: +46 TSP, +2 slurry, −30.4 harvest, −13.5 residue; the delivery line counts nothing.
    EXPECT_NEAR(p.Bilanz[2], 46 + 2.0 - 30.4 - 13.5, 1e-9);
    // N: +4 slurry minus 76 dt × 2.0 N on half the area.
    EXPECT_NEAR(p.Bilanz[0], 4.0 - 76 * 2.0 * 0.5, 1e-9);
    EXPECT_NEAR(p.Bilanz[1], 4.0, 1e-9);   // N org.: the slurry
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Die Frucht \"Hanf\" konnte in der  Fruchtliste nicht gefunden werden."));
    // Not yet saved, so the caption shows only field and year.
    EXPECT_EQ(p.Caption(), QStringLiteral("D\u00FCngeplanung Breite 2024"));
}

TEST_F(Plan, NitrogenAboveAndBelowTheBaseYield)
{
    TSchlag5& f = feld(2024);
    f.setBU(9, 4.5);
    FarmFixture::nmin(f, day(2024, 2, 10), 20, 20, 20);
    // Only the newest sampling is taken: 3 × 20 = 60.
    FarmFixture::nmin(f, day(2024, 2, 1), 5, 5, 5);   // older: not adopted
    auto p = make();
    ASSERT_TRUE(p.Oeffne(5, 1, 2024));
    EXPECT_DOUBLE_EQ(p.NMin, 60);
    // A humus value of 4.5 gives the −20 deduction.
    EXPECT_DOUBLE_EQ(p.Humus4, -20);
    p.Ertragserwartung = 95;      // 1.5 steps above: +15
    p.BedarfErmitteln();
    EXPECT_DOUBLE_EQ(p.NErtrag, 15);
    // 230 + 15 − Nmin 60 − humus 20 = 165.
    EXPECT_DOUBLE_EQ(p.FruchtBedarf[0], 230 + 15 - 60 - 20);
    p.Ertragserwartung = 70;      // 1 step below: -15
    p.NOrgVorjahr = 12;
    p.NVorZw = 20;
    p.BedarfErmitteln();
    EXPECT_DOUBLE_EQ(p.NErtrag, -15);
    // 230 − 15 − 60 − 20 − catch crop 20 − organic 12 = 103.
    EXPECT_DOUBLE_EQ(p.FruchtBedarf[0], 230 - 15 - 60 - 20 - 20 - 12);
    EXPECT_DOUBLE_EQ(p.AktuellerBedarf[0], p.FruchtBedarf[0]);
    // P2O5: (0.8 + 0.3 × 0.5) × 70 = 66.5, no analysis: no adjustment
    EXPECT_NEAR(p.FruchtBedarf[2], 66.5, 1e-9);
    EXPECT_DOUBLE_EQ(p.BUAnpassung[2], 0);
}

TEST_F(Plan, SoilAdjustmentUsesTheShallowFlag)
{
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("NKlassen.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (bool flach : {false, true}) {
            TNKZeile z;
            z.setNutrient(nsP2O5);
            z.setBodenart(0, QStringLiteral("L"));
            z.setFlachgruendig(flach);
            // The normal row's limits are 10 to 40, which put 25 in class C; the shallow row's are
            // 5 to 20, which put it above the last limit.
            const double g = flach ? 5 : 10;   // the shallow row puts 25 into class E
            for (int k = 0; k < 4; ++k)
                z.setGrenze(k, g * (k + 1));
            for (int k = 0; k < 5; ++k)
                z.setProzent(k, std::int16_t(200 - 50 * k));
            f.write(z.toByteArray());
        }
    }
    TSchlag5& f = feld(2024);
    f.setBArt(QStringLiteral("L"));
    f.setBU(0, 25);
    // The shallow flag selects the second row: class E, factor 0 %, so the adjustment is negative.
    f.setFlachgruendig(true);
    auto p = make();
    ASSERT_TRUE(p.Oeffne(5, 1, 2024));
    p.Ertragserwartung = 100;
    p.BedarfErmitteln();
    const double fb = p.FruchtBedarf[2];
    TNaehrstoffklassen k(dir.path());
    EXPECT_NEAR(p.BUAnpassung[2], k.Faktor(nsP2O5, true, 25, QStringLiteral("L")) * fb - fb, 1e-9);
    EXPECT_LT(p.BUAnpassung[2], 0);
    EXPECT_EQ(p.Boden.Klasse[0], QLatin1Char('E'));
}

TEST_F(Plan, DeficitCostsAndApplicationsCountedOnce)
{
    TSchlag5& f = feld(2024);
    // Applied after the plan date (1.3.2024): in the balance, and once in "already applied".
    FarmFixture::fert(f, QStringLiteral("TSP"), day(2024, 3, 10), 1, 0).setNaehrstoffe(nsP2O5, 46);
    auto p = make();
    ASSERT_TRUE(p.Oeffne(5, 1, 2024));
    p.Ertragserwartung = 80;
    ASSERT_TRUE(p.SetzeDuenger(0, QStringLiteral("KAS")));
    // Kilograms convert to dt directly: 300 kg = 3 dt.
    p.Zeilen[0].rec.setMenge(300);        // kg: 3 dt, no density involved
    p.Zeilen[0].rec.setDichte(2.0);
    ASSERT_TRUE(p.SetzeDuenger(1, QStringLiteral("Guelle")));
    // 20 m³ × 1.05 = 21 t = 210 dt.
    p.Zeilen[1].rec.setMenge(20);         // m³ at 1.05: 210 dt
    p.NeuBerechnen();
    EXPECT_DOUBLE_EQ(p.Ausgebracht[2], 46);
    // (0.8 + 0.3 × 0.5) × 80 = 76 P2O5.
    const double fb = (0.8 + 0.3 * 0.5) * 80;
    EXPECT_NEAR(p.AktuellerBedarf[2], fb, 1e-9);              // the application does not lower it here ...
    // 76 − 42 from slurry − 46 already applied = −12.
    EXPECT_NEAR(p.Fehlbedarf[2], fb - 210 * 0.2 - 46, 1e-9);   // ... only once, in the deficit
    EXPECT_NEAR(p.Fehlbedarf[0], p.AktuellerBedarf[0] - 3 * 27 - 210 * 0.4, 1e-9);
    EXPECT_NEAR(p.NorgPlan(), 210 * 0.4, 1e-9);
    // Only KAS is priced: 3 dt × 30 = 90.
    EXPECT_NEAR(p.KostenHa(), 3 * 30, 1e-9);
    EXPECT_TRUE(p.Geaendert);
}

TEST_F(Plan, SaveAndReopen)
{
    feld(2024);
    feld(2023);
    {
        auto p = make();
        ASSERT_TRUE(p.Oeffne(5, 1, 2024));
        // Before anything is saved, Laden returns 0.
        EXPECT_EQ(p.Laden(), 0);
        p.Ertragserwartung = 77;
        ASSERT_TRUE(p.SetzeDuenger(0, QStringLiteral("KAS")));
        p.Zeilen[0].rec.setMenge(250);
        ASSERT_TRUE(p.SetzeDuenger(1, QStringLiteral("TSP")));
        p.Zeilen[1].rec.setMenge(1.5);
        // An unknown fertiliser name is refused.
        EXPECT_FALSE(p.SetzeDuenger(2, QStringLiteral("Unbekannt")));
        QString err;
        ASSERT_TRUE(p.Speichern(&err)) << err.toStdString();
        EXPECT_FALSE(p.Geaendert);
        // After saving, the caption gains the part and the plan date.
        EXPECT_EQ(p.Caption(), QStringLiteral("D\u00FCngeplanung Breite  Teil 1 vom 01.03.2024"));
    }
    // The same field's plan of the year before is a plan of its own.
    {
        auto p = make();
        ASSERT_TRUE(p.Oeffne(5, 1, 2023));
        EXPECT_FALSE(p.Gespeichert);
        ASSERT_TRUE(p.Speichern());
    }
    auto q = make();
    ASSERT_TRUE(q.Oeffne(5, 1, 2024));
    EXPECT_TRUE(q.Gespeichert);
    EXPECT_DOUBLE_EQ(q.Ertragserwartung, 77);
    ASSERT_EQ(q.Zeilen.size(), 2u);
    EXPECT_EQ(q.Zeilen[0].rec.Name(), QStringLiteral("KAS"));
    EXPECT_DOUBLE_EQ(q.Zeilen[1].rec.Menge(), 1.5);
    // The 2023 plan is stored as a second record, not over the 2024 one.
    EXPECT_EQ(ReadPlanFile(dir.path()).records.size(), 2u);
}

TEST_F(Plan, SpreadingList)
{
    TSchlag5& f = feld(2024, 4);
    FarmFixture::fert(f, QStringLiteral("KAS"), day(2024, 3, 20), 150, 27);
    // Applied before the plan date, so it is not counted as done.
    FarmFixture::fert(f, QStringLiteral("KAS"), day(2024, 2, 20), 99, 27);   // before the plan: not done
    farm.field(2024, 6, QStringLiteral("Ecke"), 2, QStringLiteral("Weizen"));
    for (int nr : {5, 6}) {
        auto p = make();
        ASSERT_TRUE(p.Oeffne(nr, 1, 2024));
        ASSERT_TRUE(p.SetzeDuenger(0, QStringLiteral("KAS")));
        p.Zeilen[0].rec.setMenge(nr == 5 ? 300 : 200);
        if (nr == 6) {
            ASSERT_TRUE(p.SetzeDuenger(1, QStringLiteral("TSP")));
        }
        ASSERT_TRUE(p.Speichern());
    }
    AusbringListe l = BerechneAusbringListe(farm.store, dir.path(), 2024);
    EXPECT_EQ(l.Duenger, QStringList({QStringLiteral("KAS"), QStringLiteral("TSP")}));
    // Without a fertiliser name the list only names the fertilisers planned that year, with no
    // rows.
    EXPECT_TRUE(l.Zeilen.empty());
    l = BerechneAusbringListe(farm.store, dir.path(), 2024, QStringLiteral("KAS"));
    ASSERT_EQ(l.Zeilen.size(), 2u);
    EXPECT_EQ(l.Zeilen[0].Schlag, QStringLiteral("Breite"));
    // 300 per ha on Breite's 4 ha = 1200; the 150 applied on 20 March counts as done.
    EXPECT_DOUBLE_EQ(l.Zeilen[0].Gesamt, 1200);
    EXPECT_DOUBLE_EQ(l.Zeilen[0].ErledigtHa, 150);
    EXPECT_DOUBLE_EQ(l.SummeFlaeche, 6);
    // 1200 + 200 × 2 ha of "Ecke" = 1600 on 6 ha.
    EXPECT_DOUBLE_EQ(l.SummeGesamt, 1600);
    // Two-digit years below a limit go to 2000s, others to 1900s; four-digit years stay unchanged.
    EXPECT_EQ(AusbringJahr(24), 2024);
    EXPECT_EQ(AusbringJahr(85), 1985);
    EXPECT_EQ(AusbringJahr(2024), 2024);
}

// A plan file cut in the middle of a record is read as far as it is whole, and the user is told which file
// and what was kept: the plan window through its warning, the spreading list through its text.
TEST_F(Plan, DamagedPlanFileIsShownNamingTheFileAndWhatWasKept)
{
    feld(2024);
    {
        auto p = make();
        ASSERT_TRUE(p.Oeffne(5, 1, 2024));
        ASSERT_TRUE(p.SetzeDuenger(0, QStringLiteral("KAS")));
        ASSERT_TRUE(p.Speichern());
    }
    const QString path = QDir(dir.path()).filePath(PlanFileName());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // 100 stray bytes after the last whole plan.
        f.write(QByteArray(100, 'x'));
    }
    QStringList warnings;
    PlanPrompts prompts;
    prompts.error = [this](const QString& t) { errors << t; };
    prompts.warning = [&warnings](const QString& t) { warnings << t; };
    TDuengePlan p(farm.store, farm.crops, farm.duenger, dir.path(), dir.path(), prompts);
    ASSERT_TRUE(p.Oeffne(5, 1, 2024));
    EXPECT_TRUE(p.Gespeichert) << "the whole plan is read";
    // A single warning names the file, the size of the cut part and the number of plans kept.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QDir::toNativeSeparators(path))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("100 Bytes"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Die 1 vollst\u00E4ndigen Pl\u00E4ne wurden gelesen"))) << warnings[0].toStdString();
    EXPECT_TRUE(errors.isEmpty());

    const AusbringListe l = BerechneAusbringListe(farm.store, dir.path(), 2024);
    // The list is still built from the whole plans, with the file named in its text.
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.Duenger, QStringList{QStringLiteral("KAS")});
    EXPECT_TRUE(l.error.contains(QDir::toNativeSeparators(path))) << l.error.toStdString();
}

TEST_F(Plan, SpreadingListWithoutFile)
{
    const AusbringListe l = BerechneAusbringListe(farm.store, dir.path(), 2024);
    // Without a plan file there is no list, and the error text says no planning data was found.
    EXPECT_FALSE(l.ok);
    EXPECT_TRUE(l.error.startsWith(QStringLiteral("Es wurden keine Planungsdaten gefunden!\n")));
}

} // namespace
} // namespace kw
