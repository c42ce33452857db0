// CL elements: code classes, feeds, lengths and circle elements.
#include "math/TPMCLPathElm.h"

#include "math/TPMCircle.h"
#include "math/TPMPntsLine.h"
#include "math/TPMVec3D.h"

// Fills, copies and queries one path element whose type, points and circle record have to agree.
// The motion code selects a class, and the class decides whether a feed is reported. The element
// type decides how length is measured, so storing an arc sets type, record and points together,
// while copying passes on the parameters first and the points after.
void TPMCLPathElm::Clear()
{
    TPMIDPntsLine::Clear();
    feed_ = 0.0f;
    unitFeed_ = 0;
    spindle_ = 0;
    dwellTime_ = 0.0;
    elmMode_ = kCodeCutting;
    segmentId_ = 0;
    elmType_ = kTypePolyLine;
}

void TPMCLPathElm::ClearPoints()
{
    TPMPntsLine::Clear();
}

void TPMCLPathElm::CopyParam(const TPMCLPathElm& other)
{
    if (&other == this)
        return;
    TPMIDPntsLine::CopyParam(other);
    feed_ = other.feed_;
    unitFeed_ = other.unitFeed_;
    spindle_ = other.spindle_;
    elmMode_ = other.elmMode_;
    segmentId_ = other.segmentId_;
    elmType_ = other.elmType_;
    // The type has already been taken over, so a record left from an earlier arc is not read by
    // `GetLength`.
    if (other.elmType_ == kTypeCircle)
        circle_ = other.circle_;
}

void TPMCLPathElm::Copy(const TPMCLPathElm& other)
{
    if (&other == this)
        return;
    CopyParam(other);
    TPMPntsLine::Copy(other);
}

void TPMCLPathElm::SetCuttingInfo(const int& unitFeed, const float& feed, const int& spindle)
{
    unitFeed_ = unitFeed;
    feed_ = feed;
    spindle_ = spindle;
}

PmCLCuttingMode TPMCLPathElm::GetClMode(int code)
{
    // Order matters for 552: it must meet the connection test before the 550 to 560 range, which
    // would class it as cutting. So 551 is cutting, 552 connection, and 441 fits no range and ends
    // as other.
    if (code == 400 || code == 401 || code == 450 || code == 451 || code == 500)
        return PmCLCuttingMode::Rapid;
    if (code >= 402 && code <= 440)
        return PmCLCuttingMode::Approach;
    if (code >= 452 && code <= 490)
        return PmCLCuttingMode::Retract;
    if ((code >= 501 && code <= 540) || code == 552)
        return PmCLCuttingMode::Connection;
    if (code >= 550 && code <= 560)
        return PmCLCuttingMode::Cutting;
    return PmCLCuttingMode::Other;
}

PmCLCuttingMode TPMCLPathElm::GetClMode4X(int code)
{
    return code == 552 ? PmCLCuttingMode::Cutting4X : GetClMode(code);
}

// `feed` is written only on true, so the caller's value survives a false result.
bool TPMCLPathElm::GetFeed(float& feed) const
{
    switch (GetClMode()) {
    case PmCLCuttingMode::Other:
    case PmCLCuttingMode::Rapid:
        return false;
    case PmCLCuttingMode::Cutting:
    case PmCLCuttingMode::Connection:
    case PmCLCuttingMode::Approach:
    case PmCLCuttingMode::Retract:
    case PmCLCuttingMode::Cutting4X:
        feed = feed_;
        return true;
    }
    return false;
}

namespace {

TPMVec3D toVec(const float v[3])
{
    return TPMVec3D(v);
}

TPMCircle circleOf(const TPMCircleInfo& info)
{
    TPMCircle circle(toVec(info.centerPos), info.radius, toVec(info.normal), info.direction != 0);
    circle.SetArc(toVec(info.startPos), toVec(info.endPos));
    return circle;
}

} // namespace

double TPMCLPathElm::GetLength() const
{
    // A circle element is measured on its record, so the chord error of its points does not enter.
    switch (elmType_) {
    case kTypeCircle:
        return TPMCircle(circle_).GetArcLength();
    case kTypePolyLine4Axis:
        return GetLength4AxisMode();
    default:
        return TPMPntsLine::GetLength();
    }
}

void TPMCLPathElm::SetCircleElm(const TPMCircleInfo& circle, const double& chordTol)
{
    elmType_ = kTypeCircle;
    circle_ = circle;
    TPMPntsLine arc;
    circleOf(circle).GetPolyLine(chordTol, arc);
    SetPolyLine(arc);
}
