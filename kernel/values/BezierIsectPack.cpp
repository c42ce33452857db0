// The intersection pack's set-up and its crossing passes: points, lines and planes go to their
// own solvers, every other element is a curve crossed with the curve by the polynomial search
// (plain curves) or the rational one (conics).
#include "kernel/values/BezierIsectPack.h"

#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmCurveSubdivide.h"
#include "kernel/evalcore/PmIntersect.h"
#include "kernel/evalcore/PmRBezier.h"
#include "kernel/evalcore/PmRCurveQuery.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/values/BezierLinePack.h"
#include "kernel/values/BezierPlanePack.h"
#include "kernel/values/CurvePackGather.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpPlane.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>

namespace {

// Crossings of the curve passes are found within this distance; crossings closer than it are
// one crossing.
constexpr double kCrossTolerance = 1e-6;
// Two crossings of a pair whose tangents are this close to parallel (or opposite) are one
// tangential touch seen twice.
constexpr double kTouchAngleRad = 0.1;
// The elliptic arc's ellipse is crossed as cubic pieces within this tolerance.
constexpr double kEllipsePieceTolerance = 1e-6;
// Rows of the point case's tables.
constexpr int kPointRows = 30;
// Parameter interval of a whole segment handed to the segment searches.
const double kWholeSegment[2] = {0.0, 1.0};

SpCoord3 midpoint(const SpCoord3& a, const SpCoord3& b)
{
    return (a + b) * 0.5;
}

bool within(const SpCoord3& a, const SpCoord3& b, double x)
{
    int index = 0;
    return pm_vector__find_within(a, b, 1, x, &index) == 1;
}

} // namespace

// The tolerance is set before the body runs because solvePoint compares the distance with it. The
// status of the solve is dropped here, so a caller sees only the counts and tables.
BezierIsectPack::BezierIsectPack(const SpBezier& c, const SpCoord3& e, int m, double tol) : tolerance(tol)
{
    (void)calcPoint(c, e, m);
}
// The line and plane routes do not read the tolerance: their own packs decide what counts as a
// crossing.
BezierIsectPack::BezierIsectPack(const SpBezier& c, const SpLine3& e, int m, double tol) : tolerance(tol)
{
    (void)calcLine(c, e, m);
}
BezierIsectPack::BezierIsectPack(const SpBezier& c, const SpArc3& e, int m, double tol) : tolerance(tol)
{
    (void)calcArc(c, e, m);
}
BezierIsectPack::BezierIsectPack(const SpBezier& c, const SpCircle3& e, int m, double tol) : tolerance(tol)
{
    (void)calcCircle(c, e, m);
}
BezierIsectPack::BezierIsectPack(const SpBezier& c, const SpEllipse3& e, int m, double tol) : tolerance(tol)
{
    (void)calcEllipse(c, e, m);
}
BezierIsectPack::BezierIsectPack(const SpBezier& c, const SpEllArc3& e, int m, double tol) : tolerance(tol)
{
    (void)calcEllArc(c, e, m);
}
BezierIsectPack::BezierIsectPack(const SpBezier& c, const SpBezier& e, int m, double tol) : tolerance(tol)
{
    (void)calcBezier(c, e, m);
}
BezierIsectPack::BezierIsectPack(const SpBezier& c, const SpPlane& e, int m, double tol) : tolerance(tol)
{
    (void)calcPlane(c, e, m);
}

// Resets the mode, the form and both counts before a new solve. The tables and the distance keep
// their earlier values until the chosen route writes them, so the counts tell which rows are
// valid. Form 1 selects the plain polynomial routines, form 0 the rational ones.
void BezierIsectPack::begin(int newMode, int form)
{
    mode = newMode;
    plainForm = form;
    crossingCount = 0;
    approachCount = 0;
}

