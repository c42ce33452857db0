// Axis-aligned box in space: bounds of models, stock, paths and view extents.
#pragma once

#include "math/TPMMinMax.h"
#include "math/TPMVec3D.h"

class TPMTrsf;
class TPMPntsLineGroup;

/// Corners min and max and an empty flag. The members that combine boxes read the stored corners
/// and do not consult the other box's flag, so an empty box acts as the point (0,0,0) there.
class TPMBox3D {
public:
    TPMVec3D min;
    TPMVec3D max;
    bool empty = true;

    /// The empty box at zero.
    TPMBox3D() = default;
    /// Corners stored as given (not sorted); not empty.
    TPMBox3D(const TPMVec3D& lo, const TPMVec3D& hi) : min(lo), max(hi), empty(false) { }
    /// The box from (0,0,0) to p; not empty.
    explicit TPMBox3D(const TPMVec3D& p) : max(p), empty(false) { }
    TPMBox3D(const TPMBox3D&) = default;
    TPMBox3D& operator=(const TPMBox3D&) = default;
    ~TPMBox3D() = default;

    /// Back to the empty box at zero.
    void Initalize() { *this = TPMBox3D(); }
    bool IsEmpty() const { return empty; }
    TPMVec3D& GetMin() { return min; }
    const TPMVec3D& GetMin() const { return min; }
    TPMVec3D& GetMax() { return max; }
    const TPMVec3D& GetMax() const { return max; }

    /// Sets one axis (0..2) from a range and clears the empty flag.
    void SetMinMax(int axis, const TPMMinMax& r);
    /// One axis as a non-empty, sorted range.
    TPMMinMax GetMinMax(int axis) const;
    /// |max - min| on axis 0..2; 0 for any other axis.
    double GetRange(int axis) const;
    /// Smallest / largest extent over x and y, and z unless xyOnly.
    double GetMinRange(bool xyOnly) const;
    double GetMaxRange(bool xyOnly) const;
    TPMVec3D GetCenterPoint() const { return (min + max) * 0.5; }
    /// The corner taking max on each axis whose flag is non-zero and min on the others.
    TPMVec3D GetCornerPoint(int ix, int iy, int iz) const;

    /// All six coordinates within 1e-7; flags not compared.
    bool IsEqual(const TPMBox3D& b) const;
    bool operator==(const TPMBox3D& b) const { return IsEqual(b); }
    bool operator!=(const TPMBox3D& b) const { return !IsEqual(b); }

    /// True when the boxes overlap or touch on every checked axis (x, y, and z unless xyOnly).
    bool IsInterferes(const TPMBox3D& b, bool xyOnly) const;
    /// The same with one axis left out by a plane code: 0 leaves out z; 1, 4, 5 leave out x;
    /// 2, 6, 7 leave out y; any other code checks all three.
    bool IsInterferes2(const TPMBox3D& b, int plane) const;
    /// True when this box lies inside b on every checked axis.
    bool IsInclude(const TPMBox3D& b, bool xyOnly) const;
    /// True when on at least one checked axis the boxes are apart or only touch.
    bool IsOut(const TPMBox3D& b, bool xyOnly) const;

    /// Grows to hold b; an empty box takes b's corners.
    void Merge(const TPMBox3D& b);
    /// Grows to hold p; an empty box becomes the single point p.
    void Merge(const TPMVec3D& p);
    TPMBox3D& operator+=(const TPMBox3D& b)
    {
        Merge(b);
        return *this;
    }
    TPMBox3D& operator+=(const TPMVec3D& p)
    {
        Merge(p);
        return *this;
    }
    /// Intersection; boxes that are apart or only touch give the empty box at zero.
    void Share(const TPMBox3D& b);

    /// Widens all three axes by d (no collapse: a large negative d inverts the box).
    void Offset(double d);
    /// Widens x and y by d; an axis that would invert collapses to its old middle +- 0.001.
    void Offset2D(double d);
    /// Widens one axis by d; a shrink that would invert collapses to the old middle +- 0.001.
    void OffsetOneCoord(double d, int axis);

    /// Moves both corners by v.
    void Transform(const TPMVec3D& v);
    /// Becomes the box of the eight transformed corners.
    void Transform(const TPMTrsf& t);

    /// Fills group with the six faces as closed polylines.
    void GetBoundaryPolyGroup(TPMPntsLineGroup& group) const;
};
