// A minimal PNG encoder for test artifacts: 8-bit RGB, no filtering, one zlib stream.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace viewtest {

// Assembles a whole PNG in memory and writes it to disk in one go. writePng puts a filter byte
// before each row, compresses the result and wraps it with appendChunk, which in turn uses
// appendBigEndian for lengths and checksums. The pixel buffer must hold at least width * height *
// 3 bytes, as its size is not checked.
inline void appendBigEndian(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

inline void appendChunk(std::vector<unsigned char>& out, const char type[4], const std::vector<unsigned char>& data)
{
    // The length counts the data alone, without the type or the checksum.
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // Marks where the type begins, since the checksum covers type and data but not the length. For
    // the empty IEND chunk it covers just the four type bytes.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

/// Writes `rgb` (rows top first, 3 bytes a pixel) as a PNG file; false on any failure.
inline bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    std::vector<unsigned char> raw;
    // One filter byte per row plus three bytes a pixel: a 2 x 2 image takes 2 * 7 = 14 bytes.
    raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(y) * width * 3;
        raw.insert(raw.end(), row, row + width * 3);
    }
    // Worst-case size going in; compress overwrites it with the size really used, and the resize
    // below cuts off the unused tail.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter set, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    // A failed open leaves the stream in a failed state and the write then does nothing, so the
    // single test at the end covers both.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
}

} // namespace viewtest
