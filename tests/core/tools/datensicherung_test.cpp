// Backup and restore in temporary folders: the file list and its marks, each answer to the replace
// question, verified copies that never harm a file, "~" copies on restore, master files routed to their
// folder, links and one folder spelled two ways.

#include "core/base/log.h"
#include "core/store/file_commit.h"
#include "core/tools/datensicherung.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace kw;

namespace {

// Tests Datensicherung, which backs up data-folder files to a backup folder and restores them,
// using real temporary folders. BackupTest::SetUp fills a data folder with year files, master
// files and a text file at two modification times. make builds a Datensicherung whose last backup
// lies between those times, so only the recent files are marked. ScriptedFragen plays the user,
// answering replace questions from a queue and recording every error, information and failure text
// for the tests to compare. The last tests leave a cut-off commit in the data folder or kill a
// restore in a child process, then check that every year file ends up all old or all new.
void put(const QString& path, const QByteArray& data, const QDateTime& mtime = QDateTime())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
    f.flush();
    // flush comes first so the buffered bytes reach the file before the time is set; a write at
    // close would move the modification time again.
    if (mtime.isValid())
        f.setFileTime(mtime, QFileDevice::FileModificationTime);
}

QByteArray get(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<fehlt>" instead of empty bytes, so a comparison against any
    // expected content fails visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

class ScriptedFragen final : public SicherungsFragen {
public:
    // Answers are taken front first; once the queue is empty askReplace answers No.
    std::deque<ReplaceAnswer> replies;
    // Skip lets a transfer go on after a failed copy; tests set Stop to end the transfer there.
    FailureAnswer onFailure = FailureAnswer::Skip;
    QStringList asked, errors, infos, failures;
    ReplaceAnswer askReplace(const QString& text) override
    {
        asked << text;
        if (replies.empty())
            return ReplaceAnswer::No;
        const ReplaceAnswer a = replies.front();
        replies.pop_front();
        return a;
    }
    FailureAnswer copyFailed(const QString& text) override
    {
        failures << text;
        return onFailure;
    }
    void error(const QString& text) override { errors << text; }
    void information(const QString& text) override { infos << text; }
};

QStringList names(const Datensicherung& ds)
{
    QStringList r;
    for (const SicherungsDatei& d : ds.Dateien)
        r << d.Name;
    return r;
}

// Hidden temporaries named .kw-kopie-* are what CopyVerified writes before swapping a file in; the
// tests expect none to remain after success or failure.
QStringList leftovers(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral(".kw-kopie-*")}, QDir::Files | QDir::Hidden);
}

class BackupTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString daten, sicherung, listen;
    // old (2020) and recent (2024) lie on either side of the 01.01.23 last-backup time that make
    // sets, which decides the marks.
    const QDateTime old = QDateTime(QDate(2020, 1, 1), QTime(8, 0));
    const QDateTime recent = QDateTime(QDate(2024, 6, 1), QTime(8, 0));
    void SetUp() override
    {
        // The trailing slash lets file names be appended directly.
        daten = tmp.filePath(QStringLiteral("daten")) + QLatin1Char('/');
        sicherung = tmp.filePath(QStringLiteral("stick")) + QLatin1Char('/');
        listen = tmp.filePath(QStringLiteral("listen")) + QLatin1Char('/');
        QDir().mkpath(daten);
        QDir().mkpath(sicherung);
        put(daten + "Schlaege2004.dat", "S2004", old);
        // Notiz.txt is recent but is never listed, as ListOrderAndMarks expects.
        put(daten + "Notiz.txt", "nicht gesichert", recent);
        put(daten + "Schlaege2005.dat", "S2005", recent);
        put(daten + "Arbeiten2005.DAT", "A2005", recent);
        put(daten + "Maschinen.dat", "MAS", old);
        put(daten + "SonstigesV5", "SON", recent);
        put(daten + "Fruchtfolge.pln", "PLAN", old);
        put(daten + "Duengerbilanz2005.DBL", "DBL", recent);
    }
    Datensicherung make(int richtung = Datensicherung::Sicherung, const QString& hl = QString())
    {
        // Without a separate master folder, the data folder serves as both.
        Datensicherung ds(daten, hl.isEmpty() ? daten : hl);
        ds.Richtung = richtung;
        ds.setSicherungspfad(sicherung);
        ds.LetzteSicherung = QStringLiteral("01.01.23 12:00:00");
        // The list is built last because its marks depend on LetzteSicherung and the direction set
        // above.
        ds.BuildFileList();
        return ds;
    }
};

} // namespace

