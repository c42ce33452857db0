// Facing and pin-hole drilling as operations of their own.
#include "app/output/QuickOperations.h"

#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/machines/CVLRMachine.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/output/CTAVCutFaceDlg1.h"
#include "app/output/PostCommandFile.h"
#include "app/document/CProcessBuilder.h"
#include "app/document/PanelServices.h"
#include "app/document/CAtcStock.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCalcRunner.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/output/PanelHandOver.h"
#include "app/output/SpoolFileToPrinter.h"
#include "app/resources/StringTable.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include "platform/CNumber.h"

#include <filesystem>

namespace {

constexpr int kIdsFacingTitle = 43064;
constexpr int kIdsDrillingTitle = 43065;
constexpr int kIdsDrillingName = 149;
constexpr int kIdsDrillingFile = 150;
constexpr int kSurfaceJob = 3;
constexpr int kHoleJob = 4;
constexpr int kDrillingProcess = 2;

QuickPathTool pathTool(const TAVdbToolInfo& tool)
{
    QuickPathTool out;
    out.type = tool.m_nType;
    out.diameter = tool.m_lfDiameter;
    out.cornerRadius = tool.m_lfTipRadius;
    out.tipWidth = tool.m_lfTipWidth;
    out.tipAngle = tool.m_lfTipAngle;
    return out;
}

QuickPathCondition pathCondition(const CTAVdbCondition::ConditionValue& value)
{
    return QuickPathCondition{value.m_lfFeed, value.m_nRev, value.m_lfStepDown, value.m_lfStepOver};
}

bool rotaryUnit()
{
    const CMachineConfig* machine = panels::configuredMachine();
    return machine != nullptr && machine->HasRotaryUnit();
}

constexpr int kIdsFileWritten = 43192;
constexpr int kIdsChooseOutputFolder = 43193;

/// A command file written for the user rather than sent: where it went.
void sayWritten(const std::string& path)
{
    (void)BusyMessageBox(QString::fromStdString(platform::formatC(LoadString(kIdsFileWritten).c_str(), path.c_str())),
                         gui::MB_OK | gui::MB_ICONINFORMATION);
}

} // namespace

// ---- Posting and sending ----

std::string QuickCommandFilePath(CCarvonaDoc* document, const std::string& fileName)
{
    if (const TAVFile* job = document != nullptr ? document->GetTAVFile() : nullptr)
        return job->GetFullFileName(fileName);
    std::string folder;
    if (!GetUserDataFolder(folder))
        return {};
    return (std::filesystem::path(folder) / fileName).string();
}

bool PostAndSendQuickPath(CCarvonaDoc* document, const QuickOutput& output)
{
    CUserSettings* settings = panels::appSettings();
    const std::string file = QuickCommandFilePath(document, output.fileName);
    if (settings == nullptr || file.empty() || output.path == nullptr)
        return false;
    const CMachineConfig machine = settings->machine;
    const std::string title = LoadString(output.titleId);
    CAtcStock magazine;
    const std::int32_t slot = settings->GetAtcStock(magazine) ? magazine.FindTool(output.tool.m_uuid) : 0;
    const auto post = [&] {
        return PostCommandFileOrReport(output.path, file, title, *settings, slot, /*returnTool=*/slot > 0, output.shift,
                                       /*rotaryUnit=*/false);
    };
    ProgramHost* app = CurrentProgram();
    gui::FileService* files = app != nullptr ? app->Files() : nullptr;
    const bool cedar = machine.machine_name.find("Cedar") != std::string::npos;

    if (output.outputToFile) {
        QString target = QString::fromStdString(title + ".prn");
        if (files == nullptr || !files->chooseSaveFile(nullptr, QString(), "prn (*.prn)", target))
            return false;
        if (!post())
            return false;
        if (cedar) {
            (void)CVLRMachine::AddJobNameHeader(file, nullptr, output.jobKind);
            int seconds = 0;
            (void)CVLRMachine::PredictCuttingTime(file, seconds);
        }
        if (!CopyCommandFile(file, target.toStdString()))
            return false;
        sayWritten(target.toStdString());
        return true;
    }
    if (settings->IsFileOutput(-1)) {
        if (!post())
            return false;
        std::string folder;
        if (!BrowseForFolder(output.folderOwner, LoadString(kIdsChooseOutputFolder), folder))
            return true;
        if (!CopyFileToFolder(file, folder))
            return false;
        sayWritten((std::filesystem::path(folder) / std::filesystem::path(file).filename()).string());
        return true;
    }

    const std::unique_ptr<CVLRMachine> facade = CVLRMachine::Create();
    if (!post())
        return false;
    switch (RouteOfModel(machine.machine_name)) {
    case CommandRoute::Panel: {
        const PanelMachine panel = PanelMachineOf(machine.machine_name, machine.output);
        return SendFileToPanel(document != nullptr ? document->GetMainWindow() : nullptr, file, title, /*reset=*/true,
                               /*warn=*/false, &panel) == 1;
    }
    case CommandRoute::Printer:
        return SpoolFileToPrinter(machine.output, file);
    case CommandRoute::Cedar:
        (void)CVLRMachine::AddJobNameHeader(file, nullptr, output.jobKind);
        return facade->OutputFileDirect(file);
    case CommandRoute::Driver:
        break;
    }
    output.path->SetFastFeed(static_cast<float>(machine.max_feed));
    const int minutes = static_cast<int>(output.path->GetCuttingTime());
    return facade->OutputFile(file, output.progressParent, title, output.tool.m_strName, slot, 1, 1, minutes);
}

