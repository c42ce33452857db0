// The "5th" page and the magazine editor headless: the used-tool list with and without a tool
// changer, the checks of the cut command against a scripted machine, and placing tools in the
// magazine with the opener following and OK or Cancel deciding what the settings keep.
#include "app/panels/CMainPP5.h"

#include "app/controls/CComboListCtrl.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/machines/CVLRMachine.h"
#include "app/settings/CAtcMagazineDlg.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/RegistryAccess.h"
#include "app/resources/ControlPictures.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

/// A machine whose answers the test sets.
struct MachineScript {
    std::int32_t connect = 0;
    bool errorFree = true;
    bool native = true;
    bool rotary = false;
    bool atc = false;
    bool clampAllowed = true;
    int connects = 0;
};

// Holds a reference and no answers of its own. The page may get a new machine from the factory
// whenever it asks, yet the answers and the count of connections stay in the fixture, which must
// outlive it.
class ScriptedMachine : public CVLRMachine {
public:
    explicit ScriptedMachine(MachineScript& script) : script_(script) { }
    std::int32_t Connect(const std::string& /*model*/) override
    {
        // Counted before the answer is given, so an attempt that fails counts as well.
        ++script_.connects;
        return script_.connect;
    }
    bool IsErrorFree() override { return script_.errorFree; }
    bool IsNativeCommandMode() override { return script_.native; }
    bool HasRotaryAxisUnit() override { return script_.rotary; }
    bool HasATC() override { return script_.atc; }
    bool IsClampAllowed(std::int32_t, std::int32_t) override { return script_.clampAllowed; }

private:
    MachineScript& script_;
};

// The members are public because the cut cases reach them through a plain `CMainPP5Test&` in
// lambdas. Protected members could not be used that way from the classes that TEST_F derives.
class CMainPP5Test : public testing::Test {
public:
    CMainPP5Test() : set(&host, &document)
    {
        CPanelSet::SetAnimationEnabled(false);
        // Each machine asked for is a new object over the same `script`, read at the time of the
        // call, so a test may change the answers after the page has been built.
        CVLRMachine::SetFactory([this] { return std::make_unique<ScriptedMachine>(script); });
        env.host.database = &db;
        CTAVdbMaterial wax;
        wax.m_strName = "Wax";
        (void)db.AddMaterial(wax);
        material = wax.m_uuid;
        // Machine 7 talks to Carvona; 15 takes its jobs as files.
        machine().machine_id = 7;
        machine().tool_limit = 6.0;
        flat3 = app::test::addTool(db, material, "flat 3", 0, 3.0);
        ball2 = app::test::addTool(db, material, "ball 2", 1, 2.0, 1.0);
        drill1 = app::test::addTool(db, material, "drill 1", 4, 1.0);
        (void)app::test::addTool(db, material, "flat 6.001", 0, 6.001); // just above the tool limit
        document.makeModelJob(env.hives.root()).GetMilling()->SetCuttingMaterial(material);
        for (const char* name : {"1st", "2nd", "3rd", "4th"})
            (void)set.AddPage(name, new CPanelPage(nullptr, /*stepButtons=*/true));
        (void)set.AddPage("5th", page = new CMainPP5);
        // Stands in for the wizard: it keeps the request and reports OK. An empty `wizard`
        // therefore means that the cut command stopped before it got that far.
        page->SetWizardRunner([this](CCarvonaDoc&, const CMainPP5::WizardRequest& request) {
            wizard = request;
            return static_cast<int>(gui::IDOK);
        });
        host.resize(330, 900);
        host.show();
    }
    ~CMainPP5Test() override
    {
        // The factory and the lister hold `this` of a fixture. The lister is set by one test only,
        // but clearing it here also covers a test that an ASSERT ended early.
        CVLRMachine::SetFactory({});
        CVLRMachine::SetQueueLister({});
        CPanelSet::SetAnimationEnabled(true);
    }

