// Triangle meshes: corner merging (against a plain linear search of the same rule), the
// degeneracy test, iteration through transforms, the stored form and its refusals, and a real
// STL model.
#include "kernel/model/PmPolygonSurface.h"

#include "kernel/model/PmPolygonVertexGrid.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"
#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Triangle = std::array<double, 9>;

constexpr double kUnitBox[6] = {0, 0, 0, 10, 10, 10};

/// A surface with one reference held for the test's lifetime.
struct Surface {
    explicit Surface(int n = 16, const double* box = kUnitBox) : s(new PmPolygonSurface(n, box)) { s->ref(); }
    explicit Surface(PmPolygonSurface* made) : s(made) { s->ref(); }
    ~Surface() { s->unref(); }
    PmPolygonSurface* operator->() const { return s; }
    PmPolygonSurface* s;
};

std::vector<Triangle> iterate(PmPolygonSurface& s)
{
    std::vector<Triangle> out;
    s.InitGetPolygon();
    Triangle t;
    while (s.GetNextTrianglePolygon(t.data()) > 0)
        out.push_back(t);
    return out;
}

/// The stored form of a surface, inflated.
std::vector<std::uint8_t> storedBytes(PmPolygonSurface& s, const fs::path& path)
{
    {
        PrFile out(path.c_str());
        EXPECT_EQ(out.open(false), 1);
        EXPECT_NE(s.savePart(&out), 0);
        EXPECT_EQ(out.close(), 1);
    }
    PrFile in(path.c_str());
    EXPECT_EQ(in.open(true), 1);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.left()));
    in.read(static_cast<int>(bytes.size()), bytes.data());
    return bytes;
}

