// Start-up, single instance, databases, settings and the menu extension.
#include "app/shell/CCarvonaApp.h"

#include "app/machines/CVLRMachine.h"
#include "app/document/KnownReasons.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/output/QuickOperations.h"
#include "app/panels/CClampDialog.h"
#include "app/panels/CConvTolDialog.h"
#include "app/settings/CAtcMagazineDlg.h"
#include "app/settings/CInitialSettingsPS.h"
#include "app/settings/CSettingsPS.h"
#include "app/settings/DatabaseEditorDialogs.h"
#include "app/document/CUserSettings.h"
#include "app/settings/CuttingDBFiles.h"
#include "app/document/RegistryAccess.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/ProgramServices.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CTAVSplashWnd.h"
#include "app/document/HelpViewer.h"
#include "app/shell/InstanceHandOver.h"
#include "app/shell/ShellRegistration.h"
#include "app/resources/StringTable.h"
#include "app/document/TraceLog.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "platform/CNumber.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminationHandler.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <cstdlib>

namespace {

// Brings the program up, runs its event loop and takes it down again. The constructor installs
// hooks through which documents, dialogs and message boxes reach the one application object, and
// the destructor withdraws them. InitInstance repairs the settings file and picks the language,
// then claims the single-instance mutex; a later start only hands its file over. The winner builds
// settings, document, window and databases in that order, runs the wizard if nothing was
// configured, and only then opens the requested file. The remaining methods serve settings, recent
// files and cutting databases.
CCarvonaApp* g_pApp = nullptr;
// The constructor gives its address to both the message and the file service and the destructor
// does not take it back, so it has to outlive them.
BusyGate g_busyGate;
/// "The file name is not UTF-8, so this file cannot be opened. Rename the file.\n%s".
constexpr int kIdsNameNotUtf8 = 43241;

void noteUnknownSwitches(const CCarvonaCommandLineInfo& commandLine)
{
    for (const std::string& unknown : commandLine.m_unknownSwitches)
        std::fprintf(stderr,
                     "Carvona: unknown option %s passed over (a file whose name begins with '-' is named ./%s, "
                     "or after --)\n",
                     unknown.c_str(), unknown.c_str());
}

/// A second start: sends its file to the running program (a relative path made absolute, as
/// the running program has a working folder of its own). False, said on standard error, when
/// the file did not get there.
bool handOverToRunningInstance(const CCarvonaCommandLineInfo& commandLine)
{
    noteUnknownSwitches(commandLine);
    if (commandLine.m_strFileName.empty())
        return true; // nothing to hand over
    const std::string& name = commandLine.m_strFileName;
    // Checked before the path is made absolute, since a name with replacement characters would
    // only give a path to nothing.
    if (commandLine.m_bFileNameUndecodable) {
        std::fprintf(stderr, "Carvona: the file name %s is not UTF-8 and cannot be opened; rename the file\n",
                     name.c_str());
        return false;
    }
    // With /work as the folder of this start, "part.stl" is sent as /work/part.stl.
    const std::string absolute = QFileInfo(QString::fromStdString(name)).absoluteFilePath().toStdString();
    const char* why = nullptr;
    // Each result but Taken sets a reason for the message below. A new HandOverResult value needs
    // its own case here, or why stays null when it is printed.
    switch (SendToRunningInstance(absolute, CCarvonaApp::kHandOverWaitMs)) {
    case HandOverResult::Taken:
        return true;
    case HandOverResult::Refused:
        why = "the running Carvona is opening another file";
        break;
    case HandOverResult::TooLong:
        why = "its path is longer than 1023 bytes";
        break;
    case HandOverResult::NoWindow:
        why = "another Carvona runs but takes no files (it may still be starting)";
        break;
    case HandOverResult::NoAnswer:
        why = "the running Carvona did not answer";
        break;
    }
    std::fprintf(stderr, "Carvona: %s was not handed to the running Carvona: %s\n", absolute.c_str(), why);
    return false;
}

/// The document's way to the running application's machine and database routines.
class ApplicationDocumentHost final : public CDocumentHost {
public:
    // Like the other overrides, it tests g_pApp first, because this static object exists before
    // the application is constructed and after it is destroyed. Without an application the answer
    // is false or null.
    bool IsMachineModelInstalled(std::int32_t machineId) override
    {
        return g_pApp != nullptr && g_pApp->IsMachineModelInstalled(machineId);
    }
    bool ReplaceSettings(const CUserSettings& settings) override
    {
        return g_pApp != nullptr && g_pApp->ReplaceSettings(settings);
    }
    bool ReloadCuttingDB() override { return g_pApp != nullptr && g_pApp->ReloadCuttingDB(); }
    bool LoadCuttingDB(CTAVdbCuttingDB* database, const std::string& machineName) override
    {
        return g_pApp != nullptr && g_pApp->LoadCuttingDB(database, machineName);
    }
    bool SaveCuttingDB(int kind) override { return g_pApp != nullptr && g_pApp->SaveCuttingDB(kind); }
    bool SaveCuttingConditions(const std::string& machineName, CTAVdbCuttingDB* database) override
    {
        return g_pApp != nullptr && g_pApp->SaveCuttingConditions(machineName, database);
    }
    void AddToRecentFileList(const std::string& path) override
    {
        if (g_pApp != nullptr)
            g_pApp->AddToRecentFileList(path);
    }
    void ShowConfiguredMachine() override
    {
        // The pane needs both the window and loaded settings; during start-up either may still be
        // absent.
        if (g_pApp != nullptr && g_pApp->GetMainFrame() != nullptr && g_pApp->Settings() != nullptr)
            g_pApp->GetMainFrame()->SetMachinePane(g_pApp->Settings()->machine);
    }
    void ConnectConfiguredMachine() override
    {
        // The facade lives only for this call and the result is dropped, so the caller learns
        // nothing of a failed connection.
        CVLRMachine facade;
        (void)facade.Connect("");
    }
    CTAVdbCuttingDB* CuttingDB() override { return g_pApp != nullptr ? g_pApp->CuttingDB() : nullptr; }
};
ApplicationDocumentHost g_documentHost;

/// Interface languages with a language file of their own (1041 is the program's own Japanese).
constexpr std::int32_t kTranslatedLanguages[] = {1028, 1031, 1033, 1034, 1036, 1040, 2052};
// Needs no language file: chooseLanguage only sets the decimal mark for it.
constexpr std::int32_t kJapanese = 1041;
/// Said at a start that found the user's settings file damaged (the reason, then where the file
/// was kept), or unable even to be looked at or moved.
constexpr const char* kSettingsSetAside = "設定ファイルが壊れているため読み込めませんでした。\n%"
                                          "s\n\n壊れたファイルは次の名前で残し、新しい設定で始めます。\n%s";
constexpr const char* kSettingsUnreadable = "設定ファイルを読み込めません。\n%s";
/// The menu extension also given by path, for development and tests.
constexpr const char* kExtensionVariable = "CARVONA_MENU_EXTENSION";

// Both ends belong to the range. loadMenuExtension connects only menu actions whose object name is
// a number within it.
constexpr int kFirstExtensionCommand = 33000;
constexpr int kLastExtensionCommand = 33100;

using SetupMenyBarFn = int (*)(void*);
using GetTAVFileFn = void (*)(TAVFile* (*)());
using MenuDispacthFn = void (*)(int);

// The same path is read under the user's root and the machine-wide root, so it carries no root
// itself.
std::string systemKey()
{
    std::string key;
    GetAppRegistryKey(key, nullptr);
    return key + "\\Settings\\System";
}

std::string recentKey()
{
    std::string key;
    GetAppRegistryKey(key, nullptr);
    return key + "\\Recent File List";
}

} // namespace

