// The numeric layer's constants, tolerance register, angle and vector primitives, frames,
// matrix inversion and the quadratic solver.
#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumVector.h"
#include "kernel/numeric/PmPolynomial.h"
#include "kernel/numeric/PmScalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Pins down the numeric layer's results on small inputs worked out by hand, with the weight on
// thresholds, status codes and what happens to outputs when a routine declines. Many checks preset
// an output to an odd value such as 42 or 7 and expect it back, which proves that the routine left
// it alone. The matrix tests pass points as one-row matrices, so they also fix the storage order
// of the frames.
constexpr double kPi = 3.141592653589793;

TEST(NumericState, ConstantsAndToleranceRegisterAreLoadedWithTheLibrary)
{
    const PmNumConstants& k = pm_num__constants();
    EXPECT_EQ(k.twoPi, kPi + kPi);
    EXPECT_EQ(k.threeHalfPi, kPi + 1.5707963267948966);
    // Indexed by level from 0 to 6. The check after the loop expects level -1, below the range, to
    // give the same value as level 0.
    const double expected[] = {1e-6, 0.01, 0.1, 1e-5, 1e-5, 1e-5, 1e-6};
    for (int level = 0; level <= 6; ++level)
        EXPECT_EQ(pm_tolerance__get(level), expected[level]);
    EXPECT_EQ(pm_tolerance__get(-1), 1e-6);
}

