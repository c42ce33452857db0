// Small dense matrices and 4x4 frames of the evaluation core.
#include "kernel/evalcore/PmMatrix.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmConicBezier.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumVector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Gauss-Jordan elimination shared by inversion and solving; det may be null.
int gaussJordan(double* a, int n, double tol, double* x, int m, double* det)
{
    // Reduces a to the identity by row operations and applies the same operations to the n x m
    // block x, so x ends as the inverse of a times its starting content. Returns 0, or -1 when a
    // column has no usable pivot. By then a and x are partly reduced, so their content is of no
    // use to the caller.
    if (det)
        *det = 1.0;
    for (int i = 0; i < n; ++i) {
        // Taking the largest remaining entry of the column as pivot keeps the factors f below at
        // magnitude 1 or less, which limits the growth of rounding errors.
        int p = i;
        double best = std::fabs(a[i * n + i]);
        for (int j = i + 1; j < n; ++j) {
            const double v = std::fabs(a[j * n + i]);
            if (v > best) {
                best = v;
                p = j;
            }
        }
        if (det)
            *det *= a[p * n + i];
        // The test is absolute, so tol has to suit the scale of the entries. Being <=, it also
        // refuses an exact zero when tol is 0, which protects the division by d.
        if (best <= tol) {
            if (det)
                *det = 0.0;
            return -1;
        }
        if (p != i) {
            // Columns left of i already hold zeros in both rows, so the swap can start at i. The
            // rows of x must move along in full.
            for (int k = i; k < n; ++k)
                std::swap(a[i * n + k], a[p * n + k]);
            for (int k = 0; k < m; ++k)
                std::swap(x[i * m + k], x[p * m + k]);
        }
        // The pivot is saved first because the diagonal is overwritten before the row and x are
        // divided by it.
        const double d = a[i * n + i];
        a[i * n + i] = 1.0;
        for (int k = i + 1; k < n; ++k)
            a[i * n + k] /= d;
        for (int k = 0; k < m; ++k)
            x[i * m + k] /= d;
        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed.
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const double f = a[j * n + i];
            if (f == 0.0)
                continue;
            a[j * n + i] = 0.0;
            for (int k = i + 1; k < n; ++k)
                a[j * n + k] -= f * a[i * n + k];
            for (int k = 0; k < m; ++k)
                x[j * m + k] -= f * x[i * m + k];
        }
    }
    return 0;
}

void setRow(double* f, int row, const double* v, double w)
{
    f[4 * row] = v[0];
    f[4 * row + 1] = v[1];
    f[4 * row + 2] = v[2];
    f[4 * row + 3] = w;
}

// Inverse of a 4x4 matrix through a copy, so the matrix itself survives.
int invertCopy(const double* f, double* inv)
{
    // Inversion reduces its input to the identity, hence the copy.
    double copy[16];
    std::copy(f, f + 16, copy);
    return pm_matrix__invert(copy, 4, kNumVanishing, inv);
}

int axesFrame(const double* o, const double* z, const double* x, bool unitY, double* inv, double* f)
{
    // With row vectors, f takes local (a, b, c) to o + a*x + b*y + c*z, and inv takes world
    // coordinates back. Returns 1 on success and 0 when the axes are dependent, the reverse sense
    // of the 0 and -1 of the inversion. f is filled in either case.
    double y[3];
    pm_vector__cross_product(z, x, y);
    if (unitY)
        pm_vector__normalize(y);
    setRow(f, 0, x, 0.0);
    setRow(f, 1, y, 0.0);
    setRow(f, 2, z, 0.0);
    setRow(f, 3, o, 1.0);
    return invertCopy(f, inv) == 0 ? 1 : 0;
}

} // namespace

int pm_matrix__identity4(double* m)
{
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 array.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    return 0;
}

int pm_matrix__multiply(const double* a, int r, int n, const double* b, int c, double* out)
{
    // out is written while a and b are still being read, so it must not overlap either.
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < c; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k)
                s += a[i * n + k] * b[k * c + j];
            out[i * c + j] = s;
        }
    }
    return 0;
}

