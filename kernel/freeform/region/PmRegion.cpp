// The planar region graph: records, primitives, searches, walks and the building operations.
#include "kernel/freeform/region/PmRegion.h"

#include "kernel/evalcore/PmVector.h"
#include "kernel/freeform/region/RegionState.h"
#include "kernel/numeric/PmNumTolerance.h"

#include <cmath>
#include <new>

namespace {

// Insertion recursion deeper than this means crossings keep reappearing.
constexpr int kMaxInsertDepth = 256;

double tol()
{
    return pm_region__state().tolerance;
}

// The head is a record of its own that holds no data, so each real record has a `back` and
// `unlink` needs no special case for the first one.
void linkFront(Record2d* head, Record2d* r)
{
    r->next = head->next;
    r->back = head;
    if (head->next != nullptr)
        head->next->back = r;
    head->next = r;
}

void unlink(Record2d* r)
{
    r->back->next = r->next;
    if (r->next != nullptr)
        r->next->back = r->back;
}

// Expects v to be one of the two ends; a vertex that is not the end is treated as if it were the
// start.
Vertex2d* otherEnd(const Edge2d* e, const Vertex2d* v)
{
    return e->start == v ? e->end : e->start;
}
// Returns a reference to the wing slot at v, so callers can rewire it without knowing which way
// the edge points. A null wing means that e is the only edge at that vertex.
Edge2d*& cwWing(Edge2d* e, const Vertex2d* v)
{
    return e->start == v ? e->cwStart : e->cwEnd;
}
Edge2d*& ccwWing(Edge2d* e, const Vertex2d* v)
{
    return e->start == v ? e->ccwStart : e->ccwEnd;
}

// Most steps a walk may take before the graph counts as inconsistent.
int walkLimit(const Body2d* region)
{
    // A sound walk passes an edge at most once per side, so 2 * edgeCount steps are enough and the
    // limit leaves room. With 3 edges it is 20.
    return 4 * region->edgeCount + 8;
}

// The box of segment a-b lies beyond both ends of the edge by more than t on some axis.
bool boxApart(const Edge2d* e, const double* a, const double* b)
{
    const double t = tol();
    for (int k = 0; k < 2; ++k) {
        const double lo = std::fmin(e->start->uw[k], e->end->uw[k]);
        const double hi = std::fmax(e->start->uw[k], e->end->uw[k]);
        if (std::fmax(a[k], b[k]) < lo - t || std::fmin(a[k], b[k]) > hi + t)
            return true;
    }
    return false;
}

// Sides and wings are named relative to the direction, so all four pairs must be swapped together.
// The edge keeps its place in the graph and only runs the other way.
void reverse(Edge2d* e)
{
    std::swap(e->start, e->end);
    std::swap(e->left, e->right);
    std::swap(e->ccwStart, e->ccwEnd);
    std::swap(e->cwStart, e->cwEnd);
}

// Neighbours of a new edge leaving v towards dir: smallest and largest turn angle.
void neighbours(Vertex2d* v, const double* dir, Edge2d*& ccw, Edge2d*& cw)
{
    ccw = cw = nullptr;
    if (v->edge == nullptr)
        return;
    // Angles are turns from the new direction. With edges at turns of 80 and 330 degrees, ccw
    // becomes the first and cw the second. A single edge is returned as both, and a vertex without
    // edges leaves both null.
    double lo = 0.0, hi = 0.0;
    Edge2d* e = v->edge;
    do {
        const double a = pm_region__turn_angle(v->uw, dir, v->uw, otherEnd(e, v)->uw);
        if (ccw == nullptr || a < lo) {
            ccw = e;
            lo = a;
        }
        if (cw == nullptr || a > hi) {
            cw = e;
            hi = a;
        }
        e = pm_region__edge_around_vertex(e, v);
    } while (e != v->edge);
}

bool joined(Vertex2d* a, Vertex2d* b)
{
    if (a->edge == nullptr)
        return false;
    Edge2d* e = a->edge;
    do {
        if (otherEnd(e, a) == b)
            return true;
        e = pm_region__edge_around_vertex(e, a);
    } while (e != a->edge);
    return false;
}

// These functions call each other. Each one removes a single obstacle, such as an edge under the
// point, a crossing or a vertex on the way, by splitting there and starting again on shorter
// pieces. When nothing is in the way an edge is added. The depth is passed through all of them, so
// it bounds the whole chain of calls.
int insertSegment(Body2d* region, const double* p, const double* q, int depth);
int connectPoint(Body2d* region, Vertex2d* v, const double* q, int o, int depth);
int connectVertices(Body2d* region, Vertex2d* a, Vertex2d* b, int o, int depth);

// Splits edge e at point x keeping its direction (start -> x -> end).
int splitEdge(Body2d* region, Edge2d* e, const double* x, int depth)
{
    // The ends are saved because deleting e frees it. Faces next to e may be freed or replaced as
    // well, so callers must not keep pointers to e or its faces across a split.
    Vertex2d* s = e->start;
    Vertex2d* n = e->end;
    int status = pm_region__delete_edge(region, e);
    if (status == kRegionOk)
        status = connectPoint(region, s, x, +1, depth + 1);
    // This half is built from n towards x, and o = -1 turns it round so that it runs x -> n like
    // the old edge.
    if (status == kRegionOk)
        status = connectPoint(region, n, x, -1, depth + 1);
    return status;
}

int insertSegment(Body2d* region, const double* p, const double* q, int depth)
{
    if (depth > kMaxInsertDepth)
        return kRegionDepthLimit;
    // Points within tolerance of each other would give an edge without length, so nothing is added
    // and the call succeeds.
    if (pm_region__same_point(p, q) == 1)
        return kRegionOk;
    Vertex2d* v = pm_region__find_vertex(region, p);
    if (v == nullptr) {
        double foot[2];
        if (Edge2d* e = pm_region__find_edge_at_point(region, p, foot)) {
            // The split point is the foot on the edge, not p itself, which keeps the two halves
            // straight. The retry then finds a vertex at the foot.
            const int status = splitEdge(region, e, foot, depth);
            return status == kRegionOk ? insertSegment(region, foot, q, depth + 1) : status;
        }
        v = pm_region__new_vertex(region, p);
        if (v == nullptr)
            return kRegionNoMemory;
    }
    return connectPoint(region, v, q, +1, depth + 1);
}

int connectPoint(Body2d* region, Vertex2d* v, const double* q, int o, int depth)
{
    if (depth > kMaxInsertDepth)
        return kRegionDepthLimit;
    // An existing vertex is preferred to anything else within tolerance, so no second vertex is
    // created at the same place. From here on the sign of o gives the direction of the new edges:
    // positive runs from v to q, negative from q to v.
    if (Vertex2d* w = pm_region__find_vertex(region, q))
        return connectVertices(region, v, w, o, depth + 1);
    double x[2];
    if (Edge2d* e = pm_region__find_edge_at_point(region, q, x)) {
        const int status = splitEdge(region, e, x, depth);
        return status == kRegionOk ? connectPoint(region, v, x, o, depth + 1) : status;
    }
    // The edge found need not be the nearest one crossed. Both parts, v to x and x to q, are
    // inserted afresh and so find the remaining crossings themselves. If x falls on an end of e,
    // the split just rebuilds e and x resolves to that vertex.
    if (Edge2d* e = pm_region__find_edge_crossing_from_vertex(region, v, q, x)) {
        int status = splitEdge(region, e, x, depth);
        if (status == kRegionOk)
            status = connectPoint(region, v, x, o, depth + 1);
        if (status != kRegionOk)
            return status;
        return o > 0 ? insertSegment(region, x, q, depth + 1) : insertSegment(region, q, x, depth + 1);
    }
    // Catches vertices that the crossing search passes over, such as those of a collinear edge,
    // and goes on from there.
    if (Vertex2d* w = pm_region__find_vertex_on_segment_to(region, v, q, x)) {
        const int status = connectVertices(region, v, w, o, depth + 1);
        return status == kRegionOk ? connectPoint(region, w, q, o, depth + 1) : status;
    }
    // A dangling edge from v to a new vertex at q.
    Vertex2d* end = pm_region__new_vertex(region, q);
    if (end == nullptr)
        return kRegionNoMemory;
    Edge2d* ccw = nullptr;
    Edge2d* cw = nullptr;
    neighbours(v, q, ccw, cw);
    Loop2d* face = nullptr;
    if (ccw != nullptr) {
        // The new edge lies in the wedge beside ccw, and the face of that wedge is on the left of
        // ccw when ccw arrives at v, on its right when it leaves v.
        face = ccw->end == v ? ccw->left : ccw->right;
    } else {
        face = pm_region__new_face(region);
        if (face == nullptr)
            return kRegionNoMemory;
    }
    Edge2d* e = pm_region__new_edge(region);
    if (e == nullptr)
        return kRegionNoMemory;
    e->start = v;
    e->end = end;
    v->edge = end->edge = e;
    // A dangling edge separates nothing, so the same face is on both sides.
    e->left = e->right = face;
    // Puts the new edge into the ring around v between cw and ccw, with both directions of the
    // links set. With one other edge, ccw and cw are the same and both its wings point to e.
    if (ccw != nullptr) {
        e->ccwStart = ccw;
        cwWing(ccw, v) = e;
    }
    if (cw != nullptr) {
        e->cwStart = cw;
        ccwWing(cw, v) = e;
    }
    if (face->edge == nullptr)
        face->edge = e;
    // The edge was wired as v -> q, so turning comes last.
    if (o < 0)
        reverse(e);
    return kRegionOk;
}

// Adds the edge a -> b between the given wings in face c. When both ends already had edges
// the edge closes a cycle: c keeps one side and a new face takes the other; when only one had,
// the edge dangles into c; when neither had, it lies in c (or in a new face when c is null).
int linkEdge(Body2d* region, Loop2d* c, Vertex2d* a, Vertex2d* b, Edge2d* ccwA, Edge2d* cwA, Edge2d* cwB, Edge2d* ccwB,
             Edge2d** edge, Loop2d** newFace)
{
    *edge = nullptr;
    *newFace = nullptr;
    // Must be read before the new edge is entered at both ends further down.
    const bool aHad = a->edge != nullptr, bHad = b->edge != nullptr;
    Loop2d* d = nullptr;
    if ((aHad && bHad) || c == nullptr) {
        d = pm_region__new_face(region);
        if (d == nullptr)
            return kRegionNoMemory;
    }
    // Both allocations come before any existing record is changed, so a failure here only has to
    // give back the new face.
    Edge2d* e = pm_region__new_edge(region);
    if (e == nullptr) {
        pm_region__free_face(region, d);
        return kRegionNoMemory;
    }
    e->start = a;
    e->end = b;
    a->edge = b->edge = e;
    e->left = c != nullptr ? c : d;
    e->right = aHad && bHad && d != nullptr ? d : e->left;
    e->left->edge = e;
    e->right->edge = e;
    if (ccwA != nullptr) {
        e->ccwStart = ccwA;
        cwWing(ccwA, a) = e;
    }
    if (cwA != nullptr) {
        e->cwStart = cwA;
        ccwWing(cwA, a) = e;
    }
    if (cwB != nullptr) {
        e->cwEnd = cwB;
        ccwWing(cwB, b) = e;
    }
    if (ccwB != nullptr) {
        e->ccwEnd = ccwB;
        cwWing(ccwB, b) = e;
    }
    *edge = e;
    *newFace = d;
    if (aHad && bHad) {
        // Old edges along the boundary still carry c on both parts, so each side of the new edge
        // is walked and relabelled.
        if (pm_region__assign_face(region, e, e->left) == nullptr)
            return kRegionWalkLimit;
        // When e joins two pieces that were not connected, the first walk comes round both sides
        // of e and right equals left by now. The new face then borders no edge, which
        // `pm_region__drop_unused_faces` clears up.
        if (e->right != e->left && pm_region__assign_face(region, e, e->right) == nullptr) {
            return kRegionWalkLimit;
        }
    }
    return kRegionOk;
}

int connectVertices(Body2d* region, Vertex2d* a, Vertex2d* b, int o, int depth)
{
    if (depth > kMaxInsertDepth)
        return kRegionDepthLimit;
    // An edge that already joins the two counts as done and keeps its own direction, whatever o
    // says.
    if (a == b || joined(a, b))
        return kRegionOk;
    double x[2];
    if (Edge2d* e = pm_region__find_edge_crossing_between(region, a, b, x)) {
        int status = splitEdge(region, e, x, depth);
        if (status == kRegionOk)
            status = connectPoint(region, a, x, o, depth + 1);
        // The second part starts from b, so the sign is flipped to keep both parts running the
        // same way along a-b.
        if (status == kRegionOk)
            status = connectPoint(region, b, x, -o, depth + 1);
        return status;
    }
    if (Vertex2d* w = pm_region__find_vertex_between(region, a, b, x)) {
        const int status = connectVertices(region, a, w, o, depth + 1);
        return status == kRegionOk ? connectVertices(region, w, b, o, depth + 1) : status;
    }
    Edge2d *ccwA, *cwA, *ccwB, *cwB;
    neighbours(a, b->uw, ccwA, cwA);
    neighbours(b, a->uw, ccwB, cwB);
    Loop2d* c = nullptr;
    // Picks the face to the left of a -> b, which `linkEdge` puts on the left of the new edge. End
    // b is asked only when a has no edges, and with none at either end c stays null.
    if (ccwA != nullptr) {
        c = ccwA->end == a ? ccwA->left : ccwA->right;
    } else if (cwB != nullptr) {
        c = cwB->start == b ? cwB->left : cwB->right;
    }
    Edge2d* e = nullptr;
    Loop2d* d = nullptr;
    const int status = linkEdge(region, c, a, b, ccwA, cwA, cwB, ccwB, &e, &d);
    if (status == kRegionOk && o < 0)
        reverse(e);
    return status;
}

} // namespace

