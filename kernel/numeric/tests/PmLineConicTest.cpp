// Lines against circles and ellipses in space.
#include "kernel/numeric/PmLineConic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct LineCircle {
    int cls = -9, pairs = -9, crossings = -9;
    double dist[4] = {}, circlePts[12] = {}, linePts[12] = {}, vecs[12] = {}, cross[6] = {};
    double angles[4] = {}, params[4] = {}, angleToPlane = -1;

    void run(const double* a, const double* b, const double* n = nullptr, double r = 1.0)
    {
        const double c[3] = {0, 0, 0}, nz[3] = {0, 0, 1};
        pm_rel__line_circle(c, r, n ? n : nz, a, b, cls, pairs, crossings, dist, circlePts, linePts, vecs, cross,
                            angles, params, angleToPlane);
    }
};

TEST(PmLineCircle, Positions)
{
    struct Case {
        double a[3], b[3];
        int cls, pairs, crossings;
        double dist; // of the first pair
    } cases[] = {
        {{-2, 0, 0}, {2, 0, 0}, 3, 0, 2, 0},         // through the centre in the plane
        {{-2, 0.5, 0}, {2, 0.5, 0}, 5, 0, 2, 0},     // a chord
        {{-2, 0.5, 1}, {2, 0.5, 1}, 5, 2, 0, 1},     // above the chord
        {{-2, 1.005, 0}, {2, 1.005, 0}, 5, 0, 1, 0}, // touching at level 1
        {{0, 0, -1}, {0, 0, 1}, 2, -1, 0, 1},        // the axis
        {{2, 0, -1}, {2, 0, 1}, 4, 1, 0, 1},         // parallel to the axis, outside
        {{1, 0, -1}, {1, 0, 1}, 4, 0, 1, 0},         // parallel to the axis, on the circle
        {{0.6, 0.8, 0}, {1.6, 0.8, 1}, 0, 0, 1, 0},  // slanted through a circle point
        {{-1, 0, -1}, {1, 0, 1}, 1, 4, 0, 0},        // slanted through the centre
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.a[0] * 100 + k.a[1] * 10 + k.a[2]);
        LineCircle lc;
        lc.run(k.a, k.b);
        EXPECT_EQ(lc.cls, k.cls);
        EXPECT_EQ(lc.pairs, k.pairs);
        EXPECT_EQ(lc.crossings, k.crossings);
        if (k.pairs > 0 && k.dist > 0) {
            EXPECT_NEAR(lc.dist[0], k.dist, 1e-12);
        }
        for (int i = 0; i < lc.crossings; ++i) {
            const double* p = lc.cross + 3 * i;
            EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 0.01);
            EXPECT_NEAR(p[2], 0.0, 1e-12);
        }
    }
}

TEST(PmLineCircle, CrossingDetails)
{
    LineCircle lc;
    const double a[3] = {-2, 0, 0}, b[3] = {2, 0, 0};
    lc.run(a, b);
    ASSERT_EQ(lc.crossings, 2);
    EXPECT_NEAR(lc.angles[0], M_PI, 1e-12);
    EXPECT_NEAR(lc.angles[1], 0.0, 1e-12);
    EXPECT_NEAR(lc.cross[0], -1, 1e-12);
    EXPECT_NEAR(lc.cross[3], 1, 1e-12);
    EXPECT_NEAR(lc.params[0], 0.25, 1e-12);
    EXPECT_NEAR(lc.angleToPlane, 0.0, 1e-12);

    // The touching line meets the circle near (0, 1, 0).
    const double t1[3] = {-2, 1.005, 0}, t2[3] = {2, 1.005, 0};
    lc.run(t1, t2);
    ASSERT_EQ(lc.crossings, 1);
    EXPECT_NEAR(lc.cross[0], 0, 1e-12);
    EXPECT_NEAR(lc.cross[1], 1.0025, 1e-12);

    // A general skew line: its pairs are stationary (the vector is normal to the circle's
    // tangent and to the line).
    const double s1[3] = {-1, 3, 2}, s2[3] = {2, -1, 1};
    lc.run(s1, s2, nullptr, 1.5);
    ASSERT_GT(lc.pairs, 0);
    for (int i = 0; i < lc.pairs; ++i) {
        const double* x = lc.circlePts + 3 * i;
        const double* v = lc.vecs + 3 * i;
        const double tangent[3] = {-x[1], x[0], 0};
        const double dir[3] = {s2[0] - s1[0], s2[1] - s1[1], s2[2] - s1[2]};
        EXPECT_NEAR(v[0] * tangent[0] + v[1] * tangent[1], 0, 1e-9);
        EXPECT_NEAR(v[0] * dir[0] + v[1] * dir[1] + v[2] * dir[2], 0, 1e-9);
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), lc.dist[i], 1e-12);
    }

    // A normal of length 5e-7 is degenerate.
    const double tiny[3] = {0, 0, 5e-7};
    lc.run(a, b, tiny);
    EXPECT_EQ(lc.cls, 0);
    EXPECT_EQ(lc.pairs, 0);
    EXPECT_EQ(lc.crossings, 0);
}

