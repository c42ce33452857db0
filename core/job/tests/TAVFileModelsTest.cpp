// The job's models seen from the job: each process's frame, the support in the calculation
// model and the milling environment, the tool length measured from the stock down to the
// frame or the regions, and the simulated stock carried by the project archive.
#include "core/job/TAVFile.h"

#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"
#include "core/sim/TAVSimModel.h"
#include "core/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using coretest::TempDir;
namespace fs = std::filesystem;

constexpr double kTol = 1e-9;

/// A 20 x 20 x 10 block, centred on load: X and Y -10 to 10, Z -5 to 5.
void writeBlockModel(const std::string& path)
{
    // The surface holds just the two horizontal faces, at Z -5 and 5, each made of two triangles
    // sharing a diagonal. There are no side walls; the tests work with extents and surface counts,
    // which the two faces already fix at 20 x 20 x 10 and one surface.
    TAVTriSurface surface;
    for (double z : {-5.0, 5.0}) {
        surface.AddTriangle(TPMVec3D(-10, -10, z), TPMVec3D(10, -10, z), TPMVec3D(10, 10, z));
        surface.AddTriangle(TPMVec3D(-10, -10, z), TPMVec3D(10, 10, z), TPMVec3D(-10, 10, z));
    }
    surface.SettingBox();
    TAVTriModel model;
    model.AddTriSurface(surface);
    // A fatal assertion leaves this helper alone, not its caller. If the write fails, the
    // fixture's constructor still goes on to open the file and reports that result separately.
    ASSERT_TRUE(model.WriteModel(path.c_str()));
}

/// The block in a 30 x 30 x 12 stock whose top is at Z 7 (bottom -5).
struct ModelJob : ::testing::Test {
    ModelJob()
    {
        // The directory has to exist before it is named as the work space and before the block is
        // written into it.
        fs::create_directories(workSpace);
        file.SetTargetWorkSpaceName(workSpace, true);
        writeBlockModel(workSpace + "/block.mdl");
        // A non-fatal check is used because gtest's ASSERT macros return from the function, which
        // a constructor does not allow.
        EXPECT_EQ(file.OpenTavMdlFile(workSpace + "/block.mdl", true), 0);
        TAVWorkModel* work = file.GetWorkModel();
        work->SetWorkClampType(0);
        work->SetWorkSize(TPMVec3D(30, 30, 12));
        // With a height of 12 centred on Z 1 the stock runs from 1 - 6 = -5 to 1 + 6 = 7. The
        // expected tool lengths below are counted from that 7, so a change of size or centre
        // shifts them.
        work->SetWorkCenter(TPMVec3D(0, 0, 1));
        // The rotary tool length case rests on this radius: an end at 1.5 leaves 9 - 1.5 = 7.5.
        work->SetWorkRadius(9.0);
        work->UpdateDisplay(&file, 0.0);
    }
    /// A process appended to the job (which owns it).
    TAVProcess* addProcess(TAVProcess::TAVPRO_CUTMODE mode)
    {
        auto* p = new TAVProcess;
        p->SetCutMode(mode);
        p->SetToolType(TAVProcess::TAVPRO_TOOLTYPE(0));
        // The finishing test depends on this diameter too: half of it, 2, enters the shrink of the
        // written area.
        p->SetToolDia(4.0);
        file.GetTAVProject()->Append(p);
        return p;
    }

    // Members are built in this order and destroyed in reverse. The path in workSpace is derived
    // from dir, so dir must come first, and file is destroyed before the directory object it works
    // in.
    TempDir dir;
    std::string workSpace = dir.file("ws");
    TAVFile file;
};

TEST_F(ModelJob, OpeningAModelCreatesTheSupportAndTheStock)
{
    EXPECT_NE(file.GetSupport(), nullptr);
    EXPECT_NE(file.GetWorkModel(), nullptr);
    EXPECT_NEAR(file.GetWorkModel()->GetDspMinMax().max.z, 7.0, kTol);
    // A support handed over replaces the job's own.
    auto* support = new TAVSupport(3.0, 2.0);
    // The test does not delete the support after this call; the job keeps using the very object
    // passed in, as the pointer comparison shows.
    file.SetSupport(support);
    EXPECT_EQ(file.GetSupport(), support);
}

