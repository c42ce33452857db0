// A named mutex shared between processes ("Carvona1.0", "Global\%s_COM", "Global\%s_USE"),
// with the semantics of a Windows mutex: owned by a thread, re-entrant, and abandoned rather
// than lost when its owner dies.
#pragma once

#include "platform/NamedBlock.h"
#include "platform/Timeout.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// A robust, recursive, process-shared pthread mutex in POSIX shared memory. The owning thread
/// may lock it again and must unlock it as many times. When the owner (thread or process) ends
/// while holding it, the next waiter gets it with Result::Abandoned: it now owns the mutex, and
/// whatever the mutex guarded may be half-done.
class NamedMutex {
public:
    enum class Result { Acquired, Abandoned, Timeout, Failed };

    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(NamedMutex&& other) noexcept = default;
    NamedMutex& operator=(NamedMutex&& other) noexcept;

    /// Creates the mutex, or opens it when it exists; created() tells which. With
    /// `initialOwner`, a mutex made by this call is owned by the calling thread (once) from the
    /// start; an existing one is not taken. False on failure, with error() saying why.
    [[nodiscard]] bool open(std::string_view name, bool initialOwner = false);
    /// Opens an existing mutex only; false when no running process has it open.
    [[nodiscard]] bool openExisting(std::string_view name);

    /// Closes this handle. A lock still held stays held by its thread, as on Windows: while a
    /// thread of this process owns the mutex its memory stays mapped until the process ends, so
    /// that the kernel can still mark it abandoned when that thread ends.
    void close();
    [[nodiscard]] bool isOpen() const { return block_.isOpen(); }
    [[nodiscard]] bool created() const { return block_.created(); }
    [[nodiscard]] const std::string& error() const { return block_.error(); }

    /// Locks, waiting at most `timeoutMs` (0: just try; kInfiniteMs: no limit).
    [[nodiscard]] Result lock(std::uint32_t timeoutMs);
    /// Unlocks once; false when the calling thread does not own the mutex.
    bool unlock();

    /// Removes the name; processes that have it open keep it. False when there is none.
    static bool remove(std::string_view name);

private:
    NamedBlock block_;
};

} // namespace platform
