// Records of Bezier curves and patch sets, and the patch curvature record's power basis.
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpPatchCurvature.h"

#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(SpBezier, NewCurveIsNotSetAndLineBecomesOneCubic)
{
    SpBezier empty;
    // An unset curve still counts one knot, has no points, carries the type 255 and yet reports
    // itself initialized, so isInitialized does not reveal that it is empty.
    EXPECT_EQ(empty.numberOfKnot(), 1);
    EXPECT_EQ(empty.numberOfPoint(), 0);
    EXPECT_EQ(empty.terminationType(), 255);
    EXPECT_EQ(empty.isInitialized(), 1);
    SpCoord3 p(7, 7, 7);
    empty.endPoint(p); // nothing to read
    EXPECT_EQ(p.xcd(), 7.0);

    SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(3, 0, 0)));
    EXPECT_EQ(line.getnc(), 4);
    EXPECT_EQ(line.getns(), 1);
    EXPECT_EQ(line.terminationType(), 0);
    ASSERT_EQ(line.knot().arraySize(), 2);
    EXPECT_EQ(line.knot()[0], 0.0);
    EXPECT_EQ(line.knot()[1], 1.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line.getcvp()[3 * i], static_cast<double>(i));
        EXPECT_EQ(line.getcvp()[3 * i + 1], 0.0);
    }
}

TEST(SpBezier, InitializeCopiesAndRefusesBadCounts)
{
    const double knots[3] = {0, 0.5, 1};
    double pts[24];
    for (int i = 0; i < 24; ++i)
        pts[i] = i;
    SpBezier c;
    ASSERT_EQ(c.initialize(4, 2, knots, pts, 1), 0);
    SpCoord3 e;
    c.endPoint(e);
    // Two segments of four points make eight; the last one starts at number 7 * 3 = 21 of pts,
    // which holds its own index.
    EXPECT_EQ(e.xcd(), 21.0);
    EXPECT_EQ(c.numberOfPoint(), 8);

    SpBezier copy(c);
    c.getcvp()[0] = -1; // the copy is deep
    EXPECT_EQ(copy.getcvp()[0], 0.0);
    EXPECT_EQ(copy.terminationType(), 1);

    const double falling[3] = {0, 0.7, 0.5};
    // Each row breaks one rule: too low an order, no segments, a negative count, too high an
    // order, falling knots, missing knots. The object already holds a curve, whose 8 points and
    // type 1 must survive each refusal although type 0 is passed in.
    struct Bad {
        int nc, ns;
        const double* k;
    } bad[] = {{1, 2, knots}, {4, 0, knots}, {4, -3, knots}, {70000, 1, knots}, {4, 2, falling}, {4, 2, nullptr}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(testing::Message() << b.nc << " " << b.ns);
        EXPECT_EQ(copy.initialize(b.nc, b.ns, b.k, pts, 0), -1);
        EXPECT_EQ(copy.numberOfPoint(), 8);
        EXPECT_EQ(copy.terminationType(), 1);
    }
}

// Largest distance from samples of the source to the cubic form, by the nearest point.
double farthestFrom(const SpBezier& source, const SpBezier& cubic)
{
    // Measures one way, from the source to the cubic, at 65 parameters. The nearest point is used
    // because the lowered curve may reach the same place at a slightly different parameter, which
    // is no error of shape.
    double worst = 0.0;
    for (int i = 0; i <= 64; ++i) {
        SpCoord3 p, foot;
        source.getPointByParam(i / 64.0, p);
        double t = 0.0;
        EXPECT_EQ(cubic.getNearestPointOfCurve(p, &t, foot), 1);
        worst = std::max(worst, p.distance(foot));
    }
    return worst;
}

