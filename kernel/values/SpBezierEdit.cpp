// Curves derived from a piecewise Bezier curve: moved, reversed, cut to a parameter range,
// split, extended, read from a packed B-spline block; and the plan-view crossings and the
// pick along a view line.
#include "kernel/values/SpBezier.h"

#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmCurveSubdivide.h"
#include "kernel/evalcore/PmIntersect.h"
#include "kernel/evalcore/PmPick.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Shortest line the nearest plan crossing is searched with.
constexpr double kShortestCrossingLine = 1e-6;

} // namespace

// An affine map of a Bezier curve is the curve of the mapped control points, so only the points
// are converted, in place; knots, order and termination stay valid.
void SpBezier::affineConvert(const SpMat44* m)
{
    for (int i = 0; i < numberOfPoint(); ++i)
        m->affineConvertPointVector(points.data + 3 * i);
}

// Reversing the whole packed point array turns round both the order of the segments and the points
// inside each. Each knot k becomes 1 - k, filled in from the far end, so {0, 0.3, 1} gives {0,
// 0.7, 1}; this relies on knots that run from 0 to 1.
void SpBezier::reverseDirection()
{
    const int n = numberOfPoint();
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        for (int k = 0; k < 3; ++k)
            std::swap(points[3 * i + k], points[3 * j + k]);
    }
    if (ns < 1)
        return;
    // The copy is needed because the loop writes at ns - j, over entries it has yet to read.
    std::vector<double> old(knots.data, knots.data + ns + 1);
    for (int j = 0; j <= ns; ++j)
        knots[ns - j] = 1.0 - old[j];
}

// Cuts each segment to its share [h, l] of the range and rescales the knots to 0..1. With knots
// {0, 0.5, 1} and range {0.25, 0.75}, the second half of segment 0 joins the first half of segment
// 1, again with knots {0, 0.5, 1}. The range must ascend; killMicro splits one that crosses the
// seam of a closed curve before it gets here.
int SpBezier::abstractByDefArea(SpBezier& out, const double* range) const
{
    const double t0 = range[0], t1 = range[1];
    if (!(t0 < t1) || ns < 1)
        return -1;
    int first = -1;
    for (int i = 0; i < ns && first < 0; ++i)
        if (knots[i] < t1 && knots[i + 1] > t0)
            first = i;
    if (first < 0)
        return -1;
    std::vector<double> pts;
    for (int i = 0; i < ns; ++i) {
        const double f = knots[i], g = knots[i + 1];
        double h = 0.0, l = 0.0;
        // h is where the kept part starts. A segment ending at or before t0 gets h = g and fails
        // the g > h test below. The first segment takes t0 itself, so a range that starts before
        // the first knot gives a negative local parameter.
        if (f < t0 && t0 < g) {
            h = t0;
        } else if (f < t0) {
            h = g;
        } else {
            h = i == 0 ? t0 : f;
        }
        // l is where the kept part ends; a segment starting at or after t1 gets l = f and drops
        // out by the l > f test.
        if (g > t1 && t1 > f) {
            l = t1;
        } else if (g > t1) {
            l = f;
        } else {
            l = i == ns - 1 ? t1 : g;
        }
        if (!(l > f && g > h))
            continue;
        // The cut is expressed in the segment's own 0..1 parameter: for a segment over 0.5..1 and
        // h = 0.6, s[0] is 0.1 / 0.5 = 0.2.
        const double s[2] = {(h - f) / (g - f), (l - f) / (g - f)};
        double piece[3 * kBezierMaxOrder];
        if (pm_bezier__sub_curve(points.data + 3 * nc * i, nc, s, piece) < 0)
            return -1;
        pts.insert(pts.end(), piece, piece + 3 * nc);
    }
    const int pieces = static_cast<int>(pts.size()) / (3 * nc);
    if (pieces < 1)
        return -1;
    std::vector<double> newKnots{0.0};
    for (int i = 1; i < ns; ++i) {
        // Strict on both sides, since a knot equal to t0 or t1 is already represented by the 0 or
        // 1 at the ends.
        if (t0 < knots[i] && knots[i] < t1)
            newKnots.push_back((knots[i] - t0) / (t1 - t0));
    }
    newKnots.push_back(1.0);
    // Repeated knots inside the range add a knot but no piece: {0, 0.5, 0.5, 1} cut to its full
    // range gives four knots for two pieces and is refused here.
    if (static_cast<int>(newKnots.size()) != pieces + 1)
        return -1;
    const int type = pm_bezier__is_closed_smooth(pts.data(), nc, pieces) == 1 ? 1 : 0;
    return out.initialize(nc, pieces, newKnots.data(), pts.data(), type) < 0 ? -1 : 0;
}

