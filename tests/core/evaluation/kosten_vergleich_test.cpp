/*
 * Tests cost distribution (Kostenverteilung) and crop, variety and field comparison (Vergleich)
 * over the farm built by `farm`. That farm has four 2025 fields, and field 4 (10 ha) is parked.
 * Each field gets the same lines per hectare: 10 for machines, 1 dt fertiliser at 30, 1 dt seed at
 * 50, 80 dt harvest at 20, and a premium of 100. Costs are therefore 90/ha and revenue is 1600/ha,
 * or 1700/ha with the premium.
 */
#include "db_test_support.h"

#include "core/evaluation/kostenverteilung.h"
#include "core/store/multi_year_store.h"

namespace kw {
namespace {

using namespace dbtest;

std::unique_ptr<tGesamt_Schlagdaten> farm()
{
    auto s = std::make_unique<tGesamt_Schlagdaten>();
    auto y = std::make_unique<TOSchlaege>();
    y->Jahr = 2025;
    const struct {
        int nr;
        const char* anbau;
        const char* sown;
        const char* sorte;
        double ha;
        bool parked;
    } fs[] = {{1, "Weizen", "Weizen", "Julius", 2, false},
              {2, "Weizen", "WEIZEN", "Tobak", 4, false},
              {3, "Gerste", "Gerste", "KWS", 1, false},
              {4, "Weizen", "Weizen", "Julius", 10, true}};
    for (const auto& d : fs) {
        // Field 2 is planned as "Weizen" but its sowing and harvest are named "WEIZEN". This lets
        // the tests show where case matters.
        auto f = field(d.nr, d.ha, d.anbau, d.sorte);
        f->setGeparkt(d.parked);
        const QString sown = QString::fromUtf8(d.sown), sorte = QString::fromUtf8(d.sorte);
        line(*f, aBBA, [](toArb& a) { a.setMKostenHa(10); });
        line(*f, aGRD, [](toArb& a) { a.setMenge(1); a.setEinh(eDt); a.setPEinh(eDt); a.setPreis(30); });
        line(*f, aSAT, [&](toArb& a) {
            a.setBezeichnung(sown);
            a.setSatSorte(sorte);
            a.setMenge(1);
            a.setEinh(eDt);
            a.setPEinh(eDt);
            a.setPreis(50);
        });
        line(*f, aERN, [&](toArb& a) {
            a.setBezeichnung(sown);
            a.setMenge(80);
            a.setEinh(eDt);
            a.setPEinh(eDt);
            a.setPreis(20);
        });
        // The premium is a harvest line with ErnteTyp 2, priced per hectare.
        line(*f, aERN, [](toArb& a) { a.setErnteTyp(2); a.setPreis(100); a.setPEinh(eHa); });
        y->Add(std::move(f));
    }
    s->AddYear(std::move(y));
    return s;
}

TEST(Kostenverteilung, SlicesTitlesAndParkedFields)
{
    resetProgramSettings();
    auto s = farm();
    Kostenverteilung k;
    // Mode 4 is the whole farm. The area is 2 + 4 + 1 = 7 ha without the parked field, and tillage
    // is 10 × 7 = 70.
    ASSERT_TRUE(KostenverteilungSetData(k, *s, nullptr, 4, QString(), {QStringLiteral("2025")}, {}));
    EXPECT_EQ(k.Titel, QStringLiteral("Kostenverteilung Betrieb   "));
    EXPECT_EQ(k.Caption, QStringLiteral("Kostenverteilung Betrieb      2025"));
    EXPECT_DOUBLE_EQ(k.Summe.Flaeche, 7);
    EXPECT_DOUBLE_EQ(k.Summe.KostenNachArbeit[0], 70);
    ASSERT_EQ(k.Scheiben.size(), 3u); // tillage, fertiliser, sowing; no plant protection, other or harvest costs
    EXPECT_EQ(k.Scheiben[0].Name, QStringLiteral("Bodenbearbeitung"));
    EXPECT_EQ(k.Scheiben[0].Farbe, QStringLiteral("#008000"));
    EXPECT_EQ(k.Scheiben[2].Name, QStringLiteral("Aussaat"));
    EXPECT_NEAR(k.Scheiben[0].Prozent + k.Scheiben[1].Prozent + k.Scheiben[2].Prozent, 100, 1e-9);
    EXPECT_DOUBLE_EQ(k.Ergebnisse[0].Saatgut, 50); // the last field's result per ha
    // Each value is a per-hectare cost times 7 ha: 30 × 7 = 210 and 50 × 7 = 350.
    EXPECT_EQ(KostenChartDaten(k.Summe),
              QStringLiteral("Bodenbearbeitung;Düngung;Aussaat;Pflanzenschutz;Sonstiges;Ernte\n 70.0; 210.0; 350.0;   0.0;   0.0;   0.0"));

    // The lower-case crop "weizen" still matches fields 1 and 2, giving 6 ha.
    ASSERT_TRUE(KostenverteilungSetData(k, *s, nullptr, 2, QString(), {QStringLiteral("2025")}, {QStringLiteral("weizen")}));
    EXPECT_EQ(k.Titel, QStringLiteral("Kostenverteilung   weizen"));
    EXPECT_DOUBLE_EQ(k.Summe.Flaeche, 6);
    // Field 4 is also Julius but parked, so only field 1's 2 ha remains.
    ASSERT_TRUE(KostenverteilungSetData(k, *s, nullptr, 3, QStringLiteral("Julius"), {QStringLiteral("2025")}, {QStringLiteral("Weizen")}));
    EXPECT_EQ(k.Titel, QStringLiteral("Kostenverteilung  Weizen / Julius"));
    EXPECT_EQ(k.Caption, QStringLiteral("Kostenverteilung  Weizen / Julius  2025"));
    EXPECT_DOUBLE_EQ(k.Summe.Flaeche, 2);

    // at(3) is field 4, the parked field, passed in directly with no year or crop chosen.
    TSchlag5* parked = s->GetYear(2025)->at(3);
    ASSERT_TRUE(KostenverteilungSetData(k, *s, parked, 1, QString(), {}, {}));
    EXPECT_EQ(k.Titel, QStringLiteral("Kostenverteilung Schlag 42025"));
    EXPECT_EQ(k.Caption, QStringLiteral("Kostenverteilung"));
    EXPECT_TRUE(k.Scheiben.empty());
    // Mode 4 without any year is refused.
    EXPECT_FALSE(KostenverteilungSetData(k, *s, nullptr, 4, QString(), {}, {}));
}

// Of 1515 in total, the 10 and 5 shares are merged into a trailing "Andere" slice worth 15. Zero
// entries give no slice.
TEST(Kostenverteilung, SmallSlicesBecomeAndere)
{
    TDBRec r;
    r.KostenNachArbeit = {1000, 10, 5, 0, 0, 0, 500};
    const auto slices = KostenScheiben(r);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].Name, QStringLiteral("Bodenbearbeitung"));
    EXPECT_EQ(slices[1].Name, QStringLiteral("Ernte"));
    EXPECT_EQ(slices[2].Name, QStringLiteral("Andere"));
    EXPECT_DOUBLE_EQ(slices[2].Wert, 15);
    r.KostenNachArbeit = {};
    EXPECT_TRUE(KostenScheiben(r).empty());
}

