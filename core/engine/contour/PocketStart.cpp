// Entry point and approach point of a zone's pocket path.
#include "core/engine/contour/PocketStart.h"

#include "core/engine/contour/ContourEntry.h"
#include "core/engine/contour/PocketPath.h"
#include "core/engine/contour/ScanChords.h"

#include <cmath>

namespace contour {

namespace {

Pnt RightNormal(Pnt d)
{
    // This is the right-hand side of the direction of travel: (1, 0) gives (0, -1). On a
    // counterclockwise loop that side is outside.
    return {d.y, -d.x};
}

// Displacement across the passes (the first is measured across y for passes along x).
double Displacement(int direction, Pnt v, Pnt c)
{
    return direction == 1 ? std::fabs(v.x - c.x) : std::fabs(v.y - c.y);
}

bool ElemDir(const ContSet& set, int i, Pnt& d)
{
    double l = 0.0;
    return GetUnitVector(set.elems[i].p0(), set.elems[i].p1(), d, l) == 0 && l >= kDegenerate;
}

// Of the candidates whose move to their target is clear, the one displaced least across the
// passes.
struct Candidates {
    int direction = 0;
    bool found = false;
    // Set once a candidate has been judged, clear or not, so the caller can tell a corner with
    // blocked candidates from one where none could be formed.
    bool built = false;
    double best = kHuge;

    void judge(const ContSet& set, Pnt c, Pnt target, Pnt& q, Pnt& r)
    {
        built = true;
        if (SegCrossesConts(c, target, set) != 0)
            return;
        double d = Displacement(direction, target, c);
        // On a tie the candidate judged first wins, so the order of the judge calls matters. Until
        // one is clear, q and r keep their old values.
        if (d < best) {
            best = d;
            found = true;
            q = c;
            r = target;
        }
    }
};

} // namespace

// Lays a coarse set of chords over the zone and returns the middle of the longest one. It works on
// copies of the arrays and parameters, so the caller's set stays in zone coordinates.
int FindWidestChordPnt(int direction, const PocketParams& prm, const ContSet& set, Pnt& point)
{
    if (set.n <= 0 || set.size(0) <= 0)
        return -10;
    Box box = GetContBox(set.size(0), set.kinds, set.elems);
    // The box carries kTol of padding on each side.
    const double t = std::fabs(direction == 1 ? box.xmax - box.xmin : box.ymax - box.ymin) / 10.0 - 2.0 * kTol / 10.0;
    // The chords are computed on a copy turned into the scan frame about the first point.
    std::vector<int> counts(set.counts, set.counts + set.n);
    std::vector<int> kinds(set.kinds, set.kinds + set.total());
    std::vector<ContElem> elems(set.elems, set.elems + set.total());
    ContSet frame{set.n, counts.data(), kinds.data(), elems.data()};
    double fwd[16], inv[16];
    if (MakeScanFrame({0, 0}, direction == 1 ? Pnt{0, 1} : Pnt{1, 0}, set.elems[0].p0(), fwd, inv) != 0)
        return -10;
    if (TransformConts(frame, fwd) != 0)
        return -10;
    if (GetContLength(frame.total(), frame.kinds, frame.elems) < kDegenerate)
        return -20;
    PocketParams trial = prm;
    // A tenth of the extent across the passes: a zone 100 wide gets trial chords 10 apart.
    trial.pitch = t;
    ChordSet chords;
    PathStart start;
    if (CalcScanChords(0, trial, frame, chords, start) != 0)
        return -200;
    Box fb = GetContBox(frame.size(0), frame.kinds, frame.elems);
    // Two trial pitches are left out at each edge, so for an extent of 100 only chords between 20
    // and 80 count. In the frame the chords run along x for both directions, so testing y is
    // enough.
    const double lo = fb.ymin + kTol + 2.0 * t, hi = fb.ymax - kTol - 2.0 * t;
    int best = -1;
    double bestLen = -1.0;
    for (int i = 0; i < chords.count(); ++i) {
        Pnt p = chords.pnt(i);
        if (p.y < lo || p.y > hi)
            continue;
        double len = std::fabs(p.x - chords.pnt(chords.ends[i].partner).x);
        if (len > bestLen) {
            bestLen = len;
            best = i;
        }
    }
    if (best < 0)
        return -100;
    Pnt mid = 0.5 * (chords.pnt(best) + chords.pnt(chords.ends[best].partner));
    TransformPnt(mid, inv, point);
    return 0;
}

int ChooseStartPnt(int direction, int open, const PocketParams& prm, const ContSet& set, const int* tags, Pnt& q,
                   Pnt& r)
{
    if (set.n <= 0)
        return -10;
    if (open)
        return ChooseOpenApproach(direction, prm, set, tags, q, r);
    int longest = -1, best = -1;
    double longestLen = -1.0, bestRatio = kHuge;
    for (int i = 0; i < set.size(0); ++i) {
        Pnt d = set.elems[i].p1() - set.elems[i].p0();
        double l2 = Dot(d, d);
        if (l2 > longestLen) {
            longestLen = l2;
            longest = i;
        }
        double across = direction == 1 ? std::fabs(d.x) : std::fabs(d.y);
        double along = direction == 1 ? std::fabs(d.y) : std::fabs(d.x);
        // An edge that spans less than the tool across the passes is no start. The second test
        // prevents a division by zero when the tool diameter is 0.
        if (across < prm.toolDiameter || across <= 0.0)
            continue;
        // The edge most nearly square to the passes wins. With passes along x and a tool of 6, an
        // edge (2, 10) has ratio 0.2, an edge (0, 8) has 0 and is taken, and (0, 4) was skipped
        // above.
        double ratio = along / across;
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = i;
        }
    }
    if (best >= 0) {
        r = q = 0.5 * (set.elems[best].p0() + set.elems[best].p1());
        return 0;
    }
    if (longest < 0)
        return -10;
    r = q = 0.5 * (set.elems[longest].p0() + set.elems[longest].p1());
    // The middle of the longest edge stands only if no widest chord is found.
    Pnt w;
    if (FindWidestChordPnt(direction, prm, set, w) == 0)
        r = q = w;
    return 0;
}

