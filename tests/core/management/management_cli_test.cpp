// The farm management commands of krumenwart-cli on a small farm built in code.
#include "core/management/psm_stock.h"
#include "core/store/year_files.h"
#include "management_test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kw;
using kw::mgmt_test::Farm;
using kw::test::readBytes;
using kw::test::writeBytes;

namespace {

// Exit code and both output streams of one run; json() reads stdout as a JSON object, which is
// empty when stdout is not one.
struct CliResult {
    int code = -1;
    QByteArray out, err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Runs the program named in KW_CLI and waits up to 120 s; a run that does not end with a normal
// exit yields code -1.
CliResult cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// Each test gets a fresh farm saved into its temporary folder: Acker (2 ha, wheat) and Koppel (4
// ha, rapeseed), KAS on both, one wheat harvest of 80 dt/ha to Silo, and a fungicide of 1 l/ha on
// Koppel.
class ManagementCli : public testing::Test {
protected:
    void SetUp() override
    {
        // Tests are skipped unless KW_CLI names an existing file.
        if (qEnvironmentVariable("KW_CLI").isEmpty() || !QFile::exists(qEnvironmentVariable("KW_CLI")))
            GTEST_SKIP() << "KW_CLI not set";
        TSchlag5* f = farm.field(2020, 1, QStringLiteral("Acker"), 2);
        f->setAnbauFrucht(QStringLiteral("Weizen"));
        TSchlag5* g = farm.field(2020, 2, QStringLiteral("Koppel"), 4);
        g->setAnbauFrucht(QStringLiteral("Raps"));
        farm.op(f, aGRD, QStringLiteral("KAS"), 3, 2, eDt, 25, eDt);
        farm.op(g, aGRD, QStringLiteral("KAS"), 2, 4, eDt, 25, eDt);
        // 80 dt/ha x 2 ha = 160 dt, the store total checked later.
        toArb* h = farm.op(f, aERN, QStringLiteral("Weizen"), 80, 2);
        h->setLieferNr(QStringLiteral("Silo"));
        // 1 l/ha x 4 ha = 4 l used; against 10 l bought, the stock check expects 6 l.
        toArb* p = farm.op(g, aPFS, QStringLiteral("Fungizid"), 1, 4, eL, 0, eL);
        p->setDatum(DateToDouble(QDate(2020, 5, 2)));
        ASSERT_TRUE(farm.save());
        data = farm.dir.path();
    }
    Farm farm;
    QString data;
};

} // namespace

// Bad arguments give exit code 2 with a message on stderr; --help gives 0 and lists --data; a
// missing data folder is an error of the run, code 1.
TEST_F(ManagementCli, ArgumentsAreChecked)
{
    // Cases: an unknown kind, no years, --vorschau without changes, --schreiben without a plan, an
    // unknown conflict mode, lager without a crop, a non-numeric year, a purchase with amount 0,
    // and an unknown option.
    const QList<QStringList> bad = {
        {"preisnachtrag", "--data", data, "--art", "gold", "--years", "2020"},
        {"preisnachtrag", "--data", data, "--art", "duenger"},
        {"preisnachtrag", "--data", data, "--art", "duenger", "--years", "2020", "--vorschau"},
        {"anbauplan", "--data", data, "--year", "2020", "--schreiben"},
        {"anbauplan", "--data", data, "--year", "2020", "--konflikte", "alle"},
        {"lager", "--data", data, "--year", "2020"},
        {"ernteabrechnung", "--data", data, "--year", "zwanzig", "--crop", "Weizen"},
        {"psm-bestand", "--data", data, "--zugang", "2020-01-01;X;0;kg"},
        {"psm-bestand", "--data", data, "--unbekannt"},
    };
    for (const QStringList& a : bad) {
        const CliResult r = cli(a);
        EXPECT_EQ(r.code, 2) << a.join(QLatin1Char(' ')).toStdString() << r.err.constData();
        EXPECT_FALSE(r.err.isEmpty());
    }
    for (const char* cmd : {"anbauplan", "lager", "ernteabrechnung", "psm-bestand", "preisnachtrag"}) {
        const CliResult r = cli({QString::fromLatin1(cmd), QStringLiteral("--help")});
        EXPECT_EQ(r.code, 0) << cmd;
        EXPECT_TRUE(r.out.contains("--data")) << cmd;
    }
    EXPECT_EQ(cli({"lager", "--data", data + "/fehlt", "--year", "2020", "--crop", "Weizen"}).code, 1);
}

TEST_F(ManagementCli, PriceSupplementPreviewAndWrite)
{
    // KAS: 3 dt/ha x 2 ha + 2 dt/ha x 4 ha = 14 dt; the date is the 1 April that Farm::op gives
    // every operation.
    const CliResult groups = cli({"preisnachtrag", "--data", data, "--art", "duenger", "--years", "2020"});
    ASSERT_EQ(groups.code, 0) << groups.err.constData();
    const QJsonArray g = groups.json()["Gruppen"].toArray();
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0].toObject()["Name"].toString(), QStringLiteral("KAS"));
    EXPECT_DOUBLE_EQ(g[0].toObject()["Menge"].toDouble(), 14);
    EXPECT_EQ(g[0].toObject()["Naehrstoffe"].toArray().size(), 13);
    EXPECT_EQ(g[0].toObject()["Arbeiten"].toArray()[0].toObject()["Datum"].toString(), QStringLiteral("2020-04-01"));

    const QString changes = farm.dir.filePath(QStringLiteral("aenderungen.json"));
    // The new total 21 replaces 14 and 30 is the new price; with --vorschau the changes are listed
    // but the operations file keeps its bytes.
    writeBytes(changes, R"([{"Name": "KAS", "NeuerPreis": 30, "Menge": 21}])");
    const QByteArray before = readBytes(farm.dir.filePath(OperationsFileName(2020)));
    const CliResult preview = cli({"preisnachtrag", "--data", data, "--art", "duenger", "--years", "2020", "--aenderungen", changes, "--vorschau"});
    ASSERT_EQ(preview.code, 0) << preview.err.constData();
    EXPECT_EQ(preview.json()["Aenderungen"].toArray().size(), 4); // Menge and Preis of two operations
    EXPECT_EQ(readBytes(farm.dir.filePath(OperationsFileName(2020))), before);

    const CliResult write = cli({"preisnachtrag", "--data", data, "--art", "duenger", "--years", "2020", "--aenderungen", changes});
    ASSERT_EQ(write.code, 0) << write.err.constData();
    EXPECT_NE(readBytes(farm.dir.filePath(OperationsFileName(2020))), before);
    // Reading back by date range in CSV gives a byte-order mark first and German decimal commas
    // for the written total and price.
    const CliResult after = cli({"preisnachtrag", "--data", data, "--art", "duenger", "--von", "2020-04-01", "--bis", "2020-04-01", "--format", "csv"});
    ASSERT_EQ(after.code, 0);
    EXPECT_TRUE(after.out.startsWith("\xEF\xBB\xBF")) << "CSV with BOM";
    EXPECT_TRUE(after.out.contains(";21,0;")) << after.out.constData(); // CSV: decimal comma
    EXPECT_TRUE(after.out.contains(";30,00;")) << after.out.constData();

    // An unknown group name fails the run with code 1.
    writeBytes(changes, R"([{"Name": "Gibtsnicht", "NeuerPreis": 30}])");
    EXPECT_EQ(cli({"preisnachtrag", "--data", data, "--art", "duenger", "--years", "2020", "--aenderungen", changes}).code, 1);
}

