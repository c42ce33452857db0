// The packet controller of the machines driven through their USB printer-class device: each
// command is one packet exchange on slot 0 under the device mutex "Global\<printer>"; the
// machine clears the command byte when it has finished and answers in the same packet.
#pragma once

#include "app/machines/CUSBPrinterSlotController.h"

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <istream>
#include <string>

class CUSBPrinterControllerG0 {
public:
    explicit CUSBPrinterControllerG0(platform::Clock& clock) : m_clock(&clock) { }
    virtual ~CUSBPrinterControllerG0() = default;
    CUSBPrinterControllerG0(const CUSBPrinterControllerG0&) = delete;
    CUSBPrinterControllerG0& operator=(const CUSBPrinterControllerG0&) = delete;

    void SetClock(platform::Clock& clock) { m_clock = &clock; }

    /// Sets up a packet of `size` data bytes on `slot` and opens the printer's device.
    bool OpenController(const std::string& printer, std::uint32_t slot, std::uint32_t size, bool overlapped);
    bool CloseController() { return m_slot.CloseDevice(); }
    bool CheckController() { return m_slot.CheckDevice(); }
    /// Plain data to the device; the byte count, -1 on failure.
    int WriteData(const void* data, int length) { return m_slot.Write(data, length); }

    /// The status word; 0xFFFF when the exchange fails or no word came back.
    std::uint32_t ReadStatusWord();
    /// Up to `count` values (x, y, z, a) of the position / the user origin; the number, -1 on
    /// failure.
    int ReadCurrentPosition(std::int32_t* values, int count);
    int ReadOrigin(std::int32_t* values, int count);
    /// `count` 32-bit values or bytes of data set (a, b); `count`, -1 on failure.
    int ReadDwords(std::uint8_t a, std::uint8_t b, std::int32_t* values, int count);
    int ReadBytes(std::uint8_t a, std::uint8_t b, std::uint8_t* bytes, int count);
    bool SendDwordCommand(std::uint8_t code, std::uint16_t parameter, const std::int32_t* values, int count);
    bool MoveAxes(const std::int32_t* values, int count, int speed);
    bool WriteOrigin(const std::int32_t* values, int count, bool flag);
    bool SetSpindleSpeed(int speed);
    bool SendControlByte(std::uint8_t code, std::uint8_t value);
    bool StopJob() { return SendControlByte(0x08, 2); }
    bool StopAxes() { return SendControlByte(0x09, 0); }
    /// `values` 32-bit values and `words` 16-bit words of the device information (words from
    /// the values after them, high half first); values + words, 0 on failure.
    int ReadDeviceInfo(std::int32_t* values, int valueCount, std::uint16_t* words, int wordCount);
    int ReadClampCode(std::uint8_t& code) { return ReadBytes(0x80, 0, &code, 1) == 1 ? 1 : -1; }
    bool SendUpdaterDocument(std::uint8_t value, std::istream& stream);
    /// Whether a command has waited too long for the machine.
    [[nodiscard]] virtual bool IsTimedOut(std::chrono::milliseconds elapsed) const;

protected:
    /// Runs the command in the packet: parameters with an idle command byte, then the command
    /// byte alone, then reads back until the machine clears it (success) or writes another
    /// code (failure).
    bool Transaction(std::uint8_t code);
    /// Starts a command packet: the write cursor at the data start.
    void Begin(std::uint8_t code, std::uint8_t count, std::uint16_t parameter);

    CUSBPrinterSlotControllerG0 m_slot;
    CSlotSharedMemoryG0 m_packet;
    std::uint32_t m_size = 0;
    std::uint8_t m_command = 0;
    platform::Clock* m_clock;
};

class CWillowController final : public CUSBPrinterControllerG0 {
public:
    using CUSBPrinterControllerG0::CUSBPrinterControllerG0;
};
