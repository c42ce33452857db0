// How a job comes into the document and goes out of it: project archives loaded on a worker
// thread, models imported through the import program, the machine of a project reconciled with
// the configured one, its materials and tools merged into the user's databases, and saving.
#include "app/document/CCarvonaDoc.h"

#include "app/document/KnownReasons.h"

#include "app/document/BusyMessageBox.h"
#include "app/document/ErrorReason.h"
#include "app/document/ProgramServices.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/document/CCalcProgressDialog.h"
#include "app/document/CUserSettings.h"
#include "app/document/RegistryAccess.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCalcRunner.h"
#include "app/resources/StringTable.h"
#include "app/document/TraceLog.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/sim/TAVSimModel.h"

#include "platform/CNumber.h"
#include "platform/Clock.h"
#include "platform/RegularFile.h"

#include <QApplication>
#include <QCursor>

#include <filesystem>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Brings jobs into the document and writes them out again. OpenFile settles unsaved work, picks
// and checks a file, claims a work folder for a new TAVFile and passes it to loadProject or
// importModel. Both fill that separate job and call replaceJob only on success, so a failed open
// leaves the current job in place. A loaded project is then reconciled with the configured machine
// before its materials and tools are merged into the user's databases. Saving goes through
// OnSaveDocument, and the flags for modified, imported and closing jobs decide whether the user is
// asked first.
constexpr const char* kFileIoMode = "file_io_mode";
/// A job's working files live in a folder of the user's data folder, "Work", "Work2", "Work3" and
/// so on: a file is opened into the first one no job holds, of this program (the open job stays
/// whole until the new one has come in) or of another over the same user folder.
constexpr int kMaxWorkFolders = 16;
// The first folder carries no number: 1 gives "Work", 2 gives "Work2", and 16 gives "Work16", the
// last one OpenFile tries.
std::string workFolderName(int n)
{
    return n == 1 ? std::string("Work") : "Work" + std::to_string(n);
}
/// Said when every work folder is held by some job.
constexpr const char* kNoFreeWorkFolder =
    "作業フォルダがすべてほかの Carvona で使われているため、ファイルを開けませんでした。\n%s";
/// Said when a save finds a file of the job gone from its work folder.
constexpr const char* kWorkFileMissing =
    "プロジェクトを保存できませんでした。\n%s\n作業フォルダのファイル %s がありません。"
    "ほかのプログラムが作業フォルダを空にした可能性があります。";
constexpr int kOpenDone = 1;
/// Said when a project cannot be written: the job stays open, modified, under its old name.
constexpr const char* kSaveFailed =
    "プロジェクトを保存できませんでした。\n%s\n保存先のフォルダに書き込めるか、空きがあるか確かめてください。";

/// Said when a project cannot be opened because its files have nowhere to go: the file itself
/// is good.
constexpr const char* kWorkSpaceNotWritable =
    "作業フォルダに書き込めないため、ファイルを開けませんでした。\n%"
    "s\nユーザーデータのフォルダに書き込めるか、空きがあるか確かめてください。";

// The project-open worker's result and done flag; the flag is read and written only under the
// lock, the result is written before the flag is set.
std::mutex g_openLock;
bool g_bOpenDone = false;
std::int32_t g_nOpenResult = 0;

std::string valueKey()
{
    return SettingsKey() + "\\Value";
}

std::string lastComponent(const std::string& path)
{
    return TAVFile::GetFileName(path);
}

// Runs on the worker thread. The path arrives through TAVFile's static file name, and the outcome
// leaves through g_nOpenResult, since the thread in loadProject discards the return value. The
// flag must be set last: the polling thread treats it as the sign that the result is complete.
int ProjectOpenWorker(TAVFile& job)
{
    g_nOpenResult = 0;
    g_nOpenResult = job.OpeneTAVFile(TAVFile::GetOpenTAVProjectFileName());
    {
        const std::lock_guard<std::mutex> lock(g_openLock);
        g_bOpenDone = true;
    }
    return g_nOpenResult == 0 ? kOpenDone : 0;
}

bool openDone()
{
    const std::lock_guard<std::mutex> lock(g_openLock);
    return g_bOpenDone;
}

/// "name-1", "name-2", ... the first that `taken` does not report.
template <typename Taken> std::string uniqueName(const std::string& name, Taken taken)
{
    // A free name is returned unchanged; a suffix is added only on a clash.
    if (!taken(name))
        return name;
    // With "Wax" and "Wax-1" both taken, the loop tries "Wax-1", then returns "Wax-2". It has no
    // upper limit, so `taken` must report false for some number.
    for (int i = 1;; ++i) {
        std::string candidate = platform::formatC("%s-%d", name.c_str(), i);
        if (!taken(candidate))
            return candidate;
    }
}

