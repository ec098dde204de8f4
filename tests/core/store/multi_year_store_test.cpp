/*
 * Tests the multi-year store tGesamt_Schlagdaten and its file layer: loading current and
 * old-format years, converting old files to the current names, the accepted year range, saving
 * with headers and backups, deleting and copying years, lookup of names and varieties, and
 * handling of damaged, cut or unreadable files. OldBytes writes values at given offsets into a
 * zeroed buffer of an old record's size, so each old record is built byte by byte. The fixture
 * resets settings and backups, fixes today's date and points the store at a fresh temporary
 * directory. Each test writes files, calls LoadAll and then checks both the loaded objects and the
 * bytes left on disk.
 */
#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"
#include "store_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace kw;
using kw::test::readBytes;
using kw::test::RecordingCallbacks;
using kw::test::writeBytes;
using kw::test::yearFile;

namespace {

// Builders of old-format records.
struct OldBytes {
    QByteArray b;
    // All bytes start at zero, so any offset not set reads as zero.
    explicit OldBytes(int size) : b(size, '\0') {}
    // Gives the file layer's setters a view over the current buffer.
    Bytes span() { return Bytes(reinterpret_cast<std::uint8_t*>(b.data()), std::size_t(b.size())); }
    // Each setter returns the builder, so a whole record is built in one chained expression.
    OldBytes& i16(int off, int v) { setI16(span(), std::size_t(off), std::int16_t(v)); return *this; }
    OldBytes& i32(int off, int v) { setI32(span(), std::size_t(off), v); return *this; }
    OldBytes& u8(int off, int v) { b[off] = char(v); return *this; }
    OldBytes& r48(int off, double v) { setReal48(span(), std::size_t(off), v); return *this; }
    OldBytes& str(int off, int n, const QString& s) { setShortString(span(), std::size_t(off), n, s); return *this; }
    // An old date takes three bytes: day, month, and the year minus 1900.
    OldBytes& date(int off, int d, int m, int y) { return u8(off, d).u8(off + 1, m).u8(off + 2, y - 1900); }
};

class StoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        resetBackups();
        // A fixed today makes date-dependent results the same on every run.
        setToday(QDate(2026, 6, 1));
        store.setDataDir(dir.path());
    }
    void TearDown() override
    {
        // Clears the fixed date so it does not carry into other tests.
        setToday(QDate());
        resetProgramSettings();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Builds a current-format field; field() turns it into record bytes for yearFile.
    static std::unique_ptr<TSchlag5> makeField(int nr, int year, const char* name, double area = 1.0, int teil = 1)
    {
        auto f = std::make_unique<TSchlag5>(nr, year, teil);
        f->setName(QString::fromUtf8(name));
        f->setFlaeche(area);
        return f;
    }
    static QByteArray field(int nr, int year, const char* name, double area = 1.0)
    {
        return makeField(nr, year, name, area)->toByteArray();
    }

    QTemporaryDir dir;
    RecordingCallbacks cb;
    tGesamt_Schlagdaten store{&cb};
};

} // namespace

