// The object file over zlib's gzip streams.
#include "kernel/model/PrFile.h"

#include "platform/LittleEndian.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace {

// Positions in the file are int32: a longer inflated stream cannot be addressed.
constexpr std::size_t kMaxStreamBytes = std::numeric_limits<std::int32_t>::max();
constexpr unsigned kInflateBlock = 1u << 20;
constexpr std::size_t kWriteBuffer = 1u << 18;
constexpr const char* kTemporarySuffix = ".kqsave";

gzFile asGz(void* p)
{
    return static_cast<gzFile>(p);
}

// The inflated size a gzip file announces in its last four bytes (modulo 2^32), as a hint for
// the buffer only: 0 when the file is too short, and never more than deflate can expand the
// file's bytes to.
std::size_t inflatedSizeHint(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < 18 || !in.seekg(size - 4))
        return 0;
    std::uint8_t tail[4];
    if (!in.read(reinterpret_cast<char*>(tail), 4))
        return 0;
    const std::uint64_t announced = platform::loadU32(tail);
    const std::uint64_t most = std::min<std::uint64_t>(static_cast<std::uint64_t>(size) * 1032, kMaxStreamBytes);
    return static_cast<std::size_t>(std::min(announced, most));
}

} // namespace

PrFile::PrFile(const char* path) : path_(path ? path : "") { }

PrFile::PrFile() = default;

PrFile::PrFile(std::vector<std::uint8_t> stream) : open_(true), stream_(std::move(stream))
{
    if (stream_.size() > kMaxStreamBytes)
        stream_.resize(kMaxStreamBytes);
}

PrFile::~PrFile()
{
    if (open_ && !readMode_ && gz_ && std::uncaught_exceptions() > exceptionsAtOpen_)
        status_ = 0; // the save was cut short: close() drops the temporary file
    close();
}

int PrFile::open(bool read)
{
    readMode_ = read;
    status_ = 1;
    if (open_)
        return 0;
    stream_.clear();
    position_ = 0;
    written_ = 0;
    ranShort_ = false;
    damaged_ = false;
    if (read) {
        gzFile gz = gzopen(path_.c_str(), "rb");
        if (!gz) {
            status_ = 0;
            return status_;
        }
        // One byte beyond the announced size lets the read that meets the end fit as well.
        stream_.reserve(inflatedSizeHint(path_) + 1);
        // A damaged or truncated stream keeps what inflated before the damage: the loader
        // then stops at its end, as it would at the end of a short file.
        for (;;) {
            const std::size_t at = stream_.size();
            const std::size_t spare = stream_.capacity() > at ? stream_.capacity() - at : kInflateBlock;
            const std::size_t room = std::min({spare, std::size_t{kInflateBlock}, kMaxStreamBytes - at});
            if (room == 0)
                break;
            stream_.resize(at + room);
            const int got = gzread(gz, stream_.data() + at, static_cast<unsigned>(room));
            stream_.resize(at + static_cast<std::size_t>(std::max(got, 0)));
            if (got < 0)
                damaged_ = true;
            if (got <= 0)
                break;
        }
        if (gzclose(gz) != Z_OK)
            damaged_ = true;
        ranShort_ = damaged_;
        open_ = true;
        return status_;
    }
    // A name that holds a device or a FIFO is never written or replaced (the check of create).
    // The file is written under a name of this run's own beside it, which a later save removes
    // should this one be killed.
    saving_ = std::make_unique<platform::FileReplacement>();
    gzFile gz = saving_->create(path_, kTemporarySuffix) ? gzdopen(saving_->descriptor(), "wb") : nullptr;
    if (!gz) {
        saving_.reset();
        status_ = 0;
        return status_;
    }
    // zlib closes the descriptor with the stream.
    (void)saving_->releaseDescriptor();
    gz_ = gz;
    open_ = true;
    exceptionsAtOpen_ = std::uncaught_exceptions();
    return status_;
}

bool PrFile::flush()
{
    if (stream_.empty())
        return true;
    const bool ok =
        gzwrite(asGz(gz_), stream_.data(), static_cast<unsigned>(stream_.size())) == static_cast<int>(stream_.size());
    written_ += static_cast<std::int64_t>(stream_.size());
    stream_.clear();
    if (!ok)
        status_ = 0;
    return ok;
}

