// The "3rd" page headless: the smallest stock for model, frames and machine; the size fields
// with their limits, filtering and path questions; the material list and the placement; and
// what entering and leaving the page keeps or clears.
#include "app/panels/CMainPP3.h"

#include "app/gui/ControlMap.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/document/HelpViewer.h"
#include "app/document/RegistryAccess.h"
#include "app/document/AppRoutines.h"
#include "app/resources/StringTable.h"

#include "conddb/BuiltinMaterials.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMCLPath.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using Page = CMainPP3;

// Compared as a whole with the message shown, so a change of wording on the page has to be made
// here too. It says that the created tool paths will be deleted because a setting changed.
const std::string kPathQuestion = "設定が変わったため、作成済みのツールパスを削除します。";
// Shown when a typed size is below the minimum: the material is too small to cut the model from.
const std::string kTooSmall = "材料が小さくモデルを削り出せません。\n切削に必要なサイズの材料を取り付けてください。";

/// A step page with nothing of its own.
class StepPage : public CPanelPage {
public:
    StepPage() : CPanelPage(nullptr, /*stepButtons=*/true) { }
};

/// Top and bottom faces of the box `lo`..`hi`, written as the job's model file.
void writeBox(const std::string& path, const TPMVec3D& lo, const TPMVec3D& hi)
{
    // Two triangles at each of the two heights are enough: the tests need the extent of the box,
    // not its side walls. The surface's box is computed before the surface goes into the model.
    TAVTriSurface surface;
    for (double z : {lo.z, hi.z}) {
        surface.AddTriangle(TPMVec3D(lo.x, lo.y, z), TPMVec3D(hi.x, lo.y, z), TPMVec3D(hi.x, hi.y, z));
        surface.AddTriangle(TPMVec3D(lo.x, lo.y, z), TPMVec3D(hi.x, hi.y, z), TPMVec3D(lo.x, hi.y, z));
    }
    surface.SettingBox();
    TAVTriModel model;
    model.AddTriSurface(surface);
    // A failure here ends only this helper. The test that called it runs on and then fails at
    // loading the file.
    ASSERT_TRUE(model.WriteModel(path.c_str()));
}

