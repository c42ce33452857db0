// Fixtures of the rotary scan tests: scratch folders, generated models about the X axis, link
// files of rotary jobs, and a probe that opens the strategies' protected steps.
#pragma once

#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/model/TAVTriModel.h"
#include "math/TPMCLPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <numbers>
#include <random>
#include <string>

namespace rotarytest {

class Scratch {
public:
    Scratch()
    {
        static std::atomic<int> counter{0};
        std::random_device seed;
        path = std::filesystem::temp_directory_path() /
               ("carvona-rotary-" + std::to_string(seed()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

/// A closed surface of revolution about X: radius r(x) from x0 to x1, `around` facets around
/// and `along` along, with flat end caps.
inline TAVTriModel revolvedModel(const std::function<double(double x, double angle)>& radius, double x0, double x1,
                                 int around, int along)
{
    TAVTriSurface surface;
    auto at = [&](int i, int j) {
        const double x = x0 + (x1 - x0) * i / along;
        const double a = 2.0 * std::numbers::pi * j / around;
        const double r = radius(x, a);
        return TPMVec3D(x, r * std::sin(a), r * std::cos(a));
    };
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < around; ++j) {
            surface.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            surface.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    for (int j = 0; j < around; ++j) {
        surface.AddTriangle(TPMVec3D(x0, 0, 0), at(0, j + 1), at(0, j));
        surface.AddTriangle(TPMVec3D(x1, 0, 0), at(along, j), at(along, j + 1));
    }
    TAVTriModel model;
    model.AddTriSurface(surface);
    model.Setting();
    return model;
}

/// The cylinder of radius 10 about X from -20 to 20.
inline TAVTriModel cylinder()
{
    return revolvedModel([](double, double) { return 10.0; }, -20.0, 20.0, 360, 8);
}

/// A rotary job on the model file `model`: ball D 2, pitch 1, heights 15 to 0, angles 0 to 360,
/// X -15 to 15, clearance 20, start point (0, _, 30).
struct Job {
    double toolDia = 2.0, corner = 1.0, stock = 0.0;
    double pitch = 1.0, zPitch = 1.0, zRate = 100.0;
    double startHeight = 15.0, endHeight = 0.0;
    double startAngle = 0.0, endAngle = 360.0;
    double xMin = -15.0, xMax = 15.0;
    double clearance = 20.0, fromX = 0.0, fromZ = 30.0;
    int scanDir = 0, cuttingDir = 1, cuttingPos = 0;
    bool rough = false;
    /// A conical tool when the half angle is above 0: a flat tip of `tipDia` (0 a point) under a
    /// cone to `toolDia` at its top.
    double tipDia = 0.0, halfAngleDeg = 0.0;
};

/// Writes the link file `ylk` of `job` on `model`, its path going to `ycl`.
inline bool writeJob(const std::string& ylk, const std::string& model, const std::string& ycl, const Job& job)
{
    TAVCalc4AxisScanCPInfo record(ylk.c_str());
    if (job.rough)
        record.SetRoughMode();
    record.SetTargetMdlName(model.c_str());
    record.SetYCLFileName(ycl.c_str());
    record.SetToolDia(job.toolDia);
    record.SetToolConerR(job.corner);
    if (job.halfAngleDeg > 0.0)
        record.SetToolTaper(job.tipDia, job.toolDia, job.halfAngleDeg, /*valueIsAngle=*/true);
    record.SetFeed(500.0f, 0);
    record.SetSpindle(12000);
    record.SetMgn(job.stock);
    record.SetXYPitch(job.pitch);
    record.SetZPitch(job.zPitch);
    record.SetCutZRate(job.zRate);
    record.SetClearanceZ(job.clearance);
    record.SetStartHeight(job.startHeight);
    record.SetEndHeight(job.endHeight);
    record.SetStartAngle(job.startAngle);
    record.SetEndAngle(job.endAngle);
    record.SetXMinRange(job.xMin);
    record.SetXMaxRange(job.xMax);
    record.SetScanDir(job.scanDir);
    record.SetCuttingDir(job.cuttingDir);
    record.SetCuttingPos(job.cuttingPos);
    record.SetFromPoint(job.fromX, 0.0, job.fromZ);
    return record.WriteYLK();
}

struct ScanRun {
    bool ok = false;
    TPMCLPath path;
    bool written = false;
    /// The YCL file's bytes, its date left out.
    std::string file;
};

/// Runs the strategy on `job` over `model` in a scratch folder and reads back its YCL file;
/// `threads`, `index` and `reuse` go to SetThreadCount, SetUseStripIndex and
/// SetReuseTurnedHeights.
template <typename Strategy>
ScanRun runJob(const Job& job, const TAVTriModel& model, int threads = 0, bool index = true, bool reuse = true)
{
    Scratch s;
    ScanRun run;
    EXPECT_TRUE(model.WriteModel(s.file("CalcModel.mdl").c_str()));
    EXPECT_TRUE(writeJob(s.file("job.ylk"), s.file("CalcModel.mdl"), s.file("job.ycl"), job));
    Strategy strategy(s.file("job.ylk").c_str());
    strategy.SetThreadCount(threads);
    strategy.SetUseStripIndex(index);
    strategy.SetReuseTurnedHeights(reuse);
    run.ok = strategy.Execute();
    run.written = std::filesystem::exists(s.file("job.ycl"));
    if (run.written) {
        EXPECT_TRUE(run.path.ReadYCLFormat(s.file("job.ycl").c_str()));
        std::ifstream in(s.file("job.ycl"), std::ios::binary);
        run.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The header's "F DATE=" record holds the minute of the run.
        if (const std::size_t date = run.file.find("F DATE="); date != std::string::npos)
            run.file.erase(date, run.file.find('\0', date) - date);
    }
    return run;
}

} // namespace rotarytest
