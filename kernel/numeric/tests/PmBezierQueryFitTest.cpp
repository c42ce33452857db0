// Cubic segments against lines and planes; the point fit, its solver and basis; line and
// circle helpers.
#include "kernel/numeric/PmBezierFit.h"
#include "kernel/numeric/PmBezierQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Power coefficients of the cubic Bezier segment with control points p (12 doubles).
void powerOf(const double* p, double* c)
{
    // Each pass handles one coordinate, and the coefficient of t^j lands in c[3j + k], the layout
    // the queries take. Control values 0, 1, 2, 3 give 0, 3, 0, 0, which is the plain 3t.
    for (int k = 0; k < 3; ++k) {
        c[k] = p[k];
        c[3 + k] = 3.0 * (p[3 + k] - p[k]);
        c[6 + k] = 3.0 * (p[k] - 2.0 * p[3 + k] + p[6 + k]);
        c[9 + k] = -p[k] + 3.0 * p[3 + k] - 3.0 * p[6 + k] + p[9 + k];
    }
}

// Runs the line query once, in the constructor, and keeps its outputs. The counts start at -9, so
// a value the call never set shows up, but the arrays start uninitialised: check nearCount or
// crossCount before reading an entry.
struct LineQuery {
    int shape = -9, caseCode = -9, nearCount = -9, crossCount = -9;
    double nearDist[kNearLineRoom], nearCurve[3 * kNearLineRoom], nearFoot[3 * kNearLineRoom],
        nearVec[3 * kNearLineRoom], crossPoints[3 * kCrossLineRoom], nearT[kNearLineRoom], nearU[kNearLineRoom],
        crossT[kCrossLineRoom], crossU[kCrossLineRoom];

    // t0 and t1 bound the part of the curve that is searched. The tests here keep the default 0 to
    // 1, so an end approach shows up as t = 0 or t = 1.
    LineQuery(const double* p0, const double* p1, const double* c, double t0 = 0, double t1 = 1)
    {
        pm_bezier__cross_line(p0, p1, c, t0, t1, shape, caseCode, nearCount, crossCount, nearDist, nearCurve, nearFoot,
                              nearVec, crossPoints, nearT, nearU, crossT, crossU);
    }
};

// Works like LineQuery, with no parameter on the plane to return. Mind the sign of nearVec: here
// it runs from the curve point to its foot, against the line, the other way.
struct PlaneQuery {
    int shape = -9, caseCode = -9, nearCount = -9, crossCount = -9;
    double nearDist[kNearPlaneRoom], nearCurve[3 * kNearPlaneRoom], nearFoot[3 * kNearPlaneRoom],
        nearVec[3 * kNearPlaneRoom], crossPoints[3 * kCrossPlaneRoom], nearT[kNearPlaneRoom], crossT[kCrossPlaneRoom];

    PlaneQuery(const double* p0, const double* n, const double* c)
    {
        pm_bezier__cross_plane(p0, n, c, 0.0, 1.0, shape, caseCode, nearCount, crossCount, nearDist, nearCurve,
                               nearFoot, nearVec, crossPoints, nearT, crossT);
    }
};