class CMainPP3Test : public testing::Test {
protected:
    // The order matters in two places: the materials must be in the database before the tool is
    // added, because addToolAtLevel writes a condition for each of them, and the window must be
    // shown and active before a test relies on focus.
    CMainPP3Test() : set(&host, &document)
    {
        CPanelSet::SetAnimationEnabled(false);
        CUserSettings::SetMachineInfoLibraryName("CarvonaPanelMachineInfo.dll");
        // A value left in the environment would change what the machine reports, so a test that
        // wants one sets it itself.
        unsetenv("CARVONA_TEST_ROTARY_SIZE");
        env.host.database = &db;
        for (int level : {1, 2, 3}) {
            CTAVdbMaterial material;
            material.m_strName = "M" + std::to_string(level);
            material.m_nLevel = level;
            (void)db.AddMaterial(material);
            materials.push_back(material.m_uuid);
        }
        machine().machine_id = 1;
        // Materials up to this level are offered, so M1 to M3 are all within the machine's reach.
        machine().machine_level = 3;
        machine().tool_limit = 10.0;
        machine().stroke[0] = 200.0;
        machine().stroke[1] = 150.0;
        machine().stroke[2] = 100.0;
        tool = addToolAtLevel("flat 3.0", 3);
        (void)set.AddPage("2nd", new StepPage);
        (void)set.AddPage("3rd", page = new CMainPP3);
        (void)set.AddPage("Detail", new CPanelPage);
        host.resize(330, 900);
        host.show();
        host.activateWindow();
        // Typed values are committed when the focus moves, which needs an active window. EXPECT is
        // used because an ASSERT cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // Puts back what lives outside the fixture: the animation switch, the library name and the
    // environment variable.
    ~CMainPP3Test() override
    {
        CPanelSet::SetAnimationEnabled(true);
        CUserSettings::SetMachineInfoLibraryName("TAVext.dll");
        unsetenv("CARVONA_TEST_ROTARY_SIZE");
    }

    CMachineConfig& machine() { return env.host.settings.machine; }
    /// A My Tool of `level` with conditions for every test material.
    platform::Guid addToolAtLevel(const std::string& name, int level)
    {
        CTAVdbTool t;
        t.m_strName = name;
        t.m_nUserDef = 1;
        t.m_lfDiameter = 3.0;
        t.m_lfBladeLength = 10.0;
        t.m_nLevel = level;
        (void)db.AddNewTool(t, /*addToMyTools=*/true);
        for (const platform::Guid& material : materials) {
            CTAVdbCondition condition;
            // The condition belongs to the pair of tool and material. A material added later by a
            // test has none, which the test of the Edit button relies on.
            condition.m_aKey = CTAVdbConditionKey(t.m_uuid, material);
            // The roughing values, 100 and 8000, are what a reload of the conditions is recognised
            // by.
            condition.m_aValue[0].m_lfFeed = 100.0;
            condition.m_aValue[0].m_nRev = 8000;
            (void)db.AddNewCondition(condition);
        }
        return t.m_uuid;
    }
    TAVProject& project() { return *document.GetTAVFile()->GetTAVProject(); }
    TAVWorkModel& stock() { return *document.GetTAVFile()->GetWorkModel(); }
    QLineEdit* field(int axis) { return gui::control<QLineEdit>(page, Page::kSizeIds[axis]); }
    QComboBox* combo(int id) { return gui::control<QComboBox>(page, id); }
    QString text(int id) { return gui::control<QLabel>(page, id)->text(); }

    /// A job whose model is the box `lo`..`hi` and whose step-2 answers are `choice`.
    TAVFile& makeJob(const TPMVec3D& lo, const TPMVec3D& hi, CMillingChoice choice = blockTopSide())
    {
        // Each call makes a new job, so a loop can call this again and start without the processes
        // and paths of the round before.
        TAVFile& job = document.makeJob();
        const fs::path workSpace = env.hives.root() / "ws";
        // The directory must exist before writeBox can write into it. An existing one is no error,
        // and the model file is simply overwritten.
        fs::create_directories(workSpace);
        job.SetTargetWorkSpaceName(workSpace.string(), true);
        writeBox((workSpace / "box.mdl").string(), lo, hi);
        EXPECT_EQ(job.OpenTavMdlFile((workSpace / "box.mdl").string(), true), 0);
        (void)job.GetModel()->CreateAISObject(0.0);
        (void)document.SetMillingEnv(choice);
        return job;
    }
    // The block shape with the other answers that most tests share. Tests for a cylinder pass 0 as
    // the third value.
    static CMillingChoice blockTopSide() { return CMillingChoice{0, 1, 1, 0, 0, 0}; }
    /// A roughing process whose frame reaches past the model by the margins (mm).
    TAVProcess& addProcess(double left, double right, double top, double bottom)
    {
        auto* process = new TAVProcess;
        process->SetCutMode(TAVProcess::CUTMODE_ROUGH);
        // Counted before the process is appended, so the first one is "rough1" with
        // "process1.ycl". The number keeps the path files apart: with a shared name, one process
        // would read the path of another.
        const int n = project().GetProcessNumber() + 1;
        process->SetProcessName("rough" + std::to_string(n));
        process->SetToolID(tool);
        process->SetToolDia(3.0);
        process->SetOutPutFlag(true);
        process->SetMgnFlag(true);
        process->SetMgnLeft(left);
        process->SetMgnRight(right);
        process->SetMgnTop(top);
        process->SetMgnBtm(bottom);
        TAVFile& job = *document.GetTAVFile();
        process->SetYCLFileName(job.GetFullFileName("process" + std::to_string(n) + ".ycl"));
        project().Append(process);
        // The frames are set up for the project as a whole, so this has to follow Append. Without
        // it the margins given above would not reach the stock computation.
        project().SetUpMolderFlask(&job);
        return *process;
    }
    /// Gives `process` a computed path of one move.
    static void givePath(TAVProcess& process)
    {
        // Written to the process's own file and read back, as for a path that was really computed.
        // The process must have its file name by now, which addProcess sees to.
        TPMCLPath path;
        TPMCLPathElm move;
        move.AddPoint(0, 0, 0);
        move.AddPoint(1, 0, 0);
        path.AddElm(move);
        ASSERT_TRUE(path.WriteYCLFormat(process.GetYCLFileName().c_str()));
        ASSERT_TRUE(process.ReadCLPath());
    }
    static bool hasPath(TAVProcess& process)
    {
        // No path object and an empty path both count as no path, and the null check has to come
        // first.
        return process.GetCLPath() != nullptr && !process.GetCLPath()->IsEmpty();
    }
    // Passes through "2nd" so that "3rd" is really entered and runs its entry handling, even if it
    // was already showing.
    void enter()
    {
        document.SetStepIndex(3);
        ASSERT_TRUE(set.SetActive("2nd"));
        ASSERT_TRUE(set.SetActive("3rd"));
    }
    // Runs the page's leaving and entering handling once, without touching the step index as
    // enter() does.
    void leaveAndEnter()
    {
        ASSERT_TRUE(set.SetActive("2nd"));
        ASSERT_TRUE(set.SetActive("3rd"));
    }
    /// Types `value` over a field and moves the focus on, as the user does.
    void type(int axis, const QString& value)
    {
        // Real key presses reach the field one at a time, so its filter sees them as it would from
        // a user. selectAll makes the new text replace the old.
        field(axis)->setFocus();
        field(axis)->selectAll();
        QTest::keyClicks(field(axis), value);
        // Losing the focus is what commits the value. The focus goes to Y from the X field and to
        // X from the others, so it always leaves the field just typed in.
        field(axis == 0 ? 1 : 0)->setFocus();
    }
    /// A 60 x 40 x 12 block job (model 20 x 20 x 12) entered and sized to the minimum.
    void sizedBlockJob()
    {
        // The minimum follows from the model and the frames: 20 + 20 + 20 = 60 along X, 20 + 10 +
        // 10 = 40 along Y, and the model's own 12 in height.
        makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6));
        addProcess(20, 20, 10, 10);
        enter();
        type(0, "60");
        type(1, "40");
        type(2, "12");
        ASSERT_EQ(stock().GetWorkSize().x, 60.0);
        ASSERT_EQ(stock().GetWorkSize().z, 12.0);
    }

    // Declared first and destroyed last, so its directory outlives the document whose files lie in
    // it. `set` comes after `host` and `document` because it is built from their addresses.
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    std::vector<platform::Guid> materials;
    platform::Guid tool;
    app::test::PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP3* page = nullptr;
};

