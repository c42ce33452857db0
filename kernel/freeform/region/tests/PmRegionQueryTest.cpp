// Region boxes, free squares, comparisons, copies and common parts.
#include "kernel/freeform/region/PmRegionQuery.h"

#include "kernel/freeform/region/PmRegionClip.h"

#include <gtest/gtest.h>

namespace {

// With u0 < u1 and w0 < w1 the corners run counter-clockwise, which puts the inside on the left of
// each edge and gives it a positive area.
Body2d* rectangle(double u0, double w0, double u1, double w1)
{
    Body2d* r = pm_region__create();
    const double c[5][2] = {{u0, w0}, {u1, w0}, {u1, w1}, {u0, w1}, {u0, w0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pm_region__insert_segment(r, c[i], c[i + 1]), kRegionOk);
    pm_region__nest_holes(r);
    (void)pm_region__first_face(r);
    return r;
}

// Takes the first top-level face with mark 1; a face with a holePrev is a hole in another face's
// chain and is skipped. Null when nothing is marked.
Loop2d* marked(Body2d* r)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1)
            return f;
    }
    return nullptr;
}

// Uses the same condition as marked(), which stops at the first hit and so cannot show that a
// second face is marked.
int markedCount(Body2d* r)
{
    int n = 0;
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1)
            ++n;
    }
    return n;
}

TEST(PmRegionQuery, BoxesSquaresAndComparisons)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    // The count covers the whole module, so it is compared with its value at the start and not
    // with zero.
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
    // Boxes are (u0, w0, u1, w1), so index 2 is the largest u of the big square and index 0,
    // below, the smallest u of the small one.
    EXPECT_EQ(box[2], 10.0);
    ASSERT_EQ(pm_region__marked_box(small, box), 1);
    EXPECT_EQ(box[0], 2.0);
    // One box for each answer: inner lies wholly inside the big square, apart wholly outside, and
    // crossing covers the corner (10, 10), so it meets edges and gives 0 whatever side its centre
    // is on.
    const double inner[4] = {3, 3, 5, 5}, apart[4] = {20, 20, 21, 21}, crossing[4] = {9, 9, 11, 11};
    EXPECT_EQ(pm_region__box_in_face_chain(big, fb, inner, 0), 1);
    EXPECT_EQ(pm_region__box_in_face_chain(big, fb, apart, 0), -1);
    EXPECT_EQ(pm_region__box_in_face_chain(big, fb, crossing, 0), 0);
    EXPECT_EQ(pm_region__box_in_marked(big, crossing, 0), 0);
    double cell[4];
    ASSERT_EQ(pm_region__find_square(big, fb, 1.0, cell), 1);
    // The cell's position depends on how the box is halved, so the test asks only that it lies
    // inside the face and meets no edge.
    EXPECT_EQ(pm_region__box_in_face_chain(big, fb, cell, 0), 1);
    EXPECT_EQ(pm_region__compare_faces(big, fb, small, fs), 1);
    EXPECT_EQ(pm_region__compare_faces(small, fs, big, fb), -1);
    Body2d* copy = pm_region__copy_marked(big);
    ASSERT_NE(marked(copy), nullptr);
    EXPECT_NEAR(pm_region__face_area(copy, marked(copy)), 100.0, 1e-9);
    pm_region__free(copy);
    pm_region__free(small);
    pm_region__free(big);
    // Three regions were freed, the copy among them, so a copy missing from the count or left in
    // it would show here.
    EXPECT_EQ(pm_region__count(), before);
}

TEST(PmRegionQuery, CommonPartKeepsOnlyTheOverlap)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* a = rectangle(0, 0, 10, 10);
    Body2d* b = rectangle(5, 5, 15, 15);
    // The overlap runs from 5 to 10 both ways: area 25, well above the limits of 0.5 in width and
    // 0.25 in area. The parts belonging to a or b alone have area 75 each and must lose their
    // mark.
    Body2d* both = pm_region__common_part(a, b, 0.5);
    ASSERT_NE(both, nullptr);
    ASSERT_EQ(markedCount(both), 1);
    EXPECT_NEAR(pm_region__face_area(both, marked(both)), 25.0, 1e-9);
    Body2d* far = rectangle(20, 20, 30, 30);
    Body2d* none = pm_region__common_part(a, far, 0.5);
    // Squares that do not overlap still give a region, just one without marked faces; it has to be
    // freed like the others.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(markedCount(none), 0);
    for (Body2d* r : {a, b, both, far, none})
        pm_region__free(r);
}

} // namespace

