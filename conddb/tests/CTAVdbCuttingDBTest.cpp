// The condition database: merging files, saving the built-in and user parts, process
// conditions, the user's tool list and the enumerations behind the main program's tool lists.
#include "DbBytes.h"

#include "conddb/CTAVdbCuttingDB.h"

#include <gtest/gtest.h>

using namespace conddb_test;

namespace {

// Builds a tool in memory with a GUID that follows from `n`, so a test can name the same tool
// again through `testGuid(n)`. The type is taken as given, not worked out from the geometry, and
// the tip fields keep their defaults.
CTAVdbTool tool(std::uint32_t n, std::int32_t type, double diameter, std::int32_t userDef = 1)
{
    CTAVdbTool t;
    t.m_uuid = testGuid(n);
    t.m_strName = "tool " + std::to_string(n);
    t.m_nType = type;
    t.m_nUserDef = userDef;
    t.m_lfDiameter = diameter;
    t.m_lfBladeLength = 20.0;
    return t;
}

// Gives every process set the same values, so a test has to change a set by index when it needs
// roughing and finishing to differ. The step over is 1.0 unless a test replaces it.
CTAVdbCondition condition(const platform::Guid& toolId, const platform::Guid& material, std::int32_t userDef,
                          double feed = 100.0)
{
    CTAVdbCondition c;
    c.m_aKey = CTAVdbConditionKey(toolId, material);
    c.m_nUserDef = userDef;
    for (auto& value : c.m_aValue)
        value = CTAVdbCondition::ConditionValue{feed, 8000, 0.5, 1.0, 0.1, 0};
    return c;
}

} // namespace

// Loads the user file (272) before the built-in one (16), since the order of the calls decides
// which record survives a shared GUID. The second load still succeeds: a duplicate is skipped, not
// treated as an error.
TEST(CuttingDB, FileLoadedFirstWins)
{
    ScratchDir dir;
    const auto user = dir.path("user_db1.dbt");
    const auto builtin = dir.path("butilin.dbt");
    writeFile(user, DbBytes().header(100, 272).tool(testGuid(1), "mine", 1, 0, 0, 3.0).endMarker().bytes());
    writeFile(builtin, DbBytes()
                           .header(100, 16)
                           .tool(testGuid(1), "shipped", 0, 0, 0, 3.0)
                           .tool(testGuid(2), "other", 0, 0, 0, 4.0)
                           .tool(testGuid(2), "duplicate in one file", 0, 0, 0, 4.0)
                           .endMarker()
                           .bytes());
    CTAVdbCuttingDB db;
    ASSERT_TRUE(db.LoadDB(272, user.string()));
    ASSERT_TRUE(db.LoadDB(16, builtin.string()));
    std::vector<TAVdbToolInfo> tools;
    // Four tool records go in and two come out: "shipped" loses to the earlier file, and the
    // second record of GUID 2 loses to the first one in its own file. The list keeps the order of
    // loading.
    ASSERT_EQ(db.EnumToolInfo(tools), 2);
    EXPECT_EQ(tools[0].m_strName, "mine");
    EXPECT_EQ(tools[1].m_strName, "other");
}

// A refused load still changes the database object in one way: it keeps the path. The file on disk
// is of kind 32, while 288 is asked for.
TEST(CuttingDB, WrongKindIsRejectedButItsPathRemembered)
{
    ScratchDir dir;
    const auto path = dir.path("Rowan_user.dbc");
    writeFile(path, DbBytes().header(1300, 32, {1, 0, 2, 0}).endMarker().bytes());
    CTAVdbCuttingDB db;
    EXPECT_FALSE(db.LoadDB(288, path.string()));
    EXPECT_EQ(db.GetLastFileError(), CTAVdbFileException::kWrongKind);
    // The remembered path is where a later save without a path goes.
    ASSERT_TRUE(db.SaveCondition(288));
    CTAVdbCuttingDB reloaded;
    // This load can pass only because the save rewrote the refused file: it held kind 32 before
    // and holds 288 now.
    EXPECT_TRUE(reloaded.LoadDB(288, path.string()));
}

