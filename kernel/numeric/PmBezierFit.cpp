// The cubic B-spline through points, its linear solver and basis, and line and circle helpers.
#include "kernel/numeric/PmBezierFit.h"

#include "kernel/numeric/PmRelation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Relative size below which an eliminated entry is exactly zero.
constexpr double kEliminationTol = 1e-12;
// Determinant below which two line directions are parallel.
constexpr double kParallelTol = 1e-12;
// Distance up to which two lines meet.
constexpr double kMeetTol = 1e-6;

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Derivative conditions, first-derivative kind and second-derivative kind per point type.
constexpr int kConditions[9] = {0, 2, 2, 1, 1, 2, 2, 2, 2};
// Read just for types 3 to 8: kind 1 normalises the given tangent and multiplies it by chord
// length and scale, kind 2 takes it unchanged. Types 1 and 2 build their derivative from a chord
// instead.
constexpr int kFirstKind[9] = {0, 1, 1, 1, 2, 1, 2, 1, 2};
// Read just for types 5 to 8: kind 1 multiplies the curvature vector by the squared length of the
// first derivative, kind 2 leaves the factor to the type 7 branch or at 1.
constexpr int kSecondKind[9] = {0, 1, 1, 1, 1, 1, 1, 2, 2};

} // namespace

// Fills the table order by order, since each function of order k blends two neighbours of order k
// - 1. A refused order, width or knot count leaves the table zero and span at -1. On knots 0, 0,
// 0, 0, 1, 1, 1, 1 at x = 0.5 the search stops at index 4, span is 3, and the four cubic values
// are 0.125, 0.375, 0.375, 0.125.
void pm_bspline__basis_derivs(const double* knots, const int& count, const int& order, const int& functions,
                              const double& x, double* table, int& span)
{
    std::fill(table, table + kBasisTableSize, 0.0);
    if (order != kBasisOrder || functions != kBasisFunctions || count < 2 * kBasisOrder) {
        span = -1;
        return;
    }
    int idx = -1;
    // At the right end the first knot equal to exactly 1.0 is taken, so span names the interval to
    // its left. A search for a knot above 1 would find none on an open curve and leave the domain
    // on a closed one.
    if (x >= 1.0) {
        for (int i = kBasisOrder; i < count; ++i) {
            if (knots[i] == 1.0) {
                idx = i;
                break;
            }
        }
    } else {
        for (int i = kBasisOrder; i < count; ++i) {
            if (knots[i] > x) {
                idx = i;
                break;
            }
        }
    }
    if (idx < 0)
        idx = count - kBasisOrder;
    span = idx - 1;
    const int base = span - (kBasisOrder - 1);
    auto knot = [&](int i) { return knots[std::clamp(i, 0, count - 1)]; };
    auto valid = [&](int j, int k) { return j >= 0 && j + k < count; };
    // Order 1: the span's function only.
    table[pm_bspline__table_index(0, 1, kBasisOrder - 1)] = 1.0;
    for (int k = 2; k <= kBasisOrder; ++k) {
        for (int m = 0; m < kBasisFunctions; ++m) {
            const int j = base + m;
            if (!valid(j, k))
                continue;
            // Widths of the supports of the two lower-order functions. With repeated knots a width
            // can be zero; that function then vanishes everywhere, so skipping its term loses
            // nothing and avoids a division by zero.
            const double left = knot(j + k - 1) - knot(j);
            const double right = knot(j + k) - knot(j + 1);
            // Product rule: derivative l of a linear factor times a function is the factor times
            // derivative l, plus l times the factor's slope times derivative l - 1. The slopes are
            // 1 / left and -1 / right, hence the subtraction in the second half.
            for (int l = 0; l < kBasisOrder; ++l) {
                double v = 0.0;
                if (left != 0.0) {
                    v += (x - knot(j)) / left * table[pm_bspline__table_index(l, k - 1, m)];
                    if (l > 0)
                        v += l / left * table[pm_bspline__table_index(l - 1, k - 1, m)];
                }
                // The last column has no right neighbour in the table; that function would start
                // beyond the span and be zero at x.
                if (right != 0.0 && m + 1 < kBasisFunctions) {
                    v += (knot(j + k) - x) / right * table[pm_bspline__table_index(l, k - 1, m + 1)];
                    if (l > 0) {
                        v -= l / right * table[pm_bspline__table_index(l - 1, k - 1, m + 1)];
                    }
                }
                table[pm_bspline__table_index(l, k, m)] = v;
            }
        }
    }
}

