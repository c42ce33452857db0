// The machining-time predictor as the output side uses it: the library is loaded for one
// prediction run and freed after it, so a run always starts on a fresh library.
#pragma once

#include "platform/DynamicLibrary.h"
#include "predict/IMillingPredictAPI.h"

#include <string>

class CPredictLibrary {
public:
    /// Loads "CedarPredictAPI.dll" (or `fileName`), binds "GetMillingPredictAPI" and asks the
    /// library's version once. A library or entry that is missing leaves every call failing.
    explicit CPredictLibrary(const char* fileName = "CedarPredictAPI.dll");
    /// Unloads as `Unload` does.
    ~CPredictLibrary();
    CPredictLibrary(const CPredictLibrary&) = delete;
    CPredictLibrary& operator=(const CPredictLibrary&) = delete;

    /// Each forwards to the library's operation of the same name; false or 0 without the entry.
    bool Reset();
    bool Start(const char* inputPath, const char* outputPath);
    bool IsRunning();
    bool HasFailed();
    int GetProgress();
    int GetTotalSeconds();
    /// Why the last run failed, as the library words it (the file, the line, the command or
    /// word it refused and the reason); empty while a run is going, after a success, and from a
    /// library without the text.
    std::string FailureText();

    /// Frees the library; 1 when it was freed, 0 when nothing was loaded. A run still going is
    /// cancelled first: the library is freed only once its worker has ended (waited for up to
    /// 10 s; a worker that does not end keeps the library loaded and gives 0).
    int Unload();

    [[nodiscard]] bool IsLoaded() const { return m_module.isLoaded(); }
    /// Why the library or its entry could not be bound.
    [[nodiscard]] const std::string& Error() const { return m_module.error(); }

private:
    IMillingPredictAPI* api();

    GetMillingPredictAPIFunction m_entry = nullptr;
    GetMillingPredictFailureFunction m_failure = nullptr;
    platform::DynamicLibrary m_module;
};
