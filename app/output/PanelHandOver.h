// Handing machine command files to the control-panel program DpAlder, which drives the older
// desktop mills: the file is copied into the panel's spool folder under a numbered name and the
// copy's path is sent to the running panel (started first when it does not run). With it, the
// two file utilities of the output side: copying a file into a folder and choosing a folder.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace platform {
class Clock;
}

/// The machine-hive key whose value "Path" names the panel program.
inline constexpr const char* kPanelProgramKey = "SOFTWARE\\Velmor Corporation\\DpAlder\\Folder";
/// The name the panel's window is found by; its socket is platform::localSocketPath of it.
inline constexpr const char* kPanelWindowName = "IsDashpadWindow";
/// How long a panel program just started may take to open its window.
inline constexpr int kPanelStartWaitMs = 60000;
/// The user's key whose values "nID" and "szDriver" the panel opens with: its machine profile and
/// the machine's queue.
inline constexpr const char* kPanelMachineKey = "Software\\Velmor Corporation\\DpAlder\\Machine";
/// The ids of the panel's machine profiles (the files it installs in its "Lib" folder).
inline constexpr int kPanelHazelId = 11;
inline constexpr int kPanelAlderId = 12;

/// The machine a panel started by the hand-over opens with.
struct PanelMachine {
    /// The panel's profile id of the model.
    int modelId = kPanelHazelId;
    /// The machine's queue.
    std::string queue;
};

/// The panel machine of the configured model `machineName` and its queue: the Hazel's profile
/// for a name holding "Hazel", the Alder's for any other.
[[nodiscard]] PanelMachine PanelMachineOf(const std::string& machineName, const std::string& queue);

/// The panel program's path from the machine hive (at most 1023 bytes; a missing value gives an
/// empty path). None, after a busy box naming the key, when the key is missing.
[[nodiscard]] std::optional<std::string> GetPanelProgramPath();

/// True when the panel program's window is there (its socket takes a connection).
[[nodiscard]] bool IsPanelProgramRunning();

/// Copies `file` into the "Spool" folder beside its own folder (…/Output/Job/a.prn goes to
/// …/Output/Spool) as "tavp_<4-digit counter>_<name>.prn", overwriting. The counter counts the
/// copies of this run from 0000; `reset` starts it again. A file named Spool in the way is
/// replaced by the folder. The job name loses path separators, control characters and ".." and
/// is cut so the copy's name stays within 254 bytes. The copy's path, or empty after a busy box
/// saying what failed.
[[nodiscard]] std::string MakeSpoolCopy(const std::string& file, const std::string& name, bool reset);

/// Hands `file` (the machine command file of process `name`) to the panel program, starting it
/// when it does not run and waiting for its window up to kPanelStartWaitMs. A panel it starts
/// opens with `machine` when one is given (a running panel keeps the machine its user chose).
/// 1 when the spool copy's path was handed over; when the panel answers that it is still
/// outputting and `warn` is set, message 43060 is shown first. 0 when the panel could not be
/// found, started or reached, or the spool copy failed (each shown to the user where it arose).
int SendFileToPanel(QWidget* window, const std::string& file, const std::string& name, bool reset, bool warn,
                    const PanelMachine* machine = nullptr);

/// Copies `file` into `folder` under its own name, overwriting; false after a busy box when
/// that fails.
bool CopyFileToFolder(const std::string& file, const std::string& folder);

/// Lets the user choose a folder (through the program's chooser service); true and its path in
/// `folder` when one was chosen, false with `folder` unchanged on cancel.
bool BrowseForFolder(QWidget* owner, const std::string& title, std::string& folder);

/// The clock the wait for a started panel runs on (null: the system clock); for tests.
void SetPanelHandOverClock(platform::Clock* clock);
