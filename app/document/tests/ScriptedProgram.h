// The running program as the rooms below the application object meet it, for their tests: the
// program's boxes and its chooser host, both through scripted services and inside the busy gate,
// as the application object lends them while it runs.
#pragma once

#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/ProgramServices.h"
#include "app/gui/ScriptedServices.h"

namespace app::test {

class ScriptedProgram final : public ProgramHost {
public:
    /// Lends `messages` and `files` for the object's lifetime; the caller keeps them alive.
    ScriptedProgram(gui::ScriptedMessageService& messages, gui::ScriptedFileService& files) :
        m_messages(messages), m_files(files)
    {
        SetMessageBoxHandler(
            [this](const QString& text, unsigned type, unsigned /*helpId*/, gui::DefaultButton defaultButton) {
                return ShowProgramMessage(m_messages, nullptr, text, type, defaultButton);
            });
        SetCurrentProgram(this);
        m_messages.setGate(&m_gate);
        m_files.setGate(&m_gate);
        OpenEnableDndEvent();
    }
    ~ScriptedProgram() override
    {
        m_files.setGate(nullptr);
        m_messages.setGate(nullptr);
        SetCurrentProgram(nullptr);
        SetMessageBoxHandler({});
    }
    ScriptedProgram(const ScriptedProgram&) = delete;
    ScriptedProgram& operator=(const ScriptedProgram&) = delete;

    [[nodiscard]] gui::FileService* Files() const override { return &m_files; }
    [[nodiscard]] bool HasMenuExtension() const override { return false; }
    void ShowModelSize() override { }
    [[nodiscard]] QWidget* MainWindow() const override { return nullptr; }
    [[nodiscard]] bool GemworksSwitch() const override { return false; }

private:
    gui::ScriptedMessageService& m_messages;
    gui::ScriptedFileService& m_files;
    BusyGate m_gate;
};

} // namespace app::test
