/*
 * Exercises the farm-wide nutrient balance TDVBilanz. Berechnen gathers fertilisations, harvests,
 * legume sowings and catch crops from the store into numbered Listen, joining like entries. It
 * then fills the rows and the balance; Aufrechnen alone derives these from lists filled by hand.
 * Fields carry areas in hectares and operations carry amounts per hectare, so each expected amount
 * is a rate times an area. The last test ties recomputing to saving and loading, checking which
 * lists survive each step.
 */
#include "balance_fixture.h"
#include "core/fertiliser/farm_balance.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kw;
using namespace kw::test;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Builds a ready balance line with density 1. The unit defaults to dt, and the last argument sets
// Zuordnung, on which the loss rates in LossesRowsAndBalances depend.
DVDat line(const QString& name, double n, double p, double k, double menge, int einh = eDt, int zuordnung = 0)
{
    DVDat e;
    e.setName(name);
    e.setN(n);
    e.setP2O5(p);
    e.setK2O(k);
    e.setMenge(menge);
    e.setEinh(einh);
    e.setDichte(1.0);
    e.setZuordnung(zuordnung);
    return e;
}

} // namespace

TEST(FarmBalance, FertilisersGoToTheirListByKindAndOrigin)
{
    // Each pair of fertiliser kind and origin must land in exactly one list, and every other list
    // must stay empty.
    struct Case {
        int art;
        int herkunft;
        int list;
    } cases[] = {
        {0, 0, dvMineral},    {0, 4, dvMineral},       {1, 4, dvAufnahmeWD}, {2, 4, dvAufnahmeWD},
        {1, 0, dvEigenerMist}, {2, 0, dvEigeneGuelle}, {3, 0, dvSekundaer},  {4, 0, dvAufnahmeWD},
    };
    for (const Case& c : cases) {
        Farm farm;
        TSchlag5& f = farm.field(2020, 1, 0, QStringLiteral("A"), 2);
        // The rate is 3 dt per ha on the 2 ha field, which gives 6. The last two arguments are the
        // kind and origin from the case.
        Farm::fert(f, d(2020, 4, 1), QStringLiteral("Mittel"), 3, eDt, 1, 2, 3, c.art, c.herkunft);
        TDVBilanz b;
        b.Jahr = 2020;
        b.Berechnen(farm.store, farm.crops, nullptr);
        for (int k = 0; k < kDVListCount; ++k)
            EXPECT_EQ(b.Listen[std::size_t(k)].size(), k == c.list ? 1u : 0u) << c.art << "/" << c.herkunft << " list " << k;
        EXPECT_DOUBLE_EQ(b.Listen[std::size_t(c.list)][0].Menge(), 6) << "dt per ha x worked area";
    }
}

