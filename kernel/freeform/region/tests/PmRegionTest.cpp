// The planar region graph: building from segments, splitting, snapping, deletion, face walks
// and areas, and the consistency of the wings.
#include "kernel/freeform/region/PmRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Checks planar region graphs by drawing small figures segment by segment and comparing vertex,
// edge and face counts, signed areas and edge directions with values worked out by hand. Each
// figure lives in a fixture object that sets the tolerance, creates the body and frees it when it
// goes out of scope. The tolerance belongs to the module rather than to a body, so it is set
// before the first insertion. Every test also runs a walk around the vertices, which catches wrong
// links that the counts alone would miss.
struct Region {
    Body2d* r;
    Region()
    {
        EXPECT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
        r = pm_region__create();
    }
    ~Region() { pm_region__free(r); }
    void segment(double pu, double pw, double qu, double qw)
    {
        const double p[2] = {pu, pw}, q[2] = {qu, qw};
        // ASSERT_EQ returns from this helper alone: after a refused segment the test is marked as
        // failed but carries on with an incomplete figure.
        ASSERT_EQ(pm_region__insert_segment(r, p, q), kRegionOk);
    }
    std::vector<double> areas()
    {
        std::vector<double> a;
        // The areas come out in face list order, so index 0 belongs to the first face. Callers
        // that need a fixed order sort them or compare the values.
        for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
            a.push_back(pm_region__face_area(r, f));
        }
        return a;
    }
};

// Around every vertex the counter-clockwise wings visit each incident edge once, in
// increasing angle; every edge's faces are live records.
void expectConsistent(Body2d* r)
{
    for (Vertex2d* v = pm_region__first_vertex(r); v != nullptr; v = pm_region__next(v)) {
        int degree = 0;
        for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
            if (e->start == v || e->end == v)
                ++degree;
        }
        // A vertex without edges must hold a null edge. It is skipped because the walk below reads
        // through that pointer.
        if (degree == 0) {
            EXPECT_EQ(v->edge, nullptr);
            continue;
        }
        int seen = 0;
        Edge2d* e = v->edge;
        // Angles are measured from the vertex's own first edge, which itself gives 0, so starting
        // at -1 lets that edge pass.
        double last = -1.0;
        const Vertex2d* firstOther = e->start == v ? e->end : e->start;
        do {
            const Vertex2d* other = e->start == v ? e->end : e->start;
            const double a = pm_region__turn_angle(v->uw, firstOther->uw, v->uw, other->uw);
            EXPECT_GE(a, last);
            last = a;
            ++seen;
            // The bound on seen ends a walk that does not get back to its first edge. At a vertex
            // of degree 3 it stops after 4 steps, and the count check then fails instead of the
            // test hanging.
            e = pm_region__edge_around_vertex(e, v);
        } while (e != v->edge && seen <= degree);
        EXPECT_EQ(seen, degree);
    }
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        ASSERT_NE(e->left, nullptr);
        ASSERT_NE(e->right, nullptr);
        EXPECT_EQ(e->left->kind == kFaceKind || e->left->kind == kOuterFaceKind, true);
    }
}

TEST(PmRegion, FirstSegmentAndTriangle)
{
    Region g;
    g.segment(0, 0, 1, 0);
    EXPECT_EQ(g.r->vertexCount, 2);
    EXPECT_EQ(g.r->edgeCount, 1);
    ASSERT_EQ(g.r->faceCount, 1);
    Edge2d* e = pm_region__first_edge(g.r);
    // A lone segment encloses nothing: the same face lies on both sides, and its boundary runs out
    // and back with area 0.
    EXPECT_EQ(e->left, e->right);
    EXPECT_EQ(g.areas()[0], 0.0);

    g.segment(1, 0, 0, 1);
    g.segment(0, 1, 0, 0);
    EXPECT_EQ(g.r->vertexCount, 3);
    EXPECT_EQ(g.r->edgeCount, 3);
    ASSERT_EQ(g.r->faceCount, 2);
    std::vector<double> a = g.areas();
    EXPECT_NEAR(std::fmax(a[0], a[1]), 0.5, 1e-15);
    EXPECT_NEAR(std::fmin(a[0], a[1]), -0.5, 1e-15);
    // A positive first area means the first face in the list is the inside. The triangle is drawn
    // counter-clockwise, so the inside must lie on the left of all three edges.
    Loop2d* inside = a[0] > 0 ? pm_region__first_face_of(g.r) : pm_region__next(pm_region__first_face_of(g.r));
    for (Edge2d* x = pm_region__first_edge(g.r); x != nullptr; x = pm_region__next(x))
        EXPECT_EQ(x->left, inside);
    expectConsistent(g.r);
}

TEST(PmRegion, SnappingSplittingAndRepeats)
{
    Region g;
    g.segment(0, 0, 2, 0);
    g.segment(2, 0, 2, 2);
    g.segment(1, 0, 1, 1); // starts inside the first edge: it splits, keeping its direction
    EXPECT_EQ(g.r->vertexCount, 5);
    EXPECT_EQ(g.r->edgeCount, 4);
    for (Edge2d* e = pm_region__first_edge(g.r); e != nullptr; e = pm_region__next(e)) {
        // Only the two halves of the split edge have both ends on w = 0; both must still run
        // towards larger u.
        if (e->start->uw[1] == 0.0 && e->end->uw[1] == 0.0) {
            EXPECT_LT(e->start->uw[0], e->end->uw[0]);
        }
    }
    // The start is 5e-7 off (2, 2), within the tolerance of 1e-6, so (0, 2) is the only new
    // vertex.
    g.segment(2 + 5e-7, 2, 0, 2); // snaps onto the corner
    EXPECT_EQ(g.r->vertexCount, 6);
    g.segment(0, 2, 2, 2);                // repeats an edge the other way
    // The length of 1e-7 is a tenth of the tolerance. The call still reports success, but adds
    // neither an edge nor a vertex.
    g.segment(0.3, 0.3, 0.3 + 1e-7, 0.3); // shorter than the tolerance
    EXPECT_EQ(g.r->edgeCount, 5);
    EXPECT_EQ(g.r->vertexCount, 6);
    expectConsistent(g.r);
}