namespace {

TEST(PmRegionQuery, GraphLookups)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = rectangle(0, 0, 4, 4);
    Loop2d* f = marked(r);
    // Only 0.1 and 0.2 away from (4, 0), so no other corner competes.
    const double p[2] = {3.9, 0.2};
    Vertex2d* near = pm_region__nearest_face_vertex(r, f, p);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->uw[0], 4.0);
    EXPECT_EQ(near->uw[1], 0.0);
    // Counter-clockwise: after (4, 0) comes (4, 4).
    Vertex2d* next = pm_region__next_face_vertex(r, near, f);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->uw[1], 4.0);
    // Upright segment through the bottom side, away from both of its corners: the crossing is (2,
    // 0).
    const double a[2] = {2, -1}, b[2] = {2, 1};
    double x[2], foot[2];
    ASSERT_EQ(pm_region__find_edge_crossing_points(r, a, b, x), 1);
    EXPECT_NEAR(x[0], 2.0, 1e-12);
    EXPECT_NEAR(x[1], 0.0, 1e-12);
    // Runs along the line of the top side and passes over (0, 4) halfway, so the vertex is inside
    // the segment and not at an end.
    const double c[2] = {-1, 4}, d[2] = {1, 4};
    EXPECT_NE(pm_region__find_vertex_on_points(r, c, d, foot), nullptr); // (0, 4)
    Edge2d* e = near->edge;
    Edge2d* other = pm_region__edge_around_vertex_cw(e, near);
    ASSERT_NE(other, nullptr);
    // Just two edges meet at this corner, so the turn one way and the turn back make a full
    // circle: 90 and 270 degrees, in either order.
    EXPECT_NEAR(pm_region__angle_at_vertex(e, other, near) + pm_region__angle_at_vertex(other, e, near),
                2 * 3.141592653589793, 1e-12);
    // Kept before the reversal, which exchanges the ends. The second reversal puts the edge back
    // as it was.
    Vertex2d* s0 = e->start;
    pm_region__reverse_edge(e);
    EXPECT_EQ(e->end, s0);
    pm_region__reverse_edge(e);
    EXPECT_EQ(pm_region__new_outer_face(r)->kind, kOuterFaceKind);
    pm_region__free(r);
}

} // namespace

namespace {

TEST(PmRegionQuery, SplittingAnEdgeKeepsTheLoop)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = rectangle(0, 0, 4, 4);
    Loop2d* f = marked(r);
    const double area = pm_region__face_area(r, f);
    Edge2d* bottom = nullptr;
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        if (e->start->uw[1] == 0 && e->end->uw[1] == 0)
            bottom = e;
    }
    ASSERT_NE(bottom, nullptr);
    const double mid[2] = {2, 0};
    Edge2d* added = nullptr;
    Vertex2d* v = pm_region__split_edge_at(r, bottom, mid, &added);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(added, nullptr);
    // The bottom side becomes (0, 0) to (2, 0) and (2, 0) to (4, 0), which adds one edge and one
    // vertex to the walk.
    EXPECT_EQ(r->edgeCount, 5);
    EXPECT_EQ(pm_region__boundary_vertices(r, f).size(), 5u);
    // Clearing the stored area makes the next call work it out from the split boundary; the old 16
    // would prove nothing.
    f->area = 0.0;
    EXPECT_NEAR(pm_region__face_area(r, f), area, 1e-12);
    // A vertex already there is returned without a split.
    const double corner[2] = {4, 0};
    Edge2d* none = nullptr;
    // The new edge runs on to the old end of the bottom side, so (4, 0) is already its end vertex.
    EXPECT_NE(pm_region__split_edge_at(r, added, corner, &none), nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(pm_region__is_simple_loops(r), 1);
    pm_region__free(r);
}

} // namespace

