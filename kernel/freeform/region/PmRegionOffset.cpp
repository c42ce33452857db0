// Face offsets with rounded corners and nested offset rings.
#include "kernel/freeform/region/PmRegionOffset.h"

#include "kernel/evalcore/PmVector.h"
#include "kernel/freeform/region/PmRegionClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// Crossings of offset segments are found at this tolerance.
constexpr double kCrossingSlack = 1e-6;
// Model units (mm): kept offset edges may lie this much closer to the source than the
// distance, the rounding of the offset construction; the 0.001 mm a machine resolves, so an
// edge is dropped only where it truly comes nearer than the distance.
constexpr double kKeepSlack = 0.001;
// Model units (mm): chords of rounded ring corners deviate at most this from the true arc; the
// 0.001 mm a machine resolves, so the chords cut as the arc would.
constexpr double kRingChordDeviation = 0.001;

// The order of the ends counts: a to b follows the walk of the source boundary, and
// insertTrimmedRing measures a trimmed piece against this direction.
struct Segment {
    double a[2], b[2];
};

// The boundary of f walked with f on the left, as its vertices' points in order.
std::vector<const double*> boundaryOf(Body2d* r, Loop2d* f)
{
    // The entries point at the coordinates held by the region's vertices and are not copies, so
    // the list is good only as long as those vertices exist and stay where they are.
    std::vector<const double*> pts;
    for (Vertex2d* v : pm_region__boundary_vertices(r, f))
        pts.push_back(v->uw);
    return pts;
}

bool boxesMeet(const double* a, const double* b, const double* c, const double* d, double slack)
{
    // Boxes that merely touch, or lie no more than slack apart on an axis, still count as meeting.
    // The test only saves work, so it must never reject a pair the exact crossing test would
    // accept.
    return std::min(a[0], b[0]) - slack <= std::max(c[0], d[0]) &&
           std::min(c[0], d[0]) - slack <= std::max(a[0], b[0]) &&
           std::min(a[1], b[1]) - slack <= std::max(c[1], d[1]) && std::min(c[1], d[1]) - slack <= std::max(a[1], b[1]);
}

// Inserts the closed chain of segments, each trimmed where it crosses its neighbours; a
// trimmed piece that runs against its segment is dropped.
void insertTrimmedRing(Body2d* target, const std::vector<Segment>& ring)
{
    const size_t n = ring.size();
    // A lone segment would be its own neighbour in the loops below, so it goes in untrimmed.
    if (n == 1) {
        (void)pm_region__insert_segment(target, ring[0].a, ring[0].b);
        return;
    }
    std::vector<char> cut(n, 0);
    std::vector<std::array<double, 2>> at(n);
    for (size_t i = 0; i < n; ++i) {
        const Segment& s = ring[i];
        const Segment& t = ring[(i + 1) % n];
        double x[2];
        // Entry i holds the crossing of segment i with its successor, so one value serves as the
        // end of i and as the start of i + 1. All crossings are taken from the untrimmed segments
        // before any is inserted.
        if (pm_region__segment_crossing(s.a, s.b, t.a, t.b, x) == 1) {
            cut[i] = 1;
            at[i] = {x[0], x[1]};
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Segment& s = ring[i];
        const size_t before = (i + n - 1) % n;
        // Without a crossing at an end, the piece keeps the segment's own end point there.
        double p[2] = {s.a[0], s.a[1]}, q[2] = {s.b[0], s.b[1]};
        if (cut[before] != 0)
            p[0] = at[before][0], p[1] = at[before][1];
        if (cut[i] != 0)
            q[0] = at[i][0], q[1] = at[i][1];
        if (cut[before] != 0 && cut[i] != 0) {
            // A negative product means the two cuts have passed each other, so the edge has been
            // used up by the offset. For a square of side 2 with d = 1.5, the bottom segment runs
            // from x = 0 to x = 2 but is cut at 1.5 and then at 0.5, giving -1 * 2 = -2, and the
            // piece is dropped. With a cut at one end only, there is nothing to compare.
            const double along = (q[0] - p[0]) * (s.b[0] - s.a[0]) + (q[1] - p[1]) * (s.b[1] - s.a[1]);
            if (along < 0.0)
                continue;
        }
        (void)pm_region__insert_segment(target, p, q);
    }
}

void addOuterFace(Body2d* target)
{
    // The new face gets its kind but no edge here. If no face can be made, target simply stays
    // without one.
    Loop2d* outer = pm_region__new_face(target);
    if (outer != nullptr)
        outer->kind = kOuterFaceKind;
}

} // namespace

