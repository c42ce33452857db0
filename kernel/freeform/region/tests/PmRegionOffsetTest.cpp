// Offsets of region faces and nested offset rings.
#include "kernel/freeform/region/PmRegionOffset.h"

#include "kernel/freeform/region/PmRegionClip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// A counter-clockwise square of the given side at the origin, its inside marked.
Body2d* square(double side)
{
    Body2d* r = pm_region__create();
    // The first corner is repeated at the end, so segment i runs from c[i] to c[i + 1] and the
    // fourth closes the loop.
    const double c[5][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pm_region__insert_segment(r, c[i], c[i + 1]), kRegionOk);
    pm_region__nest_holes(r);
    (void)pm_region__first_face(r);
    return r;
}

// Picks by kind and sign of area, not by mark: outer faces and faces of zero or negative area are
// passed over. Null when no face is left.
Loop2d* insideFace(Body2d* r)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (f->kind == kFaceKind && pm_region__face_area(r, f) > 0.0)
            return f;
    }
    return nullptr;
}

TEST(PmRegionOffset, SquareShrinksAndGrowsRounded)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    pm_region__offset_step_degrees() = 5.0;
    Body2d* r = square(10);
    Loop2d* f = insideFace(r);
    ASSERT_NE(f, nullptr);

    Body2d* in = pm_region__create();
    // A positive distance moves the boundary inwards: side 10 - 2 * 1 = 8, area 64.
    pm_region__offset_face(r, f, 1.0, in);
    Loop2d* small = insideFace(in);
    ASSERT_NE(small, nullptr);
    EXPECT_NEAR(pm_region__face_area(in, small), 64.0, 1e-9);
    EXPECT_EQ(small->mark, 1);
    for (Vertex2d* v = pm_region__first_vertex(in); v != nullptr; v = pm_region__next(v)) {
        EXPECT_TRUE(std::fabs(v->uw[0] - 1) < 1e-9 || std::fabs(v->uw[0] - 9) < 1e-9);
        EXPECT_TRUE(std::fabs(v->uw[1] - 1) < 1e-9 || std::fabs(v->uw[1] - 9) < 1e-9);
    }

    Body2d* out = pm_region__create();
    pm_region__offset_face(r, f, -1.0, out);
    const double corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A 90 degree corner in 5 degree steps has 18 vertices. Each is where two neighbouring
    // tangents of the unit circle meet, 2.5 degrees from either touching point, so it lies 1 /
    // cos(2.5 degrees), about 1.00095, from the corner.
    const double reach = 1.0 / std::cos(2.5 * kPi / 180.0);
    int total = 0;
    for (const auto& c : corners) {
        int atCorner = 0;
        for (Vertex2d* v = pm_region__first_vertex(out); v != nullptr; v = pm_region__next(v)) {
            if (std::fabs(std::hypot(v->uw[0] - c[0], v->uw[1] - c[1]) - reach) < 1e-9)
                ++atCorner;
        }
        EXPECT_EQ(atCorner, 18);
        total += atCorner;
    }
    // 4 * 18 = 72: no vertex may lie along a straight side.
    EXPECT_EQ(out->vertexCount, total);
    // The straight sides lie 1 outside the square.
    for (Edge2d* e = pm_region__first_edge(out); e != nullptr; e = pm_region__next(e)) {
        const double* a = e->start->uw;
        const double* b = e->end->uw;
        // Edges round a corner are about 2 * tan(2.5 degrees) = 0.087 long and the straight sides
        // about 10.09, so 5 separates them.
        if (std::hypot(b[0] - a[0], b[1] - a[1]) < 5)
            continue;
        const bool horizontal = std::fabs(a[1] - b[1]) < 1e-9;
        const double at = horizontal ? a[1] : a[0];
        EXPECT_TRUE(std::fabs(at + 1) < 1e-9 || std::fabs(at - 11) < 1e-9) << at;
    }
    pm_region__free(in);
    pm_region__free(out);
    pm_region__free(r);
}

TEST(PmRegionOffset, RingsNestUntilNothingIsLeft)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = square(10);
    EXPECT_EQ(pm_region__offset_rings(r, 1.0, 0.01, nullptr), 0);
    // Each ring takes 2 off the side: 8, 6, 4, 2. A fifth would have side 0, so the chain of
    // children ends after four.
    const double areas[4] = {64, 36, 16, 4};
    Body2d* level = r->child;
    for (double a : areas) {
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->nextSibling, nullptr);
        Loop2d* f = insideFace(level);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(pm_region__face_area(level, f), a, 1e-9);
        level = level->child;
    }
    EXPECT_EQ(level, nullptr);
    // r->child must be read before r is freed, so the rings go first.
    pm_region__free_tree(r->child);
    pm_region__free(r);
}

} // namespace
