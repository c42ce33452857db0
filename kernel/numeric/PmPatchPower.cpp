// Power-form patches and curves: evaluation, curvature, acceleration and merging.
#include "kernel/numeric/PmPatchPower.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmBezierFit.h"
#include "kernel/numeric/PmBicubic.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmPolynomial.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Coefficient magnitudes below this count as zero in the curvature equation.
constexpr double kNegligible = 1e-12;
// Orders count coefficients, so 16 allows powers up to 15. The stack buffers in this file are
// sized by it, which is why the entry points cap the orders before filling them.
constexpr int kMaxOrder = 16;
// Each pass shortens the sequence by two, so all seven run only for 15 or more values. The ten
// iterates kept by the crossing search go 10, 8, 6, 4, 2 and stop after four.
constexpr int kAitkenPasses = 7;
constexpr double kAitkenFlat = 1e-14;
constexpr double kSameValue = 1e-8;
// Also the step size at which the crossing iteration counts as converged, so changing it moves
// both the merging and the stopping test.
constexpr double kSameSolution = 1e-10;
// A crossing polynomial whose largest coefficient is below this is flat: no crossing to find.
constexpr double kFlatPolynomial = 1e-10;
// Parameter: on a closed direction a crossing this close to 1 is the seam's 0.
constexpr double kSeamParam = 1e-10;

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// c must not overlap a or b, because its components are written while the inputs are still being
// read.
void cross(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}
double length(const double* a)
{
    return std::sqrt(dot(a, a));
}

// The record from coefficients at row stride `stride` (nu for dense rows, 7 for seven-point).
void evalRecord(int nu, int nw, const double* a, int stride, double u, double w, double* r)
{
    double pu[kMaxOrder + 1], pw[kMaxOrder + 1];
    pu[0] = pw[0] = 1.0;
    for (int i = 1; i <= kMaxOrder; ++i) {
        pu[i] = pu[i - 1] * u;
        pw[i] = pw[i - 1] * w;
    }
    // The terms below are added up, so the record has to start at zero; with no coefficients it
    // stays zero.
    std::fill(r, r + 18, 0.0);
    for (int j = 0; j < nw; ++j) {
        for (int i = 0; i < nu; ++i) {
            // stride counts points, not doubles. With stride 7, i = 1 and j = 2 the coefficient
            // starts at 3 * 15 = 45.
            const double* c = a + 3 * (j * stride + i);
            // d^p/du^p of u^i = i!/(i-p)! u^(i-p).
            const double s = pu[i] * pw[j];
            // The conditions on i and j drop the terms that differentiate to zero and also keep
            // the power tables from being read at a negative index.
            const double su = i >= 1 ? i * pu[i - 1] * pw[j] : 0.0;
            const double sw = j >= 1 ? j * pu[i] * pw[j - 1] : 0.0;
            const double suu = i >= 2 ? i * (i - 1) * pu[i - 2] * pw[j] : 0.0;
            const double sww = j >= 2 ? j * (j - 1) * pu[i] * pw[j - 2] : 0.0;
            const double suw = i >= 1 && j >= 1 ? i * j * pu[i - 1] * pw[j - 1] : 0.0;
            // This order fixes the record offsets that the curvature code reads: Su at 3, Sw at 6,
            // Suu at 9, Sww at 12, Suw at 15.
            const double f[6] = {s, su, sw, suu, sww, suw};
            for (int k = 0; k < 6; ++k) {
                for (int q = 0; q < 3; ++q)
                    r[3 * k + q] += f[k] * c[q];
            }
        }
    }
}

// Merges entries of n-tuples (columns) within tol of each other, averaging into the last
// accepted match.
void mergeTuples(int* count, double** columns, int width, double tol)
{
    // Compaction happens in place. kept never exceeds i, so a write cannot destroy an entry that
    // has not been examined yet.
    int kept = 0;
    for (int i = 0; i < *count; ++i) {
        int match = -1;
        for (int k = 0; k < kept; ++k) {
            bool same = true;
            for (int c = 0; c < width; ++c) {
                // Written as a negated <= so that a NaN difference counts as no match; such an
                // entry is kept on its own.
                if (!(std::fabs(columns[c][k] - columns[c][i]) <= tol))
                    same = false;
            }
            if (same)
                match = k;
        }
        if (match >= 0) {
            for (int c = 0; c < width; ++c) {
                // The newcomer weighs as much as everything merged before it. With tol 1e-8 the
                // values 0, 4e-9, 8e-9 give 2e-9 and then 5e-9, not the mean 4e-9, so the result
                // depends on the input order.
                columns[c][match] = (columns[c][match] + columns[c][i]) / 2.0;
            }
        } else {
            for (int c = 0; c < width; ++c)
                columns[c][kept] = columns[c][i];
            ++kept;
        }
    }
    *count = kept;
}

} // namespace