int pm_region__set_tolerance(double t)
{
    if (!(t > 0.0) || !std::isfinite(t))
        return kRegionBadTolerance;
    // The tolerance and its square are used side by side in the point tests and must change
    // together. A rejected value changes neither.
    pm_region__state().tolerance = t;
    pm_region__state().toleranceSquared = t * t;
    return kRegionOk;
}

double pm_region__tolerance()
{
    return tol();
}

Body2d* pm_region__create()
{
    auto* r = new (std::nothrow) Body2d;
    if (r == nullptr)
        return nullptr;
    r->kind = kRegionKind;
    r->flag = 0;
    // Linking before `pm_region__init` works because that function leaves `next` and `back` alone.
    linkFront(&pm_region__state().regions, r);
    pm_region__init(r);
    return r;
}

// Resets the list heads without freeing anything, so it is meant for a region that holds no
// records; otherwise they would be lost.
void pm_region__init(Body2d* r)
{
    r->faceCount = r->edgeCount = r->vertexCount = 0;
    r->faceHead = Loop2d();
    r->edgeHead = Edge2d();
    r->vertexHead = Vertex2d();
    r->parent = r->child = r->nextSibling = r->prevSibling = nullptr;
}

// New records go in at the front, so a list walk under way does not meet them. Returns null when
// memory runs out.
Loop2d* pm_region__new_face(Body2d* r)
{
    auto* f = new (std::nothrow) Loop2d;
    if (f == nullptr)
        return nullptr;
    f->kind = kFaceKind;
    linkFront(&r->faceHead, f);
    ++r->faceCount;
    return f;
}

