// Bezier patch evaluation, splitting and the subdivision drivers.
#include "kernel/evalcore/PmBezierPatch.h"

#include "kernel/evalcore/PmInterrupt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A bicubic saddle-like net over [0, 3]^2 with heights that are not symmetric.
std::vector<double> saddle(int m = 4, int n = 4)
{
    // Points are pushed row by row, so point (i, j) starts at 3 * (i * n + j), the layout that the
    // index expressions in the tests rely on.
    std::vector<double> p;
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            p.push_back(i);
            // The i * i shift bends the rows in y and the i * j * j term below breaks the symmetry
            // in z, so exchanging u with w or reversing one of them changes the net.
            p.push_back(j + 0.1 * i * i);
            p.push_back(0.3 * (i - 1.5) * (j - 1.5) + 0.05 * i * j * j);
        }
    }
    return p;
}

TEST(PmBezierPatch, CornersAreExactAndEvaluationAgreesWithSubPatches)
{
    // Unequal orders make a swap of the two orders visible. The last control point is row 3,
    // column 4, that is point 3 * 5 + 4 = 19, and the corners are compared without any tolerance.
    const std::vector<double> p = saddle(4, 5);
    double q[3];
    ASSERT_EQ(pm_bezier_patch__point(p.data(), 4, 5, 1.0, 1.0, q), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(q[k], p[3 * (3 * 5 + 4) + k]);
    pm_bezier_patch__point(p.data(), 4, 5, 0.0, 0.0, q);
    EXPECT_EQ(q[2], p[2]);
    // The sub-patch over a rectangle, at its local (s, t), is the patch at the global point.
    const double rect[4] = {0.2, 0.3, 0.7, 0.9};
    double sub[3 * 20];
    // The rectangle is ordered u0, w0, u1, w1. Local (0.4, 0.5) therefore corresponds to u = 0.2 +
    // 0.5 * 0.4 = 0.4 and w = 0.3 + 0.6 * 0.5 = 0.6.
    ASSERT_EQ(pm_bezier_patch__sub_patch(p.data(), 4, 5, rect, sub), 0);
    for (double s : {0.0, 0.4, 1.0}) {
        for (double t : {0.0, 0.5, 1.0}) {
            double a[3], b[3];
            pm_bezier_patch__point(sub, 4, 5, s, t, a);
            pm_bezier_patch__point(p.data(), 4, 5, 0.2 + 0.5 * s, 0.3 + 0.6 * t, b);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[k], b[k], 1e-13);
        }
    }
    // The 34 points suffice for both layouts, 17 x 2 and 2 x 17, so order 17 is refused separately
    // in each direction.
    std::vector<double> big(3 * 17 * 2, 0.0);
    EXPECT_EQ(pm_bezier_patch__point(big.data(), 17, 2, 0.5, 0.5, q), -1);
    EXPECT_EQ(pm_bezier_patch__point(big.data(), 2, 17, 0.5, 0.5, q), -1);
}

TEST(PmBezierPatch, DerivativesAgreeWithDifferencesAndAreLowered)
{
    const std::vector<double> p = saddle();
    const double u = 0.37, w = 0.61, h = 1e-6;
    double table[3 * 9];
    // With orders up to 2 in both directions the table has three columns: the derivative of order
    // a in u and b in w starts at 3 * (3 * a + b). Index 3 is thus d/du, 1 is d/dw and 4 the mixed
    // one.
    ASSERT_EQ(pm_bezier_patch__derivatives(p.data(), 4, 4, u, w, table, 2, 2), 0);
    double pu1[3], pu0[3], pw1[3], pw0[3];
    pm_bezier_patch__point(p.data(), 4, 4, u + h, w, pu1);
    pm_bezier_patch__point(p.data(), 4, 4, u - h, w, pu0);
    pm_bezier_patch__point(p.data(), 4, 4, u, w + h, pw1);
    pm_bezier_patch__point(p.data(), 4, 4, u, w - h, pw0);
    for (int k = 0; k < 3; ++k) {
        // A central difference with h = 1e-6 has a truncation error near 1e-12 and a rounding
        // error near 1e-10, both well under the tolerance of 1e-7.
        EXPECT_NEAR(table[3 * 3 + k], (pu1[k] - pu0[k]) / (2 * h), 1e-7); // d/du
        EXPECT_NEAR(table[3 * 1 + k], (pw1[k] - pw0[k]) / (2 * h), 1e-7); // d/dw
    }
    double mixed[3];
    pm_bezier_patch__partial_derivative(p.data(), 4, 4, u, w, mixed, 1, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(mixed[k], table[3 * 4 + k], 1e-12);
    // At the edges the end rows alone give the same values.
    for (double edge : {0.0, 1.0}) {
        double a[3 * 9], b[3 * 9];
        pm_bezier_patch__derivatives(p.data(), 4, 4, edge, w, a, 2, 2);
        // These parameters lie just inside the edges: 1 - 1e-16 rounds to the largest double below
        // 1, so it still differs from 1.0.
        pm_bezier_patch__derivatives(p.data(), 4, 4, edge == 0.0 ? 1e-300 : 1 - 1e-16, w, b, 2, 2);
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9);
    }
    // A bilinear patch asked for second derivatives gets the 2 x 2 table.
    const double bilinear[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1};
    double small[3 * 4];
    // Orders 2 and 3 are requested but small holds only four vectors. Lowering both to 1 also
    // changes the row stride to 2, which puts the mixed derivative at index 1 * 2 + 1 = 3.
    ASSERT_EQ(pm_bezier_patch__derivatives(bilinear, 2, 2, 0.5, 0.5, small, 2, 3), 0);
    EXPECT_DOUBLE_EQ(small[3 * 3 + 2], 1.0); // d2/du dw of z = u w
}

