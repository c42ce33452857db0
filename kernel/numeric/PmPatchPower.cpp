// Power-form patches and curves: evaluation, curvature, acceleration and merging.
#include "kernel/numeric/PmPatchPower.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmPolynomial.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Coefficient magnitudes below this count as zero in the curvature equation.
constexpr double kNegligible = 1e-12;
constexpr int kMaxOrder = 16;
constexpr int kAitkenPasses = 7;
constexpr double kAitkenFlat = 1e-14;
constexpr double kSameValue = 1e-8;
constexpr double kSameSolution = 1e-10;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* c) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}
double length(const double* a) { return std::sqrt(dot(a, a)); }

// The record from coefficients at row stride `stride` (nu for dense rows, 7 for seven-point).
void evalRecord(int nu, int nw, const double* a, int stride, double u, double w, double* r) {
    double pu[kMaxOrder + 1], pw[kMaxOrder + 1];
    pu[0] = pw[0] = 1.0;
    for (int i = 1; i <= kMaxOrder; ++i) {
        pu[i] = pu[i - 1] * u;
        pw[i] = pw[i - 1] * w;
    }
    std::fill(r, r + 18, 0.0);
    for (int j = 0; j < nw; ++j) {
        for (int i = 0; i < nu; ++i) {
            const double* c = a + 3 * (j * stride + i);
            // d^p/du^p of u^i = i!/(i-p)! u^(i-p).
            const double s = pu[i] * pw[j];
            const double su = i >= 1 ? i * pu[i - 1] * pw[j] : 0.0;
            const double sw = j >= 1 ? j * pu[i] * pw[j - 1] : 0.0;
            const double suu = i >= 2 ? i * (i - 1) * pu[i - 2] * pw[j] : 0.0;
            const double sww = j >= 2 ? j * (j - 1) * pu[i] * pw[j - 2] : 0.0;
            const double suw = i >= 1 && j >= 1 ? i * j * pu[i - 1] * pw[j - 1] : 0.0;
            const double f[6] = {s, su, sw, suu, sww, suw};
            for (int k = 0; k < 6; ++k) {
                for (int q = 0; q < 3; ++q) r[3 * k + q] += f[k] * c[q];
            }
        }
    }
}

// Merges entries of n-tuples (columns) within tol of each other, averaging into the last
// accepted match.
void mergeTuples(int* count, double** columns, int width, double tol) {
    int kept = 0;
    for (int i = 0; i < *count; ++i) {
        int match = -1;
        for (int k = 0; k < kept; ++k) {
            bool same = true;
            for (int c = 0; c < width; ++c) {
                if (!(std::fabs(columns[c][k] - columns[c][i]) <= tol)) same = false;
            }
            if (same) match = k;
        }
        if (match >= 0) {
            for (int c = 0; c < width; ++c) {
                columns[c][match] = (columns[c][match] + columns[c][i]) / 2.0;
            }
        } else {
            for (int c = 0; c < width; ++c) columns[c][kept] = columns[c][i];
            ++kept;
        }
    }
    *count = kept;
}

}  // namespace

int pm_bezier_patch__eval_power_derivs(int nu, int nw, const double* a, double u, double w,
                                       double* record) {
    evalRecord(std::min(nu, kPowerRowWidth), std::min(nw, kMaxOrder), a, kPowerRowWidth, u, w,
               record);
    return 0;
}

int pm_bezier_patch__eval_power_derivs_n(int nu, int nw, const double* a, double u, double w,
                                         double* record) {
    evalRecord(std::min(nu, kMaxOrder), std::min(nw, kMaxOrder), a, nu, u, w, record);
    return 0;
}

int pm_bezier_patch__eval_power(int nu, int nw, const double* a, double u, double w,
                                double* point) {
    double r[18];
    pm_bezier_patch__eval_power_derivs(nu, nw, a, u, w, r);
    std::copy(r, r + 3, point);
    return 0;
}

int pm_bezier_patch__direction_curvature(int direction, int nu, int nw, const double* a,
                                         double u, double w, int* status, double* point,
                                         double* centre, double* normal, double* radius) {
    *status = -1;
    double r[18];
    pm_bezier_patch__eval_power_derivs_n(nu, nw, a, u, w, r);
    double n[3];
    cross(r + 3, r + 6, n);
    const double len = length(n);
    if (len < pm_tolerance__get(0)) return 0;
    std::copy(r, r + 3, point);
    for (double& v : n) v /= len;
    const double* first = direction == 1 ? r + 6 : r + 3;
    const double* second = direction == 1 ? r + 12 : r + 9;
    const double v = dot(n, second), g = dot(first, first);
    if (std::max(std::fabs(v), std::fabs(g)) == 0.0 || g == 0.0) return 0;  // EXACT
    const double k = v / g;
    std::copy(n, n + 3, normal);
    if (std::fabs(k) < kNegligible) {
        *status = 1;
        return 0;
    }
    *radius = 1.0 / std::fabs(k);
    for (int q = 0; q < 3; ++q) centre[q] = r[q] + n[q] / k;
    if (k < 0.0) {
        for (int q = 0; q < 3; ++q) normal[q] = -n[q];
    }
    *status = 0;
    return 0;
}

