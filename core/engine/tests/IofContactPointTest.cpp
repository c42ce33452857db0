// Tool contact model, element grid and exact contact heights.
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/EngineTestUtil.h"
#include "core/engine/tests/GeneratedModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

void bindWhole(IofContactPoint& cp, IofTargetShape& shape)
{
    cp.m_pTarget = &shape;
    cp.m_dFloorZ = shape.m_box[2];
    ASSERT_EQ(cp.SetTargetFig(shape.m_box, false), 0);
}

} // namespace

TEST(IofContactPointTest, ToolModels)
{
    struct Case {
        const char* name;
        double d, cr, stock;
        int taperKind;
        double angle, value;
        int status, kind;
        double r, rb, g, rc, rmax;
    };
    const Case cases[] = {
        {"radius from stock", 6, 0, 0.5, 0, 0, 0, 0, IofContactPoint::RADIUS, 0.5, 3, 0, 3.5, 3.5},
        {"snaps to ball", 6, 2.99995, 0, 0, 0, 0, 0, IofContactPoint::BALL, 3, 0, 0, 3, 3},
        {"flat taper by length", 6, 0, 0, 2, 0.1, 20, 0, IofContactPoint::FLAT, 0, 3, 20, 3, 5.00669},
        {"radius taper by top diameter", 6, 1, 0.5, 1, 0.2, 12, 0, IofContactPoint::RADIUS, 1.5, 2, 14.9971, 3.47010,
         6.51017},
        {"stock too large", 6, 0, 20.5, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0},
        {"diameter too large", 301, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0},
        {"diameter too small", 0.04, 0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0},
        {"taper angle too large", 6, 0, 0, 2, 1.24, 20, -4, 0, 0, 0, 0, 0, 0},
        {"taper top too narrow", 6, 0, 0, 1, 0.2, 6, -5, 0, 0, 0, 0, 0, 0},
        {"taper too short", 6, 0, 0, 2, 0.2, 0.05, -6, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IofContactPoint cp;
        ASSERT_EQ(cp.SetTool(c.d, c.cr, c.stock, c.taperKind, c.angle, c.value), c.status);
        if (c.status != 0)
            continue;
        EXPECT_EQ(cp.m_nToolKind, c.kind);
        EXPECT_NEAR(cp.m_dCornerRad, c.r, 1e-9);
        EXPECT_NEAR(cp.m_dToolRadF, c.rb, 1e-9);
        EXPECT_NEAR(cp.m_dConeHeight, c.g, 1e-4);
        EXPECT_NEAR(cp.m_dTangentRad, c.rc, 1e-5);
        EXPECT_NEAR(cp.m_dReachRad, c.rmax, 1e-5);
    }
    IofContactPoint cp;
    ASSERT_EQ(cp.SetTool(6, 1, 0.5, 1, 0.2, 12), 0);
    EXPECT_NEAR(cp.m_dTaperTop - 0.5, 15.6991, 1e-4);
}

TEST(IofContactPointTest, FailureLines)
{
    IofContactPoint cp;
    enginetest::CapturedLog log("contact.log");
    log.attach(cp);
    EXPECT_EQ(cp.SetTool(6, 0, 0, 1, 0.2, 6), -5);
    EXPECT_EQ(cp.SetTool(6, 0, 0, 0, 0, 0), 0);
    const double thin[6] = {0, 0, 0, 50, 0.00005, 0};
    EXPECT_EQ(cp.InitFigMap(thin), -1);
    EXPECT_EQ(cp.SetTargetFig(thin, true), -1);
    const double box[6] = {0, 0, 0, 10, 10, 0};
    EXPECT_EQ(cp.SetTargetFig(box, true), -2);
    EXPECT_EQ(log.text(), "### IofContactPoint::SetTool : bad ToolTaperDia\n"
                          "### IofContactPoint::InitFigMap : status = -1\n"
                          "### IofContactPoint::InitFigMap : status = -1\n"
                          "### IofContactPoint::SetTargetFig : status = -1\n"
                          "### IofContactPoint::SetTargetFig : status = -2\n");
}

TEST(IofContactPointTest, GridLayout)
{
    IofContactPoint cp;
    ASSERT_EQ(cp.SetTool(6, 3, 0, 0, 0, 0), 0);
    const double box[6] = {0, 0, 0, 1000, 10, 0};
    ASSERT_EQ(cp.InitFigMap(box), 0);
    EXPECT_EQ(cp.m_dCellX, 10);
    EXPECT_EQ(cp.m_nCellsX, 100);
    EXPECT_EQ(cp.m_dCellY, 3);
    EXPECT_EQ(cp.m_nCellsY, 4);
}

TEST(IofContactPointTest, CellListsKeepTheHighestTwentySorted)
{
    // 25 small faces at heights 1..25 in the order 13, 1, 25, 2, 24, ...; one cell holds all.
    std::vector<double> pts;
    std::vector<int> order;
    for (int k = 0; k < 25; ++k)
        order.push_back(k % 2 ? (k + 1) / 2 : 25 - k / 2);
    for (int h : order) {
        const double x = 0.01 * h;
        for (double c : {x, 0.0, double(h), x + 0.005, 0.0, double(h), x, 0.005, double(h)})
            pts.push_back(c);
    }
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShapeInRange(pts.data(), 75), 0);
    IofContactPoint cp;
    ASSERT_EQ(cp.SetTool(6, 3, 0, 0, 0, 0), 0);
    bindWhole(cp, shape);
    ASSERT_EQ(cp.m_cells.size(), 1u);
    const auto& faces = cp.m_cells[0].faces;
    ASSERT_EQ(faces.size(), 25u);
    for (int k = 0; k < 20; ++k)
        EXPECT_NEAR(faces[k].zmax, 25 - k, 0.001);
    // The five lowest left the sorted part or arrived below it, in that order.
    std::vector<int> rest;
    for (int k = 20; k < 25; ++k)
        rest.push_back(static_cast<int>(std::lround(faces[k].zmax)));
    EXPECT_EQ(rest, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(IofContactPointTest, BallOverHorizontalFaceAndSingleVertex)
{
    IofTargetShape shape;
    const double plate[] = {0, 0, 10, 20, 0, 10, 20, 20, 10, 0, 0, 10, 20, 20, 10, 0, 20, 10};
    ASSERT_EQ(shape.SetShapeInRange(plate, 6), 0);
    IofContactPoint cp;
    ASSERT_EQ(cp.SetTool(6, 3, 0, 0, 0, 0), 0);
    bindWhole(cp, shape);
    for (IofPoint3d p : {IofPoint3d{10, 10, 0}, {0.5, 0.5, 0}, {19.9, 3, 0}}) {
        ASSERT_EQ(cp.GetContactZ(p), 0);
        EXPECT_DOUBLE_EQ(p.z, 13.0);
    }
    // Beyond the plate's border by 2: the border edge holds the ball at 10 + sqrt(5).
    IofPoint3d out{22, 10, 0};
    ASSERT_EQ(cp.GetContactZ(out), 0);
    EXPECT_NEAR(out.z, 10 + std::sqrt(5.0), 1e-12);

    // A query whose cell holds nothing.
    IofContactPoint far;
    ASSERT_EQ(far.SetTool(6, 3, 0, 0, 0, 0), 0);
    far.m_pTarget = &shape;
    const double box[6] = {0, 0, 0, 1000, 1000, 0};
    ASSERT_EQ(far.SetTargetFig(box, true), 0);
    IofPoint3d none{900, 900, 0};
    EXPECT_EQ(far.GetContactZ(none), 1);
    EXPECT_EQ(none.z, -1e9);

    double three[9] = {10, 10, 0, 900, 900, 0, 5, 5, 0};
    EXPECT_EQ(far.GetContactPnts(three, 3), 1);
    EXPECT_DOUBLE_EQ(three[2], 13.0);
    EXPECT_EQ(three[5], -1e9);
    EXPECT_DOUBLE_EQ(three[8], 13.0);
}

TEST(IofContactPointTest, SingleVertexAtDistanceTwo)
{
    // A tiny peak: only its apex can hold the ball 2 mm to the side.
    IofTargetShape shape;
    const double peak[] = {-0.01, -0.01, 0, 0.01,  -0.01, 0, 0, 0, 5, 0.01,  -0.01, 0, 0.01,  0.01,  0, 0, 0, 5,
                           0.01,  0.01,  0, -0.01, 0.01,  0, 0, 0, 5, -0.01, 0.01,  0, -0.01, -0.01, 0, 0, 0, 5};
    ASSERT_EQ(shape.SetShapeInRange(peak, 12), 0);
    IofContactPoint cp;
    ASSERT_EQ(cp.SetTool(6, 3, 0, 0, 0, 0), 0);
    bindWhole(cp, shape);
    IofPoint3d p{2, 0, 0};
    ASSERT_EQ(cp.GetContactZ(p), 0);
    EXPECT_NEAR(p.z, 5 + std::sqrt(5.0), 1e-9);
}

TEST(IofContactPointTest, FlatOnASlopeRestsOnTheUphillRim)
{
    // Plane z = x over x 0..40; Q 10 from the low border.
    IofTargetShape shape;
    const double slope[] = {0, 0, 0, 40, 0, 40, 40, 20, 40, 0, 0, 0, 40, 20, 40, 0, 20, 0};
    ASSERT_EQ(shape.SetShapeInRange(slope, 6), 0);
    IofContactPoint cp;
    ASSERT_EQ(cp.SetTool(6, 0, 0, 0, 0, 0), 0);
    bindWhole(cp, shape);
    IofPoint3d p{10, 10, 0};
    ASSERT_EQ(cp.GetContactZ(p), 0);
    EXPECT_NEAR(p.z, 13.0, 1e-9);
}

namespace {

/// A wavy surface of 2 n^2 triangles over [0, size]^2 with slopes, ridges and level parts.
void wavyShape(IofTargetShape& shape, int n, double size)
{
    auto wave = [](double x, double y) {
        const double z = 2.0 + std::sin(x * 0.9) * std::cos(y * 0.7) + 0.4 * std::sin((x + y) * 2.3);
        return std::max(z, 2.2); // level plateaus
    };
    const std::vector<double> pts = enginetest::heightFieldTriangles(n, size / n, wave);
    ASSERT_EQ(shape.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 3)), 0);
}

/// Random terrain of 2 n^2 triangles over [0, size]^2, diagonals alternating: sharp and nearly
/// flat ridges, valleys, peaks and pits side by side.
void roughShape(IofTargetShape& shape, int n, double size)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coarse(0.0, 0.8), fine(0.0, 0.01);
    std::vector<double> heights;
    for (int k = 0; k < (n + 1) * (n + 1); ++k)
        heights.push_back(2.0 + (k % 3 == 0 ? coarse(rng) : fine(rng)));
    const double step = size / n;
    std::vector<double> pts;
    auto put = [&](int i, int j) {
        pts.insert(pts.end(), {i * step, j * step, heights[static_cast<std::size_t>(j) * (n + 1) + i]});
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if ((i + j) % 2) {
                put(i, j), put(i + 1, j), put(i + 1, j + 1);
                put(i, j), put(i + 1, j + 1), put(i, j + 1);
            } else {
                put(i, j), put(i + 1, j), put(i, j + 1);
                put(i + 1, j), put(i + 1, j + 1), put(i, j + 1);
            }
    ASSERT_EQ(shape.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 3)), 0);
}

