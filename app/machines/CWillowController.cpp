// Packet commands over the USB printer-class device.
#include "app/machines/CWillowController.h"

#include "platform/NamedMutex.h"

#include <algorithm>

namespace {

// Turns each request into one packet exchange with the machine. A method lays out the command in
// m_packet, Transaction sends it and polls for the outcome, and the method then takes the reply
// from that same packet. A reply must therefore be read before the next command is laid out.
// OpenController has to succeed first, since it sets up both the packet and the device.
constexpr std::uint32_t kDeviceMutexWaitMs = 10000;
constexpr auto kCommandLimit = std::chrono::milliseconds(10000);
constexpr auto kPollPause = std::chrono::milliseconds(1);

} // namespace

bool CUSBPrinterControllerG0::OpenController(const std::string& printer, std::uint32_t slot, std::uint32_t size,
                                             bool overlapped)
{
    m_size = size;
    if (!m_packet.Init(slot, size))
        return false;
    return m_slot.OpenDevice(printer, overlapped);
}

// The limit itself still passes: at 10000 ms polling goes on, at 10001 ms it ends.
bool CUSBPrinterControllerG0::IsTimedOut(std::chrono::milliseconds elapsed) const
{
    return elapsed > kCommandLimit;
}

// Fills the four header bytes, so values put next start at offset 4. The code written here does
// not reach the machine as it stands: Transaction overwrites byte 0 before sending.
void CUSBPrinterControllerG0::Begin(std::uint8_t code, std::uint8_t count, std::uint16_t parameter)
{
    m_packet.SeekWrite(0);
    const std::uint8_t head[2] = {code, count};
    (void)m_packet.PutBytes(head, 2);
    (void)m_packet.PutWords(&parameter, 1);
}

bool CUSBPrinterControllerG0::Transaction(std::uint8_t code)
{
    const std::string& printer = m_slot.PrinterName();
    if (printer.empty())
        return false;
    // Held over the whole exchange, polling included; otherwise another process using the same
    // lock could put its own command between the writes and the reply.
    platform::NamedMutex device;
    if (!device.open("Global\\" + printer))
        return false;
    // An abandoned lock counts as taken: its holder is gone, and refusing it would block every
    // later request of every process.
    const platform::NamedMutex::Result locked = device.lock(kDeviceMutexWaitMs);
    if (locked != platform::NamedMutex::Result::Acquired && locked != platform::NamedMutex::Result::Abandoned)
        return false;
    m_command = code;
    bool ok = false;
    // The parameters travel under command byte 0, so the command itself arrives only with the
    // one-byte write below, once the rest of the packet is in place.
    const std::uint8_t idle = 0;
    m_packet.SeekWrite(0);
    (void)m_packet.PutBytes(&idle, 1);
    if (m_packet.WriteToDevice(m_slot)) {
        m_packet.SeekWrite(0);
        (void)m_packet.PutBytes(&code, 1);
        if (m_packet.WritePrefixToDevice(m_slot, 1)) {
            const auto start = m_clock->steadyNow();
            while (m_slot.IsOpen()) {
                const auto elapsed =
                    std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->steadyNow() - start);
                // A timeout, a failed read or a closed device leaves the loop with ok still false.
                // The timeout is tested before each read, so a machine that keeps echoing the code
                // cannot hold the loop.
                if (IsTimedOut(elapsed) || !m_packet.ReadFromDevice(m_slot))
                    break;
                std::uint8_t reply = 0;
                m_packet.SeekRead(0);
                (void)m_packet.GetByte(reply);
                // For code 0x03, a reply of 0x03 means still working, 0 means finished, and
                // another value such as 0x05 means failure.
                if (reply == code) {
                    m_clock->sleepFor(kPollPause); // a moment for the machine, not a spin on the bus
                    continue;
                }
                ok = reply == 0;
                break;
            }
        }
    }
    (void)device.unlock();
    return ok;
}

std::uint32_t CUSBPrinterControllerG0::ReadStatusWord()
{
    Begin(0x01, 0x20, 0);
    if (!Transaction(0x01))
        return 0xFFFF;
    m_packet.SeekRead(1);
    std::uint8_t count = 0;
    (void)m_packet.GetByte(count);
    // Read as signed, so 0 and everything from 0x80 (-128) up count as no word. The cursor now
    // stands at offset 2, where the word is read.
    if (static_cast<std::int8_t>(count) < 1)
        return 0xFFFF;
    std::uint16_t word = 0;
    (void)m_packet.GetWords(&word, 1);
    return word;
}

namespace {

// Takes the smaller of the machine's count and the caller's. If the machine reports 3 and the
// caller asks for 4, at most 3 are read, which CWillow treats as a failure because it requires 4.
int readValues(CSlotSharedMemoryG0& packet, std::int32_t* values, int count)
{
    packet.SeekRead(1);
    std::uint8_t available = 0;
    (void)packet.GetByte(available);
    packet.SeekRead(4);
    return packet.GetDwords(values, static_cast<std::uint32_t>(std::min<int>(available, count)));
}

} // namespace

