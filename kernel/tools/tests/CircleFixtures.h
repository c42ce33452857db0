// Helpers of the circle-construction tests: the circles a tool found and point comparison.
#pragma once

#include "kernel/model/PmCircle.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtCirGeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

inline std::vector<PmCircle*> circlesOf(GtCirGeom* tool) { return pmListItems<PmCircle>(tool->circleList()); }

/// Centres of the circle entities, ordered by x then y.
inline std::vector<SpCoord3> centresOf(GtCirGeom* tool) {
    std::vector<SpCoord3> out;
    for (PmCircle* c : circlesOf(tool)) out.push_back(c->circleData().corigin());
    std::sort(out.begin(), out.end(), [](const SpCoord3& a, const SpCoord3& b) {
        return a.xcd() != b.xcd() ? a.xcd() < b.xcd() : a.ycd() < b.ycd();
    });
    return out;
}

inline void expectNear(const SpCoord3& a, const SpCoord3& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distance(b), 0.0, tol) << "(" << a.xcd() << ", " << a.ycd() << ", " << a.zcd() << ") vs ("
                                         << b.xcd() << ", " << b.ycd() << ", " << b.zcd() << ")";
}
