// Piecewise Bezier curves made from other data: interpolating cubics through points (with
// per-point tangent and curvature conditions), points chained by nearest neighbours, straight
// cubics, joined and chained curves, power-basis data; and the tidying of joints and segments.
#include "kernel/values/SpBezier.h"

#include "kernel/evalcore/PmArray.h"
#include "kernel/evalcore/PmBSpline.h"
#include "kernel/evalcore/PmCurveMerge.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmBezierFit.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Result of a nearest-neighbour sort the user cancelled.
constexpr int kCancelled = -99999;

// Flags 3 to 8 bring a tangent, 5 to 8 a second vector as well, and the odd ones 3, 5 and 7 a
// value too. So flag 6 uses tangent and second vector, while flag 0 means a bare point.
bool takesTangent(int flag)
{
    return flag >= 3 && flag <= 8;
}
bool takesSecond(int flag)
{
    return flag >= 5 && flag <= 8;
}
bool takesValue(int flag)
{
    return flag == 3 || flag == 5 || flag == 7;
}

void appendPoint(std::vector<double>& out, const SpCoord3& p)
{
    const double* v = p;
    out.insert(out.end(), v, v + 3);
}

} // namespace

void SpBezier::constructFromPointArray(TpArray<SpCoord3>& pts, int closed)
{
    if (pts.arraySize() == 2)
        closed = 0;
    // Distances are taken from the last kept point, not the previous input point, so a run of tiny
    // steps still yields a point once it has moved far enough in total.
    TpArray<SpCoord3> kept;
    for (int i = 0; i < pts.arraySize(); ++i) {
        if (kept.arraySize() > 0 && kept[kept.arraySize() - 1].distance(pts[i]) < kPmPointTol) {
            continue;
        }
        kept.insertData(pts[i], kept.arraySize());
    }
    int n = kept.arraySize();
    if (n < 2)
        return;
    // The repeated end point stays in the array but falls outside the count, because the overload
    // called below adds the closing point itself.
    if (closed != 0 && kept[0].equ(kept[n - 1], kPmPointTol) != 0)
        --n;
    // Empty condition arrays are fine here: the overload checks each index against the array size
    // before reading.
    TpArray<SpCoord3> none;
    SpArrayD noValues;
    SpArrayI flags(n + 1);
    constructFromPointArray(n, kept, none, noValues, none, flags, closed);
}

// Filters near-duplicate points like the simple overload, but carries each point's tangent, second
// vector, value and flag along with it. Condition arrays may be shorter than the points; missing
// entries read as defaults.
void SpBezier::constructFromPointArrayAuto(int n, TpArray<SpCoord3>& pts, TpArray<SpCoord3>& tangents, SpArrayD& values,
                                           TpArray<SpCoord3>& seconds, SpArrayI& flags, int closed)
{
    n = std::min(n, pts.arraySize());
    if (n < 1)
        return;
    if (n == 2)
        closed = 0;
    if (closed != 0 && n > 1 && pts[0].equ(pts[n - 1], kPmPointTol) != 0)
        --n;
    auto tangentAt = [&](int i) { return i < tangents.arraySize() ? tangents[i] : SpCoord3(); };
    auto secondAt = [&](int i) { return i < seconds.arraySize() ? seconds[i] : SpCoord3(); };
    auto valueAt = [&](int i) { return i < values.arraySize() ? values[i] : 0.0; };
    auto flagAt = [&](int i) { return i < flags.arraySize() ? flags[i] : 0; };
    TpArray<SpCoord3> keptPts, keptTangents, keptSeconds;
    SpArrayD keptValues;
    SpArrayI keptFlags;
    // The five kept arrays must stay equal in length, since the fit pairs them by index. A slot
    // equal to the current length appends; a smaller one puts the new entry in place of the last.
    auto keep = [&](int i, int slot) {
        keptPts.insertData(pts[i], slot);
        keptTangents.insertData(tangentAt(i), slot);
        keptSeconds.insertData(secondAt(i), slot);
        keptValues.insertData(valueAt(i), slot);
        keptFlags.insertData(flagAt(i), slot);
        if (slot < keptPts.arraySize() - 1) {
            // Replacing the last kept point: drop the entries the insertion moved up.
            keptPts.resize(slot + 1);
            keptTangents.resize(slot + 1);
            keptSeconds.resize(slot + 1);
            keptValues.resize(slot + 1);
            keptFlags.resize(slot + 1);
        }
    };
    keep(0, 0);
    for (int i = 1; i < n; ++i) {
        const int last = keptPts.arraySize() - 1;
        if (keptPts[last].distance(pts[i]) >= kPmPointTol) {
            keep(i, last + 1);
        } else if (i == n - 1 && last > 0) {
            // A final point too close to its predecessor replaces it, so the curve ends on the
            // given end point with that point's own conditions. With x values 0, 1 and 1 plus a
            // tiny step, the last two become one point at the third position. Slot 0 is never
            // replaced, which keeps the start fixed.
            keep(i, last);
        }
    }
    if (keptPts.arraySize() < 2)
        return;
    constructFromPointArray(keptPts.arraySize(), keptPts, keptTangents, keptValues, keptSeconds, keptFlags, closed);
}

