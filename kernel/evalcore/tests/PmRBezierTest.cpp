// Rational Bezier segments: the exact conic nets, evaluation and derivatives against the
// polynomial curve and finite differences, halving and refusal of unusable weights.
#include "kernel/evalcore/PmRBezier.h"

#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks rational Bezier segments held as rows (x w, y w, z w, w), four doubles to a control
// point. Nets from the circle and ellipse builders are cut into segments, lifted to that form and
// evaluated, then divided by the weight and held against the curve's equation, a polynomial curve
// or finite differences. Halving and subdivision are checked by evaluating the pieces against the
// whole. Zero and NaN weights show which calls refuse them, and when.
constexpr double kQ = 0.7071067811865476;

// Segment k (three points) of a net in homogeneous form.
void netSegment(const double* pts, const double* w, int k, double* h)
{
    // Joint points are stored in both neighbouring segments, so segment k starts at point 3k: 9k
    // coordinates and 3k weights in.
    pm_rbezier__to_homogeneous(pts + 9 * k, w + 3 * k, 3, 4, h);
}

// Divides without a guard, so the weight at t must not be zero. A zero control weight alone is
// fine: weights 1, 0, 1 give (1 - t)^2 + t^2, at least 0.5.
void euclidean(const double* h, int n, double t, double* p)
{
    double q[4];
    pm_rbezier__homogeneous_point(h, n, t, q);
    for (int c = 0; c < 3; ++c)
        p[c] = q[c] / q[3];
}

TEST(PmRBezier, ConicNetsAreExact)
{
    double knots[5];
    pm_knots__uniform(4, knots);
    const double expected[5] = {0, 0.25, 0.5, 0.75, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(knots[i], expected[i]);

    double pts[36], w[12], h[12], p[3];
    pm_rbezier__circle_net(3.0, pts, w);
    netSegment(pts, w, 0, h);
    euclidean(h, 3, 0.5, p);
    // The middle of the first quarter lies at 45 degrees, which needs the right middle weight as
    // well as the right points.
    EXPECT_NEAR(p[0], 3 * kQ, 1e-15);
    EXPECT_NEAR(p[1], 3 * kQ, 1e-15);
    for (int k = 0; k < 4; ++k) {
        netSegment(pts, w, k, h);
        for (int i = 0; i <= 16; ++i) {
            euclidean(h, 3, i / 16.0, p);
            // The samples include both ends of each quarter. A polynomial quadratic cannot follow
            // a circle, so a lost weight shows up here.
            EXPECT_NEAR(std::hypot(p[0], p[1]), 3.0, 1e-14);
        }
    }
    pm_rbezier__ellipse_net(2.0, 1.0, pts, w);
    netSegment(pts, w, 0, h);
    euclidean(h, 3, 0.5, p);
    // Unlike the circle's, the ellipse's first segment has its middle on the positive x axis, so
    // it does not start there.
    EXPECT_NEAR(p[0], 2.0, 1e-15);
    EXPECT_NEAR(p[1], 0.0, 1e-15);
    for (int k = 0; k < 4; ++k) {
        netSegment(pts, w, k, h);
        for (int i = 0; i <= 16; ++i) {
            euclidean(h, 3, i / 16.0, p);
            EXPECT_NEAR(p[0] * p[0] / 4 + p[1] * p[1], 1.0, 1e-14);
        }
    }
}

TEST(PmRBezier, DerivativesMatchPolynomialAndDifferences)
{
    // Weights all 1: the polynomial curve's derivatives.
    const double poly[12] = {0, 0, 0, 1, 2, 0, 3, 1, 1, 4, 0, 2};
    const double ones[4] = {1, 1, 1, 1};
    double h[16];
    pm_rbezier__to_homogeneous(poly, ones, 4, 4, h);
    for (double t : {0.0, 0.3, 1.0}) {
        double r[3 * 6], b[3 * 4];
        // Order 5 fills six rows, the point itself being row 0; the cubic supplies four of them
        // and the last two must be zero.
        ASSERT_EQ(pm_rbezier__derivatives(h, 4, t, r, 5), 0);
        pm_bezier__derivatives(poly, 4, t, b, 3);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(r[i], b[i], 1e-13);
        for (int i = 12; i < 18; ++i)
            EXPECT_EQ(r[i], 0.0); // orders beyond the degree
    }
    double rows[4 * 2];
    pm_rbezier__homogeneous_derivatives(h, 4, 0.0, rows, 1);
    // Homogeneous rows are four wide, so rows[4] is x of the first derivative: degree times the
    // first control difference, 3 * (1 - 0) = 3.
    EXPECT_EQ(rows[4], 3.0 * (h[4] - h[0]));
    // A circle quarter: first and second derivatives against central differences.
    double pts[36], w[12], q[12];
    pm_rbezier__circle_net(2.0, pts, w);
    netSegment(pts, w, 1, q);
    // The step is a compromise: the second difference divides rounding errors by e * e = 1e-10,
    // hence its much looser tolerance below.
    const double t = 0.37, e = 1e-5;
    double d[9], p0[3], p1[3], pm[3];
    ASSERT_EQ(pm_rbezier__derivatives(q, 3, t, d, 2), 0);
    euclidean(q, 3, t + e, p1);
    euclidean(q, 3, t - e, p0);
    euclidean(q, 3, t, pm);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(d[c], pm[c], 1e-14);
        EXPECT_NEAR(d[3 + c], (p1[c] - p0[c]) / (2 * e), 1e-7);
        EXPECT_NEAR(d[6 + c], (p1[c] - 2 * pm[c] + p0[c]) / (e * e), 1e-3);
    }
}

