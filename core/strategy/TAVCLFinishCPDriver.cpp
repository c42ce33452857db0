// Finishing strategy: the job over its cutting areas, the five path patterns and the builders
// that take scan lines and contours from the tool-centre mesh or from the contour-line engine.
#include "core/strategy/TAVCLFinishCP.h"

#include "core/TAVCAMCommon.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/InvCamProc.h"
#include "core/engine/InvOffset.h"
#include "core/engine/IofLogFile.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofParallel.h"
#include "core/strategy/StrategyNotes.h"
#include "platform/CNumber.h"
#include "platform/HeapUsage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <utility>

namespace {

/// The block after (col, row) in the order of the loops over the blocks (along each row, the
/// rows upwards), or (-1, -1) after the last.
std::pair<int, int> blockAfter(int col, int row, int cols, int rows)
{
    if (col + 1 < cols)
        return {col + 1, row};
    if (row + 1 < rows)
        return {0, row + 1};
    return {-1, -1};
}

constexpr double kRemoveTolMm = 0.1;
// Contours handed to a thread at a time where each is worked on its own.
constexpr int kContoursPerPiece = 16;

void trace(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

bool multiBlock(int bx, int by)
{
    return bx != 1 || by != 1;
}

} // namespace

bool TAVCLFinishCP::Execute()
{
    if (!ReadYLK())
        return false;
    TAVCAMCommon::WriteProgressRatio(5);
    const int type = GetCalcType();
    if (type < 0 || type > 4)
        return false;
    TPMCLPath job;
    const int n = GetCuttingBoxCount();
    const double divideAngle = GetDivideAngle();
    const double step = n > 0 ? 85.0 / n : 0.0;
    for (int i = 0; i < n; ++i) {
        TAVCAMCommon::SetProgressMinMax(static_cast<int>(5 + i * step), static_cast<int>(5 + (i + 1) * step));
        TAVCAMCommon::WriteProgressRatioRelative(0);
        InitializeParameter(i);
        SetDivideAngle(divideAngle);
        // Every area keeps the job's pattern, whatever a pattern did to the value.
        SetCalcType(type);
        if (type == 3)
            m_SharedModel = true;
        SetRemoveTol(kRemoveTolMm);
        if (!m_SharedModel && !CalcModel())
            return false;
        TAVCAMCommon::WriteProgressRatioRelative(5);
        if (type != 0)
            SetUpReverseCalc(GetDirX(), GetDirY());
        m_ResultPath.reset();
        bool ok = false;
        switch (type) {
        case 0:
            ok = CalcConst();
            break;
        case 1:
            ok = CalcScan();
            break;
        case 2:
            ok = CalcScanScan();
            break;
        case 3:
            ok = CalcConstScan();
            break;
        case 4:
            ok = CalcAngleScan();
            break;
        }
        if (!ok)
            return false;
        if (m_ResultPath)
            job.TakePath(*m_ResultPath);
    }
    TAVCAMCommon::SetProgressMinMax(0, 100);
    TAVCAMCommon::WriteProgressRatio(90);
    return Create3DPath(&job);
}

// ---------------------------------------------------------------------------------------------
// Intake

bool TAVCLFinishCP::ScanBlock(TPMCLPath& target, double dx, double dy)
{
    IofCutMeshModel cut(m_MeshModel.get());
    if (cut.HoldActiveBlockContact() != 0)
        return false;
    auto take = [&](const double start[2], double pitch) {
        std::vector<IofPolyline> lines;
        if (cut.GetScanPolyline({start[0], start[1]}, {dx, dy}, pitch, lines) < 0)
            return false;
        // The mesh's chords and the thinning's cut under the exact surface where it bends
        // and over steep walls: each line is held on it within the tolerance, line by line on
        // all cores.
        std::vector<TPMCLPathElm> passes(lines.size());
        std::vector<std::vector<IofPoint3d>> points(lines.size());
        const int count = static_cast<int>(lines.size());
        IofParallelFor(IofThreadCount(0, count), count, 1, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                TPMCLPathElm& work = passes[static_cast<std::size_t>(i)];
                for (const IofPoint3d& p : lines[static_cast<std::size_t>(i)].m_points)
                    work.AddPoint(p.x, p.y, p.z);
                if (m_ReducePoints)
                    work.RureziionByTol(GetReadRureziion());
                std::vector<IofPoint3d>& line = points[static_cast<std::size_t>(i)];
                line.reserve(static_cast<std::size_t>(work.GetSize()));
                for (int k = 0; k < work.GetSize(); ++k)
                    line.push_back({work[k].x, work[k].y, work[k].z});
            }
        });
        // Neighbouring lines on different cores meet the same places of the surface at once.
        cut.PrepareKeepOffSurface(points);
        // The longest lines are taken first: one taken last would hold its core while the others
        // have nothing left. Each line's result goes to its own place.
        std::vector<int> order(static_cast<std::size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return points[static_cast<std::size_t>(a)].size() > points[static_cast<std::size_t>(b)].size();
        });
        std::atomic<bool> failed{false};
        IofParallelFor(IofThreadCount(0, count), count, 1, [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                const int i = order[static_cast<std::size_t>(k)];
                std::vector<IofPoint3d>& line = points[static_cast<std::size_t>(i)];
                if (cut.KeepPolylineOffSurface(line, SurfaceTolerance(), kSurfaceSpacingMm) != 0) {
                    failed = true;
                    continue;
                }
                TPMCLPathElm& work = passes[static_cast<std::size_t>(i)];
                work.ClearPoints();
                for (const IofPoint3d& p : line)
                    work.AddPoint(p.x, p.y, p.z);
            }
        });
        if (failed)
            return false;
        for (TPMCLPathElm& pass : passes)
            target.AddElm(std::move(pass));
        return true;
    };
    if (!take(m_ScanStart, GetXYPitch()))
        return false;
    // One more line through the far side when the pitch does not land on it.
    return !m_PickRemainder || take(m_ScanEnd, 10000.0);
}

