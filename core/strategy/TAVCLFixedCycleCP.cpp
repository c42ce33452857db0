// Drilling strategy: peck cycles as plain CL line elements.
#include "core/strategy/TAVCLFixedCycleCP.h"

#include "core/TAVCAMCommon.h"
#include "core/TAVLocale.h"
#include "core/strategy/StrategyNotes.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <stdexcept>

namespace {

// A hole whose approach height comes this close to the from point's height needs no rapid
// descent of its own: the feed approach starts at the from point.
constexpr double kApproachToleranceMm = 1e-6;

// CL codes of the drilling moves.
constexpr int kCodeFromPoint = 400;
constexpr int kCodeRapidDown = 401;
constexpr int kCodeApproach = 410;
constexpr int kCodeReturn = 450;
constexpr int kCodeRetract = 451;
constexpr int kCodeRapid = 500;
constexpr int kCodeFeed = 550;

// Every peck adds two CL elements; a hole deeper than this many pecks (a depth or pitch typed
// wrong by orders of magnitude) would only fill the memory.
constexpr double kMaxPecksPerHole = 1e6;

// Why the drilling makes no path: a note for the program that runs it.
void trace(const char* text)
{
    StrategyNotes::add(std::string("TAVCLFixedCycleCP: ") + text);
}

} // namespace

TAVCLFixedCycleCP::TAVCLFixedCycleCP(const char* ylkFileName) : TAVCalcFixedCycleCLCPInfo(ylkFileName) { }

TAVCLFixedCycleCP::TAVCLFixedCycleCP(const TAVCLFixedCycleCP& other) :
    TAVCalcFixedCycleCLCPInfo(other),
    m_pCLPath(other.m_pCLPath ? std::make_unique<TPMCLPath>(*other.m_pCLPath) : nullptr)
{
}

TAVCLFixedCycleCP& TAVCLFixedCycleCP::operator=(const TAVCLFixedCycleCP& other)
{
    if (this != &other) {
        TAVCalcFixedCycleCLCPInfo::operator=(other);
        m_pCLPath = other.m_pCLPath ? std::make_unique<TPMCLPath>(*other.m_pCLPath) : nullptr;
    }
    return *this;
}

TAVCLFixedCycleCP::~TAVCLFixedCycleCP() = default;

void TAVCLFixedCycleCP::InitializeParameter(int /*mode*/) { }

bool TAVCLFixedCycleCP::Execute()
{
    TAVCAMCommon::WriteProgressRatio(0);
    try {
        if (!ReadYLK()) {
            trace("the link file cannot be read");
            return false;
        }
    } catch (const std::out_of_range&) {
        trace("the link file names a milling area it does not have");
        return false;
    }
    TAVCAMCommon::WriteProgressRatio(5);
    TAVCAMCommon::SetProgressMinMax(5, 95);
    if (!CalcFixedCycle())
        return false;
    TAVCAMCommon::WriteProgressRatio(90);
    SetClassicLocale();
    return CreateFixedCyclePath();
}

bool TAVCLFixedCycleCP::SetPathInfo()
{
    TPMCLPath& path = *m_pCLPath;
    path.SetCode(1, 1, -1, -1);
    path.SetToolDia(GetToolDia());
    float feed = 0.0f;
    int unit = 0;
    GetMainFeed(feed, unit);
    path.SetFeed(feed, 0);
    path.SetAppFeed(static_cast<float>(GetAppFeed()));
    path.SetSpindle(GetMainSpindle());
    path.SetPathPos(1);
    path.SetCoolKind(0);
    path.SetClearanceZ(GetClearanceZ());
    path.SetToolConerR(0.0);
    path.SetFromPoint(GetFromPoint());
    path.SetTAVCuttingType(GetTAVCuttingType());
    path.SetTAVIndexCuttingAngle(GetTAVIndexCuttingAngle());
    path.GetTrsfMatrix().Copy(GetTrsfMatrix());
    return true;
}

