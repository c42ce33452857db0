// Rotary-axis scan finishing: set-up, the two scans and the surface profiles that link passes.
#include "core/strategy/TAVCL4AxisScanCP.h"

#include "core/TAVCAMCommon.h"
#include "core/TAVLocale.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofTargetShape.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/RotaryStripIndex.h"
#include "core/strategy/StrategyNotes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <exception>
#include <numbers>
#include <stdexcept>
#include <thread>

namespace {

// Angles whose work is computed at once per thread before the results are taken in order.
constexpr int kAnglesPerThread = 4;

// Why the scan makes no path: a note for the program that runs it.
void trace(const char* text)
{
    StrategyNotes::add(std::string("TAVCL4AxisScanCP: ") + text);
}

} // namespace

// These members are defaulted here, not inline, because destroying or moving the owned shape needs
// the full `IofTargetShape` type, which this file includes.
TAVCL4AxisScanCP::ScanContext::ScanContext() = default;
TAVCL4AxisScanCP::ScanContext::ScanContext(ScanContext&&) noexcept = default;
TAVCL4AxisScanCP::ScanContext& TAVCL4AxisScanCP::ScanContext::operator=(ScanContext&&) noexcept = default;
TAVCL4AxisScanCP::ScanContext::~ScanContext() = default;

TAVCL4AxisScanCP::TAVCL4AxisScanCP(const char* ylkFileName) : TAVCalc4AxisScanCPInfo(ylkFileName) { }

// The assignment operator does all copying beyond the base class, so a new member has to be added
// there and nowhere else.
TAVCL4AxisScanCP::TAVCL4AxisScanCP(const TAVCL4AxisScanCP& other) : TAVCalc4AxisScanCPInfo(other)
{
    *this = other;
}

TAVCL4AxisScanCP& TAVCL4AxisScanCP::operator=(const TAVCL4AxisScanCP& other)
{
    // Without this test a self-assignment would go on to drop the object's own kernel context,
    // worker contexts and indexes.
    if (this == &other)
        return *this;
    TAVCalc4AxisScanCPInfo::operator=(other);
    m_RureziionTol = other.m_RureziionTol;
    m_ApproachDist = other.m_ApproachDist;
    m_HalfPlungeFeed = other.m_HalfPlungeFeed;
    m_StockTool = other.m_StockTool;
    m_BaseTool = other.m_BaseTool;
    m_ChordTol = other.m_ChordTol;
    m_ModelRMin = other.m_ModelRMin;
    m_ModelRMax = other.m_ModelRMax;
    m_ConnectProfiles = other.m_ConnectProfiles;
    m_threads = other.m_threads;
    m_useStripIndex = other.m_useStripIndex;
    m_reuseTurnedHeights = other.m_reuseTurnedHeights;
    // Each instance owns its working objects: the copy gets its own path and model and makes
    // its kernel objects when it runs.
    m_pCLPath = other.m_pCLPath ? std::make_unique<TPMCLPath>(*other.m_pCLPath) : nullptr;
    m_pTargetModel = other.m_pTargetModel ? std::make_unique<TAVTriModel>(*other.m_pTargetModel) : nullptr;
    // Kernel objects and strip indexes are not shared between instances. An index is matched by
    // the address of its model, and the copy's model stands at another address, so the copy builds
    // its own when it scans.
    m_context = ScanContext();
    m_workers.clear();
    m_stripIndexes.clear();
    return *this;
}

TAVCL4AxisScanCP::~TAVCL4AxisScanCP() = default;

// Releases the path, the model and everything built from them. The parameters read from the link
// file stay, and a later run makes the working objects anew through `Setting` and
// `InitalizeCLPath`.
void TAVCL4AxisScanCP::Clear()
{
    m_pCLPath.reset();
    if (m_pTargetModel)
        m_pTargetModel->Clear();
    m_pTargetModel.reset();
    m_context = ScanContext();
    m_workers.clear();
    m_stripIndexes.clear();
}

