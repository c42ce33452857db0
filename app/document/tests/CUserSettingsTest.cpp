// Settings over temporary hives: the first-run seeding from HKLM and the 1.0 settings, the
// fix-ups of old records, saving, and the machine information from a small test library.
#include "app/document/CUserSettings.h"

#include "app/document/CAtcStock.h"
#include "app/document/RegistryAccess.h"
#include "app/document/tests/AppTestSupport.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::Hive;
const std::string kBase = "Software\\Velmor Corporation\\Carvona 1.1\\Settings";
const std::string kOld = "Software\\Velmor Corporation\\Carvona 1.0\\Settings";

class CUserSettingsTest : public testing::Test {
protected:
    CUserSettingsTest() { CUserSettings::SetMachineInfoLibraryName("CarvonaTestMachineInfo.dll"); }
    ~CUserSettingsTest() override { CUserSettings::SetMachineInfoLibraryName("TAVext.dll"); }

    std::int32_t userDword(const std::string& key, const std::string& name)
    {
        std::int32_t value = -12345;
        (void)RegReadDword(RegRoot::CurrentUser, kBase + key, name, value);
        return value;
    }

    app::test::TempHives hives;
};

TEST_F(CUserSettingsTest, FirstRunCopiesTheMachineTreeAndIsNotConfigured)
{
    hives.dword(Hive::LocalMachine, kBase + "\\System", "unit", 1);
    hives.dword(Hive::LocalMachine, kBase + "\\Color", "path", 0x00FF00);
    hives.dword(Hive::LocalMachine, kBase + "\\Machine", "machine_id", 7);
    hives.dword(Hive::LocalMachine, kBase + "\\Machine", "table_id", 0);

    CUserSettings settings;
    EXPECT_FALSE(settings.Load()) << "a first run is never configured, whatever HKLM holds";
    EXPECT_EQ(settings.unit, 1);
    EXPECT_EQ(settings.GetColor(CUserSettings::kPath), 0x00FF00u);
    EXPECT_EQ(settings.machine.machine_id, 7);
    EXPECT_EQ(settings.machine.table_id, 1) << "machine 7 without a table gets table 1";
    EXPECT_EQ(userDword("\\Color", "path"), 0x00FF00);
    EXPECT_EQ(userDword("\\ExpertMode", "both_sides_cutting_depth"), 0);
    EXPECT_EQ(settings.path_precision, 2);
}

TEST_F(CUserSettingsTest, NoMachineYetTakesMachineValuesThenThoseOfVersion10)
{
    hives.dword(Hive::CurrentUser, kBase + "\\System", "unit", 0);
    hives.dword(Hive::CurrentUser, kBase + "\\Machine", "machine_id", 0);
    hives.dword(Hive::LocalMachine, kBase + "\\System", "key_pan", 1);
    hives.dword(Hive::LocalMachine, kBase + "\\System", "unit", 0);
    hives.dword(Hive::CurrentUser, kOld + "\\System", "unit", 1);
    hives.dword(Hive::CurrentUser, kOld + "\\Machine", "machine_id", 2);
    hives.dword(Hive::CurrentUser, kOld + "\\Machine", "spindle_id", 12);

    CUserSettings settings;
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.key_pan, 1) << "from HKLM";
    EXPECT_EQ(settings.unit, 1) << "1.0 wins over HKLM";
    EXPECT_EQ(settings.machine.machine_id, 2);
    EXPECT_EQ(settings.machine.machine_name, "Mill-C") << "machine information loaded for the taken-over id";
}

TEST_F(CUserSettingsTest, ConfiguredUserLoadsAsStoredAndLeavesOtherBothSidesValues)
{
    hives.dword(Hive::CurrentUser, kBase + "\\System", "lang", 1033);
    hives.dword(Hive::CurrentUser, kBase + "\\Machine", "machine_id", 1);
    hives.dword(Hive::CurrentUser, kBase + "\\Machine", "spindle_id", 11);
    hives.dword(Hive::CurrentUser, kBase + "\\Machine", "table_id", 21);
    hives.dword(Hive::CurrentUser, kBase + "\\ExpertMode", "both_sides_cutting_depth", 2);
    hives.dword(Hive::CurrentUser, kBase + "\\ExpertMode", "no_clamp", 5);
    hives.dword(Hive::LocalMachine, kBase + "\\System", "unit", 1);

    CUserSettings settings;
    EXPECT_TRUE(settings.Load());
    EXPECT_EQ(settings.unit, 0) << "HKLM is not read once the user is configured";
    EXPECT_TRUE(settings.machine.no_clamp);
    EXPECT_FALSE(settings.machine.no_tool_limit);
    EXPECT_EQ(userDword("\\ExpertMode", "both_sides_cutting_depth"), 2);
    EXPECT_EQ(GetBothSidesDepthFlag(), 0);
    EXPECT_EQ(userDword("\\System", "current_lang"), 1033);
}

