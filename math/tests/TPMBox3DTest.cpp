// Boxes: interference and inclusion rules, intersection, collapsing offsets, transformed bounds.
#include "math/TPMBox3D.h"

#include "math/TPMBox2D.h"
#include "math/TPMTrsf.h"
#include "math/TavMathDefs.h"

#include <gtest/gtest.h>

namespace {

// Corners go on in the order given, minimum first and unsorted, because two tests below need boxes
// whose minimum lies above their maximum.
TPMBox3D box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return TPMBox3D(TPMVec3D(x0, y0, z0), TPMVec3D(x1, y1, z1));
}

TEST(TPMBox3D, MergeStartsAtTheFirstPoint)
{
    // A default box is empty, not a point at the origin: otherwise the first merge would stretch
    // it from (0, 0, 0) to (5, 6, 7).
    TPMBox3D b;
    EXPECT_TRUE(b.IsEmpty());
    b.Merge(TPMVec3D(5, 6, 7));
    EXPECT_FALSE(b.IsEmpty());
    EXPECT_EQ(b, box(5, 6, 7, 5, 6, 7));
    b += TPMVec3D(1, 9, 7);
    EXPECT_EQ(b, box(1, 6, 7, 5, 9, 7));
    TPMBox3D c;
    c += b;
    EXPECT_EQ(c, b);
}

