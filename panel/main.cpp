// DpAlder: the control panel of the Alder and Hazel machines.
#include "panel/CPanelApp.h"
#include "panel/CPanelDlg.h"
#include "panel/PanelStrings.h"

#include "app/gui/FileService.h"
#include "app/gui/MessageService.h"
#include "app/gui/MnemonicLabels.h"

#include "platform/KnownFolder.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace {

/// Another panel runs, or the profiles are missing (after message 3000).
constexpr int kExitNotStarted = 0;

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    gui::MnemonicLabels::install();
    std::setlocale(LC_NUMERIC, "C"); // numbers in commands and fields always with a point

    platform::Registry registry;
    // One language per program, the one the main program shows; Qt's own dialogs and buttons
    // (file choosers, message-box buttons) follow it.
    SetPanelLanguage(PanelLanguageOfMainProgram(registry, platform::programFolder()));
    QTranslator qtTexts;
    if (PanelLanguage() == kLanguageJapanese && qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), "qt", "_",
                                                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    gui::QtMessageService messages;
    gui::QtFileService files;
    const std::filesystem::path dataFolder =
        platform::knownFolderLocation(platform::KnownFolder::CommonAppData) / "Velmor Corporation" / "DpAlder";
    CPanelApp app(registry, messages, files, platform::installPrefix(), dataFolder / PanelText(201));
    if (!app.takeInstance())
        return kExitNotStarted;
    if (!app.start())
        return kExitNotStarted;
    (void)app.run([&files](CPanelDlg& dialog) { return files.runModal(dialog); });
    return 0;
}