int ChooseOpenApproach(int direction, const PocketParams& prm, const ContSet& set, const int* tags, Pnt& q, Pnt& r)
{
    if (set.n <= 0 || set.size(0) <= 0)
        return -10;
    std::vector<OpenRun> runs;
    std::vector<int> singles;
    const int n0 = set.size(0);
    for (int i = 0; i < n0;) {
        if (tags[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n0 && tags[j + 1] == 0)
            ++j;
        // A run of several elements has inner corners to enter at, while a single element offers
        // its ends and middle, hence the two searches. Singles are tried only when the runs gave
        // no approach.
        if (j > i)
            runs.push_back({i, j});
        else
            singles.push_back(i);
        i = j + 1;
    }
    if (runs.empty() && singles.empty())
        return -20;
    const double x = prm.horAppLength;
    if (!runs.empty() && ChooseRunApproach(direction, runs, x, prm.basePoint, set, q, r) == 0)
        return 0;
    if (!singles.empty() && ChooseSegApproach(direction, singles, x, prm.basePoint, set, q, r) == 0)
        return 0;
    return -30;
}

int ChooseRunApproach(int direction, const std::vector<OpenRun>& runs, double x, Pnt base, const ContSet& set, Pnt& q,
                      Pnt& r)
{
    if (runs.empty() || set.n <= 0)
        return -10;
    int s = 0;
    for (const OpenRun& run : runs)
        s += run.last - run.first + 1;
    if (s < 2)
        return -100;
    int nearest = -1;
    double nearD = kHuge;
    for (int i = 0; i < static_cast<int>(runs.size()); ++i) {
        // Only the two outer ends of a run are measured, and only the nearest run is searched
        // afterwards.
        double d =
            std::min(PntDist2(base, set.elems[runs[i].first].p0()), PntDist2(base, set.elems[runs[i].last].p1()));
        if (d < nearD) {
            nearD = d;
            nearest = i;
        }
    }
    if (nearest < 0)
        return -150;
    const OpenRun& run = runs[nearest];
    const bool closed = PntDist(set.elems[run.first].p0(), set.elems[run.last].p1()) < kDegenerate;
    // Three elements in a row have 2 inner corners; if the last one meets the first, that joint is
    // the third.
    const int vertexCount = run.last - run.first + (closed ? 1 : 0); // vertex v ends element first + v
    std::vector<char> tried(vertexCount, 0);
    int failed = 0;
    for (;;) {
        // Corners are tried nearest first and marked, so the loop ends after vertexCount rounds at
        // the latest.
        int v = -1;
        double vd = kHuge;
        for (int k = 0; k < vertexCount; ++k) {
            if (tried[k])
                continue;
            double d = PntDist2(base, set.elems[run.first + k].p1());
            if (d < vd) {
                vd = d;
                v = k;
            }
        }
        if (v < 0)
            return -20;
        tried[v] = 1;
        const int ec = run.first + v;
        const int en = ec == run.last ? run.first : ec + 1;
        Pnt c, nd;
        if (!ElemDir(set, ec, c))
            return -30;
        if (!ElemDir(set, en, nd))
            return -40;
        const Pnt V = set.elems[ec].p1();
        // The cross product of the two unit directions is positive for a left turn: c = (1, 0) and
        // nd = (0, 1) give 1. A nearly straight corner is set to 0 and handled with the left
        // turns.
        double turn = nd.y * c.x - nd.x * c.y;
        if (std::fabs(turn) < kDegenerate)
            turn = 0.0;
        Candidates cand{direction};
        if (turn >= 0.0) {
            Pnt first = V - x * nd;
            if (direction == 1 ? std::fabs(nd.x) <= std::fabs(c.x) : std::fabs(nd.y) > std::fabs(c.y))
                first = V + x * c;
            cand.judge(set, first, V, q, r);
            cand.judge(set, V + x * RightNormal(c), V, q, r);
            cand.judge(set, V + x * RightNormal(nd), V, q, r);
        }
        Pnt w = 0.5 * (c - nd);
        // At a straight corner c and nd cancel out, leaving no direction to scale.
        if (Norm(w) >= kDegenerate)
            cand.judge(set, V + (x / Norm(w)) * w, V, q, r);
        if (cand.found)
            return 0;
        // A lone run of 3 elements has s - 1 = 2, so its second blocked corner returns -100. When
        // other runs add to s, the corners run out first and the result is -20.
        if (cand.built && ++failed >= s - 1)
            return -100;
    }
}

int ChooseSegApproach(int direction, const std::vector<int>& elems, double x, Pnt base, const ContSet& set, Pnt& q,
                      Pnt& r)
{
    if (elems.empty() || set.n <= 0 || set.size(0) <= 0)
        return -10;
    const int n0 = set.size(0);
    std::vector<char> struck(elems.size(), 0);
    for (;;) {
        int pick = -1;
        double pd = kHuge;
        for (int i = 0; i < static_cast<int>(elems.size()); ++i) {
            if (struck[i])
                continue;
            double d = PntDist2(base, set.elems[elems[i]].p1());
            if (d < pd) {
                pd = d;
                pick = i;
            }
        }
        if (pick < 0)
            return -20;
        const int k = elems[pick];
        Pnt d;
        if (!ElemDir(set, k, d))
            return -30;
        const Pnt s = set.elems[k].p0(), e = set.elems[k].p1(), mid = 0.5 * (s + e);
        // The end nearer to the base point goes first and the other follows in the second pass; at
        // equal distance e is first.
        const bool endFirst = !(PntDist2(base, e) > PntDist2(base, s));
        for (int pass = 0; pass < 2; ++pass) {
            const bool atEnd = (pass == 0) == endFirst;
            const Pnt E = atEnd ? e : s, O = atEnd ? s : e;
            // The neighbour shares the corner E, and the index wraps: with 4 elements and k = 0,
            // the start has neighbour 3.
            const int nb = atEnd ? (k + 1) % n0 : (k - 1 + n0) % n0;
            Pnt u;
            if (!ElemDir(set, nb, u))
                return -40;
            // The operands swap at the start because the neighbour comes before element k there,
            // so a left turn in loop order is positive at both ends.
            double turn = atEnd ? u.y * d.x - u.x * d.y : d.y * u.x - d.x * u.y;
            Pnt c1 = E + x * RightNormal(d);
            // On a right turn the neighbour bends towards the normal of d, so the bisector is
            // used. At the end E = (0, 0) with d = (1, 0), u = (0, -1) and x = 5, the normal point
            // (0, -5) would lie along the neighbour; the bisector gives about (-3.54, -3.54).
            if (!(std::fabs(turn) < kDegenerate || turn >= 0.0)) {
                Pnt b = atEnd ? 0.5 * (u - d) : 0.5 * (d - u);
                if (Norm(b) < kDegenerate)
                    return -50;
                c1 = E + (x / Norm(b)) * b;
            }
            Candidates cand{direction};
            cand.judge(set, c1, E, q, r);
            cand.judge(set, O + x * RightNormal(d), O, q, r);
            // This point is displaced as much as the one at O, so it serves when the way to O is
            // blocked.
            cand.judge(set, mid + x * RightNormal(d), mid, q, r);
            if (cand.found)
                return 0;
        }
        // No approach at either end or the middle was clear, so the next nearest element gets its
        // turn; once all are struck the result is -100.
        struck[pick] = 1;
        bool left = false;
        for (char st : struck)
            left = left || !st;
        if (!left)
            return -100;
    }
}

} // namespace contour
