// Tool-centre heights on small models against an independent exact drop: the point query, the
// grid query and the exact block Z-map must never stand below the true height (a gouge), and
// above it only by their documented slack; the rendered Z-maps stay within their raster
// tolerance. Nearly level faces and edges placed far from the origin are where the heights
// went wrong before.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofGlContext.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/GeneratedModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using enginetest::kNoDrop;

struct Tool {
    const char* name;
    double diameter, corner;
    /// How far below the true height an exact answer may lie: the corner's contact with a
    /// side is searched only until its normal stands within 0.001 of square to the side.
    double belowMm;
};

const Tool kBall{"ball", 6.0, 3.0, 1e-5};
const Tool kFlat{"flat", 6.0, 0.0, 1e-5};
const Tool kCorner{"corner radius", 6.0, 1.0, 2e-4};

/// Heights of every kind over one block of dots.
struct BlockHeights {
    std::vector<double> xs, ys;
    std::vector<double> exact; // the independent drop, kNoDrop where nothing is under the tool
    std::vector<double> point; // GetContactZ
    std::vector<int> pointStatus;
    std::vector<double> grid; // GetContactGrid
    std::vector<int> gridStatus;
    std::vector<float> zmap[3]; // block Z-maps of types 0, 1 and 2 (type 0 empty without EGL)
    double floorZ = 0.0;
};

BlockHeights computeBlock(const std::vector<double>& tris, const Tool& tool, double x0, double y0, int nx, int ny,
                          double pitch)
{
    BlockHeights b;
    IofTargetShape shape;
    EXPECT_EQ(shape.SetShapeInRange(tris.data(), static_cast<int>(tris.size() / 3)), 0);
    b.floorZ = shape.m_box[2];
    for (int i = 0; i < nx; ++i)
        b.xs.push_back(x0 + i * pitch);
    for (int j = 0; j < ny; ++j)
        b.ys.push_back(y0 + j * pitch);
    const double rb = tool.diameter / 2 - tool.corner;
    for (double y : b.ys)
        for (double x : b.xs)
            b.exact.push_back(enginetest::dropOnTriangles(tris, rb, tool.corner, x, y));

    IofContactPoint cp;
    EXPECT_EQ(cp.SetTool(tool.diameter, tool.corner, 0, 0, 0, 0), 0);
    cp.m_pTarget = &shape;
    cp.m_dFloorZ = shape.m_box[2];
    EXPECT_EQ(cp.SetTargetFig(shape.m_box, false), 0);
    for (double y : b.ys)
        for (double x : b.xs) {
            IofPoint3d p{x, y, 0};
            b.pointStatus.push_back(cp.GetContactZ(p));
            b.point.push_back(p.z);
        }
    b.grid.resize(b.exact.size());
    b.gridStatus.resize(b.exact.size());
    EXPECT_EQ(cp.GetContactGrid(b.xs.data(), nx, b.ys.data(), ny, b.grid.data(), b.gridStatus.data()), 0);

    static const bool haveGl = IofGlContext::Available();
    for (int type = 0; type < 3; ++type) {
        if (type == 0 && !haveGl)
            continue;
        IofBasePolygon poly(type == 0 ? 0 : 1);
        EXPECT_EQ(poly.Create(tool.diameter, tool.corner, 0, 0, 0), 0);
        IofZmap z(type);
        EXPECT_EQ(enginetest::bindBlock(z, shape, poly, x0, y0, nx, ny, pitch), 0);
        EXPECT_EQ(z.CreateZmap(0, 0, 1), 0) << "type " << type;
        z.ClearTargetFig();
        b.zmap[type] = z.m_heights;
    }
    return b;
}

