// The output wizard headless: its pages for each machine, the origin offsets, and the start
// page's groups and routes against a scripted machine that keeps what it was sent.
#include "app/output/COutputWizardPP4.h"
#include "app/output/COutputWizardPS.h"
#include "app/output/COutputWizardPages.h"
#include "app/output/tests/WizardTestJob.h"
#include "app/output/CQuickStartDlg.h"
#include "app/output/CTAVCutFaceDlg1.h"
#include "app/output/CTAVMakeHoleDlg.h"
#include "app/output/CTAVWorkSenseDlg.h"
#include "app/output/TAVReCalcSettingDialog.h"
#include "app/settings/CAtcMagazineDlg.h"

#include "app/gui/ControlMap.h"
#include "app/machines/CVLRMachine.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/gui/tests/LayoutCheck.h"
#include "app/document/TraceLog.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMBox3D.h"
#include "math/TPMCLPath.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// What the machine got and how it answers.
struct Sent {
    std::vector<std::string> files; // contents, in order
    std::vector<std::string> names; // process names of OutputFile
    bool outputOk = true;
    bool directOk = true;
    std::int32_t connect = 0;
};

class RecordingMachine : public CVLRMachine {
public:
    explicit RecordingMachine(Sent& sent) : sent_(sent) { }
    std::int32_t Connect(const std::string&) override { return sent_.connect; }
    bool OutputFile(std::string path, QWidget*, const std::string& processName, const std::string&, int, int, int,
                    int) override
    {
        if (!sent_.outputOk)
            return false;
        sent_.files.push_back(readFile(path));
        sent_.names.push_back(processName);
        return true;
    }
    bool OutputFileDirect(std::string path) override
    {
        if (!sent_.directOk)
            return false;
        sent_.files.push_back(readFile(path));
        return true;
    }
    bool CheckReadyForOutput() override { return sent_.connect == 0; }

private:
    Sent& sent_;
};

class COutputWizardTest : public testing::Test {
protected:
    COutputWizardTest()
    {
        CVLRMachine::SetFactory([this] { return std::make_unique<RecordingMachine>(sent); });
        env.host.database = &db;
        // Machine 7 talks to Carvona; 15 takes its jobs as files.
        machine().machine_id = 7;
        machine().machine_name = "Maple";
        machine().resolution = 0.01;
        machine().max_feed = 1000.0;
        machine().spindle_min_speed = 3000;
        machine().spindle_max_speed = 12000;
        TAVFile& job = document.makeModelJob(env.hives.root());
        job.GetWorkModel()->SetWorkSize(TPMVec3D(100, 60, 20));
    }
    ~COutputWizardTest() override { CVLRMachine::SetFactory({}); }

    CMachineConfig& machine() { return env.host.settings.machine; }
    TAVFile& job() { return *document.GetTAVFile(); }
    TAVProject& project() { return *job().GetTAVProject(); }
    /// An output process on `face` with tool `tool` and a path at 8000 rpm.
    TAVProcess& addProcess(const std::string& name, int face, const platform::Guid& tool, bool output = true)
    {
        TAVProcess* process = output::test::makeOutputProcess(job(), name);
        process->SetToolName("tool " + tool.toRpcString().substr(0, 4));
        process->SetToolID(tool);
        process->SetCutFace(TAVProcess::TAVPRO_CUTFACE(face));
        process->SetOutPutFlag(output);
        project().Append(process);
        return *process;
    }
    std::unique_ptr<COutputWizardPS> wizard(bool fileOnly = false)
    {
        auto sheet = std::make_unique<COutputWizardPS>(&document, "AA");
        CUsedToolList tools;
        BuildUsedToolList(tools, job(), sheet->Settings().AtcStock());
        sheet->SetUsedTools(tools);
        if (fileOnly)
            sheet->SetFileOutputMode(true);
        sheet->Start();
        return sheet;
    }
    template <typename Page> Page* active(COutputWizardPS& sheet) { return dynamic_cast<Page*>(sheet.GetActivePage()); }
    static QString text(QWidget* page, int id) { return gui::control<QLabel>(page, id)->text(); }
    /// A tool changer whose magazine holds `tool` in place 2.
    void atcWithToolInPlaceTwo(const platform::Guid& tool)
    {
        machine().atc_id = 1;
        CAtcStock stock;
        stock.port = "P";
        stock.num_stock = 4;
        TAVdbToolInfo info;
        info.m_uuid = tool;
        info.m_strName = "mill";
        (void)stock.SetSlot(1, info);
        env.host.settings.SetAtcStock(stock);
    }

    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    app::test::PanelDocument document;
    Sent sent;
    platform::Guid tool = platform::Guid::create();
};

