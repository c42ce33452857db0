// Finishing strategy: grouping of neighbouring scan passes, level order of contours, joining of
// touching passes, trimming to the cutting window, and the removal of scan passes over the
// steep parts that the contours cover, with the geometric queries they rest on.
#include "core/strategy/TAVCLFinishCP.h"

#include "core/engine/IofParallel.h"
#include "core/engine/IofZmapSort.h"
#include "core/strategy/KernelWorkers.h"
#include "math/TPMDblArray.h"
#include "math/TPMPlane.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace {

constexpr double kSamePointMm = 1e-7;
constexpr double kLevelTolMm = 1e-7;
// Elements handed to a thread at a time where each is worked on its own.
constexpr int kElementsPerPiece = 64;

} // namespace

// ---------------------------------------------------------------------------------------------
// Grouping

namespace {

/// Whether the spans of p and q along the scan (X for direction 0, else Y) overlap.
bool spansOverlap(int direction, const TPMCLPathElm& p, const TPMCLPathElm& q)
{
    if (p.IsEmpty() || q.IsEmpty())
        return false;
    const int axis = direction == 0 ? 0 : 1;
    const double p0 = p.GetFirst()[axis], p1 = p.GetLast()[axis];
    const double q0 = q.GetFirst()[axis], q1 = q.GetLast()[axis];
    auto in = [](double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); };
    return in(q0, p0, p1) || in(q1, p0, p1) || in(p0, q0, q1) || in(p1, q0, q1);
}

/// Whether `pass` (of length passMm) continues a group whose last pass is `last` (of length
/// lastMm): the next scan line, overlapping it, not much longer, and starting near its end.
bool continuesGroup(int direction, const TPMCLPathElm& last, double lastMm, const TPMCLPathElm& pass, double passMm,
                    double planePitch, double zPitch)
{
    if (pass.GetPointNumber() < 2 || last.GetPointNumber() < 2)
        return false;
    // The group's ids run up one line at a time, so only the next line is new to it.
    if (pass.GetGroupID() != last.GetGroupID() + 1)
        return false;
    if (!spansOverlap(direction, last, pass))
        return false;
    if (!(passMm < 2.0 * lastMm))
        return false;
    const TPMVec3D end = last.GetLast(), start = pass.GetFirst();
    if (end.Dist2To(start) > 25.0 * planePitch * planePitch)
        return false;
    return std::fabs(end.z - start.z) < 1.5 * zPitch;
}

} // namespace

bool TAVCLFinishCP::Grouping()
{
    if (!SortGroupIndex())
        return false;
    if (!m_WorkPath || m_WorkPath->IsEmpty())
        return false;
    const double dirX = GetDirX();
    const int direction = dirX > 0.9999999 && dirX < 1.0000001 ? 0 : 1;
    const double planePitch = GetXYPitch(), zPitch = GetZPitch();
    m_GroupList.clear();
    TPMCLPath& work = *m_WorkPath;
    const int n = work.GetSize();
    // Every pass's length is asked for at each group it is tried against and once more at the
    // end: it is measured once, on all cores.
    std::vector<double> lengths(static_cast<std::size_t>(n));
    IofParallelFor(IofThreadCount(0, n / kElementsPerPiece), n, kElementsPerPiece, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            lengths[static_cast<std::size_t>(i)] = work.GetElm(i).GetLength();
    });
    // A group is the indices of its passes: each pass is taken by one group at most, and moves
    // into the path once, in the groups' order.
    std::vector<std::vector<int>> groups;
    // Passes come in ascending scan-line order and a group only takes the next line, so a group
    // whose last line lies two or more behind can take nothing more: it leaves the live list.
    std::vector<int> live;
    for (int i = 0; i < n; ++i) {
        const TPMCLPathElm& e = work.GetElm(i);
        const int id = e.GetGroupID();
        bool taken = false;
        std::size_t keep = 0;
        for (std::size_t k = 0; k < live.size(); ++k) {
            std::vector<int>& g = groups[static_cast<std::size_t>(live[k])];
            const TPMCLPathElm& last = work.GetElm(g.back());
            if (last.GetGroupID() < id - 1)
                continue;
            live[keep++] = live[k];
            if (!taken && continuesGroup(direction, last, lengths[static_cast<std::size_t>(g.back())], e,
                                         lengths[static_cast<std::size_t>(i)], planePitch, zPitch)) {
                g.push_back(i);
                taken = true;
            }
        }
        live.resize(keep);
        if (!taken && e.GetPointNumber() >= 2) {
            groups.push_back({i});
            live.push_back(static_cast<int>(groups.size()) - 1);
        }
    }
    if (groups.empty())
        return false;
    std::vector<int> order(groups.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<int>(k);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int ia = work.GetElm(groups[static_cast<std::size_t>(a)].front()).GetGroupID();
        const int ib = work.GetElm(groups[static_cast<std::size_t>(b)].front()).GetGroupID();
        return ia != ib ? ia < ib : a > b;
    });
    TPMCLPathElmSet out;
    for (const int k : order) {
        for (const int i : groups[static_cast<std::size_t>(k)]) {
            TPMCLPathElm& e = work.GetElm(i);
            if (e.GetPointNumber() <= 1 || lengths[static_cast<std::size_t>(i)] < 0.1)
                continue;
            e.SetSegmentID(m_NextSegmentID);
            e.SetGroupID(m_NextGroupID++);
            out.push_back(std::move(e));
        }
        ++m_NextSegmentID;
    }
    work.UpdatePathElem(std::move(out));
    return true;
}

