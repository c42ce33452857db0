// Region copies, comparisons, boxes, free-square searches and common parts.
#include "kernel/freeform/region/PmRegionQuery.h"

#include "kernel/freeform/region/PmRegionClip.h"
#include "kernel/freeform/region/PmRegionOffset.h"
#include "kernel/freeform/region/RegionState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Cells are halved down to this fraction of a face's shorter side, far below any size that
// could still fit a point inside, before the search gives up.
constexpr double kSmallestCellRel = 1e-12;
// Calls fn(edge side start, next vertex) along f's boundary with f on the left.
template <class Fn> void walkBoundary(Body2d* r, Loop2d* f, Fn fn)
{
    // The vertices are gathered before the first call. fn gets null for the edge, so callbacks can
    // use only the two vertices; after the last vertex comes the first, and a face without
    // vertices makes no call.
    const std::vector<Vertex2d*> vs = pm_region__boundary_vertices(r, f);
    for (size_t i = 0; i < vs.size(); ++i)
        fn(nullptr, vs[i], vs[(i + 1) % vs.size()]);
}

// true when some part of the segment p-q lies inside the box (Liang-Barsky clipping).
bool segmentMeetsBox(const double* p, const double* q, const double* box)
{
    // t0 to t1 is the stretch of the segment still inside the slabs handled so far. Touching
    // counts: from (-1, 1) to (1, 3) against the box 0, 0, 2, 2, the x slab leaves 0.5 to 1 and
    // the y slab cuts that to the single value 0.5, the corner (0, 2), which gives true.
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {q[0] - p[0], q[1] - p[1]};
    const double lo[2] = {box[0], box[1]}, hi[2] = {box[2], box[3]};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) { // EXACT: parallel to this slab
            if (p[k] < lo[k] || p[k] > hi[k])
                return false;
            continue;
        }
        double a = (lo[k] - p[k]) / d[k], b = (hi[k] - p[k]) / d[k];
        // On a segment running toward smaller coordinates the upper side is met first, so the two
        // parameters are put in order.
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    return true;
}

// The head of a hole chain has no holePrev; the holes hanging in it are reached through holeNext.
bool isTop(const Loop2d* f)
{
    return f->holePrev == nullptr;
}

int findSquareInBox(Body2d* r, Loop2d* f, const double* box, double x, double* cell)
{
    // Three answers pass up through the recursion: 1 with a cell wholly inside, -1 when the box is
    // wholly outside, and 0 when the boundary still ran through a piece too small to halve.
    const int side = pm_region__box_in_face_chain(r, f, box, 0.0);
    if (side == -1)
        return -1;
    if (side == 1) {
        std::copy(box, box + 4, cell);
        return 1;
    }
    const double w = box[2] - box[0], h = box[3] - box[1];
    // Size is looked at only after the inside test, so a reported cell can be smaller than x. With
    // x = 1, a 1 by 1 box touched by the boundary is still halved twice, and a 0.5 by 0.5 piece of
    // it may be the answer.
    if (w < x && h < x)
        return 0;
    double a[4], b[4];
    std::copy(box, box + 4, a);
    std::copy(box, box + 4, b);
    // Halving the longer side brings a long box toward a square shape; on equal sides the height
    // is halved.
    if (w > h) {
        a[2] = b[0] = (box[0] + box[2]) / 2.0;
    } else {
        a[3] = b[1] = (box[1] + box[3]) / 2.0;
    }
    const int first = findSquareInBox(r, f, a, x, cell);
    if (first == 1)
        return 1;
    const int second = findSquareInBox(r, f, b, x, cell);
    if (second == 1)
        return 1;
    // One undecided half is enough to leave the whole undecided; outside needs both halves
    // outside.
    return first == 0 || second == 0 ? 0 : -1;
}

void cleanAndMark(Body2d* dst)
{
    (void)pm_region__prune_edges(dst);
    pm_region__drop_unused_faces(dst);
    pm_region__nest_holes(dst);
    (void)pm_region__first_face(dst);
}

} // namespace

int pm_region__count()
{
    int n = 0;
    // The head of the list is an anchor and is not counted. The whole list is walked at each call.
    for (Record2d* r = pm_region__state().regions.next; r != nullptr; r = r->next)
        ++n;
    return n;
}

