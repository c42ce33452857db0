// The binary stream that every persistent job object is written through: a file opened plain or
// gzip-compressed, with little-endian primitives that throw an integer-coded exception when the
// bytes cannot be moved. Reading always goes through the gzip reader, which passes a plain file
// through unchanged, so a reader never needs to know which form it was given.
#pragma once

#include "core/TAVCoreFileIOException.h"
#include "platform/Guid.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct gzFile_s;

/// One file at a time, used by one thread. Byte encoding: int32 as 4 bytes two's complement,
/// double as 8 bytes IEEE 754, text as int32 (byte count + 1) then the bytes and one 0 byte,
/// GUID as its 16-byte Windows layout, raw blocks as given. All little-endian, no padding.
class TAVCoreFileIO {
public:
    TAVCoreFileIO() = default;
    TAVCoreFileIO(const TAVCoreFileIO&) = delete;
    TAVCoreFileIO& operator=(const TAVCoreFileIO&) = delete;
    /// Closes whatever is still open; a failure to flush is not reported from here.
    virtual ~TAVCoreFileIO();

    /// Chooses the form of the next `OpenWrite`: true writes a gzip member at zlib's default
    /// level, false a plain file. Ignored when reading.
    void SetGzip(bool gzip) { isGzip = gzip; }
    [[nodiscard]] bool IsOpen() const { return isOpen; }
    [[nodiscard]] bool IsRead() const { return isRead; }
    [[nodiscard]] bool IsWrite() const { return isWrite; }
    /// The path given to the last successful open.
    [[nodiscard]] const std::string& GetFileName() const { return fileName; }

    /// Creates or truncates `path` for writing. Returns true; throws code 1 when the file cannot
    /// be created.
    virtual bool OpenWrite(const std::string& path);
    /// Writes into the file open for writing at `descriptor` (a new, empty file), which the
    /// stream closes from now on; `name` is what GetFileName reports. Returns true; throws code
    /// 1 when the descriptor cannot be taken over, and the caller keeps it.
    bool OpenWriteDescriptor(int descriptor, const std::string& name);
    /// Opens `path` for reading, plain or gzip. Returns true; throws code 2 when it cannot be
    /// opened.
    virtual bool OpenRead(const std::string& path);
    /// Closes the file (a compressed one gets its gzip trailer). Returns true. When the stream
    /// was written and its last bytes cannot be flushed, throws code 10: the file is incomplete.
    bool Close();

    /// The write primitives return false without writing when the stream is not open for
    /// writing, true when the bytes were written, and throw code 10 when the write fails.
    [[nodiscard]] bool WriteBytes(const void* block, std::size_t length);
    [[nodiscard]] bool WriteInt(std::int32_t value);
    [[nodiscard]] bool WriteDouble(double value);
    /// Writes the UTF-8 bytes of `text`; a text must not contain a 0 byte, since readers end it
    /// at the first one.
    [[nodiscard]] bool WriteString(const std::string& text);
    [[nodiscard]] bool WriteGUID(const platform::Guid& guid);

    /// Reads up to `length` bytes and stores how many came in `count`. True when at least one
    /// byte came, false when not open for reading or at the end of the stream; throws code 20 on
    /// any other failure (a damaged compressed stream).
    [[nodiscard]] bool ReadBytes(void* buffer, std::size_t length, int& count);
    /// True with the value; false when not open for reading or exactly at the end of the stream
    /// (`value` untouched); throws code 20 when the value is cut short or the stream is damaged.
    [[nodiscard]] bool ReadInt(std::int32_t& value);
    /// True with the value; false when not open for reading; throws code 20 on any short read,
    /// the end of the stream included.
    [[nodiscard]] bool ReadDouble(double& value);
    /// Reads a text written by `WriteString` and keeps the characters up to the first 0 byte,
    /// decoded as UTF-8 or else as CP932 (files of the Windows build). False when not open for
    /// reading; throws code 10 when the count is missing or not positive, or the bytes it
    /// announces do not all come. With `maxBytes`, a count above it throws code 10 as well,
    /// before anything is read.
    [[nodiscard]] bool ReadString(std::string& text);
    [[nodiscard]] bool ReadString(std::string& text, std::size_t maxBytes);
    /// True with the GUID; false when not open for reading; throws code 10 when the 16 bytes do
    /// not come.
    [[nodiscard]] bool ReadGUID(platform::Guid& guid);

private:
    /// Opens for writing through `openGzip` or `openPlain` (by `isGzip`); throws code 1 when
    /// the one called gives no stream.
    template <typename OpenGzip, typename OpenPlain>
    [[nodiscard]] bool openWrite(OpenGzip openGzip, OpenPlain openPlain, const std::string& name);
    [[nodiscard]] bool canWrite() const { return isOpen && isWrite; }
    [[nodiscard]] bool canRead() const { return isOpen && isRead; }
    /// Writes the whole block or throws code 10.
    void writeRaw(const void* block, std::size_t length);
    /// Reads until `length` bytes came or the stream ended; returns how many came. Throws
    /// `errorCode` when the compressed stream is damaged.
    std::size_t readRaw(void* buffer, std::size_t length, std::int32_t errorCode);
    /// Releases both handles; returns false when the final flush of a written file failed.
    bool closeHandles();

    std::string fileName;
    std::FILE* plainFile = nullptr;
    gzFile_s* gzipFile = nullptr;
    bool isOpen = false;
    bool isRead = false;
    bool isWrite = false;
    bool isGzip = false;
};
