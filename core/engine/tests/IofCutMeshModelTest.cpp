// Queries on the tool-centre mesh: scan polylines.
#include "core/engine/InvOffset.h"
#include "core/engine/IofContactPoint.h"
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
    // Declared before the model, so it is destroyed after it: members go in reverse order of
    // declaration.
    InvOffset inv{1};
    std::unique_ptr<IofMeshModel> model;
    int nx = 0;
    int ny = 0;

    // Failures are recorded with EXPECT because the ASSERT forms return from the function and
    // cannot be used in a constructor. A failed step therefore does not stop the ones after it.
    BoxJob()
    {
        SetPathPrecision(1);
        auto tris = enginetest::boxTriangles(40, 40, 2);
        // Sizes come first, then the offset: the boss covers x and y from 10 to 30 and z from 2 to
        // 12, standing on the plate's top.
        const auto boss = enginetest::boxTriangles(20, 20, 10, 10, 10, 2);
        tris.insert(tris.end(), boss.begin(), boss.end());
        EXPECT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
        EXPECT_EQ(inv.SetTargetShape(enginetest::writeFile("boxjob.stl", enginetest::textStl(tris)).c_str(), 2), 0);
        // Fills in nx and ny, which the loops below need to visit each block.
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
    // Laid out as min x, y, z and then max x, y, z, so box[0] is the left border and box[4] the
    // upper y border. The block has to be activated first for this pointer to refer to it.
    const double* box = job.model->ActiveBlock()->box;
    IofCutMeshModel cut(job.model.get());
    std::vector<IofPolyline> lines;
    ASSERT_EQ(cut.GetScanPolyline({0, 0}, {1, 0}, 0.5, lines), 0);
    // The plate alone is 40 / 0.5 = 80 pitches deep.
    ASSERT_GT(lines.size(), 80u);
    // Larger than any y in the block, so the first line passes the strict comparison.
    double lastY = 1e9;
    int onTop = 0;
    for (const auto& l : lines) {
        EXPECT_NEAR(l.m_points.front().x, box[0], 1e-9) << "starts on the min-x border";
        const double y = l.m_points.front().y;
        EXPECT_LT(y, lastY) << "planes advance toward -y";
        // std::remainder measures to the nearest multiple, on either side. A y of 7.4999999999
        // gives about -1e-10, where fmod would give nearly 0.5 and fail.
        EXPECT_NEAR(std::remainder(y, 0.5), 0.0, 1e-9) << "pitch multiples from the start";
        lastY = y;
        for (std::size_t i = 1; i < l.m_points.size(); ++i) {
            const IofPoint3d& p = l.m_points[i];
            EXPECT_GE(p.x, l.m_points[i - 1].x - 1e-9) << "runs in +x";
            EXPECT_NEAR(p.y, y, 1e-9);
            // The boss spans 10 to 30, so this window stays 3.5 inside its edges, over the flat
            // top. There the centre height is 2 + 10 + 3 = 15.
            if (p.x > 13.5 && p.x < 26.5 && p.y > 13.5 && p.y < 26.5) {
                EXPECT_NEAR(p.z, 15.0, 1e-3) << "top of the boss plus the radius";
                ++onTop;
            }
        }
    }
    // Without this count the height check could pass by never meeting a point over the boss.
    EXPECT_GT(onTop, 20);
    // Together with the next check this puts the first line less than one pitch below the upper
    // border, so no line is skipped at the start. With a border at 43.2 it would be y = 43.0.
    EXPECT_LE(lines.front().m_points.front().y, box[4]);
    EXPECT_GT(lines.front().m_points.front().y, box[4] - 0.5);
}