void TAVCLFixedCycleCP::SetCycleInfo(const TPMHoleInfo& hole, int& /*unused*/, TPMCannedCycle& cycle) const
{
    const TPMVec3D& p = hole.GetPoint();
    const float bottom = static_cast<float>(p.z) - static_cast<float>(hole.GetDepth());
    const float rLevel = static_cast<float>(p.z + GetRHeight());
    cycle.SetCannedCycle(/*level=*/0, /*mode=*/85, /*count=*/1, /*suppleInfo=*/0,
                         /*correctFlag=*/0, /*correctVal=*/0.0f, bottom, rLevel, static_cast<float>(GetShiftPitch()),
                         static_cast<float>(GetDowelTime()),
                         /*rad=*/0.0f, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

bool TAVCLFixedCycleCP::CalcFixedCycle()
{
    const std::vector<TPMHoleInfo>& holes = GetHoleList();
    if (holes.empty()) {
        trace("the process has no hole to drill");
        return false;
    }
    // The peck loop steps down by the pitch; a pitch that is not above 0 would never end it.
    if (!(static_cast<float>(GetShiftPitch()) > 0.0f)) {
        trace("the peck pitch CUT_SHIFT_PITCH must be above 0");
        return false;
    }

    m_pCLPath = std::make_unique<TPMCLPath>();
    m_pCLPath->Clear();
    SetPathInfo();
    TPMCLPath& path = *m_pCLPath;

    const TPMVec3D from = GetFromPoint();
    const double fz = from.z;
    const double g = fz - kApproachToleranceMm;
    const double approachLength = GetVerticalApprochG01Length(GetToolDia());

    SetClPathLineElement(path, from, TPMVec3D(holes.front().GetPoint().x, holes.front().GetPoint().y, fz),
                         kCodeFromPoint, 0.0);

    TPMVec3D previous;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        TPMCannedCycle cycle;
        int unused = 0;
        SetCycleInfo(holes[i], unused, cycle);
        const TPMVec3D s = cycle.GetStartPoint();
        const double bottom = cycle.GetZVal();
        const double rLevel = cycle.GetRVal();
        const double pitch = cycle.GetStep();
        const double dwell = cycle.GetDwelTime();
        auto at = [&s](double z) { return TPMVec3D(s.x, s.y, z); };

        if (i > 0)
            SetClPathLineElement(path, TPMVec3D(previous.x, previous.y, fz), at(fz), kCodeRapid, 0.0);

        double approach = s.z + approachLength;
        if (approach < g)
            SetClPathLineElement(path, at(fz), at(approach), kCodeRapidDown, 0.0);
        else
            approach = fz;
        SetClPathLineElement(path, at(approach), s, kCodeApproach, 0.0);

        const double pecks = (s.z - bottom) / pitch;
        if (!std::isfinite(s.z) || !std::isfinite(bottom) || !(pecks <= kMaxPecksPerHole)) {
            char text[200];
            std::snprintf(text, sizeof text, "hole %zu at (%.3f, %.3f) needs more than %.0f pecks", i + 1, s.x, s.y,
                          kMaxPecksPerHole);
            trace(text);
            m_pCLPath.reset();
            return false;
        }
        double prev = s.z;
        double cur = s.z - pitch;
        while (bottom < cur) {
            SetClPathLineElement(path, at(prev), at(cur), kCodeFeed, 0.0);
            SetClPathLineElement(path, at(cur), at(rLevel), kCodeRetract, 0.0);
            prev = cur;
            const double next = cur - pitch;
            // A pitch too small to move a depth this large would step in place for ever.
            if (!(next < cur)) {
                trace("the peck pitch is too small for the hole depth");
                m_pCLPath.reset();
                return false;
            }
            cur = next;
        }
        SetClPathLineElement(path, at(prev), at(bottom), kCodeFeed, dwell);
        SetClPathLineElement(path, at(bottom), at(fz), kCodeRetract, 0.0);
        previous = s;
        TAVCAMCommon::WriteProgressRatio(0.0, static_cast<double>(holes.size()), static_cast<double>(i + 1));
    }
    SetClPathLineElement(path, TPMVec3D(previous.x, previous.y, fz), from, kCodeReturn, 0.0);
    return true;
}

bool TAVCLFixedCycleCP::CreateFixedCyclePath()
{
    if (!m_pCLPath)
        return false;
    if (!m_pCLPath->WriteYCLFormat(GetYCLFileName().c_str())) {
        trace("the YCL file cannot be written");
        return false;
    }
    return true;
}
