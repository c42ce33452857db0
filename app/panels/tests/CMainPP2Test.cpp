// The "2nd" page clicked through headless: which answers are complete, what the machine allows,
// when the answers count as changed, and leaving the page: processes rebuilt, or the page kept
// with the answers put back when the user or the database says no.
#include "app/panels/CMainPP2.h"
#include "app/panels/CMainPP2D_1.h"
#include "app/panels/CMainPP2D_2.h"

#include "app/gui/ControlMap.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/document/HelpViewer.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "math/TPMCLPath.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Page = CMainPP2;

// Every test works on a live page inside a panel set: it sets up the machine, calls enter(),
// clicks controls and then leaves by SetActive. Results are read from the document's stored
// choice, its step index and the project's process list, so a page that only looks right on screen
// does not pass. Messages are answered and recorded by `env` instead of being shown.
class CMainPP2Test : public testing::Test {
protected:
    CMainPP2Test() : set(&host, &document)
    {
        // The switch is static and outlives the test, which is why the destructor turns it on
        // again for whatever runs next.
        CPanelSet::SetAnimationEnabled(false);
        // The database is hooked up before makeModelJob(), so the job is made with this test's
        // material and tool behind it.
        env.host.database = &db;
        CTAVdbMaterial wax;
        wax.m_strName = "Wax";
        (void)db.AddMaterial(wax);
        material = wax.m_uuid;
        machine().machine_id = 1;
        machine().tool_limit = 10.0;
        (void)app::test::addTool(db, material, "ball 3.0", 1, 3.0, 1.5);
        document.makeModelJob(env.hives.root());
        // The neighbouring steps are plain pages: only this page's answers are under test.
        (void)set.AddPage("1st", new CPanelPage(nullptr, /*stepButtons=*/true));
        (void)set.AddPage("2nd", page = new CMainPP2);
        (void)set.AddPage("Support", new CMainPP2D_1);
        (void)set.AddPage("Center", new CMainPP2D_2);
        (void)set.AddPage("3rd", new CPanelPage(nullptr, /*stepButtons=*/true));
        // The host gets a size and is shown because the tests send mouse events to the buttons,
        // which need a laid out, visible widget to land on.
        host.resize(330, 900);
        host.show();
    }
    ~CMainPP2Test() override { CPanelSet::SetAnimationEnabled(true); }

    CMachineConfig& machine() { return env.host.settings.machine; }
    // To be called before enter(): the stock buttons are already settled when the page appears, as
    // the test without a rotary unit shows by finding Block checked before the first click.
    void rotaryMachine()
    {
        machine().rotation_id = 2;
        machine().cylinder_stock = true;
    }
    template <typename T = QRadioButton> T* control(int id) { return gui::control<T>(page, id); }
    // QAbstractButton is the common base of the page's radio buttons, check boxes and push
    // buttons, so one helper clicks them all. A disabled button does not react, so a click takes
    // effect only where the page allows it.
    void click(int id) { QTest::mouseClick(control<QAbstractButton>(id), Qt::LeftButton); }
    /// Enters "2nd" from "1st" with a model loaded (step 2 reachable).
    void enter()
    {
        document.SetStepIndex(2);
        // A failed ASSERT in here returns from enter() alone; the calling test still runs on.
        // Going by "1st" makes the arrival on "2nd" a true page change.
        ASSERT_TRUE(set.SetActive("1st"));
        ASSERT_TRUE(set.SetActive("2nd"));
    }
    // Reads the answers back from the document, not from the page's m_Choice, so a test sees what
    // was really stored. In these values -1 stands for a question not yet answered.
    CMillingChoice choice()
    {
        CMillingChoice c;
        document.GetMillingChoice(c);
        return c;
    }
    TAVProject& project() { return *document.GetTAVFile()->GetTAVProject(); }

    // Declaration order matters: `set` is constructed from the addresses of `host` and `document`,
    // so both must stand above it. Members are destroyed in reverse, which also takes `set` down
    // while those two still exist.
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    platform::Guid material;
    app::test::PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP2* page = nullptr;
};

