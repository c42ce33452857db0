// Evaluation side of the patch grid: points, derivatives, normals and frames at global
// parameters, iso-parameter curves, and the nearest-point searches over patches and edges.
#include "kernel/values/SpBezPatch.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmNearest.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmPatchPower.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPatchCurvature.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Spans this short or shorter have no extent: local parameter 0, no derivatives along them.
constexpr double kShortSpan = 1e-6;
// Parameters this close to an edge lie on it.
constexpr double kOnEdge = 1e-12;
// Step off a collapsed edge where the frame borrows its missing tangent.
constexpr double kOffEdge = 1e-6;
// Room of the many-results search.
constexpr int kManyRoom = 10;
constexpr double kSameParameter = 1e-6;

// Span of t in k (n spans): the first whose end is at or above t, else the last.
int spanOf(const double* k, int n, double t)
{
    // A border parameter belongs to the span below it: with knots 0, 0.5, 1, t = 0.5 gives span 0
    // and t = 0.6 gives span 1. A t under the first knot also ends in span 0, so parameters
    // outside the grid still get a span. The knots must ascend.
    for (int i = 0; i < n; ++i) {
        if (t <= k[i + 1])
            return i;
    }
    return n - 1;
}

// Local parameter and derivative scale of t in span i.
void localIn(const double* k, int i, double t, double* local, double* scale)
{
    // Global t maps linearly onto 0..1: in a span from 0.25 to 0.75, t = 0.5 gives local 0.5 and
    // scale 2. A t outside the span is not clamped, so local falls below 0 or above 1 and the end
    // patch is extrapolated. The scale is the chain-rule factor for one derivative by global t.
    const double h = k[i + 1] - k[i];
    if (h <= kShortSpan) {
        *local = 0.0;
        *scale = 0.0;
    } else {
        *local = (t - k[i]) / h;
        *scale = 1.0 / h;
    }
}

// Makes v a unit vector, or exactly zero when its length is under limit. Callers thus get a clear
// "no direction" instead of amplified rounding noise.
void unitOrZero(SpCoord3& v, double limit)
{
    if (v.length() < limit) {
        v.set(0.0, 0.0, 0.0);
    } else {
        pm_vector__normalize(v);
    }
}

SpCoord3 cross(const SpCoord3& a, const SpCoord3& b)
{
    return SpCoord3::vectorProduct(a, b);
}

} // namespace

// Makes a grid of a new shape that keeps the model's knots, types and collapsed-edge flags. The
// coordinates are not taken over, only given room. The copied knot arrays keep their lengths, so
// they have to suit patchesU and patchesW, with one knot more than there are patches in each
// direction.
SpBezPatch::SpBezPatch(int orderU, int orderW, int patchesU, int patchesW, const SpBezPatch& model)
{
    nu = static_cast<std::int16_t>(orderU);
    nw = static_cast<std::int16_t>(orderW);
    npu = static_cast<std::int16_t>(patchesU);
    npw = static_cast<std::int16_t>(patchesW);
    uknots = model.uknots;
    wknots = model.wknots;
    for (int i = 0; i < 2; ++i)
        type[i] = model.type[i];
    for (int i = 0; i < 4; ++i)
        navel[i] = model.navel[i];
    // Three coordinates per control point, every patch holding its own full net: orders 4 by 4
    // with 2 by 3 patches need 3 * 4 * 4 * 2 * 3 = 288 doubles. A count of zero or less gives an
    // empty array.
    const long count = 3L * orderU * orderW * patchesU * patchesW;
    points.resize(count > 0 ? static_cast<int>(count) : 0);
}

// Takes the arrays as they come and compares no sizes. Later evaluation relies on nu * nw points
// for each patch and on npu + 1 and npw + 1 knots.
SpBezPatch::SpBezPatch(const SpArrayD& controlPoints, const SpArrayD& uKnots, const SpArrayD& wKnots, int patchesU,
                       int patchesW, int orderU, int orderW)
{
    points = controlPoints;
    uknots = uKnots;
    wknots = wKnots;
    npu = static_cast<std::int16_t>(patchesU);
    npw = static_cast<std::int16_t>(patchesW);
    nu = static_cast<std::int16_t>(orderU);
    nw = static_cast<std::int16_t>(orderW);
    type[0] = type[1] = 0;
}

