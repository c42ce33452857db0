// The exact check of a rotary path in 3D: X, H and A moved linearly between the points of every
// move, as a 4-axis machine moves them, the ball's centre at (X, (H + r) sin A, (H + r) cos A),
// and its distance from the nearest triangle of the model every 0.05 mm of its travel. A ball
// of radius r leaving the allowance a stands at least r + a from the mesh; how far it comes
// nearer is how far it goes into the allowance (into the model when a is 0).
#pragma once

#include "core/engine/tests/BruteForceDrop.h"
#include "core/model/TAVTriModel.h"
#include "math/TPMCLPath.h"

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rotarytest {

/// Distances from the triangles of a model, through a grid of cells of the triangles' boxes.
class MeshDistance {
public:
    MeshDistance(const TAVTriModel& model, double cellMm) : m_cell(cellMm)
    {
        for (int s = 0; s < model.GetSurfaceNumber(); ++s)
            for (const TPMTriangle& t : model.GetSurface(s).GetTriangles())
                m_tris.push_back({t.GetVtx(0), t.GetVtx(1), t.GetVtx(2)});
        for (std::size_t i = 0; i < m_tris.size(); ++i) {
            TPMVec3D lo = m_tris[i][0], hi = m_tris[i][0];
            for (const TPMVec3D& v : m_tris[i])
                for (int k = 0; k < 3; ++k)
                    lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
            for (long x = cellOf(lo.x); x <= cellOf(hi.x); ++x)
                for (long y = cellOf(lo.y); y <= cellOf(hi.y); ++y)
                    for (long z = cellOf(lo.z); z <= cellOf(hi.z); ++z)
                        m_cells[key(x, y, z)].push_back(static_cast<int>(i));
        }
    }

    /// The distance of p from the mesh, or `reach` when no triangle is nearer.
    [[nodiscard]] double within(const TPMVec3D& p, double reach) const
    {
        double best2 = reach * reach;
        for (long x = cellOf(p.x - reach); x <= cellOf(p.x + reach); ++x)
            for (long y = cellOf(p.y - reach); y <= cellOf(p.y + reach); ++y)
                for (long z = cellOf(p.z - reach); z <= cellOf(p.z + reach); ++z) {
                    const auto it = m_cells.find(key(x, y, z));
                    if (it == m_cells.end())
                        continue;
                    for (const int i : it->second)
                        best2 = std::min(best2, distance2(p, m_tris[static_cast<std::size_t>(i)]));
                }
        return std::sqrt(best2);
    }

private:
    using Tri = std::array<TPMVec3D, 3>;

    [[nodiscard]] long cellOf(double v) const { return static_cast<long>(std::floor(v / m_cell)); }
    static long long key(long x, long y, long z)
    {
        return ((static_cast<long long>(x) & 0x1fffff) << 42) | ((static_cast<long long>(y) & 0x1fffff) << 21) |
               (static_cast<long long>(z) & 0x1fffff);
    }

    // The squared distance of p from the triangle (the closest point by its Voronoi regions).
    static double distance2(const TPMVec3D& p, const Tri& t)
    {
        const TPMVec3D &a = t[0], &b = t[1], &c = t[2];
        const TPMVec3D ab = b - a, ac = c - a, ap = p - a;
        const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
        TPMVec3D q;
        if (d1 <= 0 && d2 <= 0) {
            q = a;
        } else {
            const TPMVec3D bp = p - b;
            const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
            const TPMVec3D cp = p - c;
            const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
            const double vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
            if (d3 >= 0 && d4 <= d3)
                q = b;
            else if (vc <= 0 && d1 >= 0 && d3 <= 0)
                q = a + ab * (d1 / (d1 - d3));
            else if (d6 >= 0 && d5 <= d6)
                q = c;
            else if (vb <= 0 && d2 >= 0 && d6 <= 0)
                q = a + ac * (d2 / (d2 - d6));
            else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
                q = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
            else {
                const double sum = va + vb + vc;
                if (!(std::fabs(sum) > 0))
                    q = a; // a degenerate triangle: its corner stands for it
                else
                    q = a + ab * (vb / sum) + ac * (vc / sum);
            }
        }
        return (p - q).Length2();
    }

    double m_cell;
    std::vector<Tri> m_tris;
    std::unordered_map<long long, std::vector<int>> m_cells;
};

struct RotaryJudgement {
    long samples = 0;
    long beyond = 0;    ///< samples nearer the mesh than the ball and the allowance less the bound
    double deepest = 0; ///< the most any sample goes into the allowance
    TPMVec3D deepestAt; ///< (X, H, A) there
    [[nodiscard]] bool ok() const { return beyond == 0; }
};

inline std::ostream& operator<<(std::ostream& out, const RotaryJudgement& j)
{
    return out << j.samples << " samples, " << j.beyond << " beyond the bound, deepest " << j.deepest << " at (X "
               << j.deepestAt.x << ", H " << j.deepestAt.y << ", A " << j.deepestAt.z << ")";
}

/// The centre of a ball of radius `radius` whose tip is at the 4-axis point p.
inline TPMVec3D ballCentre(const TPMVec3D& p, double radius)
{
    const double r = p.y + radius;
    return TPMVec3D(p.x, r * std::sin(p.z), r * std::cos(p.z));
}

/// Judges every move of `path` (the moves from one element's last point to the next element's
/// first included) for a ball of radius `radius` that should keep `allowanceMm` from the mesh,
/// `boundMm` being how much less it may keep.
inline RotaryJudgement judgeRotaryPath(const TPMCLPath& path, const MeshDistance& mesh, double radius,
                                       double allowanceMm, double boundMm, double stepMm = 0.05)
{
    struct Move {
        TPMVec3D a, b;
        bool first;
    };
    std::vector<Move> moves;
    bool havePrevious = false;
    TPMVec3D previous;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        for (int k = 0; k < e.GetSize(); ++k) {
            const TPMVec3D b = e.GetPoint(k);
            moves.push_back({havePrevious ? previous : b, b, !havePrevious});
            havePrevious = true;
            previous = b;
        }
    }
    const double keep = radius + allowanceMm;
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<RotaryJudgement> parts(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            RotaryJudgement& part = parts[t];
            const auto sample = [&](const TPMVec3D& p) {
                ++part.samples;
                const double in = keep - mesh.within(ballCentre(p, radius), keep);
                if (in > boundMm + 2e-4) // single-precision file values
                    ++part.beyond;
                if (in > part.deepest)
                    part.deepest = in, part.deepestAt = p;
            };
            for (std::size_t m = t; m < moves.size(); m += threads) {
                const Move& mv = moves[m];
                if (mv.first) {
                    sample(mv.b);
                    continue;
                }
                const TPMVec3D d = mv.b - mv.a;
                const double around = (std::max(mv.a.y, mv.b.y) + radius) * std::fabs(d.z);
                const double travel = std::sqrt(d.x * d.x + d.y * d.y + around * around);
                const int n = std::max(1, static_cast<int>(std::ceil(travel / stepMm)));
                for (int s = 1; s <= n; ++s)
                    sample(mv.a + d * (static_cast<double>(s) / n));
            }
        });
    for (std::thread& w : workers)
        w.join();
    RotaryJudgement j;
    for (const RotaryJudgement& part : parts) {
        j.samples += part.samples;
        j.beyond += part.beyond;
        if (part.deepest > j.deepest)
            j.deepest = part.deepest, j.deepestAt = part.deepestAt;
    }
    return j;
}

