// Micro-segment removal by tangent bridges.
#include "kernel/values/CurveReformPack.h"

#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/numeric/PmBezierFit.h"
#include "kernel/values/SpCoord3.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// Parameters this close count as the curve's ends.
constexpr double kAtEnd = 1e-12;
/// Curve parameter: the span a bridge should cover at least; just above kMicroInterval, so
/// that the bridge is no micro segment itself.
constexpr double kBridgeSpan = 0.0101;
/// Curve parameter: the span cut at a run that touches an end of an open curve; a little more
/// than kMicroInterval, for the same reason.
constexpr double kEndCut = 0.011;
/// Curve parameter: the first step by which a one-sided cut widens, a tenth of kMicroInterval,
/// so that the ten (or eleven) steps it may take widen it by about one micro interval.
constexpr double kSideCutStep = 0.001;
/// Cut tolerance of the pieces that stay.
constexpr double kCutTolerance = 1e-8;
// A longer run is handled as several groups. Two full groups meeting at a seam need 5 + 6 = 11
// knots, exactly the room in ReformWindow::knots, so the two limits must change together.
constexpr int kMaxGroup = 5;

/// Point and unit first derivative at t (t taken into [0, 1]).
void pointAndTangent(const SpBezier& c, double t, SpCoord3& p, SpCoord3& unit)
{
    SpCoord3 d[2];
    (void)c.getDifferentialVectorsFromPara(std::clamp(t, 0.0, 1.0), d, 1);
    p = d[0];
    unit = d[1];
    unit.unit();
}

SpCoord3 pointAt(const SpBezier& c, double t)
{
    SpCoord3 p, u;
    pointAndTangent(c, t, p, u);
    return p;
}

bool isMicro(const SpBezier& c, int i, double tol)
{
    const double* k = c.getknotp();
    return std::fabs(k[i + 1] - k[i]) <= tol;
}

/// The type 3 bridge from p0 leaving along d0 to p1 arriving against d1 (both into the gap).
int bridge(const SpCoord3& p0, const SpCoord3& d0, const SpCoord3& p1, const SpCoord3& d1, SpBezier& out)
{
    SpCoord3 points[2] = {p0, p1}, directions[2] = {d0, d1};
    return SpBezier::gencvGetFilletSplineType3(points, directions, out);
}

int chain(const SpBezier& a, const SpBezier& b, SpBezier& out)
{
    const SpBezier pair[2] = {a, b};
    return SpBezier::chainTwoSplinesToOneSplineC1(pair, out);
}

// Only a return of exactly 1 counts as closed; other codes and an empty curve give 0, so the
// result can go straight into setTerminationType.
int closedSmooth(const SpBezier& c)
{
    if (c.getns() < 1)
        return 0;
    return pm_bezier__is_closed_smooth(c.getcvp(), c.getnc(), c.getns()) == 1 ? 1 : 0;
}

/// Where the tangent lines at the cut's two ends come closest, and the distances of the
/// curve points from them.
struct CutGeometry {
    // Held by reference: the curve must outlive this object, since la and lb evaluate it again at
    // each trial cut.
    const SpBezier& curve;
    SpCoord3 xa, xb;
    double chord = 0.0;
    bool parallel = false;

    // The tangent lines and the chord are fixed at the first cut (t0, t1). Widening the cut later
    // moves only the curve points that la and lb measure from, so the trials are all compared
    // against the same chord.
    CutGeometry(const SpBezier& c, double t0, double t1) : curve(c)
    {
        SpCoord3 pa, ta, pb, tb;
        pointAndTangent(c, t0, pa, ta);
        pointAndTangent(c, t1, pb, tb);
        // Turned round so that both directions point into the gap, as bridge expects them.
        tb = SpCoord3::directionInvert(tb);
        chord = pa.distance(pb);
        double sep = 0.0, s = 0.0, u = 0.0, qa[3], qb[3];
        parallel = pm_rel__closest_points_two_lines(pa, ta, pb, tb, sep, s, u, qa, qb) != 0;
        if (parallel) {
            // Parallel lines have no single closest pair, so the middle of the chord stands in.
            // Both distances then start at half the chord, which already passes the one-third test
            // of roomy.
            xa = xb = SpCoord3::middlePoint(pa, pb);
        } else {
            xa.set(qa);
            xb.set(qb);
        }
    }
    double la(double t0) const { return pointAt(curve, t0).distance(xa); }
    double lb(double t1) const { return pointAt(curve, t1).distance(xb); }
    /// Both tangent-line points lie far enough from the ends for a good bridge.
    bool roomy(double t0, double t1) const { return 3.0 * la(t0) >= chord && 3.0 * lb(t1) >= chord; }
};