bool TAVCLFinishCP::AppendToGroup(GroupRecord& group, const TPMCLPathElm& pass, double planePitch, double zPitch) const
{
    if (group.Elms.empty())
        return false;
    const TPMCLPathElm& last = group.Elms.back();
    if (!continuesGroup(group.Direction, last, last.GetLength(), pass, pass.GetLength(), planePitch, zPitch))
        return false;
    group.Elms.push_back(pass);
    return true;
}

bool TAVCLFinishCP::IsSpanOverlap(const GroupRecord& group, const TPMCLPathElm& p, const TPMCLPathElm& q)
{
    return spansOverlap(group.Direction, p, q);
}

// ---------------------------------------------------------------------------------------------
// Level order

bool TAVCLFinishCP::ZSort(TPMCLPath* path, bool keepLevels)
{
    TPMCLPath* p = path ? path : m_WorkPath.get();
    if (!p || p->GetSize() < 2)
        return false;
    ZSORT_ClearElmLists();
    TPMCLPathElmSet elms = p->TakeElms();
    const int n = static_cast<int>(elms.size());
    // Each element is thinned and measured on its own, on all cores.
    std::vector<double> levels(static_cast<std::size_t>(n));
    IofParallelFor(IofThreadCount(0, n / kElementsPerPiece), n, kElementsPerPiece, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            TPMCLPathElm& e = elms[static_cast<std::size_t>(i)];
            e.RureziionByTol(1e-6);
            levels[static_cast<std::size_t>(i)] = e.GetMin(2);
        }
    });
    // The level of each element, in element order: the first level within the tolerance, or a
    // new one.
    std::vector<std::vector<int>> members;
    std::multimap<double, std::size_t> byHeight; // the levels' heights, to find the near ones
    for (int i = 0; i < n; ++i) {
        const double level = levels[static_cast<std::size_t>(i)];
        std::size_t k = m_ZSortLists.size();
        // The window is wider than the tolerance, so that rounding cannot leave a level out.
        for (auto it = byHeight.lower_bound(level - 2 * kLevelTolMm);
             it != byHeight.end() && it->first <= level + 2 * kLevelTolMm; ++it)
            if (std::fabs(it->first - level) < kLevelTolMm)
                k = std::min(k, it->second);
        if (k == m_ZSortLists.size()) {
            m_ZSortLists.push_back({{}, level});
            members.emplace_back();
            // A height that is no number meets no level, itself included.
            if (!std::isnan(level))
                byHeight.emplace(level, k);
        }
        members[k].push_back(i);
    }
    // The levels keep copies as the elements were (the removal of covered scans searches them);
    // the path takes the elements themselves, renumbered in level order.
    if (keepLevels) {
        std::vector<std::pair<int, int>> slots(static_cast<std::size_t>(n)); // element: (level, place)
        for (std::size_t k = 0; k < members.size(); ++k) {
            m_ZSortLists[k].Elms.resize(members[k].size());
            for (std::size_t j = 0; j < members[k].size(); ++j)
                slots[static_cast<std::size_t>(members[k][j])] = {static_cast<int>(k), static_cast<int>(j)};
        }
        IofParallelFor(IofThreadCount(0, n / kElementsPerPiece), n, kElementsPerPiece, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const auto [k, j] = slots[static_cast<std::size_t>(i)];
                m_ZSortLists[static_cast<std::size_t>(k)].Elms[static_cast<std::size_t>(j)] =
                    elms[static_cast<std::size_t>(i)];
            }
        });
    } else {
        ZSORT_ClearElmLists();
    }
    TPMCLPathElmSet out;
    out.reserve(static_cast<std::size_t>(n));
    for (const std::vector<int>& level : members) {
        for (const int i : level) {
            TPMCLPathElm& e = elms[static_cast<std::size_t>(i)];
            e.SetGroupID(m_NextGroupID++);
            e.SetSegmentID(m_NextSegmentID);
            out.push_back(std::move(e));
        }
        ++m_NextSegmentID;
    }
    p->Clear();
    p->UpdatePathElem(std::move(out));
    return true;
}

void TAVCLFinishCP::ZSORT_InsertElm(const TPMCLPathElm& elm)
{
    const double level = elm.GetMin(2);
    for (ZSortElmList& list : m_ZSortLists)
        if (std::fabs(list.Z - level) < kLevelTolMm) {
            list.Elms.push_back(elm);
            return;
        }
    m_ZSortLists.push_back({{elm}, level});
}

void TAVCLFinishCP::ZSORT_ClearElmLists()
{
    m_ZSortLists.clear();
}

// ---------------------------------------------------------------------------------------------
// Joining

