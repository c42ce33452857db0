// The device controls of the USB printer-class driver, as the control libraries and portslot
// address the machine with them, carried out on a USB transport: vendor SET and GET commands
// and the IEEE 1284 device id.
#pragma once

#include "platform/UsbPrinterTransport.h"

#include <cstdint>

namespace machine {

inline constexpr std::uint32_t kIoctlVendorSetCommand = 0x220038;
inline constexpr std::uint32_t kIoctlVendorGetCommand = 0x22003C;
inline constexpr std::uint32_t kIoctlQueryDeviceId = 0x16000C;

/// The largest packet of a vendor SET command: a 4-byte header and 4089 data bytes.
inline constexpr std::uint32_t kMaxVendorSetPacket = 4093;

/// Carries out device control `code` on `device`: the three codes above, nothing else (false).
/// A SET takes the packet [request, value high, value low, ...] as its input and has no output;
/// a GET takes [request, value high, value low] and fills `output` with the answer; the device
/// id fills it with the id text and a NUL when there is room. `returned` is the byte count.
[[nodiscard]] bool printerDeviceIoControl(platform::UsbPrinterTransport& device, std::uint32_t code,
                                          const std::uint8_t* input, std::uint32_t inputBytes, std::uint8_t* output,
                                          std::uint32_t outputBytes, std::uint32_t& returned);

} // namespace machine
