// The two height-map file formats: yso (1024-byte header, float heights, flag bytes) and az
// (signature "C21EII10" followed by keyed blocks). Both little-endian, written field by field.
#include "math/TPMZMap.h"

#include "math/TavMathDefs.h"

#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"
#include "platform/LittleEndian.h"

#include <cstdio>
#include <vector>

namespace {

// Each writer assembles the whole file in a memory buffer at fixed offsets and hands it to
// saveBytes. Each reader loads the whole file, checks the sizes it states against the bytes
// present, and only then sets up the grid and fills m_z. The writers and readers share one cell
// order, with i running fastest inside j although m_z is indexed [i][j], so a change to either
// side must be matched on the other. ReadZMap tries yso first and falls back to az.
constexpr int kYsoHeaderSize = 1024;
constexpr int kAzHeaderKey = 36100;
constexpr int kAzDataKey = 16510;
constexpr int kAzDataFixedWords = 41;
constexpr float kForeignEmpty = -100000.0f;
constexpr char kAzSignature[] = "C21EII10";

// Empty cells are recognised by threshold rather than equality, so values far below the marker,
// such as -200000, count as empty too. The sum is taken in double, so it is not rounded to float
// first.
bool isForeignEmpty(float v)
{
    return static_cast<double>(v) + 100000.0 <= tavmath::kEqualTol;
}

// Reads a whole file; false when it cannot be opened with `mode` or read.
bool loadFile(const char* path, const char* mode, std::vector<unsigned char>& bytes)
{
    if (path == nullptr)
        return false;
    std::FILE* f = std::fopen(path, mode);
    if (f == nullptr)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        // An empty file counts as loaded and yields an empty vector; rejecting it is left to the
        // parsers. A short read is a failure.
        ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

// Takes over f and closes it on every path, so callers must not touch it afterwards. The three
// results are collected separately because the close must happen even after a failed write, and
// because buffered output may report an error such as a full disk only on flush or close.
bool saveBytes(std::FILE* f, const std::vector<unsigned char>& bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

} // namespace

bool TPMZMap::WriteYsoZMap(const char* path) const
{
    if (path == nullptr || m_z == nullptr)
        return false;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    std::remove(path);
    f = std::fopen(path, "w+b");
    if (f == nullptr)
        return false;

    const int ni = GetNi();
    const int nj = GetNj();
    const std::size_t cells = static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj);
    // Five bytes per cell: a 4-byte height and a 1-byte flag. With ni = 100 and nj = 50 the
    // heights start at 1024, the flags at 21024, and the file is 26024 bytes long.
    platform::ByteWriter b(kYsoHeaderSize + cells * 5);
    double minZ, maxZ;
    GetMinMaxZ(minZ, maxZ);
    b.putI32(0, 3000);
    b.putI32(4, kYsoHeaderSize);
    b.putI32(8, ni);
    b.putI32(12, nj);
    b.putF32(16, static_cast<float>(GetDx()));
    b.putF32(20, static_cast<float>(GetDy()));
    b.putF32(24, static_cast<float>(GetOx()));
    b.putF32(28, static_cast<float>(GetOy()));
    b.putF32(32, static_cast<float>(minZ));
    b.putF32(36, static_cast<float>(minZ));
    b.putF32(40, static_cast<float>(maxZ));
    b.putI32(44, 0);
    b.putI32(48, 0);
    b.putI32(52, 1);
    b.fill(64, 0x0A, 192);
    b.putI32(512, 35);
    b.putI32(516, 45);
    b.putI32(520, 50);
    b.putI32(524, 30);

    std::size_t at = kYsoHeaderSize;
    std::size_t flagAt = kYsoHeaderSize + cells * 4;
    for (int j = 0; j < nj; ++j) {
        for (int i = 0; i < ni; ++i) {
            float h = m_z[i][j];
            // A cell without a height is written so that ReadYsoZMapBytes finds it empty again:
            // under flag 0 the flag alone marks it, so m_viewZ can stand in as the height, while
            // under another flag, or with no flag array, the height itself must carry the empty
            // marker.
            if (IsNoZPos(h))
                h = (m_flag != nullptr && m_flag[i][j] == 0) ? m_viewZ : kForeignEmpty;
            b.putF32(at, h);
            at += 4;
            b.putU8(flagAt++, m_flag != nullptr ? m_flag[i][j] : 2);
        }
    }
    return saveBytes(f, b.data());
}

bool TPMZMap::ReadYsoZMap(const char* path)
{
    // Read-only is enough: a stock file from a read-only share or another user's archive must
    // still open.
    std::vector<unsigned char> bytes;
    if (!loadFile(path, "rb", bytes))
        return false;
    return ReadYsoZMapBytes(bytes.data(), bytes.size());
}

bool TPMZMap::ReadYsoZMapBytes(const unsigned char* data, std::size_t size)
{
    platform::ByteCursor in(data, size);
    if (!in.skip(4))
        return false;
    // This field tells yso from az: in an az file the same four bytes are the "II10" of the
    // signature, which never equals 1024.
    const std::int32_t headerSize = in.i32();
    const std::int32_t ni = in.i32();
    const std::int32_t nj = in.i32();
    const float dx = in.f32();
    const float dy = in.f32();
    const float ox = in.f32();
    const float oy = in.f32();
    if (!in.ok() || headerSize != kYsoHeaderSize || ni <= 0 || nj <= 0)
        return false;
    // Header, heights and flags must all be there before anything is allocated.
    const std::uint64_t cells = static_cast<std::uint64_t>(ni) * static_cast<std::uint64_t>(nj);
    // The size test comes first because the unsigned subtraction would wrap on a shorter file.
    // Dividing the remainder by 5 avoids cells * 5, which could overflow 64 bits for huge counts.
    // A 2 by 3 map needs 30 bytes after the header.
    if (size < kYsoHeaderSize || (size - kYsoHeaderSize) / 5 < cells)
        return false;
    if (!SetParam(TPMVec2D(ox, oy), dx, dy, ni, nj) || !AllocZMap())
        return false;

    const unsigned char* heights = data + kYsoHeaderSize;
    const unsigned char* flags = heights + cells * 4;
    float least = 9998999552.0f;
    std::size_t k = 0;
    for (int j = 0; j < nj; ++j) {
        for (int i = 0; i < ni; ++i, ++k) {
            float v = platform::loadFloat(heights + 4 * k);
            if (isForeignEmpty(v))
                v = m_noZPos;
            m_z[i][j] = v;
            if (v < least)
                least = v;
        }
    }
    // Taken before the flags are applied, so heights stored under flag 0, where the writer puts
    // m_viewZ, still count towards the minimum.
    m_viewZ = least;
    k = 0;
    for (int j = 0; j < nj; ++j)
        for (int i = 0; i < ni; ++i, ++k)
            if (flags[k] == 0)
                m_z[i][j] = m_noZPos;
    return true;
}

bool TPMZMap::WriteAzMap(const char* path) const
{
    if (path == nullptr || m_z == nullptr)
        return false;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;

    const int ni = GetNi();
    const int nj = GetNj();
    const std::size_t cells = static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj);
    const auto cellCount = static_cast<std::int32_t>(cells);
    double minZ, maxZ;
    GetMinMaxZ(minZ, maxZ);
    const double endX = m_grid.GetEndX();
    const double endY = m_grid.GetEndY();

