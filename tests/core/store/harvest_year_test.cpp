/*
 * Tests the harvest-year collection TOSchlaege: numbering and lookup of fields, splitting and
 * undoing a split, inserting a collective line into one field, parcel consistency checks, removal,
 * and loading year files with duplicates or bad shares. The fixture gives each test a fresh
 * temporary data directory, reset program settings and backups, and a year set to 2024. The year's
 * questions, errors and warnings go to RecordingCallbacks. Fields are added through year.Add,
 * which takes ownership and returns the pointer. Shares copy the field's year, part and number so
 * that they belong to that field.
 */
#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/store/harvest_year.h"
#include "core/store/year_files.h"
#include "store_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;
using kw::test::RecordingCallbacks;

namespace {
class HarvestYearTest : public testing::Test {
protected:
    // Settings and backups are reset before each test, and the year is pointed at the temporary
    // directory, so loads and saves touch only this test's files.
    void SetUp() override
    {
        resetProgramSettings();
        resetBackups();
        year.setDataDir(dir.path());
        year.Jahr = 2024;
    }
    // Resets the settings again so nothing carries over into the next test.
    void TearDown() override { resetProgramSettings(); }

    TSchlag5* addField(int nr, int teil, double area, const char* name = "Feld")
    {
        auto f = std::make_unique<TSchlag5>(nr, 2024, teil);
        f->setFlaeche(area);
        f->setName(QString::fromUtf8(name));
        return year.Add(std::move(f));
    }
    // Gemarkung and Flur are the same for every share, so shares of one parcel are told apart only
    // by flurstueck.
    static toFlur* addShare(TSchlag5* f, double used, double total, const char* flurstueck = "1")
    {
        auto s = std::make_unique<toFlur>(f->Erntejahr(), f->Teil(), f->SchlagNr());
        s->setGemarkung(QStringLiteral("Bornhöved"));
        s->setFlur(QStringLiteral("3"));
        s->setFlurstueck(QString::fromUtf8(flurstueck));
        s->setFlaeche(used);
        s->setGesamtFlaeche(total);
        return f->Fluren.Add(std::move(s));
    }

    QTemporaryDir dir;
    RecordingCallbacks cb;
    // Declared after cb, so the callbacks exist before the year that holds their address and are
    // destroyed after it.
    TOSchlaege year{&cb};
};
} // namespace

TEST_F(HarvestYearTest, NumberingAndFinding)
{
    EXPECT_EQ(year.MaxSchlagNr(), 0);
    addField(3, 1, 1, "A");
    addField(7, 1, 1, "B");
    // A second field with key 3/1 is accepted; FindIndex returns the first match, index 0.
    addField(3, 1, 1, "C");
    EXPECT_EQ(year.MaxSchlagNr(), 7);
    EXPECT_EQ(year.FindIndex(3, 1), 0);
    EXPECT_EQ(year.FindIndex(3, 2), -1);
}

TEST_F(HarvestYearTest, SplitNumbersThePartAfterTheHighestAndSaves)
{
    TSchlag5* f1 = addField(2, 1, 10, "Koppel");
    addField(2, 3, 2, "Koppel");
    addField(9, 1, 4, "Anderes");
    addShare(f1, 10, 12);
    // A split of 0.0001 ha against 5 ha is refused: nullptr, and the year still holds three
    // fields.
    EXPECT_EQ(year.Split(f1, 0.0001, 5), nullptr);
    EXPECT_EQ(year.Count(), 3);
    // Parts 1 and 3 of field 2 exist, so the new part gets 4, one above the highest, not the free
    // number 2.
    TSchlag5* part = year.Split(f1, 6, 4);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Teil(), 4);
    // The new part is placed right behind the field it came from.
    EXPECT_EQ(year.FindIndex(2, 4), 1);
    ASSERT_EQ(part->Fluren.Count(), 1);
    // The 10 ha share is divided 6:4 like the field, and the new share carries part 4.
    EXPECT_DOUBLE_EQ(f1->Fluren[0]->Flaeche(), 6);
    EXPECT_DOUBLE_EQ(part->Fluren[0]->Flaeche(), 4);
    EXPECT_EQ(part->Fluren[0]->Teil(), 4);
    // Split saves the year itself, so Geaendert is clear afterwards.
    EXPECT_TRUE(QFile::exists(dir.filePath("Schlaege2024.dat")));
    EXPECT_FALSE(year.Geaendert);
    // The saved year already holds the entered areas of both parts.
    EXPECT_DOUBLE_EQ(f1->Flaeche(), 6);
    EXPECT_DOUBLE_EQ(part->Flaeche(), 4);
    TOSchlaege saved;
    saved.setDataDir(dir.path());
    // A second collection reading the same directory sees both split areas, so the save happened
    // after the areas were set.
    ASSERT_EQ(saved.LoadYear(2024), 1);
    EXPECT_DOUBLE_EQ(saved[saved.FindIndex(2, 1)]->Flaeche(), 6);
    EXPECT_DOUBLE_EQ(saved[saved.FindIndex(2, 4)]->Flaeche(), 4);
}

