// Busy message boxes through the application's message service.
#include "app/panels/BusyMessageBox.h"

#include "app/shell/CCarvonaApp.h"
#include "app/shell/StringTable.h"

int BusyMessageBox(const QString& text, unsigned type, unsigned helpId)
{
    CCarvonaApp* app = CCarvonaApp::Current();
    return app != nullptr ? app->DoMessageBox(text, type, helpId) : gui::IDCANCEL;
}

int BusyMessageBox(int stringId, unsigned type, unsigned helpId)
{
    return BusyMessageBox(LoadQString(stringId), type, helpId);
}
