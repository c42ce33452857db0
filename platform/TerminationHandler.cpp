#include "platform/TerminationHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// Everything the handlers read is set before or outside them and kept in fixed storage: a
// signal handler may not allocate.
char cleanupFolder[4096];
char cleanupFile[4096];
char cleanupOutput[4096];
// What stood under the output's name when it was registered.
struct OutputStamp {
    bool existed = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec written{};
} outputStamp;
std::atomic<int> childPid{0};
// The writers' temporary files; a slot's path is set before it is marked used.
constexpr int kTemporarySlots = 16;
struct TemporarySlot {
    std::atomic<bool> used{false};
    char path[4096];
} temporaries[kTemporarySlots];
// Where the run stands towards its result file.
enum Phase : int {
    kRunning,    // no stop asked for, result not committed
    kStopping,   // a stop was asked for: the result is not put in place
    kCommitting, // the result is being renamed into place: a stop now waits for the outcome
    kCommitted,  // the result is in place: later stops are ignored
};
std::atomic<int> phase{kRunning};
std::atomic<bool> stopDeferred{false};
char resultFile[4096];
void (*terminateHook)() = nullptr;
int forcedExitCode = 0;
unsigned graceSecondsLeft = 0;

// Removes the plain files of the folder, with system calls only.
void removeFiles(const char* folder)
{
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dir < 0)
        return;
    alignas(8) char entries[4096];
    for (;;) {
        const long got = syscall(SYS_getdents64, dir, entries, sizeof entries);
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name
            unsigned short length = 0;
            std::memcpy(&length, entries + at + 16, sizeof length);
            const char* name = entries + at + 19;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                (void)unlinkat(dir, name, 0);
            at += length;
        }
    }
    close(dir);
}

// Removes the registered folder. A file that another thread of the program made after the
// listing keeps the folder; a few more rounds take such late ones too.
void removeCleanupFolder()
{
    if (cleanupFolder[0] == '\0')
        return;
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        removeFiles(cleanupFolder);
        if (rmdir(cleanupFolder) == 0 || errno == ENOENT)
            return;
    }
}

// Removes the registered output unless it is the untouched file that stood there before.
void removeCleanupOutput()
{
    if (cleanupOutput[0] == '\0')
        return;
    struct stat now { };
    if (lstat(cleanupOutput, &now) != 0)
        return;
    const OutputStamp& before = outputStamp;
    const bool untouched = before.existed && now.st_dev == before.device && now.st_ino == before.inode &&
                           now.st_size == before.size && now.st_mtim.tv_sec == before.written.tv_sec &&
                           now.st_mtim.tv_nsec == before.written.tv_nsec;
    if (!untouched)
        (void)unlink(cleanupOutput);
}

extern "C" void onGraceOver(int)
{
    removeCleanupFolder();
    if (cleanupFile[0] != '\0')
        (void)unlink(cleanupFile);
    for (TemporarySlot& slot : temporaries) {
        if (slot.used.load() && slot.path[0] != '\0')
            (void)unlink(slot.path);
    }
    removeCleanupOutput();
    if (const int pid = childPid.load(); pid > 0)
        (void)kill(pid, SIGKILL);
    _exit(forcedExitCode & 0xff);
}

// Whether a stop asked for now takes effect: not while or after the result is put in place.
bool stopTakesEffect()
{
    int expected = kRunning;
    if (phase.compare_exchange_strong(expected, kStopping) || expected == kStopping)
        return true;
    if (expected == kCommitted)
        return false;
    // Committing: the rename decides. Should it have failed meanwhile, the stop is ours to make
    // (endOutputCommit and this handler each take the deferred stop at most once).
    stopDeferred.store(true);
    if (phase.load() != kRunning || !stopDeferred.exchange(false))
        return false;
    expected = kRunning;
    return phase.compare_exchange_strong(expected, kStopping) || expected == kStopping;
}

extern "C" void onTerminate(int)
{
    if (!stopTakesEffect())
        return;
    if (terminateHook != nullptr)
        terminateHook();
    if (graceSecondsLeft == 0)
        onGraceOver(SIGALRM);
    alarm(graceSecondsLeft);
}

} // namespace

