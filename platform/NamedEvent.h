// A named event shared between processes ("ENABLE-DND", the simulator's request and acknowledge
// events), manual or auto reset, with the semantics of a Windows event.
#pragma once

#include "platform/NamedBlock.h"
#include "platform/Timeout.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// An event in POSIX shared memory: its state guarded by a robust process-shared mutex, waiters
/// sleeping on a futex word. A manual-reset event stays signalled until reset() and releases
/// every waiter; an auto-reset event releases one waiter and resets itself. A process that dies
/// while waiting or while inside a call blocks nobody.
class NamedEvent {
public:
    enum class Reset { Manual, Auto };
    enum class Result { Signaled, Timeout, Failed };

    NamedEvent() = default;

    /// Creates the event with `reset` behaviour and `initiallySignaled` state, or opens it when
    /// it exists (its behaviour and state stay as they are); created() tells which. False on
    /// failure, with error() saying why.
    [[nodiscard]] bool open(std::string_view name, Reset reset, bool initiallySignaled);
    /// Opens an existing event only; false when no running process has it open.
    [[nodiscard]] bool openExisting(std::string_view name);

    void close() { block_.close(); }
    [[nodiscard]] bool isOpen() const { return block_.isOpen(); }
    [[nodiscard]] bool created() const { return block_.created(); }
    [[nodiscard]] const std::string& error() const { return block_.error(); }

    /// Signals: a manual-reset event releases all waiters and stays signalled; an auto-reset
    /// event releases one waiter, or stays signalled until one comes.
    bool set();
    /// Makes the event non-signalled.
    bool reset();
    /// Releases the waiters present now (all of them for manual reset, one for auto reset) and
    /// leaves the event non-signalled. With nobody waiting it does nothing, as on Windows.
    bool pulse();
    /// Waits until the event is signalled, at most `timeoutMs` (0: just test; kInfiniteMs: no
    /// limit). An auto-reset event is reset by the wait that it releases.
    [[nodiscard]] Result wait(std::uint32_t timeoutMs);
    /// How many waits on the event, in any process, are under way now: a pulse releases those.
    /// A process that died inside a wait stays counted. 0 when the event is not open.
    [[nodiscard]] std::uint32_t waiters() const;

    /// Removes the name; processes that have it open keep it. False when there is none.
    static bool remove(std::string_view name);

private:
    NamedBlock block_;
};

} // namespace platform