double& pm_region__offset_step_degrees()
{
    // Callers set the value through the returned reference, and it is shared by the whole process:
    // a change stays in force for later offsets until somebody assigns again.
    static double degrees = 5.0;
    return degrees;
}

double& pm_region__offset_step_scale()
{
    static double scale = 1.0;
    return scale;
}

int pm_region__find_crossing_segment(Body2d* r, const double* p, const double* q, double* x)
{
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        const double* a = e->start->uw;
        const double* b = e->end->uw;
        // The box test skips most of the exact crossing tests. The edge reported is the first in
        // the region's list order, not the one crossed nearest to p.
        if (!boxesMeet(a, b, p, q, kCrossingSlack))
            continue;
        if (pm_region__segment_crossing(a, b, p, q, x) == 1)
            return 1;
    }
    return -1;
}

Edge2d* pm_region__nearest_edge(Body2d* r, const double* p, double* foot)
{
    Edge2d* best = nullptr;
    double bestDist = 0.0;
    for (Edge2d* e = pm_region__first_edge(r); e != nullptr; e = pm_region__next(e)) {
        const double* a = e->start->uw;
        const double* b = e->end->uw;
        const double d[2] = {b[0] - a[0], b[1] - a[1]};
        const double len2 = d[0] * d[0] + d[1] * d[1];
        // Parameter of the perpendicular foot along a-b; an edge of zero length uses its start.
        // With a = (0, 0), b = (4, 0) and p = (6, 3), t is 1.5, is clamped to 1, and the foot
        // becomes (4, 0) at distance 3.61.
        double t = len2 > 0.0 ? ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1]) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double f[2] = {a[0] + t * d[0], a[1] + t * d[1]};
        const double dist = std::hypot(f[0] - p[0], f[1] - p[1]);
        // foot is written only together with a new best edge, so a region without edges leaves it
        // untouched.
        if (best == nullptr || dist < bestDist) {
            best = e;
            bestDist = dist;
            foot[0] = f[0];
            foot[1] = f[1];
        }
    }
    return best;
}

void pm_region__drop_tiny_faces(Body2d* r)
{
    const double tol = pm_region__tolerance();
    bool again = true;
    // One edge goes per pass, and the bound, taken from the edge count at entry, ends the loop
    // even if faces keep turning up below the tolerance.
    int guard = 4 * r->edgeCount + 8;
    while (again && guard-- > 0) {
        again = false;
        for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
            if (f->kind == kOuterFaceKind || f->edge == nullptr)
                continue;
            f->area = 0.0;
            if (std::fabs(pm_region__face_area(r, f)) < tol) {
                (void)pm_region__delete_edge(r, f->edge);
                // Deleting an edge changes the faces being walked, so the walk is left at once and
                // begun again from the first face.
                again = true;
                break;
            }
        }
    }
}

void pm_region__free_tree(Body2d* r)
{
    if (r == nullptr)
        return;
    // Both links are read before r itself is freed. Nothing outside is updated: a parent or
    // earlier sibling that names r must be unlinked by the caller, and later siblings of r are
    // freed along with it.
    pm_region__free_tree(r->child);
    pm_region__free_tree(r->nextSibling);
    pm_region__free(r);
}

