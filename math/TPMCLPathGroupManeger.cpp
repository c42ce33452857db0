// Grouping and reordering of a CL path's elements.
#include "math/TPMCLPathGroupManeger.h"

#include <algorithm>
#include <cmath>

#include "math/TPMCLPath.h"

namespace {
// Sorts a path's elements into groups of indices, reorders the groups and writes the path back in
// that order. A setup method fills the groups, `ChangeGroupOrder` permutes them without touching
// the path, and `UpDateCLPath` then rebuilds the path from them. The groups hold positions in the
// path, not elements, so they fit only while the path keeps its element order. The rebuild does
// not renumber them, so they must be set up again before further use.
constexpr double kPi = 3.141592653589793;
constexpr double kWallTol = 0.001;
} // namespace

// The search is linear and the first group with the id wins. Ids 5, 2, 5 for elements 0, 1, 2 give
// group 5 with indices 0 and 2, then group 2 with index 1.
void TPMCLPathGroupManeger::AddGroupIndex(const std::int32_t& id, const std::int32_t& elmIndex)
{
    for (TPMCLPathGroupInfo& g : m_groups) {
        if (g.GetGroupID() == id) {
            g.GetIndexGroup().Add(elmIndex);
            return;
        }
    }
    TPMCLPathGroupInfo g;
    g.SetGroupID(id);
    g.GetIndexGroup().Add(elmIndex);
    m_groups.push_back(g);
}

void TPMCLPathGroupManeger::SetupSegmentInfo()
{
    ClearGroupInfo();
    if (m_path == nullptr)
        return;
    for (int k = 0; k < m_path->GetSize(); ++k)
        AddGroupIndex(m_path->GetElm(k).GetSegmentID(), k);
}

void TPMCLPathGroupManeger::SetUpGroupInfo()
{
    ClearGroupInfo();
    if (m_path == nullptr)
        return;
    for (int k = 0; k < m_path->GetSize(); ++k)
        AddGroupIndex(m_path->GetElm(k).GetGroupID(), k);
}

int TPMCLPathGroupManeger::GetGroupCLElmNumber(const int& g) const
{
    return m_groups[static_cast<std::size_t>(g)].GetIndexGroup().GetSize();
}

std::int32_t TPMCLPathGroupManeger::GetCLElmIndex(const int& g, const int& k) const
{
    return m_groups[static_cast<std::size_t>(g)].GetIndexGroup()[k];
}

// The pointer leads into the path itself, so it must not be kept across `UpDateCLPath`, which
// clears and refills the path.
TPMCLPathElm* TPMCLPathGroupManeger::GetGroupElm(const int& g, const int& k) const
{
    return &m_path->GetElm(GetCLElmIndex(g, k));
}

TPMCLPathElm* TPMCLPathGroupManeger::GetGroupFirstElm(const int& g) const
{
    return &m_path->GetElm(m_groups[static_cast<std::size_t>(g)].GetFirstIndex());
}

TPMCLPathElm* TPMCLPathGroupManeger::GetGroupLastElm(const int& g) const
{
    return &m_path->GetElm(m_groups[static_cast<std::size_t>(g)].GetLastIndex());
}

std::int32_t TPMCLPathGroupManeger::GetMaxGroupIDNumber() const
{
    if (m_groups.empty())
        return 0;
    // Starting from a real id rather than 0 keeps the result right when all ids are negative: -5
    // and -2 give -2.
    std::int32_t best = m_groups.front().GetGroupID();
    for (const TPMCLPathGroupInfo& g : m_groups)
        best = std::max(best, g.GetGroupID());
    return best;
}

// Matches by the element's group id, so it suits groups made by `SetUpGroupInfo`, not those keyed
// by segment id. Only the first group with that id is searched, and the outputs stay untouched on
// false.
bool TPMCLPathGroupManeger::GetGroupIndex(const int& elmIndex, int& group, int& position) const
{
    const std::int32_t id = m_path->GetElm(elmIndex).GetGroupID();
    for (int g = 0; g < GetGroupSize(); ++g) {
        if (m_groups[static_cast<std::size_t>(g)].GetGroupID() != id)
            continue;
        const int pos = m_groups[static_cast<std::size_t>(g)].GetIndexGroup().GetKeyIndex(elmIndex);
        if (pos < 0)
            return false;
        group = g;
        position = pos;
        return true;
    }
    return false;
}

bool TPMCLPathGroupManeger::IsExistElm(const int& elmIndex) const
{
    int g = 0, k = 0;
    return GetGroupIndex(elmIndex, g, k);
}

