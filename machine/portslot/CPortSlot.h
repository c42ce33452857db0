// The one port object of portslot: a device handle (none while closed) and the slot packets.
#pragma once

#include "machine/portslot/portslot.h"

#include "platform/UsbPrinterTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace machine {

class CPortSlot {
public:
    /// Finds a printer's device path (the queue's device address).
    using Resolver = std::function<bool(const std::string& name, std::string& path)>;

    CPortSlot(platform::UsbPrinterBus& bus, Resolver resolver) : bus_(bus), resolver_(std::move(resolver)) { }

    /// Finds the device of printer `printerName` through its queue and opens it, replacing the
    /// device held before. The access, sharing and creation arguments are the caller's own
    /// choice of the Windows build; a device here is always opened for reading and writing.
    std::int32_t Open(const char* printerName, std::uint32_t desiredAccess, std::uint32_t shareMode,
                      void* securityAttributes, std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
                      void* templateFile);
    std::int32_t Read(void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead, portslot::Overlapped* overlapped);
    std::int32_t Write(const void* data, std::uint32_t bytes, std::uint32_t* bytesWritten,
                       portslot::Overlapped* overlapped);
    std::int32_t DevIoCtl(std::uint32_t code, const void* input, std::uint32_t inputBytes, void* output,
                          std::uint32_t outputBytes, std::uint32_t* bytesReturned, portslot::Overlapped* overlapped);
    /// Slots 0 to 7; a higher slot gives 0 without any I/O.
    std::int32_t ReadSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                          portslot::Overlapped* overlapped, std::uint32_t slot, std::uint32_t index);
    std::int32_t WriteSlot(const void* data, std::uint32_t length, std::uint32_t* bytesWritten,
                           portslot::Overlapped* overlapped, std::uint32_t slot, std::uint32_t index);
    std::int32_t StatusSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                            portslot::Overlapped* overlapped, std::uint32_t slot);
    std::int32_t VersionSlot(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                             portslot::Overlapped* overlapped);
    /// 1 when nothing was open.
    std::int32_t Close();

private:
    std::int32_t get(const std::uint8_t (&packet)[3], void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                     portslot::Overlapped* overlapped);

    platform::UsbPrinterBus& bus_;
    Resolver resolver_;
    std::unique_ptr<platform::UsbPrinterTransport> device_;
};

} // namespace machine
