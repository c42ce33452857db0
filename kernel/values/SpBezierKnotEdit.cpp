// Interactive editing of a piecewise Bezier curve: single control points, the points at its
// knots and their handles, re-fitting through samples and extension to a point.
#include "kernel/values/SpBezier.h"

#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

#include <cmath>
#include <vector>

namespace {

// Sample parameters above this are the end.
constexpr double kLastSample = 0.999999;
// Condition flag of the fit: given tangent and second vector at the point.
constexpr int kTangentAndCurvature = 5;
// Model units (mm): the on-curve distance of the intersection pack that finds a search point's
// parameter. Only the nearest approach is read, so it decides no more than what the pack calls
// a crossing; a hundredth of a millimetre, as for a point on a curve entity.
constexpr double kSearchTolerance = 0.01;

TpArray<SpCoord3> toArray(const std::vector<SpCoord3>& v)
{
    TpArray<SpCoord3> out;
    for (const SpCoord3& p : v)
        out.insertData(p, out.arraySize());
    return out;
}

SpCoord3 at(const double* v)
{
    return SpCoord3(v[0], v[1], v[2]);
}

// The first parameter of the curve's nearest points to p: false when there is none.
bool nearestParam(const SpBezier& c, const SpCoord3& p, double* u)
{
    const BezierIsectPack pack(c, p, /*mode=*/0, kSearchTolerance);
    if (pack.approachCount < 1)
        return false;
    *u = pack.paramsOnCurve[0];
    return true;
}

// Taken by value, so the caller's vector keeps its length.
SpCoord3 unitOf(SpCoord3 v)
{
    v.unit();
    return v;
}

void appendPoints(std::vector<double>& out, const SpCoord3* p, int n)
{
    for (int i = 0; i < n; ++i) {
        const double* v = p[i];
        out.insert(out.end(), v, v + 3);
    }
}

} // namespace

// An index equal to the number of points means the last point; with 8 points, 8 reads point 7.
// Anything further out, or negative, leaves p unchanged.
void SpBezier::getPoint(int i, SpCoord3& p) const
{
    const int n = numberOfPoint();
    if (i >= n)
        --i;
    if (i < 0 || i >= n)
        return;
    p.set(points.data + 3 * i);
}

// Follows the index rule of getPoint. Joints are stored twice, so moving one copy leaves the
// neighbouring segment's copy where it was, and the knots are not recomputed.
void SpBezier::setPoint(int i, const SpCoord3& p)
{
    const int n = numberOfPoint();
    if (i >= n)
        --i;
    if (i < 0 || i >= n)
        return;
    const double* v = p;
    for (int k = 0; k < 3; ++k)
        points[3 * i + k] = v[k];
}

// The index in the result is the knot number, and also the segment starting there. Three segments
// give four points when open but three when closed, since the end would repeat the start.
std::vector<SpCoord3> SpBezier::knotPoints() const
{
    std::vector<SpCoord3> out;
    if (ns < 1)
        return out;
    for (int i = 0; i < ns; ++i)
        out.push_back(at(points.data + 3 * (i * nc)));
    if (termination != 1)
        out.push_back(at(points.data + 3 * (numberOfPoint() - 1)));
    return out;
}

// Returns the first match at or after from, so where several knots coincide the starting index
// decides which is found.
int SpBezier::findKnotPoint(const SpCoord3& p, int from) const
{
    const std::vector<SpCoord3> k = knotPoints();
    for (int i = from; i < static_cast<int>(k.size()); ++i) {
        if (k[i].distance(p) < kPmPointTol)
            return i;
    }
    return -1;
}

// Rebuilds the entire curve through the given points, so handles and shape may change everywhere,
// not only near an edited point. A closed curve expects its start only once, as knotPoints
// delivers it.
void SpBezier::refitThrough(const std::vector<SpCoord3>& through)
{
    TpArray<SpCoord3> a = toArray(through);
    constructFromPointArray(a, termination == 1 ? 1 : 0);
}

// Replaces this curve by its cubic form and leaves it alone if the conversion fails. The editing
// methods call this first, so one that then gives up on its arguments may already have changed the
// representation.
bool SpBezier::toCubicForm()
{
    SpBezier cubic;
    if (cubic.create4DegreeCurve(*this, kPmCubicFormTol) != 0)
        return false;
    *this = cubic;
    return nc == 4 && ns >= 1;
}

