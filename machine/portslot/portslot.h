// portslot: the flat port library of the machines that speak the slot protocol. One device per
// process, opened by printer name; the caller sequences every request. Results are non-zero for
// success. The program loads the library by file name and binds these functions by name.
#pragma once

#include <cstdint>

namespace portslot {

inline constexpr std::uint32_t GENERIC_READ = 0x80000000u;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;
inline constexpr std::uint32_t OPEN_EXISTING = 3;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr std::uint32_t FILE_FLAG_OVERLAPPED = 0x40000000u;
/// The status of an overlapped request that is still under way.
inline constexpr std::uint32_t ERROR_IO_PENDING = 997;

/// The record of an overlapped request: its status (0 when done, ERROR_IO_PENDING while under
/// way) and the bytes it moved. Requests here complete before the call returns.
struct Overlapped {
    std::uint32_t status = 0;
    std::uint32_t bytesTransferred = 0;
};

} // namespace portslot

extern "C" {
using PortSlotOpen = std::int32_t (*)(const char* printerName, std::uint32_t desiredAccess, std::uint32_t shareMode,
                                      void* securityAttributes, std::uint32_t creationDisposition,
                                      std::uint32_t flagsAndAttributes, void* templateFile);
using PortSlotRead = std::int32_t (*)(void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead,
                                      portslot::Overlapped* overlapped);
using PortSlotWrite = std::int32_t (*)(const void* data, std::uint32_t bytes, std::uint32_t* bytesWritten,
                                       portslot::Overlapped* overlapped);
using PortSlotDevIoCtl = std::int32_t (*)(std::uint32_t code, const void* input, std::uint32_t inputBytes, void* output,
                                          std::uint32_t outputBytes, std::uint32_t* bytesReturned,
                                          portslot::Overlapped* overlapped);
using PortSlotReadSlot = std::int32_t (*)(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                          portslot::Overlapped* overlapped, std::uint32_t slot, std::uint32_t index);
using PortSlotWriteSlot = std::int32_t (*)(const void* data, std::uint32_t length, std::uint32_t* bytesWritten,
                                           portslot::Overlapped* overlapped, std::uint32_t slot, std::uint32_t index);
using PortSlotStatusSlot = std::int32_t (*)(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                            portslot::Overlapped* overlapped, std::uint32_t slot);
using PortSlotVersionSlot = std::int32_t (*)(void* buffer, std::uint32_t size, std::uint32_t* bytesReturned,
                                             portslot::Overlapped* overlapped);
using PortSlotClose = std::int32_t (*)();
}
