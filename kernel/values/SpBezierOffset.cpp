// Offsets of a curve in the XY plane at a constant or varying distance, the self-crossings an
// offset produces where the curve bends more tightly than the distance, and the joint checks
// that the geometric tools run on flattened curves.
#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmIntersect.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/values/BezierLinePack.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/TpArray.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// Points of the offset buffer: kOffsetMaxPieces cubic pieces of four control points.
constexpr int kOffsetBufferPoints = 4 * SpBezier::kOffsetMaxPieces;
/// Knot spans below this are merged with the next segment.
constexpr double kTinySpan = 1e-6;
/// A piece interval below this is no longer halved.
constexpr double kShortestPiece = 1e-5;
/// Distance of a failed foot search.
constexpr double kNoFoot = 1e20;
/// Parameters of the distance law (0 to 1) this close to an end read the end's distance.
constexpr double kLawEnd = 1e-6;
/// Distances of the law (mm) spread less than this are one distance: the law is read from zero.
constexpr double kConstantLaw = 1e-6;
/// A range of distances (mm) below this leaves no curve to fit: the first distance holds.
constexpr double kNoRange = 1e-12;
/// Neighbouring distances (mm) this close make a flat stretch of the law.
constexpr double kFlatStretch = 1e-6;
/// A foot search starting this close (parameter) to its interval's end, with the target on the
/// normal there (cross product in mm squared below kOnEndNormal), has its foot at the end.
constexpr double kFootAtEnd = 1e-6;
constexpr double kOnEndNormal = 1e-12;
/// The Newton step's denominator (mm squared) below which the foot search has no slope.
constexpr double kFlatNewton = 1e-12;
/// A Newton step (parameter) this small ends the foot search.
constexpr double kConvergedStep = 1e-12;
/// A piece this close (parameter) to the span's end has reached it.
constexpr double kPieceAtEnd = 1e-6;
/// Self-crossing search: the margin (mm) two segment boxes must clear to be apart, and the
/// tolerance (mm) of the crossing of two segments.
constexpr double kLoopBoxMargin = 1e-4;
constexpr double kLoopCrossTolerance = 1e-4;
/// A crossing at parameters 0 and 1 within this is the closing point of a closed curve.
constexpr double kClosingPoint = 1e-6;
/// Control points nearer than this (mm) leave a segment without a direction there.
constexpr double kCoincidentControls = 1e-6;

double planarLength(const SpCoord3& v)
{
    return std::hypot(v.xcd(), v.ycd());
}

SpCoord3 flat(const SpCoord3& v)
{
    return SpCoord3(v.xcd(), v.ycd(), 0.0);
}

/// The cubic through four points at equal parameter steps (the points themselves when the
/// sample matrix is unavailable).
void cubicThrough(const SpCoord3* q, SpCoord3* out)
{
    double in[12], cps[12];
    for (int i = 0; i < 4; ++i) {
        in[3 * i] = q[i].xcd();
        in[3 * i + 1] = q[i].ycd();
        in[3 * i + 2] = q[i].zcd();
    }
    if (pm_bezier__interpolate_points(in, 4, cps) != 0)
        std::copy(in, in + 12, cps);
    for (int i = 0; i < 4; ++i)
        out[i].set(cps + 3 * i);
}

/// Gathers offset pieces up to the buffer's capacity.
struct OffsetBuffer {
    TpArray<SpCoord3>& points;
    int& count;
    int& pieces;
    int capacity;

    OffsetBuffer(TpArray<SpCoord3>& p, int& n, int& k) : points(p), count(n), pieces(k), capacity(p.arraySize() / 4) { }
    bool hasRoom(int more) const { return pieces + more <= capacity; }
    /// Appends one piece of four points: false (nothing written) when it would not fit.
    bool append(const SpCoord3* cps)
    {
        if (!hasRoom(1))
            return false;
        for (int i = 0; i < 4; ++i)
            points[count++] = cps[i];
        ++pieces;
        return true;
    }
    /// Appends every segment of a cubic piece curve.
    bool append(const SpBezier& piece, SpCoord3& endTangent)
    {
        if (!hasRoom(piece.getns()))
            return false;
        for (int i = 0; i < piece.numberOfPoint(); ++i)
            piece.getPoint(i, points[count++]);
        pieces += piece.getns();
        if (count >= 2) {
            SpCoord3 leg = points[count - 1] - points[count - 2];
            if (leg.unit() > 0.0)
                endTangent = leg;
        }
        return true;
    }
};