/// The triangles of a model by slabs of X, for dropping a tool that points at the X axis: at a
/// 4-axis point (X, H, A) the model turned by -A about X has the tool standing upright over
/// (X, 0) with its tip at height H.
class TurnedDrop {
public:
    TurnedDrop(const TAVTriModel& model, double slabMm) : m_slab(slabMm)
    {
        for (int s = 0; s < model.GetSurfaceNumber(); ++s)
            for (const TPMTriangle& t : model.GetSurface(s).GetTriangles()) {
                std::array<double, 9> tri{};
                double lo = t.GetVtx(0).x, hi = lo;
                for (int k = 0; k < 3; ++k) {
                    const TPMVec3D v = t.GetVtx(k);
                    tri[3 * k] = v.x, tri[3 * k + 1] = v.y, tri[3 * k + 2] = v.z;
                    lo = std::min(lo, v.x), hi = std::max(hi, v.x);
                }
                const std::size_t i = m_tris.size();
                m_tris.push_back(tri);
                for (long k = slabOf(lo); k <= slabOf(hi); ++k)
                    m_slabs[k].push_back(i);
            }
    }

    /// The highest exact drop of `tool` (reference point as BruteForceDrop's) over (x, 0) on the
    /// model turned by -angleRad, or kNoDrop.
    [[nodiscard]] double drop(const enginetest::TaperedTool& tool, double x, double angleRad) const
    {
        const double reach = tool.reach(), c = std::cos(angleRad), s = std::sin(angleRad);
        double best = enginetest::kNoDrop;
        for (long k = slabOf(x - reach); k <= slabOf(x + reach); ++k) {
            const auto it = m_slabs.find(k);
            if (it == m_slabs.end())
                continue;
            for (const std::size_t i : it->second) {
                // A triangle across slabs is met once a slab; the drop is the same each time.
                const std::array<double, 9>& t = m_tris[i];
                double turned[9];
                double yLo = HUGE_VAL, yHi = -HUGE_VAL, xLo = HUGE_VAL, xHi = -HUGE_VAL, zHi = -HUGE_VAL;
                for (int v = 0; v < 3; ++v) {
                    const double y = t[3 * v + 1], z = t[3 * v + 2];
                    turned[3 * v] = t[3 * v];
                    turned[3 * v + 1] = y * c - z * s;
                    turned[3 * v + 2] = y * s + z * c;
                    yLo = std::min(yLo, turned[3 * v + 1]), yHi = std::max(yHi, turned[3 * v + 1]);
                    xLo = std::min(xLo, turned[3 * v]), xHi = std::max(xHi, turned[3 * v]);
                    zHi = std::max(zHi, turned[3 * v + 2]);
                }
                if (yLo > reach || yHi < -reach || xLo > x + reach || xHi < x - reach || zHi + tool.r <= best)
                    continue;
                best = std::max(best, tool.angle > 0 ? enginetest::dropTaperedOnTriangle(turned, tool, x, 0.0)
                                                     : enginetest::dropOnTriangle(turned, tool.rb, tool.r, x, 0.0));
            }
        }
        return best;
    }

private:
    [[nodiscard]] long slabOf(double x) const { return static_cast<long>(std::floor(x / m_slab)); }

