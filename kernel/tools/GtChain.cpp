/*
 * Grows an ordered chain from a start curve by repeatedly picking, among the remaining curves, one
 * with an end at the current point. chainForward and chainBackward set the current element, its
 * free end and the direction flag; chain then collects candidates, chooses one, adds it and moves
 * the point on until nothing fits. In mode 1 a branch stops the walk with status 2 and keeps the
 * candidates, so that candidateList can show them and continueWith can resume.
 */
#include "kernel/tools/GtChain.h"

#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtChainElement.h"

#include <cmath>
#include <vector>

namespace {

void release(PmObject*& o)
{
    if (o != nullptr)
        o->unref();
    o = nullptr;
}

} // namespace

GtChain::GtChain(PmList* curves, PmGeom* start, int mode, int option) : chainMode(mode), chainOption(option)
{
    // A separate list is needed because the walk removes curves from it as they are chained.
    restCurves = new PmList();
    restCurves->ref();
    for (PmObject* o : pmListItems<PmObject>(curves))
        restCurves->appendLast(o);
    chainList = new PmList();
    chainList->ref();
    firstElement = new GtChainElement(start);
    firstElement->ref();
    chainList->append(firstElement);
}

GtChain::GtChain() = default;

GtChain::~GtChain()
{
    for (PmObject* o : {static_cast<PmObject*>(restCurves), static_cast<PmObject*>(firstElement),
                        static_cast<PmObject*>(currentElement), static_cast<PmObject*>(chainList),
                        static_cast<PmObject*>(candidates)}) {
        if (o != nullptr)
            o->unref();
    }
}

int GtChain::chainAll()
{
    // A closed start curve has no free end to grow from, so it forms the whole chain by itself.
    if (firstElement->geometry()->isClose() == 0) {
        // A branch at the tail returns before the head is tried. continueWith resumes only in the
        // direction of the stop, so the head then needs its own chainBackward call.
        if (chainForward() == 2)
            return 2;
        if (chainBackward() == 2)
            return 2;
    }
    status = 1;
    return 1;
}

void GtChain::setCurrent(GtChainElement* e, const SpCoord3& point)
{
    // Taking the new reference first keeps the element alive when it is already the current one.
    e->ref();
    if (currentElement != nullptr)
        currentElement->unref();
    currentElement = e;
    currentPoint = point;
}

int GtChain::chainForward()
{
    setCurrent(firstElement, firstElement->chainEndPoint());
    backwardFlag = 0;
    chainList->current(chainList->itemCount() - 1);
    chain();
    return status;
}

int GtChain::chainBackward()
{
    setCurrent(firstElement, firstElement->chainStartPoint());
    backwardFlag = 1;
    chain();
    return status;
}

void GtChain::dropCandidates()
{
    // `release` takes a reference to a PmObject pointer, to which the PmList member cannot bind,
    // so a local copy is passed and the member is cleared by hand.
    PmObject* c = candidates;
    release(c);
    candidates = nullptr;
}

void GtChain::addAtGrowingEnd(GtChainElement* e)
{
    if (backwardFlag == 1) {
        prependElement(e);
    } else {
        appendElement(e);
    }
    restCurves->remove(e->geometry());
}

int GtChain::continueWith(PmGeom* g)
{
    GtChainElement* chosen = nullptr;
    for (GtChainElement* e : pmListItems<GtChainElement>(candidates)) {
        if (e->geometry() == g) {
            chosen = e;
            break;
        }
    }
    // The candidates stay in place after an unknown curve, so the caller can try again with
    // another one.
    if (chosen == nullptr) {
        status = 0;
        return 0;
    }
    // The candidate list may hold the only reference to the chosen element, so it is held here
    // before that list is dropped.
    chosen->ref();
    dropCandidates();
    addAtGrowingEnd(chosen);
    chosen->unref();
    status = 0;
    chain();
    if (status == 2)
        return 2;
    status = 1;
    return 1;
}

// With three remaining curves, steps 0 to 2 can each take one and step 3 finds none. Step 4 would
// mean that a curve was added without leaving `restCurves`, as an overriding collectCandidates
// could cause, and the bound then ends the walk.
void GtChain::chain()
{
    // Every step takes one curve out of `restCurves`, so a chain has at most that many steps.
    const int bound = restCurves->itemCount();
    for (int step = 0;; ++step) {
        if (step > bound) {
            walkBound = 1;
            dropCandidates();
            return;
        }
        dropCandidates();
        candidates = new PmList();
        candidates->ref();
        collectCandidates();
        const int n = candidates->itemCount();
        GtChainElement* choice = nullptr;
        if (n == 0) {
            dropCandidates();
            return;
        }
        if (n == 1) {
            auto* only = static_cast<GtChainElement*>(candidates->topItem());
            // In mode 2 even a single candidate must pass the tangency test; the other modes take
            // it unchecked.
            choice = chainMode == 2 ? selectByTangency() : only;
        } else {
            if (chainMode == 1) {
                // The candidates are deliberately not dropped on this path, as continueWith
                // searches them.
                status = 2;
                return;
            }
            choice = selectCandidate();
        }
        if (choice == nullptr) {
            dropCandidates();
            return;
        }
        addAtGrowingEnd(choice);
    }
}

