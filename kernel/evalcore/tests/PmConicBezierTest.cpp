// Conic to Bezier conversion checked against the exact circle and ellipse, and the angle and
// root helpers of the conic value types.
#include "kernel/numeric/PmConicBezier.h"

#include "kernel/evalcore/PmBezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Converts circles, arcs and ellipses to cubic Bezier segments, samples the result and compares it
// with the exact curve. Each conversion writes a segment count, control points and knots into a
// Conversion, and the circle tests pass that to expectOnCircle. The remaining tests call the
// angle, error and quadratic helpers directly with hand-worked values. Several outputs are
// preloaded with marker numbers, so a value left alone can be told from one that was written.
constexpr double kPi = 3.141592653589793;

// A segment takes 12 doubles (four xyz control points), and n segments have n + 1 knots. Both
// arrays leave room for one segment more than kConicMaxSegments.
struct Conversion {
    int status = 0;
    int n = 0;
    double points[3 * 4 * (kConicMaxSegments + 1)] = {};
    double knots[kConicMaxSegments + 2] = {};
};

// Every segment stays within tol of the circle (sampled), joints are shared, knots are k/n.
void expectOnCircle(const Conversion& c, const double* centre, double r, double tol)
{
    for (int j = 0; j < c.n; ++j) {
        const double* seg = c.points + 12 * j;
        for (int i = 0; i <= 64; ++i) {
            double p[3];
            pm_bezier__point(seg, 4, i / 64.0, p);
            const double d = std::hypot(std::hypot(p[0] - centre[0], p[1] - centre[1]), p[2] - centre[2]);
            ASSERT_LE(std::fabs(d - r), tol) << "segment " << j << " at " << i;
        }
        // seg[k - 3] is the last control point of the segment before. The comparison is exact, so
        // both sides of a joint must hold identical doubles, not merely close ones.
        if (j > 0) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(seg[k], seg[k - 3]) << "joint " << j;
        }
    }
    // With n = 0 the expected value is 0/0, a NaN that equals nothing, so an empty conversion
    // fails here instead of passing through the skipped loop above.
    for (int k = 0; k <= c.n; ++k)
        EXPECT_EQ(c.knots[k], static_cast<double>(k) / c.n);
}

TEST(PmConicBezier, CircleAndArcConversionTable)
{
    const double centre[3] = {1, 2, 3}, normal[3] = {0, 0, 1}, xaxis[3] = {1, 0, 0};
    // A positive n is the exact count expected, -2 marks the arc whose count is left open, and -1
    // goes with failure. Cubic arc error grows with the radius and the sixth power of the segment
    // angle: at radius 10, twelve segments err by about 3.7e-6, so 1e-6 needs 12 * 3.7^(1/6) =
    // 14.9, hence 15. Radius 1000 at 1e-12 would need over 300 and must fail. Equal start and end
    // angles are refused, not read as a full turn.
    struct Case {
        double r, tol, start, end;
        int status, n;
    } cases[] = {
        {10, 0.01, 0, 2 * kPi, 0, 12},     {10, 1e-6, 0, 2 * kPi, 0, 15}, {100, 1e-6, 0, 2 * kPi, 0, 22},
        {1000, 1e-12, 0, 2 * kPi, -1, -1}, {10, 0.01, 5.5, 0.5, 0, -2}, // n not fixed: sweep 2pi - 5 checked below
        {10, 0.01, 1.0, 1.0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.tol << " " << c.start << "->" << c.end);
        Conversion out;
        // Markers for the failure rows: a refused conversion must overwrite n with -1 yet leave
        // the points as they were.
        out.n = 77;
        out.points[0] = 42.0;
        out.status =
            pm_bezier__from_circle(c.tol, centre, c.r, normal, xaxis, c.start, c.end, out.n, out.points, out.knots);
        EXPECT_EQ(out.status, c.status);
        if (c.status < 0) {
            EXPECT_EQ(out.n, -1);
            EXPECT_EQ(out.points[0], 42.0); // nothing written
            continue;
        }
        if (c.n > 0) {
            EXPECT_EQ(out.n, c.n);
        }
        expectOnCircle(out, centre, c.r, c.tol);
        if (c.n == -2) {
            // The arc runs from 5.5 through 0 to 0.5: start and end points, and a sweep of
            // 2pi - 5 split into equal segments.
            const double* last = out.points + 12 * (out.n - 1) + 9;
            EXPECT_NEAR(out.points[0], 1 + 10 * std::cos(5.5), 1e-12);
            EXPECT_NEAR(out.points[1], 2 + 10 * std::sin(5.5), 1e-12);
            EXPECT_NEAR(last[0], 1 + 10 * std::cos(0.5), 1e-12);
            EXPECT_NEAR(last[1], 2 + 10 * std::sin(0.5), 1e-12);
            double angle = 0.0;
            // The helper returns the step through angle. Multiplying it by the converter's own
            // count must give back the whole sweep, about 1.283, which ties the two functions to
            // the same subdivision.
            EXPECT_GT(pm_arc__cubic_segment_count(10, 2 * kPi - 5.0, 0.01, angle), 0);
            EXPECT_NEAR(angle * out.n, 2 * kPi - 5.0, 1e-12);
        }
    }
}

