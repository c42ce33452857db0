// The machine lists, connecting and the facade's queries, over scripted printer queues, a
// machine table of the test's own and recording driver objects.
#include "app/machines/CVLRMachine.h"

#include "app/document/BusyMessageBox.h"
#include "app/document/CUserSettings.h"
#include "app/document/RegistryAccess.h"
#include "app/document/tests/AppTestSupport.h"
#include "app/document/tests/ScriptedProgram.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::PrinterQueue;

/// A driver whose answers the test sets and whose origin commands it records.
struct DriverScript {
    int opens = 1;
    int status = 0;
    int position[4] = {};
    int offsetX = 0;
    int clamp = 0;
    std::vector<std::vector<int>> origins;
    std::vector<std::string> opened;
};

class ScriptedDriver final : public CTAVMachine {
public:
    ScriptedDriver(std::int32_t kind, DriverScript& script) : m_script(script) { m_nKind = kind; }
    int Open(const std::string& name) override
    {
        m_script.opened.push_back(name);
        return m_script.opens;
    }
    int Close() override { return 1; }
    int GetStatus(int* status) override
    {
        *status = m_script.status;
        return 1;
    }
    int IsError(int status) override { return (status & 1) != 0 ? 1 : 0; }
    int GetPosition(int mode, int* x, int* y, int* z, int* a) override
    {
        (void)mode;
        *x = m_script.position[0];
        *y = m_script.position[1];
        *z = m_script.position[2];
        *a = m_script.position[3];
        return 1;
    }
    int GetOffsetX(int* value) override
    {
        *value = m_script.offsetX;
        return 1;
    }
    int GetMountedClamp(int* value) override
    {
        *value = m_script.clamp;
        return 1;
    }
    int SetOriginAt(int mode, int x, int y, int z, int a) override
    {
        m_script.origins.push_back({mode, x, y, z, a});
        return 1;
    }

private:
    DriverScript& m_script;
};

struct UseModelTable {
    UseModelTable() { CUserSettings::SetMachineInfoLibraryName("CarvonaModelMachineInfo.dll"); }
    ~UseModelTable() { CUserSettings::SetMachineInfoLibraryName("TAVext.dll"); }
};

class CVLRMachineTest : public testing::Test {
protected:
    CVLRMachineTest()
    {
        CVLRMachine::SetQueueLister([this](std::vector<PrinterQueue>& list) {
            list = queues;
            return listable;
        });
    }
    ~CVLRMachineTest() override
    {
        CVLRMachine::SetQueueLister({});
        CVLRMachine::SetDriverFactory({});
    }

    void useScriptedDrivers()
    {
        CVLRMachine::SetDriverFactory([this](std::int32_t kind) -> std::unique_ptr<CTAVMachine> {
            kinds.push_back(kind);
            return std::make_unique<ScriptedDriver>(kind, driver);
        });
    }
    void configure(const std::string& model, const std::string& printer)
    {
        host.settings.machine.machine_name = model;
        host.settings.machine.output = printer;
    }
    [[nodiscard]] std::string savedOutput() const
    {
        std::string value;
        (void)RegReadString(RegRoot::CurrentUser, "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\Machine",
                            "output", value);
        return value;
    }

    UseModelTable table;
    app::test::TempHives hives;
    app::test::TestSettingsHost host;
    std::vector<PrinterQueue> queues;
    bool listable = true;
    DriverScript driver;
    std::vector<std::int32_t> kinds;
    CVLRMachine facade;
};

std::vector<std::string> displays(const std::vector<CVLRMachineInfo>& list)
{
    std::vector<std::string> names;
    for (const CVLRMachineInfo& info : list)
        names.push_back(info.displayName);
    return names;
}

TEST_F(CVLRMachineTest, ListsTheQueuesOfTheMachineFamiliesWithTheirModels)
{
    queues = {{"office", "Acme LaserJet", "", false},
              {"hb", "Velmor Hornbeam", "", false},
              {"cd", "Velmor Cedar", "", false},
              {"odd", "Velmor Unknown", "", false}};
    std::vector<CVLRMachineInfo> list;
    ASSERT_EQ(facade.RefreshList(list), 3);
    EXPECT_EQ(displays(list), (std::vector<std::string>{"Mill-F", "Cedar (cd)", "Maple (hb)"}))
        << "the file-output machine is listed without a Hazel queue to carry it";
    EXPECT_EQ(list[2].modelName, "Maple");
    EXPECT_EQ(list[2].id, 1);
    EXPECT_EQ(list[2].driverName, "Velmor Hornbeam");

    EXPECT_EQ(facade.FindPrinterName("Maple"), "hb");
    EXPECT_TRUE(facade.IsModelInstalled("Maple"));
    EXPECT_FALSE(facade.IsModelInstalled("Poplar"));
    EXPECT_TRUE(facade.IsModelInstalled("Mill-F")) << "a file-output model needs no queue";
}

