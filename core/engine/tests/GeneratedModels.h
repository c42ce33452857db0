// Generated models for the engine tests and the kernel benchmark: height fields, and a
// machined part: a 100 x 100 x 30 mm
// block with a filleted pocket holding a boss with a rounded top edge, a sharp pocket, a step,
// a ramp and vertical walls everywhere between them, tessellated coarsely on the lines where
// its shape changes (long thin triangles, large level faces), tilted by 1e-7 rad and placed
// away from the origin, as parts exported by CAD systems come.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace enginetest {

/// An n x n grid of squares of `step` mm, two triangles each, under z = height(x, y); nine
/// coordinates a triangle.
template <class F> std::vector<double> heightFieldTriangles(int n, double step, F&& height)
{
    std::vector<double> pts;
    pts.reserve(static_cast<std::size_t>(n) * n * 18);
    auto put = [&](int i, int j) {
        const double x = i * step, y = j * step;
        pts.insert(pts.end(), {x, y, height(x, y)});
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            put(i, j), put(i + 1, j), put(i + 1, j + 1);
            put(i, j), put(i + 1, j + 1), put(i, j + 1);
        }
    return pts;
}

namespace machinedpart {

inline bool inRect(double x, double y, double x0, double x1, double y0, double y1)
{
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

/// Distance from (x, y) inside the rectangle to its nearest side.
inline double toSide(double x, double y, double x0, double x1, double y0, double y1)
{
    return std::min({x - x0, x1 - x, y - y0, y1 - y});
}

/// Distance from (x, y) outside the rectangle to it (0 inside).
inline double toRect(double x, double y, double x0, double x1, double y0, double y1)
{
    const double dx = std::max({0.0, x0 - x, x - x1});
    const double dy = std::max({0.0, y0 - y, y - y1});
    return std::sqrt(dx * dx + dy * dy);
}

/// Height of the part's top over (x, y), 0 <= x, y <= 100.
inline double height(double x, double y)
{
    if (inRect(x, y, 15, 45, 15, 70)) {
        if (inRect(x, y, 25, 35, 30, 50)) {
            // The boss, its top edge rounded with radius 2.
            const double d = std::min(toSide(x, y, 25, 35, 30, 50), 2.0);
            return 24.0 + std::sqrt(4.0 - (2.0 - d) * (2.0 - d));
        }
        // The pocket floor, with a fillet of radius 3 along its walls and around the boss.
        const double d = std::min({toSide(x, y, 15, 45, 15, 70), toRect(x, y, 25, 35, 30, 50), 3.0});
        return 21.0 - std::sqrt(9.0 - (3.0 - d) * (3.0 - d));
    }
    if (inRect(x, y, 55, 90, 20, 45))
        return 22.0;
    if (inRect(x, y, 55, 90, 45, 60))
        return 26.0;
    if (inRect(x, y, 55, 90, 65, 90))
        return 30.0 - 5.0 * (x - 55.0) / 35.0;
    return 30.0;
}

/// Grid lines on one axis: the sides of every region and a few samples across each rounding.
inline std::vector<double> lines(const std::vector<double>& sides, const std::vector<std::pair<double, double>>& rounds)
{
    std::vector<double> v = sides;
    for (auto [from, to] : rounds) {
        for (int k = 1; k < 4; ++k)
            v.push_back(from + (to - from) * (1 - std::cos(k * M_PI / 8)));
        v.push_back(to);
    }
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }), v.end());
    return v;
}

} // namespace machinedpart