int CUSBPrinterControllerG0::ReadCurrentPosition(std::int32_t* values, int count)
{
    Begin(0x03, 0x40, 1);
    return Transaction(0x03) ? readValues(m_packet, values, count) : -1;
}

// Same command as ReadCurrentPosition; only the parameter differs, 0 for the origin and 1 for the
// position.
int CUSBPrinterControllerG0::ReadOrigin(std::int32_t* values, int count)
{
    Begin(0x03, 0x40, 0);
    return Transaction(0x03) ? readValues(m_packet, values, count) : -1;
}

// All or nothing: a short reply gives -1, unlike the position reads, which accept fewer values.
// The header is written by hand because a and b are separate bytes where Begin puts one 16-bit
// parameter.
int CUSBPrinterControllerG0::ReadDwords(std::uint8_t a, std::uint8_t b, std::int32_t* values, int count)
{
    m_packet.SeekWrite(0);
    const std::uint8_t head[4] = {0x38, 0x40, a, b};
    (void)m_packet.PutBytes(head, 4);
    if (!Transaction(0x38))
        return -1;
    m_packet.SeekRead(4);
    return m_packet.GetDwords(values, static_cast<std::uint32_t>(count)) == count ? count : -1;
}

int CUSBPrinterControllerG0::ReadBytes(std::uint8_t a, std::uint8_t b, std::uint8_t* bytes, int count)
{
    m_packet.SeekWrite(0);
    const std::uint8_t head[4] = {0x78, 0, a, b};
    (void)m_packet.PutBytes(head, 4);
    if (!Transaction(0x78))
        return -1;
    m_packet.SeekRead(4);
    return m_packet.GetBytes(bytes, static_cast<std::uint32_t>(count)) == count ? count : -1;
}

bool CUSBPrinterControllerG0::SendDwordCommand(std::uint8_t code, std::uint16_t parameter, const std::int32_t* values,
                                               int count)
{
    // A 64-byte packet has 60 bytes left after the header, so 15 values fit and 16 are refused
    // before anything is sent.
    if (count < 0 || static_cast<std::uint32_t>(count) > (m_size - 4) / 4)
        return false;
    // The count byte carries the number of values on top of 0x40: four axes give 0x44.
    Begin(code, static_cast<std::uint8_t>(0x40 + count), parameter);
    (void)m_packet.PutDwords(values, static_cast<std::uint32_t>(count));
    return Transaction(code);
}

bool CUSBPrinterControllerG0::MoveAxes(const std::int32_t* values, int count, int speed)
{
    return SendDwordCommand(0x40, static_cast<std::uint16_t>(speed), values, count);
}

bool CUSBPrinterControllerG0::WriteOrigin(const std::int32_t* values, int count, bool flag)
{
    return SendDwordCommand(0x47, flag ? 1 : 0, values, count);
}

bool CUSBPrinterControllerG0::SetSpindleSpeed(int speed)
{
    const std::int32_t value = speed;
    return SendDwordCommand(0x43, 0, &value, 1);
}

// The value sits at offset 2, directly after the count byte, so three bytes are the whole command
// and the smallest packet that can hold it.
bool CUSBPrinterControllerG0::SendControlByte(std::uint8_t code, std::uint8_t value)
{
    if (m_size < 3)
        return false;
    m_packet.SeekWrite(0);
    const std::uint8_t bytes[3] = {code, 1, value};
    (void)m_packet.PutBytes(bytes, 3);
    return Transaction(code);
}

int CUSBPrinterControllerG0::ReadDeviceInfo(std::int32_t* values, int valueCount, std::uint16_t* words, int wordCount)
{
    // Words travel two to a value, high half first; the first value carries words 0 and 1.
    const int total = valueCount + wordCount / 2 + (wordCount % 2);
    std::int32_t read[64] = {};
    // CWillow asks for 8 values and 7 words: 8 + 3 + 1 = 12 values to read, 48 bytes after the
    // header.
    if (total > 64 || ReadDwords(0x31, 0, read, total) != total)
        return 0;
    int w = 0;
    auto takeWords = [&](std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        // With an odd word count the last low half is padding, and this bound drops it: 7 words
        // come from 4 values, which hold 8 halves.
        if (w < wordCount)
            words[w++] = static_cast<std::uint16_t>(bits >> 16);
        if (w < wordCount)
            words[w++] = static_cast<std::uint16_t>(bits & 0xFFFF);
    };
    takeWords(read[0]);
    for (int i = 0; i < valueCount; ++i)
        values[i] = read[1 + i];
    for (int i = 1 + valueCount; i < total; ++i)
        takeWords(read[i]);
    return valueCount + wordCount;
}

bool CUSBPrinterControllerG0::SendUpdaterDocument(std::uint8_t value, std::istream& stream)
{
    // The stream is printed only after the machine has accepted the control byte.
    return SendControlByte(0x64, value) && m_slot.PrintStream(stream);
}