int pm_bezier_patch__eval_power_derivs(int nu, int nw, const double* a, double u, double w, double* record)
{
    // nu is capped at the row width, since a larger i would read into the next row.
    evalRecord(std::min(nu, kPowerRowWidth), std::min(nw, kMaxOrder), a, kPowerRowWidth, u, w, record);
    return 0;
}

int pm_bezier_patch__eval_power_derivs_n(int nu, int nw, const double* a, double u, double w, double* record)
{
    // The stride stays the uncapped nu, so rows are still found correctly when the order itself is
    // cut to 16.
    evalRecord(std::min(nu, kMaxOrder), std::min(nw, kMaxOrder), a, nu, u, w, record);
    return 0;
}

int pm_bezier_patch__eval_power(int nu, int nw, const double* a, double u, double w, double* point)
{
    double r[18];
    pm_bezier_patch__eval_power_derivs(nu, nw, a, u, w, r);
    std::copy(r, r + 3, point);
    return 0;
}

int pm_bezier_patch__direction_curvature(int direction, int nu, int nw, const double* a, double u, double w,
                                         int* status, double* point, double* centre, double* normal, double* radius)
{
    *status = -1;
    double r[18];
    pm_bezier_patch__eval_power_derivs_n(nu, nw, a, u, w, r);
    double n[3];
    cross(r + 3, r + 6, n);
    const double len = length(n);
    // Su and Sw are parallel or one vanishes, so there is no usable normal; only the status has
    // been written at this point.
    if (len < pm_tolerance__get(0))
        return 0;
    std::copy(r, r + 3, point);
    for (double& v : n)
        v /= len;
    // Direction 1 takes Sw and Sww, any other value Su and Suu.
    const double* first = direction == 1 ? r + 6 : r + 3;
    const double* second = direction == 1 ? r + 12 : r + 9;
    // The normal curvature is k = n.S'' / S'.S'. For n = (1, 0, 0), S' = (0, 2, 0) and S'' = (-2,
    // 0, 0) this gives -2 / 4 = -0.5, hence radius 2, a centre at S - 2n and a reversed normal.
    const double v = dot(n, second), g = dot(first, first);
    if (std::max(std::fabs(v), std::fabs(g)) == 0.0 || g == 0.0)
        return 0; // EXACT
    const double k = v / g;
    std::copy(n, n + 3, normal);
    // Tested before the division: a nearly flat direction would give a huge radius and a
    // meaningless centre. The point and the unreversed normal are already valid here.
    if (std::fabs(k) < kNegligible) {
        *status = 1;
        return 0;
    }
    *radius = 1.0 / std::fabs(k);
    // Uses the signed k with the original n, so it does not depend on the reversal below.
    // Reversing n itself first would put the centre on the wrong side.
    for (int q = 0; q < 3; ++q)
        centre[q] = r[q] + n[q] / k;
    if (k < 0.0) {
        for (int q = 0; q < 3; ++q)
            normal[q] = -n[q];
    }
    *status = 0;
    return 0;
}

