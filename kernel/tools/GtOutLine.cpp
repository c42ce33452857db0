/*
 * Builds an outline by walking from curve to curve, cutting each one between the last vertex and
 * the next. A start call sets the first vertex; without it the step calls return 0. A step to an
 * entity cuts the current curve at the crossing, stores the piece and makes the other entity
 * current, while a step to a point only prepares a pending piece that the finish at a point
 * stores. A vertex and a sense are recorded together, and the sense settles which way round a
 * closed curve is followed. Removing a step relies on the piece and source lists running in
 * parallel.
 */
#include "kernel/tools/GtOutLine.h"

#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/GtTrim.h"

namespace {

/// The intersection tool of the pair (referenced), or null.
GtIntersect* heldIntersect(GtIntersect* isect)
{
    // The reference taken here belongs to the caller, who must release it on each path once the
    // tool is non-null.
    if (isect != nullptr)
        isect->ref();
    return isect;
}

/// The foot of p on the curve: 1 with `foot` set, else 0.
int footOn(PmGeom* curve, SpCoord3& p, SpCoord3& foot)
{
    GtIntersect* isect = heldIntersect(curve->intersect(p));
    if (isect == nullptr)
        return 0;
    const int ok = isect->numOfNearPoint() > 0 ? 1 : 0;
    if (ok != 0)
        foot = isect->nearPoint_EntF(0);
    isect->unref();
    return ok;
}

/// The curve the pieces are cut from: arcs are cut on their full circle or ellipse (new), any
/// other curve is used as it stands. Referenced.
PmGeom* cuttingCurve(PmGeom* curve)
{
    PmGeom* g = curve;
    // Cutting on the full circle or ellipse lets a piece run past the ends of the arc.
    if (curve->geometryType() == kGeomTypeArc) {
        const SpArc3& a = static_cast<PmArc*>(curve)->arcData();
        g = new PmCircle(a.corigin(), a.cradius(), a.cnormal());
    } else if (curve->geometryType() == kGeomTypeEllArc) {
        const SpEllArc3& e = static_cast<PmEllArc*>(curve)->ellarcData();
        g = new PmEllipse(e.corigin(), e.cradiusLong(), e.cradiusShort(), e.cself().radian(), e.cnormal());
    }
    // Taken for a new curve and for the caller's own alike, so the caller releases the result
    // without asking which it got.
    g->ref();
    return g;
}

} // namespace

GtOutLine::GtOutLine(PmGeom* curve, SpCoord3& pick) : current(curve), lastPick(pick)
{
    if (current != nullptr)
        current->ref();
}

GtOutLine::~GtOutLine()
{
    if (pieces != nullptr)
        pieces->unref();
    if (sources != nullptr)
        sources->unref();
    if (current != nullptr)
        current->unref();
    if (pending != nullptr)
        pending->unref();
}

// Reads the current curve, the last pick and the newest vertex, so all three must be up to date
// before the call. Curves that are neither arc-like nor closed Beziers get 0.
void GtOutLine::recordSense()
{
    int sense = 0;
    const SpCoord3& v = vertices.back();
    const int type = current->geometryType();
    if (type >= kGeomTypeArc && type <= kGeomTypeEllArc) {
        PmPoint* centre = current->centerPoint();
        if (centre != nullptr) {
            centre->ref();
            // The coordinates are copied because the point may be gone after the release.
            const SpCoord3 m = centre->pointData();
            centre->unref();
            SpCoord3 n = SpCoord3::vectorProduct(v - m, lastPick - m);
            n.unit();
            // 0 means the turn from vertex to pick about the centre is counterclockwise seen from
            // +z. With the vertex at (1,0) and the pick at (0,1) from the centre the product is
            // (0,0,1), giving 0; swapped, z is -1 and the sense is 1.
            sense = n.zcd() == 1.0 ? 0 : 1;
        } else {
            sense = 1;
        }
    } else if (type == kGeomTypeBezier && current->isClose() != 0) {
        const SpBezier& c = static_cast<PmBezier*>(current)->bezierData();
        double t1 = 0.0;
        double t2 = 0.0;
        SpCoord3 foot;
        c.getNearestPointOfCurve(v, &t1, foot);
        c.getNearestPointOfCurve(lastPick, &t2, foot);
        // The pick counts as forward when it lies within half the parameter range after the
        // vertex, wrapping at 1. For t1 = 0.7, b is 1.2, so t2 in 0.7..1 or 0..0.2 gives 0; for t1
        // = 0.2, t2 must lie in 0.2..0.7.
        const double b = t1 + 0.5;
        const bool inside = b > 1.0 ? ((t1 <= t2 && t2 <= 1.0) || (0.0 <= t2 && t2 <= b - 1.0)) : (t1 <= t2 && t2 <= b);
        sense = inside ? 0 : 1;
    }
    senses.push_back(sense);
}