TEST_F(CVLRMachineTest, WithoutAPrintServerTheFileOutputMachinesAreStillListed)
{
    listable = false;
    useScriptedDrivers();
    std::vector<CVLRMachineInfo> list;
    ASSERT_EQ(facade.RefreshList(list), 1) << "no print server means no printers, not no machines";
    EXPECT_EQ(list[0].id, 20);
    EXPECT_EQ(list[0].displayName, "Mill-F");
    EXPECT_EQ(list[0].modelName, "Mill-F(File Out");
    EXPECT_EQ(list[0].printerName, "");
    EXPECT_EQ(facade.GetSortedList("Maple", list), -1);
    std::vector<CVLRMachineInfo> answered;
    EXPECT_EQ(facade.EnumInstalled(answered), -1);

    listable = true;
    EXPECT_EQ(facade.EnumInstalled(answered), 0);
    EXPECT_TRUE(driver.opened.empty()) << "an entry without printer is not probed";
}

TEST_F(CVLRMachineTest, ModelListsLeaveOutTheModelsThatMerelyShareTheName)
{
    queues = {{"aa", "Velmor Aspen-A", "", false},
              {"as", "Velmor Aspen", "", false},
              {"wn", "Velmor Walnut Larch Cedar", "", false},
              {"lr", "Velmor Larch", "", false}};
    std::vector<CVLRMachineInfo> list;
    EXPECT_EQ(facade.GetSortedList("Aspen", list), 1);
    EXPECT_EQ(displays(list), std::vector<std::string>{"Aspen (as)"});
    EXPECT_EQ(facade.GetSortedList("Larch", list), 1);
    EXPECT_EQ(displays(list), std::vector<std::string>{"Larch (lr)"});
    EXPECT_EQ(facade.GetSortedList("Cedar", list), 0);
    // A file-output model takes every machine queue without a driver test.
    EXPECT_EQ(facade.GetSortedList("Mill-F", list), 4);
    EXPECT_EQ(list[0].displayName, "Mill-F(File Out");
    EXPECT_EQ(list[0].modelName, "Mill-F");
}

TEST_F(CVLRMachineTest, AHazelQueueAlsoCarriesEveryFileOutputMachine)
{
    queues = {{"hz", "Velmor Hazel", "", false}};
    std::vector<CVLRMachineInfo> list;
    ASSERT_EQ(facade.RefreshList(list), 2);
    EXPECT_EQ(list[0].displayName, "Hazel (hz)");
    EXPECT_EQ(list[1].id, 20);
    EXPECT_EQ(list[1].displayName, "Mill-F");
    EXPECT_EQ(list[1].modelName, "Mill-F(File Out");
    EXPECT_EQ(list[1].printerName, "hz");
    // The Hazel driver has no data path: it opens without a machine.
    std::vector<CVLRMachineInfo> answered;
    EXPECT_EQ(facade.EnumInstalled(answered), 1) << "no driver serves a file-output entry";
}

TEST_F(CVLRMachineTest, ModelNamesPickTheirDriverClass)
{
    struct Case {
        const char* model;
        CVLRMachine::MatchRule rule;
        std::int32_t code;
    };
    using R = CVLRMachine::MatchRule;
    const Case cases[] = {
        {"Maple (q)", R::Connect, 1}, {"Aspen-A (q)", R::Connect, 9}, {"Aspen (q)", R::Connect, 2},
        {"Cedar", R::Connect, 12},    {"x Cedar", R::Connect, 0},     {"Hornbeam (q)", R::Connect, 0},
        {"Hornbeam (q)", R::Enum, 1}, {"maple", R::Create, 1},        {"Maple (q)", R::Create, 7},
        {"xLarchx", R::Create, 5},    {"Nothing", R::Create, 7},      {"Nothing", R::Connect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(CVLRMachine::ModelCode(c.model, c.rule), c.code);
    }
    EXPECT_EQ(CVLRMachine::ModelNameFromDriver("Velmor hornbeam"), "Maple");
    EXPECT_EQ(CVLRMachine::ModelNameFromDriver("Velmor "), "Velmor ");
    EXPECT_EQ(CVLRMachine::ModelNameFromDriver("Single"), "Single");
}

// The replacement of a queue that is gone is used at once; a hive that cannot keep it for the
// next start is said, not passed over.
TEST_F(CVLRMachineTest, AReplacedQueueThatCannotBeKeptIsSaidAndStillUsed)
{
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    app::test::ScriptedProgram program{messages, files};
    useScriptedDrivers();
    queues = {{"m1", "Velmor Maple", "", false}};
    configure("Maple", "gone");
    platform::test::TempFolder blocked;
    std::ofstream(blocked.path() / "file") << "x";
    platform::Registry unwritable(blocked.path() / "file" / "user.reg", blocked.path() / "machine.reg");
    UseRegistry(&unwritable);
    EXPECT_EQ(facade.Connect(""), 0);
    UseRegistry(&hives.registry());
    EXPECT_EQ(facade.QueueName(), "m1");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text.toStdString(), kSettingsNotSavedText);
}