TEST_F(COutputWizardTest, WithoutToolChangerAClickStopsAtTheOtherFace)
{
    addProcess("rough1", 0, tool);
    addProcess("finish1", 0, tool);
    addProcess("back1", 1, tool);
    auto sheet = wizard();
    ASSERT_NE(active<COutputWizardPP1>(*sheet), nullptr);
    sheet->PressNext(); // no tool-length page without a tool changer
    ASSERT_NE(active<COutputWizardPP3>(*sheet), nullptr);
    sheet->PressNext();
    ASSERT_NE(active<COutputWizardPP4>(*sheet), nullptr);
    sheet->PressNext();
    ASSERT_NE(active<COutputWizardPP5>(*sheet), nullptr);
    EXPECT_EQ(text(sheet->GetActivePage(), COutputWizardPP5::kIdText).toStdString(),
              "次に下面を切削します。\n下面切削の準備をしてください。");
    EXPECT_EQ(sent.names, (std::vector<std::string>{"rough1", "finish1"}));
    EXPECT_EQ(sent.files[0], readFile(project().GetProcess(0)->GetPrnFileName()));
    EXPECT_TRUE(sheet->m_bSecondSide);
    EXPECT_EQ(sheet->m_nOutputCount, 2);
    EXPECT_EQ(sheet->m_nProcessIndex, 2);
}

TEST_F(COutputWizardTest, WithAToolChangerOneClickSendsAFaceAndOnlyTheLastReturnsTheTool)
{
    addProcess("rough1", 0, tool);
    addProcess("finish1", 0, tool);
    addProcess("back1", 1, tool);
    atcWithToolInPlaceTwo(tool);
    auto sheet = wizard();
    (void)sheet->SetActivePage(COutputWizardPS::kStart);
    sheet->PressNext();
    ASSERT_NE(active<COutputWizardPP5>(*sheet), nullptr);
    ASSERT_EQ(sent.files.size(), 2U);
    for (const std::string& file : sent.files) {
        EXPECT_NE(file.find("J2;"), std::string::npos);
        EXPECT_EQ(file.find("J0;"), std::string::npos);
    }
    // The other face: tools, tool length, origin, start.
    sheet->PressNext();
    ASSERT_NE(active<COutputWizardPP1>(*sheet), nullptr);
    (void)sheet->SetActivePage(COutputWizardPS::kStart);
    EXPECT_EQ(text(sheet->GetActivePage(), COutputWizardPP4::kIdText).toStdString(), "下面の切削を開始します。");
    sheet->PressNext();
    ASSERT_EQ(sent.files.size(), 3U);
    EXPECT_NE(sent.files[2].find("J0;"), std::string::npos);
    EXPECT_NE(active<COutputWizardPP6>(*sheet), nullptr);
    EXPECT_FALSE(sheet->CancelButton()->isEnabled());
}

TEST_F(COutputWizardTest, AProcessThatDoesNotPostSendsNothingAndKeepsTheCounters)
{
    TAVProcess& bad = addProcess("rough1", 0, tool);
    bad.ClearCLPath();
    // A command file from an earlier run must not go out instead.
    std::ofstream(bad.GetPrnFileName()) << "old";
    auto sheet = wizard();
    (void)sheet->SetActivePage(COutputWizardPS::kStart);
    sheet->PressNext();
    EXPECT_NE(active<COutputWizardPP4>(*sheet), nullptr);
    EXPECT_TRUE(sent.files.empty());
    EXPECT_EQ(sheet->m_nOutputCount, 0);
    EXPECT_FALSE(fs::exists(bad.GetPrnFileName()));
    ASSERT_EQ(env.texts().size(), 1U);
    EXPECT_EQ(env.texts()[0].rfind("rough1: ", 0), 0U);
}

