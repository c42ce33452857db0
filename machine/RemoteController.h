// The controller: the one object of a control library that talks to the machine. It speaks the
// register protocol over the current port (USB printer or simulator): a register is written by a
// vendor SET with data, read by a SET without data, a wait until the machine announces its
// answer in the status pair, and a GET of the answer. It keeps the device's byte order and
// serialises every request with the port lock.
#pragma once

#include "machine/RemotePortSimulator.h"

#include "platform/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace machine {

/// The two status words of GET value 1, -1 each when there was no proper answer.
struct StatusPair {
    std::int32_t first = -1;
    std::int32_t second = -1;
};

class CRemoteController {
public:
    explicit CRemoteController(platform::Clock& clock);
    virtual ~CRemoteController();
    CRemoteController(const CRemoteController&) = delete;
    CRemoteController& operator=(const CRemoteController&) = delete;

    /// The current port's printers whose driver is the model; -1 when the list cannot be read.
    virtual int EnumDevices() = 0;
    [[nodiscard]] virtual std::string GetDeviceName() = 0;
    [[nodiscard]] virtual const char* GetDeviceNameAt(int index) = 0;
    /// Names the current port's device, opens it and checks that it speaks protocol version 1.
    virtual bool Open(const std::string& deviceName) = 0;
    /// Back to the USB port, closed; always true.
    virtual bool Close() = 0;
    /// Makes the simulator port current and opens it under the model name.
    virtual bool OpenSimulator(std::uint32_t notifyValue) = 0;
    virtual bool ReadDeviceId(std::string& id);
    /// GET value 256 into `buffer`; the bytes received or -1. With more than 7 bytes the first
    /// two words are put into host order.
    virtual int ReadStatusBlock(std::uint8_t* buffer, std::uint32_t length);

    bool ReadRegister(std::uint16_t number, std::uint8_t* buffer, std::uint32_t length);
    int ReadRegisterCount(std::uint16_t number, std::uint8_t* buffer, std::uint32_t length);
    bool ReadWords(std::uint16_t number, std::int32_t* words, std::uint32_t count);
    bool ReadHalfWords(std::uint16_t number, std::int16_t* halves, std::uint32_t count);
    bool ReadText(std::uint16_t number, std::string& text);
    bool ReadIndexedText(int index, std::string& text);
    bool WriteRegister(std::uint16_t number, const std::uint8_t* data, std::uint32_t length);
    bool WriteWords(std::uint16_t number, const std::int32_t* words, std::uint32_t count);
    bool WriteHalfWords(std::uint16_t number, const std::int16_t* halves, std::uint32_t count);
    bool SendCommand(std::uint16_t number) { return WriteRegister(number, nullptr, 0); }
    bool Request4();
    [[nodiscard]] StatusPair ReadStatusPair();
    /// The protocol version (0xFFFF when it could not be read); notes the byte order.
    std::uint16_t ReadProtocolVersion();
    /// Inside a held lock: the bytes the machine announces, -1 on failure or after 3000 ms.
    int WaitResponse();
    bool WaitCommandDone();
    bool WaitSettingDone();
    /// Request `number`, then bulk reads appended to `sink` until a chunk ends with a NUL.
    bool ReadBulkText(std::uint16_t number, std::string& sink);
    bool SendData(const std::uint8_t* data, std::uint32_t length);
    /// Sends the file at `path` as one raw print job; false when it cannot be opened or sent.
    bool PrintFile(const std::filesystem::path& path, const char* documentName);
    /// Closes the current port, makes `port` current, returns the one before.
    IRemoteControlPort* SwapPort(IRemoteControlPort* port);
    bool EnsureScratch(std::uint32_t bytes);

    /// A SET request under the lock with no completion wait (used where the machine answers
    /// nothing).
    bool SetUnlocked(std::uint16_t number, const std::uint8_t* data, std::uint32_t length);
    /// A direct GET of `value` under the lock.
    int GetDirect(std::uint16_t value, std::uint8_t* buffer, std::uint32_t length);
    /// Converts a 32-bit word between device and host order.
    [[nodiscard]] std::uint32_t deviceWord(std::uint32_t word) const;
    /// Converts a 16-bit value between device and host order.
    [[nodiscard]] std::uint16_t deviceHalf(std::uint16_t half) const;
    [[nodiscard]] bool swapped() const { return swap_; }
    [[nodiscard]] IRemoteControlPort* currentPort() const { return port_; }

protected:
    /// Fetches the status pair without taking the lock.
    StatusPair fetchStatusPair();
    bool waitStatusBit(std::uint32_t bit, std::chrono::milliseconds limit);

    IRemoteControlPort* port_ = nullptr;
    platform::Clock& clock_;

private:
    class Hold;

    bool swap_ = false;
    std::unique_ptr<std::uint8_t[]> scratch_;
    std::uint32_t scratchCapacity_ = 0;
};

class CMovingRemoteController : public CRemoteController {
public:
    using CRemoteController::CRemoteController;
};

class CMillingRemoteController : public CMovingRemoteController {
public:
    using CMovingRemoteController::CMovingRemoteController;
};

class CUSBMillingRemoteController : public CMillingRemoteController {
public:
    /// A controller of machines whose printer driver is `modelName`; devices through `bus`.
    CUSBMillingRemoteController(std::string modelName, platform::UsbPrinterBus& bus, platform::Clock& clock);
    ~CUSBMillingRemoteController() override;

    int EnumDevices() override;
    std::string GetDeviceName() override;
    const char* GetDeviceNameAt(int index) override;
    bool Open(const std::string& deviceName) override;
    bool Close() override;
    bool OpenSimulator(std::uint32_t notifyValue) override;
    bool ReadDeviceId(std::string& id) override;

    [[nodiscard]] const std::string& modelName() const { return model_; }
    [[nodiscard]] CUSBRemoteControlPort& usbPort() { return usb_; }
    [[nodiscard]] CUSBRemotePortSimulator& simulatorPort() { return simulator_; }
    /// The current port as the USB port class (both ports are).
    [[nodiscard]] CUSBRemoteControlPort& current() { return *static_cast<CUSBRemoteControlPort*>(port_); }

private:
    std::string model_;
    CUSBRemotePortSimulator simulator_;
    CUSBRemoteControlPort usb_;
};

/// The controller of CedarControlAPI.
class CTrelkRemoteController : public CUSBMillingRemoteController {
public:
    using CUSBMillingRemoteController::CUSBMillingRemoteController;
    ~CTrelkRemoteController() override;
};

/// The Birch library's controller; the model name it is built with is "Velmor Birch".
class CBirchRemoteController : public CUSBMillingRemoteController {
public:
    using CUSBMillingRemoteController::CUSBMillingRemoteController;
    ~CBirchRemoteController() override;
};

} // namespace machine