/// A tool of every kind, with and without a taper.
struct ToolKind {
    const char* name;
    double diameter, corner;
    int taperKind;
    double angle, taperLength;
};
constexpr ToolKind kToolKinds[] = {
    {"ball", 3.0, 1.5, 0, 0, 0},
    {"flat", 3.0, 0.0, 0, 0, 0},
    {"radius", 3.0, 0.5, 0, 0, 0},
    {"small ball", 0.6, 0.3, 0, 0, 0},
    {"tapered ball", 2.0, 1.0, 2, 0.2, 6.0},
    {"tapered flat", 2.0, 0.0, 2, 0.3, 4.0},
};

} // namespace

// The grid query finds the highest contact of the cell's elements: never below the point query,
// and above it only by the point query's vertex slack, for every tool kind, on random grids
// (random origin and pitch, so that grids straddle cell borders) over a generated surface and a
// real model.
TEST(IofContactPointTest, GridQueryMatchesPointQuery)
{
    IofTargetShape wavy;
    wavyShape(wavy, 60, 20.0);
    IofTargetShape spider;
    const char* const spiderPath = "/usr/share/assimp/models/STL/Spider_binary.stl";
    const bool haveSpider = std::filesystem::exists(spiderPath) && spider.SetShape(spiderPath, 2) == 0;
    std::mt19937 rng(11);
    for (IofTargetShape* shape : {&wavy, &spider}) {
        if (shape == &spider && !haveSpider)
            continue;
        const double* b = shape->m_box;
        for (const ToolKind& tool : kToolKinds) {
            SCOPED_TRACE(tool.name);
            IofContactPoint cp;
            ASSERT_EQ(cp.SetTool(tool.diameter, tool.corner, 0, tool.taperKind, tool.angle, tool.taperLength), 0);
            bindWhole(cp, *shape);
            std::uniform_real_distribution<double> ux(b[0] - 1, b[3] + 1);
            std::uniform_real_distribution<double> uy(b[1] - 1, b[4] + 1);
            std::uniform_real_distribution<double> upitch(0.01, 0.3);
            int compared = 0;
            for (int g = 0; g < 40; ++g) {
                constexpr int kN = 9;
                double xs[kN], ys[kN];
                const double x0 = ux(rng), y0 = uy(rng), pitch = upitch(rng);
                for (int k = 0; k < kN; ++k) {
                    xs[k] = x0 + k * pitch;
                    ys[k] = y0 + k * pitch;
                }
                double z[kN * kN];
                int st[kN * kN];
                ASSERT_EQ(cp.GetContactGrid(xs, kN, ys, kN, z, st), 0);
                for (int j = 0; j < kN; ++j)
                    for (int i = 0; i < kN; ++i) {
                        IofPoint3d p{xs[i], ys[j], 0};
                        const int s = cp.GetContactZ(p);
                        ASSERT_EQ(st[j * kN + i], s) << xs[i] << ", " << ys[j];
                        ASSERT_GE(z[j * kN + i], p.z - 1e-12) << xs[i] << ", " << ys[j];
                        ASSERT_LE(z[j * kN + i], p.z + 1e-9) << xs[i] << ", " << ys[j];
                        compared += s == 0;
                    }
            }
            EXPECT_GT(compared, 500);
        }
    }
}

