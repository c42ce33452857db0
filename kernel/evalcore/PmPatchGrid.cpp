// Grid interpolation, scalar grid elevation and patch boundaries.
#include "kernel/evalcore/PmPatchGrid.h"

#include "kernel/evalcore/EvalCoreState.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>

namespace {

// Builds control nets from point grids and reads or edits nets along whole rows, columns and
// edges. Interpolation multiplies the grid by inverse sample matrices, which are built on first
// use and kept by order in a shared cache. That cache also lends its work array to the
// interpolation, so two interpolations must not overlap. Elevation, boundary reading and joining
// work on the arrays the caller passes.
constexpr int kGridMaxOrder = 16;
// Model units: boundary points of two nets that agree this closely already match; a join
// moves only points that differ by more than rounding.
constexpr double kSameBoundaryPoint = 1e-12;

// n picks slot n - 1 unchecked, so callers must have tested it against 1..16 first.
const double* cachedSample(int n)
{
    GridInterpolationCache& c = gridInterpolationCache();
    if (!c.sampleBuilt[n - 1]) {
        pm_grid__sample_matrix(c.sample[n - 1], n);
        c.sampleBuilt[n - 1] = true;
    }
    return c.sample[n - 1];
}

} // namespace

int pm_grid__sample_matrix(double* out, int n)
{
    if (n < 1 || n > kGridMaxOrder)
        return -1;
    // Order 1 has a single sample, and the general formula would divide 0 by 0.
    if (n == 1) {
        out[0] = 1.0;
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        double b[kGridMaxOrder] = {1.0};
        for (int l = 1; l < n; ++l) {
            b[l] = b[l - 1] * t;
            // k runs downward so that b[k - 1] still holds the value of the lower degree. For n =
            // 3 and i = 1, t = 0.5 and the row grows from 1 to (0.5, 0.5) to (0.25, 0.5, 0.25).
            for (int k = l - 1; k > 0; --k)
                b[k] = b[k] * (1.0 - t) + b[k - 1] * t;
            b[0] = b[0] * (1.0 - t);
        }
        std::copy(b, b + n, out + i * n);
    }
    return 0;
}

int pm_grid__sample_matrix_inverse(double* out, int n)
{
    if (n < 1 || n > kGridMaxOrder)
        return -1;
    double work[kGridMaxOrder * kGridMaxOrder];
    // The inversion gets a copy, so the cached sample matrix stays intact for later calls.
    std::copy(cachedSample(n), cachedSample(n) + n * n, work);
    (void)pm_matrix__invert(work, n, kNumVanishing, out); // regular for every order
    return 0;
}

int pm_bezier_patch__interpolate_grid(const double* g, int m, int n, double* out)
{
    if (m < 1 || m > kGridMaxOrder || n < 1 || n > kGridMaxOrder)
        return -1;
    GridInterpolationCache& c = gridInterpolationCache();
    if (!c.inverseUBuilt[m - 1]) {
        pm_grid__sample_matrix_inverse(c.inverseU[m - 1], m);
        c.inverseUBuilt[m - 1] = true;
    }
    // The w inverse is stored transposed, because it multiplies the points from the right.
    if (!c.inverseWTBuilt[n - 1]) {
        double inv[kGridMaxOrder * kGridMaxOrder];
        pm_grid__sample_matrix_inverse(inv, n);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                c.inverseWT[n - 1][j * n + i] = inv[i * n + j];
        }
        c.inverseWTBuilt[n - 1] = true;
    }
    // The net is inverse(Su) * G * transpose(inverse(Sw)). Along one direction of order 3, samples
    // 0, 1, 0 give a middle control value of 2, since 0.5 * 2 = 1 at the midpoint. g is no longer
    // read once c.work is filled.
    pm_matrix__multiply_by_points(c.inverseU[m - 1], m, m, g, n, c.work);
    pm_matrix__multiply_points_by(c.work, m, n, c.inverseWT[n - 1], n, out);
    return 0;
}

int pm_scalar_grid__elevate_u(const double* s, int m, int n, double* out)
{
    // The elevated column has m + 1 values and must fit the 16 entries of up, so m stops at 15. n
    // has no upper limit here.
    if (m < 1 || m >= kGridMaxOrder || n < 1)
        return -1;
    double col[kGridMaxOrder], up[kGridMaxOrder];
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < m; ++i)
            col[i] = s[i * n + j];
        pm_bezier1d__elevate_degree(col, m, up);
        for (int i = 0; i <= m; ++i)
            out[i * n + j] = up[i];
    }
    return 0;
}

// Rows grow from n to n + 1 values, so out must not overlap s: writing row 0 would overwrite the
// start of row 1.
int pm_scalar_grid__elevate_w(const double* s, int m, int n, double* out)
{
    if (n < 1 || n >= kGridMaxOrder || m < 1)
        return -1;
    for (int i = 0; i < m; ++i)
        pm_bezier1d__elevate_degree(s + i * n, n, out + i * (n + 1));
    return 0;
}

int pm_bezier_patch__boundary(const double* p, int m, int n, int side, int withLegs, double* points, double* legs)
{
    if (side < 0 || side > 3)
        return -1;
    // Sides 0 and 3 are rows of n points, sides 1 and 2 columns of m. In a 3 x 4 net, side 3 has
    // edge points 8..11 and inner points 4..7. A net with one row or column takes the edge as its
    // own inner line, which gives zero legs.
    const bool row = side == 0 || side == 3;
    const int count = row ? n : m;
    for (int k = 0; k < count; ++k) {
        int edge = 0, inner = 0;
        switch (side) {
        case 0:
            edge = k;
            inner = m > 1 ? n + k : k;
            break;
        case 3:
            edge = (m - 1) * n + k;
            inner = m > 1 ? (m - 2) * n + k : edge;
            break;
        case 1:
            edge = k * n;
            inner = n > 1 ? k * n + 1 : edge;
            break;
        default:
            edge = k * n + n - 1;
            inner = n > 1 ? k * n + n - 2 : edge;
            break;
        }
        std::copy(p + 3 * edge, p + 3 * edge + 3, points + 3 * k);
        if (withLegs != 0) {
            for (int c = 0; c < 3; ++c)
                legs[3 * k + c] = p[3 * edge + c] - p[3 * inner + c];
        }
    }
    return 0;
}

int pm_bezier_patch__join_boundaries(double* a, double* b, int m, int n, int direction, int mode, int apply)
{
    const int count = direction == 0 ? n : m;
    for (int k = 0; k < count; ++k) {
        double* pa = direction == 0 ? a + 3 * ((m - 1) * n + k) : a + 3 * (k * n + n - 1);
        double* pb = direction == 0 ? b + 3 * k : b + 3 * (k * n);
        // Points within the tolerance are left as they are, so joined edges can still differ by
        // rounding.
        if (pm_vector__equal_within(pa, pb, kSameBoundaryPoint) == 1 || apply == 0)
            continue;
        if (mode == 1) {
            std::copy(pa, pa + 3, pb);
        } else if (mode == 0) {
            std::copy(pb, pb + 3, pa);
        } else {
            double mid[3];
            pm_vector__midpoint(pa, pb, mid);
            std::copy(mid, mid + 3, pa);
            std::copy(mid, mid + 3, pb);
        }
    }
    return 0;
}