enum class Side { Before, After, Split, Keep };

// Moves what sticks out past one end of [0, 1] to the other side, so the width is kept: (-0.002,
// 0.009) becomes (0, 0.011).
void clampCut(double* cut)
{
    if (cut[0] < 0.0) {
        cut[1] += std::fabs(cut[0]);
        cut[0] = 0.0;
    } else if (cut[1] > 1.0) {
        cut[0] -= cut[1] - 1.0;
        cut[1] = 1.0;
    }
}

/// Shares the widening s between both sides, the nearest-to-even split first.
void splitCut(const CutGeometry& g, double a, double b, double s, bool clamp, double* cut)
{
    // Each entry is the number of tenths of the widening that go before the cut, the rest going
    // after it. With s = 0.004 and u = 4 the cut grows by 0.0016 before and 0.0024 after.
    static const int order[11] = {5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10};
    int best = order[0];
    double bestGap = 0.0;
    for (int i = 0; i < 11; ++i) {
        const int u = order[i];
        cut[0] = a - std::fabs(s) * u / 10.0;
        cut[1] = b + std::fabs(s) * (10 - u) / 10.0;
        if (clamp)
            clampCut(cut);
        const double la = g.la(cut[0]), lb = g.lb(cut[1]);
        // Remembers the split whose two distances differ least, for use when none of the eleven
        // gives both ends enough room.
        if (i == 0 || std::fabs(la - lb) < bestGap) {
            best = u;
            bestGap = std::fabs(la - lb);
        }
        if (3.0 * la >= g.chord && 3.0 * lb >= g.chord)
            return;
    }
    cut[0] = a - s * best / 10.0;
    cut[1] = b + s * (10 - best) / 10.0;
}

/// Widens the cut on one side until both tangent-line points are far enough from its ends.
void sideCut(const CutGeometry& g, Side side, double s, bool stepFirst, bool clamp, double* cut)
{
    double step = kSideCutStep;
    // The missing width is added in one go first. With s = 0.004 and stepFirst false, the cut
    // grows by 0.004 and then by up to ten steps of 0.0008, at most 0.012 in all.
    if (s > 0.0) {
        (side == Side::Before ? cut[0] : cut[1]) += side == Side::Before ? -s : s;
        if (!stepFirst)
            step = s / 5.0;
    }
    // Without stepFirst round 0 only tests the cut as it stands; with it, round 0 already widens.
    // If no round finds room, the widest cut is kept.
    for (int k = 0; k <= 10; ++k) {
        if (k > 0 || stepFirst)
            (side == Side::Before ? cut[0] : cut[1]) += side == Side::Before ? -step : step;
        if (clamp)
            clampCut(cut);
        if (g.roomy(cut[0], cut[1]))
            return;
    }
}

Side parallelSide(const ReformWindow& w, int kind, double s)
{
    const double prevSpan = kind == 1 ? 0.0 : w.k1 - w.k0;
    const double nextSpan = kind == 2 ? 0.0 : w.k3 - w.k2;
    if (w.k3 == 1.0 && nextSpan - s <= 0.01)
        return Side::Before; // EXACT: the curve's end knot
    if (w.k0 == 0.0 && prevSpan - s <= 0.01)
        return Side::After; // EXACT: the curve's start knot
    return nextSpan < prevSpan ? Side::Before : Side::After;
}

} // namespace

CurveReformPack::CurveReformPack(const SpBezier& curve, double tol, int m) : mode(m), tolerance(tol), input(curve) { }