// ---- Facing ----

CCutFaceOperation::CCutFaceOperation(CCarvonaDoc* document) : m_pDocument(document)
{
    DisableDropOpen();
}

CCutFaceOperation::~CCutFaceOperation()
{
    m_pPath.reset();
    EnableDropOpen();
}

bool CCutFaceOperation::Run()
{
    if (!AskParameters())
        return true;
    BuildPath();
    if (!AskStart())
        return true;
    PostAndSend();
    return true;
}

bool CCutFaceOperation::AskParameters()
{
    CTAVCutFaceDlg1 dialog(m_pDocument);
    if (dialog.DoModal() != gui::IDOK)
        return false;
    m_nDirection = dialog.m_nDirection;
    m_nSpindle = dialog.m_condition.m_nRev;
    m_dFeed = dialog.m_condition.m_lfFeed;
    m_dStepOver = dialog.m_condition.m_lfStepOver;
    m_dStepDown = dialog.m_condition.m_lfStepDown;
    m_dSizeX = dialog.m_dSizeX;
    m_dSizeY = dialog.m_dSizeY;
    m_dDepth = dialog.m_dDepth;
    m_tool = dialog.m_choice.m_tool;
    return true;
}

void CCutFaceOperation::BuildPath()
{
    CCutFacePath builder;
    builder.tool = pathTool(m_tool);
    builder.cond = QuickPathCondition{m_dFeed, m_nSpindle, m_dStepDown, m_dStepOver};
    builder.direction = m_nDirection;
    builder.sizeX = m_dSizeX;
    builder.sizeY = m_dSizeY;
    builder.depth = m_dDepth;
    builder.rotaryUnit = rotaryUnit();
    m_pPath = builder.BuildPath();
}

bool CCutFaceOperation::AskStart()
{
    CTAVCutFaceDlg2 dialog;
    dialog.m_tool = m_tool;
    if (dialog.DoModal() != gui::IDOK)
        return false;
    m_bOutputToFile = dialog.m_bOutputToFile;
    m_nOriginMode = dialog.m_nOriginMode;
    return true;
}

void CCutFaceOperation::PostAndSend()
{
    QuickOutput output;
    output.path = m_pPath.get();
    output.fileName = m_strFileName;
    output.titleId = kIdsFacingTitle;
    output.jobKind = kSurfaceJob;
    output.shift = m_nOriginMode == 0 ? TPMVec3D(-m_dSizeX / 2, -m_dSizeY / 2, 0) : TPMVec3D(0, 0, 0);
    output.tool = m_tool;
    output.outputToFile = m_bOutputToFile;
    output.progressParent = m_pDocument != nullptr ? m_pDocument->GetMainWindow() : nullptr;
    (void)PostAndSendQuickPath(m_pDocument, output);
}

// ---- Pin holes ----

CMakeHoleOperation::CMakeHoleOperation(CCarvonaDoc* document, QWidget* parent) :
    m_holeDialog(document), m_pDocument(document), m_pParent(parent)
{
    DisableDropOpen();
}

CMakeHoleOperation::~CMakeHoleOperation()
{
    m_pPath.reset();
    EnableDropOpen();
}

bool CMakeHoleOperation::Run(bool fromWizard, int wizardOrigin)
{
    m_bFromWizard = fromWizard;
    m_nStartOrigin = wizardOrigin == 0 || wizardOrigin == 1 ? 0 : 1;
    if (m_holeDialog.DoModal() != gui::IDOK)
        return true;
    const bool drill = m_holeDialog.m_choice.m_tool.m_nType == CTAVMakeHoleDlg::kDrill;
    if (!(drill ? BuildFixedCyclePath() : BuildHelicalPath()) || m_pPath == nullptr || m_pPath->IsEmpty())
        return false;
    if (!AskStart())
        return true;
    return PostAndSend();
}

CMakeHolePath CMakeHoleOperation::holePath() const
{
    CMakeHolePath holes;
    holes.tool = pathTool(m_holeDialog.m_choice.m_tool);
    holes.cond = pathCondition(m_holeDialog.m_condition);
    holes.direction = m_holeDialog.m_nDirection;
    holes.holeCount = m_holeDialog.m_nHoleCount;
    holes.pinDiameter = m_holeDialog.m_dPinDia;
    holes.adjustment = m_holeDialog.m_dAdjust;
    holes.depth = m_holeDialog.m_dDepth;
    holes.hx = m_holeDialog.m_dOffsetX;
    holes.hy = m_holeDialog.m_dOffsetY;
    holes.rotaryUnit = rotaryUnit();
    return holes;
}

