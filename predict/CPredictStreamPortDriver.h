// The predictor's port: its receive side reads the command file, its send side has no
// receiver and drops what it is given.
#pragma once

#include "predict/IStreamPortDriver.h"

#include <cstdint>
#include <cstdio>

namespace predict {

class CPredictStreamPortDriver final : public IStreamPortDriver {
public:
    void Discard() override { }
    bool StartReceive(std::uint8_t* buffer, std::size_t length) override;
    std::uint8_t* PollReceive() override;
    bool IsReceiving() const override { return receiveRemaining_ > 0; }
    const char* GetName() const override { return ""; }
    /// Nothing listens on the predictor's port: the bytes are dropped and the send is complete.
    bool StartSend(const std::uint8_t* buffer, std::size_t length) override;
    const std::uint8_t* PollSend() override { return sendPosition_; }
    bool IsSending() const override { return sendRemaining_ != 0; }
    bool OpenPort() override;
    void ClosePort() override;
    std::ptrdiff_t ReadRaw(std::uint8_t* buffer, std::size_t length) override;
    std::ptrdiff_t WriteRaw(const std::uint8_t*, std::size_t) override { return -1; }

    /// Reads from `file` from its start; takes its length, and reads no further than that.
    void SetFile(std::FILE* file);
    std::FILE* file() const { return file_; }
    std::uint64_t fileLength() const { return fileLength_; }
    /// True when the file ended (or a read failed) before the length it had when it was set.
    bool cutShort() const { return cutShort_; }

private:
    std::uint8_t* receivePosition_ = nullptr;
    std::size_t receiveRemaining_ = 0;
    const std::uint8_t* sendPosition_ = nullptr;
    std::size_t sendRemaining_ = 0;
    std::FILE* file_ = nullptr;
    std::uint64_t fileLength_ = 0;
    std::uint64_t unread_ = 0;
    bool atEnd_ = false;
    bool cutShort_ = false;
};

} // namespace predict