Edge2d* pm_region__new_edge(Body2d* r)
{
    auto* e = new (std::nothrow) Edge2d;
    if (e == nullptr)
        return nullptr;
    e->kind = kEdgeKind;
    linkFront(&r->edgeHead, e);
    ++r->edgeCount;
    return e;
}

Vertex2d* pm_region__new_vertex(Body2d* r, const double* uw)
{
    auto* v = new (std::nothrow) Vertex2d;
    if (v == nullptr)
        return nullptr;
    v->kind = kVertexKind;
    v->uw[0] = uw[0];
    v->uw[1] = uw[1];
    linkFront(&r->vertexHead, v);
    ++r->vertexCount;
    return v;
}

// Edges that still name this face are not updated, so the caller must have relabelled their sides
// first. The count follows the list.
void pm_region__free_face(Body2d* r, Loop2d* f)
{
    if (f == nullptr)
        return;
    f->kind = kFreedKind;
    unlink(f);
    --r->faceCount;
    delete f;
}

void pm_region__free_edge(Body2d* r, Edge2d* e)
{
    if (e == nullptr)
        return;
    e->kind = kFreedKind;
    unlink(e);
    --r->edgeCount;
    delete e;
}

void pm_region__free_vertex(Body2d* r, Vertex2d* v)
{
    if (v == nullptr)
        return;
    v->kind = kFreedKind;
    unlink(v);
    --r->vertexCount;
    delete v;
}

