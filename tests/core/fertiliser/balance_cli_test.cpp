// krumenwart-cli bilanz, hoftor, humus and bu over the demo farm: the keys, the exit codes, the saved file.

#include "core/base/program_settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// `code` stays -1 when the process did not exit normally.
struct CliRun {
    int code = -1;
    QByteArray out, err;
};

// Runs the program named by KW_CLI and waits up to two minutes. A crash or abnormal end yields
// code -1.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

class BalanceCli : public testing::Test {
protected:
    // Tests are skipped when KW_CLI is unset or the file is missing. Otherwise each test first
    // builds a fresh demo farm in its own temporary folder.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("KW_CLI") || !QFile::exists(qEnvironmentVariable("KW_CLI")))
            GTEST_SKIP() << "KW_CLI not set";
        farm = tmp.filePath(QStringLiteral("hof"));
        ASSERT_EQ(cli({QStringLiteral("demo"), farm}).code, 0);
    }
    // Output that is not a JSON object gives an empty object, so key checks fail instead of
    // crashing.
    QJsonObject json(const CliRun& r) { return QJsonDocument::fromJson(r.out).object(); }
    QTemporaryDir tmp;
    QString farm;
};

} // namespace

// Code 2 marks bad or missing arguments, such as an empty --data value, an unknown option, a
// non-boolean --nmin, or bu without a year. Code 1 marks refusals of well-formed requests, such as
// reversed years, an unknown field, a missing saved file, or a year without data. --help gives 0.
TEST_F(BalanceCli, ArgumentsAndRefusals)
{
    struct Case {
        QStringList args;
        int code;
    } cases[] = {
        {{"bilanz", "--data", "", "--field", "1/1", "--years", "2024"}, 2},
        {{"bilanz", "--field", "1/1", "--years", "2024-2026", "--unbekannt"}, 2},
        {{"bilanz", "--field", "1/1", "--years", "2026-2024"}, 1},
        {{"bilanz", "--field", "99/0", "--years", "2024"}, 1},
        {{"bilanz", "--field", "1/1", "--years", "2024", "--nmin", "vielleicht"}, 2},
        {{"hoftor", "--year", "2025", "--start", "3"}, 2},
        {{"hoftor", "--year", "2025", "--saved-only"}, 1},
        {{"humus", "--years", "2025-2025"}, 1},
        {{"bu"}, 2},
        {{"bu", "--year", "2024", "--field", "1/1"}, 2},
        {{"bu", "--year", "1999"}, 1},
        {{"bu", "--help"}, 0},
    };
    for (Case& c : cases) {
        // The demo farm is added unless the case sets --data itself or only asks for help.
        if (!c.args.contains(QStringLiteral("--data")) && !c.args.contains(QStringLiteral("--help")))
            c.args << QStringLiteral("--data") << farm;
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.constData();
        if (c.code == 1) {
            EXPECT_FALSE(r.err.isEmpty()) << "a refusal says why: " << c.args.join(' ').toStdString();
        }
    }
}

TEST_F(BalanceCli, OutputsCarryTheirKeys)
{
    CliRun r = cli({"bilanz", "--data", farm, "--field", "1/1", "--years", "2024-2026"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QJsonObject o = json(r);
    for (const char* k : {"Schlag", "Von", "Bis", "Zeilen", "Nährstoffbilanz", "aus WD jährlich", "Meldungen"})
        EXPECT_TRUE(o.contains(QString::fromUtf8(k))) << k;
    const QJsonObject row = o.value("Zeilen").toArray().at(0).toObject();
    for (const char* k : {"Erntejahr", "Datum", "Bezeichnung", "Menge", "/ha", "N", "minN", "P2O5", "K2O", "MgO", "S",
                          "CaO", "Cu", "Mn", "B", "NH4N", "C-Humus"})
        EXPECT_TRUE(row.contains(QString::fromUtf8(k))) << k;

    // Starting in month 7 makes the period 1 July 2025 into 2026. --save writes
    // Duengerbilanz2025_2026.DBL into the farm folder.
    r = cli({"hoftor", "--data", farm, "--year", "2025", "--start", "7", "--save"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    o = json(r);
    EXPECT_EQ(o.value("Bilanzzeitraum").toObject().value("von").toString(), QStringLiteral("2025-07-01"));
    EXPECT_EQ(o.value("Zeilen").toArray().size(), 11);
    EXPECT_EQ(o.value("Listen").toArray().size(), 20);
    EXPECT_TRUE(o.value("Datei").toString().endsWith(QStringLiteral("Duengerbilanz2025_2026.DBL")));
    EXPECT_TRUE(QFile::exists(farm + QStringLiteral("/Duengerbilanz2025_2026.DBL")));
    // This time --saved-only finds the file just saved. An area of 0 leaves the per-hectare values
    // and the organic-fertiliser share null.
    r = cli({"hoftor", "--data", farm, "--year", "2025", "--start", "7", "--saved-only", "--area", "0"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    EXPECT_TRUE(json(r).value("je ha").isNull());
    EXPECT_TRUE(json(r).value("aus organischem Dünger").isNull());

    r = cli({"humus", "--data", farm, "--years", "2024-2026"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    o = json(r);
    for (const char* k : {"Humusbedarf", "Humuszufuhr", "Erntereste", "Summe Humusbedarf", "Summe Humuszufuhr",
                          "Humusbilanz", "Fläche", "Humusbilanz kg/ha"})
        EXPECT_TRUE(o.contains(QString::fromUtf8(k))) << k;
    // The balance is the sum of the two totals, within 1e-6.
    EXPECT_NEAR(o.value("Humusbilanz").toDouble(),
                o.value("Summe Humuszufuhr").toDouble() + o.value("Summe Humusbedarf").toDouble(), 1e-6);

    r = cli({"bu", "--data", farm, "--field", "1/1"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    const QJsonArray rows = json(r).value("Zeilen").toArray();
    ASSERT_FALSE(rows.isEmpty());
    for (const char* k : {"Erntejahr", "Nummer", "Schlag", "Datum", "pH", "Empf", "P2O5", "K2O", "MgO", "S", "Cu", "Mn", "B", "Humus"})
        EXPECT_TRUE(rows.at(0).toObject().contains(QString::fromUtf8(k))) << k;

    const QString pdf = tmp.filePath(QStringLiteral("bu.pdf"));
    // With --pdf, the report goes to the file and nothing is written to standard output.
    r = cli({"bu", "--data", farm, "--year", "2024", "--pdf", pdf});
    EXPECT_EQ(r.code, 0) << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_GT(QFile(pdf).size(), 1000);
}
