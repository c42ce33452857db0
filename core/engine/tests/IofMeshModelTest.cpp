// Block meshes built from Z-maps: the quadtree of planar squares, flat heights, heights and
// detail points shared across block borders, edge division and the detail candidates.
#include "core/engine/InvOffset.h"
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofPathPrecision.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"
#include "core/engine/tests/BossPlate.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/EngineTestUtil.h"
#include "core/engine/tests/GeneratedModels.h"

#include "platform/ScratchFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

/// Triangles of two level plates on [-20, 20]^2 meeting in a vertical wall at x = `wall`:
/// z = `low` before it and `high` after it.
std::vector<double> steppedPlates(double wall, double low, double high)
{
    const double e = 20;
    std::vector<double> t = {
        -e,   -e, low,  wall, -e, low,  wall, e, low,  -e,   -e, low,  wall, e, low,  -e,   e, low,
        wall, -e, high, e,    -e, high, e,    e, high, wall, -e, high, e,    e, high, wall, e, high,
        wall, -e, low,  wall, -e, high, wall, e, high, wall, -e, low,  wall, e, high, wall, e, low,
    };
    return t;
}

/// A ball tool on a target and a mesh model whose blocks of `dots` x `dots` dots at pitch
/// 0.1 start at the origin, so that they lie inside the target.
struct MeshRig {
    IofTargetShape shape;
    IofBasePolygon polygon{2};
    IofZmap zmap{2};
    IofContactPoint contact;
    std::unique_ptr<IofMeshModel> owned;
    IofMeshModel& model;

    /// The target under z = height(x, y) on [-20, 20]^2, in squares of 1 mm.
    MeshRig(const std::function<double(double, double)>& height, int blocksX, int segments, int levels, int dots,
            double diameter = 6.0, const char* paging = nullptr, int cacheMb = 100) :
        MeshRig(heightField(height), blocksX, segments, levels, dots, diameter, paging, cacheMb)
    {
    }

    MeshRig(const std::vector<double>& tris, int blocksX, int segments, int levels, int dots, double diameter,
            const char* paging = nullptr, int cacheMb = 100) :
        owned(std::make_unique<IofMeshModel>(paging, cacheMb)),
        model(*owned)
    {
        EXPECT_EQ(shape.SetShapeInRange(tris.data(), static_cast<int>(tris.size() / 3)), 0);
        EXPECT_EQ(polygon.Create(diameter, diameter / 2, 0, 0, 0), 0);
        zmap.SetTargetTool(&shape, &polygon);
        zmap.m_dPitch = 0.1;
        zmap.m_nDotX = dots;
        zmap.m_nDotY = dots;
        contact.m_pTarget = &shape;
        contact.m_dFloorZ = shape.m_box[2];
        EXPECT_EQ(contact.SetTool(diameter, diameter / 2, 0, 0, 0, 0), 0);
        EXPECT_EQ(model.Initialize(blocksX, 1, segments, levels, &zmap, &contact, 0, diameter, diameter / 2), 0);
    }

    static std::vector<double> heightField(const std::function<double(double, double)>& height)
    {
        auto tris =
            enginetest::heightFieldTriangles(40, 1.0, [&](double x, double y) { return height(x - 20, y - 20); });
        for (std::size_t i = 0; i < tris.size(); i += 3) {
            tris[i] -= 20;
            tris[i + 1] -= 20;
        }
        return tris;
    }

    int build(int ix, bool detail = true, bool cellFaces = false)
    {
        const double w = 0.1 * (zmap.m_nDotX - 1);
        const double box[6] = {ix * w, 0, shape.m_box[2], (ix + 1) * w, w, shape.m_box[5] + 3};
        return model.CreateBlockMesh(ix, 0, box, detail, cellFaces);
    }
};

} // namespace

TEST(IofMeshModel, TiltedPlaneGivesOnePlanarFacePerSquare)
{
    MeshRig rig([](double x, double y) { return 0.2 * x + 0.1 * y; }, 1, 8, 3, 33);
    ASSERT_EQ(rig.build(0), 0);
    const IofMeshBlock& b = *rig.model.ActiveBlock();
    ASSERT_EQ(b.faces.size(), 16u);
    for (const auto& f : b.faces)
        EXPECT_EQ(f.kindLevel, 11);
    for (const auto& v : b.vertices)
        EXPECT_TRUE(v.col != kIofNoLine && v.row != kIofNoLine) << "detail vertex on a plane";
    // Sides between two squares are merged into one edge; the block's border keeps every
    // grid segment: 24 inner and 4 x 32 border edges.
    EXPECT_EQ(b.edges.size(), 24u + 128u);
    for (std::size_t i = 0; i < b.faces.size(); ++i) {
        const IofMeshFace& f = b.faces[i];
        for (int k = 0; k < f.edgeCount; ++k) {
            const IofMeshEdge& e = b.edges[b.edgeRefs[f.ring + k]];
            EXPECT_TRUE(e.left == i || e.right == i);
        }
    }
    EXPECT_EQ(b.cells.size(), 16u);
    EXPECT_EQ(b.cells[5].count, 1);
}