TEST_F(StoreTest, LoadsCurrentAndOldFormatYears)
{
    writeBytes(path("Schlaege2006.dat"), yearFile(field(1, 2006, "Neu")));
    // An old field record of 509 bytes. The offsets are positions in the old layout, and the
    // assertions below name the value each one must become after conversion.
    OldBytes f(509);
    f.i16(0, 4).u8(2, 1).i16(3, 2005).str(5, 15, QStringLiteral("Altes Feld")).r48(21, 3.25).u8(27, 0)
        .str(54, 9, QStringLiteral("sL")).u8(64, 28).u8(65, 55).i16(66, -5).i16(68, 150).i16(70, 98)
        .date(72, 15, 3, 2004).u8(76, 9).r48(77, 6.4).i16(83, 20).r48(85, 12).r48(85 + 9 * 6, 2.5)
        .r48(145 + 15 * 6, 7.5).u8(241, 1).u8(244, 1).u8(245, 6).str(246, 15, QStringLiteral("Winterweizen"))
        .str(262, 15, QStringLiteral("Julius")).u8(310, 4).str(311, 91, QStringLiteral("Quecke am Rand"))
        .str(403, 15, QStringLiteral("Raps")).str(483, 15, QStringLiteral("res2")).i16(499, 14)
        .date(501, 1, 2, 2003);
    // Old operation records take 512 bytes each, and the operations file is their plain
    // concatenation with no header.
    OldBytes o1(512), o2(512), note(512);
    // A fertiliser main line with a further line without date behind it, and a note.
    o1.i16(0, 2005).i16(2, 4).u8(4, 1).u8(5, 1).u8(7, 1).date(11, 10, 4, 2005).str(19, 15, QStringLiteral("KAS"))
        .r48(35, 3).u8(41, eDt).r48(42, 25).u8(49, eDt).r48(103, 1).r48(118, 27).u8(197, 7).i16(198, 3);
    o2.i16(0, 2005).i16(2, 4).u8(4, 1).u8(5, 1).u8(7, 1).u8(10, 1).str(19, 15, QStringLiteral("Kieserit"));
    note.i16(0, 2005).i16(2, 4).u8(4, 1).u8(5, 0).u8(7, 1).u8(8, 1).str(384, 127, QStringLiteral("Boden nass"));
    // An old parcel record of 256 bytes.
    OldBytes p(256);
    p.i16(0, 4).i16(2, 1).i16(4, 2005).str(12, 15, QStringLiteral("Gadeland")).str(28, 10, QStringLiteral("2"))
        .str(39, 15, QStringLiteral("45/1")).r48(55, 4).r48(61, 3.25).u8(67, 1).str(68, 15, QStringLiteral("Petersen"))
        .r48(84, 300).date(91, 1, 10, 1999).date(95, 30, 9, 2011).r48(100, 1.5).str(118, 20, QStringLiteral("DESHLI0512345678"));
    // Old names in any case.
    writeBytes(path("schl2005.dat"), f.b);
    writeBytes(path("Arb2005.DAT"), o1.b + o2.b + note.b);
    writeBytes(path("FLUR2005.DAT"), p.b);

    // LoadAll counts loaded years, 2005 from the old files and 2006 from the current file, and
    // yearAt lists them in year order.
    ASSERT_EQ(store.LoadAll(), 2);
    EXPECT_EQ(store.yearAt(0)->Jahr, 2005);
    EXPECT_EQ(store.yearAt(1)->Jahr, 2006);
    // Loading the old year writes it out under the current names and leaves the old file where it
    // was.
    EXPECT_TRUE(QFile::exists(path("Schlaege2005.dat")));
    EXPECT_TRUE(QFile::exists(path("Arbeiten2005.dat")));
    EXPECT_TRUE(QFile::exists(path("Fluren2005.dat")));
    EXPECT_TRUE(QFile::exists(path("schl2005.dat")));

    const TOSchlaege* y = store.GetYear(2005);
    ASSERT_EQ(y->Count(), 1);
    const TSchlag5* s = y->at(0);
    EXPECT_EQ(s->SchlagNr(), 4);
    EXPECT_EQ(s->Erntejahr(), 2005);
    EXPECT_EQ(s->Name(), QStringLiteral("Altes Feld"));
    EXPECT_DOUBLE_EQ(s->Flaeche(), 3.25);
    EXPECT_EQ(s->BArt(), QStringLiteral("sL"));
    EXPECT_EQ(s->Krumentiefe(), 28);
    EXPECT_EQ(s->Ackerzahl(), 55);
    // Values without an accessor are checked at their offsets in the current record, which shows
    // each old value was moved to a new place.
    EXPECT_EQ(getI16(s->bytes(), 174), -5);
    EXPECT_EQ(s->Hofentfernung(), 150);
    EXPECT_EQ(s->Index(), 98);
    EXPECT_EQ(DoubleToDate(s->BU_Datum()), QDate(2004, 3, 15));
    EXPECT_EQ(s->raw[188], 9);
    EXPECT_NEAR(s->ph(), 6.4, 1e-9);
    EXPECT_EQ(s->CaOEmpf(), 20);
    EXPECT_DOUBLE_EQ(s->BU(0), 12);
    EXPECT_DOUBLE_EQ(s->BU(9), 2.5);
    EXPECT_DOUBLE_EQ(getF64(s->bytes(), 327 + 15 * 8), 7.5);
    EXPECT_TRUE(s->WSGebiet());
    EXPECT_TRUE(s->Geparkt());
    EXPECT_EQ(s->raw[459], 6);
    EXPECT_EQ(s->AnbauFrucht(), QStringLiteral("Winterweizen"));
    EXPECT_EQ(s->Sorte(), QStringLiteral("Julius"));
    EXPECT_EQ(s->raw[564], 4);
    EXPECT_EQ(s->SchlagMemo(), QStringLiteral("Quecke am Rand"));
    EXPECT_EQ(s->Vorfrucht(), QStringLiteral("Raps"));
    EXPECT_EQ(getShortString(s->bytes(), 951, 25), QStringLiteral("res2"));
    EXPECT_EQ(s->Nummer(), 14);
    EXPECT_EQ(DoubleToDate(s->HumusDatum()), QDate(2003, 2, 1));

    ASSERT_EQ(s->Arbeiten.Count(), 3);
    const toArb* a = s->Arbeiten[0];
    const toArb* b = s->Arbeiten[1];
    const toArb* n = s->Arbeiten[2];
    EXPECT_EQ(a->Bezeichnung(), QStringLiteral("KAS"));
    EXPECT_DOUBLE_EQ(a->Menge(), 3);
    EXPECT_DOUBLE_EQ(a->Preis(), 25);
    EXPECT_DOUBLE_EQ(a->Naehrstoffe(0), 27);
    EXPECT_EQ(a->Duengerart(), 3);
    EXPECT_EQ(a->Zuordnung(), 5);
    // The operation's area comes from the field's area, 3.25.
    EXPECT_DOUBLE_EQ(a->TFGroesse(), 3.25); // the field's area
    EXPECT_EQ(b->Datum(), a->Datum());      // further line takes the date before it
    EXPECT_EQ(b->Gruppe(), a->Gruppe());
    EXPECT_TRUE(n->Notiz());
    EXPECT_EQ(n->Notiztext(), QStringLiteral("Boden nass"));
    // The note's group is the group of the line before it plus one.
    EXPECT_DOUBLE_EQ(n->Gruppe(), b->Gruppe() + 1.0);

    ASSERT_EQ(s->Fluren.Count(), 1);
    const toFlur* fl = s->Fluren[0];
    EXPECT_EQ(fl->Gemarkung(), QStringLiteral("Gadeland"));
    EXPECT_EQ(fl->Flur(), QStringLiteral("2"));
    EXPECT_EQ(fl->Flurstueck(), QStringLiteral("45/1"));
    EXPECT_EQ(fl->Feldblock(), QStringLiteral("DESHLI0512345678"));
    EXPECT_DOUBLE_EQ(fl->GesamtFlaeche(), 4);
    EXPECT_TRUE(fl->Pachtflaeche());
    EXPECT_EQ(fl->Verpaechter(), QStringLiteral("Petersen"));
    EXPECT_EQ(DoubleToDate(fl->PachtVon()), QDate(1999, 10, 1));
    EXPECT_EQ(DoubleToDate(fl->PachtBis()), QDate(2011, 9, 30));
    EXPECT_DOUBLE_EQ(getF64(fl->bytes(), 219), 1.5);

    // Converted once: loading again reads the current files only.
    tGesamt_Schlagdaten again(&cb);
    again.setDataDir(dir.path());
    // With the old operations file gone, the three lines can only come from Arbeiten2005.dat.
    QFile::remove(path("Arb2005.DAT"));
    ASSERT_EQ(again.LoadAll(), 2);
    EXPECT_EQ(again.GetYear(2005)->at(0)->Arbeiten.Count(), 3);
}