// Sorts arguments into switches and one file name. If several names are given the last one wins,
// and the undecodable flag always belongs to that last name.
void CCarvonaCommandLineInfo::Parse(const QStringList& arguments)
{
    m_bNoShift = true;
    m_bGemworks = false;
    bool switches = true;
    for (const QString& argument : arguments) {
        // Only the first "--" ends the switches. After "-- -part.stl" the name "-part.stl" is
        // taken as a file even if it does not exist, and a second "--" would be a file name too.
        if (switches && argument == "--") {
            switches = false;
        } else if (switches && argument == "-gemworks") {
            m_bGemworks = true;
        } else if (switches && argument == "-noshift") {
            m_bNoShift = true;
        } else if (switches && argument.startsWith('-') && !QFileInfo::exists(argument)) {
            // Only collected here: InitInstance or the hand-over prints them once it is known
            // which way this start goes. An argument beginning with '-' that names an existing
            // file does not get here and is opened.
            m_unknownSwitches.push_back(argument.toStdString());
        } else {
            m_strFileName = argument.toStdString();
            // Bytes that are not UTF-8 reach us as replacement characters: that name names
            // nothing on the disk.
            m_bFileNameUndecodable = argument.contains(QChar::ReplacementCharacter);
        }
    }
}

// Handed to the menu extension as a plain function pointer, which cannot carry an object, so it
// finds the document through g_pApp. Returns null when there is no application or active document.
TAVFile* GetCurrentTAVFile()
{
    CCarvonaDoc* document = g_pApp != nullptr ? g_pApp->GetActiveDocument() : nullptr;
    return document != nullptr ? document->GetTAVFile() : nullptr;
}

// Null before construction and after destruction, so callers that may run late have to test it.
CCarvonaApp* CCarvonaApp::Current()
{
    return g_pApp;
}

CCarvonaApp::CCarvonaApp(Services services) : m_services(std::move(services))
{
    // Set before the hooks, because the document host and GetCurrentTAVFile find the application
    // through this pointer alone.
    g_pApp = this;
    SetSettingsHost(this);
    // This hook and several below capture this, which is why the destructor must replace them with
    // empty ones.
    SetMessageBoxHandler([this](const QString& text, unsigned type, unsigned helpId, gui::DefaultButton defaultButton) {
        return DoMessageBox(text, type, helpId, defaultButton);
    });
    SetApplicationHelp([this](int topic, int command) { ShowHtmlHelp(topic, command); });
    SetCurrentProgram(this);
    SetApplicationDocumentHost(&g_documentHost);
    // The sheet runs modal through the chooser service; without one there is no sheet.
    CCarvonaDoc::SettingsSheet sheet;
    if (m_services.files != nullptr) {
        // A new sheet is built for each call, with services gathered at that moment, so it works
        // on the current settings and language.
        sheet = [this](CCarvonaDoc& document, bool coloursOnly) {
            constexpr int kCaption = 42849;
            CSettingsPS settingsSheet(kCaption, coloursOnly, SettingsDialogServices());
            settingsSheet.m_pDoc = &document;
            (void)m_services.files->runModal(settingsSheet);
        };
    }
    CCarvonaDoc::SetSettingsSheet(std::move(sheet));
    CCarvonaDoc::SetDatabaseEditors(DatabaseEditorDialogs());
    CCarvonaDoc::JobDialogs dialogs;
    dialogs.tolerance = [](gui::FileService& files, QWidget* owner, double& toleranceMm) {
        return CConvTolDialog::Ask(files, owner, toleranceMm);
    };
    dialogs.clamp = [this](gui::FileService& files, QWidget* owner, int machineId, bool& noShift) {
        // The context points at the application's own flags, not at copies, so what is changed
        // through it holds for the application at once. The context itself lasts only as long as
        // the modal call.
        ClampContext context;
        context.settings = Settings();
        context.appNoShift = &m_bNoShift;
        context.gemworks = &m_bGemworks;
        context.commit = [this](const CUserSettings& settings) { return SetMachineConfig(settings); };
        context.showMachine = [this] {
            if (m_pFrame != nullptr && m_pSettings != nullptr)
                m_pFrame->SetMachinePane(m_pSettings->machine);
        };
        return CClampDialog::Ask(files, owner, machineId, noShift, context);
    };
    dialogs.magazine = [] {
        CAtcMagazineDlg dialog;
        (void)dialog.DoModal();
    };
    dialogs.cutFace = [](CCarvonaDoc& document) {
        CCutFaceOperation operation(&document);
        (void)operation.Run();
    };
    dialogs.makeHole = [](CCarvonaDoc& document, QWidget* owner) {
        CMakeHoleOperation operation(&document, owner);
        (void)operation.Run(/*fromWizard=*/false, 0);
    };
    CCarvonaDoc::SetJobDialogs(std::move(dialogs));
    // Either service may be absent. DoMessageBox and OnInitialSettings then answer IDCANCEL
    // instead of showing anything.
    if (m_services.messages != nullptr)
        m_services.messages->setGate(&g_busyGate);
    if (m_services.files != nullptr)
        m_services.files->setGate(&g_busyGate);
    OpenEnableDndEvent();
    // The machine drivers' wait loops keep the windows alive; only the UI thread runs events.
    CTAVMachine::SetDefaultPump(CTAVMachine::UiThreadPump());
}

CCarvonaApp::~CCarvonaApp()
{
    // Passing false only removes the installed translator, if there is one.
    installQtTranslations(/*japanese=*/false);
    CTAVMachine::SetDefaultPump({});
    // The window was built on a raw pointer to the document, so it has to go first.
    m_pFrame.reset();
    m_pDocument.reset();
    // If another application object was constructed since, the hooks belong to it and stay. The
    // settings host is checked by itself below for the same reason.
    if (g_pApp == this) {
        g_pApp = nullptr;
        SetMessageBoxHandler({});
        SetApplicationHelp({});
        SetCurrentProgram(nullptr);
        SetApplicationDocumentHost(nullptr);
        CCarvonaDoc::SetSettingsSheet({});
        CCarvonaDoc::SetDatabaseEditors({});
        CCarvonaDoc::SetJobDialogs({});
    }
    if (GetSettingsHost() == this)
        SetSettingsHost(nullptr);
}

void CCarvonaApp::setAsideDamagedSettings()
{
    // A settings file that cannot be read would keep every start in the first-run wizard, whose
    // settings could never be saved over it. It is kept under a name of its own and the user
    // starts afresh, told why and where the old file is.
    std::filesystem::path kept;
    std::string reason;
    // There are three outcomes: a status other than Ok warns that the file is unreadable, Ok with
    // a kept path says where the damaged file went, and Ok with an empty path means there was
    // nothing to move and nothing is said.
    const platform::RegistryStatus status = AppRegistry().setAsideDamaged(platform::Hive::CurrentUser, kept, reason);
    if (status != platform::RegistryStatus::Ok)
        (void)BusyMessageBox(QString::fromStdString(platform::formatC(
                                 kSettingsUnreadable, SettingsFileReason(AppRegistry().lastError()).c_str())),
                             gui::MB_OK | gui::MB_ICONWARNING);
    else if (!kept.empty())
        (void)BusyMessageBox(QString::fromStdString(platform::formatC(
                                 kSettingsSetAside, SettingsFileReason(reason).c_str(), kept.string().c_str())),
                             gui::MB_OK | gui::MB_ICONWARNING);
}

void CCarvonaApp::chooseLanguage()
{
    const std::string key = systemKey();
    // The user's own choice comes first; the machine-wide value is read only if that fails.
    if (!RegReadDword(RegRoot::CurrentUser, key, "lang", m_nLanguage))
        (void)RegReadDword(RegRoot::LocalMachine, key, "lang", m_nLanguage);
    ResetLanguage();
    // Tells whether the interface shows the program's built-in Japanese. It turns false only when
    // a language file loads: with 1033 and its file present Qt stays untranslated, and with the
    // file missing Qt's dialogs become Japanese like the rest.
    bool ownTexts = true;
    if (std::find(std::begin(kTranslatedLanguages), std::end(kTranslatedLanguages), m_nLanguage) !=
        std::end(kTranslatedLanguages)) {
        ownTexts = !LoadLanguageFile(m_nLanguage); // a missing file leaves the Japanese texts
        // Set even if the language file was missing, so numbers follow the chosen language while
        // the texts stay Japanese.
        SetInterfaceDecimalMark(DecimalMarkOfLanguage(m_nLanguage));
    } else if (m_nLanguage == kJapanese) {
        SetInterfaceDecimalMark('.');
    }
    m_strHelpPath = HelpFolderOfLanguage(m_nLanguage).string();
    installQtTranslations(ownTexts);
}

void CCarvonaApp::installQtTranslations(bool japanese)
{
    // The earlier translator is removed first, so a repeated call does not leave two installed.
    if (m_pQtTranslator != nullptr) {
        QCoreApplication::removeTranslator(m_pQtTranslator.get());
        m_pQtTranslator.reset();
    }
    // The program's own texts are Japanese: Qt's own dialogs and buttons (file choosers, Yes and
    // No) speak it too.
    if (!japanese || QCoreApplication::instance() == nullptr)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qt", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        std::fprintf(stderr, "Carvona: Qt's Japanese translations are not installed "
                             "(Debian package qt6-translations-l10n); its own dialogs speak English\n");
        return;
    }
    // Qt keeps only the pointer, so the member below has to hold the translator for as long as it
    // is installed.
    QCoreApplication::installTranslator(translator.get());
    m_pQtTranslator = std::move(translator);
}

