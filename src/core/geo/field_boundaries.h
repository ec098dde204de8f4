#pragma once
// The boundaries of the fields of one harvest year: "Schlaggrenzen<J>.geojson" in the data folder (RFC 7946,
// WGS 84 longitude/latitude, one Polygon or MultiPolygon feature per field with the properties Erntejahr,
// SchlagNr, Teil, Name, FLIK, Quelle and FlaecheHa).
//
// This part is plain JSON and belongs to core proper: the store's own steps (a new year, deleting or
// re-keying a field) keep the file in step without GDAL. Reading, reprojecting and writing foreign
// formats is in the rest of core/geo (library krumenwart_geo).
//
// A file that cannot be read whole is never written over: every writer here loads it first and refuses
// with the German message while it is damaged.

#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>

namespace kw {

// [polygon][ring][point] as (longitude, latitude); ring 0 is the exterior, further rings are holes.
using GeoPolygons = QList<QList<QList<QPointF>>>;

struct FieldBoundary {
    int schlagNr = 0;
    int teil = 1;
    QString name, flik, quelle;
    double flaecheHa = 0;
    GeoPolygons polygons;
};

struct BoundaryYear {
    QList<FieldBoundary> fields;
    QString error; // German, empty when fine
    const FieldBoundary* find(int schlagNr, int teil) const;
};

QString boundaryFileName(int year); // "Schlaggrenzen2024.geojson"

// A missing file is an empty year without error. A damaged file: what could be read, the message in
// error, an "ERROR" log line.
BoundaryYear loadBoundaries(const QString& dataDir, int year);
// The GeoJSON text of a year (sorted by number and part); for export and tests.
QByteArray boundariesJson(int year, const QList<FieldBoundary>& fields);
BoundaryYear parseBoundaries(const QByteArray& data, int year);
// Writes the whole year (".bak" first, temporary file + rename). An empty list removes the file's
// features but keeps the file. False with a German message in error.
bool saveBoundaries(const QString& dataDir, int year, const QList<FieldBoundary>& fields, QString* error = nullptr);

// The store's steps. Each is a no-op without a file; each refuses (false, message) on a damaged one.
// Removes the boundary of one field.
bool removeBoundary(const QString& dataDir, int year, int schlagNr, int teil, QString* error = nullptr);
// A field got new keys (check list): its boundary follows.
bool rekeyBoundary(const QString& dataDir, int year, int schlagNr, int teil, int newNr, int newTeil,
                   QString* error = nullptr);
// A new harvest year: the boundaries of the fields it carried over (keys in keys) are copied from
// fromYear; boundaries the new year already has for other fields stay.
bool copyBoundaries(const QString& dataDir, int fromYear, int toYear, const QList<QPair<int, int>>& keys,
                    QString* error = nullptr);
// A deleted year takes its boundaries along.
bool deleteBoundaryFile(const QString& dataDir, int year);

} // namespace kw
