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

    void reset() { *this = PortSlotTestState(); }
};

using PortSlotTestStateFn = PortSlotTestState* (*)();
