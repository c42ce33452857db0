// Rotary-axis scan roughing: level slicing of the projected passes, the X and Y scans and the
// joining of the level paths.
#include "core/strategy/TAVCL4AxisScanRoughCP.h"

#include "core/TAVCAMCommon.h"
#include "core/strategy/StrategyNotes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// These codes have to agree with those in TAVCL4AxisScanCPOutput.cpp: SetG01NextConnectForYScan
// strips the retracts that SetG00NextElmForYScan writes there, and JoinLevelPaths looks for the
// cuts written by CopyCuttingElement.
constexpr int kCodePlunge = 410;
constexpr int kCodeRetract = 460;
constexpr int kCodeRapid = 500;
constexpr int kCodeCut = 550;
constexpr int kCodeSurfaceLink = 552;
constexpr int kFirstRetractCode = 452;
constexpr int kLastRetractCode = 490;
constexpr double kSameTol = 1e-7;

bool isRetract(int code)
{
    return code >= kFirstRetractCode && code <= kLastRetractCode;
}

TPMPntsLine segment(const TPMVec3D& a, const TPMVec3D& b)
{
    return TPMPntsLine(a, b);
}

} // namespace

TAVCL4AxisScanRoughCP::TAVCL4AxisScanRoughCP(const char* ylkFileName) : TAVCL4AxisScanCP(ylkFileName)
{
    // Surface links are switched on from the start, but both scans use them only when the cutting
    // direction is 1 as well.
    SetSurfaceLink(1);
}

TAVCL4AxisScanRoughCP::TAVCL4AxisScanRoughCP(const TAVCL4AxisScanRoughCP& other) = default;

// Written out by hand while the copy constructor is defaulted, so a new member must be added here
// too or assignment will leave it behind.
TAVCL4AxisScanRoughCP& TAVCL4AxisScanRoughCP::operator=(const TAVCL4AxisScanRoughCP& other)
{
    if (this != &other) {
        TAVCL4AxisScanCP::operator=(other);
        m_SliceLevels = other.m_SliceLevels;
        m_LineGroups = other.m_LineGroups;
    }
    return *this;
}

TAVCL4AxisScanRoughCP::~TAVCL4AxisScanRoughCP()
{
    Clear();
}

// The limit of half the chord tolerance also keeps the arccosine in CalcPathDirY defined: at a
// height of exactly tol / 2 its argument 1 - tol / height is -1, and any lower height would take
// it out of range. The negated comparison refuses a NaN height as well.
bool TAVCL4AxisScanRoughCP::Setting()
{
    if (!SettingCommon())
        return false;
    // The pass and angle steps divide by the start height: at or near the axis there is nothing
    // to rough and the steps would not end.
    if (!(GetStartHeight() >= m_ChordTol * 0.5)) {
        StrategyNotes::add("TAVCL4AxisScanRoughCP: the start height CAM_START_HEIGHT must lie above the axis");
        return false;
    }
    return true;
}

bool TAVCL4AxisScanRoughCP::CalcPath()
{
    return GetScanDir() != 0 ? CalcPathDirY() : CalcPathDirX();
}

// Fills the levels from the top down, starting at the start height and finishing at the end
// height. From 10 to 0 with a pitch of 3 this gives 10, 7, 4, 1 and then 0, so the last step may
// be smaller than the pitch. The other methods rely on the falling order and use the position in
// this list as the level's number.
void TAVCL4AxisScanRoughCP::MakeSliceLevels()
{
    m_SliceLevels.Clear();
    const double start = GetStartHeight(), end = GetEndHeight(), pitch = GetZPitch();
    const int count = static_cast<int>(std::trunc((start - end) / pitch + 1.0));
    for (int k = 0; k < count; ++k) {
        const double level = start - k * pitch;
        if (level > end)
            m_SliceLevels.Add(level);
    }
    // The end height is added unless the last level already matches it within 1e-7, which avoids
    // cutting the same level twice after rounding. An empty list, as when the start is not above
    // the end, gets the end height alone.
    if (m_SliceLevels.IsEmpty() || std::fabs(m_SliceLevels.GetLast() - end) > 1e-7)
        m_SliceLevels.Add(end);
}