TEST(PmBezierPatch, NormalAtACollapsedEdgeIsUnit)
{
    // A cone-like patch: the whole edge w = 0 collapses to the apex.
    std::vector<double> p;
    // For j = 0 all four rows give the origin, so the u derivative vanishes along w = 0 and the
    // cross product of the first derivatives gives no direction there.
    for (int i = 0; i < 4; ++i) {
        const double a = i * 0.5;
        for (int j = 0; j < 4; ++j) {
            p.push_back(j * std::cos(a));
            p.push_back(j * std::sin(a));
            p.push_back(-j * 0.5);
        }
    }
    for (double u : {0.0, 0.3, 0.8, 1.0}) {
        double nrm[3] = {9, 9, 9};
        // Status 1 still comes with a usable normal, unlike the -1 below. The starting values of 9
        // have length about 15.6, so an output left unwritten fails the length check.
        ASSERT_EQ(pm_bezier_patch__unit_normal(p.data(), 4, 4, u, 0.0, nrm), 1);
        EXPECT_NEAR(std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]), 1.0, 1e-15);
        // Near the apex the normal leans the same way.
        double near[3];
        pm_bezier_patch__unit_normal(p.data(), 4, 4, u, 1e-3, near);
        // The dot product checks the sign as well as the direction: a normal flipped at the apex
        // would give about -1.
        EXPECT_GT(nrm[0] * near[0] + nrm[1] * near[1] + nrm[2] * near[2], 0.99);
    }
    const double flat[12] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}; // a segment: no normal
    double kept[3] = {7, 7, 7};
    // Both points of each row coincide, so the w derivative is zero everywhere and no normal
    // exists. The output must then keep its old contents.
    EXPECT_EQ(pm_bezier_patch__unit_normal(flat, 2, 2, 0.5, 0.5, kept), -1);
    EXPECT_EQ(kept[0], 7.0);
}

TEST(PmBezierPatch, SplitsHalvesAndRejoins)
{
    const std::vector<double> p = saddle();
    double low[48], high[48];
    // A split at 0 leaves a low piece of no width, in which every row repeats row 0, while the
    // high piece must equal the whole net exactly.
    ASSERT_EQ(pm_bezier_patch__split_u(p.data(), 4, 4, 0.0, low, high), 0);
    for (int i = 1; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(low[3 * (i * 4 + j) + k], low[3 * j + k]);
        }
    }
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(high[i], p[i]);
    // The last column of the low half and the first column of the high half are the shared seam.
    // They must be identical, not merely close, or the halves would leave a crack.
    ASSERT_EQ(pm_bezier_patch__halve_w(p.data(), 4, 4, low, high), 0);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(low[3 * (i * 4 + 3) + k], high[3 * (i * 4) + k]);
    }
    double a[3], b[3];
    // Local w = 0.5 in the high half is 0.5 + 0.5 * 0.5 = 0.75 on the whole patch.
    pm_bezier_patch__point(high, 4, 4, 0.3, 0.5, a);
    pm_bezier_patch__point(p.data(), 4, 4, 0.3, 0.75, b);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-14);
    // Splitting in place: the output may be the input.
    std::vector<double> q = p;
    pm_bezier_patch__split_u(q.data(), 4, 4, 0.5, q.data(), high);
    pm_bezier_patch__halve_u(p.data(), 4, 4, low, high);
    for (int i = 0; i < 48; ++i)
        EXPECT_NEAR(q[i], low[i], 1e-15);
    double t[48], back[48];
    pm_bezier_patch__transpose(p.data(), 4, 4, t);
    pm_bezier_patch__transpose(t, 4, 4, back);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(back[i], p[i]);
    pm_bezier_patch__reverse_u(p.data(), 4, 4, t);
    // Point 12 is the start of row 3, which reversal moves to the front. Its height is -0.675
    // against 0.675 at the start of row 0, so an unreversed net would fail.
    EXPECT_EQ(t[2], p[3 * 12 + 2]);
}

// The callback is a plain function without a context argument, so its counters are static and must
// be set again before each run.
struct Recorder {
    static inline int calls = 0;
    static inline int stopAt = -1;
    static inline double firstRect[4] = {};
    static int test(const double*, int, int, const double* r)
    {
        // The count is still 1 on entry to the second call, so this stores the rectangle of the
        // first piece visited after the whole patch.
        if (calls == 1)
            std::copy(r, r + 4, firstRect);
        if (++calls == stopAt)
            PmInterrupt::Stop();
        // A result of 3 asks for a split in both directions and 0 ends the branch. Calls 1 to 39
        // split and every later one returns 0, which bounds the recursion.
        return calls < 40 ? 3 : 0;
    }
};