// The mode is not always the kind written to the header: 288 writes kind 288 with both conditions,
// while 0 writes kind 32 and leaves the user's condition out.
TEST(CuttingDB, SaveConditionChoosesRecordsAndKindByMode)
{
    ScratchDir dir;
    CTAVdbCuttingDB db;
    db.AddNewCondition(condition(testGuid(1), testGuid(10), /*userDef=*/0));
    db.AddNewCondition(condition(testGuid(2), testGuid(10), /*userDef=*/1));

    struct Case {
        std::int32_t mode;
        std::int32_t kind;
        bool userConditionSaved;
    };
    for (const Case c : {Case{288, 288, true}, Case{0, 32, false}}) {
        SCOPED_TRACE(c.mode);
        const auto path = dir.path("c" + std::to_string(c.mode) + ".dbc");
        ASSERT_TRUE(db.SaveCondition(c.mode, path.string().c_str()));
        CTAVdbCuttingDB reloaded;
        // Loading with the expected kind also checks the header, because a file of another kind is
        // refused.
        ASSERT_TRUE(reloaded.LoadDB(c.kind, path.string())) << reloaded.GetLastFileErrorText();
        CTAVdbCondition found;
        EXPECT_TRUE(reloaded.LookupCondition(CTAVdbConditionKey(testGuid(1), testGuid(10)), found));
        EXPECT_EQ(reloaded.LookupCondition(CTAVdbConditionKey(testGuid(2), testGuid(10)), found), c.userConditionSaved);
    }
}

// Finishing is process 1 and roughing process 0, each an index into `m_aValue`. The boost changes
// the values handed out for small step downs, and only when the flag is given.
TEST(CuttingDB, ProcessConditionWithFinishingBoost)
{
    CTAVdbCuttingDB db;
    CTAVdbCondition c = condition(testGuid(1), testGuid(10), 0);
    c.m_aValue[1].m_lfStepDown = 0.05;
    c.m_aValue[1].m_lfStepOver = 0.2;
    // Roughing gets the same small step down as finishing, so that the process alone explains why
    // it is not boosted.
    c.m_aValue[0].m_lfStepDown = 0.05;
    db.AddNewCondition(c);
    CTAVdbCondition big = condition(testGuid(2), testGuid(10), 0);
    big.m_aValue[1].m_lfStepDown = 0.5;
    db.AddNewCondition(big);

    struct Case {
        std::uint32_t tool;
        std::int32_t process;
        std::int32_t flag;
        double stepDown;
        double stepOver;
    };
    // In the first row 0.05 becomes 0.15, while the step over of 0.2 would become 0.6 and is held
    // at 0.3. In the last row the step over stays at 1.0, so the cap does not apply when there is
    // no boost.
    const Case cases[] = {
        {1, 1, 1, 0.15, 0.3}, // tripled, step over capped at 0.3
        {1, 1, 0, 0.05, 0.2}, // no boost without the flag
        {1, 0, 1, 0.05, 1.0}, // roughing is never boosted
        {2, 1, 1, 0.5, 1.0},  // above 0.3 stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << k.tool << " process " << k.process << " flag " << k.flag);
        CTAVdbCondition::ConditionValue value;
        // The material comes before the tool here, the reverse of `CTAVdbConditionKey`. Both are
        // GUIDs, so swapped arguments would compile and simply find nothing.
        ASSERT_TRUE(db.GetProcessCondition(k.process, testGuid(10), testGuid(k.tool), value, k.flag));
        EXPECT_DOUBLE_EQ(value.m_lfStepDown, k.stepDown);
        EXPECT_DOUBLE_EQ(value.m_lfStepOver, k.stepOver);
    }

    // Six different values make a partial write visible. The two failing calls ask for process 3,
    // past the last set at index 2, and for a material without a condition; neither may touch the
    // output.
    CTAVdbCondition::ConditionValue untouched{1.0, 2, 3.0, 4.0, 5.0, 6};
    const CTAVdbCondition::ConditionValue copy = untouched;
    EXPECT_FALSE(db.GetProcessCondition(3, testGuid(10), testGuid(1), untouched, 0));
    EXPECT_FALSE(db.GetProcessCondition(0, testGuid(11), testGuid(1), untouched, 0));
    EXPECT_EQ(untouched, copy);
}

