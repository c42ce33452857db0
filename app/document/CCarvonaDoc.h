// The document of the main window: the open job and the state the panels, the view and the
// frame share. Operations store their arguments in members and send an update hint to every
// view; the panels and the view answer some hints by writing back into the document.
#pragma once

#include "app/document/CMillingChoice.h"

#include "math/TPMBox3D.h"
#include "math/TPMTrsf.h"
#include "math/TPMVec3D.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCalcRunner;
class CTAVdbCuttingDB;
class CUserSettings;
class QObject;
class QWidget;
class TAVFile;
class TAVProcess;
class TPMPntsLine;

namespace platform {
class Clock;
}

namespace gui {
class FileService;
class MessageService;
} // namespace gui

/// Hints sent to the views.
enum DocumentHint : int {
    kHintStepIndex = 0,
    kHintNewJob = 100,
    kHintRenderNow = 101,
    kHintRedraw = 102,
    kHintViewTop = 105,
    kHintViewFront = 106,
    kHintViewSide = 107,
    kHintViewIso = 108,
    kHintApplyPreset = 109,
    kHintFitWithMargin = 110,
    kHintSuppressNextFit = 111,
    kHintPickMode = 112,
    kHintApplyMatrix = 113,
    kHintReadPreset = 114,
    kHintReadMouseMode = 115,
    kHintApplyMouseMode = 116,
    kHintCursorKind = 117,
    kHintReadScalePan = 118,
    kHintApplyScalePan = 119,
    kHintReload = 120,
    kHintJobReset = 121,
    kHintCommitPage = 122,
    kHintEndModifier = 123,
    kHintSelectStepPage = 124,
    kHintAddProcess = 125,
    kHintDeleteProcess = 126,
    kHintCuttingDBChanged = 127,
    kHintCloseRequest = 128,
    kHintPageReady = 129,
    kHintPreKeyMode = 130,
    kHintFit = 131,
    kHintViewBack = 132,
    kHintViewRight = 133,
    kHintViewLeft = 134,
    kHintViewButtonDown = 201,
    kHintViewMouseMove = 202,
    kHintViewButtonUp = 203,
    kHintRefreshActivePage = 204,
    kHintStartPreview = 301,
    kHintStartCut = 302,
};

/// Something that shows the document: the 3D view and the panel host.
class CDocumentView {
public:
    virtual ~CDocumentView() = default;
    virtual void OnUpdate(int hint) = 0;
};

/// The 3D view as the document and the pages reach it: its manipulation mode, view type and
/// shading, and the model box it shows.
class CModelView {
public:
    virtual ~CModelView() = default;
    [[nodiscard]] virtual int GetManipulationMode() const = 0;
    [[nodiscard]] virtual int GetViewType() const = 0;
    [[nodiscard]] virtual bool IsShaded() const = 0;
    virtual void UpdateModelBox() = 0;
    /// The view's current model-view transform: what hint 113 loads back.
    [[nodiscard]] virtual TPMTrsf GetViewMatrix() const = 0;
};

/// One guide a page draws into the view, compiled into the caller's display list.
struct DocOverlay {
    std::int32_t kind = 0; ///< 0 polyline, 1 set of polylines, 2 circle, 3 point
    std::uint32_t listId = 0;
    std::uint32_t color = 0; ///< red in the low byte, then green, blue (and alpha for circles)
    double factor = 0.0;
    double width = 0.0; ///< line width of polylines and circles
    TPMBox3D box;
};

/// A guide line pair placed while a page picks positions.
struct DocPickLine {
    TPMVec3D p1;
    TPMVec3D p2;
    std::uint32_t color = 255;
    bool shown = false;
};

/// What the document needs of the running application: the machine and database routines and
/// the recent-file list. The default forwards to the host the application object sets while it
/// runs (does nothing without one); tests give their own.
class CDocumentHost {
public:
    virtual ~CDocumentHost() = default;
    virtual bool IsMachineModelInstalled(std::int32_t machineId);
    virtual bool ReplaceSettings(const CUserSettings& settings);
    virtual bool ReloadCuttingDB();
    virtual bool LoadCuttingDB(CTAVdbCuttingDB* database, const std::string& machineName);
    virtual bool SaveCuttingDB(int kind);
    virtual bool SaveCuttingConditions(const std::string& machineName, CTAVdbCuttingDB* database);
    virtual void AddToRecentFileList(const std::string& path);
    /// The main window's machine pane shows the configured machine.
    virtual void ShowConfiguredMachine();
    /// Connects once to the configured machine, which picks and stores its output queue.
    virtual void ConnectConfiguredMachine();
    /// The application's condition database; may be null.
    virtual CTAVdbCuttingDB* CuttingDB();
};