struct TempDir {
    TempDir() : path(fs::temp_directory_path() / ("kq-mesh-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

TEST(PmPolygonSurface, SharedEdgeAndFirstVertexMerge)
{
    Surface s;
    const Triangle a = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    const Triangle b = {0, 0, 0, 1, 1, 0, 0, 1, 0}; // shares the edge (0,0)-(1,1), vertex 0 first
    EXPECT_EQ(s->AddStlPolygonEx(a.data(), nullptr), 0);
    EXPECT_EQ(s->AddStlPolygonEx(b.data(), nullptr), 0);
    EXPECT_EQ(s->GetVertexCount(), 4);
    EXPECT_EQ(s->GetFaceCount(), 2);
    const SpTriangle* f = s->GetFaceArray();
    EXPECT_EQ(f[1].index[0], 0);
    EXPECT_EQ(f[1].index[1], 2);
    // Computed normal of a counter-clockwise triangle in the xy plane.
    EXPECT_DOUBLE_EQ(f[0].normal[2], 1.0);
    const auto back = iterate(*s.s);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1], b);

    // With normals: the stored normal first, then the corners as floats.
    const double down[3] = {0, 0, -1};
    const Triangle c = {5, 5, 1, 6, 5, 1, 5, 6, 1};
    ASSERT_EQ(s->AddStlPolygonEx(c.data(), down), 0);
    s->InitGetPolygon();
    float out[12];
    EXPECT_EQ(s->GetNextTrianglePolygonWithNormal(out), 1);
    EXPECT_EQ(s->GetNextTrianglePolygonWithNormal(out), 2);
    EXPECT_EQ(s->GetNextTrianglePolygonWithNormal(out), 3);
    EXPECT_EQ(out[2], -1.0f);
    EXPECT_EQ(out[3], 5.0f);
    EXPECT_EQ(out[11], 1.0f);
    EXPECT_EQ(s->GetNextTrianglePolygonWithNormal(out), 0);

    // The comparators over vertex numbers.
    PmPolygonSurface::comparedSurface = s.s;
    const int v0 = 0, v1 = 1, v4 = 4;
    EXPECT_EQ(PmPolygonSurface::comapreVertexId(&v0, &v0), 0);
    EXPECT_EQ(PmPolygonSurface::comapreVertexId(&v1, &v0), 1);  // x 1 against 0
    EXPECT_EQ(PmPolygonSurface::comapreVertexId(&v0, &v4), -1); // x 0 against 5
    EXPECT_EQ(PmPolygonSurface::comapreId(&v4, &v1), 1);
    PmPolygonSurface::comparedSurface = nullptr;
}

TEST(PmPolygonSurface, MergeToleranceIsStrictPerCoordinate)
{
    struct Case {
        const char* name;
        double dx, dy, dz;
        int vertices;
    } const cases[] = {
        {"identical", 0, 0, 0, 3},
        {"0.9e-6 in x", 0.9e-6, 0, 0, 3},
        {"0.9e-6 in every axis", 0.9e-6, -0.9e-6, 0.9e-6, 3},
        {"1e-6 in x", 1e-6, 0, 0, 4},
        {"1e-6 in z", 0, 0, -1e-6, 4},
        {"1.5e-6 in y", 0, 1.5e-6, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool tree : {false, true}) {
            Surface s;
            // Corner at 2.5 (mid-slab, off the centre line); its neighbours one unit away.
            const Triangle a = {2.5, 2.5, 2.5, 3.5, 2.5, 2.5, 3.5, 3.5, 2.5};
            const Triangle b = {2.5 + c.dx, 2.5 + c.dy, 2.5 + c.dz, 3.5, 3.5, 2.5, 2.5, 3.5, 2.5};
            auto add = [&](const Triangle& t) {
                return tree ? s->AddStlPolygon(t.data(), nullptr) : s->AddStlPolygonEx(t.data(), nullptr);
            };
            ASSERT_EQ(add(a), 0);
            ASSERT_EQ(add(b), 0);
            EXPECT_EQ(s->GetVertexCount(), c.vertices + 1) << (tree ? "single search" : "sliced search");
        }
    }
}

TEST(PmPolygonSurface, CornersAcrossRegionBordersStayApart)
{
    // Box 0..10 in x (the longer axis), 16 triangles declared: 10 slabs of 1.0; centre x = 5.
    Surface s;
    const PmPolygonVertexGrid& g = *s->vertexGrid();
    ASSERT_EQ(g.cellCount(), 10);
    EXPECT_EQ(g.axis(), 0);
    // Slab border at x = 7 (cell index (10 - x) / 1), centre border at x = 5.
    for (double border : {7.0, 5.0}) {
        SCOPED_TRACE(border);
        Surface m;
        const Triangle a = {border - 0.4e-6, 1, 1, border - 1, 1, 1, border - 1, 2, 1};
        const Triangle b = {border + 0.4e-6, 1, 1, border + 1, 2, 1, border + 1, 1, 1};
        ASSERT_EQ(m->AddStlPolygonEx(a.data(), nullptr), 0);
        ASSERT_EQ(m->AddStlPolygonEx(b.data(), nullptr), 0);
        EXPECT_EQ(m->GetVertexCount(), 6);
    }
}

TEST(PmPolygonSurface, GridCellsFollowCapacityAndBox)
{
    EXPECT_EQ(PmPolygonVertexGrid::cellCountFor(500), 10);
    EXPECT_EQ(PmPolygonVertexGrid::cellCountFor(20000000), 10000);
    EXPECT_EQ(PmPolygonVertexGrid::cellCountFor(123456), 123);

    const SpBox tall(SpCoord3(0, 0, 0), SpCoord3(2, 50, 1));
    const PmPolygonVertexGrid g(20000000, tall);
    EXPECT_EQ(g.cellCount(), 10000);
    EXPECT_EQ(g.axis(), 1);
    EXPECT_DOUBLE_EQ(g.cellSize(), 50.0 / 10000);
    const double outside[2][3] = {{1, 60, 0}, {1, -5, 0}};
    EXPECT_EQ(g.cellOf(outside[0]), 0);
    EXPECT_EQ(g.cellOf(outside[1]), 9999);

    // A box without x and y extent: every corner goes to the first cell and still merges.
    const double flat[6] = {1, 1, 0, 1, 1, 5};
    Surface s(100, flat);
    EXPECT_EQ(s->vertexGrid()->cellSize(), 0.0);
    const Triangle a = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    const Triangle b = {0, 0, 0, 1, 1, 0, 0, 1, 0};
    ASSERT_EQ(s->AddStlPolygonEx(a.data(), nullptr), 0);
    ASSERT_EQ(s->AddStlPolygonEx(b.data(), nullptr), 0);
    EXPECT_EQ(s->GetVertexCount(), 4);
}

TEST(PmPolygonSurface, DegenerateTrianglesAreRefusedWithoutChange)
{
    struct Case {
        const char* name;
        Triangle t;
    } const cases[] = {
        {"two equal corners", {0, 0, 0, 0, 0, 0, 1, 1, 0}},
        {"corners within 1e-6", {0, 0, 0, 0.5e-6, 0, 0, 1, 1, 0}},
        {"collinear", {0, 0, 0, 1, 1, 1, 3, 3, 3}},
        {"height 1e-7", {0, 0, 0, 2, 0, 0, 1, 1e-7, 0}},
    };
    Surface s;
    const Triangle good = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_EQ(s->AddStlPolygonEx(good.data(), nullptr), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s->AddStlPolygonEx(c.t.data(), nullptr), -1);
        EXPECT_EQ(s->GetFaceCount(), 1);
        EXPECT_EQ(s->GetVertexCount(), 3);
        EXPECT_EQ(s->NumberOfPolygon(), 1);
    }
    const Triangle thin = {0, 0, 0, 2, 0, 0, 1, 1e-5, 0};
    EXPECT_EQ(s->AddStlPolygonEx(thin.data(), nullptr), 0);
}