namespace {

TEST(PmRegionQuery, HolesAreBridgedIntoOneLoop)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = pm_region__create();
    const double outer[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const double hole[5][2] = {{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}}; // clockwise
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(pm_region__insert_segment(r, outer[i], outer[i + 1]), kRegionOk);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(pm_region__insert_segment(r, hole[i], hole[i + 1]), kRegionOk);
    // Neither nest_holes nor first_face is called beforehand, so this call has to cope with the
    // region just as the inserts left it.
    pm_region__bridge_holes(r);
    Loop2d* main = marked(r);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->holeNext, nullptr);
    main->area = 0.0;
    // The bridge is walked once each way and its two passes cancel, so only the 3 by 3 hole is
    // taken off.
    EXPECT_NEAR(pm_region__face_area(r, main), 100.0 - 9.0, 1e-9);
    // One walk visits the outer square, the bridge twice and the hole.
    EXPECT_EQ(pm_region__boundary_vertices(r, main).size(), 10u);
    pm_region__free(r);
}

} // namespace

namespace {

Vertex2d* vertexAt(Body2d* r, double u, double w)
{
    const double p[2] = {u, w};
    return pm_region__find_vertex(r, p);
}

// Direction is ignored, so callers need not know which way the edge was inserted. Null when no
// edge joins the two vertices.
Edge2d* edgeBetween(Body2d* r, Vertex2d* a, Vertex2d* b)
{
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        if ((e->start == a && e->end == b) || (e->start == b && e->end == a))
            return e;
    }
    return nullptr;
}

// Linking an edge changes a face's boundary, so the area stored earlier is cleared before asking
// again.
double freshArea(Body2d* r, Loop2d* f)
{
    f->area = 0.0;
    return pm_region__face_area(r, f);
}

TEST(PmRegionQuery, LinkingAnEdgeSplitsOrEntersTheFace)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = rectangle(0, 0, 4, 4);
    Loop2d* f = marked(r);
    Vertex2d* a = vertexAt(r, 0, 0);
    Vertex2d* b = vertexAt(r, 4, 4);
    // A diagonal between two corners closes a cycle: the face keeps one half, a new face the other.
    Edge2d* e = nullptr;
    Loop2d* added = nullptr;
    ASSERT_EQ(pm_region__link_edge(r, &e, &added, f, a, b), kRegionOk);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(e->start, a);
    EXPECT_EQ(e->end, b);
    EXPECT_EQ(e->left, f); // the upper-left half, left of (0,0) -> (4,4)
    EXPECT_EQ(e->right, added);
    EXPECT_NEAR(freshArea(r, f), 8.0, 1e-12);
    EXPECT_NEAR(freshArea(r, added), 8.0, 1e-12);
    EXPECT_EQ(pm_region__boundary_vertices(r, f).size(), 3u);
    EXPECT_EQ(pm_region__boundary_vertices(r, added).size(), 3u);
    // A free vertex in the lower half joined to its corner gives an edge dangling into it.
    Loop2d* lower = added;
    // Below the diagonal, since 1 < 3, and so inside the lower triangle. The vertex has no edge
    // until it is linked.
    const double inner[2] = {3, 1};
    Vertex2d* v = pm_region__new_vertex(r, inner);
    ASSERT_EQ(pm_region__link_edge(r, &e, &added, lower, vertexAt(r, 4, 0), v), kRegionOk);
    ASSERT_NE(e, nullptr);
    // No cycle is closed, so no face is added. The pointer still held the lower face from the
    // first call, so this also shows that the call resets it.
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(e->left, lower);
    EXPECT_EQ(e->right, lower);
    EXPECT_NEAR(freshArea(r, lower), 8.0, 1e-12);
    // 3 corners + the free vertex + (4, 0) a second time on the way back. The two passes cancel in
    // the area, which stays 8.
    EXPECT_EQ(pm_region__boundary_vertices(r, lower).size(), 5u); // out along the edge and back
    // Nothing joins a vertex to itself.
    ASSERT_EQ(pm_region__link_edge(r, &e, &added, f, a, a), kRegionOk);
    // The call still returns kRegionOk, so a caller has to test the edge pointer to learn that
    // nothing was added.
    EXPECT_EQ(e, nullptr);
    pm_region__free(r);
}

