/*
 * Tests the lease report TPachtvertraegeDaten and the crop list TFlurAnbauFruchtDaten on fields
 * built in one 2024 TOSchlaege. Execute fills each report from the year and the chosen lessors or
 * crops. The result is then read through its entries, Table or Caption. For leases, Zusammenfassen
 * merges the shares of one parcel between Execute and Table. The fixture resets the program
 * settings before and after each test because tests change StandardWaehrung.
 */
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/land/flur_anbau_daten.h"
#include "core/land/pachtvertraege_daten.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "land_test_support.h"

#include <gtest/gtest.h>

using namespace kw;
using kw::test::addField;
using kw::test::makeShare;
using kw::test::ShareSpec;

namespace {

using P = TPachtvertraegeDaten;
using A = TFlurAnbauFruchtDaten;

class PachtTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        year.Jahr = 2024;
    }
    void TearDown() override { resetProgramSettings(); }
    TOSchlaege year;
};

TEST_F(PachtTest, LessorMatching)
{
    struct Case {
        const char* what;
        bool pacht;
        const char* lessor;
        QStringList chosen;
        bool match;
    };
    const QString longName = QStringLiteral("Kirchengemeinde Bornhöved");
    // Chosen names are trimmed and compared without case. <eigene> matches a share that is not
    // ticked as leased or has no lessor name. Chosen names are cut to 15 characters, so a share's
    // lessor name longer than that never matches.
    const Case cases[] = {
        {"own land", false, "", {QStringLiteral(" <eigene> ")}, true},
        {"leased without name", true, "", {QStringLiteral("<eigene>")}, true},
        {"unticked keeps an old name: own land", false, "Meyer", {QStringLiteral("<eigene>")}, true},
        {"unticked is no lease of Meyer", false, "Meyer", {QStringLiteral("Meyer")}, false},
        {"case ignored", true, "meyer", {QStringLiteral("MEYER")}, true},
        {"other lessor", true, "Schulze", {QStringLiteral("Meyer")}, false},
        {"one of several", true, "Schulze", {QStringLiteral("Meyer"), QStringLiteral("Schulze")}, true},
        {"chosen name cut to 15", true, "Kirchengemeinde", {longName}, true},
        {"share name over 15 never matches", true, "Kirchengemeinde B", {QStringLiteral("Kirchengemeinde B")}, false},
        {"named share is not own land", true, "Meyer", {QStringLiteral("<eigene>")}, false},
    };
    for (const Case& c : cases) {
        ShareSpec s;
        s.pacht = c.pacht;
        s.lessor = c.lessor;
        auto share = makeShare(2024, 1, 1, s);
        EXPECT_EQ(P::Matches(*share, c.chosen), c.match) << c.what;
    }
}