TEST_F(COutputWizardTest, OriginOffsetsFollowTheChoiceAndTheMachine)
{
    addProcess("rough1", 0, tool);
    struct Case {
        const char* name;
        std::int32_t choice;
        std::int32_t machineId;
        std::int32_t rotationId;
        TPMVec3D expected;
    };
    // Stock 100 x 60 x 20; the block model's top is at z 5 and its right end at x 10; clamps
    // of 10 (left) and 20 (right) on the rotary unit.
    const Case cases[] = {
        {"centre, surface", 0, 7, 0, {0, 0, -10}},
        {"centre, base", 1, 7, 0, {0, 0, 10}},
        {"corner, surface", 2, 7, 0, {50, 30, -10}},
        {"corner, base", 3, 7, 0, {50, 30, 10}},
        {"table clamp", 8, 9, 0, {20 - 12 - 5 - 1, 0, 0 + 0}},
        {"rotary clamp", 7, 9, 11, {100 - 12 - 10 - 1, 0, 0}},
        {"frame centre", 9, 9, 7, {0, 0, 0}},
        {"jewellery, base", 1, 10, 0, {0, 0, 10}},
        {"rotary unit", 0, 7, 2, {-(20 + (100 - 10 - 20) / 2.0), 0, 0}},
    };
    job().GetWorkModel()->SetWorkClampType(TAVWorkModel::TAV_CLAMP_BOTH);
    job().GetWorkModel()->SetClampLength(10.0, 20.0);
    const fs::path trace = env.hives.root() / "trace.log";
    SetTraceLog(true, trace.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine().machine_id = c.machineId;
        machine().rotation_id = c.rotationId;
        auto sheet = wizard();
        sheet->m_nOriginChoice = c.choice;
        auto* start = dynamic_cast<COutputWizardPP4*>(sheet->PageAt(COutputWizardPS::kStart));
        const TPMVec3D offset = start->OriginOffset();
        TPMVec3D expected = c.expected;
        if (c.choice == 8)
            expected = {0, 0, 20 - 12 - job().GetModel()->GetDspMinMax().GetMax().z - 1};
        if (c.choice == 7)
            expected = {100 - 12 - job().GetModel()->GetDspMinMax().GetMax().x - 1, 0, 0};
        EXPECT_DOUBLE_EQ(offset.x, expected.x);
        EXPECT_DOUBLE_EQ(offset.y, expected.y);
        EXPECT_DOUBLE_EQ(offset.z, expected.z);
    }
    // The offset is traced when a click posts.
    machine().machine_id = 7;
    machine().rotation_id = 0;
    auto sheet = wizard();
    sheet->m_nOriginChoice = 2;
    (void)sheet->SetActivePage(COutputWizardPS::kStart);
    sheet->PressNext();
    EndTraceLog();
    EXPECT_NE(
        readFile(trace.string()).find("COutputWizardPP4::OnWizardNext : Offset Origin 50.000000,30.000000,-10.000000"),
        std::string::npos);
}

