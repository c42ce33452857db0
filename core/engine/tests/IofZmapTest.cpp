// Block Z-maps: the exact grid against an independent ball drop, the software and OpenGL grids
// and the exact one against an independent drop of every tool, tapered ones too, on real
// models and a turned prism, both ways; the parallel grid against the serial one, failures and
// the dip correction; blocks drawn ahead against blocks drawn in place, both sides of the rule
// on what is drawn ahead.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofGlContext.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofRasterizer.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"
#include "core/engine/IofZmapSort.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

namespace {

const char* const kSpider = "/usr/share/assimp/models/STL/Spider_binary.stl";
const char* const kSpiderText = "/usr/share/assimp/models/STL/Spider_ascii.stl";

struct Tool {
    const char* name;
    double diameter, corner, angle, length;
};

/// A target, a tool and a Z-map bound over the given block.
struct ZmapSetup {
    IofTargetShape shape;
    std::unique_ptr<IofBasePolygon> poly;
    std::unique_ptr<IofZmap> zmap;

    bool load(const char* path) { return shape.SetShape(path, 2) == 0; }
    void bind(int type, const Tool& t, double x0, double y0, int nx, int ny, double pitch)
    {
        poly = std::make_unique<IofBasePolygon>(type == 0 ? 0 : 1);
        ASSERT_EQ(poly->Create(t.diameter, t.corner, t.angle, t.length, 0.0), 0);
        zmap = std::make_unique<IofZmap>(type);
        zmap->SetTargetTool(&shape, poly.get());
        zmap->m_dPitch = pitch;
        zmap->m_nDotX = nx;
        zmap->m_nDotY = ny;
        const double c1[3] = {x0, y0, shape.m_box[2]};
        const double c2[3] = {x0 + (nx - 1) * pitch, y0 + (ny - 1) * pitch, shape.m_box[5]};
        ASSERT_EQ(zmap->SetTargetFig(c1, c2, true), 0);
    }
};

} // namespace

TEST(IofZmapTest, ExactHeightsMatchABruteForceBallDrop)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShape(kSpider, 2), 0);
    IofContactPoint cp;
    ASSERT_EQ(cp.SetTool(1.0, 0.5, 0, 0, 0, 0), 0);
    cp.m_pTarget = &shape;
    ASSERT_EQ(cp.SetTargetFig(shape.m_box, false), 0);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> ux(shape.m_box[0], shape.m_box[3]);
    std::uniform_real_distribution<double> uy(shape.m_box[1], shape.m_box[4]);
    int contacts = 0;
    for (int k = 0; k < 3000; ++k) {
        IofPoint3d p{ux(rng), uy(rng), 0};
        const int s = cp.GetContactZ(p);
        ASSERT_GE(s, 0);
        const double ref = enginetest::bruteForceDrop(shape, /*rb=*/0.0, 0.5, p.x, p.y);
        if (s == 1) {
            EXPECT_EQ(ref, -1e9) << p.x << " " << p.y;
            continue;
        }
        ++contacts;
        ASSERT_NEAR(p.z, ref, 1e-6) << p.x << " " << p.y;
    }
    EXPECT_GT(contacts, 1000);
}

TEST(IofZmapTest, TextAndBinarySpiderAreTheSameMesh)
{
    if (!std::filesystem::exists(kSpiderText))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    IofTargetShape a;
    IofTargetShape b;
    ASSERT_EQ(a.SetShape(kSpider, 2), 0);
    ASSERT_EQ(b.SetShape(kSpiderText, 2), 0);
    EXPECT_EQ(a.m_nFaceCount, b.m_nFaceCount);
    EXPECT_EQ(a.m_nVertexCount, b.m_nVertexCount);
    EXPECT_EQ(a.m_nEdgeCount, b.m_nEdgeCount);
}

