// Buffered byte source and replacing output file of the model readers and writers.
#include "core/model/ModelFileIO.h"

#include <algorithm>
#include <system_error>

namespace tavmodel {

// Reads a file through one block buffer, and gathers output in another until commit renames the
// finished file into place. On the reading side take, takeUnits and skip consume the bytes between
// pos_ and end_, refill tops the buffer up, and fileLeft_ counts what the stream still holds, so
// no read asks for more than the size found at open. On the writing side reserve and commitBytes
// fill a buffer that flush hands on; a failed write is only remembered and surfaces in commit.
bool ByteSource::open(const char* path, std::size_t blockBytes)
{
    if (blockBytes == 0)
        return false;
    in_.open(path, std::ios::binary);
    if (!in_)
        return false;
    in_.seekg(0, std::ios::end);
    const std::streamoff size = in_.tellg();
    in_.seekg(0, std::ios::beg);
    if (size < 0 || !in_)
        return false;
    fileLeft_ = static_cast<std::uint64_t>(size);
    // A small file needs no more than its own size.
    blockBytes_ = blockBytes;
    capacity_ = static_cast<std::size_t>(std::min<std::uint64_t>(fileLeft_, blockBytes));
    buffer_.reset(new std::uint8_t[capacity_]);
    pos_ = end_ = 0;
    return true;
}

// With capacity 100, pos_ 90 and end_ 100, ten unread bytes move to the front and up to 90 new
// ones are read behind them, which keeps a request contiguous. Pointers handed out earlier no
// longer show the same bytes afterwards.
bool ByteSource::refill(std::size_t need)
{
    // Move what is left to the front, then read as much as fits.
    const std::size_t kept = end_ - pos_;
    if (kept > 0 && pos_ > 0)
        std::memmove(buffer_.get(), buffer_.get() + pos_, kept);
    pos_ = 0;
    end_ = kept;
    const std::size_t room = capacity_ - end_;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, fileLeft_));
    if (want > 0) {
        in_.read(reinterpret_cast<char*>(buffer_.get() + end_), static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in_.gcount());
        end_ += got;
        fileLeft_ -= got;
        if (got < want)
            fileLeft_ = 0; // the file shrank under us: what was read is all there is
    }
    return end_ >= need;
}

const std::uint8_t* ByteSource::take(std::size_t n)
{
    // A request larger than a block is refused without setting failed_, so smaller requests can
    // still succeed.
    if (failed_ || n > blockBytes_)
        return nullptr;
    if (end_ - pos_ < n && !refill(n)) {
        failed_ = true;
        return nullptr;
    }
    const std::uint8_t* p = buffer_.get() + pos_;
    pos_ += n;
    return p;
}

const std::uint8_t* ByteSource::takeUnits(std::size_t unitBytes, std::size_t maxUnits, std::size_t& units)
{
    units = 0;
    if (failed_ || unitBytes == 0 || unitBytes * maxUnits > blockBytes_)
        return nullptr;
    if (end_ - pos_ < unitBytes * maxUnits && fileLeft_ > 0)
        refill(unitBytes * maxUnits);
    // Only whole units count: 10 bytes at hand with 4-byte units give 2, and the other 2 bytes
    // stay buffered.
    units = std::min((end_ - pos_) / unitBytes, maxUnits);
    if (units == 0) {
        failed_ = true;
        return nullptr;
    }
    const std::uint8_t* p = buffer_.get() + pos_;
    pos_ += units * unitBytes;
    return p;
}

bool ByteSource::skip(std::uint64_t n)
{
    if (failed_ || n > bytesLeft()) {
        failed_ = true;
        return false;
    }
    const std::uint64_t inBuffer = end_ - pos_;
    if (n <= inBuffer) {
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    // The stream already stands behind the buffered bytes, so only the rest is sought: with 30
    // bytes buffered, skipping 100 moves it by 70.
    n -= inBuffer;
    pos_ = end_ = 0;
    in_.seekg(static_cast<std::streamoff>(n), std::ios::cur);
    fileLeft_ -= n;
    return static_cast<bool>(in_);
}

bool ByteSource::readInt32(std::int32_t& v)
{
    const std::uint8_t* p = take(4);
    if (p == nullptr)
        return false;
    v = static_cast<std::int32_t>(loadU32(p));
    return true;
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::open(const char* path)
{
    discard();
    failed_ = false;
    used_ = 0;
    if (!out_.create(path, kTemporarySuffix))
        return false;
    open_ = true;
    buffer_.resize(kFlushBytes + (std::size_t(1) << 16));
    return true;
}

std::uint8_t* ReplacingFile::reserve(std::size_t n)
{
    // Growing may move the buffer, so a pointer from an earlier reserve must not be kept.
    if (buffer_.size() < used_ + n)
        buffer_.resize(used_ + n);
    return buffer_.data() + used_;
}

void ReplacingFile::append(std::string_view bytes)
{
    std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
    commitBytes(bytes.size());
}

void ReplacingFile::flush()
{
    // After one failed write nothing more is written, yet used_ is still reset so the buffer stops
    // growing.
    if (used_ > 0 && !failed_ && !out_.write(buffer_.data(), used_))
        failed_ = true;
    used_ = 0;
}

bool ReplacingFile::commit()
{
    if (!open_)
        return false;
    flush();
    open_ = false;
    if (failed_) {
        out_.discard();
        return false;
    }
    return out_.commit();
}

void ReplacingFile::discard()
{
    if (!open_)
        return;
    out_.discard();
    open_ = false;
}

} // namespace tavmodel