TEST(PmRBezier, HalvingSubdivisionAndUnusableWeights)
{
    double pts[36], w[12], h[12], left[12], right[12];
    pm_rbezier__circle_net(1.0, pts, w);
    netSegment(pts, w, 0, h);
    ASSERT_EQ(pm_rbezier__halve(h, 3, left, right), 0);
    for (double t : {0.0, 0.3, 0.8, 1.0}) {
        double a[3], b[3];
        euclidean(left, 3, t, a);
        // The left half at t is the whole at t / 2, so its end at t = 1 is the whole's middle.
        euclidean(h, 3, t / 2, b);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[c], b[c], 1e-15);
    }
    // Static storage lets the lambda below count without a capture; it is reset on the next line
    // because the value outlives one run of the test.
    static int pieces = 0;
    pieces = 0;
    const double whole[2] = {0.0, 1.0};
    pm_rbezier__subdivide(
        [](const double*, int, const double* iv) {
            // Returning 1 asks for a further split and 0 accepts the piece. Widths go 1, 0.5,
            // 0.25, and 0.25 is not above the limit, so four pieces are counted.
            if (iv[1] - iv[0] > 0.25)
                return 1;
            ++pieces;
            return 0;
        },
        h, 3, whole);
    EXPECT_EQ(pieces, 4);

    double bad[12];
    std::copy(h, h + 12, bad);
    bad[7] = 0.0; // the middle weight
    double out[9];
    out[0] = 42;
    // The first point's weight is usable, yet nothing of it is written: a bad weight later in the
    // net must be found before any output.
    EXPECT_EQ(pm_rbezier__to_euclidean(bad, 3, 4, out), -1);
    EXPECT_EQ(out[0], 42.0);
    // This is the first point's weight, which alone decides the weight at t = 0, where the
    // derivatives are asked for below.
    bad[3] = std::nan("");
    double box[6];
    EXPECT_EQ(pm_rbezier__bounding_box(bad, 3, box), -1);
    EXPECT_EQ(pm_rbezier__derivatives(bad, 3, 0.0, out, 1), -1);
    ASSERT_EQ(pm_rbezier__bounding_box(h, 3, box), 0);
    // The box is that of the control points (1, 0), (1, 1) and (0, 1); entries 3 to 5 are its
    // upper corner.
    EXPECT_NEAR(box[3], 1.0, 1e-15);
    EXPECT_NEAR(box[4], 1.0, 1e-15);
}

