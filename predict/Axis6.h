// Six-axis positions and travels of the simulated machine: X, Y, Z, A and two spare axes.
// Linear axes are in micrometres, the rotary axis in thousandths of a degree.
#pragma once

#include <cstdint>

namespace predict {

struct Axis6 {
    std::int32_t v[6] = {0, 0, 0, 0, 0, 0};

    std::int32_t& operator[](int i) { return v[i]; }
    std::int32_t operator[](int i) const { return v[i]; }

    friend Axis6 operator+(const Axis6& a, const Axis6& b)
    {
        Axis6 r;
        for (int i = 0; i < 6; ++i)
            r.v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) + static_cast<std::uint32_t>(b.v[i]));
        return r;
    }
    friend Axis6 operator-(const Axis6& a, const Axis6& b)
    {
        Axis6 r;
        for (int i = 0; i < 6; ++i)
            r.v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) - static_cast<std::uint32_t>(b.v[i]));
        return r;
    }
    friend bool operator==(const Axis6& a, const Axis6& b) = default;
};

/// The travel from one position to another, axis by axis: the difference of two positions
/// near opposite ends of the 32-bit range needs 33 bits.
struct Travel6 {
    std::int64_t v[6] = {0, 0, 0, 0, 0, 0};

    std::int64_t& operator[](int i) { return v[i]; }
    std::int64_t operator[](int i) const { return v[i]; }

    friend bool operator==(const Travel6& a, const Travel6& b) = default;
};

inline Travel6 TravelBetween(const Axis6& from, const Axis6& to)
{
    Travel6 r;
    for (int i = 0; i < 6; ++i)
        r.v[i] = static_cast<std::int64_t>(to.v[i]) - from.v[i];
    return r;
}

inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;
inline constexpr int kAxisZ = 2;
inline constexpr int kAxisA = 3;

} // namespace predict
