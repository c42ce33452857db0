// CL paths: element list editing, bounds, machining time and continuity.
#include "math/TPMCLPath.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include "math/TPMPRNReader.h"
#include "math/TPMYCLFile.h"
#include "platform/LargeMemory.h"

namespace {

// mm/min: a feed below this is none (a feed stored as 0 in a float), and the fast feed
// stands in for it.
constexpr double kNoFeedMmPerMin = 1e-6;

} // namespace

TPMCLPath::~TPMCLPath()
{
    ElmClear();
}

void TPMCLPath::ReserveElms(std::size_t count, const std::function<void(void* storage, std::size_t bytes)>& touch)
{
    // The count is a total, not an addition. When the room is already there, neither the page
    // advice nor touch runs.
    if (count <= elms_.capacity())
        return;
    elms_.reserve(count);
    // Measured after the reserve, because the capacity may exceed count. With 10 elements and room
    // for 1000, the fresh part is the 990 slots behind the existing elements, which are never
    // handed out.
    const std::size_t fresh = (elms_.capacity() - elms_.size()) * sizeof(TPMCLPathElm);
    void* room = elms_.data() + elms_.size();
    // The advice has to precede touch: pages are assigned when first written, and by then it would
    // come too late for them.
    platform::adviseHugePages(room, fresh);
    if (touch)
        touch(room, fresh);
}

void TPMCLPath::AddPath(const TPMCLPath* path)
{
    // Inserting a vector's own range into itself is undefined, so a path cannot be appended to
    // itself.
    if (path == nullptr || path == this || path->IsEmpty())
        return;
    elms_.insert(elms_.end(), path->elms_.begin(), path->elms_.end());
}

void TPMCLPath::TakePath(TPMCLPath& path)
{
    // Without this guard the clear at the end would wipe the path's own elements.
    if (&path == this)
        return;
    if (elms_.empty()) {
        elms_.swap(path.elms_);
    } else {
        elms_.insert(elms_.end(), std::make_move_iterator(path.elms_.begin()),
                     std::make_move_iterator(path.elms_.end()));
    }
    // After the insert the source still holds moved-from elements, which must go. After the swap
    // its list is already empty.
    path.elms_.clear();
}

void TPMCLPath::InsertBeforeElm(const int& i, const TPMCLPathElm& elm)
{
    elms_.insert(elms_.begin() + i, elm);
}

void TPMCLPath::InsertAfterElm(const int& i, const TPMCLPathElm& elm)
{
    // With three elements, i = 1 inserts at position 2 and i = 2 appends. An i of -1 puts the
    // element at the front.
    if (i < GetSize() - 1)
        elms_.insert(elms_.begin() + i + 1, elm);
    else
        elms_.push_back(elm);
}

void TPMCLPath::Erase(const int& i)
{
    elms_.erase(elms_.begin() + i);
}

void TPMCLPath::EraseLast()
{
    if (elms_.empty())
        return;
    elms_.back().Clear();
    elms_.pop_back();
}

void TPMCLPath::Swap(const int& i, const int& j)
{
    std::swap(GetElm(i), GetElm(j));
}

void TPMCLPath::UpdatePathElem(TPMCLPathElmSet elms)
{
    elms_.assign(std::make_move_iterator(elms.begin()), std::make_move_iterator(elms.end()));
}

TPMCLPathElmSet TPMCLPath::TakeElms()
{
    // The list itself changes hands: no element is moved.
    TPMCLPathElmSet elms;
    elms.swap(elms_);
    return elms;
}

void TPMCLPath::ElmClear()
{
    for (TPMCLPathElm& elm : elms_)
        elm.Clear();
    elms_.clear();
}

void TPMCLPath::Clear()
{
    ElmClear();
    TPMPathInfo::Clear();
}

void TPMCLPath::Copy(const TPMCLPath& path)
{
    // Copying onto itself would clear the source before it is read.
    if (&path == this)
        return;
    Clear();
    CopyParam(path);
    elms_ = path.elms_;
}

TPMCLPath* TPMCLPath::Clone() const
{
    auto* copy = new TPMCLPath;
    copy->Copy(*this);
    return copy;
}

void TPMCLPath::SettingMinMax()
{
    TPMBox3D box;
    for (const TPMCLPathElm& elm : elms_) {
        // Merge does not look at the other box's empty flag, so an empty box from an element
        // without points would pull in the origin.
        if (!elm.IsEmpty())
            box.Merge(elm.GetMinMax());
    }
    SetMinMax(box);
}

