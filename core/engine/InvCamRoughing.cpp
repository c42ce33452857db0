// Z-level roughing of one milling area: level contours of the offset mesh, the cut zones of
// every level, the pocket path of each zone and its CL records.
#include "core/engine/InvCamProc.h"

#include "core/engine/InvCamCLFile.h"
#include "core/engine/InvCamException.h"
#include "core/engine/InvCamParameter.h"
#include "core/engine/InvOffset.h"
#include "core/engine/IofClFile.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofContourLoops.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofReduce.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/contour/CutZone.h"
#include "core/engine/contour/MillingArea.h"
#include "core/engine/contour/PocketPath.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <ctime>
#include <functional>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace {

constexpr double kFinished = 1e9;
/// mm: how far a level that gives no closed contour (it lies on a flat of the tool-centre
/// surface) is raised before it is traced again. Small against the allowance the roughing
/// keeps (its stock less 0.02), large against the rounding that kept the level on the flat.
constexpr double kRetryRise = 0.005;
/// mm: flat faces whose heights lie closer than this are one height, and a work level this near
/// one is raised by kRetryRise: a level that near a flat slices it along the rounding of its
/// vertices and leaves no closed contour. Half the tightest bound a path keeps (0.002 mm).
constexpr double kFlatHeightsMm = 0.001;
/// mm: a loop's last point further than this from its first, in x or y, gets a closing element.
/// Only a point that is the same to rounding is left closed by itself.
constexpr double kOpenLoopGapMm = 1e-9;
/// Loops of a level enclosing less than this (mm^2) get no cut zone of their own.
constexpr double kMinLoopArea = 0.1;

/// One closed loop of line elements through the polyline's points at height z.
std::unique_ptr<contour::ElemList> LoopOf(const IofHoPolyline& poly, double z, int tag)
{
    auto list = contour::NewElemList(poly.m_nCount + 1);
    const int n = poly.m_nCount;
    for (int i = 0; i + 1 < n; ++i) {
        const IofPoint2d a = poly.m_pPoints[i];
        const IofPoint2d b = poly.m_pPoints[i + 1];
        (void)contour::AddElem(*list, contour::ContElem::Line({a.x, a.y}, {b.x, b.y}, z, z), tag);
    }
    if (n > 2) {
        const IofPoint2d a = poly.m_pPoints[n - 1];
        const IofPoint2d b = poly.m_pPoints[0];
        if (std::fabs(a.x - b.x) > kOpenLoopGapMm || std::fabs(a.y - b.y) > kOpenLoopGapMm)
            (void)contour::AddElem(*list, contour::ContElem::Line({a.x, a.y}, {b.x, b.y}, z, z), tag);
    }
    return list;
}

} // namespace

void InvCamZLScRoughing::FreeLevelContours()
{
    m_pContourMap.reset(); // it refers to the contours
    for (auto* list : m_levelContours) {
        if (!list)
            continue;
        for (auto* poly : *list)
            delete poly;
        delete list;
    }
    m_levelContours.clear();
}

int InvCamZLScRoughing::GetHorizontalHeights(std::vector<double>& heights)
{
    return GetHorizontalHeights(*m_pInvOffset, m_pMesh, m_nBlockX, m_nBlockY, heights);
}

int InvCamZLScRoughing::GetHorizontalHeights(InvOffset& offset, IofMeshModel* mesh, int blocksX, int blocksY,
                                             std::vector<double>& heights)
{
    heights.clear();
    std::vector<double> all;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            if (offset.SetBlockMesh(bx, by, mesh, 1, 0) != 0)
                return -2;
            std::vector<double> block;
            if (mesh->GetHorizontalZ(block, kFlatHeightsMm) != 0)
                return -3;
            all.insert(all.end(), block.begin(), block.end());
        }
    std::sort(all.begin(), all.end(), std::greater<>());
    for (double h : all)
        if (heights.empty() || heights.back() - h > kFlatHeightsMm)
            heights.push_back(h);
    return static_cast<int>(heights.size());
}

void InvCamZLScRoughing::ShiftOffHorizontalFaces(const std::vector<double>& horizontal, std::vector<double>& work)
{
    for (double& z : work)
        for (double h : horizontal) {
            if (std::fabs(z - h) < kFlatHeightsMm) {
                z += kRetryRise;
                break;
            }
            if (h < z)
                break;
        }
}

namespace {

/// A copy of a traced contour whose points take storage of their own size: the contours of
/// every block are held until the levels are joined, and the room the tracing grew them by
/// would add a third again to the run's peak. The points and the box are the contour's.
IofHoPolyline* exactCopy(const IofHoPolyline& contour)
{
    if (contour.m_nCapacity <= 0)
        return new IofHoPolyline(contour);
    auto* copy = new IofHoPolyline(contour.GetZ(), 0);
    copy->SetPoints(contour.m_pPoints, contour.m_nCount, contour.m_nCount);
    std::copy(std::begin(contour.m_box), std::end(contour.m_box), copy->m_box);
    return copy;
}

/// The exact copies of the contours of levels 0 to n - 1, level after level, made on all cores.
std::vector<IofHoPolyline*> exactCopies(const std::vector<std::vector<IofHoPolyline>>& contours, int n)
{
    std::vector<const IofHoPolyline*> sources;
    for (int i = 0; i < n && i < static_cast<int>(contours.size()); ++i)
        for (const IofHoPolyline& c : contours[static_cast<std::size_t>(i)])
            sources.push_back(&c);
    std::vector<IofHoPolyline*> copies(sources.size());
    const int count = static_cast<int>(sources.size());
    constexpr int kContoursPerPiece = 32;
    IofParallelForOnIdleWorkers(
        IofThreadCount(0, count / kContoursPerPiece), count, kContoursPerPiece, [&](int begin, int end) {
            for (int k = begin; k < end; ++k)
                copies[static_cast<std::size_t>(k)] = exactCopy(*sources[static_cast<std::size_t>(k)]);
        });
    return copies;
}

} // namespace

