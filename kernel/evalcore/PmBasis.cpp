// Basis matrices of Bezier curves, built once per order into the evaluation core's cache.
#include "kernel/evalcore/PmBasis.h"

#include "kernel/evalcore/EvalCoreState.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmTolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Guards the stack tables and the cache slots indexed by order. The cached getters below do not
// check n themselves, so each public power function calls this first.
bool powerOrderFits(int n)
{
    return n >= 1 && n <= kPowerMaxOrder;
}

// Entry (q, r) becomes (-1)^(q + r) * C(n - 1, q) * C(q, r), so row q gives the coefficient of
// t^q. For n = 3 the rows are 1 0 0, then -2 2 0, then 1 -2 1.
void buildPowerMatrix(double* out, int n)
{
    // Pascal's triangle in integers; row d already holds C(d, r), rows 1..d-1 are multiplied
    // by C(d, q); entries with q + r odd change sign.
    int table[kPowerMaxOrder][kPowerMaxOrder] = {};
    table[0][0] = 1;
    for (int q = 1; q < n; ++q) {
        table[q][0] = table[q][q] = 1;
        for (int r = 1; r < q; ++r)
            table[q][r] = table[q - 1][r - 1] + table[q - 1][r];
    }
    // The last row is left out because it supplies the factors C(n - 1, q) while the other rows
    // are scaled; its own factor would be 1 anyway.
    for (int q = 1; q < n - 1; ++q) {
        for (int r = 0; r <= q; ++r)
            table[q][r] *= table[n - 1][q];
    }
    for (int q = 0; q < n; ++q) {
        for (int r = 0; r < n; ++r) {
            // Negating as an integer keeps the zeros above the diagonal at plain 0.0 rather than
            // -0.0.
            const int v = (q + r) % 2 != 0 ? -table[q][r] : table[q][r];
            out[q * n + r] = static_cast<double>(v);
        }
    }
}

const double* cachedPower(int n)
{
    BezierBasisCache& cache = bezierBasisCache();
    if (!cache.powerBuilt[n]) {
        buildPowerMatrix(cache.power[n], n);
        cache.powerBuilt[n] = true;
    }
    return cache.power[n];
}

// Inverse of the power matrix at the given pivot tolerance; with cleanUp, entries below 1e-6
// in rows 1..n-1 become 0.
void invertPower(int n, double tol, bool cleanUp, double* out)
{
    // The inversion gets a private copy, so the cached matrix that other calls share stays out of
    // the elimination.
    double m[kPowerMaxOrder * kPowerMaxOrder];
    std::copy(cachedPower(n), cachedPower(n) + n * n, m);
    // The power matrix is lower triangular with non-zero binomials on its diagonal: the
    // elimination cannot fail for orders 1..16.
    (void)pm_matrix__invert(m, n, tol, out);
    if (!cleanUp)
        return;
    // True non-zero entries are C(i, j) / C(n - 1, j), at least 1/6435 for order 16, so the
    // threshold removes rounding noise only. Row 0 is skipped.
    for (int i = n; i < n * n; ++i) {
        if (std::fabs(out[i]) < kPmPowerNoise)
            out[i] = 0.0;
    }
}

const double* cachedPowerInverse(int n)
{
    BezierBasisCache& cache = bezierBasisCache();
    if (!cache.powerInverseBuilt[n]) {
        invertPower(n, kPmPowerPivotTol, /*cleanUp=*/true, cache.powerInverse[n]);
        cache.powerInverseBuilt[n] = true;
    }
    return cache.powerInverse[n];
}

} // namespace

const double* pm_bezier__sample_matrix(int n)
{
    // Order 1 is refused because the parameters below divide by n - 1.
    if (n < 2 || n > kSampleMaxOrder)
        return nullptr;
    BezierBasisCache& cache = bezierBasisCache();
    if (cache.sample[n])
        return cache.sample[n];
    auto* result = static_cast<double*>(std::malloc(sizeof(double) * n * n));
    auto* work = static_cast<double*>(std::malloc(sizeof(double) * n * n));
    // On failure the cache slot stays null, so a later call tries again.
    if (!result || !work) {
        std::free(result);
        std::free(work);
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        // Computed from integers rather than as 1 - t, so rows i and n - 1 - i use exactly
        // mirrored parameters. For n = 3 and i = 1, t = u = 0.5 and the triangle grows from 1 to
        // 0.5 0.5 to 0.25 0.5 0.25, which is the result row.
        const double u = static_cast<double>(n - 1 - i) / (n - 1);
        // Bernstein values by the triangle: row j holds the j + 1 polynomials of degree j.
        work[0] = 1.0;
        for (int j = 1; j < n; ++j) {
            const double* prev = work + (j - 1) * n;
            double* row = work + j * n;
            row[0] = u * prev[0];
            for (int m = 1; m < j; ++m)
                row[m] = t * prev[m - 1] + u * prev[m];
            row[j] = t * prev[j - 1];
        }
        std::copy(work + (n - 1) * n, work + n * n, result + i * n);
    }
    std::free(work);
    // The cache keeps the block from here on; callers only borrow the pointer and must not free
    // it.
    cache.sample[n] = result;
    return result;
}

