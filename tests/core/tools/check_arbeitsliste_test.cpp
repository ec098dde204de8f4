// The check list on a small year written to a temporary folder: view texts, keys out of range, deleting
// with "No", storing twice, a failed store that leaves the files intact, keys that move an operation.

#include "../store/store_test_util.h"
#include "core/base/program_settings.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"
#include "core/tools/check_arbeitsliste.h"
#include "core/tools/datensicherung.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;
using Liste = CheckArbeitsliste;

namespace {

// Builds a 2005 year in a temporary data folder, saves it and loads it into a fresh store, then
// drives CheckArbeitsliste over that store. SetUp points the program settings at the folder,
// writes the year through a separate writer, and reload replaces store with a new one that loads
// everything, so each test starts from the files on disk. Each test builds a list on the store and
// calls Start before it reads Links and Rechts or changes keys. Store writes the year and reports
// numbered .bak copies, and a reload after Store shows what reached the files.
class CheckListTest : public ::testing::Test {
protected:
    // The folder is removed with the fixture, so each test gets its own data directory.
    QTemporaryDir tmp;
    kw::test::RecordingCallbacks callbacks;
    std::unique_ptr<tGesamt_Schlagdaten> store;

    void SetUp() override
    {
        // Settings are reset first so values from earlier tests do not carry over; DatenDir ends
        // with a slash.
        resetProgramSettings();
        programSettings().DatenDir = tmp.path() + QLatin1Char('/');
        programSettings().Bak = false;
        // Year 2005: "Acker" with three operations and a share, a field without name, "Wiese".
        auto year = std::make_unique<TOSchlaege>(&callbacks);
        year->Jahr = 2005;
        auto acker = std::make_unique<TSchlag5>(1, 2005, 1);
        acker->setName(QStringLiteral("Acker"));
        acker->setFlaeche(2.5);
        // Makes an occupied operation of kind art for field nr in 2005, dated 14 March 2005. Its
        // quantity and group show up in the left list: menge 1 appears as "  1.0" and gruppe 0.25
        // appears as "0.250000".
        auto op = [](int art, int nr, const char* name, double menge, double gruppe) {
            auto a = std::make_unique<toArb>(art, false, 1, nr, 2005);
            a->setBelegt(true);
            a->setBezeichnung(QString::fromUtf8(name));
            a->setMenge(menge);
            a->setGruppe(gruppe);
            a->setDatum(DateToDouble(QDate(2005, 3, 14)));
            return a;
        };
        acker->Arbeiten.Add(op(aBBA, 1, "Pflug", 1, 0.25));
        acker->Arbeiten.Add(op(aGRD, 1, "KAS", 2, 0.5));
        // A note with no name and quantity 0, line type 2 and the text "Regen"; the list shows it
        // as "Notiz : " followed by the text.
        auto note = op(aGRD, 1, "", 0, 1.5);
        note->setNotiz(true);
        note->setZeilentyp(2);
        note->setNotiztext(QStringLiteral("Regen"));
        acker->Arbeiten.Add(std::move(note));
        // One 2.5 ha parcel share on field 1, which the right list shows as "Feld/3/17/2".
        auto share = std::make_unique<toFlur>(2005, 1, 1);
        share->setGemarkung(QStringLiteral("Feld"));
        share->setFlur(QStringLiteral("3"));
        share->setFlurstueck(QStringLiteral("17/2"));
        share->setFlaeche(2.5);
        acker->Fluren.Add(std::move(share));
        year->Add(std::move(acker));
        // Field 2 has no name and is listed as "(Schlag)".
        auto blank = std::make_unique<TSchlag5>(2, 2005, 1);
        blank->setFlaeche(1);
        blank->Arbeiten.Add(op(aSON, 2, "Mulchen", 1, 0.75));
        year->Add(std::move(blank));
        auto wiese = std::make_unique<TSchlag5>(3, 2005, 1);
        wiese->setName(QStringLiteral("Wiese"));
        year->Add(std::move(wiese));
        // A separate writer saves the year, so the store under test reads it back from the files
        // instead of sharing these objects.
        tGesamt_Schlagdaten writer(&callbacks);
        writer.setDataDir(dir());
        writer.AddYear(std::move(year));
        ASSERT_TRUE(writer.SaveYear(2005));
        reload();
    }
    QString dir() const { return tmp.path() + QLatin1Char('/'); }
    void reload()
    {
        store = std::make_unique<tGesamt_Schlagdaten>(&callbacks);
        store->setDataDir(dir());
        // Reads every year in the folder, which replaces the state of any earlier store.
        store->LoadAll();
    }
    // Collects column c of each row; QStringList::value yields an empty string for rows with fewer
    // cells, so short rows still count.
    static QStringList col(const std::vector<Liste::Row>& rows, int c)
    {
        QStringList r;
        for (const auto& row : rows)
            r << row.cells.value(c);
        return r;
    }
};

} // namespace