bool InvCamZLScRoughing::CreateContour()
{
    FreeLevelContours();
    const int n = static_cast<int>(m_zLevels.size());
    if (n == 0 || !m_pMesh || !m_pInvOffset)
        return false;
    IofCutMeshModel cut(m_pMesh);
    m_levelHeights = m_zLevels;
    m_levelContours.assign(static_cast<std::size_t>(n), nullptr);
    std::vector<double> work = m_zLevels;
    const bool singleBlock = m_nBlockX == 1 && m_nBlockY == 1;
    std::vector<double> horizontal;
    if (GetHorizontalHeights(horizontal) < 0)
        horizontal.clear();
    ShiftOffHorizontalFaces(horizontal, work);
    m_procLog << "##Phase1 BeforeRetry Start\n";
    SetStepProgress(15);

    int retries = 0;
    for (;;) {
        std::vector<char> retry(static_cast<std::size_t>(n), 0);
        std::vector<std::list<ContPieceInfo*>> pieces(static_cast<std::size_t>(n));
        auto freePieces = [&] {
            for (auto& l : pieces) {
                for (auto* p : l)
                    delete p;
                l.clear();
            }
        };
        std::vector<std::list<IofHoPolyline*>> whole(static_cast<std::size_t>(n));
        auto freeWhole = [&](int i) {
            for (auto* p : whole[static_cast<std::size_t>(i)])
                delete p;
            whole[static_cast<std::size_t>(i)].clear();
        };
        bool sliceFailed = false;
        for (int by = 0; by < m_nBlockY && !sliceFailed; ++by) {
            for (int bx = 0; bx < m_nBlockX && !sliceFailed; ++bx) {
                if (m_pInvOffset->SetBlockMesh(bx, by, m_pMesh, 1, 0) != 0 || !m_pMesh->ActiveBlock()) {
                    sliceFailed = true;
                    break;
                }
                SetWorkProgress(15, 20, by * m_nBlockX + bx, m_nBlockX * m_nBlockY);
                std::vector<std::vector<IofHoPolyline>> contours;
                std::vector<int> failed;
                const int status = cut.GetContPolyline(work, contours, failed, true);
                if (status < 0 || (status == 1 && failed.empty())) {
                    sliceFailed = true;
                    break;
                }
                for (int i : failed)
                    if (i >= 0 && i < n)
                        retry[static_cast<std::size_t>(i)] = 1;
                const IofMeshBlock* block = m_pMesh->ActiveBlock();
                const std::vector<IofHoPolyline*> copies = exactCopies(contours, n);
                std::size_t next = 0;
                for (int i = 0; i < n && i < static_cast<int>(contours.size()); ++i) {
                    for (std::size_t c = 0; c < contours[static_cast<std::size_t>(i)].size(); ++c) {
                        if (singleBlock) {
                            whole[static_cast<std::size_t>(i)].push_back(copies[next++]);
                            continue;
                        }
                        double box[5] = {block->box[0], block->box[1], block->box[2], block->box[3], block->box[4]};
                        auto* piece = copies[next++];
                        ContPieceInfo* info = CreateContInfo(m_nBlockX, m_nBlockY, bx, by, box, piece);
                        if (info)
                            pieces[static_cast<std::size_t>(i)].push_back(info);
                        else
                            delete piece;
                    }
                }
            }
        }
        if (sliceFailed) {
            freePieces();
            for (int i = 0; i < n; ++i)
                freeWhole(i);
            return false;
        }
        SetStepProgress(20);
        // Each level's pieces are joined on their own, on all cores, into the level's own list;
        // the levels are then taken in order below, as on one core.
        std::vector<int> joining;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (work[k] < kFinished && !retry[k] && !singleBlock && !pieces[k].empty())
                joining.push_back(i);
        }
        std::vector<int> joined;
        std::vector<char> reducedAll(static_cast<std::size_t>(n), 1);
        // Pieces joined across block borders keep the points the borders cut in; thinned
        // before the closure check, a failed thinning retries the level.
        ConcatLevels(&cut, pieces, joining, IofThreadCount(0, static_cast<int>(joining.size())), whole, joined,
                     [&](int level) {
                         for (auto* p : whole[static_cast<std::size_t>(level)])
                             if (IofReduceContPolyline(*this, p, m_reductionTol, m_reductionAngle, 0, 0, 0) != 0)
                                 reducedAll[static_cast<std::size_t>(level)] = 0;
                     });
        bool again = false;
        for (int i = 0, next = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // The levels move the bar from 20 on, through the first half of what is left of
            // the contour stage (the rest is keeping the contours off the surface).
            SetWorkProgress(20, 45, i, n);
            if (work[k] >= kFinished)
                continue;
            bool ok = !retry[k];
            const bool reduced = reducedAll[k] != 0;
            if (next < static_cast<int>(joining.size()) && joining[static_cast<std::size_t>(next)] == i) {
                ok = joined[static_cast<std::size_t>(next)] == 0;
                ++next;
            }
            if (ok && i == m_nForceOpenLevel)
                ok = false;
            if (ok) {
                for (auto* p : whole[k])
                    if (!p->IsClosed(ioftol::kPolylinePointMm))
                        ok = false;
            }
            ok = ok && reduced;
            if (!ok) {
                again = true;
                freeWhole(i);
                work[k] += kRetryRise;
                continue;
            }
            if (!whole[k].empty()) {
                m_levelContours[k] = new std::list<IofHoPolyline*>(std::move(whole[k]));
                whole[k].clear();
            }
            m_levelHeights[k] = work[k];
            work[k] = kFinished;
        }
        freePieces();
        if (!again)
            break;
        // Slicing and joining retries share one limit: past it the area fails rather than
        // leaving a level above the mesh without contours.
        if (++retries > kRetryLimit) {
            for (int i = 0; i < n; ++i)
                if (work[static_cast<std::size_t>(i)] < kFinished)
                    m_procLog << "### InvCamZLScRoughing::CreateContour : level " << i
                              << " could not be contoured (Z = " << work[static_cast<std::size_t>(i)] << ")\n";
            for (int i = 0; i < n; ++i)
                freeWhole(i);
            return false;
        }
        for (int i = 0; i < n; ++i)
            freeWhole(i);
    }
    m_procLog << "##Phase2 Retry End\n";
    m_procLog.Flush();
    SplitCrossedContours();
    if (!CreateContourMap())
        return false;
    m_procLog << "##Phase3 CreateContourMap End\n";
    m_procLog.Flush();
    if (!KeepContoursOffSurface(cut))
        return false;
    // Pushing a contour off the surface where two of them touch can fold it again.
    SplitCrossedContours();
    return true;
}

