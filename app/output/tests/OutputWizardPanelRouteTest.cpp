// The start page's panel route with a stand-in panel that records what it gets: every process
// of the job is handed over in order, then the user is told to wait for the machine and the run
// ends.
#include "app/output/COutputWizardPS.h"
#include "app/output/COutputWizardPages.h"
#include "app/output/tests/WizardTestJob.h"

#include "app/machines/CVLRMachine.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/output/PanelHandOver.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVProject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

namespace fs = std::filesystem;

class Unreachable : public CVLRMachine {
public:
    std::int32_t Connect(const std::string&) override { return -1; }
};

TEST(OutputWizardPanelRouteTest, EveryProcessGoesToThePanelThenTheUserWaits)
{
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    env.host.database = &db;
    const fs::path log = env.hives.root() / "panel.log";
    std::ofstream{log}.close();
    setenv("FAKE_DPALDER_LOG", log.c_str(), 1);
    unsetenv("FAKE_DPALDER_SILENT");
    setenv("FAKE_DPALDER_DELAY", "200", 1);
    env.hives.text(platform::Hive::LocalMachine, kPanelProgramKey, "Path",
                   fs::read_symlink("/proc/self/exe").parent_path() / "CarvonaTestDpAlder");
    CVLRMachine::SetFactory([] { return std::make_unique<Unreachable>(); });
    CMachineConfig& machine = env.host.settings.machine;
    machine.machine_id = 7;
    machine.machine_name = "Hazel";
    machine.resolution = 0.01;
    app::test::PanelDocument document;
    TAVFile& job = document.makeModelJob(env.hives.root() / "run");
    for (const char* name : {"rough1", "finish1"}) {
        TAVProcess* process = output::test::makeOutputProcess(job, name);
        job.GetTAVProject()->Append(process);
    }
    {
        COutputWizardPS sheet(&document, "AA");
        sheet.Start();
        ASSERT_TRUE(sheet.SetActivePage(COutputWizardPS::kStart));
        sheet.PressNext();
        EXPECT_NE(dynamic_cast<COutputWizardPP6*>(sheet.GetActivePage()), nullptr);
        EXPECT_EQ(sheet.m_nOutputCount, 2);
    }
    const std::string got = app::test::fileText(log);
    const std::size_t first = got.find("tavp_0000_rough1.prn");
    const std::size_t second = got.find("tavp_0001_finish1.prn");
    EXPECT_NE(first, std::string::npos) << got;
    EXPECT_NE(second, std::string::npos) << got;
    EXPECT_LT(first, second);
    ASSERT_FALSE(env.texts().empty());
    EXPECT_EQ(env.texts().back(), LoadString(43060));
    CVLRMachine::SetFactory({});
    // The panel ends once its log is gone; the next test must not find it.
    fs::remove(log);
    for (int i = 0; i < 100 && IsPanelProgramRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace
