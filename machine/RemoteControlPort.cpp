// The USB port: device through the printer queue's address, vendor commands as device controls,
// command files as raw print jobs.
#include "machine/RemoteControlPort.h"

#include "machine/DevicePathResolver.h"
#include "machine/PrinterIoControl.h"

#include "platform/PrinterQueues.h"
#include "platform/RawPrintJob.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace machine {

namespace {

constexpr std::uint32_t kLockTimeoutMs = 10000;
constexpr std::uint32_t kMaxSetData = 4089;
constexpr std::size_t kPrintChunk = 32768;
constexpr std::uint32_t kDeviceIdBuffer = 4096;
constexpr std::uint32_t kDeviceIdAsked = 4093;
constexpr const char* kDefaultDocument = "RemoteController";

} // namespace

std::string portLockName(const std::string& name)
{
    return "Global\\RemoteController " + name;
}

CUSBRemoteControlPort::CUSBRemoteControlPort(platform::UsbPrinterBus& bus, platform::Clock& clock) :
    bus_(bus), clock_(clock)
{
}

CUSBRemoteControlPort::~CUSBRemoteControlPort()
{
    name_.clear();
    path_.clear();
    device_.reset();
    while (lockCount_ > 0 && Unlock()) { }
    mutex_.close();
}

bool CUSBRemoteControlPort::Open()
{
    if (name_.empty())
        return false;
    if (!path_.empty() && deviceOpen_)
        return true;
    if (deviceOpen_) {
        (void)CloseDevice();
        deviceOpen_ = false;
    }
    if (path_.empty() && !ResolveDevicePath(name_, path_)) {
        path_.clear();
        return false;
    }
    if (!OpenDevice(name_, path_))
        return false;
    deviceOpen_ = true;
    // The lock goes with the name: hand back what this thread holds of the old one, and take
    // the same depth of the new one.
    const int held = lockCount_;
    while (lockCount_ > 0 && Unlock()) { }
    lockCount_ = 0;
    if (!mutex_.open(portLockName(name_)))
        return false;
    while (lockCount_ < held) {
        if (!Lock(kLockTimeoutMs))
            return false;
    }
    return true;
}

bool CUSBRemoteControlPort::Close()
{
    name_.clear();
    path_.clear();
    if (!deviceOpen_)
        return true;
    const bool closed = CloseDevice();
    deviceOpen_ = false;
    return closed;
}

bool CUSBRemoteControlPort::IsConnected()
{
    std::string id;
    return ReadDeviceId(id);
}

bool CUSBRemoteControlPort::EnsureOpen()
{
    return IsConnected() || Open();
}

bool CUSBRemoteControlPort::PrintFile(OpenCommandFile& file, const char* documentName)
{
    if (name_.empty())
        return false;
    platform::RawPrintJob job;
    if (!job.begin(name_, documentName != nullptr ? documentName : kDefaultDocument))
        return false;
    std::vector<char> chunk(kPrintChunk);
    for (;;) {
        file.stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = file.stream.gcount();
        if (got > 0 && !job.write(std::string_view(chunk.data(), static_cast<std::size_t>(got)))) {
            // Never let a machine start on part of a program.
            job.cancel();
            return false;
        }
        if (file.stream.eof())
            break;
        if (!file.stream) {
            job.cancel();
            return false;
        }
    }
    return job.finish();
}

bool CUSBRemoteControlPort::VendorSet(std::uint16_t value, const std::uint8_t* data, std::uint32_t length)
{
    return RawVendorSet(1, value, 0, data, length);
}

int CUSBRemoteControlPort::VendorGet(std::uint16_t value, std::uint8_t* buffer, std::uint32_t length)
{
    return RawVendorGet(1, value, 0, buffer, length);
}

bool CUSBRemoteControlPort::BulkWrite(const std::uint8_t* data, std::uint32_t length)
{
    if (device_ == nullptr)
        return false;
    std::uint32_t done = 0;
    while (done < length) {
        const int wrote = device_->bulkOut(data + done, static_cast<int>(length - done));
        if (wrote <= 0)
            return false;
        done += static_cast<std::uint32_t>(wrote);
    }
    return true;
}

int CUSBRemoteControlPort::BulkRead(std::uint8_t* buffer, std::uint32_t length)
{
    return device_ == nullptr ? -1 : device_->bulkIn(buffer, static_cast<int>(length));
}

bool CUSBRemoteControlPort::Lock(std::uint32_t timeoutMs)
{
    switch (mutex_.lock(timeoutMs)) {
    case platform::NamedMutex::Result::Acquired:
    case platform::NamedMutex::Result::Abandoned: // its holder died: the lock is ours now
        ++lockCount_;
        return true;
    case platform::NamedMutex::Result::Timeout:
    case platform::NamedMutex::Result::Failed:
        return false;
    }
    return false;
}