bool TAVCLFinishCP::ScanIntake(TPMCLPath& target, double dx, double dy, int cellFaces)
{
    for (int row = 0; row < m_BlockNumberY; ++row)
        for (int col = 0; col < m_BlockNumberX; ++col) {
            const auto [nextCol, nextRow] = blockAfter(col, row, m_BlockNumberX, m_BlockNumberY);
            if (m_InvOffset->SetBlockMesh(col, row, m_MeshModel.get(), 1, cellFaces, nextCol, nextRow) != 0)
                return false;
            if (!ScanBlock(target, dx, dy))
                return false;
        }
    return true;
}

bool TAVCLFinishCP::ContourIntake(TPMCLPath& target, const std::vector<double>& heights)
{
    if (heights.empty())
        return true;
    // A height on a flat face of the tool-centre surface (a floor that the tool's radius lifts
    // onto a level) cannot be traced and would lose its contours: it is cut 0.005 higher, as
    // the contour-line engine cuts its levels.
    std::vector<double> horizontal;
    if (InvCamZLScRoughing::GetHorizontalHeights(*m_InvOffset, m_MeshModel.get(), m_BlockNumberX, m_BlockNumberY,
                                                 horizontal) < 0)
        horizontal.clear();
    std::vector<double> sliced = heights;
    InvCamZLScRoughing::ShiftOffHorizontalFaces(horizontal, sliced);
    // Which heights got a contour, and which lie within some block's tool-centre surface,
    // which then crosses them: a height over the model that no block could trace is said. A
    // height within the tolerance of a block's top (a peak) or floor needs no contour.
    std::vector<char> traced(sliced.size(), 0), crossed(sliced.size(), 0);
    for (int row = 0; row < m_BlockNumberY; ++row)
        for (int col = 0; col < m_BlockNumberX; ++col) {
            // Building a block that is built already only activates it.
            if (m_InvOffset->SetBlockMesh(col, row, m_MeshModel.get(), 1, 0) != 0)
                return false;
            IofCutMeshModel cut(m_MeshModel.get());
            std::vector<std::vector<IofHoPolyline>> contours;
            std::vector<int> failed;
            const int status = m_ForceTraceFailure ? -5 : cut.GetContPolyline(sliced, contours, failed, true);
            // A trace that fails part-way would leave levels with contours missing.
            if (status < 0) {
                StrategyNotes::add(platform::formatC("finishing: contour tracing of block (%d, %d) failed (status %d)",
                                                     col, row, status));
                return false;
            }
            for (const int h : failed)
                StrategyNotes::add(platform::formatC("finishing: no contours at height %.4f of block (%d, %d): the "
                                                     "mesh is inconsistent there",
                                                     sliced[static_cast<std::size_t>(h)], col, row));
            if (const IofMeshBlock* block = m_MeshModel->ActiveBlock())
                for (std::size_t i = 0; i < sliced.size(); ++i) {
                    crossed[i] |= block->box[2] + SurfaceTolerance() < sliced[i] &&
                                  sliced[i] < block->box[5] - SurfaceTolerance();
                    traced[i] |= i < contours.size() && !contours[i].empty();
                }
            std::vector<IofHoPolyline*> all;
            for (std::vector<IofHoPolyline>& list : contours)
                for (IofHoPolyline& contour : list)
                    all.push_back(&contour);
            // A cut contour is held on the surface both ways: chords across its bends neither
            // cut in nor stand off at the corners creases make. The angle-divided pattern only
            // measures its scans by them.
            if (GetCalcType() != 4 &&
                cut.KeepContoursOffSurface(all, SurfaceTolerance(), kContourSpacingMm, /*touch=*/true) != 0)
                return false;
            // Each contour becomes an element on its own, on all cores; they join the path in
            // order.
            const int count = static_cast<int>(all.size());
            std::vector<TPMCLPathElm> elms(all.size());
            const bool reverse = GetCuttingWayConst() == 1;
            IofParallelFor(IofThreadCount(0, count / kContoursPerPiece), count, kContoursPerPiece, [&](int b, int e) {
                for (int i = b; i < e; ++i) {
                    const IofHoPolyline& contour = *all[static_cast<std::size_t>(i)];
                    TPMCLPathElm& elm = elms[static_cast<std::size_t>(i)];
                    const double z = contour.GetZ();
                    elm.Reserve(contour.m_nCount);
                    for (int k = 0; k < contour.m_nCount; ++k)
                        elm.AddPoint(contour.m_pPoints[k].x, contour.m_pPoints[k].y, z);
                    if (reverse)
                        elm.Reverse();
                }
            });
            for (TPMCLPathElm& elm : elms)
                target.AddElm(std::move(elm));
        }
    for (std::size_t i = 0; i < sliced.size(); ++i)
        if (crossed[i] && !traced[i])
            StrategyNotes::add(platform::formatC("finishing: no contour at height %.4f: the tool-centre surface "
                                                 "reaches it, but no contour of it could be traced",
                                                 sliced[i]));
    return true;
}

