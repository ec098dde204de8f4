// The list files: reading, writing byte for byte, damaged files, failed saves, the plant protection users
// and the lookups by name.

#include "core/base/file_io.h"
#include "core/lists/hilfslisten.h"
#include "list_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

namespace kw {
namespace {

using test::patternRecord;
using test::readFile;
using test::writeFile;

// Checks loading and saving of the list files in one folder. Each file is the 6-byte header from
// header() followed by whole records, so n records of size s take 6 + n * s bytes. Loading keeps
// the records read before a cut and reports the damage. THilfslisten::Load returns the error
// texts. Save keeps a .bak only after a damaged load and leaves the old file intact when a write
// fails. PFSAnwender.dat has no header and holds nine 30-byte records. The lookups by name differ
// in whether case counts.
QByteArray header() { return QByteArray("V5.0.0"); }

TEST(ListFiles, CurrentFileRoundTripsByteForByte)
{
    QTemporaryDir dir;
    // Three 494-byte records after the header make 6 + 3 * 494 = 1488 bytes, given back unchanged
    // by both ToFileBytes and Save.
    const QByteArray file = header() + patternRecord(494, 1) + patternRecord(494, 2) + patternRecord(494, 3);
    writeFile(dir.filePath(QStringLiteral("Duengemittel.dat")), file);
    toDuengerListe l;
    EXPECT_TRUE(l.Load(dir.path()));
    ASSERT_EQ(l.Count(), 3);
    // A list just loaded counts as unchanged.
    EXPECT_FALSE(l.Changed());
    EXPECT_EQ(l.ToFileBytes(), file);

    QTemporaryDir out;
    EXPECT_TRUE(l.Save(out.path()));
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("Duengemittel.dat"))), file);
}

TEST(ListFiles, HeaderOnlyGivesEmptyList)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Fruechte.dat")), header());
    toFruchtListe l;
    // Load replaces the list, so the entry added before is gone and a header-only file leaves zero
    // entries.
    l.Add(std::make_unique<toFRT>());
    EXPECT_TRUE(l.Load(dir.path()));
    EXPECT_EQ(l.Count(), 0);
}

TEST(ListFiles, HeaderTextIsNotTested)
{
    QTemporaryDir dir;
    // The list's file is named SonstigesV5, and a different header text still loads.
    writeFile(dir.filePath(QStringLiteral("SonstigesV5")), QByteArray("V4.9.9") + patternRecord(206, 4));
    toSonstigesListe l;
    EXPECT_TRUE(l.Load(dir.path()));
    EXPECT_EQ(l.Count(), 1);
}

struct DamageCase {
    const char* name;
    int tail;        // bytes of a cut-off last record
    int expected;    // entries after loading
};

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, KeepsWhatIsSoundAndLogsError)
{
    QTemporaryDir dir;
    // The last record is cut to tail bytes: 100 ends inside the first 206 bytes, while 400 ends
    // after them.
    const QByteArray cut = patternRecord(702, 9).left(GetParam().tail);
    writeFile(dir.filePath(QStringLiteral("Pflanzenschutz.dat")), header() + patternRecord(702, 8) + cut);
    toPflanzenschutzListe l;
    test::LogCapture log;
    // Load returns false and logs an error, yet keeps the whole first record.
    EXPECT_FALSE(l.Load(dir.path()));
    EXPECT_TRUE(log.hasError()) << log.all().toStdString();
    ASSERT_EQ(l.Count(), GetParam().expected);
    EXPECT_EQ(l[0]->toByteArray(), patternRecord(702, 8));
    // With tail 400 the cut record is kept with its read bytes intact; with 100 or 1 it is
    // dropped.
    if (GetParam().expected == 2) {
        EXPECT_EQ(l[1]->toByteArray().left(GetParam().tail), cut);
    }
}

