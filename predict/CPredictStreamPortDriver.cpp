// File-backed port of the predictor's command stream.
#include "predict/CPredictStreamPortDriver.h"

#include <algorithm>

namespace predict {

bool CPredictStreamPortDriver::StartReceive(std::uint8_t* buffer, std::size_t length)
{
    receivePosition_ = buffer;
    receiveRemaining_ = length;
    PollReceive();
    return true;
}

std::uint8_t* CPredictStreamPortDriver::PollReceive()
{
    while (receiveRemaining_ > 0) {
        const std::ptrdiff_t n = ReadRaw(receivePosition_, receiveRemaining_);
        if (n <= 0)
            break;
        receivePosition_ += n;
        receiveRemaining_ -= static_cast<std::size_t>(n);
    }
    return receivePosition_;
}

bool CPredictStreamPortDriver::StartSend(const std::uint8_t* buffer, std::size_t length)
{
    sendPosition_ = buffer + length;
    sendRemaining_ = 0;
    return true;
}

bool CPredictStreamPortDriver::OpenPort()
{
    receivePosition_ = nullptr;
    receiveRemaining_ = 0;
    sendPosition_ = nullptr;
    sendRemaining_ = 0;
    atEnd_ = false;
    return true;
}

void CPredictStreamPortDriver::ClosePort()
{
    file_ = nullptr;
    fileLength_ = 0;
}

std::ptrdiff_t CPredictStreamPortDriver::ReadRaw(std::uint8_t* buffer, std::size_t length)
{
    if (file_ == nullptr) {
        atEnd_ = true;
        return 0;
    }
    // A file that grows while it is read is read as it was when the run began: what comes
    // after is not the program that was given (and a file that keeps growing never ends).
    const std::size_t n = unread_ == 0 ? 0 : std::fread(buffer, 1, std::min<std::uint64_t>(length, unread_), file_);
    unread_ -= n;
    if (n == 0) {
        atEnd_ = true;
        cutShort_ = cutShort_ || unread_ > 0;
    }
    return static_cast<std::ptrdiff_t>(n);
}

void CPredictStreamPortDriver::SetFile(std::FILE* file)
{
    file_ = file;
    atEnd_ = false;
    cutShort_ = false;
    fileLength_ = 0;
    unread_ = 0;
    if (file_ == nullptr)
        return;
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long long end = std::ftell(file_);
        if (end > 0)
            fileLength_ = static_cast<std::uint64_t>(end);
    }
    unread_ = fileLength_;
    std::fseek(file_, 0, SEEK_SET);
    std::clearerr(file_);
}

} // namespace predict