// A tool set after the filing (its cells filed for a larger one) gets the point query's heights
// from the grid query too: what the filing prepared for the dots holds for the filing's tool.
TEST(IofContactPointTest, GridQueryAfterAToolChangeMatchesPointQuery)
{
    IofTargetShape wavy;
    wavyShape(wavy, 60, 20.0);
    for (const ToolKind& tool : {kToolKinds[0], kToolKinds[1], kToolKinds[2]}) {
        SCOPED_TRACE(tool.name);
        IofContactPoint cp;
        ASSERT_EQ(cp.SetTool(8, 1, 0, 0, 0, 0), 0);
        bindWhole(cp, wavy);
        ASSERT_EQ(cp.SetTool(tool.diameter, tool.corner, 0, 0, 0, 0), 0);
        constexpr int kN = 30;
        double xs[kN], ys[kN];
        for (int k = 0; k < kN; ++k)
            xs[k] = ys[k] = 2.0 + 0.5 * k;
        double z[kN * kN];
        int st[kN * kN];
        ASSERT_EQ(cp.GetContactGrid(xs, kN, ys, kN, z, st), 0);
        int differing = 0;
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i) {
                IofPoint3d p{xs[i], ys[j], 0};
                differing += cp.GetContactZ(p) != st[j * kN + i] || p.z != z[j * kN + i]; // EXACT
            }
        EXPECT_EQ(differing, 0);
    }
}

// A corner-radius tool over lone slivers, whose edges answer alone: where the contact with a
// rising or falling edge lies beyond its higher or lower end, only the end's vertex holds the
// tool, and the grid query must still find every contact the point query finds, to the bit
// short of the point query's vertex slack, for level, all but level, gentle, steep and nearly
// upright edges.
TEST(IofContactPointTest, GridQueryKeepsCornerContactsNearEdgeEnds)
{
    const double rises[] = {0.0, 3e-5, 0.05, 1.0, 20.0, 400.0};
    std::vector<double> pts;
    double x = 0.0;
    for (const double rise : rises) {
        // Rising along +x, then a copy falling along +x; 2 mm long, 0.02 mm wide.
        for (const double sign : {1.0, -1.0}) {
            const double z0 = 5.0, z1 = 5.0 + sign * rise * 2.0;
            pts.insert(pts.end(), {x, 0.0, z0, x + 2.0, 0.0, z1, x + 1.0, 0.02, (z0 + z1) / 2});
            x += 12.0;
        }
    }
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 3)), 0);
    IofContactPoint cp;
    ASSERT_EQ(cp.SetTool(6.0, 1.0, 0, 0, 0, 0), 0);
    bindWhole(cp, shape);
    std::vector<double> xs, ys;
    for (double v = -4.0; v < x - 6.0; v += 0.037)
        xs.push_back(v);
    for (double v = -3.6; v < 3.6; v += 0.041)
        ys.push_back(v);
    const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
    std::vector<double> z(xs.size() * ys.size());
    std::vector<int> st(z.size());
    ASSERT_EQ(cp.GetContactGrid(xs.data(), nx, ys.data(), ny, z.data(), st.data()), 0);
    int contacts = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            IofPoint3d p{xs[i], ys[j], 0};
            const int s = cp.GetContactZ(p);
            ASSERT_EQ(st[j * nx + i], s) << xs[i] << ", " << ys[j];
            if (s != 0)
                continue;
            ++contacts;
            ASSERT_GE(z[j * nx + i], p.z - 1e-12) << xs[i] << ", " << ys[j];
            ASSERT_LE(z[j * nx + i], p.z + 1e-9) << xs[i] << ", " << ys[j];
        }
    EXPECT_GT(contacts, nx * ny / 4);
}

