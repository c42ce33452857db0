// Working-set insertion, repair and intersection of the multi-segment solid; widening,
// dilation, rasterisation, the triangle table and the matrix helpers.
#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol3.h"
#include "core/sim/Op5Sol4.h"
#include "core/sim/Op5Sol5N.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

/// A cols x rows multi-segment solid of pitch 1 whose every cell holds the given points.
void fill(Op5Sol5N& s, int cols, int rows, const std::vector<Op5Point>& points)
{
    s.header.cols = cols;
    s.header.rows = rows;
    s.header.pitchX = s.header.pitchY = 1.0f;
    // ASSERT leaves only this helper, not the calling test. The grid size has to be in the header
    // first, because AllocCells is not given one.
    ASSERT_EQ(s.AllocCells(false), 1);
    // Cells are numbered row by row, so the centre (1, 1) of a 3 x 3 grid is cell 1 * 3 + 1 = 4,
    // the index the tests below look at.
    for (int cell = 0; cell < cols * rows; ++cell) {
        s.SetPointCount(cell, int(points.size()));
        for (std::size_t k = 0; k < points.size(); ++k)
            s.pointsOf(cell)[k] = points[k];
    }
}

std::vector<float> heights(const Op5Sol5N& s, int cell)
{
    std::vector<float> z;
    z.reserve(static_cast<std::size_t>(s.pointCount(cell)));
    for (int k = 0; k < s.pointCount(cell); ++k)
        z.push_back(s.pointsOf(cell)[k].z);
    return z;
}

} // namespace

TEST(Op5Sol5NMerge, IntersectsEachCellWithItsWorkingSegments)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> working; // upper, lower
        std::vector<float> expected;
    } cases[] = {
        {"inside", {{8, 2}}, {8, 2}},
        {"gap below thin piece closes", {{8, 6}, {5.995f, 2}}, {8, 2}},
        {"no working points removes all", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Op5Sol5N s(false);
        fill(s, 3, 3, {{2, 10.0f}, {2, 0.0f}});
        s.AllocTempSolid();
        for (auto [up, lo] : c.working) {
            s.AddUpper(1, 1, up, 2);
            s.AddLower(1, 1, lo, 2);
        }
        // The stock runs from 10 to 0 in each cell, so a working segment 8 to 2 cuts it to 8 to 2.
        // In the second case the gap from 6 to 5.995 is only 0.005 and is closed, which joins both
        // pieces into the same result.
        s.MergeTempSolid();
        s.ReleaseTempSolid();
        EXPECT_EQ(heights(s, 4), c.expected);
    }
}

TEST(Op5Sol5NMerge, OppositePointWithinToleranceCancels)
{
    struct Case {
        float z;
        int expectedCount;
    } cases[] = {{5.002f, 1}, {5.01f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        Op5Sol5N s(false);
        fill(s, 3, 3, {});
        s.AllocTempSolid();
        s.AddUpper(1, 1, 8.0f, 2);
        s.AddUpper(1, 1, 5.0f, 2);
        // A lower end at 5.002 lies 0.002 above the upper end at 5 and removes it, leaving only 8.
        // At 5.01 the distance of 0.01 is too large, so the point is inserted and three remain.
        s.AddLower(1, 1, c.z, 2);
        EXPECT_EQ(s.tempCountOf(4), c.expectedCount);
    }
    // Without the higher point at 8 the same 0.002 distance does not cancel: the lower end becomes
    // the topmost point and both stay.
    Op5Sol5N s(false);
    fill(s, 3, 3, {});
    s.AllocTempSolid();
    s.AddUpper(1, 1, 5.0f, 2);
    s.AddUpper(1, 1, 5.0f, 2); // duplicate
    EXPECT_EQ(s.tempCountOf(4), 1);
    s.AddLower(1, 1, 5.002f, 2); // just above the only point: inserted
    EXPECT_EQ(s.tempCountOf(4), 2);
}

TEST(Op5Sol5NMerge, CheckTempSolidAlternatesAndDropsAnUnmatchedUpperEnd)
{
    Op5Sol5N s(false);
    fill(s, 3, 3, {});
    s.AllocTempSolid();
    // upper, upper, lower within 1.0 of each other: the second upper is dropped.
    s.AddUpper(1, 1, 9.0f, 2);
    s.AddUpper(1, 1, 8.5f, 2);
    s.AddLower(1, 1, 8.0f, 2);
    // upper, lower, upper: the last upper takes the place of the lower before it.
    s.AddUpper(2, 2, 9.0f, 2);
    s.AddLower(2, 2, 8.5f, 2);
    s.AddUpper(2, 2, 8.0f, 2);
    // One call repairs the whole working set, so both cells are filled first; (2, 2) is cell 2 * 3
    // + 2 = 8.
    s.CheckTempSolid(0.0);
    ASSERT_EQ(s.tempCountOf(4), 2);
    EXPECT_EQ(s.tempPointsOf(4)[0].z, 9.0f);
    EXPECT_EQ(s.tempPointsOf(4)[1].z, 8.0f);
    ASSERT_EQ(s.tempCountOf(8), 2);
    EXPECT_EQ(s.tempPointsOf(8)[1].z, 8.0f);
}

TEST(Op5Sol5NMerge, WidenJoinsTouchingSegments)
{
    Op5Sol5N s(false);
    fill(s, 1, 1, {{2, 10.0f}, {2, 5.0f}, {2, 4.5f}, {2, 0.0f}});
    // Upper ends rise by 1 and lower ends drop by 1, giving 11 to 4 and 5.5 to -1. These overlap
    // between 5.5 and 4, so one segment from 11 to -1 is left.
    s.Widen(1.0);
    EXPECT_EQ(heights(s, 0), (std::vector<float>{11.0f, -1.0f}));
}

TEST(Op5Sol5NMerge, DilateSpreadsOneCellToItsNineNeighbours)
{
    Op5Sol5N s(false);
    fill(s, 3, 3, {});
    s.SetPointCount(4, 2);
    s.pointsOf(4)[0] = {2, 10.0f};
    s.pointsOf(4)[1] = {2, 5.0f};
    Op5Sol5N t(false);
    // The result grid gains one cell on each side, so 3 columns become 5 and the origin moves from
    // 0 to -1. The filled source cell (1, 1) is therefore (2, 2) in t.
    ASSERT_EQ(s.Dilate(t), 1);
    EXPECT_EQ(t.header.cols, 5);
    EXPECT_FLOAT_EQ(t.header.originX, -1.0f);
    int filled = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const bool near = std::abs(c - 2) <= 1 && std::abs(r - 2) <= 1;
            EXPECT_EQ(t.GetCellState(c, r), near ? 2 : 0) << c << "," << r;
            filled += t.GetCellState(c, r) ? 1 : 0;
        }
    EXPECT_EQ(filled, 9);
}