// Frees the region record alone, so its faces, edges and vertices have to be gone by then.
void pm_region__free_node(Body2d* r)
{
    if (r == nullptr)
        return;
    r->kind = kFreedKind;
    unlink(r);
    delete r;
}

// Empties the three lists without following the links between the records, so a graph left
// incomplete by a failed insertion can be freed as well.
void pm_region__free(Body2d* r)
{
    if (r == nullptr)
        return;
    while (Loop2d* f = pm_region__first_face_of(r))
        pm_region__free_face(r, f);
    while (Edge2d* e = pm_region__first_edge(r))
        pm_region__free_edge(r, e);
    while (Vertex2d* v = pm_region__first_vertex(r))
        pm_region__free_vertex(r, v);
    pm_region__free_node(r);
}

Loop2d* pm_region__first_face_of(Body2d* r)
{
    return static_cast<Loop2d*>(r->faceHead.next);
}
Edge2d* pm_region__first_edge(Body2d* r)
{
    return static_cast<Edge2d*>(r->edgeHead.next);
}
Vertex2d* pm_region__first_vertex(Body2d* r)
{
    return static_cast<Vertex2d*>(r->vertexHead.next);
}

// The answer is 1 or -1, never 0, so it must be compared with 1 and not used as a truth value.
// With a tolerance of 0.01, a difference of (0.008, 0.008) passes both axis tests but fails on
// 0.000128 > 0.0001.
int pm_region__same_point(const double* a, const double* b)
{
    const double t = tol();
    const double du = a[0] - b[0], dw = a[1] - b[1];
    return std::fabs(du) <= t && std::fabs(dw) <= t && du * du + dw * dw <= pm_region__state().toleranceSquared ? 1
                                                                                                                : -1;
}

