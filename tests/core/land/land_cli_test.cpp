// krumenwart-cli flurstuecke, flaechenverzeichnis, pacht and anbau on the demo farm and small farms.

#include "core/base/program_settings.h"
#include "core/store/multi_year_store.h"
#include "land_test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;

namespace {

// Holds the exit code, with -1 when the process did not exit normally, plus the raw output
// streams. json parses stdout as one JSON object.
struct CliResult {
    int code = -1;
    QByteArray out, err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Runs the executable named by KW_CLI with the given arguments and waits up to 120 seconds for it
// to end. Each call is a separate process, so state passes between calls only through files.
CliResult cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

class LandCliTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString exe = qEnvironmentVariable("KW_CLI");
        // Without the KW_CLI variable or its file, every test in this fixture is skipped rather
        // than failed.
        if (exe.isEmpty() || !QFile::exists(exe))
            GTEST_SKIP() << "KW_CLI not set";
        resetProgramSettings();
        farm = tmp.filePath(QStringLiteral("hof"));
        // The demo command creates the sample farm in the temporary directory, so each test starts
        // from a fresh copy.
        ASSERT_EQ(cli({QStringLiteral("demo"), farm}).code, 0);
        // A settings file of our own keeps the user's settings out of the tests.
        settings = tmp.filePath(QStringLiteral("KRUMWART.ini"));
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[EINSTELLUNGEN]\nSTANDARDWAEHRUNG=Euro\n");
    }
    // Builds the common arguments for a command on the demo farm: data directory, harvest year
    // (2025 unless given) and the private settings file. Callers append options with <<.
    QStringList base(const char* cmd, int year = 2025) const
    {
        return {QString::fromLatin1(cmd), QStringLiteral("--data"), farm, QStringLiteral("--year"), QString::number(year),
                QStringLiteral("--settings"), settings};
    }
    QTemporaryDir tmp;
    QString farm, settings;
};

TEST_F(LandCliTest, AreaRegisterViews)
{
    // View 0 of the 2025 area register must have 11 columns and 12 entries.
    CliResult r = cli(base("flaechenverzeichnis") << QStringLiteral("--ansicht") << QStringLiteral("0"));
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QJsonObject o = r.json();
    EXPECT_EQ(o.value(QStringLiteral("Titel")).toString(), QStringLiteral("Flächenverzeichnis 2025"));
    EXPECT_EQ(o.value(QStringLiteral("Spalten")).toArray().size(), 11);
    const QJsonArray e = o.value(QStringLiteral("Eintraege")).toArray();
    ASSERT_EQ(e.size(), 12);
    // 124500 m² used is 12.45 ha, shown in row cell 5 with four decimals when --nachkomma is not
    // given.
    EXPECT_EQ(e[0].toObject().value(QStringLiteral("GenutztM2")).toInt(), 124500);
    EXPECT_EQ(e[0].toObject().value(QStringLiteral("Code")).toInt() < 1000, true);
    EXPECT_EQ(o.value(QStringLiteral("Zeilen")).toArray()[0].toArray()[5].toString(), QStringLiteral("12.4500"));
    // Every crop of the demo farm, grassland included, is in its crop list: no warning, a code for every field.
    EXPECT_EQ(o.value(QStringLiteral("Warnungen")).toArray().size(), 0);
    EXPECT_FALSE(r.err.contains("nicht gefunden")) << r.err.constData();
    for (const QJsonValue& v : e)
        EXPECT_GT(v.toObject().value(QStringLiteral("Code")).toInt(), 0) << v.toObject().value(QStringLiteral("Schlag")).toString().toStdString();

    // With two decimals and CSV format, the output starts with a three-byte prefix followed by the
    // semicolon-separated header.
    r = cli(base("flaechenverzeichnis") << QStringLiteral("--nachkomma") << QStringLiteral("2") << QStringLiteral("--format")
                                        << QStringLiteral("csv"));
    ASSERT_EQ(r.code, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("\xEF\xBB\xBF" "Gemarkung;Flur Nr.;"));
}

