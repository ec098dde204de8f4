/*
 * Checks the inputs-and-machines evaluation on a store holding one harvest year with two fields.
 * Verbrauch gathers the booked lines of one kind, fertiliser or seed, over a year or a date range
 * into rows. Names are merged without regard to case, and amounts are converted into the row's
 * price unit. Maschineneinsatz does the same for named machines and tractors.
 * BetriebsmittelTabelleFuellen turns those rows into text cells, and BetriebsmittelCaption builds
 * the heading, so each test books lines first and then checks both rows and cells.
 */
#include "db_test_support.h"

#include "core/base/utils.h"
#include "core/evaluation/betriebsmittel.h"
#include "core/store/multi_year_store.h"

namespace kw {
namespace {

using namespace dbtest;

class BetriebsmittelTest : public ::testing::Test {
protected:
    // The store owns the 2025 year built in SetUp; f1 and f2 point at its two fields, which the
    // expectations treat as 2 ha and 3 ha.
    std::unique_ptr<tGesamt_Schlagdaten> s = std::make_unique<tGesamt_Schlagdaten>();
    TSchlag5* f1 = nullptr;
    TSchlag5* f2 = nullptr;

    void SetUp() override
    {
        // Settings are reset so that values left behind by another test cannot change these
        // results.
        resetProgramSettings();
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = 2025;
        f1 = y->Add(field(1, 2));
        f2 = y->Add(field(2, 3));
        s->AddYear(std::move(y));
    }
    // Fills one material line with an amount per ha in unit einh and a price per peinh. The line
    // is dated 1 April 2025 so that it falls inside year().
    static void fert(toArb& a, const char* name, double menge, int einh, double preis, int peinh)
    {
        a.setBezeichnung(QString::fromUtf8(name));
        a.setMenge(menge);
        a.setEinh(std::uint8_t(einh));
        a.setPreis(preis);
        a.setPEinh(std::uint8_t(peinh));
        a.setDatum(DateToDouble(QDate(2025, 4, 1)));
    }
    // Harvest year 2025 with both date bounds zero, so rows are selected by year and not by a date
    // range.
    BetriebsmittelZeitraum year() const { return BetriebsmittelZeitraum{2025, 0, 0}; }
};

TEST_F(BetriebsmittelTest, ConsumptionMergesCaseAndConvertsUnits)
{
    // On f1, 300 kg/ha on 2 ha is 6 dt, which costs 6 × 30 = 180.
    line(*f1, aGRD, [](toArb& a) { fert(a, "KAS", 300, eKg, 30, eDt); });
    // The lower-case name joins the KAS row, and only the 1 ha partial area counts, giving 2 dt
    // and 60.
    line(*f2, aGRD, [](toArb& a) { fert(a, "kas", 2, eDt, 30, eDt); a.setTeilflaeche(true); a.setTFGroesse(1); });
    // On f2, 1 t/ha on 3 ha is 30 dt, and 3 t at 300 per t gives 900.
    line(*f2, aGRD, [](toArb& a) { fert(a, "KAS", 1, eT, 300, eT); }); // priced per t: converted into dt
    line(*f1, aGRD, [](toArb& a) { fert(a, "KAS", 100, eL, 1, eL); }); // litres cannot join kg: own row
    // The N-min line, the unbooked line and the plant-protection line are all kept out of the
    // fertiliser rows, as the totals below show.
    line(*f1, aGRD, [](toArb& a) { fert(a, "KAS", 1, eDt, 30, eDt); a.setNMin(true); });
    line(*f1, aGRD, [](toArb& a) { fert(a, "KAS", 1, eDt, 30, eDt); a.setBelegt(false); });
    line(*f1, aPFS, [](toArb& a) { fert(a, "KAS", 1, eDt, 30, eDt); });
    const auto rows = Verbrauch(*s, bmDuenger, year());
    ASSERT_EQ(rows.size(), 2u);
    const toBM& kas = rows[0];
    EXPECT_EQ(kas.Name, QStringLiteral("KAS"));
    EXPECT_EQ(kas.Schluessel, QStringLiteral("KAS"));
    EXPECT_EQ(kas.PEinh, eDt);
    EXPECT_DOUBLE_EQ(kas.Menge, 6 + 2 + 30);        // dt
    EXPECT_DOUBLE_EQ(kas.Flaeche, 2 + 1 + 3);
    EXPECT_DOUBLE_EQ(kas.Kosten, 180 + 60 + 900);
    EXPECT_EQ(kas.Arbeiten.size(), 3u);
    EXPECT_DOUBLE_EQ(kas.Arbeiten[2]->TFGroesse(), 3); // the copy carries the area it was counted with
    EXPECT_EQ(rows[1].PEinh, eL);
    EXPECT_DOUBLE_EQ(rows[1].Menge, 200);

    // With 4 passed, the area cell shows four decimal places.
    const auto t = BetriebsmittelTabelleFuellen(bmDuenger, rows, 4);
    EXPECT_EQ(t.Kopf[0], QStringLiteral("Düngemittel"));
    EXPECT_EQ(t.Zeilen[0][1], QStringLiteral("    38.0"));
    EXPECT_EQ(t.Zeilen[0][2], QStringLiteral("dt"));
    EXPECT_EQ(t.Zeilen[0][3], QStringLiteral("6.0000 ha"));
    // The mean price is cost over amount: 1140 / 38 = 30.00 per dt.
    EXPECT_EQ(t.Zeilen[0][4], QString::asprintf("%6.2f", 1140.0 / 38));
    EXPECT_EQ(t.Zeilen[0][5], QStringLiteral("E/dt"));
    // The last column shows [+] for this row, which holds three lines.
    EXPECT_EQ(t.Zeilen[0][6], QStringLiteral("[+]"));
}

TEST_F(BetriebsmittelTest, SeedRowsByVarietyAndCertification)
{
    // Builds a seed-line setter; the outer lambda captures certification and variety, so each call
    // yields its own line.
    const auto seed = [](bool z, const char* sorte) {
        return [z, sorte](toArb& a) {
            fert(a, "Weizen", 1.8, eDt, 50, eDt);
            a.setSatSorte(QString::fromUtf8(sorte));
            a.setZertifiziert(z);
        };
    };
    // Certified Julius and JULIUS on two fields merge into one row of two lines. The uncertified
    // line forms its own row, listed second with N.
    line(*f1, aSAT, seed(true, "Julius"));
    line(*f2, aSAT, seed(false, "Julius"));
    line(*f2, aSAT, seed(true, "JULIUS"));
    const auto rows = Verbrauch(*s, bmSaatgut, year());
    ASSERT_EQ(rows.size(), 2u);
    const auto t = BetriebsmittelTabelleFuellen(bmSaatgut, rows, 4);
    EXPECT_EQ(t.Zeilen[0][2], QStringLiteral("Z"));
    EXPECT_EQ(t.Zeilen[1][2], QStringLiteral("N"));
    EXPECT_EQ(rows[0].Arbeiten.size(), 2u);
    // Seed tables carry nine header cells.
    EXPECT_EQ(t.Kopf.size(), 9);
}

TEST_F(BetriebsmittelTest, MachinesByNameAndBilling)
{
    // Grubber is billed 20 per ha on 2 ha, with the tractor Fendt at 40 per hour for 1 h.
    line(*f1, aBBA, [](toArb& a) { a.setMaschine(QStringLiteral("Grubber")); a.setMKostenHa(20); a.setStunden(1); a.setMaschine2(QStringLiteral("Fendt")); a.setSKostenStd(40); });
    // The same machine in lower case on 3 ha brings the per-ha row to 5 ha and 100.
    line(*f2, aBBA, [](toArb& a) { a.setMaschine(QStringLiteral("grubber")); a.setMKostenHa(20); a.setStunden(2); });
    line(*f2, aBBA, [](toArb& a) { a.setMaschine(QStringLiteral("Grubber")); a.setMKostenStd(25); a.setStunden(1); a.setMinuten(30); });
    line(*f2, aBBA, [](toArb& a) { a.setMKostenStd(99); a.setStunden(1); }); // no name: left out
    // Transport on a harvest line adds 2 h for Kipper at rate 0 and 2 h × 40 for Fendt, so Fendt
    // reaches 3 h and 120.
    line(*f1, aERN, [](toArb& a) {
        a.setTransportMaschine(QStringLiteral("Kipper"));
        a.setStunden2(2);
        a.setEKostenStd1(0); // no rate given: no invented one
        a.setTransportSchlepper(QStringLiteral("Fendt"));
        a.setEKostenStd2(40);
    });
    const auto rows = Maschineneinsatz(*s, year());
    // The rows are Grubber per ha, Fendt, Kipper and Grubber per hour; the nameless line adds
    // none.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Name, QStringLiteral("Grubber"));
    EXPECT_EQ(rows[0].Einh, eHa);
    EXPECT_DOUBLE_EQ(rows[0].Menge, 5);
    EXPECT_DOUBLE_EQ(rows[0].Kosten, 100);
    EXPECT_EQ(rows[1].Name, QStringLiteral("Fendt"));
    EXPECT_DOUBLE_EQ(rows[1].Menge, 1 + 2);
    EXPECT_DOUBLE_EQ(rows[1].Kosten, 40 + 80);
    EXPECT_EQ(rows[2].Name, QStringLiteral("Kipper"));
    EXPECT_DOUBLE_EQ(rows[2].Kosten, 0);
    EXPECT_DOUBLE_EQ(rows[2].Menge, 2);
    EXPECT_EQ(rows[3].Einh, eH); // the same machine billed per hour is a row of its own
    EXPECT_DOUBLE_EQ(rows[3].Menge, 1.5);

    const auto t = BetriebsmittelTabelleFuellen(bmMaschinen, rows, 4);
    EXPECT_TRUE(t.Zeilen[0][1].isEmpty()); // area row: no working time
    EXPECT_TRUE(t.Zeilen[0][2].isEmpty());
    EXPECT_EQ(t.Zeilen[0][4], QStringLiteral(" 20.00"));
    EXPECT_EQ(t.Zeilen[0][5], QStringLiteral("E/ha"));
    EXPECT_EQ(t.Zeilen[3][1], TimeText(1.5));
    EXPECT_EQ(t.Zeilen[3][2], QStringLiteral("h"));
    EXPECT_EQ(t.Zeilen[3][4], QStringLiteral(" 25.00"));
    EXPECT_EQ(t.Zeilen[3][5], QStringLiteral("E/h"));
    EXPECT_EQ(t.Breiten.back(), 0);
}

TEST_F(BetriebsmittelTest, RangeTakesWholeDays)
{
    // This line is at 18:00 on 31 March and still falls inside the range, while the lines on 1
    // April and 28 February fall outside.
    line(*f1, aGRD, [](toArb& a) { fert(a, "KAS", 1, eDt, 30, eDt); a.setDatum(DateToDouble(QDate(2025, 3, 31)) + 0.75); });
    line(*f1, aGRD, [](toArb& a) { fert(a, "KAS", 1, eDt, 30, eDt); a.setDatum(DateToDouble(QDate(2025, 4, 1))); });
    line(*f1, aGRD, [](toArb& a) { fert(a, "KAS", 1, eDt, 30, eDt); a.setDatum(DateToDouble(QDate(2025, 2, 28))); });
    // Year 0 makes the two dates act as the bounds.
    BetriebsmittelZeitraum z{0, DateToDouble(QDate(2025, 3, 1)), DateToDouble(QDate(2025, 3, 31))};
    const auto rows = Verbrauch(*s, bmDuenger, z);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Arbeiten.size(), 1u); // the last day counts with its time of day
    EXPECT_EQ(BetriebsmittelCaption(bmDuenger, z), QStringLiteral("Verbrauch Düngemittel 01.03.2025 - 31.03.2025"));
    EXPECT_EQ(BetriebsmittelCaption(bmMaschinen, year()), QStringLiteral("Maschineneinsatz Erntejahr 2025"));
    // A year the store lacks gives no rows.
    EXPECT_TRUE(Verbrauch(*s, bmDuenger, BetriebsmittelZeitraum{1999, 0, 0}).empty());
}

} // namespace
} // namespace kw
