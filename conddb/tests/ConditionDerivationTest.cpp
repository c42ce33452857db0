// Conditions derived for new tools and materials: interpolation in the diameter between reference
// tools, copies from a tool of the same diameter or from another database, the base material of
// a new material, and the limits of the new tool.
#include "DbBytes.h"

#include "conddb/CTAVdbCuttingDB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace conddb_test;

namespace {

using Value = CTAVdbCondition::ConditionValue;

// The number 100 keeps the material's GUID apart from the tools, which the tests number from 1
// upwards.
const platform::Guid kMaterial = testGuid(100);

/// A database with one material and built-in reference tools, each with a condition whose
/// roughing and finishing feed and revolutions are given.
class Derivation : public testing::Test {
protected:
    // Runs before each test, so every test starts from a database holding this one material and no
    // tools or conditions added by an earlier test.
    void SetUp() override
    {
        CTAVdbMaterial material;
        material.m_uuid = kMaterial;
        // NewMaterialTakesTheConditionsOfItsBase gives its own material the same number 4, which
        // is how that material names this one as its base.
        material.m_nGuidMatrial = 4;
        db.AddCopyMaterial(material);
    }

    // Stores the tool first and then its condition under the key of that tool and kMaterial. A
    // test needs at least one such pair before it can expect a condition derived inside the
    // database.
    void addReference(std::uint32_t n, std::int32_t type, double diameter, double feed, std::int32_t rev)
    {
        CTAVdbTool t;
        t.m_uuid = testGuid(n);
        t.m_nType = type;
        t.m_nReferenceTool = 1;
        t.m_lfDiameter = diameter;
        t.m_lfBladeLength = 20.0;
        db.AddCopyTool(t, false);
        CTAVdbCondition c;
        c.m_aKey = CTAVdbConditionKey(t.m_uuid, kMaterial);
        // Each process gets the same values, including those it has no use for: the fourth is the
        // step over and the last the stay at the hole bottom. A derived condition can then show
        // which of them were cleared.
        for (auto& value : c.m_aValue)
            value = Value{feed, rev, 1.0, 1.0, 0.2, 2};
        db.AddNewCondition(c);
    }

    // Adds a user-defined tool without the reference mark and returns its GUID. The tests ask for
    // its condition separately through AddConditionByTool. The tip width of 0.2 is far below the
    // diameters used, so a limit taken from it cannot be mistaken for one taken from the diameter.
    platform::Guid addNewTool(std::uint32_t n, std::int32_t type, double diameter, double bladeLength = 20.0)
    {
        CTAVdbTool t;
        t.m_uuid = testGuid(n);
        t.m_nUserDef = 1;
        t.m_nType = type;
        t.m_lfDiameter = diameter;
        t.m_lfBladeLength = bladeLength;
        t.m_lfTipWidth = 0.2;
        db.AddCopyTool(t, true);
        return t.m_uuid;
    }

    // The tests read c after a true result; false means that no condition is stored for the tool
    // and kMaterial.
    bool derived(const platform::Guid& toolId, CTAVdbCondition& c) const
    {
        return db.LookupCondition(CTAVdbConditionKey(toolId, kMaterial), c);
    }

    CTAVdbCuttingDB db;
};

} // namespace

TEST(ProportionalValue, LineThroughTwoTools)
{
    struct Case {
        double x1, y1, x2, y2, x;
        double expected;
    };
    // The first two lines rise by 100/3 per unit of diameter: one unit past 3 gives 133.33, five
    // units give 266.67. In the third case a line would give about 100.000017, which the tolerance
    // tells apart from the expected 100. In the fourth the diameters differ by 0.00005, and the
    // fixed value 9.999e9 stands for "no line".
    const Case cases[] = {
        {3, 100, 6, 200, 4, 100 + 100.0 / 3},
        {3, 100, 6, 200, 8, 100 + 500.0 / 3}, // extrapolated beyond the larger tool
        {3, 100, 6, 100.00005, 4, 100},       // equal values need no line
        {3, 100, 3.00005, 200, 4, 9.999e9},   // no line through one diameter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " at " << c.x);
        // At 9.999e9 neighbouring doubles lie further apart than 1e-9, so that case has to match
        // exactly.
        EXPECT_NEAR(CTAVdbCuttingDB::CalcProPortinalValue(c.x1, c.y1, c.x2, c.y2, c.x), c.expected, 1e-9);
    }
}

