// krumenwart-cli's option handling: misspelt or doubled options are refused instead of ignored, every
// command has a help text with its options and exit codes, and every CSV it writes has one form.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test takes the binary's path from KW_CLI.
QString cliPath() { return qEnvironmentVariable("KW_CLI"); }

struct CliResult {
    int code = -1;
    QByteArray out, err;
};

CliResult cli(const QStringList& args)
{
    QProcess p;
    p.start(cliPath(), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

class CliOptions : public testing::Test {
protected:
    // The test is skipped when KW_CLI is missing; otherwise a demo farm is built under tmp, which
    // also holds any output a test writes.
    void SetUp() override
    {
        if (cliPath().isEmpty() || !QFile::exists(cliPath()))
            GTEST_SKIP() << "KW_CLI not set";
        farm = tmp.filePath(QStringLiteral("hof"));
        ASSERT_EQ(cli({QStringLiteral("demo"), farm}).code, 0);
    }
    QTemporaryDir tmp;
    QString farm;
};

} // namespace

TEST_F(CliOptions, BadArgumentsAreRefusedWithExitTwoAndWriteNothing)
{
    const QString out = tmp.filePath(QStringLiteral("out"));
    const struct {
        QStringList args;
        const char* errorPart;
    } cases[] = {
        {{"export", "--data", farm, "--yaer", "2025"}, "Unbekannte Option: --yaer"},
        {{"export", "--data", farm, "--year"}, "--year"},
        {{"export", "--data", farm, "--year", "2025", "--year", "2024"}, "nur einmal"},
        {{"export", "--data", farm, "--year", "20x5"}, "Ungültiges Erntejahr"},
        {{"export", "--data", farm, "--format", "xml", "--out", out}, "Unbekanntes Format"},
        {{"export", "--data", farm, "stray"}, "Unerwartetes Argument: stray"},
        {{"resave", "--data", farm, "--year", "2025", "--force"}, "Unbekannte Option: --force"},
        {{"check", "--dat", farm}, "Unbekannte Option: --dat"},
        {{"lists", "--lists", farm, "--fromat", "csv"}, "Unbekannte Option: --fromat"},
        {{"table", "--csv"}, "--csv"},
        {{"demo"}, "Zielordner"},
        {{"demo", out, "--quiet"}, "Unbekannte Option"},
        {{"version", "--extra"}, "Unbekannte Option"},
        {{"nosuchcommand"}, "Unbekannter Befehl"},
    };
    // Each case must exit with 2, put the given text on stderr and leave stdout empty.
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.errorPart)))
            << c.args.join(' ').toStdString() << ": " << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
    // The --format xml case names out as its target, so the refusal must come before the folder is
    // created.
    EXPECT_FALSE(QDir(out).exists());
}

