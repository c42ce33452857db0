// A little-endian writer into a growing byte buffer, the counterpart of ByteCursor: fields are
// appended at the end, or put at a fixed offset of a buffer that already holds them (formats
// with a fixed-size header laid out by offset).
#pragma once

#include "platform/Check.h"
#include "platform/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

class ByteWriter {
public:
    ByteWriter() = default;
    /// Starts with `size` zero bytes, for fields put at offsets.
    explicit ByteWriter(std::size_t size) : bytes_(size, 0) { }

    /// Appends one field at the end.
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v) { storeU16(grow(2), v); }
    void i16(std::int16_t v) { storeI16(grow(2), v); }
    void u32(std::uint32_t v) { storeU32(grow(4), v); }
    void i32(std::int32_t v) { storeI32(grow(4), v); }
    void f32(float v) { storeFloat(grow(4), v); }
    void f64(double v) { storeDouble(grow(8), v); }
    void bytes(const void* data, std::size_t n)
    {
        if (n != 0)
            std::memcpy(grow(n), data, n);
    }
    void zeros(std::size_t n) { bytes_.resize(bytes_.size() + n, 0); }

    /// Overwrites the field at offset `at`, which must lie wholly inside the buffer.
    void putU8(std::size_t at, std::uint8_t v) { *slot(at, 1) = v; }
    void putI32(std::size_t at, std::int32_t v) { storeI32(slot(at, 4), v); }
    void putF32(std::size_t at, float v) { storeFloat(slot(at, 4), v); }
    void putF64(std::size_t at, double v) { storeDouble(slot(at, 8), v); }
    void putBytes(std::size_t at, const void* data, std::size_t n)
    {
        if (n != 0)
            std::memcpy(slot(at, n), data, n);
    }
    /// Sets `n` bytes from offset `at` to `value`.
    void fill(std::size_t at, std::uint8_t value, std::size_t n)
    {
        if (n != 0)
            std::memset(slot(at, n), value, n);
    }

    void reserve(std::size_t n) { bytes_.reserve(n); }
    [[nodiscard]] std::size_t size() const { return bytes_.size(); }
    [[nodiscard]] const std::vector<std::uint8_t>& data() const { return bytes_; }
    /// Hands the buffer over and leaves the writer empty.
    [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::uint8_t* grow(std::size_t n)
    {
        bytes_.resize(bytes_.size() + n);
        return bytes_.data() + bytes_.size() - n;
    }
    std::uint8_t* slot(std::size_t at, std::size_t n)
    {
        CARVONA_CHECK(at <= bytes_.size() && n <= bytes_.size() - at,
                      "ByteWriter: field put past the end of the buffer");
        return bytes_.data() + at;
    }

    std::vector<std::uint8_t> bytes_;
};

} // namespace platform