TEST(IofCutMeshModel, ScanArgumentsAndWidePitch)
{
    BoxJob job;
    IofCutMeshModel cut(job.model.get());
    // Filled beforehand so that the two refusals can be told apart: a zero direction leaves the
    // output alone, while too small a pitch empties it.
    std::vector<IofPolyline> lines(3);
    EXPECT_EQ(cut.GetScanPolyline({0, 0}, {0, 0}, 0.5, lines), -2);
    EXPECT_EQ(lines.size(), 3u) << "left as it was";
    EXPECT_EQ(cut.GetScanPolyline({0, 0}, {1, 0}, 5e-5, lines), -3);
    EXPECT_TRUE(lines.empty());
    // The pitch is far wider than the block, so the line through the start is the one that crosses
    // it.
    ASSERT_EQ(cut.GetScanPolyline({20, 20}, {0.6, 0.8}, 10000, lines), 0);
    ASSERT_EQ(lines.size(), 1u);
    // The direction has length 1, so this cross product is the point's distance from the line. For
    // (23, 24) it is 0.8 * 3 - 0.6 * 4 = 0.
    for (const auto& p : lines[0].m_points)
        EXPECT_NEAR(0.8 * (p.x - 20) - 0.6 * (p.y - 20), 0.0, 1e-9) << "through the start";
    // Diagonal lines enter through two sides.
    ASSERT_EQ(cut.GetScanPolyline({0, 0}, {-0.6, 0.8}, 1.0, lines), 0);
    // Across these lines the 40 mm plate measures 40 * (0.6 + 0.8) = 56, which has room for 57
    // lines at most. More than 60 shows that the scan covers the block's margin round the plate
    // too.
    EXPECT_GT(lines.size(), 60u);
    IofMeshModel empty(nullptr, 0);
    IofCutMeshModel none(&empty);
    EXPECT_EQ(none.GetScanPolyline({0, 0}, {1, 0}, 0.5, lines), -1);
}

namespace {

/// A 45 degree cone of height 15 on a 50 x 50 x 1 plate, in 360 facets, under a ball of 6.
struct ConeJob {
    InvOffset inv{1};
    std::unique_ptr<IofMeshModel> model;

    ConeJob()
    {
        SetPathPrecision(1);
        // The plate's top is at z = 0, level with the cone's base, so a height on the cone is
        // measured straight from the plate.
        auto tris = enginetest::boxTriangles(50, 50, 1, -25, -25, -1);
        // Facets of one degree stay within 15 * (1 - cos 0.5°), about 0.0006, of the true circle.
        // That is well under the 0.005 allowed where contour radii are checked; far fewer facets
        // would break that check.
        const int n = 360;
        for (int i = 0; i < n; ++i) {
            const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
            tris.push_back(
                {0, 0, 15, 15 * std::cos(a0), 15 * std::sin(a0), 0, 15 * std::cos(a1), 15 * std::sin(a1), 0});
        }
        EXPECT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
        EXPECT_EQ(inv.SetTargetShape(enginetest::writeFile("cone.stl", enginetest::textStl(tris)).c_str(), 2), 0);
        int nx = 0, ny = 0;
        model.reset(inv.CreateIofMesh(&nx, &ny, nullptr, 500, true));
        EXPECT_TRUE(model);
        EXPECT_EQ(nx * ny, 1);
        EXPECT_EQ(inv.SetBlockMesh(0, 0, model.get(), 1, 0), 0);
    }
};

} // namespace

TEST(IofCutMeshModel, ConeGivesOneClosedContourPerHeight)
{
    ConeJob job;
    IofCutMeshModel cut(job.model.get());
    // Listed from the top down. The centre gets no higher than 15 + 3 = 18 over the tip, so 30 has
    // no contour.
    const std::vector<double> heights = {30.0, 13.0, 10.0, 7.5};
    std::vector<std::vector<IofHoPolyline>> first, second;
    std::vector<int> failed;
    ASSERT_EQ(cut.GetContPolyline(heights, first, failed, true), 0);
    ASSERT_EQ(cut.GetContPolyline(heights, second, failed, true), 0);
    EXPECT_TRUE(first[0].empty()) << "above the block";
    // On a 45 degree slope the centre lies 3 off the surface along its normal, which moves the
    // cone outward by 3 * sqrt(2), about 4.243, at equal height. At height 10 the contour radius
    // is 15 - 10 + 4.243 = 9.243.
    const double radius = 3 * std::sqrt(2.0);
    for (std::size_t i = 1; i < heights.size(); ++i) {
        SCOPED_TRACE(heights[i]);
        ASSERT_EQ(first[i].size(), 1u);
        const IofHoPolyline& c = first[i][0];
        EXPECT_TRUE(c.IsClosed(1e-4));
        EXPECT_GT(c.m_nCount, 50);
        for (int k = 0; k < c.m_nCount; ++k) {
            const IofPoint2d& p = c.m_pPoints[k];
            EXPECT_NEAR(std::hypot(p.x, p.y), 15 - heights[i] + radius, 0.005);
            // GetContactZ reads x and y and writes z, so the traced point is checked against the
            // contact surface and not just against the formula.
            IofPoint3d q{p.x, p.y, 0};
            ASSERT_EQ(job.model->m_pContact->GetContactZ(q), 0);
            EXPECT_NEAR(q.z, heights[i], 0.01);
        }
        ASSERT_EQ(second[i].size(), 1u);
        ASSERT_EQ(second[i][0].m_nCount, c.m_nCount) << "the same on a second call";
        // Compared exactly, without a tolerance: the first call must leave nothing behind that
        // changes the second.
        for (int k = 0; k < c.m_nCount; ++k)
            EXPECT_EQ(second[i][0].m_pPoints[k].x, c.m_pPoints[k].x);
    }
    // Heights below the block end the call.
    std::vector<std::vector<IofHoPolyline>> below;
    // Height 10 has a contour when asked for after higher ones, as above, but here -50 comes first
    // and ends the call, so its entry stays empty. The call still returns 0, which is why callers
    // need to pass heights in descending order.
    ASSERT_EQ(cut.GetContPolyline({-50.0, 10.0}, below, failed, false), 0);
    EXPECT_TRUE(below[1].empty());

    IofMeshModel empty(nullptr, 0);
    IofCutMeshModel none(&empty);
    EXPECT_EQ(none.GetContPolyline(heights, below, failed, false), -1);
}

