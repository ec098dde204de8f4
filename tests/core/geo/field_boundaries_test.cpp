/*
 * Tests the field boundaries kept per harvest year in one GeoJSON file in the data directory. It
 * covers saving and loading that file, reading foreign vector files through GDAL/OGR into lon/lat
 * rows with geodesic areas, and matching those rows to a year's fields. It also covers applying an
 * import, keeping the file in step when the store copies, splits, renumbers or deletes fields and
 * years, and exporting to other formats. BoundaryTest gives each test a temporary directory and a
 * store whose questions are answered by RecordingCallbacks. Its helper addField creates fields
 * with an optional FLIK share, and square builds a small closed boundary.
 */
#include "../store/store_test_util.h"
#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/fieldcard/split_model.h"
#include "core/geo/boundary_export.h"
#include "core/geo/boundary_import.h"
#include "core/geo/field_boundaries.h"
#include "core/geo/geodesic_area.h"
#include "core/store/multi_year_store.h"
#include "core/tools/check_arbeitsliste.h"
#include "core/tools/datensicherung.h"
#include "geo_test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;
using kw::test::readBytes;
using kw::test::RecordingCallbacks;
using kw::test::squareWkt;
using kw::test::TestLayer;
using kw::test::writeBytes;
using kw::test::writeVectorFile;

namespace {

// Centre of zone 32 near Göttingen; EPSG:25832 metres.
constexpr double kX = 560000, kY = 5710000;

// Every test starts from reset settings and backups, with an empty store on its own temporary
// directory.
class BoundaryTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetProgramSettings();
        resetBackups();
        store.setDataDir(dir.path());
    }
    void TearDown() override { resetProgramSettings(); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Creates the year on first use, with the fixture callbacks, so a test can add fields for
    // several years. A FLIK adds one share that carries it with the whole field area.
    TSchlag5* addField(int year, int nr, int nummer, const QString& name, double area, const QString& flik = {}, int teil = 1)
    {
        TOSchlaege* y = store.GetYear(year);
        if (!y) {
            auto ny = std::make_unique<TOSchlaege>(&callbacks);
            ny->Jahr = year;
            y = store.AddYear(std::move(ny));
        }
        auto f = std::make_unique<TSchlag5>(nr, year, teil);
        f->setName(name);
        f->setFlaeche(area);
        f->setNummer(std::uint16_t(nummer));
        if (!flik.isEmpty()) {
            auto s = std::make_unique<toFlur>(year, teil, nr);
            s->setFeldblock(flik);
            s->setFlaeche(area);
            f->Fluren.Add(std::move(s));
        }
        TSchlag5* added = y->Add(std::move(f));
        y->AllParcels();
        return added;
    }

    // Builds one polygon of a single closed ring (first point repeated), deg degrees on a side,
    // with its area taken from geodesicAreaHa.
    static FieldBoundary square(int nr, int teil, double lon, double lat, double deg = 0.001)
    {
        FieldBoundary b;
        b.schlagNr = nr;
        b.teil = teil;
        b.name = QStringLiteral("Schlag %1").arg(nr);
        b.polygons = {{{QPointF(lon, lat), QPointF(lon + deg, lat), QPointF(lon + deg, lat + deg), QPointF(lon, lat + deg),
                        QPointF(lon, lat)}}};
        b.flaecheHa = geodesicAreaHa(b.polygons);
        return b;
    }

    QTemporaryDir dir;
    RecordingCallbacks callbacks;
    // The store shares these callbacks, so the answers set in callbacks.answers decide its
    // questions, such as whether a split is undone when a year is copied.
    tGesamt_Schlagdaten store{&callbacks};
};

// ---- the stored file ----------------------------------------------------------------------------------