// Crossings have no parameter tables of their own: their parameters sit in the same rows of
// paramsOnCurve and paramsOnOther. The approach size must therefore never be smaller than the
// number of crossings.
void BezierIsectPack::resizeResults(int crossSize, int approachSize)
{
    resizeAll(crossSize, crossPoints);
    resizeAll(approachSize, pointsOnCurve, paramsOnCurve, pointsOnOther, paramsOnOther);
}

int BezierIsectPack::calcPoint(const SpBezier& c, const SpCoord3& p, int newMode)
{
    begin(newMode, 1);
    curve = c;
    point = p;
    return solvePoint();
}

int BezierIsectPack::solvePoint()
{
    // The tables get their full 30 rows first because the loop writes by index; the call at the
    // end cuts them to the counts.
    resizeResults(kPointRows, kPointRows);
    int count = 0;
    double ts[kPointRows];
    SpCoord3 feet[kPointRows];
    double nearest = 0.0;
    const SpBezier& plain = curve;
    const int status = plain.getNearestPointOfCurveMany(point, &count, ts, feet, &nearest);
    approachCount = count;
    distance = count > 0 ? nearest : 0.0;
    // The nearest distance decides for all feet at once. With tolerance 0.01 and two feet at
    // distance 0.004 both become crossings, at 0.05 neither does. With no feet the distance is 0
    // but count is 0 too, so no crossing appears.
    crossingCount = std::fabs(distance) < tolerance ? count : 0;
    for (int i = 0; i < count; ++i) {
        paramsOnCurve[i] = ts[i];
        pointsOnCurve[i] = feet[i];
        pointsOnOther[i] = point;
        paramsOnOther[i] = 0.0;
        if (i < crossingCount)
            crossPoints[i] = midpoint(point, feet[i]);
    }
    resizeResults(crossingCount, approachCount);
    return status;
}

// Crossings take precedence over approaches. When there are some, they also fill the approach
// rows, with the same point on both elements, so readers of either set of tables get an answer.
// The curve member is not set on this route.
int BezierIsectPack::calcLine(const SpBezier& c, const SpLine3& line, int newMode)
{
    begin(newMode, 1);
    const BezierLinePack pack(c, line);
    distance = pack.distance();
    const bool crossed = pack.crossCount > 0;
    const int n = crossed ? pack.crossCount : pack.approachCount;
    approachCount = n;
    crossingCount = crossed ? n : 0;
    resizeResults(crossingCount, approachCount);
    for (int j = 0; j < n; ++j) {
        pointsOnCurve[j] = crossed ? pack.crossPoints[j] : pack.approachPointsOnCurve[j];
        pointsOnOther[j] = crossed ? pack.crossPoints[j] : pack.approachPointsOnLine[j];
        paramsOnOther[j] = crossed ? pack.crossParamsOnLine[j] : pack.approachParamsOnLine[j];
        if (crossed)
            crossPoints[j] = pack.crossPoints[j];
        // The pack worked on the cubic form: the parameter is taken again on this curve.
        double t = crossed ? pack.crossParamsOnCurve[j] : pack.approachParamsOnCurve[j];
        // The pack's parameter goes in as the initial value of t and the projection may replace
        // it. The result of the call is ignored, so if it leaves t alone the pack's value is
        // stored.
        SpCoord3 foot;
        (void)c.getNearestPointOfCurve(pointsOnCurve[j], &t, foot);
        paramsOnCurve[j] = t;
    }
    return 0;
}

