// Wall runs of an outer contour with open sides and links from its open runs to islands.
#include "core/engine/contour/OpenSidePasses.h"

#include "core/engine/contour/ContourEntry.h"

#include <cmath>

namespace contour {

namespace {

// Builds the path along an outer contour that mixes walls and open sides, and the links from open
// sides to islands. The contour is cut into runs of equal flag; the wall runs are then taken
// nearest first, each with an arrival over an open run before it and a departure over an open run
// after it. A link to an island starts at the closest pair of points between an open run and that
// island. All moves go to one PathBuffer, and `current` is kept at its last point, because the
// next choice of run starts from there.
Pnt FirstPnt(const Contour& c)
{
    Pnt s, t;
    GetElemEndPnts(c.kinds.front(), c.elems.front(), s, t);
    return s;
}

Pnt LastPnt(const Contour& c)
{
    Pnt s, t;
    GetElemEndPnts(c.kinds.back(), c.elems.back(), s, t);
    return t;
}

// Returns -1 when there is no run left to choose, which ends the loop over the walls. On equal
// distances the lower index wins.
int NearestRun(const std::vector<Contour>& runs, Pnt p, bool byLast, const std::vector<char>* skip = nullptr)
{
    int best = -1;
    double bestD = kHuge;
    for (int i = 0; i < static_cast<int>(runs.size()); ++i) {
        if (skip && (*skip)[i])
            continue;
        double d = PntDist2(byLast ? LastPnt(runs[i]) : FirstPnt(runs[i]), p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Nearest point of p on contour c, alternating with its projection back.
Pnt Nearest(Pnt p, int n, const int* k, const ContElem* e, ContPos& pos)
{
    Pnt q;
    double d = 0.0;
    GetNearestContPnt(p, n, k, e, pos.code, pos.index, q, d);
    return q;
}

} // namespace

// Each element is stored as the line between its ends, so an arc is replaced by its chord. Runs
// are not joined across the end of the array: flags 0 1 1 0 give two runs for flag 0.
std::vector<Contour> CollectFlagRuns(int n, const int* kinds, const ContElem* elems, const short* flags, short flag)
{
    std::vector<Contour> runs;
    bool inRun = false;
    for (int i = 0; i < n; ++i) {
        if (flags[i] != flag) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.emplace_back();
        inRun = true;
        Pnt s, t;
        GetElemEndPnts(kinds[i], elems[i], s, t);
        runs.back().push(kKindLine, ContElem::Line(s, t));
    }
    return runs;
}

// Mode 0 arrives over the run and finishes at its end, where a wall begins; mode 1 leaves from its
// start, where a wall has ended. Every negative return comes before the first change to the
// buffer.
int MoveAlongOpenRun(int mode, const PocketParams& prm, const Contour& run, PathBuffer& buf, Pnt& current)
{
    const double appLen = std::fabs(prm.horAppLength);
    const double followLen = std::fabs(prm.openContourLength);
    const double escLen = std::fabs(prm.horEscLength);
    const int n = run.size();
    const int* k = run.kinds.data();
    const ContElem* e = run.elems.data();
    const double f = n > 0 ? GetContLength(n, k, e) : 0.0;
    if (f < kDegenerate)
        return -10;
    bool on = false;
    double m = -kHuge;
    ContPos curPos;
    if (buf.count() > 0) {
        Pnt q;
        double d = 0.0;
        int r = GetNearestContPnt(current, n, k, e, curPos.code, curPos.index, q, d);
        if (r < 0)
            return -100;
        if (r == 1) {
            on = true;
            m = GetContLengthRatio(f, curPos, current, n, k, e) * f;
            if (std::fabs(m - f) < kDegenerate)
                m = 0.0;
        }
    }
    Contour piece;
    Pnt endPnt = LastPnt(run);
    ContPos endPos{n - 1, 2};
    auto finish = [&]() {
        buf.endPnt(0, current);
        return 0;
    };
    // Adds only the end of each element, so the path must already stand at the start of the piece.
    auto walk = [&](const Contour& p) {
        for (int i = 0; i < p.size(); ++i) {
            Pnt s, t;
            GetElemEndPnts(p.kinds[i], p.elems[i], s, t);
            buf.addLine(mode == 0 ? kTagOpenRunArrive : kTagOpenRunLeave, t);
        }
    };
    if (mode == 0 && on) {
        if (PntDist(current, endPnt) < kDegenerate) {
            buf.setLastTag(kTagLink);
            return finish();
        }
        if (CopySubCont(curPos, current, endPos, endPnt, n, k, e, piece.kinds, piece.elems) != 0)
            return -20;
        // A tool already on the run with less than followLen to go follows it to the end, with no
        // step off the contour.
        if (GetContLength(piece.size(), piece.kinds.data(), piece.elems.data()) < followLen) {
            buf.setLastTag(kTagLink);
            walk(piece);
            return finish();
        }
        piece.clear();
    }
    // M is the length from the run's start at which the path leaves or joins it, held to the
    // middle of a short run. For f = 10, an escape length of 3 gives 3 and one of 6 gives 5; in
    // mode 0 an approach length of 3 gives 7.
    double M = 0.0;
    if (mode == 1)
        M = 2.0 * escLen < f ? escLen : f / 2.0;
    else
        M = f > 2.0 * appLen ? f - appLen : f / 2.0;
    ContPos pPos;
    Pnt P;
    if (LocateContLength(M, f, n, k, e, pPos.code, pPos.index, P) != 0)
        return -30;
    Pnt nrm;
    if (GetContNormal(n, k, e, 0, pPos.index, P, nrm) != 0)
        return -30;
    ContPos startPos{0, 1};
    if (mode == 1) {
        if (CopySubCont(startPos, FirstPnt(run), pPos, P, n, k, e, piece.kinds, piece.elems) != 0)
            piece.clear();
    } else {
        if (CopySubCont(pPos, P, endPos, endPnt, n, k, e, piece.kinds, piece.elems) != 0)
            piece.clear();
        if (on) {
            // R is the way along the run between the tool and the joining point. With f = 10 and
            // appLen = 2, M is 8: from m = 3, R = 5 exceeds 4, so the tool steps off the contour
            // and comes back in at P; from m = 5, R = 3 and it stays on the run.
            double R = std::fabs(m - M);
            if (R < kDegenerate) {
                buf.setLastTag(kTagLink);
            } else if (R > 2.0 * appLen) {
                buf.addLine(kTagOpenApproach, P - appLen * nrm);
                if (piece.size() > 0)
                    buf.addLine(kTagLink, FirstPnt(piece));
            } else {
                buf.setLastTag(kTagLink);
                piece.clear();
                CopySubCont(curPos, current, endPos, endPnt, n, k, e, piece.kinds, piece.elems);
            }
        } else {
            Pnt W = P - appLen * nrm;
            double U = PntDist(current, W);
            // A gap this small is closed by a plain link, so a lift tagged on the last move is
            // turned back into a cut.
            if (U < 0.02 && U < prm.toolDiameter) {
                if (buf.lastTag() == kTagLift)
                    buf.setLastTag(kTagCut);
                buf.addLine(kTagLink, W);
            } else {
                buf.addLine(kTagOpenApproach, W);
            }
            if (piece.size() > 0)
                buf.addLine(kTagOpenRunArrive, FirstPnt(piece));
        }
    }
    walk(piece);
    if (mode == 1) {
        if (escLen >= kDegenerate)
            buf.addLine(kTagEscape, P - escLen * nrm);
        else
            buf.setLastTag(kTagLift);
    }
    return finish();
}

// Returns 0 at once when no element is flagged 1, and -30 when there are walls but no open run to
// arrive over. A later failure leaves the moves of the earlier runs in the buffer.
int WallPassesOpenOuter(int n, const int* kinds, const ContElem* elems, const short* wall, Pnt& current,
                        const PocketParams& prm, PathBuffer& buf)
{
    if (n <= 0)
        return -10;
    std::vector<Contour> open = CollectFlagRuns(n, kinds, elems, wall, 0);
    std::vector<Contour> walls = CollectFlagRuns(n, kinds, elems, wall, 1);
    std::vector<char> passed(walls.size(), 0);
    for (;;) {
        int w = NearestRun(walls, current, /*byLast=*/false, &passed);
        if (w < 0)
            return 0;
        if (buf.lastTag() == kTagEscape)
            buf.setLastTag(kTagEscapeBeforeEntry);
        // The open run that ends nearest the wall's start leads in, and the one that starts
        // nearest the wall's end leads out. With a single open run, both are the same.
        int before = NearestRun(open, FirstPnt(walls[w]), /*byLast=*/true);
        if (before < 0)
            return -30;
        if (MoveAlongOpenRun(0, prm, open[before], buf, current) < 0)
            return -40;
        for (int i = 0; i < walls[w].size(); ++i) {
            Pnt s, t;
            GetElemEndPnts(walls[w].kinds[i], walls[w].elems[i], s, t);
            buf.addLine(kTagLink, t);
            current = t;
        }
        int after = NearestRun(open, LastPnt(walls[w]), /*byLast=*/false);
        if (after < 0)
            return -50;
        if (MoveAlongOpenRun(1, prm, open[after], buf, current) < 0)
            return -60;
        passed[w] = 1;
    }
}

// Projects a point back and forth between the contours from several starts and keeps the shortest
// pair, so the result is the best local minimum reached, not a proven global one.
int GetContsClosestPnts(int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
                        ClosestPair& out)
{
    if (nA <= 0 || nB <= 0)
        return -10;
    int nesting = 0;
    if (IsContOpen(nA, kA, eA) == 0 && IsContOpen(nB, kB, eB) == 0) {
        Pnt a0, b0, t;
        GetElemEndPnts(kA[0], eA[0], a0, t);
        GetElemEndPnts(kB[0], eB[0], b0, t);
        int la = LocatePntInCont(a0, nB, kB, eB);
        if (la < 0 || la == 2)
            return -20;
        int lb = LocatePntInCont(b0, nA, kA, eA);
        if (lb < 0 || lb == 2)
            return -30;
        if (la == 0 && lb == 0)
            return -40;
        nesting = la == 0 ? 1 : (lb == 0 ? 2 : 0);
    }
    const bool sampleB = nA < nB;
    const int nS = sampleB ? nB : nA, nO = sampleB ? nA : nB;
    const int* kS = sampleB ? kB : kA;
    const int* kO = sampleB ? kA : kB;
    const ContElem* eS = sampleB ? eB : eA;
    const ContElem* eO = sampleB ? eA : eB;
    const double L = GetContLength(nS, kS, eS);
    // Starts lie a tenth of L apart. The eleventh, at L itself, covers the far end of an open
    // contour; on a nested closed one it would repeat the first.
    const int samples = nesting == 0 ? 11 : 10;
    double best = kHuge;
    for (int s = 0; s < samples; ++s) {
        ContPos posS, posO;
        Pnt p;
        if (LocateContLength(s * L / 10.0, L, nS, kS, eS, posS.code, posS.index, p) != 0)
            continue;
        Pnt q = Nearest(p, nO, kO, eO, posO);
        for (int pass = 0; pass < 20; ++pass) {
            Pnt p2 = Nearest(q, nS, kS, eS, posS);
            Pnt q2 = Nearest(p2, nO, kO, eO, posO);
            double moveS = PntDist(p, p2), moveO = PntDist(q, q2);
            p = p2;
            q = q2;
            if (moveS < kDegenerate && moveO < kDegenerate)
                break;
        }
        double d = PntDist(p, q);
        if (d < best) {
            best = d;
            out.distance = d;
            out.pa = sampleB ? q : p;
            out.pb = sampleB ? p : q;
            out.posA = sampleB ? posO : posS;
            out.posB = sampleB ? posS : posO;
        }
    }
    return 0;
}

// Each return of 10 comes before the first move is added, so the path is unchanged when no link is
// made.
int LinkFromOpenRun(int target, const PocketParams& prm, const std::vector<Contour>& runs, const ContSet& set,
                    PathBuffer& buf, Pnt& current)
{
    if (target < 0 || target >= set.n || runs.empty() || set.n <= 0)
        return -10;
    const int s = set.start(target), m = set.size(target);
    ClosestPair best;
    bool found = false;
    for (const Contour& run : runs) {
        ClosestPair pair;
        if (GetContsClosestPnts(run.size(), run.kinds.data(), run.elems.data(), m, set.kinds + s, set.elems + s, pair) <
            0)
            return -20;
        // A closest point at either end of the run is passed over, since a wall may begin at that
        // corner.
        if (PntsDiffer(pair.pa, FirstPnt(run)) == 0 || PntsDiffer(pair.pa, LastPnt(run)) == 0)
            continue;
        if (!found || pair.distance < best.distance) {
            best = pair;
            found = true;
        }
    }
    if (!found)
        return 10;
    Contour loop;
    // Equal start and end ask for one full turn of the island from the link point, which is why
    // `current` ends at best.pb.
    if (CopySubCont(best.posB, best.pb, best.posB, best.pb, m, set.kinds + s, set.elems + s, loop.kinds, loop.elems) !=
            0 ||
        loop.size() == 0)
        return 10;
    // With a tool diameter of 10, a link longer than 50 is refused.
    if (best.distance > 5.0 * prm.toolDiameter)
        return 10;
    if (SegCrossesConts(best.pa, best.pb, set) != 0)
        return 10;
    buf.addLine(kTagReposition, best.pa);
    buf.addLine(kTagLink, best.pb);
    AppendContMoves(kTagLink, loop.size(), loop.kinds.data(), loop.elems.data(), buf.moves, buf.coords);
    current = best.pb;
    return 0;
}

} // namespace contour
