// Lines against circles and ellipses in space.
#include "kernel/numeric/PmLineConic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct LineCircle {
    int cls = -9, pairs = -9, crossings = -9;
    double dist[4] = {}, circlePts[12] = {}, linePts[12] = {}, vecs[12] = {}, cross[6] = {};
    double angles[4] = {}, params[4] = {}, angleToPlane = -1;

    void run(const double* a, const double* b, const double* n = nullptr, double r = 1.0) {
        const double c[3] = {0, 0, 0}, nz[3] = {0, 0, 1};
        pm_rel__line_circle(c, r, n ? n : nz, a, b, cls, pairs, crossings, dist, circlePts,
                            linePts, vecs, cross, angles, params, angleToPlane);
    }
};

TEST(PmLineCircle, Positions) {
    struct Case {
        double a[3], b[3];
        int cls, pairs, crossings;
        double dist;  // of the first pair
    } cases[] = {
        {{-2, 0, 0}, {2, 0, 0}, 3, 0, 2, 0},        // through the centre in the plane
        {{-2, 0.5, 0}, {2, 0.5, 0}, 5, 0, 2, 0},    // a chord
        {{-2, 0.5, 1}, {2, 0.5, 1}, 5, 2, 0, 1},    // above the chord
        {{-2, 1.005, 0}, {2, 1.005, 0}, 5, 0, 1, 0},  // touching at level 1
        {{0, 0, -1}, {0, 0, 1}, 2, -1, 0, 1},       // the axis
        {{2, 0, -1}, {2, 0, 1}, 4, 1, 0, 1},        // parallel to the axis, outside
        {{1, 0, -1}, {1, 0, 1}, 4, 0, 1, 0},        // parallel to the axis, on the circle
        {{0.6, 0.8, 0}, {1.6, 0.8, 1}, 0, 0, 1, 0},  // slanted through a circle point
        {{-1, 0, -1}, {1, 0, 1}, 1, 4, 0, 0},       // slanted through the centre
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

TEST(PmLineCircle, CrossingDetails) {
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

TEST(PmLineCircle, PiercingAnEllipse) {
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

}  // namespace