std::vector<double> TAVCLFinishCP::MakeHeights(double top, double bottom, double pitch)
{
    std::vector<double> heights;
    if (!(pitch > 0.0) || !(top >= bottom))
        return heights;
    for (int i = 0;; ++i) {
        const double h = top - i * pitch;
        if (h < bottom)
            break;
        heights.push_back(h);
    }
    if (bottom < heights.back())
        heights.push_back(bottom);
    return heights;
}

double TAVCLFinishCP::FinePitch() const
{
    const double f = GetDivideAngle() > 80.0 ? 0.02 : 0.2;
    return f < GetZPitch() ? f : 0.0;
}

void TAVCLFinishCP::Orient()
{
    if (GetCuttingWay() != 0)
        OneWay();
    else
        ZigZag();
}

void TAVCLFinishCP::NumberByPosition(TPMCLPath& path) const
{
    for (int i = 0; i < path.GetSize(); ++i)
        path.GetElm(i).SetGroupID(i);
}

void TAVCLFinishCP::MergeAll(TPMCLPath* path)
{
    bool more = true;
    while (more && Merge(more, path)) { }
}

// ---------------------------------------------------------------------------------------------
// Builders

bool TAVCLFinishCP::CreateConst()
{
    m_WorkPath = NewPath();
    if (!m_InvOffset || !m_MeshModel)
        return false;
    const double p = GetZPitch();
    m_ConstHeights = GetAreaType() != 0 ? MakeHeights(m_StartZ, m_EndZ, p)
                                        : MakeHeights(GetToolDia() + m_AreaBoxMax[2] + p, m_AreaBoxMin[2], p);
    if (!ContourIntake(*m_WorkPath, m_ConstHeights))
        return false;
    if (multiBlock(m_BlockNumberX, m_BlockNumberY))
        MergeAll(m_WorkPath.get());
    (void)ZSort(m_WorkPath.get());
    return true;
}

