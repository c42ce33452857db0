// Requests, replies and byte order of the remote-controlled machines.
#include "app/machines/CRemoteController.h"

#include "platform/UsbPrinterTransport.h"

#include <algorithm>
#include <atomic>

namespace {

// Exchanges numbered requests and replies with a machine over a control port. Connect reads the
// identification word, which settles the byte order that the put and read helpers then apply to
// values. A request is sent under the port lock and followed by polling the status word until the
// machine is done or, for a reply, until a length appears there. The request buffer m_request is
// shared by the writing methods and is filled before the lock is taken, so one controller should
// not build two requests at once.
constexpr std::uint32_t kLockWaitMs = 10000;
constexpr auto kRequestLimit = std::chrono::milliseconds(3000);
constexpr auto kPollPause = std::chrono::milliseconds(1);
constexpr std::uint16_t kStatusIndex = 1;
constexpr std::uint16_t kIdentIndex = 2;
constexpr std::uint16_t kReplyIndex = 3;
constexpr std::uint16_t kSameOrderMarker = 0x1234;
// All eight of these bits set marks a status word as unusable; a single one of them does not.
constexpr std::uint32_t kInvalidBits = 0xFF00;
constexpr std::uint32_t kErrorBit = 1u << 20;
constexpr std::uint32_t kProcessingBit = 1u << 22;

std::atomic<bool> g_simulatorPort{false};

// Assembles the word byte by byte, so the result does not depend on the byte order of the host.
std::uint32_t littleEndian(const std::uint8_t* bytes)
{
    return bytes[0] | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
}

std::uint32_t swap32(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

/// Holds the port lock for a scope.
class PortLock {
public:
    // A null port or a lock not obtained within 10 s leaves held() false, and the destructor then
    // unlocks nothing. Callers must test held() before they touch the port.
    explicit PortLock(machine::IRemoteControlPort* port) :
        m_port(port), m_held(port != nullptr && port->Lock(kLockWaitMs))
    {
    }
    ~PortLock()
    {
        if (m_held)
            (void)m_port->Unlock();
    }
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;
    [[nodiscard]] bool held() const { return m_held; }

private:
    machine::IRemoteControlPort* m_port;
    bool m_held;
};

} // namespace

bool CRemoteController::expired(std::chrono::steady_clock::time_point start) const
{
    return m_clock->steadyNow() - start > kRequestLimit;
}

std::uint32_t CRemoteController::wire32(std::uint32_t value) const
{
    return m_swap ? swap32(value) : value;
}

// With swapping on, 0x1234 becomes 0x3412; the cast drops the bits that the left shift pushes
// above 16.
std::uint16_t CRemoteController::wire16(std::uint16_t value) const
{
    return m_swap ? static_cast<std::uint16_t>(value >> 8 | value << 8) : value;
}

// Grows the buffer in steps of 1024 and never shrinks it. The new size is strictly larger than
// asked for: 20 gives 1044 & ~1023 = 1024, and 1024 gives 2048. Even a request for 0 bytes
// therefore leaves a buffer that is not empty.
void CRemoteController::reserve(std::size_t bytes)
{
    if (m_request.size() <= bytes)
        m_request.resize((bytes + 1024) & ~std::size_t(1023));
}

// Writes the lowest byte first after any swap: 0x01020304 goes out as 04 03 02 01, or as 01 02 03
// 04 when swapping. The caller must have reserved at + 4 bytes.
void CRemoteController::put32(std::size_t at, std::uint32_t value)
{
    const std::uint32_t wire = wire32(value);
    for (int i = 0; i < 4; ++i)
        m_request[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(wire >> (8 * i));
}

void CRemoteController::put16(std::size_t at, std::uint16_t value)
{
    const std::uint16_t wire = wire16(value);
    m_request[at] = static_cast<std::uint8_t>(wire);
    m_request[at + 1] = static_cast<std::uint8_t>(wire >> 8);
}

bool CRemoteController::Connect()
{
    if (m_port == nullptr || !m_port->Open())
        return false;
    std::uint8_t ident[4] = {};
    bool ready = false;
    {
        // The inner block releases the lock before the port may be closed below.
        PortLock lock(m_port);
        if (lock.held() && m_port->ControlIn(kIdentIndex, ident, 4) == 4) {
            const std::uint32_t word = littleEndian(ident);
            // The upper half tells the byte order and the lower half must be zero for a ready
            // machine. Bytes 00 00 34 12 read as 0x12340000: no swap, ready. Any other upper half
            // turns swapping on.
            m_swap = (word >> 16) != kSameOrderMarker;
            ready = (word & 0xFFFF) == 0;
        }
    }
    if (!ready)
        (void)m_port->Close();
    return ready;
}

bool CRemoteController::WriteStream(const void* data, int length)
{
    return m_port != nullptr && length >= 0 &&
           m_port->Write(static_cast<const std::uint8_t*>(data), static_cast<std::uint32_t>(length));
}

// The status word is always taken as little-endian; m_swap does not apply to it.
std::uint32_t CRemoteController::ReadStatus()
{
    PortLock lock(m_port);
    if (!lock.held())
        return 0xFFFFFFFF;
    std::uint8_t bytes[4] = {};
    if (m_port->ControlIn(kStatusIndex, bytes, 4) != 4)
        return 0xFFFFFFFF;
    return littleEndian(bytes);
}

// Takes the port lock again through ReadStatus while SendRequest already holds it, so the port's
// lock has to allow nesting by its holder.
bool CRemoteController::waitUntilDone()
{
    const auto start = m_clock->steadyNow();
    for (;;) {
        if (expired(start))
            return false;
        const std::uint32_t status = ReadStatus();
        // A failed read arrives as 0xFFFFFFFF, which has all the invalid bits set and so ends the
        // wait here.
        if ((status & kInvalidBits) == kInvalidBits || (status & kErrorBit) != 0)
            return false;
        if ((status & kProcessingBit) == 0)
            return true;
        m_clock->sleepFor(kPollPause);
    }
}

// Reads the status directly because ReadReply already holds the lock and has thereby ruled out a
// null port.
int CRemoteController::waitForReplyLength()
{
    const auto start = m_clock->steadyNow();
    for (;;) {
        if (expired(start))
            return -1;
        std::uint8_t bytes[4] = {};
        const std::uint32_t status = m_port->ControlIn(kStatusIndex, bytes, 4) == 4 ? littleEndian(bytes) : 0xFFFFFFFF;
        if ((status & kErrorBit) != 0)
            return -1;
        // The top byte is the reply length, so 0x04000000 announces 4 bytes and 255 is the most
        // that can be announced. Zero means no reply yet.
        if ((status >> 24) != 0)
            return static_cast<int>(status >> 24);
        m_clock->sleepFor(kPollPause);
    }
}

bool CRemoteController::SendRequest(std::uint16_t code, const std::uint8_t* data, std::uint32_t length)
{
    PortLock lock(m_port);
    if (!lock.held() || !m_port->ControlOut(code, data, length))
        return false;
    // The lock stays held through the wait, which keeps other users of it from sending a request
    // in between.
    return waitUntilDone();
}

bool CRemoteController::WriteValues(std::uint16_t code, const std::int32_t* values, int count)
{
    if (count < 0)
        return false;
    const auto bytes = static_cast<std::size_t>(count) * 4;
    reserve(bytes);
    for (int i = 0; i < count; ++i)
        put32(static_cast<std::size_t>(i) * 4, static_cast<std::uint32_t>(values[i]));
    return SendRequest(code, m_request.data(), static_cast<std::uint32_t>(bytes));
}

int CRemoteController::ReadReply(std::uint16_t code, std::uint8_t* buffer, int maximum)
{
    PortLock lock(m_port);
    if (!lock.held() || !m_port->ControlOut(code, nullptr, 0))
        return 0;
    const int length = waitForReplyLength();
    if (length <= 0)
        return length;
    // Asks for no more than the buffer holds; the rest of a longer reply is not fetched here.
    return m_port->ControlIn(kReplyIndex, buffer, static_cast<std::uint32_t>(std::min(length, maximum)));
}

bool CRemoteController::ReadExact(std::uint16_t code, std::uint8_t* buffer, int length)
{
    // Since ReadReply cuts at length, a longer reply passes too; only a short or missing one
    // fails.
    return ReadReply(code, buffer, length) == length;
}

bool CRemoteController::ReadValues(std::uint16_t code, std::int32_t* values, int count)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 4);
    if (!ReadExact(code, bytes.data(), static_cast<int>(bytes.size())))
        return false;
    // Values are stored only after the whole reply has arrived, so a failed read leaves the
    // caller's array untouched.
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<std::int32_t>(wire32(littleEndian(bytes.data() + 4 * i)));
    return true;
}

