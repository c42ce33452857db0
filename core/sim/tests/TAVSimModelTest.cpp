// The simulated stock end to end: the 3-axis height-map blank and cut, the view model file,
// the data part, and the failure paths of the index cut.
#include "core/sim/TAVSimModel.h"

#include "core/sim/Op5Sol5N.h"
#include "core/sim/tests/SimTestFiles.h"
#include "math/TPMCLPath.h"
#include "math/TPMZMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One straight cut with a 6 mm flat tool at z 10. Its ends lie 10 mm beyond a 100 mm long block,
// so the groove has the same section over the whole length: radius 3 about y 30 gives y 27 to 33.
TPMCLPath flatLineAtY30()
{
    TPMCLPath path;
    path.SetToolDia(6.0);
    path.SetToolConerR(0.0);
    TPMCLPathElm elm;
    elm.SetElmMode(550);
    elm.AddPoint(-10.0, 30.0, 10.0);
    elm.AddPoint(110.0, 30.0, 10.0);
    path.AddElm(elm);
    return path;
}

} // namespace

TEST(TAVSimModelZMap, BlockGetsPitch005AndAFlatCutLeavesAGroove)
{
    TAVSimModel model(3);
    ASSERT_TRUE(model.InitalBase3AxisModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(100, 60, 20))));
    TPMZMap* map = model.GetZMap();
    ASSERT_NE(map, nullptr);
    EXPECT_NEAR(map->GetDx(), 0.05, 1e-12);
    // The grid starts one pitch outside the box, so node i stands at x = -0.05 + 0.05 i. Node 0
    // belongs to the ring at height 0, while node 10 stands at x 0.45 on the block.
    EXPECT_NEAR(map->GetOx(), -0.05, 1e-9);
    EXPECT_FLOAT_EQ(map->GetZ(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(map->GetZ(10, 10), 20.0f);
    // The ring at the bottom lies one pitch outside the box on every side, the last nodes too.
    ASSERT_EQ(map->GetNi(), 2003);
    // 60 / 0.05 gives 1200 steps and so 1201 nodes on the block, plus one ring node at each end:
    // 1203. The 2003 nodes along X follow from 100 mm in the same way.
    ASSERT_EQ(map->GetNj(), 1203);
    EXPECT_NEAR(map->GetX(map->GetNi() - 1), 100.05, 1e-9);
    EXPECT_NEAR(map->GetY(map->GetNj() - 1), 60.05, 1e-9);
    // Node (2001, 1201) is the box's far corner (100, 60) and still carries the stock's full
    // height; one node further in X the ring begins.
    EXPECT_FLOAT_EQ(map->GetZ(2001, 1201), 20.0f);
    EXPECT_FLOAT_EQ(map->GetZ(2002, 600), 0.0f);

    SimTestProcess process;
    model.SetProcessInfo(&process);
    const TPMCLPath path = flatLineAtY30();
    ASSERT_TRUE(model.CuttingMdl(&path));
    for (int i = 20; i < map->GetNi() - 20; i += 97) {
        // The first and last j are ring nodes at height 0, which neither of the expected heights
        // fits, so they are left out.
        for (int j = 1; j + 1 < map->GetNj(); ++j) {
            // The groove's walls stand at a distance of 3 from the line. Nodes within one pitch of
            // a wall, such as y 27 or 33, may fall on either side by rounding and are not judged.
            const double dy = std::fabs(map->GetY(j) - 30.0);
            if (dy < 2.95) {
                ASSERT_FLOAT_EQ(map->GetZ(i, j), 10.0f) << i << "," << j;
            } else if (dy > 3.05) {
                ASSERT_FLOAT_EQ(map->GetZ(i, j), 20.0f) << i << "," << j;
            }
        }
    }
}

/// Raster finishing over a wavy surface: one element per scan line along X, 0.4 apart, each in
/// its vertical plane, climbing and falling at the line ends.
TPMCLPath rasterPath(double dia, double corner)
{
    TPMCLPath path;
    path.SetToolDia(dia);
    path.SetToolConerR(corner);
    for (int k = 0; k <= 75; ++k) {
        const double y = 0.4 * k;
        TPMCLPathElm elm;
        elm.SetElmMode(550);
        // The line starts and ends 2 mm beside the block, more than the radius of either raster
        // tool (1.5 and 1.25), so the tool enters and leaves from the side.
        elm.AddPoint(-2.0, y, 12.0);
        for (int m = 0; m <= 84; ++m) {
            const double x = 0.5 * m;
            elm.AddPoint(x, y, 6.0 + 2.0 * std::sin(x * 0.3) * std::cos(y * 0.2));
        }
        elm.AddPoint(44.0, y, 12.0);
        if (k % 2 == 1)
            elm.Reverse();
        path.AddElm(elm);
    }
    return path;
}

/// Contours at falling levels around the block centre, short moves on closed loops, with a
/// ramp into each level: one element per level.
TPMCLPath contourPath(double dia, double corner)
{
    TPMCLPath path;
    path.SetToolDia(dia);
    path.SetToolConerR(corner);
    for (int level = 0; level < 8; ++level) {
        // The loops widen as they fall: level 0 has radii 6 and 4 at z 14, level 7 has 18.6 and
        // 12.4 at z 7.7.
        const double z = 14.0 - 0.9 * level, rx = 6.0 + 1.8 * level, ry = 4.0 + 1.2 * level;
        TPMCLPathElm elm;
        elm.SetElmMode(550);
        elm.AddPoint(21.0 + rx, 15.0, z + 1.0);
        // m = 360 comes back to the angle of m = 0, which closes the loop. The sin(5 a) term
        // ripples the ellipse, so the direction and length of the short moves keep changing.
        for (int m = 0; m <= 360; ++m) {
            const double a = m * 2.0 * M_PI / 360.0;
            elm.AddPoint(21.0 + rx * std::cos(a), 15.0 + ry * std::sin(a) * (1.0 + 0.1 * std::sin(5 * a)), z);
        }
        path.AddElm(elm);
    }
    return path;
}

TEST(TAVSimModelZMap, EveryThreadSettingGivesTheSameMap)
{
    struct Case {
        const char* name;
        TPMCLPath path;
    };
    // The corner radius selects the tool shape: half the diameter is a ball, 0 a flat end, and 0.5
    // on a 4 mm tool a rounded edge around a flat middle.
    const Case cases[] = {
        {"ball raster", rasterPath(3.0, 1.5)},
        {"ball contour", contourPath(3.0, 1.5)},
        {"flat raster", rasterPath(2.5, 0.0)},
        {"corner radius contour", contourPath(4.0, 0.5)},
    };
    SimTestProcess process;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> first;
        for (int threads : {1, 4, 15, 0}) {
            // Cutting changes the stock, so each setting needs a fresh blank; a reused model would
            // start from the previous run's result.
            TAVSimModel model(3);
            model.SetCuttingThreads(threads);
            ASSERT_TRUE(model.InitalBase3AxisModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(42, 30, 16))));
            model.SetProcessInfo(&process);
            ASSERT_TRUE(model.CuttingMdl(&c.path));
            const TPMZMap* map = model.GetZMap();
            std::vector<float> nodes;
            for (int i = 0; i < map->GetNi(); ++i)
                for (int j = 0; j < map->GetNj(); ++j)
                    nodes.push_back(map->GetZ(i, j));
            // The run with setting 1 comes first and becomes the reference for the other three
            // settings of the same path.
            if (first.empty()) {
                first = nodes;
                // The cut reached the stock: the map is not the blank any more.
                EXPECT_LT(*std::min_element(nodes.begin() + map->GetNj(), nodes.end() - map->GetNj()), 15.0f);
            } else {
                // The comparison is exact for each node, without a tolerance: a difference in the
                // last bit of one height fails the case.
                EXPECT_TRUE(nodes == first) << threads << " threads";
            }
        }
    }
}