// Shows the wait cursor for the length of a scope and takes it back on every way out, early
// returns included. Qt stacks override cursors, so each set needs exactly one restore; that is why
// copying is ruled out.
class WaitCursor {
public:
    WaitCursor()
    {
        if (QApplication::instance() != nullptr)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (QApplication::instance() != nullptr)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// ---- The application's side ----

namespace {

// Holds a plain pointer that is never deleted here, so whoever registers a host must keep it alive
// or register null before it goes.
CDocumentHost*& applicationHost()
{
    static CDocumentHost* host = nullptr;
    return host;
}

/// The application's host when one runs and it is not `self` (which would only call itself).
CDocumentHost* forwardTo(const CDocumentHost* self)
{
    CDocumentHost* host = applicationHost();
    return host != self ? host : nullptr;
}

} // namespace

void SetApplicationDocumentHost(CDocumentHost* host)
{
    applicationHost() = host;
}

// This and the base methods below pass the call on to the registered host and answer false, null
// or nothing when there is none. A registered host that does not override a method gets that same
// answer, because forwardTo refuses to hand it back to itself.
bool CDocumentHost::IsMachineModelInstalled(std::int32_t machineId)
{
    CDocumentHost* app = forwardTo(this);
    return app != nullptr && app->IsMachineModelInstalled(machineId);
}

bool CDocumentHost::ReplaceSettings(const CUserSettings& settings)
{
    CDocumentHost* app = forwardTo(this);
    return app != nullptr && app->ReplaceSettings(settings);
}

bool CDocumentHost::ReloadCuttingDB()
{
    CDocumentHost* app = forwardTo(this);
    return app != nullptr && app->ReloadCuttingDB();
}

bool CDocumentHost::LoadCuttingDB(CTAVdbCuttingDB* database, const std::string& machineName)
{
    CDocumentHost* app = forwardTo(this);
    return app != nullptr && app->LoadCuttingDB(database, machineName);
}

bool CDocumentHost::SaveCuttingDB(int kind)
{
    CDocumentHost* app = forwardTo(this);
    return app != nullptr && app->SaveCuttingDB(kind);
}

bool CDocumentHost::SaveCuttingConditions(const std::string& machineName, CTAVdbCuttingDB* database)
{
    CDocumentHost* app = forwardTo(this);
    return app != nullptr && app->SaveCuttingConditions(machineName, database);
}

void CDocumentHost::AddToRecentFileList(const std::string& path)
{
    if (CDocumentHost* app = forwardTo(this); app != nullptr)
        app->AddToRecentFileList(path);
}

void CDocumentHost::ShowConfiguredMachine()
{
    if (CDocumentHost* app = forwardTo(this); app != nullptr)
        app->ShowConfiguredMachine();
}

void CDocumentHost::ConnectConfiguredMachine()
{
    if (CDocumentHost* app = forwardTo(this); app != nullptr)
        app->ConnectConfiguredMachine();
}

CTAVdbCuttingDB* CDocumentHost::CuttingDB()
{
    CDocumentHost* app = forwardTo(this);
    return app != nullptr ? app->CuttingDB() : nullptr;
}

// A document without a host of its own gets a plain CDocumentHost, whose methods forward to the
// application's host. Callers can therefore use the result without a null test, but must still
// expect false or null from its methods.
CDocumentHost& CCarvonaDoc::host()
{
    static CDocumentHost application;
    return m_pHost != nullptr ? *m_pHost : application;
}

// ---- File kinds ----

bool ReadFileIoMode(int& mode)
{
    std::int32_t value = 0;
    if (!RegReadDword(RegRoot::CurrentUser, valueKey(), kFileIoMode, value)) {
        // Mode 1 is filled in even on failure. The false result tells askOpenFileName that no kind
        // has been remembered yet, which it treats differently from a stored 1.
        mode = 1;
        return false;
    }
    // Only 0 to 4 are file kinds the open dialog can put first; a stored 7, for example, becomes 1
    // and still counts as read.
    mode = value >= 0 && value <= 4 ? value : 1;
    return true;
}

namespace {

// Takes the job as an argument because OpenFile records the kind on the incoming job while
// m_pTAVFile still holds the old one. The registry value is written even when there is no job.
void recordOpenFileKind(TAVFile* job, const std::string& path)
{
    const int kind = GetFileKind(path);
    if (job != nullptr && job->GetMilling() != nullptr)
        job->GetMilling()->SetOpenFileKind(kind);
    (void)RegWriteDword(valueKey(), kFileIoMode, static_cast<std::uint32_t>(kind));
}

} // namespace

void CCarvonaDoc::SetOpenFileKind(const std::string& path)
{
    recordOpenFileKind(m_pTAVFile.get(), path);
}

bool CCarvonaDoc::askOpenFileName(std::string& path, std::string& fileName)
{
    int mode = 1;
    QString chosen;
    if (!ReadFileIoMode(mode)) {
        // With nothing remembered, index 5 puts "All Files" first and the chooser starts in the
        // common Sample folder, if that folder can be determined.
        mode = 5;
        if (std::string common; GetCommonDataFolder(common))
            chosen = QString::fromStdString(common + "/Sample/");
    }
    // The open dialog's rows, in the order of the file kinds; the last kind asked for comes first.
    static const char* const kFilters[] = {
        "Carvona Files (*.tpj)",
        "STL Files (*.stl *.STL)",
        "DXF Files (*.dxf *.DXF)",
        "3DM Files (*.3dm *.3DM)",
        "IGES Files (*.igs *.iges *.IGS *.IGES)",
        "All Files (*)",
    };
    // Builds one Qt filter string with the preferred kind in front and the rest in table order.
    // Mode 2 gives DXF, then Carvona, STL, 3DM, IGES and All Files.
    QString filter = kFilters[mode];
    for (int i = 0; i < 6; ++i) {
        if (i != mode)
            filter += QString(";;") + kFilters[i];
    }
    // A file service given to this document takes precedence over the program's; with neither, the
    // call ends as if the user had cancelled.
    gui::FileService* files = m_pFiles;
    if (files == nullptr)
        files = ProgramFileService();
    if (files == nullptr || !files->chooseOpenFile(m_pMainWindow, "開く", filter, chosen))
        return false;
    path = chosen.toStdString();
    fileName = lastComponent(path);
    return true;
}

// ---- Open ----

bool CCarvonaDoc::OpenFile(const std::string& requested)
{
    TraceLog("CCarvonaDoc::OpenFile", requested.c_str());
    // Kept so that the refusals below can put the title back. During a start-up open, when
    // g_pPendingOpenPath is set, they show the untitled name instead.
    const std::string keptTitle = m_strTitle;

    if (m_pMainWindow == nullptr) {
        // The window is still being made: start-up opens the file once it exists.
        g_pPendingOpenPath = std::make_unique<std::string>(requested);
        TraceLog("NOP ,MainWindow is null or not aCMainFrame ");
        return true;
    }

    // Unsaved work is settled before a file is chosen. Cancel stops the open, No goes on without
    // saving, and Yes goes on only if saveBeforeLeaving reports that the job really was written.
    if (m_bModified) {
        const std::string question = platform::formatC(LoadString(43006).c_str(), m_strTitle.c_str());
        const int answer = messageBox(question, gui::MB_YESNOCANCEL);
        if (answer == gui::IDCANCEL)
            return false;
        if (answer == gui::IDYES && !saveBeforeLeaving())
            return false;
    }

    std::string path = requested;
    std::string fileName;
    if (path.empty()) {
        if (!askOpenFileName(path, fileName))
            return false;
    } else {
        fileName = lastComponent(path);
    }
    // Only a regular file is opened: reading a FIFO would keep the program waiting without a
    // word, and a device would be read without end.
    if (std::error_code absent; fs::exists(path, absent)) {
        // A path that does not exist skips this check and is reported further down, after
        // shortcuts have been resolved.
        if (const std::string fault = platform::inputFileFault(path); !fault.empty()) {
            (void)messageBox(LoadString(43016) + "\n" + platform::fileFaultMessage("", path, fault).substr(1),
                             gui::MB_OK);
            SetTitle(g_pPendingOpenPath != nullptr ? m_strUntitled : keptTitle);
            return false;
        }
    }
    // From here on the shortcut's target is what gets checked and read, while fileName still holds
    // the name that was asked for.
    std::string resolved = path;
    if (std::string target; ResolveShortcut(path, target))
        resolved = target;

    if (GetFileKind(resolved) == -1) {
        (void)messageBox(43016, gui::MB_OK);
        SetTitle(g_pPendingOpenPath != nullptr ? m_strUntitled : keptTitle);
        return false;
    }
    std::error_code ignored;
    if (!fs::exists(resolved, ignored)) {
        (void)messageBox(42923, gui::MB_OK);
        return false;
    }
    std::string userFolder;
    std::string commonFolder;
    if (!GetUserDataFolder(userFolder) || !GetCommonUserFolder(commonFolder))
        return false;
    // The new job comes in beside the open one, which is dropped only once the new one is in.
    // Its work space is emptied for it, once it holds it: it lives apart from the trace log and
    // settings, and no other job has its files there.
    auto job = std::make_unique<TAVFile>();
    std::string workSpace;
    // The loop stops at the first folder that can be claimed. While the open job holds "Work", the
    // incoming one normally gets "Work2", so both sets of working files exist until the old job is
    // dropped.
    for (int n = 1; n <= kMaxWorkFolders && workSpace.empty(); ++n) {
        const std::string candidate = userFolder + "/" + workFolderName(n);
        if (job->ClaimWorkSpace(candidate))
            workSpace = candidate;
    }
    if (workSpace.empty()) {
        (void)messageBox(platform::formatC(kNoFreeWorkFolder, userFolder.c_str()), gui::MB_OK | gui::MB_ICONWARNING);
        return false;
    }
    // The error code is not looked at, because the directory test that follows covers both a
    // failed creation and a plain file standing in the way.
    fs::create_directories(workSpace, ignored);
    if (!fs::is_directory(workSpace, ignored))
        return false;
    job->SetTargetWorkSpaceName(workSpace, true);
    job->SetTargetCommonName(commonFolder);
    // Written before the file is read, so the chooser offers this kind first next time even if the
    // open fails.
    recordOpenFileKind(job.get(), resolved);

    if (TAVFile::IsTAVFile(resolved))
        return loadProject(std::move(job), resolved, fileName, resolved);
    return importModel(std::move(job), path, resolved);
}

// Lets go of the old job and takes over the new one. Paths are cleared, the step page is left and
// the mouse mode is reset while the old job still exists; only then is it deleted. The surface
// source belongs to the old job, so a caller that has a new one must set it after this call.
void CCarvonaDoc::replaceJob(std::unique_ptr<TAVFile> job)
{
    if (m_pTAVFile != nullptr && m_pTAVFile->GetTAVProject() != nullptr)
        m_pTAVFile->GetTAVProject()->ClearCLPath();
    (void)SelectStepPage(0);
    SetMouseMode(0);
    DeleteJobFile();
    m_pTAVFile = std::move(job);
    m_strSurfaceSource.clear();
}

bool CCarvonaDoc::ReimportSurfaces(double toleranceMm)
{
    // Written as a negated comparison so that a NaN tolerance is refused along with zero and
    // negative ones.
    if (m_pTAVFile == nullptr || m_strSurfaceSource.empty() || !(toleranceMm > 0.0))
        return false;
    std::unique_ptr<CCalcRunner> runner = makeRunner();
    const double kept = m_dSurfaceToleranceMm;
    // The forced value is in place only for this one import. It is cleared right after the call,
    // whether or not the read succeeded, so later imports choose their own tolerance.
    m_forcedToleranceMm = toleranceMm;
    const bool read = runner->ImportCadModel(this, m_strSurfaceSource, *m_pTAVFile, true);
    m_forcedToleranceMm.reset();
    if (!read) {
        // The import may already have changed the recorded tolerance, so a failed read puts back
        // the earlier value.
        m_dSurfaceToleranceMm = kept;
        return false;
    }
    m_bModified = true;
    return true;
}

void CCarvonaDoc::failOpen()
{
    // The open job, if any, stays as it was; without one the document is reset as after a close.
    if (m_pTAVFile != nullptr)
        return;
    CloseJob();
    SetTitle(m_strUntitled);
}

bool CCarvonaDoc::loadProject(std::unique_ptr<TAVFile> loading, const std::string& path, const std::string& fileName,
                              const std::string& resolved)
{
    // The reference stays good after `loading` is moved into replaceJob, since moving a unique_ptr
    // changes the owner and not the object's address.
    TAVFile& job = *loading;
    job.InitializeOnExeCancel();

    platform::Clock& clock = m_pClock != nullptr ? *m_pClock : platform::systemClock();
    auto dialog = std::make_unique<CCalcProgressDialog>(&clock);
    dialog->Create(m_pMainWindow);
    if (m_dialogMade)
        m_dialogMade(*dialog);
    dialog->SetText(QString::fromStdString(LoadString(42912)));
    dialog->show();
    dialog->SetRange(0, 100);
    dialog->SetPos(0);

    // The worker picks the path up from this static name, so it has to be set before the thread
    // starts.
    TAVFile::SetOpenTAVProjectFileName(path);
    {
        const std::lock_guard<std::mutex> lock(g_openLock);
        // Must be cleared before the thread starts: a flag left over from an earlier open would
        // end the polling loop after its first round, with the file still being read.
        g_bOpenDone = false;
    }
    dialog->SetFileText(fileName);
    // The thread holds a reference to the job, so each way out of this method joins it before the
    // job can be destroyed.
    std::thread worker([&job] { (void)ProjectOpenWorker(job); });
    try {
        // Each round waits 100 ms, copies the job's progress to the dialog and handles its
        // messages. The flag is tested at the end, so even a file that loads at once goes through
        // one round.
        do {
            clock.sleepFor(std::chrono::milliseconds(100));
            dialog->SetPos(job.GetProgessPos());
            dialog->PumpMessages(100);
            // Cancelling only asks the job to stop. The loop goes on until the worker sets its
            // flag, because the job is still in use until then.
            if (dialog->TakeCancel()) {
                job.OnExeCancel();
                clock.sleepFor(std::chrono::milliseconds(100));
            }
        } while (!openDone());
    } catch (...) {
        // The worker reads into the job: stop it and wait for it before the job goes. The user
        // is told the file did not open, and why.
        const std::string reason = ErrorReason(std::current_exception());
        job.OnExeCancel();
        // Destroying a thread that is still joinable would terminate the program, so the join has
        // to come before the return.
        worker.join();
        dialog->hide();
        TraceLog("Open stopped", reason.c_str());
        (void)messageBox(LoadString(42905) + "\n\n" + reason, gui::MB_OK);
        failOpen();
        return false;
    }
    // The flag is set just before the worker returns; the join makes sure that the thread has
    // ended before its job is used here.
    worker.join();
    dialog->SetPos(100);
    dialog->PumpMessages(100);

    bool loaded = false;
    // A cancelled open says nothing, whatever the result code, and neither does a result of -1.
    // The other failures each get a message, and the current job stays because `loading` has not
    // been handed over yet.
    if (!job.IsOnExeCancel()) {
        if (g_nOpenResult == 0)
            loaded = true;
        else if (g_nOpenResult == TAVFile::kArchiveVersion)
            (void)messageBox(43028, gui::MB_OK);
        else if (g_nOpenResult == TAVFile::kWorkSpaceNotWritable)
            (void)messageBox(platform::formatC(kWorkSpaceNotWritable, job.GetTargetWorkSpaceName().c_str()),
                             gui::MB_OK | gui::MB_ICONWARNING);
        else if (g_nOpenResult != -1)
            (void)messageBox(42905, gui::MB_OK);
    }
    if (!loaded) {
        dialog.reset();
        failOpen();
        return false;
    }
    dialog.reset();
    // The project has a file of its own, so a plain save can write straight to it without asking
    // for a name.
    m_bImportedNotSaved = false;
    // The point of no return: until here a failure leaves the old job untouched, and from here
    // m_pTAVFile is the loaded project.
    replaceJob(std::move(loading));

    m_nStepIndex = job.GetFileState();
    if (TAVMillingEnv* env = job.GetMilling(); env != nullptr) {
        // The document's copy of the milling choices is refilled from the project, so the pages
        // show what was saved rather than the previous job's choices. The support flag is then
        // carried over to the model.
        m_MillingChoice = CMillingChoice{env->EnqGetDetailType(), env->EnqGetShape(),    env->EnqGetWorkShape(),
                                         env->EnqGetCutFace(),    env->EnqGetDecidede(), env->EnqGetAddSupport()};
        if (TAVModel* model = job.GetModel(); model != nullptr) {
            env->GetModelEdtMethod(model);
            env->SetPP3TransVec(model->GetMoveMatrix());
            model->SetIsSupport(m_MillingChoice.add_support != 0);
        }
    }
    // Needs the new job already in m_pTAVFile. It also comes before the merge below, because
    // adopting the project's machine reloads the cutting database that the merge writes to.
    const bool adoptedWithDifferences = reconcileMachine();

    if (CUserSettings* s = settings(); s != nullptr && job.GetCoreSetting() != nullptr) {
        // Starts from the current setting; it is replaced only if the project reports a precision
        // of its own.
        std::int32_t precision = s->path_precision;
        if (job.GetCoreSetting()->GetPathPrecision(precision))
            s->path_precision = precision;
    }
    host().ShowConfiguredMachine();
    // MergeProjectDB uses the project without a null test, so this condition is also its
    // precondition.
    if (job.GetTAVProject() != nullptr && job.GetTAVProject()->GetProcessNumber() > 0)
        MergeProjectDB();
    SetMouseMode(1);

    const std::int32_t twoDecimals = settings() != nullptr ? settings()->path_display_rounding : 0;
    WithViewContext([&] {
        // False only for a model without surfaces, which leaves nothing to draw.
        if (TAVModel* model = job.GetModel(); model != nullptr)
            (void)model->CreateAISObject(0.0);
        if (TAVProject* project = job.GetTAVProject(); project != nullptr) {
            // False only for an empty path, which leaves nothing to draw.
            for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i)
                (void)project->GetProcess(i)->CreateCLAISObject(twoDecimals);
        }
        // The kept stock is drawn only if IsCreateSimModel() is false. Its data is cleared and its
        // display switched off after the view object has been made from it, so the order of these
        // calls matters.
        if (TAVSimModel* sim = job.GetSimModel(); sim != nullptr && !job.IsCreateSimModel()) {
            // False when the kept stock's lists cannot be made: the job opens whole, its stock
            // undrawn until the next simulation draws it anew.
            (void)sim->CreateViewAISObject();
            sim->ClearData();
            sim->SetIsDisplay(false);
        }
    });
    // Passing the reconcile result makes finishOpen reset the processes when the job was moved to
    // a machine that differs from its own.
    finishOpen(fileName, path, resolved, kHintReload, adoptedWithDifferences);
    tellWhatWasLeftOut();
    return true;
}

bool CCarvonaDoc::importModel(std::unique_ptr<TAVFile> job, const std::string& path, const std::string& resolved)
{
    std::unique_ptr<CCalcRunner> runner = makeRunner();
    m_dSurfaceToleranceMm = 0.0;
    // The model is read into the incoming job, so a failed import leaves the open one as it was.
    if (!runner->ImportCadModel(this, resolved, *job, true)) {
        failOpen();
        return false;
    }
    m_bImportedNotSaved = true;
    replaceJob(std::move(job));
    // Only import types 1 and 2 keep their source path, which is what allows ReimportSurfaces to
    // read them again at another tolerance. It is set after replaceJob, which empties it.
    const int importType = GetCadImportType(resolved);
    if (importType == 1 || importType == 2)
        m_strSurfaceSource = resolved;
    WithViewContext([&] {
        // False only for a model without surfaces, which leaves nothing to draw.
        if (TAVModel* model = m_pTAVFile->GetModel(); model != nullptr)
            (void)model->CreateAISObject(0.0);
    });
    ApplySettingsToCore();
    // Suggests a project beside the model: "part.stl" gives "part.tpj" in the same folder. Nothing
    // is written there yet, and m_bImportedNotSaved makes the first save ask for the name.
    const std::string pathName = fs::path(resolved).replace_extension(".tpj").string();
    m_MillingChoice = CMillingChoice{};
    SetStepIndex(2);
    // A new import exists only in memory and the work folder, so leaving it has to bring up the
    // save question.
    m_bModified = true;
    (void)path;
    finishOpen(lastComponent(pathName), pathName, resolved, kHintNewJob, false);
    return true;
}

// The shared ending of both open routes. Title and path are set before the views are told, so they
// find the new names, and the fit comes last, after a possible process reset. `recent` is the file
// actually read: for an import that is the model, while pathName is the suggested project.
void CCarvonaDoc::finishOpen(const std::string& title, const std::string& pathName, const std::string& recent, int hint,
                             bool resetProcesses)
{
    SetTitle(title);
    m_strPathName = pathName;
    host().AddToRecentFileList(recent);
    UpdateAllViews(hint);
    if (resetProcesses)
        (void)ResetForNewModel();
    // The rotary axis is shown only in step 1 and only for a machine with a rotary unit; otherwise
    // a value left from the previous job is switched off.
    m_bShowRotaryAxis = false;
    if (m_nCurrentStep == 1 && settings() != nullptr && settings()->machine.HasRotaryUnit())
        m_bShowRotaryAxis = true;
    UpdateAllViews(kHintFit);
}

void CCarvonaDoc::tellWhatWasLeftOut()
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetOpenLeftOut().empty())
        return;
    std::string text = "次のものは読み込めませんでした。";
    for (const TAVFile::LeftOut& item : m_pTAVFile->GetOpenLeftOut())
        text += "\n" + ProjectLeftOutName(item.name) + " : " + ProjectLeftOutReason(item.reason);
    (void)messageBox(text, gui::MB_OK);
}

