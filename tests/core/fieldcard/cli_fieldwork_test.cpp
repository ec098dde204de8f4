// krumenwart-cli sammeleingabe and teilen on the demo farm.

#include "core/base/program_settings.h"
#include "../store/store_test_util.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;

namespace {

// Result of one run of the command line program; a run that did not end with a normal exit keeps
// code -1, so a crash can never pass for exit code 0 or 1.
struct CliRun {
    int code = -1;
    QByteArray out, err;
};

// Starts the program named by KW_CLI with the given arguments, waits at most two minutes and
// collects the exit code and both output streams.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// Each test gets a fresh temporary directory with a demo farm in its subdirectory "hof"; without a
// usable KW_CLI every test is skipped instead of failing.
class CliFieldworkTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString cliPath = qEnvironmentVariable("KW_CLI");
        if (cliPath.isEmpty() || !QFile::exists(cliPath))
            GTEST_SKIP() << "KW_CLI not set";
        farm = tmp.filePath(QStringLiteral("hof"));
        // Every test depends on this demo farm, so a failing demo run ends the test here.
        ASSERT_EQ(cli({QStringLiteral("demo"), farm}).code, 0);
    }
    // The counter gives each pass file its own name (pass1.json, pass2.json, …), so a later pass
    // never overwrites one a test still uses.
    QString writePass(const QByteArray& json)
    {
        const QString p = tmp.filePath(QStringLiteral("pass%1.json").arg(++passes));
        test::writeBytes(p, json);
        return p;
    }
    // The raw bytes of the 2026 operations file; comparing them before and after a run shows
    // whether a refused command wrote anything.
    QByteArray operations() const { return test::readBytes(QDir(farm).filePath(QStringLiteral("Arbeiten2026.dat"))); }

    QTemporaryDir tmp;
    QString farm;
    int passes = 0;
};

TEST_F(CliFieldworkTest, SammeleingabeBooksOrRefusesWithoutWriting)
{
    // One booked Grubber line of 4 h on 2026-03-20, used by every case below and by the successful
    // run.
    const QString pass = writePass(R"({"Arbeiten":[{"Belegt":true,"Bezeichnung":"Grubber","Datum":"2026-03-20","Stunden":4}]})");
    // Each case pairs arguments with the exit code the command must give: 2 for the duplicate
    // field and the unknown kind, 1 for keys and crops the farm cannot match.
    struct Case {
        const char* title;
        QStringList extra;
        int code;
    } cases[] = {
        {"doppelter Schlag", {"--fields", "1/1,1", "--art", "bodenbearbeitung"}, 2},
        // A key naming no field of the year is refused like in every command: exit code 1.
        {"unbekannter Schlag", {"--fields", "1/1,99/1", "--art", "bodenbearbeitung"}, 1},
        {"keine gemeinsame Frucht", {"--fields", "1/1,2/1", "--art", "ernte"}, 1},
        {"unbekannte Art", {"--fields", "1/1", "--art", "pfluegen"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The snapshot is taken per case, so any partial write by an earlier case cannot hide a
        // write by this one.
        const QByteArray before = operations();
        CliRun r = cli(QStringList{"sammeleingabe", "--data", farm, "--year", "2026", "--pass", pass} << c.extra);
        EXPECT_EQ(r.code, c.code) << r.err.constData();
        EXPECT_EQ(operations(), before);
    }
    // A misspelled key ("Bezeichnug") and a line without "Belegt" are both refused with exit code
    // 2.
    const QString bad = writePass(R"({"Arbeiten":[{"Belegt":true,"Bezeichnug":"Grubber"}]})");
    EXPECT_EQ(cli({"sammeleingabe", "--data", farm, "--year", "2026", "--fields", "1", "--art", "sonstiges", "--pass", bad}).code, 2);
    const QString empty = writePass(R"({"Arbeiten":[{"Bezeichnung":"Grubber"}]})");
    EXPECT_EQ(cli({"sammeleingabe", "--data", farm, "--year", "2026", "--fields", "1", "--art", "sonstiges", "--pass", empty}).code, 2);

    // Fields 1/1 and 2/1 share a crop for bodenbearbeitung, so this run books; stdout lists one
    // added record per field in the order given.
    CliRun r = cli({"sammeleingabe", "--data", farm, "--year", "2026", "--fields", "1/1,2/1", "--art", "bodenbearbeitung", "--pass", pass});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    const QJsonArray added = QJsonDocument::fromJson(r.out).object().value("Arbeiten").toArray();
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].toObject().value("SchlagNr").toInt(), 1);
    EXPECT_EQ(added[1].toObject().value("SchlagNr").toInt(), 2);
    // 4 h over 12.45 + 18.2 ha.
    const QJsonObject a = added[0].toObject();
    // The 240 minutes are split by area share: 240 × 12.45 / 30.65 = 97.49, rounded to 97 minutes,
    // stored as 1 h 37 min.
    EXPECT_EQ(a.value("Stunden").toInt() * 60 + a.value("Minuten").toInt(), qRound(240 * 12.45 / 30.65));
    EXPECT_EQ(a.value("Datum").toString(), "2026-03-20");
    // The export must contain the description, showing the booking reached the stored year and not
    // only stdout.
    CliRun exp = cli({"export", "--data", farm, "--year", "2026"});
    EXPECT_TRUE(exp.out.contains("\"Bezeichnung\":\"Grubber\""));
}

TEST_F(CliFieldworkTest, TeilenGivesTheNewPartItsArea)
{
    // Splitting field 3/1 with --area2 1.85 yields two parts: the first keeps 3.0 ha, the new part
    // gets 1.85 ha and part number 2.
    CliRun r = cli({"teilen", "--data", farm, "--year", "2026", "--field", "3/1", "--area2", "1.85"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    const QJsonArray parts = QJsonDocument::fromJson(r.out).object().value("Schlaege").toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_DOUBLE_EQ(parts[0].toObject().value("Flaeche").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(parts[1].toObject().value("Flaeche").toDouble(), 1.85);
    EXPECT_EQ(parts[1].toObject().value("Teil").toInt(), 2);
    // Every Flur entry of the new part must carry part number 2 as well.
    for (const QJsonValue& p : parts[1].toObject().value("Fluren").toArray())
        EXPECT_EQ(p.toObject().value("Teil").toInt(), 2);
    // Without an area the split is refused with 1; --move, or both areas together, are refused as
    // bad arguments with 2.
    EXPECT_EQ(cli({"teilen", "--data", farm, "--year", "2026", "--field", "4"}).code, 1);
    EXPECT_EQ(cli({"teilen", "--data", farm, "--year", "2026", "--field", "4", "--move", "3"}).code, 2);
    EXPECT_EQ(cli({"teilen", "--data", farm, "--year", "2026", "--field", "4", "--area1", "1", "--area2", "2"}).code, 2);
}

} // namespace