TEST_F(BoundaryTest, SavedYearReadsBackWithHolesAndMultiPolygonsAndThroughOgr)
{
    // Field 3 gets a square with a hole as a second ring, plus a name with umlaut and quotes that
    // must round-trip, a FLIK and a source. Field 1/2 is a multipolygon of two squares.
    FieldBoundary a = square(3, 1, 9.9, 51.5, 0.002);
    a.polygons[0].append({QPointF(9.9005, 51.5005), QPointF(9.9005, 51.5010), QPointF(9.9010, 51.5010),
                          QPointF(9.9010, 51.5005), QPointF(9.9005, 51.5005)});
    a.name = QStringLiteral("Mühlenbreite \"Süd\"");
    a.flik = QStringLiteral("DENILI0123456789");
    a.quelle = QStringLiteral("antrag.zip");
    a.flaecheHa = geodesicAreaHa(a.polygons);
    FieldBoundary b = square(1, 2, 9.95, 51.52);
    b.polygons.append(square(1, 2, 9.96, 51.52).polygons.first());
    // Saved in the order 3, 1; the load must return them sorted by field number.
    ASSERT_TRUE(saveBoundaries(dir.path(), 2024, {a, b}));

    const BoundaryYear y = loadBoundaries(dir.path(), 2024);
    ASSERT_TRUE(y.error.isEmpty()) << y.error.toStdString();
    ASSERT_EQ(y.fields.size(), 2);
    EXPECT_EQ(y.fields[0].schlagNr, 1); // sorted by number
    const FieldBoundary* ra = y.find(3, 1);
    ASSERT_TRUE(ra);
    EXPECT_EQ(ra->name, a.name);
    EXPECT_EQ(ra->flik, a.flik);
    EXPECT_EQ(ra->polygons[0].size(), 2);
    // Ring 1 of polygon 0 is the hole, and its third point lies on the hole's east edge.
    EXPECT_NEAR(ra->polygons[0][1][2].x(), 9.9010, 1e-9);
    EXPECT_EQ(y.find(1, 2)->polygons.size(), 2);

    // Any GIS reads it: OGR sees two features, their properties and the hole.
    GDALAllRegister();
    GDALDataset* ds = GDALDataset::Open(path(boundaryFileName(2024)).toUtf8().constData(), GDAL_OF_VECTOR);
    ASSERT_TRUE(ds);
    OGRLayer* l = ds->GetLayer(0);
    EXPECT_EQ(l->GetFeatureCount(), 2);
    l->SetAttributeFilter("SchlagNr = 3");
    std::unique_ptr<OGRFeature> f(l->GetNextFeature());
    ASSERT_TRUE(f);
    EXPECT_EQ(QString::fromUtf8(f->GetFieldAsString("Name")), a.name);
    EXPECT_EQ(f->GetFieldAsInteger("Erntejahr"), 2024);
    // The file stores the area rounded to four decimals, so the check compares against that
    // rounding.
    EXPECT_NEAR(f->GetFieldAsDouble("FlaecheHa"), std::round(a.flaecheHa * 1e4) / 1e4, 1e-9);
    // wkbFlatten drops Z/M flags. A one-polygon field must be written as a Polygon with the hole
    // as its interior ring.
    EXPECT_EQ(wkbFlatten(f->GetGeometryRef()->getGeometryType()), wkbPolygon);
    EXPECT_EQ(f->GetGeometryRef()->toPolygon()->getNumInteriorRings(), 1);
    GDALClose(ds);
}

TEST_F(BoundaryTest, DamagedFileIsReportedAndNeverWrittenOver)
{
    EXPECT_TRUE(loadBoundaries(dir.path(), 2024).error.isEmpty()); // no file: fine, empty
    // Each case names how the file is damaged and how many features must still be read. The third
    // case has one good feature and one that lacks Teil and has a longitude of 999.
    const struct {
        const char* name;
        QByteArray bytes;
        int readable;
    } cases[] = {
        {"not JSON", "{\"type\":\"FeatureCollection\",\"features\":[", 0},
        {"no collection", "[1,2,3]", 0},
        {"one bad feature", "{\"type\":\"FeatureCollection\",\"features\":["
                            "{\"type\":\"Feature\",\"properties\":{\"SchlagNr\":1,\"Teil\":1},\"geometry\":{\"type\":\"Polygon\","
                            "\"coordinates\":[[[9,51],[9.001,51],[9.001,51.001],[9,51]]]}},"
                            "{\"type\":\"Feature\",\"properties\":{\"SchlagNr\":2},\"geometry\":{\"type\":\"Polygon\","
                            "\"coordinates\":[[[9,51],[999,51],[9,51.001],[9,51]]]}}]}", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(boundaryFileName(2024)), c.bytes);
        // ErrorLog collects errors logged during this iteration, so each damaged file must also
        // leave a log line.
        kw::test::ErrorLog log;
        const BoundaryYear y = loadBoundaries(dir.path(), 2024);
        EXPECT_FALSE(y.error.isEmpty());
        EXPECT_TRUE(y.error.contains(boundaryFileName(2024)));
        EXPECT_EQ(y.fields.size(), c.readable);
        EXPECT_FALSE(log.lines().isEmpty());
        QString why;
        // While the file is damaged, removing from it and copying it to 2025 both fail. The
        // unchanged bytes and the missing 2025 file show that nothing was written.
        EXPECT_FALSE(removeBoundary(dir.path(), 2024, 1, 1, &why));
        EXPECT_FALSE(copyBoundaries(dir.path(), 2024, 2025, {{1, 1}}, &why));
        EXPECT_EQ(readBytes(path(boundaryFileName(2024))), c.bytes);
        EXPECT_FALSE(QFile::exists(path(boundaryFileName(2025))));
    }
}

