// Axis-aligned plan-view box. Keeps the 3-D corner layout; z stays 0 unless the box was started
// from a 3-D point.
#pragma once

#include "math/TPMVec2D.h"
#include "math/TPMVec3D.h"

class TPMBox2D {
public:
    TPMVec3D min;
    TPMVec3D max;
    bool empty = true;

    /// The empty box at zero.
    TPMBox2D() = default;
    TPMBox2D(const TPMBox2D&) = default;
    TPMBox2D& operator=(const TPMBox2D&) = default;
    ~TPMBox2D() = default;

    void Initalize() { *this = TPMBox2D(); }
    bool IsEmpty() const { return empty; }
    TPMVec3D& GetMin() { return min; }
    const TPMVec3D& GetMin() const { return min; }
    TPMVec3D& GetMax() { return max; }
    const TPMVec3D& GetMax() const { return max; }

    /// The degenerate box min = max = (x, y, 0); not empty.
    void Set(double x, double y);
    void Set(const TPMVec2D& p) { Set(p.x, p.y); }
    /// As Set(x, y); the point's z is dropped.
    void Set(const TPMVec3D& p) { Set(p.x, p.y); }

    /// (max.x when ix != 0, else min.x; max.y when iy != 0, else min.y; 0).
    TPMVec3D GetCornerPoint(int ix, int iy) const;
    /// |max - min| for axis 0..1; 0 otherwise.
    double GetRange(int axis) const;

    /// All six stored coordinates within 1e-7.
    bool IsEqual(const TPMBox2D& b) const;
    bool operator==(const TPMBox2D& b) const { return IsEqual(b); }
    bool operator!=(const TPMBox2D& b) const { return !IsEqual(b); }

    /// An empty box copies all six coordinates of b; otherwise x and y widen, z is untouched.
    void Merge(const TPMBox2D& b);
    /// An empty box becomes p (z included) in both corners; otherwise x and y widen.
    void Merge(const TPMVec3D& p);
    /// An empty box becomes (p.x, p.y, 0) in both corners; otherwise x and y widen.
    void Merge(const TPMVec2D& p);
    TPMBox2D& operator+=(const TPMBox2D& b)
    {
        Merge(b);
        return *this;
    }
    TPMBox2D& operator+=(const TPMVec3D& p)
    {
        Merge(p);
        return *this;
    }

private:
    void widen(double x, double y);
};
