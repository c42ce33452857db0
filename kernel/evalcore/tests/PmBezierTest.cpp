// Bezier evaluation, splitting, degree elevation and the basis matrices.
#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A twisted cubic in space.
const double kCubic[12] = {0, 0, 0, 1, 2, 0, 3, 3, 1, 4, 0, 2};

// Here count is a number of doubles, not of points: value 7 is the y coordinate of point 2. A
// tolerance of 0.0 demands equal values.
void expectPointsNear(const double* a, const double* b, int count, double tol)
{
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "value " << i;
}

TEST(PmBezierPoint, EndsAreExactAndOrdersOutsideTheTablesAreRefused)
{
    double out[3];
    ASSERT_EQ(pm_bezier__point(kCubic, 4, 0.0, out), 0);
    expectPointsNear(out, kCubic, 3, 0.0);
    ASSERT_EQ(pm_bezier__point(kCubic, 4, 1.0, out), 0);
    expectPointsNear(out, kCubic + 9, 3, 0.0);
    // A single control point is a constant curve, so any parameter returns that point.
    ASSERT_EQ(pm_bezier__point(kCubic, 1, 0.7, out), 0);
    expectPointsNear(out, kCubic, 3, 0.0);

    double big[17 * 3] = {};
    // The marker shows that the refused evaluation below leaves its output untouched; it is
    // checked at the end of the test.
    out[0] = 42.0;
    EXPECT_EQ(pm_bezier__point(big, 17, 0.5, out), -1);
    double d[4 * 3] = {};
    EXPECT_EQ(pm_bezier__derivatives(big, 17, 0.5, d, 3), -1);
    // Derivatives 0 to k take k + 1 vectors, so k = 4 would need five where d has room for four.
    EXPECT_EQ(pm_bezier__derivatives(kCubic, 4, 0.5, d, 4), -1); // k must stay below n
    double left[17 * 3], right[17 * 3];
    EXPECT_EQ(pm_bezier__split(big, 17, 0.5, left, right), -1);
    EXPECT_EQ(out[0], 42.0);
}

TEST(PmBezierDerivatives, EndFormulasOfACubic)
{
    const double* p = kCubic;
    double d[4 * 3];
    // The k-th derivative starts at d[3 * k], with the point itself at k = 0. In x the control
    // values are 0, 1, 3, 4, which gives 3 * (1 - 0) = 3 and 6 * (3 - 2 + 0) = 6 at t = 0. Such
    // small integers carry no rounding, so the comparisons can be exact.
    ASSERT_EQ(pm_bezier__derivatives(p, 4, 0.0, d, 2), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d[3 + c], 3 * (p[3 + c] - p[c]));
        EXPECT_EQ(d[6 + c], 6 * (p[6 + c] - 2 * p[3 + c] + p[c]));
    }
    ASSERT_EQ(pm_bezier__derivatives(p, 4, 1.0, d, 2), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d[c], p[9 + c]);
        EXPECT_EQ(d[3 + c], 3 * (p[9 + c] - p[6 + c]));
        EXPECT_EQ(d[6 + c], 6 * (p[9 + c] - 2 * p[6 + c] + p[3 + c]));
    }
}

// Power form a0 + a1 t + a2 t^2 + a3 t^3 and its derivatives, from the power basis.
TEST(PmBezierDerivatives, InteriorValuesAgreeWithThePowerForm)
{
    double a[12];
    // Coefficient i of the power form starts at a[3 * i]. The x coordinate becomes 3t + 3t^2 -
    // 2t^3, which is 4 at t = 1, the last control point.
    ASSERT_EQ(pm_bezier__to_power_basis(kCubic, 4, a), 0);
    for (double t : {0.1, 0.5, 0.83}) {
        SCOPED_TRACE(t);
        double d[4 * 3];
        ASSERT_EQ(pm_bezier__derivatives(kCubic, 4, t, d, 3), 0);
        for (int c = 0; c < 3; ++c) {
            const double a0 = a[c], a1 = a[3 + c], a2 = a[6 + c], a3 = a[9 + c];
            EXPECT_NEAR(d[c], a0 + t * (a1 + t * (a2 + t * a3)), 1e-14);
            EXPECT_NEAR(d[3 + c], a1 + t * (2 * a2 + 3 * t * a3), 1e-13);
            EXPECT_NEAR(d[6 + c], 2 * a2 + 6 * t * a3, 1e-13);
            // The third derivative of a cubic is constant, so the expected value does not depend
            // on t.
            EXPECT_NEAR(d[9 + c], 6 * a3, 1e-13);
        }
        for (int k = 0; k <= 3; ++k) {
            double single[3];
            ASSERT_EQ(pm_bezier__derivative_at(kCubic, 4, t, single, k), 0);
            expectPointsNear(single, d + 3 * k, 3, 1e-13);
        }
        // The scalar curve takes the y coordinates alone. Its results are compared exactly with
        // the y column of the table, so the scalar and spatial routines must round alike.
        double scalar[4], coeff[4] = {kCubic[1], kCubic[4], kCubic[7], kCubic[10]};
        ASSERT_EQ(pm_bezier1d__derivatives(coeff, 4, t, scalar, 3), 0);
        for (int k = 0; k <= 3; ++k)
            EXPECT_EQ(scalar[k], d[3 * k + 1]);
    }
}