TEST_F(CUserSettingsTest, OldRotaryRecordsOfMachines9And10AreMended)
{
    struct Case {
        std::uint32_t machine, table, rotation;
        std::int32_t loadedRotation;
    };
    const Case cases[] = {
        {9, 10, 12, 19}, {10, 10, 12, 19}, {9, 10, 0, 6}, {9, 11, 12, 12}, {8, 10, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machine << "/" << c.table << "/" << c.rotation);
        hives.dword(Hive::CurrentUser, kBase + "\\System", "unit", 0);
        hives.dword(Hive::CurrentUser, kBase + "\\Machine", "machine_id", c.machine);
        hives.dword(Hive::CurrentUser, kBase + "\\Machine", "table_id", c.table);
        hives.dword(Hive::CurrentUser, kBase + "\\Machine", "rotation_id", c.rotation);
        CUserSettings settings;
        (void)settings.Load();
        EXPECT_EQ(settings.machine.rotation_id, c.loadedRotation);
    }
}

TEST_F(CUserSettingsTest, SaveWritesEverythingAndSaysWhenTheHiveCannotBeWritten)
{
    CUserSettings settings;
    settings.unit = 1;
    settings.path_precision = 0;
    ASSERT_TRUE(settings.SetColor(CUserSettings::kClamp, 0x123456));
    EXPECT_FALSE(settings.SetColor(10, 1));
    settings.machine.machine_id = 2;
    settings.machine.output = "queue-1";
    settings.machine.no_yz_check = true;
    ASSERT_TRUE(settings.Save());

    CUserSettings loaded;
    EXPECT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.unit, 1);
    EXPECT_EQ(loaded.path_precision, 0);
    EXPECT_EQ(loaded.GetColor(CUserSettings::kClamp), 0x123456u);
    EXPECT_EQ(loaded.machine.output, "queue-1");
    EXPECT_TRUE(loaded.machine.no_yz_check);
    float rgb[3] = {};
    (void)loaded.GetColor(CUserSettings::kClamp, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 0x56 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0x12 / 255.0f);

    // A hive whose folder is a file cannot be written: that is reported, not hidden.
    platform::test::TempFolder blocked;
    std::ofstream(blocked.path() / "file") << "x";
    platform::Registry unwritable(blocked.path() / "file" / "user.reg", blocked.path() / "machine.reg");
    UseRegistry(&unwritable);
    EXPECT_FALSE(settings.Save());
    EXPECT_FALSE(settings.SaveOutput("queue-2"));
    UseRegistry(&hives.registry());
}

TEST_F(CUserSettingsTest, ANewUserGetsThreeDifferentViewKeys)
{
    // Two actions on one key would leave the second unreachable (pan wins over rotate, rotate
    // over zoom): the built-in values and the installation's hive give each its own.
    const auto expectDistinct = [](const CUserSettings& s) {
        EXPECT_NE(s.key_rotate, s.key_pan);
        EXPECT_NE(s.key_rotate, s.key_zoom);
        EXPECT_NE(s.key_pan, s.key_zoom);
        for (const std::int32_t key : {s.key_rotate, s.key_pan, s.key_zoom}) {
            EXPECT_GE(key, 1);
            EXPECT_LE(key, 3);
        }
    };
    {
        SCOPED_TRACE("built in");
        expectDistinct(CUserSettings());
    }
    SCOPED_TRACE("the installation's hive");
    const std::filesystem::path installed = platform::programFolder().parent_path() / "etc" / "velmor" / "machine.reg";
    ASSERT_TRUE(std::filesystem::exists(installed)) << installed;
    platform::Registry fresh(hives.root() / "new-user.reg", installed);
    UseRegistry(&fresh);
    CUserSettings settings;
    (void)settings.Load();
    UseRegistry(&hives.registry());
    expectDistinct(settings);
    EXPECT_EQ(settings.key_rotate, 3);
    EXPECT_EQ(settings.key_pan, 2);
}