int pm_region__face_box(Body2d* r, Loop2d* f, double* box)
{
    // An outer face has no finite extent; box is left unwritten.
    if (f->kind == kOuterFaceKind)
        return -1;
    bool first = true;
    walkBoundary(r, f, [&](Edge2d*, Vertex2d* a, Vertex2d*) {
        if (first) {
            box[0] = box[2] = a->uw[0];
            box[1] = box[3] = a->uw[1];
            first = false;
        }
        box[0] = std::min(box[0], a->uw[0]);
        box[1] = std::min(box[1], a->uw[1]);
        box[2] = std::max(box[2], a->uw[0]);
        box[3] = std::max(box[3], a->uw[1]);
    });
    return 1;
}

int pm_region__marked_box(Body2d* r, double* box)
{
    bool any = false;
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        // Holes lie within the face they hang in and cannot enlarge the box, so the heads of
        // chains are enough.
        if (!isTop(f) || f->mark != 1)
            continue;
        double b[4];
        if (pm_region__face_box(r, f, b) != 1)
            continue;
        // The first box found is copied rather than merged, because the caller's box holds nothing
        // meaningful yet; with no marked face it stays untouched.
        if (!any) {
            std::copy(b, b + 4, box);
            any = true;
        } else {
            box[0] = std::min(box[0], b[0]);
            box[1] = std::min(box[1], b[1]);
            box[2] = std::max(box[2], b[2]);
            box[3] = std::max(box[3], b[3]);
        }
    }
    return any ? 1 : -1;
}

int pm_region__face_meets_box(Body2d* r, Loop2d* f, const double* box)
{
    bool meets = false;
    // Only the boundary is tested: a box lying wholly inside the face, clear of its edges, gives
    // -1. After the first hit the remaining segments are no longer clipped.
    walkBoundary(r, f, [&](Edge2d*, Vertex2d* a, Vertex2d* b) { meets = meets || segmentMeetsBox(a->uw, b->uw, box); });
    return meets ? 1 : -1;
}

int pm_region__face_chain_meets_box(Body2d* r, Loop2d* f, const double* box)
{
    for (Loop2d* g = f; g != nullptr; g = g->holeNext) {
        if (g->kind == kOuterFaceKind)
            continue;
        const int result = pm_region__face_meets_box(r, g, box);
        if (result != -1)
            return result;
    }
    return -1;
}

int pm_region__box_meets_edges(Body2d* r, const double* box)
{
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        if (segmentMeetsBox(e->start->uw, e->end->uw, box))
            return 1;
    }
    return -1;
}

int pm_region__box_in_face_chain(Body2d* r, Loop2d* f, const double* box, double x)
{
    // Once no boundary segment enters or touches the box, the whole box lies on one side, and its
    // centre can answer for all of it. Without this test first, the centre would say nothing about
    // the corners.
    if (pm_region__face_chain_meets_box(r, f, box) == 1)
        return 0;
    const double centre[2] = {(box[0] + box[2]) / 2.0, (box[1] + box[3]) / 2.0};
    return pm_region__point_in_face(r, f, centre, x);
}

int pm_region__box_in_marked(Body2d* r, const double* box, double x)
{
    // Every edge of r counts here, also one between two marked faces or round an unmarked one, so
    // 0 does not by itself mean that the box reaches out of the marked area.
    if (pm_region__box_meets_edges(r, box) == 1)
        return 0;
    const double centre[2] = {(box[0] + box[2]) / 2.0, (box[1] + box[3]) / 2.0};
    return pm_region__point_in_marked(r, centre, x);
}

int pm_region__find_square(Body2d* r, Loop2d* f, double x, double* cell)
{
    double box[4];
    if (pm_region__face_box(r, f, box) != 1)
        return -1;
    return findSquareInBox(r, f, box, x, cell);
}

