// Zigzag passes over the scan-line chords of a zone.
#include "core/engine/contour/ZigzagPasses.h"

#include "core/engine/contour/ContOptLink.h"
#include "core/engine/contour/ContourEntry.h"
#include "core/engine/contour/OpenSideEscape.h"
#include "core/engine/contour/RampEntry.h"
#include "core/engine/contour/ScanChords.h"

#include <cmath>
#include <vector>

namespace contour {

namespace {

// Zero means free and nonzero means cut. These flags are the progress state shared by the searches
// and the walk.
bool IsCut(const ChordSet& ch, int r)
{
    return ch.ends[r].cut != 0;
}
void MarkCut(ChordSet& ch, int r)
{
    ch.ends[r].cut = -1;
}

// Neighbour of record r along its contour's range (step +1 or -1, cyclic).
int RangeNeighbour(const ChordSet& ch, int r, int step)
{
    // The added size keeps the remainder non-negative for step -1. In a range 4 to 7, record 4
    // with step -1 gives 4 + ((0 - 1) % 4 + 4) % 4 = 7. A range with one record returns that
    // record.
    int c = ch.ends[r].contour;
    int first = ch.ranges[2 * c], last = ch.ranges[2 * c + 1];
    int size = last - first + 1;
    return first + ((r - first + step) % size + size) % size;
}

} // namespace

int NextFreeChordEnd(int direction, int record, int first, int last, const ChordSet& chords)
{
    // A contour without chord ends has first above last; leaving here also avoids a modulo by zero
    // or a negative size below.
    if (first > last)
        return -10;
    const int size = last - first + 1;
    const int step = direction == 0 ? 1 : -1;
    int r = record;
    // The walk goes right round the range, so the given record is itself tested after all the
    // others and is returned when it is the only free one. From record 7 in a range 4 to 7,
    // direction 0 tests 4, 5, 6, then 7.
    for (int k = 0; k <= size; ++k) {
        r = first + ((r - first + step) % size + size) % size;
        if (!IsCut(chords, r))
            return r;
    }
    return -10;
}

// Returns a cut record and puts the free record that follows it into j. Looking only at the
// previous neighbour is enough: in a cyclic range holding both cut and free records, some free one
// must follow a cut one. The result -10 therefore means each contour is wholly cut or wholly free,
// and j is left unchanged.
int FindResumeChordEnd(const ChordSet& chords, int contourCount, int& j)
{
    for (int c = 0; c < contourCount; ++c) {
        int first = chords.ranges[2 * c], last = chords.ranges[2 * c + 1];
        for (int r = first; r <= last; ++r) {
            if (IsCut(chords, r))
                continue;
            int p = RangeNeighbour(chords, r, -1);
            if (IsCut(chords, p)) {
                j = r;
                return p;
            }
        }
    }
    return -10;
}

int FindCutNeighbourPnt(int skip, Pnt P, double pitch, const ChordSet& chords, Pnt& out)
{
    int best = -10;
    double bestDy = kHuge;
    for (int r = 0; r < chords.count(); ++r) {
        // Both ends must be marked. A chord chosen as the next target has one end marked before
        // its pass is made, so testing a single end would take it for cut material.
        if (r == skip || !IsCut(chords, r) || !IsCut(chords, chords.ends[r].partner))
            continue;
        Pnt a = chords.pnt(r), b = chords.pnt(chords.ends[r].partner);
        double dy = std::fabs(a.y - P.y);
        // Accepts lines up to one pitch above or below P, but not P's own line.
        if (dy > pitch + kDegenerate || dy < kDegenerate)
            continue;
        double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        if (!(P.x - lo >= kDegenerate && hi - P.x >= kDegenerate))
            continue;
        // The strict comparison keeps the first record among equally near ones, so of a chord's
        // two ends the lower record index is returned.
        if (dy < bestDy) {
            bestDy = dy;
            best = r;
            // The point keeps P.x and is a whole pitch away from P.y; the chord only decides
            // whether that is up or down.
            out = {P.x, a.y > P.y ? P.y + pitch : P.y - pitch};
        }
    }
    return best;
}

// Acts only when the last move is tagged as a lift. It may append an escape, then retags the last
// move according to whether the straight segment from the path's end to target is free of contour
// crossings. It returns 0 in each case, so the outcome is visible only in buf.
int AddConnectEscape(const PocketParams& prm, Pnt target, const ContSet& set, const short* wall, PathBuffer& buf)
{
    if (buf.lastTag() != kTagLift || prm.horEscLength < kDegenerate || set.n <= 0)
        return 0;
    bool open = false;
    for (int i = 0; i < set.size(0) && !open; ++i)
        open = wall[i] == 0;
    if (!open)
        return 0;
    // The move count before and after the call is what tells whether an escape was added.
    const int before = buf.count();
    Pnt end;
    buf.endPnt(0, end);
    AddOpenSideEscape(prm, end, set, wall, buf);
    const bool escaped = buf.count() > before;
    buf.endPnt(0, end);
    if (SegCrossesConts(end, target, set) == 0)
        buf.setLastTag(escaped ? kTagBeforeConnectEscaped : kTagBeforeConnect);
    else
        buf.setLastTag(escaped ? kTagLiftAfterEscape : kTagLift);
    return 0;
}

// Opens an area that no boundary walk has reached. It picks the free chord end nearest to last and
// enters its chord along x = constant from the y of an already cut chord, first at that end, else
// at the chord's middle. The return value is the number of free ends found, 0 when nothing is
// left, or negative when no entry exists.
int StartNextZigzagArea(Pnt last, const ContSet& set, ChordSet& chords, PathBuffer& buf, PathStart& start)
{
    if (set.n <= 0 || chords.count() <= 0)
        return 0;
    int uncut = 0, c = -1;
    double cd = kHuge;
    for (int r = 0; r < chords.count(); ++r) {
        if (IsCut(chords, r))
            continue;
        ++uncut;
        double d = PntDist2(chords.pnt(r), last);
        if (d < cd) {
            cd = d;
            c = r;
        }
    }
    if (uncut == 0)
        return 0;
    const Pnt T = chords.pnt(c);
    const Pnt M = 0.5 * (T + chords.pnt(chords.ends[c].partner));
    int k0 = -1, k1 = -1;
    double d0 = kHuge, d1 = kHuge;
    for (int r = 0; r < chords.count(); ++r) {
        if (!IsCut(chords, r))
            continue;
        Pnt p = chords.pnt(r);
        // Chords of practically no length are not used as the line to enter from.
        if (std::fabs(p.x - chords.pnt(chords.ends[r].partner).x) < kDegenerate)
            continue;
        if (std::fabs(p.y - T.y) < d0) {
            d0 = std::fabs(p.y - T.y);
            k0 = r;
        }
        if (std::fabs(p.y - M.y) < d1) {
            d1 = std::fabs(p.y - M.y);
            k1 = r;
        }
    }
    if (k0 < 0 && k1 < 0)
        return -100;
    int j = -1;
    Pnt from, to;
    // The entry at the end T has priority; the middle M is tried only if the vertical segment to T
    // crosses a contour.
    if (k0 >= 0 && SegCrossesConts({T.x, chords.pnt(k0).y}, T, set) == 0) {
        j = 0;
        from = {T.x, chords.pnt(k0).y};
        to = T;
    } else if (k1 >= 0 && SegCrossesConts({M.x, chords.pnt(k1).y}, M, set) == 0) {
        j = 1;
        from = {M.x, chords.pnt(k1).y};
        to = M;
    }
    if (j < 0)
        return -300;
    buf.addLine(kTagReposition, from);
    buf.addLine(kTagCut, to);
    const int a = chords.ends[c].partner;
    // With entry at T, the move to the partner a cuts the whole chord, so v[0] = 1 has both ends
    // marked. With entry at the middle, that move covers only half, so v[0] = 0 leaves both ends
    // free and the chord is still passed in full later.
    start = {0, {j == 0 ? 1 : 0, a, a}};
    return uncut;
}

namespace {

// The walk over the chords; one instance per call of CreateZigzagPasses.
class Zigzag {
public:
    Zigzag(const PocketParams& prm, const ContSet& set, const short* wall, ChordSet& chords, PathBuffer& buf) :
        prm_(prm), set_(set), wall_(wall), ch_(chords), buf_(buf)
    {
        limit_ = prm.transferJudgementLength;
        // A judgement length not above the pitch is replaced by two tool diameters: with pitch 4,
        // length 3 and diameter 10 the limit becomes 20.
        if (limit_ <= prm.pitch)
            limit_ = 2.0 * prm.toolDiameter;
        for (int c = 0; c < set.n; ++c) {
            int s = set.start(c);
            perimeter_.push_back(GetContLength(set.size(c), set.kinds + s, set.elems + s));
        }
        // Bound on the rounds of passes() for the whole run, not reset per area. With 20 records
        // it allows 224 rounds, after which the walk fails with -500 instead of looping on.
        maxSteps_ = 8 * chords.count() + 64;
    }

