// Renders the pages of the output wizard into PNGs, for the pictures in docs/screenshots: a flat
// job of two faces on a machine with a tool changer, one picture per page; then the recalculation
// question, the magazine editor, the measuring wizard, the facing dialog, the pin-hole dialog,
// the start dialogs of facing and drilling, and the progress dialog of the stock simulation.
// Usage: carvona-output-gallery <folder>
#include "app/gui/MnemonicLabels.h"
#include "app/output/COutputWizardPS.h"
#include "app/output/CQuickStartDlg.h"
#include "app/output/CTAVCutFaceDlg1.h"
#include "app/output/CTAVMakeHoleDlg.h"
#include "app/output/CTAVWorkSenseDlg.h"
#include "app/machines/CVLRMachine.h"
#include "app/settings/CAtcMagazineDlg.h"
#include "app/output/TAVReCalcSettingDialog.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/document/CCalcProgressDialog.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

/// A machine that answers, for the measuring wizard's first step.
class AnsweringMachine : public CVLRMachine {
public:
    std::int32_t Connect(const std::string&) override { return 0; }
};

bool grabTo(QWidget& widget, const std::filesystem::path& file)
{
    widget.show();
    QApplication::processEvents();
    return widget.grab().save(QString::fromStdString(file.string()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    gui::MnemonicLabels::install();
    if (argc != 2) {
        std::fprintf(stderr, "usage: carvona-output-gallery <folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "carvona-output-gallery";
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    env.host.database = &db;
    CMachineConfig& machine = env.host.settings.machine;
    machine.machine_id = 7;
    machine.machine_name = "Maple";
    machine.atc_id = 1;
    CAtcStock stock;
    stock.port = "P";
    stock.num_stock = 4;
    TAVdbToolInfo mill;
    mill.m_uuid = platform::Guid::create();
    mill.m_strName = "スクエア 3.0";
    mill.m_lfDiameter = 3.0;
    mill.m_lfBladeLength = 12.0;
    (void)stock.SetSlot(0, mill);
    env.host.settings.SetAtcStock(stock);
    app::test::PanelDocument document;
    TAVFile& job = document.makeModelJob(folder);
    job.GetWorkModel()->SetWorkSize(TPMVec3D(100, 60, 20));
    for (int face : {0, 1}) {
        auto* process = new TAVProcess;
        process->SetProcessName(face == 0 ? "荒削り1" : "荒削り2");
        process->SetToolInfo(mill);
        process->SetCutFace(TAVProcess::TAVPRO_CUTFACE(face));
        process->SetOutPutFlag(true);
        job.GetTAVProject()->Append(process);
    }
    COutputWizardPS sheet(&document, "AA");
    CUsedToolList tools;
    BuildUsedToolList(tools, job, env.host.settings.AtcStock());
    sheet.SetUsedTools(tools);
    sheet.resize(480, 460);
    sheet.show();
    bool saved = true;
    const char* names[] = {"tools", "tool-length", "origin", "start", "second-side", "finish"};
    for (int page = 0; page < 6; ++page) {
        (void)sheet.SetActivePage(page);
        QApplication::processEvents();
        const std::string file = (out / ("output-wizard-" + std::string(names[page]) + ".png")).string();
        saved = sheet.grab().save(QString::fromStdString(file)) && saved;
    }
    TAVReCalcSettingDialog question;
    saved = grabTo(question, out / "recalculation-question.png") && saved;
    sheet.hide();

    (void)app::test::addTool(db, platform::Guid::create(), "スクエア 3.0", 0, 3.0);
    (void)app::test::addTool(db, platform::Guid::create(), "ボール 2.0", 1, 2.0, 1.0);
    machine.tool_limit = 10.0;
    CAtcMagazineDlg magazine;
    if (magazine.OnInitDialog()) {
        magazine.OnChoice(0, 1);
        saved = grabTo(magazine, out / "magazine-editor.png") && saved;
    }

    CVLRMachine::SetFactory([] { return std::make_unique<AnsweringMachine>(); });
    CTAVWorkSenseDlg::SetAnimationEnabled(false);
    job.GetTAVProject()->GetProcess(0)->SetToolDia(3.0);
    CTAVWorkSenseDlg measuring(&document);
    measuring.m_nMode = CTAVWorkSenseDlg::kTable;
    if (measuring.OnInitDialog())
        saved = grabTo(measuring, out / "measuring-wizard.png") && saved;
    CVLRMachine::SetFactory({});

    machine.stroke[0] = 200.0;
    machine.stroke[1] = 150.0;
    machine.stroke[2] = 100.0;
    CTAVdbMaterial wax;
    wax.m_strName = "ケミカルウッド";
    (void)db.AddMaterial(wax);
    (void)app::test::addTool(db, wax.m_uuid, "スクエア 6.0", 0, 6.0);
    CTAVCutFaceDlg1 facing(&document);
    if (facing.OnInitDialog()) {
        facing.m_pDepth->setText("0.50");
        facing.m_pX->setText("100.00");
        facing.m_pY->setText("60.00");
        saved = grabTo(facing, out / "facing-dialog.png") && saved;
        // The start dialog with the chosen tool in place 1 of the magazine.
        CAtcStock placed = env.host.settings.AtcStock();
        (void)placed.SetSlot(0, facing.m_choice.m_tool);
        env.host.settings.SetAtcStock(placed);
        CTAVCutFaceDlg2 start;
        start.m_tool = facing.m_choice.m_tool;
        if (start.OnInitDialog())
            saved = grabTo(start, out / "facing-start-dialog.png") && saved;
        start.hide();
        // Drilling from the output wizard with its origin at the left front, no magazine.
        machine.atc_id = 0;
        CTAVMakeHoleStartDlg holeStart;
        holeStart.m_tool = facing.m_choice.m_tool;
        holeStart.m_bFromWizard = true;
        holeStart.m_nOriginMode = 1;
        if (holeStart.OnInitDialog())
            saved = grabTo(holeStart, out / "pin-hole-start-dialog.png") && saved;
        holeStart.hide();
        machine.atc_id = 1;
    }
    facing.hide();
    // Model, margin and stock colours (0x00BBGGRR) for the preview and its legend.
    (void)env.host.settings.SetColor(1, 0x00C08040);
    (void)env.host.settings.SetColor(2, 0x0080C0C0);
    (void)env.host.settings.SetColor(8, 0x0090C8E8);
    // The stock's display box, as the view makes it when the stock is shown.
    job.GetWorkModel()->UpdateDisplay(&job, 0.0);
    CTAVMakeHoleDlg holes(&document);
    if (holes.OnInitDialog()) {
        holes.m_pHoleCount->setCurrentIndex(1);
        holes.m_pDepth->setText("5.00");
        saved = grabTo(holes, out / "pin-hole-dialog.png") && saved;
    }
    // The simulation of a rotary job some way through its second process.
    platform::ManualClock clock;
    CCalcProgressDialog simulation(&clock);
    simulation.SetModelText("仕上げ1");
    simulation.SetPos(45);
    clock.advance(std::chrono::seconds(154));
    simulation.PumpMessages(1);
    saved = grabTo(simulation, out / "simulation-progress.png") && saved;
    std::filesystem::remove_all(folder);
    return saved ? 0 : 1;
}
