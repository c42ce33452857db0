// Questions answered on the active block of a tool-centre mesh: scan polylines along a
// direction, and constant-Z contour lines.
#pragma once

#include "core/engine/IofElements.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofObject.h"

#include <vector>

class IofCutMeshModel : public IofObject {
public:
    explicit IofCutMeshModel(IofMeshModel* mesh) : m_pMesh(mesh) {}
    ~IofCutMeshModel() override = default;

    /// Cuts the active block with vertical planes one `pitch` apart, normal to the scan
    /// direction, the first being the first pitch multiple from `start` that meets the block.
    /// Each plane that crosses the mesh gives one polyline running along `direction` (the
    /// polylines with at least two points, in plane order). 0, or -1 no active block,
    /// -2 a direction shorter than 1e-6, -3 a pitch below 1e-4 (`lines` emptied).
    int GetScanPolyline(const IofPoint2d& start, const IofPoint2d& direction, double pitch,
                        std::vector<IofPolyline>& lines);

    /// Crossing of the segment P1 P2 with the plane n.X = d: 1 at P1, 2 at P2, 3 inside,
    /// 0 the segment lies in the plane, -1 no crossing.
    static int IntersectPlane(const IofPoint3d& p1, const IofPoint3d& p2, const double plane[4],
                              IofPoint3d& out);

    IofMeshModel* m_pMesh;

private:
    struct Segment {
        IofPoint3d a;
        IofPoint3d b;
    };
    void GetScanEntryEdges(const IofPoint3d& advance, const IofPoint3d& scan, std::vector<Segment>& sides) const;
    /// Follows the plane from `entry` on the block border across the faces; false when no
    /// face starts there.
    bool TraceScanPolyline(const double plane[4], const IofPoint3d& entry, IofPolyline& line);
};
