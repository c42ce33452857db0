// An independent exact tool drop, for checking the engine's contact heights: the engine tests
// and the kernel benchmark compare against it. It shares no code with the engine; it reads the
// corners of a shape's faces and nothing else.
#pragma once

#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace enginetest {

constexpr double kNoDrop = -1e9;

/// Height of a tool's reference point above a point it touches at the horizontal distance
/// pMm from its axis: r on the flat bottom (radius rb), then down the corner arc of radius r.
inline double toolRise(double rb, double r, double pMm)
{
    if (pMm <= rb)
        return r;
    const double t = pMm - rb;
    return std::sqrt(std::max(0.0, r * r - t * t));
}

/// The highest value of a function concave on [lo, hi]: a golden-section search down to the
/// last bits of t (0.618^80 < 1e-16).
template <class F> double goldenMax(F&& h, double lo, double hi)
{
    constexpr double kInvPhi = 0.6180339887498949;
    double m1 = hi - kInvPhi * (hi - lo), m2 = lo + kInvPhi * (hi - lo);
    double h1 = h(m1), h2 = h(m2);
    for (int i = 0; i < 80; ++i) {
        if (h1 < h2) {
            lo = m1, m1 = m2, h1 = h2;
            m2 = lo + kInvPhi * (hi - lo), h2 = h(m2);
        } else {
            hi = m2, m2 = m1, h2 = h1;
            m1 = hi - kInvPhi * (hi - lo), h1 = h(m1);
        }
    }
    return std::max({h(lo), h(hi), h1, h2});
}

/// Reference-point height of a tool with flat radius rb and corner radius r (a ball: rb = 0;
/// a flat end: r = 0) standing over (qx, qy) on one triangle (corners x, y, z in `tri`), or
/// kNoDrop when the tool cannot touch it. The highest of three kinds of contact:
/// - a corner: its height plus the tool's rise at its distance;
/// - a side: over the side's points within reach the height is z(t) + rise(|P(t) - q|), z
///   linear and rise concave and falling in a distance convex in t, so the function is concave:
///   its highest point has a closed form for a ball and a flat end, and a golden-section
///   search finds it for a corner radius;
/// - the interior: the corner circle's centre C = (q - rb u, h), u the plane's downhill unit
///   direction, stands r off the plane and touches it at C - r n, which must lie inside.
/// Above `floor` only: a side that cannot hold the tool above it (its chord's higher end plus
/// the tool's rise at the side's distance from the axis) is not searched, and a result at or
/// under the floor only says that the drop lies there.
inline double dropOnTriangle(const double* tri, double rb, double r, double qx, double qy, double floor = kNoDrop)
{
    const double reach = rb + r;
    double best = kNoDrop;
    for (int k = 0; k < 3; ++k) {
        const double* a = tri + 3 * k;
        const double* b = tri + 3 * ((k + 1) % 3);
        const double pa = std::sqrt((a[0] - qx) * (a[0] - qx) + (a[1] - qy) * (a[1] - qy));
        if (pa <= reach)
            best = std::max(best, a[2] + toolRise(rb, r, pa));
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        const double A = dx * dx + dy * dy;
        if (A == 0.0)
            continue;
        // The side's points within reach: |a + t (b - a) - q| <= reach.
        const double B = 2 * ((a[0] - qx) * dx + (a[1] - qy) * dy);
        const double C = (a[0] - qx) * (a[0] - qx) + (a[1] - qy) * (a[1] - qy) - reach * reach;
        const double disc = B * B - 4 * A * C;
        if (disc < 0)
            continue;
        double lo = std::max(0.0, (-B - std::sqrt(disc)) / (2 * A));
        double hi = std::min(1.0, (-B + std::sqrt(disc)) / (2 * A));
        if (lo > hi)
            continue;
        if (floor > kNoDrop) {
            // Along the side the distance from the axis is at least the line's, where the rise is
            // highest.
            const double tf = -B / (2 * A);
            const double w = std::sqrt(std::max(0.0, C + reach * reach - A * tf * tf));
            const double zHi = a[2] + (b[2] > a[2] ? hi : lo) * (b[2] - a[2]);
            if (zHi + toolRise(rb, r, std::min(reach, w)) + 1e-9 <= std::max(best, floor))
                continue;
        }
        auto h = [&](double t) {
            const double px = a[0] + t * dx - qx, py = a[1] + t * dy - qy;
            // Within the chord by construction: a distance past the reach is rounding.
            const double p = std::min(reach, std::sqrt(px * px + py * py));
            return a[2] + t * (b[2] - a[2]) + toolRise(rb, r, p);
        };
        if (r == 0.0) {
            // A flat end: the height is linear along the side, highest at an end of the chord.
            best = std::max({best, h(lo), h(hi)});
            continue;
        }
        if (rb == 0.0) {
            // A ball: with tau = t - tf (tf the foot of q) and S^2 = r^2 - w^2 (w the distance
            // from the line), h = z(t) + sqrt(S^2 - A tau^2) peaks where
            // A tau = dz sqrt(S^2 - A tau^2), tau = dz S / sqrt(A (A + dz^2)); being concave,
            // it peaks at the nearer end of the chord when that lies outside.
            const double dz = b[2] - a[2];
            const double tf = -B / (2 * A);
            const double w2 = std::max(0.0, C + reach * reach - A * tf * tf);
            const double S = std::sqrt(std::max(0.0, r * r - w2));
            const double t = std::clamp(tf + dz * S / std::sqrt(A * (A + dz * dz)), lo, hi);
            best = std::max(best, h(t));
            continue;
        }
        // A corner radius: a golden-section search.
        best = std::max(best, goldenMax(h, lo, hi));
    }
    const double* p0 = tri;
    const double* p1 = tri + 3;
    const double* p2 = tri + 6;
    const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double area2 = n[2]; // twice the XY area, signed by the corners' turn
    if (len == 0.0 || n[2] == 0.0)
        return best;
    for (double& c : n)
        c = (area2 < 0 ? -c : c) / len;
    const double nxy = std::sqrt(n[0] * n[0] + n[1] * n[1]);
    const double ux = nxy > 0 ? n[0] / nxy : 0.0, uy = nxy > 0 ? n[1] / nxy : 0.0;
    const double cx = qx - rb * ux, cy = qy - rb * uy;
    // n . (C - p0) = r
    const double h = p0[2] + (r - n[0] * (cx - p0[0]) - n[1] * (cy - p0[1])) / n[2];
    const double px = cx - r * n[0], py = cy - r * n[1];
    const double sgn = area2 < 0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k) {
        const double* a = tri + 3 * k;
        const double* b = tri + 3 * ((k + 1) % 3);
        if (sgn * ((b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0])) < 0)
            return best; // outside: a side or a corner gives the contact
    }
    return std::max(best, h);
}