TEST_F(CMainPP3Test, RequiredStockFollowsFramesModelAndMachine)
{
    // Each row sets the machine, the rotary unit, the clamp offsets and the display unit, so
    // nothing carries over from the row before.
    struct Case {
        const char* what;
        CMillingChoice choice;
        std::int32_t machineId, rotaryUnit, unit;
        double left, right; // frame margins beyond the 20 mm wide model along X
        double clampA, clampB;
        double x, y, z; // expected smallest stock (z < 0: not checked)
    };
    // The choices for both sides differ only in the last value, the supports. With them X grows
    // from 60 to 80; without them X falls back to the model's 20, while Y is 60 either way.
    const CMillingChoice both{0, 1, 1, 1, 0, 1};
    const CMillingChoice bothNoSupport{0, 1, 1, 1, 0, 0};
    const CMillingChoice cylinder{0, 1, 0, 0, 0, 0};
    // The inch row: 20 + 15 + 15 = 50 mm is 1.968504 inch, shown as 1.9685, and 1.9685 x 25.4
    // gives back 49.9999 mm.
    const Case cases[] = {
        {"frames of one side", blockTopSide(), 1, 0, 0, 20, 20, 0, 0, 60.0, 40.0, 12.0},
        {"both sides with supports", both, 1, 0, 0, 20, 20, 0, 0, 80.0, 60.0, 12.0},
        {"both sides without supports: the model's X", bothNoSupport, 1, 0, 0, 20, 20, 0, 0, 20.0, 60.0, 12.0},
        {"jewellery unit 8 with a frame past -18", blockTopSide(), 9, 8, 0, 10, 0, 0, 0, 38.0, -1, -1},
        {"rotary unit clamped at both ends", cylinder, 1, 2, 0, 15, 10, 10, 12, 72.01, -1, -1},
        {"inch display rounds to what it shows", blockTopSide(), 1, 0, 1, 15, 15, 0, 0, 49.9999, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6), c.choice);
        addProcess(c.left, c.right, 10, 10);
        machine().machine_id = c.machineId;
        machine().rotation_id = c.rotaryUnit;
        machine().clamp_offset_a = c.clampA;
        machine().clamp_offset_b = c.clampB;
        env.host.settings.unit = c.unit;
        // The two calls stand in for entering the page, so only the set-up of the stock is tested,
        // without fields or messages.
        page->RememberJobState();
        page->SetUpStockShape();
        const TPMVec3D minimum =
            c.choice.work_shape == 0 ? TPMVec3D(stock().GetMinLength(), 0, 0) : stock().GetMinSize();
        EXPECT_NEAR(minimum.x, c.x, 1e-9);
        // Rows that are about X alone carry -1, and a negative y skips the checks of both y and z.
        // For the cylinder this is needed, as its minimum is a length and the other two values are
        // filled with zeros.
        if (c.y >= 0) {
            EXPECT_NEAR(minimum.y, c.y, 1e-9);
            EXPECT_NEAR(minimum.z, c.z, 1e-9);
        }
    }
}

