// Polyline editing, measuring and the lighter reshaping algorithms; the heavier ones run on the
// working classes (edit, wall judgement, height trim).
#include "math/TPMPntsLine.h"

#include "math/TPMBasePlane.h"
#include "math/TPMDblArray.h"
#include "math/TPMEditPolyLine.h"
#include "math/TPMJUDPntsLine.h"
#include "math/TPMPntsLineGroup.h"
#include "math/TPMTrimPntsLine.h"
#include "math/TPMTrsf.h"
#include "math/TavMathDefs.h"

#include <algorithm>
#include <cmath>

using tavmath::kEqualTol;

namespace {

// Within this of an integer a fractional index means that point.
constexpr double kIndexTol = 1e-5;
// Winding angles this close to +-pi mean the point lies on an edge (only exact hits qualify).
constexpr double kOnEdgeAngleTol = 1e-24;
// Chord tolerance of the working copy that decides orientation.
constexpr double kCCWReduceTolMm = 0.01;

// The shared test for "not the same point": GetInnerPolyLine uses it to avoid repeated points,
// IsCCW to recognise an open outline.
bool differsFrom(const TPMVec3D& a, const TPMVec3D& b)
{
    return !a.IsEqual(b, kEqualTol);
}

} // namespace

TPMPntsLine::TPMPntsLine()
{
    // Only capacity is set aside; the polyline still starts with no points.
    points.reserve(10);
}

TPMPntsLine::TPMPntsLine(const TPMVec3D& a, const TPMVec3D& b)
{
    points.reserve(2);
    points.push_back(a);
    points.push_back(b);
}

void TPMPntsLine::Reserve(int n)
{
    if (n > 0)
        points.reserve(static_cast<std::size_t>(n));
}

void TPMPntsLine::ReSize(int n)
{
    // A negative count is taken as 0, since the cast to an unsigned size would otherwise turn it
    // into a huge number.
    points.resize(static_cast<std::size_t>(std::max(n, 0)));
}

void TPMPntsLine::AddPntsLine(const TPMPntsLine& line)
{
    if (line.IsEmpty())
        return;
    AddPntsLine(line, 0, line.GetSize() - 1);
}

// Both ends are inclusive: from 2 to 4 appends three points. The indices are not checked, so the
// caller must keep them within line; a range with to below from appends nothing.
void TPMPntsLine::AddPntsLine(const TPMPntsLine& line, int from, int to)
{
    if (to < from)
        return;
    if (&line != this) {
        points.insert(points.end(), line.points.begin() + from, line.points.begin() + to + 1);
        return;
    }
    // Copy first: the insertion may move this polyline's own storage.
    const std::vector<TPMVec3D> part(line.points.begin() + from, line.points.begin() + to + 1);
    points.insert(points.end(), part.begin(), part.end());
}

void TPMPntsLine::Copy(const TPMPntsLine& line)
{
    points = line.points;
}

void TPMPntsLine::Copy(const TPMPntsLine& line, int from, int to)
{
    // The piece is gathered aside and swapped in at the end, so line may be this same polyline.
    // When to is below from, the result is empty.
    std::vector<TPMVec3D> part;
    if (to >= from)
        part.assign(line.points.begin() + from, line.points.begin() + to + 1);
    points.swap(part);
}

void TPMPntsLine::Copy2D(const TPMPntsLine& line)
{
    Copy(line);
    for (TPMVec3D& p : points)
        p.z = 0.0;
}

void TPMPntsLine::InsertAfter(int i, const TPMVec3D& p)
{
    // An index at or past the size appends instead of forming an iterator beyond the end.
    if (i < GetSize())
        points.insert(points.begin() + i + 1, p);
    else
        points.push_back(p);
}

void TPMPntsLine::InsertBefore(int i, const TPMVec3D& p)
{
    points.insert(points.begin() + (i > 0 ? i : 0), p);
}

void TPMPntsLine::Erase(int i)
{
    points.erase(points.begin() + i);
}