/// A tool whose side widens above its tip along a cone: flat radius rb, corner radius r, the
/// cone's half angle from the axis (rad) and the cone's top above the tool's tip. Angle 0 is the
/// plain tool of rb and r. The reference point is the corner's centre, r above the tip.
struct TaperedTool {
    const double rb, r, angle, top;

    TaperedTool(double flatRadius, double cornerRadius, double angleRad, double topAboveTip) :
        rb(flatRadius), r(cornerRadius), angle(angleRad), top(topAboveTip), m_sin(std::sin(angle)),
        m_tan(std::tan(angle)), m_tangent(rb + r * std::cos(angle)),
        m_reach(m_tangent + (angle > 0 ? (r * m_sin + top - r) * m_tan : 0.0))
    {
    }
    /// Where the cone meets the corner arc (or the flat's rim), and the cone's top circle.
    double tangentRadius() const { return m_tangent; }
    double reach() const { return m_reach; }
    double tanAngle() const { return m_tan; }
    /// Height of the reference point over a point the tool touches at the horizontal distance
    /// p (at most the reach) from its axis.
    double rise(double p) const
    {
        if (p <= rb)
            return r;
        if (p <= m_tangent)
            return std::sqrt(std::max(0.0, r * r - (p - rb) * (p - rb)));
        return r * m_sin - (p - m_tangent) / m_tan;
    }
    /// The distance from the axis at which a plane that rises by `slope` a unit touches the
    /// tool: where the side falls away as steeply (the cone's top circle where the plane is
    /// steeper than the cone).
    double contactRadius(double slope) const
    {
        if (slope <= 0)
            return 0;
        if (angle > 0 && slope * m_tan >= 1)
            return m_reach;
        return r > 0 ? rb + r * slope / std::sqrt(1 + slope * slope) : rb;
    }

private:
    double m_sin, m_tan, m_tangent, m_reach;
};

