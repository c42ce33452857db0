// The Poplar and Aspen machines: reached through portslot by vendor requests (panel keys
// pressed and released, registers read, big-endian answers).
#pragma once

#include "app/machines/CPortSlotMachine.h"

#include <atomic>
#include <cstdint>

// Reads the machine's condition out of one status integer. The low four bits hold a single state
// (2 ready, 3 busy, 4 error), so at most one of those tests is true, while bit 0x80 marks a pause
// independently: 0x83 is both busy and paused. These tests do no device access of their own and
// judge only the value passed in, except that IsStopped also looks at m_bPaused.
class CPoplar : public CPortSlotMachine {
public:
    CPoplar() : CPoplar(3) { }

    int IsReady(int status) override { return (status & 15) == 2 ? 1 : 0; }
    int IsBusy(int status) override { return (status & 15) == 3 ? 1 : 0; }
    int IsPaused(int status) override { return (status & 0x80) != 0 ? 1 : 0; }
    int IsError(int status) override { return (status & 15) == 4 ? 1 : 0; }
    // Ready alone does not count as stopped: status 0x02 gives 1 while m_bPaused is 1 and 0
    // otherwise, and 0x03 gives 0 either way.
    int IsStopped(int status) override { return m_bPaused.load() == 1 && IsReady(status) != 0 ? 1 : 0; }
    int GetStatus(int* status) override;
    int GetPosition(int mode, int* x, int* y, int* z, int* a) override;
    int GetAttachment(int* value) override;
    int IsNCCodeMode() override { return 0; }
    int HasRotaryAxisUnit() override;
    int HasATC() override { return 0; }
    int QueryOptionFlag() override;
    int MoveToView(int speed) override;
    int MoveToOrigin(int axes, int ignored, int speed) override;
    int StopMotion() override;
    int Jog(int direction, int distance, int speed) override;
    int StopJog() override;
    int SetOrigin(int value, int ignored) override;
    int ExtraCommandA(int value) override;
    int SetSpindle(int on, int speed) override;
    int SendBytes(const void* data, int length) override;
    int CancelJob() override;

    static constexpr std::uint32_t kVendorSet = 0x220038;
    static constexpr std::uint32_t kVendorGet = 0x22003C;

protected:
    explicit CPoplar(std::int32_t kind);

private:
    int set(std::initializer_list<std::uint8_t> request);
    int get(std::initializer_list<std::uint8_t> request, std::uint8_t* answer, std::uint32_t length);
    int waitCommand();
    int key(bool press, std::uint16_t keys);
    int tapKey(std::uint16_t keys);
    int registerByte(std::uint32_t address, std::uint8_t& value);
    int waitReady();

    std::atomic<int> m_bPaused{0};
};

// Differs from its base only in the kind number handed to the constructor, 2 instead of 3.
class CAspen final : public CPoplar {
public:
    CAspen() : CPoplar(2) { }
};