/// The piece curve of four control points.
void pieceCurve(const SpCoord3* cps, SpBezier& piece)
{
    double p[12];
    for (int i = 0; i < 4; ++i) {
        p[3 * i] = cps[i].xcd();
        p[3 * i + 1] = cps[i].ycd();
        p[3 * i + 2] = cps[i].zcd();
    }
    const double knots[2] = {0.0, 1.0};
    (void)piece.initialize(4, 1, knots, p, 0);
}

/// The smooth distance law: a curve through (parameter x R, distance) read at t R.
double smoothLaw(double t, SpArrayD& d, SpArrayD& p, bool flatEnds)
{
    const int n = std::min(d.arraySize(), p.arraySize());
    if (n < 1)
        return 0.0;
    if (std::fabs(t) < kLawEnd || n == 1)
        return d[0];
    if (std::fabs(t - 1.0) < kLawEnd)
        return d[n - 1];
    double lo = d[0], hi = d[0];
    for (int i = 1; i < n; ++i) {
        lo = std::min(lo, d[i]);
        hi = std::max(hi, d[i]);
    }
    if (hi - lo < kConstantLaw)
        lo = 0.0;
    const double range = std::fabs(hi - lo);
    if (range < kNoRange)
        return d[0];
    TpArray<SpCoord3> points(n), tangents(n), seconds(n);
    SpArrayD values(n);
    SpArrayI flags(n);
    for (int i = 0; i < n; ++i) {
        points[i] = SpCoord3(p[i] * range, d[i], 0.0);
        tangents[i] = SpCoord3(1.0, 0.0, 0.0);
        seconds[i] = SpCoord3(0.0, 0.0, 0.0);
        values[i] = 1.0;
        flags[i] = 0;
    }
    for (int i = 1; i < n; ++i) {
        if (std::fabs(d[i] - d[i - 1]) < kFlatStretch) { // a flat stretch
            flags[i] = 2;
            flags[i - 1] = 1;
        }
    }
    if (flatEnds) {
        if (flags[0] == 0)
            flags[0] = 3;
        if (flags[n - 1] == 0)
            flags[n - 1] = 3;
    }
    SpBezier law;
    law.constructFromPointArray(n, points, tangents, values, seconds, flags, 0);
    // The law's value: where the law curve crosses the vertical line at t R.
    const BezierLinePack crossing(law, SpLine3(SpCoord3(t * range, 0.0, 0.0), SpCoord3(t * range, range, 0.0)));
    return crossing.crossCount > 0 ? crossing.crossPoints[0].ycd() : 0.0;
}

} // namespace

// --- Evaluation helpers ---------------------------------------------------------------------

int SpBezier::getPointFromParaAndSegment(double t, const double* interval, const SpCoord3* points, int count,
                                         double* out, int order)
{
    const double a = interval[0], b = interval[1];
    if (t < a || t > b || count < 1 || count > kBezierMaxOrder)
        return -1;
    double p[3 * kBezierMaxOrder];
    for (int i = 0; i < count; ++i) {
        p[3 * i] = points[i].xcd();
        p[3 * i + 1] = points[i].ycd();
        p[3 * i + 2] = points[i].zcd();
    }
    const double span = b - a;
    const double u = span > 0.0 ? (t - a) / span : 0.0;
    if (pm_bezier__derivatives(p, count, u, out, order) != 0)
        return -1;
    double scale = 1.0;
    for (int i = 1; i <= order; ++i) {
        scale *= span;
        for (int k = 0; k < 3; ++k)
            out[3 * i + k] = scale != 0.0 ? out[3 * i + k] / scale : 0.0;
    }
    return 0;
}

