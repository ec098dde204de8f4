/*
 * Thin wrappers over GDAL: driver registration done once, file paths that send zip archives
 * through /vsizip/, a scoped quiet error handler, and lon/lat axis order.
 */
#include "core/geo/gdal_support.h"

#include <QFileInfo>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_spatialref.h>
#include <mutex>

namespace kw::geo {

void ensureGdal()
{
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

QByteArray gdalPath(const QString& file)
{
    const QString abs = QFileInfo(file).absoluteFilePath();
    if (abs.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return QByteArrayLiteral("/vsizip/") + abs.toUtf8();
    return abs.toUtf8();
}

QuietGdal::QuietGdal()
{
    // Push and pop pair up, so nested QuietGdal objects restore handlers correctly only when
    // destroyed in reverse order.
    CPLPushErrorHandler(CPLQuietErrorHandler);
}

QuietGdal::~QuietGdal()
{
    CPLPopErrorHandler();
}

void useLonLat(OGRSpatialReference& srs)
{
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
}

} // namespace kw::geo
