// The port under a command stream: on the machine a communication port, in the predictor the
// command file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace predict {

class IStreamPortDriver {
public:
    virtual void Discard() = 0;
    /// Starts receiving into [buffer, buffer + length); true when the request was taken.
    virtual bool StartReceive(std::uint8_t* buffer, std::size_t length) = 0;
    /// Moves what has arrived into the receive request; returns the receive position.
    virtual std::uint8_t* PollReceive() = 0;
    virtual bool IsReceiving() const = 0;
    virtual const char* GetName() const = 0;
    virtual bool StartSend(const std::uint8_t* buffer, std::size_t length) = 0;
    virtual const std::uint8_t* PollSend() = 0;
    virtual bool IsSending() const = 0;
    virtual bool OpenPort() = 0;
    virtual void ClosePort() = 0;
    virtual std::ptrdiff_t ReadRaw(std::uint8_t* buffer, std::size_t length) = 0;
    virtual std::ptrdiff_t WriteRaw(const std::uint8_t* buffer, std::size_t length) = 0;

protected:
    ~IStreamPortDriver() = default;
};

} // namespace predict
