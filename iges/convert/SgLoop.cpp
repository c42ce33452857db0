// Trimming loops, faces and trimmed patches.
#include "iges/convert/SgLoop.h"

#include "iges/base/PmBezier.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace igespm;

namespace {

// Keeps trimming loops as reference-counted lists of Bezier curves, puts the curves of a loop into
// a connected chain, and carries loops from space into the parameter square of a patch set.
// Mapping goes down from face to loop to curve, and one failing curve makes the whole result null.
// check_outer_loop instead samples each segment at three places and decides, on closed surfaces,
// whether a seam value means 0 or 1. The helpers that map single points answer through one shared
// pair of doubles, so a result must be copied before the next call.
constexpr double kBorder = 1e-6;
constexpr double kSeam = 1e-6;
constexpr double kProjection = 1e-4;

SgBezierCurve* curveOf(SgList_Cell* cell)
{
    return static_cast<SgBezierCurve*>(cell->item());
}

// The curve's point at its start (0) or end (1): its first or last control point.
void endPoint(const SgBezierCurve* c, int which, double out[3])
{
    // The points of all ns segments lie in one array, nc per segment, so the last one has index nc
    // * ns - 1. Points with four coordinates are homogeneous and are divided by their weight.
    const int dim = c->pointDimension();
    const int index = which == 0 ? 0 : c->nc * c->ns - 1;
    const double* p = c->getcvp() + index * dim;
    const double w = dim == 4 ? p[3] : 1.0;
    for (int d = 0; d < 3; ++d)
        out[d] = p[d] / w;
}

bool onBorder(const double* p)
{
    return std::abs(p[0]) < kBorder || std::abs(1.0 - p[0]) < kBorder || std::abs(p[1]) < kBorder ||
           std::abs(1.0 - p[1]) < kBorder;
}

SgList_Cell* nextOrFirst(SgList* list, SgList_Cell* cell)
{
    // The wrap to the top closes the loop. In a list with one curve, that curve is its own
    // successor.
    return cell->next() ? cell->next() : list->getTop();
}

// Inserts an item right after a cell (the list's cursor is moved there).
void insertAfter(SgList* list, SgList_Cell* cell, SgObject* item)
{
    // append works at the cursor, so the cursor is walked to the cell first. The cell must belong
    // to this list, because the search stops only there.
    list->top();
    while (list->getCurrent() != cell)
        list->next();
    list->append(item);
}

double pair[2] = {0.0, 0.0};

} // namespace

SgLoop::SgLoop() : contours(new SgList())
{
    contours->ref();
}

// A null list is replaced by an empty one, so a loop built this way starts with a list it holds a
// reference to.
SgLoop::SgLoop(SgList* list) : contours(list), kind(1)
{
    if (!contours)
        contours = new SgList();
    contours->ref();
}

SgLoop::~SgLoop()
{
    if (contours)
        contours->unref();
}

void SgLoop::outerLoop(SgList* list)
{
    // The new list is referenced before the old one is released. If both are the same list, the
    // other order could destroy it in between. A null list is accepted and leaves the loop without
    // contours, which is why the other methods test for it.
    if (list)
        list->ref();
    if (contours)
        contours->unref();
    contours = list;
    kind = 1;
}

void SgLoop::innerLoop(SgList* list)
{
    // outerLoop swaps the list but also sets kind to 1, so the inner kind has to be set after the
    // call.
    outerLoop(list);
    kind = -1;
}

// Both the curves and their order are turned; doing only one would break the chain. A to B, B to C
// becomes C to B, B to A.
void SgLoop::reverse_replacep()
{
    if (!contours)
        return;
    for (SgList_Cell* c = contours->getTop(); c; c = c->next())
        curveOf(c)->reverse_replacep();
    contours->reverseOrder();
}