TPMVec3D TPMCLPathGroupManeger::StartOf(const TPMCLPathGroupInfo& group) const
{
    return m_path->GetElm(group.GetFirstIndex()).GetFirst();
}

TPMVec3D TPMCLPathGroupManeger::EndOf(const TPMCLPathGroupInfo& group) const
{
    return m_path->GetElm(group.GetLastIndex()).GetLast();
}

double TPMCLPathGroupManeger::StartZ(const TPMCLPathGroupInfo& group) const
{
    const TPMCLPathElm& e = m_path->GetElm(group.GetFirstIndex());
    return std::max(e.GetFirst().z, e.GetLast().z);
}

// Counting both ends favours groups that lie close as a whole: one that starts at p and ends 10
// away scores 100, one with both ends 6 away scores 72 and is taken as nearer.
double TPMCLPathGroupManeger::Length2(const TPMVec3D& p, const TPMCLPathGroupInfo& group) const
{
    return p.Dist2To(StartOf(group)) + p.Dist2To(EndOf(group));
}

double TPMCLPathGroupManeger::GetGroupStartElmZ(const int& g) const
{
    return StartZ(m_groups[static_cast<std::size_t>(g)]);
}

double TPMCLPathGroupManeger::GetConectLength2(const TPMVec3D& p, const int& g) const
{
    return Length2(p, m_groups[static_cast<std::size_t>(g)]);
}

// This is the root of the summed squares, not the sum of two distances: ends 3 and 4 away give 5,
// not 7.
double TPMCLPathGroupManeger::GetConectLength(const TPMVec3D& p, const int& g) const
{
    return std::sqrt(GetConectLength2(p, g));
}

// One matching element is enough to make the whole group a wall. Code 552 is classed as connection
// here, so such elements are not tested.
bool TPMCLPathGroupManeger::HavingCheckWallElm(const TPMCLPathGroupInfo& group, double angleDeg, double minLength) const
{
    const TPMIntArray& idx = group.GetIndexGroup();
    for (int k = 0; k < idx.GetSize(); ++k) {
        const TPMCLPathElm& e = m_path->GetElm(idx[k]);
        if (e.GetClMode() == PmCLCuttingMode::Cutting && e.JudgeWallElm(angleDeg / 180.0 * kPi, minLength, kWallTol))
            return true;
    }
    return false;
}

// Height is ignored, which lets groups stacked above each other count as close. Only the two end
// points are tested, and a point exactly on the limit is inside.
bool TPMCLPathGroupManeger::CheckGroupInWidth(const TPMCLPathGroupInfo& group, const TPMVec3D& p, double width2) const
{
    auto within = [&](const TPMVec3D& q) {
        const double dx = q.x - p.x, dy = q.y - p.y;
        return dx * dx + dy * dy <= width2;
    };
    return within(StartOf(group)) && within(EndOf(group));
}

int TPMCLPathGroupManeger::GetNearestIndex(const TPMVec3D& p, const List& list) const
{
    int best = 0;
    double bestLength = 0.0;
    for (int k = 0; k < static_cast<int>(list.size()); ++k) {
        const double l = Length2(p, list[static_cast<std::size_t>(k)]);
        // The strict comparison keeps the earliest of equally near groups. An empty list would
        // give 0, so callers check for that first.
        if (k == 0 || l < bestLength) {
            best = k;
            bestLength = l;
        }
    }
    return best;
}

void TPMCLPathGroupManeger::SortHeightOrder(List& list) const
{
    List sorted;
    while (!list.empty()) {
        std::size_t best = 0;
        // Strictly greater keeps groups of equal height in their incoming order: heights 5, 9, 5
        // become 9, then the two fives as they came.
        for (std::size_t k = 1; k < list.size(); ++k)
            if (StartZ(list[k]) > StartZ(list[best]))
                best = k;
        sorted.push_back(list[best]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(best));
    }
    list.swap(sorted);
}

void TPMCLPathGroupManeger::SortNearOrder(const TPMVec3D& p, List& list) const
{
    List sorted;
    TPMVec3D from = p;
    while (!list.empty()) {
        const auto best = static_cast<std::size_t>(GetNearestIndex(from, list));
        sorted.push_back(list[best]);
        // The next search starts where this group ends. The end must be read before the erase,
        // which removes the entry.
        from = EndOf(list[best]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(best));
    }
    list.swap(sorted);
}

