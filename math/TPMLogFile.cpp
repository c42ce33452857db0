// Text log file: one open, write and close per line.
#include "math/TPMLogFile.h"

#include <cstdarg>
#include <cstring>

#include "platform/CNumber.h"

// Keeps a path, a mode and at most one open handle, which WriteTxt closes after each line. A copy
// starts with a null handle, because two objects holding the same one would both close it.
TPMLogFile::TPMLogFile(const TPMLogFile& other) : ready_(other.ready_), path_(other.path_), mode_(other.mode_) { }

TPMLogFile& TPMLogFile::operator=(const TPMLogFile& other)
{
    if (this != &other) {
        Close();
        ready_ = other.ready_;
        path_ = other.path_;
        mode_ = other.mode_;
    }
    return *this;
}

TPMLogFile::~TPMLogFile()
{
    Close();
    ready_ = false;
}

bool TPMLogFile::Initialize(const char* path, int mode)
{
    Close();
    ready_ = false;
    if (path == nullptr || std::strlen(path) > kMaxPath)
        return false;
    path_ = path;
    mode_ = mode;
    // Set before the file is created, so the object stays ready even when mode 1 returns false
    // below.
    ready_ = true;
    if (mode == 1) {
        std::FILE* file = std::fopen(path_.c_str(), "w");
        if (file == nullptr)
            return false;
        if (std::fclose(file) != 0)
            return false;
    }
    return true;
}

bool TPMLogFile::OpenTxt()
{
    if (!ready_)
        return false;
    Close();
    file_ = std::fopen(path_.c_str(), mode_ == 0 ? "r" : "w");
    return file_ != nullptr;
}

void TPMLogFile::Close()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void TPMLogFile::Remove()
{
    Close();
    if (!path_.empty())
        std::remove(path_.c_str());
}

bool TPMLogFile::WriteTxt(const char* format, ...)
{
    if (!ready_ || format == nullptr)
        return false;
    // A handle left by OpenTxt serves for this one line; the next call finds none and appends.
    if (file_ == nullptr) {
        file_ = std::fopen(path_.c_str(), "a");
        if (file_ == nullptr)
            return false;
    }
    char line[kMaxLine + 1];
    int formatted = 0;
    {
        // Numbers in the log read the same whatever the user's locale.
        const platform::ScopedCLocale cLocale;
        va_list args;
        va_start(args, format);
        // The result is the untruncated length: a 300-byte text returns 300 while 255 bytes are
        // kept, so only a negative value means failure.
        formatted = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
    }
    if (formatted < 0)
        line[0] = '\0';

    const bool written = std::fprintf(file_, "%s\n", line) >= 0;
    // Closed before the results are combined, so a failed write still releases the handle;
    // buffered text may also fail only here.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return written && closed;
}

void TPMLogFile::GetFileName(char* out) const
{
    if (out == nullptr)
        return;
    // Initialize refuses paths over 255 bytes, so at most 256 are copied.
    std::memcpy(out, path_.c_str(), path_.size() + 1);
}