// Unlike the ranged copy and append, to is exclusive here: Erase(2, 5) removes points 2, 3 and 4.
void TPMPntsLine::Erase(int from, int to)
{
    if (to > from)
        points.erase(points.begin() + from, points.begin() + to);
}

void TPMPntsLine::EraseLast()
{
    if (!points.empty())
        points.pop_back();
}

void TPMPntsLine::Close()
{
    // The first point is appended without testing for an outline that is closed already, so a
    // second call adds another repeat.
    if (!points.empty())
        points.push_back(points.front());
}

void TPMPntsLine::Reverse()
{
    std::reverse(points.begin(), points.end());
}

void TPMPntsLine::Move(const TPMVec3D& v)
{
    for (TPMVec3D& p : points)
        p += v;
}

void TPMPntsLine::MoveOneCoord(double d, int axis)
{
    for (TPMVec3D& p : points)
        p[axis] += d;
}

void TPMPntsLine::Transform(const TPMTrsf& trsf)
{
    for (TPMVec3D& p : points)
        trsf.TransformPoint(p);
}

void TPMPntsLine::Transform(const TPMTrsf& trsf, TPMPntsLine& out) const
{
    // Mapping into a separate vector lets out be this polyline, and whatever out held before is
    // replaced.
    std::vector<TPMVec3D> mapped;
    mapped.reserve(points.size());
    for (const TPMVec3D& p : points)
        mapped.push_back(trsf.GetTransformPoint(p));
    out.points.swap(mapped);
}

double TPMPntsLine::GetLength() const
{
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += points[i - 1].Dist(points[i]);
    return sum;
}

double TPMPntsLine::GetLength4AxisMode() const
{
    double sum = 0.0;
    // Each point is converted before measuring, so the sum is taken between the converted
    // positions and not between the stored coordinates.
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += points[i - 1].GetPosFrom4AxisMode().Dist(points[i].GetPosFrom4AxisMode());
    return sum;
}

double TPMPntsLine::GetDist2BetIndex(int i, int j) const
{
    return GetPoint(i).Dist2To(GetPoint(j));
}

TPMVec3D TPMPntsLine::GetFirstVec() const
{
    if (points.size() < 2)
        return TPMVec3D();
    return points[1] - points[0];
}

double TPMPntsLine::GetMin(int axis) const
{
    double lo = 0.0;
    double hi = 0.0;
    GetMinMax(axis, lo, hi);
    return lo;
}

double TPMPntsLine::GetMax(int axis) const
{
    double lo = 0.0;
    double hi = 0.0;
    GetMinMax(axis, lo, hi);
    return hi;
}

void TPMPntsLine::GetMinMax(int axis, double& min, double& max) const
{
    // Without points the answers are -9.999e9 for min and 9.999e9 for max, which is no real
    // extent; callers have to test for an empty polyline themselves. The box version below returns
    // a default box in that case.
    if (points.empty()) {
        min = tavmath::kUnsetDouble;
        max = -tavmath::kUnsetDouble;
        return;
    }
    min = max = points.front()[axis];
    for (const TPMVec3D& p : points) {
        min = std::min(min, p[axis]);
        max = std::max(max, p[axis]);
    }
}

TPMBox3D TPMPntsLine::GetMinMax() const
{
    if (points.empty())
        return TPMBox3D();
    // The corners as TPMBox3D::Merge takes them point by point, without its test of an empty
    // box per point.
    TPMVec3D lo = points.front(), hi = lo;
    for (const TPMVec3D& p : points) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
        hi.z = std::max(hi.z, p.z);
    }
    return TPMBox3D(lo, hi);
}

bool TPMPntsLine::IsClose(double tol) const
{
    if (points.empty())
        return false;
    // A single point is its own first and last point and so counts as closed.
    return points.front().IsEqual(points.back(), tol);
}

bool TPMPntsLine::IsMultiple(double tol) const
{
    // Only neighbours are compared, so the closing point of an outline is not reported as a repeat
    // of the first one unless they are adjacent.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i - 1].IsEqual(points[i], tol))
            return true;
    }
    return false;
}