// Keeps the pieces of the line that lie below upper. With check set, it gives up with an empty out
// when the last piece lies wholly above the start height.
bool TAVCL4AxisScanRoughCP::TrimUpperZElm(double& upper, const TPMPntsLine& line, TPMPntsLineGroup& out,
                                          bool check) const
{
    out.Clear();
    TPMPntsLineGroup pieces;
    SplitAtHeight(upper, line, pieces);
    if (check && !pieces.IsEmpty() && pieces[pieces.GetSize() - 1].GetMin(2) > GetStartHeight())
        return false;
    for (int k = 0; k < pieces.GetSize(); ++k)
        if (PieceSide(pieces[k], upper, /*above=*/false))
            out.AddElm(pieces[k]);
    return true;
}

// Cuts one projected line, with its height in z, into one group per level. For levels 10, 7, 4 and
// a line between 5 and 8, level 10 gives a flat run at 10, level 7 the line held at or above 7,
// and level 4 the parts below 7 following the surface. Lower levels are not visited, so slices can
// be shorter than the level list but never longer.
void TAVCL4AxisScanRoughCP::MakeRoughSlicePathGroup(const TPMPntsLine& line, std::vector<TPMPntsLineGroup>& slices,
                                                    bool check) const
{
    slices.clear();
    if (line.IsEmpty())
        return;
    const double zmin = line.GetMin(2), zmax = line.GetMax(2);
    const TPMVec3D first = line.GetFirst(), last = line.GetLast();
    const double bound = GetStartHeight() + 1e-6;
    const double clearance = GetClearanceZ();
    for (int i = 0; i < m_SliceLevels.GetSize(); ++i) {
        double level = m_SliceLevels[i];
        // The first level has no level above it, so the limit is put well over the highest point
        // and nothing is cut off.
        double upper = i == 0 ? zmax + 100.0 : m_SliceLevels[i - 1];
        TPMPntsLineGroup group;
        // The level lies under the whole line, so this slice reaches the surface everywhere and
        // ends the loop. A refused trim adds no group, which shifts no index because nothing
        // follows.
        if (level < zmin) {
            if (TrimUpperZElm(upper, line, group, check))
                slices.push_back(group);
            return;
        }
        // The whole line is below the level, so the tool crosses the full length flat at that
        // height.
        if (level > zmax) {
            group.AddElm(segment(TPMVec3D(first.x, first.y, level), TPMVec3D(last.x, last.y, level)));
            slices.push_back(group);
            continue;
        }
        (void)TrimUpperZElm(upper, line, group, check);
        for (int d = 0; d < group.GetSize(); ++d) {
            TPMPntsLine q;
            TrimLowerZElm(level, group[d], q);
            // Where the outermost pieces start or end on the level, the run is extended flat to
            // the end of the original line, so that the cut covers its full length.
            if (d == 0 && std::fabs(q.GetFirst().z - level) < 1e-7)
                q.InsertFirst(TPMVec3D(first.x, first.y, level));
            if (d == group.GetSize() - 1 && std::fabs(q.GetLast().z - level) < 1e-7)
                q.AddPoint(last.x, last.y, level);
            // Stretches above the start height go over at the clearance, with vertical moves at
            // both ends.
            TPMPntsLine result;
            bool previousAbove = false;
            for (int k = 0; k < q.GetSize(); ++k) {
                const TPMVec3D& t = q[k];
                if (t.z < bound) {
                    if (k > 0 && previousAbove)
                        result.AddPoint(t.x, t.y, clearance);
                    result.AddPoint(t);
                    previousAbove = false;
                } else {
                    // The climb is placed above the previous point and the descent above the next
                    // low one. With a start height of 10, a clearance of 20 and heights 8, 12, 9,
                    // the result runs 8, then 20 above the same point, 20 above the second, 20
                    // above the third, and down to 9.
                    if (k > 0 && !previousAbove)
                        result.AddPoint(q[k - 1].x, q[k - 1].y, clearance);
                    result.AddPoint(t.x, t.y, clearance);
                    previousAbove = true;
                }
            }
            DeleteUpperZBothEnd(clearance, result, /*useH=*/false);
            group[d] = result;
        }
        // Kept even when empty, so that the group's index stays the level's index.
        slices.push_back(group);
    }
}

