// Single cubic segments bridging two curve ends tangentially.
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <algorithm>
#include <cmath>

namespace {

double vectorLength(const SpCoord3& v)
{
    return std::sqrt(v.xcd() * v.xcd() + v.ycd() * v.ycd() + v.zcd() * v.zcd());
}

// A zero vector is left as zero, which makes its handle collapse onto the end point instead of
// dividing by zero.
void normalise(SpCoord3& v)
{
    const double l = vectorLength(v);
    if (l > 0.0)
        v = v * (1.0 / l);
}

/// The cubic P0, P0 + h0 D0, P1 + h1 D1, P1 (directions already unit).
int buildBridge(const SpCoord3* p, const SpCoord3* d, double h0, double h1, SpBezier& out)
{
    // Both directions point from their curve end into the gap: d[1] is added at P1, so the bridge
    // arrives there against d[1].
    const SpCoord3 cps[4] = {p[0], p[0] + d[0] * h0, p[1] + d[1] * h1, p[1]};
    double points[12];
    for (int i = 0; i < 4; ++i) {
        points[3 * i] = cps[i].xcd();
        points[3 * i + 1] = cps[i].ycd();
        points[3 * i + 2] = cps[i].zcd();
    }
    const double knots[2] = {0.0, 1.0};
    return out.initialize(4, 1, knots, points, 0);
}

/// Where the tangent lines come closest (X0 on the first, X1 on the second), or the midpoint
/// of the two points for nearly parallel lines.
void closestOnTangents(const SpCoord3* p, const SpCoord3* d, SpCoord3& x0, SpCoord3& x1)
{
    // Works on unit copies, so the caller's directions are not changed here.
    SpCoord3 u0 = d[0], u1 = d[1];
    normalise(u0);
    normalise(u1);
    const double a[3] = {p[0].xcd(), p[0].ycd(), p[0].zcd()};
    const double b[3] = {p[1].xcd(), p[1].ycd(), p[1].zcd()};
    const double da[3] = {u0.xcd(), u0.ycd(), u0.zcd()};
    const double db[3] = {u1.xcd(), u1.ycd(), u1.zcd()};
    double sep = 0.0, t1 = 0.0, t2 = 0.0, q1[3], q2[3];
    if (pm_line__closest_points(a, da, b, db, kPmTangentsParallel, &sep, &t1, &t2, q1, q2) < 0) {
        // With the midpoint, two-thirds of the distance from either end is a third of the chord:
        // for a chord of 6 the handle is 2.
        x0 = x1 = (p[0] + p[1]) * 0.5;
        return;
    }
    x0 = SpCoord3(q1[0], q1[1], q1[2]);
    x1 = SpCoord3(q2[0], q2[1], q2[2]);
}

} // namespace

// Gives both handles a third of the chord. The directions are normalised in the caller's array,
// even when coincident ends make the call fail.
int SpBezier::gencvGetFilletSpline(SpCoord3* points, SpCoord3* directions, SpBezier& out)
{
    normalise(directions[0]);
    normalise(directions[1]);
    const double chord = vectorLength(points[1] - points[0]);
    if (chord < kPmPointTol)
        return -1;
    return buildBridge(points, directions, chord / 3.0, chord / 3.0, out) == 0 ? 0 : -1;
}

// Each handle is two-thirds of the way to its own closest point. Ends (0, 0) and (3, 3) with
// directions (1, 0) and (0, -1) have tangents meeting at (3, 0), so both handles are 2 and the
// inner points are (2, 0) and (3, 1), which is the parabola with control point (3, 0).
int SpBezier::gencvGetFilletSplineType2(SpCoord3* points, SpCoord3* directions, SpBezier& out)
{
    SpCoord3 x0, x1;
    closestOnTangents(points, directions, x0, x1);
    normalise(directions[0]);
    normalise(directions[1]);
    const double h0 = 2.0 / 3.0 * vectorLength(x0 - points[0]);
    const double h1 = 2.0 / 3.0 * vectorLength(x1 - points[1]);
    (void)buildBridge(points, directions, h0, h1, out);
    return 0;
}

int SpBezier::gencvGetFilletSplineType3(SpCoord3* points, SpCoord3* directions, SpBezier& out)
{
    SpCoord3 x0, x1;
    closestOnTangents(points, directions, x0, x1);
    normalise(directions[0]);
    normalise(directions[1]);
    // One length serves both ends: the shorter of the two handles, but at least a third of the
    // chord, so a meeting point close to one end cannot flatten the bridge. Distances 3 and 9 with
    // a chord of 9 give max(min(2, 6), 3) = 3.
    const double h =
        std::max(std::min(2.0 / 3.0 * vectorLength(x0 - points[0]), 2.0 / 3.0 * vectorLength(x1 - points[1])),
                 vectorLength(points[1] - points[0]) / 3.0);
    (void)buildBridge(points, directions, h, h, out);
    return 0;
}