// Compares the machine stored in the project with the configured one and makes them agree, in
// whichever direction the user picks. Returns true only when the job was moved to the configured
// machine and the comparison counted differences; the caller then resets the processes. Equal
// machines, an adopted machine and missing settings all return false.
bool CCarvonaDoc::reconcileMachine()
{
    CUserSettings* s = settings();
    TAVFile& job = *m_pTAVFile;
    TAVCoreSetting* core = job.GetCoreSetting();
    if (s == nullptr || core == nullptr)
        return false;
    // A copy, not a reference: the settings object is changed further down while these values are
    // still needed.
    const CMachineConfig current = s->machine;
    std::int32_t differences = 0;
    // The result is used as "the machine data match", and `differences` is filled in alongside for
    // the return value at the end.
    const bool same = core->IsResetProcess(current.machine_id, current.spindle_id, current.rotation_id, current.atc_id,
                                           current.atc_stock, current.table_id, differences);
    bool noClamp = false;
    bool noYZCheck = false;
    bool noToolLimit = false;
    (void)core->GetExpertMode(noClamp, noYZCheck, noToolLimit);
    const bool supportChanged = job.IsChangeSupport() && job.GetModel() != nullptr && job.GetModel()->IsSupport();
    // The three expert switches have to match too. If only no_clamp differs, the code below still
    // runs, but with `differences` at 0 it returns false and the processes are kept.
    if (same && noClamp == current.no_clamp && noYZCheck == current.no_yz_check &&
        noToolLimit == current.no_tool_limit) {
        if (supportChanged)
            (void)ClearPathsForSupportChange();
        return false;
    }

    std::int32_t machine = 0, spindle = 0, rotation = 0, atc = 0, atcStock = 0, table = 0;
    core->GetMachineData(machine, spindle, rotation, atc, atcStock, table);
    // Starting from No means that a project for a machine whose model is not installed goes over
    // to the configured machine; the user is told so and gets no choice.
    int answer = gui::IDNO;
    if (host().IsMachineModelInstalled(machine)) {
        answer = messageBox(43020, gui::MB_YESNO);
    } else {
        // A machine no driver knows has no name either: its id says which it is.
        std::string name;
        if (!s->GetMachineName(machine, name) || name.empty())
            name = platform::formatC("ID %d", machine);
        (void)messageBox(platform::formatC("%s : %s", name.c_str(), LoadString(43089).c_str()), gui::MB_OK);
    }

    if (answer == gui::IDYES) {
        if (supportChanged)
            (void)ClearPathsForSupportChange();
        // Starts from the current configuration, so fields the project does not store keep the
        // user's values.
        CMachineConfig adopted = current;
        adopted.machine_id = machine;
        adopted.spindle_id = spindle;
        adopted.rotation_id = rotation;
        adopted.atc_id = atc;
        adopted.atc_stock = atcStock;
        adopted.table_id = table;
        adopted.no_clamp = noClamp;
        adopted.no_yz_check = noYZCheck;
        adopted.no_tool_limit = noToolLimit;
        (void)s->SetMachineConfig(adopted);
        // Both results are collected before either is tested, so a failed settings write does not
        // stop the tool stock from being reset, and one message covers both.
        const bool saved = host().ReplaceSettings(*s);
        host().ConnectConfiguredMachine();
        const bool stockSaved = s->ResetAtcStock();
        if (!saved || !stockSaved)
            (void)messageBox(kSettingsNotSavedText, gui::MB_OK | gui::MB_ICONERROR);
        (void)host().ReloadCuttingDB();
        return false;
    }

    // The other direction: the job takes over the configured machine and expert switches, and the
    // user's settings stay as they are.
    core->SetMachineData(current.machine_id, current.spindle_id, current.rotation_id, current.atc_id, current.atc_stock,
                         current.table_id);
    (void)core->SetExpertMode(current.no_clamp, current.no_yz_check, current.no_tool_limit);
    if (job.GetMilling() != nullptr)
        job.GetMilling()->ChangeModelStatus(true);
    return differences > 0;
}