void CurveReformPack::execute()
{
    SpBezier working;
    input.reduceSegment(tolerance, working);
    // Kept from before the first bridge, because the last pass uses it to decide whether
    // closedness has to be worked out again.
    workingType = working.terminationType();
    const int code = reformPass(working);
    // Set only by a pass that found no micro group; after a failure the output keeps its initial
    // empty curve.
    if (done != 0)
        output = workingResult;
    // The separate failure codes of reformPass all become -1 here.
    statusCode = code == 0 ? 0 : -1;
}

int CurveReformPack::reformPass(const SpBezier& curve)
{
    // Counts the nested passes and undoes the count on each of the many return paths.
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& v) : d(v) { ++d; }
        ~DepthGuard() { --d; }
    } guard(depth);
    SpBezier work = curve;
    int count = 0;
    countMicroGroups(curve, &count);
    // The seam is bridged before the inner runs, and only for a closed curve with a nonzero mode.
    // work already equals curve, so a seam replacement that fails leaves it unchanged and the pass
    // goes on with ordinary groups.
    if (curve.terminationType() == 1 && count > 0 && mode != 0) {
        int kind = 4;
        if (reformSeam(curve, &kind, work) != 0)
            return -1;
    }
    if (count == 0) {
        workingResult = work;
        done = 1;
        if (workingType != 0)
            workingResult.setTerminationType(closedSmooth(workingResult));
        return 0;
    }
    // A pass stalls when the count rose, or when the previous pass also had just one group left.
    // Counts of 3, 1, 1, 1, 1 stall in passes three, four and five, and the fifth returns -8. The
    // stall counter is not reset by a better pass.
    if (previousCount < count || previousCount == 1)
        ++stallCount;
    if (stallCount > 2)
        return -8;
    int remaining = count;
    for (int i = 0; i < count && remaining != 0; ++i) {
        MicroGroup group;
        int found = 0;
        // Searched afresh each round, because a replacement renumbers the segments and shifts the
        // knots.
        findMicroGroup(work, group, &found, innerTolerance);
        if (found == 0)
            break;
        remaining -= group.count;
        ReformWindow window;
        gatherGroupWindow(work, group, window);
        // replaceGroup reads its source while it writes work, so the source has to be a separate
        // copy.
        const SpBezier before = work;
        if (replaceGroup(before, group, window, work) != 0)
            return -10;
    }
    previousCount = count;
    // The first pass runs at depth 1, so the twentieth is the last; if it met a group it fails
    // even though it has just bridged it, as nothing would check the result.
    if (depth >= kMaxDepth)
        return -10;
    return reformPass(work);
}

void CurveReformPack::countMicroGroups(const SpBezier& curve, int* count) const
{
    const int ns = curve.getns();
    std::vector<int> micro;
    micro.reserve(100);
    for (int j = 0; j < ns; ++j) {
        if (isMicro(curve, j, innerTolerance))
            micro.push_back(j);
    }
    *count = 0;
    const int listed = static_cast<int>(micro.size());
    int e = 0;
    while (e < listed) {
        // Reaching entry ns - 1 means every segment is micro: nothing is left to bridge to.
        if (e == ns - 1)
            return;
        // Extends the group while the listed segment numbers are consecutive. A list of 2, 3, 7
        // gives the groups {2, 3} and {7}, so a count of 2.
        int length = 1;
        while (length < kMaxGroup && e + length < listed && micro[e + length] == micro[e + length - 1] + 1) {
            if (e + length == ns - 1)
                return;
            ++length;
        }
        ++*count;
        e += length;
    }
}

void CurveReformPack::findMicroGroup(const SpBezier& curve, MicroGroup& group, int* found, double tol)
{
    const int ns = curve.getns();
    group = MicroGroup{};
    for (int i = 0; i < ns; ++i) {
        if (isMicro(curve, i, tol)) {
            if (group.count == 0)
                group.first = i;
            ++group.count;
            if (group.count == kMaxGroup)
                break;
        } else if (group.count > 0) {
            break;
        }
    }
    const int last = group.first + group.count - 1;
    // A run that covers the whole curve counts as kind 1, since the start is tested first.
    group.kind = group.count > 0 && group.first == 0 ? 1 : (group.count > 0 && last == ns - 1 ? 2 : 0);
    *found = group.count > 0 ? 1 : 0;
}