/// The application object's host, set for its lifetime (null when it ends).
void SetApplicationDocumentHost(CDocumentHost* host);

class CCarvonaDoc {
public:
    /// The process-tree step in which Delete deletes the selected process.
    static constexpr std::int32_t kStepProcessTree = 31;

    CCarvonaDoc();
    virtual ~CCarvonaDoc();
    CCarvonaDoc(const CCarvonaDoc&) = delete;
    CCarvonaDoc& operator=(const CCarvonaDoc&) = delete;

    // ---- Where boxes, choosers and dialogs go ----
    /// The main window; until it exists, opens are deferred to the end of start-up.
    void SetMainWindow(QWidget* window) { m_pMainWindow = window; }
    [[nodiscard]] QWidget* GetMainWindow() const { return m_pMainWindow; }
    /// Boxes and choosers of this document (the application's when not set).
    void SetServices(gui::MessageService* messages, gui::FileService* files);
    /// The application's routines (the application object's when not set).
    void SetHost(CDocumentHost* host) { m_pHost = host; }
    /// Paces the wait for a project load (the real clock when not set).
    void SetClock(platform::Clock* clock) { m_pClock = clock; }
    /// Called with each progress dialog the document makes (tests press Cancel through it).
    void SetDialogHook(std::function<void(QObject&)> hook) { m_dialogMade = std::move(hook); }
    /// Called with the new title whenever it changes.
    void SetTitleListener(std::function<void(const std::string&)> listener) { m_titleListener = std::move(listener); }
    /// Makes the runner of imports, calculations and simulations (tests give theirs a clock).
    void SetRunnerFactory(std::function<std::unique_ptr<CCalcRunner>()> factory)
    {
        m_runnerFactory = std::move(factory);
    }
    /// A runner of this document's: the factory's, else one with the document's boxes and view.
    [[nodiscard]] std::unique_ptr<CCalcRunner> MakeCalcRunner();
    /// The surface-to-polygon tolerance (mm, of the model as loaded) of a job imported in this
    /// run from a 3DM or IGES file; 0 for any other job, whose surfaces cannot be read again.
    [[nodiscard]] double SurfaceToleranceMm() const { return m_strSurfaceSource.empty() ? 0.0 : m_dSurfaceToleranceMm; }
    /// Reads the job's surface file again at `toleranceMm` into the job's model, asking nothing;
    /// the job's settings stay. False when there is no such file or the import failed.
    virtual bool ReimportSurfaces(double toleranceMm);

    // ---- Open, import and save ----
    /// Opens a project or imports a model; an empty path asks with the open dialog.
    virtual bool OpenFile(const std::string& path);
    bool OnOpenDocument(const std::string& path) { return OpenFile(path); }
    /// File Open: asks for a file and opens it.
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    /// Writes the project archive to `path`; false when the active page refuses or the write fails.
    bool OnSaveDocument(const std::string& path);
    /// The save-changes question; false when the user cancels or the save fails.
    bool SaveModified();
    /// Asks the panel, then the save-changes question; false keeps the window open.
    bool CanCloseFrame();
    /// Drops the job: choices reset, step 1, not modified, first step page.
    void CloseJob();
    void DeleteJobFile();
    /// Clears every path after the support's shape changed; the number of processes that had one.
    int ClearPathsForSupportChange();
    /// Brings the project's material and tools into the user's databases.
    void MergeProjectDB();
    /// The kind of `path` into the job and the registry's "file_io_mode".
    void SetOpenFileKind(const std::string& path);

