// Printer queues from libcups.
#include "platform/PrinterQueues.h"

#include <cups/cups.h>

#include <cstdlib>

namespace platform {

namespace {

/// The queues; false when the server was not reached and `strict` asks to know it.
bool readQueues(std::vector<PrinterQueue>& queues, std::string* error, bool strict)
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
        PrinterQueue queue;
        queue.name = dest.name != nullptr ? dest.name : "";
        if (const char* model = cupsGetOption("printer-make-and-model", dest.num_options, dest.options))
            queue.makeAndModel = model;
        if (const char* uri = cupsGetOption("device-uri", dest.num_options, dest.options))
            queue.deviceUri = uri;
        if (const char* info = cupsGetOption("printer-info", dest.num_options, dest.options))
            queue.info = info;
        if (const char* state = cupsGetOption("printer-state", dest.num_options, dest.options))
            queue.state = std::atoi(state);
        queue.isDefault = dest.is_default != 0;
        queues.push_back(std::move(queue));
    }
    cupsFreeDests(count, dests);
    return true;
}

} // namespace

bool listPrinterQueues(std::vector<PrinterQueue>& queues, std::string* error)
{
    return readQueues(queues, error, /*strict=*/false);
}

bool listServerPrinterQueues(std::vector<PrinterQueue>& queues, std::string* error)
{
    return readQueues(queues, error, /*strict=*/true);
}

bool findPrinterQueue(const std::string& name, PrinterQueue& queue, std::string* error)
{
    std::vector<PrinterQueue> queues;
    if (!listServerPrinterQueues(queues, error))
        return false;
    for (PrinterQueue& candidate : queues) {
        if (candidate.name == name) {
            queue = std::move(candidate);
            return true;
        }
    }
    if (error != nullptr)
        *error = "The print server has no queue \"" + name + "\"";
    return false;
}

} // namespace platform
