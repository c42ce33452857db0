// Evaluation of one Bezier curve by de Casteljau's scheme.
#include "kernel/evalcore/PmBezier.h"

#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <cmath>

namespace {

constexpr int kMax = kBezierMaxOrder;

bool orderFits(int n)
{
    return n >= 1 && n <= kMax;
}

template <int D> void copyPoint(const double* a, double* b)
{
    for (int c = 0; c < D; ++c)
        b[c] = a[c];
}

template <int D> int point(const double* p, int n, double t, double* out)
{
    if (!orderFits(n))
        return -1;
    if (t == 0.0 || n == 1) { // exact: the end points are returned untouched
        copyPoint<D>(p, out);
        return 0;
    }
    if (t == 1.0) {
        copyPoint<D>(p + D * (n - 1), out);
        return 0;
    }
    const double s = 1.0 - t;
    double q[kMax * D];
    for (int i = 0; i < n - 1; ++i) {
        for (int c = 0; c < D; ++c)
            q[D * i + c] = s * p[D * i + c] + t * p[D * (i + 1) + c];
    }
    for (int j = 2; j <= n - 1; ++j) {
        for (int i = 0; i <= n - 1 - j; ++i) {
            for (int c = 0; c < D; ++c)
                q[D * i + c] = s * q[D * i + c] + t * q[D * (i + 1) + c];
        }
    }
    copyPoint<D>(q, out);
    return 0;
}

// Derivatives at an end: forward differences of the first (or last) k + 1 control points.
template <int D> void endDerivatives(const double* p, int n, bool atEnd, double* out, int k)
{
    double w[kMax * D];
    const double* first = atEnd ? p + D * (n - k - 1) : p;
    for (int i = 0; i < (k + 1) * D; ++i)
        w[i] = first[i];
    copyPoint<D>(atEnd ? p + D * (n - 1) : p, out);
    double f = 1.0;
    for (int j = 1; j <= k; ++j) {
        f *= n - j;
        for (int i = 0; i <= k - j; ++i) {
            for (int c = 0; c < D; ++c)
                w[D * i + c] = w[D * (i + 1) + c] - w[D * i + c];
        }
        const double* d = atEnd ? w + D * (k - j) : w;
        for (int c = 0; c < D; ++c)
            out[D * j + c] = f * d[c];
    }
}

template <int D> int derivatives(const double* p, int n, double t, double* out, int k)
{
    if (!orderFits(n) || k < 0 || k >= n)
        return -1;
    if (t == 0.0) { // exact: end values come from the control points alone
        endDerivatives<D>(p, n, /*atEnd=*/false, out, k);
        return 0;
    }
    if (t == 1.0) {
        endDerivatives<D>(p, n, /*atEnd=*/true, out, k);
        return 0;
    }
    // The de Casteljau triangle: row r holds the n - r points of level r.
    const double s = 1.0 - t;
    double tri[kMax][kMax * D];
    for (int i = 0; i < n * D; ++i)
        tri[0][i] = p[i];
    for (int r = 1; r < n; ++r) {
        const double* prev = tri[r - 1];
        double* row = tri[r];
        for (int i = 0; i < n - r; ++i) {
            for (int c = 0; c < D; ++c)
                row[D * i + c] = s * prev[D * i + c] + t * prev[D * (i + 1) + c];
        }
    }
    copyPoint<D>(tri[n - 1], out);
    // The j-th derivative is d!/(d-j)! times the j-th forward difference of the level d - j
    // points (d = n - 1). Differences overwrite the rows below level d - j; the rows above
    // keep their de Casteljau values for the next order.
    double f = 1.0;
    for (int j = 1; j <= k; ++j) {
        f *= n - j;
        for (int r = n - j; r < n; ++r) {
            const double* prev = tri[r - 1];
            double* row = tri[r];
            for (int i = 0; i < n - r; ++i) {
                for (int c = 0; c < D; ++c)
                    row[D * i + c] = prev[D * (i + 1) + c] - prev[D * i + c];
            }
        }
        for (int c = 0; c < D; ++c)
            out[D * j + c] = f * tri[n - 1][c];
    }
    return 0;
}

template <int D, bool kHalve> int split(const double* p, int n, double t, double* left, double* right)
{
    if (!orderFits(n))
        return -1;
    // Control points in the even slots of a table of 2n - 1 points; level l fills the slots
    // l, l + 2, ..., 2n - 2 - l from their two neighbours.
    double w[(2 * kMax - 1) * D];
    for (int i = 0; i < n; ++i)
        copyPoint<D>(p + D * i, w + D * 2 * i);
    const double s = 1.0 - t;
    for (int l = 1; l <= n - 1; ++l) {
        for (int slot = l; slot <= 2 * n - 2 - l; slot += 2) {
            for (int c = 0; c < D; ++c) {
                const double a = w[D * (slot - 1) + c];
                const double b = w[D * (slot + 1) + c];
                w[D * slot + c] = kHalve ? (a + b) / 2.0 : s * a + t * b;
            }
        }
    }
    for (int i = 0; i < n * D; ++i) {
        left[i] = w[i];
        right[i] = w[D * (n - 1) + i];
    }
    return 0;
}

template <int D> int subCurve(const double* p, int n, const double* s, double* out)
{
    if (!orderFits(n))
        return -1;
    double left[kMax * D], right[kMax * D];
    split<D, false>(p, n, s[0], left, right);
    const double s1 = s[0] < 1.0 ? (s[1] - s[0]) / (1.0 - s[0]) : 1.0;
    double rest[kMax * D];
    split<D, false>(right, n, s1, out, rest);
    return 0;
}

template <int D> void elevate(const double* p, int n, double* out)
{
    double q[(kMax + 1) * D];
    double* dst = n <= kMax ? q : out; // small curves may be elevated in place by callers
    copyPoint<D>(p, dst);
    for (int i = 1; i < n; ++i) {
        for (int c = 0; c < D; ++c) {
            dst[D * i + c] = (i * p[D * (i - 1) + c] + (n - i) * p[D * i + c]) / n;
        }
    }
    copyPoint<D>(p + D * (n - 1), dst + D * n);
    if (dst == q) {
        for (int i = 0; i < (n + 1) * D; ++i)
            out[i] = q[i];
    }
}

template <int D> void boundingBox(const double* p, int n, double* box)
{
    for (int c = 0; c < D; ++c)
        box[c] = box[c + D] = p[c];
    for (int i = 1; i < n; ++i) {
        for (int c = 0; c < D; ++c) {
            const double v = p[D * i + c];
            if (v < box[c]) {
                box[c] = v;
            } else if (v > box[c + D]) {
                box[c + D] = v;
            }
        }
    }
}

} // namespace