TEST(FarmBalance, JoiningAndPeriodEdges)
{
    // Lines join when the names match regardless of case and the N contents are this close: 27.001
    // joins 27, but 26 stays apart. The joined line is 1 dt × 2 ha on A, plus 100 kg (1 dt) × 3 ha
    // on B, plus 1 dt × 2 ha on next year's A, giving 7. The 26 line is 1 × 3 = 3.
    Farm farm;
    TSchlag5& a = farm.field(2020, 1, 0, QStringLiteral("A"), 2);
    TSchlag5& b = farm.field(2020, 2, 0, QStringLiteral("B"), 3);
    Farm::fert(a, d(2020, 1, 1), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
    Farm::fert(b, d(2020, 12, 31), QStringLiteral("kas"), 100, eKg, 27.001, 0, 0).setDichte(0);
    Farm::fert(b, d(2020, 6, 1), QStringLiteral("KAS"), 1, eDt, 26, 0, 0);       // other contents
    Farm::fert(a, d(2019, 12, 31), QStringLiteral("KAS"), 5, eDt, 27, 0, 0);     // before the period
    Farm::fert(a, d(2021, 1, 1), QStringLiteral("KAS"), 5, eDt, 27, 0, 0);       // after it
    // Work for next year's harvest done in the calendar year belongs to it.
    Farm::fert(farm.field(2021, 1, 0, QStringLiteral("A"), 2), d(2020, 9, 1), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
    TDVBilanz bil;
    bil.Jahr = 2020;
    bil.Berechnen(farm.store, farm.crops, nullptr);
    const auto& min = bil.Listen[dvMineral];
    ASSERT_EQ(min.size(), 2u);
    EXPECT_DOUBLE_EQ(min[0].Menge(), 2 + 3 + 2);
    EXPECT_DOUBLE_EQ(min[1].Menge(), 3);
    EXPECT_DOUBLE_EQ(bil.Flaeche, 5) << "only the period's harvest year gives area";
    // N is checked to 1e-6, so the joined line must carry 27 on all 7 dt; 27.001 on B's 3 dt would
    // add 0.003.
    EXPECT_NEAR(bil.Zeilen[rMineral].N, 7 * 27 + 3 * 26, 1e-6);
}

TEST(FarmBalance, JulyPeriodCoversTwoHarvestYears)
{
    // Month 7 sets the period from 1 July 2020 to 30 June 2021. The first and third dates fall
    // inside it; 30 June 2020 does not.
    Farm farm;
    Farm::fert(farm.field(2020, 1, 0, QStringLiteral("A"), 2), d(2020, 7, 1), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
    Farm::fert(farm.field(2020, 2, 0, QStringLiteral("B"), 4), d(2020, 6, 30), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
    Farm::fert(farm.field(2021, 1, 0, QStringLiteral("A"), 3), d(2021, 6, 30), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
    TDVBilanz b;
    b.Jahr = 2020;
    b.StartMonat = 7;
    b.Berechnen(farm.store, farm.crops, nullptr);
    ASSERT_EQ(b.Listen[dvMineral].size(), 1u);
    EXPECT_DOUBLE_EQ(b.Listen[dvMineral][0].Menge(), 2 + 3);
    EXPECT_DOUBLE_EQ(b.Flaeche, 3) << "from 2008 on the last year's area";
    // This is the first harvest year's area: A's 2 ha plus B's 4 ha in 2020. Flaeche above takes
    // the 3 ha of A in 2021 instead.
    EXPECT_DOUBLE_EQ(b.FlaecheErstesJahr, 6);
    EXPECT_EQ(b.Dateiname(), QStringLiteral("Duengerbilanz2020_2021.DBL"));
    EXPECT_EQ(b.PeriodeVonText(), QStringLiteral("2020-07-01"));
    EXPECT_EQ(b.PeriodeBisText(), QStringLiteral("2021-06-30"));
}

TEST(FarmBalance, HarvestsLegumesAndMissingCrops)
{
    Farm farm;
    toFRT& w = farm.crop(QStringLiteral("Weizen"), 86, 2, 0.8, 0.6);
    // Weizen removes 2 N per dt of product and, through setEntzugNeben, 0.5 N per dt of residue.
    w.setEntzugNeben(0, 0.5);
    toFRT& erbse = farm.crop(QStringLiteral("Erbse"));
    erbse.setLeguminose(true);
    erbse.setNBindung(50);
    farm.crop(QStringLiteral("Senf"));
    TSchlag5& f = farm.field(2020, 1, 0, QStringLiteral("A"), 4, QStringLiteral("Weizen"));
    f.setZwFrucht(QStringLiteral("senf "));
    // 80 dt per ha at 14 % moisture with 2 % dirt counts as 78.4 dt per ha, so 313.6 dt on 4 ha.
    // Its price also puts it in the sales list.
    Farm::harvest(f, d(2020, 8, 1), QStringLiteral("Weizen"), 80, 14, 2).setPreis(18);
    // Type 1 marks residue: 40 dt × 4 ha × 0.5 N gives 80 N.
    Farm::harvest(f, d(2020, 8, 2), QStringLiteral("Weizen"), 40, 0, 0, 1);
    // The catch crop was set as "senf ", yet this Senf harvest still lands in the catch-crop list.
    Farm::harvest(f, d(2020, 10, 1), QStringLiteral("Senf"), 10);
    // Zeilentyp 1 keeps this line out of the product list, so that list holds only the first
    // harvest.
    Farm::harvest(f, d(2020, 8, 3), QStringLiteral("Weizen"), 20).setZeilentyp(1);
    TSchlag5& g = farm.field(2020, 2, 0, QStringLiteral("B"), 6, QStringLiteral("Gerste"));
    // A legume sown on 2.5 ha of the 6 ha field yields N fixation for the part area only.
    toArb& s = Farm::sowing(g, d(2020, 3, 1), QStringLiteral("Erbse"), 200);
    s.setTeilflaeche(true);
    s.setTFGroesse(2.5);
    Farm::fert(g, d(2020, 3, 1), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
    BalanceMessages msgs;
    TDVBilanz b;
    b.Jahr = 2020;
    b.Berechnen(farm.store, farm.crops, &msgs);
    ASSERT_EQ(b.Listen[dvErntegut].size(), 1u);
    EXPECT_NEAR(b.Listen[dvErntegut][0].Menge(), 78.4 * 4, 1e-6);
    EXPECT_NEAR(b.Zeilen[rErntegut].N, 78.4 * 4 * 2, 1e-6);
    ASSERT_EQ(b.Listen[dvErntereste].size(), 1u);
    EXPECT_NEAR(b.Zeilen[rErntereste].N, 40 * 4 * 0.5, 1e-6);
    EXPECT_EQ(b.Listen[dvZwischenfrucht].size(), 1u);
    EXPECT_EQ(b.Listen[dvVerkauf].size(), 1u);
    ASSERT_EQ(b.Listen[dvNBindung].size(), 1u);
    EXPECT_DOUBLE_EQ(b.Zeilen[rNBindung].N, 50 * 2.5) << "N fixation = NBindung x worked area";
    // Only Gerste, the crop missing from the crop list, is reported, and only once.
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, QStringLiteral("Die Frucht Gerste findet sich nicht in der Fruchtliste"));
}

TEST(FarmBalance, LossesRowsAndBalances)
{
    // The lists are filled by hand with no farm store, so Aufrechnen alone derives the rows.
    TDVBilanz b;
    b.Jahr = 2020;
    b.Listen[dvAnfallGuelle].push_back(line(QStringLiteral("Milchkuh"), 100, 40, 150, 10, eDt, 0));   // 1000 kg N cattle slurry
    b.Listen[dvAnfallMist].push_back(line(QStringLiteral("Mastschwein"), 10, 5, 5, 20, eDt, 1));     // 200 kg N pig manure
    b.Listen[dvAbgabeWD].push_back(line(QStringLiteral("Schweinemist"), 1, 0.5, 1, 50, eDt, 1));     // 50 kg N away
    b.Listen[dvAufnahmeWD].push_back(line(QStringLiteral("Gärrest"), 0.5, 0.2, 0.6, 100, eDt, 4));   // 50 kg N biogas
    b.Listen[dvMineral].push_back(line(QStringLiteral("KAS"), 27, 0, 0, 1000, eKg));                 // 270 kg N
    b.Listen[16].push_back(line(QStringLiteral("x"), 7, 0, 0, 99));
    b.Flaeche = 0;
    b.Aufrechnen();
    EXPECT_DOUBLE_EQ(b.Zeilen[rAnfall].N, 1200);
    EXPECT_DOUBLE_EQ(b.Zeilen[rAbgabe].N, 50);
    // Stall and storage losses are 15 % for cattle (Zuordnung 0) and 30 % for pigs (Zuordnung 1)
    // after subtracting the 50 kg given away: 150 + 45 = 195.
    EXPECT_NEAR(b.Zeilen[rStallLager].N, 1000 * 0.15 + (200 - 50) * 0.30, 1e-9);
    // Spreading losses are 15 % for cattle, 10 % for pigs net of what left, and 10 % of the biogas
    // intake (Zuordnung 4): 150 + 15 + 5 = 170.
    EXPECT_NEAR(b.Zeilen[rAusbringung].N, 1000 * 0.15 + (200 - 50) * 0.10 + 50 * 0.10, 1e-9);
    EXPECT_NEAR(b.Zeilen[rMineral].N, 270, 1e-9);
    // List 16 is summed on its own, but its 7 kg N does not enter the balance n below.
    EXPECT_DOUBLE_EQ(b.ListenSumme(16).N, 7);
    const double n = 1200 - 50 - 195 + 50 - 170 + 270;
    EXPECT_NEAR(b.Saldo.N, n, 1e-9);
    // P2O5 bears no losses: 400 + 100 from excretion, minus 25 given away, plus 20 taken in. KAS
    // adds none.
    EXPECT_NEAR(b.Saldo.P2O5, 400 + 100 - 25 + 20, 1e-9);
    EXPECT_FALSE(b.SaldoJeHa().has_value()) << "no area, no per-hectare values";
    EXPECT_FALSE(b.AusOrganischemDuenger().has_value());
    b.Flaeche = 10;
    EXPECT_NEAR(b.SaldoJeHa()->N, n / 10, 1e-9);
    // The organic figure leaves out the 270 kg of mineral N.
    EXPECT_NEAR(*b.AusOrganischemDuenger(), (1200 - 50 - 195 + 50 - 170) / 10.0, 1e-9);
}

TEST(FarmBalance, RecomputingKeepsHandKeptListsAndLoadingReplacesAll)
{
    Farm farm;
    Farm::fert(farm.field(2020, 1, 0, QStringLiteral("A"), 2), d(2020, 4, 1), QStringLiteral("KAS"), 1, eDt, 27, 0, 0);
    TDVBilanz b;
    b.Jahr = 2020;
    // Lists 0, 1, 2, 11 and 17 hold hand-kept entries that Berechnen must leave as they are.
    for (int k : {0, 1, 2, 11, 17})
        b.Listen[std::size_t(k)].push_back(line(QStringLiteral("Hand %1").arg(k), 1, 1, 1, 1));
    b.Berechnen(farm.store, farm.crops, nullptr);
    // Berechnen runs twice, so generated lists must be rebuilt rather than appended to.
    b.Berechnen(farm.store, farm.crops, nullptr);
    for (int k : {0, 1, 2, 11, 17})
        EXPECT_EQ(b.Listen[std::size_t(k)].size(), 1u) << k;
    EXPECT_EQ(b.Listen[dvMineral].size(), 1u) << "gathering twice does not double";

    b.Datum = DateToDouble(QDate(2021, 2, 3));
    // With no start month set, the file gets the single-year name.
    ASSERT_TRUE(b.Speichern(farm.dir.path(), nullptr));
    EXPECT_TRUE(QFile::exists(farm.dir.filePath(QStringLiteral("Duengerbilanz2020.DBL"))));
    // These changes come after saving, and Einlesen must discard them.
    b.Listen[dvMineral].push_back(line(QStringLiteral("extra"), 1, 1, 1, 1));
    b.Listen[12].push_back(line(QStringLiteral("extra"), 1, 1, 1, 1));
    QStringList problems;
    ASSERT_TRUE(b.Einlesen(farm.dir.path(), &problems));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(b.Listen[dvMineral].size(), 1u);
    EXPECT_TRUE(b.Listen[12].empty());
    EXPECT_EQ(b.Listen[11][0].Name(), QStringLiteral("Hand 11"));

    TDVBilanz other;
    other.Jahr = 2019;
    problems.clear();
    // Nothing was saved for 2019, so loading fails with exactly this one message.
    EXPECT_FALSE(other.Einlesen(farm.dir.path(), &problems));
    EXPECT_EQ(problems, QStringList{QStringLiteral("Zu diesem Zeitraum sind noch keine Bilanzdaten gespeichert.")});
}
