// The calculation log of the engine: a text file beside the CL data in which every engine and
// kernel object writes its banners, progress and failure lines.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

class IofLogFile {
public:
    /// Stores the path; the log is not open until `Open` succeeds.
    explicit IofLogFile(const char* path);
    virtual ~IofLogFile();

    IofLogFile(const IofLogFile&) = delete;
    IofLogFile& operator=(const IofLogFile&) = delete;

    /// Opens the file for writing, emptying it. Returns true when it is open.
    [[nodiscard]] bool Open();

    /// Start banner; returns 0 when the flush succeeded.
    virtual int Start(const char* programName, const char* argumentLine, int reportTotal);
    /// End banner with the status and (when asked at Start) the total time; returns the status.
    virtual int End(const char* programName, int status);
    /// A line feed, the text and the current date-and-time text.
    virtual int Stamp(const char* text);
    /// Takes the lap start time and returns it.
    virtual std::int64_t StartLap();
    /// Writes the time since the lap start after the text.
    virtual int Lap(const char* text);
    /// Writes "\n", the text and the time from earlier to later as hh:mm:ss.
    virtual void WriteElapsed(const char* text, std::int64_t earlier, std::int64_t later);

    /// "\n", the text, the date-and-time text and "\n"; then flushes.
    void WriteTimeLine(const char* text);

    bool IsOpen() const { return m_bOpen; }
    std::ostream& Stream() { return m_stream; }
    const std::string& Path() const { return m_path; }

    /// The 24-character C-library date-and-time text of `t` with its line feed.
    static std::string TimeText(std::int64_t t);

private:
    std::string m_path;
    std::ofstream m_stream;
    bool m_bOpen = false;
    int m_nReportTotal = 0;
    std::int64_t m_startTime = 0;
    std::int64_t m_endTime = 0;
    std::int64_t m_lapStart = 0;
};
