#pragma once
// Writes small vector files through OGR for the boundary tests: each layer a list of WKT geometries with
// string and integer attributes.

#include <QString>
#include <QStringList>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <vector>

namespace kw::test {

struct TestFeature {
    QByteArray wkt;
    QStringList values; // one per attribute, in the layer's order
};
struct TestLayer {
    QString name;
    QStringList attributes; // "NAME" string, "#NAME" integer
    std::vector<TestFeature> features;
};

// epsg 0: no CRS (a Shapefile then gets no .prj). Returns false when OGR refused.
inline bool writeVectorFile(const QString& path, const char* driverName, int epsg, const std::vector<TestLayer>& layers,
                            const char* layerOption = nullptr)
{
    GDALAllRegister();
    // Field names cut to ten characters are expected; keep OGR's notes off the test output.
    struct Quiet {
        Quiet() { CPLPushErrorHandler(CPLQuietErrorHandler); }
        ~Quiet() { CPLPopErrorHandler(); }
    } quiet;
    GDALDriver* drv = GetGDALDriverManager()->GetDriverByName(driverName);
    if (!drv)
        return false;
    GDALDataset* ds = drv->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRSpatialReference srs;
    if (epsg)
        srs.importFromEPSG(epsg);
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    bool ok = true;
    for (const TestLayer& l : layers) {
        char** opts = nullptr;
        if (layerOption)
            opts = CSLAddString(opts, layerOption);
        OGRLayer* layer = ds->CreateLayer(l.name.toUtf8().constData(), epsg ? &srs : nullptr, wkbUnknown, opts);
        CSLDestroy(opts);
        if (!layer) {
            ok = false;
            break;
        }
        for (const QString& a : l.attributes) {
            OGRFieldDefn fd(a.startsWith(QLatin1Char('#')) ? a.mid(1).toUtf8().constData() : a.toUtf8().constData(),
                            a.startsWith(QLatin1Char('#')) ? OFTInteger : OFTString);
            layer->CreateField(&fd);
        }
        for (const TestFeature& f : l.features) {
            OGRFeature feat(layer->GetLayerDefn());
            for (int i = 0; i < int(f.values.size()); ++i)
                if (!f.values[i].isNull())
                    feat.SetField(i, f.values[i].toUtf8().constData());
            OGRGeometry* g = nullptr;
            if (OGRGeometryFactory::createFromWkt(f.wkt.constData(), nullptr, &g) != OGRERR_NONE) {
                ok = false;
                break;
            }
            feat.SetGeometryDirectly(g);
            ok = ok && layer->CreateFeature(&feat) == OGRERR_NONE;
        }
    }
    GDALClose(ds);
    return ok;
}

// A square of side metres with its south-west corner at (x, y), as WKT.
inline QByteArray squareWkt(double x, double y, double side)
{
    return QStringLiteral("POLYGON ((%1 %2, %3 %2, %3 %4, %1 %4, %1 %2))")
        .arg(x, 0, 'f', 3).arg(y, 0, 'f', 3).arg(x + side, 0, 'f', 3).arg(y + side, 0, 'f', 3).toUtf8();
}

} // namespace kw::test
