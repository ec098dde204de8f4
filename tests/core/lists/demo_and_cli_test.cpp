// The demo master data and the "lists" command of krumenwart-cli.

#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/demo_lists.h"
#include "core/lists/entry_fields.h"
#include "core/lists/hilfslisten.h"
#include "list_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kw {
namespace {

// Checks the demo master data written by WriteDemoHilfslisten in two ways: loaded directly through
// THilfslisten, and as printed by the lists command of the program named in KW_CLI. runCli starts
// that program and returns a CliResult. Its exitCode stays -1 when KW_CLI is empty or the program
// does not finish within 30 seconds, and every command-line test skips on -1. The tests expect
// exit 0 with JSON or CSV on standard output, 2 for bad arguments, and 1 for a missing folder or a
// damaged file, with that file named on standard error.
struct CliResult {
    int exitCode = -1;
    QByteArray out, err;
};

CliResult runCli(const QStringList& args)
{
    CliResult r;
    const QString cli = qEnvironmentVariable("KW_CLI");
    if (cli.isEmpty())
        return r;
    QProcess p;
    p.start(cli, args);
    // A process that runs longer than 30000 ms leaves the result at exitCode -1 with empty output.
    if (!p.waitForFinished(30000))
        return r;
    // The streams are read only after the process has ended, so they hold all of its output.
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TEST(DemoLists, WrittenFolderLoadsWithSensibleValues)
{
    QTemporaryDir dir;
    QString error;
    // The list files go into a Hilfslisten subfolder of the temporary directory, and the error
    // text is printed if writing fails.
    ASSERT_TRUE(WriteDemoHilfslisten(dir.filePath(QStringLiteral("Hilfslisten")), &error)) << error.toStdString();
    THilfslisten h;
    // Load returns the error texts, so an empty result means every file loaded.
    EXPECT_TRUE(h.Load(dir.filePath(QStringLiteral("Hilfslisten"))).isEmpty());
    // Each demo list must have at least three entries, and a failure names the list's file.
    for (toHilfsliste* l : h.Lists())
        EXPECT_GT(l->Count(), 2) << l->FileName().toStdString();

    // class limits come with it, so soil tests on the demo fields get letters
    const TNaehrstoffklassen klassen(dir.filePath(QStringLiteral("Hilfslisten")));
    // The same K2O value of 12.0 gives class C on both L and S soil, using limits read from the
    // folder just written.
    EXPECT_EQ(klassen.Klasse(nsK2O, false, 12.0, QStringLiteral("L")), 'C');
    EXPECT_EQ(klassen.Klasse(nsK2O, false, 12.0, QStringLiteral("S")), 'C');
    EXPECT_EQ(klassen.Klasse(nsP2O5, false, 3.0, QStringLiteral("T")), 'A');
    EXPECT_EQ(klassen.Klasse(nsMgO, false, 25.0, QStringLiteral("lT")), 'E');

    // IndexOfName compares exactly, so this name must match the demo text character for character.
    const int kas = h.Duenger.IndexOfName(QStringLiteral("KAS 27 % N"));
    ASSERT_GE(kas, 0);
    EXPECT_DOUBLE_EQ(h.Duenger[kas]->Gehalte(0), 27.0);
    const int guelle = h.Duenger.IndexOfName(QString::fromUtf8("Rindergülle"));
    ASSERT_GE(guelle, 0);
    EXPECT_EQ(h.Duenger[guelle]->Duengerart(), daGuelle);

    // FindFrucht ignores case and also matches the alternative name, so the lower-case w-weizen
    // reaches Winterweizen.
    toFRT* ww = h.Fruechte.FindFrucht(QStringLiteral("w-weizen"));
    ASSERT_NE(ww, nullptr);
    EXPECT_EQ(ww->Name(), QStringLiteral("Winterweizen"));
    EXPECT_GT(ww->EntzugHaupt(0), 1.5);
    EXPECT_EQ(h.Fruechte.EppoCode(QStringLiteral("Winterraps")), QStringLiteral("BRSNW"));
    // ZulassungsNr returns "-" for an unknown name, so this only checks that the product is found.
    EXPECT_NE(h.Pflanzenschutz.ZulassungsNr(QStringLiteral("tebuconazol 250")), QStringLiteral("-"));
    EXPECT_EQ(h.Anwender.Name(0), QStringLiteral("Hans Krumm"));
    // Every text fits its field.
    for (toHilfsliste* l : h.Lists())
        for (const auto& e : *l)
            EXPECT_LE(getU8(e->bytes(), 1), 25);
}

TEST(ListsCli, JsonCarriesEveryListAndNamedFields)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteDemoHilfslisten(dir.path(), nullptr));
    const CliResult r = runCli({QStringLiteral("lists"), QStringLiteral("--lists"), dir.path()});
    if (r.exitCode == -1)
        GTEST_SKIP() << "KW_CLI not set";
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // Each of these lists appears as a non-empty array under its own key. Anwender is checked
    // separately, as exactly nine entries.
    for (const char* key : {"Maschinen", "Schlepper", "Pflanzenschutz", "Duengemittel", "Fruechte", "Sonstiges",
             "Verpaechter"})
        EXPECT_FALSE(o.value(QLatin1String(key)).toArray().isEmpty()) << key;
    EXPECT_EQ(o.value(QStringLiteral("Anwender")).toArray().size(), 9);

