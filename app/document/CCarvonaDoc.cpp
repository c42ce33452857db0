// The document's workflow state, its view hints and the commands that concern the job.
#include "app/document/CCarvonaDoc.h"

#include "app/document/ProgramServices.h"
#include "app/gui/DialogResult.h"
#include "app/gui/MessageService.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/CAtcStock.h"
#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
#include "app/document/CCalcRunner.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVTriModel.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"
#include "core/sim/TAVSimModel.h"

#include "math/TPMPntsLine.h"

#include <algorithm>
#include <utility>

namespace {

constexpr CMillingChoice kNoChoices{};

// The set lives in a function-local static, built on first use, so SetJobDialogs works at any
// point of start-up. It is shared by every document in the process.
CCarvonaDoc::JobDialogs& jobDialogs()
{
    static CCarvonaDoc::JobDialogs handed;
    return handed;
}

// Mode 0 and mode 7 both fall outside this range: IsCommandEnabled tests for those two values on
// their own.
bool isPagePick(std::int32_t mode)
{
    return mode >= 1 && mode <= 6;
}

// A process whose path exists but is empty counts as having none, so display and enabling treat
// both cases alike.
bool hasToolPath(TAVProcess& process)
{
    TPMCLPath* path = process.GetCLPath();
    return path != nullptr && !path->IsEmpty();
}

} // namespace

// Set by the application object at start-up and by the document when the main window is not
// there yet; defined here, beside its declaration, so the document does not reach up for it.
std::unique_ptr<std::string> g_pPendingOpenPath;

// Replaces the whole set, so a dialog left empty in the new set is gone. Runners made earlier keep
// the tolerance and clamp functions they copied.
void CCarvonaDoc::SetJobDialogs(JobDialogs dialogs)
{
    jobDialogs() = std::move(dialogs);
}

// m_strTitle copies m_strUntitled, which works because the header declares m_strUntitled first and
// members are initialised in declaration order. Moving either declaration can break this.
CCarvonaDoc::CCarvonaDoc() : m_strUntitled(LoadString(43035)), m_strTitle(m_strUntitled) { }

// Defined in this file because deleting the job through its unique_ptr needs the complete TAVFile
// type, which the header only forward-declares.
CCarvonaDoc::~CCarvonaDoc()
{
    m_pTAVFile.reset();
    RemoveAllOverlays(/*redraw=*/false);
}

void CCarvonaDoc::SetServices(gui::MessageService* messages, gui::FileService* files)
{
    m_pMessages = messages;
    m_pFiles = files;
}

// With no message service set, the box goes through BusyMessageBox, which is not given the main
// window.
int CCarvonaDoc::messageBox(const std::string& text, unsigned type)
{
    if (m_pMessages != nullptr)
        return m_pMessages->messageBox(m_pMainWindow, QString::fromStdString(text), kProgramCaption, type);
    return BusyMessageBox(QString::fromStdString(text), type);
}

int CCarvonaDoc::messageBox(int stringId, unsigned type)
{
    return messageBox(LoadString(stringId), type);
}

// Null when no settings host is set, so callers test the result before they use it.
CUserSettings* CCarvonaDoc::settings() const
{
    SettingsHost* host = GetSettingsHost();
    return host != nullptr ? host->Settings() : nullptr;
}

std::unique_ptr<CCalcRunner> CCarvonaDoc::MakeCalcRunner()
{
    return makeRunner();
}

