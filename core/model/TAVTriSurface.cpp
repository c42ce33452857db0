// One surface of a triangle model.
#include "core/model/TAVTriSurface.h"

#include "platform/Check.h"

#include <algorithm>

// Keeps a triangle list and the bounding box stored beside it. Appending another surface merges
// the two boxes, moving the vertices recomputes the box from them, and flattening overwrites only
// its Z range, so X and Y must be current beforehand. Clearing drops the triangles alone.
void TAVTriSurface::AddSurface(const TAVTriSurface& other)
{
    // A vector must not insert its own range, because growing invalidates the source iterators.
    // The copy is a different object, so the nested call takes the plain path below and the
    // triangles end up doubled.
    if (&other == this) {
        const TAVTriSurface copy(other); // NOLINT(performance-unnecessary-copy-initialization): other is this
        AddSurface(copy);
        return;
    }
    m_Triangles.insert(m_Triangles.end(), other.m_Triangles.begin(), other.m_Triangles.end());
    m_Box.Merge(other.m_Box);
}

void TAVTriSurface::Clear()
{
    m_Triangles.clear();
}

void TAVTriSurface::Copy(const TAVTriSurface& other)
{
    if (&other != this)
        *this = other;
}

void TAVTriSurface::Reserve(int count)
{
    if (count > 0)
        m_Triangles.reserve(static_cast<std::size_t>(count));
}

void TAVTriSurface::SettingBox()
{
    m_Box.Initalize();
    if (m_Triangles.empty())
        return;
    // The same as merging every vertex into the box, without a call per vertex.
    TPMVec3D lo = m_Triangles.front().V0;
    // Starting from a real vertex keeps the origin out: one triangle spanning X 5 to 8 gives 5 to
    // 8, not 0 to 8.
    TPMVec3D hi = lo;
    for (const TPMTriangle& t : m_Triangles) {
        for (const TPMVec3D* p : {&t.V0, &t.V1, &t.V2}) {
            lo.x = std::min(lo.x, p->x);
            lo.y = std::min(lo.y, p->y);
            lo.z = std::min(lo.z, p->z);
            hi.x = std::max(hi.x, p->x);
            hi.y = std::max(hi.y, p->y);
            hi.z = std::max(hi.z, p->z);
        }
    }
    m_Box = TPMBox3D(lo, hi);
}

void TAVTriSurface::Transform(const TPMVec3D& v)
{
    for (TPMTriangle& t : m_Triangles) {
        t.V0 += v;
        t.V1 += v;
        t.V2 += v;
    }
    SettingBox();
}

void TAVTriSurface::ZProjection(double z)
{
    for (TPMTriangle& t : m_Triangles) {
        t.V0.z = z;
        t.V1.z = z;
        t.V2.z = z;
    }
    m_Box.min.z = z;
    m_Box.max.z = z;
}

TPMTriangle& TAVTriSurface::GetTriangle(int i)
{
    CARVONA_CHECK(i >= 0 && i < GetTriNumber(), "triangle index out of range");
    return m_Triangles[static_cast<std::size_t>(i)];
}

const TPMTriangle& TAVTriSurface::GetTriangle(int i) const
{
    CARVONA_CHECK(i >= 0 && i < GetTriNumber(), "triangle index out of range");
    return m_Triangles[static_cast<std::size_t>(i)];
}
