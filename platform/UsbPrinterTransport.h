// The USB side of a machine attached as a printer: control and bulk transfers on one opened
// printer-class device, found by the manufacturer, product and serial number that its printer
// queue's "usb://" address names. The real bus is libusb (part of `platform_print`); the tests
// put a fake in its place, since no machine is attached here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// Which device a printer queue means: the parts of its "usb://Make/Model?serial=...&interface=N"
/// address, with the %-escapes decoded. An empty serial matches any; interface -1 the first
/// printer-class interface.
struct UsbPrinterAddress {
    std::string manufacturer;
    std::string product;
    std::string serial;
    int interfaceNumber = -1;
    friend bool operator==(const UsbPrinterAddress&, const UsbPrinterAddress&) = default;
};

/// One opened device. Transfers return the byte count, or -1 when the device refused or is gone.
class UsbPrinterTransport {
public:
    virtual ~UsbPrinterTransport() = default;
    /// A control transfer towards the device (bit 7 of `requestType` clear) with `data` as its
    /// data stage; true when the device took it.
    [[nodiscard]] virtual bool controlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                          std::uint16_t index, const std::uint8_t* data, std::uint16_t length) = 0;
    /// A control transfer from the device (bit 7 set) of at most `length` bytes.
    [[nodiscard]] virtual int controlIn(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                        std::uint16_t index, std::uint8_t* data, std::uint16_t length) = 0;
    /// Writes to the printer interface's bulk-out endpoint; the bytes taken.
    [[nodiscard]] virtual int bulkOut(const std::uint8_t* data, int length) = 0;
    /// Reads what the bulk-in endpoint has, at most `length` bytes (0 when it has nothing now).
    [[nodiscard]] virtual int bulkIn(std::uint8_t* data, int length) = 0;
    /// The printer-class interface in use (the index of its class requests).
    [[nodiscard]] virtual int interfaceNumber() const = 0;
};

/// Opens devices by address.
class UsbPrinterBus {
public:
    virtual ~UsbPrinterBus() = default;
    /// The device at `address`, claimed for this process; null when none is attached or it
    /// cannot be claimed.
    [[nodiscard]] virtual std::unique_ptr<UsbPrinterTransport> open(const UsbPrinterAddress& address) = 0;
};

/// The libusb bus of the whole process.
[[nodiscard]] UsbPrinterBus& systemUsbPrinterBus();

/// Splits a queue's device address "usb://Make/Model?serial=S&interface=N" into its parts;
/// false for any other scheme or a malformed address.
[[nodiscard]] bool parseUsbPrinterUri(const std::string& uri, UsbPrinterAddress& address);

} // namespace platform