std::unique_ptr<CCalcRunner> CCarvonaDoc::makeRunner()
{
    // A factory takes over completely: its runner gets none of the services, dialogs or tolerance
    // handling set up below.
    if (m_runnerFactory)
        return m_runnerFactory();
    CCalcRunner::Environment environment;
    environment.owner = m_pMainWindow;
    environment.dialogMade = m_dialogMade;
    // The callbacks below keep this raw pointer, so a runner must not outlive the document that
    // made it.
    CCarvonaDoc* self = this;
    environment.messageBox = [self](const std::string& text, unsigned type) { return self->messageBox(text, type); };
    environment.withContext = [self](const std::function<void()>& work) { self->WithViewContext(work); };
    gui::FileService* files = m_pFiles;
    if (files == nullptr)
        files = ProgramFileService();
    if (const ProgramHost* program = CurrentProgram(); program != nullptr)
        environment.gemworks = program->GemworksSwitch();
    const JobDialogs& dialogs = jobDialogs();
    // Without a file service neither dialog is hooked up, even when the application has handed
    // them over.
    if (files != nullptr) {
        QWidget* owner = m_pMainWindow;
        if (dialogs.tolerance) {
            environment.askTolerance = [ask = dialogs.tolerance, files, owner](double& tolerance) {
                return ask(*files, owner, tolerance);
            };
        }
        if (dialogs.clamp) {
            environment.askClamp = [ask = dialogs.clamp, files, owner](int machineId, bool& noShift) {
                return ask(*files, owner, machineId, noShift);
            };
        }
    }
    // The tolerance a surface file is read with is remembered; reading it again takes the one
    // given without asking, and keeps the clamp answer the job already has.
    environment.askTolerance = [self, ask = std::move(environment.askTolerance)](double& tolerance) {
        // A forced tolerance wins over the dialog: with 0.05 forced, the import gets 0.05 and no
        // question appears. With neither a forced value nor a dialog, the value the runner passed
        // in stands.
        if (self->m_forcedToleranceMm)
            tolerance = *self->m_forcedToleranceMm;
        else if (ask && !ask(tolerance))
            return false;
        // Reached only once a tolerance is settled; a cancelled dialog returned above and leaves
        // the remembered value as it was.
        self->m_dSurfaceToleranceMm = tolerance;
        return true;
    };
    // Unlike askTolerance, which is always set, askClamp stays empty when there is no clamp
    // dialog.
    if (environment.askClamp) {
        environment.askClamp = [self, ask = std::move(environment.askClamp)](int machineId, bool& noShift) {
            // While a tolerance is forced this answers true without touching noShift, so the
            // caller's value stands.
            return self->m_forcedToleranceMm.has_value() || ask(machineId, noShift);
        };
    }
    return std::make_unique<CCalcRunner>(std::move(environment));
}

bool CCarvonaDoc::GetModelBox(TPMBox3D& box) const
{
    // On false the caller's box is left as it was passed in.
    if (m_pTAVFile == nullptr || m_pTAVFile->GetModel() == nullptr)
        return false;
    box = m_pTAVFile->GetModel()->GetDspMinMax();
    return true;
}

void CCarvonaDoc::SetTitle(const std::string& title)
{
    m_strTitle = title;
    // The listener runs on each call, even when the new title equals the old one.
    if (m_titleListener)
        m_titleListener(m_strTitle);
}

// ---- Views ----

void CCarvonaDoc::AddView(CDocumentView* view)
{
    m_views.push_back(view);
}

