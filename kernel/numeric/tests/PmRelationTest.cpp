// Relations of points, lines and planes, with the two-level tolerance rule.
#include "kernel/numeric/PmRelation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// Runs the call in its constructor and keeps the outputs as members for the tests to read. Members
// take their initial values before the constructor body runs, so an output the call leaves alone
// still reads -9. The arrays gap and mid start at zero and cannot show this.
struct LineLine {
    int cross = -9, kind = -9, third = -9;
    double dist = -9, foot1[3] = {-9, -9, -9}, foot2[3] = {-9, -9, -9}, gap[3] = {}, mid[3] = {};
    double t1 = -9, t2 = -9, angle = -9;

    LineLine(const double* a1, const double* a2, const double* b1, const double* b2)
    {
        pm_rel__line_line(a1, a2, b1, b2, cross, kind, third, dist, foot1, foot2, gap, mid, t1, t2, angle);
    }
};

TEST(PmRelLineLine, MeetingToleranceIsOneHundredth)
{
    // Line 1 along x, line 2 along y lifted by h: they would cross at the origin.
    const double a1[3] = {0, 0, 0}, a2[3] = {1, 0, 0};
    struct Case {
        double h;
        int cross;
        // A gap below 0.01 counts as meeting and its distance is reported as exactly zero, not
        // 0.005. At 0.02 the lines no longer meet and the true gap comes back. The kind is 1
        // either way, so only cross tells the two apart.
        double dist;
    } cases[] = {{0.005, 1, 0.0}, {0.02, 0, 0.02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        const double b1[3] = {0, 1, c.h}, b2[3] = {0, 2, c.h};
        LineLine r(a1, a2, b1, b2);
        EXPECT_EQ(r.kind, 1);
        EXPECT_EQ(r.cross, c.cross);
        EXPECT_NEAR(r.dist, c.dist, 1e-15);
        EXPECT_EQ(r.t1, 0.0);
        // Parameters count from a line's first point in units of its point-to-point vector: y = 1
        // + t reaches 0 at t = -1.
        EXPECT_EQ(r.t2, -1.0);
        EXPECT_DOUBLE_EQ(r.angle, kPi / 2);
    }
}

TEST(PmRelLineLine, ParallelCollinearAndDegenerate)
{
    const double a1[3] = {0, 0, 0}, a2[3] = {1, 0, 0};
    // The direction has length 3, so a distance that was not divided by that length would come out
    // as 3 instead of 1.
    const double p1[3] = {0, 1, 0}, p2[3] = {3, 1, 0};
    LineLine parallel(a1, a2, p1, p2);
    EXPECT_EQ(parallel.kind, 2);
    EXPECT_DOUBLE_EQ(parallel.dist, 1.0);
    EXPECT_EQ(parallel.t1, 0.0);
    EXPECT_EQ(parallel.foot1[0], 0.0);

    // The spans 0..1 and 2..5 do not overlap, yet the distance is 0 because the lines are
    // unbounded.
    const double c1[3] = {2, 0, 0}, c2[3] = {5, 0, 0};
    LineLine collinear(a1, a2, c1, c2);
    EXPECT_EQ(collinear.kind, 3);
    EXPECT_EQ(collinear.dist, 0.0);

    // Two points 5e-7 apart give no usable direction. The distance is then 0, the same as for
    // collinear lines, so a caller has to look at kind before trusting it.
    const double s2[3] = {5e-7, 0, 0};
    LineLine degenerate(a1, s2, p1, p2);
    EXPECT_EQ(degenerate.kind, -1);
    EXPECT_EQ(degenerate.cross, 0);
    EXPECT_EQ(degenerate.third, 1);
    EXPECT_EQ(degenerate.dist, 0.0);
    EXPECT_EQ(degenerate.t1, -9.0); // nothing written beyond the first four outputs
    EXPECT_EQ(degenerate.foot1[0], -9.0);
}

TEST(PmRelLineLine, AnglesOfCrossingParallelAndSkewLines)
{
    const double a1[3] = {0, 0, 0}, a2[3] = {1, 0, 0};
    // Both lines start at the origin, 30 degrees apart. The smaller angle comes first, then its
    // supplement of 150 degrees.
    const double b2[3] = {std::cos(kPi / 6), std::sin(kPi / 6), 0};
    double angles[2];
    int status = -1;
    pm_rel__line_line_angles(a1, a2, a1, b2, angles, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(angles[0], kPi / 6, 1e-12);
    EXPECT_NEAR(angles[1], 5 * kPi / 6, 1e-12);

    // Parallel lines never meet but still count as a success, with angles of exactly 0 and pi.
    const double p1[3] = {0, 1, 0}, p2[3] = {2, 1, 0};
    pm_rel__line_line_angles(a1, a2, p1, p2, angles, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(angles[0], 0.0);
    EXPECT_EQ(angles[1], kPi);

    // These lines pass one unit apart in z, which gives status 1.
    const double s1[3] = {0, 0, 1}, s2[3] = {0, 1, 1};
    pm_rel__line_line_angles(a1, a2, s1, s2, angles, status);
    EXPECT_EQ(status, 1);
}

TEST(PmRelTwoLines, CommonPlaneOfCrossingLinesAndRefusals)
{
    // The lines cross at (1, 0, 2), and (2, 0, 0) x (0, 2, 0) = (0, 0, 4) gives the unit normal
    // +z.
    const double a1[3] = {0, 0, 2}, a2[3] = {2, 0, 2}, b1[3] = {1, -1, 2}, b2[3] = {1, 1, 2};
    int status = -1;
    double centre[3], normal[3], toLocal[16], toWorld[16], coords[8];
    pm_rel__two_lines(a1, a2, b1, b2, status, centre, normal, toLocal, toWorld, coords);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(normal[2], 1.0);
    EXPECT_EQ(centre[0], 1.0);
    EXPECT_EQ(centre[2], 2.0);
    // A1 lies one unit from the centre in the plane; the local coordinates keep distances.
    EXPECT_NEAR(std::hypot(coords[0], coords[1]), 1.0, 1e-15);
    // A1 and A2 lie one unit either side of the centre, so their local vectors have dot product -1
    // whichever way the local axes are turned.
    EXPECT_NEAR(coords[0] * coords[2] + coords[1] * coords[3], -1.0, 1e-15);

    // Skew lines, collinear lines and exactly parallel lines have no single common plane; the
    // outputs other than the status are left as they were.
    const double skew1[3] = {0, 0, 3}, skew2[3] = {0, 1, 3};
    const double col1[3] = {3, 0, 2}, col2[3] = {4, 0, 2};
    const double par1[3] = {0, 1, 2}, par2[3] = {2, 1, 2};
    const double* second[3][2] = {{skew1, skew2}, {col1, col2}, {par1, par2}};
    for (auto& line : second) {
        double untouched[3] = {7, 7, 7};
        // One array serves as both centre and normal, so a changed first element reveals a write
        // through either.
        pm_rel__two_lines(a1, a2, line[0], line[1], status, untouched, untouched, toLocal, toWorld, coords);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(untouched[0], 7.0);
    }
}

TEST(PmRelPoint, LevelRuleFindsPointsOnTheSecondPass)
{
    const double a[3] = {0, 0, 0}, d[3] = {1, 0, 0}, p[3] = {3, 0.005, 0};
    int flag = -1;
    double dist = -1;
    pm_rel__point_on_line(a, d, p, flag, dist);
    EXPECT_EQ(flag, 1); // level 1 (0.01) accepts what level 0 (1e-6) refused
    EXPECT_NEAR(dist, 0.005, 1e-15);

    // The foot may fall beyond the segment: t = 5 / 2 = 2.5 is not clamped to 1. The vector v runs
    // from q to the foot, (5, 0, 0) - (5, 1, 0), hence -1 in y.
    const double b[3] = {2, 0, 0}, q[3] = {5, 1, 0};
    int ok = 0;
    double foot[3], v[3], t = 0;
    pm_rel__point_segment_project(a, b, q, flag, ok, dist, foot, v, t);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ok, 1);
    EXPECT_DOUBLE_EQ(t, 2.5);
    EXPECT_DOUBLE_EQ(foot[0], 5.0);
    EXPECT_DOUBLE_EQ(v[1], -1.0);
}

TEST(PmRelCommonPlane, ParallelPlanesPassOnlyAtTheSecondLevel)
{
    // The fifth argument is 2 where the second element is a plane given by its normal, and 1
    // further down where it is a line given by its direction.
    const double p1[3] = {0, 0, 0}, n1[3] = {0, 0, 1}, p2[3] = {1, 1, 5e-5}, n2[3] = {0, 0, -2};
    int status = 7;
    double point[3], normal[3];
    pm_rel__common_plane(p1, n1, p2, n2, 2, status, point, normal);
    // Level 0 allows 10 x 1e-6 and refuses 5e-5; level 1 allows 0.1.
    EXPECT_EQ(status, 0);
    // The resulting point lies halfway between the two planes: (0 + 5e-5) / 2.
    EXPECT_DOUBLE_EQ(point[2], 2.5e-5);
    EXPECT_DOUBLE_EQ(normal[2], 1.0); // opposite normals: the half difference
    const double p3[3] = {0, 0, 0.5}; // beyond ten times level 1
    pm_rel__common_plane(p1, n1, p3, n2, 2, status, point, normal);
    EXPECT_EQ(status, -1);

    // A line tilted by 1e-3 rad against the plane has no common plane with it.
    const double v[3] = {1, 0, 1e-3};
    // The line starts at the plane's own point, so the distance is zero and only the tilt can
    // cause the refusal.
    pm_rel__common_plane(p1, n1, p1, v, 1, status, point, normal);
    EXPECT_EQ(status, -1);
    const double inPlane[3] = {1, 0, 0};
    pm_rel__common_plane(p1, n1, p1, inPlane, 1, status, point, normal);
    EXPECT_EQ(status, 0);
}

TEST(PmRelLinePlane, ParallelAtTwoDistancesAndACrossing)
{
    const double q[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    struct Case {
        double z;
        int status, cls;
        double dist;
    } cases[] = {{0.005, -1, 3, 0.0}, {0.5, 0, 1, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const double a[3] = {0, 0, c.z}, b[3] = {1, 0, c.z};
        int status = 9, cls = 9, third = 9;
        double dist = -1, point[3], vec[3], point2[3], t = 0, angle = 0;
        pm_rel__line_plane(a, b, q, n, status, cls, third, dist, point, vec, point2, t, angle);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(cls, c.cls);
        EXPECT_DOUBLE_EQ(dist, c.dist);
    }
    const double a[3] = {1, 1, 1}, b[3] = {1, 1, 3};
    int status = 9, cls = 9, third = 9;
    double dist = -1, point[3], vec[3], point2[3], t = 0, angle = 0;
    pm_rel__line_plane(a, b, q, n, status, cls, third, dist, point, vec, point2, t, angle);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cls, 2);
    // z = 1 + 2t is 0 at t = -0.5, before the line's first point. The angle is measured from the
    // plane, not from its normal: this line runs along the normal and gives pi / 2.
    EXPECT_DOUBLE_EQ(t, -0.5);
    EXPECT_EQ(point[2], 0.0);
    EXPECT_DOUBLE_EQ(angle, kPi / 2);
}

TEST(PmRelPlanePlane, PerpendicularPlanesCrossOnTheYAxis)
{
    // The planes are z = 0 and x = 0; the 5 in p2 only moves the point within its plane. Status 1
    // means a crossing here, whereas pm_rel__two_lines uses 1 for a refusal.
    const double p1[3] = {0, 0, 0}, n1[3] = {0, 0, 1}, p2[3] = {0, 5, 0}, n2[3] = {1, 0, 0};
    int status = 9, cls = 9, third = 9;
    double dist = -1, vec[3], point[3], angle = 0;
    pm_rel__plane_plane(p1, n1, p2, n2, status, cls, third, dist, vec, point, angle);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cls, 1);
    EXPECT_EQ(third, 0);
    EXPECT_EQ(vec[1], 1.0); // N1 x N2 = (0, 1, 0)
    EXPECT_EQ(point[0], 0.0);
    // The y coordinate is not checked, since any point of the y axis lies on both planes.
    EXPECT_EQ(point[2], 0.0);
    // The normal has length 2, so the expected distance of 3 rather than 6 shows that its length
    // does not scale the result.
    const double n3[3] = {0, 0, 2}, p3[3] = {0, 0, 3};
    pm_rel__plane_plane(p1, n1, p3, n3, status, cls, third, dist, vec, point, angle);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cls, 2);
    EXPECT_DOUBLE_EQ(dist, 3.0);
}

} // namespace
