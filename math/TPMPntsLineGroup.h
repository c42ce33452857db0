// The polylines one operation produces: pieces cut at a height or by an outline, box edges,
// profile curves.
#pragma once

#include "math/TPMPntsLine.h"

#include <vector>

/// Holds its polylines by value; copying copies every polyline.
class TPMPntsLineGroup {
public:
    /// Empty, with room for 100 polylines.
    TPMPntsLineGroup();
    TPMPntsLineGroup(const TPMPntsLineGroup&) = default;
    TPMPntsLineGroup(TPMPntsLineGroup&&) noexcept = default;
    TPMPntsLineGroup& operator=(const TPMPntsLineGroup&) = default;
    TPMPntsLineGroup& operator=(TPMPntsLineGroup&&) noexcept = default;
    ~TPMPntsLineGroup() = default;

    TPMPntsLine& GetElm(int i) { return lines_[static_cast<std::size_t>(i)]; }
    const TPMPntsLine& GetElm(int i) const { return lines_[static_cast<std::size_t>(i)]; }
    TPMPntsLine& operator[](int i) { return GetElm(i); }
    const TPMPntsLine& operator[](int i) const { return GetElm(i); }
    int GetElmNumber() const { return static_cast<int>(lines_.size()); }
    int GetSize() const { return GetElmNumber(); }
    bool IsEmpty() const { return lines_.empty(); }
    /// Copies of the first / last polyline (group not empty).
    TPMPntsLine GetFirstElm() const { return lines_.front(); }
    TPMPntsLine GetLastElm() const { return lines_.back(); }

    void AddElm(const TPMPntsLine& line) { lines_.push_back(line); }
    /// Removes the last polyline; nothing on an empty group.
    void EraseLast();
    void Copy(const TPMPntsLineGroup& group);
    void Clear() { lines_.clear(); }
    /// Reverses the order of the polylines and the point order inside each.
    void Reverse();

private:
    std::vector<TPMPntsLine> lines_;
};
