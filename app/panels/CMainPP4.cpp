// The "4th" page: preview, estimated time and the hints.
#include "app/panels/CMainPP4.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/output/TAVReCalcSettingDialog.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CMainPP3.h"
#include "app/panels/CPanelSet.h"
#include "app/document/PanelServices.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCalcRunner.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "math/TPMCLPath.h"
#include "platform/CNumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int kIdsPreview = 42877;
constexpr int kIdsShowModel = 42878;
constexpr int kIdsNoThinnerTool = 42996;
constexpr std::int32_t kCutModeDrill = 2;
constexpr std::int32_t kCutModeFinish = 1;
constexpr std::int32_t kCutDepthToBottom = 2;
constexpr std::int32_t kToolStraight = 0;
constexpr std::int32_t kToolBall = 1;
/// A thinner tool is thinner by at least this much (mm).
constexpr double kThinnerByMm = 0.001;
// Starting value of a minimum search: the first real tool diameter replaces it through std::min.
constexpr double kNoDiameterMm = 9.999e9;
constexpr const char* kNoEstimate = "--.-";
/// Below this an estimate would read 0.0 at one decimal: it is shown in hundredths of an hour,
/// and never below the least.
constexpr double kTenthShownHours = 0.05;
constexpr double kLeastShownHours = 0.01;

// A missing path and an empty one count alike, so a process whose path was cleared adds nothing to
// the estimate.
bool hasPath(TAVProcess& process)
{
    const TPMCLPath* path = process.GetCLPath();
    return path != nullptr && !path->IsEmpty();
}

bool isDrilling(const TAVProcess& process)
{
    return static_cast<std::int32_t>(process.GetCutMode()) == kCutModeDrill;
}

/// The job's output processes in project order.
std::vector<TAVProcess*> outputProcesses(TAVFile* job)
{
    // A null job or project gives an empty list, because the loop condition tests the project
    // before asking it for its count. The vector holds plain pointers into the project, so callers
    // use them at once and never delete them.
    std::vector<TAVProcess*> out;
    TAVProject* project = job != nullptr ? job->GetTAVProject() : nullptr;
    for (std::int32_t i = 0; project != nullptr && i < project->GetProcessNumber(); ++i) {
        TAVProcess* process = project->GetProcess(i);
        if (process != nullptr && process->GetOutPutFlag())
            out.push_back(process);
    }
    return out;
}

CMillingChoice jobChoice(const CCarvonaDoc* document)
{
    // Without a document the caller gets a default-constructed choice, so it needs no null check
    // of its own.
    CMillingChoice choice;
    if (document != nullptr)
        document->GetMillingChoice(choice);
    return choice;
}

} // namespace

// ---- The grooves-and-holes hint ----

TAVFile* CMyLink::job() const
{
    // m_pPanelSet stays null until CMainPP4::OnInitDialog hands it over; before that there is no
    // job, and a click goes straight to the help topic.
    CCarvonaDoc* document = m_pPanelSet != nullptr ? m_pPanelSet->GetDocument() : nullptr;
    return document != nullptr ? document->GetTAVFile() : nullptr;
}

void CMyLink::openHelp()
{
    // The base class opens the help on a mouse release, so one is made up here. The call must stay
    // qualified: an unqualified one would reach this class's override, which calls OnClicked,
    // which can call openHelp again without end.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0.0, 0.0), QPointF(0.0, 0.0), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    CStaticLink::mouseReleaseEvent(&release);
}

void CMyLink::mouseReleaseEvent(QMouseEvent* event)
{
    (void)event;
    OnClicked();
}