// Drops the calculated path of each process together with its file on disk. Returns how many of
// them had a path: with three processes of which two were calculated, the result is 2.
int CCarvonaDoc::ClearPathsForSupportChange()
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetTAVProject() == nullptr)
        return 0;
    TAVProject& project = *m_pTAVFile->GetTAVProject();
    int withPath = 0;
    for (std::int32_t i = 0; i < project.GetProcessNumber(); ++i) {
        TAVProcess* process = project.GetProcess(i);
        TPMCLPath* path = process->GetCLPath();
        if (path != nullptr && !path->IsEmpty()) {
            // The step change and the message come with the first non-empty path only, so the user
            // is told once, and not at all if nothing had been calculated.
            if (++withPath == 1) {
                SetStepIndex(3);
                m_bModified = true;
                (void)messageBox(43091, gui::MB_OK);
            }
        }
        process->ClearCLPath();
        // A process that was never calculated may have no file, so a failed removal is passed
        // over.
        std::error_code ignored;
        fs::remove(process->GetYCLFileName(), ignored);
    }
    return withPath;
}

// Copies into the user's databases the material and tools that the job uses and the user lacks.
// Records are looked up by id, and one that is already there is not overwritten. Requires a job
// with a project.
void CCarvonaDoc::MergeProjectDB()
{
    CTAVdbCuttingDB* user = host().CuttingDB();
    CUserSettings* s = settings();
    if (m_pTAVFile == nullptr || user == nullptr || s == nullptr)
        return;
    CTAVdbCuttingDB* project = m_pTAVFile->GetCuttingDB();
    if (project == nullptr)
        return;

    // The other machines' databases, each only when its condition file loaded: a database whose
    // user file was never read must not be saved over it.
    struct Other {
        std::string name;
        std::unique_ptr<CTAVdbCuttingDB> database;
    };
    std::vector<Other> others;
    std::vector<CTAVIdAndName> machines;
    (void)s->EnumMachine(machines);
    // No more than the first 50 machines are considered; each remaining one costs a full database
    // load.
    for (std::size_t i = 0; i < machines.size() && i < 50; ++i) {
        // The configured machine's database is already loaded as `user`, so loading it again would
        // produce a second copy to be saved over the first.
        if (machines[i].id == s->machine.machine_id)
            continue;
        auto database = std::make_unique<CTAVdbCuttingDB>();
        if (host().LoadCuttingDB(database.get(), machines[i].name))
            others.push_back({machines[i].name, std::move(database)});
    }

    bool changed = false;
    const platform::Guid material =
        m_pTAVFile->GetMilling() != nullptr ? m_pTAVFile->GetMilling()->GetCuttingMaterial() : platform::Guid();
    CTAVdbMaterial known;
    if (!user->SearchMaterialByMaterialID(material, known)) {
        CTAVdbMaterial record;
        if (project->SearchMaterialByMaterialID(material, record)) {
            // Only the name is adjusted on a clash, for example "Wax" to "Wax-1". The id is left
            // alone, so the conditions added next can still be found by it.
            record.m_strName = uniqueName(record.m_strName,
                                          [&](const std::string& name) { return user->CheckSameMaterialName(name); });
            (void)user->AddCopyMaterial(record);
            (void)user->AddConditionByMaterial(material, project);
            for (Other& other : others) {
                (void)other.database->AddCopyMaterial(record);
                (void)other.database->AddConditionByMaterial(material, project);
            }
            changed = true;
        }
    }

    TAVProject& processes = *m_pTAVFile->GetTAVProject();
    for (std::int32_t i = 0; i < processes.GetProcessNumber(); ++i) {
        const platform::Guid tool = processes.GetProcess(i)->GetToolID();
        CTAVdbTool record;
        if (user->GetTooInfo(tool, record)) {
            // A tool the user already has needs no copy, but it still has to be listed in My
            // Tools. This case leaves the other machines' databases alone.
            if (!user->IsMyTool(tool)) {
                (void)user->AddMyTool(tool);
                changed = true;
            }
            continue;
        }
        // A tool that neither database knows is passed over, and the process keeps its id.
        if (!project->GetTooInfo(tool, record))
            continue;
        record.m_strName =
            uniqueName(record.m_strName, [&](const std::string& name) { return user->CheckSameToolName(name); });
        (void)user->AddCopyTool(record, true);
        (void)user->AddConditionByTool(tool, project);
        for (Other& other : others) {
            (void)other.database->AddCopyTool(record, true);
            (void)other.database->AddConditionByTool(tool, project);
        }
        changed = true;
    }

    // Nothing is written when the user already had everything. After any change, all databases in
    // `others` are saved too, which is why only successfully loaded ones were collected.
    if (changed) {
        (void)host().SaveCuttingDB(0);
        for (Other& other : others)
            (void)host().SaveCuttingConditions(other.name, other.database.get());
    }
}

