// The device and packet of the packet-driven machines.
#include "app/machines/CUSBPrinterSlotController.h"

#include "machine/DevicePathResolver.h"
#include "machine/PrinterIoControl.h"
#include "platform/RawPrintJob.h"

#include <algorithm>
#include <mutex>

namespace {

// Finds the USB device behind a printer queue and exchanges data and slot packets with it.
// OpenDevice turns the queue name into a path and the path into an open transport, which Write and
// the vendor requests then use; PrintStream instead sends a raw job to the same queue. A slot
// packet keeps its 3 header bytes and its data area in one buffer, which goes to the vendor
// requests as it is, so Init has to come before any transfer. Bus and resolver are shared by all
// controllers and guarded by one lock.
std::mutex g_devicesLock;
platform::UsbPrinterBus* g_bus = nullptr;
CUSBPrinterSlotControllerG0::Resolver g_resolver;

constexpr std::uint32_t kDeviceIdBytes = 4094;
constexpr std::size_t kPrintPiece = 32768;

} // namespace

void CUSBPrinterSlotControllerG0::UseDevices(platform::UsbPrinterBus* bus, Resolver resolver)
{
    std::lock_guard<std::mutex> hold(g_devicesLock);
    // The bus is borrowed, not owned: it has to outlive the opens that may use it.
    g_bus = bus;
    g_resolver = std::move(resolver);
}

bool CUSBPrinterSlotControllerG0::openPath(const std::string& path)
{
    platform::UsbPrinterAddress address;
    if (!machine::deviceAddressOf(path, address))
        return false;
    platform::UsbPrinterBus* bus = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_devicesLock);
        // Only the pointer is read under the lock; a slow open then holds up neither UseDevices
        // nor another controller.
        bus = g_bus;
    }
    m_device = (bus != nullptr ? *bus : platform::systemUsbPrinterBus()).open(address);
    return m_device != nullptr;
}

bool CUSBPrinterSlotControllerG0::OpenDevice(const std::string& printer, bool overlapped)
{
    (void)CloseDevice();
    Resolver resolver;
    {
        std::lock_guard<std::mutex> hold(g_devicesLock);
        // The resolver runs on a copy outside the lock, so it may take its time or call UseDevices
        // itself without a deadlock.
        resolver = g_resolver;
    }
    std::string path;
    const bool found = resolver ? resolver(printer, path) : machine::resolveDevicePath(printer, path);
    if (!found)
        return false;
    // Path and name are stored before the open is tried. If that fails, CheckDevice can try the
    // path again and PrintStream still knows its queue.
    m_strDevicePath = path;
    m_strPrinterName = printer;
    m_overlapped = overlapped;
    return openPath(path);
}

bool CUSBPrinterSlotControllerG0::CloseDevice()
{
    // This early return keeps the names, so the path left by a failed open survives for
    // CheckDevice.
    if (m_device == nullptr)
        return true;
    m_device.reset();
    m_strPrinterName.clear();
    m_strDevicePath.clear();
    return true;
}

bool CUSBPrinterSlotControllerG0::CheckDevice()
{
    if (m_device != nullptr) {
        std::vector<std::uint8_t> id(kDeviceIdBytes);
        std::uint32_t returned = 0;
        // The id itself is dropped; what counts is that the device answered.
        if (machine::printerDeviceIoControl(*m_device, machine::kIoctlQueryDeviceId, nullptr, 0, id.data(),
                                            kDeviceIdBytes, returned))
            return true;
    }
    if (m_strDevicePath.empty())
        return false;
    // Only the transport is released here, since CloseDevice would also clear the path needed for
    // opening again.
    m_device.reset();
    return openPath(m_strDevicePath);
}

int CUSBPrinterSlotControllerG0::Write(const void* data, int length)
{
    if (m_device == nullptr || length < 0)
        return -1;
    // The write has completed before this returns: the caller's buffer is free again at once.
    const auto* from = static_cast<const std::uint8_t*>(data);
    int done = 0;
    while (done < length) {
        // One transfer may take just part of the data. With 100 bytes and 64 accepted, the next
        // call offers the remaining 36. A result of 0 counts as a failure, as the loop would
        // otherwise never end.
        const int wrote = m_device->bulkOut(from + done, length - done);
        if (wrote <= 0)
            return -1;
        done += wrote;
    }
    return done;
}

bool CUSBPrinterSlotControllerG0::VendorGet(std::uint8_t* packet, std::uint32_t total)
{
    std::uint32_t returned = 0;
    // The test for 3 has to come before `total - 3`, which is unsigned and would wrap to a huge
    // length. One buffer serves both directions: its header goes out and the answer lands right
    // behind it.
    return m_device != nullptr && total >= 3 &&
           machine::printerDeviceIoControl(*m_device, machine::kIoctlVendorGetCommand, packet, 3, packet + 3, total - 3,
                                           returned);
}