// Runs the whole job: `Setting` reads the link file and the model, `CalcPath` fills `m_pCLPath`,
// and the path is then written under the YCL name. A failure at any of these steps returns false
// at once. True means that the steps ran through, not that the path holds a cut.
bool TAVCL4AxisScanCP::Execute()
{
    TAVCAMCommon::WriteProgressRatio(0);
    m_kernelFailed = false;
    if (!Setting())
        return false;
    TAVCAMCommon::WriteProgressRatio(5);
    TAVCAMCommon::SetProgressMinMax(5, 95);
    if (!CalcPath())
        return false;
    if (m_pCLPath) {
        SafetyConect();
        // The classic locale writes numbers with a decimal point and no digit grouping, so it has
        // to be in force before the YCL text is written.
        SetClassicLocale();
        if (!m_pCLPath->WriteYCLFormat(GetYCLFileName().c_str())) {
            trace("the YCL file cannot be written");
            return false;
        }
    }
    TAVCAMCommon::WriteProgressRatio(99);
    return true;
}

// Runs the scan without reading settings or writing a file. The model, its radii and the tools
// have to be set up already, as `SettingCommon` does.
bool TAVCL4AxisScanCP::CalcScanPath()
{
    return CalcPath();
}

// The order counts here: the link file is read first, then the tools are made from its values,
// then the heights are corrected and checked, and the model is read last.
bool TAVCL4AxisScanCP::SettingCommon()
{
    try {
        if (!ReadYLK()) {
            trace("the link file cannot be read");
            return false;
        }
    } catch (const std::out_of_range&) {
        trace("the link file names a milling area it does not have");
        return false;
    }
    // Half the tool diameter plus 0.2, but at least 3: a diameter of 10 gives 5.2, while a
    // diameter of 4 would give 2.2 and so gets 3.
    m_ApproachDist = std::max(3.0, GetToolDia() * 0.5 + 0.2);
    m_HalfPlungeFeed = GetCutZRate() * 0.5;
    m_BaseTool = TPMTool();
    if (IsTipTaper())
        m_BaseTool.SetToolTipTaper(GetToolTaper());
    else
        m_BaseTool.SetToolTip(GetToolDia(), GetToolConerR());
    // The stock is left by calculating with a thicker tool. `m_StockTool` is the base tool grown
    // by the margin, and the end height rises by the same amount. With no margin, or a negative
    // one, both tools are equal and the end height stays.
    m_StockTool.Copy(m_BaseTool);
    if (GetMgn() > 0.0) {
        m_StockTool.ModifyAddThick(GetMgn());
        SetEndHeight(GetEndHeight() + GetMgn());
    }
    if (!CheckParam() || !SettingMdlInfo())
        return false;
    // Path points hold X, height and angle in their three coordinates, so the point's Z moves to
    // second place and the angle starts at 0.
    SetFromPoint(GetFromPoint().x, GetFromPoint().z, 0.0);
    return true;
}

// The 0.001 is added after `CheckParam` has put the heights in order, so it always goes to the
// upper one. Added earlier, it could land on the lower height of a swapped pair.
bool TAVCL4AxisScanCP::Setting()
{
    if (!SettingCommon())
        return false;
    SetStartHeight(GetStartHeight() + 0.001);
    return true;
}

// Refuses values the scans cannot work with and puts each reversed pair in order, so that later
// code can rely on start height above end height and start angle not above end angle. It sees the
// end height with the stock margin already added.
bool TAVCL4AxisScanCP::CheckParam()
{
    // A pitch of 0 would make the pass count (and the Y scan's X positions) unbounded.
    if (!(GetXYPitch() > 0.0)) {
        trace("the plane pitch CUT_PLANE_PITCH must be above 0");
        return false;
    }
    if (GetZPitch() < 1e-6 || GetTol() < 1e-12) {
        trace("the Z pitch or the tolerance is too small");
        return false;
    }
    // The heights must differ by 0.001 or more whichever is larger; a reversed pair is accepted
    // and swapped below.
    if (std::fabs(GetStartHeight() - GetEndHeight()) < 0.001) {
        trace("the start and end heights are equal");
        return false;
    }
    if (GetStartHeight() < GetEndHeight()) {
        const double h = GetStartHeight();
        SetStartHeight(GetEndHeight());
        SetEndHeight(h);
    }
    if (std::fabs(GetXMinRange() - GetXMaxRange()) < 0.001) {
        // A scan along X needs a length to travel, so it is refused. A scan around the axis can
        // stand at one X; the range is then widened by 0.0000001 on each side, which gives the
        // sampling line a length.
        if (GetScanDir() == 0) {
            trace("the X range is narrower than 0.001");
            return false;
        }
        SetXMinRange(GetXMinRange() - 1e-7);
        SetXMaxRange(GetXMaxRange() + 1e-7);
    } else if (GetXMinRange() > GetXMaxRange()) {
        const double x = GetXMinRange();
        SetXMinRange(GetXMaxRange());
        SetXMaxRange(x);
    }
    // Only the scan around the axis needs an angle range. A scan along X may have equal angles and
    // then makes one pass.
    if (GetScanDir() == 1 && std::fabs(GetStartAngle() - GetEndAngle()) < 1e-6) {
        trace("the start and end angles are equal");
        return false;
    }
    if (GetStartAngle() > GetEndAngle()) {
        const double a = GetStartAngle();
        SetStartAngle(GetEndAngle());
        SetEndAngle(a);
    }
    return true;
}

