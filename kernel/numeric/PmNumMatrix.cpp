// Matrix and frame primitives of the numeric layer (column-ordered storage, see the header).
#include "kernel/numeric/PmNumMatrix.h"

#include "kernel/numeric/PmNumTolerance.h"

#include <algorithm>
#include <cmath>

namespace {

// Element (i, j), counted from 1, of a column-ordered matrix with n rows.
inline double& at(double* m, int n, int i, int j)
{
    // With n = 4, element (4, 1) is at index 3 and (1, 4) at index 12, so the origin row of a
    // frame lies at indices 3, 7 and 11, not in one run.
    return m[(j - 1) * n + (i - 1)];
}
inline double at(const double* m, int n, int i, int j)
{
    return m[(j - 1) * n + (i - 1)];
}

void identity(double* m, int n)
{
    std::fill(m, m + n * n, 0.0);
    for (int i = 1; i <= n; ++i)
        at(m, n, i, i) = 1.0;
}

// Clears the elements that are below 1e-12 of the largest one: rounding noise of frames.
void cleanUpFrame(double* f)
{
    // The scale is taken over all sixteen elements, the origin row and the corner 1 included, so
    // an origin coordinate of 5000 makes the threshold 5e-9 for the axis components as well.
    double h = 0.0;
    for (int i = 0; i < 16; ++i)
        h = std::max(h, std::fabs(f[i]));
    // An all-zero matrix would otherwise divide zero by zero in the test below.
    if (h == 0.0)
        return;
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(f[i]) / h < kNumRelativeZero)
            f[i] = 0.0;
    }
}

} // namespace

int pm_matrix__multiply_1based(const double* a, const double* b, const int& n, double* c)
{
    const int nn = n;
    // The loops accumulate with +=, so c must start at zero; this clearing would also wipe an
    // input that shared its storage.
    std::fill(c, c + nn * nn, 0.0);
    for (int i = 1; i <= nn; ++i) {
        for (int j = 1; j <= nn; ++j) {
            for (int k = 1; k <= nn; ++k)
                at(c, nn, i, j) += at(a, nn, i, k) * at(b, nn, k, j);
        }
    }
    return 0;
}

int pm_matrix__multiply_n(const double* a, const double* b, const int& p, const int& q, const int& r, double* c)
{
    for (int i = 1; i <= p; ++i) {
        for (int j = 1; j <= r; ++j) {
            // Each element is written while later ones still need a and b, which is why c has to
            // be separate. With p = 1 the routine maps a single row vector.
            double& e = at(c, p, i, j);
            e = 0.0;
            for (int k = 1; k <= q; ++k)
                e += at(a, p, i, k) * at(b, q, k, j);
        }
    }
    return 0;
}

