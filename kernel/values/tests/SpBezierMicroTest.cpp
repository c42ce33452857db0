// Cutting a curve without micro segments at the cut ends.
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A closed unit circle of four cubic quarters, knots at quarters.
SpBezier circle()
{
    const double k = 4.0 * (std::sqrt(2.0) - 1.0) / 3.0;
    const double p[48] = {1,  0, 0, 1,  k,  0, k,  1,  0, 0, 1,  0, 0, 1,  0, -k, 1,  0, -1, k,  0, -1, 0, 0,
                          -1, 0, 0, -1, -k, 0, -k, -1, 0, 0, -1, 0, 0, -1, 0, k,  -1, 0, 1,  -k, 0, 1,  0, 0};
    const double knots[5] = {0, 0.25, 0.5, 0.75, 1};
    SpBezier c;
    EXPECT_EQ(c.initialize(4, 4, knots, p, 1), 0);
    return c;
}

SpCoord3 at(const SpBezier& c, double t)
{
    SpCoord3 p;
    c.getPointByParam(t, p);
    return p;
}

double gap(const SpCoord3& a, const SpCoord3& b)
{
    return std::hypot(a.xcd() - b.xcd(), a.ycd() - b.ycd(), a.zcd() - b.zcd());
}

TEST(SpBezierMicro, CutsAndDrops)
{
    const SpBezier c = circle();
    SpBezier out;
    const double whole[2] = {0, 1};
    ASSERT_EQ(c.killMicro(whole, 0.01, out), 0);
    EXPECT_EQ(out.getns(), 4);
    for (int i = 0; i < 48; ++i)
        EXPECT_NEAR(out.getcvp()[i], c.getcvp()[i], 1e-12);

    // A cut just before the knot 0.25 leaves a sliver first segment, dropped: the curve
    // starts exactly at C(a) and leaves along the tangent there.
    const double sliver[2] = {0.249, 0.7};
    ASSERT_EQ(c.killMicro(sliver, 0.01, out), 0);
    const SpCoord3 start = at(c, 0.249);
    EXPECT_DOUBLE_EQ(out.getcvp()[0], start.xcd());
    EXPECT_DOUBLE_EQ(out.getcvp()[1], start.ycd());
    const double hx = out.getcvp()[3] - start.xcd(), hy = out.getcvp()[4] - start.ycd();
    SpCoord3 d[2];
    c.getDifferentialVectorsFromPara(0.249, d, 1);
    EXPECT_NEAR(hx * d[1].ycd() - hy * d[1].xcd(), 0, 1e-12); // along the curve's tangent
    EXPECT_GT(hx * d[1].xcd() + hy * d[1].ycd(), 0);
    EXPECT_LT(out.getns(), 3);
    EXPECT_NEAR(gap(at(out, 1.0), at(c, 0.7)), 0, 1e-12);

    // Through the seam of the closed curve.
    const double seam[2] = {0.9, 0.1};
    ASSERT_EQ(c.killMicro(seam, 0.01, out), 0);
    EXPECT_NEAR(gap(at(out, 0.0), at(c, 0.9)), 0, 1e-9);
    EXPECT_NEAR(gap(at(out, 1.0), at(c, 0.1)), 0, 1e-9);
    double nearest = 1.0; // the piece runs through the seam point (1, 0, 0)
    for (int i = 0; i <= 100; ++i)
        nearest = std::min(nearest, gap(at(out, i / 100.0), at(c, 0)));
    EXPECT_LT(nearest, 0.01);

    // Two short end segments of a two-segment piece.
    const double shortPiece[2] = {0.245, 0.255};
    EXPECT_EQ(c.killMicro(shortPiece, 0.6, out), -1);
}

TEST(SpBezierMicro, OpenToClose)
{
    const SpBezier c = circle();
    SpBezier out;
    c.gencvOpenToClose(0.1, out);
    EXPECT_EQ(out.getns(), 4); // a closed curve is copied

    // Three quarters of the circle, opened: cut 0.1 in from each end and closed.
    SpBezier open;
    const double range[2] = {0.0, 0.75};
    ASSERT_EQ(c.abstractByDefArea(open, range), 0);
    open.setTerminationType(0);
    open.gencvOpenToClose(0.1, out);
    ASSERT_EQ(out.getns(), open.getns() + 1);
    EXPECT_EQ(out.terminationType(), 1);
    const double* p = out.getcvp();
    const int last = 3 * (4 * out.getns() - 1);
    EXPECT_NEAR(p[0], p[last], 1e-12);
    EXPECT_NEAR(p[1], p[last + 1], 1e-12);
    // The closing segment starts where the cut curve ends.
    const int join = 3 * (4 * (out.getns() - 1));
    EXPECT_NEAR(p[join], p[join - 3], 1e-12);
    EXPECT_NEAR(p[join + 1], p[join - 2], 1e-12);
}

} // namespace