TEST(PmBezierSplit, PiecesMeetAtTheCurvePointAndHalvingEqualsSplittingAtAHalf)
{
    double left[12], right[12], pt[3];
    for (double t : {0.3, 0.5}) {
        SCOPED_TRACE(t);
        ASSERT_EQ(pm_bezier__split(kCubic, 4, t, left, right), 0);
        ASSERT_EQ(pm_bezier__point(kCubic, 4, t, pt), 0);
        double end[3], start[3];
        pm_bezier__point(left, 4, 1.0, end);
        pm_bezier__point(right, 4, 0.0, start);
        expectPointsNear(end, pt, 3, 1e-15);
        // The joint is compared with zero tolerance: both pieces must hold the same end point,
        // while the curve's own value may differ by rounding.
        expectPointsNear(start, end, 3, 0.0);
        // A point of the left piece at s is the curve's point at s t.
        double q[3], r[3];
        pm_bezier__point(left, 4, 0.4, q);
        // For t = 0.3 the left piece at 0.4 is the curve at 0.12.
        pm_bezier__point(kCubic, 4, 0.4 * t, r);
        expectPointsNear(q, r, 3, 1e-14);
    }
    double hl[12], hr[12];
    ASSERT_EQ(pm_bezier__halve(kCubic, 4, hl, hr), 0);
    pm_bezier__split(kCubic, 4, 0.5, left, right);
    expectPointsNear(hl, left, 12, 1e-15);
    expectPointsNear(hr, right, 12, 1e-15);
}

TEST(PmBezierSubCurve, WholeRangeIsTheCurveAndOutsideExtrapolates)
{
    double out[12];
    const double whole[2] = {0, 1};
    ASSERT_EQ(pm_bezier__sub_curve(kCubic, 4, whole, out), 0);
    expectPointsNear(out, kCubic, 12, 1e-15);
    // The range may reach beyond [0, 1]. Local s maps to t = -0.5 + 2s, so s = 0, 0.25 and 1 test
    // t = -0.5, 0 and 1.5, of which the first and last are extrapolated.
    const double wide[2] = {-0.5, 1.5};
    ASSERT_EQ(pm_bezier__sub_curve(kCubic, 4, wide, out), 0);
    for (double s : {0.0, 0.25, 1.0}) {
        double q[3], r[3];
        pm_bezier__point(out, 4, s, q);
        // Evaluate the polynomial outside [0, 1] by the power form.
        double a[12];
        pm_bezier__to_power_basis(kCubic, 4, a);
        const double t = -0.5 + 2.0 * s;
        for (int c = 0; c < 3; ++c)
            r[c] = a[c] + t * (a[3 + c] + t * (a[6 + c] + t * a[9 + c]));
        expectPointsNear(q, r, 3, 1e-13);
    }
}

TEST(PmBezierElevate, LineGainsItsMidpoint)
{
    const double line[6] = {0, 0, 0, 2, 4, 6};
    double out[9];
    // Elevation writes n + 1 points, so two become three. The ends stay and the new middle is the
    // mean, for example (0 + 2) / 2 = 1 in x.
    pm_bezier__elevate_degree(line, 2, out);
    const double expected[9] = {0, 0, 0, 1, 2, 3, 2, 4, 6};
    expectPointsNear(out, expected, 9, 0.0);
    double cubicUp[15];
    pm_bezier__elevate_degree(kCubic, 4, cubicUp);
    // Raising the degree changes neither the shape nor the parametrisation, so both curves are
    // compared at the same t.
    for (double t : {0.2, 0.7}) {
        double a[3], b[3];
        pm_bezier__point(kCubic, 4, t, a);
        pm_bezier__point(cubicUp, 5, t, b);
        expectPointsNear(a, b, 3, 1e-14);
    }
}

