// The main program's application object: chooses the interface language, keeps the program to
// one running instance per user (a second start hands its file over and ends), loads the
// settings and the condition database, shows the main window, runs the first-run wizard when the
// program is not configured yet, and binds the optional menu extension.
#pragma once

#include "app/document/BusyMessageBox.h"
#include "app/document/ProgramServices.h"
#include "app/gui/FileService.h"
#include "app/gui/MessageService.h"
#include "app/document/SettingsHost.h"
#include "app/settings/SettingsServices.h"
#include "app/shell/CMainPanel.h"
#include "app/document/Units.h"

#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"
#include "platform/NamedMutex.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCarvonaDoc;
class CMainFrame;
class CTAVdbCuttingDB;
class CUserSettings;
class QSocketNotifier;
class QTranslator;
class TAVFile;

/// The command line: the last plain argument is the file to open; "-gemworks" and "-noshift"
/// are the program's switches (compared with case). Another argument starting with '-' is the
/// file when a file of that name exists, else an unknown switch, passed over and noted; after
/// "--" every argument is a file name. "/x" is a path here.
struct CCarvonaCommandLineInfo {
    bool m_bShowSplash = true;
    bool m_bNoShift = true;
    bool m_bGemworks = false;
    std::string m_strFileName;
    /// The file's name came with bytes that are not UTF-8: the name it was given is lost.
    bool m_bFileNameUndecodable = false;
    std::vector<std::string> m_unknownSwitches;

    void Parse(const QStringList& arguments);
};

class CCarvonaApp : public SettingsHost, public ProgramHost {
public:
    static constexpr const char* kCaption = kProgramCaption;
    static constexpr const char* kVersion = "1.1";
    static constexpr const char* kInstanceMutex = "Carvona1.0";
    static constexpr std::uint32_t kInstanceWaitMs = 10;
    static constexpr int kRecentFileCount = 8;
    /// How long a second start waits for the running one to take its file.
    static constexpr int kHandOverWaitMs = 30000;

    /// The services every box and chooser goes through, and what tests replace.
    struct Services {
        gui::MessageService* messages = nullptr;
        gui::FileService* files = nullptr;
        /// Makes the panel pages (empty pages when not given).
        CMainPanel::PageFactory pages;
        /// The clock of the settings dialogs' search pages (null: the system clock).
        platform::Clock* clock = nullptr;
    };

    explicit CCarvonaApp(Services services);
    ~CCarvonaApp() override;
    CCarvonaApp(const CCarvonaApp&) = delete;
    CCarvonaApp& operator=(const CCarvonaApp&) = delete;

    /// The running application object, or null.
    [[nodiscard]] static CCarvonaApp* Current();

    /// Start-up; false means: end the program now (after ExitInstance).
    bool InitInstance(const QStringList& arguments);
    /// Exit code of a message loop that an exception other than an int ended.
    static constexpr int kExitStoppedByError = 1;
    /// Exit code of a second start whose file did not reach the running program.
    static constexpr int kExitNotHandedOver = 2;
    /// What the program ends with when InitInstance returned false: 0, or kExitNotHandedOver.
    [[nodiscard]] int StartExitCode() const { return m_nStartExitCode; }
    /// The message loop; an int thrown out of it is the exit code.
    int Run();
    /// Runs `loop` and returns what it returns, or the int it throws; any other exception is
    /// written to standard error and gives kExitStoppedByError.
    [[nodiscard]] static int RunGuarded(const std::function<int()>& loop);
    /// Ends the trace log and frees what start-up made.
    int ExitInstance();
    /// Every message box of the program: the caption "Carvona V1.30", inside the busy gate.
    int DoMessageBox(const QString& text, unsigned type, unsigned promptId,
                     gui::DefaultButton defaultButton = gui::DefaultButton::First);

    // ---- Condition database ----
    bool LoadMachineDB();
    bool ReloadCuttingDB();
    bool LoadCuttingDB(CTAVdbCuttingDB* database, const std::string& machineName);
    bool SaveCuttingDB(int kind);
    bool SaveCuttingConditions(const std::string& machineName, CTAVdbCuttingDB* database);

