// Write-then-rename replacement of a whole file, through a temporary file of the run's own.
#include "platform/ReplaceFile.h"

#include "platform/RegularFile.h"
#include "platform/TerminationHandler.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Numbers the temporary files of this process, so two threads writing one target differ too.
std::atomic<unsigned> temporaryNumber{0};
// Names still taken after this many tries are not leftovers of earlier runs.
constexpr int kCreateAttempts = 100;

} // namespace

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::create(const std::filesystem::path& target, std::string_view suffix)
{
    discard();
    error_.clear();
    failed_ = false;
    if (const std::string fault = outputFileFault(target); !fault.empty()) {
        error_ = fileFaultMessage("the output", target, fault);
        return false;
    }
    const std::string stem = target.string() + std::string(suffix) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::filesystem::path name = stem + std::to_string(temporaryNumber.fetch_add(1));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue; // left by an earlier run of the same number
            error_ = "cannot create " + name.string() + ": " + std::strerror(errno);
            return false;
        }
        fd_ = fd;
        target_ = target;
        temporary_ = std::move(name);
        cleanupSlot_ = registerTerminationTemporary(temporary_);
        return true;
    }
    error_ = "cannot create a temporary file beside " + target.string() + ": every name is taken";
    return false;
}

bool FileReplacement::write(const void* data, std::size_t size)
{
    if (fd_ < 0 || failed_)
        return false;
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = "cannot write " + temporary_.string() + ": " + std::strerror(written < 0 ? errno : ENOSPC);
            failed_ = true;
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int FileReplacement::releaseDescriptor()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool FileReplacement::commit()
{
    if (temporary_.empty())
        return false;
    if (fd_ >= 0 && ::close(fd_) != 0 && !failed_) {
        error_ = "cannot close " + temporary_.string() + ": " + std::strerror(errno);
        failed_ = true;
    }
    fd_ = -1;
    if (failed_) {
        discard();
        return false;
    }
    const bool moved = moveIntoPlace(temporary_, target_);
    if (!moved && error_.empty())
        error_ = "cannot put " + target_.string() + " in place";
    forget();
    return moved;
}

void FileReplacement::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
    forget();
}

void FileReplacement::forget()
{
    releaseTerminationTemporary(cleanupSlot_);
    cleanupSlot_ = -1;
    temporary_.clear();
    target_.clear();
}

bool replaceFile(const std::filesystem::path& target, const void* data, std::size_t size,
                 std::string_view temporarySuffix)
{
    FileReplacement file;
    return file.create(target, temporarySuffix) && file.write(data, size) && file.commit();
}

bool moveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    std::error_code error;
    if (!beginOutputCommit(target)) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, target, error);
    endOutputCommit(!error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace platform
