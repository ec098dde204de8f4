#pragma once
// Plane coordinates for the map and the Shapefile export: the UTM zone of the farm's centre.

#include "core/geo/field_boundaries.h"

#include <QRectF>

namespace kw {

// ETRS89 / UTM (258zz) inside Europe, WGS 84 / UTM (326zz north, 327zz south) elsewhere, for the zone of
// the given point.
int utmEpsgFor(double lon, double lat);
// The centre of the bounding box of every boundary of the year (lon/lat); false when there is none.
bool boundariesCentre(const QList<FieldBoundary>& fields, double* lon, double* lat);

struct ProjectedField {
    int schlagNr = 0;
    int teil = 0;
    QList<QList<QList<QPointF>>> polygons; // metres east/north of the zone (y grows northwards)
    QRectF bounds;
};
struct ProjectedYear {
    int epsg = 0;
    QList<ProjectedField> fields;
    QRectF bounds;
    QString error;
};
// Projects every boundary into the UTM zone of their common centre.
ProjectedYear projectBoundaries(const QList<FieldBoundary>& fields);

} // namespace kw
