#include "app/output/QuickOperationPaths.h"

#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "math/TPMCircle.h"
#include "math/TPMPntsLineGroup.h"
#include "math/TPMSpiralCircle.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kCodeCut = 550;
constexpr int kCodeApproach = 411;
constexpr int kCodeDescent = 401;
constexpr int kCodeLink = 521;
// 20 mm times tan 5°: the rise of one ramp leg.
constexpr double kRampRise = 1.7498;
constexpr double kRampLength = 20.0;
// A rest of depth up to this is not worth another pass or level.
constexpr double kRestDepth = 0.005;

void SetAllZ(TPMPntsLine& line, double z)
{
    for (int i = 0; i < line.GetPointNumber(); ++i)
        line[i].z = z;
}

// The plain settings shared by both operations; the caller adds what differs.
TAVCuttingProjectInfo BaseInfo(const QuickPathTool& tool, const QuickPathCondition& cond, double clearanceZ,
                               bool rotaryUnit)
{
    TAVCuttingProjectInfo info;
    info.SetSpindle(cond.spindle);
    info.SetFeed(static_cast<float>(cond.feed), 0);
    info.SetToolDia(tool.diameter);
    info.SetToolConerR(tool.cornerRadius);
    info.SetClearanceZ(clearanceZ);
    info.SetFromPoint(0.0, 0.0, tool.cornerRadius + 10.0);
    if (rotaryUnit) {
        info.SetTAVCuttingType(1);
        info.SetTAVIndexCuttingAngle(0.0);
    }
    return info;
}

} // namespace

bool IsUsableQuickCondition(const QuickPathCondition& cond)
{
    return cond.stepDown > 0.0 && cond.stepOver > 0.0 && std::isfinite(cond.stepDown) && std::isfinite(cond.stepOver);
}

// ---------------------------------------------------------------------------------------------
// Facing

void CCutFacePath::SetupPathInfo(TPMCLPath& path) const
{
    TAVCuttingProjectInfo info = BaseInfo(tool, cond, ClearanceHeight(), rotaryUnit);
    if (tool.type == 3)
        info.SetToolTaper(tool.tipWidth, tool.diameter, tool.tipAngle, true);
    path.CopyParam(info);
}

TPMPntsLine CCutFacePath::BuildPattern() const
{
    const double X = sizeX, Y = sizeY, s = cond.stepOver, h = s / 2.0;
    const bool ccw = direction == 0;
    TPMPntsLine line;
    if (ccw) {
        if (s > Y) {
            line.AddPoint(0, 0, 0), line.AddPoint(X, 0, 0), line.AddPoint(X, Y, 0), line.AddPoint(0, Y, 0);
            return line;
        }
        line.AddPoint(0, 0, 0), line.AddPoint(X, 0, 0), line.AddPoint(X, Y, 0), line.AddPoint(0, Y, 0);
        line.AddPoint(0, s, 0), line.AddPoint(X - s + h, s, 0);
    } else {
        if (s > X) {
            line.AddPoint(0, 0, 0), line.AddPoint(0, Y, 0), line.AddPoint(X, Y, 0), line.AddPoint(X, 0, 0);
            return line;
        }
        line.AddPoint(0, 0, 0), line.AddPoint(0, Y, 0), line.AddPoint(X, Y, 0), line.AddPoint(X, 0, 0);
        line.AddPoint(s, 0, 0), line.AddPoint(s, Y - s + h, 0);
    }
    if (!(s > 0.0))
        return line;

    enum Leg { PlusY, PlusX, MinusY, MinusX };
    // Corner and closing offsets (in units of h) per leg for each sense.
    struct Offsets {
        int cx, cy, ex, ey;
    };
    auto offsets = [ccw](Leg leg) -> Offsets {
        switch (leg) {
        case PlusY:
            return ccw ? Offsets{-1, -1, 1, -1} : Offsets{1, -1, -1, -1};
        case PlusX:
            return ccw ? Offsets{-1, 1, -1, -1} : Offsets{-1, -1, -1, 1};
        case MinusY:
            return ccw ? Offsets{1, 1, -1, 1} : Offsets{-1, 1, 1, 1};
        case MinusX:
            return ccw ? Offsets{1, -1, 1, 1} : Offsets{1, 1, 1, -1};
        }
        return {};
    };
    auto drawLeg = [&](Leg leg, double length, bool last) {
        const Offsets o = offsets(leg);
        TPMVec3D p = line.GetLast();
        p.x += o.cx * h, p.y += o.cy * h;
        line.AddPoint(p);
        switch (leg) {
        case PlusY:
            p.y += length + 2 * h;
            break;
        case PlusX:
            p.x += length + 2 * h;
            break;
        case MinusY:
            p.y -= length + 2 * h;
            break;
        case MinusX:
            p.x -= length + 2 * h;
            break;
        }
        line.AddPoint(p);
        if (last) {
            p.x += o.ex * h, p.y += o.ey * h;
            line.AddPoint(p);
        }
    };

    double lx = X - 2 * s, ly = Y - 2 * s;
    const Leg firstLeg = ccw ? PlusY : PlusX;
    double& firstLen = ccw ? ly : lx;
    drawLeg(firstLeg, firstLen, false);
    firstLen -= s;
    const double* reducedLast = &firstLen;
    static constexpr Leg kCcwOrder[] = {MinusX, MinusY, PlusX, PlusY};
    static constexpr Leg kCwOrder[] = {MinusY, MinusX, PlusY, PlusX};
    for (int k = 0;; k = (k + 1) % 4) {
        const Leg leg = ccw ? kCcwOrder[k] : kCwOrder[k];
        double& len = (leg == PlusX || leg == MinusX) ? lx : ly;
        const bool last = *reducedLast <= 0.0;
        drawLeg(leg, len, last);
        if (last)
            break;
        len -= s;
        reducedLast = &len;
    }
    return line;
}