int pm_bezier__point(const double* p, int n, double t, double* out)
{
    return point<3>(p, n, t, out);
}

int pm_bezier2d__point(const double* p, int n, double t, double* out)
{
    return point<2>(p, n, t, out);
}

int pm_bezier__derivatives(const double* p, int n, double t, double* out, int k)
{
    return derivatives<3>(p, n, t, out, k);
}

int pm_bezier1d__derivatives(const double* c, int n, double t, double* out, int k)
{
    return derivatives<1>(c, n, t, out, k);
}

int pm_bezier__derivative_at(const double* p, int n, double t, double* out, int k)
{
    if (n < 2 || n > kMax || k < 0 || k >= n)
        return -1;
    double rows[2][kMax * 3];
    for (int i = 0; i < n * 3; ++i)
        rows[0][i] = p[i];
    const double s = 1.0 - t;
    int cur = 0;
    for (int level = 0; level <= n - 2; ++level) {
        const double* q = rows[cur];
        double* next = rows[1 - cur];
        const int count = n - 1 - level;
        const double g = n - 1 - level;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 3; ++c) {
                const double a = q[3 * i + c];
                const double b = q[3 * (i + 1) + c];
                // Hodograph steps first, then de Casteljau on the derived polygon.
                next[3 * i + c] = level < k ? g * (b - a) : s * a + t * b;
            }
        }
        cur = 1 - cur;
    }
    copyPoint<3>(rows[cur], out);
    return 0;
}

