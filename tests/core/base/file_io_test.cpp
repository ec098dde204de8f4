/*
 * Tests MakeBackup, which copies a .dat file to the .bak beside it, and writeFileAtomic, which
 * replaces a file's whole content. The FileIoTest fixture resets the program settings and the
 * record of backups already made, both before and after each test. It also routes user messages
 * into a list and answers Ok, so a test can count the failures that were reported. Each test gets
 * its own QTemporaryDir, so files never carry over between tests.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/base/user_message.h"

using namespace kw;

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// ASSERT_TRUE inside this void helper returns from the helper only. The calling test goes on after
// a failed open.
void writeRaw(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        resetBackups();
        // The handler takes the place of the dialog: it records each text and answers Ok.
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is cleared before the fixture and its message
        // list are destroyed.
        setUserMessageHandler({});
        resetBackups();
        resetProgramSettings();
    }
    QTemporaryDir dir;
    QStringList messages;
};
} // namespace

TEST_F(FileIoTest, BackupOncePerRunIgnoringCase)
{
    const QString file = dir.filePath(QStringLiteral("Schlaege2005.dat"));
    const QString bak = dir.filePath(QStringLiteral("Schlaege2005.bak"));
    writeRaw(file, "first");
    EXPECT_TRUE(MakeBackup(file));
    EXPECT_EQ(readAll(bak), QByteArray("first"));

    writeRaw(file, "second");
    // Both later calls return true without copying. The call with the name in capitals shows that
    // the name is compared regardless of case.
    EXPECT_TRUE(MakeBackup(file));
    EXPECT_TRUE(MakeBackup(dir.filePath(QStringLiteral("SCHLAEGE2005.DAT"))));
    EXPECT_EQ(readAll(bak), QByteArray("first")); // the copy of the run's first state stays
    EXPECT_TRUE(messages.isEmpty());

    resetBackups(); // next run
    EXPECT_TRUE(MakeBackup(file));
    EXPECT_EQ(readAll(bak), QByteArray("second"));
}

TEST_F(FileIoTest, NoBackupWhenSwitchedOffOrMissing)
{
    const QString file = dir.filePath(QStringLiteral("Arbeiten2005.dat"));
    writeRaw(file, "x");
    // With Bak off, MakeBackup reports success and makes no copy.
    programSettings().Bak = false;
    EXPECT_TRUE(MakeBackup(file));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Arbeiten2005.bak"))));
    programSettings().Bak = true;
    // A missing source file also counts as success, with nothing copied.
    EXPECT_TRUE(MakeBackup(dir.filePath(QStringLiteral("fehlt.dat"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt.bak"))));
}

TEST_F(FileIoTest, FailedBackupIsReportedAndRetried)
{
    const QString file = dir.filePath(QStringLiteral("Fluren2005.dat"));
    writeRaw(file, "x");
    // A folder in the way of the backup file makes the copy fail.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Fluren2005.bak/sub")));
    // A failure is reported on each call and is not recorded as done. The second call tries again
    // and reports again (2 messages), and once the folder is gone the third call copies.
    EXPECT_FALSE(MakeBackup(file));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Bak Datei von ") + file + QStringLiteral(" konnte nicht angelegt werden."));
    EXPECT_FALSE(MakeBackup(file));
    EXPECT_EQ(messages.size(), 2);
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("Fluren2005.bak"))).removeRecursively());
    EXPECT_TRUE(MakeBackup(file));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Fluren2005.bak"))), QByteArray("x"));
}

TEST_F(FileIoTest, AtomicWriteReplacesWholeFile)
{
    const QString file = dir.filePath(QStringLiteral("a.dat"));
    writeRaw(file, "old contents, longer");
    // err starts non-empty to show that a successful write clears it.
    QString err = QStringLiteral("stale");
    EXPECT_TRUE(writeFileAtomic(file, "new", &err));
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(readAll(file), QByteArray("new"));
}

TEST_F(FileIoTest, AtomicWriteFailureKeepsOldFile)
{
    const QString file = dir.filePath(QStringLiteral("b.dat"));
    writeRaw(file, "old");
    // A missing folder cannot take the temporary file.
    QString err;
    EXPECT_FALSE(writeFileAtomic(dir.filePath(QStringLiteral("nope/b.dat")), "new", &err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Die Datei "))) << err.toStdString();
    // A read-only folder refuses the temporary file; the old file stays as it was.
    if (::getuid() != 0) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(writeFileAtomic(file, "new", &err));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(readAll(file), QByteArray("old"));
}