    CMachineConfig& machine() { return env.host.settings.machine; }
    TAVFile& job() { return *document.GetTAVFile(); }
    // The process gets a tool and the output flag but no path, which is enough for the list of
    // used tools. An id that is not in the database leaves it without tool info.
    void addProcess(const platform::Guid& tool)
    {
        auto* process = new TAVProcess;
        process->SetOutPutFlag(true);
        std::vector<TAVdbToolInfo> tools;
        (void)db.EnumToolInfo(tools);
        for (TAVdbToolInfo& info : tools) {
            if (info.m_uuid == tool)
                process->SetToolInfo(info);
        }
        job().GetTAVProject()->Append(process);
    }
    TAVdbToolInfo toolInfo(const platform::Guid& tool) { return app::test::toolInfo(db, tool); }
    /// A tool changer with `places` places, `placed` in the first.
    void atcMachine(std::int32_t places, const std::optional<platform::Guid>& placed)
    {
        machine().atc_id = 1;
        CAtcStock stock;
        // The port is part of the registry key under which the stock is saved; the saving test
        // reads it back with the same "P".
        stock.port = "P";
        stock.num_stock = places;
        if (placed)
            (void)stock.SetSlot(0, toolInfo(*placed));
        // The stock is a local value until this call; places filled in afterwards would not reach
        // the settings.
        env.host.settings.SetAtcStock(stock);
    }
    // The job's processes and the magazine should be set up before this call, since activation
    // fills the list. Later changes need `RefreshToolList()`.
    void enter()
    {
        document.SetStepIndex(5);
        ASSERT_TRUE(set.SetActive("5th"));
    }
    QTreeWidget* list() { return gui::control<QTreeWidget>(page, CMainPP5::kIdTools); }
    std::vector<std::string> row(int index)
    {
        std::vector<std::string> texts;
        // A row that is not there gives an empty vector, so a test must be sure of the row before
        // it indexes the result.
        QTreeWidgetItem* item = list()->topLevelItem(index);
        for (int c = 0; item != nullptr && c < list()->columnCount(); ++c)
            texts.push_back(item->text(c).toStdString());
        return texts;
    }

    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    platform::Guid material, flat3, ball2, drill1;
    app::test::PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP5* page = nullptr;
    MachineScript script;
    /// Whether the print server lists its queues.
    bool printServer = true;
    std::optional<CMainPP5::WizardRequest> wizard;
};

TEST_F(CMainPP5Test, UsedToolsShowTheirPlacesAndAnUnplacedToolStopsCutting)
{
    addProcess(flat3);
    addProcess(ball2);
    // The third process uses the first tool again. Three processes give two rows, as each tool is
    // listed once, in the order of first use.
    addProcess(flat3);
    atcMachine(4, flat3);
    enter();
    EXPECT_EQ(page->ListLayout(), CMainPP5::kLayoutWithSlots);
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(row(0)[0], "1");
    EXPECT_EQ(row(0)[1], "flat 3");
    // One used tool without a place is enough to disable cutting, even though the other one has
    // its place.
    EXPECT_EQ(row(1)[0], "未設定");
    EXPECT_EQ(row(1)[1], "ball 2");
    EXPECT_FALSE(gui::control<QPushButton>(page, CMainPP5::kIdCut)->isEnabled());
    EXPECT_TRUE(gui::control<QPushButton>(page, CMainPP5::kIdMagazine)->isVisible());

    // Without a tool changer: names and lengths only, cutting allowed.
    machine().atc_id = 0;
    // The page stays active while the settings change, so it has to be told to build the list
    // again; the column of places goes, and the name moves from column 1 to column 0.
    page->RefreshToolList();
    EXPECT_EQ(page->ListLayout(), CMainPP5::kLayoutWithoutSlots);
    EXPECT_EQ(list()->columnCount(), 2);
    EXPECT_EQ(row(1)[0], "ball 2");
    EXPECT_TRUE(gui::control<QPushButton>(page, CMainPP5::kIdCut)->isEnabled());
    EXPECT_FALSE(gui::control<QPushButton>(page, CMainPP5::kIdMagazine)->isVisible());
}

