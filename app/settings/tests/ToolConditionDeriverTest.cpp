// Conditions of new tools: the source each shape and diameter picks, the interpolation, the
// clamps, the tool dialog's ceiling, the large-tool rule of other machines, and the completion
// of a machine's database against its plain twin.
#include "app/settings/InitialCondition.h"
#include "app/settings/ToolConditionDeriver.h"
#include "app/settings/tests/DbTestData.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace app::test {
namespace {

using Host = ToolConditionDeriver::Host;

/// Shipped reference tools with conditions for the material "Wax":
///   straight 2, 4, 6, 8 mm: feed 200, 400, 700, 800; rpm 7000, 8001, 9000, 9500;
///   step-down 1, 3, 3, 3; step-over 1, 5, 5, 5; allowance 0.2, 0.4, 0.6, 0.8
///   radius 3 mm (not a source of straight tools), feed 999
///   ball 1 and 3 mm: feed 100 and 300;  conical 6 mm, tip 0.2 mm, 30°: feed 50, step-over 1
struct Shipped {
    CTAVdbCuttingDB db;
    platform::Guid wax;
    // Stores each row's tool together with one condition for Wax. The numbers differ enough to
    // show a wrong source: a new 3 mm radius tool must get feed 300 from the straight 2 and 4 mm
    // tools, and 999 would mean that it took R3. Rows that stop at the diameter leave the rest of
    // TestTool at its defaults.
    Shipped()
    {
        wax = addMaterial(db, "Wax", 4);
        const struct {
            TestTool form;
            Values values;
        } rows[] = {
            {{"S2", 0, 2.0}, {200, 7000, 1.0, 1.0, 0.2, 2}},
            {{"S4", 0, 4.0}, {400, 8001, 3.0, 5.0, 0.4, 4}},
            {{"S6", 0, 6.0}, {700, 9000, 3.0, 5.0, 0.6, 6}},
            {{"S8", 0, 8.0}, {800, 9500, 3.0, 5.0, 0.8, 8}},
            {{"R3", 2, 3.0}, {999, 1, 1.0, 1.0, 0.1, 1}},
            {{"B1", 1, 1.0}, {100, 5000, 0.5, 0.5, 0.1, 1}},
            {{"B3", 1, 3.0}, {300, 6000, 0.5, 0.5, 0.1, 1}},
            {{"C6", 3, 6.0, 20.0, 0, 1, 200, 0.2, 30.0}, {50, 4000, 1.0, 1.0, 0.1, 1}},
        };
        for (const auto& row : rows)
            addCondition(db, addTool(db, row.form), wax, row.values);
    }
    /// Adds the user's tool and returns the lists with it last.
    platform::Guid addNew(TestTool form, std::vector<TAVdbToolInfo>& tools, std::vector<CTAVdbMaterial>& materials)
    {
        // Overrides the row's own flags, so a case can leave them out and its tool still counts as
        // the user's and not as a reference. The form is passed by value, so the case table stays
        // unchanged.
        form.userDef = 1;
        form.reference = 0;
        // The tool is stored before the lists are read. A deriver built from lists taken earlier
        // would not know the new tool.
        const platform::Guid id = addTool(db, form, /*myTool=*/true);
        (void)db.EnumToolInfo(tools);
        (void)db.EnumMaterialInfo(materials);
        return id;
    }
    // Empty when no condition is stored under the key, so a test can tell a condition that was not
    // derived from one whose values are zero.
    std::optional<CTAVdbCondition> condition(const platform::Guid& tool, const platform::Guid& material) const
    {
        CTAVdbCondition found;
        if (!db.LookupCondition(CTAVdbConditionKey(tool, material), found))
            return std::nullopt;
        return found;
    }
};

// One registration: the tool, an optional ceiling in mm, and the expected result. Feed and rev are
// compared with process 0, down and over with process 1. A ceiling also switches the deriver from
// the wizard page to the tool dialog.
struct RegisterCase {
    const char* what;
    TestTool tool;
    std::optional<double> ceiling;
    double feed;
    std::int32_t rev;
    double down;
    double over;
};

TEST(ToolConditionDeriverTest, RegisteredToolTakesItsSourceAndIsClamped)
{
    // The first row interpolates at 3 mm, halfway: feed (200 + 400) / 2 = 300, and rpm (7000 +
    // 8001) / 2 = 7500.5, cut to 7500. In the last row the ceiling of 3 mm shuts out the 4 mm
    // tool, so the neighbours are 2 and 6 mm: feed (200 + 700) / 2 = 450, rpm 8000, step-down (1 +
    // 3) / 2 = 2, step-over (1 + 5) / 2 = 3.
    const RegisterCase cases[] = {
        {"radius 3 halfway between straight 2 and 4; 7500.5 rpm cut", {"r", 2, 3.0}, {}, 300, 7500, 2.0, 3.0},
        {"same diameter copied; step-down to the blade, step-over to the diameter",
         {"s", 0, 4.0, 1.5},
         {},
         400,
         8001,
         1.5,
         4.0},
        {"conical: step-over to the tip width", {"c", 3, 6.0, 20.0, 1, 0, 200, 0.2, 30.0}, {}, 50, 4000, 1.0, 0.2},
        {"below every reference: the smallest larger one", {"s", 0, 1.0}, {}, 200, 7000, 1.0, 1.0},
        {"ball tools only from balls", {"b", 1, 2.0}, {}, 200, 5500, 0.5, 0.5},
        {"above every reference: the largest", {"s", 0, 9.0}, {}, 800, 9500, 3.0, 5.0},
        {"the ceiling keeps the same-diameter tool out and bounds the lower neighbour",
         {"s", 0, 4.0},
         3.0,
         450,
         8000,
         2.0,
         3.0},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh database for each case, so the tool registered by one row cannot influence the
        // next.
        Shipped shipped;
        std::vector<TAVdbToolInfo> tools;
        std::vector<CTAVdbMaterial> materials;
        const platform::Guid id = shipped.addNew(c.tool, tools, materials);
        const ToolConditionDeriver deriver(tools, materials, c.ceiling ? Host::ToolDialog : Host::WizardPage,
                                           c.ceiling);
        deriver.DeriveConditions(shipped.db);
        const auto got = shipped.condition(id, shipped.wax);
        ASSERT_TRUE(got.has_value());
        // The derived condition is marked as the user's own even though its values come from a
        // shipped tool.
        EXPECT_EQ(got->m_nUserDef, 1);
        EXPECT_DOUBLE_EQ(got->m_aValue[0].m_lfFeed, c.feed);
        EXPECT_EQ(got->m_aValue[0].m_nRev, c.rev);
        EXPECT_DOUBLE_EQ(got->m_aValue[1].m_lfStepDown, c.down);
        EXPECT_DOUBLE_EQ(got->m_aValue[1].m_lfStepOver, c.over);
    }
}

// A straight 8 mm tool has a reference of exactly its size, so the two rules give different feeds:
// 800 when the same diameter is copied, 700 when the large-tool rule falls back to the 6 mm
// reference.
TEST(ToolConditionDeriverTest, LargeToolOnOtherMachinesTakesTheLargestSmallReference)
{
    Shipped shipped;
    CTAVdbCuttingDB other; // the other machines share the tools; only their conditions differ
    std::vector<TAVdbToolInfo> tools;
    std::vector<CTAVdbMaterial> materials;
    const platform::Guid id = shipped.addNew({"s8", 0, 8.0}, tools, materials);
    // Machines 9 and 5 hold the shipped conditions under the same tool GUIDs.
    CTAVdbCuttingDB machine9;
    CTAVdbCuttingDB machine5;
    // Copied before anything is derived, so both machines start with the shipped tools' conditions
    // and none for the new tool. What the lookups below find for it was therefore added by the
    // deriver.
    shipped.db.ForEachCondition([&](const CTAVdbCondition& c) {
        (void)machine9.AddNewCondition(c);
        (void)machine5.AddNewCondition(c);
    });
    const ToolConditionDeriver deriver(tools, materials, Host::WizardPage, std::nullopt);
    deriver.DeriveConditionsForOtherMachines({{9, &machine9}, {5, &machine5}, {3, &other}}, /*configuredId=*/3);
    CTAVdbCondition got;
    ASSERT_TRUE(machine9.LookupCondition(CTAVdbConditionKey(id, shipped.wax), got));
    EXPECT_DOUBLE_EQ(got.m_aValue[0].m_lfFeed, 700.0) << "largest reference below 6.354 mm";
    ASSERT_TRUE(machine5.LookupCondition(CTAVdbConditionKey(id, shipped.wax), got));
    EXPECT_DOUBLE_EQ(got.m_aValue[0].m_lfFeed, 800.0) << "machine 5 keeps the same-diameter tool";
    EXPECT_FALSE(other.LookupCondition(CTAVdbConditionKey(id, shipped.wax), got))
        << "the configured machine is skipped";

    // In the tool dialog the rule needs a ceiling of at least 6.355 mm.
    CTAVdbCuttingDB low;
    shipped.db.ForEachCondition([&](const CTAVdbCondition& c) { (void)low.AddNewCondition(c); });
    // With 6.0041 the large-tool rule does not apply, yet the feed is 700 again by another way:
    // the ceiling shuts out the 8 mm reference, the 6 mm one is the nearest below, and there is no
    // larger one to interpolate with.
    const ToolConditionDeriver dialog(tools, materials, Host::ToolDialog, 6.0041);
    dialog.DeriveConditionsForOtherMachines({{9, &low}}, 3);
    ASSERT_TRUE(low.LookupCondition(CTAVdbConditionKey(id, shipped.wax), got));
    EXPECT_DOUBLE_EQ(got.m_aValue[0].m_lfFeed, 700.0) << "below the ceiling the neighbours give the 6 mm tool";
}

// Completion fills gaps in an existing database, unlike the registration above, which derives
// conditions for new tools. The material Mine has no conditions at the start, so values for it
// have to come from Wax, its base.
TEST(ToolConditionDeriverTest, CompletionTakesUserMaterialsFromTheirBase)
{
    Shipped shipped;
    const platform::Guid mine = addMaterial(shipped.db, "Mine", 4, 100, shipped.wax, /*userDef=*/1);
    std::vector<TAVdbToolInfo> tools;
    std::vector<CTAVdbMaterial> materials;
    const platform::Guid user = shipped.addNew({"u", 0, 3.0}, tools, materials);
    // The second addNew reads the lists again, so the deriver built from them knows both user
    // tools. At 12 mm this one exceeds the limit of 10 mm passed below.
    const platform::Guid big = shipped.addNew({"big", 0, 12.0}, tools, materials);
    const ToolConditionDeriver deriver(tools, materials, Host::WizardPage, std::nullopt);

    // Without limits the deriver cannot tell which tools the machine takes, so it adds nothing.
    // This runs first, while there are still gaps that it could have filled.
    EXPECT_EQ(deriver.CompleteMissingConditions(shipped.db, std::nullopt), 0) << "unknown machine: nothing";
    const int added = deriver.CompleteMissingConditions(shipped.db, MachineToolLimits{200, 10.0});
    EXPECT_GT(added, 0);
    // The first tool stored was S2, so index 0 relies on the list keeping the order of insertion.
    const auto s2 = shipped.condition(tools[0].m_uuid, mine);
    ASSERT_TRUE(s2.has_value()) << "a shipped tool copies its own condition for the base material";
    EXPECT_DOUBLE_EQ(s2->m_aValue[0].m_lfFeed, 200.0);
    // The 3 mm tool lies halfway between feeds 200 and 400, which gives 300 for Mine as it would
    // for Wax.
    const auto u = shipped.condition(user, mine);
    ASSERT_TRUE(u.has_value());
    EXPECT_DOUBLE_EQ(u->m_aValue[0].m_lfFeed, 300.0) << "interpolated between 2 and 4 mm";
    EXPECT_FALSE(shipped.condition(big, shipped.wax).has_value()) << "beyond the spindle: not completed";
    // Completion must be repeatable: the conditions added by the first run count as present, and
    // the tool that was too large is left out again without being counted.
    EXPECT_EQ(deriver.CompleteMissingConditions(shipped.db, MachineToolLimits{200, 10.0}), 0)
        << "a second run finds nothing missing";
}

/// All conditions of a database, in storage order.
std::vector<CTAVdbCondition> conditionsOf(const CTAVdbCuttingDB& db)
{
    std::vector<CTAVdbCondition> all;
    db.ForEachCondition([&](const CTAVdbCondition& c) { all.push_back(c); });
    return all;
}

// Runs the same completion with both lookup modes and expects identical databases. The linear scan
// serves as the yardstick for the index, so a change to one mode has to keep the other's choice of
// source and its order of insertion.
TEST(ToolConditionDeriverTest, IndexedCompletionMatchesTheLinearOne)
{
    // Random shipped and user tools of every shape, a few materials, some conditions missing.
    std::mt19937 random(29);
    std::uniform_real_distribution<double> diameter(0.5, 10.0);
    CTAVdbCuttingDB linear;
    CTAVdbCuttingDB indexed;
    std::vector<platform::Guid> materials;
    materials.reserve(4);
    for (int m = 0; m < 4; ++m)
        materials.push_back(addMaterial(linear, "M" + std::to_string(m), m + 1, 100 * (m % 3)));
    for (int t = 0; t < 40; ++t) {
        // Shapes repeat every five tools and user tools every four, so user tools occur in every
        // shape. The fixed seed above repeats the same diameters on each run with the same
        // library, which keeps a failure reproducible.
        TestTool form{"T" + std::to_string(t), static_cast<std::int32_t>(t % 5), diameter(random)};
        form.userDef = t % 4 == 0 ? 1 : 0;
        form.reference = form.userDef == 1 ? 0 : 1;
        form.level = 100 * (t % 3);
        form.tipWidth = 0.2;
        form.tipAngle = 30.0;
        const platform::Guid tool = addTool(linear, form);
        for (std::size_t m = 0; m < materials.size(); ++m) {
            // User tools get no condition at all, and shipped ones miss those where t + m is
            // divisible by 3. Tool 1, for example, has materials 0, 1 and 3 but lacks material 2.
            if (form.userDef == 0 && (t + static_cast<int>(m)) % 3 != 0)
                addCondition(linear, tool, materials[m], {100.0 + t, 1000 + t, 1.0 + m, 2.0, 0.1, 1});
        }
    }
    std::vector<TAVdbToolInfo> toolList;
    std::vector<CTAVdbMaterial> materialList;
    (void)linear.EnumToolInfo(toolList);
    (void)linear.EnumMaterialInfo(materialList);
    // Must come before the first completion. Copied later, the indexed database would already be
    // complete and would have nothing left to add. Tools and materials need no copying, as the
    // deriver takes them from the lists.
    linear.ForEachCondition([&](const CTAVdbCondition& c) { (void)indexed.AddNewCondition(c); });
    const ToolConditionDeriver deriver(toolList, materialList, Host::WizardPage, std::nullopt);
    // Diameters run up to 10 mm, so a limit of 8 mm can also leave some tools out, and both modes
    // have to agree on which.
    const MachineToolLimits machine{200, 8.0};
    const int byScan = deriver.CompleteMissingConditions(linear, machine, ConditionLookup::Mode::Linear);
    const int byIndex = deriver.CompleteMissingConditions(indexed, machine, ConditionLookup::Mode::Indexed);
    EXPECT_GT(byScan, 0);
    EXPECT_EQ(byIndex, byScan);
    // The comparison goes position by position, so the two runs must add the same conditions in
    // the same order, not merely the same set.
    const auto a = conditionsOf(linear);
    const auto b = conditionsOf(indexed);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].m_aKey, b[i].m_aKey);
        for (int p = 0; p < CTAVdbCondition::kProcessCount; ++p)
            EXPECT_EQ(a[i].m_aValue[p], b[i].m_aValue[p]);
    }
}

