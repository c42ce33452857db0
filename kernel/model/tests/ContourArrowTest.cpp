// The contour arrow head (picking its sides, transform, persistence) and the colour rule of
// the cutter-location display's attributes.
#include "kernel/model/PmArrowContour3d.h"

#include "kernel/model/SfDrawModel.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpMat44.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kqtest::Held;

/// Tip at the origin, back at (10, 0, 0), head opening 0.3 each side.
PmArrowContour3d* arrow()
{
    auto* a = new PmArrowContour3d(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0));
    a->arrowAngle(0.3);
    return a;
}

int pickAt(PmArrowContour3d* a, double x, double y)
{
    // The line runs along z through (x, y), so x and y alone decide what is hit on the flat arrow.
    SfDetector d(SpCoord3(x, y, 5), SpCoord3(0, 0, 1), 0.05, 2);
    return d.detect(a, 112);
}

TEST(PmArrowContour3d, PicksTheSidesOnly)
{
    const PmArrowContour3dData fresh;
    EXPECT_EQ(fresh.arrowAngle, 5.0);
    EXPECT_EQ(fresh.arrowLength, 0.0);
    EXPECT_EQ(fresh.type, 0);

    Held<PmArrowContour3d> a(arrow());
    // The half width at the back, 10 * tan(0.3) = 3.09. Each side runs straight from the tip, so
    // at x = 5 it lies at y = 1.55 or -1.55, half of that.
    const double wing = 10.0 * std::tan(0.3);
    EXPECT_EQ(pickAt(a.p, 5.0, wing / 2), 1);
    EXPECT_EQ(pickAt(a.p, 5.0, -wing / 2), 1);
    EXPECT_EQ(pickAt(a.p, 10.0, 0.0), -1); // the middle of the base
    // The same point hit a side before, so only the type can cause the miss.
    a->type(1);
    EXPECT_EQ(pickAt(a.p, 5.0, wing / 2), -1);

    // The arrow reports no extent although it is 10 long: the call returns 0 and the box stays at
    // the origin.
    SpBox box;
    EXPECT_EQ(a->getBoundary(box), 0);
    EXPECT_TRUE(box.minCoord() == SpCoord3(0, 0, 0) && box.maxCoord() == SpCoord3(0, 0, 0));
}

TEST(PmArrowContour3d, TransformKeepsAUnitDirectionAndRoundTrips)
{
    Held<PmArrowContour3d> a(arrow());
    a->arrowDirection(SpCoord3(1, 0, 0));
    a->arrowLength(2.5);
    a->type(1);
    // Scaling by 3 takes the back from x = 10 to 30, while the direction must stay of length 1 and
    // the head length stays 2.5, as the reloaded copy shows.
    SpMat44 scale(3.0);
    a->transform(&scale, 0);
    EXPECT_NEAR(a->arrowDirection().length(), 1.0, 1e-12);
    EXPECT_TRUE(a->arrowEndPoint() == SpCoord3(30, 0, 0));

    kqtest::LoadedObjects loaded(kqtest::saveObjects({a.p}));
    auto* back = dynamic_cast<PmArrowContour3d*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->arrowEndPoint() == SpCoord3(30, 0, 0));
    EXPECT_EQ(back->arrowLength(), 2.5);
    EXPECT_EQ(back->arrowAngle(), 0.3);
    EXPECT_EQ(back->type(), 1);
}

TEST(PmAttr, ColourByMode)
{
    PmAttr attr;
    EXPECT_EQ(attr.drawLimit, 10000);
    EXPECT_EQ(attr.codeColor551, 1);
    for (int i = 0; i < PmAttr::kIndexColors; ++i)
        attr.indexColors[i] = 100 + i;
    attr.fixedColor = 9;
    struct Case {
        int mode;
        int index;
        int expected;
    };
    // Entries hold 100 plus their position, so a result tells its source: mode 0 gives the fixed
    // 9, mode 1 the caller's 7, mode 2 entry 2. Index 31 in mode 2 lands on entry 3.
    for (const Case& c : {Case{0, 2, 9}, Case{1, 2, 7}, Case{2, 2, 102}, Case{3, 2, 103}, Case{2, 31, 103}}) {
        attr.colorMode = static_cast<std::uint8_t>(c.mode);
        EXPECT_EQ(attr.getColor(7, c.index), c.expected) << c.mode << "/" << c.index;
    }
}

} // namespace