TEST(PmBezierPolygon, BoxAndPlanarity)
{
    double box[6];
    pm_points__bounding_box(kCubic, 4, box);
    // The box is stored as the three minima, then the three maxima. It bounds the control points
    // and not the curve: y = 3 comes from an inner point that the curve does not reach.
    const double expected[6] = {0, 0, 0, 4, 3, 2};
    expectPointsNear(box, expected, 6, 0.0);

    int collinear = -1;
    double normal[3];
    const double straight[9] = {0, 0, 0, 1, 1, 1, 3, 3, 3};
    // Points in line count as planar, so the result is 1 and the collinear flag tells them apart
    // from a polygon with a definite plane.
    EXPECT_EQ(pm_points__plane_normal(straight, 3, &collinear, normal), 1);
    EXPECT_EQ(collinear, 1);
    // Planar S-shape in z = 1 whose second-last point lies on the chord.
    const double planar[12] = {0, 0, 1, 1, 1, 1, 2, 0, 1, 3, 0, 1};
    // The chord runs from (0, 0, 1) to (3, 0, 1) and passes through (2, 0, 1), so that point spans
    // no plane with it. The normal has to come from (1, 1, 1), and its sign is left open.
    EXPECT_EQ(pm_points__plane_normal(planar, 4, &collinear, normal), 1);
    EXPECT_EQ(collinear, 0);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-15);
    EXPECT_EQ(pm_points__plane_normal(kCubic, 4, &collinear, normal), 0);
    // The sum of squares is zero only if all three components are, so a polygon that is not planar
    // must yield a zero normal.
    EXPECT_EQ(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 0.0);
}

// Polygons whose chord says nothing: closed ones (first point on the last), one point, two
// coincident points, and a closed polygon out of its plane. A closed planar loop is planar and
// not in line, its normal the plane's; a closed loop out of one plane is not planar.
TEST(PmBezierPolygon, ClosedAndDegeneratePolygons)
{
    const struct {
        const char* name;
        std::vector<double> p;
        int planar, collinear;
        double normalZ; // |normal . z| expected when planar and not in line
    } cases[] = {
        {"closed triangle in z = 2", {0, 0, 2, 3, 0, 2, 0, 3, 2, 0, 0, 2}, 1, 0, 1.0},
        {"closed square", {1, 1, 0, 2, 1, 0, 2, 2, 0, 1, 2, 0, 1, 1, 0}, 1, 0, 1.0},
        {"closed, out of its plane", {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0}, 0, 0, 0.0},
        {"closed, back along a line", {0, 0, 0, 2, 2, 0, 4, 4, 0, 0, 0, 0}, 1, 1, 0.0},
        {"one point", {5, 5, 5, 5, 5, 5, 5, 5, 5}, 1, 1, 0.0},
        {"two coincident, then away", {0, 0, 0, 0, 0, 0, 1, 2, 0, 3, 0, 0}, 1, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither -1 nor 9 is a valid answer, so results that were never written show up in the
        // checks below.
        int collinear = -1;
        double normal[3] = {9, 9, 9};
        const int n = static_cast<int>(c.p.size() / 3);
        EXPECT_EQ(pm_points__plane_normal(c.p.data(), n, &collinear, normal), c.planar);
        if (c.planar == 1) {
            EXPECT_EQ(collinear, c.collinear);
        }
        // A normal is compared only where one plane is determined; for the other rows normalZ is
        // just a filler.
        if (c.planar == 1 && c.collinear == 0) {
            EXPECT_NEAR(std::fabs(normal[2]), c.normalZ, 1e-12);
        }
    }
}

TEST(PmBasis, SampleMatricesOfOrdersTwoAndThreeAndRefusedOrders)
{
    EXPECT_EQ(pm_bezier__sample_matrix(1), nullptr);
    EXPECT_EQ(pm_bezier__sample_matrix(33), nullptr);
    EXPECT_EQ(pm_bezier__sample_matrix_inverse(33), nullptr);
    const double* s2 = pm_bezier__sample_matrix(2);
    ASSERT_NE(s2, nullptr);
    const double identity[4] = {1, 0, 0, 1};
    expectPointsNear(s2, identity, 4, 0.0);
    // Row i holds the Bernstein values at t = i / (n - 1). For order 3 the middle row is t = 0.5,
    // giving 0.25, 0.5, 0.25, and the outer rows pick the end points.
    const double* s3 = pm_bezier__sample_matrix(3);
    ASSERT_NE(s3, nullptr);
    const double expected[9] = {1, 0, 0, 0.25, 0.5, 0.25, 0, 0, 1};
    expectPointsNear(s3, expected, 9, 0.0);
    // Equal pointers mean that repeated calls share one table instead of building a new one.
    EXPECT_EQ(pm_bezier__sample_matrix(3), s3); // cached
    ASSERT_NE(pm_bezier__sample_matrix_inverse(32), nullptr);
}

TEST(PmBasis, InterpolationRecoversTheControlPoints)
{
    for (int n : {2, 4, 9}) {
        SCOPED_TRACE(n);
        double p[9 * 3], q[9 * 3], out[9 * 3];
        for (int i = 0; i < 3 * n; ++i)
            p[i] = std::sin(1.7 * i + 0.3) * 5;
        // The samples sit at equal steps, 1/8 apart for n = 9, matching the rows of the sample
        // matrix. Solving for the control points amplifies rounding as n grows, hence the looser
        // tolerance of 1e-11.
        for (int i = 0; i < n; ++i)
            pm_bezier__point(p, n, static_cast<double>(i) / (n - 1), q + 3 * i);
        ASSERT_EQ(pm_bezier__interpolate_points(q, n, out), 0);
        expectPointsNear(out, p, 3 * n, 1e-11);
    }
    double out[3] = {7, 7, 7};
    const double q[3] = {1, 2, 3};
    // One point has no sample spacing, since n - 1 is zero, so order 1 is refused and the output
    // keeps its contents.
    EXPECT_EQ(pm_bezier__interpolate_points(q, 1, out), -1);
    EXPECT_EQ(out[0], 7.0);
}

TEST(PmBasis, PowerMatrixAndItsInverse)
{
    double m[16], inv[16], prod[16] = {};
    ASSERT_EQ(pm_bezier__power_matrix(m, 4), 0);
    // Row i gives the coefficient of t^i as a combination of the control points; row 2 reads 3 p0
    // - 6 p1 + 3 p2.
    const double expected[16] = {1, 0, 0, 0, -3, 3, 0, 0, 3, -6, 3, 0, -1, 3, -3, 1};
    expectPointsNear(m, expected, 16, 0.0);
    ASSERT_EQ(pm_bezier__power_matrix_inverse(inv, 4), 0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k)
                prod[4 * i + j] += m[4 * i + k] * inv[4 * k + j];
        }
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(prod[i], i % 5 == 0 ? 1.0 : 0.0, 1e-14);
    EXPECT_EQ(pm_bezier__power_matrix(m, 17), -1);
}