TEST(SpBezier, HigherOrdersAreLoweredByHalvingWithinTolerance)
{
    const double unit[2] = {0, 1};
    // A cubic written with five points is matched by one cubic piece.
    const double cubicPts[12] = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0};
    double quarticPts[15];
    pm_bezier__elevate_degree(cubicPts, 4, quarticPts);
    SpBezier quartic;
    ASSERT_EQ(quartic.initialize(5, 1, unit, quarticPts, 0), 0);
    SpBezier one;
    // The five points are an elevated cubic, so lowering has nothing to approximate: the limit is
    // 0.01, but the original points must come back within 1e-12.
    ASSERT_EQ(one.create4DegreeCurve(quartic, 0.01), 0);
    ASSERT_EQ(one.getns(), 1);
    EXPECT_EQ(one.knot()[0], 0.0);
    EXPECT_EQ(one.knot()[1], 1.0);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(one.getcvp()[i], cubicPts[i], 1e-12);

    // A quintic wave needs halving: its knots are halving points, the type is kept.
    const double quinticPts[18] = {0, 0, 0, 1, 2, 0, 2, -2, 1, 3, 2, 0, 4, -2, 0, 5, 0, 0};
    SpBezier quintic;
    ASSERT_EQ(quintic.initialize(6, 1, unit, quinticPts, 1), 0);
    SpBezier cubic;
    ASSERT_EQ(cubic.create4DegreeCurve(quintic, 1e-4), 0);
    ASSERT_GT(cubic.getns(), 2);
    EXPECT_EQ(cubic.getnc(), 4);
    EXPECT_EQ(cubic.terminationType(), 1);
    EXPECT_EQ(cubic.knot()[0], 0.0);
    EXPECT_EQ(cubic.knot()[cubic.getns()], 1.0);
    for (int i = 1; i < cubic.getns(); ++i) {
        // A knot made by at most ten halvings of 0..1 is a multiple of 1/1024, so the product is
        // whole: 0.375 gives 384. A split placed elsewhere, such as at 0.3, would give 307.2.
        const double k = cubic.knot()[i] * 1024.0;
        EXPECT_EQ(k, std::floor(k)) << "knot " << i << " is not a halving point";
        EXPECT_GT(cubic.knot()[i], cubic.knot()[i - 1]);
    }
    EXPECT_LE(farthestFrom(quintic, cubic), 1e-4);
    SpBezier viaCopy(quintic, 1e-4);
    EXPECT_EQ(viaCopy.equ(cubic), 1);
}

TEST(SpBezier, LoweringRefusesWhatCannotEnd)
{
    const double unit[2] = {0, 1};
    const double quinticPts[18] = {0, 0, 0, 1, 2, 0, 2, -2, 1, 3, 2, 0, 4, -2, 0, 5, 0, 0};
    SpBezier quintic;
    ASSERT_EQ(quintic.initialize(6, 1, unit, quinticPts, 0), 0);
    SpBezier kept(SpLine3(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    const SpBezier before(kept);
    // Zero, negative and not-a-number limits are refused with -3; 1e-300 is positive but cannot be
    // met by halving, which ends with -2. convertBezierToBezier reports all four as -1.
    struct Case {
        double tol;
        int expected;
    } cases[] = {{0.0, -3}, {-1.0, -3}, {std::nan(""), -3}, {1e-300, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tol);
        EXPECT_EQ(kept.create4DegreeCurve(quintic, c.tol), c.expected);
        EXPECT_EQ(kept.equ(before), 1);
        EXPECT_EQ(kept.convertBezierToBezier(quintic, c.tol), -1);
    }
    // Every segment degenerate: nothing is kept.
    double dot[18];
    for (int i = 0; i < 18; ++i)
        dot[i] = 2.0;
    SpBezier point;
    ASSERT_EQ(point.initialize(6, 1, unit, dot, 0), 0);
    EXPECT_EQ(kept.create4DegreeCurve(point, 0.01), -1);
    EXPECT_EQ(kept.equ(before), 1);
}

TEST(SpBezier, LowerOrdersAreRaisedExactly)
{
    const double knots[3] = {0, 0.4, 1};
    const double quadPts[18] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 2, 0, 0, 3, -1, 1, 4, 0, 0};
    SpBezier quad;
    ASSERT_EQ(quad.initialize(3, 2, knots, quadPts, 1), 0);
    SpBezier raised;
    ASSERT_EQ(raised.create4DegreeCurve(quad, 0.01), 0);
    ASSERT_EQ(raised.getnc(), 4);
    ASSERT_EQ(raised.getns(), 2);
    EXPECT_EQ(raised.terminationType(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(raised.knot()[i], knots[i]);
    // Raising a quadratic puts the second point at (P0 + 2 P1) / 3; in y that is (0 + 2 * 1) / 3.
    EXPECT_EQ(raised.getcvp()[4], 2.0 / 3.0);
    for (int i = 0; i <= 20; ++i) {
        SpCoord3 a, b;
        quad.getPointByParam(i / 20.0, a);
        raised.getPointByParam(i / 20.0, b);
        EXPECT_LE(a.distance(b), 1e-15);
    }
    // A cubic is copied as it is, type included.
    SpBezier copy;
    // A limit of 0 is accepted here, although a quintic is refused with it, because a cubic needs
    // no approximation.
    ASSERT_EQ(copy.create4DegreeCurve(raised, 0.0), 0);
    EXPECT_EQ(copy.equ(raised), 1);
    EXPECT_EQ(copy.terminationType(), 1);
}

// Two patches in u of a bicubic patch set over u knots {0, 1, 3}, one in w over {0, 2}.
SpBezPatch twoPatchSet(std::vector<double>& pts)
{
    pts.clear();
    // Each patch adds 16 points, 48 numbers, with w running fastest. In x the patches meet at 3,
    // but in z they do not: at j = 0 the first ends at sin(3.1) = 0.04 and the second starts at
    // sin(2) = 0.91. A check at the shared knot can therefore tell which patch was used.
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                pts.push_back(p * 3.0 + i);
                pts.push_back(j);
                pts.push_back(std::sin(1.0 + p + 0.7 * i) * std::cos(0.3 * j));
            }
        }
    }
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    const double uk[3] = {0, 1, 3}, wk[2] = {0, 2};
    SpBezPatch patch;
    EXPECT_EQ(patch.isInitialized(), 0);
    EXPECT_EQ(patch.initialize(type, navel, 4, 4, pts.data(), 2, 1, uk, wk), 0);
    return patch;
}

