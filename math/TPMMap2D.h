// A regular rectangular grid in the XY plane: node (i, j) lies at (Ox + i*Dx, Oy + j*Dy), with the
// derived values the height-map loops need kept ready.
#pragma once

#include <cstdint>

#include "math/TPMVec2D.h"

/// Regular XY grid. Indices i run along X (0 .. Ni-1), j along Y (0 .. Nj-1).
class TPMMap2D {
public:
    TPMMap2D() { Initialize(); }

    /// Sets origin, pitches and counts. False, grid unchanged, unless Dx > 1e-7, Dy > 1e-7,
    /// Ni >= 1 and Nj >= 1.
    bool SetParam(const TPMVec2D& origin, double dx, double dy, int ni, int nj);
    /// Grid with Ni x Nj nodes spanning corner p0 to corner p1. False when Ni < 2 or Nj < 2.
    bool SetParam(const TPMVec2D& p0, const TPMVec2D& p1, int ni, int nj);
    /// Grid covering p0 .. p1 at the given pitches (Dy <= 1e-7 takes Dx). With snap the origin
    /// moves onto the pitch lattice through 0. False unless Dx > 1e-7.
    bool SetParam(const TPMVec2D& p0, const TPMVec2D& p1, double dx, double dy, bool snap);
    /// Whole pitches in span, truncated toward zero; a span within a millionth of a pitch below a
    /// whole multiple counts as that multiple, so that 80.2 / 0.1 (801.99999...) gives 802. Every
    /// node count derived from a span and a pitch goes through here.
    static double WholePitches(double span, double pitch);
    /// Recomputes DxDx, DyDy, MidD, EndX and EndY.
    void SetExtraParam();
    /// Zeroes origin, pitches and counts.
    void Clear() { Initialize(); }

    bool IsSameNiNj(const TPMMap2D& other) const { return m_ni == other.m_ni && m_nj == other.m_nj; }
    /// Same counts, and pitches and origin each within 1e-7.
    bool IsSameDomain(const TPMMap2D& other) const;

    /// Node index at or below x (floor).
    int GetI(double x) const { return GetIDown(x); }
    int GetJ(double y) const { return GetJDown(y); }
    int GetIDown(double x) const;
    int GetJDown(double y) const;
    /// Node index at or above x (ceil).
    int GetIUp(double x) const;
    int GetJUp(double y) const;
    double GetX(int i) const { return i * m_dx + m_ox; }
    double GetY(int j) const { return j * m_dy + m_oy; }

    double GetOx() const { return m_ox; }
    double GetOy() const { return m_oy; }
    double GetStartX() const { return m_ox; }
    double GetStartY() const { return m_oy; }
    double GetDx() const { return m_dx; }
    double GetDy() const { return m_dy; }
    int GetNi() const { return m_ni; }
    int GetNj() const { return m_nj; }
    double GetDxDx() const { return m_dxdx; }
    double GetDyDy() const { return m_dydy; }
    double GetMidD() const { return m_midD; }
    double GetEndX() const { return m_endX; }
    double GetEndY() const { return m_endY; }
    TPMVec2D GetOp() const { return TPMVec2D(m_ox, m_oy); }
    TPMVec2D GetEndp() const { return TPMVec2D(m_endX, m_endY); }

private:
    void Initialize();

    double m_ox = 0.0;
    double m_oy = 0.0;
    double m_dx = 0.0;
    double m_dy = 0.0;
    std::int32_t m_ni = 0;
    std::int32_t m_nj = 0;
    double m_dxdx = 0.0;
    double m_dydy = 0.0;
    double m_midD = 0.0;
    double m_endX = 0.0;
    double m_endY = 0.0;
};
