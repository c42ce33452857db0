// Questions put to a piecewise Bezier curve that leave its shape alone: points and derivatives
// at a parameter, frames, power forms, lengths, nearest points and shape tests.
#include "kernel/values/SpBezier.h"

#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmNearest.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/values/CurveLengthPack.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpRelation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Directions from a curve's first control point whose cosine with its chord lies within this
// of 1 run along the chord (an angle below 1.4e-3 rad): the point tolerance taken on one minus
// the cosine, which falls with the square of the angle.
constexpr double kCollinearCosine = 1e-6;
// Most nearest points reported by the many-results search.
constexpr int kNearestManyCapacity = 30;

// Index of the segment holding t: the first whose end knot is at or above t, else the last.
int segmentOf(const double* knots, int ns, double t)
{
    // A parameter on an inner knot goes to the segment that ends there, so derivatives at a joint
    // are those of its left side. With knots 0, 0.5, 1 the value 0.5 gives segment 0 and 0.6 gives
    // segment 1.
    for (int i = 0; i < ns; ++i) {
        if (t <= knots[i + 1])
            return i;
    }
    return ns - 1;
}

// Frame of a line with direction d: x = unit(-dy, dx, 0), y = d x x, or the axes for a
// direction along z, as the numeric layer builds it.
void lineFrame(const double* d, double* x, double* y)
{
    double f[16];
    const double origin[3] = {0.0, 0.0, 0.0};
    pm_frame__from_normal(d, origin, f);
    // Column-ordered 4 x 4: row r of the frame is f[r], f[4 + r], f[8 + r].
    for (int k = 0; k < 3; ++k) {
        x[k] = f[4 * k];
        y[k] = f[4 * k + 1];
    }
}

// 1 when the line through p along the unit direction d lies in the plane (o, n), tried with the
// global tolerance and then with the coarse one.
int lineInPlane(const double* o, const double* n, const double* p, const double* d)
{
    // q and r are two points of the line seen from o: p itself and p + d. Their dot products with
    // n are heights above the plane, which are true lengths only while n has unit length.
    double q[3], r[3];
    pm_vector__subtract(p, o, q);
    pm_vector__add(p, d, r);
    pm_vector__subtract(r, o, r);
    for (int level = 0; level < 2; ++level) {
        const double tol = pm_tolerance__get(level);
        if (std::fabs(pm_vector__dot_product(d, n)) <= tol && std::fabs(pm_vector__dot_product(q, n)) <= tol &&
            std::fabs(pm_vector__dot_product(r, n)) <= tol) {
            return 1;
        }
    }
    return 0;
}

} // namespace

// Writes the point and its first k derivatives to out[0] to out[k]. A t that is NaN or outside 0
// to 1, a curve without segments or a k outside 0 to 3 gives 0 and leaves out untouched, as does a
// failed evaluation.
int SpBezier::getDifferentialVectorsFromPara(double t, SpCoord3* out, int k) const
{
    if (!(t >= 0.0 && t <= 1.0) || ns < 1 || k < 0 || k > 3)
        return 0;
    const int i = segmentOf(knots.data, ns, t);
    const double delta = knots[i + 1] - knots[i];
    const double u = delta > 0.0 ? (t - knots[i]) / delta : 0.0;
    // Zeroed because kk may stop below k: for nc = 3 and k = 3 only two derivatives are asked for,
    // and out[3] is read from these zeros.
    double values[12] = {};
    const int kk = std::min(k, nc - 1); // higher derivatives of a low order vanish
    if (pm_bezier__derivatives(points.data + 3 * nc * i, nc, u, values, kk) < 0)
        return 0;
    double scale = 1.0;
    // The evaluation works in the segment's own parameter u, so the j-th derivative is divided by
    // delta j times. A segment from 0.2 to 0.6 has delta 0.4, which multiplies the first
    // derivative by 2.5 and the second by 6.25. A segment of zero length keeps the factor 1.
    for (int j = 0; j <= k; ++j) {
        out[j].set(values[3 * j] * scale, values[3 * j + 1] * scale, values[3 * j + 2] * scale);
        if (delta > 0.0)
            scale /= delta;
    }
    return 1;
}

// The status is dropped: a refused t leaves point as the caller passed it.
void SpBezier::getPointByParam(double t, SpCoord3& point) const
{
    (void)getDifferentialVectorsFromPara(t, &point, 0);
}