int GtOutLine::startAtPoint(SpCoord3& p)
{
    if (current == nullptr)
        return 0;
    SpCoord3 foot;
    if (footOn(current, p, foot) == 0)
        return 0;
    vertices.push_back(foot);
    recordSense();
    return 1;
}

int GtOutLine::startAtCrossing(PmGeom* other, SpCoord3& pick)
{
    if (current == nullptr || other == nullptr)
        return 0;
    GtIntersect* isect = heldIntersect(current->intersect(other));
    if (isect == nullptr)
        return 0;
    int ok = 0;
    if (isect->status() == 0) {
        // Both picks take part in the choice among several near points; an index out of range
        // leaves the outline unstarted.
        const int k = isect->getNearForTwoPick(lastPick, pick);
        if (k >= 0 && k < isect->numOfNearPoint()) {
            vertices.push_back(isect->nearPoint_EntF(k));
            recordSense();
            ok = 1;
        }
    }
    isect->unref();
    return ok;
}

// Cuts the current curve between the last vertex and q. The new element comes back without a
// reference, or null when the trim fails or no part joins the two points.
GtChainElement* GtOutLine::makePiece(const SpCoord3& q)
{
    const SpCoord3 v = vertices.back();
    PmGeom* curve = cuttingCurve(current);
    PmPoint* b1 = kq::held(new PmPoint(v));
    PmPoint* b2 = kq::held(new PmPoint(q));
    auto* trim = new GtTrim(curve, b1, b2);
    trim->ref();
    trim->setPickPoints(q, v, q);
    trim->setTrimBoth(1);
    GtChainElement* piece = nullptr;
    if (trim->trimCurve() != 0 && trim->pieces() != nullptr) {
        // Asked of the cutting curve, not the current one, since an arc has been replaced by its
        // full curve.
        const bool closed = curve->isClose() != 0;
        const int backward = closed && lastSense() == 1 ? 1 : 0;
        PmList* list = trim->pieces();
        for (int more = list->top(); more != 0 && piece == nullptr; more = list->next()) {
            auto* g = static_cast<PmGeom*>(list->item());
            SpCoord3 vv = v;
            SpCoord3 qq = q;
            const bool forward = g->isStart(vv) != 0 && g->isEnd(qq) != 0;
            const bool reverse = g->isStart(qq) != 0 && g->isEnd(vv) != 0;
            int direction = 0;
            // On a closed curve two parts can join v and q, one running v to q and the other q to
            // v. Sense 1 takes the latter with direction -1, so it is still walked from v to q. An
            // open curve has one such part, and only its direction has to be found.
            if (closed) {
                if (backward != 0 && reverse)
                    direction = -1;
                if (backward == 0 && forward)
                    direction = 1;
            } else if (forward) {
                direction = 1;
            } else if (reverse) {
                direction = -1;
            }
            if (direction != 0) {
                // Duplicated so that the element has geometry of its own, apart from the trim tool
                // released below.
                piece = new GtChainElement(static_cast<PmGeom*>(g->duplicate()));
                piece->setDirection(direction);
            }
        }
    }
    trim->unref();
    b2->unref();
    b1->unref();
    curve->unref();
    return piece;
}

void GtOutLine::replacePending(GtChainElement* piece)
{
    // The new piece is referenced before the old one is released, so passing the pending piece
    // again is harmless; null just clears it.
    if (piece != nullptr)
        piece->ref();
    if (pending != nullptr)
        pending->unref();
    pending = piece;
}