TEST_F(StoreTest, OldFieldWithNegativeNumberIsRejected)
{
    OldBytes f(509);
    // A negative field number in an old record makes ReadV4 throw instead of giving a field.
    f.i16(0, -2).i16(3, 2005);
    TSchlag5 s(0, 0, 0);
    EXPECT_THROW(s.ReadV4(ConstBytes(reinterpret_cast<const std::uint8_t*>(f.b.constData()), 509)), std::out_of_range);
}

// The year byte of an old date is exact: a converted 1981 date stays in 1981 whenever the import runs.
TEST_F(StoreTest, OldDatesKeepTheirCenturyWhenConvertedLate)
{
    // Today is set far ahead; the year byte 81 is still read as 1900 + 81, and byte 100 gives
    // 2000, whose 29 February is a real day.
    setToday(QDate(2045, 1, 1));
    OldBytes f(509);
    f.i16(0, 3).u8(2, 1).i16(3, 1981).date(72, 5, 3, 1981).date(501, 29, 2, 2000);
    TSchlag5 s(0, 0, 0);
    s.ReadV4(ConstBytes(reinterpret_cast<const std::uint8_t*>(f.b.constData()), 509));
    EXPECT_EQ(DoubleToDate(s.BU_Datum()), QDate(1981, 3, 5));
    EXPECT_EQ(DoubleToDate(s.HumusDatum()), QDate(2000, 2, 29));
    // A day that does not exist gives no date.
    f.date(72, 30, 2, 1981);
    s.ReadV4(ConstBytes(reinterpret_cast<const std::uint8_t*>(f.b.constData()), 509));
    EXPECT_EQ(s.BU_Datum(), 0.0);
}

