// The magazine over a temporary hive and a database with a few of the user's tools: switching
// sizes and ports, places whose tool is gone or too large, and counts that do not fit.
#include "app/document/CAtcStock.h"

#include "app/document/CUserSettings.h"
#include "app/document/RegistryAccess.h"
#include "app/document/SettingsHost.h"
#include "app/document/tests/AppTestSupport.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/CTAVdbTool.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::Hive;

class CAtcStockTest : public testing::Test, public SettingsHost {
protected:
    CAtcStockTest()
    {
        settings.machine.tool_limit = 6.0;
        // Eight of the user's tools of 1..8 mm; the 7 and 8 mm ones are above the limit.
        for (int i = 0; i < 8; ++i) {
            CTAVdbTool tool;
            tool.m_strName = "T" + std::to_string(i + 1);
            tool.m_nUserDef = 1;
            tool.m_lfDiameter = i + 1.0;
            (void)db.AddNewTool(tool, /*addToMyTools=*/true);
            tools.push_back(tool.m_uuid);
        }
        SetSettingsHost(this);
    }
    ~CAtcStockTest() override { SetSettingsHost(nullptr); }

    CUserSettings* Settings() override { return &settings; }
    CTAVdbCuttingDB* CuttingDB() override { return &db; }

    /// A stock on `port` with `places` places holding tools 1..places.
    CAtcStock filled(const std::string& port, std::int32_t places)
    {
        CAtcStock stock;
        stock.port = port;
        stock.machine_id = 2;
        stock.num_stock = places;
        for (std::int32_t i = 0; i < places; ++i) {
            TAVdbToolInfo info;
            info.m_uuid = tools[i];
            info.m_strName = "T" + std::to_string(i + 1);
            EXPECT_TRUE(stock.SetSlot(i, info));
        }
        return stock;
    }

    app::test::TempHives hives;
    CUserSettings settings;
    CTAVdbCuttingDB db;
    std::vector<platform::Guid> tools;
};

TEST_F(CAtcStockTest, ShrinkingOnOnePortSavesAllPlacesAndKeepsTheFirst)
{
    CAtcStock stock = filled("P", 6);
    EXPECT_EQ(stock.Reset(2, 4, "P"), 0);

    std::int32_t stored = 0;
    ASSERT_TRUE(RegReadDword(RegRoot::CurrentUser, CAtcStock::KeyOfPort("P"), "num_stock", stored));
    EXPECT_EQ(stored, 6) << "the six places were saved before switching";
    std::string text;
    EXPECT_TRUE(RegReadString(RegRoot::CurrentUser, CAtcStock::KeyOfPort("P"), "6", text));
    EXPECT_EQ(text, tools[5].toRpcString());

    EXPECT_EQ(stock.num_stock, 4);
    TAVdbToolInfo info;
    for (std::int32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(stock.GetSlot(i, info)) << i;
        EXPECT_EQ(info.m_uuid, tools[i]);
    }
    EXPECT_FALSE(stock.GetSlot(4, info)) << "beyond the size";
    for (std::int32_t i = 4; i < CAtcStock::kMaxPlaces; ++i)
        EXPECT_TRUE(stock.slots[i].m_uuid.isNil()) << i;
    EXPECT_EQ(stock.FindTool(tools[3]), 4);
    EXPECT_EQ(stock.FindTool(tools[4]), 0);
}

TEST_F(CAtcStockTest, SameSwitchOnlySavesAndAnotherPortStartsEmpty)
{
    CAtcStock stock = filled("P", 4);
    EXPECT_EQ(stock.Reset(2, 4, "P"), 0);
    EXPECT_EQ(stock.FindTool(tools[0]), 1);
    EXPECT_EQ(stock.Reset(2, 4, "Q"), 0);
    EXPECT_EQ(stock.FindTool(tools[0]), 0) << "nothing stored for Q";
    EXPECT_EQ(stock.Reset(2, 4, "P"), 0);
    EXPECT_EQ(stock.FindTool(tools[0]), 1) << "P's stock comes back";
}

// A hive that cannot be written: the old port's stock is lost, and Reset and the settings'
// magazine reset say so instead of reading as saved; the switch itself is still made.
TEST_F(CAtcStockTest, AStockThatCannotBeSavedIsReportedBySwitching)
{
    platform::test::TempFolder blocked;
    std::ofstream(blocked.path() / "file") << "x";
    platform::Registry unwritable(blocked.path() / "file" / "user.reg", blocked.path() / "machine.reg");
    UseRegistry(&unwritable);
    CAtcStock stock = filled("P", 4);
    EXPECT_FALSE(stock.Save());
    EXPECT_EQ(stock.Reset(2, 4, "P"), CAtcStock::kOldStockNotSaved);
    EXPECT_EQ(stock.Reset(2, 2, "Q"), CAtcStock::kOldStockNotSaved);
    EXPECT_EQ(stock.port, "Q");
    EXPECT_EQ(stock.num_stock, 2);

    settings.machine.machine_id = 2;
    settings.machine.atc_stock = 3;
    settings.machine.output = "R";
    settings.SetAtcStock(filled("Q", 2));
    EXPECT_FALSE(settings.ResetAtcStock());
    UseRegistry(&hives.registry());
    EXPECT_TRUE(settings.ResetAtcStock());
}

