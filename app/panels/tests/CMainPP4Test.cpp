// The "4th" page headless: the estimated time as the panel writes it, the preview button, and the
// grooves-and-holes hint with its recalculation question and the move to thinner tools.
#include "app/panels/CMainPP4.h"
#include "app/document/HelpViewer.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/output/TAVReCalcSettingDialog.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/CuttingTimePrediction.h"
#include "app/document/tests/JobTestSupport.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "math/TPMCLPath.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a whole panel set around the one real page. Tests change the machine, the job or the
// scripted answers first, then call `enter()`, and read the result from the page's controls or
// from `helpTopics` and `questions`, which the replaced help opener and the scripted dialog fill.
class CMainPP4Test : public testing::Test {
protected:
    CMainPP4Test() : set(&host, &document)
    {
        CPanelSet::SetAnimationEnabled(false);
        // Help calls are recorded instead of opening a viewer. The lambda holds `this`, so the
        // destructor has to take it out again before the fixture is gone.
        SetHelpOpener([this](int topic, int command) {
            EXPECT_EQ(command, HH_HELP_CONTEXT);
            helpTopics.push_back(topic);
        });
        env.host.database = &db;
        CTAVdbMaterial wax;
        wax.m_strName = "Wax";
        (void)db.AddMaterial(wax);
        // The tools of the tests are added under this id and the job cuts this material, so both
        // sides must use the same one for the tools to be found.
        material = wax.m_uuid;
        machine().machine_id = 1;
        machine().tool_limit = 10.0;
        // A fast feed of 100 mm/min turns path lengths into times that are easy to check: 100 mm
        // are one minute.
        machine().max_feed = 100.0;
        document.makeModelJob(env.hives.root()).GetMilling()->SetCuttingMaterial(material);
        // Three plain pages come first so that the tested page has neighbours; "3rd" is the page
        // the tests switch to when they need to leave "4th".
        for (const char* name : {"1st", "2nd", "3rd"})
            (void)set.AddPage(name, new CPanelPage(nullptr, /*stepButtons=*/true));
        (void)set.AddPage("4th", page = new CMainPP4);
        host.resize(330, 900);
        host.show();
    }
    ~CMainPP4Test() override
    {
        // The help opener and the animation switch are not members of the fixture and would
        // outlast it, so both are put back for whatever test runs next.
        SetHelpOpener({});
        CPanelSet::SetAnimationEnabled(true);
    }