void CurveReformPack::gatherGroupWindow(const SpBezier& curve, const MicroGroup& group, ReformWindow& window)
{
    const double* k = curve.getknotp();
    const int a = group.first, n = group.count;
    window = ReformWindow{};
    window.nc = curve.getnc();
    window.count = n;
    // A run at segment 0 has no segment before it, so k[a - 1] must not be read; k0 and k1 then
    // stay 0.
    if (group.kind != 1) {
        window.k0 = k[a - 1];
        window.k1 = k[a];
    }
    if (group.kind != 2) {
        window.k2 = k[a + n];
        // A kind 1 run can reach the last segment; k3 then repeats k2, a next segment of zero
        // span, where k[a + n + 1] would lie past the last knot.
        window.k3 = a + n + 1 <= curve.getns() ? k[a + n + 1] : k[a + n];
    }
    for (int i = 0; i <= n; ++i)
        window.knots[i] = k[a + i];
}

int CurveReformPack::replaceGroup(const SpBezier& c, const MicroGroup& group, const ReformWindow& w, SpBezier& out)
{
    const double g0 = w.knots[0], gn = w.knots[w.count];
    // What the run lacks to the end cut: a run over (0, 0.004) gives 0.007, and the cut becomes
    // (0, 0.011).
    const double extra = kEndCut - (gn - g0);
    enum { Start, End, Inner } place = Inner;
    double cut[2] = {g0, gn};
    if (std::fabs(g0) > kAtEnd && std::fabs(1.0 - gn) > kAtEnd) {
        // A -5 (both neighbours short) goes on with the cut as found.
        (void)searchGroupCut(c, w, group.kind, cut);
        // The search can push the cut onto an end of the curve. No piece is left to keep on that
        // side, so the place is decided from the cut and not from the run.
        place = std::fabs(cut[0]) < kAtEnd ? Start : (std::fabs(1.0 - cut[1]) < kAtEnd ? End : Inner);
    } else if (std::fabs(g0) < kAtEnd) {
        cut[0] = 0.0;
        cut[1] = gn + extra;
        place = Start;
    } else {
        cut[0] = g0 - extra;
        cut[1] = 1.0;
        place = End;
    }
    SpBezier a, b, fillet, joined;
    SpCoord3 p0, d0, p1, d1;
    const double head[2] = {0.0, cut[0]}, tail[2] = {cut[1], 1.0};
    if (place != Start) {
        if (c.killMicro(head, kCutTolerance, a) != 0)
            return -1;
        // Taken from the piece that was cut out and not from c, so that the bridge meets exactly
        // what it is chained to.
        pointAndTangent(a, 1.0, p0, d0);
    } else {
        // With no piece before the bridge, it starts at the curve's own start point and tangent,
        // so the end of the curve stays where it was.
        pointAndTangent(c, 0.0, p0, d0);
    }
    if (place != End) {
        if (c.killMicro(tail, kCutTolerance, b) != 0)
            return -1;
        pointAndTangent(b, 0.0, p1, d1);
    } else {
        pointAndTangent(c, 1.0, p1, d1);
    }
    d1 = SpCoord3::directionInvert(d1);
    if (bridge(p0, d0, p1, d1, fillet) != 0)
        return -1;
    // Chained in order of rising parameter; the inner case needs two chains because chain joins
    // only a pair.
    switch (place) {
    case Start:
        return chain(fillet, b, out) == 0 ? 0 : -1;
    case End:
        return chain(a, fillet, out) == 0 ? 0 : -1;
    case Inner:
        if (chain(a, fillet, joined) != 0)
            return -1;
        return chain(joined, b, out) == 0 ? 0 : -1;
    }
    return -1;
}