    // ---- Settings and machines ----
    /// Takes `settings` and saves them; the save's result.
    bool ReplaceSettings(const CUserSettings& settings);
    bool SetMachineConfig(const CUserSettings& settings) { return ReplaceSettings(settings); }
    bool IsMachineModelInstalled(std::int32_t machineId);
    bool IsAnyMachineInstalled();
    [[nodiscard]] bool HasMenuExtension() const override { return m_hExtension != nullptr; }

    // ---- Units ----
    [[nodiscard]] LengthFormat GetLengthFormat() const;
    [[nodiscard]] std::string GetLengthUnitText() const { return GetLengthFormat().unitText(); }
    [[nodiscard]] double MmToDisplayUnit(double mm) const { return GetLengthFormat().mmToDisplay(mm); }
    [[nodiscard]] double DisplayUnitToMm(double value, bool round) const
    {
        return GetLengthFormat().displayToMm(value, round);
    }
    [[nodiscard]] double ParseLength(const std::string& text, bool round) const
    {
        return GetLengthFormat().parse(text, round);
    }
    bool FormatLength(double mm, std::string& text, bool convert) const
    {
        text = GetLengthFormat().format(mm, convert);
        return true;
    }
    bool FormatLengthTrunc(double mm, std::string& text, bool round) const
    {
        text = GetLengthFormat().formatTrunc(mm, round);
        return true;
    }

    /// Shows the help in the desktop's browser: help topic `topic` for HH_HELP_CONTEXT, the
    /// contents for HH_DISPLAY_TOPIC; a box says when the page is missing or nothing shows it.
    void ShowHtmlHelp(int topic, int command);
    /// The About box.
    void OnAppAbout();
    /// Runs the first-run wizard on settings that were `configured` or not; its result (IDCANCEL
    /// when it was closed without finishing).
    int OnInitialSettings(bool configured = true);
    /// What the settings dialogs reach of the application.
    [[nodiscard]] SettingsServices SettingsDialogServices();
    /// The extension's command `id` (33000-33100); false when there is no extension.
    bool OnExtensionCommand(int id);

    // ---- SettingsHost ----
    CUserSettings* Settings() override { return m_pSettings.get(); }
    CTAVdbCuttingDB* CuttingDB() override { return m_pCuttingDB.get(); }

    [[nodiscard]] CMainFrame* GetMainFrame() const { return m_pFrame.get(); }
    /// The file and folder choosers of the program.
    [[nodiscard]] gui::FileService* Files() const override { return m_services.files; }
    // ---- ProgramHost ----
    void ShowModelSize() override;
    [[nodiscard]] QWidget* MainWindow() const override;
    [[nodiscard]] bool GemworksSwitch() const override { return m_bGemworks; }
    [[nodiscard]] CCarvonaDoc* GetActiveDocument() const { return m_pDocument.get(); }
    /// Puts `path` first in the recent-file list and stores the list.
    void AddToRecentFileList(const std::string& path);
    /// The help folder of the interface language.
    [[nodiscard]] const std::string& HelpPath() const { return m_strHelpPath; }

    std::int32_t m_nLanguage = 0;
    int m_nStartExitCode = 0;
    bool m_bNoShift = true;
    bool m_bGemworks = false;

private:
    /// Moves a user settings file that cannot be read out of the way, and says so.
    void setAsideDamagedSettings();
    void chooseLanguage();
    /// Puts Qt's own Japanese texts in place (or takes them away).
    void installQtTranslations(bool japanese);
    void loadRecentFileList();
    void saveRecentFileList() const;
    void fillRecentFileMenu();
    bool loadMenuExtension();
    void connectCommands();
    /// Ended from outside (SIGTERM, SIGINT): closes the window as the user's close does.
    void closeOnTerminationNotice();

    Services m_services;
    std::unique_ptr<platform::NamedMutex> m_pInstanceMutex;
    std::unique_ptr<CUserSettings> m_pSettings;
    std::unique_ptr<CTAVdbCuttingDB> m_pCuttingDB;
    std::unique_ptr<platform::DynamicLibrary> m_hExtension;
    std::unique_ptr<CCarvonaDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::vector<std::string> m_recentFiles;
    std::string m_strHelpPath;
    std::unique_ptr<QTranslator> m_pQtTranslator;
    std::unique_ptr<QSocketNotifier> m_pTerminationNotice;
    bool m_bClosingOnNotice = false;
};

/// The job of the first document, for the menu extension; null when none.
TAVFile* GetCurrentTAVFile();