    CMachineConfig& machine() { return env.host.settings.machine; }
    TAVFile& job() { return *document.GetTAVFile(); }
    /// An output process of `kind` whose tool is `tool`, with a path of `lengthMm` along X at the
    /// machine's fast feed.
    TAVProcess& addProcess(TAVProcess::TAVPRO_CUTMODE kind, const platform::Guid& tool, double lengthMm = 10.0)
    {
        // The process is handed to the project as a raw pointer by `Append()` below and is not
        // deleted here. The returned reference lets a test look at the same object after the page
        // has changed it.
        auto* process = new TAVProcess;
        process->SetCutMode(kind);
        process->SetOutPutFlag(true);
        std::vector<TAVdbToolInfo> tools;
        (void)db.EnableToolAllList(material, tools, 100.0);
        // The tool is looked up by id among those listed for the material. An id that is not in
        // the list leaves the process without tool info, and nothing in this helper reports it.
        for (TAVdbToolInfo& info : tools) {
            if (info.m_uuid == tool)
                process->SetToolInfo(info);
        }
        // The counter gives each process its own file, p1.ycl, p2.ycl and so on. With a shared
        // name, a check that one process lost its path could not be told from the other's file.
        process->SetYCLFileName(job().GetFullFileName("p" + std::to_string(++processes) + ".ycl"));
        TPMCLPath path;
        TPMCLPathElm move;
        move.AddPoint(0, 0, 0);
        move.AddPoint(lengthMm, 0, 0);
        path.AddElm(move);
        // The path goes through a real file: it is written under the name set above and then read
        // back by the process. The name must therefore be set first, and the file is there for
        // later checks of whether the path exists.
        EXPECT_TRUE(path.WriteYCLFormat(process->GetYCLFileName().c_str()));
        EXPECT_TRUE(process->ReadCLPath());
        job().GetTAVProject()->Append(process);
        return *process;
    }
    // The step is set before the page is activated, so activation already sees the job at that
    // step. An ASSERT in here only leaves this helper; the calling test carries on.
    void enter()
    {
        document.SetStepIndex(5);
        ASSERT_TRUE(set.SetActive("4th"));
    }
    QString estimate() { return gui::control<QLabel>(page, CMainPP4::kIdTime)->text(); }
    void clickGrooves() { QTest::mouseClick(gui::control<QWidget>(page, CMainPP4::kIdHintGrooves), Qt::LeftButton); }
    /// Answers the recalculation question with `answer` (a button id of the dialog).
    void answerRecalculation(int button)
    {
        env.files.scriptDialogs([this, button](QDialog& dialog) {
            ++questions;
            // The cast is to a reference, so a dialog of another kind throws `std::bad_cast` and
            // fails the test instead of being answered by mistake.
            auto& question = dynamic_cast<TAVReCalcSettingDialog&>(dialog);
            gui::control<QPushButton>(&question, button)->click();
            // Whatever is not the OK result is passed on as Cancel, so the details button also
            // ends this way and the caller has to ask the dialog itself to tell the two apart.
            return question.result() == gui::IDOK ? static_cast<int>(gui::IDOK) : static_cast<int>(gui::IDCANCEL);
        });
    }

    // The order of the members matters: `document` and `host` are built before `set`, which takes
    // their addresses in the constructor, and they are destroyed after it.
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    platform::Guid material;
    app::test::PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP4* page = nullptr;
    std::vector<int> helpTopics;
    int processes = 0;
    int questions = 0;
};

TEST_F(CMainPP4Test, EstimateIsWrittenInHoursOrAsNone)
{
    const platform::Guid tool = app::test::addTool(db, material, "flat 3", 0, 3.0);
    struct Case {
        const char* name;
        const char* machineName;
        double lengthMm; // of the one output process; 0 for none
        // A value of -1 means that no time is kept. With it, the Cedar cases depend on the
        // prediction, which is made to fail here.
        std::int32_t keptSeconds;
        const char* shown;
    };
    // 9000 mm at 100 mm/min are 90 minutes; the Cedar's kept 5430 s are 90 whole minutes.
    const Case cases[] = {
        {"no output process", "Maple", 0.0, -1, "--.-"},
        {"ninety minutes", "Maple", 9000.0, -1, "    1.5"},
        {"failed prediction", "Cedar-3", 9000.0, -1, "--.-"},
        {"kept prediction", "Cedar-3", 9000.0, 5430, "    1.5"},
        // A job of minutes is not shown as taking none: 2 minutes, the Cedar's 150 s (2 whole
        // minutes), half a minute; from 3 minutes on one decimal shows it.
        {"two minutes", "Maple", 200.0, -1, "   0.03"},
        {"a short Cedar job", "Cedar-3", 9000.0, 150, "   0.03"},
        {"half a minute", "Maple", 50.0, -1, "   0.01"},
        {"three minutes", "Maple", 300.0, -1, "    0.1"},
    };
    panels::PredictionOutput failing;
    // The two file steps succeed, so a missing estimate comes from `predict` alone. The kept-time
    // cases still show a number, which proves that a kept time is used without a successful
    // prediction.
    failing.addJobNameHeader = [](const std::string&, std::int32_t) { return true; };
    failing.appendFileContents = [](const std::string&, const std::string&) { return true; };
    failing.predict = [](const std::string&, std::int32_t&) { return false; };
    // The replaced functions are returned and put back after the loop, since they are shared
    // beyond this test.
    const panels::PredictionOutput kept = panels::SetPredictionOutput(failing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine().machine_name = c.machineName;
        // Empties the project of the process of the case before; otherwise the lengths would add
        // up and the first expected value would not fit any later case.
        job().GetTAVProject()->Remove();
        if (c.lengthMm > 0.0)
            (void)addProcess(TAVProcess::CUTMODE_ROUGH, tool, c.lengthMm);
        // Written in every case, -1 included, so that a time kept for one case does not answer for
        // the next.
        job().GetTAVProject()->SaveTotalTime(c.keptSeconds);
        (void)set.SetActive("3rd");
        // The page was left for "3rd" just above, so this is a real change of page and the
        // estimate is worked out again for the new machine and path.
        enter();
        EXPECT_EQ(estimate().toStdString(), c.shown);
    }
    (void)panels::SetPredictionOutput(kept);
}