// The left list holds Acker at row 0, its three operations at rows 1 to 3, an Empty row at 4, the
// unnamed field at 5 with its operation at 6, and Wiese at 8, ten rows in all. The right list
// starts with the field key and area, followed by the parcel row.
TEST_F(CheckListTest, YearViewTexts)
{
    Liste l(*store, 2005);
    l.Start();
    const auto& left = l.Links();
    ASSERT_EQ(left.size(), 10u);
    EXPECT_EQ(left[0].cells.mid(0, 3), (QStringList{"Acker", " 1", " 1"}));
    EXPECT_EQ(left[1].cells.mid(0, 6), (QStringList{"", "14.03.05  B/M", "EJ:2005 Schlag:  1/ 1", "Pflug", "  1.0", "0.250000"}));
    EXPECT_EQ(left[2].cells[4], QStringLiteral("  2.0"));
    EXPECT_EQ(left[3].cells.mid(1, 5), (QStringList{"14.03.05  D/X", "EJ:2005 Schlag:  1/ 1", "Notiz : ", "Regen", "1.500000"}));
    EXPECT_EQ(left[4].kind, Liste::RowKind::Empty);
    EXPECT_EQ(left[5].cells[0], QStringLiteral("(Schlag)"));
    EXPECT_EQ(left[6].cells[1], QStringLiteral("14.03.05  S/M"));
    EXPECT_EQ(left[8].cells[0], QStringLiteral("Wiese"));
    const auto& right = l.Rechts();
    ASSERT_GE(right.size(), 3u);
    EXPECT_EQ(right[0].cells.mid(0, 2), (QStringList{"1/1", "  2.5000 ha"}));
    EXPECT_EQ(right[1].cells.mid(0, 3), (QStringList{" 1 /  1", "Feld/3/17/2", "  2.5000"}));

    // Changing the view rebuilds the rows: Arbeiten lists only operations and Schlaege lists only
    // fields.
    l.setAnsicht(Liste::Ansicht::Arbeiten);
    EXPECT_EQ(col(l.Links(), 3), (QStringList{"Pflug", "KAS", "Notiz : ", "Mulchen"}));
    EXPECT_EQ(l.Rechts()[0].cells[0], QStringLiteral("  1 /   1 "));
    l.setAnsicht(Liste::Ansicht::Schlaege);
    EXPECT_EQ(col(l.Links(), 0), (QStringList{"Acker", "(Schlag)", "Wiese"}));
    // A kind or line type without a letter falls back to '?'.
    EXPECT_EQ(KindLetter(3), QLatin1Char('?'));
    EXPECT_EQ(LineTypeLetter(7), QLatin1Char('?'));
}

