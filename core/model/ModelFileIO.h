// Private to the model and post-processor writers and readers: a buffered byte source over a
// file that never reads past its end, little-endian field helpers, and an output file that
// appears under its final name only when it was written completely.
#pragma once

#include <cstdint>
#include <cstring>
#include <bit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ReplaceFile.h"

namespace tavmodel {

/// Reads a file in large blocks. `take(n)` hands out n contiguous bytes or null when fewer than
/// n are left (and then everything after it fails too: the error is sticky).
class ByteSource {
public:
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

    /// False when the file cannot be opened. `blockBytes` (at least 1) is the most read at a
    /// time and the most `take` and `takeUnits` hand out; a reader that wants only a header
    /// asks for a small block and reads no more of the file than that.
    [[nodiscard]] bool open(const char* path, std::size_t blockBytes = kBlockBytes);
    /// Bytes not yet handed out (from the size the file had when opened).
    [[nodiscard]] std::uint64_t bytesLeft() const { return fileLeft_ + (end_ - pos_); }
    /// n contiguous bytes (n <= the block size), or null at the end of the file.
    [[nodiscard]] const std::uint8_t* take(std::size_t n);
    /// As many whole units of `unitBytes` as are at hand, at least one and at most `maxUnits`
    /// (whose bytes must fit the block size); null, with `units` 0, when not one whole unit is
    /// left.
    [[nodiscard]] const std::uint8_t* takeUnits(std::size_t unitBytes, std::size_t maxUnits, std::size_t& units);
    /// Skips n bytes; false when fewer are left.
    [[nodiscard]] bool skip(std::uint64_t n);
    [[nodiscard]] bool readInt32(std::int32_t& v);

private:
    bool refill(std::size_t need);

    std::ifstream in_;
    std::unique_ptr<std::uint8_t[]> buffer_; // read into before it is read from: not zeroed
    std::size_t blockBytes_ = 0;
    std::size_t capacity_ = 0; // the block, or the whole file when that is smaller
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t fileLeft_ = 0;
    bool failed_ = false;
};

inline std::uint32_t loadU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint64_t loadU64(const std::uint8_t* p)
{
    return std::uint64_t(loadU32(p)) | std::uint64_t(loadU32(p + 4)) << 32;
}
inline float loadFloat(const std::uint8_t* p)
{
    return std::bit_cast<float>(loadU32(p));
}
inline double loadDouble(const std::uint8_t* p)
{
    return std::bit_cast<double>(loadU64(p));
}

inline void storeU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void storeU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void storeU64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void storeFloat(std::uint8_t* p, float v)
{
    storeU32(p, std::bit_cast<std::uint32_t>(v));
}
inline void storeDouble(std::uint8_t* p, double v)
{
    storeU64(p, std::bit_cast<std::uint64_t>(v));
}

/// Writes beside the final name, in a temporary file of its own (platform::FileReplacement), and
/// renames into place on `commit`; without a successful commit the partial file is removed, so a
/// reader never finds a half-written file under the final name. Output is gathered in a block
/// buffer.
class ReplacingFile {
public:
    static constexpr std::size_t kFlushBytes = std::size_t(1) << 20;
    /// What the temporary file's name adds to the final name (before the run's own number).
    static constexpr const char* kTemporarySuffix = ".~writing";

    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    /// Creates the temporary file beside `path`; false when it cannot be created or `path`
    /// names something other than a regular file (a device, a FIFO, a folder).
    [[nodiscard]] bool open(const char* path);
    /// Room for n more bytes at the end of the buffer; write them and call `commitBytes(n)`.
    std::uint8_t* reserve(std::size_t n);
    void commitBytes(std::size_t n)
    {
        used_ += n;
        maybeFlush();
    }
    void append(std::string_view bytes);
    /// Flushes, closes and renames into place; false (and nothing under the final name
    /// changed) when any write, the close or the rename failed.
    [[nodiscard]] bool commit();
    /// The text buffer for writers that format in place (append, then call `maybeFlush`).
    void maybeFlush()
    {
        if (used_ >= kFlushBytes)
            flush();
    }

private:
    void flush();
    void discard();

    platform::FileReplacement out_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    bool open_ = false;
    bool failed_ = false;
};

} // namespace tavmodel
