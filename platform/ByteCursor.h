// A little-endian reader over one byte range with a sticky error, for every binary file and block
// the system reads field by field: each read is checked against the bytes left, and once one fails
// every later one fails too, so a reader may read a whole record and check ok() once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ByteCursor {
public:
    /// Reads `size` bytes from `data` (which may be null when `size` is 0).
    ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }

    /// False once any read, seek or skip has failed.
    [[nodiscard]] bool ok() const { return ok_; }
    /// Where the next read starts. A failed operation leaves it where it was.
    [[nodiscard]] std::size_t offset() const { return pos_; }
    /// Bytes not yet read; 0 once the cursor has failed.
    [[nodiscard]] std::size_t left() const { return ok_ ? size_ - pos_ : 0; }
    /// The byte at offset(); valid for left() bytes.
    [[nodiscard]] const std::uint8_t* here() const { return data_ + pos_; }

    /// Moves to offset `to`; fails when it lies past the end.
    bool seek(std::uint64_t to);
    /// Moves `n` bytes on; fails when fewer are left.
    bool skip(std::uint64_t n);

    /// One field; 0 when it does not fit in what is left (and the cursor fails).
    std::uint8_t u8();
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32();
    double f64();

    /// Copies `n` bytes to `out`; false (and `out` untouched) when fewer are left.
    bool bytes(void* out, std::size_t n);
    /// Reads `n` floats into `out`; false (and `out` untouched) when fewer are left.
    bool floats(float* out, std::size_t n);
    /// The next `n` bytes as a cursor of their own, and moves past them. When fewer are left, this
    /// cursor fails and the one returned is empty and failed.
    ByteCursor take(std::size_t n);

private:
    // The next `n` bytes and moves past them, or null (and the cursor fails) when fewer are left.
    const std::uint8_t* consume(std::size_t n);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace platform
