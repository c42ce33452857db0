// Integer lists: exact search and the paired reading.
#include "math/TPMIntArray.h"

#include "math/TavMathDefs.h"

#include <gtest/gtest.h>

namespace {

// Checks exact search in an integer list, adding without duplicates, and reading the list as
// pairs, where a missing partner gives the unset value.
TEST(TPMIntArray, PairsAndSearch)
{
    TPMIntArray a;
    for (int v : {4, 7, 9, 12})
        a.Add(v);
    struct Case {
        int k;
        std::int32_t even, odd;
    };
    // Pair k occupies slots 2k and 2k + 1, so k = 1 reads slots 2 and 3.
    const Case cases[] = {
        {0, 4, 7},
        {1, 9, 12},
        {2, tavmath::kUnsetInt, tavmath::kUnsetInt},
        {-1, tavmath::kUnsetInt, tavmath::kUnsetInt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(a.GetEvenIndex(c.k), c.even);
        EXPECT_EQ(a.GetOddIndex(c.k), c.odd);
    }
    a.AddNonSame(7);
    EXPECT_EQ(a.GetSize(), 4);
    a.AddNonSame(8);
    EXPECT_EQ(a.GetLast(), 8);
    EXPECT_FALSE(a.EraseKey(5));
    EXPECT_TRUE(a.EraseKey(9));
    // The list is now 4, 7, 12, 8, since erasing 9 closed the gap.
    EXPECT_EQ(a.GetKeyIndex(12), 2);
}

TEST(TPMIntArray, OddPairIsMissingItsEnd)
{
    TPMIntArray a;
    for (int v : {1, 2, 3})
        a.Add(v);
    EXPECT_EQ(a.GetEvenIndex(1), 3);
    EXPECT_EQ(a.GetOddIndex(1), -999999999);
}

} // namespace