TEST_F(CliOptions, EqualsFormAndVersion)
{
    // --name=value is read like --name value. The JSON must contain "Jahr": 2025 with a space
    // after the colon.
    const CliResult r = cli({"export", "--data=" + farm, "--year=2025"});
    EXPECT_EQ(r.code, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("\"Jahr\": 2025"));

    // --version and the version command must print the same non-empty text.
    const CliResult v = cli({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out, cli({"version"}).out);
    EXPECT_FALSE(v.out.trimmed().isEmpty());
}

TEST_F(CliOptions, EveryCommandHasHelpWithOptionsAndExitCodes)
{
    const CliResult top = cli({"--help"});
    ASSERT_EQ(top.code, 0);
    // The command names are the first word of each line under "Befehle:".
    const QString text = QString::fromUtf8(top.out);
    // Takes the text after "Befehle:" up to the first blank line; the first word of each line
    // there is a command name.
    const QStringList lines = text.section(QStringLiteral("Befehle:\n"), 1).section(QStringLiteral("\n\n"), 0, 0).split('\n');
    ASSERT_GE(lines.size(), 6);
    for (const QString& line : lines) {
        const QString cmd = line.trimmed().section(' ', 0, 0);
        const CliResult h = cli({cmd, "--help"});
        EXPECT_EQ(h.code, 0) << cmd.toStdString();
        const QString help = QString::fromUtf8(h.out);
        // Each help text must start with its usage line, list the exit codes under Rückgabewerte:
        // and mention --help.
        EXPECT_TRUE(help.startsWith(QStringLiteral("Aufruf: krumenwart-cli ") + cmd)) << cmd.toStdString();
        EXPECT_TRUE(help.contains(QStringLiteral("Rückgabewerte:"))) << cmd.toStdString();
        EXPECT_TRUE(help.contains(QStringLiteral("--help"))) << cmd.toStdString();
        for (const QString& l : help.split(QLatin1Char('\n'))) {
            // No help line may contain mehrfach more than once.
            EXPECT_LE(l.count(QStringLiteral("mehrfach")), 1) << cmd.toStdString() << ": " << l.toStdString();
            // The picture or printout takes the place of the JSON.
            if (l.trimmed().startsWith(QStringLiteral("--pdf DATEI")) || l.trimmed().startsWith(QStringLiteral("--png DATEI"))) {
                EXPECT_TRUE(l.contains(QStringLiteral("ersetzt die JSON-Ausgabe"))) << cmd.toStdString() << ": " << l.toStdString();
            }
        }
        // The summary names every file output of the command.
        for (const char* o : {"--pdf", "--png", "--size"})
            if (help.contains(QStringLiteral("  %1 ").arg(QLatin1String(o))) && (cmd == QLatin1String("kostenverteilung") || cmd == QLatin1String("vergleich"))) {
                EXPECT_TRUE(line.contains(QLatin1String(o))) << line.toStdString();
            }
    }
}

TEST_F(CliOptions, NothingIsWrittenIntoTheWorkingFolder)
{
    // Runs three commands with a fresh, empty working folder: a version query, a demo build and an
    // export on a missing folder. The folder must still hold no entry afterwards, hidden ones
    // included; exit codes are not checked.
    QTemporaryDir cwd;
    for (const QStringList& args : {QStringList{"--version"}, QStringList{"demo", tmp.filePath(QStringLiteral("hof2"))},
                                    QStringList{"export", "--data", tmp.filePath(QStringLiteral("fehlt"))}}) {
        QProcess p;
        p.setWorkingDirectory(cwd.path());
        p.start(cliPath(), args);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(CliOptions, EveryCsvHasSemicolonsAndByteOrderMark)
{
    const QString out = tmp.filePath(QStringLiteral("csv"));
    ASSERT_EQ(cli({"export", "--data", farm, "--year", "2025", "--format", "csv", "--out", out}).code, 0);
    // Each exported file must carry the byte-order mark exactly once and a semicolon within its
    // first 200 bytes.
    for (const char* name : {"Schlaege.csv", "Arbeiten.csv", "Fluren.csv"}) {
        QFile f(QDir(out).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray b = f.readAll();
        EXPECT_TRUE(b.startsWith("\xEF\xBB\xBF")) << name;
        EXPECT_TRUE(b.left(200).contains(';')) << name;
        EXPECT_EQ(b.count("\xEF\xBB\xBF"), 1) << name;
    }
    // The lists command writes its CSV to stdout in the same form.
    const CliResult lists = cli({"lists", "--lists", farm, "--format", "csv"});
    EXPECT_EQ(lists.code, 0);
    EXPECT_TRUE(lists.out.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(lists.out.left(200).contains(';'));

    const QString table = tmp.filePath(QStringLiteral("t.csv"));
    QFile in(table);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // The input has no byte-order mark, and the table command's output must gain one directly
    // before the header.
    in.write("A;B\n1;2\n");
    in.close();
    const QString again = tmp.filePath(QStringLiteral("t2.csv"));
    ASSERT_EQ(cli({"table", "--csv", table, "--csv-out", again}).code, 0);
    QFile f(again);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF" "A;B"));
}