void SpBezPatch::affineConvert(const SpMat44* m)
{
    // Patches lie one after another in points, 3 * nu * nw doubles each, and are overwritten in
    // place. Moving the control points by an affine map moves the surface by the same map, so
    // knots and flags stay valid.
    for (int i = 0; i < npu * npw; ++i) {
        double* p = points.data + 3 * nu * nw * i;
        pm_points__transform_grid(p, nu, nw, *m, p);
    }
}

// Boxes the control points, not the surface. A Bezier patch stays inside the hull of its control
// points, so the box encloses it but may be larger than needed. With no points the box is left as
// it was, and the result is 0 in both cases.
int SpBezPatch::boundingBox(SpBox& box) const
{
    if (numberOfPoint() < 1)
        return 0;
    double b[6];
    pm_points__bounding_box(points.data, numberOfPoint(), b);
    box.initialize(b, b + 3);
    return 0;
}

// Direction 0 fixes u = t and yields a curve running along w; direction 1 fixes w = t and yields
// one along u. The result is a piecewise Bezier curve with one segment per patch crossed, carrying
// the knots and type of the running direction. For any other direction, or without points, out
// stays untouched and the result is still 0.
int SpBezPatch::getIsoCurve(SpBezier& out, int direction, double t) const
{
    if ((direction != 0 && direction != 1) || numberOfPoint() < 1)
        return 0;
    const bool alongW = direction == 0;
    const int patches = alongW ? npu : npw;
    const double* k = alongW ? uknots.data : wknots.data;
    int span = spanOf(k, patches, t);
    if (t <= k[0])
        span = 0;
    const double local = (t - k[span]) / (k[span + 1] - k[span]);
    const int order = alongW ? nw : nu;
    const int segments = alongW ? npw : npu;
    const int across = alongW ? nu : nw;
    std::vector<double> pts(3 * static_cast<size_t>(order) * segments);
    double line[3 * kPatchMaxOrder];
    for (int s = 0; s < segments; ++s) {
        const double* net = alongW ? patchPoints(span, s) : patchPoints(s, span);
        // Each control point of the curve is a point of the surface's net evaluated across the
        // fixed direction. With nu = 4 and nw = 3 and u fixed, three columns of four points
        // collapse to the three control points of a quadratic segment.
        for (int l = 0; l < order; ++l) {
            for (int q = 0; q < across; ++q) {
                // A net is stored as nu rows of nw points, w running fastest, so a step along u is
                // nw points and a step along w is one.
                const double* v = alongW ? net + 3 * (q * nw + l) : net + 3 * (l * nw + q);
                std::copy(v, v + 3, line + 3 * q);
            }
            pm_bezier__point(line, across, local, pts.data() + 3 * (s * order + l));
        }
    }
    (void)out.initialize(order, segments, alongW ? wknots.data : uknots.data, pts.data(), alongW ? type[1] : type[0]);
    return 0;
}

// Works in the patch the caller names, even if u or w lies on its border. With knots 0, 0.5, 1 and
// u = 0.5, patch 1 gives local 0, while locate would pick patch 0 with local 1. This is how a
// border can be evaluated from either side.
void SpBezPatch::localOf(int pu, int pw, double u, double w, double* lu, double* lw, double* su, double* sw) const
{
    localIn(uknots.data, pu, u, lu, su);
    localIn(wknots.data, pw, w, lw, sw);
}

void SpBezPatch::locate(double u, double w, int* pu, int* pw, double* lu, double* lw, double* su, double* sw) const
{
    *pu = spanOf(uknots.data, npu, u);
    *pw = spanOf(wknots.data, npw, w);
    localOf(*pu, *pw, u, w, lu, lw, su, sw);
}

