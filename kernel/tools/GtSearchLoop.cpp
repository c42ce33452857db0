/*
 * Finds closed loops of two to six curves by walking from curve end to curve end within a
 * tolerance. Three searches build on one another. GtSearchLoopM takes the curves of a set as
 * starts and runs a GtSearchLoop for them; that one collects loops through its start by running a
 * new GtSearchLoopS until no more is found. GtSearchLoopS does the walk itself, adding one element
 * at a time and backing out of dead ends. Id filter, options and tolerance go down through
 * handOn() before the inner search runs. The searches return 1 for found, 0 for none and -2 for an
 * interrupt.
 */
#include "kernel/tools/GtSearchLoop.h"

#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpScalar.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kMinLoop = 2;
constexpr int kMaxLoop = 6;

bool loopSizeOk(int n)
{
    return n >= kMinLoop && n <= kMaxLoop;
}

void release(PmObject* o)
{
    if (o != nullptr)
        o->unref();
}

/// A new held list of the items of `from`, each referenced by the list.
PmList* copyOf(PmList* from)
{
    auto* list = new PmList();
    list->ref();
    for (PmObject* o : pmListItems<PmObject>(from))
        list->appendLast(o);
    return list;
}

// Compares addresses, so two separate objects with the same shape count as different.
bool contains(PmList* list, PmObject* o)
{
    for (PmObject* x : pmListItems<PmObject>(list)) {
        if (x == o)
            return true;
    }
    return false;
}

} // namespace

// --- shared settings ---------------------------------------------------------------------------

void GtLoopSearchSettings::addGeometryId(int id)
{
    // The first id switches the filter on; from then on a curve needs a listed id to pass.
    geometryIds.insertData(id, geometryIds.arraySize());
    idFilter = true;
}

void GtLoopSearchSettings::setOptions(int a, int b)
{
    colourA = static_cast<std::int8_t>(a);
    colourB = static_cast<std::int8_t>(b);
}

int GtLoopSearchSettings::passesIdFilter(PmGeom* g) const
{
    if (!idFilter)
        return 1;
    const int id = g->geometryId();
    for (int i = 0; i < geometryIds.arraySize(); ++i) {
        if (geometryIds[i] == id)
            return 1;
    }
    return 0;
}

// Adds to the ids the other object already has, but overwrites its options and tolerance. With no
// ids here, the other's filter is not switched on.
void GtLoopSearchSettings::handOn(GtLoopSearchSettings& other) const
{
    for (int i = 0; i < geometryIds.arraySize(); ++i)
        other.addGeometryId(geometryIds[i]);
    other.setOptions(colourA, colourB);
    other.setTolerance(tolerance);
}

// --- one loop ----------------------------------------------------------------------------------

GtSearchLoopS::GtSearchLoopS(PmList* curves, PmGeom* start, int size, double tol)
{
    // The pool leaves out the start curve, so the walk cannot take it as a continuation. It is
    // also a list of its own, so removals during the walk do not reach the caller's list.
    curvePool = new PmList();
    curvePool->ref();
    for (PmGeom* c : pmListItems<PmGeom>(curves)) {
        if (c != start && passesIdFilter(c) != 0)
            curvePool->appendLast(c);
    }
    tolerance = tol;
    loopSize = size;
    loopList = new PmList();
    loopList->ref();
    startElement = new GtLoopElement(start);
    startElement->ref();
    loopList->append(startElement);
}

GtSearchLoopS::GtSearchLoopS() = default;

GtSearchLoopS::~GtSearchLoopS()
{
    release(curvePool);
    release(startElement);
    release(currentElement);
    release(loopList);
    release(candidates);
    release(deadCurves);
    release(unclosingCurves);
}

// Gathers the curves that touch the beginning of the start curve instead of its end, and returns
// how many there are. setCurrent() puts the point and the box at the end, so both have to be moved
// after that call.
int GtSearchLoopS::startBackward()
{
    if (startElement == nullptr || curvePool == nullptr)
        return 0;
    setCurrent(startElement);
    currentPoint = startElement->chainStartPoint();
    setSearchBox(currentPoint);
    searchingBackward = true;
    dropCandidates();
    candidates = new PmList();
    candidates->ref();
    collectLoopCandidates();
    return candidates->itemCount();
}

// makeLoopElement() gives an element that sets out from the beginning of the start curve;
// reversing it makes it arrive there, as a closing curve must. A curve with neither end there is
// noted once for isExcludedFromClosing() and gives null.
GtLoopElement* GtSearchLoopS::closingElementOf(PmGeom* c)
{
    if (startElement == nullptr || c == nullptr)
        return nullptr;
    GtLoopElement* k = makeLoopElement(c, startElement->chainStartPoint());
    if (k != nullptr) {
        k->reverse();
        return k;
    }
    if (unclosingCurves == nullptr) {
        unclosingCurves = new PmList();
        unclosingCurves->ref();
    }
    if (!contains(unclosingCurves, c))
        unclosingCurves->appendLast(c);
    return nullptr;
}