int pm_region__point_on_segment(const double* a, const double* b, const double* p, double* foot)
{
    const double d[2] = {b[0] - a[0], b[1] - a[1]};
    const double l = d[0] * d[0] + d[1] * d[1];
    // A segment no longer than the tolerance has no usable direction, and this also keeps the
    // division below from meeting zero.
    if (!(l > pm_region__state().toleranceSquared))
        return -1;
    const double s = (d[0] * (p[0] - a[0]) + d[1] * (p[1] - a[1])) / l;
    if (s < 0.0 || s > 1.0)
        return -1;
    // For a = (0, 0), b = (10, 0) and p = (4, 0.001), s is 0.4 and the foot is (4, 0). The foot is
    // written even if the answer turns out to be -1.
    foot[0] = a[0] + s * d[0];
    foot[1] = a[1] + s * d[1];
    // Points at the ends are excluded: they belong to the vertices, and splitting an edge there
    // would gain nothing.
    if (pm_region__same_point(foot, p) == 1 && pm_region__same_point(foot, a) != 1 &&
        pm_region__same_point(foot, b) != 1) {
        return 1;
    }
    return -1;
}

int pm_region__segment_crossing(const double* a, const double* b, const double* c, const double* d, double* x)
{
    const double e[2] = {b[0] - a[0], b[1] - a[1]};
    const double f[2] = {d[0] - c[0], d[1] - c[1]};
    // Solves a + s * e = c + r * f. For (0, 0)-(4, 4) against (0, 4)-(4, 0) the determinant is 32,
    // s and r are both 0.5 and x is (2, 2).
    const double det = -e[0] * f[1] + e[1] * f[0];
    // Parallel segments give no crossing, even when they overlap. The insertion handles overlaps
    // through the searches for vertices on a segment.
    if (std::fabs(det) <= kNumVanishing)
        return -1;
    const double g[2] = {c[0] - a[0], c[1] - a[1]};
    const double s = (-f[1] * g[0] + f[0] * g[1]) / det;
    const double r = (e[0] * g[1] - e[1] * g[0]) / det;
    // Touching at an end counts as crossing, which is why the edge searches skip edges that share
    // a vertex with the segment.
    if (s < 0.0 || s > 1.0 || r < 0.0 || r > 1.0)
        return -1;
    x[0] = a[0] + s * e[0];
    x[1] = a[1] + s * e[1];
    return 1;
}

double pm_region__turn_angle(const double* a, const double* b, const double* c, const double* d)
{
    const double u[2] = {b[0] - a[0], b[1] - a[1]};
    const double v[2] = {d[0] - c[0], d[1] - c[1]};
    const double angle = pm_vector2__angle_between(u, v);
    // Moves negative angles up by a full turn, so that `neighbours` can order edges by size: -90
    // degrees becomes 270.
    return angle < 0.0 ? angle + 2.0 * 3.141592653589793 : angle;
}

Vertex2d* pm_region__find_vertex(Body2d* r, const double* p)
{
    for (Vertex2d* v = pm_region__first_vertex(r); v != nullptr; v = pm_region__next(v)) {
        if (pm_region__same_point(v->uw, p) == 1)
            return v;
    }
    return nullptr;
}

// Gives the first match in list order. The foot has a meaning only when an edge is returned, since
// failed tries may write it too.
Edge2d* pm_region__find_edge_at_point(Body2d* r, const double* p, double* foot)
{
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        if (boxApart(e, p, p))
            continue;
        if (pm_region__point_on_segment(e->start->uw, e->end->uw, p, foot) == 1)
            return e;
    }
    return nullptr;
}