TEST_F(ModelJob, EachProcessOwnsItsFrameBuiltFromTheModelArea)
{
    TAVProcess* rough = addProcess(TAVProcess::CUTMODE_ROUGH);
    TAVProcess* drill = addProcess(TAVProcess::CUTMODE_DRILL);
    rough->SetMgnLeft(2.0);
    TAVProject* project = file.GetTAVProject();

    TPMBox3D all;
    // With processes in the project but no frames, the union reports false and leaves an empty
    // box, so callers can tell "no frame" from a frame of zero size.
    EXPECT_FALSE(project->GetAllMolderFlaskMinMax(all));
    EXPECT_TRUE(all.IsEmpty());
    rough->UpdateMolderFlask(); // no frame yet: nothing
    EXPECT_EQ(rough->GetMolderFlask(), nullptr);

    // One call builds a frame for both processes in the project. The new frame has a mesh at once
    // but stays hidden until it is chosen for display.
    project->SetUpMolderFlask(&file);
    ASSERT_NE(rough->GetMolderFlask(), nullptr);
    ASSERT_NE(drill->GetMolderFlask(), nullptr);
    EXPECT_FALSE(rough->GetMolderFlask()->IsDisplay());
    EXPECT_FALSE(rough->GetMolderFlask()->GetTriMdl().IsEmpty());
    ASSERT_TRUE(project->GetAllMolderFlaskMinMax(all));
    // The left margin widens the first frame; the union holds both.
    EXPECT_NEAR(all.min.x, -12.0, kTol);
    // Only rough has a margin, so its frame runs from -10 - 2 = -12 to 10 while drill's starts at
    // -10. The margin moves the left side and must leave the right one alone.
    EXPECT_NEAR(all.max.x, 10.0, kTol);
    EXPECT_NEAR(all.min.z, -5.0, kTol);
    EXPECT_NEAR(all.max.z, 5.0, kTol);

    project->SetDisplayMolderFlask(rough);
    EXPECT_TRUE(rough->GetMolderFlask()->IsDisplay());
    // Choosing drill also hides the frame of rough shown just before, so this call ends with
    // neither frame visible.
    project->SetDisplayMolderFlask(drill); // a drilling frame is never shown
    EXPECT_FALSE(rough->GetMolderFlask()->IsDisplay());
    EXPECT_FALSE(drill->GetMolderFlask()->IsDisplay());
    // The frame is shown again so that erasing has something to change. Erasing switches the
    // display off but keeps the frame object, which is still dereferenced below.
    project->SetDisplayMolderFlask(rough);
    project->EraseMolderFlask();
    EXPECT_FALSE(rough->GetMolderFlask()->IsDisplay());

    // A frame handed over replaces the one built.
    auto* own = new TAVMolderFlask;
    rough->SetMolderFlask(own);
    EXPECT_EQ(rough->GetMolderFlask(), own);
    // Updating with a null job must leave the process's current frame object in place rather than
    // drop or rebuild it.
    rough->UpdateMolderFlask(nullptr);
    EXPECT_EQ(rough->GetMolderFlask(), own);
}

