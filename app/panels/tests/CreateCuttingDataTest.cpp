// Creating the cutting data of the stock page with the real calculation program on a drilled
// job, and the machining-time prediction of the panels with the real post-processor and
// predictor: what is written where, what is kept, and what a failure leaves behind.
#include "app/panels/CMainPP3.h"
#include "app/panels/CuttingTimePrediction.h"

#include "app/document/CTAVProgressDlg.h"
#include "app/panels/CPanelSet.h"
#include "app/document/CProcessBuilder.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/document/RegistryAccess.h"
#include "app/document/AppRoutines.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMCLPath.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app::test::fileText;

// Builds the key from the application's own registry key plus "\Settings\Value". Tests both seed
// and read page values here, so it has to match the key the page itself uses.
std::string valueKey()
{
    std::string key;
    (void)GetAppRegistryKey(key, nullptr);
    return key + "\\Settings\\Value";
}

// Member order matters: `set` is built from the addresses of `host` and `document`, so both are
// declared before it and outlive it. `page` gets its value only in the constructor body, once the
// set exists.
class CreateCuttingDataTest : public testing::Test {
protected:
    CreateCuttingDataTest() : set(&host, &document)
    {
        // The animation switch is static and so shared by every test in the process. The
        // destructor turns it on again for those that follow.
        CPanelSet::SetAnimationEnabled(false);
        env.host.database = &db;
        CTAVdbMaterial wax;
        wax.m_strName = "Wax";
        (void)db.AddMaterial(wax);
        // The id is taken after the material was added. It becomes the job's cutting material in
        // drilledJob and is the value the first test expects in the registry.
        material = wax.m_uuid;
        machine().machine_id = 1;
        machine().machine_level = 3;
        machine().resolution = 0.01;
        machine().stroke[0] = 200.0;
        machine().stroke[1] = 150.0;
        machine().stroke[2] = 100.0;
        (void)set.AddPage("3rd", page = new CMainPP3);
        host.resize(330, 900);
    }
    ~CreateCuttingDataTest() override { CPanelSet::SetAnimationEnabled(true); }

    // Returns the live settings, so a test can still change the machine after the fixture is
    // built, as long as it does so before calling the page.
    CMachineConfig& machine() { return env.host.settings.machine; }
    // Dereferences the current job without a check, so drilledJob or makeModelJob has to run
    // first.
    TAVProject& project() { return *document.GetTAVFile()->GetTAVProject(); }

