// Busy message boxes through the application's message service.
#include "app/document/BusyMessageBox.h"

#include "app/document/BusyGate.h"
#include "app/gui/MessageService.h"
#include "app/resources/StringTable.h"

#include <utility>

namespace {

constexpr int kIdsDeleteToolPaths = 32855;

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    Handler() = std::move(handler);
}

int ShowProgramMessage(gui::MessageService& messages, QWidget* owner, const QString& text, unsigned type,
                       gui::DefaultButton defaultButton)
{
    const unsigned buttons = type & gui::MB_TYPEMASK;
    if ((type & gui::MB_ICONMASK) == 0 && (buttons == gui::MB_OK || buttons == gui::MB_OKCANCEL ||
                                           buttons == gui::MB_YESNOCANCEL || buttons == gui::MB_YESNO))
        type |= gui::MB_ICONWARNING;
    return messages.messageBox(owner, text, QString::fromUtf8(kProgramCaption), type, defaultButton);
}

int BusyMessageBox(const QString& text, unsigned type, unsigned helpId, gui::DefaultButton defaultButton)
{
    const MessageBoxHandler handler = Handler();
    if (!handler)
        return gui::IDCANCEL;
    DisableDropOpen();
    const int answer = handler(text, type, helpId, defaultButton);
    EnableDropOpen();
    return answer;
}

int BusyMessageBox(int stringId, unsigned type, unsigned helpId, gui::DefaultButton defaultButton)
{
    return BusyMessageBox(LoadQString(stringId), type, helpId, defaultButton);
}

int MessageBoxById(int stringId)
{
    return BusyMessageBox(stringId, gui::MB_OK, 0);
}

int AskDeleteToolPaths(unsigned type)
{
    return BusyMessageBox(kIdsDeleteToolPaths, type, 0);
}

bool ReportSettingsSaveFailure(bool saved)
{
    if (!saved)
        (void)BusyMessageBox(QString::fromUtf8(kSettingsNotSavedText), gui::MB_OK | gui::MB_ICONERROR);
    return saved;
}