TEST(PmPolygonSurface, IterationAndTransformsThatCollapseAndRestore)
{
    Surface s;
    Triangle t;
    s->InitGetPolygon();
    EXPECT_EQ(s->GetNextTrianglePolygon(t.data()), 0);

    const Triangle upright = {0, 0, 0, 1, 0, 0, 0, 0, 1}; // in the xz plane
    const Triangle lying = {2, 0, 0, 3, 0, 0, 2, 1, 0};   // in the xy plane
    ASSERT_EQ(s->AddStlPolygonEx(upright.data(), nullptr), 0);
    ASSERT_EQ(s->AddStlPolygonEx(lying.data(), nullptr), 0);

    // A copy starts with the cursor at 0: without InitGetPolygon it begins at the second.
    Surface copy(static_cast<PmPolygonSurface*>(s->duplicate()));
    EXPECT_EQ(copy->GetNextTrianglePolygon(t.data()), 2);
    EXPECT_EQ(copy->GetNextTrianglePolygon(t.data()), 0);

    // Squashing z by 1e-8 collapses the upright triangle below the edge tolerance; stretching
    // it back by 1e8 restores it.
    SpMat44 squash, stretch;
    squash.m[2][2] = 1e-8;
    stretch.m[2][2] = 1e8;
    s->transform(&squash, 0);
    EXPECT_EQ(s->NumberOfPolygon(), 1);
    auto seen = iterate(*s.s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], lying);
    SpBox box;
    s->getBoundary(box);
    EXPECT_DOUBLE_EQ(box.zmax(), 1e-8);
    EXPECT_DOUBLE_EQ(box.xmax(), 3.0);

    s->transform(&stretch, 0);
    EXPECT_EQ(s->NumberOfPolygon(), 2);
    seen = iterate(*s.s);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0][8], 1.0, 1e-12);

    // The search follows the moved vertices: a triangle on the shifted corners shares them.
    SpMat44 shift(SpCoord3(5, 0, 0));
    s->transform(&shift, 0);
    const Triangle onShifted = {7, 0, 0, 8, 0, 0, 8, 1, 0}; // lying's first two corners, moved
    ASSERT_EQ(s->AddStlPolygonEx(onShifted.data(), nullptr), 0);
    EXPECT_EQ(s->GetVertexCount(), 7);
}

/// The plain rule the search must follow: the lowest-numbered earlier vertex of the same slab
/// and the same side of the centre whose coordinates all lie strictly within 1e-6.
int plainMergeCount(const std::vector<std::array<double, 3>>& points, const PmPolygonVertexGrid& g, double centreX)
{
    std::vector<std::array<double, 3>> kept;
    for (const auto& p : points) {
        bool found = false;
        for (const auto& v : kept) {
            if (g.cellOf(v.data()) == g.cellOf(p.data()) && (centreX > v[0]) == (centreX > p[0]) &&
                std::fabs(v[0] - p[0]) < 1e-6 && std::fabs(v[1] - p[1]) < 1e-6 && std::fabs(v[2] - p[2]) < 1e-6) {
                found = true;
                break;
            }
        }
        if (!found)
            kept.push_back(p);
    }
    return static_cast<int>(kept.size());
}