    /// The 20 x 20 x 10 block with `count` drilling processes of two holes each, the material
    /// chosen, the stock 30 x 30 x 12.
    void drilledJob(int count)
    {
        TAVFile& job = document.makeModelJob(env.hives.root());
        job.GetMilling()->SetCuttingMaterial(material);
        job.GetWorkModel()->SetWorkSize(TPMVec3D(30, 30, 12));
        for (int i = 0; i < count; ++i) {
            auto* drilling = new TAVProcess;
            drilling->SetCutMode(TAVProcess::CUTMODE_DRILL);
            drilling->SetProcessName("drill" + std::to_string(i + 1));
            drilling->SetToolDia(3.0);
            drilling->SetCutFeed(200.0);
            drilling->SetSpindle(8000);
            drilling->SetZPitch(2.0);
            // The first process gets X = -4 and the second X = 0, so the two do not drill the same
            // place.
            drilling->SetHolePositionX(-4.0 + 4.0 * i, 0);
            drilling->SetHolePositionY(2.0, 0);
            drilling->SetOutPutFlag(true);
            // Gives process001, process002 and so on. All three files of a process go through
            // GetFullFileName of the job, and joinedFile() relies on the folder of the PRN file.
            const std::string base = "process00" + std::to_string(i + 1);
            drilling->SetYCLFileName(job.GetFullFileName(base + ".ycl"));
            drilling->SetYlkFileName(job.GetFullFileName(base + ".ylk"));
            drilling->SetPrnFileName(job.GetFullFileName(base + ".prn"));
            // The project receives the raw pointer and nothing in the fixture deletes the process.
            // Tests reach it afterwards through project().GetProcess(i).
            job.GetTAVProject()->Append(drilling);
        }
    }
    /// A path of two moves at 8000 rpm for `process`, as if calculated.
    static void givePath(TAVProcess& process, double x)
    {
        TPMCLPath path;
        // Spindle, cutting type and cutting info are what make the path postable.
        // AFailedStepKeepsNoTimeAndNoHalfJoinedFile leaves them out to get a path that cannot be
        // posted.
        path.SetSpindle(8000);
        path.SetTAVCuttingType(0);
        TPMCLPathElm move;
        move.SetCuttingInfo(0, 300.0f, 8000);
        // With x = 20 the path runs (20,0,5), (30,0,5), (30,10,5): three points, hence two moves.
        move.AddPoint(x, 0, 5);
        move.AddPoint(x + 10, 0, 5);
        move.AddPoint(x + 10, 10, 5);
        path.AddElm(move);
        // The path goes through the process's YCL file and is read back, so file and memory agree.
        // A failed assertion here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(path.WriteYCLFormat(process.GetYCLFileName().c_str()));
        ASSERT_TRUE(process.ReadCLPath());
    }
    // A process with no path object and one with an empty path both count as having none.
    bool anyPath()
    {
        for (std::int32_t i = 0; i < project().GetProcessNumber(); ++i) {
            const TPMCLPath* path = project().GetProcess(i)->GetCLPath();
            if (path != nullptr && !path->IsEmpty())
                return true;
        }
        return false;
    }
    // The joined file lies beside the PRN file of the first process, so the project needs at least
    // one process. The path is only composed here; whether the file exists is for the caller to
    // check.
    fs::path joinedFile() { return fs::path(project().GetProcess(0)->GetPrnFileName()).parent_path() / "OutPut.prn"; }

    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    platform::Guid material;
    app::test::PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP3* page = nullptr;
};

TEST_F(CreateCuttingDataTest, ADrilledJobIsCalculatedAndTheMaterialKept)
{
    drilledJob(2);
    EXPECT_TRUE(page->CreateCuttingData());
    EXPECT_EQ(page->GetPathState(), CMainPP3::kPathAll);
    // The page's reachable step and the document's current step are checked separately, because a
    // finished calculation has to move the document on as well as allow the step.
    EXPECT_EQ(page->ReachableStep(), 5);
    EXPECT_EQ(document.GetStepIndex(), 5);
    std::string stored;
    // The material is stored only by a completed run; the cancelled runs below find no value under
    // the same name.
    ASSERT_TRUE(RegReadString(RegRoot::CurrentUser, valueKey(), CMainPP3::kLastMaterialValue, stored));
    EXPECT_EQ(stored, material.toRpcString()) << "the RPC form, lower-case without braces";
    EXPECT_TRUE(env.texts().empty());
}

TEST_F(CreateCuttingDataTest, ASmallRoughingJobIsCalculated)
{
    // The default processes of a block cut from the top, roughing only (the finishing process
    // is left out of the output).
    TAVFile& job = document.makeModelJob(env.hives.root());
    job.GetMilling()->SetCuttingMaterial(material);
    job.GetWorkModel()->SetWorkSize(TPMVec3D(30, 30, 12));
    (void)app::test::addTool(db, material, "flat 3.0", 0, 3.0);
    machine().tool_limit = 10.0;
    (void)document.SetMillingEnv(CMillingChoice{1, 0, 1, 0, 0, 0});
    CProcessBuilder builder(&document);
    // Material, stock size, tool and milling choice are all in place before this call, since the
    // builder makes the processes from the document.
    ASSERT_TRUE(builder.BuildAll());
    int roughing = 0;
    for (std::int32_t i = 0; i < project().GetProcessNumber(); ++i) {
        TAVProcess& process = *project().GetProcess(i);
        const bool rough = process.GetCutMode() == TAVProcess::CUTMODE_ROUGH;
        // The flag is written for every process, on or off, so whatever the builder chose is
        // replaced and only roughing is left to calculate.
        process.SetOutPutFlag(rough);
        roughing += rough ? 1 : 0;
    }
    // Stops the test if the builder made no roughing process, as the checks below would then say
    // nothing about roughing.
    ASSERT_GE(roughing, 1);
    EXPECT_TRUE(page->CreateCuttingData());
    EXPECT_EQ(page->GetPathState(), CMainPP3::kPathAll);
    // Asks for at least one path rather than one per process, because the finishing processes were
    // taken out of the output. kPathAll is expected all the same.
    EXPECT_TRUE(anyPath());
}

