// What the running program lends to the rooms below its application object: the chooser service
// for colours, folders and files, whether the menu extension is bound, its main window and its
// switches. The application object is the host while it runs, so panels, dialogs, controls and
// the document reach it without knowing the application.
#pragma once

class QWidget;

namespace gui {
class FileService;
}

class ProgramHost {
public:
    virtual ~ProgramHost() = default;
    /// The chooser service (folders, files, colours, modal runs), or null.
    [[nodiscard]] virtual gui::FileService* Files() const = 0;
    /// Whether the optional menu extension is bound.
    [[nodiscard]] virtual bool HasMenuExtension() const = 0;
    /// The status pane of the model size shows the open job's model.
    virtual void ShowModelSize() = 0;
    /// The main window, or null before it is made.
    [[nodiscard]] virtual QWidget* MainWindow() const = 0;
    /// Whether the program was started with the "-gemworks" switch.
    [[nodiscard]] virtual bool GemworksSwitch() const = 0;
};

/// The running program's host, or null when none runs.
[[nodiscard]] ProgramHost* CurrentProgram();
/// Set by the application object for its lifetime (null when it ends).
void SetCurrentProgram(ProgramHost* host);

/// The running program's chooser service, or null when none runs or it has none.
[[nodiscard]] gui::FileService* ProgramFileService();