// Works in two passes: the first only reorders curves, the second walks the ordered chain and
// either reverses the next curve or bridges the gap to it. Run it before adjust_connecting, which
// relies on each curve's successor starting at the right end.
void SgLoop::adjust_curve_direction()
{
    if (!contours)
        return;
    // Curves of a periodic surface's seams may come in any order (their ends meet in space,
    // not in the square): where the next curve does not touch this one's end but a later one
    // does, that one moves up first, so that gaps are bridged only where the loop is open.
    for (SgList_Cell* cell = contours->getTop(); cell && cell->next(); cell = cell->next()) {
        double P[3];
        endPoint(curveOf(cell), 1, P);
        auto touches = [&P](SgList_Cell* c) {
            double a[3], b[3];
            endPoint(curveOf(c), 0, a);
            endPoint(curveOf(c), 1, b);
            // Either end counts as a touch, because the curves may still run the wrong way here;
            // the second pass turns them.
            return pm_vector__distance(P, a) <= kBorder || pm_vector__distance(P, b) <= kBorder;
        };
        SgList_Cell* next = cell->next();
        if (touches(next))
            continue;
        for (SgList_Cell* later = next->next(); later; later = later->next())
            if (touches(later)) {
                // The two cells trade their curves while the cells keep their places, so the walk
                // over the list goes on undisturbed.
                later->swap(next->swap(later->item()));
                break;
            }
    }
    for (SgList_Cell* cell = contours->getTop(); cell;) {
        // The successor is taken before a line may be inserted after this cell, so the new line is
        // not visited itself.
        SgList_Cell* following = cell->next();
        SgBezierCurve* C = curveOf(cell);
        SgList_Cell* nextCell = nextOrFirst(contours, cell);
        SgBezierCurve* N = curveOf(nextCell);
        double P[3], n0[3], n1[3];
        endPoint(C, 1, P);
        endPoint(N, 0, n0);
        endPoint(N, 1, n1);
        const double d0 = pm_vector__distance(P, n0), d1 = pm_vector__distance(P, n1);
        if (onBorder(P)) {
            // A curve ending on the border of the square is joined to the next start by a straight
            // line. For an end at (1, 0.3) and a next start at (1, 0.7), the line runs up the side
            // u = 1.
            if (d0 > kBorder)
                insertAfter(contours, cell, SgBezierCurve::linearCurve(P, n0, 0));
        } else if (d1 < d0) {
            // Away from the border the next curve is turned when its far end is nearer: d0 = 0.4
            // and d1 = 0 reverse it, while equal distances leave it alone.
            N->reverse_replacep();
        }
        cell = following;
    }
}

void SgLoop::adjust_connecting()
{
    if (!contours)
        return;
    for (SgList_Cell* cell = contours->getTop(); cell; cell = cell->next()) {
        SgBezierCurve* C = curveOf(cell);
        SgBezierCurve* N = curveOf(nextOrFirst(contours, cell));
        if (C->pointDimension() != 3 || C->nc * C->ns == 0)
            continue;
        double start[3];
        endPoint(N, 0, start);
        // The end of this curve moves onto the start of the next, never the reverse. Only curves
        // with three coordinates get here, as the index and the copy assume a stride of 3.
        pm_vector__copy(start, C->getcvp() + (C->nc * C->ns - 1) * 3);
        if (C->ns > 1 || C->terminationType())
            pm_bezier__smooth_joints(C->getcvp(), C->nc, C->ns, C->terminationType());
    }
}

void SgLoop::correct_loop_direction()
{
    adjust_curve_direction();
    adjust_connecting();
}

// Keeps the curves strictly longer than the given length, in their old order, and returns how many
// were dropped. If none is long enough, the loop ends up with an empty list.
int SgLoop::removeMicroCurve(double length)
{
    if (!contours)
        return 0;
    auto* kept = new SgList();
    int removed = 0;
    for (SgList_Cell* c = contours->getTop(); c; c = c->next()) {
        if (curveOf(c)->cvpLength() > length)
            kept->append(c->item());
        else
            ++removed;
    }
    // outerLoop always sets kind to 1, so an inner loop would change its kind here without this
    // copy.
    const int keptKind = kind;
    outerLoop(kept);
    kind = keptKind;
    return removed;
}

