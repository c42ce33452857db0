// The output wizard's panel route with the real control panel: the wizard, shown on the screen,
// hands an Alder job's files to DpAlder, which it starts; the panel's user of NewcomerDriver.cpp,
// loaded into the panel, writes down where the panel opened and with which machine, takes it to
// its origin and sends the files, which reach the Alder's queue of the tests' own print server.
#include "app/output/COutputWizardPS.h"
#include "app/output/COutputWizardPages.h"
#include "app/output/tests/WizardTestJob.h"

#include "app/document/tests/JobTestSupport.h"
#include "app/machines/CVLRMachine.h"
#include "app/output/PanelHandOver.h"
#include "app/output/tests/CommandFileText.h"

#include "core/job/TAVProject.h"
#include "platform/NamedMutex.h"
#include "platform/ProgramFolder.h"
#include "platform/tests/SlowBuild.h"
#include "platform/tests/TestPrintServer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QRect>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

/// The text after "<key>: " on the first line of `log` holding it, or "".
std::string logValue(const std::string& log, const std::string& key)
{
    const std::size_t at = log.find(key + ": ");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size() + 2;
    return log.substr(from, log.find('\n', from) - from);
}

class Unreachable : public CVLRMachine {
public:
    std::int32_t Connect(const std::string&) override { return -1; }
};

QRect rectOf(const std::string& text)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4)
        return {};
    return {x, y, w, h};
}

/// The jobs of the queues whose titles name spool copies, as their bytes.
std::vector<std::string> panelJobs(const platform::test::TestPrintServer& server)
{
    std::vector<std::string> jobs;
    for (const int id : server.capturedJobIds()) {
        const auto job = server.capturedJob(id);
        if (job.has_value() && job->title.starts_with("tavp_"))
            jobs.push_back(output::test::withoutLineEnds(job->bytes));
    }
    return jobs;
}

TEST(PanelHandOverProcessTest, TheStartedPanelOpensWithTheJobsMachineBesideTheWizard)
{
    platform::test::TestPrintServer server;
    ASSERT_TRUE(server.running()) << server.error();
    // A new user's computer with both panel machines: the panel must not take the Hazel's queue.
    ASSERT_TRUE(server.addQueue("hazel-1", "Velmor Hazel")) << server.error();
    ASSERT_TRUE(server.addQueue("alder-1", "Velmor Alder")) << server.error();
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    env.host.database = &db;
    const fs::path bin = platform::programFolder();
    env.hives.text(platform::Hive::LocalMachine, kPanelProgramKey, "Path", bin / "DpAlder");
    const fs::path lib = env.hives.root() / "common" / "Velmor Corporation" / "DpAlder" / "Lib";
    fs::create_directories(lib);
    for (const char* name : {"Hazel.mcn", "Alder.mcn"})
        fs::copy_file(bin.parent_path() / "share" / "Velmor Corporation" / "DpAlder" / "Lib" / name, lib / name);
    // The driver in the panel writes to "<driver log>.panel".
    const fs::path driverLog = env.hives.root() / "out.log";
    const fs::path log = driverLog.string() + ".panel";
    setenv("CARVONA_DRIVER_LOG", driverLog.c_str(), 1);
    setenv("LD_PRELOAD", (bin / "libCarvonaTestNewcomerDriver.so").c_str(), 1);
    // Under the address sanitizer the driver comes before its runtime in the panel's library list.
    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string keptOptions = sanitizerOptions != nullptr ? sanitizerOptions : "";
    setenv("ASAN_OPTIONS", (keptOptions + ":verify_asan_link_order=0").c_str(), 1);
    CVLRMachine::SetFactory([] { return std::make_unique<Unreachable>(); });
    CMachineConfig& machine = env.host.settings.machine;
    machine.machine_id = 2;
    machine.machine_name = "Alder";
    machine.output = "alder-1";
    machine.resolution = 0.025;
    app::test::PanelDocument document;
    TAVFile& job = document.makeModelJob(env.hives.root() / "run");
    TAVProcess* process = output::test::makeOutputProcess(job, "rough1");
    job.GetTAVProject()->Append(process);
    QRect finish;
    {
        COutputWizardPS sheet(&document, "AA");
        sheet.Start();
        ASSERT_TRUE(sheet.SetActivePage(COutputWizardPS::kStart));
        sheet.show();
        QCoreApplication::processEvents();
        // Where the wizard's buttons stand on the screen while the panel opens.
        for (QAbstractButton* b : sheet.findChildren<QAbstractButton*>()) {
            if (b->isVisible())
                finish |= QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
        }
        sheet.PressNext();
        unsetenv("LD_PRELOAD");
        unsetenv("CARVONA_DRIVER_LOG");
        if (sanitizerOptions != nullptr)
            setenv("ASAN_OPTIONS", keptOptions.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        EXPECT_EQ(sheet.m_nOutputCount, 1);
    }
    std::vector<std::string> sent;
    std::string seen;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(platform::test::slowBuildMs(60000));
    while (sent.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sent = panelJobs(server);
    }
    seen = app::test::fileText(log);
    std::ofstream(log.string() + ".quit") << "done\n";
    for (int i = 0; i < 100 && IsPanelProgramRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CVLRMachine::SetFactory({});
    platform::NamedMutex::remove("DP_ALDER");

    // The panel opens on the job's machine and queue, so it can be taken to its origin at once.
    EXPECT_EQ(logValue(seen, "select machine"), "Alder / alder-1") << seen;
    EXPECT_EQ(logValue(seen, "return to origin"), "enabled") << seen;
    EXPECT_EQ(logValue(seen, "output button"), "enabled") << seen;
    EXPECT_EQ(seen.find("stuck:"), std::string::npos) << seen;
    // It opens clear of the wizard's buttons.
    const QRect panel = rectOf(logValue(seen, "panel frame"));
    ASSERT_FALSE(panel.isEmpty()) << seen;
    ASSERT_FALSE(finish.isEmpty());
    EXPECT_FALSE(panel.intersects(finish))
        << seen << "buttons at " << finish.x() << "," << finish.y() << " " << finish.width() << "x" << finish.height();
    // The file reaches the Alder's queue as the wizard posted it.
    ASSERT_EQ(sent.size(), 1u) << seen;
    const std::string posted = output::test::withoutLineEnds(app::test::fileText(process->GetPrnFileName()));
    EXPECT_FALSE(posted.empty());
    EXPECT_EQ(sent.front(), posted) << seen;
}

} // namespace
