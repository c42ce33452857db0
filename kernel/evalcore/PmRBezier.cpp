// Rational Bezier segments in homogeneous form.
#include "kernel/evalcore/PmRBezier.h"

#include "kernel/evalcore/PmMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

bool usableWeight(double w)
{
    return w != 0.0 && std::isfinite(w);
}

// The weight is the last of each row of d doubles, so planar segments pass d = 3 and spatial ones
// d = 4. Zero rows pass as usable, which is why pm_rbezier__bounding_box checks n itself.
bool weightsUsable(const double* h, int n, int d)
{
    for (int i = 0; i < n; ++i) {
        if (!usableWeight(h[d * i + d - 1]))
            return false;
    }
    return true;
}

bool orderOk(int n)
{
    return n >= 1 && n <= kRBezierMaxOrder;
}

} // namespace

int pm_rbezier__to_homogeneous(const double* pts, const double* w, int n, int d, double* out)
{
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < d - 1; ++j)
            out[d * i + j] = w[i] * pts[(d - 1) * i + j];
        out[d * i + d - 1] = w[i];
    }
    return 0;
}

int pm_rbezier__divide_by_weight(const double* h, int n, int d, double* out)
{
    // Every weight is checked before the first write, which keeps out untouched on failure. Each
    // weight is then read into a local before its row is written, so out may be h.
    if (!weightsUsable(h, n, d))
        return -1;
    for (int i = 0; i < n; ++i) {
        const double w = h[d * i + d - 1];
        for (int j = 0; j < d - 1; ++j)
            out[d * i + j] = h[d * i + j] / w;
        out[d * i + d - 1] = w;
    }
    return 0;
}

int pm_rbezier__to_euclidean(const double* h, int n, int d, double* out)
{
    if (!weightsUsable(h, n, d))
        return -1;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < d - 1; ++j)
            out[(d - 1) * i + j] = h[d * i + j] / h[d * i + d - 1];
    }
    return 0;
}

// Each quarter has its middle control point where the end tangents meet, weighted by cos 45
// degrees. With r = 1 the first quarter at t = 1/2 gives x = (0.25 + 0.5 * 0.7071) / (0.5 + 0.5 *
// 0.7071) = 0.7071, which lies on the circle. The points are Euclidean, so they must pass through
// pm_rbezier__to_homogeneous before evaluation.
int pm_rbezier__circle_net(double r, double* pts, double* w)
{
    const double q = 0.7071067811865476;
    const double p[12][3] = {{r, 0, 0},  {r, r, 0},   {0, r, 0},  {0, r, 0},  {-r, r, 0}, {-r, 0, 0},
                             {-r, 0, 0}, {-r, -r, 0}, {0, -r, 0}, {0, -r, 0}, {r, -r, 0}, {r, 0, 0}};
    for (int i = 0; i < 12; ++i) {
        std::copy(p[i], p[i] + 3, pts + 3 * i);
        w[i] = i % 3 == 1 ? q : 1.0;
    }
    return 0;
}

// The joints lie at the parameter angles -45, 45, 135 and 225 degrees, so the middle points fall
// on the axes at a / c and b / s, where the end tangents meet. Each joint is stored twice, once
// for each segment it bounds.
int pm_rbezier__ellipse_net(double a, double b, double* pts, double* w)
{
    const double c = std::cos(0.7853981633974483), s = std::sin(0.7853981633974483);
    const double p[12][3] = {{a * c, -b * s, 0},  {a / c, 0, 0},       {a * c, b * s, 0},  {a * c, b * s, 0},
                             {0, b / s, 0},       {-a * c, b * s, 0},  {-a * c, b * s, 0}, {-a / c, 0, 0},
                             {-a * c, -b * s, 0}, {-a * c, -b * s, 0}, {0, -b / s, 0},     {a * c, -b * s, 0}};
    const double middle[4] = {c, s, c, s};
    for (int i = 0; i < 12; ++i) {
        std::copy(p[i], p[i] + 3, pts + 3 * i);
        w[i] = i % 3 == 1 ? middle[i / 3] : 1.0;
    }
    return 0;
}