int GtSearchLoopS::isExcludedFromClosing(PmGeom* c) const
{
    return unclosingCurves != nullptr && contains(unclosingCurves, c) ? 1 : 0;
}

PmGeom* GtSearchLoopS::startGeometry()
{
    return startElement != nullptr ? startElement->geometry() : nullptr;
}

// A start curve that is closed in itself, or that the id filter rejects, gives 0 without a walk.
// Otherwise extendLoop() leaves its answer in status.
int GtSearchLoopS::search()
{
    status = 0;
    if (!loopSizeOk(loopSize) || startElement == nullptr)
        return 0;
    PmGeom* start = startElement->geometry();
    if (start->isClose() != 0 || passesIdFilter(start) == 0)
        return 0;
    setCurrent(startElement);
    extendLoop();
    return status;
}

void GtSearchLoopS::setSearchBox(const SpCoord3& p)
{
    const SpCoord3 d(tolerance, tolerance, tolerance);
    searchBox = SpBox(p - d, p + d);
}

void GtSearchLoopS::setCurrent(GtLoopElement* e)
{
    // The new reference is taken before the old one is released, since e may already be the
    // current element, as when search() follows startBackward().
    e->ref();
    release(currentElement);
    currentElement = e;
    currentPoint = e->chainEndPoint();
    setSearchBox(currentPoint);
}

void GtSearchLoopS::dropCandidates()
{
    release(candidates);
    candidates = nullptr;
}

// A pass first deals with a full loop, then gathers the curves at currentPoint and either adds one
// or steps back. When no way is left it returns with status still 0. A curve once marked dead is
// not tried again in this search.
void GtSearchLoopS::extendLoop()
{
    // Every pass takes a curve out of the pool or declares one dead, and neither happens twice
    // to a curve: the walk ends within a number of passes set by the pool's size.
    const int bound = 2 * (curvePool->itemCount() + loopSize) + 4;
    for (int pass = 0;; ++pass) {
        if (PmInterrupt::IsStop() != 0) {
            status = -2;
            return;
        }
        // With 5 curves in the pool and a loop size of 4 the bound is 22. Giving up here leaves
        // status unchanged and is recorded in walkBound.
        if (pass > bound) {
            walkBound = 1;
            return;
        }
        dropCandidates();
        if (loopList->itemCount() == loopSize) {
            if (closesLoop()) {
                status = 1;
                return;
            }
            backtrack();
        }
        candidates = new PmList();
        candidates->ref();
        collectLoopCandidates();
        if (status == -2)
            return;
        if (candidates->itemCount() > 0) {
            // When one place is left, the curve must also lead back to the start: for a loop of 4,
            // that is once 3 elements are in. A null choice does not end the walk. It has marked
            // at least one candidate dead, so the next pass has fewer to choose from.
            GtLoopElement* choice = loopList->itemCount() + 1 == loopSize ? pickClosing() : pickNext();
            if (choice != nullptr) {
                // loopList and setCurrent() must have their references to choice before
                // dropCandidates() releases the list it came from. Its curve leaves the pool so
                // that the loop cannot use it twice.
                loopList->current(loopList->itemCount() - 1);
                loopList->append(choice);
                setCurrent(choice);
                curvePool->remove(choice->geometry());
                dropCandidates();
            }
            continue;
        }
        // With the start alone there is nothing to step back from, and with an empty pool there is
        // no other curve to try.
        if (loopList->itemCount() < 2 || curvePool->itemCount() == 0)
            return;
        backtrack();
        bool allDead = true;
        for (PmGeom* c : pmListItems<PmGeom>(curvePool))
            allDead = allDead && isDead(c);
        if (allDead)
            return;
    }
}

void GtSearchLoopS::collectLoopCandidates()
{
    for (PmGeom* c : pmListItems<PmGeom>(curvePool)) {
        if (PmInterrupt::IsStop() != 0) {
            // The candidates may be incomplete at this point, so extendLoop() looks at status
            // before it uses them.
            status = -2;
            return;
        }
        if (!acceptCurve(c))
            continue;
        GtLoopElement* e = makeLoopElement(c, currentPoint);
        if (e != nullptr)
            candidates->appendLast(e);
    }
}

bool GtSearchLoopS::isDead(PmGeom* c)
{
    return deadCurves != nullptr && contains(deadCurves, c);
}

