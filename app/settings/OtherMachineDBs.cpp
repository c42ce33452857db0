// The other machines' condition databases of an editor.
#include "app/settings/OtherMachineDBs.h"

#include "app/document/BusyMessageBox.h"
#include "app/document/SettingsHost.h"
#include "conddb/CTAVdbCuttingDB.h"

#include <algorithm>

OtherMachineDBs::OtherMachineDBs() : m_machines(kMaxMachines) { }

OtherMachineDBs::~OtherMachineDBs() = default;

bool OtherMachineDBs::LoadOtherMachineDBs()
{
    Release();
    SettingsHost* host = GetSettingsHost();
    CUserSettings* settings = host != nullptr ? host->Settings() : nullptr;
    if (settings == nullptr)
        return true;
    std::vector<CTAVIdAndName> installed;
    const int count = settings->EnumMachine(installed);
    for (int i = 0; i < count && m_nMachineDBs < kMaxMachines; ++i) {
        const CTAVIdAndName machine = installed[static_cast<std::size_t>(i)];
        if (machine.id == settings->machine.machine_id)
            continue;
        auto db = std::make_unique<CTAVdbCuttingDB>();
        if (LoadCuttingDBFiles(*db, machine.name) == DbLoadResult::MachineFileMissing) {
            (void)BusyMessageBox(QString::fromStdString(MachineDBFailureText(*db)));
            continue;
        }
        m_machines[static_cast<std::size_t>(m_nMachineDBs)] = machine;
        ++m_nMachineDBs;
        m_machineDBs.push_back(std::move(db));
    }
    return true;
}

DbSaveResult OtherMachineDBs::Save()
{
    DbSaveResult first;
    for (int i = 0; i < m_nMachineDBs; ++i) {
        const DbSaveResult result = SaveMachineConditions(*m_machineDBs[static_cast<std::size_t>(i)],
                                                          m_machines[static_cast<std::size_t>(i)].name);
        if (first.ok && !result.ok)
            first = result;
    }
    return first;
}

void OtherMachineDBs::Release()
{
    m_machineDBs.clear();
    m_nMachineDBs = 0;
    m_machines.assign(kMaxMachines, CTAVIdAndName{});
}

std::vector<ToolConditionDeriver::MachineDB> OtherMachineDBs::MachineDBs() const
{
    std::vector<ToolConditionDeriver::MachineDB> list;
    list.reserve(static_cast<std::size_t>(std::max(m_nMachineDBs, 0)));
    for (int i = 0; i < m_nMachineDBs; ++i)
        list.push_back({m_machines[static_cast<std::size_t>(i)].id, m_machineDBs[static_cast<std::size_t>(i)].get()});
    return list;
}