// Splits one segment at t by fitting a cubic to four samples of each side, equally spaced in
// parameter. For range {0, 1} and t = 0.6 the first side is sampled at 0, 0.2, 0.4 and 0.6. A
// segment of order above four is therefore approximated. On unusable input both outputs keep their
// old contents.
void SpBezier::divideSegumentByParam(double t, const double* range, const SpCoord3* segment, SpCoord3* first,
                                     SpCoord3* second) const
{
    const double r0 = range[0], r1 = range[1];
    if (!(t >= r0 && t <= r1) || !(r1 > r0) || nc > kBezierMaxOrder)
        return;
    double p[3 * kBezierMaxOrder];
    for (int i = 0; i < nc; ++i) {
        for (int k = 0; k < 3; ++k)
            p[3 * i + k] = static_cast<const double*>(segment[i])[k];
    }
    auto at = [&](double x, double* out) { pm_bezier__point(p, nc, (x - r0) / (r1 - r0), out); };
    double q[12], a[12], b[12];
    std::copy(p, p + 3, q);
    at(r0 + (t - r0) / 3.0, q + 3);
    at(r0 + 2.0 * (t - r0) / 3.0, q + 6);
    at(t, q + 9);
    if (pm_bezier__interpolate_points(q, 4, a) < 0)
        return;
    // The sample at t is reused, so both halves start from the same computed split point; the
    // outer ends come straight from the control points without evaluation.
    std::copy(q + 9, q + 12, q);
    at(t + (r1 - t) / 3.0, q + 3);
    at(t + 2.0 * (r1 - t) / 3.0, q + 6);
    std::copy(p + 3 * (nc - 1), p + 3 * nc, q + 9);
    if (pm_bezier__interpolate_points(q, 4, b) < 0)
        return;
    // Written only after both fits have succeeded, so a caller never gets just one half.
    for (int i = 0; i < 4; ++i) {
        first[i].set(a + 3 * i);
        second[i].set(b + 3 * i);
    }
}

// Derives segments + 1 knots from the control points p, four or more doubles per segment as order
// dictates. It sets the knots alone: ns, nc and the points must be brought into line by the
// caller.
int SpBezier::setKnotArrayFromCvpArray(const double* p, int order, int segments)
{
    if (knots.arraySize() != segments + 1)
        knots.resize(segments + 1);
    pm_knots__from_control_points(p, order, segments, knots.data);
    return 0;
}

