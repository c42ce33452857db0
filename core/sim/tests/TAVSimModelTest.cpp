// The simulated stock end to end: the 3-axis height-map blank and cut, the view model file,
// the data part, and the failure paths of the index cut.
#include "core/sim/TAVSimModel.h"

#include "core/job/TAVProcess.h"
#include "core/sim/Op5Sol5N.h"
#include "core/sim/tests/SimTestFiles.h"
#include "math/TPMCLPath.h"
#include "math/TPMZMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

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
    EXPECT_NEAR(map->GetOx(), -0.05, 1e-9);
    EXPECT_FLOAT_EQ(map->GetZ(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(map->GetZ(10, 10), 20.0f);

    TAVProcess process;
    model.SetProcessInfo(&process);
    const TPMCLPath path = flatLineAtY30();
    ASSERT_TRUE(model.CuttingMdl(&path));
    for (int i = 20; i < map->GetNi() - 20; i += 97) {
        for (int j = 1; j + 1 < map->GetNj(); ++j) {
            const double dy = std::fabs(map->GetY(j) - 30.0);
            if (dy < 2.95) {
                ASSERT_FLOAT_EQ(map->GetZ(i, j), 10.0f) << i << "," << j;
            } else if (dy > 3.05) {
                ASSERT_FLOAT_EQ(map->GetZ(i, j), 20.0f) << i << "," << j;
            }
        }
    }
}

TEST(TAVSimModelZMap, ThreadCountDoesNotChangeTheResult)
{
    TPMCLPath path;
    path.SetToolDia(3.0);
    path.SetToolConerR(1.5);
    TPMCLPathElm elm;
    elm.SetElmMode(550);
    for (int k = 0; k < 200; ++k) elm.AddPoint(5 + 0.45 * k, 5 + 50 * std::fabs(std::sin(k * 0.1)), 12 + 3 * std::cos(k * 0.3));
    path.AddElm(elm);
    TAVProcess process;
    std::vector<float> results[2];
    for (int t : {1, 4}) {
        TAVSimModel model(3);
        model.SetCuttingThreads(t);
        ASSERT_TRUE(model.InitalBase3AxisModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(100, 60, 20))));
        model.SetProcessInfo(&process);
        ASSERT_TRUE(model.CuttingMdl(&path));
        TPMZMap* map = model.GetZMap();
        for (int i = 0; i < map->GetNi(); i += 7)
            for (int j = 0; j < map->GetNj(); j += 7) results[t == 1 ? 0 : 1].push_back(map->GetZ(i, j));
    }
    EXPECT_EQ(results[0], results[1]);
}

TEST(TAVSimModelViewFile, RoundTripKeepsSurfacesAndPolylinesInOrder)
{
    SimTempFolder dir;
    TAVSimModel model(5);
    model.SetTargetDirName(dir.path().string());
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
    ASSERT_TRUE(back.ReadViewModel(dir.file("view.tsm")));
    ASSERT_EQ(back.GetViewTriModel().GetSurfaceNumber(), 2);
    EXPECT_EQ(back.GetViewTriModel().GetSurface(1).GetTriangle(0).V2.z, 1.0);
    ASSERT_EQ(back.GetWireLines().GetElmNumber(), 2);
    EXPECT_EQ(back.GetWireLines().GetElm(1).GetPoint(0).x, 1.0);

    TAVSimModel empty(5);
    empty.SetTargetDirName(dir.path().string());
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
    auto header = [](std::int32_t tag, std::int32_t version) {
        Bytes b;
        b.i32(tag).i32(17);
        for (char c : std::string("FormatTAVSimModel")) b.u8(std::uint8_t(c));
        b.i32(9999).i32(version);
        return b;
    };
    Bytes truncated = header(0, 100);
    truncated.i32(999).i32(500).i32(1000).i32(1).i32(1001);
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
    TAVProcess process;
    const TPMCLPath path = flatLineAtY30();
    ASSERT_TRUE(path.WriteYCLFormat(dir.file("p.ycl").c_str()));
    process.SetYCLFileName(dir.file("p.ycl"));
    ASSERT_TRUE(process.ReadCLPath());
    model.SetProcessInfo(&process);
    EXPECT_FALSE(model.CuttingMdl(nullptr));
    EXPECT_DOUBLE_EQ(model.GetIndexSolid()->GetVolume(), before);
    EXPECT_TRUE(std::filesystem::exists(dir.file("InitMdl.ys5")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("InitRotMdl.ys3")));
}
