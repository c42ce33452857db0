// Finishing strategy: orientation of the passes, trimming of their steep ends, and the moves
// between them: the approach, feed links over low ground found by lowering the tool onto the
// model, and rapid links over the safe height.
#include "core/strategy/TAVCLFinishCP.h"

#include "core/TAVCAMCommon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/InvOffset.h"
#include "core/engine/IofParallel.h"
#include "core/strategy/KernelWorkers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Compared with the squared 3D gap, so ends within about 0.003 mm (the root of 1e-5) count as
// joined and get no link.
constexpr double kJoinGap2Mm2 = 1e-5;
// Ground must rise more than this above both ends before a feed link turns into a rapid one. With
// ends at 10 and 12, ground at 12.04 is still crossed at feed, while 12.06 sends the link over the
// safe height.
constexpr double kRidgeMm = 0.05;

// Squared on purpose: callers compare two of these or hold one against a squared limit, so no root
// is needed.
double xyDist2(const TPMVec3D& a, double x, double y)
{
    return (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
}

// Only the two ends count. The shape between them is ignored, so a curved pass is judged by its
// chord.
TPMVec3D unitChord(const TPMCLPathElm& e)
{
    TPMVec3D v = e.GetLast() - e.GetFirst();
    (void)v.Normalize();
    return v;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Probe

ContactProbe::ContactProbe(const IofTargetShape* target) : ContactPoint(std::make_unique<IofContactPoint>())
{
    // The target is only pointed to, so it has to outlive the probe.
    ContactPoint->m_pTarget = target;
    // The whole finishing area is filed at once: on every core.
    ContactPoint->m_nThreads = 0;
    if (target)
        ContactPoint->m_dFloorZ = target->m_box[2];
}

ContactProbe::~ContactProbe() = default;

int ContactProbe::SetTool(double d, double r, double offset, double tol)
{
    Tool.SetToolTip(d, r);
    Offset = offset;
    Tolerance = tol;
    return ContactPoint->SetTool(Tool.GetTipDia(), Tool.GetTipCornerRad(), offset, 0, 0.0, 0.0);
}

// Takes diameters, while the tip itself is set by radii. The taper goes to the contact query as a
// half angle in radians: 2 mm widening to 6 mm over a height of 20 gives atan(2 / 20), about 0.1.
int ContactProbe::SetTaperTool(double bottomDiameter, double topDiameter, double height, double offset, double tol)
{
    Tool.SetToolTipTaper(bottomDiameter / 2, topDiameter / 2, height, false);
    Offset = offset;
    Tolerance = tol;
    return ContactPoint->SetTool(bottomDiameter, 0.0, offset, 1,
                                 std::atan((topDiameter / 2 - bottomDiameter / 2) / height), topDiameter);
}

bool ContactProbe::ProbePolyline(const TPMPntsLine& in, TPMPntsLine& out)
{
    out.Clear();
    // `out` is already emptied here, so a false return never leaves the heights of an earlier call
    // in it.
    if (in.IsEmpty() || !ContactPoint->m_pTarget)
        return false;
    TPMPntsLine samples(in);
    // The spacing comes from the SamplePitch member, which GetLinkHeight sets just before it calls
    // this.
    samples.InsertConstPitch(SamplePitch);
    const TPMBox3D box = in.GetMinMax();
    // The margin gives the region some width even when the line runs along an axis or straight up,
    // where its box would be flat.
    const double region[6] = {box.min.x - 0.01, box.min.y - 0.01, box.min.z - 0.01,
                              box.max.x + 0.01, box.max.y + 0.01, box.max.z + 0.01};
    // A region registered before that holds this one answers its queries alike.
    const bool covered = m_registered && region[0] >= m_region[0] && region[1] >= m_region[1] &&
                         region[3] <= m_region[3] && region[4] <= m_region[4];
    if (!covered && !Register(region))
        return false;
    return ProbeSamples(samples, out);
}

// Grows the link by the same 0.01 as the regions themselves. A link with both ends inside the box
// that InsertConnect registers therefore passes, even when it lies right on the edge. Only X and Y
// are compared.
bool ContactProbe::Covers(const TPMVec3D& b, const TPMVec3D& c) const
{
    return m_registered && std::min(b.x, c.x) - 0.01 >= m_region[0] && std::min(b.y, c.y) - 0.01 >= m_region[1] &&
           std::max(b.x, c.x) + 0.01 <= m_region[3] && std::max(b.y, c.y) + 0.01 <= m_region[4];
}

// Adds to `out` without clearing it, so callers hand in an empty one. True with an empty `out`
// means that the queries worked but found nothing under the tool anywhere along the link; samples
// before the first contact leave no point.
bool ContactProbe::ProbeSamples(const TPMPntsLine& samples, TPMPntsLine& out) const
{
    // A link asks a few heights here and there: the plain visit of the cell answers them as
    // the tiled query would, without making the tiles first.
    for (int k = 0; k < samples.GetPointNumber(); ++k) {
        IofPoint3d q{samples[k].x, samples[k].y, samples[k].z};
        const int status = ContactPoint->GetContactZPlain(q);
        if (status == 0) {
            out.AddPoint(q.x, q.y, q.z);
        } else if (status == 1) {
            // Nothing under the tool here: the ground is no higher than around it.
            if (!out.IsEmpty())
                out.AddPoint(samples[k].x, samples[k].y, out.GetLast().z);
        } else {
            // A failed query says nothing about the ground: the link must not trust it.
            return false;
        }
    }
    out.RureziionByTol(Tolerance);
    return true;
}

// Holds one region at a time: the cells of the previous one go first. It must not run while other
// threads query the probe. After a failure the stored bounds mean nothing, and m_registered keeps
// them from being used.
bool ContactProbe::Register(const double region[6])
{
    ContactPoint->ClearCells();
    m_registered = ContactPoint->SetTargetFig(region, true) >= 0;
    std::copy(region, region + 6, m_region);
    return m_registered;
}

double ContactProbe::LinkSamplePitch() const
{
    // A tenth of the tip diameter within fixed limits: a 2 mm tool samples every 0.2 mm, a 10 mm
    // tool every 0.5 instead of 1.0, and a 0.05 mm tool every 0.01.
    return std::clamp(Tool.GetTipDia() / 10.0, 0.01, 0.5);
}

// For one thread only: it writes SamplePitch and QueryFailed, and for a link outside the
// registered region it replaces that region with the link's own. Workers call GetCoveredLinkHeight
// instead.
bool ContactProbe::GetLinkHeight(const TPMVec3D& b, const TPMVec3D& c, double& height)
{
    SamplePitch = LinkSamplePitch();
    if (Covers(b, c))
        return GetCoveredLinkHeight(b, c, height, QueryFailed);
    height = std::max(b.z, c.z);
    TPMPntsLine probed;
    QueryFailed = !ProbePolyline(TPMPntsLine(b, c), probed);
    return LinkHeightOf(probed, QueryFailed, height);
}

// Reports failure through an argument rather than the QueryFailed member, so that several threads
// can ask at once. The caller has to check Covers first, as nothing is registered here.
bool ContactProbe::GetCoveredLinkHeight(const TPMVec3D& b, const TPMVec3D& c, double& height, bool& failed) const
{
    // Starting from the higher end means the result is never below either end, whatever the probe
    // finds.
    height = std::max(b.z, c.z);
    TPMPntsLine samples(b, c);
    samples.InsertConstPitch(LinkSamplePitch());
    TPMPntsLine probed;
    failed = !ProbeSamples(samples, probed);
    return LinkHeightOf(probed, failed, height);
}

// False covers two cases, a failed query and no ground under the link, and both leave `height` as
// it was. Callers tell them apart by the failure flag, not by the result.
bool ContactProbe::LinkHeightOf(const TPMPntsLine& probed, bool failed, double& height)
{
    if (failed || probed.IsEmpty())
        return false;
    for (int k = 0; k < probed.GetPointNumber(); ++k)
        height = std::max(height, probed[k].z);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Orientation and trimming

void TAVCLFinishCP::OneWay()
{
    if (!m_WorkPath || m_WorkPath->IsEmpty())
        return;
    const TPMCLPathElm& first = m_WorkPath->GetFirst();
    if (first.IsEmpty())
        return;
    // Makes the first pass start at its end nearer to m_FarPoint. That one decision turns every
    // pass or none, so the passes keep their directions relative to each other.
    if (xyDist2(first.GetLast(), m_FarPoint[0], m_FarPoint[1]) <
        xyDist2(first.GetFirst(), m_FarPoint[0], m_FarPoint[1]))
        for (int i = 0; i < m_WorkPath->GetSize(); ++i)
            m_WorkPath->GetElm(i).Reverse();
}

void TAVCLFinishCP::ZigZag()
{
    if (!m_WorkPath || m_WorkPath->IsEmpty())
        return;
    TPMCLPathElm& first = m_WorkPath->GetFirst();
    if (first.IsEmpty())
        return;
    if (xyDist2(first.GetLast(), m_FarPoint[0], m_FarPoint[1]) <
        xyDist2(first.GetFirst(), m_FarPoint[0], m_FarPoint[1]))
        first.Reverse();
    TPMVec3D end = first.GetLast();
    for (int i = 1; i < m_WorkPath->GetSize(); ++i) {
        TPMCLPathElm& e = m_WorkPath->GetElm(i);
        // An empty pass leaves `end` alone, so the next pass is matched to the last one that has
        // points.
        if (e.IsEmpty())
            continue;
        // Starts each pass at the end nearer to where the previous one stopped; the order of the
        // passes stays. After a stop at (100, 0), a pass from (0, 1) to (100, 1) compares 10001
        // with 1 and is reversed. An equal distance, as on a closed pass, reverses too.
        if (xyDist2(e.GetFirst(), end.x, end.y) >= xyDist2(e.GetLast(), end.x, end.y))
            e.Reverse();
        end = e.GetLast();
    }
}

void TAVCLFinishCP::EdgeTrim()
{
    if (!m_WorkPath)
        return;
    for (int i = 0; i < m_WorkPath->GetSize(); ++i) {
        TPMCLPathElm& e = m_WorkPath->GetElm(i);
        const double length = e.GetLength();
        // A pass shorter than two trims gives up a tenth of its length instead, so trimming cannot
        // use it up. With a trim length of 2, a pass of 5 is trimmed by 2 and a pass of 3 by 0.3.
        const double trim = length < 2.0 * m_EdgeTrimLength ? 0.1 * length : m_EdgeTrimLength;
        e.EdgeTrimByZAngle(1.0, trim, true, 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Links

void TAVCLFinishCP::ProbeTool(double& d, double& r) const
{
    // A rate strictly between 0 and 2 scales the tool; any other value, 0 included, falls back to
    // a tool 0.03 smaller all round.
    const double k = GetToolDiamRateColCheck();
    if (k > 0.0 && k < 2.0) {
        d = k * GetToolDia();
        r = k * GetToolConerR();
    } else {
        d = GetToolDia() - 0.06;
        r = GetToolConerR() - 0.03;
    }
    // A sharp or nearly sharp corner would go negative in the fallback: 0.01 - 0.03 becomes 0
    // here.
    r = std::max(r, 0.0);
}

int TAVCLFinishCP::AddPoint(TPMCLPathElm& elm, const TPMVec3D& p)
{
    // Skips a point that repeats the last one, which would add a move of no length.
    if (elm.IsEmpty() || !elm.GetLast().IsEqual(p, 1e-7))
        elm.AddPoint(p);
    return static_cast<int>(elm.GetLength());
}

int TAVCLFinishCP::IsOnLine(const TPMCLPathElm* a, const TPMCLPathElm* b)
{
    if (!a || !b || a->IsEmpty() || b->IsEmpty())
        return 0;
    const TPMVec3D u = unitChord(*a), v = unitChord(*b);
    constexpr double kTol = 0.005;
    // Signs are dropped so that passes running in opposite directions, as after ZigZag, still
    // count as parallel.
    if (!(std::fabs(std::fabs(v.x) - std::fabs(u.x)) < kTol && std::fabs(std::fabs(v.y) - std::fabs(u.y)) < kTol))
        return 0;
    const bool alongX = std::fabs(std::fabs(u.x) - 1.0) < kTol;
    // For passes along X the starts are compared in Y, otherwise in X. Two passes at y = 5, one
    // from x = 0 to 10 and the next from 20 to 30, have a gap of 0 and are on one line.
    const double gap = alongX ? b->GetFirst().y - a->GetFirst().y : b->GetFirst().x - a->GetFirst().x;
    return std::fabs(gap) < kTol ? 1 : 0;
}

// Looser on direction than IsOnLine, 0.05 against 0.005. `dist` is written only when 1 is
// returned, so callers must test the result before reading it.
int TAVCLFinishCP::GetDistLine(const TPMCLPathElm* a, const TPMCLPathElm* b, double& dist)
{
    if (!a || !b || a->IsEmpty() || b->IsEmpty())
        return 0;
    const TPMVec3D u = unitChord(*a), v = unitChord(*b);
    constexpr double kTol = 0.05;
    if (!(std::fabs(std::fabs(v.x) - std::fabs(u.x)) < kTol && std::fabs(std::fabs(v.y) - std::fabs(u.y)) < kTol))
        return 0;
    dist = std::fabs(u.y) < kTol ? std::fabs(b->GetFirst().y - a->GetFirst().y)
                                 : std::fabs(b->GetFirst().x - a->GetFirst().x);
    return 1;
}

void TAVCLFinishCP::InsertConnect_Pick(const TPMCLPathElm* from, const TPMCLPathElm* to, const double&, const double&,
                                       double& height, std::vector<TPMCLPathElm>& out) const
{
    // Lowers the caller's variable too, so that the link never climbs above the from point because
    // of the ground.
    height = std::min(height, GetFromPoint().z);
    float feed = 0.0f;
    int unit = 0;
    GetMainFeed(feed, unit);
    TPMCLPathElm link;
    link.SetElmMode(552);
    link.SetFeed(0, feed);
    link.SetSegmentID(from->GetSegmentID());
    const TPMVec3D e = from->GetLast(), s = to->GetFirst();
    link.AddPoint(e);
    // Each corner is added only where the link really has to rise. From z = 5 to z = 8 at height 8
    // the tool goes up to 8 and then across; the second corner would repeat the end point and is
    // left out.
    if (e.z < height)
        link.AddPoint(e.x, e.y, height);
    if (s.z < height)
        link.AddPoint(s.x, s.y, height);
    link.AddPoint(s);
    out.push_back(std::move(link));
}

void TAVCLFinishCP::InsertConnect_G00(const TPMCLPathElm* from, const TPMCLPathElm* to, const double& limit,
                                      const double& approach, std::vector<TPMCLPathElm>& out) const
{
    const double tz = GetFromPoint().z;
    const TPMVec3D b = from->GetLast(), c = to->GetFirst();
    const double hs = std::min(GetClearanceZ() + 2.0, tz);
    // A fifth of the cutting area, held against a squared distance. An area of 100 by 50 gives
    // 1000, so ends up to about 31 mm apart can pass.
    const double a5 = (m_CutMaxY - m_CutMinY) * (m_CutMaxX - m_CutMinX) / 5.0;
    const double reach = GetToolConerR() + GetMgn();
    float feed = 0.0f;
    int unit = 0;
    GetMainFeed(feed, unit);
    // Near the safe height a rapid would gain little room, so the link is made at feed instead,
    // provided that the ends are close together and differ in height by more than `limit`.
    if ((std::fabs(hs - b.z) < reach || std::fabs(hs - c.z) < reach) && GetCuttingWay() == 0 &&
        std::fabs(b.z - c.z) > limit && b.Dist2To(c) < a5) {
        TPMCLPathElm link;
        link.SetElmMode(552);
        link.SetFeed(0, feed);
        link.SetSegmentID(from->GetSegmentID());
        link.AddPoint(b);
        if (hs > b.z)
            link.AddPoint(b.x, b.y, hs);
        if (hs > c.z)
            link.AddPoint(c.x, c.y, hs);
        link.AddPoint(c);
        out.push_back(std::move(link));
        return;
    }
    TPMCLPathElm rapid;
    rapid.SetElmMode(451);
    rapid.SetSegmentID(from->GetSegmentID());
    rapid.AddPoint(b);
    rapid.AddPoint(b.x, b.y, hs);
    rapid.AddPoint(c.x, c.y, hs);
    // Height where the rapid hands over to the plunge. With hs = 52, an end at 10 and an approach
    // of 3, the rapid comes down to 13 and the plunge feeds the last 3 mm. With the end at 50
    // there is no room for that, and the plunge starts at 52.
    double hl = hs;
    if (hs > c.z + approach) {
        hl = std::min(c.z + approach, tz);
        rapid.AddPoint(c.x, c.y, hl);
    }
    out.push_back(std::move(rapid));
    TPMCLPathElm plunge;
    plunge.SetElmMode(410);
    plunge.SetFeed(0, static_cast<float>(GetCutZRate()));
    // The plunge belongs to the pass it leads into, whereas the rapid carries the segment of the
    // pass being left.
    plunge.SetSegmentID(to->GetSegmentID());
    plunge.AddPoint(c.x, c.y, hl);
    plunge.AddPoint(c);
    out.push_back(std::move(plunge));
}

bool TAVCLFinishCP::InsertConnect(TPMCLPath* path)
{
    if (!path)
        return false;
    // Without a model there is no ground to probe, so the path's own safety connection is used,
    // and this still counts as success.
    if (!m_InvOffset || !m_InvOffset->m_pTarget) {
        if (!path->IsEmpty())
            path->SafetyConect();
        return true;
    }
    ContactProbe probe(m_InvOffset->m_pTarget);
    if (IsTipTaper()) {
        const PmToolTaper& t = GetToolTaper();
        (void)probe.SetTaperTool(2.0 * t.lowerRad, 2.0 * t.upperRad, t.length, GetMgn(), 0.005);
    } else {
        double d = 0.0, r = 0.0;
        ProbeTool(d, r);
        (void)probe.SetTool(d, r, GetMgn(), 0.005);
    }
    const int n = path->GetSize();
    if (n > 1) {
        // The faces under the whole path are filed once: filing them per link would walk every
        // face of the model for each link.
        path->SettingMinMax(KernelWorkers());
        const TPMBox3D box = path->GetMinMax();
        // A failed registration needs no handling: Covers then refuses each link, and those that
        // need the ground are probed one by one further down.
        const double region[6] = {box.min.x - 0.01, box.min.y - 0.01, box.min.z - 0.01,
                                  box.max.x + 0.01, box.max.y + 0.01, box.max.z + 0.01};
        (void)probe.Register(region);
    }
    float feed = 0.0f;
    int unit = 0;
    GetMainFeed(feed, unit);
    const double tz = GetFromPoint().z;
    const double g = GetVerticalApprochG01Length(GetToolDia());
    // Whether each link goes over the safe height, and the ground under a feed link: found for
    // all links at once on all cores (the probe only reads the faces filed above), then the
    // links are made in order. A link whose ground lies outside the filed region is probed in
    // its turn.
    struct Link {
        /// Ends apart: a link is made.
        bool wanted = false;
        double pitch = 0.0;
        bool rapid = false;
        bool probed = true;
        double height = 0.0;
    };
    // Slot i is the link from element i to i + 1. The list has its full size before the workers
    // start and each writes only its own slots, so no lock is needed.
    std::vector<Link> links(static_cast<std::size_t>(std::max(n - 1, 0)));
    const int linkCount = static_cast<int>(links.size());
    IofParallelFor(IofThreadCount(0, linkCount / 16), linkCount, 16, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
            const TPMCLPathElm& cur = path->GetElm(i);
            const TPMCLPathElm& next = path->GetElm(i + 1);
            if (cur.IsEmpty() || next.IsEmpty())
                continue;
            const TPMVec3D b = cur.GetLast(), c = next.GetFirst();
            if (b.Dist2To(c) <= kJoinGap2Mm2)
                continue;
            Link& link = links[static_cast<std::size_t>(i)];
            link.wanted = true;
            link.pitch = next.GetSubGroupID() == 2 ? m_ZPickPitch : m_PickPitch;
            const double l3 = 3.0 * link.pitch;
            double across = 0.0;
            // These tests need no ground and settle the long or unsuitable links cheaply. With a
            // pitch of 0.5 the limit is 1.5: ends 1.6 apart in XY give 2.56 against 2.25 and go
            // rapid. `across` is read only once GetDistLine has set it.
            link.rapid = xyDist2(b, c.x, c.y) >= l3 * l3 || next.GetCLIndex() == 2 || IsOnLine(&cur, &next) ||
                         (GetDistLine(&cur, &next, across) == 1 && across >= l3);
            if (link.rapid)
                continue;
            // Ground more than a little above both ends, or ground the probe could not see.
            if (!probe.Covers(b, c)) {
                // Probing here would register a new region under the other workers, so the link is
                // left to the loop below.
                link.probed = false;
                continue;
            }
            bool failed = false;
            (void)probe.GetCoveredLinkHeight(b, c, link.height, failed);
            // When nothing lies under the link, the height stays at the higher end, the ridge test
            // fails and the link remains at feed.
            link.rapid = failed || (link.height > b.z + kRidgeMm && link.height > c.z + kRidgeMm);
        }
    });
    int lastProgress = -1;
    TPMCLPathElmSet out;
    // Each element and its link (two elements at most), and the approach before the first.
    out.reserve(3 * static_cast<std::size_t>(n) + 2);
    for (int i = 0; i < n; ++i) {
        // The path's own elements are replaced below: each is taken over once it is linked.
        TPMCLPathElm cur = std::move(path->GetElm(i));
        cur.SetFeed(0, feed);
        if (i == 0 && !cur.IsEmpty()) {
            const TPMVec3D a = cur.GetFirst();
            // The approach is split here: with the first point at 10, g = 3 and the from point at
            // 50, the tool goes from 50 to 13 at the main feed, then from 13 to 10 at the Z rate.
            // The cap keeps the split from lying above the from point.
            const double h0 = std::min(a.z + g, tz);
            TPMCLPathElm down;
            down.SetElmMode(410);
            down.SetFeed(0, feed);
            down.AddPoint(a.x, a.y, tz);
            down.AddPoint(a.x, a.y, h0);
            out.push_back(std::move(down));
            TPMCLPathElm in;
            in.SetElmMode(410);
            in.SetFeed(0, static_cast<float>(GetCutZRate()));
            in.AddPoint(a.x, a.y, h0);
            in.AddPoint(a);
            out.push_back(std::move(in));
        }
        out.push_back(std::move(cur));
        if (i + 1 >= n)
            break;
        // The same value again tells the bar nothing: it is written when it changes.
        if (i % 5 == 0 && n > 1) {
            const int progress = i * (50 / (n - 1));
            if (progress != lastProgress)
                TAVCAMCommon::WriteProgressRatioRelative(progress);
            lastProgress = progress;
        }
        Link& link = links[static_cast<std::size_t>(i)];
        if (!link.wanted)
            continue;
        const TPMCLPathElm& linked = out.back();
        // Still intact, since an element is moved out of the path only when its own turn comes.
        const TPMCLPathElm& next = path->GetElm(i + 1);
        const TPMVec3D b = linked.GetLast(), c = next.GetFirst();
        const double l3 = 3.0 * link.pitch, l10 = 10.0 * link.pitch;
        if (!link.probed) {
            (void)probe.GetLinkHeight(b, c, link.height);
            link.rapid = probe.QueryFailed || (link.height > b.z + kRidgeMm && link.height > c.z + kRidgeMm);
        }
        const double h = link.height;
        // The links go after the element in `out`, which may move it as it grows: they are
        // given its parameters and end point.
        TPMCLPathElm from;
        from.CopyParam(linked);
        from.AddPoint(b);
        if (link.rapid) {
            InsertConnect_G00(&from, &next, l10, g, out);
        } else {
            // A copy of its own, because InsertConnect_Pick caps the height in place.
            double height = std::max({h, b.z, c.z});
            InsertConnect_Pick(&from, &next, l3, g, height, out);
        }
    }
    // Numbered only now, when the approach and all links are in place, so that the IDs follow the
    // order of the moves from 0.
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k].SetGroupID(static_cast<int>(k));
    path->UpdatePathElem(std::move(out));
    return true;
}

bool TAVCLFinishCP::InsertSafety(TPMCLPath* path)
{
    // An empty path is a failure here, while InsertConnect accepts one.
    if (!path || path->IsEmpty())
        return false;
    path->ClearanceConect(nullptr, 0.0, false, true);
    return true;
}