namespace {

/// Whether point p lies inside the closed polygon (even-odd rule).
bool insideLoop(const std::vector<IofPoint2d>& loop, const IofPoint2d& p)
{
    bool inside = false;
    for (std::size_t k = 0, n = loop.size(); k < n; ++k) {
        const IofPoint2d& a = loop[k];
        const IofPoint2d& b = loop[(k + 1) % n];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

/// Whether a loop split off a self-crossing contour bounds material or free space of its own
/// that the main loop (the largest) does not: free space lies left of every contour, so a
/// clockwise loop bounds material and a counter-clockwise one free space. Kept: islands of
/// material inside a free pocket, islands beside the main island, pockets beside the main
/// pocket. Dropped: the slivers a fold leaves (free space inside an island, material outside
/// a pocket) and loops that would nest inside the main one with its own meaning.
bool keepsSplitLoop(const IofContourLoop& main, const IofContourLoop& loop)
{
    if (std::fabs(loop.area) < kMinLoopArea)
        return false;
    const IofPoint2d& probe = loop.points[loop.points.size() / 2];
    const bool inside = insideLoop(main.points, probe);
    if (main.area < 0)
        return loop.area < 0 && !inside;
    return loop.area < 0 ? inside : !inside;
}

} // namespace

void InvCamZLScRoughing::SplitCrossedContours()
{
    // Each closed contour is split on its own, on all cores; the loops it keeps then go into
    // its level's list behind it, in the order of one core.
    struct Split {
        std::list<IofHoPolyline*>* list = nullptr;
        std::list<IofHoPolyline*>::iterator at;
        std::vector<IofContourLoop> loops;
    };
    std::vector<Split> splits;
    for (auto* list : m_levelContours)
        if (list)
            for (auto it = list->begin(); it != list->end(); ++it)
                if ((*it)->IsClosed(ioftol::kPolylinePointMm))
                    splits.push_back({list, it, {}});
    const int count = static_cast<int>(splits.size());
    IofParallelFor(IofThreadCount(0, count), count, 1, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            Split& split = splits[static_cast<std::size_t>(k)];
            const IofHoPolyline* poly = *split.at;
            const std::vector<IofPoint2d> pts(poly->m_pPoints, poly->m_pPoints + poly->m_nCount);
            split.loops = IofSplitAtSelfCrossings(pts);
        }
    });
    for (Split& split : splits) {
        const std::vector<IofContourLoop>& loops = split.loops;
        if (loops.size() < 2)
            continue;
        IofHoPolyline* poly = *split.at;
        const auto main =
            std::max_element(loops.begin(), loops.end(), [](const IofContourLoop& a, const IofContourLoop& b) {
                return std::fabs(a.area) < std::fabs(b.area);
            });
        const double z = poly->GetZ();
        auto it = split.at;
        for (const IofContourLoop& loop : loops) {
            if (&loop == &*main || !keepsSplitLoop(*main, loop))
                continue;
            auto* extra = new IofHoPolyline(z, static_cast<int>(loop.points.size()));
            extra->SetPoints(loop.points.data(), static_cast<int>(loop.points.size()),
                             static_cast<int>(loop.points.size()));
            extra->SetBox();
            it = split.list->insert(std::next(it), extra);
        }
        poly->SetPoints(main->points.data(), static_cast<int>(main->points.size()),
                        static_cast<int>(main->points.size()));
        poly->SetBox();
    }
}

bool InvCamZLScRoughing::KeepContoursOffSurface(IofCutMeshModel& cut)
{
    // Slicing a mesh, then smoothing, thinning and clipping the contours, leaves chords that
    // cut across convex bends of the exact contour into the material it bounds. Every contour
    // is checked against the exact surface along all its length, and broken where a chord
    // goes in deeper than the tolerance. Contours that are cut as finishing passes are held on
    // the surface both ways: at a sharp inner corner the thinned chords stand off it too.
    IofContactPoint* contact = m_pMesh ? m_pMesh->m_pContact : nullptr;
    if (!contact)
        return true;
    double box[6] = {1e300, 1e300, m_pMesh->m_box[2], -1e300, -1e300, m_pMesh->m_box[5]};
    for (const auto* list : m_levelContours)
        if (list)
            for (const IofHoPolyline* poly : *list) {
                box[0] = std::min(box[0], poly->m_box[0]);
                box[1] = std::min(box[1], poly->m_box[1]);
                box[3] = std::max(box[3], poly->m_box[3]);
                box[4] = std::max(box[4], poly->m_box[4]);
            }
    if (box[0] > box[3])
        return true;
    const int status = contact->SetTargetFig(box, true);
    if (status == 1)
        return true;
    if (status != 0)
        return false;
    // The contours of all levels are checked on all cores at once: each check reads the
    // exact surface and changes its own contour only, so the contours come out as on one core.
    std::vector<IofHoPolyline*> all;
    for (auto* list : m_levelContours)
        if (list)
            all.insert(all.end(), list->begin(), list->end());
    // The rest of the contour stage, up to its end at 70, contour by contour.
    if (cut.KeepContoursOffSurface(all, m_surfaceTol, m_surfaceSpacing, m_touchSurface,
                                   [this](int done, int count) { SetWorkProgress(45, 70, done, count); }) != 0) {
        m_procLog << "### InvCamZLScRoughing::KeepContoursOffSurface : status = -1\n";
        return false;
    }
    m_procLog << "KeepContoursOffSurface End\n";
    return true;
}

bool InvCamZLScRoughing::CreateContourMap()
{
    m_pContourMap = std::make_unique<InvContourMap>();
    const int n = static_cast<int>(m_levelContours.size());
    // The levels' contours join the free-space tree from the top down and the material tree
    // from the bottom up, their containment tests made at once for all levels.
    std::vector<InvContourLevel> levels;
    for (int i = 0; i < n; ++i)
        if (const auto* list = m_levelContours[static_cast<std::size_t>(i)])
            levels.push_back({i, m_levelHeights[static_cast<std::size_t>(i)], list});
    m_pContourMap->AddLevels(levels);
    m_procLog << "AddContourDecsndingHeight End\n";
    m_procLog << "AddContourAcsndingHeight End\n";
    m_procLog.Flush();
    // Smoothing of the cranks that slicing a faceted mesh leaves, with reduction; after the
    // tuning a second smoothing pass with both filters and no reduction.
    const bool singleBlock = m_nBlockX == 1 && m_nBlockY == 1;
    // Each contour is smoothed and thinned on its own, on all cores; the results do not
    // depend on how they are shared out.
    auto smooth = [&](bool reduce) {
        std::vector<IofHoPolyline*> all;
        for (auto* list : m_levelContours)
            if (list)
                all.insert(all.end(), list->begin(), list->end());
        const int count = static_cast<int>(all.size());
        std::vector<char> unthinned(all.size(), 0);
        // The log is not written from several threads: what the thinning left is written below.
        IofLogFile* const log = m_log.Get();
        m_log.Attach(nullptr);
        IofParallelFor(IofThreadCount(0, count), count, 4, [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                IofHoPolyline* poly = all[static_cast<std::size_t>(k)];
                CrankSmoothing(poly, m_pMesh);
                if (!reduce) {
                    CrankSmoothing(poly);
                } else {
                    // A contour the thinning cannot take (one that comes back onto a point it
                    // kept, as the slivers a fine mesh slices do) stays as it was: it is still
                    // the level's contour, and the level is not lost for it.
                    const int keep = singleBlock ? 0 : 2;
                    if (IofReduceContPolyline(*this, poly, m_reductionTol, m_reductionAngle, keep, keep, 0) != 0)
                        unthinned[static_cast<std::size_t>(k)] = 1;
                }
                poly->UpdateBox();
            }
        });
        m_log.Attach(log);
        if (const int left = static_cast<int>(std::count(unthinned.begin(), unthinned.end(), 1)); left > 0)
            m_log << "### IofCalcCl::ReduceContPolyline : " << left << " contours left unthinned\n";
        m_procLog << "SmoothReduceContour End\n";
        m_procLog.Flush();
    };
    smooth(true);
    // A contour the clip cuts in pieces is milled piece by piece: the pieces join its level.
    for (auto& [level, piece] : m_pContourMap->Tune(m_pathTol)) {
        auto*& list = m_levelContours[static_cast<std::size_t>(level)];
        if (!list)
            list = new std::list<IofHoPolyline*>;
        list->push_back(piece.release());
    }
    m_procLog << "TuningContour End\n";
    m_procLog.Flush();
    smooth(false);
    return true;
}