void CCarvonaDoc::RemoveView(CDocumentView* view)
{
    // Takes out every entry for this view; a view that was never added changes nothing.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CCarvonaDoc::UpdateAllViews(int hint)
{
    // The round runs over a copy because a view may add or remove views, or send further hints,
    // from inside OnUpdate. A view removed during the round still gets the hint, so it must stay
    // alive until the round ends.
    const std::vector<CDocumentView*> views = m_views;
    for (CDocumentView* view : views)
        view->OnUpdate(hint);
}

void CCarvonaDoc::WithViewContext(const std::function<void()>& work)
{
    if (m_contextGuard)
        m_contextGuard(work);
    else
        work();
}

// ---- Workflow state ----

std::int32_t CCarvonaDoc::GetStepIndex() const
{
    // m_nStepIndex starts at 0, yet callers see 1 as long as no job is open.
    return m_pTAVFile == nullptr ? 1 : m_nStepIndex;
}

void CCarvonaDoc::SetStepIndex(std::int32_t index)
{
    // The step is stored here and in the job before the hint goes out, so views that read it back
    // in OnUpdate see the new value.
    m_nStepIndex = index;
    if (m_pTAVFile != nullptr)
        (void)m_pTAVFile->SetFileState(index);
    UpdateAllViews(kHintStepIndex);
}

bool CCarvonaDoc::SelectStepPage(std::int32_t page)
{
    if (page < 0 || page > 4)
        return false;
    // The page number travels in this member. A view answers by writing m_bPageSwitched during the
    // hint, which is read straight afterwards and is not reset here.
    m_nStepPageToSelect = page;
    UpdateAllViews(kHintSelectStepPage);
    return m_bPageSwitched;
}

bool CCarvonaDoc::SetMillingEnv(const CMillingChoice& choice)
{
    if (m_pTAVFile == nullptr)
        return false;
    // Compared before the new choice is stored; afterwards the two would always be equal.
    const bool changed = !(choice == m_MillingChoice);
    m_MillingChoice = choice;
    if (TAVModel* model = m_pTAVFile->GetModel(); model != nullptr)
        model->SetIsSupport(choice.add_support == 1);
    if (TAVMillingEnv* env = m_pTAVFile->GetMilling(); env != nullptr) {
        // Only work_shape 1 gives method 0; other values, including the -1 that ResetForNewModel
        // sets, give method 1.
        env->SetCuttingMethod(choice.work_shape != 1 ? 1 : 0);
        env->EnqSetDetailType(choice.detail_type);
        env->EnqSetShape(choice.shape);
        env->EnqSetCutFace(choice.cut_face);
        env->EnqSetWorkShape(choice.work_shape);
        env->EnqSetDecidede(choice.decided);
        env->EnqSetAddSupport(choice.add_support);
    }
    return changed;
}

bool CCarvonaDoc::ResetForNewModel()
{
    if (m_pTAVFile == nullptr)
        return false;
    m_bModified = true;
    // The panel is asked before any choice, model or process is reset, so a refusal leaves those
    // as they were. The job is already marked modified by then.
    if (!SelectStepPage(0))
        return false;
    SetStepIndex(2);
    // Four of the six choices start over; detail_type and shape keep their values.
    m_MillingChoice.work_shape = -1;
    m_MillingChoice.cut_face = -1;
    m_MillingChoice.decided = 0;
    m_MillingChoice.add_support = 0;

    TAVMillingEnv* env = m_pTAVFile->GetMilling();
    if (env != nullptr)
        env->ChangeModelStatus(true);
    // The support flag and the move are cleared before the display object is built again, so it is
    // built from the reset state.
    if (TAVModel* model = m_pTAVFile->GetModel(); model != nullptr) {
        model->SetIsSupport(false);
        model->SetMoveMatrix(TPMVec3D(0.0, 0.0, 0.0));
        // False only for a model without surfaces, which leaves nothing to draw.
        WithViewContext([&] { (void)model->CreateAISObject(0.0); });
    }
    if (TAVSupport* support = m_pTAVFile->GetSupport(); support != nullptr) {
        support->Init();
        support->SetIsDisplay(false);
    }
    if (TAVWorkModel* work = m_pTAVFile->GetWorkModel(); work != nullptr)
        work->Init();
    if (env != nullptr)
        env->EnqSetAddSupport(0);
    if (TAVProject* project = m_pTAVFile->GetTAVProject(); project != nullptr)
        project->Remove();
    // Sent last, so views refresh from a job that is completely reset.
    UpdateAllViews(kHintJobReset);
    return true;
}

bool CCarvonaDoc::AskClampAgain(const std::function<void()>& letGo)
{
    const CUserSettings* s = settings();
    TAVModel* model = m_pTAVFile != nullptr ? m_pTAVFile->GetModel() : nullptr;
    gui::FileService* files = m_pFiles != nullptr ? m_pFiles : ProgramFileService();
    const auto& ask = jobDialogs().clamp;
    if (s == nullptr || model == nullptr || files == nullptr || !ask)
        return false;
    // A copy, not a reference: the dialog may change the settings, and the comparison below needs
    // the values from before it.
    const CMachineConfig before = s->machine;
    const bool willow = before.IsMachineId9or10();
    if (!willow && !before.IsMachineId11())
        return false;
    bool noShift = false;
    if (!ask(*files, m_pMainWindow, before.machine_id, noShift))
        return false;
    // The settings are fetched again after the dialog instead of going through the earlier
    // pointer, so the new configuration is read even if the settings object was exchanged.
    const CMachineConfig& after = settings()->machine;
    const std::int32_t origin = CCalcRunner::ClampModelOrigin(after, willow, noShift);
    // Three ids decide whether the clamp changed. If table_id goes from 1 to 2 and the origin
    // stays the same, the paths are cleared and the job starts again, but the model is not placed
    // anew.
    const bool clampChanged = after.machine_id != before.machine_id || after.table_id != before.table_id ||
                              after.rotation_id != before.rotation_id;
    const bool originChanged = origin != m_pTAVFile->GetTypeAdjustModelOrigin();
    if (!clampChanged && !originChanged)
        return false;
    // The centred mesh has lost the model's own coordinates; they are read again from its file.
    TAVTriModel ownCoordinates;
    // A trial read into a scratch model. It comes before letGo and before any path is cleared, so
    // an unreadable file leaves the job's paths and the model's placement alone.
    if (originChanged && origin == 1 && !ownCoordinates.ReadModel(model->GetMdlFileName().c_str())) {
        (void)messageBox(42905, gui::MB_OK);
        return false;
    }
    // The last point before the job itself changes: the caller releases what it shows of the stock
    // here, ahead of the reset of the work model.
    if (letGo)
        letGo();
    if (m_pTAVFile->GetTAVProject() != nullptr)
        m_pTAVFile->GetTAVProject()->ClearCLPath();
    if (originChanged) {
        m_pTAVFile->AdjustModelOrigin(origin);
        model->AdjustModelOrigin(static_cast<TAVModelOrigin::IMPORT_MODEL_ORIGIN>(origin));
        if (origin == 1)
            (void)model->LoadTavMdl(model->GetMdlFileName().c_str()); // read just above
        else
            model->TAVInitalSetting();
    }
    // The job takes the new machine before the reset, so views answering the reset hints already
    // find it there.
    ApplySettingsToCore();
    // If the panel refuses here, the paths are already cleared and the new configuration applied,
    // so a false result does not mean that nothing changed.
    if (!ResetForNewModel())
        return false;
    m_bShowRotaryAxis = m_nCurrentStep == 1 && after.HasRotaryUnit();
    UpdateAllViews(kHintFit);
    return true;
}

void CCarvonaDoc::ApplySettingsToCore()
{
    const CUserSettings* s = settings();
    if (m_pTAVFile == nullptr || m_pTAVFile->GetCoreSetting() == nullptr || s == nullptr)
        return;
    TAVCoreSetting& core = *m_pTAVFile->GetCoreSetting();
    const CMachineConfig& m = s->machine;
    core.SetMachineData(m.machine_id, m.spindle_id, m.rotation_id, m.atc_id, m.atc_stock, m.table_id);
    (void)core.SetExpertMode(m.no_clamp, m.no_yz_check, m.no_tool_limit);
    (void)core.SetPathPrecision(s->path_precision);
}

// The result -1 means no question was shown, which differs from a No. With clearOnYes false, a Yes
// is only reported and the caller has to clear the paths.
int CCarvonaDoc::ConfirmClearPaths(TAVProcess* process, bool clearOnYes)
{
    if (m_pTAVFile == nullptr || m_pTAVFile->IsExistCLPaths(process) == 0)
        return -1;
    const int answer = messageBox(32855, gui::MB_YESNO);
    if (clearOnYes && answer == gui::IDYES) {
        if (process != nullptr)
            process->ClearCLPath();
        else if (m_pTAVFile->GetTAVProject() != nullptr)
            m_pTAVFile->GetTAVProject()->ClearCLPath();
    }
    return answer;
}

int CCarvonaDoc::ConfirmClearAllPaths(bool ask)
{
    if (m_pTAVFile == nullptr || m_pTAVFile->IsExistCLPaths(nullptr) == 0)
        return -1;
    int answer = gui::IDYES;
    if (ask) {
        answer = messageBox(32855, gui::MB_YESNO);
        // Any answer but Yes returns before the paths are touched.
        if (answer != gui::IDYES)
            return answer;
    } else {
        (void)messageBox(32855, gui::MB_OK);
    }
    if (m_pTAVFile->GetTAVProject() != nullptr)
        m_pTAVFile->GetTAVProject()->ClearCLPath();
    return answer;
}

// ---- Display ----

void CCarvonaDoc::ShowToolPaths(bool show)
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetTAVProject() == nullptr)
        return;
    TAVProject& project = *m_pTAVFile->GetTAVProject();
    for (std::int32_t i = 0; i < project.GetProcessNumber(); ++i) {
        // Processes without a path keep their display flag, so a path calculated later shows or
        // hides by the flag it already had.
        if (TAVProcess* process = project.GetProcess(i); process != nullptr && hasToolPath(*process))
            process->SetIsDisplay(show);
    }
    UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::ShowModel(bool show)
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetModel() == nullptr)
        return;
    TAVModel& model = *m_pTAVFile->GetModel();
    model.SetIsDisplay(show);
    // The support follows the model only when the model is flagged as having one.
    if (model.IsSupport() && m_pTAVFile->GetSupport() != nullptr)
        m_pTAVFile->GetSupport()->SetIsDisplay(show);
    UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::ShowSimulationResult(bool show)
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetSimModel() == nullptr)
        return;
    m_pTAVFile->GetSimModel()->SetIsDisplay(show);
    UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::ToggleToolPaths()
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetTAVProject() == nullptr)
        return;
    TAVProject& project = *m_pTAVFile->GetTAVProject();
    // One visible path is enough to make the toggle hide them all. With three paths and one shown,
    // the first call hides that one and the next shows all three.
    bool anyShown = false;
    for (std::int32_t i = 0; i < project.GetProcessNumber(); ++i) {
        TAVProcess* process = project.GetProcess(i);
        anyShown = anyShown || (hasToolPath(*process) && process->IsDisplay());
    }
    ShowToolPaths(!anyShown);
}

