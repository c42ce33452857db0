// The request protocol of the Aspen-A and Hawthorn machines over a remote-control port:
// numbered requests with optional data, a wait until the machine has taken them, replies whose
// length the machine announces in its status word, and values swapped when the machine's byte
// order differs from the wire's little-endian order.
#pragma once

#include "machine/RemoteControlPort.h"
#include "machine/RemotePortSimulator.h"

#include "platform/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRemoteController {
public:
    explicit CRemoteController(platform::Clock& clock) : m_clock(&clock) { }
    virtual ~CRemoteController() = default;
    CRemoteController(const CRemoteController&) = delete;
    CRemoteController& operator=(const CRemoteController&) = delete;

    void SetClock(platform::Clock& clock) { m_clock = &clock; }

    /// Opens the port and reads the identification: true when the machine is ready for use;
    /// otherwise the port is closed again. Decides the byte order.
    bool Connect();
    bool Disconnect() { return m_port != nullptr && m_port->Close(); }
    bool Reconnect() { return m_port != nullptr && m_port->EnsureOpen(); }
    bool WriteStream(const void* data, int length);
    /// The raw status word; -1 (all bits) when it cannot be read.
    std::uint32_t ReadStatus();
    /// Sends request `code` with its data and waits (3 s at most) until the machine has done it.
    bool SendRequest(std::uint16_t code, const std::uint8_t* data, std::uint32_t length);
    bool WriteValues(std::uint16_t code, const std::int32_t* values, int count);
    /// Sends request `code` and reads its reply into `buffer`: the bytes read (at most
    /// `maximum`), 0 when the request could not be sent, -1 when no reply came.
    int ReadReply(std::uint16_t code, std::uint8_t* buffer, int maximum);
    bool ReadExact(std::uint16_t code, std::uint8_t* buffer, int length);
    bool ReadValues(std::uint16_t code, std::int32_t* values, int count);

    [[nodiscard]] bool Swapped() const { return m_swap; }

protected:
    /// The value as it goes over the wire.
    [[nodiscard]] std::uint32_t wire32(std::uint32_t value) const;
    [[nodiscard]] std::uint16_t wire16(std::uint16_t value) const;
    void put32(std::size_t at, std::uint32_t value);
    void put16(std::size_t at, std::uint16_t value);
    /// Room for `bytes` in the request buffer.
    void reserve(std::size_t bytes);

    machine::IRemoteControlPort* m_port = nullptr;
    std::vector<std::uint8_t> m_request;

private:
    bool waitUntilDone();
    /// The announced reply length, -1 on failure or time-out.
    int waitForReplyLength();
    [[nodiscard]] bool expired(std::chrono::steady_clock::time_point start) const;

    bool m_swap = false;
    platform::Clock* m_clock;
};

class CModelingRemoteController : public CRemoteController {
public:
    using CRemoteController::CRemoteController;
    virtual bool QueryControllerOption() { return false; }
    virtual bool QueryControllerOption2() { return false; }
};

/// The modelling machines' requests over the USB printer-class port (or, where the tests ask for
/// it, the simulator port).
class CUSBModelingRemoteController : public CModelingRemoteController {
public:
    /// Controllers made from now on talk through the simulator port (tests).
    static void UseSimulatorPort(bool simulator);

    CUSBModelingRemoteController(std::string deviceName, platform::Clock& clock);

    bool OpenMachine(const std::string& machineName);
    bool ReadCurrentPosition(std::int32_t* values) { return ReadValues(769, values, 4); }
    bool ReadOrigin(std::int32_t* values) { return ReadValues(779, values, 4); }
    bool WriteOrigin(const std::int32_t* values) { return WriteValues(780, values, 4); }
    bool MoveAxes(const std::int32_t* values, int speed);
    bool SetSpindleSpeed(int speed);
    bool StopJob() { return SendRequest(1010, nullptr, 0); }
    bool StopAxes() { return SendRequest(1011, nullptr, 0); }
    int ReadOptionByte(std::uint8_t* buffer, int length) { return ReadReply(8193, buffer, length); }
    /// The attachment code, -1 when it cannot be read.
    int ReadAttachment();

private:
    std::string m_deviceName;
    machine::CUSBRemotePortSimulator m_simulator;
    machine::CUSBRemoteControlPort m_usb;
};

class CJuniperRemoteController final : public CUSBModelingRemoteController {
public:
    explicit CJuniperRemoteController(platform::Clock& clock) :
        CUSBModelingRemoteController("Velmor Aspen-A", clock) { }
    bool QueryControllerOption() override;
    bool QueryControllerOption2() override { return QueryControllerOption(); }
};

class CHawthornRemoteController final : public CUSBModelingRemoteController {
public:
    explicit CHawthornRemoteController(platform::Clock& clock) : CUSBModelingRemoteController("Velmor Hawthorn", clock)
    {
    }
};
