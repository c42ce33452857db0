// Points and planes against circles and ellipses, the case code of two circles and the
// circle through three points.
#include "kernel/numeric/PmConicRelation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// One construction makes one call, and every output starts from a fresh value, so no case can pass
// on results left by the case before it.
struct CircleFeet {
    // The -9 start values match no expected class, count or distance, so an output the call leaves
    // unset fails its check.
    int cls = -9, count = -9;
    double dist[2] = {-9, -9}, feet[6] = {}, vectors[6] = {}, on[3] = {-9, -9, -9}, angles[2] = {};
    CircleFeet(const double* c, double r, const double* n, const double* p)
    {
        pm_rel__point_circle(c, r, n, p, cls, count, dist, feet, vectors, on, angles);
    }
};

TEST(PmRelPointCircle, ClassesOfThePoint)
{
    // The normal has length 2, so the expected distances hold only if its length does not scale
    // the result. The radius is 2 in every case.
    const double c[3] = {1, 2, 3}, n[3] = {0, 0, 2};
    // For (1, 6, 6) the offset from the centre is 4 within the plane and 3 along the normal, so
    // the nearest distance is sqrt((4 - 2)^2 + 3^2) = sqrt(13). On the axis at height 2 it is
    // sqrt(2^2 + 2^2) = sqrt(8), with a single foot reported.
    struct Case {
        double p[3];
        int cls, count;
        double dist0;
    } cases[] = {
        {{1, 2, 3}, 4, 2, 2.0}, {{1, 2, 5}, 2, 1, std::sqrt(8.0)},
        {{3, 2, 3}, 5, 2, 0.0}, {{3.005, 2, 3}, 5, 2, 0.0}, // in the plane, on the circle at level 1
        {{1, 5, 3}, 3, 2, 1.0}, {{1, 6, 6}, 0, 2, std::sqrt(13.0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p[0] << "," << k.p[1] << "," << k.p[2]);
        CircleFeet f(c, 2.0, n, k.p);
        EXPECT_EQ(f.cls, k.cls);
        EXPECT_EQ(f.count, k.count);
        // The order of two feet is left open, hence the minimum. With one foot, dist[1] may still
        // hold -9, which the minimum would wrongly pick.
        const double nearest = k.count == 2 ? std::fmin(f.dist[0], f.dist[1]) : f.dist[0];
        EXPECT_NEAR(nearest, k.dist0, 1e-12);
        if (k.cls == 5) {
            // The expected point is (1 + 2, 2) for x = 3.005 as well: a point accepted as on the
            // circle is answered with the exact circle point.
            EXPECT_NEAR(f.on[0], 3.0, 1e-12);
            EXPECT_NEAR(f.on[1], 2.0, 1e-12);
            // The remainder lets an angle of 0 and one of a full turn both pass.
            EXPECT_NEAR(std::fmod(f.angles[0], 2 * kPi), 0.0, 1e-12);
        }
    }
}

TEST(PmRelPointEllipse, StationaryFeetAndClasses)
{
    // With the foot at (2 cos t, sin t), the squared distance to p is stationary where cos t (6
    // sin t + 1) = 0. That gives the two ends of the short axis and two points with y = -1/6.
    const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1}, p[3] = {0, 0.5, 0};
    int cls = -9, count = -9;
    double dist[4], feet[12], vectors[12], on[3], angles[4];
    pm_rel__point_ellipse(c, 2, 1, n, 0, p, cls, count, dist, feet, vectors, on, angles);
    EXPECT_EQ(cls, 3);
    // The arrays have no start values, so the test must stop here unless all four entries were
    // filled.
    ASSERT_EQ(count, 4);
    int axisFeet = 0, sixthFeet = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = feet[3 * i], y = feet[3 * i + 1];
        EXPECT_NEAR(x * x / 4 + y * y, 1.0, 1e-12);
        EXPECT_NEAR(dist[i], std::hypot(x - p[0], y - p[1]), 1e-12);
        if (std::fabs(x) < 1e-9) {
            ++axisFeet;
            // From (0, 0.5) the upper end (0, 1) is 0.5 away and the lower end (0, -1) is 1.5
            // away.
            EXPECT_NEAR(dist[i], y > 0 ? 0.5 : 1.5, 1e-12);
        } else if (std::fabs(y + 1.0 / 6.0) < 1e-9) {
            ++sixthFeet; // sin t = -1/6
        }
    }
    EXPECT_EQ(axisFeet, 2);
    EXPECT_EQ(sixthFeet, 2);

    const double onIt[3] = {2 * std::cos(1.0), std::sin(1.0), 0};
    pm_rel__point_ellipse(c, 2, 1, n, 0, onIt, cls, count, dist, feet, vectors, on, angles);
    EXPECT_EQ(cls, 5);
    EXPECT_NEAR(on[0], onIt[0], 1e-9);
    pm_rel__point_ellipse(c, 2, 1, n, 0, c, cls, count, dist, feet, vectors, on, angles);
    EXPECT_EQ(cls, 4);
    EXPECT_EQ(count, 4);
    // Here the order of the feet is fixed: from the centre, a foot at the end of the long half
    // axis comes first, then one of the short half axis.
    EXPECT_NEAR(dist[0], 2.0, 1e-12);
    EXPECT_NEAR(dist[1], 1.0, 1e-12);
}

