// A polyline with the identifiers by which path pieces are grouped and ordered.
#pragma once

#include "math/TPMIntArray.h"
#include "math/TPMPntsLine.h"

#include <cstdint>

class TPMIDPntsLine : public TPMPntsLine {
public:
    TPMIDPntsLine() = default;
    TPMIDPntsLine(const TPMIDPntsLine&) = default;
    TPMIDPntsLine(TPMIDPntsLine&&) noexcept = default;
    TPMIDPntsLine& operator=(const TPMIDPntsLine&) = default;
    TPMIDPntsLine& operator=(TPMIDPntsLine&&) noexcept = default;
    ~TPMIDPntsLine() override = default;

    void SetGroupID(std::int32_t id) { groupId_ = id; }
    std::int32_t GetGroupID() const { return groupId_; }
    /// Index of the element within its CL path.
    void SetCLIndex(std::int32_t index) { clIndex_ = index; }
    std::int32_t GetCLIndex() const { return clIndex_; }
    void SetSubGroupID(std::int32_t id) { subGroupId_ = id; }
    std::int32_t GetSubGroupID() const { return subGroupId_; }
    TPMIntArray& GetPriority() { return priority_; }
    const TPMIntArray& GetPriority() const { return priority_; }

    /// Replace the points only.
    void SetPolyLine(const TPMPntsLine& line) { TPMPntsLine::Copy(line); }
    void SetPointsLine(const TPMPntsLine& line) { TPMPntsLine::Copy(line); }
    /// Copies the three ids and the priority list, not the points.
    void CopyParam(const TPMIDPntsLine& other);
    /// Points and parameters.
    void Copy(const TPMIDPntsLine& other) { *this = other; }
    using TPMPntsLine::Copy;
    /// Removes the points, sets the ids to 0 and empties the priority list.
    void Clear();

private:
    std::int32_t groupId_ = 0;
    std::int32_t clIndex_ = 0;
    std::int32_t subGroupId_ = 0;
    TPMIntArray priority_;
};