void CCarvonaDoc::ToggleModel()
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetModel() == nullptr)
        return;
    m_pTAVFile->GetModel()->SetIsDisplay(!m_pTAVFile->GetModel()->IsDisplay());
    UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::ToggleSimulationResult()
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetSimModel() == nullptr)
        return;
    m_pTAVFile->GetSimModel()->SetIsDisplay(!m_pTAVFile->GetSimModel()->IsDisplay());
    UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::SetViewPreset(std::int32_t preset)
{
    m_nViewPreset = preset;
    UpdateAllViews(kHintApplyPreset);
}

std::int32_t CCarvonaDoc::GetViewPreset()
{
    // Views answer this hint by writing m_nViewPreset before UpdateAllViews returns. If none does,
    // the last stored preset is returned.
    UpdateAllViews(kHintReadPreset);
    return m_nViewPreset;
}

void CCarvonaDoc::FitViewWithMargin(double margin)
{
    m_dFitMargin = margin;
    UpdateAllViews(kHintFitWithMargin);
}

void CCarvonaDoc::SetPickMode(std::int32_t mode)
{
    m_nPickMode = mode;
    UpdateAllViews(kHintPickMode);
}

void CCarvonaDoc::SetMouseMode(std::int32_t mode)
{
    m_nMouseMode = mode;
    UpdateAllViews(kHintApplyMouseMode);
}

