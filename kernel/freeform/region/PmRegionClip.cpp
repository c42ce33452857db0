// Region cleaning, hole nesting, point inclusion and cell clipping.
#include "kernel/freeform/region/PmRegionClip.h"

#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>

namespace {

/// Radians: a vertex whose two edges turn by less than this is on a straight line and can be
/// dropped (the parallel tolerance, 0.00006 degrees: a real corner is always wider, a line
/// drawn through rounded points never turns more).
constexpr double kCollinearRad = 1e-6;
constexpr double kPi = 3.141592653589793;

// v must be one of e's two ends; for a vertex that is neither, the start comes back without any
// sign of the error.
Vertex2d* otherEnd(const Edge2d* e, const Vertex2d* v)
{
    return e->start == v ? e->end : e->start;
}

// Steps round v from its own edge until that edge comes up again. The cap of 1 << 20 ends the
// count on a ring that does not lead back to the first edge.
int degree(Vertex2d* v)
{
    if (v->edge == nullptr)
        return 0;
    int n = 0;
    Edge2d* e = v->edge;
    do {
        ++n;
        e = pm_region__edge_around_vertex(e, v);
    } while (e != v->edge && n < 1 << 20);
    return n;
}

// Calls fn(edge, from, to) for each edge of f's boundary walk; false when the walk did not
// close within the graph's size.
template <class Fn> bool walkFace(Body2d* r, Loop2d* f, Fn fn)
{
    Edge2d* e = f->edge;
    if (e == nullptr)
        return true;
    // The walk runs with f on its left, so an edge that has f on its right is taken from end to
    // start.
    Vertex2d* from = f == e->left ? e->start : e->end;
    Vertex2d* to = otherEnd(e, from);
    Edge2d* cur = e;
    Vertex2d* a = from;
    Vertex2d* b = to;
    const int limit = 4 * r->edgeCount + 8;
    for (int step = 0; step < limit; ++step) {
        // A callback that returns false ends the walk early, and this still counts as success;
        // callers keep the reason in a captured variable.
        if (!fn(cur, a, b))
            return true;
        Vertex2d *na, *nb;
        cur = pm_region__next_edge(cur, a, b, &na, &nb);
        a = na;
        b = nb;
        // Edge and direction must both match: an edge with f on both sides is met once from each
        // end, and testing the edge alone would stop at the second side, before the walk is
        // complete.
        if (cur == e && a == from)
            return true;
    }
    return false;
}

double signedAngle(const double* a, const double* b)
{
    return pm_vector2__angle_between(a, b);
}

} // namespace

// Stretches keep over drop through their shared vertex v, then frees drop and v. keep retains its
// direction and its faces, so v must join just these two edges, which the caller checks with
// degree. Edges without a common vertex are left alone.
void pm_region__merge_edges(Body2d* r, Edge2d* keep, Edge2d* drop)
{
    Vertex2d* v = nullptr;
    if (keep->start == drop->start || keep->start == drop->end) {
        v = keep->start;
    } else if (keep->end == drop->start || keep->end == drop->end) {
        v = keep->end;
    }
    if (v == nullptr)
        return;
    Vertex2d* f = otherEnd(drop, v);
    Edge2d* ccwAtF = f == drop->start ? drop->ccwStart : drop->ccwEnd;
    Edge2d* cwAtF = f == drop->start ? drop->cwStart : drop->cwEnd;
    if (v == keep->end) {
        keep->end = f;
        keep->ccwEnd = ccwAtF;
        keep->cwEnd = cwAtF;
    } else {
        keep->start = f;
        keep->ccwStart = ccwAtF;
        keep->cwStart = cwAtF;
    }
    // The neighbours of drop round f still name it in their wings. Only wings at f may change: the
    // first two slots belong to an edge's start, the last two to its end.
    for (Edge2d* n : {ccwAtF, cwAtF}) {
        if (n == nullptr)
            continue;
        Edge2d** wings[4] = {&n->ccwStart, &n->cwStart, &n->cwEnd, &n->ccwEnd};
        for (int i = 0; i < 4; ++i) {
            const bool atF = i < 2 ? n->start == f : n->end == f;
            if (atF && *wings[i] == drop)
                *wings[i] = keep;
        }
    }
    // The faces and the far vertex may hold drop as their one entry edge, which would dangle once
    // it is freed.
    if (drop->left != nullptr)
        drop->left->edge = keep;
    if (drop->right != nullptr)
        drop->right->edge = keep;
    f->edge = keep;
    pm_region__free_edge(r, drop);
    pm_region__free_vertex(r, v);
}