// Packs the conditions for the fitter, cuts the resulting spline into cubic Bezier segments and
// loads them into this curve. Every early return leaves the curve as it was.
void SpBezier::constructFromPointArray(int n, TpArray<SpCoord3>& pts, TpArray<SpCoord3>& tangents, SpArrayD& values,
                                       TpArray<SpCoord3>& seconds, SpArrayI& flags, int closed)
{
    n = std::min(n, pts.arraySize());
    if (n < 2)
        return;
    auto flagAt = [&](int i) { return i < flags.arraySize() ? flags[i] : 0; };
    // Points and types get an entry for every point, the other lists just for flags that call for
    // one. Flags 0, 3 and 5 give 9 point numbers, 6 tangent numbers, 2 scales and 3 second-vector
    // numbers.
    std::vector<double> p, tan, scale, second;
    std::vector<int> types;
    const int total = closed != 0 ? n + 1 : n;
    for (int j = 0; j < total; ++j) {
        const int i = j < n ? j : 0; // a closed curve repeats its first point
        const int f = flagAt(i);
        appendPoint(p, pts[i]);
        types.push_back(f);
        if (takesTangent(f)) {
            appendPoint(tan, i < tangents.arraySize() ? tangents[i] : SpCoord3());
            // A scale goes in with every tangent, 0.0 when the flag takes no value, so the two
            // lists stay in step.
            scale.push_back(takesValue(f) && i < values.arraySize() ? values[i] : 0.0);
        }
        if (takesSecond(f))
            appendPoint(second, i < seconds.arraySize() ? seconds[i] : SpCoord3());
    }
    PmFitInput in;
    in.closed = closed != 0 ? 1 : 0;
    in.count = total;
    // The input borrows the vectors' storage, so they must not grow from here until the fit has
    // returned.
    in.points = p.data();
    in.types = types.data();
    in.tangents = tan.data();
    in.scales = scale.data();
    in.curvatures = second.data();
    const int room = pm_bezier__fit_knot_room(total);
    std::vector<double> splineKnots(room), rows(3 * static_cast<size_t>(room));
    double chord = 0.0;
    int d = 0;
    if (pm_bezier__fit_points(in, chord, splineKnots.data(), rows.data(), d) != 0)
        return;
    // The spans from 0 to 1: leading negative knots and repeated zeros are the ends' padding.
    int firstKnot = -1, counted = 0;
    // For knots 0, 0, 0, 0, 0.5, 1, 1, 1, 1 the first three zeros are skipped, firstKnot becomes
    // 3, and 0, 0.5 and 1 are counted, giving two segments.
    for (int i = 0; i < d; ++i) {
        const double k = splineKnots[i];
        if (k < 0.0)
            continue;
        if (k == 0.0 && i + 1 < d && splineKnots[i + 1] == 0.0)
            continue; // EXACT: padding
        if (firstKnot < 0)
            firstKnot = i;
        ++counted;
        // Stopping at the first knot to reach 1 keeps the padding at the far end out of the count.
        if (k >= 1.0)
            break;
    }
    const int segments = counted - 1;
    if (segments < 1)
        return;
    // Each segment takes 12 numbers: four poles of three coordinates.
    std::vector<double> bez(12 * static_cast<size_t>(segments));
    for (int k = 0; k < segments; ++k) {
        // A cubic span depends on four consecutive poles, the first lying three places before the
        // span's starting knot, hence firstKnot - 3 + k.
        if (pm_bspline__span_to_bezier(splineKnots.data(), d, 4, rows.data() + 6, 3, firstKnot - 3 + k,
                                       bez.data() + 12 * k) != 0) {
            return;
        }
    }
    // A scratch curve used just to derive knots from the poles; the fitter's own knots are not
    // passed on.
    SpBezier spaced;
    (void)spaced.setKnotArrayFromCvpArray(bez.data(), 4, segments);
    (void)initialize(4, segments, spaced.knots.data, bez.data(), closed != 0 ? 1 : 0);
}