// ---- Save ----

void CCarvonaDoc::OnFileOpen()
{
    // A pick in progress would refer to the model about to be replaced, so the command is ignored
    // until it has ended.
    if (m_nPickMode != 0)
        return;
    if (m_bModifierHeld) {
        // The held modifier is ended, and the views told, before the file chooser opens.
        m_bModifierHeld = false;
        UpdateAllViews(kHintEndModifier);
    }
    (void)OpenFile(std::string());
    UpdateAllViews(kHintPreKeyMode);
}

void CCarvonaDoc::OnFileSave()
{
    if (m_pTAVFile == nullptr)
        return;
    // After an import m_strPathName is only a suggestion. Saving straight to it could overwrite a
    // project of that name that the user never chose.
    if (m_bImportedNotSaved)
        OnFileSaveAs();
    else
        (void)OnSaveDocument(m_strPathName);
}

void CCarvonaDoc::OnFileSaveAs()
{
    TraceLog("CCarvonaDoc::OnFileSaveAs", "Enter ");
    if (m_pTAVFile == nullptr)
        return;
    gui::FileService* files = m_pFiles;
    if (files == nullptr)
        files = ProgramFileService();
    // The chooser starts with the current path, or with the title if there is none. Cancelling it
    // leaves path, title and modified flag unchanged.
    QString chosen = QString::fromStdString(m_strPathName.empty() ? m_strTitle : m_strPathName);
    if (files != nullptr && files->chooseSaveFile(m_pMainWindow, "名前を付けて保存", "Carvona Files (*.tpj)", chosen))
        (void)OnSaveDocument(chosen.toStdString());
    UpdateAllViews(kHintPreKeyMode);
}

