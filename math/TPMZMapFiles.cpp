// The two height-map file formats: yso (1024-byte header, float heights, flag bytes) and az
// (signature "C21EII10" followed by keyed blocks). Both little-endian, written field by field.
#include "math/TPMZMap.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int kYsoHeaderSize = 1024;
constexpr int kAzHeaderKey = 36100;
constexpr int kAzDataKey = 16510;
constexpr int kAzDataFixedWords = 41;
constexpr float kForeignEmpty = -100000.0f;
constexpr char kAzSignature[] = "C21EII10";

// ---- little-endian output ------------------------------------------------------------------

void putU32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<unsigned char>(v >> (8 * k));
}
void putI32(std::vector<unsigned char>& b, std::size_t at, std::int32_t v) {
    putU32(b, at, static_cast<std::uint32_t>(v));
}
void putF32(std::vector<unsigned char>& b, std::size_t at, float v) {
    putU32(b, at, std::bit_cast<std::uint32_t>(v));
}
void putF64(std::vector<unsigned char>& b, std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k)
        b[at + k] = static_cast<unsigned char>(bits >> (8 * k));
}
void putText(std::vector<unsigned char>& b, std::size_t at, const char* text) {
    std::memcpy(b.data() + at, text, std::strlen(text));
}

// ---- little-endian input over a byte range -------------------------------------------------