std::int32_t CCarvonaDoc::GetMouseMode()
{
    UpdateAllViews(kHintReadMouseMode);
    return m_nMouseMode;
}

void CCarvonaDoc::SetCursorKind(std::int32_t kind)
{
    m_nCursorKind = kind;
    UpdateAllViews(kHintCursorKind);
}

void CCarvonaDoc::StoreViewScalePan(float scale, const TPMVec3D& pan)
{
    // Stores without sending a hint, so a view can call it from inside OnUpdate without starting
    // another round.
    m_fViewScale = scale;
    m_vViewPan = pan;
}

void CCarvonaDoc::SaveViewState(const TPMTrsf& modelView)
{
    // Each read hint makes the views write their current value into a member, which is copied
    // right after. A copy taken before its hint would keep an outdated value.
    UpdateAllViews(kHintReadPreset);
    m_nSavedPreset = m_nViewPreset;
    // The view's own transform: the pages hold only the one restored last.
    m_SavedMatrix = m_pView != nullptr ? m_pView->GetViewMatrix() : modelView;
    UpdateAllViews(kHintReadMouseMode);
    m_nSavedMouseMode = m_nMouseMode;
    UpdateAllViews(kHintReadScalePan);
    // Scale and pan get no separate saved copy: RestoreViewState takes them from m_fViewScale and
    // m_vViewPan, so a StoreViewScalePan call in between changes what is restored.
    m_fApplyScale = m_fViewScale;
    m_bViewStateSaved = true;
}