int pm_region__face_vertices_side(Body2d* rA, Loop2d* fA, Body2d* rB, Loop2d* fB)
{
    // Only vertices are looked at, not the edges between them. Vertices on the boundary of fA
    // speak for neither side, so a face with all of them there, or with both kinds, gives 0.
    bool in = false, out = false;
    walkBoundary(rB, fB, [&](Edge2d*, Vertex2d* a, Vertex2d*) {
        const int side = pm_region__point_in_face(rA, fA, a->uw, 0.0);
        in = in || side == 1;
        out = out || side == -1;
    });
    if (in && !out)
        return 1;
    if (!in && out)
        return -1;
    return 0;
}

int pm_region__compare_faces(Body2d* rA, Loop2d* fA, Body2d* rB, Loop2d* fB)
{
    const int bInA = pm_region__face_vertices_side(rA, fA, rB, fB);
    const int aInB = pm_region__face_vertices_side(rB, fB, rA, fA);
    // Both directions have to agree. For a square A from 0 to 10 and a square B from 2 to 4, B's
    // vertices are inside A and A's are outside B, giving 1. Two separate squares, or two bars
    // crossing like a plus sign, have -1 both ways and give 0.
    if (bInA == 1 && aInB == -1)
        return 1;
    if (aInB == 1 && bInA == -1)
        return -1;
    return 0;
}

int pm_region__is_simple_loops(Body2d* r)
{
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        // An edge with the same face on both sides separates nothing and is passed over.
        if (e->left == e->right)
            continue;
        // Where the clockwise and counter-clockwise neighbours at an end are the same edge, just
        // two edges meet there; a difference means that three or more do.
        if (e->cwStart != e->ccwStart || e->cwEnd != e->ccwEnd)
            return -1;
    }
    return 1;
}

int pm_region__check_face(Loop2d* f)
{
    // The checks build on each other: the edge's kind is read only after the null test, and its
    // sides only after its kind has matched. A face without an edge gives 20, an outer face
    // included.
    if (f->kind != kFaceKind && f->kind != kOuterFaceKind)
        return 10;
    if (f->edge == nullptr || f->edge->kind != kEdgeKind)
        return 20;
    if (f->edge->left != f && f->edge->right != f)
        return 30;
    return 0;
}

void pm_region__copy_face_chain_raw(Body2d* src, Loop2d* f, Body2d* dst)
{
    for (Loop2d* g = f; g != nullptr; g = g->holeNext) {
        // An outer face on the chain has to be made separately, since inserting edges does not
        // carry over the kind of a face.
        if (g->kind == kOuterFaceKind) {
            Loop2d* outer = pm_region__new_face(dst);
            if (outer != nullptr)
                outer->kind = kOuterFaceKind;
        }
    }
    // Walking the source's edges instead of the loops inserts an edge shared by two loops of the
    // chain only once. What dst already holds stays, so several chains can be gathered in it.
    for (Edge2d* e = pm_region__first_edge(src); e != nullptr; e = pm_region__next(e)) {
        bool onChain = false;
        for (Loop2d* g = f; g != nullptr && !onChain; g = g->holeNext) {
            onChain = e->left == g || e->right == g;
        }
        if (onChain)
            (void)pm_region__insert_segment(dst, e->start->uw, e->end->uw);
    }
}

void pm_region__copy_face_chain(Body2d* src, Loop2d* f, Body2d* dst)
{
    pm_region__copy_face_chain_raw(src, f, dst);
    // Cleaning covers the whole of dst, not just the newly added chain, and afterwards the mark is
    // on the main face alone.
    cleanAndMark(dst);
}

namespace {

Body2d* copyMarked(Body2d* r, bool clean)
{
    Body2d* dst = pm_region__create();
    // The new region belongs to the caller; null means that it could not be created.
    if (dst == nullptr)
        return nullptr;
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (!isTop(f) || f->mark != 1)
            continue;
        if (clean) {
            pm_region__copy_face_chain(r, f, dst);
        } else {
            pm_region__copy_face_chain_raw(r, f, dst);
        }
    }
    return dst;
}

} // namespace

Body2d* pm_region__copy_marked(Body2d* r)
{
    return copyMarked(r, true);
}

Body2d* pm_region__copy_marked_raw(Body2d* r)
{
    return copyMarked(r, false);
}

