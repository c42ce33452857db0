// The first-run wizard over a scripted machine facade: the page flow, the abort on a first run
// and on configured settings, the machine record filled from what a machine reports, the
// summary text and the rules of the machine settings page.
#include "app/settings/CInitialSettingsPS.h"

#include "app/gui/ControlMap.h"
#include "app/settings/CInitialSettingsPages.h"
#include "app/settings/CMachineOptions.h"
#include "app/settings/MachineSelection.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/RegistryAccess.h"
#include "app/settings/tests/PictureCheck.h"
#include "app/settings/tests/SettingsDialogFixture.h"
#include "app/resources/DbEditorPictures.h"
#include "app/gui/tests/LayoutCheck.h"
#include "conddb/CTAVdbCuttingDB.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <fstream>

namespace {

using app::test::machineInfo;
using Page = CInitialSettingsPS::PageIndex;
// The stored machine record. hiveMachine() reads it straight from the registry, so a test can tell
// what was really written from what host.settings merely holds in memory.
const std::string kMachineKey = "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\Machine";
const std::string kColorKey = "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\Color";

// Drives the wizard by its own buttons against scripted machines. A test fills `script` first,
// because the search and the pages after it take their machines from there. The helpers then build
// on each other: open() stops on the welcome page, searched() goes on to the end of the search,
// pick() leaves the machine list, and toMyTools() runs through the summary and unit pages. Results
// are read from the active page, from the live settings in `host`, from the registry and from the
// messages shown.
class CInitialSettingsPSTest : public app::test::SettingsDialogTest {
protected:
    // `configured` false stands for a first run. It matters when the wizard is aborted: a
    // configured user gets the earlier settings back, while a first run is stored with machine id
    // 0.
    std::unique_ptr<CInitialSettingsPS> open(bool configured = false)
    {
        auto wizard = std::make_unique<CInitialSettingsPS>("AA", services, configured);
        wizard->Start();
        return wizard;
    }

    /// Welcome, Next, and the search run to its end.
    std::unique_ptr<CInitialSettingsPS> searched(bool configured = false)
    {
        auto wizard = open(configured);
        wizard->PressNext();
        // Where this ends depends on the script: on the machine list when a supported machine is
        // scripted, on the no-driver page when there is nothing to find or nothing can be listed.
        finishSearch(*wizard);
        return wizard;
    }

    /// Picks line `row` of the connected (false) or supported (true) list and presses Next.
    void pick(CInitialSettingsPS& wizard, bool supported, int row)
    {
        // One list control serves both kinds of machine, and the connected ones need no click. The
        // radio button has to come before the row, so that the row is set in the list it switches
        // to.
        if (supported)
            gui::control<QRadioButton>(&wizard, CInitialSettingsPP3::kSupportedId)->click();
        gui::control<QListWidget>(&wizard, CInitialSettingsPP3::kListId)->setCurrentRow(row);
        wizard.PressNext();
    }

    /// The wizard past the unit page, one supported machine connected and picked: on the
    /// My Tools page when the user's tools need it.
    std::unique_ptr<CInitialSettingsPS> toMyTools(bool configured = false)
    {
        // Model 2 from the connected list skips the machine settings page, so pick() ends on the
        // summary. The first Next after it commits the machine and the second leaves the unit
        // page; another model would need one more step.
        script.connected = {machineInfo(2, "Mill-C", "q1")};
        script.supported = script.connected;
        auto wizard = searched(configured);
        pick(*wizard, false, 0);
        wizard->PressNext();
        wizard->PressNext();
        return wizard;
    }

    /// A user's straight tool of `diameter` that is a My Tool; the database becomes the
    /// application's.
    platform::Guid addMyTool(CTAVdbCuttingDB& db, const char* name, double diameter)
    {
        // The id is returned only after the add, so the caller gets the one the tool has once it
        // is in the database. `host` keeps a plain pointer to the caller's database, which must
        // therefore be declared before the wizard and outlive it.
        CTAVdbTool tool;
        tool.m_strName = name;
        tool.m_nUserDef = 1;
        tool.m_lfDiameter = diameter;
        tool.m_lfBladeLength = 10.0;
        (void)db.AddNewTool(tool, /*addToMyTools=*/true);
        host.database = &db;
        return tool.m_uuid;
    }