// Adds one cubic from an end of the curve to target, leaving along the end tangent. A t within
// kPmParamTol of 0 means the start; every other value, 0.5 included, means the end. If the
// derivatives cannot be had, out is left as it was.
void SpBezier::expandBezierTant(double t, const SpCoord3& target, SpBezier& out) const
{
    if (ns < 1)
        return;
    if (nc != 4) {
        // The new segment is a cubic: extend the cubic form of the curve.
        SpBezier cubic;
        if (cubic.create4DegreeCurve(*this, 0.01) < 0)
            return;
        cubic.expandBezierTant(t, target, out);
        return;
    }
    const bool atStart = std::fabs(t) < kPmParamTol;
    SpCoord3 d[2];
    if (getDifferentialVectorsFromPara(atStart ? 0.0 : 1.0, d, 1) == 0)
        return;
    const SpCoord3 e = d[0];
    if (e.distance(target) < kPmPointTol) {
        out = *this;
        return;
    }
    // Starts as a straight cubic with its inner points at the thirds, so the handle at e is a
    // third of the distance to target.
    SpCoord3 seg[4] = {e, e + (target - e) * (1.0 / 3.0), e + (target - e) * (2.0 / 3.0), target};
    const double leg = seg[1].distance(seg[0]);
    double u[3], dir[3];
    pm_vector__unit_direction(seg[0], seg[1], u);
    pm_vector__unit_of(d[1], dir);
    // The derivative at the start points into the curve, while the new segment leaves it, hence
    // the sign change.
    if (atStart)
        pm_vector__negate(dir);
    double diff[3];
    pm_vector__subtract(u, dir, diff);
    // Only the control point next to e is swung onto the tangent, at the same handle length; the
    // one next to target stays on the straight line.
    if (pm_vector__length(diff) >= kPmParallelTol) {
        seg[1] = e + SpCoord3(dir[0], dir[1], dir[2]) * leg;
    }
    std::vector<double> pts;
    // At the start the new segment goes in front and is written backwards, so that it runs from
    // target to e and the curve keeps its direction.
    if (atStart) {
        for (int i = 3; i >= 0; --i) {
            const double* v = seg[i];
            pts.insert(pts.end(), v, v + 3);
        }
        pts.insert(pts.end(), points.data, points.data + 3 * numberOfPoint());
    } else {
        pts.assign(points.data, points.data + 3 * numberOfPoint());
        for (int i = 0; i < 4; ++i) {
            const double* v = seg[i];
            pts.insert(pts.end(), v, v + 3);
        }
    }
    // A scratch curve works out knots for all ns + 1 segments, because the existing ones cover
    // only ns.
    SpBezier result;
    (void)result.setKnotArrayFromCvpArray(pts.data(), 4, ns + 1);
    const SpArrayD newKnots = result.knots;
    (void)out.initialize(4, ns + 1, newKnots.data, pts.data(), 0);
}

// Reads degree M and last control point index K, with one knot taken per M entries. For K = 6, M =
// 3 there are two cubic segments, knots come from entries 1, 4 and 7, and the points start at
// entry 18; the entries between are not read. K has to be a multiple of M for the segments to use
// up all points.
void SpBezier::initNurbs(int K, int M, const double* block, int type)
{
    if (M < 1 || K < M)
        return;
    const int segments = K / M;
    const int order = M + 1;
    std::vector<double> newKnots(segments + 1), pts(3 * static_cast<size_t>(order) * segments);
    for (int i = 0; i <= segments; ++i)
        newKnots[i] = block[M * i + 1];
    const double* cp = block + 2 * K + M + 3;
    for (int s = 0; s < segments; ++s) {
        for (int j = 0; j < order; ++j) {
            // Stepping by M but copying M + 1 points stores each joint twice, as the last point of
            // one segment and the first of the next: points 0..3, then 3..6 for cubics.
            std::copy(cp + 3 * (s * M + j), cp + 3 * (s * M + j) + 3, pts.data() + 3 * (s * order + j));
        }
    }
    (void)initialize(order, segments, newKnots.data(), pts.data(), type);
}

// Takes over ready cubic data unchecked: 4 * segments points and segments + 1 knots, with segments
// fitting in 16 bits.
SpBezier::SpBezier(const SpArrayD& controlPoints, const SpArrayD& knotValues, int segments)
{
    knots = knotValues;
    points = controlPoints;
    nc = 4;
    ns = static_cast<std::uint16_t>(segments);
    termination = 0;
}

namespace {

// The plan-view crossings of one segment with the line through a along the unit normal n's
// line: roots in [0, 1] of the signed distances, as global parameters appended to out.
int planCrossings(const double* seg, int nc, double k0, double k1, const double* a, const double* n, double* out)
{
    double dist[kBezierMaxOrder], roots[kBezierMaxOrder], values[kBezierMaxOrder];
    for (int j = 0; j < nc; ++j) {
        // Signed distance is linear in the point, so the distances of the control points are the
        // Bezier coefficients of the distance along the segment, and its roots are the crossings.
        dist[j] = (seg[3 * j] - a[0]) * n[0] + (seg[3 * j + 1] - a[1]) * n[1];
    }
    int count = 0;
    pm_polynomial__real_roots(dist, nc, nc, roots, values, &count);
    for (int r = 0; r < count; ++r)
        out[r] = k0 + roots[r] * (k1 - k0);
    return count;
}

} // namespace