// Reads fixed-width fields from a byte range; every read is checked against the bytes left and
// a failed read makes every later one fail too.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint64_t left() const { return m_ok ? m_size - m_pos : 0; }
    std::size_t pos() const { return m_pos; }
    bool ok() const { return m_ok; }
    bool seek(std::uint64_t to) {
        if (!m_ok || to > m_size)
            return m_ok = false;
        m_pos = static_cast<std::size_t>(to);
        return true;
    }
    bool skip(std::uint64_t n) { return seek(static_cast<std::uint64_t>(m_pos) + n); }
    std::uint32_t u32() {
        if (!m_ok || m_size - m_pos < 4) {
            m_ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<std::uint32_t>(m_data[m_pos + k]) << (8 * k);
        m_pos += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() {
        const std::uint64_t lo = u32();
        const std::uint64_t hi = u32();
        return std::bit_cast<double>(lo | (hi << 32));
    }
    const unsigned char* here() const { return m_data + m_pos; }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

float readF32At(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return std::bit_cast<float>(v);
}

bool isForeignEmpty(float v) { return static_cast<double>(v) + 100000.0 <= 1e-7; }

// Reads a whole file; false when it cannot be opened with `mode` or read.
bool loadFile(const char* path, const char* mode, std::vector<unsigned char>& bytes) {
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
        ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

bool saveBytes(std::FILE* f, const std::vector<unsigned char>& bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

} // namespace

bool TPMZMap::WriteYsoZMap(const char* path) const {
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
    std::vector<unsigned char> b(kYsoHeaderSize + cells * 5, 0);
    double minZ, maxZ;
    GetMinMaxZ(minZ, maxZ);
    putI32(b, 0, 3000);
    putI32(b, 4, kYsoHeaderSize);
    putI32(b, 8, ni);
    putI32(b, 12, nj);
    putF32(b, 16, static_cast<float>(GetDx()));
    putF32(b, 20, static_cast<float>(GetDy()));
    putF32(b, 24, static_cast<float>(GetOx()));
    putF32(b, 28, static_cast<float>(GetOy()));
    putF32(b, 32, static_cast<float>(minZ));
    putF32(b, 36, static_cast<float>(minZ));
    putF32(b, 40, static_cast<float>(maxZ));
    putI32(b, 44, 0);
    putI32(b, 48, 0);
    putI32(b, 52, 1);
    std::memset(b.data() + 64, 0x0A, 192);
    putI32(b, 512, 35);
    putI32(b, 516, 45);
    putI32(b, 520, 50);
    putI32(b, 524, 30);

    std::size_t at = kYsoHeaderSize;
    std::size_t flagAt = kYsoHeaderSize + cells * 4;
    for (int j = 0; j < nj; ++j) {
        for (int i = 0; i < ni; ++i) {
            float h = m_z[i][j];
            if (IsNoZPos(h))
                h = (m_flag != nullptr && m_flag[i][j] == 0) ? m_viewZ : kForeignEmpty;
            putF32(b, at, h);
            at += 4;
            b[flagAt++] = m_flag != nullptr ? m_flag[i][j] : 2;
        }
    }
    return saveBytes(f, b);
}

bool TPMZMap::ReadYsoZMap(const char* path) {
    // The stock file is opened for update: a file that may not be written is not read.
    std::vector<unsigned char> bytes;
    if (!loadFile(path, "r+b", bytes))
        return false;
    return ReadYsoZMapBytes(bytes.data(), bytes.size());
}

bool TPMZMap::ReadYsoZMapBytes(const unsigned char* data, std::size_t size) {
    Cursor in(data, size);
    if (!in.skip(4))
        return false;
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
            float v = readF32At(heights + 4 * k);
            if (isForeignEmpty(v))
                v = m_noZPos;
            m_z[i][j] = v;
            if (v < least)
                least = v;
        }
    }
    m_viewZ = least;
    k = 0;
    for (int j = 0; j < nj; ++j)
        for (int i = 0; i < ni; ++i, ++k)
            if (flags[k] == 0)
                m_z[i][j] = m_noZPos;
    return true;
}

bool TPMZMap::WriteAzMap(const char* path) const {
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

    std::vector<unsigned char> b(8 + 200 + 4 * (kAzDataFixedWords + cells), 0);
    std::memcpy(b.data(), kAzSignature, 8);

    const std::size_t h = 8;
    putI32(b, h + 0, 50);
    putI32(b, h + 4, kAzHeaderKey);
    putI32(b, h + 8, 0);
    putText(b, h + 12, "0100");
    putI32(b, h + 32, 0);
    putI32(b, h + 36, cellCount);
    putF64(b, h + 56, GetOx());
    putF64(b, h + 64, GetOy());
    putF64(b, h + 72, minZ);
    putF64(b, h + 80, endX);
    putF64(b, h + 88, endY);
    putF64(b, h + 96, maxZ);

    const std::size_t d = 208;
    putI32(b, d + 0, kAzDataFixedWords + cellCount);
    putI32(b, d + 4, kAzDataKey);
    putI32(b, d + 8, 0);
    putText(b, d + 12, "0100");
    putI32(b, d + 16, 0);
    putI32(b, d + 20, 0);
    putI32(b, d + 24, cellCount);
    putI32(b, d + 28, ni);
    putI32(b, d + 32, nj);
    putI32(b, d + 36, 0);
    putText(b, d + 40, "2003010101010101");
    putF64(b, d + 56, GetOx());
    putF64(b, d + 64, GetOy());
    putF64(b, d + 72, minZ);
    putF64(b, d + 80, endX);
    putF64(b, d + 88, endY);
    putF64(b, d + 96, maxZ);
    putF64(b, d + 120, GetOx());
    putF64(b, d + 128, GetOy());
    putF64(b, d + 136, minZ);
    putF64(b, d + 144, GetDx());
    putF64(b, d + 152, GetDy());
    std::size_t at = d + 160;
    for (int j = 0; j < nj; ++j)
        for (int i = 0; i < ni; ++i, at += 4)
            putF32(b, at, m_z[i][j]);
    putI32(b, at, 0);
    return saveBytes(f, b);
}

bool TPMZMap::ReadZMap(const char* path) {
    if (ReadYsoZMap(path))
        return true;
    std::vector<unsigned char> bytes;
    if (!loadFile(path, "rb", bytes))
        return false;
    return ReadAzMapBytes(bytes.data(), bytes.size());
}

bool TPMZMap::ReadAzMapBytes(const unsigned char* data, std::size_t size) {
    Cursor in(data, size);
    if (!in.skip(8))
        return false;
    // Walk the blocks to the data block. A block is skipped by its length only when that moves
    // forward and stays inside the file, so no length can make the walk loop or run off the end.
    for (;;) {
        const std::size_t blockStart = in.pos();
        const std::int32_t words = in.i32();
        const std::int32_t key = in.i32();
        if (!in.ok() || words == 0)
            return false;
        if (key == kAzDataKey)
            break;
        if (words < 2)
            return false;
        const std::uint64_t next = blockStart + static_cast<std::uint64_t>(words) * 4;
        if (next <= blockStart || next >= size || !in.seek(next))
            return false;
    }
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
    const unsigned char* heights = in.here();
    std::size_t k = 0;
    for (int j = 0; j < nj; ++j) {
        for (int i = 0; i < ni; ++i, ++k) {
            const float v = readF32At(heights + 4 * k);
            m_z[i][j] = isForeignEmpty(v) ? m_noZPos : v;
        }
    }
    return true;
}
