// The machine simulator's side of the shared-memory channel: creates the block "IPC Memory for
// <device name>" and the nine events, and answers the simulator port's control stages, bulk
// chunks and command files from a machine model, one transcript line per stage.
#pragma once

#include "MachineModel.h"

#include "platform/NamedEvent.h"
#include "platform/SharedMemory.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace machinesim {

/// A block field the simulator writes wrongly, for the tests of the client's checks.
enum class BadBlock { None, OffsetPastEnd, CapacityZero, MaxPacketZero, LengthOverCapacity };

struct ServerOptions {
    std::string deviceName = "Velmor Cedar";
    std::uint16_t controlCapacity = 64;
    std::uint16_t controlMaxPacket = 8;
    std::uint16_t bulkCapacity = 4096;
    /// Where command files handed over by path are copied (under their own file name); none: not copied.
    std::filesystem::path outputFolder;
    /// Acknowledge every stage only after this long (the client gives up after 500 ms).
    int ackDelayMs = 0;
    /// Report "busy" for bulk-out data this long after start.
    int bulkBusyMs = 0;
    BadBlock badBlock = BadBlock::None;
};

class SimulatorServer {
public:
    SimulatorServer(ServerOptions options, MachineModel& model, Transcript& transcript);
    ~SimulatorServer();
    SimulatorServer(const SimulatorServer&) = delete;
    SimulatorServer& operator=(const SimulatorServer&) = delete;

    /// Creates block and events, sets the serving bit last and starts answering. False, with
    /// error() saying why, when a named object cannot be made.
    [[nodiscard]] bool start();
    /// Clears the serving bit and stops answering.
    void stop();
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    enum Event {
        ControlRequest,
        ControlAck,
        BulkOutRequest,
        BulkOutAck,
        BulkInRequest,
        BulkInAck,
        FileRequest,
        FileAck,
        Disconnect,
        EventCount
    };
    enum class Phase { Idle, Out, In };

    void serve(Event request, void (SimulatorServer::*handler)());
    void acknowledge(Event ack);
    void onControl();
    void onBulkOut();
    void onBulkIn();
    void onOutputFile();
    void onDisconnect();
    std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(block_.data()); }

    ServerOptions options_;
    MachineModel& model_;
    Transcript& transcript_;
    platform::SharedMemory block_;
    platform::NamedEvent events_[EventCount];
    std::size_t control_ = 0;
    std::size_t bulkOut_ = 0;
    std::size_t bulkIn_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
    std::string error_;

    // The control transfer under way (touched by the control thread only).
    Phase phase_ = Phase::Idle;
    std::uint8_t requestType_ = 0;
    std::uint8_t request_ = 0;
    std::uint16_t value_ = 0;
    std::uint16_t index_ = 0;
    std::vector<std::uint8_t> transfer_;
    std::size_t sent_ = 0;
};

} // namespace machinesim