    std::int32_t hiveMachine()
    {
        // The -1 stays when the value cannot be read. It differs from 0, which an aborted first
        // run stores, so a missing value cannot pass for a machine marked as not chosen.
        std::int32_t id = -1;
        (void)RegReadDword(RegRoot::CurrentUser, kMachineKey, "machine_id", id);
        return id;
    }
};

TEST_F(CInitialSettingsPSTest, WithoutAnInstalledDriverTheWizardCanOnlyClose)
{
    // Nothing installed, and nothing listable at all (no print server, no file-output machine).
    for (const bool listable : {true, false}) {
        // Both causes must end alike: an empty list of machines and a failed listing lead to the
        // same page, with no message box or retry in between.
        SCOPED_TRACE(listable ? "no machine" : "machines cannot be listed");
        script.listable = listable;
        auto wizard = open();
        EXPECT_EQ(wizard->WizardButtons(), unsigned(CTSYPropSheet::PSWIZB_NEXT));
        wizard->PressNext();
        ASSERT_EQ(wizard->GetActiveIndex(), Page::kSearch);
        EXPECT_EQ(wizard->WizardButtons(), 0u);
        EXPECT_FALSE(wizard->CancelButton()->isEnabled()) << "the search cannot be cancelled";
        finishSearch(*wizard);
        EXPECT_EQ(wizard->GetActiveIndex(), Page::kNoDriver);
        EXPECT_EQ(wizard->WizardButtons(), 0u);
        EXPECT_EQ(wizard->CancelButton()->text().toStdString(), "閉じる");
        // One Cancel is enough here. On the pages where there is something to abort, the first
        // Cancel only leads to the aborted page and a second one closes the wizard.
        wizard->PressCancel();
        EXPECT_EQ(wizard->result(), gui::IDCANCEL);
    }
}

// Two conditions hold the page, and the test meets them one at a time. By the test's own steps the
// clock stands at 1400 ms (search not begun), then 1600 ms (past the 1500 ms wait, so the search
// can finish while the clip runs), then 4000 ms, when the clip is over and the page may move on.
TEST_F(CInitialSettingsPSTest, TheSearchMovesOnOnlyWhenTheClipHasStoppedAndTheSearchIsDone)
{
    script.supported = {machineInfo(2, "Mill-C", "q1")};
    auto wizard = open();
    wizard->PressNext();
    auto* page = dynamic_cast<CMachineSearchPage*>(wizard->GetActivePage());
    ASSERT_NE(page, nullptr);
    clock.advance(std::chrono::milliseconds(1400));
    page->Tick();
    EXPECT_FALSE(page->SearchDone()) << "the search waits 1500 ms";
    EXPECT_EQ(page->ClipFrame(), 2);
    clock.advance(std::chrono::milliseconds(200));
    // Ticks are repeated until the search reports its end, so the test does not depend on the
    // search finishing within a single tick.
    tickUntil(*page, [&] { return page->SearchDone(); });
    ASSERT_TRUE(page->SearchDone());
    EXPECT_EQ(wizard->GetActiveIndex(), Page::kSearch) << "the clip still plays";
    clock.advance(std::chrono::milliseconds(2400));
    page->Tick();
    EXPECT_EQ(wizard->GetActiveIndex(), Page::kMachineList);
    // The clip stops on its last frame instead of starting again, even though the clock has jumped
    // well ahead in one step.
    EXPECT_EQ(page->ClipFrame(), CMachineSearchPage::kClipFrames - 1);
    EXPECT_TRUE(wizard->CancelButton()->isEnabled());
}

TEST_F(CInitialSettingsPSTest, NextWithoutASelectionAsksForOneAndStays)
{
    // Only the supported list has an entry, which is enough for the search to reach the machine
    // list. No row is picked, so Next has nothing to take over.
    script.supported = {machineInfo(2, "Mill-C", "q1")};
    auto wizard = searched();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kMachineList);
    wizard->PressNext();
    EXPECT_EQ(wizard->GetActiveIndex(), Page::kMachineList);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"切削機を選択してください。"});
}