TEST(PmConicBezier, CircleInATiltedPlaneStaysOnTheCircle)
{
    const double centre[3] = {-4, 0.5, 7};
    double normal[3] = {1, -2, 2};
    for (double& v : normal)
        v /= 3.0;
    const double xaxis[3] = {2.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0}; // perpendicular, unit
    Conversion out;
    ASSERT_EQ(pm_bezier__from_circle(1e-5, centre, 3.0, normal, xaxis, 0.3, 2.0, out.n, out.points, out.knots), 0);
    expectOnCircle(out, centre, 3.0, 1e-5);
    // expectOnCircle measures only the distance to the centre, which any point of the sphere would
    // satisfy. Control points with no height along the normal keep the whole curve in the plane,
    // since a Bezier point is a weighted mean of them.
    for (int j = 0; j < 4 * out.n; ++j) {
        const double* p = out.points + 3 * j;
        const double h =
            (p[0] - centre[0]) * normal[0] + (p[1] - centre[1]) * normal[1] + (p[2] - centre[2]) * normal[2];
        EXPECT_NEAR(h, 0.0, 1e-12);
    }
    // The start point lies at angle 0.3 from the x axis about the normal.
    double y[3] = {normal[1] * xaxis[2] - normal[2] * xaxis[1], normal[2] * xaxis[0] - normal[0] * xaxis[2],
                   normal[0] * xaxis[1] - normal[1] * xaxis[0]};
    // y is normal x xaxis, so angles grow counterclockwise seen from the tip of the normal; a
    // converter turning the other way would miss this start point.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(out.points[k], centre[k] + 3 * (std::cos(0.3) * xaxis[k] + std::sin(0.3) * y[k]), 1e-12);
    }
}

TEST(PmConicBezier, QuarterCubicErrorPeaksNearSevenTenths)
{
    double tau = 0.0;
    const double e = pm_arc__cubic_error(1.0, kPi / 2, &tau);
    EXPECT_NEAR(e, 2.7e-4, 0.05e-4);
    EXPECT_NEAR(tau, 0.79, 0.01);
    // Agrees with the quarter arc above by the sixth-power rule: a third of the angle and ten
    // times the radius give 2.7e-4 * 10 / 729 = 3.7e-6.
    EXPECT_NEAR(pm_arc__cubic_error(10.0, kPi / 6), 3.7e-6, 0.1e-6);
}

TEST(PmConicBezier, EllipseBecomesCubicsOnTheEllipse)
{
    const double centre[3] = {0, 0, 0}, normal[3] = {0, 0, 1}, xaxis[3] = {1, 0, 0};
    struct Case {
        double r1, r2, phi, start, end;
    } cases[] = {{2, 1, 0, 0, 2 * kPi}, {1, 3, 0.4, 0, 2 * kPi}, {2, 1, 0.3, 0.5, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r1 << " " << c.r2 << " " << c.phi);
        Conversion out;
        ASSERT_EQ(pm_bezier__from_ellipse(1e-4, c.r1, c.r2, c.phi, centre, normal, xaxis, c.start, c.end, out.n,
                                          out.points, out.knots),
                  0);
        // Points in the ellipse's own axes satisfy (x/r1)^2 + (y/r2)^2 = 1 within the scaled
        // tolerance of the circle space.
        for (int j = 0; j < out.n; ++j) {
            for (int i = 0; i <= 16; ++i) {
                double p[3];
                pm_bezier__point(out.points + 12 * j, 4, i / 16.0, p);
                // Turning by -phi undoes the ellipse's rotation. The centre is the origin and the
                // plane is xy, so p needs no other change of frame.
                const double x = std::cos(c.phi) * p[0] + std::sin(c.phi) * p[1];
                const double y = -std::sin(c.phi) * p[0] + std::cos(c.phi) * p[1];
                // Moving a point by d changes this normalised radius by at most d / min(r1, r2).
                // The smaller radius is 1 in all three cases, so the bound is 1e-4.
                EXPECT_NEAR(std::hypot(x / c.r1, y / c.r2), 1.0, 1e-4 / std::min(c.r1, c.r2));
            }
        }
    }
    double e[16], inv[16];
    EXPECT_EQ(pm_conic__ellipse_transform(1.0, 1e-7, 0.0, e, inv), -1);
}

