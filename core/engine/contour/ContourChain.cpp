// Crossing, piece and chaining routines of the contour booleans (see the header).
#include "core/engine/contour/ContourChain.h"

#include "core/engine/contour/BoxGrid.h"
#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourIndex.h"
#include "core/engine/contour/ContourState.h"
#include "core/engine/contour/RangeTree.h"

#include <algorithm>
#include <cmath>

namespace contour {

namespace {

/// mm: the gap between the end of a tagged element and the start of the next that still joins
/// them in one chain; tagged pieces come from different offsets, whose ends agree only to
/// their rounding, wider than kTol's.
constexpr double kChainGap = 5e-6;
/// Pieces whose followers one thread finds at a time.
constexpr int kJoinGrain = 256;
/// Elements of a contour whose crossing candidates are looked up in the tree at once.
constexpr int kCandidateGroup = 8;

/// The smallest box holding both.
Box Union(const Box& a, const Box& b)
{
    return {std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), std::min(a.ymin, b.ymin), std::max(a.ymax, b.ymax)};
}

// Length from a contour's start to a point on element `pos.index`, using prefix lengths.
double LengthAlong(const std::vector<double>& prefix, double L, ContPos pos, Pnt p, int n, const int* kinds,
                   const ContElem* elems)
{
    // A contour made of one arc takes its length as a share of L from GetContLengthRatio; the
    // prefix sums serve the other cases.
    if (n == 1 && !IsLine(kinds[0]))
        return L * GetContLengthRatio(L, pos, p, n, kinds, elems);
    if (L <= 0.0)
        return 0.0;
    // prefix[i] is the length before element i, so the array needs one entry more than there are
    // elements. Code 1 (element start) keeps this value as it is, code 2 (element end) takes the
    // next entry, and only code 0 (inside) measures a part of the element.
    double s = prefix[pos.index];
    const ContElem& e = elems[pos.index];
    if (pos.code == 2) {
        s = prefix[pos.index + 1];
    } else if (pos.code == 0) {
        if (IsLine(kinds[pos.index])) {
            s += PntDist(e.p0(), p);
        } else {
            double range[2] = {e.a0(), e.a1()};
            // GetArcParam gives the fraction of the arc covered at the point's angle, with 1
            // passed for a clockwise arc (negative radius), and the arc's length turns that
            // fraction into mm.
            s += GetArcParam(GetPntAngle(e.centre(), p), e.r() < 0.0 ? 1 : 0, range) *
                 GetElemLength(kinds[pos.index], e);
        }
    }
    return s;
}

// Common body of the crossing routines. For each element of A it collects the elements of B whose
// boxes meet its box, crosses the pairs, and appends one record and one position per point, so
// that records and positions stay parallel. A tree passed in must be built over B's elements in
// their own order, because its indices are used directly on kB and eB; a prefix array passed in
// must hold nA + 1 sums.
int CrossContsImpl(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
                   std::vector<CrossRec>& records, std::vector<ContPos>& positions, bool allPairs = false,
                   const RangeTree* treeB = nullptr, const std::vector<double>* prefixA = nullptr)
{
    // The cap counts points over the whole call: with 4 elements in A and 6 in B at most 100
    // points are written, and the walk stops there without an error code.
    const int limit = 10 * (nA + nB);
    std::vector<double> ownPrefix;
    if (!prefixA) {
        ownPrefix.assign(static_cast<std::size_t>(nA) + 1, 0.0);
        for (int i = 0; i < nA; ++i)
            ownPrefix[i + 1] = ownPrefix[i] + GetElemLength(kA[i], eA[i]);
    }
    const std::vector<double>& prefix = prefixA ? *prefixA : ownPrefix;
    std::vector<Box> boxesB;
    RangeTree ownTree;
    // B's boxes are computed here only for the all-pairs walk or when a tree has to be built; with
    // a tree from the caller the boxes are read from that tree, and boxesB stays empty.
    if (allPairs || !treeB) {
        boxesB.resize(nB);
        for (int j = 0; j < nB; ++j)
            boxesB[j] = GetElemBox(kB[j], eB[j]);
        if (!allPairs)
            ownTree.build(boxesB);
    }
    const RangeTree& tree = treeB ? *treeB : ownTree;
    // The crossings of elements first to last of A, at most `cap` of them, in A's order and
    // then B's.
    auto cross = [&](int first, int last, int cap, std::vector<CrossRec>& recs, std::vector<ContPos>& poss) {
        std::vector<int> cand, groupCand;
        int written = 0;
        int groupEnd = first;
        for (int i = first; i < last && written < cap; ++i) {
            Box ba = GetElemBox(kA[i], eA[i]);
            cand.clear();
            if (allPairs) {
                for (int j = 0; j < nB; ++j)
                    if (BoxesOverlap(ba, boxesB[j]))
                        cand.push_back(j);
            } else {
                // Neighbours along A lie side by side: the tree is asked once for the boxes of a
                // group of them, and each element keeps those of the group's boxes that meet
                // its own, which are the ones the tree gives for it alone.
                if (i == groupEnd) {
                    // groupEnd starts at `first` and is cut at `last`, so a group never reaches
                    // into the elements of another piece. With first 128 and last 140 the groups
                    // are 128 to 135 and 136 to 139.
                    groupEnd = std::min(last, i + kCandidateGroup);
                    Box group = ba;
                    for (int g = i + 1; g < groupEnd; ++g)
                        group = Union(group, GetElemBox(kA[g], eA[g]));
                    groupCand.clear();
                    tree.overlapping(group, groupCand);
                    // Ascending order is what makes the output follow B's order within one element
                    // of A, the order in which the all-pairs walk produces its candidates.
                    std::sort(groupCand.begin(), groupCand.end());
                }
                for (int j : groupCand)
                    if (RangeTree::BoxDist2(tree.box(j), ba) <= 0.0)
                        cand.push_back(j);
            }
            for (int j : cand) {
                Pnt pts[2];
                double pairs[2][2];
                int codes[2][2];
                int k = CrossElems(kA[i], eA[i], kB[j], eB[j], pts, pairs, codes);
                // For an arc of A against a line of B the code pair from CrossElems is read with
                // the line's code first, so A's code is the second one. Taking the wrong one would
                // place the point at an end of A's element where it lies inside, and give it a
                // wrong length.
                bool swapped = !IsLine(kA[i]) && IsLine(kB[j]);
                // Elements lying along each other may yield no crossing point, so the ends of
                // their common stretch are used instead. GetOverlapPnts puts a's code first
                // whatever the kinds, hence the reset of `swapped`.
                if (k == 0) {
                    k = GetOverlapPnts(kA[i], eA[i], kB[j], eB[j], pts, pairs, codes);
                    swapped = false;
                }
                // The cap is checked per point, so it can cut between the two points of one pair.
                for (int p = 0; p < k && written < cap; ++p) {
                    ContPos pos{i, swapped ? codes[p][1] : codes[p][0]};
                    recs.push_back({pts[p].x, pts[p].y, LengthAlong(prefix, L, pos, pts[p], nA, kA, eA)});
                    poss.push_back(pos);
                    ++written;
                }
                if (written >= cap)
                    break;
            }
        }
        return written;
    };
    // A long contour's elements are crossed in pieces on several threads; the pieces' crossings
    // joined in order, up to the limit, are those of one walk.
    constexpr int kPieceElems = 128;
    // Splitting starts at 256 elements of A. 255 are walked in one go, while 300 give three pieces
    // of 128, 128 and 44 elements. The all-pairs walk is never split.
    if (allPairs || nA < 2 * kPieceElems)
        return cross(0, nA, limit, records, positions);
    const int pieces = (nA + kPieceElems - 1) / kPieceElems;
    std::vector<std::vector<CrossRec>> pieceRecs(pieces);
    std::vector<std::vector<ContPos>> piecePoss(pieces);
    // Each piece writes to its own pair of vectors and only reads the shared tree, boxes and
    // prefix sums, so the threads need no lock. Each piece may fill up to the full limit, since
    // how much the earlier pieces will contribute is not known yet.
    RunPieces(pieces, 1, [&](int begin, int end) {
        for (int q = begin; q < end; ++q)
            (void)cross(q * kPieceElems, std::min(nA, (q + 1) * kPieceElems), limit, pieceRecs[q], piecePoss[q]);
    });
    int written = 0;
    for (int q = 0; q < pieces && written < limit; ++q) {
        // The joined list is cut at the same point where a single walk would have stopped, and
        // both vectors are cut alike to keep them parallel.
        const int take = std::min(static_cast<int>(pieceRecs[q].size()), limit - written);
        records.insert(records.end(), pieceRecs[q].begin(), pieceRecs[q].begin() + take);
        positions.insert(positions.end(), piecePoss[q].begin(), piecePoss[q].begin() + take);
        written += take;
    }
    return written;
}

// Whether point e lies on element x; gives its length along x.
bool PntOnElem(int kind, const ContElem& x, Pnt e, double& s, double& len)
{
    // s is the projection of e on the line, and may come out slightly negative or slightly above
    // len within the tolerance accepted below. s and len mean something only when the result is
    // true.
    if (IsLine(kind)) {
        Pnt u;
        if (GetUnitVector(x.p0(), x.p1(), u, len) != 0)
            return false;
        Pnt d = e - x.p0();
        if (std::fabs(Cross(u, d)) >= kTol)
            return false;
        s = Dot(u, d);
    } else {
        double R = std::fabs(x.r());
        if (std::fabs(PntDist(e, x.centre()) - R) >= kTol)
            return false;
        double range[2] = {x.a0(), x.a1()};
        len = GetElemLength(kind, x);
        s = GetArcParam(GetPntAngle(x.centre(), e), x.r() < 0.0 ? 1 : 0, range) * len;
    }
    return s > -kTol && s < len + kTol;
}

int CodeOf(double s, double len)
{
    // The start is tested first, so on an element so short that both ends are within kTol the code
    // is 1.
    if (std::fabs(s) < kTol)
        return 1;
    if (std::fabs(s - len) < kTol)
        return 2;
    return 0;
}

// Whether q lies strictly inside segment a-b (kTol margins along, below kTol across).
bool StrictlyInsideChord(Pnt a, Pnt b, Pnt q)
{
    Pnt u;
    double len;
    // A segment too short to have a direction has no inside.
    if (GetUnitVector(a, b, u, len) != 0)
        return false;
    Pnt d = q - a;
    double along = Dot(d, u);
    return along > kTol && along < len - kTol && std::fabs(Cross(u, d)) < kTol;
}

// The walk shared by both chaining routines.
int Chain(int n, const int* kinds, const ContElem* elems, const int* tags, bool tagged, MultiLoop& out)
{
    std::vector<Box> boxes(n), startBoxes(n);
    std::vector<Pnt> starts(n), ends(n);
    for (int i = 0; i < n; ++i) {
        boxes[i] = GetElemBox(kinds[i], elems[i]);
        GetElemEndPnts(kinds[i], elems[i], starts[i], ends[i]);
        // The grid holds start points as boxes of no size, so a query around a piece's end returns
        // pieces by where they start, not by where they pass.
        startBoxes[i] = {starts[i].x, starts[i].x, starts[i].y, starts[i].y};
    }
    BoxGrid startGrid;
    startGrid.build(startBoxes);
    const double gap = tagged ? kChainGap : kTol;
    // The pieces that may follow each piece (those that start at its end, in ascending order)
    // depend on the pieces alone, not on the ones the walk has used: they are found for all
    // pieces at once, in stretches of kJoinGrain pieces that each keep their own lists.
    struct FollowerLists {
        std::vector<int> at; // the first of each piece's followers in `to`, and the end
        std::vector<int> to;
    };
    const int stretches = (n + kJoinGrain - 1) / kJoinGrain;
    std::vector<FollowerLists> followers(static_cast<std::size_t>(stretches));
    RunPieces(stretches, 1, [&](int begin, int end) {
        std::vector<int> cand;
        for (int q = begin; q < end; ++q) {
            FollowerLists& f = followers[static_cast<std::size_t>(q)];
            // The followers of the stretch's k-th piece are to[at[k]] up to, not including,
            // to[at[k + 1]]. With at = {0, 2, 2, 3} the first piece has two followers, the second
            // none and the third one. The leading 0 must be there before the first piece is added.
            f.at.assign(1, 0);
            f.to.reserve(static_cast<std::size_t>(2 * kJoinGrain));
            for (int i = q * kJoinGrain; i < std::min(n, (q + 1) * kJoinGrain); ++i) {
                const Pnt e = ends[i];
                cand.clear();
                startGrid.overlapping(Grown({e.x, e.x, e.y, e.y}, gap), cand);
                for (int j : cand) {
                    // A piece is never its own follower, even when it ends where it starts.
                    if (j == i || !BoxesOverlap(boxes[i], boxes[j]))
                        continue;
                    // The grid query is a square of side 2 x gap, so its corners reach farther
                    // than the gap; the distance test decides for tagged pieces, and PntsDiffer
                    // for the others.
                    if (tagged ? PntDist(starts[j], e) <= kChainGap : PntsDiffer(starts[j], e) == 0)
                        f.to.push_back(j);
                }
                f.at.push_back(static_cast<int>(f.to.size()));
            }
        }
    });
    std::vector<char> used(n, 0);
    std::vector<int> chainKinds, chainTags;
    std::vector<ContElem> chainElems;
    int scanFrom = 0;
    for (;;) {
        int first = -1;
        for (int i = scanFrom; i < n; ++i) {
            if (used[i])
                continue;
            // A tagged piece whose ends nearly meet cannot start a chain, but it is not marked
            // used, so it can still be taken as a follower in the middle of one.
            if (tagged && PntDist(starts[i], ends[i]) < kDegenerate)
                continue;
            first = i;
            break;
        }
        if (first < 0)
            break;
        // Pieces before `first` are used or too short to start a chain, and stay so.
        scanFrom = first + 1;
        used[first] = 1;
        chainKinds.assign(1, kinds[first]);
        chainElems.assign(1, elems[first]);
        chainTags.assign(1, tags ? tags[first] : 0);
        // chainStart and firstEnd keep the first piece's original ends; the closing tests below
        // measure against them.
        Pnt chainStart = starts[first];
        Pnt firstEnd = ends[first];
        int current = first;
        bool closed = false;
        for (;;) {
            // The first follower not used yet.
            const FollowerLists& f = followers[static_cast<std::size_t>(current / kJoinGrain)];
            // Must match the stretches used when the lists were filled: with a grain of 256, piece
            // 300 is entry 44 of list 1.
            const int k = current % kJoinGrain;
            int next = -1;
            for (int a = f.at[static_cast<std::size_t>(k)]; a < f.at[static_cast<std::size_t>(k) + 1]; ++a)
                if (const int j = f.to[static_cast<std::size_t>(a)]; !used[j]) {
                    next = j;
                    break;
                }
            if (next < 0)
                break;
            used[next] = 1;
            chainKinds.push_back(kinds[next]);
            chainElems.push_back(elems[next]);
            chainTags.push_back(tags ? tags[next] : 0);
            current = next;
            Pnt e = ends[next];
            // Only a piece just appended is tested for closing, so a loop in `out` has at least
            // two pieces.
            if (tagged ? PntDist(e, chainStart) <= kChainGap : PntsDiffer(e, chainStart) == 0) {
                closed = true;
                break;
            }
            if (!tagged)
                continue;
            // The chain came back onto the first piece beyond its start, so the part of that piece
            // before the meeting point is cut off. With a first piece from (0,0) to (10,0) and a
            // chain end at (3,0), the first piece becomes (3,0) to (10,0).
            if (StrictlyInsideChord(chainStart, firstEnd, e)) {
                MoveElemStart(chainKinds[0], chainElems[0], e);
                closed = true;
                break;
            }
            // The opposite case: the last piece ran past the chain's start, and its surplus end is
            // cut back. A last piece from (0,-5) to (0,2) with the chain starting at (0,0) is
            // shortened to end at (0,0).
            if (StrictlyInsideChord(starts[next], e, chainStart)) {
                MoveElemEnd(chainKinds.back(), chainElems.back(), chainStart);
                closed = true;
                break;
            }
        }
        // The open chain's pieces remain used, so they are not tried again from another start.
        if (!closed)
            continue;
        out.appendLoop(static_cast<int>(chainKinds.size()), chainKinds.data(), chainElems.data(), chainTags.data());
    }
    return 0;
}

} // namespace

