// Parametric spline and rational B-spline curves.
#include "iges/entities/IgSplineCurves.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgCurves.h"
#include "iges/entities/ParameterReader.h"

// Turns the parameter records of entities 112 and 126 into arrays, and those arrays into lists of
// Bezier curves. getParameters has to run first, since the conversions work on the fields it
// fills. SgBezierCurve does the conversion and splits at breaks; the entity's matrix is then
// applied to the resulting list. Error codes go to a static last_error per class, so instances of
// one class share it and a later failure overwrites an earlier one.
int IgParametricSplineCurve::last_error = 0;
int IgRationalBSplineCurve::last_error = 0;

IgParametricSplineCurve::IgParametricSplineCurve(Directory* entry) : IgEntity(entry) { }

IgEntity* IgParametricSplineCurve::craeteInstance(Directory* entry)
{
    return new IgParametricSplineCurve(entry);
}

int IgParametricSplineCurve::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(112)) {
        last_error = 2004;
        return 2004;
    }
    ctype = in.integer();
    h = in.integer();
    ndim = in.integer();
    const int claimed = in.integer();
    bool capped = false;
    // N + 1 breakpoints and 12 coefficients per segment.
    const int left = in.fieldsLeft();
    n = claimed < 0 ? 0 : claimed;
    // Each segment needs 13 fields, one breakpoint and 12 coefficients, plus one closing
    // breakpoint overall. With 30 fields left and 4 segments claimed, (30 - 1) / 13 = 2 segments
    // are kept, which use 3 + 24 = 27 fields.
    if (n > 0 && (left - 1) / 13 < n) {
        n = left > 1 ? (left - 1) / 13 : 0;
        capped = true;
    }
    capped = capped || claimed < 0;
    in.reals(breakpoints, n > 0 ? n + 1 : 0);
    coefficients.resize(12 * n);
    for (int s = 0; s < n; ++s) {
        // File order AX BX CX DX AY ... DZ; stored as the points A, B, C, D.
        for (int axis = 0; axis < 3; ++axis)
            for (int term = 0; term < 4; ++term)
                coefficients[12 * s + 3 * term + axis] = in.real();
    }
    // A capped or negative count is reported as 2004, but the segments that did fit stay loaded.
    if (capped) {
        last_error = 2004;
        return 2004;
    }
    return 0;
}

SgList* IgParametricSplineCurve::getBezierCurve(double*, double*)
{
    SgList* list = SgBezierCurve::pspline2bezierWithBreakCheck(this);
    if (!list) {
        last_error = SgBezierCurve::getLastErrorStatic();
        return nullptr;
    }
    transformCurves(list, getMatrix());
    return list;
}

SgList* IgParametricSplineCurve::getBoundaryCurves(double*, double*)
{
    return getBezierCurve(nullptr, nullptr);
}

IgRationalBSplineCurve::IgRationalBSplineCurve(Directory* entry) : IgEntity(entry) { }

IgEntity* IgRationalBSplineCurve::craeteInstance(Directory* entry)
{
    return new IgRationalBSplineCurve(entry);
}

int IgRationalBSplineCurve::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(126)) {
        last_error = 2004;
        return 2004;
    }
    k = in.integer();
    m = in.integer();
    prop1 = in.integer();
    prop2 = in.integer();
    prop3 = in.integer();
    prop4 = in.integer();
    // K + M + 2 knots, K + 1 weights, 3 (K + 1) coordinates and V0, V1: 5 K + M + 8 fields.
    const long long needed = 5LL * k + m + 8;
    // For K = 3 and M = 3 this asks for 8 knots, 4 weights, 12 coordinates and 2 range ends, 26
    // fields. The sum is formed in long long, so a huge K cannot wrap round and pass the test.
    if (k < 0 || m < 0 || needed > in.fieldsLeft()) {
        // Counts the data cannot hold: keep nothing, so no conversion trusts them.
        k = -1;
        m = 0;
        last_error = 2004;
        return 2004;
    }
    in.reals(knots, k + m + 2);
    in.reals(weights, k + 1);
    in.reals(control_points, 3 * (k + 1));
    v0 = in.real();
    v1 = in.real();
    return 0;
}

// Gives the ends of the whole knot vector, not the written range V0 to V1 that getBezierCurve
// converts. Without knots both ends are 0.
int IgRationalBSplineCurve::GetCurveDomain(double* d) const
{
    d[0] = knots.arraySize() ? knots[0] : 0.0;
    d[1] = knots.arraySize() ? knots[knots.arraySize() - 1] : 0.0;
    return 0;
}

int IgRationalBSplineCurve::isBreakCurve() const
{
    int runs = 0;
    bool inRun = false;
    // Starting at M leaves out the repeated knots that clamp the start. With M = 3, K = 6 and
    // knots 0 0 0 0 1 1 1 2 2 2 2, positions 3 to 7 hold 0 1 1 1 2, which is one run.
    for (int i = m; i + 1 <= k + 1 && i + 1 < knots.arraySize(); ++i) {
        const bool equal = knots[i] == knots[i + 1]; // EXACT: repeated knot values
        if (equal && !inRun)
            ++runs;
        inRun = equal;
    }
    return runs;
}

SgList* IgRationalBSplineCurve::getBezierCurve(double* u, double* w)
{
    last_error = 0;
    double range[2] = {v0, v1};
    SgList* list = SgBezierCurve::nurbs2bezierWithBreakCheck(this, range, u, w);
    if (!list) {
        last_error = SgBezierCurve::getLastErrorStatic();
        return nullptr;
    }
    transformCurves(list, getMatrix());
    return list;
}

SgList* IgRationalBSplineCurve::getBoundaryCurves(double* u, double* w)
{
    return getBezierCurve(u, w);
}