namespace {

const Tool kTools[] = {
    {"ball", 1.0, 0.5, 0, 0},
    {"flat", 1.0, 0.0, 0, 0},
    {"radius", 1.0, 0.2, 0, 0},
    {"tapered ball", 0.6, 0.3, 0.3, 1.5},
    {"tapered flat", 0.4, 0.0, 0.3, 2.0},
};

/// The judge's tool for a Z-map's tool, grown (d > 0) or shrunk (d < 0) by |d| square to its
/// surface, and how far its reference point stands under the Z-map tool's. Its cone's top keeps
/// its height. A corner radius grows and shrinks; a flat end grows into a flat end d wider and
/// d lower (a little more than grown, which the search of a corner would cost), and shrinks its
/// flat, more under a cone.
struct JudgeTool {
    enginetest::TaperedTool tool;
    double drop;
};

JudgeTool judgeTool(const Tool& t, double d)
{
    const double rb = t.diameter / 2 - t.corner;
    if (t.corner == 0 && d > 0)
        return {{rb + d, 0.0, t.angle, t.length + d}, d};
    if (d >= 0 || t.corner >= -d)
        return {{rb, t.corner + d, t.angle, t.length + d}, 0.0};
    return {{std::max(0.0, rb - (-d - t.corner) / std::cos(t.angle)), 0.0, t.angle, t.length + d}, d + t.corner};
}

/// Dots of a Z-map further from the model square to its surface than `below` under it or
/// `above` over it: the tool shrunk by `below` stands on or above the model at every dot (the
/// dot is not too low), and the tool grown by `above` reaches the model or the block's floor
/// (not too high). Counted against the independent tapered drop on every triangle.
struct BandCheck {
    int below = 0, above = 0;
    double lowest = 0, highest = 0;
};

BandCheck checkBand(const IofZmap& z, const std::vector<double>& tris, const Tool& t, double x0, double y0,
                    double below, double above, double floorZ)
{
    const JudgeTool grown = judgeTool(t, above), shrunk = judgeTool(t, -below);
    const enginetest::TriangleCells cells(tris, grown.tool.reach(), 1.0);
    // Judged on a few threads, a row at a time, the counts added up after.
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<BandCheck> parts(threads);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w)
        workers.emplace_back([&, w] {
            BandCheck& c = parts[w];
            for (int j = static_cast<int>(w); j < z.m_nDotY; j += static_cast<int>(threads))
                for (int i = 0; i < z.m_nDotX; ++i) {
                    const double x = x0 + i * z.m_dPitch, y = y0 + j * z.m_dPitch;
                    const double h = z.m_heights[static_cast<std::size_t>(j) * z.m_nDotX + i];
                    const double under = cells.dropAbove(shrunk.tool, x, y, enginetest::kNoDrop) + shrunk.drop - h;
                    if (under > 2e-4) {
                        ++c.below;
                        c.lowest = std::max(c.lowest, under);
                    }
                    const double over =
                        h - std::max(floorZ, cells.dropAbove(grown.tool, x, y, enginetest::kNoDrop) + grown.drop);
                    if (over > 2e-4) {
                        ++c.above;
                        c.highest = std::max(c.highest, over);
                    }
                }
        });
    for (std::thread& w : workers)
        w.join();
    BandCheck c;
    for (const BandCheck& p : parts) {
        c.below += p.below, c.above += p.above;
        c.lowest = std::max(c.lowest, p.lowest), c.highest = std::max(c.highest, p.highest);
    }
    return c;
}

struct Diff {
    double within; // share of dots within the tolerance
    double median;
};

Diff compare(const IofZmap& a, const IofZmap& b, double tol)
{
    std::vector<double> d;
    for (std::size_t k = 0; k < a.m_heights.size(); ++k)
        d.push_back(std::fabs(double(a.m_heights[k]) - b.m_heights[k]));
    std::size_t ok = std::count_if(d.begin(), d.end(), [&](double x) { return x <= tol; });
    std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
    return {double(ok) / d.size(), d[d.size() / 2]};
}

/// A square prism 10 mm high turned 45 degrees about Z, a corner pointing to +X, as an STL file.
std::string turnedPrism()
{
    std::vector<std::vector<double>> tris = enginetest::boxTriangles(6, 6, 10, -3, -3, 0);
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    for (std::vector<double>& t : tris)
        for (std::size_t k = 0; k < t.size(); k += 3) {
            const double x = t[k], y = t[k + 1];
            t[k] = c * x - s * y, t[k + 1] = s * x + c * y;
        }
    return enginetest::writeFile("turned_prism.stl", enginetest::binaryStl(tris));
}

