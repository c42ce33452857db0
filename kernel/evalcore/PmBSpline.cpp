// B-spline spans.
#include "kernel/evalcore/PmBSpline.h"

#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmMatrix.h"

#include <algorithm>

// Evaluates a B-spline and rewrites one of its spans as Bezier control points. The span search
// decides which control points take part, de Boor's scheme blends them into a point, and the
// conversion samples one span at k parameters and solves for the Bezier points through those
// samples. The inverse matrix for that last step comes from a cache shared per order.
int pm_knots__find_span(const double* u, int nk, double t)
{
    if (nk < 2 || t < u[0] || t > u[nk - 1])
        return -1;
    if (t == u[nk - 1]) { // EXACT: the end of the knot range
        for (int i = nk - 2; i >= 0; --i) {
            if (u[i] < t)
                return i;
        }
        return -1;
    }
    // Empty spans are skipped and the first match wins: for knots 0, 0, 1, 2, 2 and t = 1 that is
    // i = 1, the span ending at 1.
    for (int i = 0; i + 1 < nk; ++i) {
        if (u[i + 1] > u[i] && u[i] <= t && t <= u[i + 1])
            return i;
    }
    return -1;
}

int pm_bspline__point(const double* u, int nk, int k, const double* p, int dim, double t, double* out)
{
    if (k < 1 || k > kBSplineMaxOrder || dim < 1 || dim > kBSplineMaxDim || nk < 2 * k)
        return -1;
    if (k == 1) {
        const int s = std::clamp(pm_knots__find_span(u, nk, t), 0, nk - 2);
        std::copy(p + dim * s, p + dim * s + dim, out);
        return 0;
    }
    const int s = pm_knots__find_span(u, nk, t);
    // Points j to j + k - 1 shape span s; the upper bound keeps the last index within the nk - k
    // control points.
    const int j = std::clamp(s - k + 1, 0, nk - 2 * k);
    double table[kBSplineMaxOrder * kBSplineMaxDim];
    for (int i = j + 1; i <= j + k - 1; ++i) {
        const double a = (t - u[i]) / (u[i + k - 1] - u[i]);
        for (int c = 0; c < dim; ++c) {
            table[dim * (i - j - 1) + c] = (1.0 - a) * p[dim * (i - 1) + c] + a * p[dim * i + c];
        }
    }
    for (int r = 2; r <= k - 1; ++r) {
        // Ascending i makes the in-place update work: each entry reads its right neighbour before
        // that one is overwritten.
        for (int i = j + r; i <= j + k - 1; ++i) {
            const double a = (t - u[i]) / (u[i + k - r] - u[i]);
            double* e = table + dim * (i - j - r);
            for (int c = 0; c < dim; ++c)
                e[c] = (1.0 - a) * e[c] + a * e[dim + c];
        }
    }
    std::copy(table, table + dim, out);
    return 0;
}

int pm_bspline__span_to_bezier(const double* u, int nk, int k, const double* p, int dim, int c, double* out)
{
    if (k < 2 || k > kBSplineMaxOrder || dim < 1 || dim > kBSplineMaxDim)
        return -1;
    if (c < 0 || c > nk - 2 * k + 1)
        return -1;
    const double a = u[c + k - 1];
    const double h = u[c + k] - a;
    if (h == 0.0)
        return -1; // EXACT: an empty span
    const double* inverse = pm_bezier__sample_matrix_inverse(k);
    if (inverse == nullptr)
        return -1;
    double samples[kBSplineMaxOrder * kBSplineMaxDim];
    for (int i = 0; i < k; ++i) {
        // The last sample takes the knot itself, because a + h may round past it into the next
        // span.
        const double t = i == k - 1 ? u[c + k] : a + h * i / (k - 1);
        pm_bspline__point(u, nk, k, p, dim, t, samples + dim * i);
    }
    pm_matrix__multiply_square(inverse, k, samples, dim, out); // k x k times k x dim
    return 0;
}
