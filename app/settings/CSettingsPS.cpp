// The settings sheet: its pages, the machine tab's replacements and the commit.
#include "app/settings/CSettingsPS.h"

#include "app/gui/MessageService.h"
#include "app/output/BusyGate.h"
#include "app/settings/CSettingsPages.h"
#include "app/shell/CCarvonaDoc.h"
#include "app/shell/StringTable.h"

#include "platform/DynamicLibrary.h"

CSettingsPS::CSettingsPS(int captionId, bool coloursOnly, const SettingsServices& services, QWidget* parent,
                         int firstPage)
    : CTSYPropSheet(LoadQString(captionId), Mode::Tabs, parent, firstPage), m_services(services)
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

double CSettingsPS::GetMaxToolDiameter(std::int32_t machineId)
{
    if (m_settings.machine.no_tool_limit)
        return 100.01;
    platform::DynamicLibrary library;
    if (!library.load(CUserSettings::MachineInfoLibraryName()))
        return -1.0;
    using GetMachineInfoFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t*, double*, double*, double*,
                                              double*);
    using EnumSpindleFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t*);
    using GetSpindleInfoFn = std::int32_t (*)(std::int32_t, char*, std::int32_t*, std::int32_t*, double*);
    auto machineInfo = library.function<GetMachineInfoFn>("GetMachineInfo");
    auto enumSpindle = library.function<EnumSpindleFn>("EnumSpindle");
    auto spindleInfo = library.function<GetSpindleInfoFn>("GetSpindleInfo");
    if (machineInfo == nullptr || enumSpindle == nullptr || spindleInfo == nullptr)
        return -1.0;
    std::int32_t level = 0;
    double minFeed = 0.0;
    double maxFeed = 0.0;
    double resolution = 0.0;
    double stroke[3] = {};
    if (machineInfo(machineId, 0, &level, &minFeed, &maxFeed, &resolution, stroke) != 0)
        return -1.0;
    constexpr std::int32_t kRoom = 50;
    std::int32_t ids[kRoom] = {};
    const std::int32_t count = enumSpindle(machineId, 0, kRoom, ids);
    if (count <= 0)
        return -1.0;
    double limit = 0.0;
    for (std::int32_t i = 0; i < std::min(count, kRoom); ++i) {
        char name[256] = {};
        std::int32_t minSpeed = 0;
        std::int32_t maxSpeed = 0;
        (void)spindleInfo(ids[i], name, &minSpeed, &maxSpeed, &limit);
    }
    return limit + 0.001;
}

bool CSettingsPS::ApplySettings()
{
    CUserSettings* live = m_services.live;
    if (m_pDoc == nullptr || live == nullptr)
        return false;
    const std::int32_t oldMachine = live->machine.machine_id;
    int precision = live->path_precision;
    bool flags[kExpertFlagCount] = {live->machine.no_clamp, live->machine.no_yz_check, live->machine.no_tool_limit,
                                    live->machine.no_check_machine_option};
    if (m_bAdvancedShown) {
        precision = m_nPathPrecision;
        for (int i = 0; i < kExpertFlagCount; ++i)
            flags[i] = m_expertFlags[i];
    }
    CMachineConfig& machine = m_settings.machine;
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
    if (live->machine.machine_id != oldMachine && m_services.reloadDb)
        (void)m_services.reloadDb();
    return true;
}
