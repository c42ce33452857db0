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
#include <mutex>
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

/// The contour pieces of every height, traced block by block on the mesh as the engine traces
/// them (the contact model left holding the last block's region).
void tracePieces(InvOffset& inv, IofMeshModel& model, int nx, int ny, const std::vector<double>& heights,
                 IofContCalcCl& calc, std::vector<std::list<ContPieceInfo*>>& pieces)
{
    IofCutMeshModel cut(&model);
    pieces.assign(heights.size(), {});
    for (int iy = 0; iy < ny; ++iy) {
        for (int ix = 0; ix < nx; ++ix) {
            ASSERT_EQ(inv.SetBlockMesh(ix, iy, &model, 1, 0), 0);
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
}

void freeAll(std::vector<std::list<IofHoPolyline*>>& lists)
{
    for (auto& list : lists)
        for (IofHoPolyline* p : list)
            delete p;
    lists.clear();
}

/// The plate's tool-centre mesh under a ball of 6, in its blocks.
class IofContCalcClSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPathPrecision(1);
        plate = enginetest::bossPlate();
        ASSERT_FALSE(plate.stl.empty());
        ASSERT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
        ASSERT_EQ(inv.SetTargetShape(plate.stl.c_str(), 2), 0);
        model.reset(inv.CreateIofMesh(&nx, &ny, nullptr, 500, true));
        ASSERT_TRUE(model);
    }

    enginetest::BossPlate plate;
    InvOffset inv{1};
    std::unique_ptr<IofMeshModel> model;
    int nx = 0, ny = 0;
};

TEST_F(IofContCalcClSurfaceTest, ContoursJoinedAcrossBlocksFollowTheBossOutlines)
{
    const double cx = plate.cx, cy = plate.cy, half = plate.kHalf;
    const double rx = plate.kRoundX, ry = plate.kRoundY, radius = plate.kRadius;
    IofCutMeshModel cut(model.get());
    IofContCalcCl calc;

    const std::vector<double> heights = {18.0, 12.0, 8.0}; // ball centres, on the walls
    std::vector<std::list<ContPieceInfo*>> pieces;
    tracePieces(inv, *model, nx, ny, heights, calc, pieces);
    ASSERT_FALSE(HasFatalFailure());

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

TEST_F(IofContCalcClSurfaceTest, LevelsJoinedTogetherOnManyThreadsEachGetTheirOwnContours)
{
    // Every other height of the bosses' walls, joined all at once: each joined level must come
    // out in its own list just as that level joined alone, point for point; and so on one
    // thread as on eight.
    IofCutMeshModel cut(model.get());
    IofContCalcCl calc;
    std::vector<double> heights;
    for (double z = 19.6; z > 5.5; z -= 0.7) // above the floor the ball rests on at 5
        heights.push_back(z);
    std::vector<int> levels;
    for (int k = 1; k < static_cast<int>(heights.size()); k += 2)
        levels.push_back(k);

    std::vector<std::list<ContPieceInfo*>> pieces;
    tracePieces(inv, *model, nx, ny, heights, calc, pieces);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::list<IofHoPolyline*>> alone(heights.size());
    for (const int k : levels)
        ASSERT_EQ(calc.ConcatContour(&cut, pieces[static_cast<std::size_t>(k)], alone[static_cast<std::size_t>(k)]), 0);
    for (auto& list : pieces)
        for (ContPieceInfo* p : list)
            delete p;

    for (const int threads : {1, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        tracePieces(inv, *model, nx, ny, heights, calc, pieces);
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::list<IofHoPolyline*>> together(heights.size());
        std::vector<int> statuses;
        std::vector<int> after;
        calc.ConcatLevels(&cut, pieces, levels, threads, together, statuses, [&](int level) {
            static std::mutex lock;
            const std::lock_guard<std::mutex> guard(lock);
            after.push_back(level);
        });
        EXPECT_EQ(statuses, std::vector<int>(levels.size(), 0));
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, levels);
        for (std::size_t k = 0; k < heights.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "height " << heights[k]);
            ASSERT_EQ(together[k].size(), alone[k].size());
            for (auto a = alone[k].begin(), t = together[k].begin(); a != alone[k].end(); ++a, ++t) {
                ASSERT_EQ((*t)->m_nCount, (*a)->m_nCount);
                EXPECT_EQ((*t)->GetZ(), (*a)->GetZ()); // EXACT: the level's own height
                for (int i = 0; i < (*a)->m_nCount; ++i) {
                    EXPECT_EQ((*t)->m_pPoints[i].x, (*a)->m_pPoints[i].x); // EXACT: the same joints
                    EXPECT_EQ((*t)->m_pPoints[i].y, (*a)->m_pPoints[i].y); // EXACT
                }
            }
        }
        for (const int k : levels)
            EXPECT_TRUE(pieces[static_cast<std::size_t>(k)].empty()) << "a joined level's pieces are its contours now";
        for (auto& list : pieces)
            for (ContPieceInfo* p : list)
                delete p;
        freeAll(together);
    }
    std::size_t joinedContours = 0;
    for (const auto& list : alone)
        joinedContours += list.size();
    EXPECT_GE(joinedContours, levels.size()) << "the levels have contours to join";
    freeAll(alone);
}

} // namespace