TEST(PmBasis, PowerFormRoundTripsOverPieces)
{
    double a[12], b[12];
    const double unit[2] = {0, 1};
    ASSERT_EQ(pm_bezier__to_power_basis(kCubic, 4, a), 0);
    // Over [0, 1] the global parameter equals the local one, so both routines must give the same
    // coefficients.
    ASSERT_EQ(pm_bezier__power_coefficients(kCubic, 4, unit, b), 0);
    expectPointsNear(a, b, 12, 1e-14);
    double back[12];
    ASSERT_EQ(pm_bezier__from_power_coefficients(a, 4, unit, back), 0);
    expectPointsNear(back, kCubic, 12, 1e-13);

    // The curve as a piece over [0.25, 0.75] of a global parameter: its power coefficients in
    // that parameter evaluate at u to the curve at (u - 0.25) / 0.5.
    const double piece[2] = {0.25, 0.75};
    ASSERT_EQ(pm_bezier__power_coefficients(kCubic, 4, piece, b), 0);
    // Here t = (0.6 - 0.25) / 0.5 = 0.7. The coefficients are evaluated at u itself, so the change
    // of parameter must already be contained in them.
    const double u = 0.6, t = (u - 0.25) / 0.5;
    double q[3];
    pm_bezier__point(kCubic, 4, t, q);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(b[c] + u * (b[3 + c] + u * (b[6 + c] + u * b[9 + c])), q[c], 1e-12);
    }
    // The coefficients are (x, y) pairs in rising powers: x = 3t - t^2 + 0.5t^3 and y = t + 2t^2.
    // At t = 0.5 this gives x = 1.3125 and y = 1.
    const double plane[8] = {0, 0, 3, 1, -1, 2, 0.5, 0};
    double curve2d[8], p2[2];
    ASSERT_EQ(pm_bezier2d__from_power_coefficients(plane, 4, unit, curve2d), 0);
    pm_bezier2d__point(curve2d, 4, 0.5, p2);
    EXPECT_NEAR(p2[0], 0 + 0.5 * 3 - 0.25 * 1 + 0.125 * 0.5, 1e-14);
    EXPECT_NEAR(p2[1], 0 + 0.5 * 1 + 0.25 * 2 + 0.0, 1e-14);
}

} // namespace
