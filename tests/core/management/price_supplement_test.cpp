/*
 * Tests the price supplement model for each kind of operation. SetData gathers operations of the
 * chosen years or date range into groups; setters stage new totals, prices or amounts; Preview
 * lists the changes; and ApplyAndSave writes them. Operations stay unchanged until ApplyAndSave
 * succeeds, and a refused or failed save leaves memory and files as they were.
 */
#include "core/management/price_supplement.h"
#include "core/store/file_commit.h"
#include "core/store/year_files.h"
#include "management_test_util.h"

#include <gtest/gtest.h>

using namespace kw;
using kw::mgmt_test::Farm;

namespace {

// Position of the group with exactly this name, or -1 when no group has it.
int groupIndex(const TPreisnachtragModel& m, const QString& name)
{
    for (int i = 0; i < int(m.Groups().size()); ++i)
        if (m.Groups()[std::size_t(i)]->Name == name)
            return i;
    return -1;
}

} // namespace

TEST(PriceSupplement, FertiliserGroupSumsScalingAndMissingAmounts)
{
    // With areas of 2 and 4 ha the group total is 2 x mengeA + 4 x mengeB. Scaled case: 6 + 8 = 14
    // raised to 21 multiplies both amounts by 1.5, giving 4.5 and 3. All missing: 12 spread over 6
    // ha gives 2 each. One missing: scaling is refused and both amounts stay.
    struct Case {
        const char* what;
        double mengeA, mengeB; // dt/ha on 2 ha and 4 ha
        double gesamt;         // typed total, < 0: untouched
        double wantA, wantB;   // amounts afterwards
        bool refused;
    } cases[] = {
        {"scaled by 1.5", 3, 2, 21, 4.5, 3, false},
        {"all amounts missing: total spread per ha", 0, 0, 12, 2, 2, false},
        {"one amount missing: scaling refused", 3, 0, 21, 3, 0, true},
        {"total untouched", 3, 2, -1, 3, 2, false},
    };
    for (const Case& c : cases) {
        Farm farm;
        TSchlag5* f1 = farm.field(2020, 1, QStringLiteral("Acker"), 2);
        TSchlag5* f2 = farm.field(2020, 2, QStringLiteral("Weide"), 4);
        toArb* a = farm.op(f1, aGRD, QStringLiteral("KAS"), c.mengeA, 2);
        toArb* b = farm.op(f2, aGRD, QStringLiteral("KAS"), c.mengeB, 4);
        farm.op(f2, aGRD, QStringLiteral("kas"), 1, 4); // other letter case: own group
        ASSERT_TRUE(farm.save());
        TPreisnachtragModel m(farm.store, PreisnachtragArt::Duenger);
        m.SetData({2020}, 0, 0);
        ASSERT_EQ(m.Groups().size(), 2u) << c.what;
        const tDatenSum& g = *m.Groups()[0];
        EXPECT_DOUBLE_EQ(g.Menge, 2 * c.mengeA + 4 * c.mengeB) << c.what;
        // Min and max are per-hectare amounts, while Menge and Flaeche are summed over both
        // fields.
        EXPECT_DOUBLE_EQ(g.MinMenge, std::min(c.mengeA, c.mengeB)) << c.what;
        EXPECT_DOUBLE_EQ(g.MaxMenge, std::max(c.mengeA, c.mengeB)) << c.what;
        EXPECT_DOUBLE_EQ(g.Flaeche, 6) << c.what;
        if (c.gesamt >= 0)
            m.SetMenge(0, c.gesamt);
        const SupplementPlan plan = m.Preview();
        EXPECT_EQ(plan.Abgelehnt.size(), c.refused ? 1u : 0u) << c.what;
        if (c.refused) {
            EXPECT_EQ(plan.Abgelehnt[0].Grund, QStringLiteral("Einzelne Mengen sind nicht eingegeben worden.")) << c.what;
        }
        EXPECT_DOUBLE_EQ(a->Menge(), c.mengeA) << c.what << ": preview changed an operation";
        const auto r = m.ApplyAndSave({});
        // With the total untouched the plan is empty, and saving reports NothingToDo.
        EXPECT_EQ(r, plan.empty() ? TPreisnachtragModel::SaveResult::NothingToDo : TPreisnachtragModel::SaveResult::Saved) << c.what;
        EXPECT_DOUBLE_EQ(a->Menge(), c.wantA) << c.what;
        EXPECT_DOUBLE_EQ(b->Menge(), c.wantB) << c.what;
        // The operations file on disk holds the same bytes as the year held in memory.
        EXPECT_TRUE(YearFileContents(*farm.store.GetYear(2020)).operations == kw::test::readBytes(farm.dir.filePath(OperationsFileName(2020))))
            << c.what;
    }
}