int pm_matrix__invert_n(double* a, const int& n, double* b)
{
    const int nn = n;
    // B starts as the identity and receives every row operation applied to A, so it holds the
    // inverse once A is reduced to the identity. For rows (2, 1) and (0, 4) the downward pass
    // leaves B with rows (0.5, 0) and (0, 0.25), and the backward pass turns the first into (0.5,
    // -0.125).
    identity(b, nn);
    for (int i = 1; i <= nn; ++i) {
        if (i < nn) {
            // The row with the largest magnitude in this column becomes the pivot row, which
            // limits rounding growth and gets past a zero on the diagonal; on a tie the upper row
            // stays.
            int k = i;
            for (int r = i + 1; r <= nn; ++r) {
                if (std::fabs(at(a, nn, r, i)) > std::fabs(at(a, nn, k, i)))
                    k = r;
            }
            if (k != i) {
                for (int j = 1; j <= nn; ++j) {
                    std::swap(at(a, nn, i, j), at(a, nn, k, j));
                    std::swap(at(b, nn, i, j), at(b, nn, k, j));
                }
            }
        }
        const double d = at(a, nn, i, i);
        // After the exchange, a zero here means the column has no usable element from row i down.
        // A is left partly reduced in that case.
        if (d == 0.0) { // exact: the layer reports a singular matrix by the zero result
            std::fill(b, b + nn * nn, 0.0);
            return 0;
        }
        // Elements left of the diagonal are already zero, so only those to its right need
        // dividing; B has no such pattern and is divided over its whole row.
        if (i < nn) {
            for (int j = i + 1; j <= nn; ++j)
                at(a, nn, i, j) /= d;
        }
        for (int j = 1; j <= nn; ++j)
            at(b, nn, i, j) /= d;
        at(a, nn, i, i) = 1.0;
        for (int k = i + 1; k <= nn; ++k) {
            const double f = at(a, nn, k, i);
            if (f == 0.0)
                continue;
            for (int j = i + 1; j <= nn; ++j)
                at(a, nn, k, j) -= at(a, nn, i, j) * f;
            for (int j = 1; j <= nn; ++j)
                at(b, nn, k, j) -= at(b, nn, i, j) * f;
            at(a, nn, k, i) = 0.0;
        }
    }
    // A is now upper triangular with a unit diagonal. Working from the last column back, row i of
    // A has nothing left but its 1, so only B needs the full row update.
    for (int i = nn; i >= 2; --i) {
        for (int k = i - 1; k >= 1; --k) {
            const double f = at(a, nn, k, i);
            if (f == 0.0)
                continue;
            for (int j = 1; j <= nn; ++j)
                at(b, nn, k, j) -= at(b, nn, i, j) * f;
            at(a, nn, k, i) = 0.0;
        }
    }
    return 0;
}

int pm_matrix__mirror_plane(const double* q, const double* v, double* m)
{
    // Dividing by the squared length makes the length of v irrelevant. For v = (0, 0, 2) and q =
    // (0, 0, 5), s = 4 and e = 10, so (3, 3) is -1 and (4, 3) is 10: z = 1 maps to 9.
    const double s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double e = v[0] * q[0] + v[1] * q[1] + v[2] * q[2];
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            at(m, 4, i, j) = (i == j ? 1.0 : 0.0) - 2.0 * v[i - 1] * v[j - 1] / s;
        }
        at(m, 4, 4, i) = 2.0 * v[i - 1] * e / s;
        at(m, 4, i, 4) = 0.0;
    }
    at(m, 4, 4, 4) = 1.0;
    return 0;
}

int pm_matrix__rotation_about_axis(const double* p, const double* u, const double& t, double* m)
{
    const double a = u[0], b = u[1], c = u[2];
    const double cs = std::cos(t), sn = std::sin(t);
    double t1[16], r[16], t2[16], w[16];
    identity(t1, 4);
    identity(r, 4);
    identity(t2, 4);
    for (int j = 1; j <= 3; ++j) {
        at(t1, 4, 4, j) = -p[j - 1];
        at(t2, 4, 4, j) = p[j - 1];
    }
    // Laid out for row vectors: with u = (0, 0, 1) and t = pi/2 the first row is (0, 1, 0), so x
    // turns into y. The formula holds only for a unit u.
    at(r, 4, 1, 1) = a * a + (1.0 - a * a) * cs;
    at(r, 4, 1, 2) = (1.0 - cs) * a * b + sn * c;
    at(r, 4, 1, 3) = (1.0 - cs) * a * c - sn * b;
    at(r, 4, 2, 1) = (1.0 - cs) * a * b - sn * c;
    at(r, 4, 2, 2) = b * b + (1.0 - b * b) * cs;
    at(r, 4, 2, 3) = (1.0 - cs) * b * c + sn * a;
    at(r, 4, 3, 1) = (1.0 - cs) * a * c + sn * b;
    at(r, 4, 3, 2) = (1.0 - cs) * b * c - sn * a;
    at(r, 4, 3, 3) = c * c + (1.0 - c * c) * cs;
    // Row vectors pass through the factors from left to right: p moves to the origin, the turn is
    // applied, then p moves back.
    pm_matrix__multiply_1based(t1, r, 4, w);
    pm_matrix__multiply_1based(w, t2, 4, m);
    return 0;
}

