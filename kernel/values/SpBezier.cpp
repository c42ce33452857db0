// Records of piecewise Bezier curves and their conversions into cubic form.
#include "kernel/values/SpBezier.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmCurveSubdivide.h"
#include "kernel/evalcore/PmNearest.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/numeric/PmConicBezier.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpLine3.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Deepest halving of the lowering; a piece still off the cubic there fails the lowering.
constexpr int kLoweringMaxDepth = 20;
// Samples of a piece compared with its cubic.
constexpr int kLoweringSamples = 15;
// End legs below this length make a piece degenerate; it is dropped.
constexpr double kDegenerateLeg = 1e-6;
// A sample's foot on the cubic is searched to this (curve parameter, on [0, 1]), two orders
// below the kernel's equality, so the foot's error does not eat into the lowering tolerance.
constexpr double kLoweringFootParameter = 1e-8;
// Ellipses with a short radius below this (mm) are refused: the kernel's point equality.
constexpr double kSmallestShortRadiusMm = 1e-6;

// The lowering's working state: the cubic pieces accepted so far, in parameter order, the
// tolerance and whether a piece hit the depth limit.
struct LoweringPiece {
    double points[12];
    double start;
};
struct LoweringState {
    std::vector<LoweringPiece> pieces;
    double tolerance = 0.0;
    double segmentStart = 0.0; // knots of the segment being lowered
    double segmentEnd = 0.0;
    bool depthCapped = false;
    bool noMemory = false;
};
LoweringState& lowering()
{
    static LoweringState state;
    return state;
}

} // namespace

SpBezier::SpBezier(const SpLine3& line)
{
    convertLineToBezier(line);
}

SpBezier::SpBezier(const SpCircle3& circle, double tol)
{
    // A failed conversion leaves the empty curve; callers test numberOfPoint().
    (void)convertCircleToBezier(circle, tol);
}

SpBezier::SpBezier(const SpArc3& arc, double tol)
{
    (void)convertArcToBezier(arc, tol);
}

SpBezier::SpBezier(const SpEllipse3& ellipse, double tol)
{
    (void)convertEllipseToBezier(ellipse, tol);
}

SpBezier::SpBezier(const SpEllArc3& arc, double tol)
{
    (void)convertEllArcToBezier(arc, tol);
}

SpBezier::SpBezier(const SpBezier& other, double tol)
{
    // A failed conversion leaves the empty curve; callers test numberOfPoint().
    (void)convertBezierToBezier(other, tol);
}

void SpBezier::copy(const SpBezier& o)
{
    knots = o.knots;
    points = o.points;
    nc = o.nc;
    ns = o.ns;
    termination = o.termination;
    for (int i = 0; i < 3; ++i)
        reserved[i] = o.reserved[i];
}

int SpBezier::initialize(int order, int segments, const double* knotValues, const double* pointValues, int type)
{
    if (order < 2 || segments < 1 || order > 0xFFFF || segments > 0xFFFF)
        return -1;
    if (static_cast<long>(order) * segments > 0x7FFFFFFF / 3)
        return -1;
    if (knotValues == nullptr || pointValues == nullptr)
        return -1;
    for (int i = 0; i < segments; ++i) {
        if (!(knotValues[i] <= knotValues[i + 1]))
            return -1;
    }
    nc = static_cast<std::uint16_t>(order);
    ns = static_cast<std::uint16_t>(segments);
    knots.copy(knotValues, segments + 1);
    points.copy(pointValues, 3 * order * segments);
    termination = static_cast<std::uint8_t>(type);
    return 0;
}

void SpBezier::startPoint(SpCoord3& p) const
{
    if (numberOfPoint() > 0)
        p.set(points.data);
}

void SpBezier::endPoint(SpCoord3& p) const
{
    if (numberOfPoint() > 0)
        p.set(points.data + 3 * (numberOfPoint() - 1));
}

int SpBezier::convertLineToBezier(const SpLine3& line)
{
    const SpCoord3& s = line.cstart();
    const SpCoord3& e = line.cend();
    double pts[12];
    for (int k = 0; k < 3; ++k) {
        const double a = static_cast<const double*>(s)[k];
        const double b = static_cast<const double*>(e)[k];
        pts[k] = a;
        pts[3 + k] = (2.0 * a + b) / 3.0;
        pts[6 + k] = (a + 2.0 * b) / 3.0;
        pts[9 + k] = b;
    }
    const double unitKnots[2] = {0.0, 1.0};
    (void)initialize(4, 1, unitKnots, pts, 0);
    return 0;
}

