// Rotary-axis scan pass output: plunges, cut and rapid runs at the clearance, retracts, links
// between passes (through the clearance or along a surface profile) and the safety connections
// from and back to the start point.
#include "core/strategy/TAVCL4AxisScanCP.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// CL codes of the rotary passes.
constexpr int kCodeFromPoint = 400;
constexpr int kCodePlunge = 410;
constexpr int kCodeReturn = 450;
constexpr int kCodeRise = 451;
constexpr int kCodeRetract = 460;
constexpr int kCodeRapid = 500;
constexpr int kCodeRotaryLink = 521;
constexpr int kCodeCut = 550;
constexpr int kCodeSurfaceLink = 552;
// Codes of the retract class that a following link replaces.
constexpr int kFirstRetractCode = 452;
// The range covers 460 but leaves out the return 450 and the rise 451, so code that strips old end
// moves from a path has to test for a rise separately.
constexpr int kLastRetractCode = 490;
// Elements that do not meet within this squared distance are joined through the safety height.
constexpr double kMeetDist2 = 0.00001;
// Compared with lengths as well as with angles, because a path point holds X in x, the height in y
// and the rotary angle in z.
constexpr double kSameTol = 1e-7;

bool isRetract(int code)
{
    return code >= kFirstRetractCode && code <= kLastRetractCode;
}

TPMPntsLine points(std::initializer_list<TPMVec3D> list)
{
    TPMPntsLine line;
    for (const TPMVec3D& p : list)
        line.AddPoint(p);
    return line;
}

} // namespace

TPMCLPathElm TAVCL4AxisScanCP::MakeElm(const TPMPntsLine& pts, int code, float feed, int spindle)
{
    TPMCLPathElm e;
    e.SetPolyLine(pts);
    e.SetElmMode(code);
    e.SetPolyLineType();
    e.SetFeed(0, feed);
    e.SetSpindle(spindle);
    return e;
}

float TAVCL4AxisScanCP::MainFeed() const
{
    float feed = 0.0f;
    int unit = 0;
    GetMainFeed(feed, unit);
    return feed;
}

// Appends the descent from the clearance c to f, where f.y is the height. With c = 50, f.y = 30
// and an approach distance of 5, it goes from 50 to 35 at the Z rate and from 35 to 30 at the
// slower-stage feed m_HalfPlungeFeed. With c = 33 the approach height 35 is not below the
// clearance, so a single move at m_HalfPlungeFeed covers it all.
void TAVCL4AxisScanCP::AddPlunge(std::vector<TPMCLPathElm>& out, const TPMVec3D& f, double c) const
{
    const TPMVec3D top(f.x, c, f.z);
    const double approach = f.y + m_ApproachDist;
    if (c - approach > 0.0) {
        const TPMVec3D slow(f.x, approach, f.z);
        out.push_back(MakeElm(points({top, slow}), kCodePlunge, static_cast<float>(GetCutZRate()), GetMainSpindle()));
        out.push_back(MakeElm(points({slow, f}), kCodePlunge, static_cast<float>(m_HalfPlungeFeed), GetMainSpindle()));
    } else {
        out.push_back(MakeElm(points({top, f}), kCodePlunge, static_cast<float>(m_HalfPlungeFeed), GetMainSpindle()));
    }
}

