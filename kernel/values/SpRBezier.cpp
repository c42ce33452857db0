// Rational Bezier curves: exact conic constructions, evaluation, tangents, nearest points and
// picks.
#include "kernel/values/SpRBezier.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmCurveMerge.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmRCurveQuery.h"
#include "kernel/evalcore/PmRTangents.h"
#include "kernel/evalcore/PmRBezier.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmRationalConic.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/TpArray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Builds rational Bezier curves from conics or plain Bezier curves and answers point, tangent and
// pick queries on them. Each conic constructor produces a net of quadratic segments and hands it
// to setConic, which stores points and weights through initialize. The point and derivative
// queries, and the Newton walks on top of them, go through getDifferentialVectorsFromPara, which
// maps a global parameter to one segment. The tangent and pick line queries instead pass weighted
// points from getWeightedCvp to the numeric layer segment by segment and map the local results
// back to knot units. Weights stay parallel to the control points, one each.
constexpr int kPickSteps = 30;
/// Unit parameter: a pick's step shorter than this, or a tangent whose cosine with the way to
/// the point is below it, ends the pick unfound. The parameter tolerance's value: steps under it
/// no longer move the point by what counts.
constexpr double kPickStep = 1e-6;
constexpr int kFootSteps = 50;
/// Unit parameter: a foot point's Newton step not longer than this has converged, and a second
/// derivative of the squared distance below it leaves no step. The step tolerance's value
/// (kPmStepTol): about as finely as a double parameter still moves a point.
constexpr double kFootStep = 1e-12;
// Sign changes of the step a foot point search may make; the eleventh ends it with -2.
constexpr int kFootReversals = 10;
/// Two tangents from a point whose touching points lie closer than this in the curve's
/// parameter (knot units) are one tangent, met from both segments at their shared knot: each
/// segment's solve converges far finer, while two true tangents of a tight bend lie further
/// apart than this.
constexpr double kSameTangentPoint = 1e-8;

} // namespace

// The type is set first because constructCircle reads it back through terminationType() when it
// stores the net.
SpRBezier::SpRBezier(const SpCircle3& c)
{
    setTerminationType(1);
    constructCircle(c);
}

SpRBezier::SpRBezier(const SpArc3& a)
{
    setTerminationType(0);
    constructArc(a);
}

SpRBezier::SpRBezier(const SpEllipse3& e)
{
    setTerminationType(1);
    constructEllipse(e);
}

SpRBezier::SpRBezier(const SpEllArc3& a)
{
    setTerminationType(1);
    constructEllipticalArc(a);
}

SpRBezier& SpRBezier::operator=(const SpRBezier& o)
{
    if (this != &o) {
        SpBezier::operator=(o);
        weights = o.weights;
    }
    return *this;
}

// Compares base addresses, because the argument may be the SpBezier part of this same object. In
// that case nothing happens and the present weights survive instead of being reset to 1.
SpRBezier& SpRBezier::operator=(const SpBezier& curve)
{
    if (static_cast<const SpBezier*>(this) != &curve)
        constructBezier(curve);
    return *this;
}

SpRBezier& SpRBezier::operator=(const SpCircle3& c)
{
    setTerminationType(1);
    constructCircle(c);
    return *this;
}

SpRBezier& SpRBezier::operator=(const SpArc3& a)
{
    setTerminationType(0);
    constructArc(a);
    return *this;
}

SpRBezier& SpRBezier::operator=(const SpEllipse3& e)
{
    setTerminationType(1);
    constructEllipse(e);
    return *this;
}

SpRBezier& SpRBezier::operator=(const SpEllArc3& a)
{
    setTerminationType(0);
    constructEllipticalArc(a);
    return *this;
}

int SpRBezier::initialize(int order, int segments, const double* knotValues, const double* pointValues,
                          const double* weightValues, int type)
{
    if (weightValues == nullptr || order < 1 || segments < 1)
        return -1;
    // One weight per control point: order 3 with 4 segments reads 12 weights.
    const long count = static_cast<long>(order) * segments;
    for (long i = 0; i < count; ++i) {
        // The negated comparison also rejects NaN, for which weight > 0 is false; isfinite then
        // rejects infinity.
        if (!(weightValues[i] > 0.0) || !std::isfinite(weightValues[i]))
            return kBadWeight;
    }
    // The weights are written only after the base class has accepted the curve, so a refusal there
    // leaves the old weights in place.
    if (SpBezier::initialize(order, segments, knotValues, pointValues, type) < 0)
        return -1;
    weights.copy(weightValues, static_cast<int>(count));
    return 0;
}

