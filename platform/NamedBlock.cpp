// Shared-memory blocks with the lifetime of Windows named objects; see the header for the scheme.
#include "platform/NamedBlock.h"

#include "platform/Check.h"
#include "platform/SharedName.h"
#include "platform/SharedSync.h"
#include "platform/Timeout.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

constexpr std::uint32_t kLayoutVersion = 0x43563031; // "CV01"
constexpr std::uint32_t kStateReady = 2;
constexpr std::size_t kMaxOpeners = 128;
constexpr std::size_t kPayloadOffset = 4096;
// A creator that has not sized or set up the block after this long is taken to have died.
constexpr std::chrono::milliseconds kSetUpGrace{2000};
constexpr std::chrono::milliseconds kSetUpGiveUp{10000};
// The header's lock is held for a few table operations only: a holder that keeps it longer has
// hung (or planted the lock), and an open or a close stops waiting for it.
constexpr std::uint32_t kHeaderLockMs = 5000;
constexpr const char* kShorterThanItsHeader = "is shorter than its header says";

struct Opener {
    std::int32_t pid;
    std::uint32_t handles;
    std::uint64_t startTime;
};

struct Header {
    std::atomic<std::uint32_t> state;
    std::atomic<std::int32_t> initialiserPid;
    std::uint32_t version;
    std::uint32_t reserved;
    std::uint64_t payloadBytes;
    pthread_mutex_t lock;
    Opener openers[kMaxOpeners];
};
static_assert(sizeof(Header) <= kPayloadOffset);

Header* headerOf(void* mapping)
{
    return static_cast<Header*>(mapping);
}

// Whether the header's state word is one this layout writes: anything else is no block of ours
// (damaged, or a file of another program under the name), which no wait would ever see ready.
bool isOurState(std::uint32_t state)
{
    return state == 0 || state == kStateReady;
}

// Reads the state and start time of `pid` from /proc with plain system calls and no allocation.
// It runs under the header's and the semaphores' locks, where an exception would leave the lock
// held; and a process that ends between the open and the read (ESRCH) is an ordinary answer
// here, not an error.
bool readStat(std::int32_t pid, char& state, std::uint64_t& startTime) noexcept
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The start time is the 22nd field: well inside the first few hundred bytes.
    char text[1024];
    std::size_t length = 0;
    bool readFailed = false;
    while (length < sizeof text - 1) {
        const ssize_t got = ::read(fd, text + length, sizeof text - 1 - length);
        if (got < 0 && errno == EINTR)
            continue;
        readFailed = got < 0;
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (readFailed)
        return false;
    text[length] = '\0';
    // "pid (comm) S ppid ...": comm may hold spaces and parentheses, so read after the last ')'.
    const char* at = static_cast<const char*>(memrchr(text, ')', length));
    if (at == nullptr || at[1] != ' ' || at[2] == '\0')
        return false;
    at += 2;
    state = *at;
    for (int field = 3; field < 22; ++field) {
        at = std::strchr(at, ' ');
        if (at == nullptr)
            return false;
        ++at;
    }
    char* end = nullptr;
    const unsigned long long started = std::strtoull(at, &end, 10);
    if (end == at)
        return false;
    startTime = started;
    return true;
}

void registerOpener(Header* header, const ProcessStamp& self)
{
    Opener* freeSlot = nullptr;
    for (Opener& opener : header->openers) {
        if (opener.pid == self.pid && opener.startTime == self.startTime) {
            ++opener.handles;
            return;
        }
        if (opener.pid == 0 && !freeSlot)
            freeSlot = &opener;
    }
    if (freeSlot)
        *freeSlot = Opener{self.pid, 1, self.startTime};
    // A full table leaves this process unregistered: the block works, but may be taken for
    // abandoned by a later open once the registered processes have gone.
}

/// True when `systemName` still names the file open on `fd`: a last user that closed it may
/// have unlinked it, and a later one may have made a new file under the name.
bool isStillNamed(int fd, const std::string& systemName)
{
    struct stat ours { };
    if (fstat(fd, &ours) != 0)
        return false;
    const int named = shm_open(systemName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (named < 0)
        return false;
    struct stat theirs { };
    const bool same = fstat(named, &theirs) == 0 && theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino;
    ::close(named);
    return same;
}

} // namespace

ProcessStamp ProcessStamp::current() noexcept
{
    thread_local ProcessStamp cached;
    const std::int32_t pid = static_cast<std::int32_t>(getpid());
    if (cached.pid != pid) {
        char state = 0;
        std::uint64_t startTime = 0;
        (void)readStat(pid, state, startTime);
        cached = ProcessStamp{pid, startTime};
    }
    return cached;
}

