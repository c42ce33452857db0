// From a printer name to the USB device behind it: the printer queue of that name, its
// "usb://" device address, and the parts of that address. Shared by the control libraries'
// USB port and portslot.
#pragma once

#include "platform/UsbPrinterTransport.h"

#include <string>

namespace machine {

/// The device path of printer `name`: its queue's "usb://" address. False when there is no
/// such queue or its device is not a USB printer.
[[nodiscard]] bool resolveDevicePath(const std::string& name, std::string& path);

/// The device a path names; false when it is not a "usb://" address.
[[nodiscard]] bool deviceAddressOf(const std::string& path, platform::UsbPrinterAddress& address);

} // namespace machine