int CurveReformPack::searchGroupCut(const SpBezier& c, const ReformWindow& w, int kind, double* cut)
{
    const double g0 = w.knots[0], gn = w.knots[w.count];
    // The width still missing for the bridge; negative when the run alone is already wide enough.
    const double s = kBridgeSpan - (gn - g0);
    const CutGeometry g(c, g0, gn);
    cut[0] = g0;
    cut[1] = gn;
    Side side = Side::Keep;
    if (g.parallel) {
        side = parallelSide(w, kind, s);
    } else if (3.0 * g.la(g0) < g.chord) {
        // The tangent lines meet too near the start of the cut, less than a third of the chord
        // away, so the cut moves back on that side.
        side = Side::Before;
    } else if (3.0 * g.lb(gn) < g.chord) {
        side = Side::After;
    } else {
        side = s < 0.0 ? Side::Keep : Side::Split;
    }
    if (side == Side::Before || side == Side::After) {
        sideCut(g, side, s, false, true, cut);
    } else if (side == Side::Split) {
        splitCut(g, g0, gn, s, true, cut);
    }
    const double restPrev = kind == 1 ? 0.0 : cut[0] - w.k0;
    const double restNext = kind == 2 ? 0.0 : w.k3 - cut[1];
    // The cut found so far stays in place for the caller, which goes on with it.
    if (restPrev < 0.01 && restNext < 0.01)
        return -5;
    // A rest below 0.01 would be a new micro segment. With k0 = 0.2 and cut[0] = 0.206 the rest is
    // 0.006, so the cut moves to 0.2; a cut that went past k0 is pulled back to it in the same
    // way.
    if (restPrev < 0.01) {
        cut[0] = w.k0; // the short rest of the previous segment goes with the cut
    } else if (restNext < 0.01) {
        cut[1] = w.k3;
    }
    return 0;
}

int CurveReformPack::reformSeam(const SpBezier& curve, int* kind, SpBezier& out)
{
    SeamGroups groups;
    (void)findSeamGroups(curve, groups, kMicroInterval);
    *kind = groups.kind;
    if (groups.kind == 4) {
        out = curve;
    } else {
        ReformWindow window;
        gatherSeamWindow(curve, groups, window);
        (void)replaceSeamGroups(curve, groups, window, out);
    }
    return out.getns() > 0 ? 0 : -1;
}

int CurveReformPack::findSeamGroups(const SpBezier& curve, SeamGroups& groups, double tol)
{
    groups = SeamGroups{};
    const int ns = curve.getns();
    MicroGroup first;
    int found = 0;
    findMicroGroup(curve, first, &found, tol);
    bool hasStart = false, hasEnd = false;
    if (found != 0) {
        if (first.first == 0) {
            groups.start = first;
            hasStart = true;
        }
        // When the first run found already ends the curve there is nothing more to look for;
        // otherwise the end run is counted backwards from the last segment, at most five long.
        if (first.kind == 2) {
            groups.end = first;
            hasEnd = true;
        } else {
            int collected = 0, i = ns;
            while (i > 0 && collected < kMaxGroup && isMicro(curve, i - 1, tol)) {
                ++collected;
                --i;
            }
            if (collected > 0) {
                groups.end = MicroGroup{i, collected, 2};
                hasEnd = true;
            }
        }
    }
    groups.kind = hasStart && hasEnd ? 1 : (hasStart ? 2 : (hasEnd ? 3 : 4));
    return groups.kind == 4 ? 0 : 1;
}

void CurveReformPack::gatherSeamWindow(const SpBezier& curve, const SeamGroups& groups, ReformWindow& window)
{
    const double* k = curve.getknotp();
    const int ns = curve.getns();
    const bool hasStart = groups.kind == 1 || groups.kind == 2;
    const bool hasEnd = groups.kind == 1 || groups.kind == 3;
    window = ReformWindow{};
    window.nc = curve.getnc();
    // Around the seam the segment before the gap lies near the end of the curve and the one after
    // it near the start. Without a run on one side, the last or the first segment itself is the
    // neighbour.
    const int before = hasEnd ? groups.end.first - 1 : ns - 1;
    const int after = hasStart ? groups.start.first + groups.start.count : 0;
    if (before >= 0) {
        window.k0 = k[before];
        window.k1 = k[before + 1];
    }
    if (after < ns) {
        window.k2 = k[after];
        window.k3 = k[after + 1];
    }
    int n = 0;
    if (hasEnd) {
        for (int i = 0; i < groups.end.count; ++i)
            window.knots[n++] = k[groups.end.first + i];
        // With a start run as well, 1.0 is left out because the 0 that follows is the same joint.
        // An end run from 0.995 and a start run to 0.004 give the knots 0.995, 0, 0.004 and a
        // count of 2.
        if (!hasStart)
            window.knots[n++] = 1.0;
    }
    if (hasStart) {
        for (int i = 0; i <= groups.start.count; ++i)
            window.knots[n++] = k[i];
    }
    window.count = n - 1;
}

