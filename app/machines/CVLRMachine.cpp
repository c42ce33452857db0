// Installed machines from the machine-information library and the printer queues.
#include "app/machines/CVLRMachine.h"

#include "app/settings/CUserSettings.h"
#include "app/settings/SettingsHost.h"

#include <algorithm>

namespace {

CVLRMachine::QueueLister g_queueLister;
CVLRMachine::Factory g_factory;

CUserSettings* hostSettings()
{
    SettingsHost* host = GetSettingsHost();
    return host != nullptr ? host->Settings() : nullptr;
}

/// The model part of a driver name: after its first blank, the whole name without one; the
/// alias "Hornbeam" reads as "Maple".
std::string modelOfDriver(const std::string& driver)
{
    const std::size_t blank = driver.find(' ');
    std::string model = blank == std::string::npos ? driver : driver.substr(blank + 1);
    if (model == "Hornbeam")
        model = "Maple";
    return model;
}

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

void CVLRMachine::SetFactory(Factory factory)
{
    g_factory = std::move(factory);
}

std::unique_ptr<CVLRMachine> CVLRMachine::Create()
{
    return g_factory ? g_factory() : std::make_unique<CVLRMachine>();
}

bool CVLRMachine::listQueues(std::vector<platform::PrinterQueue>& list) const
{
    list.clear();
    const bool listed = g_queueLister ? g_queueLister(list) : platform::listPrinterQueues(list);
    if (!listed)
        list.clear();
    return listed;
}

std::vector<platform::PrinterQueue> CVLRMachine::queues() const
{
    std::vector<platform::PrinterQueue> list;
    (void)listQueues(list);
    return list;
}

int CVLRMachine::RefreshList(std::vector<CVLRMachineInfo>& list)
{
    list.clear();
    std::vector<platform::PrinterQueue> printers;
    if (!listQueues(printers))
        return -1;
    CUserSettings* settings = hostSettings();
    if (settings == nullptr)
        return 0;
    for (const platform::PrinterQueue& queue : printers) {
        const std::string model = modelOfDriver(queue.makeAndModel);
        std::int32_t id = settings->GetMachineIdFromDriverName(queue.makeAndModel);
        if (id <= 0)
            id = settings->GetMachineIdFromName(model);
        if (id <= 0)
            continue;
        list.push_back({id, model + " (" + queue.name + ")", model, queue.makeAndModel, queue.name});
    }
    std::vector<std::int32_t> fileOutput;
    (void)settings->EnumFileOutputMachines(fileOutput);
    for (std::int32_t id : fileOutput) {
        std::string name;
        if (settings->GetMachineName(id, name) && !name.empty())
            list.push_back({id, name, name + "(File Out", std::string(), std::string()});
    }
    std::stable_sort(list.begin(), list.end(), [](const CVLRMachineInfo& a, const CVLRMachineInfo& b) {
        return a.displayName < b.displayName;
    });
    return static_cast<int>(list.size());
}

int CVLRMachine::GetSortedList(const std::string& model, std::vector<CVLRMachineInfo>& list)
{
    std::vector<CVLRMachineInfo> all;
    const int count = RefreshList(all);
    list.clear();
    if (count < 0)
        return -1;
    for (CVLRMachineInfo& info : all) {
        if (info.modelName == model || info.modelName == model + "(File Out")
            list.push_back(std::move(info));
    }
    return static_cast<int>(list.size());
}

int CVLRMachine::EnumInstalled(std::vector<CVLRMachineInfo>& list)
{
    std::vector<CVLRMachineInfo> all;
    if (RefreshList(all) < 0)
        return -1;
    int answered = 0;
    for (CVLRMachineInfo& info : all) {
        if (CreateMachine(info.modelName, info.printerName)) {
            list.push_back(std::move(info));
            ++answered;
        }
    }
    return answered;
}

bool CVLRMachine::CreateMachine(const std::string& model, const std::string& printer)
{
    // No machine driver talks to hardware yet, so nothing answers a probe.
    (void)model;
    (void)printer;
    return false;
}

std::int32_t CVLRMachine::GetTableId(std::int32_t machineId)
{
    CUserSettings* settings = hostSettings();
    if (settings == nullptr)
        return -1;
    std::vector<std::int32_t> tables;
    if (settings->EnumTableIds(machineId, tables) == 1)
        return tables.front();
    return -1;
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
