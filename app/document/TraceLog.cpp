// Trace log file and line format.
#include "app/document/TraceLog.h"

#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>

namespace {

bool g_bTraceOn = false;
std::unique_ptr<std::ofstream> g_pTraceFile;
platform::Clock* g_pTraceClock = nullptr;

void writeLine(const std::string& line)
{
    *g_pTraceFile << line << '\n';
    g_pTraceFile->flush();
}

} // namespace

bool IsTraceLogOn()
{
    return g_bTraceOn && g_pTraceFile != nullptr;
}

void SetTraceClock(platform::Clock* clock)
{
    g_pTraceClock = clock;
}

std::string FormatTraceLine(const char* text, const char* argument)
{
    platform::Clock& clock = g_pTraceClock != nullptr ? *g_pTraceClock : platform::systemClock();
    const std::time_t now = std::chrono::system_clock::to_time_t(clock.now());
    std::tm local{};
    char stamp[64] = "";
    if (localtime_r(&now, &local) == nullptr ||
        std::strftime(stamp, sizeof stamp, "(%y/%m/%d-%H:%M:%S)  ", &local) == 0)
        stamp[0] = '\0';
    std::string line = stamp;
    line += text != nullptr ? text : "LOG";
    if (argument != nullptr) {
        line += " : ";
        line += argument;
    }
    return line;
}

void SetTraceLog(bool on, const std::string& file)
{
    if (!on) {
        g_bTraceOn = false;
        return;
    }
    g_bTraceOn = true;
    auto stream = std::make_unique<std::ofstream>(file, std::ios::out | std::ios::trunc);
    if (!*stream) {
        g_bTraceOn = false;
        return;
    }
    g_pTraceFile = std::move(stream);
    writeLine(">> Start Loging <<");
}

bool TraceLog(const char* text, const char* argument)
{
    if (g_bTraceOn && g_pTraceFile != nullptr)
        writeLine(FormatTraceLine(text, argument));
    return true;
}

void EndTraceLog()
{
    if (g_pTraceFile == nullptr)
        return;
    writeLine(">> End Loging <<");
    g_pTraceFile.reset();
}