int pm_bezier_patch__principal_curvatures(int nu, int nw, const double* a, double u, double w, int* status,
                                          double* normal, double* centres, double* radii, double* directions)
{
    status[0] = status[1] = -1;
    const double eps = pm_tolerance__get(0);
    double r[18];
    pm_bezier_patch__eval_power_derivs_n(nu, nw, a, u, w, r);
    const double* su = r + 3;
    const double* sw = r + 6;
    double n[3];
    cross(su, sw, n);
    const double len = length(n);
    if (len < eps)
        return 0;
    for (int q = 0; q < 3; ++q)
        normal[q] = n[q] / len;
    const double lu = length(su), lw = length(sw);
    if (lu < eps || lw < eps)
        return 0;
    // The unit tangents serve as default directions; every later exit or skipped step leaves them
    // in place.
    for (int q = 0; q < 3; ++q) {
        directions[q] = su[q] / lu;
        directions[3 + q] = sw[q] / lw;
    }
    // Both curvatures count as vanishing until setCurvature proves otherwise, so the returns below
    // need no status of their own.
    status[0] = status[1] = 1;
    // Second fundamental form. The record stores Suw last, hence M at 15 and Nn at 12.
    const double L = dot(normal, r + 9), M = dot(normal, r + 15), Nn = dot(normal, r + 12);
    const double E = dot(su, su), F = dot(su, sw), G = dot(sw, sw);
    // Coefficients of det(II - k I) = 0 in k. With E = G = 1, F = M = 0, L = 2 and Nn = 0.5 they
    // are 1, -2.5, 1, with roots 2 and 0.5 and so radii 0.5 and 2.
    double qa = E * G - F * F, qb = 2 * F * M - E * Nn - G * L, qc = L * Nn - M * M;
    const double m = std::max({std::fabs(qa), std::fabs(qb), std::fabs(qc)});
    if (m < kNegligible)
        return 0;
    // Dividing by the largest magnitude leaves the roots unchanged and makes the zero test
    // relative to the size of the equation.
    for (double* v : {&qa, &qb, &qc}) {
        *v /= m;
        if (std::fabs(*v) < kNegligible)
            *v = 0.0;
    }
    int kind = 0;
    double k[2] = {0.0, 0.0};
    pm_polynomial__quadratic(qa, qb, qc, kind, k[0], k[1]);
    // ki must be non-zero. Its sign chooses the side of the surface for the centre while the
    // radius stays positive; normal is shared by both curvatures and is not reversed.
    auto setCurvature = [&](int i, double ki) {
        status[i] = 0;
        radii[i] = 1.0 / std::fabs(ki);
        for (int q = 0; q < 3; ++q)
            centres[3 * i + q] = r[q] + normal[q] / ki;
    };
    // A single or double root means equal curvature in both directions, so both entries receive
    // the same centre and radius.
    if (kind == 1 || kind == 3) {
        if (std::fabs(k[0]) < eps)
            return 0;
        k[1] = k[0];
        setCurvature(0, k[0]);
        setCurvature(1, k[0]);
    } else if (kind == 2) {
        // The two roots are judged separately. One that is cleared to zero keeps status 1, yet its
        // direction is still computed below with k = 0.
        for (int i = 0; i < 2; ++i) {
            if (std::fabs(k[i]) >= eps / 100.0) {
                setCurvature(i, k[i]);
            } else {
                k[i] = 0.0;
            }
        }
        if (k[0] == 0.0 && k[1] == 0.0)
            return 0; // EXACT: both cleared above
    } else {
        return 0;
    }
    // A and B are the sums of the two rows of (II - k I)(du, dw) = 0; with du = 1 this gives dw =
    // -A / B. In the example above k = 2 gives A = 0, B = -1.5 and the direction Su, while k = 0.5
    // gives B = 0 and entry 1 keeps the Sw tangent.
    for (int i = 0; i < 2; ++i) {
        const double A = (L + M) - (E + F) * k[i];
        const double B = (M + Nn) - (F + G) * k[i];
        if (std::fabs(B) < kNegligible)
            continue;
        double d[3];
        for (int q = 0; q < 3; ++q)
            d[q] = su[q] - A / B * sw[q];
        const double dl = length(d);
        if (dl > 0.0) {
            for (int q = 0; q < 3; ++q)
                directions[3 * i + q] = d[q] / dl;
        }
    }
    return 0;
}

double pm_polynomial__horner(const double* c, int n, double x)
{
    double v = 0.0;
    // Runs from the highest coefficient down. For c = {1, 2, 3} and x = 2, v becomes 3, 8, 17; n =
    // 0 returns 0.
    for (int i = n - 1; i >= 0; --i)
        v = v * x + c[i];
    return v;
}