bool CMakeHoleOperation::BuildHelicalPath()
{
    m_strFileName = "MakeHole.prn";
    m_pPath = holePath().BuildHelicalPath();
    return m_pPath != nullptr && !m_pPath->IsEmpty();
}

bool CMakeHoleOperation::BuildFixedCyclePath()
{
    const CMakeHolePath holes = holePath();
    m_pPath = std::make_unique<TPMCLPath>();
    m_pPath->Clear();
    holes.SetupPathInfo(*m_pPath);
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    if (job == nullptr)
        return false;

    auto process = std::make_unique<TAVProcess>();
    process->SetProcessName("FixedCycle");
    process->SetCutMode(TAVProcess::CUTMODE_DRILL);
    CProcessBuilder builder(m_pDocument);
    (void)builder.SelectTools();
    (void)builder.SetupProcess(process.get(), /*append=*/false);
    if (process->GetHoleCount() > 0 && process->GetCurrentHoleIndex() >= 0)
        process->DeleteCurrentHole();
    builder.SetProcessName(process.get(), kIdsDrillingName, -1);
    builder.SetYclFileName(process.get(), kIdsDrillingFile, -1);
    builder.SetYlkFileName(process.get(), kIdsDrillingFile, -1);
    builder.SetPrnFileName(process.get(), kIdsDrillingFile, -1);
    m_strFileName = LoadString(kIdsDrillingFile) + ".prn";

    TAVdbToolInfo tool = m_holeDialog.m_choice.m_tool;
    process->SetToolInfo(tool);
    process->SetToolMaterial(m_holeDialog.m_choice.m_material.m_strName);
    if (CTAVdbCuttingDB* db = panels::conditionDatabase()) {
        CTAVdbCondition::ConditionValue condition;
        if (db->GetProcessCondition(kDrillingProcess, m_holeDialog.m_choice.m_material.m_uuid, tool, condition, 0)) {
            process->SetCutFeed(condition.m_lfFeed);
            process->SetSpindle(condition.m_nRev);
            process->SetZPitch(condition.m_lfStepDown);
            process->SetDwellTime(condition.m_nStayatHoleBottom);
        }
    }
    for (const TPMVec3D& centre : holes.HoleCentres()) {
        TAVProcess::TAVPRO_POSITION_INFO hole;
        hole.x = centre.x;
        hole.y = centre.y;
        hole.cutDepth = TAVProcess::CUTDEPTH_OWN;
        hole.startHeight = 0.0;
        hole.endHeight = -m_holeDialog.m_dDepth;
        process->CreateNewHole(hole);
    }
    // A path file of an earlier run must never be read as this one's.
    const std::string ycl = process->GetYCLFileName();
    std::error_code ignored;
    std::filesystem::remove(ycl, ignored);

    TAVProject* temporary = job->CreateTemporaryProject();
    temporary->Append(process.release());
    const std::unique_ptr<CCalcRunner> runner = m_pDocument->MakeCalcRunner();
    CalcRunOptions options;
    options.project = temporary;
    options.showProgress = false;
    options.drilling = true;
    if (runner == nullptr)
        return false;
    const bool ran = runner->CalculatePaths(*job, options);
    runner->ShowLastError();
    if (!ran)
        return false;
    return m_pPath->ReadYCLFormat(ycl.c_str());
}

bool CMakeHoleOperation::AskStart()
{
    m_startDialog.m_tool = m_holeDialog.m_choice.m_tool;
    m_startDialog.m_bFromWizard = m_bFromWizard;
    m_startDialog.m_nOriginMode = m_nStartOrigin;
    if (m_startDialog.DoModal() != gui::IDOK)
        return false;
    m_bOutputToFile = m_startDialog.m_bOutputToFile;
    m_nOriginMode = m_startDialog.m_nOriginMode;
    return true;
}

bool CMakeHoleOperation::PostAndSend()
{
    QuickOutput output;
    output.path = m_pPath.get();
    output.fileName = m_strFileName;
    output.titleId = kIdsDrillingTitle;
    output.jobKind = kHoleJob;
    output.shift = m_nOriginMode == 1 ? TPMVec3D(m_holeDialog.m_dStockWidth / 2, m_holeDialog.m_dStockDepth / 2, 0)
                                      : TPMVec3D(0, 0, 0);
    output.tool = m_holeDialog.m_choice.m_tool;
    output.outputToFile = m_bOutputToFile;
    output.folderOwner = m_pParent;
    output.progressParent = m_pParent;
    return PostAndSendQuickPath(m_pDocument, output);
}