// True means the event loop can run, false that the program ends without it. Only a start that
// meets another instance sets m_nStartExitCode here.
bool CCarvonaApp::InitInstance(const QStringList& arguments)
{
    m_bNoShift = true;
    m_bGemworks = false;
    // A file-size limit fails a save as a full disk does: the user is told, the previous file
    // and no temporary are left.
    platform::failWritesPastFileSizeLimit();
    // A logout or a service manager ends the program as the user's close does, never in the
    // middle of a save: the notice waits for the event loop.
    if (const int notice = platform::terminationNoticeDescriptor(); notice >= 0 && m_pTerminationNotice == nullptr) {
        // Created once, and only if there is a valid descriptor; a negative one leaves the program
        // without this way of closing.
        m_pTerminationNotice = std::make_unique<QSocketNotifier>(notice, QSocketNotifier::Read);
        QObject::connect(m_pTerminationNotice.get(), &QSocketNotifier::activated,
                         [this] { closeOnTerminationNotice(); });
    }
    QCoreApplication::setApplicationName(QString("Carvona ") + kVersion);
    // Has to come before chooseLanguage, which reads the same settings store. Its messages
    // therefore use the constants above, not texts from a language file.
    setAsideDamagedSettings();
    chooseLanguage();

    m_pInstanceMutex = std::make_unique<platform::NamedMutex>();
    // Opening with initial ownership and then locking makes the winner own the mutex twice, which
    // ExitInstance undoes.
    const bool opened = m_pInstanceMutex->open(kInstanceMutex, /*initialOwner=*/true);
    const platform::NamedMutex::Result lock =
        opened ? m_pInstanceMutex->lock(kInstanceWaitMs) : platform::NamedMutex::Result::Failed;
    // Parsed before the lock result is examined, because the hand-over needs the file name as much
    // as a normal start does.
    CCarvonaCommandLineInfo commandLine;
    commandLine.Parse(arguments);
    // Abandoned means the last owner ended without giving the mutex back, so this start may go on.
    // A timeout and a failed open are both treated as another instance running.
    if (lock != platform::NamedMutex::Result::Acquired && lock != platform::NamedMutex::Result::Abandoned) {
        // Another instance runs: hand the file over and end without a window.
        m_nStartExitCode = handOverToRunningInstance(commandLine) ? 0 : kExitNotHandedOver;
        return false;
    }
    noteUnknownSwitches(commandLine);

    CTAVSplashWnd::EnableSplashScreen(commandLine.m_bShowSplash);
    m_bNoShift = commandLine.m_bNoShift;
    m_bGemworks = commandLine.m_bGemworks;
    loadRecentFileList();

    m_pSettings = std::make_unique<CUserSettings>();
    // False makes the wizard run further down, once there is a window to own it.
    const bool configured = m_pSettings->Load();

    // Needs m_pSettings, which lists the machine models, and comes before the document and window
    // exist, so this exit has nothing to close.
    if (!IsAnyMachineInstalled()) {
        (void)BusyMessageBox(43088);
        return false;
    }

    m_pDocument = std::make_unique<CCarvonaDoc>();
    m_pFrame = std::make_unique<CMainFrame>(m_pDocument.get(), m_services.pages);
    if (!m_pFrame->ListenForHandOver()) {
        // The program still works; only files of later starts cannot reach it.
        std::fprintf(stderr, "Carvona: cannot listen on %s; files of a second start are not taken\n",
                     HandOverSocketPath().c_str());
    }
    connectCommands();
    (void)RegisterShellFileTypes((platform::programFolder() / "Carvona").string());
    // Only remembered at this point: opening waits until the machine is configured and its
    // database loaded. An undecodable name is not kept but reported once the window is up.
    if (!commandLine.m_strFileName.empty() && !commandLine.m_bFileNameUndecodable)
        g_pPendingOpenPath = std::make_unique<std::string>(commandLine.m_strFileName);

    m_pFrame->ShowPlaced();
    if (commandLine.m_bFileNameUndecodable) {
        (void)BusyMessageBox(QString::fromStdString(platform::formatC(LoadString(kIdsNameNotUtf8).c_str(),
                                                                      commandLine.m_strFileName.c_str())),
                             gui::MB_OK | gui::MB_ICONWARNING);
    }

    // Filled with the built-in tools and materials before the wizard can run. The machine's own
    // conditions follow in LoadMachineDB, when the machine is certain.
    m_pCuttingDB = std::make_unique<CTAVdbCuttingDB>();
    if (std::string common; GetCommonDataFolder(common))
        (void)m_pCuttingDB->LoadDB(CTAVdbCuttingDB::kBuiltinToolsAndMaterials, common + "/butilin.dbt");

    if (!configured) {
        // The same answer comes back when there is no file service to run the wizard, so an
        // unconfigured start without one ends here too.
        if (OnInitialSettings(/*configured=*/false) == gui::IDCANCEL) {
            // The program cannot go on without a machine; it says so before it goes, and names
            // the file it was asked to open, which stays unopened.
            std::string text = LoadString(43190);
            if (g_pPendingOpenPath != nullptr)
                text += platform::formatC(LoadString(43191).c_str(), g_pPendingOpenPath->c_str());
            g_pPendingOpenPath.reset();
            (void)BusyMessageBox(QString::fromStdString(text), gui::MB_OK | gui::MB_ICONINFORMATION);
            return false;
        }
        // The document and window were built before the wizard chose a machine, so the axis flag,
        // the pane and the views are brought up to date by hand.
        m_pDocument->m_bShowRotaryAxis = m_pSettings->machine.HasRotaryUnit();
        m_pFrame->SetMachinePane(m_pSettings->machine);
        m_pDocument->UpdateAllViews(kHintRedraw);
    }

    (void)LoadMachineDB();
    (void)ReportSettingsSaveFailure(m_pSettings->ResetAtcStock());

    if (g_pPendingOpenPath != nullptr) {
        // Copied and cleared before opening, so nothing that runs during OpenFile finds the path
        // still pending.
        const std::string path = *g_pPendingOpenPath;
        g_pPendingOpenPath.reset();
        if (m_pDocument->OpenFile(path))
            AddToRecentFileList(path);
    }

    (void)loadMenuExtension();
    return true;
}