// Group prices come out in dt: 300 per t is 30 per dt and 0.40 per kg is 40 per dt, so prices run
// from 25 to 40. A new price of 32 per dt is written back as 320 per t and 0.32 per kg.
TEST(PriceSupplement, PricesConvertIntoEachOperationsPriceUnit)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 2);
    toArb* perDt = farm.op(f, aGRD, QStringLiteral("KAS"), 3, 2, eDt, 25, eDt);
    toArb* perT = farm.op(f, aGRD, QStringLiteral("KAS"), 0.2, 2, eT, 300, eT);
    toArb* perKg = farm.op(f, aGRD, QStringLiteral("KAS"), 100, 2, eKg, 0.4, eKg);
    TPreisnachtragModel m(farm.store, PreisnachtragArt::Duenger);
    m.SetData({2020}, 0, 0);
    ASSERT_EQ(m.Groups().size(), 1u);
    const tDatenSum& g = *m.Groups()[0];
    EXPECT_EQ(g.PEinh, eDt);
    EXPECT_DOUBLE_EQ(g.PreisVon, 25);
    EXPECT_NEAR(g.PreisBis, 40, 1e-9); // 0.40 per kg = 40 per dt
    EXPECT_DOUBLE_EQ(g.Menge, 3 * 2 + 2 * 2 + 1 * 2); // t and kg as dt
    m.SetNeuerPreis(0, 32, wEuro);
    ASSERT_EQ(m.ApplyAndSave({}), TPreisnachtragModel::SaveResult::Saved);
    EXPECT_DOUBLE_EQ(perDt->Preis(), 32);
    EXPECT_DOUBLE_EQ(perT->Preis(), 320);
    EXPECT_DOUBLE_EQ(perKg->Preis(), 0.32);
}

// Three seed passes of one variety are split by certification; the two certified ones form the
// first group.
TEST(PriceSupplement, SeedGroupsKeepVarietyAndCertification)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 2);
    for (bool z : {true, false, true}) {
        toArb* o = farm.op(f, aSAT, QStringLiteral("Weizen"), 1.8, 2);
        o->setSatSorte(QStringLiteral("Julius"));
        o->setZertifiziert(z);
    }
    TPreisnachtragModel m(farm.store, PreisnachtragArt::Saatgut);
    m.SetData({2020}, 0, 0);
    ASSERT_EQ(m.Groups().size(), 2u);
    EXPECT_TRUE(m.Groups()[0]->Zertifiziert);
    EXPECT_EQ(m.Groups()[0]->Arbeiten.size(), 2u);
    EXPECT_FALSE(m.Groups()[1]->Zertifiziert);
}