bool TAVCL4AxisScanCP::SettingMdlInfo()
{
    if (m_pTargetModel)
        m_pTargetModel->Clear();
    else
        m_pTargetModel = std::make_unique<TAVTriModel>();
    if (!m_pTargetModel->ReadModel(GetTargetMdlName().c_str())) {
        trace("the model file cannot be read");
        return false;
    }
    m_context.shape = std::make_unique<IofTargetShape>();
    m_context.shape->Clear();
    m_context.hasTriangles = false;
    // The model object is reused when there is one, so its address can stay the same while its
    // triangles change. An index kept from the earlier model would then still match by address.
    m_stripIndexes.clear();
    // Both scans take their angle steps from `m_ModelRMax`, so it has to be known before
    // `CalcPath`. The test below also keeps the argument of acos(1 - tolerance / radius) in range:
    // at a radius of half the tolerance it is exactly -1.
    GetModelR(m_ModelRMin, m_ModelRMax);
    // The pass count divides by the largest radius and the fine angle needs it at least half the
    // chord tolerance: a model on the axis (or none) has nothing to scan.
    if (!(m_ModelRMax >= m_ChordTol * 0.5)) {
        trace("the model lies on the rotary axis");
        return false;
    }
    return true;
}

// The path object is reused but emptied. Both scans depend on that, because an empty path is how
// they know that the first pass must be reached by a rapid and not by a surface link.
bool TAVCL4AxisScanCP::InitalizeCLPath()
{
    if (!m_pCLPath)
        m_pCLPath = std::make_unique<TPMCLPath>();
    m_pCLPath->Clear();
    m_pCLPath->CopyParam(*this);
    return true;
}

bool TAVCL4AxisScanCP::CalcPath()
{
    return GetScanDir() != 0 ? CalcPathDirY() : CalcPathDirX();
}

// With an end height of 9.5 in the link file and a margin of 0.5, the raised end height is 10 and
// the floor is 10 - 0.5 - 0.1 = 9.4. A negative margin counts as 0, and the floor never goes below
// 0.001. The value follows the current end height, and strip indexes are matched by it.
double TAVCL4AxisScanCP::HeightFloor() const
{
    // The end height holds the stock: the tool grown by it reaches the stock's depth under the
    // end height, and a triangle as low as that still lifts the tool off it.
    return std::max(GetEndHeight() - std::max(GetMgn(), 0.0) - 0.1, 0.001);
}

// A twentieth of the tool's size, held between `lo` and `hi`. With limits 0.01 and 0.2, a tip
// diameter of 2 gives 0.1 and one of 10 gives 0.2 instead of 0.5. A tapered tool counts two thirds
// of the way from its lower to its upper radius: 1 and 4 give 3, so a pitch of 0.15.
double TAVCL4AxisScanCP::SamplingPitch(double lo, double hi) const
{
    double h = m_StockTool.GetTipDia();
    if (IsTipTaper()) {
        const PmToolTaper& t = m_BaseTool.GetToolTaper();
        h = t.lowerRad + (t.upperRad - t.lowerRad) * 2.0 / 3.0;
    }
    return std::clamp(h / 20.0, lo, hi);
}

TPMPntsLine TAVCL4AxisScanCP::SamplingLine(double pitch) const
{
    TPMPntsLine line(TPMVec3D(GetXMinRange(), 0.0, 0.0), TPMVec3D(GetXMaxRange(), 0.0, 0.0));
    line.InsertConstPitch(pitch);
    return line;
}

