// One group of a CL path's elements: an id, a kind and the element indices in path order.
#pragma once

#include <cstdint>

#include "math/TPMIntArray.h"

class TPMCLPathGroupInfo {
public:
    TPMCLPathGroupInfo() = default;
    TPMCLPathGroupInfo(const TPMCLPathGroupInfo& other) = default;
    TPMCLPathGroupInfo& operator=(const TPMCLPathGroupInfo& other) = default;

    std::int32_t GetGroupID() const { return m_groupId; }
    void SetGroupID(const std::int32_t& id) { m_groupId = id; }
    std::int32_t GetKind() const { return m_kind; }
    void SetKind(const std::int32_t& kind) { m_kind = kind; }
    TPMIntArray& GetIndexGroup() { return m_indices; }
    const TPMIntArray& GetIndexGroup() const { return m_indices; }
    /// First / last element index (the list must not be empty).
    std::int32_t GetFirstIndex() const { return m_indices.GetFirst(); }
    std::int32_t GetLastIndex() const { return m_indices.GetLast(); }
    void ClearIndexGroup() { m_indices.Clear(); }
    /// Group id 0 and no index; the kind stays.
    void Clear();
    void Copy(const TPMCLPathGroupInfo& other) { *this = other; }

private:
    std::int32_t m_groupId = 0;
    std::int32_t m_kind = 0;
    TPMIntArray m_indices;
};
