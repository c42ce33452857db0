// One drill hole: position, diameter and depth, with the order holes are drilled in.
#pragma once

#include "math/TPMVec3D.h"

class TPMHoleInfo {
public:
    TPMVec3D point;
    double diameter = 0.0;
    double depth = 0.0;

    TPMHoleInfo() = default;
    TPMHoleInfo(const TPMHoleInfo&) = default;
    TPMHoleInfo& operator=(const TPMHoleInfo&) = default;
    ~TPMHoleInfo() = default;

    void SetPoint(double x, double y, double z) { point.Set(x, y, z); }
    const TPMVec3D& GetPoint() const { return point; }
    void SetDia(double d) { diameter = d; }
    double GetDia() const { return diameter; }
    void SetDepth(double d) { depth = d; }
    double GetDepth() const { return depth; }

    /// Same diameter and position, compared exactly; the depth is not compared.
    bool IsEqual(const TPMHoleInfo& h) const;
    bool operator==(const TPMHoleInfo& h) const { return IsEqual(h); }
    bool operator!=(const TPMHoleInfo& h) const { return !IsEqual(h); }

    /// Drilling order: smaller diameters first, then, within one diameter, from the origin
    /// outward. A strict weak order, so it can drive std::sort.
    bool IsSmaller(const TPMHoleInfo& h) const;
    bool operator<(const TPMHoleInfo& h) const { return IsSmaller(h); }
    /// Neither equal nor smaller.
    bool operator>(const TPMHoleInfo& h) const { return !IsEqual(h) && !IsSmaller(h); }
    bool operator<=(const TPMHoleInfo& h) const { return IsEqual(h) || IsSmaller(h); }
    bool operator>=(const TPMHoleInfo& h) const { return !IsSmaller(h); }
};