// Returns 1 when nc is 3 or less, -10 when the working copy cannot be allocated, and otherwise the
// smoothing status.
int SpBezier::smoothCurve()
{
    if (nc <= 3)
        return 1;
    // Smoothing runs on a copy that is written back on status 0 alone, so a failed run leaves the
    // poles unchanged.
    std::vector<double> work;
    try {
        work.assign(points.data, points.data + points.arraySize());
    } catch (const std::bad_alloc&) {
        return -10;
    }
    const int status = pm_bezier__smooth_joints(work.data(), nc, ns, termination == 1 ? 1 : 0);
    if (status == 0)
        std::copy(work.begin(), work.end(), points.data);
    return status;
}

// Always fills out: with the merged segments when the reduction delivers them, otherwise with a
// plain copy of this curve.
void SpBezier::reduceSegment(double tol, SpBezier& out) const
{
    if (nc != 4 || ns < 1) {
        out = *this;
        return;
    }
    // Starting from null makes the releases at the end harmless if nothing was allocated. The
    // outputs, not the returned status, decide whether the merge is used.
    double* merged = nullptr;
    double* mergedKnots = nullptr;
    int count = 0;
    (void)pm_bezier__reduce_segments(tol, points.data, ns, knots.data, &merged, &count, &mergedKnots);
    if (merged != nullptr && mergedKnots != nullptr && count > 0) {
        (void)out.initialize(4, count, mergedKnots, merged, termination);
    } else {
        out = *this;
    }
    std::free(merged);
    std::free(mergedKnots);
}

// Joins two cubics that share an end position, reversing either where needed so the first runs
// into the second. Returns -1 when no ends meet within the point tolerance.
int SpBezier::chainTwoSplinesToOneSplineC1(const SpBezier* curves, SpBezier& out)
{
    const SpBezier& a = curves[0];
    const SpBezier& b = curves[1];
    if (a.nc != 4 || b.nc != 4 || a.ns < 1 || b.ns < 1)
        return -1;
    SpCoord3 as, ae, bs, be;
    a.startPoint(as);
    a.endPoint(ae);
    b.startPoint(bs);
    b.endPoint(be);
    bool reverseA = false, reverseB = false;
    // The order of tests matters when several ends coincide: the pairing that needs no reversal
    // wins. If the first runs from 0 to 1 and the second from 2 to 1, the second is reversed and
    // the result runs 0 to 2.
    if (ae.equ(bs, kPmPointTol) != 0) {
    } else if (ae.equ(be, kPmPointTol) != 0) {
        reverseB = true;
    } else if (as.equ(bs, kPmPointTol) != 0) {
        reverseA = true;
    } else if (as.equ(be, kPmPointTol) != 0) {
        reverseA = reverseB = true;
    } else {
        return -1;
    }
    std::vector<double> pts;
    auto append = [&](const SpBezier& c, bool reverse) {
        const int n = c.numberOfPoint();
        for (int i = 0; i < n; ++i) {
            // Reading the poles backwards traces the same shape in the opposite direction; with 8
            // poles, i = 0 reads pole 7.
            const double* v = c.points.data + 3 * (reverse ? n - 1 - i : i);
            pts.insert(pts.end(), v, v + 3);
        }
    };
    append(a, reverseA);
    append(b, reverseB);
    const int segments = a.ns + b.ns;
    SpBezier spaced;
    (void)spaced.setKnotArrayFromCvpArray(pts.data(), 4, segments);
    return out.initialize(4, segments, spaced.knots.data, pts.data(), 0) < 0 ? -1 : 0;
}

// Places the second curve's poles after this one's without reversing or comparing ends, so the
// caller must pass curves that already run on from each other. Any nc will do if both agree.
int SpBezier::joinTwoBezier(const SpBezier& second, SpBezier& out) const
{
    if (nc != second.nc || ns < 1 || second.ns < 1)
        return -1;
    std::vector<double> pts(points.data, points.data + points.arraySize());
    pts.insert(pts.end(), second.points.data, second.points.data + second.points.arraySize());
    const int segments = ns + second.ns;
    SpBezier spaced;
    (void)spaced.setKnotArrayFromCvpArray(pts.data(), nc, segments);
    return out.initialize(nc, segments, spaced.knots.data, pts.data(), 0) < 0 ? -1 : 0;
}

