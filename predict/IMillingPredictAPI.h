// The machining-time predictor as its callers see it. The library exports one function,
// GetMillingPredictAPI, that hands out this interface; the object lives as long as the library
// and the caller never frees it. The slot order of the operations is fixed.
#pragma once

class IMillingPredictAPI {
public:
    virtual const wchar_t* GetVersionW() = 0;
    /// "V100".
    virtual const char* GetVersion() = 0;
    /// Initialises the simulated machine; call before each Start. False while a run is active.
    virtual bool Reset() = 0;
    virtual bool StartW(const wchar_t* inputPath, const wchar_t* outputPath) = 0;
    /// Starts the prediction of `inputPath` on the library's worker thread; an empty
    /// `outputPath` writes no annotated copy. False when the worker could not be started.
    virtual bool Start(const char* inputPath, const char* outputPath) = 0;
    /// Asks the worker to stop and waits until it has ended. Always true.
    virtual bool Cancel() = 0;
    virtual bool IsRunning() = 0;
    /// The failure flag of the last run (cancelled runs count as failed).
    virtual bool HasFailed() = 0;
    /// Percent done, 0 to 100; 100 once the worker has ended.
    virtual int GetProgress() = 0;
    /// Seconds simulated so far; after a successful run, the predicted machining time.
    virtual int GetTotalSeconds() = 0;

protected:
    ~IMillingPredictAPI() = default;
};

/// Type of the exported entry point "GetMillingPredictAPI".
using GetMillingPredictAPIFunction = IMillingPredictAPI* (*)();

/// Type of the exported "GetMillingPredictFailure": why the last run failed (the command file,
/// the line and the command or word it refused, and the reason; or the file that could not be
/// read or written), UTF-8, empty when it did not fail or was cancelled. Read it only once the
/// run has ended; it stays until the next Start. Beside the interface, so that the interface's
/// ten operations stay as they are.
using GetMillingPredictFailureFunction = const char* (*)();
