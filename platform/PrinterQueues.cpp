// Printer queues from libcups.
#include "platform/PrinterQueues.h"

#include <cups/cups.h>

namespace platform {

bool listPrinterQueues(std::vector<PrinterQueue>& queues, std::string* /*error*/)
{
    queues.clear();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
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
        queue.isDefault = dest.is_default != 0;
        queues.push_back(std::move(queue));
    }
    cupsFreeDests(count, dests);
    return true;
}

} // namespace platform