TEST_F(PachtTest, EntriesSkipParkedFieldsAndConvertRents)
{
    programSettings().StandardWaehrung = 0;
    // Field 1 holds two Meyer shares of parcel 7 (2 ha and 1 ha used of 4 ha) at 195.583 in
    // currency 1, plus one Schulze share. Field 2 is parked and must be left out.
    addField(year, 1, "Koppel", "Weizen", 3,
             {{"G", "1", "7", "FB1", 4, 2, 0, 0, true, "Meyer", 195.583, 1},
              {"G", "1", "7", "FB1", 4, 1, 0, 0, true, "Meyer", 195.583, 1},
              {"G", "1", "8", "FB1", 1, 1, 0, 0, true, "Schulze", 300, 0}});
    TSchlag5* parked = addField(year, 2, "Park", "Weizen", 1, {{"G", "1", "9", "FB1", 1, 1, 0, 0, true, "Meyer", 100}});
    parked->setGeparkt(true);
    P p;
    // Execute yields one entry per Meyer share of an unparked field, which makes two.
    p.Execute(year, {QStringLiteral("Meyer")}, 4);
    ASSERT_EQ(p.Vertraege().size(), 2u);
    // Zusammenfassen merges the two shares of parcel 7 into one contract: 2 + 1 = 3 ha used, the 4
    // ha total counted once, and 3 ha at 100 per ha giving 300.
    p.Zusammenfassen();
    ASSERT_EQ(p.Vertraege().size(), 1u);
    const TVertrag& v = p.Vertraege()[0];
    EXPECT_DOUBLE_EQ(v.Flaeche, 3.0);
    EXPECT_DOUBLE_EQ(v.GesamtFlaeche, 4.0); // one parcel: its total once
    EXPECT_NEAR(v.PachtSumme, 300.0, 1e-6);  // 195.583 DM = 100 E per ha
    LandTable t = p.Table(4);
    ASSERT_EQ(t.columns.size(), 9u);
    // With 4 decimals the area reads 3.0000. The rent carries the currency sign, and the sum row
    // starts with Summe:.
    EXPECT_EQ(t.rows[0][4], QStringLiteral("3.0000"));
    EXPECT_EQ(t.rows[0][6], QStringLiteral("300.00 E"));
    EXPECT_EQ(t.sums[0], QStringLiteral("Summe:"));
    EXPECT_EQ(t.sums[6], QStringLiteral("300.00 E"));
    EXPECT_TRUE(p.Meldung().isEmpty());

    P both;
    // Two chosen lessors add a tenth column that names each row's lessor.
    both.Execute(year, {QStringLiteral("Meyer"), QStringLiteral("Schulze")}, 2);
    both.Zusammenfassen();
    EXPECT_EQ(both.Table(2).columns.size(), 10u);
    EXPECT_EQ(both.Table(2).rows[1][9], QStringLiteral("Schulze"));
}

TEST_F(PachtTest, NothingFoundGivesTheWarning)
{
    addField(year, 1, "Koppel", "Weizen", 1, {{"G", "1", "7", "FB1", 1, 1}});
    P p;
    p.Execute(year, {QStringLiteral("Meyer"), QStringLiteral("Lange")}, 4);
    // The warning lists the chosen names joined by a comma and a space.
    EXPECT_EQ(p.Meldung(), QStringLiteral("Zum Verpächter Meyer, Lange liegen keine Pachtverträge vor!"));
}

TEST_F(PachtTest, EndOfLeaseAndCutOffDay)
{
    auto f = addField(year, 1, "Koppel", "Weizen", 3, {});
    const double d2020 = DateToDouble(QDate(2020, 1, 1));
    const double d2025 = DateToDouble(QDate(2025, 9, 30));
    // Three 1 ha shares on parcels 0, 1 and 2 have leases ending 30.09.2025. Share 1 only starts
    // in October 2026, and share 2 renews.
    for (int i = 0; i < 3; ++i) {
        auto s = makeShare(2024, 1, 1, {"G", "1", "7", "FB1", 1, 1, 0, 0, true, "Meyer", 100});
        s->setFlurstueck(QString::number(i));
        s->setPachtVon(d2020);
        s->setPachtBis(d2025);
        s->setVerlaengerung(i == 2);
        if (i == 1)
            s->setPachtVon(DateToDouble(QDate(2026, 10, 1)));
        f->Fluren.Add(std::move(s));
    }
    P p;
    p.Execute(year, {QStringLiteral("Meyer")}, 4);
    ASSERT_EQ(p.Vertraege().size(), 3u);
    // Without a cut-off day all three are listed, and the end date is shown as day.month.year.
    EXPECT_EQ(p.Table(4).rows[0][8], QStringLiteral("30.09.2025"));
    P cut;
    cut.Execute(year, {QStringLiteral("Meyer")}, 4, DateToDouble(QDate(2026, 1, 1)));
    ASSERT_EQ(cut.Vertraege().size(), 1u); // ended, not begun, renewing
    EXPECT_EQ(cut.Vertraege()[0].Flurstueck, QStringLiteral("2"));
}