void CCarvonaDoc::RestoreViewState(bool redrawBackground)
{
    // A saved state can be given back once; a second call does nothing until SaveViewState has run
    // again.
    if (!m_bViewStateSaved)
        return;
    // The preset first (it fits), then the exact transform, then scale and pan, then the mode.
    m_nViewPreset = m_nSavedPreset;
    UpdateAllViews(kHintApplyPreset);
    m_ApplyMatrix = m_SavedMatrix;
    UpdateAllViews(kHintApplyMatrix);
    UpdateAllViews(kHintApplyMouseMode);
    m_fApplyScale = m_fViewScale;
    m_vApplyPan = m_vViewPan;
    UpdateAllViews(kHintApplyScalePan);
    m_nMouseMode = m_nSavedMouseMode;
    UpdateAllViews(kHintApplyMouseMode);
    if (redrawBackground)
        UpdateAllViews(kHintRenderNow);
    m_bViewStateSaved = false;
}

void CCarvonaDoc::PostViewMouseEvent(int event, const TPMVec3D& world, const QPoint& window)
{
    // The points are stored for any event, but only the three mouse hints are passed on: 202
    // reaches the views, while 204 just updates the points.
    m_vEventPoint = world;
    m_EventWindowPoint = window;
    if (event == kHintViewButtonDown || event == kHintViewMouseMove || event == kHintViewButtonUp)
        UpdateAllViews(event);
}

void CCarvonaDoc::GetRotaryAxisLine(TPMPntsLine& line) const
{
    // Cleared first, so a machine without a rotary unit yields an empty line and not the caller's
    // old points.
    line.Clear();
    const CUserSettings* s = settings();
    if (s == nullptr || !s->machine.HasRotaryUnit())
        return;
    double stroke[3] = {};
    s->GetStroke(stroke);
    // The axis is centred on the origin and uses only the X stroke: a stroke of 200 gives a line
    // from -100 to 100, with Y and Z at 0.
    line.AddPoint(TPMVec3D(-stroke[0] / 2.0, 0.0, 0.0));
    line.AddPoint(TPMVec3D(stroke[0] / 2.0, 0.0, 0.0));
}

void CCarvonaDoc::SetViewScale(float scale)
{
    if (m_pTAVFile != nullptr)
        m_pTAVFile->SetViewScale(scale);
}

// ---- Commands ----