bool TPMPntsLine::IsHavingPoint(const TPMVec3D& p, double tol) const
{
    return std::any_of(points.begin(), points.end(), [&](const TPMVec3D& q) { return q.IsEqual(p, tol); });
}

bool TPMPntsLine::CheckXYConst(int& axis) const
{
    // Fewer than two points count as constant in x.
    if (points.size() < 2) {
        axis = 0;
        return true;
    }
    // X is tried before y, so a polyline constant in both, such as a vertical line, answers axis
    // 0. When neither is constant, axis keeps the caller's value.
    for (int c = 0; c < 2; ++c) {
        const double first = points.front()[c];
        const bool constant = std::all_of(points.begin(), points.end(),
                                          [&](const TPMVec3D& p) { return std::fabs(p[c] - first) < kEqualTol; });
        if (constant) {
            axis = c;
            return true;
        }
    }
    return false;
}

TPMVec3D TPMPntsLine::GetIndexPoint(double t) const
{
    const double k = std::floor(t);
    const int i = static_cast<int>(k);
    // A whole index returns the point itself, which also keeps the last index valid: interpolating
    // there would ask for a point after the end. Otherwise t = 2.25 gives the place a quarter of
    // the way from point 2 to point 3.
    if (std::fabs(k - t) < kIndexTol)
        return GetPoint(i);
    const TPMVec3D& a = GetPoint(i);
    return a + (GetPoint(i + 1) - a) * (t - k);
}

void TPMPntsLine::GetInnerPolyLine(double t0, double t1, TPMPntsLine& out) const
{
    const int n = GetSize();
    // The whole indices between t0 and t1, limited to existing points. For t0 = 1.5 and t1 = 3.25
    // they are 2 and 3, so the piece is the point at 1.5, points 2 and 3, and the point at 3.25.
    const int a = std::max(static_cast<int>(std::ceil(t0)), 0);
    const int b = std::min(static_cast<int>(std::floor(t1)), n - 1);
    TPMPntsLine piece;
    piece.AddPoint(GetIndexPoint(t0));
    for (int i = a; i <= b; ++i) {
        // When t0 is a whole number, its point is both the start and the first inner point; this
        // test keeps it from entering twice. The test on the end point does the same for t1.
        if (differsFrom(GetPoint(i), piece.points.back()))
            piece.AddPoint(GetPoint(i));
    }
    const TPMVec3D end = GetIndexPoint(t1);
    if (differsFrom(end, piece.points.back()))
        piece.AddPoint(end);
    // out is replaced only after the last read, so it may be this polyline.
    out.points.swap(piece.points);
}

bool TPMPntsLine::CutPlane(const TPMBasePlane& plane, TPMDblArray& params) const
{
    return CutPlane(plane, 0, GetSize() - 1, params);
}

bool TPMPntsLine::CutPlane(const TPMBasePlane& plane, int from, int to, TPMDblArray& params) const
{
    // Cleared before the range test, so a range without a segment leaves no old parameters behind.
    params.Clear();
    if (to - from <= 0)
        return false;
    int side = plane.CheckDir(GetPoint(from));
    for (int i = from; i < to; ++i) {
        const int d = plane.CheckDir(GetPoint(i + 1));
        TPMVec3D cross;
        double t = 0.0;
        // The product is 1 when both ends report the same side as 1 or as -1, and such a segment
        // is skipped. Any other pair goes to GetCrossPointByLine, which decides whether there is a
        // crossing. The stored i + t is a fractional index as GetIndexPoint takes it: t = 0.5 on
        // segment 3 gives 3.5.
        if (d * side != 1 && plane.GetCrossPointByLine(GetPoint(i), GetPoint(i + 1), cross, t))
            params.Add(i + t);
        // The end of this segment is the start of the next, so each point is classified only once.
        side = d;
    }
    return !params.IsEmpty();
}

