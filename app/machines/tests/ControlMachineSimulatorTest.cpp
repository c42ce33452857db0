// The Cedar over the real CedarControlAPI and the Birch over a test build of its library, both
// against the machine simulator: the simulator switch, the rotary unit register, the Cedar's
// whole-file output and the Birch's sends and stops.
#include "app/machines/CControlMachine.h"
#include "app/machines/CVLRMachine.h"
#include "app/machines/tests/AdoptingFacade.h"

#include "app/document/tests/AppTestSupport.h"
#include "machine/tests/SimulatorProcess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using machine::test::SimulatorProcess;

const std::string kSimulatorKey = "Software\\Velmor Corporation\\Carvona 1.1\\Simulator";

/// A simulator started with the scenario lines given.
std::unique_ptr<SimulatorProcess> simulatorWith(const platform::test::TempFolder& folder,
                                                const std::vector<std::string>& scenario,
                                                const std::string& name = "Velmor Cedar")
{
    std::vector<std::string> options;
    if (!scenario.empty()) {
        const fs::path file = folder.path() / "scenario.txt";
        std::ofstream out(file);
        for (const std::string& line : scenario)
            out << line << '\n';
        options = {"--scenario", file.string()};
    }
    return std::make_unique<SimulatorProcess>(options, name);
}

class ControlMachineSimulatorTest : public testing::Test {
protected:
    void SetUp() override { machine::test::isolateNamedObjects(); }

    app::test::TempHives hives;
    platform::test::TempFolder folder;
};

TEST_F(ControlMachineSimulatorTest, TheSwitchSendsTheCedarToTheSimulatorWhateverTheName)
{
    const auto simulator = simulatorWith(folder, {});
    ASSERT_TRUE(simulator->serving()) << simulator->error();
    struct Case {
        const char* name;
        std::function<void()> set;
        int opens;
    };
    const Case cases[] = {
        {"DWORD 1", [&] { hives.dword(platform::Hive::CurrentUser, kSimulatorKey, "OpenPort", 1); }, 1},
        {"string 1", [&] { hives.text(platform::Hive::CurrentUser, kSimulatorKey, "OpenPort", "1"); }, 1},
        {"string x", [&] { hives.text(platform::Hive::CurrentUser, kSimulatorKey, "OpenPort", "x"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        CCedar cedar;
        EXPECT_EQ(cedar.Open("no-such-printer"), c.opens);
        (void)cedar.Close();
    }
}

TEST_F(ControlMachineSimulatorTest, TheRotaryUnitRegisterOfTheCedar)
{
    hives.dword(platform::Hive::CurrentUser, kSimulatorKey, "OpenPort", 1);
    const struct {
        const char* scenario;
        int mounted;
    } cases[] = {{"words 23A 7", 0}, {"words 23A 8", 1}, {"words 23A 19", 1}, {"words 23A 20", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const auto simulator = simulatorWith(folder, c.scenario[0] != '\0' ? std::vector<std::string>{c.scenario}
                                                                           : std::vector<std::string>{});
        ASSERT_TRUE(simulator->serving()) << simulator->error();
        CCedar cedar;
        ASSERT_EQ(cedar.Open("cedar-1"), 1);
        EXPECT_EQ(cedar.HasRotaryAxisUnit(), c.mounted);
        (void)cedar.Close();
    }
}

using machines::test::AdoptingFacade;

TEST_F(ControlMachineSimulatorTest, TheCedarReceivesThePredictedFileWhole)
{
    hives.dword(platform::Hive::CurrentUser, kSimulatorKey, "OpenPort", 1);
    auto simulator = simulatorWith(folder, {});
    ASSERT_TRUE(simulator->serving()) << simulator->error();
    const fs::path file = folder.path() / "rough.prn";
    std::ofstream(file, std::ios::binary) << "(@QCL SET JOBNAME=ROUGH1)\r\nPA;PD 1000,0;\r\nPU 0,0;\r\n";

    AdoptingFacade facade;
    auto cedar = std::make_unique<CCedar>();
    ASSERT_EQ(cedar->Open("cedar-1"), 1);
    facade.adopt(std::move(cedar));
    ASSERT_TRUE(facade.OutputFileDirect(file.string()));
    const std::string annotated = app::test::fileText(file);
    EXPECT_EQ(annotated.rfind("(@QCL SET TOTALTIME=", 0), 0u) << annotated;
    ASSERT_TRUE(simulator->waitForLine("copied rough.prn " + std::to_string(annotated.size())));
    EXPECT_EQ(app::test::fileText(simulator->outputFolder() / "rough.prn"), annotated);

    // A machine that has gone away fails the send instead of passing for sent.
    auto gone = std::make_unique<CCedar>();
    ASSERT_EQ(gone->Open("cedar-1"), 1);
    facade.adopt(std::move(gone));
    simulator.reset();
    EXPECT_FALSE(facade.OutputFileDirect(file.string()));
}

class BirchSimulatorTest : public ControlMachineSimulatorTest {
protected:
    BirchSimulatorTest() { CControlMachine::SetLibraryFileName(11, "CarvonaTestBirchControl.dll"); }
    ~BirchSimulatorTest() override { CControlMachine::SetLibraryFileName(11, "BirchControlAPI.dll"); }
};

TEST_F(BirchSimulatorTest, CancelOfAStoppedJobSendsNothing)
{
    const auto simulator = simulatorWith(folder, {"state 202"}, "Velmor Birch");
    ASSERT_TRUE(simulator->serving()) << simulator->error();
    CBirch birch;
    ASSERT_EQ(birch.Open("birch-1"), 1);
    const std::size_t before = simulator->transcript().size();
    EXPECT_EQ(birch.CancelJob(), 0);
    for (const std::string& line : simulator->transcriptFrom(before)) {
        if (line.starts_with("setup")) {
            EXPECT_NE(line.find("value=0001"), std::string::npos) << "only status reads: " << line;
        }
        EXPECT_FALSE(line.starts_with("bulk-out")) << line;
    }
    (void)birch.Close();
}

TEST_F(BirchSimulatorTest, APieceGoesOutAndReturnsOnceTheMachineWorksOnIt)
{
    const auto simulator = simulatorWith(folder, {"state 3"}, "Velmor Birch");
    ASSERT_TRUE(simulator->serving()) << simulator->error();
    CBirch birch;
    ASSERT_EQ(birch.Open("birch-1"), 1);
    EXPECT_EQ(birch.SendText("PA 10,10;PD;"), 1);
    EXPECT_TRUE(simulator->waitForLine("bulk-out 12"));
    (void)birch.Close();
}

} // namespace
