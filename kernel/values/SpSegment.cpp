// Segment and small linear-algebra routines of the display-polygon code.
#include "kernel/values/SpSegment.h"

#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <cmath>

namespace {

/// Product of two vectors' squared lengths (mm^4) under which one of them is too short to give
/// an angle, which is then 0: a vector of the point tolerance (1e-6 mm) beside one of 1 mm.
constexpr double kNoAngleProduct = 1e-12;
/// Pivot (mm^2) of the closest-point system of two segments under which they count as parallel
/// or one of them as a point: the system's entries are the segments' squared lengths and their
/// dot product, and the product of its pivots is both squared lengths times the squared sine of
/// their angle, so two 1 mm segments within some 1e-3 rad of one direction are parallel.
constexpr double kParallelSegmentsPivot = 1e-6;

} // namespace

double sp_vector__angle(const double* a, const double* b)
{
    const double aa = pm_vector__dot_product(a, a);
    const double bb = pm_vector__dot_product(b, b);
    if (aa * bb <= kNoAngleProduct)
        return 0.0;
    const double c = pm_vector__dot_product(a, b) / std::sqrt(aa * bb);
    if (c > 1.0)
        return 0.0;
    if (c < -1.0)
        return 3.141592653589793;
    return std::acos(c);
}

void sp_vector__combine(const double* a, double s, const double* b, double t, double* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = s * a[i] + t * b[i];
}

int sp_segment__nearest_point(const double* p1, const double* p2, const double* q, int limited, double limit,
                              double* out)
{
    if (limited != 0) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double lo = std::fmin(p1[i], p2[i]);
            const double hi = std::fmax(p1[i], p2[i]);
            const double gap = q[i] < lo ? lo - q[i] : (q[i] > hi ? q[i] - hi : 0.0);
            if (gap > limit)
                return -1;
            sum += gap * gap;
        }
        if (sum > limit * limit)
            return -1;
    }
    double e[3];
    pm_vector__subtract(p2, p1, e);
    const double ee = pm_vector__dot_product(e, e);
    if (ee <= kNumVanishing) {
        if (limited != 0 && !(limit * limit > pm_vector__distance_squared(q, p1)))
            return -1;
        pm_vector__copy(p1, out);
        return 1;
    }
    if (pm_vector__distance_squared(q, p1) <= kNumVanishing)
        return -1;
    const double len = std::sqrt(ee);
    double u[3];
    pm_vector__scale(e, 1.0 / len, u);
    double w[3];
    pm_vector__subtract(q, p1, w);
    const double m = pm_vector__dot_product(w, u);
    double f[3];
    if (m <= 0.0) {
        pm_vector__copy(p1, f);
    } else if (m >= len) {
        pm_vector__copy(p2, f);
    } else {
        pm_vector__add_scaled(p1, u, m, f);
    }
    if (limited != 0 && !(limit * limit > pm_vector__distance_squared(q, f)))
        return -1;
    pm_vector__copy(f, out);
    return 1;
}

int sp_linear__solve(double* a, int n, double tol, double* rhs, int m)
{
    return pm_matrix__solve(a, n, tol, rhs, m);
}

int sp_segment__closest_points(const double* p1, const double* p2, const double* p3, const double* p4, double* outA,
                               double* outB)
{
    double c[3], d[3], e[3];
    pm_vector__subtract(p2, p1, c);
    pm_vector__subtract(p4, p3, d);
    pm_vector__subtract(p3, p1, e);
    double a[4] = {pm_vector__dot_product(c, c), -pm_vector__dot_product(c, d), pm_vector__dot_product(c, d),
                   -pm_vector__dot_product(d, d)};
    double st[2] = {pm_vector__dot_product(e, c), pm_vector__dot_product(e, d)};
    if (sp_linear__solve(a, 2, kParallelSegmentsPivot, st, 1) != 0)
        return -1;
    if (st[0] < 0.0 || st[0] > 1.0 || st[1] < 0.0 || st[1] > 1.0)
        return -1;
    pm_vector__add_scaled(p1, c, st[0], outA);
    pm_vector__add_scaled(p3, d, st[1], outB);
    return 1;
}
