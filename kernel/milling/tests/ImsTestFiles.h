// Test helpers over IMS files: kernel objects held for a test, files as bytes, a trimmed
// patch, the chunks and records of a file in order, and the same file with every field
// byte-reversed.
#pragma once

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmPCset.h"
#include "kernel/surfaces/PmBezSurf.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace imstest {

struct Unref {
    void operator()(const PmObject* p) const { p->unref(); }
};
template <class T> using Held = std::unique_ptr<T, Unref>;

template <class T> Held<T> hold(T* p)
{
    p->ref();
    return Held<T>(p);
}

inline std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& b)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

/// The bilinear patch from (x, y, z) to (x + 10, y + 10, z) trimmed by one loop of one parameter line
/// from (0.1, 0.2) to (0.9, 0.2).
inline Held<PmBezSurf> trimmedPatch(double x = 0, double y = 0, double z = 0)
{
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    const double knots[2] = {0, 1};
    auto* face = new PmFace();
    auto* loop = new PmLoop(1);
    const double line[6] = {0.1, 0.2, 0, 0.9, 0.2, 0};
    loop->addPCurve(new PmBezier(2, 1, knots, line, 0));
    face->addPCurve(loop);
    const double points[12] = {x, y, z, x, y + 10, z, x + 10, y, z, x + 10, y + 10, z};
    return hold(new PmBezSurf(type, navel, 2, 2, points, 1, 1, knots, knots, face));
}

struct Chunk {
    std::int64_t offset = 0;
    std::int32_t ownOffset = 0;
    std::int32_t count = 0;
    std::int32_t kind = 0; // 1, 2, 3 for arrays and strings, else the record type
    std::int32_t size = 0;
};

inline std::int32_t word(const std::vector<std::uint8_t>& b, std::int64_t at)
{
    const auto i = static_cast<std::size_t>(at);
    return static_cast<std::int32_t>(b[i] | b[i + 1] << 8 | b[i + 2] << 16 |
                                     static_cast<std::uint32_t>(b[i + 3]) << 24);
}

inline std::int16_t half(const std::vector<std::uint8_t>& b, std::int64_t at)
{
    const auto i = static_cast<std::size_t>(at);
    return static_cast<std::int16_t>(b[i] | b[i + 1] << 8);
}

inline double real(const std::vector<std::uint8_t>& b, std::int64_t at)
{
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k)
        v = v << 8 | b[static_cast<std::size_t>(at) + static_cast<std::size_t>(k)];
    double d;
    __builtin_memcpy(&d, &v, 8);
    return d;
}

/// The chunks and records between the header and the directory of a native file.
inline std::vector<Chunk> walk(const std::vector<std::uint8_t>& b)
{
    std::vector<Chunk> out;
    const auto size = static_cast<std::int64_t>(b.size());
    const std::int64_t directory = size - 4 - 8 * static_cast<std::int64_t>(word(b, size - 4));
    std::int64_t at = 4096;
    while (at < directory) {
        Chunk c{at, word(b, at), word(b, at + 4), word(b, at + 8), word(b, at + 12)};
        out.push_back(c);
        // An empty string is written as its head alone.
        at += c.kind == 3 && c.count == 0 ? 16 : c.size;
    }
    return out;
}

inline void reverse(std::vector<std::uint8_t>& b, std::int64_t at, int width)
{
    for (int i = 0; i < width / 2; ++i)
        std::swap(b[static_cast<std::size_t>(at + i)], b[static_cast<std::size_t>(at + width - 1 - i)]);
}

/// The file with every int, short and double byte-reversed (strings stay).
inline std::vector<std::uint8_t> byteReversed(const std::vector<std::uint8_t>& native)
{
    std::vector<std::uint8_t> b = native;
    for (int k = 0; k < 6; ++k)
        reverse(b, 4 * k, 4);
    for (const Chunk& c : walk(native)) {
        for (int k = 0; k < 4; ++k)
            reverse(b, c.offset + 4 * k, 4);
        const std::int64_t data = c.offset + 16;
        if (c.kind == 1) {
            for (std::int64_t i = 0; i < c.count + (c.count % 2); ++i)
                reverse(b, data + 4 * i, 4);
        } else if (c.kind == 2) {
            for (std::int64_t i = 0; i < c.count; ++i)
                reverse(b, data + 8 * i, 8);
        } else if (c.kind != 3) {
            for (std::int64_t at = data; at < c.offset + c.size;) {
                // The patch record's counts of patches and its six trailing words are shorts.
                const std::int64_t field = at - c.offset;
                const bool isShort = c.kind == 201 && ((field >= 24 && field < 28) || field >= 44);
                reverse(b, at, isShort ? 2 : 4);
                at += isShort ? 2 : 4;
            }
        }
    }
    const auto size = static_cast<std::int64_t>(b.size());
    for (std::int64_t at = size - 4 - 8 * static_cast<std::int64_t>(word(native, size - 4)); at < size; at += 4)
        reverse(b, at, 4);
    return b;
}

} // namespace imstest
