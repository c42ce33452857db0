// Ranges: the unset reading of an empty range, union, intersection and the tolerant tests.
#include "math/TPMMinMax.h"

#include "math/TavMathDefs.h"

#include <gtest/gtest.h>

namespace {

// Checks a numeric range from its empty state through sorting, intersection, union, tolerant tests
// and offsetting. An empty range reads as unset values, and both resetting and merging have to
// respect that state.
TEST(TPMMinMax, EmptyRangeReadsUnset)
{
    TPMMinMax r;
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.GetMin(), -9999000000.0);
    EXPECT_EQ(r.GetMax(), tavmath::kUnsetDouble);
    EXPECT_TRUE(tavmath::isUnset(r.GetMin()));
    r.SetMinMax(5, 2);
    r.Initalize();
    EXPECT_TRUE(tavmath::isUnset(r.GetMax()));
}

TEST(TPMMinMax, ConstructorSortsTheBounds)
{
    const TPMMinMax r(5, 2);
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_EQ(r.GetMin(), 2.0);
    EXPECT_EQ(r.GetMax(), 5.0);
    EXPECT_EQ(r.GetLength(), 3.0);
}

TEST(TPMMinMax, Share)
{
    struct Case {
        const char* name;
        TPMMinMax a, b, expected;
    };
    // Ranges that do not meet leave the first one as it was, so the result alone cannot tell a
    // caller that there was no overlap.
    const Case cases[] = {
        {"overlap on the right", {0, 10}, {5, 20}, {5, 10}},
        {"apart leaves it unchanged", {0, 10}, {20, 30}, {0, 10}},
        {"inner range", {0, 10}, {2, 3}, {2, 3}},
        {"enclosing range", {0, 10}, {-1, 11}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMMinMax r = c.a;
        r.Share(c.b);
        EXPECT_EQ(r, c.expected);
        EXPECT_FALSE(r.IsEmpty());
    }
}

TEST(TPMMinMax, MergeIntoEmptyTakesTheOther)
{
    TPMMinMax r;
    // The unset bounds must not take part, or the minimum would stay at -9999000000.
    r.Merge(TPMMinMax(3, 4));
    EXPECT_EQ(r, TPMMinMax(3, 4));
    // The union also covers the gap between 0 and 3.
    r += TPMMinMax(-1, 0);
    EXPECT_EQ(r, TPMMinMax(-1, 4));
}

TEST(TPMMinMax, InclusionAndOutside)
{
    const TPMMinMax r(0, 10);
    EXPECT_TRUE(r.IsInclude(10.05, 0.1));
    // A value exactly at the widened bound is already excluded.
    EXPECT_FALSE(r.IsInclude(10.1, 0.1));
    EXPECT_TRUE(r.IsInclude(TPMMinMax(0, 10 + 5e-7)));
    EXPECT_FALSE(r.IsInclude(TPMMinMax(0, 10 + 2e-6)));
    EXPECT_FALSE(r.IsOut(10.0));
    // IsOut allows no tolerance, but a range that merely touches at 10 is not outside.
    EXPECT_TRUE(r.IsOut(10.0 + 1e-12));
    EXPECT_FALSE(r.IsOut(TPMMinMax(10, 12)));
    EXPECT_TRUE(r.IsOut(TPMMinMax(11, 12)));
}

TEST(TPMMinMax, OffsetMayInvert)
{
    TPMMinMax r(0, 4);
    // A negative offset shrinks both sides, 0 + 3 = 3 and 4 - 3 = 1, and unlike the constructor it
    // does not sort the bounds afterwards.
    r.Offset(-3);
    EXPECT_EQ(r.min, 3.0);
    EXPECT_EQ(r.max, 1.0);
}

} // namespace