int pm_matrix__multiply_square(const double* a, int n, const double* b, int m, double* out)
{
    return pm_matrix__multiply(a, n, n, b, m, out);
}

int pm_matrix__multiply_by_points(const double* a, int r, int n, const double* p, int c, double* q)
{
    // The entries of p and q are points of three doubles, p being an n x c net stored row by row.
    // This combines the net along its columns, while pm_matrix__multiply_points_by combines it
    // along its rows. q must not overlap p.
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < c; ++j) {
            double s[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < n; ++k) {
                const double f = a[i * n + k];
                const double* pt = p + 3 * (k * c + j);
                s[0] += f * pt[0];
                s[1] += f * pt[1];
                s[2] += f * pt[2];
            }
            pm_vector__copy(s, q + 3 * (i * c + j));
        }
    }
    return 0;
}

int pm_matrix__multiply_points_by(const double* p, int r, int n, const double* a, int c, double* q)
{
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < c; ++j) {
            double s[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < n; ++k) {
                const double f = a[k * c + j];
                const double* pt = p + 3 * (i * n + k);
                s[0] += pt[0] * f;
                s[1] += pt[1] * f;
                s[2] += pt[2] * f;
            }
            pm_vector__copy(s, q + 3 * (i * c + j));
        }
    }
    return 0;
}

