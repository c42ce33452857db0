// The settings sheet: its pages, the machine tab's replacements and the commit.
#include "app/settings/CSettingsPS.h"

#include "app/gui/MessageService.h"
#include "app/document/BusyGate.h"
#include "app/settings/CSettingsPages.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "app/settings/CTAVDBMyTool.h"
#include "app/document/SettingsHost.h"
#include "app/settings/ToolConditionDeriver.h"
#include "app/document/Units.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"

#include "platform/CNumber.h"

#include <optional>

namespace {

constexpr int kIdsConfigurationChanged = 43021;
constexpr int kIdsNoUsableTool = 43055;

} // namespace

CSettingsPS::CSettingsPS(int captionId, bool coloursOnly, const SettingsServices& services, QWidget* parent,
                         int firstPage) :
    CTSYPropSheet(LoadQString(captionId), Mode::Tabs, parent, firstPage),
    m_services(services)
{
    DisableDropOpen();
    if (m_services.live != nullptr)
        m_settings = *m_services.live;
    m_pColour = new CSettingsPP4(*this);
    if (coloursOnly) {
        AddPage(m_pColour);
        return;
    }
    m_pGeneral = new CSettingsPP1(*this);
    m_pMachine = new CSettingsPP2(*this);
    m_pSearch = new CSettingsPP2_1(*this);
    m_pConnected = new CSettingsPP2_2(*this);
    m_pAdvanced = new CSettingsPP3(*this);
    AddPage(m_pGeneral);
    AddPage(m_pMachine);
    AddPage(m_pColour);
    AddPage(m_pAdvanced);
}

CSettingsPS::~CSettingsPS()
{
    // Pages out of the sheet are the sheet's to delete; the others go with their widgets.
    for (CPropertyPage* page : {m_pGeneral, m_pMachine, m_pColour, m_pSearch, m_pConnected, m_pAdvanced}) {
        if (page != nullptr && GetPageIndex(page) < 0)
            delete page;
    }
    EnableDropOpen();
}

int CSettingsPS::Message(int stringId, unsigned type)
{
    return ShowSettingsMessage(m_services, this, stringId, type);
}

bool CSettingsPS::CommitToApplication()
{
    m_bSaveFailed = !CommitSettingsOrSay(m_services, this, m_settings);
    // Whichever page commits, the window's figures follow the unit now in force.
    if (!m_bSaveFailed && m_services.unitChanged)
        m_services.unitChanged();
    return !m_bSaveFailed;
}

void CSettingsPS::SwapMachineTab(CPropertyPage* page)
{
    for (int i = 0; i < 3 && GetPageCount() > 1; ++i)
        RemovePage(GetPageCount() - 1);
    AddPage(page);
    AddPage(m_pColour);
    AddPage(m_pAdvanced);
    (void)SetActivePage(1);
}

namespace {
/// The diameter limit of a machine whose tools are not limited (mm).
constexpr double kNoToolLimitMm = 100.01;
} // namespace

double CSettingsPS::GetMaxToolDiameter(std::int32_t machineId)
{
    if (m_settings.machine.no_tool_limit)
        return kNoToolLimitMm;
    const std::optional<MachineToolLimits> limits = ReadMachineToolLimits(machineId);
    return limits ? limits->spindleDiameterMm + 0.001 : -1.0;
}