TEST(TPMBox3D, Share)
{
    struct Case {
        const char* name;
        TPMBox3D a, b, expected;
        bool empty;
    };
    // The result runs from the larger minimum to the smaller maximum on each axis. In "overlap" x
    // gives max(0, 2) = 2 to min(4, 6) = 4, and y gives 0 to 3. Boxes that meet only in the face x
    // = 4 share nothing, although the interference test below counts touching as contact.
    const Case cases[] = {
        {"apart on z", box(0, 0, 0, 4, 4, 4), box(1, 1, 5, 3, 3, 6), TPMBox3D(), true},
        {"touching", box(0, 0, 0, 4, 4, 4), box(4, 0, 0, 8, 4, 4), TPMBox3D(), true},
        {"enclosed by the other", box(1, 1, 1, 2, 2, 2), box(0, 0, 0, 4, 4, 4), box(1, 1, 1, 2, 2, 2), false},
        {"encloses the other", box(0, 0, 0, 4, 4, 4), box(1, 1, 1, 2, 2, 2), box(1, 1, 1, 2, 2, 2), false},
        {"overlap", box(0, 0, 0, 4, 4, 4), box(2, -1, 1, 6, 3, 5), box(2, 0, 1, 4, 3, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMBox3D r = c.a;
        r.Share(c.b);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(r.IsEmpty(), c.empty);
    }
}

TEST(TPMBox3D, InterferenceCountsTouching)
{
    const TPMBox3D a = box(0, 0, 0, 4, 4, 4);
    // The boxes meet in the single corner (4, 4, 4). Both calls answer true there, so IsOut is not
    // the negation of IsInterferes.
    EXPECT_TRUE(a.IsInterferes(box(4, 4, 4, 5, 5, 5), false));
    EXPECT_TRUE(a.IsOut(box(4, 4, 4, 5, 5, 5), false));
    EXPECT_FALSE(a.IsInterferes(box(1, 1, 5, 2, 2, 6), false));
    EXPECT_TRUE(a.IsInterferes(box(1, 1, 5, 2, 2, 6), /*xyOnly=*/true));
    EXPECT_FALSE(a.IsOut(box(1, 1, 5, 2, 2, 6), /*xyOnly=*/true));
}

TEST(TPMBox3D, InterferesTwoLeavesOutOneAxis)
{
    const TPMBox3D a = box(0, 0, 0, 1, 1, 1);
    struct Case {
        int plane;
        TPMBox3D other; // apart on exactly one axis
        bool interferes;
    };
    // Each box is apart from `a` on one axis, so a true result shows which axis the plane number
    // leaves out: z for 0, x for 1 and 4, y for 2 and 7. With 3 a gap on z still separates the
    // boxes, and with 5 a gap on y does.
    const Case cases[] = {
        {0, box(0, 0, 5, 1, 1, 6), true}, {0, box(5, 0, 0, 6, 1, 1), false}, {1, box(5, 0, 0, 6, 1, 1), true},
        {4, box(5, 0, 0, 6, 1, 1), true}, {5, box(0, 5, 0, 1, 6, 1), false}, {2, box(0, 5, 0, 1, 6, 1), true},
        {7, box(0, 5, 0, 1, 6, 1), true}, {3, box(0, 0, 5, 1, 1, 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        EXPECT_EQ(a.IsInterferes2(c.other, c.plane), c.interferes);
    }
}

TEST(TPMBox3D, OffsetsAndCollapse)
{
    TPMBox3D a = box(0, 0, 0, 4, 4, 4);
    // Shrinking 0..4 by 3 would cross over to 3..1, so x and y collapse to 0.001 either side of
    // the middle, 2. z is not touched.
    a.Offset2D(-3);
    EXPECT_EQ(a, box(1.999, 1.999, 0, 2.001, 2.001, 4));

    TPMBox3D b = box(0, 0, 0, 4, 4, 4);
    // The three-axis offset does not collapse: the crossed limits 3 and 1 stay as they are.
    b.Offset(-3);
    EXPECT_EQ(b, box(3, 3, 3, 1, 1, 1));

    TPMBox3D c = box(0, 0, 0, 4, 4, 4);
    c.OffsetOneCoord(-3, 2);
    EXPECT_EQ(c, box(0, 0, 1.999, 4, 4, 2.001));
    c.OffsetOneCoord(1, 0);
    EXPECT_EQ(c, box(-1, 0, 1.999, 5, 4, 2.001));
}

TEST(TPMBox3D, RangesAndCorners)
{
    const TPMBox3D a = box(0, 1, 2, 4, 3, 8);
    EXPECT_EQ(a.GetRange(3), 0.0);
    EXPECT_EQ(a.GetRange(-1), 0.0);
    EXPECT_EQ(a.GetRange(2), 6.0);
    // The sides are 4, 2 and 6 long; true leaves out z, which lowers the maximum from 6 to 4.
    EXPECT_EQ(a.GetMinRange(true), 2.0);
    EXPECT_EQ(a.GetMaxRange(true), 4.0);
    EXPECT_EQ(a.GetMaxRange(false), 6.0);
    // An index of 1 picks the maximum on its axis and 0 the minimum.
    EXPECT_EQ(a.GetCornerPoint(1, 0, 1), TPMVec3D(4, 1, 8));
    EXPECT_EQ(a.GetCenterPoint(), TPMVec3D(2, 2, 5));
    // The limits of a single axis come back sorted, even from a box stored the wrong way round.
    const TPMMinMax inverted = box(5, 0, 0, 1, 0, 0).GetMinMax(0);
    EXPECT_EQ(inverted, TPMMinMax(1, 5));
}

TEST(TPMBox3D, TransformedBoxHoldsTheTurnedCorners)
{
    TPMTrsf t;
    // A quarter turn about z takes (x, y) to (-y, x), so the corner (2, 1) lands on (-1, 2).
    ASSERT_TRUE(t.MakeRotate(TPMVec3D(0, 0, 1), tavmath::kPi / 2));
    TPMBox3D a = box(0, 0, 0, 2, 1, 1);
    a.Transform(t);
    // Turning just the two stored corners would give x from 0 down to -1, an inverted box; the
    // bounds have to be gathered again after the turn.
    EXPECT_EQ(a, box(-1, 0, 0, 0, 2, 1));
    EXPECT_FALSE(a.IsEmpty());
}

TEST(TPMBox2D, StartedFromAPointKeepsItsHeight)
{
    TPMBox2D b;
    // The first point fixes the height at 7. The later z of 100 and the point without a z leave it
    // alone, while GetCornerPoint reports z as 0.
    b.Merge(TPMVec3D(1, 2, 7));
    b.Merge(TPMVec3D(-1, 5, 100));
    b.Merge(TPMVec2D(3, 0));
    EXPECT_EQ(b.GetMin(), TPMVec3D(-1, 0, 7));
    EXPECT_EQ(b.GetMax(), TPMVec3D(3, 5, 7));
    EXPECT_EQ(b.GetRange(1), 5.0);
    EXPECT_EQ(b.GetRange(2), 0.0);
    EXPECT_EQ(b.GetCornerPoint(1, 0), TPMVec3D(3, 0, 0));

    TPMBox2D c;
    c.Merge(TPMVec2D(1, 2));
    EXPECT_EQ(c.GetMax(), TPMVec3D(1, 2, 0));
    // Unlike a first Merge, Set drops the z of its point.
    c.Set(TPMVec3D(4, 4, 4));
    EXPECT_EQ(c.GetMin(), TPMVec3D(4, 4, 0));
    TPMBox2D d;
    d += b;
    EXPECT_EQ(d, b);
}

} // namespace