TEST(PmRegionQuery, LinkingWithGivenWings)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = rectangle(0, 0, 4, 4);
    Loop2d* f = marked(r);
    Vertex2d* a = vertexAt(r, 0, 0);
    Vertex2d* b = vertexAt(r, 4, 4);
    Edge2d* left = edgeBetween(r, a, vertexAt(r, 0, 4));
    Edge2d* bottom = edgeBetween(r, a, vertexAt(r, 4, 0));
    Edge2d* right = edgeBetween(r, b, vertexAt(r, 4, 0));
    Edge2d* top = edgeBetween(r, b, vertexAt(r, 0, 4));
    // Wings that show an edge already there, or one vertex twice, add nothing.
    struct Refused {
        Vertex2d* to;
        Edge2d *ccwA, *cwA, *cwB, *ccwB;
    } const refused[] = {{a, left, bottom, top, right}, {b, left, bottom, left, right}, {b, left, top, top, top}};
    for (const Refused& c : refused) {
        Edge2d* e = nullptr;
        Loop2d* added = nullptr;
        EXPECT_EQ(pm_region__link_edge_wings(r, &e, &added, f, a, c.to, c.ccwA, c.cwA, c.cwB, c.ccwB), kRegionOk);
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(r->edgeCount, 4);
    }
    // Round (0,0) the diagonal lies between the left side (counter-clockwise) and the bottom;
    // round (4,4) between the right side (counter-clockwise) and the top.
    Edge2d* e = nullptr;
    Loop2d* added = nullptr;
    ASSERT_EQ(pm_region__link_edge_wings(r, &e, &added, f, a, b, left, bottom, top, right), kRegionOk);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(e->ccwStart, left);
    EXPECT_EQ(e->cwStart, bottom);
    EXPECT_EQ(e->cwEnd, top);
    EXPECT_EQ(e->ccwEnd, right);
    // The lines above read the wings of the new edge; these two walk round the corner, so the old
    // bottom edge must now lead to the diagonal and no longer straight to the left side.
    EXPECT_EQ(pm_region__edge_around_vertex(bottom, a), e); // bottom -> diagonal -> left
    EXPECT_EQ(pm_region__edge_around_vertex(e, a), left);
    EXPECT_NEAR(freshArea(r, e->left) + freshArea(r, e->right), 16.0, 1e-12);
    // With the sum at 16, a left half of 8 fixes the right half at 8 as well.
    EXPECT_NEAR(freshArea(r, e->left), 8.0, 1e-12);
    pm_region__free(r);
}

TEST(PmRegionQuery, ReversedEdgesOfMarkedFacesAreDropped)
{
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    // Clean loops: nothing changes.
    Body2d* clean = rectangle(0, 0, 4, 4);
    // Each side has the marked inside on its left, so there is no reversed edge to find.
    pm_region__drop_reversed_edges(clean);
    EXPECT_EQ(clean->edgeCount, 4);
    pm_region__free(clean);
    // A square whose top side runs the wrong way round its marked inside.
    Body2d* r = pm_region__create();
    // The third side runs (0, 4) to (4, 4) where a counter-clockwise loop needs (4, 4) to (0, 4),
    // so it has the inside on its right.
    const double side[4][2][2] = {{{0, 0}, {4, 0}}, {{4, 0}, {4, 4}}, {{0, 4}, {4, 4}}, {{0, 4}, {0, 0}}};
    for (const auto& s : side)
        ASSERT_EQ(pm_region__insert_segment(r, s[0], s[1]), kRegionOk);
    // The bottom side runs the proper way, so its left face is the inside.
    Loop2d* inside = edgeBetween(r, vertexAt(r, 0, 0), vertexAt(r, 4, 0))->left;
    ASSERT_GT(pm_region__face_area(r, inside), 0.0);
    // Marked by hand because only the inserts have run; faces without a mark are not considered
    // when edges are dropped.
    inside->mark = 1;
    pm_region__drop_reversed_edges(r);
    // At least one edge has to go; which one, and how many, is left open.
    EXPECT_LT(r->edgeCount, 4);
    // No marked face of positive area is left with an edge running against it.
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        // The area is worked out afresh because deleting edges may have changed the boundaries.
        if (f->mark == 0 || !(freshArea(r, f) > 0.0))
            continue;
        for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
            // An edge with f on both sides merely dangles into it and is allowed; only one with
            // another face on its left runs against f.
            EXPECT_FALSE(e->right == f && e->left != f);
        }
    }
    pm_region__free(r);
}

} // namespace
