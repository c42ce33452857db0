// The Willow: a USB printer-class device driven by 64-byte packets on slot 0 (status, positions,
// motion, stops, options) and by plain writes for command data.
#pragma once

#include "app/machines/CStreamingMachine.h"
#include "app/machines/CWillowController.h"

#include <atomic>
#include <memory>

class CWillow final : public CStreamingMachine {
public:
    CWillow();
    ~CWillow() override;

    int IsReady(int status) override { return (status & 15) == 1 ? 1 : 0; }
    int IsBusy(int status) override { return (status & 15) == 2 ? 1 : 0; }
    int IsPaused(int status) override { return (status & 0x20) != 0 ? 1 : 0; }
    int IsError(int status) override { return (status & 0x40) != 0 ? 1 : 0; }
    /// A stop was asked for, or the device information cannot be read or reports one.
    int IsStopped(int status) override;
    [[nodiscard]] static bool IsMoving(int status) { return (status & 0x4000) != 0; }

    int Open(const std::string& name) override;
    int Reopen() override;
    int GetStatus(int* status) override;
    int GetAttachment(int* value) override;
    int GetMountedClamp(int* value) override;
    int IsNCCodeMode() override { return 0; }
    int HasRotaryAxisUnit() override;
    int HasATC() override { return 0; }
    int QueryOptionFlag() override;
    int SetSpindle(int on, int speed) override;
    int Close() override;

    /// The packet controller (tests set its clock).
    [[nodiscard]] CWillowController& Controller() { return *m_controller; }

protected:
    bool WriteStream(const void* data, int length) override { return m_controller->WriteData(data, length) >= 0; }
    bool StopJobRequest() override { return m_controller->StopJob(); }
    bool ReadPositionValues(std::int32_t* values) override { return m_controller->ReadCurrentPosition(values, 4) == 4; }
    bool ReadOriginValues(std::int32_t* values) override { return m_controller->ReadOrigin(values, 4) == 4; }
    bool WriteOriginValues(const std::int32_t* values) override { return m_controller->WriteOrigin(values, 4, true); }
    bool MoveAxesTo(const std::int32_t* values, int speed) override { return m_controller->MoveAxes(values, 4, speed); }
    bool StopAxesRequest() override { return m_controller->StopAxes(); }
    std::int32_t ViewY() const override { return 20500; }
    bool IsMovingStatus(int status) const override { return IsMoving(status); }
    /// A status word that could not be read does not end a motion well.
    bool MotionEndedWell(int status) const override { return (status & 0x2000) == 0; }

private:
    int deviceWord1(std::uint16_t& word);

    std::unique_ptr<CWillowController> m_controller;
};
