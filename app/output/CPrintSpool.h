// The print stream of the output side: one raw job on a printer queue, written in chunks. The
// machines attached as printers get their command files through it.
#pragma once

#include "app/output/CPrintStream.h"
#include "platform/RawPrintJob.h"

#include <string>
#include <string_view>

class CPrintSpool : public CPrintStream {
public:
    CPrintSpool() = default;
    /// A job still open is withdrawn: only a closed job is printed.
    ~CPrintSpool() override = default;

    /// Opens the printer and starts a raw document named `documentName` ("OutputData" when
    /// null). With an empty printer name the default queue is taken first (and kept as the
    /// printer name); without one the open fails. Non-zero on success.
    int Open(const char* documentName = nullptr) override;
    /// Writes the bytes to the open job; 0 bytes succeed without writing. Fails without an open
    /// job. Non-zero on success.
    int Write(std::string_view text) override;
    /// Ends the page and the document and closes the printer: the job is printed. Non-zero when
    /// the job was closed (also when none was open).
    int Close() override;
    /// Withdraws the open job, so that nothing of a job that failed part-way is printed.
    virtual void Abort();

    /// The print server's id of the job last opened (0 before that).
    [[nodiscard]] int GetJobId() const { return m_job.jobId(); }
    /// Why the last open, write or close failed.
    [[nodiscard]] const std::string& GetError() const { return m_job.error(); }

    std::string m_strPrinterName;

private:
    platform::RawPrintJob m_job;
};
