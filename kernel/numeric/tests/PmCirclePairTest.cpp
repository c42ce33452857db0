// Common points and stationary pairs of two circles, in parallel and in crossing planes.
#include "kernel/numeric/PmCirclePair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// Runs one query and keeps its outputs, zeroed first so that a test can tell an entry that was
// never written. touch counts the points in x, which has room for two; pairs counts the entries of
// dist, p1, p2 and d. Either count can be -1, when there are infinitely many.
struct Relation {
    int touch = -9, pairs = -9, surplus = -9;
    double dist[12] = {}, p1[36] = {}, p2[36] = {}, d[36] = {}, x[6] = {}, a1[12] = {}, a2[12] = {};
    Relation(const double* o1, double r1, const double* n1, const double* o2, double r2, const double* n2,
             int capacity = 12)
    {
        pm_rel__circle_circle(o1, r1, n1, o2, r2, n2, touch, pairs, dist, p1, p2, d, x, a1, a2, capacity, surplus);
    }
};

// The point of the circle (o, r, n) at angle a in the numeric frame of n.
void pointAt(const double* o, double r, const double* n, double a, double* p);

// Splits the offset from the centre into a height h along the normal and an in-plane rest of
// length rho. For the unit circle in the xy plane and the point (4, 0, 4) this gives hypot(4 - 1,
// 4) = 5. The normal may have any length but zero.
double distToCircle(const double* o, double r, const double* n, const double* p)
{
    double w[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double h = (w[0] * n[0] + w[1] * n[1] + w[2] * n[2]) / l;
    double in[3];
    for (int k = 0; k < 3; ++k)
        in[k] = w[k] - h * n[k] / l;
    const double rho = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    return std::hypot(rho - r, h);
}

TEST(PmRelCircleCircle, ParallelPlaneCases)
{
    const double z[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    const double o[3] = {0, 0, 0};
    // In row one the circles cross at x = 0.75, y = -+0.661; lifting one by 1 puts those points
    // above each other, giving two pairs at distance 1. The coaxial row has the same distance
    // hypot(3 - 1, 2) all the way round, so pairs is -1.
    struct Case {
        const char* name;
        double o2[3];
        double r1, r2;
        const double* n2;
        int touch, pairs;
        double dist0;
    } cases[] = {
        {"equal circles 1.5 apart in one plane", {1.5, 0, 0}, 1, 1, z, 2, 0, 0},
        {"the same lifted by 1", {1.5, 0, 1}, 1, 1, z, 0, 2, 1.0},
        {"touching from outside", {2, 0, 0}, 1, 1, z, 1, 0, 0},
        {"small inside large, apart", {0.5, 0, 0}, 3, 1, z, 0, 1, 3 - (0.5 + 1)},
        {"coaxial, lifted, other radius", {0, 0, 2}, 3, 1, z, 0, -1, std::sqrt(4.0 + 4.0)},
        {"identical", {0, 0, 0}, 2, 2, down, -1, 0, 0},
        {"apart with opposite normals, small first", {5, 0, 0.5}, 1, 2, down, 0, 1, std::hypot(2.0, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relation r(o, c.r1, z, c.o2, c.r2, c.n2);
        EXPECT_EQ(r.touch, c.touch);
        EXPECT_EQ(r.pairs, c.pairs);
        EXPECT_EQ(r.surplus, 0);
        // This includes -1: even with infinitely many pairs, dist[0] must hold their common
        // distance.
        if (c.pairs != 0) {
            EXPECT_NEAR(r.dist[0], c.dist0, 1e-12);
        }
        // A count of -1 skips this loop and the next, so identical and coaxial circles are checked
        // by their codes and distance alone.
        for (int i = 0; i < c.touch; ++i) {
            EXPECT_NEAR(distToCircle(o, c.r1, z, r.x + 3 * i), 0.0, 1e-12);
            EXPECT_NEAR(distToCircle(c.o2, c.r2, c.n2, r.x + 3 * i), 0.0, 1e-12);
        }
        for (int i = 0; i < c.pairs; ++i) {
            // Points on their circles, D = P2 - P1, and the angles name the points.
            EXPECT_NEAR(distToCircle(o, c.r1, z, r.p1 + 3 * i), 0.0, 1e-12);
            EXPECT_NEAR(distToCircle(c.o2, c.r2, c.n2, r.p2 + 3 * i), 0.0, 1e-12);
            double q1[3], q2[3];
            // Each angle is measured in the frame of its own circle's normal, so for the reversed
            // normal the same angle names a mirrored point.
            pointAt(o, c.r1, z, r.a1[i], q1);
            pointAt(c.o2, c.r2, c.n2, r.a2[i], q2);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(r.d[3 * i + k], r.p2[3 * i + k] - r.p1[3 * i + k], 1e-12);
                EXPECT_NEAR(q1[k], r.p1[3 * i + k], 1e-12);
                EXPECT_NEAR(q2[k], r.p2[3 * i + k], 1e-12);
            }
        }
    }
}

TEST(PmRelCircleCircle, CrossingPlanes)
{
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    // Perpendicular unit circles about one centre cross at (0, +-1, 0).
    Relation same(o, 1, z, o, 1, x);
    EXPECT_EQ(same.touch, 2);
    EXPECT_EQ(same.pairs, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(same.x[3 * i], 0.0, 1e-9);
        // The order of the two points is left open, so the sign is ignored here; the angle check
        // below then ties each angle to its own point. With pairs at 0, a1 holds the angles of the
        // common points.
        EXPECT_NEAR(std::fabs(same.x[3 * i + 1]), 1.0, 1e-9);
        double q[3];
        pointAt(o, 1, z, same.a1[i], q);
        EXPECT_NEAR(q[1], same.x[3 * i + 1], 1e-9);
    }
    // Chain links: the circle about (1, 0, 0) in the xz plane threads the unit circle.
    const double o2[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    Relation links(o, 1, z, o2, 1, y);
    EXPECT_EQ(links.touch, 0);
    // Only a lower bound is asked for. Each point of the second circle is exactly 1 from (1, 0,
    // 0), so the least distance is reached all along it and the number of pairs found is not
    // fixed.
    ASSERT_GE(links.pairs, 2);
    double nearest = 1e9, farthest = 0;
    for (int i = 0; i < links.pairs; ++i) {
        EXPECT_NEAR(distToCircle(o, 1, z, links.p1 + 3 * i), 0.0, 1e-9);
        EXPECT_NEAR(distToCircle(o2, 1, y, links.p2 + 3 * i), 0.0, 1e-9);
        for (int k = 0; k < 3; ++k) {
            // In crossing planes D is P1 - P2, the reverse of the parallel case above. Code that
            // uses its direction has to know which case it is in.
            EXPECT_NEAR(links.d[3 * i + k], links.p1[3 * i + k] - links.p2[3 * i + k], 1e-12);
        }
        nearest = std::fmin(nearest, links.dist[i]);
        farthest = std::fmax(farthest, links.dist[i]);
    }
    // By sampling both circles: the nearest and farthest distances.
    double sampledMin = 1e9, sampledMax = 0;
    // Steps of half a degree cover both circles. The farthest pair, (-1, 0, 0) and (2, 0, 0) at
    // distance 3, falls on the grid at i = j = 360, and the least distance is 1.
    for (int i = 0; i < 720; ++i) {
        for (int j = 0; j < 720; ++j) {
            double p[3], q[3];
            pointAt(o, 1, z, i * kPi / 360, p);
            pointAt(o2, 1, y, j * kPi / 360, q);
            const double dd = std::hypot(std::hypot(p[0] - q[0], p[1] - q[1]), p[2] - q[2]);
            sampledMin = std::fmin(sampledMin, dd);
            sampledMax = std::fmax(sampledMax, dd);
        }
    }
    EXPECT_NEAR(nearest, sampledMin, 1e-4);
    EXPECT_NEAR(farthest, sampledMax, 1e-4);
    // Too little room for the pairs: the rest is dropped and flagged, nothing written past.
    Relation tight(o, 1, z, o2, 1, y, 2);
    EXPECT_EQ(tight.pairs, 2);
    EXPECT_EQ(tight.surplus, 1);
    // No true distance here is below 1, so a zero proves that the third entry was left alone.
    EXPECT_EQ(tight.dist[2], 0.0);
}

TEST(PmRelCircleCircle, NearTangentPairsStayInTheirRoomAndRaiseTheSurplusFlag)
{
    // Circles that almost touch in crossing planes: rounding turns the one contact into
    // several touching pairs of the stationary search.
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    // The long decimals matter: the circles barely touch, and rounding the data could part them or
    // make them cross clearly.
    struct Case {
        double o2[3], r2, n2[3];
    } cases[] = {
        {{-0.41501431672027478, 1.6095198556584303, 1.354818296896698},
         1.5079769799790077,
         {0.22432377492129632, -0.86997879303487857, 0.43910786842743593}},
        {{1.2699505643202036, 1.6415968278494824, 1.4815354367966704},
         1.8307384325554901,
         {-0.49516975948680458, -0.64007939429713812, 0.5874565763292221}},
    };
    for (const Case& c : cases) {
        Relation r(o, 1, z, c.o2, c.r2, c.n2);
        EXPECT_EQ(r.surplus, 1);
        EXPECT_GE(r.touch, 1);
        EXPECT_LE(r.touch, 2);
        for (int i = 0; i < r.touch; ++i) {
            // The bound is far looser than in the other tests because a near contact need not lie
            // exactly on both circles.
            EXPECT_LT(distToCircle(o, 1, z, r.x + 3 * i), 1e-5);
            EXPECT_LT(distToCircle(c.o2, c.r2, c.n2, r.x + 3 * i), 1e-5);
        }
    }
}

TEST(PmRelCircleCircle, AnglesMergeAcrossZero)
{
    // The plain mean, 3.141, would lie on the opposite side of the circle. Taking 2 pi off the
    // larger angle gives -0.003185, the mean with 0.002 is -0.000593, and adding 2 pi back gives
    // 6.282593.
    EXPECT_DOUBLE_EQ(pm_angle__mean_across_zero(6.28, 0.002), (6.28 + 0.002 - 2 * kPi) / 2 + 2 * kPi);
    EXPECT_LT(pm_angle__mean_across_zero(6.28, 0.002), 2 * kPi);
    EXPECT_GT(pm_angle__mean_across_zero(6.28, 0.002), 6.28);
    EXPECT_DOUBLE_EQ(pm_angle__mean_across_zero(1.0, 2.0), 1.5);
}

TEST(PmCircleTangent, FromAnOutsidePoint)
{
    // Two tangents from P touch at (0.5, -+0.866). The hint lies at positive y and selects the
    // upper one.
    const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1}, p[3] = {2, 0, 0}, hint[3] = {0, 5, 0};
    double start[3], touch[3];
    int status = 9;
    pm_circle__tangent_from_point(c, n, 1.0, hint, p, start, touch, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(start[0], 2.0);
    EXPECT_NEAR(touch[0], 0.5, 1e-12); // 60 degrees from the line c-P
    EXPECT_NEAR(touch[1], std::sqrt(3.0) / 2, 1e-12);
    // A point on the circle itself is refused with -1.
    const double on[3] = {1, 0, 0};
    pm_circle__tangent_from_point(c, n, 1.0, hint, on, start, touch, status);
    EXPECT_EQ(status, -1);
}

// Rebuilds a point from its angle without calling the library, so the angle checks above do not
// depend on the code under test.
void pointAt(const double* o, double r, const double* n, double a, double* p)
{
    // The numeric frame: x = unit(-ny, nx, 0), or (1, 0, 0) with y = sign(nz) (0, 1, 0).
    double x[3], y[3];
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double u[3] = {n[0] / l, n[1] / l, n[2] / l};
    const double h = std::hypot(u[0], u[1]);
    // For a normal along z the horizontal part vanishes and dividing by h would fail, so a fixed x
    // axis takes over.
    if (h > 1e-12) {
        x[0] = -u[1] / h, x[1] = u[0] / h, x[2] = 0;
    } else {
        x[0] = 1, x[1] = 0, x[2] = 0;
    }
    // y is u cross x, so angles grow counterclockwise seen from the tip of the normal. For n = (0,
    // 0, -1) it comes out as (0, -1, 0).
    y[0] = u[1] * x[2] - u[2] * x[1];
    y[1] = u[2] * x[0] - u[0] * x[2];
    y[2] = u[0] * x[1] - u[1] * x[0];
    for (int k = 0; k < 3; ++k)
        p[k] = o[k] + r * (std::cos(a) * x[k] + std::sin(a) * y[k]);
}

} // namespace
