/*
 * Exercises the field record TSchlag5 through its public methods: the small accessors and the key
 * limit, Duplicate, Split, and the working and parcel copies with their write-back. The two
 * helpers at the top add occupied operation lines to a field and read back operation names in list
 * order, so each test states an expected order as a plain list of names. A working copy only
 * changes the original once it is passed back through WriteBackWorkingCopy. The tests check what
 * the copy adds (headings, empty lines, groups) and what is dropped on the way back.
 */
#include "core/store/field_record.h"
#include "store_test_util.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kw;

namespace {
// Keys the operation to the field's part, number and harvest year and marks it occupied, unlike
// the empty lines a working copy adds; zeilentyp 0 is used for main lines and 1 for a further
// line.
toArb* addOp(TSchlag5& f, int art, double datum, int zeilentyp = 0, const char* name = "")
{
    auto op = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
    op->setBelegt(true);
    op->setDatum(datum);
    op->setZeilentyp(std::uint8_t(zeilentyp));
    op->setBezeichnung(QString::fromUtf8(name));
    // The field's list takes ownership, and the pointer it returns lets a test keep editing the
    // operation (group, note, time) after adding it.
    return f.Arbeiten.Add(std::move(op));
}

// Headings and empty lines have no Bezeichnung, so they show up as empty strings in the expected
// lists.
QStringList names(const TArbeiten& l)
{
    QStringList r;
    for (const auto& op : l)
        r << op->Bezeichnung();
    return r;
}
} // namespace

TEST(FieldRecord, CaptionAndSmallAccessors)
{
    TSchlag5 f(12, 2024, 2);
    f.setName(QStringLiteral("Mühlenfeld"));
    // The expected text fixes the exact padding of part, year and number, including the run of
    // spaces before the 12.
    EXPECT_EQ(f.Caption(), QStringLiteral("Mühlenfeld   Teil: 2   Jahr: 2024    Nr.:    12"));
    f.SetVorfrucht(QStringLiteral("Wintergerste mit Zwischenfrucht"));
    // The previous crop is cut to 25 characters, so the 31-character input keeps only
    // "Wintergerste mit Zwischen".
    EXPECT_EQ(f.GetVorfrucht(), QStringLiteral("Wintergerste mit Zwischen"));
    EXPECT_EQ(f.GetVorfrucht().size(), 25);
    // SetRed switches one bit and leaves the others: 0x81 becomes 0x83 and goes back to 0x81, so
    // the red flag is the bit 0x02.
    f.setMarkierung(0x81);
    f.SetRed(true);
    EXPECT_TRUE(f.IsRed());
    EXPECT_EQ(f.Markierung(), 0x83);
    f.SetRed(false);
    EXPECT_EQ(f.Markierung(), 0x81);
    // 65536 does not fit the key and throws instead of wrapping around.
    EXPECT_THROW(f.SetKeys(1, 65536, 2024), std::out_of_range);
}

TEST(FieldRecord, DuplicateCopiesTheRecordButNotTheLists)
{
    TSchlag5 f(4, 2024, 1);
    f.setName(QStringLiteral("Hofkoppel"));
    // The byte has no accessor, so it shows that Duplicate copies the whole raw record, reserved
    // bytes included.
    f.raw[100] = 0x5A; // reserved
    addOp(f, aBBA, 45000);
    f.Fluren.Add(std::make_unique<toFlur>(2024, 1, 4));
    auto d = f.Duplicate();
    EXPECT_EQ(d->raw, f.raw);
    EXPECT_EQ(d->Arbeiten.Count(), 0);
    EXPECT_EQ(d->Fluren.Count(), 0);
}

TEST(FieldRecord, SplitDividesAreaAndWorkingTime)
{
    TSchlag5 f(5, 2024, 1);
    f.setFlaeche(10.0);
    toArb* op = addOp(f, aBBA, 45000);
    op->setStunden(3);
    op->setMinuten(20);
    // Working time 3:20 is 200 minutes; divided 6:4 it gives 120 minutes (2:00) for the original
    // and 80 minutes (1:20) for the part, and TFGroesse divides the same way. The field areas are
    // then read as the fractions 6/10 and 4/10.
    auto part = f.Split(2, 6, 4);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Teil(), 2);
    EXPECT_DOUBLE_EQ(op->TFGroesse(), 6.0);
    EXPECT_EQ(op->Stunden(), 2);
    EXPECT_EQ(op->Minuten(), 0);
    // The moved share of the operation belongs to the new part and carries part number 2.
    ASSERT_EQ(part->Arbeiten.Count(), 1);
    const toArb* c = part->Arbeiten[0];
    EXPECT_DOUBLE_EQ(c->TFGroesse(), 4.0);
    EXPECT_EQ(c->Stunden(), 1);
    EXPECT_EQ(c->Minuten(), 20);
    EXPECT_EQ(c->Teil(), 2);
    EXPECT_DOUBLE_EQ(f.Flaeche(), 0.6);
    EXPECT_DOUBLE_EQ(part->Flaeche(), 0.4);
}

