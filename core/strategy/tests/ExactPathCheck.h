// The exact check of a finishing path: the tool dropped on every triangle of the model every
// 0.05 mm of every move, with the independent drop of the engine tests. Cutting moves must
// stand on the surface within a band both ways where it is no steeper than 60 degrees; no
// move, cutting or linking, may go further into the model than the band. How far a tool goes
// in is measured square to the surface: the tool shrunk by the band stands on or above the
// model exactly when the tool goes in by at most the band. (Measured upright, a pass along the
// foot of a wall, where the tool-centre surface is a cliff, would be "in" by the wall's height
// for a ten-thousandth of a millimetre across.)
#pragma once

#include "core/engine/tests/BruteForceDrop.h"
#include "math/TPMCLPath.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <thread>
#include <vector>

namespace enginetest {

struct PathJudgement {
    int samples = 0;
    int judged = 0;  ///< cutting samples over the surface, above the cutting range's bottom
    int cutsIn = 0;  ///< cutting samples further into the model than the band
    int linksIn = 0; ///< linking samples further into the model than the band
    /// The deepest samples' heights under the shrunk tool's drop (upright, so more than the
    /// depth square to the surface on a slope).
    int standsOff = 0; ///< cutting samples on slopes below 60 degrees above it by more than the band
    double deepestCut = 0, deepestLink = 0, highest = 0;
    TPMVec3D deepestCutAt, deepestLinkAt, highestAt;
    bool ok() const { return cutsIn == 0 && linksIn == 0 && standsOff == 0; }
};

inline std::ostream& operator<<(std::ostream& out, const PathJudgement& j)
{
    const auto at = [](const TPMVec3D& p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    };
    return out << j.samples << " samples, " << j.judged << " over the surface; cutting " << j.cutsIn << " in, deepest "
               << j.deepestCut << " at " << at(j.deepestCutAt) << "; linking " << j.linksIn << " in, deepest "
               << j.deepestLink << " at " << at(j.deepestLinkAt) << "; " << j.standsOff << " off, highest " << j.highest
               << " at " << at(j.highestAt);
}

/// Judges every `step` mm of every move of `path` (the moves from one element's last point to
/// the next element's first included) with `drop` (x, y: the tool's exact height there) and
/// `shrunkDropAbove` (x, y, z: that of the tool shrunk by the band, or z when under it), with
/// `band` as the bound both ways. Samples at or under `floorZ` + 0.001 (where the cutting
/// range's bottom holds the tool up) are not judged for standing off.
template <class Drop, class ShrunkDropAbove>
PathJudgement judgePathBy(const TPMCLPath& path, Drop&& drop, ShrunkDropAbove&& shrunkDropAbove, double band,
                          double floorZ, double step)
{
    PathJudgement j;
    const double tan60 = std::tan(60.0 / 180.0 * M_PI);
    const auto sample = [&](PathJudgement& j, const TPMVec3D& p, bool cutting) {
        ++j.samples;
        const double in = shrunkDropAbove(p.x, p.y, p.z) - p.z;
        if (in > 2e-4) { // single-precision file values
            (cutting ? j.cutsIn : j.linksIn) += 1;
            double& deepest = cutting ? j.deepestCut : j.deepestLink;
            if (in > deepest)
                deepest = in, (cutting ? j.deepestCutAt : j.deepestLinkAt) = p;
        }
        const double here = drop(p.x, p.y);
        if (!cutting || p.z <= floorZ + 1e-3 || here <= kNoDrop)
            return;
        ++j.judged;
        if (p.z - here <= band)
            return;
        // One-sided slopes on every side, so that a crease nearby counts as steep.
        double steepest = 0;
        for (const double h : {0.05, 0.25})
            for (const auto& [dx, dy] : {std::pair{h, 0.0}, {-h, 0.0}, {0.0, h}, {0.0, -h}})
                steepest = std::max(steepest, std::fabs(drop(p.x + dx, p.y + dy) - here) / h);
        if (steepest >= tan60)
            return;
        ++j.standsOff;
        if (p.z - here > j.highest)
            j.highest = p.z - here, j.highestAt = p;
    };
    // The moves, each from the point before: an element's first point is reached by a link
    // unless the element before ended there.
    struct Move {
        TPMVec3D a, b;
        bool cutting, first;
    };
    std::vector<Move> moves;
    bool havePrevious = false;
    TPMVec3D previous;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        const bool cutting = e.GetElmMode() == 550;
        for (int k = 0; k < e.GetSize(); ++k) {
            const TPMVec3D b = e.GetPoint(k);
            moves.push_back({havePrevious ? previous : b, b, cutting && k > 0, !havePrevious});
            havePrevious = true;
            previous = b;
        }
    }
    // Judged on a few threads, each move whole, the counts added up after.
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<PathJudgement> parts(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            PathJudgement& part = parts[t];
            for (std::size_t m = t; m < moves.size(); m += threads) {
                const Move& mv = moves[m];
                if (mv.first) {
                    sample(part, mv.b, mv.cutting);
                    continue;
                }
                const int n = std::max(1, static_cast<int>(std::ceil((mv.b - mv.a).Length() / step)));
                for (int s = 1; s <= n; ++s)
                    sample(part, mv.a + (mv.b - mv.a) * (static_cast<double>(s) / n), mv.cutting);
            }
        });
    for (std::thread& w : workers)
        w.join();
    for (const PathJudgement& part : parts) {
        j.samples += part.samples;
        j.judged += part.judged;
        j.cutsIn += part.cutsIn;
        j.linksIn += part.linksIn;
        j.standsOff += part.standsOff;
        if (part.deepestCut > j.deepestCut)
            j.deepestCut = part.deepestCut, j.deepestCutAt = part.deepestCutAt;
        if (part.deepestLink > j.deepestLink)
            j.deepestLink = part.deepestLink, j.deepestLinkAt = part.deepestLinkAt;
        if (part.highest > j.highest)
            j.highest = part.highest, j.highestAt = part.highestAt;
    }
    return j;
}

/// judgePathBy with the ball or bull-nose (rb, r) on the triangles of `cells`.
inline PathJudgement judgePath(const TPMCLPath& path, const TriangleCells& cells, double rb, double r, double band,
                               double floorZ, double step = 0.05)
{
    // A corner radius shrinks; a flat end of no corner radius shrinks its flat.
    const double shrunkRb = r >= band ? rb : std::max(0.0, rb - band), shrunkR = r >= band ? r - band : 0.0;
    return judgePathBy(
        path, [&](double x, double y) { return cells.dropAbove(rb, r, x, y, kNoDrop); },
        [&](double x, double y, double z) { return cells.dropAbove(shrunkRb, shrunkR, x, y, z); }, band, floorZ, step);
}

/// judgePathBy with a conical tool (a flat tip under a cone, reference point its tip) on the
/// triangles of `cells` (filed with its reach): shrunk by the band, its flat and its cone move
/// in by the band and its tip up by it, its cone's top staying where it was.
inline PathJudgement judgePath(const TPMCLPath& path, const TriangleCells& cells, const TaperedTool& cone, double band,
                               double floorZ, double step = 0.05)
{
    const TaperedTool shrunk(std::max(0.0, cone.rb - band / std::cos(cone.angle)), 0.0, cone.angle, cone.top - band);
    return judgePathBy(
        path, [&](double x, double y) { return cells.dropAbove(cone, x, y, kNoDrop); },
        [&](double x, double y, double z) { return cells.dropAbove(shrunk, x, y, z + band) - band; }, band, floorZ,
        step);
}

} // namespace enginetest