TEST(PmRegion, CrossingSegmentsMeetAtANewVertex)
{
    Region g;
    g.segment(-1, 0, 1, 0);
    g.segment(0, -1, 0, 1);
    // Four end points plus the crossing make five vertices, and each segment is cut into two
    // edges.
    EXPECT_EQ(g.r->vertexCount, 5);
    EXPECT_EQ(g.r->edgeCount, 4);
    const double origin[2] = {0, 0};
    Vertex2d* centre = pm_region__find_vertex(g.r, origin);
    ASSERT_NE(centre, nullptr);
    expectConsistent(g.r);
    // Orientation -1 across an edge: every new edge runs from the point towards the vertex.
    Region h;
    h.segment(0, -1, 0, 1);
    const double v[2] = {-1, 0}, q[2] = {1, 0};
    Vertex2d* start = pm_region__new_vertex(h.r, v);
    ASSERT_EQ(pm_region__connect_point(h.r, start, q, -1), kRegionOk);
    for (Edge2d* e = pm_region__first_edge(h.r); e != nullptr; e = pm_region__next(e)) {
        // This picks the two pieces of the new segment; the halves of the vertical one have an end
        // at w = -1 or w = 1.
        if (e->start->uw[1] == 0.0 && e->end->uw[1] == 0.0) {
            EXPECT_GT(e->start->uw[0], e->end->uw[0]);
        }
    }
    expectConsistent(h.r);
}

TEST(PmRegion, SquareWithHoleAndDiagonalsStaysConsistent)
{
    Region g;
    const double sq[5][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        g.segment(sq[i][0], sq[i][1], sq[i + 1][0], sq[i + 1][1]);
    const double hole[5][2] = {{1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}}; // clockwise
    for (int i = 0; i < 4; ++i)
        g.segment(hole[i][0], hole[i][1], hole[i + 1][0], hole[i + 1][1]);
    g.segment(0, 0, 4, 4); // crosses the hole twice and passes its corners
    expectConsistent(g.r);
    // Joining the two squares left a face record no edge names any more.
    pm_region__drop_unused_faces(g.r);
    ASSERT_EQ(g.r->faceCount, 5);
    double total = 0.0;
    std::vector<double> a = g.areas();
    std::sort(a.begin(), a.end());
    // The ring covers 16 - 4 = 12 and the hole 4, and the diagonal halves both. The outside face
    // is walked clockwise around the outer square, hence -16.
    const double expected[5] = {-16, 2, 2, 6, 6}; // outside, hole halves, ring halves
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(a[i], expected[i], 1e-12);
        total += a[i];
    }
    // Every edge is walked once in each direction, by the face on its left and the one on its
    // right, so the signed areas must cancel.
    EXPECT_NEAR(total, 0.0, 1e-12);
}

TEST(PmRegion, PruningRemovesDanglingChordsAndBridges)
{
    Region g;
    const double tri[4][2] = {{0, 0}, {2, 0}, {0, 2}, {0, 0}};
    for (int i = 0; i < 3; ++i)
        g.segment(tri[i][0], tri[i][1], tri[i + 1][0], tri[i + 1][1]);
    g.segment(0.5, 0.5, 0.8, 0.6); // a dangling chord inside
    // This edge continues the chord, so removing one edge exposes the next: pruning has to follow
    // the chain to its end.
    g.segment(0.8, 0.6, 0.9, 0.2);
    g.segment(2, 0, 3, 1); // and one outside
    ASSERT_EQ(pm_region__prune_edges(g.r), kRegionOk);
    pm_region__drop_unused_faces(g.r);
    EXPECT_EQ(g.r->edgeCount, 3);
    // The end vertices of the removed chords are gone too, unlike after a single delete_edge,
    // which leaves them in place.
    EXPECT_EQ(g.r->vertexCount, 3);
    EXPECT_EQ(g.r->faceCount, 2);
    expectConsistent(g.r);
}

TEST(PmRegion, DeletingEdges)
{
    Region g;
    g.segment(0, 0, 1, 0);
    ASSERT_EQ(pm_region__delete_edge(g.r, pm_region__first_edge(g.r)), kRegionOk);
    EXPECT_EQ(g.r->faceCount, 0);
    // Deleting an edge keeps its end vertices, now isolated, so their edge pointers must be
    // cleared.
    EXPECT_EQ(g.r->vertexCount, 2);
    for (Vertex2d* v = pm_region__first_vertex(g.r); v != nullptr; v = pm_region__next(v))
        EXPECT_EQ(v->edge, nullptr);

    Region t;
    t.segment(0, 0, 1, 0);
    t.segment(1, 0, 0, 1);
    t.segment(0, 1, 0, 0);
    ASSERT_EQ(t.r->faceCount, 2);
    ASSERT_EQ(pm_region__delete_edge(t.r, pm_region__first_edge(t.r)), kRegionOk);
    EXPECT_EQ(t.r->faceCount, 1); // inside and outside merge
    expectConsistent(t.r);
    // A refused tolerance must leave the one set by the fixture in force.
    EXPECT_EQ(pm_region__set_tolerance(0.0), kRegionBadTolerance);
    EXPECT_EQ(pm_region__tolerance(), 1e-6);
}

} // namespace