// Stores a quadratic net on uniform knots. The result of initialize is dropped, so a caller gets
// no sign of a refusal. pts must hold 9 doubles and w 3 per segment.
void SpRBezier::setConic(int segments, int type, const double* pts, const double* w)
{
    std::vector<double> knots(segments + 1);
    pm_knots__uniform(segments, knots.data());
    (void)initialize(3, segments, knots.data(), pts, w, type);
}

void SpRBezier::constructCircle(const SpCircle3& c)
{
    // Room for four segments of three points: 12 points of 3 coordinates, and 12 weights. The net
    // is made in local coordinates and then carried into the plane of the circle by the frame f.
    double local[36], pts[36], w[12], f[16];
    pm_rbezier__circle_net(c.cradius(), local, w);
    pm_matrix__plane_frame(c.corigin(), c.cnormal(), nullptr, f);
    pm_points__transform(local, 12, f, pts);
    setConic(4, terminationType(), pts, w);
}

void SpRBezier::constructEllipse(const SpEllipse3& e)
{
    double local[36], pts[36], w[12], m[16];
    pm_rbezier__ellipse_net(e.cradiusLong(), e.cradiusShort(), local, w);
    // The ellipse's own angle is turned into the frame here, so the local net can stay aligned
    // with its axes.
    getConicNormalizeInverseMatrix(e.corigin(), e.cnormal(), e.cxaxis(), e.cself().radian(), m);
    pm_points__transform(local, 12, m, pts);
    setConic(4, terminationType(), pts, w);
}

void SpRBezier::constructArc(const SpArc3& a)
{
    PmArcRecord r;
    pm_vector__copy(a.corigin(), r.centre);
    r.radius = a.cradius();
    pm_vector__copy(a.cnormal(), r.normal);
    pm_vector__copy(a.cxaxis(), r.xaxis);
    r.start = a.cangleS().radian();
    r.end = a.cangleE().radian();
    // Sized for the largest result, four quadratic segments; count tells setConic how many of them
    // are filled.
    double pts[36], w[12];
    int count = 4, order = 3, closed = 0;
    pm_rbezier__from_arc(r, pts, w, &count, &order, &closed);
    // The type stored is the closed flag of the conversion, not terminationType(), so an arc taken
    // as a full circle is stored with type 1.
    setConic(count, closed, pts, w);
}

void SpRBezier::constructEllipticalArc(const SpEllArc3& a)
{
    PmEllipseRecord r;
    pm_vector__copy(a.corigin(), r.centre);
    pm_vector__copy(a.cnormal(), r.normal);
    pm_vector__copy(a.cxaxis(), r.xaxis);
    r.r1 = a.cradiusLong();
    r.r2 = a.cradiusShort();
    r.phi = a.cself().radian();
    double pts[36], w[12];
    int count = 4, order = 3, closed = 0;
    pm_rbezier__from_ellipse(r, a.cangleS().radian(), a.cangleE().radian(), pts, w, &count, &order, &closed);
    // As for circular arcs, the closed flag supplies the type passed on.
    setConic(count, closed, pts, w);
}

void SpRBezier::constructBezier(const SpBezier& curve)
{
    SpBezier::operator=(curve);
    // Sized from the curve just copied, so the weights match its control points whatever this
    // object held before.
    weights.resize(curve.numberOfPoint());
    for (int i = 0; i < weights.arraySize(); ++i)
        weights[i] = 1.0;
}

// The x axis argument is ignored: the frame follows from origin and normal alone and is then
// turned by angle.
void SpRBezier::getConicNormalizeInverseMatrix(const double* origin, const double* normal, const double* /*xaxis*/,
                                               double angle, double* out)
{
    double f[16];
    pm_matrix__plane_frame(origin, normal, nullptr, f);
    pm_frame__turned(f, angle, out);
}

void SpRBezier::getConicNormalizeInverseMatrixNew(const SpCoord3& origin, const SpCoord3& normal, const SpCoord3& xaxis,
                                                  double angle, double* out)
{
    SpMat44 frame;
    // A local copy, so the caller's const normal is not what the frame call receives.
    SpCoord3 z = normal;
    (void)frame.createZAndXMatrix(origin, z, xaxis);
    pm_frame__turned(frame, angle, out);
}

