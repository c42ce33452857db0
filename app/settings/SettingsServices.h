// What the settings sheet and the first-run wizard reach outside themselves: the application's
// live settings and what it does with them, the message boxes and the clock of the search pages.
#pragma once

#include <functional>

class QString;

class CUserSettings;
class QWidget;
namespace gui {
class MessageService;
}
namespace platform {
class Clock;
}

struct SettingsServices {
    /// The application's settings object (never null while a dialog runs).
    CUserSettings* live = nullptr;
    /// Assigns the application's settings from the given copy and saves them; false when the
    /// hive could not be written.
    std::function<bool(const CUserSettings&)> commit;
    /// Reloads the condition database for the configured machine.
    std::function<bool()> reloadDb;
    /// The main frame shows the configured machine.
    std::function<void()> showMachinePane;
    gui::MessageService* messages = nullptr;
    /// The clock of the search pages' clip and timer (null: the system clock).
    platform::Clock* clock = nullptr;
    /// The language id the program runs in (the settings sheet preselects it).
    int languageId = 1041;
    /// The unit changed: the main frame's model-size pane follows.
    std::function<void()> unitChanged;
    /// The colours changed: the main window repaints.
    std::function<void()> repaint;
};

/// Message `stringId` of the string table through the busy-aware box; its answer (IDCANCEL
/// without a message service).
int ShowSettingsMessage(const SettingsServices& services, QWidget* parent, int stringId, unsigned type);
/// The same with a text already made.
int ShowSettingsText(const SettingsServices& services, QWidget* parent, const QString& text, unsigned type);
/// Commits `settings` to the application; when the hive cannot be written the user is told
/// and the answer is false.
bool CommitSettingsOrSay(const SettingsServices& services, QWidget* parent, const CUserSettings& settings);
