// The IGES reader keeps its own copies of the kernel's procedural Bezier, matrix and vector
// routines (hidden inside igesconv, which does not link the kernel). This program is the one
// place that sees both: it compiles the reader's copies beside the kernel and holds each pair
// to the same answers on fixed-seed random input. Where the two do the same arithmetic in the
// same order the answers must agree bit for bit; elsewhere the tolerance is stated beside the
// check with the reason the arithmetic differs.
#include "iges/base/PmBezier.h"

#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmCurveMerge.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmNearest.h"
#include "kernel/evalcore/PmPatchGrid.h"
#include "kernel/evalcore/PmRBezier.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/model/PmPCset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr unsigned kSeed = 20261219;
constexpr int kRounds = 200;

// Random control points in [-10, 10]^dim.
std::vector<double> randomPoints(std::mt19937& rng, int count, int dim = 3)
{
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::vector<double> p(static_cast<std::size_t>(count) * dim);
    for (double& v : p)
        v = coord(rng);
    return p;
}

// Homogeneous points (x w, y w, z w, w) with weights in [0.5, 2].
std::vector<double> randomHomogeneous(std::mt19937& rng, int count)
{
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<double> p = randomPoints(rng, count, 4);
    for (int i = 0; i < count; ++i) {
        const double w = weight(rng);
        for (int d = 0; d < 3; ++d)
            p[4 * i + d] *= w;
        p[4 * i + 3] = w;
    }
    return p;
}

