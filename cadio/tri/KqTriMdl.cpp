#include "cadio/tri/KqTriMdl.h"

#include <cmath>

namespace kqtri {

namespace {

struct Point2 {
    double u;
    double v;
};

double cross(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

bool same(const KqVector3D& a, const KqVector3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z; // EXACT: only true repeats are dropped
}

// Inside or on the edges of the counter-clockwise triangle abc (sign s turns clockwise ones).
bool inTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c, double s)
{
    return s * cross(a, b, p) >= 0.0 && s * cross(b, c, p) >= 0.0 && s * cross(c, a, p) >= 0.0;
}

} // namespace

int KqTriSurface::AddPolygon(const KqPolyLine& polygon)
{
    // Distinct consecutive points; the closing point of a polygon given closed goes too.
    std::vector<KqVector3D> points;
    points.reserve(static_cast<std::size_t>(polygon.GetNumber()));
    for (int i = 0; i < polygon.GetNumber(); ++i) {
        if (points.empty() || !same(points.back(), polygon.GetPoint(i)))
            points.push_back(polygon.GetPoint(i));
    }
    while (points.size() > 1 && same(points.front(), points.back()))
        points.pop_back();
    const std::size_t n = points.size();
    if (n < 3)
        return 0;
    if (n == 3) {
        // Most display polygons are triangles: kept as they are unless flat.
        const KqVector3D& a = points[0];
        const KqVector3D& b = points[1];
        const KqVector3D& c = points[2];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        if (uy * vz - uz * vy == 0.0 && uz * vx - ux * vz == 0.0 && ux * vy - uy * vx == 0.0) // EXACT
            return 0;
        AddTriangle(a, b, c);
        return 1;
    }

    // The plane's normal by Newell's sums; the polygon is flattened onto the coordinate plane
    // that the normal is most nearly perpendicular to, which keeps its shape apart from scale.
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const KqVector3D& a = points[i];
        const KqVector3D& b = points[(i + 1) % n];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    const double ax = std::abs(nx), ay = std::abs(ny), az = std::abs(nz);
    if (ax == 0.0 && ay == 0.0 && az == 0.0) // EXACT: no area at all
        return 0;
    std::vector<Point2> flat(n);
    double sign = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const KqVector3D& p = points[i];
        if (az >= ax && az >= ay)
            flat[i] = {p.x, p.y};
        else if (ax >= ay)
            flat[i] = {p.y, p.z};
        else
            flat[i] = {p.z, p.x};
    }
    // Seen along the dropped axis, the polygon turns counter-clockwise when that component of
    // the normal is positive; ears are the corners that turn the same way.
    if ((az >= ax && az >= ay ? nz : (ax >= ay ? nx : ny)) < 0.0)
        sign = -1.0;

    std::vector<std::size_t> ring(n);
    for (std::size_t i = 0; i < n; ++i)
        ring[i] = i;
    int added = 0;
    std::size_t at = 0;
    std::size_t triedWithoutEar = 0;
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        const std::size_t ip = ring[(at + m - 1) % m], ic = ring[at % m], in = ring[(at + 1) % m];
        const double turn = sign * cross(flat[ip], flat[ic], flat[in]);
        bool ear = turn > 0.0;
        for (std::size_t k = 0; ear && k < m; ++k) {
            const std::size_t q = ring[k];
            if (q == ip || q == ic || q == in)
                continue;
            // A vertex that coincides with a corner (a slit in the polygon) does not block it.
            const Point2& f = flat[q];
            const bool corner = (f.u == flat[ip].u && f.v == flat[ip].v) || (f.u == flat[in].u && f.v == flat[in].v);
            if (!corner && inTriangle(f, flat[ip], flat[ic], flat[in], sign))
                ear = false;
        }
        // After a whole round without an ear (a polygon that crosses itself, or rounding), the
        // corner at hand goes anyway so that the clipping ends; a flat one adds nothing.
        if (ear || triedWithoutEar >= m) {
            if (turn > 0.0) {
                AddTriangle(points[ip], points[ic], points[in]);
                ++added;
            }
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(at % m));
            // The corner before the one clipped has a new neighbour: look at it next.
            at = (at % m + m - 2) % (m - 1);
            triedWithoutEar = 0;
        } else {
            at = (at + 1) % m;
            ++triedWithoutEar;
        }
    }
    if (sign * cross(flat[ring[0]], flat[ring[1]], flat[ring[2]]) > 0.0) {
        AddTriangle(points[ring[0]], points[ring[1]], points[ring[2]]);
        ++added;
    }
    return added;
}

} // namespace kqtri
