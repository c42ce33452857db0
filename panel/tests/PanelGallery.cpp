// Renders the control panel's windows into PNGs, for their pictures in docs/screenshots: the
// main panel after a return to origin and a few jogs, Output to File with two files, Select
// Machine, Move to Specified Point, Return to Origin, the progress window and the version box.
// It runs against a print server of its own.  Usage: dpalder-gallery <output folder>
#include "app/gui/MnemonicLabels.h"
#include "panel/CAboutDlg.h"
#include "panel/CMovePointDlg.h"
#include "panel/COutputDlg.h"
#include "panel/CPanelApp.h"
#include "panel/CPanelDlg.h"
#include "panel/CProgressDlg.h"
#include "panel/CReturnOriginDlg.h"
#include "panel/CSelectMachineDlg.h"
#include "panel/PanelStrings.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/ScriptedServices.h"

#include "platform/Registry.h"
#include "platform/tests/TestPrintServer.h"

#include <QApplication>
#include <QPushButton>

#include <clocale>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Sizes the window to its content, shows it long enough to paint, grabs it and hides it again
// whether or not the PNG was written. False when it could not be written, for example because the
// folder is absent: nothing here creates it.
bool save(QWidget& window, const fs::path& file)
{
    window.adjustSize();
    window.show();
    // show() leaves part of the layout and painting queued; those events must run before the grab.
    QApplication::processEvents();
    const bool saved = window.grab().save(QString::fromStdString(file.string()));
    window.hide();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    gui::MnemonicLabels::install();
    // On Unix QApplication's constructor takes the locale from the environment, so the C number
    // format, with its decimal point, has to be set after it.
    std::setlocale(LC_NUMERIC, "C");
    // Qt has by now removed its own options from argc: `-platform offscreen out` comes in as argc
    // 4 and leaves 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dpalder-gallery <output folder>\n");
        return 2;
    }
    const fs::path out = argv[1];
    // As a new user sees it: in the main program's language, Japanese.
    SetPanelLanguage(kLanguageJapanese);
    platform::test::TestPrintServer server;
    if (!server.running() || !server.addQueue("Alder-1", "Velmor Alder Driver") ||
        !server.addQueue("Hazel-2", "Velmor Hazel Driver")) {
        std::fprintf(stderr, "no print server: %s\n", server.error().c_str());
        return 1;
    }
    platform::test::TempFolder folder;
    const fs::path lib = folder.path() / "Lib";
    fs::create_directories(lib);
    for (const char* name : {"Hazel.mcn", "Alder.mcn"})
        fs::copy_file(fs::path(DPALDER_SOURCE_DIR) / "install" / "Lib" / name, lib / name);
    platform::Registry registry(folder.path() / "user.reg", folder.path() / "machine.reg");
    (void)registry.setString(platform::Hive::CurrentUser, "Software\\Velmor Corporation\\DpAlder\\Machine", "szDriver",
                             "Alder-1");
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    CPanelApp app(registry, messages, files, folder.path(), lib);
    if (!app.start())
        return 1;

    CPanelDlg panel(app);
    // The dialog opened by the click below runs inside that click, so its answer, a press of its
    // OK button, is scripted beforehand.
    files.scriptDialogs([](QDialog& dialog) {
        gui::control<QPushButton>(&dialog, gui::IDOK)->click();
        return dialog.result();
    });
    gui::control<QPushButton>(&panel, CPanelDlg::IDC_RETURN_ORIGIN)->click();
    for (int i = 0; i < 12; ++i)
        panel.jog(CPanelDlg::PlusX);
    panel.jog(CPanelDlg::MinusZ);
    panel.releaseJog();
    bool ok = save(panel, out / "dpalder-panel.png");

    for (const char* name : {"Rough.prn", "Finish.prn"}) {
        const fs::path file = folder.path() / name;
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before its path is listed.
        std::ofstream(file, std::ios::binary) << ";;^IN;V15.0;Z0,0,0;";
        // The old count is the index: starting from 0, Rough.prn goes to slot 0, Finish.prn to
        // slot 1, and savedCount ends at 2.
        app.settings.savedFiles[app.settings.savedCount++] = file.string();
    }
    COutputDlg output(panel);
    // save() stands left of `&& ok` so that this picture is still made when an earlier one failed.
    ok = save(output, out / "dpalder-output.png") && ok;
    CSelectMachineDlg select(app, panel.modelId(), panel.printerName());
    // Without a successful prepare() the picture is skipped and the run counts as failed.
    ok = select.prepare() && save(select, out / "dpalder-select-machine.png") && ok;
    CMovePointDlg move(panel);
    ok = save(move, out / "dpalder-move-point.png") && ok;
    CReturnOriginDlg origin;
    ok = save(origin, out / "dpalder-return-origin.png") && ok;
    CProgressDlg progress(nullptr, 101);
    progress.setStatus(QString::fromStdString(FillText(PanelText(102), "Rough.prn")));
    progress.setRange(0, 40);
    progress.setPosition(17);
    ok = save(progress, out / "dpalder-progress.png") && ok;
    CAboutDlg about;
    ok = save(about, out / "dpalder-about.png") && ok;
    return ok ? 0 : 1;
}