double SgLoop::d2_calc_areap(const double*) const
{
    if (!contours || !contours->getTop())
        return 0.0;
    // Becomes the lowest u and w over all control points, but at most 1. Every curve is measured
    // against this same origin, so that the signed parts can be added up to the area of the loop.
    double origin[2] = {1.0, 1.0};
    for (SgList_Cell* c = contours->getTop(); c; c = c->next()) {
        const SgBezierCurve* curve = curveOf(c);
        const int dim = curve->pointDimension();
        for (int i = 0; i < curve->nc * curve->ns; ++i) {
            const double* p = curve->getcvp() + i * dim;
            const double w = dim == 4 ? p[3] : 1.0;
            origin[0] = std::min(origin[0], p[0] / w);
            origin[1] = std::min(origin[1], p[1] / w);
        }
    }
    double area = 0.0;
    for (SgList_Cell* c = contours->getTop(); c; c = c->next())
        area += curveOf(c)->d2_calc_areap(origin);
    return area;
}

SgLoop* SgLoop::pm_loop__append_navel_posit_uw(SgBezierSurface* patches)
{
    if (!contours)
        return this;
    // Where a curve ends at a place for which navel_positonp answers anything but -1, a straight
    // line to the start of the next curve is put in. The last curve is joined to the first in the
    // same way.
    for (SgList_Cell* cell = contours->getTop(); cell;) {
        SgList_Cell* following = cell->next();
        double p[3], q[3];
        endPoint(curveOf(cell), 1, p);
        // The call gets its own copy of the point, so the inserted line starts at the curve's end
        // whatever happens to the probe.
        double probe[3] = {p[0], p[1], p[2]};
        if (patches->navel_positonp(probe, 0) != -1) {
            endPoint(curveOf(nextOrFirst(contours, cell)), 0, q);
            insertAfter(contours, cell, SgBezierCurve::linearCurve(p, q, 0));
        }
        cell = following;
    }
    return this;
}

SgLoop* SgLoop::map_then_create_xyz_to_uwp(SgBezierSurface* patches, SgBezierCurve::XyzToUw mapper,
                                           SgBezierCurve::XyzToUw nearest, double tol, double* maxError)
{
    auto* loop = new SgLoop();
    double largest = 0.0;
    if (contours)
        for (SgList_Cell* c = contours->getTop(); c; c = c->next()) {
            double error = 0.0;
            SgBezierCurve* mapped = curveOf(c)->map_then_create_xyz_to_uwp(patches, mapper, nearest, tol, &error);
            if (!mapped) {
                // Taking and dropping a reference disposes of the unfinished loop together with
                // its hold on the curves mapped so far. maxError is not written on this path.
                loop->ref();
                loop->unref();
                return nullptr;
            }
            loop->contours->append(mapped);
            largest = std::max(largest, error);
        }
    if (maxError)
        *maxError = largest;
    // This waits until all curves are mapped, because each inserted line needs the start of the
    // following curve.
    if (patches->navel_existp())
        loop->pm_loop__append_navel_posit_uw(patches);
    return loop;
}

double* SgLoop::mapCurvePointOnSurface(SgBezierSurface* s, SgBezierCurve* c, double tol, double t, double step,
                                       int tries)
{
    // Tries the point at t, then moves by step after each miss. It returns null if t leaves 0 to
    // 1, but a pair of zeros if the tries run out first. The three callers below stay in range
    // with five tries (the end one uses 1.0, 0.9, 0.8, 0.7, 0.6), so they give zeros when nothing
    // is found.
    pair[0] = pair[1] = 0.0;
    for (int k = 0; k < tries; ++k) {
        double p[3], uw[2], foot[3];
        if (c->get_point_vectorp(t, p) == 1 && s->get_nearest_pointp(tol, p, 0, 0.0, uw, foot) == 1) {
            pair[0] = uw[0];
            pair[1] = uw[1];
            return pair;
        }
        t += step;
        if (t < 0.0 || t > 1.0)
            return nullptr;
        std::printf(">>><<< Out of range on surface ,RETRY\n");
    }
    return pair;
}

double* SgLoop::mapCurveStartPointOnSurface(SgBezierSurface* s, SgBezierCurve* c, double tol)
{
    return mapCurvePointOnSurface(s, c, tol, 0.0, 0.1, 5);
}

double* SgLoop::mapCurveMiddlePointOnSurface(SgBezierSurface* s, SgBezierCurve* c, double tol)
{
    return mapCurvePointOnSurface(s, c, tol, 0.5, 0.05, 5);
}

