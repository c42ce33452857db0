// A facet of the triangle models: normals, areas, plan containment and bounds.
#pragma once

#include "math/TPMBox3D.h"
#include "math/TPMVec3D.h"

class TPMTrsf;

/// Vertices V0, V1, V2 in order; the normal is (V1 - V0) x (V2 - V0).
class TPMTriangle {
public:
    TPMVec3D V0;
    TPMVec3D V1;
    TPMVec3D V2;

    TPMTriangle() = default;
    TPMTriangle(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c) : V0(a), V1(b), V2(c) { }
    TPMTriangle(const TPMTriangle&) = default;
    TPMTriangle& operator=(const TPMTriangle&) = default;
    ~TPMTriangle() = default;

    void SetVtx(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c)
    {
        V0 = a;
        V1 = b;
        V2 = c;
    }
    /// Sets vertex i (0..2, not checked).
    void SetVtx(int i, const TPMVec3D& p) { GetVtx(i) = p; }
    void SetVtx(int i, double x, double y, double z) { GetVtx(i).Set(x, y, z); }
    TPMVec3D& GetVtx(int i) { return i == 0 ? V0 : (i == 1 ? V1 : V2); }
    const TPMVec3D& GetVtx(int i) const { return i == 0 ? V0 : (i == 1 ? V1 : V2); }
    TPMVec3D& operator[](int i) { return GetVtx(i); }
    const TPMVec3D& operator[](int i) const { return GetVtx(i); }
    /// Vertex i taken cyclically: 3 is V0, 4 is V1, -1 is V2, -2 is V1.
    const TPMVec3D& GetUtilVtx(int i) const;

    /// (V1 - V0) x (V2 - V0), not normalised.
    TPMVec3D GetNorVec() const { return (V1 - V0).Cross(V2 - V0); }
    /// The unit normal; the zero vector for a degenerate triangle.
    TPMVec3D GetUintNorVec() const { return GetNorVec().UnitVec(); }
    /// Area.
    double GetSum() const { return GetNorVec().Length() * 0.5; }
    /// Plan area.
    double Get2DSum() const { return Get2DSum(V0, V1, V2); }
    /// Plan area of three points.
    double Get2DSum(const TPMVec3D& p0, const TPMVec3D& p1, const TPMVec3D& p2) const;
    /// True when p lies inside the plan triangle or on an edge (areas agree within 1e-7 mm^2).
    bool IsIn2DPoint(const TPMVec3D& p) const;
    /// Non-empty box of the three vertices.
    TPMBox3D GetBox() const;
    /// Applies t to the three vertices.
    void Rotate(const TPMTrsf& t);
    /// Swaps V1 and V2, flipping the normal.
    void Reverse();

private:
    double Get2DSum(double dx1, double dy1, double dx2, double dy2) const;
};
