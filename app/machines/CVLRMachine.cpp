// Installed machines from the printer queues and the machine-information library, and the
// driver object of the connected one.
#include "app/machines/CVLRMachine.h"

#include "app/machines/CControlMachine.h"
#include "app/machines/CJuniper.h"
#include "app/machines/CMaple.h"
#include "app/machines/CPoplar.h"
#include "app/machines/CWillow.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"

#include <algorithm>
#include <cctype>
#include <locale>

namespace {

// Lists the installed machines from the printer queues and the user settings, and owns the driver
// of the connected one. BuildLists refills the member lists, and the list getters,
// FindPrinterName, IsModelInstalled and Connect run it before they read them. Connect picks a
// queue, has MakeDriver build the model's driver and opens it; the option, clamp and table queries
// then go to that driver, while GetPosition and SetOriginAt connect anew first. The lister and the
// two factories below are process-wide and have no lock, so set them before several threads use
// the class.
CVLRMachine::QueueLister g_queueLister;
CVLRMachine::Factory g_factory;
CVLRMachine::DriverFactory g_driverFactory;

CUserSettings* hostSettings()
{
    SettingsHost* host = GetSettingsHost();
    return host != nullptr ? host->Settings() : nullptr;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

/// `part` occurs in `text` somewhere after its first character.
bool containsAfterFirst(const std::string& text, const std::string& part)
{
    // Starting at index 1 means that a name at the very beginning does not count: "Aspen-A" alone
    // fails, while the same word behind a maker's name passes.
    return !part.empty() && text.find(part, 1) != std::string::npos;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for negative char values.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

enum class Test { Contains, BeginsWith };

// `connect` is the test for the Enum and Connect rules. `exactOnCreate` asks for the whole name
// under the Create rule, ignoring case; rows without it accept the name anywhere in the text.
struct ModelRow {
    const char* name;
    std::int32_t code;
    Test connect;
    bool exactOnCreate;
};

// Tried in this order; the first match wins.
constexpr ModelRow kModels[] = {
    {"Maple", 1, Test::Contains, true},    {"Hawthorn", 10, Test::Contains, true},
    {"Aspen-A", 9, Test::Contains, true},  {"Aspen", 2, Test::Contains, true},
    {"Hazel", 7, Test::Contains, false},   {"Alder", 6, Test::Contains, false},
    {"Poplar", 3, Test::Contains, true},   {"Larch", 5, Test::Contains, false},
    {"Spruce", 4, Test::Contains, false},  {"Willow", 8, Test::BeginsWith, true},
    {"Birch", 11, Test::BeginsWith, true}, {"Cedar", 12, Test::BeginsWith, true},
};

constexpr std::int32_t kMaple = 1;
constexpr std::int32_t kHazel = 7;

// The case numbers have to agree with the codes in kModels; a code without a case gives null,
// which callers treat as no driver.
std::unique_ptr<CTAVMachine> builtInDriver(std::int32_t kind)
{
    switch (kind) {
    case 1:
        return std::make_unique<CMaple>();
    case 2:
        return std::make_unique<CAspen>();
    case 3:
        return std::make_unique<CPoplar>();
    case 4:
        return std::make_unique<CSpruce>();
    case 5:
        return std::make_unique<CLarch>();
    case 6:
        return std::make_unique<CAlder>();
    case 7:
        return std::make_unique<CHazel>();
    case 8:
        return std::make_unique<CWillow>();
    case 9:
        return std::make_unique<CJuniper>();
    case 10:
        return std::make_unique<CHawthorn>();
    case 11:
        return std::make_unique<CBirch>();
    case 12:
        return std::make_unique<CCedar>();
    default:
        return nullptr;
    }
}

} // namespace

void CVLRMachine::SetQueueLister(QueueLister lister)
{
    g_queueLister = std::move(lister);
}

void CVLRMachine::SetFactory(Factory factory)
{
    g_factory = std::move(factory);
}

std::unique_ptr<CVLRMachine> CVLRMachine::Create()
{
    return g_factory ? g_factory() : std::make_unique<CVLRMachine>();
}

void CVLRMachine::SetDriverFactory(DriverFactory factory)
{
    g_driverFactory = std::move(factory);
}

std::int32_t CVLRMachine::ModelCode(const std::string& model, MatchRule rule)
{
    // Order matters because "Aspen" is part of "Aspen-A": with the longer name first, such a text
    // gives 9 and not 2.
    for (const ModelRow& row : kModels) {
        if (rule == MatchRule::Enum && row.code == kHazel && contains(model, "Hornbeam"))
            return kMaple; // the alias is tried between "Aspen" and "Hazel"
        bool match = false;
        // Under Create "willow" matches row 8, as case is ignored. Under Enum or Connect, "Willow
        // (shop)" matches since it begins with the name, but a text with another word in front
        // does not.
        if (rule == MatchRule::Create && row.exactOnCreate)
            match = equalsIgnoringCase(model, row.name);
        else if (rule != MatchRule::Create && row.connect == Test::BeginsWith)
            match = model.starts_with(row.name);
        else
            match = contains(model, row.name);
        if (match)
            return row.code;
    }
    // Create falls back to Hazel for an unknown name, so MakeDriver returns null for lack of a
    // match only under the other rules.
    return rule == MatchRule::Create ? kHazel : 0;
}

std::unique_ptr<CTAVMachine> CVLRMachine::MakeDriver(const std::string& model, MatchRule rule)
{
    const std::int32_t code = ModelCode(model, rule);
    if (code == 0)
        return nullptr;
    // A replaced factory receives the model code, not the name, and is not asked when nothing
    // matched.
    return g_driverFactory ? g_driverFactory(code) : builtInDriver(code);
}

std::string CVLRMachine::ModelNameFromDriver(const std::string& driver)
{
    const std::size_t blank = driver.find(' ');
    // A name without a blank, or with its first blank at the very end, has no model part to cut
    // out and is returned whole.
    if (blank == std::string::npos || blank + 1 == driver.size())
        return driver;
    std::string model = driver.substr(blank + 1);
    // The alias has to be the entire model part; with a further word behind it the name stays as
    // it is.
    if (equalsIgnoringCase(model, "Hornbeam"))
        model = "Maple";
    return model;
}

CVLRMachine::CVLRMachine() = default;
CVLRMachine::~CVLRMachine() = default;

bool CVLRMachine::listQueues(std::vector<platform::PrinterQueue>& list) const
{
    list.clear();
    const bool listed = g_queueLister ? g_queueLister(list) : platform::listServerPrinterQueues(list);
    // A lister may have added queues before it failed; callers get an empty list then.
    if (!listed)
        list.clear();
    return listed;
}

bool CVLRMachine::PrintServerAnswers()
{
    std::vector<platform::PrinterQueue> queues;
    // An empty queue list still counts as an answer; only a failed listing does not.
    return g_queueLister ? g_queueLister(queues) : platform::listServerPrinterQueues(queues);
}

bool CVLRMachine::BuildLists(const std::string* model)
{
    // Pointers to entries of an earlier run become invalid here.
    m_listA.clear();
    m_listB.clear();
    m_printers.clear();
    std::vector<platform::PrinterQueue> queues;
    const bool listed = listQueues(queues);
    std::vector<std::string>& printers = m_printers;
    if (listed)
        CTAVMachine::EnumMachinePrinters(queues, printers);
    CUserSettings* settings = hostSettings();
    // Machine ids come from the settings, so without them the lists stay empty. The result still
    // says whether the queues could be read.
    if (settings == nullptr)
        return listed;
    auto append = [this](const CVLRMachineInfo& info) {
        // Both lists receive the same entries in the same order.
        m_listB.push_back(info);
        m_listA.push_back(info);
    };
    for (const std::string& printer : printers) {
        std::string driver;
        if (CTAVMachine::GetPrinterDriverName(queues, printer, driver) == 0)
            continue;
        std::int32_t id = 0;
        bool fileOutput = false;
        if (model != nullptr) {
            id = settings->GetMachineIdFromName(*model);
            // For a file-output model the driver is not compared: any machine queue may carry its
            // files.
            fileOutput = settings->IsFileOutput(id);
            if (!fileOutput) {
                if (!contains(driver, *model) && !(contains(driver, "Hornbeam") && *model == "Maple"))
                    continue;
                // Asking for "Aspen" also passes the test above for an "Aspen-A" driver, which is
                // another model and is dropped here.
                if (*model == "Aspen" && containsAfterFirst(driver, "Aspen-A"))
                    continue;
                if ((*model == "Larch" || *model == "Cedar") && containsAfterFirst(driver, "Walnut"))
                    continue;
            }
        } else {
            id = settings->GetMachineIdFromDriverName(contains(driver, "Hornbeam") ? "Maple" : driver);
        }
        // An id below 1 means that the settings do not know the machine, so its queue is left out.
        if (id < 1)
            continue;
        CVLRMachineInfo info;
        info.id = id;
        if (fileOutput) {
            std::string name;
            (void)settings->GetMachineName(id, name);
            info.modelName = name;
            info.displayName = name + "(File Out";
        } else {
            info.modelName = ModelNameFromDriver(driver);
            // A Willow driver on the queue "shop" becomes "Willow (shop)". The model stands first,
            // which the begins-with rows of kModels rely on in MachineAnswers.
            info.displayName = info.modelName + " (" + printer + ")";
        }
        info.driverName = driver;
        info.printerName = printer;
        append(info);
        // A Hazel queue also carries the file-output machines: with three of them in the settings,
        // one such queue adds four entries. This holds as well when a single model was asked for.
        if (!fileOutput && contains(driver, "Hazel")) {
            std::vector<std::int32_t> ids;
            (void)settings->EnumFileOutputMachines(ids);
            for (std::int32_t fileId : ids) {
                std::string name;
                (void)settings->GetMachineName(fileId, name);
                append({fileId, name, name + "(File Out", driver, printer});
            }
        }
    }
    if (model == nullptr) {
        // Machines that take command files need no printer: without a print server, or without
        // a Hazel queue to carry them, they are listed on their own, with no printer.
        std::vector<std::int32_t> ids;
        (void)settings->EnumFileOutputMachines(ids);
        for (std::int32_t fileId : ids) {
            std::string name;
            (void)settings->GetMachineName(fileId, name);
            const std::string model = name + "(File Out";
            const bool carried = std::any_of(m_listB.begin(), m_listB.end(), [&](const CVLRMachineInfo& info) {
                return info.id == fileId && info.modelName == model;
            });
            if (!carried)
                append({fileId, name, model, "", ""});
        }
    }
    return listed;
}

int CVLRMachine::sortedCopy(std::vector<CVLRMachineInfo>& list) const
{
    // The copy is sorted and m_listB keeps its queue order, on which FindPrinterName depends for
    // its first match.
    list = m_listB;
    const auto& collate = std::use_facet<std::collate<char>>(std::locale());
    std::stable_sort(list.begin(), list.end(), [&collate](const CVLRMachineInfo& a, const CVLRMachineInfo& b) {
        const int order = collate.compare(a.driverName.data(), a.driverName.data() + a.driverName.size(),
                                          b.driverName.data(), b.driverName.data() + b.driverName.size());
        // Driver names follow the collation of the global locale and equal ones go by queue name.
        // Entries equal in both, such as file-output machines on one queue, keep their order
        // through the stable sort.
        return order != 0 ? order < 0 : a.printerName < b.printerName;
    });
    return static_cast<int>(list.size());
}

int CVLRMachine::RefreshList(std::vector<CVLRMachineInfo>& list)
{
    list.clear();
    const bool listed = BuildLists(nullptr);
    const int count = sortedCopy(list);
    // File-output machines can be listed without a print server. A failed listing with two of them
    // returns 2; -1 is left for a failed listing with nothing to show.
    return listed || count > 0 ? count : -1;
}

int CVLRMachine::GetSortedList(const std::string& model, std::vector<CVLRMachineInfo>& list)
{
    list.clear();
    // Unlike RefreshList, this fails whenever the queues cannot be read.
    if (!BuildLists(&model))
        return -1;
    return sortedCopy(list);
}

int CVLRMachine::EnumInstalled(std::vector<CVLRMachineInfo>& list)
{
    if (!BuildLists(nullptr))
        return -1;
    int answered = 0;
    for (const CVLRMachineInfo& info : m_listA) {
        if (info.printerName.empty())
            continue; // a file-output entry of its own: no machine to answer
        if (!MachineAnswers(info.displayName, info.printerName))
            continue;
        // Machines that answer are appended; what the caller's list already holds stays in it.
        list.push_back(info);
        ++answered;
    }
    return answered;
}

bool CVLRMachine::MachineAnswers(const std::string& model, const std::string& printer)
{
    std::unique_ptr<CTAVMachine> driver = MakeDriver(model, MatchRule::Enum);
    // Opening is the whole test. The driver is local and closed at once, so m_machine is not
    // touched.
    if (driver == nullptr || driver->Open(printer) == 0)
        return false;
    (void)driver->Close();
    return true;
}

bool CVLRMachine::CreateMachine(const std::string& model, const std::string& printer)
{
    // The exact rule applies here, and an unknown model name is tried with the Hazel driver. As in
    // MachineAnswers, the driver is dropped afterwards; it is Connect that keeps one.
    std::unique_ptr<CTAVMachine> driver = MakeDriver(model, MatchRule::Create);
    if (driver == nullptr || driver->Open(printer) == 0)
        return false;
    (void)driver->Close();
    return true;
}

bool CVLRMachine::IsErrorFree()
{
    // This decodes the stored status and does not ask the machine again.
    return m_machine != nullptr && m_machine->IsError(m_status) == 0;
}

bool CVLRMachine::HasRotaryAxisUnit()
{
    return m_machine != nullptr && m_machine->HasRotaryAxisUnit() != 0;
}

bool CVLRMachine::HasATC()
{
    return m_machine != nullptr && m_machine->HasATC() != 0;
}

bool CVLRMachine::IsNativeCommandMode()
{
    return m_machine != nullptr && m_machine->IsNCCodeMode() == 0;
}

namespace {

constexpr std::int32_t kAspenA = 9;
constexpr std::int32_t kWillow = 8;
constexpr std::int32_t kHawthorn = 10;

} // namespace

bool CVLRMachine::GetMountedClamp(std::int32_t& clampType)
{
    if (m_machine == nullptr)
        return false;
    const std::int32_t kind = m_machine->Kind();
    // -1 lies outside the tables below, so a query that leaves it unwritten changes nothing for
    // the caller.
    int code = -1;
    if (kind == kAspenA) {
        (void)m_machine->GetAttachment(&code);
        int dropped = 0;
        (void)m_machine->GetMountedClamp(&dropped);
        static constexpr std::int32_t kTypes[] = {0, 2, 20};
        // Code 2 gives type 20. An unknown code leaves clampType alone although the result is
        // true, so the caller should set it beforehand. True says that the model can report a
        // clamp, not that a type was found.
        if (code >= 0 && code < 3)
            clampType = kTypes[code];
        return true;
    }
    if (kind == kWillow) {
        (void)m_machine->GetMountedClamp(&code);
        static constexpr std::int32_t kTypes[] = {19, 7, 9, 11, 6, 13};
        if (code >= 0 && code < 6)
            clampType = kTypes[code];
        return true;
    }
    if (kind == kHawthorn) {
        (void)m_machine->GetMountedClamp(&code);
        static constexpr std::int32_t kTypes[] = {36, -1, 23, 25, -1, 26, 21};
        // Codes 1 and 4 have no type, marked by -1, and are treated like unknown ones.
        if (code >= 0 && code < 7 && kTypes[code] >= 0)
            clampType = kTypes[code];
        return true;
    }
    return false;
}

bool CVLRMachine::IsClampAllowed(std::int32_t first, std::int32_t second)
{
    if (m_machine == nullptr)
        return false;
    const std::int32_t kind = m_machine->Kind();
    // An Aspen-A is refused here even though GetMountedClamp can report a type for it.
    if (kind != kWillow && kind != kHawthorn)
        return false;
    int code = -1;
    (void)m_machine->GetMountedClamp(&code);
    // The codes are the ones GetMountedClamp translates. Code 1 stands for type 7 there; here
    // `second` may be 7 or 8, but `first` has to be 10.
    if (kind == kWillow) {
        switch (code) {
        case 0:
            return second == 19 && first == 10;
        case 1:
            return (second == 7 || second == 8) && first == 10;
        case 2:
            return (second == 9 || second == 10) && first == 10;
        case 3:
            // Either argument is enough for this code, and `first` need not be 10.
            return second == 11 || first == 11;
        case 4:
            return second == 6 && first == 10;
        case 5:
            return second == 13 && first == 10;
        default:
            return false;
        }
    }
    // For the Hawthorn `first` counts only with code 3, where 13 is accepted whatever `second` is.
    // Codes 1 and 4 have no type and are refused by the default.
    switch (code) {
    case 0:
        return second == 36;
    case 2:
        return second == 23 || second == 24;
    case 3:
        return second == 25 || first == 13;
    case 5:
        return second == 26;
    case 6:
        return second == 21;
    default:
        return false;
    }
}

std::int32_t CVLRMachine::GetTableId(std::int32_t machineId)
{
    std::vector<std::int32_t> tables;
    if (CUserSettings* settings = hostSettings(); settings != nullptr)
        (void)settings->EnumTableIds(machineId, tables);
    // A single table in the settings decides the matter without a connected machine.
    if (tables.size() == 1)
        return tables.front();
    if (m_machine == nullptr)
        return -1;
    if (m_machine->Kind() == kMaple) {
        int status = 0;
        if (m_machine->GetStatus(&status) == 0)
            return -1; // no answer: no table can be told
        // On a Maple one status bit tells the table: 0x208 gives 2 and 0x108 gives 1. The ids in
        // the settings are not consulted for it.
        return (status & 0x200) != 0 ? 2 : 1;
    }
    return tables.empty() ? -1 : tables.front();
}

TPMVec3D CVLRMachine::GetPosition(int mode)
{
    // Each call connects anew with the configured model, which rebuilds the lists and replaces
    // m_machine. Pointers to the former driver must not be kept across it.
    if (Connect("") != 0)
        return {-1.0, -1.0, -1.0};
    const int machineMode = mode != 0 ? 1 : 0;
    // The driver's result is dropped, so values it leaves unwritten come back as 0.
    int x = 0;
    int y = 0;
    int z = 0;
    int a = 0;
    (void)m_machine->GetPosition(machineMode, &x, &y, &z, &a);
    // Mode 1 counts in hundredths and mode 0 in thousandths: a raw 1234 becomes 12.34 or 1.234.
    const double scale = machineMode == 1 ? 0.01 : 0.001;
    return {x * scale, y * scale, z * scale};
}

int CVLRMachine::SetOriginAt(int, double x, double y, double z)
{
    if (Connect("") != 0)
        return 0;
    int offset = 0;
    (void)m_machine->GetOffsetX(&offset);
    // The offset is in units ten times finer than the target. With x = 12.5 and an offset of 250
    // this gives 1250 - 25 = 1225. Casts and division cut toward zero.
    const int machineX = static_cast<int>(x * 100.0) - offset / 10;
    return m_machine->SetOriginAt(1, machineX, static_cast<int>(y * 100.0), static_cast<int>(z * 100.0), 0);
}

std::string CVLRMachine::FindPrinterName(const std::string& model)
{
    if (!BuildLists(&model))
        return {};
    for (const CVLRMachineInfo& info : m_listB) {
        // The first queue in listing order wins; the model has to stand behind the first character
        // of the driver name.
        if (containsAfterFirst(info.driverName, model))
            return info.printerName;
    }
    // The alias is tried in a second pass, so a queue with a real Maple driver wins even when it
    // is listed later.
    if (model == "Maple") {
        for (const CVLRMachineInfo& info : m_listB) {
            if (containsAfterFirst(info.driverName, "Hornbeam"))
                return info.printerName;
        }
    }
    return {};
}

bool CVLRMachine::IsModelInstalled(const std::string& model)
{
    if (CUserSettings* settings = hostSettings(); settings != nullptr) {
        const std::int32_t id = settings->GetMachineIdFromName(model);
        // A file-output machine counts as installed without any queue and even without a print
        // server.
        if (id > 0 && settings->IsFileOutput(id))
            return true;
    }
    if (!BuildLists(&model))
        return false;
    return std::any_of(m_listB.begin(), m_listB.end(), [&model](const CVLRMachineInfo& info) {
        return contains(info.driverName, model) || (model == "Maple" && contains(info.driverName, "Hornbeam"));
    });
}

std::int32_t CVLRMachine::Connect(const std::string& model)
{
    CUserSettings* settings = hostSettings();
    std::string name = model;
    // An empty model stands for the machine chosen in the settings.
    if (name.empty() && settings != nullptr)
        name = settings->machine.machine_name;
    // Nothing has been replaced so far: after a -1 from here or from the queue choice below, an
    // earlier driver and queue remain in use.
    if (!BuildLists(&name) || m_listA.empty() || m_listB.empty())
        return -1;

    const std::string configured = settings != nullptr ? settings->machine.output : std::string();
    std::string printer = configured;
    const CVLRMachineInfo* chosen = nullptr;
    const CVLRMachineInfo* candidate = nullptr;
    // A configured queue of another model is simply replaced; one that is gone only when the
    // model has a single queue: with two machines of one model the job could go to the wrong one.
    const bool configuredGone =
        !configured.empty() && std::find(m_printers.begin(), m_printers.end(), configured) == m_printers.end();
    int queuesOfModel = 0;
    for (const CVLRMachineInfo& info : m_listA) {
        const bool ofModel = contains(info.displayName, name);
        if (ofModel)
            ++queuesOfModel;
        if (chosen != nullptr)
            continue;
        // The configured queue wins at once if it belongs to the model, even when a candidate was
        // found before it.
        if (!printer.empty() && printer == info.printerName) {
            if (ofModel) {
                chosen = &info;
                continue;
            }
            // Once the configured queue proves to be another model's, it is forgotten and the
            // first queue of the right model is taken.
            printer.clear();
        }
        if (ofModel && candidate == nullptr)
            candidate = &info;
    }
    if (chosen == nullptr) {
        if (candidate == nullptr)
            return -1;
        // m_printers holds the machine queues of all models, so a queue counts as gone only if it
        // is missing there. With a configured queue gone, two queues of the model give -1, while a
        // single one is used. With nothing configured, the first of several is taken.
        if (configuredGone && queuesOfModel != 1)
            return -1;
        chosen = candidate;
        // The queue is used now either way; the user is told when it is not kept for next time.
        // A file-output machine is listed under a Hazel queue too, but no queue is its own.
        if (settings != nullptr && !settings->IsFileOutput(chosen->id))
            (void)ReportSettingsSaveFailure(settings->SaveOutput(chosen->printerName.c_str()));
    }
    // The name is copied because `chosen` points into m_listA, which the next BuildLists clears.
    m_queue = chosen->printerName;

    // The old driver goes first, so its mutexes are closed before the new one opens its own,
    // possibly under the same names.
    m_machine.reset();
    m_machine = MakeDriver(name, MatchRule::Connect);
    // A name that matches no row ends here with neither a driver nor the old connection, and
    // m_queue already names the new queue.
    if (m_machine == nullptr)
        return -1;
    if (m_machine->Open(m_queue) == 0) {
        // The result 1 tells a machine that did not open from a missing queue or model, -1.
        // Without a driver the option queries answer false until a later Connect succeeds.
        m_machine.reset();
        return 1;
    }
    (void)m_machine->GetStatus(&m_status);
    // A failed status read does not undo the connection: the driver is open and the result stays
    // 0.
    return 0;
}
