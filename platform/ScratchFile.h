// A private scratch file for data that spills out of memory: created exclusively (never taking
// over a file that already stands at the path), readable by its owner only, and unlinked as
// soon as it is open, so nobody else finds it and a killed process leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&& other) noexcept;

    /// Creates the file at `path` (mode 0600), or, where that name is taken, at
    /// "<path>.<pid>.<n>" for the first free n below 100. False with `error()` set when no name
    /// could be created.
    [[nodiscard]] bool create(const std::string& path);

    bool isOpen() const { return fd_ >= 0; }
    /// The name the file was created under (already unlinked).
    const std::string& path() const { return path_; }
    /// The system's text for the failure of `create`.
    const std::string& error() const { return error_; }

    /// Writes or reads exactly `size` bytes at the 64-bit byte `offset`. False on any failure,
    /// a short write (a full disk or a size limit) or, for reads, the end of the file; then
    /// `errorNumber`, when given, receives the system's error number (EIO for a short write,
    /// 0 for the end of the file). Safe to call from several threads at once.
    [[nodiscard]] bool writeAt(const void* data, std::size_t size, std::int64_t offset,
                               int* errorNumber = nullptr) const;
    [[nodiscard]] bool readAt(void* data, std::size_t size, std::int64_t offset, int* errorNumber = nullptr) const;

    void close();

private:
    int fd_ = -1;
    std::string path_;
    std::string error_;
};

/// While it lives, the process's standard output goes nowhere (a library's progress lines
/// kept out of a measurement); restored when it ends.
class SilencedStdout {
public:
    SilencedStdout();
    ~SilencedStdout();
    SilencedStdout(const SilencedStdout&) = delete;
    SilencedStdout& operator=(const SilencedStdout&) = delete;

private:
    int saved_ = -1;
};

/// Runs `body` in a child process whose files may grow to at most `maxFileBytes`, and returns
/// the child's result (its return value, 0..255), or -1 when the child could not be started or
/// did not end normally. For tests of what a full disk does to a writer.
int runWithFileSizeLimit(int (*body)(void*), void* context, std::uint64_t maxFileBytes);

/// This process's id, as the system numbers processes (names of per-process objects, logs).
long currentProcessId();

} // namespace platform