// The step index serves as the completeness flag: it stays at 2 while an answer is open and
// becomes 3 with the last one. Block still waits for its sides after the click, while Cylinder
// completes the page at once.
TEST_F(CMainPP2Test, CompleteAnswersMakeTheThirdStepReachable)
{
    rotaryMachine();
    enter();
    EXPECT_EQ(document.GetStepIndex(), 2);
    click(Page::kIdFine);
    click(Page::kIdCurved);
    EXPECT_EQ(document.GetStepIndex(), 2) << "no stock answered yet";
    // Sides and supports depend on the stock, so both stay disabled until a stock is chosen.
    EXPECT_FALSE(control(Page::kIdTopSide)->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(Page::kIdSupport)->isEnabled());
    click(Page::kIdBlock);
    EXPECT_EQ(document.GetStepIndex(), 2) << "a block needs its sides";
    EXPECT_FALSE(control<QPushButton>(Page::kIdEccentric)->isEnabled());
    click(Page::kIdCylinder);
    EXPECT_EQ(document.GetStepIndex(), 3) << "a cylinder answers the side question";
    EXPECT_TRUE(control<QPushButton>(Page::kIdEccentric)->isEnabled());
    EXPECT_FALSE(control(Page::kIdBothSides)->isEnabled());
    EXPECT_TRUE(set.IsCylinderStock());
    const CMillingChoice stored = choice();
    // Fine is stored as 0, Curved as 1 and Cylinder as 0. Zero is therefore a real answer and must
    // not be mistaken for "nothing chosen".
    EXPECT_EQ(stored.detail_type, 0);
    EXPECT_EQ(stored.shape, 1);
    EXPECT_EQ(stored.work_shape, 0);
    // The work shape must also have reached the milling data of the job file, not just the choice
    // handed out by the document.
    EXPECT_EQ(document.GetTAVFile()->GetMilling()->EnqGetWorkShape(), 0);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(page->PictureOf(Page::kIdPictureStock), Page::kPicCylinder);
    EXPECT_EQ(page->PictureOf(Page::kIdPictureDetail), Page::kPicFine);
    EXPECT_EQ(page->PictureOf(Page::kIdPictureShape), Page::kPicCurved);
    // The page's own record of the picture and the widget's bitmapId property have to agree;
    // checking only PictureOf would miss a widget that was not updated.
    EXPECT_EQ(control<QWidget>(Page::kIdPictureStock)->property("bitmapId").toInt(), Page::kPicCylinder);
}

TEST_F(CMainPP2Test, WithoutARotaryUnitTheStockIsABlock)
{
    enter();
    // Block is checked without a click because Cylinder is not available. Three clicks then
    // complete the answers instead of four.
    EXPECT_TRUE(control(Page::kIdBlock)->isChecked());
    EXPECT_FALSE(control(Page::kIdCylinder)->isEnabled());
    click(Page::kIdQuick);
    click(Page::kIdFlat);
    click(Page::kIdTopSide);
    EXPECT_EQ(document.GetStepIndex(), 3);
    EXPECT_FALSE(control<QCheckBox>(Page::kIdSupport)->isEnabled()) << "one side on the table: no supports";
    click(Page::kIdBothSides);
    EXPECT_TRUE(control<QCheckBox>(Page::kIdSupport)->isEnabled());
    // The edit button follows the check box, not the sides: with both sides chosen supports are
    // possible, but there is nothing to edit until the box is ticked.
    EXPECT_FALSE(control<QPushButton>(Page::kIdEditSupport)->isEnabled());
    click(Page::kIdSupport);
    EXPECT_TRUE(control<QPushButton>(Page::kIdEditSupport)->isEnabled());
    EXPECT_EQ(choice().add_support, 1);
    EXPECT_EQ(page->PictureOf(Page::kIdPictureStock), Page::kPicBlockBothSupport);
}

TEST_F(CMainPP2Test, AnEccentricMoveCountsFromFiveThousandthsOfAMillimetre)
{
    rotaryMachine();
    enter();
    click(Page::kIdFine);
    click(Page::kIdCurved);
    click(Page::kIdCylinder);
    // Makes the saved answers equal to the current ones, so that HasChoicesChanged() can only
    // react to the eccentric values moved below.
    page->m_SavedChoice = page->m_Choice;
    struct Case {
        double move;
        bool changed;
    };
    // The limit itself counts: 0.004 is below it and ignored, 0.005 is a change, and -0.0049 stays
    // just inside it on the negative side.
    for (const Case c : {Case{0.004, false}, Case{0.005, true}, Case{-0.0049, false}}) {
        SCOPED_TRACE(c.move);
        page->m_dEccentricY = page->m_dSavedEccentricY + c.move;
        EXPECT_EQ(page->HasChoicesChanged(), c.changed);
        // Y goes back before Z is moved; otherwise a result of true for Z could still come from Y.
        page->m_dEccentricY = page->m_dSavedEccentricY;
        page->m_dEccentricZ = page->m_dSavedEccentricZ + c.move;
        EXPECT_EQ(page->HasChoicesChanged(), c.changed);
        page->m_dEccentricZ = page->m_dSavedEccentricZ;
    }
}