TEST_F(CMainPP5Test, TheOutputToFileTickIsKeptForTheNextJobAndRun)
{
    auto* toFile = gui::control<QCheckBox>(page, CMainPP5::kIdToFile);
    enter();
    page->UpdatePage(/*reset=*/true);
    EXPECT_FALSE(toFile->isChecked()) << "a new user starts unticked";
    // `click()` emits `clicked()` just as the user's click does, which `setChecked()` would not.
    toFile->click();
    ASSERT_TRUE(toFile->isChecked());
    page->UpdatePage(/*reset=*/true);
    EXPECT_TRUE(toFile->isChecked()) << "a new job";
    // A second page shares no widget with the first, so its tick can only come from what was
    // stored.
    CMainPP5 nextRun;
    nextRun.UpdatePage(/*reset=*/true);
    EXPECT_TRUE(gui::control<QCheckBox>(&nextRun, CMainPP5::kIdToFile)->isChecked()) << "the next run";
    toFile->click();
    // The value is read again without a reset too, so the page that was already there follows the
    // tick taken away on the other one.
    nextRun.UpdatePage(/*reset=*/false);
    EXPECT_FALSE(gui::control<QCheckBox>(&nextRun, CMainPP5::kIdToFile)->isChecked());
}

TEST_F(CMainPP5Test, CutChecksTheMachineBeforeTheWizard)
{
    // One run of the cut command: `arrange` changes the healthy default, and the rest is what must
    // come of it. `connects` shows whether the machine was asked at all before the command ended.
    struct Case {
        const char* name;
        std::function<void(CMainPP5Test&)> arrange;
        std::vector<int> answers;
        const char* message; // null: none
        const char* caption; // of the wizard run; null: not run
        bool fileOutput;
        int connects;
    };
    const char* const optionsDiffer = "接続先の切削機のオプション構成が設定内容と異なります。\n[環境設定]ダイアログの["
                                      "切削機]タブの設定内容をご確認してください。";
    const char* const outputAnyway =
        "装着されているオプションが Carvona の設定と\n異なります。このまま出力してよろしいですか？";
    const Case cases[] = {
        {"all well", [](auto&) {}, {}, nullptr, "AA", false, 1},
        {"to a file: no connection",
         [](auto& t) { gui::control<QCheckBox>(t.page, CMainPP5::kIdToFile)->setChecked(true); },
         {},
         nullptr,
         "BB",
         true,
         0},
        {"file-output machine: into the chosen folder",
         [](auto& t) {
             t.machine().machine_id = 15; // takes its jobs as files
             // The folder picker is answered with this path, which must come out in the wizard's
             // request.
             t.env.files.script({QString("/jobs")});
         },
         {},
         nullptr,
         "AA",
         false,
         0},
        {"no answer without the menu extension",
         [](auto& t) { t.script.connect = -1; },
         {},
         "切削機から応答がありません。\n切削機の電源をオンにしてください。",
         nullptr,
         false,
         1},
        // Without the print server it is not the machine that does not answer.
        {"no print server",
         [](auto& t) {
             // The machine gives the same answer as in the case above; the failing queue list
             // alone changes the message.
             t.script.connect = -1;
             t.printServer = false;
         },
         {},
         "プリンタの一覧を取得できません。\n印刷サービス（CUPS）が動いているか確かめてください。",
         nullptr,
         false,
         1},
        {"driver did not open",
         [](auto& t) { t.script.connect = 1; },
         {},
         "切削機から応答がありません。\n切削機の電源をオンにしてください。",
         nullptr,
         false,
         1},
        {"machine error",
         [](auto& t) { t.script.errorFree = false; },
         {},
         "切削機でエラーが発生しました。",
         nullptr,
         false,
         1},
        {"NC commands",
         [](auto& t) { t.script.native = false; },
         {},
         "切削機のコマンド体系がNCコードに設定されているため、切削データの送信を中止します。\nQCL-"
         "1に変更してください。",
         nullptr,
         false,
         1},
        {"mounted rotary unit differs",
         [](auto& t) {
             // `work_sense` makes the mounted options count. The later case that leaves it off has
             // the same rotary unit and goes straight to the wizard.
             t.machine().work_sense = true;
             t.script.rotary = true;
         },
         {},
         optionsDiffer,
         nullptr,
         false,
         1},
        {"mounted tool changer differs",
         [](auto& t) {
             t.machine().work_sense = true;
             t.script.atc = true;
         },
         {},
         optionsDiffer,
         nullptr,
         false,
         1},
        {"differs, lenient, yes",
         [](auto& t) {
             t.machine().work_sense = true;
             // Turns the refusal into a question, and the scripted Yes lets the command go on to
             // the wizard.
             t.machine().no_check_machine_option = true;
             t.script.rotary = true;
         },
         {gui::IDYES},
         outputAnyway,
         "AA",
         false,
         1},
        {"differs, lenient, no",
         [](auto& t) {
             t.machine().work_sense = true;
             t.machine().no_check_machine_option = true;
             t.script.rotary = true;
         },
         {gui::IDNO},
         outputAnyway,
         nullptr,
         false,
         1},
        {"rotary unit not reported: not checked", [](auto& t) { t.script.rotary = true; }, {}, nullptr, "AA", false, 1},
        {"jewellery clamp refused",
         [](auto& t) {
             // Machine 9 is the one that gets the clamp check here; the connection itself
             // succeeded, so the refusal comes after it.
             t.machine().machine_id = 9;
             t.script.clampAllowed = false;
         },
         {},
         "装着されているクランプが Carvona "
         "の設定と\n異なるため、切削データの出力を中止します。\n設定を見直してください。",
         nullptr,
         false,
         1},
    };
    CVLRMachine::SetQueueLister([this](std::vector<platform::PrinterQueue>& queues) {
        queues.clear();
        // The list is left empty in both cases; what differs is whether listing worked at all, and
        // `printServer` is read at each call.
        return printServer;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers, print server, machine settings and the recorded request all start afresh, so a
        // case does not inherit what the one before arranged. The machine id and tool limit are
        // set again because the new settings replace them.
        script = MachineScript{};
        printServer = true;
        machine() = CMachineConfig{};
        machine().machine_id = 7;
        machine().tool_limit = 6.0;
        wizard.reset();
        // The messages pile up over the whole loop, so the number shown so far is kept and only
        // those added by this case are compared.
        const std::size_t before = env.texts().size();
        for (const int answer : c.answers)
            env.messages.script({answer});
        // Puts the tick for output to a file back to its stored state, which ends the one set in
        // the second case. It has to come before `arrange`, or it would undo that case's own tick.
        page->UpdatePage(false);
        c.arrange(*this);
        // The handler is called directly, since the page is not made active in this test and the
        // state of the button is not the subject.
        page->OnBnClickedCut();
        const std::vector<std::string> all = env.texts();
        const std::vector<std::string> texts(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        if (c.message == nullptr) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1U);
            EXPECT_EQ(texts[0], c.message);
        }
        EXPECT_EQ(wizard.has_value(), c.caption != nullptr);
        if (wizard && c.caption != nullptr) {
            EXPECT_EQ(wizard->caption.toStdString(), c.caption);
            EXPECT_EQ(wizard->fileOutput, c.fileOutput);
            // A folder is expected only when there was neither a connection nor output to a file.
            // That is true of the machine 15 case alone: the ticked box also has 0 connections,
            // but `fileOutput` is true there and the folder stays empty.
            EXPECT_EQ(wizard->folder.isEmpty(), c.connects != 0 || c.fileOutput);
        }
        EXPECT_EQ(script.connects, c.connects);
    }
}

