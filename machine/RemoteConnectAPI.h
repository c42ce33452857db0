// The two generic interfaces of every control library, over its one controller: connection
// (open, close, printers, status) and a few values and texts of the machine.
#pragma once

#include "machine/RemoteControlAPI.h"
#include "machine/RemoteController.h"

namespace machine {

// These two classes put the generic interfaces on top of a controller that someone else owns. A
// library builds both over the same controller, so a device opened through the connection class is
// the one whose registers the control class reads and writes. Both are thin and final, and both
// get their status through readStatus, so the two GetStatus methods cannot drift apart. The
// controller must outlive them, since they hold only a reference.
class CRemoteConnectAPI final : public IRemoteConnectAPI {
public:
    explicit CRemoteConnectAPI(CUSBMillingRemoteController& controller) : controller_(controller) { }
    const char* GetVersion() override;
    bool Open(const char* deviceName) override;
    bool Reopen() override;
    bool IsConnected() override;
    std::int32_t EnumDevices() override;
    const char* GetDeviceNameAt(std::int32_t index) override;
    std::int32_t GetDeviceName(char* buffer, std::int32_t size) override;
    bool Close() override;
    bool GetStatus(std::int32_t* first, std::int32_t* second) override;

private:
    CUSBMillingRemoteController& controller_;
};

// Holds no register values; the fixed register numbers sit in the method bodies, written in
// decimal to match the method names.
class CRemoteControlAPI final : public IRemoteControlAPI {
public:
    explicit CRemoteControlAPI(CUSBMillingRemoteController& controller) : controller_(controller) { }
    const char* GetVersion() override;
    bool GetStatus(std::int32_t* first, std::int32_t* second) override;
    std::int32_t ReadStatusBlock(std::int32_t* buffer, std::int32_t bytes) override;
    std::int32_t GetText529(char* buffer, std::int32_t size) override;
    std::int32_t GetText257(char* buffer, std::int32_t size) override;
    std::int32_t GetText512(char* buffer, std::int32_t size) override;
    std::int32_t GetText514(char* buffer, std::int32_t size) override;
    std::int32_t GetValue519() override;
    std::int32_t GetDeviceId(char* buffer, std::int32_t size) override;
    std::int32_t GetValue560() override;
    std::int32_t GetValue570() override;
    bool SetValue575(std::int32_t value) override;
    bool SetValue576(std::int32_t value) override;
    bool SetValue577(std::int32_t value) override;
    bool ClearValue629() override;
    bool Command628() override;
    bool SetBlock656(std::int32_t a, std::int32_t b, std::int32_t c) override;
    std::int32_t Unsupported(std::int32_t a, std::int32_t b) override;
    bool Command742() override;

private:
    // Gives -1 when the read fails, and otherwise whatever returnText makes of the buffer and
    // size.
    std::int32_t text(std::uint16_t number, char* buffer, std::int32_t size);
    // Reads one 32-bit register, with -1 for a failed read.
    std::int32_t word(std::uint16_t number);

    CUSBMillingRemoteController& controller_;
};

/// The status pair into two out-values (-1 each when unanswered); false when either is -1.
bool readStatus(CRemoteController& controller, std::int32_t* first, std::int32_t* second);

} // namespace machine