/// Blocks of real models and of the turned prism, each rendered grid and the exact grid judged
/// dot by dot: no dot further from the model than the chord tolerances allow, either way.
void compareTypes(int renderedType)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    struct Block {
        std::string path;
        double x0, y0;
        int nx, ny;
        double pitch;
    };
    std::vector<Block> blocks = {
        // The spider's body and legs.
        {kSpider, -2.0, -2.5, 201, 251, 0.02},
        // The prism's sides and the corner that points to +X.
        {turnedPrism(), 1.0, -3.0, 121, 121, 0.05},
    };
    // OpenCASCADE's bearing housing: a bore's rim and the bolt holes beside it.
    const char* const kBearing = "/usr/share/opencascade/data/stl/bearing.stl";
    if (std::filesystem::exists(kBearing))
        blocks.push_back({kBearing, -20.0, -20.0, 161, 161, 0.1});
    for (const Block& b : blocks)
        for (const Tool& t : kTools) {
            SCOPED_TRACE(b.path + ", " + t.name);
            ZmapSetup exact;
            ZmapSetup rendered;
            ASSERT_TRUE(exact.load(b.path.c_str()));
            ASSERT_TRUE(rendered.load(b.path.c_str()));
            exact.bind(2, t, b.x0, b.y0, b.nx, b.ny, b.pitch);
            rendered.bind(renderedType, t, b.x0, b.y0, b.nx, b.ny, b.pitch);
            ASSERT_EQ(exact.zmap->CreateZmap(0, 0, 1), 0);
            ASSERT_EQ(rendered.zmap->CreateZmap(0, 0, 1), 0);
            // Rendered shapes are polygons within the chord tolerance; dots right at a steep wall
            // may fall on either side of it, so upright a small share of dots differs more.
            const Diff d = compare(*exact.zmap, *rendered.zmap, 0.005);
            EXPECT_GT(d.within, 0.97);
            EXPECT_LT(d.median, 0.001);
            // Square to the surface, every dot of both grids keeps to the model.
            const std::vector<double> tris = enginetest::shapeTriangles(exact.shape);
            const double floorZ = exact.shape.m_box[2];
            const BandCheck e = checkBand(*exact.zmap, tris, t, b.x0, b.y0, 1e-4, 1e-4, floorZ);
            EXPECT_EQ(e.below + e.above, 0) << "exact: " << e.below << " dots low by up to " << e.lowest << ", "
                                            << e.above << " high by up to " << e.highest;
            // OpenGL draws every angular range 0.2 degrees wider at both ends, which can stand
            // a dot some thousandths over a steep cone band: it is held to less above.
            const double below = renderedType == 0 ? 0.003 : 0.002, above = renderedType == 0 ? 0.01 : 0.002;
            const BandCheck r = checkBand(*rendered.zmap, tris, t, b.x0, b.y0, below, above, floorZ);
            EXPECT_EQ(r.below + r.above, 0) << "rendered: " << r.below << " dots low by up to " << r.lowest << ", "
                                            << r.above << " high by up to " << r.highest;
        }
}

} // namespace

// The judge of the tapered tools: its drop on a triangle against the highest of the tool's
// heights over a dense lattice of the triangle's points (which can only be lower, by little),
// and with no taper the plain drop.
TEST(IofZmapTest, TaperedDropAgreesWithADenseSampling)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const enginetest::TaperedTool tools[] = {
        {0.2, 0.0, 0.3, 2.0}, {0.0, 0.3, 0.3, 1.5}, {0.2, 0.1, 0.5, 1.0}, {0.0, 0.5, 0.0, 0.0}, {0.3, 0.0, 0.0, 0.0}};
    for (const enginetest::TaperedTool& tool : tools)
        for (int k = 0; k < 40; ++k) {
            // Triangles from level to steeper than the cones, under and beside the tool.
            const double steep = 4 * (u(rng) + 1);
            double tri[9];
            for (int c = 0; c < 3; ++c) {
                tri[3 * c] = u(rng), tri[3 * c + 1] = u(rng);
                tri[3 * c + 2] = steep * tri[3 * c] + 0.3 * u(rng);
            }
            const double qx = 0.5 * u(rng), qy = 0.5 * u(rng);
            SCOPED_TRACE(k);
            const double drop = enginetest::dropTaperedOnTriangle(tri, tool, qx, qy);
            double sampled = enginetest::kNoDrop;
            constexpr int kN = 400;
            for (int i = 0; i <= kN; ++i)
                for (int j = 0; i + j <= kN; ++j) {
                    const double s = double(i) / kN, t = double(j) / kN;
                    double p[3];
                    for (int c = 0; c < 3; ++c)
                        p[c] = tri[c] + s * (tri[3 + c] - tri[c]) + t * (tri[6 + c] - tri[c]);
                    const double d = std::hypot(p[0] - qx, p[1] - qy);
                    if (d <= tool.reach())
                        sampled = std::max(sampled, p[2] + tool.rise(d));
                }
            if (sampled == enginetest::kNoDrop) {
                EXPECT_EQ(drop, enginetest::kNoDrop);
                continue;
            }
            EXPECT_GE(drop, sampled - 1e-12);
            EXPECT_LE(drop, sampled + 0.01 * (1 + steep));
            if (tool.angle == 0) {
                EXPECT_NEAR(drop, enginetest::dropOnTriangle(tri, tool.rb, tool.r, qx, qy), 1e-9);
            }
        }
}

TEST(IofZmapTest, SoftwareGridAgreesWithExactGrid)
{
    compareTypes(1);
}