TEST_F(COutputWizardTest, FaceOffsetsComeFromTheStockRange)
{
    addProcess("rough1", 0, tool);
    auto sheet = wizard();
    auto* start = dynamic_cast<COutputWizardPP4*>(sheet->PageAt(COutputWizardPS::kStart));
    TPMBox3D range;
    job().GetWorkModel()->GetWorkRange(range);
    const double lo = range.GetMin().z;
    const double hi = range.GetMax().z;
    struct Case {
        int face;
        std::int32_t choice;
        TPMVec3D expected;
    };
    const Case cases[] = {
        {0, 0, {0, 0, -hi}}, {0, 1, {0, 0, -lo}}, {0, 2, {50, 30, -hi}}, {0, 3, {50, 30, -lo}},
        {1, 0, {0, 0, lo}},  {1, 1, {0, 0, hi}},  {1, 2, {50, 30, lo}},  {1, 3, {50, 30, hi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face * 10 + c.choice);
        sheet->m_nOriginChoice = c.choice;
        TPMVec3D offset(7, 7, 7);
        ASSERT_TRUE(start->GetFaceOriginOffset(offset, c.face));
        EXPECT_DOUBLE_EQ(offset.x, c.expected.x);
        EXPECT_DOUBLE_EQ(offset.y, c.expected.y);
        EXPECT_DOUBLE_EQ(offset.z, c.expected.z);
    }
    // Other choices leave the offset alone.
    sheet->m_nOriginChoice = 8;
    TPMVec3D kept(7, 7, 7);
    ASSERT_TRUE(start->GetFaceOriginOffset(kept, 0));
    EXPECT_EQ(kept.x, 7.0);
}

TEST_F(COutputWizardTest, CedarBatchIsSentWholeAndAFailedSendRollsBack)
{
    machine().machine_name = "Cedar";
    addProcess("rough1", 0, tool);
    addProcess("finish1", 0, tool).SetCutMode(TAVProcess::CUTMODE_FINISH);
    atcWithToolInPlaceTwo(tool);
    auto sheet = wizard();
    (void)sheet->SetActivePage(COutputWizardPS::kStart);
    sent.directOk = false;
    sheet->PressNext();
    EXPECT_NE(active<COutputWizardPP4>(*sheet), nullptr);
    EXPECT_EQ(sheet->m_nOutputCount, 0);
    EXPECT_EQ(sheet->m_nProcessIndex, 0);
    EXPECT_FALSE(sheet->m_bRestart);
    sent.directOk = true;
    sheet->PressNext();
    ASSERT_EQ(sent.files.size(), 1U);
    const std::string& batch = sent.files[0];
    EXPECT_NE(batch.find("(@QCL SET JOBNAME=ROUGH"), std::string::npos);
    EXPECT_NE(batch.find("(@QCL SET JOBNAME=FINISH"), std::string::npos);
    EXPECT_NE(active<COutputWizardPP6>(*sheet), nullptr);
}

TEST_F(COutputWizardTest, ACedarClickStoppedByAFailedPostLeavesNothingQueued)
{
    // rough1 posts and waits in the batch; finish1 has no path, so the click stops there. The
    // user then takes rough1 out of the output: what was queued must not go out anyway.
    machine().machine_name = "Cedar";
    TAVProcess& rough = addProcess("rough1", 0, tool);
    TAVProcess& finish = addProcess("finish1", 0, tool);
    finish.SetCutMode(TAVProcess::CUTMODE_FINISH);
    finish.ClearCLPath();
    auto sheet = wizard();
    (void)sheet->SetActivePage(COutputWizardPS::kStart);
    sheet->PressNext();
    auto* start = active<COutputWizardPP4>(*sheet);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->CedarQueue().empty());
    EXPECT_EQ(sheet->m_nOutputCount, 0);
    EXPECT_EQ(sheet->m_nProcessIndex, 0);
    EXPECT_TRUE(sent.files.empty());

    rough.SetOutPutFlag(false);
    project().Remove(1);
    addProcess("finish2", 0, tool).SetCutMode(TAVProcess::CUTMODE_FINISH);
    sheet->PressNext();
    ASSERT_EQ(sent.files.size(), 1U);
    const std::string& batch = sent.files[0];
    const auto count = [&batch](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = batch.find(what); at != std::string::npos; at = batch.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("(@QCL SET JOBNAME=ROUGH"), 0U) << batch;
    EXPECT_EQ(count("(@QCL SET JOBNAME=FINISH"), 1U) << batch;
}

TEST_F(COutputWizardTest, FileOnlyCedarOffersOneFileAFace)
{
    machine().machine_name = "Cedar";
    atcWithToolInPlaceTwo(tool);
    const fs::path out = env.hives.root() / "out";
    fs::create_directories(out);
    struct Case {
        std::vector<int> faces;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {{0, 0}, {"OutPut.prn"}},
        {{0, 1, 0}, {"OutPut1.prn", "OutPut2.prn", "OutPut3.prn"}},
    };
    for (const Case& c : cases) {
        project().Remove();
        int n = 0;
        for (int face : c.faces)
            addProcess("p" + std::to_string(++n), face, tool);
        const std::size_t before = env.files.offered().size();
        for (std::size_t i = 0; i < c.offered.size(); ++i)
            env.files.script({QString::fromStdString((out / ("f" + std::to_string(i))).string())});
        auto sheet = wizard(/*fileOnly=*/true);
        ASSERT_NE(active<COutputWizardPP1>(*sheet), nullptr);
        sheet->PressNext(); // tool length
        sheet->PressNext(); // origin
        sheet->PressNext(); // start runs at once
        EXPECT_NE(active<COutputWizardPP6>(*sheet), nullptr);
        std::vector<std::string> offered;
        for (std::size_t i = before; i < env.files.offered().size(); ++i)
            offered.push_back(env.files.offered()[i].toStdString());
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(sent.files.empty());
    }
    EXPECT_NE(readFile((out / "f0").string()).find("JOBNAME"), std::string::npos);
}

