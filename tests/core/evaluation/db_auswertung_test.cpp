/*
 * Checks DBAuswertung, the contribution-margin evaluation over the farm, a crop, a variety or a
 * single field. SetData gathers the non-parked fields of the chosen years and kind into
 * Ergebnisse[0] and sets Titel, Caption and Fehler. ShowEinzelschlag does the same for one field.
 * DBTabelleFuellen lays the result out as a fixed grid of text cells with total, per-ha and per-dt
 * columns, and DBAnzeigeOptionen drives which rows are visible. DBKlick maps a grid row to its
 * breakdown target, and the farm result is also checked against the sum of per-field DBBerechnen
 * results.
 */
#include "db_test_support.h"

#include "core/base/utils.h"
#include "core/evaluation/db_auswertung.h"
#include "core/evaluation/db_berechnung.h"
#include "core/evaluation/db_tabelle.h"
#include "core/store/demo_farm.h"
#include "core/store/multi_year_store.h"

namespace kw {
namespace {

using namespace dbtest;

class DBAuswertungTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramSettings(); }
    void TearDown() override { resetProgramSettings(); }

    // Two years; fields of Weizen (variety Julius), Gerste, and a parked Weizen field.
    static std::unique_ptr<tGesamt_Schlagdaten> store()
    {
        auto s = std::make_unique<tGesamt_Schlagdaten>();
        for (int jahr : {2024, 2025}) {
            auto y = std::make_unique<TOSchlaege>();
            y->Jahr = jahr;
            // Per ha, every field books 1 dt of seed at 50, an 80 dt harvest at 20 with quality
            // 12, and a premium of 100 per ha.
            const struct {
                int nr;
                const char* frucht;
                const char* sorte;
                double ha;
                bool parked;
            } fs[] = {{1, "Weizen", "Julius", 2, false}, {2, "Gerste", "", 3, false}, {3, "Weizen", "Julius", 5, true}};
            for (const auto& d : fs) {
                auto f = field(d.nr, d.ha, d.frucht, d.sorte, jahr);
                f->setGeparkt(d.parked);
                const QString crop = QString::fromUtf8(d.frucht), sorte = QString::fromUtf8(d.sorte);
                line(*f, aSAT, [&](toArb& a) {
                    a.setBezeichnung(crop);
                    a.setSatSorte(sorte);
                    a.setMenge(1);
                    a.setEinh(eDt);
                    a.setPEinh(eDt);
                    a.setPreis(50);
                });
                line(*f, aERN, [&](toArb& a) {
                    a.setBezeichnung(crop);
                    a.setMenge(80);
                    a.setEinh(eDt);
                    a.setPEinh(eDt);
                    a.setPreis(20);
                    a.setQualitaet(12);
                });
                line(*f, aERN, [&](toArb& a) {
                    // Harvest type 2 with a per-ha price is a premium, which adds revenue without
                    // a quantity.
                    a.setErnteTyp(2);
                    a.setPreis(100);
                    a.setPEinh(eHa);
                });
                y->Add(std::move(f));
            }
            s->AddYear(std::move(y));
        }
        return s;
    }
};

TEST_F(DBAuswertungTest, KindsOverTheStore)
{
    auto s = store();
    DBAuswertung a;
    // Kind 4 is the whole farm; the empty variety and the empty crop list apply no filter.
    ASSERT_TRUE(SetData(a, *s, 4, QString(), {}, {QStringLiteral("2024"), QStringLiteral("2025")}));
    EXPECT_EQ(a.Titel, QStringLiteral("Betrieb   2024, 2025"));
    EXPECT_EQ(a.Caption, QStringLiteral("Deckungsbeitrag   Betrieb   2024, 2025"));
    EXPECT_DOUBLE_EQ(a.Ergebnisse[0].Flaeche, 10); // parked fields left out
    EXPECT_EQ(a.Schlaege.size(), 4u);
    // 80 dt/ha over the 10 ha of the two years gives 800.
    EXPECT_DOUBLE_EQ(a.Ergebnisse[0].Menge[0], 80 * 10);

    // Kind 2 filters by crop; the match ignores case, while the title keeps the text as it was
    // given.
    ASSERT_TRUE(SetData(a, *s, 2, QString(), {QStringLiteral("weizen")}, {QStringLiteral("2025")}));
    EXPECT_EQ(a.Titel, QStringLiteral("weizen  2025"));
    EXPECT_DOUBLE_EQ(a.Ergebnisse[0].Flaeche, 2);
    // Per ha, harvest 80 × 20 = 1600 plus premium 100 minus seed 50; times 2 ha this gives 3300.
    EXPECT_DOUBLE_EQ(DBII(a.Ergebnisse[0]), 2 * (1600 + 100 - 50));

    // Kind 3 filters by variety within the crop. The title names crop and variety but not the
    // years, and the 2 ha Weizen fields of both years give 4 ha.
    ASSERT_TRUE(SetData(a, *s, 3, QStringLiteral("julius"), {QStringLiteral("Weizen")}, {QStringLiteral("2024"), QStringLiteral("2025")}));
    EXPECT_EQ(a.Titel, QStringLiteral("Weizen  julius  "));
    EXPECT_DOUBLE_EQ(a.Ergebnisse[0].Flaeche, 4);

    // SetData refuses kind 2 without a crop, and refuses any kind without years.
    EXPECT_FALSE(SetData(a, *s, 2, QString(), {}, {QStringLiteral("2025")}));
    EXPECT_FALSE(SetData(a, *s, 2, QString(), {QStringLiteral("Weizen")}, {}));

    // A missing year still returns true but leaves a message in Fehler.
    ASSERT_TRUE(SetData(a, *s, 4, QString(), {}, {QStringLiteral("2030")}));
    EXPECT_EQ(a.Fehler, QStringList{QStringLiteral("Das Erntejahr 2030 ist nicht vorhanden.")});
}