std::vector<double> TAVCL4AxisScanCP::ScanAngles(double a0, double a1, double step, bool single) const
{
    std::vector<double> angles;
    // The angles are summed up, so rounding can put the last one slightly past `a1`. The slack of
    // 0.00001 keeps it, and the list may therefore end a hair above `a1`.
    const double limit = a1 + 0.00001;
    for (double a = a0; a < limit; a += step) {
        angles.push_back(a);
        // Equal start and end angles come here with a step of about 0.000001, which would fit some
        // ten times into the slack. Stopping after the first angle keeps it to one pass.
        if (single)
            break;
    }
    return angles;
}

// Makes sure there is an index for this model, box and floor, and reuses one that matches. A null
// `model` stands for the whole target model. `ForEachAngle` calls this before it starts threads,
// so the list does not grow while they work.
void TAVCL4AxisScanCP::PrepareStripIndex(const TPMBox3D& box, const TAVTriModel* model)
{
    if (!m_useStripIndex)
        return;
    const TAVTriModel* m = model ? model : m_pTargetModel.get();
    const double floor = HeightFloor();
    for (const auto& index : m_stripIndexes)
        if (index->IsFor(m, box, floor))
            return;
    m_stripIndexes.push_back(std::make_unique<RotaryStripIndex>(*m, box, floor));
}

// Calls `work` for the numbers 0 to `count` - 1, spread over the threads, in no fixed order. Each
// thread keeps to its own context, so `work` may change that freely but must write results to a
// place of its own number. When `work` returns false no further numbers are handed out, though
// calls already running finish. A count of 0 succeeds.
bool TAVCL4AxisScanCP::RunOnContexts(int count, const std::function<bool(ScanContext&, int)>& work)
{
    if (count <= 0)
        return true;
    // `hardware_concurrency` may return 0 when the number is not known; the clamp then gives one
    // thread. There are never more threads than items.
    int threads = m_threads > 0 ? m_threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, count);
    // The first context is the working target shape and contact object; the others belong to
    // the extra threads.
    if (static_cast<int>(m_workers.size()) < threads - 1)
        m_workers.resize(static_cast<std::size_t>(threads - 1));
    // The list of workers is resized before this point and not again while threads run, so the
    // references handed out stay valid.
    auto contextOf = [this](int t) -> ScanContext& {
        return t == 0 ? m_context : m_workers[static_cast<std::size_t>(t - 1)];
    };
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    auto run = [&](int t) {
        ScanContext& ctx = contextOf(t);
        // The shared counter gives each number to one thread only, and a slow item holds up no
        // other. Setting the counter to `count` makes every thread leave its loop at its next
        // draw.
        for (int k = next++; k < count; k = next++)
            if (!work(ctx, k)) {
                ok = false;
                next = count;
            }
    };
    if (threads == 1) {
        run(0);
        return ok;
    }
    std::vector<std::thread> pool;
    // One slot per thread, so an exception can be stored without a lock.
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
    for (int t = 1; t < threads; ++t)
        pool.emplace_back([&, t] {
            try {
                run(t);
            } catch (...) {
                errors[static_cast<std::size_t>(t)] = std::current_exception();
                next = count;
            }
        });
    // The calling thread works as number 0. Its exception has to be held back until the others are
    // joined, because destroying a joinable thread ends the program.
    try {
        run(0);
    } catch (...) {
        errors[0] = std::current_exception();
        next = count;
    }
    for (std::thread& th : pool)
        th.join();
    // If several threads threw, the exception of the lowest thread number is passed on and the
    // rest are dropped.
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
    return ok;
}