INSTANTIATE_TEST_SUITE_P(Tails, DamagedFile,
    ::testing::Values(DamageCase{"InsideBase", 100, 1}, DamageCase{"InsideExtension", 400, 2},
        DamageCase{"OneByte", 1, 1}),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// Saving a list read from a damaged file keeps the damaged file as ".bak", since only its sound part is in
// the list; a sound file is overwritten without a copy.
TEST(ListFiles, FirstSaveAfterADamagedLoadKeepsTheOldBytes)
{
    QTemporaryDir dir;
    // Reset at both ends so that backup state from this test does not reach other tests.
    resetBackups();
    // One full 206-byte record and 50 bytes of the next, so the load keeps only the first.
    const QByteArray damaged = header() + patternRecord(206, 1) + patternRecord(206, 2).left(50);
    writeFile(dir.filePath(QStringLiteral("SonstigesV5")), damaged);
    writeFile(dir.filePath(QStringLiteral("Maschinen.dat")), header() + patternRecord(206, 3));
    THilfslisten h;
    test::LogCapture log;
    // Exactly one error, from SonstigesV5.
    EXPECT_EQ(h.Load(dir.path()).size(), 1);
    EXPECT_TRUE(h.Save(dir.path()));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("SonstigesV5"))), header() + patternRecord(206, 1));
    // The damaged bytes are kept beside the new file, while Maschinen.dat, which loaded without
    // fault, gets no backup.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("SonstigesV5.bak"))), damaged);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Maschinen.bak"))));
    resetBackups();
}

// A folder copied from Windows may spell the current files in other letter case; they are still the lists,
// and saving replaces them instead of putting a second file beside them.
TEST(ListFiles, CurrentFilesAreFoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("DUENGEMITTEL.DAT")), header() + patternRecord(494, 1));
    writeFile(dir.filePath(QStringLiteral("verpaechter.dat")), header() + patternRecord(327, 2));
    // PFSAnwender.dat has no header, so its 270 bytes are the records themselves.
    writeFile(dir.filePath(QStringLiteral("pfsanwender.dat")), patternRecord(270, 3));
    THilfslisten h;
    EXPECT_TRUE(h.Load(dir.path()).isEmpty());
    EXPECT_EQ(h.Duenger.Count(), 1);
    EXPECT_EQ(h.Verpaechter.Count(), 1);
    EXPECT_EQ(h.Anwender.ToBytes(), patternRecord(270, 3));
    h.Duenger.Add(std::make_unique<toDNG>());
    h.Verpaechter.SetChanged(true);
    EXPECT_TRUE(h.Save(dir.path()));
    // Saving writes into the upper-case name found on load: 6 + 2 * 494 = 994 bytes.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("DUENGEMITTEL.DAT"))).size(), 6 + 2 * 494);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // No file in the usual spelling appears beside the copied ones.
    for (const char* name : {"Duengemittel.dat", "Verpaechter.dat", "PFSAnwender.dat"})
        EXPECT_FALSE(files.contains(QString::fromLatin1(name))) << files.join(' ').toStdString();
}

TEST(ListFiles, ShortHeaderIsDamagedButHarmless)
{
    QTemporaryDir dir;
    // Two bytes are shorter than the 6-byte header, so Load fails but the list stays empty.
    writeFile(dir.filePath(QStringLiteral("Maschinen.dat")), QByteArray("V5"));
    toMaschinenliste l;
    EXPECT_FALSE(l.Load(dir.path()));
    EXPECT_EQ(l.Count(), 0);
}

TEST(ListFiles, MissingFilesGiveEmptyListsWithoutProblems)
{
    QTemporaryDir dir;
    THilfslisten h;
    EXPECT_TRUE(h.Load(dir.path()).isEmpty());
    for (toHilfsliste* l : h.Lists())
        EXPECT_EQ(l->Count(), 0);
}

TEST(ListFiles, SaveWritesEveryFileButUnchangedLessorsOnlyWhenChanged)
{
    QTemporaryDir dir;
    THilfslisten h;
    // An empty folder loads as empty lists.
    h.Load(dir.path());
    // Verpaechter is skipped while it is unchanged, and the other lists are written regardless.
    h.Verpaechter.SetChanged(false);
    EXPECT_TRUE(h.Save(dir.path()));
    for (const char* name : {"Maschinen.dat", "Schlepper.dat", "Pflanzenschutz.dat", "Duengemittel.dat",
             "Fruechte.dat", "SonstigesV5", "PFSAnwender.dat"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(name)))) << name;
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Verpaechter.dat"))));
    h.Verpaechter.Add(std::make_unique<toVRP>());
    EXPECT_TRUE(h.Save(dir.path()));
    // After Add marks it changed, the file holds the header and one 327-byte record, 333 bytes in
    // all.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Verpaechter.dat"))).size(), 6 + 327);
}

