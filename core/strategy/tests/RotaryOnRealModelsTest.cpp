// Rotary finishing and roughing, along the axis and around it, on real models nobody here
// modelled, judged in 3D along the 4-axis moves (RotaryPathCheck.h): OpenCASCADE's sample
// propeller, its blades turned into fins about the axis, and assimp's Wuson figure lying along
// it. Finishing with a 2 mm ball goes into the model at no sample by more than its bound;
// roughing with a 3 mm ball and 0.3 of stock leaves at least the stock less its bound; their
// command files keep the same bounds but for what the post-processor's thinning and rounding
// take.
#include "core/post/TAVPostQCL.h"
#include "core/strategy/TAVCL4AxisScanCP.h"
#include "core/strategy/TAVCL4AxisScanRoughCP.h"

#include "core/strategy/tests/RotaryPathCheck.h"
#include "core/strategy/tests/RotaryScanTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <regex>
#include <sstream>
#include <string>

namespace {

using rotarytest::Job;

// The bounds of docs/accuracy.md. The command file may come nearer by the post-processor's
// thinning (0.01 in H) and its rounding to steps of 0.01 mm and hundredths of a degree.
constexpr double kFinishBoundMm = 0.005;
constexpr double kRoughBoundMm = 0.02;
constexpr double kCommandFileMm = 0.015;

struct RotaryModel {
    const char* name;
    const char* file;
    /// Places a vertex of the file about the X axis.
    std::function<TPMVec3D(const TPMVec3D&)> place;
};

const RotaryModel kModels[] = {
    // 950 mm across, its hub along z: 38 mm across, the hub along X.
    {"propeller", "/usr/share/opencascade/data/stl/propeller.stl",
     [](const TPMVec3D& v) { return TPMVec3D((v.z + 26.25) * 0.04, v.x * 0.04, v.y * 0.04); }},
    // 3.2 units long along z, standing on y: 39 mm long along X, its middle on the axis, turned
    // by 0.3 rad about it. Its tail is a sheet without thickness in its plane of symmetry, and
    // the tool-centre kernel leaves out faces that stand upright: at the two angles where the
    // sheet stands upright under the tool it is not seen, and those should not be pass angles.
    {"Wuson", "/usr/share/assimp/models/STL/Wuson.stl",
     [](const TPMVec3D& v) {
         const double y = v.x * 12.0, z = (v.y - 0.76) * 12.0, c = std::cos(0.3), s = std::sin(0.3);
         return TPMVec3D(v.z * 12.0, y * c - z * s, y * s + z * c);
     }},
};

// The command file of `path` for a machine of 0.01 mm steps, read back as one run of 4-axis
// points: the moves of its "!ZEX..Z..A.." commands.
TPMCLPath commandFilePath(const TPMCLPath& path, const rotarytest::Scratch& scratch)
{
    const std::string prn = scratch.file("OutPut1.prn");
    TAVPostQCL post(&path, prn.c_str(), 0.01);
    bool startFlag = false;
    post.SetMachineParameter(/*endFlag=*/true, 200.0f / 0.01f, 0.0f, 1000.0f / 60.0f,
                             /*spindleRangeFlag=*/false, 0, 0, startFlag);
    int toolSlot = 0;
    bool returnTool = false;
    TPMVec3D offset(0.0, 0.0, 0.0);
    bool rotaryUnit = true;
    TPMCLPath moves;
    if (!post.Execute(toolSlot, returnTool, offset, rotaryUnit))
        return moves;
    std::ifstream in(prn, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string qcl = text.str();
    const std::regex move(R"(!ZEX(-?\d+)Z(-?\d+)A(-?[0-9.]+);)");
    TPMPntsLine points;
    for (auto it = std::sregex_iterator(qcl.begin(), qcl.end(), move); it != std::sregex_iterator(); ++it)
        points.AddPoint(std::stod((*it)[1]) * 0.01, std::stod((*it)[2]) * 0.01,
                        std::stod((*it)[3]) / 180.0 * std::numbers::pi);
    TPMCLPathElm e;
    e.SetPolyLine(points);
    moves.AddElm(e);
    return moves;
}

bool placedModel(const RotaryModel& m, TAVTriModel& out)
{
    TAVTriModel file;
    if (!file.ReadSTLModel(m.file))
        return false;
    TAVTriSurface surface;
    for (int s = 0; s < file.GetSurfaceNumber(); ++s)
        for (const TPMTriangle& t : file.GetSurface(s).GetTriangles())
            surface.AddTriangle(m.place(t.GetVtx(0)), m.place(t.GetVtx(1)), m.place(t.GetVtx(2)));
    out.AddTriSurface(surface);
    out.Setting();
    return true;
}

// Sets the job's X range to the model's grown by the tool's diameter, and its heights above the
// model's largest radius: start 1 above, clearance 5, the start point 10. The tool must be set.
void fitToModel(const TAVTriModel& model, Job& job)
{
    double rMin = 0.0, rMax = 0.0;
    TAVCL4AxisScanCP::GetModelR(model, rMin, rMax);
    const TPMBox3D box = model.GetBox3D();
    job.xMin = box.min.x - job.toolDia;
    job.xMax = box.max.x + job.toolDia;
    job.startHeight = rMax + 1.0;
    job.clearance = rMax + 5.0;
    job.fromZ = rMax + 10.0;
}

template <typename Strategy> void judgeScans(const RotaryModel& m, Job job, double bound)
{
    if (!std::filesystem::exists(m.file))
        GTEST_SKIP() << m.file << " is not installed";
    TAVTriModel model;
    ASSERT_TRUE(placedModel(m, model));
    fitToModel(model, job);
    const rotarytest::MeshDistance mesh(model, 2.0);
    for (const int dir : {0, 1}) {
        SCOPED_TRACE(std::string(m.name) + (dir == 0 ? ", along the axis" : ", around the axis"));
        job.scanDir = dir;
        const auto started = std::chrono::steady_clock::now();
        const rotarytest::ScanRun run = rotarytest::runJob<Strategy>(job, model);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_TRUE(run.ok);
        ASSERT_TRUE(run.written);
        ASSERT_GT(run.path.GetSize(), 0);
        const rotarytest::RotaryJudgement j = rotarytest::judgeRotaryPath(run.path, mesh, job.corner, job.stock, bound);
        std::printf("%s, %s, %.2f s: %s\n", m.name, dir == 0 ? "along" : "around", seconds,
                    ::testing::PrintToString(j).c_str());
        EXPECT_TRUE(j.ok()) << j;
        EXPECT_GT(j.samples, 20000) << j;
        // The command file moves between the points the post-processor keeps, rounded to the
        // machine's steps and hundredths of a degree.
        const rotarytest::Scratch scratch;
        const TPMCLPath commands = commandFilePath(run.path, scratch);
        ASSERT_GT(commands.GetSize(), 0);
        const rotarytest::RotaryJudgement c =
            rotarytest::judgeRotaryPath(commands, mesh, job.corner, job.stock, bound + kCommandFileMm);
        std::printf("  command file: %s\n", ::testing::PrintToString(c).c_str());
        EXPECT_TRUE(c.ok()) << c;
    }
}

TEST(RotaryOnRealModels, FinishingKeepsOutOfTheModel)
{
    Job job;
    job.toolDia = 2.0;
    job.corner = 1.0;
    job.pitch = 1.0;
    for (const RotaryModel& m : kModels)
        judgeScans<TAVCL4AxisScanCP>(m, job, kFinishBoundMm);
}

TEST(RotaryOnRealModels, RoughingLeavesTheStock)
{
    Job job;
    job.rough = true;
    job.toolDia = 3.0;
    job.corner = 1.5;
    job.stock = 0.3;
    job.pitch = 1.5;
    job.zPitch = 2.0;
    for (const RotaryModel& m : kModels)
        judgeScans<TAVCL4AxisScanRoughCP>(m, job, kRoughBoundMm);
}

// Rotary finishing around the axis with a 6 mm ball on OpenCASCADE's sample shapes sh1 and sh2
// (3,290 and 7,196 triangles, 0.3 of their size, their middles on the axis): the links between
// passes follow the surface's profile along X at the first and the last angle, and over a face
// square to the axis that profile fell the face's height within 0.01 across, cutting the face's
// rounded edge: 0.0087 and 0.0088 into the model (73 and 65 samples beyond the bound).
TEST(RotaryOnRealModels, LinksAroundTheAxisKeepOutOfCastShapes)
{
    struct Shape {
        const char* file;
        TPMVec3D middle;
    };
    const Shape shapes[] = {{"/usr/share/opencascade/data/stl/sh1.stl", TPMVec3D(176.0, 0.0, -112.5)},
                            {"/usr/share/opencascade/data/stl/sh2.stl", TPMVec3D(-107.0, -20.0, -30.0)}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.file);
        if (!std::filesystem::exists(shape.file))
            GTEST_SKIP() << shape.file << " is not installed";
        const TPMVec3D middle = shape.middle;
        const RotaryModel m{shape.file, shape.file, [middle](const TPMVec3D& v) { return (v - middle) * 0.3; }};
        TAVTriModel model;
        ASSERT_TRUE(placedModel(m, model));
        Job job;
        job.toolDia = 6.0;
        job.corner = 3.0;
        job.scanDir = 1;
        fitToModel(model, job);
        const rotarytest::ScanRun run = rotarytest::runJob<TAVCL4AxisScanCP>(job, model);
        ASSERT_TRUE(run.ok);
        ASSERT_TRUE(run.written);
        const rotarytest::RotaryJudgement j = rotarytest::judgeRotaryPath(
            run.path, rotarytest::MeshDistance(model, 2.0), job.corner, 0.0, kFinishBoundMm);
        EXPECT_TRUE(j.ok()) << j;
        EXPECT_GT(j.samples, 50000) << j;
    }
}

// Rotary finishing and roughing with the conical tools the window offers, pointed tips included
// (the built-in V-bit "コニカル 3mm 30°" has none), both ways on the propeller, judged with the
// real cone dropped on the model turned by each sample's angle. A tip narrower than the
// tool-centre kernel took refused the tool, and the scans failed.
namespace {

struct Cone {
    const char* name;
    double tipDia, topDia, halfAngleDeg;
};
constexpr Cone kVBit{"the built-in V-bit", 0.0, 3.0, 15.0};
constexpr Cone kNarrowTip{"a user's cone of the narrowest tip", 0.05, 6.0, 30.0};

// One cone, finishing or roughing, along (0) or around (1) the axis: a case a cone, a kind and
// a way, so that each stays within the test's time under load.
void judgeCone(const Cone& c, bool rough, int dir)
{
    const RotaryModel& m = kModels[0];
    if (!std::filesystem::exists(m.file))
        GTEST_SKIP() << m.file << " is not installed";
    TAVTriModel model;
    ASSERT_TRUE(placedModel(m, model));
    const rotarytest::TurnedDrop turned(model, 1.0, c.topDia / 2 + 1.0);
    {
        SCOPED_TRACE(std::string(c.name) + (rough ? ", roughing" : ", finishing") +
                     (dir == 0 ? ", along the axis" : ", around the axis"));
        Job job;
        job.rough = rough;
        job.toolDia = c.topDia;
        job.corner = 0.0;
        job.tipDia = c.tipDia;
        job.halfAngleDeg = c.halfAngleDeg;
        job.stock = rough ? 0.3 : 0.0;
        // Passes 2 apart: each is judged all along, and the faults shown lie on any of them.
        job.pitch = 2.0;
        job.zPitch = 2.0;
        job.scanDir = dir;
        fitToModel(model, job);
        const rotarytest::ScanRun run = rough ? rotarytest::runJob<TAVCL4AxisScanRoughCP>(job, model)
                                              : rotarytest::runJob<TAVCL4AxisScanCP>(job, model);
        ASSERT_TRUE(run.ok);
        ASSERT_TRUE(run.written);
        ASSERT_GT(run.path.GetSize(), 0);
        const double a = c.halfAngleDeg / 180 * std::numbers::pi;
        const enginetest::TaperedTool cone(c.tipDia / 2, 0.0, a, (c.topDia - c.tipDia) / 2 / std::tan(a));
        const rotarytest::RotaryJudgement j =
            rotarytest::judgeRotaryConePath(run.path, turned, cone, job.stock, rough ? kRoughBoundMm : kFinishBoundMm);
        std::printf("%s: %s\n", ::testing::PrintToString(j).c_str(),
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        EXPECT_TRUE(j.ok()) << j;
        EXPECT_GT(j.samples, 10000) << j;
    }
}

} // namespace

// The judges' indexes measure as every triangle of the model does: the turned model's (slabs of
// X, sectors of the angle, highest triangles first) drops pointed and flat-tipped cones, grown
// and shrunk, and the flat end anywhere along and around both models, sector borders and whole
// turns included; the mesh's grid (cells and triangles passed over by their boxes) finds the
// distance of points in and around them.
TEST(RotaryOnRealModels, TheJudgesIndexesMeasureAsEveryTriangleDoes)
{
    const double a15 = 15.0 / 180 * std::numbers::pi, a30 = 30.0 / 180 * std::numbers::pi;
    const enginetest::TaperedTool tools[] = {
        {0.0, 0.0, a15, 1.5 / std::tan(a15)},             // the V-bit
        {0.0, 0.0, a15, 1.5 / std::tan(a15) - 0.005},     // shrunk
        {0.025, 0.28, a30, 2.975 / std::tan(a30) + 0.28}, // the narrowest tip, grown
        {3.0, 0.98, 0.0, 0.98},                           // the flat end, grown
    };
    for (const RotaryModel& m : kModels) {
        SCOPED_TRACE(m.name);
        if (!std::filesystem::exists(m.file))
            GTEST_SKIP() << m.file << " is not installed";
        TAVTriModel model;
        ASSERT_TRUE(placedModel(m, model));
        const TPMBox3D box = model.GetBox3D();
        const rotarytest::TurnedDrop turned(model, 1.0, 4.5);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> along(box.min.x - 2.0, box.max.x + 2.0),
            around(0.0, 2 * std::numbers::pi);
        int touched = 0;
        for (int k = 0; k < 3000; ++k) {
            const enginetest::TaperedTool& tool = tools[k % 4];
            const double x = along(random);
            const double a = k % 3 == 0 ? std::numbers::pi * (k / 3 % 1441) / 720 : around(random);
            const double drop = turned.drop(tool, x, a);
            ASSERT_EQ(drop, turned.plainDrop(tool, x, a)) << "X " << x << ", A " << a << ", tool " << k % 4;
            if (drop > enginetest::kNoDrop) {
                ++touched;
                // Above a floor the drop is the same; under it, it stays under.
                EXPECT_EQ(turned.drop(tool, x, a, drop - 0.05), drop);
                EXPECT_LE(turned.drop(tool, x, a, drop + 0.01), drop + 0.01);
            }
        }
        EXPECT_GT(touched, 1000);
        const rotarytest::MeshDistance mesh(model, 2.0);
        std::uniform_real_distribution<double> across(-box.max.y - 2.0, box.max.y + 2.0);
        int near = 0;
        for (int k = 0; k < 3000; ++k) {
            const TPMVec3D p(along(random), across(random), across(random));
            const double d = mesh.within(p, 4.0);
            ASSERT_EQ(d, mesh.plainWithin(p, 4.0)) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
            near += d < 4.0 ? 1 : 0;
        }
        EXPECT_GT(near, 300);
    }
}

TEST(RotaryOnRealModels, TheVBitFinishesAlongTheAxis)
{
    judgeCone(kVBit, /*rough=*/false, /*dir=*/0);
}

TEST(RotaryOnRealModels, TheVBitFinishesAroundTheAxis)
{
    judgeCone(kVBit, /*rough=*/false, /*dir=*/1);
}

TEST(RotaryOnRealModels, TheVBitRoughsAlongTheAxis)
{
    judgeCone(kVBit, /*rough=*/true, /*dir=*/0);
}

TEST(RotaryOnRealModels, TheVBitRoughsAroundTheAxis)
{
    judgeCone(kVBit, /*rough=*/true, /*dir=*/1);
}

TEST(RotaryOnRealModels, TheNarrowestTipFinishesAlongTheAxis)
{
    judgeCone(kNarrowTip, /*rough=*/false, /*dir=*/0);
}

TEST(RotaryOnRealModels, TheNarrowestTipFinishesAroundTheAxis)
{
    judgeCone(kNarrowTip, /*rough=*/false, /*dir=*/1);
}

TEST(RotaryOnRealModels, TheNarrowestTipRoughsAlongTheAxis)
{
    judgeCone(kNarrowTip, /*rough=*/true, /*dir=*/0);
}

TEST(RotaryOnRealModels, TheNarrowestTipRoughsAroundTheAxis)
{
    judgeCone(kNarrowTip, /*rough=*/true, /*dir=*/1);
}

// The triangles of an STL file, scaled by `scale` with its middle on the X axis, or with its
// lowest face on the plane through the axis and the middle of that face over it.
bool scaledModel(const char* path, double scale, bool onAxisPlane, TAVTriModel& out)
{
    TAVTriModel file;
    if (!file.ReadSTLModel(path))
        return false;
    const TPMBox3D box = file.GetBox3D();
    const TPMVec3D base((box.min.x + box.max.x) * 0.5, (box.min.y + box.max.y) * 0.5,
                        onAxisPlane ? box.min.z : (box.min.z + box.max.z) * 0.5);
    TAVTriSurface surface;
    for (int s = 0; s < file.GetSurfaceNumber(); ++s)
        for (const TPMTriangle& t : file.GetSurface(s).GetTriangles())
            surface.AddTriangle((t.GetVtx(0) - base) * scale, (t.GetVtx(1) - base) * scale,
                                (t.GetVtx(2) - base) * scale);
    out.AddTriSurface(surface);
    out.Setting();
    return true;
}

const char* const kHousing = "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl";

// OpenCASCADE's cast housing at 0.08 (40 x 40 x 26 mm) with its middle on the axis, finished
// around the axis with a 6 mm ball at a pitch of 1. A pass's points were read off the scan line
// along X at their angle, between its samples: at the rim of the housing's end, where that line
// falls off a cliff, a point stood on the chord across the cliff's rounded edge, 0.008 into the
// model (15 samples beyond the bound).
TEST(RotaryOnRealModels, PassPointsAroundTheAxisStandOnTheExactHeights)
{
    if (!std::filesystem::exists(kHousing))
        GTEST_SKIP() << kHousing << " is not installed";
    TAVTriModel model;
    ASSERT_TRUE(scaledModel(kHousing, 0.08, /*onAxisPlane=*/false, model));
    Job job;
    job.toolDia = 6.0;
    job.corner = 3.0;
    job.pitch = 1.0;
    job.scanDir = 1;
    fitToModel(model, job);
    const rotarytest::ScanRun run = rotarytest::runJob<TAVCL4AxisScanCP>(job, model);
    ASSERT_TRUE(run.ok);
    const rotarytest::RotaryJudgement j =
        rotarytest::judgeRotaryPath(run.path, rotarytest::MeshDistance(model, 2.0), 3.0, 0.0, kFinishBoundMm);
    EXPECT_TRUE(j.ok()) << j;
    EXPECT_GT(j.samples, 20000) << j;
}

// Finishing along the axis on parts lying on the plane through the axis (their lowest face on
// it), so that near the axis the tool meets their ends and rims beside it. Where a pass falls
// under the end height it is cut onto it, at the points where its chords cross it; beside a
// cliff such a point stood under the surface, free for the tool's tip but not for the tool
// above it, and the rise from it onto the cliff, narrower than any move that is checked, went
// through the cliff's edge: on OpenCASCADE's cast housing at 0.08 with a 6 mm ball 0.0067 into
// the model (43 samples near H 0.28 on the whole part), on its bearing housing at a third with
// a 6 mm flat 0.67 (70 samples). A region of each, around the angles where it happened.
TEST(RotaryOnRealModels, PassesAlongTheAxisRiseOntoCliffsBesideIt)
{
    struct Case {
        const char* file;
        double scale, corner;
        double xMax, startAngle, endAngle;
    };
    const Case cases[] = {
        {kHousing, 0.08, 3.0, -12.0, 250.0, 310.0},
        {"/usr/share/opencascade/data/stl/bearing.stl", 1.0 / 3.0, 0.0, 0.0, 180.0, 240.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!std::filesystem::exists(c.file))
            GTEST_SKIP() << c.file << " is not installed";
        TAVTriModel model;
        ASSERT_TRUE(scaledModel(c.file, c.scale, /*onAxisPlane=*/true, model));
        Job job;
        job.toolDia = 6.0;
        job.corner = c.corner;
        job.pitch = 1.0;
        fitToModel(model, job);
        job.xMax = c.xMax;
        job.startAngle = c.startAngle;
        job.endAngle = c.endAngle;
        const rotarytest::ScanRun run = rotarytest::runJob<TAVCL4AxisScanCP>(job, model);
        ASSERT_TRUE(run.ok);
        ASSERT_GT(run.path.GetSize(), 0);
        const rotarytest::RotaryJudgement j =
            c.corner > 0
                ? rotarytest::judgeRotaryPath(run.path, rotarytest::MeshDistance(model, 2.0), c.corner, 0.0,
                                              kFinishBoundMm)
                : rotarytest::judgeRotaryConePath(run.path, rotarytest::TurnedDrop(model, 1.0, 4.5),
                                                  enginetest::TaperedTool(3.0, 0.0, 0.0, 0.0), 0.0, kFinishBoundMm);
        EXPECT_TRUE(j.ok()) << j;
        EXPECT_GT(j.samples, 10000) << j;
    }
}

// Rotary roughing with the tools it offers, a 6 mm ball and a 6 mm flat, both ways, at
// allowances from 0.1 to 1: every sample keeps the allowance less the bound. The passes around
// the axis took their points off level cuts of passes along it, between the exact points, and
// a point could stand on a chord across a cliff's edge, deep in the allowance, between
// neighbours on the surface; the links at the first and the last angle ran on such chords and
// stepped radially onto the pass. Along the axis a level cut began where the chord across a
// cliff crossed the level, under the cliff's edge. And the turned model left out every
// triangle lower than 0.1 under the end height, which holds the stock: a flat tool's rim
// standing on the end of a part near the axis went through it.
struct RoughingCase {
    /// The index in kModels, for keepsTheAllowance.
    int model;
    double dia, corner;
    int dir;
    double allowance;
};

// One tool, way and allowance a case, so that each stays well within the test's time under
// load; plain cases rather than a parameterised suite, whose listed names carry the
// parameter's bytes and so cannot be named in the heavy list.
void roughsKeepingTheAllowance(const TAVTriModel& model, const RoughingCase& c)
{
    Job job;
    job.rough = true;
    job.toolDia = c.dia;
    job.corner = c.corner;
    job.stock = c.allowance;
    job.pitch = 2.0;
    job.zPitch = 2.0;
    job.scanDir = c.dir;
    fitToModel(model, job);
    const rotarytest::ScanRun run = rotarytest::runJob<TAVCL4AxisScanRoughCP>(job, model);
    ASSERT_TRUE(run.ok);
    ASSERT_GT(run.path.GetSize(), 0);
    const rotarytest::RotaryJudgement j =
        c.corner > 0 ? rotarytest::judgeRotaryPath(run.path, rotarytest::MeshDistance(model, 2.0), c.corner,
                                                   c.allowance, kRoughBoundMm)
                     : rotarytest::judgeRotaryConePath(run.path, rotarytest::TurnedDrop(model, 1.0, c.dia / 2 + 1.5),
                                                       enginetest::TaperedTool(c.dia / 2, 0.0, 0.0, 0.0), c.allowance,
                                                       kRoughBoundMm);
    std::printf("%s: %s\n", ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                ::testing::PrintToString(j).c_str());
    EXPECT_TRUE(j.ok()) << j;
    EXPECT_GT(j.samples, 10000) << j;
}

void keepsTheAllowance(const RoughingCase& c)
{
    const RotaryModel& m = kModels[c.model];
    if (!std::filesystem::exists(m.file))
        GTEST_SKIP() << m.file << " is not installed";
    TAVTriModel model;
    ASSERT_TRUE(placedModel(m, model));
    roughsKeepingTheAllowance(model, c);
}

// The cases: model (0 the propeller, 1 Wuson), tool (a 6 mm ball or flat), way (0 along the
// axis, 1 around it) and allowance.
#define ROUGHING_CASE(name, model, corner, dir, allowance)                                                             \
    TEST(RotaryRoughingOnRealModels, name)                                                                             \
    {                                                                                                                  \
        keepsTheAllowance(RoughingCase{model, 6.0, corner, dir, allowance});                                           \
    }

ROUGHING_CASE(PropellerBallAlongAllowance01, 0, 3.0, 0, 0.1)
ROUGHING_CASE(PropellerBallAlongAllowance03, 0, 3.0, 0, 0.3)
ROUGHING_CASE(PropellerBallAlongAllowance05, 0, 3.0, 0, 0.5)
ROUGHING_CASE(PropellerBallAlongAllowance10, 0, 3.0, 0, 1.0)
ROUGHING_CASE(PropellerBallAroundAllowance01, 0, 3.0, 1, 0.1)
ROUGHING_CASE(PropellerBallAroundAllowance03, 0, 3.0, 1, 0.3)
ROUGHING_CASE(PropellerBallAroundAllowance05, 0, 3.0, 1, 0.5)
ROUGHING_CASE(PropellerBallAroundAllowance10, 0, 3.0, 1, 1.0)
ROUGHING_CASE(PropellerFlatAlongAllowance01, 0, 0.0, 0, 0.1)
ROUGHING_CASE(PropellerFlatAlongAllowance03, 0, 0.0, 0, 0.3)
ROUGHING_CASE(PropellerFlatAlongAllowance05, 0, 0.0, 0, 0.5)
ROUGHING_CASE(PropellerFlatAlongAllowance10, 0, 0.0, 0, 1.0)
ROUGHING_CASE(PropellerFlatAroundAllowance01, 0, 0.0, 1, 0.1)
ROUGHING_CASE(PropellerFlatAroundAllowance03, 0, 0.0, 1, 0.3)
ROUGHING_CASE(PropellerFlatAroundAllowance05, 0, 0.0, 1, 0.5)
ROUGHING_CASE(PropellerFlatAroundAllowance10, 0, 0.0, 1, 1.0)
ROUGHING_CASE(WusonBallAlongAllowance01, 1, 3.0, 0, 0.1)
ROUGHING_CASE(WusonBallAlongAllowance03, 1, 3.0, 0, 0.3)
ROUGHING_CASE(WusonBallAlongAllowance05, 1, 3.0, 0, 0.5)
ROUGHING_CASE(WusonBallAlongAllowance10, 1, 3.0, 0, 1.0)
ROUGHING_CASE(WusonBallAroundAllowance01, 1, 3.0, 1, 0.1)
ROUGHING_CASE(WusonBallAroundAllowance03, 1, 3.0, 1, 0.3)
ROUGHING_CASE(WusonBallAroundAllowance05, 1, 3.0, 1, 0.5)
ROUGHING_CASE(WusonBallAroundAllowance10, 1, 3.0, 1, 1.0)
ROUGHING_CASE(WusonFlatAlongAllowance01, 1, 0.0, 0, 0.1)
ROUGHING_CASE(WusonFlatAlongAllowance03, 1, 0.0, 0, 0.3)
ROUGHING_CASE(WusonFlatAlongAllowance05, 1, 0.0, 0, 0.5)
ROUGHING_CASE(WusonFlatAlongAllowance10, 1, 0.0, 0, 1.0)
ROUGHING_CASE(WusonFlatAroundAllowance01, 1, 0.0, 1, 0.1)
ROUGHING_CASE(WusonFlatAroundAllowance03, 1, 0.0, 1, 0.3)
ROUGHING_CASE(WusonFlatAroundAllowance05, 1, 0.0, 1, 0.5)
ROUGHING_CASE(WusonFlatAroundAllowance10, 1, 0.0, 1, 1.0)

#undef ROUGHING_CASE

// OpenCASCADE's bearing housing at a third lying on the plane through the axis, roughed around
// the axis with a 6 mm flat at an allowance of 0.3. At A 186.85 degrees one of its faces stands
// within the tool-centre kernel's upright tolerance (its normal's z 0.00009) and its upper edge
// belongs to no other triangle: three passes' points fell to the end level there, 0.35 into the
// allowance (36 samples), while the neighbours 0.08 degrees away stood 0.3 higher. The whole
// turn: the points of a narrower range of angles do not fall on that angle.
TEST(RotaryOnRealModels, RoughingAroundTheAxisRestsOnAnUprightFacesOpenEdge)
{
    const char* const kBearing = "/usr/share/opencascade/data/stl/bearing.stl";
    if (!std::filesystem::exists(kBearing))
        GTEST_SKIP() << kBearing << " is not installed";
    TAVTriModel model;
    ASSERT_TRUE(scaledModel(kBearing, 1.0 / 3.0, /*onAxisPlane=*/true, model));
    roughsKeepingTheAllowance(model, RoughingCase{-1, 6.0, 0.0, 1, 0.3});
}

} // namespace