// Walks the boundary with ab as the current edge and bc as the next. After a merge ab stays put
// and is tried against the following edge, so corners 0 and 3 with points 1 and 2 on the line
// between them end up joined by one edge.
void pm_region__merge_face_collinear(Body2d* r, Loop2d* f)
{
    Edge2d* ab = f->edge;
    if (ab == nullptr)
        return;
    Vertex2d* a = f == ab->left ? ab->start : ab->end;
    Vertex2d* b = otherEnd(ab, a);
    Vertex2d* first = a;
    Vertex2d* second = b;
    Vertex2d *nb, *c;
    Edge2d* bc = pm_region__next_edge(ab, a, b, &nb, &c);
    const int limit = 4 * r->edgeCount + 8;
    for (int step = 0; step < limit; ++step) {
        double ca[2] = {c->uw[0] - a->uw[0], c->uw[1] - a->uw[1]};
        double ba[2] = {b->uw[0] - a->uw[0], b->uw[1] - a->uw[1]};
        // The angle is taken at a, between the directions to c and to b: with a (0,0), b (1,0) and
        // c (2,0) it is 0 and b goes; with c (1,1) it is pi/4 and b stays. Degree 2 protects a
        // vertex that other edges need, and c != a keeps a loop of two edges from shrinking to an
        // edge from a to itself.
        if (std::fabs(signedAngle(ca, ba)) < kCollinearRad && degree(b) == 2 && ab != bc && c != a) {
            pm_region__merge_edges(r, ab, bc);
            // first and second tell where the walk ends. If the vertex just freed was one of them,
            // the mark moves to an end of the joined edge; otherwise the closing test could not
            // match.
            if (b == first)
                first = a;
            if (b == second)
                second = c;
            b = c;
            bc = pm_region__next_edge(ab, a, b, &nb, &c);
            continue;
        }
        if (ab == bc)
            return;
        a = b;
        ab = bc;
        b = c;
        bc = pm_region__next_edge(ab, a, b, &nb, &c);
        if (a == first && b == second)
            return;
    }
}

void pm_region__merge_collinear_edges(Body2d* r)
{
    // Merging frees edges and vertices but no faces, so the face list can be followed meanwhile.
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        pm_region__merge_face_collinear(r, f);
    }
}