namespace {

// The software grid drawn in runs of rows, each run into the dots its shapes reach, is the whole
// figure drawn into one frame of the block, to the last bit, its borders too.
void expectTheWholeFramesDrawing(IofZmap& z)
{
    const int w = z.m_nDotX + 2, h = z.m_nDotY + 2;
    const auto floor = static_cast<float>(z.m_box[2]);
    std::vector<float> frame(static_cast<std::size_t>(w) * h, floor);
    IofRasterizer raster(z.m_dPitch, z.m_box[0] - z.m_dPitch, z.m_box[1] - z.m_dPitch, floor, w, h, frame.data(), 0, 1);
    z.m_pRasterizer = &raster;
    ASSERT_EQ(z.DrawInvOffPolygon1(), 0);
    z.m_pRasterizer = nullptr;
    const auto at = [&](int i, int j) { return frame[static_cast<std::size_t>(j) * w + i]; };
    int differ = 0;
    for (int j = 0; j < z.m_nDotY; ++j) {
        for (int i = 0; i < z.m_nDotX; ++i)
            differ += z.Height(i, j) != at(i + 1, j + 1);
        differ += z.m_rowBorders[2 * static_cast<std::size_t>(j)] != at(0, j + 1);
        differ += z.m_rowBorders[2 * static_cast<std::size_t>(j) + 1] != at(w - 1, j + 1);
    }
    for (int i = 0; i < z.m_nDotX; ++i) {
        differ += z.m_colBorders[2 * static_cast<std::size_t>(i)] != at(i + 1, 0);
        differ += z.m_colBorders[2 * static_cast<std::size_t>(i) + 1] != at(i + 1, h - 1);
    }
    EXPECT_EQ(differ, 0);
    EXPECT_NE(*std::max_element(frame.begin(), frame.end()), floor); // the figure was drawn
}

/// A model's block to draw: the model file, the tool, the first dot and the dots and pitch.
struct DrawCase {
    const char* path;
    Tool tool;
    double x0, y0;
    int nx, ny;
    double pitch;
};

} // namespace

// The spider, the middle of a real cast part whose cells hold hundreds of elements each, and a
// part of a few hundred large faces, whose drawing is shared out by the dots its faces cover;
// the parallel grid comes from a Z-map that made another block before; every tool shape, tapered
// ones too, on the spider. Runs whose items other threads took a share of while they were drawn
// are among them.
TEST(IofZmapTest, ParallelGridsAreBitIdenticalToSerial)
{
    int shares = 0;
    const DrawCase cases[] = {
        {kSpider, kTools[0], -2.0, -2.5, 101, 126, 0.04},
        {kSpider, kTools[1], -2.0, -2.5, 101, 126, 0.04},
        {kSpider, kTools[2], -2.0, -2.5, 101, 126, 0.04},
        {kSpider, kTools[3], -2.0, -2.5, 101, 126, 0.04},
        {kSpider, kTools[4], -2.0, -2.5, 101, 126, 0.04},
        {"/usr/share/opencascade/data/stl/head.stl", {"ball 6", 6.0, 3.0, 0, 0}, -60.0, 60.0, 241, 241, 0.5},
        {"/usr/share/opencascade/data/stl/head.stl", {"flat 6", 6.0, 0.0, 0, 0}, -60.0, 60.0, 241, 241, 0.5},
        {"/usr/share/opencascade/data/stl/head.stl", {"radius 6", 6.0, 1.0, 0, 0}, -60.0, 60.0, 241, 241, 0.5},
        {"/usr/share/opencascade/data/stl/shape.stl", {"ball 6", 6.0, 3.0, 0, 0}, -90.0, -90.0, 1201, 681, 0.25},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << ", " << c.tool.name);
        if (!std::filesystem::exists(c.path))
            GTEST_SKIP() << c.path << " is not installed";
        // Two threads split the rows in halves, fifteen into runs of a few rows each.
        for (const auto& [type, threads] : {std::pair{1, 2}, std::pair{1, 8}, std::pair{1, 15}, std::pair{2, 8}}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << threads << " threads");
            ZmapSetup serial;
            ZmapSetup parallel;
            ASSERT_TRUE(serial.load(c.path));
            ASSERT_TRUE(parallel.load(c.path));
            serial.bind(type, c.tool, c.x0, c.y0, c.nx, c.ny, c.pitch);
            parallel.bind(type, c.tool, c.x0, c.y0, c.nx, c.ny, c.pitch);
            serial.zmap->m_nThreads = 1;
            parallel.zmap->m_nThreads = threads;
            ASSERT_EQ(serial.zmap->CreateZmap(0, 0, 1), 0);
            if (type == 1 && threads == 2)
                expectTheWholeFramesDrawing(*serial.zmap);
            // The parallel Z-map first makes the block half a block aside: a Z-map keeps its
            // contact query from block to block, and the next block must not see its cells.
            const auto retarget = [&](double x0) {
                parallel.zmap->ClearTargetFig();
                const double c1[3] = {x0, c.y0, parallel.shape.m_box[2]};
                const double c2[3] = {x0 + (c.nx - 1) * c.pitch, c.y0 + (c.ny - 1) * c.pitch, parallel.shape.m_box[5]};
                ASSERT_EQ(parallel.zmap->SetTargetFig(c1, c2, true), 0);
            };
            retarget(c.x0 + (c.nx - 1) * c.pitch / 2);
            ASSERT_EQ(parallel.zmap->CreateZmap(0, 0, 1), 0);
            retarget(c.x0);
            ASSERT_EQ(parallel.zmap->CreateZmap(0, 0, 1), 0);
            EXPECT_EQ(serial.zmap->m_nDrawShares, 0);
            shares += parallel.zmap->m_nDrawShares;
            EXPECT_EQ(serial.zmap->m_heights, parallel.zmap->m_heights);
            EXPECT_EQ(serial.zmap->m_rowBorders, parallel.zmap->m_rowBorders);
            EXPECT_EQ(serial.zmap->m_colBorders, parallel.zmap->m_colBorders);
        }
    }
    EXPECT_GT(shares, 0);
}