// Names are grouped after trimming spaces, so "Pflug " and " Pflug" fall together; the four groups
// are Pflug, Fendt, Drescher and Anhänger.
TEST(PriceSupplement, MachineGroupsAndTheUsesTheyWrite)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 2);
    toArb* p1 = farm.op(f, aBBA, QStringLiteral("Pflug"), 0, 2);
    p1->setMaschine(QStringLiteral("Pflug "));
    p1->setMKostenHa(30);
    toArb* p2 = farm.op(f, aBBA, QStringLiteral("Pflug"), 0, 3);
    p2->setMaschine(QStringLiteral(" Pflug"));
    p2->setMKostenHa(35);
    p2->setMaschine2(QStringLiteral("Fendt"));
    p2->setSKostenStd(40);
    p2->setStunden(1);
    p2->setMinuten(30);
    toArb* h = farm.op(f, aERN, QStringLiteral("Weizen"), 80, 2);
    h->setMaschine(QStringLiteral("Drescher"));
    h->setMKostenStd(200);
    h->setStunden(2);
    h->setMaschine2(QStringLiteral("Fendt"));
    h->setSKostenStd(40);
    h->setTransportMaschine(QStringLiteral("Anhänger"));
    h->setEKostenHa(12);
    h->setTransportSchlepper(QStringLiteral("Fendt"));
    h->setEKostenStd2(40);
    h->setStunden2(3);
    TPreisnachtragModel m(farm.store, PreisnachtragArt::Maschinen);
    m.SetData({2020}, 0, 0);
    ASSERT_EQ(m.Groups().size(), 4u);
    const int pflug = groupIndex(m, QStringLiteral("Pflug"));
    const int fendt = groupIndex(m, QStringLiteral("Fendt"));
    ASSERT_GE(pflug, 0);
    ASSERT_GE(fendt, 0);
    const tDatenSum& gp = *m.Groups()[std::size_t(pflug)];
    // Pflug is charged per hectare: 2 + 3 ha = 5, with prices 30 and 35, and its new price starts
    // at 0 here.
    EXPECT_TRUE(gp.ProHa);
    EXPECT_DOUBLE_EQ(gp.Menge, 5);
    EXPECT_DOUBLE_EQ(gp.PreisVon, 30);
    EXPECT_DOUBLE_EQ(gp.PreisBis, 35);
    EXPECT_DOUBLE_EQ(gp.NeuerPreis, 0);
    // Fendt as a tractor collects 1.5 h from the plough pass, plus 2 h working time and 3 h
    // transport time from the harvest. All three uses cost 40, the price it starts with.
    const tDatenSum& gf = *m.Groups()[std::size_t(fendt)];
    EXPECT_TRUE(gf.Schlepper);
    EXPECT_DOUBLE_EQ(gf.Menge, 1.5 + 2 + 3); // working time twice, transport time once
    EXPECT_DOUBLE_EQ(gf.NeuerPreis, 40);
    EXPECT_EQ(gf.Uses.size(), 3u);
    // The new Fendt price goes to SKostenStd on the plough and harvest passes and to EKostenStd2
    // on the harvest; MKostenStd, and the plough pass without a tractor, keep their values.
    m.SetNeuerPreis(fendt, 45, wEuro);
    const SupplementPlan plan = m.Preview();
    QStringList fields;
    for (const auto& c : plan.Aenderungen)
        fields << c.Feld;
    EXPECT_EQ(fields, (QStringList{QStringLiteral("SKostenStd"), QStringLiteral("SKostenStd"), QStringLiteral("EKostenStd2")}));
    ASSERT_EQ(m.ApplyAndSave({}), TPreisnachtragModel::SaveResult::Saved);
    EXPECT_DOUBLE_EQ(h->SKostenStd(), 45);
    EXPECT_DOUBLE_EQ(h->EKostenStd2(), 45);
    EXPECT_DOUBLE_EQ(h->MKostenStd(), 200);
    EXPECT_DOUBLE_EQ(p1->SKostenStd(), 0) << "no tractor on this pass";
}

