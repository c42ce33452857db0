// The grid drop-cutter against the tests' independent exact drop, dot by dot, for a ball, a flat
// end and corner radii, on real models of three kinds (a cast part, a large mechanical part of
// big triangles, a dense terrain) and on a heap of hostile triangles: vertical ones, slivers,
// near-vertical and level sides, dots off the model.
#include "bench/kernel/GridDropCutter.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/TerrainModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

static_assert(GridDropCutter::kNoDrop == enginetest::kNoDrop);

struct Tool {
    double rb, r;
};

/// Flat radius and corner radius: a ball, a flat end, two corner radii.
constexpr Tool kTools[] = {{0, 3}, {3, 0}, {2, 1}, {0.3, 2.7}};

std::vector<double> stlTriangles(const char* path)
{
    IofTargetShape shape;
    if (!std::filesystem::exists(path) || shape.SetShape(path, 2) != 0)
        return {};
    return enginetest::shapeTriangles(shape);
}

/// Random triangles over 0..30 mm: slanted, level, vertical and sliver ones, sides steep to
/// nearly vertical, corners shared with the last triangle's.
std::vector<double> hostileTriangles()
{
    std::mt19937 rng(79);
    std::uniform_real_distribution<double> u(0, 30), z(0, 10), tiny(-1e-7, 1e-7);
    std::vector<double> t;
    for (int n = 0; n < 400; ++n) {
        double p[9];
        for (int k = 0; k < 9; ++k)
            p[k] = k % 3 == 2 ? z(rng) : u(rng);
        switch (n % 6) {
        case 1: // level
            p[5] = p[8] = p[2];
            break;
        case 2: // vertical: the third corner over the first side
            p[6] = p[0] + 0.4 * (p[3] - p[0]), p[7] = p[1] + 0.4 * (p[4] - p[1]);
            break;
        case 3: // a nearly vertical side
            p[3] = p[0] + tiny(rng), p[4] = p[1] + tiny(rng);
            break;
        case 4: // a sliver
            p[6] = 0.5 * (p[0] + p[3]) + 1e-4, p[7] = 0.5 * (p[1] + p[4]);
            break;
        case 5: // a level side
            p[5] = p[2];
            break;
        default:
            break;
        }
        if (n > 0 && n % 4 == 0) // share a side with the last triangle
            std::copy(t.end() - 9, t.end() - 3, p);
        t.insert(t.end(), p, p + 9);
    }
    return t;
}

/// Every dot of a random sample over the model's box grown by the reach, against the oracle;
/// the dots of one row block through the threads, against the dots one by one.
void expectExact(const std::vector<double>& tris, const Tool& tool, int dots, const std::string& what)
{
    const double reach = tool.rb + tool.r;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (std::size_t k = 0; k < tris.size(); k += 3) {
        x0 = std::min(x0, tris[k]), x1 = std::max(x1, tris[k]);
        y0 = std::min(y0, tris[k + 1]), y1 = std::max(y1, tris[k + 1]);
    }
    const GridDropCutter cutter(tris, tool.rb, tool.r);
    const enginetest::TriangleCells oracle(tris, reach, 2 * reach);
    std::mt19937 rng(82);
    std::uniform_real_distribution<double> ux(x0 - reach - 1, x1 + reach + 1), uy(y0 - reach - 1, y1 + reach + 1);
    int misses = 0;
    for (int n = 0; n < dots; ++n) {
        const double x = ux(rng), y = uy(rng);
        const double want = oracle.dropAbove(tool.rb, tool.r, x, y, enginetest::kNoDrop);
        const double got = cutter.drop(x, y);
        if (std::fabs(got - want) > 1e-6 && misses++ < 5)
            ADD_FAILURE() << what << " rb " << tool.rb << " r " << tool.r << " at (" << x << ", " << y << "): " << got
                          << " against " << want;
    }
    EXPECT_EQ(misses, 0) << what << " rb " << tool.rb << " r " << tool.r;

    constexpr int kNx = 40, kNy = 9;
    const double pitch = (x1 - x0) / kNx, gy = 0.5 * (y0 + y1);
    std::vector<double> grid(kNx * kNy);
    cutter.dropGrid(x0, gy, pitch, kNx, kNy, grid.data(), 4);
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i)
            ASSERT_EQ(grid[j * kNx + i], cutter.drop(x0 + i * pitch, gy + j * pitch)) << what << " row " << j;
}

struct ModelCase {
    const char* name;
    std::vector<double> (*triangles)();
    int dots;
};

const ModelCase kModels[] = {
    {"hostile triangles", hostileTriangles, 6000},
    {"cast part", [] { return stlTriangles("/usr/share/opencascade/data/stl/head.stl"); }, 1500},
    {"housing", [] { return stlTriangles("/usr/share/opencascade/data/stl/TR12J_OCC64K.stl"); }, 1500},
    // a corner of the terrain, heights exaggerated for steep sides
    {"terrain", [] { return enginetest::terrainTriangles(100, 120, 60, 60, 0.5, 0.2, 2.0); }, 1500},
};

} // namespace

TEST(GridDropCutter, AgreesWithTheExactDropOnEveryDot)
{
    std::string missing;
    for (const ModelCase& m : kModels) {
        const std::vector<double> tris = m.triangles();
        if (tris.empty()) {
            missing += std::string(" ") + m.name;
            continue;
        }
        for (const Tool& tool : kTools)
            expectExact(tris, tool, m.dots, m.name);
    }
    if (!missing.empty())
        GTEST_SKIP() << "not installed (scripts/setup installs them):" << missing;
}

TEST(GridDropCutter, NothingToTouch)
{
    const GridDropCutter none({}, 0, 3);
    EXPECT_EQ(none.drop(0, 0), GridDropCutter::kNoDrop);
    const GridDropCutter one({0, 0, 1, 10, 0, 1, 0, 10, 1}, 2, 1);
    EXPECT_EQ(one.drop(-3.01, 5), GridDropCutter::kNoDrop);
    EXPECT_EQ(one.drop(1e300, -1e300), GridDropCutter::kNoDrop);
    EXPECT_DOUBLE_EQ(one.drop(2, 2), 2.0); // on the level face: its height plus the corner radius
}
