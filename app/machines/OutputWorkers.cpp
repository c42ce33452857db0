// Sending a command file on the output worker thread.
#include "app/machines/OutputWorkers.h"

#include "app/machines/CTAVMachine.h"
#include "app/machines/OutputEvents.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr auto kPulsePause = std::chrono::milliseconds(10);
constexpr auto kEndWait = std::chrono::milliseconds(500);
constexpr std::size_t kReadBlock = 1 << 16;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

/// The file's length in bytes; 0 when it cannot be told.
long long fileLength(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t length = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<long long>(length);
}

/// Counts bytes read and sends a progress pulse each time another fiftieth of the file is done.
class ProgressCounter {
public:
    ProgressCounter(OutputJob& job, long long length) :
        m_job(job), m_clock(job.clock != nullptr ? *job.clock : platform::systemClock()),
        m_progress(OpenOutputEvent(kOutputProgressEvent)), m_fiftieth(length / 50)
    {
    }

    /// After each line: at most one pulse.
    void addLine(std::size_t length)
    {
        m_count += static_cast<long long>(length) + 1;
        if (m_count > m_fiftieth) {
            m_count -= m_fiftieth;
            pulse();
        }
    }

    /// After each block: a pulse for every fiftieth passed, one when the file is too short to
    /// have fiftieths.
    void addBlock(std::size_t length)
    {
        m_count += static_cast<long long>(length);
        if (m_fiftieth == 0) {
            pulse();
            return;
        }
        while (m_count > m_fiftieth) {
            m_count -= m_fiftieth;
            pulse();
        }
    }

private:
    void pulse()
    {
        m_progress.Set();
        ++m_job.pulses;
        // Gives the interface time to see the pulse before the next one.
        m_clock.sleepFor(kPulsePause);
    }

    OutputJob& m_job;
    platform::Clock& m_clock;
    OutputEvent& m_progress;
    long long m_fiftieth;
    long long m_count = 0;
};

/// Lines of any length from a file read in large blocks, without their line ends.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : m_file(file), m_buffer(kReadBlock) { }

    /// The next line (valid until the next call); false at the end of the file.
    bool next(std::string_view& line)
    {
        for (;;) {
            const char* start = m_buffer.data() + m_begin;
            if (const void* end = std::memchr(start, '\n', m_end - m_begin)) {
                std::size_t length = static_cast<const char*>(end) - start;
                m_begin += length + 1;
                if (length > 0 && start[length - 1] == '\r')
                    --length;
                line = std::string_view(start, length);
                return true;
            }
            if (m_eof) {
                if (m_begin == m_end)
                    return false;
                // The last line has no line end: it is sent all the same.
                line = std::string_view(start, m_end - m_begin);
                m_begin = m_end;
                return true;
            }
            refill();
        }
    }

private:
    void refill()
    {
        // Keep the unfinished line; grow when one line fills the whole buffer.
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
        if (m_end == m_buffer.size())
            m_buffer.resize(m_buffer.size() * 2);
        const std::size_t got = std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_file);
        m_end += got;
        if (got == 0)
            m_eof = true;
    }

    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
};

bool cancelRequested()
{
    // Looked at, not waited for: a wait before every batch would cost more than the sending.
    return OpenOutputEvent(kOutputCancelEvent).Wait(std::chrono::milliseconds(0));
}

template <typename Loop> int runWorker(OutputJob* job, Loop loop)
{
    OutputEvent& done = OpenOutputEvent(kOutputDoneEvent);
    done.Reset();
    OpenOutputEvent(kOutputProgressEvent).Reset();
    job->endCode = loop(*job);
    (void)done.Wait(kEndWait);
    done.Set();
    return 0;
}

} // namespace

int SendTextLines(OutputJob& job, int batchLines)
{
    const File file(std::fopen(job.path.c_str(), "rb"));
    if (file == nullptr)
        return kOutputFileNotOpened;
    ProgressCounter progress(job, fileLength(job.path));
    LineReader reader(file.get());
    std::string batch;
    try {
        for (;;) {
            if (cancelRequested())
                return kOutputCancelled;
            batch.clear();
            int lines = 0;
            std::string_view line;
            while (lines < batchLines && reader.next(line)) {
                batch.append(line);
                ++lines;
                progress.addLine(line.size());
            }
            if (lines == 0)
                return kOutputEndOfData;
            if (batch.empty())
                continue; // only empty lines: nothing to send
            if (job.machine->SendText(batch.c_str()) == 0) {
                SetSendFailed(true);
                return kOutputSendFailed;
            }
        }
    } catch (int code) {
        // The Birch's driver throws 1 when the job is stopped while it waits for the machine.
        return code;
    }
}

int SendBinaryBlocks(OutputJob& job)
{
    const File file(std::fopen(job.path.c_str(), "rb"));
    if (file == nullptr)
        return kOutputFileNotOpened;
    ProgressCounter progress(job, fileLength(job.path));
    char block[kBinaryBlockBytes];
    for (;;) {
        if (cancelRequested())
            return kOutputCancelled;
        const std::size_t got = std::fread(block, 1, sizeof block, file.get());
        if (got == 0)
            return kOutputEndOfData;
        progress.addBlock(got);
        if (job.machine->SendBytes(block, static_cast<int>(got)) == 0) {
            SetSendFailed(true);
            return kOutputSendFailed;
        }
        if (got < sizeof block)
            return kOutputEndOfData;
    }
}

int OutputWholeFile(OutputJob* job)
{
    return job->machine->SendText(job->path.c_str());
}

int OutputTextWorker(OutputJob* job)
{
    return runWorker(job, [](OutputJob& j) { return SendTextLines(j, kTextBatchLines); });
}

int OutputTextPairWorker(OutputJob* job)
{
    return runWorker(job, [](OutputJob& j) { return SendTextLines(j, kTextPairLines); });
}

int OutputBinaryWorker(OutputJob* job)
{
    return runWorker(job, [](OutputJob& j) { return SendBinaryBlocks(j); });
}

int OutputWholeFileWorker(OutputJob* job)
{
    return runWorker(job, [](OutputJob& j) {
        if (OutputWholeFile(&j) != 0)
            return kOutputEndOfData;
        SetSendFailed(true);
        return kOutputSendFailed;
    });
}