int pm_num__accelerate_sequence(int n, const double* x, double* out)
{
    if (n < 3)
        return 0;
    std::vector<double> y(x, x + n), next;
    // A pass needs three values, so the loop ends with one or two left and y is never empty when
    // its last element is read.
    for (int pass = 0; pass < kAitkenPasses && y.size() >= 3; ++pass) {
        next.clear();
        for (size_t i = 2; i < y.size(); ++i) {
            const double d = y[i] - 2.0 * y[i - 1] + y[i - 2];
            // Removes the error of a linearly converging sequence: 1, 1.5, 1.75 has d = -0.25 and
            // gives 1.75 + 0.0625 / 0.25 = 2. When d is nearly zero the term is taken as it is,
            // which avoids dividing by it.
            next.push_back(std::fabs(d) < kAitkenFlat ? y[i] : y[i] - (y[i] - y[i - 1]) * (y[i] - y[i - 1]) / d);
        }
        y.swap(next);
    }
    *out = y.back();
    return 0;
}

int pm_num__merge_close_values(int* count, double* values)
{
    double* columns[1] = {values};
    mergeTuples(count, columns, 1, kSameValue);
    return 0;
}

int pm_num__merge_close_pairs(int* count, double* u, double* w)
{
    // Both columns must agree for a merge, so (0.5, 0) and (0.5, 1) remain two entries.
    double* columns[2] = {u, w};
    mergeTuples(count, columns, 2, kSameValue);
    return 0;
}

int pm_surf__add_unique_solution(int* count, double* u, double* w, double* t)
{
    double* columns[3] = {u, w, t};
    mergeTuples(count, columns, 3, kSameSolution);
    return 0;
}

int pm_surf__eval_clamped(const double* c, int segments, const double* knots, double* t, double* out)
{
    *t = std::clamp(*t, 0.0, 1.0);
    std::fill(out, out + 9, 0.0);
    for (int s = 0; s < segments; ++s) {
        // Spans are closed at both ends and the search stops at the first hit, so a t on a shared
        // knot is evaluated in the earlier segment.
        if (!(*t >= knots[s] && *t <= knots[s + 1]))
            continue;
        const double* a = c + 12 * s;
        // The coefficients are in the global parameter, so the start of the span is not
        // subtracted.
        const double x = *t;
        for (int q = 0; q < 3; ++q) {
            out[q] = ((a[9 + q] * x + a[6 + q]) * x + a[3 + q]) * x + a[q];
            out[3 + q] = (3.0 * a[9 + q] * x + 2.0 * a[6 + q]) * x + a[3 + q];
            out[6 + q] = 6.0 * a[9 + q] * x + 2.0 * a[6 + q];
        }
        break;
    }
    return 0;
}

int pm_surf__locate_param(const double* uKnots, const double* wKnots, int npu, int npw, int nu, int nw, double* u,
                          double* w)
{
    *u = std::clamp(*u, 0.0, 1.0);
    *w = std::clamp(*w, 0.0, 1.0);
    auto span = [](const double* k, int n, double x) {
        // A parameter on an inner knot belongs to the lower block, because the first closed
        // interval that holds it wins.
        for (int i = 0; i < n; ++i) {
            if (x >= k[i] && x <= k[i + 1])
                return i;
        }
        return n - 1; // the last block when no interval holds x
    };
    const int i = span(uKnots, npu, *u), j = span(wKnots, npw, *w);
    // For nu = nw = 4, npu = 3, i = 1 and j = 2 a block takes 48 doubles and the offset is 48 * 7
    // = 336.
    return nu * nw * 3 * (i + j * npu);
}

