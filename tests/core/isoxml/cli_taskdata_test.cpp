// krumenwart-cli taskdata-export and taskdata-import on the demo farm.

#include "core/base/zip_archive.h"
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

// Result of one CLI run: the exit code, plus stdout and stderr as raw bytes.
struct CliRun {
    // Stays -1 when the process did not end normally, for example after a crash.
    int code = -1;
    QByteArray out, err;
    // Parses stdout as a JSON object. Output that is not a JSON object gives an empty object, so
    // every lookup in it comes back undefined.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Runs the binary named by the KW_CLI environment variable with the given arguments and waits up
// to 120 seconds.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    p.waitForFinished(120000);
    // A crashed process reports code -1, so it can never pass as exit code 0.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// Fixture: a demo farm created by the CLI itself, plus a settings file naming the farm, which the
// export reads for the customer and farm data.
class CliTaskdataTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString cliPath = qEnvironmentVariable("KW_CLI");
        if (cliPath.isEmpty() || !QFile::exists(cliPath))
            GTEST_SKIP() << "KW_CLI not set";
        farm = tmp.filePath(QStringLiteral("hof"));
        // The demo command lays out the farm data that the tests export from and book into.
        ASSERT_EQ(cli({QStringLiteral("demo"), farm}).code, 0);
        settings = tmp.filePath(QStringLiteral("KRUMWART.ini"));
        // The export test below checks that this name reaches the XML as B="Hof Lindenau".
        test::writeBytes(settings, "[Betrieb]\nName=Hof Lindenau\nOrt=12345 Kleinfeld\n");
    }
    // Returns the 2026 operations file as bytes; comparing it before and after a run shows whether
    // anything was booked.
    QByteArray operations() const { return test::readBytes(QDir(farm).filePath(QStringLiteral("Arbeiten2026.dat"))); }

    QTemporaryDir tmp;
    QString farm, settings;
};

TEST_F(CliTaskdataTest, ExportThenImportBooksOnce)
{
    const QString zip = tmp.filePath(QStringLiteral("auftrag.zip"));
    // Exports fields 1/1 and 2/1 of 2026 as a zip, with the settings file supplying the farm name.
    const CliRun ex = cli({"taskdata-export", "--data", farm, "--year", "2026", "--fields", "1/1,2/1", "--out", zip, "--settings", settings});
    ASSERT_EQ(ex.code, 0) << ex.err.toStdString();
    EXPECT_EQ(ex.json().value("Schlaege").toInt(), 2);
    const ZipContents z = ReadZip(test::readBytes(zip));
    ASSERT_TRUE(z.ok);
    // The zip holds exactly one entry, the task data XML.
    ASSERT_EQ(z.entries.size(), 1u);
    EXPECT_TRUE(z.entries[0].data.contains("B=\"Hof Lindenau\""));
    // The export stores the partfield id it gave each field in TaskdataZuordnung2026.json; the
    // answer below refers to field 2/1 by that id.
    const QJsonObject ids = QJsonDocument::fromJson(test::readBytes(QDir(farm).filePath("TaskdataZuordnung2026.json"))).object();
    const QString pfd = ids.value("Schlaege").toObject().value("2/1").toString();
    ASSERT_FALSE(pfd.isEmpty());

    // The terminal's answer: a completed task on our partfield.
    const QByteArray xml = QStringLiteral("<ISO11783_TaskData VersionMajor=\"4\" VersionMinor=\"3\" TaskControllerManufacturer=\"T\">"
                                          "<PDT A=\"PDT1\" B=\"KAS 27 % N\"/><PFD A=\"%1\" C=\"irgendwas\" D=\"1\"/>"
                                          "<TSK A=\"TSK-9\" B=\"Streuen\" E=\"%1\" G=\"4\" H=\"1\"><TZN A=\"1\"><PDV A=\"0006\" B=\"1\" C=\"PDT1\"/></TZN>"
                                          "<TIM A=\"2026-03-15T10:00:00\" D=\"4\"><DLV A=\"0051\" B=\"500\" C=\"DET1\"/>"
                                          "<DLV A=\"0074\" B=\"20000\" C=\"DET1\"/></TIM></TSK></ISO11783_TaskData>")
                                .arg(pfd)
                                .toUtf8();
    // The answer's PFD carries the exported id, so its task is matched by id whatever the
    // designator says. Its time element holds DLV 0051 = 500 and DLV 0074 = 20000, read as 500
    // over 2 ha.
    const QString back = tmp.filePath(QStringLiteral("zurueck.zip"));
    test::writeBytes(back, ZipBytes({{QStringLiteral("TASKDATA/TASKDATA.XML"), xml}}));

    const QByteArray before = operations();
    const CliRun look = cli({"taskdata-import", "--data", farm, "--datei", back});
    ASSERT_EQ(look.code, 0) << look.err.toStdString();
    EXPECT_EQ(operations(), before);   // without --buchen nothing is written
    const QJsonObject o = look.json();
    EXPECT_EQ(o.value("Gebucht").toInt(), 0);
    const QJsonObject t = o.value("Auftraege").toArray().at(0).toObject();
    EXPECT_EQ(t.value("Id").toString(), QStringLiteral("TSK-9"));
    EXPECT_EQ(t.value("Schlag").toString(), QStringLiteral("2/1"));
    // Kennung means the field was found through the export's id.
    EXPECT_EQ(t.value("Zuordnung").toString(), QStringLiteral("Kennung"));
    EXPECT_EQ(t.value("Produkt").toString(), QStringLiteral("KAS 27 % N"));
    EXPECT_EQ(t.value("Status").toInt(), 4);
    EXPECT_EQ(t.value("Datum").toString(), QStringLiteral("2026-03-15"));
    EXPECT_DOUBLE_EQ(t.value("Menge").toDouble(), 500);
    EXPECT_EQ(t.value("Einheit").toInt(), 1);
    EXPECT_DOUBLE_EQ(t.value("FlaecheHa").toDouble(), 2);
    // 500 over 2 ha gives 250 per ha.
    EXPECT_DOUBLE_EQ(t.value("MengeJeHa").toDouble(), 250);
    EXPECT_FALSE(t.value("Gebucht").toBool());

    // --buchen writes the selected tasks into the year.
    const CliRun book = cli({"taskdata-import", "--data", farm, "--datei", back, "--buchen"});
    ASSERT_EQ(book.code, 0) << book.err.toStdString();
    EXPECT_EQ(book.json().value("Gebucht").toInt(), 1);
    const QByteArray after = operations();
    EXPECT_NE(after, before);
    // Importing the same answer again books nothing: the task is reported as already booked and
    // the operations file stays byte for byte the same.
    const CliRun again = cli({"taskdata-import", "--data", farm, "--datei", back, "--buchen"});
    ASSERT_EQ(again.code, 0);
    EXPECT_EQ(again.json().value("Gebucht").toInt(), 0);
    EXPECT_TRUE(again.json().value("Auftraege").toArray().at(0).toObject().value("Gebucht").toBool());
    EXPECT_EQ(operations(), after);
}

