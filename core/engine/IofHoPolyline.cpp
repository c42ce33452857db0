// Horizontal polyline: growth, box, end points, tangents and the rigid transform that keeps it
// horizontal.
#include "core/engine/IofHoPolyline.h"

#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMaxInitialCapacity = 10000;
} // namespace

IofHoPolyline::IofHoPolyline(double z, int capacity)
{
    // The height lives only in the z entries of the box, which is why it is set even when no point
    // is stored.
    SetZ(z);
    capacity = std::clamp(capacity, 0, kMaxInitialCapacity);
    if (capacity > 0)
        Reserve(capacity);
}

// Assignment deletes the array it finds, so m_pPoints has to be null before the body runs.
IofHoPolyline::IofHoPolyline(const IofHoPolyline& other) : IofGeometry()
{
    *this = other;
}

IofHoPolyline& IofHoPolyline::operator=(const IofHoPolyline& other)
{
    // Without this test, self-assignment would delete the points before copying them.
    if (this == &other)
        return *this;
    delete[] m_pPoints;
    m_pPoints = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
    // A source without capacity leaves this polyline empty with its own box, height included.
    if (other.m_nCapacity <= 0)
        return *this;
    Reserve(other.m_nCapacity);
    m_nCount = other.m_nCount;
    std::copy(other.m_pPoints, other.m_pPoints + other.m_nCount, m_pPoints);
    for (int i = 0; i < 6; ++i)
        m_box[i] = other.m_box[i];
    return *this;
}

IofHoPolyline::~IofHoPolyline()
{
    delete[] m_pPoints;
}

IofGeometry* IofHoPolyline::Clone() const
{
    return new IofHoPolyline(*this);
}

// Moves the points to an array of exactly `capacity` elements, which must not be below m_nCount.
// The new array is allocated before the old one is freed, so a failed allocation leaves the
// polyline as it was.
void IofHoPolyline::Reserve(int capacity)
{
    IofPoint2d* points = new IofPoint2d[static_cast<std::size_t>(capacity)];
    if (m_pPoints)
        std::copy(m_pPoints, m_pPoints + m_nCount, points);
    delete[] m_pPoints;
    m_pPoints = points;
    m_nCapacity = capacity;
}

void IofHoPolyline::AddPoint(const IofPoint2d& p, bool skip, double tolerance)
{
    if (skip && m_nCount > 0) {
        const IofPoint2d& last = m_pPoints[m_nCount - 1];
        // Both axes must be strictly within the tolerance, so a tolerance of 0 skips nothing, not
        // even an exact duplicate.
        if (std::fabs(last.x - p.x) < tolerance && std::fabs(last.y - p.y) < tolerance)
            return;
    }
    // Doubling keeps repeated appends cheap: the capacity runs 0, 2, 4, 8 and so on.
    if (m_nCount >= m_nCapacity)
        Reserve(m_nCapacity == 0 ? 2 : m_nCapacity * 2);
    m_pPoints[m_nCount++] = p;
}

void IofHoPolyline::AddPoints(const IofPoint2d* points, int n, bool skipFirst, double tolerance)
{
    if (n <= 0)
        return;
    // Leaves room for another run of the same size: 10 points plus 5 new ones reserve 20 and fill
    // 15.
    if (m_nCount + n > m_nCapacity)
        Reserve(m_nCount + 2 * n);
    int first = 0;
    // Only the first new point is compared, for joining a run that begins where this polyline
    // ends; duplicates inside the run are kept.
    if (skipFirst && m_nCount > 0) {
        const IofPoint2d& last = m_pPoints[m_nCount - 1];
        if (std::fabs(last.x - points[0].x) < tolerance && std::fabs(last.y - points[0].y) < tolerance)
            first = 1;
    }
    for (int i = first; i < n; ++i)
        m_pPoints[m_nCount++] = points[i];
}