// Treats the line as endless; a and b only fix its position and direction. The array is allocated
// before any check, so the caller has to delete[] it even when *count stays 0. A crossing on a
// joint can be listed by both neighbouring segments.
int SpBezier::d2CrossPointsWithALine(const double* a, const double* b, double minLength, double** parameters,
                                     int* count) const
{
    *parameters = new double[std::max(1, numberOfPoint())];
    *count = 0;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len = std::hypot(dx, dy);
    if (minLength > len || !(len > 0.0) || nc > kBezierMaxOrder)
        return -1;
    const double n[2] = {-dy / len, dx / len};
    for (int i = 0; i < ns; ++i) {
        *count += planCrossings(points.data + 3 * nc * i, nc, knots[i], knots[i + 1], a, n, *parameters + *count);
    }
    return -1;
}

// Picks the crossing nearest to a, within the length of a-b. The distance carries no sign: for a =
// (0, 0), b = (10, 0) and crossings at x = 4, 12 and -3, the one at -3 wins. Only x and y of point
// are written, and nothing when none is found.
int SpBezier::d2CrossWithALine(const double* a, const double* b, double* t, double* point) const
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len = std::hypot(dx, dy);
    if (kShortestCrossingLine > len || nc > kBezierMaxOrder)
        return -1;
    const double n[2] = {-dy / len, dx / len};
    bool found = false;
    double bestDist = 0.0;
    for (int i = 0; i < ns; ++i) {
        double ts[kBezierMaxOrder];
        const int c = planCrossings(points.data + 3 * nc * i, nc, knots[i], knots[i + 1], a, n, ts);
        for (int r = 0; r < c; ++r) {
            double p[3];
            if (getPointVector(ts[r], p) != 1)
                continue;
            const double e = std::hypot(p[0] - a[0], p[1] - a[1]);
            if (e > len + kPmPointTol)
                continue;
            if (!found || e < bestDist) {
                found = true;
                bestDist = e;
                *t = ts[r];
                point[0] = p[0];
                point[1] = p[1];
            }
        }
    }
    return found ? 1 : -1;
}

// True means the box cannot hold a pick: the line along the frame's third row through its fourth
// misses it, or the stretch tmin..tmax lies wholly beyond a limit in use. With a lower limit of 5,
// a box covering 1..4 is excluded.
bool SpBezier::pickLineExcludes(const Pm_project_a_point& r, const double* box, const SpMat44* pickFrame)
{
    // Without the pick line's frame nothing is culled: the projection itself decides.
    if (pickFrame == nullptr)
        return false;
    const double origin[3] = {pickFrame->m[3][0], pickFrame->m[3][1], pickFrame->m[3][2]};
    const double axis[3] = {pickFrame->m[2][0], pickFrame->m[2][1], pickFrame->m[2][2]};
    double tmin = 0.0, tmax = 0.0;
    if (pm_box__clip_line(box, origin, axis, r.aperture, &tmin, &tmax) != 1)
        return true;
    return (r.use_upper_limit != 0 && r.upper_limit < tmin) || (r.use_lower_limit != 0 && r.lower_limit > tmax);
}

int SpBezier::projectApointAtWorkc(const Pm_project_a_point* record, double* t, double* point, const SpMat44* view,
                                   const SpMat44* pickFrame, const SpBox* box) const
{
    if (ns < 1 || view == nullptr)
        return -1;
    SpBox own;
    if (box == nullptr) {
        (void)boundingBox(own);
        box = &own;
    }
    // Testing the whole curve first saves the loop over the segments for a clear miss.
    if (pickLineExcludes(*record, *box, pickFrame))
        return -1;
    // The limits are tightened on a copy, so the caller's record stays unchanged.
    Pm_project_a_point copy = *record;
    bool hit = false;
    for (int i = 0; i < ns; ++i) {
        const double* seg = points.data + 3 * nc * i;
        double segBox[6];
        pm_points__bounding_box(seg, nc, segBox);
        if (pickLineExcludes(copy, segBox, pickFrame))
            continue;
        const double interval[2] = {knots[i], knots[i + 1]};
        double ti = 0.0, p[3];
        if (pm_bezier__project_point_at_workc(seg, nc, interval, &copy, &ti, p, *view) == 1) {
            hit = true;
            *t = ti;
            std::copy(p, p + 3, point);
            // A hit raises the lower limit to its own p[2], so that, given a pick frame, later
            // segments whose boxes lie wholly below it are skipped.
            copy.use_lower_limit = 1;
            copy.lower_limit = p[2];
        }
    }
    return hit ? 1 : -1;
}
