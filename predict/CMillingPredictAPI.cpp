// The exported predictor interface and its entry point.
#include "predict/CMillingPredictAPI.h"

#include "predict/CDllApp.h"
#include "predict/CPredictMachine.h"

#include <algorithm>
#include <limits>
#include <string>

namespace predict {

namespace {

// Paths reach us as wide text on the wide entry; file names here are UTF-8.
std::string toUtf8(const wchar_t* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (const wchar_t* p = text; *p != 0; ++p) {
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): a negative one lands beyond 0x10FFFF, replaced below
        auto c = static_cast<std::uint32_t>(*p);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

const wchar_t* CMillingPredictAPI::GetVersionW()
{
    return L"V100";
}

const char* CMillingPredictAPI::GetVersion()
{
    return "V100";
}

bool CMillingPredictAPI::Reset()
{
    return machine_->Reset();
}

bool CMillingPredictAPI::StartW(const wchar_t* inputPath, const wchar_t* outputPath)
{
    if (inputPath == nullptr)
        return false;
    return machine_->Start(toUtf8(inputPath), toUtf8(outputPath));
}

bool CMillingPredictAPI::Start(const char* inputPath, const char* outputPath)
{
    if (inputPath == nullptr)
        return false;
    return machine_->Start(inputPath, outputPath != nullptr ? outputPath : "");
}

bool CMillingPredictAPI::Cancel()
{
    machine_->Cancel();
    return true;
}

bool CMillingPredictAPI::IsRunning()
{
    return machine_->IsRunning();
}

bool CMillingPredictAPI::HasFailed()
{
    return machine_->HasFailed();
}

int CMillingPredictAPI::GetProgress()
{
    return machine_->GetProgress();
}

int CMillingPredictAPI::GetTotalSeconds()
{
    // The interface's int holds 68 years; a longer total reads as the largest value rather
    // than as a negative one.
    const std::uint64_t seconds = machine_->GetTotalSeconds();
    return static_cast<int>(std::min<std::uint64_t>(seconds, std::numeric_limits<int>::max()));
}

} // namespace predict

extern "C" IMillingPredictAPI* GetMillingPredictAPI()
{
    static predict::CMillingPredictAPI api(predict::CDllApp::Instance().machine());
    return &api;
}

extern "C" const char* GetMillingPredictFailure()
{
    // The worker writes the text as it fails: until it has ended there is nothing to read.
    const predict::CPredictMachine& machine = predict::CDllApp::Instance().machine();
    return machine.IsRunning() ? "" : machine.FailureText().c_str();
}
