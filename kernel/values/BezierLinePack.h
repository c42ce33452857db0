// Where a piecewise Bezier curve meets a straight line and, where it does not, where it comes
// nearest: a work object built on the stack that computes in its constructor and is then read
// field by field.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class SpBezier;
class SpLine3;

class KQ_EXPORT BezierLinePack {
public:
    /// Solves the curve's cubic form (lowered within 0.01 where its order is above 4) segment
    /// by segment against the infinite line through the line's ends. Crossings are points
    /// within the solver's tolerance (1e-6, else 0.01); approaches keep only the smallest
    /// distance met, ties within 1e-6 all kept. Both counts stay 0 when the curve has no
    /// cubic form or the line is shorter than 1e-6.
    BezierLinePack(const SpBezier& curve, const SpLine3& line);

    /// The smallest approach distance met.
    double distance() const { return nearestDistance; }

    /// Appends n crossings (points, 3 doubles each) with their curve and line parameters.
    void addCrossings(int n, const double* points, const double* paramsOnCurve, const double* paramsOnLine);
    /// Offers n approach candidates: those at the smallest distance are kept.
    void addApproaches(int n, const double* distances, const double* pointsOnCurve, const double* pointsOnLine,
                       const double* pointsAux, const double* paramsOnCurve, const double* paramsOnLine);
    /// Resizes the approach arrays when approachSize is positive and the crossing arrays when
    /// crossSize is.
    void resizeResults(int approachSize, int crossSize);

    // Only the first approachCount (crossCount) entries are meaningful; curve parameters are
    // those of the cubic form, line parameters 0 at the line's start and 1 at its end.
    TpArray<SpCoord3> approachPointsOnCurve;
    TpArray<SpCoord3> approachPointsOnLine;
    TpArray<SpCoord3> approachPointsAux; ///< curve point minus its foot on the line
    TpArray<SpCoord3> crossPoints;
    double nearestDistance = 0.0;
    SpArrayD approachParamsOnCurve;
    SpArrayD approachParamsOnLine;
    SpArrayD crossParamsOnCurve;
    SpArrayD crossParamsOnLine;
    int approachCount = 0;
    int crossCount = 0;

private:
    void compute(const SpBezier& curve, const SpLine3& line);
};