void CCutFacePath::AddDepthPasses(TPMCLPath& path) const
{
    const double R = tool.cornerRadius, p = cond.stepDown;
    TPMCLPathElm& first = path.GetElm(0);
    SetAllZ(first, R);
    const TPMCLPathElm pattern = first;
    const int n = static_cast<int>(depth / p);
    for (int k = 1; k <= n; ++k) {
        TPMCLPathElm pass = pattern;
        SetAllZ(pass, R - k * p);
        path.AddElm(pass);
    }
    if (depth - n * p > kRestDepth) {
        TPMCLPathElm pass = pattern;
        SetAllZ(pass, R - depth);
        path.AddElm(pass);
    }
}

TPMPntsLine CCutFacePath::MakeApproach(int index, double z0) const
{
    const double p = cond.stepDown, C = ClearanceHeight();
    double top = (index == 0 || z0 + p < C) ? z0 + p : C;
    if (top > 10.0)
        top = 10.0;
    const bool ccw = direction == 0;
    TPMPntsLine approach;
    if ((ccw ? sizeX : sizeY) < kRampLength) {
        approach.AddPoint(0, 0, top);
        approach.AddPoint(0, 0, z0);
        return approach;
    }
    auto rampEnd = [&](double r) { return ccw ? TPMVec3D(kRampLength, 0, z0 + r) : TPMVec3D(0, kRampLength, z0 + r); };
    TPMPntsLine ramp;
    ramp.AddPoint(0, 0, z0);
    double r = kRampRise;
    for (int k = 0; r <= p;) {
        ++k;
        r *= 2.0;
        ramp.AddPoint(k % 2 == 1 ? rampEnd(r) : TPMVec3D(0, 0, z0 + r));
    }
    if (ramp.GetPointNumber() == 1)
        ramp.AddPoint(rampEnd(kRampRise));
    TPMPntsLineGroup pieces;
    if (ramp.TrimUpperZ(top, pieces) && !pieces.IsEmpty())
        approach = pieces.GetFirstElm();
    approach.Reverse();
    return approach;
}

void CCutFacePath::InsertApproaches(TPMCLPath& path) const
{
    const int passes = path.GetSize();
    for (int j = 0; j < passes; ++j) {
        const int at = 3 * j;
        const TPMCLPathElm& pass = path.GetElm(at);
        TPMCLPathElm approach;
        approach.SetPolyLine(MakeApproach(j, pass.GetFirst().z));
        approach.SetElmMode(kCodeApproach);
        approach.SetCuttingInfo(0, static_cast<float>(cond.feed / 2.0), cond.spindle);
        TPMCLPathElm descent;
        descent.SetElmMode(kCodeDescent);
        const TPMVec3D a = approach.IsEmpty() ? pass.GetFirst() : approach.GetFirst();
        descent.AddPoint(a.x, a.y, j == 0 ? HighHeight() : ClearanceHeight());
        descent.AddPoint(a);
        path.InsertBeforeElm(at, approach);
        path.InsertBeforeElm(at, descent);
    }
}

std::unique_ptr<TPMCLPath> CCutFacePath::BuildPath() const
{
    if (!IsUsableQuickCondition(cond))
        return nullptr;
    auto path = std::make_unique<TPMCLPath>();
    path->Clear();
    SetupPathInfo(*path);
    TPMCLPathElm pattern;
    pattern.SetPolyLine(BuildPattern());
    pattern.SetElmMode(kCodeCut);
    pattern.SetCuttingInfo(0, static_cast<float>(cond.feed), cond.spindle);
    path->AddElm(pattern);
    AddDepthPasses(*path);
    InsertApproaches(*path);
    path->ClearanceConect(nullptr, 0.0, false, false);
    for (int i = path->GetSize() - 1; i >= 0; --i)
        if (path->GetElm(i).GetLength() < 1e-7)
            path->Erase(i);
    return path;
}