TEST_F(BackupTest, ListOrderAndMarks)
{
    Datensicherung ds = make();
    // Years first, newest first, files of one year in the order found; then the rest as found.
    EXPECT_EQ(names(ds), (QStringList{"Arbeiten2005.DAT", "Schlaege2005.dat", "Duengerbilanz2005.DBL",
                                      "Schlaege2004.dat", "Maschinen.dat", "SonstigesV5", "Fruchtfolge.pln"}));
    QStringList marked;
    for (const SicherungsDatei& d : ds.Dateien)
        if (d.Markiert)
            marked << d.Name;
    // Only the four files from 2024 are marked; the 2020 files are listed but left unmarked.
    EXPECT_EQ(marked, (QStringList{"Arbeiten2005.DAT", "Schlaege2005.dat", "Duengerbilanz2005.DBL", "SonstigesV5"}));

    // A backup with nothing changed since marks nothing, copies nothing and still takes the new time.
    ds.LetzteSicherung = QStringLiteral("01.01.25 00:00:00");
    ds.BuildFileList();
    for (const SicherungsDatei& d : ds.Dateien)
        EXPECT_FALSE(d.Markiert) << d.Name.toStdString();
    ScriptedFragen ui;
    ASSERT_TRUE(ds.Start(ui, QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9))));
    EXPECT_EQ(ds.Uebertragen, 0);
    // The time passed to Start becomes the new last backup, written as dd.mm.yy hh:mm:ss.
    EXPECT_EQ(ds.LetzteSicherung, QStringLiteral("05.03.25 14:07:09"));
    EXPECT_EQ(ui.infos, QStringList{QStringLiteral("Datensicherung abgeschlossen. 0 Dateien wurden \u00FCbertragen.")});
}