// Limits the size of files this process may write, so that a save runs out of room half-way.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process. The old limit and handler are kept so the destructor can restore them.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = old_;
        l.rlim_cur = bytes;
        // Only the soft limit changes and the hard limit stays as it was, which lets the
        // destructor raise the soft limit back.
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // The limit and the signal handler that were in force before the constructor ran.
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(ListFiles, SaveThatFailsHalfWayKeepsTheOldFileAndTellsTheCaller)
{
    QTemporaryDir dir;
    THilfslisten h;
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_unique<toFRT>();
        f->setName(QStringLiteral("Frucht %1").arg(i));
        h.Fruechte.Add(std::move(f));
    }
    // The first save writes 6 + 3 * 1209 = 3633 bytes, under the 4096 limit used later.
    ASSERT_TRUE(h.Save(dir.path()));
    const QString path = dir.filePath(QStringLiteral("Fruechte.dat"));
    const QByteArray before = readFile(path);
    ASSERT_EQ(before.size(), 6 + 3 * 1209);

    for (int i = 0; i < 3; ++i) {
        auto f = std::make_unique<toFRT>();
        f->setName(QStringLiteral("Neu %1").arg(i));
        h.Fruechte.Add(std::move(f));
    }
    QStringList errors;
    bool ok = true;
    test::LogCapture log;
    {
        // Small lists still fit; the crop file with six records (7260 bytes) does not.
        FileSizeLimit limit(4096);
        // The limit ends with this block, before any check, so the checks and later tests write
        // without it.
        ok = h.Save(dir.path(), &errors);
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Fruechte.dat"))) << errors[0].toStdString();
    EXPECT_TRUE(log.hasError());
    // The old file is untouched and no partial file named after it is left. The list keeps its six
    // entries and stays changed, so a later save can try again.
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(h.Fruechte.Changed());
    EXPECT_EQ(h.Fruechte.Count(), 6);
    // The other lists were written all the same.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("SonstigesV5"))));
    const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files);
    for (const QString& f : leftovers)
        EXPECT_FALSE(f.contains(QStringLiteral("Fruechte.dat."))) << f.toStdString();
}

TEST(ListFiles, ListOperations)
{
    toSonstigesListe l;
    bool last = false;
    int calls = 0;
    // The handler is process-wide and receives the list's changed flag with each notice.
    setHilfslisteChangedHandler([&](bool c) {
        last = c;
        ++calls;
    });
    auto a = std::make_unique<toSOL>();
    a->setName(QStringLiteral("Bodenprobe"));
    l.Add(std::move(a));
    // Add marks the list changed.
    EXPECT_TRUE(last);
    auto b = std::make_unique<toSOL>();
    b->setName(QStringLiteral("Versicherung"));
    tOBaseListe* bp = l.Add(std::move(b));
    l.SetChanged(false);
    EXPECT_FALSE(last);
    // Delete hands the entry back to the caller and moves the later entries up by one.
    auto removed = l.Delete(0);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->Name(), QStringLiteral("Bodenprobe"));
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0], bp);
    EXPECT_TRUE(l.Changed());
    // An index past the end gives nullptr instead of failing.
    EXPECT_EQ(l.Delete(5), nullptr);
    // Removed so the lambda, which refers to this test's locals, is not called after the test.
    setHilfslisteChangedHandler(nullptr);
    // The two Adds, SetChanged(false) and the Delete give at least four notices.
    EXPECT_GE(calls, 4);
}

TEST(Lookups, IndexOfNameIsExact)
{
    toDuengerListe l;
    for (const char* n : {"KAS", "Harnstoff", "kas"}) {
        auto d = std::make_unique<toDNG>();
        d->setName(QString::fromLatin1(n));
        l.Add(std::move(d));
    }
    // IndexOfName is case-sensitive: kas finds index 2, not the KAS at 0, and a trailing space
    // finds nothing.
    EXPECT_EQ(l.IndexOfName(QStringLiteral("kas")), 2);
    EXPECT_EQ(l.IndexOfName(QStringLiteral("HARNSTOFF")), -1);
    EXPECT_EQ(l.IndexOfName(QStringLiteral("KAS ")), -1);
}

TEST(Lookups, ZulassungsNrIgnoresCase)
{
    toPflanzenschutzListe l;
    auto p = std::make_unique<tOPSM>();
    p->setName(QString::fromUtf8("Fungizid Äther"));
    p->setZulassungsNr(QStringLiteral("024567-00"));
    l.Add(std::move(p));
    // Case is ignored for non-ASCII letters such as Ä as well.
    EXPECT_EQ(l.ZulassungsNr(QString::fromUtf8("FUNGIZID äTHER")), QStringLiteral("024567-00"));
    EXPECT_EQ(l.ZulassungsNr(QStringLiteral("Unbekannt")), QStringLiteral("-"));
    // The name is compared on its first 25 characters, as stored.
    EXPECT_EQ(l.ZulassungsNr(QString::fromUtf8("Fungizid Äther") + QString(20, QLatin1Char(' '))),
        QStringLiteral("-"));
}