// Searches only the inner points, so the caller can read both base[index - 1] and base[index + 1].
// The first match wins.
bool TAVCL4AxisScanRoughCP::OnBaseLine(const TPMPntsLine& base, const TPMVec3D& point, int& index)
{
    for (int i = 1; i + 1 < base.GetSize(); ++i)
        if (base[i].IsEqual(point, kSameTol)) {
            index = i;
            return true;
        }
    return false;
}

// Lengthens each slice line by one step along the base line of the same X, where its end coincides
// with an inner base point. This carries the cut on towards the neighbouring angle, at which the
// level no longer had a point. Empty lines and lines whose ends coincide are left alone.
void TAVCL4AxisScanRoughCP::ExpandTrimElm(TPMPntsLineGroup& baseLines, TPMPntsLineGroupSet& slices) const
{
    const double start = GetStartHeight();
    auto clipped = [&](const TPMVec3D& end, TPMVec3D basePoint) {
        // A neighbour above the start height is replaced by the crossing with that height, so the
        // extension does not climb out of the roughing range.
        if (basePoint.y > start)
            (void)GetCrossPointAtoB(start, end, basePoint, basePoint);
        return basePoint;
    };
    for (std::size_t pos = 0; pos < slices.size() && static_cast<int>(pos) < baseLines.GetSize(); ++pos) {
        const TPMPntsLine& base = baseLines[static_cast<int>(pos)];
        TPMPntsLineGroup& group = slices[pos];
        for (int l = 0; l < group.GetSize(); ++l) {
            TPMPntsLine& line = group[l];
            if (line.IsEmpty() || line.GetFirst().IsEqual(line.GetLast(), kSameTol))
                continue;
            int i = 0;
            if (OnBaseLine(base, line.GetFirst(), i))
                line.InsertFirst(clipped(line.GetFirst(), base[i - 1]));
            if (OnBaseLine(base, line.GetLast(), i))
                line.AddPoint(clipped(line.GetLast(), base[i + 1]));
        }
    }
}