bool StretchMiddle(const CrossRec* records, int k, int i, double L, double& middle)
{
    // The modulo pairs the last crossing with the first. With a single crossing both lengths are
    // the same, and the result is false.
    double a = records[i].length, b = records[(i + 1) % k].length;
    // A length of L and a length of 0 are the same place on a closed contour, so L is folded to 0
    // before the comparison; otherwise crossings at 0 and L would look like a stretch as long as
    // the whole contour.
    if (std::fabs(a - L) < kSameLengthTol)
        a = 0.0;
    if (std::fabs(b - L) < kSameLengthTol)
        b = 0.0;
    if (std::fabs(b - a) < kSameLengthTol)
        return false;
    // When b is not ahead of a the stretch runs through the contour's start, so L is added before
    // halving. For L = 100, a = 80 and b = 10 the middle is 95; for a = 95 and b = 25 it is 110,
    // which is brought back to 10 below.
    double m = a < b ? (a + b) / 2.0 : (a + b + L) / 2.0;
    if (m < 0.0)
        m += L;
    if (m > L)
        m -= L;
    if (m < kTol)
        m = 0.0;
    middle = m;
    return true;
}

int CrossContsWithTree(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
                       const RangeTree& treeB, std::vector<CrossRec>& records, std::vector<ContPos>& positions,
                       const std::vector<double>* prefixA)
{
    return CrossContsImpl(L, nA, kA, eA, nB, kB, eB, records, positions, /*allPairs=*/false, &treeB, prefixA);
}