TEST_F(CMainPP3Test, CylinderDiameterComesFromTheModelsOuterRadius)
{
    // A flat model (centred on load) whose farthest points from the rotary axis lie 7.123 mm
    // off it, while its frames are much wider across Y.
    TAVFile& job = document.makeJob();
    const fs::path workSpace = env.hives.root() / "ws";
    fs::create_directories(workSpace);
    job.SetTargetWorkSpaceName(workSpace.string(), true);
    {
        TAVTriSurface surface;
        // One triangle in the plane of the axis is enough: its corners at Y -7.123 and 7.123 are
        // the farthest points from the axis.
        surface.AddTriangle(TPMVec3D(-10, -7.123, 0), TPMVec3D(10, -7.123, 0), TPMVec3D(0, 7.123, 0));
        surface.SettingBox();
        TAVTriModel model;
        model.AddTriSurface(surface);
        ASSERT_TRUE(model.WriteModel((workSpace / "thin.mdl").c_str()));
    }
    ASSERT_EQ(job.OpenTavMdlFile((workSpace / "thin.mdl").string(), true), 0);
    (void)job.GetModel()->CreateAISObject(0.0);
    (void)document.SetMillingEnv(CMillingChoice{0, 1, 0, 0, 0, 0});
    addProcess(5, 5, 30, 30);
    machine().rotation_id = 2;
    page->RememberJobState();
    page->SetUpStockShape();
    // Twice 7.123 is 14.246, which becomes 14.25 at two decimals. Had the frames decided, with 30
    // mm more on both sides, the diameter would be far larger.
    EXPECT_DOUBLE_EQ(stock().GetMinDiam(), 14.25);
    // isHidden() asks for the field's own state. isVisible() would be false in any case, because
    // this test never makes the page active.
    EXPECT_TRUE(gui::control<QLineEdit>(page, Page::kIdSizeZ)->isHidden()) << "a cylinder has no Z row";
    EXPECT_EQ(text(Page::kIdLabelY).toStdString(), "Φ(&D):");
}

TEST_F(CMainPP3Test, EnteringShowsTheSmallestStockAndCommitsOnlyWhenEveryFieldIsIn)
{
    makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6));
    addProcess(20, 20, 10, 10);
    enter();
    // The hint shows the smallest size followed by a wave dash, meaning "from 60.00 up".
    EXPECT_EQ(text(Page::kIdHintX).toStdString(), "(60.00～)");
    EXPECT_EQ(text(Page::kIdHintY).toStdString(), "(40.00～)");
    EXPECT_FALSE(gui::control<QPushButton>(page, Page::kIdCreate)->isEnabled()) << "no stock yet";

    type(0, "6a0");
    EXPECT_EQ(field(0)->text(), "60.00") << "letters vanish, the accepted value is shown in display precision";
    EXPECT_TRUE(page->IsEntered(0));
    type(1, "40");
    // X and Y are accepted but Z is still empty, so the stock is not written and paths cannot be
    // created.
    EXPECT_FALSE(gui::control<QPushButton>(page, Page::kIdCreate)->isEnabled()) << "the stock waits for every field";
    type(2, "12");
    EXPECT_EQ(stock().GetWorkSize().x, 60.0);
    EXPECT_NEAR(stock().GetWorkSize().y, 40.0, 1e-9);
    EXPECT_EQ(stock().GetWorkSize().z, 12.0);
    EXPECT_TRUE(gui::control<QPushButton>(page, Page::kIdCreate)->isEnabled());
    EXPECT_TRUE(env.texts().empty());
}

TEST_F(CMainPP3Test, TheLargestStockIsFlooredToTheDisplayAndNamedInTheMessage)
{
    makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6));
    addProcess(20, 20, 10, 10);
    // The limit comes from the stroke, cut to the two displayed places: 203.2049 becomes 203.20.
    machine().stroke[0] = 203.2049;
    enter();
    // 203.2005 is half a thousandth above the limit and still passes.
    EXPECT_TRUE(page->CheckMaxSize(0, TPMVec3D(203.2005, 0, 0), true));
    EXPECT_TRUE(env.texts().empty());
    // 203.202 is below the raw stroke of 203.2049 but two thousandths above the displayed limit,
    // so it is refused.
    EXPECT_FALSE(page->CheckMaxSize(0, TPMVec3D(203.202, 0, 0), true));
    EXPECT_EQ(env.texts(), std::vector<std::string>{"203.20 (mm) 以下の数値を入力してください。"});
    EXPECT_TRUE(field(0)->hasFocus()) << "the focus goes back to the field";
}

TEST_F(CMainPP3Test, TheSmallestStockIsComparedAtDisplayPrecision)
{
    makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6));
    addProcess(20, 20, 10, 10);
    enter();
    // Set after entering, because the entry computes the minimum itself and would overwrite it
    // with 60.
    stock().SetMinSize(0, 12.346); // shown as 12.35
    type(0, "12.34");
    EXPECT_EQ(env.texts(), std::vector<std::string>{kTooSmall});
    EXPECT_FALSE(page->IsEntered(0));
    // No value had been accepted in this field yet, so what comes back is the empty text.
    EXPECT_EQ(field(0)->text(), "") << "the snapshot comes back";
    type(0, "12.35");
    // Still the one message from the refused 12.34; the accepted value adds none.
    EXPECT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(field(0)->text(), "12.35");
    EXPECT_TRUE(page->IsEntered(0));
}