TEST(FieldRecord, SplitWithoutAreaFailsAndLogs)
{
    kw::test::ErrorLog log;
    TSchlag5 f(5, 2024, 1);
    f.setName(QStringLiteral("Anger"));
    // With no area there is nothing to divide, so Split returns an empty result and logs the
    // field's name.
    EXPECT_FALSE(f.Split(2, 0, 0));
    EXPECT_TRUE(log.contains(QStringLiteral("Schlag Teilen Anger")));
}

TEST(FieldRecord, SortedWorkingCopyOfAnEmptyFieldHasHeadingsAndEmptyLines)
{
    TSchlag5 f(1, 2024, 1);
    // false asks for the copy sorted by kind; even an empty field gets one heading and one empty
    // line for each of six kinds, 12 lines in all.
    auto copy = f.GetWorkingCopy(false);
    ASSERT_EQ(copy->Arbeiten.Count(), 12);
    // Kind 3 is the one kind with no section in the sorted copy.
    const int kinds[] = {0, 1, 2, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        const toArb* head = copy->Arbeiten[2 * i];
        const toArb* empty = copy->Arbeiten[2 * i + 1];
        EXPECT_EQ(head->Art(), kinds[i]);
        EXPECT_TRUE(head->Kopfzeile());
        EXPECT_EQ(empty->Art(), kinds[i]);
        EXPECT_FALSE(empty->Kopfzeile());
        EXPECT_FALSE(empty->Belegt());
    }
}

TEST(FieldRecord, WriteBackDropsHeadingsAndEmptyLinesAndOrdersByKind)
{
    TSchlag5 f(1, 2024, 1);
    addOp(f, aERN, 45100, 0, "Ernte");
    addOp(f, aBBA, 45000, 0, "Pflug");
    addOp(f, aGRD, 45010, 0, "KAS");
    // true asks for the chronological copy.
    auto copy = f.GetWorkingCopy(true);
    // Heading, three lines sorted by date, empty line.
    ASSERT_EQ(copy->Arbeiten.Count(), 5);
    EXPECT_EQ(names(copy->Arbeiten), (QStringList{"", "Pflug", "KAS", "Ernte", ""}));
    copy->setName(QStringLiteral("Neu"));
    // Write-back takes over record fields such as the name and the occupied lines only, and stores
    // those lines by kind.
    copy->WriteBackWorkingCopy(f);
    EXPECT_EQ(f.Name(), QStringLiteral("Neu"));
    EXPECT_EQ(names(f.Arbeiten), (QStringList{"Pflug", "KAS", "Ernte"}));
}

TEST(FieldRecord, KindThreeSurvivesTheSortedWorkingCopy)
{
    TSchlag5 f(1, 2024, 1);
    addOp(f, aBBA, 45000, 0, "Grubber");
    addOp(f, aGRD3, 45005, 0, "Altdüngung");
    addOp(f, aPFS, 45020, 0, "Herbizid");
    // The kind 3 line is held out of the sorted copy rather than shown, yet write-back puts it
    // back between the other kinds, so no line is lost.
    auto copy = f.GetWorkingCopy(false);
    for (const auto& op : copy->Arbeiten)
        EXPECT_NE(op->Art(), aGRD3);
    copy->WriteBackWorkingCopy(f);
    EXPECT_EQ(names(f.Arbeiten), (QStringList{"Grubber", "Altdüngung", "Herbizid"}));
}

TEST(FieldRecord, SortedCopyGathersKindsFromAnUngroupedList)
{
    TSchlag5 f(1, 2024, 1);
    // The two fertiliser lines are apart in the stored list; after the round trip they sit
    // together behind Pflug.
    addOp(f, aGRD, 45010, 0, "KAS");
    addOp(f, aBBA, 45000, 0, "Pflug");
    addOp(f, aGRD, 45030, 0, "ASS");
    auto copy = f.GetWorkingCopy(false);
    copy->WriteBackWorkingCopy(f);
    EXPECT_EQ(names(f.Arbeiten), (QStringList{"Pflug", "KAS", "ASS"}));
}