// Chains loops of negative area to the smallest face found to contain them. holeNext leads from a
// face through its holes, holePrev leads back, and a holePrev that is not null is what marks a
// loop as a hole. Old chains are cleared first, so the nesting can be redone.
void pm_region__nest_holes(Body2d* r)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        f->holePrev = f->holeNext = nullptr;
    }
    for (Loop2d* h = pm_region__first_face_of(r); h != nullptr; h = pm_region__next(h)) {
        if (h->holePrev != nullptr || h->kind != kFaceKind || h->edge == nullptr)
            continue;
        const double a = pm_region__face_area(r, h);
        if (!(a < 0.0))
            continue;
        // One vertex can stand for the loop because segments are split where they cross, so loops
        // do not cut through each other.
        const double* p = h->edge->start->uw;
        Loop2d* choice = nullptr;
        for (Loop2d* c = pm_region__first_face_of(r); c != nullptr; c = pm_region__next(c)) {
            if (c == h || c->holePrev != nullptr)
                continue;
            const bool outer = c->kind == kOuterFaceKind;
            const double b = outer ? 0.0 : pm_region__face_area(r, c);
            // A container must be larger than the hole: for a hole of area -4 a face of 3 is
            // passed over, and between faces of 100 and 9 the 9 is chosen. An outer face skips
            // this test and gives way to any ordinary container.
            if (!outer && !(b > -a))
                continue;
            // A face that meets h along an edge is its neighbour, not its container.
            bool shares = false;
            walkFace(r, h, [&](Edge2d* e, Vertex2d*, Vertex2d*) {
                shares = e->left == c || e->right == c;
                return !shares;
            });
            if (shares)
                continue;
            // The test also counts the holes already chained to c, so a loop lying within one of
            // them is not given to c.
            if (pm_region__point_in_face(r, c, p, 0.0) != 1)
                continue;
            if (choice == nullptr || choice->kind == kOuterFaceKind ||
                (!outer && b < pm_region__face_area(r, choice))) {
                choice = c;
            }
        }
        if (choice != nullptr) {
            h->holeNext = choice->holeNext;
            h->holePrev = choice;
            if (choice->holeNext != nullptr)
                choice->holeNext->holePrev = h;
            choice->holeNext = h;
        }
    }
}

// Lists the start vertex of each step, so a vertex the boundary passes twice appears twice. A face
// without edge gives an empty list, and a walk that fails to close is not reported.
std::vector<Vertex2d*> pm_region__boundary_vertices(Body2d* r, Loop2d* f)
{
    std::vector<Vertex2d*> out;
    walkFace(r, f, [&](Edge2d*, Vertex2d* a, Vertex2d*) {
        out.push_back(a);
        return true;
    });
    return out;
}

// An outer face wins whatever its area; failing that, the largest positive area. Null when neither
// exists.
Loop2d* pm_region__main_face(Body2d* r)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (f->kind == kOuterFaceKind)
            return f;
    }
    Loop2d* best = nullptr;
    double bestArea = 0.0;
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        const double a = pm_region__face_area(r, f);
        if (a > 0.0 && (best == nullptr || a > bestArea)) {
            best = f;
            bestArea = a;
        }
    }
    return best;
}

// Resets the marks of all faces, so that the main face alone is marked afterwards, or none when
// there is no main face.
Loop2d* pm_region__first_face(Body2d* r)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f))
        f->mark = 0;
    Loop2d* main = pm_region__main_face(r);
    if (main != nullptr)
        main->mark = 1;
    return main;
}

// Adds up the angles under which p sees the boundary edges: about 0 when p is outside, a full turn
// of 2pi in size when the walk goes round it once. A closed walk gives multiples of 2pi, so pi is
// free to mean that p lies within x of the boundary.
double pm_region__boundary_winding(Body2d* r, Loop2d* f, const double* p, double x)
{
    double sum = 0.0;
    bool contact = false;
    walkFace(r, f, [&](Edge2d*, Vertex2d* from, Vertex2d* to) {
        const double* a = from->uw;
        const double* b = to->uw;
        // A cheap box test, widened by x, spares distant edges the distance computation.
        const bool near = std::fmin(a[0], b[0]) - x <= p[0] && p[0] <= std::fmax(a[0], b[0]) + x &&
                          std::fmin(a[1], b[1]) - x <= p[1] && p[1] <= std::fmax(a[1], b[1]) + x;
        if (near) {
            const double d[2] = {b[0] - a[0], b[1] - a[1]};
            const double len = std::hypot(d[0], d[1]);
            const double pa[2] = {p[0] - a[0], p[1] - a[1]};
            const double pb[2] = {p[0] - b[0], p[1] - b[1]};
            // Cross product over length: for d = (4, 0) and pa = (1, 0.5) it is 2 / 4 = 0.5. An
            // edge of zero length falls back to the distance from a.
            const double lineDistance =
                len > 0.0 ? std::fabs(d[0] * pa[1] - d[1] * pa[0]) / len : std::hypot(pa[0], pa[1]);
            const bool projects = pa[0] * d[0] + pa[1] * d[1] >= 0.0 && pb[0] * d[0] + pb[1] * d[1] <= 0.0;
            // Lets p touch an edge slightly beyond its end, where it no longer projects onto the
            // segment.
            const bool atEnd = std::hypot(pa[0], pa[1]) <= x || std::hypot(pb[0], pb[1]) <= x;
            if (lineDistance <= x && (projects || atEnd)) {
                contact = true;
                return false;
            }
        }
        const double u[2] = {a[0] - p[0], a[1] - p[1]};
        const double v[2] = {b[0] - p[0], b[1] - p[1]};
        sum += signedAngle(u, v);
        return true;
    });
    return contact ? kPi : sum;
}