TEST(IofCutMeshModel, WalksAndGridTests)
{
    ConeJob job;
    IofCutMeshModel cut(job.model.get());
    // The last level's cell size is the spacing of the coarse grid lines, which lie at ox + k * g
    // and oy + k * g.
    const double g = job.model->m_levelSize[job.model->m_nLevelCount - 1];
    const double ox = job.model->m_box[0];
    const double oy = job.model->m_box[1];

    IofPoint2d a{0, 0}, b{0.0005, 0}, d;
    double step = 0.001;
    int count = 0;
    // The segment, 0.0005 long, is already shorter than the step of 0.001.
    EXPECT_EQ(IofCutMeshModel::DivideSegment(1, a, b, d, step, count), 1);

    // The direction picks the coordinate to test: x for a line along y, y for a line along x. An
    // offset of 5e-7 still counts as on the line and 0.01 does not. A slanted direction fails even
    // when its point lies exactly on a grid line, as in the last case.
    EXPECT_TRUE(cut.IsOnCoarseGridLine({ox + 2 * g + 5e-7, 0}, {0, 1}));
    EXPECT_FALSE(cut.IsOnCoarseGridLine({ox + 2 * g + 0.01, 0}, {0, 1}));
    EXPECT_TRUE(cut.IsOnCoarseGridLine({0, oy + 3 * g}, {1, 0}));
    EXPECT_FALSE(cut.IsOnCoarseGridLine({ox + 2 * g, 0}, {0.6, 0.8}));

    IofPoint2d x;
    // The segments share just the end point (1, 0), so the flag decides whether touching at an end
    // counts as a crossing. The third pair lies on one line with a gap between, and gives none
    // even with the flag set.
    EXPECT_EQ(IofCutMeshModel::IntersectSegments2d(IofHoLine(0, 0, 1, 0), IofHoLine(1, 0, 1, 1), x, true, 1e-4), 1);
    EXPECT_EQ(IofCutMeshModel::IntersectSegments2d(IofHoLine(0, 0, 1, 0), IofHoLine(1, 0, 1, 1), x, false, 1e-4), 0);
    EXPECT_EQ(IofCutMeshModel::IntersectSegments2d(IofHoLine(0, 0, 1, 0), IofHoLine(2, 0, 3, 0), x, true, 1e-4), 0);

    // Q in P's cell stays; Q in the next cell moves 0.001 inside the shared side.
    const IofPoint2d p{ox + 10.5 * g, oy + 10.5 * g};
    IofPoint2d q{ox + 10.7 * g, oy + 10.2 * g};
    EXPECT_EQ(cut.CheckContCalcPnt(p, q), 0);
    EXPECT_EQ(q.x, ox + 10.7 * g);
    // Q is now one cell to the right of P. The shared side is at ox + 11 * g, and Q is pulled back
    // to P's side of it.
    q = {ox + 11.5 * g, oy + 10.5 * g};
    EXPECT_EQ(cut.CheckContCalcPnt(p, q), 0);
    EXPECT_NEAR(q.x, ox + 11 * g - 0.001, 1e-9);

    // A convex corner gets one point on the way from the middle of its two mesh points toward
    // the crossing of the bisectors; parallel sides have no crossing.
    std::vector<IofPoint2d> inserted;
    const double s = std::sqrt(0.5);
    ASSERT_EQ(cut.GetContDetailPntTotu({5, 0}, {0, 5}, 10.0, {0, 1}, {-s, s}, {-1, 0}, inserted), 0);
    ASSERT_EQ(inserted.size(), 1u);
    // The input is symmetric about x = y, so the inserted point must lie on that diagonal.
    EXPECT_NEAR(inserted[0].x, inserted[0].y, 1e-9);
    EXPECT_GT(inserted[0].x, 2.5);
    // The chord's middle is (2.5, 2.5) and the sides x = 5 and y = 5 meet at (5, 5), so the limit
    // is 2.5 + 0.7 * 2.5 = 4.25.
    EXPECT_LE(inserted[0].x, 2.5 + 0.7 * (5 - 2.5) + 1e-9);
    EXPECT_EQ(cut.GetContDetailPntTotu({0, 0}, {0, 1}, 10.0, {0, 1}, {0, 1}, {0, 1}, inserted), -1);

    // Down the cone's side from outside: the first point already below; up from the axis.
    IofCutMeshModel::Walk down{{20, 0}, {0, 0}, 10.0, 0.01, 2, true, {}};
    // At x = 20 the ball rests on the plate with its centre at z = 3, already below 10, so the
    // walk ends where it starts.
    ASSERT_EQ(cut.GetContactPntDown(down), 0);
    EXPECT_NEAR(down.out.x, 20, 1e-9);
    IofCutMeshModel::Walk up{{0, 0}, {20, 0}, 10.0, 0.05, 1, true, {}};
    // Over the axis the centre is at 18, above 10, so there is no rise through the height to find
    // and the result is 1 instead of 0.
    EXPECT_EQ(cut.GetContactPntUp(up), 1) << "the first point is above";
    IofCutMeshModel::Walk fromRim{{20, 0}, {0, 0}, 10.0, 0.05, 1, true, {}};
    ASSERT_EQ(cut.GetContactPntUp(fromRim), 0);
    // Coming from the rim the surface climbs from 3 and reaches height 10 at the contour radius, 5
    // + 4.243 = 9.243.
    EXPECT_NEAR(fromRim.out.x, 15 - 10 + 3 * std::sqrt(2.0), 0.006);
}

