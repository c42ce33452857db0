// The document's settings command: the settings sheet over the application's settings.
#include "app/document/CCarvonaDoc.h"

#include "app/document/CUserSettings.h"

#include <utility>

namespace {

CCarvonaDoc::SettingsSheet& settingsSheet()
{
    static CCarvonaDoc::SettingsSheet sheet;
    return sheet;
}

} // namespace

void CCarvonaDoc::SetSettingsSheet(SettingsSheet sheet)
{
    settingsSheet() = std::move(sheet);
}

void CCarvonaDoc::OnSettings()
{
    const SettingsSheet sheet = settingsSheet();
    if (!sheet)
        return;
    if (m_nPickMode != 0) {
        sheet(*this, /*coloursOnly=*/true);
        return;
    }
    UpdateAllViews(kHintCommitPage);
    if (!m_bCommitOk) {
        m_bCommitOk = true;
        return;
    }
    sheet(*this, /*coloursOnly=*/false);
    ForgetPredictedTime(); // the machine or its magazine may have changed
    m_bShowRotaryAxis = false;
    if (m_nCurrentStep == 1) {
        const CUserSettings* s = settings();
        m_bShowRotaryAxis = s != nullptr && s->machine.HasRotaryUnit();
        UpdateAllViews(kHintRedraw);
    }
    UpdateAllViews(kHintRefreshActivePage);
}
