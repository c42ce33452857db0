/*
 * Implements four geometric elements: a straight line in space, a line and an arc that each lie at
 * one height, and a polyline of 3D points. They keep a bounding box in m_box, smallest x, y, z
 * first and then largest x, y, z, and code that changes a shape has to bring that box up to date,
 * usually through SetBox. Point, vector and tangent queries fill a reference argument and report
 * by their bool whether there was an answer. The arc derives its points from PointAt and its
 * extent from GetSweepAngle, so length, mid point and box follow one reading of its angles. A
 * polyline is filled point by point with AddPoint, which leaves the box alone, so SetBox has to
 * follow the last point.
 */
#include "core/engine/IofElements.h"

#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// mm: an arc whose sweep is shorter than this along it, or short of the full turn by less, is
// a full circle. The sweep's ends are one point then; larger, a short real arc would become a
// circle.
constexpr double kNoSweepMm = 1e-12;

/// An angle reduced into [0, 2 pi).
double reduced(double a)
{
    // The arcsine gives only -pi/2 to pi/2, so the sign of the cosine picks the left half of the
    // circle. For 5 pi/4 the arcsine is -pi/4, the cosine is negative, and pi + pi/4 gives 5 pi/4
    // back.
    double r = std::asin(std::sin(a));
    if (std::cos(a) < 0)
        r = std::numbers::pi - r;
    // What is still negative lies in the fourth quadrant: -pi/4 becomes 7 pi/4.
    if (r < 0)
        r += kTwoPi;
    return r;
}

// Scales a direction to length 1. A vector shorter than ioftol::kShortMm has no usable direction:
// the result is false, nothing is divided, and v keeps its old value.
bool unit2d(double x, double y, IofPoint2d& v)
{
    const double l = std::hypot(x, y);
    if (l < ioftol::kShortMm)
        return false;
    v = {x / l, y / l};
    return true;
}

