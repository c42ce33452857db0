// Horizontal polyline of the engine: 2D points at one height (the box's z), growable.
#pragma once

#include "core/engine/IofGeometry.h"

class IofHoPolyline : public IofGeometry {
public:
    /// Capacity below 0 becomes 0, above 10000 becomes 10000.
    IofHoPolyline(double z, int capacity);
    IofHoPolyline(const IofHoPolyline& other);
    IofHoPolyline& operator=(const IofHoPolyline& other);
    ~IofHoPolyline() override;

    IofGeometry* Clone() const override;
    bool IsHoPolyline() const override { return true; }
    void SetBox() override;
    bool GetStartPoint(IofPoint3d& p) const override;
    bool GetStartPoint2d(IofPoint2d& p) const override;
    bool GetEndPoint(IofPoint3d& p) const override;
    bool GetEndPoint2d(IofPoint2d& p) const override;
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

    /// Appends a point unless `skip` is set and it lies within `tolerance` of the last point
    /// in x and in y. The capacity doubles (0 becomes 2) when full.
    void AddPoint(const IofPoint2d& p, bool skip, double tolerance);
    /// Appends n points, the first skipped as in AddPoint when `skipFirst` is set.
    void AddPoints(const IofPoint2d* points, int n, bool skipFirst, double tolerance);
    /// Inserts n points before point `index` (0..count).
    void InsertPoints(int index, const IofPoint2d* points, int n);
    /// Replaces the points by n points, with room for `capacity` (at least n).
    void SetPoints(const IofPoint2d* points, int n, int capacity);
    /// Same as `SetBox`.
    void UpdateBox() { SetBox(); }

    IofPoint2d* m_pPoints = nullptr;
    int m_nCount = 0;
    int m_nCapacity = 0;

private:
    void Reserve(int capacity);
};