// ---------------------------------------------------------------------------------------------
// Pin holes

void CMakeHolePath::SetupPathInfo(TPMCLPath& path) const
{
    path.CopyParam(BaseInfo(tool, cond, 10.0, rotaryUnit));
}

std::vector<TPMVec3D> CMakeHolePath::HoleCentres() const
{
    const double R = tool.cornerRadius;
    if (holeCount == 4)
        return {{-hx, hy, R}, {-hx, -hy, R}, {hx, -hy, R}, {hx, hy, R}};
    return {{hx, hy, R}, {hx, -hy, R}};
}

void CMakeHolePath::MakeHelix(const TPMPntsLine& circle, double z, double top, TPMPntsLine& out) const
{
    const int N = circle.GetPointNumber();
    if (N == 0)
        return;
    TPMCLPathElm measure;
    measure.SetPolyLine(circle);
    const double L = measure.GetLength();
    const double dz = 0.052336 * L;
    TPMPntsLine helix;
    if (dz > 0.0) {
        const int turns = static_cast<int>(cond.stepDown / dz + 1.0);
        for (int t = 0; t < turns; ++t) {
            double sj = 0.0;
            for (int j = 1; j < N; ++j) {
                const TPMVec3D& a = circle[j - 1];
                const TPMVec3D& b = circle[j];
                sj += std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
                helix.AddPoint(b.x, b.y, z + t * dz + dz * sj / L);
            }
        }
    }
    TPMPntsLineGroup pieces;
    if (helix.GetPointNumber() > 0 && helix.TrimUpperZ(top, pieces) && !pieces.IsEmpty())
        out.AddPntsLine(pieces.GetFirstElm());
    else
        out.AddPoint(circle[0].x, circle[0].y, top);
}

void CMakeHolePath::MakeHole(const TPMVec3D& c, TPMCLPath& path) const
{
    const double R = tool.cornerRadius, p = cond.stepDown;
    const double rOut = OuterRadius(), rIn = InnerRadius();
    const bool ccw = direction == 0;
    const int n = static_cast<int>(depth / p);
    double z = R;
    for (int k = 0; k <= n; ++k) {
        double top = 0.0;
        if (k < n) {
            z -= p;
            top = z + p;
        } else {
            if (depth - n * p < kRestDepth)
                break;
            top = z;
            z = R - depth;
        }
        const TPMVec3D centre(c.x, c.y, z);
        TPMCLPathElm level;
        level.SetElmMode(kCodeCut);
        level.SetCuttingInfo(0, static_cast<float>(cond.feed), cond.spindle);

        TPMSpiralCircle spiral(centre, rOut, cond.stepOver, rIn, TPMVec3D(0, 0, 1));
        spiral.SetCCWDir(ccw);
        spiral.SetStartPos(0);
        spiral.AddCircleMode(2);
        TPMPntsLine part;
        spiral.GetPolyLine(part, 0.001);
        level.AddPntsLine(part);

        TPMCircle small(centre, rIn, TPMVec3D(0, 0, 1), ccw);
        small.SetArc(0.0, 2.0 * std::numbers::pi, false);
        TPMPntsLine circle;
        small.GetPolyLine(0.001, circle);
        level.AddPntsLine(circle);

        MakeHelix(circle, z, top, level);
        level.Reverse();
        path.AddElm(level);
    }
}

void CMakeHolePath::LinkLevels(TPMCLPath& path, const TPMCLPathElm& linkTemplate)
{
    for (int i = 0; i < path.GetSize() - 1; ++i) {
        const TPMCLPathElm& a = path.GetElm(i);
        const TPMCLPathElm& b = path.GetElm(i + 1);
        if (a.GetClMode() == PmCLCuttingMode::Connection)
            continue;
        if (std::fabs(a.GetLast().z - b.GetFirst().z) >= 1e-7)
            continue;
        TPMCLPathElm link = linkTemplate;
        link.AddPoint(a.GetLast());
        link.AddPoint(b.GetFirst());
        path.InsertAfterElm(i, link);
    }
}

std::unique_ptr<TPMCLPath> CMakeHolePath::BuildHelicalPath() const
{
    if (!IsUsableQuickCondition(cond))
        return nullptr;
    auto path = std::make_unique<TPMCLPath>();
    path->Clear();
    SetupPathInfo(*path);
    for (const TPMVec3D& c : HoleCentres())
        MakeHole(c, *path);
    TPMCLPathElm link;
    link.SetElmMode(kCodeLink);
    link.SetCuttingInfo(0, static_cast<float>(cond.feed), cond.spindle);
    LinkLevels(*path, link);
    if (!path->IsEmpty())
        path->SafetyConect();
    return path;
}
