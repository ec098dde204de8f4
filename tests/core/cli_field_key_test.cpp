// Field keys of krumenwart-cli: "NR/TEIL", or a bare "NR" when the year holds exactly one part of that
// number; a bare number of a split field is refused with exit code 2 naming its parts, a key naming no
// field gives exit code 1. Every command that takes a field follows the same rule.


#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int code = -1;
    QByteArray out, err;
};

CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KW_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray filesOf(const QString& dir)
{
    QByteArray all;
    for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name)) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += name.toUtf8() + '\0' + f.readAll();
    }
    return all;
}

// The demo farm with field 3 split into 3/1 and 3/2 in 2026; 2024 and 2025 keep 3/1 alone.
class CliFieldKey : public testing::Test {
protected:
    void SetUp() override
    {
        const QString cliPath = qEnvironmentVariable("KW_CLI");
        if (cliPath.isEmpty() || !QFile::exists(cliPath))
            GTEST_SKIP() << "KW_CLI not set";
        farm = tmp.filePath(QStringLiteral("hof"));
        ASSERT_EQ(cli({QStringLiteral("demo"), farm}).code, 0);
        const CliRun split = cli({"teilen", "--data", farm, "--year", "2026", "--field", "3/1", "--area2", "1"});
        ASSERT_EQ(split.code, 0) << split.err.constData();
    }
    QTemporaryDir tmp;
    QString farm;
};

TEST_F(CliFieldKey, OneRuleInEveryCommand)
{
    // Each command with the key put where "KEY" stands; those that write get only keys they refuse.
    const struct Command {
        const char* name;
        QStringList args;
        bool writes;
    } commands[] = {
        {"duenge-doku", {"--year", "2026", "--field", "KEY"}, false},
        {"duengeplan", {"--year", "2026", "--field", "KEY"}, false},
        {"print", {"--year", "2026", "--field", "KEY", "--format", "json"}, false},
        {"print", {"--year", "2026", "--fields", "2/1,KEY", "--format", "json"}, false},
        {"flurstuecke", {"--year", "2026", "--schlag", "KEY"}, false},
        {"db", {"--years", "2026", "--field", "KEY"}, false},
        {"kostenverteilung", {"--years", "2026", "--field", "KEY"}, false},
        {"bilanz", {"--years", "2026", "--field", "KEY"}, false},
        {"teilen", {"--year", "2026", "--field", "KEY", "--area2", "0.5"}, true},
        {"sammeleingabe", {"--year", "2026", "--fields", "KEY", "--art", "sonstiges", "--pass", "PASS"}, true},
    };
    const struct Key {
        const char* key;
        int code;
        QStringList errorParts;
    } keys[] = {
        {"1", 0, {}},
        {"1/1", 0, {}},
        {" 1 / 1 ", 0, {}},
        {"3/2", 0, {}},
        {"3", 2, {"3/1", "3/2", "NR/TEIL"}},
        {"1/0", 1, {"1/0"}},
        {"99", 1, {"99"}},
        {"eins", 2, {"eins"}},
        {"1/", 2, {"1/"}},
        {"0", 2, {"\"0\""}},
    };
    const QString pass = tmp.filePath(QStringLiteral("pass.json"));
    {
        QFile f(pass);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"Arbeiten":[{"Belegt":true,"Bezeichnung":"Walzen","Datum":"2026-04-02"}]})");
    }
    for (const Command& c : commands)
        for (const Key& k : keys) {
            if (c.writes && k.code == 0)
                continue;
            QStringList args{QString::fromLatin1(c.name), QStringLiteral("--data"), farm};
            for (const QString& a : c.args)
                args << (a == QLatin1String("PASS") ? pass : QString(a).replace(QLatin1String("KEY"), QLatin1String(k.key)));
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const QByteArray before = filesOf(farm);
            const CliRun r = cli(args);
            EXPECT_EQ(r.code, k.code) << r.err.constData();
            for (const QString& part : k.errorParts)
                EXPECT_TRUE(QString::fromUtf8(r.err).contains(part)) << r.err.constData();
            if (k.code != 0) {
                EXPECT_EQ(filesOf(farm), before);
            }
        }
}

TEST_F(CliFieldKey, BareNumberPicksTheOnePartAndNamesTheYearsOfSeveral)
{
    // A bare number selects the same field as its full key.
    const CliRun bare = cli({"duenge-doku", "--data", farm, "--year", "2026", "--field", "2"});
    const CliRun full = cli({"duenge-doku", "--data", farm, "--year", "2026", "--field", "2/1"});
    ASSERT_EQ(bare.code, 0) << bare.err.constData();
    EXPECT_EQ(bare.out, full.out);

    // Over all years field 3 has two parts: the message names each with its years.
    const CliRun history = cli({"bu", "--data", farm, "--field", "3"});
    EXPECT_EQ(history.code, 2);
    EXPECT_TRUE(history.err.contains("3/1 (2024, 2025, 2026)")) << history.err.constData();
    EXPECT_TRUE(history.err.contains("3/2 (2026)")) << history.err.constData();
    // Within a range where it is unsplit, the bare number is its one part.
    const CliRun range = cli({"bilanz", "--data", farm, "--field", "3", "--years", "2024-2025"});
    EXPECT_EQ(range.code, 0) << range.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(range.out).object().value("Schlag").toObject().value("Teil").toInt(), 1);
}

TEST_F(CliFieldKey, HelpOfEveryFieldCommandStatesTheRule)
{
    for (const char* cmd : {"duenge-doku", "duengeplan", "print", "flurstuecke", "db", "kostenverteilung", "bilanz", "bu",
                            "teilen", "sammeleingabe"}) {
        const CliRun r = cli({QString::fromLatin1(cmd), QStringLiteral("--help")});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("Eine Nummer allein (12) wählt den Schlag"))) << cmd;
    }
}

} // namespace