TEST_F(ModelJob, UpdateModelTurnsModelAndStockToTheCutFace)
{
    TAVProcess* p = addProcess(TAVProcess::CUTMODE_ROUGH);
    // No expectation follows: the point is that a null job is accepted and the call returns.
    p->UpdateModel(nullptr);
    p->SetCutFace(TAVProcess::TAVPRO_CUTFACE(3)); // 90 degrees about X
    ASSERT_NEAR(p->GetCuttingOptAngle(), 90.0, kTol);
    p->UpdateModel(&file);
    const TPMBox3D model = file.GetModel()->GetDspMinMax();
    // A quarter turn about X exchanges the Y and Z extents. The 20 x 20 x 10 block becomes 10 in Y
    // and 20 in Z, and the 30 x 30 x 12 stock becomes 12 in Y and 30 in Z.
    EXPECT_NEAR(model.GetRange(1), 10.0, 1e-6);
    EXPECT_NEAR(model.GetRange(2), 20.0, 1e-6);
    const TPMBox3D work = file.GetWorkModel()->GetDspMinMax();
    EXPECT_NEAR(work.GetRange(1), 12.0, 1e-6);
    EXPECT_NEAR(work.GetRange(2), 30.0, 1e-6);
}

TEST_F(ModelJob, ToolLengthReachesFromTheStockTopToTheDeepestEnd)
{
    // Stock top 7; the frame's bottom is the model's bottom, -5.
    struct Case {
        const char* what;
        TAVProcess::TAVPRO_CUTMODE mode;
        TAVProcess::TAVPRO_CUTRANGE range;
        std::vector<std::pair<TAVProcess::TAVPRO_CUTDEPTH, double>> depths; // regions or holes
        bool ball;
        bool fourAxis;
        bool frame;
        // A value of -1 means that no length can be determined, as opposed to a real distance.
        double expected;
    };
    using P = TAVProcess;
    // Each length is the stock top minus the deepest end: 7 - (-5) = 12 to the frame, 7 - 2 = 5 to
    // an own end, 7 - (-1) = 8 for the deepest region, 7 - (-3) = 10 for the deepest hole. A ball
    // tool at depth zero adds its radius, 7 + 2 = 9. Drilling without holes counts as an end at 0
    // and gives 7.
    const Case cases[] = {
        {"down to the frame", P::CUTMODE_ROUGH, P::CUTRANGE_WHOLE, {{P::CUTDEPTH_BOTTOM, 0}}, false, false, true, 12},
        {"own end height", P::CUTMODE_FINISH, P::CUTRANGE_WHOLE, {{P::CUTDEPTH_OWN, 2}}, false, false, true, 5},
        {"zero, flat tool", P::CUTMODE_ROUGH, P::CUTRANGE_WHOLE, {{P::CUTDEPTH_ZERO, 0}}, false, false, true, 7},
        {"zero, ball of 4", P::CUTMODE_ROUGH, P::CUTRANGE_WHOLE, {{P::CUTDEPTH_ZERO, 0}}, true, false, true, 9},
        {"rotary, zero", P::CUTMODE_ROUGH, P::CUTRANGE_WHOLE, {{P::CUTDEPTH_ZERO, 1.5}}, false, true, true, 7.5},
        {"deepest region",
         P::CUTMODE_ROUGH,
         P::CUTRANGE_REGIONS,
         {{P::CUTDEPTH_OWN, 2}, {P::CUTDEPTH_OWN, -1}, {P::CUTDEPTH_ZERO, 0}},
         false,
         false,
         false,
         8},
        {"region to the frame",
         P::CUTMODE_ROUGH,
         P::CUTRANGE_REGIONS,
         {{P::CUTDEPTH_OWN, 2}, {P::CUTDEPTH_BOTTOM, 0}},
         false,
         false,
         true,
         12},
        {"no holes", P::CUTMODE_DRILL, P::CUTRANGE_WHOLE, {}, false, false, false, 7},
        {"deepest hole",
         P::CUTMODE_DRILL,
         P::CUTRANGE_WHOLE,
         {{P::CUTDEPTH_OWN, -3}, {P::CUTDEPTH_ZERO, 0}},
         false,
         false,
         false,
         10},
        {"frame bottom without a frame",
         P::CUTMODE_ROUGH,
         P::CUTRANGE_WHOLE,
         {{P::CUTDEPTH_BOTTOM, 0}},
         false,
         false,
         false,
         -1},
        {"unknown cut mode", P::TAVPRO_CUTMODE(-1), P::CUTRANGE_WHOLE, {{P::CUTDEPTH_OWN, 0}}, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The process lives on the stack and is not appended to the project; the length is
        // computed from the pointer passed in.
        TAVProcess p;
        p.SetCutMode(c.mode);
        p.SetCutRange(c.range);
        p.SetToolType(c.ball ? P::TOOLTYPE_BALL : P::TAVPRO_TOOLTYPE(0));
        p.SetToolDia(4.0);
        if (c.fourAxis)
            p.Set4AxisMode();
        if (c.mode == P::CUTMODE_DRILL) {
            // Any holes a new process starts with are removed first. Otherwise the "no holes" case
            // would not be empty, and a leftover hole could be the deepest one in the other
            // drilling case.
            while (p.GetHoleCount() > 0)
                p.DeleteHole(0);
            for (const auto& [depth, end] : c.depths) {
                P::TAVPRO_POSITION_INFO hole{1.0, 1.0, depth, 0.0, end};
                p.CreateNewHole(hole);
            }
        } else {
            for (std::size_t i = 0; i < c.depths.size(); ++i) {
                P::TAVPRO_REGION_INFO region{0.0, 0.0, 1.0, 1.0, c.depths[i].first, 0.0, c.depths[i].second};
                // Region 0 is already there in a new process, so a box is created from the second
                // entry on. Depth and end height are then set by index for each region, including
                // the first.
                if (i > 0)
                    p.CreateNewBoxRegion(region);
                p.SetCutDepth(c.depths[i].first, static_cast<std::int32_t>(i));
                p.SetEndHeight(c.depths[i].second, static_cast<std::int32_t>(i));
            }
        }
        // The frame is built last. Cases whose depth type is the frame bottom depend on it: with
        // the frame they give 12, without it -1.
        if (c.frame)
            p.UpdateMolderFlask(&file);
        EXPECT_NEAR(file.GetProcessToolLength(&p), c.expected, 1e-6);
    }
    EXPECT_EQ(file.GetProcessToolLength(nullptr), -1.0);
}

TEST_F(ModelJob, ToolLengthFollowsTheCutFaceAndNeedsAStock)
{
    TAVProcess p;
    p.SetCutDepth(TAVProcess::CUTDEPTH_OWN, 0);
    p.SetEndHeight(0.0, 0);
    p.SetCutFace(TAVProcess::TAVPRO_CUTFACE(3)); // turned 90 degrees: the stock's Y half-width is on top
    // After the turn the stock's former Y range, -15 to 15, points up. The top is therefore 15 and
    // the length 15 - 0 = 15, where the unturned stock would give 7.
    EXPECT_NEAR(file.GetProcessToolLength(&p), 15.0, 1e-6);
    file.ResetWorkModel(); // an empty stock has no top
    EXPECT_EQ(file.GetProcessToolLength(&p), -1.0);
}

TEST_F(ModelJob, ToolLengthOfAToolIsTheLongestOverItsOutputProcesses)
{
    const platform::Guid tool = platform::Guid::create();
    const platform::Guid other = platform::Guid::create();
    TAVProcess* shallow = addProcess(TAVProcess::CUTMODE_FINISH);
    TAVProcess* deep = addProcess(TAVProcess::CUTMODE_FINISH);
    TAVProcess* notOutput = addProcess(TAVProcess::CUTMODE_FINISH);
    TAVProcess* elsewhere = addProcess(TAVProcess::CUTMODE_FINISH);
    // Taken one by one from the stock top at 7, the lengths are 7 - 4 = 3, 7 + 2 = 9, 7 + 20 = 27
    // and 7 + 30 = 37. The first three processes share one tool.
    for (auto [p, end, id] : {std::tuple{shallow, 4.0, tool}, std::tuple{deep, -2.0, tool},
                              std::tuple{notOutput, -20.0, tool}, std::tuple{elsewhere, -30.0, other}}) {
        p->SetCutDepth(TAVProcess::CUTDEPTH_OWN, 0);
        p->SetEndHeight(end, 0);
        p->SetToolID(id);
    }
    // Left in the output, this process would raise the shared tool's length from 9 to 27.
    notOutput->SetOutPutFlag(false);
    // The process passed in merely selects the tool: shallow alone needs 3, but the answer is the
    // 9 that deep needs with the same tool.
    EXPECT_NEAR(file.GetToolLength(shallow), 9.0, 1e-6);
    EXPECT_NEAR(file.GetToolLength(elsewhere), 37.0, 1e-6);
    elsewhere->SetOutPutFlag(false);
    EXPECT_EQ(file.GetToolLength(elsewhere), -1.0); // the tool is output by no process
    EXPECT_EQ(file.GetToolLength(nullptr), -1.0);
}

/// The value of the first item `key` in a link file.
std::string itemValue(const std::string& ylk, const std::string& key)
{
    // A file that cannot be opened ends the loop at once and gives the same "<missing ...>" text
    // as an absent key, so a failed comparison names the key.
    std::ifstream in(ylk);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        // The whole first word is compared, so a longer key that merely begins with this one does
        // not match.
        if (first != key)
            continue;
        std::string rest;
        std::getline(words, rest);
        // Leading spaces are cut but spaces inside the value stay, because the callers compare
        // text such as "0   -8.950000" exactly. A key without a value gives an empty string.
        const std::size_t start = rest.find_first_not_of(' ');
        return start == std::string::npos ? std::string() : rest.substr(start);
    }
    return "<missing " + key + ">";
}