TEST_F(Derivation, NewToolBetweenTwoReferencesIsInterpolated)
{
    addReference(1, CTAVdbTool::kFlat, 3.0, 100.0, 8000);
    addReference(2, CTAVdbTool::kFlat, 6.0, 200.0, 9000);
    // Diameter 4 lies a third of the way from 3 to 6, so the feed becomes 100 + 100/3 and the
    // speed 8000 + 1000/3, kept as the whole number 8333.
    const platform::Guid newTool = addNewTool(10, CTAVdbTool::kFlat, 4.0);

    // Without another database the condition can come from the two references alone.
    ASSERT_TRUE(db.AddConditionByTool(newTool, nullptr));
    CTAVdbCondition c;
    ASSERT_TRUE(derived(newTool, c));
    EXPECT_EQ(c.m_nUserDef, 1);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(c.m_aValue[p].m_lfFeed, 133.333333, 1e-6);
        EXPECT_EQ(c.m_aValue[p].m_nRev, 8333);
    }
    // Fields a process does not use are cleared.
    EXPECT_EQ(c.m_aValue[0].m_nStayatHoleBottom, 0);
    // The references carry a step over of 1.0 and a stay of 2 in each process, so the zeros show
    // clearing, while drilling keeps its 2.
    EXPECT_EQ(c.m_aValue[2].m_lfStepOver, 0.0);
    EXPECT_EQ(c.m_aValue[2].m_nStayatHoleBottom, 2);
}

TEST_F(Derivation, ToolOutsideTheReferencesCopiesTheNearest)
{
    addReference(1, CTAVdbTool::kFlat, 3.0, 100.0, 8000);
    addReference(2, CTAVdbTool::kFlat, 6.0, 200.0, 9000);
    struct Case {
        const char* what;
        std::int32_t type;
        double diameter;
        bool gets;
        double feed;
    };
    // Outside the range the nearest reference is copied, although CalcProPortinalValue would
    // extrapolate: the line would give about 266.67 at diameter 8 and 66.67 at 2, not 200 and 100.
    const Case cases[] = {
        {"larger than all", CTAVdbTool::kFlat, 8.0, true, 200.0},
        {"smaller than all", CTAVdbTool::kFlat, 2.0, true, 100.0},
        {"same diameter", CTAVdbTool::kFlat, 6.0, true, 200.0},
        {"corner radius matches flat", CTAVdbTool::kCornerRadius, 6.0, true, 200.0},
        {"no ball reference", CTAVdbTool::kBall, 4.0, false, 0.0},
    };
    // Incremented before use, so the new tools get the numbers 21 to 25, clear of references 1 and
    // 2. They stay in the database from case to case.
    std::uint32_t n = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const platform::Guid newTool = addNewTool(++n, k.type, k.diameter);
        // The result is not checked here because the ball tool has nothing to derive from; the
        // lookup below decides each case.
        db.AddConditionByTool(newTool, nullptr);
        CTAVdbCondition c;
        ASSERT_EQ(derived(newTool, c), k.gets);
        if (k.gets) {
            EXPECT_EQ(c.m_aValue[0].m_lfFeed, k.feed);
        }
    }
}

TEST_F(Derivation, NearlyEqualReferenceDiametersDoNotWrapTheSpeed)
{
    addReference(1, CTAVdbTool::kFlat, 3.0, 100.0, 8000);
    addReference(2, CTAVdbTool::kFlat, 3.00005, 200.0, 9000);
    // The diameter lies between the references without equalling either, so the values go through
    // the interpolation instead of a plain copy.
    const platform::Guid newTool = addNewTool(10, CTAVdbTool::kFlat, 3.00002);
    db.AddConditionByTool(newTool, nullptr);
    CTAVdbCondition c;
    ASSERT_TRUE(derived(newTool, c));
    // With diameters this close the interpolation yields 9.999e9, beyond the largest int32 of
    // 2147483647, and the speed has to stop at that maximum.
    EXPECT_EQ(c.m_aValue[0].m_nRev, std::numeric_limits<std::int32_t>::max());
}

