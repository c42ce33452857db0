// Groups of a CL path's elements (by segment or by group id) and their reordering: steep wall
// groups from the top down first, then the rest stack by stack with short moves between them.
#pragma once

#include <cstdint>
#include <vector>

#include "math/TPMCLPathGroupInfo.h"
#include "math/TPMVec3D.h"

class TPMCLPath;
class TPMCLPathElm;

class TPMCLPathGroupManeger {
public:
    /// No group; remembers the path (not owned).
    explicit TPMCLPathGroupManeger(TPMCLPath* path = nullptr) : m_path(path) { }
    TPMCLPathGroupManeger(const TPMCLPathGroupManeger&) = default;
    TPMCLPathGroupManeger& operator=(const TPMCLPathGroupManeger&) = default;

    /// One group per distinct segment id, in order of first appearance.
    void SetupSegmentInfo();
    /// One group per distinct element group id, in order of first appearance.
    void SetUpGroupInfo();
    /// Appends the index to the first group with that id, or a new group.
    void AddGroupIndex(const std::int32_t& id, const std::int32_t& elmIndex);
    void AddPathGroupInfo(const TPMCLPathGroupInfo& group) { m_groups.push_back(group); }

    int GetGroupSize() const { return static_cast<int>(m_groups.size()); }
    TPMCLPathGroupInfo& GetGroupInfo(const int& g) { return m_groups[static_cast<std::size_t>(g)]; }
    int GetGroupCLElmNumber(const int& g) const;
    std::int32_t GetCLElmIndex(const int& g, const int& k) const;
    TPMCLPathElm* GetGroupElm(const int& g, const int& k) const;
    TPMCLPathElm* GetGroupFirstElm(const int& g) const;
    TPMCLPathElm* GetGroupLastElm(const int& g) const;
    /// Largest group id; 0 without groups.
    std::int32_t GetMaxGroupIDNumber() const;
    /// Group and list position of an element, by the element's group id.
    bool GetGroupIndex(const int& elmIndex, int& group, int& position) const;
    bool IsExistElm(const int& elmIndex) const;
    /// Higher z of the first and last point of the group's first element.
    double GetGroupStartElmZ(const int& g) const;
    /// Squared distances from p to the group's start plus from p to its end.
    double GetConectLength2(const TPMVec3D& p, const int& g) const;
    double GetConectLength(const TPMVec3D& p, const int& g) const;
    /// Reorders the groups (walls from the top down first when asked). Always true.
    bool ChangeGroupOrder(bool wall, double wallAngleDeg);
    /// Rewrites the path in group order; each element's group id becomes its group's position.
    void UpDateCLPath();
    void PopBack();
    void ClearGroupInfo();
    void Clear();
    void Copy(const TPMCLPathGroupManeger& other, TPMCLPath* path);

private:
    using List = std::vector<TPMCLPathGroupInfo>;

    bool HavingCheckWallElm(const TPMCLPathGroupInfo& group, double angleDeg, double minLength) const;
    bool CheckGroupInWidth(const TPMCLPathGroupInfo& group, const TPMVec3D& p, double width2) const;
    int GetNearestIndex(const TPMVec3D& p, const List& list) const;
    void SortHeightOrder(List& list) const;
    void SortNearOrder(const TPMVec3D& p, List& list) const;
    void ChangeGroupOrderStackNumber(List& list, double width, int mode, const TPMVec3D& start) const;
    TPMVec3D StartOf(const TPMCLPathGroupInfo& group) const;
    TPMVec3D EndOf(const TPMCLPathGroupInfo& group) const;
    double StartZ(const TPMCLPathGroupInfo& group) const;
    double Length2(const TPMVec3D& p, const TPMCLPathGroupInfo& group) const;

    List m_groups;
    TPMCLPath* m_path = nullptr;
};