bool InvCamZLScRoughing::CreateMillingArea()
{
    if (!m_pWorkArea || !m_pMillingArea)
        return false;
    auto work = LoopOf(*m_pWorkArea, 0.0, 1);
    auto mill = LoopOf(*m_pMillingArea, 0.0, 1);
    m_pAreaLoops = contour::NewElemListSet(4);
    double stock = 0;
    if (m_pParam)
        m_pParam->GetDouble("CUT_STOCK", stock);
    const contour::MillingAreaParams prm{m_toolDiam, m_toolDiam / 2, stock};
    return contour::CreateMillingAreaLists(prm, *work, *mill, *m_pAreaLoops) == 0;
}

bool InvCamZLScRoughing::CreateCutZone()
{
    m_zones.clear();
    m_pZoneTree.reset();
    m_nZoneCount = 0;
    const int n = static_cast<int>(m_levelHeights.size());
    const auto contoursOf = [&](int i) -> const std::list<IofHoPolyline*>* {
        const auto* contours =
            i < static_cast<int>(m_levelContours.size()) ? m_levelContours[static_cast<std::size_t>(i)] : nullptr;
        return contours && !contours->empty() ? contours : nullptr;
    };
    // The levels that get zones: from the top down to the first level without contours below
    // one with some.
    int levels = 0;
    for (bool seen = false; levels < n; ++levels) {
        if (contoursOf(levels))
            seen = true;
        else if (seen)
            break;
    }
    // Each level's zones are cut on their own, on all cores; the tree takes them level by level
    // below, in the order of one core, so the zones' numbers and the paths come out the same.
    struct LevelZones {
        std::unique_ptr<contour::ZoneRegionSet> regions;
        int status = 0;
    };
    std::vector<LevelZones> cut(static_cast<std::size_t>(levels));
    std::atomic<int> done{0};
    const std::thread::id caller = std::this_thread::get_id();
    IofParallelFor(IofThreadCount(0, levels), levels, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const double z = m_levelHeights[static_cast<std::size_t>(i)];
            auto loops = contour::NewElemListSet(4);
            if (const auto* contours = contoursOf(i))
                for (const IofHoPolyline* poly : *contours) {
                    auto loop = LoopOf(*poly, z, 0);
                    if (std::fabs(contour::GetElemListArea(*loop)) >= kMinLoopArea)
                        contour::AddElemList(loops.get(), std::move(loop));
                }
            LevelZones& level = cut[static_cast<std::size_t>(i)];
            level.regions = contour::NewZoneRegionSet();
            level.regions->z = z;
            level.status = contour::CreateCutZoneRegions(*m_pAreaLoops, *loops, *level.regions);
            // Within the zone stage, between the step values 70 and 90.
            const int finished = ++done;
            if (std::this_thread::get_id() == caller)
                SetWorkProgress(70, 90, finished, n);
        }
    });
    // The levels up to the first that failed, each zone of them made in order (its number is
    // its place in that order).
    int made = 0;
    while (made < levels && cut[static_cast<std::size_t>(made)].status == 0)
        ++made;
    std::vector<std::vector<std::unique_ptr<InvCutZoneTree>>> nodes(static_cast<std::size_t>(made));
    // The same nodes once the tree holds them (a tested zone may be hung before its tests).
    std::vector<std::vector<const InvCutZoneTree*>> zonesOf(static_cast<std::size_t>(made));
    // The zones are numbered in order here, and their outlines made on all cores after.
    bool aboveEmpty = true;
    std::vector<InvCutZoneTree*> outlining;
    for (int i = 0; i < made; ++i) {
        if (contoursOf(i))
            aboveEmpty = false;
        for (const auto& region : cut[static_cast<std::size_t>(i)].regions->regions) {
            if (!region || !region->outerPolygon)
                continue;
            auto node = std::make_unique<InvCutZoneTree>();
            node->NumberZone(*region, i, m_levelHeights[static_cast<std::size_t>(i)], aboveEmpty ? 1 : 0);
            outlining.push_back(node.get());
            zonesOf[static_cast<std::size_t>(i)].push_back(node.get());
            nodes[static_cast<std::size_t>(i)].push_back(std::move(node));
        }
    }
    constexpr int kZonesAPiece = 4;
    const int zoneCount = static_cast<int>(outlining.size());
    IofParallelFor(IofThreadCount(0, zoneCount / kZonesAPiece), zoneCount, kZonesAPiece, [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
            outlining[static_cast<std::size_t>(k)]->OutlineZone();
    });
    // A zone hangs under the first zone one level up, in the tree's order, that holds it: the
    // zones one level up are all that it is tested against, so every such test is made ahead,
    // those of as many levels at once as kZoneTestsAtOnce allows, and the tree is then built
    // level by level as on one core.
    struct Test {
        const InvCutZoneTree* zone;
        const InvCutZoneTree* node;
        char holds = 0;
    };
    constexpr std::size_t kZoneTestsAtOnce = std::size_t(1) << 20;
    std::vector<Test> tests;
    std::unordered_map<const InvCutZoneTree*, std::size_t> firstTest;  // a node's tests, by zone
    std::unordered_map<const InvCutZoneTree*, std::size_t> placeAbove; // a zone's place in its level
    const auto testsOf = [&](int i) {
        return i == 0 ? 0
                      : zonesOf[static_cast<std::size_t>(i)].size() * zonesOf[static_cast<std::size_t>(i - 1)].size();
    };
    const auto listTests = [&](int i) {
        if (i == 0)
            return;
        const std::vector<const InvCutZoneTree*>& above = zonesOf[static_cast<std::size_t>(i - 1)];
        for (std::size_t a = 0; a < above.size(); ++a)
            placeAbove.emplace(above[a], a);
        for (const InvCutZoneTree* node : zonesOf[static_cast<std::size_t>(i)]) {
            firstTest.emplace(node, tests.size());
            for (const InvCutZoneTree* zone : above)
                tests.push_back({zone, node});
        }
    };
    const auto hangLevel = [&](int i) {
        if (!m_pZoneTree)
            m_pZoneTree = std::make_unique<InvCutZoneTree>();
        for (auto& node : nodes[static_cast<std::size_t>(i)]) {
            const InvCutZoneTree* const placed = node.get();
            const auto holds = [&](const InvCutZoneTree& zone) {
                return tests[firstTest.at(placed) + placeAbove.at(&zone)].holds != 0;
            };
            if (InvCutZoneTree* parent = m_pZoneTree->InsertionParent(*node, holds)) {
                InvCutZoneTree::Hang(node, *parent);
                ++m_nZoneCount;
                continue;
            }
            const contour::ZonePolygon& outer = *node->m_pZone->m_pRegion->outerPolygon;
            if (m_pZoneTree->InsertUnderLargestShare(node)) {
                ++m_nZoneCount;
                m_procLog << "### InvCamZLScRoughing::CreateCutZone : zone of level " << i
                          << " hung under the zone above that holds most of it, box (" << outer.minX << ", "
                          << outer.minY << ") - (" << outer.maxX << ", " << outer.maxY << ")\n";
                continue;
            }
            // No zone one level up overlaps it: it cannot be reached from above, so it is not cut.
            m_procLog << "### InvCamZLScRoughing::CreateCutZone : zone of level " << i << " dropped, box ("
                      << outer.minX << ", " << outer.minY << ") - (" << outer.maxX << ", " << outer.maxY << ")\n";
        }
        m_zones.push_back({i, std::move(cut[static_cast<std::size_t>(i)].regions)});
    };
    for (int first = 0; first < made;) {
        tests.clear();
        firstTest.clear();
        placeAbove.clear();
        int end = first;
        do
            listTests(end++);
        while (end < made && tests.size() + testsOf(end) <= kZoneTestsAtOnce);
        const int testCount = static_cast<int>(tests.size());
        IofParallelFor(IofThreadCount(0, testCount), testCount, 1, [&](int begin, int last) {
            for (int k = begin; k < last; ++k) {
                Test& test = tests[static_cast<std::size_t>(k)];
                test.holds = test.zone->Contains(*test.node) ? 1 : 0;
            }
        });
        for (int i = first; i < end; ++i)
            hangLevel(i);
        first = end;
    }
    if (made < levels) {
        m_procLog << "### InvCamZLScRoughing::CreateCutZone : level " << made
                  << " (Z = " << m_levelHeights[static_cast<std::size_t>(made)]
                  << ") failed, status = " << cut[static_cast<std::size_t>(made)].status << "\n";
        return false;
    }
    if (m_pZoneTree)
        m_pZoneTree->SortChildren();
    return true;
}