// The grid query gives the true tool-centre height, as a drop over every triangle without any
// grid finds it, for ball, flat and radius tools over a generated surface with level plateaus,
// a random terrain of sharp and nearly flat creases, and a real model.
TEST(IofContactPointTest, GridQueryFindsTheTrueHighestContact)
{
    struct ToolCase {
        const char* name;
        double diameter, corner;
        double toleranceMm;
    };
    const ToolCase tools[] = {
        {"ball", 3.0, 1.5, 1e-6},
        {"flat", 3.0, 0.0, 1e-6},
        // The corner's contact with a side is searched until the corner normal stands within
        // 0.001 of square to the side, which leaves a few micrometres.
        {"radius", 3.0, 0.5, 1e-5},
    };
    IofTargetShape wavy;
    wavyShape(wavy, 60, 20.0);
    IofTargetShape rough;
    roughShape(rough, 12, 10.0);
    IofTargetShape spider;
    const char* const spiderPath = "/usr/share/assimp/models/STL/Spider_binary.stl";
    const bool haveSpider = std::filesystem::exists(spiderPath) && spider.SetShape(spiderPath, 2) == 0;
    std::mt19937 rng(5);
    for (IofTargetShape* shape : {&wavy, &rough, &spider}) {
        if (shape == &spider && !haveSpider)
            continue;
        const double* b = shape->m_box;
        for (const ToolCase& tool : tools) {
            SCOPED_TRACE(tool.name);
            IofContactPoint cp;
            ASSERT_EQ(cp.SetTool(tool.diameter, tool.corner, 0, 0, 0, 0), 0);
            bindWhole(cp, *shape);
            std::uniform_real_distribution<double> ux(b[0] - 1, b[3] + 1);
            std::uniform_real_distribution<double> uy(b[1] - 1, b[4] + 1);
            std::uniform_real_distribution<double> upitch(0.01, 0.3);
            int contacts = 0;
            for (int g = 0; g < 6; ++g) {
                constexpr int kN = 8;
                double xs[kN], ys[kN];
                const double x0 = ux(rng), y0 = uy(rng), pitch = upitch(rng);
                for (int k = 0; k < kN; ++k) {
                    xs[k] = x0 + k * pitch;
                    ys[k] = y0 + k * pitch;
                }
                double z[kN * kN];
                int st[kN * kN];
                ASSERT_EQ(cp.GetContactGrid(xs, kN, ys, kN, z, st), 0);
                for (int j = 0; j < kN; ++j)
                    for (int i = 0; i < kN; ++i) {
                        const double ref = enginetest::bruteForceDrop(*shape, tool.diameter / 2 - tool.corner,
                                                                      tool.corner, xs[i], ys[j]);
                        if (st[j * kN + i] == 1) {
                            EXPECT_EQ(ref, -1e9) << xs[i] << ", " << ys[j];
                            continue;
                        }
                        ++contacts;
                        ASSERT_NEAR(z[j * kN + i], ref, tool.toleranceMm) << xs[i] << ", " << ys[j];
                    }
            }
            EXPECT_GT(contacts, 150);
        }
    }
}

// Passing over runs of cell entries, visiting only a tile's entries, and a run of nearby queries
// that starts each query from the element of the last height, give the heights and statuses of
// a plain visit of every entry to the last bit, for every tool kind, on a generated surface,
// a random terrain of creases, a machined part, a wavy drum and a real model, registered whole
// and as a narrow strip: walks of small steps along and across the cells, with jumps, repeated
// points and points beside the grid.
TEST(IofContactPointTest, PassingOverEntriesKeepsTheHeights)
{
    IofTargetShape wavy;
    wavyShape(wavy, 60, 20.0);
    IofTargetShape rough;
    roughShape(rough, 12, 10.0);
    IofTargetShape part;
    const std::vector<double> partTris = enginetest::machinedPartTriangles();
    ASSERT_EQ(part.SetShapeInRange(partTris.data(), static_cast<int>(partTris.size() / 3)), 0);
    // The upper half of a wavy drum about X, as a turned model offers it.
    IofTargetShape drum;
    {
        std::vector<double> pts;
        auto at = [&](int i, int j) {
            const double x = -20.0 + 0.8 * i, a = -1.5 + 3.0 * j / 60;
            const double r = 12.0 + 0.8 * std::sin(x * 0.3) + 0.3 * std::cos(3.0 * a + x * 0.1);
            pts.insert(pts.end(), {x, r * std::sin(a), r * std::cos(a)});
        };
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 60; ++j)
                at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1);
        ASSERT_EQ(drum.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 3)), 0);
    }
    IofTargetShape spider;
    const char* const spiderPath = "/usr/share/assimp/models/STL/Spider_binary.stl";
    const bool haveSpider = std::filesystem::exists(spiderPath) && spider.SetShape(spiderPath, 2) == 0;
    std::mt19937 rng(17);
    int compared = 0;
    for (IofTargetShape* shape : {&wavy, &rough, &part, &drum, &spider}) {
        if (shape == &spider && !haveSpider)
            continue;
        const double* b = shape->m_box;
        const double midY = (b[1] + b[4]) / 2;
        const double strip[6] = {b[0], midY - 0.01, b[2], b[3], midY + 0.01, b[5]};
        for (const ToolKind& tool : kToolKinds) {
            for (const bool whole : {true, false}) {
                SCOPED_TRACE(std::string(tool.name) + (whole ? " whole" : " strip"));
                // The reference visits every entry: its runs are not summed up.
                IofContactPoint cp, every;
                for (IofContactPoint* c : {&cp, &every}) {
                    ASSERT_EQ(c->SetTool(tool.diameter, tool.corner, 0, tool.taperKind, tool.angle, tool.taperLength),
                              0);
                    c->m_pTarget = shape;
                    c->m_dFloorZ = b[2];
                    ASSERT_EQ(c->SetTargetFig(whole ? b : strip, !whole), 0);
                }
                for (IofContactPoint::Cell& cell : every.m_cells) {
                    constexpr std::size_t run = IofContactPoint::kBlockSize;
                    ASSERT_EQ(cell.faceBlocks.size(), (cell.faces.size() + run - 1) / run);
                    cell.faceBlocks.clear(), cell.edgeBlocks.clear(), cell.vertexBlocks.clear();
                }
                std::uniform_real_distribution<double> ux(b[0] - 1, b[3] + 1);
                std::uniform_real_distribution<double> uy(b[1] - 1, b[4] + 1);
                std::uniform_real_distribution<double> step(-0.05, 0.25), side(-0.02, 0.02), u01(0, 1);
                IofContactPoint::QueryHint hint;
                double x = ux(rng), y = whole ? uy(rng) : midY;
                for (int k = 0; k < 1500; ++k) {
                    const double roll = u01(rng);
                    if (roll < 0.02) {
                        x = ux(rng), y = whole ? uy(rng) : midY;
                    } else if (roll < 0.97) {
                        x += step(rng);
                        y += whole ? step(rng) * 0.3 : side(rng);
                    } // else the same point again
                    IofPoint3d near{x, y, 0.0}, point{x, y, 0.0}, ref{x, y, 0.0};
                    const int s = every.GetContactZPlain(ref);
                    ASSERT_EQ(cp.GetContactZNear(near, hint), s) << x << ", " << y;
                    ASSERT_EQ(cp.GetContactZ(point), s) << x << ", " << y;
                    ASSERT_EQ(near.z, ref.z) << x << ", " << y;  // EXACT
                    ASSERT_EQ(point.z, ref.z) << x << ", " << y; // EXACT
                    compared += s == 0;
                }
            }
        }
    }
    EXPECT_GT(compared, 60000);
}

