/*
 * Tests SplitModel and TSchlag5::Split on one 10 ha field (number 7, part 1) of year 2025, kept in
 * a temporary data directory. SetUp builds the store, share() hangs parcel shares on the field,
 * and reload() reads the year back from disk through a second store so the tests see what Apply
 * wrote. The model is driven by SetField, then by the track bar, typed areas or moving shares
 * between its two lists. Apply comes last and returns either the new part or nullptr with a
 * message.
 */
#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/fieldcard/split_model.h"
#include "core/store/multi_year_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;

namespace {

constexpr int kYear = 2025;

class SplitTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        resetBackups();
        store.setDataDir(dir.path());
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = kYear;
        year = store.AddYear(std::move(y));
        auto f = std::make_unique<TSchlag5>(7, kYear, 1);
        f->setName(QStringLiteral("Breite"));
        f->setFlaeche(10);
        field = year->Add(std::move(f));
    }
    void TearDown() override { resetProgramSettings(); }

    // Builds the share with part 1 and field number 7 so it belongs to the fixture's field; Flur
    // is always 3.
    void share(const char* gemarkung, const char* flurstueck, double ha)
    {
        auto s = std::make_unique<toFlur>(kYear, 1, 7);
        s->setGemarkung(QString::fromUtf8(gemarkung));
        s->setFlur(QStringLiteral("3"));
        s->setFlurstueck(QString::fromUtf8(flurstueck));
        s->setFlaeche(ha);
        field->Fluren.Add(std::move(s));
    }
    // The fresh store is kept in a member so the returned year stays valid after the call; each
    // reload replaces the previous store.
    TOSchlaege* reload()
    {
        again = std::make_unique<tGesamt_Schlagdaten>();
        again->setDataDir(dir.path());
        again->LoadAll();
        return again->GetYear(kYear);
    }

    QTemporaryDir dir;
    tGesamt_Schlagdaten store;
    std::unique_ptr<tGesamt_Schlagdaten> again;
    TOSchlaege* year = nullptr;
    TSchlag5* field = nullptr;
};

TEST_F(SplitTest, WithoutSharesTheTrackBarSetsTheAreas)
{
    SplitModel m;
    m.SetField(field);
    EXPECT_FALSE(m.parcelPanel());
    EXPECT_DOUBLE_EQ(m.teil1(), 0);
    EXPECT_DOUBLE_EQ(m.teil2(), 0);
    // The track counts 10000 steps per hectare, so 10 ha gives 100000, and position 50000 gives 5
    // ha on each side.
    EXPECT_EQ(m.trackMax(), 100000);
    m.setTrack(50000);
    EXPECT_DOUBLE_EQ(m.teil1(), 5);
    EXPECT_DOUBLE_EQ(m.teil2(), 5);
    QString msg;
    // Without shares the part is cut by area alone, and the reload shows both halves saved with
    // the new part numbered 2.
    TSchlag5* part = m.Apply(*year, &msg);
    ASSERT_NE(part, nullptr) << msg.toStdString();
    EXPECT_EQ(part->Teil(), 2);
    TOSchlaege* y = reload();
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->Count(), 2);
    EXPECT_DOUBLE_EQ(y->at(0)->Flaeche(), 5);
    EXPECT_DOUBLE_EQ(y->at(1)->Flaeche(), 5);
    EXPECT_EQ(y->at(1)->Teil(), 2);
}

TEST_F(SplitTest, TypedAreasAreKeptInsideTheTotal)
{
    struct Case {
        bool first;
        double typed, want1, want2;
    } cases[] = {{true, 12, 10, 0}, {false, 12, 10, 0}, {false, 10, 10, 0}, {true, 3.5, 3.5, 6.5}, {false, 3.5, 6.5, 3.5}};
    for (const Case& c : cases) {
        SplitModel m;
        m.SetField(field);
        c.first ? m.leaveTeil1(c.typed) : m.leaveTeil2(c.typed);
        EXPECT_DOUBLE_EQ(m.teil1(), c.want1) << c.first << " " << c.typed;
        EXPECT_DOUBLE_EQ(m.teil2(), c.want2) << c.first << " " << c.typed;
        EXPECT_EQ(m.trackPos(), int(std::lround(c.want1 * 10000)));
    }
}

