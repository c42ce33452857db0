// Generated outlines for the contour library's property tests and benchmark: stars, combs,
// rings, random star-shaped polygons and outlines with arcs, each from a fixed seed.
#pragma once

#include "core/engine/contour/ContourTypes.h"
#include "core/engine/contour/tests/ContourTestShapes.h"

#include <cmath>
#include <random>
#include <vector>

namespace contour::test {

/// Star of `points` tips between radii r1 and r2 about c, counter-clockwise.
inline std::vector<Pnt> StarPoints(int points, double r1, double r2, Pnt c = {}, double turn = 0.0)
{
    std::vector<Pnt> p;
    for (int i = 0; i < 2 * points; ++i) {
        double a = turn + kPi * i / points;
        double r = i % 2 == 0 ? r2 : r1;
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return p;
}

/// Random star-shaped polygon of n vertices: radii in [r0, r1] at increasing angles.
inline std::vector<Pnt> RandomPoints(int n, double r0, double r1, unsigned seed, Pnt c = {})
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(r0, r1), jitter(-0.3, 0.3);
    std::vector<Pnt> p;
    for (int i = 0; i < n; ++i) {
        double a = kTwoPi * (i + 0.5 + jitter(rng)) / n;
        double r = radius(rng);
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return p;
}

/// A comb: a bar of `teeth` teeth of width w separated by slots of width s, depth h.
inline std::vector<Pnt> CombPoints(int teeth, double w, double s, double h)
{
    std::vector<Pnt> p{{0, 0}};
    double x = 0.0;
    double len = teeth * w + (teeth - 1) * s;
    p.push_back({len, 0});
    x = len;
    for (int t = teeth - 1; t >= 0; --t) {
        double right = t * (w + s) + w, left = t * (w + s);
        p.push_back({right, h + 2.0});
        p.push_back({left, h + 2.0});
        if (t > 0) {
            p.push_back({left, 2.0});
            p.push_back({left - s, 2.0});
        }
    }
    (void)x;
    return p;
}

/// Regular polygon of n sides: a circle made of lines; clockwise when `cw`.
inline std::vector<Pnt> CirclePoints(int n, double r, Pnt c = {}, bool cw = false)
{
    std::vector<Pnt> p;
    for (int i = 0; i < n; ++i) {
        double a = kTwoPi * i / n * (cw ? -1.0 : 1.0);
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return p;
}

/// Rounded rectangle, counter-clockwise: four lines and four quarter arcs of radius r.
inline Shape RoundedRect(double x0, double y0, double x1, double y1, double r)
{
    Shape s;
    auto line = [&](Pnt a, Pnt b) {
        s.kinds.push_back(kKindLine);
        s.elems.push_back(ContElem::Line(a, b));
    };
    auto arc = [&](Pnt c, double a0) {
        s.kinds.push_back(kKindArc);
        s.elems.push_back(
            ContElem::Arc(c, r, a0, a0 + kHalfPi > kTwoPi - 1e-12 ? a0 + kHalfPi - kTwoPi : a0 + kHalfPi));
    };
    line({x0 + r, y0}, {x1 - r, y0});
    arc({x1 - r, y0 + r}, 3 * kHalfPi);
    line({x1, y0 + r}, {x1, y1 - r});
    arc({x1 - r, y1 - r}, 0.0);
    line({x1 - r, y1}, {x0 + r, y1});
    arc({x0 + r, y1 - r}, kHalfPi);
    line({x0, y1 - r}, {x0, y0 + r});
    arc({x0 + r, y0 + r}, kPi);
    return s;
}

} // namespace contour::test