// Returns 1 with the point, or 0 with a zero vector when there is no grid. On a border between
// patches the lower patch is evaluated.
int SpBezPatch::getPointVector(double u, double w, double* out) const
{
    if (!hasGrid()) {
        std::fill(out, out + 3, 0.0);
        return 0;
    }
    int pu = 0, pw = 0;
    double lu, lw, su, sw;
    locate(u, w, &pu, &pw, &lu, &lw, &su, &sw);
    pm_bezier_patch__point(patchPoints(pu, pw), nu, nw, lu, lw, out);
    return 1;
}

int SpBezPatch::getPointVectorPatch(int pu, int pw, double u, double w, double* out) const
{
    if (!hasGrid() || pu < 0 || pu >= npu || pw < 0 || pw >= npw) {
        std::fill(out, out + 3, 0.0);
        return 0;
    }
    double lu, lw, su, sw;
    localOf(pu, pw, u, w, &lu, &lw, &su, &sw);
    pm_bezier_patch__point(patchPoints(pu, pw), nu, nw, lu, lw, out);
    return 1;
}

// Only the patch indices from locate are used here; the patch version computes the local
// parameters and scales again from u and w.
int SpBezPatch::getDifferentialVectors(double u, double w, double* out, int du, int dw) const
{
    if (!hasGrid()) {
        std::fill(out, out + 3 * (du + 1) * (dw + 1), 0.0);
        return 0;
    }
    int pu = 0, pw = 0;
    double lu, lw, su, sw;
    locate(u, w, &pu, &pw, &lu, &lw, &su, &sw);
    return getDifferentialVectorsPatch(pu, pw, u, w, out, du, dw);
}

// Fills out with derivatives by global u and w, u order outermost. For du = dw = 1 the order is
// point, Pw, Pu, Puw, at offsets 0, 3, 6 and 9, which getFrameData and others rely on.
int SpBezPatch::getDifferentialVectorsPatch(int pu, int pw, double u, double w, double* out, int du, int dw) const
{
    if (!hasGrid() || pu < 0 || pu >= npu || pw < 0 || pw >= npw) {
        std::fill(out, out + 3 * (du + 1) * (dw + 1), 0.0);
        return 0;
    }
    double lu, lw, su, sw;
    localOf(pu, pw, u, w, &lu, &lw, &su, &sw);
    pm_bezier_patch__derivatives(patchPoints(pu, pw), nu, nw, lu, lw, out, du, dw);
    // Orders above the degree are left out and the rows are packed to match: with nw = 3 and dw =
    // 3, dw2 is 2 and each row has three vectors, not four. A reader of out has to use the same
    // stride.
    const int du2 = std::min(du, nu - 1), dw2 = std::min(dw, nw - 1);
    // The evaluator differentiates by local parameters, so entry (i, j) is multiplied by su to the
    // i and sw to the j. For a u span of 0.25, su is 4 and the second u derivative grows by 16. A
    // short span has scale 0, which clears its derivatives while the point, with factor 1, stays.
    double fu = 1.0;
    for (int i = 0; i <= du2; ++i) {
        double fw = 1.0;
        for (int j = 0; j <= dw2; ++j) {
            double* v = out + 3 * (i * (dw2 + 1) + j);
            for (int c = 0; c < 3; ++c)
                v[c] *= fu * fw;
            fw *= sw;
        }
        fu *= su;
    }
    return 1;
}

int SpBezPatch::getNormalVector(double u, double w, SpCoord3& out) const
{
    if (!hasGrid()) {
        out.set(0.0, 0.0, 0.0);
        return -1;
    }
    int pu = 0, pw = 0;
    double lu, lw, su, sw;
    locate(u, w, &pu, &pw, &lu, &lw, &su, &sw);
    return getNormalVectorPatch(pu, pw, u, w, out);
}