void SpBezier::refillCubic(const std::vector<double>& pts, int type)
{
    // Four points of three doubles make 12 values per segment, so 24 values are two segments.
    const int segments = static_cast<int>(pts.size() / 12);
    // The knots are worked out in a scratch curve and passed on as a copy, so this curve changes
    // only in initialize.
    SpBezier spaced;
    (void)spaced.setKnotArrayFromCvpArray(pts.data(), 4, segments);
    const SpArrayD k = spaced.knot();
    (void)initialize(4, segments, k.data, pts.data(), type);
}

void SpBezier::surgeCurve(int n)
{
    if (n == 0)
        n = ns + 1;
    if (n <= 1 || ns < 1)
        return;
    std::vector<SpCoord3> samples;
    // A closed curve omits the last sample because it equals the first: n = 5 gives parameters 0,
    // 0.25, 0.5 and 0.75, and an open curve adds 1.
    const int kept = termination == 1 ? n - 1 : n;
    for (int i = 0; i < kept; ++i) {
        double t = static_cast<double>(i) / (n - 1);
        if (t > kLastSample)
            t = 1.0;
        SpCoord3 p;
        getPointByParam(t, p);
        samples.push_back(p);
    }
    refitThrough(samples);
}

// Yields the curvature as a vector towards the centre of curvature with length 1 / radius, so a
// radius of 50 gives 0.02. It stays zero when the radius is under kPmPointTol or no frame exists;
// in the latter case tangent is not written.
int SpBezier::getTantAndCurvature(double t, SpCoord3& tangent, SpCoord3& curvature) const
{
    SpCoord3 point, tan, normal, binormal, centre;
    double radius = 0.0;
    curvature = SpCoord3();
    if (frenetFrame(t, point, tan, normal, binormal, &radius, centre) < 0)
        return 0;
    tangent = tan;
    if (radius >= kPmPointTol) {
        // Binormal cross tangent is the principal normal.
        curvature = SpCoord3::vectorProduct(binormal, tan) * (1.0 / radius);
    }
    return 0;
}

// Builds a separate piece from the chosen end out to target, matching tangent and curvature at
// that end, and joins it on. A target equal to either end, the opposite one included, just returns
// a copy.
int SpBezier::expandToPoint(const SpCoord3& target, int atEnd, SpBezier& out) const
{
    if (ns < 1)
        return -1;
    SpCoord3 start, end;
    startPoint(start);
    endPoint(end);
    if ((target == start) != 0 || (target == end) != 0) {
        out = *this;
        return 0;
    }
    const SpCoord3 e = atEnd != 0 ? end : start;
    SpCoord3 t, k;
    (void)getTantAndCurvature(atEnd != 0 ? 1.0 : 0.0, t, k);
    SpCoord3 lead = unitOf(t) * (target.distance(e) / 3.0);
    // The piece is built outward, so at the start its tangent runs against the curve's. The
    // curvature vector k needs no sign change, as it does not depend on the direction of travel.
    if (atEnd == 0)
        lead = lead * -1.0;
    TpArray<SpCoord3> pts = toArray({e, target});
    TpArray<SpCoord3> tangents = toArray({lead, SpCoord3()});
    TpArray<SpCoord3> seconds = toArray({k, SpCoord3()});
    SpArrayD values(2);
    values[0] = values[1] = 1.0;
    SpArrayI flags(2);
    flags[0] = kTangentAndCurvature;
    // Zero leaves the far end without a prescribed tangent or curvature; the entries there are
    // only fillers.
    flags[1] = 0;
    SpBezier piece;
    piece.constructFromPointArray(2, pts, tangents, values, seconds, flags, 0);
    if (atEnd != 0)
        return joinTwoBezier(piece, out);
    // The piece runs from the curve to target; reversed, it leads from target into the start, and
    // this curve follows it.
    piece.reverseDirection();
    return piece.joinTwoBezier(*this, out);
}

// Moves the knot point at p to q, then refits through all knot points. If p is not a knot point,
// the refit still takes place, through the unchanged points.
void SpBezier::changeOneControlPoint(const SpCoord3& p, const SpCoord3& q)
{
    std::vector<SpCoord3> k = knotPoints();
    if (k.empty())
        return;
    const int i = findKnotPoint(p, 0);
    if (i >= 0) {
        const int n = static_cast<int>(k.size());
        const bool meetsPrev = i > 0 && q.distance(k[i - 1]) < kPmPointTol;
        const bool meetsNext = i + 1 < n && q.distance(k[i + 1]) < kPmPointTol;
        // Moving a point onto its neighbour would leave two equal points in the fit, so the moved
        // one is removed instead.
        if (meetsPrev || meetsNext) {
            k.erase(k.begin() + i);
        } else {
            k[i] = q;
        }
    }
    refitThrough(k);
}