bool TAVCLFinishCP::CreateModelConst(TPMCLPath* path, double pitch)
{
    if (!path || !m_InvOffset || !m_MeshModel)
        return false;
    const std::vector<double> heights = MakeHeights(GetToolDia() + m_AreaBoxMax[2] + pitch, m_AreaBoxMin[2], pitch);
    if (!ContourIntake(*path, heights))
        return false;
    if (multiBlock(m_BlockNumberX, m_BlockNumberY))
        MergeAll(path);
    (void)ZSort(path);
    return true;
}

bool TAVCLFinishCP::CreateScan()
{
    m_WorkPath = NewPath();
    if (!m_InvOffset || !m_MeshModel)
        return false;
    SetDivideAngle(90.0 - GetDivideAngle());
    m_NextGroupID = 0;
    m_MeshModel->SetSingleVisit();
    if (!ScanIntake(*m_WorkPath, GetDirX(), GetDirY(), 1))
        return false;
    TAVCAMCommon::WriteProgressRatio(10);
    m_MeshModel.reset();
    if (multiBlock(m_BlockNumberX, m_BlockNumberY))
        MergeAll(m_WorkPath.get());
    TAVCAMCommon::WriteProgressRatio(20);
    (void)Sort();
    TAVCAMCommon::WriteProgressRatio(25);
    Orient();
    NumberByPosition(*m_WorkPath);
    TAVCAMCommon::WriteProgressRatio(30);
    return true;
}

bool TAVCLFinishCP::CreateScanScan()
{
    if (!m_InvOffset || !m_MeshModel)
        return false;
    m_CrossScanPathA = NewPath();
    m_CrossScanPathB = NewPath();
    SetDivideAngle(90.0 - GetDivideAngle());
    m_NextGroupID = 0;
    m_MeshModel->SetSingleVisit();
    for (int row = 0; row < m_BlockNumberY; ++row)
        for (int col = 0; col < m_BlockNumberX; ++col) {
            const auto [nextCol, nextRow] = blockAfter(col, row, m_BlockNumberX, m_BlockNumberY);
            if (m_InvOffset->SetBlockMesh(col, row, m_MeshModel.get(), 1, 1, nextCol, nextRow) != 0)
                return false;
            SetUpReverseCalc(1.0, 0.0);
            if (!ScanBlock(*m_CrossScanPathA, 1.0, 0.0))
                return false;
            SetUpReverseCalc(0.0, 1.0);
            if (!ScanBlock(*m_CrossScanPathB, 0.0, 1.0))
                return false;
        }
    TAVCAMCommon::WriteProgressRatio(10);
    m_MeshModel.reset();
    // Each set is joined across blocks, ordered, oriented and numbered on its own.
    auto order = [&](std::unique_ptr<TPMCLPath>& set, int merged, int sorted, int done) {
        m_WorkPath = std::move(set);
        if (multiBlock(m_BlockNumberX, m_BlockNumberY))
            MergeAll(m_WorkPath.get());
        TAVCAMCommon::WriteProgressRatio(merged);
        (void)Sort();
        TAVCAMCommon::WriteProgressRatio(sorted);
        Orient();
        NumberByPosition(*m_WorkPath);
        set = std::move(m_WorkPath);
        TAVCAMCommon::WriteProgressRatio(done);
    };
    order(m_CrossScanPathA, 20, 25, 30);
    order(m_CrossScanPathB, 40, 50, 55);
    return true;
}