TEST_F(CMainPP4Test, PreviewButtonTogglesAndActivationClearsIt)
{
    job().SetCreateSimMode(false);
    enter();
    auto* button = gui::control<QPushButton>(page, CMainPP4::kIdPreview);
    // The caption names what the next click will show, not what is shown now: it offers the
    // preview while the model is visible and the model while the preview is.
    EXPECT_EQ(button->text().toStdString(), "切削プレビュー");
    button->click();
    EXPECT_TRUE(page->IsPreviewShown());
    EXPECT_EQ(button->text().toStdString(), "モデル表示");
    button->click();
    EXPECT_FALSE(page->IsPreviewShown());
    EXPECT_EQ(button->text().toStdString(), "切削プレビュー");
    // Coming back after leaving while previewing starts without the preview.
    button->click();
    // The third click turned the preview on, so the page is left in that state; without it the
    // checks after the return would pass trivially.
    ASSERT_TRUE(set.SetActive("3rd"));
    enter();
    EXPECT_FALSE(page->IsPreviewShown());
    EXPECT_EQ(button->text().toStdString(), "切削プレビュー");
}

TEST_F(CMainPP4Test, GroovesHintOpensHelpUnlessThePreviewIsCurrent)
{
    const platform::Guid tool = app::test::addTool(db, material, "flat 3", 0, 3.0);
    (void)addProcess(TAVProcess::CUTMODE_ROUGH, tool);
    enter();
    // A question is not expected here, but an answer is set up anyway, so that one asked by
    // mistake is counted in `questions`.
    answerRecalculation(TAVReCalcSettingDialog::kIdOk);
    job().SetCreateSimMode(true);
    clickGrooves();
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(helpTopics, std::vector<int>{1004});

    // Only drilling is output: nothing a thinner mill could change.
    job().SetCreateSimMode(false);
    // The same process is turned from roughing into drilling after the page was entered. The click
    // has to look at the job as it is now, not as it was on activation.
    job().GetTAVProject()->GetProcess(0)->SetCutMode(TAVProcess::CUTMODE_DRILL);
    clickGrooves();
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(helpTopics, (std::vector<int>{1004, 1004}));
}

TEST_F(CMainPP4Test, AnswersOfTheQuestionOtherThanRecalculateChangeNothing)
{
    // The job uses the 3 mm tool and a 1 mm one is also available, so a replacement would be
    // possible and only the answer keeps it from happening.
    const platform::Guid tool = app::test::addTool(db, material, "flat 3", 0, 3.0);
    (void)app::test::addTool(db, material, "flat 1", 0, 1.0);
    TAVProcess& process = addProcess(TAVProcess::CUTMODE_ROUGH, tool);
    job().SetCreateSimMode(false);
    enter();
    answerRecalculation(TAVReCalcSettingDialog::kIdCancel);
    clickGrooves();
    EXPECT_TRUE(helpTopics.empty());
    answerRecalculation(TAVReCalcSettingDialog::kIdDetails);
    clickGrooves();
    // Cancel opened no help and the details button opened the topic once, so the single entry
    // comes from the second click.
    EXPECT_EQ(helpTopics, std::vector<int>{1004});
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(process.GetToolID(), tool);
    EXPECT_TRUE(job().IsExistCLPaths(&process));
}

