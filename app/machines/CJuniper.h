// The Aspen-A (CJuniper) and the Hawthorn: machines driven through a remote controller's
// requests, alike in everything but how their status bytes make the status word.
#pragma once

#include "app/machines/CRemoteController.h"
#include "app/machines/CStreamingMachine.h"

#include <atomic>
#include <memory>

class CRemoteModelMachine : public CStreamingMachine {
public:
    ~CRemoteModelMachine() override;

    int IsReady(int status) override { return (status & 0x70000) == 0x20000 ? 1 : 0; }
    int IsBusy(int status) override { return (status & 0x70000) == 0x30000 ? 1 : 0; }
    int IsPaused(int status) override { return (status & (1 << 21)) != 0 ? 1 : 0; }
    int IsError(int status) override { return (status & 0x70000) == 0x40000 || (status & (1 << 12)) != 0 ? 1 : 0; }
    int IsStopped(int status) override { return m_bStopRequested.load() == 1 || (status & (1 << 24)) != 0 ? 1 : 0; }
    [[nodiscard]] static bool IsMoving(int status) { return (status & 0x2000) != 0; }

    int Open(const std::string& name) override;
    int Reopen() override { return m_controller->Reconnect() ? 1 : 0; }
    /// The status word built from the controller's raw status; fails when byte 1 is 0xFF.
    int GetStatus(int* status) override;
    int GetAttachment(int* value) override;
    int IsNCCodeMode() override { return 0; }
    int HasRotaryAxisUnit() override { return optionBit(0x10); }
    int HasATC() override { return 0; }
    int QueryOptionFlag() override { return optionBit(0x20); }
    int SetOriginAt(int mode, int x, int y, int z, int a) override;
    int SetSpindle(int on, int speed) override;
    int Close() override;

    [[nodiscard]] CUSBModelingRemoteController& Controller() { return *m_controller; }

protected:
    CRemoteModelMachine(std::int32_t kind, std::unique_ptr<CUSBModelingRemoteController> controller);
    /// The model's status word from the raw status bytes b0, b1, b2.
    [[nodiscard]] virtual int BuildStatus(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) const = 0;
    bool WriteStream(const void* data, int length) override { return m_controller->WriteStream(data, length); }
    bool StopJobRequest() override { return m_controller->StopJob(); }
    bool ReadPositionValues(std::int32_t* values) override { return m_controller->ReadCurrentPosition(values); }
    bool ReadOriginValues(std::int32_t* values) override { return m_controller->ReadOrigin(values); }
    bool WriteOriginValues(const std::int32_t* values) override { return m_controller->WriteOrigin(values); }
    bool MoveAxesTo(const std::int32_t* values, int speed) override { return m_controller->MoveAxes(values, speed); }
    bool StopAxesRequest() override { return m_controller->StopAxes(); }
    std::int32_t ViewY() const override { return 15000; }
    bool IsMovingStatus(int status) const override { return IsMoving(status); }
    /// Error bit 12 in the last status spoils the motion.
    bool MotionEndedWell(int status) const override { return (status & (1 << 12)) == 0; }

private:
    int optionBit(std::uint8_t bit);

    std::unique_ptr<CUSBModelingRemoteController> m_controller;
};

class CJuniper final : public CRemoteModelMachine {
public:
    CJuniper();

protected:
    int BuildStatus(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) const override
    {
        return static_cast<int>(std::uint32_t(b0) << 24 | std::uint32_t(b1) << 16 | std::uint32_t(b2) << 8);
    }
};

class CHawthorn final : public CRemoteModelMachine {
public:
    CHawthorn();

protected:
    /// Byte 0 is not used: a stop shows only through the stop flag.
    int BuildStatus(std::uint8_t, std::uint8_t b1, std::uint8_t b2) const override
    {
        return static_cast<int>(std::uint32_t(b1) << 16 | std::uint32_t(b2) << 8);
    }
};
