// The panel under test: its own user hive, the installed machine profiles, scripted message
// and dialog services, and a print server of its own with the machine's queue.
#pragma once

#include "panel/CPanelApp.h"
#include "panel/CPanelDlg.h"
#include "panel/CReturnOriginDlg.h"
#include "panel/PanelStrings.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/ScriptedServices.h"

#include "platform/Registry.h"
#include "platform/tests/TestPrintServer.h"
#include "platform/tests/TestSupport.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace panel_test {

namespace fs = std::filesystem;

/// The machine's queue in every panel test.
inline constexpr const char* kQueue = "Alder-1";

// SetUp readies the server, the profiles and the registry but starts nothing: app stays null until
// startApp, and panel until startPanel, which calls startApp itself. An ASSERT that fails in one
// of these helpers ends only the helper; the test goes on with the failure recorded.
class PanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetPanelLanguage(kLanguageEnglish);
        // A fatal failure in SetUp makes googletest skip the test's body, so no test runs without
        // its queue.
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(server.addQueue(kQueue, "Velmor Alder Driver")) << server.error();
        profiles = folder.path() / "Lib";
        fs::create_directories(profiles);
        for (const char* name : {"Hazel.mcn", "Alder.mcn"})
            fs::copy_file(fs::path(DPALDER_SOURCE_DIR) / "install" / "Lib" / name, profiles / name);
        registry = std::make_unique<platform::Registry>(folder.path() / "user.reg", folder.path() / "machine.reg");
    }

    /// Starts the application (settings, profiles) with `printer` as the stored queue.
    void startApp(const std::string& printer = kQueue)
    {
        ASSERT_EQ(registry->setString(platform::Hive::CurrentUser, "Software\\Velmor Corporation\\DpAlder\\Machine",
                                      "szDriver", printer),
                  platform::RegistryStatus::Ok);
        app = std::make_unique<CPanelApp>(*registry, messages, files, folder.path(), profiles);
        ASSERT_TRUE(app->start());
    }

    /// The app and its main dialog, returned to the origin (the dialog confirmed).
    void startPanel(const std::string& printer = kQueue)
    {
        startApp(printer);
        panel = std::make_unique<CPanelDlg>(*app);
        // Return to Origin opens its dialog inside the click, so the answer is scripted before it.
        files.scriptDialogs([](QDialog& dialog) {
            gui::control<QPushButton>(&dialog, gui::IDOK)->click();
            return dialog.result();
        });
        click(CPanelDlg::IDC_RETURN_ORIGIN);
        ASSERT_TRUE(panel->initialised());
    }

    // Presses the button `id` of `root`, or of the panel when `root` is null. A disabled button
    // would ignore click() silently, so that is checked first and recorded as a failure.
    void click(int id, QWidget* root = nullptr)
    {
        auto* button = gui::control<QPushButton>(root != nullptr ? root : panel.get(), id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }

    /// Waits until the server captured `count` jobs in all; their bytes in id order.
    std::vector<std::string> capturedJobs(std::size_t count)
    {
        // Polls every 20 ms. After 20 seconds it returns what there is, perhaps fewer than
        // `count`, so callers check the size before they index.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> jobs;
        while (std::chrono::steady_clock::now() < deadline) {
            // Each round reads all jobs anew; without the clear, those of the round before would
            // be listed twice.
            jobs.clear();
            for (const int id : server.capturedJobIds()) {
                // An id that yields no job this time is left out and asked for again in the next
                // round.
                if (const auto job = server.capturedJob(id))
                    jobs.push_back(job->bytes);
            }
            if (jobs.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return jobs;
    }

    [[nodiscard]] std::vector<QString> shownTexts() const
    {
        std::vector<QString> texts;
        for (const auto& shown : messages.shown())
            texts.push_back(shown.text);
        return texts;
    }

    // The order matters: members are destroyed from last to first, so the panel goes before the
    // app it was built on, and the app before the files, messages and registry it was given.
    platform::test::TempFolder folder;
    platform::test::TestPrintServer server;
    fs::path profiles;
    std::unique_ptr<platform::Registry> registry;
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    std::unique_ptr<CPanelApp> app;
    std::unique_ptr<CPanelDlg> panel;
};

inline void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Stream-buffer iterators take the bytes as they are, white space included; a file that cannot be
// opened reads as an empty string.
inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace panel_test