const double* pm_bezier__sample_matrix_inverse(int n)
{
    // Fetching the sample matrix first also checks the range of n before it indexes the inverse
    // cache.
    const double* s = pm_bezier__sample_matrix(n);
    if (!s)
        return nullptr;
    BezierBasisCache& cache = bezierBasisCache();
    if (cache.sampleInverse[n])
        return cache.sampleInverse[n];
    auto* result = static_cast<double*>(std::malloc(sizeof(double) * n * n));
    auto* copy = static_cast<double*>(std::malloc(sizeof(double) * n * n));
    if (!result || !copy) {
        std::free(result);
        std::free(copy);
        return nullptr;
    }
    std::copy(s, s + n * n, copy);
    const int status = pm_matrix__invert(copy, n, kNumVanishing, result);
    std::free(copy);
    if (status != 0) { // never hand out a part-reduced matrix
        std::free(result);
        return nullptr;
    }
    cache.sampleInverse[n] = result;
    return result;
}

// Each control point is a weighted sum of the samples. For n = 3 the ends are kept and the middle
// one is -0.5 q0 + 2 q1 - 0.5 q2.
int pm_bezier__interpolate_points(const double* q, int n, double* out)
{
    const double* inverse = pm_bezier__sample_matrix_inverse(n);
    if (!inverse)
        return -1;
    return pm_matrix__multiply_square(inverse, n, q, 3, out);
}

int pm_bezier__power_matrix(double* out, int n)
{
    if (!powerOrderFits(n))
        return -1;
    buildPowerMatrix(out, n);
    return 0;
}

// Inverts anew into the caller's buffer on each call; only the forward matrix is taken from the
// cache.
int pm_bezier__power_matrix_inverse(double* out, int n)
{
    if (!powerOrderFits(n))
        return -1;
    invertPower(n, kPmPowerPivotTol, /*cleanUp=*/true, out);
    return 0;
}

int pm_bezier__to_power_basis(const double* p, int n, double* out)
{
    if (!powerOrderFits(n))
        return -1;
    return pm_matrix__multiply_by_points(cachedPower(n), n, n, p, 1, out);
}

int pm_bezier__power_coefficients(const double* p, int n, const double* interval, double* out)
{
    if (!powerOrderFits(n))
        return -1;
    const double t0 = interval[0], t1 = interval[1];
    // The piece's own parameters at which the global parameter is 0 and 1.
    const double s[2] = {(0.0 - t0) / (t1 - t0), (1.0 - t0) / (t1 - t0)};
    double scratch[kPowerMaxOrder * 3];
    pm_bezier__sub_curve(p, n, s, scratch);
    return pm_matrix__multiply_by_points(cachedPower(n), n, n, scratch, 1, out);
}

// Undoes pm_bezier__power_coefficients, up to rounding, when s is the same interval: the inverse
// matrix restores the control points over [0, 1], then the sub-curve cuts out the piece.
int pm_bezier__from_power_coefficients(const double* a, int n, const double* s, double* out)
{
    if (!powerOrderFits(n))
        return -1;
    double scratch[kPowerMaxOrder * 3];
    pm_matrix__multiply_by_points(cachedPowerInverse(n), n, n, a, 1, scratch);
    return pm_bezier__sub_curve(scratch, n, s, out);
}

int pm_bezier2d__from_power_coefficients(const double* a, int n, const double* s, double* out)
{
    if (!powerOrderFits(n))
        return -1;
    BezierBasisCache& cache = bezierBasisCache();
    // The 2-D path keeps its own inverse, made with another pivot tolerance and without noise
    // removal, so its entries may differ slightly from the 3-D one; sharing a slot would make
    // results depend on which was built first.
    if (!cache.power2dInverseBuilt[n]) {
        invertPower(n, kNumVanishing, /*cleanUp=*/false, cache.power2dInverse[n]);
        cache.power2dInverseBuilt[n] = true;
    }
    double scratch[kPowerMaxOrder * 2];
    pm_matrix__multiply(cache.power2dInverse[n], n, n, a, 2, scratch);
    return pm_bezier2d__sub_curve(scratch, n, s, out);
}
