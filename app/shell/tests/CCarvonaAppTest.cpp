// Start-up in process with scripted boxes and choosers: the refusal without any installed
// machine, the first-run wizard, the command line, the machines found through printer queues,
// and where the user's databases are saved.
#include "app/shell/CCarvonaApp.h"

#include "app/gui/ScriptedServices.h"
#include "app/machines/CVLRMachine.h"
#include "app/gui/ControlMap.h"
#include "app/settings/CInitialSettingsPS.h"
#include "app/settings/CInitialSettingsPages.h"
#include "app/document/CUserSettings.h"
#include "app/document/AppRoutines.h"
#include "app/shell/CMainFrame.h"
#include "app/document/HelpViewer.h"
#include "app/resources/StringTable.h"
#include "app/document/Units.h"
#include "app/document/tests/AppTestSupport.h"

#include "conddb/CTAVdbCuttingDB.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;
using platform::Hive;
const std::string kMachineKey = "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\Machine";

class CCarvonaAppTest : public testing::Test {
protected:
    CCarvonaAppTest()
    {
        CUserSettings::SetMachineInfoLibraryName("CarvonaTestMachineInfo.dll");
        CVLRMachine::SetQueueLister([this](std::vector<platform::PrinterQueue>& list) {
            list = queues;
            return true;
        });
    }
    ~CCarvonaAppTest() override
    {
        app.ExitInstance();
        CUserSettings::SetMachineInfoLibraryName("TAVext.dll");
        CVLRMachine::SetQueueLister({});
    }

    void configure(std::uint32_t machine, std::uint32_t spindle, std::uint32_t table)
    {
        hives.dword(Hive::CurrentUser, kMachineKey, "machine_id", machine);
        hives.dword(Hive::CurrentUser, kMachineKey, "spindle_id", spindle);
        hives.dword(Hive::CurrentUser, kMachineKey, "table_id", table);
        hives.dword(Hive::CurrentUser, "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\System", "unit", 0);
    }

    app::test::TempHives hives;
    std::vector<platform::PrinterQueue> queues;
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    platform::ManualClock clock;
    CCarvonaApp app{CCarvonaApp::Services{&messages, &files, {}, &clock}};
};

TEST_F(CCarvonaAppTest, WithoutAnyInstalledMachineStartUpEndsWithAMessage)
{
    CUserSettings::SetMachineInfoLibraryName("CarvonaNoSuchMachineInfo.dll");
    EXPECT_FALSE(app.InitInstance({}));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.toStdString(), "切削機のドライバをインストールしてください。");
    EXPECT_EQ(messages.shown()[0].caption.toStdString(), "Carvona V1.30");
    EXPECT_EQ(messages.shown()[0].type, gui::MB_OK | gui::MB_ICONWARNING);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

TEST_F(CCarvonaAppTest, CancellingTheFirstRunWizardEndsTheProgramWithAWord)
{
    files.scriptDialogs([](QDialog&) { return gui::IDCANCEL; });
    EXPECT_FALSE(app.InitInstance({"/models/spider.stl"}));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.toStdString(),
              "初期設定が完了していないため、Carvona "
              "を終了します。\n次に起動したとき、もう一度初期設定ウィザードが実行されます。"
              "\n\n次のファイルは開かれていません。\n/models/spider.stl");
    std::int32_t machine = -1;
    EXPECT_FALSE(RegReadDword(RegRoot::CurrentUser, kMachineKey, "machine_id", machine) && machine != 0);
}