// Adds a magazine of six places with "ball 2" in the second and the others empty. The places are
// counted from 0 in code and from 1 on screen, so slot 1 is shown as place 2.
class CAtcMagazineDlgTest : public CMainPP5Test {
protected:
    CAtcMagazineDlgTest()
    {
        atcMachine(6, std::nullopt);
        // This is a copy, so the changed stock has to be handed back to the settings.
        CAtcStock stock = env.host.settings.AtcStock();
        (void)stock.SetSlot(1, toolInfo(ball2));
        env.host.settings.SetAtcStock(stock);
    }
    // Column 1 holds the tool names and is the one that offers choices; column 2 gives an empty
    // list.
    QStringList choices(CAtcMagazineDlg& dialog, int row, int column = 1)
    {
        QStringList out;
        dialog.FillChoices(row, column, out);
        return out;
    }
    std::string cell(CAtcMagazineDlg& dialog, int row, int column)
    {
        return dialog.List()->topLevelItem(row)->text(column).toStdString();
    }
};

TEST_F(CAtcMagazineDlgTest, OffersReleaseAndToolsPlacedNowhereElse)
{
    CAtcMagazineDlg dialog;
    // Called directly so that the rows can be read without showing the dialog; a false result
    // means that it would not open.
    ASSERT_TRUE(dialog.OnInitDialog());
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 6);
    EXPECT_EQ(cell(dialog, 1, 0), "2");
    EXPECT_EQ(cell(dialog, 1, 1), "ball 2");
    EXPECT_EQ(cell(dialog, 1, 2), "ボール");
    // The tool above the limit is never offered; ball 2 sits in place 2, so not in place 5.
    EXPECT_EQ(choices(dialog, 4), (QStringList{"解除", "flat 3", "drill 1"}));
    // The row's own tool stays among its choices, so the list can show what is already placed
    // there.
    EXPECT_EQ(choices(dialog, 1), (QStringList{"解除", "flat 3", "ball 2", "drill 1"}));
    EXPECT_TRUE(choices(dialog, 4, 2).isEmpty());
    for (const TAVdbToolInfo& tool : dialog.MyTools())
        EXPECT_NE(tool.m_strName, "flat 6.001");

    dialog.OnChoice(1, 0); // 解除
    // `FindTool()` returns the place counted from 1, and 0 for a tool that is nowhere.
    EXPECT_EQ(dialog.Stock().FindTool(ball2), 0);
    EXPECT_EQ(cell(dialog, 1, 1), "");
    EXPECT_EQ(cell(dialog, 1, 3), "");
    EXPECT_EQ(choices(dialog, 4), (QStringList{"解除", "flat 3", "ball 2", "drill 1"}));
    // The second argument is an index into the choices of that row as they are now. With "ball 2"
    // free again, index 2 is "ball 2", and row 4 is place 5.
    dialog.OnChoice(4, 2);
    EXPECT_EQ(dialog.Stock().FindTool(ball2), 5);
}

