// The workers that feed a command file to the machine's driver on their own thread: text in
// batches of lines, text two lines at a time (the Birch), blocks of bytes, or the whole file at
// once (the Cedar). They talk to the user interface only through the output events and the
// send-failed flag, and touch no widget.
#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <string>

class CTAVMachine;

/// Why a worker ended.
enum OutputEnd : int {
    kOutputFileNotOpened = 0,
    kOutputCancelled = 1,
    kOutputEndOfData = 2,
    kOutputSendFailed = 3,
};

/// What a worker is given: made by the output operation and freed by it once the worker has
/// ended.
struct OutputJob {
    std::string path;
    CTAVMachine* machine = nullptr; // not owned
    /// Paces the pauses after progress pulses (the real clock when null).
    platform::Clock* clock = nullptr;
    /// How the worker ended (an OutputEnd), -1 while it runs.
    std::atomic<int> endCode{-1};
    /// The progress pulses sent.
    std::atomic<int> pulses{0};
};

/// Text batch sizes: the line workers and the Birch's.
inline constexpr int kTextBatchLines = 400;
inline constexpr int kTextPairLines = 2;
inline constexpr int kBinaryBlockBytes = 4096;

/// Thread procedures: reset "TAV-OUTPUT" and "TAV-OUTPUT-PROGRESS", send, record how they ended
/// in the job, set "TAV-OUTPUT". Each returns 0.
int OutputTextWorker(OutputJob* job);
int OutputTextPairWorker(OutputJob* job);
int OutputBinaryWorker(OutputJob* job);
/// The Cedar's worker: the whole file in one send.
int OutputWholeFileWorker(OutputJob* job);

/// The sending loops themselves (no events of the job's start and end). Lines go without their
/// line ends ("\r\n" or "\n"), `batchLines` at a time; "TAV-OUTPUT-CANCEL" is looked at before
/// every batch or block; a refused send sets the send-failed flag. The OutputEnd they ended with.
int SendTextLines(OutputJob& job, int batchLines);
int SendBinaryBlocks(OutputJob& job);

/// The driver's SendText of the file's path: for the Cedar this sends the whole file through its
/// control library. The driver's result.
int OutputWholeFile(OutputJob* job);