// Picks the same segment as segmentOf but reports failure as -1, where
// getDifferentialVectorsFromPara reports 0.
int SpBezier::getPointVector(double t, double* point) const
{
    if (!(t >= 0.0 && t <= 1.0) || ns < 1)
        return -1;
    int i = 0;
    while (i < ns - 1 && t > knots[i + 1])
        ++i;
    const double delta = knots[i + 1] - knots[i];
    const double u = delta > 0.0 ? (t - knots[i]) / delta : 0.0;
    pm_bezier__point(points.data + 3 * nc * i, nc, u, point);
    return 1;
}

// v keeps its old value when the derivative can't be had, so a caller that may pass t outside 0 to
// 1 has to set v beforehand.
void SpBezier::tangentVector(double t, SpCoord3& v, int reverse) const
{
    SpCoord3 d[2];
    if (getDifferentialVectorsFromPara(t, d, 1) == 0)
        return;
    pm_vector__normalize(d[1]);
    if (reverse != 0)
        pm_vector__negate(d[1]);
    v = d[1];
}

// Travel along the curve at its start leads into it, so inward = 1 keeps the derivative's
// direction and 0 turns it round to point away.
int SpBezier::directionVectorOfStart(SpCoord3& v, int inward) const
{
    SpCoord3 d[2];
    if (getDifferentialVectorsFromPara(0.0, d, 1) == 0)
        return 0;
    pm_vector__normalize(d[1]);
    if (inward != 1)
        pm_vector__negate(d[1]);
    v = d[1];
    return 1;
}

// At the end, travel leads out of the curve, so the signs are the reverse of those in
// directionVectorOfStart: 0 keeps the direction and 1 turns it back into the curve.
int SpBezier::directionVectorOfEnd(SpCoord3& v, int inward) const
{
    SpCoord3 d[2];
    if (getDifferentialVectorsFromPara(1.0, d, 1) == 0)
        return 0;
    pm_vector__normalize(d[1]);
    if (inward != 0)
        pm_vector__negate(d[1]);
    v = d[1];
    return 1;
}

// Returns 1 for a bending point, 2 for one without bend, where radius is 0 and centre is not
// written, and -1 when the derivatives fail or the first one vanishes.
int SpBezier::frenetFrame(double t, SpCoord3& point, SpCoord3& tangent, SpCoord3& normal, SpCoord3& binormal,
                          double* radius, SpCoord3& centre) const
{
    SpCoord3 d[3];
    if (getDifferentialVectorsFromPara(t, d, 2) == 0)
        return -1;
    point = d[0];
    const double speed = pm_vector__length(d[1]);
    // Without speed there is no tangent to normalize. By now point is already set, although the
    // result is -1.
    if (speed < kPmVanishingDerivative)
        return -1;
    tangent = d[1];
    pm_vector__normalize(tangent);
    double c[3];
    pm_vector__cross_product(d[1], d[2], c);
    const double bend = pm_vector__length(c);
    // The cross product of the first two derivatives vanishes on a straight stretch or at an
    // inflection. No plane of bending exists there, so the frame is built from the tangent alone,
    // and the division by bend below is avoided.
    if (bend < kPmVanishingDerivative) {
        double x[3], y[3];
        lineFrame(tangent, x, y);
        pm_vector__normalize(x);
        pm_vector__normalize(y);
        binormal.set(x);
        normal.set(y);
        *radius = 0.0;
        return 2;
    }
    binormal.set(c[0] / bend, c[1] / bend, c[2] / bend);
    double n[3];
    pm_vector__cross_product(binormal, tangent, n);
    normal.set(n);
    *radius = speed * speed * speed / bend;
    // The radius of curvature is the speed cubed over bend: speed 2 and bend 4 give 8 / 4 = 2, and
    // the centre lies that far along the normal.
    centre = point + normal * *radius;
    return 1;
}

