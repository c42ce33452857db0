// The process builder on a real job and a small condition database: which tool each answer and
// machine chooses, the default processes with their names, files, methods, margins and depths,
// the tools too short for their depth, and the replacement of tools that are no longer My Tools.
#include "app/document/CProcessBuilder.h"

#include "app/document/tests/JobTestSupport.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/job/TAVMolderFlask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Allowance in millimetres for rounding in computed lengths; values that are merely stored are
// compared exactly.
constexpr double kTol = 1e-9;

class CProcessBuilderTest : public testing::Test {
protected:
    // Each test starts with a material, a model job and a database without tools. The block of
    // this job reaches from -5 to 5 in height, which is where the heights expected below come
    // from.
    CProcessBuilderTest()
    {
        host.database = &db;
        host.settings.machine.machine_id = 1;
        host.settings.machine.tool_limit = 10.0;
        material.m_strName = "Wax";
        (void)db.AddMaterial(material);
        document.makeModelJob(hives.root());
        // The folder in which the processes' files are expected. It lies in the test's temporary
        // directory.
        workSpace = (hives.root() / "ws").string();
    }

    // Adds a tool for the fixture's material and returns its id, which a test needs to put the
    // tool into a process or to take it off My Tools. Flat tools and drills keep the default
    // corner of 0; the balls are given half their diameter.
    platform::Guid addTool(const std::string& name, std::int32_t type, double diameter, double corner = 0.0,
                           bool myTool = true)
    {
        return app::test::addTool(db, material.m_uuid, name, type, diameter, corner, myTool);
    }

    // Stores the answers the builder works from. Detail 0 is fine and 1 quick; shape 0 is flat and
    // 1 curved; work shape 0 is a cylinder and 1 a block. Cut face 0 is one side, 1 both sides,
    // and -1 goes with the cylinder. Call it before building, and again after changing an answer.
    void answer(std::int32_t detail, std::int32_t shape, std::int32_t workShape, std::int32_t cutFace,
                std::int32_t support = 0)
    {
        CMillingChoice choice;
        choice.detail_type = detail;
        choice.shape = shape;
        choice.work_shape = workShape;
        choice.cut_face = cutFace;
        choice.add_support = support;
        (void)document.SetMillingEnv(choice);
    }

    // Relies on the job made in the constructor; the pointers are not checked.
    TAVProject& project() { return *document.GetTAVFile()->GetTAVProject(); }

    // Destruction runs in reverse, so the document goes first, while the database, the settings
    // host and the temporary folder still exist.
    app::test::TempHives hives;
    app::test::TestSettingsHost host;
    CTAVdbCuttingDB db;
    CTAVdbMaterial material;
    app::test::PanelDocument document;
    std::string workSpace;
};