// Projections run in parallel, but `take` is called on the calling thread in ascending order of
// angle, so it may build the path without locks. The angles go in batches: a batch is computed,
// then taken, before the next one starts, which limits how many lines are held at once.
bool TAVCL4AxisScanCP::ForEachAngle(const TPMBox3D& box, const TAVTriModel* model, const std::vector<double>& angles,
                                    const AngleProjection& project, const AngleResult& take)
{
    PrepareStripIndex(box, model);
    int threads = m_threads > 0 ? m_threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, std::max(1, static_cast<int>(angles.size())));
    // Four threads give batches of 16 angles, so that uneven angles balance out within a batch.
    // One thread takes each angle as soon as it is computed.
    const int chunk = threads == 1 ? 1 : threads * kAnglesPerThread;
    std::vector<TPMPntsLine> lines(static_cast<std::size_t>(chunk));
    // Char and not bool, because `std::vector<bool>` packs its elements into shared bits and
    // threads writing neighbouring elements would race.
    std::vector<char> ok(static_cast<std::size_t>(chunk));
    for (std::size_t start = 0; start < angles.size(); start += static_cast<std::size_t>(chunk)) {
        const int count = static_cast<int>(std::min<std::size_t>(chunk, angles.size() - start));
        (void)RunOnContexts(count, [&](ScanContext& ctx, int k) {
            const double a = angles[start + static_cast<std::size_t>(k)];
            TPMTrsf trsf;
            (void)trsf.MakeRotate(TPMVec3D(1.0, 0.0, 0.0), a);
            // The lines are reused from batch to batch, and `project` may append to its output.
            lines[static_cast<std::size_t>(k)].Clear();
            ok[static_cast<std::size_t>(k)] =
                SettingModelOn(ctx, box, trsf, model) && project(ctx, a, lines[static_cast<std::size_t>(k)]);
            // A failed angle is noted in `ok` and the batch goes on. The loop below then reports
            // the failure in order, after the angles before it have been taken.
            return true;
        });
        for (int k = 0; k < count; ++k) {
            if (!ok[static_cast<std::size_t>(k)]) {
                trace("the contact kernel refused the turned model");
                return false;
            }
            if (!take(static_cast<int>(start) + k, angles[start + static_cast<std::size_t>(k)],
                      lines[static_cast<std::size_t>(k)]))
                return false;
        }
    }
    return true;
}

// Makes one pass along X at each angle. With surface links the profiles at both X ends are
// calculated first, because the passes are joined while they are being produced.
bool TAVCL4AxisScanCP::CalcPathDirX()
{
    // The surface profiles are needed (and refreshed) only when passes are linked along them.
    const bool surfaceLinks = GetSurfaceLink() == 1 && GetCuttingDir() == 1;
    if (surfaceLinks) {
        TAVCAMCommon::SetProgressMinMax(5, 20);
        if (!CalcCuttingConnectForXScan(false) && m_kernelFailed)
            return false;
        TAVCAMCommon::SetProgressMinMax(20, 95);
    }

    // How far beside the tool's centre a triangle can still matter. A tip diameter of 10 with a
    // margin of 0.5 gives (5 + 0.5) * 1.2 = 6.6, and the box is widened by that.
    const double toolMargin =
        IsTipTaper() ? m_BaseTool.GetTipDia() + GetMgn() : (m_BaseTool.GetTipDia() * 0.5 + GetMgn()) * 1.2;
    TPMBox3D box(TPMVec3D(GetXMinRange(), 0.0, 0.0), TPMVec3D(GetXMaxRange(), 0.0, 0.0));
    box.Offset2D(toolMargin);
    if (!InitalizeCLPath())
        return false;
    // Height 0 is the rotary axis, and the tool is not sent below it.
    if (GetEndHeight() < 0.0)
        SetEndHeight(0.0);
    double c = GetClearanceZ();

    const double a0 = GetStartAngle() / 180.0 * std::numbers::pi;
    const double a1 = GetEndAngle() / 180.0 * std::numbers::pi;
    const double d = std::max(a1 - a0, 1e-6);
    // The step is rounded down so that the passes lie no further apart than the pitch at the
    // largest radius. For 90 degrees, pitch 1 and radius 20, the pitch is 0.05 rad, 1.5708 / 0.05
    // gives 31, and n is 32. The step is then 0.0491 rad, or 0.98 along the arc.
    const int n = static_cast<int>(std::trunc(d / (GetXYPitch() / m_ModelRMax))) + 1;
    const double step = d / n;
    std::printf("Calc Scan !!\n");
    const double p = SamplingPitch(0.01, 0.2);
    const TPMPntsLine sampling = SamplingLine(p);
    const bool single = std::fabs(GetEndAngle() - GetStartAngle()) < 1e-7;

    const std::vector<double> angles = ScanAngles(a0, a1, step, single);
    auto project = [&](ScanContext& ctx, double, TPMPntsLine& out) {
        return ProjectLineOn(ctx, sampling, p, out, /*reduce=*/true, /*trimUpper=*/true, /*rough=*/false,
                             /*refine=*/true);
    };
    auto take = [&](int i, double a, TPMPntsLine& line) {
        if (i % 5 == 0) {
            TAVCAMCommon::WriteProgressRatio(0.0, n, i);
            std::printf("Calc %d/%d\n", i, n);
        }
        TPMPntsLineGroup group;
        group.AddElm(line);
        if (GetCuttingPos() == 1)
            group.Reverse();
        // Every second pass runs back, so the tool starts near the X end where it stopped. The
        // parity comes from the angle's number, not from the passes that made it into the path.
        if (GetCuttingDir() == 1 && i % 2 == 1)
            group.Reverse();
        int index = i;
        double angle = a;
        if (!m_pCLPath->IsEmpty() && surfaceLinks)
            (void)SetG01NextElmForXScan(index, angle, c, group);
        else
            SetG00NextElmForXScan(index, angle, c, group);
        return true;
    };
    if (!ForEachAngle(box, nullptr, angles, project, take))
        return false;
    ConenctFinelEscape(c);
    // An empty path is still written, so that no YCL file of an earlier run stays behind.
    m_pCLPath->SettingMinMax();
    return true;
}