namespace {

/// Element ends by position: points equal within the tolerance fall in the same or a
/// neighbouring cell of a grid finer than 10 times the tolerance. The ends are filed by their
/// cell's key in one sorted list, made on all cores (a hash map filled end by end held the
/// joining's threads for most of its time on a long path).
class EndIndex {
public:
    /// Files `end(i)` for every i in [0, count) for which `has(i)`.
    template <class Has, class End> EndIndex(int count, Has&& has, End&& end)
    {
        std::vector<Entry> all(static_cast<std::size_t>(count));
        const int threads = IofThreadCount(0, count / kEntriesPerPiece);
        IofParallelFor(threads, count, kEntriesPerPiece, [&](int begin, int stop) {
            for (int i = begin; i < stop; ++i) {
                Entry& e = all[static_cast<std::size_t>(i)];
                e.item = -1;
                if (has(i)) {
                    const TPMVec3D p = end(i);
                    e = {key(cell(p.x), cell(p.y), cell(p.z)), i};
                }
            }
        });
        entries_.reserve(all.size());
        for (const Entry& e : all)
            if (e.item >= 0)
                entries_.push_back(e);
        // Stable by key: the items of a key stay in the order filed.
        IofStableSortOnCores(entries_, threads, [](const Entry& a, const Entry& b) { return a.key < b.key; });
    }
    /// Calls `f` with every item filed near p, in the order filed within each cell.
    template <class F> void near(const TPMVec3D& p, F&& f) const
    {
        const long long cx = cell(p.x), cy = cell(p.y), cz = cell(p.z);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const std::size_t k = key(cx + dx, cy + dy, cz + dz);
                    auto it = std::lower_bound(entries_.begin(), entries_.end(), k,
                                               [](const Entry& e, std::size_t v) { return e.key < v; });
                    for (; it != entries_.end() && it->key == k; ++it)
                        f(it->item);
                }
    }

private:
    struct Entry {
        std::size_t key;
        int item;
    };
    static constexpr int kEntriesPerPiece = 1024;
    static long long cell(double v)
    {
        const double c = std::floor(v / 1e-6);
        return std::isfinite(c) ? static_cast<long long>(std::clamp(c, -4e18, 4e18)) : 0;
    }
    static std::size_t key(long long x, long long y, long long z)
    {
        std::size_t h = std::hash<long long>()(x);
        h = h * 1000003u ^ std::hash<long long>()(y);
        return h * 1000003u ^ std::hash<long long>()(z);
    }
    std::vector<Entry> entries_;
};

} // namespace

bool TAVCLFinishCP::Merge(bool& more, TPMCLPath* path)
{
    more = false;
    TPMCLPath* p = path ? path : m_WorkPath.get();
    if (!p || p->IsEmpty())
        return false;
    const int n = p->GetSize();
    const auto elm = [&](int i) -> const TPMCLPathElm& { return p->GetElm(i); };
    // Elements join in order, each to the first chain that starts where it ends or ends where
    // it starts. A chain starts with its first element's first point and ends with its last
    // one's last point, so the chains an element can join are those begun or ended by the
    // earlier elements whose ends meet its own: these are found for all elements at once, on
    // all cores, and only the joining itself runs in order.
    const auto filed = [&](int i) { return !elm(i).IsEmpty(); };
    const EndIndex firsts(n, filed, [&](int i) { return elm(i).GetFirst(); });
    const EndIndex lasts(n, filed, [&](int i) { return elm(i).GetLast(); });
    // Per element: the earlier elements whose first point is its last, and those whose last
    // point is its first.
    std::vector<std::vector<int>> startsAtMyEnd(static_cast<std::size_t>(n)),
        endsAtMyStart(static_cast<std::size_t>(n));
    IofParallelFor(IofThreadCount(0, n / kElementsPerPiece), n, kElementsPerPiece, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const TPMCLPathElm& e = elm(i);
            if (e.IsEmpty())
                continue;
            const TPMVec3D f = e.GetFirst(), l = e.GetLast();
            firsts.near(l, [&](int j) {
                if (j < i && elm(j).GetFirst().IsEqual(l, kSamePointMm))
                    startsAtMyEnd[static_cast<std::size_t>(i)].push_back(j);
            });
            lasts.near(f, [&](int j) {
                if (j < i && elm(j).GetLast().IsEqual(f, kSamePointMm))
                    endsAtMyStart[static_cast<std::size_t>(i)].push_back(j);
            });
        }
    });
    // Chains of element indices; which chain each element begins or ends, while it does.
    std::vector<std::vector<int>> chains;
    std::vector<int> headOf(static_cast<std::size_t>(n), -1), tailOf(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const TPMCLPathElm& e = elm(i);
        if (e.IsEmpty()) {
            chains.push_back({i});
            continue;
        }
        int best = -1;
        const auto consider = [&](int c) {
            if (c >= 0 && (best < 0 || c < best))
                best = c;
        };
        for (const int j : startsAtMyEnd[static_cast<std::size_t>(i)])
            consider(headOf[static_cast<std::size_t>(j)]);
        for (const int j : endsAtMyStart[static_cast<std::size_t>(i)])
            consider(tailOf[static_cast<std::size_t>(j)]);
        if (best < 0) {
            headOf[static_cast<std::size_t>(i)] = tailOf[static_cast<std::size_t>(i)] = static_cast<int>(chains.size());
            chains.push_back({i});
            continue;
        }
        more = true;
        std::vector<int>& chain = chains[static_cast<std::size_t>(best)];
        if (elm(chain.front()).GetFirst().IsEqual(e.GetLast(), kSamePointMm)) {
            headOf[static_cast<std::size_t>(chain.front())] = -1;
            chain.insert(chain.begin(), i);
            headOf[static_cast<std::size_t>(i)] = best;
        } else {
            tailOf[static_cast<std::size_t>(chain.back())] = -1;
            chain.push_back(i);
            tailOf[static_cast<std::size_t>(i)] = best;
        }
    }
    // Each chain becomes one element, its first one's parameters and all its points; the
    // elements move only here, chain by chain on all cores.
    TPMCLPathElmSet out(chains.size());
    const int count = static_cast<int>(chains.size());
    IofParallelFor(IofThreadCount(0, count / kElementsPerPiece), count, kElementsPerPiece, [&](int begin, int end) {
        for (int c = begin; c < end; ++c) {
            const std::vector<int>& chain = chains[static_cast<std::size_t>(c)];
            TPMCLPathElm& joined = out[static_cast<std::size_t>(c)];
            joined = std::move(p->GetElm(chain.front()));
            if (chain.size() == 1)
                continue;
            int points = joined.GetPointNumber();
            for (std::size_t k = 1; k < chain.size(); ++k)
                points += elm(chain[k]).GetPointNumber() - 1;
            joined.Reserve(points);
            for (std::size_t k = 1; k < chain.size(); ++k)
                joined.AddPntsLine(elm(chain[k]), 1, elm(chain[k]).GetPointNumber() - 1);
        }
    });
    p->UpdatePathElem(std::move(out));
    return true;
}