// Returns 1 with the unit normal, or -1 with a zero vector for a missing grid, a patch index out
// of range, or a place where the evaluator finds no normal. The scales are not needed, because
// positive factors on Pu and Pw do not turn their cross product.
int SpBezPatch::getNormalVectorPatch(int pu, int pw, double u, double w, SpCoord3& out) const
{
    if (!hasGrid() || pu < 0 || pu >= npu || pw < 0 || pw >= npw) {
        out.set(0.0, 0.0, 0.0);
        return -1;
    }
    double lu, lw, su, sw;
    localOf(pu, pw, u, w, &lu, &lw, &su, &sw);
    if (pm_bezier_patch__unit_normal(patchPoints(pu, pw), nu, nw, lu, lw, out) != 1) {
        out.set(0.0, 0.0, 0.0);
        return -1;
    }
    return 1;
}

// Returns 0 or -1, unlike the point methods, where 1 means success. Tangents come back as unit
// vectors, so the speed of the parametrization is lost. Where a tangent vanishes, a substitute is
// derived from a neighbouring tangent or from the mixed derivative.
int SpBezPatch::getFrameData(double u, double w, SpCoord3& point, SpCoord3& uTangent, SpCoord3& wTangent,
                             SpCoord3& normal) const
{
    if (!hasGrid()) {
        point.set(0.0, 0.0, 0.0);
        uTangent = wTangent = normal = point;
        return -1;
    }
    int edge = 0;
    // The navel flags mark collapsed edges in the order w = 0, w = 1, u = 0, u = 1. The comparison
    // is with 0 and 1 themselves, so the parameters are taken to run over the unit square. At a
    // corner of two collapsed edges the w edge wins.
    if (navel[0] != 0 && std::fabs(w) < kOnEdge) {
        edge = 1;
    } else if (navel[1] != 0 && std::fabs(w - 1.0) < kOnEdge) {
        edge = 2;
    } else if (navel[2] != 0 && std::fabs(u) < kOnEdge) {
        edge = 3;
    } else if (navel[3] != 0 && std::fabs(u - 1.0) < kOnEdge) {
        edge = 4;
    }
    double d[12];
    getDifferentialVectors(u, w, d, 1, 1);
    point.set(d);
    uTangent.set(d + 6);
    wTangent.set(d + 3);
    // The lengths returned by the normalization are the sizes of the derivatives before scaling;
    // they decide below which tangents really exist.
    const double lu = pm_vector__normalize(uTangent);
    const double lw = pm_vector__normalize(wTangent);
    if (edge != 0) {
        // A collapsed edge: the tangent along it vanishes; borrow it from beside the edge.
        double e[12];
        SpCoord3 c;
        if (edge <= 2) {
            getDifferentialVectors(0.5, edge == 1 ? w + kOffEdge : w - kOffEdge, e, 1, 1);
            c.set(e + 6);
        } else {
            getDifferentialVectors(edge == 3 ? u + kOffEdge : u - kOffEdge, 0.5, e, 1, 1);
            c.set(e + 3);
        }
        unitOrZero(c, kPmVanishingDerivative);
        if (edge <= 2) {
            // The borrowed tangent c only fixes the plane. The missing tangent is then rebuilt at
            // right angles to the one that exists, so the three vectors are orthonormal. If c and
            // the existing tangent are parallel, the normal and the rebuilt tangent become zero,
            // and the result is still 0.
            normal = cross(c, wTangent);
            unitOrZero(normal, kPmParallelTol);
            uTangent = cross(wTangent, normal);
            unitOrZero(uTangent, kPmParallelTol);
        } else {
            normal = cross(uTangent, c);
            unitOrZero(normal, kPmParallelTol);
            wTangent = cross(normal, uTangent);
            unitOrZero(wTangent, kPmParallelTol);
        }
        return 0;
    }
    // Outside flagged edges a single derivative can still vanish. The mixed derivative Puw then
    // stands in for it, as it tells how the vanished derivative begins to grow along the other
    // parameter. With both derivatives gone there is no frame.
    const bool noU = std::fabs(lu) <= kPmVanishingDerivative, noW = std::fabs(lw) <= kPmVanishingDerivative;
    if (noU && noW)
        return -1;
    if (noU || noW) {
        SpCoord3 twist(d[9], d[10], d[11]);
        if (pm_vector__normalize(twist) <= kPmVanishingDerivative)
            return 0;
        SpCoord3 n = noU ? cross(wTangent, twist) : cross(uTangent, twist);
        if (pm_vector__normalize(n) <= kPmParallelTol)
            return -1;
        normal = n;
        if (noU) {
            uTangent = cross(wTangent, normal);
            pm_vector__normalize(uTangent);
        } else {
            wTangent = cross(uTangent, normal);
            pm_vector__normalize(wTangent);
        }
        return 0;
    }
    normal = cross(uTangent, wTangent);
    pm_vector__normalize(normal);
    return 0;
}