// Scans along X at fixed angles. Each angle's line is sliced into the paths of all its levels, and
// the level paths are joined only when all angles are done, so that one level is finished before
// the next deeper one begins.
bool TAVCL4AxisScanRoughCP::CalcPathDirX()
{
    const bool surfaceLinks = GetSurfaceLink() == 1 && GetCuttingDir() == 1;
    if (surfaceLinks) {
        TAVCAMCommon::SetProgressMinMax(5, 20);
        // A missing profile is no reason to stop, since passes can still be joined through the
        // clearance; only a kernel failure ends the calculation.
        if (!CalcCuttingConnectForXScan(true) && m_kernelFailed)
            return false;
        TAVCAMCommon::SetProgressMinMax(20, 95);
    }

    TPMBox3D box(TPMVec3D(GetXMinRange(), 0.0, 0.0), TPMVec3D(GetXMaxRange(), 0.0, 0.0));
    box.Offset2D(m_StockTool.GetTipDia());
    if (!InitalizeCLPath())
        return false;
    const double a0 = GetStartAngle() / 180.0 * std::numbers::pi;
    const double a1 = GetEndAngle() / 180.0 * std::numbers::pi;
    const double d = std::max(a1 - a0, 1e-6);
    // The step is chosen so that the arc at the start height stays within the pitch. A pitch of 2
    // at height 20 allows 0.1 rad; half a turn then gives trunc(31.4) + 1 = 32 steps of about
    // 0.098 rad. The lower bound on d keeps the step above zero when both angles are equal.
    const int n = static_cast<int>(std::trunc(d / (GetXYPitch() / GetStartHeight()))) + 1;
    const double step = d / n;
    double c = GetClearanceZ();
    const double p = SamplingPitch(0.015, 0.3);
    const TPMPntsLine sampling = SamplingLine(p);
    MakeSliceLevels();
    // Each level starts as a copy of the freshly initialised path and is filled separately.
    std::vector<TPMCLPath> levels(static_cast<std::size_t>(m_SliceLevels.GetSize()), *m_pCLPath);

    int pass = 0, sliceGroup = 0;
    std::vector<double> cutLevels;
    for (int i = 0; i < m_SliceLevels.GetSize(); ++i)
        cutLevels.push_back(m_SliceLevels[i]);
    auto project = [&](ScanContext& ctx, double, TPMPntsLine& out) {
        return ProjectLineOn(ctx, sampling, p, out, /*reduce=*/true, /*trimUpper=*/false, /*rough=*/true,
                             /*refine=*/true) &&
               RefineLevelCrossings(ctx, out, cutLevels);
    };
    auto take = [&](int, double a, TPMPntsLine& line) {
        if (pass % 5 == 0)
            TAVCAMCommon::WriteProgressRatio(0.0, n, pass);
        if (line.IsEmpty())
            return true;
        if (GetCuttingPos() == 1)
            line.Reverse();
        // pass counts only the lines that were not empty, so the direction keeps alternating
        // between passes that are really cut, even if an angle in between gave nothing.
        if (GetCuttingDir() == 1 && pass % 2 == 1)
            line.Reverse();
        std::vector<TPMPntsLineGroup> slices;
        MakeRoughSlicePathGroup(line, slices, true);
        for (std::size_t k = 0; k < slices.size(); ++k) {
            TPMCLPath& level = levels[k];
            const int firstElm = level.GetSize();
            for (int l = 0; l < slices[k].GetSize(); ++l) {
                TPMPntsLine piece = slices[k][l];
                if (piece.IsEmpty())
                    continue;
                // Both points are built in path layout before the piece itself is converted, as
                // its height moves from z to y in the loop below.
                const TPMVec3D f(piece.GetFirst().x, piece.GetFirst().z, a);
                const TPMVec3D last(piece.GetLast().x, piece.GetLast().z, a);
                std::vector<TPMCLPathElm> plunge;
                AddPlunge(plunge, f, c);
                for (const TPMCLPathElm& e : plunge)
                    level.AddElm(e);
                for (int i = 0; i < piece.GetSize(); ++i)
                    piece[i] = Set4AxisPos(piece[i], a);
                CopyCuttingElement(&level, &piece, c);
                level.AddElm(MakeElm(segment(last, TPMVec3D(last.x, c, a)), kCodeRetract, 0.0f, GetMainSpindle()));
            }
            // Every pass on every level gets its own subgroup number. JoinLevelPaths compares
            // these numbers to tell a change of pass from a gap inside one.
            for (int i = firstElm; i < level.GetSize(); ++i) {
                level.GetElm(i).SetGroupID(pass);
                level.GetElm(i).SetSubGroupID(sliceGroup);
            }
            ++sliceGroup;
        }
        ++pass;
        return true;
    };
    if (!ForEachAngle(box, nullptr, ScanAngles(a0, a1, step, false), project, take))
        return false;
    JoinLevelPaths(levels, surfaceLinks);
    std::printf("Calc End\n");
    m_pCLPath->SettingMinMax();
    return true;
}