TEST_F(CCarvonaAppTest, ADamagedSettingsFileIsKeptAsideAndTheUserStartsAfresh)
{
    // One damaged line of the settings (an unterminated quote) in a configured user's file.
    configure(1, 1, 1);
    const fs::path hive = hives.registry().hivePath(Hive::CurrentUser);
    std::ofstream(hive, std::ios::app) << "[HKEY_CURRENT_USER\\Software\\Velmor Corporation]\n\"a\"=\"open\n";
    const std::uintmax_t damagedSize = fs::file_size(hive);
    files.scriptDialogs([](QDialog&) { return gui::IDCANCEL; });
    EXPECT_FALSE(app.InitInstance({}));
    ASSERT_EQ(messages.shown().size(), 2u) << "the damage, then the cancelled first-run wizard";
    const std::string said = messages.shown()[0].text.toStdString();
    // The file and its line, and why in Japanese.
    EXPECT_EQ(said.rfind("設定ファイルが壊れているため読み込めませんでした。\n" + hive.string() + " の ", 0), 0u)
        << said;
    EXPECT_NE(said.find(" 行目: 引用符が閉じていません。\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("quoted text"), std::string::npos) << said;
    const fs::path kept = hive.string() + ".damaged.1";
    EXPECT_NE(said.find(kept.string()), std::string::npos) << said;
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(fs::file_size(kept), damagedSize) << "the user's file is kept as it was";
    EXPECT_EQ(messages.shown()[1].text.toStdString().rfind("初期設定が完了していないため", 0), 0u);
}

TEST_F(CCarvonaAppTest, ABoxOverADialogIsShownOverThatDialog)
{
    // The pin-hole dialog's range message: over the dialog, so that the dialog stays in sight.
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    (void)app.DoMessageBox("範囲", gui::MB_OK, 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].parent, &dialog);
    dialog.hide();
}

TEST_F(CCarvonaAppTest, FinishingTheFirstRunWizardConfiguresTheChosenMachine)
{
    std::vector<std::string> offered;
    queues = {{"hz", "Velmor Hazel", "usb://Velmor/Hazel", false}};
    files.scriptDialogs([this, &offered](QDialog& dialog) -> int {
        auto& wizard = dynamic_cast<CInitialSettingsPS&>(dialog);
        wizard.Start();
        wizard.PressNext();
        auto* search = dynamic_cast<CMachineSearchPage*>(wizard.GetActivePage());
        if (search == nullptr)
            return gui::IDCANCEL;
        clock.advance(std::chrono::milliseconds(4000));
        // The search runs on its own thread: wait for it by the wall clock, not a count of ticks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (wizard.GetActiveIndex() == CInitialSettingsPS::kSearch && std::chrono::steady_clock::now() < deadline) {
            search->Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (const CVLRMachineInfo& info : wizard.m_supportedList)
            offered.push_back(info.displayName);
        gui::control<QRadioButton>(&wizard, CInitialSettingsPP3::kSupportedId)->click();
        gui::control<QListWidget>(&wizard, CInitialSettingsPP3::kListId)->setCurrentRow(1);
        for (int i = 0;
             i < 20 && wizard.GetActiveIndex() != CInitialSettingsPS::kFinish && wizard.NextButton()->isEnabled();
             ++i) {
            // My Tools needs a tool the machine can carry: the user registers one.
            if (auto* myTools = dynamic_cast<CInitialSettingsPP7*>(wizard.GetActivePage())) {
                myTools->Editor().Button(CToolSpecEditor::kNew)->click();
                (void)myTools->Editor().OnRegister();
            }
            wizard.PressNext();
        }
        wizard.PressFinish();
        return wizard.result();
    });
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_EQ(offered, (std::vector<std::string>{"Hazel (hz)", "Mill-R"}))
        << "the Hazel queue carries the file-output machine";
    std::int32_t machine = 0;
    EXPECT_TRUE(RegReadDword(RegRoot::CurrentUser, kMachineKey, "machine_id", machine));
    EXPECT_EQ(machine, 1);
    EXPECT_EQ(app.Settings()->machine.spindle_name, "S-6");
    EXPECT_EQ(app.GetMainFrame()->MachinePaneText().toStdString(), "Mill-R, ATC無し, 回転軸ユニット無し");
    // The test's common folder holds no condition file of the machine: the message says which.
    ASSERT_FALSE(messages.shown().empty());
    const std::string shown = messages.shown().back().text.toStdString();
    EXPECT_EQ(shown.rfind("Internal error code = 1,Not found Machine DB File\n\"", 0), 0u) << shown;
    EXPECT_NE(shown.find("/Mill-R.dbc\": cannot be opened for reading"), std::string::npos) << shown;
    EXPECT_EQ(app.GetMainFrame()->windowTitle().toStdString(), "無題 - Carvona");
}

TEST_F(CCarvonaAppTest, PrinterQueuesInstallMachinesByTheirDriverName)
{
    configure(2, 12, 22);
    queues = {{"mill-c", "Velmor Arbor Mill-C", "usb://Velmor/Mill-C", false}};
    ASSERT_TRUE(app.InitInstance({"/work/a.stl", "-gemworks"}));
    EXPECT_TRUE(app.m_bGemworks);
    CVLRMachine facade;
    struct Case {
        std::vector<platform::PrinterQueue> queues;
        const char* model;
        bool installed;
    };
    const Case cases[] = {
        {{}, "Mill-R", true}, // file output
        {{}, "Mill-C", false},
        {{{"q", "Velmor Arbor Mill-C", "usb://x", false}}, "Mill-C", true},
        {{{"q", "Velmor Mill-C", "usb://x", false}}, "Mill-C", false}, // names no machine family
        {{{"q", "Velmor Hornbeam", "usb://x", false}}, "Mill-C", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        queues = c.queues;
        EXPECT_EQ(facade.IsModelInstalled(c.model), c.installed);
    }
    queues = {{"mill-c", "Velmor Arbor Mill-C", "usb://Velmor/Mill-C", false}};
    EXPECT_EQ(facade.Connect(""), -1) << "the configured model's queue is found, but no driver serves it";
    EXPECT_EQ(facade.QueueName(), "mill-c");
    queues.clear();
    EXPECT_EQ(facade.Connect("Mill-C"), -1);
}

TEST_F(CCarvonaAppTest, UserDatabasesAreSavedInTheUsersFolder)
{
    configure(1, 11, 21);
    ASSERT_TRUE(app.InitInstance({}));
    std::string userFolder;
    ASSERT_TRUE(GetCommonUserFolder(userFolder));
    app.Settings()->machine.machine_id = 0;
    EXPECT_TRUE(app.SaveCuttingDB(0));
    EXPECT_TRUE(fs::exists(fs::path(userFolder) / "user_db1.dbt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(userFolder), fs::directory_iterator()), 1)
        << "unconfigured: only the tools and materials";
    app.Settings()->machine.machine_id = 1;
    EXPECT_TRUE(app.SaveCuttingDB(0));
    EXPECT_TRUE(fs::exists(fs::path(userFolder) / "Mill-R_user.dbc"));
    EXPECT_FALSE(app.SaveCuttingDB(2));
    EXPECT_FALSE(app.SaveCuttingConditions("", app.CuttingDB()));
}

TEST_F(CCarvonaAppTest, SigtermClosesTheWindowAsTheUsersCloseDoes)
{
    // A logout ended the program where it stood, in the middle of a project save; now it is a
    // close: the changed job is asked about, and the user may keep it open.
    configure(1, 11, 21);
    ASSERT_TRUE(app.InitInstance({}));
    struct sigaction sizeLimit { };
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &sizeLimit), 0);
    EXPECT_EQ(sizeLimit.sa_handler, SIG_IGN) << "a write past a file-size limit must fail, not end the program";
    CMainFrame* frame = app.GetMainFrame();
    frame->show();
    QCoreApplication::processEvents();
    app.GetActiveDocument()->SetModifiedFlag(true);
    // Raises SIGTERM and lets the event loop run until the question was asked.
    const auto sigterm = [this](std::size_t shownAfter) {
        ASSERT_EQ(std::raise(SIGTERM), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (messages.shown().size() < shownAfter && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
    };
    const std::size_t before = messages.shown().size();
    messages.script({gui::IDCANCEL});
    sigterm(before + 1);
    ASSERT_EQ(messages.shown().size(), before + 1);
    EXPECT_NE(messages.shown().back().text.indexOf(QString::fromStdString(LoadString(32854)).section("%1", 0, 0)), -1)
        << messages.shown().back().text.toStdString();
    EXPECT_TRUE(frame->isVisible());
    messages.script({gui::IDNO});
    sigterm(before + 2);
    EXPECT_EQ(messages.shown().size(), before + 2);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(CCarvonaAppTest, TheFirstFileOfASessionShowsInTheRecentFilesWhenTheFileMenuOpens)
{
    // A new user starts with no recent files, so the submenu starts disabled; the file opened
    // next must be there the next time the File menu opens, not only after a restart.
    configure(1, 11, 21);
    ASSERT_TRUE(app.InitInstance({}));
    QMenu* recent = app.GetMainFrame()->RecentFileMenu();
    ASSERT_NE(recent, nullptr);
    auto* file = qobject_cast<QMenu*>(recent->parentWidget());
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(recent->isEnabled());
    app.AddToRecentFileList("/work/models/a.stl");
    file->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(recent->isEnabled());
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_TRUE(recent->actions().front()->text().endsWith("/work/models/a.stl"));
    file->hide();
}

TEST_F(CCarvonaAppTest, LanguageChoosesHelpFileAndDecimalMark)
{
    configure(1, 11, 21);
    struct Case {
        std::uint32_t language;
        const char* help;
        char mark;
    };
    // No language file is installed: every one of them runs on the program's own Japanese texts,
    // and Qt's own dialogs and buttons follow.
    const Case cases[] = {{1041, "Carvona_jp", '.'}, {1035, "Carvona_en", '.'}, {1031, "Carvona_en", ','}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetInterfaceDecimalMark('.');
        hives.dword(Hive::LocalMachine, "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\System", "lang",
                    c.language);
        CCarvonaApp started{CCarvonaApp::Services{&messages, &files, {}}};
        ASSERT_TRUE(started.InitInstance({}));
        EXPECT_EQ(started.m_nLanguage, static_cast<std::int32_t>(c.language));
        EXPECT_EQ(fs::path(started.HelpPath()).filename(), c.help);
        EXPECT_EQ(InterfaceDecimalMark(), c.mark);
        std::string text;
        ASSERT_TRUE(started.FormatLength(1.5, text, true));
        EXPECT_EQ(text, c.mark == ',' ? "1,50" : "1.50");
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("アドレス:"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("キャンセル"));
        started.ExitInstance();
    }
    SetInterfaceDecimalMark('.');
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:") << "gone with the program";
}

TEST_F(CCarvonaAppTest, HelpOfALanguageWithoutHelpSaysSo)
{
    // English help is not written: the topic's page is named in the box.
    configure(1, 11, 21);
    hives.dword(Hive::LocalMachine, "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\System", "lang", 1033);
    ASSERT_TRUE(app.InitInstance({}));
    const std::size_t before = messages.shown().size();
    app.ShowHtmlHelp(1004, HH_HELP_CONTEXT);
    ASSERT_EQ(messages.shown().size(), before + 1);
    const std::string text = messages.shown().back().text.toStdString();
    EXPECT_NE(text.find("ヘルプファイルが見つかりません。"), std::string::npos) << text;
    EXPECT_NE(text.find((fs::path("Carvona_en") / "hint-grooves.html").string()), std::string::npos) << text;
    EXPECT_EQ(messages.shown().back().caption.toStdString(), "Carvona V1.30");
}

TEST(LanguageFileTest, ReplacesTextsByIdAndPassesOverOtherLines)
{
    platform::test::TempFolder folder;
    std::ofstream(folder.path() / "CarvonaLoc_1033.txt") << "42898\tYes\n42899\tNo\\tthere\r\nnot a line\n12x\tbad\n";
    ASSERT_TRUE(LoadLanguageFile(1033, folder.path()));
    EXPECT_EQ(LoadString(42898), "Yes");
    EXPECT_EQ(LoadString(42899), "No\tthere");
    EXPECT_EQ(LoadString(42900), "回転軸ユニット") << "texts the file lacks stay";
    EXPECT_FALSE(LoadLanguageFile(1036, folder.path()));
    ResetLanguage();
    EXPECT_EQ(LoadString(42898), "有り");
}

TEST(CommandLineTest, SwitchesAreCaseSensitiveAndTheLastPlainArgumentIsTheFile)
{
    struct Case {
        QStringList arguments;
        bool gemworks;
        const char* file;
    };
    const Case cases[] = {
        {{"-gemworks"}, true, ""},
        {{"-GemWorks"}, false, ""},
        {{"/gemworks"}, false, "/gemworks"},
        {{"a.stl", "-noshift", "b.tpj"}, false, "b.tpj"},
        {{"-nosplash", "c.igs"}, false, "c.igs"},
        {{"--", "-gemworks"}, false, "-gemworks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        CCarvonaCommandLineInfo info;
        info.Parse(c.arguments);
        EXPECT_EQ(info.m_bGemworks, c.gemworks);
        EXPECT_TRUE(info.m_bNoShift);
        EXPECT_TRUE(info.m_bShowSplash);
        EXPECT_EQ(info.m_strFileName, c.file);
    }
}

} // namespace

// An exception out of the message loop ends the program with a failure code, never 0, and the
// reason goes to standard error; an int thrown is the exit code the program asked for.
TEST(CCarvonaAppRunGuarded, AnExceptionEndsTheProgramAsFailedWithItsReason)
{
    struct Case {
        const char* name;
        std::function<int()> loop;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {"returned", [] { return 3; }, 3, ""},
        {"int thrown", []() -> int { throw 7; }, 7, ""},
        {"standard exception", []() -> int { throw std::runtime_error("the view lost its context"); },
         CCarvonaApp::kExitStoppedByError, "Carvona: stopped by an error: the view lost its context\n"},
        {"other exception", []() -> int { throw "text"; }, CCarvonaApp::kExitStoppedByError,
         "Carvona: stopped by an error of no known kind\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(CCarvonaApp::RunGuarded(c.loop), c.code);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
}
