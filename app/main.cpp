// Carvona: the program's entry. Everything else is the application object's.
#include "app/gui/FileService.h"
#include "app/gui/MessageService.h"
#include "app/gui/MnemonicLabels.h"
#include "app/shell/CCarvonaApp.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    gui::MnemonicLabels::install();
    // Qt takes the locale from the environment; numbers in files are always written with '.'.
    std::setlocale(LC_NUMERIC, "C");
    gui::QtMessageService messages;
    gui::QtFileService files;
    CCarvonaApp carvona(CCarvonaApp::Services{&messages, &files, {}});
    if (!carvona.InitInstance(QApplication::arguments().mid(1))) {
        carvona.ExitInstance();
        return carvona.StartExitCode();
    }
    const int code = carvona.Run();
    carvona.ExitInstance();
    return code;
}