TEST_F(BackupTest, LastBackupTexts)
{
    // Two-digit years are read as 1980 for 80 and 2007 for 07; a four-digit year and a missing
    // time are also accepted.
    EXPECT_EQ(ParseLastBackup(QStringLiteral("1.1.80")), QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    EXPECT_EQ(ParseLastBackup(QStringLiteral("05.03.07 09:15:00")), QDateTime(QDate(2007, 3, 5), QTime(9, 15)));
    EXPECT_EQ(ParseLastBackup(QStringLiteral("5.3.2007")), QDateTime(QDate(2007, 3, 5), QTime(0, 0)));
    EXPECT_FALSE(ParseLastBackup(QStringLiteral("gestern")).isValid());
    // 31 February does not exist, so the text is invalid even though its form is right.
    EXPECT_FALSE(ParseLastBackup(QStringLiteral("31.02.07")).isValid());
    EXPECT_EQ(LastBackupText(QDateTime(QDate(2007, 3, 5), QTime(9, 5, 1))), QStringLiteral("05.03.07 09:05:01"));
    // An unreadable time marks everything rather than nothing.
    Datensicherung ds = make();
    ds.LetzteSicherung = QStringLiteral("irgendwann");
    ds.BuildFileList();
    for (const SicherungsDatei& d : ds.Dateien)
        EXPECT_TRUE(d.Markiert);
}

TEST_F(BackupTest, EachAnswerToTheReplaceQuestion)
{
    struct Case {
        std::deque<ReplaceAnswer> replies;
        int copied;
        int asked;
        bool finished;
    };
    // Three targets exist. Three Yes answers copy all three, and three No answers copy none. One
    // All answers the first question and covers the other two. Yes then Cancel copies one file,
    // and Start returns false.
    const std::vector<Case> cases = {
        {{ReplaceAnswer::Yes, ReplaceAnswer::Yes, ReplaceAnswer::Yes}, 3, 3, true},
        {{ReplaceAnswer::No, ReplaceAnswer::No, ReplaceAnswer::No}, 0, 3, true},
        {{ReplaceAnswer::All}, 3, 1, true},
        {{ReplaceAnswer::Yes, ReplaceAnswer::Cancel}, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied);
        // The old copies are written again on every pass, because the previous case may have
        // replaced them.
        for (const char* n : {"Arbeiten2005.DAT", "Schlaege2005.dat", "Schlaege2004.dat"})
            put(sicherung + n, "alt");
        Datensicherung ds = make();
        // Only the three files that exist on the stick are marked, so every copied file has to
        // pass the replace question.
        for (SicherungsDatei& d : ds.Dateien)
            d.Markiert = d.Name.startsWith(QLatin1String("Schlaege")) || d.Name.startsWith(QLatin1String("Arbeiten"));
        ScriptedFragen ui;
        ui.replies = c.replies;
        EXPECT_EQ(ds.Start(ui), c.finished);
        EXPECT_EQ(ds.Uebertragen, c.copied);
        EXPECT_EQ(ui.asked.size(), c.asked);
        EXPECT_EQ(ui.infos.isEmpty(), !c.finished); // Cancel: no summary
        // Arbeiten2005.DAT is asked about first, following the list order; the text uses native
        // separators, two spaces before "existiert" and \r\n.
        EXPECT_TRUE(ui.asked.first().startsWith(QStringLiteral("Die Datei ") + QDir::toNativeSeparators(sicherung)
                                                 + QStringLiteral("Arbeiten2005.DAT  existiert bereits.\r\n Wollen Sie")));
        // Arbeiten2005.DAT comes first, so it is new as soon as at least one file was copied.
        const QByteArray expected2005 = c.copied >= 1 ? QByteArray("A2005") : QByteArray("alt");
        EXPECT_EQ(get(sicherung + "Arbeiten2005.DAT"), expected2005);
        if (c.copied == 3) {
            EXPECT_EQ(get(sicherung + "Schlaege2004.dat"), QByteArray("S2004"));
        }
        // A backup never leaves "~" copies behind.
        EXPECT_FALSE(QFile::exists(sicherung + "Arbeiten2005.~AT"));
    }
}

TEST_F(BackupTest, VerificationFaultHarmsNothing)
{
    put(sicherung + "Schlaege2005.dat", "gute alte Sicherung");
    // The hook changes one byte of the temporary copy after it is written, so the comparison
    // against the source must fail.
    setCopyVerifiedTestHook([](const QString& temp) {
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(1);
        f.write("X");
    });
    ScriptedFragen ui;
    const qint64 r = CopyVerified(daten + "Schlaege2005.dat", sicherung + "Schlaege2005.dat", true, false, &ui);
    // -1 signals the failure; on success CopyVerified returns the byte count, for example 5 for
    // "S2005".
    EXPECT_EQ(r, -1);
    EXPECT_EQ(get(sicherung + "Schlaege2005.dat"), QByteArray("gute alte Sicherung"));
    EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Fehler beim Kopieren der Datei Schlaege2005.dat")});
    EXPECT_TRUE(leftovers(sicherung).isEmpty());

    // Through a transfer: the file is not counted, and with "Stop" the transfer ends without summary.
    Datensicherung ds = make();
    ds.markAll(false);
    // Index 1 is Schlaege2005.dat by the list order checked in ListOrderAndMarks.
    ds.Dateien[1].Markiert = true; // Schlaege2005.dat
    ScriptedFragen ui2;
    ui2.replies = {ReplaceAnswer::Yes};
    // With the default Skip the transfer still finishes and returns true, but the file is marked
    // fehlgeschlagen and is not counted.
    EXPECT_TRUE(ds.Start(ui2));
    EXPECT_EQ(ds.Uebertragen, 0);
    EXPECT_EQ(ds.Dateien[1].Status, QStringLiteral("fehlgeschlagen"));
    ASSERT_EQ(ui2.failures.size(), 1);
    EXPECT_TRUE(ui2.failures[0].startsWith(QStringLiteral("-1 Datei Schlaege2005.dat konnte nicht geschrieben werden.\n\r")));
    EXPECT_EQ(get(sicherung + "Schlaege2005.dat"), QByteArray("gute alte Sicherung"));

    // A restore with a spoiled copy leaves the data file and its former "~" copy as they were.
    put(daten + "Schlaege2005.~at", "vorige");
    // This copy goes into the data folder where a "~" copy already exists; the failed verification
    // must leave both files untouched.
    EXPECT_EQ(CopyVerified(sicherung + "Schlaege2005.dat", daten + "Schlaege2005.dat", true, true, &ui), -1);
    EXPECT_EQ(get(daten + "Schlaege2005.dat"), QByteArray("S2005"));
    EXPECT_EQ(get(daten + "Schlaege2005.~at"), QByteArray("vorige"));
    // The hook is cleared before the leftover check so that it cannot affect later tests.
    setCopyVerifiedTestHook({});
    EXPECT_TRUE(leftovers(daten).isEmpty());
}

TEST_F(BackupTest, RestoreKeepsFormerFileAsTildeCopy)
{
    put(sicherung + "Schlaege2005.dat", "aus der Sicherung");
    put(daten + "Schlaege2005.~at", "ganz alt");
    Datensicherung ds = make(Datensicherung::Ruecksicherung);
    // A restore lists only the files found in the backup folder, here the single one written
    // above.
    ASSERT_EQ(names(ds), QStringList{"Schlaege2005.dat"});
    EXPECT_FALSE(ds.Dateien[0].Markiert); // a restore marks nothing by itself
    ds.markAll(true);
    ScriptedFragen ui;
    ui.replies = {ReplaceAnswer::Yes};
    ASSERT_TRUE(ds.Start(ui));
    EXPECT_EQ(ds.Uebertragen, 1);
    EXPECT_EQ(get(daten + "Schlaege2005.dat"), QByteArray("aus der Sicherung"));
    // The former data file S2005 replaces the older "~" copy, so "ganz alt" is gone.
    EXPECT_EQ(get(daten + "Schlaege2005.~at"), QByteArray("S2005"));
    EXPECT_EQ(ds.Dateien[0].AlteKopie, daten + "Schlaege2005.~at");
    EXPECT_EQ(ui.infos, QStringList{QStringLiteral("R\u00FCcksicherung abgeschlossen. 1 Dateien wurden \u00FCbertragen.")});
    // The third character from the end becomes "~", whether or not the name has an extension:
    // "Schlaege2005.dat" gives ".~at", and "SonstigesV5" gives "Sonstige~V5".
    EXPECT_EQ(OldCopyName(QStringLiteral("/x/SonstigesV5")), QStringLiteral("/x/Sonstige~V5"));
}

TEST_F(BackupTest, SeparateMasterFolder)
{
    put(listen + "Duengemittel.dat", "DNG", recent);
    put(listen + "SonstigesV5", "SON-HL", recent);
    // With listen as the master folder, Duengemittel.dat is listed from there and its Ordner
    // records that folder.
    Datensicherung ds = make(Datensicherung::Sicherung, listen);
    bool fromListen = false;
    for (const SicherungsDatei& d : ds.Dateien)
        if (d.Name == QLatin1String("Duengemittel.dat")) {
            EXPECT_EQ(d.Ordner, listen);
            fromListen = true;
        }
    EXPECT_TRUE(fromListen);
    ds.markAll(true);
    ScriptedFragen ui;
    ui.replies = {ReplaceAnswer::All};
    ASSERT_TRUE(ds.Start(ui));
    EXPECT_EQ(get(sicherung + "Duengemittel.dat"), QByteArray("DNG"));

    // Restore: every master-data name (old and current) goes to the master folder, the rest to the data folder.
    put(sicherung + "DUENGER.DAT", "alte Liste");
    put(sicherung + "Verpaech.dat", "alte Verp");
    Datensicherung back = make(Datensicherung::Ruecksicherung, listen);
    back.markAll(true);
    ScriptedFragen ui2;
    ui2.replies = {ReplaceAnswer::All};
    ASSERT_TRUE(back.Start(ui2));
    EXPECT_EQ(get(listen + "DUENGER.DAT"), QByteArray("alte Liste"));
    EXPECT_EQ(get(listen + "Verpaech.dat"), QByteArray("alte Verp"));
    EXPECT_EQ(get(listen + "Duengemittel.dat"), QByteArray("DNG"));
    // Maschinen.dat was backed up from the data folder, yet it is restored to the master folder.
    EXPECT_EQ(get(listen + "Maschinen.dat"), QByteArray("MAS"));
    EXPECT_FALSE(QFile::exists(daten + "DUENGER.DAT"));
    EXPECT_EQ(get(daten + "Schlaege2005.dat"), QByteArray("S2005"));
    // Schlaege2005.dat was restored with its own content, but the former file still became a "~"
    // copy.
    EXPECT_TRUE(QFile::exists(daten + "Schlaege2005.~at"));
}

TEST_F(BackupTest, OneFolderSpelledTwoWays)
{
    // Each spelling resolves to the data folder; Start refuses it and leaves the data untouched.
    for (const QString& spelling : {daten + QStringLiteral("../daten"), daten + QStringLiteral("./"),
                                    tmp.filePath(QStringLiteral("daten/../daten/"))}) {
        Datensicherung ds = make();
        ds.setSicherungspfad(spelling);
        ds.markAll(true);
        ScriptedFragen ui;
        EXPECT_FALSE(ds.Start(ui)) << spelling.toStdString();
        EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Quell- und Zielverzeichnis sind identisch!")});
        EXPECT_EQ(get(daten + "Schlaege2005.dat"), QByteArray("S2005"));
    }
    // The master-data folder as backup folder is refused too, in both directions.
    QDir().mkpath(listen);
    // The master folder as the backup folder is refused in both directions.
    for (int richtung : {int(Datensicherung::Sicherung), int(Datensicherung::Ruecksicherung)}) {
        Datensicherung ds = make(richtung, listen);
        ds.setSicherungspfad(listen);
        ds.markAll(true);
        ScriptedFragen ui;
        EXPECT_FALSE(ds.Start(ui));
        EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Quell- und Zielverzeichnis sind identisch!")});
    }
    // Through a link to the data folder.
    const QString link = tmp.filePath(QStringLiteral("verweis"));
    // A link to the data folder is caught by Start and by a direct CopyVerified call, which
    // reports the file-level message.
    ASSERT_TRUE(QFile::link(daten, link));
    Datensicherung ds = make();
    ds.setSicherungspfad(link);
    ScriptedFragen ui;
    EXPECT_FALSE(ds.Start(ui));
    EXPECT_EQ(CopyVerified(daten + "Schlaege2005.dat", link + "/Schlaege2005.dat", true, false, &ui), -1);
    EXPECT_TRUE(ui.errors.last().startsWith(QStringLiteral("Quell- und Zieldatei Schlaege2005.dat sind identisch")));
}

TEST_F(BackupTest, LinksAreNeitherListedNorWrittenThrough)
{
    const QString outside = tmp.filePath(QStringLiteral("fremd.dat"));
    put(outside, "fremd");
    // A link inside the data folder is not listed for backup.
    ASSERT_TRUE(QFile::link(outside, daten + "Verweis.dat"));
    Datensicherung ds = make();
    EXPECT_FALSE(names(ds).contains(QStringLiteral("Verweis.dat")));

    // A link where the target should be is not followed and not replaced.
    ASSERT_TRUE(QFile::link(outside, sicherung + "Schlaege2005.dat"));
    ScriptedFragen ui;
    EXPECT_EQ(CopyVerified(daten + "Schlaege2005.dat", sicherung + "Schlaege2005.dat", true, false, &ui), -1);
    EXPECT_EQ(get(outside), QByteArray("fremd"));
    EXPECT_TRUE(QFileInfo(sicherung + "Schlaege2005.dat").isSymLink());

    // Nor is a link where the "~" copy goes written through.
    put(sicherung + "Arbeiten2005.DAT", "neu");
    ASSERT_TRUE(QFile::link(outside, daten + "Arbeiten2005.~AT"));
    // The link at the "~" place is replaced by a regular file holding the former A2005; the call
    // still copies the 3 bytes of "neu".
    EXPECT_EQ(CopyVerified(sicherung + "Arbeiten2005.DAT", daten + "Arbeiten2005.DAT", true, true, &ui), 3);
    EXPECT_EQ(get(outside), QByteArray("fremd"));
    EXPECT_EQ(get(daten + "Arbeiten2005.~AT"), QByteArray("A2005"));
    EXPECT_FALSE(QFileInfo(daten + "Arbeiten2005.~AT").isSymLink());
}

TEST_F(BackupTest, CopyKeepsTimeAndSettingsKeepTheFolder)
{
    EXPECT_EQ(CopyVerified(daten + "Schlaege2004.dat", sicherung + "Schlaege2004.dat", true, false), 5);
    // The copy keeps the source's modification time of 2020, not the time of copying.
    EXPECT_EQ(QFileInfo(sicherung + "Schlaege2004.dat").lastModified(), old);
    Datensicherung ds(daten, daten);
    ds.setSicherungspfad(QStringLiteral("/media/stick"));
    // A slash is appended, and backslashes become slashes.
    EXPECT_EQ(ds.Sicherungspfad(), QStringLiteral("/media/stick/"));
    ds.setSicherungspfad(QStringLiteral("D:\\Sicherung"));
    EXPECT_EQ(ds.Sicherungspfad(), QStringLiteral("D:/Sicherung/"));
}

// ---- a save cut off by a kill, and a restore killed half way ----------------------------------------------

namespace {

// The commit list starts with this header line; the mode word follows on the next line.
const QByteArray kCommitHead("KW-SCHREIBVORGANG 1\n");

// The year files before and after a three-file save, and a data folder left as a kill leaves it: the list
// written, the fields file of 2005 already swapped in, the operations of 2005 and the new year 2006 still
// temporaries. mode "VOR" finishes on loading, "ZURUECK" (a rollback cut off) undoes.
struct CutOffSave {
    std::map<QString, QByteArray> oldFiles{{"Schlaege2004.dat", "S2004"}, {"Schlaege2005.dat", "S2005"}, {"Arbeiten2005.DAT", "A2005"}};
    std::map<QString, QByteArray> newFiles{{"Schlaege2004.dat", "S2004"},
                                           {"Schlaege2005.dat", "S2005-neu"},
                                           {"Arbeiten2005.DAT", "A2005-neu"},
                                           {"Schlaege2006.dat", "S2006-neu"}};

    // Rebuilds the kill state: the old files are written first, then Schlaege2005.dat is moved to
    // its old suffix and replaced by the new bytes. The two remaining files get only new-suffix
    // temporaries, and the list written last marks the two existing files with "=" and the new
    // year file with "+".
    void leaveIn(const QString& dir, const char* mode) const
    {
        for (const auto& [name, bytes] : oldFiles)
            put(dir + name, bytes);
        QFile::rename(dir + "Schlaege2005.dat", dir + "Schlaege2005.dat" + kCommitOldSuffix);
        put(dir + "Schlaege2005.dat", newFiles.at("Schlaege2005.dat"));
        put(dir + "Arbeiten2005.DAT" + kCommitNewSuffix, newFiles.at("Arbeiten2005.DAT"));
        put(dir + "Schlaege2006.dat" + kCommitNewSuffix, newFiles.at("Schlaege2006.dat"));
        put(dir + kCommitListName, kCommitHead + mode + "\n= Schlaege2005.dat\n= Arbeiten2005.DAT\n+ Schlaege2006.dat\n");
    }
};

// The year files of dir (names ending in .dat, any case), without "~" copies and commit traces.
std::map<QString, QByteArray> yearFilesOf(const QString& dir)
{
    std::map<QString, QByteArray> out;
    for (const QString& n : QDir(dir).entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden))
        out[n] = get(QDir(dir).filePath(n));
    return out;
}

QStringList commitTraces(const QString& dir)
{
    // These are the names a commit leaves behind: temporaries with either suffix and the list
    // itself.
    return QDir(dir).entryList({QStringLiteral("*.kwneu"), QStringLiteral("*.kwalt"), QLatin1String(kCommitListName)},
                               QDir::Files | QDir::Hidden);
}

} // namespace