bool TAVCLFinishCP::CreateConstScan()
{
    return CreateConstPasses(/*withScan=*/true);
}

bool TAVCLFinishCP::CreateConstOnly()
{
    return CreateConstPasses(/*withScan=*/false);
}

bool TAVCLFinishCP::CreateConstPasses(bool withScan)
{
    if (!SettingAreaData())
        return false;
    // The set-up of the previous area is replaced by the engine's.
    m_MeshModel.reset();
    m_InvOffset.reset();
    m_ScanPath.reset();
    trace("ExecuteZScanPath...");
    if (!ExecuteZScanPath())
        return false;
    if (!withScan) {
        TAVCAMCommon::WriteProgressRatio(40);
        return true;
    }
    // The fine run's engine is gone: what it freed goes back to the system, or the scans'
    // memory would come on top of that run's peak.
    platform::returnFreeHeap();
    TAVCAMCommon::WriteProgressRatioRelative(20);
    trace("ExecuteXScanPath...");
    if (!ExecuteXScanPath())
        return false;
    TAVCAMCommon::WriteProgressRatioRelative(40);
    return true;
}

std::unique_ptr<InvCamContourLine> TAVCLFinishCP::RunContourEngine(const std::string& linkFile, bool cut)
{
    auto engine = std::make_unique<InvCamContourLine>();
    engine->SetStrategyFiles(linkFile, GetTargetMdlName(), GetYCLFileName());
    engine->m_surfaceTol = SurfaceTolerance();
    // Contours that are cut are held on the surface both ways, as the contour pattern's are;
    // the fine ones only measure the scans that they leave out.
    if (cut) {
        engine->m_touchSurface = true;
        engine->m_surfaceSpacing = kContourSpacingMm;
    }
    return engine;
}

namespace {

// A contour-line run reports its work on the engine's scale of 0 to 100 only up to the end of
// its contour stage, 70: the roughing's zones and paths, which take the rest, do not run here.
constexpr double kContourRunLastStep = 70.0;

// Gives the run `engine` the share `low` to `high` of the strategy's window, with its last step
// at `high`: the bar then moves with the contours to the end of the run's share, and the time
// the run takes is not left standing at the last step for a jump when the next stage begins.
void setContourRunShare(InvCamContourLine& engine, double low, double high)
{
    engine.SetRelativeProgressSpan(low, low + (high - low) * 100.0 / kContourRunLastStep);
}

// The engine's log is closed and removed after a run that succeeded; a failed run keeps it.
void dropLog(InvCamContourLine& engine, bool ok)
{
    engine.EndCalc(ok);
    if (ok) {
        std::error_code ignored;
        std::filesystem::remove(engine.m_logFileName, ignored);
    }
}

} // namespace