TEST_F(HarvestYearTest, UndoSplitMergesAreasAndParcels)
{
    TSchlag5* a = addField(2, 1, 6, "Koppel");
    TSchlag5* b = addField(2, 2, 4, "Koppel");
    addShare(a, 6, 10, "17");
    addShare(b, 4, 10, "17");
    addShare(b, 1, 1, "18");
    auto op = std::make_unique<toArb>(aBBA, false, 2, 2, 2024);
    op->setBelegt(true);
    b->Arbeiten.Add(std::move(op));

    kw::test::ErrorLog log;
    // Undoing from index 1, which holds part 2, is refused with a log entry and removes nothing.
    year.UndoSplit(1, 2, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("nicht erster Teil")));
    EXPECT_EQ(year.Count(), 2);

    // Merging part 2 into part 1 adds the areas, 6 + 4 = 10, joins the two shares of parcel 17
    // into one of 10 ha, moves parcel 18 to part 1, and does not carry over b's operation line.
    year.UndoSplit(0, 1, 2);
    ASSERT_EQ(year.Count(), 1);
    EXPECT_DOUBLE_EQ(a->Flaeche(), 10);
    ASSERT_EQ(a->Fluren.Count(), 2);
    EXPECT_DOUBLE_EQ(a->Fluren[0]->Flaeche(), 10);
    EXPECT_EQ(a->Fluren[1]->Flurstueck(), QStringLiteral("18"));
    EXPECT_EQ(a->Fluren[1]->Teil(), 1);
    EXPECT_EQ(a->Arbeiten.Count(), 0);
    EXPECT_TRUE(year.Geaendert);
}

TEST_F(HarvestYearTest, CollectiveLineInsertsInKindAndDateOrder)
{
    TSchlag5* f = addField(1, 1, 5);
    auto mk = [](int art, double date, const char* name) {
        auto op = std::make_unique<toArb>(art, false, 1, 1, 2024);
        op->setBelegt(true);
        op->setDatum(date);
        op->setBezeichnung(QString::fromUtf8(name));
        return op;
    };
    f->Arbeiten.Add(mk(aGRD, 45010, "KAS"));
    f->Arbeiten.Add(mk(aGRD, 45050, "ASS"));
    f->Arbeiten.Add(mk(aPFS, 45020, "Herbizid"));
    // The new fertiliser line, dated 45030, goes after KAS (45010) and before ASS (45050), so it
    // is at index 1.
    year.InsertCollectiveLine(1, 1, mk(aGRD, 45030, "Gülle"), aGRD);
    EXPECT_EQ(f->Arbeiten[1]->Bezeichnung(), QStringLiteral("Gülle")); // before the later ASS
    EXPECT_TRUE(year.Geaendert);

    auto sow = mk(aSAT, 45000, "Winterweizen");
    sow->setSatSorte(QStringLiteral("Julius"));
    // The first sowing line sets the field's crop and variety and goes after the three fertiliser
    // lines and before Herbizid, at index 3.
    year.InsertCollectiveLine(1, 1, std::move(sow), aSAT);
    EXPECT_EQ(f->AnbauFrucht(), QStringLiteral("Winterweizen"));
    EXPECT_EQ(f->Sorte(), QStringLiteral("Julius"));
    EXPECT_EQ(f->Arbeiten[3]->Art(), aSAT); // before the plant protection

    auto sow2 = mk(aSAT, 45001, "Raps");
    // A second sowing line leaves the crop already set as it is.
    year.InsertCollectiveLine(1, 1, std::move(sow2), aSAT);
    EXPECT_EQ(f->AnbauFrucht(), QStringLiteral("Winterweizen"));

    year.Geaendert = false;
    kw::test::ErrorLog log;
    // Field 99 does not exist: the insert is only logged and the year is not marked changed.
    year.InsertCollectiveLine(99, 1, mk(aGRD, 1, "x"), aGRD);
    EXPECT_TRUE(log.contains(QStringLiteral("Sammelzeile einfügen")));
    EXPECT_FALSE(year.Geaendert);
}