TEST_F(CAtcStockTest, PlacesLoadOnlyToolsTheUserStillHasWithinTheLimit)
{
    const std::string key = CAtcStock::KeyOfPort("P");
    hives.dword(Hive::CurrentUser, key, "num_stock", 5);
    hives.text(Hive::CurrentUser, key, "1", tools[0].toRpcString());
    hives.text(Hive::CurrentUser, key, "2", tools[6].toRpcString());                 // 7 mm: above the 6 mm limit
    hives.text(Hive::CurrentUser, key, "3", platform::Guid::create().toRpcString()); // not a tool
    hives.text(Hive::CurrentUser, key, "4", "not a guid");
    hives.text(Hive::CurrentUser, key, "5", tools[2].toString()); // the braced form reads too
    ASSERT_TRUE(db.DeleteMyTool(tools[1]));
    hives.text(Hive::CurrentUser, key, "6", tools[1].toRpcString());

    CAtcStock stock;
    stock.port = "P";
    ASSERT_TRUE(stock.Load());
    EXPECT_EQ(stock.num_stock, 5);
    EXPECT_EQ(stock.FindTool(tools[0]), 1);
    EXPECT_EQ(stock.FindTool(tools[2]), 5);
    for (std::int32_t i = 1; i < 4; ++i)
        EXPECT_TRUE(stock.slots[i].m_uuid.isNil()) << i;

    settings.machine.no_tool_limit = true;
    ASSERT_TRUE(stock.Load());
    EXPECT_EQ(stock.FindTool(tools[6]), 2) << "without the limit the 7 mm tool fits";
}

TEST_F(CAtcStockTest, StoredCountsBeyondEightStayInsideTheMagazine)
{
    const std::string key = CAtcStock::KeyOfPort("P");
    hives.dword(Hive::CurrentUser, key, "num_stock", 12);
    for (int place = 1; place <= 12; ++place)
        hives.text(Hive::CurrentUser, key, std::to_string(place), tools[0].toRpcString());
    CAtcStock stock;
    EXPECT_EQ(stock.Reset(2, 12, "P"), 0);
    EXPECT_EQ(stock.num_stock, 8);
    EXPECT_TRUE(stock.Save());
    std::string text;
    EXPECT_TRUE(RegReadString(RegRoot::CurrentUser, key, "8", text));
    CAtcStock copy;
    copy = stock;
    EXPECT_EQ(copy.FindTool(tools[0]), 1);
}

TEST_F(CAtcStockTest, RefreshEmptiesPlacesWhoseToolLeftMyTools)
{
    CAtcStock stock = filled("P", 3);
    ASSERT_TRUE(db.DeleteMyTool(tools[1]));
    stock.Refresh();
    EXPECT_EQ(stock.FindTool(tools[0]), 1);
    EXPECT_TRUE(stock.slots[1].m_uuid.isNil());
    EXPECT_EQ(stock.slots[2].m_strName, "T3");
}

TEST_F(CAtcStockTest, PortWithBackslashStaysOneKey)
{
    CAtcStock stock = filled("\\\\server\\mill", 2);
    ASSERT_TRUE(stock.Save());
    std::vector<std::string> ports;
    ASSERT_EQ(hives.registry().subkeys(Hive::CurrentUser, SettingsKey() + "\\ATC", ports),
              platform::RegistryStatus::Ok);
    ASSERT_EQ(ports.size(), 1u);
    std::int32_t stored = 0;
    EXPECT_TRUE(RegReadDword(RegRoot::CurrentUser, CAtcStock::KeyOfPort("\\\\server\\mill"), "num_stock", stored));
    EXPECT_EQ(stored, 2);
    EXPECT_NE(CAtcStock::KeyOfPort("a\\b"), CAtcStock::KeyOfPort("a%5Cb"));
}

TEST_F(CAtcStockTest, SettingsHandOutTheMagazineOnlyWithAChanger)
{
    CAtcStock target = filled("T", 1);
    settings.machine.atc_id = 0;
    EXPECT_FALSE(settings.GetAtcStock(target));
    EXPECT_EQ(target.port, "T");
    settings.machine.atc_id = 41;
    settings.SetAtcStock(filled("P", 2));
    EXPECT_TRUE(settings.GetAtcStock(target));
    EXPECT_EQ(target.port, "P");
    EXPECT_EQ(target.FindTool(tools[1]), 2);
}

TEST_F(CAtcStockTest, UsedToolsAreListedOncePerNameWithTheirPlaces)
{
    TAVFile job;
    struct Process {
        const char* tool;
        int toolIndex;
        bool output;
    };
    const Process processes[] = {{"T2", 1, true}, {"T5", 4, true}, {"T2", 1, true}, {"T8", 7, false}};
    for (const Process& p : processes) {
        auto* process = new TAVProcess;
        process->SetToolName(p.tool);
        process->SetToolID(tools[p.toolIndex]);
        process->SetOutPutFlag(p.output);
        job.GetTAVProject()->Append(process);
    }
    CUsedToolList list;
    list.count = 9;
    BuildUsedToolList(list, job, filled("P", 3));
    ASSERT_EQ(list.count, 2);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].tool_name, "T2");
    EXPECT_EQ(list.rows[0].stock_no, 2);
    EXPECT_EQ(list.rows[1].tool_name, "T5");
    EXPECT_EQ(list.rows[1].stock_no, 0) << "not in the three places";
}

TEST(UsedToolLengthTextTest, MmRoundsUpWholeInchShowsHundredths)
{
    EXPECT_EQ(UsedToolLengthText(40.2, 0), "41");
    EXPECT_EQ(UsedToolLengthText(40.2, 1), "1.59");
}

} // namespace
