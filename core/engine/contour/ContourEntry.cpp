// Entry moves onto the contours of a cut zone, the crossing tests and the ramp builder.
#include "core/engine/contour/ContourEntry.h"

#include "core/engine/contour/ContourState.h"

#include <cmath>

namespace contour {

namespace {

// Side of p relative to the line a + t u; 0 when nearer than kOnLineTol.
double SideOf(Pnt p, Pnt a, Pnt u)
{
    // The vector u has to be of unit length: only then is the cross product the distance of p from
    // the line, so that it can be compared with kOnLineTol.
    double s = Cross(p - a, u);
    return std::fabs(s) < kOnLineTol ? 0.0 : s;
}

// For a crossing at the start (code 1) or end (code 2) of element i of contour c: does the
// contour pass from one side of a-b to the other there?
bool PassesThroughVertex(const ContSet& set, int c, int i, int code, Pnt a, Pnt u)
{
    int s = set.start(c), m = set.size(c);
    int local = i - s;
    // The index i counts through the whole set, so the neighbour is found within the contour and
    // wraps round it. With s = 4 and m = 3, a crossing at the start of element 4 gives local 0 and
    // before = 4 + (0 + 2) % 3 = 6, the contour's last element.
    int before = code == 1 ? s + (local + m - 1) % m : i;
    int after = code == 1 ? i : s + (local + 1) % m;
    Pnt bs, bt, be, bet, as, at, ae, aet;
    // An element without a tangent (a line without length, an arc with hardly any radius) gives no
    // side to compare, so the vertex counts as not passed.
    if (GetElemEndTangents(set.kinds[before], set.elems[before], bs, bt, be, bet) != 0)
        return false;
    if (GetElemEndTangents(set.kinds[after], set.elems[after], as, at, ae, aet) != 0)
        return false;
    // One point is taken kDegenerate before the vertex and one as far after it, both along the
    // tangents. A corner that only touches the line has both on the same side and a positive
    // product. A contour that runs along the line there has a side of 0, and the product 0 is not
    // a passage either.
    double s1 = SideOf(be - kDegenerate * bet, a, u);
    double s2 = SideOf(as + kDegenerate * at, a, u);
    return s1 * s2 < 0.0;
}

// The whole loop of contour c from its point nearest to p.
int LoopFrom(const ContSet& set, int c, Pnt p, Pnt& nearest, bool& on, Contour& loop)
{
    int s = set.start(c), m = set.size(c);
    int code = 0, index = 0;
    double dist = 0.0;
    // The arrays are handed over from the contour's first element on, so index counts within the
    // contour; CopySubCont below gets the same shifted arrays.
    int r = GetNearestContPnt(p, m, set.kinds + s, set.elems + s, code, index, nearest, dist);
    if (r < 0)
        return -1;
    on = r == 1;
    ContPos pos{index, code};
    loop.clear();
    // Equal start and end positions make CopySubCont go once round a closed contour. On an open
    // one it returns an error or copies nothing, and both end in -1 here, so LoopFrom succeeds for
    // closed contours only.
    if (CopySubCont(pos, nearest, pos, nearest, m, set.kinds + s, set.elems + s, loop.kinds, loop.elems) != 0 ||
        loop.size() == 0)
        return -1;
    return 0;
}

// The loop must not be empty, since its last element is read; LoopFrom and EnterContByRamp refuse
// empty loops before they reach AppendLoop.
Pnt LoopEnd(const Contour& loop)
{
    Pnt s, t;
    GetElemEndPnts(loop.kinds.back(), loop.elems.back(), s, t);
    return t;
}

void AppendLoop(const Contour& loop, PathBuffer& buf, Pnt& current)
{
    // AppendContMoves writes the end of each element but not the start of the first, so the path
    // must already stand at the loop's start when this is called.
    AppendContMoves(kTagLink, loop.size(), loop.kinds.data(), loop.elems.data(), buf.moves, buf.coords);
    current = LoopEnd(loop);
}

} // namespace

int PickNearestCont(Pnt p, const ContSet& set, Pnt& nearest)
{
    int best = -10;
    double bestDist = kHuge;
    for (int c = 0; c < set.n; ++c) {
        // A contour whose count is zero or negative takes no part in the choice.
        if (set.counts[c] <= 0)
            continue;
        int s = set.start(c);
        int code = 0, index = 0;
        Pnt near;
        double dist = 0.0;
        // One failed query gives up the whole search, even when an earlier contour has already
        // been found.
        if (GetNearestContPnt(p, set.counts[c], set.kinds + s, set.elems + s, code, index, near, dist) < 0)
            return -10;
        if (dist < bestDist) {
            bestDist = dist;
            best = c;
            nearest = near;
        }
    }
    return best;
}

namespace {

// Calls visit(contour, point, parameter on a-b, code on the element, passes) for every
// intersection of a-b strictly inside the segment; `passes` tells whether the contour crosses
// the segment there. Stops when visit returns true.
template <class Visit> void ForEachSegCrossing(Pnt a, Pnt b, const ContSet& set, Visit visit)
{
    Pnt u;
    double len = 0.0;
    if (set.n <= 0 || GetUnitVector(a, b, u, len) != 0 || len < kDegenerate)
        return;
    ContElem seg = ContElem::Line(a, b);
    for (int c = 0; c < set.n; ++c) {
        int s = set.start(c), m = set.size(c);
        for (int i = s; i < s + m; ++i) {
            Pnt pts[2];
            double pairs[2][2];
            int codes[2][2];
            // The segment goes in as the first element, so pairs[j][0] is the parameter on a-b and
            // codes[j][1] tells where on the contour element the point lies.
            int k = CrossElems(kKindLine, seg, set.kinds[i], set.elems[i], pts, pairs, codes);
            for (int j = 0; j < k; ++j) {
                // Crossings at the ends of a-b are left out. A link ends on the contour it leads
                // to, and would otherwise be blocked by its own target.
                if (codes[j][0] != 0)
                    continue;
                // A vertex on the segment can be reported twice, as the end of one element and the
                // start of the next, so visitors must not take the number of visits for the number
                // of crossings.
                bool passes = codes[j][1] == 0 || PassesThroughVertex(set, c, i, codes[j][1], a, u);
                if (visit(c, pts[j], pairs[j][0], codes[j][1], passes))
                    return;
            }
        }
    }
}

} // namespace

int SegCrossesConts(Pnt a, Pnt b, const ContSet& set)
{
    int result = 0;
    ForEachSegCrossing(a, b, set, [&](int, Pnt, double, int code, bool passes) {
        // The first passage in element order stops the search, so 1 or 2 describes that one and
        // not the crossing nearest to a.
        if (passes)
            result = code == 0 ? 1 : 2;
        return passes;
    });
    return result;
}

int FindFirstCrossing(Pnt a, Pnt b, const ContSet& set, int& contour, Pnt& point)
{
    contour = -10;
    int crossings = 0;
    double best = kHuge;
    int bestContour = -10;
    ForEachSegCrossing(a, b, set, [&](int c, Pnt p, double t, int, bool passes) {
        // Touching points compete for the nearest place but do not count as crossings. With a
        // touch at t = 0.2 and a passage at t = 0.6 the touch is reported; with the touch alone
        // the result is 0, though point has been written.
        crossings += passes;
        if (t < best) {
            best = t;
            bestContour = c;
            point = p;
        }
        return false;
    });
    if (crossings == 0)
        return 0;
    contour = bestContour;
    return 1;
}

int EnterContDirect(int c, Pnt& current, const PocketParams& prm, const ContSet& set, PathBuffer& buf)
{
    (void)prm;
    if (c < 0 || c >= set.n)
        return -10;
    Contour loop;
    Pnt nearest;
    bool on = false;
    if (LoopFrom(set, c, current, nearest, on, loop) != 0)
        return 10;
    // The loop is closed, so turning it round leaves its start and end at the same point, and the
    // link to nearest stays right.
    if (ContDirectionMode() == 1)
        ReverseCont(loop.size(), loop.kinds.data(), loop.elems.data());
    if (on) {
        buf.setLastTag(kTagLink);
    } else {
        // This check comes before anything is written, so a result of 10 leaves buf and current as
        // they were.
        if (SegCrossesConts(current, nearest, set) != 0)
            return 10;
        // The tag goes to the move already in the buffer, the one that leads to the link, so it
        // has to be set before the link is added.
        buf.setLastTag(kTagBeforeEntry);
        buf.addLine(kTagCut, nearest);
    }
    AppendLoop(loop, buf, current);
    return 0;
}

int EnterContAfterZigzag(int c, Pnt& current, const PocketParams& prm, const ContSet& set, const ChordSet& chords,
                         PathBuffer& buf)
{
    if (c < 0 || c >= set.n)
        return -10;
    const double dia = prm.toolDiameter;
    Contour loop;
    Pnt nearest;
    bool on = false;
    if (LoopFrom(set, c, current, nearest, on, loop) != 0)
        return 10;
    if (on) {
        buf.setLastTag(kTagLink);
    } else {
        if (SegCrossesConts(current, nearest, set) != 0)
            return 10;
        // Within two tool diameters the straight way is taken: with a diameter of 10, a contour 15
        // away is entered directly and one 25 away over a chord.
        if (PntDist(nearest, current) < 2.0 * dia) {
            if (buf.lastTag() != kTagEscapeBeforeEntry && buf.lastTag() != kTagOpenRunLeave)
                buf.setLastTag(kTagLink);
            buf.addLine(kTagContourEntry, nearest);
        } else {
            // Far: link over the last chord the straight way to the contour crosses.
            double bestT = -kHuge;
            int bestRec = -1;
            Pnt cross;
            for (int r = 0; r < chords.count(); ++r) {
                const ChordEnd& e = chords.ends[r];
                Pnt g = chords.pnt(r), h = chords.pnt(e.partner);
                // A chord end on contour c is passed over when its element runs almost along x,
                // with a y part of its unit direction under 0.02, or when the element's ends
                // coincide and give no direction.
                if (e.contour == c && e.elem >= 0) {
                    const ContElem& el = set.elems[e.elem];
                    Pnt s, t, dir;
                    double l = 0.0;
                    GetElemEndPnts(set.kinds[e.elem], el, s, t);
                    if (GetUnitVector(s, t, dir, l) != 0 || std::fabs(dir.y) < 0.02)
                        continue;
                }
                if (std::fabs(h.x - g.x) < kDegenerate)
                    continue;
                Pnt x;
                double tt[2];
                int codes[2];
                if (CrossSegs(current, nearest, g, h, x, tt, codes) != 0)
                    continue;
                // Chords crossed right at the current point or just before the contour are no use
                // as a stage on the way.
                if (std::fabs(tt[0]) < kDegenerate || tt[0] > 0.998)
                    continue;
                // The greatest parameter on the way belongs to the last chord crossed before the
                // contour.
                if (tt[0] > bestT) {
                    bestT = tt[0];
                    bestRec = r;
                    cross = x;
                }
            }
            if (bestRec < 0)
                return 10;
            const ChordEnd& e = chords.ends[bestRec];
            Pnt g = chords.pnt(bestRec), h = chords.pnt(e.partner);
            Pnt entry = nearest, link = cross;
            // Either end of the chord may lie on contour c; the record found is tried first, then
            // its partner, and -1 means that neither does.
            int onRec = e.contour == c ? bestRec : (chords.ends[e.partner].contour == c ? e.partner : -1);
            if (onRec >= 0) {
                entry = chords.pnt(onRec);
                Pnt dummy;
                bool onE = false;
                // The entry has moved from the nearest point to the chord's end, so the loop is
                // cut anew to start there.
                if (LoopFrom(set, c, entry, dummy, onE, loop) != 0)
                    return 10;
                Pnt u;
                double l = 0.0;
                // With a diameter of 10 and a crossing 50 from the chord's end, the link point
                // lies on the chord 10 before that end. When the crossing is within two diameters,
                // it is the link point itself.
                if (GetUnitVector(cross, entry, u, l) == 0 && l > 2.0 * dia)
                    link = entry - dia * u;
            } else {
                Pnt end = std::fabs(g.x - nearest.x) < std::fabs(h.x - nearest.x) ? g : h;
                if (PntDist(end, cross) > 2.0 * dia)
                    return 10;
            }
            // The way over the chord must be as clear as the straight way it replaces.
            if (SegCrossesConts(current, link, set) != 0 || SegCrossesConts(link, entry, set) != 0)
                return 10;
            buf.setLastTag(kTagBeforeEntry);
            buf.addLine(kTagCut, link);
            buf.addLine(kTagContourEntry, entry);
        }
    }
    if (ContDirectionMode() == 1)
        ReverseCont(loop.size(), loop.kinds.data(), loop.elems.data());
    AppendLoop(loop, buf, current);
    return 0;
}

int BuildRampOnCont(const PocketParams& prm, int n, int* kinds, ContElem* elems, Contour& ramp)
{
    ramp.clear();
    if (n <= 0)
        return -10;
    if (prm.zPitch < 0.0 || prm.slantAngleRad < kDegenerate || prm.minimumLength < kDegenerate)
        return -20;
    const double k = std::tan(prm.slantAngleRad);
    const double need = prm.zPitch / k;
    const double total = GetContLength(n, kinds, elems);
    // The climb grows only with the length covered, and the loop below ends only once zPitch is
    // passed, so a path without length has to be refused here.
    if (total < kDegenerate)
        return 10;
    const bool backAndForth = IsContOpen(n, kinds, elems) == 1 && need + kDegenerate >= total;
    int reversals = 0;
    double h = 0.0;
    for (;;) {
        for (int i = 0; i < n; ++i) {
            Pnt a, b;
            GetElemEndPnts(kinds[i], elems[i], a, b);
            double len = PntDist(a, b);
            double hEnd = h + k * len;
            if (hEnd > prm.zPitch) {
                // The last line is cut where zPitch is reached. For zPitch 2, k 0.1 and elements
                // 15 long, the first climbs to 1.5; the second would reach 3, so f = 0.5 / 1.5 and
                // it ends after 5, at 20 in all, which is need.
                double f = (prm.zPitch - h) / (k * len);
                ramp.push(kKindLine, ContElem::Line(a, a + f * (b - a), h, prm.zPitch));
                // After an odd number of turns the path still lies reversed; one more turn gives
                // the caller its order back.
                if (reversals % 2 == 1)
                    ReverseCont(n, kinds, elems);
                return 0;
            }
            ramp.push(kKindLine, ContElem::Line(a, b, h, hEnd));
            h = hEnd;
        }
        if (backAndForth) {
            ReverseCont(n, kinds, elems);
            ++reversals;
        }
    }
}

void AppendRampMoves(const Contour& ramp, double heightOffset, PathBuffer& buf)
{
    if (ramp.size() == 0)
        return;
    const ContElem& first = ramp.elems.front();
    // Neighbouring lines share a point, so the start is written once and then only ends follow.
    // The ramp must already run downwards, as EnterContByRamp arranges.
    buf.addRamp(first.p0(), heightOffset + first.v[2]);
    for (const ContElem& e : ramp.elems)
        buf.addRamp(e.p1(), heightOffset + e.v[5]);
}

int EnterContByRamp(const PocketParams& prm, int n, int* kinds, ContElem* elems, PathBuffer& buf, Pnt& current)
{
    if (n <= 0)
        return -10;
    const bool flip = ContDirectionMode() == 1;
    if (flip)
        ReverseCont(n, kinds, elems);
    // Every return after the flip has to go through done, or the caller's contour would stay
    // reversed.
    auto done = [&](int status) {
        if (flip)
            ReverseCont(n, kinds, elems);
        return status;
    };
    int longest = 0;
    double longestLen = -1.0;
    for (int i = 0; i < n; ++i) {
        Pnt a, b;
        GetElemEndPnts(kinds[i], elems[i], a, b);
        double l = PntDist(a, b);
        if (l > longestLen) {
            longestLen = l;
            longest = i;
        }
    }
    Pnt a, b;
    GetElemEndPnts(kinds[longest], elems[longest], a, b);
    Contour loop;
    // Code 2 puts the cut at the end of the longest element, so the loop starts there and has that
    // element last.
    ContPos pos{longest, 2};
    if (CopySubCont(pos, b, pos, b, n, kinds, elems, loop.kinds, loop.elems) != 0 || loop.size() == 0)
        return done(-30);
    // Reversed, the loop begins with the longest element, run backwards from the entry point. The
    // ramp is built climbing away from that point, along this element alone if it is longer than
    // minimumLength, otherwise along the whole loop.
    ReverseCont(loop.size(), loop.kinds.data(), loop.elems.data());
    int rampLen = longestLen > prm.minimumLength ? 1 : loop.size();
    Contour ramp;
    if (BuildRampOnCont(prm, rampLen, loop.kinds.data(), loop.elems.data(), ramp) != 0)
        return done(-40);
    // Turned round, the climbing ramp becomes a descent that ends at the entry point. The loop is
    // turned back as well before it is appended, so that it starts just there and is cut in the
    // wanted direction.
    ReverseCont(ramp.size(), ramp.kinds.data(), ramp.elems.data());
    AppendRampMoves(ramp, 0.0, buf);
    ReverseCont(loop.size(), loop.kinds.data(), loop.elems.data());
    AppendLoop(loop, buf, current);
    buf.setLastTag(kTagLift);
    return done(0);
}

} // namespace contour
