// The kernel object file: one gzip stream of little-endian int32 and double fields. Reading
// inflates the whole stream once, so every length taken from the file is checked against the
// bytes really left and seeking back costs nothing. Writing streams into a file beside the
// target, renamed into place only when everything was written and closed.
#pragma once

#include "kernel/KqExport.h"
#include "platform/ReplaceFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KQ_EXPORT PrFile {
public:
    /// A closed file for `path` (copied; null is taken as the empty path).
    explicit PrFile(const char* path);
    PrFile();
    /// A file already open for reading over an inflated stream held in memory (tests, and
    /// the fuzzing of the loader).
    explicit PrFile(std::vector<std::uint8_t> stream);
    /// Closes the file. A file being written is closed into place only when it is not
    /// unwound by an exception that began after it was opened: a save cut short that way
    /// leaves what stood under the name before.
    ~PrFile();
    PrFile(const PrFile&) = delete;
    PrFile& operator=(const PrFile&) = delete;

    /// Opens for reading (true) or writing (false). Returns the status: 1, or 0 when the open
    /// failed. A file already open stays open and the call returns 0.
    int open(bool read);
    /// 1 when nothing was open or the file was closed without error (a written file then stands
    /// under its name); 0 otherwise.
    int close();

    /// Moves to `offset` from the start (whence 0) or from the position (whence 1): 1, or 0 when
    /// closed or the target lies outside the stream. Writing seeks forward only.
    int seek(int offset, int whence);
    /// The position in the inflated stream; -1 when closed.
    [[nodiscard]] int tell() const;
    /// Reading: bytes between the position and the end of the stream; 0 otherwise.
    [[nodiscard]] std::int64_t left() const;
    /// Moves forward by `count` bytes, to the end at most; a negative count does nothing.
    void skip(std::int64_t count);

    /// Copies up to `count` bytes to `destination`; the number copied (0 when closed).
    int read(int count, void* destination);
    /// Writes `count` bytes: the number written, 1 for a count of 0, 0 when closed or failed.
    int write(int count, const void* source);
    /// Writes one int32: 4, or 0 when closed or failed.
    int writeInt(std::int32_t value);
    /// Writes a chunk head and its payload: non-zero when all three writes succeeded.
    int writeChunk(int id, int length, const void* payload);
    /// Writes one double: 8, or 0.
    int writeDouble(double value);

    /// One field in stream byte order; false (value untouched) when fewer bytes are left.
    bool readInt(std::int32_t& value);
    bool readDouble(double& value);

    /// Reading: true once a read, a field or a skip asked for more than was left, or the gzip
    /// stream itself was cut short or damaged: the data ended inside something a reader
    /// expected. Cleared by `clearRanShort` and by every open.
    [[nodiscard]] bool ranShort() const { return ranShort_; }
    void clearRanShort() { ranShort_ = damaged_; }

    /// 1 after construction and after every open that succeeded; 0 when an open failed or a
    /// write failed.
    [[nodiscard]] int status() const { return status_; }
    /// 1 while open for writing.
    [[nodiscard]] int isWriting() const { return open_ && !readMode_ ? 1 : 0; }
    [[nodiscard]] const std::string& path() const { return path_; }

    /// Opens for reading, reads the first int32 and closes; 0 when nothing could be read.
    int readMagic();
    /// While open for reading: the int32 at position 16 (the part version); 0 otherwise.
    int readPartVersion();

private:
    bool flush();

    std::string path_;
    // The file being written beside path_, put in its place by close().
    std::unique_ptr<platform::FileReplacement> saving_;
    void* gz_ = nullptr;
    bool open_ = false;
    int status_ = 1;
    bool readMode_ = true;
    std::vector<std::uint8_t> stream_;
    std::size_t position_ = 0;
    bool ranShort_ = false;
    bool damaged_ = false; // the gzip stream ended early or failed to inflate
    std::int64_t written_ = 0;
    int exceptionsAtOpen_ = 0; // exceptions in flight when it was opened for writing
};
