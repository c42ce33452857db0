// Base of the engine's geometric elements: a bounding box and the common element operations
// with their default answers (false: not defined, out value untouched).
#pragma once

#include "core/engine/IofPoint.h"
#include "core/engine/IofTransform.h"

class IofGeometry {
public:
    IofGeometry() = default;
    IofGeometry(const IofGeometry& other) = default;
    IofGeometry& operator=(const IofGeometry& other) = default;
    virtual ~IofGeometry();

    virtual IofGeometry* Clone() const;
    virtual bool IsLine() const { return false; }
    virtual bool IsHoLine() const { return false; }
    virtual bool IsHoArc() const { return false; }
    virtual bool IsPolyline() const { return false; }
    virtual bool IsHoPolyline() const { return false; }
    virtual void SetBox() { }
    virtual bool GetStartPoint(IofPoint3d&) const { return false; }
    virtual bool GetStartPoint2d(IofPoint2d&) const { return false; }
    virtual bool GetEndPoint(IofPoint3d&) const { return false; }
    virtual bool GetEndPoint2d(IofPoint2d&) const { return false; }
    virtual bool GetMidPoint(IofPoint3d&) const { return false; }
    virtual bool GetMidPoint2d(IofPoint2d&) const { return false; }
    /// Point at parameter 0..1.
    virtual bool GetPointAt(IofPoint3d&, double) const { return false; }
    virtual bool GetPointAt2d(IofPoint2d&, double) const { return false; }
    virtual bool GetStartVector(IofPoint3d&) const { return false; }
    virtual bool GetStartVector2d(IofPoint2d&) const { return false; }
    virtual bool GetEndVector(IofPoint3d&) const { return false; }
    virtual bool GetEndVector2d(IofPoint2d&) const { return false; }
    /// Unit tangent at a point of the element.
    virtual bool GetTangentAt(const IofPoint3d&, IofPoint3d&) const { return false; }
    virtual bool GetTangentAt2d(const IofPoint2d&, IofPoint2d&) const { return false; }
    virtual double GetLength() const { return 0.0; }
    virtual bool IsClosed(double) const { return false; }
    virtual void Reverse() { }
    virtual void Transform(const IofTransform&) { }
    virtual void SetZ(double z) { m_box[2] = m_box[5] = z; }
    virtual double GetZ() const { return m_box[2]; }
    virtual double GetMaxZ() const { return m_box[5]; }

    /// True when parallel within ioftol::kParallelCos, with sense 1 the same way and -1 opposite; false
    /// (sense 0) otherwise or for a vector shorter than ioftol::kShortMm.
    static bool IsParallel2d(const IofPoint2d& a, const IofPoint2d& b, int& sense);

    /// Min x, min y, min z, max x, max y, max z. Horizontal elements keep their height in z.
    double m_box[6] = {0, 0, 0, 0, 0, 0};
};