TEST_F(SplitTest, MovedSharesGoToTheNewPartWithItsPartNumber)
{
    share("Nord", "1", 6);
    share("Nord", "2", 4);
    SplitModel m;
    m.SetField(field);
    // With shares the parcel panel is used, and part 1 starts with their sum, 6 + 4 = 10.
    EXPECT_TRUE(m.parcelPanel());
    EXPECT_DOUBLE_EQ(m.teil1(), 10);
    // Index 1 is the 4 ha share, so part 1 keeps 6 and part 2 gets 4.
    m.moveToSecond({1});
    EXPECT_DOUBLE_EQ(m.teil1(), 6);
    EXPECT_DOUBLE_EQ(m.teil2(), 4);
    EXPECT_DOUBLE_EQ(m.summe2(), 4);
    QString msg;
    TSchlag5* part = m.Apply(*year, &msg);
    ASSERT_NE(part, nullptr);
    TOSchlaege* y = reload();
    ASSERT_EQ(y->Count(), 2);
    ASSERT_EQ(y->at(0)->Fluren.Count(), 1);
    EXPECT_EQ(y->at(0)->Fluren[0]->Flurstueck(), "1");
    ASSERT_EQ(y->at(1)->Fluren.Count(), 1);
    EXPECT_EQ(y->at(1)->Fluren[0]->Flurstueck(), "2");
    EXPECT_EQ(y->at(1)->Fluren[0]->Teil(), 2);
    EXPECT_DOUBLE_EQ(y->at(1)->Flaeche(), 4);
}

TEST_F(SplitTest, MovingAllBackMergesTheSameParcel)
{
    share("Nord", "1", 6);
    share("Nord", "2", 4);
    SplitModel m;
    m.SetField(field);
    // Divides the 6 ha share. Typing 4 for the first portion leaves 2. teilen puts the 4 on part 1
    // beside the other 4 ha share (8 in all) and the 2 on part 2. Moving everything back joins the
    // 2 with its 4 into one 6 ha share again.
    ASSERT_TRUE(m.beginDivide(0));
    m.leaveSplit1(4);
    EXPECT_DOUBLE_EQ(m.split2(), 2);
    m.teilen();
    ASSERT_EQ(m.first().Count(), 2);
    ASSERT_EQ(m.second().Count(), 1);
    EXPECT_DOUBLE_EQ(m.first()[0]->Flaeche(), 4);
    EXPECT_DOUBLE_EQ(m.second()[0]->Flaeche(), 2);
    EXPECT_DOUBLE_EQ(m.teil1(), 8);
    EXPECT_DOUBLE_EQ(m.teil2(), 2);
    m.moveAllToFirst();
    ASSERT_EQ(m.first().Count(), 2);
    EXPECT_DOUBLE_EQ(m.first()[0]->Flaeche(), 6);
    EXPECT_DOUBLE_EQ(m.teil2(), 0);
    m.moveToSecond({0, 1});
    EXPECT_EQ(m.first().Count(), 0);
    EXPECT_DOUBLE_EQ(m.teil2(), 10);
}

