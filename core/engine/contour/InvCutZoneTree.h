// The cut zones of one area as a tree: a zone of a level hangs under the zone one level up
// that holds it, so it is cut only after that one. Traced depth first or level by level.
#pragma once

#include "core/engine/IofHoPolyline.h"
#include "core/engine/contour/ContourRecords.h"

#include <functional>
#include <memory>
#include <vector>

/// One cut zone: its outline and islands as polylines at the zone's height.
class InvCutZone {
public:
    InvCutZone();
    virtual ~InvCutZone() = default;

    /// Serial number, counted over the process; reported as the zone number.
    int m_nNumber = 0;
    double m_z = 0;
    IofHoPolyline m_outer{0.0, 0};
    std::vector<IofHoPolyline> m_islands;
    const contour::ZoneRegion* m_pRegion = nullptr; // not owned
};

class InvCutZoneTree {
public:
    /// The per-zone step of a trace: 0 when the zone's path was written.
    using ZoneStep = std::function<int(InvCutZoneTree& node, bool notFirst)>;

    virtual ~InvCutZoneTree() = default;

    /// Makes the node's zone from the region at the level's height: NumberZone, then OutlineZone.
    void SetZone(const contour::ZoneRegion& region, int level, double z, int flag);
    /// The node's zone with its number (zones are numbered in the order this is called), level,
    /// height and region, its outlines not yet made.
    void NumberZone(const contour::ZoneRegion& region, int level, double z, int flag);
    /// Makes the outline and islands of the zone NumberZone gave the node from its region. Reads
    /// the region and changes this node only, so that many nodes' outlines may be made at once.
    void OutlineZone();
    /// Hangs the node under the zone one level up that holds it (the root takes level 0).
    /// False, and the node stays with the caller, when no such zone holds it.
    bool Insert(std::unique_ptr<InvCutZoneTree>& node);
    /// The zone Insert would hang the node under, null for none, with `contains(zone)` giving
    /// whether a zone one level up holds the node (Contains, perhaps worked out ahead).
    InvCutZoneTree* InsertionParent(const InvCutZoneTree& node,
                                    const std::function<bool(const InvCutZoneTree& zone)>& contains);
    /// Hangs the node under `parent`, after the children it has.
    static void Hang(std::unique_ptr<InvCutZoneTree>& node, InvCutZoneTree& parent);
    /// Hangs the node under the zone one level up that holds the most points of its outline
    /// (inside or within 0.5 of that zone's outline), for a node that Insert could not place:
    /// a lower zone lies within the one above it, and only the contours' own noise, a corner
    /// cut a little differently from one level to the next, keeps it from the strict test.
    /// False, and the node stays with the caller, when no zone one level up holds any point.
    bool InsertUnderLargestShare(std::unique_ptr<InvCutZoneTree>& node);
    /// True for the root; else whether the other zone's outline lies inside this zone's outline
    /// or within 0.5 of it.
    bool Contains(const InvCutZoneTree& other) const;
    /// Core zones before cavity zones among the children, all the way down.
    void SortChildren();
    /// Traces level 0, 1, ... until a level fails, `total` zones were traced or no level is
    /// left. A failing zone lets the rest of its level be traced, and nothing below. True when
    /// no zone failed; `failedLevel` (when given) gets the failing level or -10.
    bool TraceByLevels(const ZoneStep& step, int total, bool notFirst, int* failedLevel = nullptr);
    /// Traces this node's zone, then the children in order; false at the first failure.
    bool TraceDepthFirst(const ZoneStep& step, bool notFirst);

    int ChildCount() const { return static_cast<int>(m_children.size()); }
    InvCutZoneTree* Child(int i) const { return m_children[static_cast<std::size_t>(i)].get(); }

    InvCutZoneTree* m_pParent = nullptr;
    int m_nLevel = -1;
    int m_nFlag = 0;
    std::unique_ptr<InvCutZone> m_pZone;

private:
    struct TraceState {
        int failedLevel = -10;
        int traced = 0;
    };
    bool TraceLevel(const ZoneStep& step, int level, bool notFirst, TraceState& state);
    /// The zone of this subtree at `level` that holds the most points of `outline`, and how many.
    void LargestShare(const IofHoPolyline& outline, int level, InvCutZoneTree*& best, int& most);
    /// Deepest level in this subtree.
    int DeepestLevel() const;

    std::vector<std::unique_ptr<InvCutZoneTree>> m_children;
};