bool CUSBRemoteControlPort::Unlock()
{
    if (lockCount_ <= 0)
        return false;
    --lockCount_;
    return mutex_.unlock();
}

bool CUSBRemoteControlPort::ResolveDevicePath(const std::string& name, std::string& path)
{
    return resolveDevicePath(name, path);
}

bool CUSBRemoteControlPort::OpenDevice(const std::string& /*name*/, const std::string& path)
{
    platform::UsbPrinterAddress address;
    if (!deviceAddressOf(path, address))
        return false;
    device_ = bus_.open(address);
    return device_ != nullptr;
}

bool CUSBRemoteControlPort::CloseDevice()
{
    device_.reset();
    return true;
}

bool CUSBRemoteControlPort::ProbeDevice(const std::string& path)
{
    platform::UsbPrinterAddress address;
    return deviceAddressOf(path, address) && bus_.open(address) != nullptr;
}

bool CUSBRemoteControlPort::QueryDeviceId(char* buffer, std::uint32_t size)
{
    std::uint32_t returned = 0;
    return device_ != nullptr && printerDeviceIoControl(*device_, kIoctlQueryDeviceId, nullptr, 0,
                                                        reinterpret_cast<std::uint8_t*>(buffer), size, returned);
}

int CUSBRemoteControlPort::RawVendorGet(std::uint8_t request, std::uint16_t value, std::uint16_t /*index*/,
                                        std::uint8_t* buffer, std::uint32_t length)
{
    if (device_ == nullptr)
        return -1;
    const std::uint8_t packet[3] = {request, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    const std::uint32_t asked = length & 0xFFFF;
    std::uint32_t returned = 0;
    if (asked < 3) {
        // The driver wants room for at least three bytes.
        std::uint8_t scratch[3] = {};
        if (!printerDeviceIoControl(*device_, kIoctlVendorGetCommand, packet, 3, scratch, 3, returned))
            return -1;
        if (asked > 0)
            std::memcpy(buffer, scratch, asked);
        return static_cast<int>(asked);
    }
    if (!printerDeviceIoControl(*device_, kIoctlVendorGetCommand, packet, 3, buffer, asked, returned))
        return -1;
    return static_cast<int>(returned);
}

bool CUSBRemoteControlPort::RawVendorSet(std::uint8_t request, std::uint16_t value, std::uint16_t /*index*/,
                                         const std::uint8_t* data, std::uint32_t length)
{
    const std::uint32_t bytes = length & 0xFFFF;
    if (device_ == nullptr || bytes > kMaxSetData)
        return false;
    std::vector<std::uint8_t> packet(bytes + 4);
    packet[0] = request;
    packet[1] = static_cast<std::uint8_t>(value >> 8);
    packet[2] = static_cast<std::uint8_t>(value);
    packet[3] = 0;
    if (bytes > 0)
        std::memcpy(packet.data() + 4, data, bytes);
    std::uint32_t returned = 0;
    return printerDeviceIoControl(*device_, kIoctlVendorSetCommand, packet.data(),
                                  static_cast<std::uint32_t>(packet.size()), nullptr, 0, returned);
}

int CUSBRemoteControlPort::EnumDevices(const std::string& driverFilter, bool openTest)
{
    printers_.clear();
    std::vector<platform::PrinterQueue> queues;
    if (!platform::listServerPrinterQueues(queues))
        return -1;
    for (const platform::PrinterQueue& queue : queues) {
        if (driverFilter.empty()) {
            printers_.push_back(queue.name);
            continue;
        }
        if (!platform::equalsIgnoringAsciiCase(queue.makeAndModel, driverFilter))
            continue;
        std::string path;
        if (!openTest || (ResolveDevicePath(queue.name, path) && ProbeDevice(path)))
            printers_.push_back(queue.name);
    }
    return static_cast<int>(printers_.size());
}

const char* CUSBRemoteControlPort::GetDeviceNameAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(printers_.size()))
        return nullptr;
    return printers_[static_cast<std::size_t>(index)].c_str();
}

void CUSBRemoteControlPort::SetName(const std::string& name)
{
    if (name == name_)
        return;
    name_ = name;
    path_.clear();
}

bool CUSBRemoteControlPort::ReadDeviceId(std::string& id)
{
    if (!deviceOpen_)
        return false;
    std::vector<char> buffer(kDeviceIdBuffer, 0);
    if (!QueryDeviceId(buffer.data(), kDeviceIdAsked)) {
        (void)CloseDevice();
        deviceOpen_ = false;
        return false;
    }
    id.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return true;
}

} // namespace machine