TEST(PmLineCircle, PiercingAnEllipse)
{
    struct Case {
        double x;
        int flag;
    } cases[] = {{2, 1}, {1, 0}};
    for (const Case& k : cases) {
        const double l[3] = {k.x, 0, -1}, d[3] = {0, 0, 1};
        int flag = -1;
        double point[2] = {}, angle = -1, t = 0;
        pm_rel__line_pierces_ellipse(2.0, 1.0, l, d, flag, point, angle, t);
        EXPECT_EQ(flag, k.flag) << k.x;
        EXPECT_NEAR(t, 1.0, 1e-12);
        if (k.flag == 1) {
            EXPECT_NEAR(point[0], 2, 1e-12);
            EXPECT_NEAR(point[1], 0, 1e-12);
            EXPECT_NEAR(angle, 0, 1e-12);
        }
    }
    const double l[3] = {0, 0, 1}, flat[3] = {1, 0, 0};
    int flag = -1;
    double point[2], angle, t;
    pm_rel__line_pierces_ellipse(2.0, 1.0, l, flat, flag, point, angle, t);
    EXPECT_EQ(flag, 0);
}

struct LineEllipse {
    int status = -9, crossings = -9, pairs = -9;
    double dist[4] = {}, pe[12] = {}, pl[12] = {}, d[12] = {}, x[6] = {}, ae[4] = {}, al[4] = {}, lineAngle = -1;

    // Ellipse (a, b) = (2, 1) about (1, 1, 0), turned by pi/2: its own x axis is world y.
    void run(const double* l1, const double* l2)
    {
        const double o[3] = {1, 1, 0}, radii[2] = {2, 1}, n[3] = {0, 0, 1};
        pm_rel__line_ellipse(o, radii, M_PI / 2, n, l1, l2, status, crossings, pairs, dist, pe, pl, d, x, ae, al,
                             lineAngle);
    }
};

TEST(PmLineEllipse, Positions)
{
    // Local (p, q, h) of the ellipse's frame is world (1 - q, 1 + p, h).
    struct Case {
        double l1[3], l2[3];
        int status, crossings, pairs;
        double dist;
    } cases[] = {
        {{1, -3, 0}, {1, 5, 0}, 3, 2, 0, 0},       // along its x axis through the centre
        {{1, -3, 1}, {1, 5, 1}, 5, 0, 2, 1},       // the same lifted by 1
        {{0, -3, 0}, {0, 5, 0}, 5, 1, 0, 0},       // tangent at (0, b)
        {{-1, -3, 0.5}, {-1, 5, 0.5}, 5, 0, 1, 0}, // parallel, missing the outline
        {{1, 1, -1}, {1, 1, 1}, 2, 0, 2, 1},       // the normal through the centre
        {{1, 3, -1}, {1, 3, 1}, 4, 1, 0, 0},       // a normal through (a, 0)
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.l1[0] * 100 + k.l1[1] * 10 + k.l1[2]);
        LineEllipse le;
        le.run(k.l1, k.l2);
        EXPECT_EQ(le.status, k.status);
        EXPECT_EQ(le.crossings, k.crossings);
        EXPECT_EQ(le.pairs, k.pairs);
        if (k.dist > 0) {
            for (int i = 0; i < le.pairs; ++i)
                EXPECT_NEAR(le.dist[i], k.dist, 1e-12);
        }
    }
    LineEllipse le;
    const double a1[3] = {1, -3, 0}, a2[3] = {1, 5, 0};
    le.run(a1, a2);
    ASSERT_EQ(le.crossings, 2);
    EXPECT_NEAR(std::fabs(le.ae[0] - le.ae[1]), M_PI, 1e-12);
    EXPECT_NEAR(std::fabs(le.x[1] - le.x[4]), 4, 1e-12);
    // Crossings at (a, 0) and (-a, 0): world y = 3 and -1, line parameters 0.75 and 0.25.
    EXPECT_NEAR(le.al[0] + le.al[1], 1.0, 1e-12);
    const double n1[3] = {1, 1, -1}, n2[3] = {1, 1, 1};
    le.run(n1, n2);
    EXPECT_NEAR(le.ae[0], M_PI / 2, 1e-12);
    EXPECT_NEAR(le.ae[1], 1.5 * M_PI, 1e-12);
    EXPECT_NEAR(le.al[0], 0.5, 1e-12);
}

TEST(PmLineEllipse, GeneralLineGivesStationaryPairs)
{
    // A slanted line piercing the plane inside the ellipse: each pair's vector is normal to
    // the line and to the ellipse's tangent.
    LineEllipse le;
    const double l1[3] = {0.5, 0.5, -2}, l2[3] = {1.5, 1.8, 2};
    le.run(l1, l2);
    EXPECT_EQ(le.status, 0);
    EXPECT_EQ(le.crossings, 0);
    ASSERT_GT(le.pairs, 0);
    const double dir[3] = {l2[0] - l1[0], l2[1] - l1[1], l2[2] - l1[2]};
    for (int i = 0; i < le.pairs; ++i) {
        const double* v = le.d + 3 * i;
        const double* p = le.pe + 3 * i;
        // Local point of the ellipse and its tangent in world coordinates.
        const double lp = p[1] - 1, lq = 1 - p[0];
        const double t = std::atan2(lq / 1.0, lp / 2.0);
        const double tangent[3] = {-1.0 * std::cos(t), -2.0 * std::sin(t), 0};
        EXPECT_NEAR(v[0] * dir[0] + v[1] * dir[1] + v[2] * dir[2], 0, 1e-9);
        EXPECT_NEAR(v[0] * tangent[0] + v[1] * tangent[1], 0, 1e-9);
    }
}

} // namespace