void GtChain::collectCandidates()
{
    for (PmGeom* c : pmListItems<PmGeom>(restCurves)) {
        if (currentElement != nullptr && c == currentElement->geometry())
            continue;
        if (isChainable(c) == 0 || isSelectedId(c) == 0)
            continue;
        PmList* points = c->endPoint();
        if (points == nullptr)
            continue;
        // The point list is held until the direction is settled, because `p` contains plain
        // pointers to its items.
        points->ref();
        const std::vector<PmPoint*> p = pmListItems<PmPoint>(points);
        bool meets = false;
        for (PmPoint* q : p)
            meets = meets || q->pointData().equ(currentPoint, pointTolerance) != 0;
        int direction = 0;
        if (meets && isExcluded(c) == 0 && !p.empty()) {
            // Direction 1 means the curve already runs the way of the chain, -1 that it is
            // reversed. Growing forward at (10,0,0), a line from there to (20,0,0) gets 1; growing
            // backward it gets -1, because the chain must arrive at that point. If both ends meet
            // the point, the first one decides.
            if (p[0]->pointData().equ(currentPoint, pointTolerance) != 0) {
                direction = backwardFlag == 1 ? -1 : 1;
            } else if (p.size() > 1 && p[1]->pointData().equ(currentPoint, pointTolerance) != 0) {
                direction = backwardFlag == 1 ? 1 : -1;
            }
        }
        points->unref();
        if (direction == 0)
            continue;
        auto* e = new GtChainElement(c);
        e->setDirection(direction);
        candidates->appendLast(e);
    }
}

GtChainElement* GtChain::selectCandidate()
{
    return chainMode == 2 ? selectByTangency() : selectByAngle();
}

GtChainElement* GtChain::selectByAngle()
{
    SpCoord3 reference;
    directionAtJoint(currentElement, 0, reference);
    GtChainElement* kept = nullptr;
    double keptAngle = 0;
    for (GtChainElement* e : pmListItems<GtChainElement>(candidates)) {
        SpCoord3 v;
        directionAtJoint(e, 1, v);
        const double a = std::fabs(reference.angleByTwoDirection(v));
        // The strict comparison lets the earlier candidate win a tie.
        if (kept == nullptr || a < keptAngle) {
            kept = e;
            keptAngle = a;
        }
    }
    return kept;
}

// Returns the first candidate within the tolerance, not the straightest. For unit directions a
// turn of 0.001 rad is about 5e-7 short of 1 and passes by default, a turn of 1 degree is about
// 1.5e-4 short and fails, and a reversal gives -1 and fails too.
GtChainElement* GtChain::selectByTangency()
{
    const SpCoord3 reference = gt_travel_direction(currentElement, 0, backwardFlag);
    for (GtChainElement* e : pmListItems<GtChainElement>(candidates)) {
        const SpCoord3 v = gt_travel_direction(e, 1, backwardFlag);
        if (std::fabs(reference.scalarProduct(v) - 1.0) < directionTolerance)
            return e;
    }
    return nullptr;
}

int GtChain::isSelectedId(PmGeom* g)
{
    // Without any id added, every curve passes; the first addGeometryId call switches the filter
    // on.
    if (!idFilter)
        return 1;
    const int id = g->geometryId();
    for (int i = 0; i < geometryIds.arraySize(); ++i) {
        if (geometryIds[i] == id)
            return 1;
    }
    return 0;
}

void GtChain::addGeometryId(int id)
{
    geometryIds.insertData(id, geometryIds.arraySize());
    idFilter = true;
}

// An override must also move the current element and point, as collectCandidates looks for the
// next curve there.
void GtChain::prependElement(GtChainElement* e)
{
    chainList->insertTop(e);
    setCurrent(e, e->chainStartPoint());
}

void GtChain::appendElement(GtChainElement* e)
{
    chainList->append(e);
    setCurrent(e, e->chainEndPoint());
}

PmList* GtChain::candidateList()
{
    auto* list = new PmList();
    for (GtChainElement* e : pmListItems<GtChainElement>(candidates))
        list->appendLast(e->geometry());
    return list;
}

int GtChain::isLoop()
{
    if (chainList == nullptr || chainList->itemCount() == 0)
        return 0;
    const std::vector<GtChainElement*> e = pmListItems<GtChainElement>(chainList);
    // A single element is a loop only if its curve is closed in itself.
    if (e.size() == 1)
        return e[0]->geometry()->isClose() != 0 ? 1 : 0;
    // This uses the coordinate type's own equality, so setPointTolerance does not affect the
    // answer.
    return e.front()->chainStartPoint() == e.back()->chainEndPoint() ? 1 : 0;
}

PmGeom* GtChain::startGeometry()
{
    return firstElement != nullptr ? firstElement->geometry() : nullptr;
}
