// Queries on the tool-centre mesh: scan polylines.
#include "core/engine/InvOffset.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofPathPrecision.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

/// A 20 x 20 x 10 box on a 40 x 40 x 2 plate under a ball of 6, built into its mesh model.
struct BoxJob {
    InvOffset inv{1};
    std::unique_ptr<IofMeshModel> model;
    int nx = 0;
    int ny = 0;

    BoxJob()
    {
        SetPathPrecision(1);
        auto tris = enginetest::boxTriangles(40, 40, 2);
        const auto boss = enginetest::boxTriangles(20, 20, 10, 10, 10, 2);
        tris.insert(tris.end(), boss.begin(), boss.end());
        EXPECT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
        EXPECT_EQ(inv.SetTargetShape(enginetest::writeFile("boxjob.stl", enginetest::textStl(tris)).c_str(), 2), 0);
        model.reset(inv.CreateIofMesh(&nx, &ny, nullptr, 500, true));
        EXPECT_TRUE(model);
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix)
                EXPECT_EQ(inv.SetBlockMesh(ix, iy, model.get(), 1, 0), 0);
    }
};

} // namespace

TEST(IofCutMeshModel, ScanLinesAlongX)
{
    BoxJob job;
    ASSERT_EQ(job.nx * job.ny, 1);
    ASSERT_EQ(job.model->ActivateBlock(0, 0), 0);
    const double* box = job.model->ActiveBlock()->box;
    IofCutMeshModel cut(job.model.get());
    std::vector<IofPolyline> lines;
    ASSERT_EQ(cut.GetScanPolyline({0, 0}, {1, 0}, 0.5, lines), 0);
    ASSERT_GT(lines.size(), 80u);
    double lastY = 1e9;
    int onTop = 0;
    for (const auto& l : lines) {
        EXPECT_NEAR(l.m_points.front().x, box[0], 1e-9) << "starts on the min-x border";
        const double y = l.m_points.front().y;
        EXPECT_LT(y, lastY) << "planes advance toward -y";
        EXPECT_NEAR(std::remainder(y, 0.5), 0.0, 1e-9) << "pitch multiples from the start";
        lastY = y;
        for (std::size_t i = 1; i < l.m_points.size(); ++i) {
            const IofPoint3d& p = l.m_points[i];
            EXPECT_GE(p.x, l.m_points[i - 1].x - 1e-9) << "runs in +x";
            EXPECT_NEAR(p.y, y, 1e-9);
            if (p.x > 13.5 && p.x < 26.5 && p.y > 13.5 && p.y < 26.5) {
                EXPECT_NEAR(p.z, 15.0, 1e-3) << "top of the boss plus the radius";
                ++onTop;
            }
        }
    }
    EXPECT_GT(onTop, 20);
    EXPECT_LE(lines.front().m_points.front().y, box[4]);
    EXPECT_GT(lines.front().m_points.front().y, box[4] - 0.5);
}

TEST(IofCutMeshModel, ScanArgumentsAndWidePitch)
{
    BoxJob job;
    IofCutMeshModel cut(job.model.get());
    std::vector<IofPolyline> lines(3);
    EXPECT_EQ(cut.GetScanPolyline({0, 0}, {0, 0}, 0.5, lines), -2);
    EXPECT_EQ(lines.size(), 3u) << "left as it was";
    EXPECT_EQ(cut.GetScanPolyline({0, 0}, {1, 0}, 5e-5, lines), -3);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(cut.GetScanPolyline({20, 20}, {0.6, 0.8}, 10000, lines), 0);
    ASSERT_EQ(lines.size(), 1u);
    for (const auto& p : lines[0].m_points)
        EXPECT_NEAR(0.8 * (p.x - 20) - 0.6 * (p.y - 20), 0.0, 1e-9) << "through the start";
    // Diagonal lines enter through two sides.
    ASSERT_EQ(cut.GetScanPolyline({0, 0}, {-0.6, 0.8}, 1.0, lines), 0);
    EXPECT_GT(lines.size(), 60u);
    IofMeshModel empty(nullptr, 0);
    IofCutMeshModel none(&empty);
    EXPECT_EQ(none.GetScanPolyline({0, 0}, {1, 0}, 0.5, lines), -1);
}