void pm_line__solve(double* a, double* b, const int& n, const int& m, int& status)
{
    status = 0;
    auto at = [&](int row, int col) -> double& { return a[col * n + row]; };
    for (int i = 0; i < n; ++i) {
        // The last row has nothing below it to swap with; a zero there is caught by the pivot test
        // that follows.
        if (i < n - 1) {
            int j = i;
            double best = std::fabs(at(i, i));
            for (int r = i + 1; r < n; ++r) {
                if (std::fabs(at(r, i)) > best) {
                    best = std::fabs(at(r, i));
                    j = r;
                }
            }
            if (best == 0.0) {
                status = -1;
                return;
            }
            if (j != i) {
                for (int k = 0; k < n; ++k)
                    std::swap(at(i, k), at(j, k));
                for (int k = 0; k < m; ++k)
                    std::swap(b[i * m + k], b[j * m + k]);
            }
        }
        const double pivot = at(i, i);
        if (pivot == 0.0) {
            status = -1;
            return;
        }
        for (int k = i + 1; k < n; ++k)
            at(i, k) /= pivot;
        for (int k = 0; k < m; ++k)
            b[i * m + k] /= pivot;
        at(i, i) = 1.0;
        for (int j = i + 1; j < n; ++j) {
            const double f = at(j, i);
            if (f == 0.0)
                continue;
            for (int k = i + 1; k < n; ++k) {
                const double product = f * at(i, k);
                const double value = at(j, k) - product;
                const double scale = std::max(std::fabs(at(j, k)), std::fabs(product));
                // A difference that is tiny beside its operands is cancellation noise. Setting it
                // to zero lets dependent rows end in an exactly zero pivot, which is what the
                // singularity tests compare against.
                at(j, k) = scale > 0.0 && std::fabs(value) / scale < kEliminationTol ? 0.0 : value;
            }
            for (int k = 0; k < m; ++k)
                b[j * m + k] -= f * b[i * m + k];
            at(j, i) = 0.0;
        }
    }
    // The diagonal is already 1, so no division is needed. Going from the last row upwards means
    // row d of B is final before it is subtracted from the rows above.
    for (int d = n - 1; d > 0; --d) {
        for (int e = 0; e < d; ++e) {
            const double f = at(e, d);
            if (f == 0.0)
                continue;
            for (int k = 0; k < m; ++k)
                b[e * m + k] -= f * b[d * m + k];
            at(e, d) = 0.0;
        }
    }
}

