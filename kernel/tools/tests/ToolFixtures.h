// Small fixtures of the geometric tools' tests: held entities, the flat test patch and curves
// from control points.
#pragma once

#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/tests/PatchFixtures.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

#include <vector>

/// The object with one reference taken.
template <class T> T* held(T* object)
{
    object->ref();
    return object;
}

/// The flat patch z = 0 over [0, 10] x [0, 10], u along x and w along y (held).
inline PmBezPatch* flatPatch()
{
    return held(new PmBezPatch(
        patch_fixtures::makePatch(1, 1, [](double u, double w) { return SpCoord3(10 * u, 10 * w, 0); })));
}

/// A curve of nc points per segment through the control points, knots evenly spaced.
inline SpBezier curveOf(int nc, const std::vector<SpCoord3>& pts, int segments = 1)
{
    std::vector<double> xyz, knots;
    for (const SpCoord3& q : pts)
        xyz.insert(xyz.end(), {q.xcd(), q.ycd(), q.zcd()});
    for (int k = 0; k <= segments; ++k)
        knots.push_back(static_cast<double>(k) / segments);
    SpBezier c;
    EXPECT_EQ(c.initialize(nc, segments, knots.data(), xyz.data(), 0), 0);
    return c;
}
