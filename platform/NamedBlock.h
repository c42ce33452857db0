// A block of POSIX shared memory under a program-given name, with the lifetime of a Windows
// named object: it is "created" when no running process has it open, however long its file has
// lingered in /dev/shm. Private to platform/: SharedMemory and the named mutex, event and
// semaphore are built on it.
//
// Layout: a header page (state word, a robust mutex, the table of processes that have the block
// open) followed by the payload. The process that creates the file, or takes over from one that
// died while setting it up, initialises header and payload before it marks the block ready;
// others wait for that mark. Every open registers the process in the table under the header's
// mutex; an open that finds no live process in the table re-initialises the payload, as Windows
// would hand out a fresh object once the last handle was gone. The close of the last handle of
// all running processes unlinks the name under the header's mutex; a process that was between
// shm_open and registering then finds its file no longer named and opens again. A process that
// ends without closing leaves its file to the next user of the name. The header's lock is waited
// for a few seconds at most, in an open and in a close; a file whose header cannot be one of
// ours is refused at once, and replaced by an open that may create the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// A running process: its pid and its start time (clock ticks since boot, from /proc), so that a
/// pid reused by a later process is not taken for the one recorded.
struct ProcessStamp {
    std::int32_t pid = 0;
    std::uint64_t startTime = 0;

    /// The calling process.
    [[nodiscard]] static ProcessStamp current() noexcept;
    /// False once the process has ended (a zombie counts as ended) or its pid was reused. A
    /// start time of 0 checks the pid alone. Never throws: it is asked under the objects' locks.
    [[nodiscard]] bool isAlive() const noexcept;
    friend bool operator==(const ProcessStamp&, const ProcessStamp&) = default;
};

class NamedBlock {
public:
    enum class Disposition { CreateOrOpen, OpenExisting };
    /// Sets up a fresh payload (given zero-filled). Runs with no other process using the block.
    using Initialise = std::function<void(void* payload)>;

    NamedBlock() = default;
    ~NamedBlock();
    NamedBlock(NamedBlock&& other) noexcept;
    NamedBlock& operator=(NamedBlock&& other) noexcept;
    NamedBlock(const NamedBlock&) = delete;
    NamedBlock& operator=(const NamedBlock&) = delete;

    /// Opens the block `name` of kind `kind` with at least `payloadBytes` of payload (0 with
    /// OpenExisting: whatever it has; an existing smaller block is an error). OpenExisting fails
    /// when no live process has it open.
    /// On failure returns false and error() says why; the object stays closed.
    [[nodiscard]] bool open(std::string_view kind, std::string_view name, std::size_t payloadBytes,
                            Disposition disposition, const Initialise& initialise);
    /// Drops this process's registration and unmaps; the last handle of all running processes
    /// also removes the name. Safe to call when closed.
    void close();

    [[nodiscard]] bool isOpen() const { return payload_ != nullptr; }
    [[nodiscard]] void* payload() const { return payload_; }
    [[nodiscard]] std::size_t payloadBytes() const { return payloadBytes_; }
    /// True when this open made the object (new file, or nobody alive had it open).
    [[nodiscard]] bool created() const { return created_; }
    [[nodiscard]] const std::string& error() const { return error_; }

    /// Unlinks the name (processes that have it open keep their block). False when absent.
    static bool remove(std::string_view kind, std::string_view name);

private:
    bool openOnce(std::string_view kind, std::string_view name, std::size_t payloadBytes, Disposition disposition,
                  const Initialise& initialise);
    bool fail(const std::string& what, int errorNumber);
    /// Fails on a file that cannot be a block of ours; with CreateOrOpen its name is removed
    /// first, for open to make the object anew.
    bool notOurs(const std::string& what);
    bool finishOpen(std::size_t wantedPayloadBytes, Disposition disposition, const Initialise& initialise,
                    bool initialisedHere);

    int fd_ = -1;
    void* mapping_ = nullptr;
    std::size_t mappedBytes_ = 0;
    void* payload_ = nullptr;
    std::size_t payloadBytes_ = 0;
    bool created_ = false;
    Disposition disposition_ = Disposition::CreateOrOpen;
    bool replaceDamaged_ = false;
    std::string systemName_;
    std::string error_;
};

} // namespace platform