TEST_F(Derivation, ConditionIsLimitedToTheNewTool)
{
    const platform::Guid shortBlade = addNewTool(1, CTAVdbTool::kFlat, 3.0, /*bladeLength=*/1.5);
    const platform::Guid tapered = addNewTool(2, CTAVdbTool::kTapered, 3.0);
    CTAVdbCondition c;
    // Each value exceeds a limit of the short flat tool: step down 2.0 and allowance 1.8 are above
    // the blade length 1.5, and step over 5.0 is above the diameter 3.0.
    for (auto& value : c.m_aValue)
        value = Value{100.0, 8000, 2.0, 5.0, 1.8, 0};

    CTAVdbCondition limited = c;
    // The tool is found through the key passed in; the condition's own key is left unset and
    // nothing needs to be stored first.
    db.SetLimitConditionValue(CTAVdbConditionKey(shortBlade, kMaterial), limited);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(limited.m_aValue[p].m_lfStepDown, 1.5);
    EXPECT_EQ(limited.m_aValue[0].m_lfAllowance, 1.5);
    EXPECT_EQ(limited.m_aValue[0].m_lfStepOver, 3.0); // flat: the diameter
    EXPECT_EQ(limited.m_aValue[2].m_lfStepOver, 5.0); // drilling has no step over

    // Starts again from the unlimited values, so that the flat tool's limits do not carry over to
    // the tapered one.
    limited = c;
    db.SetLimitConditionValue(CTAVdbConditionKey(tapered, kMaterial), limited);
    EXPECT_EQ(limited.m_aValue[1].m_lfStepOver, 0.2); // tapered: the tip width
}

TEST_F(Derivation, ConditionsOfAnotherDatabaseComeFirst)
{
    addReference(1, CTAVdbTool::kFlat, 3.0, 100.0, 8000);
    // Same diameter as reference 1, so both materials could be served by a copy from it; the feed
    // tells which source was used.
    const platform::Guid newTool = addNewTool(10, CTAVdbTool::kFlat, 3.0);
    const platform::Guid secondMaterial = testGuid(101);
    CTAVdbMaterial m;
    m.m_uuid = secondMaterial;
    db.AddCopyMaterial(m);
    db.AddNewCondition([&] {
        CTAVdbCondition c;
        c.m_aKey = CTAVdbConditionKey(testGuid(1), secondMaterial);
        c.m_aValue[0].m_lfFeed = 55.0;
        c.m_aValue[0].m_lfStepDown = 0.5;
        return c;
    }());

    // Holds kMaterial and a condition for the new tool, but nothing for the second material, which
    // therefore has to fall back on the reference tool in db.
    CTAVdbCuttingDB other;
    CTAVdbMaterial otherMaterial;
    otherMaterial.m_uuid = kMaterial;
    other.AddCopyMaterial(otherMaterial);
    CTAVdbCondition fromOther;
    fromOther.m_aKey = CTAVdbConditionKey(newTool, kMaterial);
    fromOther.m_aValue[0].m_lfFeed = 777.0;
    // 99 is well above the new tool's blade length of 20, so a limit applied to the copy would
    // show.
    fromOther.m_aValue[0].m_lfStepDown = 99.0; // copied unchanged, not limited
    other.AddNewCondition(fromOther);

    db.AddConditionByTool(newTool, &other);
    CTAVdbCondition c;
    ASSERT_TRUE(db.LookupCondition(CTAVdbConditionKey(newTool, kMaterial), c));
    EXPECT_EQ(c.m_aValue[0].m_lfFeed, 777.0);
    EXPECT_EQ(c.m_aValue[0].m_lfStepDown, 99.0);
    ASSERT_TRUE(db.LookupCondition(CTAVdbConditionKey(newTool, secondMaterial), c));
    EXPECT_EQ(c.m_aValue[0].m_lfFeed, 55.0);
}

TEST_F(Derivation, NewMaterialTakesTheConditionsOfItsBase)
{
    addReference(1, CTAVdbTool::kFlat, 3.0, 100.0, 8000);
    CTAVdbMaterial mine;
    mine.m_uuid = testGuid(200);
    mine.m_nUserDef = 1;
    mine.m_nGuidMatrial = 4; // based on kMaterial, which comes first in the list
    // Both materials now carry the number 4. The conditions present belong to the one added in
    // SetUp, so taking the new material as its own base would find nothing to copy.
    db.AddCopyMaterial(mine);

    db.AddConditionByMaterial(mine.m_uuid, nullptr);
    CTAVdbCondition c;
    // The key pairs the existing reference tool with the new material: the tool stays the same and
    // only the material half changes.
    ASSERT_TRUE(db.LookupCondition(CTAVdbConditionKey(testGuid(1), mine.m_uuid), c));
    EXPECT_EQ(c.m_nUserDef, 1);
    EXPECT_EQ(c.m_aValue[0].m_lfFeed, 100.0);
    EXPECT_EQ(c.m_aValue[1].m_nRev, 8000);
}
