// Splitting level contours that cross themselves into simple loops.
#include "core/engine/IofContourLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<IofPoint2d> closed(std::vector<IofPoint2d> p)
{
    p.push_back(p.front());
    return p;
}

std::vector<double> sortedAreas(const std::vector<IofContourLoop>& loops)
{
    std::vector<double> a;
    for (const IofContourLoop& l : loops) {
        EXPECT_TRUE(l.points.front().x == l.points.back().x && l.points.front().y == l.points.back().y); // EXACT
        EXPECT_NEAR(l.area, IofSignedArea2(l.points) / 2, 1e-12);
        a.push_back(l.area);
    }
    std::sort(a.begin(), a.end());
    return a;
}

TEST(IofContourLoopsTest, SelfCrossingsSplitIntoSimpleLoops)
{
    struct Case {
        const char* name;
        std::vector<IofPoint2d> ring;
        std::vector<double> areas; // of the loops, ascending
    };
    const Case cases[] = {
        {"a simple square stays whole", closed({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), {16}},
        // The bottom of a clockwise island, run westward, doubles back along a grid line
        // (points taken from a terrain's contour): a sliver of free space splits off.
        {"a fold along a grid line",
         closed({{86.3249, 76.1325},
                 {85.7523, 76.1249},
                 {86.2421, 76.1249},
                 {85.7249, 76.1269},
                 {85.0, 76.13},
                 {85.0, 80},
                 {87.0, 80},
                 {87.0, 76.13}}),
         {-7.741006, 0.000359}},
        {"a figure of eight", closed({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), {-1, 1}},
        {"a curl inside",
         closed({{0, 0}, {10, 0}, {10, 10}, {2, 10}, {2, 4}, {6, 4}, {6, 8}, {4, 8}, {4, 12}, {0, 12}}),
         {20, 108}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<IofContourLoop> loops = IofSplitAtSelfCrossings(c.ring);
        const std::vector<double> areas = sortedAreas(loops);
        ASSERT_EQ(areas.size(), c.areas.size());
        for (std::size_t k = 0; k < areas.size(); ++k)
            EXPECT_NEAR(areas[k], c.areas[k], 5e-5 * std::max(1.0, std::fabs(c.areas[k])));
        // The loops run the ring's own segments: their signed areas add up to the ring's.
        double sum = 0;
        for (double a : areas)
            sum += a;
        EXPECT_NEAR(sum, IofSignedArea2(c.ring) / 2, 1e-9);
        for (const IofContourLoop& l : loops)
            EXPECT_EQ(IofSplitAtSelfCrossings(l.points).size(), 1u);
    }
}

} // namespace