    double m_slab;
    std::vector<std::array<double, 9>> m_tris;
    std::map<long, std::vector<std::size_t>> m_slabs;
};

/// judgeRotaryPath for a conical tool (a flat tip under a cone, no corner) pointing at the axis:
/// at every sample the cone grown by the allowance less the bound (shrunk when that is below 0:
/// its flat and cone moved in, its tip up) dropped on the model turned by the sample's angle
/// must stand at or under the sample's tip. `deepest` is measured along the tool's axis.
inline RotaryJudgement judgeRotaryConePath(const TPMCLPath& path, const TurnedDrop& model,
                                           const enginetest::TaperedTool& cone, double allowanceMm, double boundMm,
                                           double stepMm = 0.05)
{
    const double c = allowanceMm - boundMm;
    const enginetest::TaperedTool judged =
        c >= 0
            ? enginetest::TaperedTool(cone.rb, c, cone.angle, cone.top + c)
            : enginetest::TaperedTool(std::max(0.0, cone.rb + c / std::cos(cone.angle)), 0.0, cone.angle, cone.top + c);
    // The judged tool's reference point above the path's tip: the grown tool's corner centre
    // stays at the tip, the shrunk tool's tip stands -c above it.
    const double lift = c >= 0 ? 0.0 : -c;
    std::vector<std::pair<TPMVec3D, TPMVec3D>> moves;
    bool havePrevious = false;
    TPMVec3D previous;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        for (int k = 0; k < e.GetSize(); ++k) {
            const TPMVec3D b = e.GetPoint(k);
            moves.emplace_back(havePrevious ? previous : b, b);
            havePrevious = true;
            previous = b;
        }
    }
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<RotaryJudgement> parts(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            RotaryJudgement& part = parts[t];
            const auto sample = [&](const TPMVec3D& p) {
                ++part.samples;
                const double in = model.drop(judged, p.x, p.z) - lift - p.y;
                if (in > 2e-4) // single-precision file values
                    ++part.beyond;
                if (in + boundMm > part.deepest)
                    part.deepest = in + boundMm, part.deepestAt = p;
            };
            for (std::size_t m = t; m < moves.size(); m += threads) {
                const auto& [a, b] = moves[m];
                const TPMVec3D d = b - a;
                const double around = std::max(a.y, b.y) * std::fabs(d.z);
                const double travel = std::sqrt(d.x * d.x + d.y * d.y + around * around);
                const int n = std::max(1, static_cast<int>(std::ceil(travel / stepMm)));
                for (int s = m == 0 ? 0 : 1; s <= n; ++s)
                    sample(a + d * (static_cast<double>(s) / n));
            }
        });
    for (std::thread& w : workers)
        w.join();
    RotaryJudgement j;
    for (const RotaryJudgement& part : parts) {
        j.samples += part.samples;
        j.beyond += part.beyond;
        if (part.deepest > j.deepest)
            j.deepest = part.deepest, j.deepestAt = part.deepestAt;
    }
    return j;
}

} // namespace rotarytest