int CrossConts(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
               std::vector<CrossRec>& records, std::vector<ContPos>& positions)
{
    return CrossContsImpl(L, nA, kA, eA, nB, kB, eB, records, positions);
}

int CrossContsAllPairs(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
                       std::vector<CrossRec>& records, std::vector<ContPos>& positions)
{
    return CrossContsImpl(L, nA, kA, eA, nB, kB, eB, records, positions, /*allPairs=*/true);
}

int CrossConts2(double L, int nA, const int* kA, const ContElem* eA, int nB, const int* kB, const ContElem* eB,
                std::vector<CrossRec>& records, std::vector<ContPos>& positions)
{
    // The second overlap routine finds the same points as the first.
    return CrossContsImpl(L, nA, kA, eA, nB, kB, eB, records, positions);
}

int GetOverlapPnts(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2], double lengths[2][2],
                   int codes[2][2])
{
    // A line and an arc cannot share a stretch.
    if (ka != kb)
        return 0;
    Pnt as, ae, bs, be;
    GetElemEndPnts(ka, a, as, ae);
    GetElemEndPnts(kb, b, bs, be);
    double la = GetElemLength(ka, a), lb = GetElemLength(kb, b);
    int count = 0;
    auto add = [&](Pnt p, double sa, double sb, int ca, int cb) {
        pts[count] = p;
        lengths[count][0] = sa;
        lengths[count][1] = sb;
        codes[count][0] = ca;
        codes[count][1] = cb;
        ++count;
    };
    // b's ends are looked for on a first, and a's ends on b only while fewer than two points are
    // found, which keeps the output within its two slots. For a from (0,0) to (10,0) and b from
    // (4,0) to (14,0) this gives (4,0) with lengths 4 and 0 and codes 0 and 1, then (10,0) with
    // lengths 10 and 6 and codes 2 and 0.
    double s = 0.0, len = 0.0;
    if (PntOnElem(ka, a, bs, s, len))
        add(bs, s, 0.0, CodeOf(s, len), 1);
    if (PntOnElem(ka, a, be, s, len))
        add(be, s, lb, CodeOf(s, len), 2);
    if (count < 2 && PntOnElem(kb, b, as, s, len))
        add(as, 0.0, s, 1, CodeOf(s, len));
    if (count < 2 && PntOnElem(kb, b, ae, s, len))
        add(ae, la, s, 2, CodeOf(s, len));
    return count;
}

