// The first-run wizard's machine list and the settings sheet over the real machine-information
// library, with the queues a user's print server holds: printer machines listed beside the
// file-output machine and told apart from it; the Cedar offered with its spindles and its tool
// changer; a change to it and back that keeps the user's own settings and tools.
#include "app/settings/CInitialSettingsPS.h"
#include "app/settings/CInitialSettingsPages.h"
#include "app/settings/CMachineOptions.h"
#include "app/settings/CSettingsPS.h"
#include "app/settings/CSettingsPages.h"
#include "app/settings/tests/DbTestData.h"
#include "app/settings/tests/SettingsDialogFixture.h"

#include "app/document/CCarvonaDoc.h"
#include "app/gui/ControlMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace {

QStringList items(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

class KnownMachinesTest : public app::test::SettingsDialogTest {
protected:
    KnownMachinesTest()
    {
        // The real library and the real facade over these queues.
        CUserSettings::SetMachineInfoLibraryName("TAVext.dll");
        CVLRMachine::SetFactory({});
        CVLRMachine::SetQueueLister([this](std::vector<platform::PrinterQueue>& list) {
            list = queues;
            return true;
        });
        host.database = &db;
    }
    ~KnownMachinesTest() override { CVLRMachine::SetQueueLister({}); }

    std::vector<platform::PrinterQueue> queues{{"poplar-1", "Velmor Poplar", "usb://Velmor/Poplar", false},
                                               {"cedar-1", "Velmor Cedar", "usb://Velmor/Cedar", false}};
    CTAVdbCuttingDB db;
    CCarvonaDoc doc;
};

TEST_F(KnownMachinesTest, TheWizardListsThePrinterMachinesBesideTheFileOutputMachine)
{
    CInitialSettingsPS wizard("AA", services, /*configured=*/false);
    wizard.Start();
    wizard.PressNext();
    finishSearch(wizard);
    ASSERT_NE(dynamic_cast<CInitialSettingsPP3*>(wizard.GetActivePage()), nullptr);
    auto* list = gui::control<QListWidget>(wizard.GetActivePage(), CInitialSettingsPP3::kListId);
    auto* heading = gui::control<QLabel>(wizard.GetActivePage(), CInitialSettingsPage::kHeadingId);
    EXPECT_EQ(heading->text().toStdString(), "コンピュータには下記の切削機が接続されています。");
    gui::control<QRadioButton>(wizard.GetActivePage(), CInitialSettingsPP3::kSupportedId)->click();
    EXPECT_EQ(heading->text().toStdString(), "下記の切削機に対応しています。");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    EXPECT_TRUE(shown.contains("Cedar (cedar-1)")) << shown.join(" / ").toStdString();
    EXPECT_TRUE(shown.contains("Poplar (poplar-1)")) << shown.join(" / ").toStdString();
    EXPECT_TRUE(shown.contains("QCL-1 Mill　［ファイル出力］")) << shown.join(" / ").toStdString();

    // The marked entry is chosen by its own name.
    list->setCurrentRow(static_cast<int>(shown.indexOf("QCL-1 Mill　［ファイル出力］")));
    wizard.PressNext();
    EXPECT_EQ(wizard.m_chosen.displayName, "QCL-1 Mill");
    EXPECT_EQ(wizard.m_config.machine_id, 15);
}

TEST_F(KnownMachinesTest, TheFileOutputMachineListedUnderAHazelQueueHasNoPrinterOfItsOwn)
{
    queues.push_back({"hazel-1", "Velmor Hazel", "usb://Velmor/Hazel", false});
    CInitialSettingsPS wizard("AA", services, /*configured=*/false);
    wizard.Start();
    wizard.PressNext();
    finishSearch(wizard);
    gui::control<QRadioButton>(wizard.GetActivePage(), CInitialSettingsPP3::kSupportedId)->click();
    auto* list = gui::control<QListWidget>(wizard.GetActivePage(), CInitialSettingsPP3::kListId);
    const QList<QListWidgetItem*> found = list->findItems("QCL-1 Mill　［ファイル出力］", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    wizard.PressNext();
    EXPECT_EQ(wizard.m_config.machine_id, 15);
    EXPECT_EQ(wizard.m_config.output, "") << "its files go into a folder, not to the Hazel's queue";
    if (dynamic_cast<CInitialSettingsPP4*>(wizard.GetActivePage()) != nullptr) {
        EXPECT_EQ(gui::control<QLineEdit>(wizard.GetActivePage(), CInitialSettingsPP4::kPrinterId)->text(), "");
        wizard.PressNext();
    }
    ASSERT_NE(dynamic_cast<CInitialSettingsPP5*>(wizard.GetActivePage()), nullptr);
    const QString summary = gui::control<QLabel>(wizard.GetActivePage(), CInitialSettingsPP5::kSummaryId)->text();
    EXPECT_FALSE(summary.contains("プリンタ名")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("スピンドルユニット：Standard")) << summary.toStdString();
    wizard.PressNext();
    EXPECT_EQ(host.settings.machine.machine_id, 15);
    EXPECT_EQ(host.settings.machine.output, "");
}

TEST_F(KnownMachinesTest, TheSettingsSheetOffersTheCedarAndAChangeBackKeepsTheUsersOwn)
{
    // A Poplar user with inches, a mouse key of their own and a tool of their own.
    CMachineConfig& machine = host.settings.machine;
    machine.machine_id = 3;
    machine.spindle_id = 3;
    machine.table_id = 3;
    machine.output = "poplar-1";
    ASSERT_TRUE(host.settings.LoadMachineInfo(false));
    host.settings.unit = 1;
    host.settings.key_pan = 2;
    ASSERT_TRUE(host.settings.Save());
    const platform::Guid mine = app::test::addTool(db, {"My 3 mm", CTAVdbTool::kFlat, 3.0, 20.0, 1}, true);

    {
        CSettingsPS sheet(42849, false, services);
        sheet.m_pDoc = &doc;
        sheet.Start();
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto& page = dynamic_cast<CSettingsPP2&>(*sheet.m_pMachine);
        auto* models = gui::control<QComboBox>(&page, CSettingsPP2::kModelId);
        const int cedar = models->findText("Cedar");
        ASSERT_GE(cedar, 0) << items(models).join(" / ").toStdString();
        EXPECT_EQ(models->findText("Rowan"), -1) << "a model without a queue is not offered";
        page.OnModelSelected(cedar);
        CMachineOptions& options = page.Options();
        EXPECT_EQ(items(options.m_pSpindle), (QStringList{"Standard", "Heavy"}));
        EXPECT_TRUE(options.m_pAtc->isChecked()) << "the Cedar's changer is always mounted";
        EXPECT_EQ(options.m_pAtcUnit->currentText().toStdString(), "Magazine");
        EXPECT_EQ(items(options.m_pStock), (QStringList{"6"}));
        EXPECT_TRUE(options.m_pRotary->isEnabled());
        EXPECT_EQ(gui::control<QComboBox>(&page, CSettingsPP2::kPrinterId)->currentText().toStdString(), "cedar-1");
        ASSERT_TRUE(sheet.PressApply());
    }
    EXPECT_EQ(host.settings.machine.machine_id, 14);
    EXPECT_EQ(host.settings.machine.atc_id, 4);
    EXPECT_EQ(host.settings.machine.atc_stock, 6);
    EXPECT_EQ(host.settings.machine.spindle_min_speed, 4500);
    EXPECT_EQ(host.settings.machine.spindle_max_speed, 15000);
    EXPECT_EQ(host.settings.machine.output, "cedar-1");

    {
        CSettingsPS sheet(42849, false, services);
        sheet.m_pDoc = &doc;
        sheet.Start();
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto& page = dynamic_cast<CSettingsPP2&>(*sheet.m_pMachine);
        page.OnModelSelected(gui::control<QComboBox>(&page, CSettingsPP2::kModelId)->findText("Poplar"));
        ASSERT_TRUE(sheet.PressApply());
    }
    EXPECT_EQ(host.settings.machine.machine_id, 3);
    EXPECT_EQ(host.settings.machine.machine_name, "Poplar");
    EXPECT_EQ(host.settings.machine.spindle_id, 3);
    EXPECT_EQ(host.settings.machine.table_id, 3);
    EXPECT_EQ(host.settings.machine.atc_id, 0);
    EXPECT_EQ(host.settings.machine.output, "poplar-1");
    EXPECT_EQ(host.settings.unit, 1);
    EXPECT_EQ(host.settings.key_pan, 2);
    std::vector<TAVdbToolInfo> myTools;
    ASSERT_EQ(db.EnumMyToolInfo(myTools, 100.0), 1);
    EXPECT_EQ(myTools[0].m_uuid, mine);
    EXPECT_TRUE(shownTexts().empty()) << ::testing::PrintToString(shownTexts());
}

TEST_F(KnownMachinesTest, WithoutThePrintServerTheSheetShowsTheConfiguredMachineOff)
{
    // A Larch user whose print server is gone: the sheet does not put another model in its place.
    CMachineConfig& machine = host.settings.machine;
    machine.machine_id = 5;
    machine.spindle_id = 5;
    machine.table_id = 5;
    machine.output = "larch-1";
    ASSERT_TRUE(host.settings.LoadMachineInfo(false));
    CVLRMachine::SetQueueLister([](std::vector<platform::PrinterQueue>& list) {
        list.clear();
        return false;
    });
    CSettingsPS sheet(42849, false, services);
    sheet.m_pDoc = &doc;
    sheet.Start();
    ASSERT_TRUE(sheet.SetActivePage(1));
    auto& page = dynamic_cast<CSettingsPP2&>(*sheet.m_pMachine);
    EXPECT_EQ(gui::control<QComboBox>(&page, CSettingsPP2::kModelId)->currentText().toStdString(), "Larch");
    EXPECT_EQ(host.settings.machine.machine_id, 5);
    EXPECT_EQ(gui::control<QLabel>(&page, CSettingsPP2::kStateId)->text().toStdString(), "電源OFF");
}

TEST_F(KnownMachinesTest, AQueueWhoseMachineDoesNotAnswerShowsPowerOff)
{
    // Queues without a device behind them: the search lists none of them, and the machine page
    // shows each off, the Willow-S too, whose exact name no driver claims.
    queues = {{"willows-1", "Velmor Willow-S", "usb://Velmor/Willow-S?serial=none", false},
              {"cedar-1", "Velmor Cedar", "usb://Velmor/Cedar?serial=none", false}};
    CVLRMachine facade;
    std::vector<CVLRMachineInfo> found;
    EXPECT_EQ(facade.EnumInstalled(found), 0);
    for (const char* model : {"Willow-S", "Cedar"}) {
        SCOPED_TRACE(model);
        CSettingsPS sheet(42849, false, services);
        sheet.m_pDoc = &doc;
        sheet.Start();
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto& page = dynamic_cast<CSettingsPP2&>(*sheet.m_pMachine);
        auto* models = gui::control<QComboBox>(&page, CSettingsPP2::kModelId);
        ASSERT_GE(models->findText(model), 0);
        page.OnModelSelected(models->findText(model));
        EXPECT_EQ(gui::control<QLabel>(&page, CSettingsPP2::kStateId)->text().toStdString(), "電源OFF");
    }
}

TEST_F(KnownMachinesTest, EveryClampChoiceOfTheJewelleryModelsLoadsItsTableAndUnit)
{
    // The tables and rotary units the clamp dialogs write, machine by machine.
    struct Choice {
        std::int32_t machine;
        std::int32_t table;
        std::int32_t rotary;
    };
    const Choice choices[] = {
        {11, 12, 0},  {11, 12, 21}, {11, 12, 26}, {11, 12, 23}, {11, 12, 24}, {11, 12, 25}, {11, 13, 0},
        {11, 12, 22}, {11, 12, 36}, {9, 10, 6},   {9, 10, 7},   {9, 10, 8},   {9, 10, 9},   {9, 10, 10},
        {9, 10, 11},  {9, 11, 0},   {9, 10, 13},  {9, 10, 19},  {10, 10, 6},  {10, 11, 0},  {10, 10, 19},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(std::to_string(choice.machine) + " " + std::to_string(choice.table) + " " +
                     std::to_string(choice.rotary));
        CMachineConfig& machine = host.settings.machine;
        machine = CMachineConfig{};
        machine.machine_id = choice.machine;
        std::vector<CTAVIdAndName> spindles;
        ASSERT_GT(host.settings.EnumSpindle(choice.machine, choice.rotary != 0 ? 1 : 0, spindles), 0);
        machine.spindle_id = spindles.front().id;
        machine.table_id = choice.table;
        machine.rotation_id = choice.rotary;
        ASSERT_TRUE(host.settings.LoadMachineInfo(true));
        EXPECT_FALSE(machine.table_name.empty());
        EXPECT_EQ(machine.rotation_name.empty(), choice.rotary == 0);
        EXPECT_GT(machine.stroke[2], 0.0);
    }
}

TEST_F(KnownMachinesTest, EachModelsLimitsFollowItsOwnTravelAndItsOwnUnit)
{
    // The largest stock of each model with each table and unit: a table shared by two models goes
    // only as far as the smaller one's travel, a unit's range replaces the travel (a tube may be
    // longer than the X travel) but its height stays within the Z travel, and only a unit that
    // turns a cylinder puts its Y and Z within a circle.
    struct Case {
        const char* name;
        std::int32_t machine;
        std::int32_t table;
        std::int32_t rotary;
        double limit[3];
        bool circle;
        double circleMm;
    };
    const Case cases[] = {
        {"Willow, swivel table", 9, 11, 0, {100.0, 100.0, 70.0}, false, 0.0},
        {"Willow-S, swivel table", 10, 11, 0, {80.0, 60.0, 60.0}, false, 0.0},
        {"Willow, tube", 9, 10, 6, {160.0, 40.0, 40.0}, true, 40.0},
        {"Willow-S, tube", 10, 10, 6, {160.0, 40.0, 40.0}, true, 40.0},
        {"Willow-S, square clamp", 10, 10, 7, {60.0, 66.0, 20.0}, false, 0.0},
        {"Willow-S, swivel unit", 10, 10, 11, {40.0, 40.0, 40.0}, true, 40.0},
        {"Spruce(A)", 6, 6, 0, {650.0, 450.0, 155.0}, false, 0.0},
        {"Spruce(A), Badger(A)", 6, 6, 3, {410.0, 200.0, 155.0}, false, 0.0},
        {"Rowan, Beaver", 7, 1, 4, {371.0, 180.0, 155.0}, true, 155.0},
        {"Maple, standard table", 8, 1, 0, {500.0, 400.0, 155.0}, false, 0.0},
        {"Maple, long table", 8, 2, 0, {800.0, 400.0, 155.0}, false, 0.0},
        {"Cedar", 14, 15, 0, {800.0, 720.0, 270.0}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMachineConfig& machine = host.settings.machine;
        machine = CMachineConfig{};
        machine.machine_id = c.machine;
        machine.option_set = c.rotary != 0 ? 1 : 0;
        std::vector<CTAVIdAndName> spindles;
        ASSERT_GT(host.settings.EnumSpindle(c.machine, machine.option_set, spindles), 0);
        machine.spindle_id = spindles.front().id;
        machine.table_id = c.table;
        machine.rotation_id = c.rotary;
        ASSERT_TRUE(host.settings.LoadMachineInfo(true));
        double limit[3] = {};
        (void)host.settings.GetMaxWorkSize(limit[0], limit[1], limit[2]);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_DOUBLE_EQ(limit[axis], c.limit[axis]) << "axis " << axis;
        EXPECT_EQ(host.settings.HasRotaryYZLimit(), c.circle);
        if (c.circle) {
            double size = 0.0;
            ASSERT_TRUE(host.settings.GetRotaryYZSize(size));
            EXPECT_DOUBLE_EQ(size, c.circleMm);
        }
    }
}

} // namespace