// Multiplies each point by its weight. In form 3 the point (2, 4, 6) with weight 0.5 becomes (1,
// 2, 3, 0.5); form 2 drops the last value and packs three doubles per point. Another form returns
// -1 before out is resized.
int SpRBezier::getWeightedCvp(SpArrayD& out, int form) const
{
    const int n = numberOfPoint();
    if (form != 2 && form != 3)
        return -1;
    out.resize(form == 2 ? 3 * n : 4 * n);
    for (int i = 0; i < n; ++i) {
        const double* p = getcvp() + 3 * i;
        double* o = out.data + (form == 2 ? 3 : 4) * i;
        for (int k = 0; k < 3; ++k)
            o[k] = p[k] * weights[i];
        if (form == 3)
            o[3] = weights[i];
    }
    return 0;
}

int SpRBezier::getDifferentialVectorsFromPara(double t, SpCoord3* out, int k) const
{
    // Written as a negated range test so that a NaN parameter is refused too.
    if (!(t >= 0.0 && t <= 1.0) || getns() < 1 || k < 0)
        return -1;
    const int n = getnc(), ns = getns();
    const double* knots = getknotp();
    int i = 0;
    // A parameter on an inner knot stays with the segment ending there. With knots 0, 0.5, 1, t =
    // 0.5 gives segment 0 and local parameter 1, while t = 0.6 gives segment 1 and local parameter
    // 0.2.
    while (i < ns - 1 && t > knots[i + 1])
        ++i;
    const double span = knots[i + 1] - knots[i];
    // A segment of zero length is evaluated at its start, which avoids dividing by zero.
    const double s = span > 0.0 ? (t - knots[i]) / span : 0.0;
    double h[4 * kRBezierMaxOrder];
    // h has fixed room for kRBezierMaxOrder homogeneous points, so higher orders must be refused
    // before it is filled.
    if (n > kRBezierMaxOrder)
        return -1;
    pm_rbezier__to_homogeneous(getcvp() + 3 * n * i, weights.data + n * i, n, 4, h);
    std::vector<double> values(3 * static_cast<size_t>(k + 1));
    if (pm_rbezier__derivatives(h, n, s, values.data(), k) != 0)
        return -1;
    // The derivatives arrive in the local parameter, and each order needs one more division by the
    // span. For a span of 0.25 the point is kept, the first derivative is multiplied by 4 and the
    // second by 16.
    double scale = 1.0;
    for (int j = 0; j <= k; ++j) {
        out[j].set(values[3 * j] * scale, values[3 * j + 1] * scale, values[3 * j + 2] * scale);
        if (span > 0.0)
            scale /= span;
    }
    return 1;
}

// Unit tangent at t, negated when reverse is not 0. If the evaluation fails v keeps its old value,
// and the caller is not told.
void SpRBezier::tangentVector(double t, SpCoord3& v, int reverse) const
{
    SpCoord3 d[2];
    if (getDifferentialVectorsFromPara(t, d, 1) != 1)
        return;
    pm_vector__normalize(d[1]);
    if (reverse != 0)
        pm_vector__negate(d[1]);
    v = d[1];
}

int SpRBezier::directionVectorOfStart(SpCoord3& v, int inward) const
{
    SpCoord3 d[2];
    if (getDifferentialVectorsFromPara(0.0, d, 1) != 1)
        return 0;
    pm_vector__normalize(d[1]);
    // At t = 0 the derivative already points into the curve, so it is turned round unless inward
    // is 1.
    if (inward != 1)
        pm_vector__negate(d[1]);
    v = d[1];
    return 1;
}

int SpRBezier::directionVectorOfEnd(SpCoord3& v, int inward) const
{
    SpCoord3 d[2];
    if (getDifferentialVectorsFromPara(1.0, d, 1) != 1)
        return 0;
    pm_vector__normalize(d[1]);
    // At t = 1 the derivative points out of the curve, so here the inward direction is the one
    // that needs the sign change.
    if (inward != 0)
        pm_vector__negate(d[1]);
    v = d[1];
    return 1;
}

