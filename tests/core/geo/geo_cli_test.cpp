// krumenwart-cli grenzen-import, grenzen-export and karte on a data folder built in the test.

#include "../tools/cli_tools_support.h"
#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/geo/field_boundaries.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "geo_test_files.h"


using namespace kw;
using kw::test::CliRun;
using kw::test::runCli;
using kw::test::squareWkt;

namespace {

// Fixture for the geo CLI tests. It builds a temporary data folder with two saved years of three
// fields each, and an EPSG 25832 Shapefile of boundaries beside it. Each test then runs the CLI
// binary as a separate process against that folder.
class GeoCliTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Skips the test when the CLI binary is not there, so builds without it still pass the
        // suite.
        if (!kw::test::haveCli())
            GTEST_SKIP() << "krumenwart-cli fehlt";
        // Program settings are process-wide; resetting them keeps earlier tests' settings out of
        // this data folder.
        resetProgramSettings();
        ConsoleStoreCallbacks cb;
        tGesamt_Schlagdaten store(&cb);
        store.setDataDir(dir.path());
        // Both years get the same fields. This lets the tests check that an import into 2024
        // leaves 2025's boundaries and areas as they were.
        for (int year : {2024, 2025}) {
            auto y = std::make_unique<TOSchlaege>(&cb);
            y->Jahr = year;
            // nr is the field number used in keys such as "1/1". nummer is the number that the
            // Shapefile's SCHLAG_NR attribute is compared with: 11 for field 1, 12 for field 2, 13
            // for field 3.
            const struct {
                int nr, nummer;
                const char* name;
                const char* crop;
                double ha;
            } fields[] = {{1, 11, "Mühlenbreite", "Winterweizen", 2.0}, {2, 12, "Anger", "Wintergerste", 1.0},
                          {3, 13, "Ohne Grenze", "Zuckerrüben", 3.0}};
            for (const auto& f : fields) {
                auto s = std::make_unique<TSchlag5>(f.nr, year, 1);
                s->setName(QString::fromUtf8(f.name));
                s->setNummer(std::uint16_t(f.nummer));
                s->setAnbauFrucht(QString::fromUtf8(f.crop));
                s->setFlaeche(f.ha);
                y->Add(std::move(s));
            }
            store.AddYear(std::move(y));
            // Each year is saved to disk because the CLI reads the data folder, not this in-memory
            // store.
            ASSERT_TRUE(store.SaveYear(year));
        }
        // The first square has a side of 141.4 m, so 19,993.96 m², about 1.9994 ha, against field
        // 1's 2.0 ha. The other two are 100 m squares of exactly 1 ha. SCHLAG_NR 11 and 12 point
        // at fields 1 and 2, while 99 matches no field. The "#" prefix makes SCHLAG_NR an integer
        // attribute.
        shp = dir.filePath(QStringLiteral("antrag.shp"));
        ASSERT_TRUE(kw::test::writeVectorFile(shp, "ESRI Shapefile", 25832,
                                              {{QStringLiteral("antrag"), {QStringLiteral("#SCHLAG_NR"), QStringLiteral("NAME")},
                                                {{squareWkt(560000, 5710000, 141.4), {QStringLiteral("11"), QStringLiteral("x")}},
                                                 {squareWkt(560300, 5710000, 100), {QStringLiteral("12"), QStringLiteral("y")}},
                                                 {squareWkt(560600, 5710000, 100), {QStringLiteral("99"), QStringLiteral("z")}}}}},
                                              "ENCODING=CP1252"));
    }
    QString data() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }

    // Removed together with everything written into it when the fixture is destroyed.
    QTemporaryDir dir;
    QString shp;
};