// Returns true whenever the library stays loaded, even if it offers no set-up function. Without an
// extension the program simply runs on, as InitInstance ignores the answer.
bool CCarvonaApp::loadMenuExtension()
{
    auto library = std::make_unique<platform::DynamicLibrary>();
    // A non-empty variable replaces the default library entirely: if that path fails to load,
    // PMExtension.dll is not tried.
    const char* given = std::getenv(kExtensionVariable);
    const bool loaded =
        given != nullptr && *given != '\0' ? library->loadFile(given) : library->load("PMExtension.dll");
    if (!loaded)
        return false;
    m_hExtension = std::move(library);
    // The exported names are looked up exactly as spelt here and below, so a spelling can change
    // only together with the extension.
    auto setup = m_hExtension->function<SetupMenyBarFn>("SetupMenyBar");
    if (setup == nullptr)
        return true; // stays loaded without further calls
    // The extension receives the QMenuBar as an untyped pointer and adds its entries directly. Any
    // answer but 0 is a refusal.
    if (setup(static_cast<void*>(m_pFrame->menuBar())) != 0) {
        m_hExtension.reset(); // refused
        return false;
    }
    // Tracing starts only once an extension has accepted set-up, and needs a user data folder to
    // write to.
    if (std::string folder; GetUserDataFolder(folder))
        SetTraceLog(true, folder + "/tracelog.txt");
    if (auto getFile = m_hExtension->function<GetTAVFileFn>("GetTAVFile"))
        getFile(&GetCurrentTAVFile);
    // Commands the extension added to the menu bar reach it by their ids.
    for (QAction* action : m_pFrame->menuBar()->findChildren<QAction*>()) {
        bool numeric = false;
        // The object name holds the command id as text: "33005" is connected, while "57616", a
        // recent-file entry, and names that are not numbers are passed over.
        const int id = action->objectName().toInt(&numeric);
        if (numeric && id >= kFirstExtensionCommand && id <= kLastExtensionCommand)
            QObject::connect(action, &QAction::triggered, [this, id] { (void)OnExtensionCommand(id); });
    }
    m_pFrame->menuBar()->update();
    return true;
}

// True says that an extension is loaded, not that it handled the command: a missing dispatch
// function is passed over silently.
bool CCarvonaApp::OnExtensionCommand(int id)
{
    if (m_hExtension == nullptr)
        return false;
    if (auto dispatch = m_hExtension->function<MenuDispacthFn>("MenuDispacth"))
        dispatch(id);
    return true;
}

// Runs after the window is built. Each command is looked up by id and skipped if the window has
// none.
void CCarvonaApp::connectCommands()
{
    if (QAction* about = m_pFrame->Command(57664))
        QObject::connect(about, &QAction::triggered, [this] { OnAppAbout(); });
    if (QAction* help = m_pFrame->Command(32841))
        QObject::connect(help, &QAction::triggered, [this] { ShowHtmlHelp(0, HH_DISPLAY_TOPIC); });
    if (QMenu* recent = m_pFrame->RecentFileMenu()) {
        // Filled as its File menu opens: a list that was empty at start-up leaves the submenu
        // disabled, and a disabled submenu never opens to fill itself.
        if (auto* file = qobject_cast<QMenu*>(recent->parentWidget()))
            QObject::connect(file, &QMenu::aboutToShow, [this] { fillRecentFileMenu(); });
        QObject::connect(recent, &QMenu::aboutToShow, [this] { fillRecentFileMenu(); });
    }
    // Gives the submenu its first enabled state, before any menu has been opened.
    fillRecentFileMenu();
}

int CCarvonaApp::Run()
{
    return RunGuarded([] { return QApplication::exec(); });
}

// Turns whatever escapes the loop into an exit code. A thrown int is the code itself, so throwing
// 3 returns 3; anything else is reported on standard error and gives kExitStoppedByError. The loop
// is not started again.
int CCarvonaApp::RunGuarded(const std::function<int()>& loop)
{
    try {
        return loop();
    } catch (int code) {
        return code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Carvona: stopped by an error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Carvona: stopped by an error of no known kind\n");
    }
    return kExitStoppedByError;
}

void CCarvonaApp::closeOnTerminationNotice()
{
    // The notices are taken before the flag is tested, so one that arrives while the close
    // question is open is used up and dropped instead of starting a second close.
    if (!platform::takeTerminationNotices() || m_bClosingOnNotice)
        return;
    m_bClosingOnNotice = true;
    if (m_pFrame != nullptr && m_pFrame->isVisible())
        (void)m_pFrame->close(); // the job is asked about; the user may keep the program open
    else
        QCoreApplication::quit();
    // Cleared again so that, if the user keeps the program open, a later notice asks once more.
    m_bClosingOnNotice = false;
}

// Takes down what InitInstance built. Window and document go while database and settings still
// exist, so their destructors can still reach both.
int CCarvonaApp::ExitInstance()
{
    // Goes first, so that no notice tries to close a window that is being destroyed.
    m_pTerminationNotice.reset();
    EndTraceLog();
    m_pFrame.reset();
    m_pDocument.reset();
    // Given back before it goes (owned twice: made owned, then locked): a mutex closed while
    // owned stays mapped, and so in /dev/shm, until the process ends. A second start that never
    // owned it gives nothing back.
    if (m_pInstanceMutex != nullptr) {
        // Unlocks until nothing is owned any more: twice for the instance that ran, not at all for
        // one that only handed its file over.
        while (m_pInstanceMutex->unlock()) { }
    }
    m_pInstanceMutex.reset();
    m_pCuttingDB.reset();
    m_pSettings.reset();
    return 0;
}