TEST(PmPolygonSurface, MergingAgreesWithPlainSearch)
{
    // Corners on a coarse lattice, each repeated with jitter below and above the tolerance and
    // some placed on the hashing cubes' borders (multiples of 1/4096), where a search that
    // looked only into one cube would miss its partner.
    std::mt19937 rng(52);
    std::uniform_int_distribution<int> cell(0, 40);
    std::uniform_real_distribution<double> jitter(-1.4e-6, 1.4e-6);
    std::vector<std::array<double, 3>> corners;
    for (int i = 0; i < 3000; ++i) {
        std::array<double, 3> p = {cell(rng) / 4096.0 + 4.0, cell(rng) * 0.25, cell(rng) / 4096.0};
        if (i % 3 == 0)
            for (double& c : p)
                c += jitter(rng);
        corners.push_back(p);
    }
    const double box[6] = {4, 0, 0, 4.01, 10, 0.01};
    Surface s(1000, box);
    std::vector<std::array<double, 3>> used;
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        Triangle t;
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                t[3 * k + c] = corners[i + k][c];
        if (s->AddStlPolygonEx(t.data(), nullptr) == 0)
            used.insert(used.end(), corners.begin() + i, corners.begin() + i + 3);
    }
    ASSERT_GT(s->GetFaceCount(), 100);
    EXPECT_EQ(s->GetVertexCount(), plainMergeCount(used, *s->vertexGrid(), 4.005));
    // Every corner maps to a vertex that lies within the tolerance of it.
    const SpTriangle* f = s->GetFaceArray();
    const SpCoord3* v = s->GetVertexArray();
    for (int i = 0; i < s->GetFaceCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            const SpCoord3& p = v[f[i].index[k]];
            const auto& q = used[3 * i + k];
            EXPECT_LT(std::fabs(p.px - q[0]), 1e-6);
            EXPECT_LT(std::fabs(p.pz - q[2]), 1e-6);
        }
}

TEST(PmPolygonSurface, StoredFormRoundTripsToTheSameBytes)
{
    TempDir dir;
    Surface s(4, kUnitBox);
    const Triangle a = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    const Triangle b = {0, 0, 0, 1, 1, 0, 0, 1, 0};
    const double up[3] = {0, 0, 1};
    ASSERT_EQ(s->AddStlPolygonEx(a.data(), up), 0);
    ASSERT_EQ(s->AddStlPolygonEx(b.data(), nullptr), 0);
    const auto bytes = storedBytes(*s.s, dir.path / "a.kq");

    // Box chunk, then counts 2 / 4 and the whole capacity of each array, padding zeroed.
    ASSERT_EQ(bytes.size(), 56u + 12 + 16 + 12 + 160 + 12 + 4 * 24);
    platform::ByteCursor c(bytes.data(), bytes.size());
    EXPECT_EQ(c.i32(), 1002);
    c.skip(52);
    EXPECT_EQ(c.i32(), 2);
    EXPECT_EQ(c.i32(), 4);
    EXPECT_EQ(c.i32(), 16);
    EXPECT_EQ(c.i32(), 1);
    EXPECT_EQ(c.i32(), 2);
    EXPECT_EQ(c.i32(), 0);
    EXPECT_EQ(c.i32(), 0);
    EXPECT_EQ(c.i32(), 2);
    EXPECT_EQ(c.i32(), 4);
    EXPECT_EQ(c.i32(), 160);
    c.skip(12);
    EXPECT_EQ(c.i32(), 0); // padding of triangle 0
    c.skip(24 + 40 + 80);
    EXPECT_EQ(c.i32(), 4);  // vertices in use
    EXPECT_EQ(c.i32(), 12); // capacity 3n
    EXPECT_EQ(c.i32(), 96);

    Surface loaded(new PmPolygonSurface());
    PrFile in{std::vector<std::uint8_t>(bytes)};
    ASSERT_EQ(loaded->loadPart(&in), 1);
    EXPECT_EQ(loaded->GetVertexCount(), 4);
    EXPECT_EQ(loaded->vertexCapacity(), 4);
    EXPECT_EQ(iterate(*loaded.s), iterate(*s.s));
    // A loaded surface can still be filled: the new triangle merges with stored corners.
    const Triangle c3 = {1, 0, 0, 2, 0, 0, 1, 1, 0};
    ASSERT_EQ(loaded->AddStlPolygonEx(c3.data(), nullptr), 0);
    EXPECT_EQ(loaded->GetVertexCount(), 5);

    Surface again(static_cast<PmPolygonSurface*>(s->duplicate()));
    EXPECT_EQ(storedBytes(*again.s, dir.path / "b.kq"), bytes);
}