TEST(Op5Matrix, IsRotatedThresholdAndInverse)
{
    auto rotX = [](double deg, double m[16]) {
        const double a = deg * std::numbers::pi / 180.0;
        const double r[16] = {1, 0, 0, 0, 0, std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 3, 4, 5, 1};
        std::copy(r, r + 16, m);
    };
    double m[16];
    rotX(0.0, m);
    EXPECT_EQ(IsRotated(m), 0);
    // The sine of 0.01 degrees is about 0.00017 and still counts as unrotated; that of 0.1 degrees
    // is about 0.0017 and counts as rotated.
    rotX(0.01, m);
    EXPECT_EQ(IsRotated(m), 0);
    rotX(0.1, m);
    EXPECT_EQ(IsRotated(m), 1);
    rotX(90.0, m);
    double inv[16];
    // InvertMatrix works in place, so the copy keeps m for the product m * inv, which must be the
    // identity.
    CopyMatrix(m, inv);
    ASSERT_EQ(InvertMatrix(inv), 1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * i + k] * inv[4 * k + j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12);
        }
    double singular[16] = {};
    EXPECT_EQ(InvertMatrix(singular), 0);
}

TEST(Op5PolTable, DegenerateEdgesAndChooseCode)
{
    Op5Pol pol;
    ASSERT_EQ(pol.Reserve(1), 1);
    // Three components of 0.0005 make an edge about 0.00087 long, which is accepted; 0.0003 makes
    // about 0.00052, which is refused. The refused triangle takes no slot, so the next one is at
    // index 1.
    EXPECT_EQ(pol.AddTriangle(2, {0, 0, 0}, {0.0005f, 0.0005f, 0.0005f}, {1, 0, 0}), 1);
    EXPECT_EQ(pol.AddTriangle(2, {0, 0, 0}, {0.0003f, 0.0003f, 0.0003f}, {1, 0, 0}), 0);
    EXPECT_EQ(pol.AddTriangle(2, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1);
    EXPECT_FLOAT_EQ(pol.at(1).normal.z, 1.0f);
    // The arguments are pairs of code and value, and the code with the highest value is expected,
    // even 9 against two 2s. Code 0 does not compete: its value 9 loses to code 5 at value 2.
    EXPECT_EQ(ChooseCode(2, 5.0f, 2, 1.0f, 2, 3.0f), 2);
    EXPECT_EQ(ChooseCode(9, 5.0f, 2, 1.0f, 2, 3.0f), 9);
    EXPECT_EQ(ChooseCode(2, 1.0f, 5, 2.0f, 0, 9.0f), 5);
    EXPECT_EQ(ChooseCode(0, 1.0f, 0, 2.0f, 0, 9.0f), 0);
}

TEST(Op5Raster, HorizontalTriangleRaisesTheCellsInsideIt)
{
    Op5Sol3 s;
    s.header.cols = s.header.rows = 10;
    s.header.pitchX = s.header.pitchY = 1.0f;
    ASSERT_EQ(s.AllocCells(true), 1);
    const Op5RasterTriangle t{{1, 5, 1}, {1, 1, 5}, {3, 3, 3}};
    RasteriseTriangle(t, 1.0, 2, s);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            // With pitch 1 the indices equal the coordinates, and the long side is x + y = 6.
            // Cells exactly on an edge count as inside, 15 in all.
            const bool inside = c >= 1 && r >= 1 && c + r <= 6;
            EXPECT_EQ(s.codeAt(c, r) != 0, inside) << c << "," << r;
        }
}