TEST_F(CAtcMagazineDlgTest, EveryRowShowsTheSlotImageInAGridSelectedWhole)
{
    CAtcMagazineDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.List()->iconSize(), QSize(18, 16));
    EXPECT_EQ(dialog.List()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(dialog.List()->allColumnsShowFocus());
    EXPECT_TRUE(dialog.List()->styleSheet().contains("border-bottom")) << "grid lines";
    // The slot image with its white taken away: the corner is clear, the tool is drawn.
    const QImage slot = WithTransparentColor(LoadBitmapResource(293), qRgb(255, 255, 255));
    ASSERT_EQ(slot.size(), QSize(18, 16));
    for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row) {
        SCOPED_TRACE(row);
        // Images of different formats do not compare equal, so the drawn icon is first brought
        // into the format of the expected one.
        const QImage shown =
            dialog.List()->topLevelItem(row)->icon(0).pixmap(QSize(18, 16)).toImage().convertToFormat(slot.format());
        EXPECT_EQ(shown, slot);
    }
    // Checks the reference image itself: if it were wholly clear, the comparison in the loop would
    // prove nothing about the tool being drawn.
    EXPECT_EQ(qAlpha(slot.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(slot.pixel(8, 11)), 255);
}

TEST_F(CAtcMagazineDlgTest, TheSelectedRowShowsItsText)
{
    // The tool's name stands out of the selection's colour, focused or not.
    CAtcMagazineDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.resize(460, 260);
    dialog.show();
    QTreeWidget* list = dialog.List();
    list->setCurrentItem(list->topLevelItem(1));
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        // The selection may be drawn in another colour without focus, so the second pass moves the
        // focus to a button of the dialog.
        if (focused)
            list->setFocus();
        else
            dialog.findChild<QPushButton*>()->setFocus();
        QApplication::processEvents();
        const QImage shown = list->viewport()->grab().toImage();
        // Two pixels are left out on each side so that grid lines and the focus frame are not
        // counted as text.
        const QRect cell = list->visualRect(list->model()->index(1, 1)).adjusted(2, 2, -2, -2);
        // The selection's colour is sampled at the right end of the cell, which the short name
        // does not reach.
        const QColor background = shown.pixelColor(cell.right() - 1, cell.center().y());
        int contrasting = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                // Lightness runs from 0 to 255. With a background of 100, only pixels above 180 or
                // below 20 count, so faint smoothing around the letters does not pass for readable
                // text.
                if (std::abs(c.lightness() - background.lightness()) > 80)
                    ++contrasting;
            }
        }
        EXPECT_GT(contrasting, 20) << "the name \"ball 2\" is drawn where it can be read";
    }
}