// Runs a chain of steps in which each depends on the one before: the user's consent, thinner
// tools, new paths on the "3rd" page, then the preview on the "4th". A step that cannot go on
// falls back to the help topic, so the click still gives an answer. Only a dialog left without
// asking for details ends with nothing.
void CMyLink::OnClicked()
{
    TAVFile* file = job();
    // IsCreateSimModel() is true while the simulation still has to be computed; StartPreview tests
    // the same flag before running it.
    if (file == nullptr || file->IsCreateSimModel()) {
        openHelp();
        return;
    }
    // A job that only drills has nothing to recalculate, since the replacement below passes over
    // drilling processes.
    bool milling = false;
    for (TAVProcess* process : outputProcesses(file))
        milling = milling || !isDrilling(*process);
    if (!milling) {
        openHelp();
        return;
    }
    TAVReCalcSettingDialog dialog(window());
    ProgramHost* app = CurrentProgram();
    // Without a program host or its file service the dialog cannot be run, which counts as
    // cancelled.
    const int answer =
        app != nullptr && app->Files() != nullptr ? app->Files()->runModal(dialog) : static_cast<int>(gui::IDCANCEL);
    if (answer != gui::IDOK) {
        if (dialog.WantsDetails())
            openHelp();
        return;
    }
    if (!ReplaceWithSmallerTools()) {
        openHelp();
        return;
    }
    CCarvonaDoc* document = m_pPanelSet->GetDocument();
    document->SetStepIndex(3);
    if (!m_pPanelSet->SetActive("3rd")) {
        openHelp();
        return;
    }
    auto* third = dynamic_cast<CMainPP3*>(m_pPanelSet->GetPage("3rd"));
    // The order of the tests matters: the path state is read only after CreateCuttingData has run.
    // The replacement cleared the milling paths, so anything short of kPathAll would leave the
    // preview with an incomplete job.
    if (third == nullptr || !third->CreateCuttingData() || third->GetPathState() != CMainPP3::kPathAll) {
        openHelp();
        return;
    }
    if (!m_pPanelSet->SetActive("4th")) {
        openHelp();
        return;
    }
    // The preview starts after the page switch because OnSetActive sets m_bPreview back to false
    // and restores the button text; started earlier, its state would be lost.
    if (auto* fourth = dynamic_cast<CMainPP4*>(m_pPanelSet->GetActivePage()))
        fourth->StartPreview();
}

// Works in two passes. The first collects the milling processes and their smallest diameter
// without touching the job; the second changes them one by one.
bool CMyLink::ReplaceWithSmallerTools()
{
    TAVFile* file = job();
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (file == nullptr || db == nullptr || file->GetMilling() == nullptr)
        return false;
    std::vector<TAVProcess*> milling;
    double thinnest = kNoDiameterMm;
    for (TAVProcess* process : outputProcesses(file)) {
        if (isDrilling(*process))
            continue;
        milling.push_back(process);
        thinnest = std::min(thinnest, process->GetToolDia());
    }
    TAVdbToolInfo found;
    // This check comes before any change, so a job that ends with the message is left as it was.
    // With tools of 6 and 3 mm in use, the search asks for one of at most 2.999 mm; if there is
    // none, the 6 mm process is not changed either. The type -1 states no preference.
    if (!FindSmallerTool(thinnest, found, -1)) {
        (void)BusyMessageBox(kIdsNoThinnerTool, gui::MB_ICONWARNING);
        return false;
    }
    const CMillingChoice choice = jobChoice(m_pPanelSet->GetDocument());
    const platform::Guid material = file->GetMilling()->GetCuttingMaterial();
    for (TAVProcess* process : milling) {
        // Each process is searched with its own diameter, so a roughing tool is not pushed down to
        // the size of the finest one. Every diameter here is at least `thinnest`, so the tool
        // found above is thin enough for all of them.
        if (!FindSmallerTool(process->GetToolDia(), found, static_cast<std::int32_t>(process->GetToolType())))
            return false;
        const std::int32_t cutMode = static_cast<std::int32_t>(process->GetCutMode());
        // The flag is 1 only for a finishing process in a job whose detail_type is 1; every other
        // combination looks up the ordinary conditions.
        const std::int32_t quickFinish = cutMode == kCutModeFinish && choice.detail_type == 1 ? 1 : 0;
        CTAVdbCuttingDB::ConditionValue value;
        // Tool and conditions change together: when the database has no conditions for the new
        // tool, the process keeps its old tool along with its old feed, spindle and pitches.
        if (db->GetProcessCondition(cutMode, material, found.m_uuid, value, quickFinish)) {
            process->SetToolInfo(found);
            std::string toolMaterial;
            if (GetToolMaterialText(found.m_nMaterial, toolMaterial))
                process->SetToolMaterial(toolMaterial);
            process->SetCutFeed(value.m_lfFeed);
            process->SetSpindle(value.m_nRev);
            process->SetZPitch(value.m_lfStepDown);
            process->SetXYPitch(value.m_lfStepOver);
            process->SetMargin(value.m_lfAllowance);
            // Regions cut to the bottom end where the new tool's corner reaches the floor.
            for (std::int32_t r = 0; r < process->GetRegionCount(); ++r) {
                // A rounded tip leaves material at the foot of a wall unless it goes deeper by its
                // radius: a tip radius of 0.5 gives an end height of -0.5, a sharp corner gives 0.
                if (static_cast<std::int32_t>(process->GetCutDepth(r)) == kCutDepthToBottom)
                    process->SetEndHeight(-found.m_lfTipRadius, r);
            }
        }
        // Stands outside the condition lookup, so each process reached here loses its path and is
        // calculated again, even one that kept its tool.
        process->ClearCLPath();
    }
    return true;
}

