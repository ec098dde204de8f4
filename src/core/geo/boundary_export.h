#pragma once
// The year's boundaries with the fields' attributes (number, part, user number, name, crop, variety,
// recorded area, FLIK) as GeoJSON (WGS 84), a zipped Shapefile (UTM of the farm, .prj, .cpg UTF-8) or KML.

#include <QString>

namespace kw {

class TOSchlaege;

enum class ExportFormat { GeoJson, Shapefile, Kml };
// "geojson", "shp", "kml"; false for another text.
bool parseExportFormat(const QString& text, ExportFormat* format);
QString exportSuffix(ExportFormat format); // ".geojson", ".zip", ".kml"

// Writes outFile whole or not at all. False with a German message (also when the year has no boundary).
bool exportBoundaries(const QString& dataDir, const TOSchlaege& year, ExportFormat format, const QString& outFile,
                      int* count, QString* error);

} // namespace kw