int pm_region__chain_overlaps_main_face(Body2d* rA, Body2d* rB, Loop2d* f)
{
    // With no marked top-level face in rA, main stays null; the vertex test is then skipped and
    // only edge crossings can give 1.
    Loop2d* main = nullptr;
    for (Loop2d* g = pm_region__first_face_of(rA); g != nullptr; g = pm_region__next(g)) {
        if (g->holePrev == nullptr && g->mark == 1) {
            main = g;
            break;
        }
    }
    for (Loop2d* g = f; g != nullptr; g = g->holeNext) {
        if (g->kind == kOuterFaceKind)
            continue;
        const std::vector<const double*> pts = boundaryOf(rB, g);
        for (size_t i = 0; i < pts.size(); ++i) {
            // A vertex on the boundary of main gives 0, which counts as overlap just as 1 does.
            if (main != nullptr && pm_region__point_in_face(rA, main, pts[i], 0.0) != -1)
                return 1;
            double x[2];
            if (pm_region__find_crossing_segment(rA, pts[i], pts[(i + 1) % pts.size()], x) == 1) {
                return 1;
            }
        }
    }
    return -1;
}

void pm_region__offset_boundary(Body2d* r, Loop2d* f, double d, Body2d* target)
{
    if (f->kind == kOuterFaceKind) {
        addOuterFace(target);
        return;
    }
    const std::vector<const double*> pts = boundaryOf(r, f);
    const size_t n = pts.size();
    // Fewer than two vertices give no edge to move, and target is left as it was.
    if (n < 2)
        return;
    // Per vertex: where the incoming offset edge ends, where the outgoing one starts, and the
    // chords of a rounded corner between them.
    std::vector<std::array<double, 2>> in(n), out(n);
    std::vector<std::vector<Segment>> chords(n);
    for (size_t i = 0; i < n; ++i) {
        const double* prev = pts[(i + n - 1) % n];
        const double* v = pts[i];
        const double* next = pts[(i + 1) % n];
        double t1[2] = {v[0] - prev[0], v[1] - prev[1]}, t2[2] = {next[0] - v[0], next[1] - v[1]};
        const double l1 = std::hypot(t1[0], t1[1]), l2 = std::hypot(t2[0], t2[1]);
        // A zero-length edge keeps a zero direction instead of being divided by zero.
        if (l1 > 0.0)
            t1[0] /= l1, t1[1] /= l1;
        if (l2 > 0.0)
            t2[0] /= l2, t2[1] /= l2;
        const double n1[2] = {-t1[1], t1[0]}, n2[2] = {-t2[1], t2[0]};
        const double turn = pm_vector2__angle_between(t1, t2);
        // The corner turns toward the offset side, or does not turn, so the moved edges meet or
        // overlap and insertTrimmedRing cuts them back. Each end is the vertex moved by d along
        // the left normal of its own edge.
        if (turn * d >= 0.0) {
            in[i] = {v[0] + d * n1[0], v[1] + d * n1[1]};
            out[i] = {v[0] + d * n2[0], v[1] + d * n2[1]};
            continue;
        }
        const double degrees = std::fabs(turn) * 180.0 / kPi;
        // The corner gets the larger of two counts, rounded down. The first term exceeds 1 here
        // because turn * d is negative, so count is at least 1. With turn = -1 rad, d = 2, scale 1
        // and a step of 5 degrees, the terms are 3 and 11.46, which gives 11.
        const int count = static_cast<int>(
            std::max(1.0 - turn * d / pm_region__offset_step_scale(), degrees / pm_region__offset_step_degrees()));
        const double h = turn / count / 2.0;
        // Corner points stand slightly outside the circle of radius d so that the chords between
        // them touch it. For 11 steps of a 1 rad turn, h is 0.045 rad in size and a reach of 2 /
        // cos(h) is about 2.002.
        const double reach = d / std::cos(h);
        std::vector<std::array<double, 2>> corner(count);
        for (int k = 0; k < count; ++k) {
            // Points sit in the middle of their steps. The first is therefore h away from n1, and
            // reach * cos(h) = d puts it exactly on the moved incoming edge; the last lies
            // likewise on the outgoing one. A count of 1 gives a plain mitre.
            const double a = turn * k / count + h;
            const double c = std::cos(a), s = std::sin(a);
            corner[k] = {v[0] + reach * (n1[0] * c - n1[1] * s), v[1] + reach * (n1[0] * s + n1[1] * c)};
        }
        in[i] = corner.front();
        out[i] = corner.back();
        for (int k = 0; k + 1 < count; ++k) {
            chords[i].push_back({{corner[k][0], corner[k][1]}, {corner[k + 1][0], corner[k + 1][1]}});
        }
    }
    std::vector<Segment> ring;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // The moved edge from vertex i to j is followed by the chords round j, so each segment
        // starts where its predecessor ends or crosses it. insertTrimmedRing relies on this order,
        // as it looks at direct neighbours only.
        ring.push_back({{out[i][0], out[i][1]}, {in[j][0], in[j][1]}});
        ring.insert(ring.end(), chords[j].begin(), chords[j].end());
    }
    insertTrimmedRing(target, ring);
}

