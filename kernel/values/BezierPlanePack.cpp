// The curve-against-plane pack: the cubic segments solved one at a time against the plane,
// the crossings gathered in order and the approaches reduced to those at the smallest
// distance.
#include "kernel/values/BezierPlanePack.h"

#include "kernel/numeric/PmBezierQuery.h"
#include "kernel/values/CurvePackGather.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpPlane.h"

#include <vector>

// Solves each cubic segment of the curve against the plane during construction and collects
// crossings and nearest points in segment order. A segment with crossings contributes those, both
// to the crossing table and as approaches; a segment without them contributes its nearest points.
// The approach list is reduced as it grows, with nearestDistance as the running minimum shared by
// successive segments. Entries beyond the counts are leftover room or dropped candidates.
BezierPlanePack::BezierPlanePack(const SpPlane& plane, const SpBezier& curve)
{
    compute(plane, curve);
}

void BezierPlanePack::resizeResults(int approachSize, int crossSize)
{
    resizeAll(approachSize, approachPointsOnCurve, approachPointsOnPlane, approachPointsAux, approachParamsOnCurve);
    resizeAll(crossSize, crossPoints, crossParamsOnCurve);
}

void BezierPlanePack::addCrossings(int n, const double* points, const double* paramsOnCurve)
{
    for (int i = 0; i < n; ++i) {
        // Room is checked for each entry because this method is public: after construction the
        // arrays may have been resized to exactly the counts, leaving no slot for a further
        // crossing.
        growAllForEntry(crossCount, /*doubling=*/false, crossPoints, crossParamsOnCurve);
        crossPoints[crossCount] = pointAt(points, i);
        crossParamsOnCurve[crossCount] = paramsOnCurve[i];
        ++crossCount;
    }
}

void BezierPlanePack::addApproaches(int n, const double* distances, const double* pointsOnCurve,
                                    const double* pointsOnPlane, const double* pointsAux, const double* paramsOnCurve)
{
    if (n < 1)
        return;
    double reference = approachCount == 0 ? distances[0] : nearestDistance;
    for (int i = 0; i < n; ++i) {
        const ApproachStep step = approachStep(distances[i], reference);
        if (step == ApproachStep::Drop)
            continue;
        // A nearer candidate makes the stored ones obsolete. Setting the count to 0 is enough, as
        // the following writes reuse the slots from the front in all four arrays.
        if (step == ApproachStep::Restart)
            approachCount = 0;
        growAllForEntry(approachCount, /*doubling=*/false, approachPointsOnCurve, approachPointsOnPlane,
                        approachPointsAux, approachParamsOnCurve);
        approachPointsOnCurve[approachCount] = pointAt(pointsOnCurve, i);
        approachPointsOnPlane[approachCount] = pointAt(pointsOnPlane, i);
        approachPointsAux[approachCount] = pointAt(pointsAux, i);
        approachParamsOnCurve[approachCount] = paramsOnCurve[i];
        ++approachCount;
    }
    // Stored only after the whole batch, so that the next segment's candidates are measured
    // against the smallest distance so far.
    nearestDistance = reference;
}

void BezierPlanePack::compute(const SpPlane& plane, const SpBezier& curve)
{
    SpBezier cubic;
    std::vector<double> coefficients;
    const bool solvable = cubicSegments(curve, cubic, coefficients);
    // Segment count and knots are taken from the cubic form and not from the caller's curve, since
    // the coefficients belong to its segments.
    const int ns = cubic.getns();
    resizeResults(kApproachesPerSegment * ns, kCrossingsPerSegment * ns);
    approachCount = 0;
    crossCount = 0;
    // A plane without a normal has no side to measure from.
    if (!solvable || plane.cnormal().length() < kDegenerateLength)
        return;

    const double* p0 = plane.corigin();
    const SpCoord3& normal = plane.cnormal();
    const double nn = normal.scalarProduct(normal);
    const double* knots = cubic.getknotp();
    for (int i = 0; i < ns; ++i) {
        double nearDist[kNearPlaneRoom], nearT[kNearPlaneRoom];
        double nearCurve[3 * kNearPlaneRoom], nearFoot[3 * kNearPlaneRoom];
        double nearVec[3 * kNearPlaneRoom];
        double crossPts[3 * kCrossPlaneRoom], crossT[kCrossPlaneRoom];
        int shape = 0, caseCode = 0, nearCount = 0, found = 0;
        // Each segment owns 12 doubles, four power coefficients of three coordinates, so segment 2
        // starts at index 24.
        const double* c = coefficients.data() + 12 * i;
        pm_bezier__cross_plane(p0, normal, c, knots[i], knots[i + 1], shape, caseCode, nearCount, found, nearDist,
                               nearCurve, nearFoot, nearVec, crossPts, nearT, crossT);
        if (found == 0) {
            addApproaches(nearCount, nearDist, nearCurve, nearFoot, nearVec, nearT);
            continue;
        }
        // A crossing on a joint is reported by both of its segments: it is one crossing.
        // As an approach a crossing stands at its own (sub-tolerance) distance from the plane.
        int kept = 0;
        double pts[3 * kCrossPlaneRoom], ts[kCrossPlaneRoom];
        double dists[kCrossPlaneRoom], gaps[3 * kCrossPlaneRoom];
        for (int k = 0; k < found; ++k) {
            const SpCoord3 p = pointAt(crossPts, k);
            if (repeatsLastCrossing(crossT[k], p, crossCount, crossPoints, crossParamsOnCurve)) {
                continue;
            }
            double onCurve[3];
            // The parameter goes in as the solver gave it, and the same value is stored as the
            // curve parameter with no conversion between segment and curve.
            pm_bezier__eval_power(c, crossT[k], onCurve);
            const SpCoord3 q = pointAt(onCurve, 0);
            // Dividing by the squared length lets the normal have any length. With normal (0,0,2),
            // the origin at zero and a curve point at height 0.004, nn is 4, h is 0.008 / 4 =
            // 0.002 and the gap is (0,0,-0.004), of length 0.004.
            const double h = nn > 0.0 ? (q - plane.corigin()).scalarProduct(normal) / nn : 0.0;
            const SpCoord3 gap = normal * -h; // foot minus curve point
            for (int a = 0; a < 3; ++a) {
                pts[3 * kept + a] = crossPts[3 * k + a];
                gaps[3 * kept + a] = static_cast<const double*>(gap)[a];
            }
            dists[kept] = gap.length();
            ts[kept] = crossT[k];
            ++kept;
        }
        addCrossings(kept, pts, ts);
        addApproaches(kept, dists, pts, pts, gaps, ts);
    }
    resizeResults(approachCount, crossCount);
}
