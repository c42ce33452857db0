// A command file sent to the Aspen-A with the output dialog, through the simulator port, arrives
// at the simulated machine byte for byte.
#include "app/machines/CJuniper.h"
#include "app/machines/CVLRMachine.h"
#include "app/machines/tests/AdoptingFacade.h"

#include "app/gui/ScriptedServices.h"
#include "app/output/tests/OutputTestSupport.h"
#include "machine/tests/SimulatorProcess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

using machines::test::AdoptingFacade;

TEST(RemoteMachineOutputTest, ACommandFileReachesTheAspenAWhole)
{
    CUSBModelingRemoteController::UseSimulatorPort(true);
    platform::test::TempFolder folder;
    const fs::path scenario = folder.path() / "scenario.txt";
    std::ofstream(scenario) << "model juniper\n";
    machine::test::SimulatorProcess simulator({"--scenario", scenario.string()}, "Velmor Aspen-A");
    ASSERT_TRUE(simulator.serving()) << simulator.error();

    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    output::test::ScriptedOutputProgram program{messages, files};
    platform::ManualClock clock;
    AdoptingFacade facade;
    facade.SetClock(&clock);
    auto aspen = std::make_unique<CJuniper>();
    ASSERT_EQ(aspen->Open("Velmor Aspen-A"), 1);
    facade.adopt(std::move(aspen));

    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += "PA " + std::to_string(i * 7) + "," + std::to_string(i) + ";\r\n";
    const fs::path file = folder.path() / "rough.prn";
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_TRUE(facade.OutputFile(file.string(), nullptr, "荒削り1", "Flat 3.0", 0, 1, 1, 3));
    EXPECT_TRUE(messages.shown().empty());
    std::ifstream received(simulator.outputFolder() / "bulk-out.bin", std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(received)), {});
    EXPECT_TRUE(got == bytes) << got.size() << " of " << bytes.size() << " bytes";
    CUSBModelingRemoteController::UseSimulatorPort(false);
}

} // namespace