TEST_F(DBAuswertungTest, EinzelschlagCaptionAndTitle)
{
    // Field 4 holds 2.5 ha of Raps in 2025.
    auto f = field(4, 2.5, "Raps", "", 2025);
    f->setName(QStringLiteral("Am langen Weg"));
    f->setTeil(2);
    DBAuswertung a;
    ShowEinzelschlag(a, *f);
    // The caption puts the year straight after the name, and the title adds the part number.
    EXPECT_EQ(a.Caption, QStringLiteral("Deckungsbeitrag Am langen Weg2025"));
    EXPECT_EQ(a.Titel, QStringLiteral("Am langen Weg Teil: 2  "));
    EXPECT_DOUBLE_EQ(a.Ergebnisse[0].Flaeche, 2.5);
}

TEST_F(DBAuswertungTest, FarmIsTheSumOfItsFieldsOnTheDemoFarm)
{
    // Uses the demo farm with every one of its years, evaluated as the whole farm.
    tGesamt_Schlagdaten s;
    FillDemoFarm(s);
    QStringList years;
    s.YearList(years);
    DBAuswertung a;
    ASSERT_TRUE(SetData(a, s, 4, QString(), {}, years));
    TDBRec sum, r;
    int fields = 0;
    // Each non-parked field is computed on its own and added up; the result must match the farm
    // result field by field.
    for (const QString& y : years)
        for (const auto& f : *s.GetYear(y.toInt()))
            if (!f->Geparkt()) {
                DBBerechnen(*f, r, nullptr, std::nullopt, std::nullopt);
                DBAddieren(sum, r);
                ++fields;
            }
    // Requiring more than five fields makes sure the sum covers several records.
    ASSERT_GT(fields, 5);
    // DBAddieren does not carry Frucht and Sorte, so they are copied over before the comparison.
    sum.Frucht = a.Ergebnisse[0].Frucht;
    sum.Sorte = a.Ergebnisse[0].Sorte;
    const QString d = diff(a.Ergebnisse[0], sum);
    EXPECT_TRUE(d.isEmpty()) << qPrintable(d);
    EXPECT_GT(DBKosten(sum), 0);
    EXPECT_GT(sum.Ertrag[0], 0);
}