// Appends the levels one after another. Where an element does not start at the path end, it tries
// a surface link between two passes of the same level and otherwise inserts a rapid. Group and
// segment numbers are replaced with the level number, while the subgroup stays, as the next
// comparison needs it.
void TAVCL4AxisScanRoughCP::JoinLevelPaths(std::vector<TPMCLPath>& levels, bool surfaceLinks)
{
    TPMCLPath& path = *m_pCLPath;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const int id = static_cast<int>(k);
        double levelHeight = m_SliceLevels[id];
        TPMCLPath& level = levels[k];
        for (int j = 0; j < level.GetSize(); ++j) {
            TPMCLPathElm e = level.GetElm(j);
            if (!path.IsEmpty()) {
                TPMVec3D s = path.GetLast().GetLast(), r = e.GetFirst();
                if (!s.IsEqual(r, kSameTol)) {
                    bool linked = false;
                    const TPMCLPathElm& tail = path.GetLast();
                    if (surfaceLinks && tail.GetSegmentID() == id && tail.GetSubGroupID() != e.GetSubGroupID() &&
                        std::fabs(s.x - r.x) < kSameTol) {
                        std::vector<TPMCLPathElm> removed;
                        // The link has to run from cut to cut, so the moves after the last cut are
                        // taken off and the plunge of the coming pass is skipped. The removed
                        // elements are kept in case no link is found.
                        while (!path.IsEmpty() && path.GetLast().GetElmMode() != kCodeCut) {
                            removed.push_back(path.GetLast());
                            path.EraseLast();
                        }
                        int next = j;
                        while (next < level.GetSize() && level.GetElm(next).GetElmMode() != kCodeCut)
                            ++next;
                        TPMPntsLine link;
                        if (!path.IsEmpty() && next < level.GetSize()) {
                            const TPMVec3D from = path.GetLast().GetLast();
                            const TPMVec3D to = level.GetElm(next).GetFirst();
                            if (GetSurfConnectLineForScanX(from, to, levelHeight, link) &&
                                !(link.GetMax(1) > GetStartHeight())) {
                                TPMCLPathElm l = MakeElm(link, kCodeSurfaceLink, 0.0f, GetMainSpindle());
                                // The link takes over the feed of the cut it leaves.
                                float feed = 0.0f;
                                (void)path.GetLast().GetFeed(feed);
                                l.SetFeed(0, feed);
                                l.SetGroupID(id);
                                l.SetSegmentID(id);
                                path.AddElm(l);
                                // Moving j on drops the skipped entry moves for good; the cut
                                // found is added below like any other element.
                                j = next;
                                e = level.GetElm(j);
                                linked = true;
                            }
                        }
                        // Putting the elements back in reverse order restores the path end, so the
                        // rapid below starts from the retracted position.
                        if (!linked)
                            for (auto it = removed.rbegin(); it != removed.rend(); ++it)
                                path.AddElm(*it);
                    }
                    if (!linked) {
                        s = path.GetLast().GetLast();
                        r = e.GetFirst();
                        TPMCLPathElm l = MakeElm(segment(s, r), kCodeRapid, 0.0f, GetMainSpindle());
                        l.SetGroupID(id);
                        l.SetSegmentID(id);
                        path.AddElm(l);
                    }
                }
            }
            e.SetGroupID(id);
            e.SetSegmentID(id);
            path.AddElm(e);
        }
    }
    levels.clear();
}

// Works like GetConnectLineForXScan, but lifts the link to the level where the surface is deeper:
// at level 7 a profile height of 5 becomes 7, while 9 stays. Without this the link would cut into
// material left for later levels.
bool TAVCL4AxisScanRoughCP::GetSurfConnectLineForScanX(const TPMVec3D& from, const TPMVec3D& to, double& level,
                                                       TPMPntsLine& link)
{
    if (std::fabs(from.x - to.x) >= kSameTol)
        return false;
    const auto it = m_ConnectProfiles.find(from.x);
    if (it == m_ConnectProfiles.end() || it->second.IsEmpty())
        return false;
    const TPMPntsLine& profile = it->second[0];
    double i0 = 0.0, i1 = 0.0;
    if (!GetYPosition(from.z, profile, i0) || !GetYPosition(to.z, profile, i1))
        return false;
    profile.GetInnerPolyLine(std::min(i0, i1), std::max(i0, i1), link);
    if (std::fabs(link.GetFirst().z - from.z) >= kSameTol)
        link.Reverse();
    for (int i = 0; i < link.GetSize(); ++i)
        link[i].y = std::max(link[i].y, level);
    return true;
}

