/*
 * Frames one run of the panel: it claims a named mutex so that a second panel ends at once, loads
 * the user's settings and the machine profiles, runs the main dialog and writes the settings back.
 * The calls go takeInstance(), start(), run(), since the dialog works from the settings and
 * profiles that start() loaded. The dialog reaches messages, files, settings and waiting
 * hand-overs through this object, so it must outlive the dialog.
 */
#include "panel/CPanelApp.h"

#include "panel/CPanelDlg.h"
#include "panel/CSettingsStore.h"
#include "panel/PanelStrings.h"

#include "app/gui/DialogResult.h"
#include "app/gui/MessageService.h"

namespace {

constexpr int kIdsCompany = 200;
constexpr int kIdsMutex = 300;
constexpr int kIdsProfileMissing = 3000;

} // namespace

CPanelApp::CPanelApp(platform::Registry& registry, gui::MessageService& messages, gui::FileService& files,
                     std::filesystem::path installRoot, std::filesystem::path profileFolder) :
    registry_(registry),
    messages_(messages), files_(files), installRoot_(std::move(installRoot)), profileFolder_(std::move(profileFolder))
{
}

CPanelApp::~CPanelApp()
{
    // A run that was refused the mutex must skip this, or it would remove the name a running panel
    // still holds.
    if (ownsInstance_) {
        instance_.unlock();
        (void)platform::NamedMutex::remove(PanelText(kIdsMutex));
    }
}

bool CPanelApp::takeInstance()
{
    const std::string& name = PanelText(kIdsMutex);
    if (!instance_.open(name, /*initialOwner=*/true))
        return false;
    if (!instance_.created()) {
        // A running panel holds it for its whole life; one that ended without removing the
        // name, or crashed, does not.
        const platform::NamedMutex::Result taken = instance_.lock(0);
        if (taken != platform::NamedMutex::Result::Acquired && taken != platform::NamedMutex::Result::Abandoned)
            return false;
    }
    ownsInstance_ = true;
    return true;
}

bool CPanelApp::start()
{
    CSettingsStore store(registry_, std::string("Software\\") + PanelText(kIdsCompany) + "\\DpAlder");
    settings.load(store, installRoot_.string());
    if (!profiles_.load(CProfileList::kRequiredId, profileFolder_)) {
        // The text says what to do; the line after it says which file or folder is wrong.
        (void)messages_.messageBox(nullptr,
                                   QString::fromStdString(PanelText(kIdsProfileMissing) + "\n" + profiles_.problem()),
                                   QStringLiteral("DpAlder"), gui::MB_OK);
        return false;
    }
    return true;
}

int CPanelApp::run(const std::function<int(CPanelDlg&)>& runDialog)
{
    int result = gui::IDCANCEL;
    {
        // The block destroys the dialog before saveSettings(), so its destructor, which may
        // discard handed-over files, has finished by then.
        CPanelDlg dialog(*this);
        result = runDialog(dialog);
        if (result == gui::IDOK) {
            settings.unit = dialog.unit();
            settings.modelId = dialog.modelId();
            settings.printerName = dialog.printerName();
        }
    }
    // Runs for every result. After a cancel the three values above stay as they were, except the
    // printer, which onSelectMachine() writes into the settings itself.
    saveSettings();
    return result;
}

void CPanelApp::saveSettings()
{
    CSettingsStore store(registry_, std::string("Software\\") + PanelText(kIdsCompany) + "\\DpAlder");
    settings.save(store);
}

int CPanelApp::message(QWidget* parent, int id, const std::string& first, const std::string& second)
{
    return messages_.messageBox(parent, QString::fromStdString(FillText(PanelText(id), first, second)),
                                QStringLiteral("DpAlder"), gui::MB_OK);
}