TEST_F(PachtTest, LessorChoice)
{
    tGesamt_Schlagdaten store;
    auto y1 = std::make_unique<TOSchlaege>();
    y1->Jahr = 2023;
    addField(*y1, 1, "A", "W", 1,
             {{"G", "1", "1", "", 1, 1, 0, 0, true, "zander"}, {"G", "1", "2", "", 1, 1, 0, 0, false, "Alt"}});
    auto y2 = std::make_unique<TOSchlaege>();
    y2->Jahr = 2024;
    addField(*y2, 1, "A", "W", 1, {{"G", "1", "1", "", 1, 1, 0, 0, true, "MEYER"}});
    store.AddYear(std::move(y1));
    store.AddYear(std::move(y2));
    toVerpaechterListe list;
    // List names are trimmed and the blank one dropped. MEYER from the store merges with the
    // list's Meyer. The choice is therefore <eigene> followed by the names sorted without case.
    // Alt, whose share is not ticked as leased, is not offered.
    for (const char* n : {"  Meyer ", "Becker", "   "}) {
        auto e = std::make_unique<toVRP>();
        e->setName(QString::fromUtf8(n));
        list.Add(std::move(e));
    }
    EXPECT_EQ(P::LessorChoice(store, &list),
              QStringList({QStringLiteral("<eigene>"), QStringLiteral("Becker"), QStringLiteral("Meyer"),
                           QStringLiteral("zander")}));
}

// ---- crop list ---------------------------------------------------------------------------------------

TEST_F(PachtTest, CropListRowsViewsAndRents)
{
    programSettings().StandardWaehrung = 1; // DM shown
    // Field 1 holds parcel 7 (2 of 4 ha) at 100 per ha in currency 0 and parcel 8 (1 ha) at 100 in
    // currency 4. Field 2 grows winterweizen in lower case on parcel 7 without a lease tick, and
    // field 4 is parked.
    addField(year, 1, "Koppel", "Winterweizen", 3,
             {{"G", "1", "7", "FB1", 4, 2, 0, 0, true, "Meyer", 100, 0},
              {"G", "1", "8", "FB1", 1, 1, 0, 0, true, "Frei", 100, 4}});
    addField(year, 2, "Breite", "winterweizen", 2, {{"G", "1", "7", "FB1", 4, 2, 0, 0, false, "Alt", 500, 0}});
    addField(year, 3, "Raps", "Winterraps", 1, {{"G", "2", "1", "FB1", 1, 1}});
    TSchlag5* parked = addField(year, 4, "Park", "Winterweizen", 1, {{"G", "2", "2", "FB1", 1, 1}});
    parked->setGeparkt(true);

    A a;
    // The crop filter also matches winterweizen, so fields 1 and 2 give 3 parcel rows. The parked
    // field and the rape field are left out.
    a.Execute(year, {QStringLiteral("Winterweizen")}, false);
    EXPECT_EQ(a.Caption(), QStringLiteral("Anbau  Winterweizen,  2024"));
    ASSERT_EQ(a.Liste(A::Flurstuecke).size(), 3u);
    // Euro and a currency above 3 (shown as Euro) both convert into the DM shown.
    EXPECT_NEAR(a.Liste(A::Flurstuecke)[0].Pacht, 2 * 195.583, 1e-6);
    // Row 0's rent is 2 ha at 100 per ha converted at 1.95583 per Euro; row 1 has 1 ha.
    EXPECT_NEAR(a.Liste(A::Flurstuecke)[1].Pacht, 195.583, 1e-6);
    EXPECT_EQ(a.Liste(A::Flurstuecke)[2].Pacht, 0.0); // not ticked: no rent
    EXPECT_EQ(a.Liste(A::Flurstuecke)[0].SchlagName, QStringLiteral("Koppel"));
    EXPECT_TRUE(a.PachtVorhanden());

    // FeldblockSchlag groups by block and field. Field 1 uses 2 + 1 = 3 ha of parcels totalling 4
    // + 1 = 5 ha, and its parcel column stays empty.
    ASSERT_EQ(a.Liste(A::FeldblockSchlag).size(), 2u);
    EXPECT_DOUBLE_EQ(a.Liste(A::FeldblockSchlag)[0].Flaeche, 3.0);
    EXPECT_DOUBLE_EQ(a.Liste(A::FeldblockSchlag)[0].GesamtFlaeche, 5.0);
    EXPECT_EQ(a.Liste(A::FeldblockSchlag)[0].Flurstueck, QString());

    ASSERT_EQ(a.Liste(A::NurFeldbloecke).size(), 1u);
    const AnbauZeile& z = a.Liste(A::NurFeldbloecke)[0];
    // NurFeldbloecke sums the whole block: 3 ha from field 1 and 2 ha from field 2 give 5 ha.
    EXPECT_DOUBLE_EQ(z.Flaeche, 5.0);
    EXPECT_DOUBLE_EQ(z.GesamtFlaeche, 5.0); // parcel 7 is in two fields: once
    EXPECT_EQ(z.SchlagName, QString());
    EXPECT_EQ(z.Frucht, QString()); // "Winterweizen" and "winterweizen" differ as texts

    // With 2 decimals the unleased row shows - for rent, and the used area sums to 2 + 1 + 2 =
    // 5.00.
    LandTable t = a.Table(A::Flurstuecke, 2, ShownColumns({}, DefaultColumnMap(9, 9)));
    EXPECT_EQ(t.rows[2][6], QStringLiteral("-"));
    EXPECT_EQ(t.sums[0], QStringLiteral("Summe:"));
    EXPECT_EQ(t.sums[5], QStringLiteral("5.00"));

    A all;
    // An empty crop filter with true lists the shares of every unparked field, 4 rows, and the
    // caption names no crop.
    all.Execute(year, {}, true);
    EXPECT_EQ(all.Liste(A::Flurstuecke).size(), 4u);
    EXPECT_EQ(all.Caption(), QStringLiteral("Anbau   2024"));
}

