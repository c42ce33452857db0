// Helpers of the circle-construction tests: the circles a tool found and point comparison.
#pragma once

#include "kernel/model/PmCircle.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtCirGeom.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

inline std::vector<PmCircle*> circlesOf(GtCirGeom* tool)
{
    return pmListItems<PmCircle>(tool->circleList());
}

/// Centres of the circle entities, ordered by x then y.
inline std::vector<SpCoord3> centresOf(GtCirGeom* tool)
{
    std::vector<SpCoord3> out;
    for (PmCircle* c : circlesOf(tool))
        out.push_back(c->circleData().corigin());
    std::sort(out.begin(), out.end(), [](const SpCoord3& a, const SpCoord3& b) {
        return a.xcd() != b.xcd() ? a.xcd() < b.xcd() : a.ycd() < b.ycd();
    });
    return out;
}

inline void expectNear(const SpCoord3& a, const SpCoord3& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.distance(b), 0.0, tol) << "(" << a.xcd() << ", " << a.ycd() << ", " << a.zcd() << ") vs (" << b.xcd()
                                         << ", " << b.ycd() << ", " << b.zcd() << ")";
}

/// A random planar input of the oracle tests.
struct Shape {
    char kind; // 'p' point, 'l' line through (a, b) at angle c, 'c' circle (a, b) radius c
    double a, b, c;

    /// A shape of the kind at random within [-4, 4]; radii 0.5 to 3.
    static Shape random(char kind, std::mt19937& rng)
    {
        std::uniform_real_distribution<double> pos(-4, 4), ang(0, 3.14159), rad(0.5, 3);
        const double a = pos(rng), b = pos(rng);
        return Shape{kind, a, b, kind == 'l' ? ang(rng) : kind == 'c' ? rad(rng) : 0.0};
    }
};

/// The entity of a shape (held); lines run 100 to either side.
inline PmGeom* entityOf(const Shape& s)
{
    switch (s.kind) {
    case 'p':
        return held(new PmPoint(SpCoord3(s.a, s.b, 0)));
    case 'l': {
        const SpCoord3 d(std::cos(s.c) * 100, std::sin(s.c) * 100, 0);
        const SpCoord3 p(s.a, s.b, 0);
        return held(new PmLine(p - d, p + d));
    }
    default:
        return held(new PmCircle(SpCoord3(s.a, s.b, 0), s.c, SpCoord3(0, 0, 1)));
    }
}