// The passes run around the axis at fixed X, but the model is projected along X at fixed angles.
// The angle lines are therefore sliced first, then read at each X to assemble the passes, refined
// together and finally written level by level.
bool TAVCL4AxisScanRoughCP::CalcPathDirY()
{
    const bool surfaceLinks = GetSurfaceLink() == 1 && GetCuttingDir() == 1;
    std::vector<double> xs;
    // The last position is forced onto the upper limit: a range of 0 to 10 with a pitch of 4 gives
    // 0, 4, 8 and 10. The small margin in the loop absorbs rounding, and the clamp keeps such a
    // position inside the range.
    for (double x = GetXMinRange(); x < GetXMaxRange() + 0.001; x += GetXYPitch())
        xs.push_back(std::min(x, GetXMaxRange()));
    if (xs.empty() || std::fabs(xs.back() - GetXMaxRange()) > 1e-7)
        xs.push_back(GetXMaxRange());
    TPMPntsLineGroup baseLines;
    TPMPntsLineGroupSet slicesAt(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        baseLines.AddElm(TPMPntsLine());

    TPMBox3D box(TPMVec3D(GetXMinRange(), 0.0, 0.0), TPMVec3D(GetXMaxRange(), 0.0, 0.0));
    box.Offset2D(m_StockTool.GetTipDia());
    if (!InitalizeCLPath())
        return false;
    // Has to come before MakeSliceLevels, which would otherwise create levels below the axis.
    if (GetEndHeight() < 0.0)
        SetEndHeight(0.0);
    double c = GetClearanceZ();
    const double a0 = GetStartAngle() / 180.0 * std::numbers::pi;
    const double a1 = GetEndAngle() / 180.0 * std::numbers::pi;
    const double d = std::max(a1 - a0, 1e-6);
    // Half the angle of a chord that deviates from a circle of the start height by the chord
    // tolerance. A tolerance of 0.1 at height 20 gives about 0.1, so a full chord spans 0.2 rad
    // before the scaling by m_ModelRMax.
    const double g = std::acos(1.0 - m_ChordTol / GetStartHeight());
    const int n = static_cast<int>(std::trunc(d / (2.0 * g * m_ModelRMax / GetStartHeight()))) + 1;
    const double step = d / n;
    const double p = SamplingPitch(0.015, 0.3);
    const TPMPntsLine sampling = SamplingLine(p);
    MakeSliceLevels();
    std::vector<TPMCLPath> levels(static_cast<std::size_t>(m_SliceLevels.GetSize()), *m_pCLPath);
    m_ConnectProfiles.clear();

    std::vector<double> angleOf;
    std::vector<double> cutLevels;
    for (int i = 0; i < m_SliceLevels.GetSize(); ++i)
        cutLevels.push_back(m_SliceLevels[i]);
    const std::vector<double> angles = ScanAngles(a0, a1, step, false);
    // The passes' points are read off these lines between their points, and the links at the
    // first and the last angle follow them: their moves keep to the exact heights too. The
    // points are raised onto the exact heights at their X and angle afterwards: those are asked
    // of each angle's turned model while it is set up, where turning the strip about each X for
    // every angle again cost five times the rest of the roughing.
    std::vector<std::vector<double>> exactAt(angles.size());
    auto project = [&](ScanContext& ctx, double a, TPMPntsLine& out) {
        if (!ProjectLineOn(ctx, sampling, p, out, /*reduce=*/true, /*trimUpper=*/false, /*rough=*/true,
                           /*refine=*/true) ||
            !RefineLevelCrossings(ctx, out, cutLevels))
            return false;
        // The slot is found by binary search, so angles must be in rising order and a must be one
        // of its values. Each angle has a slot of its own, sized before the scan starts.
        std::vector<double>& heights =
            exactAt[static_cast<std::size_t>(std::lower_bound(angles.begin(), angles.end(), a) - angles.begin())];
        heights.resize(xs.size());
        for (std::size_t j = 0; j < xs.size(); ++j)
            if (!ProjectPoint(ctx, xs[j], 0.0, heights[j]))
                return false;
        return true;
    };
    auto take = [&](int, double a, TPMPntsLine& line) {
        // Numbers the lines that were not empty. The number is stored as the subgroup of the
        // slices, and angleOf turns it back into the angle when the passes are assembled.
        const int j = static_cast<int>(angleOf.size());
        if (j % 5 == 0)
            TAVCAMCommon::WriteProgressRatio(0.0, n, j);
        if (line.IsEmpty())
            return true;
        TPMPntsLineGroup group;
        group.AddElm(line);
        for (std::size_t pos = 0; pos < xs.size(); ++pos) {
            TPMVec3D q;
            if (GetConstXCalcPoint(xs[pos], group, q))
                baseLines[static_cast<int>(pos)].AddPoint(xs[pos], q.z, a);
        }
        std::vector<TPMPntsLineGroup> slices;
        MakeRoughSlicePathGroup(line, slices, false);
        for (std::size_t k = 0; k < slices.size(); ++k)
            for (int l = 0; l < slices[k].GetSize(); ++l) {
                // The level paths serve as intermediate storage here: these elements are still in
                // scan layout and never reach the final path themselves.
                TPMCLPathElm e = MakeElm(slices[k][l], kCodeCut, MainFeed(), GetMainSpindle());
                e.SetGroupID(j);
                e.SetSubGroupID(j);
                levels[k].AddElm(e);
            }
        angleOf.push_back(a);
        // Passes around the axis normally end at the first or last angle, so profiles are kept
        // just for these two. A pass ending elsewhere finds none and is joined through the
        // clearance.
        if (std::fabs(a - a0) < 1e-7 || std::fabs(a - a1) < 1e-7)
            m_ConnectProfiles[a] = group;
        return true;
    };
    if (!ForEachAngle(box, nullptr, angles, project, take))
        return false;
    std::vector<KnownHeight> known;
    known.reserve(angles.size() * xs.size());
    for (std::size_t i = 0; i < angles.size(); ++i)
        for (std::size_t j = 0; j < exactAt[i].size(); ++j)
            known.push_back({xs[j], angles[i], exactAt[i][j]});

    const int count = static_cast<int>(xs.size());
    // The passes of every level first, so that the moves between their points get their exact
    // points in one go.
    std::vector<TPMPntsLineGroupSet> passesOf(levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k) {
        TPMCLPath& level = levels[k];
        if (level.IsEmpty())
            continue;
        bool firstRun = true;
        // Takes together all elements of one angle, recognised by their equal subgroup, and reads
        // one point per X position from them.
        for (int i = 0; i < level.GetSize();) {
            const int run = level.GetElm(i).GetSubGroupID();
            TPMPntsLineGroup runLines;
            for (; i < level.GetSize() && level.GetElm(i).GetSubGroupID() == run; ++i)
                runLines.AddElm(level.GetElm(i));
            const double a = angleOf[static_cast<std::size_t>(run)];
            for (int pos = 0; pos < count; ++pos) {
                TPMPntsLineGroup& slices = slicesAt[static_cast<std::size_t>(pos)];
                // slicesAt is reused for all levels, so the lines of the previous level are
                // dropped at the first angle of a new one.
                if (firstRun) {
                    slices.Clear();
                    slices.AddElm(TPMPntsLine());
                }
                TPMPntsLine& current = slices[slices.GetSize() - 1];
                TPMVec3D q;
                if (GetConstXCalcPoint(xs[static_cast<std::size_t>(pos)], runLines, q) &&
                    q.z < GetStartHeight() + 1e-6) {
                    // A jump of more than two steps means that angles in between had nothing on
                    // this level, so a new line begins. With a step of 0.1, going from 0.3 to 0.4
                    // continues the line, while 0.3 to 0.6 splits it.
                    if (!current.IsEmpty() && std::fabs(current.GetLast().z - a) > 2.0 * step)
                        slices.AddElm(TPMPntsLine());
                    // The last line is looked up again because the line above may just have added
                    // a new one.
                    slices[slices.GetSize() - 1].AddPoint(xs[static_cast<std::size_t>(pos)], q.z, a);
                } else if (!current.IsEmpty()) {
                    slices.AddElm(TPMPntsLine());
                }
            }
            firstRun = false;
        }
        ExpandTrimElm(baseLines, slicesAt);
        passesOf[k] = slicesAt;
    }
    // The pointers refer to lines inside passesOf, so no line may be added or removed there until
    // the refinement is done. floors runs parallel to them and gives each line the height of its
    // level.
    std::vector<TPMPntsLine*> passes;
    std::vector<double> floors;
    for (std::size_t k = 0; k < passesOf.size(); ++k)
        for (TPMPntsLineGroup& group : passesOf[k])
            for (int l = 0; l < group.GetSize(); ++l) {
                passes.push_back(&group[l]);
                floors.push_back(m_SliceLevels[static_cast<int>(k)]);
            }
    if (!RefineAroundAxis(passes, floors, m_StockTool.GetTipDia(), /*raisePoints=*/true, known)) {
        StrategyNotes::add("TAVCL4AxisScanRoughCP: the contact kernel refused the turned model");
        return false;
    }
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (levels[k].IsEmpty())
            continue;
        double levelHeight = m_SliceLevels[static_cast<int>(k)];
        int levelIndex = static_cast<int>(k);
        for (int v = 0; v < count; ++v) {
            // The order of the X positions follows the cutting position, but the alternating
            // direction depends on pos itself, so a given X is cut the same way round in either
            // order.
            const int pos = GetCuttingPos() == 1 ? count - 1 - v : v;
            TPMPntsLineGroup& group = passesOf[k][static_cast<std::size_t>(pos)];
            if (GetCuttingDir() == 1 && pos % 2 == 1)
                group.Reverse();
            for (int l = 0; l < group.GetSize(); ++l) {
                const TPMPntsLine& line = group[l];
                if (line.GetSize() < 2)
                    continue;
                // The failed attempt leaves the path unchanged, so the clearance route can start
                // from the retract that is still at its end.
                if (m_pCLPath->IsEmpty() || !surfaceLinks ||
                    !SetG01NextConnectForYScan(&line, c, levelHeight, levelIndex))
                    SetG00NextElmForYScan(&line, c, levelIndex);
            }
        }
    }
    m_pCLPath->SettingMinMax();
    return true;
}