    int run(const PathStart& first)
    {
        PathStart start = first;
        // For kind 2, v[2] is an offset into the coordinates, not a record index; the other kinds
        // start at the origin.
        const Pnt startPnt = start.kind == 2 ? Pnt{ch_.coords[start.v[2]], ch_.coords[start.v[2] + 1]} : Pnt{0, 0};
        buf_.addLine(kTagReposition, startPnt);
        cur_ = startPnt;
        int opened = 0; // uncut ends when StartNextZigzagArea opened this area
        for (;;) {
            int r = area(start, opened);
            if (r != 0)
                return r == 1 ? 0 : r;
            Pnt last;
            buf_.endPnt(0, last);
            opened = StartNextZigzagArea(last, set_, ch_, buf_, start);
            if (opened <= 0)
                return opened;
            buf_.endPnt(0, cur_);
        }
    }

private:
    // One area: 0 when it ended (go on with the next), 1 when the routine ends successfully,
    // negative on failure.
    int area(const PathStart& start, int opened)
    {
        if (start.kind == 1) {
            // No pass has been made yet, so there is no previous record; -1 also keeps
            // addAdjacentLink from trying a shortcut.
            S_ = -1;
            curElem_ = start.v[1];
            W_ = start.v[0];
            U_ = 0;
            MarkCut(ch_, W_);
        } else {
            // Kind 0 runs to the end in v[2], kind 2 to the one in v[1].
            const int a = start.kind == 2 ? start.v[1] : start.v[2];
            buf_.addLine(kTagCut, ch_.pnt(a));
            if (start.v[0] == 1) {
                MarkCut(ch_, a);
                MarkCut(ch_, ch_.ends[a].partner);
            }
            cur_ = ch_.pnt(a);
            S_ = a;
            curElem_ = ch_.ends[a].elem;
            const int c = ch_.ends[a].contour;
            const int first = ch_.ranges[2 * c], last = ch_.ranges[2 * c + 1];
            const int w0 = NextFreeChordEnd(0, a, first, last, ch_);
            const int w1 = NextFreeChordEnd(1, a, first, last, ch_);
            if (w0 < 0) {
                // No free end is left on this contour. If the area was opened with exactly two
                // free ends, that was the last chord and the whole routine is finished; otherwise
                // it is a failure.
                if (opened == 2) {
                    buf_.setLastTag(kTagLift);
                    return 1;
                }
                return -200;
            }
            if (w1 < 0)
                return -250;
            bool takeW0 = ch_.count() == 2 || PntDist(ch_.pnt(w0), cur_) < PntDist(ch_.pnt(w1), cur_);
            W_ = takeW0 ? w0 : w1;
            U_ = takeW0 ? 0 : 1;
            MarkCut(ch_, W_);
        }
        for (;;) {
            int r = passes();
            if (r < 0)
                return r;
            // End of a chain: lift, and resume next to a cut chord end if there is one.
            buf_.setLastTag(kTagLift);
            int j = -1;
            int p = FindResumeChordEnd(ch_, set_.n, j);
            if (p < 0)
                return 0;
            r = connect(p, j);
            if (r < 0)
                return r;
        }
    }

