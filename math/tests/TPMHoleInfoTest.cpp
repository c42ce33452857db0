// Holes: equality and the drilling order, which must be a strict weak order for std::sort.
#include "math/TPMHoleInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TPMHoleInfo hole(double dia, double x, double y, double depth = 1.0)
{
    TPMHoleInfo h;
    h.SetDia(dia);
    h.SetPoint(x, y, 0);
    h.SetDepth(depth);
    return h;
}

TEST(TPMHoleInfo, ComparisonOperators)
{
    const TPMHoleInfo a = hole(3, 10, 0);
    const TPMHoleInfo b = hole(5, 0, 0);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(a >= b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(b > a);

    EXPECT_TRUE(hole(3, 1, 0) < hole(3, 0, 2));
    EXPECT_FALSE(hole(3, 0, 2) < hole(3, 1, 0));
    EXPECT_TRUE(hole(3, 5, 5) < hole(3.00000005, 0, 0)); // any diameter difference decides

    EXPECT_TRUE(hole(3, 1, 2, /*depth=*/4) == hole(3, 1, 2, /*depth=*/9));
    EXPECT_TRUE(hole(3, 1, 2) != hole(3, 1, 2.0000000001));
}

// Diameters a hair apart with the smaller one far out: a rule that treated them as one diameter
// and ordered them by distance would put each hole before the other.
TEST(TPMHoleInfo, OrderIsStrictWeakOnNearlyEqualDiameters)
{
    const std::vector<TPMHoleInfo> table = {
        hole(3.0, 10, 0),        hole(3.00000005, 1, 0), hole(3.00000009, 0, 0.5), hole(3.0, 0, 0),
        hole(2.99999996, 20, 0), hole(6.0, 0, 0),        hole(3.00000005, 1, 0),   hole(3.0, 0, 10),
    };
    // The table does break the tolerant rule: some pair is ordered both ways by it.
    const auto tolerantRule = [](const TPMHoleInfo& a, const TPMHoleInfo& b) {
        return b.GetDia() > a.GetDia() ||
               (std::fabs(a.GetDia() - b.GetDia()) < 1e-7 && b.GetPoint().Length2() > a.GetPoint().Length2());
    };
    bool brokenPair = false;
    for (const TPMHoleInfo& a : table)
        for (const TPMHoleInfo& b : table)
            brokenPair = brokenPair || (tolerantRule(a, b) && tolerantRule(b, a));
    ASSERT_TRUE(brokenPair);

    for (const TPMHoleInfo& a : table) {
        EXPECT_FALSE(a < a);
        for (const TPMHoleInfo& b : table) {
            EXPECT_FALSE(a < b && b < a);
            for (const TPMHoleInfo& c : table) {
                if (a < b && b < c) {
                    EXPECT_TRUE(a < c);
                }
                const bool abEquiv = !(a < b) && !(b < a);
                const bool bcEquiv = !(b < c) && !(c < b);
                if (abEquiv && bcEquiv) {
                    EXPECT_TRUE(!(a < c) && !(c < a));
                }
            }
        }
    }
    std::vector<TPMHoleInfo> sorted = table;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(sorted.front().GetDia(), 2.99999996);
    EXPECT_EQ(sorted[1].GetPoint(), TPMVec3D(0, 0, 0));
    EXPECT_EQ(sorted.back().GetDia(), 6.0);
}

} // namespace