TEST_F(LandCliTest, LeasesOfALessor)
{
    // The lessor name is matched ignoring case, so meyer finds Meyer's 2 contracts with 25.95 ha
    // and 11866.5 rent in total. Meldung stays null when something was found.
    CliResult r = cli(base("pacht") << QStringLiteral("--verpaechter") << QStringLiteral("meyer"));
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QJsonObject o = r.json();
    const QJsonArray v = o.value(QStringLiteral("Vertraege")).toArray();
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].toObject().value(QStringLiteral("PachtBis")).toString(), QStringLiteral("2030-09-30"));
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("Summe")).toObject().value(QStringLiteral("Flaeche")).toDouble(), 25.95);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("Summe")).toObject().value(QStringLiteral("Pacht")).toDouble(), 11866.5);
    EXPECT_TRUE(o.value(QStringLiteral("Meldung")).isNull());
    EXPECT_EQ(o.value(QStringLiteral("Spalten")).toArray().size(), 9);

    // --verpaechter may be repeated. With two lessors, one of them own land, 10 contracts come
    // back and the table gains a tenth column.
    r = cli(base("pacht") << QStringLiteral("--verpaechter") << QStringLiteral("Meyer") << QStringLiteral("--verpaechter")
                          << QStringLiteral("<eigene>"));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.json().value(QStringLiteral("Vertraege")).toArray().size(), 10);
    EXPECT_EQ(r.json().value(QStringLiteral("Spalten")).toArray().size(), 10);

    // An unknown lessor is not an error: the exit code is 0 and the message goes into Meldung.
    r = cli(base("pacht") << QStringLiteral("--verpaechter") << QStringLiteral("Niemand"));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.json().value(QStringLiteral("Meldung")).toString(),
              QStringLiteral("Zum Verpächter Niemand liegen keine Pachtverträge vor!"));

    const QString pdf = tmp.filePath(QStringLiteral("pacht.pdf"));
    // With --pdf the report goes to the file, which must begin with the PDF signature, and stdout
    // stays empty.
    r = cli(base("pacht") << QStringLiteral("--verpaechter") << QStringLiteral("Schulze") << QStringLiteral("--pdf") << pdf);
    ASSERT_EQ(r.code, 0) << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty()) << "the printout replaces the JSON";
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4) == "%PDF");
}

TEST_F(LandCliTest, CropList)
{
    // The crop filter grünland selects 2 entries, none of them leased.
    CliResult r = cli(base("anbau") << QStringLiteral("--frucht") << QStringLiteral("grünland"));
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QJsonObject o = r.json();
    EXPECT_EQ(o.value(QStringLiteral("Eintraege")).toArray().size(), 2);
    EXPECT_FALSE(o.value(QStringLiteral("PachtVorhanden")).toBool());
    // Without --frucht all 12 entries of the demo year are listed, and some of them are leased.
    r = cli(base("anbau"));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.json().value(QStringLiteral("Eintraege")).toArray().size(), 12);
    EXPECT_TRUE(r.json().value(QStringLiteral("PachtVorhanden")).toBool());
    EXPECT_EQ(r.json().value(QStringLiteral("Titel")).toString(), QStringLiteral("Anbau   2025"));
}

TEST_F(LandCliTest, ParcelListAdoptsTheSum)
{
    // A farm of one field of 5 ha whose parcel shares hold 4 ha.
    const QString dir = tmp.filePath(QStringLiteral("klein"));
    QDir().mkpath(dir);
    {
        // The store is scoped so the year file is written and the store destroyed before the
        // command reads the directory.
        tGesamt_Schlagdaten store;
        store.setDataDir(dir);
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = 2024;
        test::addField(*y, 1, "Koppel", "Weizen", 5, {{"G", "1", "7", "FB", 4, 4}});
        store.AddYear(std::move(y));
        ASSERT_TRUE(store.SaveYear(2024));
    }
    // Builds the flurstuecke arguments for the small farm's year 2024 and appends the extra
    // options.
    auto args = [&](QStringList extra) {
        return QStringList{QStringLiteral("flurstuecke"), QStringLiteral("--data"), dir, QStringLiteral("--year"),
                           QStringLiteral("2024"), QStringLiteral("--settings"), settings}
            + extra;
    };
    CliResult r = cli(args({}));
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QJsonObject f = r.json().value(QStringLiteral("Schlaege")).toArray()[0].toObject();
    // The 5 ha field minus 4 ha in shares leaves a 1 ha remainder, reported together with the "too
    // little" question.
    EXPECT_DOUBLE_EQ(f.value(QStringLiteral("Restflaeche")).toDouble(), 1.0);
    EXPECT_TRUE(f.value(QStringLiteral("Frage")).toString().contains(QStringLiteral("erreicht nicht")));
    EXPECT_EQ(f.value(QStringLiteral("Flurstuecke")).toArray()[0].toObject().value(QStringLiteral("Flurstueck")).toString(),
              QStringLiteral("7"));

    // --schlag takes number/part. With --uebernehmen the share sum is written, so the next listing
    // shows 4 ha and no question.
    r = cli(args({QStringLiteral("--schlag"), QStringLiteral("1/1"), QStringLiteral("--uebernehmen")}));
    ASSERT_EQ(r.code, 0) << r.err.constData();
    r = cli(args({}));
    f = r.json().value(QStringLiteral("Schlaege")).toArray()[0].toObject();
    EXPECT_DOUBLE_EQ(f.value(QStringLiteral("Flaeche")).toDouble(), 4.0);
    EXPECT_TRUE(f.value(QStringLiteral("Frage")).isNull());

    // Exit code 1 means the field does not exist; exit code 2 means the --schlag value cannot be
    // parsed.
    EXPECT_EQ(cli(args({QStringLiteral("--schlag"), QStringLiteral("9/1")})).code, 1);
    EXPECT_EQ(cli(args({QStringLiteral("--schlag"), QStringLiteral("neun")})).code, 2);
}

