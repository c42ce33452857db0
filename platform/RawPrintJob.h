// A print job whose bytes reach the printer unchanged, as a RAW document of the Windows spooler
// did: machines attached as printers receive their command files this way. Part of the small
// `platform_print` library over libcups.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// One raw job on a printer queue: begin, write in chunks, finish. A job that is begun and then
/// neither finished nor cancelled is cancelled by the destructor, so a job that fails part-way
/// never reaches the printer with only part of its bytes. Move-less; one thread at a time.
class RawPrintJob {
public:
    RawPrintJob() = default;
    ~RawPrintJob();
    RawPrintJob(const RawPrintJob&) = delete;
    RawPrintJob& operator=(const RawPrintJob&) = delete;

    /// Creates a job titled `title` on `queue` (empty: the default queue) and starts its one raw
    /// document. False, with error() saying why, when there is no such queue (or no default),
    /// the print server cannot be reached or the queue does not accept jobs.
    [[nodiscard]] bool begin(const std::string& queue, const std::string& title);
    /// How long a write, the server's answer or a withdrawal may make no progress before it
    /// fails (a print server that stopped answering held the sender for ever); 30 s unless set.
    /// Takes effect with the next begin().
    void setStallTimeout(std::chrono::milliseconds timeout) { stallTimeout_ = timeout; }

    /// Sends `bytes` as they are (zero bytes included); an empty chunk succeeds and sends
    /// nothing. False when no job is open, the server broke off or it took nothing for the
    /// stall time-out.
    [[nodiscard]] bool write(std::string_view bytes);
    /// Ends the document, so that the job is printed. A job without a byte is closed empty: the
    /// server ends it without troubling the printer. True only once the server answered that it
    /// took the whole document; false when no job was open, the server refused the document or
    /// gave no answer within the stall time-out (the job is then cancelled).
    [[nodiscard]] bool finish();
    /// Withdraws an open job: nothing of it is printed. Does nothing when no job is open.
    void cancel();

    [[nodiscard]] bool isOpen() const { return http_ != nullptr; }
    /// The print server's id of the job last begun (0 before that).
    [[nodiscard]] int jobId() const { return jobId_; }
    /// The queue of the job last begun (the default queue's name when none was given).
    [[nodiscard]] const std::string& queue() const { return queue_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    void close();
    /// The reason of a job given up after the stall time-out.
    [[nodiscard]] std::string stalled() const;
    /// Close-Job for a job that never got a document; the server's answer.
    int closeEmptyJob();

    /// A connection to the print server whose reads and writes fail after the stall time-out.
    void* connect() const;

    void* http_ = nullptr; // the job's own connection, busy with the document while it is open
    std::chrono::milliseconds stallTimeout_{30000};
    int jobId_ = 0;
    bool documentStarted_ = false;
    std::string queue_;
    std::string title_;
    std::string error_;
};

/// The name of the default printer queue; empty when there is none.
[[nodiscard]] std::string defaultPrinterQueue();

} // namespace platform
