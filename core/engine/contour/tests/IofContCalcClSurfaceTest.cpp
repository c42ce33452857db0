// Contours of a real tool-centre surface traced block by block and joined across the blocks: a
// plate with a box boss across a block corner and a round boss, under a ball of 6.
#include "core/engine/contour/IofContCalcCl.h"

#include "core/engine/InvOffset.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofPathPrecision.h"
#include "core/engine/tests/BossPlate.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kBall = 3.0;

// Distance from p to the rectangle [x0, x1] x [y0, y1] (0 inside).
double toBox(const IofPoint2d& p, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1});
    const double dy = std::max({y0 - p.y, 0.0, p.y - y1});
    return std::hypot(dx, dy);
}

TEST(IofContCalcClSurfaceTest, ContoursJoinedAcrossBlocksFollowTheBossOutlines)
{
    SetPathPrecision(1);
    const enginetest::BossPlate plate = enginetest::bossPlate();
    ASSERT_FALSE(plate.stl.empty());
    const double cx = plate.cx, cy = plate.cy, half = plate.kHalf;
    const double rx = plate.kRoundX, ry = plate.kRoundY, radius = plate.kRadius;
    int nx = 0, ny = 0;

    InvOffset inv(1);
    ASSERT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
    ASSERT_EQ(inv.SetTargetShape(plate.stl.c_str(), 2), 0);
    std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, nullptr, 500, true));
    ASSERT_TRUE(model);
    IofCutMeshModel cut(model.get());
    IofContCalcCl calc;

    const std::vector<double> heights = {18.0, 12.0, 8.0}; // ball centres, on the walls
    std::vector<std::list<ContPieceInfo*>> pieces(heights.size());
    for (int iy = 0; iy < ny; ++iy) {
        for (int ix = 0; ix < nx; ++ix) {
            ASSERT_EQ(inv.SetBlockMesh(ix, iy, model.get(), 1, 0), 0);
            double box[6];
            ASSERT_EQ(inv.SetBlock(ix, iy, box), 0);
            std::vector<std::vector<IofHoPolyline>> contours;
            std::vector<int> failed;
            ASSERT_EQ(cut.GetContPolyline(heights, contours, failed, true), 0);
            for (std::size_t h = 0; h < heights.size(); ++h) {
                for (const IofHoPolyline& c : contours[h]) {
                    auto* copy = new IofHoPolyline(c);
                    ContPieceInfo* info = calc.CreateContInfo(nx, ny, ix, iy, box, copy);
                    ASSERT_NE(info, nullptr) << "a piece ends inside block " << ix << "," << iy;
                    pieces[h].push_back(info);
                }
            }
        }
    }

    const double tol = inv.m_dPitch / 4;
    for (std::size_t h = 0; h < heights.size(); ++h) {
        SCOPED_TRACE(heights[h]);
        std::list<IofHoPolyline*> out;
        // Four pieces of the box boss around the block corner, two of the round boss.
        ASSERT_EQ(pieces[h].size(), 6u);
        ASSERT_EQ(calc.ConcatContour(&cut, pieces[h], out), 0);
        ASSERT_EQ(out.size(), 2u);
        for (IofHoPolyline* c : out) {
            EXPECT_TRUE(c->IsClosed(1e-4));
            const bool round = std::hypot(c->m_pPoints[0].x - rx, c->m_pPoints[0].y - ry) < 50;
            double worst = 0;
            for (int k = 0; k < c->m_nCount; ++k) {
                const IofPoint2d& p = c->m_pPoints[k];
                const double d = round ? std::hypot(p.x - rx, p.y - ry) - radius
                                       : toBox(p, cx - half, cy - half, cx + half, cy + half);
                worst = std::max(worst, std::fabs(d - kBall));
            }
            EXPECT_LT(worst, tol) << (round ? "round boss" : "box boss");
            delete c;
        }
    }
}

} // namespace
