// machine_test_client: a second process that talks to the simulator, for the tests of the port
// lock across processes.
//   machine_test_client status <count>   loads CedarControlAPI and runs <count> rounds of status,
//                                        write and read-back requests; exit 0 when all answered
//   machine_test_client hold-lock <file> takes the port lock, creates <file> and waits to be ended
#include "machine/RemoteControlAPI.h"
#include "machine/RemoteController.h"

#include "platform/DynamicLibrary.h"
#include "platform/NamedBlock.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // a request failed or answered wrongly
constexpr int kExitUsage = 2;

int runStatus(int count)
{
    platform::DynamicLibrary library;
    if (!library.load("CedarControlAPI.dll")) {
        std::fprintf(stderr, "%s\n", library.error().c_str());
        return kExitFailed;
    }
    auto* connect = library.function<GetRemoteConnectAPIFunction>("GetRemoteConnectAPI")();
    auto* cedar = library.function<GetCedarControlAPIFunction>("GetCedarControlAPI")();
    if (!cedar->OpenSimulatorPort(0)) {
        std::fprintf(stderr, "the simulator did not open\n");
        return kExitFailed;
    }
    // Each process keeps to its own extra work offset, so every answer is known.
    const int number = 1 + platform::ProcessStamp::current().pid % 300;
    for (int round = 0; round < count; ++round) {
        std::int32_t first = 0;
        std::int32_t second = 0;
        const std::array<std::int32_t, 6> written = {round, number, -round, 4, 5, 6};
        std::array<std::int32_t, 6> read{};
        if (!connect->GetStatus(&first, &second) || (first & 7) != 2 ||
            !cedar->SetExtraWorkOffset(number, written.data()) || !cedar->GetExtraWorkOffset(number, read.data()) ||
            read != written) {
            std::fprintf(stderr, "round %d failed\n", round);
            return kExitFailed;
        }
    }
    return kExitOk;
}

int holdLock(const char* marker)
{
    machine::CTrelkRemoteController controller("Velmor Cedar", platform::systemUsbPrinterBus(),
                                               platform::systemClock());
    if (!controller.OpenSimulator(0) || !controller.simulatorPort().Lock(10000))
        return kExitFailed;
    std::ofstream(marker) << "locked\n";
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return kExitUsage;
    const std::string mode = argv[1];
    if (mode == "status")
        return runStatus(std::atoi(argv[2]));
    if (mode == "hold-lock")
        return holdLock(argv[2]);
    return kExitUsage;
}