TEST_F(BoundaryTest, GeodesicAreaOfHectareSquareBuiltInEqualAreaCrs)
{
    // 100 m x 100 m on the ground: built in ETRS89-LAEA (equal area), stored with a .prj.
    const QString file = path(QStringLiteral("hektar.shp"));
    // EPSG:3035 is an equal-area projection, so the 100 m square must come out at 1 ha, and the
    // 200 m square minus its 100 m hole at 4 − 1 = 3 ha, within the tolerances.
    ASSERT_TRUE(writeVectorFile(file, "ESRI Shapefile", 3035,
                                {{QStringLiteral("hektar"), {QStringLiteral("NAME")},
                                  {{squareWkt(4300000, 3200000, 100), {QStringLiteral("a")}},
                                   // 200 m square with a 100 m hole: 3 ha
                                   {QByteArray("POLYGON ((4301000 3200000, 4301200 3200000, 4301200 3200200, 4301000 3200200, 4301000 3200000),"
                                               "(4301050 3200050, 4301050 3200150, 4301150 3200150, 4301150 3200050, 4301050 3200050))"),
                                    {QStringLiteral("b")}}}}}));
    const ImportSource src = readImportFile(file);
    ASSERT_TRUE(src.error.isEmpty()) << src.error.toStdString();
    ASSERT_EQ(src.rows.size(), 2);
    EXPECT_NEAR(src.rows[0].flaecheHa, 1.0, 0.0005);
    EXPECT_NEAR(src.rows[1].flaecheHa, 3.0, 0.0015);
    // The hole survives the import as the second ring, and valid input is not flagged as repaired.
    EXPECT_EQ(src.rows[1].polygons[0].size(), 2);
    EXPECT_FALSE(src.rows[0].repaired);
}

// ---- reading the area application's files ---------------------------------------------------------------

TEST_F(BoundaryTest, ShapefileInUtm32WithCp1252NamesMatchesFliksAndNumbers)
{
    // Field 1 carries Nummer 11 and a FLIK share, field 2 carries Nummer 12 and none. The file's
    // numbers are matched against these Nummer values, not against SchlagNr.
    addField(2024, 1, 11, QStringLiteral("Mühlenbreite"), 2.0, QStringLiteral("DENILI0000000011"));
    addField(2024, 2, 12, QStringLiteral("Großer Schlag"), 1.0);
    const QString file = path(QStringLiteral("antrag.shp"));
    ASSERT_TRUE(writeVectorFile(file, "ESRI Shapefile", 25832,
                                {{QStringLiteral("antrag"), {QStringLiteral("#SCHLAGNR"), QStringLiteral("FLIK"), QStringLiteral("BEZEICHNUNG")},
                                  {{squareWkt(kX, kY, 141.4), {QStringLiteral("11"), QStringLiteral("DENILI0000000011"), QStringLiteral("Mühlenbreite")}},
                                   {squareWkt(kX + 500, kY, 100), {QStringLiteral("12"), QString(), QStringLiteral("Großer Schlag")}},
                                   {squareWkt(kX + 900, kY, 100), {QStringLiteral("99"), QString(), QStringLiteral("Öde")}}}}},
                                "ENCODING=CP1252"));
    // The ENCODING option makes the driver write a .cpg beside the .dbf and store the names in
    // that code page.
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("antrag.cpg"))));
    ASSERT_TRUE(readBytes(path(QStringLiteral("antrag.dbf"))).contains("M\xFChlenbreite")); // cp1252 on disk

    ImportSource src = readImportFile(file);
    ASSERT_TRUE(src.error.isEmpty()) << src.error.toStdString();
    // The .prj written by the driver lets the reader take the CRS from the file.
    EXPECT_TRUE(src.crsFromFile);
    ASSERT_EQ(src.rows.size(), 3);
    // A DBF cuts names to ten characters.
    EXPECT_EQ(src.rows[0].attribute(QStringLiteral("BEZEICHNUN")), QStringLiteral("Mühlenbreite"));
    // Attribute lookup ignores case.
    EXPECT_EQ(src.rows[2].attribute(QStringLiteral("bezeichnun")), QStringLiteral("Öde"));
    // The proposals name the number, FLIK and name columns; the number column comes back as
    // SCHLAGNR without the leading #.
    const AttributeChoice attrs = proposeAttributes(src.attributeNames);
    EXPECT_EQ(attrs.nr, QStringLiteral("SCHLAGNR"));
    EXPECT_EQ(attrs.flik, QStringLiteral("FLIK"));
    EXPECT_EQ(attrs.name, QStringLiteral("BEZEICHNUN"));
    // Row 0 matches field 1 by FLIK and number 11, and row 1 matches field 2 by number 12 alone.
    // Row 2's number 99 matches nothing, so its deviation is NaN.
    matchRows(src.rows, attrs, *store.GetYear(2024));
    EXPECT_EQ(src.rows[0].zuordnung, Zuordnung::FlikNr);
    EXPECT_EQ(src.rows[0].schlagNr, 1);
    EXPECT_EQ(src.rows[1].zuordnung, Zuordnung::Nr);
    EXPECT_EQ(src.rows[1].schlagNr, 2);
    EXPECT_EQ(src.rows[2].zuordnung, Zuordnung::Keine);
    EXPECT_TRUE(std::isnan(src.rows[2].abweichungProzent()));
    // 141.4 m square (grid metres, so a little below 2 ha on the ground) against 2 ha recorded.
    EXPECT_NEAR(src.rows[0].abweichungProzent(), (src.rows[0].flaecheHa - 2.0) / 2.0 * 100, 1e-9);
    EXPECT_NEAR(src.rows[0].flaecheHa, 2.0, 0.01);
    // Lon/lat near Göttingen.
    EXPECT_NEAR(src.rows[0].polygons[0][0][0].x(), 9.85, 0.1);
    EXPECT_NEAR(src.rows[0].polygons[0][0][0].y(), 51.53, 0.1);
}

