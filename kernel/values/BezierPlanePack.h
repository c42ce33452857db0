// Where a piecewise Bezier curve meets a plane and, where it does not, where it comes
// nearest: a work object built on the stack that computes in its constructor and is then read
// field by field.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class SpBezier;
class SpPlane;

class KQ_EXPORT BezierPlanePack {
public:
    /// Solves the curve's cubic form (lowered within 0.01 where its order is above 4) segment
    /// by segment against the plane. Crossings are points within the solver's tolerance
    /// (1e-6, else 0.01); approaches keep only the smallest distance met, ties within 1e-6 all
    /// kept. Both counts stay 0 when the curve has no cubic form.
    BezierPlanePack(const SpPlane& plane, const SpBezier& curve);

    /// The smallest approach distance met.
    double distance() const { return nearestDistance; }

    /// Appends n crossings (points, 3 doubles each) with their curve parameters.
    void addCrossings(int n, const double* points, const double* paramsOnCurve);
    /// Offers n approach candidates: those at the smallest distance are kept.
    void addApproaches(int n, const double* distances, const double* pointsOnCurve, const double* pointsOnPlane,
                       const double* pointsAux, const double* paramsOnCurve);
    /// Resizes the approach arrays when approachSize is positive and the crossing arrays when
    /// crossSize is.
    void resizeResults(int approachSize, int crossSize);

    // Only the first approachCount (crossCount) entries are meaningful; curve parameters are
    // those of the cubic form.
    TpArray<SpCoord3> approachPointsOnCurve;
    TpArray<SpCoord3> approachPointsOnPlane;
    TpArray<SpCoord3> approachPointsAux; ///< foot on the plane minus the curve point
    TpArray<SpCoord3> crossPoints;
    double nearestDistance = 0.0;
    SpArrayD approachParamsOnCurve;
    SpArrayD crossParamsOnCurve;
    int approachCount = 0;
    int crossCount = 0;

private:
    void compute(const SpPlane& plane, const SpBezier& curve);
};