/// The exact answers never lie more than the tool's limit below the true height, nor more
/// than `aboveMm` above it, and find a contact exactly where the tool touches the model. The
/// rendered grids stay within `rasterMm` of it wherever the tool touches.
void expectHeights(const BlockHeights& b, const Tool& tool, double aboveMm, double rasterMm)
{
    const std::size_t nx = b.xs.size();
    int worst[5] = {0, 0, 0, 0, 0};
    for (std::size_t k = 0; k < b.exact.size(); ++k) {
        const double x = b.xs[k % nx], y = b.ys[k / nx];
        const double ref = b.exact[k];
        const std::string at = "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        if (ref == kNoDrop) {
            EXPECT_EQ(b.pointStatus[k], 1) << at;
            EXPECT_EQ(b.gridStatus[k], 1) << at;
            EXPECT_EQ(b.zmap[2][k], static_cast<float>(b.floorZ)) << at;
            continue;
        }
        const double zmapExact = b.zmap[2][k];
        const double answers[3] = {b.point[k], b.grid[k], zmapExact};
        const char* names[3] = {"GetContactZ", "GetContactGrid", "type-2 dot"};
        EXPECT_EQ(b.pointStatus[k], 0) << at;
        EXPECT_EQ(b.gridStatus[k], 0) << at;
        for (int a = 0; a < 3; ++a) {
            // The dot is a float: its rounding comes on top.
            const double round = a == 2 ? std::fabs(ref) * 1e-7 : 0.0;
            const bool below = answers[a] < ref - tool.belowMm - round;
            if ((below || answers[a] > ref + aboveMm + round) && worst[a]++ < 3)
                ADD_FAILURE() << names[a] << (below ? " below" : " above") << " the true height by "
                              << std::fabs(answers[a] - ref) << " " << at;
        }
        for (int type = 0; type < 2; ++type) {
            if (b.zmap[type].empty())
                continue;
            const double h = b.zmap[type][k];
            if (std::fabs(h - ref) > rasterMm && worst[3 + type]++ < 3)
                ADD_FAILURE() << "type " << type << " off by " << h - ref << " " << at;
        }
    }
}

/// Triangles given in a local frame, turned by `tiltRad` about a horizontal axis that is not
/// along either grid axis, then moved to (offset, 0.7 offset, 5).
std::vector<double> placed(const std::vector<double>& local, double tiltRad, double offsetMm)
{
    const double ax = std::cos(0.4), ay = std::sin(0.4);
    const double c = std::cos(tiltRad), s = std::sin(tiltRad);
    std::vector<double> out;
    for (std::size_t k = 0; k < local.size(); k += 3) {
        const double x = local[k], y = local[k + 1], z = local[k + 2];
        // Rodrigues' rotation about the unit axis (ax, ay, 0).
        const double along = x * ax + y * ay;
        const double cx = ay * z, cy = -ax * z, cz = ax * y - ay * x; // axis x p
        out.push_back(x * c + cx * s + ax * along * (1 - c) + offsetMm);
        out.push_back(y * c + cy * s + ay * along * (1 - c) + 0.7 * offsetMm);
        out.push_back(z * c + cz * s + 5.0);
    }
    return out;
}

/// A fan of six triangles around a centre raised by `riseMm` over a ring of radius 5.
std::vector<double> fan(double riseMm)
{
    std::vector<double> t;
    for (int k = 0; k < 6; ++k) {
        const double a0 = k * M_PI / 3, a1 = (k + 1) * M_PI / 3;
        t.insert(t.end(), {5.0, 5.0, riseMm, 5 + 5 * std::cos(a0), 5 + 5 * std::sin(a0), 0.0, 5 + 5 * std::cos(a1),
                           5 + 5 * std::sin(a1), 0.0});
    }
    return t;
}

} // namespace

