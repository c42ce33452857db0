// Renders a step page with its step buttons into a PNG, for the pictures of the panels in
// docs/screenshots: "2nd" with a set of answers, "1st" with a model turned onto its side, "3rd"
// with materials, a stock entered and the path state, "4th" with an estimated time,
// "5th" with the tools in the magazine.
// Usage: carvona-panels-gallery <output.png> [1st|2nd|3rd|4th|5th]
#include "app/gui/MnemonicLabels.h"
#include "app/panels/CMainPP1.h"
#include "app/panels/CMainPP2.h"
#include "app/panels/CMainPP3.h"
#include "app/panels/CMainPP4.h"
#include "app/panels/CMainPP5.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"

#include "app/gui/ControlMap.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "math/TPMCLPath.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

/// A roughing process whose frame reaches 10 mm past the model all round.
void addFramedProcess(TAVFile& job, const platform::Guid& tool)
{
    auto* process = new TAVProcess;
    process->SetProcessName("荒削り1");
    process->SetToolID(tool);
    process->SetOutPutFlag(true);
    process->SetMgnFlag(true);
    process->SetMgnLeft(10.0);
    process->SetMgnRight(10.0);
    process->SetMgnTop(10.0);
    process->SetMgnBtm(10.0);
    job.GetTAVProject()->Append(process);
    job.GetTAVProject()->SetUpMolderFlask(&job);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    gui::MnemonicLabels::install();
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: carvona-panels-gallery <output.png> [1st|2nd|3rd|4th|5th]\n");
        return 2;
    }
    const std::string which = argc == 3 ? argv[2] : "2nd";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "carvona-panels-gallery";
    app::test::TempHives hives;
    app::test::TestSettingsHost host;
    CTAVdbCuttingDB db;
    host.database = &db;
    CMachineConfig& machine = host.settings.machine;
    machine.machine_id = 1;
    machine.machine_level = 3;
    machine.tool_limit = 10.0;
    machine.stroke[0] = 200.0;
    machine.stroke[1] = 150.0;
    machine.stroke[2] = 100.0;
    platform::Guid wax;
    for (const char* name : {"ケミカルウッド", "モデリングワックス", "アクリル"}) {
        CTAVdbMaterial material;
        material.m_strName = name;
        material.m_nLevel = 0;
        (void)db.AddMaterial(material);
        if (wax.isNil())
            wax = material.m_uuid;
    }
    const platform::Guid tool = app::test::addTool(db, wax, "スクエア 3.0", 0, 3.0);
    if (which == "2nd") {
        machine.rotation_id = 2;
        machine.cylinder_stock = true;
    }
    app::test::PanelDocument document;
    TAVFile& job = document.makeModelJob(folder);
    QStackedWidget column;
    CPanelSet::SetAnimationEnabled(false);
    CPanelSet set(&column, &document);
    column.resize(330, 720);
    column.show();
    if (which == "1st") {
        auto* page = new CMainPP1;
        (void)set.AddPage("1st", page);
        page->UpdatePage(/*reset=*/true);
        document.SetStepIndex(2);
        (void)set.SetActive("1st");
        page->SetTimerStarter([page](int id, int) { page->OnTimer(id); });
        gui::control<QRadioButton>(page, CMainPP1::kFaceIds[4])->click();
    } else if (which == "3rd") {
        (void)document.SetMillingEnv(CMillingChoice{0, 1, 1, 0, 0, 0});
        job.GetMilling()->SetCuttingMaterial(wax);
        addFramedProcess(job, tool);
        auto* page = new CMainPP3;
        (void)set.AddPage("3rd", page);
        document.SetStepIndex(3);
        (void)set.SetActive("3rd");
        const char* sizes[] = {"50", "50", "20"};
        for (int axis = 0; axis < 3; ++axis) {
            gui::control<QLineEdit>(page, CMainPP3::kSizeIds[axis])->setText(sizes[axis]);
            axis == 0   ? page->OnEnKillfocusSizeX()
            : axis == 1 ? page->OnEnKillfocusSizeY()
                        : page->OnEnKillfocusSizeZ();
        }
    } else if (which == "4th") {
        // 6750 mm at 50 mm/min: two and a quarter hours.
        machine.max_feed = 50.0;
        addFramedProcess(job, tool);
        TAVProcess* process = job.GetTAVProject()->GetProcess(0);
        process->SetYCLFileName(job.GetFullFileName("p.ycl"));
        TPMCLPath path;
        TPMCLPathElm move;
        move.AddPoint(0, 0, 0);
        move.AddPoint(6750, 0, 0);
        path.AddElm(move);
        if (!path.WriteYCLFormat(process->GetYCLFileName().c_str()) || !process->ReadCLPath())
            return 1;
        (void)set.AddPage("4th", new CMainPP4);
        document.SetStepIndex(5);
        (void)set.SetActive("4th");
    } else if (which == "5th") {
        machine.atc_id = 1;
        addFramedProcess(job, tool);
        TAVProcess* process = job.GetTAVProject()->GetProcess(0);
        std::vector<TAVdbToolInfo> tools;
        (void)db.EnumToolInfo(tools);
        process->SetToolInfo(tools.front());
        CAtcStock stock;
        stock.port = "P";
        stock.num_stock = 4;
        (void)stock.SetSlot(1, tools.front());
        host.settings.SetAtcStock(stock);
        (void)set.AddPage("5th", new CMainPP5);
        document.SetStepIndex(5);
        (void)set.SetActive("5th");
    } else {
        (void)set.AddPage("1st", new CMainPP1);
        auto* page = new CMainPP2;
        (void)set.AddPage("2nd", page);
        document.SetStepIndex(2);
        (void)set.SetActive("2nd");
        for (const int id : {CMainPP2::kIdFine, CMainPP2::kIdCurved, CMainPP2::kIdBlock, CMainPP2::kIdBothSides})
            gui::control<QRadioButton>(page, id)->click();
    }
    (void)set.UpdateStepButtons();
    QApplication::processEvents();
    const bool saved = column.grab().save(QString::fromLocal8Bit(argv[1]));
    std::filesystem::remove_all(folder);
    return saved ? 0 : 1;
}
