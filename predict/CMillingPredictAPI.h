// The one implementation of the exported predictor interface.
#pragma once

#include "predict/IMillingPredictAPI.h"

namespace predict {

class CPredictMachine;

class CMillingPredictAPI final : public IMillingPredictAPI {
public:
    explicit CMillingPredictAPI(CPredictMachine& machine) : machine_(&machine) { }

    const wchar_t* GetVersionW() override;
    const char* GetVersion() override;
    bool Reset() override;
    bool StartW(const wchar_t* inputPath, const wchar_t* outputPath) override;
    bool Start(const char* inputPath, const char* outputPath) override;
    bool Cancel() override;
    bool IsRunning() override;
    bool HasFailed() override;
    int GetProgress() override;
    int GetTotalSeconds() override;

private:
    CPredictMachine* machine_;
};

} // namespace predict

/// The exported entry point: the library's interface object (never null, never freed).
extern "C" __attribute__((visibility("default"))) IMillingPredictAPI* GetMillingPredictAPI();
/// The exported failure text of the last run (see GetMillingPredictFailureFunction).
extern "C" __attribute__((visibility("default"))) const char* GetMillingPredictFailure();
