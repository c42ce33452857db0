// Calculation log: banners, stamps and elapsed times in the log's fixed text conventions.
#include "core/engine/IofLogFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <locale>

namespace {
// Writes the log of one calculation run, with times taken from the system clock in whole seconds.
// Start keeps the start time and the total-time flag that End uses later, and StartLap does the
// same for Lap. While the file is not open the writing methods write nothing and report no error,
// so a run can go on without a log.
std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

IofLogFile::IofLogFile(const char* path) : m_path(path ? path : "") { }

IofLogFile::~IofLogFile()
{
    if (m_bOpen)
        m_stream.close();
}

bool IofLogFile::Open()
{
    m_stream.open(m_path, std::ios::out | std::ios::trunc);
    m_bOpen = m_stream.is_open();
    // Numbers in the log never follow the user's locale.
    m_stream.imbue(std::locale::classic());
    return m_bOpen;
}

std::string IofLogFile::TimeText(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tmv{};
    localtime_r(&tt, &tmv);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    // The C library counts months from 0 and years from 1900. The day is padded with a blank, not
    // a zero, which keeps the text at 24 characters before the line feed.
    std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d\n", kDays[tmv.tm_wday % 7], kMonths[tmv.tm_mon % 12],
                  tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec, tmv.tm_year + 1900);
    return buf;
}

int IofLogFile::Start(const char* programName, const char* argumentLine, int reportTotal)
{
    // Taken before the open test, so the times are kept even without a file.
    m_startTime = nowSeconds();
    m_nReportTotal = reportTotal;
    if (!m_bOpen)
        return 0;
    // TimeText brings its own line feed, which ends the banner line.
    m_stream << "----- << " << programName << " >> ----------  Start at " << TimeText(m_startTime);
    if (argumentLine)
        m_stream << "* ArgumentLine = " << argumentLine << "\n\n";
    m_stream.flush();
    return m_stream.good() ? 0 : -1;
}

int IofLogFile::End(const char* programName, int status)
{
    m_endTime = nowSeconds();
    if (!m_bOpen)
        return status;
    m_stream << "\n* Calc Status = " << status << "\n";
    if (m_nReportTotal)
        WriteElapsed("* Calc Total Time = ", m_startTime, m_endTime);
    m_stream << "----- << " << programName << " >> ----------    End at " << TimeText(m_endTime);
    m_stream.flush();
    // The caller's status is passed through; a failed write does not change it.
    return status;
}

int IofLogFile::Stamp(const char* text)
{
    if (!m_bOpen)
        return 0;
    m_stream << "\n" << text << TimeText(nowSeconds());
    m_stream.flush();
    return m_stream.good() ? 0 : -1;
}

std::int64_t IofLogFile::StartLap()
{
    m_lapStart = nowSeconds();
    return m_lapStart;
}

int IofLogFile::Lap(const char* text)
{
    // WriteElapsed tests for an open file itself. StartLap must have run before, as the time
    // counts from m_lapStart.
    WriteElapsed(text, m_lapStart, nowSeconds());
    if (!m_bOpen)
        return 0;
    m_stream.flush();
    return m_stream.good() ? 0 : -1;
}

void IofLogFile::WriteElapsed(const char* text, std::int64_t earlier, std::int64_t later)
{
    if (!m_bOpen)
        return;
    // 3725 seconds give 01:02:05. Hours are not wrapped into days, so 100 hours print as
    // 100:00:00.
    const std::int64_t s = later - earlier;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>((s % 3600) / 60), static_cast<long long>(s % 60));
    m_stream << "\n" << text << buf << "\n";
}

void IofLogFile::WriteTimeLine(const char* text)
{
    if (!m_bOpen)
        return;
    // The time text already ends its line, so the last line feed leaves an empty line after it.
    m_stream << "\n" << text << TimeText(nowSeconds()) << "\n";
    m_stream.flush();
}
