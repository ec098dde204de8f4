/*
 * Tests ReadSettings and WriteSettings, which move the global ProgramSettings to and from a
 * SettingsStore, and the one-time import of an old INI file from the program folder.
 * SettingsIoTest resets the settings and fixes today at 1 May 2026 so that date-dependent defaults
 * are predictable. It also builds an environment whose program folder and old INI path lie in a
 * temporary folder, with the store file in a separate config subfolder. Tests write keys into the
 * store, call ReadSettings, check the fields, and then read back what was stored.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/base/program_settings.h"
#include "core/base/settings_io.h"
#include "core/base/settings_store.h"

using namespace kw;

namespace {
class SettingsIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        // The default Erntejahr follows this date, as the 2026 in EmptyStoreGivesDefaults shows.
        setToday(QDate(2026, 5, 1));
        // The trailing slash matters: folder fields hold one, and relative folders are appended to
        // this path.
        env.programDir = dir.filePath(QStringLiteral("Prog/"));
        env.legacyIniPath = env.programDir + QStringLiteral("KRUMWART.INI");
        QDir().mkpath(env.programDir);
        storePath = dir.filePath(QStringLiteral("config/KRUMWART.ini"));
    }
    void TearDown() override
    {
        resetProgramSettings();
        setToday(QDate());
    }
    void writeFile(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        // ASSERT_TRUE inside this void member returns from the helper only, not from the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QTemporaryDir dir;
    SettingsEnvironment env;
    QString storePath;
};
} // namespace

TEST_F(SettingsIoTest, EmptyStoreGivesDefaults)
{
    SettingsStore store(storePath);
    ReadSettings(store, env);
    const ProgramSettings& s = programSettings();
    EXPECT_EQ(s.Erntejahr, 2026);
    EXPECT_TRUE(s.Schnellhilfe);
    EXPECT_FALSE(s.ZeitDezimal);
    EXPECT_FALSE(s.Chronologisch);
    EXPECT_EQ(s.StandardWaehrung, 0);
    // Each currency index has its own default rate. Index 4 is set by the X/Euro key together with
    // XSymbol, and defaults to rate 1 and no symbol.
    EXPECT_DOUBLE_EQ(s.Umrechnungskurs[1], 1.95583);
    EXPECT_DOUBLE_EQ(s.Umrechnungskurs[2], 13.7603);
    EXPECT_DOUBLE_EQ(s.Umrechnungskurs[3], 1.601);
    EXPECT_DOUBLE_EQ(s.Umrechnungskurs[4], 1.0);
    EXPECT_TRUE(s.XSymbol.isEmpty());
    EXPECT_EQ(s.EuroZeichen, QStringLiteral("\u20AC"));
    EXPECT_EQ(s.DBAnzeige, 2);
    EXPECT_EQ(s.Flursortierung, 1);
    EXPECT_EQ(s.LastBackup, QStringLiteral("1.1.80"));
    EXPECT_EQ(s.Printerindex, -1);
    EXPECT_TRUE(s.Bak);
    EXPECT_TRUE(s.SchlagNEffektiv);
    EXPECT_TRUE(s.PlanNAbsolut);
    EXPECT_EQ(s.NProzent[2], 100);
    // With no Setup keys, all three folders fall back to the program folder, and this fallback is
    // not written to the store.
    EXPECT_EQ(s.DatenDir, env.programDir);
    EXPECT_EQ(s.HilfslistenDir, env.programDir);
    EXPECT_EQ(s.BilderDir, env.programDir);
    EXPECT_FALSE(store.valueExists(QStringLiteral("Setup"), QStringLiteral("Daten")));
    EXPECT_TRUE(s.UpdateServer.isEmpty());
    EXPECT_EQ(s.UpdatePublicKey, defaultUpdatePublicKey());
}

TEST_F(SettingsIoTest, ParsingRulesAndWriteBackFormats)
{
    SettingsStore store(storePath);
    // Values are matched regardless of case: "fr" gives currency 3 and "NUMERISCH" gives
    // Flursortierung 1.
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("StandardWaehrung"), QStringLiteral("fr"));
    // "2.5/USD" splits at the slash into rate 2.5 and a symbol cut to its first two letters, "US".
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("X/Euro"), QStringLiteral("2.5/USD"));
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("Flursortierung"), QStringLiteral("NUMERISCH"));
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("DB-Anzeige"), QStringLiteral("getrennt"));
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("Zeitausgabe"), QStringLiteral("dezimal"));
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("Blaetternausgabe"), QStringLiteral("Chronologisch"));
    // A rate that does not parse leaves the default, here 13.7603 at index 2.
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("OS/EURO"), QStringLiteral("kaputt"));
    // Section and key names are matched regardless of case, so this lowercase pair sets Erntejahr
    // to 2005.
    store.writeString(QStringLiteral("einstellungen"), QStringLiteral("erntejahr"), QStringLiteral("2005"));
    // These values turn off both SchlagNEffektiv and PlanNAbsolut, and N_Guelle sets NProzent[2]
    // to 60.
    store.writeString(QStringLiteral("Stickstoff"), QStringLiteral("SchlagEffektiv"), QStringLiteral("1"));
    store.writeString(QStringLiteral("Stickstoff"), QStringLiteral("PlanEffektiv"), QStringLiteral("2"));
    store.writeString(QStringLiteral("Stickstoff"), QStringLiteral("N_Guelle"), QStringLiteral("60"));
    ReadSettings(store, env);
    ProgramSettings& s = programSettings();
    EXPECT_EQ(s.StandardWaehrung, 3);
    EXPECT_DOUBLE_EQ(s.Umrechnungskurs[4], 2.5);
    EXPECT_EQ(s.XSymbol, QStringLiteral("US"));
    EXPECT_EQ(s.Flursortierung, 1);
    EXPECT_EQ(s.DBAnzeige, 2);
    EXPECT_TRUE(s.ZeitDezimal);
    EXPECT_TRUE(s.Chronologisch);
    EXPECT_DOUBLE_EQ(s.Umrechnungskurs[2], 13.7603);
    EXPECT_EQ(s.Erntejahr, 2005);
    EXPECT_FALSE(s.SchlagNEffektiv);
    EXPECT_FALSE(s.PlanNAbsolut);
    EXPECT_EQ(s.NProzent[2], 60);

    // The changed fields go out through WriteSettings, and the read-back below checks each written
    // form.
    s.Erntejahr = 2007;
    s.DBAnzeige = 1;
    WriteSettings(store);
    const auto read = [&](const char* key) {
        return store.readString(QStringLiteral("EINSTELLUNGEN"), QLatin1String(key));
    };
    // The rate is written with six decimals, padded to 10 characters, then the slash and the
    // symbol.
    EXPECT_EQ(read("X/EURO"), QStringLiteral("  2.500000/US"));
    EXPECT_EQ(read("DM/EURO"), QStringLiteral("  1.955830"));
    // The currency is written in its own spelling "Fr", not as it was read ("fr").
    EXPECT_EQ(read("STANDARDWAEHRUNG"), QStringLiteral("Fr"));
    EXPECT_EQ(read("FLURSORTIERUNG"), QStringLiteral("NUMERISCH"));
    // DBAnzeige 1 is written as EINFACH. The value 2 came from the word "getrennt".
    EXPECT_EQ(read("DB-ANZEIGE"), QStringLiteral("EINFACH"));
    EXPECT_EQ(read("ZEITAUSGABE"), QStringLiteral("DEZIMAL"));
    EXPECT_EQ(read("BLAETTERNAUSGABE"), QStringLiteral("CHRONOLOGISCH"));
    EXPECT_EQ(read("ERNTEJAHR"), QStringLiteral("2007"));
    EXPECT_EQ(read("SCHNELLHILFE"), QStringLiteral("1"));
    EXPECT_EQ(store.readString(QStringLiteral("setup"), QStringLiteral("bak")), QStringLiteral("1"));
    // The nitrogen keys belong to the settings dialog: not written here.
    EXPECT_EQ(store.readString(QStringLiteral("Stickstoff"), QStringLiteral("PlanEffektiv")), QStringLiteral("2"));

    // The currency letters: "Yen" is no known letter.
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("StandardWaehrung"), QStringLiteral("Yen"));
    ReadSettings(store, env);
    EXPECT_EQ(s.StandardWaehrung, 0);
    // An unknown word falls back to a fixed value per key: 0 for Flursortierung and 1 for
    // DB-Anzeige.
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("FlurSortierung"), QStringLiteral("alpha"));
    store.writeString(QStringLiteral("Einstellungen"), QStringLiteral("DB-Anzeige"), QStringLiteral("anders"));
    ReadSettings(store, env);
    EXPECT_EQ(s.Flursortierung, 0);
    EXPECT_EQ(s.DBAnzeige, 1);
}

TEST_F(SettingsIoTest, RelativeFoldersAreCompletedAndWrittenBack)
{
    SettingsStore store(storePath);
    // A path that starts with a backslash is relative to the program folder. An absolute path is
    // kept, and an empty Bilderauswahl is derived from Hilfslisten.
    store.writeString(QStringLiteral("Setup"), QStringLiteral("Daten"), QStringLiteral("\\Daten"));
    store.writeString(QStringLiteral("Setup"), QStringLiteral("Hilfslisten"), QStringLiteral("/abs/Listen"));
    store.writeString(QStringLiteral("Setup"), QStringLiteral("Bilderauswahl"), QString());
    ReadSettings(store, env);
    const ProgramSettings& s = programSettings();
    // In the settings every folder ends with a slash, while the store gets the completed path
    // without one.
    EXPECT_EQ(s.DatenDir, env.programDir + QStringLiteral("Daten/"));
    EXPECT_EQ(store.readString(QStringLiteral("SETUP"), QStringLiteral("DATEN")), env.programDir + QStringLiteral("Daten"));
    EXPECT_EQ(s.HilfslistenDir, QStringLiteral("/abs/Listen/"));
    EXPECT_EQ(store.readString(QStringLiteral("SETUP"), QStringLiteral("Hilfslisten")), QStringLiteral("/abs/Listen"));
    // Bilder falls back to a Bilder subfolder of Hilfslisten, and that path is stored too.
    EXPECT_EQ(s.BilderDir, QStringLiteral("/abs/Listen/Bilder/"));
    EXPECT_EQ(store.readString(QStringLiteral("SETUP"), QStringLiteral("Bilderauswahl")), QStringLiteral("/abs/Listen/Bilder"));
    // Written to disk at once.
    SettingsStore onDisk(storePath);
    EXPECT_EQ(onDisk.readString(QStringLiteral("Setup"), QStringLiteral("Daten")), env.programDir + QStringLiteral("Daten"));
}

TEST_F(SettingsIoTest, FoldersOfOneRunAreNotWrittenBack)
{
    SettingsStore store(storePath);
    store.writeString(QStringLiteral("Setup"), QStringLiteral("Daten"), QStringLiteral("/gespeichert/"));
    ProgramSettings& s = programSettings();
    // Folders given on the command line count for this run only. ReadSettings keeps them over the
    // stored ones, and WriteSettings leaves the Setup keys alone, not even creating Hilfslisten.
    s.FoldersFromCommandLine = true;
    s.DatenDir = QStringLiteral("/nur/heute/");
    s.HilfslistenDir = QStringLiteral("/nur/heute/");
    ReadSettings(store, env);
    EXPECT_EQ(s.DatenDir, QStringLiteral("/nur/heute/"));
    WriteSettings(store);
    EXPECT_EQ(store.readString(QStringLiteral("Setup"), QStringLiteral("Daten")), QStringLiteral("/gespeichert/"));
    EXPECT_FALSE(store.valueExists(QStringLiteral("Setup"), QStringLiteral("Hilfslisten")));

    // A folder changed in a normal run is written.
    s.FoldersFromCommandLine = false;
    ReadSettings(store, env);
    s.DatenDir = QStringLiteral("/neu/");
    WriteSettings(store);
    EXPECT_EQ(store.readString(QStringLiteral("Setup"), QStringLiteral("Daten")), QStringLiteral("/neu/"));
}

TEST_F(SettingsIoTest, LegacyFileIsImportedAndDeleted)
{
    // The old file has CR LF lines and capitalised section names. It holds settings, farm data,
    // folders, and a users section.
    writeFile(env.legacyIniPath,
              "[EINSTELLUNGEN]\r\nERNTEJAHR=2003\r\nSTANDARDWAEHRUNG=DM\r\nDM/EURO=1.95583\r\nSCHLAGWAHL=\r\n"
              "[Betrieb]\r\nName=Alter Hof\r\nReport=1\r\n"
              "[SETUP]\r\nDaten=\\Daten\r\nHilfslisten=\\Listen\r\n"
              "[Pflanzenschutzanwender]\r\nA1=Hans Huber mit einem sehr langen Namen\r\nA2=Erna\r\n");
    QStringList imported;
    // Receives the names from the old users section. Returning true accepts them.
    env.importPlantProtectionUsers = [&](const QStringList& names) {
        imported = names;
        return true;
    };
    SettingsStore store(storePath);
    // The store already holds a farm name, which must win over the one in the old file.
    store.writeString(QStringLiteral("Betrieb"), QStringLiteral("Name"), QStringLiteral("Neuer Hof"));
    ReadSettings(store, env);
    const ProgramSettings& s = programSettings();
    // The old file is deleted after import, so the import happens only once.
    EXPECT_FALSE(QFile::exists(env.legacyIniPath));
    EXPECT_EQ(s.Erntejahr, 2003);
    EXPECT_EQ(s.StandardWaehrung, 1);
    EXPECT_EQ(s.BetriebName, QStringLiteral("Neuer Hof")); // farm data come from the store
    EXPECT_FALSE(s.BetriebReport);                         // "SCHLAGWAHL" empty: not read from the old file
    EXPECT_EQ(s.DatenDir, env.programDir + QStringLiteral("Daten/"));
    EXPECT_EQ(s.HilfslistenDir, env.programDir + QStringLiteral("Listen/"));
    ASSERT_EQ(imported.size(), 2);
    // Names are cut to 25 characters, which leaves "Hans Huber mit einem sehr".
    EXPECT_EQ(imported[0], QStringLiteral("Hans Huber mit einem sehr"));
    EXPECT_EQ(imported[1], QStringLiteral("Erna"));
    // The values landed in the store.
    SettingsStore onDisk(storePath);
    EXPECT_EQ(onDisk.readString(QStringLiteral("Einstellungen"), QStringLiteral("Erntejahr")), QStringLiteral("2003"));
    // The imported folder is stored with its trailing slash, unlike the folder completed from the
    // store alone in RelativeFoldersAreCompletedAndWrittenBack.
    EXPECT_EQ(onDisk.readString(QStringLiteral("Setup"), QStringLiteral("Daten")), env.programDir + QStringLiteral("Daten/"));
    // The currency is carried over as its word "DM", while the setting holds index 1.
    EXPECT_EQ(onDisk.readString(QStringLiteral("Einstellungen"), QStringLiteral("StandardWaehrung")), QStringLiteral("DM"));
}

// The old file is a plain Windows INI: backslashes are no escapes, blanks and quotes around a value do not
// count, the first of two equal keys wins, and a network share is not relative to the program's folder.
TEST_F(SettingsIoTest, LegacyFileKeepsWindowsPathsAsWritten)
{
    // Each doubled backslash in the C literal is one backslash in the file. Daten is therefore a
    // share path, and Hilfslisten holds "\n" and "\r", which must stay literal characters.
    writeFile(env.legacyIniPath,
              "[EINSTELLUNGEN]\r\nERNTEJAHR = 2004 \r\nERNTEJAHR=1999\r\nPRINTERFONT=\"Times New Roman\"\r\n"
              "DM/EURO=  1.955830\r\n"
              "[SETUP]\r\nDaten=\\\\nas\\daten\\\r\nHilfslisten=C:\\Krumwart\\neu\\rest\\\r\n");
    SettingsStore store(storePath);
    ReadSettings(store, env);
    const ProgramSettings& s = programSettings();
    EXPECT_EQ(s.Erntejahr, 2004);
    EXPECT_EQ(s.PrinterFont, QStringLiteral("Times New Roman"));
    // Leading blanks before the rate do not stop it from being read.
    EXPECT_DOUBLE_EQ(s.Umrechnungskurs[1], 1.95583);
    EXPECT_EQ(s.DatenDir, QStringLiteral("\\\\nas\\daten\\"));
    EXPECT_EQ(s.HilfslistenDir, QStringLiteral("C:\\Krumwart\\neu\\rest\\"));
    // Carried into the store unchanged, and read back from there unchanged.
    SettingsStore onDisk(storePath);
    EXPECT_EQ(onDisk.readString(QStringLiteral("Setup"), QStringLiteral("Hilfslisten")),
              QStringLiteral("C:\\Krumwart\\neu\\rest\\"));
    EXPECT_EQ(onDisk.readString(QStringLiteral("Setup"), QStringLiteral("Daten")), QStringLiteral("\\\\nas\\daten\\"));
}

TEST_F(SettingsIoTest, OldUsersSectionIsErasedOnlyWhenTakenOver)
{
    SettingsStore store(storePath);
    // Hilfslisten points at the temporary folder, which is where the users file is looked for.
    store.writeString(QStringLiteral("Setup"), QStringLiteral("Hilfslisten"), dir.path());
    store.writeString(QStringLiteral("Pflanzenschutzanwender"), QStringLiteral("x"), QStringLiteral("Anna"));
    // accept sets the callback's answer, and calls counts how often the old section is offered.
    bool accept = false;
    int calls = 0;
    env.importPlantProtectionUsers = [&](const QStringList& names) {
        ++calls;
        EXPECT_EQ(names, QStringList{QStringLiteral("Anna")});
        return accept;
    };
    ReadSettings(store, env);
    // When the names are refused, the section stays and is offered again on the next read.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(store.sectionExists(QStringLiteral("PFLANZENSCHUTZANWENDER")));
    accept = true;
    ReadSettings(store, env);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(store.sectionExists(QStringLiteral("Pflanzenschutzanwender")));

    // With the users file present the section is left alone.
    store.writeString(QStringLiteral("Pflanzenschutzanwender"), QStringLiteral("x"), QStringLiteral("Anna"));
    // With pfsanwender.DAT in the Hilfslisten folder, the callback is not called at all.
    writeFile(dir.filePath(QStringLiteral("pfsanwender.DAT")), "x");
    ReadSettings(store, env);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(store.sectionExists(QStringLiteral("Pflanzenschutzanwender")));
}