TEST(PmRelConicPlane, CrossingsPairsAndClasses)
{
    const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    int count, cls, pairs;
    double pd[4], pc[12], pp[12], pv[12], cp[12], pa[4], ca[4], angle;
    // The plane x = 0.5 cuts the unit circle at y = +-sqrt(1 - 0.25). The circle points (1, 0) and
    // (-1, 0) are its stationary points, at distances 0.5 and 1.5.
    const double q1[3] = {0.5, 0, 0}, m1[3] = {1, 0, 0};
    pm_rel__conic_plane(c, 1, 1, n, 0, q1, m1, count, cls, pairs, pd, pc, pp, pv, cp, pa, ca, angle);
    EXPECT_EQ(cls, 1);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(cp[3 * i], 0.5, 1e-12);
        EXPECT_NEAR(std::fabs(cp[3 * i + 1]), std::sqrt(3.0) / 2, 1e-12);
    }
    ASSERT_EQ(pairs, 2);
    EXPECT_NEAR(std::fmin(pd[0], pd[1]), 0.5, 1e-12);
    EXPECT_NEAR(std::fmax(pd[0], pd[1]), 1.5, 1e-12);
    EXPECT_NEAR(angle, kPi / 2, 1e-15);

    const double q2[3] = {0, 0, 2};
    pm_rel__conic_plane(c, 1, 1, n, 0, q2, n, count, cls, pairs, pd, pc, pp, pv, cp, pa, ca, angle);
    EXPECT_EQ(cls, 2);
    EXPECT_EQ(pairs, 2);
    EXPECT_EQ(count, 0);
    // The value 2 differs from both distances of the first call, so a leftover entry in the shared
    // array cannot pass.
    EXPECT_NEAR(pd[0], 2.0, 1e-12);
    pm_rel__conic_plane(c, 1, 1, n, 0, c, n, count, cls, pairs, pd, pc, pp, pv, cp, pa, ca, angle);
    EXPECT_EQ(cls, 3);
    // A circle lying in the plane has no finite set of crossings, which is told apart from the
    // plain 0 of a parallel plane by -1.
    EXPECT_EQ(count, -1);
    const double zero[3] = {0, 0, 0};
    pm_rel__conic_plane(c, 1, 1, zero, 0, c, n, count, cls, pairs, pd, pc, pp, pv, cp, pa, ca, angle);
    EXPECT_EQ(cls, -1);
}