void CCarvonaDoc::OnCutPreview()
{
    // The active page can refuse by setting m_bCommitOk to false while it handles this hint. The
    // flag is put back to true below, so a refusal blocks this attempt and not the next one.
    UpdateAllViews(kHintCommitPage);
    if (!m_bCommitOk) {
        m_bCommitOk = true;
        return;
    }
    UpdateAllViews(kHintStartPreview);
}

void CCarvonaDoc::OnEditMagazine()
{
    // Held as a copy, so the function stays alive while its dialog is open even if SetJobDialogs
    // replaces the set meanwhile. The facing and hole commands do the same.
    const auto magazine = jobDialogs().magazine;
    if (!magazine)
        return;
    magazine();
    // The predicted time is dropped before the refresh, so the page does not pick up the old
    // figure again.
    ForgetPredictedTime();
    UpdateAllViews(kHintRefreshActivePage);
}

void CCarvonaDoc::ForgetPredictedTime()
{
    if (m_pTAVFile != nullptr && m_pTAVFile->GetTAVProject() != nullptr)
        m_pTAVFile->GetTAVProject()->ResetTotalTime();
}

void CCarvonaDoc::OnCutFace()
{
    if (const auto cutFace = jobDialogs().cutFace)
        cutFace(*this);
}

void CCarvonaDoc::OnMakeHole()
{
    if (const auto makeHole = jobDialogs().makeHole)
        makeHole(*this, m_pMainWindow);
}

void CCarvonaDoc::OnCut()
{
    // The same commit exchange as in OnCutPreview: the cut starts only if no page refused.
    UpdateAllViews(kHintCommitPage);
    if (!m_bCommitOk) {
        m_bCommitOk = true;
        return;
    }
    UpdateAllViews(kHintStartCut);
}

bool CCarvonaDoc::IsDocumentCommand(int id)
{
    // Every id listed here has its case in IsCommandEnabled. An id added to this list alone would
    // reach the default there and stay disabled.
    static constexpr int kCommands[] = {57601, 57603, 57604, 32784, 32786, 32788, 32790, 32821, 32822, 32823,
                                        32794, 32856, 32796, 32792, 32862, 32861, 32863, 32832, 32842, 32864,
                                        32865, 32843, 32845, 32847, 32849, 32851, 32870, 32852, 32853};
    return std::find(std::begin(kCommands), std::end(kCommands), id) != std::end(kCommands);
}