// Row 1 is an operation and reads back number 1 and year 2005. Each case is refused with its exact
// message: number 1..32767, part 0..32767, year 1980..2060, Betriebsnummer 0..65535, key 3/1
// already held by Wiese, and row 4, which is the Empty row.
TEST_F(CheckListTest, KeysOutOfRangeAreRefused)
{
    Liste l(*store, 2005);
    l.Start();
    Liste::Keys k;
    ASSERT_TRUE(l.LeftKeys(1, &k));
    EXPECT_EQ(k.nr, 1);
    EXPECT_EQ(k.jahr, 2005);
    struct Case {
        int row, nr, teil, jahr, nummer;
        const char* error;
    };
    const Case cases[] = {
        {1, 0, 1, 2005, 0, "Die Schlagnummer muss zwischen 1 und 32767 liegen."},
        {1, 40000, 1, 2005, 0, "Die Schlagnummer muss zwischen 1 und 32767 liegen."},
        {1, 1, -1, 2005, 0, "Der Teil muss zwischen 0 und 32767 liegen."},
        {1, 1, 1, 1979, 0, "Das Jahr muss zwischen 1980 und 2060 liegen."},
        {0, 1, 1, 2005, 70000, "Die Betriebsnummer muss zwischen 0 und 65535 liegen."},
        {0, 3, 1, 2005, 0, "Ein Schlag mit der Nummer 3 und dem Teil 1 ist schon vorhanden."},
        {4, 1, 1, 2005, 0, "Die Zeile 4 enth\u00E4lt keinen Schlag und keine Arbeit."},
    };
    for (const Case& c : cases) {
        QString error;
        // Keys are number, part, year, a flag and nummer; the flag set here comes back as Geparkt
        // after storing.
        EXPECT_FALSE(l.SetLeftKeys(c.row, Liste::Keys{c.nr, c.teil, c.jahr, false, c.nummer}, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    // None of the refused attempts marks the list as changed.
    EXPECT_FALSE(l.changed());
    QString error;
    // On the right side, field number 0 is refused and 3 is accepted; row 1 then shows " 3 /  1"
    // and the list counts as changed.
    EXPECT_FALSE(l.SetRightKeys(1, Liste::Keys{0, 1, 2005, false, 0}, &error));
    EXPECT_TRUE(l.SetRightKeys(1, Liste::Keys{3, 1, 2005, false, 0}, &error));
    EXPECT_EQ(l.Rechts()[1].cells[0], QStringLiteral(" 3 /  1"));
    EXPECT_TRUE(l.changed());
}

// Moving KAS at row 2 to field 3/1 marks its key text with "*". Setting the flag and 77 on the
// Wiese row marks both number columns. After Store and reload, Wiese holds KAS, is parked with
// number 77, and Acker keeps two operations.
TEST_F(CheckListTest, MovedOperationIsUnderTheOtherFieldAfterStoring)
{
    Liste l(*store, 2005);
    l.Start();
    QString error;
    ASSERT_TRUE(l.SetLeftKeys(2, Liste::Keys{3, 1, 2005, false, 0}, &error)) << error.toStdString();
    EXPECT_EQ(l.Links()[2].cells[2], QStringLiteral("* EJ:2005 Schlag:  3/ 1"));
    ASSERT_TRUE(l.SetLeftKeys(8, Liste::Keys{3, 1, 2005, true, 77}, &error)); // the field "Wiese"
    EXPECT_EQ(l.Links()[8].cells.mid(1, 2), (QStringList{"*   3", "*   1"}));
    QStringList copies;
    ASSERT_TRUE(l.Store(&copies, &error)) << error.toStdString();
    // The first Store makes a (1) copy of the operation, field and parcel files, in that order.
    EXPECT_EQ(copies, (QStringList{"Arbeiten2005(1).bak", "Schlaege2005(1).bak", "Fluren2005(1).bak"}));
    reload();
    const TOSchlaege* y = store->GetYear(2005);
    const TSchlag5* wiese = y->at(y->FindIndex(3, 1));
    ASSERT_EQ(wiese->Arbeiten.Count(), 1);
    EXPECT_EQ(wiese->Arbeiten[0]->Bezeichnung(), QStringLiteral("KAS"));
    EXPECT_TRUE(wiese->Geparkt());
    EXPECT_EQ(wiese->Nummer(), 77);
    EXPECT_EQ(y->at(y->FindIndex(1, 1))->Arbeiten.Count(), 2);
}

// On an operation row, DeleteLeft succeeds even though the callback would answer Cancel, and the
// row turns to dashes. A second Store numbers its copies (2); the (1) copy keeps the bytes from
// before the change.
TEST_F(CheckListTest, StoringTwiceNumbersTheCopies)
{
    const QByteArray before = kw::test::readBytes(dir() + "Arbeiten2005.dat");
    Liste l(*store, 2005);
    l.Start();
    QStringList copies;
    QString error;
    ASSERT_TRUE(l.DeleteLeft(1, [](const QString&) { return Liste::Answer::Cancel; }));
    EXPECT_EQ(l.Links()[1].cells.mid(1, 3), (QStringList{"-", "-", "-"}));
    ASSERT_TRUE(l.Store(&copies, &error));
    ASSERT_TRUE(l.Store(&copies, &error));
    EXPECT_EQ(copies, (QStringList{"Arbeiten2005(1).bak", "Schlaege2005(1).bak", "Fluren2005(1).bak",
                                   "Arbeiten2005(2).bak", "Schlaege2005(2).bak", "Fluren2005(2).bak"}));
    EXPECT_EQ(kw::test::readBytes(dir() + "Arbeiten2005(1).bak"), before);
    EXPECT_NE(kw::test::readBytes(dir() + "Arbeiten2005.dat"), before);
}

// Deleting Acker asks one question per kind of record, here 3 operations and 1 parcel. Answering
// No removes the field and keeps the records, so the year drops from 3 fields to 2.
TEST_F(CheckListTest, DeletingAFieldWithNoKeepsItsRecords)
{
    Liste l(*store, 2005);
    l.Start();
    QStringList asked;
    ASSERT_TRUE(l.DeleteLeft(0, [&](const QString& q) {
        asked << q;
        return Liste::Answer::No;
    }));
    EXPECT_EQ(asked, (QStringList{"Es sind 3 Arbeitsdatens\u00E4tze gespeichert. Sollen diese gel\u00F6scht werden?",
                                  "Es sind 1 Flurdatens\u00E4tze gespeichert. Sollen diese gel\u00F6scht werden?"}));
    EXPECT_EQ(store->GetYear(2005)->Count(), 2);
    // The kept records are listed below "(ohne Schlag)", where their keys can be mended.
    const QStringList names = col(l.Links(), 0);
    const qsizetype heading = names.indexOf(QStringLiteral("(ohne Schlag)"));
    ASSERT_GE(heading, 0);
    EXPECT_EQ(col(l.Links(), 3).mid(heading + 1), (QStringList{"Pflug", "KAS", "Notiz : "}));
    QStringList copies;
    QString error;
    ASSERT_TRUE(l.Store(&copies, &error));
    reload();
    // After storing, the kept records are loaded as the year's orphans: 3 operations and 1 parcel.
    EXPECT_EQ(store->GetYear(2005)->OrphanOperations().Count(), 3);
    EXPECT_EQ(store->GetYear(2005)->OrphanParcels().Count(), 1);

    // Cancel on the first question leaves the field; Yes deletes.
    Liste again(*store, 2005);
    again.Start();
    EXPECT_FALSE(again.DeleteLeft(0, [](const QString&) { return Liste::Answer::Cancel; }));
    EXPECT_EQ(store->GetYear(2005)->Count(), 2);
    ASSERT_TRUE(again.DeleteLeft(0, [](const QString&) { return Liste::Answer::Yes; }));
    EXPECT_EQ(store->GetYear(2005)->Count(), 1);
}

// The hook overwrites the third temporary copy, so its check fails. Store then returns an error,
// reports no copies, leaves Arbeiten2005.dat unchanged and removes the copies it had already made.
TEST_F(CheckListTest, FailedStoreLeavesTheFilesIntact)
{
    const QByteArray ops = kw::test::readBytes(dir() + "Arbeiten2005.dat");
    Liste l(*store, 2005);
    l.Start();
    ASSERT_TRUE(l.DeleteLeft(1, [](const QString&) { return Liste::Answer::Yes; }));
    // The third copy (the parcel file) comes out wrong: nothing is saved and no copy is left.
    int calls = 0;
    // The hook receives the path of each temporary copy; the counter picks out the third one.
    setCopyVerifiedTestHook([&calls](const QString& temp) {
        if (++calls == 3)
            kw::test::writeBytes(temp, "verdorben");
    });
    QStringList copies;
    QString error;
    EXPECT_FALSE(l.Store(&copies, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(copies.isEmpty());
    EXPECT_EQ(kw::test::readBytes(dir() + "Arbeiten2005.dat"), ops);
    // Clearing the hook here lets later tests copy normally.
    setCopyVerifiedTestHook({});
    EXPECT_FALSE(QFile::exists(dir() + "Arbeiten2005(1).bak"));
    EXPECT_FALSE(QFile::exists(dir() + "Schlaege2005(1).bak"));
}

// InsertField refuses 2/1, which is taken, with "Indexfehler". "Neuer Schlag" at 2/2 lands between
// the fields 2/1 and 3/1, and 9/1 goes last, so fields stay ordered by number and then part.
TEST_F(CheckListTest, InsertFieldInKeyOrder)
{
    Liste l(*store, 2005);
    l.Start(Liste::Ansicht::Schlaege);
    QString error;
    EXPECT_FALSE(l.InsertField(Liste::Keys{2, 1, 2005, false, 0}, &error));
    EXPECT_EQ(error, QStringLiteral("Indexfehler"));
    ASSERT_TRUE(l.InsertField(Liste::Keys{2, 2, 2005, false, 5}, &error));
    EXPECT_EQ(col(l.Links(), 0), (QStringList{"Acker", "(Schlag)", "Neuer Schlag", "Wiese"}));
    ASSERT_TRUE(l.InsertField(Liste::Keys{9, 1, 2005, false, 0}, &error));
    EXPECT_EQ(col(l.Links(), 0).last(), QStringLiteral("Neuer Schlag"));
}

// valid() stays true after the list's own insert, turns false after NoteChange, is restored by
// Start, and turns false again after ReloadYear. While invalid, the list refuses both key changes
// and Store.
TEST_F(CheckListTest, RowsOfAReplacedYearAreNotWritten)
{
    Liste l(*store, 2005);
    l.Start();
    // Own changes keep the rows current; a change by other hands does not.
    QString why;
    ASSERT_TRUE(l.InsertField(Liste::Keys{9, 1, 2005, false, 0}, &why));
    EXPECT_TRUE(l.valid());
    store->NoteChange();
    EXPECT_FALSE(l.valid());
    l.Start();
    EXPECT_TRUE(l.valid());
    store->ReloadYear(2005);
    QString error;
    EXPECT_FALSE(l.valid());
    EXPECT_FALSE(l.SetLeftKeys(1, Liste::Keys{2, 1, 2005, false, 0}, &error));
    QStringList copies;
    EXPECT_FALSE(l.Store(&copies, &error));
}