// Follows the surface around the axis at the lowest and the highest X, one profile each, stored
// under its X. False with `m_kernelFailed` set tells the caller to give up the scan.
bool TAVCL4AxisScanCP::CalcCuttingConnectForXScan(const bool& onStartHeight)
{
    if (std::fabs(GetEndAngle() - GetStartAngle()) < 1e-7)
        return true;
    const double margin = (m_BaseTool.GetTipDia() * 0.5 + GetMgn()) * 1.2;
    const double ends[2] = {GetXMinRange(), GetXMaxRange()};
    TPMBox3D boxes[2];
    TAVTriModel models[2];
    // A profile stands at one X, so only a thin slice of the model is needed. The slice is cut 0.5
    // wider on each side than the box in which triangles count.
    for (int e = 0; e < 2; ++e) {
        const TPMVec3D at(ends[e], 0.0, 0.0);
        boxes[e] = TPMBox3D(at, at);
        boxes[e].Offset2D(margin);
        (void)GetRangeModel(TPMMinMax(boxes[e].min.x - 0.5, boxes[e].max.x + 0.5), models[e]);
    }
    const double a0 = GetStartAngle() / 180.0 * std::numbers::pi;
    const double a1 = GetEndAngle() / 180.0 * std::numbers::pi;
    const double d = std::max(a1 - a0, 1e-6);
    const double r = onStartHeight ? GetStartHeight() : m_ModelRMax;
    // A chord over the angle 2g at radius r leaves the arc by r * (1 - cos g), which is exactly
    // the tolerance for this g. Tolerance 0.01 at radius 20 gives g = 0.0316, so steps up to 0.063
    // rad.
    const double g = std::acos(1.0 - m_ChordTol / r);
    // At the largest radius this is the same step as between the passes in `CalcPathDirX`.
    // Dividing it by a whole number keeps every pass angle among the profile angles. Pitch 2,
    // radius 20 and 90 degrees give 0.098 rad, too coarse for 0.063, so k becomes 2 and s 0.049.
    const double s0 = d / (std::trunc(d / (GetXYPitch() / r)) + 1.0);
    double k = 1.0;
    while (s0 / k > 2.0 * g)
        k += 1.0;
    const double s = s0 / k;
    const int n = static_cast<int>(std::trunc(d / s)) + 1;

    std::vector<double> angles;
    for (double a = a0; a < a1 + 0.00001; a += s)
        angles.push_back(std::min(a, a1));
    TPMPntsLine profiles[2];
    for (int e = 0; e < 2; ++e) {
        const TPMVec3D at(ends[e], 0.0, 0.0);
        auto project = [&](ScanContext& ctx, double, TPMPntsLine& out) {
            TPMVec3D q;
            if (!ProjectPosOn(ctx, at, q))
                return false;
            out.AddPoint(q);
            return true;
        };
        auto take = [&](int step, double a, TPMPntsLine& line) {
            if (step % 5 == 0) {
                TAVCAMCommon::WriteProgressRatio(0.0, 2.0 * n, e * n + step);
                std::printf("Calc %d/%d\n", step, n);
            }
            // The projection ran in the turned model, where the height is Z; the profile stores X,
            // height and angle.
            profiles[e].AddPoint(ends[e], line.GetFirst().z, a);
            return true;
        };
        const bool ok = ForEachAngle(boxes[e], &models[e], angles, project, take);
        // The local models go away with this call: so must their indexes.
        std::erase_if(m_stripIndexes,
                      [&](const auto& index) { return index->IsFor(&models[e], boxes[e], HeightFloor()); });
        if (!ok) {
            m_kernelFailed = true;
            return false;
        }
    }
    // A link follows its profile around the axis: the profile gets the exact points that keep
    // those moves out of the model.
    if (!RefineAroundAxis({&profiles[0], &profiles[1]}, {GetEndHeight(), GetEndHeight()}, margin)) {
        m_kernelFailed = true;
        return false;
    }
    m_ConnectProfiles.clear();
    for (int e = 0; e < 2; ++e) {
        TPMPntsLineGroup group;
        group.AddElm(profiles[e]);
        m_ConnectProfiles[ends[e]] = group;
    }
    return true;
}