// Adding reports whether the list changed: a second add fails, but an add after a delete succeeds
// and makes the tool the user's again.
TEST(CuttingDB, MyToolListAddDeleteRevive)
{
    CTAVdbCuttingDB db;
    const platform::Guid id = testGuid(1);
    EXPECT_TRUE(db.AddMyTool(id));
    EXPECT_FALSE(db.AddMyTool(id));
    EXPECT_TRUE(db.DeleteMyTool(id));
    EXPECT_FALSE(db.IsMyTool(id));
    EXPECT_TRUE(db.AddMyTool(id));
    EXPECT_TRUE(db.IsMyTool(id));
    // Revive needs an entry that is deleted. The add above has already brought this one back, so
    // there is nothing to revive.
    EXPECT_FALSE(db.ReviveMyTool(id));
}

// Four tools enter the user's list and one is then deleted from the database itself, not from the
// list. The list must not go on naming it.
TEST(CuttingDB, MyToolWhoseToolIsGoneIsDropped)
{
    CTAVdbCuttingDB db;
    CTAVdbTool a = tool(1, CTAVdbTool::kFlat, 3.0);
    CTAVdbTool b = tool(2, CTAVdbTool::kFlat, 4.0);
    CTAVdbTool drill = tool(3, CTAVdbTool::kDrill, 2.0);
    CTAVdbTool big = tool(4, CTAVdbTool::kBall, 10.0);
    for (CTAVdbTool* t : {&a, &b, &drill, &big})
        db.AddNewTool(*t, /*addToMyTools=*/true);
    ASSERT_TRUE(db.DeleteTool(b.m_uuid));

    std::vector<TAVdbToolInfo> list;
    // The second argument is the largest diameter admitted: 6.0 lets the 3 mm tool in and keeps
    // the 10 mm ball out.
    EXPECT_EQ(db.EnumMyToolInfo(list, 6.0), 1); // drill, deleted tool and too-large tool left out
    EXPECT_EQ(list[0].m_uuid, a.m_uuid);
    EXPECT_EQ(list[0].m_nMyTool, 1);
    // This is asked after an enumeration, so the test does not settle which of the two calls, the
    // delete or the enumeration, takes the entry out.
    EXPECT_FALSE(db.IsMyTool(b.m_uuid));
    EXPECT_EQ(db.EnumMyToolDrillInfo(list, 6.0), 1);
    // With the limit at 20 the ball fits too, and this call includes drills: the 3 mm flat, the
    // drill and the ball make three.
    EXPECT_EQ(db.EnumMyToolAllInfo(list, 20.0), 3);
}

TEST(CuttingDB, NewToolAndMaterialGetGuids)
{
    CTAVdbCuttingDB db;
    CTAVdbTool t;
    t.m_nUserDef = 1;
    // The tool is passed by reference and receives its new GUID there, so the caller can go on
    // using `t.m_uuid`. The same holds for the material below.
    EXPECT_EQ(db.AddNewTool(t, true), 1);
    EXPECT_FALSE(t.m_uuid.isNil());
    EXPECT_TRUE(db.IsMyTool(t.m_uuid));
    CTAVdbMaterial m;
    EXPECT_EQ(db.AddMaterial(m), 1);
    EXPECT_FALSE(m.m_uuid.isNil());
}

