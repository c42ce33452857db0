// The curve-against-line pack: the cubic segments solved one at a time against the line, the
// crossings gathered in order and the approaches reduced to those at the smallest distance.
#include "kernel/values/BezierLinePack.h"

#include "kernel/numeric/PmBezierQuery.h"
#include "kernel/values/CurvePackGather.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpLine3.h"

#include <vector>

// Solves each cubic segment of the curve against the infinite line and gathers the results in
// segment order, all inside the constructor. The arrays are first given working room from the
// segment count, then each segment feeds either its nearest points or its crossings through the
// two add methods, and at the end the arrays are resized to the counts reached. Crossings are
// offered as approaches too, so nearestDistance covers both cases. The counts and nearestDistance
// carry over from one segment to the next.
BezierLinePack::BezierLinePack(const SpBezier& curve, const SpLine3& line)
{
    compute(curve, line);
}

void BezierLinePack::resizeResults(int approachSize, int crossSize)
{
    resizeAll(approachSize, approachPointsOnCurve, approachPointsOnLine, approachPointsAux, approachParamsOnCurve,
              approachParamsOnLine);
    resizeAll(crossSize, crossPoints, crossParamsOnCurve, crossParamsOnLine);
}

void BezierLinePack::addCrossings(int n, const double* points, const double* paramsOnCurve, const double* paramsOnLine)
{
    for (int i = 0; i < n; ++i) {
        growAllForEntry(crossCount, /*doubling=*/false, crossPoints, crossParamsOnCurve, crossParamsOnLine);
        crossPoints[crossCount] = pointAt(points, i);
        crossParamsOnCurve[crossCount] = paramsOnCurve[i];
        crossParamsOnLine[crossCount] = paramsOnLine[i];
        ++crossCount;
    }
}

void BezierLinePack::addApproaches(int n, const double* distances, const double* pointsOnCurve,
                                   const double* pointsOnLine, const double* pointsAux, const double* paramsOnCurve,
                                   const double* paramsOnLine)
{
    // An empty batch must leave before distances[0] is read; nearestDistance then keeps its value.
    if (n < 1)
        return;
    // With nothing stored the first candidate sets the reference, because the initial
    // nearestDistance of 0 would beat real distances. For example 5, 3, 3 offered to an empty list
    // stores 5, restarts at the first 3 and adds the second: two entries, nearestDistance 3.
    double reference = approachCount == 0 ? distances[0] : nearestDistance;
    for (int i = 0; i < n; ++i) {
        const ApproachStep step = approachStep(distances[i], reference);
        if (step == ApproachStep::Drop)
            continue;
        if (step == ApproachStep::Restart)
            approachCount = 0;
        growAllForEntry(approachCount, /*doubling=*/true, approachPointsOnCurve, approachPointsOnLine,
                        approachPointsAux, approachParamsOnCurve, approachParamsOnLine);
        approachPointsOnCurve[approachCount] = pointAt(pointsOnCurve, i);
        approachPointsOnLine[approachCount] = pointAt(pointsOnLine, i);
        approachPointsAux[approachCount] = pointAt(pointsAux, i);
        approachParamsOnCurve[approachCount] = paramsOnCurve[i];
        approachParamsOnLine[approachCount] = paramsOnLine[i];
        ++approachCount;
    }
    nearestDistance = reference;
}

void BezierLinePack::compute(const SpBezier& curve, const SpLine3& line)
{
    SpBezier cubic;
    std::vector<double> coefficients;
    const bool solvable = cubicSegments(curve, cubic, coefficients);
    const int ns = cubic.getns();
    resizeResults(kApproachesPerSegment * ns, kCrossingsPerSegment * ns);
    approachCount = 0;
    crossCount = 0;
    // A line without a direction has no foot to measure from.
    if (!solvable || line.cstart().distance(line.cend()) < kDegenerateLength)
        return;

    const double* p0 = line.cstart();
    const double* p1 = line.cend();
    const double* knots = cubic.getknotp();
    for (int i = 0; i < ns; ++i) {
        double nearDist[kNearLineRoom], nearT[kNearLineRoom], nearU[kNearLineRoom];
        double nearCurve[3 * kNearLineRoom], nearFoot[3 * kNearLineRoom];
        double nearVec[3 * kNearLineRoom];
        double crossPts[3 * kCrossLineRoom], crossT[kCrossLineRoom], crossU[kCrossLineRoom];
        int shape = 0, caseCode = 0, nearCount = 0, found = 0;
        const double* c = coefficients.data() + 12 * i;
        pm_bezier__cross_line(p0, p1, c, knots[i], knots[i + 1], shape, caseCode, nearCount, found, nearDist, nearCurve,
                              nearFoot, nearVec, crossPts, nearT, nearU, crossT, crossU);
        if (found == 0) {
            addApproaches(nearCount, nearDist, nearCurve, nearFoot, nearVec, nearT, nearU);
            continue;
        }
        // A crossing on a joint is reported by both of its segments: it is one crossing.
        // As an approach a crossing stands at its own (sub-tolerance) distance from the line.
        int kept = 0;
        double pts[3 * kCrossLineRoom], ts[kCrossLineRoom], us[kCrossLineRoom];
        double dists[kCrossLineRoom], gaps[3 * kCrossLineRoom];
        for (int k = 0; k < found; ++k) {
            const SpCoord3 p = pointAt(crossPts, k);
            // crossCount does not move during this loop, so the comparison is with what earlier
            // segments stored; addCrossings has to run before the next segment is looked at.
            if (repeatsLastCrossing(crossT[k], p, crossCount, crossPoints, crossParamsOnCurve)) {
                continue;
            }
            double onCurve[3];
            pm_bezier__eval_power(c, crossT[k], onCurve);
            for (int a = 0; a < 3; ++a) {
                pts[3 * kept + a] = crossPts[3 * k + a];
                // The gap runs from the line's point at crossU to the curve's point at crossT. On
                // a line from (0,0,0) to (10,0,0) with crossU 0.3 and a curve point (3,0.004,0) it
                // is (0,0.004,0), so the distance is 0.004.
                gaps[3 * kept + a] = onCurve[a] - (p0[a] + crossU[k] * (p1[a] - p0[a]));
            }
            dists[kept] = pointAt(gaps, kept).length();
            ts[kept] = crossT[k];
            us[kept] = crossU[k];
            ++kept;
        }
        addCrossings(kept, pts, ts, us);
        // The crossing point stands for both the curve and the line point, and only the gap keeps
        // their difference. Crossings at distances 0 and 0.005 both stay in the crossing table,
        // but only the first remains an approach.
        addApproaches(kept, dists, pts, pts, gaps, ts, us);
    }
    // A count of 0 leaves its arrays at the working size, so readers must go by the counts and not
    // by the array sizes.
    resizeResults(approachCount, crossCount);
}
