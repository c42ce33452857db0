#include "platform/MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::~MappedFile()
{
    close();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false)), error_(std::move(other.error_))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        open_ = std::exchange(other.open_, false);
        error_ = std::move(other.error_);
    }
    return *this;
}

void MappedFile::close()
{
    if (data_ != nullptr)
        munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

void MappedFile::release(std::size_t from, std::size_t to)
{
    if (data_ == nullptr)
        return;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    to = std::min(to, size_);
    // The mapping starts on a page: whole pages are those between the rounded offsets.
    const std::size_t first = (from + page - 1) / page * page;
    const std::size_t last = to / page * page;
    if (first < last)
        (void)madvise(const_cast<std::uint8_t*>(data_) + first, last - first, MADV_DONTNEED);
}

bool MappedFile::open(const std::filesystem::path& path)
{
    close();
    error_.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = path.string() + " is not a regular file";
        ::close(fd);
        return false;
    }
    // mmap refuses a length of 0: an empty file is open with nothing in it.
    if (info.st_size == 0) {
        ::close(fd);
        open_ = true;
        return true;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int mapError = errno;
    ::close(fd); // the mapping keeps the file
    if (mapped == MAP_FAILED) {
        error_ = "cannot map " + path.string() + ": " + std::strerror(mapError);
        return false;
    }
    (void)madvise(mapped, size, MADV_SEQUENTIAL);
    data_ = static_cast<const std::uint8_t*>(mapped);
    size_ = size;
    open_ = true;
    return true;
}

} // namespace platform
