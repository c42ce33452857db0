// The Maple machine: reached through portslot, driven through the command mailbox of slot 0
// (command word at address 0, parameters and reply from address 4, little-endian).
#pragma once

#include "app/machines/CPortSlotMachine.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CMaple final : public CPortSlotMachine {
public:
    CMaple();

    int IsReady(int status) override { return (status & 15) == 6 ? 1 : 0; }
    int IsBusy(int status) override { return (status & 15) == 7 ? 1 : 0; }
    int IsPaused(int status) override { return (status & 0x10) != 0 ? 1 : 0; }
    int IsError(int status) override { return (status & 15) == 9 || (status & 15) == 10 ? 1 : 0; }
    int IsStopped(int status) override { return m_bStopRequested.load() == 1 || (status & 15) == 8 ? 1 : 0; }
    [[nodiscard]] static bool IsStatusBit9Set(int status) { return (status & 0x200) != 0; }

    int GetStatus(int* status) override;
    int GetPosition(int mode, int* x, int* y, int* z, int* a) override;
    int GetOffsetX(int* value) override;
    int GetOffsetY(int* value) override;
    int GetAttachment(int* value) override;
    int IsNCCodeMode() override;
    int HasRotaryAxisUnit() override;
    int HasATC() override;
    int QueryOptionFlag() override;
    int MoveToView(int value) override;
    int MoveToOrigin(int axes, int ignored, int speed) override;
    int MoveTo(int mode, int speed, int x, int y, int z, int a) override;
    int StopMotion() override;
    int Jog(int direction, int distance, int speed) override;
    int StopJog() override { return StopMotion(); }
    int SetOrigin(int first, int second) override;
    int SetOriginAt(int mode, int x, int y, int z, int a) override;
    int ExtraCommandA(int value) override;
    int ExtraCommandB(int value) override;
    int ExtraCommandC(int value) override;
    int ExtraCommandD() override;
    int ExtraCommandE(int value) override;
    int SetSpindle(int on, int speed) override;
    int SendBytes(const void* data, int length) override;
    int CancelJob() override;

    /// How long the mailbox may stay busy before an exchange gives up.
    static constexpr std::chrono::milliseconds kIdleLimit{10000};

private:
    /// The reply of command 1 in `mode`, under the query mutex.
    int query(int mode, std::vector<std::uint8_t>& reply);
    /// Parameters, command word, idle again; the caller holds the query mutex.
    int exchange(std::uint8_t code, const std::vector<std::uint8_t>& parameters);
    /// `exchange` under the query mutex.
    int command(std::uint8_t code, const std::vector<std::uint8_t>& parameters);
    int waitIdle();
    int waitWhileMoving();
    int motionCheck();
    int absoluteMove(int mode, int speed, int x, int y, int z, int a);
    int extraCommand(std::uint8_t code, const std::vector<std::uint8_t>& parameters);

    std::atomic<int> m_bStopRequested{0};
};