TEST_F(CMainPP3Test, OnlyAChangedHeightAsksBeforeThePathsGo)
{
    // Starts from a stock of 60 x 40 x 12 that is already committed, so the height typed first
    // below is no change.
    sizedBlockJob();
    TAVProcess& process = *project().GetProcess(0);
    givePath(process);

    type(2, "12");
    EXPECT_TRUE(env.texts().empty()) << "the same value asks nothing";
    EXPECT_TRUE(hasPath(process));
    // Shown as "12.00" once typed as "12": leaving the page finds nothing changed either.
    leaveAndEnter();
    EXPECT_TRUE(env.texts().empty()) << env.texts().front();
    EXPECT_TRUE(hasPath(process));

    type(0, "70");
    EXPECT_TRUE(env.texts().empty()) << "X never asks";
    EXPECT_EQ(stock().GetWorkSize().x, 70.0);

    // The answer must be waiting before the typing starts, as the question appears while type()
    // moves the focus on.
    env.messages.script({gui::IDNO});
    type(2, "20");
    EXPECT_EQ(env.texts(), std::vector<std::string>{kPathQuestion});
    // A refused change is undone in the field as well, so the field, the stock and the paths still
    // agree.
    EXPECT_EQ(field(2)->text(), "12.00") << "No puts the old height back";
    EXPECT_TRUE(hasPath(process));

    env.messages.script({gui::IDYES});
    type(2, "20");
    EXPECT_EQ(stock().GetWorkSize().z, 20.0);
    EXPECT_FALSE(hasPath(process));
    // The status text follows at once and reads "not created".
    EXPECT_EQ(text(Page::kIdPathText).toStdString(), "未生成");
}

TEST_F(CMainPP3Test, InchDisplayShowsInchesWithFourPlaces)
{
    makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6));
    // Without margins the smallest stock is the model's 20 x 20 x 12, so 25.4 is accepted in all
    // three fields. It is chosen because it shows as exactly 1.0000 inch.
    addProcess(0, 0, 0, 0);
    enter();
    for (int axis = 0; axis < 3; ++axis)
        type(axis, "25.4");
    env.host.settings.unit = 1;
    // A changed unit refreshes the active page.
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_EQ(field(0)->text(), "1.0000");
    EXPECT_EQ(text(Page::kIdUnitX), "inch");
    EXPECT_EQ(text(Page::kIdUnitZ), "inch");
}

TEST_F(CMainPP3Test, AnUntouchedFieldInInchesKeepsTheStockAndItsPaths)
{
    // 30 x 40 x 45 mm shows as 1.1811 x 1.5748 x 1.7717 inch, which read back is 29.99994 x
    // 39.99992 x 45.00118 mm: a field clicked into and left as it was is no change.
    makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6));
    TAVProcess& process = addProcess(0, 0, 0, 0);
    enter();
    type(0, "30");
    type(1, "40");
    type(2, "45");
    givePath(process);
    // A copy taken before the unit changes, for the exact comparison further down.
    const TPMVec3D stored = stock().GetWorkSize();
    env.host.settings.unit = 1;
    ASSERT_TRUE(page->OnSetActive());
    ASSERT_EQ(field(2)->text(), "1.7717");
    // The height is visited first and once more after X and Y, because it is the field whose
    // change would cost the paths. Taken as typed, 1.7717 inch would turn 45 into 45.00118 mm.
    for (int axis : {2, 0, 1, 2}) {
        SCOPED_TRACE(axis);
        field(axis)->setFocus();
        field(axis == 0 ? 1 : 0)->setFocus();
    }
    // Leaving the page looks at the fields once more, so the untouched inch texts must pass there
    // too.
    leaveAndEnter();
    EXPECT_TRUE(env.texts().empty()) << env.texts().front();
    EXPECT_TRUE(hasPath(process));
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(stock().GetWorkSize()[axis], stored[axis]) << "axis " << axis << " exactly as stored";

    // A value typed in inches is still taken as typed.
    env.messages.script({gui::IDYES});
    type(2, "1.8");
    // 1.8 inch is 45.72 mm, a real change of height, so the question comes and the scripted Yes
    // lets the paths go.
    EXPECT_DOUBLE_EQ(stock().GetWorkSize().z, 1.8 * 25.4);
    EXPECT_FALSE(hasPath(process));
}

