// What the settings sheet and the first-run wizard reach outside themselves: the application's
// live settings and what it does with them, the message boxes and the clock of the search pages.
#pragma once

#include <functional>

class CUserSettings;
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
};
