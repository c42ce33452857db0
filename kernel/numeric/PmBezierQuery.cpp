// A cubic segment in power form against a line or a plane.
#include "kernel/numeric/PmBezierQuery.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmBicubic.h"
#include "kernel/numeric/PmLevels.h"
#include "kernel/numeric/PmNumVector.h"
#include "kernel/numeric/PmRelation.h"

#include <algorithm>
#include <cmath>

namespace {

// Two parameters closer than this are one candidate.
constexpr double kSameParameter = 1e-10;

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void copy3(const double* a, double* b)
{
    for (int i = 0; i < 3; ++i)
        b[i] = a[i];
}
void cross3(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// True when a value of list (count entries) lies within kSameParameter of t.
bool listHolds(const double* list, int count, double t)
{
    for (int i = 0; i < count; ++i) {
        if (std::fabs(list[i] - t) < kSameParameter)
            return true;
    }
    return false;
}

// Shape class of the segment and the relation of its axis to dir (-9 for a twisted segment).
int shapeRelation(const double* c, const double* dir, int& shape)
{
    double axis[3] = {0, 0, 0}, base[3];
    pm_bezier__shape_class(c, shape, axis, base);
    // Stays in place for a twisted segment, whose axis is not set, and matches none of the codes
    // the callers test.
    int relation = -9;
    if (shape != 0)
        pm_vector__direction_relation(axis, dir, relation);
    return relation;
}

} // namespace

// The coefficients are four vectors, constant term first, evaluated by nested multiplication for
// each coordinate.
int pm_bezier__eval_power(const double* c, const double& t, double* point)
{
    for (int k = 0; k < 3; ++k) {
        point[k] = ((c[9 + k] * t + c[6 + k]) * t + c[3 + k]) * t + c[k];
    }
    return 0;
}

// Looks only at the three non-constant coefficient vectors: 1 when they share one direction
// (straight), 2 when they lie in a plane, 0 otherwise. The meaning of axis follows the class: the
// line's unit direction for 1, the plane's unit normal for 2. For 0 neither axis nor base is
// written.
int pm_bezier__shape_class(const double* c, int& cls, double* axis, double* base)
{
    const double* c1 = c + 3;
    const double* c2 = c + 6;
    const double* c3 = c + 9;
    int flag = 1;
    double rowFactor[3], colFactor[3];
    pm_matrix__rank_one_split(c1, 3, 3, flag, rowFactor, colFactor);
    if (flag == 0) {
        cls = 1;
        const double l = std::sqrt(dot(colFactor, colFactor));
        for (int k = 0; k < 3; ++k)
            axis[k] = l > 0.0 ? colFactor[k] / l : 0.0;
        copy3(c, base);
        return 0;
    }
    const double products[6] = {c1[0] * c2[1] * c3[2], c1[0] * c3[1] * c2[2], c2[0] * c1[1] * c3[2],
                                c2[0] * c3[1] * c1[2], c3[0] * c1[1] * c2[2], c3[0] * c2[1] * c1[2]};
    const double det = products[0] - products[1] - products[2] + products[3] + products[4] - products[5];
    // The determinant is judged against its largest product, but with a floor of 1, so for small
    // coefficients the test is absolute.
    double scale = 1.0;
    for (double p : products)
        scale = std::max(scale, std::fabs(p));
    const double eps = pm_num__constants().epsilon;
    if (std::fabs(det) / scale >= eps / 100.0) {
        cls = 0;
        return 0;
    }
    cls = 2;
    double normal[3];
    cross3(c1, c2, normal);
    // One pair of coefficients may be dependent although the segment is planar. With a zero t^2
    // vector the first two cross products both vanish and only the t and t^3 vectors give the
    // normal.
    if (std::sqrt(dot(normal, normal)) < eps)
        cross3(c2, c3, normal);
    if (std::sqrt(dot(normal, normal)) < eps)
        cross3(c1, c3, normal);
    const double l = std::sqrt(dot(normal, normal));
    for (int k = 0; k < 3; ++k)
        axis[k] = l > 0.0 ? normal[k] / l : 0.0;
    copy3(c, base);
    return 0;
}

// Finds where the squared distance to the line is stationary, adds the two segment ends, and sorts
// these candidates by distance into crossings and near approaches. p0 and p1 must differ, since
// the squared length of their difference is a divisor. Near approaches can include local maxima of
// the distance.
int pm_bezier__cross_line(const double* p0, const double* p1, const double* c, const double& t0, const double& t1,
                          int& shape, int& caseCode, int& nearCount, int& crossCount, double* nearDist,
                          double* nearCurve, double* nearFoot, double* nearVec, double* crossPoints, double* nearT,
                          double* nearU, double* crossT, double* crossU)
{
    double d[3];
    pm_vector__difference_n(3, p1, p0, d);
    const double dd = dot(d, d);

    auto addCrossing = [&](const double* point, const double* foot, double t, double u) {
        // Entries beyond the room are dropped, so the count never exceeds what the caller's arrays
        // must hold.
        if (crossCount >= kCrossLineRoom)
            return;
        // The stored point lies midway between curve and line, at most half the tolerance from
        // either.
        for (int k = 0; k < 3; ++k)
            crossPoints[3 * crossCount + k] = (point[k] + foot[k]) / 2.0;
        crossT[crossCount] = t;
        crossU[crossCount] = u;
        ++crossCount;
    };
    auto addNear = [&](const double* point, const double* foot, double dist, double t, double u) {
        if (nearCount >= kNearLineRoom)
            return;
        nearDist[nearCount] = dist;
        nearT[nearCount] = t;
        nearU[nearCount] = u;
        copy3(point, nearCurve + 3 * nearCount);
        copy3(foot, nearFoot + 3 * nearCount);
        pm_vector__difference_n(3, point, foot, nearVec + 3 * nearCount);
        ++nearCount;
    };
    // Foot of C(t) on the line with its parameter and distance.
    auto project = [&](double t, double* point, double* foot, double& dist, double& u) {
        pm_bezier__eval_power(c, t, point);
        double w[3];
        pm_vector__difference_n(3, point, p0, w);
        // u is measured in units of p1 - p0: 0 at p0 and 1 at p1, with no limit to that range.
        u = dot(w, d) / dd;
        for (int k = 0; k < 3; ++k)
            foot[k] = p0[k] + u * d[k];
        double gap[3];
        pm_vector__difference_n(3, point, foot, gap);
        dist = std::sqrt(dot(gap, gap));
    };

    pm_levels__run([&](double tol) {
        // Results are cleared on entry, so another call with a different tolerance starts afresh
        // instead of appending. The returned flag says whether a crossing was found.
        caseCode = 0;
        nearCount = 0;
        crossCount = 0;
        const int relation = shapeRelation(c, d, shape);
        // The tests read relation 2 as parallel and 1 as perpendicular. For a planar segment the
        // axis is the normal, so relation 2 there means that the line stands upright on the
        // segment's plane.
        const bool parallel = shape == 1 && relation == 2;
        if (shape == 1 && relation == 1)
            caseCode = 3;
        if (shape == 2 && relation == 2)
            caseCode = 1;
        if (shape == 2 && relation == 1)
            caseCode = 2;
        double point[3], foot[3], dist = 0.0, u = 0.0;
        // The distance is constant here and its derivative vanishes identically, so root finding
        // has nothing to isolate. The two ends represent the whole segment, and testing the first
        // decides for both.
        if (parallel) {
            project(t0, point, foot, dist, u);
            if (dist < tol) {
                caseCode = 5;
                // Passing the foot twice puts the stored point on the line itself.
                addCrossing(foot, foot, t0, u);
                project(t1, point, foot, dist, u);
                addCrossing(foot, foot, t1, u);
            } else {
                caseCode = 4;
                addNear(point, foot, dist, t0, u);
                project(t1, point, foot, dist, u);
                addNear(point, foot, dist, t1, u);
            }
            return crossCount > 0;
        }
        // Offsets of the coefficient vectors from the line, perpendicular to D.
        double x[4][3];
        for (int i = 0; i < 4; ++i) {
            double v[3];
            copy3(c + 3 * i, v);
            // Only the constant term is a position and needs p0 taken off; the others are
            // direction vectors.
            if (i == 0)
                pm_vector__difference_n(3, c, p0, v);
            const double s = dot(v, d) / dd;
            for (int k = 0; k < 3; ++k)
                x[i][k] = v[k] - s * d[k];
        }
        const double* c1 = c + 3;
        const double* c2 = c + 6;
        const double* c3 = c + 9;
        // Half the derivative of the squared distance, lowest power first: C'(t) dotted with the
        // perpendicular offset. For the x axis and C(t) = (t, t^2, 1) only the t^3 entry remains,
        // 2, matching half the derivative of 1 + t^4. A crossing has distance zero, hence a
        // minimum, so it is a root as well.
        double poly[6] = {
            dot(c1, x[0]),
            2.0 * dot(c2, x[0]) + dot(c1, x[1]),
            3.0 * dot(c3, x[0]) + 2.0 * dot(c2, x[1]) + dot(c1, x[2]),
            3.0 * dot(c3, x[1]) + 2.0 * dot(c2, x[2]) + dot(c1, x[3]),
            3.0 * dot(c3, x[2]) + 2.0 * dot(c2, x[3]),
            3.0 * dot(c3, x[3]),
        };
        // Two extra slots leave room for both segment ends.
        double cand[kRootFinderMaxRoots + 2], extrema[kRootFinderMaxRoots];
        int rootCount = 0, extremumCount = 0;
        pm_polynomial__roots_and_extrema_in_interval(poly, 6, t0, t1, rootCount, cand, extremumCount, extrema);
        int n = rootCount;
        // The nearest point may be an end where the derivative is not zero, so the ends join
        // unless a root already stands there.
        if (!listHolds(cand, rootCount, t0))
            cand[n++] = t0;
        if (!listHolds(cand, rootCount, t1))
            cand[n++] = t1;
        for (int i = 0; i < n; ++i) {
            project(cand[i], point, foot, dist, u);
            if (dist < tol) {
                addCrossing(point, foot, cand[i], u);
            } else {
                addNear(point, foot, dist, cand[i], u);
            }
        }
        return crossCount > 0;
    });
    return 0;
}

int pm_bezier__cross_plane(const double* p0, const double* n, const double* c, const double& t0, const double& t1,
                           int& shape, int& caseCode, int& nearCount, int& crossCount, double* nearDist,
                           double* nearCurve, double* nearFoot, double* nearVec, double* crossPoints, double* nearT,
                           double* crossT)
{
    const double nn = dot(n, n);

    auto addCrossing = [&](const double* point, const double* foot, double t) {
        if (crossCount >= kCrossPlaneRoom)
            return;
        for (int k = 0; k < 3; ++k)
            crossPoints[3 * crossCount + k] = (point[k] + foot[k]) / 2.0;
        crossT[crossCount] = t;
        ++crossCount;
    };
    auto project = [&](double t, double* point, double* foot, double& dist) {
        pm_bezier__eval_power(c, t, point);
        double w[3];
        pm_vector__difference_n(3, point, p0, w);
        // Dividing by the squared length allows any length of n: for n = (0, 0, 2) and an offset
        // of 3 along z, h is 1.5 and the foot moves down by 3.
        const double h = dot(n, w) / nn;
        for (int k = 0; k < 3; ++k)
            foot[k] = point[k] - h * n[k];
        double gap[3];
        pm_vector__difference_n(3, foot, point, gap);
        dist = std::sqrt(dot(gap, gap));
    };
    // A candidate: a crossing below the tolerance, else a near approach.
    auto candidate = [&](double t, double tol) {
        double point[3], foot[3], dist = 0.0;
        project(t, point, foot, dist);
        if (dist < tol) {
            addCrossing(point, foot, t);
        } else if (nearCount < kNearPlaneRoom) {
            nearDist[nearCount] = dist;
            nearT[nearCount] = t;
            copy3(point, nearCurve + 3 * nearCount);
            copy3(foot, nearFoot + 3 * nearCount);
            // The operands are in the opposite order to the line routine's, so this vector runs
            // the other way between curve and foot.
            pm_vector__difference_n(3, foot, point, nearVec + 3 * nearCount);
            ++nearCount;
        }
    };

    pm_levels__run([&](double tol) {
        caseCode = 0;
        nearCount = 0;
        crossCount = 0;
        const int relation = shapeRelation(c, n, shape);
        if (shape == 1 && relation == 1)
            caseCode = 1;
        if (shape == 1 && relation == 2)
            caseCode = 2;
        if (shape == 2 && relation == 2)
            caseCode = 3;
        if (shape == 2 && relation == 1)
            caseCode = 4;
        // A straight segment perpendicular to the normal, or a planar one sharing it, keeps a
        // constant height, so one sample at t0 stands for all of it. Code 5 replaces 1 or 3 when
        // that height is within the tolerance.
        const bool parallel = caseCode == 1 || caseCode == 3;
        if (parallel) {
            double point[3], foot[3], dist = 0.0;
            project(t0, point, foot, dist);
            if (dist < tol)
                caseCode = 5;
            candidate(t0, tol);
            return crossCount > 0;
        }
        double w0[3];
        pm_vector__difference_n(3, c, p0, w0);
        // A cubic padded with two zero coefficients to the six that the root finder is given here,
        // as in the line routine.
        double poly[6] = {dot(n, w0), dot(n, c + 3), dot(n, c + 6), dot(n, c + 9), 0.0, 0.0};
        double roots[kRootFinderMaxRoots], cand[kRootFinderMaxRoots + 2];
        int rootCount = 0, extremumCount = 0;
        // Unlike in the line routine, the extrema go into cand and the roots are kept apart.
        pm_polynomial__roots_and_extrema_in_interval(poly, 6, t0, t1, rootCount, roots, extremumCount, cand);
        int count = extremumCount;
        if (!listHolds(cand, extremumCount, t0))
            cand[count++] = t0;
        if (!listHolds(cand, extremumCount, t1))
            cand[count++] = t1;
        for (int i = 0; i < count; ++i)
            candidate(cand[i], tol);
        // Roots come after the candidates, so the crossings are not in parameter order. They are
        // added without a distance test.
        for (int i = 0; i < rootCount; ++i) {
            if (crossCount >= kCrossPlaneRoom)
                break;
            // Where the curve touches the plane, root and extremum coincide: height (t - 0.5)^2
            // yields 0.5 twice. The candidate pass has already stored it, and this check keeps it
            // from being listed again.
            if (listHolds(crossT, crossCount, roots[i]))
                continue;
            double point[3], foot[3], dist = 0.0;
            project(roots[i], point, foot, dist);
            addCrossing(point, foot, roots[i]);
        }
        return crossCount > 0;
    });
    return 0;
}