    // Connection over the cut chord of record p, then on to target w.
    int connect(int p, int w)
    {
        // The tool comes back on the cut chord of p and runs along it to Y, from where the
        // boundary link to w begins. Both ends of that chord must be cut, or the move would go
        // into uncut material.
        const int q = ch_.ends[p].partner;
        if (!IsCut(ch_, q))
            return -300;
        const Pnt Y = ch_.pnt(p), Q = ch_.pnt(q);
        const double len = PntDist(Y, Q);
        // V lies one tool diameter inside the chord from Y, or at its middle when the chord is no
        // longer than two diameters. With diameter 10, a chord of 50 gives a point 10 from Y, and
        // a chord of 15 gives one 7.5 from Y.
        const Pnt V = len > 2.0 * prm_.toolDiameter ? Y - (prm_.toolDiameter / len) * (Y - Q) : 0.5 * (Y + Q);
        Pnt target = V, x1, x2;
        int r1 = FindCutNeighbourPnt(-1, V, prm_.pitch, ch_, x1);
        // x1 replaces V only if a further cut chord lies beside x1 too. The target serves just the
        // crossing test in AddConnectEscape; the connect move still ends at V.
        if (r1 >= 0 && FindCutNeighbourPnt(r1, x1, prm_.pitch, ch_, x2) >= 0)
            target = x1;
        AddConnectEscape(prm_, target, set_, wall_, buf_);
        buf_.addLine(kTagConnect, V);
        buf_.addLine(kTagCut, Y);
        cur_ = Y;
        S_ = p;
        curElem_ = ch_.ends[p].elem;
        W_ = w;
        U_ = w < p ? 1 : 0;
        MarkCut(ch_, W_);
        return 0;
    }

