/*
 * Checks DBBerechnen, which turns the booked lines of one field into a TDBRec and can also fill a
 * DBAufschluesselung of line items. The record holds totals per cost group, owner class, work type
 * and harvest type. A table of cases builds one field per case, starts the expected record from a
 * cleared one and compares with diff, so each case states only its non-zero fields. Further tests
 * cover crop and variety filters over a growing cycle, breakdown lists that sum to the totals,
 * DBAddieren, DBJeHektar and damaged input values.
 */
#include "db_test_support.h"

#include "core/base/utils.h"
#include "core/evaluation/db_aufschluesselung.h"
#include "core/evaluation/db_berechnung.h"

namespace kw {
namespace {

using namespace dbtest;
using Setter = std::function<void(toArb&)>;

struct LineSpec {
    int art;
    Setter set;
};

// One table case: the field area in ha, the lines to book and the expected values on top of a
// cleared record. Its standard field is the currency the program shows.
struct Case {
    const char* name;
    double ha;
    std::vector<LineSpec> lines;
    std::function<void(TDBRec&)> want; // on top of Flaeche, Frucht and Waehrung
    int standard = 0;
};

// Fills the machine part of a line: per-ha and per-hour machine rates, the tractor rate per hour,
// working time in h and min, and the owner classes of machine and tractor.
void machine(toArb& a, double perHa, double perHour, double tractorPerHour, int h, int min, int mOwner, int sOwner)
{
    a.setMaschine(QStringLiteral("Grubber"));
    a.setMKostenHa(perHa);
    a.setMKostenStd(perHour);
    a.setSKostenStd(tractorPerHour);
    a.setStunden(std::uint8_t(h));
    a.setMinuten(std::uint8_t(min));
    a.setMBesitzer(std::uint8_t(mOwner));
    a.setSBesitzer(std::uint8_t(sOwner));
}

// Fills the material part of a line: an amount per ha in einh and a price per peinh.
void material(toArb& a, double menge, int einh, double preis, int peinh)
{
    a.setMenge(menge);
    a.setEinh(std::uint8_t(einh));
    a.setPreis(preis);
    a.setPEinh(std::uint8_t(peinh));
}

class DBBerechnenTable : public ::testing::Test {
protected:
    void SetUp() override { resetProgramSettings(); }
    void TearDown() override { resetProgramSettings(); }
};

TEST_F(DBBerechnenTable, EachKindOfLine)
{
    // The litres-to-dt factor is taken from unitFactor, so the density case does not hard-code it.
    const double lPerDt = unitFactor(eL) / unitFactor(eDt);
    const std::vector<Case> cases = {
        {"tillage with machine and tractor", 2,
         {{aBBA, [](toArb& a) { machine(a, 50, 20, 30, 1, 30, 0, 3); }}},
         [](TDBRec& r) {
             r.Maschinen = 175;
             r.MaschinenNachArt[0] = 130;
             r.MaschinenNachArt[3] = 45;
             r.StundenNachArt[3] = 1.5;
             r.KostenNachArbeit[0] = 175;
         }},
        {"machine billed per ha only counts its hours for the machine", 2,
         {{aBBA, [](toArb& a) { machine(a, 50, 0, 0, 2, 0, 1, 3); }}},
         [](TDBRec& r) {
             r.Maschinen = 100;
             r.MaschinenNachArt[1] = 100;
             r.StundenNachArt[1] = 2;
             r.KostenNachArbeit[0] = 100;
         }},
        {"fertiliser in kg priced per dt", 2,
         {{aGRD, [](toArb& a) { material(a, 300, eKg, 30, eDt); }}},
         [](TDBRec& r) {
             r.Duengemittel = 180;
             r.KostenNachArbeit[1] = 180;
         }},
        {"fertiliser in t priced per dt", 2,
         {{aGRD, [](toArb& a) { material(a, 2, eT, 5, eDt); }}},
         [](TDBRec& r) {
             r.Duengemittel = 200;
             r.KostenNachArbeit[1] = 200;
         }},
        {"liquid fertiliser in l priced per dt with density", 2,
         {{aGRD, [](toArb& a) { material(a, 100, eL, 20, eDt); a.setDichte(1.25); }}},
         [lPerDt](TDBRec& r) {
             r.Duengemittel = 100 * 1.25 * lPerDt * 2 * 20;
             r.KostenNachArbeit[1] = r.Duengemittel;
         }},
        {"N-min sample costs its price only", 2,
         {{aGRD, [](toArb& a) { a.setNMin(true); a.setPreis(25); machine(a, 50, 20, 30, 1, 0, 0, 0); }}},
         [](TDBRec& r) {
             r.Duengemittel = 25;
             r.KostenNachArbeit[1] = 25;
         }},
        {"sowing with seed in kg priced per dt", 2,
         {{aSAT, [](toArb& a) { material(a, 180, eKg, 50, eDt); a.setBezeichnung(QStringLiteral("Weizen")); a.setSatSorte(QStringLiteral("Julius")); }}},
         [](TDBRec& r) {
             r.Saatgut = 180;
             r.KostenNachArbeit[2] = 180;
             r.Sorte = QStringLiteral("Julius");
         }},
        {"dressing is priced per seed quantity, in no group", 2,
         {{aSAT, [](toArb& a) {
              material(a, 180, eKg, 50, eDt);
              a.setBezeichnung(QStringLiteral("Weizen"));
              a.setBeizMenge(0.2); // l per dt of seed
              a.setBeizEinh(eL);
              a.setBeizPEinh(eL);
              a.setBeizPreis(20);
          }}},
         [](TDBRec& r) {
             // The dressing costs 0.2 l per dt × 1.8 dt/ha × 20 × 2 ha = 14.4. It counts under
             // plant protection but in no PSM group, and the sowing work type holds 194.4.
             r.Saatgut = 180;
             r.Pflanzenschutz = 0.2 * 1.8 * 20 * 2;
             r.KostenNachArbeit[2] = 180 + 14.4;
         }},
        {"seed processing is kept apart from the margin", 2,
         {{aSAT, [](toArb& a) { material(a, 180, eKg, 50, eDt); a.setBezeichnung(QStringLiteral("Weizen")); a.setEKostenEinh(10); }}},
         [](TDBRec& r) {
             // Processing at 10 per dt of seed gives 10 × 1.8 × 2 = 36 in Aufbereitung. It sits
             // outside Saatgut but inside the sowing work type's 216.
             r.Saatgut = 180;
             r.Aufbereitung = 36;
             r.KostenNachArbeit[2] = 216;
         }},
        {"plant protection by group", 2,
         {{aPFS, [](toArb& a) { material(a, 2, eL, 15, eL); a.setPSMTyp(1); }},
          {aPFS, [](toArb& a) { material(a, 1, eL, 40, eL); a.setPSMTyp(5); }}},
         [](TDBRec& r) {
             // 2 l × 15 × 2 ha = 60 goes to group 1, and 1 l × 40 × 2 ha = 80 to group 5.
             r.Pflanzenschutz = 140;
             r.PSMGruppe[1] = 60;
             r.PSMGruppe[5] = 80;
             r.KostenNachArbeit[4] = 140;
         }},
        {"damaged group and owner bytes stay inside the arrays", 2,
         {{aPFS, [](toArb& a) { material(a, 2, eL, 15, eL); a.setPSMTyp(200); machine(a, 10, 0, 0, 1, 0, 250, 9); }}},
         [](TDBRec& r) {
             // The out-of-range type 200 lands in group 6 and machine owner 250 in class 4. The
             // machine costs 10 × 2 ha = 20 with 1 h, and the tractor has no rate.
             r.Pflanzenschutz = 60;
             r.PSMGruppe[6] = 60;
             r.Maschinen = 20;
             r.MaschinenNachArt[4] = 20;
             r.StundenNachArt[4] = 1;
             r.KostenNachArbeit[4] = 80;
         }},
        {"other inputs", 2,
         {{aSON, [](toArb& a) { material(a, 1, eEinh, 40, eEinh); }}},
         [](TDBRec& r) {
             // 40 per unit × 1 × 2 ha.
             r.Sonstiges = 80;
             r.KostenNachArbeit[5] = 80;
         }},
        {"harvest 8 t/ha priced per dt on 2 ha", 2,
         {{aERN, [](toArb& a) {
              material(a, 8, eT, 20, eDt);
              a.setBezeichnung(QStringLiteral("Weizen"));
              a.setQualitaet(12);
              a.setFeuchte(14);
              a.setSchmutz(2);
          }}},
         [](TDBRec& r) {
             // 8 t/ha is 80 dt/ha, which on 2 ha makes 160 dt and × 20 gives 3200. Quality,
             // moisture and dirt are summed weighted by area (12 × 2, 14 × 2, 2 × 2), to be
             // divided per ha later.
             r.Ertrag[0] = 3200;
             r.Menge[0] = 160;
             r.MengenEinheit[0] = eDt;
             r.Qualitaet[0] = 24;
             r.Feuchte[0] = 28;
             r.Schmutz[0] = 4;
             r.ErnteFlaeche[0] = 2;
         }},
        {"harvest sold per ha has no quantity", 2,
         {{aERN, [](toArb& a) { material(a, 80, eDt, 500, eHa); }}},
         [](TDBRec& r) {
             // 500 per ha × 2 ha; a per-ha price records no quantity.
             r.Ertrag[0] = 1000;
             r.ErnteFlaeche[0] = 2;
         }},
        {"harvest in litres keeps its unit", 2,
         {{aERN, [](toArb& a) { material(a, 1000, eL, 0.5, eL); }}},
         [](TDBRec& r) {
             // 1000 l/ha × 2 ha = 2000 l, sold at 0.5 per l.
             r.Ertrag[0] = 1000;
             r.Menge[0] = 2000;
             r.MengenEinheit[0] = eL;
             r.ErnteFlaeche[0] = 2;
         }},
        {"residue and premiums", 2,
         {{aERN, [](toArb& a) { material(a, 50, eDt, 4, eDt); a.setErnteTyp(1); }},
          {aERN, [](toArb& a) { a.setErnteTyp(2); a.setPreis(300); a.setPEinh(eHa); }},
          {aERN, [](toArb& a) { a.setErnteTyp(2); material(a, 1, eEinh, 70, eEinh); }}},
         [](TDBRec& r) {
             // Residue, type 1, gives 50 dt × 2 ha × 4 = 400 with 100 dt. The premiums, type 2,
             // give 300 × 2 = 600 and 70 × 1 × 2 = 140, and record neither a quantity nor a
             // harvested area.
             r.Ertrag[1] = 400;
             r.Menge[1] = 100;
             r.MengenEinheit[1] = eDt;
             r.ErnteFlaeche[1] = 2;
             r.Ertrag[2] = 600 + 140;
         }},
        {"harvest transport 1:30 h at 20 and 30 per hour and 5 per ha on 4 ha", 4,
         {{aERN, [](toArb& a) {
              a.setPEinh(eHa);
              a.setStunden2(1);
              a.setMinuten2(30);
              a.setEKostenStd1(20);
              a.setEKostenStd2(30);
              a.setEKostenHa(5);
              a.setTMEigentum(2);
              a.setTSEigentum(3);
              a.setTransportMaschine(QStringLiteral("Kipper"));
          }}},
         [](TDBRec& r) {
             // The transport machine costs 5 × 4 ha + 20 × 1.5 h = 50 in class 2, and the tractor
             // 30 × 1.5 = 45 in class 3. The zero per-ha price still counts the 4 ha as harvested
             // area.
             r.Maschinen = 95;
             r.MaschinenNachArt[2] = 50;
             r.MaschinenNachArt[3] = 45;
             r.StundenNachArt[3] = 1.5;
             r.ErnteFlaeche[0] = 4;
             r.KostenNachArbeit[6] = 95;
         }},
        {"drying is priced per price unit of the harvest", 2,
         {{aERN, [](toArb& a) { material(a, 8, eT, 20, eDt); a.setEKostenEinh(2); }}},
         [](TDBRec& r) {
             // Drying at 2 per price unit gives 160 dt × 2 = 320, booked in Sonstiges and in the
             // harvest work type.
             r.Ertrag[0] = 3200;
             r.Menge[0] = 160;
             r.MengenEinheit[0] = eDt;
             r.ErnteFlaeche[0] = 2;
             r.Sonstiges = 320;
             r.KostenNachArbeit[6] = 320;
         }},
        {"continuation lines: harvest skipped, machines only on main lines", 2,
         {{aERN, [](toArb& a) { material(a, 8, eT, 20, eDt); a.setZeilentyp(1); machine(a, 50, 0, 0, 1, 0, 0, 0); }},
          {aGRD, [](toArb& a) { material(a, 100, eKg, 30, eDt); a.setZeilentyp(2); machine(a, 10, 0, 0, 1, 0, 0, 0); }}},
         [](TDBRec& r) {
             // The type 1 harvest continuation adds no revenue. The type 2 fertiliser line still
             // costs 1 dt × 2 ha × 30 = 60 but adds nothing to Maschinen.
             r.Duengemittel = 60;
             r.KostenNachArbeit[1] = 80;
         }},
        {"a whole-field line without TFGroesse takes the field area", 3,
         {{aGRD, [](toArb& a) { material(a, 1, eDt, 30, eDt); a.setTFGroesse(0); }},
          {aGRD, [](toArb& a) { material(a, 1, eDt, 30, eDt); a.setTeilflaeche(true); a.setTFGroesse(1); }}},
         [](TDBRec& r) {
             // TFGroesse 0 on a whole-field line takes the 3 ha, so 1 × 3 × 30 = 90; the partial
             // line takes its 1 ha, so 30.
             r.Duengemittel = 90 + 30;
             r.KostenNachArbeit[1] = 120;
         }},
        {"prices in DM shown in Euro", 2,
         {{aSON, [](toArb& a) { material(a, 1, eEinh, 19.5583, eEinh); a.setWaehrung(wDM); }}},
         [](TDBRec& r) {
             // The DM price is converted to the standard currency before it is multiplied by the
             // area.
             r.Sonstiges = ToStandard(wDM, 19.5583) * 2;
             r.KostenNachArbeit[5] = r.Sonstiges;
         }},
        {"DM display converts Euro prices", 2,
         {{aSON, [](toArb& a) { material(a, 1, eEinh, 10, eEinh); }}},
         [](TDBRec& r) {
             // With DM as the standard, a Euro price is converted and the record's currency
             // becomes DM.
             r.Sonstiges = ToStandard(wEuro, 10) * 2;
             r.KostenNachArbeit[5] = r.Sonstiges;
             r.Waehrung = wDM;
         },
         wDM},
        {"lines not booked, headings and notes do not count", 2,
         {{aSON, [](toArb& a) { material(a, 1, eEinh, 10, eEinh); a.setBelegt(false); }},
          {aSON, [](toArb& a) { material(a, 1, eEinh, 10, eEinh); a.setKopfzeile(true); }},
          {aSON, [](toArb& a) { material(a, 1, eEinh, 10, eEinh); a.setNotiz(true); }},
          {aGRD3, [](toArb& a) { material(a, 1, eEinh, 10, eEinh); }}},
         [](TDBRec&) {}},
    };
    // Settings are reset before each case, because a case may change the standard currency.
    for (const Case& c : cases) {
        resetProgramSettings();
        programSettings().StandardWaehrung = c.standard;
        // ToStandard in the expectation reads the same setting.
        auto f = field(1, c.ha);
        for (const LineSpec& l : c.lines)
            line(*f, l.art, l.set);
        TDBRec want;
        // The expectation is cleared with the same standard so that its currency matches, and the
        // case then sets only its non-zero fields.
        want.Clear(c.standard);
        want.Flaeche = c.ha;
        want.Frucht = QStringLiteral("Weizen");
        c.want(want);
        TDBRec got;
        DBBerechnen(*f, got, nullptr, std::nullopt, std::nullopt);
        // diff lists every field that differs, so empty text means the records match.
        const QString d = diff(got, want);
        EXPECT_TRUE(d.isEmpty()) << c.name << "\n" << qPrintable(d);
    }
}

TEST_F(DBBerechnenTable, LinesAreReadNotWritten)
{
    auto f = field(1, 2);
    line(*f, aGRD, [](toArb& a) { material(a, 100, eL, 20, eDt); a.setDichte(0); });
    line(*f, aSAT, [](toArb& a) { material(a, 180, eKg, 50, eDt); a.setBeizPreis(3); a.setBeizMenge(1); });
    // Raw bytes of every line are compared after the run to show the calculation writes nothing
    // back, even where it reads density 0 as 1.
    std::vector<std::array<std::uint8_t, 1797>> before;
    for (const auto& op : f->Arbeiten)
        before.push_back(op->raw);
    TDBRec r;
    DBAufschluesselung lists;
    DBBerechnen(*f, r, &lists, std::nullopt, std::nullopt);
    ASSERT_EQ(f->Arbeiten.Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(f->Arbeiten[i]->raw == before[std::size_t(i)]) << i;
    // Density 0 counts as 1.
    EXPECT_NEAR(r.Duengemittel, 100 * unitFactor(eL) / unitFactor(eDt) * 2 * 20, 1e-9);
}

// Field with crop A: catch crop C sown first, then A; one harvest of A.
std::unique_ptr<TSchlag5> cycleField(const char* anbau, const char* sown, const char* sorte = "Julius")
{
    // On 2 ha: fertiliser 1 dt × 30 = 60, seed 1 dt × 50 = 100 and harvest 80 dt × 20 = 3200. Seed
    // and harvest are named after the sown crop.
    auto f = field(1, 2, anbau, sorte);
    line(*f, aGRD, [](toArb& a) { material(a, 1, eDt, 30, eDt); });
    line(*f, aSAT, [&](toArb& a) {
        material(a, 1, eDt, 50, eDt);
        a.setBezeichnung(QString::fromUtf8(sown));
        a.setSatSorte(QString::fromUtf8(sorte));
    });
    line(*f, aERN, [&](toArb& a) { material(a, 80, eDt, 20, eDt); a.setBezeichnung(QString::fromUtf8(sown)); });
    return f;
}

TEST_F(DBBerechnenTable, CyclesAndFilters)
{
    const double all = 3200 - 60 - 100; // revenue - fertiliser - seed
    // Each case holds a field maker, optional variety and crop filters, the expected DB II and the
    // expected Frucht.
    struct F {
        const char* name;
        std::function<std::unique_ptr<TSchlag5>()> make;
        std::optional<QString> variety, crop;
        double db;
        const char* frucht;
    } cases[] = {
        {"no filter", [] { return cycleField("Weizen", "Weizen"); }, std::nullopt, std::nullopt, all, "Weizen"},
        {"matching crop", [] { return cycleField("Weizen", "Weizen"); }, std::nullopt, QStringLiteral("WEIZEN"), all, "Weizen"},
        {"other crop: area only", [] { return cycleField("Weizen", "Gerste"); }, std::nullopt, QStringLiteral("WEIZEN"), 0, ""},
        {"matching variety", [] { return cycleField("Weizen", "Weizen"); }, QStringLiteral("JULIUS"), QStringLiteral("WEIZEN"), all, "Weizen"},
        {"other variety", [] { return cycleField("Weizen", "Weizen"); }, QStringLiteral("TOBAK"), QStringLiteral("WEIZEN"), 0, ""},
        {"catch crop sown first goes with the main crop",
         [] {
             // Senf seed at 40 × 2 = 80 is booked before Weizen and counts with it, giving 3200 −
             // 80 − 100.
             auto f = field(1, 2, "Weizen");
             line(*f, aSAT, [](toArb& a) { material(a, 1, eDt, 40, eDt); a.setBezeichnung(QStringLiteral("Senf")); });
             line(*f, aSAT, [](toArb& a) { material(a, 1, eDt, 50, eDt); a.setBezeichnung(QStringLiteral("Weizen")); });
             line(*f, aERN, [](toArb& a) { material(a, 80, eDt, 20, eDt); a.setBezeichnung(QStringLiteral("Weizen")); });
             return f;
         },
         std::nullopt, QStringLiteral("WEIZEN"), 3200 - 80 - 100, "Weizen"},
        {"crop not yet harvested still carries its costs",
         [] {
             // Sown but not harvested, so only the 100 seed cost remains.
             auto f = field(1, 2, "Weizen");
             line(*f, aSAT, [](toArb& a) { material(a, 1, eDt, 50, eDt); a.setBezeichnung(QStringLiteral("Weizen")); });
             return f;
         },
         std::nullopt, QStringLiteral("WEIZEN"), -100, "Weizen"},
    };
    for (const auto& c : cases) {
        auto f = c.make();
        TDBRec r;
        // Filters match without regard to case. A field that is filtered out keeps its 2 ha but no
        // money and an empty Frucht.
        DBBerechnen(*f, r, nullptr, c.variety, c.crop);
        EXPECT_NEAR(DBII(r), c.db, 1e-9) << c.name;
        EXPECT_EQ(r.Flaeche, 2.0) << c.name;
        EXPECT_EQ(r.Frucht, QString::fromUtf8(c.frucht)) << c.name;
    }
}

TEST_F(DBBerechnenTable, BreakdownsHoldWhatTheSumsHold)
{
    // Field 7 on 2 ha mixes main and continuation lines with machines, a dressing, a PSM group and
    // harvest extras.
    auto f = field(7, 2);
    line(*f, aGRD, [](toArb& a) { material(a, 100, eKg, 30, eDt); a.setBezeichnung(QStringLiteral("KAS")); machine(a, 10, 0, 0, 1, 0, 0, 0); });
    line(*f, aGRD, [](toArb& a) { a.setNMin(true); a.setPreis(25); a.setBezeichnung(QStringLiteral("Nmin")); });
    line(*f, aGRD, [](toArb& a) { material(a, 100, eKg, 30, eDt); a.setZeilentyp(2); machine(a, 10, 0, 0, 1, 0, 0, 0); });
    line(*f, aSAT, [](toArb& a) { material(a, 180, eKg, 50, eDt); a.setBeize(QStringLiteral("Beize X")); a.setBeizPreis(20); a.setBeizMenge(0.2); a.setBeizEinh(eL); a.setBeizPEinh(eL); });
    line(*f, aPFS, [](toArb& a) { material(a, 2, eL, 15, eL); a.setPSMTyp(2); });
    line(*f, aERN, [](toArb& a) { material(a, 8, eT, 20, eDt); a.setEKostenEinh(2); a.setTransportMaschine(QStringLiteral("Kipper")); a.setEKostenStd1(20); a.setStunden2(1); });
    line(*f, aERN, [](toArb& a) { material(a, 1, eT, 20, eDt); a.setZeilentyp(1); });
    TDBRec r;
    DBAufschluesselung L;
    DBBerechnen(*f, r, &L, std::nullopt, std::nullopt);

    // Sums one breakdown list, taking the machine cost or the material cost of each item.
    const auto sumOf = [&](int list, bool machines) {
        double s = 0;
        for (auto i : L.Indizes(list))
            s += machines ? L.Posten(i).MKosten : L.Posten(i).Kosten;
        return s;
    };
    EXPECT_NEAR(sumOf(DBAufschluesselung::Duengemittel, false), r.Duengemittel, 1e-9);
    EXPECT_NEAR(sumOf(DBAufschluesselung::Saatgut, false), r.Saatgut, 1e-9);
    EXPECT_NEAR(sumOf(DBAufschluesselung::Pflanzenschutz, false), r.Pflanzenschutz, 1e-9);
    EXPECT_NEAR(sumOf(DBAufschluesselung::Gruppe0 + 2, false), r.PSMGruppe[2], 1e-9);
    EXPECT_NEAR(sumOf(DBAufschluesselung::Sonstiges, false), r.Sonstiges, 1e-9);
    EXPECT_NEAR(sumOf(DBAufschluesselung::Maschinen, true), r.Maschinen, 1e-9);
    EXPECT_NEAR(sumOf(DBAufschluesselung::Ernte, false), r.Ertrag[0], 1e-9);
    // Only the main harvest line appears under Ernte; the type 1 continuation adds none.
    EXPECT_EQ(L.Indizes(DBAufschluesselung::Ernte).size(), 1u);
    // The dressing shows under its own name; a line in two lists is stored once.
    bool beize = false;
    for (auto i : L.Indizes(DBAufschluesselung::Pflanzenschutz))
        beize = beize || L.Posten(i).Bezeichnung.Text() == QStringLiteral("Beize X");
    EXPECT_TRUE(beize);
    // The count is KAS 1, Nmin 1, continuation fertiliser 1, seed 1, dressing 1, PSM 1, harvest 1,
    // transport 1 and drying 1, which makes 9.
    EXPECT_EQ(L.PostenAnzahl(), 2u /*KAS: fert+machine*/ - 1 + 1 /*Nmin*/ + 1 /*cont. fert*/ + 1 /*seed*/ + 1 /*dressing*/
                  + 1 /*psm+group*/ + 1 /*harvest*/ + 1 /*transport*/ + 1 /*drying*/);

    // Snapshots outlive the field.
    const auto idx = L.Indizes(DBAufschluesselung::Duengemittel).front();
    f.reset();
    // The name and the field label are read from the items; field 7 shows as Schlag 7.
    EXPECT_EQ(L.Posten(idx).Bezeichnung.Text(), QStringLiteral("KAS"));
    EXPECT_EQ(L.SchlagName(L.Posten(idx)), QStringLiteral("Schlag 7"));
}

TEST_F(DBBerechnenTable, UnmatchedCycleLinesAreDropped)
{
    auto f = cycleField("Weizen", "Gerste");
    TDBRec r;
    DBAufschluesselung L;
    // The sown Gerste does not match the Weizen filter, so every line is dropped from the lists as
    // well as from the totals.
    DBBerechnen(*f, r, &L, std::nullopt, QStringLiteral("WEIZEN"));
    EXPECT_EQ(L.PostenAnzahl(), 0u);
    for (int i = 0; i < DBAufschluesselung::Anzahl; ++i)
        EXPECT_TRUE(L.Leer(i));
}

TEST_F(DBBerechnenTable, AddAndPerHectare)
{
    TDBRec a, b;
    a.Flaeche = 2;
    // a holds 16 t on 2 ha; b holds 240 dt on 3 ha with a quality sum of 36.
    a.Menge[0] = 16;
    a.MengenEinheit[0] = eT;
    a.ErnteFlaeche[0] = 2;
    a.Saatgut = 100;
    a.Frucht = QStringLiteral("Weizen");
    b.Flaeche = 3;
    b.Menge[0] = 240;
    b.MengenEinheit[0] = eDt;
    b.ErnteFlaeche[0] = 3;
    b.Qualitaet[0] = 36;
    b.Saatgut = 150;
    b.Waehrung = 1;
    // Adding b into a turns its 240 dt into 24 t in a's unit. The currency is taken from b, and
    // Frucht stays a's.
    DBAddieren(a, b);
    EXPECT_DOUBLE_EQ(a.Menge[0], 16 + 24); // dt added into t
    EXPECT_EQ(a.MengenEinheit[0], eT);
    EXPECT_DOUBLE_EQ(a.Flaeche, 5);
    EXPECT_DOUBLE_EQ(a.Saatgut, 250);
    EXPECT_EQ(a.Waehrung, 1);
    EXPECT_EQ(a.Frucht, QStringLiteral("Weizen")); // not carried over
    // Dividing the sums by 5 ha gives seed 50, amount 8 t and quality 7.2.
    DBJeHektar(a);
    EXPECT_DOUBLE_EQ(a.Saatgut, 50);
    EXPECT_DOUBLE_EQ(a.Menge[0], 8);
    EXPECT_DOUBLE_EQ(a.Qualitaet[0], 36.0 / 5);
    TDBRec zero;
    zero.Saatgut = 10;
    // Zero area leaves the values as they are, and so does NaN area below.
    DBJeHektar(zero);
    EXPECT_EQ(zero.Saatgut, 10);
    zero.Flaeche = std::nan("");
    DBJeHektar(zero);
    EXPECT_EQ(zero.Saatgut, 10);
}

TEST_F(DBBerechnenTable, DamagedValuesNeverCrash)
{
    // NaN area, an infinite amount, a NaN price and out-of-range unit, harvest-type, owner and
    // time bytes must not crash, and the result is reported as not finite.
    auto f = field(1, std::nan(""));
    line(*f, aERN, [](toArb& a) { material(a, std::numeric_limits<double>::infinity(), 200, std::nan(""), 255); a.setErnteTyp(77); a.setTMEigentum(99); });
    line(*f, aSAT, [](toArb& a) { a.setBeizPreis(1); a.setBeizEinh(250); a.setBeizPEinh(251); a.setStunden(255); a.setMinuten(255); });
    TDBRec r;
    DBAufschluesselung L;
    DBBerechnen(*f, r, &L, std::nullopt, std::nullopt);
    EXPECT_FALSE(DBFinite(r));
    // Per-ha division on that record must not crash either.
    DBJeHektar(r);
}

} // namespace
} // namespace kw
