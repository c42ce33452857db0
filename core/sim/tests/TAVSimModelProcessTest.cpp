// The simulated stock with its child programs: the rotary cut through tavdiravuR, the index cut
// through tavdiravu5, and a cancel while a slow stand-in of the index optimiser runs.
#include "core/sim/TAVSimModel.h"

#include "core/TAVCAMCommon.h"
#include "core/sim/tests/SimTestFiles.h"
#include "math/TPMCLPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <cmath>
#include <numbers>
#include <set>
#include <thread>

namespace {

/// A flat 2 mm tool at H = 10 along X from 8 to 12, one pass every `stepDeg` degrees around the
/// axis, each entered and left radially from H = 20, outside the stock.
TPMCLPath rotaryPasses(double stepDeg)
{
    TPMCLPath path;
    path.SetTAVCuttingType(2);
    path.SetToolDia(2.0);
    path.SetToolConerR(0.0);
    path.SetFromPoint(8.0, 20.0, 0.0);
    TPMVec3D last(8.0, 20.0, 0.0);
    auto add = [&](int code, double x, double h, double a) {
        TPMCLPathElm elm;
        elm.SetElmMode(code);
        elm.AddPoint(last);
        last = TPMVec3D(x, h, a);
        elm.AddPoint(last);
        path.AddElm(elm);
    };
    for (double deg = 0; deg < 360.0; deg += stepDeg) {
        const double a = deg * std::numbers::pi / 180.0;
        add(500, 8.0, 20.0, a);
        add(410, 8.0, 10.0, a);
        add(550, 12.0, 10.0, a);
        add(451, 12.0, 20.0, a);
        add(500, 8.0, 20.0, a);
    }
    return path;
}

void loadPath(SimTestProcess& process, const TPMCLPath& path, const SimTempFolder& dir)
{
    ASSERT_TRUE(path.WriteYCLFormat(dir.file("p.ycl").c_str()));
    process.SetYCLFileName(dir.file("p.ycl"));
    ASSERT_TRUE(process.ReadCLPath());
}

} // namespace