// Filters the enabled tools in up to three rounds, from the most suitable type to any type.
// `found` is written only on success, so a caller's earlier value survives a failed search.
bool CMyLink::FindSmallerTool(double diameterMm, TAVdbToolInfo& found, std::int32_t preferredType)
{
    TAVFile* file = job();
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    const CMachineConfig* machine = panels::configuredMachine();
    if (file == nullptr || db == nullptr || file->GetMilling() == nullptr)
        return false;
    std::vector<TAVdbToolInfo> tools;
    // Without a configured machine the tool limit is passed as 0.0.
    if (!db->EnableToolList(file->GetMilling()->GetCuttingMaterial(), tools,
                            machine != nullptr ? machine->GetToolLimit() : 0.0))
        return false;
    const CMillingChoice choice = jobChoice(m_pPanelSet != nullptr ? m_pPanelSet->GetDocument() : nullptr);
    const std::int32_t keyType = choice.shape == 1 ? kToolBall : kToolStraight;
    // The largest thin enough tool of `type` (any type for -2); the earlier of equal ones.
    auto largest = [&](std::int32_t type) -> const TAVdbToolInfo* {
        const TAVdbToolInfo* best = nullptr;
        for (const TAVdbToolInfo& tool : tools) {
            // For a diameter of 3.0 the bound is 2.999: a 2.9 mm tool qualifies, while 2.9995 and
            // 3.0 do not. The margin keeps a tool of nominally equal size from passing as thinner
            // through rounding.
            if (tool.m_lfDiameter > diameterMm - kThinnerByMm || (type != -2 && tool.m_nType != type))
                continue;
            if (best == nullptr || tool.m_lfDiameter > best->m_lfDiameter)
                best = &tool;
        }
        return best;
    };
    const TAVdbToolInfo* best = largest(keyType);
    if (best == nullptr && preferredType >= 0)
        best = largest(preferredType);
    if (best == nullptr)
        best = largest(-2);
    if (best == nullptr)
        return false;
    // `best` points into the local list, so the tool is copied out before the list is destroyed.
    found = *best;
    return true;
}

// ---- The page ----

CMainPP4::CMainPP4(QWidget* parent) :
    CPanelPage(parent, /*stepButtons=*/true), m_pPreview(new QPushButton("切削プレビュー", this)),
    m_pTime(new QLabel(kNoEstimate, this)), m_pGrooves(new CMyLink(this))
{
    gui::setControlId(m_pPreview, kIdPreview);
    gui::setControlId(m_pTime, kIdTime);
    m_pTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* intro = new QLabel("切削データを作ったあと、切削機を動かすまえにできあがりを確認します。", this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);
    Body()->addWidget(m_pPreview);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel("切削時間の予想", this));
    timeRow->addStretch(1);
    timeRow->addWidget(m_pTime);
    timeRow->addWidget(new QLabel("h", this));
    Body()->addLayout(timeRow);
    for (const char* text : {"できあがりが予想に反したときには[やりたいことを決める]の設定を変えて、切削データを再生成"
                             "してみてください。",
                             "改善されないときには、次のヒントを参照してください。"}) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        Body()->addWidget(label);
    }
    const std::pair<int, const char*> hints[] = {
        {kIdHintBottom, "・底まで削れていない"},
        {kIdHintGrooves, "・溝や穴が削れていない"},
        {kIdHintCorners, "・角が削り残る"},
        {kIdHintOverhang, "・突起の下が削れていない "},
    };
    for (const auto& [id, text] : hints) {
        // The grooves hint already exists from the initializer list, because the page needs it as
        // a CMyLink later; the other hints are plain links made here.
        CStaticLink* link = id == kIdHintGrooves ? m_pGrooves : new CStaticLink(this);
        link->setText(text);
        link->setMinimumHeight(18);
        // OnInitDialog finds the links again by these ids.
        gui::setControlId(link, id);
        Body()->addWidget(link);
    }
    connect(m_pPreview, &QPushButton::clicked, this, &CMainPP4::OnBnClickedPreview);
}

// The hint ids must stay consecutive and in the order of the help topics, because the loop derives
// one from the other: 1047 gives 1003 + (1047 - 1046) = 1004.
bool CMainPP4::OnInitDialog()
{
    (void)CPanelPage::OnInitDialog();
    // Help topics 1003 to 1006, one per hint.
    for (int id = kIdHintBottom; id <= kIdHintOverhang; ++id)
        gui::control<CStaticLink>(this, id)->m_nHelpTopic = 1003 + (id - kIdHintBottom);
    m_pGrooves->m_pPanelSet = m_pPanelSet;
    m_bPreview = false;
    return true;
}