    [[nodiscard]] TAVFile* GetTAVFile() const { return m_pTAVFile.get(); }
    /// The display box of the job's model; false without job or model.
    [[nodiscard]] virtual bool GetModelBox(TPMBox3D& box) const;
    /// The window title: the job's name, "無題" (untitled) without one.
    [[nodiscard]] const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);
    [[nodiscard]] const std::string& GetPathName() const { return m_strPathName; }
    [[nodiscard]] bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // ---- Workflow state ----
    /// The furthest step reached; 1 without a job.
    [[nodiscard]] std::int32_t GetStepIndex() const;
    void SetStepIndex(std::int32_t index);
    /// Asks the panel for step page `page` (0..4); its answer.
    bool SelectStepPage(std::int32_t page);
    /// Stores the six choices into the job; true when they differ from the last ones.
    bool SetMillingEnv(const CMillingChoice& choice);
    void GetMillingChoice(CMillingChoice& choice) const { choice = m_MillingChoice; }
    /// The model changed in step 1: back to step 2 with no processes; false when refused.
    bool ResetForNewModel();
    /// The configured machine, expert flags and path precision into the job.
    void ApplySettingsToCore();
    /// The clamp dialog of the Willow or the Hawthorn asked again over the job, whose model sits
    /// in a stock the clamp cannot hold. Once the dialog has changed the clamp or
    /// 「モデルの中心を原点に」, `letGo` runs (the page showing the stock lets go of it), the model
    /// is placed as an import with that answer places it, the job takes the configuration and
    /// starts again at step 1 without processes. False when the machine has no clamp dialog, the
    /// dialog was cancelled or changed nothing, the model file could not be read again, or the
    /// panel kept its page.
    bool AskClampAgain(const std::function<void()>& letGo);
    /// Asks whether `process`'s paths (all with null) may go; 6 Yes, 7 No, -1 when there are none.
    int ConfirmClearPaths(TAVProcess* process, bool clearOnYes);
    int ConfirmClearAllPaths(bool ask);

    // ---- Display ----
    void ShowToolPaths(bool show);
    void ShowModel(bool show);
    void ShowSimulationResult(bool show);
    void ToggleToolPaths();
    void ToggleModel();
    void ToggleSimulationResult();
    void UpdateViewBackground() { UpdateAllViews(kHintRenderNow); }
    void RedrawViews() { UpdateAllViews(kHintRedraw); }
    void ViewTop() { UpdateAllViews(kHintViewTop); }
    void ViewFront() { UpdateAllViews(kHintViewFront); }
    void ViewSide() { UpdateAllViews(kHintViewSide); }
    void ViewPerspective() { UpdateAllViews(kHintViewIso); }
    void ViewBack() { UpdateAllViews(kHintViewBack); }
    void ViewRight() { UpdateAllViews(kHintViewRight); }
    void ViewLeft() { UpdateAllViews(kHintViewLeft); }
    void SetViewPreset(std::int32_t preset);
    std::int32_t GetViewPreset();
    void FitViewWithMargin(double margin);
    void SuppressNextFit() { UpdateAllViews(kHintSuppressNextFit); }
    void FitView() { UpdateAllViews(kHintFit); }
    void SetPickMode(std::int32_t mode);
    void SetMouseMode(std::int32_t mode);
    std::int32_t GetMouseMode();
    void SetCursorKind(std::int32_t kind);
    void StoreViewScalePan(float scale, const TPMVec3D& pan);
    /// Keeps the view's preset, transform, mode, scale and pan for RestoreViewState; the
    /// transform is the view's own, `modelView` only without a view.
    void SaveViewState(const TPMTrsf& modelView);
    /// Gives the kept view state back once; `redrawBackground` also repaints at once.
    void RestoreViewState(bool redrawBackground);
    void PostViewMouseEvent(int event, const TPMVec3D& world, const QPoint& window);
    void RefreshActivePage() { UpdateAllViews(kHintRefreshActivePage); }
    /// The rotary axis across the machine's X travel; empty without a rotary unit.
    void GetRotaryAxisLine(TPMPntsLine& line) const;
    void SetViewScale(float scale);

    // ---- Commands and their enabling ----
    void OnCutPreview();
    void OnCut();
    /// The settings sheet: colours only while a page picks, else the whole sheet once the
    /// active page has committed.
    void OnSettings();
    /// Shows the settings sheet over the application's settings for `document` (`coloursOnly`:
    /// the colours alone). The application object sets it while it runs and can show boxes;
    /// without it the settings command does nothing.
    using SettingsSheet = std::function<void(CCarvonaDoc& document, bool coloursOnly)>;
    static void SetSettingsSheet(SettingsSheet sheet);
    /// The database editors (materials, tools, cutting conditions, My Tools) and what the job
    /// takes over from them: a deleted material replaced, conditions applied again, tools that
    /// are no longer My Tools replaced.
    void OnMaterialDB();
    void OnToolDB();
    void OnConditionDB();
    void OnMyToolDB();
    /// The database editors those commands show modal, handed over by the application object
    /// while it runs; without them the commands do nothing.
    struct DatabaseEditors {
        /// The material editor; true when it changed cutting conditions.
        std::function<bool(CCarvonaDoc& document)> material;
        /// The tool editor (`drillRequired`: the job has a drilling process); true when it
        /// changed cutting conditions.
        std::function<bool(CCarvonaDoc& document, bool drillRequired)> tool;
        /// The cutting-condition editor; true when it changed the job's processes.
        std::function<bool(CCarvonaDoc& document)> condition;
        /// The My Tools editor.
        std::function<void(bool drillRequired)> myTools;
    };
    static void SetDatabaseEditors(DatabaseEditors editors);
    /// Every process takes the database's conditions again and loses its path.
    void ReapplyConditionsToAllProcesses();
    /// The magazine editor; the active page refreshes afterwards.
    void OnEditMagazine();
    /// Drops the job's predicted machining time: it was predicted over command files posted with
    /// the magazine and machine of that moment, whose tool changes a new magazine alters.
    void ForgetPredictedTime();
    /// The quick operations: facing the block's top, and the positioning holes for turning it
    /// over.
    void OnCutFace();
    void OnMakeHole();
    /// The dialogs of those commands and the questions of an import, handed over by the
    /// application object while it runs; without one the command does nothing and the question
    /// is not asked.
    struct JobDialogs {
        /// How far an imported surface model's polygons may lie from it, asked through `files`
        /// over `owner`; false when cancelled.
        std::function<bool(gui::FileService& files, QWidget* owner, double& toleranceMm)> tolerance;
        /// The clamp of machine `machineId` and whether the model's origin stays unshifted;
        /// false when cancelled.
        std::function<bool(gui::FileService& files, QWidget* owner, int machineId, bool& noShift)> clamp;
        /// The tool magazine editor, shown modal.
        std::function<void()> magazine;
        /// The facing operation of `document`.
        std::function<void(CCarvonaDoc& document)> cutFace;
        /// The positioning-hole operation of `document`, its dialogs owned by `owner`.
        std::function<void(CCarvonaDoc& document, QWidget* owner)> makeHole;
    };
    static void SetJobDialogs(JobDialogs dialogs);
    /// Whether the document enables command `id` (menu, tool bar and accelerator commands of
    /// the job; help, recent files and the program's own commands are not among them).
    [[nodiscard]] static bool IsDocumentCommand(int id);
    /// Whether command `id` is enabled now, and (through `checked`) shows a check mark.
    [[nodiscard]] bool IsCommandEnabled(int id, bool* checked = nullptr) const;

    // ---- Overlays and pick aids (with the view's GL context current) ----
    void AddOverlayPolyline(std::uint32_t listId, const TPMPntsLine& line, const std::uint8_t color[3], double width,
                            bool redraw);
    void AddOverlayPolylines(std::uint32_t listId, const std::vector<TPMPntsLine>& lines, const std::uint8_t color[3],
                             double width, bool redraw);
    void AddOverlayCircles(std::uint32_t listId, const TPMVec3D& centre, double radius, double tolerance, double width,
                           const TPMTrsf& first, const TPMTrsf& second, const std::uint8_t color[4], bool redraw);
    void AddOverlayPoint(std::uint32_t listId, const double point[3], float size, const std::uint8_t color[3],
                         bool redraw);
    void RemoveOverlay(std::uint32_t listId, bool redraw);
    void RemoveAllOverlays(bool redraw);
    bool GetOverlay(int index, DocOverlay& overlay) const;
    [[nodiscard]] const std::vector<DocOverlay>& Overlays() const { return m_Overlays; }
    void SetPickLineA(const double p1[3], const double p2[3], std::uint32_t color);
    void SetPickLineB(const double p1[3], const double p2[3], std::uint32_t color);
    void DrawPickLineA() const;
    void DrawPickLineB() const;

    // ---- Views ----
    void AddView(CDocumentView* view);
    void RemoveView(CDocumentView* view);
    /// Sends `hint` to every view.
    void UpdateAllViews(int hint);
    /// Runs `work` with the view's GL context current (directly when no view hosts one).
    void WithViewContext(const std::function<void()>& work);
    void SetContextGuard(std::function<void(const std::function<void()>&)> guard) { m_contextGuard = std::move(guard); }

    std::int32_t m_nCursorKind = -1;
    std::int32_t m_nCurrentStep = 0;
    std::int32_t m_nMouseMode = 0;
    bool m_bViewStateSaved = false;
    float m_fApplyScale = 1.0f;
    TPMVec3D m_vApplyPan{0.0, 0.0, 1.0};
    bool m_bClickConsumed = false;
    bool m_bPageSwitched = false;
    bool m_bCommitOk = true;
    std::int32_t m_nPickMode = 0;
    TPMTrsf m_ApplyMatrix;
    float m_fViewScale = 1.0f;
    TPMVec3D m_vViewPan{0.0, 0.0, 1.0};
    TPMTrsf m_SavedMatrix;
    std::int32_t m_nSavedPreset = -1;
    std::int32_t m_nSavedMouseMode = 0;
    TPMVec3D m_vEventPoint;
    QPoint m_EventWindowPoint;
    DocPickLine m_PickLineA;
    DocPickLine m_PickLineB;
    bool m_bShowRotaryAxis = false;
    bool m_bPanZoomInPick = false;
    bool m_bModifierHeld = false;
    std::int32_t m_nStepPageToSelect = -1;
    std::string m_strUntitled;
    bool m_bDetailTreeFocused = false;
    std::int32_t m_bCloseAllowed = 1;
    bool m_bImportedNotSaved = false;
    /// The 3DM or IGES file of the job and the tolerance it was turned into polygons with.
    std::string m_strSurfaceSource;
    double m_dSurfaceToleranceMm = 0.0;
    /// Set while the surfaces are read again: the import takes it without asking.
    std::optional<double> m_forcedToleranceMm;
    bool m_bClosing = false;
    CModelView* m_pView = nullptr;
    std::int32_t m_nViewPreset = 3;
    double m_dFitMargin = 0.0;

