// machine-simulator: stands in for a Cedar machine on the simulator channel until it is ended.
//   machine-simulator [--name DEVICE] [--capacity N] [--max-packet N] [--bulk-capacity N]
//                     [--output-folder DIR] [--transcript FILE] [--ack-delay MS] [--bulk-busy MS]
//                     [--marker 0x3412] [--version 0x0100] [--status-bytes N] [--status-block-bytes N]
//                     [--busy-reads N] [--bad-block offset|capacity|max-packet|length] [--seconds N]
//                     [--scenario FILE]   (jig, registers and faults: see MachineModel::loadScenarioFile)
#include "MachineModel.h"
#include "SimulatorServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;     // an unknown option or a bad value
constexpr int kExitNoChannel = 3; // the shared block or an event could not be made

bool number(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    machinesim::ServerOptions options;
    machinesim::Scenario scenario;
    std::string transcriptFile;
    std::string scenarioFile;
    long seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "machine-simulator: %s needs a value\n", option.c_str());
            return kExitUsage;
        }
        const char* text = argv[++i];
        long value = 0;
        const bool isNumber = number(text, value);
        if (option == "--name") {
            options.deviceName = text;
        } else if (option == "--scenario") {
            scenarioFile = text;
        } else if (option == "--output-folder") {
            options.outputFolder = text;
        } else if (option == "--transcript") {
            transcriptFile = text;
        } else if (option == "--bad-block") {
            const std::string kind = text;
            if (kind == "offset")
                options.badBlock = machinesim::BadBlock::OffsetPastEnd;
            else if (kind == "capacity")
                options.badBlock = machinesim::BadBlock::CapacityZero;
            else if (kind == "max-packet")
                options.badBlock = machinesim::BadBlock::MaxPacketZero;
            else if (kind == "length")
                options.badBlock = machinesim::BadBlock::LengthOverCapacity;
            else {
                std::fprintf(stderr, "machine-simulator: unknown bad block %s\n", text);
                return kExitUsage;
            }
        } else if (isNumber && value >= 0 && value <= 0xFFFF) {
            const auto u16 = static_cast<std::uint16_t>(value);
            if (option == "--capacity")
                options.controlCapacity = u16;
            else if (option == "--max-packet")
                options.controlMaxPacket = u16;
            else if (option == "--bulk-capacity")
                options.bulkCapacity = u16;
            else if (option == "--ack-delay")
                options.ackDelayMs = static_cast<int>(value);
            else if (option == "--bulk-busy")
                options.bulkBusyMs = static_cast<int>(value);
            else if (option == "--marker")
                scenario.marker = u16;
            else if (option == "--version")
                scenario.version = u16;
            else if (option == "--status-bytes")
                scenario.statusBytes = static_cast<int>(value);
            else if (option == "--status-block-bytes")
                scenario.statusBlockBytes = static_cast<int>(value);
            else if (option == "--busy-reads")
                scenario.busyReads = static_cast<int>(value);
            else if (option == "--seconds")
                seconds = value;
            else {
                std::fprintf(stderr, "machine-simulator: unknown option %s\n", option.c_str());
                return kExitUsage;
            }
        } else {
            std::fprintf(stderr, "machine-simulator: bad option or value %s %s\n", option.c_str(), text);
            return kExitUsage;
        }
    }
    machinesim::Transcript transcript;
    if (!transcriptFile.empty())
        transcript.toFile(transcriptFile);
    machinesim::MachineModel model(scenario);
    std::string scenarioError;
    if (!scenarioFile.empty() && !model.loadScenarioFile(scenarioFile, scenarioError)) {
        std::fprintf(stderr, "machine-simulator: %s\n", scenarioError.c_str());
        return kExitUsage;
    }
    machinesim::SimulatorServer server(options, model, transcript);
    if (!server.start()) {
        std::fprintf(stderr, "machine-simulator: %s\n", server.error().c_str());
        return kExitNoChannel;
    }
    // Serve until the time is up, or the program that started the simulator has gone.
    const pid_t parent = getppid();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while ((seconds == 0 || std::chrono::steady_clock::now() < until) && getppid() == parent)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return kExitOk;
}
