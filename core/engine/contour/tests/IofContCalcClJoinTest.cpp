// Contour pieces of mesh blocks joined into whole contours: adjacency on shared borders and at
// block corners, gap recovery, the joint rebuilt from the pieces' end points, and the contours
// that are dropped.
#include "core/engine/contour/IofContCalcCl.h"

#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofMeshModel.h"
#include "platform/HeapUsage.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The joint refinement onto the exact surface is the kernel's; here the joints stay as built,
// and the refinement of joint number `failAt` (from 1; 0 never) fails.
class Joiner : public IofContCalcCl {
public:
    int RefineJoint(IofCutMeshModel*, IofHoPolyline*) override { return ++refined == failAt ? -1 : 0; }
    int failAt = 0;
    int refined = 0;
};

IofHoPolyline* poly(std::initializer_list<IofPoint2d> pts)
{
    auto* p = new IofHoPolyline(2.0, 4);
    for (const IofPoint2d& q : pts)
        p->AddPoint(q, false, 0.0);
    p->UpdateBox();
    return p;
}

// A grid of 10 x 10 blocks over the area 0..10 nx x 0..10 ny, ball tool of radius 3.
struct Grid {
    Grid(int nx, int ny) : mesh(nullptr, 0), cut(&mesh)
    {
        mesh.m_nBlockX = nx;
        mesh.m_nBlockY = ny;
        mesh.m_box[0] = 0;
        mesh.m_box[1] = 0;
        mesh.m_box[3] = 10.0 * nx;
        mesh.m_box[4] = 10.0 * ny;
        mesh.m_dPitch[0] = 0.5;
        mesh.m_nToolKind = 0;
        mesh.m_dToolDiameter = 6;
        mesh.m_dCornerRadius = 3;
    }
    void add(int c, int r, IofHoPolyline* p)
    {
        const double box[5] = {10.0 * c, 10.0 * r, 0, 10.0 * c + 10, 10.0 * r + 10};
        ContPieceInfo* info = joiner.CreateContInfo(mesh.m_nBlockX, mesh.m_nBlockY, c, r, box, p);
        ASSERT_NE(info, nullptr);
        pieces.push_back(info);
    }
    int run() { return joiner.ConcatContour(&cut, pieces, out); }
    ~Grid()
    {
        for (IofHoPolyline* p : out)
            delete p;
        for (ContPieceInfo* p : pieces)
            delete p;
    }

    IofMeshModel mesh;
    IofCutMeshModel cut;
    Joiner joiner;
    std::list<ContPieceInfo*> pieces;
    std::list<IofHoPolyline*> out;
};

bool passesThrough(const IofHoPolyline& p, double x, double y)
{
    for (int i = 0; i < p.m_nCount; ++i)
        if (std::fabs(p.m_pPoints[i].x - x) < 1e-9 && std::fabs(p.m_pPoints[i].y - y) < 1e-9)
            return true;
    return false;
}

TEST(IofContCalcClJoinTest, PiecesMeetingOnABlockEdgeAreJoinedAndTrimmed)
{
    Grid g(2, 1);
    g.add(0, 0, poly({{0, 5}, {2, 5.1}, {4, 5.2}, {6, 5.3}, {7, 5.2}, {8, 5.1}, {9, 5}, {10, 5}}));
    g.add(1, 0, poly({{10, 5}, {11, 5}, {12, 5.1}, {14, 5.2}, {16, 5.1}, {18, 5}, {19, 5}, {20, 5}}));
    ASSERT_EQ(g.run(), 0);
    EXPECT_TRUE(g.pieces.empty());
    ASSERT_EQ(g.out.size(), 1u);
    const IofHoPolyline& c = *g.out.front();
    // 5 kept of the first piece, the joint of 3 + 4 points, 5 kept of the second, shared
    // points counted once.
    EXPECT_EQ(c.m_nCount, 15);
    EXPECT_EQ(c.m_pPoints[0].x, 0.0);
    EXPECT_EQ(c.m_pPoints[c.m_nCount - 1].x, 20.0);
    EXPECT_TRUE(passesThrough(c, 10, 5));
    EXPECT_TRUE(passesThrough(c, 7, 5.2));
    EXPECT_TRUE(passesThrough(c, 14, 5.2));
    EXPECT_EQ(c.GetZ(), 2.0);
}

TEST(IofContCalcClJoinTest, PiecesMeetingAtABlockCornerAreJoined)
{
    Grid g(2, 2);
    g.add(0, 0, poly({{0, 5}, {2, 6}, {4, 7}, {5, 7.5}, {6, 8}, {7, 8.5}, {8, 9}, {9, 9.5}, {10, 10}}));
    g.add(1, 1, poly({{10, 10}, {11, 10.5}, {12, 11}, {13, 11.5}, {14, 12}, {16, 13}, {18, 14}, {20, 15}}));
    ASSERT_EQ(g.run(), 0);
    ASSERT_EQ(g.out.size(), 1u);
    EXPECT_TRUE(passesThrough(*g.out.front(), 10, 10));
    EXPECT_EQ(g.out.front()->m_pPoints[g.out.front()->m_nCount - 1].x, 20.0);
}

