// krumenwart-cli export, resave, check and demo, and saving that survives being killed at any moment.

#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "core/store/year_files.h"
#include "store_test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kw;
using kw::test::readBytes;
using kw::test::writeBytes;
using kw::test::yearFile;

namespace {

// The path of the command-line program comes from the KW_CLI environment variable, and it is empty
// when the variable is unset.
QString cliPath() { return qEnvironmentVariable("KW_CLI"); }

struct CliRun {
    // The code stays -1 unless the program exited normally.
    int code = -1;
    QByteArray out, err;
};

// Runs the program synchronously with a wait of up to 120 s and collects its exit code, stdout and
// stderr.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(cliPath(), args);
    p.waitForFinished(120000);
    // A crashed or killed run reports -1, so it can never match an expected exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

class CliTest : public testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body, so these tests only run when the program
        // exists.
        if (cliPath().isEmpty() || !QFile::exists(cliPath()))
            GTEST_SKIP() << "KW_CLI not set";
        resetProgramSettings();
    }
    QTemporaryDir tmp;
};

} // namespace

TEST_F(CliTest, DemoExportResaveCheck)
{
    const QString farm = tmp.filePath("hof");
    CliRun r = cli({"demo", farm});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    // A second demo into a directory that already holds data must exit with code 1.
    EXPECT_EQ(cli({"demo", farm}).code, 1); // never over existing data

    r = cli({"export", "--data", farm});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &perr);
    ASSERT_EQ(perr.error, QJsonParseError::NoError) << perr.errorString().toStdString();
    const QJsonArray years = doc.object()["Jahre"].toArray();
    // The demo farm covers the harvest years 2024 to 2026, in ascending order.
    ASSERT_EQ(years.size(), 3);
    EXPECT_EQ(years[0].toObject()["Jahr"].toInt(), 2024);
    EXPECT_EQ(years[2].toObject()["Jahr"].toInt(), 2026);
    const QJsonArray fields = years[1].toObject()["Schlaege"].toArray();
    ASSERT_GE(fields.size(), 10);
    const QJsonObject f = fields[0].toObject();
    EXPECT_EQ(f["Name"].toString(), QStringLiteral("Am Mühlenweg"));
    EXPECT_EQ(f["BU"].toArray().size(), 16);
    EXPECT_TRUE(f["WSGebiet"].isBool());
    EXPECT_TRUE(f["BU_Datum"].toString().contains(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$")));
    const QJsonArray ops = f["Arbeiten"].toArray();
    ASSERT_GT(ops.size(), 5);
    // Every line's nutrients are exported as an array of 13 values.
    EXPECT_EQ(ops[0].toObject()["Naehrstoffe"].toArray().size(), 13);
    QSet<int> kinds;
    bool nullDate = false;
    for (const auto& y : years)
        for (const auto& fv : y.toObject()["Schlaege"].toArray())
            for (const auto& o : fv.toObject()["Arbeiten"].toArray())
                kinds.insert(o.toObject()["Art"].toInt());
    for (const auto& p : f["Fluren"].toArray())
        nullDate = nullDate || p.toObject()["PachtVon"].isNull();
    // The demo data must contain exactly these operation kinds, across all years.
    EXPECT_EQ(kinds, (QSet<int>{0, 1, 2, 4, 5, 6}));
    // At least one parcel of the first field has no PachtVon date, and it must be exported as JSON
    // null.
    EXPECT_TRUE(nullDate);

    r = cli({"export", "--data", farm, "--year", "2025", "--format", "csv", "--out", tmp.filePath("csv")});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    const QByteArray csv = readBytes(tmp.filePath("csv/Arbeiten.csv"));
    // The CSV export writes one file per table. Each starts with the three-byte prefix followed by
    // a header row separated by semicolons.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF" "Erntejahr;SchlagNr;Art;Teil;"));
    EXPECT_TRUE(readBytes(tmp.filePath("csv/Schlaege.csv")).contains(";BU[15];"));
    EXPECT_TRUE(QFile::exists(tmp.filePath("csv/Fluren.csv")));

    const QByteArray before = readBytes(farm + "/Arbeiten2025.dat");
    r = cli({"resave", "--data", farm, "--year", "2025"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    EXPECT_EQ(readBytes(farm + "/Arbeiten2025.dat"), before);
    // Unchanged bytes are not written again, so there is nothing to back up.
    EXPECT_FALSE(QFile::exists(farm + "/Arbeiten2025.bak"));

    r = cli({"check", "--data", farm});
    EXPECT_EQ(r.code, 0);
    // A consistent demo farm must give no findings.
    EXPECT_TRUE(r.out.startsWith("Keine Befunde")) << r.out.constData();
}

TEST_F(CliTest, ArgumentsAndUnreadableData)
{
    // Exit code 2 means wrong usage: a missing --data, an unknown format, csv without --out,
    // resave without --year, or a command without arguments.
    EXPECT_EQ(cli({"export"}).code, 2);
    EXPECT_EQ(cli({"export", "--data", tmp.path(), "--format", "xml"}).code, 2);
    EXPECT_EQ(cli({"export", "--data", tmp.path(), "--format", "csv"}).code, 2);
    EXPECT_EQ(cli({"resave", "--data", tmp.path()}).code, 2);
    EXPECT_EQ(cli({"check"}).code, 2);
    EXPECT_EQ(cli({"demo"}).code, 2);
    const CliRun r = cli({"export", "--data", tmp.filePath("fehlt")});
    // A data directory that does not exist gives 1 and a message on stderr.
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    // A year that has no files gives 1.
    EXPECT_EQ(cli({"resave", "--data", tmp.path(), "--year", "2020"}).code, 1);
    // An empty but existing directory is not an error: it exports zero years.
    const CliRun empty = cli({"export", "--data", tmp.path()});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(QJsonDocument::fromJson(empty.out).object()["Jahre"].toArray().size(), 0);
}

TEST_F(CliTest, CheckReportsDuplicatesAndParcelAreas)
{
    // Two fields with the same number and year make a duplicate. The parcel area of 4 does not
    // match the field's 5.
    TSchlag5 a(1, 2024, 1), dup(1, 2024, 1);
    a.setName(QStringLiteral("Doppelt"));
    a.setFlaeche(5);
    toFlur s(2024, 1, 1);
    s.setFlaeche(4);
    s.setGesamtFlaeche(4);
    writeBytes(tmp.filePath("Schlaege2024.dat"), yearFile(a, dup));
    writeBytes(tmp.filePath("Fluren2024.dat"), yearFile(s));
    // A file that holds only the version header stands for a year with no fields.
    writeBytes(tmp.filePath("Schlaege2025.dat"), QByteArray("V5.0.0"));
    const CliRun r = cli({"check", "--data", tmp.path()});
    EXPECT_EQ(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // Two findings are expected: the duplicate that loading would delete, and the area mismatch.
    ASSERT_EQ(lines.size(), 2) << r.out.constData();
    EXPECT_EQ(lines[0], QStringLiteral("2024: Schlag Doppelt 1 / 1 wird gelöscht"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2024: Beim Schlag Doppelt stimmen im Erntejahr 2024"))) << lines[1].toStdString();
    // Checking changes nothing on disk.
    EXPECT_EQ(readBytes(tmp.filePath("Schlaege2024.dat")), yearFile(a, dup));
    // The empty year is exported too.
    const QJsonArray years = QJsonDocument::fromJson(cli({"export", "--data", tmp.path()}).out).object()["Jahre"].toArray();
    ASSERT_EQ(years.size(), 2);
    EXPECT_EQ(years[1].toObject()["Schlaege"].toArray().size(), 0);
}

// A saving process killed at random moments leaves every year file wholly old or wholly new.
TEST_F(CliTest, KilledSaveLeavesEachFileOldOrNew)
{
    // Old state: operations not in field order, an empty duplicate field and a share that loading repairs,
    // so that each of the three files changes when saved.
    const int fieldCount = 250, opsPerField = 20;
    // Each file starts with the version header. 250 fields × 20 operations give 5000 lines,
    // written with the fields in descending order.
    QByteArray fields("V5.0.0"), ops("V5.0.0"), parcels("V5.0.0");
    for (int i = 1; i <= fieldCount; ++i) {
        TSchlag5 f(i, 2024, 1);
        f.setName(QStringLiteral("Schlag %1").arg(i));
        f.setFlaeche(2);
        fields += f.toByteArray();
        toFlur s(2024, 1, i);
        s.setFlaeche(2);
        s.setGesamtFlaeche(2);
        s.setLEArt(i == 1 ? 15 : 0);
        parcels += s.toByteArray();
    }
    // An empty second field 1 is appended as the duplicate.
    fields += TSchlag5(1, 2024, 1).toByteArray();
    for (int k = 0; k < opsPerField; ++k)
        for (int i = fieldCount; i >= 1; --i) {
            toArb op(aGRD, false, 1, i, 2024);
            op.setBelegt(true);
            op.setMenge(k);
            ops += op.toByteArray();
        }
    const QStringList names{"Schlaege2024.dat", "Arbeiten2024.dat", "Fluren2024.dat"};
    const QList<QByteArray> oldBytes{fields, ops, parcels};
    auto lay = [&](const QString& dir) {
        QDir().mkpath(dir);
        for (int i = 0; i < 3; ++i)
            writeBytes(dir + "/" + names[i], oldBytes[i]);
    };

    const QString ref = tmp.filePath("ref");
    lay(ref);
    QElapsedTimer t;
    t.start();
    const CliRun r = cli({"resave", "--data", ref, "--year", "2024"});
    // The time of one full save, at least 20 ms, bounds the random delay before each kill.
    const qint64 fullMs = std::max<qint64>(t.elapsed(), 20);
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QList<QByteArray> newBytes;
    for (int i = 0; i < 3; ++i) {
        newBytes << readBytes(ref + "/" + names[i]);
        // Each file must change when saved, or a kill could not tell old bytes from new.
        ASSERT_NE(newBytes[i], oldBytes[i]) << names[i].toStdString();
    }

    // A fixed seed makes the kill moments repeat from run to run.
    QRandomGenerator rng(4711);
    int changed = 0;
    for (int round = 0; round < 20; ++round) {
        const QString dir = tmp.filePath(QStringLiteral("k%1").arg(round));
        lay(dir);
        QProcess p;
        p.start(cliPath(), {"resave", "--data", dir, "--year", "2024"});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(rng.bounded(quint32(fullMs + 1)));
        p.kill();
        p.waitForFinished(30000);
        for (int i = 0; i < 3; ++i) {
            const QByteArray now = readBytes(dir + "/" + names[i]);
            // After the kill every file must hold either the whole old content or the whole new
            // content.
            EXPECT_TRUE(now == oldBytes[i] || now == newBytes[i]) << "round " << round << " " << names[i].toStdString();
            changed += now == newBytes[i];
        }
        kw::test::RecordingCallbacks cb;
        programSettings().Flurpruefung = false;
        tGesamt_Schlagdaten store(&cb);
        store.setDataDir(dir);
        // Whichever mix of old and new files is left, loading must give 250 fields, 5000
        // operations and no errors.
        ASSERT_EQ(store.LoadAll(), 1);
        EXPECT_EQ(store.GetYear(2024)->Count(), fieldCount);
        EXPECT_EQ(int(store.GetYear(2024)->Arbeiten().size()), fieldCount * opsPerField);
        EXPECT_TRUE(cb.errors.isEmpty()) << cb.errors.join(" | ").toStdString();
    }
    // How many files were already new depends on timing. It is recorded as a property and not
    // asserted.
    RecordProperty("FilesNewAfterKill", changed);
}