TEST(PmPolygonSurface, DamagedStoredFormsAreRefused)
{
    TempDir dir;
    Surface s(2, kUnitBox);
    const Triangle a = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    ASSERT_EQ(s->AddStlPolygonEx(a.data(), nullptr), 0);
    const auto good = storedBytes(*s.s, dir.path / "a.kq");
    // Offsets after the 56-byte box chunk: polygon head at 56, numbers at 68 (2 x 4),
    // face head at 76, triangles at 88 (2 x 40), vertex head at 168, vertices at 180.
    struct Edit {
        std::size_t at;
        std::int32_t value;
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
    } const cases[] = {
        {"polygon length beyond capacity", {{64, 12}}},
        {"negative polygon count", {{56, -1}}},
        {"polygon count beyond capacity", {{56, 3}}},
        {"face length beyond capacity", {{84, 120}}},
        {"face array larger than the stream", {{80, 50000000}, {84, 2000000000}}},
        {"vertex number not below the vertex count", {{88 + 4, 3}}},
        {"negative vertex number", {{88, -1}}},
        {"polygon entry that is not its number", {{68, 2}}},
        {"vertex length beyond the stream", {{168, 4}, {176, 4 * 24}}},
        {"vertex count beyond capacity", {{168, 7}, {176, 7 * 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bad = good;
        for (const Edit& e : c.edits)
            platform::storeI32(bad.data() + e.at, e.value);
        Surface loaded(new PmPolygonSurface());
        PrFile in(std::move(bad));
        EXPECT_EQ(loaded->loadPart(&in), 0);
        EXPECT_EQ(loaded->GetFaceCount(), 0);
    }
    for (std::size_t cut : {60u, 100u, 190u}) {
        SCOPED_TRACE(cut);
        Surface loaded(new PmPolygonSurface());
        PrFile in(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_EQ(loaded->loadPart(&in), 0);
    }
}

TEST(PmPolygonSurface, SpiderModelMergesLikeAnOutsideChecker)
{
    const fs::path spider = "/usr/share/assimp/models/STL/Spider_binary.stl";
    if (!fs::exists(spider))
        GTEST_SKIP() << spider << " is missing (package assimp-testmodels)";
    std::ifstream in(spider, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    platform::ByteCursor c(file.data(), file.size());
    c.skip(80);
    const int facets = static_cast<int>(c.u32());
    ASSERT_EQ(facets, 1368);
    std::vector<Triangle> triangles(facets);
    double box[6] = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
    for (Triangle& t : triangles) {
        c.skip(12);
        for (double& v : t)
            v = c.f32();
        c.skip(2);
        for (int k = 0; k < 9; ++k) {
            box[k % 3] = std::min(box[k % 3], t[k]);
            box[3 + k % 3] = std::max(box[3 + k % 3], t[k]);
        }
    }
    ASSERT_TRUE(c.ok());
    Surface s(facets, box);
    int refused = 0;
    for (const Triangle& t : triangles)
        refused += s->AddStlPolygonEx(t.data(), nullptr) == -1;
    // The 56 refused facets are the degenerate ones an outside STL checker (admesh) reports.
    EXPECT_EQ(refused, 56);
    EXPECT_EQ(s->NumberOfPolygon(), 1312);
    EXPECT_EQ(s->GetVertexCount(), 722);
}

TEST(PmPolygonSurface, FenceAndKind)
{
    // A mesh is none of the tools' ten kinds.
    Surface s;
    EXPECT_EQ(s->geometryType(), PmPolygonSurface::kGeometryType);
    EXPECT_GT(s->geometryType(), 99);
    EXPECT_EQ(s->geometryId(), 222);

    CaFencePara fence; // identity view, window (0, 0)-(10, 10)
    fence.width = 10;
    fence.height = 10;
    EXPECT_EQ(s->fenceCheck(fence), -1); // no edge to test
    const Triangle inside = {1, 1, 0, 2, 1, 0, 1, 2, 0};
    ASSERT_EQ(s->AddStlPolygonEx(inside.data(), nullptr), 0);
    EXPECT_EQ(s->fenceCheck(fence), 1);
    const Triangle across = {9, 9, 0, 12, 9, 0, 9, 12, 0};
    ASSERT_EQ(s->AddStlPolygonEx(across.data(), nullptr), 0);
    EXPECT_EQ(s->fenceCheck(fence), 0);

    Surface outside;
    const Triangle far = {20, 20, 0, 21, 20, 0, 20, 21, 0};
    ASSERT_EQ(outside->AddStlPolygonEx(far.data(), nullptr), 0);
    EXPECT_EQ(outside->fenceCheck(fence), -1);
}

} // namespace