namespace {

// Output arrays for crossings, edge candidates and stationary parameters must have room for this
// many entries.
constexpr int kCandidates = 30;
// Limit on edge records before merging. Many starting points can converge to the same crossing, so
// it is larger than the output limit.
constexpr int kRawCrossings = 50;

// The edge polynomial's coefficient points (at most 16).
int edgeCoefficients(int alongW, int farEnd, int nu, int nw, const double* a, double* c)
{
    const int n = alongW != 0 ? nw : nu;
    for (int k = 0; k < n; ++k) {
        double* ck = c + 3 * k;
        ck[0] = ck[1] = ck[2] = 0.0;
        const int across = alongW != 0 ? nu : nw;
        // Across the edge the parameter is 0 or 1. At 0 only the constant power survives, so one
        // coefficient is enough; at 1 each power equals 1 and the whole row or column is summed.
        for (int m = 0; m < across; ++m) {
            if (farEnd == 0 && m > 0)
                break;
            const int i = alongW != 0 ? m : k, j = alongW != 0 ? k : m;
            const double* src = a + 3 * (j * kPowerRowWidth + i);
            for (int q = 0; q < 3; ++q)
                ck[q] += src[q];
        }
    }
    return n;
}

// Copies the dense block of the grid patch (i, j) into seven-point rows.
void sevenPointPatch(const double* grid, int nu, int nw, int npu, int i, int j, double* out)
{
    const double* block = grid + 3 * nu * nw * (i + j * npu);
    for (int jj = 0; jj < nw; ++jj) {
        for (int ii = 0; ii < nu; ++ii) {
            // Source rows are nu points apart and target rows seven. Slots past nu are left
            // untouched, so the callers zero the target beforehand.
            std::copy(block + 3 * (jj * nu + ii), block + 3 * (jj * nu + ii) + 3, out + 3 * (jj * kPowerRowWidth + ii));
        }
    }
}

// Edge e (1..4): whether it runs along w, its far-end flag, the patch count along it and the
// patch index pair of its k-th patch.
struct EdgeShape {
    int alongW, farEnd, patches;
};
// The shape holds what an edge's patches have in common; edgePatch supplies the indices of each
// one. For edge 2 with npw = 3, patch k = 1 is (1, 2).
EdgeShape edgeShape(int e, int npu, int npw)
{
    switch (e) {
    case 1:
        return {0, 0, npu};
    case 2:
        return {0, 1, npu};
    case 3:
        return {1, 0, npw};
    default:
        return {1, 1, npw};
    }
}
void edgePatch(int e, int k, int npu, int npw, int* i, int* j)
{
    *i = e <= 2 ? k : (e == 3 ? 0 : npu - 1);
    *j = e >= 3 ? k : (e == 1 ? 0 : npw - 1);
}

int spanOfKnot(const double* knots, int n, double s)
{
    for (int i = 0; i < n; ++i) {
        if (s >= knots[i] && s <= knots[i + 1])
            return i;
    }
    // Reached when s lies outside the knots: the nearest end span is used, so the result is a
    // valid index.
    return s < knots[0] ? 0 : n - 1;
}

} // namespace

int pm_bezier_patch__edge_curve_eval(int alongW, int farEnd, int nu, int nw, const double* a, double s, double* out)
{
    double c[3 * kMaxOrder];
    const int n = edgeCoefficients(alongW, farEnd, std::min(nu, kPowerRowWidth), std::min(nw, kMaxOrder), a, c);
    std::fill(out, out + 9, 0.0);
    // One downward Horner sweep builds all three results. The derivative sums stop at k = 1 and k
    // = 2, which leaves them with the right powers: a cubic's second derivative becomes 6 c3 s + 2
    // c2.
    for (int k = n - 1; k >= 0; --k) {
        for (int q = 0; q < 3; ++q) {
            out[q] = out[q] * s + c[3 * k + q];
            if (k >= 1)
                out[3 + q] = out[3 + q] * s + k * c[3 * k + q];
            if (k >= 2)
                out[6 + q] = out[6 + q] * s + k * (k - 1) * c[3 * k + q];
        }
    }
    return 0;
}

int pm_bezier_patch__edge_dot_derivative(int alongW, int farEnd, int nu, int nw, const double* a, double* out)
{
    double c[3 * kMaxOrder];
    const int n = edgeCoefficients(alongW, farEnd, std::min(nu, kPowerRowWidth), std::min(nw, kMaxOrder), a, c);
    // n coefficients times the n - 1 of the derivative give 2n - 2 products, for example 6 for a
    // cubic. out needs that many places, and at least one even when n = 1.
    const int m = 2 * n - 2;
    std::fill(out, out + std::max(m, 1), 0.0);
    if (n < 2)
        return 0;
    for (int q = 0; q < 3; ++q) {
        double poly[kMaxOrder], deriv[kMaxOrder], product[2 * kMaxOrder];
        for (int k = 0; k < n; ++k)
            poly[k] = c[3 * k + q];
        for (int k = 1; k < n; ++k)
            deriv[k - 1] = k * c[3 * k + q];
        const int np = n, nd = n - 1;
        pm_polynomial__multiply(poly, deriv, np, nd, product);
        for (int k = 0; k < m; ++k)
            out[k] += product[k];
    }
    return 0;
}