// Splits a pass, already in path layout, into cuts below c and runs at or above it. For c = 50 and
// heights 40, 45, 50, 50, 42, 41 it writes a cut 40-45, a rise to the first 50, a rise holding the
// second 50, a plunge to 42 and a cut 42-41. The order of the points is kept.
void TAVCL4AxisScanCP::CopyCuttingElement(TPMCLPath* path, const TPMPntsLine* pass, double c)
{
    TPMPntsLine cut, rapid;
    bool below = true;
    const float feed = MainFeed();
    const int spindle = GetMainSpindle();
    for (int i = 0; i < pass->GetSize(); ++i) {
        const TPMVec3D& q = (*pass)[i];
        if (q.y < c) {
            if (!below) {
                if (!rapid.IsEmpty()) {
                    path->AddElm(MakeElm(rapid, kCodeRise, 0.0f, 0));
                    path->AddElm(MakeElm(points({q}), kCodePlunge, static_cast<float>(m_HalfPlungeFeed), spindle));
                    rapid.Clear();
                }
                cut.Clear();
                below = true;
            }
            cut.AddPoint(q);
        } else if (below) {
            if (!cut.IsEmpty())
                path->AddElm(MakeElm(cut, kCodeCut, feed, spindle));
            // The first point at the clearance gets an element of its own and still runs at the
            // cutting feed, since the tool leaves the material on this move. Later points up there
            // collect in rapid and are written with feed 0.
            path->AddElm(MakeElm(points({q}), kCodeRise, feed, spindle));
            cut.Clear();
            rapid.Clear();
            below = false;
        } else {
            rapid.AddPoint(q);
        }
    }
    // A pass that ends below the clearance still has its last stretch pending here. No retract is
    // added, so the caller decides how the tool leaves.
    if (!cut.IsEmpty())
        path->AddElm(MakeElm(cut, kCodeCut, feed, spindle));
}

// Joins the lines of one angle through the clearance. They arrive in scan layout, with the height
// in z, and are rewritten in place to path layout, so the same group must not be passed in a
// second time.
void TAVCL4AxisScanCP::SetG00NextElmForXScan(int& index, double& angle, double& c, TPMPntsLineGroup& passes)
{
    TPMCLPath& path = *m_pCLPath;
    for (int l = 0; l < passes.GetSize(); ++l) {
        TPMPntsLine& line = passes[l];
        if (line.IsEmpty())
            continue;
        // Copies, taken before the loop below overwrites the line: their z is still the height,
        // which the comparisons with c and the closing retract rely on.
        const TPMVec3D f = line.GetFirst(), last = line.GetLast();
        const TPMVec3D first4(f.x, f.z, angle);
        std::vector<TPMCLPathElm> plunge;
        TPMVec3D target = first4;
        if (f.z < c) {
            target = TPMVec3D(f.x, c, angle);
            AddPlunge(plunge, first4, c);
        }
        std::vector<TPMCLPathElm> added;
        if (!path.IsEmpty())
            added.push_back(
                MakeElm(points({path.GetLast().GetLast(), target}), kCodeRotaryLink, 0.0f, GetMainSpindle()));
        // The descents were collected earlier but go in after the link, because the link has to
        // end at the point above the pass where the descent begins.
        added.insert(added.end(), plunge.begin(), plunge.end());
        for (TPMCLPathElm& e : added) {
            e.SetGroupID(index);
            path.AddElm(e);
        }
        for (int i = 0; i < line.GetSize(); ++i)
            line[i] = Set4AxisPos(line[i], angle);
        CopyCuttingElement(&path, &line, c);
        if (c > last.z) {
            TPMCLPathElm e = MakeElm(points({TPMVec3D(last.x, last.z, angle), TPMVec3D(last.x, c, angle)}),
                                     kCodeRetract, 0.0f, GetMainSpindle());
            e.SetGroupID(index);
            path.AddElm(e);
        }
    }
}

// Only the first line of the group is linked to the path end; the remaining ones go through the
// clearance. A false return means that there were no lines or that the first was empty, so no line
// has been converted by then.
bool TAVCL4AxisScanCP::SetG01NextElmForXScan(int& index, double& angle, double& c, TPMPntsLineGroup& passes)
{
    if (passes.IsEmpty())
        return false;
    TPMPntsLine& first = passes[0];
    for (int i = 0; i < first.GetSize(); ++i)
        first[i] = Set4AxisPos(first[i], angle);
    if (!SetG01NextElmForXScan(&first, c))
        return false;
    if (passes.GetSize() > 1) {
        TPMPntsLineGroup rest;
        for (int l = 1; l < passes.GetSize(); ++l)
            rest.AddElm(passes[l]);
        SetG00NextElmForXScan(index, angle, c, rest);
    }
    return true;
}

