// Trimming loops for the surface tests: polygons of straight Bezier edges in (u, w), and a
// flat patch to trim.
#pragma once

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmPCset.h"
#include "kernel/values/SpBezPatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <vector>

namespace kqtest {

using Uw = std::array<double, 2>;

/// One Bezier curve of a single segment through the control points (z 0).
inline PmBezier* uwCurve(const std::vector<Uw>& points)
{
    std::vector<double> flat;
    for (const Uw& p : points)
        flat.insert(flat.end(), {p[0], p[1], 0.0});
    const double knots[2] = {0.0, 1.0};
    const bool closed = points.front() == points.back();
    return new PmBezier(static_cast<int>(points.size()), 1, knots, flat.data(), closed ? 1 : 0);
}

/// A closed polygon loop, one straight curve per edge.
template <class Loop> Loop* polygonLoop(const std::vector<Uw>& corners)
{
    auto* loop = new Loop();
    for (size_t i = 0; i < corners.size(); ++i)
        loop->addPCurve(uwCurve({corners[i], corners[(i + 1) % corners.size()]}));
    return loop;
}

/// The square [a, b]², counter-clockwise unless asked otherwise.
inline std::vector<Uw> square(double a, double b, bool counterClockwise = true)
{
    std::vector<Uw> s = {{a, a}, {b, a}, {b, b}, {a, b}};
    if (!counterClockwise)
        std::reverse(s.begin(), s.end());
    return s;
}

/// A face of the unit square with the square hole [lo, hi]².
inline PmFace* ringFace(double lo, double hi)
{
    auto* face = new PmFace();
    face->addPCurve(polygonLoop<PmLoop>(square(0, 1)));
    face->addPCurve(polygonLoop<PmLoop>(square(lo, hi, false)));
    return face;
}

/// One flat bicubic patch over [0, side]² (z 0).
inline SpBezPatch flatPatch(double side)
{
    std::vector<double> cv;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            cv.insert(cv.end(), {side * a / 3.0, side * b / 3.0, 0.0});
    const double knots[2] = {0.0, 1.0};
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    SpBezPatch p;
    EXPECT_EQ(p.initialize(type, navel, 4, 4, cv.data(), 1, 1, knots, knots), 0);
    return p;
}

} // namespace kqtest