TEST_F(CreateCuttingDataTest, ACancelledCalculationKeepsTheSavedMaterial)
{
    drilledJob(2);
    // The hook is given dialogs as plain QObject, so the cast picks out the progress dialog and
    // leaves others alone. Cancel is requested from inside the dialog's own pump, while the
    // calculation is running.
    document.SetDialogHook([](QObject& dialog) {
        if (auto* progress = dynamic_cast<CTAVProgressDlg*>(&dialog))
            progress->m_pumpHook = [](CTAVProgressDlg& d) { d.RequestCancel(); };
    });
    EXPECT_FALSE(page->CreateCuttingData());
    std::string stored;
    // No material was stored before the run, so a failed read proves that the cancelled run wrote
    // none.
    EXPECT_FALSE(RegReadString(RegRoot::CurrentUser, valueKey(), CMainPP3::kLastMaterialValue, stored));
    EXPECT_NE(page->GetPathState(), CMainPP3::kPathAll);
}

TEST_F(CreateCuttingDataTest, ACancelPressedAsTheCalculationEndsCancelsIt)
{
    // Cancel is pressed after a pause in which each process's calculation ends before the
    // dialog is looked at again (as on a loaded machine): the run is cancelled all the same.
    drilledJob(2);
    // The processes the dialog has been told of (one more as each child starts).
    auto told = std::make_shared<std::size_t>(0);
    // The document keeps this hook beyond the end of the test body, so the counter is shared by
    // pointer and not captured by reference.
    document.SetDialogHook([told](QObject& dialog) {
        if (auto* progress = dynamic_cast<CTAVProgressDlg*>(&dialog))
            progress->m_pumpHook = [told](CTAVProgressDlg& d) {
                // With nothing started both counts are 0 and the hook returns. When the first
                // child starts the size is 1 against 0, so the hook notes 1, pauses and cancels;
                // later pumps with size 1 return at once.
                if (d.ShownPositions2().size() == *told)
                    return;
                *told = d.ShownPositions2().size();
                // The pause blocks the pump long enough for a small drilling calculation to end
                // unseen. On a slower machine the child may still be running, and the test then
                // checks an ordinary cancel.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                d.RequestCancel();
            };
    });
    EXPECT_FALSE(page->CreateCuttingData());
    std::string stored;
    EXPECT_FALSE(RegReadString(RegRoot::CurrentUser, valueKey(), CMainPP3::kLastMaterialValue, stored));
    EXPECT_NE(page->GetPathState(), CMainPP3::kPathAll);
}

// A feed no machine has: the calculation program refuses the process, and the page says so with
// the program's own reason below the runner's message, once for the run.
TEST_F(CreateCuttingDataTest, AProcessTheCalculationRefusesIsNamedWithItsReason)
{
    drilledJob(2);
    // Only the second process gets the impossible feed, so the first is calculated normally and
    // the message must name drill2 alone.
    project().GetProcess(1)->SetCutFeed(1e12);
    EXPECT_FALSE(page->CreateCuttingData());
    EXPECT_NE(page->GetPathState(), CMainPP3::kPathAll);
    const std::vector<std::string> boxes = env.texts();
    // An assertion, not an expectation, because boxes[0] is read below and must exist.
    ASSERT_EQ(boxes.size(), 1U);
    const std::string head = "ツールパスの生成できません。設定の確認をしてください。\n\ndrill2 : "
                             "計算の設定ファイルに正しくない値があります。";
    EXPECT_EQ(boxes[0], head);
    EXPECT_EQ(boxes[0].find("drill1"), std::string::npos) << "the process that was calculated is not named";
}