// Writes the job to `path` and returns true only once the file is written. Title, path and flags
// change after that point, so a failed save keeps the old name and stays modified.
bool CCarvonaDoc::OnSaveDocument(const std::string& path)
{
    TraceLog("CCarvonaDoc::OnSaveDocument", path.c_str());
    if (m_pTAVFile == nullptr) {
        m_bClosing = false;
        return false;
    }
    const WaitCursor waiting;
    // Open pages are asked to commit their input first, and a page refuses by clearing
    // m_bCommitOk; the flag is set again so that the next attempt starts fresh. While closing,
    // this request is skipped, since CanCloseFrame has already sent its own.
    if (!m_bClosing) {
        UpdateAllViews(kHintCommitPage);
        if (!m_bCommitOk) {
            m_bCommitOk = true;
            return false;
        }
    } else {
        m_bClosing = false;
    }
    // Has to come before the write, because the settings are stored in the job's core data and
    // would otherwise be missing from the file.
    ApplySettingsToCore();
    if (const int saved = m_pTAVFile->SaveTAVFile(path); saved != 0) {
        const std::string text =
            saved == TAVFile::kWorkSpaceFileMissing
                ? platform::formatC(kWorkFileMissing, path.c_str(), m_pTAVFile->SaveFault().c_str())
                : platform::formatC(kSaveFailed, path.c_str());
        (void)messageBox(text, gui::MB_OK | gui::MB_ICONWARNING);
        return false;
    }
    SetTitle(lastComponent(path));
    m_strPathName = path;
    host().AddToRecentFileList(path);
    m_bModified = false;
    m_bImportedNotSaved = false;
    // Set again from the configured machine, by the same rule as after opening: step 1 and a
    // rotary unit.
    m_bShowRotaryAxis = false;
    if (m_nCurrentStep == 1) {
        m_bShowRotaryAxis = settings() != nullptr && settings()->machine.HasRotaryUnit();
        UpdateAllViews(kHintRedraw);
    }
    return true;
}

