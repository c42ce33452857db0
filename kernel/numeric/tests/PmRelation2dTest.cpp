// Relations in the plane under the two-level tolerance rule.
#include "kernel/numeric/PmRelation2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PmRel2, PointOnCircleAndLineLineCases)
{
    const double c[2] = {0, 0};
    // At the centre no direction to the circle is preferred, so status -1 is checked by its gap,
    // the radius, and not by a nearest point. The other two points must both project to x = 1.
    struct PointCase {
        double x;
        int status;
    } points[] = {{0.0, -1}, {1.005, 0}, {1.5, 1}}; // 1.005 is on the circle at level 1
    for (const PointCase& p : points) {
        SCOPED_TRACE(p.x);
        const double q[2] = {p.x, 0};
        int status = 9;
        double gap = -1, near[2] = {9, 9};
        pm_rel2__point_circle_project(c, 1.0, q, status, gap, near);
        EXPECT_EQ(status, p.status);
        if (p.status == -1) {
            EXPECT_EQ(gap, 1.0);
        } else {
            EXPECT_DOUBLE_EQ(near[0], 1.0);
        }
    }
    // Status 2 means the crossing lies on both segments, ends included, as with the shared end (1,
    // 1). Status 1 is a crossing beyond a segment's end: (2, 1) ends the first segment but lies
    // past x = 1 on the second. Parallel lines give 0 with their distance, coincident lines -1 and
    // a segment of zero length -2.
    struct LineCase {
        double a1[2], a2[2], b1[2], b2[2];
        int status;
        double dist, cross[2];
    } lines[] = {
        {{-1, 0}, {1, 0}, {0, -1}, {0, 2}, 2, 0, {0, 0}}, {{0, 0}, {1, 0}, {2, 0}, {5, 0}, -1, 0, {}},
        {{0, 0}, {1, 0}, {0, 2}, {3, 2}, 0, 2, {}},       {{0, 0}, {1, 1}, {0, 2}, {1, 1}, 2, 0, {1, 1}},
        {{0, 0}, {2, 1}, {0, 1}, {1, 1}, 1, 0, {2, 1}},   {{0, 0}, {0, 0}, {0, 1}, {1, 1}, -2, 0, {}},
    };
    for (const LineCase& l : lines) {
        SCOPED_TRACE(l.status);
        int status = 9;
        // The distance starts at -1, so the call must write it even where 0 is expected, including
        // the coincident and zero-length cases.
        double dist = -1, cross[2] = {9, 9}, t1 = 0, t2 = 0;
        pm_rel2__line_line(l.a1, l.a2, l.b1, l.b2, status, dist, cross, t1, t2);
        EXPECT_EQ(status, l.status);
        EXPECT_NEAR(dist, l.dist, 1e-15);
        // Without a crossing the point has no meaning, so it is compared for positive statuses
        // only.
        if (l.status > 0) {
            EXPECT_NEAR(cross[0], l.cross[0], 1e-15);
            EXPECT_NEAR(cross[1], l.cross[1], 1e-15);
        }
    }
}

TEST(PmRel2, CircleCrossingsAndTouches)
{
    const double o[2] = {0, 0}, two[2] = {2, 0}, one[2] = {1, 0};
    int status = 9;
    double pts[4] = {};
    pm_rel2__circle_circle(o, 1, two, 1, status, pts);
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(pts[0], 1.0, 1e-15);
    EXPECT_NEAR(pts[1], 0.0, 1e-15);
    pm_rel2__circle_circle(o, 1, one, 1, status, pts);
    EXPECT_EQ(status, 2);
    // The chord stands halfway between the centres at x = 0.5, with half length sqrt(1 - 0.25).
    // The order is part of the check: the lower point comes first.
    const double expected[4] = {0.5, -std::sqrt(3.0) / 2, 0.5, std::sqrt(3.0) / 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pts[i], expected[i], 1e-15);
    pm_rel2__circle_circle(o, 1, o, 2, status, pts);
    EXPECT_EQ(status, 0);

    double touch[2] = {};
    // Touching from inside: the centre distance 1 equals the radius difference 2 - 1, so the point
    // lies beyond the smaller circle's centre at x = 2.
    pm_rel2__circle_circle_touch(o, 2, one, 1, status, touch);
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(touch[0], 2.0, 1e-15);
    pm_rel2__circle_circle_touch(o, 1, two, 1, status, touch); // from outside
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(touch[0], 1.0, 1e-15);
    // Equal circles share every point, so they get -1, while concentric circles of different radii
    // share none and get 0.
    pm_rel2__circle_circle_touch(o, 1, o, 1, status, touch);
    EXPECT_EQ(status, -1);
    pm_rel2__circle_circle_touch(o, 1, o, 3, status, touch); // concentric, different radii
    EXPECT_EQ(status, 0);
}

