// Little-endian loads and stores of fixed-width values, for every binary file and shared block
// the system reads or writes field by field. Nothing here depends on the host's byte order.
#pragma once

#include <bit>
#include <cstdint>

namespace platform {

// Reads byte by byte, so `p` needs no alignment, only 2 readable bytes.
inline std::uint16_t loadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t loadU32(const std::uint8_t* p)
{
    // Widening before the shift keeps a top byte of 0x80 or more out of an int's sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint64_t loadU64(const std::uint8_t* p)
{
    // The low half comes first; the high half is widened before its shift by 32.
    return std::uint64_t(loadU32(p)) | std::uint64_t(loadU32(p + 4)) << 32;
}
inline std::int32_t loadI32(const std::uint8_t* p)
{
    // The bits are kept as two's complement: FF FF FF FF loads as -1.
    return static_cast<std::int32_t>(loadU32(p));
}
inline float loadFloat(const std::uint8_t* p)
{
    // The bit pattern is taken over unconverted, so negative zero survives.
    return std::bit_cast<float>(loadU32(p));
}
inline double loadDouble(const std::uint8_t* p)
{
    return std::bit_cast<double>(loadU64(p));
}

inline void storeU16(std::uint8_t* p, std::uint16_t v)
{
    // The cast keeps the low 8 bits: 0x1234 is stored as 34 12.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void storeU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void storeU64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void storeI16(std::uint8_t* p, std::int16_t v)
{
    // Through unsigned, so that -2 is stored as FE FF.
    storeU16(p, static_cast<std::uint16_t>(v));
}
inline void storeI32(std::uint8_t* p, std::int32_t v)
{
    storeU32(p, static_cast<std::uint32_t>(v));
}
inline void storeFloat(std::uint8_t* p, float v)
{
    storeU32(p, std::bit_cast<std::uint32_t>(v));
}
inline void storeDouble(std::uint8_t* p, double v)
{
    storeU64(p, std::bit_cast<std::uint64_t>(v));
}

} // namespace platform
