// Bounds-checked little-endian reads over a byte range.
#include "platform/ByteCursor.h"

#include "platform/LittleEndian.h"

#include <cstring>

namespace platform {

// `to` may equal size_, which leaves nothing to read. A seek after a failure fails too and does
// not revive the cursor.
bool ByteCursor::seek(std::uint64_t to)
{
    if (!ok_ || to > size_)
        return ok_ = false;
    pos_ = static_cast<std::size_t>(to);
    return true;
}

bool ByteCursor::skip(std::uint64_t n)
{
    // pos_ <= size_, so comparing with what is left cannot overflow.
    if (!ok_ || n > size_ - pos_)
        return ok_ = false;
    pos_ += static_cast<std::size_t>(n);
    return true;
}

const std::uint8_t* ByteCursor::consume(std::size_t n)
{
    if (!ok_ || n > size_ - pos_) {
        ok_ = false;
        return nullptr;
    }
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

std::uint8_t ByteCursor::u8()
{
    const std::uint8_t* p = consume(1);
    // A stored 0 and a failed read look alike here; only ok() tells them apart.
    return p != nullptr ? *p : 0;
}

std::uint16_t ByteCursor::u16()
{
    const std::uint8_t* p = consume(2);
    return p != nullptr ? loadU16(p) : 0;
}

std::uint32_t ByteCursor::u32()
{
    const std::uint8_t* p = consume(4);
    return p != nullptr ? loadU32(p) : 0;
}

float ByteCursor::f32()
{
    const std::uint8_t* p = consume(4);
    return p != nullptr ? loadFloat(p) : 0.0f;
}

double ByteCursor::f64()
{
    const std::uint8_t* p = consume(8);
    return p != nullptr ? loadDouble(p) : 0.0;
}

bool ByteCursor::bytes(void* out, std::size_t n)
{
    const std::uint8_t* p = consume(n);
    if (p == nullptr)
        return false;
    // memcpy must not be given a null pointer, not even for 0 bytes, and `out` may be null then.
    if (n != 0)
        std::memcpy(out, p, n);
    return true;
}

bool ByteCursor::floats(float* out, std::size_t n)
{
    // Dividing the bytes left, rather than multiplying n by 4, cannot overflow: with 10 left, 10 /
    // 4 = 2 floats fit and 3 are refused.
    if (!ok_ || n > (size_ - pos_) / 4)
        return ok_ = false;
    for (std::size_t i = 0; i < n; ++i, pos_ += 4)
        out[i] = loadFloat(data_ + pos_);
    return true;
}

ByteCursor ByteCursor::take(std::size_t n)
{
    const std::uint8_t* p = consume(n);
    if (p == nullptr) {
        ByteCursor failed(nullptr, 0);
        failed.ok_ = false;
        return failed;
    }
    // The new cursor shares the bytes, without a copy, and counts from 0: take(16) at offset 8
    // leaves this one at 24. A later failure in the new one does not touch this one.
    return ByteCursor(p, n);
}

} // namespace platform