TEST_F(CreateCuttingDataTest, TheRureziionToleranceReadsEitherDecimalMark)
{
    drilledJob(1);
    struct Case {
        const char* text; // null: no value stored
        double tolerance;
    };
    // Point and comma both give 0.05. Unreadable text and "0" both give 0, while a missing value
    // gives 0.001. A stored "0.001" is expected as 0.00101, so it is not the same as having no
    // value.
    const Case cases[] = {
        {"0.05", 0.05}, {"0,05", 0.05}, {"0.001", 0.00101}, {"abc", 0.0}, {"0", 0.0}, {nullptr, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(none)");
        // The cases share one registry and one job. The null case must delete the value, since the
        // case before it left "0" there.
        if (c.text != nullptr)
            env.hives.text(platform::Hive::CurrentUser, valueKey(), CMainPP3::kRureziionValue, c.text);
        else
            (void)env.hives.registry().deleteValue(platform::Hive::CurrentUser, valueKey(), CMainPP3::kRureziionValue);
        ASSERT_TRUE(page->LoadPathRureziion());
        EXPECT_DOUBLE_EQ(document.GetTAVFile()->GetRureziionTol(), c.tolerance);
    }
}

TEST_F(CreateCuttingDataTest, WithEveryPathPresentTheToleranceIsNotReadAgain)
{
    machine().machine_id = 14;
    drilledJob(1);
    // The only process already has its path, so CreateCuttingData finds nothing left to calculate.
    givePath(*project().GetProcess(0), 0.0);
    env.hives.text(platform::Hive::CurrentUser, valueKey(), CMainPP3::kRureziionValue, "0.05");
    // The job's 0.3 differs from the stored 0.05, so reading the registry again would show in the
    // final check.
    document.GetTAVFile()->SetRureziionTol(0.3);
    EXPECT_TRUE(page->CreateCuttingData());
    EXPECT_EQ(document.GetTAVFile()->GetRureziionTol(), 0.3);
}

TEST_F(CreateCuttingDataTest, TheCedarPredictsOnceWhenThePathsBecomeComplete)
{
    machine().machine_name = "Cedar-2";
    drilledJob(2);
    // No separate prediction call is made: on this machine CreateCuttingData itself fills in the
    // total time and writes the joined file.
    ASSERT_TRUE(page->CreateCuttingData());
    const std::int32_t seconds = project().GetTotalTime();
    EXPECT_GT(seconds, 0);
    ASSERT_TRUE(fs::exists(joinedFile()));
    EXPECT_EQ(project().GetPrnFileName(), joinedFile().string());

    // The file is removed as a probe: a second prediction would write it again.
    fs::remove(joinedFile());
    ASSERT_TRUE(page->CreateCuttingData());
    EXPECT_FALSE(fs::exists(joinedFile())) << "the step was already 5: nothing predicted";
    EXPECT_EQ(project().GetTotalTime(), seconds);
}

// ---- The prediction run ----

class PredictionTest : public CreateCuttingDataTest {
protected:
    // Paths are given directly, so these tests need no calculation run. The second starts at x =
    // 20 instead of 0, which makes the two command files differ and their order in the joined file
    // visible.
    PredictionTest()
    {
        machine().machine_name = "Cedar-2";
        drilledJob(2);
        givePath(*project().GetProcess(0), 0.0);
        givePath(*project().GetProcess(1), 20.0);
    }
    // The output steps are set for the whole process and may hold lambdas that capture this
    // fixture, so the real ones are put back before it goes.
    ~PredictionTest() override { (void)panels::SetPredictionOutput(real); }

    /// The real steps, with the joined file recorded when the predictor gets it.
    void recordJoined()
    {
        // Starts from a copy of the real steps, so that everything except predict behaves as
        // usual.
        panels::PredictionOutput steps = real;
        // The file is read before the real predictor runs, because the predictor then puts its
        // annotated copy in the same place.
        steps.predict = [this](const std::string& path, std::int32_t& seconds) {
            joined = fileText(path);
            return real.predict(path, seconds);
        };
        (void)panels::SetPredictionOutput(steps);
    }

    // Taken while the members are initialised, before a test can replace a step, so it holds what
    // the destructor has to restore.
    panels::PredictionOutput real = panels::GetPredictionOutput();
    std::string joined;
};

TEST_F(PredictionTest, TheJoinedFileIsTheHeadedCommandFilesThenTheAnnotatedCopy)
{
    recordJoined();
    const std::int32_t seconds = page->PredictCuttingTime();
    EXPECT_GT(seconds, 0);
    EXPECT_EQ(project().GetTotalTime(), seconds);
    const std::string first = fileText(project().GetProcess(0)->GetPrnFileName());
    const std::string second = fileText(project().GetProcess(1)->GetPrnFileName());
    // rfind with position 0 can match only at the start of the text, so this checks that the file
    // begins with the header.
    EXPECT_EQ(first.rfind("(@QCL SET JOBNAME=DRILL1)\r\n", 0), 0u);
    EXPECT_EQ(second.rfind("(@QCL SET JOBNAME=DRILL1)\r\n", 0), 0u) << "the counters start again per process";
    // The comparison is exact: the files follow one another in project order with nothing added
    // between them.
    EXPECT_EQ(joined, first + second);
    const std::string annotated = fileText(joinedFile());
    EXPECT_NE(annotated, joined) << "the predictor's annotated copy replaces the joined file";
    EXPECT_FALSE(fs::exists(joinedFile().string() + ".part"));
}

TEST_F(PredictionTest, ASecondCallAnswersFromTheProjectWithoutTouchingFiles)
{
    const std::int32_t seconds = page->PredictCuttingTime();
    ASSERT_GT(seconds, 0);
    // With the command files and the joined file gone, a second real run would have to create them
    // again. Their absence afterwards shows that the kept time was returned directly.
    for (std::int32_t i = 0; i < 2; ++i)
        fs::remove(project().GetProcess(i)->GetPrnFileName());
    fs::remove(joinedFile());
    EXPECT_EQ(page->PredictCuttingTime(), seconds);
    EXPECT_FALSE(fs::exists(joinedFile()));
    EXPECT_FALSE(fs::exists(project().GetProcess(0)->GetPrnFileName()));
}

TEST_F(PredictionTest, NothingToPostOrAnotherMachinePredictsNothing)
{
    for (std::int32_t i = 0; i < 2; ++i)
        project().GetProcess(i)->SetOutPutFlag(false);
    EXPECT_EQ(page->PredictCuttingTime(), -1);
    EXPECT_FALSE(fs::exists(joinedFile()));

    // One process is put back in the output, so the machine name is the only reason left for the
    // next -1.
    project().GetProcess(0)->SetOutPutFlag(true);
    machine().machine_name = "Maple";
    EXPECT_EQ(page->PredictCuttingTime(), -1);
    // The same unsuitable machine now gets an answer, which shows that a kept time is looked up
    // before the machine is considered.
    project().SaveTotalTime(42);
    EXPECT_EQ(page->PredictCuttingTime(), 42) << "a kept time is answered for any machine";
    EXPECT_FALSE(fs::exists(joinedFile()));
}

TEST_F(PredictionTest, AFailedStepKeepsNoTimeAndNoHalfJoinedFile)
{
    struct Case {
        const char* what;
        bool failHeader, failSecondAppend, failPredict;
    };
    // Each pass breaks exactly one step, in the order the steps run: header, joining, prediction.
    for (const Case& c : {Case{"job header", true, false, false}, Case{"second append", false, true, false},
                          Case{"prediction", false, false, true}}) {
        SCOPED_TRACE(c.what);
        panels::PredictionOutput steps = real;
        if (c.failHeader)
            steps.addJobNameHeader = [](const std::string&, std::int32_t) { return false; };
        int appends = 0;
        if (c.failSecondAppend) {
            steps.appendFileContents = [this, &appends](const std::string& target, const std::string& source) {
                // The first append counts to 1 and is really done; the second counts to 2 and
                // fails without touching the file, leaving the join half finished. `appends` lives
                // for one pass only, and the next pass installs new steps before predicting.
                return ++appends < 2 && real.appendFileContents(target, source);
            };
        }
        if (c.failPredict)
            steps.predict = [](const std::string&, std::int32_t&) { return false; };
        (void)panels::SetPredictionOutput(steps);
        fs::remove(joinedFile());
        // Without the reset, a kept time would be answered at once and the failing step never
        // reached.
        project().ResetTotalTime();
        EXPECT_EQ(page->PredictCuttingTime(), -1);
        EXPECT_EQ(project().GetTotalTime(), -1) << "nothing is kept";
        // Prediction comes after joining, so only that failure finds the whole file in place. The
        // other two stop before it is complete.
        EXPECT_EQ(fs::exists(joinedFile()), c.failPredict) << "only a whole joined file appears";
        EXPECT_FALSE(fs::exists(joinedFile().string() + ".part"));
    }
    // A process whose path cannot be posted stops the run before anything is joined.
    (void)panels::SetPredictionOutput(real);
    // The prediction case left a joined file behind; it has to go for the last check to mean
    // anything.
    fs::remove(joinedFile());
    // This path has points but no spindle, cutting type or cutting info, unlike those from
    // givePath.
    TPMCLPath unposted;
    TPMCLPathElm move;
    move.AddPoint(0, 0, 0);
    move.AddPoint(1, 0, 0);
    unposted.AddElm(move);
    // Replaces the path of the second process only. The first can still be posted, yet the run
    // must not join its file alone.
    ASSERT_TRUE(unposted.WriteYCLFormat(project().GetProcess(1)->GetYCLFileName().c_str()));
    ASSERT_TRUE(project().GetProcess(1)->ReadCLPath());
    EXPECT_EQ(page->PredictCuttingTime(), -1);
    EXPECT_FALSE(fs::exists(joinedFile()));
}

TEST_F(CreateCuttingDataTest, PredictionOriginIsTheMiddleOfTheUnclampedLengthOrHalfTheHeightDown)
{
    drilledJob(1);
    TAVFile& job = *document.GetTAVFile();
    job.GetWorkModel()->SetWorkSize(TPMVec3D(100, 30, 12));
    job.GetWorkModel()->SetWorkClampType(TAVWorkModel::TAV_CLAMP_BOTH);
    job.GetWorkModel()->SetClampLength(10.0, 20.0);
    const TPMVec3D rotary = panels::PredictionOrigin(job, /*rotaryUnit=*/true);
    // Of the length 100, clamps of 10 and 20 leave 70 free. Half of that is 35, and with the 20
    // clamp it makes 55, counted in the negative direction.
    EXPECT_EQ(rotary.x, -55.0);
    EXPECT_EQ(rotary.z, 0.0);
    const TPMVec3D table = panels::PredictionOrigin(job, /*rotaryUnit=*/false);
    EXPECT_EQ(table.x, 0.0);
    // Half of the stock height 12, downwards; the clamps play no part without the rotary unit.
    EXPECT_EQ(table.z, -6.0);
}

} // namespace