TEST(NumericScalar, AngleNormalFormKeepsTinyNegativesAndFoldsNearTurns)
{
    struct Case {
        double in, out;
    } cases[] = {{7.0, 7.0 - 2 * kPi}, {-1e-9, -1e-9}, {-kPi, kPi}, {2 * kPi, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(pm_angle__normalize(c.in), c.out, 1e-15);
    }
    // Just short of a full turn the angle becomes a tiny negative instead of staying near 2 pi, so
    // directions on either side of zero remain numerically close.
    EXPECT_NEAR(pm_angle__normalize(2 * kPi - 5e-9), -5e-9, 1e-15);
    EXPECT_EQ(pm_math__pow_ii(2, 10), 1024);
    // Arguments pushed outside [-1, 1] by rounding have to give the end value, where the plain
    // library functions would return NaN.
    EXPECT_EQ(safe_acos(1.0000001), 0.0);
    EXPECT_EQ(safe_asin(-2.0), -kPi / 2);
}

TEST(NumericVector, PolarAngleSnapsAndLeavesTheAngleOfAZeroVector)
{
    int status = -5;
    double length = -1.0, angle = 42.0;
    pm_vector2__polar(0.0, 0.0, status, length, angle);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(length, 0.0);
    EXPECT_EQ(angle, 42.0);
    struct Case {
        double x, y, angle;
    } cases[] = {{-1, 0, kPi}, {0, -1, 3 * kPi / 2}, {1, -1e-10, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        pm_vector2__polar(c.x, c.y, status, length, angle);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(angle, c.angle, 1e-15);
    }
}

TEST(NumericVector, DirectionRelationIncludingTheChordTest)
{
    struct Case {
        double a[3], b[3];
        int status;
        // The chord joins the tips of the unit vectors: 0 for equal, sqrt 2 for perpendicular, 2
        // for opposite directions. Near 2 it changes slowly: (-1000, 1) gives about 2 - 2.5e-7 and
        // counts as parallel, (-400, 1) gives about 2 - 1.6e-6 and does not. Near 0 it grows with
        // the angle itself, so (1000, 1) has chord 0.001 and is refused.
        const char* why;
    } cases[] = {
        {{1, 0, 0}, {-3, 0, 0}, 2, "opposite"},
        {{1, 0, 0}, {0, 2, 0}, 1, "perpendicular"},
        {{1, 0, 0}, {1, 1e-7, 0}, 2, "cosine snaps to 1"},
        {{1, 0, 0}, {1e-6, 1, 0}, 1, "chord sqrt 2"},
        {{1, 0, 0}, {-1000, 1, 0}, 2, "chord within epsilon of 2"},
        {{1, 0, 0}, {-400, 1, 0}, 0, "chord too short of 2"},
        {{1, 0, 0}, {1000, 1, 0}, 0, "small angle, chord not below epsilon"},
        {{5e-7, 0, 0}, {1, 0, 0}, -1, "degenerate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int status = 99;
        pm_vector__direction_relation(c.a, c.b, status);
        EXPECT_EQ(status, c.status);
    }
}

TEST(NumericVector, UnitBetweenAndOppositeCheck)
{
    const double o[3] = {0, 0, 0};
    // The two distances lie on either side of the limit: 5e-9 is too short and leaves u at 7,
    // while 2e-8 yields a unit vector.
    const double near[3] = {5e-9, 0, 0};
    const double far[3] = {2e-8, 0, 0};
    double u[3] = {7, 7, 7};
    int status = 0;
    pm_vector__unit_between(o, near, u, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(u[0], 7.0);
    pm_vector__unit_between(o, far, u, status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(u[0], 1.0);

    const double x[3] = {1, 0, 0}, mx[3] = {-1, 0, 0}, y[3] = {0, 1, 0};
    // Here -1 stands for opposite, 1 for any other pair tested and 0 for a zero vector, a
    // different code from the direction relation's.
    pm_vector__opposite_check(x, mx, status);
    EXPECT_EQ(status, -1);
    pm_vector__opposite_check(x, y, status);
    EXPECT_EQ(status, 1);
    pm_vector__opposite_check(x, o, status);
    EXPECT_EQ(status, 0);
}

// Axes of a column-ordered frame: row r of the frame is elements r, r + 4, r + 8.
void expectAxes(const double* f, const double (&axes)[3][3])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(f[r + 4 * c], axes[r][c]) << "row " << r;
    }
}

TEST(NumericFrame, FromNormalChoosesTheXAxisFromTheNormal)
{
    const double o[3] = {0, 0, 0};
    double f[16];
    struct Case {
        double n[3];
        double axes[3][3];
    } cases[] = {
        {{0, 0, -5}, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {{0, 1, 0}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{1e-13, 0, 1}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{0, 0, 0}, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n[2]);
        pm_frame__from_normal(c.n, o, f);
        expectAxes(f, c.axes);
    }
}

TEST(NumericFrame, InverseMapsWorldPointsIntoTheFrame)
{
    const double n[3] = {1, 2, 2};
    const double p[3] = {3, -1, 4};
    double f[16], g[16];
    pm_frame__from_normal(n, p, f);
    pm_frame__inverse(f, p, g);
    // local (1, 2, 3) -> world -> local again.
    const double local[4] = {1, 2, 3, 1};
    double world[4], back[4];
    // As a one-row product, world[0] is local[0] f[0] + local[1] f[1] + local[2] f[2] + f[3], so
    // the translation sits in entries 3, 7 and 11.
    pm_matrix__multiply_n(local, f, 1, 4, 4, world);
    pm_matrix__multiply_n(world, g, 1, 4, 4, back);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i], local[i], 1e-14);
    // Row 3 is row 1 x row 2: the frame is right-handed.
    const double x[3] = {f[0], f[4], f[8]}, y[3] = {f[1], f[5], f[9]};
    double z[3];
    pm_vector__cross_unscaled(x, y, z);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(z[i], f[2 + 4 * i], 1e-15);
}

TEST(NumericMatrix, RotationAboutAnAxisAndMirrorPlane)
{
    const double p[3] = {1, 1, 0}, u[3] = {0, 0, 1};
    double m[16];
    pm_matrix__rotation_about_axis(p, u, kPi / 2, m);
    // Relative to the axis the point is at (1, 0); a quarter turn takes it to (0, 1), which is (1,
    // 2) in the world, and z stays 5.
    const double x[4] = {2, 1, 5, 1};
    double y[4];
    pm_matrix__multiply_n(x, m, 1, 4, 4, y);
    EXPECT_NEAR(y[0], 1.0, 1e-15);
    EXPECT_NEAR(y[1], 2.0, 1e-15);
    EXPECT_NEAR(y[2], 5.0, 1e-15);

    // The mirror plane is z = 2 and its normal has length 3, so the matrix must scale it: z = 5
    // goes to 2 - 3 = -1.
    const double q[3] = {0, 0, 2}, v[3] = {0, 0, 3};
    pm_matrix__mirror_plane(q, v, m);
    pm_matrix__multiply_n(x, m, 1, 4, 4, y);
    EXPECT_DOUBLE_EQ(y[2], -1.0);
    EXPECT_DOUBLE_EQ(y[0], 2.0);
}

TEST(NumericMatrix, InvertNGivesZerosForASingularMatrixAndPivotsFirstOfEqualRows)
{
    double singular[4] = {1, 2, 2, 4}; // columns (1, 2) and (2, 4)
    double b[4] = {9, 9, 9, 9};
    pm_matrix__invert_n(singular, 2, b);
    for (double v : b)
        EXPECT_EQ(v, 0.0);
    // Rows (0, 1) and (1, 0) and (-1, 1): column 1 has equal magnitudes in rows 2 and 3.
    double a[9] = {0, 1, -1, 1, 0, 1, 0, 2, 3};
    // The inversion takes its input as a writable array, so the product is formed with an
    // untouched copy.
    const double keep[9] = {0, 1, -1, 1, 0, 1, 0, 2, 3};
    double inv[9], prod[9];
    pm_matrix__invert_n(a, 3, inv);
    pm_matrix__multiply_n(keep, inv, 3, 3, 3, prod);
    // Indices 0, 4 and 8 are the diagonal of the 3 x 3 product.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(prod[i], i % 4 == 0 ? 1.0 : 0.0, 1e-15);
}

TEST(NumericPolynomial, QuadraticCases)
{
    struct Case {
        double a, b, c;
        int status;
        double r1, r2;
    } cases[] = {
        {1, -3, 2, 2, 2, 1}, {1, 2, 1, 3, -1, -1},   {1, 0, 1, 0, 0, 1},  {1, 0, -4, 2, 2, -2},
        {0, 2, -4, 1, 2, 2}, {1, 1e-13, 1, 0, 0, 1}, {2, -6, 0, 2, 0, 3}, {1, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
        double a = c.a, b = c.b, cc = c.c, r1 = 99, r2 = 99;
        int status = 99;
        pm_polynomial__quadratic(a, b, cc, status, r1, r2);
        EXPECT_EQ(status, c.status);
        EXPECT_DOUBLE_EQ(r1, c.r1);
        EXPECT_DOUBLE_EQ(r2, c.r2);
    }
    // Vanishing coefficients are cleared in the caller's storage; no equation writes no root.
    double a = 1, b = 1e-13, c = 1, r1 = 0, r2 = 0;
    int status = 0;
    pm_polynomial__quadratic(a, b, c, status, r1, r2);
    EXPECT_EQ(b, 0.0);
    a = 0, b = 0, c = 5, r1 = 7, r2 = 7;
    pm_polynomial__quadratic(a, b, c, status, r1, r2);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(r1, 7.0);
}

TEST(NumericPolynomial, ProductAndCaseSigns)
{
    const double a[2] = {1, 2}, b[3] = {1, 0, -1};
    double c[4];
    pm_polynomial__multiply(a, b, 2, 3, c);
    // (1 + 2x)(1 - x^2) = 1 + 2x - x^2 - 2x^3; lengths 2 and 3 give 2 + 3 - 1 = 4 coefficients.
    const double expected[4] = {1, 2, -1, -2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c[i], expected[i]);

    double s1 = 0, s2 = 0, s3 = 0;
    pm_case__three_signs(6, s1, s2, s3);
    EXPECT_EQ(s1, -1.0);
    EXPECT_EQ(s2, 1.0);
    EXPECT_EQ(s3, -1.0);
    // Numbers outside the cases must leave all three signs as they were, so their sum stays 3 x 5
    // = 15.
    for (int k : {0, 9}) {
        s1 = s2 = s3 = 5.0;
        pm_case__three_signs(k, s1, s2, s3);
        EXPECT_EQ(s1 + s2 + s3, 15.0);
    }
}

} // namespace