TEST_F(BoundaryTest, GeoJsonGeoPackageLayersAndShapefileWithoutPrj)
{
    const QString gj = path(QStringLiteral("grenzen.geojson"));
    // Lon/lat input passes through unchanged.
    ASSERT_TRUE(writeVectorFile(gj, "GeoJSON", 4326,
                                {{QStringLiteral("g"), {QStringLiteral("NAME")},
                                  {{"POLYGON ((9.9 51.5, 9.901 51.5, 9.901 51.501, 9.9 51.501, 9.9 51.5))", {QStringLiteral("Anger")}}}}}));
    ImportSource src = readImportFile(gj);
    ASSERT_TRUE(src.error.isEmpty()) << src.error.toStdString();
    ASSERT_EQ(src.rows.size(), 1);
    EXPECT_DOUBLE_EQ(src.rows[0].polygons[0][0][0].x(), 9.9);
    EXPECT_DOUBLE_EQ(src.rows[0].polygons[0][0][0].y(), 51.5);

    const QString gpkg = path(QStringLiteral("antrag.gpkg"));
    ASSERT_TRUE(writeVectorFile(gpkg, "GPKG", 25833,
                                {{QStringLiteral("punkte"), {QStringLiteral("NAME")}, {{"POINT (400000 5800000)", {QStringLiteral("Brunnen")}}}},
                                 {QStringLiteral("schlaege"), {QStringLiteral("NAME")},
                                  {{squareWkt(400000, 5800000, 100), {QStringLiteral("A")}},
                                   {squareWkt(400200, 5800000, 100), {QStringLiteral("B")}}}}}));
    // importLayers lists every layer of the GeoPackage in file order, including the one with no
    // areas.
    EXPECT_EQ(importLayers(gpkg, nullptr), (QStringList{QStringLiteral("punkte"), QStringLiteral("schlaege")}));
    src = readImportFile(gpkg, QStringLiteral("schlaege"));
    ASSERT_TRUE(src.error.isEmpty()) << src.error.toStdString();
    EXPECT_EQ(src.rows.size(), 2);
    EXPECT_NEAR(src.rows[0].polygons[0][0][0].x(), 13.5, 0.5); // zone 33
    src = readImportFile(gpkg, QStringLiteral("punkte"));
    EXPECT_TRUE(src.error.contains(QStringLiteral("keine Flächen"))) << src.error.toStdString();
    // Asking for a missing layer gives an error that names it and lists the layers that exist.
    src = readImportFile(gpkg, QStringLiteral("wege"));
    EXPECT_TRUE(src.error.contains(QStringLiteral("wege")));
    EXPECT_TRUE(src.error.contains(QStringLiteral("schlaege")));
    EXPECT_TRUE(src.rows.isEmpty());

    const QString noPrj = path(QStringLiteral("ohne.shp"));
    // EPSG 0 writes no .prj, so the reader cannot know the CRS. It sets needsEpsg, returns no rows
    // and suggests 25832 in the error. Passing 25832 then reads the square at about 51.53° north.
    ASSERT_TRUE(writeVectorFile(noPrj, "ESRI Shapefile", 0,
                                {{QStringLiteral("ohne"), {QStringLiteral("NAME")}, {{squareWkt(kX, kY, 100), {QStringLiteral("A")}}}}}));
    ASSERT_FALSE(QFile::exists(path(QStringLiteral("ohne.prj"))));
    src = readImportFile(noPrj);
    EXPECT_TRUE(src.needsEpsg);
    EXPECT_TRUE(src.rows.isEmpty());
    EXPECT_TRUE(src.error.contains(QStringLiteral("25832")));
    src = readImportFile(noPrj, QString(), 25832);
    ASSERT_TRUE(src.error.isEmpty()) << src.error.toStdString();
    EXPECT_NEAR(src.rows[0].polygons[0][0][0].y(), 51.53, 0.1);
    // The same numbers read as lon/lat are nowhere on earth.
    src = readImportFile(noPrj, QString(), 4326);
    EXPECT_FALSE(src.error.isEmpty());
    EXPECT_TRUE(src.rows.isEmpty());
}