// Links to the next pass on the same level and at the same angle along the stored profile. Both
// conditions are tested before anything is removed, and a later failure puts the retracts back.
bool TAVCL4AxisScanRoughCP::SetG01NextConnectForYScan(const TPMPntsLine* line, double& c, double& level,
                                                      int& levelIndex)
{
    TPMCLPath& path = *m_pCLPath;
    if (path.IsEmpty() || line->IsEmpty())
        return false;
    TPMVec3D p = path.GetLast().GetLast();
    const TPMVec3D f = line->GetFirst(), l = line->GetLast();
    if (path.GetLast().GetSegmentID() != levelIndex || std::fabs(p.z - f.z) >= kSameTol)
        return false;
    std::vector<TPMCLPathElm> removed;
    while (!path.IsEmpty() && isRetract(path.GetLast().GetElmMode())) {
        removed.push_back(path.GetLast());
        path.EraseLast();
    }
    TPMPntsLine link;
    bool ok = !path.IsEmpty();
    if (ok) {
        // Read again, because the path now ends at the cut and no longer at the clearance.
        p = path.GetLast().GetLast();
        double fromX = p.x, toX = f.x, angle = p.z;
        ok = std::fabs(p.z - f.z) < kSameTol && GetConnectLineForYScan(fromX, toX, angle, link) &&
             !(link.GetMax(2) > GetStartHeight());
    }
    if (!ok) {
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            path.AddElm(*it);
        return false;
    }
    // Converts the profile from scan to path layout and keeps the link from going below the
    // current level.
    for (int i = 0; i < link.GetSize(); ++i)
        link[i] = TPMVec3D(link[i].x, std::max(link[i].z, level), p.z);
    if (link.IsEmpty() || !link.GetFirst().IsEqual(p, kSameTol))
        link.InsertFirst(p);
    if (!link.GetLast().IsEqual(f, kSameTol))
        link.AddPoint(f);
    // The level number on the segment is what lets the next call recognise that it is still on the
    // same level.
    auto add = [&](const TPMPntsLine& pts, int code, float feed) {
        TPMCLPathElm e = MakeElm(pts, code, feed, GetMainSpindle());
        e.SetGroupID(levelIndex);
        e.SetSegmentID(levelIndex);
        path.AddElm(e);
    };
    add(link, kCodeSurfaceLink, MainFeed());
    add(*line, kCodeCut, MainFeed());
    // Each linked pass ends with a retract too. The next call takes it off again if it can link,
    // and otherwise the tool is already at the clearance.
    if (l.y < c)
        add(segment(l, TPMVec3D(l.x, c, l.z)), kCodeRetract, 0.0f);
    return true;
}