TEST_F(ManagementCli, PlanStorageSettlementAndStock)
{
    // The plan for 2020 has one row per field; the crop columns are checked only for their count
    // of 16 and for Weizen at index 8.
    const CliResult plan = cli({"anbauplan", "--data", data, "--year", "2020"});
    ASSERT_EQ(plan.code, 0) << plan.err.constData();
    EXPECT_EQ(plan.json()["Planjahr"].toInt(), 2020);
    const QJsonArray rows = plan.json()["Zeilen"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["SpFrucht"].toArray().size(), 16);
    EXPECT_EQ(rows[0].toObject()["SpFrucht"].toArray()[8].toString(), QStringLiteral("Weizen"));
    const QString pln = farm.dir.filePath(QStringLiteral("Anbauplan20.PLN"));
    ASSERT_EQ(cli({"anbauplan", "--data", data, "--year", "2020", "--save", pln}).code, 0);
    // A 6-byte header plus one 1112-byte record for each of the two fields.
    EXPECT_EQ(readBytes(pln).size(), 6 + 2 * 1112);
    // Writing back an unchanged plan changes nothing; a damaged plan is refused.
    const CliResult back = cli({"anbauplan", "--data", data, "--year", "2020", "--plan", pln, "--schreiben", "--konflikte", "abbrechen"});
    EXPECT_EQ(back.code, 0) << back.err.constData();
    EXPECT_TRUE(back.json()["Aenderungen"].toArray().isEmpty());
    // Cut to 100 bytes, the plan is refused with code 1.
    writeBytes(pln, readBytes(pln).left(100));
    EXPECT_EQ(cli({"anbauplan", "--data", data, "--year", "2020", "--plan", pln}).code, 1);

    // The lower-case crop name finds the wheat store. Silo holds 160 dt, and because no cleaning
    // date is set it comes out as null. --speichern writes one 989-byte record.
    const CliResult lager = cli({"lager", "--data", data, "--year", "2020", "--crop", "weizen", "--speichern"});
    ASSERT_EQ(lager.code, 0) << lager.err.constData();
    const QJsonArray stores = lager.json()["Lager"].toArray();
    ASSERT_EQ(stores.size(), 2);
    EXPECT_EQ(stores[0].toObject()["Lager"].toString(), QStringLiteral("<alle>"));
    EXPECT_DOUBLE_EQ(stores[1].toObject()["Gesamtmenge"].toDouble(), 160);
    EXPECT_TRUE(stores[1].toObject()["ReinigungDatum"].isNull());
    EXPECT_EQ(readBytes(farm.dir.filePath(QStringLiteral("Lager2020.DAT"))).size(), 989);

    const QString changes = farm.dir.filePath(QStringLiteral("ernte.json"));
    // A total of 170 on row 0 over 2 ha gives 85 dt/ha; the amount and the price make the two
    // changes.
    writeBytes(changes, R"([{"Zeile": 0, "Gesamt": 170, "Preis": 18.5}])");
    const CliResult settle = cli({"ernteabrechnung", "--data", data, "--year", "2020", "--crop", "Weizen", "--aenderungen", changes});
    ASSERT_EQ(settle.code, 0) << settle.err.constData();
    EXPECT_DOUBLE_EQ(settle.json()["Zeilen"].toArray()[0].toObject()["Menge"].toDouble(), 85);
    EXPECT_EQ(settle.json()["Aenderungen"].toArray().size(), 2);

    // A purchase of 10 l on 1 March, less the 4 l applied in May, leaves 6 l at year end; the
    // purchase file then holds a 6-byte header and one 101-byte record.
    const CliResult stock = cli({"psm-bestand", "--data", data, "--date", "2020-12-31", "--zugang", "2020-03-01;Fungizid;10;l"});
    ASSERT_EQ(stock.code, 0) << stock.err.constData();
    const QJsonArray st = stock.json()["Lagerbestand"].toArray();
    ASSERT_EQ(st.size(), 1);
    EXPECT_DOUBLE_EQ(st[0].toObject()["Bestand"].toDouble(), 6);
    EXPECT_EQ(st[0].toObject()["BestandEinh"].toInt(), eL);
    EXPECT_EQ(readBytes(farm.dir.filePath(QLatin1String(kPSMEinkaufFile))).size(), 6 + 101);
    // Over a damaged purchase file the command fails with code 1 and leaves the file as it was.
    writeBytes(farm.dir.filePath(QLatin1String(kPSMEinkaufFile)), "V5.0.0xx");
    EXPECT_EQ(cli({"psm-bestand", "--data", data, "--zugang", "2020-03-01;Fungizid;10;l"}).code, 1);
    EXPECT_EQ(readBytes(farm.dir.filePath(QLatin1String(kPSMEinkaufFile))), QByteArray("V5.0.0xx"));
}