bool ProcessStamp::isAlive() const noexcept
{
    if (pid <= 0)
        return false;
    char state = 0;
    std::uint64_t started = 0;
    if (!readStat(pid, state, started))
        return kill(pid, 0) == 0 || errno == EPERM;
    if (state == 'Z' || state == 'X')
        return false;
    return startTime == 0 || started == startTime;
}

NamedBlock::~NamedBlock()
{
    close();
}

NamedBlock::NamedBlock(NamedBlock&& other) noexcept
{
    *this = std::move(other);
}

NamedBlock& NamedBlock::operator=(NamedBlock&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappedBytes_ = std::exchange(other.mappedBytes_, 0);
        payload_ = std::exchange(other.payload_, nullptr);
        payloadBytes_ = std::exchange(other.payloadBytes_, 0);
        created_ = std::exchange(other.created_, false);
        disposition_ = other.disposition_;
        systemName_ = std::move(other.systemName_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool NamedBlock::fail(const std::string& what, int errorNumber)
{
    std::string message = "shared object \"" + systemName_ + "\": " + what;
    if (errorNumber != 0)
        message += std::string(": ") + std::strerror(errorNumber);
    if (mapping_)
        munmap(mapping_, mappedBytes_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    mapping_ = nullptr;
    mappedBytes_ = 0;
    payload_ = nullptr;
    payloadBytes_ = 0;
    created_ = false;
    error_ = std::move(message);
    return false;
}

bool NamedBlock::notOurs(const std::string& what)
{
    // The program that makes the object replaces what cannot be one (a block damaged or left by
    // another program), so its next start does not fail on it for ever; one that only joins
    // says so and leaves it.
    replaceDamaged_ = disposition_ == Disposition::CreateOrOpen && fd_ >= 0 && isStillNamed(fd_, systemName_) &&
                      shm_unlink(systemName_.c_str()) == 0;
    return fail(what, 0);
}

bool NamedBlock::open(std::string_view kind, std::string_view name, std::size_t payloadBytes, Disposition disposition,
                      const Initialise& initialise)
{
    // The last user to close a block unlinks its name (under the header's lock). One that
    // registered in a file already unlinked that way opens again: the name is what programs
    // share, so an unnamed file would be an object of its own.
    const auto started = std::chrono::steady_clock::now();
    disposition_ = disposition;
    bool replaced = false;
    for (;;) {
        replaceDamaged_ = false;
        if (!openOnce(kind, name, payloadBytes, disposition, initialise)) {
            if (!replaceDamaged_ || replaced)
                return false;
            replaced = true; // the damaged file is gone: make the object anew, once
            continue;
        }
        if (isStillNamed(fd_, systemName_))
            return true;
        close();
        if (std::chrono::steady_clock::now() - started > kSetUpGiveUp)
            return fail("keeps vanishing while being opened", 0);
    }
}

bool NamedBlock::openOnce(std::string_view kind, std::string_view name, std::size_t payloadBytes,
                          Disposition disposition, const Initialise& initialise)
{
    close();
    error_.clear();
    systemName_ = sharedObjectName(kind, name);
    const std::size_t wantedBytes = kPayloadOffset + payloadBytes;
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - started; };
    const ProcessStamp self = ProcessStamp::current();

    // 1. A descriptor: make the file, or open the one that exists (retrying when it vanishes
    //    between the two calls).
    bool madeFile = false;
    for (;;) {
        if (disposition == Disposition::CreateOrOpen) {
            fd_ = shm_open(systemName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                madeFile = true;
                break;
            }
            if (errno != EEXIST)
                return fail("cannot create", errno);
        }
        fd_ = shm_open(systemName_.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd_ >= 0)
            break;
        if (errno != ENOENT)
            return fail("cannot open", errno);
        if (disposition == Disposition::OpenExisting)
            return fail("no such object", 0);
        if (elapsed() > kSetUpGiveUp)
            return fail("keeps vanishing while being opened", 0);
    }
    struct stat info { };
    if (fstat(fd_, &info) != 0)
        return fail("cannot stat", errno);
    if (info.st_uid != geteuid() || (info.st_mode & 077) != 0)
        return fail("belongs to another user or is open to others; not used", 0);
    if (madeFile && ftruncate(fd_, static_cast<off_t>(wantedBytes)) != 0) {
        const int error = errno;
        shm_unlink(systemName_.c_str());
        return fail("cannot size", error);
    }

    // 2. Wait until the file holds at least the header; size it ourselves when its creator died
    //    before doing so.
    for (;;) {
        if (fstat(fd_, &info) != 0)
            return fail("cannot stat", errno);
        if (static_cast<std::size_t>(info.st_size) >= kPayloadOffset)
            break;
        if (elapsed() > kSetUpGrace) {
            if (disposition == Disposition::OpenExisting)
                return fail("no such object (left unfinished by its creator)", 0);
            if (ftruncate(fd_, static_cast<off_t>(wantedBytes)) != 0)
                return fail("cannot size", errno);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mappedBytes_ = static_cast<std::size_t>(info.st_size);
    mapping_ = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        return fail("cannot map", errno);
    }

    // 3. Wait until the block is set up; set it up when we made it, or when whoever began has died.
    Header* header = headerOf(mapping_);
    bool initialisedHere = false;
    if (!isOurState(header->state.load(std::memory_order_acquire)))
        return notOurs("has a header of no layout of ours");
    while (header->state.load(std::memory_order_acquire) != kStateReady) {
        std::int32_t initialiser = header->initialiserPid.load();
        const bool takeOver = (initialiser == 0 && (madeFile || elapsed() > kSetUpGrace)) ||
                              (initialiser != 0 && !ProcessStamp{initialiser, 0}.isAlive());
        if (takeOver && disposition == Disposition::CreateOrOpen &&
            header->initialiserPid.compare_exchange_strong(initialiser, self.pid)) {
            if (fstat(fd_, &info) != 0)
                return fail("cannot stat", errno);
            if (static_cast<std::size_t>(info.st_size) < wantedBytes &&
                ftruncate(fd_, static_cast<off_t>(wantedBytes)) != 0)
                return fail("cannot size", errno);
            if (fstat(fd_, &info) != 0)
                return fail("cannot stat", errno);
            munmap(mapping_, mappedBytes_);
            mappedBytes_ = static_cast<std::size_t>(info.st_size);
            mapping_ = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
            if (mapping_ == MAP_FAILED) {
                mapping_ = nullptr;
                return fail("cannot map", errno);
            }
            header = headerOf(mapping_);
            header->version = kLayoutVersion;
            header->payloadBytes = mappedBytes_ - kPayloadOffset;
            initSharedMutex(&header->lock, /*recursive=*/false);
            std::memset(header->openers, 0, sizeof header->openers);
            header->openers[0] = Opener{self.pid, 1, self.startTime};
            void* payload = static_cast<char*>(mapping_) + kPayloadOffset;
            std::memset(payload, 0, header->payloadBytes);
            if (initialise)
                initialise(payload);
            header->state.store(kStateReady, std::memory_order_release);
            initialisedHere = true;
            break;
        }
        if (elapsed() > kSetUpGiveUp)
            return fail("was left unfinished by another process", 0);
        if (disposition == Disposition::OpenExisting && elapsed() > kSetUpGrace)
            return fail("no such object (left unfinished by its creator)", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return finishOpen(payloadBytes, disposition, initialise, initialisedHere);
}

bool NamedBlock::finishOpen(std::size_t wantedPayloadBytes, Disposition disposition, const Initialise& initialise,
                            bool initialisedHere)
{
    Header* header = headerOf(mapping_);
    if (header->version != kLayoutVersion)
        return notOurs("has an unknown layout");
    std::pair<void*, std::size_t> oldMapping{nullptr, 0};
    const auto releaseOld = [&] {
        if (oldMapping.first != nullptr)
            munmap(oldMapping.first, oldMapping.second);
        oldMapping = {nullptr, 0};
    };
    // Maps the whole file and checks that the header fits it and holds the payload wanted;
    // on failure `problem` and `problemErrno` say why, and nothing is released yet.
    std::string problem;
    int problemErrno = 0;
    const auto mapAll = [&]() -> bool {
        struct stat info { };
        if (fstat(fd_, &info) != 0) {
            problem = "cannot stat";
            problemErrno = errno;
            return false;
        }
        const std::size_t fileBytes = static_cast<std::size_t>(info.st_size);
        if (header->payloadBytes > fileBytes - kPayloadOffset) {
            problem = kShorterThanItsHeader;
            return false;
        }
        if (header->payloadBytes < wantedPayloadBytes) {
            problem = "exists with " + std::to_string(header->payloadBytes) + " bytes, " +
                      std::to_string(wantedPayloadBytes) + " wanted";
            return false;
        }
        if (fileBytes > mappedBytes_) {
            // The old mapping stays: the caller may hold the header's lock through it.
            void* bigger = mmap(nullptr, fileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
            if (bigger == MAP_FAILED) {
                problem = "cannot map";
                problemErrno = errno;
                return false;
            }
            oldMapping = {mapping_, mappedBytes_};
            mapping_ = bigger;
            mappedBytes_ = fileBytes;
            header = headerOf(mapping_);
        }
        payload_ = static_cast<char*>(mapping_) + kPayloadOffset;
        payloadBytes_ = static_cast<std::size_t>(header->payloadBytes);
        return true;
    };
    if (initialisedHere) {
        if (!mapAll())
            return fail(problem, problemErrno);
        releaseOld();
        created_ = true;
        return true;
    }

    // 4. Register; a block that no live process has open is handed out fresh, grown to the size
    //    wanted when it is smaller (a file left by a program of an earlier layout).
    const ProcessStamp self = ProcessStamp::current();
    switch (lockShared(&header->lock, Deadline::afterMs(kHeaderLockMs))) {
    case SharedLockResult::Locked:
    case SharedLockResult::OwnerDied:
        break;
    case SharedLockResult::Timeout:
        return fail("its header is held by a process that does not let it go", 0);
    case SharedLockResult::Failed:
        return notOurs("cannot lock its header");
    }
    // Unlocks through the mapping that locked, which mapAll keeps until then.
    pthread_mutex_t* const lock = &header->lock;
    const auto failLocked = [&](const std::string& what, int errorNumber) {
        unlockShared(lock);
        releaseOld();
        return fail(what, errorNumber);
    };
    bool anyAlive = false;
    for (Opener& opener : header->openers) {
        if (opener.pid == 0)
            continue;
        if (ProcessStamp{opener.pid, opener.startTime}.isAlive())
            anyAlive = true;
        else
            opener = Opener{};
    }
    if (!anyAlive && disposition == Disposition::OpenExisting)
        return failLocked("no such object (no running process has it open)", 0);
    if (!anyAlive && header->payloadBytes < wantedPayloadBytes) {
        if (ftruncate(fd_, static_cast<off_t>(kPayloadOffset + wantedPayloadBytes)) != 0)
            return failLocked("cannot size", errno);
        header->payloadBytes = wantedPayloadBytes;
    }
    if (!mapAll()) {
        if (problem == kShorterThanItsHeader) {
            unlockShared(lock);
            releaseOld();
            return notOurs(problem);
        }
        return failLocked(problem, problemErrno);
    }
    if (!anyAlive) {
        std::memset(payload_, 0, payloadBytes_);
        if (initialise)
            initialise(payload_);
        created_ = true;
    }
    registerOpener(header, self);
    unlockShared(lock);
    releaseOld();
    return true;
}

void NamedBlock::close()
{
    if (mapping_) {
        Header* header = headerOf(mapping_);
        // A lock not let go within the deadline leaves this process in the table, where the next
        // open finds it gone; the close itself never hangs on another process.
        const SharedLockResult locked =
            header->state.load(std::memory_order_acquire) == kStateReady && header->version == kLayoutVersion
                ? lockShared(&header->lock, Deadline::afterMs(kHeaderLockMs))
                : SharedLockResult::Failed;
        if (locked == SharedLockResult::Locked || locked == SharedLockResult::OwnerDied) {
            const ProcessStamp self = ProcessStamp::current();
            for (Opener& opener : header->openers) {
                if (opener.pid == self.pid && opener.startTime == self.startTime) {
                    if (--opener.handles == 0)
                        opener = Opener{};
                    break;
                }
            }
            // The last handle of all running processes is gone: the object goes with it, as a
            // Windows object does, rather than staying in /dev/shm. Only while the name is still
            // this file's: a later object of the same name belongs to others.
            const bool anyAlive =
                std::any_of(std::begin(header->openers), std::end(header->openers), [](const Opener& opener) {
                    return opener.pid != 0 && ProcessStamp{opener.pid, opener.startTime}.isAlive();
                });
            if (!anyAlive && fd_ >= 0 && isStillNamed(fd_, systemName_))
                shm_unlink(systemName_.c_str());
            unlockShared(&header->lock);
        }
        munmap(mapping_, mappedBytes_);
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    mapping_ = nullptr;
    mappedBytes_ = 0;
    payload_ = nullptr;
    payloadBytes_ = 0;
    created_ = false;
}

bool NamedBlock::remove(std::string_view kind, std::string_view name)
{
    return shm_unlink(sharedObjectName(kind, name).c_str()) == 0;
}

} // namespace platform
