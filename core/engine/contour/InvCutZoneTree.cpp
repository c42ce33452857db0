// The cut-zone tree of one area.
#include "core/engine/contour/InvCutZoneTree.h"

#include "core/engine/IofTolerances.h"
#include "core/engine/contour/InvContourMap.h"

#include <algorithm>
#include <atomic>

namespace {

// Atomic, so that zones built on several threads at once still get distinct numbers. The numbers
// follow the order of construction, starting at 0.
std::atomic<int> g_zoneSerial{0};

void FillPolyline(IofHoPolyline& poly, const contour::ZonePolygon& polygon, double z)
{
    std::vector<IofPoint2d> points;
    points.reserve(polygon.points.size());
    // Bounded by both counts: with a pointCount of 5 and 8 stored points, 5 are copied; with a
    // pointCount of 8 and 5 stored, also 5.
    for (int i = 0; i < polygon.pointCount && i < static_cast<int>(polygon.points.size()); ++i)
        points.push_back(
            {polygon.points[static_cast<std::size_t>(i)].x, polygon.points[static_cast<std::size_t>(i)].y});
    poly.SetZ(z);
    poly.AddPoints(points.data(), static_cast<int>(points.size()), false, ioftol::kPolylinePointMm);
    poly.SetBox();
}

// A node lacking a zone, region or outer polygon counts as class 0, so sorting never dereferences
// null.
int ZoneClass(const InvCutZoneTree& node)
{
    const InvCutZone* zone = node.m_pZone.get();
    if (!zone || !zone->m_pRegion || !zone->m_pRegion->outerPolygon)
        return 0;
    return zone->m_pRegion->outerPolygon->zoneClass;
}

} // namespace

InvCutZone::InvCutZone() : m_nNumber(g_zoneSerial++) { }

void InvCutZoneTree::SetZone(const contour::ZoneRegion& region, int level, double z, int flag)
{
    NumberZone(region, level, z, flag);
    OutlineZone();
}

// Keeps only a pointer to the region, which must therefore outlive the zone. A repeated call
// replaces the zone and uses up another number.
void InvCutZoneTree::NumberZone(const contour::ZoneRegion& region, int level, double z, int flag)
{
    m_nFlag = flag;
    m_pZone = std::make_unique<InvCutZone>();
    m_pZone->m_z = z;
    m_pZone->m_pRegion = &region;
    m_nLevel = level;
}

// Call once per NumberZone: islands are appended, so a second call would list them twice.
void InvCutZoneTree::OutlineZone()
{
    if (!m_pZone || !m_pZone->m_pRegion)
        return;
    const contour::ZoneRegion& region = *m_pZone->m_pRegion;
    const double z = m_pZone->m_z;
    if (region.outerPolygon)
        FillPolyline(m_pZone->m_outer, *region.outerPolygon, z);
    // Null islands are skipped, so an index into m_islands need not match the one into
    // region.islands.
    for (const auto& island : region.islands) {
        if (!island)
            continue;
        m_pZone->m_islands.emplace_back(z, 0);
        FillPolyline(m_pZone->m_islands.back(), *island, z);
    }
}

bool InvCutZoneTree::Contains(const InvCutZoneTree& other) const
{
    if (!m_pZone)
        return true;
    if (!other.m_pZone)
        return false;
    return PolylineInsideOrNear(m_pZone->m_outer, other.m_pZone->m_outer);
}

// The lambda refers to the caller's pointer, which is still set during the search; only Hang
// empties it.
bool InvCutZoneTree::Insert(std::unique_ptr<InvCutZoneTree>& node)
{
    InvCutZoneTree* parent =
        InsertionParent(*node, [&node](const InvCutZoneTree& zone) { return zone.Contains(*node); });
    if (!parent)
        return false;
    Hang(node, *parent);
    return true;
}