TEST_F(CUserSettingsTest, ToolDiameterRateTakesEitherDecimalMark)
{
    struct Case {
        const char* text; // null: no value
        double rate;
    };
    const Case cases[] = {{"0.8", 0.8}, {"0,8", 0.8}, {"0", 0.0}, {nullptr, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "missing");
        if (c.text != nullptr)
            hives.text(Hive::CurrentUser, kBase + "\\Value", "TOOLDIAM_RATE_COLCHECK", c.text);
        else
            (void)hives.registry().deleteValue(Hive::CurrentUser, kBase + "\\Value", "TOOLDIAM_RATE_COLCHECK");
        EXPECT_DOUBLE_EQ(GetToolDiamRateColCheck(), c.rate);
    }
}

TEST_F(CUserSettingsTest, MachineInformationFillsTheRecordByOptions)
{
    CUserSettings settings;
    CMachineConfig rotary;
    rotary.machine_id = 1;
    rotary.spindle_id = 11;
    rotary.table_id = 21;
    rotary.rotation_id = 31;
    rotary.atc_id = 41;
    rotary.atc_stock = 6;
    ASSERT_TRUE(settings.SetMachineConfig(rotary));
    const CMachineConfig& m = settings.machine;
    EXPECT_EQ(m.machine_name, "Mill-R");
    EXPECT_EQ(m.spindle_name, "S-6");
    EXPECT_EQ(m.table_name, "T-R");
    EXPECT_EQ(m.rotation_name, "R-31");
    EXPECT_EQ(m.atc_stock, 0) << "no tool-changer option: no magazine, whatever was stored";
    EXPECT_TRUE(m.atc_name.empty());
    EXPECT_TRUE(m.cylinder_stock);
    EXPECT_DOUBLE_EQ(m.stroke[0], 120.0) << "the rotary unit's stroke applies";
    EXPECT_DOUBLE_EQ(m.GetClampOffsetA(), 12.5);
    EXPECT_DOUBLE_EQ(m.GetToolLimit(), 6.0001);

    CMachineConfig changer;
    changer.machine_id = 2;
    changer.spindle_id = 12;
    changer.table_id = 22;
    changer.atc_id = 41;
    changer.atc_stock = 6;
    changer.rotation_id = 31;
    changer.no_clamp = true;
    changer.clamp_offset_a = 3.0;
    ASSERT_TRUE(settings.SetMachineConfig(changer));
    EXPECT_EQ(settings.machine.atc_name, "C-41");
    EXPECT_EQ(settings.machine.atc_stock, 6);
    EXPECT_TRUE(settings.machine.rotation_name.empty()) << "no rotary option";
    EXPECT_DOUBLE_EQ(settings.machine.stroke[0], 180.0) << "the table's stroke";
    EXPECT_DOUBLE_EQ(settings.machine.GetClampOffsetA(), 0.0);
    EXPECT_TRUE(settings.machine.work_sense);
    EXPECT_EQ(settings.AtcStock().num_stock, 6);

    CMachineConfig unknown = changer;
    unknown.spindle_id = 99;
    EXPECT_FALSE(settings.SetMachineConfig(unknown)) << "an unknown spindle fails the load";
}

TEST_F(CUserSettingsTest, SameMachineCountsDifferencesButNotTheSpindle)
{
    CUserSettings settings;
    settings.machine.machine_id = 2;
    settings.machine.spindle_id = 12;
    settings.machine.atc_id = 41;
    settings.machine.atc_stock = 6;
    settings.machine.table_id = 22;
    struct Case {
        std::int32_t machine, spindle, rotation, atc, stock, table;
        bool same;
        int differences;
    };
    const Case cases[] = {
        {2, 12, 0, 41, 6, 22, true, 0},   {2, 11, 0, 41, 6, 22, false, 0}, {1, 12, 0, 41, 6, 22, false, 1},
        {2, 12, 31, 41, 4, 21, false, 3}, {1, 11, 31, 0, 4, 21, false, 5},
    };
    for (const Case& c : cases) {
        int differences = -1;
        EXPECT_EQ(settings.IsSameMachine(&c.machine, &c.spindle, &c.rotation, &c.atc, &c.stock, &c.table, &differences),
                  c.same);
        EXPECT_EQ(differences, c.differences);
    }
}