TEST_F(BackupTest, ACutOffSaveIsFinishedOrUndoneBeforeEitherDirection)
{
    const CutOffSave save;
    for (const char* mode : {"VOR", "ZURUECK"}) {
        // In VOR mode the expected state is the finished save, including Schlaege2006.dat; in
        // ZURUECK mode it is the three old files.
        const bool forward = std::string(mode) == "VOR";
        const auto& want = forward ? save.newFiles : save.oldFiles;
        // Backup: the copy holds the state loading would see, never the half state.
        QDir(daten).removeRecursively();
        QDir(sicherung).removeRecursively();
        QDir().mkpath(daten);
        save.leaveIn(daten, mode);
        Datensicherung ds = make();
        ds.markAll(true);
        ScriptedFragen ui;
        ASSERT_TRUE(ds.Start(ui)) << mode;
        EXPECT_TRUE(commitTraces(daten).isEmpty()) << mode;
        EXPECT_TRUE(commitTraces(sicherung).isEmpty()) << mode;
        EXPECT_EQ(yearFilesOf(sicherung), want) << mode;
        // The data folder itself has also been settled to that same state.
        EXPECT_EQ(yearFilesOf(daten), want) << mode;

        // Restore over a data folder with a cut-off save: the save is settled first, so nothing of it is
        // finished later over the restored files.
        std::map<QString, QByteArray> backup{{"Schlaege2004.dat", "B2004"}, {"Schlaege2005.dat", "B2005"}, {"Arbeiten2005.DAT", "BA2005"}};
        QDir(daten).removeRecursively();
        QDir().mkpath(daten);
        save.leaveIn(daten, mode);
        for (const auto& [name, bytes] : backup)
            put(sicherung + name, bytes);
        // The backup of Schlaege2006.dat from above is removed, so the restore brings exactly
        // three files.
        QFile::remove(sicherung + "Schlaege2006.dat");
        Datensicherung back = make(Datensicherung::Ruecksicherung);
        back.markAll(true);
        ScriptedFragen ui2;
        ui2.replies = {ReplaceAnswer::All};
        ASSERT_TRUE(back.Start(ui2)) << mode;
        EXPECT_EQ(back.Uebertragen, 3) << mode;
        EXPECT_TRUE(commitTraces(daten).isEmpty()) << mode;
        auto expected = backup;
        // The finished save adds Schlaege2006.dat, which the restore does not touch.
        if (forward)
            expected["Schlaege2006.dat"] = "S2006-neu";
        EXPECT_EQ(yearFilesOf(daten), expected) << mode;
        EXPECT_EQ(get(daten + "Schlaege2005.~at"), want.at("Schlaege2005.dat")) << mode << ": the settled file is kept as ~ copy";
        // Nothing is left to recover, so a later load cannot change the restored files.
        EXPECT_TRUE(RecoverCommit(daten).isEmpty());
        EXPECT_EQ(yearFilesOf(daten), expected) << mode << ": loading changes nothing afterwards";
    }

    // A list that cannot be carried out refuses both directions with a German message; nothing is copied.
    QDir(daten).removeRecursively();
    QDir(sicherung).removeRecursively();
    QDir().mkpath(daten);
    QDir().mkpath(sicherung);
    save.leaveIn(daten, "VOR");
    // Overwriting the list with text that cannot be read makes the save impossible either to
    // finish or to undo.
    put(daten + kCommitListName, "Unsinn\n");
    for (int richtung : {int(Datensicherung::Sicherung), int(Datensicherung::Ruecksicherung)}) {
        put(sicherung + "Schlaege2004.dat", "B2004");
        Datensicherung ds = make(richtung);
        ds.markAll(true);
        // Ausstehend already reports the pending commit before Start is called.
        EXPECT_FALSE(ds.Ausstehend().isEmpty());
        ScriptedFragen ui;
        ui.replies = {ReplaceAnswer::All};
        EXPECT_FALSE(ds.Start(ui));
        EXPECT_TRUE(ds.Abgebrochen);
        ASSERT_EQ(ui.errors.size(), 1);
        EXPECT_TRUE(ui.errors[0].contains(QLatin1String(kCommitListName))) << ui.errors[0].toStdString();
        EXPECT_EQ(get(daten + "Schlaege2004.dat"), QByteArray("S2004"));
        EXPECT_EQ(get(sicherung + "Schlaege2004.dat"), QByteArray("B2004"));
        EXPECT_EQ(ds.Uebertragen, 0);
    }
}