int pm_bezier_patch__principal_curvatures(int nu, int nw, const double* a, double u, double w,
                                          int* status, double* normal, double* centres,
                                          double* radii, double* directions) {
    status[0] = status[1] = -1;
    const double eps = pm_tolerance__get(0);
    double r[18];
    pm_bezier_patch__eval_power_derivs_n(nu, nw, a, u, w, r);
    const double* su = r + 3;
    const double* sw = r + 6;
    double n[3];
    cross(su, sw, n);
    const double len = length(n);
    if (len < eps) return 0;
    for (int q = 0; q < 3; ++q) normal[q] = n[q] / len;
    const double lu = length(su), lw = length(sw);
    if (lu < eps || lw < eps) return 0;
    for (int q = 0; q < 3; ++q) {
        directions[q] = su[q] / lu;
        directions[3 + q] = sw[q] / lw;
    }
    status[0] = status[1] = 1;
    const double L = dot(normal, r + 9), M = dot(normal, r + 15), Nn = dot(normal, r + 12);
    const double E = dot(su, su), F = dot(su, sw), G = dot(sw, sw);
    double qa = E * G - F * F, qb = 2 * F * M - E * Nn - G * L, qc = L * Nn - M * M;
    const double m = std::max({std::fabs(qa), std::fabs(qb), std::fabs(qc)});
    if (m < kNegligible) return 0;
    for (double* v : {&qa, &qb, &qc}) {
        *v /= m;
        if (std::fabs(*v) < kNegligible) *v = 0.0;
    }
    int kind = 0;
    double k[2] = {0.0, 0.0};
    pm_polynomial__quadratic(qa, qb, qc, kind, k[0], k[1]);
    auto setCurvature = [&](int i, double ki) {
        status[i] = 0;
        radii[i] = 1.0 / std::fabs(ki);
        for (int q = 0; q < 3; ++q) centres[3 * i + q] = r[q] + normal[q] / ki;
    };
    if (kind == 1 || kind == 3) {
        if (std::fabs(k[0]) < eps) return 0;
        k[1] = k[0];
        setCurvature(0, k[0]);
        setCurvature(1, k[0]);
    } else if (kind == 2) {
        for (int i = 0; i < 2; ++i) {
            if (std::fabs(k[i]) >= eps / 100.0) {
                setCurvature(i, k[i]);
            } else {
                k[i] = 0.0;
            }
        }
        if (k[0] == 0.0 && k[1] == 0.0) return 0;  // EXACT: both cleared above
    } else {
        return 0;
    }
    for (int i = 0; i < 2; ++i) {
        const double A = (L + M) - (E + F) * k[i];
        const double B = (M + Nn) - (F + G) * k[i];
        if (std::fabs(B) < kNegligible) continue;
        double d[3];
        for (int q = 0; q < 3; ++q) d[q] = su[q] - A / B * sw[q];
        const double dl = length(d);
        if (dl > 0.0) {
            for (int q = 0; q < 3; ++q) directions[3 * i + q] = d[q] / dl;
        }
    }
    return 0;
}

double pm_polynomial__horner(const double* c, int n, double x) {
    double v = 0.0;
    for (int i = n - 1; i >= 0; --i) v = v * x + c[i];
    return v;
}

int pm_num__accelerate_sequence(int n, const double* x, double* out) {
    if (n < 3) return 0;
    std::vector<double> y(x, x + n), next;
    for (int pass = 0; pass < kAitkenPasses && y.size() >= 3; ++pass) {
        next.clear();
        for (size_t i = 2; i < y.size(); ++i) {
            const double d = y[i] - 2.0 * y[i - 1] + y[i - 2];
            next.push_back(std::fabs(d) < kAitkenFlat
                               ? y[i]
                               : y[i] - (y[i] - y[i - 1]) * (y[i] - y[i - 1]) / d);
        }
        y.swap(next);
    }
    *out = y.back();
    return 0;
}

int pm_num__merge_close_values(int* count, double* values) {
    double* columns[1] = {values};
    mergeTuples(count, columns, 1, kSameValue);
    return 0;
}

int pm_num__merge_close_pairs(int* count, double* u, double* w) {
    double* columns[2] = {u, w};
    mergeTuples(count, columns, 2, kSameValue);
    return 0;
}

int pm_surf__add_unique_solution(int* count, double* u, double* w, double* t) {
    double* columns[3] = {u, w, t};
    mergeTuples(count, columns, 3, kSameSolution);
    return 0;
}

int pm_surf__eval_clamped(const double* c, int segments, const double* knots, double* t,
                          double* out) {
    *t = std::clamp(*t, 0.0, 1.0);
    std::fill(out, out + 9, 0.0);
    for (int s = 0; s < segments; ++s) {
        if (!(*t >= knots[s] && *t <= knots[s + 1])) continue;
        const double* a = c + 12 * s;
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

int pm_surf__locate_param(const double* uKnots, const double* wKnots, int npu, int npw, int nu,
                          int nw, double* u, double* w) {
    *u = std::clamp(*u, 0.0, 1.0);
    *w = std::clamp(*w, 0.0, 1.0);
    auto span = [](const double* k, int n, double x) {
        for (int i = 0; i < n; ++i) {
            if (x >= k[i] && x <= k[i + 1]) return i;
        }
        return n - 1;  // the last block when no interval holds x
    };
    const int i = span(uKnots, npu, *u), j = span(wKnots, npw, *w);
    return nu * nw * 3 * (i + j * npu);
}