TEST_F(GeoCliTest, ImportPreviewWritesNothingThenImportAssignsByHand)
{
    // Shared arguments; the preview and the real import below differ only in the options appended
    // to these.
    const QStringList base{QStringLiteral("grenzen-import"), QStringLiteral("--data"), data(), QStringLiteral("--year"),
                           QStringLiteral("2024"), QStringLiteral("--datei"), shp};
    // --vorschau reports what would be taken over without writing the year's boundary file.
    CliRun r = runCli(base + QStringList{QStringLiteral("--vorschau")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(file(boundaryFileName(2024))));
    QJsonObject j = r.json();
    // Uebernommen counts the rows written, so a preview reports 0.
    EXPECT_EQ(j.value(QStringLiteral("Uebernommen")).toInt(), 0);
    QJsonArray rows = j.value(QStringLiteral("Zeilen")).toArray();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject r1 = rows[0].toObject();
    EXPECT_EQ(r1.value(QStringLiteral("Zeile")).toInt(), 1);
    // Row 1 is assigned by number, because its SCHLAG_NR 11 equals field 1's nummer.
    EXPECT_EQ(r1.value(QStringLiteral("Zuordnung")).toString(), QStringLiteral("Nr"));
    EXPECT_EQ(r1.value(QStringLiteral("Schlag")).toObject().value(QStringLiteral("SchlagNr")).toInt(), 1);
    EXPECT_EQ(r1.value(QStringLiteral("Schlag")).toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("Mühlenbreite"));
    EXPECT_EQ(r1.value(QStringLiteral("Attribute")).toObject().value(QStringLiteral("SCHLAG_NR")).toString(), QStringLiteral("11"));
    const double ha = r1.value(QStringLiteral("FlaecheHa")).toDouble();
    // With the first square's 1.9994 ha, the expected deviation is (1.9994 - 2.0) / 2.0 * 100,
    // about -0.03 %.
    EXPECT_NEAR(r1.value(QStringLiteral("AbweichungProzent")).toDouble(), (ha - 2.0) / 2.0 * 100, 0.01);
    // Row 3 carries SCHLAG_NR 99, which no field has, so it gets neither a field nor a deviation.
    EXPECT_TRUE(rows[2].toObject().value(QStringLiteral("Schlag")).isNull());
    EXPECT_TRUE(rows[2].toObject().value(QStringLiteral("AbweichungProzent")).isNull());
    EXPECT_EQ(rows[2].toObject().value(QStringLiteral("Zuordnung")).toString(), QStringLiteral("keine"));

    // Each --zuordnung has the form row=nr/teil or row=keine. Here row 3 goes to field 3/1 by hand
    // and row 2 is dropped. --flaeche-uebernehmen also writes the measured areas into the year's
    // fields.
    r = runCli(base + QStringList{QStringLiteral("--zuordnung"), QStringLiteral("3=3/1"), QStringLiteral("--zuordnung"),
                                  QStringLiteral("2=keine"), QStringLiteral("--flaeche-uebernehmen")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    j = r.json();
    // Rows 1 and 3 are taken over; row 2 was set to keine.
    EXPECT_EQ(j.value(QStringLiteral("Uebernommen")).toInt(), 2);
    // Row 3 now reports manuell instead of keine.
    EXPECT_EQ(j.value(QStringLiteral("Zeilen")).toArray()[2].toObject().value(QStringLiteral("Zuordnung")).toString(), QStringLiteral("manuell"));
    const BoundaryYear y = loadBoundaries(data(), 2024);
    ASSERT_TRUE(y.error.isEmpty());
    EXPECT_TRUE(y.find(1, 1));
    // Field 2/1 has no boundary because its row was dropped.
    EXPECT_FALSE(y.find(2, 1));
    EXPECT_TRUE(y.find(3, 1));
    EXPECT_FALSE(QFile::exists(file(boundaryFileName(2025)))); // the other year is untouched

    // The areas went into the year.
    ConsoleStoreCallbacks cb;
    tGesamt_Schlagdaten store(&cb);
    store.setDataDir(data());
    store.LoadAll();
    // Field 3 in 2024 now holds the 100 m square's 1.0 ha instead of 3.0, while 2025 keeps its 3.0
    // ha.
    EXPECT_NEAR(store.GetYear(2024)->at(store.GetYear(2024)->FindIndex(3, 1))->Flaeche(), 1.0, 0.01);
    EXPECT_DOUBLE_EQ(store.GetYear(2025)->at(store.GetYear(2025)->FindIndex(3, 1))->Flaeche(), 3.0);
}

TEST_F(GeoCliTest, BadArgumentsAndBadFilesWriteNothing)
{
    // Written with EPSG 0, so the Shapefile gets no .prj and the reader cannot tell its coordinate
    // system.
    const QString noPrj = file(QStringLiteral("ohne.shp"));
    ASSERT_TRUE(kw::test::writeVectorFile(noPrj, "ESRI Shapefile", 0,
                                          {{QStringLiteral("ohne"), {QStringLiteral("NR")}, {{squareWkt(560000, 5710000, 100), {QStringLiteral("11")}}}}}));
    // A file that cannot be read as a GeoPackage, for the unreadable-file case.
    writeFileAtomic(file(QStringLiteral("kaputt.gpkg")), "SQLite format 3\0 kaputt");
    // Each case gives the extra arguments, the expected exit code and a text that stderr must
    // contain. Code 2 is for wrong arguments: a missing --epsg, row 9 beyond the three rows, or
    // the unknown attribute NUMMER. Code 1 is for input that cannot be used: an absent layer, an
    // unreadable file, a field 7/1 that does not exist, row 3 put on 2/1 although row 2 already
    // holds it by number, or EPSG 4326 for coordinates outside its range.
    const struct {
        QStringList args;
        int code;
        const char* text;
    } cases[] = {
        {{QStringLiteral("--datei"), noPrj}, 2, "--epsg"},
        {{QStringLiteral("--datei"), shp, QStringLiteral("--layer"), QStringLiteral("wege")}, 1, "wege"},
        {{QStringLiteral("--datei"), file(QStringLiteral("kaputt.gpkg"))}, 1, "kann nicht gelesen werden"},
        {{QStringLiteral("--datei"), shp, QStringLiteral("--zuordnung"), QStringLiteral("9=1/1")}, 2, "Zeile 9"},
        {{QStringLiteral("--datei"), shp, QStringLiteral("--zuordnung"), QStringLiteral("1=7/1")}, 1, "7/1"},
        {{QStringLiteral("--datei"), shp, QStringLiteral("--zuordnung"), QStringLiteral("3=2/1")}, 1, "demselben Schlag"},
        {{QStringLiteral("--datei"), shp, QStringLiteral("--nr"), QStringLiteral("NUMMER")}, 2, "NUMMER"},
        {{QStringLiteral("--datei"), noPrj, QStringLiteral("--epsg"), QStringLiteral("4326")}, 1, "Gültigkeitsbereichs"},
    };
    for (const auto& c : cases) {
        // Puts the arguments into failure messages so a failing case can be told apart.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = runCli(QStringList{QStringLiteral("grenzen-import"), QStringLiteral("--data"), data(), QStringLiteral("--year"),
                                            QStringLiteral("2024")} + c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.text))) << r.err.toStdString();
        // No case may leave a boundary file behind, whichever way it failed.
        EXPECT_FALSE(QFile::exists(file(boundaryFileName(2024))));
    }
    // With the CRS given, the file without .prj is read.
    const CliRun r = runCli({QStringLiteral("grenzen-import"), QStringLiteral("--data"), data(), QStringLiteral("--year"),
                             QStringLiteral("2024"), QStringLiteral("--datei"), noPrj, QStringLiteral("--epsg"), QStringLiteral("25832")});
    // Giving --epsg 25832 stands in for the missing .prj, and the file's one feature is taken
    // over.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.json().value(QStringLiteral("Uebernommen")).toInt(), 1);
}