int pm_knots__uniform(int n, double* knots)
{
    for (int i = 0; i <= n; ++i)
        knots[i] = static_cast<double>(i) / n;
    return 0;
}

int pm_rbezier__homogeneous_point(const double* h, int n, double t, double* out)
{
    if (!orderOk(n))
        return -1;
    if (t == 0.0 || n == 1) { // EXACT: the ends come without arithmetic
        std::copy(h, h + 4, out);
        return 0;
    }
    if (t == 1.0) { // EXACT
        std::copy(h + 4 * (n - 1), h + 4 * n, out);
        return 0;
    }
    double work[4 * kRBezierMaxOrder];
    // The first blending level reads h and writes work, so the input stays intact. Later levels
    // shrink work in place and need i to ascend, because entry i + 1 must still hold the previous
    // level.
    for (int i = 0; i + 1 < n; ++i) {
        for (int c = 0; c < 4; ++c)
            work[4 * i + c] = (1.0 - t) * h[4 * i + c] + t * h[4 * (i + 1) + c];
    }
    for (int level = 2; level < n; ++level) {
        for (int i = 0; i + level < n; ++i) {
            for (int c = 0; c < 4; ++c)
                work[4 * i + c] = (1.0 - t) * work[4 * i + c] + t * work[4 * (i + 1) + c];
        }
    }
    std::copy(work, work + 4, out);
    return 0;
}

int pm_rbezier__transform(const double* h, int n, const double* m, double* out)
{
    for (int i = 0; i < n; ++i) {
        double row[4];
        pm_matrix__multiply(h + 4 * i, 1, 4, m, 4, row);
        std::copy(row, row + 4, out + 4 * i);
    }
    return 0;
}

// box holds the three minima, then the three maxima. It encloses the curve as well as its control
// points when all weights have the same sign, and the subdivision tests prune on that basis.
int pm_rbezier__bounding_box(const double* h, int n, double* box)
{
    if (n < 1 || !weightsUsable(h, n, 4))
        return -1;
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) {
            const double v = h[4 * i + c] / h[4 * i + 3];
            if (i == 0 || v < box[c])
                box[c] = v;
            if (i == 0 || v > box[3 + c])
                box[3 + c] = v;
        }
    }
    return 0;
}

int pm_rbezier__homogeneous_derivatives(const double* h, int n, double t, double* rows, int k)
{
    if (!orderOk(n) || k < 0 || k > kRBezierMaxDerivative)
        return -1;
    const int p = std::min(k, n - 1);
    double f = 1.0;
    if (t == 0.0 || t == 1.0) { // EXACT: the end differences
        const bool start = t == 0.0;
        double work[4 * kRBezierMaxOrder];
        // Only the p + 1 points next to the chosen end influence the first p derivatives there.
        // For n = 4, k = 1 and t = 1 these are points 2 and 3, and rows[1] becomes 3 (P3 - P2).
        const double* src = start ? h : h + 4 * (n - 1 - p);
        std::copy(src, src + 4 * (p + 1), work);
        std::copy(start ? work : work + 4 * p, (start ? work : work + 4 * p) + 4, rows);
        for (int s = 1; s <= p; ++s) {
            f *= n - s;
            for (int i = 0; i <= p - s; ++i) {
                for (int c = 0; c < 4; ++c)
                    work[4 * i + c] = work[4 * (i + 1) + c] - work[4 * i + c];
            }
            const double* e = start ? work : work + 4 * (p - s);
            for (int c = 0; c < 4; ++c)
                rows[4 * s + c] = f * e[c];
        }
    } else {
        // Blend all but the top s levels, difference those: the s-th derivative over f.
        for (int s = 0; s <= p; ++s) {
            double work[4 * kRBezierMaxOrder];
            std::copy(h, h + 4 * n, work);
            const int blends = n - 1 - s;
            for (int level = 1; level <= n - 1; ++level) {
                for (int i = 0; i + level < n; ++i) {
                    for (int c = 0; c < 4; ++c) {
                        work[4 * i + c] = level <= blends ? (1.0 - t) * work[4 * i + c] + t * work[4 * (i + 1) + c]
                                                          : work[4 * (i + 1) + c] - work[4 * i + c];
                    }
                }
            }
            // f accumulates (n - 1)(n - 2)...(n - s), so a cubic with n = 4 scales its three
            // derivatives by 3, 6 and 6.
            if (s > 0)
                f *= n - s;
            for (int c = 0; c < 4; ++c)
                rows[4 * s + c] = f * work[c];
        }
    }
    // Homogeneous derivatives past degree n - 1 vanish, yet pm_rbezier__derivatives reads these
    // rows, since the higher derivatives of the quotient generally do not vanish.
    for (int s = p + 1; s <= k; ++s)
        std::fill(rows + 4 * s, rows + 4 * s + 4, 0.0);
    return 0;
}