// Single triangles and small fans, nearly level to 1e-3 rad and placed up to 1000 mm from the
// origin, under a ball, a flat and a corner-radius tool, over a block of dots that covers the
// faces, their sides and corners and the ground around them.
TEST(ExactHeightsTest, SmallModelsMatchAnExactDrop)
{
    struct Model {
        const char* name;
        std::vector<double> local;
    };
    const Model models[] = {
        {"triangle", {0, 0, 0, 10, 0, 0, 0, 10, 0}},
        {"peaked fan", fan(0.4)},
        {"nearly flat fan", fan(1e-4)},
    };
    const double tilts[] = {0, 1e-12, 1e-8, 1e-5, 1e-3};
    const double offsets[] = {0, 100, 1000};
    for (const Model& m : models)
        for (double tilt : tilts)
            for (double offset : offsets)
                for (const Tool* tool : {&kBall, &kFlat, &kCorner}) {
                    SCOPED_TRACE(std::string(m.name) + ", tilt " + std::to_string(tilt) + ", at " +
                                 std::to_string(offset) + ", " + tool->name);
                    const std::vector<double> tris = placed(m.local, tilt, offset);
                    double x0 = 1e300, y0 = 1e300;
                    for (std::size_t k = 0; k < tris.size(); k += 3)
                        x0 = std::min(x0, tris[k]), y0 = std::min(y0, tris[k + 1]);
                    // A ball on a side of a face tilted by less than about 1.4e-5 rad answers
                    // the side's mid-height: up to half its rise too high, and its contact may
                    // pass the side's ends by the slack of the level test.
                    const double aboveMm = tool == &kBall && tilt > 0 && tilt < 1.5e-5 ? 0.05 : 1e-3;
                    const BlockHeights b = computeBlock(tris, *tool, x0 - 4, y0 - 4, 41, 41, 0.45);
                    expectHeights(b, *tool, aboveMm, 0.005);
                }
}

namespace {

struct Reproduction {
    const char* name;
    std::vector<double> tris;
    Tool tool;
    double qx, qy;
    double exactMm;  // the true tool-centre height at (qx, qy)
    double rasterMm; // how far the rendered grids may lie from it; negative: not compared
};

/// The heights of every kind at one dot in the middle of a small block.
void expectReproduction(const Reproduction& r, double pitch, int dots)
{
    SCOPED_TRACE(r.name);
    const double rb = r.tool.diameter / 2 - r.tool.corner;
    EXPECT_NEAR(enginetest::dropOnTriangles(r.tris, rb, r.tool.corner, r.qx, r.qy), r.exactMm, 1e-6);
    const int mid = dots / 2;
    const BlockHeights b = computeBlock(r.tris, r.tool, r.qx - mid * pitch, r.qy - mid * pitch, dots, dots, pitch);
    const std::size_t k = static_cast<std::size_t>(mid) * dots + mid;
    const double round = std::fabs(r.exactMm) * 1e-7;
    for (double h : {b.point[k], b.grid[k], double(b.zmap[2][k])}) {
        EXPECT_GE(h, r.exactMm - r.tool.belowMm - round);
        EXPECT_LE(h, r.exactMm + 1e-3);
    }
    for (int type = 0; type < 2; ++type) {
        if (!b.zmap[type].empty() && r.rasterMm >= 0) {
            EXPECT_NEAR(b.zmap[type][k], r.exactMm, r.rasterMm) << "type " << type;
        }
    }
}

} // namespace

// A face tilted by 1e-5 mm per mm, 100 mm from the origin: its height was taken at the origin
// and the face then lost for the ball.
TEST(ExactHeightsTest, NearlyLevelFaceFarFromTheOrigin)
{
    const std::vector<double> face = {100, 100, 5, 110, 100, 5.0001, 100, 110, 5};
    const Reproduction cases[] = {
        {"ball", face, kBall, 102, 102, 8.000020, 0.005},
        {"flat", face, kFlat, 102, 102, 5.000050, 0.005},
        {"corner radius", face, kCorner, 102, 102, 6.000040, 0.005},
    };
    for (const Reproduction& r : cases)
        expectReproduction(r, 0.1, 9);
}