TEST_F(GeoCliTest, ExportAndMapPictureAndPrintout)
{
    // The plain import stores boundaries for fields 1 and 2 only; row 3's SCHLAG_NR 99 matches no
    // field.
    ASSERT_EQ(runCli({QStringLiteral("grenzen-import"), QStringLiteral("--data"), data(), QStringLiteral("--year"), QStringLiteral("2024"),
                      QStringLiteral("--datei"), shp}).code, 0);
    CliRun r = runCli({QStringLiteral("grenzen-export"), QStringLiteral("--data"), data(), QStringLiteral("--year"), QStringLiteral("2024"),
                       QStringLiteral("--format"), QStringLiteral("shp"), QStringLiteral("--out"), file(QStringLiteral("out.zip"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Two features are exported, one per field with a boundary.
    EXPECT_EQ(r.json().value(QStringLiteral("Anzahl")).toInt(), 2);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("out.zip"))));
    r = runCli({QStringLiteral("grenzen-export"), QStringLiteral("--data"), data(), QStringLiteral("--year"), QStringLiteral("2025"),
                QStringLiteral("--format"), QStringLiteral("kml"), QStringLiteral("--out"), file(QStringLiteral("out.kml"))});
    // 2025 has no boundaries, so the export fails with code 1 and creates no file.
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("out.kml"))));
    r = runCli({QStringLiteral("grenzen-export"), QStringLiteral("--data"), data(), QStringLiteral("--year"), QStringLiteral("2024"),
                QStringLiteral("--format"), QStringLiteral("gml"), QStringLiteral("--out"), file(QStringLiteral("out.gml"))});
    // gml is not an accepted format, which makes this an argument error.
    EXPECT_EQ(r.code, 2);

    r = runCli({QStringLiteral("karte"), QStringLiteral("--data"), data(), QStringLiteral("--year"), QStringLiteral("2024"),
                QStringLiteral("--png"), file(QStringLiteral("karte.png")), QStringLiteral("--size"), QStringLiteral("800x500")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The PNG header names the size asked for (core tests have no QtGui to decode it).
    QFile png(file(QStringLiteral("karte.png")));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // 24 bytes reach past the PNG signature and the IHDR chunk's width and height fields.
    const QByteArray head = png.read(24);
    ASSERT_TRUE(head.startsWith("\x89PNG"));
    // Reads a big-endian 32-bit number at a byte offset; in a PNG the width sits at offset 16 and
    // the height at offset 20.
    auto be32 = [&](int at) { return (uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) | uchar(head[at + 3]); };
    EXPECT_EQ(be32(16), 800);
    EXPECT_EQ(be32(20), 500);

    r = runCli({QStringLiteral("karte"), QStringLiteral("--data"), data(), QStringLiteral("--year"), QStringLiteral("2024"),
                QStringLiteral("--thema"), QStringLiteral("frucht"), QStringLiteral("--pdf"), file(QStringLiteral("karte.pdf"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QProcess text;
    // pdftotext turns the PDF into text; -layout keeps the page's columns apart, and "-" sends the
    // text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file(QStringLiteral("karte.pdf")), QStringLiteral("-")});
    // Waits up to 60 seconds for the extraction.
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(QStringLiteral("Schlagkarte 2024"))) << pdf.toStdString();
    // The frucht theme labels fields by crop, so the crops of both fields with boundaries appear.
    EXPECT_TRUE(pdf.contains(QStringLiteral("Winterweizen")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Wintergerste")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Ohne Grenze"))); // listed beside the map
    // Zuckerrüben is grown only on field 3, which has no boundary; followed by two spaces, it must
    // not appear in the layout text.
    EXPECT_FALSE(pdf.contains(QStringLiteral("Zuckerrüben  ")));

    // Each of these is refused as an argument error: PNG and PDF together, an unknown theme, and a
    // size that is not WIDTHxHEIGHT.
    for (const QStringList& bad : {QStringList{QStringLiteral("--png"), file(QStringLiteral("a.png")), QStringLiteral("--pdf"), file(QStringLiteral("a.pdf"))},
                                   QStringList{QStringLiteral("--png"), file(QStringLiteral("a.png")), QStringLiteral("--thema"), QStringLiteral("boden")},
                                   QStringList{QStringLiteral("--png"), file(QStringLiteral("a.png")), QStringLiteral("--size"), QStringLiteral("groß")}}) {
        r = runCli(QStringList{QStringLiteral("karte"), QStringLiteral("--data"), data(), QStringLiteral("--year"), QStringLiteral("2024")} + bad);
        EXPECT_EQ(r.code, 2) << bad.join(QLatin1Char(' ')).toStdString();
    }
    r = runCli({QStringLiteral("karte"), QStringLiteral("--data"), data(), QStringLiteral("--year"), QStringLiteral("2025"),
                QStringLiteral("--png"), file(QStringLiteral("b.png"))});
    // 2025 has no boundaries, so no map is drawn and b.png is not created.
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("b.png"))));
    // The refused argument runs above did not write a.png either.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("a.png"))));
}

} // namespace
