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

} // namespace
