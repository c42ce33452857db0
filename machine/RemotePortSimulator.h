// The port to a machine simulator process: the register requests travel as emulated USB control
// transfers through the shared block "IPC Memory for <device name>", bulk data as emulated bulk
// transfers, and a command file by its path; nine named events pace the stages.
#pragma once

#include "machine/RemoteControlPort.h"

#include "platform/NamedEvent.h"
#include "platform/SharedMemory.h"

#include <cstdint>

namespace machine {

/// The client's view of the shared block and its events.
class SimulatorLink {
public:
    SimulatorLink();
    /// Maps the simulator's block of device `name`; false when no simulator serves that name.
    bool Attach(const std::string& name, std::uint32_t notifyValue);
    /// Tells the simulator the client leaves and unmaps the block.
    void Detach();

    /// A control transfer from the simulator; the bytes received or -1.
    int ControlIn(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint8_t* buffer,
                  std::uint32_t length);
    /// A control transfer towards the simulator; the data stage is [request, value, 0] + data.
    bool ControlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, const std::uint8_t* data,
                    std::uint32_t length);
    /// The bytes taken, 0 when the simulator is busy, -1 on failure.
    int BulkOut(const std::uint8_t* data, std::uint32_t length);
    int BulkIn(std::uint8_t* buffer, std::uint32_t length);
    /// Hands a command file over by path; false when the path does not fit the block's room for it.
    bool OutputFile(const std::string& path);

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
    /// A block's place and sizes, checked against the mapping.
    struct Block {
        std::uint8_t* base = nullptr;
        std::uint16_t maxPacket = 0;
        std::uint16_t capacity = 0;
    };

    bool begin();
    bool block(std::size_t offsetField, std::uint16_t minCapacity, Block& out);
    bool dataLength(const Block& block, std::uint16_t& length);
    bool exchange(Event request, Event ack);
    bool ControlSetup(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t length);
    bool ControlHandshake() { return exchange(ControlRequest, ControlAck); }
    std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(block_.data()); }

    platform::SharedMemory block_;
    platform::NamedEvent events_[EventCount];
};

class CUSBRemotePortSimulator : public CUSBRemoteControlPort {
public:
    CUSBRemotePortSimulator(platform::UsbPrinterBus& bus, platform::Clock& clock);
    ~CUSBRemotePortSimulator() override;

    bool PrintFile(OpenCommandFile& file, const char* documentName) override;
    bool BulkWrite(const std::uint8_t* data, std::uint32_t length) override;
    int BulkRead(std::uint8_t* buffer, std::uint32_t length) override;
    bool ResolveDevicePath(const std::string& name, std::string& path) override;
    bool OpenDevice(const std::string& name, const std::string& path) override;
    bool CloseDevice() override;
    bool QueryDeviceId(char* buffer, std::uint32_t size) override;
    int RawVendorGet(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     std::uint32_t length) override;
    bool RawVendorSet(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      std::uint32_t length) override;

    /// The value written for the simulator at offset 16 when attaching.
    void SetNotifyWindow(std::uint32_t value) { notify_ = value; }

protected:
    bool ProbeDevice(const std::string& path) override;

private:
    SimulatorLink link_;
    std::uint32_t notify_ = 0;
};

} // namespace machine