// Walks along the curve by the distance to p divided by the speed, in the sense that leads towards
// p. It succeeds only when the point reached is closer than tol; a foot point farther away returns
// 0.
int SpRBezier::getNearestPointNewton(const SpCoord3& p, double t0, double tol) const
{
    double t = t0;
    for (int step = 0; step < kPickSteps; ++step) {
        SpCoord3 d[2];
        if (getDifferentialVectorsFromPara(t, d, 1) != 1)
            return 0;
        SpCoord3 v = p - d[0];
        const double l = pm_vector__normalize(v);
        if (std::fabs(l) < tol)
            return 1;
        const double speed = pm_vector__normalize(d[1]);
        // Both vectors have unit length here, so c is the cosine between the tangent and the way
        // to p. Near zero the curve runs across that way, and a step along it would bring p no
        // closer.
        const double c = d[1].scalarProduct(v);
        if (std::fabs(c) < kPickStep || speed == 0.0)
            return 0;
        // A distance of 0.5 at speed 2 gives a step of 0.25 in t. The sign of c chooses the
        // direction, and the clamp keeps t where the curve can be evaluated.
        const double b = l / speed;
        t = std::clamp(c > 0.0 ? t + b : t - b, 0.0, 1.0);
        if (std::fabs(b) <= kPickStep)
            return 0;
    }
    return 0;
}

// Finds a zero of the derivative of the squared distance. If the foot lies beyond an end, the
// clamp holds s at that end while the step stays long, and the search ends with a negative code.
// The outputs are written only on success.
int SpRBezier::getNearestPointNewton(const SpCoord3& p, double t0, double* t, SpCoord3& q, double* d2) const
{
    double s = t0, previous = 0.0, last = 0.0;
    int reversals = 0;
    bool converged = false;
    for (int step = 0; step < kFootSteps; ++step) {
        SpCoord3 d[3];
        if (getDifferentialVectorsFromPara(s, d, 2) != 1)
            return -1;
        const SpCoord3 r = d[0] - p;
        last = r.scalarProduct(r);
        // g and h are half the first and second derivatives of the squared distance. The halves
        // cancel in g / h, and the test below doubles h to compare the full second derivative.
        const double g = d[1].scalarProduct(r);
        const double h = d[1].scalarProduct(d[1]) + r.scalarProduct(d[2]);
        if (std::fabs(2.0 * h) < kFootStep)
            return -1;
        const double delta = g / h;
        s = std::clamp(s - delta, 0.0, 1.0);
        if (std::fabs(delta) <= kFootStep) {
            converged = true;
            break;
        }
        // A product below zero means this step runs against the previous one. On the first pass
        // previous is 0, so nothing is counted.
        if (delta * previous < 0.0 && ++reversals > kFootReversals)
            return -2;
        previous = delta;
    }
    if (!converged)
        return -3;
    // s has moved since the last evaluation, so the point is computed again to match the parameter
    // returned.
    SpCoord3 d[1];
    getDifferentialVectorsFromPara(s, d, 0);
    *t = s;
    q = d[0];
    *d2 = last;
    return 0;
}

int SpRBezier::getNearestPointOfCurve(const SpCoord3& p, double* t, SpCoord3& q, double tol) const
{
    const int n = getnc(), ns = getns();
    if (ns < 1)
        return -1;
    int* flags = nullptr;
    // Marks the segments worth searching. The flags belong to this method and must be released
    // with std::free on each way out.
    const int status = pm_bezier__prune_segments(getcvp(), n, ns, p, tol, &flags);
    if (status < 0) {
        std::free(flags);
        return status;
    }
    SpCoord3 s, e;
    startPoint(s);
    endPoint(e);
    double best = 0.0;
    // The nearer curve end is the first candidate, since Newton steps do not converge to an end
    // that is nearest only because the curve stops there. With equal distances the end at t = 1 is
    // taken.
    if ((e - p).scalarProduct(e - p) > (s - p).scalarProduct(s - p)) {
        *t = 0.0;
        q = s;
    } else {
        *t = 1.0;
        q = e;
    }
    best = (q - p).scalarProduct(q - p);
    const double* knots = getknotp();
    for (int i = 0; i < ns; ++i) {
        if (flags == nullptr || flags[i] == 0)
            continue;
        for (int j = 0; j <= 4; ++j) {
            double ti = 0.0, d2 = 0.0;
            SpCoord3 qi;
            // Five starts per segment, both knots included: a segment from 0.2 to 0.6 is tried
            // from 0.2, 0.3, 0.4, 0.5 and 0.6. Several starts are needed because one segment can
            // hold more than one foot point.
            const double start = knots[i] + j * (knots[i + 1] - knots[i]) / 4.0;
            // A failed start is passed over, and a foot point replaces the best one only when
            // strictly nearer, so stationary points that are farther away drop out.
            if (getNearestPointNewton(p, start, &ti, qi, &d2) >= 0 && d2 < best) {
                best = d2;
                *t = ti;
                q = qi;
            }
        }
    }
    std::free(flags);
    return 0;
}