TEST(Lookups, FindFruchtByNameOrAlterNameAndEppo)
{
    toFruchtListe l;
    auto w = std::make_unique<toFRT>();
    w->setName(QStringLiteral("Winterweizen"));
    w->setAlterName(QStringLiteral("W-Weizen"));
    w->setEPPO(QStringLiteral("TRZAW"));
    toFRT* wp = static_cast<toFRT*>(l.Add(std::move(w)));
    auto g = std::make_unique<toFRT>();
    g->setName(QStringLiteral("Wintergerste"));
    toFRT* gp = static_cast<toFRT*>(l.Add(std::move(g)));

    EXPECT_EQ(l.FindFrucht(QStringLiteral("WINTERWEIZEN")), wp);
    // Both the name and the alternative name are compared without regard to case.
    EXPECT_EQ(l.FindFrucht(QStringLiteral("w-weizen")), wp);
    EXPECT_EQ(l.FindFrucht(QStringLiteral("wintergerste")), gp);
    // An empty alternative name never matches an empty search.
    EXPECT_EQ(l.FindFrucht(QString()), nullptr);
    EXPECT_EQ(l.FindFrucht(QStringLiteral("Hafer")), nullptr);
    EXPECT_EQ(l.EppoCode(QStringLiteral("winterweizen")), QStringLiteral("TRZAW"));
    // EppoCode searches names only, so the alternative name finds nothing.
    EXPECT_EQ(l.EppoCode(QStringLiteral("W-Weizen")), QString());
}

TEST(Anwender, FileOfTwelveRecordsGivesNineNames)
{
    QTemporaryDir dir;
    QByteArray data;
    // Twelve 30-byte records, numbered 1 to 12.
    for (int i = 0; i < 12; ++i) {
        QByteArray r(30, '\0');
        setI32(test::asBytes(r), 0, i + 1);
        setShortString(test::asBytes(r), 4, 25, QStringLiteral("Anwender %1").arg(i + 1));
        data += r;
    }
    const QString path = dir.filePath(QStringLiteral("PFSAnwender.dat"));
    writeFile(path, data);
    TPSMAnwender a;
    EXPECT_TRUE(a.Load(path)); // reading ends after the ninth record, no damage
    EXPECT_EQ(a.Name(0), QStringLiteral("Anwender 1"));
    EXPECT_EQ(a.Name(8), QStringLiteral("Anwender 9"));
    EXPECT_EQ(a.Nummer(8), 9);

    QTemporaryDir out;
    ASSERT_TRUE(a.Save(out.filePath(QStringLiteral("PFSAnwender.dat"))));
    // Save writes only the nine records read: 9 * 30 = 270 bytes.
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("PFSAnwender.dat"))), data.left(270));
}

TEST(Anwender, ShortFileKeepsTheOtherNames)
{
    QTemporaryDir dir;
    TPSMAnwender a;
    a.SetName(4, QStringLiteral("Vorher"));
    QByteArray r(30, '\0');
    setShortString(test::asBytes(r), 4, 25, QStringLiteral("Erster"));
    // One full record and 10 bytes of a second.
    writeFile(dir.filePath(QStringLiteral("u.dat")), r + r.left(10));
    EXPECT_FALSE(a.Load(dir.filePath(QStringLiteral("u.dat"))));
    // The first slot is replaced, and slot 4 keeps the name set before Load.
    EXPECT_EQ(a.Name(0), QStringLiteral("Erster"));
    EXPECT_EQ(a.Name(1), QString());
    EXPECT_EQ(a.Name(4), QStringLiteral("Vorher"));
}

TEST(Anwender, LegacyImportNumbersAndCuts)
{
    TPSMAnwender a;
    QStringList names;
    for (int i = 0; i < 11; ++i)
        names << QStringLiteral("Name %1 mit einem sehr langen Zusatz").arg(i);
    // Eleven long names: the test expects the slots numbered from 1 and each name cut to 25
    // characters.
    a.ImportLegacy(names);
    EXPECT_EQ(a.Nummer(0), 1);
    EXPECT_EQ(a.Nummer(8), 9);
    EXPECT_EQ(a.Name(2), names[2].left(25));
}

} // namespace
} // namespace kw