bool CUSBPrinterSlotControllerG0::VendorSet(const std::uint8_t* packet, std::uint32_t total)
{
    std::uint32_t returned = 0;
    return m_device != nullptr && machine::printerDeviceIoControl(*m_device, machine::kIoctlVendorSetCommand, packet,
                                                                  total, nullptr, 0, returned);
}

bool CUSBPrinterSlotControllerG0::PrintStream(std::istream& stream)
{
    platform::RawPrintJob job;
    // The job needs the queue name from OpenDevice but not an open device.
    if (m_strPrinterName.empty() || !job.begin(m_strPrinterName, "Updater"))
        return false;
    std::vector<char> piece(kPrintPiece);
    while (stream) {
        // The last read usually comes up short and ends the loop, yet its bytes still count: 40000
        // bytes go out as 32768 and 7232.
        stream.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const auto got = static_cast<std::size_t>(stream.gcount());
        // A gap in the file would reach the machine as a broken program: withdraw the job.
        if (got > 0 && !job.write(std::string_view(piece.data(), got))) {
            job.cancel();
            return false;
        }
    }
    return job.finish();
}

bool CSlotSharedMemoryG0::Init(std::uint32_t slot, std::uint32_t size)
{
    // The largest size, 4093, makes a packet of 4096 bytes with its header.
    if (slot >= 8 || size >= 4094)
        return false;
    m_buffer.assign(size + 3, 0);
    // Slot 2 gives 0xF2; the two address bytes stay 0 from the fill above.
    m_buffer[0] = static_cast<std::uint8_t>(0xF0 + slot);
    m_size = size;
    m_write = 0;
    m_read = 0;
    return true;
}

bool CSlotSharedMemoryG0::ReadFromDevice(CUSBPrinterSlotControllerG0& device)
{
    // The cursors stay where they are, so seek before reading the new data from its start.
    return device.VendorGet(m_buffer.data(), m_size + 3);
}

bool CSlotSharedMemoryG0::WriteToDevice(CUSBPrinterSlotControllerG0& device)
{
    return device.VendorSet(m_buffer.data(), m_size + 3);
}

bool CSlotSharedMemoryG0::WritePrefixToDevice(CUSBPrinterSlotControllerG0& device, std::uint32_t count)
{
    // A count of 0 sends the header alone; one beyond the data area sends nothing.
    return count <= m_size && device.VendorSet(m_buffer.data(), count + 3);
}

int CSlotSharedMemoryG0::PutBytes(const std::uint8_t* bytes, std::uint32_t count)
{
    // All or nothing: on -1 neither the packet nor the cursor has changed.
    if (!room(m_write, count))
        return -1;
    std::copy(bytes, bytes + count, data() + m_write);
    m_write += count;
    return static_cast<int>(count);
}

int CSlotSharedMemoryG0::PutWords(const std::uint16_t* words, std::uint32_t count)
{
    std::uint32_t n = 0;
    // With 5 bytes of room and 3 words, two are stored, the cursor moves by 4 and the result is 2.
    for (; n < count && room(m_write, 2); ++n, m_write += 2) {
        data()[m_write] = static_cast<std::uint8_t>(words[n]);
        data()[m_write + 1] = static_cast<std::uint8_t>(words[n] >> 8);
    }
    return static_cast<int>(n);
}

int CSlotSharedMemoryG0::PutDwords(const std::int32_t* dwords, std::uint32_t count)
{
    std::uint32_t n = 0;
    for (; n < count && room(m_write, 4); ++n, m_write += 4) {
        // The unsigned copy keeps the bit pattern, so -2 is stored as FE FF FF FF whatever the
        // byte order of the host.
        const auto value = static_cast<std::uint32_t>(dwords[n]);
        for (int i = 0; i < 4; ++i)
            data()[m_write + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return static_cast<int>(n);
}

int CSlotSharedMemoryG0::GetByte(std::uint8_t& byte)
{
    return GetBytes(&byte, 1);
}

int CSlotSharedMemoryG0::GetBytes(std::uint8_t* bytes, std::uint32_t count)
{
    if (!room(m_read, count))
        return -1;
    std::copy(data() + m_read, data() + m_read + count, bytes);
    m_read += count;
    return static_cast<int>(count);
}

int CSlotSharedMemoryG0::GetWords(std::uint16_t* words, std::uint32_t count)
{
    std::uint32_t n = 0;
    for (; n < count && room(m_read, 2); ++n, m_read += 2)
        words[n] = static_cast<std::uint16_t>(data()[m_read] | (data()[m_read + 1] << 8));
    return static_cast<int>(n);
}

int CSlotSharedMemoryG0::GetDwords(std::int32_t* dwords, std::uint32_t count)
{
    std::uint32_t n = 0;
    // Elements past the returned count are left as the caller had them.
    for (; n < count && room(m_read, 4); ++n, m_read += 4) {
        std::uint32_t value = 0;
        // Widening before the shift matters: a top byte of 0x80 or more would not fit a signed
        // int.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(data()[m_read + i]) << (8 * i);
        dwords[n] = static_cast<std::int32_t>(value);
    }
    return static_cast<int>(n);
}