void SpBezier::getOffsetPoints(double t, int side, double d, SpCoord3& point, SpCoord3& tangent)
{
    SpCoord3 v[4];
    (void)getDifferentialVectorsFromPara(t, v, 3);
    tangent = v[1];
    // A handle of no length leaves no first derivative at its end: the tangent there is the
    // limit of the next derivative that does not vanish, along it at the curve's start and
    // against it at the end of the segment that holds t (C'(t) = (t - t0) C''(t0) + ...).
    constexpr double kVanishing = 1e-12;
    if (tangent.unit() < kVanishing) {
        tangent = t > getknotp()[0] ? v[2] * -1.0 : v[2];
        if (tangent.unit() < kVanishing)
            tangent = v[3];
        tangent.unit();
    }
    const SpCoord3 normal(-tangent.ycd(), tangent.xcd(), 0.0); // (0, 0, 1) x T
    point = SpCoord3(v[0].xcd() + side * d * normal.xcd(), v[0].ycd() + side * d * normal.ycd(), 0.0);
}

void SpBezier::getOffsetPointsV(double t, int side, SpArrayD& distances, SpArrayD& parameters, SpCoord3& point,
                                SpCoord3& tangent, int lawKind)
{
    const double d = lawKind == 1   ? getOffsetValue2(t, distances, parameters)
                     : lawKind == 2 ? getOffsetValue3(t, distances, parameters)
                                    : getOffsetValue(t, distances, parameters);
    getOffsetPoints(t, side, d, point, tangent);
}

double SpBezier::getOffsetValue(double t, SpArrayD& d, SpArrayD& p)
{
    const int n = std::min(d.arraySize(), p.arraySize());
    for (int i = 0; i + 1 < n; ++i) {
        if (p[i] <= t && t <= p[i + 1]) {
            const double span = p[i + 1] - p[i];
            return span > 0.0 ? d[i] + (d[i + 1] - d[i]) * (t - p[i]) / span : d[i];
        }
    }
    return 0.0;
}

double SpBezier::getOffsetValue2(double t, SpArrayD& d, SpArrayD& p)
{
    return smoothLaw(t, d, p, false);
}

double SpBezier::getOffsetValue3(double t, SpArrayD& d, SpArrayD& p)
{
    return smoothLaw(t, d, p, true);
}

void SpBezier::getControlpoints(SpCoord3* tangents, SpCoord3* points, SpCoord3* out)
{
    tangents[0].unit();
    tangents[1].unit();
    const double a = points[0].distance(points[1]) / 3.0;
    out[0] = points[0];
    out[1] = SpCoord3(points[0].xcd() + a * tangents[0].xcd(), points[0].ycd() + a * tangents[0].ycd(), 0.0);
    out[2] = SpCoord3(points[1].xcd() - a * tangents[1].xcd(), points[1].ycd() - a * tangents[1].ycd(), 0.0);
    out[3] = points[1];
}

int SpBezier::nearestPointNewton(const SpCoord3& q, double t, const double* interval, double* param, double* distance,
                                 SpCoord3& foot)
{
    *distance = kNoFoot;
    const double a = interval[0], b = interval[1];
    const SpCoord3 target = flat(q);
    const int order = std::min(2, getnc() - 1);
    if (order < 1)
        return -1;
    double previous = 0.0;
    int oscillations = 0;
    for (int iteration = 0; iteration < 30; ++iteration) {
        SpCoord3 v[3] = {SpCoord3(0.0, 0.0, 0.0), SpCoord3(0.0, 0.0, 0.0), SpCoord3(0.0, 0.0, 0.0)};
        if (getDifferentialVectorsFromPara(t, v, order) == 0)
            return -1;
        const SpCoord3 b0 = flat(v[0]), b1 = flat(v[1]), b2 = flat(v[2]);
        const SpCoord3 c = b0 - target;
        if (iteration == 0 && (std::fabs(t - a) < kFootAtEnd || std::fabs(t - b) < kFootAtEnd) &&
            std::fabs(b1.xcd() * c.ycd() - b1.ycd() * c.xcd()) < kOnEndNormal) {
            return -1;
        }
        const double denominator = 2.0 * (b1.scalarProduct(b1) + c.scalarProduct(b2));
        if (std::fabs(denominator) < kFlatNewton)
            return -1;
        const double step = 2.0 * b1.scalarProduct(c) / denominator;
        t = std::clamp(t - step, a, b);
        if (std::fabs(step) <= kConvergedStep)
            break;
        if (iteration > 0 && step * previous < 0.0 && ++oscillations > 10)
            return -2;
        previous = step;
    }
    SpCoord3 at;
    getPointByParam(t, at);
    foot = flat(at);
    *param = t;
    *distance = planarLength(target - foot);
    return 0;
}