double uniform(std::mt19937& rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

int orderIn(std::mt19937& rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Bit-for-bit equality of two arrays.
void expectSameBits(const double* a, const double* b, int count)
{
    EXPECT_EQ(std::memcmp(a, b, sizeof(double) * count), 0) << "first values " << a[0] << " and " << b[0];
}

// Equality within a tolerance relative to the larger magnitude (and at least absolute).
void expectNear(const double* a, const double* b, int count, double tol)
{
    for (int i = 0; i < count; ++i) {
        const double scale = std::fmax(1.0, std::fmax(std::fabs(a[i]), std::fabs(b[i])));
        EXPECT_NEAR(a[i], b[i], tol * scale) << "at " << i;
    }
}

} // namespace

// de Casteljau points, splits and sub-curves are the same convex combinations level by level.
// The reader's split takes (1 - t) a + t b where the kernel takes a + t (b - a): the last bits
// may differ, so the curves agree within 1e-12 of their size, the end points exactly.
TEST(BezierTwins, CurvePointsSplitsAndSubCurves)
{
    std::mt19937 rng(kSeed);
    for (int round = 0; round < kRounds; ++round) {
        const int n = orderIn(rng, 1, igespm::kMaxOrder);
        const std::vector<double> p = randomPoints(rng, n);
        const double t = round % 10 == 0 ? 0.0 : round % 10 == 1 ? 1.0 : uniform(rng, -0.2, 1.2);
        SCOPED_TRACE(testing::Message() << "order " << n << " t " << t);

        double mine[3], theirs[3];
        igespm::pm_bezier__point(p.data(), n, t, mine);
        ASSERT_EQ(pm_bezier__point(p.data(), n, t, theirs), 0);
        if (t == 0.0 || t == 1.0) // EXACT: both copy the end points
            expectSameBits(mine, theirs, 3);
        else
            expectNear(mine, theirs, 3, 1e-12);

        std::vector<double> l1(3 * n), r1(3 * n), l2(3 * n), r2(3 * n);
        igespm::pm_bezier__split(p.data(), n, t, l1.data(), r1.data());
        ASSERT_EQ(pm_bezier__split(p.data(), n, t, l2.data(), r2.data()), 0);
        expectNear(l1.data(), l2.data(), 3 * n, 1e-12);
        expectNear(r1.data(), r2.data(), 3 * n, 1e-12);
        expectSameBits(l1.data(), l2.data(), 3);
        expectSameBits(r1.data() + 3 * (n - 1), r2.data() + 3 * (n - 1), 3);

        double s[2] = {uniform(rng, 0.0, 0.9), 0.0};
        s[1] = uniform(rng, s[0], 1.0);
        std::vector<double> sub1(3 * n), sub2(3 * n);
        igespm::pm_bezier__sub_curve(p.data(), n, s, sub1.data());
        ASSERT_EQ(pm_bezier__sub_curve(p.data(), n, s, sub2.data()), 0);
        // Two splits in a row: the second one's error grows with 1/(1 - s0).
        expectNear(sub1.data(), sub2.data(), 3 * n, 1e-10);
    }
}

// Derivatives: the reader scales forward differences, the kernel runs its own difference
// table; the orders up to n - 1 agree within 1e-9 of their size (the k-th derivative carries
// factors up to 15!/(15-k)!).
TEST(BezierTwins, CurveAndRationalDerivatives)
{
    std::mt19937 rng(kSeed + 1);
    for (int round = 0; round < kRounds; ++round) {
        const int n = orderIn(rng, 2, 10);
        const int k = orderIn(rng, 0, n - 1);
        const double t = uniform(rng, 0.0, 1.0);
        SCOPED_TRACE(testing::Message() << "order " << n << " k " << k << " t " << t);

        const std::vector<double> p = randomPoints(rng, n);
        std::vector<double> mine(3 * (k + 1)), theirs(3 * (k + 1));
        igespm::pm_bezier__derivatives(p.data(), n, t, mine.data(), k);
        ASSERT_EQ(pm_bezier__derivatives(p.data(), n, t, theirs.data(), k), 0);
        expectNear(mine.data(), theirs.data(), 3 * (k + 1), 1e-9);

        const std::vector<double> h = randomHomogeneous(rng, n);
        double hm[4], ht[4];
        igespm::pm_rbezier__point_homogeneous(h.data(), n, t, hm);
        ASSERT_EQ(pm_rbezier__homogeneous_point(h.data(), n, t, ht), 0);
        expectNear(hm, ht, 4, 1e-12);

        igespm::pm_rbezier__derivatives(h.data(), n, t, mine.data(), k);
        ASSERT_EQ(pm_rbezier__derivatives(h.data(), n, t, theirs.data(), k), 0);
        expectNear(mine.data(), theirs.data(), 3 * (k + 1), 1e-8);

        std::vector<double> f1(4 * n), s1(4 * n), f2(4 * n), s2(4 * n);
        igespm::pm_rbezier__halve(h.data(), n, f1.data(), s1.data());
        ASSERT_EQ(pm_rbezier__halve(h.data(), n, f2.data(), s2.data()), 0);
        expectNear(f1.data(), f2.data(), 4 * n, 1e-12);
        expectNear(s1.data(), s2.data(), 4 * n, 1e-12);
    }
}

// The inverse sample matrix comes from one Gauss-Jordan inversion in both; the Bernstein
// samples are formed differently (pow against products), so the inverses agree within 1e-9
// relative (their entries grow to about 1e4 at order 16), and so do the interpolated curves.
TEST(BezierTwins, SampleMatrixAndInterpolation)
{
    std::mt19937 rng(kSeed + 2);
    for (int n = 2; n <= igespm::kMaxOrder; ++n) {
        SCOPED_TRACE(testing::Message() << "order " << n);
        const double* mine = igespm::pm_bezier__sample_matrix_inverse(n);
        const double* theirs = pm_bezier__sample_matrix_inverse(n);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(theirs, nullptr);
        expectNear(mine, theirs, n * n, 1e-9);

        const std::vector<double> q = randomPoints(rng, n);
        std::vector<double> c1(3 * n), c2(3 * n);
        ASSERT_TRUE(igespm::pm_bezier__interpolate_points(q.data(), n, 3, c1.data()));
        ASSERT_EQ(pm_bezier__interpolate_points(q.data(), n, c2.data()), 0);
        expectNear(c1.data(), c2.data(), 3 * n, 1e-9);
    }
    EXPECT_EQ(igespm::pm_bezier__sample_matrix_inverse(1), nullptr);
    EXPECT_EQ(pm_bezier__sample_matrix_inverse(1), nullptr);
}

// Patches: point, derivatives within the degree, sub-patches and the grid interpolation.
TEST(BezierTwins, PatchEvaluationAndNets)
{
    std::mt19937 rng(kSeed + 3);
    for (int round = 0; round < kRounds; ++round) {
        const int nu = orderIn(rng, 1, 8), nw = orderIn(rng, 1, 8);
        const std::vector<double> p = randomPoints(rng, nu * nw);
        const double s = uniform(rng, -0.1, 1.1), t = uniform(rng, -0.1, 1.1);
        SCOPED_TRACE(testing::Message() << nu << " x " << nw << " at " << s << ", " << t);

        double mine[3], theirs[3];
        igespm::pm_bezier_patch__point(p.data(), nu, nw, 3, s, t, mine);
        ASSERT_EQ(pm_bezier_patch__point(p.data(), nu, nw, s, t, theirs), 0);
        expectNear(mine, theirs, 3, 1e-12);

        // Within the degree the two share one layout; above it the reader pads with zero
        // vectors and the kernel cuts the orders, so only in-range orders compare.
        const int du = orderIn(rng, 0, nu - 1), dw = orderIn(rng, 0, nw - 1);
        const int entries = 3 * (du + 1) * (dw + 1);
        std::vector<double> d1(entries), d2(entries);
        igespm::pm_bezier_patch__derivatives(p.data(), nu, nw, 3, s, t, d1.data(), du, dw);
        ASSERT_EQ(pm_bezier_patch__derivatives(p.data(), nu, nw, s, t, d2.data(), du, dw), 0);
        expectNear(d1.data(), d2.data(), entries, 1e-9);

        double rect[4] = {uniform(rng, 0.0, 0.5), uniform(rng, 0.0, 0.5), 0.0, 0.0};
        rect[2] = uniform(rng, rect[0] + 0.1, 1.0);
        rect[3] = uniform(rng, rect[1] + 0.1, 1.0);
        std::vector<double> sub1(3 * nu * nw), sub2(3 * nu * nw);
        igespm::pm_bezier_patch__sub_patch(p.data(), nu, nw, 3, rect, sub1.data());
        ASSERT_EQ(pm_bezier_patch__sub_patch(p.data(), nu, nw, rect, sub2.data()), 0);
        expectNear(sub1.data(), sub2.data(), 3 * nu * nw, 1e-10);

        double b1[6], b2[6];
        igespm::pm_points__bounding_box_grid(p.data(), nu, nw, b1);
        pm_points__bounding_box_grid(p.data(), nu, nw, b2);
        expectSameBits(b1, b2, 6);

        if (nu >= 2 && nw >= 2) {
            std::vector<double> net1(3 * nu * nw), net2(3 * nu * nw);
            ASSERT_TRUE(igespm::pm_bezier_patch__interpolate_grid(p.data(), nu, nw, 3, net1.data()));
            ASSERT_EQ(pm_bezier_patch__interpolate_grid(p.data(), nu, nw, net2.data()), 0);
            expectNear(net1.data(), net2.data(), 3 * nu * nw, 1e-9);
        }
    }
}

// Matrices and vectors: the same sums in the same order, bit for bit; the inversion pivots
// the same rows, so it agrees within rounding of the elimination order.
TEST(BezierTwins, MatricesAndVectors)
{
    std::mt19937 rng(kSeed + 4);
    for (int round = 0; round < kRounds; ++round) {
        const int n = orderIn(rng, 1, 6), c = orderIn(rng, 1, 4);
        SCOPED_TRACE(testing::Message() << "n " << n << " c " << c);
        const std::vector<double> a = randomPoints(rng, n * n, 1);
        const std::vector<double> b = randomPoints(rng, n * c, 1);
        std::vector<double> m1(n * c), m2(n * c);
        igespm::pm_matrix__multiply(a.data(), n, n, b.data(), c, m1.data());
        pm_matrix__multiply(a.data(), n, n, b.data(), c, m2.data());
        expectSameBits(m1.data(), m2.data(), n * c);
        igespm::pm_matrix__multiply_square(a.data(), n, c, b.data(), m1.data());
        pm_matrix__multiply_square(a.data(), n, b.data(), c, m2.data());
        expectSameBits(m1.data(), m2.data(), n * c);

        std::vector<double> inv1(n * n), inv2(n * n), work(a);
        const int r1 = igespm::pm_matrix__invert(a.data(), n, 1e-12, inv1.data());
        const int r2 = pm_matrix__invert(work.data(), n, 1e-12, inv2.data());
        ASSERT_EQ(r1, r2);
        if (r1 == 0)
            expectNear(inv1.data(), inv2.data(), n * n, 1e-9);

        const std::vector<double> m = randomPoints(rng, 16, 1);
        const std::vector<double> v = randomPoints(rng, 2);
        double o1[3], o2[3];
        igespm::pm_matrix__transform_point(v.data(), m.data(), o1);
        pm_matrix__transform_point(v.data(), m.data(), o2);
        expectNear(o1, o2, 3, 1e-15);
        igespm::pm_matrix__transform_vector(v.data(), m.data(), o1);
        pm_matrix__transform_vector(v.data(), m.data(), o2);
        expectNear(o1, o2, 3, 1e-15);

        const double* x = v.data();
        const double* y = v.data() + 3;
        EXPECT_EQ(igespm::pm_vector__distance(x, y), pm_vector__distance(x, y));
        EXPECT_EQ(igespm::pm_vector__dot_product(x, y), pm_vector__dot_product(x, y));
        EXPECT_EQ(igespm::pm_vector__length(x), pm_vector__length(x));
        igespm::pm_vector__subtract(x, y, o1);
        pm_vector__subtract(x, y, o2);
        expectSameBits(o1, o2, 3);
        igespm::pm_vector__cross_product(x, y, o1);
        pm_vector__cross_product(x, y, o2);
        expectSameBits(o1, o2, 3);
        double u1[3] = {x[0], x[1], x[2]}, u2[3] = {x[0], x[1], x[2]};
        EXPECT_EQ(igespm::pm_vector__normalize(u1), pm_vector__normalize(u2));
        expectNear(u1, u2, 3, 1e-15);
        // Signed plane angles: both pick acos or asin by the smaller of |dot| and |cross|.
        EXPECT_NEAR(igespm::pm_vector2__signed_angle(x, y), pm_vector2__angle_between(x, y), 1e-12);
    }
    const double zero[2] = {0.0, 0.0}, one[2] = {1.0, 0.0};
    EXPECT_EQ(igespm::pm_vector2__signed_angle(zero, one), 0.0);
    EXPECT_EQ(pm_vector2__angle_between(zero, one), 0.0);
    double i1[16], i2[16];
    igespm::pm_matrix__identity(i1);
    pm_matrix__identity4(i2);
    expectSameBits(i1, i2, 16);
}

// Knots from the control legs, joint smoothing and the signed area of plane segments.
TEST(BezierTwins, KnotsSmoothingAndArea)
{
    std::mt19937 rng(kSeed + 5);
    for (int round = 0; round < kRounds; ++round) {
        const int nc = orderIn(rng, 2, 6), ns = orderIn(rng, 1, 5);
        SCOPED_TRACE(testing::Message() << ns << " segments of " << nc);
        std::vector<double> p = randomPoints(rng, nc * ns);
        for (int s = 1; s < ns; ++s) // each segment starts where the one before ends
            std::copy_n(p.data() + 3 * (s * nc - 1), 3, p.data() + 3 * s * nc);
        if (round % 7 == 0 && ns > 1) // a null leg at the first joint: polygon lengths
            std::copy_n(p.data() + 3 * nc, 3, p.data() + 3 * (nc + 1));
        std::vector<double> k1(ns + 1), k2(ns + 1);
        ASSERT_EQ(igespm::pm_knots__from_control_points(p.data(), nc, ns, k1.data()), 0);
        ASSERT_EQ(pm_knots__from_control_points(p.data(), nc, ns, k2.data()), 0);
        expectNear(k1.data(), k2.data(), ns + 1, 1e-12);

        const int closed = round % 2;
        std::vector<double> q1(p), q2(p);
        const int r1 = igespm::pm_bezier__smooth_joints(q1.data(), nc, ns, closed);
        const int r2 = pm_bezier__smooth_joints(q2.data(), nc, ns, closed);
        EXPECT_EQ(r1, r2);
        expectNear(q1.data(), q2.data(), 3 * nc * ns, 1e-12);

        const std::vector<double> plane = randomPoints(rng, nc, 2);
        std::vector<double> space(3 * nc);
        for (int i = 0; i < nc; ++i) {
            space[3 * i] = plane[2 * i];
            space[3 * i + 1] = plane[2 * i + 1];
            space[3 * i + 2] = uniform(rng, -1.0, 1.0); // the area ignores z
        }
        const double a1 = igespm::pm_bezier__d2_calc_area(reinterpret_cast<const double(*)[2]>(plane.data()), nc);
        const double a2 = PmLoop::cal_bezier_segment__d2_calc_area(space.data(), nc);
        // Bernstein integrals against the product rule: the sums run in another order.
        EXPECT_NEAR(a1, a2, 1e-10 * std::fmax(1.0, std::fabs(a1)));
    }
}

// The segment merge: a cubic cut in two merges back into itself in both, and two cubics meeting
// at a corner stay apart in both. (The reader measures each sample against the merged cubic at
// the matching parameter, the kernel projects it onto the merged cubic; the kernel's deviation
// is never the larger, so only merges near the tolerance can be decided differently.)
TEST(BezierTwins, SegmentMerging)
{
    std::mt19937 rng(kSeed + 6);
    for (int round = 0; round < 50; ++round) {
        const std::vector<double> cubic = randomPoints(rng, 4);
        const double cut = uniform(rng, 0.2, 0.8);
        std::vector<double> left(12), right(12);
        ASSERT_EQ(pm_bezier__split(cubic.data(), 4, cut, left.data(), right.data()), 0);
        std::vector<double> corner = right;
        for (int d = 0; d < 3; ++d) // the second piece's first handle turned away
            corner[3 + d] = 2.0 * right[d] - right[3 + d] + (d == 2 ? 5.0 : 0.0);

        for (const bool kinked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "round " << round << (kinked ? " corner" : " smooth"));
            const std::vector<double>& second = kinked ? corner : right;
            std::vector<igespm::PmSegmentRecord> mine(2);
            std::copy(left.begin(), left.end(), mine[0].points);
            std::copy(second.begin(), second.end(), mine[1].points);
            mine[0].start = 0.0;
            mine[0].end = mine[1].start = cut;
            mine[1].end = 1.0;
            igespm::pm_bezier__reduce_segments(mine, 1e-6);

            std::vector<double> both(left);
            both.insert(both.end(), second.begin(), second.end());
            const double knots[3] = {0.0, cut, 1.0};
            double* points = nullptr;
            double* outKnots = nullptr;
            int count = 0;
            ASSERT_EQ(pm_bezier__reduce_segments(1e-6, both.data(), 2, knots, &points, &count, &outKnots), 0);
            ASSERT_EQ(static_cast<int>(mine.size()), count);
            EXPECT_EQ(count, kinked ? 2 : 1);
            for (int s = 0; s < count; ++s)
                expectNear(mine[s].points, points + 12 * s, 12, 1e-9);
            if (!kinked)
                expectNear(points, cubic.data(), 12, 1e-9);
            std::free(points);
            std::free(outKnots);
        }
    }
}