TEST(PmRel2, LineAgainstCircleByHeight)
{
    const double c[2] = {0, 0};
    // At height 1.005 the line misses the circle by 0.005 and still counts as touching. At 0.5 it
    // crosses at x = +-sqrt(0.75).
    struct Case {
        double y;
        int status;
    } cases[] = {{1.005, 1}, {0.5, 2}, {2.0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.y);
        const double a[2] = {-3, k.y}, b[2] = {3, k.y};
        int status = 9;
        double pts[4] = {};
        pm_rel2__line_circle(c, 1.0, a, b, status, pts);
        EXPECT_EQ(status, k.status);
        if (k.status == 2) {
            // Both crossings lie on the line and on the circle.
            for (int i = 0; i < 2; ++i) {
                EXPECT_NEAR(pts[2 * i + 1], 0.5, 1e-14);
                EXPECT_NEAR(std::hypot(pts[2 * i], pts[2 * i + 1]), 1.0, 1e-14);
            }
            // The crossings mirror each other about x = 0, so a zero sum shows they are two
            // different points without fixing their order.
            EXPECT_NEAR(pts[0] + pts[2], 0.0, 1e-14);
        }
        int flag = 9;
        double touch[2];
        pm_rel2__line_circle_touch(c, 1.0, a, b, flag, touch);
        // The touch query must agree with the crossing query, and it answers 0 for a chord as well
        // as for a miss.
        EXPECT_EQ(flag, k.status == 1 ? 1 : 0);
    }
}

TEST(PmRel2, BisectorsOfCrossingAndParallelLines)
{
    const double a1[2] = {0, 0}, a2[2] = {1, 0}, b1[2] = {0, 0}, b2[2] = {0, 1};
    int kind = 9;
    // Each result line is two points stored as x, y, x, y, so entries 2 and 3 are its second
    // point.
    double first[4], second[4];
    pm_rel2__bisector_lines(a1, a2, b1, b2, kind, first, second);
    EXPECT_EQ(kind, 2);
    // The axes have the bisectors y = x and y = -x. The checks fix which comes first and also
    // where its second point lies, at (5, 5) and (5, -5).
    EXPECT_NEAR(first[2], 5.0, 1e-14);
    EXPECT_NEAR(first[3], 5.0, 1e-14);
    EXPECT_NEAR(second[2], 5.0, 1e-14);
    EXPECT_NEAR(second[3], -5.0, 1e-14);
    const double c1[2] = {3, 2}, c2[2] = {0, 2}; // parallel, opposite direction
    pm_rel2__bisector_lines(a1, a2, c1, c2, kind, first, second);
    EXPECT_EQ(kind, 1);
    EXPECT_NEAR(first[1], 1.0, 1e-14);
    EXPECT_NEAR(first[3], 1.0, 1e-14);
    // The middle line of y = 0 and y = 2 is y = 1. Its length must be 10, but it may run either
    // way, hence the absolute value.
    EXPECT_NEAR(std::fabs(first[2] - first[0]), 10.0, 1e-14);
    pm_rel2__bisector_lines(a1, a2, a1, a2, kind, first, second);
    EXPECT_EQ(kind, 0);
}