bool TAVCLFinishCP::TakeEngineContours(InvCamContourLine& engine, TPMCLPath& path)
{
    if (engine.m_levelContours.empty())
        return false;
    // Contours held on the surface were thinned before the hold: thinned again, they would lose
    // the points it put in, and stand off at sharp inner corners.
    const bool reduce = std::exchange(m_ReducePoints, m_ReducePoints && !engine.m_touchSurface);
    // The levels' lists are taken as one, level after level: a level holds a few contours, too
    // few to share out on their own. The polylines are deleted by ProcessingConst.
    std::list<IofHoPolyline*> contours;
    for (std::list<IofHoPolyline*>* list : engine.m_levelContours)
        if (list)
            contours.splice(contours.end(), *list);
    if (!contours.empty())
        (void)ProcessingConst(&path, contours, false, 0.001);
    m_ReducePoints = reduce;
    if (multiBlock(m_BlockNumberX, m_BlockNumberY))
        MergeAll(&path);
    // The contours are sorted again before any removal searches their levels: copies kept
    // now would only be held through the next runs.
    (void)ZSort(&path, /*keepLevels=*/false);
    return true;
}

bool TAVCLFinishCP::ExecuteZScanPath()
{
    m_ConstPath = NewPath();
    const std::string ylk = GetYlkFileName();
    std::unique_ptr<InvCamContourLine> engine = RunContourEngine(ylk, /*cut=*/true);
    TAVCAMCommon::WriteProgressRatioRelative(5);
    // The engine's levels and contours move the bar on to the next value, 10.
    setContourRunShare(*engine, 5, 10);
    const bool ran = !m_ForceTraceFailure && engine->DoCalclate(m_AreaIndex);
    dropLog(*engine, ran);
    if (!ran) {
        StrategyNotes::add(platform::formatC("finishing: the contour-line run of area %d failed", m_AreaIndex));
        return false;
    }
    m_ConstHeights = engine->m_levelHeights;
    m_WorkPath.reset();
    if (!TakeEngineContours(*engine, *m_ConstPath))
        return false;
    TAVCAMCommon::WriteProgressRatioRelative(10);

    // The strategy becomes the one owner of the engine's set-up; its mesh goes first. The
    // engine itself stays alive: the set-up's objects still name its log.
    delete engine->m_pMesh;
    engine->m_pMesh = nullptr;
    m_InvOffset.reset(engine->m_pInvOffset);
    engine->m_pInvOffset = nullptr;
    m_Engines.push_back(std::move(engine));
    const std::string paging = std::filesystem::path(ylk).replace_extension(".pgf").string();
    m_MeshModel.reset(m_InvOffset->CreateIofMesh(&m_BlockNumberX, &m_BlockNumberY, paging.c_str(), 500, true));
    // The scans make each block active once: each is built in the last one's storage.
    if (m_MeshModel)
        m_MeshModel->SetSingleVisit();
    return RunFineContours(ylk);
}

bool TAVCLFinishCP::RunFineContours(const std::string& ylk)
{
    const double fine = FinePitch();
    if (fine <= 0.0)
        return true;
    const std::string fineLink = ylk + "_m";
    {
        TAVCalcFinishCLCPInfo record(ylk.c_str());
        const bool read = record.ReadYLK();
        record.SetZPitch(fine);
        record.SetYlkFileName(fineLink.c_str());
        // Without its own link file the fine run would read whatever file has that name; the
        // coarse contours alone then decide, as when the fine run fails.
        if (!read || !record.WriteYLK()) {
            StrategyNotes::add(
                platform::formatC("finishing: the fine-pitch link file %s was not written", fineLink.c_str()));
            return true;
        }
    }
    m_FineConstPath = std::make_unique<TPMCLPath>();
    m_FineConstPath->CopyParam(*m_ConstPath);
    std::unique_ptr<InvCamContourLine> fineEngine = RunContourEngine(fineLink, /*cut=*/false);
    // The fine contours come before the next value, 20, that the scans begin with.
    setContourRunShare(*fineEngine, 10, 20);
    const bool fineRan = fineEngine->DoCalclate(m_AreaIndex);
    dropLog(*fineEngine, fineRan);
    std::error_code ignored;
    std::filesystem::remove(fineLink, ignored);
    // The run's mesh and set-up are of no use to its contours: they go before the contours
    // become paths, which would otherwise add to the run's peak.
    delete fineEngine->m_pMesh;
    fineEngine->m_pMesh = nullptr;
    delete fineEngine->m_pInvOffset;
    fineEngine->m_pInvOffset = nullptr;
    platform::returnFreeHeap();
    // Without the fine contours the coarse ones alone decide what the scans leave out.
    if (fineRan && !TakeEngineContours(*fineEngine, *m_FineConstPath))
        return false;
    return true;
}