// Returns 1 inside, 0 on the boundary or that of a hole, -1 outside. The turns of f and its
// chained holes are summed: in the face alone 2pi, in one of its holes 2pi - 2pi = 0. This needs
// the chains from nest_holes.
int pm_region__point_in_face(Body2d* r, Loop2d* f, const double* p, double x)
{
    double s = 0.0;
    for (Loop2d* g = f; g != nullptr; g = g->holeNext) {
        // An outer face contains every point until its holes take their turn away, so it is
        // counted as a full turn without a walk.
        if (g->kind == kOuterFaceKind) {
            s += 2.0 * kPi;
            continue;
        }
        const double w = pm_region__boundary_winding(r, g, p, x);
        if (w == kPi)
            return 0; // EXACT: the contact value
        s += w;
    }
    // pi lies midway between the expected sums 0 and 2pi, which leaves room for rounding.
    return s > kPi ? 1 : -1;
}

// Holes are skipped because their owner's chain already counts them. The first face that gives
// inside or contact decides.
int pm_region__point_in_marked(Body2d* r, const double* p, double x)
{
    for (Loop2d* f = pm_region__first_face_of(r); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev != nullptr || f->mark != 1)
            continue;
        const int result = pm_region__point_in_face(r, f, p, x);
        if (result != -1)
            return result;
    }
    return -1;
}