void pm_region__offset_face(Body2d* r, Loop2d* f, double d, Body2d* target)
{
    Body2d* scratch = pm_region__create();
    if (scratch == nullptr)
        return;
    // The loops of the chain all go into one scratch region first, because an outline and a hole
    // may grow into each other and their edges have to be sorted out together.
    for (Loop2d* g = f; g != nullptr; g = g->holeNext) {
        if (g->kind == kOuterFaceKind) {
            addOuterFace(target);
            continue;
        }
        pm_region__offset_boundary(r, g, d, scratch);
    }
    (void)pm_region__prune_edges(scratch);
    for (Edge2d* e = pm_region__first_edge(scratch); e != nullptr; e = pm_region__next(e)) {
        const double* a = e->start->uw;
        const double* b = e->end->uw;
        double x[2];
        // An edge that crosses the source boundary has left the material on one side of it, so it
        // cannot bound the offset face.
        if (pm_region__find_crossing_segment(r, a, b, x) == 1)
            continue;
        const double mid[2] = {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0};
        double foot[2];
        Edge2d* near = pm_region__nearest_edge(r, mid, foot);
        // The midpoint stands for the whole edge. With d = 5 an edge whose midpoint is 4.9995 from
        // the source stays, and one at 4.998 goes.
        if (near != nullptr && std::hypot(foot[0] - mid[0], foot[1] - mid[1]) < d - kKeepSlack)
            continue;
        (void)pm_region__insert_segment(target, a, b);
    }
    (void)pm_region__prune_edges(target);
    pm_region__drop_unused_faces(target);
    // Removing tiny faces deletes edges, so pruning and the dropping of unused faces are repeated
    // afterwards, before the holes are nested.
    pm_region__drop_tiny_faces(target);
    (void)pm_region__prune_edges(target);
    pm_region__drop_unused_faces(target);
    pm_region__nest_holes(target);
    for (Loop2d* g = pm_region__first_face_of(target); g != nullptr; g = pm_region__next(g)) {
        if (g->kind == kOuterFaceKind) {
            g->mark = 1;
            continue;
        }
        g->mark = 0;
        if (!(pm_region__face_area(target, g) > 0.0))
            continue;
        // Positive faces also arise inside the moved hole outlines, and they are not material. A
        // vertex of each source hole tells them apart; the holes must be nested by now because the
        // point test takes the hole chain into account.
        bool holesOut = true;
        for (Loop2d* h = f->holeNext; h != nullptr; h = h->holeNext) {
            if (h->edge == nullptr)
                continue;
            const int side = pm_region__point_in_face(target, g, h->edge->start->uw, 0.0);
            // When the material shrinks, a source hole must lie outside the new face; when it
            // grows, the old hole outline must have been swallowed by it. A vertex on the boundary
            // fails in both cases.
            if (d > 0.0 ? side != -1 : side != 1)
                holesOut = false;
        }
        g->mark = holesOut ? 1 : 0;
    }
    pm_region__free(scratch);
}

void pm_region__offset_marked(Body2d* r, double d, Body2d* target)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        // Holes are reached through the chain of their top-level face, so only heads of chains are
        // offset here.
        if (f->holePrev == nullptr && f->mark == 1 && pm_region__face_area(r, f) > 0.0) {
            pm_region__offset_face(r, f, d, target);
        }
    }
}