// The result is matched to the request by position. A tool without a condition for the material
// keeps its place as a blank entry, so later tools do not move up.
TEST(CuttingDB, ToolsByIdForTheToolChanger)
{
    CTAVdbCuttingDB db;
    const platform::Guid material = testGuid(10);
    for (std::uint32_t n : {1u, 2u, 3u}) {
        CTAVdbTool t = tool(n, CTAVdbTool::kFlat, 3.0);
        db.AddNewTool(t, true);
    }
    db.AddNewCondition(condition(testGuid(1), material, 1));
    db.AddNewCondition(condition(testGuid(3), material, 1));
    // Tool 2 does have a condition, but for material 11, which must not count when material 10 is
    // asked for.
    db.AddNewCondition(condition(testGuid(2), testGuid(11), 1));

    std::vector<TAVdbToolInfo> list;
    ASSERT_TRUE(db.GetToolsInfoByID(material, {testGuid(1), testGuid(2), testGuid(3)}, list, 6.0));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].m_uuid, testGuid(1));
    EXPECT_TRUE(list[1].m_uuid.isNil());
    EXPECT_TRUE(list[1].m_strName.empty());
    EXPECT_EQ(list[2].m_uuid, testGuid(3));
}

// Deleting by tool marks conditions and does not remove them: a lookup still finds them, and the
// caller has to ask `IsDeleted`.
TEST(CuttingDB, ConditionMarksFollowToolAndMaterial)
{
    CTAVdbCuttingDB db;
    CTAVdbMaterial m;
    m.m_uuid = testGuid(10);
    db.AddCopyMaterial(m);
    CTAVdbTool t = tool(1, CTAVdbTool::kFlat, 3.0);
    db.AddCopyTool(t, true);
    db.AddNewCondition(condition(testGuid(1), testGuid(10), 1));
    db.AddNewCondition(condition(testGuid(1), testGuid(99), 1)); // material not in the list

    // Of the tool's two conditions only the one for material 10 is marked. Material 99 is unknown
    // to the database, and its condition is left as it was.
    db.DeleteConditionByTool(testGuid(1));
    CTAVdbCondition c;
    ASSERT_TRUE(db.LookupCondition(CTAVdbConditionKey(testGuid(1), testGuid(10)), c));
    EXPECT_TRUE(c.IsDeleted());
    ASSERT_TRUE(db.LookupCondition(CTAVdbConditionKey(testGuid(1), testGuid(99)), c));
    EXPECT_FALSE(c.IsDeleted());
    std::vector<TAVdbToolInfo> enabled;
    EXPECT_TRUE(db.EnableToolList(testGuid(10), enabled, 6.0)); // deleted conditions still enable

    // The mark was set through the tool and is cleared through the material, so a condition holds
    // one mark, whichever side set it.
    db.ReviveConditionByMaterial(testGuid(10));
    ASSERT_TRUE(db.LookupCondition(CTAVdbConditionKey(testGuid(1), testGuid(10)), c));
    EXPECT_FALSE(c.IsDeleted());
}

// The dump is compared as text, so a changed label, tab or number format fails here. Real numbers
// are printed with six decimals.
TEST(CuttingDB, DumpShowsRecords)
{
    ScratchDir dir;
    CTAVdbCuttingDB db;
    CTAVdbTool t = tool(1, CTAVdbTool::kBall, 6.0);
    t.m_lfTipAngle = 1.5;
    db.AddCopyTool(t, false);
    const auto path = dir.path("dump.txt");
    db.DBDump(path.string());
    const std::string text = readText(path);
    const std::string expected = "File (0) = []\nFile (1) = []\nFile (2) = []\nFile (3) = []\n"
                                 "--- Tool section ----\n Number of Tool = [1]\n"
                                 "<CTAVdbRec>\nm_nDeleteMark = 0\n\t<CTAVdbTool>\n\tm_uuid = [" +
                                 testGuid(1).toRpcString() +
                                 "]\n\tm_strName = [tool 1]\n\tm_nLevel = [0]\n\tm_nUserDef = [1]\n"
                                 "\tm_nReferenceTool = [0]\n\tm_nType = [1]\n\tm_nMaterial = [0]\n"
                                 "\tm_lfDiameter = [6.000000]\n\tm_lfBladeLength = [20.000000]\n"
                                 "\tm_lfTipRadius = [0.000000]\n\tm_lfTipWidth = [0.000000]\n"
                                 "\tmLlfTipAngle = [1.500000]\n"
                                 "--- Material section ----\n Number of Material = [0]\n";
    // Only the beginning is compared, up to the material count, which leaves the text after it
    // free to change.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
}