void CCarvonaApp::ShowModelSize()
{
    if (m_pFrame != nullptr)
        m_pFrame->SetModelSizePane();
}

// Null until InitInstance has built the window and again after ExitInstance.
QWidget* CCarvonaApp::MainWindow() const
{
    return m_pFrame.get();
}

// Without a message service the answer is IDCANCEL, so callers that ask a question must take that
// as a no.
int CCarvonaApp::DoMessageBox(const QString& text, unsigned type, unsigned /*promptId*/,
                              gui::DefaultButton defaultButton)
{
    if (m_services.messages == nullptr)
        return gui::IDCANCEL;
    // Over the dialog that is up, if any: a box over the main window would bring the window up
    // over the dialog, which the user then no longer sees.
    QWidget* modal = QApplication::activeModalWidget();
    return ShowProgramMessage(*m_services.messages, modal != nullptr ? modal : m_pFrame.get(), text, type,
                              defaultButton);
}

void CCarvonaApp::OnAppAbout()
{
    (void)DoMessageBox(QString("Carvona Version 1.30"), gui::MB_OK | gui::MB_ICONINFORMATION, 0);
}

void CCarvonaApp::ShowHtmlHelp(int topic, int command)
{
    // The topic counts only with HH_HELP_CONTEXT; any other command opens the page of topic 0.
    const std::string page = HelpPageOfTopic(command == HH_HELP_CONTEXT ? topic : 0);
    // The report may come after this object is gone: it asks for the running one.
    ShowHelpPage(std::filesystem::path(m_strHelpPath) / page, [](const QString& message) {
        if (CCarvonaApp* app = CCarvonaApp::Current())
            (void)app->DoMessageBox(message, gui::MB_OK, 0);
    });
}

SettingsServices CCarvonaApp::SettingsDialogServices()
{
    SettingsServices services;
    // A raw pointer into the application. It stays valid across a commit because ReplaceSettings
    // assigns into the existing object instead of making a new one.
    services.live = m_pSettings.get();
    services.commit = [this](const CUserSettings& settings) { return ReplaceSettings(settings); };
    services.reloadDb = [this] { return ReloadCuttingDB(); };
    // The callbacks test window and document when they are called, since a dialog can come up
    // while either is absent.
    services.showMachinePane = [this] {
        if (m_pFrame != nullptr)
            m_pFrame->SetMachinePane(m_pSettings->machine);
    };
    services.messages = m_services.messages;
    services.clock = m_services.clock;
    services.languageId = m_nLanguage;
    services.unitChanged = [this] {
        if (m_pFrame != nullptr)
            m_pFrame->SetModelSizePane();
    };
    services.repaint = [this] {
        if (m_pFrame != nullptr)
            m_pFrame->update();
        if (m_pDocument != nullptr)
            m_pDocument->RedrawViews();
    };
    return services;
}

int CCarvonaApp::OnInitialSettings(bool configured)
{
    CInitialSettingsPS wizard("AA", SettingsDialogServices(), configured, m_pFrame.get());
    // Modal, so the wizard can live on the stack. Without a file service nothing is shown and the
    // caller sees a cancel.
    return m_services.files != nullptr ? m_services.files->runModal(wizard) : gui::IDCANCEL;
}

// ---- Recent files ----

void CCarvonaApp::loadRecentFileList()
{
    // Missing or empty entries are closed up: with only File1 and File3 stored, the list holds two
    // paths, and the next save writes them as File1 and File2.
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        std::string path;
        if (RegReadString(RegRoot::CurrentUser, recentKey(), "File" + std::to_string(i), path) && !path.empty())
            m_recentFiles.push_back(path);
    }
}

void CCarvonaApp::saveRecentFileList() const
{
    // Writes and deletions go out as one batch. Slots past the end of the list are deleted, or a
    // shortened list would find its old paths again at the next start.
    platform::RegistryBatch batch;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::string name = "File" + std::to_string(i);
        if (i <= static_cast<int>(m_recentFiles.size()))
            batch.setString(recentKey(), name, m_recentFiles[i - 1]);
        else
            batch.deleteValue(recentKey(), name);
    }
    (void)AppRegistry().apply(platform::Hive::CurrentUser, batch);
}

// Moves a known path to the front instead of listing it twice: adding C to A, B, C gives C, A, B.
// Paths are compared as text. The argument must not refer to an element of m_recentFiles, as the
// erase would invalidate it before the insert.
void CCarvonaApp::AddToRecentFileList(const std::string& path)
{
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path), m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > static_cast<std::size_t>(kRecentFileCount))
        m_recentFiles.resize(kRecentFileCount);
    saveRecentFileList();
}