TEST_F(DBAuswertungTest, GridRowsByDisplayModeAndExpansion)
{
    auto s = store();
    DBAuswertung a;
    ASSERT_TRUE(SetData(a, *s, 2, QString(), {QStringLiteral("Weizen")}, {QStringLiteral("2025")}));
    // Each injected group or owner-class value is also added to its total, so that totals and
    // breakdown rows agree.
    a.Ergebnisse[0].PSMGruppe[1] = 30;
    a.Ergebnisse[0].Pflanzenschutz = 30;
    a.Ergebnisse[0].MaschinenNachArt[2] = 10;
    a.Ergebnisse[0].Maschinen = 10;
    DBAnzeigeOptionen o;
    DBTabelle t = DBTabelleFuellen(a, o);
    ASSERT_EQ(t.Zeilen(), 26);
    EXPECT_EQ(t.Zellen[0][4], QStringLiteral("E/ha"));
    EXPECT_EQ(t.Zellen[2][1], QStringLiteral("Saatgut"));
    EXPECT_EQ(t.Zellen[2][5].trimmed(), QStringLiteral("100.00"));
    EXPECT_EQ(t.Zellen[2][4].trimmed(), QStringLiteral("50.00"));
    // The 160 dt harvest is 80 dt/ha on 2 ha.
    EXPECT_EQ(t.Zellen[2][3], FormatMoney(100.0 / 160)); // per dt of the harvest
    EXPECT_EQ(t.Zellen[2][6], QStringLiteral("[+]"));
    // Column 0 of a group row shows [+] while collapsed and [-] once expanded.
    EXPECT_EQ(t.Zellen[4][0], QStringLiteral("                    [+]"));
    EXPECT_FALSE(t.Sichtbar[5]); // groups collapsed at opening
    EXPECT_FALSE(t.Sichtbar[13]);
    EXPECT_FALSE(t.Sichtbar[18]);
    EXPECT_EQ(t.Zellen[17][2].trimmed(), QStringLiteral("80.0 dt/ha"));
    EXPECT_TRUE(t.Sichtbar[23]); // premiums shown in mode 2
    EXPECT_TRUE(t.Sichtbar[24]);

    // With all three detail flags set, only breakdown rows holding a non-zero value are shown.
    o.PSMDetail = o.MASDetail = o.ERNDetail = true;
    t = DBTabelleFuellen(a, o);
    EXPECT_EQ(t.Zellen[4][0], QStringLiteral("                    [-]"));
    EXPECT_TRUE(t.Sichtbar[5]);   // Herbizide 30
    EXPECT_FALSE(t.Sichtbar[6]);  // Fungizide 0
    EXPECT_TRUE(t.Sichtbar[14]);  // Maschinenring
    EXPECT_FALSE(t.Sichtbar[12]); // Eigen 0
    EXPECT_TRUE(t.Sichtbar[18]);
    EXPECT_EQ(t.Zellen[18][2].trimmed(), QStringLiteral("12.0"));

    // Display mode 1 hides the premium rows.
    o.DBAnzeige = 1;
    t = DBTabelleFuellen(a, o);
    EXPECT_FALSE(t.Sichtbar[23]);
    EXPECT_FALSE(t.Sichtbar[24]);

    // The farm shows no per-dt values; without area no per-ha values.
    a.Auswertungsart = 4;
    // For the farm, the per-dt cells and the yield cell are blank.
    t = DBTabelleFuellen(a, o);
    EXPECT_TRUE(t.Zellen[2][3].isEmpty());
    EXPECT_TRUE(t.Zellen[18][2].isEmpty());
    // With zero area, the per-ha cells and the per-ha and per-dt key figures have no value, while
    // the totals remain.
    a.Ergebnisse[0].Flaeche = 0;
    t = DBTabelleFuellen(a, o);
    EXPECT_TRUE(t.Zellen[2][4].isEmpty());
    EXPECT_FALSE(t.Zellen[2][5].isEmpty());
    const DBKennzahlen k = DBKennzahlenBerechnen(a);
    EXPECT_FALSE(k.JeHa[0].has_value());
    EXPECT_FALSE(k.JeDt[0].has_value());
}

TEST_F(DBAuswertungTest, EmptyFieldGivesZeroRowsAndNoPerDt)
{
    // A field with no lines at all.
    auto f = field(1, 3);
    DBAuswertung a;
    ShowEinzelschlag(a, *f);
    const DBTabelle t = DBTabelleFuellen(a, DBAnzeigeOptionen{});
    EXPECT_EQ(t.Zellen[22][5].trimmed(), QStringLiteral("0.00")); // DB I
    EXPECT_TRUE(t.Zellen[22][3].isEmpty());
    EXPECT_TRUE(t.Zellen[2][6].isEmpty()); // nothing to break down
}

TEST_F(DBAuswertungTest, ClickTargets)
{
    // DBKlick maps a grid row to a titled list, a PSM group list, the machines or the harvest;
    // rows 1 and 9 have no target.
    EXPECT_EQ(DBKlick(2)->Titel, QStringLiteral("Saatgut"));
    EXPECT_EQ(DBKlick(8)->Liste, DBAufschluesselung::Gruppe0 + 5);
    EXPECT_TRUE(DBKlick(11)->Maschinen);
    EXPECT_EQ(DBKlick(17)->Liste, DBAufschluesselung::Ernte);
    EXPECT_FALSE(DBKlick(9).has_value());
    EXPECT_FALSE(DBKlick(1).has_value());
}

} // namespace
} // namespace kw
