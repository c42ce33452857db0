// Operator that lowers a height map under a moving cutter (cut mode) or tests a ball-end cutter
// against it (check and collect modes). It works on the target map's rows without owning them and
// is meant to live only for one operation.
#pragma once

#include <climits>
#include <limits>
#include <vector>

#include "math/TPMIntArray.h"
#include "math/TPMPntsLine.h"
#include "math/TPMVec3D.h"
#include "math/TPMZMap.h"

/// Cutting and interference operator on a shared height map.
class TPMZMapCheck : public TPMZMap {
public:
    enum Mode { kModeCheck = 0, kModeCut = 1, kModeCollect = 2 };
    /// Marking keys: which part of the cutter the current id belongs to.
    enum Key {
        kKeyBall = 1,
        kKeyRadiusFlat = 2,
        kKeyRadiusCorner = 3,
        kKeyFlat = 4,
        kKeyTaper = 5,
        kKeyShank = 6,
        kKeyHolder = 7
    };

    /// Shares the target's grid, markers, heights and flags.
    explicit TPMZMapCheck(TPMZMap& target);
    ~TPMZMapCheck() override;

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    /// Switches marking of cut cells in the flag map (ignored when the map has no flags).
    void SetMarking(bool on) { m_marking = on; }
    /// Registers (key, id); registering a key again replaces its id.
    void RegisterId(int key, int id);
    /// The id registered for key, or -999999999.
    int GetId(int key) const;
    void SetCurrentKey(int key);
    /// Limits every operation to the node columns i0..i1 (clamped to the grid): workers that cut
    /// side by side each take a window of their own, and every node of a window gets exactly the
    /// height it would get from an operator on the whole map. A windowed operator is one
    /// worker's share and starts no workers of its own.
    void SetColumnWindow(int i0, int i1);

    // Stamps at one cutter position: true when no node interfered. In cut mode interfering
    // nodes are lowered; in check mode the stamp stops at the first one.
    bool StampBall(const TPMVec3D& p, double r);
    bool StampFlat(const TPMVec3D& p, double r);
    bool StampRadius(const TPMVec3D& p, double rt, double rc);
    bool StampTaper(const TPMVec3D& p, double r1, double r2, double l);
    /// The ball swept from a to b, without the ball at a.
    bool SweepBall(const TPMVec3D& a, const TPMVec3D& b, double r);
    /// The same sweep evaluated plainly at every node of its band (two square roots a node):
    /// slow, kept as the yardstick the tests hold SweepBall to, node for node.
    bool SweepBallReference(const TPMVec3D& a, const TPMVec3D& b, double r);
    /// A ball following a path whose points share X (axis 0) or Y (axis 1), cut slice by slice
    /// along the grid lines parallel to that plane.
    bool SliceBall(const TPMPntsLine& path, double r, int axis);
    /// Stamp at the first point and a sweep along every segment (any path). A vertical segment
    /// sweeps nothing, so it stamps the ball at its lower end instead.
    bool StampAndSweepBall(const TPMPntsLine& path, double r);
    /// -1, or the axis (0: X, 1: Y) that every point of the path shares when the path runs one
    /// way along its vertical plane: such a path is cut by the slice method.
    static int PlaneAxis(const TPMPntsLine& path);
    /// Ball cut of a path whose PlaneAxis is planeAxis: slice method or stamp and sweeps.
    void CutBallPath(const TPMPntsLine& path, double r, int planeAxis);

    // Flat, corner-radius and tapered ends swept exactly along a segment: every node under the
    // swept tool takes the least height of the tool's lower surface over all positions between
    // a and b, leaving out the tool at a (the stamp or the segment before has cut it). True
    // when no node was above the swept surface. A vertical segment sweeps nothing.
    bool SweepFlat(const TPMVec3D& a, const TPMVec3D& b, double r);
    bool SweepRadius(const TPMVec3D& a, const TPMVec3D& b, double rt, double rc);
    bool SweepTaper(const TPMVec3D& a, const TPMVec3D& b, double r1, double r2, double l);
    // The stamp at the first point and the sweep of every segment; a vertical segment stamps the
    // tool at its lower end.
    void CutFlatPath(const TPMPntsLine& path, double r);
    void CutRadiusPath(const TPMPntsLine& path, double rt, double rc);
    void CutTaperPath(const TPMPntsLine& path, double r1, double r2, double l);
    /// Collect form of the above: interfering segment ends go to the collected points.
    bool CollectStampAndSweepBall(const TPMPntsLine& path, double r);
    /// True when the path, seen along the coordinate that varies in its plane (Y for axis 0,
    /// X for axis 1), runs one way only: the slice method needs that order.
    static bool IsMonotoneInPlane(const TPMPntsLine& path, int axis);

    /// Path points found interfering in collect mode, in the order found.
    const TPMPntsLine& GetCollectedPoints() const { return m_collectedPoints; }

private:
    struct ProfilePoint {
        double s;  // coordinate along the plane
        double zb; // height minus the ball radius
        double sn; // direction of the segment to the next point in (s, z)
        double cs;
        double slope; // dz/ds of that segment
        int index;    // index of the point in the caller's path
    };

    // Inline: the sweeps' inner loops call it for every node they lower.
    void markCell(int i, int j)
    {
        if (m_marking && m_markByte >= 0 && m_flag != nullptr)
            m_flag[i][j] = static_cast<unsigned char>(m_markByte);
    }
    // First and last column of a quotient range from the origin, clamped to grid and window.
    int firstColumn(double q) const;
    int lastColumn(double q) const;
    // False when the segment, widened by reach, lies wholly beside the column window.
    bool reachesWindow(const TPMVec3D& a, const TPMVec3D& b, double reach) const;
    template <typename Tool> bool sweepTool(const TPMVec3D& a, const TPMVec3D& b, const Tool& tool);
    template <typename Stamp, typename Sweep>
    void stampAndSweep(const TPMPntsLine& path, double reach, Stamp stamp, Sweep sweep);
    void collectIndex(int index);
    // One slice of the profile: nodes along the slice are m_z[i][j] with the varying index
    // running over [0, count). Returns false on interference (check mode stops at once).
    // Records first..last of the profile are evaluated; the vector holds the records from
    // index base on, n records in all.
    bool cutSlice(const std::vector<ProfilePoint>& profile, int base, int first, int last, int n, double r, double rho2,
                  bool alongJ, int fixedIndex);

    double m_ballRadius = 0.0;
    double m_profileRadius = 0.0;
    TPMPntsLine m_collectedPoints;
    TPMIntArray m_collectedIndices;
    int m_mode = kModeCut;
    TPMIntArray m_ids;
    int m_currentKey = 0;
    bool m_marking = false;
    // Cached byte of the current key's id; negative when nothing is marked.
    int m_markByte = -1;
    int m_colLo = 0;
    int m_colHi = INT_MAX;
    bool m_windowed = false;
    double m_windowLoX = -std::numeric_limits<double>::infinity();
    double m_windowHiX = std::numeric_limits<double>::infinity();
};