TPMVec3D TAVCLFinishCP::GetListFirstPoint(const std::vector<TPMCLPathElm>& list)
{
    if (list.empty() || list.front().IsEmpty())
        return TPMVec3D(0, 0, 0);
    return list.front().GetFirst();
}

TPMVec3D TAVCLFinishCP::GetListLastPoint(const std::vector<TPMCLPathElm>& list)
{
    if (list.empty() || list.back().IsEmpty())
        return TPMVec3D(0, 0, 0);
    return list.back().GetLast();
}

// ---------------------------------------------------------------------------------------------
// Cutting window

namespace {

/// `path.TrimInOut` on all cores: the elements are cut run by run, each piece is cut from its
/// element alone, and the runs' pieces are taken in order, so the pieces are those of one call.
void trimInOut(const TPMCLPath& path, const TPMPntsLine& outline, const double* matrix, TPMCLPath& inside,
               TPMCLPath& outside)
{
    constexpr int kRun = 32;
    const int n = path.GetSize();
    const int runs = (n + kRun - 1) / kRun;
    std::vector<TPMCLPath> ins(static_cast<std::size_t>(runs)), outs(static_cast<std::size_t>(runs));
    IofParallelFor(IofThreadCount(0, runs), runs, 1, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            TPMCLPath run;
            run.CopyParam(path);
            for (int i = r * kRun; i < std::min(n, (r + 1) * kRun); ++i)
                run.AddElm(path.GetElm(i));
            (void)run.TrimInOut(outline, ins[static_cast<std::size_t>(r)], outs[static_cast<std::size_t>(r)], matrix);
        }
    });
    auto gather = [&](std::vector<TPMCLPath>& parts, TPMCLPath& out) {
        out.Clear();
        out.CopyParam(path);
        for (TPMCLPath& part : parts)
            for (int i = 0; i < part.GetSize(); ++i)
                out.AddElm(std::move(part.GetElm(i)));
        if (!out.IsEmpty())
            out.SettingMinMax(KernelWorkers());
    };
    gather(ins, inside);
    gather(outs, outside);
}

/// `path.Trimed(outline, 0, matrix)` on all cores.
void keepInside(TPMCLPath& path, const TPMPntsLine& outline, const double* matrix)
{
    TPMCLPath kept, away;
    trimInOut(path, outline, matrix, kept, away);
    TPMCLPathElmSet elms;
    elms.reserve(static_cast<std::size_t>(kept.GetSize()));
    for (int i = 0; i < kept.GetSize(); ++i)
        elms.push_back(std::move(kept.GetElm(i)));
    path.Clear();
    path.CopyParam(kept);
    path.UpdatePathElem(std::move(elms));
}

} // namespace