/// Reference-point height of a tapered tool standing over (qx, qy) on one triangle, or kNoDrop
/// when it cannot touch it. The height over a point q of the triangle within reach is z(q) +
/// rise(|q - c|): rise is concave and falling in a distance convex along a line, so the height
/// is concave over the triangle. The highest of: a corner; each side, by a golden-section
/// search along its chord within reach; the interior, where the plane's uphill line from the
/// axis meets the tool's side at the plane's slope. Above `floor` only, as dropOnTriangle.
inline double dropTaperedOnTriangle(const double* tri, const TaperedTool& tool, double qx, double qy,
                                    double floor = kNoDrop)
{
    const double reach = tool.reach();
    double best = kNoDrop;
    for (int k = 0; k < 3; ++k) {
        const double* a = tri + 3 * k;
        const double* b = tri + 3 * ((k + 1) % 3);
        const double pa = std::sqrt((a[0] - qx) * (a[0] - qx) + (a[1] - qy) * (a[1] - qy));
        if (pa <= reach)
            best = std::max(best, a[2] + tool.rise(pa));
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        const double A = dx * dx + dy * dy;
        if (A == 0.0 || std::max(a[2], b[2]) + tool.r <= std::max(best, floor))
            continue;
        const double B = 2 * ((a[0] - qx) * dx + (a[1] - qy) * dy);
        const double C = (a[0] - qx) * (a[0] - qx) + (a[1] - qy) * (a[1] - qy) - reach * reach;
        const double disc = B * B - 4 * A * C;
        if (disc < 0)
            continue;
        double lo = std::max(0.0, (-B - std::sqrt(disc)) / (2 * A));
        double hi = std::min(1.0, (-B + std::sqrt(disc)) / (2 * A));
        if (lo > hi)
            continue;
        if (floor > kNoDrop) {
            const double tf = -B / (2 * A);
            const double w = std::sqrt(std::max(0.0, C + reach * reach - A * tf * tf));
            const double zHi = a[2] + (b[2] > a[2] ? hi : lo) * (b[2] - a[2]);
            if (zHi + tool.rise(std::min(reach, w)) + 1e-9 <= std::max(best, floor))
                continue;
        }
        auto h = [&](double t) {
            const double px = a[0] + t * dx - qx, py = a[1] + t * dy - qy;
            return a[2] + t * (b[2] - a[2]) + tool.rise(std::min(reach, std::sqrt(px * px + py * py)));
        };
        best = std::max({best, h(lo), h(hi)});
        // The highest point is where the slope changes sign: inside one piece of the tool's
        // side (flat, arc or cone) or where two pieces meet. With tau = t - tf (tf the foot of
        // q) the distance is sqrt(A tau^2 + w^2): the pieces meet where it crosses rb or the
        // tangent radius, and each piece's own top has a closed form (the arc's only for a
        // ball: a corner beside a flat is searched).
        const double dz = b[2] - a[2];
        const double tf = -B / (2 * A);
        const double w2 = std::max(0.0, C + reach * reach - A * tf * tf);
        double taus[7] = {0.0};
        int n = 1;
        for (const double radius : {tool.rb, tool.tangentRadius()})
            if (radius * radius >= w2) {
                const double tau = std::sqrt((radius * radius - w2) / A);
                taus[n++] = tau, taus[n++] = -tau;
            }
        const double tanA = tool.tanAngle();
        if (A > dz * dz * tanA * tanA)
            taus[n++] = dz * tanA * std::sqrt(w2) / std::sqrt(A * (A - dz * dz * tanA * tanA));
        if (tool.rb == 0.0 && tool.r * tool.r > w2)
            taus[n++] = dz * std::sqrt(tool.r * tool.r - w2) / std::sqrt(A * (A + dz * dz));
        for (int i = 0; i < n; ++i)
            best = std::max(best, h(std::clamp(tf + taus[i], lo, hi)));
        if (tool.rb == 0.0 || tool.r == 0.0)
            continue;
        best = std::max(best, goldenMax(h, lo, hi));
    }
    const double* p0 = tri;
    const double e1[3] = {tri[3] - p0[0], tri[4] - p0[1], tri[5] - p0[2]};
    const double e2[3] = {tri[6] - p0[0], tri[7] - p0[1], tri[8] - p0[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    if (n[2] == 0.0)
        return best;
    // z = p0.z + gx (x - p0.x) + gy (y - p0.y); the contact lies uphill of the axis.
    const double gx = -n[0] / n[2], gy = -n[1] / n[2];
    const double slope = std::sqrt(gx * gx + gy * gy);
    const double p = tool.contactRadius(slope);
    const double px = qx + (slope > 0 ? p * gx / slope : 0.0), py = qy + (slope > 0 ? p * gy / slope : 0.0);
    const double sgn = n[2] < 0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k) {
        const double* a = tri + 3 * k;
        const double* b = tri + 3 * ((k + 1) % 3);
        if (sgn * ((b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0])) < 0)
            return best;
    }
    return std::max(best, p0[2] + gx * (px - p0[0]) + gy * (py - p0[1]) + tool.rise(p));
}

/// The highest drop over plain triangles (nine coordinates each).
inline double dropOnTriangles(const std::vector<double>& tris, double rb, double r, double qx, double qy)
{
    double best = kNoDrop;
    for (std::size_t k = 0; k + 9 <= tris.size(); k += 9)
        best = std::max(best, dropOnTriangle(&tris[k], rb, r, qx, qy));
    return best;
}

