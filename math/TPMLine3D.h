// A straight line with an optional parameter range: the axis of solids of revolution.
#pragma once

#include "math/TPMMinMax.h"
#include "math/TPMVec3D.h"

/// Point at parameter t: base + dir * t. An empty range means the line is infinite.
class TPMLine3D {
public:
    TPMVec3D base;
    /// Unit direction, or the zero vector when given shorter than 1e-10.
    TPMVec3D dir{0.0, 0.0, 1.0};
    TPMMinMax range;

    /// Through the origin along +z, infinite.
    TPMLine3D() = default;
    /// Through p along v (normalised), infinite.
    TPMLine3D(const TPMVec3D& p, const TPMVec3D& v) : base(p), dir(v.UnitVec()) { }
    TPMLine3D(const TPMLine3D&) = default;
    TPMLine3D& operator=(const TPMLine3D&) = default;
    ~TPMLine3D() = default;

    /// dir = unit v; the line becomes infinite.
    void SetDir(const TPMVec3D& v);
    void SetInfinityLine() { range.Initalize(); }
    bool IsInfinityLine() const { return range.IsEmpty(); }
    /// dir x L.dir shorter than 1e-7.
    bool IsParallel(const TPMLine3D& line) const;

    TPMVec3D GetPoint(double t) const { return base + dir * t; }
    double GetParamT(const TPMVec3D& p) const { return (p - base).Dot(dir); }
    TPMVec3D GetProjectionPoint(const TPMVec3D& p) const { return GetPoint(GetParamT(p)); }
    /// Squared distance of p from the infinite line.
    double GetHeight2(const TPMVec3D& p) const;
    double GetHeight(const TPMVec3D& p) const;
    /// Distance of p from the infinite line below tol.
    bool IsOnLine(const TPMVec3D& p, double tol) const;
    /// On the line within 1e-6 and, for a finite line, inside the range widened by 1e-6. tol is
    /// not used: these tolerances are always 1e-6.
    bool IsInLine(const TPMVec3D& p, double tol) const;

    /// max - min of the stored range.
    double GetLength() const { return range.GetLength(); }
    /// The end points; an infinite line answers the point at parameter -9.999e9 for both.
    TPMVec3D GetStartPos() const { return GetPoint(range.GetMin()); }
    TPMVec3D GetEndPos() const { return GetPoint(range.GetMax()); }
    /// Makes the line finite between the parameters of a and b.
    void SetPartLine(const TPMVec3D& a, const TPMVec3D& b);
    /// The point of the line nearest to p (an end point when p projects outside a finite line).
    TPMVec3D GetMinPoint(const TPMVec3D& p) const;
    /// Turns the direction; a finite line keeps its end points.
    void Reverse();
    /// Moves the base point. A point on the line keeps a finite line's end points; any other
    /// point makes the line infinite.
    void SetBasePos(const TPMVec3D& p);
};