TEST(IofMeshModel, FlatHeightsAreListedOnce)
{
    MeshRig flat([](double, double) { return 2.0; }, 1, 8, 3, 33);
    ASSERT_EQ(flat.build(0), 0);
    for (const auto& f : flat.model.ActiveBlock()->faces)
        EXPECT_EQ(f.Kind(), 2);
    std::vector<double> heights;
    ASSERT_EQ(flat.model.GetHorizontalZ(heights, 0.001), 0);
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_NEAR(heights[0], 5.0, 2e-6);

    // Two levels 0.005 apart.
    MeshRig step(steppedPlates(1.55, 2.0, 2.005), 1, 8, 3, 33, 6.0);
    ASSERT_EQ(step.build(0), 0);
    ASSERT_EQ(step.model.GetHorizontalZ(heights, 0.01), 0);
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_NEAR(heights[0], 5.0, 2e-6);
    ASSERT_EQ(step.model.GetHorizontalZ(heights, 0.001), 0);
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[1], 5.005, 2e-6);

    IofMeshModel none(nullptr, 0);
    EXPECT_EQ(none.GetHorizontalZ(heights, 0.001), -1);
}

// A block of many faces is searched for its level heights in runs on all cores: two plateaus,
// one at each end of the block's rows of faces with a wavy band between, give both heights on
// any number of threads.
TEST(IofMeshModel, LevelHeightsOfABlockOfManyFacesOnAnyThreads)
{
    const auto height = [](double x, double y) {
        if (y < 4)
            return 1.0;
        if (y > 13)
            return 2.0;
        return 1.5 + 0.4 * std::sin(2.1 * x) * std::cos(1.7 * y);
    };
    for (int threads : {1, 4, 15}) {
        SCOPED_TRACE(threads);
        MeshRig rig(height, 1, 8, 3, 193);
        rig.model.m_nThreads = threads;
        ASSERT_EQ(rig.build(0), 0);
        ASSERT_GT(rig.model.ActiveBlock()->faces.size(), 5000u); // more than one run of faces
        std::vector<double> heights;
        ASSERT_EQ(rig.model.GetHorizontalZ(heights, 0.001), 0);
        ASSERT_EQ(heights.size(), 2u);
        EXPECT_NEAR(heights[0], 4.0, 2e-6);
        EXPECT_NEAR(heights[1], 5.0, 2e-6);
    }
}

TEST(IofMeshModel, NeighbourTakesTheSharedColumnBitForBit)
{
    // A bumpy surface, so that the shared line gets detail points as well.
    MeshRig rig([](double x, double y) { return 0.3 * std::sin(3 * x) * std::cos(2 * y) + (x > 3.1 ? 1.0 : 0.0); }, 2,
                8, 3, 33);
    ASSERT_EQ(rig.build(0), 0);
    ASSERT_EQ(rig.build(1), 0);
    const auto line = [&](int ix, int col) {
        EXPECT_EQ(rig.model.ActivateBlock(ix, 0), 0);
        const IofMeshBlock& b = *rig.model.ActiveBlock();
        std::vector<std::pair<float, float>> pts;
        for (const auto& v : b.vertices)
            if (v.col == col)
                pts.emplace_back(v.row == kIofNoLine ? v.free : static_cast<float>(v.row * 0.1), v.z);
        std::sort(pts.begin(), pts.end());
        return pts;
    };
    const auto left = line(0, 32);
    const auto right = line(1, 0);
    ASSERT_EQ(left.size(), right.size());
    ASSERT_GT(left.size(), 33u) << "no detail point on the shared line";
    EXPECT_EQ(std::memcmp(left.data(), right.data(), left.size() * sizeof(left[0])), 0);
}

