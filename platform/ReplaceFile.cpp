// Write-then-rename replacement of a whole file, through a temporary file of the run's own.
#include "platform/ReplaceFile.h"

#include "platform/RegularFile.h"
#include "platform/TerminationHandler.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// Numbers the temporary files of this process, so two threads writing one target differ too.
std::atomic<unsigned> temporaryNumber{0};
// Names still taken after this many tries are not leftovers of earlier runs.
constexpr int kCreateAttempts = 100;

// Reads the digits at the front of `text` into `value` and steps over them; false when there are
// none.
bool takeNumber(std::string_view& text, long& value)
{
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failed != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// The writer's process of a temporary's name after "<target><suffix>.": "<pid>.<n>", alone or
// followed by what a writer built on it ("." and more); 0 when the rest is no such name.
long writerOfTemporary(std::string_view rest)
{
    long pid = 0;
    long number = 0;
    if (!takeNumber(rest, pid) || pid <= 0 || rest.empty() || rest.front() != '.')
        return 0;
    rest.remove_prefix(1);
    if (!takeNumber(rest, number) || (!rest.empty() && rest.front() != '.'))
        return 0;
    return pid;
}

// Whether no process of the number lives any more. A process of another user is alive too.
bool processGone(long pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

std::vector<std::filesystem::path> abandonedTemporaries(const std::filesystem::path& target, std::string_view suffix)
{
    std::vector<std::filesystem::path> abandoned;
    const std::string prefix = target.filename().string() + std::string(suffix) + ".";
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code failed;
    std::filesystem::directory_iterator entries(folder, failed);
    if (failed)
        return abandoned;
    const long self = static_cast<long>(::getpid());
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const long pid = writerOfTemporary(std::string_view(name).substr(prefix.size()));
        if (pid == 0 || pid == self || !processGone(pid))
            continue;
        // Only plain files: a folder or a link of that name is nobody's temporary.
        if (!entry.is_symlink(failed) && entry.is_regular_file(failed))
            abandoned.push_back(entry.path());
    }
    return abandoned;
}

void removeAbandonedTemporaries(const std::filesystem::path& target, std::string_view suffix)
{
    for (const std::filesystem::path& file : abandonedTemporaries(target, suffix)) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

int createTemporaryBeside(const std::filesystem::path& target, std::string_view suffix,
                          std::filesystem::path& temporary, std::string& error, int* cleanupSlot)
{
    if (cleanupSlot != nullptr)
        *cleanupSlot = -1;
    removeAbandonedTemporaries(target, suffix);
    const std::string stem = target.string() + std::string(suffix) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::filesystem::path name = stem + std::to_string(temporaryNumber.fetch_add(1));
        // Named for removal first: a signal between the open and the registration would leave
        // the file. A name of this process's own that stands already is one a gone process of
        // the same number left, so its removal takes nothing of anybody's.
        const int slot = cleanupSlot != nullptr ? registerTerminationTemporary(name) : -1;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary = std::move(name);
            if (cleanupSlot != nullptr)
                *cleanupSlot = slot;
            return fd;
        }
        const int openError = errno;
        releaseTerminationTemporary(slot);
        errno = openError;
        if (errno != EEXIST) {
            error = "cannot create " + name.string() + ": " + std::strerror(errno);
            return -1;
        }
        // else left by an earlier run of the same number that still lives
    }
    error = "cannot create a temporary file beside " + target.string() + ": every name is taken";
    return -1;
}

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
    std::filesystem::path name;
    int slot = -1;
    const int fd = createTemporaryBeside(target, suffix, name, error_, &slot);
    if (fd < 0)
        return false;
    fd_ = fd;
    target_ = target;
    temporary_ = std::move(name);
    cleanupSlot_ = slot;
    return true;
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
    const bool moved = moveIntoPlace(temporary_, target_, &error_);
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

bool moveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target, std::string* error)
{
    const auto fail = [&](std::string why) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        if (error != nullptr)
            *error = std::move(why);
        return false;
    };
    // What stands under the name may have changed since the file was begun: a device or a FIFO
    // there now is still never replaced.
    if (const std::string fault = outputFileFault(target); !fault.empty())
        return fail(fileFaultMessage("the output", target, fault));
    if (!beginOutputCommit(target))
        return fail("cannot put " + target.string() + " in place: the run was stopped");
    std::error_code failed;
    std::filesystem::rename(temporary, target, failed);
    endOutputCommit(!failed);
    if (failed)
        return fail("cannot put " + target.string() + " in place: " + failed.message());
    stopHereForTests("renamed " + target.filename().string());
    return true;
}

} // namespace platform
