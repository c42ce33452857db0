// A magazine correction against the simulator program, its jig and faults read from a scenario.
#include "machine/CedarControlAPI.h"

#include "CorrectionFixture.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Starts the simulator as a process of its own with a scenario file, connects to it through the
// system's bus and clock, and runs a magazine correction over that connection. The nominal case
// then reads a stocker back through the API, while the other relies on the scenario's extra line
// to make the run fail.
TEST(CorrectionSimulatorTest, MagazineRunFromAScenario)
{
    machine::test::isolateNamedObjects();
    const struct {
        const char* name;
        std::string extra;
        std::int32_t result;
    } cases[] = {
        {"nominal", "", 0},
        {"sensor too low", "words 3FE1 0 0 16599\n", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so no scenario or parameter file carries over.
        platform::test::TempFolder temp;
        const std::filesystem::path& folder = temp.path();
        const auto scenario = folder / "jig.scenario";
        const auto parameters = folder / "correction.ini";
        std::ofstream(scenario) << "# jig and machine\n"
                                << machine::test::kScenarioJig << "motion-reads 0\n"
                                << c.extra;
        std::ofstream(parameters) << machine::test::parameterText(327000, /*repeat=*/1);

        // Declared before the controller, so the process outlives the connection to it and ends
        // before the folder is removed.
        machine::test::SimulatorProcess simulator({"--scenario", scenario.string()});
        ASSERT_TRUE(simulator.serving()) << simulator.error();
        machine::CTrelkRemoteController controller{"Velmor Cedar", platform::systemUsbPrinterBus(),
                                                   platform::systemClock()};
        machine::CedarControlAPI cedar{controller};
        ASSERT_TRUE(cedar.OpenSimulatorPort(0));
        EXPECT_EQ(cedar.ExecuteMagazineCorrection(parameters.c_str(), nullptr, 1, nullptr, 0, false), c.result);
        if (c.result == 0) {
            std::int32_t stocker[3] = {};
            ASSERT_TRUE(cedar.GetIndexed3600(3, stocker));
            // The same 28400 as in the run against the in-process model.
            EXPECT_EQ(stocker[2], 102000 - 73600);
        }
    }
}

TEST(CorrectionSimulatorTest, BadScenarioLineStopsTheSimulator)
{
    machine::test::isolateNamedObjects();
    platform::test::TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    const auto scenario = folder / "bad.scenario";
    // A box takes six numbers, two corners of three; with three the simulator must refuse to
    // serve.
    std::ofstream(scenario) << "box 1 2 3\n";
    machine::test::SimulatorProcess simulator({"--scenario", scenario.string()});
    EXPECT_FALSE(simulator.serving());
}

} // namespace