Edge2d* pm_region__find_edge_crossing_from_vertex(Body2d* r, Vertex2d* v, const double* p, double* x)
{
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        if (e->start == v || e->end == v || boxApart(e, v->uw, p))
            continue;
        if (pm_region__segment_crossing(v->uw, p, e->start->uw, e->end->uw, x) == 1)
            return e;
    }
    return nullptr;
}

Edge2d* pm_region__find_edge_crossing_between(Body2d* r, Vertex2d* a, Vertex2d* b, double* x)
{
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        // Edges that share an end with a-b would be reported at that shared vertex.
        if (e->start == a || e->end == a || e->start == b || e->end == b)
            continue;
        if (boxApart(e, a->uw, b->uw))
            continue;
        if (pm_region__segment_crossing(a->uw, b->uw, e->start->uw, e->end->uw, x) == 1)
            return e;
    }
    return nullptr;
}

// Neither end of the segment is reported, as the point test leaves out both; `connectPoint` has
// looked for a vertex at the far end before it calls this.
Vertex2d* pm_region__find_vertex_on_segment_to(Body2d* r, Vertex2d* v, const double* p, double* foot)
{
    for (Vertex2d* w = pm_region__first_vertex(r); w != nullptr; w = pm_region__next(w)) {
        if (w == v)
            continue;
        if (pm_region__point_on_segment(v->uw, p, w->uw, foot) == 1)
            return w;
    }
    return nullptr;
}

Vertex2d* pm_region__find_vertex_between(Body2d* r, Vertex2d* a, Vertex2d* b, double* foot)
{
    for (Vertex2d* w = pm_region__first_vertex(r); w != nullptr; w = pm_region__next(w)) {
        if (w == a || w == b)
            continue;
        if (pm_region__point_on_segment(a->uw, b->uw, w->uw, foot) == 1)
            return w;
    }
    return nullptr;
}

Edge2d* pm_region__edge_around_vertex(Edge2d* e, Vertex2d* v)
{
    if (e == nullptr)
        return v->edge;
    Edge2d* n = v == e->start ? e->ccwStart : e->ccwEnd;
    // A null wing gives back e itself, so walking the ring of a vertex with a single edge ends
    // after one step.
    return n != nullptr ? n : e;
}

Edge2d* pm_region__edge_along_face(Edge2d* e, Loop2d* f)
{
    if (e == nullptr)
        return f->edge;
    // A missing wing comes back as null here, unlike in `pm_region__next_edge`. An edge with f on
    // both sides is read as its left side.
    return f == e->left ? e->cwEnd : e->cwStart;
}

// Takes the direction from the two vertices and not from a face, so it also works where one face
// is on both sides. At a dangling end B, an edge walked A to B is returned again with the ends B
// to A.
Edge2d* pm_region__next_edge(Edge2d* e, Vertex2d* from, Vertex2d* to, Vertex2d** nextFrom, Vertex2d** nextTo)
{
    Edge2d* n = from == e->start ? e->cwEnd : e->cwStart;
    if (n == nullptr)
        n = e;
    *nextFrom = to;
    *nextTo = otherEnd(n, to);
    return n;
}

int pm_region__insert_segment(Body2d* r, const double* p, const double* q)
{
    return insertSegment(r, p, q, 0);
}

int pm_region__connect_point(Body2d* r, Vertex2d* v, const double* q, int o)
{
    return connectPoint(r, v, q, o, 0);
}

int pm_region__connect_vertices(Body2d* r, Vertex2d* a, Vertex2d* b, int o)
{
    return connectVertices(r, a, b, o, 0);
}

// Does not look for crossings or for an edge that is already there, which the caller must rule
// out. With a == b it succeeds without an edge, so success alone does not mean that `*edge` is
// set.
int pm_region__link_edge(Body2d* r, Edge2d** edge, Loop2d** newFace, Loop2d* face, Vertex2d* a, Vertex2d* b)
{
    *edge = nullptr;
    *newFace = nullptr;
    if (a == b)
        return kRegionOk;
    Edge2d *ccwA, *cwA, *ccwB, *cwB;
    neighbours(a, b->uw, ccwA, cwA);
    neighbours(b, a->uw, ccwB, cwB);
    return linkEdge(r, face, a, b, ccwA, cwA, cwB, ccwB, edge, newFace);
}

int pm_region__link_edge_wings(Body2d* r, Edge2d** edge, Loop2d** newFace, Loop2d* face, Vertex2d* a, Vertex2d* b,
                               Edge2d* ccwA, Edge2d* cwA, Edge2d* cwB, Edge2d* ccwB)
{
    *edge = nullptr;
    *newFace = nullptr;
    // Equal wings across the two ends mean an edge already joins a and b.
    if (a == b || (ccwA != nullptr && ccwA == cwB) || (cwA != nullptr && cwA == ccwB))
        return kRegionOk;
    return linkEdge(r, face, a, b, ccwA, cwA, cwB, ccwB, edge, newFace);
}

