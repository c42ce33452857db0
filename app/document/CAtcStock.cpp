// Magazine persistence and switching, the used-tool list and its columns.
#include "app/document/CAtcStock.h"

#include "app/document/CUserSettings.h"
#include "app/document/RegistryAccess.h"
#include "app/document/SettingsHost.h"
#include "app/resources/StringTable.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "platform/CNumber.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace {

SettingsHost* g_pSettingsHost = nullptr;

std::int32_t clampPlaces(std::int32_t places)
{
    return std::clamp(places, 0, CAtcStock::kMaxPlaces);
}

std::string placeName(std::int32_t place)
{
    return std::to_string(place);
}

} // namespace

SettingsHost* GetSettingsHost()
{
    return g_pSettingsHost;
}

void SetSettingsHost(SettingsHost* host)
{
    g_pSettingsHost = host;
}

CAtcStock::CAtcStock(const CAtcStock& other)
{
    *this = other;
}

CAtcStock& CAtcStock::operator=(const CAtcStock& other)
{
    if (this == &other)
        return *this;
    port = other.port;
    machine_id = other.machine_id;
    num_stock = other.num_stock;
    const std::int32_t used = other.placesInUse();
    std::copy(other.slots.begin(), other.slots.begin() + used, slots.begin());
    return *this;
}

std::int32_t CAtcStock::placesInUse() const
{
    return clampPlaces(num_stock);
}

std::string CAtcStock::KeyOfPort(const std::string& port)
{
    // The registry separates keys with '\': escape it (and the escape character) so that a port
    // such as "\\server\queue" stays one key.
    std::string escaped;
    for (char c : port) {
        if (c == '%')
            escaped += "%25";
        else if (c == '\\')
            escaped += "%5C";
        else
            escaped.push_back(c);
    }
    return SettingsKey() + "\\ATC\\" + escaped;
}

std::int32_t CAtcStock::FindTool(const platform::Guid& tool) const
{
    for (std::int32_t i = 0; i < placesInUse(); ++i) {
        if (slots[i].m_uuid == tool)
            return i + 1;
    }
    return 0;
}

bool CAtcStock::SetSlot(std::int32_t index, const TAVdbToolInfo& tool)
{
    if (index < 0 || index >= placesInUse())
        return false;
    slots[index] = tool;
    return true;
}

bool CAtcStock::GetSlot(std::int32_t index, TAVdbToolInfo& tool) const
{
    if (index < 0 || index >= placesInUse())
        return false;
    tool = slots[index];
    return !tool.m_uuid.isNil();
}

bool CAtcStock::ClearSlot(std::int32_t index)
{
    if (index < 0 || index >= placesInUse())
        return false;
    slots[index] = TAVdbToolInfo();
    return true;
}

bool CAtcStock::Save() const
{
    platform::RegistryBatch batch;
    const std::string key = KeyOfPort(port);
    batch.setDword(key, "num_stock", static_cast<std::uint32_t>(num_stock));
    for (std::int32_t i = 0; i < placesInUse(); ++i)
        batch.setString(key, placeName(i + 1), RegGuidText(slots[i].m_uuid));
    return AppRegistry().apply(platform::Hive::CurrentUser, batch) == platform::RegistryStatus::Ok;
}

std::vector<TAVdbToolInfo> CAtcStock::myTools() const
{
    std::vector<TAVdbToolInfo> tools;
    SettingsHost* host = GetSettingsHost();
    if (host == nullptr || host->CuttingDB() == nullptr || host->Settings() == nullptr)
        return tools;
    (void)host->CuttingDB()->EnumMyToolAllInfo(tools, host->Settings()->machine.GetToolLimit());
    return tools;
}

bool CAtcStock::Load()
{
    const std::string key = KeyOfPort(port);
    if (std::int32_t stored = 0; RegReadDword(RegRoot::CurrentUser, key, "num_stock", stored))
        num_stock = clampPlaces(stored);
    const std::vector<TAVdbToolInfo> tools = myTools();
    for (std::int32_t i = 0; i < placesInUse(); ++i) {
        slots[i].m_uuid = platform::Guid();
        std::string text;
        platform::Guid id;
        if (!RegReadString(RegRoot::CurrentUser, key, placeName(i + 1), text) || !ParseRegGuid(text, id))
            continue;
        const auto found =
            std::find_if(tools.begin(), tools.end(), [&](const TAVdbToolInfo& tool) { return tool.m_uuid == id; });
        if (found != tools.end())
            slots[i] = *found;
    }
    return true;
}

