#include "platform/MappedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The live mappings, for the bus-error handler: a slot is in use while its start is not 0. A
// handler may not lock, so each field is an atomic of its own and the start is set last.
constexpr int kSlots = 64;
struct Slot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> claimed{false};
    std::atomic<bool> cutShort{false};
} slots[kSlots];
std::uintptr_t pageBytes = 4096;
struct sigaction previousBusAction { };
std::once_flag handlerInstalled;

extern "C" void onBusError(int, siginfo_t* info, void*)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        const std::uintptr_t begin = slot.begin.load();
        const std::uintptr_t end = slot.end.load();
        if (begin == 0 || at < begin || at >= end)
            continue;
        // The file ends before this page now: from here to the end of the mapping, zeros take
        // the place of the file, and the read is made again on them.
        const std::uintptr_t page = at & ~(pageBytes - 1);
        void* zeros =
            mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.cutShort.store(true);
            return;
        }
        break;
    }
    // Not a mapped file's end: whatever handled the signal before does, and the read that
    // raised it raises it again.
    sigaction(SIGBUS, &previousBusAction, nullptr);
}

void installBusHandler()
{
    std::call_once(handlerInstalled, [] {
        pageBytes = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action { };
        sigemptyset(&action.sa_mask);
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGBUS, &action, &previousBusAction);
    });
}

int claimSlot(const void* data, std::size_t size)
{
    installBusHandler();
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slots[i].claimed.compare_exchange_strong(expected, true))
            continue;
        slots[i].cutShort.store(false);
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        slots[i].end.store(begin + size);
        slots[i].begin.store(begin);
        return i;
    }
    return -1; // more mappings than slots: this one is not guarded
}

void releaseSlot(int slot)
{
    if (slot < 0)
        return;
    slots[slot].begin.store(0);
    slots[slot].end.store(0);
    slots[slot].claimed.store(false);
}

} // namespace

MappedFile::~MappedFile()
{
    close();
}

MappedFile::MappedFile(MappedFile&& other) noexcept :
    data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
    open_(std::exchange(other.open_, false)), fd_(std::exchange(other.fd_, -1)), slot_(std::exchange(other.slot_, -1)),
    error_(std::move(other.error_)), stamp_(other.stamp_)
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        open_ = std::exchange(other.open_, false);
        fd_ = std::exchange(other.fd_, -1);
        slot_ = std::exchange(other.slot_, -1);
        error_ = std::move(other.error_);
        stamp_ = other.stamp_;
    }
    return *this;
}

void MappedFile::close()
{
    releaseSlot(slot_);
    slot_ = -1;
    if (data_ != nullptr)
        munmap(const_cast<std::uint8_t*>(data_), size_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

bool MappedFile::changed() const
{
    if (!open_)
        return false;
    if (slot_ >= 0 && slots[slot_].cutShort.load())
        return true;
    return fd_ >= 0 && fileStamp(fd_) != stamp_;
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
    // Without blocking: a FIFO is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error_ = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info { };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = path.string() + " is not a regular file";
        ::close(fd);
        return false;
    }
    stamp_ = fileStamp(fd);
    // mmap refuses a length of 0: an empty file is open with nothing in it.
    if (info.st_size == 0) {
        fd_ = fd;
        open_ = true;
        return true;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int mapError = errno;
    if (mapped == MAP_FAILED) {
        ::close(fd);
        error_ = "cannot map " + path.string() + ": " + std::strerror(mapError);
        return false;
    }
    (void)madvise(mapped, size, MADV_SEQUENTIAL);
    data_ = static_cast<const std::uint8_t*>(mapped);
    size_ = size;
    fd_ = fd;
    slot_ = claimSlot(data_, size_);
    open_ = true;
    return true;
}

} // namespace platform