// --- Offset pieces ---------------------------------------------------------------------------

namespace {

/// Fits checked offset pieces to every segment of the curve: a trial piece over the rest of
/// the segment, halved while it fails, down to a Hermite piece or ten unchecked samples. Pieces
/// supplies trial(l, m, continuous), check(span, search), append(), appendHermite(l, t1) and
/// sample(interval). -1 when an append finds the buffer full, else 0.
template <class Pieces> int fitOffsetPieces(const SpBezier& curve, Pieces& pieces)
{
    const double* k = curve.getknotp();
    const int ns = curve.getns();
    for (int r = 0; r < ns; ++r) {
        const double t0 = k[r];
        double t1 = k[r + 1];
        if (std::fabs(t0 - t1) < kTinySpan) {
            if (r == ns - 1)
                continue;
            t1 = k[r + 2]; // merged with the next segment
            ++r;
        }
        const double search[2] = {t0, t1};
        double l = t0, m = t1;
        pieces.trial(l, m, r > 0);
        for (;;) {
            const double span[2] = {l, m};
            if (pieces.check(span, search)) {
                if (!pieces.append())
                    return -1;
                if (std::fabs(m - t1) < kPieceAtEnd)
                    break;
                l = m;
                m = t1;
                pieces.trial(l, m, true);
                continue;
            }
            if (std::fabs(l - m) >= kShortestPiece) {
                m = l + (m - l) / 2.0;
                pieces.trial(l, m, r > 0);
                continue;
            }
            m = t1;
            if (std::fabs(l - t1) < kShortestPiece) {
                if (!pieces.appendHermite(l, t1))
                    return -1;
            } else {
                const double rest[2] = {l, t1};
                pieces.sample(rest);
            }
            break;
        }
    }
    return 0;
}

/// Replaces the curve by the offset of code 0 and n points (4 a segment), keeping its
/// termination type, and looks for its self-crossings when asked.
int adoptOffset(int code, SpBezier& curve, TpArray<SpCoord3>& points, int n, int findGouges, int* gougeCount,
                SpArrayD& gouges)
{
    if (code != 0)
        return code;
    std::vector<double> p(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        p[3 * i] = points[i].xcd();
        p[3 * i + 1] = points[i].ycd();
        p[3 * i + 2] = points[i].zcd();
    }
    SpBezier spaced;
    if (const int status = spaced.setKnotArrayFromCvpArray(p.data(), 4, n / 4); status != 0) {
        return status;
    }
    if (curve.initialize(4, n / 4, spaced.getknotp(), p.data(), curve.terminationType()) != 0) {
        return -1;
    }
    *gougeCount = 0;
    if (findGouges != 0)
        (void)curve.getGauziParam(gougeCount, gouges);
    return 0;
}

} // namespace

// --- Constant offsets -----------------------------------------------------------------------

int SpBezier::checkDistance(double d, double tol, const double* pieceInterval, const double* searchInterval,
                            const SpCoord3* piece)
{
    // The quarter points, and the eighths next to the ends where the error of the cubic
    // through the samples at thirds peaks.
    static const double kChecks[5] = {0.25, 0.5, 0.75, 0.125, 0.875};
    const double l = pieceInterval[0], m = pieceInterval[1];
    for (double f : kChecks) {
        const double u = l + f * (m - l);
        double p[3];
        if (getPointFromParaAndSegment(u, pieceInterval, piece, 4, p, 0) != 0)
            return -1;
        double t = u, distance = kNoFoot;
        SpCoord3 foot;
        (void)nearestPointNewton(SpCoord3(p[0], p[1], p[2]), u, searchInterval, &t, &distance, foot);
        if (std::fabs(distance - std::fabs(d)) > tol)
            return -1;
    }
    return 0;
}

