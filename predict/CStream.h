// Byte stream that the command interpreters read one character at a time: a 1024-byte receive
// buffer filled through a port driver, a push-back area of 8 bytes, the count of bytes taken
// from the port, and a send path for replies. Reading a character is an inline buffer access;
// the port is only called when the buffer runs dry.
#pragma once

#include "predict/IStreamPortDriver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace predict {

class CStream {
public:
    static constexpr std::size_t kBufferSize = 1024;
    static constexpr std::size_t kPushBackSize = 8;

    CStream(IStreamPortDriver* port, std::uint8_t* buffer, std::uint8_t* pushBack);
    virtual ~CStream() = default;
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    virtual bool Probe() { return true; }
    virtual bool Open();
    virtual void Close() { }
    /// Asked while no byte arrives; true gives up and makes GetChar return -1.
    virtual bool GiveUpReceive(int retryCount);
    virtual bool GiveUpSend(int) { return false; }
    virtual std::size_t Accept(std::size_t count) { return count; }

    /// The next byte (0 to 255), or -1 at the end of the data.
    int GetChar()
    {
        if (read_ < end_) [[likely]]
            return *read_++;
        return GetCharSlow();
    }
    /// Pushes `c` back (at most 8 bytes); returns c, or -1 when it cannot be stored.
    int Unget(int c);
    /// True when unread bytes are available (refilling from the port when needed).
    bool Refill();
    /// Sends a reply; returns the bytes sent or -1.
    std::ptrdiff_t Send(const void* bytes, std::size_t length);

    /// Bytes taken from the port minus those not yet read; pushed-back bytes count once.
    std::uint64_t GetConsumed() const
    {
        if (savedRead_ != nullptr)
            return received_ - static_cast<std::uint64_t>(savedEnd_ - std::max(savedRead_, highWater_));
        return received_ - static_cast<std::uint64_t>(end_ - std::max(read_, highWater_));
    }
    /// The offset of the next byte to read: unlike GetConsumed, a byte put back is unread again.
    std::uint64_t GetReadOffset() const
    {
        if (savedRead_ != nullptr)
            return received_ - static_cast<std::uint64_t>(savedEnd_ - savedRead_) -
                   static_cast<std::uint64_t>(pbEnd_ - read_);
        return received_ - static_cast<std::uint64_t>(end_ - read_);
    }
    /// The unread bytes of the buffer, refilling first when it is empty; 0 at the end of the
    /// data. Skip(n) then takes n of them.
    std::size_t PeekSpan(const std::uint8_t*& bytes)
    {
        if (!(read_ < end_) && !Refill())
            return 0;
        bytes = read_;
        return static_cast<std::size_t>(end_ - read_);
    }
    void Skip(std::size_t n) { read_ += n; }
    std::uint64_t baseOffset() const { return baseOffset_; }

protected:
    void ResetBuffer();
    void UpdateReceived(std::size_t count);
    virtual void OnReceived() { }

    IStreamPortDriver* port_;
    std::uint64_t received_ = 0;
    std::uint64_t baseOffset_ = 0;

private:
    int GetCharSlow();

    std::uint8_t* read_;
    std::uint8_t* end_;
    std::uint8_t* bufStart_;
    std::uint8_t* bufEnd_;
    std::uint8_t* pbStart_;
    std::uint8_t* pbEnd_;
    std::uint8_t* savedRead_ = nullptr;
    std::uint8_t* savedEnd_ = nullptr;
    // Furthest read position in the buffer: a byte handed back by stepping the read position
    // back stays counted as consumed, exactly as one stored in the push-back area.
    std::uint8_t* highWater_ = nullptr;
};

} // namespace predict
