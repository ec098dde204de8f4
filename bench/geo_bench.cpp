// Field boundaries and the farm map on 2,000 fields of 200 vertices each (circles of about 1 ha on a grid,
// a Shapefile in EPSG:25832 as the area application writes it).
//   ImportPreviewAndWrite   read + reproject + area + match + write Schlaggrenzen<J>.geojson; goal <= 1 s
//   GeodesicArea            the areas of the 2,000 stored fields;                             goal <= 50 ms
//   MapFirstPaint           scene of the year + render into 1600x1000;                        goal <= 150 ms
//   MapPanZoomFrame         one frame of the built scene after a pan and zoom;                goal <= 30 ms
// ReadFileBytes is the plain read of the Shapefile's bytes, for the ratio to the physical limit.

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/geo/boundary_import.h"
#include "core/geo/field_boundaries.h"
#include "core/geo/geo_projection.h"
#include "core/geo/geodesic_area.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "report/field_map.h"
#include "support/offscreen_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

using namespace kw;

// Used for both the stored fields and the Shapefile polygons, and checked against the import's
// accepted count; the polygons lie in 50 columns by 40 rows.
constexpr int kFields = 2000;
// Points per ring before closeRings adds a copy of the first, so each written ring has 201 points.
constexpr int kVertices = 200;
constexpr int kYear = 2024;
// Picked by i % 6, so field 1 gets the second entry and field 6 the first.
const QStringList kCrops{QStringLiteral("Winterweizen"), QStringLiteral("Wintergerste"), QStringLiteral("Winterraps"),
                         QStringLiteral("Zuckerrüben"), QStringLiteral("Mais"), QStringLiteral("Hafer")};