int PrFile::close()
{
    if (!open_)
        return 1;
    open_ = false;
    if (readMode_ || !gz_) {
        stream_.clear();
        stream_.shrink_to_fit();
        position_ = 0;
        return 1;
    }
    bool ok = flush();
    ok = gzclose(asGz(gz_)) == Z_OK && ok;
    gz_ = nullptr;
    // A failed write never replaces what stands under the final name.
    const std::unique_ptr<platform::FileReplacement> saving = std::move(saving_);
    if (ok && status_ == 1 && saving && saving->commit())
        return 1;
    if (saving)
        saving->discard();
    return 0;
}

int PrFile::seek(int offset, int whence)
{
    if (!open_ || (whence != 0 && whence != 1))
        return 0;
    const std::int64_t base = whence == 0 ? 0 : tell();
    const std::int64_t target = base + offset;
    if (readMode_) {
        if (target < 0 || target > static_cast<std::int64_t>(stream_.size()))
            return 0;
        position_ = static_cast<std::size_t>(target);
        return 1;
    }
    if (target < tell())
        return 0;
    stream_.resize(stream_.size() + static_cast<std::size_t>(target - tell()), 0);
    return 1;
}

int PrFile::tell() const
{
    if (!open_)
        return -1;
    if (readMode_)
        return static_cast<int>(position_);
    return static_cast<int>(written_ + static_cast<std::int64_t>(stream_.size()));
}

std::int64_t PrFile::left() const
{
    if (!open_ || !readMode_)
        return 0;
    return static_cast<std::int64_t>(stream_.size() - position_);
}

void PrFile::skip(std::int64_t count)
{
    if (count <= 0 || !open_ || !readMode_)
        return;
    if (count > left())
        ranShort_ = true;
    position_ += static_cast<std::size_t>(std::min(count, left()));
}

int PrFile::read(int count, void* destination)
{
    if (!open_ || !readMode_ || count <= 0)
        return 0;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, left()));
    if (n < static_cast<std::size_t>(count))
        ranShort_ = true;
    if (n != 0)
        std::memcpy(destination, stream_.data() + position_, n);
    position_ += n;
    return static_cast<int>(n);
}

bool PrFile::readInt(std::int32_t& value)
{
    if (left() < 4) {
        ranShort_ = ranShort_ || open_;
        return false;
    }
    value = platform::loadI32(stream_.data() + position_);
    position_ += 4;
    return true;
}

bool PrFile::readDouble(double& value)
{
    if (left() < 8) {
        ranShort_ = ranShort_ || open_;
        return false;
    }
    value = platform::loadDouble(stream_.data() + position_);
    position_ += 8;
    return true;
}

int PrFile::write(int count, const void* source)
{
    if (!open_ || readMode_ || count < 0 || status_ == 0)
        return 0;
    if (count == 0)
        return 1;
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    stream_.insert(stream_.end(), bytes, bytes + count);
    if (stream_.size() >= kWriteBuffer && !flush())
        return 0;
    return count;
}

int PrFile::writeInt(std::int32_t value)
{
    std::uint8_t bytes[4];
    platform::storeI32(bytes, value);
    return write(4, bytes) == 4 ? 4 : 0;
}

int PrFile::writeDouble(double value)
{
    std::uint8_t bytes[8];
    platform::storeDouble(bytes, value);
    return write(8, bytes) == 8 ? 8 : 0;
}

int PrFile::writeChunk(int id, int length, const void* payload)
{
    if (!writeInt(id) || !writeInt(length))
        return 0;
    return write(length, payload) != 0 ? 1 : 0;
}

int PrFile::readMagic()
{
    std::int32_t magic = 0;
    if (open_) {
        if (readMode_ && stream_.size() >= 4)
            magic = platform::loadI32(stream_.data());
        return magic;
    }
    if (open(true) == 1 && !readInt(magic))
        magic = 0;
    close();
    return magic;
}

int PrFile::readPartVersion()
{
    if (!open_ || !readMode_ || stream_.size() < 20)
        return 0;
    return platform::loadI32(stream_.data() + 16);
}
