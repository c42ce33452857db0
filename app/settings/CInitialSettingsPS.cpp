// The first-run wizard's sheet: its pages, the commit and the abort.
#include "app/settings/CInitialSettingsPS.h"

#include "app/gui/MessageService.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/settings/CInitialSettingsPages.h"
#include "app/resources/StringTable.h"

#include <QPushButton>

namespace {
/// The sheet's own caption is the caption argument; the pages carry this one.
constexpr const char* kPageCaption = "初期設定ウィザード";
} // namespace

CInitialSettingsPS::CInitialSettingsPS(const QString& caption, const SettingsServices& services, bool configured,
                                       QWidget* parent, int firstPage) :
    CTSYPropSheet(caption, Mode::Wizard, parent, firstPage),
    m_services(services), m_bConfigured(configured), m_machine(CVLRMachine::Create())
{
    DisableDropOpen();
    if (m_services.live != nullptr) {
        m_settings = *m_services.live;
        m_original = *m_services.live;
    }
    setWindowTitle(QString::fromUtf8(kPageCaption));
    AddPage(new CInitialSettingsPP1(*this));
    AddPage(new CInitialSettingsPP2(*this));
    AddPage(new CInitialSettingsPP3(*this));
    AddPage(new CInitialSettingsPP4(*this));
    AddPage(new CInitialSettingsPP5(*this));
    AddPage(new CInitialSettingsPP6(*this));
    AddPage(new CInitialSettingsPP7(*this));
    AddPage(new CInitialSettingsPP8(*this));
    AddPage(new CInitialSettingsPP9(*this));
    AddPage(new CInitialSettingsPP10(*this));
    m_strCancelText = CancelButton()->text();
    (void)caption;
}

CInitialSettingsPS::~CInitialSettingsPS()
{
    EnableDropOpen();
}

int CInitialSettingsPS::Message(int stringId, unsigned type)
{
    return ShowSettingsMessage(m_services, this, stringId, type);
}

bool CInitialSettingsPS::CommitSettings()
{
    return CommitSettingsOrSay(m_services, this, m_settings);
}

void CInitialSettingsPS::Abort()
{
    // Tools registered or deleted on the My Tools page since it last saved go back first.
    if (auto* myTools = dynamic_cast<CInitialSettingsPP7*>(GetPage(kMyTools)))
        myTools->UndoUnsaved();
    if (m_bConfigured) {
        // Put back what the wizard found: the summary page may already have committed a machine,
        // and the unit page changed the live unit.
        if (m_services.commit)
            (void)CommitSettingsOrSay(m_services, this, m_original);
        if (m_services.reloadDb)
            (void)m_services.reloadDb();
        return;
    }
    m_settings.machine.machine_id = 0;
    if (!m_settings.Save())
        (void)ShowSettingsText(m_services, this, QString::fromUtf8(kSettingsNotSavedText),
                               gui::MB_OK | gui::MB_ICONERROR);
}

void CInitialSettingsPS::RememberReturnPage()
{
    m_pReturnPage = GetActivePage();
    m_nReturnPage = GetActiveIndex();
}

void CInitialSettingsPS::RestoreCancel()
{
    CancelButton()->setText(m_strCancelText);
    CancelButton()->setEnabled(true);
}
