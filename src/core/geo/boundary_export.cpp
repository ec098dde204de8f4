/*
 * Writes one harvest year's stored field boundaries as GeoJSON, KML or a zipped Shapefile.
 * exportBoundaries loads the boundaries and builds the file with GDAL in a temporary folder,
 * adding the year's field attributes where the field still exists. It then copies the finished
 * bytes to the target in one atomic write. Shapefiles are reprojected from WGS 84 into the UTM
 * zone of the boundaries' centre and zipped by zipFolder; the other formats stay in WGS 84. Any
 * failure is logged and returned as a German text.
 */
#include "core/geo/boundary_export.h"

#include "core/base/file_io.h"
#include "core/base/log.h"
#include "core/geo/field_boundaries.h"
#include "core/geo/gdal_support.h"
#include "core/geo/geo_projection.h"
#include "core/store/harvest_year.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cpl_conv.h>
#include <gdal_priv.h>
#include <memory>
#include <ogrsf_frmts.h>

namespace kw {

namespace {

struct DatasetCloser {
    // Lets a unique_ptr close the dataset on every return, which also writes out what GDAL has
    // buffered.
    void operator()(GDALDataset* d) const { GDALClose(d); }
};

OGRPolygon* ogrPolygon(const QList<QList<QPointF>>& polygon)
{
    // The rings are handed over directly, so the polygon owns them and the caller owns the
    // polygon. The first ring becomes the exterior and the rest become holes.
    auto* p = new OGRPolygon;
    for (const auto& ring : polygon) {
        auto* r = new OGRLinearRing;
        r->setNumPoints(int(ring.size()), FALSE);
        for (int i = 0; i < int(ring.size()); ++i)
            r->setPoint(i, ring[i].x(), ring[i].y());
        p->addRingDirectly(r);
    }
    return p;
}

bool zipFolder(const QString& folder, const QString& zipPath, QString* why)
{
    // why must point to a string. Each file is stored under its bare name in name order, so the
    // archive has no subfolder.
    void* zip = CPLCreateZip(zipPath.toUtf8().constData(), nullptr);
    if (!zip) {
        *why = QStringLiteral("Zip-Datei kann nicht angelegt werden");
        return false;
    }
    bool ok = true;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) {
            ok = false;
            break;
        }
        const QByteArray data = f.readAll();
        ok = CPLCreateFileInZip(zip, fi.fileName().toUtf8().constData(), nullptr) == CE_None
             && CPLWriteFileInZip(zip, data.constData(), int(data.size())) == CE_None
             && CPLCloseFileInZip(zip) == CE_None;
        if (!ok)
            break;
    }
    // The archive is closed even after a failed entry, and a failed close fails the call.
    ok = CPLCloseZip(zip) == CE_None && ok;
    if (!ok)
        *why = QStringLiteral("Zip-Datei kann nicht geschrieben werden");
    return ok;
}

} // namespace

bool parseExportFormat(const QString& text, ExportFormat* format)
{
    // Matching trims the text and ignores case, so " SHP " gives Shapefile. On false, *format is
    // left unchanged.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("geojson"))
        *format = ExportFormat::GeoJson;
    else if (t == QLatin1String("shp"))
        *format = ExportFormat::Shapefile;
    else if (t == QLatin1String("kml"))
        *format = ExportFormat::Kml;
    else
        return false;
    return true;
}

QString exportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::GeoJson: return QStringLiteral(".geojson");
    case ExportFormat::Shapefile: return QStringLiteral(".zip");
    case ExportFormat::Kml: break;
    }
    // Kml and any value outside the enum end here.
    return QStringLiteral(".kml");
}

