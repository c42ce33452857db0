/*
 * Produces one new Bezier curve entity per run, either a blend between the chosen ends of two
 * curves or a re-formed copy of one curve. The constructors take references on the inputs and set
 * the status to 1; a run works on value copies of their Bezier data, so the input entities stay as
 * they are. For the blend, `blendInput` picks the ends and asks `endVectors` for the derivatives
 * there, and `doit` feeds the arrays to the spline construction. A run that completes sets the
 * status to 2, after which the tool refuses to run again.
 */
#include "kernel/tools/GtGenCurve.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/PmBezier.h"
#include "kernel/values/CurveReformPack.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBezier.h"

namespace {

/// Radius of curvature (mm) under which a point of the curve counts as straight: the Frenet
/// frame gives 0 where the curve does not bend, and the curvature vector there is 0 rather
/// than a division by that radius.
constexpr double kStraightRadius = 1e-6;

bool isBezierCurve(PmGeom* g)
{
    return g != nullptr && g->geometryType() == kGeomTypeBezier;
}

/// The end of the curve nearer to p: 1 for its end, 0 for its start (also on a tie).
int chooseEnd(const SpBezier& curve, const SpCoord3& p)
{
    // On a closed curve both ends are equally far from p, so the start is chosen.
    SpCoord3 s, e;
    curve.startPoint(s);
    curve.endPoint(e);
    return e.distance(p) < s.distance(p) ? 1 : 0;
}

} // namespace

GtBlendCv::GtBlendCv(PmGeom* c1, PmGeom* c2, const SpCoord3& p1, const SpCoord3& p2, int code) :
    curve1(c1), curve2(c2), point1(p1), point2(p2), endCondition(code)
{
    // A null curve is accepted here and turned away later by `isBezierCurve`, so the destructor
    // has to test for null as well.
    if (curve1 != nullptr)
        curve1->ref();
    if (curve2 != nullptr)
        curve2->ref();
    status = 1;
}

GtBlendCv::~GtBlendCv()
{
    if (curve1 != nullptr)
        curve1->unref();
    if (curve2 != nullptr)
        curve2->unref();
}

void GtBlendCv::endVectors(const SpBezier& curve, double t, double h, SpCoord3& first, SpCoord3& second) const
{
    if (endCondition == 7 || endCondition == 8) {
        SpCoord3 d[3];
        curve.getDifferentialVectorsFromPara(t, d, 2);
        first = d[1];
        second = d[2];
    } else {
        SpCoord3 point, tangent, normal, binormal, centre;
        double radius = 0.0;
        curve.frenetFrame(t, point, tangent, normal, binormal, &radius, centre);
        first = tangent;
        // Binormal times tangent is the unit normal, so this vector points to the centre of
        // curvature with length 1/radius: a radius of 50 gives length 0.02.
        second =
            radius < kStraightRadius ? SpCoord3(0, 0, 0) : SpCoord3::vectorProduct(binormal, tangent) * (1.0 / radius);
    }
    // Codes 4 and 6 stretch only the tangent and leave the curvature vector alone. Code 8 changes
    // the length of a true derivative from l to h, and a second derivative scales with the square
    // of that factor: l = 30 and h = 10 shorten the first to 10 and multiply the second by 1/9. A
    // zero first derivative leaves both as they are.
    if (endCondition == 4 || endCondition == 6 || endCondition == 8) {
        if (endCondition == 8) {
            const double l = first.length();
            if (l > 0.0) {
                second *= (h / l) * (h / l);
                first.unit();
            }
        }
        first *= h;
    }
}

int GtBlendCv::blendInput(TpArray<SpCoord3>& points, TpArray<SpCoord3>& firsts, TpArray<SpCoord3>& seconds) const
{
    if (status != 1 || !isBezierCurve(curve1) || !isBezierCurve(curve2))
        return -1;
    const SpBezier c1 = static_cast<PmBezier*>(curve1)->bezierData();
    const SpBezier c2 = static_cast<PmBezier*>(curve2)->bezierData();
    const int end1 = chooseEnd(c1, point1);
    const int end2 = chooseEnd(c2, point2);

    const int n = passPoints.arraySize();
    const int total = n + 2;
    points.resize(total);
    firsts.resize(total);
    seconds.resize(total);
    if (end1 == 1)
        c1.endPoint(points[0]);
    else
        c1.startPoint(points[0]);
    for (int i = 0; i < n; ++i)
        points[i + 1] = passPoints[i];
    if (end2 == 1)
        c2.endPoint(points[n + 1]);
    else
        c2.startPoint(points[n + 1]);
    // The arrays are already resized and partly filled at this point, so their contents mean
    // nothing to a caller that gets -1.
    if (points[0].distance(points[n + 1]) < kPmPointTol)
        return -1;
    for (int i = 0; i < total; ++i) {
        firsts[i].set(0, 0, 0);
        seconds[i].set(0, 0, 0);
    }
    const double h = points[0].distance(points[n + 1]) / 3.0;
    // Only the first vectors are turned round below. Running along a curve backwards flips the
    // sign of its first derivative but not of its second, so the second vectors hold for either
    // end.
    endVectors(c1, end1 == 1 ? 1.0 : 0.0, h, firsts[0], seconds[0]);
    if (end1 == 0)
        firsts[0].directionInvert(); // leave curve1 pointing away from it
    endVectors(c2, end2 == 1 ? 1.0 : 0.0, h, firsts[n + 1], seconds[n + 1]);
    if (end2 == 1)
        firsts[n + 1].directionInvert(); // arrive pointing into curve2
    return 0;
}

int GtBlendCv::doit()
{
    TpArray<SpCoord3> points, firsts, seconds;
    if (blendInput(points, firsts, seconds) != 0)
        return -1;
    const int total = points.arraySize();
    SpArrayD weights;
    weights.resize(total);
    SpArrayI conditions;
    conditions.resize(total);
    for (int i = 0; i < total; ++i)
        weights[i] = 1.0;
    conditions[0] = endCondition;
    conditions[total - 1] = endCondition;

    SpBezier blend;
    blend.constructFromPointArrayAuto(total, points, firsts, weights, seconds, conditions, 0);
    setCreatedGeom(new PmBezier(blend));
    result = 0;
    status = 2;
    return 0;
}

GtReformCv::GtReformCv(PmGeom* c, double tolerance, int m) : curve(c), tol(tolerance), mode(m)
{
    if (curve != nullptr)
        curve->ref();
    status = 1;
}

GtReformCv::~GtReformCv()
{
    if (curve != nullptr)
        curve->unref();
}

void GtReformCv::reform()
{
    if (status != 1 || !isBezierCurve(curve))
        return;
    const SpBezier copy = static_cast<PmBezier*>(curve)->bezierData();
    CurveReformPack pack(copy, tol, mode);
    pack.execute();
    // A failed re-forming also moves the status to 2, so it cannot be repeated on the same tool; a
    // refused blend, in contrast, keeps status 1.
    if (pack.status() < 0) {
        result = -1;
    } else {
        setCreatedGeom(new PmBezier(pack.outputCurve()));
        result = 0;
    }
    status = 2;
}