// The corner radius resting on a ridge whose far end is lower by 1e-4 mm: the rendered grids
// dropped the corner's contact with it.
TEST(ExactHeightsTest, CornerRadiusOnANearlyLevelRidge)
{
    const Reproduction r = {
        "ridge", {0, 0, 10, 0, 2, 9.9999, -1, 1, 9, 0, 0, 10, 1, 1, 9, 0, 2, 9.9999}, kCorner, 2.7, 1, 10.714093,
        0.005};
    expectReproduction(r, 0.1, 9);
}

// A steep triangle (23 mm of rise per mm) under a flat tool, with one more triangle far away:
// the OpenGL grid lost the steep one at a dot 0.0003 mm inside its moved triangle, next to the
// rectangle of its level top side. The coordinates are rounded from a real model. OpenGL snaps
// corners to 1/256 of a pixel, 0.0011 mm here, which on this slope is up to 0.026 mm of height.
TEST(ExactHeightsTest, SteepTriangleUnderAFlatTool)
{
    const Reproduction r = {
        "steep", {-63, 23.0025, 173, -65.0333, 23.3074, 162.1689, -67.3802, 22.6553, 173, 0, 0, 0, 1, 0, 0, 0, 1, 0},
        kFlat,   -64.668,
        25.88,   172.992901,
        0.03};
    expectReproduction(r, 0.286, 11);
}