// Places knots by point type, then collects one linear equation per condition in a d x d system.
// An open curve of three type 0 points gets d = 9 and 5 control points: 3 positions, 2 end
// conditions and 4 padding equations make 9. Changing the knots or the conditions of a type
// without the other breaks this balance.
int pm_bezier__fit_points(const PmFitInput& in, double& length, double* knots, double* rows, int& d)
{
    d = 0;
    const int n = in.count;
    const bool closed = in.closed != 0;
    if (n < 2 || (closed && n < 4))
        return -1;
    // The types index the condition tables below, so they are checked before any use.
    for (int i = 0; i < n; ++i) {
        if (in.types[i] < 0 || in.types[i] > 8)
            return -1;
    }
    const double* p = in.points;
    std::vector<double> u;
    try {
        u.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Parameters follow the accumulated chord length. Equal neighbouring points get equal
    // parameters, and so the same position equation twice.
    for (int i = 1; i < n; ++i) {
        double v[3] = {p[3 * i] - p[3 * i - 3], p[3 * i + 1] - p[3 * i - 2], p[3 * i + 2] - p[3 * i - 1]};
        u[i] = u[i - 1] + std::sqrt(dot(v, v));
    }
    length = u[n - 1];
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(length > 0.0))
        return -1;
    for (int i = 1; i < n - 1; ++i)
        u[i] /= length;
    // The loop above stops short of this entry. It must be exactly 1.0, because the basis search
    // switches to its right-end rule at x >= 1.0.
    u[n - 1] = 1.0;

    // Knot blocks, from the fourth slot on.
    const double a = 1.0 - u[n - 2];
    // Slots 0 to 2 are filled after the blocks are known. An interior point adds one knot more
    // than its number of derivative conditions, matching its equations: one at u, two at a third
    // of the way to each neighbour, or all three.
    int w = 3;
    int firstEnd = 0, lastStart = 0;
    for (int i = 0; i < n; ++i) {
        const int c = kConditions[in.types[i]];
        if (i == n - 1)
            lastStart = w;
        if (i == 0) {
            if (closed && c >= 1)
                knots[w++] = -a / 3.0;
            if (!closed || c != 1)
                knots[w++] = 0.0;
            // An open end gets one knot fewer than its equations; the two ends together supply the
            // remaining balance.
            if (c >= 1 && (closed || c == 2))
                knots[w++] = u[1] / 3.0;
            firstEnd = w;
        } else if (i == n - 1) {
            if (c >= 1 && (closed || c == 2))
                knots[w++] = 1.0 - a / 3.0;
            if (!closed || c != 1)
                knots[w++] = 1.0;
            if (closed && c >= 1)
                knots[w++] = 1.0 + u[1] / 3.0;
        } else {
            if (c >= 1)
                knots[w++] = u[i] - (u[i] - u[i - 1]) / 3.0;
            if (c != 1)
                knots[w++] = u[i];
            if (c >= 1)
                knots[w++] = u[i] + (u[i + 1] - u[i]) / 3.0;
        }
    }
    if (closed) {
        // The wrapped knots below are copied from between the first and the last block, so at
        // least three must lie there.
        if (lastStart - 3 < 3 || firstEnd + 3 > lastStart)
            return -1;
        // Periodic extension: the knots before the start repeat those before the last block one
        // period earlier, and those after the end repeat the ones following the first block one
        // period later.
        for (int k = 0; k < 3; ++k) {
            knots[k] = knots[lastStart - 3 + k] - 1.0;
            knots[w + k] = knots[firstEnd + k] + 1.0;
        }
    } else {
        // Together with the block's own end knot this makes 0 and 1 fourfold, so the curve starts
        // and ends on its outer control points.
        for (int k = 0; k < 3; ++k) {
            knots[k] = 0.0;
            knots[w + k] = 1.0;
        }
    }
    d = w + 3;
    const int controls = d - 4;

    std::vector<double> matrix;
    try {
        matrix.assign(static_cast<size_t>(d) * d, 0.0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Padding, tie and end equations rely on a zero right-hand side.
    std::fill(rows, rows + 3 * d, 0.0);
    int eq = 0;
    auto at = [&](int row, int col) -> double& { return matrix[static_cast<size_t>(col) * d + row]; };
    // Pins one of the four padding unknowns to zero; they widen the d - 4 control points to a
    // square system of size d.
    auto fixUnknown = [&](int unknown) { at(eq++, unknown) = 1.0; };
    double table[kBasisTableSize];
    // One equation: derivative l of the curve at x equals v.
    auto condition = [&](double x, int l, const double* v) {
        int span = 0;
        pm_bspline__basis_derivs(knots, d, kBasisOrder, kBasisFunctions, x, table, span);
        for (int m = 0; m < kBasisOrder; ++m) {
            const int j = span - 3 + m;
            if (j < 0 || j >= controls)
                continue;
            // Control point j is unknown j + 2, after the two leading padding unknowns.
            at(eq, j + 2) = table[pm_bspline__table_index(l, kBasisOrder, m)];
        }
        for (int k = 0; k < 3; ++k)
            rows[3 * eq + k] = v[k];
        ++eq;
    };

    fixUnknown(0);
    fixUnknown(1);
    const double zero[3] = {0.0, 0.0, 0.0};
    const bool twoPlain = !closed && n == 2 && in.types[0] == 0 && in.types[1] == 0;
    int tangentAt = 0, curvatureAt = 0;
    // On a closed curve the last point repeats the first, so its conditions are replaced by the
    // ties further down.
    for (int i = 0; i < (closed ? n - 1 : n); ++i) {
        const int type = in.types[i];
        condition(u[i], 0, p + 3 * i);
        if (kConditions[type] >= 1) {
            double d1[3];
            if (type == 1 || type == 2) {
                // Type 1 reads the following point and type 2 the preceding one, so each needs
                // that neighbour in the array.
                const double* from = type == 1 ? p + 3 * i : p + 3 * (i - 1);
                const double* to = type == 1 ? p + 3 * (i + 1) : p + 3 * i;
                double v[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
                const double l = std::sqrt(dot(v, v));
                // The parameter runs over [0, 1], so a unit direction times the total length gives
                // unit speed in chord length.
                for (int k = 0; k < 3; ++k)
                    d1[k] = l > 0.0 ? v[k] / l * length : 0.0;
            } else {
                const double* t = in.tangents + 3 * tangentAt;
                if (kFirstKind[type] == 2) {
                    for (int k = 0; k < 3; ++k)
                        d1[k] = t[k];
                } else {
                    const double l = std::sqrt(dot(t, t));
                    const double s = in.scales[tangentAt];
                    for (int k = 0; k < 3; ++k)
                        d1[k] = l > 0.0 ? t[k] / l * length * s : 0.0;
                }
            }
            condition(u[i], 1, d1);
            if (kConditions[type] == 2) {
                double d2[3] = {0.0, 0.0, 0.0};
                if (type >= 5) {
                    const double* cv = in.curvatures + 3 * curvatureAt;
                    // For |T| = 2, length 10 and scale 1 the first derivative has length 10. Types
                    // 5 and 6 use its square, here 100; type 7 uses the square of the stretch
                    // applied to T, (10 / 2)^2 = 25; type 8 keeps 1.
                    double f = 1.0;
                    if (kSecondKind[type] == 1) {
                        f = dot(d1, d1);
                    } else if (type == 7) {
                        const double* t = in.tangents + 3 * tangentAt;
                        const double l = std::sqrt(dot(t, t));
                        const double r = l > 0.0 ? length * in.scales[tangentAt] / l : 0.0;
                        f = r * r;
                    }
                    for (int k = 0; k < 3; ++k)
                        d2[k] = cv[k] * f;
                }
                condition(u[i], 2, d2);
            }
        }
        // The counters move on only after the point's data has been read. Types 4, 6 and 8 ignore
        // their scale but still occupy an entry.
        if (type >= 3)
            ++tangentAt;
        if (type >= 5)
            ++curvatureAt;
        // A free end gets a zero third derivative; with just two plain points both ends use a zero
        // second derivative instead, which gives the straight segment.
        if (!closed && (i == 0 || i == n - 1) && type == 0)
            condition(u[i], twoPlain ? 2 : 3, zero);
    }
    if (closed) {
        // Equates the last control points with the first. For five plain points d is 11, so 7
        // control points less 3 ties leave 4 free, one per distinct point.
        const int ties = 3 + kConditions[in.types[0]];
        for (int k = 0; k < ties; ++k) {
            at(eq, 2 + controls - ties + k) = 1.0;
            at(eq, 2 + k) = -1.0;
            ++eq;
        }
    }
    fixUnknown(d - 2);
    fixUnknown(d - 1);
    if (eq != d)
        return -1;
    int status = 0;
    pm_line__solve(matrix.data(), rows, d, 3, status);
    return status;
}

// The relation takes two points per line, so each direction is added to its base point first. The
// output point is written only when 0 is returned.
int pm_line__meeting_point(const double* d1, const double* p1, const double* d2, const double* p2, double* point)
{
    double a2[3], b2[3];
    for (int k = 0; k < 3; ++k) {
        a2[k] = p1[k] + d1[k];
        b2[k] = p2[k] + d2[k];
    }
    int cross = 0, kind = 0, third = 0;
    double dist = 0.0, foot1[3], foot2[3], gap[3], mid[3], t1 = 0.0, t2 = 0.0, angle = 0.0;
    pm_rel__line_line(p1, a2, p2, b2, cross, kind, third, dist, foot1, foot2, gap, mid, t1, t2, angle);
    if (kind < 0)
        return kind;
    if (kind == 2 || kind == 3)
        return -5;
    if (std::fabs(dist) >= kMeetTol)
        return -10;
    for (int k = 0; k < 3; ++k)
        point[k] = (foot1[k] + foot2[k]) / 2.0;
    return 0;
}

// Solves the two conditions that Q1 - Q2 is perpendicular to both directions. For lines through
// (0, 0, 0) along x and (2, 3, 1) along y: t1 = 2, t2 = -3, and the distance is 1.
int pm_rel__closest_points_two_lines(const double* p1, const double* d1, const double* p2, const double* d2,
                                     double& dist, double& t1, double& t2, double* q1, double* q2)
{
    const double w[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    const double aa = dot(d1, d1), bb = dot(d2, d2), ab = dot(d1, d2);
    // Equals |d1|^2 |d2|^2 times the squared sine of the angle between them, so the cut-off
    // depends on the lengths; for unit directions it lies near 1e-6 radians.
    const double det = aa * bb - ab * ab;
    if (std::fabs(det) < kParallelTol)
        return -1;
    const double wa = dot(w, d1), wb = dot(w, d2);
    t1 = (ab * wb - bb * wa) / det;
    t2 = (aa * wb - ab * wa) / det;
    for (int k = 0; k < 3; ++k) {
        q1[k] = p1[k] + t1 * d1[k];
        q2[k] = p2[k] + t2 * d2[k];
    }
    const double g[3] = {q1[0] - q2[0], q1[1] - q2[1], q1[2] - q2[2]};
    dist = std::sqrt(dot(g, g));
    return 0;
}

// The radius to a touching point is perpendicular to the tangent, so the angle beta between it and
// the direction of P has cosine r / dist. P = (2, 0) with r = 1 gives beta = 60 degrees and the
// points (0.5, 0.866) and (0.5, -0.866).
void pm_circle__tangent_points(const double* p, const double& r, double* first, double* second)
{
    const double dist = std::hypot(p[0], p[1]);
    const double c = std::clamp(r / dist, -1.0, 1.0);
    const double beta = kPi / 2.0 - std::asin(c);
    const double alpha = pm_angle__from_sine(p[1] / dist, p[0] / dist);
    first[0] = r * std::cos(alpha + beta);
    first[1] = r * std::sin(alpha + beta);
    first[2] = 0.0;
    second[0] = r * std::cos(alpha - beta);
    second[1] = r * std::sin(alpha - beta);
    second[2] = 0.0;
}

// The arcsine covers only the right half plane; a negative cosine mirrors it. Sine -0.5 gives
// 5.760 with a positive cosine and 3.665 with a negative one. The clamp keeps a quotient rounded
// just past 1 from producing NaN.
double pm_angle__from_sine(const double& sine, const double& cosine)
{
    const double a = std::asin(std::clamp(sine, -1.0, 1.0));
    if (cosine >= 0.0)
        return a < 0.0 ? a + 2.0 * kPi : a;
    return kPi - a;
}