protected:
    /// Busy message box through the document's services.
    int messageBox(const std::string& text, unsigned type);
    int messageBox(int stringId, unsigned type);
    [[nodiscard]] CUserSettings* settings() const;
    [[nodiscard]] std::unique_ptr<CCalcRunner> makeRunner();
    /// The save a Yes to a save-changes question asks for: Save As for an imported job, else
    /// the project's own file. False when the job is still unsaved (chooser cancelled, page
    /// refused or write failed).
    bool saveBeforeLeaving();

    std::unique_ptr<TAVFile> m_pTAVFile;
    std::int32_t m_nStepIndex = 0;
    CMillingChoice m_MillingChoice;
    std::vector<DocOverlay> m_Overlays;

private:
    bool loadProject(std::unique_ptr<TAVFile> job, const std::string& path, const std::string& fileName,
                     const std::string& resolved);
    bool importModel(std::unique_ptr<TAVFile> job, const std::string& path, const std::string& resolved);
    /// Drops the open job (paths, step page, mouse mode) and takes `job` in its place.
    void replaceJob(std::unique_ptr<TAVFile> job);
    /// After a failed open: the open job stays; without one the document is reset.
    void failOpen();
    /// Reconciles the job's machine with the configured one; true when the current one was
    /// adopted into the job with differences counted.
    bool reconcileMachine();
    void finishOpen(const std::string& title, const std::string& pathName, const std::string& recent, int hint,
                    bool resetProcesses);
    void tellWhatWasLeftOut();
    bool askOpenFileName(std::string& path, std::string& fileName);
    void addOverlay(DocOverlay overlay, const std::function<void()>& compile, bool redraw);

    CDocumentHost& host();

    std::vector<CDocumentView*> m_views;
    QWidget* m_pMainWindow = nullptr;
    CDocumentHost* m_pHost = nullptr;
    platform::Clock* m_pClock = nullptr;
    gui::MessageService* m_pMessages = nullptr;
    gui::FileService* m_pFiles = nullptr;
    std::function<void(const std::string&)> m_titleListener;
    std::function<std::unique_ptr<CCalcRunner>()> m_runnerFactory;
    std::function<void(const std::function<void()>&)> m_contextGuard;
    std::function<void(QObject&)> m_dialogMade;
    std::string m_strTitle;
    std::string m_strPathName;
    bool m_bModified = false;
};

/// The kind of file last opened ("file_io_mode"): true and 0..4 (1 when out of range) when
/// stored; 1 and false when missing.
bool ReadFileIoMode(int& mode);

/// A path whose opening waits until the main window exists.
extern std::unique_ptr<std::string> g_pPendingOpenPath;
