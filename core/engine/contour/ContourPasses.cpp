// The three drivers of the contour passes: after a zigzag, in a closed zone without chords and
// in a zone with open sides without chords.
#include "core/engine/contour/ContourPasses.h"

#include "core/engine/contour/ContourEntry.h"
#include "core/engine/contour/ContourState.h"
#include "core/engine/contour/OpenSidePasses.h"

#include <cmath>
#include <vector>

namespace contour {

namespace {

/// mm: an escape length under this is none: the pass ends with a lift where it stands.
constexpr double kNoEscapeMm = 0.0002;

// The zone's contours over a work copy of their counts (a pass negates its contour's count).
struct WorkSet {
    // The set's counts pointer aims into this vector, so the vector must keep its size and a
    // WorkSet must not be copied: the copy's set would still point at the first one's counts.
    std::vector<int> counts;
    ContSet set;

    // Only the counts are duplicated; kinds and elements stay the caller's arrays, which
    // FinishContourPass may reverse for a while and turns back before it returns.
    explicit WorkSet(const ContSet& from) : counts(from.counts, from.counts + from.n), set(from)
    {
        set.counts = counts.data();
    }
    // The magnitude of the count is kept, so 6 becomes -6. The test for a positive count keeps a
    // second call from bringing the contour back.
    void markDone(int c)
    {
        if (counts[c] > 0)
            counts[c] = -counts[c];
    }
};

int RampOnto(const PocketParams& prm, const ContSet& set, int c, PathBuffer& buf, Pnt& current)
{
    int s = set.start(c);
    return EnterContByRamp(prm, set.size(c), set.kinds + s, set.elems + s, buf, current);
}

// Links straight to the nearest point N when nothing is in the way and enters from there:
// 0 entered, 10 not this way, negative failure.
int TryDirectLink(const PocketParams& prm, const ContSet& set, int h, Pnt n, PathBuffer& buf, Pnt& current)
{
    // This refusal comes before the first change to buf, so a caller that gets 10 can still lift
    // and ramp from the same point.
    if (SegCrossesConts(current, n, set) != 0)
        return 10;
    if (buf.lastTag() == kTagLift)
        buf.setLastTag(kTagLink);
    buf.addLine(kTagContourPrePoint, n);
    current = n;
    return EnterContDirect(h, current, prm, set, buf);
}

// Each turn takes the nearest contour not yet done and uses the first entry that applies:
// EnterContAfterZigzag, the end of a chord on the contour, a drop from a chord that spans its
// nearest point, and last a ramp. Every completed turn marks one contour, which is what brings the
// loop to its end.
int PassesAfterZigzag(const ContourPassInput& in, Pnt& current, PathBuffer& buf)
{
    const PocketParams& prm = *in.prm;
    const ChordSet& chords = *in.chords;
    if (in.set.n <= 0 || chords.count() < 1)
        return -10;
    WorkSet work(in.set);
    const ContSet& set = work.set;
    const double dia = prm.toolDiameter;
    for (;;) {
        Pnt nearest;
        int h = PickNearestCont(current, set, nearest);
        if (h < 0)
            return 0;
        // An open outer contour is left whole to WallPassesOpenOuter, which gets the wall flags,
        // so it skips the entry search and the overlap below.
        if (h == 0 && in.open) {
            if (WallPassesOpenOuter(set.size(0), set.kinds, set.elems, in.wall, current, prm, buf) < 0)
                return -20;
            work.markDone(0);
            continue;
        }
        if (buf.lastTag() == kTagEscape)
            buf.setLastTag(kTagEscapeBeforeEntry);
        int r = EnterContAfterZigzag(h, current, prm, set, chords, buf);
        if (r < 0)
            return -20;
        if (r == 10) {
            // Over the end of a chord that lies on the contour, nearest in Y.
            int q = -1;
            double bestDy = kHuge;
            for (int i = 0; i < chords.count(); ++i) {
                const ChordEnd& e = chords.ends[i];
                if (e.contour != h)
                    continue;
                Pnt s, t, u;
                double l = 0.0;
                GetElemEndPnts(set.kinds[e.elem], set.elems[e.elem], s, t);
                // Chords are taken as running along X, so the element must climb against them: 0.2
                // in Y of a unit vector is about 11.5 degrees. On a flatter one the chord would
                // meet the contour almost tangentially.
                if (GetUnitVector(s, t, u, l) != 0 || std::fabs(u.y) < 0.2)
                    continue;
                Pnt p = chords.pnt(i), pp = chords.pnt(e.partner);
                if (std::fabs(pp.x - p.x) < kDegenerate)
                    continue;
                double dy = std::fabs(p.y - current.y);
                // A chord with both ends on h is met twice, once from each end; at equal height
                // the strict test keeps the first.
                if (!(dy < bestDy))
                    continue;
                bestDy = dy;
                // With both ends on h the one nearer in X wins: from x = 0 and ends at 10 and 4 it
                // is the end at 4. Otherwise only end i is known to lie on h.
                if (chords.ends[e.partner].contour == h)
                    q = std::fabs(p.x - current.x) < std::fabs(pp.x - current.x) ? i : e.partner;
                else
                    q = i;
            }
            if (q >= 0) {
                Pnt Q = chords.pnt(q), other = chords.pnt(chords.ends[q].partner);
                double len = PntDist(Q, other);
                // L lies on the chord half a tool diameter before Q, or at its middle when the
                // chord is no longer than the diameter. For a diameter of 10, a chord of 40 puts L
                // 5 from Q and a chord of 8 puts it 4 from Q.
                Pnt L = len > dia ? Q + (0.5 * dia / len) * (other - Q) : 0.5 * (Q + other);
                int cc = 0;
                Pnt cp;
                // Cut straight there when the way crosses no contour and is short; else reposition.
                if (FindFirstCrossing(current, L, set, cc, cp) != 1 && PntDist(current, L) < 2.0 * dia) {
                    if (buf.lastTag() == kTagLift)
                        buf.setLastTag(kTagCut);
                    buf.addLine(kTagCut, L);
                } else {
                    buf.addLine(kTagReposition, L);
                }
                buf.addLine(kTagCut, Q);
                current = Q;
                if (EnterContDirect(h, current, prm, set, buf) != 0)
                    return -40;
            } else {
                // No chord end on h will do, so look for the chord nearest in Y to N that passes
                // over or under it, and go from that chord to N along Y.
                int s = set.start(h);
                int code = 0, index = 0;
                Pnt N;
                double dist = 0.0;
                if (GetNearestContPnt(current, set.size(h), set.kinds + s, set.elems + s, code, index, N, dist) < 0)
                    return -25;
                int best = -1;
                double bestY = kHuge;
                for (int i = 0; i < chords.count(); ++i) {
                    Pnt p = chords.pnt(i), pp = chords.pnt(chords.ends[i].partner);
                    if (std::fabs(pp.x - p.x) < kDegenerate)
                        continue;
                    double lo = std::min(p.x, pp.x), hi = std::max(p.x, pp.x);
                    // N must lie strictly between the ends in X, so that foot falls inside the
                    // chord and not on an end of it.
                    if (!(N.x > lo + kDegenerate && N.x < hi - kDegenerate))
                        continue;
                    double dy = std::fabs(p.y - N.y);
                    if (dy < bestY) {
                        bestY = dy;
                        best = i;
                    }
                }
                bool entered = false;
                if (best >= 0) {
                    Pnt E = chords.pnt(best), P = chords.pnt(chords.ends[best].partner);
                    Pnt foot{N.x, E.y};
                    int hitContour = -10;
                    Pnt hit;
                    int crossed = FindFirstCrossing(foot, N, set, hitContour, hit);
                    // Meeting h itself before N still gives an entry, at the hit; another contour
                    // in between rules this way out. The start value -10 can never equal h, which
                    // is at least 0 here.
                    if (crossed == 0 || hitContour == h) {
                        const double D = prm.shortcutLength;
                        // Near a chord end the path comes down D away from foot, on the side away
                        // from that end, and cuts back. With N.x = 12, an end at 10 and D = 5 it
                        // goes to x = 17 and then cuts to 12.
                        auto awayFrom = [&](double endX) { return Pnt{N.x + (N.x >= endX ? D : -D), E.y}; };
                        if (std::fabs(N.x - E.x) < D) {
                            buf.addLine(kTagReposition, awayFrom(E.x));
                            buf.addLine(kTagCut, foot);
                        } else if (std::fabs(N.x - P.x) < D) {
                            buf.addLine(kTagReposition, awayFrom(P.x));
                            buf.addLine(kTagCut, foot);
                        } else {
                            buf.addLine(kTagReposition, foot);
                        }
                        current = foot;
                        double vLen = PntDist(foot, N);
                        if (crossed == 1) {
                            buf.addLine(kTagContourEntry, hit);
                            current = hit;
                        } else if (prm.contourAppLength > kDegenerate && vLen > prm.contourAppLength) {
                            // The pre-point lies contourAppLength short of N on the way from foot:
                            // with 12 to go and a length of 3, it is 9 from foot. The test above
                            // also keeps vLen from being zero here.
                            buf.addLine(kTagContourPrePoint, N + (prm.contourAppLength / vLen) * (foot - N));
                            buf.addLine(kTagContourEntry, N);
                            current = N;
                        }
                        // When there was no crossing and no pre-point was written, current is
                        // still foot, and the entry starts from there.
                        if (EnterContDirect(h, current, prm, set, buf) != 0)
                            return -26;
                        entered = true;
                    }
                }
                // The ramp is the last resort; the chord search has added no move to buf if it
                // gets here.
                if (!entered && RampOnto(prm, set, h, buf, current) < 0)
                    return -30;
            }
        }
        buf.setLastTag(kTagLink);
        if (FinishContourPass(h, current, prm, set, buf) < 0)
            return -50;
        work.markDone(h);
    }
}

// Contour 0 goes first and by ramp, since there is no chord to enter from; the others follow
// nearest first, by a straight link or else by lift and ramp. The negative codes only tell the
// steps apart: AddContourPasses turns them all into -300.
int PassesClosedZone(const ContourPassInput& in, Pnt& current, PathBuffer& buf)
{
    const PocketParams& prm = *in.prm;
    if (in.set.n <= 0)
        return -10;
    WorkSet work(in.set);
    const ContSet& set = work.set;
    if (RampOnto(prm, set, 0, buf, current) < 0)
        return -20;
    buf.setLastTag(kTagLink);
    if (FinishContourPass(0, current, prm, set, buf) < 0)
        return -30;
    work.markDone(0);
    Pnt n;
    for (int h; (h = PickNearestCont(current, set, n)) >= 0;) {
        int r = TryDirectLink(prm, set, h, n, buf, current);
        if (r < 0)
            return -40;
        if (r == 10) {
            buf.setLastTag(kTagLift);
            if (RampOnto(prm, set, h, buf, current) < 0)
                return -50;
        }
        buf.setLastTag(kTagLink);
        if (FinishContourPass(h, current, prm, set, buf) < 0)
            return -60;
        work.markDone(h);
    }
    return 0;
}

// Contour 0 is entered at P, the middle of its longest run of elements with wall flag 0, and cut
// once round from P back to P. The remaining contours are then taken nearest first from there.
int PassesOpenZone(const ContourPassInput& in, Pnt& current, PathBuffer& buf)
{
    const PocketParams& prm = *in.prm;
    if (in.set.n <= 0)
        return -10;
    WorkSet work(in.set);
    const ContSet& set = work.set;
    const int n0 = set.size(0);
    std::vector<Contour> runs = CollectFlagRuns(n0, set.kinds, set.elems, in.wall, 0);
    if (runs.empty())
        return -20;
    int longest = -1;
    double longestLen = -kHuge;
    for (int i = 0; i < static_cast<int>(runs.size()); ++i) {
        double l = GetContLength(runs[i].size(), runs[i].kinds.data(), runs[i].elems.data());
        if (l > longestLen) {
            longestLen = l;
            longest = i;
        }
    }
    const Contour& run = runs[longest];
    ContPos pos;
    Pnt P;
    // Half the length of the longest run: with runs of 30 and 80, P lies 40 along the second.
    if (LocateContLength(longestLen / 2.0, longestLen, run.size(), run.kinds.data(), run.elems.data(), pos.code,
                         pos.index, P) != 0)
        return -30;
    double dist = 0.0;
    Pnt onP;
    // So far pos is a place in the run. The normal and the copy below need the place on contour 0,
    // so P is looked up again there and pos overwritten.
    if (GetNearestContPnt(P, n0, set.kinds, set.elems, pos.code, pos.index, onP, dist) != 1)
        return -30;
    Pnt m;
    if (GetContNormal(n0, set.kinds, set.elems, 0, pos.index, P, m) != 0)
        return -30;
    Contour loop;
    // The same position as start and end asks for the whole closed contour, rearranged to begin at
    // P.
    if (CopySubCont(pos, P, pos, P, n0, set.kinds, set.elems, loop.kinds, loop.elems) != 0 || loop.size() == 0)
        return -40;
    buf.addLine(kTagReposition, P - prm.horAppLength * m);
    buf.addLine(kTagLink, P);
    AppendContMoves(kTagLink, loop.size(), loop.kinds.data(), loop.elems.data(), buf.moves, buf.coords);
    current = P;
    if (set.n == 1) {
        buf.addLine(kTagLift, P - prm.horEscLength * m);
        buf.endPnt(0, current);
        return 0;
    }
    work.markDone(0);
    Pnt n;
    for (int h; (h = PickNearestCont(current, set, n)) >= 0;) {
        int r = TryDirectLink(prm, set, h, n, buf, current);
        if (r < 0)
            return -50;
        if (r == 10) {
            buf.setLastTag(kTagLift);
            // When the straight way is blocked, a link by way of the open runs is tried before the
            // ramp; 10 means there was none.
            int l = LinkFromOpenRun(h, prm, runs, set, buf, current);
            if (l < 0)
                return -60;
            if (l == 10 && RampOnto(prm, set, h, buf, current) < 0)
                return -70;
        }
        buf.setLastTag(kTagLink);
        if (FinishContourPass(h, current, prm, set, buf) < 0)
            return -60;
        work.markDone(h);
    }
    return 0;
}

} // namespace

int FinishContourPass(int c, Pnt& current, const PocketParams& prm, const ContSet& set, PathBuffer& buf)
{
    if (c < 0 || c >= set.n || set.n < 1)
        return -10;
    const double esc = prm.contourEscLength;
    if (std::fabs(esc) < kNoEscapeMm) {
        buf.setLastTag(kTagLift);
        buf.endPnt(0, current);
        return 0;
    }
    const bool flip = ContDirectionMode() == 1;
    const int s = set.start(c), m = set.size(c);
    int* k = set.kinds + s;
    ContElem* e = set.elems + s;
    // The reversal is done in the caller's own arrays, so every return from here on must go
    // through done(), which turns the contour back. The returns above come before it and need no
    // such step.
    if (flip)
        ReverseCont(m, k, e);
    auto done = [&](int status) {
        if (flip)
            ReverseCont(m, k, e);
        return status;
    };
    ContPos pos;
    Pnt on;
    double dist = 0.0;
    if (GetNearestContPnt(current, m, k, e, pos.code, pos.index, on, dist) != 1)
        return done(-20);
    Contour loop;
    // Copying the contour as a loop that starts at the current point lets the overlap be measured
    // from length 0, without a wrap past the last element.
    if (CopySubCont(pos, on, pos, on, m, k, e, loop.kinds, loop.elems) != 0 || loop.size() == 0)
        return done(-30);
    const double total = GetContLength(loop.size(), loop.kinds.data(), loop.elems.data());
    ContPos at;
    Pnt atPnt;
    if (LocateContLength(esc, total, loop.size(), loop.kinds.data(), loop.elems.data(), at.code, at.index, atPnt) != 0)
        return done(-40);
    Contour piece;
    if (CopySubCont({0, 1}, on, at, atPnt, loop.size(), loop.kinds.data(), loop.elems.data(), piece.kinds,
                    piece.elems) != 0 ||
        piece.size() == 0)
        return done(-50);
    AppendContMoves(kTagLink, piece.size(), piece.kinds.data(), piece.elems.data(), buf.moves, buf.coords);
    Pnt ps, pt, pe, tangent;
    GetElemEndTangents(piece.kinds.back(), piece.elems.back(), ps, pt, pe, tangent);
    // Reversing the contour reverses the tangent, so the other perpendicular is needed to lift off
    // to the same side. Tangent (1, 0) gives (0, 1) unflipped, and the reversed tangent (-1, 0)
    // gives (0, 1) too.
    Pnt normal = flip ? Pnt{tangent.y, -tangent.x} : Pnt{-tangent.y, tangent.x};
    Pnt lift = pe + esc * normal;
    Pnt hit;
    double hitDist = 0.0;
    // For example, with an escape of 2 and a contour hit 1.5 ahead, the lift-off ends at 0.75.
    if (CastRayToConts(pe, lift, set.n, set.counts, -1, set.kinds, set.elems, hit, hitDist) >= 0)
        lift = 0.5 * (pe + hit);
    buf.addLine(kTagLift, lift);
    current = lift;
    return done(0);
}

// The chords decide first: if there are any, the zigzag driver runs for open and closed zones
// alike, and the open flag only matters without them. in.prm is read without a null test, so the
// caller must set it.
int AddContourPasses(const ContourPassInput& in, Pnt& current, PathBuffer& buf)
{
    if (in.set.n <= 0)
        return -10;
    if (in.prm->zPitch < kDegenerate || in.prm->slantAngleRad < kLeastSlantRad)
        return -20;
    const int moves = buf.count();
    const Pnt from = current;
    int r = 0;
    if (in.chords && in.chords->count() > 0)
        r = PassesAfterZigzag(in, current, buf);
    else if (in.open)
        r = PassesOpenZone(in, current, buf);
    else
        r = PassesClosedZone(in, current, buf);
    if (r != 0) {
        // A driver may fail after several contours, so the moves of those already finished are
        // dropped as well.
        buf.truncate(moves);
        current = from;
        return -300;
    }
    return 0;
}

} // namespace contour
