// The rational Bezier entity.
#include "kernel/model/PmRBezier.h"

#include "kernel/evalcore/PmRCurveQuery.h"
#include "kernel/model/ConicParams.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kNotSavedNotice = "Ｒベジェは保存しません\n";
// Points a segment of the fence test may have.
constexpr int kFenceSegmentPoints = 16;

} // namespace

PmRBezier::PmRBezier(const SpRBezier& curve) : rbezier_data(curve)
{
    updateRBezierData();
}

PmRBezier::PmRBezier(const PmRBezier* other) : PmPCurve(other), rbezier_data(other->rbezier_data) { }

// The box is not kept in step by itself: whatever changes rbezier_data has to call this
// afterwards, as the constructor, transform and stretchEnt do. pickUpCheck hands the box on
// together with the curve, so a stale one would no longer describe the curve being picked.
void PmRBezier::updateRBezierData()
{
    (void)rbezier_data.boundingBox(boundary);
}

int PmRBezier::getNearestPointAndParam(SpCoord3& p, double* t, SpCoord3& foot, double tolerance)
{
    return rbezier_data.getNearestPointOfCurve(p, t, foot, tolerance);
}

void PmRBezier::registerSave()
{
    std::printf("%s", kNotSavedNotice);
}

int PmRBezier::savePart(PrFile* /*file*/)
{
    std::printf("%s", kNotSavedNotice);
    // 1 is the success answer, as in PmSurface::savePart, so the caller is not told of a failure
    // although nothing was written.
    return 1;
}

int PmRBezier::loadPart(PrFile* /*file*/)
{
    std::printf("%s", kNotSavedNotice);
    return 1;
}

PmObject* PmRBezier::duplicate() const
{
    return new PmRBezier(this);
}

int PmRBezier::isClose()
{
    const int type = rbezier_data.terminationType();
    return type != 0 && type != SpBezier::kNotSet ? 1 : 0;
}

int PmRBezier::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                           int& /*index*/)
{
    return rbezier_data.projectApointAtWorkc(pick, parameter, point, view, second, &boundary);
}

int PmRBezier::fenceCheck(CaFencePara& fence)
{
    const int nc = rbezier_data.numberOfControlPoint(), ns = rbezier_data.numberOfSegment();
    // An empty curve counts as outside. The test also guarantees at least one point per segment
    // for the buffer below.
    if (nc < 1 || ns < 1)
        return -1;
    double rect[4];
    fence.rectangle(rect);
    const double* points = rbezier_data.getcvp();
    const SpArrayD& weights = rbezier_data.weight();
    // One buffer serves all segments: nc triples of (X w, Y w, w), overwritten on each pass.
    std::vector<double> h(static_cast<std::size_t>(3 * nc));
    int common = 0;
    bool agreed = true;
    for (int s = 0; s < ns && agreed; ++s) {
        // (X w, Y w, w) of the segment's points in the fence's frame.
        for (int i = 0; i < nc; ++i) {
            // Each segment stores its own nc points, the joints included. With nc = 4, segment 1
            // starts at k = 4, which is points[12].
            const int k = s * nc + i;
            // A weight array shorter than the point table is allowed; the points beyond its end
            // count with weight 1.
            const double w = k < weights.arraySize() ? weights[k] : 1.0;
            double xy[2];
            fence.toFrame(SpCoord3(points[3 * k], points[3 * k + 1], points[3 * k + 2]), xy);
            h[3 * i] = xy[0] * w, h[3 * i + 1] = xy[1] * w, h[3 * i + 2] = w;
        }
        // A segment with more than kFenceSegmentPoints points is not tested and gets 0, the
        // undecided state, which leaves the answer to the end points.
        const int state = nc > kFenceSegmentPoints ? 0 : pm_rbezier__fence_check(h.data(), nc, rect, fence.tolerance);
        // The curve is inside or outside as a whole only if all segments say the same. States 1,
        // 1, -1 stop the loop at the third segment. For s = 0 there is nothing to compare with
        // yet, hence the s > 0 guard.
        if (state == 0 || (s > 0 && state != common))
            agreed = false;
        common = state;
    }
    if (agreed)
        return common;
    // The start is asked first, so a curve that has both ends inside and still crosses the border
    // answers 4, not 3.
    if (fence.checkPoint(startP()) == 1)
        return 4;
    if (fence.checkPoint(endP()) == 1)
        return 3;
    return 0;
}

double PmRBezier::length()
{
    return polynomial().length();
}

PmList* PmRBezier::endPoint()
{
    auto* list = new PmList();
    list->append(new PmPoint(startP()));
    list->append(new PmPoint(endP()));
    return list;
}

PmPoint* PmRBezier::centerPoint()
{
    // The result of the distance query is ignored, so p begins as the start point: if the query
    // sets nothing, the new point still lies on the curve.
    SpCoord3 p = startP();
    (void)polynomial().getPointByDistance(length() / 2.0, p, 1);
    return new PmPoint(p);
}

PmPoint* PmRBezier::originPoint()
{
    return new PmPoint(startP());
}

SpCoord3 PmRBezier::startP()
{
    SpCoord3 p;
    rbezier_data.startPoint(p);
    return p;
}