// The tiles on a real cast part (117 694 triangles, most cells holding hundreds of elements,
// steep walls and wide flats): scan lines along X sampled as the finishing passes sample them,
// for a ball and a flat tool of 6 mm, alone and with the hint of the last height, from eight
// threads at once on tiles none has made yet, give the plain visit's heights and statuses to
// the last bit.
TEST(IofContactPointTest, TilesGiveThePlainHeightsOnACastPart)
{
    const char* const castPart = "/usr/share/opencascade/data/stl/head.stl";
    if (!std::filesystem::exists(castPart))
        GTEST_SKIP() << "occt-misc is not installed";
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShape(castPart, 2), 0);
    const double* b = shape.m_box;
    struct Tool {
        const char* name;
        double diameter, corner;
    };
    for (const Tool& tool : {Tool{"ball", 6, 3}, Tool{"flat", 6, 0}}) {
        SCOPED_TRACE(tool.name);
        // `ahead` has the tiles of every other line made at once beforehand, the others as the
        // queries come.
        IofContactPoint tiled, plain, ahead;
        for (IofContactPoint* cp : {&tiled, &plain, &ahead}) {
            ASSERT_EQ(cp->SetTool(tool.diameter, tool.corner, 0, 0, 0, 0), 0);
            cp->m_pTarget = &shape;
            ASSERT_EQ(cp->SetTargetFig(b, false), 0);
        }
        constexpr double kPickMm = 7.3, kStepMm = 0.07;
        const int lines = static_cast<int>((b[4] - b[1] + 6) / kPickMm);
        const int samples = static_cast<int>((b[3] - b[0] + 6) / kStepMm);
        std::vector<std::vector<IofPoint3d>> early;
        for (int l = 0; l < lines; l += 2) {
            early.emplace_back();
            for (int i = 0; i < samples; ++i)
                early.back().push_back({b[0] - 3 + i * kStepMm, b[1] - 3 + 0.3 + l * kPickMm, 0});
        }
        ahead.MakeTilesAt(early);
        std::atomic<int> differing{0}, contacts{0};
        IofParallelFor(8, lines, 1, [&](int l0, int l1) {
            for (int l = l0; l < l1; ++l) {
                IofContactPoint::QueryHint hint, aheadHint;
                const double y = b[1] - 3 + 0.3 + l * kPickMm;
                for (int i = 0; i < samples; ++i) {
                    const double x = b[0] - 3 + i * kStepMm;
                    IofPoint3d ref{x, y, 0}, point{x, y, 0}, near{x, y, 0}, early{x, y, 0};
                    const int s = plain.GetContactZPlain(ref);
                    const bool same = tiled.GetContactZ(point) == s && tiled.GetContactZNear(near, hint) == s &&
                                      ahead.GetContactZNear(early, aheadHint) == s && point.z == ref.z &&
                                      near.z == ref.z && early.z == ref.z; // EXACT
                    differing += !same;
                    contacts += s == 0;
                }
            }
        });
        EXPECT_EQ(differing.load(), 0);
        EXPECT_GT(contacts.load(), 100000);
        // Setting the tool again frees the tiles the threads made; they are made anew.
        ASSERT_EQ(tiled.SetTool(tool.diameter, tool.corner, 0, 0, 0, 0), 0);
        IofParallelFor(8, lines, 5, [&](int l0, int l1) {
            IofContactPoint::QueryHint hint;
            for (int l = l0; l < l1; l += 5)
                for (int i = 0; i < samples; ++i) {
                    IofPoint3d ref{b[0] - 3 + i * kStepMm, b[1] - 3 + 0.3 + l * kPickMm, 0}, near = ref;
                    const int s = plain.GetContactZPlain(ref);
                    differing += tiled.GetContactZNear(near, hint) != s || near.z != ref.z; // EXACT
                }
        });
        EXPECT_EQ(differing.load(), 0);
    }
}

namespace {

/// Whether two registrations filed the same elements in the same order, cell by cell; or, with
/// `fewerFaces`, each face of a cell of b's among a's faces of that cell or of a cell beside it
/// (b may take a face's box to the cell's border, where a stops short of it).
void expectSameCells(const IofContactPoint& a, const IofContactPoint& b, bool fewerFaces = false)
{
    ASSERT_EQ(a.m_cells.size(), b.m_cells.size());
    const auto sameEntry = [](const IofContactPoint::CellEntry& p, const IofContactPoint::CellEntry& q) {
        return p.item == q.item && p.zmax == q.zmax && p.xmin == q.xmin && p.ymax == q.ymax;
    };
    const auto same = [&](const std::vector<IofContactPoint::CellEntry>& x,
                          const std::vector<IofContactPoint::CellEntry>& y) {
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), sameEntry);
    };
    const auto within = [&](std::size_t c) {
        const int i = static_cast<int>(c) % a.m_nCellsX, j = static_cast<int>(c) / a.m_nCellsX;
        return std::all_of(
            b.m_cells[c].faces.begin(), b.m_cells[c].faces.end(), [&](const IofContactPoint::CellEntry& q) {
                for (int nj = std::max(0, j - 1); nj <= std::min(a.m_nCellsY - 1, j + 1); ++nj)
                    for (int ni = std::max(0, i - 1); ni <= std::min(a.m_nCellsX - 1, i + 1); ++ni) {
                        const auto& x = a.m_cells[static_cast<std::size_t>(nj * a.m_nCellsX + ni)].faces;
                        if (std::any_of(x.begin(), x.end(),
                                        [&](const IofContactPoint::CellEntry& p) { return sameEntry(p, q); }))
                            return true;
                    }
                return false;
            });
    };
    const auto sameBlocks = [](const std::vector<IofContactPoint::CellBlock>& x,
                               const std::vector<IofContactPoint::CellBlock>& y) {
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
                   return p.zmax == q.zmax && p.xmin == q.xmin && p.ymin == q.ymin && p.xmax == q.xmax &&
                          p.ymax == q.ymax;
               });
    };
    int differing = 0;
    for (std::size_t k = 0; k < a.m_cells.size(); ++k) {
        const IofContactPoint::Cell& p = a.m_cells[k];
        const IofContactPoint::Cell& q = b.m_cells[k];
        differing += !(fewerFaces ? within(k) : same(p.faces, q.faces) && sameBlocks(p.faceBlocks, q.faceBlocks)) ||
                     !same(p.edges, q.edges) || !same(p.vertices, q.vertices) ||
                     !sameBlocks(p.edgeBlocks, q.edgeBlocks) || !sameBlocks(p.vertexBlocks, q.vertexBlocks);
    }
    EXPECT_EQ(differing, 0);
}