// The 3D counterpart of unit2d, with the same length limit and the same untouched v on failure.
bool unit3d(const IofPoint3d& d, IofPoint3d& v)
{
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (l < ioftol::kShortMm)
        return false;
    v = {d.x / l, d.y / l, d.z / l};
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// IofLine

IofLine::IofLine(double x1, double y1, double z1, double x2, double y2, double z2) :
    m_start{x1, y1, z1}, m_end{x2, y2, z2}
{
    SetBox();
}

// The ends may come in either order, so each axis is sorted on its own.
void IofLine::SetBox()
{
    m_box[0] = std::min(m_start.x, m_end.x);
    m_box[1] = std::min(m_start.y, m_end.y);
    m_box[2] = std::min(m_start.z, m_end.z);
    m_box[3] = std::max(m_start.x, m_end.x);
    m_box[4] = std::max(m_start.y, m_end.y);
    m_box[5] = std::max(m_start.z, m_end.z);
}

bool IofLine::GetStartPoint(IofPoint3d& p) const
{
    return p = m_start, true;
}
bool IofLine::GetStartPoint2d(IofPoint2d& p) const
{
    return p = {m_start.x, m_start.y}, true;
}
bool IofLine::GetEndPoint(IofPoint3d& p) const
{
    return p = m_end, true;
}
bool IofLine::GetEndPoint2d(IofPoint2d& p) const
{
    return p = {m_end.x, m_end.y}, true;
}

bool IofLine::GetMidPoint(IofPoint3d& p) const
{
    p = {(m_start.x + m_end.x) / 2, (m_start.y + m_end.y) / 2, (m_start.z + m_end.z) / 2};
    return true;
}

bool IofLine::GetMidPoint2d(IofPoint2d& p) const
{
    p = {(m_start.x + m_end.x) / 2, (m_start.y + m_end.y) / 2};
    return true;
}

// t is the fraction of the length from the start, and a value outside 0 to 1 is refused rather
// than extended past the ends.
bool IofLine::GetPointAt(IofPoint3d& p, double t) const
{
    if (t < 0 || t > 1)
        return false;
    const IofPoint3d d{m_end.x - m_start.x, m_end.y - m_start.y, m_end.z - m_start.z};
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A line of no length would divide by zero below, so each t from 0 to 1 gives its start point.
    if (l == 0.0)
        return p = m_start, true;
    p = {m_start.x + t * l * (d.x / l), m_start.y + t * l * (d.y / l), m_start.z + t * l * (d.z / l)};
    return true;
}

bool IofLine::GetPointAt2d(IofPoint2d& p, double t) const
{
    IofPoint3d q;
    if (!GetPointAt(q, t))
        return false;
    p = {q.x, q.y};
    return true;
}

// The vector runs from start to end at full length, not scaled to 1. A line without length yields
// a zero vector and still true, unlike GetTangentAt, which fails there.
bool IofLine::GetStartVector(IofPoint3d& v) const
{
    v = {m_end.x - m_start.x, m_end.y - m_start.y, m_end.z - m_start.z};
    return true;
}

bool IofLine::GetStartVector2d(IofPoint2d& v) const
{
    v = {m_end.x - m_start.x, m_end.y - m_start.y};
    return true;
}

// A straight line has one tangent, so the point is ignored and is not tested for lying on the
// line. It fails only for a line shorter than ioftol::kShortMm.
bool IofLine::GetTangentAt(const IofPoint3d&, IofPoint3d& v) const
{
    return unit3d({m_end.x - m_start.x, m_end.y - m_start.y, m_end.z - m_start.z}, v);
}

// Measured in x and y alone, so a vertical line has no 2D tangent although GetTangentAt gives one.
bool IofLine::GetTangentAt2d(const IofPoint2d&, IofPoint2d& v) const
{
    return unit2d(m_end.x - m_start.x, m_end.y - m_start.y, v);
}

double IofLine::GetLength() const
{
    return std::sqrt((m_end.x - m_start.x) * (m_end.x - m_start.x) + (m_end.y - m_start.y) * (m_end.y - m_start.y) +
                     (m_end.z - m_start.z) * (m_end.z - m_start.z));
}

// Swapping the ends leaves the smallest and largest coordinates as they were, so the box needs no
// update.
void IofLine::Reverse()
{
    std::swap(m_start, m_end);
}

void IofLine::Transform(const IofTransform& t)
{
    m_start = t.Apply(m_start);
    m_end = t.Apply(m_end);
    // A rotation can change which end holds the smallest or largest coordinate, so the box is
    // built again from the moved ends.
    SetBox();
}

// Puts both ends at one height, which flattens a sloping line. The x and y of the box stay valid,
// so only its two z values are written.
void IofLine::SetZ(double z)
{
    m_start.z = m_end.z = z;
    m_box[2] = m_box[5] = z;
}

// ---------------------------------------------------------------------------------------------
// IofHoLine

IofHoLine::IofHoLine(double x1, double y1, double x2, double y2, double z) : m_start{x1, y1}, m_end{x2, y2}
{
    // The ends hold only x and y. The height goes through the base class, and SetBox writes no z
    // value of the box, so it does not disturb it.
    IofGeometry::SetZ(z);
    SetBox();
}

IofHoLine::IofHoLine(const IofPoint2d& start, const IofPoint2d& end, double z) :
    IofHoLine(start.x, start.y, end.x, end.y, z)
{
}

void IofHoLine::SetBox()
{
    m_box[0] = std::min(m_start.x, m_end.x);
    m_box[1] = std::min(m_start.y, m_end.y);
    m_box[3] = std::max(m_start.x, m_end.x);
    m_box[4] = std::max(m_start.y, m_end.y);
}

bool IofHoLine::GetStartPoint(IofPoint3d& p) const
{
    return p = {m_start.x, m_start.y, GetZ()}, true;
}
bool IofHoLine::GetStartPoint2d(IofPoint2d& p) const
{
    return p = m_start, true;
}
bool IofHoLine::GetEndPoint(IofPoint3d& p) const
{
    return p = {m_end.x, m_end.y, GetZ()}, true;
}
bool IofHoLine::GetEndPoint2d(IofPoint2d& p) const
{
    return p = m_end, true;
}

bool IofHoLine::GetMidPoint(IofPoint3d& p) const
{
    p = {(m_start.x + m_end.x) / 2, (m_start.y + m_end.y) / 2, GetZ()};
    return true;
}

bool IofHoLine::GetMidPoint2d(IofPoint2d& p) const
{
    p = {(m_start.x + m_end.x) / 2, (m_start.y + m_end.y) / 2};
    return true;
}

bool IofHoLine::GetPointAt(IofPoint3d& p, double t) const
{
    IofPoint2d q;
    if (!GetPointAt2d(q, t))
        return false;
    p = {q.x, q.y, GetZ()};
    return true;
}

// Takes the same fraction t as IofLine::GetPointAt, but interpolates directly without dividing by
// the length, so a line of no length needs no case of its own.
bool IofHoLine::GetPointAt2d(IofPoint2d& p, double t) const
{
    if (t < 0 || t > 1)
        return false;
    p = {m_start.x + t * (m_end.x - m_start.x), m_start.y + t * (m_end.y - m_start.y)};
    return true;
}

bool IofHoLine::GetStartVector(IofPoint3d& v) const
{
    v = {m_end.x - m_start.x, m_end.y - m_start.y, 0};
    return true;
}

bool IofHoLine::GetStartVector2d(IofPoint2d& v) const
{
    v = {m_end.x - m_start.x, m_end.y - m_start.y};
    return true;
}

bool IofHoLine::GetTangentAt(const IofPoint3d& p, IofPoint3d& v) const
{
    IofPoint2d u;
    if (!GetTangentAt2d({p.x, p.y}, u))
        return false;
    v = {u.x, u.y, 0};
    return true;
}

bool IofHoLine::GetTangentAt2d(const IofPoint2d&, IofPoint2d& v) const
{
    return unit2d(m_end.x - m_start.x, m_end.y - m_start.y, v);
}

double IofHoLine::GetLength() const
{
    return std::hypot(m_end.x - m_start.x, m_end.y - m_start.y);
}

void IofHoLine::Reverse()
{
    std::swap(m_start, m_end);
}

void IofHoLine::Transform(const IofTransform& t)
{
    const IofPoint3d a = t.Apply({m_start.x, m_start.y, GetZ()});
    const IofPoint3d b = t.Apply({m_end.x, m_end.y, GetZ()});
    // A line at one height cannot hold a slope. When the transformed ends differ in z by more than
    // the tolerance, the line is left as it was, and the caller gets no sign of it.
    if (std::fabs(a.z - b.z) > ioftol::kSameHeightMm)
        return;
    m_start = {a.x, a.y};
    m_end = {b.x, b.y};
    SetBox();
}

// ---------------------------------------------------------------------------------------------
// IofHoArc

IofHoArc::IofHoArc(const IofPoint2d& centre, double radius, double startAngle, double endAngle, bool clockwise,
                   double z) :
    m_centre(centre),
    m_dRadius(radius), m_dStart(startAngle), m_dEnd(endAngle), m_bClockwise(clockwise)
{
    IofGeometry::SetZ(z);
    SetBox();
}

// Angles are in radians, measured anticlockwise from the x axis, whichever way the arc itself
// runs.
IofPoint2d IofHoArc::PointAt(double a) const
{
    return {m_centre.x + m_dRadius * std::cos(a), m_centre.y + m_dRadius * std::sin(a)};
}

// The derivative of PointAt by the angle, turned round for a clockwise arc so that it points along
// the travel. Its length is the radius, not 1.
IofPoint2d IofHoArc::TangentAt(double a) const
{
    const IofPoint2d t{-m_dRadius * std::sin(a), m_dRadius * std::cos(a)};
    return m_bClockwise ? IofPoint2d{-t.x, -t.y} : t;
}

// The angle travelled from start to end in the arc's own direction, above 0 and at most a full
// turn. From 350 to 10 degrees h is -340 degrees: anticlockwise that makes 20 degrees, clockwise
// 340.
double IofHoArc::GetSweepAngle() const
{
    const double h = reduced(m_dEnd) - reduced(m_dStart);
    const double r = m_dRadius;
    // Equal ends mean a full circle, not an empty arc. Both tests are needed because rounding can
    // reduce an end angle of 2 pi to nearly 0 or to just under 2 pi. The difference is multiplied
    // by the radius to compare a length in mm.
    if (r * std::fabs(h) < kNoSweepMm || r * kTwoPi - r * std::fabs(h) < kNoSweepMm)
        return kTwoPi;
    if (!m_bClockwise)
        return h > 0 ? h : h + kTwoPi;
    return h > 0 ? kTwoPi - h : -h;
}

// Finds the angle from u to v, turning the way that clockwise says. The vectors may have any
// length from ioftol::kShortMm up; with a shorter one the result is false and angle is not set.
bool IofHoArc::GetDirAngle(const IofPoint2d& u, const IofPoint2d& v, bool clockwise, double& angle)
{
    IofPoint2d a, b;
    if (!unit2d(u.x, u.y, a) || !unit2d(v.x, v.y, b))
        return false;
    const double c = a.x * b.x + a.y * b.y;
    const double s = a.x * b.y - a.y * b.x;
    // Rounding can push the cosine of two unit vectors slightly past 1 or -1, where acos gives no
    // number, so both limits are handled apart.
    if (c <= -1) {
        angle = std::numbers::pi;
    } else if (c >= 1) {
        // Near zero the sine still tells on which side v lies. A tiny turn against the wanted
        // direction becomes almost a full turn.
        angle = clockwise ? -std::asin(s) : std::asin(s);
        if (angle < 0)
            angle += kTwoPi;
    } else {
        // acos gives the smaller angle without a side, and the sign of s supplies the side. From
        // (1, 0) to (0, -1) acos gives pi/2 and s is -1: clockwise the answer stays pi/2,
        // anticlockwise it becomes 3 pi/2.
        angle = std::acos(c);
        if ((!clockwise && s < 0) || (clockwise && s > 0))
            angle = kTwoPi - angle;
    }
    return true;
}

// The unsigned angle between two vectors, from 0 to pi. Both must already have length 1, because
// the dot product is used as the cosine as it is; GetDirAngle scales its input itself.
double IofVectorAngle2d(const IofPoint2d& u, const IofPoint2d& v)
{
    const double c = u.x * v.x + u.y * v.y;
    const double s = std::fabs(u.x * v.y - u.y * v.x);
    if (c <= -1)
        return std::numbers::pi - std::asin(s);
    if (c >= 1)
        return std::asin(s);
    return std::acos(c);
}

void IofHoArc::SetBox()
{
    const IofPoint2d s = PointAt(m_dStart);
    const IofPoint2d e = PointAt(m_dEnd);
    const double r = m_dRadius;
    // When the ends coincide, a box around them would shrink to a point, so the whole circle is
    // enclosed.
    if (std::fabs(s.x - e.x) < ioftol::kSamePointMm && std::fabs(s.y - e.y) < ioftol::kSamePointMm) {
        m_box[0] = m_centre.x - r;
        m_box[1] = m_centre.y - r;
        m_box[3] = m_centre.x + r;
        m_box[4] = m_centre.y + r;
        return;
    }
    // The ends give the first box. The arc can reach beyond it only where it crosses an axis
    // direction from the centre, which the loop adds.
    m_box[0] = std::min(s.x, e.x);
    m_box[1] = std::min(s.y, e.y);
    m_box[3] = std::max(s.x, e.x);
    m_box[4] = std::max(s.y, e.y);
    // The axis directions passed on the way from start to end.
    const double sweep = GetSweepAngle();
    const double start = reduced(m_dStart);
    for (int k = 0; k < 4; ++k) {
        const double axis = k * std::numbers::pi / 2;
        // How far the arc has to travel from its start, in its own direction, to reach this axis
        // direction.
        double along = m_bClockwise ? start - axis : axis - start;
        // The difference can be negative. Two full turns are added first because fmod keeps the
        // sign of its argument, and the remainder then lies from 0 to below 2 pi.
        along = std::fmod(along + 2 * kTwoPi, kTwoPi);
        // An axis exactly at an end is already in the box through that end point. For an
        // anticlockwise arc from 45 to 135 degrees the sweep is 90: the axis at 90 is 45 away and
        // raises the top to centre plus radius, while the one at 0 is 315 away and is passed over.
        if (along > 0 && along < sweep) {
            switch (k) {
            case 0:
                m_box[3] = m_centre.x + r;
                break;
            case 1:
                m_box[4] = m_centre.y + r;
                break;
            case 2:
                m_box[0] = m_centre.x - r;
                break;
            default:
                m_box[1] = m_centre.y - r;
                break;
            }
        }
    }
}

bool IofHoArc::GetStartPoint(IofPoint3d& p) const
{
    const IofPoint2d q = PointAt(m_dStart);
    return p = {q.x, q.y, GetZ()}, true;
}

bool IofHoArc::GetStartPoint2d(IofPoint2d& p) const
{
    return p = PointAt(m_dStart), true;
}

bool IofHoArc::GetEndPoint(IofPoint3d& p) const
{
    const IofPoint2d q = PointAt(m_dEnd);
    return p = {q.x, q.y, GetZ()}, true;
}

bool IofHoArc::GetEndPoint2d(IofPoint2d& p) const
{
    return p = PointAt(m_dEnd), true;
}

bool IofHoArc::GetMidPoint(IofPoint3d& p) const
{
    IofPoint2d q;
    GetMidPoint2d(q);
    return p = {q.x, q.y, GetZ()}, true;
}

// Goes half the sweep from the start along the travel, so the point lies on the arc and not on its
// chord. For a full circle it is the point opposite the start.
bool IofHoArc::GetMidPoint2d(IofPoint2d& p) const
{
    const double half = GetSweepAngle() / 2;
    p = PointAt(m_bClockwise ? m_dStart - half : m_dStart + half);
    return true;
}

bool IofHoArc::GetPointAt(IofPoint3d& p, double t) const
{
    IofPoint2d q;
    if (!GetPointAt2d(q, t))
        return false;
    p = {q.x, q.y, GetZ()};
    return true;
}

// t is a fraction of the sweep, and thus of the arc's length too. 0 gives the start and 1 the end
// for either direction.
bool IofHoArc::GetPointAt2d(IofPoint2d& p, double t) const
{
    if (t < 0 || t > 1)
        return false;
    const double a = t * GetSweepAngle();
    p = PointAt(m_bClockwise ? m_dStart - a : m_dStart + a);
    return true;
}

bool IofHoArc::GetStartVector(IofPoint3d& v) const
{
    const IofPoint2d t = TangentAt(m_dStart);
    return v = {t.x, t.y, 0}, true;
}

bool IofHoArc::GetStartVector2d(IofPoint2d& v) const
{
    return v = TangentAt(m_dStart), true;
}

bool IofHoArc::GetEndVector(IofPoint3d& v) const
{
    const IofPoint2d t = TangentAt(m_dEnd);
    return v = {t.x, t.y, 0}, true;
}

bool IofHoArc::GetEndVector2d(IofPoint2d& v) const
{
    return v = TangentAt(m_dEnd), true;
}

bool IofHoArc::GetTangentAt(const IofPoint3d& p, IofPoint3d& v) const
{
    IofPoint2d u;
    if (!GetTangentAt2d({p.x, p.y}, u))
        return false;
    v = {u.x, u.y, 0};
    return true;
}

// Accepts p by its distance from the centre, which must match the radius within
// ioftol::kSamePointMm.
bool IofHoArc::GetTangentAt2d(const IofPoint2d& p, IofPoint2d& v) const
{
    IofPoint2d d{p.x - m_centre.x, p.y - m_centre.y};
    const double l = std::hypot(d.x, d.y);
    if (std::fabs(l - m_dRadius) > ioftol::kSamePointMm)
        return false;
    if (l > ioftol::kShortMm)
        d = {d.x / l, d.y / l};
    // The tangent is the radius direction turned by a quarter: for (1, 0) it is (0, 1)
    // anticlockwise and (0, -1) clockwise.
    v = m_bClockwise ? IofPoint2d{d.y, -d.x} : IofPoint2d{-d.y, d.x};
    return true;
}

double IofHoArc::GetLength() const
{
    return GetSweepAngle() * m_dRadius;
}

bool IofHoArc::IsClosed(double tolerance) const
{
    // Identical angles count as closed even at a tolerance of zero, which the strict comparisons
    // below would refuse.
    if (m_dStart == m_dEnd)
        return true;
    // The gap is measured along the circle, one way and then the other round. With radius 1 and
    // angles 0 and 6.28 it is 6.28 one way but about 0.003 the other, so a tolerance of 0.01
    // closes the arc.
    const double gap = m_dRadius * std::fabs(reduced(m_dEnd) - reduced(m_dStart));
    return tolerance > gap || tolerance > kTwoPi * m_dRadius - gap;
}

// Both changes belong together: swapping the ends alone would select the rest of the circle.
// Anticlockwise from 0 to 90 degrees becomes clockwise from 90 to 0, again a sweep of 90 over the
// same points, so the box holds.
void IofHoArc::Reverse()
{
    std::swap(m_dStart, m_dEnd);
    m_bClockwise = !m_bClockwise;
}

void IofHoArc::Transform(const IofTransform& t)
{
    const double z = GetZ();
    // The ends are worked out before the centre is replaced, since PointAt depends on it.
    const IofPoint2d s = PointAt(m_dStart);
    const IofPoint2d e = PointAt(m_dEnd);
    const IofPoint3d c = t.Apply({m_centre.x, m_centre.y, z});
    const IofPoint3d ts = t.Apply({s.x, s.y, z});
    const IofPoint3d te = t.Apply({e.x, e.y, z});
    if (std::fabs(ts.z - c.z) > ioftol::kSameHeightMm || std::fabs(te.z - c.z) > ioftol::kSameHeightMm)
        return;
    double a0, a1;
    // The new angles come from the directions between the transformed centre and ends, so a
    // rotation is taken up in them. The members are written only after both succeed, so an early
    // return leaves the arc whole.
    if (!GetDirAngle({1, 0}, {ts.x - c.x, ts.y - c.y}, false, a0) ||
        !GetDirAngle({1, 0}, {te.x - c.x, te.y - c.y}, false, a1))
        return;
    m_centre = {c.x, c.y};
    m_dStart = a0;
    m_dEnd = a1;
    SetBox();
}

void IofHoArc::Move(const IofPoint3d& offset)
{
    m_centre.x += offset.x;
    m_centre.y += offset.y;
    // SetBox writes only x and y, so the two z values are moved here by hand.
    m_box[2] += offset.z;
    m_box[5] += offset.z;
    SetBox();
}

// ---------------------------------------------------------------------------------------------
// IofPolyline

IofPolyline::IofPolyline(int capacity) : m_nCapacity(std::clamp(capacity, 0, 10000))
{
    m_points.reserve(static_cast<std::size_t>(m_nCapacity));
}

IofPolyline& IofPolyline::operator=(const IofPolyline& other)
{
    // Copy clears its own points first, so assigning a polyline to itself would empty it without
    // this test.
    if (this != &other)
        Copy(other);
    return *this;
}

void IofPolyline::Copy(const IofPolyline& other)
{
    m_points.clear();
    m_nCapacity = other.m_nCapacity;
    if (m_nCapacity <= 0)
        return;
    m_points.reserve(static_cast<std::size_t>(m_nCapacity));
    m_points = other.m_points;
    std::copy(other.m_box, other.m_box + 6, m_box);
}

void IofPolyline::SetCapacity(int n)
{
    m_nCapacity = std::clamp(n, 2, 10000);
    // Swapping with an empty vector discards the points and also frees their memory, which clear
    // would keep. Existing points are lost, so the capacity is to be set before filling.
    std::vector<IofPoint3d>().swap(m_points);
    m_points.reserve(static_cast<std::size_t>(m_nCapacity));
}

// With skip set, a point is dropped when it is within tolerance of the last one on each axis. Only
// the last point is compared, so a point that returns to the start is kept and can close the
// polyline. A tolerance of zero drops nothing.
void IofPolyline::AddPoint(const IofPoint3d& p, bool skip, double tolerance)
{
    if (skip && !m_points.empty()) {
        const IofPoint3d& l = m_points.back();
        if (std::fabs(l.x - p.x) < tolerance && std::fabs(l.y - p.y) < tolerance && std::fabs(l.z - p.z) < tolerance)
            return;
    }
    // Doubles the recorded capacity, say from 500 to 1000; zero has to start at 2 because doubling
    // would leave it at zero.
    if (static_cast<int>(m_points.size()) >= m_nCapacity)
        m_nCapacity = m_nCapacity == 0 ? 2 : 2 * m_nCapacity;
    m_points.push_back(p);
}

bool IofPolyline::IsParallel3d(const IofPoint3d& a, const IofPoint3d& b, int& sense)
{
    const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    sense = 0;
    if (la < ioftol::kShortMm || lb < ioftol::kShortMm)
        return false;
    const double c = (a.x * b.x + a.y * b.y) / (la * lb);
    sense = 1 - std::fabs(c) < ioftol::kParallelCos ? (c > 0 ? 1 : -1) : 0;
    return sense != 0;
}

void IofPolyline::SetBox()
{
    // Without points the box keeps the values it had.
    if (m_points.empty())
        return;
    m_box[0] = m_box[3] = m_points[0].x;
    m_box[1] = m_box[4] = m_points[0].y;
    m_box[2] = m_box[5] = m_points[0].z;
    for (const auto& p : m_points) {
        m_box[0] = std::min(m_box[0], p.x);
        m_box[1] = std::min(m_box[1], p.y);
        m_box[2] = std::min(m_box[2], p.z);
        m_box[3] = std::max(m_box[3], p.x);
        m_box[4] = std::max(m_box[4], p.y);
        m_box[5] = std::max(m_box[5], p.z);
    }
}

bool IofPolyline::GetStartPoint(IofPoint3d& p) const
{
    if (m_points.empty())
        return false;
    p = m_points.front();
    return true;
}

bool IofPolyline::GetEndPoint(IofPoint3d& p) const
{
    if (m_points.empty())
        return false;
    p = m_points.back();
    return true;
}

// The first segment at its full length, not scaled to 1; fewer than two points have no segment.
bool IofPolyline::GetStartVector(IofPoint3d& v) const
{
    if (m_points.size() < 2)
        return false;
    v = {m_points[1].x - m_points[0].x, m_points[1].y - m_points[0].y, m_points[1].z - m_points[0].z};
    return true;
}

bool IofPolyline::GetStartVector2d(IofPoint2d& v) const
{
    IofPoint3d d;
    if (!GetStartVector(d))
        return false;
    v = {d.x, d.y};
    return true;
}

bool IofPolyline::GetEndVector(IofPoint3d& v) const
{
    const std::size_t n = m_points.size();
    if (n < 2)
        return false;
    v = {m_points[n - 1].x - m_points[n - 2].x, m_points[n - 1].y - m_points[n - 2].y,
         m_points[n - 1].z - m_points[n - 2].z};
    return true;
}

bool IofPolyline::GetEndVector2d(IofPoint2d& v) const
{
    IofPoint3d d;
    if (!GetEndVector(d))
        return false;
    v = {d.x, d.y};
    return true;
}

namespace {

// True when a and b (both at least ioftol::kShortMm long) point the same way within the parallel test's
// ioftol::kParallelCos, in all three coordinates: a vertical segment holds its points too.
bool sameDirection3d(const IofPoint3d& a, const IofPoint3d& b)
{
    const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    if (la < ioftol::kShortMm || lb < ioftol::kShortMm)
        return false;
    // One minus the cosine is 0 for the same direction and 2 for the opposite one, so opposite
    // vectors fail here.
    return 1 - (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb) < ioftol::kParallelCos;
}

} // namespace

// Returns the index i of the segment from point i to point i + 1 that holds p, or -1 when none
// does. The first match along the polyline wins.
int IofPolyline::TangentSegment(const IofPoint3d& p, bool plane) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const IofPoint3d& q = m_points[static_cast<std::size_t>(i)];
        if (std::fabs(p.x - q.x) < ioftol::kPolylinePointMm && std::fabs(p.y - q.y) < ioftol::kPolylinePointMm &&
            std::fabs(p.z - q.z) < ioftol::kPolylinePointMm) {
            // A point on a vertex takes the segment that arrives there. The first vertex has none
            // unless the polyline is closed: with five points it then takes segment 3, the last
            // one, otherwise segment 0.
            if (i > 0)
                return i - 1;
            return IsClosed(ioftol::kPolylinePointMm) ? n - 2 : 0;
        }
        if (i == 0)
            continue;
        // The segment holds P when P - a and q - P point the same way (P between its ends).
        const IofPoint3d& a = m_points[static_cast<std::size_t>(i) - 1];
        if (plane) {
            int sense = 0;
            IsParallel2d({p.x - a.x, p.y - a.y}, {q.x - p.x, q.y - p.y}, sense);
            // Opposite directions mean that p is on the segment's line but outside its ends. With
            // ends at 0 and 10, a point at 4 gives 4 and 6, the same way; a point at 12 gives 12
            // and -2.
            if (sense == 1)
                return i - 1;
        } else if (sameDirection3d({p.x - a.x, p.y - a.y, p.z - a.z}, {q.x - p.x, q.y - p.y, q.z - p.z})) {
            return i - 1;
        }
    }
    return -1;
}