TEST_F(CMainPP3Test, PathStateGrantsTheStepsAfterIt)
{
    sizedBlockJob();
    TAVProcess& first = *project().GetProcess(0);
    TAVProcess& second = addProcess(20, 20, 10, 10);
    // State 0 is no path, 1 some but not all, 2 all created. Only state 2 moves the step index on,
    // from 3 to 5.
    struct Case {
        bool firstOutput, firstPath, secondPath;
        int state;
        const char* text;
        int step;
    };
    const Case cases[] = {
        {false, false, false, 0, "未生成", 3},
        {true, true, false, 1, "一部未生成", 3},
        {true, true, true, 2, "生成済", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        first.SetOutPutFlag(c.firstOutput);
        // Both processes get the same output flag, so the rows differ in which of them has a path
        // and in whether any is put out at all.
        second.SetOutPutFlag(c.firstOutput);
        // Removes the paths of the row before, which would otherwise count in this one.
        first.ClearCLPath();
        second.ClearCLPath();
        if (c.firstPath)
            givePath(first);
        if (c.secondPath)
            givePath(second);
        // Reset for each row, so that a true value below can only come from ShowPathStatus.
        document.GetTAVFile()->SetCreateSimMode(false);
        page->ShowPathStatus(page->GetPathState());
        EXPECT_EQ(page->GetPathState(), c.state);
        EXPECT_EQ(text(Page::kIdPathText).toStdString(), c.text);
        EXPECT_EQ(document.GetStepIndex(), c.step);
        EXPECT_EQ(document.GetTAVFile()->IsCreateSimModel(), c.state == 1)
            << "only a partial state asks for a new simulation";
    }
}

TEST_F(CMainPP3Test, MaterialsAreThoseEveryToolAndTheMachineCanCut)
{
    makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6));
    // Reads the names in the order of the list, so the comparisons check the order as well as the
    // content.
    const auto listed = [this] {
        std::vector<std::string> names;
        names.reserve(static_cast<std::size_t>(combo(Page::kIdMaterial)->count()));
        for (int i = 0; i < combo(Page::kIdMaterial)->count(); ++i)
            names.push_back(combo(Page::kIdMaterial)->itemText(i).toStdString());
        return names;
    };
    page->FillMaterialCombo();
    EXPECT_EQ(listed(), (std::vector<std::string>{"M1", "M2", "M3"})) << "no processes: up to the machine";

    // These tools get no cutting conditions. The list is thus shown to depend on the levels alone.
    const auto levelledTool = [this](int level) {
        CTAVdbTool t;
        t.m_strName = "t" + std::to_string(level);
        t.m_nUserDef = 1;
        t.m_lfDiameter = 2.0;
        t.m_nLevel = level;
        (void)db.AddNewTool(t, /*addToMyTools=*/true);
        return t.m_uuid;
    };
    // The tool of level 2 is the weakest link: the lowest of 2, 5 and the machine's 3 is 2, so M3
    // drops out.
    addProcess(0, 0, 0, 0).SetToolID(levelledTool(2));
    addProcess(0, 0, 0, 0).SetToolID(levelledTool(5));
    page->FillMaterialCombo();
    EXPECT_EQ(listed(), (std::vector<std::string>{"M1", "M2"}));
}

TEST_F(CMainPP3Test, AJobWithoutMaterialGetsTheDefaultWhenTheSavedOneIsGone)
{
    makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6));
    std::string key;
    (void)GetAppRegistryKey(key, nullptr);
    // The saved material is a newly created identifier, which matches nothing in the database, so
    // the page has to fall back.
    env.hives.text(platform::Hive::CurrentUser, key + "\\Settings\\Value", "cutting_material",
                   platform::Guid::create().toString());
    // The database's built-in material 4 is beyond the machine; a listed one carries its name.
    CTAVdbMaterial base;
    base.m_strName = "Base4";
    base.m_nGuidMatrial = 4;
    // Level 9 is above the machine's 3, which keeps this material off the list. The fallback can
    // then only be found through its name.
    base.m_nLevel = 9;
    (void)db.AddMaterial(base);
    CTAVdbMaterial named;
    named.m_strName = base.m_strName;
    // Level 1 puts the namesake on the list, so it is the one that gets chosen.
    named.m_nLevel = 1;
    (void)db.AddMaterial(named);
    page->FillMaterialCombo();
    EXPECT_EQ(combo(Page::kIdMaterial)->currentText().toStdString(), base.m_strName);
    CTAVdbMaterial stored;
    // Looks the material up from the job and not from the list, since showing the fallback without
    // storing it would leave the job without a material.
    ASSERT_TRUE(db.GetMaterialInfo(document.GetTAVFile()->GetMilling()->GetCuttingMaterial(), stored));
    EXPECT_EQ(stored.m_uuid, named.m_uuid) << "shown and stored";
}

