// A job of several blocks for the engine tests: a 250 x 250 x 2 plate under a ball of 6 (2 x 3
// blocks), with a square boss across the corner where blocks (0, 0) to (1, 1) meet and a round
// boss inside block (1, 2).
#pragma once

#include "core/engine/InvOffset.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

struct BossPlate {
    static constexpr double kHalf = 15; // half the square boss's side
    static constexpr double kTop = 22;  // top of both bosses
    static constexpr double kRoundX = 190;
    static constexpr double kRoundY = 190;
    static constexpr double kRadius = 12;
    /// Centre of the square boss: the corner of blocks (0, 0) to (1, 1).
    double cx = 0;
    double cy = 0;
    /// The model as a text STL file.
    std::string stl;
};

/// Writes the plate to a scratch file. Expects the path precision to be set (the block grid
/// depends on it); any failure is reported as a test failure and leaves `stl` empty.
inline BossPlate bossPlate()
{
    BossPlate plate;
    // The block grid depends only on the plate; find the corner the square boss must straddle.
    auto tris = boxTriangles(250, 250, 2);
    InvOffset probe(1);
    EXPECT_EQ(probe.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
    EXPECT_EQ(probe.SetTargetShape(writeFile("plate.stl", textStl(tris)).c_str(), 2), 0);
    int nx = 0, ny = 0;
    std::unique_ptr<IofMeshModel> probeModel(probe.CreateIofMesh(&nx, &ny, nullptr, 500, true));
    double box00[6];
    if (!probeModel || nx != 2 || ny != 3 || probe.SetBlock(0, 0, box00) != 0) {
        ADD_FAILURE() << "the plate does not give 2 x 3 blocks: " << nx << " x " << ny;
        return plate;
    }
    plate.cx = box00[3];
    plate.cy = box00[4];

    const double h = BossPlate::kHalf, top = BossPlate::kTop;
    const auto boss = boxTriangles(2 * h, 2 * h, top - 2, plate.cx - h, plate.cy - h, 2);
    tris.insert(tris.end(), boss.begin(), boss.end());
    const double rx = BossPlate::kRoundX, ry = BossPlate::kRoundY, radius = BossPlate::kRadius;
    const int facets = 720;
    for (int i = 0; i < facets; ++i) {
        const double a0 = 2 * M_PI * i / facets, a1 = 2 * M_PI * (i + 1) / facets;
        const double p0[2] = {rx + radius * std::cos(a0), ry + radius * std::sin(a0)};
        const double p1[2] = {rx + radius * std::cos(a1), ry + radius * std::sin(a1)};
        tris.push_back({rx, ry, top, p0[0], p0[1], top, p1[0], p1[1], top});
        tris.push_back({p0[0], p0[1], 2, p1[0], p1[1], 2, p1[0], p1[1], top});
        tris.push_back({p0[0], p0[1], 2, p1[0], p1[1], top, p0[0], p0[1], top});
    }
    plate.stl = writeFile("bosses.stl", textStl(tris));
    return plate;
}

} // namespace enginetest