double* SgLoop::mapCurveEndPointOnSurface(SgBezierSurface* s, SgBezierCurve* c, double tol)
{
    return mapCurvePointOnSurface(s, c, tol, 1.0, -0.1, 5);
}

double* SgLoop::judgeLowHigh(SgBezierSurface* s, SgBezierCurve* c, double tol, double t, double step)
{
    const int closedU = s->gettype()[0], closedW = s->gettype()[1];
    pair[0] = pair[1] = 0.0;
    bool uDecided = false, wDecided = false;
    for (int k = 0; k < 10; ++k) {
        double p[3], uw[2], foot[3];
        if (c->get_point_vectorp(t, p) == 1 && s->get_nearest_pointp(tol, p, 0, 0.0, uw, foot) == 1) {
            if (closedU && !uDecided && std::abs(uw[0]) >= kSeam && std::abs(1.0 - uw[0]) >= kSeam) {
                pair[0] = uw[0] >= 0.5 ? 1.0 : 0.0;
                if (wDecided || !closedW)
                    return pair;
                uDecided = true;
            }
            if (closedW && !wDecided && std::abs(uw[1]) >= kSeam && std::abs(1.0 - uw[1]) >= kSeam) {
                pair[1] = uw[1] >= 0.5 ? 1.0 : 0.0;
                if (uDecided || !closedU)
                    return pair;
                wDecided = true;
            }
        }
        t += step;
        if (t < 0.0 || t > 1.0) {
            std::printf("AAA Can't judged High or Low\n");
            return pair;
        }
    }
    return pair;
}