bool InvCamZLScRoughing::CreateCLData_Start()
{
    IofClFile* cl = GetClFile();
    if (!cl || !cl->Open())
        return false;
    cl->ResetStatistics(-1);
    const std::time_t now = std::time(nullptr);
    char date[64] = "";
    std::tm tmNow{};
    if (localtime_r(&now, &tmNow))
        std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y\n", &tmNow);
    WriteClHeader(3060, 52, 15, date);
    return true;
}

void InvCamZLScRoughing::AbortCalc()
{
    IofClFile* cl = GetClFile();
    if (!cl)
        return;
    cl->WriteMessage(0, GetResultMessage(m_nResultCode));
    cl->WriteError(2000, m_nResultCode, "Error.DISP-CLM.\n");
    // The calculation has failed already: the abort records are for a reader of the file, and
    // a file that does not close whole is left to the run's clean-up either way.
    (void)cl->Close();
}

void InvCamZLScRoughing::CreateCLData_Approach(double targetZ, bool coolantOn)
{
    InvCamCLFile cl(GetClFile());
    const double d = m_curPos.z - targetZ;
    auto coolant = [&] {
        if (coolantOn)
            cl.WriteCode410(1, m_nCoolant);
        coolantOn = false;
    };
    if (!m_bAppZ1 && !m_bAppZ2) {
        m_curPos.z = targetZ;
        cl.WriteMode400(401);
        cl.WriteMove(0, m_curPos);
        coolant();
        return;
    }
    if (m_bAppZ1 && m_bAppZ2) {
        if (d >= m_appZLeng1 + m_appZLeng2) {
            m_curPos.z = targetZ + m_appZLeng1 + m_appZLeng2;
            cl.WriteMode400(401);
            cl.WriteMove(0, m_curPos);
            cl.WriteMode400(410);
            coolant();
            cl.WriteFeed(0, m_appZRate1);
            m_curPos.z = targetZ + m_appZLeng2;
            cl.WriteMove(1, m_curPos);
        } else if (d >= m_appZLeng2) {
            m_curPos.z = targetZ + m_appZLeng2;
            cl.WriteMode400(410);
            coolant();
            cl.WriteFeed(0, m_appZRate1);
            cl.WriteMove(1, m_curPos);
        }
        coolant();
        m_curPos.z = targetZ;
        cl.WriteMode400(411);
        cl.WriteFeed(0, m_appZRate2);
        cl.WriteMove(1, m_curPos);
        return;
    }
    const double len = m_bAppZ1 ? m_appZLeng1 : m_appZLeng2;
    if (d >= len)
        m_curPos.z = targetZ + len;
    cl.WriteMode400(401);
    cl.WriteMove(0, m_curPos);
    cl.WriteMode400(m_bAppZ1 ? 410 : 411);
    coolant();
    cl.WriteFeed(0, m_bAppZ1 ? m_appZRate1 : m_appZRate2);
    m_curPos.z = targetZ;
    cl.WriteMove(1, m_curPos);
}

void InvCamZLScRoughing::CreateCLData_Escape(double targetZ)
{
    InvCamCLFile cl(GetClFile());
    if (m_bEscZ) {
        double step = m_escZLeng;
        bool complete = false;
        if (m_clearance - m_curPos.z < step) {
            step = m_clearance - m_curPos.z;
            complete = true;
        }
        if (targetZ - m_curPos.z < step) {
            step = targetZ - m_curPos.z;
            complete = true;
        }
        cl.WriteMode450(460);
        cl.WriteFeed(0, m_escZRate);
        m_curPos.z += step;
        cl.WriteMove(1, m_curPos);
        if (complete)
            return;
    }
    cl.WriteMode450(451);
    m_curPos.z = targetZ;
    cl.WriteMove(0, m_curPos);
}

bool InvCamZLScRoughing::CutsPocketPath(const contour::ZonePolygon& outer) const
{
    if (outer.zoneClass == 2 && (m_nSlantFlag == 0 || (m_slantPitchMin > 0 && outer.perimeter < m_slantPitchMin)))
        return false;
    if (m_slantGapMin > 0 && std::hypot(outer.maxX - outer.minX, outer.maxY - outer.minY) < m_slantGapMin)
        return false;
    return !(m_nSlantFlag == 3 && outer.zoneClass != 2);
}

