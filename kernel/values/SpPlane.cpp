// Planes and the rectangles drawn in them.
#include "kernel/values/SpPlane.h"

#include "kernel/values/SpMat44.h"

// Builds rectangles and a marker segment in a plane held as the origin o and the normal n. Both
// rectangle methods take their in-plane axes from planeAxes, so their corners share one frame.
// Creating a rectangle leaves n at unit length, while construction and affineConvert keep whatever
// length results.
SpPlane::SpPlane(const double* origin, const double* normal)
{
    initialize(origin, normal);
}

int SpPlane::operator==(const SpPlane& p) const
{
    return (o == p.o) && (n == p.n) ? 1 : 0;
}

void SpPlane::initialize(const double* origin, const double* normal)
{
    o.set(origin);
    n.set(normal);
}

void SpPlane::affineConvert(const SpMat44* m)
{
    m->affineConvertPointVector(o);
    m->affineConvertDirectionVector(n);
}

namespace {

// In-plane axes of the numeric layer's frame of the normal.
void planeAxes(const SpCoord3& normal, const SpCoord3& origin, SpCoord3& u, SpCoord3& v)
{
    SpMat44 frame;
    SpCoord3 z = normal;
    frame.setFrame(z, origin);
    u.set(frame.m[0]);
    v.set(frame.m[1]);
}

} // namespace

int SpPlane::createRectangle(double a, double b, TpArray<SpCoord3>& pts)
{
    if (a <= 0.0 || b <= 0.0)
        return -1;
    // Runs only after the size check, so a refused call leaves the normal as it was.
    n.unit();
    SpCoord3 u, v;
    planeAxes(n, o, u, v);
    const SpCoord3 hu = u * (a / 2.0);
    const SpCoord3 hv = v * (b / 2.0);
    pts.resize(4);
    pts[0] = o + hu + hv;
    pts[1] = o - hu + hv;
    pts[2] = o - hu - hv;
    pts[3] = o + hu - hv;
    return 0;
}

int SpPlane::createRectangleAndMarker(double a, double b, TpArray<SpCoord3>& pts, double c, double d)
{
    if (createRectangle(a, b, pts) != 0)
        return -1;
    SpCoord3 u, v;
    planeAxes(n, o, u, v);
    const SpCoord3 hu = u * (a / 2.0);
    const SpCoord3 hv = v * (b / 2.0);
    pts.resize(6);
    // With c = 1 the marker starts at corner pts[2], and d = 2 then ends it at pts[3].
    pts[4] = o - (hu + hv) * c;
    pts[5] = pts[4] + hu * d;
    return 0;
}
