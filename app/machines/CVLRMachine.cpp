// Installed machines from the machine-information library and the printer queues.
#include "app/machines/CVLRMachine.h"

#include "app/settings/CUserSettings.h"
#include "app/settings/SettingsHost.h"

namespace {

CVLRMachine::QueueLister g_queueLister;

/// The driver names the model somewhere after its first character.
bool driverNames(const std::string& driver, const std::string& model)
{
    const std::size_t at = driver.find(model, 1);
    return !model.empty() && at != std::string::npos;
}

} // namespace

void CVLRMachine::SetQueueLister(QueueLister lister)
{
    g_queueLister = std::move(lister);
}

CVLRMachine::CVLRMachine() = default;
CVLRMachine::~CVLRMachine() = default;

std::vector<platform::PrinterQueue> CVLRMachine::queues() const
{
    std::vector<platform::PrinterQueue> list;
    const bool listed = g_queueLister ? g_queueLister(list) : platform::listPrinterQueues(list);
    if (!listed)
        list.clear();
    return list;
}

std::string CVLRMachine::FindPrinterName(const std::string& model)
{
    const std::vector<platform::PrinterQueue> list = queues();
    for (const platform::PrinterQueue& queue : list) {
        if (driverNames(queue.makeAndModel, model))
            return queue.name;
    }
    if (model == "Maple") {
        for (const platform::PrinterQueue& queue : list) {
            if (driverNames(queue.makeAndModel, "Hornbeam"))
                return queue.name;
        }
    }
    return {};
}

bool CVLRMachine::IsModelInstalled(const std::string& model)
{
    SettingsHost* host = GetSettingsHost();
    if (host != nullptr && host->Settings() != nullptr) {
        CUserSettings& settings = *host->Settings();
        const std::int32_t id = settings.GetMachineIdFromName(model);
        if (id > 0 && settings.IsFileOutput(id))
            return true;
    }
    return !FindPrinterName(model).empty();
}

std::int32_t CVLRMachine::Connect(const std::string& model)
{
    std::string name = model;
    SettingsHost* host = GetSettingsHost();
    CUserSettings* settings = host != nullptr ? host->Settings() : nullptr;
    if (name.empty() && settings != nullptr)
        name = settings->machine.machine_name;
    if (name.empty())
        return -1;
    if (settings != nullptr) {
        const std::int32_t id = settings->GetMachineIdFromName(name);
        if (id > 0 && settings->IsFileOutput(id)) {
            m_queue.clear();
            return 0;
        }
    }
    std::string queue = FindPrinterName(name);
    if (queue.empty())
        return -1;
    m_queue = std::move(queue);
    return 0;
}