void CAtcStock::Refresh()
{
    if (num_stock == 0)
        return;
    const std::vector<TAVdbToolInfo> tools = myTools();
    for (std::int32_t i = 0; i < placesInUse(); ++i) {
        const auto found = std::find_if(tools.begin(), tools.end(),
                                        [&](const TAVdbToolInfo& tool) { return tool.m_uuid == slots[i].m_uuid; });
        slots[i] = found != tools.end() ? *found : TAVdbToolInfo();
    }
}

std::int32_t CAtcStock::Reset(std::int32_t machineId, std::int32_t places, const std::string& newPort)
{
    std::int32_t result = 0;
    if (!port.empty()) {
        if (num_stock != 0 && !Save())
            result = kOldStockNotSaved;
        if (newPort == port && machineId == machine_id && places == num_stock)
            return result;
    }
    for (TAVdbToolInfo& slot : slots) {
        slot.m_uuid = platform::Guid();
        slot.m_strName.clear();
        slot.m_lfDiameter = 0.0;
    }
    const std::int32_t requested = clampPlaces(places);
    machine_id = machineId;
    num_stock = requested;
    port = newPort;
    if (requested == 0)
        return result;
    (void)Load();
    if (num_stock > requested && requested < kMaxPlaces) {
        for (std::int32_t i = requested; i < kMaxPlaces; ++i)
            slots[i].m_uuid = platform::Guid();
    }
    num_stock = requested;
    return result;
}

std::string UsedToolLengthText(double lengthMm, int unit)
{
    if (unit == 0)
        return platform::formatC("%.0lf", lengthMm + 0.5);
    return platform::formatC("%.2lf", lengthMm / 25.4 + 0.005);
}

void BuildUsedToolList(CUsedToolList& list, const TAVFile& job, const CAtcStock& stock)
{
    const TAVProject* project = job.GetTAVProject();
    if (project == nullptr)
        return;
    list.rows.clear();
    list.count = 0;
    SettingsHost* host = GetSettingsHost();
    const int unit = host != nullptr && host->Settings() != nullptr ? host->Settings()->unit : 0;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        TAVProcess* process = project->GetProcess(i);
        if (process == nullptr || !process->GetOutPutFlag())
            continue;
        const std::string name = process->GetToolName();
        if (std::any_of(list.rows.begin(), list.rows.end(),
                        [&](const CUsedToolInfo& row) { return row.tool_name == name; }))
            continue;
        CUsedToolInfo row;
        row.tool_id = process->GetToolID();
        row.tool_name = name;
        row.length = job.GetToolLength(process);
        row.length_text = UsedToolLengthText(row.length, unit);
        list.rows.push_back(std::move(row));
        ++list.count;
    }
    for (CUsedToolInfo& row : list.rows)
        row.stock_no = stock.FindTool(row.tool_id);
}

namespace {

void setColumns(QTreeWidget* list, const QStringList& headers, const std::vector<int>& widths,
                const std::vector<Qt::Alignment>& alignments)
{
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->header()->setStretchLastSection(false); // the widths are the ones given
    for (int i = 0; i < static_cast<int>(headers.size()); ++i) {
        list->setColumnWidth(i, std::max(widths[i], 0));
        list->headerItem()->setTextAlignment(i, alignments[i] | Qt::AlignVCenter);
    }
}

} // namespace

void InsertAtcStockColumns(QTreeWidget* list, bool withLength)
{
    const int width = list->viewport()->width();
    QStringList headers{LoadQString(42943), LoadQString(42944)};
    std::vector<int> widths{70, withLength ? width - 115 : width - 75};
    std::vector<Qt::Alignment> alignments{Qt::AlignHCenter, Qt::AlignLeft};
    if (withLength) {
        headers << LoadQString(42945);
        widths.push_back(40);
        alignments.push_back(Qt::AlignHCenter);
    }
    setColumns(list, headers, widths, alignments);
}

void InsertToolColumns(QTreeWidget* list, bool withLength)
{
    const int width = list->viewport()->width();
    QStringList headers{LoadQString(42944)};
    std::vector<int> widths{withLength ? width - 45 : width - 5};
    std::vector<Qt::Alignment> alignments{Qt::AlignLeft};
    if (withLength) {
        headers << LoadQString(42945);
        widths.push_back(40);
        alignments.push_back(Qt::AlignHCenter);
    }
    setColumns(list, headers, widths, alignments);
}
