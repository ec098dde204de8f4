/*
 * Tests the log writer: where its file lives, the layout of each line, rotation into numbered
 * older files, filtering by level bits, recovery from an unwritable folder, and how its
 * configuration is stored. LogTest saves the global log configuration in SetUp and restores it in
 * TearDown. It also points the log at a temporary folder and installs captureSink, which collects
 * each line handed to the sink as "category|text". Tests therefore check both the file on disk and
 * what the sink got. The version line written by LogNewFile reaches only the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/base/log.h"
#include "core/base/settings_store.h"
#include "core/base/version.h"

using namespace kw;

namespace {
// captureSink has no state of its own, so the lines collect in this file-scope list, which SetUp
// clears before each test.
QStringList g_lines;
void captureSink(const QString& category, const QString& text) { g_lines << category + QLatin1Char('|') + text; }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before any test changes LogLevel, LogFileSize or LogFileCount, so TearDown can put
        // it back.
        saved = logConfig();
        setLogBaseDir(dir.path());
        g_lines.clear();
        setLogSink(captureSink);
    }
    void TearDown() override
    {
        setLogSink(nullptr);
        setLogBaseDir(QString());
        logConfig() = saved;
    }
    // The log files lie in a "Log" folder under the base folder.
    QString logPath(const char* name) const { return dir.filePath(QStringLiteral("Log/")) + QLatin1String(name); }
    QTemporaryDir dir;
    LogConfig saved;
};
} // namespace

TEST_F(LogTest, BeforeTheDataFolderIsKnownLinesGoToTheStateFolderNeverTheWorkingFolder)
{
    QTemporaryDir cwd;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    // With no base folder set, the line goes to the per-user application data folder. The working
    // folder is switched to a fresh one so that a stray Log folder there would show.
    setLogBaseDir(QString());
    LogError(QStringLiteral("vor dem Datenordner"));
    const QString path = logFilePath();
    ASSERT_TRUE(QDir::setCurrent(previous));
    EXPECT_FALSE(QFileInfo::exists(cwd.filePath(QStringLiteral("Log"))));
    const QString state = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    ASSERT_FALSE(state.isEmpty());
    EXPECT_EQ(path, state + QStringLiteral("/Log/KRUMWART.log"));
    EXPECT_TRUE(readAll(path).contains("vor dem Datenordner"));
    // Once the data folder is known, lines go there.
    setLogBaseDir(dir.path());
    LogError(QStringLiteral("im Datenordner"));
    EXPECT_TRUE(readAll(logPath("KRUMWART.log")).contains("im Datenordner"));
}

TEST_F(LogTest, LineLayoutAndVersionLine)
{
    // Level 3 lets the IO and ERROR lines through but not ABLAUF. The file gets the version line,
    // the new-file message, the IO line and the error line: four lines.
    logConfig().LogLevel = 3;
    LogNewFile(QStringLiteral("Start Krumenwart"));
    LogIO(QStringLiteral("Lesen"));
    LogAblauf(QStringLiteral("nicht geschrieben"));
    LogError(QStringLiteral("Fehler \u00E4"));
    const QString text = QString::fromUtf8(readAll(logFilePath()));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Krumenwart Version : ") + ProgramVersion());
    // dd.mm.yy, two blanks, hh:mm:ss, three blanks, seven-character category, message.
    const QRegularExpression re(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d  \\d\\d:\\d\\d:\\d\\d   (.{7})(.*)$"));
    const auto m1 = re.match(lines[1]);
    ASSERT_TRUE(m1.hasMatch()) << lines[1].toStdString();
    // The new-file message has an empty category, padded to seven blanks.
    EXPECT_EQ(m1.captured(1), QStringLiteral("       "));
    EXPECT_EQ(m1.captured(2), QStringLiteral("Start Krumenwart"));
    EXPECT_EQ(re.match(lines[2]).captured(1), QStringLiteral("IO     "));
    EXPECT_EQ(re.match(lines[3]).captured(1), QStringLiteral("ERROR  "));
    EXPECT_EQ(re.match(lines[3]).captured(2), QStringLiteral("Fehler \u00E4"));
    // The sink gets the same three lines without the version line, with an empty category before
    // the bar.
    EXPECT_EQ(g_lines, (QStringList{QStringLiteral("|Start Krumenwart"), QStringLiteral("IO|Lesen"),
                                    QStringLiteral("ERROR|Fehler \u00E4")}));
}

TEST_F(LogTest, RotationKeepsFourOlderFiles)
{
    // Each LogNewFile starts a fresh file and moves the older ones up by one number.
    logConfig().LogFileCount = 4;
    logConfig().LogFileSize = 50000;
    // Six runs with four older files: run 5 ends up in the current file, runs 4 to 1 in _1 to _4,
    // and run 0 falls off the end.
    for (int i = 0; i <= 5; ++i)
        LogNewFile(QStringLiteral("Lauf %1").arg(i));
    EXPECT_TRUE(readAll(logPath("KRUMWART.log")).contains("Lauf 5"));
    EXPECT_TRUE(readAll(logPath("KRUMWART_1.log")).contains("Lauf 4"));
    EXPECT_TRUE(readAll(logPath("KRUMWART_2.log")).contains("Lauf 3"));
    EXPECT_TRUE(readAll(logPath("KRUMWART_3.log")).contains("Lauf 2"));
    EXPECT_TRUE(readAll(logPath("KRUMWART_4.log")).contains("Lauf 1"));
    EXPECT_FALSE(QFile::exists(logPath("KRUMWART_5.log")));
    EXPECT_TRUE(readAll(logPath("KRUMWART.log")).startsWith("Krumenwart Version : "));

    // A full file rotates without a new-file request.
    logConfig().LogFileSize = 200;
    // Each line is a 28-character prefix plus a 43-character message (45 bytes in UTF-8) plus the
    // newline, about 74 bytes. A few lines therefore exceed the 200-byte limit, and the check
    // allows up to 400.
    for (int i = 0; i < 6; ++i)
        LogError(QStringLiteral("eine Zeile von etwa f\u00FCnfzig Zeichen L\u00E4nge %1").arg(i));
    EXPECT_LE(readAll(logPath("KRUMWART.log")).size(), 400);
    EXPECT_TRUE(readAll(logPath("KRUMWART_1.log")).contains("Zeichen"));
}

TEST_F(LogTest, CountZeroNeverRotates)
{
    // With count 0, every new-file request appends to the same single file.
    logConfig().LogFileCount = 0;
    LogNewFile(QStringLiteral("a"));
    LogNewFile(QStringLiteral("b"));
    EXPECT_FALSE(QFile::exists(logPath("KRUMWART_1.log")));
    const QByteArray all = readAll(logPath("KRUMWART.log"));
    // Each message follows the seven-blank category padding, so "   a\n" matches the end of its
    // line.
    EXPECT_TRUE(all.contains("   a\n") && all.contains("   b\n"));
}

TEST_F(LogTest, LevelBitsFilterCategories)
{
    // Bits 4 and 8 select ABLAUF and DETAIL. The IO and CALL lines are kept from the sink as well
    // as from the file.
    logConfig().LogLevel = 4 | 8;
    LogIO(QStringLiteral("io"));
    LogCall(QStringLiteral("call"));
    LogAblauf(QStringLiteral("ablauf"));
    LogDetail(QStringLiteral("detail"));
    EXPECT_EQ(g_lines, (QStringList{QStringLiteral("ABLAUF|ablauf"), QStringLiteral("DETAIL|detail")}));
}

TEST_F(LogTest, UnwritableFolderIsSwallowed)
{
    // The "Log" folder cannot be created where a file stands.
    QFile blocker(dir.filePath(QStringLiteral("Log")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogError(QStringLiteral("geht ins Leere"));
    LogNewFile(QStringLiteral("auch"));
    // Both lines still reach the sink even though the file cannot be written.
    EXPECT_EQ(g_lines.size(), 2);
    // A new folder is tried at once.
    QTemporaryDir other;
    // After a switch of base folder the next line tries the new folder; the earlier failure is not
    // remembered.
    setLogBaseDir(other.path());
    LogError(QStringLiteral("wieder da"));
    EXPECT_TRUE(readAll(logFilePath()).contains("wieder da"));
}

TEST_F(LogTest, ConfigStoreKeepsOnlyLowLevelBits)
{
    const QString path = dir.filePath(QStringLiteral("log.ini"));
    {
        SettingsStore s(path);
        s.writeInteger(QStringLiteral("LOGGING"), QStringLiteral("level"), 15);
        s.writeInteger(QStringLiteral("Logging"), QStringLiteral("Filesize"), 1000);
        s.writeInteger(QStringLiteral("Logging"), QStringLiteral("Count"), 2);
    }
    loadLogConfig(path);
    EXPECT_EQ(logConfig().LogLevel, 15);
    EXPECT_EQ(logConfig().LogFileSize, 1000);
    EXPECT_EQ(logConfig().LogFileCount, 2);
    // On saving only the low three bits of the level are kept: 15 & 7 = 7, and later 8 & 7 = 0.
    saveLogConfig(path);
    EXPECT_EQ(SettingsStore(path).readInteger(QStringLiteral("Logging"), QStringLiteral("Level"), -1), 7);
    logConfig().LogLevel = 8;
    saveLogConfig(path);
    EXPECT_EQ(SettingsStore(path).readInteger(QStringLiteral("Logging"), QStringLiteral("Level"), -1), 0);

    // Missing store: defaults.
    loadLogConfig(dir.filePath(QStringLiteral("fehlt.ini")));
    EXPECT_EQ(logConfig().LogLevel, 3);
    EXPECT_EQ(logConfig().LogFileSize, 50000);
    EXPECT_EQ(logConfig().LogFileCount, 4);

    // The settings dialog's choice in the program's store wins.
    SettingsStore program(dir.filePath(QStringLiteral("prog.ini")));
    program.writeInteger(QStringLiteral("Logging"), QStringLiteral("Level"), 15);
    // Only the level comes from the program store. The file size keeps the default loaded just
    // before.
    applyLogSettings(program);
    EXPECT_EQ(logConfig().LogLevel, 15);
    EXPECT_EQ(logConfig().LogFileSize, 50000);
}