void SpBezier::makeSampleSegument(const double* interval, int side, double d, int* count, int* pieces,
                                  TpArray<SpCoord3>& points)
{
    OffsetBuffer out(points, *count, *pieces);
    const double a = interval[0], h = (interval[1] - a) * 0.1;
    for (int q = 0; q < 10; ++q) {
        SpCoord3 samples[4], cps[4], tangent;
        for (int k = 0; k < 4; ++k)
            getOffsetPoints(a + q * h + k * h / 3.0, side, d, samples[k], tangent);
        cubicThrough(samples, cps);
        if (!out.append(cps))
            return; // buffer full: the offset ends short
    }
}

int SpBezier::offsetCurveCalc(double tol, double d, int side, int* count, TpArray<SpCoord3>& points)
{
    struct Pieces {
        SpBezier& curve;
        double tol, d;
        int side;
        int n = 0, made = 0;
        OffsetBuffer out;
        SpCoord3 cps[4];

        Pieces(SpBezier& c, double t, double dist, int s, TpArray<SpCoord3>& p) :
            curve(c), tol(t), d(dist), side(s), out(p, n, made)
        {
        }
        void trial(double l, double m, bool)
        {
            SpCoord3 samples[4], tangent;
            for (int k = 0; k < 4; ++k) {
                curve.getOffsetPoints(l + k * (m - l) / 3.0, side, d, samples[k], tangent);
            }
            cubicThrough(samples, cps);
        }
        bool check(const double* span, const double* search)
        {
            return curve.checkDistance(d, tol, span, search, cps) == 0;
        }
        bool append() { return out.append(cps); }
        bool appendHermite(double l, double t1)
        {
            SpCoord3 ends[2], tangents[2];
            curve.getOffsetPoints(l, side, d, ends[0], tangents[0]);
            curve.getOffsetPoints(t1, side, d, ends[1], tangents[1]);
            SpBezier::getControlpoints(tangents, ends, cps);
            return out.append(cps);
        }
        void sample(const double* rest) { curve.makeSampleSegument(rest, side, d, &n, &made, out.points); }
    } pieces(*this, tol, d, side, points);
    *count = 0;
    if (fitOffsetPieces(*this, pieces) != 0)
        return -1;
    *count = pieces.n;
    if (pieces.n == 0)
        return -1;
    points.resize(pieces.n);
    return 0;
}

int SpBezier::offsetCurveOnPlane(int findGouges, double tol, double d, int side, int* gougeCount, SpArrayD& gouges)
{
    TpArray<SpCoord3> points(kOffsetBufferPoints);
    int n = 0;
    const int code = offsetCurveCalc(tol, d, side, &n, points);
    return adoptOffset(code, *this, points, n, findGouges, gougeCount, gouges);
}

// --- Variable offsets -----------------------------------------------------------------------

namespace {

/// A trial piece of a variable offset through four samples: tangent-continuous with the
/// output so far when asked, else the plain cubic.
void variablePiece(const SpCoord3* samples, bool continuous, const SpCoord3& endTangent, SpBezier& piece)
{
    if (continuous) {
        TpArray<SpCoord3> points(4), tangents(4), seconds(4);
        SpArrayD values(4);
        SpArrayI flags(4);
        for (int i = 0; i < 4; ++i) {
            points[i] = samples[i];
            tangents[i] = endTangent;
            seconds[i] = SpCoord3(0.0, 0.0, 0.0);
            values[i] = 1.0;
            flags[i] = 0;
        }
        flags[0] = 3; // leaves along the running end tangent
        SpBezier fitted;
        fitted.constructFromPointArray(4, points, tangents, values, seconds, flags, 0);
        if (fitted.getns() > 0 && fitted.getnc() == 4) {
            piece = fitted;
            return;
        }
    }
    SpCoord3 cps[4];
    cubicThrough(samples, cps);
    pieceCurve(cps, piece);
}

} // namespace