TEST_F(CliTaskdataTest, ArgumentsAndRefusals)
{
    // A folder laid out like a terminal's stick, holding one completed task TSK1 that names no
    // partfield and carries no totals.
    const QString stick = tmp.filePath(QStringLiteral("stick"));
    QDir().mkpath(stick + QStringLiteral("/TASKDATA"));
    test::writeBytes(tmp.filePath(QStringLiteral("stick/TASKDATA/TASKDATA.XML")),
                     "<ISO11783_TaskData VersionMajor=\"4\"><TSK A=\"TSK1\" G=\"4\"/></ISO11783_TaskData>");
    // Exit code 2 marks bad arguments: a missing option, a doubled field, or a malformed or
    // unknown task or product. Exit code 1 marks data that cannot be used: an unknown field, a
    // missing year, or nothing to read. Every case must also explain itself on stderr.
    struct Case {
        const char* title;
        QStringList args;
        int code;
    } cases[] = {
        {"export ohne --out", {"taskdata-export", "--data", farm, "--year", "2026"}, 2},
        {"export unbekannter Schlag", {"taskdata-export", "--data", farm, "--year", "2026", "--fields", "99/1", "--out", stick}, 1},
        {"export Schlag doppelt", {"taskdata-export", "--data", farm, "--year", "2026", "--fields", "1/1,1/1", "--out", stick}, 2},
        {"import Zuordnung unbekannter Schlag", {"taskdata-import", "--data", farm, "--datei", stick, "--zuordnung", "TSK1=99/1"}, 1},
        {"export fehlendes Jahr", {"taskdata-export", "--data", farm, "--year", "1999", "--out", stick}, 1},
        {"import ohne --datei", {"taskdata-import", "--data", farm}, 2},
        {"import Zuordnung ohne =", {"taskdata-import", "--data", farm, "--datei", stick, "--zuordnung", "TSK1"}, 2},
        {"import unbekannter Auftrag", {"taskdata-import", "--data", farm, "--datei", stick, "--zuordnung", "TSK7=1/1"}, 2},
        {"import unbekanntes Produkt", {"taskdata-import", "--data", farm, "--datei", stick, "--produkt", "TSK1=Gibtsnicht"}, 2},
        {"import keine Daten", {"taskdata-import", "--data", farm, "--datei", tmp.filePath("fehlt")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // TSK1=1 chooses field 1, which the result shows as 1/1. The product is chosen by name from
    // the demo farm's lists.
    const CliRun chosen = cli({"taskdata-import", "--data", farm, "--datei", stick, "--zuordnung", "TSK1=1", "--produkt", "TSK1=KAS 27 % N"});
    ASSERT_EQ(chosen.code, 0) << chosen.err.toStdString();
    const QJsonObject t = chosen.json().value("Auftraege").toArray().at(0).toObject();
    EXPECT_EQ(t.value("Schlag").toString(), QStringLiteral("1/1"));
    EXPECT_EQ(t.value("Zuordnung").toString(), QStringLiteral("gewählt"));
    // The task has no logged totals, so its amount is null.
    EXPECT_TRUE(t.value("Menge").isNull());
    // Both commands answer --help with exit code 0 and list --data.
    for (const char* cmd : {"taskdata-export", "taskdata-import"}) {
        const CliRun help = cli({cmd, "--help"});
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(help.out.contains("--data"));
    }
}

} // namespace