// Each refusal must leave the operations of both years as they were.
TEST(PriceSupplement, RefusesAStaleStoreAnOpenFieldCardAndUndoesAFailedCommit)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 2);
    TSchlag5* g = farm.field(2021, 1, QStringLiteral("Acker"), 2);
    toArb* a = farm.op(f, aPFS, QStringLiteral("Mittel"), 1, 2, eL, 10, eL);
    toArb* b = farm.op(g, aPFS, QStringLiteral("Mittel"), 1, 2, eL, 10, eL);
    ASSERT_TRUE(farm.save());
    const QByteArray before2020 = kw::test::readBytes(farm.dir.filePath(OperationsFileName(2020)));
    TPreisnachtragModel m(farm.store, PreisnachtragArt::Pflanzenschutz);
    m.SetData({2020, 2021}, 0, 0);
    m.SetNeuerPreis(0, 12, wEuro);

    // The callback reports field 1 of 2021 as open, so neither year is written.
    EXPECT_EQ(m.ApplyAndSave([](int y, int nr, int) { return y == 2021 && nr == 1; }), TPreisnachtragModel::SaveResult::FieldCardOpen);
    EXPECT_DOUBLE_EQ(b->Preis(), 10);

    // The second year's operations file cannot be written: both years stay as they were, on disk and in memory.
    setCommitFaultHook([](CommitStep s, const QString& n) { return s == CommitStep::WriteTemp && n == OperationsFileName(2021); });
    EXPECT_EQ(m.ApplyAndSave({}), TPreisnachtragModel::SaveResult::Failed);
    setCommitFaultHook({});
    EXPECT_DOUBLE_EQ(a->Preis(), 10);
    EXPECT_DOUBLE_EQ(b->Preis(), 10);
    EXPECT_EQ(kw::test::readBytes(farm.dir.filePath(OperationsFileName(2020))), before2020);

    // After a change is noted, the model refuses until BuildList reloads the groups, and the
    // staged price must then be set again.
    farm.store.NoteChange();
    EXPECT_EQ(m.ApplyAndSave({}), TPreisnachtragModel::SaveResult::StoreChanged);
    EXPECT_DOUBLE_EQ(a->Preis(), 10);
    m.BuildList();
    m.SetNeuerPreis(0, 12, wEuro);
    EXPECT_EQ(m.ApplyAndSave({}), TPreisnachtragModel::SaveResult::Saved);
    EXPECT_DOUBLE_EQ(a->Preis(), 12);
    EXPECT_DOUBLE_EQ(b->Preis(), 12);
}

TEST(PriceSupplement, BreakdownAmountsAreStagedUntilApplied)
{
    Farm farm;
    TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 2);
    toArb* a = farm.op(f, aSON, QStringLiteral("Hagelversicherung"), 1, 2, eEinh);
    toArb* b = farm.op(f, aSON, QStringLiteral("Hagelversicherung"), 1, 2, eEinh);
    TPreisnachtragModel m(farm.store, PreisnachtragArt::Sonstiges);
    // No years are given, so the group is found by the date range alone, a single day here.
    m.SetData({}, DateToDouble(QDate(2020, 4, 1)), DateToDouble(QDate(2020, 4, 1)));
    ASSERT_EQ(m.Groups().size(), 1u);
    // Staging a = 3 leaves the operation at 1 but makes the group total 3 x 2 + 1 x 2 = 8; a total
    // of 16 then scales by 2, giving 6 and 2.
    m.SetEinzelmengen(0, {{a, 3}});
    EXPECT_DOUBLE_EQ(a->Menge(), 1);
    EXPECT_DOUBLE_EQ(m.Groups()[0]->Menge, 8);
    m.SetMenge(0, 16); // doubles the staged amounts, not the old ones
    ASSERT_EQ(m.ApplyAndSave({}), TPreisnachtragModel::SaveResult::Saved);
    EXPECT_DOUBLE_EQ(a->Menge(), 6);
    EXPECT_DOUBLE_EQ(b->Menge(), 2);
}

// A period with no operations yields both messages, in this order.
TEST(PriceSupplement, EmptyPeriodMessages)
{
    Farm farm;
    farm.field(2020, 1, QStringLiteral("Acker"), 2);
    TPreisnachtragModel m(farm.store, PreisnachtragArt::Duenger);
    m.SetData({}, DateToDouble(QDate(2001, 1, 1)), DateToDouble(QDate(2001, 12, 31)));
    EXPECT_EQ(m.Messages(), (QStringList{QStringLiteral("Im angegebenen Zeitraum wurden keine Einträge gefunden"),
                                         QStringLiteral("Im angegebenen Zeitraum sind keine Maßnahmen vorhanden.")}));
}