TEST_F(CProcessBuilderTest, ToolSearchFollowsTheAnswersAndTheMachine)
{
    // Enabled tools in database order; the names say type and diameter.
    addTool("flat 1.5", 0, 1.5);
    addTool("flat 2.5", 0, 2.5);
    // Has the same diameter as the tool before it. The first case expects "flat 2.5", so a tie
    // must go to the earlier tool.
    addTool("flat 2.5 later", 0, 2.5);
    addTool("radius 2.0", 2, 2.0, 0.5);
    addTool("ball 2.9", 1, 2.9, 1.45);
    addTool("ball 3.2", 1, 3.2, 1.6);
    addTool("ball 2.9 later", 1, 2.9, 1.45);
    // At 1.2 mm the drill is nearer to the 1 mm key of the fine flat jewellery case than "flat
    // 1.5", so that case also shows that drills are left out of the search for a milling tool.
    addTool("drill 1.2", 4, 1.2);
    // Larger than both balls, yet the quick curved case expects "ball 3.2": when the search turns
    // to smaller tools, it starts again with the ball shape.
    addTool("conical 4", 3, 4.0);
    struct Case {
        const char* what;
        std::int32_t machine, detail, shape;
        const char* tool;
    };
    // The answers and the machine give a key of shape and diameter, and the limits are that
    // diameter with 0.001 mm to spare: 2 mm becomes at least 1.999 or at most 2.001. Quick looks
    // upwards from the key first, fine downwards. Machines 9 and 10 are the jewellery ones here.
    const Case cases[] = {
        // Quick: the smallest straight tool of at least 1.999 mm before any other shape.
        {"quick flat jewellery", 9, 1, 0, "flat 2.5"},
        // Fine: the largest ball of at most 3.001 mm; the earlier of two equal ones.
        {"fine curved", 1, 0, 1, "ball 2.9"},
        // Fine flat on a jewellery machine: no straight tool of at most 1.001 mm, no radius,
        // ball or conical one either; then the smallest of at least 0.999 mm.
        {"fine flat jewellery", 10, 0, 0, "flat 1.5"},
        // Quick curved elsewhere: a 6 mm ball; no ball, radius, flat or conical tool of at least
        // 5.999 mm, so the largest ball of at most 6.001 mm.
        {"quick curved", 1, 1, 1, "ball 3.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.settings.machine.machine_id = c.machine;
        answer(c.detail, c.shape, 1, 0);
        CProcessBuilder builder(&document);
        // SelectTools fills the list of enabled tools that SetDefaultTool chooses from, so it has
        // to come first.
        ASSERT_TRUE(builder.SelectTools());
        TAVProcess process;
        process.SetCutMode(TAVProcess::CUTMODE_ROUGH);
        ASSERT_TRUE(builder.SetDefaultTool(&process));
        EXPECT_EQ(process.GetToolName(), c.tool);
    }

    CProcessBuilder builder(&document);
    ASSERT_TRUE(builder.SelectTools());
    TAVdbToolInfo key;
    TAVdbToolInfo found;
    // The third argument sets the direction of the search just as the detail answer does: 0 looks
    // for the largest tool below the limit first, 1 for the smallest above it.
    const std::int32_t fine = 0;
    key.m_nType = 1;
    // Gives a limit of 2.101 mm, below both ball sizes at 2.9 and 3.2.
    key.m_lfDiameter = 2.1;
    ASSERT_TRUE(builder.FindNearestTool(key, found, &fine));
    EXPECT_EQ(found.m_strName, "radius 2.0") << "no ball of at most 2.101 mm: radius is next";
    key.m_nType = 3;
    key.m_lfDiameter = 5.0;
    ASSERT_TRUE(builder.FindNearestTool(key, found, &fine));
    EXPECT_EQ(found.m_strName, "conical 4") << "a conical key tries its own shape first";
    // The diameter is still 5.0, so the 1.2 mm drill is found below the limit although "conical 4"
    // is much nearer in size.
    key.m_nType = 4;
    ASSERT_TRUE(builder.FindNearestTool(key, found, &fine));
    EXPECT_EQ(found.m_strName, "drill 1.2") << "drills are only ever replaced by drills";
    // Searched upwards this time: the 1.2 mm drill is the smallest one of at least 0.499 mm.
    key.m_lfDiameter = 0.5;
    const std::int32_t quick = 1;
    ASSERT_TRUE(builder.FindNearestTool(key, found, &quick));
    EXPECT_EQ(found.m_strName, "drill 1.2");
}

TEST_F(CProcessBuilderTest, CurvedShapesWithSmallBallsAndTheToolsThatCannotReachTheDepth)
{
    // My Tools ball 1, ball 3 and flat 6, all with 10 mm flutes, on the 10 mm high block.
    addTool("ball 1", 1, 1.0, 0.5);
    addTool("ball 3", 1, 3.0, 1.5);
    addTool("flat 6", 0, 6.0);
    struct Case {
        const char* what;
        std::int32_t detail;
        const char* tool;
    };
    // Quick looks for a tool of at least the 6 mm key in every shape before a smaller one;
    // fine for the largest ball of at most 3 mm.
    const Case cases[] = {{"quick curved", 1, "flat 6"}, {"fine curved", 0, "ball 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the project, so that the two processes counted below are those of this case's
        // build.
        project().Remove();
        answer(c.detail, /*shape=*/1, /*workShape=*/1, /*cutFace=*/0);
        CProcessBuilder builder(&document);
        ASSERT_TRUE(builder.BuildAll());
        ASSERT_EQ(project().GetProcessNumber(), 2);
        for (std::int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(project().GetProcess(i)->GetToolName(), c.tool);
        // The block is 10 mm high and so are the flutes. Equal lengths do not give a warning; the
        // flutes must be shorter than the depth.
        EXPECT_EQ(builder.ReachWarning(), "") << "flutes as long as the block is high reach its bottom";
    }

    // Cutting from 5 mm above the block: 20 mm deep with 10 mm flutes.
    TAVProcess& rough = *project().GetProcess(0);
    // The depth is taken from the process as it stands: from 15 down to -5 is 20 mm. Changing the
    // start height is enough, without another build.
    rough.SetStartHeight(15.0, -1);
    CProcessBuilder builder(&document);
    // The text has one line for each process whose tool is too short, and here that is the
    // roughing alone. The tool is "ball 3" because the fine case was built last.
    EXPECT_EQ(builder.ReachWarning(),
              "「" + rough.GetProcessName() + "」: ツール「ball 3」の刃長 10.00 mm、深さ 20.00 mm\n");
}

TEST_F(CProcessBuilderTest, AFullMagazineChoosesOnlyAmongTheToolsInUse)
{
    addTool("ball 1.0", 1, 1.0, 0.5);
    const platform::Guid inUse = addTool("ball 6.0", 1, 6.0, 3.0);
    host.settings.machine.atc_id = 1;
    // One place in the magazine and one tool in use make it full.
    host.settings.machine.atc_stock = 1;
    auto* existing = new TAVProcess;
    // A tool counts as in use when a process of the project refers to its id, so this process
    // needs nothing else.
    existing->SetToolID(inUse);
    project().Append(existing);
    answer(0, 1, 1, 0);
    CProcessBuilder builder(&document);
    ASSERT_TRUE(builder.SelectTools());
    // "ball 1.0" is enabled in the database but left out. Otherwise it would win the next step:
    // fine looks for the largest ball of at most 3.001 mm first, and 6 mm is reached only when
    // there is none.
    ASSERT_EQ(builder.EnabledTools().size(), 1u);
    TAVProcess process;
    ASSERT_TRUE(builder.SetDefaultTool(&process));
    EXPECT_EQ(process.GetToolName(), "ball 6.0") << "the 3 mm key's nearest among the tools in use";
    host.settings.machine.atc_stock = 2;
    // The list is made anew from the current settings and stays as it is until the next
    // SelectTools, so a changed magazine size has no effect before this call.
    ASSERT_TRUE(builder.SelectTools());
    EXPECT_EQ(builder.EnabledTools().size(), 2u) << "room in the magazine: every enabled tool";
}

TEST_F(CProcessBuilderTest, ABlockCutFromBothSidesGetsFourNamedProcesses)
{
    addTool("ball 3.0", 1, 3.0, 1.5);
    answer(0, 1, 1, 1);
    CProcessBuilder builder(&document);
    ASSERT_TRUE(builder.BuildAll());
    struct Expected {
        const char* name;
        const char* file;
        std::int32_t mode;
        std::int32_t face;
    };
    // The first side is finished before the second begins. Roughing and finishing are numbered
    // separately, names from 1 and files from 000, so the second roughing is 荒削り2 with ROUGH001.
    const Expected expected[] = {
        {"荒削り1", "ROUGH000", 0, 0},
        {"仕上げ1", "FINISH000", 1, 0},
        {"荒削り2", "ROUGH001", 0, 1},
        {"仕上げ2", "FINISH001", 1, 1},
    };
    ASSERT_EQ(project().GetProcessNumber(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        const TAVProcess& p = *project().GetProcess(i);
        EXPECT_EQ(p.GetProcessName(), expected[i].name);
        // Joined through the path class so that the separator is the platform's own. The three
        // files of a process differ in their extension alone.
        const std::string base = (fs::path(workSpace) / expected[i].file).string();
        EXPECT_EQ(p.GetYCLFileName(), base + ".ycl");
        EXPECT_EQ(p.GetYLKFileName(), base + ".ylk");
        EXPECT_EQ(p.GetPrnFileName(), base + ".prn");
        EXPECT_EQ(p.GetCutMode(), expected[i].mode);
        EXPECT_EQ(p.GetCutFace(), expected[i].face);
        EXPECT_EQ(p.GetToolName(), "ball 3.0");
        EXPECT_EQ(p.GetToolMaterial(), "超硬");
        // The feed comes from the database conditions for the kind of cut: 100 for roughing (mode
        // 0) and 200 for finishing (mode 1).
        EXPECT_DOUBLE_EQ(p.GetCutFeed(), 100.0 * (expected[i].mode + 1));
        EXPECT_EQ(p.GetDwellTime(), 2);
        EXPECT_EQ(p.Get4AxisMode(), 0);
        EXPECT_EQ(p.GetStartPosition(), 1);
        EXPECT_EQ(p.GetCutMethod(), expected[i].mode == 0 ? 2 : 3);
        EXPECT_EQ(p.GetCutType(), 4);
        EXPECT_FALSE(p.GetMgnFlag()) << "both sides: the margins are not used";
        // Both sides: each side reaches the middle, the ball's tip below it.
        EXPECT_EQ(p.GetCutDepth(-1), TAVProcess::CUTDEPTH_ZERO);
        // The middle of the block is at 0. The ball's tip goes one radius, 1.5 mm, below it, so
        // that the sides of the ball reach the middle too and no ridge remains between the two
        // halves.
        EXPECT_NEAR(p.GetEndHeight(-1), -1.5, kTol);
        // Roughing starts at the top of the block, 5. Finishing starts higher, by the radius and
        // 0.6 mm more: 5 + 1.5 + 0.5 + 0.1 = 7.1.
        EXPECT_NEAR(p.GetStartHeight(-1), expected[i].mode == 1 ? 5.0 + 1.5 + 0.5 + 0.1 : 5.0, kTol);
    }
    EXPECT_EQ(project().GetProcess(1)->GetScanAngle(), 1);
}

TEST_F(CProcessBuilderTest, MarginsBySupportsSidesAndMachine)
{
    addTool("flat 3.0", 0, 3.0);
    struct Case {
        const char* what;
        std::int32_t machine, rotaryUnit, cutFace, support;
        bool marginFlag;
        double left, right;
    };
    // The full margin follows from the tool's diameter: 3 + 1 + 0.2 = 4.2 mm for this 3 mm tool.
    const double m = 3.0 + 2 * 0.5 + 0.2;
    // Left and right can be zero while the margin flag stays set, as with rotary unit 2. Supports
    // bring both back in spite of that unit. Unit 11 takes away the left margin alone, while units
    // 7 and 9 switch the margins off altogether.
    const Case cases[] = {
        {"top side", 1, 0, 0, 0, true, m, m},
        {"top side with a rotary unit", 1, 2, 0, 0, true, 0.0, 0.0},
        {"supports", 1, 2, 1, 1, true, m, m},
        {"jewellery, unit 11", 9, 11, 0, 0, true, 0.0, m},
        {"jewellery, unit 7", 10, 7, 0, 0, false, 0.0, 0.0},
        {"jewellery, unit 9", 11, 9, 1, 0, false, 0.0, 0.0},
        {"jewellery, unit 24", 9, 24, 1, 0, true, m, m},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.settings.machine.machine_id = c.machine;
        host.settings.machine.rotation_id = c.rotaryUnit;
        answer(1, 0, 1, c.cutFace, c.support);
        CProcessBuilder builder(&document);
        ASSERT_TRUE(builder.SelectTools());
        auto* p = new TAVProcess;
        // Set beforehand, so that the check below proves SetupProcess clears the flag and does not
        // merely find it at its default.
        p->SetSlopeFlag(true);
        ASSERT_TRUE(builder.SetupProcess(p, true));
        EXPECT_NEAR(p->GetMgnLeft(), c.left, kTol);
        EXPECT_NEAR(p->GetMgnRight(), c.right, kTol);
        // Top does not follow left and right: it is the full margin whenever the flag is set, even
        // where the two sides are 0.
        EXPECT_NEAR(p->GetMgnTop(), c.marginFlag ? m : 0.0, kTol);
        EXPECT_EQ(p->GetMgnFlag(), c.marginFlag);
        EXPECT_FALSE(p->GetSlopeFlag());
        ASSERT_NE(p->GetMolderFlask(), nullptr) << "every process gets its frame";
    }
}

TEST_F(CProcessBuilderTest, ACylinderStockMakesRotaryProcesses)
{
    addTool("ball 3.0", 1, 3.0, 1.5);
    // Work shape 0 asks for the cylinder, which has no sides to choose between, hence -1 for the
    // cut face.
    answer(0, 1, 0, -1);
    CProcessBuilder builder(&document);
    ASSERT_TRUE(builder.BuildAll());
    ASSERT_EQ(project().GetProcessNumber(), 2);
    double inner = 0.0;
    double outer = 0.0;
    // The outer radius is where the cut starts. Heights of a rotary process are measured from the
    // axis, so the cut ends at 0.
    document.GetTAVFile()->GetModel()->GetDspInOutR(inner, outer);
    for (int i = 0; i < 2; ++i) {
        const TAVProcess& p = *project().GetProcess(i);
        EXPECT_EQ(p.Get4AxisMode(), 1);
        EXPECT_EQ(p.GetCutMethod(), 0);
        EXPECT_EQ(p.GetCutType(), 6);
        EXPECT_EQ(p.GetStartPosition(), 5);
        // The range along the axis is taken from the process's own frame, so the frame must
        // already exist when the range is set.
        const TPMBox3D under = p.GetMolderFlask()->GetUnderMinMax();
        EXPECT_NEAR(p.GetLeftX(), under.min.x, kTol);
        EXPECT_NEAR(p.GetRightX(), under.max.x, kTol);
        // Two zeros would also match an empty box in the checks above; this one makes sure that
        // there is a length to cut.
        EXPECT_LT(p.GetLeftX(), p.GetRightX());
        EXPECT_EQ(p.GetStartAngle(), 0.0);
        EXPECT_EQ(p.GetEndAngle(), 360.0);
        EXPECT_NEAR(p.GetStartHeight(-1), outer, kTol);
        EXPECT_EQ(p.GetEndHeight(-1), 0.0);
    }
}

TEST_F(CProcessBuilderTest, OtherKindsKeepTheirToolAndConditions)
{
    addTool("ball 3.0", 1, 3.0, 1.5);
    answer(0, 1, 1, 0);
    CProcessBuilder builder(&document);
    ASSERT_TRUE(builder.SelectTools());
    // Kinds other than those the builder chooses a tool for. A fitting ball is enabled all the
    // same, so keeping "own" is not for lack of a choice.
    for (std::int32_t mode : {3, 4}) {
        SCOPED_TRACE(mode);
        auto* p = new TAVProcess;
        p->SetCutMode(TAVProcess::TAVPRO_CUTMODE(mode));
        p->SetToolName("own");
        p->SetToolDia(2.0);
        p->SetCutFeed(123.0);
        ASSERT_TRUE(builder.SetupProcess(p, true));
        EXPECT_EQ(p->GetToolName(), "own");
        EXPECT_EQ(p->GetCutFeed(), 123.0) << "the database has no conditions of this kind";
        EXPECT_EQ(p->GetProcessName(), "") << "only the three kinds are named";
        // Worked out from the process's own 2 mm tool, giving 2.2, and without the extra 1 mm that
        // the margin test has for its processes.
        EXPECT_NEAR(p->GetMgnTop(), 2.0 + 0.2, kTol);
        // The whole height of the block, 5 to -5, with no allowance for a tool radius at either
        // end.
        EXPECT_NEAR(p->GetStartHeight(-1), 5.0, kTol);
        EXPECT_NEAR(p->GetEndHeight(-1), -5.0, kTol);
        EXPECT_EQ(p->GetStartPosition(), 1);
    }
}

TEST_F(CProcessBuilderTest, FailuresStopTheBuild)
{
    answer(0, 1, 1, 0);
    CProcessBuilder withoutTools(&document);
    EXPECT_FALSE(withoutTools.BuildAll()) << "no enabled tool at all";
    // A build that fails for lack of tools leaves the project empty, with no process half set up.
    EXPECT_EQ(project().GetProcessNumber(), 0);
    addTool("flat 3.0", 0, 3.0, 0.0, /*myTool=*/true);
    // The tool is added first, so the failure that follows can only come from the missing
    // database.
    host.database = nullptr;
    CProcessBuilder withoutDatabase(&document);
    EXPECT_FALSE(withoutDatabase.SelectTools());
    EXPECT_FALSE(withoutDatabase.HasDrillTool());
}

TEST_F(CProcessBuilderTest, ToolsThatAreNoLongerMyToolsAreReplaced)
{
    // The id is kept in order to take this tool off My Tools later on.
    const platform::Guid gone = addTool("ball 3.0", 1, 3.0, 1.5);
    addTool("ball 2.0", 1, 2.0, 1.0);
    answer(0, 1, 1, 0);
    CProcessBuilder builder(&document);
    ASSERT_TRUE(builder.BuildAll());
    ASSERT_EQ(project().GetProcess(0)->GetToolName(), "ball 3.0");
    EXPECT_FALSE(builder.ReplaceNonMyTools()) << "all tools are My Tools";
    ASSERT_TRUE(db.DeleteMyTool(gone));
    // The builder still holds the list from before the deletion. It has to be read again before
    // the replacement, which compares the processes with the current My Tools.
    ASSERT_TRUE(builder.SelectTools());
    EXPECT_TRUE(builder.ReplaceNonMyTools());
    EXPECT_EQ(project().GetProcess(0)->GetToolName(), "ball 2.0");
    EXPECT_EQ(project().GetProcess(1)->GetToolName(), "ball 2.0");

    // With nothing to change to, a process keeps its tool and does not count as changed.
    ASSERT_TRUE(db.DeleteMyTool(project().GetProcess(0)->GetToolID()));
    // Fails because the last of the two tools has now gone from My Tools, which leaves the builder
    // with nothing to offer.
    ASSERT_FALSE(builder.SelectTools());
    // A feed that the database does not give, so a process whose conditions were set again would
    // show it.
    project().GetProcess(0)->SetCutFeed(77.0);
    EXPECT_FALSE(builder.ReplaceNonMyTools());
    EXPECT_EQ(project().GetProcess(0)->GetToolName(), "ball 2.0");
    EXPECT_EQ(project().GetProcess(0)->GetCutFeed(), 77.0);
    EXPECT_FALSE(builder.HasDrillTool());
    // Type 4 is a drill. The answer comes from the processes, not from the enabled tools, of which
    // there are none here, and one process with a drill is enough.
    project().GetProcess(1)->SetToolType(TAVProcess::TAVPRO_TOOLTYPE(4));
    EXPECT_TRUE(builder.HasDrillTool());
}

} // namespace