void pm_matrix__transform_point(const double* p, const double* m, double* q)
{
    // The coordinates are read before q is written, so q may be p itself. The fourth column of m
    // is ignored: there is no division by a weight.
    const double x = p[0], y = p[1], z = p[2];
    for (int j = 0; j < 3; ++j)
        q[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
}

void pm_matrix__transform_vector(const double* v, const double* m, double* w)
{
    // Row 3 of m, the translation, is left out because a direction does not move with the origin.
    const double x = v[0], y = v[1], z = v[2];
    for (int j = 0; j < 3; ++j)
        w[j] = x * m[j] + y * m[4 + j] + z * m[8 + j];
}

int pm_matrix__invert(double* a, int n, double tol, double* x)
{
    std::fill(x, x + n * n, 0.0);
    for (int i = 0; i < n; ++i)
        x[i * n + i] = 1.0;
    return gaussJordan(a, n, tol, x, n, nullptr);
}

int pm_matrix__solve(double* a, int n, double tol, double* b, int m)
{
    // b holds m right-hand sides as columns and is replaced by the solutions; a is destroyed.
    return gaussJordan(a, n, tol, b, m, nullptr);
}

int pm_matrix__solve_det(double* a, int n, double tol, double* b, int m, double* det)
{
    return gaussJordan(a, n, tol, b, m, det);
}

int pm_matrix__frame_inverse(const double* o, const double* z, const double* x, double* inv, double* f)
{
    return axesFrame(o, z, x, /*unitY=*/true, inv, f);
}

int pm_matrix__axes_frame_inverse(const double* o, const double* z, const double* x, double* inv, double* f)
{
    // y keeps the length of z cross x here, so with axes that are not unit or not perpendicular
    // the local y coordinate is scaled accordingly.
    return axesFrame(o, z, x, /*unitY=*/false, inv, f);
}

int pm_matrix__axes_frame_inverse_unchecked(const double* o, const double* z, const double* x, double* inv, double* f)
{
    (void)axesFrame(o, z, x, /*unitY=*/false, inv, f);
    return 0;
}

int pm_matrix__plane_frame(const double* o, const double* n, const double* /*ignored*/, double* f)
{
    double column[16];
    pm_frame__from_normal(n, o, column);
    for (int r = 0; r < 4; ++r) {
        // The helper's result is transposed into the row layout used here, so entry 3 of column
        // becomes entry 12 of f.
        for (int c = 0; c < 4; ++c)
            f[4 * r + c] = column[4 * c + r];
    }
    return 1;
}

int pm_matrix__plane_frame_inverse(const double* o, const double* n, double* inv, double* f)
{
    pm_matrix__plane_frame(o, n, nullptr, f);
    (void)invertCopy(f, inv);
    return 0;
}

int pm_matrix__normal_frame(double ox, double oy, double oz, double nx, double ny, double nz, double* f)
{
    double n[3] = {nx, ny, nz};
    if (pm_vector__normalize(n) == 0.0)
        return 0;
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    double x[3];
    // Zeroing the smallest component of n and swapping the other two, one negated, gives a
    // perpendicular vector that cannot be near zero length. For n = (0, 0, 1) the second case
    // applies: x = (1, 0, 0) and then y = (0, 1, 0).
    if (az <= ax && az <= ay) {
        x[0] = n[1], x[1] = -n[0], x[2] = 0.0;
    } else if (ay <= ax && ay <= az) {
        x[0] = n[2], x[1] = 0.0, x[2] = -n[0];
    } else {
        x[0] = 0.0, x[1] = n[2], x[2] = -n[1];
    }
    pm_vector__normalize(x);
    double y[3];
    pm_vector__cross_product(n, x, y);
    const double o[3] = {ox, oy, oz};
    setRow(f, 0, x, 0.0);
    setRow(f, 1, y, 0.0);
    setRow(f, 2, n, 0.0);
    setRow(f, 3, o, 1.0);
    return 0;
}

int pm_matrix__normal_frame_inverse(double ox, double oy, double oz, double nx, double ny, double nz, double* inv,
                                    double* f)
{
    pm_matrix__normal_frame(ox, oy, oz, nx, ny, nz, f);
    (void)invertCopy(f, inv);
    return 0;
}

void pm_frame__x_axis(const double* n, double* x)
{
    const double normal[3] = {n[0], n[1], n[2]};
    const double origin[3] = {0.0, 0.0, 0.0};
    double f[16];
    pm_matrix__plane_frame(origin, normal, nullptr, f);
    // The first three entries of f are its x row, so this axis agrees with the one
    // pm_matrix__plane_frame builds.
    pm_vector__copy(f, x);
}

void pm_matrix__axes_from_two_lines(const double* p0, const double* p1, const double* q0, const double* q1, double* x,
                                    double* y, double* z)
{
    // x follows the first line; the second only fixes the plane and the side z points to, so the
    // lines must not be parallel. y needs no normalizing, being the product of two perpendicular
    // unit vectors.
    double d[3];
    pm_vector__unit_direction(p0, p1, x);
    pm_vector__unit_direction(q0, q1, d);
    pm_vector__cross_product(x, d, z);
    pm_vector__normalize(z);
    pm_vector__cross_product(z, x, y);
}

void pm_matrix__mirror_in_frame(const double* f, const double* inv, int type, double* r)
{
    // Row vectors pass through inv, then s, then f: into the frame, flipped, and back. Type 0
    // negates y, 1 negates x, and 2 negates both, which is a half turn about the frame's z axis.
    double s[16];
    pm_matrix__identity4(s);
    s[0] = (type == 1 || type == 2) ? -1.0 : 1.0;
    s[5] = (type == 0 || type == 2) ? -1.0 : 1.0;
    double w[16];
    pm_matrix__multiply(inv, 4, 4, s, 4, w);
    pm_matrix__multiply(w, 4, 4, f, 4, r);
}

int pm_matrix__stretch_to_point(const double* base, const double* p1, const double* p2, double* m)
{
    // Builds a turn about base combined with a uniform scaling that carries p1 to p2. With base at
    // the origin, p1 = (1, 0, 0) and p2 = (0, 2, 0), k is 2, c is 0 and s is 1, so p1 lands on (0,
    // 2, 0). Returns -1 with m untouched when p1 is at base, and 1 with the identity when p2 is.
    double u[3], v[3];
    const double l1 = pm_vector__unit_direction(base, p1, u);
    const double l2 = pm_vector__unit_direction(base, p2, v);
    if (l1 < kPmPointTol)
        return -1;
    if (l2 < kPmPointTol) {
        pm_matrix__identity4(m);
        return 1;
    }
    double c = pm_vector__dot_product(u, v);
    double s;
    // Rounding can push c just above 1, which would put a negative number under the root.
    if (std::fabs(1.0 - c) <= kNumVanishing) {
        c = 1.0;
        s = 0.0;
    } else {
        s = std::sqrt(1.0 - c * c);
    }
    const double k = l2 / l1;
    double r[16] = {k * c, k * s, 0, 0, -k * s, k * c, 0, 0, 0, 0, k, 0, 0, 0, 0, 1};
    double n[3];
    pm_vector__cross_product(u, v, n);
    double to[16], from[16];
    // Coinciding directions give no rotation axis, but r is then a pure scaling that is the same
    // in any axes, so shifting base to the origin and back is enough.
    if (std::fabs(n[0]) < kNumVanishing && std::fabs(n[1]) < kNumVanishing && std::fabs(n[2]) < kNumVanishing) {
        pm_matrix__identity4(to);
        pm_matrix__identity4(from);
        for (int i = 0; i < 3; ++i) {
            to[12 + i] = -base[i];
            from[12 + i] = base[i];
        }
    } else {
        // The frame has u as x and n as z, so the positive turn in r leads from u towards v. That
        // is why the non-negative root serves for s.
        pm_vector__normalize(n);
        (void)pm_matrix__frame_inverse(base, n, u, to, from);
    }
    double w[16];
    pm_matrix__multiply(to, 4, 4, r, 4, w);
    pm_matrix__multiply(w, 4, 4, from, 4, m);
    return 0;
}

int pm_matrix__print(const double* m)
{
    std::printf("[00]:%lf  [01]:%lf [02]:%lf [03]:%lf\n", m[0], m[1], m[2], m[3]);
    std::printf("[10]:%lf  [11]:%lf [12]:%lf [13]:%lf\n", m[4], m[5], m[6], m[7]);
    std::printf("[20]:%lf  [21]:%lf [22]:%lf [23]:%lf\n", m[8], m[9], m[10], m[11]);
    return std::printf("[30]:%lf  [31]:%lf [32]:%lf [33]:%lf\n", m[12], m[13], m[14], m[15]);
}

int pm_line__closest_points(const double* p1, const double* d1, const double* p2, const double* d2, double tol,
                            double* sep, double* t1, double* t2, double* q1, double* q2)
{
    // d1 and d2 must be unit vectors, since the formulas take their squared lengths as 1. t1 and
    // t2 are then distances along the lines.
    double w[3];
    pm_vector__subtract(p1, p2, w);
    const double a = pm_vector__dot_product(w, d1);
    const double b = pm_vector__dot_product(w, d2);
    const double c = pm_vector__dot_product(d1, d2);
    // Nearly parallel lines have no unique closest pair and 1 - c * c would approach zero. The
    // outputs stay untouched on this return.
    if (std::fabs(1.0 - std::fabs(c)) <= tol)
        return -1;
    double s1, s2;
    if (std::fabs(c) <= kNumVanishing) {
        s1 = -a;
        s2 = b;
    } else {
        // Follows from requiring the connecting segment to be perpendicular to both directions: a
        // + s1 = c * s2 and b + c * s1 = s2. The branch above is the same solution with c taken as
        // 0.
        s1 = (c * b - a) / (1.0 - c * c);
        s2 = b + c * s1;
    }
    *t1 = s1;
    *t2 = s2;
    pm_vector__add_scaled(p1, d1, s1, q1);
    pm_vector__add_scaled(p2, d2, s2, q2);
    *sep = pm_vector__distance(q1, q2);
    return 0;
}

int pm_arc__angles_from_points(const double* u, const double* w, const double* n, double* out)
{
    const double origin[3] = {0.0, 0.0, 0.0};
    int status = 0;
    FtRlvarc(n, origin, u, w, out[0], out[1], status);
    // out[2] is the sweep from the first angle to the second, raised by one full turn when
    // negative: angles 5 and 1 give -4, then about 2.283.
    out[2] = out[1] - out[0];
    if (out[2] < 0.0)
        out[2] += pm_num__constants().twoPi;
    return 0;
}