void CCarvonaApp::fillRecentFileMenu()
{
    QMenu* menu = m_pFrame != nullptr ? m_pFrame->RecentFileMenu() : nullptr;
    if (menu == nullptr)
        return;
    // Rebuilt from scratch each time, so a file opened or dropped since then shows at the next
    // opening.
    menu->clear();
    menu->setEnabled(!m_recentFiles.empty());
    // At step index 0 the paths are still listed but cannot be chosen.
    const bool greyed = m_pDocument->GetStepIndex() == 0;
    for (std::size_t i = 0; i < m_recentFiles.size(); ++i) {
        const std::string path = m_recentFiles[i];
        // The path is filled in last, so a percent sign in it is not taken for a placeholder. The
        // number after & is the entry's shortcut key.
        QAction* action = menu->addAction(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(path)));
        // Ids count up from the first entry, so the third file gets 57618.
        action->setObjectName(QString::number(57616 + static_cast<int>(i)));
        action->setEnabled(!greyed);
        // The path is captured by value because both branches change m_recentFiles while the
        // handler runs.
        QObject::connect(action, &QAction::triggered, [this, path] {
            if (m_pDocument->OpenFile(path)) {
                AddToRecentFileList(path);
            } else {
                // A file that fails to open leaves the list for good, for whatever reason it
                // failed.
                m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path), m_recentFiles.end());
                saveRecentFileList();
            }
        });
    }
}

// ---- Settings and machines ----

bool CCarvonaApp::ReplaceSettings(const CUserSettings& settings)
{
    *m_pSettings = settings;
    // The settings in memory have already changed by now, so false means they hold for this
    // session but were not stored.
    return m_pSettings->Save();
}

bool CCarvonaApp::IsMachineModelInstalled(std::int32_t machineId)
{
    std::string name;
    if (!m_pSettings->GetMachineName(machineId, name))
        name.clear();
    CVLRMachine facade;
    return facade.IsModelInstalled(name);
}

// One installed model among those the settings list is enough. If none can be listed the answer is
// false, which ends the start.
bool CCarvonaApp::IsAnyMachineInstalled()
{
    std::vector<CTAVIdAndName> machines;
    (void)m_pSettings->EnumMachine(machines);
    CVLRMachine facade;
    return std::any_of(machines.begin(), machines.end(),
                       [&](const CTAVIdAndName& machine) { return facade.IsModelInstalled(machine.name); });
}

LengthFormat CCarvonaApp::GetLengthFormat() const
{
    // Before the settings are loaded, unit 0 stands in.
    return LengthFormat{m_pSettings != nullptr ? m_pSettings->unit : 0, InterfaceDecimalMark()};
}

// ---- Condition database ----

bool CCarvonaApp::LoadMachineDB()
{
    if (m_pCuttingDB == nullptr)
        return false;
    const std::string& name = m_pSettings->machine.machine_name;
    std::string common;
    // The built-in conditions come from a file named after the configured machine, so "Maple"
    // reads Maple.dbc. If the folder or the file fails, the user is told and the user's own files
    // are not read.
    if (!GetCommonDataFolder(common) ||
        !m_pCuttingDB->LoadDB(CTAVdbCuttingDB::kBuiltinConditions, common + "/" + name + ".dbc")) {
        (void)BusyMessageBox(QString::fromStdString(MachineDBFailureText(*m_pCuttingDB)));
        return false;
    }
    return LoadUserCuttingFiles(*m_pCuttingDB, name);
}

bool CCarvonaApp::ReloadCuttingDB()
{
    // The old database is gone before the new one is read. Pointers taken from CuttingDB() earlier
    // are invalid afterwards, and a failed load does not bring the former contents back.
    m_pCuttingDB = std::make_unique<CTAVdbCuttingDB>();
    return LoadCuttingDBFiles(*m_pCuttingDB, m_pSettings->machine.machine_name) == DbLoadResult::Loaded;
}

bool CCarvonaApp::LoadCuttingDB(CTAVdbCuttingDB* database, const std::string& machineName)
{
    if (database == nullptr)
        return false;
    const DbLoadResult result = LoadCuttingDBFiles(*database, machineName);
    // Only a missing machine file is reported to the user here; other failures show up just as
    // false.
    if (result == DbLoadResult::MachineFileMissing)
        (void)BusyMessageBox(QString::fromStdString(MachineDBFailureText(*database)));
    return result == DbLoadResult::Loaded;
}

bool CCarvonaApp::SaveCuttingDB(int kind)
{
    // Kinds other than 0 and 1 are refused before anything is written.
    if (m_pCuttingDB == nullptr || (kind != 0 && kind != 1))
        return false;
    return SaveUserCuttingDB(*m_pCuttingDB, m_pSettings->machine, kind).ok;
}

// Saves the database passed in under the given machine name, not the application's own, so
// conditions can be stored for a machine that is not the configured one.
bool CCarvonaApp::SaveCuttingConditions(const std::string& machineName, CTAVdbCuttingDB* database)
{
    return database != nullptr && SaveMachineConditions(*database, machineName).ok;
}
