// The predictor's file-backed command stream.
#include "predict/CPredictStream.h"

namespace predict {

// Feeds the attached file to CStream and publishes the progress in two atomics, which OnReceived
// and Attach store and GetPercent loads. The base constructor only keeps the addresses of the port
// and buffers, which are members constructed after it.
CPredictStream::CPredictStream() : CStream(&portDriver_, buffer_, pushBack_) { }

bool CPredictStream::Open()
{
    const bool ok = portDriver_.OpenPort();
    CStream::Open();
    publishedConsumed_.store(0, std::memory_order_relaxed);
    return ok;
}

void CPredictStream::Close()
{
    portDriver_.ClosePort();
}

bool CPredictStream::Attach(std::FILE* file)
{
    portDriver_.Discard();
    // Drops unread and pushed-back bytes, so none of them is read as part of the new file.
    ResetBuffer();
    received_ = 0;
    portDriver_.SetFile(file);
    publishedConsumed_.store(0, std::memory_order_relaxed);
    publishedLength_.store(portDriver_.fileLength(), std::memory_order_relaxed);
    return true;
}

void CPredictStream::OnReceived()
{
    // Published per buffer fill: the caller's progress needs no finer grain than 1 KiB.
    publishedConsumed_.store(received_, std::memory_order_relaxed);
}

int CPredictStream::GetPercent() const
{
    const std::uint64_t length = publishedLength_.load(std::memory_order_relaxed);
    if (length == 0)
        return 0;
    const std::uint64_t consumed = publishedConsumed_.load(std::memory_order_relaxed);
    // Rounds down: 1024 of 3000 bytes give 34.
    const std::uint64_t p = consumed >= length ? 100 : consumed * 100 / length;
    return static_cast<int>(p);
}

} // namespace predict
