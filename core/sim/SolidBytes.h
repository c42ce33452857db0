// Little-endian byte cursor and writer shared by the grid-solid file readers and writers. The
// reader keeps a sticky failure: once a read runs past the end every later read fails too.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace sim_detail {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] std::size_t left() const { return ok_ ? size_ - pos_ : 0; }
    [[nodiscard]] std::size_t offset() const { return pos_; }

    bool bytes(void* out, std::size_t n) {
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            return false;
        }
        if (n != 0) std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    std::int32_t i32() {
        std::uint8_t b[4] = {};
        bytes(b, 4);
        return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                         std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    }
    std::int16_t i16() {
        std::uint8_t b[2] = {};
        bytes(b, 2);
        return static_cast<std::int16_t>(std::uint16_t(b[0] | b[1] << 8));
    }
    float f32() {
        const std::uint32_t u = static_cast<std::uint32_t>(i32());
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    /// n floats into out (a little-endian host copies in one block).
    bool floats(float* out, std::size_t n) {
        if (!ok_ || n > (size_ - pos_) / 4) {
            ok_ = false;
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) out[i] = f32();
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        buf_.insert(buf_.end(), b, b + n);
    }
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        const std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16),
                                   std::uint8_t(u >> 24)};
        bytes(b, 4);
    }
    void i16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        const std::uint8_t b[2] = {std::uint8_t(u), std::uint8_t(u >> 8)};
        bytes(b, 2);
    }
    void f32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        i32(static_cast<std::int32_t>(u));
    }
    void f64(double d) {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        i32(static_cast<std::int32_t>(u & 0xFFFFFFFFu));
        i32(static_cast<std::int32_t>(u >> 32));
    }
    void reserve(std::size_t n) { buf_.reserve(n); }
    [[nodiscard]] const std::vector<std::uint8_t>& data() const { return buf_; }

private:
    std::vector<std::uint8_t> buf_;
};

/// The whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out);
/// Writes the bytes under a temporary name beside `path` and renames it into place, so a failed
/// write never leaves a half-written file under the final name.
bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace sim_detail