TEST_F(CMainPP3Test, ChoosingAMaterialReloadsConditionsOnlyWhenItChanges)
{
    sizedBlockJob();
    TAVProcess& process = *project().GetProcess(0);
    TAVMillingEnv& milling = *document.GetTAVFile()->GetMilling();
    milling.SetCuttingMaterial(materials[0]);
    page->FillMaterialCombo();
    // The page compares later changes with this snapshot, so it is taken after the job's material
    // is in place.
    page->SaveFieldSnapshot();
    // 1.0 is a marker: a reload would replace it with the 100 of the stored condition.
    process.SetCutFeed(1.0);
    combo(Page::kIdMaterial)->setCurrentIndex(combo(Page::kIdMaterial)->findText("M1"));
    // setCurrentIndex only moves the selection. The handler is called directly, as the page would
    // on a user's choice.
    page->OnCbnSelchangeMaterial();
    EXPECT_EQ(process.GetCutFeed(), 1.0) << "the job's own material reloads nothing";

    givePath(process);
    // A second marker, replaced by 8000 when the new material's condition is loaded.
    process.SetSpindle(1);
    // A new material makes the existing path out of date, so the page asks first. The Yes lets
    // both the path go and the conditions reload.
    env.messages.script({gui::IDYES});
    combo(Page::kIdMaterial)->setCurrentIndex(combo(Page::kIdMaterial)->findText("M2"));
    page->OnCbnSelchangeMaterial();
    EXPECT_EQ(env.texts(), std::vector<std::string>{kPathQuestion});
    EXPECT_TRUE(milling.IsEqualCuttingMaterial(materials[1]));
    EXPECT_EQ(process.GetCutFeed(), 100.0) << "the roughing condition of the tool in the new material";
    EXPECT_EQ(process.GetSpindle(), 8000);
    EXPECT_FALSE(hasPath(process));
}

TEST_F(CMainPP3Test, PlacingTheModelAtTheBottomStoresItAndEntersAgain)
{
    sizedBlockJob();
    // Entry 2 of the list is "move to the bottom", and the same number is stored in the job as the
    // model's Z position.
    combo(Page::kIdPlacement)->setCurrentIndex(2);
    page->OnCbnSelchangePlacement();
    EXPECT_EQ(combo(Page::kIdPlacement)->currentText().toStdString(), "底面へ寄せる");
    EXPECT_EQ(document.GetTAVFile()->GetMilling()->GetModelZPos(), 2);
    // The page enters itself again after the change, which must not take the user to another step.
    EXPECT_EQ(document.m_nCurrentStep, 3);
    EXPECT_EQ(stock().GetWorkSize().x, 60.0) << "the stock is kept";
}

TEST_F(CMainPP3Test, AnUnchangedJobKeepsStockAndPathsUnlessARotaryUnitIsFitted)
{
    sizedBlockJob();
    TAVProcess& process = *project().GetProcess(0);
    givePath(process);
    // 55 is a marker that a new set-up would replace, so finding it after the return proves that
    // none took place.
    stock().SetMinSize(0, 55.0); // a set-up would compute 60 again
    leaveAndEnter();
    EXPECT_TRUE(hasPath(process));
    EXPECT_EQ(stock().GetMinSize().x, 55.0) << "no new set-up";
    EXPECT_EQ(stock().GetWorkSize().x, 60.0);
}

TEST_F(CMainPP3Test, ARotaryUnitSetsTheStockUpOnEveryEntry)
{
    setenv("CARVONA_TEST_ROTARY_SIZE", "80", 1);
    // This is the difference from the unchanged block job: with a rotary unit in the settings the
    // stock is set up again although the job is the same.
    machine().rotation_id = 2;
    makeJob(TPMVec3D(-10, -10, -6), TPMVec3D(10, 10, 6), CMillingChoice{0, 1, 0, 0, 0, 0});
    addProcess(20, 20, 10, 10);
    enter();
    const double setUp = stock().GetMinLength();
    // 1.0 is a marker that must not survive the next entry.
    stock().SetMinLength(1.0);
    leaveAndEnter();
    EXPECT_EQ(stock().GetMinLength(), setUp);
}

TEST_F(CMainPP3Test, MovingTheModelClearsThePathsAtTheNextEntry)
{
    struct Case {
        double moveMm;
        bool cleared;
    };
    // A shift of 1e-8 mm is rounding noise and counts as no move, while 0.0001 mm already does.
    for (const Case& c : {Case{1e-8, false}, Case{0.0001, true}}) {
        SCOPED_TRACE(c.moveMm);
        sizedBlockJob();
        TAVProcess& process = *project().GetProcess(0);
        givePath(process);
        ASSERT_TRUE(set.SetActive("2nd"));
        // Moved while another page is active, so the difference is only noticed when "3rd" is
        // entered again.
        document.GetTAVFile()->GetModel()->SetMoveMatrix(TPMVec3D(c.moveMm, 0, 0));
        ASSERT_TRUE(set.SetActive("3rd"));
        EXPECT_EQ(hasPath(process), !c.cleared);
    }
}