TEST(PmBezierShape, ClassesAndAxes)
{
    // The rows are a straight segment (5 + t + 2t^2, 6, 7), a planar one whose terms all lie in
    // xy, and the twisted (t, t^2, t^3) added to the same base. The axis is the direction for
    // class 1 and the plane normal for class 2; for class 0 the 9s must survive untouched.
    struct Case {
        double c[12];
        int cls;
        double axis[3];
    } cases[] = {
        {{5, 6, 7, 1, 0, 0, 2, 0, 0, 0, 0, 0}, 1, {1, 0, 0}},
        {{5, 6, 7, 1, 0, 0, 0, 1, 0, 1, 1, 0}, 2, {0, 0, 1}},
        {{5, 6, 7, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        int cls = -1;
        double axis[3] = {9, 9, 9}, base[3] = {9, 9, 9};
        pm_bezier__shape_class(c.c, cls, axis, base);
        EXPECT_EQ(cls, c.cls);
        // Either sense of the axis is accepted, so only magnitudes are compared.
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(std::fabs(axis[k]), c.axis[k]);
        // The base is tested just for the straight and planar classes, where its first coordinate
        // must be the constant term 5.
        if (cls != 0) {
            EXPECT_EQ(base[0], 5.0);
        }
    }
    const double c[12] = {1, 2, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    double p[3];
    // The parameter 2 lies outside 0 to 1, so this also requires that evaluation does not clamp: 1
    // + 1*2 + 2*4 + 3*8 = 35.
    pm_bezier__eval_power(c, 2.0, p);
    EXPECT_EQ(p[0], 1 + 2 + 8 + 24.0);
}

TEST(PmBezierCrossLine, StraightSegmentsOnAndBesideTheLine)
{
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
    // The segment is x = 1 + 2t on the x axis itself. Every point is common, so the overlap is
    // reported by its two ends, and since p1 - p0 has length 1 the line parameters equal x: 1 and
    // 3.
    const double on[12] = {1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    LineQuery a(p0, p1, on);
    EXPECT_EQ(a.caseCode, 5);
    ASSERT_EQ(a.crossCount, 2);
    EXPECT_EQ(a.nearCount, 0);
    EXPECT_EQ(a.crossT[0], 0.0);
    EXPECT_EQ(a.crossT[1], 1.0);
    EXPECT_DOUBLE_EQ(a.crossU[0], 1.0);
    EXPECT_DOUBLE_EQ(a.crossU[1], 3.0);
    EXPECT_DOUBLE_EQ(a.crossPoints[3], 3.0);

    // The same segment raised to y = 1 keeps a constant distance of 1, and again the two ends
    // stand for the whole stretch, this time as near approaches.
    const double beside[12] = {1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    LineQuery b(p0, p1, beside);
    EXPECT_EQ(b.caseCode, 4);
    EXPECT_EQ(b.crossCount, 0);
    ASSERT_EQ(b.nearCount, 2);
    EXPECT_DOUBLE_EQ(b.nearDist[0], 1.0);
    EXPECT_DOUBLE_EQ(b.nearDist[1], 1.0);
    EXPECT_EQ(b.nearT[1], 1.0);
    EXPECT_DOUBLE_EQ(b.nearVec[4], 1.0); // curve point minus foot at t1
}

TEST(PmBezierCrossLine, NearPassCrossesOnlyWithTheCoarseLevel)
{
    // (2t - 1, 0.005 + (2t - 1)^2, 0) against the x axis: closest at t = 0.5, 0.005 apart.
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
    const double c[12] = {-1, 1.005, 0, 2, -4, 0, 0, 4, 0, 0, 0, 0};
    LineQuery q(p0, p1, c);
    EXPECT_EQ(q.shape, 2);
    EXPECT_EQ(q.caseCode, 2);
    ASSERT_EQ(q.crossCount, 1);
    EXPECT_NEAR(q.crossT[0], 0.5, 1e-9);
    EXPECT_NEAR(q.crossU[0], 0.0, 1e-9);
    // The reported point is halfway between the curve point at y = 0.005 and its foot at y = 0,
    // hence 0.0025.
    EXPECT_NEAR(q.crossPoints[1], 0.0025, 1e-9);
    ASSERT_EQ(q.nearCount, 2); // both ends
    EXPECT_EQ(q.nearT[0], 0.0);
    EXPECT_EQ(q.nearT[1], 1.0);

    // The same curve lowered onto the line crosses it twice with the fine level.
    const double low[12] = {-1, 0.75, 0, 2, -4, 0, 0, 4, 0, 0, 0, 0};
    // Here y = (2t - 1)^2 - 0.25, which is zero where 2t - 1 is -0.5 or 0.5, so at t = 0.25 and t
    // = 0.75.
    LineQuery r(p0, p1, low);
    ASSERT_EQ(r.crossCount, 2);
    EXPECT_NEAR(r.crossT[0], 0.25, 1e-9);
    EXPECT_NEAR(r.crossT[1], 0.75, 1e-9);
    // The extreme of the distance at t = 0.5 is a near approach; the ends too.
    EXPECT_EQ(r.nearCount, 3);
}

TEST(PmBezierCrossLine, TwistedCubicMeetsSkewLine)
{
    const double bez[12] = {0, 0, 0, 1, 2, 1, 2, -1, 2, 3, 1, 0};
    double c[12];
    powerOf(bez, c);
    double on[3];
    pm_bezier__eval_power(c, 0.3, on);
    // A line through C(0.3) across the curve.
    const double p0[3] = {on[0], on[1] - 1.0, on[2] + 2.0}, p1[3] = {on[0], on[1] + 1.0, on[2] - 2.0};
    LineQuery q(p0, p1, c);
    EXPECT_EQ(q.shape, 0);
    ASSERT_GE(q.crossCount, 1);
    EXPECT_NEAR(q.crossT[0], 0.3, 1e-7);
    EXPECT_NEAR(q.crossU[0], 0.5, 1e-7);
}

TEST(PmBezierCrossPlane, CubicThroughThePlaneThreeTimes)
{
    // z = 10 (t - 0.2)(t - 0.5)(t - 0.8) along x.
    const double c[12] = {0, 0, -0.8, 1, 0, 6.6, 0, 0, -15, 0, 0, 10};
    // The normal has length 2 on purpose: the distance of 0.8 expected at t = 0 holds only if the
    // query divides that length out.
    const double p0[3] = {0, 0, 0}, n[3] = {0, 0, 2};
    PlaneQuery q(p0, n, c);
    EXPECT_EQ(q.caseCode, 4);
    ASSERT_EQ(q.crossCount, 3);
    const double roots[3] = {0.2, 0.5, 0.8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(q.crossT[i], roots[i], 1e-9);
        // The curve has x = t, so the x of each crossing point repeats its root.
        EXPECT_NEAR(q.crossPoints[3 * i], roots[i], 1e-9);
    }
    // The slope 30t^2 - 30t + 6.6 vanishes at t = 0.5 -+ 0.173, about 0.327 and 0.673, where the
    // curve is about 0.104 from the plane. The ends come after these interior extremes, which is
    // why they sit at indices 2 and 3.
    ASSERT_EQ(q.nearCount, 4); // two extremes of the distance, then both ends
    EXPECT_EQ(q.nearT[2], 0.0);
    EXPECT_EQ(q.nearT[3], 1.0);
    EXPECT_NEAR(q.nearDist[2], 0.8, 1e-12);
    EXPECT_NEAR(q.nearVec[3 * 2 + 2], 0.8, 1e-12); // foot minus curve point
}

TEST(PmBezierCrossPlane, ParallelSegments)
{
    const double n[3] = {0, 0, 1};
    // A curve that keeps one distance to the plane yields a single entry for the whole segment:
    // one crossing when it lies in the plane, otherwise one near approach.
    struct Case {
        double z;
        double c[12];
        int caseCode, cross, nearCount;
    } cases[] = {
        {0.0, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, 5, 1, 0}, // planar, in the plane
        {0.5, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, 3, 0, 1}, // planar, above it
        {2.0, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 1}, // straight, parallel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        // The curves stay at z = 0 and the plane drops by c.z, so that is the distance. Moving p0
        // sideways to (3, 3) must not matter, since only the offset along n counts.
        const double p0[3] = {3, 3, -c.z};
        PlaneQuery q(p0, n, c.c);
        EXPECT_EQ(q.caseCode, c.caseCode);
        EXPECT_EQ(q.crossCount, c.cross);
        EXPECT_EQ(q.nearCount, c.nearCount);
        if (c.nearCount == 1) {
            EXPECT_DOUBLE_EQ(q.nearDist[0], c.z);
        }
    }
}

TEST(PmLineSolve, PivotsAndSingular)
{
    // The zero in the first pivot position forces a row exchange. The system says x2 = 2 and x1 =
    // 3, and the solution replaces b, giving {3, 2}.
    double a[4] = {0, 1, 1, 0}, b[2] = {2, 3};
    int status = -9;
    pm_line__solve(a, b, 2, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(b[0], 3.0);
    EXPECT_EQ(b[1], 2.0);
    // The second row is twice the first, so elimination leaves a zero pivot and the status must be
    // -1.
    double s[4] = {1, 2, 2, 4}, sb[2] = {1, 1};
    pm_line__solve(s, sb, 2, 1, status);
    EXPECT_EQ(status, -1);
    // A 3 x 3 system with two right-hand sides.
    double m[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4}, r[6] = {3, 6, 5, 13, 3, 12};
    pm_line__solve(m, r, 3, 2, status);
    EXPECT_EQ(status, 0);
    // Check A x = original right-hand sides for both columns.
    const double a0[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4}, r0[6] = {3, 6, 5, 13, 3, 12};
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 3; ++row) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                sum += a0[j * 3 + row] * r[j * 2 + col];
            EXPECT_NEAR(sum, r0[row * 2 + col], 1e-12);
        }
    }
}

// Curve point (derivative l) of the fitted spline at x.
void splineAt(const double* knots, int d, const double* rows, double x, int l, double* out)
{
    double table[kBasisTableSize];
    int span = 0;
    // The call fills the table with the basis functions that are non-zero at x and their
    // derivatives, and sets span to the knot interval holding x. Four of them matter for a cubic,
    // those numbered span - 3 to span.
    pm_bspline__basis_derivs(knots, d, 4, 7, x, table, span);
    out[0] = out[1] = out[2] = 0.0;
    for (int m = 0; m < 4; ++m) {
        const int j = span - 3 + m;
        for (int k = 0; k < 3; ++k) {
            // The first two rows hold extra unknowns, so control point j is in row j + 2. With
            // knots 0, 0, 0, 0, 1, 1, 1, 1 the span is 3 and rows 2 to 5 are combined.
            out[k] += table[pm_bspline__table_index(l, 4, m)] * rows[3 * (j + 2) + k];
        }
    }
}

// Runs one fit and keeps its result. Knots and rows have room for 64 entries each and start at
// zero; d returns the number of knots, so a cubic has d - 4 control points.
struct Fit {
    double length = 0;
    double knots[64] = {}, rows[3 * 64] = {};
    int d = 0, result = -9;
    explicit Fit(const PmFitInput& in) { result = pm_bezier__fit_points(in, length, knots, rows, d); }
};

TEST(PmBezierFit, StraightFits)
{
    const double two[6] = {0, 0, 0, 3, 0, 0};
    const int t2[2] = {0, 0};
    Fit a({0, 2, two, t2, nullptr, nullptr, nullptr});
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(a.d, 8);
    const double k2[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.knots[i], k2[i]);
    // The chord from x = 0 to x = 3 becomes a cubic with evenly spaced control points at 0, 1, 2
    // and 3.
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(a.rows[3 * (j + 2)], j, 1e-12);
    EXPECT_EQ(a.rows[0], 0.0); // extra unknowns stay 0

    const double three[9] = {0, 0, 0, 1, 1, 0, 2, 2, 0};
    const int t3[3] = {0, 0, 0};
    Fit b({0, 3, three, t3, nullptr, nullptr, nullptr});
    ASSERT_EQ(b.result, 0);
    ASSERT_EQ(b.d, 9);
    // Both chords have length sqrt(2), so the middle point gets parameter 0.5 and a knot there,
    // which makes 9 knots and 5 control points.
    EXPECT_EQ(b.knots[4], 0.5);
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(b.rows[3 * (j + 2)], b.rows[3 * (j + 2) + 1], 1e-12); // on y = x
        EXPECT_EQ(b.rows[3 * (j + 2) + 2], 0.0);
    }
    // The last two points coincide, so their chord has length zero and the fit must refuse with
    // -1.
    const double repeat[9] = {0, 0, 0, 1, 1, 0, 1, 1, 0};
    Fit c({0, 3, repeat, t3, nullptr, nullptr, nullptr});
    EXPECT_EQ(c.result, -1);
}

TEST(PmBezierFit, ConditionsAreMet)
{
    // Open curve: a tangent at an interior point and a tangent with curvature at the end.
    const double pts[12] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 1};
    const int types[4] = {0, 3, 0, 6};
    // Tangents and scales are packed: one entry for each point whose type asks for it, in point
    // order, not one per point. The first belongs to point 1 and the second to point 3; the single
    // curvature belongs to point 3.
    const double tangents[6] = {2, 0, 0, 0, 3, 0};
    const double scales[2] = {0.5, 1};
    const double curv[3] = {0, 0, 0.25};
    Fit f({0, 4, pts, types, tangents, scales, curv});
    ASSERT_EQ(f.result, 0);
    // Interior point of type 3: knots a third of each neighbouring interval away, none at u1.
    double u1 = std::sqrt(2.0) / f.length, u2 = 2 * std::sqrt(2.0) / f.length;
    EXPECT_NEAR(f.knots[4], u1 - u1 / 3, 1e-12);
    EXPECT_NEAR(f.knots[5], u1 + (u2 - u1) / 3, 1e-12);
    EXPECT_NEAR(f.knots[6], u2, 1e-12);
    double v[3];
    const double us[4] = {0, u1, u2, 1};
    for (int i = 0; i < 4; ++i) {
        splineAt(f.knots, f.d, f.rows, us[i], 0, v);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v[k], pts[3 * i + k], 1e-9);
    }
    splineAt(f.knots, f.d, f.rows, u1, 1, v);
    // For type 3 just the direction of the tangent counts: (2, 0, 0) becomes a unit vector, then
    // is multiplied by the scale 0.5 and the total length. For type 6 at the end the given length
    // 3 is kept.
    EXPECT_NEAR(v[0], f.length * 0.5, 1e-9);
    EXPECT_NEAR(v[1], 0.0, 1e-9);
    splineAt(f.knots, f.d, f.rows, 1.0, 1, v);
    EXPECT_NEAR(v[1], 3.0, 1e-9);
    splineAt(f.knots, f.d, f.rows, 1.0, 2, v);
    // The curvature vector turns into a second derivative through the squared speed, 3 * 3 = 9.
    EXPECT_NEAR(v[2], 0.25 * 9.0, 1e-9);

    // Closed curve through a square: periodic, so position, slope and bend agree at 0 and 1.
    const double sq[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    const int st[5] = {0, 0, 0, 0, 0};
    Fit g({1, 5, sq, st, nullptr, nullptr, nullptr});
    ASSERT_EQ(g.result, 0);
    for (int l = 0; l < 3; ++l) {
        double a[3], b[3];
        splineAt(g.knots, g.d, g.rows, 0.0, l, a);
        splineAt(g.knots, g.d, g.rows, 1.0, l, b);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a[k], b[k], 1e-9) << l;
    }
}

