/*
 * Cuts a curve at its crossing with one boundary or between its crossings with two, and can choose
 * one resulting piece by direction. trimCurve is the hub: it clears the last run, lets
 * findCrossing fill one slot per boundary, and hands over to trimAtOne or trimAtBoth, which store
 * the pieces through holdPieces. Pick points have to be set before the run, because they decide
 * which of several crossings counts. The fillet variant runs trimCurve itself and then reads the
 * same pieces and the first crossing.
 */
#include "kernel/tools/GtTrim.h"

#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtIntersect.h"

#include <cmath>

namespace {

/// Curve parameters (unit ranges), and mm where a point's distance from an end is asked: a
/// crossing within this of an end is at that end, and two crossings this close are one. The
/// parameter and the point tolerance, which have this value.
constexpr double kParamTolerance = 1e-6;
// 45 degrees in radians, the limit of the angle test in pieceAlongDirection.
constexpr double kQuarterPi = 0.7853981633974483;

} // namespace

GtTrim::GtTrim(PmGeom* c, PmGeom* b1, PmGeom* b2) :
    curve(c), boundary1(b1), boundary2(b2), trimBoth(b2 != nullptr ? 1 : 0)
{
    // One entity may fill two roles; each role takes its own reference, and the destructor gives
    // back each one.
    for (PmGeom* g : {curve, boundary1, boundary2})
        if (g != nullptr)
            g->ref();
    crossParams.resize(2);
    crossPoints.resize(2);
}

GtTrim::~GtTrim()
{
    for (PmGeom* g : {curve, boundary1, boundary2})
        if (g != nullptr)
            g->unref();
    if (pieceList != nullptr)
        pieceList->unref();
}

void GtTrim::setPickPoints(const SpCoord3& pc, const SpCoord3& p1)
{
    pickCurve = pc;
    pick1 = p1;
}

void GtTrim::setPickPoints(const SpCoord3& pc, const SpCoord3& p1, const SpCoord3& p2)
{
    setPickPoints(pc, p1);
    pick2 = p2;
}

SpCoord3 GtTrim::crossPoint(int i) const
{
    return i >= 0 && i < crossPoints.arraySize() ? crossPoints[i] : SpCoord3();
}

void GtTrim::holdPieces(PmList* list)
{
    // The old list is released before the new one is referenced, so `list` must not be the list
    // already held unless something else keeps it alive. Null just clears.
    if (pieceList != nullptr)
        pieceList->unref();
    pieceList = list;
    if (list != nullptr)
        list->ref();
}

int GtTrim::findCrossing(PmGeom* boundary, const SpCoord3& pick, int slot)
{
    if (curve == nullptr || boundary == nullptr)
        return 0;
    auto* isect = new GtIntersect(curve, boundary, 1);
    isect->ref();
    int found = 0;
    if (isect->result() != 0) {
        const int i = isect->getNearForTwoPick(pick, pick);
        // The EntF values belong to the entity passed first, the curve, so this parameter can be
        // used to divide it. They are stored before the intersection tool is released.
        crossPoints[slot] = isect->nearPoint_EntF(i);
        crossParams[slot] = isect->param_of_near_EntF(i);
        found = 1;
    }
    isect->unref();
    return found;
}

int GtTrim::trimCurve()
{
    holdPieces(nullptr);
    // The last run may have shrunk both arrays to the crossings it found; they are widened again
    // because findCrossing writes slots 0 and 1 by index.
    crossParams.resize(2);
    crossPoints.resize(2);
    crossCount = 0;
    trimResult = -1;
    if (findCrossing(boundary1, pick1, 0) == 0) {
        trimResult = 0;
        return trimResult;
    }
    crossCount = 1;
    if (boundary2 != nullptr) {
        if (findCrossing(boundary2, pick2, 1) == 0) {
            // A missing second crossing fails the whole trim, yet the first one stays readable
            // with a count of 1.
            trimResult = 0;
        } else {
            crossCount = 2;
        }
    }
    crossParams.resize(crossCount);
    crossPoints.resize(crossCount);
    if (trimResult == 0)
        return trimResult;
    if (trimBoth == 1)
        trimAtBoth();
    else
        trimAtOne();
    return trimResult;
}