TEST_F(CMainPP3Test, AJewelleryMachineProposesItsStockForEmptyFields)
{
    // Must be set before the page is entered, because the proposal is made during that entry.
    setenv("CARVONA_TEST_ROTARY_SIZE", "30", 1);
    machine().machine_id = 9;
    machine().rotation_id = 6;
    // Model 80 long and 16 across: with 10 mm margins the smallest stock is 100 x 20 (the
    // diameter from the model's outer radius, about 17).
    makeJob(TPMVec3D(-40, -6, -6), TPMVec3D(40, 6, 6), CMillingChoice{0, 1, 0, 0, 0, 0});
    addProcess(10, 10, 10, 10);
    enter();
    // Nothing was typed: both fields were empty, so the machine's proposal was filled in. Its 155
    // is above the smallest length of 80 + 10 + 10 = 100.
    EXPECT_EQ(field(0)->text(), "155.00");
    EXPECT_EQ(field(1)->text(), "27.00");
    EXPECT_EQ(stock().GetWorkLength(), 155.0) << "both proposals are committed";
    // The field shows a diameter but the stock keeps a radius: 27 / 2 = 13.5.
    EXPECT_NEAR(stock().GetWorkRadius(), 13.5, 1e-9);
    EXPECT_TRUE(env.texts().empty());
}

TEST_F(CMainPP3Test, LeavingWithAnEmptiedHeight)
{
    for (const int answer : {gui::IDYES, gui::IDNO}) {
        SCOPED_TRACE(answer == gui::IDYES ? "Yes" : "No");
        sizedBlockJob();
        givePath(*project().GetProcess(0));
        // The messages of both rounds collect in one list, so the position of this round's first
        // message is noted here.
        const std::size_t before = env.texts().size();
        // Emptied without moving the focus, so the question comes from leaving the page and not
        // from the field.
        field(2)->clear();
        env.messages.script({answer});
        if (answer == gui::IDYES) {
            EXPECT_TRUE(set.SetActive("2nd"));
            // A size of -1 marks a stock that is not valid. It is no longer displayed, and its
            // paths were given up with the Yes.
            EXPECT_EQ(stock().GetWorkSize().x, -1.0) << "the stock is invalid";
            EXPECT_FALSE(stock().IsDisplay());
        } else {
            // No does not hold the user on the page. It only brings back the old height, and the
            // stock stays as it was.
            EXPECT_TRUE(set.SetActive("2nd")) << "leaving goes on with the old height";
            EXPECT_EQ(field(2)->text(), "12.00");
            EXPECT_EQ(stock().GetWorkSize().z, 12.0);
            EXPECT_TRUE(stock().IsDisplay());
        }
        // An assertion, because the next line would otherwise index past the end of the list when
        // no message came.
        ASSERT_GT(env.texts().size(), before);
        EXPECT_EQ(env.texts()[before], kPathQuestion);
    }
}

TEST_F(CMainPP3Test, EditOpensTheDetailPanelOnlyWithMyTools)
{
    sizedBlockJob();
    CTAVdbMaterial bare; // no tool has conditions for it
    bare.m_strName = "bare";
    (void)db.AddMaterial(bare);
    // The fixture's tool is in My Tools but has conditions only for M1 to M3, so for this material
    // no tool is left and the page stays where it is.
    document.GetTAVFile()->GetMilling()->SetCuttingMaterial(bare.m_uuid);
    page->OnBnClickedEdit();
    EXPECT_EQ(set.GetActiveName(), "3rd");
    EXPECT_EQ(env.texts(), std::vector<std::string>{"マイツールが1本もありません。マイツールを選んでください。"});
    document.GetTAVFile()->GetMilling()->SetCuttingMaterial(materials[0]);
    // A click this time instead of a direct call, which also checks that the button is connected
    // to the handler.
    QTest::mouseClick(gui::control<QPushButton>(page, Page::kIdEdit), Qt::LeftButton);
    EXPECT_EQ(set.GetActiveName(), "Detail");
}

TEST_F(CMainPP3Test, HelpButtonOpensTheTopicOfTheCuttingData)
{
    std::vector<int> topics;
    // The opener refers to the local `topics`, so it has to be taken away again before the test
    // ends.
    SetHelpOpener([&](int topic, int) { topics.push_back(topic); });
    QTest::mouseClick(gui::control<QAbstractButton>(page, CMainPP3::kIdHelp), Qt::LeftButton);
    SetHelpOpener({});
    // Compares the whole list, so a click that opened the topic twice would fail too.
    EXPECT_EQ(topics, std::vector<int>{1008});
}

} // namespace