// A chain of blocks each drawn ahead, while the caller's own calls of the workers run, against
// the same blocks drawn in place: the same figure and grids to the bit. A block not the one
// drawn ahead, a Z-map on one thread and an exact Z-map are drawn in place.
TEST(IofZmapTest, BlocksDrawnAheadAreTheBlocksDrawnInPlace)
{
    const DrawCase cases[] = {
        {kSpider, kTools[0], -2.0, -2.5, 101, 126, 0.04},
        {"/usr/share/opencascade/data/stl/shape.stl", {"ball 6", 6.0, 3.0, 0, 0}, -90.0, -90.0, 601, 681, 0.25},
    };
    const auto figureSize = [](const IofZmap& z) {
        std::size_t n = 0;
        IofFigListForEach(z.m_pFaces, [&](IofFace*) { ++n; });
        IofFigListForEach(z.m_pEdges, [&](IofEdge*) { ++n; });
        IofFigListForEach(z.m_pVertices, [&](IofVertex*) { ++n; });
        return n;
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.path);
        if (!std::filesystem::exists(c.path))
            GTEST_SKIP() << c.path << " is not installed";
        ZmapSetup inPlace, ahead;
        ASSERT_TRUE(inPlace.load(c.path));
        ASSERT_TRUE(ahead.load(c.path));
        inPlace.bind(1, c.tool, c.x0, c.y0, c.nx, c.ny, c.pitch);
        ahead.bind(1, c.tool, c.x0, c.y0, c.nx, c.ny, c.pitch);
        inPlace.zmap->m_nThreads = 8;
        ahead.zmap->m_nThreads = 8;
        // Every figure drawn ahead, however small.
        ahead.zmap->m_nAheadFaces = 0;
        ASSERT_EQ(ahead.zmap->CreateZmap(0, 0, 1), 0);
        const double w = (c.nx - 1) * c.pitch;
        const double h = (c.ny - 1) * c.pitch;
        // Half a block aside, a block up, and back: each block's neighbour was drawn before it.
        const double places[][2] = {{0.5, 0}, {0.5, 1}, {0, 1}, {0, 0}};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const double x = c.x0 + places[k][0] * w, y = c.y0 + places[k][1] * h;
            const double c1[3] = {x, y, inPlace.shape.m_box[2]};
            const double c2[3] = {x + w, y + h, inPlace.shape.m_box[5]};
            inPlace.zmap->ClearTargetFig();
            ASSERT_EQ(inPlace.zmap->SetTargetFig(c1, c2, true), 0);
            ASSERT_EQ(inPlace.zmap->CreateZmap(k + 1, 0, 1), 0);

            ahead.zmap->PlanAhead(k + 1, c1, c2);
            ahead.zmap->StartAhead();
            ahead.zmap->AwaitAheadFigure();
            // The caller's own calls meanwhile: the drawing takes the workers they leave.
            std::vector<std::atomic<int>> hits(20000);
            for (int round = 0; round < 20; ++round)
                IofParallelFor(8, 20000, 16, [&](int b, int e) {
                    for (int i = b; i < e; ++i)
                        hits[static_cast<std::size_t>(i)].fetch_add(1);
                });
            EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](const std::atomic<int>& n) { return n == 20; }));
            ASSERT_EQ(ahead.zmap->TakeAhead(k + 1, c1, c2), IofZmap::Taken::Drawn);
            EXPECT_EQ(figureSize(*ahead.zmap), figureSize(*inPlace.zmap));
            EXPECT_EQ(ahead.zmap->m_heights, inPlace.zmap->m_heights);
            EXPECT_EQ(ahead.zmap->m_rowBorders, inPlace.zmap->m_rowBorders);
            EXPECT_EQ(ahead.zmap->m_colBorders, inPlace.zmap->m_colBorders);
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(ahead.zmap->m_box[j], c1[j]);     // EXACT
                EXPECT_EQ(ahead.zmap->m_box[j + 3], c2[j]); // EXACT
            }
        }
        // Refused: another block than the one drawn ahead, or nothing drawn ahead on one thread.
        const double c1[3] = {c.x0, c.y0, inPlace.shape.m_box[2]};
        const double c2[3] = {c.x0 + w, c.y0 + h, inPlace.shape.m_box[5]};
        // The rule on the figure's faces, both sides of it: drawn ahead at as many faces as the
        // figure has, drawn in its place from the figure fetched ahead at one more; the same
        // figure and heights either way.
        inPlace.zmap->ClearTargetFig();
        ASSERT_EQ(inPlace.zmap->SetTargetFig(c1, c2, true), 0);
        ASSERT_EQ(inPlace.zmap->CreateZmap(6, 0, 1), 0);
        int faces = 0;
        IofFigListForEach(inPlace.zmap->m_pFaces, [&](IofFace*) { ++faces; });
        ASSERT_GT(faces, 0);
        for (const int need : {faces, faces + 1}) {
            SCOPED_TRACE(need);
            ahead.zmap->m_nAheadFaces = need;
            ahead.zmap->PlanAhead(6, c1, c2);
            ahead.zmap->StartAhead();
            const IofZmap::Taken taken = ahead.zmap->TakeAhead(6, c1, c2);
            EXPECT_EQ(taken, need == faces ? IofZmap::Taken::Drawn : IofZmap::Taken::Figure);
            if (taken == IofZmap::Taken::Figure) {
                ASSERT_EQ(ahead.zmap->CreateZmap(6, 0, 1), 0);
            }
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(ahead.zmap->m_box[j], c1[j]);     // EXACT
                EXPECT_EQ(ahead.zmap->m_box[j + 3], c2[j]); // EXACT
            }
            EXPECT_EQ(figureSize(*ahead.zmap), figureSize(*inPlace.zmap));
            EXPECT_EQ(ahead.zmap->m_heights, inPlace.zmap->m_heights);
            EXPECT_EQ(ahead.zmap->m_rowBorders, inPlace.zmap->m_rowBorders);
            EXPECT_EQ(ahead.zmap->m_colBorders, inPlace.zmap->m_colBorders);
        }
        ahead.zmap->m_nAheadFaces = 0;
        ahead.zmap->PlanAhead(7, c1, c2);
        ahead.zmap->StartAhead();
        EXPECT_EQ(ahead.zmap->TakeAhead(8, c1, c2), IofZmap::Taken::None);
        ahead.zmap->m_nThreads = 1;
        ahead.zmap->PlanAhead(8, c1, c2);
        ahead.zmap->StartAhead();
        ahead.zmap->AwaitAheadFigure();
        EXPECT_EQ(ahead.zmap->TakeAhead(8, c1, c2), IofZmap::Taken::None);
        // The block drawn in its place after a refusal is the block.
        ahead.zmap->ClearTargetFig();
        ASSERT_EQ(ahead.zmap->SetTargetFig(c1, c2, true), 0);
        ASSERT_EQ(ahead.zmap->CreateZmap(8, 0, 1), 0);
        inPlace.zmap->ClearTargetFig();
        ASSERT_EQ(inPlace.zmap->SetTargetFig(c1, c2, true), 0);
        ASSERT_EQ(inPlace.zmap->CreateZmap(8, 0, 1), 0);
        EXPECT_EQ(ahead.zmap->m_heights, inPlace.zmap->m_heights);
    }
    ZmapSetup exact;
    ASSERT_TRUE(exact.load(kSpider));
    exact.bind(2, kTools[0], -2.0, -2.5, 51, 51, 0.04);
    const double c1[3] = {-2.0, -2.5, exact.shape.m_box[2]};
    const double c2[3] = {0.0, -0.5, exact.shape.m_box[5]};
    exact.zmap->PlanAhead(1, c1, c2);
    exact.zmap->StartAhead();
    EXPECT_EQ(exact.zmap->TakeAhead(1, c1, c2), IofZmap::Taken::None);
}