int SpBezier::convertBezierToBezier(const SpBezier& other, double tol)
{
    if (other.nc == 4) {
        if (&other != this)
            copy(other);
        return 0;
    }
    if (&other == this) {
        const SpBezier source(other); // NOLINT(performance-unnecessary-copy-initialization): other is this
        return create4DegreeCurve(source, tol) < 0 ? -1 : 0;
    }
    return create4DegreeCurve(other, tol) < 0 ? -1 : 0;
}

int SpBezier::create4DegreeCurve(const SpBezier& source, double tol)
{
    if (source.nc == 4) {
        copy(source);
        return 0;
    }
    if (source.nc >= 5)
        return create4DegreeDownCurve(source, tol);
    return create4DegreeUpCurve(source);
}

int SpBezier::create4DegreeUpCurve(const SpBezier& source)
{
    const int n = source.nc;
    if (n < 1 || source.ns < 1)
        return -1;
    std::vector<double> pts(12 * static_cast<size_t>(source.ns));
    for (int s = 0; s < source.ns; ++s) {
        double work[12], raised[12];
        std::copy(source.points.data + 3 * n * s, source.points.data + 3 * n * (s + 1), work);
        for (int m = n; m < 4; ++m) {
            pm_bezier__elevate_degree(work, m, raised);
            std::copy(raised, raised + 3 * (m + 1), work);
        }
        std::copy(work, work + 12, pts.data() + 12 * s);
    }
    const std::uint8_t keep[3] = {source.reserved[0], source.reserved[1], source.reserved[2]};
    if (initialize(4, source.ns, source.knots.data, pts.data(), source.termination) < 0)
        return -1;
    for (int i = 0; i < 3; ++i)
        reserved[i] = keep[i];
    return 0;
}

int SpBezier::create4DegreeDownCurve(const SpBezier& source, double tol)
{
    if (!(tol > 0.0) || !std::isfinite(tol))
        return -3;
    LoweringState& state = lowering();
    state.pieces.clear();
    double deviation = 0.0;
    if (getNc4CurveData(source, tol, &deviation) < 0)
        return -1;
    const bool capped = state.depthCapped, noMemory = state.noMemory;
    std::vector<LoweringPiece> pieces;
    pieces.swap(state.pieces);
    if (noMemory)
        return -10;
    if (capped)
        return -2;
    if (pieces.empty())
        return -1;
    std::vector<double> pts, newKnots;
    try {
        pts.resize(12 * pieces.size());
        newKnots.resize(pieces.size() + 1);
    } catch (const std::bad_alloc&) {
        return -10;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::copy(pieces[i].points, pieces[i].points + 12, pts.data() + 12 * i);
        newKnots[i] = pieces[i].start;
    }
    newKnots.back() = 1.0;
    const std::uint8_t keep[3] = {source.reserved[0], source.reserved[1], source.reserved[2]};
    if (initialize(4, static_cast<int>(pieces.size()), newKnots.data(), pts.data(), source.termination) < 0) {
        return -1;
    }
    for (int i = 0; i < 3; ++i)
        reserved[i] = keep[i];
    return 0;
}

int SpBezier::getNc4CurveData(const SpBezier& source, double tol, double* deviation)
{
    LoweringState& state = lowering();
    state.tolerance = tol;
    state.depthCapped = false;
    state.noMemory = false;
    const int n = source.nc;
    if (n > kBezierMaxOrder)
        return -1;
    for (int s = 0; s < source.ns; ++s) {
        // The halving runs over the segment's own [0, 1] so that a piece's width tells its
        // depth exactly; the pieces' starts are mapped onto the knots when recorded.
        state.segmentStart = source.knots[s];
        state.segmentEnd = source.knots[s + 1];
        const double local[2] = {0.0, 1.0};
        pm_bezier__subdivide_ranged(getNc4CurveApproxCheck, source.points.data + 3 * n * s, n, local);
    }
    *deviation = 0.0;
    return 0;
}

