// One surface of a triangle model: an ordered list of triangles with its own bounding box.
#pragma once

#include "math/TPMBox3D.h"
#include "math/TPMTriangle.h"
#include "math/TPMVec3D.h"

#include <vector>

class TPMCircle;
class TPMCylinder;
class TPMPntsLine;
class TPMRotationSolid;
class TPMSphere;
class TPMTorus;

/// A value type. The box is not kept current by `AddTriangle`; `SettingBox` (or the model's
/// `Setting`) recomputes it. Every operation keeps the insertion order of the triangles.
class TAVTriSurface {
public:
    /// No triangles, empty box.
    TAVTriSurface() = default;
    TAVTriSurface(const TAVTriSurface&) = default;
    TAVTriSurface& operator=(const TAVTriSurface&) = default;
    TAVTriSurface(TAVTriSurface&&) noexcept = default;
    TAVTriSurface& operator=(TAVTriSurface&&) noexcept = default;
    ~TAVTriSurface() = default;

    /// Appends a copy; the box is unchanged.
    void AddTriangle(const TPMTriangle& triangle) { m_Triangles.push_back(triangle); }
    /// Appends the triangle (p0, p1, p2); the box is unchanged.
    void AddTriangle(const TPMVec3D& p0, const TPMVec3D& p1, const TPMVec3D& p2)
    {
        m_Triangles.emplace_back(p0, p1, p2);
    }
    /// Appends all triangles of `other` in order and merges its box into this box.
    void AddSurface(const TAVTriSurface& other);
    /// Removes all triangles; the box is unchanged.
    void Clear();
    /// Takes the triangles and the box of `other`.
    void Copy(const TAVTriSurface& other);
    /// Reserves room for `count` triangles (a negative count reserves nothing).
    void Reserve(int count);
    /// Recomputes the box from the triangles (empty for no triangles).
    void SettingBox();
    /// Adds `v` to every vertex, then recomputes the box.
    void Transform(const TPMVec3D& v);
    /// Sets every vertex's Z to `z`; the box's Z range becomes [z, z], X and Y stay.
    void ZProjection(double z);

    /// Solid builders: each replaces the triangles by a triangulated shape (the polygon builder
    /// with fewer than 3 points changes nothing). Tolerances are chord heights in mm; one that
    /// gives no usable angle step (not above 0, or the shape's radius too small) builds nothing.
    /// Closed shapes face outwards by the vertex order.
    /// The six faces of `box`; the surface box becomes `box` (empty box: no triangles).
    void MakeSurfaceByBox(const TPMBox3D& box);
    /// Side wall of `circle` extruded `height` along its unit normal; an open arc also closes
    /// its sector through the centre.
    void MakeSurfaceByCylinder(const TPMCircle& circle, double height, double tolerance);
    /// The disc of `circle` as a fan about its centre.
    void MakeSurfaceByCircle(const TPMCircle& circle, double tolerance);
    /// mode 0 wall, start and end disc; 1 wall; 2 start disc; 3 end disc; other: empty.
    void MakeSurfaceByCylinder(const TPMCylinder& cylinder, int mode, double tolerance);
    void MakeSurfaceBySphere(const TPMSphere& sphere, double tolerance);
    void MakeSurfaceByTorus(const TPMTorus& torus, double tolerance);
    void MakeSurfaceByRotationSolid(const TPMRotationSolid& solid, double tolerance);
    /// A convex polygon (closed here when open) cut into triangles from both ends.
    void MakeSurfaceByClosePolygon(const TPMPntsLine& polygon);

    /// Triangle i, 0 <= i < GetTriNumber() (checked).
    TPMTriangle& GetTriangle(int i);
    const TPMTriangle& GetTriangle(int i) const;
    int GetTriNumber() const { return static_cast<int>(m_Triangles.size()); }
    /// Reserved room in triangles.
    int GetCapcity() const { return static_cast<int>(m_Triangles.capacity()); }
    bool IsEmpty() const { return m_Triangles.empty(); }
    const TPMBox3D& GetMinMax() const { return m_Box; }
    /// All triangles in order, for loops that walk a whole surface.
    const std::vector<TPMTriangle>& GetTriangles() const { return m_Triangles; }

private:
    std::vector<TPMTriangle> m_Triangles;
    TPMBox3D m_Box;
};