TEST(SpBezPatch, InitializeCopyAndRefusal)
{
    std::vector<double> pts;
    SpBezPatch patch = twoPatchSet(pts);
    EXPECT_EQ(patch.isInitialized(), 1);
    EXPECT_EQ(patch.numberOfPoint(), 32);
    EXPECT_EQ(patch.numberOfKnotU(), 3);
    SpBezPatch copy(patch);
    patch.getcvp()[0] = 99;
    EXPECT_EQ(copy.getcvp()[0], 0.0);
    const int type[2] = {0, 0};
    const int navel[2][2] = {};
    // The u knots fall from 2 to 1; the copy must refuse them and keep its own last u knot, 3.
    const double uk[3] = {0, 2, 1}, wk[2] = {0, 2};
    EXPECT_EQ(copy.initialize(type, navel, 4, 4, pts.data(), 2, 1, uk, wk), -1);
    EXPECT_EQ(copy.initialize(type, navel, 1, 4, pts.data(), 2, 1, uk, wk), -1);
    EXPECT_EQ(copy.getuknotp()[2], 3.0);
}

TEST(SpPatchCurvature, PowerBasisOfOrderFour)
{
    // Row i holds the factors of t^i and column j belongs to control point j, so the third row
    // reads 3 P0 - 6 P1 + 3 P2 for t^2.
    const double expected[16] = {1, 0, 0, 0, -3, 3, 0, 0, 3, -6, 3, 0, -1, 3, -3, 1};
    const double* m = SpPatchCurvature::powerBasisMatrix(4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]);
}

TEST(SpPatchCurvature, InnerKnotPicksThePatchEndingThereAndCoefficientsEvaluate)
{
    std::vector<double> pts;
    const SpBezPatch patch = twoPatchSet(pts);
    // The knot u = 1 counts as the end of the first patch, local 1, not as the start of the
    // second. For (2, 0.5) the spans are 1..3 and 0..2, giving (2 - 1) / 2 = 0.5 and 0.5 / 2 =
    // 0.25 in the second patch.
    struct Case {
        double u, w, localU, localW;
        int patchIndex;
    } cases[] = {{0.0, 0.0, 0.0, 0.0, 0}, {1.0, 1.0, 1.0, 0.5, 0}, {2.0, 0.5, 0.5, 0.25, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "," << c.w);
        for (int layout = 0; layout < 2; ++layout) {
            SpPatchCurvature k(patch, c.u, c.w, layout);
            ASSERT_EQ(k.status(), 0);
            EXPECT_EQ(k.localU(), c.localU);
            EXPECT_EQ(k.localW(), c.localW);
            // The power form at the local point equals the Bezier patch point there.
            const double* net = pts.data() + 48 * c.patchIndex;
            // The reference point comes from the net itself: each row is reduced at the local w,
            // then the four results form a curve that is evaluated at the local u.
            double rows[12], point[3];
            for (int i = 0; i < 4; ++i)
                pm_bezier__point(net + 12 * i, 4, c.localW, rows + 3 * i);
            pm_bezier__point(rows, 4, c.localU, point);
            double sum[3] = {0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    // A layout other than 0 stores the powers of w next to each other, layout 0
                    // those of u; both have to give the same point.
                    const int at = layout != 0 ? 4 * i + j : i + 4 * j;
                    // pow(0, 0) is 1, so at the local point (0, 0) the constant term alone
                    // remains.
                    const double f = std::pow(c.localU, i) * std::pow(c.localW, j);
                    for (int q = 0; q < 3; ++q)
                        sum[q] += f * k.coefficients()[3 * at + q];
                }
            }
            for (int q = 0; q < 3; ++q)
                EXPECT_NEAR(sum[q], point[q], 1e-12);
        }
    }
    SpBezPatch empty;
    EXPECT_EQ(SpPatchCurvature(empty, 0, 0, 1).status(), -1);
}

} // namespace
