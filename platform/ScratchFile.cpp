#include "platform/ScratchFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

ScratchFile::~ScratchFile()
{
    close();
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept :
    fd_(other.fd_), path_(std::move(other.path_)), error_(std::move(other.error_))
{
    other.fd_ = -1;
}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
        other.fd_ = -1;
    }
    return *this;
}

bool ScratchFile::create(const std::string& path)
{
    close();
    std::string name = path;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            break;
        name = path + "." + std::to_string(static_cast<long>(::getpid())) + "." + std::to_string(attempt);
    }
    if (fd < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    ::unlink(name.c_str());
    fd_ = fd;
    path_ = name;
    error_.clear();
    return true;
}

namespace {

bool transferAll(int fd, char* data, std::size_t size, std::int64_t offset, bool write, int* errorNumber)
{
    auto fail = [errorNumber](int code) {
        if (errorNumber)
            *errorNumber = code;
        return false;
    };
    if (fd < 0)
        return fail(EBADF);
    while (size > 0) {
        const ssize_t n = write ? ::pwrite(fd, data, size, static_cast<off_t>(offset))
                                : ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return fail(write ? EIO : 0);
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

} // namespace

bool ScratchFile::writeAt(const void* data, std::size_t size, std::int64_t offset, int* errorNumber) const
{
    return transferAll(fd_, static_cast<char*>(const_cast<void*>(data)), size, offset, true, errorNumber);
}

bool ScratchFile::readAt(void* data, std::size_t size, std::int64_t offset, int* errorNumber) const
{
    return transferAll(fd_, static_cast<char*>(data), size, offset, false, errorNumber);
}

void ScratchFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

SilencedStdout::SilencedStdout()
{
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
        ::dup2(devnull, 1);
        ::close(devnull);
    }
}

SilencedStdout::~SilencedStdout()
{
    std::fflush(stdout);
    if (saved_ >= 0) {
        ::dup2(saved_, 1);
        ::close(saved_);
    }
}

long currentProcessId()
{
    return static_cast<long>(::getpid());
}

int runWithFileSizeLimit(int (*body)(void*), void* context, std::uint64_t maxFileBytes)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // A write past the limit must fail with EFBIG rather than end the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(maxFileBytes), static_cast<rlim_t>(maxFileBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body(context) & 0xff);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace platform
