// krumenwart-cli rechner, sicherung, pruefliste and module: JSON output and exit codes.

#include "cli_tools_support.h"

using namespace kw;
using kw::test::CliRun;
using kw::test::runCli;

// Drives the command-line tool through runCli and checks the JSON it prints and its exit code for
// the calculator, the backup command and the module listing. Each test skips when haveCli reports
// no tool. Across the cases the expected codes are 2 for bad or conflicting arguments, 1 for a
// refused or impossible run such as a missing file or folder, and 0 for success and help. The
// backup test builds real files in a temporary folder with putFile, and its later steps rely on
// what the earlier steps copied into the stick folder.
TEST(CliRechner, KeySequenceGivesDisplayMemoryAndTape)
{
    if (!kw::test::haveCli())
        GTEST_SKIP() << "KW_CLI not set";
    // Traced: 7 + 5 = gives 12, M+ adds 12 to the memory, then * 2 = gives 24, so the memory holds
    // 12 and the display shows 24.00 with the default two decimals.
    CliRun r = runCli({"rechner", "--tasten", "7 + 5 = M+ * 2 ="});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    const QJsonObject o = r.json();
    EXPECT_EQ(o["Anzeige"].toString(), QStringLiteral("24.00"));
    EXPECT_EQ(o["Eingabe"].toString(), QStringLiteral("24.00"));
    // After "=" the accumulator is expected to be back at zero, with the finished result held in
    // the display and input only.
    EXPECT_EQ(o["Akku"].toDouble(), 0.0);
    EXPECT_EQ(o["Speicher"].toDouble(), 12.0);
    EXPECT_EQ(o["Operator"].toString(), QStringLiteral("="));
    const QJsonArray tape = o["Streifen"].toArray();
    ASSERT_GE(tape.size(), 2);
    EXPECT_EQ(tape[0].toString(), QStringLiteral("+  5;12.00"));
    EXPECT_EQ(tape.last().toString(), QStringLiteral("=;24.00"));

    // 100 with MwSt+ at 19 percent gives 119, shown with four decimals as 119.0000; no operator is
    // left pending afterwards, so Operator is null.
    r = runCli({"rechner", "--tasten", "100 MwSt+", "--mwst", "19", "--nachkomma", "4"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    EXPECT_EQ(r.json()["Anzeige"].toString(), QStringLiteral("119.0000"));
    EXPECT_TRUE(r.json()["Operator"].isNull());

    // 1234567890 * 10 = 12345678900; with --nachkomma v the expected display carries no decimal
    // part.
    r = runCli({"rechner", "--tasten", "1234567890 * 10 =", "--nachkomma", "v"});
    EXPECT_EQ(r.json()["Anzeige"].toString(), QStringLiteral("12345678900"));
}

TEST(CliRechner, BadArguments)
{
    if (!kw::test::haveCli())
        GTEST_SKIP() << "KW_CLI not set";
    // Each of these runs is an argument error: no --tasten, an unknown key "%", a --nachkomma
    // value of 3, a non-numeric --mwst and an unknown option.
    EXPECT_EQ(runCli({"rechner"}).code, 2);
    EXPECT_EQ(runCli({"rechner", "--tasten", "7 % 5"}).code, 2);
    EXPECT_EQ(runCli({"rechner", "--tasten", "7", "--nachkomma", "3"}).code, 2);
    EXPECT_EQ(runCli({"rechner", "--tasten", "7", "--mwst", "viel"}).code, 2);
    EXPECT_EQ(runCli({"rechner", "--tasten", "7", "--unbekannt"}).code, 2);
    const CliRun help = runCli({"rechner", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--tasten"));
}

namespace {
// Creates the parent folders first so nested paths work; a failed open ends only this helper,
// because ASSERT_TRUE returns from the void function and not from the calling test.
void putFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

TEST(CliSicherung, BackupSkipReplaceAndRestore)
{
    if (!kw::test::haveCli())
        GTEST_SKIP() << "KW_CLI not set";
    QTemporaryDir tmp;
    const QString daten = tmp.filePath("daten"), stick = tmp.filePath("stick");
    putFile(daten + "/Schlaege2005.dat", "S2005");
    putFile(daten + "/Arbeiten2005.dat", "A2005");
    putFile(daten + "/Plan.PLN", "P");

    // --nur-liste only lists: since 01.01.80 is older than every file, all three are marked, yet
    // nothing reaches the stick.
    CliRun r = runCli({"sicherung", "--data", daten, "--to", stick, "--nur-liste", "--seit", "01.01.80"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    QJsonObject o = r.json();
    EXPECT_EQ(o["Richtung"].toString(), QStringLiteral("Sicherung"));
    QJsonArray files = o["Dateien"].toArray();
    ASSERT_EQ(files.size(), 3);
    // The year file Arbeiten2005.dat is expected first, ahead of Plan.PLN.
    EXPECT_EQ(files[0].toObject()["Name"].toString(), QStringLiteral("Arbeiten2005.dat"));
    EXPECT_TRUE(files[0].toObject()["Markiert"].toBool());
    EXPECT_TRUE(files[0].toObject()["Status"].isNull());
    EXPECT_FALSE(QFile::exists(stick + "/Schlaege2005.dat"));

    // The name is given in another case and still selects Schlaege2005.dat; it alone is copied,
    // and its 5 bytes are "S2005".
    r = runCli({"sicherung", "--data", daten, "--to", stick, "--datei", "schlaege2005.DAT"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    o = r.json();
    EXPECT_EQ(o["Uebertragen"].toInt(), 1);
    EXPECT_EQ(o["Meldung"].toString(), QStringLiteral("Datensicherung abgeschlossen. 1 Dateien wurden \u00FCbertragen."));
    // LetzteSicherung must have the form dd.mm.yy hh:mm:ss.
    EXPECT_TRUE(o["LetzteSicherung"].toString().contains(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$")));
    files = o["Dateien"].toArray();
    EXPECT_EQ(files[1].toObject()["Status"].toString(), QStringLiteral("kopiert"));
    EXPECT_EQ(files[1].toObject()["Bytes"].toInt(), 5);

    // Existing targets are skipped unless --ersetzen is given.
    putFile(daten + "/Schlaege2005.dat", "S2005 neu");
    // Schlaege2005.dat already exists on the stick from the step above, so without --ersetzen it
    // is skipped even though its source has changed.
    r = runCli({"sicherung", "--data", daten, "--to", stick, "--alle"});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.json()["Dateien"].toArray()[1].toObject()["Status"].toString(), QStringLiteral("\u00FCbersprungen"));
    r = runCli({"sicherung", "--data", daten, "--to", stick, "--alle", "--ersetzen"});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.json()["Uebertragen"].toInt(), 3);

    // Restore keeps the former file as "~".
    putFile(daten + "/Schlaege2005.dat", "kaputt");
    // The data file now holds "kaputt"; the restore must move it to the "~" name before writing
    // the backed-up copy.
    r = runCli({"sicherung", "--data", daten, "--to", stick, "--restore", "--datei", "Schlaege2005.dat", "--ersetzen"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    o = r.json();
    EXPECT_EQ(o["Richtung"].toString(), QStringLiteral("R\u00FCcksicherung"));
    QJsonObject f;
    // The entry is looked up by name rather than by index, so the order of the restore list does
    // not matter here.
    for (const QJsonValue v : o["Dateien"].toArray())
        if (v.toObject()["Name"].toString() == QLatin1String("Schlaege2005.dat"))
            f = v.toObject();
    EXPECT_EQ(f["Name"].toString(), QStringLiteral("Schlaege2005.dat"));
    EXPECT_TRUE(f["AlteKopie"].toString().endsWith(QStringLiteral("Schlaege2005.~at")));
    QFile back(daten + "/Schlaege2005.~at");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("kaputt"));
}

TEST(CliSicherung, RefusalsAndBadArguments)
{
    if (!kw::test::haveCli())
        GTEST_SKIP() << "KW_CLI not set";
    QTemporaryDir tmp;
    const QString daten = tmp.filePath("daten");
    putFile(daten + "/Schlaege2005.dat", "S2005");
    // daten/../daten names the data folder itself, so the run is refused with exit code 1 and the
    // German message on stderr.
    CliRun r = runCli({"sicherung", "--data", daten, "--to", daten + "/../daten", "--alle"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("Quell- und Zielverzeichnis sind identisch!")));
    EXPECT_EQ(runCli({"sicherung", "--data", daten}).code, 2);
    EXPECT_EQ(runCli({"sicherung", "--to", daten}).code, 2);
    // --alle together with --datei is a conflict, and an unparsable --seit is an argument error; a
    // named file that does not exist and a missing data folder give 1 instead.
    EXPECT_EQ(runCli({"sicherung", "--data", daten, "--to", tmp.filePath("s"), "--alle", "--datei", "x"}).code, 2);
    EXPECT_EQ(runCli({"sicherung", "--data", daten, "--to", tmp.filePath("s"), "--seit", "gestern"}).code, 2);
    EXPECT_EQ(runCli({"sicherung", "--data", daten, "--to", tmp.filePath("s"), "--datei", "fehlt.dat"}).code, 1);
    EXPECT_EQ(runCli({"sicherung", "--data", tmp.filePath("nix"), "--to", tmp.filePath("s")}).code, 1);
    EXPECT_EQ(runCli({"sicherung", "--data", daten, "--to", tmp.filePath("s"), "--settings", tmp.filePath("x.ini")}).code, 2);
}

#include "../plugins/plugin_test_support.h"

TEST(CliModule, ListsModulesEntriesAndGarbage)
{
    // The module listing also needs the test plug-ins built next to the tests.
    if (!kw::test::haveCli() || !kw::test::haveTestPlugins())
        GTEST_SKIP() << "KW_CLI or test plug-ins missing";
    QTemporaryDir tmp;
    const QString ext = kw::test::makeExternFolder(tmp);
    CliRun r = runCli({"module", "--extern", ext, "--data", tmp.path()});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    const QJsonObject o = r.json();
    const QJsonArray mods = o["Module"].toArray();
    // Two modules are expected to load, while kaputt.so appears only under NichtGeladen.
    ASSERT_EQ(mods.size(), 2);
    const QJsonObject a = mods[0].toObject();
    EXPECT_EQ(a["Datei"].toString(), QStringLiteral("a_testmodul.so"));
    EXPECT_EQ(a["Bezeichnung"].toString(), QStringLiteral("Testmodul \u00C4"));
    EXPECT_EQ(a["Version"].toString(), QStringLiteral("1.02.03"));
    const QJsonArray e = a["Eintraege"].toArray();
    ASSERT_EQ(e.size(), 2);
    // Pfad joins the menu path with commas; the second Elemente entry is the text of the entry
    // itself.
    EXPECT_EQ(e[0].toObject()["Pfad"].toString(), QStringLiteral("Optionen1,TestA1"));
    EXPECT_EQ(e[0].toObject()["Elemente"].toArray()[1].toString(), QStringLiteral("TestA1/Testeintrag A"));
    EXPECT_EQ(e[0].toObject()["Gruppe"].toInt(), 9);
    EXPECT_TRUE(e[0].toObject()["Handler"].toBool());
    EXPECT_FALSE(e[1].toObject()["Handler"].toBool());
    EXPECT_EQ(o["NichtGeladen"].toArray(), QJsonArray{QStringLiteral("kaputt.so")});
    EXPECT_EQ(runCli({"module", "--extern"}).code, 2);
    EXPECT_EQ(runCli({"module", "--extern", tmp.filePath("fehlt")}).code, 1);
}