int SpRBezier::pickCheck(const SpCoord3& p, double tol) const
{
    // Tries a walk from each knot, both curve ends included, and stops at the first that comes
    // within tol.
    for (int i = 0; i <= getns(); ++i) {
        if (getNearestPointNewton(p, getknotp()[i], tol) == 1)
            return 1;
    }
    return 0;
}

int SpRBezier::projectApointAtWorkc(const Pm_project_a_point* record, double* t, double* point, const SpMat44* view,
                                    const SpMat44* pickFrame, const SpBox* box) const
{
    if (getns() < 1 || view == nullptr)
        return -1;
    SpBox own;
    if (box == nullptr) {
        (void)boundingBox(own);
        box = &own;
    }
    // Tests the box of the whole curve first, which spares the matrix inversion and the segment
    // loop when the pick line misses it. A box given by the caller is trusted to enclose the
    // curve.
    if (pickLineExcludes(*record, *box, pickFrame))
        return -1;
    double viewRows[16], inverse[16];
    std::copy(&view->m[0][0], &view->m[0][0] + 16, viewRows);
    if (pm_matrix__invert(viewRows, 4, kNumVanishing, inverse) != 0)
        return -1;
    SpArrayD h;
    (void)getWeightedCvp(h, 3);
    // The lower depth limit is raised during the search, so the work is done on a copy and the
    // caller's record stays unchanged.
    Pm_project_a_point copy = *record;
    const int n = getnc();
    bool hit = false;
    for (int i = 0; i < getns(); ++i) {
        double segBox[6];
        pm_points__bounding_box(getcvp() + 3 * n * i, n, segBox);
        if (pickLineExcludes(copy, segBox, pickFrame))
            continue;
        const double interval[2] = {getknotp()[i], getknotp()[i + 1]};
        double ti = 0.0, p[3];
        if (pm_rbezier__project_point_at_workc(h.data + 4 * n * i, n, interval, &copy, &ti, p, &view->m[0][0],
                                               inverse) == 1) {
            hit = true;
            *t = ti;
            std::copy(p, p + 3, point);
            double depth[3];
            // The hit's z in view space becomes the new lower limit. Later segments are tested
            // against it, which is how the last hit stored ends up as the deepest one.
            pm_matrix__transform_point(p, &view->m[0][0], depth);
            copy.use_lower_limit = 1;
            copy.lower_limit = depth[2];
        }
    }
    return hit ? 1 : -1;
}

// Solves every pair of segments and merges the results. lines, gA, gB and measures share one
// index, so each insertion or replacement must touch all four.
int SpRBezier::getTantCurveAndCurve(const SpRBezier& other, int* count, TpArray<SpLine3>& lines) const
{
    *count = 0;
    lines.resize(0);
    const int nA = getnc(), nB = other.getnc();
    if (getns() < 1 || other.getns() < 1 || nA > kRBezierMaxOrder || nB > kRBezierMaxOrder)
        return 0;
    SpArrayD ha, hb;
    (void)getWeightedCvp(ha, 3);
    (void)other.getWeightedCvp(hb, 3);
    double boxA[6], boxB[6], box[6];
    pm_points__bounding_box(getcvp(), numberOfPoint(), boxA);
    pm_points__bounding_box(other.getcvp(), other.numberOfPoint(), boxB);
    pm_box__union(boxA, boxB, box);
    // Sizes for the solver: the two net lengths and the diagonal of the common box, each capped at
    // 1.
    const double scales[3] = {std::min(lengthOfBnet(), 1.0), std::min(other.lengthOfBnet(), 1.0),
                              std::min(pm_vector__distance(box, box + 3), 1.0)};
    std::vector<double> gA, gB, measures;
    const double* ka = getknotp();
    const double* kb = other.getknotp();
    PmCommonTangents found;
    for (int i = 0; i < getns(); ++i) {
        for (int j = 0; j < other.getns(); ++j) {
            if (pm_rbezier__common_tangents(ha.data + 4 * nA * i, nA, hb.data + 4 * nB * j, nB, scales, found) < 0) {
                continue;
            }
            for (int r = 0; r < found.count; ++r) {
                // Local results become curve parameters, so that a tangent found from both sides
                // of a shared knot gets the same value: local 1 on segment 0 and local 0 on
                // segment 1 both give ka[1].
                const double a = ka[i] + (ka[i + 1] - ka[i]) * found.tA[r];
                const double b = kb[j] + (kb[j + 1] - kb[j]) * found.tB[r];
                const SpLine3 line(SpCoord3(found.pointA[r][0], found.pointA[r][1], found.pointA[r][2]),
                                   SpCoord3(found.pointB[r][0], found.pointB[r][1], found.pointB[r][2]));
                int same = -1;
                for (size_t k = 0; k < gA.size(); ++k) {
                    // The same tangent from neighbouring segments, or converged twice.
                    if (std::fabs(gA[k] - a) < kPmParamTol && std::fabs(gB[k] - b) < kPmParamTol) {
                        same = static_cast<int>(k);
                        break;
                    }
                }
                if (same >= 0) {
                    // One tangent line once: the better touching pair is kept.
                    if (measures[same] > found.measure[r]) {
                        lines[same] = line;
                        gA[same] = a;
                        gB[same] = b;
                        measures[same] = found.measure[r];
                    }
                    continue;
                }
                lines.insertData(line, *count);
                gA.push_back(a);
                gB.push_back(b);
                measures.push_back(found.measure[r]);
                // The search stops at 29 lines; those found so far remain valid in lines and
                // count.
                if (++*count == 29)
                    return 5;
            }
        }
    }
    return 0;
}