void SpBezier::deleteOneControlPoint(const SpCoord3& p)
{
    std::vector<SpCoord3> k = knotPoints();
    // A fit needs two points left over, so nothing is deleted from two or fewer.
    if (k.size() <= 2)
        return;
    const int i = findKnotPoint(p, 0);
    if (i < 0)
        return;
    k.erase(k.begin() + i);
    refitThrough(k);
}

// Handles are full offsets, both in the direction of travel, which is why the second is subtracted
// from the end.
void SpBezier::getControlPointsTant(const SpCoord3* handles, const SpCoord3* ends, SpCoord3* out)
{
    out[0] = ends[0];
    out[1] = ends[0] + handles[0];
    out[2] = ends[1] - handles[1];
    out[3] = ends[1];
}

// Uses only the directions of the tangents and sets both handles to a third of the chord. The
// tangents are normalised in the caller's array.
void SpBezier::getControlPoints3D(SpCoord3* tangents, const SpCoord3* ends, SpCoord3* out)
{
    tangents[0].unit();
    tangents[1].unit();
    const double leg = ends[0].distance(ends[1]) / 3.0;
    out[0] = ends[0];
    out[1] = ends[0] + tangents[0] * leg;
    out[2] = ends[1] - tangents[1] * leg;
    out[3] = ends[1];
}

// Turns the tangent at the knot at p on both sides. On the side chosen by flag (nonzero for
// incoming) the length of v scales the present handle; the other side keeps its length. With v of
// length 2 and both handles 3, the chosen one becomes 6 and the other stays 3.
void SpBezier::changeOneTangent(const SpCoord3& p, const SpCoord3& v, int flag)
{
    if (!toCubicForm())
        return;
    if (v.isZero(kPmPointTol) != 0)
        return;
    // For the incoming side the search skips knot 0, so on an open curve whose ends coincide the
    // end is found and not the start.
    const int q = findKnotPoint(p, flag != 0 ? 1 : 0);
    if (q < 0)
        return;
    const bool closed = termination == 1;
    auto cp = [this](int seg, int k) { return at(points.data + 3 * (4 * seg + k)); };
    const double outLen = q < ns ? cp(q, 1).distance(cp(q, 0)) : 0.0;
    double inLen = q > 0 ? cp(q - 1, 3).distance(cp(q - 1, 2)) : 0.0;
    double outUsed = outLen;
    if (q == ns) {
        outUsed = inLen;
    } else if (q == 0) {
        // At the seam of a closed curve the incoming handle belongs to the last segment.
        inLen = closed ? cp(ns - 1, 3).distance(cp(ns - 1, 2)) : outLen;
    }
    const SpCoord3 incoming = flag != 0 ? v * inLen : unitOf(v) * inLen;
    const SpCoord3 outgoing = flag != 0 ? unitOf(v) * outUsed : v * outUsed;
    const SpCoord3 knot = cp(q < ns ? q : ns - 1, q < ns ? 0 : 3);
    auto write = [this](int seg, const SpCoord3* s) {
        for (int k = 0; k < 4; ++k) {
            const double* w = s[k];
            for (int c = 0; c < 3; ++c)
                points[3 * (4 * seg + k) + c] = w[c];
        }
    };
    // Keeps the segment's start and its first handle; only the end handle is replaced.
    auto rebuildBefore = [&](int seg) {
        const SpCoord3 handles[2] = {cp(seg, 1) - cp(seg, 0), incoming};
        const SpCoord3 ends[2] = {cp(seg, 0), knot};
        SpCoord3 s[4];
        getControlPointsTant(handles, ends, s);
        write(seg, s);
    };
    if (q > 0)
        rebuildBefore(q - 1);
    if (q < ns) {
        const SpCoord3 handles[2] = {outgoing, cp(q, 3) - cp(q, 2)};
        const SpCoord3 ends[2] = {knot, cp(q, 3)};
        SpCoord3 s[4];
        getControlPointsTant(handles, ends, s);
        write(q, s);
    }
    // Runs after segment q has been written and reads the points afresh, so in a closed curve of
    // one segment the new outgoing handle survives. The knots are recomputed last because they
    // derive from the control points.
    if (closed && q == 0)
        rebuildBefore(ns - 1);
    (void)setKnotArrayFromCvpArray(points.data, 4, ns);
}

