#include "core/geo/geodesic_area.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257223563;
constexpr double kE2 = kF * (2 - kF);
const double kE = std::sqrt(kE2);
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// a²/2 · q(φ): the area between the equator and latitude φ per radian of longitude.
double authalicY(double latDeg)
{
    const double s = std::sin(latDeg * kDeg);
    const double es = kE * s;
    const double q = (1 - kE2) * (s / (1 - es * es) - std::log((1 - es) / (1 + es)) / (2 * kE));
    return kA * kA / 2 * q;
}

} // namespace

double ringAreaM2(const QList<QPointF>& ring)
{
    const qsizetype n = ring.size();
    if (n < 3)
        return 0;
    // Relative to the first point: the products stay small and keep their digits.
    const double lon0 = ring[0].x();
    const double y0 = authalicY(ring[0].y());
    double sum = 0;
    double px = 0, py = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        const QPointF& p = ring[i % n];
        double dl = p.x() - lon0;
        if (dl > 180)
            dl -= 360;
        else if (dl < -180)
            dl += 360;
        const double x = dl * kDeg;
        const double y = (i % n == 0) ? 0.0 : authalicY(p.y()) - y0;
        sum += px * y - x * py;
        px = x;
        py = y;
    }
    return std::abs(sum) / 2;
}

double geodesicAreaHa(const GeoPolygons& polygons)
{
    double m2 = 0;
    for (const auto& polygon : polygons)
        for (qsizetype r = 0; r < polygon.size(); ++r)
            m2 += (r == 0 ? 1 : -1) * ringAreaM2(polygon[r]);
    return std::max(0.0, m2) / 10000;
}

} // namespace kw