// A remainder within the tolerance (±0.00005 ha) is squared without a question, by the command as by the
// window: both go through one saving path.
TEST_F(LandCliTest, ParcelListAdoptsASumWithinTheTolerance)
{
    const QString dir = tmp.filePath(QStringLiteral("toleranz"));
    QDir().mkpath(dir);
    {
        tGesamt_Schlagdaten store;
        store.setDataDir(dir);
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = 2024;
        test::addField(*y, 1, "Koppel", "Weizen", 4.00003, {{"G", "1", "7", "FB", 4, 4}});
        test::addField(*y, 2, "Anger", "Raps", 3, {{"G", "1", "8", "FB", 3, 3}});
        store.AddYear(std::move(y));
        ASSERT_TRUE(store.SaveYear(2024));
    }
    const QStringList args{QStringLiteral("flurstuecke"), QStringLiteral("--data"), dir, QStringLiteral("--year"),
                           QStringLiteral("2024"), QStringLiteral("--settings"), settings};
    // --uebernehmen without --schlag goes over every field of the year.
    CliResult r = cli(args + QStringList{QStringLiteral("--uebernehmen")});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QJsonArray fields = r.json().value(QStringLiteral("Schlaege")).toArray();
    ASSERT_EQ(fields.size(), 2);
    // Field 1's 4.00003 ha differ from its 4 ha shares by 0.00003, inside the tolerance, so it is
    // adopted without a question. Field 2 already matches and gets no Uebernommen key.
    EXPECT_TRUE(fields[0].toObject().value(QStringLiteral("Uebernommen")).toBool());
    EXPECT_FALSE(fields[1].toObject().contains(QStringLiteral("Uebernommen"))) << "a square field changes nothing";
    r = cli(args);
    fields = r.json().value(QStringLiteral("Schlaege")).toArray();
    // The comparisons are exact: after adoption the stored area equals the share sum, so the
    // remainder is exactly 0.
    EXPECT_EQ(fields[0].toObject().value(QStringLiteral("Flaeche")).toDouble(), 4.0);
    EXPECT_EQ(fields[0].toObject().value(QStringLiteral("Restflaeche")).toDouble(), 0.0);
}

TEST_F(LandCliTest, BadArguments)
{
    // Exit code 2 marks bad usage: a missing required option, an out-of-range view or decimal
    // count, an unknown option, or a malformed year.
    EXPECT_EQ(cli(base("pacht")).code, 2); // no lessor
    EXPECT_EQ(cli(base("anbau") << QStringLiteral("--ansicht") << QStringLiteral("5")).code, 2);
    EXPECT_EQ(cli(base("flaechenverzeichnis") << QStringLiteral("--nachkomma") << QStringLiteral("3")).code, 2);
    EXPECT_EQ(cli(base("anbau") << QStringLiteral("--unbekannt")).code, 2);
    EXPECT_EQ(cli({QStringLiteral("anbau"), QStringLiteral("--data"), farm, QStringLiteral("--year"), QStringLiteral("20x5")}).code, 2);
    // Exit code 1 marks a valid request that fails at run time: a year absent from the farm (named
    // in the error text) or a missing data directory.
    CliResult r = cli(base("anbau", 1999));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Erntejahr 1999"));
    EXPECT_EQ(cli({QStringLiteral("pacht"), QStringLiteral("--data"), tmp.filePath(QStringLiteral("fehlt")), QStringLiteral("--year"),
                   QStringLiteral("2025"), QStringLiteral("--verpaechter"), QStringLiteral("A")})
                  .code,
              1);
    r = cli({QStringLiteral("flurstuecke"), QStringLiteral("--help")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("--uebernehmen"));
}

} // namespace
