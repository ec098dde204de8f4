// krumenwart-cli psm-aufzeichnung, duenge-doku and duev-jahr on a small farm written to a folder: exit
// codes, the JSON against its schema, CSV, and the printout.

#include "core/base/program_settings.h"
#include "json_schema_check.h"
#include "records_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;
using namespace kw::test;

namespace {

// Outcome of one command-line run; code stays -1 unless the process exited normally.
struct CliRun {
    int code = -1;
    QByteArray out, err;
};

// Runs the program named by KW_CLI and waits up to 120 seconds; a crash reports code -1. Both
// output streams are read only after the wait.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// Extracts the printout text with pdftotext, keeping the layout and writing to stdout. The result
// is empty when the tool does not finish within 30 seconds, which includes failing to start.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class RecordsCli : public testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the built command-line program; without it, the test is skipped rather
        // than failed.
        if (qEnvironmentVariableIsEmpty("KW_CLI") || !QFile::exists(qEnvironmentVariable("KW_CLI")))
            GTEST_SKIP() << "KW_CLI not set";
        // Settings are reset so nothing from an earlier test changes the output.
        resetProgramSettings();
        data = tmp.filePath(QStringLiteral("daten"));
        lists = tmp.filePath(QStringLiteral("listen"));
        farm.crop(QStringLiteral("Winterweizen"), QStringLiteral("TRZAW"), 0.8);
        farm.product(QStringLiteral("Fungi A"), QStringLiteral("006789-00"));
        farm.lists.Anwender.SetName(0, QStringLiteral("Hans Meier"));
        TSchlag5& a = farm.field(2025, 1, QStringLiteral("Acker"), 4, QStringLiteral("Winterweizen"));
        RecordFarm::block(a, QStringLiteral("DEBBLI0000000001"));
        RecordFarm::op(a, aPFS, QStringLiteral("Fungi A"), tag(2025, 5, 10), 1.5, eL, 0.3);
        // Fungi X is missing from the product list, so its row lacks an approval number and counts
        // as incomplete.
        RecordFarm::op(a, aPFS, QStringLiteral("Fungi X"), tag(2025, 5, 10), 0.5, eL, 0.3, 1);
        // 3 dt at 27 kg N per dt on 4 ha gives 3 × 27 × 4 = 324, the NGesamt checked later.
        RecordFarm::duengung(a, QStringLiteral("KAS"), tag(2025, 3, 1), 3, eDt, 27, 27, 0, 0);
        // Field 3 exists as two parts, so a bare --field 3 is ambiguous while --field 1 is not.
        farm.field(2025, 3, QStringLiteral("Teilstück"), 2, {}, 1);
        farm.field(2025, 3, QStringLiteral("Teilstück"), 2, {}, 2);
        ASSERT_TRUE(farm.save(data, lists));
        // A requirement of 180 for Acker on 4 ha leads to the NBedarf of 180 × 4 = 720 checked
        // later.
        ASSERT_TRUE(SaveBedarfFile(QDir(data).filePath(BedarfFileName(2025)),
                                   {bedarfZeile(QStringLiteral("Acker"), QStringLiteral("Winterweizen"), 180)}));
    }
    // Every command gets the two folders written in SetUp.
    QStringList base(const char* cmd) const
    {
        return {QString::fromLatin1(cmd), QStringLiteral("--data"), data, QStringLiteral("--lists"), lists};
    }
    QTemporaryDir tmp;
    QString data, lists;
    RecordFarm farm;
};