// Adding or inserting points does not update the box, so this has to be called afterwards. Entries
// 2 and 5 are left alone because they hold the height; an empty polyline keeps its old box.
void IofHoPolyline::SetBox()
{
    if (m_nCount < 1)
        return;
    m_box[0] = m_box[3] = m_pPoints[0].x;
    m_box[1] = m_box[4] = m_pPoints[0].y;
    for (int i = 1; i < m_nCount; ++i) {
        m_box[0] = std::min(m_box[0], m_pPoints[i].x);
        m_box[3] = std::max(m_box[3], m_pPoints[i].x);
        m_box[1] = std::min(m_box[1], m_pPoints[i].y);
        m_box[4] = std::max(m_box[4], m_pPoints[i].y);
    }
}

bool IofHoPolyline::GetStartPoint(IofPoint3d& p) const
{
    if (m_nCount < 1)
        return false;
    p = {m_pPoints[0].x, m_pPoints[0].y, GetZ()};
    return true;
}

bool IofHoPolyline::GetStartPoint2d(IofPoint2d& p) const
{
    if (m_nCount < 1)
        return false;
    p = m_pPoints[0];
    return true;
}

bool IofHoPolyline::GetEndPoint(IofPoint3d& p) const
{
    if (m_nCount < 1)
        return false;
    p = {m_pPoints[m_nCount - 1].x, m_pPoints[m_nCount - 1].y, GetZ()};
    return true;
}

bool IofHoPolyline::GetEndPoint2d(IofPoint2d& p) const
{
    if (m_nCount < 1)
        return false;
    p = m_pPoints[m_nCount - 1];
    return true;
}

bool IofHoPolyline::GetStartVector2d(IofPoint2d& v) const
{
    if (m_nCount < 2)
        return false;
    // The plain difference of the first two points, not a unit vector; it is zero where they
    // coincide.
    v = {m_pPoints[1].x - m_pPoints[0].x, m_pPoints[1].y - m_pPoints[0].y};
    return true;
}

bool IofHoPolyline::GetStartVector(IofPoint3d& v) const
{
    IofPoint2d v2;
    if (!GetStartVector2d(v2))
        return false;
    v = {v2.x, v2.y, 0.0};
    return true;
}

bool IofHoPolyline::GetEndVector2d(IofPoint2d& v) const
{
    if (m_nCount < 2)
        return false;
    v = {m_pPoints[m_nCount - 1].x - m_pPoints[m_nCount - 2].x, m_pPoints[m_nCount - 1].y - m_pPoints[m_nCount - 2].y};
    return true;
}

bool IofHoPolyline::GetEndVector(IofPoint3d& v) const
{
    IofPoint2d v2;
    if (!GetEndVector2d(v2))
        return false;
    v = {v2.x, v2.y, 0.0};
    return true;
}

// Answers only at vertices: `p` must lie within the tolerance of a stored point in x and y, and
// the first such point decides. The tangent is that of the segment arriving there; an open
// polyline's start has none and takes the leaving segment.
bool IofHoPolyline::GetTangentAt2d(const IofPoint2d& p, IofPoint2d& v) const
{
    if (m_nCount < 2)
        return false;
    for (int i = 0; i < m_nCount; ++i) {
        if (std::fabs(m_pPoints[i].x - p.x) >= ioftol::kPolylinePointMm ||
            std::fabs(m_pPoints[i].y - p.y) >= ioftol::kPolylinePointMm)
            continue;
        int s = 0;
        int e = 1;
        if (i > 0) {
            s = i - 1;
            e = i;
        } else if (IsClosed(ioftol::kPolylinePointMm)) {
            // The last point repeats the first, so the arriving segment starts at the one before
            // it. For the square (0,0), (10,0), (10,10), (0,10), (0,0), the tangent at (0,0) runs
            // from point 3 to point 0: (0, -1).
            s = m_nCount - 2;
            e = 0;
        }
        double dx = m_pPoints[e].x - m_pPoints[s].x;
        double dy = m_pPoints[e].y - m_pPoints[s].y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // Also keeps the division below away from a zero length.
        if (len <= ioftol::kShortMm)
            return false;
        v = {dx / len, dy / len};
        return true;
    }
    return false;
}