TEST_F(StoreTest, OnlyYearsFrom1980To2060)
{
    // 1979 and 2061 are outside the range and skipped, while 1980 and 2060 themselves load.
    writeBytes(path("Schlaege1979.dat"), yearFile(field(1, 1979, "a")));
    writeBytes(path("Schlaege1980.dat"), yearFile(field(1, 1980, "b")));
    writeBytes(path("Schlaege2060.dat"), yearFile(field(1, 2060, "c")));
    writeBytes(path("Schlaege2061.dat"), yearFile(field(1, 2061, "d")));
    EXPECT_EQ(store.LoadAll(), 2);
    QStringList years;
    store.YearList(years);
    EXPECT_EQ(years, (QStringList{"1980", "2060"}));
    EXPECT_EQ(store.MaxYear(), 2060);
}

TEST_F(StoreTest, SavingAYearWithoutFieldsWritesHeadersOnly)
{
    auto y = std::make_unique<TOSchlaege>();
    y->Jahr = 2030;
    store.AddYear(std::move(y));
    // Each of the three files holds only the six-byte header, no records.
    ASSERT_TRUE(store.SaveYear(2030));
    for (const char* n : {"Schlaege2030.dat", "Arbeiten2030.dat", "Fluren2030.dat"})
        EXPECT_EQ(readBytes(path(n)), QByteArray("V5.0.0")) << n;
}

TEST_F(StoreTest, SaveMakesBackupsOncePerRun)
{
    writeBytes(path("Schlaege2024.dat"), yearFile(field(1, 2024, "Alt")));
    ASSERT_EQ(store.LoadAll(), 1);
    const QByteArray before = readBytes(path("Schlaege2024.dat"));
    store.GetYear(2024)->at(0)->setName(QStringLiteral("Neu"));
    // The first save in a run copies the file as it was loaded to the backup.
    ASSERT_TRUE(store.SaveYear(2024));
    EXPECT_EQ(readBytes(path("Schlaege2024.bak")), before);
    store.GetYear(2024)->at(0)->setName(QStringLiteral("Neuer"));
    // The second save leaves the backup as it was, so it still holds the state from before the
    // run.
    ASSERT_TRUE(store.SaveYear(2024));
    EXPECT_EQ(readBytes(path("Schlaege2024.bak")), before);
}

TEST_F(StoreTest, DeleteYearAsksAndPicksTheNextYear)
{
    for (int y : {2020, 2021, 2022, 2023})
        writeBytes(path(FieldsFileName(y)), yearFile(field(1, y, "x")));
    ASSERT_EQ(store.LoadAll(), 4);
    int year = 2021;
    // cb.answers gives the answers to the confirmation questions in order; false keeps the year.
    cb.answers = {false};
    store.DeleteYear(year);
    EXPECT_EQ(store.YearCount(), 4);
    EXPECT_EQ(cb.questions.last(), QStringLiteral("Wollen Sie wirklich alle Schlagdaten des Jahres 2021 löschen?"));
    cb.answers = {true};
    // Deleting 2021 removes its file and leaves 2020, 2022 and 2023, with year set to 2023.
    store.DeleteYear(year);
    EXPECT_EQ(store.YearCount(), 3);
    EXPECT_FALSE(QFile::exists(path("Schlaege2021.dat")));
    EXPECT_EQ(year, 2023); // second year after the deleted one
    year = 2023;
    cb.answers = {true};
    // 2023 is now the last year, so year becomes 2022, the one before it.
    store.DeleteYear(year);
    EXPECT_EQ(year, 2022);
    year = 2020;
    cb.answers = {true};
    // Only 2022 is left, so it is picked.
    store.DeleteYear(year);
    EXPECT_EQ(year, 2022);
    cb.answers = {true};
    store.DeleteYear(year);
    EXPECT_EQ(store.YearCount(), 0);
    // A fresh store finds no files at all, so deletion removed them from disk.
    tGesamt_Schlagdaten again(&cb);
    again.setDataDir(dir.path());
    EXPECT_EQ(again.LoadAll(), 0);
}

