// A closed region outline in plan view, prepared for cutting polylines at its boundary.
#pragma once

#include <vector>

#include "math/TPMBox3D.h"
#include "math/TPMPlane.h"
#include "math/TPMPntsLine.h"

class TPMPntsLineGroup;

/// Region outline: the closed outline polyline (last point repeating the first), one vertical
/// edge plane per outline segment, and the outline's box.
class TPMLineGroup {
public:
    TPMLineGroup() = default;
    TPMLineGroup(const TPMLineGroup&) = default;
    TPMLineGroup& operator=(const TPMLineGroup&) = default;
    ~TPMLineGroup() { Clear(); }

    /// Removes the planes and the outline's points; the box is kept.
    void Clear();
    /// Takes a closed outline: builds the edge planes and the box.
    void Setting(const TPMPntsLine& outline);
    /// `out` becomes a copy of the outline.
    void GetPolyLine(TPMPntsLine& out) const;
    /// Splits a path at the outline into pieces inside and pieces outside. Always true.
    bool Cutting(const TPMPntsLine& path, TPMPntsLineGroup& inside, TPMPntsLineGroup& outside) const;
    /// The pieces outside the region (the inside is cut away).
    bool InCutting(const TPMPntsLine& path, TPMPntsLineGroup& out) const;
    /// The pieces inside the region.
    bool OutCutting(const TPMPntsLine& path, TPMPntsLineGroup& out) const;

private:
    bool CheckInOut(const TPMPntsLine& piece) const;
    bool CheckInOutPolyLine(const TPMVec3D& point) const;

    std::vector<TPMPlane> m_planes;
    TPMPntsLine m_outline;
    TPMBox3D m_box;
};