void GtTrim::trimAtOne()
{
    // A single cut does not part a closed curve into two pieces, so the trim is refused.
    if (curve->isClose() != 0) {
        trimResult = 0;
        return;
    }
    const int kind = curve->geometryType();
    const double t = crossParams[0];
    const bool atBezierEnd =
        kind == kGeomTypeBezier && (std::fabs(t) <= kParamTolerance || std::fabs(t - 1.0) <= kParamTolerance);
    SpCoord3 at = crossPoints[0];
    // A crossing off the curve lies beyond an end, so the curve is extended instead of divided. A
    // Bezier curve crossed right at an end goes the same way: t = 0.9999995 counts as the end, t =
    // 0.99 is divided.
    if (curve->isOnEntity(at) == 0 || atBezierEnd) {
        double pickParam = 0.0;
        // For arcs the parameter nearest pickCurve tells expand which part to keep; other kinds
        // pass 0.
        if (kind == kGeomTypeArc || kind == kGeomTypeEllArc) {
            if (GtIntersect* near = curve->intersect(pickCurve); near != nullptr) {
                near->ref();
                if (near->numOfNearPoint() > 0)
                    pickParam = near->param_of_near_EntF(0);
                near->unref();
            }
        }
        double tc = t;
        holdPieces(curve->expand(boundary1, tc, pickParam));
        trimResult = pieceList != nullptr ? 2 : 0;
        return;
    }
    holdPieces(curve->divideByparam(crossParams));
    trimResult = pieceList != nullptr ? 1 : 0;
}

void GtTrim::trimAtBoth()
{
    if (crossCount < 2 || std::fabs(crossParams[0] - crossParams[1]) <= kParamTolerance) {
        // One crossing (the boundaries meet the curve at the same place): trim there.
        crossCount = 1;
        crossParams.resize(1);
        crossPoints.resize(1);
        trimAtOne();
        return;
    }
    // The boundaries are swapped along with the parameters so that each stays paired with its own
    // crossing: crossings at 0.8 and 0.3 give lo = 0.3 with boundary2 and hi = 0.8 with boundary1.
    const bool firstLower = crossParams[0] < crossParams[1];
    const double lo = firstLower ? crossParams[0] : crossParams[1];
    const double hi = firstLower ? crossParams[1] : crossParams[0];
    PmGeom* loBoundary = firstLower ? boundary1 : boundary2;
    PmGeom* hiBoundary = firstLower ? boundary2 : boundary1;
    holdPieces(curve->divideByParamForTrimBoth(lo, hi, loBoundary, hiBoundary));
    if (pieceList == nullptr) {
        trimResult = 0;
        return;
    }
    const auto n = pmListItems<PmGeom>(pieceList).size();
    trimResult = n == 1 ? 2 : (n > 1 ? 1 : 0);
}

GtTrimFillet::GtTrimFillet(PmGeom* c, PmGeom* b1, PmGeom* b2) : GtTrim(c, b1, b2) { }

template <class Match> PmGeom* GtTrimFillet::lastMatching(Match match)
{
    PmGeom* chosen = nullptr;
    SpCoord3 d;
    SpCoord3 at = crossPoints[0];
    for (PmGeom* piece : pmListItems<PmGeom>(pieceList)) {
        if (piece->isStart(at) != 0)
            piece->directionVectorOfStart(d, 1);
        else if (piece->isEnd(at) != 0)
            piece->directionVectorOfEnd(d, 1);
        // No early exit, so when several pieces match, the last in list order wins.
        if (match(d))
            chosen = piece;
    }
    return chosen;
}

PmGeom* GtTrimFillet::pieceAlongBoundary()
{
    trimCurve();
    if (pieceList == nullptr)
        return nullptr;
    const auto items = pmListItems<PmGeom>(pieceList);
    // A lone piece is returned without a direction test, and refDirection then keeps its earlier
    // value.
    if (items.size() == 1)
        return items.front();
    const SpCoord3 at = crossPoints[0];
    // Distances of 3 and 5 take the start direction, two equal distances above the tolerance take
    // the end.
    const double ds = at.distance(boundary1->startP());
    const double de = at.distance(boundary1->endP());
    // At an end, that end; between them, the nearer one.
    if (ds <= kParamTolerance || (de > kParamTolerance && ds < de))
        boundary1->directionVectorOfStart(refDirection, 0);
    else
        boundary1->directionVectorOfEnd(refDirection, 0);
    return lastMatching([this](const SpCoord3& d) { return refDirection.equ(d, kParamTolerance) != 0; });
}

PmGeom* GtTrimFillet::pieceAlongDirection(const SpCoord3& direction)
{
    refDirection = direction;
    trimCurve();
    if (pieceList == nullptr)
        return nullptr;
    // Unlike in pieceAlongBoundary, a lone piece must pass the angle test too, so null can follow
    // a successful trim.
    return lastMatching(
        [this](const SpCoord3& d) { return std::fabs(refDirection.angleByTwoDirection(d)) < kQuarterPi; });
}
