// Pictures of the Detail panel beside the 3D view, one per page: the process name, the cut face,
// the finishing and rotary path methods, the rotary cutting range with its sector in the side
// view, the cutting regions, depth, tool, conditions, frame, contour direction, path type, holes and
// drilling conditions, the blank page of an empty job, and the Support and Center panels of
// step 2, for docs/screenshots.
// Usage: carvona-detail-gallery <folder>   Run it under a virtual X server (QT_QPA_PLATFORM=xcb)
// for the real view; offscreen, the view stays empty.
#include "app/gui/MnemonicLabels.h"
#include "app/panels/CDetailPP13.h"
#include "app/panels/CMainPP2D_1.h"
#include "app/panels/CMainPP2D_2.h"
#include "app/panels/CMainPP3D.h"
#include "app/panels/CMainPP3DTreeCtrl.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/CPanelSetDetail.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/shell/CCarvonaView.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr std::int32_t kIsoPreset = 3;
constexpr double kFitMargin = 10.0;

class StepPage : public CPanelPage {
public:
    StepPage() : CPanelPage(nullptr, /*stepButtons=*/true) { }
};

void settle()
{
    for (int i = 0; i < 25; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

TAVProcess* addProcess(TAVFile& job, const char* name, int mode, bool rotary)
{
    auto* process = new TAVProcess();
    process->SetProcessName(name);
    process->SetCutMode(static_cast<TAVProcess::TAVPRO_CUTMODE>(mode));
    if (rotary)
        process->Set4AxisMode();
    process->SetMolderFlask(new TAVMolderFlask());
    process->UpdateMolderFlask(&job);
    job.GetTAVProject()->Append(process);
    return process;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    gui::MnemonicLabels::install();
    if (argc != 2) {
        std::fprintf(stderr, "usage: carvona-detail-gallery <folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    app::test::ProgramRig env;
    env.host.settings.machine.machine_id = 1;
    env.host.settings.machine.rotation_id = 2;
    app::test::PanelDocument document;
    CPanelSet::SetAnimationEnabled(false);

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* view = new CCarvonaView(&document, &window);
    auto* column = new QStackedWidget(&window);
    column->setFixedWidth(330);
    layout->addWidget(view, 1);
    layout->addWidget(column);
    window.resize(1000, 860);
    window.show();
    settle();

    TAVFile& job = document.makeModelJob(env.hives.root());
    CPanelSet set(column, &document);
    (void)set.AddPage("3rd", new StepPage);
    auto* panel = new CMainPP3D;
    (void)set.AddPage("Detail", panel);
    (void)set.AddPage("Support", new CMainPP2D_1);
    (void)set.AddPage("Center", new CMainPP2D_2);
    (void)set.SetActive("3rd");
    (void)set.SetActive("Detail");
    document.UpdateAllViews(kHintNewJob);
    document.SetViewPreset(kIsoPreset);
    document.FitViewWithMargin(kFitMargin);
    settle();
    bool ok = window.grab().save(QString::fromStdString((out / "detail-blank.png").string()));

    TAVProcess* rough = addProcess(job, "荒削り1", 0, false);
    rough->SetCutMethod(TAVProcess::TAVPRO_CUTMETHOD(2));
    TAVProcess* finish = addProcess(job, "仕上げ1", 1, false);
    finish->SetCutMethod(TAVProcess::CUTMETHOD_CONTOUR);
    finish->SetCutType(TAVProcess::TAVPRO_CUTTYPE(4));
    finish->SetScanAngle(TAVProcess::TAVPRO_SCANANGLEMODE(1));
    TAVProcess* rotary = addProcess(job, "仕上げ2", 1, true);
    rotary->SetCutMethod(TAVProcess::CUTMETHOD_SCAN);
    rotary->SetCutType(TAVProcess::TAVPRO_CUTTYPE(5));
    rotary->SetStartPosition(TAVProcess::TAVPRO_STARTPOSITION(4));
    rotary->SetCutRange(TAVProcess::CUTRANGE_REGIONS);
    rotary->SetLeftX(-6.0);
    rotary->SetRightX(6.0);
    rotary->SetStartAngle(30.0);
    rotary->SetEndAngle(240.0);
    rotary->SetCutDepth(TAVProcess::CUTDEPTH_OWN, -1);
    rotary->SetStartHeight(12.0, -1);
    rotary->SetEndHeight(6.0, -1);
    rough->SetToolDia(3.0);
    rough->SetToolTipLength(10.0);
    rough->SetMargin(0.3);
    rough->SetMgnFlag(true);
    rough->SetMgnLeft(4.0);
    rough->SetMgnRight(4.0);
    rough->SetMgnTop(4.0);
    rough->SetMgnBtm(4.0);
    rough->SetCutRange(TAVProcess::CUTRANGE_REGIONS);
    rough->SetMinX(-8.0, -1);
    rough->SetMinY(-6.0, -1);
    rough->SetMaxX(2.0, -1);
    rough->SetMaxY(6.0, -1);
    TAVProcess::TAVPRO_REGION_INFO second{3.0, -4.0, 9.0, 4.0};
    rough->CreateNewBoxRegion(second);
    rough->SetCutDepth(TAVProcess::CUTDEPTH_OWN, -1);
    rough->SetStartHeight(4.0, -1);
    rough->SetEndHeight(-3.0, -1);
    TAVProcess* drill = addProcess(job, "穴あけ1", 2, false);
    drill->SetToolDia(2.0);
    drill->SetToolTipLength(12.0);
    drill->SetCutFeed(150.0);
    drill->SetSpindle(6000);
    drill->SetZPitch(1.0);
    drill->SetDwellTime(1);
    for (const auto& [x, y] : {std::pair{-6.0, -6.0}, {0.0, 4.0}, {6.0, -2.0}}) {
        TAVProcess::TAVPRO_POSITION_INFO hole;
        hole.x = x;
        hole.y = y;
        drill->CreateNewHole(hole);
    }
    drill->DeleteHole(0);
    drill->SetCurrentHoleIndex(1);
    panel->GetTree()->RebuildTree();

    const struct {
        TAVProcess* process;
        int kind;
        const char* file;
    } shots[] = {
        {rough, ProcessTreeNode::kProcess, "detail-mode.png"},
        {rough, ProcessTreeNode::kCutFace, "detail-cut-face.png"},
        {finish, ProcessTreeNode::kPathType, "detail-finish.png"},
        {rotary, ProcessTreeNode::kPathType, "detail-round.png"},
        {rotary, ProcessTreeNode::kCutRange, "detail-rotary-range.png"},
        {rough, ProcessTreeNode::kCutRange, "detail-regions.png"},
        {rough, ProcessTreeNode::kDepth, "detail-depth.png"},
        {rough, ProcessTreeNode::kTool, "detail-tool.png"},
        {rough, ProcessTreeNode::kCondition, "detail-conditions.png"},
        {rough, ProcessTreeNode::kFrame, "detail-frame.png"},
        {rough, ProcessTreeNode::kPathType, "detail-contour.png"},
        {drill, ProcessTreeNode::kHoles, "detail-holes.png"},
        {drill, ProcessTreeNode::kHoleCondition, "detail-drilling-conditions.png"},
    };
    for (const auto& shot : shots) {
        ProcessTreeNode* node = panel->GetTree()->FindNode(shot.process, &shot.kind);
        if (node == nullptr)
            return 1;
        panel->GetTree()->setCurrentItem(node->item);
        if (shot.kind == ProcessTreeNode::kCutRange && shot.process == rotary) {
            if (auto* range = dynamic_cast<CDetailPP13*>(panel->GetDetailSet()->GetActivePage()))
                range->SwitchToSideView();
        } else if (shot.kind != ProcessTreeNode::kCutRange && shot.kind != ProcessTreeNode::kHoles &&
                   shot.kind != ProcessTreeNode::kDepth) {
            document.SetViewPreset(kIsoPreset);
            document.FitViewWithMargin(kFitMargin);
        }
        settle();
        ok = window.grab().save(QString::fromStdString((out / shot.file).string())) && ok;
    }
    // The path-type page has no tree item: shown by its key.
    (void)panel->GetDetailSet()->SetActive("Type");
    settle();
    ok = window.grab().save(QString::fromStdString((out / "detail-path-type.png").string())) && ok;

    // The sub-panels of step 2 on a cylinder stock with supports.
    CMillingChoice choice;
    choice.work_shape = 0;
    choice.add_support = 1;
    (void)document.SetMillingEnv(choice);
    job.SetSupport(new TAVSupport(1.0, 1.0));
    job.GetSupport()->SetUpDisplay(&job, nullptr);
    job.GetSupport()->SetSupportSize(2.0);
    job.GetSupport()->SetSupportDepth(1.5);
    job.GetSupport()->SetUpDisplay_OnSpnSize(&job);
    for (const char* name : {"Support", "Center"}) {
        env.messages.script({7});
        (void)set.SetActive(name);
        settle();
        const std::string file = std::string("panel-") + (name[0] == 'S' ? "support" : "center") + ".png";
        ok = window.grab().save(QString::fromStdString((out / file).string())) && ok;
    }
    env.messages.script({2, 7, 7});
    (void)set.SetActive("3rd");
    return ok ? 0 : 1;
}