// Greedy ordering: after the first group, each round takes every group whose two ends lie within
// `width` of the last end, sorts that batch and appends it. Mode 1 goes by height and does not
// read `start`; other modes go by nearness.
void TPMCLPathGroupManeger::ChangeGroupOrderStackNumber(List& list, double width, int mode, const TPMVec3D& start) const
{
    if (list.empty())
        return;
    List ordered;
    std::size_t first = 0;
    if (mode == 1) {
        for (std::size_t k = 1; k < list.size(); ++k)
            if (StartZ(list[k]) > StartZ(list[first]))
                first = k;
    } else {
        first = static_cast<std::size_t>(GetNearestIndex(start, list));
    }
    ordered.push_back(list[first]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(first));
    const double width2 = width * width;
    while (!list.empty()) {
        const TPMVec3D ref = EndOf(ordered.back());
        List candidates, rest;
        for (const TPMCLPathGroupInfo& g : list)
            (CheckGroupInWidth(g, ref, width2) ? candidates : rest).push_back(g);
        // With nothing in reach, the nearest group is taken at any distance. Without this the list
        // would not shrink and the loop would not end.
        if (candidates.empty()) {
            const auto best = static_cast<std::size_t>(GetNearestIndex(ref, list));
            ordered.push_back(list[best]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(best));
            continue;
        }
        if (mode == 1)
            SortHeightOrder(candidates);
        else
            SortNearOrder(ref, candidates);
        ordered.insert(ordered.end(), candidates.begin(), candidates.end());
        list.swap(rest);
    }
    list.swap(ordered);
}

bool TPMCLPathGroupManeger::ChangeGroupOrder(bool wall, double wallAngleDeg)
{
    if (m_groups.empty() || m_path == nullptr)
        return true;
    // The end of the group that is first before reordering serves as the starting point, unless
    // walls are found; then the end of the last wall replaces it.
    TPMVec3D start = EndOf(m_groups.front());
    const double toolDia = m_path->GetToolDia();
    List walls, others;
    for (const TPMCLPathGroupInfo& g : m_groups) {
        const bool isWall = wall && HavingCheckWallElm(g, wallAngleDeg, toolDia / 2.0);
        (isWall ? walls : others).push_back(g);
    }
    List order;
    if (!walls.empty()) {
        // The lower limits keep the reach usable for small tools: diameter 10 gives 10 for walls
        // and 200 for the rest, diameter 0.3 gives 1 and 10.
        ChangeGroupOrderStackNumber(walls, std::max(toolDia, 1.0), 1, TPMVec3D(0, 0, 1000));
        start = EndOf(walls.back());
        order = walls;
    }
    ChangeGroupOrderStackNumber(others, std::max(20.0 * toolDia, 10.0), 0, start);
    order.insert(order.end(), others.begin(), others.end());
    m_groups = order;
    return true;
}

// With groups [2] and [0, 1] the path becomes elements 2, 0, 1 with group ids 0, 1, 1. An element
// that is in no group is dropped from the path.
void TPMCLPathGroupManeger::UpDateCLPath()
{
    if (m_path == nullptr)
        return;
    // Built aside because the indices refer to the old order, which must stay intact until the
    // last element is read.
    TPMCLPath rebuilt;
    rebuilt.CopyParam(*m_path);
    for (int g = 0; g < GetGroupSize(); ++g) {
        const TPMIntArray& idx = m_groups[static_cast<std::size_t>(g)].GetIndexGroup();
        for (int k = 0; k < idx.GetSize(); ++k) {
            TPMCLPathElm& e = m_path->GetElm(idx[k]);
            // Set before the element is added, so that the rebuilt path receives the new id.
            e.SetGroupID(g);
            rebuilt.AddElm(e);
        }
    }
    m_path->Clear();
    m_path->Copy(rebuilt);
}

void TPMCLPathGroupManeger::PopBack()
{
    if (m_groups.empty())
        return;
    m_groups.back().Clear();
    m_groups.pop_back();
}

void TPMCLPathGroupManeger::ClearGroupInfo()
{
    for (TPMCLPathGroupInfo& g : m_groups)
        g.Clear();
    m_groups.clear();
}

void TPMCLPathGroupManeger::Clear()
{
    ClearGroupInfo();
    m_path = nullptr;
}

void TPMCLPathGroupManeger::Copy(const TPMCLPathGroupManeger& other, TPMCLPath* path)
{
    // Copying onto itself may only change the path; going on would clear the groups before they
    // are read.
    if (&other == this) {
        if (path != nullptr)
            m_path = path;
        return;
    }
    ClearGroupInfo();
    // A null `path` keeps the current one, so the copied indices then have to fit that path.
    if (path != nullptr)
        m_path = path;
    m_groups.insert(m_groups.end(), other.m_groups.begin(), other.m_groups.end());
}