int SpRBezier::getTantCurveAndPoint(const SpCoord3& p, int* count, TpArray<SpLine3>& lines) const
{
    *count = 0;
    lines.resize(0);
    const int n = getnc(), ns = getns();
    if (ns < 1 || n > kRBezierMaxOrder)
        return 0;
    SpArrayD h;
    (void)getWeightedCvp(h, 3);
    double box[6];
    pm_points__bounding_box(getcvp(), numberOfPoint(), box);
    for (int k = 0; k < 3; ++k) {
        // The box is widened to take in p, so the size passed on also reflects how far the point
        // lies from the curve.
        box[k] = std::min(box[k], static_cast<const double*>(p)[k]);
        box[3 + k] = std::max(box[3 + k], static_cast<const double*>(p)[k]);
    }
    const double scales[2] = {std::min(lengthOfBnet(), 1.0), std::min(pm_vector__distance(box, box + 3), 1.0)};
    std::vector<double> ts, sines;
    const double* knots = getknotp();
    for (int i = 0; i < ns; ++i) {
        int found = 0;
        // Room for 29 tangents per segment: 29 parameters and sines, and 87 coordinates for 29
        // points or directions.
        double pts[87], tans[87], local[29], sine[29];
        (void)pm_rbezier__tangents_from_point(h.data + 4 * n * i, n, p, scales, &found, pts, tans, local, sine);
        for (int r = 0; r < found; ++r) {
            const double g = knots[i] + (knots[i + 1] - knots[i]) * local[r];
            const SpLine3 line(SpCoord3(pts[3 * r], pts[3 * r + 1], pts[3 * r + 2]), p);
            int same = -1;
            for (size_t k = 0; k < ts.size(); ++k) {
                // The curve parameter alone identifies a tangent, as its other end is always p. A
                // touching point at a shared knot is met from both segments and must count once.
                if (std::fabs(ts[k] - g) < kSameTangentPoint) {
                    same = static_cast<int>(k);
                    break;
                }
            }
            if (same >= 0) {
                // One tangent line once: the better touching point is kept.
                if (sines[same] > sine[r]) {
                    lines[same] = line;
                    ts[same] = g;
                    sines[same] = sine[r];
                }
                continue;
            }
            lines.insertData(line, *count);
            ts.push_back(g);
            sines.push_back(sine[r]);
            if (++*count == 29)
                return 5;
        }
    }
    return 0;
}

// Maps the control points in place through a separate buffer, so x is not overwritten before y has
// been computed. The weights are left as they are.
void SpRBezier::convert2d(const SpMat44& m)
{
    for (int i = 0; i < numberOfPoint(); ++i) {
        double* p = getcvp() + 3 * i;
        double out[3] = {0, 0, 0};
        m.affineConvertPoint2d(p, out);
        p[0] = out[0];
        p[1] = out[1];
        p[2] = 0.0;
    }
}

void SpRBezier::print() const
{
    SpBezier::print();
    std::printf("\n weight array ....\n");
    for (int i = 0; i < weights.arraySize(); ++i)
        std::printf("[ %12.6f ]\n", weights[i]);
}