TEST(IofMeshModel, StepGetsDetailVerticesWithExactHeights)
{
    // A 1 mm wall at x = 1.55 and a ball of 1 mm: the centre surface rises steeply at
    // x = 1.05, between two grid dots, and then rolls over the wall's top edge.
    MeshRig rig(steppedPlates(1.55, 0.0, 1.0), 1, 8, 3, 33, 1.0);
    ASSERT_EQ(rig.build(0), 0);
    const IofMeshBlock& b = *rig.model.ActiveBlock();
    int detail = 0;
    for (const auto& v : b.vertices) {
        if (v.col != kIofNoLine)
            continue;
        ++detail;
        // The free coordinate is a float: where the surface rises vertically its height lies
        // between the exact heights just before and just after it.
        double lo = 1e9, hi = -1e9;
        for (double dx : {-1e-6, 0.0, 1e-6}) {
            IofPoint3d p{v.free + dx, b.box[1] + v.row * 0.1, 0};
            ASSERT_GE(rig.contact.GetContactZ(p), 0);
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        EXPECT_GE(v.z, lo - 1e-4) << v.free;
        EXPECT_LE(v.z, hi + 1e-4) << v.free;
    }
    EXPECT_GE(detail, 33);
}

TEST(IofMeshModel, CellFacesReplaceBentLastLevelSquares)
{
    const auto ridge = [](double x, double) { return 3.0 - 3.0 * std::fabs(x - 1.55); };
    MeshRig rig(ridge, 1, 8, 2, 33, 0.2);
    ASSERT_EQ(rig.build(0, false, true), 0);
    int cells = 0;
    for (const auto& f : rig.model.ActiveBlock()->faces)
        cells += f.Level() == 0 ? 1 : 0;
    EXPECT_GT(cells, 0);
}

TEST(IofMeshModel, DivideEdgeTakesAtMostTwentyPoints)
{
    MeshRig rig([](double, double) { return 0.0; }, 1, 8, 3, 33);
    ASSERT_EQ(rig.build(0, false), 0);
    const IofMeshBlock& b = *rig.model.ActiveBlock();
    IofMeshIndex edge = 0;
    while (b.edges[edge].left == kIofNone || b.edges[edge].right == kIofNone)
        ++edge;
    IofPoint3d q[4];
    ASSERT_EQ(rig.model.GetPreNextEdgePnt(edge, q), 0);
    const IofPoint3d u[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    const int g[3] = {0, 0, 0};
    std::vector<IofPoint3d> pts(21);
    for (int i = 0; i < 21; ++i) {
        const double t = (i + 1) / 22.0;
        pts[static_cast<std::size_t>(i)] = {q[1].x + t * (q[2].x - q[1].x), q[1].y + t * (q[2].y - q[1].y),
                                            q[1].z - (i % 2) * 0.5};
    }
    EXPECT_EQ(rig.model.DivideEdge(edge, q, u, g, 21, pts.data()), -1);
    EXPECT_EQ(rig.model.DivideEdge(edge, q, u, g, 20, pts.data()), 0);
    EXPECT_GT(b.edges[edge].pieces, 0);
}

TEST(IofMeshModel, ValleyCandidates)
{
    // The target lies far below the edge, so that every candidate is kept and shows where it
    // was placed.
    MeshRig rig([](double, double) { return 0.0; }, 1, 8, 3, 33);
    ASSERT_EQ(rig.build(0), 0);
    const double p = 0.1;
    const auto norm = [](IofPoint3d v) {
        const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return IofPoint3d{v.x / l, v.y / l, v.z / l};
    };
    const IofPoint3d q[4] = {{-p, 0, 200}, {0, 0, 100}, {p, 0, 100}, {2 * p, 0, 200}};
    const int g[3] = {0, 0, 0};
    std::vector<IofPoint3d> kept;

    // Mild valley with its corner at a quarter of the edge.
    const IofPoint3d mild[3] = {norm({1, 0, -3}), {1, 0, 0}, norm({1, 0, 1})};
    ASSERT_EQ(rig.model.GetDetailPntHeko(0, q, mild, g, true, kept), 0);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NEAR(kept[0].x, p / 4 - p / 10, 1e-9);
    EXPECT_NEAR(kept[1].x, p / 4, 1e-9);
    EXPECT_NEAR(kept[2].x, p / 4 + p / 5, 1e-9);
    EXPECT_NEAR(kept[1].z, 3.0, 1e-6);

    // A corner 0.001 after Q1 at the foot of a steep side moves to 0.002.
    kept.clear();
    const IofPoint3d steep[3] = {norm({1, 0, -99}), {1, 0, 0}, norm({1, 0, 1})};
    const int g0[3] = {-3, 0, 0};
    ASSERT_EQ(rig.model.GetDetailPntHeko(0, q, steep, g0, false, kept), 0);
    ASSERT_FALSE(kept.empty());
    EXPECT_NEAR(kept[0].x, 0.002, 1e-9);
    EXPECT_NEAR(kept[1].x, p / 10, 1e-9);

    // Parallel sides have no corner.
    const IofPoint3d parallel[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(rig.model.GetDetailPntHeko(0, q, parallel, g, true, kept), -2);
}

TEST(IofMeshModel, SetUpBuildsEveryBlockOfASmallJob)
{
    const int saved = GetPathPrecision();
    SetPathPrecision(1);
    const auto tris = enginetest::heightFieldTriangles(
        8, 1.0, [](double x, double y) { return 1.0 + 0.5 * std::sin(x) * std::cos(y); });
    const std::string stl = enginetest::textStl(enginetest::splitTriangles(tris));
    InvOffset inv(2);
    ASSERT_EQ(inv.SetTool(InvOffset::BALL, 10, 0, 0, 0, 0), 0);
    inv.stock = inv.stock2 = 0.25;
    ASSERT_EQ(inv.SetTargetShape(enginetest::writeFile("small-job.stl", stl).c_str(), 2), 0);
    int nx = 0;
    int ny = 0;
    std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, nullptr, 0, true));
    ASSERT_TRUE(model);
    for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix)
            ASSERT_EQ(inv.SetBlockMesh(ix, iy, model.get(), 1, 0), 0);
    EXPECT_EQ(inv.SetBlockMesh(0, 0, model.get(), 1, 0), 0);
    EXPECT_FALSE(model->ActiveBlock()->faces.empty());
    SetPathPrecision(saved);
}

namespace {

/// Everything of a block that the paging file must give back.
std::vector<float> snapshot(const IofMeshBlock& b)
{
    std::vector<float> out;
    for (const auto& f : b.faces) {
        out.push_back(f.kindLevel);
        out.push_back(f.edgeCount);
        for (int k = 0; k < f.edgeCount; ++k)
            out.push_back(static_cast<float>(b.edgeRefs[f.ring + k]));
    }
    for (const auto& e : b.edges)
        for (IofMeshIndex i : {e.left, e.right, e.start, e.end})
            out.push_back(static_cast<float>(i));
    for (const auto& v : b.vertices) {
        out.push_back(v.col);
        out.push_back(v.row);
        out.push_back(v.free);
        out.push_back(v.z);
    }
    return out;
}

/// Scan lines and contours of the active block, every coordinate in order.
std::vector<double> readings(IofMeshModel& model, double pitch = 0.13,
                             const std::vector<double>& heights = {4.2, 3.7, 3.3, 3.0})
{
    std::vector<double> out;
    IofCutMeshModel cut(&model);
    std::vector<IofPolyline> lines;
    EXPECT_EQ(cut.GetScanPolyline({0, 0}, {1, 0}, pitch, lines), 0);
    for (const auto& l : lines)
        for (const auto& p : l.m_points)
            out.insert(out.end(), {p.x, p.y, p.z});
    std::vector<std::vector<IofHoPolyline>> contours;
    std::vector<int> failed;
    EXPECT_EQ(cut.GetContPolyline(heights, contours, failed, true), 0);
    for (const auto& list : contours)
        for (const auto& c : list)
            for (int k = 0; k < c.m_nCount; ++k)
                out.insert(out.end(), {c.m_pPoints[k].x, c.m_pPoints[k].y});
    return out;
}

const auto bumps = [](double x, double y) {
    return 0.4 * std::sin(2 * x) * std::cos(3 * y) + (x > 4.05 && y < 1.5 ? 1.0 : 0.0);
};

} // namespace