bool IofHoPolyline::GetTangentAt(const IofPoint3d& p, IofPoint3d& v) const
{
    IofPoint2d v2;
    if (!GetTangentAt2d({p.x, p.y}, v2))
        return false;
    v = {v2.x, v2.y, 0.0};
    return true;
}

double IofHoPolyline::GetLength() const
{
    double length = 0.0;
    for (int i = 1; i < m_nCount; ++i)
        length += std::hypot(m_pPoints[i].x - m_pPoints[i - 1].x, m_pPoints[i].y - m_pPoints[i - 1].y);
    return length;
}

bool IofHoPolyline::IsClosed(double tolerance) const
{
    // At least three points are needed, so a short two-point segment does not count as closed.
    return m_nCount > 2 && std::fabs(m_pPoints[m_nCount - 1].x - m_pPoints[0].x) < tolerance &&
           std::fabs(m_pPoints[m_nCount - 1].y - m_pPoints[0].y) < tolerance;
}

void IofHoPolyline::Reverse()
{
    if (m_nCapacity <= 0)
        return;
    // The new array has the full capacity, not just the count, so that m_nCapacity stays true for
    // later appends.
    IofPoint2d* points = new IofPoint2d[static_cast<std::size_t>(m_nCapacity)];
    for (int i = 0; i < m_nCount; ++i)
        points[i] = m_pPoints[m_nCount - 1 - i];
    delete[] m_pPoints;
    m_pPoints = points;
}

void IofHoPolyline::Transform(const IofTransform& t)
{
    if (m_nCount < 1)
        return;
    const double z = GetZ();
    // The first pass only checks that all points land at one height. Nothing is written until it
    // is through, so a transform that tilts the polyline leaves it wholly unchanged.
    const IofPoint3d first = t.Apply({m_pPoints[0].x, m_pPoints[0].y, z});
    for (int i = 1; i < m_nCount; ++i) {
        const IofPoint3d q = t.Apply({m_pPoints[i].x, m_pPoints[i].y, z});
        if (std::fabs(q.z - first.z) > ioftol::kSameHeightMm)
            return;
    }
    for (int i = 0; i < m_nCount; ++i) {
        const IofPoint3d q = t.Apply({m_pPoints[i].x, m_pPoints[i].y, z});
        m_pPoints[i] = {q.x, q.y};
    }
    SetBox();
}

void IofHoPolyline::InsertPoints(int index, const IofPoint2d* points, int n)
{
    if (n <= 0)
        return;
    // A negative index inserts at the front, one past the count appends.
    index = std::clamp(index, 0, m_nCount);
    if (m_nCount + n > m_nCapacity)
        Reserve(std::max(m_nCount + n, 2 * m_nCapacity));
    // The tail moves right over itself, so it is copied from its end. With 4 points, index 1 and n
    // = 2, points 1 to 3 go to 3 to 5 and the new ones fill 1 and 2.
    std::copy_backward(m_pPoints + index, m_pPoints + m_nCount, m_pPoints + m_nCount + n);
    std::copy(points, points + n, m_pPoints + index);
    m_nCount += n;
}

void IofHoPolyline::SetPoints(const IofPoint2d* points, int n, int capacity)
{
    capacity = std::max(capacity, n);
    IofPoint2d* fresh = capacity > 0 ? new IofPoint2d[static_cast<std::size_t>(capacity)] : nullptr;
    std::copy(points, points + n, fresh);
    // The old array is freed only after the copy, so `points` may lie within it. The box is left
    // for SetBox.
    delete[] m_pPoints;
    m_pPoints = fresh;
    m_nCount = n;
    m_nCapacity = capacity;
}