TEST(IofContCalcClJoinTest, GapBelowOneIsRecovered)
{
    Grid g(2, 1);
    g.add(0, 0, poly({{0, 5}, {2, 5.1}, {4, 5.2}, {6, 5.3}, {7, 5.2}, {8, 5.1}, {9, 5}, {10, 5}}));
    g.add(1, 0, poly({{10, 5.5}, {11, 5.5}, {12, 5.6}, {14, 5.7}, {16, 5.6}, {18, 5.5}, {19, 5.5}, {20, 5.5}}));
    ASSERT_EQ(g.run(), 0);
    ASSERT_EQ(g.out.size(), 1u);
    const IofHoPolyline& c = *g.out.front();
    // The joint keeps the first piece's last point; the step across the gap is then a short
    // crank, which the joint's smoothing pulls together around its middle.
    EXPECT_EQ(c.m_nCount, 16);
    EXPECT_TRUE(passesThrough(c, 9, 5));
    EXPECT_TRUE(passesThrough(c, 11, 5.5));
    int nearMiddle = 0;
    for (int i = 0; i < c.m_nCount; ++i)
        if (std::hypot(c.m_pPoints[i].x - 10, c.m_pPoints[i].y - 5.25) < 0.002)
            ++nearMiddle;
    EXPECT_EQ(nearMiddle, 2);
}

TEST(IofContCalcClJoinTest, WhatIsKeptAndWhatIsDropped)
{
    struct Case {
        const char* name;
        std::vector<IofPoint2d> points;
        std::size_t kept;
    };
    const Case cases[] = {
        {"a single closed piece", {{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}}, 1},
        {"a closed contour below the size limit", {{2, 2}, {2.05, 2}, {2.05, 2.05}, {2, 2}}, 0},
        {"an open contour ending inside the area", {{0, 5}, {3, 5}, {6, 5.5}, {10, 5}}, 0},
        {"a nearly closed chain of three points", {{10, 5}, {8, 5.2}, {10, 5.5}}, 0},
    };
    for (const Case& c : cases) {
        Grid g(2, 1);
        auto* p = new IofHoPolyline(2.0, 4);
        for (const IofPoint2d& q : c.points)
            p->AddPoint(q, false, 0.0);
        p->UpdateBox();
        g.add(0, 0, p);
        EXPECT_EQ(g.run(), 0) << c.name;
        EXPECT_EQ(g.out.size(), c.kept) << c.name;
        EXPECT_TRUE(g.pieces.empty());
        if (c.kept == 1) {
            EXPECT_EQ(g.out.front()->m_nCount, static_cast<int>(c.points.size()));
        }
    }
    Grid empty(1, 1);
    EXPECT_EQ(empty.run(), -1);
}

// One contour across three blocks (two joints) and one from the left edge of the row above to
// its top edge (one joint), joined in that order.
void addThreeJoints(Grid& g)
{
    g.add(0, 0, poly({{0, 5}, {2, 5.1}, {4, 5.2}, {6, 5.3}, {7, 5.2}, {8, 5.1}, {9, 5}, {10, 5}}));
    g.add(1, 0, poly({{10, 5}, {11, 5}, {12, 5.1}, {14, 5.2}, {16, 5.1}, {18, 5}, {19, 5}, {20, 5}}));
    g.add(2, 0, poly({{20, 5}, {21, 5}, {22, 5.1}, {24, 5.2}, {26, 5.1}, {28, 5}, {29, 5}, {30, 5}}));
    g.add(0, 1, poly({{0, 15}, {2, 15.1}, {4, 15.2}, {6, 15.3}, {7, 15.2}, {8, 15.1}, {9, 15}, {10, 15}}));
    g.add(1, 1, poly({{10, 15}, {11, 15}, {12, 15.5}, {13, 16}, {14, 17}, {14.5, 18}, {15, 19}, {15, 20}}));
}

TEST(IofContCalcClJoinTest, AFailedJointRefinementLosesNoPiece)
{
    {
        Grid g(3, 2);
        addThreeJoints(g);
        ASSERT_EQ(g.run(), 0);
        EXPECT_EQ(g.joiner.refined, 3);
        EXPECT_EQ(g.out.size(), 2u);
    }
    // The first joint, the second of the first contour (one joint piece made before it), the
    // joint of the second contour (a whole contour's chain rebuilt before it).
    for (int failAt : {1, 2, 3}) {
        SCOPED_TRACE(failAt);
        const std::size_t before = platform::heapBytesInUse();
        for (int run = 0; run < 200; ++run) {
            Grid g(3, 2);
            addThreeJoints(g);
            const std::set<ContPieceInfo*> given(g.pieces.begin(), g.pieces.end());
            g.joiner.failAt = failAt;
            ASSERT_EQ(g.run(), -3);
            ASSERT_EQ(g.joiner.refined, failAt);
            EXPECT_TRUE(g.out.empty());
            // Every piece is still the caller's to free, once.
            ASSERT_EQ(g.pieces.size(), given.size());
            ASSERT_EQ(std::set<ContPieceInfo*>(g.pieces.begin(), g.pieces.end()), given);
        }
        // A joint piece lost on each run would hold some 400 bytes; the allocator's own caches
        // keep far less than one run's worth of 200.
        EXPECT_LT(platform::heapBytesInUse(), before + 4096);
    }
}

} // namespace