/// The real cast part (117 694 triangles) and all its elements, if it is installed.
struct CastPartLists {
    IofTargetShape shape;
    IofFaceList* faces = nullptr;
    IofEdgeList* edges = nullptr;
    IofVertexList* vertices = nullptr;
    int status = 1; ///< 0, 1 not installed, negative on a failure

    CastPartLists()
    {
        const char* const castPart = "/usr/share/opencascade/data/stl/head.stl";
        if (!std::filesystem::exists(castPart))
            return;
        status = shape.SetShape(castPart, 2) != 0                                 ? -1
                 : shape.GetTargetFig(nullptr, 0, &faces, &edges, &vertices) == 0 ? 0
                                                                                  : -2;
    }
    ~CastPartLists() { IofTargetShape::FreeFigLists(&faces, &edges, &vertices); }
};

/// Expects two registrations to give the same grid of heights and statuses over the dots xs by
/// ys, to the last bit; returns the first one's statuses.
std::vector<int> expectSameGrid(const IofContactPoint& a, const IofContactPoint& b, const std::vector<double>& xs,
                                const std::vector<double>& ys)
{
    const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
    std::vector<double> za(xs.size() * ys.size()), zb(za.size());
    std::vector<int> sa(za.size()), sb(za.size());
    EXPECT_EQ(a.GetContactGrid(xs.data(), nx, ys.data(), ny, za.data(), sa.data()), 0);
    EXPECT_EQ(b.GetContactGrid(xs.data(), nx, ys.data(), ny, zb.data(), sb.data()), 0);
    EXPECT_EQ(za, zb);
    EXPECT_EQ(sa, sb);
    return sa;
}

} // namespace

// Filing on several threads gives every cell the lists one thread gives, in the same order, on
// a real cast part (117 694 triangles, most cells holding hundreds of elements), and again after
// the cells were freed on the workers; a face that
// cannot be filed stops the filing where one thread stops it, whichever thread meets it.
TEST(IofContactPointTest, FilingOnThreadsGivesTheSameCells)
{
    CastPartLists cast;
    if (cast.status == 1)
        GTEST_SKIP() << "occt-misc is not installed";
    ASSERT_EQ(cast.status, 0);
    IofTargetShape& shape = cast.shape;
    IofFaceList* const faces = cast.faces;
    IofEdgeList* const edges = cast.edges;
    IofVertexList* const vertices = cast.vertices;
    for (const ToolKind& tool : {kToolKinds[0], kToolKinds[1]}) {
        SCOPED_TRACE(tool.name);
        IofContactPoint one, many;
        for (IofContactPoint* cp : {&one, &many}) {
            ASSERT_EQ(cp->SetTool(2 * tool.diameter, 2 * tool.corner, 0, 0, 0, 0), 0);
            cp->m_pTarget = &shape;
            cp->m_nThreads = cp == &one ? 1 : 8;
            ASSERT_EQ(cp->SetTargetFig(shape.m_box, faces, edges, vertices), 0);
        }
        expectSameCells(one, many);
        // The cells freed on the workers leave a grid that files again as the first time.
        many.ClearCells();
        EXPECT_TRUE(many.m_cells.empty());
        ASSERT_EQ(many.SetTargetFig(shape.m_box, faces, edges, vertices), 0);
        expectSameCells(one, many);
    }

    // Faces 0..4999, one standing upright (no extent across), 5000 more, another upright one.
    std::vector<IofFace*> all;
    IofFigListForEach(faces, [&](IofFace* f) { all.push_back(f); });
    ASSERT_GT(all.size(), 10000u);
    IofVertex foot{1, 1, 0}, top{1, 1, 5}, side{2, 1, 0};
    IofFace upright;
    upright.vertex[0] = &foot, upright.vertex[1] = &top, upright.vertex[2] = &side;
    IofFaceList *broken = nullptr, *brokenTail = nullptr, *first = nullptr, *firstTail = nullptr;
    for (std::size_t k = 0; k < 10000; ++k) {
        if (k == 5000 || k == 9000)
            IofFigListAppend(broken, brokenTail, &upright);
        IofFigListAppend(broken, brokenTail, all[k]);
        if (k < 5000)
            IofFigListAppend(first, firstTail, all[k]);
    }
    IofContactPoint one, many;
    enginetest::CapturedLog log("filing.log");
    log.attach(many);
    for (IofContactPoint* cp : {&one, &many}) {
        ASSERT_EQ(cp->SetTool(6, 3, 0, 0, 0, 0), 0);
        cp->m_pTarget = &shape;
        cp->m_nThreads = cp == &one ? 1 : 8;
    }
    EXPECT_EQ(one.SetTargetFig(shape.m_box, first, nullptr, nullptr), 0);
    EXPECT_EQ(many.SetTargetFig(shape.m_box, broken, edges, vertices), -2);
    EXPECT_EQ(log.text(), "### IofContactPoint::SetTargetFace : status = -1\n"
                          "### IofContactPoint::SetTargetFig : status = -2\n");
    // The failed filing stops before the edges and vertices, and before summing up the runs.
    for (IofContactPoint::Cell& c : one.m_cells)
        c.faceBlocks.clear(), c.edgeBlocks.clear(), c.vertexBlocks.clear();
    expectSameCells(one, many);
    IofFigListFree(broken);
    IofFigListFree(first);
}