SpCoord3 PmRBezier::endP()
{
    SpCoord3 p;
    rbezier_data.endPoint(p);
    return p;
}

SpCoord3 PmRBezier::middleP()
{
    SpCoord3 p = startP();
    (void)polynomial().getPointByDistance(length() / 2.0, p, 1);
    return p;
}

SpCoord3 PmRBezier::getTangent(double t)
{
    SpCoord3 v;
    rbezier_data.tangentVector(t, v, 0);
    return v;
}

// The parameter is turned into a point and positions are compared, not parameters. On a curve
// whose ends coincide, t = 1 therefore counts as the start too, and t = 0 as the end in isEnd.
int PmRBezier::isStart(double& t)
{
    SpCoord3 p;
    polynomial().getPointByParam(t, p);
    return isStart(p);
}

int PmRBezier::isStart(SpCoord3& p)
{
    return startP().equ(p, kPmPointTol);
}

int PmRBezier::isEnd(double& t)
{
    SpCoord3 p;
    polynomial().getPointByParam(t, p);
    return isEnd(p);
}

int PmRBezier::isEnd(SpCoord3& p)
{
    return endP().equ(p, kPmPointTol);
}

int PmRBezier::isNearEndPoint(SpCoord3& p)
{
    return polynomial().isNearEndPoint(p);
}

void PmRBezier::reverseGeom()
{
    // The box needs no update here, because the reversed curve covers the same points.
    rbezier_data.reverseDirection();
    // Each weight stays with its control point, or a curve with uneven weights changes shape.
    SpArrayD& weights = rbezier_data.weight();
    std::reverse(weights.data, weights.data + weights.arraySize());
}

void PmRBezier::tangentVector(double& t, SpCoord3& out, int flag)
{
    rbezier_data.tangentVector(t, out, flag);
}

int PmRBezier::directionVectorOfStart(SpCoord3& out, int flag)
{
    return rbezier_data.directionVectorOfStart(out, flag);
}

int PmRBezier::directionVectorOfEnd(SpCoord3& out, int flag)
{
    return rbezier_data.directionVectorOfEnd(out, flag);
}

void PmRBezier::transform(SpMat44* matrix, int /*kind*/)
{
    rbezier_data.affineConvert(matrix);
    updateRBezierData();
}

PmList* PmRBezier::getPointsByDivideCount(int n)
{
    const double len = length();
    const SpCoord3 end = endP();
    // A count of zero or less gives a list holding just the end point, and keeps n out of the
    // division below.
    if (n <= 0)
        return kq::pointList(1, [&](int, SpCoord3& p) { p = end; });
    // n parts need n + 1 points. With length 10 and n = 4 they lie at 0, 2.5, 5 and 7.5, and the
    // last is the stored end point itself, so rounding in the length cannot move it.
    return kq::pointList(n + 1, [&](int k, SpCoord3& p) {
        p = end;
        if (k < n)
            (void)polynomial().getPointByDistance(k * len / n, p, 1);
    });
}

PmList* PmRBezier::getPointsByDistance(double step, SpCoord3& near)
{
    const double len = length();
    // A step longer than the curve gives null, while a step that is not positive gives an empty
    // list; callers have to expect both.
    if (step > len)
        return nullptr;
    // Written as a negation so that a step that is not a number, which passes the test above, is
    // caught here before the division.
    if (!(step > 0.0))
        return new PmList();
    // Distances run from the end of the curve that lies nearer to the given point: 1 measures from
    // the start, 0 from the end.
    const int fromStart = polynomial().isNearEndPoint(near) != 0 ? 0 : 1;
    // The extra one is the point at distance 0. Length 10 with step 3 gives 4 points, at 0, 3, 6
    // and 9; the rest of the curve stays without a point.
    const int count = static_cast<int>(len / step) + 1;
    return kq::pointList(count, [&](int k, SpCoord3& p) {
        p = fromStart != 0 ? startP() : endP();
        (void)polynomial().getPointByDistance(k * step, p, fromStart);
    });
}

void PmRBezier::getPointByDistance(double d, SpCoord3& out, int fromStart)
{
    // A distance beyond the curve's length leaves out unchanged, and the caller gets no other sign
    // of it.
    if (d <= length())
        (void)polynomial().getPointByDistance(d, out, fromStart);
}

PmGeom* PmRBezier::stretchEnt(SpCoord3& pick, SpCoord3& target)
{
    // The polynomial curve is stretched as a Bezier curve entity; an accepted result replaces
    // the curve with unit weights.
    auto* polynomialCurve = new PmBezier(polynomial());
    // The temporary entity is held by a count of its own until unref gives it up, so its curve
    // data must be copied out before that.
    polynomialCurve->ref();
    const bool accepted = polynomialCurve->stretchEnt(pick, target) != nullptr;
    if (accepted) {
        rbezier_data = polynomialCurve->bezierData();
        updateRBezierData();
    }
    polynomialCurve->unref();
    // The entity is changed in place and returns itself; null means the stretch was refused and
    // the curve and box are as before.
    return accepted ? this : nullptr;
}
