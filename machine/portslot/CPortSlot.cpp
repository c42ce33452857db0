// portslot's port: slot packets as vendor commands of the printer-class device.
#include "machine/portslot/CPortSlot.h"

#include "machine/DevicePathResolver.h"
#include "machine/PrinterIoControl.h"

#include <cstring>
#include <string>
#include <vector>

namespace machine {

namespace {

constexpr std::uint32_t kHighestSlot = 7;
constexpr std::uint8_t kSlotBase = 0xF0;
constexpr std::uint8_t kStatusBase = 0xF8;

void complete(portslot::Overlapped* overlapped, std::uint32_t bytes)
{
    if (overlapped != nullptr) {
        overlapped->status = 0;
        overlapped->bytesTransferred = bytes;
    }
}

} // namespace

std::int32_t CPortSlot::Open(const char* printerName, std::uint32_t, std::uint32_t, void*, std::uint32_t, std::uint32_t,
                             void*)
{
    std::string path;
    platform::UsbPrinterAddress address;
    if (printerName == nullptr || !resolver_(printerName, path) || !deviceAddressOf(path, address))
        return 0;
    std::unique_ptr<platform::UsbPrinterTransport> device = bus_.open(address);
    if (device == nullptr)
        return 0;
    device_ = std::move(device);
    return 1;
}

std::int32_t CPortSlot::Read(void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead,
                             portslot::Overlapped* overlapped)
{
    if (device_ == nullptr || (buffer == nullptr && bytes > 0))
        return 0;
    const int got = device_->bulkIn(static_cast<std::uint8_t*>(buffer), static_cast<int>(bytes));
    if (got < 0)
        return 0;
    if (bytesRead != nullptr)
        *bytesRead = static_cast<std::uint32_t>(got);
    complete(overlapped, static_cast<std::uint32_t>(got));
    return 1;
}

std::int32_t CPortSlot::Write(const void* data, std::uint32_t bytes, std::uint32_t* bytesWritten,
                              portslot::Overlapped* overlapped)
{
    if (device_ == nullptr || (data == nullptr && bytes > 0))
        return 0;
    const auto* from = static_cast<const std::uint8_t*>(data);
    std::uint32_t done = 0;
    while (done < bytes) {
        const int wrote = device_->bulkOut(from + done, static_cast<int>(bytes - done));
        if (wrote <= 0)
            return 0;
        done += static_cast<std::uint32_t>(wrote);
    }
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    complete(overlapped, done);
    return 1;
}

std::int32_t CPortSlot::DevIoCtl(std::uint32_t code, const void* input, std::uint32_t inputBytes, void* output,
                                 std::uint32_t outputBytes, std::uint32_t* bytesReturned,
                                 portslot::Overlapped* overlapped)
{
    std::uint32_t returned = 0;
    if (device_ == nullptr ||
        !printerDeviceIoControl(*device_, code, static_cast<const std::uint8_t*>(input), inputBytes,
                                static_cast<std::uint8_t*>(output), outputBytes, returned))
        return 0;
    if (bytesReturned != nullptr)
        *bytesReturned = returned;
    complete(overlapped, returned);
    return 1;
}

std::int32_t CPortSlot::get(const std::uint8_t (&packet)[3], void* buffer, std::uint32_t size,
                            std::uint32_t* bytesReturned, portslot::Overlapped* overlapped)
{
    return DevIoCtl(kIoctlVendorGetCommand, packet, sizeof(packet), buffer, size, bytesReturned, overlapped);
}

std::int32_t CPortSlot::ReadSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                 portslot::Overlapped* overlapped, std::uint32_t slot, std::uint32_t index)
{
    if (slot > kHighestSlot)
        return 0;
    const std::uint8_t packet[3] = {static_cast<std::uint8_t>(kSlotBase + slot), static_cast<std::uint8_t>(index >> 8),
                                    static_cast<std::uint8_t>(index)};
    return get(packet, buffer, size, bytesReturned, overlapped);
}

std::int32_t CPortSlot::WriteSlot(const void* data, std::uint32_t length, std::uint32_t* /*bytesWritten*/,
                                  portslot::Overlapped* overlapped, std::uint32_t slot, std::uint32_t index)
{
    if (slot > kHighestSlot || (data == nullptr && length > 0) || length > 0xFFFF - 3)
        return 0;
    std::vector<std::uint8_t> packet(length + 3);
    packet[0] = static_cast<std::uint8_t>(kSlotBase + slot);
    packet[1] = static_cast<std::uint8_t>(index >> 8);
    packet[2] = static_cast<std::uint8_t>(index);
    if (length > 0)
        std::memcpy(packet.data() + 3, data, length);
    std::uint32_t returned = 0;
    return DevIoCtl(kIoctlVendorSetCommand, packet.data(), static_cast<std::uint32_t>(packet.size()), nullptr, 0,
                    &returned, overlapped);
}

std::int32_t CPortSlot::StatusSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                   portslot::Overlapped* overlapped, std::uint32_t slot)
{
    if (slot > kHighestSlot)
        return 0;
    const std::uint8_t packet[3] = {static_cast<std::uint8_t>(kStatusBase + slot), 0, 0};
    return get(packet, buffer, size, bytesReturned, overlapped);
}

std::int32_t CPortSlot::VersionSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                    portslot::Overlapped* overlapped)
{
    const std::uint8_t packet[3] = {0xFF, 0xFF, 0xFF};
    return get(packet, buffer, size, bytesReturned, overlapped);
}

std::int32_t CPortSlot::Close()
{
    device_.reset();
    return 1;
}

} // namespace machine