int SpBezier::checkDistanceV(SpArrayD& distances, SpArrayD& parameters, double tol, const double* pieceInterval,
                             const double* searchInterval, SpBezier& piece, int lawKind)
{
    const double l = pieceInterval[0], m = pieceInterval[1];
    for (int i = 1; i <= 4; ++i) {
        SpCoord3 p;
        piece.getPointByParam(i / 5.0, p);
        const double u = l + i * (m - l) / 5.0;
        const double expected = lawKind == 1   ? getOffsetValue2(u, distances, parameters)
                                : lawKind == 2 ? getOffsetValue3(u, distances, parameters)
                                               : getOffsetValue(u, distances, parameters);
        double t = u, distance = kNoFoot;
        SpCoord3 foot;
        (void)nearestPointNewton(p, u, searchInterval, &t, &distance, foot);
        if (std::fabs(distance - std::fabs(expected)) > tol)
            return -1;
    }
    return 0;
}

void SpBezier::makeSampleSegumentV(const double* interval, int side, SpArrayD& distances, SpArrayD& parameters,
                                   SpCoord3& endTangent, int* count, int* pieces, TpArray<SpCoord3>& points,
                                   int lawKind)
{
    OffsetBuffer out(points, *count, *pieces);
    const double a = interval[0], h = (interval[1] - a) * 0.1;
    for (int q = 0; q < 10; ++q) {
        SpCoord3 samples[4], tangent;
        for (int k = 0; k < 4; ++k) {
            getOffsetPointsV(a + q * h + k * h / 3.0, side, distances, parameters, samples[k], tangent, lawKind);
        }
        SpBezier piece;
        variablePiece(samples, *count > 0, endTangent, piece);
        if (!out.append(piece, endTangent))
            return;
    }
}

int SpBezier::offsetCurveCalcV(double tol, SpArrayD& distances, SpArrayD& parameters, int side, int* count,
                               TpArray<SpCoord3>& points, int lawKind)
{
    struct Pieces {
        SpBezier& curve;
        double tol;
        SpArrayD& distances;
        SpArrayD& parameters;
        int side, lawKind;
        int n = 0, made = 0;
        OffsetBuffer out;
        SpCoord3 endTangent{1.0, 0.0, 0.0};
        SpBezier piece;

        Pieces(SpBezier& c, double t, SpArrayD& d, SpArrayD& p, int s, int kind, TpArray<SpCoord3>& pts) :
            curve(c), tol(t), distances(d), parameters(p), side(s), lawKind(kind), out(pts, n, made)
        {
        }
        void at(double t, SpCoord3& point, SpCoord3& tangent)
        {
            curve.getOffsetPointsV(t, side, distances, parameters, point, tangent, lawKind);
        }
        void trial(double l, double m, bool continuous)
        {
            SpCoord3 samples[4], tangent;
            for (int k = 0; k < 4; ++k)
                at(l + k * (m - l) / 3.0, samples[k], tangent);
            variablePiece(samples, continuous || n > 0, endTangent, piece);
        }
        bool check(const double* span, const double* search)
        {
            return curve.checkDistanceV(distances, parameters, tol, span, search, piece, lawKind) == 0;
        }
        bool append() { return out.append(piece, endTangent); }
        bool appendHermite(double l, double t1)
        {
            SpCoord3 ends[2], tangents[2], cps[4];
            at(l, ends[0], tangents[0]);
            at(t1, ends[1], tangents[1]);
            if (n > 0)
                tangents[0] = endTangent;
            SpBezier::getControlpoints(tangents, ends, cps);
            pieceCurve(cps, piece);
            return out.append(piece, endTangent);
        }
        void sample(const double* rest)
        {
            curve.makeSampleSegumentV(rest, side, distances, parameters, endTangent, &n, &made, out.points, lawKind);
        }
    } pieces(*this, tol, distances, parameters, side, lawKind, points);
    *count = 0;
    if (fitOffsetPieces(*this, pieces) != 0)
        return -1;
    *count = pieces.n;
    if (pieces.n == 0)
        return -1;
    points.resize(pieces.n);
    return 0;
}

int SpBezier::offsetCurveOnPlaneV(int findGouges, double tol, SpArrayD& distances, SpArrayD& parameters, int side,
                                  int* gougeCount, SpArrayD& gouges, int lawKind)
{
    TpArray<SpCoord3> points(kOffsetBufferPoints);
    int n = 0;
    const int code = offsetCurveCalcV(tol, distances, parameters, side, &n, points, lawKind);
    return adoptOffset(code, *this, points, n, findGouges, gougeCount, gouges);
}