TEST(PmTrig, SolveCosSin)
{
    // With b = 0 the equation reduces to cos t = -c. A double root is counted twice, as for c = -1
    // with t = 0 in both places, and c = -2 has no solution.
    struct Case {
        double a, b, c;
        int count;
        double t[2];
    } cases[] = {{1, 0, 0, 2, {kPi / 2, 3 * kPi / 2}}, {1, 0, -1, 2, {0, 0}}, {1, 0, -2, 0, {}}};
    for (const Case& k : cases) {
        int count = -1;
        double t[2];
        pm_trig__solve_cos_sin(k.a, k.b, k.c, count, t);
        // Stopping on a wrong count keeps the loop from reading entries of t that were never set.
        ASSERT_EQ(count, k.count);
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(t[i], k.t[i], 1e-15);
    }
}

TEST(PmCirclePairCase, CodesOfTypicalPairs)
{
    const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    // The first circle has its centre at the origin and normal z. The cases are, in order: one
    // plane but apart, a common axis, the same circle, a common centre with perpendicular planes,
    // the second centre on the first axis with perpendicular planes, and parallel planes shifted
    // both sideways and in height.
    struct Case {
        double o2[3];
        const double* n2;
        int code;
    } cases[] = {{{3, 0, 0}, z, 5}, {{0, 0, 3}, z, 6}, {{0, 0, 0}, z, 2},
                 {{0, 0, 0}, x, 3}, {{0, 0, 2}, x, 8}, {{1, 1, 1}, z, 4}};
    const double o1[3] = {0, 0, 0};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        // The callee takes the centre difference and the dot product of the normals ready made, so
        // both must agree with the centres and normals passed beside them. The difference runs
        // from the second centre to the first.
        double w[3] = {o1[0] - k.o2[0], o1[1] - k.o2[1], o1[2] - k.o2[2]};
        int code = 0;
        double length = -1, angle = -1;
        pm_rel__circle_pair_case(o1, k.o2, z, k.n2, w, z[0] * k.n2[0] + z[1] * k.n2[1] + z[2] * k.n2[2], 1.0, 1.0, code,
                                 length, angle);
        EXPECT_EQ(code, k.code);
    }
}

TEST(PmCircleThrough3Points, CentreRadiusAndCollinearRefusal)
{
    const double p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0}, p3[3] = {-1, 0, 0};
    double n[3], c[3], r = -1;
    int status = 9;
    pm_circle__through_3_points(p1, p2, p3, n, c, r, status);
    EXPECT_EQ(status, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(c[k], 0.0, 1e-15);
    EXPECT_NEAR(r, 1.0, 1e-15);
    // The sign matters: going from p1 through p2 to p3 turns counterclockwise seen from +z, so the
    // unit normal must point along +z.
    EXPECT_NEAR(n[2], 1.0, 1e-15);
    // A tilted circle: centre (1, 2, 3), radius 2 in the plane with normal (1, 1, 1).
    const double u[3] = {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0};
    const double v[3] = {1 / std::sqrt(6.0), 1 / std::sqrt(6.0), -2 / std::sqrt(6.0)};
    double q[3][3];
    const double t[3] = {0.3, 2.0, 4.1};
    for (int i = 0; i < 3; ++i) {
        // The term k + 1 yields the centre (1, 2, 3). Since u and v are perpendicular unit
        // vectors, each point lies exactly 2 from it, up to rounding.
        for (int k = 0; k < 3; ++k)
            q[i][k] = (k + 1) + 2 * (std::cos(t[i]) * u[k] + std::sin(t[i]) * v[k]);
    }
    pm_circle__through_3_points(q[0], q[1], q[2], n, c, r, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(c[0], 1.0, 1e-12);
    EXPECT_NEAR(c[1], 2.0, 1e-12);
    EXPECT_NEAR(c[2], 3.0, 1e-12);
    EXPECT_NEAR(r, 2.0, 1e-12);
    // The three points are distinct, so the refusal comes from their lying on one line and not
    // from a repeated point.
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, d[3] = {3, 3, 3};
    pm_circle__through_3_points(a, b, d, n, c, r, status);
    EXPECT_EQ(status, -1);
}

} // namespace
