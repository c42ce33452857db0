/*
 * Appends text to a file that several processes may share: appendToFile opens it, waits for an
 * exclusive flock, writes until the text is out or an error stops it, and closes the file.
 * canAppendTo tries the same open alone.
 */
#include "platform/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

int openForAppend(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

} // namespace

bool appendToFile(const std::string& path, std::string_view text)
{
    const int fd = openForAppend(path);
    if (fd < 0)
        return false;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
    std::size_t written = 0;
    bool ok = true;
    // write() may take fewer bytes than offered: if 60 of 100 went out, the next call offers the
    // other 40.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd); // releases the lock
    return ok;
}

bool canAppendTo(const std::string& path)
{
    const int fd = openForAppend(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace platform