contour::ZonePathParams InvCamZLScRoughing::ZonePathParamsAt(double z, const IofPoint3d& base) const
{
    contour::ZonePathParams prm;
    prm.direction = m_nTravelDirection;
    prm.toolDiameter = m_toolDiam;
    prm.toolRadius = m_toolDiam / 2;
    double stock = 0;
    if (m_pParam)
        m_pParam->GetDouble("CUT_STOCK", stock);
    prm.stock = stock;
    prm.levelZ = z;
    prm.pitch = m_planePitch;
    prm.pitchRemainderPct = 30;
    prm.zPitch = m_zPitch;
    prm.slantAngleRad = m_slantAngle;
    prm.minimumLength = m_slantLimitLeng;
    prm.horAppLength = m_bAppXy ? m_appXyDist : 0;
    prm.horEscLength = m_bEscXy ? m_escXyDist : 0;
    prm.basePoint = {base.x, base.y};
    prm.openContourLength = m_clearance - z;
    prm.contourAppLength = m_toolDiam / 2 * 1.1;
    prm.contourEscLength = m_toolDiam / 2 * 0.2;
    prm.transferJudgementLength = m_conMaxLeng;
    prm.approachClearance = m_slantSafeDist;
    prm.minimumApproachClearance = m_slantSafeDist5;
    prm.shortcutFlag = m_nContOptFlag;
    prm.shortcutLength = m_contOptRate * m_toolDiam;
    prm.shortcutCapacity = m_nShortcutCapacity;
    return prm;
}

std::vector<const InvCutZoneTree*> InvCamZLScRoughing::ClosedZonesInTraceOrder(bool notFirst)
{
    // A dry walk of the trace itself, so that the order is the trace's in either mode.
    std::vector<const InvCutZoneTree*> nodes;
    const InvCutZoneTree::ZoneStep visit = [&](InvCutZoneTree& node, bool) {
        if (node.m_pZone && node.m_pZone->m_pRegion && node.m_pZone->m_pRegion->outerPolygon) {
            const contour::ZonePolygon& outer = *node.m_pZone->m_pRegion->outerPolygon;
            if (outer.zoneClass == 2 && CutsPocketPath(outer))
                nodes.push_back(&node);
        }
        return 0;
    };
    if (m_nZCutMode != 0)
        (void)m_pZoneTree->TraceByLevels(visit, m_nZoneCount, notFirst);
    else
        (void)m_pZoneTree->TraceDepthFirst(visit, notFirst);
    return nodes;
}

/// The pocket paths of the closed zones, made on the kernel's workers in the order the trace
/// takes the zones, beside the trace that writes the CL records of the zones before them. A
/// closed zone's entry is chosen from the zone alone: its path comes out the same wherever the
/// last zone left the tool. A path that turns out to depend on it after all (a zone without
/// chords) is made again when the trace reaches the zone.
class InvCamZLScRoughing::PathsAhead {
public:
    PathsAhead(const InvCamZLScRoughing& engine, std::vector<const InvCutZoneTree*> nodes) :
        m_engine(engine), m_nodes(std::move(nodes)), m_made(m_nodes.size()), m_dependsOnBase(m_nodes.size(), 1),
        m_done(m_nodes.size(), 0)
    {
        for (std::size_t k = 0; k < m_nodes.size(); ++k)
            m_index.emplace(m_nodes[k], static_cast<int>(k));
        const int count = static_cast<int>(m_nodes.size());
        const int threads = IofThreadCount(std::max(engine.m_nPathThreads, 0), count);
        m_makeAll = [this, threads, count] {
            try {
                IofParallelFor(threads, count, 1, [&](int begin, int end) {
                    for (int k = begin; k < end && !m_stop.load(std::memory_order_relaxed); ++k)
                        Make(k);
                });
            } catch (...) {
                const std::lock_guard lock(m_mutex);
                m_failure = std::current_exception();
            }
            m_madeOne.notify_all();
        };
        // On one thread the paths are all made before the trace, and so they are where the
        // machine refuses the thread that would make them beside it.
        if (threads <= 1) {
            m_makeAll();
            return;
        }
        try {
            m_maker = std::jthread(m_makeAll);
        } catch (const std::system_error&) {
            m_makeAll();
        }
    }

    ~PathsAhead()
    {
        // The paths the trace no longer takes (it failed) are not made; those under way end.
        m_stop.store(true, std::memory_order_relaxed);
        if (m_maker.joinable())
            m_maker.join();
    }

    PathsAhead(const PathsAhead&) = delete;
    PathsAhead& operator=(const PathsAhead&) = delete;

    /// The path made ahead for `node`, once it is made; none for a zone that is not made ahead
    /// or whose path depends on where the tool comes from. Throws what the making threw.
    std::optional<MadePath> Take(const InvCutZoneTree& node)
    {
        const auto at = m_index.find(&node);
        if (at == m_index.end())
            return std::nullopt;
        const auto k = static_cast<std::size_t>(at->second);
        {
            std::unique_lock lock(m_mutex);
            m_madeOne.wait(lock, [&] { return m_done[k] || m_failure; });
            if (!m_done[k])
                std::rethrow_exception(m_failure);
        }
        if (m_dependsOnBase[k])
            return std::nullopt;
        return std::move(m_made[k]);
    }

private:
    void Make(int k)
    {
        const auto at = static_cast<std::size_t>(k);
        const InvCutZoneTree& node = *m_nodes[at];
        bool used = true;
        m_made[at].pair = contour::NewPathPntListPair(100);
        m_made[at].status = contour::CreateZonePocketPath(m_engine.ZonePathParamsAt(node.m_pZone->m_z, IofPoint3d{}),
                                                          *node.m_pZone->m_pRegion, *m_made[at].pair, &used);
        m_dependsOnBase[at] = used ? 1 : 0;
        {
            const std::lock_guard lock(m_mutex);
            m_done[at] = 1;
        }
        m_madeOne.notify_all();
    }

    const InvCamZLScRoughing& m_engine;
    std::vector<const InvCutZoneTree*> m_nodes;
    std::unordered_map<const InvCutZoneTree*, int> m_index;
    std::vector<MadePath> m_made;
    std::vector<char> m_dependsOnBase;
    std::mutex m_mutex;
    std::condition_variable m_madeOne;
    std::vector<char> m_done;     // under m_mutex
    std::exception_ptr m_failure; // under m_mutex
    std::atomic<bool> m_stop{false};
    std::function<void()> m_makeAll;
    std::jthread m_maker;
};