// A flat end's lists made for it alone leave out the edges and vertices inside a level region,
// and its heights stay the same to the last bit: dots over a plateau, over its two borders (one
// falling away, one meeting a rising slope) and beyond them.
TEST(IofContactPointTest, AFlatEndLeavesTheInsideOfLevelRegionsOut)
{
    auto height = [](double x, double) { return x < 20 ? 10 - (20 - x) * 0.7 : x > 40 ? 10 + (x - 40) * 0.5 : 10.0; };
    const std::vector<double> pts = enginetest::heightFieldTriangles(120, 0.5, height);
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 9)), 0);
    IofFaceList* faces = nullptr;
    IofEdgeList* edges = nullptr;
    IofVertexList* vertices = nullptr;
    ASSERT_EQ(shape.GetTargetFig(nullptr, 0, &faces, &edges, &vertices), 0);
    const double* b = shape.m_box;
    IofContactPoint eager, onUse;
    for (IofContactPoint* cp : {&eager, &onUse}) {
        ASSERT_EQ(cp->SetTool(6, 0, 0, 0, 0, 0), 0);
        cp->m_pTarget = &shape;
        cp->m_nCellRadii = 2;
    }
    onUse.m_bListsOnUse = true;
    for (IofContactPoint* cp : {&eager, &onUse})
        ASSERT_EQ(cp->SetTargetFig(b, faces, edges, vertices), 0);
    constexpr int kDots = 300;
    std::vector<double> xs(kDots), ys(kDots);
    for (int k = 0; k < kDots; ++k) {
        xs[k] = b[0] - 2 + (b[3] - b[0] + 4) * k / (kDots - 1.0);
        ys[k] = b[1] - 2 + (b[4] - b[1] + 4) * k / (kDots - 1.0);
    }
    const std::vector<int> statuses = expectSameGrid(eager, onUse, xs, ys);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), kDots * kDots);
    int differing = 0;
    for (int i = 0; i < kDots; ++i) {
        IofPoint3d p{xs[i], (b[1] + b[4]) / 2, 0}, q = p;
        differing += eager.GetContactZ(p) != onUse.GetContactZ(q) || p.z != q.z; // EXACT
    }
    EXPECT_EQ(differing, 0);
    std::size_t eagerEdges = 0, onUseEdges = 0, eagerVertices = 0, onUseVertices = 0;
    for (int j = 0; j < onUse.m_nCellsY; ++j)
        for (int i = 0; i < onUse.m_nCellsX; ++i) {
            const double x = b[0] + (i + 0.5) * onUse.m_dCellX, y = b[1] + (j + 0.5) * onUse.m_dCellY;
            eagerEdges += eager.CellAt(x, y)->edges.size(), onUseEdges += onUse.CellAt(x, y)->edges.size();
            eagerVertices += eager.CellAt(x, y)->vertices.size(), onUseVertices += onUse.CellAt(x, y)->vertices.size();
        }
    EXPECT_LT(onUseEdges, eagerEdges * 3 / 4);
    EXPECT_LT(onUseVertices, eagerVertices * 3 / 4);
    IofTargetShape::FreeFigLists(&faces, &edges, &vertices);
}

