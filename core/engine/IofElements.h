// The kernel's geometry elements besides the horizontal polyline: the 3D line, the horizontal
// line and arc (their height is the Z range of the box) and the 3D polyline.
#pragma once

#include "core/engine/IofGeometry.h"

#include <vector>

class IofLine : public IofGeometry {
public:
    IofLine(double x1 = 0, double y1 = 0, double z1 = 0, double x2 = 0, double y2 = 0, double z2 = 0);

    IofGeometry* Clone() const override { return new IofLine(*this); }
    bool IsLine() const override { return true; }
    void SetBox() override;
    bool GetStartPoint(IofPoint3d& p) const override;
    bool GetStartPoint2d(IofPoint2d& p) const override;
    bool GetEndPoint(IofPoint3d& p) const override;
    bool GetEndPoint2d(IofPoint2d& p) const override;
    bool GetMidPoint(IofPoint3d& p) const override;
    bool GetMidPoint2d(IofPoint2d& p) const override;
    bool GetPointAt(IofPoint3d& p, double t) const override;
    bool GetPointAt2d(IofPoint2d& p, double t) const override;
    bool GetStartVector(IofPoint3d& v) const override;
    bool GetStartVector2d(IofPoint2d& v) const override;
    bool GetEndVector(IofPoint3d& v) const override { return GetStartVector(v); }
    bool GetEndVector2d(IofPoint2d& v) const override { return GetStartVector2d(v); }
    bool GetTangentAt(const IofPoint3d& p, IofPoint3d& v) const override;
    bool GetTangentAt2d(const IofPoint2d& p, IofPoint2d& v) const override;
    double GetLength() const override;
    void Reverse() override;
    void Transform(const IofTransform& t) override;
    void SetZ(double z) override;

    IofPoint3d m_start;
    IofPoint3d m_end;
};

class IofHoLine : public IofGeometry {
public:
    IofHoLine(double x1 = 0, double y1 = 0, double x2 = 0, double y2 = 0, double z = 0);
    IofHoLine(const IofPoint2d& start, const IofPoint2d& end, double z);

    IofGeometry* Clone() const override { return new IofHoLine(*this); }
    bool IsHoLine() const override { return true; }
    void SetBox() override;
    bool GetStartPoint(IofPoint3d& p) const override;
    bool GetStartPoint2d(IofPoint2d& p) const override;
    bool GetEndPoint(IofPoint3d& p) const override;
    bool GetEndPoint2d(IofPoint2d& p) const override;
    bool GetMidPoint(IofPoint3d& p) const override;
    bool GetMidPoint2d(IofPoint2d& p) const override;
    bool GetPointAt(IofPoint3d& p, double t) const override;
    bool GetPointAt2d(IofPoint2d& p, double t) const override;
    bool GetStartVector(IofPoint3d& v) const override;
    bool GetStartVector2d(IofPoint2d& v) const override;
    bool GetEndVector(IofPoint3d& v) const override { return GetStartVector(v); }
    bool GetEndVector2d(IofPoint2d& v) const override { return GetStartVector2d(v); }
    bool GetTangentAt(const IofPoint3d& p, IofPoint3d& v) const override;
    bool GetTangentAt2d(const IofPoint2d& p, IofPoint2d& v) const override;
    double GetLength() const override;
    void Reverse() override;
    void Transform(const IofTransform& t) override;

    IofPoint2d m_start;
    IofPoint2d m_end;
};

class IofHoArc : public IofGeometry {
public:
    /// `clockwise`: the angle decreases from start to end.
    IofHoArc(const IofPoint2d& centre, double radius, double startAngle, double endAngle, bool clockwise, double z);