TEST_F(StoreTest, CopyYearMovesCropsForward)
{
    auto src = std::make_unique<TOSchlaege>();
    src->Jahr = 2007;
    auto a = makeField(1, 2007, "Acker");
    a->setAnbauFrucht(QStringLiteral("Winterweizen"));
    a->setVorfrucht(QStringLiteral("Raps"));
    a->setZwFrucht(QStringLiteral("Senf"));
    auto share = std::make_unique<toFlur>(2007, 1, 1);
    share->setFlurstueck(QStringLiteral("8"));
    a->Fluren.Add(std::move(share));
    a->Arbeiten.Add(std::make_unique<toArb>(aBBA, false, 1, 1, 2007));
    src->Add(std::move(a));
    auto grass = makeField(2, 2007, "Weide");
    grass->setNutzungsart(1);
    grass->setAnbauFrucht(QStringLiteral("Grünland"));
    src->Add(std::move(grass));
    TOSchlaege* s = store.AddYear(std::move(src));

    auto next = std::make_unique<TOSchlaege>();
    next->Jahr = 2008;
    TOSchlaege* t = store.AddYear(std::move(next));
    // Copying forward to 2008 sets the year on the field and its shares, clears the crop and moves
    // it to Vorfrucht, the catch crop to VorZwFrucht and the old Vorfrucht to VorVorFrucht.
    // Operations are not copied.
    store.CopyYear(*s, *t);
    ASSERT_EQ(t->Count(), 2);
    EXPECT_EQ(t->at(0)->Erntejahr(), 2008);
    EXPECT_EQ(t->at(0)->AnbauFrucht(), QString());
    EXPECT_EQ(t->at(0)->Vorfrucht(), QStringLiteral("Winterweizen"));
    EXPECT_EQ(t->at(0)->VorZwFrucht(), QStringLiteral("Senf"));
    EXPECT_EQ(t->at(0)->VorVorFrucht(), QStringLiteral("Raps"));
    EXPECT_EQ(t->at(0)->Arbeiten.Count(), 0);
    ASSERT_EQ(t->at(0)->Fluren.Count(), 1);
    EXPECT_EQ(t->at(0)->Fluren[0]->Erntejahr(), 2008);
    // The field with Nutzungsart 1 keeps its crop in the new year.
    EXPECT_EQ(t->at(1)->AnbauFrucht(), QStringLiteral("Grünland"));

    auto prev = std::make_unique<TOSchlaege>();
    prev->Jahr = 2006;
    TOSchlaege* p = store.AddYear(std::move(prev));
    // Copying back to 2006 takes the source's previous crop, Raps, as the crop and leaves
    // Vorfrucht empty.
    store.CopyYear(*s, *p);
    EXPECT_EQ(p->at(0)->AnbauFrucht(), QStringLiteral("Raps"));
    EXPECT_EQ(p->at(0)->Vorfrucht(), QString());
}

TEST_F(StoreTest, CopyYearOffersToUndoSplits)
{
    auto src = std::make_unique<TOSchlaege>();
    src->Jahr = 2010;
    src->Add(makeField(1, 2010, "Geteilt", 6));
    src->Add(makeField(1, 2010, "Geteilt", 4, 2));
    src->Add(makeField(3, 2010, "Einzelteil", 2, 2));
    TOSchlaege* s = store.AddYear(std::move(src));
    auto tgt = std::make_unique<TOSchlaege>();
    tgt->Jahr = 2011;
    TOSchlaege* t = store.AddYear(std::move(tgt));
    // Two yes answers are queued, and the test expects exactly two questions.
    cb.answers = {true, true};
    // Field 1 has parts 1 and 2, so the store offers to undo the split, and with yes the 6 and 4
    // ha parts become one 10 ha field in 2011. Field 3 has only part 2, so it is copied as it is.
    store.CopyYear(*s, *t);
    ASSERT_EQ(cb.questions.size(), 2);
    EXPECT_EQ(cb.questions[0], QStringLiteral("Der Schlag Geteilt ist im Schlagjahr 2010 geteilt\n\rSoll diese Teilung für 2011 aufgehoben werden?"));
    ASSERT_EQ(t->Count(), 2);
    EXPECT_DOUBLE_EQ(t->at(0)->Flaeche(), 10);
    EXPECT_EQ(t->at(1)->Name(), QStringLiteral("Einzelteil")); // part 1 missing: stays
}

