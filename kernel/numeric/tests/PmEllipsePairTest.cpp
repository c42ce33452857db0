// Crossings and stationary pairs of two ellipses in space.
#include "kernel/numeric/PmEllipsePair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Ellipse {
    double o[3], radii[2], n[3], w;
};

struct EllipsePair {
    int pairs = -9, crossings = -9;
    double dist[16] = {}, p1[48] = {}, p2[48] = {}, x[12] = {}, a1[16] = {}, a2[16] = {}, t1[4] = {}, t2[4] = {};

    void run(const Ellipse& e, const Ellipse& f)
    {
        pm_rel__ellipse_ellipse(e.o, e.radii, e.n, e.w, f.o, f.radii, f.n, f.w, pairs, crossings, dist, p1, p2, x, a1,
                                a2, t1, t2);
    }
};

TEST(PmEllipsePair, Counts)
{
    const Ellipse base{{1, 2, 0}, {2, 1}, {0, 0, 1}, 0.3};
    struct Case {
        const char* what;
        Ellipse other;
        int pairs, crossings;
    } cases[] = {
        {"turned by a quarter", {{1, 2, 0}, {2, 1}, {0, 0, 1}, 0.3 + M_PI / 2}, 0, 4},
        {"the same ellipse", base, -2, -2},
        {"lifted along the normal", {{1, 2, 1}, {2, 1}, {0, 0, 1}, 0.3}, -1, -1},
        {"a tiny normal", {{1, 2, 0}, {2, 1}, {0, 0, 5e-7}, 0.3}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EllipsePair ep;
        ep.run(base, c.other);
        EXPECT_EQ(ep.pairs, c.pairs);
        EXPECT_EQ(ep.crossings, c.crossings);
    }
    // The four crossings lie on both ellipses: on the diagonals at equal distance.
    EllipsePair ep;
    ep.run(base, cases[0].other);
    for (int i = 0; i < ep.crossings; ++i) {
        const double dx = ep.x[3 * i] - 1, dy = ep.x[3 * i + 1] - 2;
        EXPECT_NEAR(std::hypot(dx, dy), 2.0 / std::sqrt(2.5), 1e-9);
    }
}

TEST(PmEllipsePair, Circles)
{
    const Ellipse c1{{0, 0, 0}, {1, 1}, {0, 0, 1}, 0};
    const Ellipse crossing{{1, 0, 0}, {1, 1}, {0, 0, -1}, 0};
    EllipsePair ep;
    ep.run(c1, crossing);
    EXPECT_EQ(ep.crossings, 2);
    EXPECT_EQ(ep.pairs, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(ep.x[3 * i], 0.5, 1e-12);

    // Parallel planes, projections apart: four pairs on the line of the centres.
    const Ellipse apart{{5, 0, 2}, {1, 1}, {0, 0, 1}, 0};
    ep.run(c1, apart);
    EXPECT_EQ(ep.crossings, 0);
    ASSERT_EQ(ep.pairs, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ep.p1[3 * i + 1], 0, 1e-12);
        EXPECT_NEAR(ep.p2[3 * i + 1], 0, 1e-12);
        EXPECT_GE(ep.dist[i], 2.0);
    }
}

TEST(PmEllipsePair, SkewEllipsesGiveStationaryPairs)
{
    // An ellipse standing upright beside another: each pair's vector is normal to both
    // ellipses' tangents.
    const Ellipse flat{{0, 0, 0}, {3, 1}, {0, 0, 1}, 0};
    const Ellipse upright{{1, 3, 0.5}, {2, 1}, {1, 0.2, 0}, 0.4};
    EllipsePair ep;
    ep.run(flat, upright);
    ASSERT_GT(ep.pairs, 0);
    EXPECT_EQ(ep.crossings, 0);
    for (int i = 0; i < ep.pairs; ++i) {
        const double* p = ep.p1 + 3 * i;
        const double* q = ep.p2 + 3 * i;
        const double v[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        // Tangent of the flat ellipse at p: (-3 sin t, cos t, 0) with p = (3 cos t, sin t).
        const double t = std::atan2(p[1], p[0] / 3.0);
        EXPECT_NEAR(-3 * std::sin(t) * v[0] + std::cos(t) * v[1], 0, 1e-7);
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), ep.dist[i], 1e-12);
    }
}

TEST(PmEllipsePair, VertexMeetingShortCutsTheSearch)
{
    // Ellipse 2 has a vertex on ellipse 1's vertex (3, 0, 0); they also cross elsewhere, but
    // only the meeting vertex pair is reported.
    const Ellipse e1{{0, 0, 0}, {3, 1}, {0, 0, 1}, 0};
    const Ellipse e2{{3, 1, 0}, {1, 0.5}, {0, 0, 1}, M_PI / 2}; // vertex (3, 0)
    EllipsePair ep;
    ep.run(e1, e2);
    EXPECT_EQ(ep.crossings, 1);
    EXPECT_NEAR(ep.x[0], 3, 1e-9);
    EXPECT_NEAR(ep.x[1], 0, 1e-9);
}

} // namespace