TEST(IofCutMeshModel, SquareContourGetsOnePointPerConvexCorner)
{
    // A clockwise square of side g/2 (between the pitch and the coarse cell) near the cone's tip,
    // above the height: each side between two right turns is a convex corner and gets one point
    // outside it.
    ConeJob job;
    IofCutMeshModel cut(job.model.get());
    const double g = job.model->m_levelSize[job.model->m_nLevelCount - 1];
    const double p = job.model->m_dPitch[0];
    const double s = g / 2, x0 = 6.37 * g, y0 = 0.41 * g;
    ASSERT_GE(s, p);
    // The first point is repeated at the end to close the ring, so five points describe four
    // corners.
    const IofPoint2d square[5] = {{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}, {x0, y0}};
    IofHoPolyline c(9.0, 5);
    c.SetPoints(square, 5, 5);
    ASSERT_EQ(cut.SetContDetailPoint(&c, true), 0);
    // Five points plus one for each of the four sides.
    ASSERT_EQ(c.m_nCount, 9);
    EXPECT_TRUE(c.IsClosed(1e-4));
    int outside = 0;
    // The last point repeats the first and would be counted twice.
    for (int k = 0; k < c.m_nCount - 1; ++k) {
        const IofPoint2d& q = c.m_pPoints[k];
        // The largest overshoot past the four sides: positive outside the square, zero on its
        // border and negative inside. A point 0.1 left of the left side at mid-height gives 0.1.
        const double out = std::max({x0 - q.x, q.x - x0 - s, y0 - q.y, q.y - y0 - s});
        if (out > 1e-9) {
            ++outside;
            // The bisectors at a side's two ends run at 45 degrees and so cross s / 2 outside its
            // middle.
            EXPECT_LE(out, 0.7 * s / 2 + 1e-9) << "at most 0.7 of the way to the bisectors' crossing";
        }
    }
    EXPECT_EQ(outside, 4);
}