int SpBezier::getNc4CurveApproxCheck(const double* p, int count, const double* range)
{
    LoweringState& state = lowering();
    if (state.depthCapped || state.noMemory)
        return 0; // the lowering has failed: unwind
    const int m = count - 1;
    const double* p0 = p;
    const double* p1 = p + 3;
    const double* pl = p + 3 * (m - 1);
    const double* pm = p + 3 * m;
    if (pm_vector__distance(p0, p1) < kDegenerateLeg && pm_vector__distance(pl, pm) < kDegenerateLeg) {
        return 0;
    }
    // The cubic with the piece's end points and end derivatives.
    double cubic[12];
    const double f = m / 3.0;
    for (int k = 0; k < 3; ++k) {
        cubic[k] = p0[k];
        cubic[3 + k] = p0[k] + f * (p1[k] - p0[k]);
        cubic[6 + k] = pm[k] + f * (pl[k] - pm[k]);
        cubic[9 + k] = pm[k];
    }
    const double unit[2] = {0.0, 1.0};
    for (int i = 1; i < kLoweringSamples; ++i) {
        double q[3], t = 0.0, foot[3];
        pm_bezier__point(p, count, static_cast<double>(i) / kLoweringSamples, q);
        if (pm_bezier__nearest_point_segments(cubic, 4, 1, unit, kLoweringFootParameter, q, 1, state.tolerance, &t,
                                              foot) != 1) {
            if (range[1] - range[0] > std::ldexp(1.0, -kLoweringMaxDepth))
                return 1;
            state.depthCapped = true;
            return 0;
        }
    }
    getNc4CurveDataList(cubic, range);
    return 0;
}

void SpBezier::getNc4CurveDataList(const double* p, const double* range)
{
    LoweringState& state = lowering();
    LoweringPiece piece;
    std::copy(p, p + 12, piece.points);
    const double a = state.segmentStart, b = state.segmentEnd;
    piece.start = range[0] == 0.0 ? a : a + range[0] * (b - a); // EXACT: the segment start
    try {
        state.pieces.push_back(piece);
    } catch (const std::bad_alloc&) {
        state.noMemory = true;
    }
}

namespace {

// Cubic segments of the circular arc from start to end; 0, or the converter's status.
int conicToBezier(SpBezier& curve, const SpCoord3& origin, double r, const SpCoord3& normal, const SpCoord3& xaxis,
                  double start, double end, double tol, int type)
{
    std::vector<double> points(3 * 4 * (kConicMaxSegments + 1));
    double knots[kConicMaxSegments + 2];
    int n = 0;
    const int status = pm_bezier__from_circle(tol, origin, r, normal, xaxis, start, end, n, points.data(), knots);
    if (status < 0)
        return status;
    return curve.initialize(4, n, knots, points.data(), type);
}

// Cubic segments of the elliptic arc between the polar angles start and end.
int ellipseToBezier(SpBezier& curve, const SpCoord3& origin, double rl, double rs, double rotation,
                    const SpCoord3& normal, const SpCoord3& xaxis, double start, double end, double tol, int type)
{
    if (!(std::fabs(rs) >= kSmallestShortRadiusMm))
        return -1;
    std::vector<double> points(3 * 4 * (kConicMaxSegments + 1));
    double knots[kConicMaxSegments + 2];
    int n = 0;
    const int status =
        pm_bezier__from_ellipse(tol, rl, rs, rotation, origin, normal, xaxis, start, end, n, points.data(), knots);
    if (status < 0)
        return -1;
    return curve.initialize(4, n, knots, points.data(), type) < 0 ? -1 : 0;
}

} // namespace

int SpBezier::convertEllipseToBezier(const SpEllipse3& e, double tol)
{
    return ellipseToBezier(*this, e.corigin(), e.cradiusLong(), e.cradiusShort(), e.cself().radian(), e.cnormal(),
                           e.cxaxis(), 0.0, SpAngle::kTwoPi, tol, 1);
}

int SpBezier::convertEllArcToBezier(const SpEllArc3& a, double tol)
{
    return ellipseToBezier(*this, a.corigin(), a.cradiusLong(), a.cradiusShort(), a.cself().radian(), a.cnormal(),
                           a.cxaxis(), a.cangleS().radian(), a.cangleE().radian(), tol, 0);
}

int SpBezier::convertCircleToBezier(const SpCircle3& circle, double tol)
{
    return conicToBezier(*this, circle.corigin(), circle.cradius(), circle.cnormal(), circle.cxaxis(), circle.angleS(),
                         circle.angleE(), tol, 1);
}

int SpBezier::convertArcToBezier(const SpArc3& arc, double tol)
{
    return conicToBezier(*this, arc.corigin(), arc.cradius(), arc.cnormal(), arc.cxaxis(), arc.cangleS().radian(),
                         arc.cangleE().radian(), tol, 0);
}
