// The start page's machine routes on the real drivers: the Cedar's joined batch through the real
// CedarControlAPI to the machine simulator, and the Maple's command files through the facade's
// sending dialog to the test port library.
#include "app/output/COutputWizardPS.h"
#include "app/output/COutputWizardPages.h"

#include "app/machines/CVLRMachine.h"
#include "app/machines/tests/MapleTestRig.h"
#include "app/output/tests/WizardTestJob.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/output/tests/OutputTestSupport.h"
#include "app/output/tests/CommandFileText.h"

#include "core/job/TAVProject.h"
#include "machine/tests/SimulatorProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Drives the wizard's start page and PostAndSendQuickPath through the real sending code, then
// compares what arrives at the far end with the command files posted in the job's folder. Two
// fixtures build the same job, a rough process followed by a finish process, and differ in the
// machine set up for it. The Cedar tests start a simulator process and read the copy it writes, so
// they must wait for its transcript line first. The Maple tests read the writes recorded by the
// test port, which carry no line ends.
const std::string kSimulatorKey = "Software\\Velmor Corporation\\Carvona 1.1\\Simulator";

/// Adds an output process on face 0 with a short path at 8000 rpm.
TAVProcess& addProcess(TAVFile& job, const std::string& name,
                       TAVProcess::TAVPRO_CUTMODE mode = TAVProcess::CUTMODE_ROUGH)
{
    TAVProcess* process = output::test::makeOutputProcess(job, name);
    process->SetCutMode(mode);
    job.GetTAVProject()->Append(process);
    return *process;
}

// Only the name and the queue differ between the two fixtures. The spindle range of 3000 to 12000
// has to include the 8000 rpm of the processes.
void setUpMachine(CMachineConfig& machine, const std::string& name, const std::string& queue)
{
    machine.machine_id = 7; // talks to Carvona
    machine.machine_name = name;
    machine.output = queue;
    machine.resolution = 0.01;
    machine.max_feed = 1000.0;
    machine.spindle_min_speed = 3000;
    machine.spindle_max_speed = 12000;
}

using output::test::withoutLineEnds;
using output::test::withoutTimes;

// The members are destroyed in reverse order, so the document goes first, while the database and
// the rig's host settings still exist.
class OutputWizardCedarRouteTest : public testing::Test {
protected:
    OutputWizardCedarRouteTest()
    {
        machine::test::isolateNamedObjects();
        env.hives.dword(platform::Hive::CurrentUser, kSimulatorKey, "OpenPort", 1);
        // The lister is static and outlives the fixture. Its one queue has the same name as the
        // machine's output set below, "cedar-1".
        CVLRMachine::SetQueueLister([](std::vector<platform::PrinterQueue>& list) {
            list = {{"cedar-1", "Velmor Cedar", "", false}};
            return true;
        });
        env.host.database = &db;
        setUpMachine(env.host.settings.machine, "Cedar", "cedar-1");
        TAVFile& job = document.makeModelJob(env.hives.root());
        addProcess(job, "rough1");
        addProcess(job, "finish1", TAVProcess::CUTMODE_FINISH);
    }
    // An empty function takes the static lister away again, so later tests in this program do not
    // see the made-up queue.
    ~OutputWizardCedarRouteTest() override { CVLRMachine::SetQueueLister({}); }

    maple::test::UseModelTable table;
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    app::test::PanelDocument document;
};

// Sheet and simulator are local to the loop body, so the second pass also begins with no simulator
// and fresh counters, while the job is shared by both passes.
TEST_F(OutputWizardCedarRouteTest, TheBatchReachesTheSimulatorWholeAndAFailedSendRollsBack)
{
    // Without a tool changer the click ends at the last process; with one it sends the face.
    for (const bool toolChanger : {false, true}) {
        SCOPED_TRACE(toolChanger ? "tool changer" : "no tool changer");
        if (toolChanger) {
            // These settings are made before the sheet exists, so its whole run sees them. They
            // need no undoing, because the pass with the tool changer is the last one.
            env.host.settings.machine.atc_id = 1;
            CAtcStock stock;
            stock.port = "P";
            stock.num_stock = 4;
            env.host.settings.SetAtcStock(stock);
        }
        COutputWizardPS sheet(&document, "AA");
        sheet.Start();
        ASSERT_TRUE(sheet.SetActivePage(COutputWizardPS::kStart));

        // No machine answers yet: nothing counts as cut and the page stays.
        sheet.PressNext();
        EXPECT_EQ(sheet.GetActiveIndex(), COutputWizardPS::kStart);
        EXPECT_EQ(sheet.m_nOutputCount, 0);
        // An index still at 0 lets the next press on the same sheet start again from the first
        // process.
        EXPECT_EQ(sheet.m_nProcessIndex, 0);
        EXPECT_FALSE(sheet.m_bRestart);
        EXPECT_FALSE(sheet.m_bSecondSide);

        machine::test::SimulatorProcess simulator;
        ASSERT_TRUE(simulator.serving()) << simulator.error();
        sheet.PressNext();
        EXPECT_NE(dynamic_cast<COutputWizardPP6*>(sheet.GetActivePage()), nullptr);
        // The count is of processes, not files: one joined batch goes out, but both processes
        // count as cut.
        EXPECT_EQ(sheet.m_nOutputCount, 2);
        const fs::path batch = fs::path(document.GetTAVFile()->GetFullFileName("OutPut.prn"));
        const std::string sent = app::test::fileText(batch);
        // The simulator works in its own process, so its copy is read only after it reports the
        // full size; a batch of 500 bytes gives "copied OutPut.prn 500".
        ASSERT_TRUE(simulator.waitForLine("copied OutPut.prn " + std::to_string(sent.size())))
            << ::testing::PrintToString(simulator.transcript());
        EXPECT_EQ(app::test::fileText(simulator.outputFolder() / "OutPut.prn"), sent);
        const std::size_t rough = sent.find("(@QCL SET JOBNAME=ROUGH1)\r\n");
        // A missing FINISH1 would give npos, the largest value, and pass this comparison; the
        // search below, which expects the name at the start of a line, rules that out.
        EXPECT_NE(rough, std::string::npos) << sent;
        EXPECT_LT(rough, sent.find("(@QCL SET JOBNAME=FINISH1)")) << sent;
        // Each job name starts a line; apart from the predicted times and the line breaks the
        // predictor may move, the batch is the two named files joined whole.
        EXPECT_NE(sent.find("\n(@QCL SET JOBNAME=FINISH1)\r\n"), std::string::npos) << sent;
        const auto posted = [&](const char* name) {
            return app::test::fileText(document.GetTAVFile()->GetFullFileName(name));
        };
        // Times are stripped from the batch only. The posted files are joined in job order, rough
        // before finish.
        EXPECT_EQ(withoutLineEnds(withoutTimes(sent)), withoutLineEnds(posted("rough1.prn") + posted("finish1.prn")));
    }
}