// Returns 2 on an edge, 1 inside and 0 outside, with z ignored. The outline must repeat its first
// point at the end, because no segment is added to close it and the angles would then miss part of
// the turn.
int TPMPntsLine::CheckInOutByZView(const TPMVec3D& p) const
{
    // Sum of the turning angles seen from p: +-2 pi inside, 0 outside; an angle of +-pi means p
    // lies between two consecutive points.
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double ux = points[i - 1].x - p.x;
        const double uy = points[i - 1].y - p.y;
        const double vx = points[i].x - p.x;
        const double vy = points[i].y - p.y;
        // atan2 of the cross and dot products gives the signed angle between the two directions
        // without normalising them. From the centre of a square each side contributes a quarter
        // turn, and the four add up to 2 pi.
        const double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (std::fabs(angle - tavmath::kPi) < kOnEdgeAngleTol || std::fabs(angle + tavmath::kPi) < kOnEdgeAngleTol)
            return 2;
        sum += angle;
    }
    const double full = 2.0 * tavmath::kPi;
    // Either sign of the full turn is accepted, so the outline may run in either direction.
    return (std::fabs(sum - full) < kEqualTol || std::fabs(sum + full) < kEqualTol) ? 1 : 0;
}

bool TPMPntsLine::IsCCW() const
{
    // An open outline has no orientation and answers false, as does one with too few points left
    // after thinning; false alone therefore does not prove a clockwise outline.
    if (points.empty() || differsFrom(points.front(), points.back()))
        return false;
    TPMPntsLine work;
    work.Copy2D(*this);
    // Thinning drops points that lie almost on a straight run, where the turn would be near zero
    // and its sign unreliable. It works on the flattened copy, so this polyline keeps its points
    // and heights.
    work.RureziionByTol(kCCWReduceTolMm);
    const int m = work.GetSize();
    if (m < 3)
        return false;
    // The turn at the rightmost vertex gives the orientation.
    int a = 1;
    // Point 0 needs no look of its own, since the last point repeats it. Among equal x values the
    // first one found stays.
    for (int i = 2; i < m; ++i) {
        if (work[i].x > work[a].x)
            a = i;
    }
    // The outline is closed, so its last point repeats point 0: the vertex after the last point
    // is point 1, not the repeated point 0 (which would give no turn at all).
    const int next = a + 1 < m ? a + 1 : 1;
    const TPMVec3D& prev = work[a - 1];
    const TPMVec3D& cur = work[a];
    const TPMVec3D& nxt = work[next];
    // The cross product of the incoming and outgoing edges is positive for a left turn. For the
    // square (0,0), (1,0), (1,1), (0,1), (0,0) the vertex is (1,0), and 1 * 1 - 0 * 0 = 1 means
    // counter-clockwise. An extreme vertex is never a reflex one, so its turn speaks for the whole
    // outline.
    return (cur.x - prev.x) * (nxt.y - cur.y) - (cur.y - prev.y) * (nxt.x - cur.x) > 0.0;
}

bool TPMPntsLine::JudgeWallElm(double angle, double minLength, double tol) const
{
    TPMJUDPntsLine work(this);
    return work.JudgeWallElm(angle, minLength, tol);
}

void TPMPntsLine::InsertConstPitch(double pitch)
{
    // Written as a negation so that a NaN pitch is refused along with zero and negative ones.
    if (points.empty() || !(pitch > 0.0))
        return;
    std::vector<TPMVec3D> out;
    out.reserve(points.size());
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const TPMVec3D& a = points[k];
        const TPMVec3D d = points[k + 1] - a;
        int m = 1;
        // Rounding down and adding one keeps the step below the pitch: a length of 10 with pitch 3
        // gives 4 parts of 2.5. A segment no longer than the pitch stays whole.
        if (d.Length2() > pitch * pitch)
            m = static_cast<int>(d.Length() / pitch) + 1;
        // Each segment writes its start but not its end, which the next segment writes as its own
        // start; the final point is added after the loop. Existing points are thus kept without
        // being doubled.
        for (int j = 0; j < m; ++j)
            out.push_back(a + d * (static_cast<double>(j) / m));
    }
    out.push_back(points.back());
    points.swap(out);
}