TEST_F(BackupTest, ARestoreThatCannotReadOneYearFileRestoresNone)
{
    put(sicherung + "Schlaege2005.dat", "B2005");
    put(sicherung + "Arbeiten2005.DAT", "BA2005");
    Datensicherung ds = make(Datensicherung::Ruecksicherung);
    ds.markAll(true);
    // The file disappears after listing. With Stop the whole restore is abandoned, so
    // Schlaege2005.dat keeps S2005 even though its copy was readable.
    QFile::remove(sicherung + "Arbeiten2005.DAT"); // gone between listing and start
    ScriptedFragen ui;
    ui.replies = {ReplaceAnswer::All};
    ui.onFailure = FailureAnswer::Stop;
    EXPECT_FALSE(ds.Start(ui));
    EXPECT_EQ(get(daten + "Schlaege2005.dat"), QByteArray("S2005"));
    EXPECT_EQ(get(daten + "Arbeiten2005.DAT"), QByteArray("A2005"));
    EXPECT_EQ(ds.Uebertragen, 0);
}

// Run by KilledRestore in a child process: restores every file of the backup folder and kills itself at
// the given step of the commit.
TEST(BackupRestoreChild, RestoreAndDie)
{
    // Normal runs skip this test; only the parent sets the environment that selects it.
    const QString daten = qEnvironmentVariable("KW_RESTORE_CHILD_DATA");
    if (daten.isEmpty())
        GTEST_SKIP() << "only as child of KilledRestore";
    const int killAt = qEnvironmentVariableIntValue("KW_RESTORE_CHILD_KILL");
    int n = 0;
    // Counts the commit steps and sends SIGKILL to its own process at step killAt, returning false
    // at every other step.
    setCommitFaultHook([&](CommitStep, const QString&) {
        if (n++ == killAt)
            ::kill(::getpid(), SIGKILL);
        return false;
    });
    Datensicherung ds(daten, daten);
    ds.Richtung = Datensicherung::Ruecksicherung;
    ds.setSicherungspfad(qEnvironmentVariable("KW_RESTORE_CHILD_BACKUP"));
    ds.BuildFileList();
    ds.markAll(true);
    ScriptedFragen ui;
    ui.replies = {ReplaceAnswer::All};
    ds.Start(ui);
    setCommitFaultHook({});
}

