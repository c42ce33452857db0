// The box grid against the box tree over the same boxes: the same indices for every query, in
// ascending order, on boxes spread over the plane, along a curve, along a line and all at one
// point.
#include "core/engine/contour/BoxGrid.h"

#include "core/engine/contour/RangeTree.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace contour;

Box PointBox(double x, double y)
{
    return {x, x, y, y};
}

struct BoxSet {
    std::string name;
    std::vector<Box> boxes;
};

std::vector<BoxSet> boxSets()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<BoxSet> sets;
    // Boxes of many sizes over the plane, one of them across the whole of it.
    BoxSet spread{"spread", {}};
    for (int i = 0; i < 400; ++i) {
        const double x = 100 * u(rng), y = 50 * u(rng), w = std::pow(10.0, -4 + 5 * u(rng));
        spread.boxes.push_back({x, x + w, y, y + w * u(rng)});
    }
    spread.boxes.push_back({-1, 101, -1, 51});
    sets.push_back(spread);
    // The start points of pieces along a wavy loop, every tenth one twice (two pieces that
    // start where another ends), as the chaining files them.
    BoxSet curve{"points along a loop", {}};
    for (int i = 0; i < 2000; ++i) {
        const double a = kTwoPi * i / 2000, r = 20 + 3 * std::sin(7 * a);
        curve.boxes.push_back(PointBox(r * std::cos(a), r * std::sin(a)));
        if (i % 10 == 0)
            curve.boxes.push_back(curve.boxes.back());
    }
    sets.push_back(curve);
    BoxSet line{"points along a line", {}};
    for (int i = 0; i < 300; ++i)
        line.boxes.push_back(PointBox(0.01 * i, 3.0));
    sets.push_back(line);
    sets.push_back({"one point", std::vector<Box>(50, PointBox(-2.5, 7.0))});
    sets.push_back({"one box", {Box{1, 2, 1, 2}}});
    return sets;
}

TEST(BoxGrid, GivesTheTreesSetInAscendingOrder)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-0.1, 1.1);
    for (const BoxSet& set : boxSets()) {
        SCOPED_TRACE(set.name);
        RangeTree tree;
        tree.build(set.boxes);
        BoxGrid grid;
        grid.build(set.boxes);
        Box all;
        for (const Box& b : set.boxes)
            all = {std::min(all.xmin, b.xmin), std::max(all.xmax, b.xmax), std::min(all.ymin, b.ymin),
                   std::max(all.ymax, b.ymax)};
        // Each box's corner within a hair (the chaining's query), each box itself, boxes
        // anywhere over the extent and beyond it (some turned inside out), and one holding
        // everything.
        std::vector<Box> queries;
        for (const Box& b : set.boxes) {
            queries.push_back(Grown(PointBox(b.xmax, b.ymin), 5e-6));
            queries.push_back(b);
        }
        for (int k = 0; k < 300; ++k) {
            const double x = all.xmin + (all.xmax - all.xmin) * u(rng), y = all.ymin + (all.ymax - all.ymin) * u(rng);
            const double w = (all.xmax - all.xmin + 1e-3) * 0.1 * u(rng);
            queries.push_back({x, x + w, y, y + w});
        }
        queries.push_back(Grown(all, 1.0));
        queries.push_back(PointBox(all.xmax + 1, all.ymax + 1));
        std::vector<int> fromTree, fromGrid;
        for (std::size_t k = 0; k < queries.size(); ++k) {
            fromTree.clear();
            fromGrid.assign(1, -7); // what the list held before is kept
            tree.overlapping(queries[k], fromTree);
            std::sort(fromTree.begin(), fromTree.end());
            fromTree.insert(fromTree.begin(), -7);
            grid.overlapping(queries[k], fromGrid);
            ASSERT_EQ(fromGrid, fromTree) << "query " << k << " " << queries[k].xmin << " " << queries[k].xmax << " "
                                          << queries[k].ymin << " " << queries[k].ymax;
        }
    }
}

TEST(BoxGrid, EmptyGridFindsNothing)
{
    BoxGrid grid;
    grid.build({});
    std::vector<int> out;
    grid.overlapping({0, 1, 0, 1}, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