// Removes a knot while the untouched segments keep their control points. An inner knot merges its
// two segments, an end knot of an open curve drops the end segment, and the seam of a closed curve
// merges the last segment with the first.
void SpBezier::deleteOneControlPointT(const SpCoord3& p)
{
    if (!toCubicForm())
        return;
    if (ns + 1 <= 2)
        return;
    const int gone = findKnotPoint(p, 0);
    if (gone < 0)
        return;
    const bool closed = termination == 1;
    auto cp = [this](int seg, int k) { return at(points.data + 3 * (4 * seg + k)); };
    auto merged = [&](int first, int second, SpCoord3* s) {
        // The merged segment keeps the outer handles of both parts at full length; the two handles
        // at the deleted knot are lost.
        const SpCoord3 handles[2] = {cp(first, 1) - cp(first, 0), cp(second, 3) - cp(second, 2)};
        const SpCoord3 ends[2] = {cp(first, 0), cp(second, 3)};
        getControlPointsTant(handles, ends, s);
    };
    std::vector<double> pts;
    for (int seg = 0; seg < ns; ++seg) {
        SpCoord3 s[4];
        if (gone > 0 && gone < ns && seg == gone - 1) {
            merged(gone - 1, gone, s);
            // NOLINTNEXTLINE(bugprone-branch-clone): each segment left out is named on its own
        } else if (gone > 0 && gone < ns && seg == gone) {
            continue;
        } else if (gone == ns && seg == ns - 1) {
            continue;
        } else if (gone == 0 && !closed && seg == 0) {
            continue;
        } else if (gone == 0 && closed && seg == 0) {
            // The merged segment takes first place, so the curve now starts at the old knot ns -
            // 1. With four segments the order becomes 3+0, 1, 2.
            merged(ns - 1, 0, s);
        } else if (gone == 0 && closed && seg == ns - 1) {
            continue;
        } else {
            for (int k = 0; k < 4; ++k)
                s[k] = cp(seg, k);
        }
        appendPoints(pts, s, 4);
    }
    int type = termination;
    // A closed curve reduced to fewer than three segments keeps only the first of them and becomes
    // open: three segments leave 24 values, cut to 12.
    if (closed && pts.size() / 12 < 3) {
        pts.resize(12);
        type = 0;
    }
    refillCubic(pts, type);
}

// Replaces the segment holding t by two that meet at q. Since both get handles of a third of their
// chord, the replaced stretch is reshaped even if q lies on the curve; the other segments are
// copied.
void SpBezier::addOnePointByParam(double t, const SpCoord3& q)
{
    if (!toCubicForm())
        return;
    if (t < knots[0] || !(t < knots[ns]))
        return;
    int end = 1;
    // Stops at the first knot beyond t, so a t on a knot belongs to the segment starting there:
    // with {0, 0.4, 1} and t = 0.4, seg is 1.
    while (end < ns && !(knots[end] > t))
        ++end;
    const int seg = end - 1;
    auto cp = [this](int s, int k) { return at(points.data + 3 * (4 * s + k)); };
    const SpCoord3 a = cp(seg, 0), b = cp(seg, 3);
    // A point on either end of the segment would create a piece without length.
    if (q.distance(a) < kPmPointTol || q.distance(b) < kPmPointTol)
        return;
    // This curve through a, q and b serves only to supply a tangent at q, read at its middle knot.
    // Both new segments share it, so they meet without a corner.
    SpBezier small;
    TpArray<SpCoord3> through = toArray({a, q, b});
    small.constructFromPointArray(through, 0);
    if (small.getns() < 2 || small.getnc() < 2)
        return;
    SpCoord3 atQ;
    small.tangentVector(small.knot()[1], atQ, 0);
    // The segment's own end tangents: at a corner knot the neighbour's tangent would bend it.
    SpCoord3 atA = cp(seg, 1) - a, atB = b - cp(seg, 2);
    // A collapsed handle has no direction, so the curve's own tangent at that knot stands in.
    if (atA.isZero(kPmPointTol) != 0)
        tangentVector(knots[seg], atA, 0);
    if (atB.isZero(kPmPointTol) != 0)
        tangentVector(knots[end], atB, 0);
    SpCoord3 firstTan[2] = {atA, atQ}, secondTan[2] = {atQ, atB};
    const SpCoord3 firstEnds[2] = {a, q}, secondEnds[2] = {q, b};
    SpCoord3 first[4], second[4];
    getControlPoints3D(firstTan, firstEnds, first);
    getControlPoints3D(secondTan, secondEnds, second);
    std::vector<double> pts;
    for (int s = 0; s < ns; ++s) {
        if (s == seg) {
            appendPoints(pts, first, 4);
            appendPoints(pts, second, 4);
        } else {
            const SpCoord3 whole[4] = {cp(s, 0), cp(s, 1), cp(s, 2), cp(s, 3)};
            appendPoints(pts, whole, 4);
        }
    }
    refillCubic(pts, termination);
}

