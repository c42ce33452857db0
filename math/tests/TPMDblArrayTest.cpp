// Number lists: tolerant search of doubles.
#include "math/TPMDblArray.h"

#include <gtest/gtest.h>

namespace {

// Checks that a list of doubles finds and erases values within a small tolerance, and that
// reversing or copying it leaves an independent, correctly ordered list.
TEST(TPMDblArray, TolerantSearchAndErase)
{
    TPMDblArray a;
    EXPECT_TRUE(a.IsEmpty());
    a.Add(1.0);
    a.Add(2.0);
    EXPECT_TRUE(a.IsHaving(1.00000005));
    // Off by 2e-7 is a miss while 5e-8 below still matches, so the tolerance lies between.
    EXPECT_EQ(a.GetKeyIndex(2.0000002), -1);
    EXPECT_EQ(a.GetKeyIndex(1.99999995), 1);
    EXPECT_TRUE(a.EraseKey(1.0));
    ASSERT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], 2.0);
    EXPECT_FALSE(a.EraseKey(1.0));
}

TEST(TPMDblArray, ReverseCopyAndErase)
{
    TPMDblArray a;
    for (double v : {1.0, 2.0, 3.0})
        a.Add(v);
    a.Reverse();
    EXPECT_EQ(a.GetFirst(), 3.0);
    EXPECT_EQ(a[1], 2.0);
    EXPECT_EQ(a.GetLast(), 1.0);
    TPMDblArray b;
    b.Add(99.0);
    // The 99 already in the list must vanish.
    b.Copy(a);
    EXPECT_EQ(b.GetSize(), 3);
    b.Erase(0);
    EXPECT_EQ(b.GetFirst(), 2.0);
    EXPECT_EQ(a.GetSize(), 3); // copies are independent
}

} // namespace
