// Tool polygons: kinds, snapping, tolerance and the limits of the tool check.
#include "core/engine/IofBasePolygon.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(IofBasePolygonTest, ToolsAndTolerances)
{
    struct Case {
        const char* name;
        double d, cr, angle, len, stock;
        int status, kind;
        double R, tol;
    };
    // Stock grows the tool, so a flat one gets a corner radius equal to the stock. The tolerances
    // fit the grown radius: 3.05 * 0.00005 = 0.0001525 and 3.2 * 0.0001 = 0.00032, with 0.0001 as
    // the least value. A diameter of 0.02 passes with stock 0.02 although 0.04 alone is refused. A
    // taper of length 2 ends below the corner radius 3 and gives -22.
    const Case cases[] = {
        {"ball", 6, 3, 0, 0, 0, 0, IofBasePolygon::BALL, 3, 0.0001},
        {"flat", 6, 0.00005, 0, 0, 0, 0, IofBasePolygon::FLAT, 0, 0.0001},
        {"snapped ball", 6, 2.99995, 0, 0, 0, 0, IofBasePolygon::BALL, 3, 0.0001},
        {"thin stock", 6, 0, 0, 0, 0.05, 0, IofBasePolygon::RADIUS, 0.05, 0.0001525},
        {"stock", 6, 0, 0, 0, 0.2, 0, IofBasePolygon::RADIUS, 0.2, 0.00032},
        {"tiny taper angle", 6, 3, 0.001, 0, 0, 0, IofBasePolygon::BALL, 3, 0.0001},
        {"taper angle too large", 6, 3, 1.24, 10, 0, -20, 0, 0, 0},
        {"taper too short", 6, 3, 0.2, 0.05, 0, -21, 0, 0, 0},
        {"taper too long", 6, 3, 0.2, 600, 0, -21, 0, 0, 0},
        {"taper below the corner", 6, 3, 0.2, 2, 0, -22, 0, 0, 0},
        {"too small", 0.04, 0, 0, 0, 0, -3, 0, 0, 0},
        {"small with stock", 0.02, 0, 0, 0, 0.02, 0, IofBasePolygon::RADIUS, 0.02, 0.0001},
        {"too large", 301, 0, 0, 0, 0, -1, 0, 0, 0},
        {"stock too large", 6, 0, 0, 0, 21, -2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IofBasePolygon poly(1);
        ASSERT_EQ(poly.Create(c.d, c.cr, c.angle, c.len, c.stock), c.status);
        if (c.status != 0)
            continue;
        EXPECT_EQ(poly.m_nToolKind, c.kind);
        EXPECT_NEAR(poly.m_dCornerRad, c.R, 1e-12);
        EXPECT_NEAR(poly.m_dTol, c.tol, 1e-12);
        // The rows that succeed have no taper, or an angle of 0.001 that counts as none, so no
        // taper ring is built.
        EXPECT_EQ(poly.m_nTaperRing, 0);
    }
}

TEST(IofBasePolygonTest, PolygonsLieOnTheirCircles)
{
    IofBasePolygon ball(1);
    ASSERT_EQ(ball.Create(6, 3, 0, 0, 0), 0);
    // n segments need n + 1 points, since both ends of the half circle are stored.
    ASSERT_EQ(ball.m_halfCircle.size(), static_cast<std::size_t>(ball.m_nHalfCircle) + 1);
    EXPECT_EQ(ball.m_halfCircle.back().x, -3.0);
    for (const IofPoint3d& p : ball.m_torus)
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 3.0, 1e-12);

    IofBasePolygon radius(0);
    ASSERT_EQ(radius.Create(6, 1, 0.2, 10, 0), 0);
    EXPECT_EQ(radius.m_quarterArc.size(), static_cast<std::size_t>(radius.m_nQuarterArc) + 1);
    ASSERT_GT(radius.m_nTaperRing, 0);
    EXPECT_EQ(radius.m_dTaperRingTol, 0.0005); // OpenGL Z-maps use the coarser ring
    const IofPoint3d& end = radius.m_taperRing[2];
    // The taper's far end lies at corner radius minus taper length, 1 - 10 = -9.
    EXPECT_NEAR(end.z, 1 - 10, 1e-12);
    // The chord of the flat circle's segments stays within the tolerance.
    const double h = 3 * (1 - std::cos(M_PI / radius.m_nTorusMeridians));
    // For radius 3 and a tolerance of 0.0001 this bound would need at least 385 segments round the
    // circle.
    EXPECT_LE(h, radius.m_dTol + 1e-12);
}