void CMainPP4::UpdatePage(bool reset)
{
    (void)reset;
    m_bPreview = false;
}

std::string CMainPP4::FormatEstimatedHours(double hours)
{
    // A job of a few minutes would read 0.0 hours, as if it took no time.
    if (hours > 0.0 && hours < kTenthShownHours)
        return platform::formatC("%7.2lf", std::max(hours, kLeastShownHours));
    // From 0.05 hours up one decimal is enough: 1.26 reads 1.3. Below that, 0.03 reads 0.03 and
    // 0.004 is raised to 0.01. The width of 7 pads with blanks on the left.
    return platform::formatC("%7.1lf", hours);
}

double CMainPP4::EstimatedMinutes()
{
    TAVFile* file = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    const CMachineConfig machine = panels::configuredMachineCopy();
    // Any machine name containing this text takes the predictor instead of the sum over the
    // processes. The division drops the rest: 150 gives 2 minutes, and 59 gives 0, which
    // ShowEstimate shows as no estimate.
    if (machine.machine_name.find("Cedar") != std::string::npos) {
        // Whole minutes, cut toward zero: a failed prediction (-1) gives none.
        return static_cast<double>(PredictCuttingTime() / 60);
    }
    // The machine's highest feed is handed to each process for its own time calculation.
    const float feed = static_cast<float>(machine.max_feed);
    double minutes = 0.0;
    for (TAVProcess* process : outputProcesses(file)) {
        if (hasPath(*process))
            minutes += process->CalcCuttingTime(feed);
    }
    return minutes;
}

bool CMainPP4::OnSetActive()
{
    if (m_pDocument != nullptr)
        m_pDocument->m_nCurrentStep = 4;
    m_bPreview = false;
    m_pPreview->setText(LoadQString(kIdsPreview));
    ShowEstimate();
    return CPanelPage::OnSetActive();
}

void CMainPP4::ShowEstimate()
{
    TAVFile* file = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    if (file == nullptr || file->GetTAVProject() == nullptr)
        return;
    // Minutes become hours here: 90 minutes read 1.5, and a single minute (0.0167 hours) reads
    // 0.02.
    const double hours = EstimatedMinutes() / 60.0;
    // EXACT: only a job without any time shows no estimate.
    m_pTime->setText(hours == 0.0 ? QString(kNoEstimate) : QString::fromStdString(FormatEstimatedHours(hours)));
}

bool CMainPP4::OnKillActive()
{
    if (m_pDocument != nullptr) {
        // Brings the model back on leaving, so the other pages do not open on the simulated stock.
        m_pDocument->ShowSimulationResult(false);
        m_pDocument->ShowModel(true);
    }
    setPreviewText();
    return CPanelPage::OnKillActive();
}

void CMainPP4::setPreviewText()
{
    // The text names what the next click will do, not what is shown now, so m_bPreview must be set
    // before this is called.
    m_pPreview->setText(LoadQString(m_bPreview ? kIdsShowModel : kIdsPreview));
}

void CMainPP4::StartPreview()
{
    TAVFile* file = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    if (file == nullptr)
        return;
    // The button stays disabled while a simulation may be running, so that it cannot be started a
    // second time.
    m_pPreview->setEnabled(false);
    // Only an outdated simulation is computed, and only then is the document marked as modified;
    // an existing result is just made visible in place of the model.
    if (file->IsCreateSimModel()) {
        if (std::unique_ptr<CCalcRunner> runner = m_pDocument->MakeCalcRunner()) {
            (void)runner->RunSimulation(*file, *m_pDocument);
            runner->ShowLastError();
        }
        m_pDocument->SetModifiedFlag();
    } else {
        m_pDocument->ShowSimulationResult(true);
        m_pDocument->ShowModel(false);
    }
    m_bPreview = true;
    m_pPreview->setEnabled(true);
    setPreviewText();
    m_pDocument->RedrawViews();
}

void CMainPP4::OnBnClickedPreview()
{
    // The flag is flipped first and then picks the branch. Switching off only hides the simulated
    // stock, so a later click can show it again without computing while it is still current.
    m_bPreview = !m_bPreview;
    if (m_bPreview) {
        StartPreview();
        return;
    }
    if (m_pDocument != nullptr) {
        m_pDocument->ShowSimulationResult(false);
        m_pDocument->ShowModel(true);
    }
    setPreviewText();
}
