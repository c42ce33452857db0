// The triangle container that the IGES and 3DM conversions fill before their triangles become
// TAVCore's triangle model: ordered surfaces of triangles, points and polylines of doubles, and
// the triangulation of flat polygons.
#pragma once

#include <cstddef>
#include <vector>

namespace kqtri {

struct KqVector3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

/// An ordered list of points.
class KqPolyLine {
public:
    void Clear() { points_.clear(); }
    void Append(const KqVector3D& point) { points_.push_back(point); }
    [[nodiscard]] int GetNumber() const { return static_cast<int>(points_.size()); }
    /// Point i, 0 <= i < GetNumber().
    [[nodiscard]] const KqVector3D& GetPoint(int i) const { return points_[static_cast<std::size_t>(i)]; }

private:
    std::vector<KqVector3D> points_;
};

struct KqTriangle {
    KqVector3D p[3];
};

/// The triangles of one surface, in the order they were added.
class KqTriSurface {
public:
    void AddTriangle(const KqVector3D& a, const KqVector3D& b, const KqVector3D& c)
    {
        triangles_.push_back({{a, b, c}});
    }
    /// Triangulates a flat simple polygon (the last point joins the first; a repeated closing
    /// point is ignored) into n - 2 triangles by ear clipping and appends them; the triangles
    /// turn the way the polygon does. Returns the number of triangles added: none for fewer
    /// than three distinct points or a polygon without area.
    int AddPolygon(const KqPolyLine& polygon);
    [[nodiscard]] int GetTriNumber() const { return static_cast<int>(triangles_.size()); }
    /// Triangle j, 0 <= j < GetTriNumber().
    [[nodiscard]] const KqTriangle& GetTriangle(int j) const { return triangles_[static_cast<std::size_t>(j)]; }
    /// Removes the triangles and gives their memory back.
    void Clear() { std::vector<KqTriangle>().swap(triangles_); }

private:
    std::vector<KqTriangle> triangles_;
};

/// Ordered triangle surfaces.
class KqTriMdl {
public:
    [[nodiscard]] int GetSurfaceNumber() const { return static_cast<int>(surfaces_.size()); }
    /// Surface i, 0 <= i < GetSurfaceNumber().
    [[nodiscard]] KqTriSurface& GetTriSurface(int i) { return surfaces_[static_cast<std::size_t>(i)]; }
    [[nodiscard]] const KqTriSurface& GetTriSurface(int i) const { return surfaces_[static_cast<std::size_t>(i)]; }
    void Append(const KqTriSurface& surface) { surfaces_.push_back(surface); }
    void Append(KqTriSurface&& surface) { surfaces_.push_back(std::move(surface)); }
    /// Releases the triangles of surface i; the surface keeps its place, empty.
    void ClearSurface(int i) { surfaces_[static_cast<std::size_t>(i)].Clear(); }
    /// Removes every surface.
    void Clear() { surfaces_.clear(); }

private:
    std::vector<KqTriSurface> surfaces_;
};

} // namespace kqtri
