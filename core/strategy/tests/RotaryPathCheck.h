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
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <unordered_map>
#include <vector>

namespace rotarytest {

/// Distances from the triangles of a model, through a grid of cells of the triangles' boxes.
/// A cell, and a triangle, whose box lies no nearer than the nearest triangle found so far is
/// passed over, the cell holding the point looked at first.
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
            m_boxes.push_back({lo, hi});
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
        // A box passed over lies further than the nearest triangle found, by more than rounding.
        const auto beyond = [&](const TPMVec3D& lo, const TPMVec3D& hi) {
            double d2 = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double d = std::max({lo[k] - p[k], p[k] - hi[k], 0.0});
                d2 += d * d;
            }
            return d2 > best2 * (1.0 + 1e-9) + 1e-18;
        };
        const auto look = [&](long x, long y, long z) {
            const TPMVec3D lo(x * m_cell, y * m_cell, z * m_cell);
            if (beyond(lo, lo + TPMVec3D(m_cell, m_cell, m_cell)))
                return;
            const auto it = m_cells.find(key(x, y, z));
            if (it == m_cells.end())
                return;
            for (const int i : it->second) {
                const auto& [tlo, thi] = m_boxes[static_cast<std::size_t>(i)];
                if (!beyond(tlo, thi))
                    best2 = std::min(best2, distance2(p, m_tris[static_cast<std::size_t>(i)]));
            }
        };
        const long cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
        look(cx, cy, cz);
        for (long x = cellOf(p.x - reach); x <= cellOf(p.x + reach); ++x)
            for (long y = cellOf(p.y - reach); y <= cellOf(p.y + reach); ++y)
                for (long z = cellOf(p.z - reach); z <= cellOf(p.z + reach); ++z)
                    if (x != cx || y != cy || z != cz)
                        look(x, y, z);
        return std::sqrt(best2);
    }

    /// The same by every triangle of the model: the grid's twin.
    [[nodiscard]] double plainWithin(const TPMVec3D& p, double reach) const
    {
        double best2 = reach * reach;
        for (const Tri& t : m_tris)
            best2 = std::min(best2, distance2(p, t));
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
    std::vector<std::pair<TPMVec3D, TPMVec3D>> m_boxes; ///< each triangle's, lowest and highest corner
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

/// The triangles of a model by slabs of X and sectors of the angle about X, for dropping a tool
/// that points at the X axis: at a 4-axis point (X, H, A) the model turned by -A about X has the
/// tool standing upright over (X, 0) with its tip at height H. A point at radius rho and angle
/// theta about the axis (y = rho sin theta, z = rho cos theta) turned by -A lies at
/// y' = rho sin(theta - A): within the reach R of the tool's axis only where theta - A lies
/// within asin(R / rho) of 0 or of pi. So a triangle is filed in the sectors of the angles A
/// where some point of it can: those within asin(R / rho) of its span of angles, and of the
/// span turned half a turn, rho being its least distance from the axis (every sector when that
/// is within R). A drop looks at the triangles of its slabs and sector, highest first.
class TurnedDrop {
public:
    /// `reachMm` bounds the reach of the tools dropped; a wider tool looks at every triangle of
    /// its slabs.
    TurnedDrop(const TAVTriModel& model, double slabMm, double reachMm) : m_slab(slabMm), m_reach(reachMm)
    {
        for (int s = 0; s < model.GetSurfaceNumber(); ++s)
            for (const TPMTriangle& t : model.GetSurface(s).GetTriangles()) {
                std::array<double, 9> tri{};
                for (int k = 0; k < 3; ++k) {
                    const TPMVec3D v = t.GetVtx(k);
                    tri[3 * k] = v.x, tri[3 * k + 1] = v.y, tri[3 * k + 2] = v.z;
                }
                m_tris.push_back(tri);
            }
        if (m_tris.empty())
            return;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (const auto& t : m_tris)
            for (int k = 0; k < 3; ++k)
                lo = std::min(lo, t[3 * k]), hi = std::max(hi, t[3 * k]);
        m_firstSlab = slabOf(lo);
        m_cells.resize(static_cast<std::size_t>(slabOf(hi) - m_firstSlab + 1) * kSectors);
        std::vector<char> in(kSectors);
        for (std::size_t i = 0; i < m_tris.size(); ++i) {
            const std::array<double, 9>& t = m_tris[i];
            sectorsOf(t, in);
            const auto [x0, x1] = std::minmax({t[0], t[3], t[6]});
            m_triSlab.push_back(slabOf(x0));
            for (long k = slabOf(x0); k <= slabOf(x1); ++k)
                for (int a = 0; a < kSectors; ++a)
                    if (in[static_cast<std::size_t>(a)])
                        cell(k, a).push_back(static_cast<std::uint32_t>(i));
        }
    }

    /// The highest exact drop of `tool` (reference point as BruteForceDrop's) over (x, 0) on the
    /// model turned by -angleRad, or kNoDrop; above `floor` only (a result at or under it says
    /// only that the drop lies there).
    [[nodiscard]] double drop(const enginetest::TaperedTool& tool, double x, double angleRad,
                              double floor = enginetest::kNoDrop) const
    {
        const double reach = tool.reach();
        if (reach > m_reach)
            return plainDrop(tool, x, angleRad);
        const double c = std::cos(angleRad), s = std::sin(angleRad);
        const long k0 = std::max(slabOf(x - reach), m_firstSlab), k1 = slabOf(x + reach);
        const int sector = sectorOf(angleRad);
        // The tool touches a triangle at a point at least its least distance from the axis away,
        // where the tool's side rises no higher, and no higher than its highest corner. The
        // triangle of the highest such bound is dropped on first; of the others only those whose
        // bound lies above the highest drop found so far.
        struct Turned {
            double bound;
            std::array<double, 9> t;
        };
        std::vector<Turned> near;
        std::size_t highest = 0;
        for (long k = k0; k < m_firstSlab + slabCount() && k <= k1; ++k)
            for (const std::uint32_t i : cell(k, sector)) {
                // A triangle across slabs is looked at in the first of them that the drop visits.
                if (std::max(m_triSlab[i], k0) != k)
                    continue;
                Turned tt{};
                double top = 0.0;
                if (!turned(m_tris[i], tool, x, c, s, tt.t, top) || top + tool.r <= floor)
                    continue;
                const double d = distanceInPlan(tt.t, x);
                if (d > reach * (1.0 + 1e-12) + 1e-12)
                    continue;
                tt.bound = top + tool.rise(std::min(d, reach)) + 1e-9;
                if (tt.bound <= floor)
                    continue;
                if (!near.empty() && tt.bound > near[highest].bound)
                    highest = near.size();
                near.push_back(tt);
            }
        double best = enginetest::kNoDrop;
        if (near.empty())
            return best;
        best = dropOn(near[highest].t.data(), tool, x, floor);
        for (std::size_t k = 0; k < near.size(); ++k)
            if (k != highest && near[k].bound > std::max(best, floor))
                best = std::max(best, dropOn(near[k].t.data(), tool, x, std::max(best, floor)));
        return best;
    }

    /// The same by every triangle of the model, in no order: the index's twin.
    [[nodiscard]] double plainDrop(const enginetest::TaperedTool& tool, double x, double angleRad) const
    {
        const double c = std::cos(angleRad), s = std::sin(angleRad);
        double best = enginetest::kNoDrop;
        for (const std::array<double, 9>& t : m_tris) {
            std::array<double, 9> out{};
            double top = 0.0;
            if (turned(t, tool, x, c, s, out, top) && top + tool.r > best)
                best = std::max(best, dropOn(out.data(), tool, x, enginetest::kNoDrop));
        }
        return best;
    }

private:
    static constexpr int kSectors = 720;

    [[nodiscard]] long slabOf(double x) const { return static_cast<long>(std::floor(x / m_slab)); }
    [[nodiscard]] long slabCount() const { return static_cast<long>(m_cells.size() / kSectors); }
    static int sectorOf(double angleRad)
    {
        const double turns = angleRad / (2.0 * std::numbers::pi);
        const int k = static_cast<int>(std::floor((turns - std::floor(turns)) * kSectors));
        return std::clamp(k, 0, kSectors - 1);
    }
    std::vector<std::uint32_t>& cell(long slab, int sector)
    {
        return m_cells[static_cast<std::size_t>(slab - m_firstSlab) * kSectors + static_cast<std::size_t>(sector)];
    }
    [[nodiscard]] const std::vector<std::uint32_t>& cell(long slab, int sector) const
    {
        return m_cells[static_cast<std::size_t>(slab - m_firstSlab) * kSectors + static_cast<std::size_t>(sector)];
    }

    // Marks in `in` the sectors of the angles at which some point of t can lie within the reach
    // of the tool's axis, a sector more on either side for rounding.
    void sectorsOf(const std::array<double, 9>& t, std::vector<char>& in) const
    {
        const double pi = std::numbers::pi;
        // The least distance of the triangle's shadow on the plane square to the axis from it.
        const auto segment = [](double ay, double az, double by, double bz) {
            const double dy = by - ay, dz = bz - az, l2 = dy * dy + dz * dz;
            const double u = l2 > 0.0 ? std::clamp(-(ay * dy + az * dz) / l2, 0.0, 1.0) : 0.0;
            return std::hypot(ay + u * dy, az + u * dz);
        };
        double rho = HUGE_VAL;
        int sides = 0;
        for (int k = 0; k < 3; ++k) {
            const int n = (k + 1) % 3;
            rho = std::min(rho, segment(t[3 * k + 1], t[3 * k + 2], t[3 * n + 1], t[3 * n + 2]));
            const double cross = t[3 * k + 1] * t[3 * n + 2] - t[3 * k + 2] * t[3 * n + 1];
            sides += cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
        }
        std::fill(in.begin(), in.end(), 0);
        if (rho <= m_reach * (1.0 + 1e-9) + 1e-9 || std::abs(sides) == 3) { // the axis within reach
            std::fill(in.begin(), in.end(), 1);
            return;
        }
        // The axis lies outside the shadow, whose angles so lie within less than half a turn of
        // the first corner's.
        const double first = std::atan2(t[1], t[2]);
        double lo = 0.0, hi = 0.0;
        for (int k = 1; k < 3; ++k) {
            double d = std::atan2(t[3 * k + 1], t[3 * k + 2]) - first;
            d -= 2.0 * pi * std::round(d / (2.0 * pi));
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        const double widen = std::asin(std::min(1.0, m_reach / rho)) + 2.0 * pi / kSectors;
        for (const double side : {0.0, pi}) {
            const double from = first + lo - widen + side, to = first + hi + widen + side;
            if (to - from >= 2.0 * pi) {
                std::fill(in.begin(), in.end(), 1);
                return;
            }
            const long a0 = static_cast<long>(std::floor(from / (2.0 * pi) * kSectors));
            const long a1 = static_cast<long>(std::floor(to / (2.0 * pi) * kSectors));
            for (long a = a0; a <= a1; ++a)
                in[static_cast<std::size_t>(((a % kSectors) + kSectors) % kSectors)] = 1;
        }
    }

    // t turned by -A (cos c, sin s) into `out`, its highest corner in `top`; false when the box
    // of the turned triangle lies beyond the tool's reach of its axis over (x, 0).
    static bool turned(const std::array<double, 9>& t, const enginetest::TaperedTool& tool, double x, double c,
                       double s, std::array<double, 9>& out, double& top)
    {
        const double reach = tool.reach();
        if (std::min({t[0], t[3], t[6]}) > x + reach || std::max({t[0], t[3], t[6]}) < x - reach)
            return false; // turning about X leaves X as it is
        double yLo = HUGE_VAL, yHi = -HUGE_VAL, xLo = HUGE_VAL, xHi = -HUGE_VAL;
        top = -HUGE_VAL;
        for (int v = 0; v < 3; ++v) {
            const double y = t[3 * v + 1], z = t[3 * v + 2];
            out[3 * v] = t[3 * v];
            out[3 * v + 1] = y * c - z * s;
            out[3 * v + 2] = y * s + z * c;
            yLo = std::min(yLo, out[3 * v + 1]), yHi = std::max(yHi, out[3 * v + 1]);
            xLo = std::min(xLo, out[3 * v]), xHi = std::max(xHi, out[3 * v]);
            top = std::max(top, out[3 * v + 2]);
        }
        return !(yLo > reach || yHi < -reach || xLo > x + reach || xHi < x - reach);
    }

    // The least distance in plan of the triangle t from (x, 0): 0 when it lies over it.
    static double distanceInPlan(const std::array<double, 9>& t, double x)
    {
        double least = HUGE_VAL;
        int sides = 0;
        for (int k = 0; k < 3; ++k) {
            const int n = (k + 1) % 3;
            const double ax = t[3 * k] - x, ay = t[3 * k + 1], dx = t[3 * n] - t[3 * k], dy = t[3 * n + 1] - ay;
            const double l2 = dx * dx + dy * dy;
            const double u = l2 > 0.0 ? std::clamp(-(ax * dx + ay * dy) / l2, 0.0, 1.0) : 0.0;
            const double ex = ax + u * dx, ey = ay + u * dy;
            least = std::min(least, std::sqrt(ex * ex + ey * ey));
            const double cross = ax * dy - ay * dx;
            sides += cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
        }
        return std::abs(sides) == 3 ? 0.0 : least;
    }

    static double dropOn(const double* t, const enginetest::TaperedTool& tool, double x, double floor)
    {
        return tool.angle > 0 ? enginetest::dropTaperedOnTriangle(t, tool, x, 0.0, floor)
                              : enginetest::dropOnTriangle(t, tool.rb, tool.r, x, 0.0, floor);
    }

    double m_slab, m_reach;
    std::vector<std::array<double, 9>> m_tris;
    std::vector<long> m_triSlab; ///< the first slab of each triangle
    long m_firstSlab = 0;
    std::vector<std::vector<std::uint32_t>> m_cells; ///< by slab, then sector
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
                // A drop under the floor is neither beyond the bound nor the deepest yet.
                const double in = model.drop(judged, p.x, p.z, p.y + lift - boundMm) - lift - p.y;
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