TEST_F(PachtTest, CropListSort)
{
    // Builds a 9-cell crop row holding only the parcel number in cell 2 and the rent in cell 6.
    auto r = [](const char* fst, const char* pacht) {
        QStringList l(9);
        l[2] = QString::fromUtf8(fst);
        l[6] = QString::fromUtf8(pacht);
        return l;
    };
    // Parcel numbers follow the numeric flag, while the rent column compares by value even in text
    // mode: 95.00 before 100.00.
    EXPECT_LT(A::Compare(r("9", ""), r("10", ""), 2, true), 0);
    EXPECT_GT(A::Compare(r("9", ""), r("10", ""), 2, false), 0);
    EXPECT_LT(A::Compare(r("", "95.00"), r("", "100.00"), 6, false), 0);
    // Areas and rent by value in both modes, whatever their texts: 4 before 10, "-" (no rent) first.
    auto cells = [](double gesamt, double genutzt, double pacht) {
        AnbauZeile z;
        z.GesamtFlaeche = gesamt;
        z.Flaeche = genutzt;
        z.Pacht = pacht;
        return A::Cells(z, 4);
    };
    for (bool numeric : {false, true}) {
        EXPECT_LT(A::Compare(cells(4, 4, 4), cells(10, 10, 10), 4, numeric), 0);
        EXPECT_LT(A::Compare(cells(4, 4, 4), cells(10, 10, 10), 5, numeric), 0);
        EXPECT_LT(A::Compare(cells(4, 4, 4), cells(10, 10, 10), 6, numeric), 0);
        // A rent of 0 is shown as - and must sort before any real rent.
        EXPECT_LT(A::Compare(cells(4, 4, 0), cells(4, 4, 4), 6, numeric), 0);
    }
}

} // namespace