TEST_F(CUserSettingsTest, WrappersListAndClampWhatTheLibraryReports)
{
    CUserSettings settings;
    std::vector<CTAVIdAndName> machines;
    ASSERT_EQ(settings.EnumMachine(machines), 2);
    EXPECT_EQ(machines[1].name, "Mill-C");
    std::vector<std::int32_t> fileOutput;
    EXPECT_EQ(settings.EnumFileOutputMachines(fileOutput), 1);
    EXPECT_EQ(fileOutput, std::vector<std::int32_t>{1});
    std::vector<CTAVIdAndName> units;
    ASSERT_EQ(settings.EnumRotationUnit(1, units), 1);
    EXPECT_EQ(units[0].name, "R-31");
    settings.machine.machine_id = 1;
    EXPECT_TRUE(settings.IsFileOutput(-1)) << "-1 asks about the configured machine";
    EXPECT_EQ(settings.GetMachineIdFromName("Mill-C"), 2);

    std::string name;
    std::int32_t count = 0;
    std::vector<std::int32_t> sizes;
    EXPECT_EQ(settings.GetATCInfo(49, name, count, sizes), 0);
    EXPECT_EQ(count, 10) << "a count beyond the buffer is cut to it";
    EXPECT_EQ(sizes.size(), 10u);
}

TEST_F(CUserSettingsTest, MissingLibraryGivesEveryWrappersFixedAnswer)
{
    CUserSettings::SetMachineInfoLibraryName("CarvonaNoSuchMachineInfo.dll");
    CUserSettings settings;
    settings.machine.machine_id = 1;
    std::string name = "kept";
    std::vector<CTAVIdAndName> list(1);
    std::vector<std::int32_t> ids{5};
    std::int32_t count = 3;
    std::vector<std::int32_t> sizes{1};
    double stroke[3] = {1, 1, 1};
    double further = 1.0;
    bool cylinder = true;
    EXPECT_EQ(settings.GetMachineIdFromName("Mill-R"), -1);
    EXPECT_EQ(settings.GetMachineIdFromDriverName("Mill-R"), -1);
    EXPECT_FALSE(settings.GetMachineName(1, name));
    EXPECT_EQ(settings.GetMachineOption(1), 0);
    EXPECT_EQ(settings.GetATCOption(41), 0);
    EXPECT_EQ(settings.GetRotationUnitOption(31), 0);
    EXPECT_EQ(settings.GetATCInfo(41, name, count, sizes), 0);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(settings.GetRotationUnitInfoEx(31, name, cylinder, stroke, further), 0);
    EXPECT_FALSE(cylinder);
    EXPECT_EQ(settings.GetTableStroke(21, 0, 0, stroke, further), 0);
    EXPECT_DOUBLE_EQ(stroke[0], 0.0);
    EXPECT_FALSE(settings.GetTableName(21, name));
    EXPECT_FALSE(settings.IsFileOutput(-1));
    EXPECT_EQ(settings.EnumMachine(list), 0);
    EXPECT_EQ(list.size(), 1u) << "untouched";
    EXPECT_EQ(settings.EnumFileOutputMachines(ids), 0);
    EXPECT_EQ(ids.size(), 1u) << "untouched";
    EXPECT_EQ(settings.EnumTableIds(1, ids), 0);
    EXPECT_TRUE(ids.empty()) << "emptied";
    EXPECT_EQ(settings.EnumSpindle(1, 0, list), 0);
    EXPECT_EQ(settings.EnumRotationUnit(1, list), 0);
    EXPECT_FALSE(settings.LoadMachineInfo(false));
}

TEST_F(CUserSettingsTest, CopiesOwnTheirMagazineAndKeepTheirOwnDisplayFields)
{
    CUserSettings source;
    source.unit = 1;
    source.path_display_rounding = 1;
    source.magazine->port = "P";
    source.magazine->num_stock = 2;
    CUserSettings copy(source);
    EXPECT_EQ(copy.unit, 1);
    EXPECT_EQ(copy.path_display_rounding, 0);
    EXPECT_EQ(copy.AtcStock().port, "P");
    EXPECT_NE(copy.magazine.get(), source.magazine.get());
    CUserSettings target;
    target.init_model_dir = 1;
    target = source;
    EXPECT_EQ(target.init_model_dir, 1);
    EXPECT_EQ(target.AtcStock().num_stock, 2);
}

} // namespace
