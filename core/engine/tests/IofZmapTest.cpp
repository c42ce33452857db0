// Block Z-maps: the exact grid against an independent ball drop, the software and OpenGL grids
// against the exact one on a real model, the parallel grid against the serial one, failures
// and the dip correction.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofGlContext.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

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

    bool load(const char* path)
    {
        return shape.SetShape(path, 2) == 0;
    }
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
};

struct Diff {
    double within;  // share of dots within the tolerance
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

void compareTypes(int renderedType)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    for (const Tool& t : kTools) {
        SCOPED_TRACE(t.name);
        ZmapSetup exact;
        ZmapSetup rendered;
        ASSERT_TRUE(exact.load(kSpider));
        ASSERT_TRUE(rendered.load(kSpider));
        // One block over the spider's body and legs, pitch 0.02.
        exact.bind(2, t, -2.0, -2.5, 201, 251, 0.02);
        rendered.bind(renderedType, t, -2.0, -2.5, 201, 251, 0.02);
        ASSERT_EQ(exact.zmap->CreateZmap(0, 0, 1), 0);
        ASSERT_EQ(rendered.zmap->CreateZmap(0, 0, 1), 0);
        // Rendered shapes are polygons within the chord tolerance; dots right at a steep wall
        // may fall on either side of it, so a small share of dots is allowed to differ more.
        const Diff d = compare(*exact.zmap, *rendered.zmap, 0.005);
        EXPECT_GT(d.within, 0.97);
        EXPECT_LT(d.median, 0.001);
        // The rendered grid is never far above the exact surface (no overcut).
        int above = 0;
        for (std::size_t k = 0; k < exact.zmap->m_heights.size(); ++k)
            above += rendered.zmap->m_heights[k] > exact.zmap->m_heights[k] + 0.01f;
        EXPECT_LT(above, int(exact.zmap->m_heights.size() / 200));
    }
}

} // namespace

TEST(IofZmapTest, SoftwareGridAgreesWithExactGrid)
{
    compareTypes(1);
}

// The spider, and the middle of a real cast part whose cells hold hundreds of elements each;
// the parallel grid comes from a Z-map that made another block before.
TEST(IofZmapTest, ParallelGridsAreBitIdenticalToSerial)
{
    struct Case {
        const char* path;
        Tool tool;
        double x0, y0;
        int nx, ny;
        double pitch;
    };
    const Case cases[] = {
        {kSpider, kTools[0], -2.0, -2.5, 101, 126, 0.04},
        {"/usr/share/opencascade/data/stl/head.stl", {"ball 6", 6.0, 3.0, 0, 0}, -60.0, 60.0, 241, 241, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!std::filesystem::exists(c.path))
            GTEST_SKIP() << c.path << " is not installed";
        for (int type : {1, 2}) {
            SCOPED_TRACE(type);
            ZmapSetup serial;
            ZmapSetup parallel;
            ASSERT_TRUE(serial.load(c.path));
            ASSERT_TRUE(parallel.load(c.path));
            serial.bind(type, c.tool, c.x0, c.y0, c.nx, c.ny, c.pitch);
            parallel.bind(type, c.tool, c.x0, c.y0, c.nx, c.ny, c.pitch);
            serial.zmap->m_nThreads = 1;
            parallel.zmap->m_nThreads = 8;
            ASSERT_EQ(serial.zmap->CreateZmap(0, 0, 1), 0);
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
            EXPECT_EQ(serial.zmap->m_heights, parallel.zmap->m_heights);
            EXPECT_EQ(serial.zmap->m_rowBorders, parallel.zmap->m_rowBorders);
            EXPECT_EQ(serial.zmap->m_colBorders, parallel.zmap->m_colBorders);
        }
    }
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
    const std::vector<float> lattice = (z.CreateZmap2(3, 3), z.m_heights);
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
}

TEST(IofZmapGlTest, OpenGlGridAgreesWithExactGrid)
{
    if (!IofGlContext::Available())
        GTEST_SKIP() << "no EGL display";
    compareTypes(0);
}
