// Head coordinates, travel limits and the move sequences of the simulated machine.
#include "predict/CMovingHead.h"

#include "predict/ClipBox.h"
#include "predict/CPredictMotorDriver6D.h"
#include "predict/CPredictTool.h"
#include "predict/CPredictToolStocker.h"
#include "predict/ReportOutput.h"

#include <algorithm>

namespace predict {

namespace {
Axis6 make(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e, std::int32_t f)
{
    Axis6 r;
    r[0] = a;
    r[1] = b;
    r[2] = c;
    r[3] = d;
    r[4] = e;
    r[5] = f;
    return r;
}
Axis6 filled(std::int32_t v)
{
    return make(v, v, v, v, v, v);
}
} // namespace

CMovingHead::CMovingHead(CPredictToolStocker& stocker, CMovingAligner& aligner) : stocker_(&stocker), aligner_(&aligner)
{
    machineNumerators = make(25400, 25400, 25400, 360000, 1, 1);
    machineDenominators = machineNumerators;
    factoryLower = make(-400000, -360000, -135000, -2146680000, 0, 0);
    factoryUpper = make(400000, 360000, 135000, 2146680000, 0, 0);
    currentLower = factoryLower;
    currentUpper = factoryUpper;
    userNumerators = userDenominators = factoryNumerators = factoryDenominators = filled(100);
}

CPredictTool& CMovingHead::tool() const
{
    return *stocker_->currentTool;
}

bool CMovingHead::IsStockerReady()
{
    return stocker_->IsReady();
}

bool CMovingHead::ResetUserSettings()
{
    userNumerators = userDenominators = filled(100);
    userBasePoint = Axis6{};
    mode = kContinue | kPauseToolUp;
    return true;
}

bool CMovingHead::ResetAllSettings()
{
    ResetUserSettings();
    factoryNumerators = factoryDenominators = filled(100);
    limitOffset = Axis6{};
    return true;
}

bool CMovingHead::Initialize()
{
    currentLower = factoryLower;
    currentUpper = factoryUpper;
    position_ = Axis6{};
    ResetAllSettings();
    const bool ok = stocker_->Initialize();
    if (ok) {
        tool().GetMotorDriver().SetDistanceCorrection(factoryNumerators, factoryDenominators);
        ApplyUserCorrection();
    }
    SyncCommandedPosition();
    ApplyToolOffset();
    return ok;
}

void CMovingHead::Shutdown()
{
    stocker_->Shutdown();
}

bool CMovingHead::ApplyUserCorrection()
{
    aligner_->basePoint = userBasePoint;
    aligner_->numerators = userNumerators;
    aligner_->denominators = userDenominators;
    aligner_->Hook();
    ApplyToolOffset();
    SyncCommandedPosition();
    return true;
}

Axis6 CMovingHead::ToHead(const Axis6& m) const
{
    Axis6 h = ScaleVector(m - machineOffset, machineNumerators, machineDenominators);
    if (!aligner_->IsIdentity())
        h = aligner_->RemoveCorrection(h);
    return h - headOffset - toolOffset;
}

Axis6 CMovingHead::ToMachine(const Axis6& h) const
{
    Axis6 m = h + headOffset + toolOffset;
    if (!aligner_->IsIdentity())
        m = aligner_->ApplyCorrection(m);
    m = ScaleVector(m, machineDenominators, machineNumerators);
    return m + machineOffset;
}

void CMovingHead::SyncCommandedPosition()
{
    position_ = GetActualPosition();
}

Axis6 CMovingHead::GetActualPosition() const
{
    Axis6 tip;
    tool().GetTipPosition(tip);
    return ToHead(tip);
}

Axis6 CMovingHead::LimitToHead(const Axis6& limit) const
{
    return ScaleVector(limit - machineOffset, machineNumerators, machineDenominators) - headOffset - toolOffset;
}

Axis6 CMovingHead::GetLowerLimit() const
{
    return LimitToHead(currentLower);
}
Axis6 CMovingHead::GetUpperLimit() const
{
    return LimitToHead(currentUpper);
}
Axis6 CMovingHead::GetMachineLowerLimit() const
{
    return LimitToHead(factoryLower);
}
Axis6 CMovingHead::GetMachineUpperLimit() const
{
    return LimitToHead(factoryUpper);
}

std::int32_t CMovingHead::TopMachineZ() const
{
    return ToMachine(LimitToHead(factoryUpper))[kAxisZ];
}

bool CMovingHead::Position(const Axis6& machineTarget, std::int32_t speed)
{
    return tool().MoveIndependent(machineTarget, speed);
}

bool CMovingHead::RetractZ()
{
    Axis6 target;
    tool().GetTipPosition(target);
    target[kAxisZ] = TopMachineZ();
    return Position(target, -1);
}

bool CMovingHead::WaitUntilIdle()
{
    return tool().WaitUntilIdle();
}

bool CMovingHead::RetractAndWait()
{
    if (!RetractZ())
        return false;
    return WaitUntilIdle();
}

bool CMovingHead::MoveAtSafeHeight(const Axis6& machineTarget, std::int32_t speed)
{
    if (!RetractZ())
        return false;
    Axis6 target = machineTarget;
    target[kAxisZ] = TopMachineZ();
    return Position(target, speed);
}

bool CMovingHead::MoveRapid(const Axis6& target, std::int32_t speed)
{
    return Move(target, speed, false);
}

bool CMovingHead::MoveFeed(const Axis6& target, std::int32_t speed)
{
    return Move(target, speed, true);
}

bool CMovingHead::Move(const Axis6& target, std::int32_t speed, bool cutting)
{
    if (observer_ != nullptr)
        observer_(observerContext_, target, cutting);
    Axis6 from = position_;
    position_ = target;
    Axis6 to = target;
    ClipBox clip(GetLowerLimit(), GetUpperLimit());
    const int result = clip.Clip(from, to);
    if (result == ClipBox::kOutside)
        return true;
    const Axis6 machineStart = ToMachine(from);
    const Axis6 machineEnd = ToMachine(to);
    if (!EnterClippedStart(clip, machineStart))
        return false;
    const bool moved = cutting ? tool().MoveInterpolated(machineEnd, speed) : Position(machineEnd, speed);
    if (!moved)
        return false;
    if ((result & ClipBox::kEndClipped) != 0)
        return RetractZ();
    return true;
}

bool CMovingHead::EnterClippedStart(const ClipBox& clip, const Axis6& machineStart)
{
    const std::uint32_t zBelow = 1u << (2 * kAxisZ);
    if ((clip.endCode & zBelow) != 0 || clip.start[kAxisZ] + clip.delta[kAxisZ] < clip.lower[kAxisZ]) {
        if (!OnBelowFloor())
            return false;
    }
    if ((clip.result & ClipBox::kStartClipped) == 0)
        return true;
    Axis6 tip;
    tool().GetTipPosition(tip);
    Axis6 travel = tip;
    travel[kAxisX] = machineStart[kAxisX];
    travel[kAxisY] = machineStart[kAxisY];
    if (!MoveAtSafeHeight(travel, -1))
        return false;
    tool().GetTipPosition(tip);
    Axis6 above = machineStart;
    above[kAxisZ] = tip[kAxisZ];
    if (!Position(above, -1))
        return false;
    if (!OnClipIn(mode & 3))
        return false;
    return Position(machineStart, positioningSpeed);
}

bool CMovingHead::MoveViaTop(const Axis6& target, std::int32_t speed)
{
    const Axis6 m = ToMachine(target);
    position_ = target;
    Axis6 tip;
    tool().GetTipPosition(tip);
    const std::int32_t top = std::max({tip[kAxisZ], m[kAxisZ], TopMachineZ()});
    Axis6 up = tip;
    up[kAxisZ] = top;
    if (!Position(up, -1))
        return false;
    Axis6 over = m;
    over[kAxisZ] = top;
    if (!Position(over, speed))
        return false;
    if (!Position(m, positioningSpeed))
        return false;
    return WaitUntilIdle();
}

bool CMovingHead::ReturnIntoLimits(std::int32_t speed)
{
    const Axis6 lo = GetLowerLimit();
    const Axis6 hi = GetUpperLimit();
    bool inside = true;
    Axis6 p = position_;
    for (int i = 0; i < 6; ++i) {
        if (p[i] < lo[i] || p[i] > hi[i])
            inside = false;
        p[i] = std::clamp(p[i], std::min(lo[i], hi[i]), std::max(lo[i], hi[i]));
    }
    if (inside)
        return true;
    p[kAxisZ] = hi[kAxisZ];
    return MoveViaTop(p, speed);
}

bool CMovingHead::MoveClamped(const Axis6& target, std::int32_t speed)
{
    const Axis6 lo = GetLowerLimit();
    const Axis6 hi = GetUpperLimit();
    Axis6 p = target;
    for (int i = 0; i < 6; ++i)
        p[i] = std::clamp(p[i], std::min(lo[i], hi[i]), std::max(lo[i], hi[i]));
    position_ = p;
    if (!RetractAndStopSpindle())
        return false;
    const Axis6 m = ToMachine(p);
    if (!MoveAtSafeHeight(m, speed))
        return false;
    if (!Position(m, speed))
        return false;
    return WaitUntilIdle();
}

bool CMovingHead::SelectTool(int number)
{
    const Axis6 oldPosition = position_;
    const Axis6 oldOffset = toolOffset;
    CPredictTool* old = stocker_->currentTool;
    CPredictTool* fresh = stocker_->ChangeTool(number);
    if (fresh == nullptr)
        return false;
    if (fresh != old) {
        old->Attach(false);
        fresh->Attach(true);
        stocker_->currentTool = fresh;
    }
    toolNumber = number;
    stocker_->selectedNumber = number;
    ApplyToolOffset();
    position_ = oldPosition + oldOffset - toolOffset;
    return true;
}

bool CMovingHead::WriteSettings(ReportOutput& out)
{
    auto ratio = [](std::int32_t n, std::int32_t d) {
        return d == 0 ? 0.0 : static_cast<double>(static_cast<float>(n) * 100.0f / static_cast<float>(d));
    };
    const Axis6& fn = factoryNumerators;
    const Axis6& fd = factoryDenominators;
    const Axis6& un = userNumerators;
    const Axis6& ud = userDenominators;
    static const char* const kModes[] = {"CONTINUE", "CANCEL", "PAUSE", ""};
    const Axis6& b = userBasePoint;
    const Axis6& l = limitOffset;
    return WriteLine(out, "DISTANCE CORRECTION") &&
           WriteIndentedLine(out, "%s: %.3f,%.3f,%.3f,%.3f,%.3f,%.3f", "FACTORY", ratio(fn[0], fd[0]),
                             ratio(fn[1], fd[1]), ratio(fn[2], fd[2]), ratio(fn[3], fd[3]), ratio(fn[4], fd[4]),
                             ratio(fn[5], fd[5])) &&
           WriteIndentedLine(out, "%s: %.3f,%.3f,%.3f,%.3f,%.3f,%.3f", "USER", ratio(un[0], ud[0]), ratio(un[1], ud[1]),
                             ratio(un[2], ud[2]), ratio(un[3], ud[3]), ratio(un[4], ud[4]), ratio(un[5], ud[5])) &&
           WriteIndentedLine(out, "USER BASE POINT: %ld,%ld,%ld,%ld,%ld,%ld", b[0], b[1], b[2], b[3], b[4], b[5]) &&
           WriteLine(out, "LIMIT POSITION") &&
           WriteIndentedLine(out, "OFFSET: %ld,%ld,%ld,%ld,%ld,%ld", l[0], l[1], l[2], l[3], l[4], l[5]) &&
           WriteLine(out, "OPERATION SETTINGS") && WriteIndentedLine(out, "CLIP IN MODE: %s", kModes[mode & 3]) &&
           WriteIndentedLine(out, "PAUSE TOOL UP: %s", (mode & kPauseToolUp) != 0 ? "TRUE" : "FALSE") &&
           stocker_->WriteSettings(out);
}

} // namespace predict
