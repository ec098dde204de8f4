/*
 * Projects a year's lon/lat field boundaries into plane metres. The bounding-box centre of all
 * exterior rings picks one UTM zone, and GDAL builds a single WGS 84 to UTM transformation for it.
 * Each ring is then transformed and collected per field, along with a bounding rectangle per field
 * and one for the whole year. No GDAL work happens when boundariesCentre finds no point. A
 * transformation that cannot be created leaves a German error and no fields.
 */
#include "core/geo/geo_projection.h"

#include "core/geo/gdal_support.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ogr_spatialref.h>
#include <vector>

namespace kw {

int utmEpsgFor(double lon, double lat)
{
    // Zones are 6° wide counted from -180. For example, lon 10.5 gives floor(190.5/6) = 31, plus 1
    // = zone 32. The clamp keeps lon 180, which would give 61, in zone 60.
    const int zone = std::clamp(int(std::floor((lon + 180) / 6)) + 1, 1, 60);
    // Inside the box lon -16..40, lat 32..84, the example above becomes 25832. Outside it, a
    // northern point gives 32632.
    if (lon >= -16 && lon <= 40 && lat >= 32 && lat <= 84)
        return 25800 + zone;
    return (lat >= 0 ? 32600 : 32700) + zone;
}

bool boundariesCentre(const QList<FieldBoundary>& fields, double* lon, double* lat)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const FieldBoundary& f : fields)
        for (const auto& p : f.polygons)
            for (const QPointF& pt : p.value(0)) {
                x0 = std::min(x0, pt.x());
                x1 = std::max(x1, pt.x());
                y0 = std::min(y0, pt.y());
                y1 = std::max(y1, pt.y());
            }
    // x0 still above x1 means not a single point was seen.
    if (x0 > x1)
        return false;
    *lon = (x0 + x1) / 2;
    *lat = (y0 + y1) / 2;
    return true;
}

ProjectedYear projectBoundaries(const QList<FieldBoundary>& fields)
{
    ProjectedYear out;
    double lon = 0, lat = 0;
    if (!boundariesCentre(fields, &lon, &lat))
        return out;
    geo::ensureGdal();
    const geo::QuietGdal quiet;
    out.epsg = utmEpsgFor(lon, lat);
    OGRSpatialReference wgs84, utm;
    wgs84.importFromEPSG(4326);
    utm.importFromEPSG(out.epsg);
    geo::useLonLat(wgs84);
    geo::useLonLat(utm);
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&wgs84, &utm));
    if (!ct) {
        out.error = QStringLiteral("Die Schlaggrenzen lassen sich nicht in UTM umrechnen (EPSG:%1).").arg(out.epsg);
        return out;
    }
    std::vector<double> xs, ys;
    for (const FieldBoundary& f : fields) {
        ProjectedField pf;
        pf.schlagNr = f.schlagNr;
        pf.teil = f.teil;
        for (const auto& polygon : f.polygons) {
            QList<QList<QPointF>> pp;
            for (const auto& ring : polygon) {
                xs.resize(std::size_t(ring.size()));
                ys.resize(std::size_t(ring.size()));
                for (qsizetype i = 0; i < ring.size(); ++i) {
                    xs[std::size_t(i)] = ring[i].x();
                    ys[std::size_t(i)] = ring[i].y();
                }
                // A ring whose transformation fails is dropped, and the rest of the polygon is
                // kept.
                if (!ct->Transform(int(ring.size()), xs.data(), ys.data()))
                    continue;
                QList<QPointF> r;
                r.reserve(ring.size());
                for (std::size_t i = 0; i < xs.size(); ++i)
                    r.append(QPointF(xs[i], ys[i]));
                pp.append(r);
            }
            if (!pp.isEmpty())
                pf.polygons.append(pp);
        }
        if (pf.polygons.isEmpty())
            continue;
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
        for (const auto& pp : pf.polygons)
            for (const QPointF& pt : pp.first()) {
                x0 = std::min(x0, pt.x());
                y0 = std::min(y0, pt.y());
                x1 = std::max(x1, pt.x());
                y1 = std::max(y1, pt.y());
            }
        pf.bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
        // A null QRectF marks the first field; each later field is united into it.
        out.bounds = out.bounds.isNull() ? pf.bounds : out.bounds.united(pf.bounds);
        out.fields.append(pf);
    }
    return out;
}

} // namespace kw
