// A little-endian writer into a growing byte buffer, the counterpart of ByteCursor: fields are
// appended at the end, or put at a fixed offset of a buffer that already holds them (formats
// with a fixed-size header laid out by offset). The buffer grows ahead of the fields, so a
// writer of many small fields (a path file's moves) appends each at the cost of a store.
#pragma once

#include "platform/Check.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace platform {

/// The little-endian fields appended at the end of a buffer: `Buffer` gives room for `n` more
/// bytes with `grow(n)` (and befriends this class), so a growing writer and a record of fixed
/// room write their fields the same way.
template <class Buffer> class ByteAppender {
public:
    /// Appends one field at the end.
    void u8(std::uint8_t v) { *grow(1) = v; }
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
    void zeros(std::size_t n)
    {
        if (n != 0)
            std::memset(grow(n), 0, n);
    }

protected:
    ByteAppender() = default;

private:
    std::uint8_t* grow(std::size_t n) { return static_cast<Buffer*>(this)->grow(n); }
};

class ByteWriter : public ByteAppender<ByteWriter> {
public:
    ByteWriter() = default;
    /// Starts with `size` zero bytes, for fields put at offsets.
    explicit ByteWriter(std::size_t size) : bytes_(size, 0), size_(size) { }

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

    /// Makes room for `n` bytes in all, so that appending up to there allocates nothing more.
    void reserve(std::size_t n)
    {
        if (n > bytes_.size())
            bytes_.resize(n);
    }
    [[nodiscard]] std::size_t size() const { return size_; }
    /// The bytes written, as a vector of exactly that size.
    [[nodiscard]] const std::vector<std::uint8_t>& data() const
    {
        bytes_.resize(size_);
        return bytes_;
    }
    /// The bytes written, without trimming the room kept for more: for writers that hand the
    /// buffer to a file piece by piece and then `clear` it.
    [[nodiscard]] std::span<const std::uint8_t> written() const { return {bytes_.data(), size_}; }
    /// Forgets what was written and keeps the room for the next piece.
    void clear() { size_ = 0; }
    /// Hands the buffer over and leaves the writer empty.
    [[nodiscard]] std::vector<std::uint8_t> take()
    {
        bytes_.resize(size_);
        size_ = 0;
        return std::move(bytes_);
    }

private:
    friend class ByteAppender<ByteWriter>;

    // Appending is a pointer bump into room made ahead: a field costs a store, not a resize of
    // the vector (which sets its new bytes and checks its capacity on every call).
    std::uint8_t* grow(std::size_t n)
    {
        if (n > bytes_.size() - size_)
            makeRoom(n);
        std::uint8_t* at = bytes_.data() + size_;
        size_ += n;
        return at;
    }
    void makeRoom(std::size_t n)
    {
        constexpr std::size_t kFirstRoom = 256;
        bytes_.resize(std::max({2 * bytes_.size(), size_ + n, kFirstRoom}));
    }
    std::uint8_t* slot(std::size_t at, std::size_t n)
    {
        CARVONA_CHECK(at <= size_ && n <= size_ - at, "ByteWriter: field put past the end of the buffer");
        return bytes_.data() + at;
    }

    // Holds the bytes written (the first size_) and the room made for more; `data` trims it.
    mutable std::vector<std::uint8_t> bytes_;
    std::size_t size_ = 0;
};

} // namespace platform