void TPMPntsLine::RureziionByTol(double tol)
{
    const int n = GetSize();
    if (n <= 2)
        return;
    const double tol2 = tol * tol;
    // The kept points are gathered in place: the k-th kept point is an anchor at index k or
    // later, and no point before the current anchor is read again. The storage then shrinks
    // to what is kept, so a thinned polyline holds no room for the points it dropped.
    std::size_t kept = 0;
    const auto keep = [&](int i) { points[kept++] = points[static_cast<std::size_t>(i)]; };
    keep(0);
    int anchor = 0;
    while (anchor < n - 2) {
        // The run's direction comes from the first point after the anchor that is not on it.
        int j = anchor + 1;
        // A point that coincides with the anchor would give no usable direction. The search stops
        // at the last point at the latest, so j stays a valid index.
        while (j < n - 1 && points[j].Dist2To(points[anchor]) <= tavmath::kLengthTol * tavmath::kLengthTol)
            ++j;
        const TPMVec3D dir = (points[j] - points[anchor]).UnitVec();
        int deviating = -1;
        for (int i = j + 1; i < n; ++i) {
            const TPMVec3D rel = points[i] - points[anchor];
            // Removing the part of rel along dir leaves its perpendicular offset from the run's
            // line, which is compared squared to avoid a root.
            const TPMVec3D foot = dir * rel.Dot(dir);
            if ((rel - foot).Length2() > tol2) {
                deviating = i;
                break;
            }
        }
        // The rest of the polyline fits the current run, so only its last point is still needed.
        if (deviating < 0)
            break;
        // The point before the deviating one ends the run and anchors the next. For (0,0), (1,0),
        // (2,0), (2,1) with tol 0.01, point 3 deviates from the x direction, point 2 is kept, and
        // the result is points 0, 2 and 3.
        keep(deviating - 1);
        // deviating is at least j + 1, so the anchor moves forward on each pass and the loop ends.
        anchor = deviating - 1;
    }
    // The anchor never gets beyond n - 2, so the last point has not been kept before and is added
    // exactly once.
    keep(n - 1);
    points.resize(kept);
    points.shrink_to_fit();
}

void TPMPntsLine::RureziionOn4Axis(double tolAngle, double tolRadius)
{
    // The algorithm runs on a working object built from this polyline, and Copy brings its points
    // back. The three methods below follow the same pattern.
    TPMEditPolyLine work(this);
    work.RureziionOn4Axis(tolAngle, tolRadius);
    Copy(work);
}

void TPMPntsLine::DistributePoints(int count)
{
    TPMEditPolyLine work(this);
    work.DistributePoints(count);
    Copy(work);
}

void TPMPntsLine::EdgeTrimBy3DLength(double length, int mode)
{
    TPMEditPolyLine work(this);
    work.EdgeTrimBy3DLength(length, mode);
    Copy(work);
}

void TPMPntsLine::EdgeTrimByZAngle(double angleDeg, double length, bool flatStart, int mode)
{
    TPMEditPolyLine work(this);
    work.EdgeTrimByZAngle(angleDeg, length, flatStart, mode);
    Copy(work);
}

bool TPMPntsLine::DivideZ(double z, TPMPntsLineGroup& lower, TPMPntsLineGroup& upper) const
{
    TPMTrimPntsLine work(*this);
    return work.DivideZ(z, lower, upper);
}

bool TPMPntsLine::TrimLowerZ(double z, TPMPntsLineGroup& out) const
{
    // The part below z goes into a local group and is dropped. Success is judged by whether
    // anything arrived in out, not by what DivideZ returns.
    TPMPntsLineGroup lower;
    (void)DivideZ(z, lower, out);
    return !out.IsEmpty();
}

bool TPMPntsLine::TrimUpperZ(double z, TPMPntsLineGroup& out) const
{
    // The counterpart of TrimLowerZ: out takes the place of the lower group, and the part above z
    // is discarded.
    TPMPntsLineGroup upper;
    (void)DivideZ(z, out, upper);
    return !out.IsEmpty();
}