TEST(IofMeshPaging, EvictedBlocksReadBackUnchanged)
{
    const std::string path = (enginetest::scratchDir() / "paging.pgf").string();
    std::filesystem::remove(path);
    enginetest::CapturedLog log("paging.log");
    MeshRig rig(bumps, 3, 8, 3, 33, 6.0, path.c_str(), 0);
    log.attach(rig.model);
    std::vector<std::vector<float>> built;
    std::vector<std::vector<double>> firstReading;
    for (int ix = 0; ix < 3; ++ix) {
        ASSERT_EQ(rig.build(ix), 0);
        built.push_back(snapshot(*rig.model.ActiveBlock()));
        firstReading.push_back(readings(rig.model));
        EXPECT_GT(firstReading.back().size(), 1000u);
    }
    EXPECT_EQ(rig.model.BlockOffset(0, 0), 8);
    EXPECT_GT(rig.model.BlockOffset(1, 0), 8);
    EXPECT_EQ(rig.model.BlockOffset(2, 0), 0) << "the active block is not written";
    EXPECT_FALSE(std::filesystem::exists(path)) << "the paging file is unlinked once open";
    for (int round = 0; round < 2; ++round) {
        for (int ix : {0, 2, 1}) {
            ASSERT_EQ(rig.model.ActivateBlock(ix, 0), 0);
            EXPECT_EQ(rig.model.ResidentCount(), 0u);
            EXPECT_EQ(snapshot(*rig.model.ActiveBlock()), built[static_cast<std::size_t>(ix)]) << ix;
            EXPECT_EQ(readings(rig.model), firstReading[static_cast<std::size_t>(ix)]) << ix;
        }
    }
    const std::int64_t second = rig.model.BlockOffset(1, 0);
    ASSERT_EQ(rig.model.ActivateBlock(0, 0), 0);
    EXPECT_EQ(rig.model.BlockOffset(1, 0), second) << "a second eviction appends nothing";
    EXPECT_EQ(log.text(), "");
}

namespace {

/// Two blocks of a rippled surface with no cache, paging into a fresh file `name`.pgf of the
/// scratch folder and logging into `name`-paging.log: the first block's lists run to tens of
/// thousands of edges and over 65,536 edge references.
struct LargePagingRig {
    explicit LargePagingRig(const std::string& name) : log(name + "-paging.log")
    {
        const std::string path = (enginetest::scratchDir() / (name + ".pgf")).string();
        std::filesystem::remove(path);
        const auto ripples = [](double x, double y) {
            return 0.3 * std::sin(13 * x) * std::cos(11 * y) + 0.05 * x * y;
        };
        rig = std::make_unique<MeshRig>(ripples, 2, 8, 3, 481, 6.0, path.c_str(), 0);
        log.attach(rig->model);
    }
    enginetest::CapturedLog log;
    std::unique_ptr<MeshRig> rig;
};

} // namespace

TEST(IofMeshPaging, LargeBlockReadsBackUnchanged)
{
    // A block of over 65,536 edge references and tens of thousands of edges: its record is laid
    // out in many chunks and copied in on the cores, its elements numbered in several runs.
    LargePagingRig large("large");
    enginetest::CapturedLog& log = large.log;
    MeshRig& rig = *large.rig;
    ASSERT_EQ(rig.build(0), 0);
    const std::vector<float> built = snapshot(*rig.model.ActiveBlock());
    EXPECT_GT(rig.model.ActiveBlock()->edges.size(), 30000u);
    EXPECT_GT(rig.model.ActiveBlock()->edgeRefs.size(), 65536u);
    ASSERT_EQ(rig.build(1), 0);
    ASSERT_GT(rig.model.BlockOffset(0, 0), 0) << "the first block was written";
    ASSERT_EQ(rig.model.ActivateBlock(0, 0), 0);
    EXPECT_EQ(snapshot(*rig.model.ActiveBlock()), built);
    EXPECT_EQ(log.text(), "");
}

TEST(IofMeshPaging, JobOfSeveralBlocksReadsBackUnchanged)
{
    // Every block is written out as soon as the next one is active; the square boss lies
    // across four blocks, so its walls are read from each of them.
    SetPathPrecision(1);
    const enginetest::BossPlate plate = enginetest::bossPlate();
    ASSERT_FALSE(plate.stl.empty());
    const std::string path = (enginetest::scratchDir() / "plate.pgf").string();
    std::filesystem::remove(path);
    InvOffset inv(1);
    ASSERT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
    ASSERT_EQ(inv.SetTargetShape(plate.stl.c_str(), 2), 0);
    int nx = 0, ny = 0;
    std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, path.c_str(), 0, true));
    ASSERT_TRUE(model);
    ASSERT_EQ(nx * ny, 6);
    enginetest::CapturedLog log("plate-paging.log");
    log.attach(*model);
    const std::vector<double> heights = {18.0, 8.0};
    std::vector<std::vector<double>> first;
    for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
            ASSERT_EQ(inv.SetBlockMesh(ix, iy, model.get(), 1, 0), 0);
            first.push_back(readings(*model, 2.0, heights));
            EXPECT_GT(first.back().size(), 100u);
        }
    EXPECT_EQ(model->BlockOffset(0, 0), 8) << "the first record follows the header";
    const auto offsets = [&] {
        std::vector<std::int64_t> v;
        v.reserve(static_cast<std::size_t>(nx * ny));
        for (int k = 0; k < nx * ny; ++k)
            v.push_back(model->BlockOffset(k % nx, k / nx));
        return v;
    };
    std::vector<std::int64_t> written;
    for (int round = 0; round < 2; ++round) {
        for (int k : {0, 5, 2, 3, 1, 4}) {
            SCOPED_TRACE(k);
            ASSERT_EQ(inv.SetBlockMesh(k % nx, k / nx, model.get(), 1, 0), 0);
            EXPECT_EQ(model->ResidentCount(), 0u);
            EXPECT_EQ(readings(*model, 2.0, heights), first[static_cast<std::size_t>(k)]);
        }
        if (round == 0) {
            written = offsets();
            for (std::int64_t o : written)
                EXPECT_GE(o, 8) << "every block was written";
        }
    }
    EXPECT_EQ(offsets(), written) << "a second eviction appends nothing";
    EXPECT_EQ(log.text(), "");
}

