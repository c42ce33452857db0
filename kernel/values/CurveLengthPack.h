// Arc length of a curve, an ellipse or an elliptic arc, and the parameter at which a given
// length from the start is reached. A short-lived stack object: build, measure once, read.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpBezier.h"

class SpEllArc3;
class SpEllipse3;

class KQ_EXPORT CurveLengthPack {
public:
    /// The curve in cubic form (converted within 0.01 when its order is not 4).
    explicit CurveLengthPack(const SpBezier& curve);
    /// The full ellipse (angles 0 to 2 pi) and the elliptic arc.
    explicit CurveLengthPack(const SpEllipse3& ellipse);
    explicit CurveLengthPack(const SpEllArc3& arc);
    /// An ellipse arc given by its long and short radius and its start and end angle (rad).
    CurveLengthPack(double radiusLong, double radiusShort, double angleStart, double angleEnd);

    /// Measures the length (a curve's segments by Romberg integration of the speed); valid
    /// unless the curve could not be brought into cubic form.
    void calcLength();
    /// result = the curve parameter (or ellipse angle) at arc length d from the start; valid
    /// when it lies in [0, 1] (an angle: is not negative). Beyond the length result is -1.
    void pointByDistance(double d);

    int isValid() const { return valid; }
    double length() const { return measured; }
    double result() const { return found; }

    /// Length of the cubic with global-parameter coefficients c (12 doubles) from a to b.
    static double segmentLength(const double* c, double a, double b);

private:
    double radii[2] = {0.0, 0.0};
    double angles[2] = {0.0, 0.0};
    SpBezier curve;
    int kind = -1;
    double measured = 0.0;
    double found = 0.0;
    int valid = 0;
};