TEST_F(ModelJob, FrameBottomGoesFlatBelowTheDeepestCut)
{
    // The model's and the frame's bottom are at -5; the bottom face drops corner radius +
    // margin + 0.1 below that, or below the process's end when it ends deeper.
    struct Case {
        const char* what;
        double endHeight;
        double margin;
        // The first case starts from the model bottom, since -2 lies above it: -5 - 0 - 0.1 =
        // -5.1. The second starts from the end height: -8 - 0.5 - 0.1 = -8.6. The corner radius
        // adds nothing in either.
        double expectedBottom;
    };
    const Case cases[] = {
        {"ends above the bottom", -2.0, 0.0, -5.1},
        {"ends below the bottom", -8.0, 0.5, -8.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVProcess* p = addProcess(TAVProcess::CUTMODE_ROUGH);
        p->SetYlkFileName(workSpace + "/rough.ylk");
        p->SetCutDepth(TAVProcess::CUTDEPTH_OWN, 0);
        p->SetEndHeight(c.endHeight, 0);
        p->SetMargin(c.margin);
        // The frame must exist before the link file is written, because its surfaces go into the
        // calculation model and its extent becomes the area.
        p->UpdateMolderFlask(&file);
        const TAVTriModel& frame = p->GetMolderFlask()->GetTriMdl();
        ASSERT_FALSE(frame.IsEmpty());
        ASSERT_TRUE(file.WriteYLKFile(p, {}));
        // Roughing takes the frame's extent as its area.
        EXPECT_EQ(file.GetCalcArea().min, frame.GetBox3D().min);
        EXPECT_EQ(file.GetCalcArea().max, frame.GetBox3D().max);
        TAVTriModel written;
        ASSERT_TRUE(written.ReadModel(file.GetCalcModelPath().c_str()));
        EXPECT_EQ(written.GetSurfaceNumber(), 1 + frame.GetSurfaceNumber());
        // The block supplies one surface and the frame's surfaces follow, with the bottom last.
        // Equal minimum and maximum Z show that this bottom is flat as well as lowered.
        const TAVTriSurface& bottom = written.GetSurface(written.GetSurfaceNumber() - 1);
        EXPECT_NEAR(bottom.GetMinMax().min.z, c.expectedBottom, 1e-9);
        EXPECT_NEAR(bottom.GetMinMax().max.z, c.expectedBottom, 1e-9);
        // Removing the process lets the next case start with none in the project. The reference
        // frame belongs to this process and is not used past this point.
        file.GetTAVProject()->Remove(p);
    }
}

TEST_F(ModelJob, FinishingAreaTakesTheFrameMarginsAndOptionallyTheFrameBox)
{
    TAVProcess* p = addProcess(TAVProcess::CUTMODE_FINISH);
    p->SetYlkFileName(workSpace + "/finish.ylk");
    p->SetMgnLeft(1.0);
    p->SetMgnRight(2.0);
    p->SetMgnTop(3.0);
    p->SetMgnBtm(4.0);
    p->UpdateMolderFlask(&file);
    ASSERT_TRUE(file.WriteYLKFile(p, {}));
    const TPMBox3D area = file.GetCalcArea();
    // The margins are added to the block's -10 to 10: left -10 - 1, right 10 + 2, bottom -10 - 4
    // and top 10 + 3. Top and bottom here mean the Y direction.
    EXPECT_NEAR(area.min.x, -11.0, kTol);
    EXPECT_NEAR(area.max.x, 12.0, kTol);
    EXPECT_NEAR(area.min.y, -14.0, kTol);
    EXPECT_NEAR(area.max.y, 13.0, kTol);
    // Area shrink: margin 0 + tool radius 2 + 0.05.
    EXPECT_EQ(itemValue(workSpace + "/finish.ylk", "FIN_MINX"), "0   -8.950000");

    ASSERT_TRUE(file.WriteYLKFile(p, {/*finishing=*/true, false}));
    const double frameMinX = p->GetMolderFlask()->GetDspMinMax().min.x;
    char expected[64];
    // The expected text is built from the frame's own minimum X, so it holds however far the frame
    // reaches beyond the area. The %f format yields the six decimals found in the link file.
    std::snprintf(expected, sizeof expected, "0   %f", frameMinX + 2.05);
    EXPECT_EQ(itemValue(workSpace + "/finish.ylk", "FIN_MINX"), expected);
}

TEST_F(ModelJob, SupportJoinsTheCalculationModelAndTheSavedEnvironment)
{
    TAVProcess* p = addProcess(TAVProcess::CUTMODE_ROUGH);
    p->SetYlkFileName(workSpace + "/rough.ylk");
    TAVSupport* support = file.GetSupport();
    support->SetUpDisplay(&file, nullptr);
    // An empty support mesh would make the later surface count prove nothing, so the test stops
    // here in that case.
    ASSERT_FALSE(support->GetTriMdl().IsEmpty());

    // Not marked as supported: the model alone, and the environment keeps no support.
    ASSERT_TRUE(file.WriteYLKFile(p, {}));
    TAVTriModel written;
    ASSERT_TRUE(written.ReadModel(file.GetCalcModelPath().c_str()));
    // No frame was built for this process, so the block's single surface is all there is.
    EXPECT_EQ(written.GetSurfaceNumber(), 1);
    ASSERT_EQ(file.SaveTAVProjectFile(workSpace + "/p.prj"), 0);
    // Saving the project brings the milling environment up to date, and a size of -1 there stands
    // for "no support".
    EXPECT_EQ(file.GetMilling()->GetSupportValues().size, -1.0);

    file.GetModel()->SetIsSupport(true);
    ASSERT_TRUE(file.WriteYLKFile(p, {}));
    // The same model object is read into a second time. The count below holds only if reading
    // replaces the earlier surfaces instead of adding to them.
    ASSERT_TRUE(written.ReadModel(file.GetCalcModelPath().c_str()));
    EXPECT_EQ(written.GetSurfaceNumber(), 1 + support->GetTriMdl().GetSurfaceNumber());
    ASSERT_EQ(file.SaveTAVProjectFile(workSpace + "/p.prj"), 0);
    EXPECT_EQ(file.GetMilling()->GetSupportValues().size, support->GetSupportSize());
    EXPECT_EQ(file.GetMilling()->GetSupportValues().depth, support->GetSupportDepth());
}

} // namespace