namespace {

/// The exact Z-map of a 1000 x 1000 block against the exact drop at every `step`-th dot of
/// every `step`-th row, worked on all cores.
void expectBlockMatchesDrop(IofTargetShape& shape, const std::vector<double>& tris, const Tool& tool, double x0,
                            double y0, double pitch, int step)
{
    SCOPED_TRACE(tool.name);
    constexpr int kDots = 1000;
    IofBasePolygon poly(1);
    ASSERT_EQ(poly.Create(tool.diameter, tool.corner, 0, 0, 0), 0);
    IofZmap z(2);
    z.SetTargetTool(&shape, &poly);
    z.m_dPitch = pitch;
    z.m_nDotX = z.m_nDotY = kDots;
    const double c1[3] = {x0, y0, shape.m_box[2]};
    const double c2[3] = {x0 + (kDots - 1) * pitch, y0 + (kDots - 1) * pitch, shape.m_box[5]};
    ASSERT_EQ(z.SetTargetFig(c1, c2, true), 0);
    ASSERT_EQ(z.CreateZmap(0, 0, 1), 0);
    z.ClearTargetFig();

    // Triangles by rows of dots: those whose y range comes within the tool's reach of the row.
    const double rb = tool.diameter / 2 - tool.corner;
    const double reach = tool.diameter / 2;
    std::vector<int> rows;
    for (int j = 0; j < kDots; j += step)
        rows.push_back(j);
    std::vector<std::string> failures(rows.size());
    std::vector<int> contacts(rows.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t r; (r = next++) < rows.size();) {
            const int j = rows[r];
            const double y = y0 + j * pitch;
            std::vector<double> near;
            for (std::size_t t = 0; t < tris.size(); t += 9) {
                const double lo = std::min({tris[t + 1], tris[t + 4], tris[t + 7]});
                const double hi = std::max({tris[t + 1], tris[t + 4], tris[t + 7]});
                if (lo <= y + reach && hi >= y - reach)
                    near.insert(near.end(), tris.begin() + static_cast<std::ptrdiff_t>(t),
                                tris.begin() + static_cast<std::ptrdiff_t>(t + 9));
            }
            for (int i = 0; i < kDots; i += step) {
                const double x = x0 + i * pitch;
                const double ref = enginetest::dropOnTriangles(near, rb, tool.corner, x, y);
                const double h = z.Height(i, j);
                const double round = std::fabs(ref) * 1e-7;
                const bool bad = ref == kNoDrop ? h != static_cast<float>(shape.m_box[2])
                                                : h < ref - tool.belowMm - round || h > ref + 1e-3 + round;
                contacts[r] += ref != kNoDrop;
                if (bad && failures[r].empty())
                    failures[r] = "dot (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(h) +
                                  " against " + std::to_string(ref);
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    int bad = 0;
    for (const std::string& f : failures)
        if (!f.empty() && bad++ < 5)
            ADD_FAILURE() << f;
    EXPECT_GT(std::accumulate(contacts.begin(), contacts.end(), 0), static_cast<int>(rows.size() * rows.size() / 2));
}

} // namespace

// A generated machined part (vertical walls, fillets, long thin triangles and large level faces
// tilted by 1e-7 rad, 240 mm from the origin) and a real model: the exact block Z-map stands at
// the true height at every dot compared, for all three tool kinds.
TEST(ExactHeightsTest, MachinedPartBlockMatchesAnExactDrop)
{
    const std::vector<double> tris = enginetest::machinedPartTriangles();
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShapeInRange(tris.data(), static_cast<int>(tris.size() / 3)), 0);
    for (const Tool* tool : {&kBall, &kFlat, &kCorner})
        expectBlockMatchesDrop(shape, tris, *tool, 240.05, -129.95, 0.1, 7);
}

TEST(ExactHeightsTest, SpiderBlockMatchesAnExactDrop)
{
    const char* const spider = "/usr/share/assimp/models/STL/Spider_binary.stl";
    if (!std::filesystem::exists(spider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShape(spider, 2), 0);
    const std::vector<double> tris = enginetest::shapeTriangles(shape);
    const Tool tools[] = {{"ball", 1.0, 0.5, 1e-5}, {"flat", 1.0, 0.0, 1e-5}, {"corner radius", 1.0, 0.2, 2e-4}};
    for (const Tool& tool : tools)
        expectBlockMatchesDrop(shape, tris, tool, shape.m_box[0] + 0.001, shape.m_box[1] + 0.001,
                               std::max(shape.m_box[3] - shape.m_box[0], shape.m_box[4] - shape.m_box[1]) / 999, 7);
}

// A square of two faces falling by 1.2e-5 mm per mm in y, 500 mm from the origin, under a ball:
// the tile of 8 x 8 dots starting at (514.52, -31.64) once answered its first dot with status 1
// and the lower bound 6.34 that a corner gave, where the face holds the ball at 8.00038.
TEST(ExactHeightsTest, TileNeverReportsAMissOverAFace)
{
    auto z = [](double y) { return 5.0 - 1.2e-5 * y; };
    const std::vector<double> square = {505, -39, z(-39), 515, -39, z(-39), 515, -29, z(-29),
                                        505, -39, z(-39), 515, -29, z(-29), 505, -29, z(-29)};
    const BlockHeights b = computeBlock(square, kBall, 514.52, -31.64, 8, 8, 0.1);
    EXPECT_NEAR(b.exact[0], 8.000380, 1e-6);
    EXPECT_EQ(b.gridStatus[0], 0);
    expectHeights(b, kBall, 1e-3, 0.005);
}

// A steep side (2 mm down per mm) passing 5e-7 mm inside the tool's reach: the tool rests on it
// with its widest circle, and nothing else is within reach. The exact heights dropped the side
// for lying within 1e-6 mm of the reach (a dot of Spider lost 0.13 mm that way). The rendered
// grids are not compared: the dot lies on the rim of the swept shapes, well within their
// position tolerance.
TEST(ExactHeightsTest, ToolGrazingASteepSide)
{
    const std::vector<double> face = {0, 0, 10, 4, 0, 2, 2, -3, 6};
    const Reproduction cases[] = {
        {"ball", face, kBall, 2, 3 - 5e-7, 6.003873, -1},
        {"flat", face, kFlat, 2, 3 - 5e-7, 6.003464, -1},
        {"corner radius", face, kCorner, 2, 3 - 5e-7, 6.003606, -1},
    };
    for (const Reproduction& r : cases)
        expectReproduction(r, 0.1, 9);
}
