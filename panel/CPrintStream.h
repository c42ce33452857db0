// The output channel of the panel's jobs: a stream of bytes into one raw document of the
// machine's printer queue.
#pragma once

#include "platform/RawPrintJob.h"

#include <cstddef>
#include <string>
#include <string_view>

class CPrintStream {
public:
    virtual ~CPrintStream() = default;
    /// Opens the channel with one document named `documentName`.
    [[nodiscard]] virtual bool open(const std::string& documentName) = 0;
    /// Ends the document, so that the machine receives it; false when it was not taken.
    virtual bool close() = 0;
    /// Withdraws the open document: nothing of it reaches the machine.
    virtual void cancel() = 0;
    /// Writes the characters of `text` (without a terminating NUL).
    [[nodiscard]] bool writeText(std::string_view text) { return writeBytes(text.data(), text.size()); }
    [[nodiscard]] virtual bool writeBytes(const char* data, std::size_t length) = 0;
};

/// A raw job on a printer queue.
class CPrintSpool final : public CPrintStream {
public:
    /// `queueName` empty: the default queue, taken (and kept) when the channel opens.
    explicit CPrintSpool(std::string queueName) : queueName_(std::move(queueName)) { }
    ~CPrintSpool() override { (void)close(); }

    /// Starts a raw document ("OutputData" when `documentName` is empty); false when the queue
    /// cannot be opened (also without a default queue) or refuses jobs.
    [[nodiscard]] bool open(const std::string& documentName) override;
    bool close() override;
    void cancel() override { job_.cancel(); }
    /// Zero bytes succeed at once.
    [[nodiscard]] bool writeBytes(const char* data, std::size_t length) override;

    [[nodiscard]] const std::string& queueName() const { return queueName_; }

private:
    std::string queueName_;
    platform::RawPrintJob job_;
};
