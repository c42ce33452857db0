// The resolver asks the print server for its queues; the address parts come from platform.
#include "machine/DevicePathResolver.h"

#include "platform/PrinterQueues.h"

#include <vector>

namespace machine {

bool resolveDevicePath(const std::string& name, std::string& path)
{
    if (name.empty())
        return false;
    std::vector<platform::PrinterQueue> queues;
    if (!platform::listPrinterQueues(queues))
        return false;
    for (const platform::PrinterQueue& queue : queues) {
        platform::UsbPrinterAddress address;
        if (queue.name == name && platform::parseUsbPrinterUri(queue.deviceUri, address)) {
            path = queue.deviceUri;
            return true;
        }
    }
    return false;
}

bool deviceAddressOf(const std::string& path, platform::UsbPrinterAddress& address)
{
    return platform::parseUsbPrinterUri(path, address);
}

} // namespace machine