    // The boundary link from the current point to W's point (running that way). 0, or -400,
    // -450.
    int boundaryLink(Contour& link, double& length)
    {
        // The current point must lie on the same contour as W_, because the link is cut out of
        // this one contour. Targets are therefore taken from the contour of S_ or p.
        const int c = ch_.ends[W_].contour;
        const int we = ch_.ends[W_].elem;
        // Pieces are extracted in the contour's own direction, so for U_ = 1 the ends are swapped
        // here and the result is reversed at the end.
        const Pnt wp = ch_.pnt(W_);
        int r = U_ == 0 ? ExtractSubCont(1, set_, c, curElem_, cur_, we, wp, link)
                        : ExtractSubCont(1, set_, c, we, wp, curElem_, cur_, link);
        if (r != 0)
            return -400;
        length = GetContLength(link.size(), link.kinds.data(), link.elems.data());
        // An empty link tells passes() that the points coincide, so it adds neither a link nor a
        // lift.
        if (length < kDegenerate) {
            link.clear();
            length = 0.0;
            return 0;
        }
        // The way round is never longer than half the contour: with perimeter 100, a piece of 70
        // is replaced by the remaining 30. The other piece is reversed to run between the same
        // ends as the first, so the final reversal for U_ = 1 suits both. U_ itself stays
        // unchanged.
        if (length > perimeter_[c] / 2.0) {
            Contour other;
            r = U_ == 0 ? ExtractSubCont(1, set_, c, we, wp, curElem_, cur_, other)
                        : ExtractSubCont(1, set_, c, curElem_, cur_, we, wp, other);
            if (r != 0)
                return -450;
            ReverseCont(other.size(), other.kinds.data(), other.elems.data());
            link = std::move(other);
            length = perimeter_[c] - length;
        }
        if (U_ == 1)
            ReverseCont(link.size(), link.kinds.data(), link.elems.data());
        return 0;
    }

    bool onOpenOuter(int record) const { return ch_.ends[record].contour == 0 && wall_[ch_.ends[record].elem] == 0; }