TEST_F(COutputWizardTest, PagesFollowTheMachine)
{
    // The first processes are not output: the spindle shows the first that is.
    addProcess("off1", 0, platform::Guid::create(), /*output=*/false);
    TAVProcess& first = addProcess("rough1", 0, tool);
    first.SetToolName("first mill");
    {
        auto sheet = wizard();
        auto* tools = active<COutputWizardPP1>(*sheet);
        ASSERT_NE(tools, nullptr);
        auto* list = gui::control<QTreeWidget>(tools, COutputWizardPP1::kIdSpindleList);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "first mill");
        // The spindle's picture before the first tool is mounted.
        EXPECT_EQ(tools->PictureId(), 314);
        EXPECT_EQ(sheet->m_nOutputTotal, 1);
    }
    // With a tool changer, the machine's own picture.
    machine().atc_id = 1;
    EXPECT_EQ(active<COutputWizardPP1>(*wizard())->PictureId(), 319);
    machine().machine_id = 6;
    EXPECT_EQ(active<COutputWizardPP1>(*wizard())->PictureId(), 330);
    machine().machine_id = 14;
    {
        auto sheet = wizard();
        EXPECT_EQ(active<COutputWizardPP1>(*sheet)->PictureId(), 345);
        sheet->PressNext();
        EXPECT_NE(active<COutputWizardPP3>(*sheet), nullptr) << "no tool-length page on machine 14";
    }
    // File-only without a tool changer: origin, start, finish; no way back from the origin.
    machine().machine_id = 7;
    machine().atc_id = 0;
    {
        auto sheet = wizard(/*fileOnly=*/true);
        EXPECT_EQ(sheet->GetPageCount(), 3);
        ASSERT_NE(active<COutputWizardPP3>(*sheet), nullptr);
        EXPECT_EQ(sheet->WizardButtons(), unsigned{CTSYPropSheet::PSWIZB_NEXT});
    }
    // After a tool change with the corner/base origin only that button stays and Z is set again.
    {
        auto sheet = wizard();
        (void)sheet->SetActivePage(COutputWizardPS::kOrigin);
        auto* origin = active<COutputWizardPP3>(*sheet);
        gui::control<QRadioButton>(origin, COutputWizardPP3::kIdCornerBase)->click();
        EXPECT_EQ(sheet->m_nOriginChoice, 3);
        sheet->m_bRestart = true;
        (void)sheet->SetActivePage(COutputWizardPS::kTools);
        (void)sheet->SetActivePage(COutputWizardPS::kOrigin);
        for (const int id : COutputWizardPP3::kChoiceIds)
            EXPECT_EQ(gui::control<QRadioButton>(origin, id)->isEnabled(), id == COutputWizardPP3::kIdCornerBase);
        EXPECT_EQ(text(origin, COutputWizardPP3::kIdText).toStdString(), "台座表面にZ軸の原点を設定してください。");
    }
    // A jewellery machine with the table clamp.
    machine().machine_id = 9;
    machine().table_id = 11;
    {
        auto sheet = wizard();
        (void)sheet->SetActivePage(COutputWizardPS::kOrigin);
        auto* origin = active<COutputWizardPP3>(*sheet);
        EXPECT_EQ(sheet->m_nOriginChoice, 8);
        EXPECT_FALSE(gui::control<QRadioButton>(origin, COutputWizardPP3::kIdCentreSurface)->isVisibleTo(origin));
        EXPECT_EQ(text(origin, COutputWizardPP3::kIdText).toStdString(),
                  "テーブル装着のクランプにXYZ原点を設定してください。");
    }
}

TEST_F(COutputWizardTest, PinHolesFromTheSecondSidePageNeedAReadyCedar)
{
    addProcess("rough1", 0, tool);
    addProcess("back1", 1, tool);
    CTAVdbMaterial wax;
    wax.m_strName = "Wax";
    (void)db.AddMaterial(wax);
    (void)app::test::addTool(db, wax.m_uuid, "flat 3.0", 0, 3.0);
    machine().machine_level = 3;
    machine().tool_limit = 10.0;
    struct Case {
        const char* model;
        std::int32_t connect;
        bool dialogShown;
    };
    for (const Case& c : {Case{"Maple", 0, true}, Case{"Cedar", -1, false}, Case{"Cedar", 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.connect);
        machine().machine_name = c.model;
        sent.connect = c.connect;
        int shown = 0;
        env.files.scriptDialogs([&shown](QDialog&) {
            ++shown;
            return static_cast<int>(gui::IDCANCEL);
        });
        auto sheet = wizard();
        (void)sheet->SetActivePage(COutputWizardPS::kSecondSide);
        auto* page = active<COutputWizardPP5>(*sheet);
        ASSERT_NE(page, nullptr);
        gui::control<QPushButton>(page, COutputWizardPP5::kIdDrill)->click();
        EXPECT_EQ(shown, c.dialogShown ? 1 : 0);
        EXPECT_TRUE(env.texts().empty());
        EXPECT_EQ(sheet->GetActivePage(), page) << "the page stays usable";
        EXPECT_TRUE(gui::control<QPushButton>(page, COutputWizardPP5::kIdDrill)->isEnabled());
    }
}

TEST_F(COutputWizardTest, ToolLengthsAreShownInTheUserUnit)
{
    CToolList list;
    list.setColumnCount(3);
    list.AddRow(0, 3, "mill", 35.2);
    EXPECT_EQ(list.topLevelItem(0)->text(0).toStdString(), "No. 3");
    EXPECT_EQ(list.topLevelItem(0)->text(2).toStdString(), "36");
    env.host.settings.unit = 1;
    list.AddRow(0, 0, "drill", 35.2);
    EXPECT_EQ(list.topLevelItem(0)->text(0).toStdString(), "drill");
    EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString(), "1.39");
}

} // namespace