TEST_F(CAtcMagazineDlgTest, CancelKeepsTheSettingsOkSavesThem)
{
    addProcess(flat3);
    enter();
    EXPECT_EQ(row(0)[0], "未設定");
    // Cancel goes first because it must leave nothing behind; after OK the tool would already have
    // its place and the second pass would show no change.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // A machining time predicted before: it holds only while the magazine does.
        job().GetTAVProject()->SaveTotalTime(500);
        env.files.scriptDialogs([this, ok](QDialog& shown) {
            auto& dialog = dynamic_cast<CAtcMagazineDlg&>(shown);
            dialog.OnChoice(2, 1); // flat 3 into place 3
            // The page follows at once.
            EXPECT_EQ(row(0)[0], "3");
            EXPECT_TRUE(gui::control<QPushButton>(page, CMainPP5::kIdCut)->isEnabled());
            ok ? dialog.accept() : dialog.reject();
            return ok ? static_cast<int>(gui::IDOK) : static_cast<int>(gui::IDCANCEL);
        });
        gui::control<QPushButton>(page, CMainPP5::kIdMagazine)->click();
        EXPECT_EQ(env.host.settings.AtcStock().FindTool(flat3), ok ? 3 : 0);
        EXPECT_EQ(row(0)[0], ok ? "3" : "未設定");
        // OK drops the kept time, leaving -1, while Cancel leaves the 500 s untouched.
        EXPECT_EQ(job().GetTAVProject()->GetTotalTime(), ok ? -1 : 500) << "predicted again with the new magazine";
    }
    std::int32_t places = 0;
    ASSERT_TRUE(RegReadDword(RegRoot::CurrentUser, CAtcStock::KeyOfPort("P"), "num_stock", places));
    EXPECT_EQ(places, 6);
    std::string third;
    // The value name is the place counted from 1 and the value is the tool's id as text.
    ASSERT_TRUE(RegReadString(RegRoot::CurrentUser, CAtcStock::KeyOfPort("P"), "3", third));
    EXPECT_EQ(third, flat3.toRpcString());
}

// OK over a hive that cannot be written says so and leaves the dialog open and the settings as
// they were; once the hive takes it, OK closes with the stock in the settings.
TEST_F(CAtcMagazineDlgTest, OkThatCannotSaveSaysSoAndStaysOpen)
{
    platform::test::TempFolder blocked;
    // A plain file takes the name that the registry path below needs as a folder, so writing the
    // user's hive there must fail.
    std::ofstream(blocked.path() / "file") << "x";
    platform::Registry unwritable(blocked.path() / "file" / "user.reg", blocked.path() / "machine.reg");
    CAtcMagazineDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.OnChoice(2, 1); // flat 3 into place 3
    // Swapped in only now, so that opening the dialog and choosing the tool still work with the
    // normal registry and just the saving fails.
    UseRegistry(&unwritable);
    dialog.accept();
    // Put back before the checks: an ASSERT that ends the test would otherwise leave the program
    // pointing at a local registry that no longer exists.
    UseRegistry(&env.hives.registry());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(env.texts().size(), 1U);
    EXPECT_EQ(env.texts()[0], kSettingsNotSavedText);
    EXPECT_EQ(env.host.settings.AtcStock().FindTool(flat3), 0);

    // The same dialog is accepted again without a new choice, so the edit must have survived the
    // failed attempt.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(env.host.settings.AtcStock().FindTool(flat3), 3);
    // Still the one message from the first attempt; a successful save says nothing.
    EXPECT_EQ(env.texts().size(), 1U);
}

TEST_F(CAtcMagazineDlgTest, WithoutUsableMyToolsTheEditorDoesNotOpen)
{
    // The thinnest tool has 1.0 mm, so none is left under this limit, even though "ball 2" is
    // already in the magazine. The limit appears in the message with two decimals.
    machine().tool_limit = 0.5;
    CAtcMagazineDlg dialog;
    EXPECT_FALSE(dialog.OnInitDialog());
    ASSERT_EQ(env.texts().size(), 1U);
    EXPECT_EQ(env.texts()[0],
              "切削機で使えるツールが1本もありません。\n刃径0.50(mm)以下のツールをマイツールに登録してください。");
}

} // namespace