int pm_bezier__split(const double* p, int n, double t, double* left, double* right)
{
    return split<3, false>(p, n, t, left, right);
}

int pm_bezier__halve(const double* p, int n, double* left, double* right)
{
    return split<3, true>(p, n, 0.5, left, right);
}

int pm_bezier2d__split(const double* p, int n, double t, double* left, double* right)
{
    return split<2, false>(p, n, t, left, right);
}

int pm_bezier__sub_curve(const double* p, int n, const double* s, double* out)
{
    return subCurve<3>(p, n, s, out);
}

int pm_bezier2d__sub_curve(const double* p, int n, const double* s, double* out)
{
    return subCurve<2>(p, n, s, out);
}

void pm_bezier__elevate_degree(const double* p, int n, double* out)
{
    elevate<3>(p, n, out);
}

void pm_bezier1d__elevate_degree(const double* c, int n, double* out)
{
    elevate<1>(c, n, out);
}

void pm_points__bounding_box(const double* p, int n, double* box)
{
    boundingBox<3>(p, n, box);
}

void pm_points2d__bounding_box(const double* p, int n, double* box)
{
    boundingBox<2>(p, n, box);
}

int pm_points__transform(const double* p, int n, const double* m, double* out)
{
    for (int i = 0; i < n; ++i) {
        const double row[4] = {p[3 * i], p[3 * i + 1], p[3 * i + 2], 1.0};
        double image[4];
        pm_matrix__multiply(row, 1, 4, m, 4, image);
        pm_vector__copy(image, out + 3 * i);
    }
    return 0;
}

int pm_points__plane_normal(const double* p, int n, int* collinear, double* normal)
{
    // Points off the chord line give the candidate normals; a polygon is planar when every
    // point's direction from P0 is perpendicular to the first such normal. The normal
    // returned is that of the last point off the chord, as the polygon's own orientation.
    double chord[3];
    if (pm_vector__unit_direction(p, p + 3 * (n - 1), chord) == 0.0) {
        // A closed polygon has no chord: the line it would lie on runs to its point farthest
        // from P0 (one point throughout leaves no line, and every point on it).
        int far = 0;
        for (int i = 1; i < n; ++i)
            if (pm_vector__distance_squared(p, p + 3 * i) > pm_vector__distance_squared(p, p + 3 * far))
                far = i;
        pm_vector__unit_direction(p, p + 3 * far, chord);
    }
    *collinear = 1;
    double reference[3] = {0.0, 0.0, 0.0};
    double last[3] = {0.0, 0.0, 0.0};
    bool haveReference = false;
    for (int i = 0; i <= n - 2; ++i) {
        double e[3], c[3];
        pm_vector__unit_direction(p, p + 3 * i, e);
        pm_vector__cross_product(chord, e, c);
        if (pm_vector__normalize(c) <= kPmParallelTol)
            continue;
        *collinear = 0;
        pm_vector__copy(c, last);
        if (!haveReference) {
            pm_vector__copy(c, reference);
            haveReference = true;
        }
    }
    if (haveReference) {
        for (int i = 1; i < n; ++i) {
            double e[3];
            pm_vector__unit_direction(p, p + 3 * i, e);
            if (std::fabs(pm_vector__dot_product(reference, e)) > kPmParallelTol) {
                pm_vector__clear(normal);
                return 0;
            }
        }
    }
    pm_vector__copy(last, normal);
    return 1;
}