// A Z-map's own registration (lists made on use, cells two radii wide) over a block of dots as
// dense as a Z-map's on a real cast part: cells of about 17 dots a side, which go in four
// squares of four blocks. The grid's heights and statuses are the plain point query's, to the
// last bit, with each tool.
TEST(IofContactPointTest, DenseBlocksGiveThePlainHeightsOnACastPart)
{
    CastPartLists cast;
    if (cast.status == 1)
        GTEST_SKIP() << "occt-misc is not installed";
    ASSERT_EQ(cast.status, 0);
    const double* b = cast.shape.m_box;
    for (const ToolKind& tool : {kToolKinds[0], kToolKinds[1], kToolKinds[2]}) {
        SCOPED_TRACE(tool.name);
        IofContactPoint grid, plain;
        for (IofContactPoint* cp : {&grid, &plain}) {
            ASSERT_EQ(cp->SetTool(2 * tool.diameter, 2 * tool.corner, 0, 0, 0, 0), 0);
            cp->m_pTarget = &cast.shape;
            cp->m_nCellRadii = 2;
        }
        grid.m_bListsOnUse = true;
        for (IofContactPoint* cp : {&grid, &plain})
            ASSERT_EQ(cp->SetTargetFig(b, cast.faces, cast.edges, cast.vertices), 0);
        // Over the middle, where the model has walls, floors and holes.
        constexpr int kDots = 60;
        const double pitch = 2 * tool.diameter / 16.5;
        std::vector<double> xs(kDots), ys(kDots);
        for (int k = 0; k < kDots; ++k) {
            xs[k] = (b[0] + b[3]) / 2 - 30 + pitch * k;
            ys[k] = (b[1] + b[4]) / 2 - 30 + pitch * k;
        }
        std::vector<double> z(xs.size() * ys.size());
        std::vector<int> st(z.size());
        ASSERT_EQ(grid.GetContactGrid(xs.data(), kDots, ys.data(), kDots, z.data(), st.data()), 0);
        int differing = 0, contacts = 0;
        for (int j = 0; j < kDots; ++j)
            for (int i = 0; i < kDots; ++i) {
                IofPoint3d p{xs[i], ys[j], 0};
                const int s = plain.GetContactZPlain(p);
                differing += s != st[j * kDots + i] || (s == 0 && p.z != z[j * kDots + i]); // EXACT
                contacts += s == 0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(contacts, kDots * kDots / 2);
    }
}

// Cell lists made when a point query first reads a cell are those of the filing, a later
// filing's too; there a face lies only in the cells where its contact point can lie in it, so
// in fewer than the eager registration's. The grid queries, which read the filing itself, and
// the point queries give the eager registration's heights, to the last bit. Another tool finds
// the cells empty rather than faces filed for the first.
TEST(IofContactPointTest, ListsMadeOnUseAreTheFilingsOwn)
{
    CastPartLists cast;
    if (cast.status == 1)
        GTEST_SKIP() << "occt-misc is not installed";
    ASSERT_EQ(cast.status, 0);
    IofFaceList *half = nullptr, *halfTail = nullptr;
    int count = 0;
    IofFigListForEach(cast.faces, [&](IofFace* f) {
        if (count++ % 2 == 0)
            IofFigListAppend(half, halfTail, f);
    });
    const double* b = cast.shape.m_box;
    for (const ToolKind& tool : {kToolKinds[0], kToolKinds[1], kToolKinds[2]}) {
        SCOPED_TRACE(tool.name);
        IofContactPoint eager, onUse;
        for (IofContactPoint* cp : {&eager, &onUse}) {
            ASSERT_EQ(cp->SetTool(2 * tool.diameter, 2 * tool.corner, 0, 0, 0, 0), 0);
            cp->m_pTarget = &cast.shape;
            cp->m_nThreads = 8;
            cp->m_nCellRadii = 2;
        }
        onUse.m_bListsOnUse = true;
        // The whole model, then half its faces without edges or vertices: the second filing's
        // lists replace the first's, made or not.
        for (const IofFaceList* list :
             {static_cast<const IofFaceList*>(cast.faces), static_cast<const IofFaceList*>(half)}) {
            const bool whole = list == cast.faces;
            for (IofContactPoint* cp : {&eager, &onUse})
                ASSERT_EQ(cp->SetTargetFig(b, list, whole ? cast.edges : nullptr, whole ? cast.vertices : nullptr), 0);
            // A block of dots over the middle, then points of one row of cells.
            constexpr int kDots = 40;
            std::vector<double> xs(kDots), ys(kDots);
            for (int k = 0; k < kDots; ++k) {
                xs[k] = b[0] + (b[3] - b[0]) * (0.3 + 0.01 * k);
                ys[k] = b[1] + (b[4] - b[1]) * (0.3 + 0.01 * k);
            }
            expectSameGrid(eager, onUse, xs, ys);
            int differing = 0;
            auto compare = [&](double x, double y) {
                IofPoint3d p{x, y, 0}, q = p;
                differing += eager.GetContactZ(p) != onUse.GetContactZ(q) || p.z != q.z; // EXACT
            };
            for (int i = 0; i < 200 && whole; ++i)
                compare(b[0] + (b[3] - b[0]) * i / 199.0, (b[1] + b[4]) / 2);
            // Points just beyond the block, as a Z-map's borders ask them: the cells of the
            // grid's border answer them.
            for (int i = 0; i < 1000 && whole; ++i)
                for (const double out : {0.36, 1.0}) {
                    const double u = i / 999.0;
                    compare(b[0] + (b[3] - b[0]) * u, b[1] - out);
                    compare(b[0] + (b[3] - b[0]) * u, b[4] + out);
                    compare(b[0] - out, b[1] + (b[4] - b[1]) * u);
                    compare(b[3] + out, b[1] + (b[4] - b[1]) * u);
                }
            EXPECT_EQ(differing, 0);
        }
        // Every cell read once: each made from the last filing.
        for (int j = 0; j < onUse.m_nCellsY; ++j)
            for (int i = 0; i < onUse.m_nCellsX; ++i)
                ASSERT_NE(onUse.CellAt(b[0] + (i + 0.5) * onUse.m_dCellX, b[1] + (j + 0.5) * onUse.m_dCellY), nullptr);
        expectSameCells(eager, onUse, true);
        std::size_t eagerFaces = 0, onUseFaces = 0;
        for (std::size_t c = 0; c < onUse.m_cells.size(); ++c)
            eagerFaces += eager.m_cells[c].faces.size(), onUseFaces += onUse.m_cells[c].faces.size();
        EXPECT_LT(onUseFaces, eagerFaces * 2 / 3);
        ASSERT_EQ(onUse.SetTool(2 * tool.diameter + 1, 2 * tool.corner, 0, 0, 0, 0), 0);
        const double x = (b[0] + b[3]) / 2, y = (b[1] + b[4]) / 2;
        double z = 0;
        int status = 0;
        ASSERT_EQ(onUse.GetContactGrid(&x, 1, &y, 1, &z, &status), 0);
        EXPECT_EQ(status, 1);
    }
    IofFigListFree(half);
}

// A sheet standing within the upright tolerance (its normal's z 0.00009) over a floor, its upper
// edge an open edge of the mesh: the face is left out, and its upper edge and corners must hold
// the tool as the exact drop does, with the floor under it and without. The tool fell to the
// floor (or through an empty shape) where the sheet stands.
TEST(IofContactPointTest, AnUprightSheetHoldsTheToolOnItsOpenEdge)
{
    const double lean = 3.0 * 0.00009;
    const std::vector<double> sheet = {0, -5, 1, 0, 5, 1, lean, 5, 4, 0, -5, 1, lean, 5, 4, lean, -5, 4};
    std::vector<double> floored = {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, -10, 0, 10, 10, 0, -10, 10, 0};
    floored.insert(floored.end(), sheet.begin(), sheet.end());
    struct Tool {
        const char* name;
        double diameter, corner;
    };
    constexpr Tool kTools[] = {{"flat", 6.0, 0.0}, {"ball", 6.0, 3.0}, {"radius", 6.0, 1.0}};
    const std::vector<double>* const shapes[] = {&floored, &sheet};
    for (const std::vector<double>* tris : shapes) {
        SCOPED_TRACE(tris == &sheet ? "the sheet alone" : "over a floor");
        IofTargetShape shape;
        ASSERT_EQ(shape.SetShapeInRange(tris->data(), static_cast<int>(tris->size() / 3)), 0);
        for (const Tool& tool : kTools) {
            SCOPED_TRACE(tool.name);
            IofContactPoint cp;
            ASSERT_EQ(cp.SetTool(tool.diameter, tool.corner, 0, 0, 0, 0), 0);
            bindWhole(cp, shape);
            const double xs[] = {-2.9, -1.0, 0.0001, 0.5, 2.0, 2.9};
            const double ys[] = {-5.5, -4.0, 0.0, 5.2};
            double grid[6 * 4];
            int status[6 * 4];
            ASSERT_EQ(cp.GetContactGrid(xs, 6, ys, 4, grid, status), 0);
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 6; ++i) {
                    const double want =
                        enginetest::dropOnTriangles(*tris, tool.diameter / 2 - tool.corner, tool.corner, xs[i], ys[j]);
                    ASSERT_GT(want, 0.9) << xs[i] << ", " << ys[j];
                    IofPoint3d p{xs[i], ys[j], 0};
                    ASSERT_EQ(cp.GetContactZ(p), 0) << xs[i] << ", " << ys[j];
                    EXPECT_NEAR(p.z, want, 1e-9) << xs[i] << ", " << ys[j];
                    EXPECT_EQ(status[j * 6 + i], 0) << xs[i] << ", " << ys[j];
                    EXPECT_NEAR(grid[j * 6 + i], want, 1e-9) << xs[i] << ", " << ys[j];
                }
        }
    }
}