void CUSBModelingRemoteController::UseSimulatorPort(bool simulator)
{
    g_simulatorPort = simulator;
}

CUSBModelingRemoteController::CUSBModelingRemoteController(std::string deviceName, platform::Clock& clock) :
    CModelingRemoteController(clock), m_deviceName(std::move(deviceName)),
    m_simulator(platform::systemUsbPrinterBus(), clock), m_usb(platform::systemUsbPrinterBus(), clock)
{
    // Points into this same object, and the choice is made once: a later UseSimulatorPort does not
    // affect controllers that already exist.
    m_port = g_simulatorPort ? static_cast<machine::IRemoteControlPort*>(&m_simulator) : &m_usb;
}

bool CUSBModelingRemoteController::OpenMachine(const std::string& machineName)
{
    (m_port == &m_simulator ? static_cast<machine::CUSBRemoteControlPort&>(m_simulator) : m_usb)
        .SetDeviceName(machineName);
    return Connect();
}

bool CUSBModelingRemoteController::MoveAxes(const std::int32_t* values, int speed)
{
    // The 20 bytes are a 16-bit speed, a 16-bit zero and four 32-bit axis values at offsets 4, 8,
    // 12 and 16.
    reserve(20);
    put16(0, static_cast<std::uint16_t>(speed));
    put16(2, 0);
    for (int i = 0; i < 4; ++i)
        put32(4 + static_cast<std::size_t>(i) * 4, static_cast<std::uint32_t>(values[i]));
    return SendRequest(1267, m_request.data(), 20);
}

bool CUSBModelingRemoteController::SetSpindleSpeed(int speed)
{
    const std::int32_t value = speed;
    return WriteValues(12294, &value, 1);
}

int CUSBModelingRemoteController::ReadAttachment()
{
    std::uint8_t code = 0;
    // A code is 0 to 255, so -1 cannot be mistaken for one.
    return ReadExact(14336, &code, 1) ? code : -1;
}

bool CJuniperRemoteController::QueryControllerOption()
{
    std::uint8_t option = 0;
    // Demanding exactly one byte rejects both failure results of ReadReply, 0 and -1.
    return ReadOptionByte(&option, 1) == 1 && (option & 0x20) != 0;
}