// Continues from the end of the last cut to the pass, along the stored profile if that is possible
// and otherwise over the clearance. It expects the pass in path layout and leaves the tool at the
// pass end without a retract, so that the next call can link from there.
bool TAVCL4AxisScanCP::SetG01NextElmForXScan(const TPMPntsLine* pass, double c)
{
    TPMCLPath& path = *m_pCLPath;
    // An empty pass breaks the chain: the tool is lifted to c if it is lower, and the rise left at
    // the path end makes the next call take the clearance route.
    if (pass->IsEmpty()) {
        if (!path.IsEmpty()) {
            const TPMVec3D p = path.GetLast().GetLast();
            if (c > p.y)
                path.AddElm(MakeElm(points({TPMVec3D(p.x, c, p.z)}), kCodeRise, 0.0f, 0));
        }
        return false;
    }
    const TPMVec3D f = pass->GetFirst();
    bool rapid = false;
    // Takes off the moves that led away from the last cut, so that the link starts on the surface.
    // A rise ending at c also forces the rapid route, even when a profile would be available.
    while (!path.IsEmpty()) {
        const TPMCLPathElm& last = path.GetLast();
        if (last.GetElmMode() == kCodeRise && last.GetLast().y == c) { // EXACT: a rise made to c
            rapid = true;
            path.EraseLast();
        } else if (isRetract(last.GetElmMode())) {
            path.EraseLast();
        } else {
            break;
        }
    }
    if (path.IsEmpty()) {
        // Nothing left to link from: enter the pass from the clearance.
        std::vector<TPMCLPathElm> plunge;
        AddPlunge(plunge, f, c);
        for (const TPMCLPathElm& e : plunge)
            path.AddElm(e);
        CopyCuttingElement(&path, pass, c);
        return true;
    }
    TPMVec3D p = path.GetLast().GetLast();
    TPMPntsLine link;
    if (std::fabs(p.x - f.x) >= kSameTol)
        rapid = true;
    else {
        // GetConnectLineForXScan takes references, so it gets local copies and not the fields of
        // the constant points.
        double from = p.z, to = f.z, x = p.x;
        if (!GetConnectLineForXScan(from, to, x, link))
            rapid = true;
    }
    // A profile that climbs above the start height is not followed either; the tool then goes
    // straight up to c, across to above f and down.
    if (rapid || link.GetMax(1) > GetStartHeight()) {
        path.AddElm(MakeElm(points({p, TPMVec3D(p.x, c, p.z)}), kCodeRise, 0.0f, 0));
        path.AddElm(MakeElm(points({TPMVec3D(f.x, c, f.z)}), kCodeRapid, 0.0f, 0));
        path.AddElm(MakeElm(points({f}), kCodePlunge, static_cast<float>(m_HalfPlungeFeed), GetMainSpindle()));
        CopyCuttingElement(&path, pass, c);
        return true;
    }
    // The profile section may start or end slightly off the two passes, so their exact end points
    // are added where they differ by more than the tolerance.
    if (!link.GetFirst().IsEqual(p, kSameTol))
        link.InsertFirst(p);
    if (!link.GetLast().IsEqual(f, kSameTol))
        link.AddPoint(f);
    path.AddElm(MakeElm(link, kCodeSurfaceLink, MainFeed(), GetMainSpindle()));
    CopyCuttingElement(&path, pass, c);
    return true;
}

