// The start page's printer route through the tests' own print server: the posted command file
// arrives byte for byte; a queue that refuses jobs gets nothing and the run stays where it was.
#include "app/output/COutputWizardPS.h"
#include "app/output/COutputWizardPages.h"
#include "app/output/tests/WizardTestJob.h"

#include "app/machines/CVLRMachine.h"
#include "app/document/tests/JobTestSupport.h"

#include "core/job/TAVProject.h"
#include "platform/tests/TestPrintServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using platform::test::TestPrintServer;

/// A facade that never reaches a machine: the printer route does not need one.
class Unreachable : public CVLRMachine {
public:
    // Gives -1 for any argument, so a file that arrives in these tests got there without a
    // connection.
    std::int32_t Connect(const std::string&) override { return -1; }
};

// One queue, one machine that prints to it and a job with a single process, all new for each test.
// The server is declared first and so is destroyed last, after the document and the rig.
class OutputWizardPrintRouteTest : public testing::Test {
protected:
    // The setup is not in a constructor because a failed ASSERT here makes GoogleTest skip the
    // test body; TearDown still runs and clears the factory.
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(server.addQueue("Mill", "Velmor Mill Driver")) << server.error();
        CVLRMachine::SetFactory([] { return std::make_unique<Unreachable>(); });
        env.host.database = &db;
        // Machine 7 talks to Carvona (15 takes files); the route follows the model's name.
        machine().machine_id = 7;
        machine().machine_name = "Larch";
        // Must match the name of the queue added above.
        machine().output = "Mill";
        machine().resolution = 0.01;
        machine().max_feed = 1000.0;
        TAVFile& job = document.makeModelJob(env.hives.root());
        TAVProcess* process = output::test::makeOutputProcess(job, "rough1");
        job.GetTAVProject()->Append(process);
    }
    // The factory is static, so it would otherwise stay in force for later tests.
    void TearDown() override { CVLRMachine::SetFactory({}); }

    CMachineConfig& machine() { return env.host.settings.machine; }
    // Reads the file of process 0, the job's only one, in binary so that line ends stay as posted.
    // A file that cannot be opened gives an empty string.
    std::string posted()
    {
        std::ifstream in(document.GetTAVFile()->GetTAVProject()->GetProcess(0)->GetPrnFileName(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TestPrintServer server;
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    app::test::PanelDocument document;
};

TEST_F(OutputWizardPrintRouteTest, ThePostedFileReachesTheQueueWhole)
{
    COutputWizardPS sheet(&document, "AA");
    sheet.Start();
    ASSERT_TRUE(sheet.SetActivePage(COutputWizardPS::kStart));
    sheet.PressNext();
    EXPECT_NE(dynamic_cast<COutputWizardPP6*>(sheet.GetActivePage()), nullptr);
    // Printing goes on after the press returns, so the job is captured only once it has ended.
    // Each test has its own server, whose first job is number 1.
    ASSERT_EQ(server.waitForJobEnd(1), TestPrintServer::kJobCompleted);
    const auto captured = server.capturedJob(1);
    ASSERT_TRUE(captured);
    // Guards the next comparison, which two empty texts would pass.
    EXPECT_FALSE(captured->bytes.empty());
    EXPECT_EQ(captured->bytes, posted());
    EXPECT_EQ(sheet.m_nOutputCount, 1);
}

TEST_F(OutputWizardPrintRouteTest, ARefusingQueueKeepsTheRunWhereItWas)
{
    // Comes after SetUp has added the queue and before the press that would print to it.
    ASSERT_TRUE(server.rejectJobs("Mill"));
    COutputWizardPS sheet(&document, "AA");
    sheet.Start();
    ASSERT_TRUE(sheet.SetActivePage(COutputWizardPS::kStart));
    sheet.PressNext();
    EXPECT_EQ(sheet.GetActiveIndex(), COutputWizardPS::kStart);
    EXPECT_EQ(sheet.m_nOutputCount, 0);
    EXPECT_FALSE(sheet.m_bRestart);
    // Not even a partial job may be left behind.
    EXPECT_TRUE(server.capturedJobIds().empty());
}

TEST_F(OutputWizardPrintRouteTest, AFacingFileTakesTheSameRoute)
{
    std::unique_ptr<TPMCLPath> path;
    EXPECT_TRUE(PostAndSendQuickPath(&document, output::test::facingOutput(path)));
    ASSERT_EQ(server.waitForJobEnd(1), TestPrintServer::kJobCompleted);
    const auto captured = server.capturedJob(1);
    ASSERT_TRUE(captured);
    EXPECT_FALSE(captured->bytes.empty());
    // The facing file belongs to no process of the project, so posted() cannot find it; it is
    // opened by its name in the job's folder.
    std::ifstream in(document.GetTAVFile()->GetFullFileName("CutFace.prn"), std::ios::binary);
    std::stringstream posted;
    posted << in.rdbuf();
    EXPECT_EQ(captured->bytes, posted.str());
}

} // namespace