    // Adds the link between adjacent passes: a shortcut when it can be had, else the boundary.
    void addAdjacentLink(const Contour& link)
    {
        const double d = prm_.shortcutLength;
        bool tryShortcut = S_ >= 0 && ch_.count() > 2 && link.size() > 0;
        if (tryShortcut) {
            const int sp = ch_.ends[S_].partner, wp = ch_.ends[W_].partner;
            const Pnt s = ch_.pnt(S_), so = ch_.pnt(sp), w = ch_.pnt(W_), wo = ch_.pnt(wp);
            double lenS = PntDist(s, so), lenW = PntDist(w, wo);
            if (ch_.ends[W_].contour == 0) {
                // Length 0 fails the test against 3 d, so an end on an open element of the outer
                // contour rules the shortcut out.
                if (onOpenOuter(S_))
                    lenS = 0.0;
                if (onOpenOuter(W_))
                    lenW = 0.0;
            }
            // Both chords must be longer than three shortcut lengths, since one length is taken
            // off each: with d = 2, both need more than 6. V lies back on the pass just made, N
            // ahead on the next one.
            if (lenS > 3.0 * d && lenW > 3.0 * d) {
                const Pnt V = s + (d / lenS) * (so - s);
                const Pnt N = w + (d / lenW) * (wo - w);
                // The value is 1 when the previous pass (so to s) and the next one (w to wo) run
                // the same way in x, and 0 for a true zigzag reversal.
                const int sameWay = ((s.x - so.x) > 0.0) == ((wo.x - w.x) > 0.0) ? 1 : 0;
                if (CreateContOptLink(prm_, V, N, sameWay, U_, link, set_, buf_) == 0) {
                    cur_ = N;
                    return;
                }
            }
        }
        AppendContMoves(kTagLink, link.size(), link.kinds.data(), link.elems.data(), buf_.moves, buf_.coords);
    }