// The way forward depends on both the model and the list, but the way back only on the list.
// Connected model 6 shows this: it goes through its settings page to the summary, yet Back from
// there returns to the machine list and not to the settings.
TEST_F(CInitialSettingsPSTest, WhereAChosenMachineLeadsAndWhereBackReturns)
{
    struct Case {
        const char* name;
        std::int32_t id;
        bool fromSupported;
        Page after;
    };
    const Case cases[] = {
        {"connected, model 2: straight to the summary", 2, false, Page::kSummary},
        {"connected, model 6: its settings first", 6, false, Page::kMachineSettings},
        {"supported, model 2: its settings first", 2, true, Page::kMachineSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = c.id == 2 ? "Mill-C" : "Mill-6";
        script.supported = {machineInfo(c.id, model, "q1")};
        script.connected = {machineInfo(c.id, model, "q1")};
        auto wizard = searched();
        ASSERT_EQ(wizard->GetActiveIndex(), Page::kMachineList);
        pick(*wizard, c.fromSupported, 0);
        ASSERT_EQ(wizard->GetActiveIndex(), c.after);
        EXPECT_EQ(wizard->m_bFromSupportedList, c.fromSupported);
        // Cases that stop at the settings page need one more Next, so that all of them try Back
        // from the same place, the summary.
        if (c.after == Page::kMachineSettings)
            wizard->PressNext();
        ASSERT_EQ(wizard->GetActiveIndex(), Page::kSummary);
        wizard->PressBack();
        EXPECT_EQ(wizard->GetActiveIndex(), c.fromSupported ? Page::kMachineSettings : Page::kMachineList);
    }
}

// Follows one machine from the scripted report to the stored record. The summary already names
// spindle S-21 before the commit, and Next must then store that same spindle as id 21, so the text
// shown and the record written cannot drift apart.
TEST_F(CInitialSettingsPSTest, TheSummaryCommitsTheMachineWithItsFirstSpindle)
{
    script.connected = {machineInfo(2, "Mill-C", "q1")};
    script.supported = script.connected;
    script.atc = true;
    auto wizard = searched();
    pick(*wizard, false, 0);
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kSummary);
    EXPECT_EQ(gui::control<QLabel>(wizard.get(), CInitialSettingsPP5::kSummaryId)->text().toStdString(),
              "機種名：Mill-C (q1)\r\nテーブルオプション：T-22\r\nスピンドルユニット：S-21\r\n"
              "装着オプション1：ATC(C-41)\r\nプリンタ名：q1\r\n")
        << "the spindle unit the machine gets is named";
    wizard->PressNext();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kUnit);
    // Next has to reach three places: the live settings, the registry, and the application, which
    // is told to reload exactly once.
    EXPECT_EQ(host.settings.machine.machine_id, 2);
    EXPECT_EQ(host.settings.machine.spindle_id, 21) << "the first spindle listed";
    EXPECT_EQ(host.settings.machine.output, "q1");
    EXPECT_EQ(hiveMachine(), 2);
    EXPECT_EQ(reloads, 1);
}

TEST_F(CInitialSettingsPSTest, TheUnitPageChangesTheLiveUnitAndComesBackAfterACancel)
{
    CTAVdbCuttingDB db;
    // A 3 mm tool lies under the machine's 6 mm limit. Without a usable My Tool the wizard would
    // stay on the My Tools page and never reach the finish page further down.
    addMyTool(db, "T3", 3.0);
    script.connected = {machineInfo(2, "Mill-C", "q1")};
    script.supported = script.connected;
    auto wizard = searched();
    pick(*wizard, false, 0);
    wizard->PressNext();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kUnit);
    auto* inch = gui::control<QRadioButton>(wizard.get(), CInitialSettingsPP6::kInchId);
    auto* mm = gui::control<QRadioButton>(wizard.get(), CInitialSettingsPP6::kMillimetreId);
    // The radio button works on the live settings at the click, not at Next. That is why the unit
    // is already 1 here and has to survive the detour over the aborted page.
    inch->click();
    EXPECT_EQ(host.settings.unit, 1) << "at once";
    EXPECT_FALSE(mm->isChecked());
    wizard->PressCancel();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kAborted);
    EXPECT_EQ(wizard->CancelButton()->text().toStdString(), "閉じる");
    EXPECT_EQ(wizard->WizardButtons(), unsigned(CTSYPropSheet::PSWIZB_BACK));
    // Back on the aborted page returns to the page where Cancel was pressed, here the unit page,
    // with the choice made there still showing.
    wizard->PressBack();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kUnit);
    EXPECT_TRUE(inch->isChecked());
    EXPECT_FALSE(mm->isChecked());
    wizard->PressNext();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kMyTools);
    wizard->PressNext();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kFinish) << "the user's tool serves the machine";
    // Finishing closes with its own result code, different from IDOK and IDCANCEL, and tells the
    // application about its panes once.
    wizard->PressFinish();
    EXPECT_EQ(wizard->result(), CTSYPropSheet::ID_WIZFINISH);
    EXPECT_EQ(panes, 1);
    EXPECT_EQ(host.settings.unit, 1);
}