TEST_F(CVLRMachineTest, ConnectKeepsTheConfiguredQueueAndReplacesOnlyWhatIsSafe)
{
    useScriptedDrivers();
    queues = {{"m1", "Velmor Maple", "", false}, {"m2", "Velmor Maple", "", false}, {"cd", "Velmor Cedar", "", false}};

    configure("Maple", "m2");
    EXPECT_EQ(facade.Connect(""), 0);
    EXPECT_EQ(facade.QueueName(), "m2");
    EXPECT_EQ(kinds, std::vector<std::int32_t>{1});

    configure("Maple", "cd"); // a printer of another model: the first Maple is chosen and saved
    EXPECT_EQ(facade.Connect(""), 0);
    EXPECT_EQ(facade.QueueName(), "m1");
    EXPECT_EQ(host.settings.machine.output, "m1");
    EXPECT_EQ(savedOutput(), "m1");

    configure("Maple", "gone"); // two Maple queues: which one was meant cannot be told
    EXPECT_EQ(facade.Connect(""), -1);
    EXPECT_EQ(host.settings.machine.output, "gone");
    EXPECT_EQ(savedOutput(), "m1");

    queues.erase(queues.begin() + 1); // only one Maple left: it replaces the missing queue
    EXPECT_EQ(facade.Connect(""), 0);
    EXPECT_EQ(host.settings.machine.output, "m1");

    driver.opens = 0;
    EXPECT_EQ(facade.Connect("Maple"), 1);
    EXPECT_EQ(facade.Driver(), nullptr);
    EXPECT_EQ(facade.Connect("Poplar"), -1);
}

TEST_F(CVLRMachineTest, PositionAndOriginGoThroughTheConnectedDriver)
{
    useScriptedDrivers();
    EXPECT_EQ(facade.GetPosition(1).x, -1.0) << "nothing installed";
    EXPECT_EQ(facade.SetOriginAt(0, 1.0, 1.0, 1.0), 0);

    queues = {{"m1", "Velmor Maple", "", false}};
    configure("Maple", "m1");
    driver.position[0] = 12345;
    driver.position[1] = -200;
    EXPECT_DOUBLE_EQ(facade.GetPosition(1).x, 123.45);
    EXPECT_DOUBLE_EQ(facade.GetPosition(1).y, -2.0);
    EXPECT_DOUBLE_EQ(facade.GetPosition(0).x, 12.345);

    driver.offsetX = 1505;
    EXPECT_EQ(facade.SetOriginAt(0, 10.0, 5.0, -2.5), 1);
    ASSERT_EQ(driver.origins.size(), 1u);
    EXPECT_EQ(driver.origins[0], (std::vector<int>{1, 850, 500, -250, 0}));
}

TEST_F(CVLRMachineTest, TablesAndClampsFollowTheModel)
{
    useScriptedDrivers();
    EXPECT_EQ(facade.GetTableId(7), 70) << "the single listed table";
    EXPECT_EQ(facade.GetTableId(1), -1) << "no machine";
    queues = {{"m1", "Velmor Maple", "", false}, {"w", "Velmor Willow", "", false}, {"c", "Velmor Cedar", "", false}};
    configure("Maple", "m1");
    ASSERT_EQ(facade.Connect(""), 0);
    driver.status = 0x200;
    EXPECT_EQ(facade.GetTableId(1), 2);
    driver.status = 0;
    EXPECT_EQ(facade.GetTableId(1), 1);
    EXPECT_FALSE(facade.GetMountedClamp(driver.clamp)) << "a Maple cannot tell";

    ASSERT_EQ(facade.Connect("Cedar"), 0);
    EXPECT_EQ(facade.GetTableId(12), 80) << "the first of several";

    ASSERT_EQ(facade.Connect("Willow"), 0);
    struct Clamp {
        int code;
        std::int32_t type;
        std::int32_t first;
        std::int32_t second;
        bool allowed;
    };
    const Clamp clamps[] = {{0, 19, 10, 19, true}, {1, 7, 10, 8, true},   {3, 11, 11, 0, true},
                            {4, 6, 9, 6, false},   {5, 13, 10, 13, true}, {9, -5, 10, 19, false}};
    for (const Clamp& c : clamps) {
        SCOPED_TRACE(c.code);
        driver.clamp = c.code;
        std::int32_t type = -5;
        EXPECT_TRUE(facade.GetMountedClamp(type));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(facade.IsClampAllowed(c.first, c.second), c.allowed);
    }
    driver.status = 1;
    ASSERT_EQ(facade.Connect("Willow"), 0);
    EXPECT_FALSE(facade.IsErrorFree());
}

} // namespace