TEST(Vergleich, CropsVarietiesAndFields)
{
    resetProgramSettings();
    auto s = farm();
    Vergleich v;
    // Mode 1 compares crops.
    ASSERT_TRUE(VergleichSetData(v, *s, 1, {QStringLiteral("2025")}, {}));
    EXPECT_EQ(v.Caption, QStringLiteral("Frucht-Vergleich    2025"));
    ASSERT_EQ(v.Posten.size(), 3u); // "Weizen" and "WEIZEN" are separate crops here, parked field left out
    auto w = VergleichWerte(v, 1);
    EXPECT_EQ(w[0].Name, QStringLiteral("Weizen"));
    // Costs are 10 + 30 + 50 = 90 per hectare. Revenue is 80 dt × 20 = 1600.
    EXPECT_DOUBLE_EQ(w[0].Aufwand, 10 + 30 + 50);
    EXPECT_DOUBLE_EQ(w[0].Ertrag, 1600);
    auto w2 = VergleichWerte(v, 2);
    EXPECT_DOUBLE_EQ(w2[0].Ertrag, 1700); // only the revenue changes with the premium
    EXPECT_DOUBLE_EQ(w2[0].Aufwand, w[0].Aufwand);
    // Deckungsbeitrag is revenue with premium minus costs: 1700 − 90 = 1610.
    EXPECT_DOUBLE_EQ(VergleichWerte(v, 4)[0].Deckungsbeitrag, 1700 - 90);

    // Mode 2 compares the varieties within one crop.
    ASSERT_TRUE(VergleichSetData(v, *s, 2, {QStringLiteral("2025")}, {QStringLiteral("Weizen")}));
    EXPECT_EQ(v.Titel, QStringLiteral("Sortenvergleich Weizen"));
    ASSERT_EQ(v.Posten.size(), 2u); // Julius and Tobak; Gerste contributes nothing
    EXPECT_EQ(v.Posten[1].Werte.Sorte, QStringLiteral("Tobak"));

    // Mode 3 compares fields. Item 1 is field 2, whose "WEIZEN" lines match after upper-casing.
    ASSERT_TRUE(VergleichSetData(v, *s, 3, {QStringLiteral("2025")}, {QStringLiteral("weizen")}));
    ASSERT_EQ(v.Posten.size(), 2u); // compared in upper case
    EXPECT_EQ(VergleichWerte(v, 1)[1].Name, QStringLiteral("Schlag 2"));
    // A variety comparison without a crop is refused.
    EXPECT_FALSE(VergleichSetData(v, *s, 2, {QStringLiteral("2025")}, {}));
    EXPECT_EQ(VergleichAchse(), QStringLiteral("E/ha"));
}

} // namespace
} // namespace kw
