// Cleaning of a region built from loops: dangling chords pruned, collinear boundary points
// merged, the painted face found and points classified against it.
#include "kernel/freeform/region/PmRegion.h"
#include "kernel/freeform/region/PmRegionClip.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Loop = std::vector<std::array<double, 2>>;

Loop square()
{
    return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}

TEST(RegionCleaning, PruneMergeAndClassify)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = pm_region__create();
    const Loop sq = square();
    for (size_t i = 0; i < 4; ++i)
        pm_region__insert_segment(r, sq[i].data(), sq[(i + 1) % 4].data());
    const double a[2] = {0.2, 0.5}, b[2] = {0.8, 0.5};
    pm_region__insert_segment(r, a, b); // a dangling chord inside
    pm_region__prune_edges(r);
    pm_region__drop_unused_faces(r);
    EXPECT_EQ(r->edgeCount, 4);
    // Collinear points on the boundary collapse.
    Body2d* c = pm_region__create();
    const Loop five = {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t i = 0; i < 5; ++i)
        pm_region__insert_segment(c, five[i].data(), five[(i + 1) % 5].data());
    pm_region__merge_collinear_edges(c);
    EXPECT_EQ(c->edgeCount, 4);
    EXPECT_EQ(c->vertexCount, 4);
    Loop2d* main = pm_region__first_face(c);
    ASSERT_NE(main, nullptr);
    const double onEdge[2] = {0.5, 0.0}, inside[2] = {0.5, 0.5}, outside[2] = {1.5, 0.5};
    EXPECT_EQ(pm_region__point_in_face(c, main, onEdge, 0.0), 0);
    EXPECT_EQ(pm_region__point_in_face(c, main, inside, 0.0), 1);
    EXPECT_EQ(pm_region__point_in_face(c, main, outside, 0.0), -1);
    pm_region__free(c);
    pm_region__free(r);
}

} // namespace
