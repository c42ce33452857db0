// Messages and the commit shared by the settings sheet and the first-run wizard.
#include "app/settings/SettingsServices.h"

#include "app/document/BusyMessageBox.h"
#include "app/gui/MessageService.h"
#include "app/resources/StringTable.h"

// Sends the dialogs' messages to the caller's message service under the program's caption and runs
// its commit callback. A string id is loaded first and then takes the same path as ready-made
// text.
int ShowSettingsMessage(const SettingsServices& services, QWidget* parent, int stringId, unsigned type)
{
    return ShowSettingsText(services, parent, LoadQString(stringId), type);
}

int ShowSettingsText(const SettingsServices& services, QWidget* parent, const QString& text, unsigned type)
{
    if (services.messages == nullptr)
        return gui::IDCANCEL;
    return services.messages->messageBox(parent, text, QString::fromUtf8(kProgramCaption), type);
}

bool CommitSettingsOrSay(const SettingsServices& services, QWidget* parent, const CUserSettings& settings)
{
    // Invoking an empty std::function throws, so `commit` is tested first; a missing callback
    // counts as a failed save.
    if (services.commit && services.commit(settings))
        return true;
    if (services.messages != nullptr) {
        (void)services.messages->messageBox(parent, QString::fromUtf8(kSettingsNotSavedText),
                                            QString::fromUtf8(kProgramCaption), gui::MB_OK | gui::MB_ICONERROR);
    }
    return false;
}
