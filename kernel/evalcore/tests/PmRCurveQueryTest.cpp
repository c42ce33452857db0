// Rational segment queries: point search, fence, tangents from a point, pick, crossings of two
// segments and their overlap.
#include "kernel/evalcore/PmRCurveQuery.h"

#include "kernel/evalcore/PmRBezier.h"
#include "kernel/evalcore/PmRTangents.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Quarter circle of radius r about (cx, cy, cz) in its xy plane, the first segment of the net
// (from (r, 0) to (0, r)), homogeneous.
struct Quarter {
    double h[12];
    Quarter(double r, double cx, double cy, double cz, int segment = 0)
    {
        double pts[36], w[12];
        pm_rbezier__circle_net(r, pts, w);
        for (int i = 0; i < 3; ++i) {
            double* p = pts + 3 * (3 * segment + i);
            p[0] += cx, p[1] += cy, p[2] += cz;
        }
        pm_rbezier__to_homogeneous(pts + 9 * segment, w + 3 * segment, 3, 4, h);
    }
};

// A straight segment as a rational quadratic with unit weights.
struct Line {
    double h[12];
    Line(const double* a, const double* b)
    {
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k)
                h[4 * i + k] = a[k] + (b[k] - a[k]) * i / 2.0;
            h[4 * i + 3] = 1.0;
        }
    }
};

const double kUnit[2] = {0.0, 1.0};

TEST(PmRCurveQuery, PointSearchAndTangentsFromAPoint)
{
    const Quarter q(2, 0, 0, 0);
    double t = -1, foot[3];
    const double on[3] = {std::sqrt(2.0), std::sqrt(2.0), 0};
    ASSERT_EQ(pm_rbezier__find_point_on_curve(q.h, 3, on, 1e-6, &t, foot), 1);
    EXPECT_NEAR(t, 0.5, 1e-6);
    const double off[3] = {1.5, 1.5, 0};
    EXPECT_EQ(pm_rbezier__find_point_on_curve(q.h, 3, off, 1e-6, &t, foot), -1);

    // From (2, 2) the quarter is touched at its two ends (tangents along x = 2 and y = 2).
    const double p[3] = {2, 2, 0}, scales[2] = {1, 1};
    int count = 0;
    double pts[87], tans[87], ts[29], sines[29];
    EXPECT_EQ(pm_rbezier__tangents_from_point(q.h, 3, p, scales, &count, pts, tans, ts, sines), 0);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(std::fabs(ts[i]) < 1e-9 || std::fabs(ts[i] - 1) < 1e-9) << ts[i];
        EXPECT_LE(sines[i], 1e-6);
    }
}