TEST_F(CMainPP2Test, LeavingBuildsTheProcessesOfTheAnswers)
{
    enter();
    click(Page::kIdFine);
    click(Page::kIdCurved);
    click(Page::kIdBothSides);
    ASSERT_TRUE(set.SetActive("3rd"));
    // Machining both sides gives four processes, against two for the top side alone. The last one
    // is the second finishing process, hence the 2 in its name.
    ASSERT_EQ(project().GetProcessNumber(), 4);
    EXPECT_EQ(project().GetProcess(3)->GetProcessName(), "仕上げ2");
    EXPECT_EQ(project().GetProcess(0)->GetToolName(), "ball 3.0");
    EXPECT_TRUE(env.messages.shown().empty());

    // Back and out again without a change: the processes and their paths stay.
    TAVProcess* first = project().GetProcess(0);
    ASSERT_TRUE(set.SetActive("2nd"));
    ASSERT_TRUE(set.SetActive("3rd"));
    // The pointer is compared, not the settings: a rebuild with unchanged answers would give equal
    // settings but lose the computed paths.
    EXPECT_EQ(project().GetProcess(0), first);
}

TEST_F(CMainPP2Test, DecliningToDeleteThePathsKeepsAnswersProcessesAndPaths)
{
    enter();
    click(Page::kIdFine);
    click(Page::kIdCurved);
    click(Page::kIdTopSide);
    ASSERT_TRUE(set.SetActive("3rd"));
    ASSERT_EQ(project().GetProcessNumber(), 2);
    // Process 0 has a computed path.
    TAVProcess* first = project().GetProcess(0);
    TPMCLPath path;
    TPMCLPathElm move;
    move.AddPoint(0, 0, 0);
    move.AddPoint(1, 0, 0);
    path.AddElm(move);
    // The path is written to the process's own file first, since ReadCLPath() loads it from there.
    // Without it the process has no path to lose and the question under test would have no cause.
    ASSERT_TRUE(path.WriteYCLFormat(first->GetYCLFileName().c_str()));
    ASSERT_TRUE(first->ReadCLPath());
    ASSERT_NE(first->GetCLPath(), nullptr);

    ASSERT_TRUE(set.SetActive("2nd"));
    click(Page::kIdQuick);
    // The reply has to be queued before SetActive(), because the question is asked and answered
    // inside that call.
    env.messages.script({gui::IDNO});
    EXPECT_FALSE(set.SetActive("3rd"));
    EXPECT_EQ(set.GetActiveName(), "2nd");
    EXPECT_EQ(env.texts(), std::vector<std::string>{"設定が変わったため、作成済みのツールパスを削除します。"});
    EXPECT_EQ(choice().detail_type, 0) << "the answers on entry are back";
    EXPECT_TRUE(control(Page::kIdFine)->isChecked());
    EXPECT_EQ(project().GetProcess(0), first);
    EXPECT_NE(first->GetCLPath(), nullptr);

    // Quick must be clicked again: the refusal put Fine back, and without a new change leaving
    // would keep the processes and ask nothing.
    click(Page::kIdQuick);
    env.messages.script({gui::IDYES});
    EXPECT_TRUE(set.SetActive("3rd"));
    ASSERT_EQ(project().GetProcessNumber(), 2);
    EXPECT_EQ(project().GetProcess(0)->GetCLPath(), nullptr) << "rebuilt without paths";
    EXPECT_EQ(project().GetProcess(0)->GetProcessName(), "荒削り1") << "numbering starts again";
}

TEST_F(CMainPP2Test, WithoutMyToolsThePageCannotBeLeft)
{
    // The tools are first collected in a vector and then deleted, so the database is not changed
    // while it is being listed.
    std::vector<TAVdbToolInfo> tools;
    (void)db.EnumToolInfo(tools);
    for (const TAVdbToolInfo& tool : tools)
        (void)db.DeleteMyTool(tool.m_uuid);
    enter();
    click(Page::kIdFine);
    click(Page::kIdCurved);
    click(Page::kIdTopSide);
    EXPECT_FALSE(set.SetActive("3rd"));
    EXPECT_EQ(set.GetActiveName(), "2nd");
    EXPECT_EQ(env.texts(), std::vector<std::string>{"マイツールが1本もありません。マイツールを選んでください。"});
    // Nothing had been answered on entry, so putting the answers back means -1 and not the Fine
    // just clicked.
    EXPECT_EQ(choice().detail_type, -1) << "the document has the answers on entry again";
}