TEST(IofMeshPaging, ExistingFileIsLeftAlone)
{
    const std::string path = enginetest::writeFile("taken.pgf", "not a paging file");
    {
        MeshRig rig(bumps, 2, 8, 3, 33, 6.0, path.c_str(), 0);
        ASSERT_EQ(rig.build(0), 0);
        ASSERT_EQ(rig.build(1), 0);
        ASSERT_EQ(rig.model.ActivateBlock(0, 0), 0);
    }
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a paging file");
}

TEST(IofMeshPaging, ModelWithoutPathDropsEvictedBlocks)
{
    enginetest::CapturedLog log("nopath.log");
    MeshRig rig(bumps, 2, 8, 3, 33, 6.0, nullptr, 0);
    log.attach(rig.model);
    ASSERT_EQ(rig.build(0), 0);
    ASSERT_EQ(rig.build(1), 0);
    EXPECT_EQ(rig.model.ActivateBlock(0, 0), 1);
    EXPECT_EQ(log.text(), "### IofMeshModel::PutBlockInfo : PagingFile open error\n");
}

TEST(IofMeshPaging, CacheKeepsBlocksWithinItsBudget)
{
    // One block estimates at about 0.9 MB: a budget of 1 MB keeps one resident beside the
    // active one and writes the smaller of the others.
    const std::string path = (enginetest::scratchDir() / "cache.pgf").string();
    std::filesystem::remove(path);
    MeshRig rig(bumps, 3, 8, 3, 33, 6.0, path.c_str(), 1);
    for (int ix = 0; ix < 3; ++ix)
        ASSERT_EQ(rig.build(ix), 0);
    EXPECT_EQ(rig.model.ResidentCount(), 1u);
    EXPECT_EQ(rig.model.BlockOffset(0, 0) + rig.model.BlockOffset(1, 0), 8);
    for (int ix : {0, 1, 2, 0})
        ASSERT_EQ(rig.model.ActivateBlock(ix, 0), 0);
}

struct FullDiskRun {
    std::string path;
    std::string logPath;
};

// In a child whose files may not grow beyond 4 KiB: builds and re-activates blocks, and
// answers 0 when the failed write came back as a failure.
int buildOnAFullDisk(void* context)
{
    const auto* run = static_cast<const FullDiskRun*>(context);
    IofLogFile logFile(run->logPath.c_str());
    EXPECT_TRUE(logFile.Open());
    MeshRig rig(bumps, 3, 8, 3, 33, 6.0, run->path.c_str(), 0);
    rig.model.m_log.Attach(&logFile);
    int worst = 0;
    for (int ix = 0; ix < 3 && worst == 0; ++ix)
        worst = std::min(worst, rig.build(ix));
    for (int ix = 0; ix < 3 && worst == 0; ++ix)
        worst = std::min(worst, rig.model.ActivateBlock(ix, 0));
    logFile.Stream().flush();
    return worst < 0 ? 0 : 1;
}

TEST(IofMeshPaging, FailedWriteIsReportedNeverReadBack)
{
    // The second block record cannot be written.
    const std::string path = (enginetest::scratchDir() / "full.pgf").string();
    std::filesystem::remove(path);
    const std::string logPath = (enginetest::scratchDir() / "full.log").string();
    FullDiskRun run{path, logPath};
    EXPECT_EQ(platform::runWithFileSizeLimit(buildOnAFullDisk, &run, 4096), 0) << "the failed write went unnoticed";
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("    paging file " + path), std::string::npos) << text.str();
}