int pm_frame__from_normal(const double* v, const double* p, double* f)
{
    double x = v[0], y = v[1], z = v[2];
    const double g = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    // Components are cleaned before the branch below, so a normal such as (1e-14, 0, 1) counts as
    // the exact z axis and its noise does not choose the x axis.
    if (g > 0.0) {
        if (std::fabs(x) / g < kNumRelativeZero)
            x = 0.0;
        if (std::fabs(y) / g < kNumRelativeZero)
            y = 0.0;
        if (std::fabs(z) / g < kNumRelativeZero)
            z = 0.0;
    }
    std::fill(f, f + 16, 0.0);
    // The x axis lies level and square to v, and y is z cross x. For v = (1, 0, 0) the axes are
    // (0, 1, 0), (0, 0, 1) and (1, 0, 0).
    if (x != 0.0 || y != 0.0) {
        const double r = std::sqrt(x * x + y * y);
        const double l = std::sqrt(x * x + y * y + z * z);
        at(f, 4, 1, 1) = -y / r;
        at(f, 4, 1, 2) = x / r;
        at(f, 4, 1, 3) = 0.0;
        at(f, 4, 2, 1) = -x * z / (l * r);
        at(f, 4, 2, 2) = -y * z / (l * r);
        at(f, 4, 2, 3) = r * r / (l * r);
        at(f, 4, 3, 1) = x / l;
        at(f, 4, 3, 2) = y / l;
        at(f, 4, 3, 3) = z / l;
    } else {
        // For a downward normal y and z flip together, which keeps the frame right-handed. A zero
        // v also lands here and gets the downward frame.
        const double s = z > 0.0 ? 1.0 : -1.0;
        at(f, 4, 1, 1) = 1.0;
        at(f, 4, 2, 2) = s;
        at(f, 4, 3, 3) = s;
    }
    for (int j = 1; j <= 3; ++j)
        at(f, 4, 4, j) = p[j - 1];
    at(f, 4, 4, 4) = 1.0;
    cleanUpFrame(f);
    return 0;
}

int pm_frame__inverse(const double* f, const double* p, double* g)
{
    for (int i = 1; i <= 3; ++i) {
        // The transpose is the inverse only because the axes are orthonormal. The origin row of f
        // is not read; p takes its place.
        for (int j = 1; j <= 3; ++j)
            at(g, 4, i, j) = at(f, 4, j, i);
        at(g, 4, 4, i) = -(at(f, 4, i, 1) * p[0] + at(f, 4, i, 2) * p[1] + at(f, 4, i, 3) * p[2]);
        at(g, 4, i, 4) = 0.0;
    }
    at(g, 4, 4, 4) = 1.0;
    return 0;
}

int pm_frame__rotate_about_z(const double& t, const double* f, double* g)
{
    double z[16];
    identity(z, 4);
    at(z, 4, 1, 1) = std::cos(t);
    at(z, 4, 1, 2) = std::sin(t);
    at(z, 4, 2, 1) = -std::sin(t);
    at(z, 4, 2, 2) = std::cos(t);
    // The turn stands on the left, so it mixes the axis rows of f and leaves the origin row alone:
    // at pi/2 the new x axis is the old y and the new y is minus the old x.
    pm_matrix__multiply_n(z, f, 4, 4, 4, g);
    cleanUpFrame(g);
    return 0;
}

int pm_frame__map_two_points(const double* p, const double* q, const double* f, double* p2, double* q2, double* d,
                             double& dist)
{
    const double e[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    dist = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    // Each point is read as four elements and the fourth must be 1 for the origin row to apply; p2
    // and q2 receive four as well.
    pm_matrix__multiply_n(p, f, 1, 4, 4, p2);
    pm_matrix__multiply_n(q, f, 1, 4, 4, q2);
    for (int i = 0; i < 3; ++i)
        d[i] = q2[i] - p2[i];
    return 0;
}