// Two rules of the My Tools page in one run. Being ticked is not enough to pass, since the only
// tool is 8.00 mm wide against a limit of 6.00 mm. A tool registered on this page also lasts only
// if the wizard is completed: the abort removes it from the database although it was already added
// there.
TEST_F(CInitialSettingsPSTest, MyToolsNeedAUsableTickAndAnAbortTakesBackUnsavedTools)
{
    CTAVdbCuttingDB db;
    (void)addMyTool(db, "Big", 8.0);
    auto wizard = toMyTools(/*configured=*/true);
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kMyTools);
    wizard->PressNext();
    EXPECT_EQ(wizard->GetActiveIndex(), Page::kMyTools) << "only a tool above the limit is ticked";
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text.toStdString(),
              "切削機で使えるツールが1本もありません。\n刃径6.00(mm)以下のツールをマイツールに登録してください。");

    auto* page = dynamic_cast<CInitialSettingsPP7*>(wizard->GetActivePage());
    ASSERT_NE(page, nullptr);
    CToolSpecEditor& editor = page->Editor();
    editor.Button(CToolSpecEditor::kNew)->click();
    EXPECT_EQ(wizard->WizardButtons(), unsigned(CTSYPropSheet::PSWIZB_BACK)) << "Back only while preparing";
    ASSERT_TRUE(editor.OnRegister());
    // Copied, not referenced, because the id is needed after the wizard has closed. The newest
    // tool is the last in the editor's list, in the same position as its row.
    const TAVdbToolInfo registered = editor.m_tools.back();
    EXPECT_EQ(editor.List()->item(editor.m_nTools - 1)->checkState(), Qt::Checked) << "a new tool is a My Tool";
    // The first Cancel only shows the aborted page, from which Back would still be possible. The
    // tool is looked for after the second one, which ends the wizard.
    wizard->PressCancel();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kAborted);
    wizard->PressCancel();
    std::vector<TAVdbToolInfo> left;
    (void)db.EnumToolInfo(left);
    EXPECT_TRUE(
        std::none_of(left.begin(), left.end(), [&](const TAVdbToolInfo& t) { return t.m_uuid == registered.m_uuid; }));
    // The tool's record and its My Tools mark are checked separately, so that no mark is left
    // behind for a tool that is gone.
    EXPECT_FALSE(db.IsMyTool(registered.m_uuid));
    // `host` belongs to the fixture and outlives this function's database, so the pointer is
    // cleared before the database goes out of scope.
    host.database = nullptr;
}

TEST_F(CInitialSettingsPSTest, MyToolsOpensOnTheFirstTool)
{
    // The tools' colours are set again on every activation; that is no pick of a row.
    CTAVdbCuttingDB db;
    (void)addMyTool(db, "T3", 3.0);
    (void)addMyTool(db, "T4", 4.0);
    (void)addMyTool(db, "Big", 8.0);
    auto wizard = toMyTools();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kMyTools);
    auto* page = dynamic_cast<CInitialSettingsPP7*>(wizard->GetActivePage());
    ASSERT_NE(page, nullptr);
    CToolSpecEditor& editor = page->Editor();
    // The selected row, the editor's own index and the name field are three separate pieces of
    // state. All must point at the first tool, T3; if colouring the rows counted as a pick, they
    // would end up on a later one.
    EXPECT_EQ(editor.List()->currentRow(), 0);
    EXPECT_EQ(editor.m_nCurrent, 0);
    EXPECT_EQ(gui::control<QLineEdit>(&editor, CToolSpecEditor::kName)->text().toStdString(), "T3");
    host.database = nullptr;
}