bool CSettingsPS::CheckMyToolsFor(std::int32_t machineId)
{
    SettingsHost* host = GetSettingsHost();
    CTAVdbCuttingDB* db = host != nullptr ? host->CuttingDB() : nullptr;
    if (db == nullptr)
        return true;
    // Without the machine-information library the machine's limit is unknown (-1): no tool could
    // ever pass it, and the machine could never be changed. My Tools are then checked unlimited.
    double limit = GetMaxToolDiameter(machineId);
    if (limit < 0.0)
        limit = kNoToolLimitMm;
    std::vector<TAVdbToolInfo> usable;
    if (db->EnumMyToolInfo(usable, limit) > 0)
        return true;
    const LengthFormat format{m_services.live != nullptr ? m_services.live->unit : 0, InterfaceDecimalMark()};
    (void)ShowSettingsText(m_services, this,
                           QString::fromStdString(platform::formatC(LoadString(kIdsNoUsableTool).c_str(),
                                                                    format.localise(format.format(limit, true)).c_str(),
                                                                    format.unitText().c_str())),
                           gui::MB_OK);
    CTAVDBMyTool dialog(this);
    dialog.m_lfMaxDiameter = limit;
    return dialog.DoModal() == gui::IDOK;
}

bool CSettingsPS::ApplySettings()
{
    CUserSettings* live = m_services.live;
    if (m_pDoc == nullptr || live == nullptr)
        return false;
    const std::int32_t oldMachine = live->machine.machine_id;
    CMachineConfig& machine = m_settings.machine;
    int differences = 0;
    bool same = live->IsSameMachine(&machine.machine_id, &machine.spindle_id, &machine.rotation_id, &machine.atc_id,
                                    &machine.atc_stock, &machine.table_id, &differences);
    int precision = live->path_precision;
    bool flags[kExpertFlagCount] = {live->machine.no_clamp, live->machine.no_yz_check, live->machine.no_tool_limit,
                                    live->machine.no_check_machine_option};
    if (m_bAdvancedShown) {
        precision = m_nPathPrecision;
        for (int i = 0; i < kExpertFlagCount; ++i)
            flags[i] = m_expertFlags[i];
        if (flags[kNoClamp] != live->machine.no_clamp || flags[kNoYzCheck] != live->machine.no_yz_check ||
            flags[kNoToolLimit] != live->machine.no_tool_limit) {
            same = false;
            differences = 1;
        }
    }
    const bool machineChanged = machine.machine_id != oldMachine;
    if (!same) {
        TAVFile* job = m_pDoc->GetTAVFile();
        if (job != nullptr) {
            if (Message(kIdsConfigurationChanged, gui::MB_YESNO) != gui::IDYES)
                return false;
            if (job->GetMilling() != nullptr)
                job->GetMilling()->SetModelZPos(1);
            if (machineChanged) {
                if (!CheckMyToolsFor(machine.machine_id))
                    return false;
                if (IsMachineId9or10(oldMachine) || IsMachineId11(oldMachine))
                    job->ResetTAVFile();
            }
            if (differences >= 1 && !m_pDoc->ResetForNewModel()) {
                (void)m_settings.SetMachineConfig(live->machine);
                m_pDoc->RefreshActivePage();
                m_pDoc->ApplySettingsToCore();
                return false;
            }
        } else if (machineChanged && !CheckMyToolsFor(machine.machine_id)) {
            return false;
        }
    }
    machine.no_clamp = flags[kNoClamp];
    machine.no_yz_check = flags[kNoYzCheck];
    machine.no_tool_limit = flags[kNoToolLimit];
    if (m_settings.path_precision != precision) {
        if (m_pDoc->ConfirmClearAllPaths(/*ask=*/true) == gui::IDYES) {
            m_pDoc->SetStepIndex(3);
            const std::int32_t step = m_pDoc->m_nCurrentStep;
            (void)m_pDoc->SelectStepPage(step > 2 ? 2 : step - 1);
            m_pDoc->SetModifiedFlag(true);
        }
        m_settings.path_precision = precision;
    }
    if (m_bAdvancedShown)
        machine.no_check_machine_option = flags[kNoCheckMachineOption];
    if (!CommitToApplication())
        return false;
    m_pDoc->m_bShowRotaryAxis = live->machine.HasRotaryUnit();
    m_pDoc->RedrawViews();
    m_pDoc->RefreshActivePage();
    m_pDoc->ApplySettingsToCore();
    if (machineChanged && m_services.reloadDb)
        (void)m_services.reloadDb();
    return true;
}