void installTerminationHandler(void (*hook)(), unsigned graceSeconds, int exitCode)
{
    terminateHook = hook;
    forcedExitCode = exitCode;
    graceSecondsLeft = graceSeconds;
    struct sigaction action { };
    sigemptyset(&action.sa_mask);
    action.sa_handler = onGraceOver;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = onTerminate;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

namespace {

// The pipe of terminationNoticeDescriptor: read end, write end.
int noticePipe[2] = {-1, -1};

extern "C" void onTerminationNotice(int)
{
    const int saved = errno;
    const char byte = 1;
    (void)!write(noticePipe[1], &byte, 1);
    errno = saved;
}

} // namespace

int terminationNoticeDescriptor()
{
    static const int descriptor = [] {
        if (pipe2(noticePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return -1;
        struct sigaction action { };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        action.sa_handler = onTerminationNotice;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        return noticePipe[0];
    }();
    return descriptor;
}

bool takeTerminationNotices()
{
    bool taken = false;
    char bytes[64];
    while (noticePipe[0] >= 0 && read(noticePipe[0], bytes, sizeof bytes) > 0)
        taken = true;
    return taken;
}

void stopHereForTests(std::string_view point)
{
    const char* const stopAt = std::getenv("CARVONA_STOP_AT");
    // To this thread: a stop sent to the process may let it run on past the point first.
    if (stopAt != nullptr && point == stopAt)
        (void)raise(SIGSTOP);
}

void failWritesPastFileSizeLimit()
{
    struct sigaction action { };
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &action, nullptr);
}

void installTerminationThread(void (*atForcedEnd)(), int exitCode)
{
    forcedExitCode = exitCode;
    static sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread([atForcedEnd] {
        int taken = 0;
        // A stop after the result is in place would take the new result away with the run's
        // other files, and the old one is gone already.
        while (sigwait(&stopSignals, &taken) != 0 || !stopTakesEffect()) { }
        if (atForcedEnd != nullptr)
            atForcedEnd();
        onGraceOver(taken);
    }).detach();
}

namespace {

// Copies the absolute form of `path` into `into` with its first byte last, so that the handler
// never sees half a name; too long a path registers none.
void storePath(char (&into)[4096], const std::filesystem::path& path)
{
    into[0] = '\0';
    if (path.empty())
        return;
    std::error_code failed;
    const std::string text = std::filesystem::absolute(path, failed).string();
    if (failed || text.empty() || text.size() >= sizeof into)
        return;
    std::memcpy(into + 1, text.c_str() + 1, text.size());
    into[0] = text[0];
}

} // namespace

void setTerminationCleanupFolder(const std::filesystem::path& folder)
{
    storePath(cleanupFolder, folder);
}

void setTerminationCleanupFile(const std::filesystem::path& file)
{
    storePath(cleanupFile, file);
}

void setTerminationCleanupOutput(const std::filesystem::path& file)
{
    // The name is taken away before the stamp changes, so the handler never pairs a new name
    // with an old stamp.
    cleanupOutput[0] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    OutputStamp stamp;
    struct stat now { };
    if (!file.empty() && lstat(file.c_str(), &now) == 0) {
        stamp.existed = true;
        stamp.device = now.st_dev;
        stamp.inode = now.st_ino;
        stamp.size = now.st_size;
        stamp.written = now.st_mtim;
    }
    outputStamp = stamp;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    storePath(cleanupOutput, file);
}

void setTerminationChild(int pid)
{
    childPid = pid;
}

int registerTerminationTemporary(const std::filesystem::path& file)
{
    for (int i = 0; i < kTemporarySlots; ++i) {
        bool expected = false;
        if (!temporaries[i].used.compare_exchange_strong(expected, true))
            continue;
        storePath(temporaries[i].path, file);
        return i;
    }
    return -1;
}

void releaseTerminationTemporary(int slot)
{
    if (slot < 0 || slot >= kTemporarySlots)
        return;
    temporaries[slot].path[0] = '\0';
    temporaries[slot].used.store(false);
}

void setTerminationResultFile(const std::filesystem::path& file)
{
    storePath(resultFile, file);
}

bool terminationResultCommitted()
{
    return phase.load() == kCommitted;
}

namespace {

// Whether `target` is the registered result file. Outside the handler: may allocate.
bool isResultFile(const std::filesystem::path& target)
{
    if (resultFile[0] == '\0')
        return false;
    std::error_code failed;
    const std::string text = std::filesystem::absolute(target, failed).string();
    return !failed && text == resultFile;
}

// The result's rename in progress, for endOutputCommit.
bool committingResult = false;

} // namespace

bool beginOutputCommit(const std::filesystem::path& target)
{
    committingResult = false;
    if (!isResultFile(target))
        return true;
    int expected = kRunning;
    if (!phase.compare_exchange_strong(expected, kCommitting))
        return expected == kCommitted; // stopping: the old file stays
    committingResult = true;
    return true;
}

void endOutputCommit(bool renamed)
{
    if (!committingResult)
        return;
    committingResult = false;
    phase.store(renamed ? kCommitted : kRunning);
    // A stop that came during a rename that failed is made now, as if it came after it.
    // To the process, not this thread: a termination thread may be the one that waits for it.
    if (!renamed && stopDeferred.exchange(false))
        (void)kill(getpid(), SIGTERM);
}

} // namespace platform