// Inserts q among the knot points and refits the whole curve. The place is found from p when flag
// is set, otherwise from q itself.
void SpBezier::addOneControlPoint(int flag, const SpCoord3& p, const SpCoord3& q)
{
    std::vector<SpCoord3> k = knotPoints();
    if (k.empty())
        return;
    double u = 0.0;
    if (!nearestParam(*this, flag != 0 ? p : q, &u))
        return;
    int j = 1;
    while (j <= ns && !(knots[j] > u))
        ++j;
    if (j > ns)
        return; // projects onto the end: no place between knot points
    const int n = static_cast<int>(k.size());
    const SpCoord3& after = k[j < n ? j : 0]; // a closed curve's end is its start
    if (q.distance(after) < kPmPointTol || q.distance(k[j - 1]) < kPmPointTol)
        return;
    // In the last interval of a closed curve j equals n, so q is appended and lies between the
    // last knot point and the start.
    k.insert(k.begin() + j, q);
    refitThrough(k);
}

// Moves one knot and rebuilds only the segments that touch it. Their far ends keep position and
// tangent direction, but the handles become a third of the new chord.
void SpBezier::changeOneControlPointT(const SpCoord3& p, const SpCoord3& q)
{
    if (!toCubicForm())
        return;
    const int r = findKnotPoint(p, 0);
    if (r < 0)
        return;
    const bool closed = termination == 1;
    auto cp = [this](int s, int k) { return at(points.data + 3 * (4 * s + k)); };
    // The segments that end at q (before) and start at it (after), -1 when none.
    const int before = r > 0 ? r - 1 : (closed ? ns - 1 : -1);
    const int after = r < ns ? r : -1;
    std::vector<SpCoord3> through;
    if (before >= 0)
        through.push_back(cp(before, 0));
    through.push_back(q);
    if (after >= 0)
        through.push_back(cp(after, 3));
    SpBezier small;
    TpArray<SpCoord3> a = toArray(through);
    small.constructFromPointArray(a, 0);
    if (small.getns() < 1 || small.getnc() < 2)
        return;
    // The small curve has q at its start, its end or its middle knot, depending on which
    // neighbours exist; the middle case needs two segments.
    double tq = 1.0;
    if (before < 0)
        tq = 0.0;
    if (before >= 0 && after >= 0) {
        if (small.getns() < 2)
            return;
        tq = small.knot()[1];
    }
    SpCoord3 atQ;
    small.tangentVector(tq, atQ, 0);
    // Edits go into a copy, so cp still reads the old points while both segments are rebuilt.
    std::vector<double> pts(points.data, points.data + 3 * numberOfPoint());
    auto store = [&pts](int seg, const SpCoord3* s) {
        for (int k = 0; k < 4; ++k) {
            const double* w = s[k];
            for (int c = 0; c < 3; ++c)
                pts[3 * (4 * seg + k) + c] = w[c];
        }
    };
    // The neighbour keeps its segment's own tangent there.
    if (before >= 0) {
        SpCoord3 tangents[2] = {cp(before, 1) - cp(before, 0), atQ};
        const SpCoord3 ends[2] = {cp(before, 0), q};
        SpCoord3 s[4];
        getControlPoints3D(tangents, ends, s);
        store(before, s);
    }
    if (after >= 0) {
        SpCoord3 tangents[2] = {atQ, cp(after, 3) - cp(after, 2)};
        const SpCoord3 ends[2] = {q, cp(after, 3)};
        SpCoord3 s[4];
        getControlPoints3D(tangents, ends, s);
        store(after, s);
    }
    refillCubic(pts, termination);
}

void SpBezier::addOneControlPointT(int flag, const SpCoord3& p, const SpCoord3& q)
{
    if (!toCubicForm())
        return;
    double u = 0.0;
    // The lookup follows the conversion because u must be a parameter of the cubic form that
    // addOnePointByParam splits. A u at the last knot inserts nothing there.
    if (!nearestParam(*this, flag != 0 ? p : q, &u))
        return;
    addOnePointByParam(u, q);
}