void SpBezier::createLinearCurve(const SpCoord3* ends)
{
    double pts[12];
    pm_vector__copy(ends[0], pts);
    // Inner poles at one and two thirds make the cubic run at constant speed: ends at x = 0 and 3
    // give poles at 0, 1, 2 and 3.
    pm_vector__lerp(ends[0], ends[1], 1.0 / 3.0, pts + 3);
    pm_vector__lerp(ends[0], ends[1], 2.0 / 3.0, pts + 6);
    pm_vector__copy(ends[1], pts + 9);
    const double unit[2] = {0.0, 1.0};
    (void)initialize(4, 1, unit, pts, 0);
}

// The result holds polynomial coefficients where a curve normally holds poles, so it is a carrier
// for that data and not a curve to evaluate as Bezier.
int SpBezier::getSplineData(SpBezier& out) const
{
    SpBezier cubic;
    if (cubic.create4DegreeCurve(*this, 0.01) < 0)
        return -1;
    std::vector<double> c(12 * static_cast<size_t>(cubic.ns));
    if (cubic.getPolynominal(c.data()) != 0)
        return -1;
    return out.initialize(4, cubic.ns, cubic.knots.data, c.data(), termination) < 0 ? -1 : 0;
}

// Greedy ordering: starts at the first point and keeps stepping to the nearest free one,
// rescanning all points for each step, so the time grows with the square of the count.
int SpBezier::getNearSortPoint(const TpArray<SpCoord3>& pts, TpArray<SpCoord3>& sorted)
{
    const int n = pts.arraySize();
    if (n < 1)
        return -1;
    // Full size is set up front because the loop holds a reference into this array while it stores
    // the next point.
    sorted.resize(n);
    // 0 free, 1 in the chain, 2 dropped as a repeat.
    std::vector<int> state(n, 0);
    sorted[0] = pts[0];
    state[0] = 1;
    int chain = 1;
    // No step has been taken yet, so the x axis stands in as the travel direction for the first
    // tie.
    double dir[3] = {1.0, 0.0, 0.0};
    for (;;) {
        const SpCoord3& from = sorted[chain - 1];
        int best = -1;
        double bestDist = 1e20, bestAngle = 0.0;
        for (int i = 0; i < n; ++i) {
            if (state[i] != 0)
                continue;
            const double dist = from.distance(pts[i]);
            // Dropping a coincident point also keeps a zero-length direction out of the angle test
            // below.
            if (dist < kPmPointTol) {
                state[i] = 2;
                continue;
            }
            double to[3];
            pm_vector__unit_direction(from, pts[i], to);
            const double angle = pm_vector__angle_between_units(dir, to);
            // Near-equal distances are settled by the smaller turn. Travelling along +x from the
            // origin, (1,0,0) beats (0,1,0): both are 1 away, but the first needs no turn.
            if (std::fabs(dist - bestDist) <= kPmPointTol) {
                if (angle < bestAngle) {
                    best = i;
                    bestAngle = angle;
                }
            } else if (dist < bestDist) {
                best = i;
                bestDist = dist;
                bestAngle = angle;
            }
        }
        if (best >= 0) {
            pm_vector__unit_direction(from, pts[best], dir);
            sorted[chain++] = pts[best];
            state[best] = 1;
        }
        // Checked once per step. On cancel the array keeps its full size with just the leading
        // part in order, so callers must not use it.
        if (pm_interrupt__is_stop() != 0)
            return kCancelled;
        if (best < 0)
            break;
    }
    sorted.resize(chain);
    return 0;
}

// Passes on the sort's failure or cancel code. Returns 0 even when the sorted points give no
// curve, in which case this object is left untouched.
int SpBezier::getNearSortPointCurve(const TpArray<SpCoord3>& pts, int closed)
{
    TpArray<SpCoord3> sorted;
    const int status = getNearSortPoint(pts, sorted);
    if (status != 0)
        return status;
    SpBezier through;
    through.constructFromPointArray(sorted, closed);
    if (through.ns < 1)
        return 0;
    through.reduceSegment(kPmCurveFitTol, *this);
    return 0;
}