TEST_F(StoreTest, NamesAndVarieties)
{
    auto y = std::make_unique<TOSchlaege>();
    y->Jahr = 2024;
    auto d = makeField(5, 2024, "Brink");
    // Three sowing lines name the crop in lower case with spaces around it. The variety list still
    // matches them to "Winterweizen", lists Julius once and sorts the result.
    for (const char* v : {"Julius", "Asory", "Julius"}) {
        auto op = std::make_unique<toArb>(aSAT, false, 1, 5, 2024);
        op->setBezeichnung(QStringLiteral(" winterweizen "));
        op->setSatSorte(QString::fromUtf8(v));
        d->Arbeiten.Add(std::move(op));
    }
    auto other = std::make_unique<toArb>(aSAT, false, 1, 5, 2024);
    other->setBezeichnung(QStringLiteral("Raps"));
    other->setSatSorte(QStringLiteral("Avatar"));
    d->Arbeiten.Add(std::move(other));
    y->Add(std::move(d));
    store.AddYear(std::move(y));
    EXPECT_EQ(store.GetSchlagname(5, 2024), QStringLiteral("Brink"));
    // A field number with no field gives the name "-".
    EXPECT_EQ(store.GetSchlagname(6, 2024), QStringLiteral("-"));
    QStringList list;
    store.GetSortenliste(QStringLiteral("Winterweizen"), list);
    EXPECT_EQ(list, (QStringList{"Asory", "Julius"}));
    // AllOperations counts every line of every year, here all four sowing lines.
    EXPECT_EQ(store.AllOperations().size(), 4u);
}