// Makes one pass around the axis at each X. All angles are calculated first and the points sorted
// into passes, then the passes are refined, trimmed and joined one after another.
bool TAVCL4AxisScanCP::CalcPathDirY()
{
    if (!InitalizeCLPath())
        return false;
    if (GetEndHeight() < 0.0)
        SetEndHeight(0.0);
    double c = GetClearanceZ();
    TPMPntsLineGroup lines;
    if (!CalcPathScanYGroup(lines, c))
        return false;
    // The points of a pass stand on the surface; the moves between them, which turn the model
    // and change the height together, get exact points where they would cut into it.
    std::vector<TPMPntsLine*> passes;
    passes.reserve(static_cast<std::size_t>(std::max(lines.GetSize(), 0)));
    for (int j = 0; j < lines.GetSize(); ++j)
        passes.push_back(&lines[j]);
    if (!RefineAroundAxis(passes, std::vector<double>(passes.size(), GetEndHeight()),
                          (m_BaseTool.GetTipDia() * 0.5 + GetMgn()) * 1.2)) {
        trace("the contact kernel refused the turned model");
        return false;
    }
    const bool surfaceLinks = GetSurfaceLink() == 1 && GetCuttingDir() == 1;
    const int count = lines.GetSize();
    int k = 0;
    for (int j = 0; j < count; ++j) {
        TPMPntsLine& line = lines[GetCuttingPos() == 1 ? count - 1 - j : j];
        if (line.IsEmpty())
            continue;
        // Each of these three steps can leave the pass without points, so each is followed by a
        // test before the next one reads it.
        TrimUpperZXZA(GetStartHeight(), c, line);
        if (line.IsEmpty())
            continue;
        DeleteUpperZBothEnd(c, line, true);
        if (line.IsEmpty())
            continue;
        OptimizeRapidTraverse(c, line);
        if (line.IsEmpty())
            continue;
        // `k` counts the passes that are really output, so the direction keeps alternating when an
        // empty pass is skipped. The first one is reversed and runs from the high angle to the
        // low.
        if (GetCuttingDir() == 1 && k % 2 == 0)
            line.Reverse();
        bool linked = false;
        if (!m_pCLPath->IsEmpty() && surfaceLinks)
            linked = SetG01NextElmForYScan(&line, c);
        // A link along the surface that cannot be made is replaced by a rapid, so the pass is not
        // lost.
        if (!linked) {
            int none = -1;
            SetG00NextElmForYScan(&line, c, none);
        }
        ++k;
    }
    ConenctFinelEscape(c);
    m_pCLPath->SettingMinMax();
    return true;
}