// 0 is success and 1 a request that fails on the data or the output. 2 is an unusable argument:
// reversed or half-given ranges, --year mixed with a range, non-ISO or impossible dates, an
// unknown format, an ambiguous or non-numeric field, or no year.
TEST_F(RecordsCli, ExitCodes)
{
    struct Case {
        const char* cmd;
        QStringList extra;
        int code;
    } cases[] = {
        {"psm-aufzeichnung", {"--year", "2025"}, 0},
        {"psm-aufzeichnung", {"--year", "2019"}, 1},
        {"psm-aufzeichnung", {"--von", "2025-06-01", "--bis", "2025-05-31"}, 2},
        {"psm-aufzeichnung", {"--von", "2025-06-01"}, 2},
        {"psm-aufzeichnung", {"--year", "2025", "--von", "2025-01-01", "--bis", "2025-12-31"}, 2},
        {"psm-aufzeichnung", {"--von", "1.6.2025", "--bis", "2025-12-31"}, 2},
        {"psm-aufzeichnung", {"--von", "2025-02-30", "--bis", "2025-12-31"}, 2},
        {"psm-aufzeichnung", {"--year", "2025", "--format", "xml"}, 2},
        {"duenge-doku", {"--year", "2025", "--field", "1/1"}, 0},
        {"duenge-doku", {"--year", "2025", "--field", "1"}, 0},
        {"duenge-doku", {"--year", "2025", "--field", "99/1"}, 1},
        {"duenge-doku", {"--year", "2025", "--field", "3"}, 2},
        {"duenge-doku", {"--year", "2025", "--field", "eins"}, 2},
        {"duenge-doku", {"--year", "2031"}, 1},
        {"duenge-doku", {}, 2},
        {"duev-jahr", {"--year", "2025"}, 0},
        {"duev-jahr", {"--year", "zwanzig"}, 2},
        {"duev-jahr", {"--year", "2024"}, 1},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(base(c.cmd) + c.extra);
        EXPECT_EQ(r.code, c.code) << c.cmd << " " << c.extra.join(' ').toStdString() << "\n" << r.err.constData();
        if (c.code != 0) {
            // Every failure must explain itself on stderr.
            EXPECT_FALSE(r.err.isEmpty()) << c.cmd << " " << c.extra.join(' ').toStdString();
        }
    }
    // The ambiguity message lists the parts to choose from.
    const CliRun parts = cli(base("duenge-doku") + QStringList{"--year", "2025", "--field", "3"});
    EXPECT_TRUE(parts.err.contains("3/1, 3/2")) << parts.err.constData();
    // With a missing data folder, the run fails with 1 rather than with an argument error.
    const CliRun missingData = cli({"duev-jahr", "--data", tmp.filePath("fehlt"), "--year", "2025"});
    EXPECT_EQ(missingData.code, 1);
}

TEST_F(RecordsCli, StrictRefusesIncompleteRowsButStillWritesThem)
{
    // Lax mode counts the incomplete row in Unvollstaendig but still exits 0.
    const CliRun lax = cli(base("psm-aufzeichnung") + QStringList{"--year", "2025"});
    ASSERT_EQ(lax.code, 0) << lax.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(lax.out).object();
    EXPECT_EQ(o.value("Unvollstaendig").toInt(), 1);
    const QJsonArray rows = o.value("Zeilen").toArray();
    ASSERT_EQ(rows.size(), 2);
    // The second row is the Fungi X application; its missing approval number is named under Fehlt,
    // and the user comes from the first list entry.
    EXPECT_EQ(rows[1].toObject().value("Fehlt").toArray(), QJsonArray{"Zulassung"});
    EXPECT_EQ(rows[1].toObject().value("Anwender").toString(), "Hans Meier");
    const QJsonObject schema = JsonSchemaCheck::load(QStringLiteral(KW_SOURCE_DIR "/docs/psm-aufzeichnung.schema.json"));
    EXPECT_EQ(JsonSchemaCheck().check(o, schema), QStringList());

    // --streng changes only the exit code and the message; stdout stays identical.
    const CliRun strict = cli(base("psm-aufzeichnung") + QStringList{"--year", "2025", "--streng"});
    EXPECT_EQ(strict.code, 1);
    EXPECT_EQ(strict.out, lax.out);
    EXPECT_TRUE(strict.err.contains("unvollständig"));

    const CliRun csv = cli(base("psm-aufzeichnung") + QStringList{"--von", "2025-05-10", "--bis", "2025-05-10", "--format", "csv"});
    ASSERT_EQ(csv.code, 0);
    // The CSV starts with a UTF-8 byte order mark and semicolon-separated headers. Three CRLF
    // endings mean the header plus both 10 May rows.
    EXPECT_TRUE(csv.out.startsWith("\xEF\xBB\xBF" "Anwender;Frucht;EPPO;BBCH;"));
    EXPECT_EQ(csv.out.count("\r\n"), 3);
}