void GtSearchLoopS::markDead(PmGeom* c)
{
    if (deadCurves == nullptr) {
        deadCurves = new PmList();
        deadCurves->ref();
    }
    deadCurves->appendLast(c);
}

// The look through the candidates keeps a curve that is in the pool twice from being offered
// twice. The box test is a coarse one: a curve that merely passes near the point gets through, and
// makeLoopElement() then rejects it by its ends.
bool GtSearchLoopS::acceptCurve(PmGeom* c)
{
    if (currentElement != nullptr && c == currentElement->geometry())
        return false;
    if (isDead(c))
        return false;
    for (GtLoopElement* k : pmListItems<GtLoopElement>(candidates)) {
        if (k->geometry() == c)
            return false;
    }
    if (passesIdFilter(c) == 0)
        return false;
    SpBox box;
    c->getBoundary(box);
    return box.isBoundCross(searchBox) != 0;
}

// Direction 1 means that c starts at p, -1 that it ends there, so the walk enters the curve at p
// either way. The start is tested first, so a curve with both ends at p runs forward. Besides
// passing equ(), the end must lie strictly closer than the tolerance.
GtLoopElement* GtSearchLoopS::makeLoopElement(PmGeom* c, const SpCoord3& p)
{
    const SpCoord3 s = c->startP();
    const SpCoord3 e = c->endP();
    int direction = 0;
    const SpCoord3* end = nullptr;
    if (s.equ(p, tolerance) != 0) {
        direction = 1;
        end = &s;
    } else if (e.equ(p, tolerance) != 0) {
        direction = -1;
        end = &e;
    }
    if (end == nullptr || p.distance(*end) >= tolerance)
        return nullptr;
    auto* k = new GtLoopElement(c);
    k->setDirection(direction);
    return k;
}

// Prefers the candidate whose direction makes the largest angle with that of the current element:
// angles of 2.0 and 1.5 radians give t of about 1.14 and 1.64, and the first wins. On equal t the
// earlier candidate stays. Parallel directions, the same way or opposite, are marked dead, so with
// candidates present null means that all of them were.
GtLoopElement* GtSearchLoopS::pickNext()
{
    const SpCoord3 r = gt_travel_direction(currentElement, 0, 0);
    GtLoopElement* choice = nullptr;
    double kept = 0;
    for (GtLoopElement* k : pmListItems<GtLoopElement>(candidates)) {
        const SpCoord3 v = gt_travel_direction(k, 1, 0);
        const double t = std::numbers::pi - std::fabs(r.angleByTwoDirection(v));
        if (sp_near_equal(t, 0.0, SpAngle::kEqualTolerance) != 0 ||
            sp_near_equal(t, std::numbers::pi, SpAngle::kEqualTolerance) != 0) {
            markDead(k->geometry());
            continue;
        }
        if (choice == nullptr || t < kept) {
            choice = k;
            kept = t;
        }
    }
    return choice;
}

// Tries the best candidate alone. If it does not close the loop, closesWith() has marked it dead,
// and the next pass of extendLoop() can turn to another.
GtLoopElement* GtSearchLoopS::pickClosing()
{
    GtLoopElement* choice = pickNext();
    if (choice == nullptr || !closesWith(choice))
        return nullptr;
    return choice;
}

bool GtSearchLoopS::closesWith(GtLoopElement* k)
{
    if (startElement->chainStartPoint().equ(k->chainEndPoint(), tolerance) != 0)
        return true;
    markDead(k->geometry());
    return false;
}

// A chain shorter than loopSize does not count as closed, even if its ends meet.
bool GtSearchLoopS::closesLoop()
{
    if (loopList->itemCount() == 0 || loopList->itemCount() < loopSize)
        return false;
    auto* first = static_cast<GtLoopElement*>(loopList->topItem());
    auto* last = static_cast<GtLoopElement*>(loopList->lastItem());
    return first->chainStartPoint().equ(last->chainEndPoint(), tolerance) != 0;
}

// Takes off the last element but not the start. Its curve is marked dead and does not return to
// the pool. setCurrent() then puts the point and the search box back to the end of the element
// before it.
void GtSearchLoopS::backtrack()
{
    if (loopList->itemCount() <= 1)
        return;
    auto* last = static_cast<GtLoopElement*>(loopList->lastItem());
    markDead(last->geometry());
    loopList->current(loopList->itemCount() - 1);
    loopList->remove();
    setCurrent(static_cast<GtLoopElement*>(loopList->lastItem()));
}

// --- every loop through one start curve --------------------------------------------------------