namespace {

TEST_F(COutputWizardTest, EveryPageShowsWholeAtTheWizardsOwnSize)
{
    // A flat job on a machine without and with a tool changer, sent or written to files, the
    // wizard at the size it takes by itself: no picture over a text, no text cut.
    addProcess("荒削り1", 0, platform::Guid::create());
    for (const auto& [atc, fileOnly] : {std::pair{0, false}, {1, false}, {0, true}, {1, true}}) {
        SCOPED_TRACE(testing::Message() << "ATC " << atc << ", files " << fileOnly);
        machine().atc_id = atc;
        // Shown as the program shows it: the first page starts while the wizard appears.
        COutputWizardPS sheet(&document, "AA");
        CUsedToolList tools;
        BuildUsedToolList(tools, job(), sheet.Settings().AtcStock());
        sheet.SetUsedTools(tools);
        sheet.SetFileOutputMode(fileOnly);
        sheet.show();
        QApplication::processEvents();
        app::test::expectTidyLayout(&sheet);
        for (int page = 0; page < sheet.GetPageCount(); ++page) {
            SCOPED_TRACE(page);
            (void)sheet.SetActivePage(page);
            QApplication::processEvents();
            app::test::expectTidyLayout(&sheet);
        }
    }
}

TEST_F(COutputWizardTest, TheOutputSidesDialogsShowWhole)
{
    // Each dialog at the size it takes by itself, filled as a user meets it.
    CTAVdbMaterial wax;
    wax.m_strName = "ケミカルウッド";
    (void)db.AddMaterial(wax);
    (void)app::test::addTool(db, wax.m_uuid, "スクエア 6.0", 0, 6.0);
    (void)app::test::addTool(db, wax.m_uuid, "ボール 2.0", 1, 2.0, 1.0);
    machine().tool_limit = 10.0;
    machine().stroke[0] = 200.0;
    machine().stroke[1] = 150.0;
    machine().stroke[2] = 100.0;
    addProcess("荒削り1", 0, platform::Guid::create()).SetToolDia(3.0);
    const auto check = [](QDialog& dialog, const char* name) {
        SCOPED_TRACE(name);
        dialog.show();
        QApplication::processEvents();
        app::test::expectTidyLayout(&dialog);
        dialog.hide();
    };
    TAVReCalcSettingDialog question;
    check(question, "recalculation");
    CTAVCutFaceDlg1 facing(&document);
    ASSERT_TRUE(facing.OnInitDialog());
    check(facing, "facing");
    CTAVCutFaceDlg2 facingStart;
    facingStart.m_tool = facing.m_choice.m_tool;
    if (facingStart.OnInitDialog())
        check(facingStart, "facing start");
    CTAVMakeHoleDlg holes(&document);
    ASSERT_TRUE(holes.OnInitDialog());
    check(holes, "pin holes");
    CTAVMakeHoleStartDlg holeStart;
    holeStart.m_tool = facing.m_choice.m_tool;
    holeStart.m_bFromWizard = true;
    if (holeStart.OnInitDialog())
        check(holeStart, "pin-hole start");
    machine().atc_id = 1;
    CAtcMagazineDlg magazine;
    if (magazine.OnInitDialog())
        check(magazine, "magazine");
    CTAVWorkSenseDlg::SetAnimationEnabled(false);
    CTAVWorkSenseDlg measuring(&document);
    measuring.m_nMode = CTAVWorkSenseDlg::kTable;
    if (measuring.OnInitDialog())
        check(measuring, "measuring");
}

} // namespace