int pm_curve__stationary_params(const double* curve, int segments, const double* knots, const double* p, int* count,
                                double* ts)
{
    *count = 0;
    for (int s = 0; s < segments && *count < kCandidates; ++s) {
        const double* a = curve + 12 * s;
        double poly[6] = {0, 0, 0, 0, 0, 0};
        for (int q = 0; q < 3; ++q) {
            // Sums (c(t) - p).c'(t) over the coordinates, half the derivative of the squared
            // distance. Only the constant term depends on p, and two cubic factors of degree 3 and
            // 2 give six coefficients.
            const double c[4] = {a[q] - p[q], a[3 + q], a[6 + q], a[9 + q]};
            const double d[3] = {a[3 + q], 2.0 * a[6 + q], 3.0 * a[9 + q]};
            double product[6];
            pm_polynomial__multiply(c, d, 4, 3, product);
            for (int k = 0; k < 6; ++k)
                poly[k] += product[k];
        }
        int roots = 0, extrema = 0;
        double r[kRootFinderMaxRoots], x[kRootFinderMaxRoots];
        // The search is limited to the segment's own knots, outside which its cubic does not
        // describe the curve. The roots include farthest points as well as nearest ones.
        pm_polynomial__roots_and_extrema_in_interval(poly, 6, knots[s], knots[s + 1], roots, r, extrema, x);
        for (int k = 0; k < roots && *count < kCandidates; ++k)
            ts[(*count)++] = r[k];
    }
    // A root on a shared knot can be reported by both neighbouring segments; merging leaves one.
    pm_num__merge_close_values(count, ts);
    return 0;
}

int pm_surf__boundary_candidates(const double* grid, int nu, int nw, int npu, int npw, const double* uKnots,
                                 const double* wKnots, const int* edgeFlags, const double* q, int* count, double* u,
                                 double* w)
{
    const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    *count = 0;
    // The corners go in first because the distance along an edge can be smallest at its end
    // without its derivative vanishing there.
    for (const auto& c : corners) {
        u[*count] = c[0];
        w[(*count)++] = c[1];
    }
    double patch[3 * kPowerRowWidth * kMaxOrder];
    for (int e = 1; e <= 4 && *count < kCandidates; ++e) {
        // Only the value 1 excludes an edge here, whereas the crossing search skips an edge for
        // any non-zero flag.
        if (edgeFlags[e - 1] == 1)
            continue;
        const EdgeShape shape = edgeShape(e, npu, npw);
        const double* knots = shape.alongW != 0 ? wKnots : uKnots;
        for (int k = 0; k < shape.patches && *count < kCandidates; ++k) {
            int i = 0, j = 0;
            edgePatch(e, k, npu, npw, &i, &j);
            std::fill(patch, patch + 3 * kPowerRowWidth * kMaxOrder, 0.0);
            sevenPointPatch(grid, std::min(nu, kPowerRowWidth), nw, npu, i, j, patch);
            // Shifting the constant coefficient moves the whole patch so that q is the origin. The
            // dot product c.c' is then half the derivative of the squared distance to q, on far
            // edges too, where the constant enters the sum once.
            for (int c = 0; c < 3; ++c)
                patch[c] -= q[c];
            double poly[2 * kMaxOrder];
            pm_bezier_patch__edge_dot_derivative(shape.alongW, shape.farEnd, nu, nw, patch, poly);
            const int n = 2 * (shape.alongW != 0 ? nw : nu) - 2;
            double largest = 0.0;
            for (int m = 0; m < n; ++m)
                largest = std::max(largest, std::fabs(poly[m]));
            // A vanishing polynomial means the distance is constant along the edge, as when it has
            // collapsed to a point, so it singles out no parameter.
            if (largest < kFlatPolynomial || n < 2)
                continue;
            int roots = 0, extrema = 0;
            double r[kRootFinderMaxRoots], x[kRootFinderMaxRoots];
            pm_polynomial__roots_and_extrema_in_interval(poly, n, knots[k], knots[k + 1], roots, r, extrema, x);
            for (int m = 0; m < roots && *count < kCandidates; ++m) {
                const double s = r[m];
                const double edgeValue = shape.farEnd != 0 ? 1.0 : 0.0;
                u[*count] = shape.alongW != 0 ? edgeValue : s;
                w[*count] = shape.alongW != 0 ? s : edgeValue;
                ++*count;
            }
        }
    }
    pm_num__merge_close_pairs(count, u, w);
    return 0;
}