TEST(FieldRecord, ChronologicalCopyPutsMainLineFirstAndNotesBehindTheirGroup)
{
    TSchlag5 f(1, 2024, 1);
    // The further line (zeilentyp 1) and the main line share date and group; the main line comes
    // first in the copy even though the further line was stored first.
    toArb* further = addOp(f, aGRD, 45010, 1, "Kieserit");
    further->setGruppe(0.25);
    toArb* main = addOp(f, aGRD, 45010, 0, "KAS");
    main->setGruppe(0.25);
    toArb* early = addOp(f, aBBA, 45000, 0, "Pflug");
    early->setGruppe(0.5);
    toArb* note = addOp(f, aBBA, 0, 0, "");
    note->setNotiz(true);
    note->setNotiztext(QStringLiteral("nass"));
    toArb* note2 = addOp(f, aBBA, 45200, 0, "");
    note2->setNotiz(true);
    auto copy = f.GetWorkingCopy(true);
    QStringList order;
    // Starts at 1 and stops before the last line, skipping the heading and the trailing empty
    // line.
    for (int i = 1; i + 1 < copy->Arbeiten.Count(); ++i)
        order << (copy->Arbeiten[i]->Notiz() ? QStringLiteral("Notiz") : copy->Arbeiten[i]->Bezeichnung());
    // Both notes take the group of "Pflug" + 1, so both belong behind "Pflug", in their stored order,
    // whatever their own dates say.
    EXPECT_EQ(order, (QStringList{"Pflug", "Notiz", "Notiz", "KAS", "Kieserit"}));
    // Index 0 is the heading and index 1 is Pflug, so indices 2 and 3 are the two notes, each with
    // group 0.5 + 1 = 1.5.
    EXPECT_EQ(copy->Arbeiten[2]->Notiztext(), QStringLiteral("nass"));
    EXPECT_DOUBLE_EQ(copy->Arbeiten[2]->Gruppe(), 1.5);
    EXPECT_DOUBLE_EQ(copy->Arbeiten[3]->Gruppe(), 1.5);
}

TEST(FieldRecord, ParcelCopyRoundTrip)
{
    TSchlag5 f(1, 2024, 1);
    auto s = std::make_unique<toFlur>(2024, 1, 1);
    s->setFlurstueck(QStringLiteral("12/3"));
    f.Fluren.Add(std::move(s));
    auto copy = f.GetParcelCopy();
    ASSERT_EQ(copy->Fluren.Count(), 1);
    // Edits made on the copy, a changed area and one more share, reach the field only through
    // WriteBackParcelCopy, while untouched values such as the parcel number stay.
    copy->Fluren[0]->setFlaeche(2.5);
    copy->Fluren.Add(std::make_unique<toFlur>(2024, 1, 1));
    copy->WriteBackParcelCopy(f);
    ASSERT_EQ(f.Fluren.Count(), 2);
    EXPECT_DOUBLE_EQ(f.Fluren[0]->Flaeche(), 2.5);
    EXPECT_EQ(f.Fluren[0]->Flurstueck(), QStringLiteral("12/3"));
}

TEST(FieldRecord, ChronologicalCopyPutsANoteBehindTheOperationItWasWrittenAfter)
{
    // Stored by kind: the note written after the fertilisation (group 0.3 + 1) has no date of its own.
    TSchlag5 f(1, 2024, 1);
    // Stored order is Pflug, KAS, note, Herbizid. By date the lines run 45000, 45030, 45060, and
    // the note, with group 1.3, follows KAS, whose group is 0.3.
    addOp(f, aBBA, 45000, 0, "Pflug")->setGruppe(0.7);
    addOp(f, aGRD, 45060, 0, "KAS")->setGruppe(0.3);
    toArb* note = addOp(f, aGRD, 0, 0, "");
    note->setNotiz(true);
    note->setGruppe(0.3 + 1.0);
    addOp(f, aPFS, 45030, 0, "Herbizid")->setGruppe(0.1);
    auto copy = f.GetWorkingCopy(true);
    QStringList order;
    for (int i = 1; i + 1 < copy->Arbeiten.Count(); ++i)
        order << (copy->Arbeiten[i]->Notiz() ? QStringLiteral("Notiz") : copy->Arbeiten[i]->Bezeichnung());
    EXPECT_EQ(order, (QStringList{"Pflug", "Herbizid", "KAS", "Notiz"}));
}