Body2d* pm_region__common_part(Body2d* rA, Body2d* rB, double x)
{
    Body2d* out = pm_region__copy_marked(rA);
    if (out == nullptr)
        return nullptr;
    // B's edges are laid over the copy of A, so the outlines of both divide the plane into faces,
    // and each face can then be judged by one sample cell. The raw copy is used because cleaning
    // follows for both together.
    for (Loop2d* f = pm_region__first_face_of(rB); f != nullptr; f = pm_region__next(f)) {
        if (isTop(f) && f->mark == 1)
            pm_region__copy_face_chain_raw(rB, f, out);
    }
    pm_region__drop_unused_faces(out);
    pm_region__nest_holes(out);
    for (Loop2d* f = pm_region__first_face_of(out); f != nullptr; f = pm_region__next(f)) {
        if (!isTop(f))
            continue;
        f->mark = 0;
        double box[4];
        if (pm_region__face_box(out, f, box) != 1)
            continue;
        const double w = box[2] - box[0], h = box[3] - box[1];
        // Faces too small to matter stay unmarked: those whose longer side is below x and those
        // whose area is under x squared. The negated comparison also turns away an area that is
        // not a number.
        if (std::max(w, h) < x || !(pm_region__face_area(out, f) >= x * x))
            continue;
        const double shorter = std::min(w, h);
        double size = shorter;
        // The search starts at the shorter side and halves the size until a cell fits. The
        // relative limit allows sizes down to 2^-39 of the side, 40 tries at most. The test
        // against zero is needed for a box of no width, where 0 >= 0 would hold for ever.
        while (size >= kSmallestCellRel * shorter && size > 0.0) {
            double cell[4];
            // A search that found no cell inside the face gives no cell to test.
            if (pm_region__find_square(out, f, size, cell) == 1) {
                // The tolerance of the point tests follows the size that succeeded, so it shrinks
                // together with the cell.
                const double tenth = size / 10.0;
                const int inA = pm_region__box_in_marked(rA, cell, tenth);
                const int inB = pm_region__box_in_marked(rB, cell, tenth);
                // A cell touched by edges of A or B gives 0 and is accepted like one inside; only
                // a clear outside in either region keeps the face unmarked.
                if ((inA == 1 || inA == 0) && (inB == 1 || inB == 0))
                    f->mark = 1;
                // The first cell settles the face, whether it was marked or not.
                break;
            }
            size /= 2.0;
        }
    }
    return out;
}

int pm_region__find_edge_crossing_points(Body2d* r, const double* p, const double* q, double* x)
{
    // Same search as pm_region__find_crossing_segment, but boxes are widened by the region
    // tolerance in place of a fixed slack.
    const double slack = pm_region__tolerance();
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        const double* a = e->start->uw;
        const double* b = e->end->uw;
        if (std::min(a[0], b[0]) - slack > std::max(p[0], q[0]) ||
            std::min(p[0], q[0]) - slack > std::max(a[0], b[0]) ||
            std::min(a[1], b[1]) - slack > std::max(p[1], q[1]) ||
            std::min(p[1], q[1]) - slack > std::max(a[1], b[1])) {
            continue;
        }
        if (pm_region__segment_crossing(a, b, p, q, x) == 1)
            return 1;
    }
    return -1;
}

Edge2d* pm_region__find_edge_through_vertex(Body2d* r, Vertex2d* v, double* foot)
{
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        // Edges that end at v contain it trivially and would hide the edge that really passes
        // through.
        if (e->start == v || e->end == v)
            continue;
        if (pm_region__point_on_segment(e->start->uw, e->end->uw, v->uw, foot) == 1)
            return e;
    }
    return nullptr;
}

Vertex2d* pm_region__find_vertex_on_points(Body2d* r, const double* p, const double* q, double* foot)
{
    // No vertex is left out by identity, so those sitting at p or q are tested too. The first hit
    // in list order is returned, which need not be the one nearest to p.
    for (Vertex2d* v = pm_region__first_vertex(r); v != nullptr; v = pm_region__next(v)) {
        if (pm_region__point_on_segment(p, q, v->uw, foot) == 1)
            return v;
    }
    return nullptr;
}