    // Signature, a header block of 50 words, then the data block: 40 words before the heights and
    // one zero word after them make up the 41 fixed words. For 6 cells the heights start at 208 +
    // 160 = 368, the closing word is at 392 and the file has 396 bytes.
    platform::ByteWriter b(8 + 200 + 4 * (kAzDataFixedWords + cells));
    b.putBytes(0, kAzSignature, 8);

    const std::size_t h = 8;
    b.putI32(h + 0, 50);
    b.putI32(h + 4, kAzHeaderKey);
    b.putI32(h + 8, 0);
    b.putBytes(h + 12, "0100", 4);
    b.putI32(h + 32, 0);
    b.putI32(h + 36, cellCount);
    b.putF64(h + 56, GetOx());
    b.putF64(h + 64, GetOy());
    b.putF64(h + 72, minZ);
    b.putF64(h + 80, endX);
    b.putF64(h + 88, endY);
    b.putF64(h + 96, maxZ);

    const std::size_t d = 208;
    // Block lengths count 4-byte words from the block's own start, including the length word; the
    // reader's walk relies on this to get from 8 to 208 over the header.
    b.putI32(d + 0, kAzDataFixedWords + cellCount);
    b.putI32(d + 4, kAzDataKey);
    b.putI32(d + 8, 0);
    b.putBytes(d + 12, "0100", 4);
    b.putI32(d + 16, 0);
    b.putI32(d + 20, 0);
    b.putI32(d + 24, cellCount);
    b.putI32(d + 28, ni);
    b.putI32(d + 32, nj);
    b.putI32(d + 36, 0);
    b.putBytes(d + 40, "2003010101010101", 16);
    b.putF64(d + 56, GetOx());
    b.putF64(d + 64, GetOy());
    b.putF64(d + 72, minZ);
    b.putF64(d + 80, endX);
    b.putF64(d + 88, endY);
    b.putF64(d + 96, maxZ);
    b.putF64(d + 120, GetOx());
    b.putF64(d + 128, GetOy());
    b.putF64(d + 136, minZ);
    b.putF64(d + 144, GetDx());
    b.putF64(d + 152, GetDy());
    std::size_t at = d + 160;
    for (int j = 0; j < nj; ++j)
        for (int i = 0; i < ni; ++i, at += 4)
            b.putF32(at, m_z[i][j]);
    b.putI32(at, 0);
    return saveBytes(f, b.data());
}

