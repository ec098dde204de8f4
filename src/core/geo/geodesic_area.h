#pragma once
// Areas on the WGS 84 ellipsoid. The points go onto the ellipsoid's equal-area cylinder (authalic
// latitude), where a plane polygon has the ellipsoidal area; edges of a field are short enough that a
// straight edge there and the geodesic differ by far less than a square metre.

#include "core/geo/field_boundaries.h"

namespace kw {

// Area of one ring in square metres (unsigned).
double ringAreaM2(const QList<QPointF>& ring);
// Exterior rings minus holes, all polygons, in hectares.
double geodesicAreaHa(const GeoPolygons& polygons);

} // namespace kw
