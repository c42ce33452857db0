// Modal runs of the editors' dialogs.
#include "app/settings/ModalRun.h"

#include "app/gui/FileService.h"
#include "app/shell/CCarvonaApp.h"

#include <QDialog>

int RunModalDialog(QDialog& dialog)
{
    CCarvonaApp* app = CCarvonaApp::Current();
    if (app != nullptr && app->Files() != nullptr)
        return app->Files()->runModal(dialog);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}
