// A port is the controller's channel to one machine: the abstract port, and the USB port that
// reaches a machine attached as a USB printer (device found through its printer queue, register
// requests as vendor commands, command files as raw print jobs), with the named lock that
// serialises every request to one machine across threads and processes.
#pragma once

#include "platform/Clock.h"
#include "platform/NamedMutex.h"
#include "platform/UsbPrinterTransport.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace machine {

/// A command file the caller opened for a print job: its bytes, and its full path for ports
/// that hand the file over by name.
struct OpenCommandFile {
    std::istream& stream;
    std::filesystem::path path;
};

class IRemoteControlPort {
public:
    virtual ~IRemoteControlPort() = default;
    /// Opens the device of the port's name; false when it cannot be found or opened.
    virtual bool Open() = 0;
    /// Forgets name and path and closes the device; the close's result (true when nothing was open).
    virtual bool Close() = 0;
    /// Probes the device with its id; a failed probe closes the device.
    virtual bool IsConnected() = 0;
    /// IsConnected, else Open.
    virtual bool EnsureOpen() = 0;
    /// Sends the file as one raw print job titled `documentName` ("RemoteController" when null).
    virtual bool PrintFile(OpenCommandFile& file, const char* documentName) = 0;
    /// A vendor SET of register `value` with `length` data bytes.
    virtual bool VendorSet(std::uint16_t value, const std::uint8_t* data, std::uint32_t length) = 0;
    /// A vendor GET of `value`; the bytes received, -1 on failure.
    virtual int VendorGet(std::uint16_t value, std::uint8_t* buffer, std::uint32_t length) = 0;
    virtual bool BulkWrite(const std::uint8_t* data, std::uint32_t length) = 0;
    /// The bytes read (0 when the device has none now), -1 on failure.
    virtual int BulkRead(std::uint8_t* buffer, std::uint32_t length) = 0;
    [[nodiscard]] virtual const std::string& GetName() const = 0;
    /// Takes the port lock, waiting at most `timeoutMs`; false on time-out or when the port was
    /// never opened. A lock left by a process that died holding it is taken over.
    virtual bool Lock(std::uint32_t timeoutMs) = 0;
    virtual bool Unlock() = 0;

    // The names the machine drivers' request protocol uses for the same operations.
    /// Request `request` with its data (a vendor SET with request byte 1).
    bool ControlOut(std::uint16_t request, const std::uint8_t* data, std::uint32_t length)
    {
        return VendorSet(request, data, length);
    }
    /// Reads `length` bytes of answer `index` (a vendor GET with request byte 1).
    int ControlIn(std::uint16_t index, std::uint8_t* buffer, std::uint32_t length)
    {
        return VendorGet(index, buffer, length);
    }
    bool Write(const std::uint8_t* data, std::uint32_t length) { return BulkWrite(data, length); }
    int Read(std::uint8_t* buffer, std::uint32_t length) { return BulkRead(buffer, length); }
};

class CUSBRemoteControlPort : public IRemoteControlPort {
public:
    /// `bus` opens the devices; `clock` paces retries. Both outlive the port.
    CUSBRemoteControlPort(platform::UsbPrinterBus& bus, platform::Clock& clock);
    ~CUSBRemoteControlPort() override;
    CUSBRemoteControlPort(const CUSBRemoteControlPort&) = delete;
    CUSBRemoteControlPort& operator=(const CUSBRemoteControlPort&) = delete;

    bool Open() override;
    bool Close() override;
    bool IsConnected() override;
    bool EnsureOpen() override;
    bool PrintFile(OpenCommandFile& file, const char* documentName) override;
    bool VendorSet(std::uint16_t value, const std::uint8_t* data, std::uint32_t length) override;
    int VendorGet(std::uint16_t value, std::uint8_t* buffer, std::uint32_t length) override;
    bool BulkWrite(const std::uint8_t* data, std::uint32_t length) override;
    int BulkRead(std::uint8_t* buffer, std::uint32_t length) override;
    [[nodiscard]] const std::string& GetName() const override { return name_; }
    bool Lock(std::uint32_t timeoutMs) override;
    bool Unlock() override;

    /// The device path of printer `name` (its queue's device address).
    virtual bool ResolveDevicePath(const std::string& name, std::string& path);
    /// Opens the device at `path`; false when it cannot.
    virtual bool OpenDevice(const std::string& name, const std::string& path);
    /// Closes the open device; true when that went well.
    virtual bool CloseDevice();
    /// The IEEE 1284 device id into `buffer` (NUL-terminated when there is room).
    virtual bool QueryDeviceId(char* buffer, std::uint32_t size);
    /// A vendor GET packet [request, value high, value low]; the bytes returned, -1 on failure.
    virtual int RawVendorGet(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                             std::uint32_t length);
    /// A vendor SET packet [request, value high, value low, 0, data]; at most 4089 data bytes.
    virtual bool RawVendorSet(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                              std::uint32_t length);

    /// Lists the printer queues whose driver (make and model) equals `driverFilter` ignoring case
    /// (all queues for an empty filter), with `openTest` only those whose device opens. The count,
    /// -1 when the list cannot be read.
    int EnumDevices(const std::string& driverFilter, bool openTest);
    /// The index-th name of the last enumeration; null when out of range.
    [[nodiscard]] const char* GetDeviceNameAt(int index) const;
    /// Sets the device name; a new name forgets the cached path.
    void SetName(const std::string& name);
    void SetDeviceName(const std::string& name) { SetName(name); }
    /// The device id text; false when no device is open or the probe fails (which closes it).
    bool ReadDeviceId(std::string& id);

    [[nodiscard]] bool isDeviceOpen() const { return deviceOpen_; }
    [[nodiscard]] const std::string& devicePath() const { return path_; }

protected:
    /// Whether the device at `path` can be opened now, without disturbing the open one.
    virtual bool ProbeDevice(const std::string& path);
    platform::Clock& clock() { return clock_; }

private:
    platform::UsbPrinterBus& bus_;
    platform::Clock& clock_;
    std::unique_ptr<platform::UsbPrinterTransport> device_;
    bool deviceOpen_ = false;
    std::string name_;
    std::string path_;
    platform::NamedMutex mutex_;
    int lockCount_ = 0;
    std::vector<std::string> printers_;
};

/// The name of the port lock of device `name`.
[[nodiscard]] std::string portLockName(const std::string& name);

} // namespace machine