TEST(IofZmapTest, EmptyFigureGivesTheFloor)
{
    IofTargetShape shape;
    const double plate[] = {0, 0, 1, 2, 0, 1, 0, 2, 1};
    ASSERT_EQ(shape.SetShapeInRange(plate, 3), 0);
    for (int type : {1, 2}) {
        IofBasePolygon poly(type);
        ASSERT_EQ(poly.Create(1, 0.5, 0, 0, 0), 0);
        IofZmap z(type);
        z.SetTargetTool(&shape, &poly);
        z.m_dPitch = 0.1;
        z.m_nDotX = z.m_nDotY = 11;
        const double c1[3] = {50, 50, -3}, c2[3] = {51, 51, 4};
        ASSERT_EQ(z.SetTargetFig(c1, c2, true), 0);
        ASSERT_EQ(z.CreateZmap(0, 0, 1), 0);
        for (float h : z.m_heights)
            EXPECT_EQ(h, -3.0f);
        z.ClearTargetFig();
    }
}

TEST(IofZmapTest, ExactGridModesAndFailures)
{
    IofTargetShape shape;
    const double plate[] = {0, 0, 1, 20, 0, 1, 0, 20, 1};
    ASSERT_EQ(shape.SetShapeInRange(plate, 3), 0);
    IofBasePolygon poly(2);
    ASSERT_EQ(poly.Create(1, 0.5, 0, 0, 0), 0);
    IofZmap z(2);
    enginetest::CapturedLog log("zmap.log");
    log.attach(z);
    z.SetTargetTool(&shape, &poly);
    z.m_dPitch = 0.1;
    z.m_nDotX = 11;
    z.m_nDotY = 10;
    const double c1[3] = {1, 1, 0}, c2[3] = {2, 1.9, 2};
    ASSERT_EQ(z.SetTargetFig(c1, c2, true), 0);
    EXPECT_EQ(z.CreateZmap2(1, 2), -8);
    EXPECT_EQ(z.CreateZmap2(4, 1), -1);
    EXPECT_EQ(z.CreateZmap2(0, 9), -3);
    EXPECT_EQ(log.text(), "### IofZmap::CreateZmap2 : status = -8\n"
                          "### IofZmap::CreateZmap2 : status = -1\n"
                          "### IofZmap::CreateZmap2 : status = -3\n");
    z.ClearTargetFig();
    z.m_nDotY = 11;
    const double c3[3] = {1, 1, 0}, c4[3] = {2, 2, 2};
    ASSERT_EQ(z.SetTargetFig(c3, c4, true), 0);
    ASSERT_EQ(z.CreateZmap2(1, 2), 0);
    for (int j = 0; j < 11; ++j)
        EXPECT_EQ(z.Height(3, j), j % 2 == 0 ? 1.5f : 0.0f) << j;
    ASSERT_EQ(z.CreateZmap2(3, 3), 0);
    const std::vector<float> lattice = z.m_heights;
    ASSERT_EQ(z.CreateZmap2(0, 1), 0);
    EXPECT_EQ(lattice, z.m_heights);
    // A tool the contact model refuses: no dot keeps a height of the last grid.
    ASSERT_NE(std::count(z.m_heights.begin(), z.m_heights.end(), 1.5f), 0);
    z.m_dDiameter = 400;
    EXPECT_EQ(z.CreateZmap2(0, 1), -9);
    EXPECT_EQ(std::count(z.m_heights.begin(), z.m_heights.end(), 0.0f), static_cast<long>(z.m_heights.size()));
    EXPECT_EQ(IofZmap(7).CreateZmap(0, 0, 1), -100);
}

