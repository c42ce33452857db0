// Points and derivatives of random control polygons against two independent evaluations: the
// outside modeller's Bezier curve, and a plain de Casteljau scheme on hodographs in extended
// precision. The modeller evaluates through the power form, whose rounding grows about
// threefold per degree; where it strays beyond 1e-12 the extended-precision value shows whose
// rounding that is.
#include "kernel/evalcore/PmBezier.h"

#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Size of the numbers a derivative of order k is built from: d!/(d-k)! 2^k max|P|. Agreement
// is measured relative to it, as rounding in any implementation scales with it.
double derivativeScale(const std::vector<double>& p, int n, int k)
{
    double maxAbs = 0.0;
    for (double v : p)
        maxAbs = std::fmax(maxAbs, std::fabs(v));
    double f = 1.0;
    for (int j = 0; j < k; ++j)
        f *= 2.0 * (n - 1 - j);
    return std::fmax(f, 1.0) * std::fmax(maxAbs, 1.0);
}

// The k-th derivative as d!/(d-k)! times the Bezier curve of the k-th differences of the
// control points, evaluated by de Casteljau in long double.
void referenceDerivative(const std::vector<double>& p, int n, int k, double t, double* out)
{
    std::vector<long double> w(p.begin(), p.end());
    long double f = 1.0L;
    int m = n;
    for (int j = 0; j < k; ++j) {
        for (int i = 0; i < m - 1; ++i) {
            for (int c = 0; c < 3; ++c)
                w[3 * i + c] = w[3 * (i + 1) + c] - w[3 * i + c];
        }
        f *= m - 1;
        --m;
    }
    const long double lt = t;
    for (int level = 1; level < m; ++level) {
        for (int i = 0; i < m - level; ++i) {
            for (int c = 0; c < 3; ++c) {
                w[3 * i + c] = (1.0L - lt) * w[3 * i + c] + lt * w[3 * (i + 1) + c];
            }
        }
    }
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<double>(f * w[c]);
}

TEST(BezierOracle, PointsAndDerivativesAgreeForOrdersTwoToSixteen)
{
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> coord(-100.0, 100.0);
    std::uniform_real_distribution<double> param(0.0, 1.0);
    double worstAgainstReference = 0.0;
    std::vector<double> worstAgainstModeller(17, 0.0);
    for (int n = 2; n <= 16; ++n) {
        for (int polygon = 0; polygon < 20; ++polygon) {
            std::vector<double> p(3 * n);
            for (double& v : p)
                v = coord(rng);
            TColgp_Array1OfPnt poles(1, n);
            for (int i = 0; i < n; ++i) {
                poles.SetValue(i + 1, gp_Pnt(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
            }
            Handle(Geom_BezierCurve) curve = new Geom_BezierCurve(poles);
            const int k = std::min(3, n - 1);
            std::vector<double> ts = {0.0, 1.0, 0.5};
            for (int i = 0; i < 8; ++i)
                ts.push_back(param(rng));
            for (double t : ts) {
                SCOPED_TRACE("order " + std::to_string(n) + " t " + std::to_string(t));
                double ours[4 * 3];
                ASSERT_EQ(pm_bezier__derivatives(p.data(), n, t, ours, k), 0);
                gp_Pnt pt;
                gp_Vec d1, d2, d3;
                curve->D3(t, pt, d1, d2, d3);
                const double theirs[4][3] = {{pt.X(), pt.Y(), pt.Z()},
                                             {d1.X(), d1.Y(), d1.Z()},
                                             {d2.X(), d2.Y(), d2.Z()},
                                             {d3.X(), d3.Y(), d3.Z()}};
                for (int j = 0; j <= k; ++j) {
                    double reference[3];
                    referenceDerivative(p, n, j, t, reference);
                    const double scale = derivativeScale(p, n, j);
                    for (int c = 0; c < 3; ++c) {
                        const double ourError = std::fabs(ours[3 * j + c] - reference[c]);
                        const double theirError = std::fabs(theirs[j][c] - reference[c]);
                        const double apart = std::fabs(ours[3 * j + c] - theirs[j][c]);
                        worstAgainstReference = std::fmax(worstAgainstReference, ourError / scale);
                        worstAgainstModeller[n] = std::fmax(worstAgainstModeller[n], apart / scale);
                        ASSERT_LE(ourError, 1e-14 * scale) << "derivative " << j;
                        // Within 1e-12, or no farther apart than the modeller's own error.
                        ASSERT_LE(apart, std::fmax(1e-12 * scale, theirError + 1e-14 * scale)) << "derivative " << j;
                    }
                }
                double point[3];
                ASSERT_EQ(pm_bezier__point(p.data(), n, t, point), 0);
                for (int c = 0; c < 3; ++c) {
                    EXPECT_LE(std::fabs(point[c] - ours[c]), 1e-14 * derivativeScale(p, n, 0));
                }
                if (t == 0.0 || t == 1.0) {
                    // End points bit for bit, from both evaluation routines.
                    const double* end = t == 0.0 ? p.data() : p.data() + 3 * (n - 1);
                    for (int c = 0; c < 3; ++c) {
                        EXPECT_EQ(point[c], end[c]);
                        EXPECT_EQ(ours[c], end[c]);
                    }
                }
            }
        }
    }
    // The modeller agrees within 1e-12 up to order 11 on these polygons.
    for (int n = 2; n <= 11; ++n)
        EXPECT_LE(worstAgainstModeller[n], 1e-12) << "order " << n;
    char text[64];
    std::snprintf(text, sizeof text, "%.3g", worstAgainstReference);
    RecordProperty("worst_relative_error_against_extended_precision", text);
    std::snprintf(text, sizeof text, "%.3g", worstAgainstModeller[16]);
    RecordProperty("worst_relative_difference_to_modeller_order_16", text);
}

} // namespace
