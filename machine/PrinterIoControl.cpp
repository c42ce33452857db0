// Device controls over USB transfers.
#include "machine/PrinterIoControl.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace machine {

namespace {

constexpr std::uint8_t kVendorToInterface = 0x41;
constexpr std::uint8_t kVendorFromInterface = 0xC1;
constexpr std::uint8_t kClassFromInterface = 0xA1;
constexpr std::uint8_t kGetDeviceId = 0;
constexpr std::size_t kDeviceIdRoom = 4096;

/// A vendor SET on the wire: the packet's first three bytes make the setup stage (request and
/// value); the whole packet, header included, is the data stage, as the simulator channel
/// carries it. This split is the one place to change should a machine expect the data alone.
bool vendorSet(platform::UsbPrinterTransport& device, const std::uint8_t* packet, std::uint32_t bytes)
{
    if (bytes < 3 || bytes > 0xFFFF)
        return false;
    const auto value = static_cast<std::uint16_t>(packet[1] << 8 | packet[2]);
    return device.controlOut(kVendorToInterface, packet[0], value, static_cast<std::uint16_t>(device.interfaceNumber()),
                             packet, static_cast<std::uint16_t>(bytes));
}

} // namespace

bool printerDeviceIoControl(platform::UsbPrinterTransport& device, std::uint32_t code, const std::uint8_t* input,
                            std::uint32_t inputBytes, std::uint8_t* output, std::uint32_t outputBytes,
                            std::uint32_t& returned)
{
    returned = 0;
    switch (code) {
    case kIoctlVendorSetCommand:
        return input != nullptr && vendorSet(device, input, inputBytes);
    case kIoctlVendorGetCommand: {
        if (input == nullptr || inputBytes < 3 || (output == nullptr && outputBytes > 0))
            return false;
        const auto value = static_cast<std::uint16_t>(input[1] << 8 | input[2]);
        const int got = device.controlIn(kVendorFromInterface, input[0], value,
                                         static_cast<std::uint16_t>(device.interfaceNumber()), output,
                                         static_cast<std::uint16_t>(std::min<std::uint32_t>(outputBytes, 0xFFFF)));
        if (got < 0)
            return false;
        returned = static_cast<std::uint32_t>(got);
        return true;
    }
    case kIoctlQueryDeviceId: {
        if (output == nullptr || outputBytes == 0)
            return false;
        // The class request answers a 2-byte big-endian length (itself included), then the text.
        std::vector<std::uint8_t> id(kDeviceIdRoom);
        const int got = device.controlIn(kClassFromInterface, kGetDeviceId, 0,
                                         static_cast<std::uint16_t>(device.interfaceNumber() << 8), id.data(),
                                         static_cast<std::uint16_t>(id.size()));
        if (got < 2)
            return false;
        const std::size_t declared = std::size_t(id[0]) << 8 | id[1];
        const std::size_t text =
            std::min<std::size_t>(static_cast<std::size_t>(got), std::max<std::size_t>(declared, 2)) - 2;
        const std::size_t copied = std::min<std::size_t>(text, outputBytes);
        std::memcpy(output, id.data() + 2, copied);
        if (copied < outputBytes)
            output[copied] = 0;
        returned = static_cast<std::uint32_t>(copied);
        return true;
    }
    default:
        return false;
    }
}

} // namespace machine