void pm_math__binomial_row(int j, double* c)
{
    // Each entry follows from its left neighbour: for j = 4 the row is 1, 4, 6, 4, 1, with c[2] =
    // 4 * 3 / 2. c needs j + 1 places.
    c[0] = 1.0;
    for (int i = 1; i <= j; ++i)
        c[i] = c[i - 1] * (j - i + 1) / i;
}

int pm_rbezier__derivatives(const double* h, int n, double t, double* out, int k)
{
    if (!orderOk(n) || k < 0 || k > kRBezierMaxDerivative)
        return -1;
    double rows[4 * (kRBezierMaxDerivative + 1)];
    if (pm_rbezier__homogeneous_derivatives(h, n, t, rows, k) < 0)
        return -1;
    const double w0 = rows[3];
    if (!usableWeight(w0))
        return -1;
    double binom[kRBezierMaxDerivative + 1];
    for (int j = 0; j <= k; ++j) {
        pm_math__binomial_row(j, binom);
        for (int c = 0; c < 3; ++c) {
            // Differentiating A = w C j times and solving for the last derivative of C leaves A's
            // row minus binomial terms in the lower derivatives of C. Those are read back from
            // out, so j must rise from 0. For j = 1 the result is (A' - w' C) / w.
            double v = rows[4 * j + c];
            for (int i = 1; i <= j; ++i)
                v -= binom[i] * rows[4 * i + 3] * out[3 * (j - i) + c];
            out[3 * j + c] = v / w0;
        }
    }
    return 0;
}

int pm_rbezier__halve(const double* h, int n, double* left, double* right)
{
    if (!orderOk(n))
        return -1;
    // Control points occupy the even slots, and each pass writes midpoints between them, starting
    // one slot further in. For n = 3, pass 0 fills slots 1 and 3 and pass 1 replaces slot 2; slots
    // 0..2 are then the left half and 2..4 the right. Both halves copy slot n - 1, so they join
    // exactly.
    double work[4 * (2 * kRBezierMaxOrder - 1)];
    for (int i = 0; i < n; ++i)
        std::copy(h + 4 * i, h + 4 * i + 4, work + 4 * 2 * i);
    for (int pass = 0; pass + 1 < n; ++pass) {
        for (int q = pass; q + 2 <= 2 * n - 2 - pass; q += 2) {
            for (int c = 0; c < 4; ++c)
                work[4 * (q + 1) + c] = (work[4 * q + c] + work[4 * (q + 2) + c]) / 2.0;
        }
    }
    std::copy(work, work + 4 * n, left);
    std::copy(work + 4 * (n - 1), work + 4 * (2 * n - 1), right);
    return 0;
}

// The walk is depth-first with the left half before the right, so a test that keeps state meets
// the pieces in interval order. There is no depth limit here: the test itself must answer 0
// eventually, for example by checking the size of the piece or the width of its interval.
int pm_rbezier__subdivide(PmRBezierTest test, const double* h, int n, const double* interval)
{
    if (!orderOk(n))
        return -1;
    if (test(h, n, interval) == 0)
        return 0;
    double left[4 * kRBezierMaxOrder], right[4 * kRBezierMaxOrder];
    pm_rbezier__halve(h, n, left, right);
    const double mid = (interval[0] + interval[1]) / 2.0;
    const double li[2] = {interval[0], mid}, ri[2] = {mid, interval[1]};
    pm_rbezier__subdivide(test, left, n, li);
    pm_rbezier__subdivide(test, right, n, ri);
    return 0;
}