TEST(IofZmapTest, CheckZmapLiftsASingleDip)
{
    IofTargetShape shape;
    const double plate[] = {0, 0, 5, 20, 0, 5, 20, 20, 5, 0, 0, 5, 20, 20, 5, 0, 20, 5};
    ASSERT_EQ(shape.SetShapeInRange(plate, 6), 0);
    IofBasePolygon poly(1);
    ASSERT_EQ(poly.Create(1, 0.5, 0, 0, 0), 0);
    IofZmap z(1);
    z.SetTargetTool(&shape, &poly);
    z.m_dPitch = 0.1;
    z.m_nDotX = z.m_nDotY = 11;
    const double c1[3] = {5, 5, 0}, c2[3] = {6, 6, 6};
    ASSERT_EQ(z.SetTargetFig(c1, c2, true), 0);
    ASSERT_EQ(z.CreateZmap(0, 0, 1), 0);
    const std::vector<float> smooth = z.m_heights;
    EXPECT_EQ(z.CheckZmap(nullptr, 0, 7), 0);
    EXPECT_EQ(z.m_heights, smooth);
    z.Height(5, 4) = 1.0f;
    ASSERT_EQ(z.CheckZmap(nullptr, 3, 1), 0);
    EXPECT_FLOAT_EQ(z.Height(5, 4), 5.5f);

    // A contact that cannot answer: every dip stays as it was, and the log tells the failure of
    // the first line that needed a correction once, as a pass on one thread does.
    z.Height(5, 4) = 1.0f;
    z.Height(2, 8) = 1.0f;
    const std::vector<float> dipped = z.m_heights;
    enginetest::CapturedLog log("check.log");
    log.attach(z);
    IofContactPoint broken;
    broken.m_dCornerRad = -1;
    log.attach(broken);
    z.m_nThreads = 4;
    EXPECT_EQ(z.CheckZmap(&broken, 1, 1), -2);
    EXPECT_EQ(z.m_heights, dipped);
    EXPECT_EQ(log.text(), "### IofContactPoint::GetContactZ : status = -2\n"
                          "### IofZmap::CheckZmap : status = -2\n");
    EXPECT_EQ(z.CheckZmap(&broken, 2, 1), -3);
    EXPECT_EQ(z.m_heights, dipped);
}