// Fills one line per X position with a point for each angle. `xs` and `lines` grow together, and
// number j means the same pass in both.
bool TAVCL4AxisScanCP::CalcPathScanYGroup(TPMPntsLineGroup& lines, double clearance)
{
    std::vector<double> xs;
    for (double x = GetXMinRange(); x < GetXMaxRange() + 0.001; x += GetXYPitch()) {
        xs.push_back(std::min(x, GetXMaxRange()));
        lines.AddElm(TPMPntsLine());
    }
    // The last pass always stands at the upper end of the range. From 0 to 10 with pitch 3 the
    // loop gives 0, 3, 6 and 9, and 10 is added here; with pitch 2.5 the loop reaches 10 itself.
    if (xs.empty() || std::fabs(xs.back() - GetXMaxRange()) > 1e-7) {
        xs.push_back(GetXMaxRange());
        lines.AddElm(TPMPntsLine());
    }
    TPMBox3D box(TPMVec3D(GetXMinRange(), 0.0, 0.0), TPMVec3D(GetXMaxRange(), 0.0, 0.0));
    box.Offset2D((m_BaseTool.GetTipDia() * 0.5 + GetMgn()) * 1.2);

    const double a0 = GetStartAngle() / 180.0 * std::numbers::pi;
    const double a1 = GetEndAngle() / 180.0 * std::numbers::pi;
    const double d = std::max(a1 - a0, 1e-6);
    // The angle step follows the chord tolerance, not the pitch. Tolerance 0.01 at radius 20
    // allows 0.0632 rad, so 90 degrees are divided into 25 steps of 0.0628.
    const double g = std::acos(1.0 - m_ChordTol / m_ModelRMax);
    const int n = static_cast<int>(std::trunc(d / (2.0 * g))) + 1;
    const double step = d / n;
    std::printf("Calc Scan !!\n");
    const double p = SamplingPitch(0.01, 0.2);
    const TPMPntsLine sampling = SamplingLine(p);
    m_ConnectProfiles.clear();
    (void)clearance;

    const auto endAngle = [&](double a) { return std::fabs(a - a0) < 1e-7 || std::fabs(a - a1) < 1e-7; };
    const std::vector<double> angles = ScanAngles(a0, a1, step, false);
    // The passes' points are the exact heights at their X, asked of each angle's turned model
    // while it is set up: read off the line along X between its samples, a point stood on a
    // chord, and across a cliff's rounded edge such a chord runs deep into the model.
    std::vector<std::vector<double>> exactAt(angles.size());
    // The lines at the first and the last angle are the profiles that the links between passes
    // follow along X: their moves get the exact points that keep them out of the model, as the
    // links' profiles around the axis do. Over a wall square to the axis a profile's move falls
    // the wall's height within a hundredth across and cuts the wall's rounded edge.
    auto project = [&](ScanContext& ctx, double a, TPMPntsLine& out) {
        if (!ProjectLineOn(ctx, sampling, p, out, /*reduce=*/false, /*trimUpper=*/false, /*rough=*/false,
                           /*refine=*/endAngle(a)))
            return false;
        // `project` is given the angle, not its number. The angles ascend and `a` is an unchanged
        // element of the list, so the search finds its exact place. Each call fills its own
        // element, and `take` reads it only after the batch has finished.
        std::vector<double>& heights =
            exactAt[static_cast<std::size_t>(std::lower_bound(angles.begin(), angles.end(), a) - angles.begin())];
        heights.resize(xs.size());
        for (std::size_t j = 0; j < xs.size(); ++j) {
            if (!ProjectPoint(ctx, xs[j], 0.0, heights[j]))
                return false;
            heights[j] = std::max(heights[j], GetEndHeight());
        }
        return true;
    };
    auto take = [&](int produced, double a, TPMPntsLine& line) {
        if (produced % 5 == 0)
            TAVCAMCommon::WriteProgressRatio(0.0, n, produced);
        TPMPntsLineGroup group;
        group.AddElm(line);
        const std::vector<double>& heights = exactAt[static_cast<std::size_t>(produced)];
        for (std::size_t j = 0; j < xs.size(); ++j) {
            TPMVec3D q;
            // The sampled line only decides whether the pass gets a point at this angle; the
            // height comes from the exact projection, and `q` is not used further.
            if (GetConstXCalcPoint(xs[j], group, q))
                lines[static_cast<int>(j)].AddPoint(xs[j], heights[j], a);
        }
        // Here the profiles are stored under their angle, whereas the scan along X stores them
        // under X.
        if (endAngle(a))
            m_ConnectProfiles[a] = group;
        return true;
    };
    return ForEachAngle(box, nullptr, angles, project, take);
}