// Answers no to every question and drops warnings and errors, so store calls run without a dialog.
class QuietCallbacks : public StoreCallbacks {
public:
    bool askYesNo(const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void warning(const QString&) override {}
    void error(const QString&) override {}
};

// callbacks is declared before store because store is built with its address, and members are
// built in declaration order.
struct Farm {
    QTemporaryDir dir;
    QuietCallbacks callbacks;
    tGesamt_Schlagdaten store{&callbacks};
    QString shp;
    FieldMap map;
    Farm()
    {
        setLogBaseDir(dir.path());
        logConfig().LogLevel = 0;
        programSettings().Bak = false;
        store.setDataDir(dir.path());
        // The year holds fields numbered 1 to kFields, each with area 1.0 and a crop, and it is
        // saved before the Shapefile is written.
        auto y = std::make_unique<TOSchlaege>(&callbacks);
        y->Jahr = kYear;
        for (int i = 1; i <= kFields; ++i) {
            auto f = std::make_unique<TSchlag5>(i, kYear, 1);
            f->setName(QStringLiteral("Schlag %1").arg(i));
            f->setNummer(std::uint16_t(i));
            f->setAnbauFrucht(kCrops[i % kCrops.size()]);
            f->setFlaeche(1.0);
            y->Add(std::move(f));
        }
        store.AddYear(std::move(y));
        store.SaveYear(kYear);
        shp = dir.filePath(QStringLiteral("antrag.shp"));
        GDALAllRegister();
        // The vector form of Create: no raster size, no bands and no data type.
        GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Create(shp.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
        OGRSpatialReference srs;
        // ETRS89 / UTM zone 32N, so the coordinates below are metres.
        srs.importFromEPSG(25832);
        OGRLayer* layer = ds->CreateLayer("antrag", &srs, wkbPolygon, nullptr);
        // SCHLAGNR carries i + 1, the same numbers 1 to kFields that the stored fields got through
        // setNummer.
        OGRFieldDefn nr("SCHLAGNR", OFTInteger);
        layer->CreateField(&nr);
        for (int i = 0; i < kFields; ++i) {
            // With 150 m spacing and radii of at most 60 m, neighbours stay at least 30 m apart; i
            // = 51 gives column 1, row 1 and centre (550150, 5700150).
            const double cx = 550000 + (i % 50) * 150, cy = 5700000 + (i / 50) * 150;
            OGRLinearRing ring;
            for (int v = 0; v < kVertices; ++v) {
                const double a = 2 * M_PI * v / kVertices;
                // r runs from 52 to 60 m, and the enclosed area is π(56² + 4²/2) = π·3144 ≈ 9877
                // m², about 1 ha.
                const double r = 56 + 4 * std::sin(7 * a); // not quite round
                ring.addPoint(cx + r * std::cos(a), cy + r * std::sin(a));
            }
            ring.closeRings();
            OGRPolygon poly;
            poly.addRing(&ring);
            OGRFeature feat(layer->GetLayerDefn());
            feat.SetField(0, i + 1);
            feat.SetGeometry(&poly);
            // A missing feature would leave fewer than kFields boundaries and fail every import
            // iteration, so setup stops at once.
            if (layer->CreateFeature(&feat) != OGRERR_NONE)
                std::abort();
        }
        // Closing flushes the .shp, .shx, .dbf and .prj files before they are read back below.
        GDALClose(ds);
        // The stored year for the map and area cases.
        ImportSource src = readImportFile(shp);
        matchRows(src.rows, proposeAttributes(src.attributeNames), *store.GetYear(kYear));
        applyImport(store, kYear, src.rows, QStringLiteral("antrag.shp"));
        map = loadFieldMap(store, kYear);
    }
};

// Built on first use, then shared by every benchmark that runs afterwards.
Farm& farm()
{
    static Farm f;
    return f;
}

void BM_ReadFileBytes(benchmark::State& state)
{
    Farm& f = farm();
    for (auto _ : state) {
        qint64 n = 0;
        // Each of the four paths comes from swapping the extension of shp.
        for (const char* ext : {".shp", ".dbf", ".shx", ".prj"}) {
            QFile file(QString(f.shp).replace(QLatin1String(".shp"), QLatin1String(ext)));
            file.open(QIODevice::ReadOnly);
            n += file.readAll().size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

// Each iteration imports into the year that setup already imported into. The run is flagged if any
// of the kFields rows is not accepted.
void BM_ImportPreviewAndWrite(benchmark::State& state)
{
    Farm& f = farm();
    for (auto _ : state) {
        ImportSource src = readImportFile(f.shp);
        matchRows(src.rows, proposeAttributes(src.attributeNames), *f.store.GetYear(kYear));
        const ImportResult res = applyImport(f.store, kYear, src.rows, QStringLiteral("antrag.shp"));
        if (res.uebernommen != kFields)
            state.SkipWithError("nicht alle Grenzen übernommen");
    }
}
BENCHMARK(BM_ImportPreviewAndWrite)->Unit(benchmark::kMillisecond);

void BM_GeodesicArea(benchmark::State& state)
{
    // Loaded outside the loop, so only the area sum is timed.
    const BoundaryYear y = loadBoundaries(farm().store.dataDir(), kYear);
    for (auto _ : state) {
        double sum = 0;
        for (const FieldBoundary& b : y.fields)
            sum += geodesicAreaHa(b.polygons);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GeodesicArea)->Unit(benchmark::kMillisecond);

void BM_LoadBoundaries(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loadBoundaries(farm().store.dataDir(), kYear));
}
BENCHMARK(BM_LoadBoundaries)->Unit(benchmark::kMillisecond);

// Loads once and times only projectBoundaries on the loaded fields.
void BM_ProjectBoundaries(benchmark::State& state)
{
    const BoundaryYear y = loadBoundaries(farm().store.dataDir(), kYear);
    for (auto _ : state)
        benchmark::DoNotOptimize(projectBoundaries(y.fields));
}
BENCHMARK(BM_ProjectBoundaries)->Unit(benchmark::kMillisecond);

void BM_MapOpen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loadFieldMap(farm().store, kYear));
}
BENCHMARK(BM_MapOpen)->Unit(benchmark::kMillisecond);

// The scene is built inside the loop, so first paint counts both building and rendering; the image
// is allocated once, outside the loop.
void BM_MapFirstPaint(benchmark::State& state)
{
    QImage img(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        FieldMapScene scene;
        scene.build(farm().map, MapTheme::Frucht, true);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Draws the whole scene rectangle into the 1600 x 1000 image, fitted by KeepAspectRatio.
        scene.render(&p, QRectF(img.rect()), scene.sceneRect(), Qt::KeepAspectRatio);
    }
}
BENCHMARK(BM_MapFirstPaint)->Unit(benchmark::kMillisecond);

// The scene is built once before the loop, so each iteration times a single render.
void BM_MapPanZoomFrame(benchmark::State& state)
{
    FieldMapScene scene;
    scene.build(farm().map, MapTheme::Frucht, true);
    QImage img(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    const QRectF all = scene.sceneRect();
    int frame = 0;
    for (auto _ : state) {
        // Alternately the whole farm moved by a tenth and a zoom to a quarter of it.
        const bool zoom = (frame++ % 2) == 1;
        // The zoom rectangle has its top-left corner at the scene centre and a quarter of the
        // width and height. The pan shifts the whole rectangle right by a tenth of its width.
        const QRectF source = zoom ? QRectF(all.center(), all.size() / 4) : all.translated(all.width() / 10, 0);
        img.fill(Qt::white);
        // The painter is destroyed at the end of each iteration, so it is finished before the next
        // fill.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        scene.render(&p, QRectF(img.rect()), source, Qt::KeepAspectRatio);
    }
}
BENCHMARK(BM_MapPanZoomFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kw::bench::runOffscreenBenchmarks(argc, argv);
}
