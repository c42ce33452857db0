// The parametric spline curve (112) and the rational B-spline curve (126).
#pragma once

#include "iges/base/UtArray.h"
#include "iges/entities/IgEntity.h"

class IgParametricSplineCurve : public IgEntity {
public:
    explicit IgParametricSplineCurve(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    int getParameters() override;
    SgList* getBezierCurve(double* u, double* w) override;
    SgList* getBoundaryCurves(double* u, double* w) override;

    int ctype = 0, h = 0, ndim = 0, n = 0;
    /// T(1) .. T(N + 1).
    UtDoubleArray breakpoints;
    /// Per segment the four points A, B, C, D (x, y, z each): A + B s + C s^2 + D s^3.
    UtDoubleArray coefficients;
    static int last_error;
};

class IgRationalBSplineCurve : public IgEntity {
public:
    explicit IgRationalBSplineCurve(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    int getParameters() override;
    SgList* getBezierCurve(double* u, double* w) override;
    SgList* getBoundaryCurves(double* u, double* w) override;

    int numberOfKnot() const { return k + m + 2; }
    int numberOfCvp() const { return k + 1; }
    int isPeriodic() const { return prop4; }
    /// d[0] = first knot, d[1] = last knot; 0.
    int GetCurveDomain(double* d) const;
    /// The number of runs of equal consecutive knots among positions M to K + 1.
    int isBreakCurve() const;

    int k = 0, m = 0;
    int prop1 = 0, prop2 = 0, prop3 = 0, prop4 = 0;
    UtDoubleArray knots;
    UtDoubleArray weights;
    UtDoubleArray control_points;
    double v0 = 0, v1 = 0;
    double normal[3] = {0, 0, 0};
    static int last_error;
};