// Degenerate pairs judged by what the answer must be: a crossing lies on both lines, a crossing
// or touching point of circles lies on both, a middle line of two lines taken as parallel runs
// between them whichever way they point.
TEST(PmRel2, DegeneratePairsAnswerWithPointsOnBoth)
{
    // A tilt of 0.1 degrees in radians; over a length of 10 it raises the line's end by about
    // 0.0175.
    const double tilt = 0.1 * std::acos(-1.0) / 180;
    // The cross product divided by the segment length gives the distance to the endless line. The
    // sign is dropped, so both sides count alike, and a and b must differ.
    auto distToLine = [](const double* a, const double* b, const double* p) {
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        return std::fabs(dx * (p[1] - a[1]) - dy * (p[0] - a[0])) / std::hypot(dx, dy);
    };
    // The shallow pair has a slope of 0.02 / 10, about 0.115 degrees, only a little more than the
    // tilt of the nearly parallel pairs, and crosses at (5, 0).
    struct LinePair {
        const char* what;
        double a1[2], a2[2], b1[2], b2[2];
    } const lines[] = {
        {"nearly anti-parallel", {0, 0}, {10, 0}, {10, 2}, {0, 2 + 10 * std::tan(tilt)}},
        {"nearly parallel", {0, 0}, {10, 0}, {0, 2}, {10, 2 + 10 * std::tan(tilt)}},
        {"opposite and apart", {0, 0}, {10, 0}, {10, 3}, {0, 3}},
        {"steep crossing", {0, 0}, {1e-3, 10}, {-5, 5}, {5, 5}},
        {"shallow crossing", {0, 0}, {10, 0}, {0, -0.01}, {10, 0.01}},
    };
    for (const LinePair& l : lines) {
        SCOPED_TRACE(l.what);
        int status = 9;
        double dist = -1, cross[2] = {}, t1 = 0, t2 = 0;
        pm_rel2__line_line(l.a1, l.a2, l.b1, l.b2, status, dist, cross, t1, t2);
        // The status itself is not fixed for these pairs: an answer of parallel is accepted, but a
        // reported crossing must lie on both lines.
        if (status >= 1) {
            EXPECT_LT(distToLine(l.a1, l.a2, cross), 1e-9);
            EXPECT_LT(distToLine(l.b1, l.b2, cross), 1e-9);
        }
        int kind = 0;
        double first[4] = {}, second[4] = {};
        pm_rel2__bisector_lines(l.a1, l.a2, l.b1, l.b2, kind, first, second);
        // None of the pairs coincide, so a line must come back. Without one, the zeros in first
        // would be measured below; stopping here also skips the circle cases.
        ASSERT_GE(kind, 1);
        // The middle line or the first bisector: its points at a few places lie as far from
        // one line as from the other.
        for (const double s : {-2.0, 0.0, 0.5, 3.0}) {
            // The factor s runs from -2 to 3, so points outside the two stored ones are tested
            // too, where a wrong direction shows most.
            const double p[2] = {first[0] + s * (first[2] - first[0]), first[1] + s * (first[3] - first[1])};
            EXPECT_NEAR(distToLine(l.a1, l.a2, p), distToLine(l.b1, l.b2, p), 1e-3) << s;
        }
    }

    // In the nearly touching case the centres are 1e-9 farther apart than the radii reach. In the
    // last case the radii sum to 1000.0005 against a distance of 1000, an overlap of 5e-4 that
    // exact geometry would answer with two crossings, yet one point is expected.
    struct CirclePair {
        const char* what;
        double c1[2], r1, c2[2], r2;
        int status;
    } const circles[] = {
        {"touching outside", {0, 0}, 1, {2, 0}, 1, 1},
        {"touching inside", {0, 0}, 2, {1, 0}, 1, 1},
        {"nearly touching", {0, 0}, 1, {2 + 1e-9, 0}, 1, 1},
        {"crossing", {0, 0}, 1, {1, 0}, 1, 2},
        {"concentric", {0, 0}, 1, {0, 0}, 2, 0},
        {"apart", {0, 0}, 1, {5, 0}, 1, 0},
        {"tiny against huge (within the touching tolerance)", {0, 0}, 1e-3, {1e3, 0}, 1e3 - 5e-4, 1},
    };
    for (const CirclePair& c : circles) {
        SCOPED_TRACE(c.what);
        int status = 9;
        double points[4] = {};
        pm_rel2__circle_circle(c.c1, c.r1, c.c2, c.r2, status, points);
        EXPECT_EQ(status, c.status);
        // The status doubles as the number of points, so a pair without a common point checks
        // nothing further.
        for (int i = 0; i < status; ++i) {
            const double* q = points + 2 * i;
            // The tolerance grows with the second radius: 2e-6 for a radius of 1 and about 1e-3
            // for the huge circle, whose overlap of 5e-4 is answered by a single point.
            EXPECT_NEAR(std::hypot(q[0] - c.c1[0], q[1] - c.c1[1]), c.r1, 1e-6 * (1 + c.r2));
            EXPECT_NEAR(std::hypot(q[0] - c.c2[0], q[1] - c.c2[1]), c.r2, 1e-6 * (1 + c.r2));
        }
    }
}

} // namespace