int InvCamZLScRoughing::CreateCLData_CutZone(InvCutZoneTree& node, bool notFirst)
{
    InvCamCLFile cl(GetClFile());
    const contour::ZoneRegion& zone = *node.m_pZone->m_pRegion;
    const int level = node.m_nLevel;
    const double z = node.m_pZone->m_z;
    const int number = node.m_pZone->m_nNumber;
    const contour::ZonePolygon& outer = *zone.outerPolygon;
    const IofPoint3d first =
        outer.pointCount > 0 ? IofPoint3d{outer.points[0].x, outer.points[0].y, z} : IofPoint3d{0, 0, z};
    if (outer.zoneClass == 2) {
        if (m_nSlantFlag == 0)
            return 0;
        if (m_slantPitchMin > 0 && outer.perimeter < m_slantPitchMin) {
            cl.WritePoint(1, first);
            return 0;
        }
    }
    if (m_slantGapMin > 0 && std::hypot(outer.maxX - outer.minX, outer.maxY - outer.minY) < m_slantGapMin) {
        cl.WritePoint(2, first);
        return 0;
    }
    if (m_nSlantFlag == 3 && outer.zoneClass != 2)
        return 0;

    const contour::ZonePathParams prm = ZonePathParamsAt(z, m_curPos);
    std::unique_ptr<contour::PathPntListPair> pair;
    int status = 0;
    if (std::optional<MadePath> made = m_pPathsAhead ? m_pPathsAhead->Take(node) : std::nullopt) {
        pair = std::move(made->pair);
        status = made->status;
    } else {
        pair = contour::NewPathPntListPair(100);
        status = contour::CreateZonePocketPath(prm, zone, *pair);
    }
    if (status != 0) {
        m_procLog << "### InvCamZLScRoughing::CreateCLData_CutZone : zone " << number << " (Z = " << z << ") failed\n";
        DumpCutZone(node, prm);
        throw InvCamExceptionCalcCL(number, z);
    }
    const contour::PathPntList& pts = *pair->first;
    if (pts.count == 0)
        return 0;
    auto pointAt = [&](int i) {
        return IofPoint3d{pts.points[3 * static_cast<std::size_t>(i)], pts.points[3 * static_cast<std::size_t>(i) + 1],
                          pts.points[3 * static_cast<std::size_t>(i) + 2]};
    };
    auto codeAt = [&](int i) { return pts.codes[static_cast<std::size_t>(i)]; };
    const IofPoint3d p0 = pointAt(0);

    bool overP0 = false;
    if (m_bNothingCut) {
        if (notFirst)
            cl.WriteMode500(500);
        else
            cl.WriteMode400(400);
    } else if (std::fabs(m_curPos.x - p0.x) < ioftol::kSamePointMm &&
               std::fabs(m_curPos.y - p0.y) < ioftol::kSamePointMm) {
        overP0 = true;
    } else {
        CreateCLData_Escape(m_clearance);
        cl.WriteMode500(500);
    }
    if (level != m_nLastLevel || m_nZCutMode == 0) {
        m_nLastLevel = level;
        cl.WriteValue600(1, z);
    }
    if (!overP0) {
        m_curPos.x = p0.x;
        m_curPos.y = p0.y;
        cl.WriteMove(0, m_curPos);
    }
    CreateCLData_Approach(p0.z, m_bNothingCut);
    m_bNothingCut = false;

    enum { kNone, kEntered, kStarted } xyApp = kNone;
    int i = 1;
    const int code0 = codeAt(0);
    if (code0 == 10 && m_bAppXy) {
        cl.WriteMode400(420);
        cl.WriteFeed(0, m_appXyRate);
        xyApp = kEntered;
    } else if (code0 == 20) {
        cl.WriteMode500(530);
        cl.WriteFeed(0, m_slantFeed);
        // The ramp runs through the points coded 20; cutting continues after it.
        while (i < pts.count) {
            m_curPos = pointAt(i);
            cl.WriteMove(1, m_curPos);
            const bool more = i + 1 < pts.count && codeAt(i + 1) == 20;
            ++i;
            if (!more)
                break;
        }
    } else {
        cl.WriteMode550(550);
        cl.WriteFeed(0, m_planeFeed);
    }

    double feed = m_planeFeed;
    int moveKind = 1;
    enum { kNoLift, kLiftDue, kReenter } lift = kNoLift;
    int prev = (code0 == 20 || (code0 == 10 && m_bAppXy)) ? -1 : 0;
    auto feedOf = [&](int c) { return c == 0 ? m_planeFeed : c == 100 ? m_contFeed : m_xyFeed; };
    for (; i < pts.count; ++i) {
        const IofPoint3d p = pointAt(i);
        const int c = codeAt(i);
        bool escXy = false;
        if (c != prev) {
            const bool quiet = lift != kNoLift || xyApp != kNone;
            auto cutMode = [&](double f) {
                feed = f;
                if (!quiet) {
                    cl.WriteMode550(550);
                    cl.WriteFeed(0, feed);
                    m_curPos.z = p.z;
                }
            };
            switch (c) {
            case 0:
                cutMode(m_planeFeed);
                break;
            case 1:
                cutMode(m_xyFeed);
                break;
            case 4:
                cutMode(m_conFeed);
                break;
            case 100:
                cutMode(m_contFeed);
                break;
            case 2:
            case 102:
            case 40:
            case 140:
                lift = kLiftDue;
                break;
            case 3:
            case 103:
            case 41:
            case 141:
                escXy = true;
                lift = kLiftDue;
                break;
            case 50:
                escXy = true;
                break;
            case 10:
                if (m_bAppXy)
                    xyApp = kStarted;
                break;
            case 30:
                break;
            case 131:
                feed = m_xyFeed;
                cl.WriteMode550(550);
                cl.WriteFeed(0, feed);
                break;
            default:
                feed = m_xyFeed;
                break;
            }
            prev = c;
        }
        if (escXy && m_bEscXy) {
            cl.WriteMode450(470);
            cl.WriteFeed(0, m_escXyRate);
        }
        m_curPos.x = p.x;
        m_curPos.y = p.y;
        cl.WriteMove(moveKind, m_curPos);
        if (i + 1 >= pts.count)
            break;
        if (xyApp == kEntered) {
            xyApp = kNone;
            cl.WriteMode550(550);
            cl.WriteFeed(0, feed);
        }
        if (lift == kLiftDue) {
            CreateCLData_Escape(m_clearance);
            GetClFile()->WriteMode500(500);
            moveKind = 0;
            lift = kReenter;
        } else if (lift == kReenter) {
            CreateCLData_Approach(p.z, false);
            lift = kNoLift;
            moveKind = 1;
            if (xyApp == kStarted) {
                xyApp = kEntered;
                cl.WriteMode400(420);
                cl.WriteFeed(0, m_appXyRate);
            } else {
                feed = feedOf(codeAt(i + 1));
                cl.WriteMode550(550);
                cl.WriteFeed(0, feed);
            }
        }
    }
    return 0;
}

bool InvCamZLScRoughing::CreateCLData_TraceArea(bool notFirst)
{
    m_nLastLevel = -1;
    if (!m_pZoneTree)
        return true;
    PathsAhead ahead(*this,
                     m_nPathThreads < 0 ? std::vector<const InvCutZoneTree*>{} : ClosedZonesInTraceOrder(notFirst));
    struct Tracing {
        PathsAhead*& at;
        ~Tracing() { at = nullptr; }
    } const tracing{m_pPathsAhead = &ahead};
    const InvCutZoneTree::ZoneStep step = [this](InvCutZoneTree& node, bool nf) {
        return CreateCLData_CutZone(node, nf);
    };
    try {
        if (m_nZCutMode != 0)
            (void)m_pZoneTree->TraceByLevels(step, m_nZoneCount, notFirst);
        else
            (void)m_pZoneTree->TraceDepthFirst(step, notFirst);
    } catch (const InvCamExceptionCLFile&) {
        m_nResultCode = kClWriteFailed;
        return false;
    } catch (const InvCamExceptionCalcCL&) {
        m_nResultCode = kCalcClFailed;
        return false;
    }
    return true;
}