TEST_F(SplitTest, DividingProposesThePortionForTheWantedArea)
{
    share("Nord", "1", 6);
    share("Nord", "2", 4);
    SplitModel m;
    m.SetField(field);
    m.leaveTeil2(2.5);
    // The wanted part-2 area of 2.5 is proposed for the divided 6 ha share, leaving 3.5. The text
    // is built from the share's Gemarkung, Flur and Flurstück.
    ASSERT_TRUE(m.beginDivide(0));
    EXPECT_EQ(m.divideText(), "Nord  3/ 1");
    EXPECT_DOUBLE_EQ(m.split1(), 3.5);
    EXPECT_DOUBLE_EQ(m.split2(), 2.5);
    m.leaveSplit2(9); // above share + partner: cut
    EXPECT_DOUBLE_EQ(m.split2(), 6);
    EXPECT_DOUBLE_EQ(m.split1(), 0);
}

TEST_F(SplitTest, ATooSmallPartIsReportedAndChangesNothing)
{
    share("Nord", "1", 6);
    share("Nord", "2", 4);
    SplitModel m;
    m.SetField(field);
    QString msg;
    // All shares are still on part 1, so part 2 would be empty; Apply refuses and the year and the
    // shares stay as they were.
    EXPECT_EQ(m.Apply(*year, &msg), nullptr);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(year->Count(), 1);
    EXPECT_EQ(field->Fluren.Count(), 2);
}

TEST_F(SplitTest, SplitSharesPartAreasTransportTimeAndCarriesMinutes)
{
    auto op = std::make_unique<toArb>(aERN, false, 1, 7, kYear);
    op->setBelegt(true);
    op->setTeilflaeche(true);
    op->setTFGroesse(4);
    op->setStunden(3);
    op->setMinuten(19); // 199 min × 0.6 = 119.4 -> 1 h 59; × 0.4 = 79.6 -> 1 h 20
    op->setStunden2(1);
    op->setMinuten2(40); // 100 min -> 60 / 40
    field->Arbeiten.Add(std::move(op));
    auto op2 = std::make_unique<toArb>(aBBA, false, 1, 7, kYear);
    op2->setBelegt(true);
    op2->setStunden(1);
    op2->setMinuten(39); // 99 min × 0.6 = 59.4 -> 0:59, × 0.4 = 39.6 -> 0:40
    field->Arbeiten.Add(std::move(op2));
    // Split(2, 6, 4) divides by 6 : 4, so each work record's part area and times go 0.6 to the
    // kept field and 0.4 to the new part, with minutes rounded on each side.
    auto part = field->Split(2, 6, 4);
    ASSERT_NE(part, nullptr);
    const toArb* a = field->Arbeiten[0];
    const toArb* b = part->Arbeiten[0];
    EXPECT_DOUBLE_EQ(a->TFGroesse(), 0.6 * 4);
    EXPECT_DOUBLE_EQ(b->TFGroesse(), 0.4 * 4);
    EXPECT_EQ(a->Stunden(), 1);
    EXPECT_EQ(a->Minuten(), 59);
    EXPECT_EQ(b->Stunden(), 1);
    EXPECT_EQ(b->Minuten(), 20);
    EXPECT_EQ(a->Stunden2(), 1);
    EXPECT_EQ(a->Minuten2(), 0);
    EXPECT_EQ(b->Stunden2(), 0);
    EXPECT_EQ(b->Minuten2(), 40);
    EXPECT_DOUBLE_EQ(field->Arbeiten[1]->TFGroesse(), 6); // whole-field line: R × field area
    // 59.6 minutes round to 60: one hour, not 0 h 60 min.
    auto f2 = std::make_unique<TSchlag5>(8, kYear, 1);
    f2->setFlaeche(1);
    auto op4 = std::make_unique<toArb>(aBBA, false, 1, 8, kYear);
    op4->setMinuten(149); // × 0.4 = 59.6
    f2->Arbeiten.Add(std::move(op4));
    // f2 covers only 1 ha, yet the same 6 : 4 arguments give the same 0.4 share, so the ratio
    // comes from the areas passed, not from the field.
    auto p2 = f2->Split(2, 6, 4);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->Arbeiten[0]->Stunden(), 1);
    EXPECT_EQ(p2->Arbeiten[0]->Minuten(), 0);
}

} // namespace
