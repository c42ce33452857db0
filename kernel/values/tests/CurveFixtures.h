// Small curve builders shared by the curve pack tests.
#pragma once

#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

#include <vector>

/// A curve of ns segments of nc points (3 doubles each) with knots at equal steps.
inline SpBezier uniformCurve(int nc, int ns, const std::vector<double>& pts, int type = 0)
{
    std::vector<double> knots(ns + 1);
    for (int i = 0; i <= ns; ++i)
        knots[i] = static_cast<double>(i) / ns;
    SpBezier c;
    EXPECT_EQ(c.initialize(nc, ns, knots.data(), pts.data(), type), 0);
    return c;
}

/// A cubic curve of one segment per four control points, its knots from the control legs.
inline SpBezier fromPoints(const std::vector<SpCoord3>& cps, int type = 0)
{
    std::vector<double> p;
    for (const SpCoord3& q : cps)
        p.insert(p.end(), {q.xcd(), q.ycd(), q.zcd()});
    const int ns = static_cast<int>(cps.size()) / 4;
    SpBezier c;
    EXPECT_EQ(c.setKnotArrayFromCvpArray(p.data(), 4, ns), 0);
    std::vector<double> knots(c.getknotp(), c.getknotp() + ns + 1);
    EXPECT_EQ(c.initialize(4, ns, knots.data(), p.data(), type), 0);
    return c;
}

/// The curve's point at t.
inline SpCoord3 pointOn(const SpBezier& c, double t)
{
    SpCoord3 p;
    c.getPointByParam(t, p);
    return p;
}

/// The straight cubic from a to b, inner points at thirds.
inline SpBezier straight(const SpCoord3& a, const SpCoord3& b)
{
    const SpCoord3 d = (b - a) * (1.0 / 3.0);
    const SpCoord3 p1 = a + d, p2 = a + d * 2.0;
    return uniformCurve(4, 1,
                        {a.xcd(), a.ycd(), a.zcd(), p1.xcd(), p1.ycd(), p1.zcd(), p2.xcd(), p2.ycd(), p2.zcd(), b.xcd(),
                         b.ycd(), b.zcd()});
}
