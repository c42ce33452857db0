// Finishing jobs on real models nobody here modelled, each judged by an exact check of its own
// (the tool dropped on every triangle every 0.05 mm of every move): a dense terrain height
// field and a large mechanical part, scan and contour passes, ball 6, pitch 0.5, tolerance
// 0.001 (read as 0.003). Every pass keeps within twice the tolerance and 0.002 of the surface
// both ways where it is no steeper than 60 degrees, and no move goes further into the model.
#include "core/strategy/TAVCLFinishCP.h"

#include "core/engine/tests/TerrainModel.h"
#include "core/strategy/tests/CastPartJob.h"
#include "core/strategy/tests/ExactPathCheck.h"
#include "core/strategy/tests/RealModels.h"
#include "core/strategy/tests/RotaryScanTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

namespace {

using rotarytest::Scratch;

constexpr double kBandMm = 2 * 0.003 + 0.002;

struct RealJob {
    const char* name;
    const char* file;
    std::function<bool(TAVTriModel&)> load;
};

/// A tool of diameter 6 and its corner radius, over the cutting box in X and Y when `region` is
/// given (otherwise the model's outline grown by the tool), judged on `judged` samples at least.
struct JobScope {
    double cornerMm = 3.0;
    const TPMBox3D* region = nullptr;
    int judged = 100000;
};

/// The job's patterns `types` judged with the band for the link file's tolerance
/// `toleranceMm` (0.001 is read as 0.003).
void judgeFinishing(const RealJob& job, std::initializer_list<int> types = {0, 1}, double toleranceMm = 0.001,
                    const JobScope& scope = {})
{
    const double band = toleranceMm == 0.001 ? kBandMm : 2 * toleranceMm + 0.002; // EXACT: the value read as 0.003
    if (!std::filesystem::exists(job.file))
        GTEST_SKIP() << job.file << " is not installed";
    TAVTriModel model;
    ASSERT_TRUE(job.load(model));
    const TPMBox3D box = model.GetBox3D();
    const std::vector<double> tris = realmodels::triangles(model);
    const enginetest::TriangleCells cells(tris, 3.0, 1.0);
    // The cutting box: the model's outline grown by the tool, from above it to below it.
    const TPMBox3D outline = scope.region ? *scope.region
                                          : TPMBox3D(TPMVec3D(box.min.x - 3.0, box.min.y - 3.0, 0.0),
                                                     TPMVec3D(box.max.x + 3.0, box.max.y + 3.0, 0.0));
    const TPMBox3D area(TPMVec3D(outline.min.x, outline.min.y, box.min.z - 1.0),
                        TPMVec3D(outline.max.x, outline.max.y, box.max.z + 1.0));
    Scratch scratch;
    ASSERT_TRUE(model.WriteModel(scratch.file("CalcModel.mdl").c_str()));
    for (const int type : types) {
        SCOPED_TRACE(std::string(job.name) + (type == 0   ? ", contours"
                                              : type == 1 ? ", scans"
                                                          : ", contours and scans"));
        std::filesystem::remove(scratch.file("finish.ycl"));
        ASSERT_TRUE(writeCastPartScanLinkFile(scratch.file("finish.ylk"), scratch.file("finish.ycl"),
                                              scratch.file("CalcModel.mdl"), area, type, nullptr, toleranceMm,
                                              scope.cornerMm));
        TAVCLFinishCP finishing(scratch.file("finish.ylk").c_str());
        ASSERT_TRUE(finishing.Execute());
        TPMCLPath path;
        ASSERT_TRUE(path.ReadYCLFormat(scratch.file("finish.ycl").c_str()));
        const enginetest::PathJudgement j =
            enginetest::judgePath(path, cells, 3.0 - scope.cornerMm, scope.cornerMm, band, area.min.z + 3.0);
        EXPECT_TRUE(j.ok()) << j;
        EXPECT_GT(j.judged, scope.judged) << j;
    }
}

// Terragen's "realistic terrain", 257 x 257 heights (131 072 triangles) laid out 100 mm square,
// its relief 20 mm high. Contours and scans are a case each: in one case they took up to nine
// and a half minutes under load.
const RealJob kTerrain{"terrain", realmodels::kTerrainTer, [](TAVTriModel& model) {
                           return realmodels::readTerrain(realmodels::kTerrainTer, 100.0, 20.0, model);
                       }};

TEST(FinishingOnRealModels, TerrainContoursKeepTheBand)
{
    judgeFinishing(kTerrain, {0});
}

TEST(FinishingOnRealModels, TerrainScansKeepTheBand)
{
    judgeFinishing(kTerrain, {1});
}

TEST(FinishingOnRealModels, MechanicalPartKeepsTheBand)
{
    // OpenCASCADE's sample motor.
    judgeFinishing(
        {"motor", realmodels::kMotorStl, [](TAVTriModel& model) { return model.ReadSTLModel(realmodels::kMotorStl); }});
}

// matplotlib's sample terrain of the Jacksboro fault as a closed solid (275,000 triangles,
// 201 x 171 x 27 mm), scans at a tolerance of 0.007. The exact points put in over a steep slope
// left chords between them that nothing looked at: one of 0.052 mm bridged the crease at the
// slope's foot and stood 0.0188 over it.
TEST(FinishingOnRealModels, DenseTerrainScansKeepTheBandAtSlopeFeet)
{
    judgeFinishing({"jacksboro", enginetest::kTerrainArchive,
                    [](TAVTriModel& model) {
                        const std::vector<double> t = enginetest::terrainTriangles(0, 0, 344, 403, 0.5, 0.03, 2.0);
                        TAVTriSurface surface;
                        for (std::size_t k = 0; k + 9 <= t.size(); k += 9)
                            surface.AddTriangle(TPMVec3D(t[k], t[k + 1], t[k + 2]),
                                                TPMVec3D(t[k + 3], t[k + 4], t[k + 5]),
                                                TPMVec3D(t[k + 6], t[k + 7], t[k + 8]));
                        model.AddTriSurface(std::move(surface));
                        return !t.empty();
                    }},
                   {1}, 0.007);
}

// OpenCASCADE's propeller (7,375 triangles, 950 mm across) scaled to 100 mm, its lowest corner
// at the origin, scanned with corner-radius tools over small regions of its blades. A corner's
// tool-centre surface is rounder than a ball's: the scan's hold let through a chord of 0.12 mm
// across a crease whose one side bends on its way down (standing 0.0102 over it with R1,
// 0.0107 with R0.5), and one of 0.24 mm over a blade's rounded edge that went 0.0096 under it
// with R0.5.
const RealJob kPropeller{"propeller", "/usr/share/opencascade/data/stl/propeller.stl", [](TAVTriModel& model) {
                             TAVTriModel file;
                             if (!file.ReadSTLModel("/usr/share/opencascade/data/stl/propeller.stl"))
                                 return false;
                             const TPMVec3D low = file.GetBox3D().min;
                             const std::vector<double> t = realmodels::triangles(file);
                             const auto at = [&](std::size_t k) {
                                 return TPMVec3D(t[k] - low.x, t[k + 1] - low.y, t[k + 2] - low.z) * (100.0 / 950.0);
                             };
                             TAVTriSurface surface;
                             for (std::size_t k = 0; k + 9 <= t.size(); k += 9)
                                 surface.AddTriangle(at(k), at(k + 3), at(k + 6));
                             model.AddTriSurface(std::move(surface));
                             return !t.empty();
                         }};

TEST(FinishingOnRealModels, CornerRadiusScansOnAPropellerKeepTheBand)
{
    struct Case {
        double cornerMm, x0, y0, x1, y1;
    };
    for (const Case& c :
         {Case{1.0, 50.0, 64.0, 60.0, 68.0}, Case{0.5, 40.0, 31.5, 50.0, 35.5}, Case{0.5, -3.0, 48.0, 5.0, 52.0}}) {
        SCOPED_TRACE("corner radius " + std::to_string(c.cornerMm));
        const TPMBox3D region(TPMVec3D(c.x0, c.y0, 0.0), TPMVec3D(c.x1, c.y1, 0.0));
        judgeFinishing(kPropeller, {1}, 0.001, {c.cornerMm, &region, 1000});
    }
}

// The job document's contour method (contours where the surface is steeper than 20 degrees,
// scans elsewhere), whose contours come from the contour-line engine, on OpenCASCADE's sample
// shapes sh2 and sh1 (7,196 and 3,290 triangles). The engine's contours were held off the
// surface only, as the roughing's are, and thinned again after it: at sh1's inner corners they
// stood up to 0.016 off it.
TEST(FinishingOnRealModels, ContourMethodOnCastShapesKeepsTheBand)
{
    for (const char* const stl : {"/usr/share/opencascade/data/stl/sh2.stl", "/usr/share/opencascade/data/stl/sh1.stl"})
        judgeFinishing({stl, stl, [stl](TAVTriModel& model) { return model.ReadSTLModel(stl); }}, {3});
}

// Every finishing pattern with the tapered tools the window offers, pointed tips included (the
// built-in V-bit, "コニカル 3mm 30°", has no tip at all), on a quarter of OpenCASCADE's bearing
// housing, judged with the real cone dropped on every triangle. The tool-centre kernel took no
// tip narrower than 0.05 and a pointed tool made no path: "finishing: the contour-line run of
// area 0 failed". One cone and pattern (0 contours, 1 scans, 2 both, 3 the job's contour method)
// a case, so that each stays well within the test's time under load.
struct Cone {
    double tipDia, topDia, halfAngleDeg;
};
constexpr Cone kVBit{0.0, 3.0, 15.0};
constexpr Cone kNarrowestTip{0.05, 6.0, 30.0};

void patternFinishesWith(const Cone& c, int type, int judged = 10000)
{
    const char* const kBearing = "/usr/share/opencascade/data/stl/bearing.stl";
    if (!std::filesystem::exists(kBearing))
        GTEST_SKIP() << kBearing << " is not installed";
    TAVTriModel model;
    ASSERT_TRUE(model.ReadSTLModel(kBearing));
    const TPMBox3D box = model.GetBox3D();
    const std::vector<double> tris = realmodels::triangles(model);
    // A quarter of the housing: a bore's rim, a bolt hole and the flange.
    const TPMBox3D area(TPMVec3D(box.min.x, box.min.y, box.min.z - 1.0),
                        TPMVec3D(box.min.x + 0.5 * (box.max.x - box.min.x), box.min.y + 0.5 * (box.max.y - box.min.y),
                                 box.max.z + 1.0));
    Scratch scratch;
    ASSERT_TRUE(model.WriteModel(scratch.file("CalcModel.mdl").c_str()));
    PmToolTaper taper;
    taper.Set(c.tipDia / 2, c.topDia / 2, c.halfAngleDeg, /*valueIsAngle=*/true);
    const enginetest::TaperedTool cone(c.tipDia / 2, 0.0, c.halfAngleDeg / 180 * M_PI, taper.length);
    const enginetest::TriangleCells cells(tris, cone.reach(), 1.0);
    ASSERT_TRUE(writeCastPartScanLinkFile(scratch.file("finish.ylk"), scratch.file("finish.ycl"),
                                          scratch.file("CalcModel.mdl"), area, type, &taper));
    TAVCLFinishCP finishing(scratch.file("finish.ylk").c_str());
    ASSERT_TRUE(finishing.Execute());
    TPMCLPath path;
    ASSERT_TRUE(path.ReadYCLFormat(scratch.file("finish.ycl").c_str()));
    const enginetest::PathJudgement j = enginetest::judgePath(path, cells, cone, kBandMm, area.min.z);
    EXPECT_TRUE(j.ok()) << j;
    EXPECT_GT(j.judged, judged) << j;
}

// A conical tool (the built-in cone: tip 1 mm, 0.3 rad, 6 mm at its top) on OpenCASCADE's bearing
// housing, scans, judged with the cone dropped on every triangle: its bores and bolt holes are
// steeper than the cone, and there the cone's side and rim touch first.
TEST(FinishingOnRealModels, ConicalToolOnABearingHousingKeepsTheBand)
{
    patternFinishesWith(Cone{1.0, 6.0, 0.3 / M_PI * 180}, 1, 50000);
}

TEST(FinishingOnRealModels, ContoursFinishWithTheVBit)
{
    patternFinishesWith(kVBit, 0);
}

TEST(FinishingOnRealModels, ScansFinishWithTheVBit)
{
    patternFinishesWith(kVBit, 1);
}

TEST(FinishingOnRealModels, ContoursAndScansFinishWithTheVBit)
{
    patternFinishesWith(kVBit, 2);
}

TEST(FinishingOnRealModels, TheContourMethodFinishesWithTheVBit)
{
    patternFinishesWith(kVBit, 3);
}

TEST(FinishingOnRealModels, ContoursFinishWithTheNarrowestTip)
{
    patternFinishesWith(kNarrowestTip, 0);
}

TEST(FinishingOnRealModels, ScansFinishWithTheNarrowestTip)
{
    patternFinishesWith(kNarrowestTip, 1);
}

TEST(FinishingOnRealModels, ContoursAndScansFinishWithTheNarrowestTip)
{
    patternFinishesWith(kNarrowestTip, 2);
}

TEST(FinishingOnRealModels, TheContourMethodFinishesWithTheNarrowestTip)
{
    patternFinishesWith(kNarrowestTip, 3);
}

} // namespace