// Segments at the extremes: one point, a line of uneven weights, a quadratic whose middle
// weight is zero (the chord between its ends) or tiny, a circle quarter and a degree-15
// segment of scattered weights. The Euclidean derivatives are those of the homogeneous curve
// divided out (central differences of its points), halving keeps the curve, and the box of
// the control points holds it (all weights here are non-negative).
TEST(PmRBezier, SegmentsAtTheExtremesEvaluateAsTheirHomogeneousForm)
{
    struct Case {
        const char* name;
        std::vector<double> pts, w;
    };
    std::vector<Case> cases = {
        {"one point", {1, 2, 3}, {2}},
        {"line of uneven weights", {0, 0, 0, 3, 1, 0}, {1, 4}},
        {"middle weight zero", {0, 0, 0, 1, 5, 0, 2, 0, 1}, {1, 0, 1}},
        {"middle weight tiny", {0, 0, 0, 1, 5, 0, 2, 0, 1}, {1, 1e-9, 1}},
        {"circle quarter", {1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, kQ, 1}},
    };
    // The weights stay between 0.5 and 1.5, so the division remains well conditioned at this
    // degree.
    Case high{"degree 15", {}, {}};
    for (int i = 0; i < 16; ++i) {
        high.pts.insert(high.pts.end(), {std::cos(i * 0.4) * 3, std::sin(i * 0.9), i * 0.1});
        high.w.push_back(0.5 + std::fabs(std::sin(i * 1.7)));
    }
    cases.push_back(high);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.w.size());
        std::vector<double> h(static_cast<std::size_t>(4 * n)), left(h.size()), right(h.size());
        pm_rbezier__to_homogeneous(c.pts.data(), c.w.data(), n, 4, h.data());
        ASSERT_EQ(pm_rbezier__halve(h.data(), n, left.data(), right.data()), 0);
        double box[6];
        // The remainder keeps the index valid for the one-point case, where it falls back to
        // weight 0. The box refuses a zero weight because that control point has no finite
        // position, although the curve can still be evaluated.
        ASSERT_EQ(pm_rbezier__bounding_box(h.data(), n, box), c.w[1 % n] == 0.0 ? -1 : 0);
        for (double t : {0.0, 0.13, 0.5, 0.71, 1.0}) {
            double d[9], at[3];
            ASSERT_EQ(pm_rbezier__derivatives(h.data(), n, t, d, 2), 0);
            euclidean(h.data(), n, t, at);
            const double e = 1e-6;
            double ahead[3], behind[3], l[3], r[3];
            // Clamping keeps the samples on the segment. At t = 0 and t = 1 the difference becomes
            // one-sided, and span shrinks from 2e to e to match.
            euclidean(h.data(), n, std::fmin(t + e, 1.0), ahead);
            euclidean(h.data(), n, std::fmax(t - e, 0.0), behind);
            euclidean(left.data(), n, t, l);
            euclidean(right.data(), n, t, r);
            double half[3], rightHalf[3];
            euclidean(h.data(), n, t / 2, half);
            euclidean(h.data(), n, (1 + t) / 2, rightHalf);
            const double span = std::fmin(t + e, 1.0) - std::fmax(t - e, 0.0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(d[k], at[k], 1e-12);
                // The tolerance grows with the derivative, since the error of the difference grows
                // with the size of the curve's derivatives.
                EXPECT_NEAR(d[3 + k], (ahead[k] - behind[k]) / span, 1e-4 * (1 + std::fabs(d[3 + k])));
                EXPECT_NEAR(l[k], half[k], 1e-12);
                EXPECT_NEAR(r[k], rightHalf[k], 1e-12);
                // Where the box was refused it holds no usable limits, so containment is checked
                // just for the others.
                if (c.w[1 % n] != 0.0) {
                    EXPECT_GE(at[k], box[k] - 1e-12);
                    EXPECT_LE(at[k], box[3 + k] + 1e-12);
                }
            }
        }
    }
}

} // namespace