int BezierIsectPack::calcPlane(const SpBezier& c, const SpPlane& plane, int newMode)
{
    begin(newMode, 1);
    resizeResults(kPointRows, kPointRows);
    const BezierPlanePack pack(plane, c);
    distance = pack.distance();
    const bool crossed = pack.crossCount > 0;
    const int n = crossed ? pack.crossCount : pack.approachCount;
    approachCount = n;
    crossingCount = crossed ? n : 0;
    resizeResults(crossingCount, approachCount);
    for (int j = 0; j < n; ++j) {
        pointsOnCurve[j] = crossed ? pack.crossPoints[j] : pack.approachPointsOnCurve[j];
        pointsOnOther[j] = crossed ? pack.crossPoints[j] : pack.approachPointsOnPlane[j];
        paramsOnCurve[j] = crossed ? pack.crossParamsOnCurve[j] : pack.approachParamsOnCurve[j];
        // A plane has no single parameter to report, so the row holds 0. The curve parameters are
        // taken from the pack as they are, without the projection that calcLine makes.
        paramsOnOther[j] = 0.0;
        if (crossed)
            crossPoints[j] = pack.crossPoints[j];
    }
    return 0;
}

int BezierIsectPack::calcArc(const SpBezier& c, const SpArc3& arc, int newMode)
{
    begin(newMode, 0);
    curve = c;
    // The arc is replaced by its whole circle, so its start and end play no part: a crossing may
    // lie on the circle outside the arc.
    other = SpRBezier(SpCircle3(arc.corigin(), arc.cradius(), arc.cnormal()));
    return solveCurves();
}

int BezierIsectPack::calcCircle(const SpBezier& c, const SpCircle3& circle, int newMode)
{
    begin(newMode, 0);
    curve = c;
    other = SpRBezier(circle);
    return solveCurves();
}

int BezierIsectPack::calcEllipse(const SpBezier& c, const SpEllipse3& ellipse, int newMode)
{
    begin(newMode, 0);
    curve = c;
    other = SpRBezier(ellipse);
    return solveCurves();
}

int BezierIsectPack::calcEllArc(const SpBezier& c, const SpEllArc3& arc, int newMode)
{
    begin(newMode, 0);
    curve = c;
    // As with the circular arc, the full ellipse is built from the arc's frame and radii and the
    // arc's ends are left out.
    SpEllipse3 whole;
    whole.setOrigin(arc.corigin());
    whole.setRadius(arc.cradiusLong(), arc.cradiusShort());
    whole.setSelf(arc.cself().radian());
    whole.setNormal(arc.cnormal());
    whole.setXaxis(arc.cxaxis());
    SpBezier pieces;
    // If the conversion fails, an empty curve takes the place of the pieces. With no segments
    // solveCurves skips the crossing search and reports -1 instead of working on half-made data.
    if (pieces.convertEllipseToBezier(whole, kEllipsePieceTolerance) != 0)
        pieces = SpBezier();
    other = pieces;
    return solveCurves();
}

int BezierIsectPack::calcBezier(const SpBezier& c, const SpBezier& c2, int newMode)
{
    begin(newMode, 1);
    curve = c;
    other = c2;
    return solveCurves();
}

// Runs the crossing search and, unless mode is 1, falls back to the nearest approach when no
// crossing was found or the search failed. A failed search still returns its own negative status,
// even if the approach search then fills the tables.
int BezierIsectPack::solveCurves()
{
    resizeResults(kCurveResults, kCurveResults);
    gaps.clear();
    int status = -1;
    if (curve.getns() > 0 && other.getns() > 0) {
        status = plainForm == 1 ? intersectPlain(kCrossTolerance) : intersectRational(kCrossTolerance);
    }
    const bool failed = status < 0;
    if (failed)
        crossingCount = 0;
    // Crossings are reported as approaches at distance 0. In mode 1 this also ends a successful
    // search that found none, with both counts 0.
    if (!failed && (mode == 1 || crossingCount > 0)) {
        approachCount = crossingCount;
        distance = 0.0;
        for (int i = 0; i < crossingCount; ++i)
            pointsOnCurve[i] = pointsOnOther[i] = crossPoints[i];
        resizeResults(crossingCount, approachCount);
        return status;
    }
    // Only a failed search gets here in mode 1, so the status returned is negative.
    if (mode == 1) {
        approachCount = 0;
        distance = 0.0;
        return status;
    }
    const int found = nearestApproach(tolerance);
    if (found < 0) {
        approachCount = 0;
        return failed ? status : found;
    }
    // A gap below the tolerance counts as contact. crossingCount is 0 at this point, so the
    // midpoints fill the rows from 0 and match the parameters already stored by nearestApproach.
    // With no pairs the distance is also 0, but the loop adds nothing.
    if (std::fabs(distance) < tolerance) {
        for (int i = 0; i < approachCount; ++i) {
            crossPoints[crossingCount++] = midpoint(pointsOnCurve[i], pointsOnOther[i]);
        }
    }
    return failed ? status : found;
}