int pm_region__delete_edge(Body2d* r, Edge2d* e)
{
    Vertex2d* s = e->start;
    Vertex2d* n = e->end;
    Loop2d* left = e->left;
    Loop2d* right = e->right;
    // Zero marks an area as not computed, and both faces change shape here.
    if (left != nullptr)
        left->area = 0.0;
    if (right != nullptr)
        right->area = 0.0;
    // The vertices and faces must stop naming e before it is freed. The ends get null when e was
    // their only edge.
    s->edge = e->ccwStart;
    n->edge = e->cwEnd;
    if (left != nullptr)
        left->edge = e->ccwStart != nullptr ? e->ccwStart : e->cwEnd;
    if (right != nullptr)
        right->edge = e->cwStart != nullptr ? e->cwStart : e->ccwEnd;
    auto mend = [](Vertex2d* v, Edge2d* ccw, Edge2d* cw) {
        if (ccw == nullptr || cw == nullptr)
            return;
        // One edge left at v is stored with null wings, not with wings to itself, and the other
        // functions rely on that form.
        if (ccw == cw) {
            cwWing(ccw, v) = nullptr;
            ccwWing(ccw, v) = nullptr;
        } else {
            cwWing(ccw, v) = cw;
            ccwWing(cw, v) = ccw;
        }
    };
    mend(s, e->ccwStart, e->cwStart);
    mend(n, e->ccwEnd, e->cwEnd);
    int status = kRegionOk;
    // Copies of the wings, needed after e is gone.
    Edge2d* cwEnd = e->cwEnd;
    Edge2d* cwStart = e->cwStart;
    Edge2d* ccwStart = e->ccwStart;
    pm_region__free_edge(r, e);
    // No edges at either end: the faces vanish with e. An edge dangling at one end matches none of
    // the three cases, since its face stays whole and was given another entry edge above.
    if (ccwStart == nullptr && cwEnd == nullptr) {
        pm_region__free_face(r, left);
        if (right != left)
            pm_region__free_face(r, right);
    } else if (left != right) {
        Edge2d* through = cwEnd != nullptr ? cwEnd : ccwStart;
        // The two faces merge. The walk spreads left over the joined boundary before right is
        // freed, so no edge on it keeps a pointer to the freed face.
        if (left != nullptr && pm_region__assign_face(r, through, left) == nullptr)
            status = kRegionWalkLimit;
        pm_region__free_face(r, right);
    } else if (cwEnd != nullptr && cwStart != nullptr) {
        // A bridge: its removal splits the boundary into two cycles.
        if (pm_region__assign_face(r, cwEnd, left) == nullptr)
            status = kRegionWalkLimit;
        Loop2d* other = pm_region__new_face(r);
        if (other == nullptr)
            return kRegionNoMemory;
        // The side has to be set before the walk, because `pm_region__assign_face` finds its
        // direction by comparing the face with the left side of the edge.
        if (cwStart->start == s) {
            cwStart->left = other;
        } else {
            cwStart->right = other;
        }
        if (pm_region__assign_face(r, cwStart, other) == nullptr)
            status = kRegionWalkLimit;
    }
    return status;
}

// The edge goes first, since deleting it still writes to v. No other edge may end at v, or it
// would point to a freed vertex.
int pm_region__delete_edge_and_vertex(Body2d* r, Edge2d* e, Vertex2d* v)
{
    const int status = pm_region__delete_edge(r, e);
    pm_region__free_vertex(r, v);
    return status;
}

// Walks the boundary on the side of e that already names f, writes f on that side of each edge
// passed, and returns the starting vertex. Null means the walk did not close within the limit,
// with some sides already relabelled.
Vertex2d* pm_region__assign_face(Body2d* r, Edge2d* e, Loop2d* f)
{
    f->edge = e;
    const bool startForward = f == e->left;
    Vertex2d* from = startForward ? e->start : e->end;
    Vertex2d* begin = from;
    Edge2d* cur = e;
    bool forward = startForward;
    const int limit = walkLimit(r);
    for (int step = 0; step < limit; ++step) {
        if (forward) {
            cur->left = f;
        } else {
            cur->right = f;
        }
        Vertex2d* reached = forward ? cur->end : cur->start;
        Edge2d* next = reached == cur->end ? cur->cwEnd : cur->cwStart;
        if (next == nullptr)
            next = cur; // a dangling end: turn back along the edge
        // When the walk turns back at a dangling end, the vertex reached is not the start of the
        // next step in the old direction, so the sense flips.
        forward = next->start == reached;
        cur = next;
        // The edge alone is not enough, as one with f on both sides is passed twice. A lone edge
        // gets its left side in the first step and its right side in the second, and only then
        // does the walk close.
        if (cur == e && forward == startForward)
            return begin;
    }
    return nullptr;
}