void InvCamZLScRoughing::DumpCutZone(const InvCutZoneTree& node, const contour::ZonePathParams& prm)
{
    // Only into a folder named for it, and only into a file that did not exist before.
    const char* folder = std::getenv("CARVONA_DIAG_DIR");
    if (!folder || !*folder || !node.m_pZone)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "CutZone%4.4d.txt", node.m_pZone->m_nNumber);
    const std::string path = (std::filesystem::path(folder) / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wx");
    if (!f)
        return;
    const std::string dashes(54, '-');
    std::fprintf(f, "%s\n", dashes.c_str());
    std::fprintf(f, "Direction         = %d\n", prm.direction);
    std::fprintf(f, "Tool radius       = %lf\n", prm.toolDiameter);
    std::fprintf(f, "     tip radius   = %lf\n", prm.toolRadius);
    std::fprintf(f, "Stock             = %lf\n", prm.stock);
    std::fprintf(f, "StrpOver          = %lf\n", prm.pitch);
    std::fprintf(f, "StrpOver Mod      = %lf\n", prm.pitchRemainderPct);
    std::fprintf(f, "StrpDown          = %lf\n", prm.zPitch);
    std::fprintf(f, "SlantAngle        = %lf\n", prm.slantAngleRad);
    std::fprintf(f, "MinimumLength     = %lf\n", prm.minimumLength);
    std::fprintf(f, "HorAppLength      = %lf\n", prm.horAppLength);
    std::fprintf(f, "HorEscLength      = %lf\n", prm.horEscLength);
    std::fprintf(f, "BasePoint         = %lf ,%lf\n", prm.basePoint.x, prm.basePoint.y);
    std::fprintf(f, "OpenContourLength = %lf\n", prm.openContourLength);
    std::fprintf(f, "ContourAppLength  = %lf\n", prm.contourAppLength);
    std::fprintf(f, "ContourEscLength  = %lf\n", prm.contourEscLength);
    std::fprintf(f, "TransferJudgementLength  = %lf\n", prm.transferJudgementLength);
    std::fprintf(f, "ApproachClearance        = %lf\n", prm.approachClearance);
    std::fprintf(f, "MinimumApproachClearance = %lf\n", prm.minimumApproachClearance);
    std::fprintf(f, "Shoutcut Flag = %d\n", prm.shortcutFlag);
    std::fprintf(f, "Shoutcut Length = %lf\n", prm.shortcutLength);
    std::fprintf(f, "%s\n", dashes.c_str());
    const double z = node.m_pZone->m_z;
    auto edges = [&](const IofHoPolyline& poly) {
        for (int i = 0; i + 1 < poly.m_nCount; ++i) {
            const IofPoint2d a = poly.m_pPoints[i], b = poly.m_pPoints[i + 1];
            std::fprintf(f, "line\nX%lfY%lfZ%lf\nX%lfY%lfZ%lf\n", a.x, a.y, z, b.x, b.y, z);
        }
    };
    edges(node.m_pZone->m_outer);
    for (const IofHoPolyline& island : node.m_pZone->m_islands) {
        std::fprintf(f, "\n");
        edges(island);
    }
    std::fclose(f);
}

bool InvCamZLScRoughing::CreateCLData_End(bool last)
{
    try {
        InvCamCLFile cl(GetClFile());
        cl.WriteMode450(451);
        cl.WriteCode410(0, m_nCoolant);
        m_curPos.z = m_toolOrigin.z;
        cl.WriteMove(0, m_curPos);
    } catch (const InvCamExceptionCLFile&) {
        m_nResultCode = kClWriteFailed;
        AbortCalc();
        return false;
    }
    return !last || CreateCLData_Finish();
}

bool InvCamZLScRoughing::CreateCLData_Finish()
{
    try {
        InvCamCLFile cl(GetClFile());
        cl.WriteMode450(450);
        cl.WriteMove(0, m_toolOrigin);
        (void)WriteClEnd(); // its records are checked by the close
        if (!GetClFile()->Close())
            throw InvCamExceptionCLFile();
    } catch (const InvCamExceptionCLFile&) {
        m_nResultCode = kClWriteFailed;
        AbortCalc();
        return false;
    }
    return true;
}

bool InvCamZLScRoughing::DoCalc(bool first, bool last)
{
    SetStepProgress(0);
    m_procLog << "### InvCamZLScRoughing::DoCalc Start \n";
    m_zones.clear();
    m_pZoneTree.reset();
    m_nZoneCount = 0;
    auto fail = [&](int code) {
        m_nResultCode = code;
        AbortCalc();
        FreeLevelContours();
        m_pZoneTree.reset();
        m_zones.clear();
        return false;
    };
    // A CL file that cannot be made fails the calculation before any of it is done.
    if (first) {
        if (!CreateCLData_Start())
            return fail(kClWriteFailed);
        m_procLog << "CreateCLData_Start End\n";
    }
    if (!CreateMillingArea())
        return fail(kMillingAreaFailed);
    m_procLog << "CreateMillingArea End\n";
    SetStepProgress(5);
    if (!CreateMeshModel())
        return fail(kMeshFailed);
    m_procLog << "CreateMeshModel End\n";
    SetStepProgress(10);
    if (!CreateContour())
        return fail(kContourFailed);
    m_procLog << "CreateContour End\n";
    SetStepProgress(70);
    const bool zonesOk = CreateCutZone();
    FreeLevelContours();
    if (!zonesOk)
        return fail(kCutZoneFailed);
    m_procLog << "CreateCutZone End\n";
    SetStepProgress(90);
    if (!m_pZoneTree)
        return fail(kMillingAreaFailed);
    if (first)
        m_curPos = m_toolOrigin;
    m_bNothingCut = true;
    if (!CreateCLData_TraceArea(!first)) {
        AbortCalc();
        m_pZoneTree.reset();
        m_zones.clear();
        return false;
    }
    m_pZoneTree.reset();
    m_zones.clear();
    m_procLog << "CreateCLData_TraceTreeArea End\n";
    SetStepProgress(95);
    if (m_bNothingCut) {
        m_nResultCode = kNoClData;
        if (last && CreateCLData_Finish())
            m_procLog << "CreateCLData_Finish End\n";
        return false;
    }
    if (!CreateCLData_End(last))
        return false;
    m_procLog << "CreateCLData_End End\n";
    m_procLog << "### InvCamZLScRoughing::DoCalc End \n";
    return true;
}
