// The engine's CL data file: a YCL file written record by record. Each record is sized by the
// YCL length table; the file goes through the YCL record writer that the geometry kernel's CL
// files share, which puts it in place of its name only when it is closed whole.
#pragma once

#include "math/YclRecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace engine {

/// Reference-counted base of the CL data objects shared between writers.
class PmObject {
public:
    PmObject() = default;
    virtual ~PmObject() = default;
    PmObject(const PmObject&) = delete;
    PmObject& operator=(const PmObject&) = delete;

    void ref() { ++m_refs; }
    /// Drops one reference; the object deletes itself when none is left.
    void unref();
    [[nodiscard]] int refCount() const { return m_refs; }

private:
    int m_refs = 0;
};

class PmCld : public PmObject {
public:
    enum Error : std::int32_t {
        kNoError = 0,
        kOpenFailed = 1,
        kAlreadyOpen = 2,
        kNotOpen = 3,
        kReadMode = 4,
        kBadRecord = 5,
        kWriteFailed = 6,
    };
    /// Longest record the writer takes.
    static constexpr std::size_t kRecordBuffer = 1024;

    explicit PmCld(const char* path);
    ~PmCld() override;

    /// Opens the path for reading (`read` non-zero) or for writing (a new file, put in place of
    /// the path by `closeCld`). 1 on success; 0 with error 2 when already open, 1 when the file
    /// cannot be opened.
    [[nodiscard]] std::int32_t openCld(std::int32_t read);
    /// Writes `dataSize` bytes of `record`. 1 when written; 0 with error 3 (no file), 4 (opened
    /// for reading), 5 (a type the length table does not know, or a record shorter than its
    /// length) or 6 (the write failed).
    [[nodiscard]] std::int32_t writeCld(std::span<const std::uint8_t> record);
    /// Closes the file (a written file is then moved into place). 1; 0 with error 3 when no file
    /// is open, or error 6 when the written file could not be completed.
    std::int32_t closeCld();

    /// Byte length of the record by its type (its first int); 0, with a console line, for a type
    /// the length table does not know or a record too short to hold its length fields.
    std::int32_t dataSize(std::span<const std::uint8_t> record);

    [[nodiscard]] std::int32_t error() const { return m_error; }
    /// Why the file could not be opened, written or closed, as the system said it; empty
    /// while nothing failed there.
    [[nodiscard]] const std::string& outputError() const { return m_output.error(); }
    [[nodiscard]] const std::string& path() const { return m_path; }
    /// The file written is asked first: a path writes a million records through writeCld.
    [[nodiscard]] bool isOpen() const { return m_output.isOpen() || m_file.is_open(); }

private:
    std::string m_path;
    std::ifstream m_file;
    YclRecordWriter m_output;
    std::int32_t m_read = 1;
    std::int32_t m_error = kNoError;
};

} // namespace engine