// Enters the pass through the clearance and retracts after it. A segmentId of zero or more is
// stamped on all elements added here, from the remembered start index on; a negative one leaves
// them unmarked.
void TAVCL4AxisScanCP::SetG00NextElmForYScan(const TPMPntsLine* pass, double& c, int& segmentId)
{
    TPMCLPath& path = *m_pCLPath;
    const int start = path.GetSize();
    const TPMVec3D f = pass->GetFirst(), l = pass->GetLast();
    std::vector<TPMCLPathElm> plunge;
    TPMVec3D target = f;
    if (f.y < c) {
        target = TPMVec3D(f.x, c, f.z);
        AddPlunge(plunge, f, c);
    }
    if (!path.IsEmpty()) {
        TPMVec3D p = path.GetLast().GetLast();
        if (p.y < c)
            p.y = c;
        path.AddElm(MakeElm(points({p, target}), kCodeRotaryLink, 0.0f, GetMainSpindle()));
    }
    for (const TPMCLPathElm& e : plunge)
        path.AddElm(e);
    CopyCuttingElement(&path, pass, c);
    if (l.y < c)
        path.AddElm(MakeElm(points({l, TPMVec3D(l.x, c, l.z)}), kCodeRetract, 0.0f, GetMainSpindle()));
    if (segmentId >= 0)
        for (int i = start; i < path.GetSize(); ++i) {
            path.GetElm(i).SetGroupID(segmentId);
            path.GetElm(i).SetSegmentID(segmentId);
        }
}

// Tries to replace the retract at the path end with a link along the profile at the same angle. On
// failure the removed elements go back in their old order and the path is as it was, so the caller
// can still choose another way in.
bool TAVCL4AxisScanCP::SetG01NextElmForYScan(const TPMPntsLine* pass, double c)
{
    TPMCLPath& path = *m_pCLPath;
    std::vector<TPMCLPathElm> removed;
    while (!path.IsEmpty() && isRetract(path.GetLast().GetElmMode())) {
        removed.push_back(path.GetLast());
        path.EraseLast();
    }
    auto restore = [&] {
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            path.AddElm(*it);
        return false;
    };
    if (path.IsEmpty() || pass->IsEmpty())
        return restore();
    const TPMVec3D p = path.GetLast().GetLast();
    const TPMVec3D f = pass->GetFirst();
    TPMPntsLine link;
    double fromX = p.x, toX = f.x, angle = p.z;
    // The sideways step may not exceed the pass pitch: with a pitch of 2, a step of 2.1 is
    // refused, while 2.0000005 passes through the 1e-6 margin.
    if (std::fabs(p.z - f.z) >= kSameTol || !GetConnectLineForYScan(fromX, toX, angle, link) ||
        GetXYPitch() - std::fabs(p.x - f.x) < -1e-6)
        return restore();
    // The profile of an angle keeps its height in z; here it moves to y and the angle takes its
    // place.
    for (int i = 0; i < link.GetSize(); ++i)
        link[i] = TPMVec3D(link[i].x, link[i].z, p.z);
    if (link.IsEmpty() || !link.GetFirst().IsEqual(p, kSameTol))
        link.InsertFirst(p);
    if (!link.GetLast().IsEqual(f, kSameTol))
        link.AddPoint(f);
    path.AddElm(MakeElm(link, kCodeSurfaceLink, MainFeed(), GetMainSpindle()));
    CopyCuttingElement(&path, pass, c);
    return true;
}

// Cuts the piece between two angles out of the profile stored for x. The section is taken in
// rising order, so for a move from 1.2 to 0.8 it comes back as 0.8 to 1.2 and is then reversed to
// start at fromAngle.
bool TAVCL4AxisScanCP::GetConnectLineForXScan(double& fromAngle, double& toAngle, double& x, TPMPntsLine& link)
{
    const auto it = m_ConnectProfiles.find(x);
    if (it == m_ConnectProfiles.end() || it->second.IsEmpty())
        return false;
    const TPMPntsLine& profile = it->second[0];
    double i0 = 0.0, i1 = 0.0;
    if (!GetYPosition(fromAngle, profile, i0) || !GetYPosition(toAngle, profile, i1))
        return false;
    profile.GetInnerPolyLine(std::min(i0, i1), std::max(i0, i1), link);
    if (std::fabs(link.GetFirst().z - fromAngle) >= kSameTol)
        link.Reverse();
    return true;
}