InvCutZoneTree* InvCutZoneTree::InsertionParent(const InvCutZoneTree& node,
                                                const std::function<bool(const InvCutZoneTree& zone)>& contains)
{
    // The level alone decides where the search stops. From a root at -1, a level 1 node passes the
    // root (-1 + 1 is 0) and is tested against the level 0 zones in child order; the first that
    // holds it wins, even if a later one would too.
    if (node.m_nLevel == m_nLevel + 1)
        return !m_pZone || contains(*this) ? this : nullptr;
    for (auto& child : m_children)
        if (InvCutZoneTree* parent = child->InsertionParent(node, contains))
            return parent;
    return nullptr;
}

void InvCutZoneTree::Hang(std::unique_ptr<InvCutZoneTree>& node, InvCutZoneTree& parent)
{
    // Set before the move, which leaves `node` null.
    node->m_pParent = &parent;
    parent.m_children.push_back(std::move(node));
}

void InvCutZoneTree::LargestShare(const IofHoPolyline& outline, int level, InvCutZoneTree*& best, int& most)
{
    if (m_nLevel == level) {
        const int held = m_pZone ? PointsInsideOrNear(m_pZone->m_outer, outline) : 0;
        // Strictly greater, so a tie keeps the zone found first and a zone holding no point is
        // never chosen: counts of 0, 7 and 7 pick the second.
        if (held > most) {
            most = held;
            best = this;
        }
        return;
    }
    for (auto& child : m_children)
        child->LargestShare(outline, level, best, most);
}

bool InvCutZoneTree::InsertUnderLargestShare(std::unique_ptr<InvCutZoneTree>& node)
{
    // A node one level below this one is refused, because LargestShare could then only arrive at
    // this node itself, which Insert has already tested. From a root at -1, the search serves
    // level 1 and deeper.
    if (!node->m_pZone || node->m_nLevel <= m_nLevel + 1)
        return false;
    InvCutZoneTree* best = nullptr;
    int most = 0;
    LargestShare(node->m_pZone->m_outer, node->m_nLevel - 1, best, most);
    if (best == nullptr)
        return false;
    Hang(node, *best);
    return true;
}

void InvCutZoneTree::SortChildren()
{
    // Stable, so zones of equal class keep the order in which they were hung. Only the owning
    // pointers change places; the nodes stay put and m_pParent remains valid.
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const auto& a, const auto& b) { return ZoneClass(*a) < ZoneClass(*b); });
    for (auto& child : m_children)
        child->SortChildren();
}

int InvCutZoneTree::DeepestLevel() const
{
    int deepest = m_nLevel;
    for (const auto& child : m_children)
        deepest = std::max(deepest, child->DeepestLevel());
    return deepest;
}

bool InvCutZoneTree::TraceByLevels(const ZoneStep& step, int total, bool notFirst, int* failedLevel)
{
    TraceState state;
    const int deepest = DeepestLevel();
    for (int level = 0; level <= deepest && level < 100000; ++level) {
        // The count is compared after a whole level: with a total of 5 and levels of 2 and 3
        // zones, the walk ends after level 1.
        if (!TraceLevel(step, level, notFirst, state) || state.traced == total)
            break;
    }
    if (failedLevel)
        *failedLevel = state.failedLevel;
    return state.failedLevel == -10;
}

bool InvCutZoneTree::TraceLevel(const ZoneStep& step, int level, bool notFirst, TraceState& state)
{
    if (level < m_nLevel)
        return false;
    // Nodes above the wanted level, and those without a zone, only pass the request down. A branch
    // that ends above that level returns true, so it does not stop deeper branches.
    if (!m_pZone || level != m_nLevel) {
        bool ok = true;
        for (auto& child : m_children)
            if (!child->TraceLevel(step, level, notFirst, state))
                ok = false;
        return ok;
    }
    if (step(*this, notFirst) != 0) {
        state.failedLevel = m_nLevel;
        return false;
    }
    ++state.traced;
    return true;
}

bool InvCutZoneTree::TraceDepthFirst(const ZoneStep& step, bool notFirst)
{
    // The node's own step comes before its children's, so a zone is traced only after the one
    // holding it. A failure passes up through every caller, leaving later siblings untraced as
    // well.
    if (m_pZone && step(*this, notFirst) != 0)
        return false;
    for (auto& child : m_children)
        if (!child->TraceDepthFirst(step, notFirst))
            return false;
    return true;
}