bool IofPolyline::GetTangentAt(const IofPoint3d& p, IofPoint3d& v) const
{
    // A single point could still match as a vertex in TangentSegment, and reading point i + 1
    // would then run past the end.
    if (m_points.size() < 2)
        return false;
    const int i = TangentSegment(p, false);
    if (i < 0)
        return false;
    const IofPoint3d& a = m_points[static_cast<std::size_t>(i)];
    const IofPoint3d& b = m_points[static_cast<std::size_t>(i) + 1];
    return unit3d({b.x - a.x, b.y - a.y, b.z - a.z}, v);
}

bool IofPolyline::GetTangentAt2d(const IofPoint2d& p, IofPoint2d& v) const
{
    if (m_points.size() < 2)
        return false;
    const int i = TangentSegment({p.x, p.y, 0.0}, true);
    if (i < 0)
        return false;
    const IofPoint3d& a = m_points[static_cast<std::size_t>(i)];
    const IofPoint3d& b = m_points[static_cast<std::size_t>(i) + 1];
    return unit2d(b.x - a.x, b.y - a.y, v);
}

double IofPolyline::GetLength() const
{
    double length = 0.0;
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const IofPoint3d& a = m_points[i - 1];
        const IofPoint3d& b = m_points[i];
        length += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    }
    return length;
}

bool IofPolyline::IsClosed(double tolerance) const
{
    // One or two points enclose nothing and are never closed, however near their ends.
    // TangentSegment relies on this for its n - 2.
    if (m_points.size() <= 2)
        return false;
    const IofPoint3d& a = m_points.front();
    const IofPoint3d& b = m_points.back();
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

void IofPolyline::Reverse()
{
    std::reverse(m_points.begin(), m_points.end());
}

void IofPolyline::Transform(const IofTransform& t)
{
    for (auto& p : m_points)
        p = t.Apply(p);
    SetBox();
}

// Flattens the polyline to one height; x and y do not change, so the box needs only its z values.
void IofPolyline::SetZ(double z)
{
    for (auto& p : m_points)
        p.z = z;
    m_box[2] = m_box[5] = z;
}