TEST_F(CMainPP4Test, RecalculationWithoutAThinnerMyToolIsRefused)
{
    // The tools are the other way round here: the job already has the thinnest one, and the 3 mm
    // tool is no candidate.
    const platform::Guid tool = app::test::addTool(db, material, "flat 1", 0, 1.0);
    (void)app::test::addTool(db, material, "flat 3", 0, 3.0);
    TAVProcess& process = addProcess(TAVProcess::CUTMODE_ROUGH, tool);
    job().SetCreateSimMode(false);
    enter();
    answerRecalculation(TAVReCalcSettingDialog::kIdOk);
    clickGrooves();
    ASSERT_EQ(env.texts().size(), 1U);
    EXPECT_EQ(env.texts()[0],
              "いま選択されているツールより細いツールがマイツールにありません。そのため再計算できません。");
    EXPECT_EQ(env.messages.shown()[0].type, 48U);
    // The refusal is followed by the help topic, so the user gets both the message and the
    // explanation.
    EXPECT_EQ(helpTopics, std::vector<int>{1004});
    EXPECT_EQ(process.GetToolID(), tool);
    EXPECT_TRUE(job().IsExistCLPaths(&process));
}

TEST_F(CMainPP4Test, ThinnerToolsTakeTheirConditionsAndFloorHeights)
{
    const platform::Guid flat3 = app::test::addTool(db, material, "flat 3", 0, 3.0);
    const platform::Guid ball3 = app::test::addTool(db, material, "ball 3", 1, 3.0, 1.5);
    const platform::Guid drill = app::test::addTool(db, material, "drill 1", 4, 1.0);
    const platform::Guid flat2 = app::test::addTool(db, material, "flat 2", 0, 2.0);
    (void)app::test::addTool(db, material, "flat 2 again", 0, 2.0);
    const platform::Guid ball1 = app::test::addTool(db, material, "ball 1", 1, 1.0, 0.5);
    (void)app::test::addTool(db, material, "big ball", 1, 12.0, 6.0); // above the tool limit
    CMillingChoice choice;
    choice.shape = 0; // flat: straight tools are the key type
    choice.detail_type = 0;
    (void)document.SetMillingEnv(choice);
    TAVProcess& rough = addProcess(TAVProcess::CUTMODE_ROUGH, flat3);
    TAVProcess& finish = addProcess(TAVProcess::CUTMODE_FINISH, ball3);
    TAVProcess& drilling = addProcess(TAVProcess::CUTMODE_DRILL, drill);
    TAVProcess::TAVPRO_REGION_INFO region;
    // Both regions are made from the same struct with an end height of 4.0 and differ only in
    // `cutDepth`, so a different height afterwards can only come from that setting.
    region.cutDepth = TAVProcess::CUTDEPTH_ZERO;
    region.endHeight = 4.0;
    finish.CreateNewBoxRegion(region);
    const std::int32_t zeroRegion = finish.GetCurrentRegionIdx();
    region.cutDepth = TAVProcess::CUTDEPTH_OWN;
    finish.CreateNewBoxRegion(region);
    const std::int32_t ownRegion = finish.GetCurrentRegionIdx();
    job().SetCreateSimMode(false);
    enter();

    auto* link = gui::control<CMyLink>(page, CMainPP4::kIdHintGrooves);
    TAVdbToolInfo found;
    struct Case {
        const char* name;
        double diameterMm;
        std::int32_t preferredType;
        const char* expected; // null: none
    };
    // Flat is the key type here. Below 3.0 the flat 2 wins although ball is preferred. At 2.0005
    // the flat 2 is thinner by only 0.0005 and does not count, which leaves the 1 mm tools. In the
    // last hit "ball 1" is taken although the drill has the same diameter and was added earlier.
    const Case cases[] = {
        {"key type first, the earlier of equals", 3.0, 1, "flat 2"},
        {"just thinner is not enough", 2.0005, 1, "ball 1"},
        {"preferred type when no key type", 1.5, 1, "ball 1"},
        {"any type at last", 1.5, -1, "ball 1"},
        {"nothing thinner", 0.5, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ok = link->FindSmallerTool(c.diameterMm, found, c.preferredType);
        EXPECT_EQ(ok, c.expected != nullptr);
        // A null `expected` must not reach the string comparison, which would read through it; the
        // mismatch is already reported by the check above.
        if (ok && c.expected != nullptr) {
            EXPECT_EQ(found.m_strName, c.expected);
        }
    }

    // Curved answers: ball tools are the key type from now on.
    choice.shape = 1;
    (void)document.SetMillingEnv(choice);
    // With ball as the key type the 3 mm flat of the roughing process is not followed by "flat 2"
    // but by "ball 1". The processes are changed in place, so the references taken earlier show
    // the result.
    ASSERT_TRUE(link->ReplaceWithSmallerTools());
    EXPECT_EQ(rough.GetToolID(), ball1);
    EXPECT_EQ(finish.GetToolID(), ball1);
    EXPECT_EQ(finish.GetToolName(), "ball 1");
    EXPECT_EQ(finish.GetCornerR(), 0.5);
    // Both processes now have the same tool but not the same feed, so the cutting conditions are
    // looked up by cut mode as well as by tool.
    EXPECT_EQ(finish.GetCutFeed(), 200.0);
    EXPECT_EQ(rough.GetCutFeed(), 100.0);
    EXPECT_EQ(rough.GetDwellTime(), 0);
    // Regions cut to zero end at the new corner radius below; the others keep their heights.
    EXPECT_EQ(finish.GetEndHeight(zeroRegion), -0.5);
    EXPECT_EQ(finish.GetEndHeight(ownRegion), 4.0);
    EXPECT_EQ(drilling.GetToolID(), drill);
    // A path worked out for the old tool no longer fits, so the two changed processes lose theirs,
    // while the drilling process keeps both its tool and its path.
    EXPECT_FALSE(job().IsExistCLPaths(&rough));
    EXPECT_FALSE(job().IsExistCLPaths(&finish));
    EXPECT_TRUE(job().IsExistCLPaths(&drilling));
    (void)flat2;
}

TEST(TAVReCalcSettingDialogTest, EndsWithCancelUnlessRecalculating)
{
    app::test::ProgramRig env;
    struct Case {
        const char* name;
        std::function<void(TAVReCalcSettingDialog&)> act;
        int result;
        bool details;
    };
    // Details ends with the same result as escape or the close box; `WantsDetails()` is the one
    // thing that sets it apart.
    const Case cases[] = {
        {"recalculate", [](auto& d) { gui::control<QPushButton>(&d, 1)->click(); }, gui::IDOK, false},
        {"details", [](auto& d) { gui::control<QPushButton>(&d, 1363)->click(); }, gui::IDCANCEL, true},
        {"escape", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, gui::IDCANCEL, false},
        {"close box", [](auto& d) { d.reject(); }, gui::IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that a wish for details from one does not show up in the
        // next. It is shown and not executed, so the call returns at once and the test can act on
        // it.
        TAVReCalcSettingDialog dialog;
        dialog.show();
        c.act(dialog);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_EQ(dialog.WantsDetails(), c.details);
        EXPECT_EQ(gui::control<QLabel>(&dialog, 1364)->text().toStdString(),
                  "ツールが太くて溝や穴に入らないのかもしれません。\n"
                  "細いツールに変えて計算をやり直すには、[再計算]をクリックしてください。\n"
                  "溝や穴の切削に関する詳しい情報を見るには[詳細]をクリックします。");
    }
}

} // namespace