/// The triangles (nine coordinates each) by the cells of a square grid that a tool of `reach`
/// over the cell can touch, highest first. Refers to the triangles, which must outlive it.
class TriangleCells {
public:
    TriangleCells(const std::vector<double>& tris, double reach, double cell) : m_cell(cell)
    {
        for (std::size_t k = 0; k + 9 <= tris.size(); k += 9) {
            const auto [x0, x1] = std::minmax({tris[k], tris[k + 3], tris[k + 6]});
            const auto [y0, y1] = std::minmax({tris[k + 1], tris[k + 4], tris[k + 7]});
            const double top = std::max({tris[k + 2], tris[k + 5], tris[k + 8]});
            for (long i = index(x0 - reach); i <= index(x1 + reach); ++i)
                for (long j = index(y0 - reach); j <= index(y1 + reach); ++j)
                    m_cells[{i, j}].push_back({top, &tris[k]});
        }
        for (auto& [key, list] : m_cells)
            std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.top > b.top; });
    }
    /// The highest exact drop of a tapered tool over (x, y) that lies above z, or z when none
    /// does; the cells must have been filed with the tool's reach.
    double dropAbove(const TaperedTool& tool, double x, double y, double z) const
    {
        const auto it = m_cells.find({index(x), index(y)});
        if (it == m_cells.end())
            return z;
        double best = z;
        for (const Entry& e : it->second) {
            if (e.top + tool.r <= best)
                break;
            best = std::max(best, tool.angle > 0 ? dropTaperedOnTriangle(e.tri, tool, x, y, best)
                                                 : dropOnTriangle(e.tri, tool.rb, tool.r, x, y, best));
        }
        return best;
    }
    /// The highest exact drop over (x, y) that lies above z, or z when none does.
    double dropAbove(double rb, double r, double x, double y, double z) const
    {
        const auto it = m_cells.find({index(x), index(y)});
        if (it == m_cells.end())
            return z;
        double best = z;
        for (const Entry& e : it->second) {
            if (e.top + r <= best)
                break; // the tool stands at most r above a triangle's highest corner
            best = std::max(best, dropOnTriangle(e.tri, rb, r, x, y, best));
        }
        return best;
    }

private:
    struct Entry {
        double top;
        const double* tri;
    };
    long index(double v) const { return static_cast<long>(std::floor(v / m_cell)); }
    double m_cell;
    std::map<std::pair<long, long>, std::vector<Entry>> m_cells;
};

/// The corners of every face of a shape, nine coordinates a face.
inline std::vector<double> shapeTriangles(const IofTargetShape& shape)
{
    std::vector<double> tris;
    for (const IofMeshChunk* c = shape.m_pMeshList; c; c = c->next)
        for (int m = 0; m < c->count; ++m)
            for (const IofFaceBlock* b = c->meshes[m].firstFace; b; b = b->next)
                for (int i = 0; i < b->count; ++i)
                    for (const IofVertex* v : b->items[i].vertex)
                        tris.insert(tris.end(), {v->x, v->y, v->z});
    return tris;
}

/// The exact drop over every face of the shape, no grid.
inline double bruteForceDrop(const IofTargetShape& shape, double rb, double r, double qx, double qy)
{
    double best = kNoDrop;
    const double reach = rb + r;
    for (const IofMeshChunk* c = shape.m_pMeshList; c; c = c->next)
        for (int m = 0; m < c->count; ++m)
            for (const IofFaceBlock* b = c->meshes[m].firstFace; b; b = b->next)
                for (int i = 0; i < b->count; ++i) {
                    const IofFace& f = b->items[i];
                    double tri[9];
                    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
                    for (int k = 0; k < 3; ++k) {
                        tri[3 * k] = f.vertex[k]->x;
                        tri[3 * k + 1] = f.vertex[k]->y;
                        tri[3 * k + 2] = f.vertex[k]->z;
                        x0 = std::min(x0, tri[3 * k]), x1 = std::max(x1, tri[3 * k]);
                        y0 = std::min(y0, tri[3 * k + 1]), y1 = std::max(y1, tri[3 * k + 1]);
                    }
                    if (x0 > qx + reach || x1 < qx - reach || y0 > qy + reach || y1 < qy - reach)
                        continue;
                    best = std::max(best, dropOnTriangle(tri, rb, r, qx, qy));
                }
    return best;
}

/// Binds `z` to the shape and the tool over a block of nx by ny dots from (x0, y0), the shape's
/// whole height; the figure query's status.
inline int bindBlock(IofZmap& z, IofTargetShape& shape, IofBasePolygon& poly, double x0, double y0, int nx, int ny,
                     double pitch)
{
    z.SetTargetTool(&shape, &poly);
    z.m_dPitch = pitch;
    z.m_nDotX = nx;
    z.m_nDotY = ny;
    const double c1[3] = {x0, y0, shape.m_box[2]};
    const double c2[3] = {x0 + (nx - 1) * pitch, y0 + (ny - 1) * pitch, shape.m_box[5]};
    return z.SetTargetFig(c1, c2, true);
}

} // namespace enginetest