// Returns true when the caller may leave the job: nothing to save, the user answered No, or the
// save succeeded. After No the modified flag stays set.
bool CCarvonaDoc::SaveModified()
{
    if (!m_bModified)
        return true;
    // The question names the file, or the title if there is no path, or the untitled name if that
    // is empty as well.
    std::string name = lastComponent(m_strPathName);
    if (name.empty())
        name = m_strTitle.empty() ? m_strUntitled : m_strTitle;
    QString text = QString::fromStdString(LoadString(32854)).replace("%1", QString::fromStdString(name));
    const int answer = messageBox(text.toStdString(), gui::MB_YESNOCANCEL);
    if (answer == gui::IDCANCEL) {
        // Staying with the job means that the views, which were told of a coming close, have to be
        // made ready again and the closing state ended.
        UpdateAllViews(kHintPageReady);
        m_bClosing = false;
        return false;
    }
    if (answer == gui::IDYES && !saveBeforeLeaving()) {
        UpdateAllViews(kHintPageReady);
        m_bClosing = false;
        return false;
    }
    m_bClosing = false;
    return true;
}

bool CCarvonaDoc::saveBeforeLeaving()
{
    // An imported job has no project yet and the user is asked where; a cancelled chooser or a
    // failed write leaves it modified, and a job the user wanted kept is never dropped unsaved.
    if (m_bImportedNotSaved)
        OnFileSaveAs();
    else
        (void)OnSaveDocument(m_strPathName);
    // OnFileSaveAs returns nothing, so success is read from the modified flag, which
    // OnSaveDocument clears only after a completed write.
    return !m_bModified;
}

// Asks the views before the user. A view objects by setting m_bCloseAllowed to 0; it is put back
// to 1 so that the next attempt is not refused by an old answer. m_bClosing stays set for
// SaveModified, so a save made from there does not ask the pages to commit again.
bool CCarvonaDoc::CanCloseFrame()
{
    m_bClosing = true;
    UpdateAllViews(kHintCloseRequest);
    if (m_bCloseAllowed == 0) {
        m_bCloseAllowed = 1;
        m_bClosing = false;
        return false;
    }
    return SaveModified();
}