void GtOutLine::appendPiece(GtChainElement* piece, PmGeom* source)
{
    if (pieces == nullptr)
        pieces = kq::held(new PmList());
    if (sources == nullptr)
        sources = kq::held(new PmList());
    // Both lists grow together: the source at an index is the curve that the piece at that index
    // was cut from.
    pieces->appendLast(piece);
    sources->appendLast(source);
}

int GtOutLine::stepToEntity(PmGeom* other, SpCoord3& pick)
{
    if (current == nullptr || other == nullptr)
        return 0;
    GtIntersect* isect = heldIntersect(current->intersect(other));
    if (isect == nullptr)
        return 0;
    SpCoord3 c;
    const bool found = isect->result() != 0 && isect->numOfCorssPoint() > 0;
    if (found)
        isect->getCrossForPick(pick, c, 0);
    isect->unref();
    // A crossing on the last vertex would give a piece of no length, so it is refused.
    if (!found || vertices.empty() || c == vertices.back())
        return 0;
    replacePending(makePiece(c));
    if (pending == nullptr)
        return 0;
    appendPiece(pending, current);
    // Referenced before the release below, in case both are the same entity.
    other->ref();
    current->unref();
    current = other;
    // Pick and vertex are replaced before the sense is recorded, as it is worked out from them on
    // the new current curve.
    lastPick = pick;
    vertices.push_back(c);
    recordSense();
    return 1;
}

// Leaves the vertices, the current curve and the lists alone, so it can be repeated with other
// points, each call that reaches the cut replacing the pending piece.
int GtOutLine::stepToPoint(SpCoord3& p)
{
    if (current == nullptr)
        return 0;
    if (footOn(current, p, lastFoot) == 0)
        return 0;
    if (vertices.empty() || lastFoot == vertices.back())
        return 0;
    replacePending(makePiece(lastFoot));
    return pending != nullptr ? 1 : 0;
}

void GtOutLine::wholeCurve(int direction)
{
    auto* piece = new GtChainElement(static_cast<PmGeom*>(current->duplicate()));
    piece->setDirection(direction);
    piece->ref();
    appendPiece(piece, current);
    piece->unref();
}

int GtOutLine::finishAtPoint(SpCoord3& p)
{
    if (stepToPoint(p) != 0) {
        appendPiece(pending, current);
        return 1;
    }
    // A point that yields no piece still ends the outline successfully if earlier pieces exist;
    // nothing is added then.
    if (pieces != nullptr && pieces->itemCount() > 0)
        return 1;
    if (current == nullptr || current->isClose() == 0)
        return 0;
    // With no pieces yet, a closed curve is taken whole, for instance when the point falls on the
    // start vertex. Sense 1 makes it run backwards.
    wholeCurve(lastSense() == 1 ? -1 : 1);
    return 1;
}

int GtOutLine::finish()
{
    // Once there are pieces, the rest of the current curve is left out.
    if (pieces != nullptr && pieces->itemCount() > 0)
        return 1;
    if (current == nullptr)
        return 0;
    wholeCurve(1);
    return 1;
}

void GtOutLine::flipSense()
{
    // Affects the next cut on a closed curve, which then goes the other way round; open curves
    // ignore the sense.
    if (!senses.empty())
        senses.back() = senses.back() != 1 ? 1 : 0;
}

// Drops the last piece and makes its source curve current again. With no piece left it releases
// the current curve and returns 0, after which the start and step calls return 0 too.
int GtOutLine::undo()
{
    if (current != nullptr)
        current->unref();
    current = nullptr;
    if (pieces == nullptr || pieces->itemCount() == 0 || sources == nullptr)
        return 0;
    current = static_cast<PmGeom*>(sources->lastItem());
    // Taken before the entry is removed, so the curve outlives the list's hold on it.
    current->ref();
    sources->current(sources->itemCount() - 1);
    sources->remove();
    pieces->current(pieces->itemCount() - 1);
    pieces->remove();
    if (!vertices.empty())
        vertices.pop_back();
    if (!senses.empty())
        senses.pop_back();
    return 1;
}
