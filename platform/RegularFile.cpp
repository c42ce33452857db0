// Non-blocking open then fstat for inputs, stat for output names, and file stamps.
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Sorts files by what fstat or stat says they are, so that input is read from regular files only
// and an output name held by anything else is refused. The input functions all go through
// openInput, which opens first and then examines the descriptor, so the check and the later reads
// concern the same file. Faults are phrases without the file's name, which fileFaultMessage puts
// in front. The fileStamp overloads share stampOf, so stamps taken by path, descriptor or stream
// can be compared.
std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    // Callers rule out S_ISREG first, so a regular file does not get here.
    return "no file";
}

std::string notRegular(mode_t mode)
{
    return "is not a regular file (it is " + kindOf(mode) + ")";
}

FileStamp stampOf(const struct stat& status)
{
    constexpr std::int64_t kNsPerSecond = 1000000000;
    FileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. Widening to 64 bits
    // comes before the multiplication, which would overflow 32 bits.
    stamp.modifiedNs = std::int64_t(status.st_mtim.tv_sec) * kNsPerSecond + status.st_mtim.tv_nsec;
    stamp.changedNs = std::int64_t(status.st_ctim.tv_sec) * kNsPerSecond + status.st_ctim.tv_nsec;
    return stamp;
}

// The input opened for reading, or -1 with `fault` saying why. O_NONBLOCK: opening a FIFO with
// no writer, or a device that waits for a carrier, returns at once instead of hanging the program
// before it can look at what it opened.
int openInput(const std::filesystem::path& path, std::string& fault)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        fault = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    struct stat status { };
    // The fault text is built before the close below, which may change errno.
    if (::fstat(fd, &status) != 0)
        fault = std::string("cannot be examined: ") + std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        fault = notRegular(status.st_mode);
    else
        return fd;
    ::close(fd);
    return -1;
}

} // namespace

std::string inputFileFault(const std::filesystem::path& path)
{
    // openInput leaves the text alone on success, so it stays empty for a good file.
    std::string fault;
    const int fd = openInput(path, fault);
    if (fd >= 0)
        ::close(fd);
    return fault;
}

std::string readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::string fault;
    const int fd = openInput(path, fault);
    if (fd < 0)
        return fault;
    const auto tooLarge = [&] {
        bytes.clear();
        return "is larger than the " + std::to_string(maxBytes) + " bytes such a file can be";
    };
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        fault = std::string("cannot be examined: ") + std::strerror(errno);
    } else if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        fault = tooLarge();
    } else {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
        std::uint8_t piece[65536];
        for (;;) {
            const ssize_t got = ::read(fd, piece, sizeof piece);
            // A signal arrived before any byte was read; nothing is lost by trying again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                bytes.clear();
                fault = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (got == 0)
                break;
            // Catches growth after fstat: with maxBytes 100 and a size of 90 then, a read that
            // brings 120 bytes is refused and the buffer emptied.
            if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
                fault = tooLarge();
                break;
            }
            bytes.insert(bytes.end(), piece, piece + got);
        }
    }
    ::close(fd);
    return fault;
}

std::FILE* openInputFile(const std::filesystem::path& path, std::string& fault)
{
    fault.clear();
    const int fd = openInput(path, fault);
    if (fd < 0)
        return nullptr;
    // A regular file never blocks; the flag goes so that reads behave as on any stream.
    const int flags = ::fcntl(fd, F_GETFL);
    // On success the stream owns the descriptor and fclose closes it. On failure it is still ours,
    // so it is closed below, after errno has been used.
    std::FILE* file = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "rb");
    if (file == nullptr) {
        fault = std::string("cannot be opened: ") + std::strerror(errno);
        ::close(fd);
    }
    return file;
}

std::string outputFileFault(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return {}; // nothing there (or nothing reachable): the writer makes it, or says why not
    if (S_ISREG(status.st_mode))
        return {};
    return notRegular(status.st_mode);
}

std::string fileFaultMessage(const std::string& what, const std::filesystem::path& path, const std::string& fault)
{
    // For example: the output "/dev/full" is not a regular file (it is a device).
    return what + " \"" + path.string() + "\" " + fault;
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return stampOf(status);
}

// Follows the open file even after another is renamed over its name; the path overload then
// reports the new file's inode.
std::optional<FileStamp> fileStamp(int descriptor)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return stampOf(status);
}

std::optional<FileStamp> fileStamp(std::FILE* file)
{
    if (file == nullptr)
        return std::nullopt;
    // Bytes still in the stream's buffer are not in the size, as fstat sees only what was written
    // out.
    return fileStamp(::fileno(file));
}

} // namespace platform