bool exportBoundaries(const QString& dataDir, const TOSchlaege& year, ExportFormat format, const QString& outFile,
                      int* count, QString* error)
{
    auto fail = [error](const QString& text) {
        LogError(QStringLiteral("[Grenzen-Export] ") + text);
        if (error)
            *error = text;
        return false;
    };
    const BoundaryYear b = loadBoundaries(dataDir, year.Jahr);
    if (!b.error.isEmpty())
        return fail(b.error);
    if (b.fields.isEmpty())
        return fail(QStringLiteral("Für das Erntejahr %1 sind keine Schlaggrenzen gespeichert.").arg(year.Jahr));

    geo::ensureGdal();
    const geo::QuietGdal quiet;
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return fail(QStringLiteral("Kein temporärer Ordner für den Export."));
    const QString base = QStringLiteral("Schlaggrenzen%1").arg(year.Jahr);
    const char* driverName = format == ExportFormat::GeoJson ? "GeoJSON" : format == ExportFormat::Shapefile ? "ESRI Shapefile" : "KML";
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    if (!driver)
        return fail(QStringLiteral("GDAL kennt das Format %1 nicht.").arg(QString::fromLatin1(driverName)));
    const QString shpDir = tmp.filePath(QStringLiteral("shp"));
    // The Shapefile driver is given a folder and writes the layer's several files into it. The
    // other drivers get a single file.
    const QString target = format == ExportFormat::Shapefile ? shpDir : tmp.filePath(base + exportSuffix(format));
    QDir().mkpath(format == ExportFormat::Shapefile ? shpDir : tmp.path());

    OGRSpatialReference wgs84, srs;
    wgs84.importFromEPSG(4326);
    geo::useLonLat(wgs84);
    // The boundaries are handled as WGS 84, so only the Shapefile path builds a transformation.
    srs = wgs84;
    std::unique_ptr<OGRCoordinateTransformation> ct;
    if (format == ExportFormat::Shapefile) {
        double lon = 0, lat = 0;
        boundariesCentre(b.fields, &lon, &lat);
        // One UTM zone is used for the whole year, taken at the centre of all boundaries, so every
        // field lands in the same projected system.
        srs.importFromEPSG(utmEpsgFor(lon, lat));
        geo::useLonLat(srs);
        ct.reset(OGRCreateCoordinateTransformation(&wgs84, &srs));
    }
    int written = 0;
    {
        // The block ends before zipping and reading, so by then the dataset is closed and its
        // files are complete.
        std::unique_ptr<GDALDataset, DatasetCloser> ds(
            driver->Create(target.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!ds)
            return fail(QStringLiteral("Die Exportdatei kann nicht angelegt werden."));
        char** opts = nullptr;
        if (format == ExportFormat::Shapefile)
            opts = CSLSetNameValue(opts, "ENCODING", "UTF-8");
        if (format == ExportFormat::GeoJson)
            opts = CSLSetNameValue(opts, "RFC7946", "YES");
        OGRLayer* layer = ds->CreateLayer(base.toUtf8().constData(), &srs, wkbMultiPolygon, opts);
        CSLDestroy(opts);
        if (!layer)
            return fail(QStringLiteral("Die Exportdatei kann nicht angelegt werden."));
        struct Def { const char* name; OGRFieldType type; int width; };
        for (const Def& d : {Def{"SCHLAGNR", OFTInteger, 6}, Def{"TEIL", OFTInteger, 4}, Def{"NUMMER", OFTInteger, 6},
                             Def{"NAME", OFTString, 50}, Def{"FRUCHT", OFTString, 50}, Def{"SORTE", OFTString, 50},
                             Def{"FLAECHE", OFTReal, 14}, Def{"FLIK", OFTString, 16}}) {
            OGRFieldDefn fd(d.name, d.type);
            fd.SetWidth(d.width);
            if (d.type == OFTReal)
                fd.SetPrecision(4);
            layer->CreateField(&fd);
        }
        for (const FieldBoundary& fb : b.fields) {
            // A boundary whose field is no longer in the year still gets its number, part, stored
            // name and FLIK. NUMMER, FRUCHT, SORTE and FLAECHE stay unset.
            const int i = year.FindIndex(fb.schlagNr, fb.teil);
            const TSchlag5* field = i >= 0 ? year.at(i) : nullptr;
            OGRFeature feat(layer->GetLayerDefn());
            feat.SetField("SCHLAGNR", fb.schlagNr);
            feat.SetField("TEIL", fb.teil);
            if (field) {
                feat.SetField("NUMMER", int(field->Nummer()));
                feat.SetField("FRUCHT", field->AnbauFrucht().trimmed().toUtf8().constData());
                feat.SetField("SORTE", field->Sorte().trimmed().toUtf8().constData());
                feat.SetField("FLAECHE", field->Flaeche());
            }
            feat.SetField("NAME", (field ? field->Name() : fb.name).trimmed().toUtf8().constData());
            if (!fb.flik.isEmpty())
                feat.SetField("FLIK", fb.flik.toUtf8().constData());
            auto* mp = new OGRMultiPolygon;
            for (const auto& polygon : fb.polygons)
                mp->addGeometryDirectly(ogrPolygon(polygon));
            // The feature does not own mp yet, so it must be deleted on this path.
            if (ct && mp->transform(ct.get()) != OGRERR_NONE) {
                delete mp;
                return fail(QStringLiteral("Die Grenze des Schlages %1/%2 lässt sich nicht umrechnen.").arg(fb.schlagNr).arg(fb.teil));
            }
            feat.SetGeometryDirectly(mp);
            if (layer->CreateFeature(&feat) != OGRERR_NONE)
                return fail(QStringLiteral("Die Exportdatei kann nicht geschrieben werden."));
            ++written;
        }
    }
    QString produced = target;
    if (format == ExportFormat::Shapefile) {
        produced = tmp.filePath(base + QStringLiteral(".zip"));
        QString why;
        if (!zipFolder(shpDir, produced, &why))
            return fail(why);
    }
    QFile f(produced);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Die Exportdatei kann nicht gelesen werden."));
    QString why;
    // Only the complete result reaches outFile. The temporary folder and its files are removed
    // together with tmp.
    if (!writeFileAtomic(outFile, f.readAll(), &why))
        return fail(QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(outFile), why));
    if (count)
        *count = written;
    return true;
}

} // namespace kw
