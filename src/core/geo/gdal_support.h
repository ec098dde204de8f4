#pragma once
// Small helpers around GDAL shared by the geo files (never included outside src/core/geo).

#include <QString>

class OGRSpatialReference;

namespace kw::geo {

// Registers GDAL's drivers once.
void ensureGdal();
// The path GDAL opens: a zip goes through /vsizip/.
QByteArray gdalPath(const QString& file);
// Keeps GDAL's own messages off the terminal while alive; the caller reports in German.
class QuietGdal {
public:
    QuietGdal();
    ~QuietGdal();
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};
// Lon/lat order for every CRS (GDAL 3 would otherwise use the authority's lat/lon order for EPSG:4326).
void useLonLat(OGRSpatialReference& srs);

} // namespace kw::geo