// Works in stages whose order matters: an iteration from a grid of starts on every open edge,
// stationary curve parameters for the four corners, moving seam values to 0, then merging and
// cutting to the output limit.
void pm_surf__boundary_cross_curve(int nu, int nw, const double* grid, const double* curve, const double* uKnots,
                                   const double* wKnots, const double* curveKnots, int npu, int npw, int segments,
                                   const int* closed, const int* edgeFlags, int* count, double* u, double* w, double* t)
{
    std::vector<double> ru, rw, rt;
    bool overflow = false;
    auto record = [&](int e, double s, double tc) {
        // Hitting the limit ends all the edge loops and also skips the corner stage; the records
        // found so far are still merged and returned.
        if (static_cast<int>(ru.size()) >= kRawCrossings) {
            overflow = true;
            return;
        }
        const double edgeValue = (e == 2 || e == 4) ? 1.0 : 0.0;
        ru.push_back(e <= 2 ? s : edgeValue);
        rw.push_back(e <= 2 ? edgeValue : s);
        rt.push_back(tc);
    };
    const bool curveClosed = closed[2] != 0;
    double patch[3 * kPowerRowWidth * kMaxOrder];
    for (int e = 1; e <= 4 && !overflow; ++e) {
        if (edgeFlags[e - 1] != 0)
            continue;
        const EdgeShape shape = edgeShape(e, npu, npw);
        const double* knots = shape.alongW != 0 ? wKnots : uKnots;
        // Five starts are 0, 0.25, 0.5, 0.75 and 1; four leave out 1. For a closed curve t = 1
        // repeats t = 0, so K drops it.
        const int J = (e <= 2 && !(closed[0] != 0 && closed[1] != 0)) ? 5 : 4;
        const int K = curveClosed ? 4 : 5;
        for (int js = 0; js < J && !overflow; ++js) {
            for (int ks = 0; ks < K && !overflow; ++ks) {
                double s = js / 4.0, tc = ks / 4.0, prevDs = 0.0, prevDt = 0.0;
                std::vector<double> hs, ht;
                for (int l = 1;; ++l) {
                    // The first five iterations may wander outside the unit square and come back;
                    // after that, leaving it abandons the start.
                    if (l >= 6 && (s < 0.0 || s > 1.0 || tc < 0.0 || tc > 1.0))
                        break;
                    // The patch is chosen again in each iteration since s may have crossed a knot.
                    // Only the span lookup uses the clamped s; the edge itself is evaluated at s,
                    // extrapolating if needed.
                    const int k = spanOfKnot(knots, shape.patches, std::clamp(s, 0.0, 1.0));
                    int i = 0, j = 0;
                    edgePatch(e, k, npu, npw, &i, &j);
                    std::fill(patch, patch + 3 * kPowerRowWidth * kMaxOrder, 0.0);
                    sevenPointPatch(grid, std::min(nu, kPowerRowWidth), nw, npu, i, j, patch);
                    double E[9], C[9];
                    pm_bezier_patch__edge_curve_eval(shape.alongW, shape.farEnd, nu, nw, patch, s, E);
                    // eval_clamped writes its parameter back, so it gets a copy and the iterate tc
                    // survives.
                    double clamped = tc;
                    pm_surf__eval_clamped(curve, segments, curveKnots, &clamped, C);
                    double D[3];
                    for (int q = 0; q < 3; ++q)
                        D[q] = E[q] - C[q];
                    // Column-ordered 2 x 2 system.
                    double m[4] = {dot(E + 3, E + 3) + dot(D, E + 6), dot(E + 3, C + 3), -dot(E + 3, C + 3),
                                   dot(D, C + 6) - dot(C + 3, C + 3)};
                    double rhs[2] = {-dot(D, E + 3), -dot(D, C + 3)};
                    int status = 0;
                    pm_line__solve(m, rhs, 2, 1, status);
                    if (status != 0) {
                        // The system could not be solved. With at most two stored iterates there
                        // is nothing to extrapolate, so the current pair counts only if the points
                        // coincide within tolerance; otherwise the limit is estimated from the
                        // history.
                        if (hs.size() <= 2) {
                            if (length(D) < kPmPointTol && s >= 0.0 && s <= 1.0 && tc >= 0.0 && tc <= 1.0) {
                                record(e, s, tc);
                            }
                        } else {
                            double as = s, at = tc;
                            pm_num__accelerate_sequence(static_cast<int>(hs.size()), hs.data(), &as);
                            pm_num__accelerate_sequence(static_cast<int>(ht.size()), ht.data(), &at);
                            if (as >= 0.0 && as <= 1.0 && at >= 0.0 && at <= 1.0)
                                record(e, as, at);
                        }
                        break;
                    }
                    const double ds = rhs[0], dt = rhs[1];
                    // From the ninth iteration on, a step that grows in either parameter is taken
                    // as divergence and nothing is recorded.
                    if (l >= 9 && (std::fabs(ds) > std::fabs(prevDs) || std::fabs(dt) > std::fabs(prevDt))) {
                        break;
                    }
                    prevDs = ds;
                    prevDt = dt;
                    s += ds;
                    tc += dt;
                    // The early iterates are left out because acceleration needs a sequence that
                    // has settled into regular convergence.
                    if (l >= 7) {
                        hs.push_back(s);
                        ht.push_back(tc);
                    }
                    if (std::fabs(ds) <= kSameSolution && std::fabs(dt) <= kSameSolution) {
                        if (s >= 0.0 && s <= 1.0 && tc >= 0.0 && tc <= 1.0)
                            record(e, s, tc);
                        break;
                    }
                    // Reached at the sixteenth iteration. Convergence this slow is typical of a
                    // tangential contact, so the limit is extrapolated, separately for s and t,
                    // instead of iterating further.
                    if (hs.size() >= 10) {
                        double as = s, at = tc;
                        pm_num__accelerate_sequence(static_cast<int>(hs.size()), hs.data(), &as);
                        pm_num__accelerate_sequence(static_cast<int>(ht.size()), ht.data(), &at);
                        if (as >= 0.0 && as <= 1.0 && at >= 0.0 && at <= 1.0)
                            record(e, as, at);
                        break;
                    }
                    if (l > 100)
                        break; // bounded even when every test above keeps it going
                }
            }
        }
    }
    if (!overflow) {
        const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& c : corners) {
            double cu = c[0], cw = c[1];
            // Copies of the corner are passed because locate_param writes the clamped values back.
            const int offset = pm_surf__locate_param(uKnots, wKnots, npu, npw, nu, nw, &cu, &cw);
            std::fill(patch, patch + 3 * kPowerRowWidth * kMaxOrder, 0.0);
            const double* block = grid + offset;
            for (int jj = 0; jj < nw; ++jj) {
                for (int ii = 0; ii < std::min(nu, kPowerRowWidth); ++ii) {
                    std::copy(block + 3 * (jj * nu + ii), block + 3 * (jj * nu + ii) + 3,
                              patch + 3 * (jj * kPowerRowWidth + ii));
                }
            }
            double point[3];
            pm_bezier_patch__eval_power(nu, nw, patch, c[0], c[1], point);
            int n = 0;
            double ts[kCandidates];
            pm_curve__stationary_params(curve, segments, curveKnots, point, &n, ts);
            // The corner records come on top of the edge records: a full edge list must not
            // hide the corners.
            for (int i = 0; i < n; ++i) {
                ru.push_back(c[0]);
                rw.push_back(c[1]);
                rt.push_back(ts[i]);
            }
        }
    }
    int n = static_cast<int>(ru.size());
    // Has to come before merging: on a closed direction 0 and 1 are the same place but differ by
    // 1, so the tolerance test would keep both.
    for (int i = 0; i < n; ++i) {
        if (closed[0] != 0 && std::fabs(ru[i] - 1.0) <= kSeamParam)
            ru[i] = 0.0;
        if (closed[1] != 0 && std::fabs(rw[i] - 1.0) <= kSeamParam)
            rw[i] = 0.0;
        if (curveClosed && std::fabs(rt[i] - 1.0) <= kSeamParam)
            rt[i] = 0.0;
    }
    if (n > 0)
        pm_surf__add_unique_solution(&n, ru.data(), rw.data(), rt.data());
    // Cut only after merging, so that duplicates do not use up the places in the output arrays.
    n = std::min(n, kCandidates);
    for (int i = 0; i < n; ++i) {
        u[i] = ru[i];
        w[i] = rw[i];
        t[i] = rt[i];
    }
    *count = n;
}