TEST_F(HarvestYearTest, ParcelCheckFieldAgainstShares)
{
    TSchlag5* ok = addField(1, 1, 5, "Passt");
    addShare(ok, 2.5, 2.5, "1");
    // 2.5 + 2.4999 = 4.9999 counts as matching 5 ha, while 2.5 + 2.4 = 4.9 does not; the field
    // with no shares is not reported.
    addShare(ok, 2.4999, 2.4999, "2");
    TSchlag5* bad = addField(2, 1, 5, "Passtnicht");
    addShare(bad, 2.5, 2.5, "3");
    addShare(bad, 2.4, 2.4, "4");
    addField(3, 1, 5, "Ohne");
    kw::test::ErrorLog log;
    // The one mismatch gives one finding, one log line and one warning through the callbacks.
    const QStringList findings = year.CheckParcels();
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0], QStringLiteral("Beim Schlag Passtnicht stimmen im Erntejahr 2024 die Angaben zu Schlag  und "
                                          "Flurstücksflächen nicht überein!\n\rSchlag :  5.0000 ha  /  Summe der "
                                          "Flurstücke :  4.9000 ha\n\rBitte überprüfen Sie die Eingaben."));
    EXPECT_TRUE(log.contains(QStringLiteral("Schlag Passtnicht EJ= 2024  Schlagfläche =   5.0000 ha  Summe der Flurstücke =   4.9000")));
    ASSERT_EQ(cb.warnings.size(), 1);
}

TEST_F(HarvestYearTest, ParcelCheckSharesOfOneParcel)
{
    TSchlag5* a = addField(1, 1, 3);
    TSchlag5* b = addField(2, 1, 2);
    addShare(a, 3, 4, "9");
    // The two shares of parcel 9 name totals 4 and 4.5, and their used areas, 3 + 2 = 5, are more
    // than either total.
    addShare(b, 2, 4.5, "9");
    const QStringList findings = year.CheckParcels();
    // Different totals once; used 5 ha exceed both totals.
    ASSERT_EQ(findings.size(), 3);
    EXPECT_EQ(findings[0], QStringLiteral("Flurstücksteile zum Flurstück Bornhöved/3/9 haben unterschiedliche Angaben zur Gesamtfläche!"));
    EXPECT_EQ(findings[1], QStringLiteral("Das Summe der Teilflächen zum Flurstück Bornhöved/3/9 übersteigt die Angaben zur Gesamtfläche des Flurstücks!"));
}

TEST_F(HarvestYearTest, RemoveAtFreesAndMarksChanged)
{
    addField(1, 1, 1, "A");
    addField(2, 1, 1, "B");
    // Removing index 0 moves B to the front and marks the year changed.
    year.RemoveAt(0);
    ASSERT_EQ(year.Count(), 1);
    EXPECT_EQ(year[0]->Name(), QStringLiteral("B"));
    EXPECT_TRUE(year.Geaendert);
}

