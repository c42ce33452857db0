// Binding of the machining-time predictor, loaded per prediction run.
#include "app/machines/CPredictLibrary.h"

#include <chrono>
#include <thread>

namespace {

// Runs a predictor that lives in a separately loaded library and works on its own thread. The
// constructor loads the library and finds its entry function, and each call then asks that entry
// for the predictor object and forwards to it. Unload must see the worker end before the code is
// freed, and these two constants set how long and how often it checks.
constexpr auto kWorkerEndLimit = std::chrono::seconds(10);
constexpr auto kWorkerEndPoll = std::chrono::milliseconds(10);

} // namespace

CPredictLibrary::CPredictLibrary(const char* fileName)
{
    if (!m_module.load(fileName))
        return;
    m_entry = m_module.function<GetMillingPredictAPIFunction>("GetMillingPredictAPI");
    if (IMillingPredictAPI* predictor = api()) {
        (void)predictor->GetVersion();
        // Optional: a library without this function still works, and FailureText then returns an
        // empty string.
        m_failure = m_module.function<GetMillingPredictFailureFunction>("GetMillingPredictFailure");
    }
}

CPredictLibrary::~CPredictLibrary()
{
    (void)Unload();
}

// A null result covers both a failed load and an entry that returns no object, so callers need a
// single check.
IMillingPredictAPI* CPredictLibrary::api()
{
    return m_entry != nullptr ? m_entry() : nullptr;
}

bool CPredictLibrary::Reset()
{
    IMillingPredictAPI* predictor = api();
    return predictor != nullptr && predictor->Reset();
}

bool CPredictLibrary::Start(const char* inputPath, const char* outputPath)
{
    IMillingPredictAPI* predictor = api();
    return predictor != nullptr && predictor->Start(inputPath, outputPath);
}

bool CPredictLibrary::IsRunning()
{
    IMillingPredictAPI* predictor = api();
    return predictor != nullptr && predictor->IsRunning();
}

bool CPredictLibrary::HasFailed()
{
    IMillingPredictAPI* predictor = api();
    return predictor != nullptr && predictor->HasFailed();
}

int CPredictLibrary::GetProgress()
{
    IMillingPredictAPI* predictor = api();
    return predictor != nullptr ? predictor->GetProgress() : 0;
}

int CPredictLibrary::GetTotalSeconds()
{
    IMillingPredictAPI* predictor = api();
    return predictor != nullptr ? predictor->GetTotalSeconds() : 0;
}

std::string CPredictLibrary::FailureText()
{
    // The text is fetched only once no run is going, and it is copied into a string, so the result
    // does not depend on the library staying loaded.
    IMillingPredictAPI* predictor = api();
    if (predictor == nullptr || m_failure == nullptr || predictor->IsRunning())
        return {};
    const char* text = m_failure();
    return text != nullptr ? text : "";
}

int CPredictLibrary::Unload()
{
    if (!m_module.isLoaded())
        return 0;
    // Freeing the code under its own worker thread would crash the program: stop the run and
    // see it end first.
    if (IMillingPredictAPI* predictor = api(); predictor != nullptr && predictor->IsRunning()) {
        (void)predictor->Cancel();
        const auto limit = std::chrono::steady_clock::now() + kWorkerEndLimit;
        while (predictor->IsRunning()) {
            // Giving up leaves the module and both pointers as they were, so the object stays
            // usable and Unload can be tried again.
            if (std::chrono::steady_clock::now() >= limit)
                return 0;
            std::this_thread::sleep_for(kWorkerEndPoll);
        }
    }
    // Cleared before the code goes away, so that later calls return false or 0 through api().
    m_entry = nullptr;
    m_failure = nullptr;
    m_module.unload();
    return 1;
}