void TPMCLPath::SettingMinMax(
    const std::function<void(int count, const std::function<void(int begin, int end)>& body)>& parallel)
{
    constexpr std::size_t kPiece = 4096;
    const std::size_t n = elms_.size();
    // Up to 8192 elements, or without a thread runner, the plain loop does the work.
    if (!parallel || n <= 2 * kPiece) {
        SettingMinMax();
        return;
    }
    // The box is the elements' boxes merged in order, each corner value as std::min and std::max
    // keep it: the first element's value where that is not a number, else the least (greatest)
    // of the numbers, the first of equal ones. Each piece keeps the first number it meets and the
    // least and greatest after it, so the pieces merged in order give the same values.
    struct Reach {
        TPMVec3D lo, hi;
        bool loSet[3] = {false, false, false};
        bool hiSet[3] = {false, false, false};
        bool any = false;
        TPMBox3D first; // the piece's first element's box
    };
    // Rounded up: 10000 elements make 3 pieces, the last holding 1808.
    const std::size_t pieces = (n + kPiece - 1) / kPiece;
    // One slot per piece, sized before the threads start. Each body call writes only the slots of
    // its own range, so no lock is needed as long as the ranges do not overlap.
    std::vector<Reach> reach(pieces);
    const auto take = [](double x, double& into, bool& set, bool low) {
        if (std::isnan(x))
            return;
        // The first number is taken whatever its value, since the zero in a fresh slot is no real
        // bound. Later ones must be strictly beyond it, so the first of equal values stays, which
        // matters for 0.0 and -0.0.
        if (!set)
            into = x, set = true;
        else if (low ? x < into : into < x)
            into = x;
    };
    parallel(static_cast<int>(pieces), [&](int begin, int end) {
        for (std::size_t p = static_cast<std::size_t>(begin); p < static_cast<std::size_t>(end); ++p) {
            Reach& r = reach[p];
            for (std::size_t i = p * kPiece; i < std::min(n, (p + 1) * kPiece); ++i) {
                if (elms_[i].IsEmpty())
                    continue;
                const TPMBox3D b = elms_[i].GetMinMax();
                if (!r.any)
                    r.first = b, r.any = true;
                for (int k = 0; k < 3; ++k) {
                    take(b.min[k], r.lo[k], r.loSet[k], true);
                    take(b.max[k], r.hi[k], r.hiSet[k], false);
                }
            }
        }
    });
    // Joining reads every slot, so parallel must not return before all pieces are done. Leading
    // pieces holding only elements without points are skipped.
    const auto first = std::find_if(reach.begin(), reach.end(), [](const Reach& r) { return r.any; });
    if (first == reach.end()) {
        SetMinMax(TPMBox3D());
        return;
    }
    TPMVec3D lo = first->first.min, hi = first->first.max;
    for (int k = 0; k < 3; ++k) {
        bool loSet = !std::isnan(lo[k]), hiSet = !std::isnan(hi[k]);
        // std::min and std::max return their first argument when a comparison with a non-number
        // fails. If the first box has such a min.x and a later one has 3, the plain loop keeps the
        // non-number, and so does this one.
        const bool loHeld = !loSet, hiHeld = !hiSet; // a first value not a number stays
        // The loop starts at the first piece itself, because its box covers only one of that
        // piece's elements.
        for (auto r = first; r != reach.end(); ++r) {
            if (!loHeld && r->loSet[k])
                take(r->lo[k], lo[k], loSet, true);
            if (!hiHeld && r->hiSet[k])
                take(r->hi[k], hi[k], hiSet, false);
        }
    }
    SetMinMax(TPMBox3D(lo, hi));
}

bool TPMCLPath::IsInsideBox(const TPMBox3D& box, bool xyOnly) const
{
    // This reads the stored box. Adding, erasing or transforming elements does not refresh it, so
    // SettingMinMax has to run after such edits.
    return GetMinMax().IsInclude(box, xyOnly);
}

void TPMCLPath::Transform(const TPMTrsf& trsf)
{
    TPMVec3D from = GetFromPoint();
    from.Transform(trsf);
    SetFromPoint(from);
    // The qualified call selects the point-list transform, whatever the element class declares
    // under the same name.
    for (TPMCLPathElm& elm : elms_)
        elm.TPMPntsLine::Transform(trsf);
}

double TPMCLPath::GetCuttingTime() const
{
    double time = 0.0;
    for (const TPMCLPathElm& elm : elms_) {
        const double length = elm.GetLength();
        float feed = 0.0f;
        if (!elm.GetFeed(feed))
            feed = GetFastFeed();
        if (std::fabs(feed) < kNoFeedMmPerMin)
            feed = GetFastFeed();
        // The fast feed may itself be zero; such an element then adds nothing instead of dividing
        // by zero. Otherwise 500 mm at 1000 mm/min adds 0.5.
        if (std::fabs(feed) > 0.0)
            time += length / feed;
    }
    return time;
}

bool TPMCLPath::IsConect(double tol) const
{
    // This also keeps front() and back() off an empty list.
    if (elms_.empty())
        return true;
    const TPMVec3D& from = GetFromPoint();
    // The distances are squared, so allowing a gap of 0.1 takes a tol of 0.01.
    if (elms_.front().IsEmpty() || from.Dist2To(elms_.front().GetFirst()) > tol)
        return false;
    for (std::size_t i = 1; i < elms_.size(); ++i) {
        if (elms_[i].IsEmpty() || elms_[i - 1].IsEmpty())
            return false;
        if (elms_[i].GetFirst().Dist2To(elms_[i - 1].GetLast()) > tol)
            return false;
    }
    // The last element is known to have points here: the loop checked it, or the test on the first
    // element did when there is only one.
    return elms_.back().GetLast().Dist2To(from) <= tol;
}

void TPMCLPath::EraseUnCuttingPart()
{
    // The kept elements stay in order but are not linked again, so gaps remain where moves were
    // removed.
    std::erase_if(elms_, [](const TPMCLPathElm& elm) { return elm.GetClMode() != PmCLCuttingMode::Cutting; });
}

void TPMCLPath::EraseConectPart()
{
    // Unlike EraseUnCuttingPart, this names the modes to drop, so an element with any further mode
    // stays.
    std::erase_if(elms_, [](const TPMCLPathElm& elm) {
        const PmCLCuttingMode mode = elm.GetClMode();
        return mode == PmCLCuttingMode::Other || mode == PmCLCuttingMode::Connection || mode == PmCLCuttingMode::Rapid;
    });
}

bool TPMCLPath::ReadYCLFormat(const char* fileName)
{
    return TPMYCLFile::Read(*this, fileName);
}

bool TPMCLPath::WriteYCLFormat(const char* fileName) const
{
    return TPMYCLFile::Write(*this, fileName, TPMYCLFile::LocalTimeNow());
}

bool TPMCLPath::ReadPRNFormat(const char* fileName)
{
    return TPMPRNReader::Read(*this, fileName);
}
