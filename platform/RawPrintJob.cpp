// Raw print jobs through libcups: Create-Job, then one Send-Document streamed in chunks.
#include "platform/RawPrintJob.h"

#include "platform/PrinterQueues.h"

#include <cups/cups.h>

#include <vector>

namespace platform {

namespace {

http_t* connection(void* handle)
{
    return static_cast<http_t*>(handle);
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
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                /*blocking=*/1, /*msec=*/30000, nullptr);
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
        error_ = lastCupsError("Writing to job " + std::to_string(jobId_) + " failed");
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
    const int status = documentStarted_ ? cupsFinishDocument(connection(http_), queue_.c_str()) : closeEmptyJob();
    if (status > IPP_STATUS_OK_CONFLICTING) {
        error_ = lastCupsError("The printer " + queue_ + " did not take job " + std::to_string(jobId_));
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
    (void)cupsCancelJob2(documentStarted_ ? CUPS_HTTP_DEFAULT : connection(http_), queue_.c_str(), jobId_,
                         /*purge=*/0);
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