TEST_F(CInitialSettingsPSTest, AMyToolsRowsSignFollowsItsTick)
{
    // Shipped tools and the user's alike: a ticked row has no sign, one not ticked the no-entry.
    CTAVdbCuttingDB db;
    (void)addMyTool(db, "Mine", 3.0);
    // Added without the My Tools mark, so this row starts unticked while "Mine" starts ticked.
    // Both diameters are below the 6 mm limit, which keeps size out of the comparison.
    CTAVdbTool shipped;
    shipped.m_strName = "Shipped";
    shipped.m_lfDiameter = 2.0;
    shipped.m_lfBladeLength = 10.0;
    (void)db.AddNewTool(shipped, /*addToMyTools=*/false);
    auto wizard = toMyTools();
    ASSERT_EQ(wizard->GetActiveIndex(), Page::kMyTools);
    QListWidget* list = dynamic_cast<CInitialSettingsPP7&>(*wizard->GetActivePage()).Editor().List();
    // QIcon has no comparison of its own, so both icons are drawn at the same size and their
    // pixels compared.
    const auto sign = [](const QIcon& icon) { return icon.pixmap(18, 16).toImage(); };
    const QImage blank = sign(RowIcon(0));
    const QImage noEntry = sign(RowIcon(1));
    // If the two signs looked the same, every comparison in the loop would pass whatever the rows
    // showed.
    ASSERT_NE(blank, noEntry);
    ASSERT_EQ(list->count(), 2);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        SCOPED_TRACE(item->text().toStdString());
        EXPECT_EQ(sign(item->icon()), item->checkState() == Qt::Checked ? blank : noEntry);
        // Flipping the tick shows each row in both states, and the sign has to change at once,
        // without the page being opened again.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        EXPECT_EQ(sign(item->icon()), item->checkState() == Qt::Checked ? blank : noEntry);
    }
    host.database = nullptr;
}

// The summary stores machine 2 long before the wizard is finished, so an abort has something to
// undo. A configured user gets everything back: machine 6 and unit 0. On a first run only the
// machine is reset, to 0, and the inch setting stays. The stored path colour must come through
// both ways unchanged.
TEST_F(CInitialSettingsPSTest, AnAbortAfterTheSummaryKeepsConfiguredSettingsAndMarksAFirstRun)
{
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "first run");
        host.settings.machine.machine_id = configured ? 6 : 0;
        host.settings.unit = 0;
        host.settings.colours[CUserSettings::kPath] = 0x123456;
        // Saved first, so that the registry holds a known starting point which the configured case
        // can return to.
        ASSERT_TRUE(host.settings.Save());
        script.connected = {machineInfo(2, "Mill-C", "q1")};
        script.supported = script.connected;
        auto wizard = searched(configured);
        pick(*wizard, false, 0);
        wizard->PressNext();
        // Without this check the configured case could pass simply because nothing had been
        // written and there was nothing to take back.
        ASSERT_EQ(hiveMachine(), 2) << "the summary committed the machine";
        gui::control<QRadioButton>(wizard.get(), CInitialSettingsPP6::kInchId)->click();
        wizard->PressCancel();
        wizard->PressCancel();
        EXPECT_EQ(wizard->result(), gui::IDCANCEL);
        EXPECT_EQ(hiveMachine(), configured ? 6 : 0);
        std::int32_t path = 0;
        EXPECT_TRUE(RegReadDword(RegRoot::CurrentUser, kColorKey, "path", path));
        EXPECT_EQ(path, 0x123456);
        EXPECT_EQ(host.settings.unit, configured ? 0 : 1);
    }
}

TEST_F(CInitialSettingsPSTest, AHiveThatCannotBeWrittenKeepsTheWizardOnItsPage)
{
    script.connected = {machineInfo(2, "Mill-C", "q1")};
    script.supported = script.connected;
    auto wizard = searched();
    pick(*wizard, false, 0);
    // The failing commit is put in only now, so the search and the pick run as usual. The wizard
    // is already open, so its own m_services is changed as well as the fixture's.
    services.commit = [](const CUserSettings&) { return false; };
    wizard->m_services.commit = services.commit;
    wizard->PressNext();
    EXPECT_EQ(wizard->GetActiveIndex(), Page::kSummary);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.indexOf("保存できませんでした"), -1);
}