TEST(PmLineHelpers, ClosestMeetingTangentAngle)
{
    const double p1[3] = {0, 0, 0}, d1[3] = {1, 0, 0}, p2[3] = {0, 1, 1}, d2[3] = {0, 0, 1};
    double dist = -1, t1 = -1, t2 = -1, q1[3], q2[3];
    ASSERT_EQ(pm_rel__closest_points_two_lines(p1, d1, p2, d2, dist, t1, t2, q1, q2), 0);
    // The nearest points are (0, 0, 0) and (0, 1, 0). The second lies one step back along d2 from
    // p2, hence t2 = -1.
    EXPECT_EQ(t1, 0.0);
    EXPECT_EQ(t2, -1.0);
    EXPECT_EQ(dist, 1.0);
    EXPECT_EQ(pm_rel__closest_points_two_lines(p1, d1, p2, d1, dist, t1, t2, q1, q2), -1);

    double m[3] = {9, 9, 9};
    const double a[3] = {1, 1, 0}, da[3] = {1, 0, 0}, b[3] = {3, 4, 0}, db[3] = {0, 2, 0};
    // Directions come before points in this call. The lines are y = 1 and x = 3 and meet at (3, 1,
    // 0), behind b at parameter -1.5, so they count as unbounded.
    EXPECT_EQ(pm_line__meeting_point(da, a, db, b, m), 0);
    EXPECT_NEAR(m[0], 3.0, 1e-12);
    EXPECT_NEAR(m[1], 1.0, 1e-12);
    const double lifted[3] = {3, 4, 1};
    // Lifting b to z = 1 makes the lines skew, which returns -10; parallel lines have their own
    // code, -5.
    EXPECT_EQ(pm_line__meeting_point(da, a, db, lifted, m), -10);
    EXPECT_EQ(pm_line__meeting_point(da, a, da, b, m), -5);

    const double p[3] = {2, 0, 0};
    double f[3], s[3];
    // The touching points have x = r^2 / distance = 1 / 2 and y = -+sqrt(1 - 0.25). The one with
    // positive y comes first.
    pm_circle__tangent_points(p, 1.0, f, s);
    EXPECT_NEAR(f[0], 0.5, 1e-12);
    EXPECT_NEAR(f[1], std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(s[1], -std::sqrt(0.75), 1e-12);

    const double pi = 3.14159265358979323846;
    // The sine sets the size and the second argument only chooses the half turn by its sign: 0.8
    // is not the cosine that belongs to -0.5. Results lie from 0 up to 2 pi, and a sine of 2 is
    // limited to 1.
    EXPECT_NEAR(pm_angle__from_sine(-0.5, 0.8), 2 * pi - pi / 6, 1e-12);
    EXPECT_NEAR(pm_angle__from_sine(0.5, -0.8), pi - pi / 6, 1e-12);
    EXPECT_NEAR(pm_angle__from_sine(2.0, 0.0), pi / 2, 1e-12);
}

} // namespace