// Projections and nearest points: the reader samples and refines by Newton, the kernel bounds
// by boxes and solves its distance function; both must land on the same foot within the
// search tolerance where the nearest point is unique and inside the pieces.
TEST(BezierTwins, ProjectionAndNearestPoints)
{
    std::mt19937 rng(kSeed + 7);
    constexpr double kTol = 1e-6;
    for (int round = 0; round < 100; ++round) {
        const int n = orderIn(rng, 3, 6);
        const std::vector<double> p = randomPoints(rng, n);
        const double t0 = uniform(rng, 0.2, 0.8);
        // A target off the curve along its normal plane, near enough for the foot to be t0.
        double d[9];
        ASSERT_EQ(pm_bezier__derivatives(p.data(), n, t0, d, 2), 0);
        double offset[3], side[3] = {0.3, -0.7, 0.5};
        pm_vector__cross_product(d + 3, side, offset);
        if (pm_vector__normalize(offset) < 1e-3)
            continue;
        double target[3];
        for (int a = 0; a < 3; ++a)
            target[a] = d[a] + 1e-3 * offset[a];
        SCOPED_TRACE(testing::Message() << "order " << n << " t0 " << t0);

        // On the curve both find the point from a start nearby (the kernel takes at most
        // three Newton steps and stops at a parameter step below 1e-6).
        const double tStart = t0 + 1e-5;
        double t1 = 0, t2 = 0, f1[3], f2[3], dist1 = 0, dist2 = 0;
        ASSERT_EQ(igespm::pm_bezier__project_point(p.data(), n, tStart, d, kTol, &t1, f1, &dist1), 0);
        ASSERT_EQ(pm_bezier__project_point(p.data(), n, tStart, d, kTol, &t2, f2, &dist2), 1);
        expectNear(f1, f2, 3, 1e-6);
        EXPECT_NEAR(t1, t2, 1e-6);
        // Off the curve the two answer different questions: the kernel's tells whether the
        // target lies on the curve within tol (here it does not), the reader's copy returns the
        // foot wherever the target is, as its nearest-point search needs. That foot is the one
        // the kernel's tolerance-free steps reach, up to the kernel's last parameter step
        // (below 1e-6, times the curve's speed); the distances agree to second order.
        EXPECT_EQ(pm_bezier__project_point(p.data(), n, tStart, target, kTol, &t2, f2, &dist2), -1);
        ASSERT_EQ(igespm::pm_bezier__project_point(p.data(), n, tStart, target, kTol, &t1, f1, &dist1), 0);
        dist2 = pm_bezier__project_point_distance(p.data(), n, tStart, target, &t2, f2);
        expectNear(f1, f2, 3, 1e-4);
        EXPECT_NEAR(dist1, dist2, 1e-8);
    }

    // A gently waving 2 x 2 set of bicubic patches and points above its interior.
    const int nu = 4, nw = 4, npu = 2, npw = 2;
    std::vector<double> net(3 * nu * nw * npu * npw);
    for (int pu = 0; pu < npu; ++pu)
        for (int pw = 0; pw < npw; ++pw)
            for (int a = 0; a < nu; ++a)
                for (int b = 0; b < nw; ++b) {
                    double* q = net.data() + 3 * (((pu * npw + pw) * nu + a) * nw + b);
                    q[0] = pu + a / 3.0;
                    q[1] = pw + b / 3.0;
                    q[2] = 0.1 * std::sin(q[0] * 2.0) * std::cos(q[1] * 1.5);
                }
    const double uknots[3] = {0.0, 0.5, 1.0}, wknots[3] = {0.0, 0.5, 1.0};
    for (int round = 0; round < 50; ++round) {
        const double q[3] = {uniform(rng, 0.1, 1.9), uniform(rng, 0.1, 1.9), uniform(rng, 0.05, 0.3)};
        SCOPED_TRACE(testing::Message() << "point " << q[0] << ", " << q[1] << ", " << q[2]);
        double uw1[2], uw2[2], o1[3], o2[3];
        const int r1 = igespm::pm_bezier_patch__nearest_point(net.data(), nu, nw, npu, npw, uknots, wknots, kTol, q, 0,
                                                              0.0, uw1, o1);
        const int r2 =
            pm_bezier_patch__nearest_point(net.data(), nu, nw, npu, npw, uknots, wknots, kTol, q, 0, 0.0, uw2, o2);
        ASSERT_EQ(r1, 1);
        ASSERT_EQ(r2, 1);
        expectNear(o1, o2, 3, 1e-5);
    }

    // A piecewise cubic and points just off the inside of its segments. (The kernel's search
    // takes the segments' interior minima only, the reader's copy also the segment ends, so
    // targets whose nearest point is an end of the curve are answered differently.)
    const int ns = 3;
    std::vector<double> curve = randomPoints(rng, 4 * ns);
    for (int s = 1; s < ns; ++s)
        std::copy_n(curve.data() + 3 * (4 * s - 1), 3, curve.data() + 12 * s);
    const double knots[4] = {0.0, 0.3, 0.6, 1.0};
    int compared = 0;
    for (int round = 0; round < 50; ++round) {
        const int segment = orderIn(rng, 0, ns - 1);
        double d[6], q[3], side[3] = {uniform(rng, -1, 1), uniform(rng, -1, 1), uniform(rng, -1, 1)};
        ASSERT_EQ(pm_bezier__derivatives(curve.data() + 12 * segment, 4, uniform(rng, 0.2, 0.8), d, 1), 0);
        double offset[3];
        pm_vector__cross_product(d + 3, side, offset);
        if (pm_vector__normalize(offset) < 1e-3)
            continue;
        for (int a = 0; a < 3; ++a)
            q[a] = d[a] + 1e-3 * offset[a];
        SCOPED_TRACE(testing::Message() << "point " << q[0] << ", " << q[1] << ", " << q[2]);
        double t1 = 0, t2 = 0, o1[3], o2[3];
        const int r1 = igespm::pm_bezier__nearest_point_segments(curve.data(), 4, ns, knots, kTol, q, 0, 0.0, &t1, o1);
        const int r2 = pm_bezier__nearest_point_segments(curve.data(), 4, ns, knots, kTol, q, 0, 0.0, &t2, o2);
        ASSERT_EQ(r1, 1);
        ASSERT_EQ(r2, 1);
        // Compare distances: a point as far from two feet may take either.
        EXPECT_NEAR(pm_vector__distance(o1, q), pm_vector__distance(o2, q), 1e-6);
        ++compared;
    }
    EXPECT_GT(compared, 25);
}
