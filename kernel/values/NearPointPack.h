// The feet of a point on a circle or an ellipse as a result record: class code, feet, their distances,
// the vectors from the point and the feet's angles in the circle's numeric frame.
#pragma once

#include "kernel/values/SpCoord3.h"

class SpCircle3;
class SpEllipse3;

class NearPointPack {
public:
    /// Distances (mm) of feet that differ by less than this tie: the point tolerance, under
    /// which two feet at those distances could not be told apart either.
    static constexpr double kTieTolerance = 1e-6;

    /// mode 0 keeps only the nearest foot (feet whose distances tie within 1e-6 all stay);
    /// other modes keep every foot.
    NearPointPack(const SpCircle3& circle, const SpCoord3& p, int mode);
    NearPointPack(const SpCoord3& p, const SpCircle3& circle, int mode) { calcCircle(p, circle, mode); }
    /// Every foot of p on the ellipse, the angles polar angles from its long axis.
    NearPointPack(const SpEllipse3& ellipse, const SpCoord3& p);

    /// -1 failure, 0 general, 2 p on the axis, 3 p in the plane, 4 p at the centre, 5 p on
    /// the circle.
    int classCode = -1;
    int count = 0; ///< entries in each array, at most 2 on a circle, 4 on an ellipse
    double distances[4] = {0.0, 0.0, 0.0, 0.0};
    SpCoord3 feet[4];
    SpCoord3 vectors[4];
    double angles[4] = {0.0, 0.0, 0.0, 0.0};
    SpCoord3 onPoint; ///< the curve point at p (class 5 only)

    /// Keeps the entries of smallest distance, in their order: ties within 1e-6 of the last
    /// kept distance stay, so a chain of such ties stays whole.
    void uniqueParams();
    /// Fills the record again for another point or curve (as the constructors).
    void calcCircle(const SpCoord3& p, const SpCircle3& circle, int mode);
    void calcEllipse(const SpCoord3& p, const SpEllipse3& ellipse);
};