bool CCarvonaDoc::IsCommandEnabled(int id, bool* checked) const
{
    bool check = false;
    const bool job = m_pTAVFile != nullptr;
    const bool pagePick = isPagePick(m_nPickMode);
    // Without a view both values are -1, which matches none of the modes and types compared below,
    // so those commands show no check mark.
    const int viewMode = m_pView != nullptr ? m_pView->GetManipulationMode() : -1;
    const int viewType = m_pView != nullptr ? m_pView->GetViewType() : -1;
    bool enabled = false;
    switch (id) {
    case 57601:
        enabled = m_nPickMode == 0;
        break;
    case 57603:
    case 57604:
        enabled = job && m_nStepIndex > 1;
        break;
    case 32784:
    case 32786:
        enabled = job;
        // With a view, exactly one of the pair is checked: when it is shaded, 32786 compares true
        // with true and 32784 compares true with false.
        check = m_pView != nullptr && m_pView->IsShaded() == (id == 32786);
        break;
    case 32788:
        enabled = job;
        break;
    case 32790:
        enabled = !pagePick && job;
        break;
    case 32821:
        enabled = !pagePick && job;
        check = !pagePick && viewMode == 1;
        break;
    case 32822:
    case 32823: {
        // Unlike 32821, these two can stay usable while a page picks: in pick mode 2 with
        // m_bPanZoomInPick set, off is false and an open job enables them.
        const bool off = pagePick && !m_bPanZoomInPick;
        enabled = !off && job;
        check = !off && viewMode == (id == 32822 ? 3 : 4);
        break;
    }
    case 32794:
    case 32856:
    case 32796:
    case 32792: {
        // Maps the four ids to view types 0 to 3. No job is needed for these; only a page pick
        // disables them.
        const int type = id == 32794 ? 0 : id == 32856 ? 1 : id == 32796 ? 2 : 3;
        enabled = !pagePick;
        check = !pagePick && viewType == type;
        break;
    }
    case 32862: {
        const TAVProject* project = job ? m_pTAVFile->GetTAVProject() : nullptr;
        for (std::int32_t i = 0; project != nullptr && i < project->GetProcessNumber(); ++i) {
            TAVProcess* process = project->GetProcess(i);
            if (hasToolPath(*process)) {
                enabled = true;
                // The mark uses the same any-shown rule as ToggleToolPaths, so it is set exactly
                // when that toggle would hide the paths.
                check = check || process->IsDisplay();
            }
        }
        break;
    }
    case 32861:
        enabled = job && m_pTAVFile->GetModel() != nullptr;
        check = enabled && m_pTAVFile->GetModel()->IsDisplay();
        break;
    case 32863:
        enabled = job && m_pTAVFile->GetSimModel() != nullptr;
        check = enabled && m_pTAVFile->GetSimModel()->IsDisplay();
        break;
    case 32832:
        enabled = job && m_nStepIndex >= 4;
        break;
    case 32843:
    case 32845:
    case 32847:
    case 32849:
    case 32851:
        enabled = true;
        break;
    case 32842: {
        enabled = job && m_nStepIndex >= 4;
        const CUserSettings* s = settings();
        // The tools matter only on a machine with an ATC; otherwise the step alone decides.
        if (enabled && s != nullptr && s->machine.HasATC()) {
            CUsedToolList used;
            BuildUsedToolList(used, *m_pTAVFile, s->AtcStock());
            // One tool without a stock number disables the command: stock numbers 1, 0, 3 fail. An
            // empty list passes, because all_of is true for an empty range.
            enabled = std::all_of(used.rows.begin(), used.rows.end(),
                                  [](const CUsedToolInfo& row) { return row.stock_no != 0; });
        }
        break;
    }
    case 32870: {
        const CUserSettings* s = settings();
        enabled = s != nullptr && s->AtcStock().num_stock >= 1;
        break;
    }
    case 32864:
    case 32865:
        enabled = m_nPickMode == 7;
        break;
    case 32852:
        // Facing needs no job, but a cylinder turned by the rotary unit has no top to face.
        enabled = m_MillingChoice.work_shape != 0;
        break;
    case 32853: {
        const CUserSettings* s = settings();
        const TAVWorkModel* stock = job ? m_pTAVFile->GetWorkModel() : nullptr;
        // A missing job or stock becomes a zero size, which fails the tests below just like a
        // stock with one flat side, such as 100 x 100 x 0.
        const TPMVec3D size = stock != nullptr ? stock->GetWorkSize() : TPMVec3D(0, 0, 0);
        enabled = (s == nullptr || !s->machine.HasRotaryUnit()) && size.x > 0.0 && size.y > 0.0 && size.z > 0.0;
        break;
    }
    default:
        // Commands whose dialogs are not built yet stay disabled.
        enabled = false;
        break;
    }
    if (checked != nullptr)
        *checked = check;
    return enabled;
}

void CCarvonaDoc::CloseJob()
{
    m_MillingChoice = kNoChoices;
    // Runs while the job still exists, so step 1 is also written into it and views get the step
    // hint before the job goes.
    SetStepIndex(1);
    m_bModified = false;
    // The job is destroyed with the view's GL context current, since GL objects can only be
    // deleted while their context is.
    WithViewContext([&] { m_pTAVFile.reset(); });
    (void)SelectStepPage(0);
    UpdateAllViews(kHintJobReset);
    UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::DeleteJobFile()
{
    // Frees the job object in memory and deletes nothing on disk. Unlike CloseJob it keeps the
    // step, the choices and the modified flag, and sends no hint, so refreshing the views is left
    // to the caller.
    WithViewContext([&] { m_pTAVFile.reset(); });
}
