// Level contours linked into nesting trees: a counter-clockwise contour (around free space)
// hangs under the contour one level up that encloses it, a clockwise one (around material)
// under the contour one level down. Tuning thins every contour and clips it to its parent, so
// that the free space of a level never reaches beyond the free space of the level above.
// Also the polyline helpers this needs: thinning, winding angles and enclosure tests.
#pragma once

#include "core/engine/IofPoint.h"

#include <list>
#include <memory>
#include <utility>
#include <vector>

class IofHoPolyline;

/// Drops points while the polyline stays within `distance` and `angleDeg` of the points kept.
/// 0; -1 for a distance of 1e-10 or less. Four points or fewer are left alone; an angle of
/// 1e-10 degrees or less is taken as 5.
int ThinContPolyline(IofHoPolyline* poly, double distance, double angleDeg);
/// Foot of p on the infinite line through a and b, its parameter and distance. 0; -1 when a
/// and b (nearly) coincide.
int ProjectPntOnLine(const IofPoint2d& a, const IofPoint2d& b, const IofPoint2d& p, IofPoint2d& foot, double& t,
                     double& distance);
/// Sum of (x1 - x0)(y0 + y1) / 2 over the segments: negative when counter-clockwise; 0 with
/// fewer than 4 points.
double GetPolylineAreaIntegral(const IofHoPolyline& poly);
/// Signed angle from u to v in (-pi, pi]; 0 when either is a zero vector.
double GetSignedVecAngle(const IofPoint2d& u, const IofPoint2d& v);
/// Winding angle of the polyline about p (about +-2 pi inside a closed polyline, 0 outside).
/// When p lies within `distance` of the polyline, `on` is set and the walk stops early.
double GetPolylineWinding(const IofHoPolyline& poly, const IofPoint2d& p, double distance, bool& on);
/// True when every point of `inner` but the last lies inside `outer` or within `distance` of it.
bool PolylineInside(const IofHoPolyline& outer, const IofHoPolyline& inner, double distance);
/// True when every point of `inner` lies inside `outer`, or within 0.5 of its outline.
bool PolylineInsideOrNear(const IofHoPolyline& outer, const IofHoPolyline& inner);
/// How many points of `inner` lie inside `outer`, or within 0.5 of its outline.
int PointsInsideOrNear(const IofHoPolyline& outer, const IofHoPolyline& inner);
/// Replaces the points of `contour` by the outline of its common part with `parent`,
/// resampled at `spacing`. Where that part falls into several loops, `contour` takes the first
/// and the others go to `others` (when given) as new polylines at its height, in its
/// orientation. Left unchanged when the clip fails or changes the element count below half or
/// above one and a half times its own. Returns 0.
int MergeWithParentPolyline(IofHoPolyline& contour, const IofHoPolyline& parent, double spacing,
                            std::vector<std::unique_ptr<IofHoPolyline>>* others = nullptr);

class InvContourElement {
public:
    virtual ~InvContourElement() = default;
    /// Stores level, height and polyline; the orientation from the polyline's area integral.
    void Set(int level, double z, IofHoPolyline* poly);

    int m_nLevel = -1;
    /// 1 counter-clockwise, 0 clockwise, -1 unset.
    int m_nCounterClockwise = -1;
    double m_z = 0;
    IofHoPolyline* m_pPolyline = nullptr; // not owned; null for a root
};

class InvContourTree : public InvContourElement {
public:
    /// Depth-first search for the first node of the level one off the new node's (up in mode 1,
    /// down in mode 0) whose box, widened by 1.0, holds the new contour's box; a node of that
    /// level without polyline is taken at once. The result goes to `found`.
    void FindParent(const InvContourTree& node, int mode, InvContourTree*& found);
    /// Takes the child and becomes its parent; returns the child count.
    int AddChild(std::unique_ptr<InvContourTree> child);
    /// Thins this node's polyline and clips it to the one of `parents` (the parent's outline
    /// and the pieces it was cut into) that holds it, then tunes the children. Pieces this
    /// node's polyline is cut into go to `pieces` with its level. On the calling thread: the
    /// plain walk that InvContourMap::Tune shares out.
    void Tune(const std::vector<IofHoPolyline*>& parents, double distance,
              std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>>& pieces);
    /// This node's own part of Tune: ThinNode, then ClipNode.
    void TuneNode(const std::vector<IofHoPolyline*>& parents, double distance, std::vector<IofHoPolyline*>& own,
                  std::vector<std::unique_ptr<IofHoPolyline>>& pieces);
    /// Thins this node's polyline. Reads and changes this node's polyline only, so that every
    /// node may be thinned at once.
    void ThinNode(double distance);
    /// Clips this node's (thinned) polyline to the one of `parents` that holds it: the pieces
    /// it is cut into go to `pieces`, and its outlines, for its children, to `own`. Changes
    /// this node's polyline only, so that nodes whose parents are clipped may be clipped at
    /// once. True when the clip left the polyline's points as they were and cut off no piece
    /// (also for no parent, or no polyline).
    bool ClipNode(const std::vector<IofHoPolyline*>& parents, std::vector<IofHoPolyline*>& own,
                  std::vector<std::unique_ptr<IofHoPolyline>>& pieces);

    int ChildCount() const { return static_cast<int>(m_children.size()); }
    InvContourTree* Child(int i) const { return m_children[static_cast<std::size_t>(i)].get(); }

    InvContourTree* m_pParent = nullptr;

private:
    std::vector<std::unique_ptr<InvContourTree>> m_children;
};

/// One level's contours, for InvContourMap::AddLevels.
struct InvContourLevel {
    int level = 0;
    double z = 0;
    const std::list<IofHoPolyline*>* contours = nullptr;
};

class InvContourMap {
public:
    InvContourMap();
    /// The level's counter-clockwise contours, each under the enclosing contour one level up.
    void AddDescending(int level, double z, const std::list<IofHoPolyline*>& contours);
    /// The level's clockwise contours, each under the enclosing contour one level down.
    void AddAscending(int level, double z, const std::list<IofHoPolyline*>& contours);
    /// AddDescending for each of `levels` in their order, then AddAscending for each in the
    /// reverse order: the same trees, with the containment tests of every level made at once on
    /// all cores first.
    void AddLevels(const std::vector<InvContourLevel>& levels);
    /// Tunes the clockwise tree and the counter-clockwise tree on all cores (trees of short
    /// polylines walked at once, one beside the other), as InvContourTree::Tune from each root
    /// would. A contour that clipping cuts in pieces keeps the first; the others are handed back
    /// with their levels, for the level's contour list.
    [[nodiscard]] std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>> Tune(double distance);

    InvContourTree& CounterClockwiseRoot() { return m_ccw; }
    InvContourTree& ClockwiseRoot() { return m_cw; }

private:
    void Add(InvContourTree& root, int mode, int level, double z, const std::list<IofHoPolyline*>& contours);

    InvContourTree m_ccw;
    InvContourTree m_cw;
};