TEST(TAVSimModelViewFile, RoundTripKeepsSurfacesAndPolylinesInOrder)
{
    SimTempFolder dir;
    TAVSimModel model(5);
    model.SetTargetDirName(dir.path().string());
    // The index s is built into one coordinate of each surface and polyline, so a swapped order
    // shows up in the values read back and not just in the counts.
    for (int s = 0; s < 2; ++s) {
        TAVTriSurface surface;
        surface.AddTriangle(TPMVec3D(s, 0, 0), TPMVec3D(1, 0, 0), TPMVec3D(0, 1, s));
        model.GetViewTriModel().AddTriSurface(surface);
        TPMPntsLine line;
        line.AddPoint(s, 1, 2);
        line.AddPoint(3, 4, 5);
        model.GetWireLines().AddElm(line);
    }
    ASSERT_TRUE(model.WriteViewModel("view.tsm"));
    EXPECT_TRUE(model.IsWriteViewFile());

    TAVSimModel back(5);
    // Writing took a bare name, placed in the target folder; reading is given the full path, as
    // this model has no target folder set.
    ASSERT_TRUE(back.ReadViewModel(dir.file("view.tsm")));
    ASSERT_EQ(back.GetViewTriModel().GetSurfaceNumber(), 2);
    EXPECT_EQ(back.GetViewTriModel().GetSurface(1).GetTriangle(0).V2.z, 1.0);
    ASSERT_EQ(back.GetWireLines().GetElmNumber(), 2);
    EXPECT_EQ(back.GetWireLines().GetElm(1).GetPoint(0).x, 1.0);

    TAVSimModel empty(5);
    empty.SetTargetDirName(dir.path().string());
    // With neither surfaces nor polylines the write reports false and leaves no file behind.
    EXPECT_FALSE(empty.WriteViewModel("none.tsm"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.tsm")));
}

TEST(TAVSimModelViewFile, BadHeadersAreRefusedAndATruncatedFileKeepsWhatItHolds)
{
    SimTempFolder dir;
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        int surfaces;
    };
    // The name is stored as its length, 17, followed by its characters. Tag 0 with version 100 is
    // the accepted pair; each refused case changes just one of the two.
    auto header = [](std::int32_t tag, std::int32_t version) {
        Bytes b;
        b.i32(tag).i32(17);
        for (char c : std::string("FormatTAVSimModel"))
            b.u8(std::uint8_t(c));
        b.i32(9999).i32(version);
        return b;
    };
    Bytes truncated = header(0, 100);
    truncated.i32(999).i32(500).i32(1000).i32(1).i32(1001);
    // Nine doubles make up the three corners of one triangle, and the file stops right after them.
    // Each is written as two 32-bit halves, the low one first: 1.0 becomes 0 and then 0x3FF00000.
    for (int k = 0; k < 9; ++k) {
        const double v = k;
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        truncated.i32(std::int32_t(u & 0xFFFFFFFF)).i32(std::int32_t(u >> 32));
    }
    Case cases[] = {{"first tag", header(1, 100), false, 0},
                    {"version", header(0, 101), false, 0},
                    {"no end record", truncated, true, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.bytes.save(dir.file("v.tsm"));
        // A new model for each case keeps the surface count of one file out of the next; a refused
        // file must leave the count at 0.
        TAVSimModel model(5);
        EXPECT_EQ(model.ReadViewModel(dir.file("v.tsm")), c.ok);
        EXPECT_EQ(model.GetViewTriModel().GetSurfaceNumber(), c.surfaces);
    }
}

TEST(TAVSimModelIndex, MissingOptimiserOutputFailsAndLeavesTheStock)
{
    SimTempFolder dir;
    TAVSimModel model(5);
    model.SetTargetDirName(dir.path().string());
    model.SetProgramFolder(dir.path().string()); // no optimiser program there
    ASSERT_TRUE(model.InitalBaseIndexModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(40, 20, 10))));
    ASSERT_NE(model.GetIndexSolid(), nullptr);
    const double before = model.GetIndexSolid()->GetVolume();
    EXPECT_GT(before, 0.0);
    SimTestProcess process;
    const TPMCLPath path = flatLineAtY30();
    // The path goes through a file into the process object, because the cut below is called with a
    // null path and can get it only from there.
    ASSERT_TRUE(path.WriteYCLFormat(dir.file("p.ycl").c_str()));
    process.SetYCLFileName(dir.file("p.ycl"));
    ASSERT_TRUE(process.ReadCLPath());
    model.SetProcessInfo(&process);
    EXPECT_FALSE(model.CuttingMdl(nullptr));
    EXPECT_DOUBLE_EQ(model.GetIndexSolid()->GetVolume(), before);
    // The work files written ahead of the optimiser's run stay in the folder after the failure.
    EXPECT_TRUE(std::filesystem::exists(dir.file("InitMdl.ys5")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("InitRotMdl.ys3")));
}

// The stock file of the current mode: true when written or when there is no stock, false when
// the file cannot be made.
TEST(TAVSimModelZMap, WritingTheStockReportsAFailedWrite)
{
    SimTempFolder dir;
    TAVSimModel model(3);
    EXPECT_TRUE(model.WriteModel(dir.file("none.yso"))) << "no stock yet";
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.yso")));
    ASSERT_TRUE(model.InitalBase3AxisModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(10, 6, 2))));
    EXPECT_TRUE(model.WriteModel(dir.file("stock.yso")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("stock.yso")));
    // The stock exists and was just written elsewhere, so this failure comes from the path alone:
    // the folder "missing" is not there and is not created.
    EXPECT_FALSE(model.WriteModel(dir.file("missing/stock.yso")));
}