// Gives the two principal curvatures as radius, centre and unit direction from the surface point
// towards the centre, so radius, centre and direction need room for two entries each.
int SpBezPatch::getCurvatureVector(double u, double w, double* radius, SpCoord3* centre, SpCoord3* direction) const
{
    if (!hasGrid())
        return -1;
    double p[3];
    getDifferentialVectors(u, w, p, 0, 0);
    // The curvature work takes parameters clamped to the unit square, so a value just outside
    // through rounding is read as the edge.
    const SpPatchCurvature work(*this, std::clamp(u, 0.0, 1.0), std::clamp(w, 0.0, 1.0), 0);
    if (work.status() == -1)
        return -1;
    int status[2];
    double normal[3], centres[6], radii[2], directions[6];
    pm_bezier_patch__principal_curvatures(nu, nw, work.coefficients(), work.localU(), work.localW(), status, normal,
                                          centres, radii, directions);
    for (int k = 0; k < 2; ++k) {
        // A curvature without a usable centre is encoded as radius 0, the surface point as centre
        // and a zero direction. Callers have to read radius 0 as "none", not as a sharp bend. The
        // two curvatures are judged separately, so one may be missing and the other present.
        if (status[k] != 0) {
            radius[k] = 0.0;
            centre[k].set(p);
            direction[k].set(0.0, 0.0, 0.0);
            continue;
        }
        radius[k] = radii[k];
        centre[k].set(centres + 3 * k);
        double d[3];
        pm_vector__unit_direction(p, centres + 3 * k, d);
        direction[k].set(d);
    }
    return 0;
}

// Selector 1 is passed on as 1 and every other value as 0. The return value is -1 only without a
// grid or when the curvature setup fails; a missing curvature returns 0 with the same radius 0
// encoding as getCurvatureVector.
int SpBezPatch::getMaxCurvatureVector(int selector, double u, double w, double* radius, SpCoord3& centre,
                                      SpCoord3& direction) const
{
    if (!hasGrid())
        return -1;
    const SpPatchCurvature work(*this, std::clamp(u, 0.0, 1.0), std::clamp(w, 0.0, 1.0), 0);
    if (work.status() == -1)
        return -1;
    int status = -1;
    double point[3] = {0, 0, 0}, c[3], n[3], r = 0.0;
    pm_bezier_patch__direction_curvature(selector == 1 ? 1 : 0, nu, nw, work.coefficients(), work.localU(),
                                         work.localW(), &status, point, c, n, &r);
    if (status != 0) {
        double p[3];
        getDifferentialVectors(u, w, p, 0, 0);
        *radius = 0.0;
        centre.set(p);
        direction.set(0.0, 0.0, 0.0);
        return 0;
    }
    *radius = r;
    centre.set(c);
    double d[3];
    pm_vector__unit_direction(point, c, d);
    direction.set(d);
    return 0;
}