bool TPMZMap::ReadZMap(const char* path)
{
    if (ReadYsoZMap(path))
        return true;
    std::vector<unsigned char> bytes;
    if (!loadFile(path, "rb", bytes))
        return false;
    return ReadAzMapBytes(bytes.data(), bytes.size());
}

bool TPMZMap::ReadAzMapBytes(const unsigned char* data, std::size_t size)
{
    platform::ByteCursor in(data, size);
    if (!in.skip(8))
        return false;
    // Walk the blocks to the data block. A block is skipped by its length only when that moves
    // forward and stays inside the file, so no length can make the walk loop or run off the end.
    for (;;) {
        const std::size_t blockStart = in.offset();
        const std::int32_t words = in.i32();
        const std::int32_t key = in.i32();
        if (!in.ok() || words == 0)
            return false;
        // Tested before the length, so the data block's stated length is not used; the cell count
        // is checked against the remaining bytes instead.
        if (key == kAzDataKey)
            break;
        // A block holds at least its length and key. Negative lengths also stop here, which keeps
        // the unsigned conversion below meaningful.
        if (words < 2)
            return false;
        const std::uint64_t next = blockStart + static_cast<std::uint64_t>(words) * 4;
        if (next <= blockStart || next >= size || !in.seek(next))
            return false;
    }
    // Eight bytes of the block are already read, so this lands on ni at offset 28; the later skip
    // of 84 goes from 36 to the origin at 120.
    in.skip(20);
    const std::int32_t ni = in.i32();
    const std::int32_t nj = in.i32();
    in.skip(84);
    const double ox = in.f64();
    const double oy = in.f64();
    in.f64(); // lowest height, not needed
    const double dx = in.f64();
    const double dy = in.f64();
    if (!in.ok() || ni <= 0 || nj <= 0)
        return false;
    const std::uint64_t cells = static_cast<std::uint64_t>(ni) * static_cast<std::uint64_t>(nj);
    if (in.left() / 4 < cells)
        return false;
    if (!SetParam(TPMVec2D(ox, oy), dx, dy, ni, nj) || !AllocZMap())
        return false;
    // The cursor now stands 160 bytes into the block, where the heights begin.
    const unsigned char* heights = in.here();
    std::size_t k = 0;
    for (int j = 0; j < nj; ++j) {
        for (int i = 0; i < ni; ++i, ++k) {
            const float v = platform::loadFloat(heights + 4 * k);
            m_z[i][j] = isForeignEmpty(v) ? m_noZPos : v;
        }
    }
    return true;
}