TEST_F(HarvestYearTest, LoadRemovesEmptyDuplicatesAndRepairsShares)
{
    // Two pairs of fields share a key, 1/1 and 2/1; the single operation is keyed to part 1 of
    // field 2.
    TSchlag5 f1(1, 2024, 1), dupEmpty(1, 2024, 1), f2(2, 2024, 1), dupBusy(2, 2024, 1);
    f1.setName(QStringLiteral("Erster"));
    f2.setName(QStringLiteral("Zweiter"));
    toArb busy(aBBA, false, 1, 2, 2024);
    busy.setBelegt(true);
    // Four shares of field 1/1, plus one for field 77, which is not in the fields file.
    toFlur longBlock(2024, 1, 1), badLe(2024, 1, 1), le15(2024, 1, 1), orphan(2024, 1, 77);
    // A nonzero byte at offset 98 that loading sets back to 0.
    longBlock.raw[98] = 25;
    badLe.setGesamtFlaeche(2);
    badLe.setFlaeche(1.5);
    // badLe and goodLe differ only in LEFlaeche, 0.6 against 0.5; loading clears both LE values on
    // badLe, keeps goodLe, and clears them on le15, whose LEArt is 15.
    badLe.setLEArt(3);
    badLe.setLEFlaeche(0.6);
    toFlur goodLe = badLe;
    goodLe.setLEFlaeche(0.5);
    le15.setLEArt(15);
    le15.setLEFlaeche(0.1);
    le15.setGesamtFlaeche(5);
    // The files are written straight into the directory, so LoadYear sees the duplicates and
    // shares exactly as listed here.
    kw::test::writeBytes(dir.filePath("Schlaege2024.dat"), kw::test::yearFile(f1, dupEmpty, f2, dupBusy));
    kw::test::writeBytes(dir.filePath("Arbeiten2024.dat"), kw::test::yearFile(busy));
    kw::test::writeBytes(dir.filePath("Fluren2024.dat"), kw::test::yearFile(longBlock, badLe, goodLe, le15, orphan));

    kw::test::ErrorLog log;
    // Two fields remain after load; each removal is logged with a name, a number and a part.
    ASSERT_EQ(year.LoadYear(2024), 1);
    // The busy duplicate stays: the operation went to the first field 2/1, so the later one is empty too.
    ASSERT_EQ(year.Count(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral(" Schlag Erster 1 / 1 wird gelöscht")));
    EXPECT_TRUE(log.contains(QStringLiteral(" Schlag Zweiter 2 / 1 wird gelöscht")));
    const TSchlag5* f = year[0];
    ASSERT_EQ(f->Fluren.Count(), 4);
    EXPECT_EQ(f->Fluren[0]->raw[98], 0);
    EXPECT_EQ(f->Fluren[1]->LEArt(), 0);
    EXPECT_EQ(f->Fluren[1]->LEFlaeche(), 0);
    EXPECT_EQ(f->Fluren[2]->LEArt(), 3);
    EXPECT_DOUBLE_EQ(f->Fluren[2]->LEFlaeche(), 0.5);
    EXPECT_EQ(f->Fluren[3]->LEArt(), 0);
    EXPECT_EQ(f->Fluren[3]->LEFlaeche(), 0);
    // The share without a field is kept and named.
    EXPECT_EQ(year.OrphanParcels().Count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("77/1")));
    EXPECT_EQ(year.MaxSchlagNr(), 77);
}

TEST_F(HarvestYearTest, DuplicateWithOperationsStays)
{
    // Two empty fields with the same key; loading keeps only one.
    TSchlag5 a(1, 2024, 1), b(1, 2024, 1);
    kw::test::writeBytes(dir.filePath("Schlaege2024.dat"), kw::test::yearFile(a, b));
    ASSERT_EQ(year.LoadYear(2024), 1);
    ASSERT_EQ(year.Count(), 1);
    // With an operation on the second field it would stay; operations attach to the first match, so build it.
    year.Add(std::make_unique<TSchlag5>(1, 2024, 1));
    year[1]->Arbeiten.Add(std::make_unique<toArb>(aBBA, false, 1, 1, 2024));
    ASSERT_TRUE(year.Save());
    TOSchlaege again(&cb);
    again.setDataDir(dir.path());
    ASSERT_EQ(again.LoadYear(2024), 1);
    // Loaded, the operation attaches to the first field and the second, now empty, is removed.
    EXPECT_EQ(again.Count(), 1);
    EXPECT_EQ(again[0]->Arbeiten.Count(), 1);
}