int SpBezPatch::frenetFrame(double u, double w, SpCoord3& point, SpCoord3& uTangent, SpCoord3& wTangent,
                            SpCoord3& normal, double* radius, SpCoord3* centre, SpCoord3* direction) const
{
    // Without a frame the curvature is not computed, and radius, centre and direction keep the
    // caller's values.
    const int frame = getFrameData(u, w, point, uTangent, wTangent, normal);
    if (frame != 0)
        return frame;
    return getCurvatureVector(u, w, radius, centre, direction);
}

// Returns 1 with the nearest point, or -1 if none was found or the choice is undecided. The patch
// search writes its hit to the outputs before the edges are tried, so after -1 they may hold a
// rejected answer.
int SpBezPatch::getNearestPointOfPatch(const SpCoord3& p, double* u, double* w, SpCoord3& nearest, double tol,
                                       int withEdges) const
{
    if (!hasGrid())
        return -1;
    double uw[2], found[3];
    bool have = false;
    double best = 0.0;
    if (pm_bezier_patch__nearest_point(points.data, nu, nw, npu, npw, uknots.data, wknots.data, tol, p, 0, 0.0, uw,
                                       found) == 1) {
        have = true;
        best = pm_vector__distance(p, found);
        *u = uw[0];
        *w = uw[1];
        nearest.set(found);
    }
    if (!have && withEdges == 0)
        return -1;
    double bu = have ? uw[0] : 0.0, bw = have ? uw[1] : 0.0;
    SpCoord3 bestPoint = nearest;
    if (withEdges != 0) {
        for (int r = 0; r < 2; ++r) {
            for (int e = 0; e < 2; ++e) {
                // Index r = 0 fixes u, whose flags are navel[2] and navel[3]; r = 1 fixes w with
                // navel[0] and navel[1]. A collapsed edge is a single point, which gives no curve
                // to search.
                if (navel[r == 0 ? 2 + e : e] != 0)
                    continue;
                SpBezier edge;
                getIsoCurve(edge, r, e);
                double s = 0.0;
                SpCoord3 q;
                if (edge.getNearestPointOfCurve(p, &s, q) != 1)
                    continue;
                const double d = p.distance(q);
                // The first hit is taken outright; later ones must win by more than tol. With tol
                // = 0.01 and best = 5.0, an edge point at 4.8 takes over, one at 5.1 is ignored,
                // and one at 4.995 ends the search with -1.
                if (!have || (best > d && tol < std::fabs(d - best))) {
                    have = true;
                    best = d;
                    bu = r == 0 ? e : s;
                    bw = r == 0 ? s : e;
                    bestPoint = q;
                }
                // An edge point nearer by no more than tol leaves the question open.
                if (best > d)
                    return -1;
            }
        }
    }
    if (!have)
        return -1;
    *u = bu;
    *w = bw;
    nearest = bestPoint;
    return 1;
}