TEST(IofZmapGlTest, OpenGlGridAgreesWithExactGrid)
{
    if (!IofGlContext::Available())
        GTEST_SKIP() << "no EGL display";
    compareTypes(0);
}

// The sort on all cores must give one stable sort's order: many equal keys (whose first order
// must stay), lists of one piece, of pieces and a part, and of exactly two pieces; runs of equal
// keys across the pieces of a merge (three keys), and keys falling (every piece of a merge from
// one run).
TEST(IofZmapTest, StableSortOnCoresKeepsTheOrderOfOneStableSort)
{
    struct Item {
        int key;
        int place;
        bool operator==(const Item&) const = default;
    };
    std::mt19937 random(11);
    const struct {
        std::size_t n;
        int keys; // 0: falling
    } cases[] = {{10, 97},
                 {kIofSortPiece * 2, 97},
                 {kIofSortPiece * 5 + 123, 97},
                 {kIofSortPiece * 9 + 5, 3},
                 {kIofSortPiece * 6 + 1, 0}};
    for (const auto& c : cases) {
        const std::size_t n = c.n;
        SCOPED_TRACE(testing::Message() << n << " items, " << c.keys << " keys");
        std::vector<Item> list(n);
        for (std::size_t k = 0; k < n; ++k)
            list[k] = {c.keys > 0 ? static_cast<int>(random() % static_cast<unsigned>(c.keys))
                                  : static_cast<int>(n - k) / 3,
                       static_cast<int>(k)};
        std::vector<Item> plain = list;
        const auto less = [](const Item& a, const Item& b) { return a.key < b.key; };
        std::stable_sort(plain.begin(), plain.end(), less);
        for (int threads : {1, 3, 15}) {
            std::vector<Item> sorted = list;
            IofStableSortOnCores(sorted, threads, less);
            EXPECT_EQ(sorted, plain) << threads << " threads";
        }
    }
}

// The cuts into runs of about the same dots, found in stretches on the cores, are those of one
// walk over the lists' common order (the first list's item first among equals): lists of many
// equal keys across the lists, the longest first, last or in the middle, empty lists, lists of
// fewer items than a stretch. The dots are whole numbers, so that every sum rounds alike.
TEST(IofZmapTest, SharedDotCutsAreThoseOfOneWalk)
{
    struct Item {
        int key;
        double dots;
    };
    using List = std::vector<Item>;
    const auto before = [](const Item& a, const Item& b) { return a.key < b.key; };
    const auto oneWalk = [&](const std::vector<const List*>& lists, int parts) {
        double total = 0.0;
        for (const List* list : lists)
            for (const Item& it : *list)
                total += it.dots;
        std::vector<std::vector<std::ptrdiff_t>> cuts(lists.size());
        std::vector<std::size_t> at(lists.size(), 0);
        double sum = 0.0;
        for (std::size_t l = 0; l < lists.size(); ++l)
            cuts[l] = {0};
        for (int t = 1; t <= parts; ++t) {
            for (;;) {
                std::size_t first = lists.size();
                for (std::size_t l = 0; l < lists.size(); ++l)
                    if (at[l] < lists[l]->size() &&
                        (first == lists.size() || before((*lists[l])[at[l]], (*lists[first])[at[first]])))
                        first = l;
                if (first == lists.size() ||
                    (t < parts && !(sum + 0.5 * (*lists[first])[at[first]].dots < total * t / parts)))
                    break;
                sum += (*lists[first])[at[first]].dots;
                ++at[first];
            }
            for (std::size_t l = 0; l < lists.size(); ++l)
                cuts[l].push_back(static_cast<std::ptrdiff_t>(at[l]));
        }
        return cuts;
    };
    std::mt19937 random(5);
    const auto make = [&](std::size_t n, int keys) {
        List list(n);
        for (Item& it : list)
            it = {static_cast<int>(random() % static_cast<unsigned>(keys)), static_cast<double>(1 + random() % 400)};
        std::stable_sort(list.begin(), list.end(), before);
        return list;
    };
    const struct {
        std::size_t sizes[3];
        int keys;
    } cases[] = {{{12000, 5000, 300}, 50}, {{300, 5000, 30000}, 1000}, {{0, 9000, 9000}, 7}, {{10, 0, 6200}, 100000},
                 {{0, 0, 0}, 1},           {{700, 900, 1000}, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizes[0] << ", " << c.sizes[1] << ", " << c.sizes[2] << " items");
        const List a = make(c.sizes[0], c.keys), b = make(c.sizes[1], c.keys), d = make(c.sizes[2], c.keys);
        const std::vector<const List*> lists{&a, &b, &d};
        for (const int parts : {3, 45})
            for (const int threads : {1, 15})
                EXPECT_EQ(IofSharedDotCuts(lists, parts, before, threads), oneWalk(lists, parts))
                    << parts << " runs, " << threads << " threads";
    }
}
