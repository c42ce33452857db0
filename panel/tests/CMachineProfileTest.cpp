// Machine profiles and the settings store: what a ".mcn" file gives, which profiles a folder
// gives, the limits in steps, and the settings' round trip through the user's registry.
#include "panel/CMachineProfile.h"
#include "panel/CSettingsStore.h"
#include "panel/PanelSettings.h"

#include "platform/Registry.h"
#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Replaces the file if it exists. Binary mode keeps the line ends as the test wrote them, so both
// "\r\n" and "\n" reach the reader on every platform.
void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A profile starts with its defaults and a file replaces just the values it gives. Even an empty
// file, or one without the section, counts as read.
TEST(CMachineProfileTest, FileValuesOverDefaults)
{
    platform::test::TempFolder folder;
    struct Case {
        const char* name;
        const char* text;
        int id;
        const char* profileName;
        Triple resolution;
        Triple areaMax;
    };
    // Numbers are read as far as they go: "7x" gives the id 7. A triple stops at its first broken
    // part, so "1,y,3" sets x to 1 and leaves y and z alone; the 3 is not taken. A blank is
    // accepted after a comma but not before one. The name of 39 characters is cut to 35.
    const Case cases[] = {
        {"empty file", "", 12, "Alder", {0.025, 0.025, 0.025}, {203.2, 152.4, 0.0}},
        {"one resolution sets X only",
         "[MachineProfile]\r\nvReso=0.05\r\n",
         12,
         "Alder",
         {0.05, 0.025, 0.025},
         {203.2, 152.4, 0.0}},
        {"blanks after commas, section and keys in any case",
         "[machineprofile]\nEID=11\nSZNAME=Hazel\nvareamax=100, 50.5, 1\n",
         11,
         "Hazel",
         {0.025, 0.025, 0.025},
         {100.0, 50.5, 1.0}},
        {"long name cut, broken triple keeps the rest",
         "[MachineProfile]\neID=7x\nszName=123456789012345678901234567890123456789\nvAreaMax=1,y,3\n",
         7,
         "12345678901234567890123456789012345",
         {0.025, 0.025, 0.025},
         {1.0, 152.4, 0.0}},
        {"blank before a comma ends the triple",
         "[MachineProfile]\nvAreaMax=1 ,2,3\n",
         12,
         "Alder",
         {0.025, 0.025, 0.025},
         {1.0, 152.4, 0.0}},
        {"other section only", "[Other]\neID=3\n", 12, "Alder", {0.025, 0.025, 0.025}, {203.2, 152.4, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.path() / "p.mcn";
        writeFile(file, c.text);
        // Must be new for each row, or values from the row before would pass for defaults.
        CMachineProfile profile;
        EXPECT_TRUE(profile.read(file));
        EXPECT_EQ(profile.id, c.id);
        EXPECT_EQ(profile.name, c.profileName);
        EXPECT_DOUBLE_EQ(profile.resolutionMm.x, c.resolution.x);
        EXPECT_DOUBLE_EQ(profile.resolutionMm.y, c.resolution.y);
        EXPECT_DOUBLE_EQ(profile.resolutionMm.z, c.resolution.z);
        EXPECT_DOUBLE_EQ(profile.areaMaxMm.x, c.areaMax.x);
        EXPECT_DOUBLE_EQ(profile.areaMaxMm.y, c.areaMax.y);
        EXPECT_DOUBLE_EQ(profile.areaMaxMm.z, c.areaMax.z);
    }
}

TEST(CMachineProfileTest, DefaultLimitsInSteps)
{
    const ProfileLimits limits = profileLimits(CMachineProfile{});
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(limits.stepsPerMm[axis], 40);
    EXPECT_EQ(limits.areaMin[0], 0);
    EXPECT_EQ(limits.areaMin[1], 0);
    EXPECT_EQ(limits.areaMin[2], -2420);
    EXPECT_EQ(limits.areaMax[0], 8128);
    EXPECT_EQ(limits.areaMax[1], 6096);
    EXPECT_EQ(limits.areaMax[2], 0);

    CMachineProfile broken;
    // 2.0 mm per step would be half a step per mm and -1.0 a negative count; both are raised to 1.
    // For 0.3 the 3.33 steps are cut to 3.
    broken.resolutionMm = {2.0, -1.0, 0.3};
    const ProfileLimits safe = profileLimits(broken);
    EXPECT_EQ(safe.stepsPerMm[0], 1) << "fewer than one step per mm must not divide by zero later";
    EXPECT_EQ(safe.stepsPerMm[1], 1);
    EXPECT_EQ(safe.stepsPerMm[2], 3);
}

TEST(CProfileListTest, FolderSortedByIdThenNameAndRequiredId)
{
    platform::test::TempFolder folder;
    // The extension counts in any case. The text file has a valid section and the lowest id, so it
    // would come first in the list if it were taken.
    writeFile(folder.path() / "b.MCN", "[MachineProfile]\neID=12\nszName=Zed\n");
    writeFile(folder.path() / "a.mcn", "[MachineProfile]\neID=12\nszName=Alder\n");
    writeFile(folder.path() / "h.Mcn", "[MachineProfile]\neID=11\nszName=Hazel\n");
    writeFile(folder.path() / "notes.txt", "[MachineProfile]\neID=1\n");
    CProfileList list;
    ASSERT_TRUE(list.load(CProfileList::kRequiredId, folder.path()));
    std::vector<std::string> names;
    for (const auto& profile : list.profiles())
        names.push_back(profile->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Hazel", "Alder", "Zed"}));
    ASSERT_NE(list.find(12), nullptr);
    // Two profiles share the id 12; the first in sorted order is found.
    EXPECT_EQ(list.find(12)->name, "Alder");
    EXPECT_EQ(list.find(13), nullptr);

    fs::remove(folder.path() / "h.Mcn");
    // Finding profiles is not enough: without the required id loading fails.
    EXPECT_FALSE(list.load(CProfileList::kRequiredId, folder.path())) << "only id 12 left";
    EXPECT_FALSE(list.load(CProfileList::kRequiredId, folder.path() / "missing"));
}

TEST(CProfileListTest, AFolderWithoutTheRequiredProfileSaysWhy)
{
    // A profile saved with a byte order mark is read as it stands. Every other folder fails
    // with the reason naming the folder and each profile's file and id.
    platform::test::TempFolder folder;
    // The three bytes are the UTF-8 byte order mark. The hex escape ends at the bracket because
    // that is no hex digit; a letter from A to F there would be swallowed by it.
    writeFile(folder.path() / "h.mcn", "\xEF\xBB\xBF[MachineProfile]\r\neID=11\r\nszName=Hazel\r\n");
    CProfileList list;
    ASSERT_TRUE(list.load(CProfileList::kRequiredId, folder.path()));
    EXPECT_EQ(list.find(11)->name, "Hazel");

    const std::string in = "\"" + folder.path().string() + "\"";
    struct Case {
        const char* name;
        const char* hazel; // the text of h.mcn; null: none
        std::string problem;
    };
    // The messages list the files as a.mcn, then h.mcn. 99999999999 does not fit a 32-bit int, so
    // the message quotes the file's text instead of a number.
    const Case cases[] = {
        {"an id beyond range", "[MachineProfile]\neID=99999999999\n",
         "none of the machine profiles in " + in +
             " has the id 11: \"a.mcn\" has 12, \"h.mcn\" its eID "
             "\"99999999999\" is beyond the range of an id"},
        {"another id", "[MachineProfile]\neID=13\n",
         "none of the machine profiles in " + in + " has the id 11: \"a.mcn\" has 12, \"h.mcn\" has 13"},
        {"no profile at all", nullptr, in + " holds no machine profile (a .mcn file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files go first, so that the row without a text meets an empty folder. Removing a
        // file that does not exist, as a.mcn in the first round, is no error.
        fs::remove(folder.path() / "h.mcn");
        fs::remove(folder.path() / "a.mcn");
        if (c.hazel != nullptr) {
            writeFile(folder.path() / "h.mcn", c.hazel);
            writeFile(folder.path() / "a.mcn", "[MachineProfile]\neID=12\n");
        }
        EXPECT_FALSE(list.load(CProfileList::kRequiredId, folder.path()));
        EXPECT_EQ(list.problem(), c.problem);
    }
    EXPECT_FALSE(list.load(CProfileList::kRequiredId, folder.path() / "missing"));
    // rfind with position 0 tests for a prefix; the reason that follows the folder's name is left
    // open.
    EXPECT_EQ(list.problem().rfind("\"" + (folder.path() / "missing").string() + "\": ", 0), 0u) << list.problem();
}

TEST(PanelSettingsTest, DefaultsThenRoundTripThroughTheUserHive)
{
    platform::test::TempFolder folder;
    // Both hives are files in the temporary folder, so the test starts without any stored value
    // and the first load has to give the defaults.
    platform::Registry registry(folder.path() / "user.reg", folder.path() / "machine.reg");
    CSettingsStore store(registry, "Software\\Velmor Corporation\\DpAlder");
    PanelSettings settings;
    settings.load(store, "/opt/velmor");
    EXPECT_EQ(settings.unit, 0);
    EXPECT_EQ(settings.modelId, 11);
    EXPECT_EQ(settings.openFolder, "/opt/velmor");
    EXPECT_TRUE(settings.savedList().empty());
    // The start value tells a slot stored as empty from one that was never read. Slot 49 is the
    // last, as the keys count from 0.
    std::string slot = "unset";
    EXPECT_EQ(registry.getString(platform::Hive::CurrentUser, "Software\\Velmor Corporation\\DpAlder\\Data",
                                 "szCutData49", slot),
              platform::RegistryStatus::Ok)
        << "all fifty slots exist after loading";
    EXPECT_EQ(slot, "");

    settings.unit = 1;
    // The values differ from the defaults (12 against 11, 1 against 0), so a value that was not
    // saved shows up after the second load.
    settings.modelId = 12;
    settings.printerName = "Alder-1";
    settings.dataFolder = "/home/u/jobs";
    settings.setSavedList({"/a.prn", "/b.prn"});
    settings.save(store);
    std::uint32_t unit = 0;
    // Read directly from the registry, not through the store: this pins the hive, the subkey made
    // from the section's name, and the number's type.
    ASSERT_EQ(registry.getDword(platform::Hive::CurrentUser, "Software\\Velmor Corporation\\DpAlder\\Preference",
                                "nUnit", unit),
              platform::RegistryStatus::Ok);
    EXPECT_EQ(unit, 1u);

    // A new object, so that nothing can be left over from the one that was saved.
    PanelSettings again;
    again.load(store, "/opt/velmor");
    EXPECT_EQ(again.unit, 1);
    EXPECT_EQ(again.modelId, 12);
    EXPECT_EQ(again.printerName, "Alder-1");
    EXPECT_EQ(again.dataFolder, "/home/u/jobs");
    EXPECT_EQ(again.savedList(), (std::vector<std::string>{"/a.prn", "/b.prn"}));
}

// A store made on a file reads like the registry form: the section is found in any case, and "
// 42abc" gives 42, the blank before and the letters after being skipped. A missing key gives the
// default, and a write reports false.
TEST(CSettingsStoreTest, IniFormReadsAndNeverWrites)
{
    platform::test::TempFolder folder;
    const fs::path file = folder.path() / "s.ini";
    writeFile(file, "[Machine]\nnID= 42abc\nszDriver=Hazel\n");
    CSettingsStore store(file);
    store.setSection("machine");
    EXPECT_EQ(store.readInt("nID", 11), 42);
    EXPECT_EQ(store.readInt("missing", 11), 11);
    EXPECT_EQ(store.readString("szDriver", ""), "Hazel");
    EXPECT_FALSE(store.writeInt("nID", 1));
}

} // namespace