int GetOverlapPnts2(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2], double lengths[2][2],
                    int codes[2][2])
{
    return GetOverlapPnts(ka, a, kb, b, pts, lengths, codes);
}

int CopyContPieceTagged(ContPos startPos, Pnt start, ContPos endPos, Pnt end, int n, const int* kinds,
                        const ContElem* elems, std::vector<int>& outKinds, std::vector<ContElem>& outElems)
{
    return CopySubCont(startPos, start, endPos, end, n, kinds, elems, outKinds, outElems, /*tagged=*/true);
}

int RegisterSharedPiece(Pnt start, Pnt end, SharedPieceRegister& reg)
{
    // Direction counts: the same stretch run the other way is registered as a piece of its own. On
    // a match the register is left unchanged.
    for (std::size_t i = 0; i < reg.starts.size(); ++i)
        if (PntDist(reg.starts[i], start) < kTol && PntDist(reg.ends[i], end) < kTol)
            return -10;
    reg.starts.push_back(start);
    reg.ends.push_back(end);
    return 0;
}

int ChainTaggedPieces(int n, const int* kinds, const ContElem* elems, const int* tags, MultiLoop& out)
{
    return Chain(n, kinds, elems, tags, /*tagged=*/true, out);
}

int ChainPieces(int n, const int* kinds, const ContElem* elems, MultiLoop& out)
{
    return Chain(n, kinds, elems, nullptr, /*tagged=*/false, out);
}