// ---- Initial conditions of the condition editor ----

struct InitialCase {
    const char* what;
    TestTool tool;
    std::int32_t machine;
    double feed;
    std::int32_t rev;
    double down;
    double allowance;
};

// Each row is computed and then clamped. At 4.5 mm the tool is a quarter of the way from 4 to 6
// mm: feed 400 + 0.25 * 400 = 500, and rpm 1000.25, cut to 1000. With a blade of 2 mm the
// step-down falls from 3 to 2, and the allowance then falls from 2.5 to 2, because it may not
// exceed the step-down.
TEST(InitialConditionTest, SourcesInterpolationAndClamp)
{
    // Straight references 4 and 6 mm: feed 400 and 800, rpm 1000 and 1001, step-down 3,
    // allowance 2.5; an 8 mm shipped tool with its own condition (feed 1600).
    const InitialCase cases[] = {
        {"4.5 mm a quarter of the way", {"u", 0, 4.5, 20.0, 1, 0}, 9, 500.0, 1000, 3.0, 2.5},
        {"halfway between 1000 and 1001 rpm cuts to 1000", {"u", 2, 5.0, 20.0, 1, 0}, 9, 600.0, 1000, 3.0, 2.5},
        {"step-down cut to the blade, allowance to the step-down", {"u", 0, 4.0, 2.0, 1, 0}, 9, 400.0, 1000, 2.0, 2.0},
        {"a large shipped tool takes the largest small reference",
         {"s8", 0, 8.0, 20.0, 0, 1},
         9,
         800.0,
         1001,
         3.0,
         2.5},
        {"machines 5 to 7 keep its own", {"s8", 0, 8.0, 20.0, 0, 1}, 6, 1600.0, 2000, 3.0, 2.5},
        {"no reference of the class keeps zeros", {"u", 1, 4.0, 20.0, 1, 0}, 9, 0.0, 0, 0.0, 0.0},
    };
    for (const InitialCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTAVdbCuttingDB db;
        const platform::Guid wax = addMaterial(db, "Wax", 4);
        // The two references go in first, which puts the tool under test at index 2. The call
        // below and tools[2] depend on this order.
        addCondition(db, addTool(db, {"S4", 0, 4.0}), wax, {400, 1000, 3.0, 1.0, 2.5, 1});
        addCondition(db, addTool(db, {"S6", 0, 6.0}), wax, {800, 1001, 3.0, 1.0, 2.5, 1});
        const platform::Guid tool = addTool(db, c.tool);
        // Only the shipped tool has a condition of its own. On machine 6 it is kept with feed
        // 1600, while on machine 9 the 6 mm reference wins with 800.
        if (c.tool.userDef == 0)
            addCondition(db, tool, wax, {1600, 2000, 3.0, 1.0, 2.5, 1});
        std::vector<TAVdbToolInfo> tools;
        std::vector<CTAVdbMaterial> materials;
        (void)db.EnumToolInfo(tools);
        (void)db.EnumMaterialInfo(materials);
        CTAVdbCondition got = ComputeInitialCondition(tools, materials, 2, 0, db, c.machine);
        ClampInitialCondition(got, tools[2]);
        // The key names the tool asked for, not the reference that supplied the values, and it is
        // set even when no source was found and the values stay zero.
        EXPECT_EQ(got.m_aKey, CTAVdbConditionKey(tool, wax));
        EXPECT_DOUBLE_EQ(got.m_aValue[0].m_lfFeed, c.feed);
        EXPECT_EQ(got.m_aValue[0].m_nRev, c.rev);
        EXPECT_DOUBLE_EQ(got.m_aValue[0].m_lfStepDown, c.down);
        EXPECT_DOUBLE_EQ(got.m_aValue[0].m_lfAllowance, c.allowance);
    }
}

} // namespace
} // namespace app::test