// Writes one crossing across four parallel tables. Row at must exist in each, so a new crossing
// needs its gaps entry pushed first.
void BezierIsectPack::storeCrossing(int at, const SpCoord3& p, double s, double t, double gap)
{
    crossPoints[at] = p;
    paramsOnCurve[at] = s;
    paramsOnOther[at] = t;
    gaps[at] = gap;
}

// Keeps one row per place: a point within x of a stored crossing replaces it only when its gap is
// smaller, for instance 1e-7 against 4e-7. This matters at joints, where two neighbouring segments
// can both yield the same crossing. False means the table is full and the point was not stored.
bool BezierIsectPack::mergeCrossing(const SpCoord3& p, double s, double t, double gap, double x)
{
    for (int i = 0; i < crossingCount; ++i) {
        if (!within(crossPoints[i], p, x))
            continue;
        if (gaps[i] > gap)
            storeCrossing(i, p, s, t, gap);
        return true;
    }
    if (crossingCount >= kPlainCrossings)
        return false;
    gaps.push_back(0.0);
    storeCrossing(crossingCount++, p, s, t, gap);
    return true;
}

int BezierIsectPack::intersectPlain(double x)
{
    const int nA = curve.getnc(), nsA = curve.getns();
    const int nB = other.getnc(), nsB = other.getns();
    if (nA > kRBezierMaxOrder || nB > kRBezierMaxOrder)
        return -1;
    try {
        // Memory is taken here, inside the guard, because the later push_back calls on gaps have
        // none around them.
        gaps.reserve(kCurveResults);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    const double* knotsA = curve.getknotp();
    const double* knotsB = other.getknotp();
    for (int u = 0; u < nsA; ++u) {
        // Each segment has its own nA control points of three doubles, so segment 2 of a cubic
        // starts at double 3 * 4 * 2 = 24.
        const double* a = curve.getcvp() + 3 * nA * u;
        double boxA[6];
        pm_points__bounding_box_grid(a, 1, nA, boxA);
        for (int v = 0; v < nsB; ++v) {
            const double* b = other.getcvp() + 3 * nB * v;
            double boxB[6];
            pm_points__bounding_box_grid(b, 1, nB, boxB);
            // Box pairs more than the margin apart are passed over before the costly segment
            // search.
            if (pm_box__disjoint_with_margin(boxA, boxB, x) < 0)
                continue;
            // Segments lying along each other have no crossing points: nor have the rest of
            // the other curve's segments against this one.
            if (pm_bezier__overlap_from_ends(a, nA, b, nB, x, boxA, boxB) == 1)
                break;
            const PmCurveRecord ra{a, nA, kWholeSegment}, rb{b, nB, kWholeSegment};
            int count = 0;
            double pts[3 * kIntersectTableSize], tsA[kIntersectTableSize];
            double tsB[kIntersectTableSize], onA[3 * kIntersectTableSize];
            double onB[3 * kIntersectTableSize];
            const int status = pm_bezier__intersect_curve(ra, rb, x, 0.0, &count, pts, tsA, tsB, onA, onB);
            if (status < 0)
                return status;
            for (int k = 0; k < count; ++k) {
                // The search works in 0 to 1 on each segment; this maps back to the curve's knots.
                // On a segment from 0.5 to 1, a local 0.4 becomes 0.5 + 0.5 * 0.4 = 0.7.
                const double s = knotsA[u] + (knotsA[u + 1] - knotsA[u]) * tsA[k];
                const double t = knotsB[v] + (knotsB[v + 1] - knotsB[v]) * tsB[k];
                const double gap = pm_vector__distance(onA + 3 * k, onB + 3 * k);
                (void)mergeCrossing(SpCoord3(pts[3 * k], pts[3 * k + 1], pts[3 * k + 2]), s, t, gap, x);
                // A full table ends the search at once, before the end contacts and the removal of
                // doubles are run.
                if (crossingCount == kPlainCrossings)
                    return kTableFull;
            }
        }
    }
    // The end contacts go first so that the removal of doubles also sees the rows they add.
    endContacts(x);
    dropDoubleCrossings(x);
    return 0;
}

void BezierIsectPack::endContacts(double x)
{
    bool otherEndRecorded = false;
    // The ends of the other curve against this curve, then this curve's ends against it.
    for (int k = 0; k < 4; ++k) {
        const bool otherEnd = k < 2;
        const double own = k % 2 == 0 ? 0.0 : 1.0;
        const SpRBezier& owner = otherEnd ? other : curve;
        const SpRBezier& tested = otherEnd ? curve : other;
        SpCoord3 e;
        if (own == 0.0) { // EXACT: the two ends
            owner.startPoint(e);
        } else {
            owner.endPoint(e);
        }
        // The subdivision test only says whether the end is near some segment. The foot and its
        // parameter on the whole curve come from the projection below.
        if (pointNearCurve(tested, e, x) != 1)
            continue;
        double f = 0.0;
        SpCoord3 foot;
        if (!nearestOnElement(tested, e, &f, foot))
            continue;
        const double gap = e.distance(foot);
        // The negated comparison also passes over a gap that is not a number.
        if (!(gap < x))
            continue;
        const SpCoord3 contact = midpoint(e, foot);
        // The rows keep the curve's parameter first whichever element owns the end, so the two
        // values swap roles with otherEnd.
        const double s = otherEnd ? f : own;
        const double t = otherEnd ? own : f;
        int stored = -1;
        for (int i = 0; i < crossingCount && stored < 0; ++i) {
            if (within(crossPoints[i], contact, x))
                stored = i;
        }
        if (stored >= 0) {
            // The stored row gives way only to a smaller gap, and only after an end of the other
            // curve has been recorded.
            if (!(gaps[stored] > gap && otherEndRecorded))
                continue;
            storeCrossing(stored, contact, s, t, gap);
        } else {
            if (crossingCount >= kPlainCrossings)
                continue;
            gaps.push_back(0.0);
            storeCrossing(crossingCount++, contact, s, t, gap);
        }
        if (otherEnd)
            otherEndRecorded = true;
    }
}

// Gives 1 at the first segment that comes within x of the point and -1 if none does; the projected
// point and its parameter are not passed on.
int BezierIsectPack::pointNearCurve(const SpBezier& c, const SpCoord3& p, double x)
{
    const int n = c.getnc();
    for (int i = 0; i < c.getns(); ++i) {
        double t = 0.0, q[3];
        if (pm_bezier__project_point_by_subdivision(c.getcvp() + 3 * n * i, n, p, x, &t, q) == 1) {
            return 1;
        }
    }
    return -1;
}

void BezierIsectPack::dropDoubleCrossings(double x)
{
    const int n = crossingCount;
    if (n < 2)
        return;
    std::vector<char> kept;
    try {
        kept.assign(n, 1);
    } catch (const std::bad_alloc&) {
        // Without memory for the marks the crossings stay as they are: doubles may remain, but no
        // result is lost.
        return;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n && kept[i] != 0; ++j) {
            if (kept[j] == 0 || !within(crossPoints[i], crossPoints[j], x))
                continue;
            const SpCoord3 ti = tangentOnElement(curve, paramsOnCurve[i]);
            const SpCoord3 tj = tangentOnElement(other, paramsOnOther[j]);
            const double angle = pm_vector__angle_between_units(ti, tj);
            // Close crossings are merged only where the tangents are nearly parallel. With the
            // limit of 0.1, angles of 0.05 or 3.1 go on to the choice below, while two crossings
            // at an angle of 0.5 are both kept.
            if (angle >= kTouchAngleRad && angle <= std::numbers::pi - kTouchAngleRad)
                continue;
            if (gaps[j] < gaps[i] || gaps[j] == gaps[i]) { // EXACT: i goes on equal gaps
                kept[i] = 0;
            } else {
                kept[j] = 0;
            }
        }
    }
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (kept[i] == 0)
            continue;
        // Closes the holes in place. The target row m never passes i, so no unread row is
        // overwritten: with marks 1, 0, 1, 1 the rows 0, 2, 3 move to 0, 1, 2 and the count
        // becomes 3.
        storeCrossing(m++, crossPoints[i], paramsOnCurve[i], paramsOnOther[i], gaps[i]);
    }
    crossingCount = m;
    gaps.resize(m);
}