TEST(TAVSimModelRotary, CylinderScannedAtRadius10EndsAtRadius10WherePathPassed)
{
    SimTempFolder dir;
    TAVSimModel model(4);
    model.SetTargetDirName(dir.path().string());
    model.SetMdlMaxR(15.0);
    ASSERT_TRUE(model.NeoInitalBase4AxisModel(TPMBox3D(TPMVec3D(0, -15, -15), TPMVec3D(20, 15, 15)), 15.0));
    ASSERT_EQ(model.GetCylGroup().size(), 5u);

    // One pass every 4 degrees (at H = 10 the tool is 11 degrees wide, so the passes overlap).
    const TPMCLPath path = rotaryPasses(4.0);
    SimTestProcess process;
    model.SetProcessInfo(&process);
    ASSERT_TRUE(model.CuttingMdl(&path));

    const Op5Sol4& shell = *model.GetCylGroup()[3].solid; // radii 9 .. 12
    const Op5Sol4& outer = *model.GetCylGroup()[4].solid; // radii 12 .. 15
    int checked = 0;
    for (int col = 0; col < shell.header.cols; ++col) {
        const double x = shell.cellX(col);
        for (int row = 0; row < shell.header.rows; row += 7) {
            if (x > 8.5 && x < 11.5) {
                EXPECT_NEAR(shell.GetTop(col, row), 10.0, 0.01) << col << "," << row;
                EXPECT_EQ(outer.codeAt(col, row), 0);
                ++checked;
            } else if (x < 6.5 || x > 13.5) {
                EXPECT_FLOAT_EQ(shell.GetTop(col, row), 12.0f);
            }
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_FALSE(std::filesystem::exists(dir.file("sol.ycl")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("in.ys4")));
}

TEST(TAVSimModelRotary, TheProgressMovesWithinEachShellsRun)
{
    // Each shell's run of the cutter lasts long enough (a few of the stock's 100 ms looks) to
    // report on its way: a pass every 0.25 degrees.
    SimTempFolder dir;
    TAVSimModel model(4);
    model.SetTargetDirName(dir.path().string());
    model.SetMdlMaxR(15.0);
    ASSERT_TRUE(model.NeoInitalBase4AxisModel(TPMBox3D(TPMVec3D(0, -15, -15), TPMVec3D(20, 15, 15)), 15.0));
    const TPMCLPath path = rotaryPasses(0.25);
    SimTestProcess process;
    model.SetProcessInfo(&process);
    std::atomic<bool> ended{false};
    bool cut = false;
    std::thread worker([&] {
        cut = model.CuttingMdl(&path);
        ended = true;
    });
    // The runs start at the shells' bounds (k of 6 shells); every other value was reported
    // from inside a run.
    const double runs = double(model.GetCylGroup().size() + 1);
    std::set<int> inside;
    while (!ended) {
        const double ratio = TAVSimModel::GetCalcProgressRatio();
        const double scaled = ratio * runs;
        if (std::fabs(scaled - std::round(scaled)) > 1e-9)
            inside.insert(int(std::lround(ratio * 1000.0)));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    EXPECT_TRUE(cut);
    EXPECT_GE(inside.size(), 3u) << "the bar moves inside the runs, not only between them";
}

TEST(TAVSimModelIndex, SlotCutByTheOptimiserIsAsWideAsTheTool)
{
    // A D3 flat end along y = 10 at z 5 through a 40 x 20 x 10 block, cut by tavdiravu5 beside
    // the test program.
    SimTempFolder dir;
    TAVSimModel model(5);
    model.SetTargetDirName(dir.path().string());
    ASSERT_TRUE(model.InitalBaseIndexModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(40, 20, 10))));
    SimTestProcess process;
    TPMCLPath path;
    path.SetToolDia(3.0);
    path.SetFromPoint(-5, 10, 5); // the path starts beside the block, at the slot's depth
    TPMCLPathElm elm;
    elm.SetElmMode(550);
    elm.AddPoint(-5, 10, 5);
    elm.AddPoint(45, 10, 5);
    path.AddElm(elm);
    loadPath(process, path, dir);
    {
        std::ofstream ylk(dir.file("job.ylk"));
        ylk << "SECTION TOOL\nOPT_TOOL_DIAM 3\nOPT_TOOL_RADI 0\nTOOL_EDGE_LENG 20\nTOOL_LENGTH 50\nENDSECTION\n";
    }
    process.SetYlkFileName(dir.file("job.ylk"));
    model.SetProcessInfo(&process);
    ASSERT_TRUE(model.CuttingMdl(&path));

    const Op5Sol5N& solid = *model.GetIndexSolid();
    int inside = 0, outside = 0;
    for (int row = 0; row < solid.header.rows; ++row) {
        const double y = solid.cellY(row);
        if (y < 1.0 || y > 19.0)
            continue; // the block's rim and the grid's margin
        for (int col = 0; col < solid.header.cols; col += 5) {
            if (solid.cellX(col) < 5.0 || solid.cellX(col) > 35.0)
                continue;
            // The highest point of the cell's column, whichever end of its list holds it.
            const float top = std::max(solid.GetTop(col, row), solid.GetBottom(col, row));
            if (std::fabs(y - 10.0) < 1.3) {
                EXPECT_NEAR(top, 5.0, 0.2) << col << "," << row;
                ++inside;
            } else if (std::fabs(y - 10.0) > 1.7) {
                EXPECT_NEAR(top, 10.0, 0.2) << col << "," << row;
                ++outside;
            }
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_GT(outside, 20);
}

TEST(TAVSimModelIndex, CancelWhileTheOptimiserRunsEndsItAndKeepsTheWorkFiles)
{
    SimTempFolder dir;
    TAVSimModel model(5);
    model.SetTargetDirName(dir.path().string());
    model.SetProgramFolder(SLOW_OPTIMISER_FOLDER);
    ASSERT_TRUE(model.InitalBaseIndexModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(40, 20, 10))));
    const double before = model.GetIndexSolid()->GetVolume();
    SimTestProcess process;
    TPMCLPath path;
    path.SetToolDia(3.0);
    TPMCLPathElm elm;
    elm.SetElmMode(550);
    elm.AddPoint(0, 10, 5);
    elm.AddPoint(40, 10, 5);
    path.AddElm(elm);
    loadPath(process, path, dir);
    model.SetProcessInfo(&process);

    const auto start = std::chrono::steady_clock::now();
    // Cancel once the optimiser runs: its input, the turned solid, is written just before it
    // starts (a slow build may take longer than any fixed delay to get there).
    const std::filesystem::path optimiserInput = dir.file("InitRotMdl.ys3");
    std::thread canceller([optimiserInput] {
        for (int waited = 0; waited < 200 && !std::filesystem::exists(optimiserInput); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        TAVCAMCommon::ExecuteCancel();
    });
    const bool result = model.CuttingMdl(nullptr);
    canceller.join();
    EXPECT_FALSE(result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25)); // child ended
    EXPECT_FALSE(TAVCAMCommon::CheckExecuteCancelMode());                          // flag cleared
    EXPECT_TRUE(std::filesystem::exists(dir.file("InitMdl.ys5")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("InitRotMdl.ys3")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Opt.ycl")));
    EXPECT_DOUBLE_EQ(model.GetIndexSolid()->GetVolume(), before);
}