TEST_F(BackupTest, KilledRestoreLeavesEveryYearAllOldOrAllNew)
{
    const std::map<QString, QByteArray> oldFiles{{"Schlaege2004.dat", "S2004"}, {"Schlaege2005.dat", "S2005"}, {"Arbeiten2005.DAT", "A2005"}, {"Maschinen.dat", "MAS"}};
    const std::map<QString, QByteArray> newFiles{{"Schlaege2004.dat", "B2004"}, {"Schlaege2005.dat", "B2005"}, {"Arbeiten2005.DAT", "BA2005"},
                                                 {"Maschinen.dat", "BMAS"}, {"Schlaege2006.dat", "B2006"}};
    for (const auto& [name, bytes] : newFiles)
        put(sicherung + name, bytes);
    auto reset = [&] {
        QDir(daten).removeRecursively();
        QDir().mkpath(daten);
        for (const auto& [name, bytes] : oldFiles)
            put(daten + name, bytes);
    };
    // The steps of one restore's commit.
    reset();
    int steps = 0;
    // First pass: a hook that only counts finds how many commit steps one full restore takes.
    setCommitFaultHook([&](CommitStep, const QString&) {
        ++steps;
        return false;
    });
    {
        Datensicherung ds = make(Datensicherung::Ruecksicherung);
        ds.markAll(true);
        ScriptedFragen ui;
        ui.replies = {ReplaceAnswer::All};
        ASSERT_TRUE(ds.Start(ui));
    }
    setCommitFaultHook({});
    // More than five steps ensures that the kill points fall both before and after the switch to
    // the new files.
    ASSERT_GT(steps, 5);
    int sawOld = 0, sawNew = 0;
    // k runs up to steps inclusive; at k == steps the hook never fires, so the child finishes
    // normally.
    for (int k = 0; k <= steps; ++k) {
        reset();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KW_RESTORE_CHILD_DATA"), daten);
        env.insert(QStringLiteral("KW_RESTORE_CHILD_BACKUP"), sicherung);
        env.insert(QStringLiteral("KW_RESTORE_CHILD_KILL"), QString::number(k));
        child.setProcessEnvironment(env);
        // Runs this same test binary, filtered to the child test, so the kill ends only that
        // process.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BackupRestoreChild.RestoreAndDie")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const std::string where = "killed at step " + std::to_string(k);
        EXPECT_EQ(child.exitStatus(), k < steps ? QProcess::CrashExit : QProcess::NormalExit) << where;
        // What the next start does before loading.
        EXPECT_TRUE(RecoverCommit(daten).isEmpty()) << where;
        EXPECT_TRUE(commitTraces(daten).isEmpty()) << where;
        const auto now = yearFilesOf(daten);
        const bool isNew = now == newFiles;
        // Every year must match one full set: all old, or all new including Schlaege2006.dat and
        // Maschinen.dat.
        EXPECT_TRUE(isNew || now == oldFiles) << where << ": mixed years";
        (isNew ? sawNew : sawOld)++;
    }
    // Both outcomes must occur, which shows that the kill points straddle the moment the restore
    // switches over.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
