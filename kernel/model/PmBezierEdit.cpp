// The Bezier curve entity's editing operations: division, trimming at both ends, tangential
// extension, offsets and loop removal, stretching, the tangent line at an end, re-starting a
// closed curve, and the mapping through a point function or into a patch's (u, w) space.
#include "kernel/model/PmBezier.h"

#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/model/BezierDivision.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"

#include <cmath>
#include <vector>

namespace {

/// Shortfall from 1 of the cosine of two lines' unit directions under which they count as
/// parallel and have no closest points: an angle of some 1.4e-6 rad, about the point
/// tolerance's angle over a millimetre.
constexpr double kParallel = 1e-12;
/// A crossing farther than any model coordinate: the start of the nearest-crossing search.
constexpr double kFarAway = 1e20;

bool nearZero(double t)
{
    return std::fabs(t) < kBezierParamSame;
}
bool nearOne(double t)
{
    return std::fabs(t - 1.0) < kBezierParamSame;
}

/// Sets a parameter near an end exactly to it: false when t is near neither end.
bool snapToEnd(double& t)
{
    if (nearZero(t)) {
        t = 0.0;
    } else if (nearOne(t)) {
        t = 1.0;
    } else {
        return false;
    }
    return true;
}

PmList* newListOf(const std::vector<SpBezier>& curves)
{
    auto* list = new PmList();
    for (const SpBezier& c : curves)
        list->appendLast(new PmBezier(c));
    return list;
}

/// The point at end t (0 or 1) and the unit tangent leaving the curve there.
bool outwardTangent(const SpBezier& c, double t, SpCoord3& at, SpCoord3& dir)
{
    SpCoord3 d[2];
    if (c.getDifferentialVectorsFromPara(t, d, 1) == 0)
        return false;
    at = d[0];
    double u[3];
    if (pm_vector__unit_of(d[1], u) <= 0.0)
        return false;
    if (t == 0.0)
        pm_vector__negate(u); // EXACT: t was snapped to an end
    dir.set(u);
    return true;
}

/// Accuracy of the cubic form of a conic target.
constexpr double kConicFormTol = 1e-6;

/// A crossing of the tangent line with the target: its parameter along the line (unit
/// direction, so a length) and its point.
struct RayCrossing {
    double along = 0.0;
    SpCoord3 point;
};

/// Crossings of the curve with the whole line through `from` along the unit `dir`.
void lineCrossings(const SpBezier& c, const SpCoord3& from, const SpCoord3& dir, std::vector<RayCrossing>& found)
{
    if (c.getns() < 1)
        return;
    const BezierIsectPack pack(c, SpLine3(from, from + dir), 1, kPmPointTol);
    for (int i = 0; i < pack.crossingCount; ++i) {
        // The line runs from `from` to `from + dir`: its parameter is the length along it.
        found.push_back({pack.paramsOnOther[i], pack.crossPoints[i]});
    }
}

/// Where the line from `from` along the unit `dir` meets the target, and the target's
/// parameter nearest to `from` (nearParam, -1 when the target has none). Points, lines,
/// conics and Bezier curves are handled; false for any other target.
bool tangentLineMeets(PmGeom* target, const SpCoord3& from, const SpCoord3& dir, std::vector<RayCrossing>& found,
                      double& nearParam)
{
    found.clear();
    nearParam = -1.0;
    const int type = target->geometryType();
    if (type == kGeomTypePoint) {
        const SpCoord3 p = target->startP();
        const SpCoord3 offset = p - from;
        const double along = pm_vector__dot_product(offset, dir);
        if ((from + dir * along).distance(p) < kPmPointTol)
            found.push_back({along, p});
        nearParam = 0.0;
        return true;
    }
    if (type == kGeomTypeLine) {
        const SpCoord3 a = target->startP(), b = target->endP();
        double u[3];
        const double len = pm_vector__unit_direction(a, b, u);
        if (len < kPmPointTol)
            return false;
        double sep = 0.0, t1 = 0.0, t2 = 0.0, q1[3], q2[3];
        if (pm_line__closest_points(from, dir, a, u, kParallel, &sep, &t1, &t2, q1, q2) == 0 && sep < kPmPointTol &&
            t2 > -kPmPointTol && t2 < len + kPmPointTol) {
            found.push_back({t1, SpCoord3(q2[0], q2[1], q2[2])});
        }
        const double s = pm_vector__dot_product(from - a, u) / len;
        nearParam = std::min(1.0, std::max(0.0, s));
        return true;
    }
    if (type == kGeomTypeBezier) {
        const SpBezier& c = static_cast<PmBezier*>(target)->bezierData();
        lineCrossings(c, from, dir, found);
        double t = 0.0;
        SpCoord3 foot;
        if (c.getNearestPointOfCurve(from, &t, foot) == 1)
            nearParam = t;
        return true;
    }
    // Conics meet the line through their cubic form.
    SpBezier conic;
    if (auto* arc = dynamic_cast<PmArc*>(target)) {
        conic = SpBezier(arc->arcData(), kConicFormTol);
    } else if (auto* circle = dynamic_cast<PmCircle*>(target)) {
        conic = SpBezier(circle->circleData(), kConicFormTol);
    } else if (auto* ellipse = dynamic_cast<PmEllipse*>(target)) {
        conic = SpBezier(ellipse->ellipseData(), kConicFormTol);
    } else if (auto* ellArc = dynamic_cast<PmEllArc*>(target)) {
        conic = SpBezier(ellArc->ellarcData(), kConicFormTol);
    } else {
        return false;
    }
    lineCrossings(conic, from, dir, found);
    return true;
    return false;
}

/// The crossing nearest to `from` (the first of equals), or null.
const RayCrossing* nearestCrossing(const std::vector<RayCrossing>& found, const SpCoord3& from)
{
    const RayCrossing* best = nullptr;
    double bestDistance = kFarAway;
    for (const RayCrossing& c : found) {
        const double d = c.point.distance(from);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best;
}

} // namespace

// ---- division ----

PmList* PmBezier::divide(SpArrayD& params, bool snapJoints, bool mergeClosed)
{
    std::vector<SpBezier> pieces;
    if (!bezierDividePieces(bezier, params.data, params.arraySize(), snapJoints, mergeClosed, pieces)) {
        return nullptr;
    }
    return newListOf(pieces);
}

PmList* PmBezier::getDivideList(SpArrayD& params)
{
    return divide(params, false, false);
}

PmList* PmBezier::getDivideListTrimSurf(SpArrayD& params)
{
    return divide(params, true, false);
}

PmList* PmBezier::divideByparam(SpArrayD& params)
{
    return divide(params, false, true);
}

PmList* PmBezier::divideByParamTrimSurf(SpArrayD& params)
{
    return divide(params, true, true);
}

PmList* PmBezier::divideByParamForTrimBoth(double t1, double t2, PmGeom* atStart, PmGeom* atEnd)
{
    if (t1 > 0.0 && t2 < 1.0 && !nearZero(t1) && !nearOne(t2)) {
        SpArrayD both(2);
        both[0] = t1;
        both[1] = t2;
        return divideByparam(both);
    }
    if (nearZero(t1) && nearOne(t2)) {
        if (isClose() != 0)
            return nullptr;
        double a = t1, b = t2;
        PmList* started = expand(atStart, a, a);
        if (started == nullptr)
            return expand(atEnd, b, b);
        auto* first = static_cast<PmBezier*>(started->topItem());
        PmList* both = first != nullptr ? first->expand(atEnd, b, b) : nullptr;
        started->unref();
        return both;
    }
    const bool keepStart = !nearZero(t1); // cut at t1, extend the end toward atEnd
    const double cut = keepStart ? t1 : t2;
    SpArrayD at(1);
    at[0] = cut;
    auto* result = new PmList();
    if (isClose() != 0) {
        SpBezier open = bezier;
        open.setTerminationType(0);
        std::vector<SpBezier> pieces;
        if (bezierDividePieces(open, at.data, 1, false, false, pieces)) {
            for (const SpBezier& c : pieces)
                result->appendLast(new PmBezier(c));
        }
        return result;
    }
    // The piece that stays as cut, then the piece whose free end is extended.
    PmList* pieces = divideByparam(at);
    PmObject* kept = nullptr;
    PmBezier* piece = this;
    if (pieces != nullptr) {
        kept = keepStart ? pieces->topItem() : pieces->lastItem();
        piece = static_cast<PmBezier*>(keepStart ? pieces->lastItem() : pieces->topItem());
    }
    if (kept != nullptr)
        result->appendLast(kept);
    double t = keepStart ? t2 : t1;
    PmList* extended = piece->expand(keepStart ? atEnd : atStart, t, t);
    PmObject* grown = extended != nullptr ? extended->topItem() : nullptr;
    if (grown != nullptr) {
        result->appendLast(grown);
    } else {
        result->appendLast(piece == this ? duplicate() : piece);
    }
    if (extended != nullptr)
        extended->unref();
    if (pieces != nullptr)
        pieces->unref();
    return result;
}

// ---- extension ----

PmList* PmBezier::expand(PmGeom* target, double& t, double& /*unused*/)
{
    if (!snapToEnd(t))
        return nullptr;
    if (target == nullptr)
        return nullptr;
    SpCoord3 e, u;
    if (!outwardTangent(bezier, t, e, u))
        return nullptr;
    if (target->geometryType() == kGeomTypePoint && target->startP().equ(e, kPmPointTol) != 0) {
        auto* list = new PmList();
        list->appendLast(duplicate());
        return list;
    }
    std::vector<RayCrossing> crossings;
    double nearParam = -1.0;
    if (!tangentLineMeets(target, e, u, crossings, nearParam))
        return nullptr;
    const bool targetIsCurve = target->geometryType() == kGeomTypeBezier;
    bool qualifies = !crossings.empty();
    if (qualifies && targetIsCurve) {
        bool ahead = false;
        for (const RayCrossing& c : crossings)
            ahead = ahead || c.along > 0.0;
        qualifies = ahead && !nearZero(nearParam) && !nearOne(nearParam);
    }
    SpCoord3 goal;
    const RayCrossing* nearest = nearestCrossing(crossings, e);
    if (qualifies) {
        if (nearest->along < 0.0)
            return nullptr;
        goal = nearest->point;
    } else {
        if (!targetIsCurve || !(nearZero(nearParam) || nearOne(nearParam)))
            return nullptr;
        // The target ends near the curve's end: meet its own outward tangent line.
        SpCoord3 e2, u2;
        const auto& other = static_cast<PmBezier*>(target)->bezierData();
        if (!outwardTangent(other, nearZero(nearParam) ? 0.0 : 1.0, e2, u2))
            return nullptr;
        double sep = 0.0, s1 = 0.0, s2 = 0.0, q1[3], q2[3];
        if (pm_line__closest_points(e, u, e2, u2, kParallel, &sep, &s1, &s2, q1, q2) != 0 || sep >= kPmPointTol) {
            return nullptr;
        }
        if (s1 < 0.0 || s2 < 0.0) {
            if (nearest == nullptr || nearest->along < 0.0)
                return nullptr;
            goal = nearest->point;
        } else {
            goal.set(q1);
        }
    }
    SpBezier longer;
    bezier.expandBezierTant(t, goal, longer);
    if (longer.getns() < 1)
        return nullptr;
    auto* list = new PmList();
    list->appendLast(new PmBezier(longer));
    return list;
}

// ---- stretching and re-shaping ----

PmGeom* PmBezier::stretchEnt(SpCoord3& pick, SpCoord3& target)
{
    if (isClose() != 0) {
        SpMat44 move;
        move.createMoveMatrix(target - pick);
        transform(&move, 0);
        return this;
    }
    // Turns and scales the curve about fixed so that moving lands on to: false when the
    // stretch is undefined.
    auto stretch = [](SpBezier& c, const SpCoord3& fixed, const SpCoord3& moving, const SpCoord3& to) {
        double m[16];
        if (pm_matrix__stretch_to_point(fixed, moving, to, m) != 0)
            return false;
        const SpMat44 matrix(m);
        c.affineConvert(&matrix);
        return true;
    };
    auto movingEnd = [&pick](const SpBezier& c, SpCoord3& moving, SpCoord3& fixed) {
        SpCoord3 s, e;
        c.startPoint(s);
        c.endPoint(e);
        const bool endMoves = pick.distance(e) < pick.distance(s);
        moving = endMoves ? e : s;
        fixed = endMoves ? s : e;
    };
    auto reaches = [&target](const SpBezier& c) {
        SpCoord3 s, e;
        c.startPoint(s);
        c.endPoint(e);
        return s.equ(target, kPmPointTol) != 0 || e.equ(target, kPmPointTol) != 0;
    };
    SpCoord3 moving, fixed;
    movingEnd(bezier, moving, fixed);
    SpBezier copy = bezier;
    if (!stretch(copy, fixed, moving, target))
        return nullptr;
    if (!reaches(copy)) {
        // A stretch that turns by half a turn can miss: go past the target first, then back.
        SpCoord3 away;
        double dir[3];
        (void)pm_vector__unit_direction(moving, target, dir);
        away = target + SpCoord3(dir[0], dir[1], dir[2]);
        copy = bezier;
        if (!stretch(copy, fixed, moving, away))
            return nullptr;
        SpCoord3 moving2, fixed2;
        movingEnd(copy, moving2, fixed2);
        if (!stretch(copy, fixed, moving2, target) || !reaches(copy))
            return nullptr;
    }
    bezier = copy;
    updateBezierData();
    return length() == 0.0 ? nullptr : this; // EXACT: only a collapsed curve has no length
}

PmLine* PmBezier::getBezierTantLine(double t)
{
    if (!snapToEnd(t))
        return nullptr;
    SpCoord3 e, u;
    if (!outwardTangent(bezier, t, e, u))
        return nullptr;
    return new PmLine(e, e + u);
}

PmBezier* PmBezier::createChangeStartBezier(SpCoord3& p)
{
    if (isClose() == 0)
        return nullptr;
    double s = 0.0;
    SpCoord3 foot;
    if (bezier.getNearestPointOfCurve(p, &s, foot) != 1)
        return nullptr;
    if (nearZero(s) || nearOne(s))
        return static_cast<PmBezier*>(duplicate());
    const double at[2] = {0.0, s};
    std::vector<SpBezier> pieces;
    if (!bezierDividePieces(bezier, at, 2, false, false, pieces) || pieces.size() != 2)
        return nullptr;
    const SpBezier order[2] = {pieces[1], pieces[0]};
    SpBezier joined;
    if (SpBezier::chainTwoSplinesToOneSplineC1(order, joined) != 0)
        return nullptr;
    (void)joined.checkCloseAndSet();
    return new PmBezier(joined);
}

// ---- mapping ----

PmGeom* PmBezier::mapThenCreate(PmMapFunction mapp, double resol, double* error)
{
    BezierMappingState& s = bezierMappingState();
    s.emitted.clear();
    double spare = 0.0;
    mapThenAction(mapp, mapThenCreateAction, resol, error != nullptr ? error : &spare);
    SpBezier mapped;
    const bool built = s.failed == 0 && bezierFromMappedSegments(s.emitted, true, mapped);
    s.emitted.clear();
    return built ? new PmBezier(mapped) : nullptr;
}

void PmBezier::mapThenAction(PmMapFunction mapp, BezierSegmentAction actionp, double resol, double* error)
{
    bezierMapStart(mapp, nullptr, actionp, resol);
    *error = bezierMapRun(bezier, mapThenActionCheck);
}

void PmBezier::mapThenAction2(BezierUwMapping uw_mapp, BezierSegmentAction actionp, PmCurveTest check, double resol,
                              double* error)
{
    bezierMapStart(nullptr, uw_mapp, actionp, resol);
    *error = bezierMapRun(bezier, check);
}

int PmBezier::mapThenActionCheck(const double* points, int count, int depth)
{
    return bezierMapCheck(points, count, depth);
}

void PmBezier::mapThenCreateAction(double* points, int count)
{
    bezierMapCollect(points, count);
}

int PmBezier::mapThenActionXyzToUw(const double* points, int count, int depth)
{
    return bezierMapCheckXyzToUw(points, count, depth);
}

PmBezier* PmBezier::mapThenCreateXyzToUw(SpBezPatch* patch, BezierUwMapping uw_mapp, double resol, double* error)
{
    if (patch == nullptr || uw_mapp == nullptr)
        return nullptr;
    BezierMappingState& s = bezierMappingState();
    SpBox box;
    (void)patch->boundingBox(box);
    const double span = (box.xmax() - box.xmin()) + (box.ymax() - box.ymin()) + (box.zmax() - box.zmin());
    if (!(span > 0.0))
        return nullptr;
    s.patch = patch;
    s.uwTolerance = resol / span;
    s.emitted.clear();
    double spare = 0.0;
    mapThenAction2(uw_mapp, mapThenCreateAction, mapThenActionXyzToUw, resol, error != nullptr ? error : &spare);
    SpBezier mapped;
    const bool built = s.failed == 0 && bezierFromMappedSegments(s.emitted, false, mapped);
    s.emitted.clear();
    s.patch = nullptr;
    return built ? new PmBezier(mapped) : nullptr;
}