TEST(IofCutMeshContours, RidgeThroughTheBorderGivesJoinedOpenContours)
{
    // A tent along x with its ridge at y = 1.6, height 2, flanks falling 1 in 2, crossing
    // both blocks: at each height two straight contours from border to border.
    const double e = 20;
    const std::vector<double> tent = {
        -e, -e,  2 - 0.5 * (1.6 + e),
        e,  -e,  2 - 0.5 * (1.6 + e),
        e,  1.6, 2,
        -e, -e,  2 - 0.5 * (1.6 + e),
        e,  1.6, 2,
        -e, 1.6, 2,
        -e, 1.6, 2,
        e,  1.6, 2,
        e,  e,   2 - 0.5 * (e - 1.6),
        -e, 1.6, 2,
        e,  e,   2 - 0.5 * (e - 1.6),
        -e, e,   2 - 0.5 * (e - 1.6),
    };
    MeshRig rig(tent, 2, 8, 3, 33, 1.0);
    ASSERT_EQ(rig.build(0), 0);
    ASSERT_EQ(rig.build(1), 0);
    ASSERT_EQ(rig.model.ActivateBlock(1, 0), 0);
    IofCutMeshModel cut(&rig.model);
    std::vector<std::vector<IofHoPolyline>> contours;
    std::vector<int> failed;
    const double z = 2.0;
    ASSERT_EQ(cut.GetContPolyline({z}, contours, failed, false), 0);
    ASSERT_EQ(contours[0].size(), 2u);
    // A ball of radius r on a flank of slope 1/2 has its centre r / cos a above the flank, so
    // it is at height 2 a distance 2.5 r / sqrt(1.25) from the ridge line.
    const double offset = 2.5 * 0.5 / std::sqrt(1.25);
    for (const auto& c : contours[0]) {
        EXPECT_FALSE(c.IsClosed(1e-4));
        const IofPoint2d a = c.m_pPoints[0];
        const IofPoint2d b = c.m_pPoints[c.m_nCount - 1];
        EXPECT_NEAR(std::min(a.x, b.x), 3.2, 1e-9);
        EXPECT_NEAR(std::max(a.x, b.x), 6.4, 1e-9);
        for (int k = 0; k < c.m_nCount; ++k)
            EXPECT_NEAR(std::fabs(c.m_pPoints[k].y - 1.6), offset, 2e-3);
    }
}

TEST(IofCutMeshContours, SaddleFacesLoseNoPiece)
{
    // A saddle z = 2 + 0.3 (x - cx)(y - cy) under a ball of 1: at every height that crosses a
    // mesh face four times, the two branches of the level curve, each from border to border.
    // A saddle by the block's corner holds one branch alone, cut off by the corner.
    for (const auto& centre : {std::pair{0.05, 0.07}, std::pair{0.13, 0.15}, std::pair{1.55, 1.45}}) {
        // Plain names: lambdas may not capture structured bindings before C++20 compilers all do.
        const double cx = centre.first, cy = centre.second;
        auto tris = enginetest::heightFieldTriangles(
            120, 0.1, [&](double x, double y) { return 2.0 + 0.3 * (x - 4 - cx) * (y - 4 - cy); });
        for (std::size_t i = 0; i < tris.size(); i += 3) {
            tris[i] -= 4;
            tris[i + 1] -= 4;
        }
        MeshRig rig(tris, 1, 8, 3, 33, 1.0);
        ASSERT_EQ(rig.build(0), 0);
        const IofMeshBlock& b = *rig.model.ActiveBlock();
        std::vector<double> saddles;
        for (const IofMeshFace& face : b.faces) {
            std::vector<float> zs;
            for (int k = 0; k < face.edgeCount; ++k) {
                const IofMeshEdge& e = b.edges[b.edgeRefs[face.ring + k]];
                zs.insert(zs.end(), {b.vertices[e.start].z, b.vertices[e.end].z});
            }
            std::sort(zs.begin(), zs.end());
            zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
            for (std::size_t k = 0; k + 1 < zs.size(); ++k) {
                const double z = (static_cast<double>(zs[k]) + zs[k + 1]) / 2;
                int crossed = 0;
                for (int j = 0; j < face.edgeCount; ++j) {
                    const IofMeshEdge& e = b.edges[b.edgeRefs[face.ring + j]];
                    const float z1 = b.vertices[e.start].z, z2 = b.vertices[e.end].z;
                    crossed += std::min(z1, z2) < z && z <= std::max(z1, z2) ? 1 : 0;
                }
                if (crossed == 4)
                    saddles.push_back(z);
            }
        }
        ASSERT_FALSE(saddles.empty());
        IofCutMeshModel cut(&rig.model);
        const auto onBorder = [&](const IofPoint2d& p) {
            return std::fabs(p.x - b.box[0]) < 1e-9 || std::fabs(p.x - b.box[3]) < 1e-9 ||
                   std::fabs(p.y - b.box[1]) < 1e-9 || std::fabs(p.y - b.box[4]) < 1e-9;
        };
        for (double z : saddles) {
            SCOPED_TRACE(testing::Message() << cx << "," << cy << " at " << z);
            std::vector<std::vector<IofHoPolyline>> contours;
            std::vector<int> failed;
            ASSERT_EQ(cut.GetContPolyline({z}, contours, failed, false), 0);
            ASSERT_EQ(contours[0].size(), 2u);
            for (const IofHoPolyline& c : contours[0]) {
                EXPECT_TRUE(onBorder(c.m_pPoints[0]));
                EXPECT_TRUE(onBorder(c.m_pPoints[c.m_nCount - 1]));
            }
        }
    }
}

// The mesh of a block is built on several threads (the squares tile by tile, the exact heights
// of the detail candidates all at once) and must come out as one thread builds it, element for
// element: on a corner of a real cast part (ports, bosses, fillets and walls), for scan and for
// contour meshes.
namespace {

/// Every list of a block: its elements, boxes, face references, cells and bands.
std::vector<double> wholeBlock(const IofMeshBlock& b)
{
    const std::vector<float> elements = snapshot(b);
    std::vector<double> out(elements.begin(), elements.end());
    for (const auto& box : b.boxes)
        out.insert(out.end(), box.v, box.v + 6);
    for (IofMeshIndex f : b.faceRefs)
        out.push_back(f);
    for (const auto& c : b.cells)
        out.insert(out.end(), {double(c.start), double(c.count)});
    for (const auto& band : b.bands)
        out.insert(out.end(), band.begin(), band.end());
    return out;
}

/// Each band lists, in face order, the faces whose boxes reach its heights, and only those.
void expectBandsOfTheBoxes(const IofMeshBlock& b)
{
    std::vector<std::vector<IofMeshIndex>> expected(b.bands.size());
    for (std::size_t fi = 0; fi < b.faces.size(); ++fi) {
        const IofMeshBox& box = b.boxes[b.faces[fi].box];
        const int first = std::max(0, static_cast<int>((b.box[5] - box.v[5]) / b.bandHeight));
        const int last = std::min(b.bandCount - 1, static_cast<int>((b.box[5] - box.v[2]) / b.bandHeight));
        for (int k = first; k <= last; ++k)
            expected[static_cast<std::size_t>(k)].push_back(static_cast<IofMeshIndex>(fi));
    }
    for (std::size_t k = 0; k < b.bands.size(); ++k)
        EXPECT_TRUE(b.bands[k] == expected[k]) << "band " << k;
}

} // namespace