bool TAVCLFinishCP::ExecuteXScanPath()
{
    if (!m_InvOffset || !m_MeshModel)
        return false;
    m_ScanPath = NewPath();
    SetUpReverseCalc(GetDirX(), GetDirY());
    if (!ScanIntake(*m_ScanPath, GetDirX(), GetDirY(), 1))
        return false;
    m_MeshModel.reset();
    TAVCAMCommon::WriteProgressRatioRelative(30);
    m_WorkPath = std::move(m_ScanPath);
    if (multiBlock(m_BlockNumberX, m_BlockNumberY))
        MergeAll(m_WorkPath.get());
    (void)Sort();
    Orient();
    m_ScanPath = std::move(m_WorkPath);
    NumberByPosition(*m_ScanPath);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Patterns

bool TAVCLFinishCP::CalcConst()
{
    if (!CreateConst() || !m_WorkPath)
        return false;
    (void)OmitArea(0, nullptr);
    for (int i = 0; i < m_WorkPath->GetSize(); ++i)
        m_WorkPath->GetElm(i).SetSubGroupID(2);
    if (!InsertConnect(m_WorkPath.get()))
        return false;
    m_ResultPath = std::move(m_WorkPath);
    return true;
}

bool TAVCLFinishCP::CalcScan()
{
    if (!CreateScan() || !m_WorkPath)
        return false;
    (void)OmitArea(0, nullptr);
    TAVCAMCommon::WriteProgressRatio(35);
    (void)OmitArea(2, nullptr);
    TAVCAMCommon::WriteProgressRatio(40);
    (void)Grouping();
    if (GetCuttingWay() == 0)
        ZigZag();
    TAVCAMCommon::WriteProgressRatio(60);
    const int kind = std::fabs(GetDirX() - 1.0) < 1e-7 ? 0 : 1;
    for (int i = 0; i < m_WorkPath->GetSize(); ++i)
        m_WorkPath->GetElm(i).SetSubGroupID(kind);
    if (!InsertConnect(m_WorkPath.get()))
        return false;
    m_ResultPath = std::move(m_WorkPath);
    return true;
}

bool TAVCLFinishCP::CalcScanScan()
{
    if (!CreateScanScan() || !m_CrossScanPathA || !m_CrossScanPathB)
        return false;
    const int type = GetCalcType();
    auto clean = [&](std::unique_ptr<TPMCLPath>& path, double dirX, double dirY, bool progress) {
        SetDirX(dirX);
        SetDirY(dirY);
        m_WorkPath = std::move(path);
        SetCalcType(1);
        (void)OmitArea(0, nullptr);
        if (progress)
            TAVCAMCommon::WriteProgressRatio(60);
        (void)OmitArea(2, nullptr);
        SetCalcType(type);
        if (progress)
            TAVCAMCommon::WriteProgressRatio(65);
        (void)Grouping();
        if (progress)
            TAVCAMCommon::WriteProgressRatio(70);
        if (GetCuttingWay() == 0)
            ZigZag();
        path = std::move(m_WorkPath);
    };
    clean(m_CrossScanPathA, 1.0, 0.0, true);
    clean(m_CrossScanPathB, 0.0, 1.0, false);
    m_ResultPath = NewPath();
    m_ResultPath->Copy(*m_CrossScanPathA);
    for (int i = 0; i < m_ResultPath->GetSize(); ++i)
        m_ResultPath->GetElm(i).SetSubGroupID(0);
    for (int i = 0; i < m_CrossScanPathB->GetSize(); ++i) {
        TPMCLPathElm e = m_CrossScanPathB->GetElm(i);
        e.SetSubGroupID(1);
        if (i == 0)
            e.SetCLIndex(2);
        m_ResultPath->AddElm(e);
    }
    if (!InsertConnect(m_ResultPath.get()))
        return false;
    m_CrossScanPathA.reset();
    m_CrossScanPathB.reset();
    return true;
}

bool TAVCLFinishCP::CalcConstScan()
{
    m_SharedModel = true;
    const double a = GetDivideAngle();
    SetDivideAngle(90.0 - a);
    const bool withScan = 90.0 - a < 90.0;
    if (!(withScan ? CreateConstScan() : CreateConstOnly()))
        return false;
    if (withScan)
        m_WorkPath = std::move(m_ScanPath);
    const int type = GetCalcType();
    SetCalcType(1);
    (void)OmitArea(0, nullptr);
    TAVCAMCommon::WriteProgressRatio(45);
    (void)OmitArea(2, nullptr);
    TAVCAMCommon::WriteProgressRatio(50);
    SetCalcType(type);
    trace("領域切取り End");
    (void)DivideAngle();
    TAVCAMCommon::WriteProgressRatio(65);
    (void)Grouping();
    TAVCAMCommon::WriteProgressRatio(70);
    // With fine contours their levels are the ones searched: the coarse ones keep no copies.
    (void)ZSort(m_ConstPath.get(), /*keepLevels=*/!m_FineConstPath);
    EdgeTrim();
    if (m_FineConstPath) {
        (void)ZSort(m_FineConstPath.get());
        (void)RemovePath(m_FineConstPath.get());
        m_FineConstPath.reset();
    } else {
        (void)RemovePath(m_ConstPath.get());
    }
    ZSORT_ClearElmLists();
    if (GetAreaType() == 1) {
        trace("if in");
        MergeAll(m_ConstPath.get());
    }
    (void)OmitArea(0, m_ConstPath.get());
    m_ResultPath = NewPath();
    m_ResultPath->Copy(*m_ConstPath);
    for (int i = 0; i < m_ResultPath->GetSize(); ++i)
        m_ResultPath->GetElm(i).SetSubGroupID(2);
    if (withScan && m_WorkPath) {
        bool first = true;
        for (int i = 0; i < m_WorkPath->GetSize(); ++i) {
            TPMCLPathElm e = m_WorkPath->GetElm(i);
            if (e.GetPointNumber() <= 1)
                continue;
            e.SetSubGroupID(0);
            if (first)
                e.SetCLIndex(2);
            first = false;
            m_ResultPath->AddElm(e);
        }
    }
    TAVCAMCommon::SetProgressMinMax(75, 85);
    const bool linked = InsertConnect(m_ResultPath.get());
    TAVCAMCommon::SetProgressMinMax(0, 100);
    if (!linked)
        return false;
    m_ConstPath.reset();
    m_WorkPath.reset();
    return true;
}

bool TAVCLFinishCP::CalcAngleScan()
{
    if (!CreateConst() || !m_WorkPath)
        return false;
    std::unique_ptr<TPMCLPath> contours = std::move(m_WorkPath);
    m_KeepModel = true;
    const bool built = CalcModel();
    m_KeepModel = false;
    if (!built)
        return false;
    if (!CreateScan() || !m_WorkPath)
        return false;
    trace("領域切取り");
    (void)OmitArea(0, nullptr);
    const int type = GetCalcType();
    SetCalcType(1);
    (void)OmitArea(2, nullptr);
    SetCalcType(type);
    trace("領域切取り End");
    trace("分割処理");
    (void)DivideTrim();
    trace("分割処理End");
    MergeAll(m_WorkPath.get());
    (void)DivideAngle();
    (void)RemovePath(contours.get());
    (void)Grouping();
    m_ResultPath = std::move(m_WorkPath);
    return InsertConnect(m_ResultPath.get());
}