TEST(PmBezierPatch, RangedSubdivisionStopsAtTheCancelFlag)
{
    const std::vector<double> p = saddle();
    const double unit[4] = {0, 0, 1, 1};
    PmInterrupt::Reset();
    Recorder::calls = 0;
    Recorder::stopAt = 5;
    pm_bezier_patch__depth() = 0;
    pm_bezier_patch__subdivide_ranged(Recorder::test, p.data(), 4, 4, unit);
    // The fifth call raises the flag and still returns 3, yet no sixth call may follow, and the
    // depth counter must be back at 0 despite the early end.
    EXPECT_EQ(Recorder::calls, 5);
    EXPECT_EQ(pm_bezier_patch__depth(), 0);
    EXPECT_EQ(pm_interrupt__get_flag(), 1);
    PmInterrupt::Reset();

    // Without a stop the counter comes back to its entry value; flat nets visit the low
    // halves first.
    const double flat[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    Recorder::calls = 0;
    Recorder::stopAt = -1;
    pm_bezier_patch__subdivide_ranged(Recorder::test, flat, 2, 2, unit);
    EXPECT_EQ(pm_bezier_patch__depth(), 0);
    // The first child should cover (0, 0) to (0.5, 0.5); visiting a high half first would give 1
    // in one of these two entries.
    EXPECT_EQ(Recorder::firstRect[2], 0.5);
    EXPECT_EQ(Recorder::firstRect[3], 0.5);
}

TEST(PmBezierPatch, PlainSubdivisionAndTheAreaSearch)
{
    // A static local can be used by the lambda without a capture, which keeps the lambda
    // convertible to a function pointer. It is cleared because it outlives one run of the test.
    static int leaves = 0;
    leaves = 0;
    const std::vector<double> p = saddle();
    auto test = [](const double* net, int m, int n) {
        double box[6] = {net[0], net[1], net[2], net[0], net[1], net[2]};
        for (int i = 1; i < m * n; ++i) {
            for (int k = 0; k < 3; ++k) {
                box[k] = std::fmin(box[k], net[3 * i + k]);
                box[3 + k] = std::fmax(box[3 + k], net[3 * i + k]);
            }
        }
        // The x control values are equally spaced over 3, so each split halves the x extent: 3,
        // 1.5, 0.75. Pieces stop after two levels of quartering, giving 4 * 4 = 16 leaves.
        if (box[3] - box[0] < 1.0) {
            ++leaves;
            return 0;
        }
        return 3;
    };
    EXPECT_EQ(pm_bezier_patch__subdivide(test, p.data(), 4, 4), 0);
    EXPECT_EQ(leaves, 16);

    const double unit[4] = {0, 0, 1, 1};
    double target[3], box[6], rect[4];
    pm_bezier_patch__point(p.data(), 4, 4, 0.3, 0.7, target);
    ASSERT_EQ(pm_bezier_patch__cross_area_with_point(p.data(), 4, 4, unit, target, 1e-3, box, rect), 1);
    EXPECT_LE(rect[0], 0.3 + 1e-3);
    EXPECT_GE(rect[2], 0.3 - 1e-3);
    EXPECT_LE(rect[1], 0.7 + 1e-3);
    EXPECT_GE(rect[3], 0.7 - 1e-3);
    // In x and y this point lies within the patch's extent, but the highest control point has z =
    // 2.025, so height alone rules it out.
    const double far[3] = {1.5, 1.5, 10};
    EXPECT_EQ(pm_bezier_patch__cross_area_with_point(p.data(), 4, 4, unit, far, 1e-3, box, rect), -1);
}

} // namespace

namespace {

TEST(PmBezierPatchLookup, TransposedNetForAnyOrders)
{
    // Two patches along u of 2 x 3 points; point (k, l) of patch i holds (i, k, l).
    std::vector<double> pts;
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 2; ++k) {
            for (int l = 0; l < 3; ++l)
                pts.insert(pts.end(), {double(i), double(k), double(l)});
        }
    }
    const double uk[3] = {0, 0.5, 1}, wk[2] = {0, 1};
    double rect[4], out[18];
    // The three u knots bound two patches, and 0.7 falls in [0.5, 1], which selects patch 1. Its
    // point (k, l) = (1, 0) is point 3 of the stored patch and becomes point 1 of the output; with
    // 2 x 3 points a wrong stride would mix them up.
    ASSERT_EQ(pm_bezier_patch__patch_at_param_transposed(pts.data(), 2, 3, 2, 1, uk, wk, 0.7, 0.2, rect, out), 0);
    EXPECT_EQ(rect[0], 0.5);
    for (int l = 0; l < 3; ++l) {
        for (int k = 0; k < 2; ++k) {
            const double* q = out + 3 * (l * 2 + k); // row l along w, point k along u
            EXPECT_EQ(q[0], 1.0);
            EXPECT_EQ(q[1], k);
            EXPECT_EQ(q[2], l);
        }
    }
}

} // namespace