// Damaged year files: what is sound loads, the damage is logged and shown, and no file is touched.
TEST_F(StoreTest, DamagedFilesLoadWhatIsSound)
{
    const QByteArray two = yearFile(field(1, 2001, "Eins"), field(2, 2001, "Zwei"));
    toArb op(aBBA, false, 1, 1, 2003);
    op.setBelegt(true);
    const QByteArray ops = yearFile(op, op);
    // Each case gives a year, its file name, the bytes for the fields and operations files, the
    // expected counts and the expected error. A null opsBytes means no operations file is written.
    struct Case {
        int year;
        const char* file;
        QByteArray fieldsBytes;
        QByteArray opsBytes;
        int fields;
        int operations;
        const char* message;
    };
    // Byte noise from a fixed formula, the same on every run.
    QByteArray garbage(5000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    // 2001 has its last 100 bytes cut yet keeps both fields. 2002's fields file is empty, 2003 has
    // ten stray bytes after two operations and still reads three, 2004's operations file is a bare
    // "V5." and reads none, noise reads as six fields, and a bare header loads an empty year
    // without an error.
    const Case cases[] = {
        {2001, "Schlaege2001.dat", two.left(two.size() - 100), {}, 2, 0, "Fehler beim Lesen der Datei Schlaege2001.dat"},
        {2002, "Schlaege2002.dat", QByteArray(), {}, 0, 0, "Fehler beim Lesen der Datei Schlaege2002.dat"},
        {2003, "Arbeiten2003.dat", yearFile(field(1, 2003, "a")), ops + QByteArray(10, 'x'), 1, 3,
         "Fehler beim Einlesen der Arbeitsdaten Arbeiten2003.dat"},
        {2004, "Arbeiten2004.dat", yearFile(field(1, 2004, "a")), QByteArray("V5."), 1, 0,
         "Fehler beim Einlesen der Arbeitsdaten Arbeiten2004.dat"},
        {2005, "Schlaege2005.dat", garbage, {}, 6, 0, "Fehler beim Lesen der Datei Schlaege2005.dat"},
        {2006, "", QByteArray("V5.0.0"), {}, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        writeBytes(path(FieldsFileName(c.year)), c.fieldsBytes);
        if (!c.opsBytes.isNull())
            writeBytes(path(OperationsFileName(c.year)), c.opsBytes);
    }
    kw::test::ErrorLog log;
    // Every year loads, damaged or not, so LoadAll counts all six.
    ASSERT_EQ(store.LoadAll(), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const TOSchlaege* y = store.GetYear(c.year);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->Count(), c.fields);
        EXPECT_EQ(int(y->Arbeiten().size()), c.operations);
        if (c.message) {
            EXPECT_TRUE(cb.errors.contains(QString::fromUtf8(c.message))) << cb.errors.join("|").toStdString();
        }
        // Loading never rewrites a file, whatever it could read from it.
        EXPECT_EQ(readBytes(path(FieldsFileName(c.year))), c.fieldsBytes);
        if (!c.opsBytes.isNull()) {
            EXPECT_EQ(readBytes(path(OperationsFileName(c.year))), c.opsBytes);
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Einlesen Schlaege2001.dat")));
    // No backup is made during loading.
    EXPECT_FALSE(QFile::exists(path("Schlaege2001.bak")));
}

TEST_F(StoreTest, OperationsWithoutAFieldAreKeptOnSave)
{
    // An operation and a share for field 42, which the fields file does not have.
    toArb lost(aGRD, false, 1, 42, 2024);
    lost.setBelegt(true);
    lost.setBezeichnung(QStringLiteral("Gülle"));
    toFlur share(2024, 1, 42);
    writeBytes(path("Schlaege2024.dat"), yearFile(field(1, 2024, "da")));
    writeBytes(path("Arbeiten2024.dat"), yearFile(lost));
    writeBytes(path("Fluren2024.dat"), yearFile(share));
    kw::test::ErrorLog log;
    ASSERT_EQ(store.LoadAll(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Arbeitszeilen ohne Schlag (SchlagNr/Teil 42/1)")));
    // Saving writes them back unchanged though no loaded field owns them.
    ASSERT_TRUE(store.SaveYear(2024));
    EXPECT_EQ(readBytes(path("Arbeiten2024.dat")), yearFile(lost));
    EXPECT_EQ(readBytes(path("Fluren2024.dat")), yearFile(share));
    // A new field never takes over the kept records' number.
    EXPECT_EQ(store.GetYear(2024)->MaxSchlagNr(), 42);
}

// A file cut inside its last record keeps that record as far as it goes; the next save writes it whole.
TEST_F(StoreTest, YearFileCutInsideItsLastRecordKeepsAndSavesIt)
{
    toArb a(aBBA, false, 1, 1, 2024), b(aGRD, false, 1, 1, 2024);
    a.setBelegt(true);
    b.setBelegt(true);
    a.setBezeichnung(QStringLiteral("Pflügen"));
    b.setBezeichnung(QStringLiteral("Kalkammonsalpeter"));
    toFlur share(2024, 1, 1);
    share.setFlaeche(2.5);
    const QByteArray fields = yearFile(field(1, 2024, "Koppel"), field(2, 2024, "Lange Wiese"));
    const QByteArray ops = yearFile(a, b);
    const QByteArray parcels = yearFile(share);
    struct Cut {
        const char* file;
        QByteArray whole;
        int recordSize;
    };
    const Cut cuts[] = {
        {"Schlaege2024.dat", fields, int(TSchlag5::Size)},
        {"Arbeiten2024.dat", ops, int(toArb::Size)},
        {"Fluren2024.dat", parcels, int(toFlur::Size)},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.file);
        QTemporaryDir d;
        tGesamt_Schlagdaten st{&cb};
        st.setDataDir(d.path());
        // Half a record survives, so the cut falls inside the last record.
        const int keep = c.recordSize / 2; // the cut falls behind the name, inside the last record
        writeBytes(d.filePath("Schlaege2024.dat"), fields);
        writeBytes(d.filePath("Arbeiten2024.dat"), ops);
        writeBytes(d.filePath("Fluren2024.dat"), parcels);
        // The whole file minus the missing half of its last record.
        const QByteArray cut = c.whole.left(c.whole.size() - c.recordSize + keep);
        writeBytes(d.filePath(QString::fromLatin1(c.file)), cut);

        kw::test::ErrorLog log;
        // Only the one year is found, whichever of its files is cut.
        ASSERT_EQ(st.LoadAll(), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("Einlesen ") + QString::fromLatin1(c.file)));
        EXPECT_EQ(readBytes(d.filePath(QString::fromLatin1(c.file))), cut); // loading writes nothing
        const TOSchlaege* y = st.GetYear(2024);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->Count(), 2);
        EXPECT_EQ(y->Arbeiten().size(), 2u);
        EXPECT_EQ(y->Fluren().size(), 1u);

        ASSERT_TRUE(st.SaveYear(2024));
        // The save writes the cut record whole, with zero bytes where the missing half was.
        const QByteArray expected = cut + QByteArray(c.recordSize - keep, '\0');
        EXPECT_EQ(readBytes(d.filePath(QString::fromLatin1(c.file))), expected);
    }
}

TEST_F(StoreTest, RecordReaderStopsAtTheLimitAndReportsShortRecords)
{
    // A six-byte header, ten records of 362 bytes, and five stray bytes.
    writeBytes(path("x.dat"), QByteArray("V5.0.0") + QByteArray(10 * 362 + 5, 'a'));
    int seen = 0;
    // A limit of 4 stops the reader after four records, and it still reports the file damaged.
    RecordReadResult r = ReadRecordFile(path("x.dat"), 362, 6, 4, [&](ConstBytes) { ++seen; });
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(seen, 4);
    seen = 0;
    // With a limit above the count all ten whole records are read, and the five stray bytes mark
    // the file damaged.
    r = ReadRecordFile(path("x.dat"), 362, 6, 100, [&](ConstBytes) { ++seen; });
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(seen, 10);
    // A missing file is reported as not opened.
    r = ReadRecordFile(path("fehlt.dat"), 362, 6, 100, [&](ConstBytes) { ++seen; });
    EXPECT_FALSE(r.opened);
}

TEST_F(StoreTest, MissingYearLoadsNothing)
{
    TOSchlaege y(&cb);
    y.setDataDir(dir.path());
    kw::test::ErrorLog log;
    // A missing year loads nothing, logs the upper-case old file name and creates no file.
    EXPECT_EQ(y.LoadYear(2024), 0);
    EXPECT_EQ(y.Count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("SCHL2024.DAT konnte nicht gefunden werden")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Root opens every file; for the time of a load it acts as an ordinary user, so a file without read
// permission really cannot be opened.
class ActAsOrdinaryUser {
public:
    // Switches only when running as root; for any other user the permissions already apply.
    ActAsOrdinaryUser() : root_(::geteuid() == 0)
    {
        if (root_)
            ::setfsuid(65534);
    }
    ~ActAsOrdinaryUser()
    {
        // Gives root back its file access id when the scope ends.
        if (root_)
            ::setfsuid(0);
    }

private:
    bool root_;
};

TEST_F(StoreTest, AYearWhoseFileCannotBeOpenedIsNeverSavedOverIt)
{
    const QByteArray ops = yearFile(toArb(aGRD, false, 1, 1, 2024));
    writeBytes(path("Schlaege2024.dat"), yearFile(field(1, 2024, "da")));
    writeBytes(path("Arbeiten2024.dat"), ops);
    writeBytes(path("Schlaege2025.dat"), yearFile(field(1, 2025, "neu")));
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The directory and both fields files stay readable, so only the operations file fails to
    // open.
    QFile::setPermissions(dir.path(), readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    QFile::setPermissions(path("Schlaege2024.dat"), readable);
    QFile::setPermissions(path("Schlaege2025.dat"), readable);
    // No permissions at all on Arbeiten2024.dat.
    QFile::setPermissions(path("Arbeiten2024.dat"), QFileDevice::Permissions());
    kw::test::ErrorLog log;
    {
        // The scope ends the switch before the permissions are restored and the save is tried.
        ActAsOrdinaryUser user;
        ASSERT_EQ(store.LoadAll(), 2);
    }
    QFile::setPermissions(path("Arbeiten2024.dat"), readable);
    // The year whose file could not be opened is marked Unreadable, and SaveYear refuses it with a
    // log entry, leaving the operations file as it was.
    ASSERT_TRUE(store.GetYear(2024)->Unreadable());
    EXPECT_FALSE(store.SaveYear(2024));
    EXPECT_TRUE(log.contains(QStringLiteral("nicht gespeichert")));
    EXPECT_EQ(readBytes(path("Arbeiten2024.dat")), ops);
    // a sound year saves as always
    EXPECT_FALSE(store.GetYear(2025)->Unreadable());
    EXPECT_TRUE(store.SaveYear(2025));
}
