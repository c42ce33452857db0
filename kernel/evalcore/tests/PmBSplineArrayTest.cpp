// B-spline spans against the outside modeller's B-spline curve, the cell grids and byte-row
// arrays, the parameter sort and the exchange of u and w in a patch grid.
#include "kernel/evalcore/PmArray.h"
#include "kernel/evalcore/PmBSpline.h"
#include "kernel/evalcore/PmBezier.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(PmBSpline, SpanSearch)
{
    const double u[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    struct Case {
        double t;
        int span;
    } cases[] = {{2, 4}, {1, 3}, {0, 3}, {0.5, 3}, {1.5, 4}, {-0.5, -1}, {2.5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(pm_knots__find_span(u, 9, c.t), c.span);
    }
    const double points[15] = {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 1, 0, 4, 0, 2};
    double out[12];
    EXPECT_EQ(pm_bspline__span_to_bezier(u, 9, 4, points, 3, 2, out), -1); // zero length
    const double repeated[10] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    const double six[18] = {};
    EXPECT_EQ(pm_bspline__span_to_bezier(repeated, 10, 4, six, 3, 1, out), -1);
}

TEST(PmBSpline, SpansAgreeWithTheModellersCurve)
{
    // A clamped cubic with seven control points over knots 0 0 0 0 0.3 1.1 2 3.5 3.5 3.5 3.5.
    const double knots[11] = {0, 0, 0, 0, 0.3, 1.1, 2, 3.5, 3.5, 3.5, 3.5};
    const double points[21] = {0, 0, 0, 1, 2, 0.5, 2, -1, 1, 3, 1, 0, 4, 0, 2, 5, 2, 1, 6, 0, 0};
    TColgp_Array1OfPnt poles(1, 7);
    for (int i = 0; i < 7; ++i)
        poles.SetValue(i + 1, gp_Pnt(points[3 * i], points[3 * i + 1], points[3 * i + 2]));
    TColStd_Array1OfReal distinct(1, 5);
    TColStd_Array1OfInteger mults(1, 5);
    const double values[5] = {0, 0.3, 1.1, 2, 3.5};
    const int m[5] = {4, 1, 1, 1, 4};
    for (int i = 0; i < 5; ++i) {
        distinct.SetValue(i + 1, values[i]);
        mults.SetValue(i + 1, m[i]);
    }
    const Geom_BSplineCurve curve(poles, distinct, mults, 3);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        double bezier[12];
        ASSERT_EQ(pm_bspline__span_to_bezier(knots, 11, 4, points, 3, c, bezier), 0);
        const double a = knots[c + 3], b = knots[c + 4];
        for (int i = 0; i <= 10; ++i) {
            const double s = i / 10.0;
            double q[3], d[3];
            pm_bezier__point(bezier, 4, s, q);
            const gp_Pnt r = curve.Value(a + s * (b - a));
            EXPECT_NEAR(q[0], r.X(), 1e-12);
            EXPECT_NEAR(q[1], r.Y(), 1e-12);
            EXPECT_NEAR(q[2], r.Z(), 1e-12);
            pm_bspline__point(knots, 11, 4, points, 3, a + s * (b - a), d);
            EXPECT_NEAR(d[0], r.X(), 1e-12);
        }
        if (c == 0) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(bezier[k], points[k], 1e-12);
        }
    }
    double end[3];
    pm_bspline__point(knots, 11, 4, points, 3, 3.5, end);
    EXPECT_NEAR(end[0], 6.0, 1e-12);
    double out[12];
    EXPECT_EQ(pm_bspline__span_to_bezier(knots, 11, 4, points, 3, 5, out), -1);
}

