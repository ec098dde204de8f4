/*
 * Checks SettingsStore, an INI-style store in which section and key names match without regard to
 * case while the spelling first written is kept. Values written through it survive a sync() or the
 * store's destruction and a fresh load, and reads fall back to the caller's default. Writes land
 * in memory first and reach the file on sync() or when the store goes; a new store or reload()
 * then reads them back. Each test works on a file inside its own QTemporaryDir.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/base/settings_store.h"

using namespace kw;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The later writes to EINSTELLUNGEN/erntejahr replace the value but keep the spelling
// Einstellungen/ERNTEJAHR from the first write. Sections are listed in the order they were first
// created.
TEST(SettingsStoreTest, NamesCompareWithoutCaseAndKeepFirstSpelling)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KRUMWART.ini"));
    {
        SettingsStore s(path);
        s.writeString(QStringLiteral("Setup"), QStringLiteral("Daten"), QStringLiteral("/home/bauer/Daten/"));
        s.writeString(QStringLiteral("Einstellungen"), QStringLiteral("ERNTEJAHR"), QStringLiteral("2005"));
        s.writeString(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("erntejahr"), QStringLiteral("2006"));
        EXPECT_EQ(s.readString(QStringLiteral("SETUP"), QStringLiteral("DATEN")), QStringLiteral("/home/bauer/Daten/"));
        EXPECT_EQ(s.sections(), (QStringList{QStringLiteral("Setup"), QStringLiteral("Einstellungen")}));
        EXPECT_EQ(s.keys(QStringLiteral("einstellungen")), QStringList{QStringLiteral("ERNTEJAHR")});
    } // written when the store goes
    const QByteArray text = readAll(path);
    // The saved form is a [section] line followed by key=value lines, each ended by a bare LF.
    EXPECT_TRUE(text.contains("[Setup]\nDaten=/home/bauer/Daten/\n")) << text.constData();
    EXPECT_TRUE(text.contains("ERNTEJAHR=2006")) << text.constData();

    SettingsStore again(path);
    // A second store on the same file reads the value back, and readInteger parses the stored text
    // 2006.
    EXPECT_EQ(again.readInteger(QStringLiteral("einstellungen"), QStringLiteral("Erntejahr"), 0), 2006);
}

TEST(SettingsStoreTest, ValueEncodings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    {
        SettingsStore s(path);
        // Leading spaces of a value must survive the round trip.
        s.writeString(QStringLiteral("E"), QStringLiteral("DM/EURO"), QStringLiteral("  1.955830"));
        s.writeString(QStringLiteral("E"), QStringLiteral("Zahl"), QStringLiteral("12x"));
        s.writeString(QStringLiteral("E"), QStringLiteral("Wahr"), QStringLiteral("-3"));
        s.writeBool(QStringLiteral("E"), QStringLiteral("Falsch"), false);
        // Backslashes, an equals sign, a newline and characters outside Latin-1 must all come back
        // unchanged, so the writer has to escape them.
        s.writeString(QStringLiteral("E"), QStringLiteral("Text"), QStringLiteral("C:\\Prog\\a=b\nzweite Zeile \u00E4\u20AC"));
        EXPECT_TRUE(s.sync());
    }
    SettingsStore s(path);
    EXPECT_EQ(s.readString(QStringLiteral("e"), QStringLiteral("dm/euro")), QStringLiteral("  1.955830"));
    // Text with trailing letters, such as 12x, is not a number, so the default 7 comes back, just
    // as for a missing key.
    EXPECT_EQ(s.readInteger(QStringLiteral("E"), QStringLiteral("Zahl"), 7), 7);
    EXPECT_EQ(s.readInteger(QStringLiteral("E"), QStringLiteral("Fehlt"), 7), 7);
    // Any non-zero number reads as true; here the value is -3.
    EXPECT_TRUE(s.readBool(QStringLiteral("E"), QStringLiteral("Wahr"), false));
    EXPECT_FALSE(s.readBool(QStringLiteral("E"), QStringLiteral("Falsch"), true));
    EXPECT_TRUE(s.readBool(QStringLiteral("E"), QStringLiteral("Fehlt"), true));
    EXPECT_TRUE(s.readBool(QStringLiteral("E"), QStringLiteral("Zahl"), true)); // no number: default
    EXPECT_EQ(s.readString(QStringLiteral("E"), QStringLiteral("Text")),
              QStringLiteral("C:\\Prog\\a=b\nzweite Zeile \u00E4\u20AC"));
    EXPECT_EQ(s.readString(QStringLiteral("E"), QStringLiteral("Fehlt"), QStringLiteral("vorgabe")), QStringLiteral("vorgabe"));
}

TEST(SettingsStoreTest, SectionListedInStoredOrderAndErased)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An old Windows file: CRLF, code page 1252, keys not sorted.
    f.write("[Pflanzenschutzanwender]\r\nZ=M\xfcller\r\nA=Schmidt\r\n\r\n[Setup]\r\nDaten=\\Daten\r\n");
    f.close();
    // On load the CRLF line ends are accepted and the byte before ller is decoded as ü, as the
    // expected value below shows.
    SettingsStore s(path);
    // values() keeps file order, Z before A, and does not sort.
    EXPECT_EQ(s.values(QStringLiteral("PFLANZENSCHUTZANWENDER")),
              (QStringList{QStringLiteral("M\u00FCller"), QStringLiteral("Schmidt")}));
    s.eraseSection(QStringLiteral("pflanzenschutzanwender"));
    EXPECT_FALSE(s.sectionExists(QStringLiteral("Pflanzenschutzanwender")));
    ASSERT_TRUE(s.sync());
    const QByteArray text = readAll(path);
    // After erasing, only [Setup] is left and LF replaces CRLF. The lone backslash read literally
    // from the old file is written as two backslashes, and reload() turns them back into one.
    EXPECT_EQ(text, QByteArray("[Setup]\nDaten=\\\\Daten\n"));
    s.reload();
    EXPECT_EQ(s.readString(QStringLiteral("Setup"), QStringLiteral("Daten")), QStringLiteral("\\Daten"));
}

TEST(SettingsStoreTest, UnwritableFileKeepsValuesInMemory)
{
    QTemporaryDir dir;
    // The store's path is a folder: writing fails, nothing throws, the values stay readable.
    SettingsStore s(dir.path());
    // The path is a folder, so the file cannot be written. sync() reports false, while the value
    // stays readable, matched without regard to case.
    s.writeInteger(QStringLiteral("A"), QStringLiteral("B"), 5);
    EXPECT_FALSE(s.sync());
    EXPECT_EQ(s.readInteger(QStringLiteral("a"), QStringLiteral("b"), 0), 5);
}
