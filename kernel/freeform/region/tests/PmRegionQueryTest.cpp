// Region boxes, free squares, comparisons, copies and common parts.
#include "kernel/freeform/region/PmRegionQuery.h"

#include "kernel/freeform/region/PmRegionClip.h"

#include <gtest/gtest.h>

namespace {

Body2d* rectangle(double u0, double w0, double u1, double w1) {
    Body2d* r = pm_region__create();
    const double c[5][2] = {{u0, w0}, {u1, w0}, {u1, w1}, {u0, w1}, {u0, w0}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pm_region__insert_segment(r, c[i], c[i + 1]), kRegionOk);
    pm_region__nest_holes(r);
    (void)pm_region__first_face(r);
    return r;
}

Loop2d* marked(Body2d* r) {
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1) return f;
    }
    return nullptr;
}

int markedCount(Body2d* r) {
    int n = 0;
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1) ++n;
    }
    return n;
}

TEST(PmRegionQuery, BoxesSquaresAndComparisons) {
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    const int before = pm_region__count();
    Body2d* big = rectangle(0, 0, 10, 10);
    Body2d* small = rectangle(2, 2, 4, 4);
    EXPECT_EQ(pm_region__count(), before + 2);
    Loop2d* fb = marked(big);
    Loop2d* fs = marked(small);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(pm_region__check_face(fb), 0);
    EXPECT_EQ(pm_region__is_simple_loops(big), 1);
    double box[4];
    ASSERT_EQ(pm_region__face_box(big, fb, box), 1);
    EXPECT_EQ(box[2], 10.0);
    ASSERT_EQ(pm_region__marked_box(small, box), 1);
    EXPECT_EQ(box[0], 2.0);
    const double inner[4] = {3, 3, 5, 5}, apart[4] = {20, 20, 21, 21}, crossing[4] = {9, 9, 11, 11};
    EXPECT_EQ(pm_region__box_in_face_chain(big, fb, inner, 0), 1);
    EXPECT_EQ(pm_region__box_in_face_chain(big, fb, apart, 0), -1);
    EXPECT_EQ(pm_region__box_in_face_chain(big, fb, crossing, 0), 0);
    EXPECT_EQ(pm_region__box_in_marked(big, crossing, 0), 0);
    double cell[4];
    ASSERT_EQ(pm_region__find_square(big, fb, 1.0, cell), 1);
    EXPECT_EQ(pm_region__box_in_face_chain(big, fb, cell, 0), 1);
    EXPECT_EQ(pm_region__compare_faces(big, fb, small, fs), 1);
    EXPECT_EQ(pm_region__compare_faces(small, fs, big, fb), -1);
    Body2d* copy = pm_region__copy_marked(big);
    ASSERT_NE(marked(copy), nullptr);
    EXPECT_NEAR(pm_region__face_area(copy, marked(copy)), 100.0, 1e-9);
    pm_region__free(copy);
    pm_region__free(small);
    pm_region__free(big);
    EXPECT_EQ(pm_region__count(), before);
}

TEST(PmRegionQuery, CommonPartKeepsOnlyTheOverlap) {
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* a = rectangle(0, 0, 10, 10);
    Body2d* b = rectangle(5, 5, 15, 15);
    Body2d* both = pm_region__common_part(a, b, 0.5);
    ASSERT_NE(both, nullptr);
    ASSERT_EQ(markedCount(both), 1);
    EXPECT_NEAR(pm_region__face_area(both, marked(both)), 25.0, 1e-9);
    Body2d* far = rectangle(20, 20, 30, 30);
    Body2d* none = pm_region__common_part(a, far, 0.5);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(markedCount(none), 0);
    for (Body2d* r : {a, b, both, far, none}) pm_region__free(r);
}

}  // namespace

namespace {

TEST(PmRegionQuery, GraphLookups) {
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = rectangle(0, 0, 4, 4);
    Loop2d* f = marked(r);
    const double p[2] = {3.9, 0.2};
    Vertex2d* near = pm_region__nearest_face_vertex(r, f, p);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->uw[0], 4.0);
    EXPECT_EQ(near->uw[1], 0.0);
    // Counter-clockwise: after (4, 0) comes (4, 4).
    Vertex2d* next = pm_region__next_face_vertex(r, near, f);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->uw[1], 4.0);
    const double a[2] = {2, -1}, b[2] = {2, 1};
    double x[2], foot[2];
    ASSERT_EQ(pm_region__find_edge_crossing_points(r, a, b, x), 1);
    EXPECT_NEAR(x[0], 2.0, 1e-12);
    EXPECT_NEAR(x[1], 0.0, 1e-12);
    const double c[2] = {-1, 4}, d[2] = {1, 4};
    EXPECT_NE(pm_region__find_vertex_on_points(r, c, d, foot), nullptr);  // (0, 4)
    Edge2d* e = near->edge;
    Edge2d* other = pm_region__edge_around_vertex_cw(e, near);
    ASSERT_NE(other, nullptr);
    EXPECT_NEAR(pm_region__angle_at_vertex(e, other, near) + pm_region__angle_at_vertex(other, e, near),
                2 * 3.141592653589793, 1e-12);
    Vertex2d* s0 = e->start;
    pm_region__reverse_edge(e);
    EXPECT_EQ(e->end, s0);
    pm_region__reverse_edge(e);
    EXPECT_EQ(pm_region__new_outer_face(r)->kind, kOuterFaceKind);
    pm_region__free(r);
}

}  // namespace

namespace {

TEST(PmRegionQuery, SplittingAnEdgeKeepsTheLoop) {
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = rectangle(0, 0, 4, 4);
    Loop2d* f = marked(r);
    const double area = pm_region__face_area(r, f);
    Edge2d* bottom = nullptr;
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        if (e->start->uw[1] == 0 && e->end->uw[1] == 0) bottom = e;
    }
    ASSERT_NE(bottom, nullptr);
    const double mid[2] = {2, 0};
    Edge2d* added = nullptr;
    Vertex2d* v = pm_region__split_edge_at(r, bottom, mid, &added);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(r->edgeCount, 5);
    EXPECT_EQ(pm_region__boundary_vertices(r, f).size(), 5u);
    f->area = 0.0;
    EXPECT_NEAR(pm_region__face_area(r, f), area, 1e-12);
    // A vertex already there is returned without a split.
    const double corner[2] = {4, 0};
    Edge2d* none = nullptr;
    EXPECT_NE(pm_region__split_edge_at(r, added, corner, &none), nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(pm_region__is_simple_loops(r), 1);
    pm_region__free(r);
}

}  // namespace

namespace {

TEST(PmRegionQuery, HolesAreBridgedIntoOneLoop) {
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = pm_region__create();
    const double outer[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const double hole[5][2] = {{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}};  // clockwise
    for (int i = 0; i < 4; ++i) ASSERT_EQ(pm_region__insert_segment(r, outer[i], outer[i + 1]), kRegionOk);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(pm_region__insert_segment(r, hole[i], hole[i + 1]), kRegionOk);
    pm_region__bridge_holes(r);
    Loop2d* main = marked(r);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->holeNext, nullptr);
    main->area = 0.0;
    EXPECT_NEAR(pm_region__face_area(r, main), 100.0 - 9.0, 1e-9);
    // One walk visits the outer square, the bridge twice and the hole.
    EXPECT_EQ(pm_region__boundary_vertices(r, main).size(), 10u);
    pm_region__free(r);
}

}  // namespace