Vertex2d* pm_region__nearest_face_vertex(Body2d* r, Loop2d* f, const double* p)
{
    Vertex2d* best = nullptr;
    double bestDist = 0.0;
    // Only f's own loop is searched, not its holes. Among equally near vertices the first in walk
    // order wins, and a face without vertices gives null.
    for (Vertex2d* v : pm_region__boundary_vertices(r, f)) {
        const double d = std::hypot(v->uw[0] - p[0], v->uw[1] - p[1]);
        if (best == nullptr || d < bestDist) {
            best = v;
            bestDist = d;
        }
    }
    return best;
}

Vertex2d* pm_region__next_face_vertex(Body2d* r, Vertex2d* v, Loop2d* f)
{
    const std::vector<Vertex2d*> vs = pm_region__boundary_vertices(r, f);
    if (vs.empty())
        return nullptr;
    // A null v starts a walk. Feeding back each result goes round the loop and returns to the
    // front after the last vertex, so the caller must stop there itself. The list is rebuilt at
    // each call, which makes a full walk quadratic.
    if (v == nullptr)
        return vs.front();
    for (size_t i = 0; i < vs.size(); ++i) {
        if (vs[i] == v)
            return vs[(i + 1) % vs.size()];
    }
    // v does not lie on the boundary of f.
    return nullptr;
}

Edge2d* pm_region__edge_around_vertex_cw(Edge2d* e, Vertex2d* v)
{
    // A null e begins the turn at the vertex's own edge; the caller has gone round once that edge
    // comes back.
    if (e == nullptr)
        return v->edge;
    // e must end at v: any vertex other than its start is taken for its end. A missing neighbour
    // gives e itself, as for an edge alone at its vertex.
    Edge2d* n = v == e->start ? e->cwStart : e->cwEnd;
    return n != nullptr ? n : e;
}

double pm_region__angle_at_vertex(Edge2d* e1, Edge2d* e2, Vertex2d* v)
{
    // Each edge is looked at from v outward, whichever way it is stored, so its far end is picked
    // first.
    const Vertex2d* a = e1->start == v ? e1->end : e1->start;
    const Vertex2d* b = e2->start == v ? e2->end : e2->start;
    return pm_region__turn_angle(v->uw, a->uw, v->uw, b->uw);
}

void pm_region__reverse_edge(Edge2d* e)
{
    // The four swaps belong together. Left and right depend on the direction, and the neighbour
    // links belong to the ends and move with them. Clockwise and counter-clockwise round a vertex
    // do not depend on direction, so those names stay, and neighbouring edges need no change.
    std::swap(e->start, e->end);
    std::swap(e->left, e->right);
    std::swap(e->ccwStart, e->ccwEnd);
    std::swap(e->cwStart, e->cwEnd);
}

Loop2d* pm_region__new_outer_face(Body2d* r)
{
    Loop2d* f = pm_region__new_face(r);
    if (f != nullptr)
        f->kind = kOuterFaceKind;
    return f;
}

Vertex2d* pm_region__split_edge_at(Body2d* r, Edge2d* e, const double* p, Edge2d** newEdge)
{
    *newEdge = nullptr;
    // With a vertex already at p nothing is split and newEdge stays null, so callers must test
    // newEdge before using it.
    if (Vertex2d* at = pm_region__find_vertex(r, p))
        return at;
    // The vertex is put at p itself, not at its foot on e, so p has to lie on e for the two halves
    // to keep its course.
    Vertex2d* v = pm_region__new_vertex(r, p);
    if (v == nullptr)
        return nullptr;
    Edge2d* ne = pm_region__new_edge(r);
    if (ne == nullptr) {
        // The vertex just made is given back, so a failure leaves the region as it was.
        pm_region__free_vertex(r, v);
        return nullptr;
    }
    // The old end is kept aside because e->end is overwritten below. The new edge runs the same
    // way as e, so it takes over left and right unchanged.
    Vertex2d* b = e->end;
    ne->start = v;
    ne->end = b;
    ne->left = e->left;
    ne->right = e->right;
    // At the old end the new edge takes e's wings, and whoever named e there names it.
    ne->ccwEnd = e->ccwEnd == e ? ne : e->ccwEnd;
    ne->cwEnd = e->cwEnd == e ? ne : e->cwEnd;
    for (Edge2d* x : {ne->ccwEnd, ne->cwEnd}) {
        // An edge alone at its end names itself there; the new edge then does the same and there
        // is no neighbour to correct.
        if (x == nullptr || x == ne)
            continue;
        // The neighbour may touch b with either end, so the pair of links is chosen by where b
        // sits. If both wings are the same edge, the second round finds nothing left to replace.
        Edge2d*& ccw = x->start == b ? x->ccwStart : x->ccwEnd;
        Edge2d*& cw = x->start == b ? x->cwStart : x->cwEnd;
        if (ccw == e)
            ccw = ne;
        if (cw == e)
            cw = ne;
    }
    // b must not go on naming e as its edge, since e no longer reaches it.
    if (b->edge == e)
        b->edge = ne;
    // At the new vertex the two name each other.
    e->end = v;
    // This comes after the new edge has taken over e's old links, which are lost here. With two
    // edges at v, each is both neighbours of the other.
    e->ccwEnd = e->cwEnd = ne;
    ne->ccwStart = ne->cwStart = e;
    v->edge = e;
    *newEdge = ne;
    return v;
}

