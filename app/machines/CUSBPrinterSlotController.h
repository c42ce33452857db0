// The USB printer-class side of the machines driven by packets: the device behind a printer
// queue, plain data writes, and the vendor SET and GET requests that carry a slot packet; and
// the slot packet itself, {0xF0 + slot, address high, address low} followed by its data area,
// read and written through cursors in little-endian order.
#pragma once

#include "platform/UsbPrinterTransport.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class CUSBPrinterSlotControllerG0 {
public:
    /// Finds the device path of a printer (the queue's "usb://" address).
    using Resolver = std::function<bool(const std::string& printer, std::string& path)>;
    /// Where devices are found and opened from now on (null: the print server's queues and the
    /// system's USB bus).
    static void UseDevices(platform::UsbPrinterBus* bus, Resolver resolver);

    CUSBPrinterSlotControllerG0() = default;
    ~CUSBPrinterSlotControllerG0() { (void)CloseDevice(); }
    CUSBPrinterSlotControllerG0(const CUSBPrinterSlotControllerG0&) = delete;
    CUSBPrinterSlotControllerG0& operator=(const CUSBPrinterSlotControllerG0&) = delete;

    /// Closes an open device, then finds and opens the device of `printer`.
    bool OpenDevice(const std::string& printer, bool overlapped);
    /// True when nothing is open; else whether the device was closed (the names are forgotten).
    bool CloseDevice();
    /// Whether the device answers its id request; otherwise it is opened again from the stored
    /// path, and the result is whether that worked.
    bool CheckDevice();
    /// Writes the bytes to the device, all of them before it returns; the count, -1 on failure.
    int Write(const void* data, int length);
    /// Vendor GET: the first 3 bytes go out, the remaining `total` - 3 bytes are filled.
    bool VendorGet(std::uint8_t* packet, std::uint32_t total);
    /// Vendor SET of the whole packet.
    bool VendorSet(const std::uint8_t* packet, std::uint32_t total);
    /// Prints the stream as one raw job "Updater" on the printer, in pieces of 32768 bytes. A
    /// piece that cannot be written withdraws the job: false.
    bool PrintStream(std::istream& stream);

    [[nodiscard]] bool IsOpen() const { return m_device != nullptr; }
    [[nodiscard]] const std::string& PrinterName() const { return m_strPrinterName; }

private:
    bool openPath(const std::string& path);

    std::unique_ptr<platform::UsbPrinterTransport> m_device;
    std::string m_strPrinterName;
    std::string m_strDevicePath;
    bool m_overlapped = false;
};

/// The slot packet with its cursors.
class CSlotSharedMemoryG0 {
public:
    /// Fails unless `slot` < 8 and `size` < 4094; a fresh zeroed packet with its header.
    bool Init(std::uint32_t slot, std::uint32_t size);
    bool ReadFromDevice(CUSBPrinterSlotControllerG0& device);
    bool WriteToDevice(CUSBPrinterSlotControllerG0& device);
    /// The header and the first `count` data bytes.
    bool WritePrefixToDevice(CUSBPrinterSlotControllerG0& device, std::uint32_t count);

    /// Cursors count from the start of the data area.
    void SeekWrite(std::uint32_t offset) { m_write = offset; }
    void SeekRead(std::uint32_t offset) { m_read = offset; }
    /// A block that would pass the end is not copied: -1; else its length.
    int PutBytes(const std::uint8_t* bytes, std::uint32_t count);
    /// Values are copied one by one until the next would pass the end; the number copied.
    int PutWords(const std::uint16_t* words, std::uint32_t count);
    int PutDwords(const std::int32_t* dwords, std::uint32_t count);
    int GetByte(std::uint8_t& byte);
    int GetBytes(std::uint8_t* bytes, std::uint32_t count);
    int GetWords(std::uint16_t* words, std::uint32_t count);
    int GetDwords(std::int32_t* dwords, std::uint32_t count);

private:
    [[nodiscard]] std::uint8_t* data() { return m_buffer.data() + 3; }
    bool room(std::uint32_t at, std::uint32_t bytes) const { return at <= m_size && bytes <= m_size - at; }

    std::vector<std::uint8_t> m_buffer;
    std::uint32_t m_size = 0;
    std::uint32_t m_write = 0;
    std::uint32_t m_read = 0;
};