SgLoop* SgLoop::check_outer_loop(SgBezierSurface* patches)
{
    correct_loop_direction();
    // Single segments of the same order, in order.
    std::vector<SgBezierCurve*> singles;
    if (contours)
        for (SgList_Cell* c = contours->getTop(); c; c = c->next()) {
            SgBezierCurve* curve = curveOf(c);
            if (curve->pointDimension() != 3)
                continue;
            const double k01[2] = {0.0, 1.0};
            for (int s = 0; s < curve->ns; ++s) {
                auto* single = new SgBezierCurve();
                // Each segment is cut out as a curve of its own, starting nc points after the one
                // before, with a parameter range of 0 to 1.
                single->initialize(curve->nc, 1, k01, curve->getcvp() + s * curve->nc * 3, 0);
                single->ref();
                singles.push_back(single);
            }
        }
    const int closedU = patches->gettype()[0], closedW = patches->gettype()[1];
    auto* result = new SgList();
    SgBezierCurve* last = nullptr;
    double prevU = 0.0, prevW = 0.0;
    int pending = 0;
    auto seam = [](double v) { return std::abs(v) <= kSeam || std::abs(1.0 - v) <= kSeam; };
    for (SgBezierCurve* G : singles) {
        double* r = mapCurveStartPointOnSurface(patches, G, kProjection);
        double u0 = r ? r[0] : 0.0, w0 = r ? r[1] : 0.0;
        r = mapCurveMiddlePointOnSurface(patches, G, kProjection);
        double um = r ? r[0] : 0.0, wm = r ? r[1] : 0.0;
        r = mapCurveEndPointOnSurface(patches, G, kProjection);
        double u1 = r ? r[0] : 0.0, w1 = r ? r[1] : 0.0;
        // A value near 0 or 1 is ambiguous only where the surface is closed in that direction;
        // elsewhere it is a true border value and is kept.
        const bool Su = closedU && seam(u0), Sw = closedW && seam(w0);
        const bool Mu = closedU && seam(um), Mw = closedW && seam(wm);
        const bool Eu = closedU && seam(u1), Ew = closedW && seam(w1);
        if (Su)
            u0 = 0.0;
        if (Sw)
            w0 = 0.0;
        auto J = [&](double t, double step) {
            double* p = judgeLowHigh(patches, G, kProjection, t, step);
            return std::array<double, 2>{p[0], p[1]};
        };
        // A first curve lying wholly on a seam has no predecessor to tell its side, so it is
        // stored provisionally and marked: 1 for u, 2 for w. The next curve that calls this writes
        // its own start value into all three points of the curve before it. u0 and w0 are captured
        // by reference, so they must be decided before the call.
        auto settle = [&]() {
            if (pending == 1 && last)
                for (int i = 0; i < 3; ++i)
                    last->getcvp()[i * 3] = u0;
            if (pending == 2 && last)
                for (int i = 0; i < 3; ++i)
                    last->getcvp()[i * 3 + 1] = w0;
            pending = 0;
        };
        if (Su && Mu && Eu) {
            if (Sw)
                w0 = J(0, 0.1)[1];
            if (Mw)
                wm = J(0.5, 0.1)[1];
            if (Ew)
                w1 = J(1, -0.1)[1];
            if (pending == 2) {
                settle();
            } else if (last) {
                // A segment running along the seam fits either side, so it continues where the
                // previous one ended: after an end at u = 1, all three u values become 1.
                u0 = um = u1 = prevU;
            } else {
                pending = 1;
            }
        } else if (Sw && Mw && Ew) {
            if (Su)
                u0 = J(0, 0.1)[0];
            if (Mu)
                um = J(0.5, 0.1)[0];
            if (Eu)
                u1 = J(1, -0.1)[0];
            if (pending == 1) {
                settle();
            } else if (last) {
                w0 = wm = w1 = prevW;
            } else {
                pending = 2;
            }
        } else if ((Su || Sw) && (Mu || Mw)) {
            // Start and middle both touch a seam, so the walk goes from the middle towards the
            // end, and one answer serves both points.
            const auto j = J(0.5, 0.1);
            if (Su)
                u0 = j[0];
            if (Sw)
                w0 = j[1];
            if (Mu)
                um = j[0];
            if (Mw)
                wm = j[1];
            settle();
        } else if ((Su || Sw) && (Eu || Ew)) {
            // Start and end are judged apart, each walking inwards, since a curve may cross the
            // whole square. Feet near 0.04 after the start and 0.95 before the end give 0 and 1.
            const auto a = J(0, 0.1);
            if (Su)
                u0 = a[0];
            if (Sw)
                w0 = a[1];
            const auto b = J(1, -0.1);
            if (Eu)
                u1 = b[0];
            if (Ew)
                w1 = b[1];
            settle();
        } else if (Mu && Mw && Eu && Ew) {
            // The half from the middle to the end touches both seams, so the walk goes back
            // towards the start to find a foot clear of them.
            const auto j = J(0.5, -0.1);
            um = j[0];
            wm = j[1];
            u1 = j[0];
            w1 = j[1];
            settle();
        } else if (!Su && !Sw) {
            if (Mu || Mw) {
                const auto j = J(0.5, 0.1);
                if (Mu)
                    um = j[0];
                if (Mw)
                    wm = j[1];
                settle();
            } else if (Eu || Ew) {
                const auto j = J(1, -0.1);
                if (Eu)
                    u1 = j[0];
                if (Ew)
                    w1 = j[1];
                settle();
            }
        } else {
            const auto j = J(0, 0.1);
            if (Su)
                u0 = j[0];
            if (Sw)
                w0 = j[1];
            settle();
        }
        prevU = u1;
        prevW = w1;
        // Exactly three points per curve, with a third coordinate of 0; settle depends on this
        // layout when it rewrites the curve before.
        const double pts[9] = {u0, w0, 0, um, wm, 0, u1, w1, 0};
        const double k01[2] = {0.0, 1.0};
        auto* out = new SgBezierCurve();
        out->initialize(3, 1, k01, pts, 0);
        result->append(out);
        last = out;
    }
    for (SgBezierCurve* g : singles)
        g->unref();
    auto* L = new SgLoop(result);
    // The loop is handed back with this reference already taken, unlike the result of
    // map_then_create_xyz_to_uwp, which carries none.
    L->ref();
    L->adjust_curve_direction();
    L->adjust_connecting();
    double area = L->d2_calc_areap();
    if (std::abs(area) < 1e-8)
        area = 0.0;
    if (kind == 1 ? area < 0.0 : area > 0.0)
        reverse_replacep();
    return L;
}

