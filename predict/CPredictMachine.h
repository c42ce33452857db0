// Everything one prediction run uses: the simulated machine, its interpreter, the input
// stream, the time records, and the worker thread that plays the command file.
#pragma once

#include "predict/CAnnotatedCopy.h"
#include "predict/CMovingAligner.h"
#include "predict/CPredictHead.h"
#include "predict/CPredictRecord.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictStream.h"
#include "predict/CPredictTool.h"
#include "predict/CPredictToolStocker.h"
#include "predict/interp/CTrelkNCCode.h"

#include "platform/RegularFile.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace predict {

class CPredictMachine {
public:
    static constexpr std::uint32_t kSettlingMs = 1000;

    CPredictMachine();
    ~CPredictMachine();
    CPredictMachine(const CPredictMachine&) = delete;
    CPredictMachine& operator=(const CPredictMachine&) = delete;

    /// Clock to 0 and the head initialised; false while a run is active.
    bool Reset();
    /// Starts the worker on `input`, writing the annotated copy to `output` when not empty.
    /// A run always begins on an initialised machine: when the caller did not Reset since the
    /// last run (or ever), Start does it first. False while a run is active (also when another
    /// thread starts one at the same moment), when that Reset fails, or when no thread can be
    /// made.
    bool Start(const std::string& input, const std::string& output);
    /// Sets the cancel request and joins the worker.
    void Cancel();
    bool IsRunning() const { return running_.load(std::memory_order_acquire); }
    bool HasFailed() const { return failed_.load(std::memory_order_acquire); }
    int GetProgress() const;
    std::uint64_t GetTotalSeconds() const { return records_.GetRemainingSeconds(0); }
    /// Why the last run failed: the file and what in it was refused, or what could not be read
    /// or written; empty after a success or a cancel. Read it only once the run has ended.
    const std::string& FailureText() const { return failureText_; }
    /// Waits for the worker to end (tests and library unload).
    void Join();

    CPredictHead& head() { return head_; }
    CTrelkNCCode& interpreter() { return interpreter_; }
    const CPredictRecord& records() const { return records_; }
    /// Runs the prediction on the calling thread (the worker's body); true on success.
    bool RunPrediction();

private:
    void PredictThreadProc();
    void EndRun();
    bool Settle();
    /// Reset's work, with the control lock held.
    bool ResetLocked();
    /// Fails the run when the command file changed since it was opened: cut shorter or written
    /// to while it was read, its bytes are not the program whose time was simulated.
    bool InputUnchanged(std::FILE* input, const std::optional<platform::FileStamp>& opened, bool cutShort);
    /// `inputCutShort` tells whether the input ended before its length while it was copied.
    bool MakeAnnotatedCopy(std::FILE* input, std::FILE* output, bool& inputCutShort);
    bool CopyWholeFile(std::FILE* input, std::FILE* output);
    /// Keeps `text` as the failure text and says it on standard error.
    void Fail(std::string text);

    CPredictSpindleDriver spindle_;
    CPredictTool tool_;
    CPredictToolStocker stocker_;
    CMovingAligner aligner_;
    CPredictHead head_;
    CTrelkNCCode interpreter_;
    CPredictStream input_;
    CPredictRecord records_;
    std::uint32_t settlingMs_ = kSettlingMs;
    std::string inputPath_;
    std::string outputPath_;
    std::string failureText_;
    // Reset, Start and Cancel one at a time: the check that no run is active and the start of
    // the worker are one step, so two callers can never both start one.
    std::mutex controlMutex_;
    bool resetSinceRun_ = false;
    mutable std::mutex annotatorMutex_;
    CAnnotatedCopy* annotator_ = nullptr;
    std::atomic<bool> outputWanted_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> running_{false};
    std::thread worker_;
};

} // namespace predict