// Cuts the marked part of source to the rectangle {u0, w0, u1, w1} and builds it as a new region,
// which the caller must free. Null with status ok means source has no faces. After a failed
// insertion the work goes on, and the region comes back with the first failure in status.
Body2d* pm_region__clip_to_rect(Body2d* source, const double* rect, int* status)
{
    if (status != nullptr)
        *status = kRegionOk;
    if (pm_region__first_face_of(source) == nullptr)
        return nullptr;
    Body2d* result = pm_region__create();
    if (result == nullptr) {
        if (status != nullptr)
            *status = kRegionNoMemory;
        return nullptr;
    }
    const double u0 = rect[0], w0 = rect[1], u1 = rect[2], w1 = rect[3];
    // One bit for each side of the rectangle a point lies beyond; 0 means inside or on the border.
    auto code = [&](const double* q) {
        return (q[1] > w1 ? 1 : 0) | (q[1] < w0 ? 2 : 0) | (q[0] > u1 ? 4 : 0) | (q[0] < u0 ? 8 : 0);
    };
    int failure = kRegionOk;
    auto insert = [&](const double* a, const double* b) {
        const int s = pm_region__insert_segment(result, a, b);
        if (s != kRegionOk && failure == kRegionOk)
            failure = s;
    };
    for (Edge2d* e = pm_region__first_edge(source); e != nullptr; e = pm_region__next(e)) {
        const bool marked = (e->left != nullptr && e->left->mark == 1) || (e->right != nullptr && e->right->mark == 1);
        if (!marked)
            continue;
        double a[2] = {e->start->uw[0], e->start->uw[1]};
        double b[2] = {e->end->uw[0], e->end->uw[1]};
        int ca = code(a), cb = code(b);
        bool keep = false;
        for (int guard = 0; guard < 8; ++guard) {
            // Both ends lie beyond the same side, so the segment cannot enter the rectangle.
            if ((ca & cb) != 0)
                break;
            if (ca == 0 && cb == 0) {
                keep = true;
                break;
            }
            double* q = ca != 0 ? a : b;
            const double* o = ca != 0 ? b : a;
            const int c = ca != 0 ? ca : cb;
            // Moves one outside end to a border line. In {0, 0, 10, 10}, a = (-5, 0) with b = (5,
            // 10) has code 8, t = 5 / 10 = 0.5, and a becomes (0, 5). The divisor is not zero,
            // since the other end is not beyond that side. The border value is assigned, not
            // computed, so rounding cannot set the same bit again.
            double t = 0.0;
            if ((c & 1) != 0) {
                t = (w1 - q[1]) / (o[1] - q[1]);
                q[0] += t * (o[0] - q[0]), q[1] = w1;
            } else if ((c & 2) != 0) {
                t = (w0 - q[1]) / (o[1] - q[1]);
                q[0] += t * (o[0] - q[0]), q[1] = w0;
            } else if ((c & 4) != 0) {
                t = (u1 - q[0]) / (o[0] - q[0]);
                q[1] += t * (o[1] - q[1]), q[0] = u1;
            } else {
                t = (u0 - q[0]) / (o[0] - q[0]);
                q[1] += t * (o[1] - q[1]), q[0] = u0;
            }
            if (q == a) {
                ca = code(a);
            } else {
                cb = code(b);
            }
        }
        if (keep)
            insert(a, b);
    }
    // With no edge in the cell, it lies wholly inside or wholly outside the marked faces, and its
    // centre decides. Outside, the region is returned without edges.
    if (pm_region__first_edge(result) == nullptr) {
        const double centre[2] = {(u0 + u1) / 2.0, (w0 + w1) / 2.0};
        if (pm_region__point_in_marked(source, centre, std::fmin(u1 - u0, w1 - w0) / 10.0) == -1) {
            if (status != nullptr)
                *status = failure;
            return result;
        }
    }
    // The border is added counter-clockwise, so the cell's interior lies to the left of its edges;
    // the marking below relies on this.
    const double corners[5][2] = {{u0, w0}, {u1, w0}, {u1, w1}, {u0, w1}, {u0, w0}};
    for (int i = 0; i < 4; ++i)
        insert(corners[i], corners[i + 1]);
    pm_region__drop_unused_faces(result);
    const int pruned = pm_region__prune_edges(result);
    if (pruned != kRegionOk && failure == kRegionOk)
        failure = pruned;
    // Nesting comes after pruning, which changes the loops, and before marking, which follows the
    // hole chains.
    pm_region__nest_holes(result);
    for (Loop2d* f = pm_region__first_face_of(result); f != nullptr; f = pm_region__next(f))
        f->mark = 1;
    for (Loop2d* f = pm_region__first_face_of(result); f != nullptr; f = pm_region__next(f)) {
        if (!(pm_region__face_area(result, f) > 0.0)) {
            f->mark = 0;
            continue;
        }
        // A face stays marked only if its boundary and its holes all run with it on their left. If
        // an edge going up splits the cell, the part to its left is marked and the part to its
        // right is not.
        bool onLeft = true;
        for (Loop2d* g = f; g != nullptr && onLeft; g = f->holePrev == nullptr ? g->holeNext : nullptr) {
            // Hole edges name the hole's own record, so each loop is compared with itself and not
            // with f. A walk that does not close leaves the face unmarked.
            const bool closed = walkFace(result, g, [&](Edge2d* e, Vertex2d*, Vertex2d*) {
                if (e->left != g)
                    onLeft = false;
                return onLeft;
            });
            if (!closed)
                onLeft = false;
        }
        f->mark = onLeft ? 1 : 0;
    }
    if (status != nullptr)
        *status = failure;
    return result;
}
