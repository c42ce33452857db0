// The layout of the shared block "IPC Memory for <device name>" through which a machine
// simulator stands in for a USB machine, and the names of its events. The simulator port (the
// client) and the simulator program (the server) both build on these numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace machine::simblock {

inline constexpr std::size_t kBusyByte = 0; ///< bit 7: no bulk-out data taken now
inline constexpr std::uint8_t kBusyBit = 0x80;
inline constexpr std::size_t kServingByte = 1; ///< bit 0: the simulator is attached and serving
inline constexpr std::uint8_t kServingBit = 0x01;
inline constexpr std::size_t kClientPid = 12;    ///< 32 bits: the client's process id (0: none yet)
inline constexpr std::size_t kNotifyValue = 16;  ///< 32 bits: the client's notification value
inline constexpr std::size_t kSetupPending = 20; ///< 1 while a setup stage is offered
inline constexpr std::size_t kRequestType = 21;
inline constexpr std::size_t kRequest = 22;
inline constexpr std::size_t kValue = 24;         ///< 16 bits
inline constexpr std::size_t kIndex = 26;         ///< 16 bits, always 0
inline constexpr std::size_t kLength = 28;        ///< 16 bits
inline constexpr std::size_t kControlOffset = 30; ///< 16 bits: where the control block starts
inline constexpr std::size_t kBulkOutOffset = 32; ///< 16 bits
inline constexpr std::size_t kBulkInOffset = 34;  ///< 16 bits
inline constexpr std::size_t kPath = 36;          ///< the command file's path, up to the first block

// Fields of each block, from its offset.
inline constexpr std::size_t kMaxPacket = 0;  ///< 16 bits
inline constexpr std::size_t kCapacity = 2;   ///< 16 bits: the most data bytes the block holds
inline constexpr std::size_t kDataLength = 4; ///< 16 bits
inline constexpr std::size_t kDirection = 6;  ///< 1: data from the client; 0: the client asks
inline constexpr std::size_t kData = 7;

inline constexpr const char* kControlRequest = "USB Simulator Control Request";
inline constexpr const char* kControlAcknowledge = "USB Simulator Control Acknowledge";
inline constexpr const char* kBulkOutRequest = "USB Simulator BulkOut Request";
inline constexpr const char* kBulkOutAcknowledge = "USB Simulator BulkOut Acknowledge";
inline constexpr const char* kBulkInRequest = "USB Simulator BulkIn Request";
inline constexpr const char* kBulkInAcknowledge = "USB Simulator BulkIn Acknowledge";
inline constexpr const char* kOutputFileRequest = "USB Simulator Output File Request";
inline constexpr const char* kOutputFileAcknowledge = "USB Simulator Output File Acknowledge";
inline constexpr const char* kDisconnect = "USB Simulator Disconnect";

/// The nine events in the order the port keeps them.
inline constexpr const char* kEventNames[9] = {kControlRequest,     kControlAcknowledge,    kBulkOutRequest,
                                               kBulkOutAcknowledge, kBulkInRequest,         kBulkInAcknowledge,
                                               kOutputFileRequest,  kOutputFileAcknowledge, kDisconnect};

/// The block's name for a device.
inline std::string blockName(const std::string& deviceName)
{
    return "IPC Memory for " + deviceName;
}

} // namespace machine::simblock
