// Command stream over a port driver.
#include "predict/CStream.h"

namespace predict {

// Serves bytes from the window between read_ and end_, which lies either in the receive buffer or
// in the push-back area. While savedRead_ is set, the window is in the push-back area and the
// saved pair remembers the place in the buffer. Refill returns there first and asks the port only
// when the buffer is used up too.
CStream::CStream(IStreamPortDriver* port, std::uint8_t* buffer, std::uint8_t* pushBack) :
    port_(port), read_(buffer), end_(buffer), bufStart_(buffer), bufEnd_(buffer + kBufferSize), pbStart_(pushBack),
    pbEnd_(pushBack + kPushBackSize), highWater_(buffer)
{
}

bool CStream::Open()
{
    received_ = 0;
    baseOffset_ = 0;
    ResetBuffer();
    return true;
}

bool CStream::GiveUpReceive(int)
{
    return false;
}

void CStream::ResetBuffer()
{
    read_ = end_ = highWater_ = bufStart_;
    savedRead_ = savedEnd_ = nullptr;
}

void CStream::UpdateReceived(std::size_t count)
{
    received_ += count;
    OnReceived();
}

bool CStream::Refill()
{
    if (read_ < end_)
        return true;
    if (savedRead_ != nullptr) {
        read_ = savedRead_;
        end_ = savedEnd_;
        savedRead_ = savedEnd_ = nullptr;
        if (read_ < end_)
            return true;
    }
    if (port_ == nullptr)
        return false;
    // Everything received has been read: the whole buffer is free again.
    read_ = end_ = highWater_ = bufStart_;
    port_->StartReceive(bufStart_, static_cast<std::size_t>(bufEnd_ - bufStart_));
    std::uint8_t* p = port_->PollReceive();
    if (p > bufStart_) {
        const std::size_t n = static_cast<std::size_t>(p - bufStart_);
        UpdateReceived(n);
        end_ = read_ + Accept(n);
    }
    return end_ > read_;
}

int CStream::GetCharSlow()
{
    int retry = 0;
    while (!(read_ < end_)) {
        if (Refill())
            break;
        // The count starts at 0 and grows with each refill that brings nothing.
        if (GiveUpReceive(retry++))
            return -1;
    }
    return *read_++;
}

int CStream::Unget(int c)
{
    if (c < 0 || c > 255)
        return -1;
    // The byte just read going back: step back over it instead of using the push-back area.
    if (savedRead_ == nullptr && read_ > bufStart_ && read_ <= bufEnd_ && read_[-1] == c) {
        // After 10 of 1024 bytes are read, one Unget leaves GetConsumed at 10 while GetReadOffset
        // falls to 9.
        highWater_ = std::max(highWater_, read_);
        --read_;
        return c;
    }
    if (savedRead_ == nullptr) {
        savedRead_ = read_;
        savedEnd_ = end_;
        // The area fills from its end downwards, so the byte pushed back last is read first.
        read_ = end_ = pbEnd_;
    }
    if (read_ <= pbStart_)
        return -1;
    *--read_ = static_cast<std::uint8_t>(c);
    return c;
}

std::ptrdiff_t CStream::Send(const void* bytes, std::size_t length)
{
    if (port_ == nullptr)
        return -1;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (!port_->StartSend(p, length))
        return -1;
    const std::uint8_t* last = nullptr;
    int retry = 0;
    for (;;) {
        const std::uint8_t* pos = port_->PollSend();
        if (pos >= p + length)
            break;
        // Progress restarts the count, so GiveUpSend sees only consecutive polls without movement.
        if (pos != last) {
            last = pos;
            retry = 0;
        }
        if (GiveUpSend(retry++))
            break;
    }
    // After giving up, the bytes that did go out are still reported.
    const std::uint8_t* pos = port_->PollSend();
    return pos >= p ? pos - p : 0;
}

} // namespace predict