TEST_F(OutputWizardCedarRouteTest, AFacingFileReachesTheSimulatorWithItsJobName)
{
    machine::test::SimulatorProcess simulator;
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    // The path is handed to facingOutput by reference and stays alive here until the send is over.
    std::unique_ptr<TPMCLPath> path;
    EXPECT_TRUE(PostAndSendQuickPath(&document, output::test::facingOutput(path)));
    const std::string sent = app::test::fileText(document.GetTAVFile()->GetFullFileName("CutFace.prn"));
    ASSERT_TRUE(simulator.waitForLine("copied CutFace.prn " + std::to_string(sent.size())))
        << ::testing::PrintToString(simulator.transcript());
    EXPECT_EQ(app::test::fileText(simulator.outputFolder() / "CutFace.prn"), sent);
    // The job name is SURFACE although the file is called CutFace.
    EXPECT_NE(sent.find("(@QCL SET JOBNAME=SURFACE)"), std::string::npos) << sent.substr(0, 200);
}

// The host, the hives and the port state come from the base rig, which is complete before this
// constructor's body runs.
class OutputWizardMapleRouteTest : public maple::test::MapleRig {
protected:
    OutputWizardMapleRouteTest()
    {
        host.database = &db;
        setUpMachine(host.settings.machine, "Maple", "maple-1");
        TAVFile& job = document.makeModelJob(hives.root());
        addProcess(job, "rough1");
        addProcess(job, "finish1", TAVProcess::CUTMODE_FINISH);
    }

    // Joins the recorded writes in order, so it does not matter where the sender splits the text:
    // "PU;" and "PD;" read as "PU;PD;".
    std::string sent() const
    {
        std::string text;
        for (const auto& write : state->writes)
            text.append(write.begin(), write.end());
        return text;
    }
    // Strips the line ends because the text that reaches the port has none; sent() is compared
    // without any such change.
    std::string posted(const char* name)
    {
        return withoutLineEnds(app::test::fileText(document.GetTAVFile()->GetFullFileName(name)));
    }

    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    // Built from the two services, so it must stay declared after them.
    output::test::ScriptedOutputProgram program{messages, files};
    CTAVdbCuttingDB db;
    app::test::PanelDocument document;
};

TEST_F(OutputWizardMapleRouteTest, EachPostedFileReachesTheMachineInOrder)
{
    COutputWizardPS sheet(&document, "AA");
    sheet.Start();
    ASSERT_TRUE(sheet.SetActivePage(COutputWizardPS::kStart));
    sheet.PressNext();
    EXPECT_NE(dynamic_cast<COutputWizardPP6*>(sheet.GetActivePage()), nullptr);
    EXPECT_EQ(sheet.m_nOutputCount, 2);
    const std::string rough = posted("rough1.prn");
    // Without this check, two empty texts would compare equal below.
    ASSERT_FALSE(rough.empty());
    EXPECT_EQ(sent(), rough + posted("finish1.prn"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(OutputWizardMapleRouteTest, AFacingFileReachesTheMachineWhole)
{
    std::unique_ptr<TPMCLPath> path;
    EXPECT_TRUE(PostAndSendQuickPath(&document, output::test::facingOutput(path)));
    // The local variable hides the method of the same name, hence the explicit this.
    const std::string posted = this->posted("CutFace.prn");
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(sent(), posted);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(OutputWizardMapleRouteTest, ARefusedWriteCountsNothingAsCut)
{
    // Set before the press, so the refusal meets the run itself: neither of the two processes
    // counts, and the user gets a message, unlike in the runs that succeed.
    state->refuseWrite = 1;
    COutputWizardPS sheet(&document, "AA");
    sheet.Start();
    ASSERT_TRUE(sheet.SetActivePage(COutputWizardPS::kStart));
    sheet.PressNext();
    EXPECT_EQ(sheet.m_nOutputCount, 0);
    EXPECT_FALSE(sheet.m_bRestart);
    EXPECT_FALSE(messages.shown().empty());
}

} // namespace
