// A small text log: remembers a file path and appends one formatted line per call, opening the
// file for the line and closing it right after, so every line is on disk when the call returns.
#pragma once

#include <cstdio>
#include <string>

/// Text log file. Copies take the path, readiness and mode, never the open handle.
class TPMLogFile {
public:
    /// Longest path kept, in bytes (the path buffer of callers holds this plus the terminator).
    static constexpr std::size_t kMaxPath = 255;
    /// Longest line written, in bytes, before the line break; longer texts are cut.
    static constexpr std::size_t kMaxLine = 255;

    /// Not ready, no file, mode 0.
    TPMLogFile() = default;
    TPMLogFile(const TPMLogFile& other);
    TPMLogFile& operator=(const TPMLogFile& other);
    virtual ~TPMLogFile();

    /// Remembers the path and the mode and becomes ready. Mode 1 starts a new log: the file is
    /// created or emptied now, and false is returned when that fails. Mode 0 makes `OpenTxt` open
    /// for reading, any other mode for writing. A null path or one longer than 255 bytes is
    /// refused (false, not ready).
    bool Initialize(const char* path, int mode);
    /// Opens the file: for reading in mode 0, else for writing (emptying it). False when not
    /// ready or when the open fails.
    [[nodiscard]] bool OpenTxt();
    /// Closes the file when open.
    void Close();
    /// Closes the file and deletes it from disk.
    void Remove();
    /// Formats the arguments (printf conventions) into a line of at most 255 bytes and writes it
    /// followed by a line break. Without an open file the path is opened for appending; the file
    /// is closed afterwards in every case. False when not ready or when opening or writing fails.
    [[nodiscard]] bool WriteTxt(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Copies the path, zero-terminated, into `out` (room for at least 256 bytes).
    void GetFileName(char* out) const;

private:
    bool ready_ = false;
    std::string path_;
    std::FILE* file_ = nullptr;
    int mode_ = 0;
};