// Hands both whole curves to one rational search, with their knots, instead of pairing segments
// here. Neither the merge nor the end pass runs on its results.
int BezierIsectPack::intersectRational(double x)
{
    SpArrayD ha, hb;
    if (curve.getWeightedCvp(ha, 3) != 0 || other.getWeightedCvp(hb, 3) != 0)
        return -1;
    int count = 0, overlap = 0;
    double pts[3 * kCurveResults], tsA[kCurveResults], tsB[kCurveResults];
    const int status =
        pm_rbezier__intersect_curves(ha.data, curve.getnc(), curve.getns(), curve.getknotp(), hb.data, other.getnc(),
                                     other.getns(), other.getknotp(), x, x, &count, pts, tsA, tsB, &overlap);
    if (status < 0)
        return status;
    crossingCount = count;
    for (int i = 0; i < count; ++i) {
        // The rows are written directly because storeCrossing also needs a gaps entry, and gaps
        // stays empty on this route.
        crossPoints[i] = SpCoord3(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
        paramsOnCurve[i] = tsA[i];
        paramsOnOther[i] = tsB[i];
    }
    return status;
}

namespace {

/// Entry i of table when i < count; else the two error lines and entry 0, made when missing.
SpCoord3& resultEntry(TpArray<SpCoord3>& table, int count, int i, const char* name, const char* tableName)
{
    // Count and table size are both tested because they can differ: after an approach search the
    // tables keep their full size while the count is lower.
    if (i >= 0 && i < count && i < table.arraySize())
        return table[i];
    std::printf("Error !! SpBezIntcv::%s(). ", name);
    std::printf("return %s[0] \n", tableName);
    if (table.arraySize() == 0)
        table.resize(1);
    // With a count of 0 this entry is a placeholder and not a result, so callers should check the
    // count before they use the point.
    return table[0];
}

} // namespace

// The reference points into the pack's own table: writing through it changes the stored result,
// and a later solve may resize the table under it.
SpCoord3& BezierIsectPack::coordOfCross(int i)
{
    return resultEntry(crossPoints, crossingCount, i, "coordOfCross", "cross_point");
}

// When crossings were found this gives the crossing itself, the same point as on the other
// element.
SpCoord3& BezierIsectPack::coordOfNearBZ1(int i)
{
    return resultEntry(pointsOnCurve, approachCount, i, "coordOfNearBZ1", "nearp_bez1");
}

SpCoord3& BezierIsectPack::coordOfNearBZ2(int i)
{
    return resultEntry(pointsOnOther, approachCount, i, "coordOfNearBZ2", "nearp_bez2");
}