int ElemsOverlap(int ka, const ContElem& a, int kb, const ContElem& b)
{
    if (ka != kb || !IsLine(ka))
        return 0;
    Pnt ua, ub;
    double la, lb;
    if (GetUnitVector(a.p0(), a.p1(), ua, la) != 0 || GetUnitVector(b.p0(), b.p1(), ub, lb) != 0)
        return 0;
    // Comparing the unit vectors also turns away lines running in opposite directions, whose unit
    // vectors lie 2 apart.
    if (PntDist(ua, ub) > kDegenerate)
        return 0;
    auto onSeg = [](Pnt p, Pnt s, Pnt u, double len) {
        Pnt d = p - s;
        double along = Dot(d, u);
        return along >= -kTol && along <= len + kTol && std::fabs(Cross(u, d)) < kDegenerate;
    };
    int hits = 0;
    for (Pnt p : {b.p0(), b.p1(), 0.5 * (b.p0() + b.p1())})
        hits += onSeg(p, a.p0(), ua, la);
    for (Pnt p : {a.p0(), a.p1(), 0.5 * (a.p0() + a.p1())})
        hits += onSeg(p, b.p0(), ub, lb);
    return hits >= 3 ? 1 : 0;
}

// a must come directly before b in the path. It is rewritten only when the join succeeds, so after
// a result of 1 the caller can go on using it.
int JoinElems(double tolerance, int ka, ContElem& a, int kb, const ContElem& b)
{
    if (ka != kb)
        return 1;
    if (IsLine(ka)) {
        Pnt u;
        double len;
        if (GetUnitVector(a.p0(), a.p1(), u, len) != 0)
            return 1;
        if (PntsDiffer(a.p1(), b.p0()) != 0)
            return 1;
        Pnt d = b.p1() - a.p0();
        // The joined line would end at b's end, which must lie ahead of a's start, not behind it,
        // and within the tolerance of a's direction. For a from (0,0) to (10,0) and b ending at
        // (20,0.001) the offset is 0.001, which passes at 0.002.
        if (Dot(d, u) < 0.0 || std::fabs(Cross(u, d)) > tolerance)
            return 1;
        a = ContElem::Line(a.p0(), b.p1(), a.v[2], 0.0);
        return 0;
    }
    bool cwA = a.r() < 0.0, cwB = b.r() < 0.0;
    if (cwA != cwB || std::fabs(std::fabs(a.r()) - std::fabs(b.r())) > tolerance)
        return 1;
    if (PntsDiffer(a.centre(), b.centre()) != 0)
        return 1;
    double R = std::fabs(a.r());
    Pnt pa, pb;
    // A clockwise arc is run from a1 down to a0, so a's end is at its a0 and b's start at its a1.
    // Points are compared instead of angles, so the kTol-style joint test works in mm at any
    // radius.
    GetCirclePnt(cwA ? a.a0() : a.a1(), a.centre(), R, pa);
    GetCirclePnt(cwA ? b.a1() : b.a0(), a.centre(), R, pb);
    if (PntsDiffer(pa, pb) != 0)
        return 1;
    // Radii may differ by up to the tolerance, so the joined arc takes their mean: 10.000 and
    // 10.001 give 10.0005. The sign, and with it the direction, comes from a.
    double r = 0.5 * (std::fabs(a.r()) + std::fabs(b.r()));
    Pnt c = 0.5 * (a.centre() + b.centre());
    // The outer angles are kept. Counter-clockwise 0 to 1 followed by 1 to 2 gives 0 to 2;
    // clockwise 1 to 2 followed by 0 to 1 gives the same range, with the start still at a1.
    double a0 = cwA ? b.a0() : a.a0();
    double a1 = cwA ? a.a1() : b.a1();
    a = ContElem::Arc(c, cwA ? -r : r, a0, a1, a.v[2]);
    return 0;
}