int CurveReformPack::searchSeamCut(const SpBezier& c, int kind, const ReformWindow& w, double* cut)
{
    const double g0 = w.knots[0], gn = w.knots[w.count];
    // The gap runs over the seam, so its two parts add up: knots 0.995 and 0.004 give 0.005 +
    // 0.004 = 0.009, which leaves s = 0.0011.
    const double span = kind == 1 ? 1.0 - g0 + gn : (kind == 2 ? gn : 1.0 - g0);
    const double s = kBridgeSpan - span;
    const double a = kind == 2 ? 1.0 : g0, b = kind == 3 ? 0.0 : gn;
    cut[0] = a;
    cut[1] = b;
    const CutGeometry g(c, a, b);
    // Widens the side whose distance is less than two thirds of the other: la = 1 and lb = 2 give
    // 4 > 3, so Before. Parallel tangents give equal distances and so pass both tests on to their
    // own branch.
    const double la = g.la(a), lb = g.lb(b), longer = 2.0 * std::max(la, lb);
    Side side = Side::Keep;
    if (longer > 3.0 * la) {
        side = Side::Before;
    } else if (longer > 3.0 * lb) {
        side = Side::After;
    } else if (g.parallel) {
        side = parallelSide(w, 0, s);
    } else {
        side = s < 0.0 ? Side::Keep : Side::Split;
    }
    if (side == Side::Before || side == Side::After) {
        // No clamping here: cut[0] lies near 1 and cut[1] near 0, and the gap between them runs
        // through the seam, not through the middle of the curve.
        sideCut(g, side, s, true, false, cut);
    } else if (side == Side::Split) {
        splitCut(g, a, b, s, false, cut);
    }
    return 0;
}

int CurveReformPack::replaceSeamGroups(const SpBezier& c, const SeamGroups& groups, const ReformWindow& w,
                                       SpBezier& out)
{
    double cut[2];
    (void)searchSeamCut(c, groups.kind, w, cut);
    SpBezier kept, fillet, joined;
    // The limits are swapped because the part to keep is the one piece from behind the gap round
    // to its front.
    const double range[2] = {cut[1], cut[0]};
    if (const int code = c.killMicro(range, kCutTolerance, kept); code != 0)
        return code;
    SpCoord3 p0, d0, p1, d1;
    // The bridge leaves the end of the kept piece and arrives at its start, which closes the curve
    // again.
    pointAndTangent(kept, 1.0, p0, d0);
    pointAndTangent(kept, 0.0, p1, d1);
    d1 = SpCoord3::directionInvert(d1);
    if (const int code = bridge(p0, d0, p1, d1, fillet); code != 0)
        return code;
    // The seam moves to an end of the bridge: for an end run the curve now starts with the bridge,
    // otherwise it ends with it.
    const int code = groups.kind == 3 ? chain(fillet, kept, joined) : chain(kept, fillet, joined);
    if (code != 0)
        return code;
    // Tested anew on the joined curve, since the next pass bridges a seam only when the
    // termination type is 1.
    joined.setTerminationType(closedSmooth(joined));
    out = joined;
    return 0;
}

int SpBezier::reformCurve(double tol, int mode, SpBezier& out) const
{
    CurveReformPack pack(*this, tol, mode);
    pack.execute();
    // On failure out is left as the caller passed it.
    if (pack.status() != 0)
        return -1;
    out = pack.outputCurve();
    return 0;
}
