/*
 * Builds tool assemblies from link-file keys and checks which bodies come out, with their shapes,
 * offsets and radii. A parameter store is filled first and then handed to the build, which fills
 * numbered body slots and may write derived values such as the flute length and the taper height
 * back to the store. The expected numbers follow from the geometry of the given keys. Several
 * tests build twice, because nothing of an earlier build may show in the next one and no
 * correction may be applied twice.
 */
#include "diravu/lib/ToolAssembly.h"

#include "diravu/lib/ParameterStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace tavdiravu {
namespace {

using Values = std::vector<std::pair<const char*, const char*>>;

ParameterStore parametersOf(const Values& values)
{
    ParameterStore p;
    for (const auto& [key, value] : values)
        p.setByKey(key, value);
    return p;
}

std::vector<int> presentBodies(const ToolAssembly& tool)
{
    std::vector<int> present;
    for (int i = 0; i < ToolAssembly::kBodies; ++i) {
        if (tool.body(i).present())
            present.push_back(i);
    }
    return present;
}

TEST(ToolAssembly, CuttingPartShapes)
{
    struct Case {
        const char* name;
        Values values;
        int shape;
    };
    const std::vector<Case> cases = {
        {"flat", {{"OPT_TOOL_DIAM", "6"}, {"TOOL_EDGE_LENG", "20"}, {"TOOL_LENGTH", "50"}}, ToolBody::kFlat},
        {"ball", {{"OPT_TOOL_DIAM", "6"}, {"OPT_TOOL_RADI", "3"}}, ToolBody::kBall},
        {"corner radius", {{"OPT_TOOL_DIAM", "6"}, {"OPT_TOOL_RADI", "1"}}, ToolBody::kCornerRadius},
        {"insert", {{"OPT_TOOL_DIAM", "20"}, {"TOOL_DEPTH", "5"}}, ToolBody::kInsert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterStore p = parametersOf(c.values);
        ToolAssembly tool;
        tool.build(p, /*holderSafetyMm=*/0);
        EXPECT_EQ(tool.body(0).shape, c.shape);
        EXPECT_EQ(presentBodies(tool), (std::vector<int>{0, 3})); // the tip and its approach copy
        // With nothing above it the tip ends 10 above its own offset, also in the flat case, whose
        // tool length is 50.
        EXPECT_DOUBLE_EQ(tool.body(0).topHeight, tool.body(0).axialOffset + 10);
    }
}

TEST(ToolAssembly, ShankAndChucksOnlyWhereWider)
{
    ParameterStore p = parametersOf({{"OPT_TOOL_DIAM", "6"},
                                     {"TOOL_LENGTH", "50"},
                                     {"TOOL_SHANK_DIAM", "6"},
                                     {"TOOL_SHANK_LENG", "30"},
                                     {"HOLD_CHUCK1_TOP_DIAM", "20"},
                                     {"HOLD_CHUCK1_USEFUL_LENG", "15"},
                                     {"HOLD_CHUCK2_TOP_DIAM", "10"},
                                     {"HOLD_HOLD_TOP_DIAM", "40"}});
    ToolAssembly tool;
    tool.build(p, /*holderSafetyMm=*/0.5);
    // A shank of 6 on a tool of 6 and a second chuck of 10 above a first one of 20 are not wider
    // than what lies below them, so they add no body.
    EXPECT_EQ(presentBodies(tool), (std::vector<int>{0, 3, 8, 16}));
    // The first chuck starts at the tool length, 50, with radius 20 / 2 + 0.5 = 10.5. The holder
    // starts one chuck length higher, at 50 + 15 = 65. A body ends where the next one begins, and
    // the topmost gets 10 more: 65 + 10 = 75.
    EXPECT_DOUBLE_EQ(tool.body(8).axialOffset, 50);
    EXPECT_DOUBLE_EQ(tool.body(8).radius, 10.5);
    EXPECT_DOUBLE_EQ(tool.body(16).axialOffset, 65);
    EXPECT_DOUBLE_EQ(tool.body(0).topHeight, 50);
    EXPECT_DOUBLE_EQ(tool.body(8).topHeight, 65);
    EXPECT_DOUBLE_EQ(tool.body(16).topHeight, 75);
    EXPECT_DOUBLE_EQ(tool.body(0).radius, 3); // the safety distance is for the holder only

    ParameterStore wide = parametersOf(
        {{"OPT_TOOL_DIAM", "6"}, {"TOOL_LENGTH", "50"}, {"TOOL_SHANK_DIAM", "8"}, {"TOOL_SHANK_LENG", "30"}});
    // Reuses the same object: the chuck and holder bodies of the first build must be gone. The
    // shank of 8 is wider than the tool and starts at 50 - 30 = 20.
    tool.build(wide, 0);
    EXPECT_EQ(presentBodies(tool), (std::vector<int>{0, 3, 6}));
    EXPECT_DOUBLE_EQ(tool.body(6).axialOffset, 20);
}

TEST(ToolAssembly, FlatToolTaperedFromItsTipEndsItsFluteWithTheCone)
{
    // Radius 3 growing to 4 at 45 degrees: a cone 1 high, shorter than the flute.
    ParameterStore p = parametersOf({{"OPT_TOOL_DIAM", "6"},
                                     {"TOOL_EDGE_LENG", "5"},
                                     {"TOOL_LENGTH", "50"},
                                     {"TOOL_TAPER_DIAM", "8"},
                                     {"TOOL_TAPER_ANG", "45"}});
    ToolAssembly tool;
    tool.build(p, 0);
    // The build shortens the flute in the store from 5 to the height of the cone, (4 - 3) / tan 45
    // = 1.
    EXPECT_NEAR(p.real("EDGE"), 1, 1e-9);
    EXPECT_EQ(tool.body(0).shape, ToolBody::kCone);
    EXPECT_NEAR(tool.body(0).outerRadius, 4, 1e-9);
    // The cone is the tip itself here, so the taper slot stays empty.
    EXPECT_EQ(tool.body(1).shape, 0);
}

TEST(ToolAssembly, TaperMeasuredFromItsUpperFaceIsLoweredOnce)
{
    ParameterStore p = parametersOf({{"OPT_TOOL_DIAM", "6"},
                                     {"OPT_TOOL_RADI", "1"},
                                     {"TOOL_EDGE_LENG", "20"},
                                     {"TOOL_LENGTH", "50"},
                                     {"TOOL_TAPER_DIAM", "10"},
                                     {"TOOL_TAPER_ANG", "45"},
                                     {"TOOL_TAPER_ORG_HEIGHT", "10"},
                                     {"TOOL_TAPER_ORIGIN", "0"}});
    // The key and the stored reference run opposite ways: origin 0 gives TAPER-REF 1, the upper
    // face.
    ASSERT_EQ(p.integer("TAPER-REF"), 1);
    ToolAssembly tool;
    tool.build(p, 0);
    // The cone widens from radius 3 to 5 at 45 degrees and is 2 high, so its lower face lies at 10
    // - 2 = 8.
    EXPECT_NEAR(p.real("TAPER-Z"), 8, 1e-9);
    EXPECT_TRUE(tool.taperLowered());
    EXPECT_EQ(tool.body(1).shape, ToolBody::kCone);
    EXPECT_NEAR(tool.body(1).axialOffset, 7, 1e-9); // taper start minus the corner radius
    // The store already holds the lowered height, and a second lowering would give 6.
    tool.build(p, 0);
    EXPECT_NEAR(p.real("TAPER-Z"), 8, 1e-9);
}

TEST(ToolAssembly, HolderSafetyWidensOnlyTheTaperBody)
{
    ParameterStore p = parametersOf({{"OPT_TOOL_DIAM", "6"}, {"TOOL_EDGE_LENG", "20"}, {"TOOL_LENGTH", "50"}});
    ToolAssembly tool;
    tool.build(p, 0.5);
    EXPECT_FALSE(tool.body(1).present()); // no taper: nothing to widen

    ParameterStore tip = parametersOf({{"OPT_TOOL_DIAM", "6"},
                                       {"OPT_TOOL_RADI", "3"},
                                       {"TOOL_EDGE_LENG", "20"},
                                       {"TOOL_LENGTH", "50"},
                                       {"TOOL_TAPER_DIAM", "8"},
                                       {"TOOL_TAPER_ANG", "10"},
                                       {"TOOL_TAPER_ORIGIN", "1"}});
    tool.build(tip, 0.5);
    EXPECT_EQ(tool.body(1).shape, ToolBody::kCone);
    // The cone starts inside the corner radius, narrowed by (1 - cos 10 deg) r, then widened.
    EXPECT_NEAR(tool.body(1).radius, 3 - (1 - std::cos(10 * std::numbers::pi / 180)) * 3 + 0.5, 1e-9);
    // The taper's radius comes to about 3 - 0.046 + 0.5 = 3.454, while the tip keeps its 3 without
    // the safety distance.
    EXPECT_DOUBLE_EQ(tool.body(0).radius, 3);
}

} // namespace
} // namespace tavdiravu