GtSearchLoop::GtSearchLoop(PmList* list, PmGeom* start, int size, double tol) : GtLoopSearchSettings(6, 0)
{
    // A copy, because search() withdraws curves from it.
    curves = copyOf(list);
    loops = new PmList();
    loops->ref();
    startCurve = start;
    if (startCurve != nullptr)
        startCurve->ref();
    loopSize = size;
    tolerance = tol;
}

GtSearchLoop::GtSearchLoop() : GtLoopSearchSettings(6, 0) { }

GtSearchLoop::~GtSearchLoop()
{
    release(curves);
    release(loops);
    release(startCurve);
}

// The curves of a found loop, apart from the start, are withdrawn, so the next pass must find
// another way round. With two separate loops through the start, two passes add them, the third
// finds none, and the result is 1. An interrupt gives -2 but keeps the loops found so far.
int GtSearchLoop::search()
{
    status = 0;
    if (!loopSizeOk(loopSize) || startCurve == nullptr || startCurve->isClose() != 0)
        return 0;
    // Every pass that finds a loop withdraws at least one curve, so there are at most as many
    // passes as curves.
    const int bound = curves->itemCount() + 1;
    for (int pass = 0; pass <= bound; ++pass) {
        if (PmInterrupt::IsStop() != 0) {
            status = -2;
            return -2;
        }
        auto* single = new GtSearchLoopS(curves, startCurve, loopSize, tolerance);
        single->ref();
        // The constructor has already filled the pool, before these ids were handed over. They
        // take effect in search() and acceptCurve().
        handOn(*single);
        const int found = single->search();
        if (found != 1) {
            single->unref();
            if (found == -2)
                status = -2;
            return status;
        }
        status = 1;
        PmList* loop = single->getLoop();
        // This list's reference keeps the loop alive after single is released.
        loops->appendLast(loop);
        for (GtLoopElement* e : pmListItems<GtLoopElement>(loop)) {
            if (e->geometry() != startCurve)
                curves->remove(e->geometry());
        }
        single->unref();
    }
    return status;
}

// --- every loop of a curve set -----------------------------------------------------------------

GtSearchLoopM::GtSearchLoopM(PmList* list, int size, double tol) : GtLoopSearchSettings(6, 0)
{
    curves = copyOf(list);
    // curves fixes which starts are tried and in what order; remainingStarts is the pool they draw
    // on, and it shrinks.
    remainingStarts = copyOf(list);
    loops = new PmList();
    loops->ref();
    loopSize = size;
    tolerance = tol;
}

GtSearchLoopM::GtSearchLoopM() : GtLoopSearchSettings(6, 0) { }

GtSearchLoopM::~GtSearchLoopM()
{
    release(curves);
    release(loops);
    release(remainingStarts);
}

int GtSearchLoopM::search()
{
    status = 0;
    if (!loopSizeOk(loopSize) || curves == nullptr || remainingStarts == nullptr)
        return 0;
    for (PmGeom* q : pmListItems<PmGeom>(curves)) {
        if (PmInterrupt::IsStop() != 0) {
            status = -2;
            break;
        }
        auto* one = new GtSearchLoop(remainingStarts, q, loopSize, tolerance);
        one->ref();
        handOn(*one);
        const int found = one->search();
        if (found == 1) {
            status = 1;
            addLoops(one->getLoops());
            // A start whose loops have been found leaves the pool, so later starts do not come
            // upon them again. A start without a loop stays in it.
            remainingStarts->remove(q);
        }
        one->unref();
        if (found == -2) {
            status = -2;
            break;
        }
        if (remainingStarts->itemCount() == 0)
            break;
    }
    // The pool is given up after one run, so a second call returns 0 at its first test. The loops
    // found stay in loops.
    release(remainingStarts);
    remainingStarts = nullptr;
    return status;
}

// Loops are added as they are checked, so equal ones within the same list are caught too.
void GtSearchLoopM::addLoops(PmList* list)
{
    for (PmList* loop : pmListItems<PmList>(list)) {
        if (!isDuplicateLoop(loop))
            loops->appendLast(loop);
    }
}

// Two loops are the same when loopSize of their curves agree, whatever the order or direction. For
// size 4, a b c d and c d a b agree in 4 curves, so the second is a duplicate; a b c d and a b c e
// agree in 3, so both stay.
bool GtSearchLoopM::isDuplicateLoop(PmList* loop)
{
    const std::vector<GtLoopElement*> mine = pmListItems<GtLoopElement>(loop);
    for (PmList* kept : pmListItems<PmList>(loops)) {
        int same = 0;
        for (GtLoopElement* e : pmListItems<GtLoopElement>(kept)) {
            for (GtLoopElement* k : mine) {
                if (e->geometry() == k->geometry())
                    ++same;
            }
            if (same >= loopSize)
                return true;
        }
    }
    return false;
}