// A block read back from the paging file gets its boxes, cell runs and bands again on the
// cores: as on one thread, its cells' runs as the build made them.
TEST(IofMeshPaging, BlockReadBackOnThreadsAsOnOne)
{
    LargePagingRig large("threads");
    enginetest::CapturedLog& log = large.log;
    MeshRig& rig = *large.rig;
    ASSERT_EQ(rig.build(0), 0);
    std::vector<std::pair<IofMeshIndex, int>> builtCells;
    for (const auto& c : rig.model.ActiveBlock()->cells)
        builtCells.emplace_back(c.start, c.count);
    ASSERT_EQ(rig.build(1), 0);
    std::vector<double> readBack[2];
    for (int run = 0; run < 2; ++run) {
        rig.model.m_nThreads = run == 0 ? 1 : 15;
        ASSERT_EQ(rig.model.ActivateBlock(0, 0), 0);
        const IofMeshBlock& b = *rig.model.ActiveBlock();
        EXPECT_GT(b.faces.size(), 8000u);
        readBack[run] = wholeBlock(b);
        expectBandsOfTheBoxes(b);
        std::vector<std::pair<IofMeshIndex, int>> cells;
        for (const auto& c : b.cells)
            cells.emplace_back(c.start, c.count);
        EXPECT_EQ(cells, builtCells);
        ASSERT_EQ(rig.model.ActivateBlock(1, 0), 0);
    }
    EXPECT_TRUE(readBack[0] == readBack[1]);
    EXPECT_EQ(log.text(), "");
}

TEST(IofMeshPaging, SingleVisitBuildsEachBlockInTheLastOnesStorage)
{
    // The scans make each block active once: a block they have done with is neither kept nor
    // written, the next is built in its storage and comes out as with the cache; a block let go
    // and made active again is built again, the same.
    const std::string path = (enginetest::scratchDir() / "single.pgf").string();
    std::filesystem::remove(path);
    std::vector<std::vector<double>> cached;
    {
        MeshRig rig(bumps, 3, 8, 3, 33, 6.0, path.c_str(), 100);
        for (int ix = 0; ix < 3; ++ix) {
            ASSERT_EQ(rig.build(ix, true, true), 0);
            cached.push_back(wholeBlock(*rig.model.ActiveBlock()));
        }
        EXPECT_EQ(rig.model.ResidentCount(), 2u);
    }
    // Without the cache every block would be written, with it kept: neither happens.
    for (const int cacheMb : {0, 100}) {
        SCOPED_TRACE(cacheMb);
        enginetest::CapturedLog log("single.log");
        MeshRig rig(bumps, 3, 8, 3, 33, 6.0, path.c_str(), cacheMb);
        log.attach(rig.model);
        rig.model.SetSingleVisit();
        const IofMeshFace* storage = nullptr;
        for (int ix = 0; ix < 3; ++ix) {
            SCOPED_TRACE(ix);
            ASSERT_EQ(rig.build(ix, true, true), 0);
            const IofMeshBlock& b = *rig.model.ActiveBlock();
            EXPECT_TRUE(wholeBlock(b) == cached[static_cast<std::size_t>(ix)]);
            if (storage) {
                EXPECT_EQ(b.faces.data(), storage) << "built in fresh storage";
            }
            storage = b.faces.data();
            EXPECT_EQ(rig.model.ResidentCount(), 0u);
            EXPECT_EQ(rig.model.ActivateBlock(ix, 0), 0) << "the active block stays active";
        }
        for (int ix = 0; ix < 3; ++ix)
            EXPECT_EQ(rig.model.BlockOffset(ix, 0), 0) << "block " << ix << " was written";
        EXPECT_EQ(rig.model.ActivateBlock(0, 0), 1) << "a block let go is to be built again";
        ASSERT_EQ(rig.build(0, true, true), 0);
        EXPECT_TRUE(wholeBlock(*rig.model.ActiveBlock()) == cached[0]) << "block 0 built again";
        EXPECT_EQ(rig.model.BlockOffset(2, 0), 0) << "block 2 was written";
        EXPECT_EQ(log.text(), "");
    }
}

