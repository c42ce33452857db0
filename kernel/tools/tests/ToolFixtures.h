// Small fixtures of the geometric tools' tests: held entities, the flat test patch and curves
// from control points.
#pragma once

#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

#include <vector>

/// The object with one reference taken.
template <class T>
T* held(T* object) {
    object->ref();
    return object;
}

/// The flat bilinear patch z = 0 over [0, 10] x [0, 10], u along x and w along y (held).
inline PmBezPatch* flatPatch() {
    const double points[] = {0, 0, 0, 0, 10, 0, 10, 0, 0, 10, 10, 0};
    const double knots[] = {0.0, 1.0};
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    SpBezPatch p;
    EXPECT_EQ(p.initialize(type, navel, 2, 2, points, 1, 1, knots, knots), 0);
    return held(new PmBezPatch(p));
}

/// A curve of nc points per segment through the control points, knots evenly spaced.
inline SpBezier curveOf(int nc, const std::vector<SpCoord3>& pts, int segments = 1) {
    std::vector<double> xyz, knots;
    for (const SpCoord3& q : pts) xyz.insert(xyz.end(), {q.xcd(), q.ycd(), q.zcd()});
    for (int k = 0; k <= segments; ++k) knots.push_back(static_cast<double>(k) / segments);
    SpBezier c;
    EXPECT_EQ(c.initialize(nc, segments, knots.data(), xyz.data(), 0), 0);
    return c;
}
