// The simulated stock: blanks, the height-map cut, the rotary and index cuts through the
// optimiser programs, and the persistent data part.
#include "core/sim/TAVSimModel.h"

#include "core/TAVCAMCommon.h"
#include "core/TAVCoreObjectFile.h"
#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol4.h"
#include "core/sim/Op5Sol5N.h"
#include "core/sim/ViewRegistry.h"
#include "math/TPMCLPath.h"
#include "math/TPMZMap.h"
#include "math/TPMZMapCheck.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>

namespace {

/// The progress of the running cut, shared by every simulated stock.
std::atomic<double> g_progress{0.0};

constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr double kMinVolume = 1e-6;
constexpr double kMaxZRange = 10000.0;

void removeFile(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

/// Fewest node columns a worker's band of the height-map cut is worth.
constexpr int kMinBandColumns = 16;
/// Bands per worker: enough that workers which draw light bands take more of them.
constexpr int kBandsPerWorker = 4;
/// Below this many path points a cut is not worth starting workers for.
constexpr int kMinPointsForWorkers = 256;

} // namespace

TAVSimModel::TAVSimModel() : TAVSimModel(3) { }

TAVSimModel::TAVSimModel(int mode) : TAVPresentableObject(0x80FFFF), axisMode(mode)
{
    Clear();
}

TAVSimModel::~TAVSimModel()
{
    Clear();
}

TAVSimModel::TAVSimModel(const TAVSimModel& other) : TAVPresentableObject(other)
{
    copyValues(other);
}

TAVSimModel& TAVSimModel::operator=(const TAVSimModel& other)
{
    if (this != &other) {
        TAVPresentableObject::operator=(other);
        ClearData();
        copyValues(other);
    }
    return *this;
}

void TAVSimModel::copyValues(const TAVSimModel& o)
{
    targetDirName = o.targetDirName;
    boundingBox = o.boundingBox;
    mdlMaxR = o.mdlMaxR;
    indexWorkRange = o.indexWorkRange;
    indexStockRange = o.indexStockRange;
    axisWorkRange = o.axisWorkRange;
    axisStockRange = o.axisStockRange;
    stockRadius = o.stockRadius;
    wireMdlIndex = o.wireMdlIndex;
    wireMdlViewMode = o.wireMdlViewMode;
    viewDetail = o.viewDetail;
    viewTriModel = o.viewTriModel;
    wireLines = o.wireLines;
    viewModelFileName = o.viewModelFileName;
    // The copy never owns the view file: clearing it must not remove its source's file.
    writeViewFile = false;
    axisMode = o.axisMode;
    cuttingThreads = o.cuttingThreads;
    programFolderName = o.programFolderName;
}

bool TAVSimModel::SaveObjectDataPart(TAVCoreObjectFile& file)
{
    if (!TAVPresentableObject::SaveObjectDataPart(file))
        return false;
    return file.WriteInt(kObjectId) && file.WriteInt(kObjectVersion) && file.WriteInt(axisMode) &&
           file.WriteInt(wireMdlIndex) && file.WriteInt(wireMdlViewMode ? 1 : 0) && file.WriteInt(viewDetail) &&
           file.WriteInt(writeViewFile ? 1 : 0) && file.WriteInt(0);
}

bool TAVSimModel::LoadObjectDataPart(TAVCoreObjectFile& file)
{
    // The base part's result is not this part's: a file cut short fails this part's first read
    // too, and a false says no more than that.
    static_cast<void>(TAVPresentableObject::LoadObjectDataPart(file));
    std::int32_t id = 0, version = 0, mode = 0, wire = 0, wireView = 0, detail = 0, written = 0, extra = 0;
    if (!file.ReadInt(id) || id != kObjectId)
        return false;
    if (!file.ReadInt(version) || !file.ReadInt(mode) || !file.ReadInt(wire) || !file.ReadInt(wireView) ||
        !file.ReadInt(detail) || !file.ReadInt(written) || !file.ReadInt(extra))
        return false;
    axisMode = mode;
    wireMdlIndex = wire;
    wireMdlViewMode = wireView == 1;
    viewDetail = detail;
    writeViewFile = written == 1;
    for (std::int32_t i = 0; i < extra; ++i) {
        std::int32_t skipped = 0;
        if (!file.ReadInt(skipped))
            return false;
    }
    return true;
}

double TAVSimModel::GetCalcProgressRatio()
{
    return g_progress.load();
}

std::string TAVSimModel::workFile(const std::string& name) const
{
    return (std::filesystem::path(targetDirName) / name).string();
}

// ---- blanks ---------------------------------------------------------------------------------

bool TAVSimModel::MakeYSOBaseModel(const TPMBox3D& box, TPMZMap& map) const
{
    map.Clear();
    const double l = std::max(box.GetRange(0), box.GetRange(1));
    const int n = int(l / (l / 300.0)) + 1;
    double pitch = l / (n * 1.8 * viewDetail);
    double lowerBound;
    if (axisMode == 3) {
        pitch /= 5.0;
        lowerBound = l < 5.0 ? 0.005 : 0.05;
    } else {
        lowerBound = l >= 900.0 ? 1.0 : l * (0.1 / viewDetail) / 100.0;
    }
    pitch = std::max(pitch, lowerBound);
    const TPMVec2D p0(box.GetMin().x - pitch, box.GetMin().y - pitch);
    const TPMVec2D p1(box.GetMax().x + pitch, box.GetMax().y + pitch);
    if (!map.SetParam(p0, p1, pitch, pitch) || !map.AllocZMap())
        return false;
    map.AllSetZ(float(box.GetMin().z));
    map.SetNoZPos(map.GetNoZPos());
    const int ni = map.GetNi(), nj = map.GetNj();
    const float topZ = float(box.GetMax().z);
    for (int i = 1; i + 1 < ni; ++i)
        for (int j = 1; j + 1 < nj; ++j)
            map.SetZ(i, j, topZ);
    return true;
}

bool TAVSimModel::InitalBase3AxisModel(const TPMBox3D& box)
{
    baseInitialised = true;
    if (!zMap)
        zMap = std::make_unique<TPMZMap>();
    return MakeYSOBaseModel(box, *zMap);
}

bool TAVSimModel::InitalBaseIndexModel(const TPMBox3D& box)
{
    baseInitialised = true;
    TPMZMap map;
    if (!MakeYSOBaseModel(box, map))
        return false;
    const std::string file = workFile("BaseMdl.yso");
    if (!map.WriteYsoZMap(file.c_str()))
        return false;
    map.Clear();
    if (!indexSolid)
        indexSolid = std::make_unique<Op5Sol5N>(false);
    // The base model is what was just written: one that does not read back is no base model.
    const bool read = indexSolid->ReadZMapFile(file) != 0;
    removeFile(file);
    return read;
}

namespace {

struct RotaryGrid {
    double pitchX;
    int nX;
    double stepDeg;
    int nA;
    double radius;
};

RotaryGrid rotaryGrid(const TPMBox3D& box, double r, int viewDetail)
{
    RotaryGrid g{};
    const double range = box.GetRange(0);
    g.pitchX = std::max(range / 300.0, 0.025 / viewDetail);
    g.nX = int(range / g.pitchX + 0.5);
    g.stepDeg = 0.75 / viewDetail;
    g.nA = int(360.0 / g.stepDeg + 0.5);
    g.radius = r;
    if (r < 0.0001) {
        g.radius = 0.0;
        for (int iy = 0; iy < 2; ++iy)
            for (int iz = 0; iz < 2; ++iz) {
                const TPMVec3D c = box.GetCornerPoint(0, iy, iz);
                g.radius = std::max(g.radius, std::hypot(c.y, c.z));
            }
    }
    return g;
}

bool makeShell(Op5Sol4& s, const TPMBox3D& box, const RotaryGrid& g, double inner, double outer)
{
    s.header.cols = g.nX;
    s.header.rows = g.nA;
    if (!s.AllocCells(false))
        return false;
    s.header.pitchX = float(g.pitchX);
    s.header.mergeCount = 0;
    s.header.pitchY = float(g.stepDeg / 180.0 * std::numbers::pi);
    s.header.originX = float(box.GetMin().x + g.pitchX / 2);
    s.header.originY = 0.0f;
    s.header.minZ = float(inner);
    s.header.maxZ = float(outer);
    std::fill(s.top.begin(), s.top.end(), float(outer));
    std::fill(s.code.begin(), s.code.end(), std::uint8_t(2));
    return true;
}

} // namespace

bool TAVSimModel::NeoInitalBase4AxisModel(const TPMBox3D& box, double r)
{
    baseInitialised = true;
    ClearCyGroupData();
    stockRadius = r;
    const RotaryGrid g = rotaryGrid(box, r, viewDetail);
    const double R = mdlMaxR;
    for (int shell = 0; shell < 6; ++shell) {
        double inner, outer;
        if (shell < 5) {
            inner = shell * R / 5.0;
            outer = shell == 4 ? R : (shell + 1) * R / 5.0;
        } else {
            if (std::fabs(g.radius - R) < 0.01)
                break;
            inner = R;
            outer = g.radius;
        }
        SimSolidEntry entry;
        entry.solid = std::make_unique<Op5Sol4>();
        if (!makeShell(*entry.solid, box, g, inner, outer))
            return false;
        cylGroup.push_back(std::move(entry));
    }
    return true;
}

bool TAVSimModel::InitalBase4AxisModel(const TPMBox3D& box, double r)
{
    baseInitialised = true;
    if (!cylSolid)
        cylSolid = std::make_unique<Op5Sol4>();
    const RotaryGrid g = rotaryGrid(box, r, viewDetail);
    return makeShell(*cylSolid, box, g, 0.0, g.radius);
}

// ---- cutting --------------------------------------------------------------------------------

bool TAVSimModel::CuttingMdl(const TPMCLPath* path)
{
    g_progress = 0.0;
    if (!processInfo)
        return false;
    TAVCAMCommon::InitalizeExecuteMode();
    executing = false;
    baseInitialised = false;
    if (!path) {
        TPMCLPath* own = processInfo->GetCLPath();
        if (own && !own->IsEmpty())
            path = own;
    }
    bool ok = true;
    switch (axisMode) {
    case 3:
        ok = path && CuttingZMapMdl(*path);
        break;
    case 4:
        ok = path && NeoCuttingCylMdl(*path);
        break;
    case 5:
        ok = path && CuttingIndexMdl();
        break;
    default:
        break;
    }
    if (!ok)
        return false;
    removeFile(workFile("Opt.lst"));
    removeFile(workFile("out.lst"));
    return true;
}

bool TAVSimModel::CuttingZMapMdl(const TPMCLPath& path)
{
    if (!zMap || axisMode != 3 || !zMap->IsEffectiveZMap())
        return false;
    TPMTool tool(path.GetToolDia(), path.GetToolConerR());
    if (path.IsTipTaper())
        tool.SetToolTipTaper(path.GetToolTaper());
    const PmToolType kind = tool.GetToolTipType();
    if (kind != PmToolType::Ball && kind != PmToolType::CornerRadius && kind != PmToolType::Flat &&
        kind != PmToolType::Taper)
        return true;
    const PmToolTaper& taper = tool.GetToolTaper();
    const double radius = 0.5 * tool.GetTipDia();
    const double corner = tool.GetTipCornerRad();
    const double reach = std::max({radius, taper.lowerRad, taper.upperRad}) + 2.0 * zMap->GetDx();

    // Lowering the map is a minimum over all moves, so the result does not depend on their order:
    // bands of node columns are cut side by side, each by one worker with every element that
    // reaches it. Each operator is limited to its band's columns, where it computes every node
    // exactly as an operator on the whole map would, so any number of workers gives the same map.
    // What an element needs once (its plan extent, whether the ball cuts it by slices) is found
    // before the bands start.
    const int n = path.GetSize();
    struct ElementPlan {
        double lo = 1.0, hi = -1.0;
        int planeAxis = -1;
    };
    std::vector<ElementPlan> plans(static_cast<std::size_t>(n));
    long long points = 0;
    for (int e = 0; e < n; ++e) {
        const TPMCLPathElm& elm = path.GetElm(e);
        if (elm.GetPointNumber() == 0)
            continue;
        ElementPlan& plan = plans[std::size_t(e)];
        elm.GetMinMax(0, plan.lo, plan.hi);
        if (kind == PmToolType::Ball)
            plan.planeAxis = TPMZMapCheck::PlaneAxis(elm);
        points += elm.GetPointNumber();
    }
    const int ni = zMap->GetNi();
    int threads = cuttingThreads > 0 ? cuttingThreads : int(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, std::max(ni / kMinBandColumns, 1));
    if (points < kMinPointsForWorkers)
        threads = 1;
    const int bands = threads == 1 ? 1 : threads * kBandsPerWorker;
    std::atomic<int> nextBand{0}, doneBands{0};
    auto worker = [&]() {
        for (int b = nextBand++; b < bands; b = nextBand++) {
            const int i0 = int(std::int64_t(ni) * b / bands);
            const int i1 = int(std::int64_t(ni) * (b + 1) / bands) - 1;
            if (i1 < i0)
                continue;
            TPMZMapCheck op(*zMap);
            op.SetMode(TPMZMapCheck::kModeCut);
            op.SetColumnWindow(i0, i1);
            const double x0 = zMap->GetX(i0) - reach, x1 = zMap->GetX(i1) + reach;
            for (int e = 0; e < n; ++e) {
                const ElementPlan& plan = plans[std::size_t(e)];
                if (plan.hi < x0 || plan.lo > x1)
                    continue;
                const TPMCLPathElm& line = path.GetElm(e);
                switch (kind) {
                case PmToolType::Ball:
                    op.CutBallPath(line, corner > 0 ? corner : radius, plan.planeAxis);
                    break;
                case PmToolType::CornerRadius:
                    op.CutRadiusPath(line, radius, corner);
                    break;
                case PmToolType::Flat:
                    op.CutFlatPath(line, radius);
                    break;
                case PmToolType::Taper:
                    op.CutTaperPath(line, taper.lowerRad, taper.upperRad, taper.length);
                    break;
                default:
                    break;
                }
            }
            g_progress = double(++doneBands) / bands;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
    return true;
}

void TAVSimModel::pathMatrix(double m[16]) const
{
    // Row-vector form of the path's transform: p' = x X + y Y + z Z + origin.
    TPMTrsf t;
    if (processInfo && processInfo->GetCLPath())
        t = processInfo->GetCLPath()->GetTrsfMatrix();
    const TPMVec3D* axes[3] = {&t.X, &t.Y, &t.Z};
    for (int i = 0; i < 3; ++i) {
        m[4 * i + 0] = axes[i]->x;
        m[4 * i + 1] = axes[i]->y;
        m[4 * i + 2] = axes[i]->z;
        m[4 * i + 3] = 0.0;
    }
    m[12] = t.origin.x;
    m[13] = t.origin.y;
    m[14] = t.origin.z;
    m[15] = 1.0;
}

bool TAVSimModel::CuttingIndexMdl()
{
    g_progress = 0.0;
    if (!indexSolid || !processInfo || !processInfo->GetCLPath() || processInfo->GetCLPath()->IsEmpty())
        return false;
    const std::string initMdl = workFile("InitMdl.ys5");
    const std::string rotMdl = workFile("InitRotMdl.ys3");
    const std::string optMdl = workFile("OptMdl.ys3");
    // MakeIndexYso3Map below reads this file and fails when it was not written whole.
    static_cast<void>(indexSolid->WriteSolidFile(initMdl));
    g_progress = 0.05;
    double m[16];
    pathMatrix(m);
    if (!MakeIndexYso3Map(initMdl, rotMdl, m))
        return false;
    g_progress = 0.1;
    if (TAVCAMCommon::CheckExecuteCancelMode())
        return false;
    // A stale result of an earlier run must never be merged as this run's.
    removeFile(optMdl);
    if (!CuttingIndexMode(rotMdl, optMdl))
        return false;
    g_progress = 0.4;
    if (TAVCAMCommon::CheckExecuteCancelMode())
        return false;
    try {
        if (!MergeMdl(optMdl))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    g_progress = 1.0;
    if (TAVCAMCommon::CheckExecuteCancelMode())
        return false;
    removeFile(initMdl);
    removeFile(rotMdl);
    removeFile(optMdl);
    return true;
}

bool TAVSimModel::MakeIndexYso3Map(const std::string& source, const std::string& target, const double m[16])
{
    Op5Sol5N src(false);
    if (!src.ReadSolidFile(source) || src.GetVolume() < kMinVolume)
        return false;
    src.ReplaceCodes(2);
    src.header.mergeCount = 0;
    src.UpdateZRange();
    if (src.header.maxZ - src.header.minZ > kMaxZRange)
        return false;
    Op5Sol3 out;
    if (!IsRotated(m)) {
        if (!src.ToOp5Sol3(out, m))
            return false;
    } else {
        src.Widen(1.0);
        Op5Sol5N dilated(false);
        if (!src.Dilate(dilated))
            return false;
        Op5Pol pol;
        if (!dilated.CreatePolygon(pol))
            return false;
        pol.Transform(m);
        if (!pol.MakeSolid(out, dilated.header.pitchX))
            return false;
        out.Offset(src.header.pitchX / 2.0f);
    }
    out.UpdateZRange();
    out.header.mergeCount = src.header.mergeCount;
    return out.WriteSolidFile(target) == 1;
}

bool TAVSimModel::runOptimiser(const std::string& program, const std::vector<std::string>& arguments, bool& cancelled,
                               const std::function<void(int)>& onProgress)
{
    cancelled = false;
    const std::filesystem::path folder =
        programFolderName.empty() ? platform::programFolder() : std::filesystem::path(programFolderName);
    std::int32_t reported = -1;
    (void)TAVCAMCommon::GetProgressRatio(reported); // what an earlier program left is not this one's
    platform::Process child;
    if (!child.start(folder / program, arguments, std::filesystem::current_path()))
        return false;
    while (child.exitCode() == platform::Process::kStillActive) {
        std::this_thread::sleep_for(kPollInterval);
        if (onProgress && TAVCAMCommon::GetProgressRatio(reported) && reported >= 0)
            onProgress(reported);
        if (TAVCAMCommon::CheckExecuteCancelMode()) {
            // Asked first, so that a cutter lets go of the progress channel on its way out.
            constexpr std::uint32_t kEndGraceMs = 1000;
            (void)child.terminateGracefully(kCancelExitCode, kEndGraceMs);
            TAVCAMCommon::InitalizeExecuteMode();
            cancelled = true;
            return false;
        }
    }
    return true;
}

bool TAVSimModel::CuttingIndexMode(const std::string& input, const std::string& output)
{
    if (!processInfo)
        return false;
    const std::string optYcl = workFile("Opt.ycl");
    bool cancelled = false;
    const bool ran = runOptimiser(
        "tavdiravu5", {processInfo->GetYLKFileName(), processInfo->GetYCLFileName(), input, optYcl, output}, cancelled);
    removeFile(optYcl);
    return ran;
}

bool TAVSimModel::MergeMdl(const std::string& cutSolid)
{
    double m[16];
    pathMatrix(m);
    (void)InvertMatrix(m);
    // A missing, unreadable or empty result would intersect the stock with nothing and erase
    // it: such a run fails and leaves the stock as it was.
    Op5Sol3 cut;
    if (!cut.ReadSolidFile(cutSolid) || cut.GetVolume() <= 0.0)
        return false;
    Op5Pol pol;
    if (!cut.CreatePolygon(pol, -1) || pol.count == 0)
        return false;
    pol.Transform(m);
    ViewRegistry registry;
    double f = 1.0;
    // Without the setting the factor stays 1.0, the default.
    static_cast<void>(registry.ReadFatten(f));
    pol.fatten = float(TiltFactor(m) * f);
    if (TAVCAMCommon::CheckExecuteCancelMode())
        return false;
    indexSolid->AndCodes(7);
    indexSolid->ReplaceCodes(2);
    static_cast<void>(registry.ReadFatten(f)); // the setting again, 1.0 without it
    pol.MergeInto(*indexSolid, indexSolid->header.pitchX, indexSolid->header.pitchX * f);
    if (TAVCAMCommon::CheckExecuteCancelMode())
        return false;
    indexSolid->header.mergeCount += 1;
    indexSolid->FillHoles();
    return true;
}

bool TAVSimModel::NeoCuttingCylMdl(const TPMCLPath& path)
{
    if (cylGroup.empty())
        return false;
    const std::string solYcl = workFile("sol.ycl");
    const std::string inYs4 = workFile("in.ys4");
    const std::string outYs4 = workFile("out.ys4");
    // Numbers in the CL file are always written in the C locale by the writer itself.
    if (!path.WriteYCLFormat(solYcl.c_str()))
        return false;
    g_progress = 0.0;
    const int n = int(cylGroup.size());
    try {
        for (int i = 0; i <= n; ++i) {
            Op5Sol4* solid = i < n ? cylGroup[std::size_t(i)].solid.get() : cylSolid.get();
            if (!solid)
                continue;
            removeFile(outYs4);
            if (!solid->WriteSolidFile(inYs4))
                continue; // an emptied shell has nothing to cut
            // Each shell is one run of the cutter, which says how far along the path it is.
            const double runs = n + 1;
            g_progress = i / runs;
            bool cancelled = false;
            const bool ran = runOptimiser("tavdiravuR", {solYcl, inYs4, outYs4}, cancelled, [i, runs](int percent) {
                g_progress = (i + std::clamp(percent, 0, 100) / 100.0) / runs;
            });
            if (cancelled) {
                if (i < n)
                    solid->FreeCells();
                removeFile(solYcl);
                removeFile(inYs4);
                removeFile(outYs4);
                return false;
            }
            if (!ran) {
                removeFile(solYcl);
                removeFile(inYs4);
                return false;
            }
            // A run that wrote no readable result leaves its shell as it was.
            Op5Sol4 result;
            if (result.ReadSolidFile(outYs4) && result.header.cols == solid->header.cols &&
                result.header.rows == solid->header.rows) {
                solid->FreeCells();
                // The file was read whole just above: it reads again.
                static_cast<void>(solid->ReadSolidFile(outYs4));
            }
            removeFile(inYs4);
            removeFile(outYs4);
        }
    } catch (const std::exception&) {
        removeFile(solYcl);
        removeFile(inYs4);
        removeFile(outYs4);
        return false;
    }
    removeFile(solYcl);
    return true;
}

// ---- files and clearing ---------------------------------------------------------------------

bool TAVSimModel::WriteModel(const std::string& file)
{
    // A stock that could not be written is not reported as saved; an absent one writes nothing.
    if (axisMode == 4 && cylSolid)
        return cylSolid->WriteSolidFile(file) == 1;
    if (axisMode == 3 && zMap)
        return zMap->WriteYsoZMap(file.c_str());
    if (axisMode == 5 && indexSolid)
        return indexSolid->WriteSolidFile(file) == 1;
    return true;
}

bool TAVSimModel::ReadModel(const std::string& file)
{
    if (axisMode != 3)
        return true;
    if (!zMap)
        zMap = std::make_unique<TPMZMap>();
    return zMap->ReadYsoZMap(file.c_str());
}

bool TAVSimModel::WriteClyCL(const TPMCLPath& path, const std::string& file)
{
    if (path.GetTAVCuttingType() != 2)
        return path.WriteYCLFormat(file.c_str());
    TPMCLPath copy(path);
    auto toCartesian = [](TPMVec3D& p) { p = TPMVec3D(p.x, p.y * std::sin(p.z), p.y * std::cos(p.z)); };
    for (int e = 0; e < copy.GetSize(); ++e) {
        TPMCLPathElm& elm = copy.GetElm(e);
        for (int k = 0; k < elm.GetPointNumber(); ++k)
            toCartesian(elm.GetPoint(k));
    }
    TPMVec3D from = copy.GetFromPoint();
    toCartesian(from);
    copy.SetFromPoint(from);
    return copy.WriteYCLFormat(file.c_str());
}

void TAVSimModel::ClearCyGroupData()
{
    cylGroup.clear();
}

void TAVSimModel::ClearData()
{
    cylSolid.reset();
    zMap.reset();
    indexSolid.reset();
    ClearCyGroupData();
    viewTriModel.Clear();
    wireLines.Clear();
}

void TAVSimModel::Clear()
{
    isDisplay = false;
    ClearData();
    ClearAISObject();
    processInfo = nullptr;
    if (writeViewFile)
        removeFile(viewModelFileName);
    writeViewFile = false;
    g_progress = 0.0;
}