void pm_region__drop_reversed_edges(Body2d* r)
{
    // At most one edge is deleted per pass, and the count at entry limits the passes.
    int guard = 4 * r->edgeCount + 8;
    bool again = true;
    while (again && guard-- > 0) {
        again = false;
        for (Loop2d* f = pm_region__first_face_of(r); f != nullptr && !again; f = pm_region__next(f)) {
            if (f->mark == 0 || !(pm_region__face_area(r, f) > 0.0))
                continue;
            bool onRight = false;
            for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
                // An edge with f on both sides does not count. A marked face that lies on the left
                // of all its other edges needs no repair and is passed over.
                onRight = onRight || (e->right == f && e->left != f);
            }
            if (!onRight)
                continue;
            for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
                if (e->left != f && e->right != f)
                    continue;
                // Of the edges round f, those with f on their left go, as do those whose left side
                // is a loop of negative area. An edge that has f on its right and a positive face
                // on its left stays.
                if (e->left == f || (e->left != nullptr && pm_region__face_area(r, e->left) < 0.0)) {
                    (void)pm_region__delete_edge(r, e);
                    // The deletion may change faces and links, so both walks end and the search
                    // starts afresh.
                    again = true;
                    break;
                }
            }
        }
    }
}

int pm_region__bridge_faces(Body2d* r, Loop2d* a, Loop2d* b)
{
    for (Vertex2d* va : pm_region__boundary_vertices(r, a)) {
        for (Vertex2d* vb : pm_region__boundary_vertices(r, b)) {
            double x[2], foot[2];
            // A bridge must be a free line: no edge may cross it and no vertex may lie on it
            // between the two ends.
            if (pm_region__find_edge_crossing_between(r, va, vb, x) != nullptr)
                continue;
            if (pm_region__find_vertex_between(r, va, vb, foot) != nullptr)
                continue;
            // The first free pair in walk order is taken, not the shortest, and its outcome is
            // final: if the connection fails, no other pair is tried.
            return pm_region__connect_vertices(r, va, vb, 1) == kRegionOk ? 1 : 0;
        }
    }
    return 0;
}

void pm_region__bridge_holes(Body2d* r)
{
    int guard = r->faceCount + 8;
    while (guard-- > 0) {
        pm_region__drop_unused_faces(r);
        for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
            // The previous round's bridge has changed the loops, so areas and hole links from
            // before are cleared and the nesting is built anew.
            f->area = 0.0;
            f->holePrev = f->holeNext = nullptr;
        }
        pm_region__nest_holes(r);
        (void)pm_region__first_face(r);
        Loop2d* main = nullptr;
        for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
            if (f->holePrev == nullptr && f->mark == 1) {
                main = f;
                break;
            }
        }
        // Only holes of the main face are bridged, one per round. With three holes, three rounds
        // connect them and the fourth finds the chain empty and returns.
        if (main == nullptr || main->holeNext == nullptr)
            return;
        // Without a free line to the first hole the work stops, and the remaining holes stay
        // nested as they are.
        if (pm_region__bridge_faces(r, main, main->holeNext) != 1)
            return;
    }
}