    IofGeometry* Clone() const override { return new IofHoArc(*this); }
    bool IsHoArc() const override { return true; }
    void SetBox() override;
    bool GetStartPoint(IofPoint3d& p) const override;
    bool GetStartPoint2d(IofPoint2d& p) const override;
    bool GetEndPoint(IofPoint3d& p) const override;
    bool GetEndPoint2d(IofPoint2d& p) const override;
    bool GetMidPoint(IofPoint3d& p) const override;
    bool GetMidPoint2d(IofPoint2d& p) const override;
    bool GetPointAt(IofPoint3d& p, double t) const override;
    bool GetPointAt2d(IofPoint2d& p, double t) const override;
    bool GetStartVector(IofPoint3d& v) const override;
    bool GetStartVector2d(IofPoint2d& v) const override;
    bool GetEndVector(IofPoint3d& v) const override;
    bool GetEndVector2d(IofPoint2d& v) const override;
    bool GetTangentAt(const IofPoint3d& p, IofPoint3d& v) const override;
    bool GetTangentAt2d(const IofPoint2d& p, IofPoint2d& v) const override;
    double GetLength() const override;
    bool IsClosed(double tolerance) const override;
    void Reverse() override;
    void Transform(const IofTransform& t) override;
    /// Moves the centre by (dx, dy) and the height by dz.
    void Move(const IofPoint3d& offset);

    /// The swept angle, 2 pi for a full circle.
    double GetSweepAngle() const;
    /// The angle through which `u` turns to reach `v` in the given sense, in [0, 2 pi).
    static bool GetDirAngle(const IofPoint2d& u, const IofPoint2d& v, bool clockwise, double& angle);

    IofPoint2d m_centre;
    double m_dRadius;
    double m_dStart;
    double m_dEnd;
    bool m_bClockwise;

private:
    IofPoint2d PointAt(double angle) const;
    IofPoint2d TangentAt(double angle) const;
};

/// The unsigned angle between two unit vectors, 0..pi.
double IofVectorAngle2d(const IofPoint2d& u, const IofPoint2d& v);

class IofPolyline : public IofGeometry {
public:
    /// Capacity clamped to 0..10000.
    explicit IofPolyline(int capacity = 0);
    IofPolyline(const IofPolyline& other) { Copy(other); }
    IofPolyline& operator=(const IofPolyline& other);
    IofPolyline(IofPolyline&&) noexcept = default;
    IofPolyline& operator=(IofPolyline&&) noexcept = default;

    /// Takes the other's capacity; with a capacity above 0 also its points and box.
    void Copy(const IofPolyline& other);
    /// Empties the polyline and reserves n points, n clamped to 2..10000.
    void SetCapacity(int n);
    /// Appends `p` unless `skip` and it lies strictly within `tolerance` of the last point in
    /// x, y and z. The box is not updated.
    void AddPoint(const IofPoint3d& p, bool skip, double tolerance);
    int Count() const { return static_cast<int>(m_points.size()); }
    int Capacity() const { return m_nCapacity; }

    /// Parallel within ioftol::kParallelCos (the cosine from x and y, the lengths in 3D); sense 1 same way,
    /// -1 opposite, 0 not parallel. False for a vector shorter than ioftol::kShortMm.
    static bool IsParallel3d(const IofPoint3d& a, const IofPoint3d& b, int& sense);

    IofGeometry* Clone() const override { return new IofPolyline(*this); }
    bool IsPolyline() const override { return true; }
    void SetBox() override;
    bool GetStartPoint(IofPoint3d& p) const override;
    bool GetEndPoint(IofPoint3d& p) const override;
    bool GetStartVector(IofPoint3d& v) const override;
    bool GetStartVector2d(IofPoint2d& v) const override;
    bool GetEndVector(IofPoint3d& v) const override;
    bool GetEndVector2d(IofPoint2d& v) const override;
    bool GetTangentAt(const IofPoint3d& p, IofPoint3d& v) const override;
    bool GetTangentAt2d(const IofPoint2d& p, IofPoint2d& v) const override;
    double GetLength() const override;
    bool IsClosed(double tolerance) const override;
    void Reverse() override;
    void Transform(const IofTransform& t) override;
    void SetZ(double z) override;

    std::vector<IofPoint3d> m_points;

private:
    /// The segment (first point index) whose direction is the tangent at `p`, or -1.
    int TangentSegment(const IofPoint3d& p, bool plane) const;
    int m_nCapacity = 0;
};