TEST_F(RecordsCli, FertiliserCommandsFitTheirSchemas)
{
    const CliRun doku = cli(base("duenge-doku") + QStringList{"--year", "2025"});
    ASSERT_EQ(doku.code, 0) << doku.err.constData();
    const QJsonObject d = QJsonDocument::fromJson(doku.out).object();
    EXPECT_EQ(JsonSchemaCheck().check(d, JsonSchemaCheck::load(QStringLiteral(KW_SOURCE_DIR "/docs/duenge-doku.schema.json"))),
              QStringList());
    EXPECT_DOUBLE_EQ(d.value("Summen").toObject().value("NGesamt").toDouble(), 324);

    const CliRun jahr = cli(base("duev-jahr") + QStringList{"--year", "2025"});
    ASSERT_EQ(jahr.code, 0) << jahr.err.constData();
    const QJsonObject j = QJsonDocument::fromJson(jahr.out).object();
    EXPECT_EQ(JsonSchemaCheck().check(j, JsonSchemaCheck::load(QStringLiteral(KW_SOURCE_DIR "/docs/duev-jahr.schema.json"))),
              QStringList());
    EXPECT_DOUBLE_EQ(j.value("Summen").toObject().value("NBedarf").toDouble(), 720);
    EXPECT_EQ(j.value("Jahr").toInt(), 2025);
}

TEST_F(RecordsCli, PrintoutsAndNoFileOnFailure)
{
    // The farm name and number reach the printout only through the settings file passed with
    // --settings.
    QFile settings(tmp.filePath("k.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Betrieb]\nName=Hof Sonnenwiese\nNummer=276123456789\n");
    settings.close();
    const QString pdf = tmp.filePath("psm.pdf");
    const CliRun r = cli(base("psm-aufzeichnung")
                         + QStringList{"--year", "2025", "--pdf", pdf, "--settings", settings.fileName()});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    // With --pdf the result goes to the file and nothing goes to stdout.
    EXPECT_TRUE(r.out.isEmpty());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Pflanzenschutz-Aufzeichnung Erntejahr 2025"));
    EXPECT_TRUE(text.contains("Hof Sonnenwiese"));
    // The summary counts both applications and the one incomplete among them.
    EXPECT_TRUE(text.contains("2 Anwendungen, davon 1 unvollständig")) << text.toStdString();
    EXPECT_TRUE(text.contains("(fehlt)"));

    const QString duev = tmp.filePath("duev.pdf");
    ASSERT_EQ(cli(base("duev-jahr") + QStringList{"--year", "2025", "--pdf", duev}).code, 0);
    const QString dt = pdfText(duev);
    for (const char* part : {"Düngebedarf", "Nährstoffeinsatz", "Unterschrift", "Kompost", "170 kg N/ha"})
        EXPECT_TRUE(dt.contains(QString::fromUtf8(part))) << part;

    // A target inside a folder that does not exist fails with 1 and leaves no file behind.
    const QString nowhere = tmp.filePath("fehlt/ordner/x.pdf");
    const CliRun bad = cli(base("duenge-doku") + QStringList{"--year", "2025", "--pdf", nowhere});
    EXPECT_EQ(bad.code, 1);
    EXPECT_FALSE(QFile::exists(nowhere));
    // A year without data is refused before any file is created.
    const QString refused = tmp.filePath("nie.pdf");
    EXPECT_EQ(cli(base("duenge-doku") + QStringList{"--year", "2019", "--pdf", refused}).code, 1);
    EXPECT_FALSE(QFile::exists(refused));
}

} // namespace