bool TAVCL4AxisScanCP::GetConnectLineForYScan(double& fromX, double& toX, double& angle, TPMPntsLine& link)
{
    const auto it = m_ConnectProfiles.find(angle);
    if (it == m_ConnectProfiles.end())
        return false;
    int l0 = -1, l1 = -1;
    double t0 = 0.0, t1 = 0.0;
    // Both ends must lie on the same line of the profile, because there is no surface to follow
    // across the gap between two lines.
    if (!GetXPosition(fromX, it->second, l0, t0) || !GetXPosition(toX, it->second, l1, t1) || l0 != l1)
        return false;
    it->second[l0].GetInnerPolyLine(std::min(t0, t1), std::max(t0, t1), link);
    if (std::fabs(link.GetFirst().x - fromX) >= kSameTol)
        link.Reverse();
    return true;
}

bool TAVCL4AxisScanCP::ConenctFinelEscape(double& c)
{
    if (!m_pCLPath || m_pCLPath->IsEmpty())
        return true;
    const TPMCLPathElm& last = m_pCLPath->GetLast();
    if (last.GetClMode() == PmCLCuttingMode::Cutting && last.GetLast().y < c) {
        const TPMVec3D l = last.GetLast();
        m_pCLPath->AddElm(MakeElm(points({l, TPMVec3D(l.x, c, l.z)}), kCodeRetract, 0.0f, GetMainSpindle()));
    }
    return true;
}

// Rebuilds the path in out, adding moves over the height of the start point wherever neighbouring
// elements do not meet. The old path stays untouched until the final copy, which keeps the
// references into it valid during the loop.
bool TAVCL4AxisScanCP::SafetyConect()
{
    TPMCLPath& old = *m_pCLPath;
    if (old.IsEmpty())
        return true;
    const TPMVec3D s = GetFromPoint();
    const double hs = s.y;
    TPMCLPath out;
    out.CopyParam(old);
    auto withParams = [](const TPMCLPathElm& like, const TPMPntsLine& pts, int code) {
        TPMCLPathElm e;
        e.CopyParam(like);
        e.SetElmMode(code);
        e.SetPolyLineType();
        e.SetPolyLine(pts);
        return e;
    };
    const TPMCLPathElm& firstElm = old.GetFirst();
    const TPMVec3D f = firstElm.GetFirst();
    if (f.Dist2To(s) > kMeetDist2) {
        out.AddElm(withParams(firstElm, points({s, TPMVec3D(f.x, hs, f.z)}), kCodeFromPoint));
        out.AddElm(withParams(firstElm, points({TPMVec3D(f.x, hs, f.z), f}), kCodePlunge));
    }
    for (int i = 0; i < old.GetSize(); ++i) {
        const TPMCLPathElm& e = old.GetElm(i);
        if (i > 0) {
            const TPMCLPathElm& prev = old.GetElm(i - 1);
            const TPMVec3D l = prev.GetLast(), n = e.GetFirst();
            // The limit is a squared distance: a gap of 0.003 gives 0.000009 and is left alone,
            // while 0.004 gives 0.000016 and gets a rise, a rapid and a plunge. The first two take
            // their parameters from the element before the gap, the plunge from the one after it.
            if (l.Dist2To(n) > kMeetDist2) {
                out.AddElm(withParams(prev, points({l, TPMVec3D(l.x, hs, l.z)}), kCodeRise));
                out.AddElm(withParams(prev, points({TPMVec3D(l.x, hs, l.z), TPMVec3D(n.x, hs, n.z)}), kCodeRapid));
                out.AddElm(withParams(e, points({TPMVec3D(n.x, hs, n.z), n}), kCodePlunge));
            }
        }
        out.AddElm(e);
    }
    const TPMCLPathElm& lastElm = old.GetLast();
    const TPMVec3D l = lastElm.GetLast();
    if (l.Dist2To(s) > kMeetDist2) {
        out.AddElm(withParams(lastElm, points({l, TPMVec3D(l.x, hs, l.z)}), kCodeRise));
        out.AddElm(withParams(lastElm, points({TPMVec3D(l.x, hs, l.z), s}), kCodeReturn));
    }
    old.Copy(out);
    return true;
}