// A pocket with 45 degree walls from a 40 mm square at z = 20 down to a 20 mm square at z = 10,
// in a 60 mm frame, under a ball of 6: at height z the tool-centre contour is the square
// |x|, |y| = z - 3 sqrt 2 with sharp corners where two walls meet. One block.
struct PocketJob {
    PocketJob()
    {
        SetPathPrecision(1);
        std::vector<std::vector<double>> tris;
        // Splits a quad along the diagonal from a to c, so the corners must be given in order
        // round it. The quads below run counterclockwise seen from above, which makes their
        // normals point up, out of the material.
        const auto quad = [&](std::vector<double> a, std::vector<double> b, std::vector<double> c,
                              std::vector<double> d) {
            tris.push_back({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
            tris.push_back({a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
        };
        // Half widths of the pocket's top, its floor and the frame. Since the walls go from 10 at
        // z = 10 to 20 at z = 20, the half width at any height between equals z.
        const double t = 20, b = 10, o = 30;
        quad({-b, -b, 10}, {b, -b, 10}, {b, b, 10}, {-b, b, 10});
        quad({-b, -b, 10}, {-t, -t, 20}, {t, -t, 20}, {b, -b, 10});
        quad({b, -b, 10}, {t, -t, 20}, {t, t, 20}, {b, b, 10});
        quad({b, b, 10}, {t, t, 20}, {-t, t, 20}, {-b, b, 10});
        quad({-b, b, 10}, {-t, t, 20}, {-t, -t, 20}, {-b, -b, 10});
        quad({-o, -o, 20}, {o, -o, 20}, {t, -t, 20}, {-t, -t, 20});
        quad({o, -o, 20}, {o, o, 20}, {t, t, 20}, {t, -t, 20});
        quad({o, o, 20}, {-o, o, 20}, {-t, t, 20}, {t, t, 20});
        quad({-o, o, 20}, {-o, -o, 20}, {-t, -t, 20}, {-t, t, 20});
        EXPECT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
        EXPECT_EQ(inv.SetTargetShape(enginetest::writeFile("pocket.stl", enginetest::textStl(tris)).c_str(), 2), 0);
        int nx = 0, ny = 0;
        model.reset(inv.CreateIofMesh(&nx, &ny, nullptr, 500, true));
        EXPECT_TRUE(model && nx * ny == 1);
        // A missing model is not dereferenced; -1 stands in as the result so that the expectation
        // fails. The tests check the model again before using it.
        EXPECT_EQ(model ? inv.SetBlockMesh(0, 0, model.get(), 1, 0) : -1, 0);
    }
    InvOffset inv{1};
    std::unique_ptr<IofMeshModel> model;
};

TEST(IofCutMeshModel, PocketCornersAreRefinedOntoTheExactSurface)
{
    PocketJob job;
    ASSERT_TRUE(job.model);
    const std::unique_ptr<IofMeshModel>& model = job.model;
    IofCutMeshModel cut(model.get());
    // Both are above 13, where the ball touches the floor, so the walls alone shape the inner
    // contour. Its half width is 12.757 at 17 and 11.257 at 15.5.
    const std::vector<double> heights = {17.0, 15.5};
    std::vector<std::vector<IofHoPolyline>> contours;
    std::vector<int> failed;
    ASSERT_EQ(cut.GetContPolyline(heights, contours, failed, true), 0);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        SCOPED_TRACE(heights[i]);
        const double half = heights[i] - 3 * std::sqrt(2.0);
        // The other contour runs round the outside, where the ball leaves the frame.
        const IofHoPolyline* inner = nullptr;
        // Index 3 is the largest x, which is beyond 20 for the outer contour. A second match sets
        // the pointer back to null, so the assertion below fails for two inner contours as well as
        // for none.
        for (const auto& c : contours[i])
            if (c.m_box[3] < 20)
                inner = inner ? nullptr : &c;
        ASSERT_TRUE(inner) << "one contour in the pocket";
        const IofHoPolyline& c = *inner;
        EXPECT_TRUE(c.IsClosed(1e-4));
        // Points lying on the square do not prove that its corners are there: a segment between
        // two good points could still cut one off. So the nearest point to each corner is kept as
        // well.
        double nearest[4] = {1e9, 1e9, 1e9, 1e9};
        for (int k = 0; k < c.m_nCount; ++k) {
            const IofPoint2d& p = c.m_pPoints[k];
            EXPECT_NEAR(std::max(std::fabs(p.x), std::fabs(p.y)), half, 0.01);
            for (int q = 0; q < 4; ++q) {
                // The two low bits of q choose the signs, so q = 1 is (half, -half) and q = 3 is
                // (half, half).
                const double cx = (q & 1) ? half : -half, cy = (q & 2) ? half : -half;
                nearest[q] = std::min(nearest[q], std::hypot(p.x - cx, p.y - cy));
            }
        }
        for (double d : nearest)
            EXPECT_LT(d, 0.02) << "a corner is cut";
    }

    // A corner cut by a chord of one coarse cell, refined: the points run from P0 to P1 round
    // the corner on the exact surface, neither end among them.
    const double z = 17, half = z - 3 * std::sqrt(2.0);
    const double g = model->m_levelSize[model->m_nLevelCount - 1];
    // One cell before the corner on the wall at x = half, and one cell after it on the wall at y =
    // half. The directions passed below are along the first wall, along the chord and along the
    // second wall.
    const IofPoint2d p0{half, half - g}, p1{half - g, half};
    const double s = std::sqrt(0.5);
    std::vector<IofPoint2d> corner;
    ASSERT_EQ(cut.GetContDetailPntHeko(p0, p1, z, {0, 1}, {-s, s}, {-1, 0}, corner), 0);
    ASSERT_FALSE(corner.empty());
    EXPECT_LE(corner.size(), 97u);
    const auto dist = [](const IofPoint2d& a, const IofPoint2d& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    double toCorner = 1e9;
    for (std::size_t k = 0; k < corner.size(); ++k) {
        const IofPoint2d& q = corner[k];
        toCorner = std::min(toCorner, dist(q, {half, half}));
        if (k > 0) {
            // y - x is -g at P0, 0 at the corner and g at P1, so it must not fall along the way.
            EXPECT_GE(q.y - q.x, corner[k - 1].y - corner[k - 1].x - 1e-9) << "in order from P0 to P1";
        }
        EXPECT_GT(std::min(dist(q, p0), dist(q, p1)), 1e-4);
        // x + y is constant along the chord, 2 * half - g, and grows toward the corner, where it
        // is 2 * half.
        EXPECT_GE(q.x + q.y, p0.x + p0.y - 1e-9) << "beyond the chord";
        IofPoint3d e{q.x, q.y, 0};
        ASSERT_EQ(model->m_pContact->GetContactZ(e), 0);
        EXPECT_NEAR(e.z, z, 0.01);
    }
    EXPECT_LT(toCorner, 0.01) << "the walls' sharp corner is found";
}

TEST(IofCutMeshModel, ContoursWhoseCornersCannotBePlacedStayAsTraced)
{
    // Exact queries that fail make the pocket's corners unplaceable: its contours come back
    // as traced on the mesh (thinned at most) instead of failing the block.
    PocketJob job;
    ASSERT_TRUE(job.model);
    IofCutMeshModel cut(job.model.get());
    const std::vector<double> heights = {17.0, 15.5};
    std::vector<std::vector<IofHoPolyline>> traced, unplaced;
    std::vector<int> failed;
    // Traced without corner refinement, and before the contact data is changed, to serve as the
    // reference.
    ASSERT_EQ(cut.GetContPolyline(heights, traced, failed, false), 0);
    // The cutter works through the same model, so this reaches its next call. The job belongs to
    // this test alone, so no other test sees the change.
    job.model->m_pContact->m_dCornerRad = -1;
    ASSERT_EQ(cut.GetContPolyline(heights, unplaced, failed, true), 0);
    ASSERT_EQ(unplaced.size(), traced.size());
    for (std::size_t i = 0; i < heights.size(); ++i) {
        SCOPED_TRACE(heights[i]);
        ASSERT_EQ(unplaced[i].size(), traced[i].size());
        for (std::size_t k = 0; k < traced[i].size(); ++k) {
            EXPECT_TRUE(unplaced[i][k].IsClosed(1e-4));
            // The least a closed square can have: four corners and the repeated first point.
            EXPECT_GE(unplaced[i][k].m_nCount, 5);
            // The smallest and largest x and y; indices 2 and 5 hold z.
            for (const int side : {0, 1, 3, 4})
                EXPECT_NEAR(unplaced[i][k].m_box[side], traced[i][k].m_box[side], 1e-3) << side;
        }
    }
}
