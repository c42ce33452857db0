// The control-panel program: its single instance, the settings it keeps per user, the machine
// profiles and the files handed over by the main program that wait to be sent.
#pragma once

#include "panel/CMachineProfile.h"
#include "panel/PanelSettings.h"

#include "platform/NamedMutex.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CPanelDlg;
class QWidget;

namespace gui {
class FileService;
class MessageService;
} // namespace gui
namespace platform {
class Registry;
}

/// The user's registry key of the panel.
inline constexpr const char* kPanelKey = "Software\\Velmor Corporation\\DpAlder";

class CPanelApp {
public:
    CPanelApp(platform::Registry& registry, gui::MessageService& messages, gui::FileService& files,
              std::filesystem::path installRoot, std::filesystem::path profileFolder);
    /// Gives the instance mutex back when this run took it.
    ~CPanelApp();
    CPanelApp(const CPanelApp&) = delete;
    CPanelApp& operator=(const CPanelApp&) = delete;

    /// Takes the instance mutex "DP_ALDER". False when another panel of this user runs (or the
    /// mutex cannot be made): the program then ends without a word. A panel that crashed leaves
    /// its mutex abandoned, and the next start takes it over.
    [[nodiscard]] bool takeInstance();
    /// Loads the settings and the machine profiles; false after message 3000 when no profile
    /// with the required id exists, and the program ends.
    [[nodiscard]] bool start();
    /// Runs the main dialog through `runDialog` and keeps its unit, model and printer when it
    /// ended with OK; then writes the settings back.
    int run(const std::function<int(CPanelDlg&)>& runDialog);
    /// Writes every setting back.
    void saveSettings();

    /// Shows message `id` with "%1" and "%2" filled; returns the answer.
    int message(QWidget* parent, int id, const std::string& first = {}, const std::string& second = {});

    [[nodiscard]] gui::MessageService& messages() { return messages_; }
    [[nodiscard]] gui::FileService& files() { return files_; }
    [[nodiscard]] const std::filesystem::path& installRoot() const { return installRoot_; }
    [[nodiscard]] const std::filesystem::path& profileFolder() const { return profileFolder_; }
    [[nodiscard]] const CProfileList& profiles() const { return profiles_; }

    PanelSettings settings;
    /// Paths handed over by the main program and not sent yet.
    std::vector<std::string> pending;

private:
    platform::Registry& registry_;
    gui::MessageService& messages_;
    gui::FileService& files_;
    std::filesystem::path installRoot_;
    std::filesystem::path profileFolder_;
    CProfileList profiles_;
    platform::NamedMutex instance_;
    bool ownsInstance_ = false;
};
