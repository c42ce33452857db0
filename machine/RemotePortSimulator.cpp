// The simulator channel, client side. Every field the simulator writes is checked before it is
// used: a block must lie inside the mapping, hold what it claims, and have a packet size.
#include "machine/RemotePortSimulator.h"

#include "machine/SimulatorBlock.h"

#include "platform/LittleEndian.h"
#include "platform/NamedBlock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace machine {

namespace sb = simblock;

namespace {

constexpr std::uint32_t kAckTimeoutMs = 500;
constexpr auto kBusyLimit = std::chrono::seconds(10);
constexpr std::uint8_t kSetHeader = 4;
constexpr std::uint32_t kDeviceIdScratch = 4092;

} // namespace

SimulatorLink::SimulatorLink()
{
    for (int i = 0; i < EventCount; ++i)
        (void)events_[i].open(sb::kEventNames[i], platform::NamedEvent::Reset::Manual, false);
}

bool SimulatorLink::Attach(const std::string& name, std::uint32_t notifyValue)
{
    if (!block_.openExisting(sb::blockName(name)) || block_.size() < sb::kPath) {
        block_.close();
        return false;
    }
    platform::storeU32(bytes() + sb::kClientPid, 0);
    platform::storeU32(bytes() + sb::kNotifyValue, notifyValue);
    if ((bytes()[sb::kServingByte] & sb::kServingBit) != 0)
        return true;
    Detach();
    return false;
}

void SimulatorLink::Detach()
{
    if (!block_.isOpen())
        return;
    if ((bytes()[sb::kServingByte] & sb::kServingBit) != 0)
        events_[Disconnect].set();
    block_.close();
}

bool SimulatorLink::begin()
{
    if (!block_.isOpen())
        return false;
    if (platform::loadU32(bytes() + sb::kClientPid) == 0)
        platform::storeU32(bytes() + sb::kClientPid, static_cast<std::uint32_t>(platform::ProcessStamp::current().pid));
    return (bytes()[sb::kServingByte] & sb::kServingBit) != 0;
}

bool SimulatorLink::block(std::size_t offsetField, std::uint16_t minCapacity, Block& out)
{
    const std::size_t offset = platform::loadU16(bytes() + offsetField);
    if (offset < sb::kPath || offset + sb::kData > block_.size())
        return false;
    out.base = bytes() + offset;
    out.maxPacket = platform::loadU16(out.base + sb::kMaxPacket);
    out.capacity = platform::loadU16(out.base + sb::kCapacity);
    return out.maxPacket > 0 && out.capacity >= minCapacity && offset + sb::kData + out.capacity <= block_.size();
}

bool SimulatorLink::dataLength(const Block& block, std::uint16_t& length)
{
    length = platform::loadU16(block.base + sb::kDataLength);
    return length <= block.capacity;
}

bool SimulatorLink::exchange(Event request, Event ack)
{
    if (!events_[request].set())
        return false;
    if (events_[ack].wait(kAckTimeoutMs) != platform::NamedEvent::Result::Signaled)
        return false;
    events_[ack].reset();
    return true;
}

bool SimulatorLink::ControlSetup(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                 std::uint16_t length)
{
    std::uint8_t* b = bytes();
    b[sb::kSetupPending] = 1;
    b[sb::kRequestType] = requestType;
    b[sb::kRequest] = request;
    platform::storeU16(b + sb::kValue, value);
    platform::storeU16(b + sb::kIndex, 0);
    platform::storeU16(b + sb::kLength, length);
    const bool acknowledged = ControlHandshake();
    b[sb::kSetupPending] = 0;
    return acknowledged;
}

int SimulatorLink::ControlIn(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint8_t* buffer,
                             std::uint32_t length)
{
    Block control;
    if (!begin() || !block(sb::kControlOffset, 1, control))
        return -1;
    const std::uint32_t wanted = std::min<std::uint32_t>(length, 0xFFFF);
    if (!ControlSetup(static_cast<std::uint8_t>(requestType | 0x80), request, value,
                      static_cast<std::uint16_t>(wanted)))
        return -1;
    control.base[sb::kDirection] = 0;
    std::uint32_t got = 0;
    for (;;) {
        std::uint16_t packet = 0;
        if (!ControlHandshake() || !dataLength(control, packet))
            return -1;
        const std::uint32_t n = std::min<std::uint32_t>(packet, wanted - got);
        std::memcpy(buffer + got, control.base + sb::kData, n);
        got += n;
        if (packet == 0 || packet % control.maxPacket != 0 || got >= wanted)
            break;
    }
    control.base[sb::kDirection] = 1;
    platform::storeU16(control.base + sb::kDataLength, 0);
    (void)ControlHandshake();
    return static_cast<int>(got);
}

bool SimulatorLink::ControlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                               const std::uint8_t* data, std::uint32_t length)
{
    Block control;
    if (!begin() || !block(sb::kControlOffset, kSetHeader + 1, control) || length > 0xFFFFu - kSetHeader)
        return false;
    if (!ControlSetup(static_cast<std::uint8_t>(requestType & 0x7F), request, value,
                      static_cast<std::uint16_t>(length + kSetHeader)))
        return false;
    std::uint8_t* out = control.base + sb::kData;
    control.base[sb::kDirection] = 1;
    out[0] = request;
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] = static_cast<std::uint8_t>(value);
    out[3] = 0;
    std::uint32_t n = std::min<std::uint32_t>(length, control.capacity - kSetHeader);
    if (n > 0)
        std::memcpy(out + kSetHeader, data, n);
    platform::storeU16(control.base + sb::kDataLength, static_cast<std::uint16_t>(n + kSetHeader));
    if (!ControlHandshake())
        return false;
    std::uint32_t sent = n;
    while (sent < length) {
        n = std::min<std::uint32_t>(length - sent, control.capacity);
        std::memcpy(out, data + sent, n);
        platform::storeU16(control.base + sb::kDataLength, static_cast<std::uint16_t>(n));
        if (!ControlHandshake())
            return false;
        sent += n;
    }
    control.base[sb::kDirection] = 0;
    platform::storeU16(control.base + sb::kDataLength, 0);
    return ControlHandshake();
}

