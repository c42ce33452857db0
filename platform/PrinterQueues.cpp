// Printer queues from libcups.
#include "platform/PrinterQueues.h"

#include <cups/cups.h>

#include <cstdlib>

namespace platform {

namespace {

/// The queues, each with its details; false when the server was not reached and `strict` asks
/// to know it.
bool readQueues(std::vector<PrinterQueueDetails>& queues, std::string* error, bool strict)
{
    queues.clear();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    if (strict && count == 0 && cupsLastError() >= IPP_STATUS_ERROR_INTERNAL) {
        if (error != nullptr) {
            const char* reason = cupsLastErrorString();
            *error = std::string("The print server ") + cupsServer() + " cannot be reached" +
                     (reason != nullptr && *reason != '\0' ? std::string(": ") + reason : std::string());
        }
        cupsFreeDests(count, dests);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        if (dest.instance != nullptr)
            continue; // an lpoptions instance is the same queue again
        PrinterQueueDetails details;
        PrinterQueue& queue = details.queue;
        queue.name = dest.name != nullptr ? dest.name : "";
        if (const char* model = cupsGetOption("printer-make-and-model", dest.num_options, dest.options))
            queue.makeAndModel = model;
        if (const char* uri = cupsGetOption("device-uri", dest.num_options, dest.options))
            queue.deviceUri = uri;
        queue.isDefault = dest.is_default != 0;
        if (const char* info = cupsGetOption("printer-info", dest.num_options, dest.options))
            details.info = info;
        if (const char* state = cupsGetOption("printer-state", dest.num_options, dest.options))
            details.state = std::atoi(state);
        queues.push_back(std::move(details));
    }
    cupsFreeDests(count, dests);
    return true;
}

/// The queues alone.
bool listQueues(std::vector<PrinterQueue>& queues, std::string* error, bool strict)
{
    std::vector<PrinterQueueDetails> details;
    const bool read = readQueues(details, error, strict);
    queues.clear();
    for (PrinterQueueDetails& one : details)
        queues.push_back(std::move(one.queue));
    return read;
}

} // namespace

bool listPrinterQueues(std::vector<PrinterQueue>& queues, std::string* error)
{
    return listQueues(queues, error, /*strict=*/false);
}

bool listServerPrinterQueues(std::vector<PrinterQueue>& queues, std::string* error)
{
    return listQueues(queues, error, /*strict=*/true);
}

bool findPrinterQueue(const std::string& name, PrinterQueueDetails& details, std::string* error)
{
    std::vector<PrinterQueueDetails> queues;
    if (!readQueues(queues, error, /*strict=*/true))
        return false;
    for (PrinterQueueDetails& candidate : queues) {
        if (candidate.queue.name == name) {
            details = std::move(candidate);
            return true;
        }
    }
    if (error != nullptr)
        *error = "The print server has no queue \"" + name + "\"";
    return false;
}

} // namespace platform