TEST(PmRCurveQuery, FenceOfAPlanarSegment)
{
    // (X w, Y w, w) of the quarter circle of radius 2.
    const Quarter q(2, 0, 0, 0);
    double planar[9];
    for (int i = 0; i < 3; ++i) {
        planar[3 * i] = q.h[4 * i];
        planar[3 * i + 1] = q.h[4 * i + 1];
        planar[3 * i + 2] = q.h[4 * i + 3];
    }
    struct Case {
        double rect[4];
        int verdict;
    } cases[] = {{{-1, -1, 3, 3}, 1}, {{1.9, -0.1, 2.1, 0.1}, 0}, {{10, 10, 11, 11}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(pm_rbezier__fence_check(planar, 3, c.rect, 1e-6), c.verdict);
}

TEST(PmRCurveQuery, CrossingsOfTwoSegments)
{
    const Quarter q(2, 0, 0, 0);
    const double a[3] = {0, 0, 0}, b[3] = {3, 3, 0};
    const Line diagonal(a, b);
    const PmRCurveRecord rq{q.h, 3, kUnit}, rl{diagonal.h, 3, kUnit};
    int count = -1;
    double points[90], ta[30], tb[30], pa[90], pb[90];
    EXPECT_EQ(pm_rbezier__intersect_curve(rq, rl, 1e-6, 0, &count, points, ta, tb, pa, pb), 0);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(points[0], std::sqrt(2.0), 1e-7);
    EXPECT_NEAR(points[1], std::sqrt(2.0), 1e-7);
    // The same quarter lifted into a parallel plane meets nothing.
    const Quarter lifted(2, 0, 0, 1);
    const PmRCurveRecord rlift{lifted.h, 3, kUnit};
    EXPECT_EQ(pm_rbezier__intersect_curve(rq, rlift, 1e-6, 0, &count, points, ta, tb, pa, pb), 0);
    EXPECT_EQ(count, 0);
}

TEST(PmRCurveQuery, OverlapFromEnds)
{
    const Quarter q(2, 0, 0, 0);
    const Quarter next(2, 0, 0, 0, 1);
    const double boxQ[6] = {0, 0, 0, 2, 2, 0}, boxN[6] = {-2, 0, 0, 0, 2, 0};
    const PmRCurveRecord rq{q.h, 3, kUnit}, rn{next.h, 3, kUnit};
    EXPECT_EQ(pm_rbezier__overlap_from_ends(rq, rq, 1e-6, boxQ, boxQ), 1);
    EXPECT_EQ(pm_rbezier__overlap_from_ends(rq, rn, 1e-6, boxQ, boxN), 0); // only a joint shared
}

TEST(PmRCurveQuery, PickAlongTheViewAxis)
{
    // The view looks down z: identity maps; the ray through (x, y) = (0, 0) after moving the
    // quarter so that its middle lies on the axis.
    const double s = std::sqrt(2.0);
    const Quarter q(2, -s, -s, 0.5);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Pm_project_a_point pick;
    pick.aperture = 1e-3;
    pick.leaf_size = 1e-3;
    double t = -1, p[3];
    ASSERT_EQ(pm_rbezier__project_point_at_workc(q.h, 3, kUnit, &pick, &t, p, identity, identity), 1);
    EXPECT_NEAR(t, 0.5, 1e-3);
    EXPECT_NEAR(p[2], 0.5, 1e-9);
    pick.use_lower_limit = 1;
    pick.lower_limit = 1.0;
    EXPECT_EQ(pm_rbezier__project_point_at_workc(q.h, 3, kUnit, &pick, &t, p, identity, identity), -1);
}

} // namespace

namespace {

// The full circle net of radius r about (cx, cy) as four homogeneous segments.
std::vector<double> circleNet(double r, double cx, double cy)
{
    double pts[36], w[12], h[48];
    pm_rbezier__circle_net(r, pts, w);
    for (int i = 0; i < 12; ++i)
        pts[3 * i] += cx, pts[3 * i + 1] += cy;
    pm_rbezier__to_homogeneous(pts, w, 12, 4, h);
    return std::vector<double>(h, h + 48);
}

TEST(PmRCurveQuery, CrossingAtAJointIsReportedOnce)
{
    const std::vector<double> circle = circleNet(2, 0, 0);
    const double knots[5] = {0, 0.25, 0.5, 0.75, 1};
    const double a[3] = {0, 0, 0}, b[3] = {0, 3, 0};
    const Line up(a, b);
    const double lineKnots[2] = {0, 1};
    int count = -1, overlap = -1;
    double points[96], ta[32], tb[32];
    ASSERT_EQ(pm_rbezier__intersect_curves(circle.data(), 3, 4, knots, up.h, 3, 1, lineKnots, 1e-6, 0, &count, points,
                                           ta, tb, &overlap),
              0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(overlap, 0);
    EXPECT_NEAR(ta[0], 0.25, 1e-7);
    EXPECT_NEAR(points[1], 2.0, 1e-7);
}

TEST(PmRTangents, CommonTangentCases)
{
    const double scales[3] = {1, 1, 1};
    PmCommonTangents out;
    // Quarters in parallel planes: nothing.
    const Quarter q(2, 0, 0, 0), lifted(2, 0, 0, 1);
    EXPECT_EQ(pm_rbezier__common_tangents(q.h, 3, lifted.h, 3, scales, out), 0);
    EXPECT_EQ(out.count, 0);
    // Two collinear lines: one result at their starts; parallel lines apart: -1.
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {3, 0, 0}, p3[3] = {5, 0, 0};
    const double o2[3] = {3, 1, 0}, o3[3] = {5, 1, 0};
    const Line l1(p0, p1), l2(p2, p3), apart(o2, o3);
    EXPECT_EQ(pm_rbezier__common_tangents(l1.h, 3, l2.h, 3, scales, out), 0);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.tA[0], 0.0);
    EXPECT_EQ(out.tB[0], 0.0);
    EXPECT_EQ(pm_rbezier__common_tangents(l1.h, 3, apart.h, 3, scales, out), -1);
    // A straight segment's tangent never turns: its ends, the first marked straight.
    double* params = nullptr;
    int* switches = nullptr;
    int count = 0;
    ASSERT_EQ(pm_rbezier__tangent_turn_params(l1.h, 3, 5.0, 100, &params, &count, &switches), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(params[0], 0.0);
    EXPECT_EQ(params[1], 1.0);
    EXPECT_EQ(switches[0], 1);
    std::free(params);
    std::free(switches);
}

// An arc of the circle of radius r about (cx, cy) from angle a0 to a1 (below 180 degrees
// apart) as one rational quadratic.
struct Arc {
    double h[12];
    Arc(double cx, double cy, double r, double a0, double a1)
    {
        const double half = (a1 - a0) / 2, mid = (a0 + a1) / 2, w = std::cos(half);
        const double pts[9] = {cx + r * std::cos(a0),      cy + r * std::sin(a0),      0,
                               cx + r / w * std::cos(mid), cy + r / w * std::sin(mid), 0,
                               cx + r * std::cos(a1),      cy + r * std::sin(a1),      0};
        const double ws[3] = {1, w, 1};
        pm_rbezier__to_homogeneous(pts, ws, 3, 4, h);
    }
};

// Common tangents of arcs: equal arcs side by side (the tangent parallel to the line of the
// centres), arcs facing each other (the two inner tangents), arcs that touch and arcs about one
// centre (none). Every tangent stored touches both arcs at its parameters: its points are the
// arcs', and the line through them runs along both tangents; each expected tangent is among
// them. Arcs that touch have the tangent at the shared point, which no change in the count of
// crossings of A's tangent lines with B reveals.
TEST(PmRTangents, CommonTangentsOfArcsTouchBoth)
{
    const double pi = 3.141592653589793, scales[3] = {1, 1, 1};
    const struct {
        const char* name;
        Arc a, b;
        std::vector<std::array<double, 2>> expected; // touching points' x on A and on B
        bool onlyThose = true;                       // no other tangent exists
    } cases[] = {
        {"equal arcs side by side", Arc(0, 0, 1, pi / 6, 5 * pi / 6), Arc(4, 0, 1, pi / 6, 5 * pi / 6), {{0, 4}}},
        {"arcs facing each other",
         Arc(0, 0, 1, -pi / 3, pi / 3),
         Arc(4, 0, 1, 2 * pi / 3, 4 * pi / 3),
         {{0.5, 3.5}, {0.5, 3.5}}},
        {"arcs that touch", Arc(0, 0, 1, -pi / 3, pi / 3), Arc(2, 0, 1, 2 * pi / 3, 4 * pi / 3), {{1, 1}}},
        {"arcs about one centre", Arc(0, 0, 1, pi / 6, 5 * pi / 6), Arc(0, 0, 2, pi / 6, 5 * pi / 6), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PmCommonTangents out;
        ASSERT_EQ(pm_rbezier__common_tangents(c.a.h, 3, c.b.h, 3, scales, out), 0);
        for (int i = 0; i < out.count; ++i) {
            SCOPED_TRACE(i);
            double da[6], db[6];
            ASSERT_EQ(pm_rbezier__derivatives(c.a.h, 3, out.tA[i], da, 1), 0);
            ASSERT_EQ(pm_rbezier__derivatives(c.b.h, 3, out.tB[i], db, 1), 0);
            const double gap[3] = {out.pointB[i][0] - out.pointA[i][0], out.pointB[i][1] - out.pointA[i][1],
                                   out.pointB[i][2] - out.pointA[i][2]};
            const double len = std::hypot(gap[0], gap[1], gap[2]);
            auto sine = [](const double* u, const double* v) {
                const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2],
                             z = u[0] * v[1] - u[1] * v[0];
                return std::hypot(x, y, z) / (std::hypot(u[0], u[1], u[2]) * std::hypot(v[0], v[1], v[2]));
            };
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(out.pointA[i][k], da[k], 1e-12);
                EXPECT_NEAR(out.pointB[i][k], db[k], 1e-12);
            }
            EXPECT_LE(sine(da + 3, db + 3), 1e-6);
            if (len > 1e-9) {
                EXPECT_LE(sine(gap, da + 3), 1e-6);
                EXPECT_LE(sine(gap, db + 3), 1e-6);
            }
        }
        for (const auto& e : c.expected) {
            bool found = false;
            for (int i = 0; i < out.count; ++i)
                found =
                    found || (std::fabs(out.pointA[i][0] - e[0]) < 1e-6 && std::fabs(out.pointB[i][0] - e[1]) < 1e-6);
            EXPECT_TRUE(found) << "no tangent touching at x = " << e[0] << " and " << e[1];
        }
        if (c.onlyThose) {
            EXPECT_EQ(out.count, static_cast<int>(c.expected.size()));
        }
    }
}

// Crossings of arcs and lines where the search is weakest: two crossings close to the ends,
// a touch of two arcs, a line tangent to an arc, a line through an arc's end and arcs apart.
// Each crossing reported lies on both segments at its parameters, and none is missed or
// reported twice.
TEST(PmRCurveQuery, CrossingsOfArcsLieOnBoth)
{
    const double pi = 3.141592653589793;
    const double t0[3] = {1, -1, 0}, t1[3] = {1, 1, 0}, e0[3] = {0, std::sqrt(0.75), 0},
                 e1[3] = {1, std::sqrt(0.75), 0};
    const Line tangent(t0, t1), throughEnd(e0, e1);
    const Arc a(0, 0, 1, -pi / 3, pi / 3);
    const Arc crossing(1.5, 0, 1, 2 * pi / 3, 4 * pi / 3), touching(2, 0, 1, 2 * pi / 3, 4 * pi / 3),
        apart(2.5, 0, 1, 2 * pi / 3, 4 * pi / 3);
    const struct {
        const char* name;
        const double* b;
        int count;
    } cases[] = {
        {"two crossings", crossing.h, 2}, {"arcs that touch", touching.h, 1},
        {"a tangent line", tangent.h, 1}, {"a line through the end", throughEnd.h, 1},
        {"arcs apart", apart.h, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PmRCurveRecord ra{a.h, 3, kUnit}, rb{c.b, 3, kUnit};
        int count = -1;
        double points[90], ta[30], tb[30], pa[90], pb[90];
        ASSERT_GE(pm_rbezier__intersect_curve(ra, rb, 1e-6, 0, &count, points, ta, tb, pa, pb), 0);
        EXPECT_EQ(count, c.count);
        for (int i = 0; i < count; ++i) {
            double qa[3], qb[3];
            ASSERT_EQ(pm_rbezier__derivatives(a.h, 3, ta[i], qa, 0), 0);
            ASSERT_EQ(pm_rbezier__derivatives(c.b, 3, tb[i], qb, 0), 0);
            EXPECT_LE(std::hypot(qa[0] - points[3 * i], qa[1] - points[3 * i + 1], qa[2] - points[3 * i + 2]), 1e-6);
            EXPECT_LE(std::hypot(qb[0] - points[3 * i], qb[1] - points[3 * i + 1], qb[2] - points[3 * i + 2]), 1e-6);
        }
    }
}

// Tangent points of an arc seen from a point outside (two, symmetric), from the centre and from
// inside (none), and from a point on the arc. Each tangent point reported lies on the arc at
// its parameter, and the line from it to the point runs along the arc's tangent there.
TEST(PmRCurveQuery, TangentsFromAPointTouch)
{
    const double pi = 3.141592653589793, scales[2] = {1, 1};
    const Arc arc(0, 0, 1, pi / 9, 8 * pi / 9);
    const struct {
        const char* name;
        double p[3];
        std::vector<double> xs; // the tangent points' x, when known
        bool onlyThose;
    } cases[] = {
        {"outside", {0, 2, 0}, {-std::sqrt(0.75), std::sqrt(0.75)}, true},
        {"at the centre", {0, 0, 0}, {}, true},
        {"inside", {0.2, 0.3, 0}, {}, true},
        {"on the arc", {0, 1, 0}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int count = -1;
        double pts[87], tans[87], ts[29], sines[29];
        ASSERT_EQ(pm_rbezier__tangents_from_point(arc.h, 3, c.p, scales, &count, pts, tans, ts, sines), 0);
        if (c.onlyThose) {
            EXPECT_EQ(count, static_cast<int>(c.xs.size()));
        }
        for (int i = 0; i < count; ++i) {
            double d[6];
            ASSERT_EQ(pm_rbezier__derivatives(arc.h, 3, ts[i], d, 1), 0);
            const double* q = pts + 3 * i;
            EXPECT_LE(std::hypot(q[0] - d[0], q[1] - d[1], q[2] - d[2]), 1e-9);
            const double g[3] = {c.p[0] - q[0], c.p[1] - q[1], c.p[2] - q[2]};
            const double lg = std::hypot(g[0], g[1], g[2]), ld = std::hypot(d[3], d[4], d[5]);
            if (lg > 1e-9) {
                const double cr =
                    std::hypot(g[1] * d[5] - g[2] * d[4], g[2] * d[3] - g[0] * d[5], g[0] * d[4] - g[1] * d[3]);
                EXPECT_LE(cr / (lg * ld), 1e-6) << "the line to the point crosses the arc at " << ts[i];
            }
        }
        for (double x : c.xs) {
            bool found = false;
            for (int i = 0; i < count; ++i)
                found = found || std::fabs(pts[3 * i] - x) < 1e-6;
            EXPECT_TRUE(found) << "no tangent point at x = " << x;
        }
    }
}

} // namespace