int SimulatorLink::BulkOut(const std::uint8_t* data, std::uint32_t length)
{
    Block bulk;
    if (!begin())
        return -1;
    if ((bytes()[sb::kBusyByte] & sb::kBusyBit) != 0)
        return 0;
    if (!block(sb::kBulkOutOffset, 1, bulk))
        return -1;
    const std::uint32_t n = std::min<std::uint32_t>(length, bulk.capacity);
    bulk.base[sb::kDirection] = 1;
    platform::storeU16(bulk.base + sb::kDataLength, static_cast<std::uint16_t>(n));
    std::memcpy(bulk.base + sb::kData, data, n);
    return exchange(BulkOutRequest, BulkOutAck) ? static_cast<int>(n) : -1;
}

int SimulatorLink::BulkIn(std::uint8_t* buffer, std::uint32_t length)
{
    Block bulk;
    std::uint16_t available = 0;
    if (!begin() || !block(sb::kBulkInOffset, 1, bulk) || !exchange(BulkInRequest, BulkInAck) ||
        !dataLength(bulk, available))
        return -1;
    const std::uint32_t n = std::min<std::uint32_t>(available, length);
    bulk.base[sb::kDirection] = 0;
    std::memcpy(buffer, bulk.base + sb::kData, n);
    return static_cast<int>(n);
}

bool SimulatorLink::OutputFile(const std::string& path)
{
    if (!begin())
        return false;
    // The room for the path ends where the first block begins.
    std::size_t firstBlock = block_.size();
    for (const std::size_t field : {sb::kControlOffset, sb::kBulkOutOffset, sb::kBulkInOffset})
        firstBlock = std::min<std::size_t>(firstBlock, platform::loadU16(bytes() + field));
    if (firstBlock < sb::kPath || path.size() + 1 > firstBlock - sb::kPath)
        return false;
    std::memcpy(bytes() + sb::kPath, path.c_str(), path.size() + 1);
    return exchange(FileRequest, FileAck);
}

CUSBRemotePortSimulator::CUSBRemotePortSimulator(platform::UsbPrinterBus& bus, platform::Clock& clock) :
    CUSBRemoteControlPort(bus, clock)
{
}

CUSBRemotePortSimulator::~CUSBRemotePortSimulator()
{
    link_.Detach();
}

bool CUSBRemotePortSimulator::PrintFile(OpenCommandFile& file, const char* /*documentName*/)
{
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(file.path, failed);
    return !failed && link_.OutputFile(full.string());
}

bool CUSBRemotePortSimulator::BulkWrite(const std::uint8_t* data, std::uint32_t length)
{
    const auto deadline = clock().steadyNow() + kBusyLimit;
    std::uint32_t done = 0;
    auto pause = std::chrono::milliseconds(1);
    while (done < length) {
        const int taken = link_.BulkOut(data + done, length - done);
        if (taken < 0)
            return false;
        if (taken == 0) {
            // Busy: wait a little longer each time, and not for ever.
            if (clock().steadyNow() >= deadline)
                return false;
            clock().sleepFor(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(10));
            continue;
        }
        done += static_cast<std::uint32_t>(taken);
    }
    return true;
}

int CUSBRemotePortSimulator::BulkRead(std::uint8_t* buffer, std::uint32_t length)
{
    return link_.BulkIn(buffer, length);
}

bool CUSBRemotePortSimulator::ResolveDevicePath(const std::string& name, std::string& path)
{
    path = name; // the simulator is reached by the name alone
    return true;
}

bool CUSBRemotePortSimulator::OpenDevice(const std::string& name, const std::string& /*path*/)
{
    return link_.Attach(name, notify_);
}

bool CUSBRemotePortSimulator::CloseDevice()
{
    link_.Detach();
    return true;
}

bool CUSBRemotePortSimulator::ProbeDevice(const std::string& /*path*/)
{
    return true;
}

bool CUSBRemotePortSimulator::QueryDeviceId(char* buffer, std::uint32_t size)
{
    std::uint8_t scratch[kDeviceIdScratch + 1] = {};
    const int got = link_.ControlIn(0xA1, 0, 0, scratch, kDeviceIdScratch);
    if (got < 2 || size == 0)
        return false;
    const std::uint32_t text = std::min<std::uint32_t>(static_cast<std::uint32_t>(got) - 2, size - 1);
    std::memcpy(buffer, scratch + 2, text);
    buffer[text] = '\0';
    return true;
}

int CUSBRemotePortSimulator::RawVendorGet(std::uint8_t request, std::uint16_t value, std::uint16_t /*index*/,
                                          std::uint8_t* buffer, std::uint32_t length)
{
    return link_.ControlIn(0xC1, request, value, buffer, length);
}

bool CUSBRemotePortSimulator::RawVendorSet(std::uint8_t request, std::uint16_t value, std::uint16_t /*index*/,
                                           const std::uint8_t* data, std::uint32_t length)
{
    return link_.ControlOut(0x41, request, value, data, length);
}

} // namespace machine