bool TAVCLFinishCP::OmitArea(const int& mode, TPMCLPath* path)
{
    TPMCLPath* p = path ? path : m_WorkPath.get();
    if (!p || mode < 0 || mode > 2)
        return false;
    double x0 = m_CutMinX, x1 = m_CutMaxX, y0 = m_CutMinY, y1 = m_CutMaxY;
    double top = m_StartZ, bottom = m_EndZ;
    const int type = GetCalcType();
    if (type == 1) {
        // A line lying exactly on the window's edge across the scan stays in.
        if (GetDirX() > 0) {
            y0 -= 0.001;
            y1 += 0.001;
        } else {
            x0 -= 0.001;
            x1 += 0.001;
        }
        top += 0.0001;
        bottom -= 0.0001;
    }
    TPMPntsLine boundary;
    if (mode == 0) {
        for (const TPMVec3D& v :
             {TPMVec3D(x0, y0, 0), TPMVec3D(x1, y0, 0), TPMVec3D(x1, y1, 0), TPMVec3D(x0, y1, 0), TPMVec3D(x0, y0, 0)})
            boundary.AddPoint(v);
        keepInside(*p, boundary, nullptr);
        if (type == 0)
            MergeAll(p);
        return true;
    }
    static constexpr double kSideYZ[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    static constexpr double kSideXZ[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    const double* matrix = mode == 1 ? kSideYZ : kSideXZ;
    if (mode == 1) {
        for (const TPMVec3D& v : {TPMVec3D(0, y0, bottom), TPMVec3D(0, y1, bottom), TPMVec3D(0, y1, top),
                                  TPMVec3D(0, y0, top), TPMVec3D(0, y0, bottom)})
            boundary.AddPoint(v);
    } else {
        for (const TPMVec3D& v : {TPMVec3D(x0, 0, bottom), TPMVec3D(x1, 0, bottom), TPMVec3D(x1, 0, top),
                                  TPMVec3D(x0, 0, top), TPMVec3D(x0, 0, bottom)})
            boundary.AddPoint(v);
    }
    if (type != 1 && type != 2) {
        keepInside(*p, boundary, matrix);
        return true;
    }
    if (m_CutDepthType == 0) {
        TPMCLPath inside, outside;
        trimInOut(*p, boundary, matrix, inside, outside);
        TPMCLPathElmSet kept;
        for (int i = 0; i < inside.GetSize(); ++i)
            kept.push_back(std::move(inside.GetElm(i)));
        float feed = 0.0f;
        int unit = 0;
        GetMainFeed(feed, unit);
        // What lies below the window on the end height is cut as a flat pass there.
        for (int i = 0; i < outside.GetSize(); ++i) {
            const TPMCLPathElm& e = outside.GetElm(i);
            if (e.IsEmpty() || e.GetMax(2) > m_EndZ + 0.00001)
                continue;
            TPMVec3D a = e.GetFirst(), b = e.GetLast();
            if (m_SharedModel) {
                const double low = e.GetMin(2);
                int found = 0;
                for (int k = 0; k < e.GetPointNumber(); ++k)
                    if (e[k].z - low <= 0.1) {
                        if (found++ == 0)
                            a = e[k];
                        b = e[k];
                    }
                if (found < 2)
                    continue;
            }
            TPMCLPathElm flat;
            flat.AddPoint(a.x, a.y, m_EndZ);
            flat.AddPoint(b.x, b.y, m_EndZ);
            flat.SetElmMode(TPMCLPathElm::kCodeCutting);
            flat.SetFeed(0, feed);
            flat.SetGroupID(e.GetGroupID());
            kept.push_back(std::move(flat));
        }
        p->UpdatePathElem(std::move(kept));
    } else {
        keepInside(*p, boundary, matrix);
    }
    MergeAll(p);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Removal of covered scans

/// The segments that a query of a LevelSearch has met already, level by level: each thread
/// that asks keeps its own.
struct TAVCLFinishCP::LevelMarks {
    /// The marks of level `l` with `segments` segments, made on first use.
    std::vector<unsigned>& seen(std::size_t l, int segments)
    {
        if (levels.size() <= l)
            levels.resize(l + 1);
        std::vector<unsigned>& marks = levels[l];
        if (marks.empty())
            marks.assign(static_cast<std::size_t>(segments), 0);
        return marks;
    }
    std::vector<std::vector<unsigned>> levels; // per segment: the query that met it
    unsigned query = 0;
};

/// The contour levels of `m_ZSortLists` with their segments filed in a plan grid, so that the
/// crossing of a vertical plane nearest to a point is found without cutting every contour. It
/// gives the crossing that cutting every element in order would: the nearest, and among equally
/// near ones the last in element and crossing order.
struct TAVCLFinishCP::LevelSearch {
    struct Level {
        const std::vector<TPMCLPathElm>* elms = nullptr;
        std::vector<char> ccw;
        double x0 = 0, y0 = 0, cell = 1;
        int nx = 0, ny = 0;
        std::vector<std::vector<std::pair<int, int>>> cells; // (element, segment)
        int segments = 0;
        std::vector<int> firstSegment; // per element: its first segment's number
    };
    std::vector<Level> levels;

    /// Files the levels on all cores, each on its own.
    explicit LevelSearch(const std::vector<ZSortElmList>& lists)
    {
        levels.resize(lists.size());
        const int count = static_cast<int>(lists.size());
        IofParallelFor(IofThreadCount(0, count), count, 1, [&](int l0, int l1) {
            for (int l = l0; l < l1; ++l)
                fileLevel(levels[static_cast<std::size_t>(l)], lists[static_cast<std::size_t>(l)]);
        });
    }

    static void fileLevel(Level& lv, const ZSortElmList& list)
    {
        lv.elms = &list.Elms;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        int segments = 0;
        for (const TPMCLPathElm& e : *lv.elms) {
            lv.ccw.push_back(e.IsCCW() ? 1 : 0);
            lv.firstSegment.push_back(segments);
            segments += std::max(0, e.GetPointNumber() - 1);
            for (int k = 0; k < e.GetPointNumber(); ++k)
                if (std::isfinite(e[k].x) && std::isfinite(e[k].y)) {
                    x0 = std::min(x0, e[k].x);
                    y0 = std::min(y0, e[k].y);
                    x1 = std::max(x1, e[k].x);
                    y1 = std::max(y1, e[k].y);
                }
        }
        lv.segments = segments;
        if (segments == 0 || x0 > x1)
            return;
        lv.x0 = x0;
        lv.y0 = y0;
        const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
        lv.cell = std::max({std::sqrt(w * h / segments), w / 2048.0, h / 2048.0});
        lv.nx = static_cast<int>(w / lv.cell) + 1;
        lv.ny = static_cast<int>(h / lv.cell) + 1;
        lv.cells.assign(static_cast<std::size_t>(lv.nx) * static_cast<std::size_t>(lv.ny), {});
        for (std::size_t i = 0; i < lv.elms->size(); ++i) {
            const TPMCLPathElm& e = (*lv.elms)[i];
            for (int k = 0; k + 1 < e.GetPointNumber(); ++k) {
                const TPMVec3D& a = e[k];
                const TPMVec3D& b = e[k + 1];
                if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
                    continue;
                const int cx0 = cellOf(lv, std::min(a.x, b.x), lv.x0, lv.nx);
                const int cx1 = cellOf(lv, std::max(a.x, b.x), lv.x0, lv.nx);
                const int cy0 = cellOf(lv, std::min(a.y, b.y), lv.y0, lv.ny);
                const int cy1 = cellOf(lv, std::max(a.y, b.y), lv.y0, lv.ny);
                for (int cy = cy0; cy <= cy1; ++cy)
                    for (int cx = cx0; cx <= cx1; ++cx)
                        lv.cells[static_cast<std::size_t>(cy) * static_cast<std::size_t>(lv.nx) +
                                 static_cast<std::size_t>(cx)]
                            .emplace_back(static_cast<int>(i), k);
            }
        }
    }

    static int cellOf(const Level& lv, double v, double origin, int n)
    {
        return std::clamp(static_cast<int>(std::floor((v - origin) / lv.cell)), 0, n - 1);
    }

    /// The crossing of the vertical `plane` through p with level `l` nearest to p, and its
    /// element's orientation. The crossings lie on the plane's trace in plan: the cells along it
    /// are walked outwards from p on both sides, nearest first, until the next cell starts
    /// farther away than the best crossing found.
    bool nearest(std::size_t l, const TPMPlane& plane, const TPMVec3D& p, TPMVec3D& out, bool& ccw,
                 LevelMarks& marks) const
    {
        const Level& lv = levels[l];
        if (lv.cells.empty())
            return false;
        double dx = -plane.normal.y, dy = plane.normal.x;
        const double len = std::hypot(dx, dy);
        if (!(len > 1e-12))
            return false;
        dx /= len;
        dy /= len;
        std::vector<unsigned>& seen = marks.seen(l, lv.segments);
        const unsigned query = ++marks.query;
        double best = 9999999.0;
        int bestElm = -1;
        double bestParam = 0;
        TPMDblArray params;
        auto visit = [&](int x, int y) {
            for (const auto& [i, seg] : lv.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(lv.nx) +
                                                 static_cast<std::size_t>(x)]) {
                unsigned& stamp = seen[static_cast<std::size_t>(lv.firstSegment[static_cast<std::size_t>(i)] + seg)];
                if (stamp == query)
                    continue;
                stamp = query;
                const TPMCLPathElm& e = (*lv.elms)[static_cast<std::size_t>(i)];
                if (!e.CutPlane(plane, seg, seg + 1, params))
                    continue;
                for (int c = 0; c < params.GetSize(); ++c) {
                    const double t = params[c];
                    const TPMVec3D q = e.GetIndexPoint(t);
                    const double d = q.Dist(p);
                    // EXACT: equal distances go to the later element and crossing.
                    const bool later = i > bestElm || (i == bestElm && t >= bestParam);
                    if (d < best || (d == best && later)) {
                        best = d;
                        bestElm = i;
                        bestParam = t;
                        out = q;
                    }
                }
            }
        };
        const double gx0 = lv.x0, gy0 = lv.y0, gx1 = lv.x0 + lv.nx * lv.cell, gy1 = lv.y0 + lv.ny * lv.cell;
        for (const double sign : {1.0, -1.0}) {
            const double ux = sign * dx, uy = sign * dy;
            // The stretch of the ray p + t u (t >= 0) inside the grid.
            double t0 = 0.0, t1 = 1e300;
            for (const auto& [o, u, lo, hi] : {std::tuple{p.x, ux, gx0, gx1}, std::tuple{p.y, uy, gy0, gy1}}) {
                if (std::fabs(u) < 1e-15) {
                    if (o < lo || o > hi)
                        t1 = -1.0;
                    continue;
                }
                double a = (lo - o) / u, b = (hi - o) / u;
                if (a > b)
                    std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
            }
            if (t0 > t1)
                continue;
            // Cell by cell along the ray from t0 (Amanatides and Woo).
            const double sx = p.x + t0 * ux, sy = p.y + t0 * uy;
            int cx = cellOf(lv, sx, lv.x0, lv.nx), cy = cellOf(lv, sy, lv.y0, lv.ny);
            const int stepX = ux > 0 ? 1 : -1, stepY = uy > 0 ? 1 : -1;
            const double nextX = lv.x0 + (cx + (ux > 0 ? 1 : 0)) * lv.cell;
            const double nextY = lv.y0 + (cy + (uy > 0 ? 1 : 0)) * lv.cell;
            double tMaxX = std::fabs(ux) < 1e-15 ? 1e300 : (nextX - p.x) / ux;
            double tMaxY = std::fabs(uy) < 1e-15 ? 1e300 : (nextY - p.y) / uy;
            const double tDeltaX = std::fabs(ux) < 1e-15 ? 1e300 : lv.cell / std::fabs(ux);
            const double tDeltaY = std::fabs(uy) < 1e-15 ? 1e300 : lv.cell / std::fabs(uy);
            double entry = t0;
            while (cx >= 0 && cy >= 0 && cx < lv.nx && cy < lv.ny) {
                // A crossing in this cell lies at least `entry` from p in plan.
                if (bestElm >= 0 && entry > best)
                    break;
                visit(cx, cy);
                if (tMaxX < tMaxY) {
                    entry = tMaxX;
                    tMaxX += tDeltaX;
                    cx += stepX;
                } else {
                    entry = tMaxY;
                    tMaxY += tDeltaY;
                    cy += stepY;
                }
            }
        }
        if (bestElm < 0)
            return false;
        ccw = lv.ccw[static_cast<std::size_t>(bestElm)] != 0;
        return true;
    }
};

bool TAVCLFinishCP::RemovePath(const TPMCLPath* contours)
{
    if (!contours || !m_WorkPath || m_WorkPath->IsEmpty())
        return false;
    const std::unique_ptr<LevelSearch> search =
        m_IndexedRemoval ? std::make_unique<LevelSearch>(m_ZSortLists) : nullptr;
    // Each pass is judged on its own, passes shared out to all cores; what is kept is taken in
    // pass order.
    const int count = m_WorkPath->GetSize();
    std::vector<std::vector<TPMCLPathElm>> kept(static_cast<std::size_t>(count));
    IofParallelFor(IofThreadCount(0, count), count, 8, [&](int begin, int end) {
        LevelMarks marks;
        for (int i = begin; i < end; ++i) {
            std::vector<TPMCLPathElm>& pieces = kept[static_cast<std::size_t>(i)];
            pieces.push_back(m_WorkPath->GetElm(i));
            if (IsRemovePathWith(contours, pieces, search.get(), &marks))
                pieces.clear();
        }
    });
    TPMCLPathElmSet out;
    for (std::vector<TPMCLPathElm>& pieces : kept)
        out.insert(out.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    if (out.empty())
        return false;
    m_WorkPath->UpdatePathElem(std::move(out));
    return true;
}

bool TAVCLFinishCP::IsRemovePath(const TPMCLPath* contours, std::vector<TPMCLPathElm>& pieces)
{
    return IsRemovePathWith(contours, pieces, nullptr, nullptr);
}

bool TAVCLFinishCP::IsRemovePathWith(const TPMCLPath* contours, std::vector<TPMCLPathElm>& pieces,
                                     const LevelSearch* search, LevelMarks* levelMarks) const
{
    if (!contours || contours->IsEmpty() || pieces.empty())
        return false;
    const TPMCLPathElm& p = pieces.front();
    if (p.GetPointNumber() < 2)
        return false;
    TPMPntsLine samples(p);
    samples.DistributePoints(8);
    const double d = GetToolDia();
    if (p.GetLength() > d)
        MoreSamplingPoint(p, d * d, samples);

    TPMVec3D u(p.GetLast().x - p.GetFirst().x, p.GetLast().y - p.GetFirst().y, 0.0);
    (void)u.Normalize();
    TPMVec3D n(-u.y, u.x, 0.0);
    TPMVec3D w = u + n;
    (void)w.Normalize();
    TPMVec3D w2(-w.y, w.x, 0.0);
    (void)w2.Normalize();
    const TPMVec3D normals[3] = {u, w, w2};

    const double zp = GetZPitch();
    const double alpha = (90.0 - GetDivideAngle()) / 180.0 * std::numbers::pi;
    const double d1 = std::pow(zp / std::sin(alpha), 2);
    const double d2 = std::pow(zp / std::sin(0.4363323129985824), 2) + 0.01;
    const int m = samples.GetPointNumber();
    std::vector<bool> marks(static_cast<std::size_t>(m), false);
    std::vector<TPMCLPathElm> upper, lower;
    for (int i = 0; i < m; ++i) {
        const TPMVec3D s = samples[i];
        // The first level below the sample and the one before it in list order.
        std::size_t level = m_ZSortLists.size();
        for (std::size_t k = 0; k < m_ZSortLists.size(); ++k)
            if (m_ZSortLists[k].Z < s.z) {
                level = k;
                break;
            }
        if (level == 0 || level == m_ZSortLists.size() || m_ZSortLists[level].Elms.empty() ||
            m_ZSortLists[level - 1].Elms.empty())
            continue;
        if (!search) {
            upper = m_ZSortLists[level - 1].Elms;
            lower = m_ZSortLists[level].Elms;
        }
        for (const TPMVec3D& normal : normals) {
            const TPMPlane plane(normal, s);
            TPMVec3D a, b;
            if (search) {
                bool ccwA = false, ccwB = false;
                if (!search->nearest(level - 1, plane, s, a, ccwA, *levelMarks) ||
                    !search->nearest(level, plane, s, b, ccwB, *levelMarks) || ccwA != ccwB)
                    continue;
            } else if (!GetNearPntOmitPlane(upper, lower, s, plane, a, b)) {
                continue;
            }
            if (a.IsEqual(b, kSamePointMm))
                continue;
            const double gap2 = a.Dist2To(b);
            if (gap2 > d1 || gap2 > d2)
                continue;
            TPMVec3D v = b - a;
            (void)v.Normalize();
            if (v.z < 0)
                v = v * -1.0;
            if (v.GetBetweenAng(TPMVec3D(0, 0, 1)) + std::sqrt(gap2) / 10.0 < GetDivideAngle()) {
                marks[static_cast<std::size_t>(i)] = true;
                break;
            }
        }
    }
    const auto marked = std::count(marks.begin(), marks.end(), true);
    if (marked == m)
        return true;
    if (marked == 0)
        return false;
    int lead = 0;
    if (marks[0]) {
        while (lead + 1 < m && marks[static_cast<std::size_t>(lead + 1)])
            ++lead;
    }
    int trail = m - 1;
    if (marks[static_cast<std::size_t>(m - 1)]) {
        while (trail - 1 >= 0 && marks[static_cast<std::size_t>(trail - 1)])
            --trail;
    }
    for (int k = lead + 1; k < trail; ++k)
        marks[static_cast<std::size_t>(k)] = false;
    std::vector<TPMCLPathElm> out;
    (void)AppendRemoveRun(lead, trail, marks, samples, p, out);
    if (!out.empty())
        pieces = std::move(out);
    return false;
}

void TAVCLFinishCP::MoreSamplingPoint(const TPMPntsLine& line, const double& minDist2, TPMPntsLine& samples) const
{
    if (samples.IsEmpty())
        return;
    const double zTol = std::max(0.1 * GetZPitch(), 0.01);
    int inserted = 0;
    for (int k = 1; k < line.GetPointNumber() && inserted <= 5; ++k) {
        const TPMVec3D a = line[k - 1], b = line[k];
        if (std::fabs(a.z - b.z) > zTol || a.Dist2To(b) < minDist2)
            continue;
        const TPMVec3D mid = (a + b) * 0.5;
        if (samples.IsHavingPoint(mid, 0.05))
            continue;
        const TPMVec3D origin = samples.GetFirst();
        const double dm = origin.Dist2To(mid);
        for (int j = 1; j < samples.GetPointNumber(); ++j)
            if (origin.Dist2To(samples[j]) > dm) {
                samples.InsertBefore(j, mid);
                ++inserted;
                break;
            }
    }
}

bool TAVCLFinishCP::GetNearestConst(std::vector<TPMCLPathElm>& upper, std::vector<TPMCLPathElm>& lower,
                                    const double& height)
{
    upper.clear();
    lower.clear();
    if (m_ZSortLists.empty())
        return false;
    for (std::size_t k = 0; k < m_ZSortLists.size(); ++k)
        if (m_ZSortLists[k].Z < height) {
            lower = m_ZSortLists[k].Elms;
            if (k > 0)
                upper = m_ZSortLists[k - 1].Elms;
            return true;
        }
    return false;
}

bool TAVCLFinishCP::GetNearPntOmitPlane(const std::vector<TPMCLPathElm>& listA, const std::vector<TPMCLPathElm>& listB,
                                        const TPMVec3D& p, const TPMPlane& plane, TPMVec3D& nearA, TPMVec3D& nearB)
{
    if (listA.empty() || listB.empty())
        return false;
    auto nearest = [&](const std::vector<TPMCLPathElm>& list, TPMVec3D& out, bool& ccw) {
        double best = 9999999.0;
        bool found = false;
        for (const TPMCLPathElm& e : list) {
            TPMDblArray params;
            if (!e.CutPlane(plane, params))
                continue;
            for (int k = 0; k < params.GetSize(); ++k) {
                const TPMVec3D c = e.GetIndexPoint(params[k]);
                const double dist = c.Dist(p);
                if (dist <= best) {
                    best = dist;
                    out = c;
                    ccw = e.IsCCW();
                    found = true;
                }
            }
        }
        return found;
    };
    bool ccwA = false, ccwB = false;
    if (!nearest(listA, nearA, ccwA) || !nearest(listB, nearB, ccwB))
        return false;
    return ccwA == ccwB;
}

bool TAVCLFinishCP::GetLengthPoint(const TPMCLPathElm& elm, const double& length, TPMVec3D& point)
{
    if (elm.IsEmpty() || elm.GetLength() < length)
        return false;
    double rem = length;
    for (int k = 1; k < elm.GetPointNumber(); ++k) {
        const TPMVec3D a = elm[k - 1], b = elm[k];
        const double d = a.Dist(b);
        if (std::fabs(rem - d) < 1e-7) {
            point = b;
            return true;
        }
        if (rem < d) {
            point = a + (b - a) * (rem / d);
            return true;
        }
        rem -= d;
    }
    return false;
}

bool TAVCLFinishCP::GetCheckPoints(const TPMCLPathElm& elm, const int&, std::vector<TPMVec3D>& points)
{
    points.clear();
    if (elm.IsEmpty())
        return false;
    const int n = elm.GetPointNumber();
    const double length = elm.GetLength();
    points.push_back(elm.GetFirst());
    for (int i = 1; i <= n; ++i) {
        TPMVec3D q;
        if (GetLengthPoint(elm, i * length / n, q))
            points.push_back(q);
    }
    points.push_back(elm.GetLast());
    return true;
}

int TAVCLFinishCP::AppendRemoveRun(int start, int end, const std::vector<bool>& flags, const TPMPntsLine& samples,
                                   const TPMCLPathElm& elm, std::vector<TPMCLPathElm>& out)
{
    const int m = samples.GetPointNumber() - 1;
    auto flag = [&](int i) {
        return i >= 0 && i < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(i)];
    };
    int n = start != 0 ? start + 1 : 0;
    int count = 0;
    for (int i = n + 1; i <= end; ++i) {
        ++count;
        if (flag(i))
            break;
    }
    if (start == 0 && !flag(1) && !flag(2))
        return 2;
    n += count;
    if (n < m && !flag(n + 1))
        return count;
    if (elm.IsEmpty() || start < 0 || start > m || n < 0 || n > m)
        return count;
    const TPMVec3D c = elm.GetLast();
    TPMCLPathElm e = elm;
    e.ClearPoints();
    TPMPntsLine points;
    if (CollectEndPoints(samples[start], samples[n], c, elm, points)) {
        e.SetPointsLine(points);
        if (out.empty()) {
            out.push_back(e);
        } else {
            TPMCLPathElm& g = out.back();
            const TPMVec3D r = g.GetLast();
            const double rd = r.Dist(c);
            if (e.GetFirst().Dist(c) > rd) {
                for (int k = 0; k < e.GetPointNumber(); ++k)
                    if (e[k].Dist(c) <= rd)
                        g.AddPoint(e[k]);
            } else {
                out.push_back(e);
            }
        }
    }
    return count;
}

bool TAVCLFinishCP::CollectEndPoints(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, const TPMPntsLine& line,
                                     TPMPntsLine& out)
{
    const double da = a.Dist(c), db = b.Dist(c);
    bool started = false;
    for (int k = 0; k < line.GetPointNumber(); ++k) {
        const double dk = line[k].Dist(c);
        if (dk > da)
            continue;
        if (!started && k > 0)
            out.AddPoint(line[k - 1]);
        started = true;
        out.AddPoint(line[k]);
        if (dk < db)
            break;
    }
    return !out.IsEmpty();
}