int JoinTagRuns(int tag, int& n, int* kinds, ContElem* elems, int* tags)
{
    // mm: two runs of the tag join into one element where the second lies off the first's line
    // or arc by no more than this: the tightest bound a path keeps, so the joined element
    // stands for both within what a bound can see.
    constexpr double kJoinTol = 0.002;
    // `out` never passes i, so writing back into the same arrays does not overwrite elements still
    // to be read. Elements with other tags are copied through unjoined.
    int out = 0;
    for (int i = 0; i < n;) {
        int k = kinds[i];
        ContElem cur = elems[i];
        int t = tags[i];
        int j = i + 1;
        if (t == tag)
            while (j < n && tags[j] == tag && JoinElems(kJoinTol, k, cur, kinds[j], elems[j]) == 0)
                ++j;
        kinds[out] = k;
        elems[out] = cur;
        tags[out] = t;
        ++out;
        i = j;
    }
    n = out;
    // On a closed loop a run of the tag can span the array's end. The joined element goes to slot
    // 0, so the loop then begins at the old last element's start, and the freed last slot is
    // dropped from n.
    if (n > 1 && tags[n - 1] == tag && tags[0] == tag) {
        ContElem last = elems[n - 1];
        if (JoinElems(kJoinTol, kinds[n - 1], last, kinds[0], elems[0]) == 0) {
            elems[0] = last;
            kinds[0] = kinds[n - 1];
            --n;
        }
    }
    return 0;
}