// Returns 1 with count points, 3 when more than ten qualify, and -1 when there are none. On 3 the
// first ten are already stored and count is 10. The out array needs room for ten points; the two
// parameter arrays are resized here.
int SpBezPatch::getNearestPointOfPatchMany(const SpCoord3& p, int* count, SpArrayD& uValues, SpArrayD& wValues,
                                           SpCoord3* out, double tol) const
{
    struct Candidate {
        double u, w;
        SpCoord3 point;
    };
    std::vector<Candidate> list;
    double best = 0.0;
    int result = -1;
    *count = 0;
    if (!hasGrid())
        return -1;
    {
        int n = 0;
        double uw[2 * kNearestManyRoom], pts[3 * kNearestManyRoom];
        const int status = pm_bezier_patch__nearest_points_many(points.data, nu, nw, npu, npw, uknots.data, wknots.data,
                                                                tol, p, 0, 0.0, &n, uw, pts);
        // An overflowing search (3) is no answer: the edges may still give one.
        if (status == 1 && n > 0) {
            result = 1;
            for (int i = 0; i < n; ++i) {
                SpCoord3 q(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
                const double d = p.distance(q);
                if (list.empty() || d < best)
                    best = d;
                list.push_back({uw[2 * i], uw[2 * i + 1], q});
            }
        }
    }
    for (int r = 0; r < 2; ++r) {
        for (int e = 0; e < 2; ++e) {
            if (navel[r == 0 ? 2 + e : e] != 0)
                continue;
            SpBezier edge;
            getIsoCurve(edge, r, e);
            int n = 0;
            double ts[30], d = 0.0;
            SpCoord3 feet[30];
            if (edge.getNearestPointOfCurveMany(p, &n, ts, feet, &d) != 0 || n < 1)
                continue;
            // An edge replaces the whole list only when it is nearer by more than tol. Edge feet
            // at about the same distance as the patch hits are dropped, not added.
            if (result == 1 && !(best > d && tol < std::fabs(d - best)))
                continue;
            result = 1;
            best = d;
            list.clear();
            for (int i = 0; i < n; ++i) {
                list.push_back(
                    {r == 0 ? static_cast<double>(e) : ts[i], r == 0 ? ts[i] : static_cast<double>(e), feet[i]});
            }
        }
    }
    if (result != 1)
        return -1;
    uValues.resize(kManyRoom);
    wValues.resize(kManyRoom);
    for (const Candidate& c : list) {
        // The list may hold patch hits at differing distances. With best = 2.0 and tol = 0.01, one
        // at 2.005 stays and one at 2.02 goes.
        if (!(p.distance(c.point) < best + tol))
            continue;
        bool repeat = false;
        for (int i = 0; i < *count; ++i) {
            // Both parameters have to agree for a repeat. A point of a closed surface reached at u
            // = 0 and again at u = 1 is therefore reported twice.
            if (std::fabs(uValues[i] - c.u) < kSameParameter && std::fabs(wValues[i] - c.w) < kSameParameter) {
                repeat = true;
            }
        }
        if (repeat)
            continue;
        if (*count == kManyRoom)
            return 3;
        uValues[*count] = c.u;
        wValues[*count] = c.w;
        out[*count] = c.point;
        ++*count;
    }
    return 1;
}

// A bound limits the search to points nearer than it, and each hit becomes the bound for what
// follows. With bound 10, a patch hit at 4 and a knot line point at 3.5, the latter is returned.
// If nothing is found the result is -1 and uw and nearest stay untouched.
int SpBezPatch::getNearestPoint(double tol, const double* p, int hasBound, double bound, double* uw,
                                double* nearest) const
{
    if (!hasGrid())
        return -1;
    if (hasBound == 0)
        bound = 0.0;
    int result = -1;
    double found[3], at[2];
    if (pm_bezier_patch__nearest_point(points.data, nu, nw, npu, npw, uknots.data, wknots.data, tol, p, hasBound, bound,
                                       at, found) == 1) {
        result = 1;
        hasBound = 1;
        bound = pm_vector__distance(p, found);
        uw[0] = at[0];
        uw[1] = at[1];
        std::copy(found, found + 3, nearest);
    }
    for (int r = 0; r < 2; ++r) {
        const int n = r == 0 ? npu : npw;
        const double* k = r == 0 ? uknots.data : wknots.data;
        // Tries the inner knot lines as well as the outer edges. The surface may have a crease
        // there, and a nearest point on a crease need not be a perpendicular foot in either
        // neighbouring patch.
        for (int i = 0; i <= n; ++i) {
            SpBezier line;
            getIsoCurve(line, r, k[i]);
            double s = 0.0, q[3];
            if (line.getNearestPoint(tol, p, hasBound, bound, &s, q) != 1)
                continue;
            const double d = pm_vector__distance(p, q);
            // On equal distance the earlier hit stays, so patch hits win over knot lines and u
            // lines over w lines.
            if (hasBound != 0 && !(bound > d))
                continue;
            result = 1;
            hasBound = 1;
            bound = d;
            uw[0] = r == 0 ? k[i] : s;
            uw[1] = r == 0 ? s : k[i];
            std::copy(q, q + 3, nearest);
        }
    }
    return result;
}
