// Raw print jobs through libcups: Create-Job, then one Send-Document streamed in chunks.
#include "platform/RawPrintJob.h"

#include "platform/PrinterQueues.h"

#include <cups/cups.h>

#include <cerrno>
#include <vector>

namespace platform {

namespace {

http_t* connection(void* handle)
{
    return static_cast<http_t*>(handle);
}

// Called when a read or write on a job's connection made no progress for its time-out: ends the
// wait with a failure.
int giveUpOnStall(http_t*, void*)
{
    return 0;
}

// Whether the connection's last failure was the stall time-out (a wait that ended without
// progress) rather than a refusal or a broken connection.
bool stalledOn(http_t* http)
{
    const int error = httpError(http);
    return error == ETIMEDOUT || error == EAGAIN || error == EWOULDBLOCK;
}

std::string lastCupsError(const std::string& what)
{
    const char* reason = cupsLastErrorString();
    return what + (reason != nullptr && *reason != '\0' ? std::string(": ") + reason : std::string());
}

} // namespace

RawPrintJob::~RawPrintJob()
{
    cancel();
}

void* RawPrintJob::connect() const
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                /*blocking=*/1, /*msec=*/30000, nullptr);
    if (http != nullptr)
        httpSetTimeout(http, std::chrono::duration<double>(stallTimeout_).count(), giveUpOnStall, nullptr);
    return http;
}

bool RawPrintJob::begin(const std::string& queue, const std::string& title)
{
    cancel();
    error_.clear();
    jobId_ = 0;
    queue_ = queue.empty() ? defaultPrinterQueue() : queue;
    if (queue_.empty()) {
        error_ = "There is no default printer.";
        return false;
    }
    auto* http = static_cast<http_t*>(connect());
    if (http == nullptr) {
        error_ = "The print server " + std::string(cupsServer()) + " cannot be reached.";
        return false;
    }
    const int id = cupsCreateJob(http, queue_.c_str(), title.c_str(), 0, nullptr);
    if (id <= 0) {
        error_ = lastCupsError("The printer " + queue_ + " did not take the job");
        httpClose(http);
        return false;
    }
    jobId_ = id;
    http_ = http;
    title_ = title;
    documentStarted_ = false;
    return true;
}

bool RawPrintJob::write(std::string_view bytes)
{
    if (http_ == nullptr) {
        error_ = "No print job is open.";
        return false;
    }
    if (bytes.empty())
        return true;
    // The document starts with its first bytes: the server takes no empty document.
    if (!documentStarted_) {
        if (cupsStartDocument(connection(http_), queue_.c_str(), jobId_, title_.c_str(), CUPS_FORMAT_RAW,
                              /*last_document=*/1) != HTTP_STATUS_CONTINUE) {
            error_ = lastCupsError("The document of job " + std::to_string(jobId_) + " could not be started");
            return false;
        }
        documentStarted_ = true;
    }
    if (cupsWriteRequestData(connection(http_), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
        error_ = stalledOn(connection(http_)) ? stalled()
                                              : lastCupsError("Writing to job " + std::to_string(jobId_) + " failed");
        return false;
    }
    return true;
}

bool RawPrintJob::finish()
{
    if (http_ == nullptr) {
        error_ = "No print job is open.";
        return false;
    }
    // The document's end is taken only from the server's own answer: with none (a server that
    // stopped answering), the status of an earlier request would stand for it.
    bool answered = true;
    int status = IPP_STATUS_OK;
    if (documentStarted_) {
        ipp_t* response = cupsGetResponse(connection(http_), queue_.c_str());
        answered = response != nullptr;
        status = answered ? ippGetStatusCode(response) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        ippDelete(response);
    } else {
        status = closeEmptyJob();
    }
    if (!answered || status > IPP_STATUS_OK_CONFLICTING) {
        error_ = !answered && stalledOn(connection(http_))
                     ? stalled()
                     : lastCupsError("The printer " + queue_ + " did not take job " + std::to_string(jobId_));
        cancel();
        return false;
    }
    close();
    return true;
}

void RawPrintJob::cancel()
{
    if (http_ == nullptr)
        return;
    // Withdraw the job first, then drop an unfinished document: the server never sees its end.
    // While a document is under way the job's connection is busy with it, so the withdrawal
    // takes a connection of its own.
    // That one gives up after the stall time-out too: a server that stopped answering never
    // holds the withdrawal.
    http_t* other = documentStarted_ ? static_cast<http_t*>(connect()) : nullptr;
    if (!documentStarted_ || other != nullptr)
        (void)cupsCancelJob2(documentStarted_ ? other : connection(http_), queue_.c_str(), jobId_, /*purge=*/0);
    if (other != nullptr)
        httpClose(other);
    close();
}

int RawPrintJob::closeEmptyJob()
{
    ipp_t* request = ippNewRequest(IPP_OP_CLOSE_JOB);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue_.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId_);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippDelete(cupsDoRequest(connection(http_), request, "/jobs/"));
    return cupsLastError();
}

std::string RawPrintJob::stalled() const
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(stallTimeout_).count();
    return "The print server " + std::string(cupsServer()) + " took nothing of job " + std::to_string(jobId_) +
           " for " + std::to_string(seconds) +
           " s and does not answer; the job is withdrawn, or left to be printed should the server take it up again.";
}

void RawPrintJob::close()
{
    httpClose(connection(http_));
    http_ = nullptr;
    documentStarted_ = false;
}

std::string defaultPrinterQueue()
{
    std::vector<PrinterQueue> queues;
    if (!listPrinterQueues(queues))
        return {};
    for (const PrinterQueue& queue : queues) {
        if (queue.isDefault)
            return queue.name;
    }
    return {};
}

} // namespace platform
