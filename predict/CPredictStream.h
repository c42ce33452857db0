// The predictor's command stream: reads the command file through its own port and publishes
// how far it has read, so that the caller's thread can show progress while the worker reads.
#pragma once

#include "predict/CPredictStreamPortDriver.h"
#include "predict/CStream.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace predict {

class CPredictStream final : public CStream {
public:
    CPredictStream();

    bool Open() override;
    void Close() override;
    /// At the end of the file no byte will ever come: give up at once.
    bool GiveUpReceive(int) override { return true; }

    /// Reads `file` from its start; the file stays owned by the caller.
    bool Attach(std::FILE* file);
    /// Percent of the file consumed, 0 for an empty file. Safe from any thread.
    int GetPercent() const;
    std::uint64_t fileLength() const { return portDriver_.fileLength(); }
    /// True when the file ended before the length it had when it was attached.
    bool cutShort() const { return portDriver_.cutShort(); }

private:
    void OnReceived() override;

    CPredictStreamPortDriver portDriver_;
    std::uint8_t buffer_[kBufferSize];
    std::uint8_t pushBack_[kPushBackSize];
    std::atomic<std::uint64_t> publishedConsumed_{0};
    std::atomic<std::uint64_t> publishedLength_{0};
};

} // namespace predict
