// How near the cutting moves of a CL path come to a model, measured with the independent
// exact drop: the checks of the roughing and finishing paths share it.
#pragma once

#include "core/engine/tests/BruteForceDrop.h"
#include "math/TPMCLPath.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace enginetest {

/// Every `step` mm along every cutting move (mode 550) of `path`, ends included, `dropAbove`
/// (x, y, z: the grown tool's highest drop there above z, or z) stands at or under the path:
/// the tool keeps the clearance it was grown by. Within 2e-4 for single-precision file values;
/// the failure names the count and the deepest sample.
template <class DropAbove>
::testing::AssertionResult keepsClearanceBy(const TPMCLPath& path, DropAbove&& dropAbove, double clearance, double step)
{
    int samples = 0, inside = 0;
    double deepest = 0;
    TPMVec3D where;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        if (e.GetElmMode() != 550)
            continue;
        for (int k = 1; k < e.GetSize(); ++k) {
            const TPMVec3D a = e.GetPoint(k - 1), b = e.GetPoint(k);
            const int n = std::max(1, static_cast<int>(std::ceil((b - a).Length() / step)));
            for (int s = k == 1 ? 0 : 1; s <= n; ++s) {
                const TPMVec3D p = a + (b - a) * (static_cast<double>(s) / n);
                ++samples;
                const double over = dropAbove(p.x, p.y, p.z) - p.z;
                if (over > 2e-4)
                    ++inside;
                if (over > deepest)
                    deepest = over, where = p;
            }
        }
    }
    if (samples < 1000)
        return ::testing::AssertionFailure() << "only " << samples << " samples";
    if (inside == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << inside << " of " << samples << " samples nearer than " << clearance
                                         << "; the deepest " << deepest << " below the grown tool at (" << where.x
                                         << ", " << where.y << ", " << where.z << ")";
}

/// The tool of flat radius rb and corner radius r grown by `clearance` (a flat end grown by d is
/// a corner radius d, a corner radius r one of r + d, about the same reference point) stands on
/// or above the model along every cutting move.
inline ::testing::AssertionResult keepsClearance(const TPMCLPath& path, const TriangleCells& cells, double rb, double r,
                                                 double clearance, double step = 0.05)
{
    return keepsClearanceBy(
        path, [&](double x, double y, double z) { return cells.dropAbove(rb, r + clearance, x, y, z); }, clearance,
        step);
}

/// The same for a tapered tool: grown by `clearance` its corner grows by it and its cone's top
/// keeps its height (the cells filed with the grown tool's reach).
inline ::testing::AssertionResult keepsClearance(const TPMCLPath& path, const TriangleCells& cells,
                                                 const TaperedTool& tool, double clearance, double step = 0.05)
{
    const TaperedTool grown(tool.rb, tool.r + clearance, tool.angle, tool.top + clearance);
    return keepsClearanceBy(
        path, [&](double x, double y, double z) { return cells.dropAbove(grown, x, y, z); }, clearance, step);
}

} // namespace enginetest