/// The part's triangles, nine coordinates each: the top as two triangles per grid cell, a
/// vertical wall wherever neighbouring cells meet at different heights, the block's sides and
/// its bottom.
inline std::vector<double> machinedPartTriangles()
{
    using namespace machinedpart;
    const std::vector<double> xs =
        lines({0, 15, 25, 35, 45, 55, 90, 100}, {{15, 18}, {45, 42}, {25, 22}, {35, 38}, {25, 27}, {35, 33}});
    const std::vector<double> ys = lines({0, 15, 20, 30, 45, 50, 60, 65, 70, 90, 100},
                                         {{15, 18}, {70, 67}, {30, 27}, {50, 53}, {30, 32}, {50, 48}});
    // Heights at a cell's corner, taken from inside the cell.
    auto cornerZ = [](double x, double y, double cx, double cy) {
        return height(x + (cx - x) * 1e-9, y + (cy - y) * 1e-9);
    };
    std::vector<double> tris;
    auto tri = [&](const double* a, const double* b, const double* c) {
        tris.insert(tris.end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
    };
    auto quad = [&](const double* a, const double* b, const double* c, const double* d) {
        tri(a, b, c);
        tri(a, c, d);
    };
    for (std::size_t j = 0; j + 1 < ys.size(); ++j)
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
            const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            const double p00[3] = {x0, y0, cornerZ(x0, y0, cx, cy)}, p10[3] = {x1, y0, cornerZ(x1, y0, cx, cy)};
            const double p11[3] = {x1, y1, cornerZ(x1, y1, cx, cy)}, p01[3] = {x0, y1, cornerZ(x0, y1, cx, cy)};
            quad(p00, p10, p11, p01);
            // Walls on the cell's right and upper sides, where the next cell stands apart.
            if (i + 2 < xs.size()) {
                const double nx = (x1 + xs[i + 2]) / 2;
                const double q0[3] = {x1, y0, cornerZ(x1, y0, nx, cy)}, q1[3] = {x1, y1, cornerZ(x1, y1, nx, cy)};
                if (std::fabs(q0[2] - p10[2]) > 1e-9 || std::fabs(q1[2] - p11[2]) > 1e-9)
                    quad(p10, q0, q1, p11);
            }
            if (j + 2 < ys.size()) {
                const double ny = (y1 + ys[j + 2]) / 2;
                const double q0[3] = {x0, y1, cornerZ(x0, y1, cx, ny)}, q1[3] = {x1, y1, cornerZ(x1, y1, cx, ny)};
                if (std::fabs(q0[2] - p01[2]) > 1e-9 || std::fabs(q1[2] - p11[2]) > 1e-9)
                    quad(p01, p11, q1, q0);
            }
        }
    // The block's sides down to 0 and its bottom.
    const double c[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (int k = 0; k < 4; ++k) {
        const double a0[3] = {c[k][0], c[k][1], 0}, b0[3] = {c[(k + 1) % 4][0], c[(k + 1) % 4][1], 0};
        const double a1[3] = {a0[0], a0[1], 30}, b1[3] = {b0[0], b0[1], 30};
        quad(a0, b0, b1, a1);
    }
    const double b[4][3] = {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}};
    quad(b[0], b[1], b[2], b[3]);
    // Tilted by 1e-7 rad about a horizontal axis at 30 degrees, then moved away from the origin.
    const double tilt = 1e-7, ax = std::cos(M_PI / 6), ay = std::sin(M_PI / 6);
    for (std::size_t k = 0; k < tris.size(); k += 3) {
        const double x = tris[k], y = tris[k + 1], z = tris[k + 2];
        tris[k] = x + 240.0;
        tris[k + 1] = y - 130.0;
        tris[k + 2] = z + (ax * y - ay * x) * tilt + 15.0;
    }
    return tris;
}

/// Height of the benchmark part over (x, y), 0 <= x, y <= 100: a 40 mm high part with a
/// rolling top, a round boss, a steep-sided pocket and a ramp.
inline double benchPartHeight(double x, double y)
{
    double z = 18 + 9 * std::sin(0.07 * x) * std::cos(0.05 * y) + 3 * std::sin(0.23 * (x + 0.5 * y));
    const double boss = std::hypot(x - 30, y - 65);
    z += 14 * std::clamp((12 - boss) / 3, 0.0, 1.0);
    const double pocket = std::max(std::fabs(x - 70) - 12, std::fabs(y - 30) - 9);
    z -= 12 * std::clamp((2 - pocket) / 2, 0.0, 1.0);
    z += 0.2 * std::clamp(y - 80, 0.0, 20.0) * (x > 60 ? 1.0 : 0.0);
    return std::clamp(z, 0.0, 40.0);
}

/// The benchmark part as a height field of 224 x 224 squares over 100 x 100 mm: about
/// 100 000 triangles (the roughing and finishing benchmarks use it as well).
inline std::vector<double> benchPartTriangles()
{
    return heightFieldTriangles(224, 100.0 / 224, benchPartHeight);
}

} // namespace enginetest
