/*
 * Tests the field list builders over one 2025 year holding three fields, where field 3 is parked.
 * The lists covered are the seed re-use list and its cells, the harvest list, the plant-protection
 * lists by year and by period, and the CSV export. Settings are reset around each test. `op` adds
 * a counted operation with a name, amount, unit and date to a field.
 */
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/evaluation/field_lists.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kw;

namespace {

class FieldListsTest : public testing::Test {
protected:
    // The year has to be in the store before fields are added to it. The parked 2 ha field gets an
    // operation in each test so that each list can show it is skipped.
    void SetUp() override
    {
        resetProgramSettings();
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = 2025;
        year = store.AddYear(std::move(y));
        a = addField(1, "Breite", 3.5);
        b = addField(2, "Koppel", 10);
        parked = addField(3, "Brache", 2);
        parked->setGeparkt(true);
    }
    void TearDown() override { resetProgramSettings(); }
    TSchlag5* addField(int nr, const char* name, double area)
    {
        auto f = std::make_unique<TSchlag5>(nr, 2025, 1);
        f->setName(QString::fromUtf8(name));
        f->setFlaeche(area);
        return year->Add(std::move(f));
    }
    // `op` sets no part area, so the lists must take the field's area. The default date is 1 April
    // 2025.
    toArb* op(TSchlag5* f, int art, const char* name, double menge, int einh, QDate d = QDate(2025, 4, 1))
    {
        auto o = std::make_unique<toArb>(art, false, 1, f->SchlagNr(), 2025);
        o->setBelegt(true);
        o->setBezeichnung(QString::fromUtf8(name));
        o->setMenge(menge);
        o->setEinh(std::uint8_t(einh));
        o->setDatum(DateToDouble(d));
        return f->Arbeiten.Add(std::move(o));
    }
    tGesamt_Schlagdaten store;
    TOSchlaege* year = nullptr;
    TSchlag5 *a = nullptr, *b = nullptr, *parked = nullptr;
};

TEST_F(FieldListsTest, SeedRowsByKeyCaseAndUnit)
{
    toArb* s1 = op(a, aSAT, "Weizen", 180, eKg);
    s1->setSatSorte(QStringLiteral("Julius"));
    s1->setZertifiziert(true);
    toArb* s2 = op(b, aSAT, "WEIZEN", 2, eDt); // same key in other case: one row, dt into kg
    s2->setSatSorte(QStringLiteral("julius"));
    s2->setZertifiziert(true);
    s2->setTeilflaeche(true);
    s2->setTFGroesse(4);
    toArb* s3 = op(b, aSAT, "Weizen", 160, eKg); // farm-saved: own row
    s3->setSatSorte(QStringLiteral("Julius"));
    toArb* s4 = op(a, aSAT, "Weizen", 50, eEinh); // another unit group: own row
    s4->setSatSorte(QStringLiteral("Julius"));
    s4->setZertifiziert(true);
    op(parked, aSAT, "Weizen", 100, eKg)->setZertifiziert(true);
    // The crop filter " weizen", with a leading space and in lower case, still finds the "Weizen"
    // sowings. The year 2030 has no data and does not appear in the caption.
    const NachbauResult r = BuildNachbau(store, {"2025", "2030"}, {" weizen"});
    EXPECT_EQ(r.caption, "Saatgutnachbau 2025");
    // The four rows are the certified kg row (s1 with s2), the certified units row (s4), the
    // farm-saved row (s3) and the sum row. The parked field's sowing is absent.
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_NEAR(r.rows[0].FlaecheZ, 3.5 + 4, 1e-9);
    // s1 gives 180 kg/ha × 3.5 ha = 630. s2's 2 dt becomes 200 kg × its 4 ha part = 800. Together
    // that is 1430 kg over 7.5 ha.
    EXPECT_NEAR(r.rows[0].MengeZ, 180 * 3.5 + 200 * 4, 1e-9);
    EXPECT_EQ(r.rows[0].EinhZ, eKg);
    // The merged row keeps both operations that went into it.
    EXPECT_EQ(r.rows[0].Arbeiten.size(), 2u);
    EXPECT_EQ(r.rows[1].EinhZ, eEinh); // rows in the order first found: field 1 before field 2
    EXPECT_FALSE(r.rows[2].Zertifiziert);
    // The farm-saved area is field 2's whole 10 ha, because s3 has no part area.
    EXPECT_NEAR(r.rows[2].FlaecheN, 10, 1e-9);
    EXPECT_DOUBLE_EQ(s1->TFGroesse(), 0); // the list changes nothing
    const NachbauRow& sum = r.rows.back();
    EXPECT_TRUE(sum.sum);
    EXPECT_EQ(sum.AnerkNr, "Summe:");
    EXPECT_TRUE(sum.sumUnitsMixed);
    const auto cells = NachbauCells(r.rows[0], 4);
    // Cell 3 is the certified area with four decimals, padded to eight characters.
    EXPECT_EQ(cells[3], "  7.5000");
    EXPECT_EQ(cells[5], "kg");
    EXPECT_EQ(cells[9], "[+]");
    const auto sumCells = NachbauCells(sum, 4);
    EXPECT_EQ(sumCells[4], "");  // kg and units do not add up
    EXPECT_EQ(sumCells[9], "");
    // Cell 6 shows the farm-saved area with two decimals in eight characters.
    EXPECT_EQ(NachbauCells(r.rows[2], 4)[6], "   10.00");
}

// A crop with no sowing still yields the sum row, with its number cells left empty.
TEST_F(FieldListsTest, NoSowingGivesOnlyTheSumRow)
{
    const NachbauResult r = BuildNachbau(store, {"2025"}, {"Hafer"});
    ASSERT_EQ(r.rows.size(), 1u);
    const auto c = NachbauCells(r.rows[0], 4);
    EXPECT_EQ(c[2], "Summe:");
    EXPECT_EQ(c[3], "");
    EXPECT_EQ(c[9], "");
}

TEST_F(FieldListsTest, HarvestListPartsCaptionAndDeliveries)
{
    toArb* h = op(a, aERN, "Weizen", 80, eDt);
    // A harvest line counts per hectare, so 80 dt × 3.5 ha gives 280 dt.
    h->setTFGroesse(3.5);
    toArb* d = op(a, aERN, "Weizen", 120, eDt); // a single delivery of 120 dt
    // Zeilentyp 1 marks a delivery, which is taken as an absolute 120 dt and not multiplied by the
    // area.
    d->setZeilentyp(1);
    d->setTFGroesse(3.5);
    d->setTransportID(QStringLiteral("LKW 7"));
    toArb* straw = op(a, aERN, "Weizen", 40, eDt);
    straw->setErnteTyp(1);
    toArb* prem = op(b, aERN, "Weizen", 1, eHa);
    prem->setErnteTyp(2);
    op(parked, aERN, "Weizen", 70, eDt);
    // With only hpHaupt, the straw line (ErnteTyp 1), the premium line (ErnteTyp 2) and the parked
    // field drop out, leaving two rows.
    ErnteResult r = BuildErnteliste(store, {"2025"}, {"Weizen"}, hpHaupt);
    EXPECT_EQ(r.caption, "Erntepositionen   Weizen  2025");
    // When only one crop is chosen, its name moves into the caption and the crop column is hidden.
    EXPECT_TRUE(r.cropColumnHidden);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_NEAR(r.rows[0].Menge, 80 * 3.5, 1e-9);
    EXPECT_NEAR(r.rows[1].Menge, 120, 1e-9);
    EXPECT_EQ(r.rows[1].TransportID, "LKW 7");
    EXPECT_EQ(ErnteCells(r.rows[0], 2)[4], "Breite");
    // The program's short date, no time.
    EXPECT_EQ(ErnteCells(r.rows[0], 2)[1], KurzDatum(r.rows[0].Datum));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d$")).match(ErnteCells(r.rows[0], 2)[1]).hasMatch());
    // Adding hpRest and hpPraemie brings in the straw and premium lines, giving four rows. With
    // two crops chosen, the caption no longer names a crop.
    r = BuildErnteliste(store, {"2025"}, {"Weizen", "Gerste"}, hpHaupt | hpRest | hpPraemie);
    EXPECT_EQ(r.rows.size(), 4u);
    EXPECT_FALSE(r.cropColumnHidden);
    EXPECT_EQ(r.caption, "Erntepositionen 2025");
}

TEST_F(FieldListsTest, PlantProtectionYearAndPeriod)
{
    // This Flur share on field 2 supplies the FLIK shown in cell 11 and in the CSV.
    auto share = std::make_unique<toFlur>(2025, 1, 2);
    share->setFeldblock(QStringLiteral("DEBBLI0123456789AB"));
    b->Fluren.Add(std::move(share));
    b->setAnbauFrucht(QStringLiteral("Winterweizen"));
    // The August catch-crop sowing becomes the crop shown for operations after it.
    op(b, aSAT, "Senf", 10, eKg, QDate(2025, 8, 20));
    toArb* p1 = op(b, aPFS, "Herbizid", 1.5, eL, QDate(2025, 4, 1));
    p1->setStadium(13);
    p1->setAnwender(1);
    p1->setNotiztext(QStringLiteral("Ackerfuchsschwanz, Windhalm"));
    toArb* p2 = op(b, aPFS, "Netzmittel", 0.2, eL, QDate(2025, 4, 1));
    p2->setZeilentyp(1);
    p2->setStadium(13);
    p2->setAnwender(1);
    toArb* p3 = op(b, aPFS, "Insektizid", 0.1, eL, QDate(2025, 9, 1));
    p3->setAnwender(12); // no such user
    // PSMAnwender is global, so the name is cleared again at the end of the test.
    PSMAnwender().SetName(1, QStringLiteral("Meier"));
    const PsmResult r = BuildPsmJahr(store, 2025);
    EXPECT_EQ(r.caption, "Pflanzenschutzmaßnahmen  Erntejahr 2025");
    // All three rows come from field 2, in date order, with the tank-mix line right after its main
    // line.
    ASSERT_EQ(r.rows.size(), 3u);
    const auto& c0 = r.rows[0].cells;
    EXPECT_EQ(c0[1], "01.04.25"); // the program's short date
    EXPECT_EQ(c0[2], "13");
    EXPECT_EQ(c0[5], "Winterweizen");
    EXPECT_EQ(c0[10], "Meier");
    EXPECT_EQ(c0[11], "DEBBLI0123456789AB"); // whole, not cut to 15
    EXPECT_EQ(c0[13], "-");
    const auto& c1 = r.rows[1].cells; // tank mix: no date, crop or user, own stage
    EXPECT_EQ(c1[1], "");
    EXPECT_EQ(c1[2], "13");
    EXPECT_EQ(c1[5], "");
    EXPECT_EQ(c1[10], "");
    EXPECT_EQ(r.rows[2].cells[5], "Senf"); // after the sowing of the catch crop
    EXPECT_EQ(r.rows[2].cells[10], "");
    EXPECT_EQ(r.rows[0].op, p1);

    const double from = DateToDouble(QDate(2025, 4, 1));
    const double to = DateToDouble(QDate(2025, 9, 1));
    // The period runs from 1 April to 1 September 2025.
    const PsmResult period = BuildPsmZeitraum(store, from, to);
    EXPECT_EQ(period.caption, "Pflanzenschutzmaßnahmen 01.04.25 - 01.09.25");
    ASSERT_EQ(period.rows.size(), 2u); // the one at "bis" is left out, the one at "von" is in
    EXPECT_EQ(period.rows[0].cells[11], "DEBBLI0123456789AB");

    const QString csv = PsmExportCsv(r);
    // Records end in CRLF, and the split skips the empty tail, leaving a header plus three rows.
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Datum;BBCH;Schlag;FLIK;Fläche;Frucht;EPPO;Mittel;Zulassung;Aufwandmenge;Einheit;Indikation;Anwender");
    // The CSV writes the date with a four-digit year and uses a decimal comma with two places.
    // EPPO is empty, the approval is "-", and the note text fills Indikation.
    EXPECT_EQ(lines[1], "01.04.2025;13;Koppel;DEBBLI0123456789AB;10,00;Winterweizen;;Herbizid;-;1,50;l;Ackerfuchsschwanz, Windhalm;Meier");
    PSMAnwender().SetName(1, QString());
}

} // namespace