// --- Self-crossings and joint checks --------------------------------------------------------

int SpBezier::getGauziParam(int* count, SpArrayD& parameters)
{
    *count = 0;
    const int order = getnc();
    if (order < 2 || order > kBezierMaxOrder) {
        parameters.resize(0);
        return 0;
    }
    const double* k = getknotp();
    const double unit[2] = {0.0, 1.0};
    auto segment = [&](int i) { return getcvp() + 3 * order * i; };
    for (int j = 0; j < ns; ++j) {
        double boxJ[6];
        pm_points__bounding_box_grid(segment(j), 1, order, boxJ);
        for (int s = ns - 1; s >= j + 2; --s) {
            double boxS[6];
            pm_points__bounding_box_grid(segment(s), 1, order, boxS);
            if (pm_box__disjoint_with_margin(boxJ, boxS, kLoopBoxMargin) != 1)
                continue;
            const PmCurveRecord a{segment(j), order, unit}, b{segment(s), order, unit};
            int found = 0;
            double points[3 * kIntersectTableSize], tsA[kIntersectTableSize], tsB[kIntersectTableSize],
                onA[3 * kIntersectTableSize], onB[3 * kIntersectTableSize];
            (void)pm_bezier__intersect_curve(a, b, kLoopCrossTolerance, 0.0, &found, points, tsA, tsB, onA, onB);
            if (found < 1)
                continue;
            const double u = k[j] + (k[j + 1] - k[j]) * tsA[0];
            const double v = k[s] + (k[s + 1] - k[s]) * tsB[0];
            if (std::fabs(u) < kClosingPoint && std::fabs(v - 1.0) < kClosingPoint)
                continue; // the closing point
            if (*count + 2 > parameters.arraySize())
                parameters.resize(*count + 2);
            parameters[(*count)++] = u;
            parameters[(*count)++] = v;
            j = s - 1; // go on after the loop between them
            break;
        }
    }
    parameters.resize(*count);
    return *count != 0 ? 1 : 0;
}

void SpBezier::createXYaxisCurve(const SpMat44& m, SpBezier& out)
{
    SpMat44 flatten(m);
    for (int row = 0; row < 4; ++row)
        flatten.setData(row, 2, 0.0);
    out = *this;
    out.affineConvert(&flatten);
}

int SpBezier::checkSplineConnection(double angleTol)
{
    if (ns < 1 || nc < 2)
        return -1;
    const double* p = getcvp();
    for (int i = 0; i < ns; ++i) {
        for (int j = 0; j + 1 < nc; ++j) {
            const double* a = p + 3 * (nc * i + j);
            if (pm_vector__distance(a, a + 3) < kCoincidentControls)
                return -1;
        }
    }
    for (int i = 0; i < ns; ++i) {
        int next = i + 1;
        if (next == ns) {
            if (terminationType() == 0)
                break;
            next = 0;
        }
        double in[3], out[3];
        const double* end = p + 3 * (nc * i + nc - 2);
        const double* start = p + 3 * nc * next;
        pm_vector__subtract(end + 3, end, in);
        pm_vector__subtract(start + 3, start, out);
        pm_vector__normalize(in);
        pm_vector__normalize(out);
        if (pm_vector__angle_between_units(in, out) > angleTol)
            return -2;
    }
    return 0;
}

void SpBezier::getUnmatchTantParam(int* count, SpArrayI& indices)
{
    *count = 0;
    if (nc < 2 || nc > kBezierMaxOrder)
        return;
    const double* p = getcvp();
    for (int j = 0; j + 1 < ns; ++j) {
        double endOf[6], startOf[6];
        if (pm_bezier__derivatives(p + 3 * nc * j, nc, 1.0, endOf, 1) != 0)
            return;
        if (pm_bezier__derivatives(p + 3 * nc * (j + 1), nc, 0.0, startOf, 1) != 0)
            return;
        pm_vector__normalize(endOf + 3);
        pm_vector__normalize(startOf + 3);
        if (pm_vector__dot_product(endOf + 3, startOf + 3) < 0.866) {
            if (*count >= indices.arraySize())
                indices.resize(*count + 1);
            indices[(*count)++] = j + 1;
        }
    }
}