// Works for cubic segments only; any other nc returns -1 with out untouched. The caller provides
// 12 doubles for each segment.
int SpBezier::getPolynominal(double* out) const
{
    if (nc != 4)
        return -1;
    for (int i = 0; i < ns; ++i) {
        const double* seg = points.data + 12 * i;
        double* a = out + 12 * i;
        const double span[2] = {knots[i], knots[i + 1]};
        if (!(span[1] > span[0])) {
            // A segment of no parameter length holds one point of the curve.
            std::fill(a, a + 12, 0.0);
            // With the point as first triple and zeros in the other nine numbers, the segment
            // evaluates to a constant, and no division by its zero span is needed.
            std::copy(seg, seg + 3, a);
            continue;
        }
        pm_bezier__power_coefficients(seg, 4, span, a);
    }
    return 0;
}

// Takes any nc and keeps the layout of points. The knots are not handed on, so the coefficients
// can't depend on knot spacing, unlike those of getPolynominal, whose call receives the span.
void SpBezier::convertToSpline(SpArrayD& out) const
{
    out.resize(points.arraySize());
    for (int i = 0; i < ns; ++i) {
        pm_bezier__to_power_basis(points.data + 3 * nc * i, nc, out.data + 3 * nc * i);
    }
}

// Reads n + 1 knots and 12 n coefficients of cubic segments. When n is below 1 or memory runs out,
// out stays as it was and nothing tells the caller.
void SpBezier::convertCurve(int n, const double* knotValues, const double* coefficients, SpBezier& out)
{
    if (n < 1)
        return;
    std::vector<double> pts;
    try {
        pts.resize(12 * static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double span[2] = {knotValues[i], knotValues[i + 1]};
        pm_bezier__from_power_coefficients(coefficients + 12 * i, 4, span, pts.data() + 12 * i);
    }
    const double* first = pts.data();
    // Start of the last control point: n = 2 gives 24 - 3 = 21, the x of the eighth point.
    const double* last = pts.data() + 12 * n - 3;
    double a[3], b[3], c[3];
    // A Bezier curve leaves along its first control leg and arrives along its last, so these legs
    // give the end tangents without an evaluation.
    pm_vector__unit_direction(first, first + 3, a);
    pm_vector__unit_direction(last - 3, last, b);
    pm_vector__cross_product(a, b, c);
    // Closed means that the ends coincide and the tangents run the same way. The cross product
    // alone would also pass opposite tangents, where it is 0 too; the positive dot product rules
    // them out.
    const int closed = pm_vector__distance(first, last) < kPmPointTol && pm_vector__dot_product(a, b) > 0.0 &&
                               pm_vector__length(c) < kPmParallelTol
                           ? 1
                           : 0;
    (void)out.initialize(4, n, knotValues, pts.data(), closed);
}

// A result of 0 stands both for a failed measurement and for a curve of no length.
double SpBezier::length() const
{
    CurveLengthPack pack(*this);
    pack.calcLength();
    return pack.isValid() == 1 ? pack.length() : 0.0;
}

int SpBezier::getPointByDistance(double d, SpCoord3& point, int fromStart) const
{
    // The search measures from the start, so a distance from the end is converted first: length 10
    // and d = 3 give 7. Every fromStart other than 1 counts from the end.
    const double target = fromStart == 1 ? d : length() - d;
    CurveLengthPack pack(*this);
    pack.pointByDistance(target);
    if (pack.isValid() != 1)
        return -1;
    getPointByParam(pack.result(), point);
    return 0;
}

// Sums the control polygon, which is never shorter than the curve itself and so bounds its length
// from above.
double SpBezier::lengthOfBnet() const
{
    double sum = 0.0;
    for (int i = 0; i < ns; ++i) {
        const double* seg = points.data + 3 * nc * i;
        // Each segment owns nc points and has nc - 1 legs; the step to the next segment's first
        // point is not counted. With nc = 4 and ns = 2, six legs are summed.
        for (int j = 0; j + 1 < nc; ++j)
            sum += pm_vector__distance(seg + 3 * j, seg + 3 * j + 3);
    }
    return sum;
}

int SpBezier::getNearestPointOfCurve(const SpCoord3& p, double* t, SpCoord3& foot) const
{
    return getNearestPoint(0.0, p, 0, 0.0, t, foot);
}

int SpBezier::getNearestPoint(double precision, const double* p, int bounded, double bound, double* t,
                              double* foot) const
{
    if (ns < 1)
        return -1;
    // Every status but 1 becomes -1, so callers have to compare with 1; a plain truth test would
    // take failure for success.
    return pm_bezier__nearest_point(points.data, nc, ns, knots.data, precision, p, bounded, bound, t, foot) == 1 ? 1
                                                                                                                 : -1;
}

// The search is told it may report kNearestManyCapacity results, so t, feet and distance each need
// room for that many.
int SpBezier::getNearestPointOfCurveMany(const SpCoord3& p, int* count, double* t, SpCoord3* feet,
                                         double* distance) const
{
    double found[3 * kNearestManyCapacity];
    *count = 0;
    if (ns < 1)
        return 0;
    const int status = pm_bezier__nearest_points_many(points.data, knots.data, nc, ns, kNearestManyCapacity, p, count,
                                                      t, found, distance);
    for (int i = 0; i < *count; ++i)
        feet[i].set(found + 3 * i);
    return status;
}

// Decides by parameter, not by length along the curve. A foot at exactly 0.5 and a failed search
// both give 0.
int SpBezier::isNearEndPoint(const SpCoord3& p) const
{
    double t = 0.0;
    SpCoord3 foot;
    return getNearestPointOfCurve(p, &t, foot) == 1 && t > 0.5 ? 1 : 0;
}

// Bounds the control points. The curve lies within their convex hull, so the box holds it but may
// be too large: control heights 0, 1, 1, 0 peak at 0.75 on the curve, yet the box reaches 1.
int SpBezier::boundingBox(SpBox& box) const
{
    const int n = numberOfPoint();
    if (n < 1)
        return -1;
    double b[6];
    pm_points__bounding_box(points.data, n, b);
    box.initialize(b, b + 3);
    for (int k = 0; k < 3; ++k) {
        // One axis of sufficient extent makes the result 0. A box that is tiny on all three axes
        // returns -1, though box has been filled.
        if (std::fabs(b[3 + k] - b[k]) >= kPmPointTol)
            return 0;
    }
    return -1;
}

// Returns 1 when the control legs share a plane, 0 when a leg is too short to have a direction or
// leaves the plane, and -1 when no two legs fixed a plane. Only with 1 do point and normal
// describe the result.
int SpBezier::getPlane(SpCoord3& point, SpCoord3& normal) const
{
    bool haveLine = false, havePlane = false;
    double refPoint[3] = {}, refDir[3] = {};
    for (int i = 0; i < ns; ++i) {
        const double* seg = points.data + 3 * nc * i;
        for (int j = 0; j + 1 < nc; ++j) {
            const double* a = seg + 3 * j;
            double dir[3];
            if (pm_vector__unit_direction(a, a + 3, dir) <= kPmPointTol)
                return 0;
            // The first leg becomes the reference line. Later legs are paired with it until one
            // yields a plane, and the legs after that are only checked against this plane.
            if (!haveLine) {
                haveLine = true;
                pm_vector__copy(a, refPoint);
                pm_vector__copy(dir, refDir);
                point.set(a);
                continue;
            }
            if (!havePlane) {
                double r2[3], a2[3];
                // The lines are built from two points, so each direction is added to its own
                // starting point.
                pm_vector__add(refPoint, refDir, r2);
                pm_vector__add(a, dir, a2);
                const SpLineLineRelation rel(
                    SpLine3(SpCoord3(refPoint[0], refPoint[1], refPoint[2]), SpCoord3(r2[0], r2[1], r2[2])),
                    SpLine3(SpCoord3(a[0], a[1], a[2]), SpCoord3(a2[0], a2[1], a2[2])));
                normal = rel.normal;
                if (rel.status == 0)
                    havePlane = true;
                continue;
            }
            if (lineInPlane(point, normal, a, dir) == 0)
                return 0;
        }
    }
    return havePlane ? 1 : -1;
}

// A closed curve or one with fewer than two control points gives 0. With exactly two points the
// loop has nothing to test and the result is 1.
int SpBezier::isLinear() const
{
    if (termination == 1)
        return 0;
    const int n = numberOfPoint();
    if (n < 2)
        return 0;
    const double* s = points.data;
    double d[3];
    pm_vector__unit_direction(s, points.data + 3 * (n - 1), d);
    for (int i = 1; i + 1 < n; ++i) {
        double v[3];
        pm_vector__unit_direction(s, points.data + 3 * i, v);
        // The angle is seen from the first control point. A point 1 along and 0.001 aside gives
        // about 5e-7 and passes; 0.002 aside gives about 2e-6 and fails. A point behind the start
        // has cosine -1 and fails too. Written as a negated comparison so that NaN also fails.
        if (!(std::fabs(1.0 - pm_vector__dot_product(d, v)) < kCollinearCosine))
            return 0;
    }
    return 1;
}

int SpBezier::checkCloseAndSet()
{
    // A flag already set is believed without measuring the curve again; this method sets it but
    // never clears it.
    if (termination == 1)
        return 1;
    if (ns < 1)
        return 0;
    SpCoord3 s, e, a, b;
    startPoint(s);
    endPoint(e);
    if (s.equ(e, kPmPointTol) == 0)
        return 0;
    tangentVector(0.0, a, 0);
    tangentVector(1.0, b, 0);
    if (SpCoord3::vectorProduct(a, b).length() >= kPmParallelTol)
        return 0;
    termination = 1;
    return 1;
}

// Samples segment i of this curve and asks whether each sample lies on other, wherever along other
// that may be.
int SpBezier::isSameSegument(const SpBezier& other, int i, double tol) const
{
    if (i < 0 || i >= ns)
        return 0;
    const double k0 = knots[i], delta = knots[i + 1] - knots[i];
    SpCoord3 probes[5];
    // The end probes are control points, which the segment passes through. The other three are
    // evaluated: a segment from 0.2 to 0.6 is probed at 0.4, 0.3 and 0.5.
    probes[0].set(points.data + 3 * nc * i);
    probes[1].set(points.data + 3 * (nc * i + nc - 1));
    getPointByParam(k0 + delta / 2.0, probes[2]);
    getPointByParam(k0 + delta / 4.0, probes[3]);
    getPointByParam(k0 + 3.0 * delta / 4.0, probes[4]);
    for (const SpCoord3& q : probes) {
        double t = 0.0;
        SpCoord3 foot;
        if (other.getNearestPointOfCurve(q, &t, foot) != 1)
            return 0;
        // The comparison is strict, so tol = 0 rejects every segment.
        if (!(q.distance(foot) < tol))
            return 0;
    }
    return 1;
}

// Runs one way: each segment of this curve has to lie on other, while other may extend further.
// Knots and control points need not agree, unlike in equ. A curve without segments gives 1.
int SpBezier::isSameBezier(const SpBezier& other, double tol) const
{
    for (int i = 0; i < ns; ++i) {
        if (isSameSegument(other, i, tol) == 0)
            return 0;
    }
    return 1;
}

int SpBezier::equ(const SpBezier& other) const
{
    if (nc != other.nc || ns != other.ns)
        return 0;
    // The sizes are compared first so that the loops below can index both curves alike.
    if (knots.arraySize() != other.knots.arraySize())
        return 0;
    if (points.arraySize() != other.points.arraySize())
        return 0;
    for (int i = 0; i < knots.arraySize(); ++i) {
        if (knots[i] != other.knots[i])
            return 0; // EXACT: identity, not closeness
    }
    for (int i = 0; i < points.arraySize(); ++i) {
        if (points[i] != other.points[i])
            return 0; // EXACT
    }
    return 1;
}

int SpBezier::getNotPoint(int i, SpCoord3& point) const
{
    // The knot points: segment i's first point, the last segment's end for i = ns.
    if (i < 0 || i > ns || ns < 1)
        return -1;
    // The end needs its own case because offset 3 nc ns already lies past the stored points: with
    // nc = 4 and ns = 2 it is 24, while the last point starts at 21.
    if (i == ns) {
        endPoint(point);
    } else {
        point.set(points.data + 3 * nc * i);
    }
    return 0;
}

void SpBezier::print() const
{
    std::printf("-------- Bezier\n");
    std::printf(" nc (%d) ns (%d) type (%d)\n", static_cast<int>(nc), static_cast<int>(ns),
                static_cast<int>(termination));
    std::printf(" knot array ....\n");
    for (int i = 0; i < knots.arraySize(); ++i) {
        if (i % 4 == 0)
            std::printf("\n");
        std::printf("[ %12.6f ]", knots[i]);
    }
    std::printf("\n cvp array ....\n");
    for (int i = 0; i < points.arraySize(); ++i) {
        std::printf("[ %12.6f ]", points[i]);
        if (i % 3 == 2)
            std::printf("\n");
    }
}