    // The pass loop from the current point to W and on, until no target is left. 0 or negative.
    int passes()
    {
        for (;;) {
            if (--maxSteps_ < 0)
                return -500;
            Contour link;
            double length = 0.0;
            int r = boundaryLink(link, length);
            if (r != 0)
                return r;
            bool liftBarred = false;
            // The connection made after a lift has led back to the same pair, so lifting gained
            // nothing. The moves added since are dropped, the lift tag becomes a cut again, and
            // the boundary link is used this time. Without the bar the same lift would repeat
            // until the step limit.
            if (liftPair_[0] == S_ && liftPair_[1] == W_) {
                buf_.truncate(liftMoves_);
                buf_.setLastTag(kTagCut);
                buf_.endPnt(0, cur_);
                liftPair_[0] = liftPair_[1] = -2;
                liftBarred = true;
            }
            const Pnt wp = ch_.pnt(W_);
            const bool far = std::fabs(wp.y - cur_.y) > prm_.pitch + kDegenerate;
            bool reposition = false;
            // A lift needs a target more than one pitch away in y and a boundary link longer than
            // limit_. Shorter far links stay on the boundary.
            if (link.size() > 0 && far && length > limit_ && !liftBarred) {
                buf_.setLastTag(kTagLift);
                liftPair_[0] = S_;
                liftPair_[1] = W_;
                liftMoves_ = buf_.count();
                int p = -1;
                // Looks for a wholly cut chord next to W_, the previous record first, to come back
                // over. Testing n against W_ matters when W_ is alone in its range.
                for (int step : {-1, 1}) {
                    int n = RangeNeighbour(ch_, W_, step);
                    if (p < 0 && n != W_ && IsCut(ch_, n) && IsCut(ch_, ch_.ends[n].partner))
                        p = n;
                }
                if (p >= 0) {
                    r = connect(p, W_);
                    if (r < 0)
                        return r;
                    // connect() has changed S_ and the current point, so the link to the same W_
                    // must be computed again.
                    continue;
                }
                // No cut chord adjoins W_, so the path goes straight to its point with a
                // reposition move.
                reposition = true;
            } else if (link.size() > 0) {
                if (far)
                    AppendContMoves(kTagFarLink, link.size(), link.kinds.data(), link.elems.data(), buf_.moves,
                                    buf_.coords);
                else
                    addAdjacentLink(link);
            }
            // The pass from W to its partner.
            S_ = ch_.ends[W_].partner;
            MarkCut(ch_, S_);
            if (reposition)
                buf_.addLine(kTagReposition, wp);
            buf_.addLine(kTagCut, ch_.pnt(S_));
            cur_ = ch_.pnt(S_);
            curElem_ = ch_.ends[S_].elem;
            // The next target from S.
            const int c = ch_.ends[S_].contour;
            const int first = ch_.ranges[2 * c], last = ch_.ranges[2 * c + 1];
            if (!IsPartnerNeighbour(S_, first, last, ch_.ends)) {
                // Crossing the zone reverses the sense along the boundary: on a counter-clockwise
                // contour, climbing to the next line runs forwards on the right side and backwards
                // on the left.
                int next = NextFreeChordEnd(1 - U_, S_, first, last, ch_);
                if (next < 0)
                    return 0;
                W_ = next;
                U_ = 1 - U_;
            } else {
                const int w0 = NextFreeChordEnd(0, S_, first, last, ch_);
                const int w1 = NextFreeChordEnd(1, S_, first, last, ch_);
                if (w0 < 0 && w1 < 0)
                    return 0;
                if (w0 < 0 || w1 < 0 || w0 == w1) {
                    W_ = w0 >= 0 ? w0 : w1;
                    U_ = w0 >= 0 ? 0 : 1;
                } else {
                    const int s = set_.start(c), m = set_.size(c);
                    auto t = [&](int rec) {
                        int code = 0, idx = 0;
                        Pnt near;
                        double dist = 0.0;
                        Pnt p = ch_.pnt(rec);
                        GetNearestContPnt(p, m, set_.kinds + s, set_.elems + s, code, idx, near, dist);
                        return GetContLengthRatio(perimeter_[c], {idx, code}, near, m, set_.kinds + s, set_.elems + s);
                    };
                    // The shares of the perimeter are compared cyclically. With S_ at 0.9, w0 at
                    // 0.1 and w1 at 0.6, forward is -0.8 + 1 = 0.2 and backward is 0.3, so w0 is
                    // taken.
                    double ts = t(S_), fwd = t(w0) - ts, bwd = ts - t(w1);
                    if (fwd < 0.0)
                        fwd += 1.0;
                    if (bwd < 0.0)
                        bwd += 1.0;
                    W_ = fwd < bwd ? w0 : w1;
                    U_ = fwd < bwd ? 0 : 1;
                }
            }
            // Marked on being chosen, before its pass exists, so that later searches skip it; its
            // partner is marked only with the pass.
            MarkCut(ch_, W_);
        }
    }

    const PocketParams& prm_;
    const ContSet& set_;
    const short* wall_;
    ChordSet& ch_;
    PathBuffer& buf_;
    double limit_ = 0.0;
    std::vector<double> perimeter_;
    int maxSteps_ = 0;
    // Current point and its boundary element; boundaryLink() needs the two to match, so they are
    // updated together whenever a pass or connection ends.
    Pnt cur_;
    int curElem_ = 0;
    // Record at which the last pass or connection ended, -1 before the first.
    int S_ = -1;
    int W_ = -1;
    // Sense of the walk along the contour's records: 0 ascending, 1 descending.
    int U_ = 0;
    // S_ and W_ at the last lift. The value -2 matches no record, nor the -1 that S_ starts with.
    int liftPair_[2] = {-2, -2};
    int liftMoves_ = 0;
};

} // namespace

// Works on the cut flags in chords and leaves them changed, so ends already marked on entry are
// not chosen as targets. On a negative result buf may already hold part of the path.
int CreateZigzagPasses(const PocketParams& prm, const ContSet& set, const short* wall, ChordSet& chords,
                       const PathStart& start, PathBuffer& buf)
{
    if (set.n <= 0 || chords.count() <= 0)
        return -100;
    Zigzag z(prm, set, wall, chords, buf);
    return z.run(start);
}

} // namespace contour