TEST_F(BoundaryTest, BadFilesAreRefusedWithGermanMessages)
{
    // Inputs to be refused: truncated JSON, a .zip that is plain text, points only, lon/lat
    // numbers declared as UTM metres, and a GeoPackage whose second polygon is empty.
    writeBytes(path(QStringLiteral("kaputt.geojson")), "{\"type\": \"FeatureCollection\", \"features\": [ {");
    writeBytes(path(QStringLiteral("text.zip")), "kein zip");
    const QString pts = path(QStringLiteral("punkte.geojson"));
    ASSERT_TRUE(writeVectorFile(pts, "GeoJSON", 4326, {{QStringLiteral("p"), {}, {{"POINT (9.9 51.5)", {}}}}}));
    const QString wrong = path(QStringLiteral("lonlat_als_utm.shp"));
    ASSERT_TRUE(writeVectorFile(wrong, "ESRI Shapefile", 25832,
                                {{QStringLiteral("w"), {}, {{"POLYGON ((9.9 51.5, 9.901 51.5, 9.901 51.501, 9.9 51.5))", {}}}}}));
    const QString empty = path(QStringLiteral("leer.gpkg"));
    ASSERT_TRUE(writeVectorFile(empty, "GPKG", 4326,
                                {{QStringLiteral("e"), {}, {{"POLYGON ((9.9 51.5, 9.901 51.5, 9.901 51.501, 9.9 51.5))", {}},
                                                           {"POLYGON EMPTY", {}}}}}));
    // Each file must be refused with a message holding the expected German phrase. No rows come
    // back even when other features were fine, as with row 1 beside the empty polygon in row 2.
    const struct {
        QString file;
        const char* expected;
    } cases[] = {
        {path(QStringLiteral("fehlt.shp")), "gibt es nicht"},
        {path(QStringLiteral("kaputt.geojson")), "kann nicht gelesen werden"},
        {path(QStringLiteral("text.zip")), "kann nicht gelesen werden"},
        {pts, "keine Flächen"},
        {wrong, "außerhalb des Gültigkeitsbereichs"},
        {empty, "Zeile 2: Die Fläche ist leer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const ImportSource src = readImportFile(c.file);
        EXPECT_TRUE(src.error.contains(QString::fromUtf8(c.expected))) << src.error.toStdString();
        EXPECT_TRUE(src.rows.isEmpty());
    }

    // A bow tie is mended and marked.
    const QString bow = path(QStringLiteral("schleife.geojson"));
    // The ring crosses itself. The reader splits it into two polygons, flags the row as repaired
    // and still gives a positive area.
    ASSERT_TRUE(writeVectorFile(bow, "GeoJSON", 4326,
                                {{QStringLiteral("b"), {}, {{"POLYGON ((9.9 51.5, 9.901 51.501, 9.901 51.5, 9.9 51.501, 9.9 51.5))", {}}}}}));
    const ImportSource src = readImportFile(bow);
    ASSERT_TRUE(src.error.isEmpty()) << src.error.toStdString();
    ASSERT_EQ(src.rows.size(), 1);
    EXPECT_TRUE(src.rows[0].repaired);
    EXPECT_EQ(src.rows[0].polygons.size(), 2);
    EXPECT_GT(src.rows[0].flaecheHa, 0.0);
}

// ---- matching and applying ---------------------------------------------------------------------------

TEST_F(BoundaryTest, FlikAndNumberWinOverNameAndOtherYearsAreNeverMatched)
{
    // Fields 1 and 2 of 2024 carry Nummer 5 and 6 with their FLIKs; field 3 exists only in 2025.
    addField(2024, 1, 5, QStringLiteral("Hofstück"), 1.0, QStringLiteral("DEBBLI0000000001"));
    addField(2024, 2, 6, QStringLiteral("Anger"), 1.0, QStringLiteral("DEBBLI0000000002"));
    addField(2025, 3, 7, QStringLiteral("Neuland"), 1.0, QStringLiteral("DEBBLI0000000003"));
    auto row = [](int zeile, const QString& nr, const QString& flik, const QString& name) {
        ImportRow r;
        r.zeile = zeile;
        r.attributes = {{QStringLiteral("NR"), nr}, {QStringLiteral("FLIK"), flik}, {QStringLiteral("NAME"), name}};
        r.polygons = square(0, 0, 9.9, 51.5).polygons;
        r.flaecheHa = 1.02;
        return r;
    };
    // Row 1 carries the name of field 1, row 2 its FLIK and number: row 2 gets it although row 1 comes first.
    QList<ImportRow> rows{row(1, QStringLiteral("9"), QString(), QStringLiteral("Hofstück")),
                          row(2, QStringLiteral("5"), QStringLiteral("debbli0000000001 "), QStringLiteral("x")),
                          row(3, QStringLiteral("7"), QStringLiteral("DEBBLI0000000003"), QStringLiteral("Neuland")),
                          row(4, QStringLiteral("6.0"), QStringLiteral("DEBBLI0000000099"), QString())};
    const AttributeChoice attrs{QStringLiteral("NR"), QStringLiteral("FLIK"), QStringLiteral("NAME")};
    // Row 2's FLIK differs in case and has a trailing space, yet it still matches field 1 together
    // with number 5. Row 4's number 6.0 reads as 6 and, with an unknown FLIK, matches field 2 by
    // number alone; 1.02 against 1.0 ha gives 2 %.
    matchRows(rows, attrs, *store.GetYear(2024));
    EXPECT_EQ(rows[1].schlagNr, 1);
    EXPECT_EQ(rows[1].zuordnung, Zuordnung::FlikNr);
    EXPECT_FALSE(rows[0].matched());
    EXPECT_FALSE(rows[2].matched()); // the field of 2025
    EXPECT_EQ(rows[3].schlagNr, 2);   // number alone when the FLIK differs
    EXPECT_EQ(rows[3].zuordnung, Zuordnung::Nr);
    EXPECT_NEAR(rows[3].abweichungProzent(), 2.0, 1e-9);

    QString why;
    // Field 3/1 does not exist in 2024, so the manual assignment fails and the message names it.
    EXPECT_FALSE(assignRow(rows[2], *store.GetYear(2024), 3, 1, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("3/1")));
    ASSERT_TRUE(assignRow(rows[0], *store.GetYear(2024), 2, 1, &why));
    EXPECT_EQ(rows[0].zuordnung, Zuordnung::Manuell);
    // Two rows on field 2 now: refused, nothing written.
    ImportResult res = applyImport(store, 2024, rows, QStringLiteral("a.shp"));
    EXPECT_TRUE(res.error.contains(QStringLiteral("demselben Schlag"))) << res.error.toStdString();
    EXPECT_FALSE(QFile::exists(path(boundaryFileName(2024))));
    // Assigning -1/0 clears the row's field again, which shows as keine.
    ASSERT_TRUE(assignRow(rows[0], *store.GetYear(2024), -1, 0, &why));
    EXPECT_EQ(zuordnungText(rows[0].zuordnung), QStringLiteral("keine"));
}

TEST_F(BoundaryTest, ImportReplacesMatchedKeepsOthersAndAdoptsAreasInOneSave)
{
    // The year file and a boundary file with both fields exist before the import. The import must
    // therefore replace one boundary, keep the other and back up the old file.
    TSchlag5* f1 = addField(2024, 1, 1, QStringLiteral("Eins"), 1.0);
    addField(2024, 2, 2, QStringLiteral("Zwei"), 1.0);
    ASSERT_TRUE(store.SaveYear(2024));
    FieldBoundary old1 = square(1, 1, 9.0, 51.0);
    FieldBoundary old2 = square(2, 1, 9.1, 51.0);
    ASSERT_TRUE(saveBoundaries(dir.path(), 2024, {old1, old2}));
    ImportRow r;
    r.zeile = 1;
    r.polygons = square(0, 0, 9.5, 51.5, 0.002).polygons;
    r.flaecheHa = 2.71828;
    r.attributes = {{QStringLiteral("NAME"), QStringLiteral("Name aus der Datei")}};
    QString why;
    ASSERT_TRUE(assignRow(r, *store.GetYear(2024), 1, 1, &why));
    // Adopting the area writes the row's 2.71828 ha to field 1, rounded to 2.7183.
    r.flaecheUebernehmen = true;
    const ImportResult res = applyImport(store, 2024, {r}, QStringLiteral("antrag.gpkg"));
    ASSERT_TRUE(res.error.isEmpty()) << res.error.toStdString();
    EXPECT_EQ(res.uebernommen, 1);
    EXPECT_EQ(res.flaechen, 1);
    EXPECT_DOUBLE_EQ(f1->Flaeche(), 2.7183);

    const BoundaryYear y = loadBoundaries(dir.path(), 2024);
    ASSERT_EQ(y.fields.size(), 2);
    EXPECT_EQ(y.find(1, 1)->name, QStringLiteral("Eins")); // the field's name, not the file's
    EXPECT_EQ(y.find(1, 1)->quelle, QStringLiteral("antrag.gpkg"));
    EXPECT_NEAR(y.find(1, 1)->polygons[0][0][0].x(), 9.5, 1e-9);
    EXPECT_NEAR(y.find(2, 1)->polygons[0][0][0].x(), 9.1, 1e-9);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Schlaggrenzen2024.bak"))));

    // The area reached the year files.
    RecordingCallbacks cb2;
    // A second store reading the data directory shows that the new area reached the saved year
    // file, not just the object in memory.
    tGesamt_Schlagdaten again(&cb2);
    again.setDataDir(dir.path());
    again.LoadAll();
    EXPECT_DOUBLE_EQ(again.GetYear(2024)->at(again.GetYear(2024)->FindIndex(1, 1))->Flaeche(), 2.7183);
}

// ---- the store keeps the file in step ---------------------------------------------------------------------

TEST_F(BoundaryTest, NewYearCopiesCarriedFieldsSplitKeepsFirstPartDeletesFollow)
{
    // 2024 holds 1/1, 2/1 and its second part 2/2, each with a boundary.
    addField(2024, 1, 1, QStringLiteral("Eins"), 2.0);
    addField(2024, 2, 2, QStringLiteral("Zwei"), 1.0);
    addField(2024, 2, 2, QStringLiteral("Zwei B"), 1.0, {}, 2);
    ASSERT_TRUE(store.SaveYear(2024));
    ASSERT_TRUE(saveBoundaries(dir.path(), 2024, {square(1, 1, 9.0, 51.0), square(2, 1, 9.1, 51.0), square(2, 2, 9.2, 51.0)}));

    // The split of 2/1 is undone for 2025 (Yes): 2/2 is not carried over, nor its boundary.
    callbacks.answers = {true};
    auto y25 = std::make_unique<TOSchlaege>(&callbacks);
    y25->Jahr = 2025;
    store.CopyYear(*store.GetYear(2024), *y25);
    store.AddYear(std::move(y25));
    BoundaryYear b = loadBoundaries(dir.path(), 2025);
    ASSERT_TRUE(b.error.isEmpty());
    ASSERT_EQ(b.fields.size(), 2);
    EXPECT_TRUE(b.find(1, 1));
    EXPECT_TRUE(b.find(2, 1));
    EXPECT_FALSE(b.find(2, 2));

    // Split of field 1 in 2025: the boundary stays on part 1, the message says so.
    TOSchlaege* y = store.GetYear(2025);
    SplitModel split;
    split.SetField(y->at(y->FindIndex(1, 1)));
    // Keeping 1.5 of 2 ha on part 1 leaves 0.5 for the new part. Apply succeeds without a message,
    // the boundary stays on 1/1, and hinweis mentions the boundary.
    split.leaveTeil1(1.5);
    QString message;
    TSchlag5* part = split.Apply(*y, &message);
    ASSERT_TRUE(part);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(split.hinweis().contains(QStringLiteral("Schlaggrenze"))) << split.hinweis().toStdString();
    b = loadBoundaries(dir.path(), 2025);
    EXPECT_TRUE(b.find(1, 1));
    EXPECT_FALSE(b.find(1, part->Teil()));

    // The check list: new keys move the boundary, deleting the field removes it.
    CheckArbeitsliste check(store, 2025);
    check.Start(CheckArbeitsliste::Ansicht::Schlaege);
    int row1 = -1;
    // Finds the check-list row of field 2; if several rows held it, the last one would be used.
    for (int i = 0; i < int(check.Links().size()); ++i)
        if (check.Links()[std::size_t(i)].field && check.Links()[std::size_t(i)].field->SchlagNr() == 2)
            row1 = i;
    ASSERT_GE(row1, 0);
    CheckArbeitsliste::Keys k;
    ASSERT_TRUE(check.LeftKeys(row1, &k));
    // Renumbering field 2 to 40 moves its boundary from 2/1 to 40/1.
    k.nr = 40;
    QString why;
    ASSERT_TRUE(check.SetLeftKeys(row1, k, &why)) << why.toStdString();
    b = loadBoundaries(dir.path(), 2025);
    EXPECT_FALSE(b.find(2, 1));
    EXPECT_TRUE(b.find(40, 1));
    // Deleting the row, answered Yes, takes its boundary out of the file.
    ASSERT_TRUE(check.DeleteLeft(row1, [](const QString&) { return CheckArbeitsliste::Answer::Yes; }));
    EXPECT_FALSE(loadBoundaries(dir.path(), 2025).find(40, 1));

    // Backup lists the file; deleting the year removes it.
    Datensicherung backup(dir.path(), dir.path());
    // The backup's file list must include the 2025 boundary file.
    backup.BuildFileList();
    EXPECT_TRUE(std::any_of(backup.Dateien.begin(), backup.Dateien.end(),
                            [](const SicherungsDatei& d) { return d.Name == QLatin1String("Schlaggrenzen2025.geojson"); }));
    callbacks.answers = {true};
    int year = 2025;
    // Deleting 2025, answered Yes, removes its boundary file and leaves the 2024 file in place.
    store.DeleteYear(year);
    EXPECT_FALSE(QFile::exists(path(boundaryFileName(2025))));
    EXPECT_TRUE(QFile::exists(path(boundaryFileName(2024))));
}

// ---- export --------------------------------------------------------------------------------------------

TEST_F(BoundaryTest, ExportWritesGeoJsonShapefileZipAndKml)
{
    // Field 1 carries Nummer 4, 0.7 ha, a crop and a variety, and the boundary adds a FLIK, so
    // each export joins store data with the boundary file.
    TSchlag5* f = addField(2024, 1, 4, QStringLiteral("Mühlenbreite"), 0.7);
    f->setAnbauFrucht(QStringLiteral("Winterweizen"));
    f->setSorte(QStringLiteral("Asory"));
    FieldBoundary b = square(1, 1, 9.9, 51.5);
    b.flik = QStringLiteral("DENILI0000000011");
    ASSERT_TRUE(saveBoundaries(dir.path(), 2024, {b}));
    GDALAllRegister();
    // Each format is parsed from its name and written to a file with that format's suffix; exactly
    // one feature is expected each time.
    for (const char* fmt : {"geojson", "shp", "kml"}) {
        SCOPED_TRACE(fmt);
        ExportFormat format;
        ASSERT_TRUE(parseExportFormat(QString::fromLatin1(fmt), &format));
        const QString out = path(QStringLiteral("export") + exportSuffix(format));
        int count = 0;
        QString why;
        ASSERT_TRUE(exportBoundaries(dir.path(), *store.GetYear(2024), format, out, &count, &why)) << why.toStdString();
        EXPECT_EQ(count, 1);
        QByteArray open = out.toUtf8();
        if (format == ExportFormat::Shapefile) {
            // The shapefile comes as a zip. /vsizip/ lists its members, whose extensions must
            // include prj and cpg, and the dataset is then opened inside the zip.
            char** list = VSIReadDir(("/vsizip/" + open).constData());
            QStringList names;
            for (int i = 0; list && list[i]; ++i)
                names << QString::fromUtf8(list[i]).section(QLatin1Char('.'), -1);
            CSLDestroy(list);
            EXPECT_TRUE(names.contains(QStringLiteral("prj")));
            EXPECT_TRUE(names.contains(QStringLiteral("cpg")));
            open = "/vsizip/" + open;
        }
        GDALDataset* ds = GDALDataset::Open(open.constData(), GDAL_OF_VECTOR);
        ASSERT_TRUE(ds);
        OGRLayer* l = ds->GetLayer(0);
        std::unique_ptr<OGRFeature> feat(l->GetNextFeature());
        ASSERT_TRUE(feat);
        EXPECT_EQ(QString::fromUtf8(feat->GetFieldAsString("NAME")), QStringLiteral("Mühlenbreite"));
        // KML is checked for the name only. The other formats must carry crop, FLIK, the field's
        // recorded area rather than the polygon's, and Nummer.
        if (format != ExportFormat::Kml) {
            EXPECT_EQ(QString::fromUtf8(feat->GetFieldAsString("FRUCHT")), QStringLiteral("Winterweizen"));
            EXPECT_EQ(QString::fromUtf8(feat->GetFieldAsString("FLIK")), b.flik);
            EXPECT_NEAR(feat->GetFieldAsDouble("FLAECHE"), 0.7, 1e-9);
            EXPECT_EQ(feat->GetFieldAsInteger("NUMMER"), 4);
        }
        GDALClose(ds);
    }
    QString why;
    // A target in a folder that does not exist fails, and the count pointer may be null.
    EXPECT_FALSE(exportBoundaries(dir.path(), *store.GetYear(2024), ExportFormat::GeoJson, path(QStringLiteral("x/y.geojson")), nullptr, &why));
    auto y23 = std::make_unique<TOSchlaege>(&callbacks);
    y23->Jahr = 2023;
    // A year without boundaries fails with a message and leaves no output file behind.
    EXPECT_FALSE(exportBoundaries(dir.path(), *y23, ExportFormat::GeoJson, path(QStringLiteral("leer.geojson")), nullptr, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("keine Schlaggrenzen")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("leer.geojson"))));
}

} // namespace
