// The progress and cancel channel between processes: a child that computes (the tool-path
// calculation, the CAD import, the IGES reader) writes a progress percentage and now and then a
// message into the named block "TAVCommon_Mem"; the main program polls it. Every access happens
// under the named semaphore "TAVCommon_SemMem". Also the process-local cancel flag that long
// loops consult.
//
// Block layout (1036 bytes): offset 0 progress flag (1 byte: 1 = a value waits to be read),
// 4 progress value (int32 little-endian), 8 message flag (1 byte), 9 message (1024 bytes,
// 0-terminated, at most 1022 bytes of text), the rest reserved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// All operations are static: the channel is one per process. The writer side lives in the
/// small library TAVProgress so that every program that reports progress links the same code.
class TAVCAMCommon {
public:
    static constexpr std::size_t kBlockBytes = 1036;
    /// A message must be shorter than this many bytes to be stored.
    static constexpr std::size_t kMessageLimitBytes = 1023;
    /// The longest wait for the semaphore. A holder that died gives its unit back on its own;
    /// one that hangs must not hang the other side, which then reports failure.
    static constexpr std::uint32_t kLockTimeoutMs = 2000;

    /// Opens or creates the semaphore (available when new) and creates or opens the block,
    /// keeping both open until `CloseCommonShareMem` (the semaphore until the process ends).
    /// False, with a console line, when either cannot be made.
    [[nodiscard]] static bool CreateCommonShareMem();
    /// Lets go of the block kept by `CreateCommonShareMem`. Returns true, so a caller may drop
    /// the result.
    static bool CloseCommonShareMem();
    /// Lets go of the block and the semaphore kept by `CreateCommonShareMem`, for a program that
    /// is ended without running its static destructors: the last process to let go of them takes
    /// them out of the shared-memory folder.
    static void ReleaseCommonShareMem();

    /// The window that the relative writes map into: each phase of a long task reports its own
    /// 0 to 100 into its share of the whole. Initially 0 to 100.
    static void SetProgressMinMax(std::int32_t min, std::int32_t max);
    static std::int32_t GetProgressMin();
    static std::int32_t GetProgressMax();

    // The writes below are not [[nodiscard]]: a value or a message that does not arrive leaves
    // the other side's bar or line where it was and changes nothing the writer makes, so a
    // writer has nothing to do about it. A missing block is said by the false alone: nothing is
    // printed.

    /// Stores `value` as given and marks it unread. False when no block exists (nothing is
    /// printed) and when the semaphore cannot be had in time.
    static bool WriteProgressRatio(std::int32_t value);
    /// Writes min + trunc((max - min) / (hi - lo) * (value - lo)) of the current window; hi must
    /// differ from lo (when it does not, min is written).
    static bool WriteProgressRatio(double lo, double hi, double value);
    /// Writes min + trunc(percentage / 100 * (max - min)) of the current window.
    static bool WriteProgressRatioRelative(double percentage);
    /// Delivers the unread value and marks it read, or -1 when none arrived since the last read.
    /// Creates the block when it does not exist yet. False when the block can be neither made
    /// nor opened, or the semaphore cannot be had in time.
    [[nodiscard]] static bool GetProgressRatio(std::int32_t& value);

    /// Stores a message shorter than 1023 bytes and marks it unread; a longer one is dropped
    /// (still true). False as `WriteProgressRatio`.
    static bool WriteMessage(const std::string& text);
    /// Delivers the unread message and marks it read; otherwise leaves `text` as it is. False as
    /// `GetProgressRatio`.
    [[nodiscard]] static bool GetMessageA(std::string& text);

    /// The process-local cancel flag: set by `ExecuteCancel`, cleared by `InitalizeExecuteMode`,
    /// read by `CheckExecuteCancelMode`. Safe to use from any thread.
    static void ExecuteCancel();
    static void InitalizeExecuteMode();
    static bool CheckExecuteCancelMode();

    /// Uses other names for the block and the semaphore in this process, so that tests running
    /// side by side do not share one channel. Production code never calls it.
    static void UseObjectNames(const std::string& blockName, const std::string& semaphoreName);
};
