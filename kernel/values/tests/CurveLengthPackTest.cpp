// Curve lengths and points by distance, against the outside modeller's arc length.
#include "kernel/values/CurveLengthPack.h"

#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(CurveLengthPack, StraightCubicAndDistances)
{
    const SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(3, 0, 0)));
    EXPECT_NEAR(line.length(), 3.0, 1e-12);
    struct Case {
        double d, result;
        int valid;
    } cases[] = {{5e-7, 0.0, 1}, {1.5, 0.5, 1}, {3.0, 1.0, 1}, {3.5, -1.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        CurveLengthPack pack(line);
        pack.pointByDistance(c.d);
        EXPECT_EQ(pack.isValid(), c.valid);
        EXPECT_NEAR(pack.result(), c.result, 1e-9);
    }
    SpCoord3 p;
    ASSERT_EQ(line.getPointByDistance(1.0, p, 0), 0); // measured from the end
    EXPECT_NEAR(p.xcd(), 2.0, 1e-9);
    EXPECT_EQ(line.getPointByDistance(4.0, p, 1), -1);
    EXPECT_EQ(SpBezier().length(), 0.0);
}

TEST(CurveLengthPack, RandomCurvesAgreeWithTheOutsideModeller)
{
    std::mt19937 rng(4811);
    std::uniform_real_distribution<double> coord(-5.0, 5.0);
    for (int n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        // Two cubic segments joined at the knot 0.4.
        double pts[24];
        for (double& v : pts)
            v = coord(rng);
        for (int k = 0; k < 3; ++k)
            pts[12 + k] = pts[9 + k];
        const double knots[3] = {0, 0.4, 1};
        SpBezier curve;
        ASSERT_EQ(curve.initialize(4, 2, knots, pts, 0), 0);
        double expected = 0.0;
        for (int s = 0; s < 2; ++s) {
            TColgp_Array1OfPnt poles(1, 4);
            for (int i = 0; i < 4; ++i) {
                const double* q = pts + 12 * s + 3 * i;
                poles.SetValue(i + 1, gp_Pnt(q[0], q[1], q[2]));
            }
            GeomAdaptor_Curve adaptor(new Geom_BezierCurve(poles));
            expected += GCPnts_AbscissaPoint::Length(adaptor, 0.0, 1.0, 1e-12);
        }
        const double length = curve.length();
        EXPECT_NEAR(length, expected, 1e-7 * expected);
        // The point at a third of the length lies a third of the way along.
        CurveLengthPack pack(curve);
        pack.pointByDistance(length / 3.0);
        ASSERT_EQ(pack.isValid(), 1);
        SpBezier head;
        const double range[2] = {0.0, pack.result()};
        ASSERT_EQ(curve.abstractByDefArea(head, range), 0);
        EXPECT_NEAR(head.length(), length / 3.0, 2e-6);
    }
}

} // namespace