SgLoop* SgLoop::unitSquare()
{
    // The corners run counterclockwise, and the first is repeated so that the fourth line closes
    // the square.
    const double c[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    auto* list = new SgList();
    for (int k = 0; k < 4; ++k)
        list->append(SgBezierCurve::linearCurve(c[k], c[k + 1], 0));
    return new SgLoop(list);
}

double SgLoop::getBCurveParameter(SgLoop* loop, int index, int where, int coordinate)
{
    if (!loop || !loop->contours || index < 0 || coordinate < 0 || coordinate > 2)
        return 0.0;
    SgList_Cell* c = loop->contours->getTop();
    for (int i = 0; c && i < index; ++i)
        c = c->next();
    if (!c)
        return 0.0;
    // where selects start, middle or end as 0, 1 or 2. Any other value, an index past the last
    // curve or a failed evaluation gives 0.0, which a caller cannot tell from a real coordinate of
    // 0.
    const double t = where == 0 ? 0.0 : where == 1 ? 0.5 : where == 2 ? 1.0 : -1.0;
    if (t < 0.0)
        return 0.0;
    double p[3];
    if (curveOf(c)->get_point_vectorp(t, p) != 1)
        return 0.0;
    return p[coordinate];
}

// --- faces -----------------------------------------------------------------------------------

SgFace::~SgFace()
{
    if (loops)
        loops->unref();
}

void SgFace::addLoop(SgLoop* loop)
{
    if (!loop)
        return;
    if (!loops) {
        loops = new SgList();
        loops->ref();
    }
    // The order of the calls matters: mapping a face treats its first loop differently from the
    // later ones.
    loops->appendLast(loop);
}

void SgFace::correct_loop_direction()
{
    if (!loops)
        return;
    for (SgList_Cell* c = loops->getTop(); c; c = c->next())
        static_cast<SgLoop*>(c->item())->correct_loop_direction();
}

SgFace* SgFace::map_then_create_xyz_to_uwp(SgBezierSurface* patches, SgBezierCurve::XyzToUw mapper,
                                           SgBezierCurve::XyzToUw nearest, double tol, double* maxError)
{
    auto* face = new SgFace();
    double largest = 0.0;
    bool first = true;
    if (loops)
        for (SgList_Cell* c = loops->getTop(); c; c = c->next()) {
            double error = 0.0;
            SgLoop* mapped =
                static_cast<SgLoop*>(c->item())->map_then_create_xyz_to_uwp(patches, mapper, nearest, tol, &error);
            if (!mapped) {
                std::printf("sorry ,,fail mapping \n");
                face->ref();
                face->unref();
                return nullptr;
            }
            if (first)
                mapped->ploop();
            else
                mapped->cloop();
            first = false;
            face->addLoop(mapped);
            largest = std::max(largest, error);
        }
    if (maxError)
        *maxError = largest;
    return face;
}

// --- trimmed patches -------------------------------------------------------------------------

namespace {

// The slot must already hold null or an object it has a reference to, so members have to start as
// null. The new object is referenced first, which keeps it alive when it is the one already in the
// slot.
template <typename T> void hold(T*& slot, T* object)
{
    if (object)
        object->ref();
    if (slot)
        slot->unref();
    slot = object;
}

} // namespace

SgTrimmedBezierSurface::SgTrimmedBezierSurface(SgBezierSurface* patch)
{
    hold(patch_, patch);
}

SgTrimmedBezierSurface::SgTrimmedBezierSurface(SgBezierSurface* patch, SgFace* modelFace, SgFace* parameterFace)
{
    hold(patch_, patch);
    hold(model_face, modelFace);
    hold(parameter_face, parameterFace);
}

SgTrimmedBezierSurface::~SgTrimmedBezierSurface()
{
    // The cast is needed because T cannot be deduced from a bare nullptr. Passing null releases
    // the object and clears the slot.
    hold(patch_, static_cast<SgBezierSurface*>(nullptr));
    hold(model_face, static_cast<SgFace*>(nullptr));
    hold(parameter_face, static_cast<SgFace*>(nullptr));
}

void SgTrimmedBezierSurface::affineConvert(const double* matrix)
{
    if (patch_)
        patch_->affineConvert(matrix);
}

void SgTrimmedBezierSurface::setModelFace(SgFace* face)
{
    // A null face is allowed and simply drops the one held so far.
    hold(model_face, face);
}