int RotateContToOpenStart(int n, int* kinds, ContElem* elems, int* tags)
{
    if (n <= 0)
        return -10;
    for (int i = 0; i < n; ++i) {
        int next = (i + 1) % n;
        // Tags {0, 0, 1, 1, 0} change from 1 to 0 between positions 3 and 4, so the loop is
        // rotated to {0, 0, 0, 1, 1}. The three arrays must turn by the same amount. Without such
        // a change the loop stays as it is, and the result is still 0.
        if (tags[i] == 1 && tags[next] == 0) {
            std::rotate(kinds, kinds + next, kinds + n);
            std::rotate(elems, elems + next, elems + n);
            std::rotate(tags, tags + next, tags + n);
            return 0;
        }
    }
    return 0;
}

int ContsCoincide(int nX, const int* kX, const ContElem* eX, int nY, const int* kY, const ContElem* eY)
{
    if (nX <= 0 || nY <= 0)
        return -10;
    // Testing the far end of each element covers the joints of a closed contour once each. Both
    // directions are needed at the end, since a contour's ends can lie on a larger one that also
    // runs elsewhere.
    auto within = [](int n, const int* k, const ContElem* e, int m, const int* km, const ContElem* em) {
        for (int i = 0; i < n; ++i) {
            Pnt s, t, near;
            GetElemEndPnts(k[i], e[i], s, t);
            int code = 0, index = 0;
            double dist = 0.0;
            if (GetNearestContPnt(t, m, km, em, code, index, near, dist) != 1 && dist > kDegenerate)
                return false;
        }
        return true;
    };
    return within(nX, kX, eX, nY, kY, eY) && within(nY, kY, eY, nX, kX, eX) ? 1 : 0;
}

} // namespace contour