TEST(Op5Sol3Polygon, FullGridGivesTopsBottomsAndBorderWalls)
{
    Op5Sol3 s;
    s.header.cols = s.header.rows = 3;
    s.header.pitchX = s.header.pitchY = 1.0f;
    ASSERT_EQ(s.AllocCells(true), 1);
    for (std::size_t i = 0; i < 9; ++i) {
        s.top[i] = 5.0f;
        s.bottom[i] = 0.0f;
        s.code[i] = 2;
    }
    Op5Pol pol;
    ASSERT_EQ(s.CreatePolygon(pol, 1), 1);
    // 4 quads x (2 top + 2 bottom) + 4 border sides x 2 quads x 2 triangles.
    EXPECT_EQ(pol.count, 16 + 16);
    // The closed surface encloses the block: its volume from the divergence theorem.
    double volume = 0;
    for (int i = 0; i < pol.count; ++i) {
        const auto& t = pol.at(i);
        volume += (t.p[0].x * (t.p[1].y * t.p[2].z - t.p[2].y * t.p[1].z) -
                   t.p[1].x * (t.p[0].y * t.p[2].z - t.p[2].y * t.p[0].z) +
                   t.p[2].x * (t.p[0].y * t.p[1].z - t.p[1].y * t.p[0].z)) /
                  6.0;
    }
    // Heights sit on grid nodes, so 3 x 3 nodes span 2 x 2 units and the volume is 20. The sum is
    // signed, so triangles wound inwards would fail here.
    EXPECT_NEAR(volume, 2 * 2 * 5, 1e-4);
}

TEST(Op5Sol5NPolygon, UniformSegmentsGiveAClosedBlock)
{
    Op5Sol5N s(false);
    fill(s, 3, 3, {{2, 5.0f}, {2, 0.0f}});
    Op5Pol pol;
    ASSERT_EQ(s.CreatePolygon(pol), 1);
    double volume = 0;
    for (int i = 0; i < pol.count; ++i) {
        const auto& t = pol.at(i);
        volume += (t.p[0].x * (t.p[1].y * t.p[2].z - t.p[2].y * t.p[1].z) -
                   t.p[1].x * (t.p[0].y * t.p[2].z - t.p[2].y * t.p[0].z) +
                   t.p[2].x * (t.p[0].y * t.p[1].z - t.p[1].y * t.p[0].z)) /
                  6.0;
    }
    EXPECT_EQ(pol.count, 32);
    // The absolute value accepts either winding, as long as it is the same for all triangles.
    EXPECT_NEAR(std::fabs(volume), 2 * 2 * 5, 1e-4);
}

TEST(Op5Sol4Polygon, FullRingGivesOuterSurfaceAndEndFacesOnly)
{
    Op5Sol4 s;
    s.header.cols = 3;
    s.header.rows = 8;
    s.header.pitchX = 1.0f;
    // Rows run around the axis: eight of them at 2 pi / 8 close the ring, so the last row
    // neighbours the first. Material reaches from radius 1 to 3.
    s.header.pitchY = float(2 * std::numbers::pi / 8);
    s.header.minZ = 1.0f;
    ASSERT_EQ(s.AllocCells(true), 1);
    for (std::size_t i = 0; i < s.top.size(); ++i) {
        s.top[i] = 3.0f;
        s.code[i] = 2;
    }
    Op5Pol pol;
    ASSERT_EQ(s.CreatePolygon(pol, 1, false), 1);
    // 2 column pairs x 8 strips x 2 outer triangles, plus 8 strips x 2 ends x 2 triangles.
    EXPECT_EQ(pol.count, 32 + 32);
    // Every row holds material, so the search has no gap to stop at; the expected row is 20
    // wrapped into eight rows, which is 4.
    EXPECT_EQ(FindMaterialEnd(0, 0, 1, s), 20 % 8);
}
