// What the test port library answers and what it was asked: the test reaches it through the
// library's extra export "PortSlotTestState".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PortSlotTestState {
    struct Call {
        std::uint32_t code = 0;
        std::vector<std::uint8_t> input;
    };
    std::int32_t openResult = 1;
    std::vector<std::string> opened;
    int closes = 0;
    /// Answers a vendor GET (fills `out`); false fails the request.
    std::function<bool(const std::vector<std::uint8_t>& in, std::uint8_t* out, std::uint32_t length)> answer;
    std::vector<Call> ioctls;
    std::vector<std::vector<std::uint8_t>> writes;
    /// The write of this number (1-based) fails.
    std::size_t refuseWrite = 0;

    /// Slot 0's mailbox: a command word written at address 0 is run by `command` (parameters
    /// and reply from address 4) and taken at once, unless `stuck`.
    struct SlotWrite {
        std::uint32_t slot = 0;
        std::uint32_t address = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::uint8_t mailbox[172] = {};
    bool stuck = false;
    std::function<void(std::uint8_t code, std::uint8_t* area)> command;
    std::vector<SlotWrite> slotWrites;

    void reset() { *this = PortSlotTestState(); }
};

using PortSlotTestStateFn = PortSlotTestState* (*)();