TEST_F(CMainPP2Test, ABuilderFailureKeepsThePageWithTheOldAnswers)
{
    // A My Tool with no condition for the job's material: listed, but never enabled.
    CTAVdbCuttingDB empty;
    CTAVdbMaterial wax;
    (void)empty.AddMaterial(wax);
    CTAVdbTool tool;
    tool.m_nUserDef = 1;
    tool.m_lfDiameter = 3.0;
    (void)empty.AddNewTool(tool, true);
    // Replaces the fixture's database before the page is entered. This one does hold a My Tool, so
    // leaving gets past the check for an empty tool list and fails later, while building, with a
    // different message.
    env.host.database = &empty;
    enter();
    click(Page::kIdFine);
    click(Page::kIdCurved);
    click(Page::kIdTopSide);
    EXPECT_FALSE(set.SetActive("3rd"));
    EXPECT_EQ(env.texts(), std::vector<std::string>{
                               "工程が作れませんでした。Carvonaのシステムファイル(一部)が所定の場所にありません。"});
    // Block was preset by the page and not clicked, yet it is withdrawn with the rest. The project
    // also stays at zero processes, with no partly built list.
    EXPECT_EQ(choice().work_shape, -1);
    EXPECT_EQ(project().GetProcessNumber(), 0);
}

TEST_F(CMainPP2Test, SubPanelsAreOpenedWithoutRebuilding)
{
    rotaryMachine();
    enter();
    click(Page::kIdFine);
    click(Page::kIdCurved);
    click(Page::kIdCylinder);
    // The click itself changes the page to "Center". Although the answers are complete, this way
    // out builds nothing; the two processes appear only on leaving for "3rd".
    click(Page::kIdEccentric);
    EXPECT_EQ(set.GetActiveName(), "Center");
    EXPECT_EQ(project().GetProcessNumber(), 0);
    ASSERT_TRUE(set.SetActive("2nd"));
    EXPECT_TRUE(control(Page::kIdCylinder)->isChecked()) << "the answers given before stay";
    ASSERT_TRUE(set.SetActive("3rd"));
    EXPECT_EQ(project().GetProcessNumber(), 2);
    EXPECT_EQ(project().GetProcess(0)->Get4AxisMode(), 1);
}

TEST_F(CMainPP2Test, JewelleryMachinesAnswerForTheUserOnTheFirstVisit)
{
    machine().machine_id = 9;
    machine().rotation_id = 7;
    machine().cylinder_stock = true;
    enter();
    // No click has been made so far: all four answers are given by the page, and the step index is
    // already 3. Block is taken although this machine allows a cylinder.
    EXPECT_TRUE(control(Page::kIdFine)->isChecked());
    EXPECT_TRUE(control(Page::kIdCurved)->isChecked());
    EXPECT_TRUE(control(Page::kIdBlock)->isChecked());
    EXPECT_TRUE(control(Page::kIdBothSides)->isChecked());
    EXPECT_EQ(document.GetStepIndex(), 3);
    EXPECT_FALSE(control<QCheckBox>(Page::kIdSupport)->isEnabled()) << "rotary unit 7 takes no supports";
}

TEST_F(CMainPP2Test, EachQuestionsHelpButtonOpensItsTopic)
{
    std::vector<int> topics;
    // The opener is global and the lambda holds a reference to the local `topics`, so it must be
    // cleared before the test returns.
    SetHelpOpener([&](int topic, int command) {
        EXPECT_EQ(command, HH_HELP_CONTEXT);
        topics.push_back(topic);
    });
    enter();
    for (const int id : {Page::kIdHelpDetail, Page::kIdHelpShape, Page::kIdHelpStock})
        click(id);
    SetHelpOpener({});
    // Topic numbers do not follow the order of the questions: detail is 1001, shape 1000 and stock
    // 1002.
    EXPECT_EQ(topics, (std::vector<int>{1001, 1000, 1002}));
}

} // namespace