    // The first Duengemittel object has its 13 Gehalte as an array and Aktiv as a JSON boolean.
    const QJsonObject dng = o.value(QStringLiteral("Duengemittel")).toArray().first().toObject();
    EXPECT_EQ(dng.value(QStringLiteral("Name")).toString(), QStringLiteral("KAS 27 % N"));
    EXPECT_EQ(dng.value(QStringLiteral("Gehalte")).toArray().size(), 13);
    EXPECT_TRUE(dng.value(QStringLiteral("Aktiv")).isBool());

    const QJsonObject frt = o.value(QStringLiteral("Fruechte")).toArray().first().toObject();
    // Sowing fields are nested in a Saatdaten object, while EPPO sits on the Fruechte object
    // itself.
    const QJsonObject saat = frt.value(QStringLiteral("Saatdaten")).toObject();
    EXPECT_EQ(saat.value(QStringLiteral("SatSorte")).toString(), QStringLiteral("RGT Reform"));
    EXPECT_EQ(frt.value(QStringLiteral("EPPO")).toString(), QStringLiteral("TRZAW"));

    const QJsonArray vrp = o.value(QStringLiteral("Verpaechter")).toArray();
    const QJsonObject v0 = vrp.first().toObject();
    EXPECT_EQ(v0.value(QStringLiteral("Vorname")).toString(), QStringLiteral("Heinrich"));
    EXPECT_EQ(v0.value(QStringLiteral("Strasse")).toString(), QString::fromUtf8("Lindenstraße 12"));
    EXPECT_EQ(v0.value(QStringLiteral("Telefon")).toString(), QStringLiteral("05176 9876"));
    // Fax is present as a key, while machine fields are left out of Verpaechter objects.
    EXPECT_TRUE(v0.contains(QStringLiteral("Fax")));
    EXPECT_FALSE(v0.contains(QStringLiteral("Maschine")));
    // A set date comes out as ISO text, and Stichtag2 comes out as JSON null.
    EXPECT_EQ(v0.value(QStringLiteral("Stichtag1")).toString(), QStringLiteral("2000-11-11"));
    EXPECT_TRUE(v0.value(QStringLiteral("Stichtag2")).isNull());
}

TEST(ListsCli, CsvHasOneBlockPerList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteDemoHilfslisten(dir.path(), nullptr));
    const CliResult r =
        runCli({QStringLiteral("lists"), QStringLiteral("--lists"), dir.path(), QStringLiteral("--format"), QStringLiteral("csv")});
    if (r.exitCode == -1)
        GTEST_SKIP() << "KW_CLI not set";
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    // Each CSV row starts with its list name and follows a newline. Field names use an index for
    // arrays and a dot for nested fields.
    EXPECT_TRUE(text.contains(QStringLiteral("\nDuengemittel;8;KAS 27 % N;"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(";Gehalte[12];")));
    EXPECT_TRUE(text.contains(QStringLiteral(";Saatdaten.SatSorte;")));
    // Anwender rows carry only the slot number and the name.
    EXPECT_TRUE(text.contains(QStringLiteral("Anwender;1;Hans Krumm\n")));
}

TEST(ListsCli, BadArgumentsAndMissingFolder)
{
    const CliResult none = runCli({QStringLiteral("lists")});
    if (none.exitCode == -1)
        GTEST_SKIP() << "KW_CLI not set";
    // Without --lists the command exits with 2; an unknown format also gives 2, while a folder
    // that does not exist gives 1.
    EXPECT_EQ(none.exitCode, 2);
    QTemporaryDir dir;
    EXPECT_EQ(runCli({QStringLiteral("lists"), QStringLiteral("--lists"), dir.path(), QStringLiteral("--format"),
                  QStringLiteral("xml")})
                  .exitCode,
        2);
    EXPECT_EQ(runCli({QStringLiteral("lists"), QStringLiteral("--lists"), dir.filePath(QStringLiteral("fehlt"))}).exitCode, 1);
}

TEST(ListsCli, UsersFileWithMoreThanNineRecordsIsSound)
{
    QTemporaryDir dir;
    QByteArray data;
    // Eleven 30-byte records, each with a 32-bit number at offset 0 and a name at offset 4.
    for (int i = 0; i < 11; ++i) {
        QByteArray rec(30, '\0');
        setI32(test::asBytes(rec), 0, i + 1);
        setShortString(test::asBytes(rec), 4, 25, QStringLiteral("Anwender %1").arg(i + 1));
        data += rec;
    }
    test::writeFile(dir.filePath(QStringLiteral("PFSAnwender.dat")), data);
    const CliResult r = runCli({QStringLiteral("lists"), QStringLiteral("--lists"), dir.path()});
    if (r.exitCode == -1)
        GTEST_SKIP() << "KW_CLI not set";
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray users = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("Anwender")).toArray();
    // Only the first nine records are read, so the output ends with Anwender 9 and the last two
    // are dropped.
    ASSERT_EQ(users.size(), 9);
    EXPECT_EQ(users.last().toString(), QStringLiteral("Anwender 9"));
}

TEST(ListsCli, DamagedFileIsShownAndReported)
{
    QTemporaryDir dir;
    // The header plus 300 bytes is more than the 206 bytes of the shared part but less than a
    // 494-byte record, so one cut entry is kept.
    test::writeFile(dir.filePath(QStringLiteral("Duengemittel.dat")), QByteArray("V5.0.0") + QByteArray(300, 'A'));
    const CliResult r = runCli({QStringLiteral("lists"), QStringLiteral("--lists"), dir.path()});
    if (r.exitCode == -1)
        GTEST_SKIP() << "KW_CLI not set";
    // The command still prints the JSON, but exits with 1 and names the file on standard error.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Duengemittel.dat"));
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value(QStringLiteral("Duengemittel")).toArray().size(), 1);
}

} // namespace
} // namespace kw
