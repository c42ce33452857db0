// A document wired for tests: scripted boxes and choosers, a hand-driven clock for its waits, the
// calculation and import programs from the build's program folder, a recording host for the
// application's routines and a view that records the hints it gets.
#pragma once

#include "app/gui/ScriptedServices.h"
#include "app/document/CCalcRunner.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/tests/AppTestSupport.h"

#include "core/TAVCAMCommon.h"
#include "core/job/TAVFile.h"
#include "platform/Clock.h"

#include <QObject>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace app::test {

/// The application's routines as a test sees them: what was asked, and set answers.
class RecordingHost : public CDocumentHost {
public:
    bool IsMachineModelInstalled(std::int32_t) override { return installed; }
    bool ReplaceSettings(const CUserSettings&) override
    {
        ++replaced;
        return true;
    }
    bool ReloadCuttingDB() override
    {
        ++reloaded;
        return true;
    }
    bool LoadCuttingDB(CTAVdbCuttingDB*, const std::string&) override { return false; }
    bool SaveCuttingDB(int) override
    {
        ++saved;
        return true;
    }
    bool SaveCuttingConditions(const std::string&, CTAVdbCuttingDB*) override { return true; }
    void AddToRecentFileList(const std::string& path) override { recent.push_back(path); }
    void ShowConfiguredMachine() override { }
    void ConnectConfiguredMachine() override { ++connected; }
    CTAVdbCuttingDB* CuttingDB() override { return database; }

    bool installed = true;
    int replaced = 0;
    int reloaded = 0;
    int saved = 0;
    int connected = 0;
    std::vector<std::string> recent;
    CTAVdbCuttingDB* database = nullptr;
};

/// Records every hint; answers the read-back hints as the view would.
class HintRecorder : public CDocumentView {
public:
    explicit HintRecorder(CCarvonaDoc& document) : document_(document) { document_.AddView(this); }
    ~HintRecorder() override { document_.RemoveView(this); }
    void OnUpdate(int hint) override { hints.push_back(hint); }
    std::vector<int> hints;

private:
    CCarvonaDoc& document_;
};

/// A progress channel of the test's own, for this process and the programs it starts.
class ScopedProgressChannel {
public:
    ScopedProgressChannel()
    {
        static int count = 0;
        const std::string suffix = std::to_string(::getpid()) + "_" + std::to_string(++count);
        block_ = "TestDocMem_" + suffix;
        semaphore_ = "TestDocSem_" + suffix;
        TAVCAMCommon::UseObjectNames(block_, semaphore_);
        setenv("TAVCAM_PROGRESS_BLOCK", block_.c_str(), 1);
        setenv("TAVCAM_PROGRESS_SEMAPHORE", semaphore_.c_str(), 1);
    }
    ~ScopedProgressChannel()
    {
        unsetenv("TAVCAM_PROGRESS_BLOCK");
        unsetenv("TAVCAM_PROGRESS_SEMAPHORE");
    }
    ScopedProgressChannel(const ScopedProgressChannel&) = delete;
    ScopedProgressChannel& operator=(const ScopedProgressChannel&) = delete;

private:
    std::string block_;
    std::string semaphore_;
};

/// A document that can be handed a job directly.
class TestDocument : public CCarvonaDoc {
public:
    void AdoptJob(std::unique_ptr<TAVFile> job) { m_pTAVFile = std::move(job); }
};

/// A document with everything a test needs around it.
struct DocumentRig {
    DocumentRig()
    {
        document.SetMainWindow(&window);
        document.SetServices(&messages, &files);
        document.SetClock(&clock);
        document.SetHost(&host);
        document.SetDialogHook([this](QObject& dialog) {
            if (dialogMade)
                dialogMade(dialog);
        });
        document.SetRunnerFactory([this] { return std::make_unique<CCalcRunner>(environment()); });
    }

    CCalcRunner::Environment environment()
    {
        CCalcRunner::Environment env;
        env.clock = &clock;
        env.programFolder = programFolder;
        env.owner = &window;
        env.messageBox = [this](const std::string& text, unsigned type) {
            return messages.messageBox(&window, QString::fromStdString(text), "Carvona V1.30", type);
        };
        env.dialogMade = [this](QObject& dialog) {
            if (dialogMade)
                dialogMade(dialog);
        };
        return env;
    }

    /// The texts of the boxes shown so far.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : messages.shown())
            texts.push_back(shown.text.toStdString());
        return texts;
    }

    TempHives hives;
    TestSettingsHost settings;
    ScopedProgressChannel channel;
    QWidget window;
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    platform::ManualClock clock;
    RecordingHost host;
    std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::function<void(QObject&)> dialogMade;
    TestDocument document;
};

} // namespace app::test