double pm_region__compute_face_area(Body2d* r, Loop2d* f)
{
    if (f == nullptr || f->edge == nullptr)
        return 0.0;
    Edge2d* e = f->edge;
    Vertex2d* from = f == e->left ? e->start : e->end;
    Vertex2d* to = otherEnd(e, from);
    // Measuring from a boundary point keeps the products small for faces far from the origin.
    const double* p0 = from->uw;
    Edge2d* cur = e;
    Vertex2d* curFrom = from;
    Vertex2d* curTo = to;
    double sum = 0.0;
    const int limit = walkLimit(r);
    for (int step = 0; step < limit; ++step) {
        const double* a = curFrom->uw;
        const double* b = curTo->uw;
        // Twice the signed area of the triangle from p0. A 2 x 3 rectangle walked counterclockwise
        // from its corner sums 0 + 6 + 6 + 0 and gives 6; clockwise gives -6. An edge passed in
        // both directions cancels out.
        sum += (a[0] - p0[0]) * (b[1] - p0[1]) - (a[1] - p0[1]) * (b[0] - p0[0]);
        Vertex2d *nf, *nt;
        cur = pm_region__next_edge(cur, curFrom, curTo, &nf, &nt);
        curFrom = nf;
        curTo = nt;
        if (cur == e && curFrom == from)
            break;
    }
    return sum / 2.0;
}

double pm_region__face_area(Body2d* r, Loop2d* f)
{
    if (f == nullptr)
        return 0.0;
    // A face whose area really is zero is computed again on each call.
    if (f->area == 0.0)
        f->area = pm_region__compute_face_area(r, f); // EXACT: not cached
    return f->area;
}

// Removes edges with the same face on both sides, so that only edges between two different faces
// remain. A dangling chain disappears edge by edge from its free end or its middle, and each round
// deletes one edge, which ends the loop.
int pm_region__prune_edges(Body2d* r)
{
    int status = kRegionOk;
    for (;;) {
        // Starts again from the front each time, because a deletion frees e and can change the
        // faces of other edges.
        Edge2d* e = pm_region__first_edge(r);
        while (e != nullptr && e->left != e->right)
            e = pm_region__next(e);
        if (e == nullptr)
            return status;
        auto alone = [e](Edge2d* a, Edge2d* b) { return (a == nullptr || a == e) && (b == nullptr || b == e); };
        Vertex2d* s = e->start;
        Vertex2d* n = e->end;
        int step = kRegionOk;
        // The edge stands alone, so both its vertices would be left without edges and go too.
        if (e->ccwStart == nullptr && e->cwStart == nullptr && e->cwEnd == nullptr && e->ccwEnd == nullptr) {
            step = pm_region__delete_edge(r, e);
            pm_region__free_vertex(r, s);
            pm_region__free_vertex(r, n);
        } else if (alone(e->ccwStart, e->cwStart)) {
            step = pm_region__delete_edge_and_vertex(r, e, s);
        } else if (alone(e->cwEnd, e->ccwEnd)) {
            step = pm_region__delete_edge_and_vertex(r, e, n);
        } else {
            // Both ends have other edges, so e is a bridge and its vertices stay.
            step = pm_region__delete_edge(r, e);
        }
        // A failure is remembered but does not stop the pruning; the last one is returned.
        if (step != kRegionOk)
            status = step;
    }
}

// Marks the faces that some edge names, then frees the unmarked ones. Outer faces are marked from
// the start and stay even without edges. The former `flag` of each face is overwritten.
void pm_region__drop_unused_faces(Body2d* r)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        f->flag = f->kind == kOuterFaceKind ? 1 : 0;
    }
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        if (e->left != nullptr)
            e->left->flag = 1;
        if (e->right != nullptr)
            e->right->flag = 1;
    }
    Loop2d* f = pm_region__first_face_of(r);
    while (f != nullptr) {
        // Read before the face may be freed.
        Loop2d* next = pm_region__next(f);
        if (f->flag == 0)
            pm_region__free_face(r, f);
        f = next;
    }
}