namespace {

Loop2d* firstMarkedTop(Body2d* r)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1)
            return f;
    }
    return nullptr;
}

// A new region with the edges of f and its hole chain, nested and with its main face marked.
Body2d* copyFaceChain(Body2d* src, Loop2d* f)
{
    Body2d* dst = pm_region__create();
    if (dst == nullptr)
        return nullptr;
    for (Edge2d* e = pm_region__first_edge(src); e != nullptr; e = pm_region__next(e)) {
        bool onChain = false;
        for (Loop2d* g = f; g != nullptr && !onChain; g = g->holeNext) {
            // An edge between two loops of the chain matches twice but is inserted once, since the
            // walk goes over edges and not over loops.
            onChain = e->left == g || e->right == g;
        }
        if (onChain)
            (void)pm_region__insert_segment(dst, e->start->uw, e->end->uw);
    }
    (void)pm_region__prune_edges(dst);
    pm_region__drop_unused_faces(dst);
    pm_region__nest_holes(dst);
    (void)pm_region__first_face(dst);
    return dst;
}

} // namespace

int pm_region__offset_rings(Body2d* r, double d, double x, Body2d* other)
{
    const double a = std::fabs(d);
    // Corner points lie a / cos(h) from the vertex, which exceeds a by at most the deviation while
    // h stays within this angle; for a = 5 it is 1.146 degrees. The chord count is rounded down,
    // so a step may reach nearly twice the value, but h is half a step and keeps within it.
    pm_region__offset_step_degrees() = std::acos(a / (a + kRingChordDeviation)) * 180.0 / kPi;
    Loop2d* face = firstMarkedTop(r);
    if (face == nullptr)
        return 0;
    // Only the first level is tested against other; the recursive calls pass null.
    if (other != nullptr && pm_region__chain_overlaps_main_face(other, r, face) == -1)
        return -1;
    Body2d* q = pm_region__create();
    if (q == nullptr)
        return 0;
    pm_region__offset_face(r, face, d, q);
    std::vector<Loop2d*> marked;
    for (Loop2d* f = pm_region__first_face_of(q); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1)
            marked.push_back(f);
    }
    if (marked.empty()) {
        pm_region__free(q);
        return 0;
    }
    if (marked.size() == 1) {
        // A lone outer face has no boundary left to move, so the recursion ends here.
        if (marked[0]->kind == kOuterFaceKind) {
            pm_region__free(q);
            return 0;
        }
        // q is slid in between r and its former child and now belongs to the tree, so it is not
        // freed here. The next ring is made from q, one more d inward or outward.
        q->child = r->child;
        if (q->child != nullptr)
            q->child->parent = q;
        r->child = q;
        q->parent = r;
        return pm_region__offset_rings(q, d, x, nullptr);
    }
    Body2d* last = nullptr;
    std::vector<Body2d*> parts;
    // The material has split: each marked face becomes a region of its own and a sibling of the
    // others, so that each can go on shrinking or splitting by itself.
    for (Loop2d* f : marked) {
        Body2d* part = copyFaceChain(q, f);
        if (part == nullptr)
            continue;
        parts.push_back(part);
        part->parent = r;
        if (last == nullptr) {
            // The first part goes in front of r's former children, and later parts are put behind
            // the previous one, so the parts keep the order of marked and the former children
            // follow them.
            part->nextSibling = r->child;
            if (r->child != nullptr)
                r->child->prevSibling = part;
            r->child = part;
        } else {
            part->nextSibling = last->nextSibling;
            if (last->nextSibling != nullptr)
                last->nextSibling->prevSibling = part;
            last->nextSibling = part;
            part->prevSibling = last;
        }
        last = part;
    }
    // The parts hold their own edges, inserted by coordinates, so q can go once the last copy is
    // made; marked points into q and must not be used after this.
    pm_region__free(q);
    for (Body2d* c : parts)
        (void)pm_region__offset_rings(c, d, x, nullptr);
    return 0;
}
