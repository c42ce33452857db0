// The Willow: a USB printer-class device driven by 64-byte packets on slot 0 (status, positions,
// motion, stops, options) and by plain writes for command data.
#pragma once

#include "app/machines/CTAVMachine.h"
#include "app/machines/CWillowController.h"

#include <atomic>
#include <memory>

class CWillow final : public CTAVMachine {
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
    int GetPosition(int mode, int* x, int* y, int* z, int* a) override;
    int GetAttachment(int* value) override;
    int GetMountedClamp(int* value) override;
    int IsNCCodeMode() override { return 0; }
    int HasRotaryAxisUnit() override;
    int HasATC() override { return 0; }
    int QueryOptionFlag() override;
    int MoveToView(int speed) override;
    int MoveToOrigin(int axes, int ignored, int speed) override;
    int MoveTo(int mode, int speed, int x, int y, int z, int a) override;
    int StopMotion() override;
    int Jog(int direction, int distance, int speed) override;
    int StopJog() override { return StopMotion(); }
    int SetOrigin(int axes, int ignored) override;
    int SetSpindle(int on, int speed) override;
    int SendBytes(const void* data, int length) override;
    int SendText(const char* text) override;
    int CancelJob() override;
    int Close() override;

    /// The packet controller (tests set its clock).
    [[nodiscard]] CWillowController& Controller() { return *m_controller; }

private:
    /// Waits until the axes stand; 1 when the last status was readable.
    int waitWhileMoving();
    int moveAndWait(const std::int32_t* target, int speed);
    int deviceWord1(std::uint16_t& word);

    std::unique_ptr<CWillowController> m_controller;
    std::atomic<int> m_bPaused{0};
    std::atomic<int> m_bStopRequested{0};
};