// A first run cancelled over a hive that cannot be written: the wizard could not mark the
// machine as not chosen, and says so instead of closing as if it had.
TEST_F(CInitialSettingsPSTest, AFirstRunAbortThatCannotBeSavedSaysSo)
{
    // "file" is an ordinary file, and the user registry is placed beneath it as if it were a
    // folder. Such a path cannot be created, so saving fails without any change to access rights.
    platform::test::TempFolder blocked;
    std::ofstream(blocked.path() / "file") << "x";
    platform::Registry unwritable(blocked.path() / "file" / "user.reg", blocked.path() / "machine.reg");
    auto wizard = open();
    // Exchanged after opening, so only the abort meets the broken registry. The fixture's registry
    // is put back before the checks, because `unwritable` lives no longer than this test.
    UseRegistry(&unwritable);
    wizard->PressCancel();
    wizard->PressCancel();
    UseRegistry(&hives.registry());
    // Unlike a failed commit on the summary page, this failure does not hold the wizard open: it
    // reports the problem once and still closes as cancelled.
    EXPECT_EQ(wizard->result(), gui::IDCANCEL);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.toStdString(), kSettingsNotSavedText);
}

// In the script -1 means that the machine reports nothing, and the filling then falls back on the
// model. Model 9 with no table reported gets table 1, but table 12 when 12 is reported; model 6
// gets table 22 without a report. A mounted rotary unit 32 is taken as it is. With the options
// switched off their ids become 0, yet model 6 keeps its stock count of 4.
TEST_F(CInitialSettingsPSTest, RecordFillingTakesWhatTheMachineReports)
{
    struct Case {
        const char* name;
        std::int32_t id;
        bool rotary, atc;
        std::int32_t mounted, table;
        std::int32_t wantRotation, wantAtc, wantTable, wantStock;
    };
    const Case cases[] = {
        {"mounted unit wins over the model's", 6, true, true, 32, -1, 32, 46, 22, 4},
        {"switched off: nothing mounted", 6, false, false, -1, -1, 0, 0, 22, 4},
        {"switched off, several tables: table 1", 9, false, false, -1, -1, 0, 0, 1, 0},
        {"several tables: the one reported", 9, true, false, -1, 12, 6, 0, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.rotary = c.rotary;
        script.atc = c.atc;
        script.mounted = c.mounted;
        script.table = c.table;
        // Built anew for each case, after the script is set. The fake notes its connects in that
        // script, which is how the name it was connected by can be checked below.
        app::test::FakeMachine machine(script);
        CMachineConfig config;
        CUserSettings queries;
        FillMachineConfig(machine, queries, &host.settings, machineInfo(c.id, "M", "p"), config);
        EXPECT_EQ(config.rotation_id, c.wantRotation);
        EXPECT_EQ(config.atc_id, c.wantAtc);
        EXPECT_EQ(config.table_id, c.wantTable);
        EXPECT_EQ(config.atc_stock, c.wantStock);
        EXPECT_EQ(config.output, "p");
        // The printer has to be in the live settings by the time of the connect, so the filling
        // writes to host.settings too and not only to the record it fills.
        EXPECT_EQ(host.settings.machine.output, "p") << "the printer is the live output before the connect";
        EXPECT_EQ(script.connects.back(), "M");
    }
}

// Options are numbered as they are written, not by kind. The tool changer is option 1 while it is
// alone and becomes option 2 once a rotary unit is present. An empty printer name, or a spindle
// name not passed, leaves out its whole line.
TEST(MachineSummary, NumbersTheOptionsAndLeavesOutAnEmptyPrinter)
{
    CMachineConfig config;
    config.machine_name = "Mill-C";
    config.table_name = "T-22";
    config.atc_id = 41;
    config.atc_name = "C-41";
    EXPECT_EQ(FormatMachineSummary(config, "").toStdString(),
              "機種名：Mill-C\r\nテーブルオプション：T-22\r\n装着オプション1：ATC(C-41)\r\n");
    config.rotation_id = 31;
    config.rotation_name = "R-31";
    EXPECT_EQ(FormatMachineSummary(config, "q").toStdString(),
              "機種名：Mill-C\r\nテーブルオプション：T-22\r\n装着オプション1：回転軸ユニット(R-31)\r\n"
              "装着オプション2：ATC(C-41)\r\nプリンタ名：q\r\n");
    // The wizard's summary names the spindle unit the machine is set up with.
    EXPECT_EQ(FormatMachineSummary(config, "q", "S-7").toStdString(),
              "機種名：Mill-C\r\nテーブルオプション：T-22\r\nスピンドルユニット：S-7\r\n"
              "装着オプション1：回転軸ユニット(R-31)\r\n装着オプション2：ATC(C-41)\r\nプリンタ名：q\r\n");
}

/// The wizard on its machine settings page for a machine picked from the supported list.
class MachineSettingsPageTest : public CInitialSettingsPSTest {
protected:
    CMachineOptions& settingsPage(std::int32_t id, std::int32_t table = -1, bool rotary = false, bool atc = false)
    {
        // Scripted only as supported, because a machine from that list stops at its settings page
        // whatever the model, while connected model 2 would skip it.
        script.supported = {machineInfo(id, "Mill", "q1")};
        script.table = table;
        script.rotary = rotary;
        script.atc = atc;
        wizard = searched();
        pick(*wizard, true, 0);
        // EXPECT is used because an ASSERT can only stand in a function that returns nothing. On a
        // wrong page the cast to a reference below throws, so the test cannot go on with a bad
        // page.
        EXPECT_EQ(wizard->GetActiveIndex(), Page::kMachineSettings);
        return dynamic_cast<CInitialSettingsPP4&>(*wizard->GetActivePage()).Options();
    }
    // A member and not a local, because the options returned by settingsPage() belong to a page of
    // this wizard. Empty until settingsPage() has run.
    std::unique_ptr<CInitialSettingsPS> wizard;
};

// The script reports no tool changer, yet the record gets changer 4: for this model the rule
// outweighs the report. A click on the box is undone at once, and leaving the page stores the
// stock count of 10.
TEST_F(MachineSettingsPageTest, Machine14KeepsItsToolChanger)
{
    CMachineOptions& page = settingsPage(14);
    EXPECT_EQ(wizard->m_config.atc_id, 4);
    EXPECT_TRUE(page.m_pAtc->isChecked());
    page.m_pAtc->click();
    EXPECT_TRUE(page.m_pAtc->isChecked()) << "it cannot be cleared";
    wizard->PressNext();
    EXPECT_EQ(wizard->m_config.atc_id, 4);
    EXPECT_EQ(wizard->m_config.atc_stock, 10);
}

TEST_F(MachineSettingsPageTest, Machine6WithTheRotaryUnitOffersOnlyTheFirstStockCount)
{
    CMachineOptions& page = settingsPage(6, -1, /*rotary=*/true, /*atc=*/true);
    ASSERT_TRUE(page.m_pRotary->isChecked());
    EXPECT_EQ(page.m_pStock->count(), 1);
    // Switching the rotary unit off must fill the stock list again at once, from one entry to two,
    // without leaving the page.
    page.m_pRotary->click();
    EXPECT_EQ(page.m_pStock->count(), 2);
}

// The tie works in both directions. Ticking the rotary unit moves the table from 11 to 10 and
// clearing it brings 11 back; choosing the first table line ticks the unit, and choosing the
// second clears it. A change to one side has to keep the other in step, or the record would
// describe a machine that cannot exist.
TEST_F(MachineSettingsPageTest, Machines9And10TieTheTableToTheRotaryUnit)
{
    CMachineOptions& page = settingsPage(9, 11);
    // A reference to the wizard's own record, so each check sees what the page has just written
    // there.
    CMachineConfig& config = wizard->m_config;
    ASSERT_EQ(config.table_id, 11);
    ASSERT_FALSE(page.m_pRotary->isChecked());
    page.m_pRotary->click();
    EXPECT_EQ(config.rotation_id, 6);
    EXPECT_EQ(config.table_id, 10) << "a rotary unit on machine 9 or 10 takes table 10";
    page.m_pRotary->click();
    EXPECT_EQ(config.rotation_id, 0);
    EXPECT_EQ(config.table_id, 11);
    struct Case {
        int line;
        std::int32_t table;
        bool rotary;
    };
    // The lines alternate between with and without the rotary unit, so each step has to change the
    // box and a state left over from the step before would show.
    const Case cases[] = {{0, 10, true}, {1, 11, false}, {0, 10, true}, {3, 13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        page.OnTableSelected(c.line);
        EXPECT_EQ(page.m_pRotary->isChecked(), c.rotary);
        EXPECT_EQ(config.rotation_id != 0, c.rotary);
        EXPECT_EQ(config.table_id, c.rotary ? 10 : 11);
    }
}

TEST_F(MachineSettingsPageTest, EmptyLibraryListsLeaveTheirCombosEmptyAndTheIdsAlone)
{
    CMachineOptions& page = settingsPage(15, 7);
    // An id that no list contains. Filling an empty list must not replace it, whereas a machine
    // with listed spindles gets the first one. The two Next presses at the end carry it through
    // the summary into the live settings.
    wizard->m_config.spindle_id = 99;
    page.FillSpindles();
    page.FillTables();
    EXPECT_EQ(page.m_pSpindle->count(), 0);
    EXPECT_FALSE(page.m_pSpindle->isEnabled());
    EXPECT_FALSE(page.m_pTable->isEnabled());
    EXPECT_EQ(wizard->m_config.spindle_id, 99);
    EXPECT_EQ(wizard->m_config.table_id, 7);
    wizard->PressNext();
    wizard->PressNext();
    EXPECT_EQ(host.settings.machine.spindle_id, 99) << "no spindle listed: the id stays";
}

TEST_F(CInitialSettingsPSTest, WelcomeNoDriverAndAbortedShowTheMachineOverTheBand)
{
    auto wizard = open();
    for (int page = 0; page < wizard->GetPageCount(); ++page) {
        SCOPED_TRACE(page);
        const QWidget* shown = wizard->GetPage(page);
        const bool pictures = page == Page::kWelcome || page == Page::kNoDriver || page == Page::kAborted;
        auto* band = gui::control<QLabel>(shown, CInitialSettingsPage::kBandPictureId);
        auto* machine = gui::control<QWidget>(shown, CInitialSettingsPage::kMachinePictureId);
        // The other pages must not have the control at all; a hidden or empty picture would fail
        // here.
        if (!pictures) {
            EXPECT_EQ(machine, nullptr);
            continue;
        }
        app::test::expectPicture(shown, CInitialSettingsPage::kBandPictureId, 193, /*masked=*/false);
        app::test::expectPicture(shown, CInitialSettingsPage::kMachinePictureId, 211, /*masked=*/true);
        ASSERT_NE(machine, nullptr);
        // The parent matters twice: the mask lets the band show through only if the band lies
        // behind it, and the machine's geometry is relative to its parent, so the comparison with
        // the band's rectangle below relies on it.
        EXPECT_EQ(machine->parentWidget(), band) << "the band shows through the machine's mask";
        EXPECT_TRUE(band->rect().contains(machine->geometry())) << "the machine stands on the band";
    }
}

TEST_F(MachineSettingsPageTest, EscapeInAnOpenListClosesTheListAndNotTheWizard)
{
    CMachineOptions& page = settingsPage(9, 11);
    wizard->show();
    QApplication::setActiveWindow(wizard.get());
    (void)QTest::qWaitForWindowActive(wizard.get()); // not without a window manager
    QComboBox* list = page.m_pSpindle;
    // The case needs a model with spindles to list; for model 15 this box is empty and disabled.
    ASSERT_TRUE(list->isEnabled());
    list->setFocus();
    list->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->view()->window()));
    // The key as the window system hands it over, to the window that has the keyboard.
    QTest::keyClick(wizard->windowHandle(), Qt::Key_Escape);
    // Lets the event loop run, so that a close still waiting in the queue has happened before the
    // list is checked.
    QTest::qWait(20);
    EXPECT_FALSE(list->view()->isVisible()) << "the list closes";
    EXPECT_TRUE(wizard->isVisible()) << "the wizard stays";
    EXPECT_EQ(wizard->GetActiveIndex(), Page::kMachineSettings);
    // Escape with no list open is the wizard's Cancel, as ever.
    QTest::keyClick(list, Qt::Key_Escape);
    // Shows that the first Escape was held back only by the open list: the same key now leaves the
    // page.
    EXPECT_NE(wizard->GetActiveIndex(), Page::kMachineSettings);
}

TEST_F(CInitialSettingsPSTest, EveryPageShowsWholeAtTheWizardsOwnSize)
{
    auto wizard = open();
    wizard->show();
    int shown = 0;
    for (int page = 0; page < wizard->GetPageCount(); ++page) {
        SCOPED_TRACE(page);
        // A page that refuses to open does not end the loop, so the remaining ones are still
        // checked; the count after the loop turns the refusal into a failure.
        if (!wizard->SetActivePage(page))
            continue;
        ++shown;
        // Pending layout and paint events must be handled first, or the page would be measured
        // before it has its final positions.
        QApplication::processEvents();
        app::test::expectTidyLayout(wizard.get());
    }
    EXPECT_EQ(shown, wizard->GetPageCount());
}

} // namespace