TEST(IofMeshModel, ThreadsBuildTheBlocksOneThreadBuilds)
{
    const char* const castPart = "/usr/share/opencascade/data/stl/head.stl";
    if (!std::filesystem::exists(castPart))
        GTEST_SKIP() << "occt-misc is not installed";
    SetPathPrecision(1);
    IofTargetShape whole;
    ASSERT_EQ(whole.SetShape(castPart, 2), 0);
    const std::vector<double> all = enginetest::shapeTriangles(whole);
    std::vector<double> corner;
    for (std::size_t k = 0; k + 9 <= all.size(); k += 9) {
        const auto [x0, x1] = std::minmax({all[k], all[k + 3], all[k + 6]});
        const auto [y0, y1] = std::minmax({all[k + 1], all[k + 4], all[k + 7]});
        if (x1 >= -45 && x0 <= 0 && y1 >= -5 && y0 <= 40)
            corner.insert(corner.end(), all.begin() + static_cast<std::ptrdiff_t>(k),
                          all.begin() + static_cast<std::ptrdiff_t>(k) + 9);
    }
    ASSERT_GT(corner.size(), 9u * 5000);
    const std::string path =
        enginetest::writeFile("cast-corner.stl", enginetest::binaryStl(enginetest::splitTriangles(corner)));

    const auto block = wholeBlock;
    for (int cellFaces : {1, 0}) {
        SCOPED_TRACE(cellFaces ? "scan mesh" : "contour mesh");
        std::vector<std::vector<double>> blocks[2];
        for (int threads : {1, 8}) {
            InvOffset inv(1);
            ASSERT_EQ(inv.SetTool(InvOffset::BALL, 6, 3, 0, 0, 0), 0);
            ASSERT_EQ(inv.SetTargetShape(path.c_str(), 2), 0);
            int nx = 0, ny = 0;
            std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, nullptr, 500, true));
            ASSERT_TRUE(model);
            model->m_nThreads = threads;
            for (int iy = 0; iy < ny; ++iy)
                for (int ix = 0; ix < nx; ++ix) {
                    ASSERT_EQ(inv.SetBlockMesh(ix, iy, model.get(), 1, cellFaces), 0);
                    blocks[threads > 1].push_back(block(*model->ActiveBlock()));
                    expectBandsOfTheBoxes(*model->ActiveBlock());
                }
        }
        ASSERT_EQ(blocks[0].size(), blocks[1].size());
        for (std::size_t k = 0; k < blocks[0].size(); ++k) {
            EXPECT_GT(blocks[0][k].size(), 1000u);
            EXPECT_TRUE(blocks[0][k] == blocks[1][k]) << "block " << k;
        }
    }
}

// Large planar squares beside the small squares of bumps take over the runs of edges along
// their sides; the squares that face each other depend on which merges first. With threads to
// spare (some 800 squares take three) the squares are merged tile by tile, each tile once those
// it waits for are done: the block comes out as merging the squares one after another makes
// it, for the scans' cell faces and for the contours' mesh. Two tilted planes meet in a valley,
// with bumps scattered over both.
TEST(IofMeshModel, SquaresMergedOnThreadsAsInOrder)
{
    const auto height = [](double x, double y) {
        double z = x < 9.0 ? 0.2 * (9.0 - x) + 0.05 * y : 0.3 * (x - 9.0) + 0.05 * y;
        for (const auto& [bx, by] :
             {std::pair{3.0, 4.0}, {8.0, 12.0}, {14.0, 6.0}, {16.0, 15.0}, {5.0, 17.0}, {12.0, 2.0}})
            if (const double d = std::hypot(x - bx, y - by); d < 1.5)
                z += 0.4 * std::cos(d * 1.0472);
        return z;
    };
    for (const bool cellFaces : {true, false}) {
        SCOPED_TRACE(cellFaces ? "scan mesh" : "contour mesh");
        std::vector<double> blocks[2];
        for (int run = 0; run < 2; ++run) {
            MeshRig rig(height, 1, 48, 5, 193);
            rig.model.m_nThreads = run == 0 ? 1 : 15;
            ASSERT_EQ(rig.build(0, true, cellFaces), 0);
            blocks[run] = wholeBlock(*rig.model.ActiveBlock());
        }
        EXPECT_GT(blocks[0].size(), 1000u);
        EXPECT_TRUE(blocks[0] == blocks[1]);
    }
}

// A block of fewer top cells than twice the threads builds the cells that the quadtree divides
// in their four quarters, each on its own, and joins them with the cells left whole: 16 cells
// of 0.8 mm on 15 threads, a tilted plane (cells of one face) beside bumps (divided cells) and
// a wall, two blocks side by side. Both blocks come out as one thread builds them, also where
// no cache keeps the first block and the second is built in its lists.
TEST(IofMeshModel, QuartersOfTopCellsJoinAsOneThreadBuildsThem)
{
    const auto height = [](double x, double y) {
        if (x < 1.6)
            return 0.1 * x + 0.05 * y;
        if (x > 4.5)
            return 2.0;
        return 0.1 * x + 0.4 * std::sin(2.3 * x) * std::cos(1.9 * y);
    };
    for (const bool cellFaces : {true, false}) {
        SCOPED_TRACE(cellFaces ? "scan mesh" : "contour mesh");
        std::vector<std::vector<double>> blocks[3];
        for (int run = 0; run < 3; ++run) {
            MeshRig rig(height, 2, 8, 3, 33, 1.0, nullptr, run < 2 ? 100 : 0);
            rig.model.m_nThreads = run == 0 ? 1 : 15;
            for (int ix = 0; ix < 2; ++ix) {
                ASSERT_EQ(rig.build(ix, true, cellFaces), 0);
                const IofMeshBlock& b = *rig.model.ActiveBlock();
                ASSERT_EQ(b.cells.size(), 16u);
                if (ix == 0) {
                    const auto whole = std::count_if(b.cells.begin(), b.cells.end(),
                                                     [](const IofMeshBlock::Cell& c) { return c.count == 1; });
                    EXPECT_GT(whole, 0) << "no cell of one plane";
                    EXPECT_LT(whole, 16) << "no divided cell";
                }
                blocks[run].push_back(wholeBlock(b));
            }
        }
        for (int run = 1; run < 3; ++run)
            for (std::size_t k = 0; k < 2; ++k)
                EXPECT_TRUE(blocks[0][k] == blocks[run][k]) << "run " << run << ", block " << k;
    }
}