TEST(PmConicBezier, AngleHelpers)
{
    // The tangent has no finite value at the quarter turns, so these two must come back exactly. A
    // full turn must stay 2pi and not fold to 0, or a closed ellipse would lose its sweep.
    EXPECT_EQ(pm_ellipse__circle_angle(2, 1, kPi / 2), kPi / 2);
    EXPECT_EQ(pm_ellipse__circle_angle(2, 1, 3 * kPi / 2), 3 * kPi / 2);
    EXPECT_NEAR(pm_ellipse__circle_angle(2, 1, 2 * kPi), 2 * kPi, 1e-12);
    // A start above the end means the range passes through 0: 6.0..0.5 holds 0.0 and 6.2 but not
    // 3.0. An angle 5e-9 before the start still counts as inside, while a range only 5e-9 wide
    // must not be taken for a full turn.
    struct Range {
        double a, s, e;
        int in;
    } ranges[] = {{0.0, 6.0, 0.5, 1}, {3.0, 1.0, 1.0 + 5e-9, 0}, {1.0 - 5e-9, 1.0, 2.0, 1},
                  {2.5, 1.0, 2.0, 0}, {6.2, 6.0, 0.5, 1},        {3.0, 6.0, 0.5, 0}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.a << " in " << r.s << ".." << r.e);
        EXPECT_EQ(pm_angle__in_range(r.a, r.s, r.e), r.in);
    }
}

TEST(PmConicBezier, FtRlvarcAnglesAndFailures)
{
    // The normal is deliberately not of unit length, and the end point lies 5 above the plane.
    // Seen along the normal, the end is at (0, -1) from the centre, which is 3pi/2.
    const double n[3] = {0, 0, 2}, o[3] = {1, 1, 0};
    const double s[3] = {2, 1, 0}, e[3] = {1, 0, 5};
    double a = -9, b = -9;
    int status = 9;
    FtRlvarc(n, o, s, e, a, b, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(a, 0.0);
    EXPECT_NEAR(b, 3 * kPi / 2, 1e-15);
    // With the start on the centre its angle is undefined and a keeps its marker. The end angle is
    // the same as before, so it cannot be measured from the start direction.
    a = b = -9;
    FtRlvarc(n, o, o, e, a, b, status);
    EXPECT_EQ(status, 1); // start at the centre, the end still measured
    EXPECT_EQ(a, -9);
    EXPECT_NEAR(b, 3 * kPi / 2, 1e-15);
    const double zero[3] = {0, 0, 1e-7};
    FtRlvarc(zero, o, s, e, a, b, status);
    EXPECT_EQ(status, -1);
}

TEST(PmConicBezier, StableQuadraticRoots)
{
    // Count 2 lists the root of larger magnitude first, 3 is a double root and 1 a linear equation
    // that leaves x2 alone. Count 0 covers two cases: for 1, 2, 5 the outputs are the real and
    // imaginary parts of -1 +- 2i, while for 0, 0, 1 both stay untouched. In the last row the
    // textbook formula would subtract two numbers near 1e8, whose spacing exceeds the small root
    // 1e-8.
    struct Case {
        double a, b, c;
        int count;
        double x1, x2;
    } cases[] = {{1, -3, 2, 2, 2, 1},  {1, 2, 5, 0, -1, 2},  {1, 2, 1, 3, -1, -1},
                 {0, 2, -4, 1, 2, 99}, {0, 0, 1, 0, 99, 99}, {1, 1e8, 1, 2, -1e8, -1e-8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
        int count = -9;
        double x1 = 99, x2 = 99;
        pm_polynomial__quadratic_stable(c.a, c.b, c.c, count, x1, x2);
        EXPECT_EQ(count, c.count);
        EXPECT_NEAR(x1, c.x1, std::fabs(c.x1) * 1e-15);
        EXPECT_NEAR(x2, c.x2, std::fabs(c.x2) * 1e-15);
    }
    // Reads state left by the latest solve, so it must follow the loop and depends on the 1, 1e8,
    // 1 row staying last: b^2 - 4ac = 1e16 - 4, which a double holds exactly.
    EXPECT_EQ(pm_polynomial__last_discriminant(), 1e16 - 4);
}

} // namespace
