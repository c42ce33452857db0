// A cutter-location path: the parameter record of one machining process followed by its ordered
// CL elements. Read from and written to CL files, built from machine command files, shown,
// simulated and handed to the post-processor.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "math/TPMBox3D.h"
#include "math/TPMCLPathElm.h"
#include "math/TPMCLPathElmSet.h"
#include "math/TPMPathInfo.h"
#include "math/TPMTrsf.h"

class TPMPntsLine;
class TPMZMap;

/// CL path. Copying copies the settings and every element. Element indices are not checked:
/// callers keep them in range.
class TPMCLPath : public TPMPathInfo {
public:
    /// Default settings, no element.
    TPMCLPath() = default;
    TPMCLPath(const TPMCLPath&) = default;
    TPMCLPath(TPMCLPath&&) noexcept = default;
    TPMCLPath& operator=(const TPMCLPath&) = default;
    TPMCLPath& operator=(TPMCLPath&&) noexcept = default;
    ~TPMCLPath();

    TPMCLPathElm& GetElm(const int& i) { return elms_[static_cast<std::size_t>(i)]; }
    const TPMCLPathElm& GetElm(const int& i) const { return elms_[static_cast<std::size_t>(i)]; }
    /// First and last element; the path must not be empty.
    TPMCLPathElm& GetFirst() { return elms_.front(); }
    const TPMCLPathElm& GetFirst() const { return elms_.front(); }
    TPMCLPathElm& GetLast() { return elms_.back(); }
    const TPMCLPathElm& GetLast() const { return elms_.back(); }
    int GetSize() const { return static_cast<int>(elms_.size()); }
    int GetElmNumber() const { return GetSize(); }
    bool IsEmpty() const { return elms_.empty(); }

    /// Makes room for `count` elements in all, so that appending up to there moves none. Fresh
    /// room of many elements is asked to be backed by huge pages, so that filling it takes a
    /// few page faults rather than one per 4 KB; `touch`, when given, is handed the fresh room
    /// (no element is made there yet) to take its pages from the system before the elements
    /// are placed, on threads of its own.
    void ReserveElms(std::size_t count, const std::function<void(void* storage, std::size_t bytes)>& touch = {});
    /// Appends a copy.
    void AddElm(const TPMCLPathElm& elm) { elms_.push_back(elm); }
    /// Appends `elm`, taking its points.
    void AddElm(TPMCLPathElm&& elm) { elms_.push_back(std::move(elm)); }
    /// Appends copies of all elements of another path; nothing for a null or empty path.
    void AddPath(const TPMCLPath* path);
    /// Appends all elements of another path, taking them: `path` is left without elements.
    void TakePath(TPMCLPath& path);
    /// Inserts a copy at position i.
    void InsertBeforeElm(const int& i, const TPMCLPathElm& elm);
    /// Inserts a copy after position i (appends when i is the last index or beyond).
    void InsertAfterElm(const int& i, const TPMCLPathElm& elm);
    /// Removes element i; the later ones move up whole.
    void Erase(const int& i);
    /// Clears and removes the last element; nothing on an empty path.
    void EraseLast();
    /// Exchanges elements i and j.
    void Swap(const int& i, const int& j);
    /// Replaces all elements by the given ones.
    void UpdatePathElem(TPMCLPathElmSet elms);
    /// Hands all elements over and leaves the path without any; the settings stay.
    [[nodiscard]] TPMCLPathElmSet TakeElms();
    /// Removes all elements; the settings stay.
    void ElmClear();
    /// Removes all elements and resets the settings (`TPMPathInfo::Clear`).
    void Clear();
    void CopyParam(const TPMPathInfo& path) { TPMPathInfo::CopyParam(path); }
    /// Replaces settings and elements by those of the other path.
    void Copy(const TPMCLPath& path);
    /// A new heap copy; the caller owns and deletes it.
    TPMCLPath* Clone() const;

    /// Recomputes the bounding box from all elements' points (empty when there are none).
    void SettingMinMax();
    /// As SettingMinMax, the elements' boxes taken in pieces on the threads `parallel` runs
    /// `body(begin, end)` on for the pieces [0, count); the box comes out as SettingMinMax's.
    void
    SettingMinMax(const std::function<void(int count, const std::function<void(int begin, int end)>& body)>& parallel);
    /// True when the path's box lies inside `box` (only in x and y when `xyOnly`).
    bool IsInsideBox(const TPMBox3D& box, bool xyOnly) const;
    /// Transforms the from point and every element's points; circle records and the box stay.
    void Transform(const TPMTrsf& trsf);
    /// Machining time in the time unit of the feeds (minutes for mm/min): each element's length
    /// over its feed, rapid and feed-less elements at the fast feed.
    double GetCuttingTime() const;
    /// True when the path is continuous: every squared gap between the from point, the
    /// consecutive elements and back to the from point is at most `tol`. The path must not be
    /// empty.
    bool IsConect(double tol) const;
    /// Keeps only the cutting elements.
    void EraseUnCuttingPart();
    /// Removes rapid, connection and unclassified elements.
    void EraseConectPart();

    // Linking, trimming and splitting (TPMCLPathLink.cpp). The path must hold an element to link.
    /// Inserts the moves from the from point to the first element, between elements at the from
    /// point's height (or over the map's surface plus `margin`) and back to the from point.
    void OptiConect(const TPMZMap* map, double margin, bool useClearance);
    /// As `OptiConect`, linking at the clearance height; `keepAboveStart` never links below the
    /// from point's height.
    void ClearanceConect(const TPMZMap* map, double margin, bool useClearance, bool keepAboveStart);
    /// Links at the from point's height without a map.
    void SafetyConect();
    /// Splits every element at a closed outline into the pieces inside and outside; `matrix`
    /// (4x4, may be null) is the frame the outline is seen in. Always true.
    bool TrimInOut(const TPMPntsLine& outline, TPMCLPath& inside, TPMCLPath& outside,
                   const double* matrix = nullptr) const;
    /// The inside (keepMode 0) or outside (any other) pieces.
    bool Trim(const TPMPntsLine& outline, TPMCLPath& result, int keepMode, const double* matrix = nullptr) const;
    /// Replaces this path by its inside or outside pieces. Always true.
    bool Trimed(const TPMPntsLine& outline, int keepMode, const double* matrix = nullptr);
    /// Pieces below z go to `lower`, above z to `upper`. Always true.
    bool DivideZ(double z, TPMCLPath& lower, TPMCLPath& upper) const;
    /// Every element repeated count + 1 times, raised by count*step down to 0. Always true.
    bool ZMove(int count, double step, TPMCLPath& out) const;

    /// Replaces this path by the contents of a CL (YCL) file. False when the file cannot be
    /// opened, is malformed or ends before its end record; the path is then left cleared (or
    /// untouched when the file could not be opened).
    [[nodiscard]] bool ReadYCLFormat(const char* fileName);
    /// Writes this path as a CL (YCL) file. False when the file cannot be written completely; an
    /// existing file of that name is then left as it was.
    [[nodiscard]] bool WriteYCLFormat(const char* fileName) const;
    /// Replaces this path by the moves of a machine command (PRN) file. False when the file
    /// cannot be read; the path is then left as it was.
    [[nodiscard]] bool ReadPRNFormat(const char* fileName);

private:
    std::vector<TPMCLPathElm> elms_;
};
