// Sequential access to one YCL cutter-location file: records are read one at a time into a
// buffer the object owns, written as they stand through the YCL record writer (which puts the
// file in place of its name when it is closed whole), and sized by the YCL record table. Also
// writes the version, comment and header records that every CL file opens with.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "math/YclRecordWriter.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class KQ_EXPORT PmCld : public PmObject {
public:
    /// Error numbers kept by `errorNo` until the next failure (only `size` clears them).
    enum Error : int {
        kNoError = 0,
        kOpenFailed = 1,
        kAlreadyOpen = 2,
        kNotOpen = 3,
        kWriteToReadFile = 4,
        kReadFromWriteFile = 5,
        /// A record whose length is negative, runs past the end of the file or was cut short.
        kBadRecord = 6,
        /// The written file could not be completed (a write, its close or its rename failed).
        kWriteFailed = 7,
    };
    static constexpr int kInitialBuffer = 1024;

    /// Closed, reading mode, a 1024-byte buffer, both versions unknown (-1).
    explicit PmCld(const char* path);
    /// Closes an open stream.
    ~PmCld() override;
    // One stream and one buffer per object: copies would release them twice.
    PmCld(const PmCld&) = delete;
    PmCld& operator=(const PmCld&) = delete;

    /// Opens for binary reading (low byte of mode non-zero) or writing (a new file, put in place
    /// of the path by `closeCld`): 1; 0 with error 2 when a stream is open, error 1 when the file
    /// cannot be opened.
    int openCld(int mode);
    /// Reads the next record into the buffer and points *record at it: its size in bytes; 0 at
    /// the end of the file, for an unknown type and for a record of a bad length or cut short
    /// (error 6); the stream then stays at that record. -1 (error 3) when closed, -2 (error 5)
    /// when open for writing. The buffer is valid until the next read.
    int readCld(std::int32_t** record);
    /// Writes the record with the size `dataSize` gives it: 1, or 0 (unknown type, or see below).
    int writeCld(std::int32_t* record);
    /// Writes `size` bytes of the record: 1; 0 with error 3 when closed, 4 when open for reading,
    /// 7 when the write fails.
    int writeCld(int size, const void* record);
    /// 1 (a written file is then in place of the path); 0 with error 3 when nothing is open, or
    /// error 7 when the written file could not be completed (the path is left as it was).
    int closeCld();
    /// To the start of the file: 1; 0 with error 3 when nothing is open, and with error 5 for a
    /// file open for writing, which is written front to back once.
    virtual int rewindCld();
    /// Clears the error; the file length in bytes (written so far, for a file open for writing),
    /// the position kept. 0 with error 3 when closed.
    int size();
    /// The current byte offset (0 when closed).
    int position() const;
    /// Size of the record in bytes by the YCL table; 0 with a "CL data error" console line for an
    /// unknown type or a negative length word.
    int dataSize(const std::int32_t* record) const;
    [[nodiscard]] int errorNo() const { return error_; }
    [[nodiscard]] const char* getClName() const { return path_.c_str(); }

    /// Reports the cached versions; when both are unknown and cachedOnly is 0, looks for them in
    /// the first two records (after a rewind). 1, or 0 when the rewind or a read fails.
    int getVersion(int* version301, int* version302, int cachedOnly);
    /// Writes {630, 8, 301, v301} when v301 >= 0, then {630, 8, 302, v302} when v302 >= 0: 1, or
    /// 0 when a write failed.
    int writeVersion(int version301, int version302);
    /// A comment record {610, L, text, padding} (plain non-zero) or a parameter comment {630,
    /// L + 8, 200, four spaces, text, padding}, L the text length rounded up to 4: 1, or 0 when a
    /// write failed.
    int writeComment(const char* text, int plain);
    /// The two header comments "F CLFILE=<name>" and "F DATE=..." stamped with the current local
    /// time: the result of the second comment (0 when either failed).
    int writeNameDate();
    /// The same stamped with `when`.
    int writeNameDate(std::chrono::system_clock::time_point when);

    /// Stream primitives through which every record passes: items transferred.
    static int pm_cld__read(void* buffer, int size, int count, std::FILE* stream);
    static int pm_cld__write(const void* buffer, int size, int count, std::FILE* stream);

protected:
    /// Makes the buffer hold at least `bytes`, keeping the first `keep` bytes.
    void growBuffer(int bytes, int keep);
    std::int32_t* buffer() { return buffer_.data(); }
    [[nodiscard]] int bufferCapacity() const { return capacity_; }
    [[nodiscard]] bool isOpen() const { return file_ != nullptr || output_.isOpen(); }
    [[nodiscard]] std::FILE* stream() const { return file_; }

private:
    std::FILE* file_ = nullptr; ///< open for reading
    YclRecordWriter output_;    ///< open for writing
    std::string path_;
    std::uint8_t mode_ = 1;
    std::uint8_t error_ = kNoError;
    std::vector<std::int32_t> buffer_;
    int capacity_ = kInitialBuffer;
    long fileSize_ = 0; ///< length of a file opened for reading
    int version301_ = -1;
    int version302_ = -1;
};

/// Record types of the YCL stream the CL classes name.
namespace ycl {
inline constexpr std::int32_t kStart = 100;
inline constexpr std::int32_t kMove = 200;
inline constexpr std::int32_t kArc = 210;
inline constexpr std::int32_t kSpline = 240;
inline constexpr std::int32_t kFeed = 310;
inline constexpr std::int32_t kFeedInt = 311;
inline constexpr std::int32_t kApproachFeed = 410;
inline constexpr std::int32_t kComment = 610;
inline constexpr std::int32_t kComment611 = 611;
inline constexpr std::int32_t kParam = 630;
inline constexpr std::int32_t kEnd = 900;
inline constexpr std::int32_t kError = 999;
/// Head bytes read before a record's size is known: 16 for 999, 8 for the types with a length
/// word, else 4.
int headBytes(std::int32_t type);
/// Byte size of a record from its head (headBytes of its type) by the YCL table; -1 for an
/// unknown type or a negative length word. The result may exceed what an int holds only for
/// hostile lengths: 64 bits.
std::int64_t recordBytes(const std::int32_t* head);
} // namespace ycl