TEST(PmArray, CellGridsAndRows)
{
    pm_array2* g = pm_array2__new(1, 3, sizeof(int));
    ASSERT_NE(g, nullptr);
    *static_cast<int*>(pm_array2__get(g, 0, 2)) = 7;
    ASSERT_NE(pm_array2__duplicate_a_row(g, 0), nullptr);
    EXPECT_EQ(pm_array2__rows(g), 2);
    EXPECT_EQ(*static_cast<int*>(pm_array2__get(g, 1, 2)), 7);
    EXPECT_NE(pm_array2__get(g, 0, 2), pm_array2__get(g, 1, 2)); // separate cells
    ASSERT_NE(pm_array2__duplicate_a_column(g, 2), nullptr);
    EXPECT_EQ(pm_array2__columns(g), 4);
    EXPECT_EQ(*static_cast<int*>(pm_array2__get(g, 1, 3)), 7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(pm_array2__get(g, 2, 0), nullptr);
    EXPECT_EQ(pm_array2__duplicate_a_column(g, 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "pm_array2__get : NG parameter !!\nError !! pm_array2__duplicate_a_column() column_no=4\n");
    pm_array2* copy = pm_array2__duplicate(g);
    pm_array2__free(g);
    EXPECT_EQ(*static_cast<int*>(pm_array2__get(copy, 0, 3)), 7);
    pm_array2__free(copy);
    EXPECT_EQ(pm_array2__new(0, 3, 4), nullptr);

    pm_array1* a = pm_array1__new(3, 2);
    std::memcpy(pm_array1__get(a, 1), "ab", 2);
    ASSERT_NE(pm_array1__duplicate_a_row(a, 1), nullptr);
    EXPECT_EQ(pm_array1__count(a), 4);
    EXPECT_EQ(std::memcmp(pm_array1__get(a, 2), "ab", 2), 0);
    ASSERT_NE(pm_array1__remove_rows(a, 0, 2), nullptr);
    EXPECT_EQ(std::memcmp(pm_array1__get(a, 0), "ab", 2), 0);
    EXPECT_EQ(pm_array1__get(a, 2), nullptr);
    pm_array1__free(a);
}

// An array of doubles as the sort takes one: its size and its data.
struct FourValues {
    double data[4] = {};
    [[nodiscard]] int arraySize() const { return 4; }
    double& operator[](int i) { return data[i]; }
};

TEST(PmArray, SortAndGridExchange)
{
    FourValues v;
    v[0] = 1.0, v[1] = 0.5, v[2] = 2.0, v[3] = 0.5000001;
    ParamSortPack up(v, 1);
    EXPECT_LT(std::fabs(v[0] - 0.5), 1e-6);
    EXPECT_LT(std::fabs(v[1] - 0.5), 1e-6);
    EXPECT_EQ(v[2], 1.0);
    EXPECT_EQ(v[3], 2.0);
    ParamSortPack down(v, 0);
    EXPECT_EQ(v[0], 2.0);

    double grid[2 * 3 * 4 * 3]; // 2 x 1 patches of 3 x 4 points
    for (int i = 0; i < 72; ++i)
        grid[i] = i;
    double once[72], twice[72];
    ASSERT_EQ(pm_bezier_patch__gather_patches(grid, 3, 4, 2, 1, nullptr, nullptr, once), 0);
    // Block point (k, l) of the first patch is its point in row l, column k.
    EXPECT_EQ(once[3 * (0 * 3 + 1)], grid[3 * (1 * 4 + 0)]);
    ASSERT_EQ(pm_bezier_patch__gather_patches(once, 4, 3, 1, 2, nullptr, nullptr, twice), 0);
    for (int i = 0; i < 72; ++i)
        EXPECT_EQ(twice[i], grid[i]);
}

// Cox-de Boor: the value of the order-k basis function i at t, the half-open rule with the
// last non-empty span closed.
double basis(const std::vector<double>& u, int i, int k, double t)
{
    if (k == 1) {
        const double last = u.back();
        if (u[static_cast<std::size_t>(i)] <= t && t < u[static_cast<std::size_t>(i + 1)])
            return 1.0;
        // t at the end of the knots belongs to the last span of non-zero length.
        if (t == last && u[static_cast<std::size_t>(i + 1)] == last && u[static_cast<std::size_t>(i)] < last)
            return 1.0;
        return 0.0;
    }
    const double ui = u[static_cast<std::size_t>(i)], uk = u[static_cast<std::size_t>(i + k - 1)];
    const double ui1 = u[static_cast<std::size_t>(i + 1)], uk1 = u[static_cast<std::size_t>(i + k)];
    const double a = uk > ui ? (t - ui) / (uk - ui) * basis(u, i, k - 1, t) : 0.0;
    const double b = uk1 > ui1 ? (uk1 - t) / (uk1 - ui1) * basis(u, i + 1, k - 1, t) : 0.0;
    return a + b;
}

// Splines whose knots repeat inside (to order - 1, a corner), that are not clamped, of order 2
// and of order 7, in 2 and 4 dimensions: de Boor's point is the sum of the basis functions
// (Cox-de Boor) times the control points over the curve's domain, and every non-empty span's
// Bezier segment is that span.
TEST(PmBSpline, SpansAndPointsAgreeWithTheBasisSum)
{
    const struct {
        const char* name;
        std::vector<double> knots;
        int k, dim;
    } cases[] = {
        {"corner knot of multiplicity 3", {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, 4, 3},
        {"double knot", {0, 0, 0, 0, 0.5, 0.5, 1.5, 2, 2, 2, 2}, 4, 3},
        {"uniform, not clamped", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, 2},
        {"order 2", {0, 0, 1, 2.5, 3, 3}, 2, 3},
        {"order 7", {0, 0, 0, 0, 0, 0, 0, 0.4, 1, 1, 1, 1, 1, 1, 1}, 7, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int nk = static_cast<int>(c.knots.size()), n = nk - c.k;
        std::vector<double> p(static_cast<std::size_t>(n * c.dim));
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = std::sin(1.3 * static_cast<double>(i)) * 2 + static_cast<double>(i % 3);
        const double lo = c.knots[static_cast<std::size_t>(c.k - 1)], hi = c.knots[static_cast<std::size_t>(n)];
        for (int s = 0; s <= 40; ++s) {
            const double t = lo + (hi - lo) * s / 40.0;
            double q[4];
            ASSERT_EQ(pm_bspline__point(c.knots.data(), nk, c.k, p.data(), c.dim, t, q), 0);
            for (int d = 0; d < c.dim; ++d) {
                double sum = 0.0;
                for (int i = 0; i < n; ++i)
                    sum += basis(c.knots, i, c.k, t) * p[static_cast<std::size_t>(i * c.dim + d)];
                EXPECT_NEAR(q[d], sum, 1e-12) << "t " << t;
            }
        }
        for (int span = 0; span <= nk - 2 * c.k + 1; ++span) {
            const double a = c.knots[static_cast<std::size_t>(span + c.k - 1)];
            const double b = c.knots[static_cast<std::size_t>(span + c.k)];
            double bez[4 * 7];
            const int status = pm_bspline__span_to_bezier(c.knots.data(), nk, c.k, p.data(), c.dim, span, bez);
            ASSERT_EQ(status, b > a ? 0 : -1) << "span " << span;
            if (status != 0)
                continue;
            for (int s = 0; s <= 8; ++s) {
                double q[4], r[4];
                pm_bspline__point(c.knots.data(), nk, c.k, p.data(), c.dim, a + (b - a) * s / 8.0, q);
                // The segment in dim coordinates: evaluate each coordinate as a scalar curve.
                for (int d = 0; d < c.dim; ++d) {
                    double coeff[7];
                    for (int i = 0; i < c.k; ++i)
                        coeff[i] = bez[i * c.dim + d];
                    pm_bezier1d__derivatives(coeff, c.k, s / 8.0, r + d, 0);
                    EXPECT_NEAR(r[d], q[d], 1e-11) << "span " << span << ", s " << s;
                }
            }
        }
    }
}

} // namespace
