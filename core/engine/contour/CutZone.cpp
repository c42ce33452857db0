// Cut-zone regions per Z level (see the header).
#include "core/engine/contour/CutZone.h"

#include "core/engine/contour/ContourChain.h"
#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourIntersect.h"
#include "core/engine/contour/RangeTree.h"

#include <algorithm>

#include <cmath>
#include <numeric>

namespace contour {

namespace {

// Cuts each milling-area loop with each nesting group of contours and adds what stays free to the
// region set, as outlines with their islands. CreateCutZoneRegions groups the contours once, then
// calls CutGroupFromArea for each pair of area loop and group. That one intersects the area with
// the group's pocket, joins crossing loops in MergeContsWithIslands, groups the result again and
// tags its sides. The order of loops carries meaning: a group's first loop tells whether it is a
// pocket or islands alone, and the merge result 10 speaks of loop 0.
struct LoopRef {
    int n = 0;
    const int* kinds = nullptr;
    const ContElem* elems = nullptr;
};

// The result points into m's own vectors, so it holds only until m grows or goes away.
LoopRef Loop(const MultiLoop& m, int i)
{
    int s = m.loopStart(i);
    return {m.counts[i], m.kinds.data() + s, m.elems.data() + s};
}

// Needs a loop of at least one element, since element 0 is read unchecked.
Pnt FirstStart(const LoopRef& l)
{
    Pnt s, e;
    GetElemEndPnts(l.kinds[0], l.elems[0], s, e);
    return s;
}

// Every element is filed as a line, so from here on its six values are read as two end points.
void Flatten(const ElemList& list, MultiLoop& out)
{
    std::vector<int> kinds(list.count, kKindLine);
    out.appendLoop(list.count, kinds.data(), list.elems.data(), list.tags.data());
}

} // namespace

// Walks the contours by size of area and lets each pocket take the islands whose start point is
// not outside it. An integral above 0 marks an island, 0 or less a pocket, so a contour of no area
// opens a group too. With pockets of 100 and 25 around an island of 4, the pocket of 25 comes
// first and takes the island, and the used flag keeps it from the other.
int GroupContsByNesting(int n, const int* counts, const int* kinds, const ContElem* elems, LoopGroups& out)
{
    out = LoopGroups{};
    if (n <= 0)
        return -10;
    std::vector<int> starts(n, 0);
    // Running sum of the counts: loops of 4, 3 and 5 elements start at 0, 4 and 7.
    for (int i = 1; i < n; ++i)
        starts[i] = starts[i - 1] + counts[i - 1];
    std::vector<double> g(n);
    std::vector<long long> order(n);
    for (int i = 0; i < n; ++i) {
        g[i] = GetContAreaIntegral(counts[i], kinds + starts[i], elems + starts[i]);
        order[i] = i;
    }
    // The sort gets a copy of the areas, because g is still looked up by contour number below.
    std::vector<double> sorted(g);
    SortByAbsValue(n, order.data(), sorted.data());
    auto loopOf = [&](long long i) { return LoopRef{counts[i], kinds + starts[i], elems + starts[i]}; };
    auto add = [&](long long i) {
        LoopRef l = loopOf(i);
        out.loops.appendLoop(l.n, l.kinds, l.elems, nullptr);
    };
    std::vector<char> used(n, 0);
    for (int a = 0; a < n; ++a) {
        long long c = order[a];
        if (g[c] > 0.0)
            continue;
        add(c);
        int size = 1;
        LoopRef lc = loopOf(c);
        for (int b = 0; b < n; ++b) {
            long long k = order[b];
            // An island of larger area cannot lie inside this pocket, so it is passed over before
            // the costlier point test.
            if (k == c || g[k] <= 0.0 || used[k] || std::fabs(g[k]) > std::fabs(g[c]))
                continue;
            if (LocatePntInCont(FirstStart(loopOf(k)), lc.n, lc.kinds, lc.elems) == 1)
                continue;
            used[k] = 1;
            add(k);
            ++size;
        }
        out.loopsPerGroup.push_back(size);
    }
    // Islands that no pocket took share one last group. Its first loop is clockwise, which is how
    // CutGroupFromArea recognises a group without a pocket.
    int rest = 0;
    for (int b = 0; b < n; ++b) {
        long long k = order[b];
        if (g[k] > 0.0 && !used[k]) {
            add(k);
            ++rest;
        }
    }
    if (rest > 0)
        out.loopsPerGroup.push_back(rest);
    return 0;
}

// Only loops that cross loop i have a say. A midpoint strictly inside a crossing island drops the
// piece at once; otherwise the piece is dropped only when it lies outside every crossing pocket.
// For an island crossing a single pocket, a piece with its midpoint in the pocket gives 0 and
// stays, and one outside it gives 1.
int KeepMergePiece(int i, Pnt m, const MultiLoop& loops, const std::vector<int>& clockwise,
                   const std::vector<char>& crossesI)
{
    const int n = loops.loopCount();
    for (int j = 0; j < n; ++j) {
        if (j == i || !crossesI[j] || clockwise[j] != 1)
            continue;
        LoopRef l = Loop(loops, j);
        if (LocatePntInCont(m, l.n, l.kinds, l.elems) == 0)
            return 1;
    }
    int counted = 0;
    for (int j = 0; j < n; ++j) {
        if (j == i || !crossesI[j] || clockwise[j] != 0)
            continue;
        LoopRef l = Loop(loops, j);
        if (LocatePntInCont(m, l.n, l.kinds, l.elems) != 1)
            return 0;
        // For a piece of a pocket, lying outside pocket j does not settle it: when a crossing
        // island holds or touches j's start point, the piece is kept.
        if (clockwise[i] == 0) {
            Pnt s = FirstStart(l);
            for (int k = 0; k < n; ++k) {
                if (k == i || k == j || !crossesI[k] || clockwise[k] != 1)
                    continue;
                LoopRef lk = Loop(loops, k);
                if (LocatePntInCont(s, lk.n, lk.kinds, lk.elems) != 1)
                    return 0;
            }
        }
        ++counted;
    }
    // With no crossing pocket nothing was counted, and the piece stays.
    return counted > 0 ? 1 : 0;
}

// Splits every loop at its crossings with the others, keeps or drops each stretch by its midpoint,
// and chains the kept stretches into new loops. The output is emptied first and filled only at the
// end, so it holds no loops after a negative result.
int MergeContsWithIslands(int n, const int* counts, const int* kinds, const ContElem* elems, MultiLoop& out)
{
    out.clear();
    if (n <= 0)
        return -10;
    MultiLoop loops;
    int total = 0;
    for (int i = 0, at = 0; i < n; at += counts[i], ++i) {
        loops.appendLoop(counts[i], kinds + at, elems + at, nullptr);
        total += counts[i];
    }
    if (total <= 0)
        return -20;
    if (n == 1) {
        out = loops;
        return 10;
    }
    std::vector<int> clockwise(n);
    for (int i = 0; i < n; ++i) {
        LoopRef l = Loop(loops, i);
        clockwise[i] = IsContClockwise(l.n, l.kinds, l.elems);
    }
    // Bounds the crossings gathered for one loop at ten per element of all loops together: 50
    // elements allow 500.
    const std::size_t capacity = 10 * static_cast<std::size_t>(total);
    int result = 0;
    std::vector<int> pieceKinds;
    std::vector<ContElem> pieceElems;
    std::vector<int> whole;
    std::vector<CrossRec> recs;
    std::vector<ContPos> pos;
    for (int i = 0; i < n; ++i) {
        LoopRef li = Loop(loops, i);
        double L = GetContLength(li.n, li.kinds, li.elems);
        recs.clear();
        pos.clear();
        std::vector<char> crossesI(n, 0);
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            LoopRef lj = Loop(loops, j);
            if (CrossConts2(L, li.n, li.kinds, li.elems, lj.n, lj.kinds, lj.elems, recs, pos) > 0)
                crossesI[j] = 1;
            if (recs.size() > capacity)
                return -100;
        }
        int k = static_cast<int>(recs.size());
        // One crossing, such as a touch, cannot divide a closed loop into two stretches, so the
        // loop is kept whole. For loop 0 this also gives the result 10.
        if (k < 2) {
            whole.push_back(i);
            if (i == 0)
                result = 10;
            continue;
        }
        SortCrossPntsByParam(k, pos.data(), recs.data());
        for (int a = 0; a < k; ++a) {
            // The last crossing pairs with the first: three crossings give the stretches 0-1, 1-2
            // and 2-0, the last one running through the loop's start.
            int b = (a + 1) % k;
            double m = 0.0;
            if (!StretchMiddle(recs.data(), k, a, L, m))
                continue;
            Pnt mid;
            // No other loop crosses between two neighbouring crossings, so the midpoint can answer
            // for the whole stretch.
            GetContPntAtLength(m, L, li.n, li.kinds, li.elems, mid);
            if (KeepMergePiece(i, mid, loops, clockwise, crossesI) != 0)
                continue;
            if (CopySubCont(pos[a], {recs[a].x, recs[a].y}, pos[b], {recs[b].x, recs[b].y}, li.n, li.kinds, li.elems,
                            pieceKinds, pieceElems) != 0)
                return -120;
        }
    }
    // Pieces of all the loops are chained together, because a new outline changes from one loop to
    // another at each crossing. Uncrossed loops follow after the chained ones.
    ChainPieces(static_cast<int>(pieceElems.size()), pieceKinds.data(), pieceElems.data(), out);
    for (int i : whole) {
        LoopRef l = Loop(loops, i);
        out.appendLoop(l.n, l.kinds, l.elems, nullptr);
    }
    return result;
}

// A group led by a clockwise loop has no outline to bound a free region, so it is removed with all
// its loops, and the others keep their order and tags.
void DropIslandOnlyGroups(int mergeResult, LoopGroups& groups)
{
    const int g = groups.groupCount();
    std::vector<char> marked(g, 0);
    std::vector<int> firstLoop(g, 0);
    int all = 0;
    // The index of each group's first loop is the sum of the sizes before it: groups of 2, 1 and 3
    // loops start at 0, 2 and 3.
    for (int i = 0, loop = 0; i < g; loop += groups.loopsPerGroup[i], ++i) {
        firstLoop[i] = loop;
        LoopRef l = Loop(groups.loops, loop);
        marked[i] = IsContClockwise(l.n, l.kinds, l.elems) == 1;
        all += marked[i];
    }
    // When every group is led by an island, or there is none, the groups stay as they are.
    if (all == g)
        return;
    // After a merge result of 10 the groups also stay whole if the first loop starts strictly
    // inside a clockwise loop.
    if (mergeResult != 0 && groups.loops.loopCount() > 0) {
        Pnt s = FirstStart(Loop(groups.loops, 0));
        for (int k = 0; k < groups.loops.loopCount(); ++k) {
            LoopRef l = Loop(groups.loops, k);
            if (IsContClockwise(l.n, l.kinds, l.elems) == 1 && LocatePntInCont(s, l.n, l.kinds, l.elems) == 0)
                return;
        }
    }
    LoopGroups kept;
    for (int i = 0; i < g; ++i) {
        if (marked[i])
            continue;
        for (int k = 0; k < groups.loopsPerGroup[i]; ++k) {
            int loop = firstLoop[i] + k;
            int s = groups.loops.loopStart(loop);
            kept.loops.appendLoop(groups.loops.counts[loop], groups.loops.kinds.data() + s,
                                  groups.loops.elems.data() + s, groups.loops.tags.data() + s);
        }
        kept.loopsPerGroup.push_back(groups.loopsPerGroup[i]);
    }
    groups = std::move(kept);
}

int CutGroupFromArea(int n, const int* kinds, const ContElem* elems, const int* tags, const LoopGroups& group,
                     LoopGroups& regions)
{
    // The output is emptied before the group is read, so the two must be different objects.
    regions = LoopGroups{};
    if (n <= 0)
        return -10;
    const MultiLoop& g = group.loops;
    if (g.loopCount() == 0)
        return 0;
    LoopRef g0 = Loop(g, 0);
    int o = IsContClockwise(g0.n, g0.kinds, g0.elems);
    if (o < 0)
        return -20;

    MultiLoop list;
    // With a pocket in front, the free area is what the area loop and the pocket have in common.
    // The third values mark each element's source, 0 for the area and 1 for the pocket, and are
    // set on copies so the caller's elements keep theirs.
    if (o == 0) {
        const int counts[2] = {n, g0.n};
        std::vector<int> k(kinds, kinds + n);
        k.insert(k.end(), g0.kinds, g0.kinds + g0.n);
        std::vector<ContElem> e;
        for (int i = 0; i < n; ++i) {
            e.push_back(elems[i]);
            e.back().v[2] = 0.0;
        }
        for (int i = 0; i < g0.n; ++i) {
            e.push_back(g0.elems[i]);
            e.back().v[2] = 1.0;
        }
        MultiLoop cut;
        int r = IntersectContRegions(2, counts, k.data(), e.data(), cut);
        if (r < 0 || cut.loopCount() == 0)
            return -100;
        // The pocket lies wholly inside the area, so the group is the region unchanged and every
        // stretch is a wall.
        if (r == kIntersectSecondInside) {
            regions.loopsPerGroup.push_back(g.loopCount());
            regions.loops = g;
            regions.loops.tags.assign(g.elems.size(), 1);
            return 0;
        }
        list = std::move(cut);
    } else {
        // Without a pocket the area loop itself is the outline. It goes in first, so that a merge
        // result of 10 tells that it crosses no island.
        list.appendLoop(n, kinds, elems, nullptr);
        list.appendLoop(g0.n, g0.kinds, g0.elems, nullptr);
    }
    LoopRef areaLoop{n, kinds, elems};
    for (int i = 1; i < g.loopCount(); ++i) {
        LoopRef l = Loop(g, i);
        list.appendLoop(l.n, l.kinds, l.elems, nullptr);
    }

    MultiLoop merged;
    int mr = MergeContsWithIslands(list.loopCount(), list.counts.data(), list.kinds.data(), list.elems.data(), merged);
    if (mr < 0 || merged.loopCount() == 0)
        return -40;
    if (o == 1 && mr == 10) {
        // The area loop crosses no island: when one of them encloses it, the whole area is
        // material at this level and nothing of it is free.
        const Pnt s = FirstStart(areaLoop);
        // One point of the area loop is enough here, since a loop that crosses no island lies on
        // one side of each.
        for (int i = 0; i < g.loopCount(); ++i) {
            LoopRef l = Loop(g, i);
            if (LocatePntInCont(s, l.n, l.kinds, l.elems) == 0)
                return 0;
        }
    }
    // Merging can join an island to the outline or split the outline in several, so the nesting is
    // worked out afresh.
    LoopGroups groups;
    if (GroupContsByNesting(merged.loopCount(), merged.counts.data(), merged.kinds.data(), merged.elems.data(),
                            groups) != 0)
        return -50;
    DropIslandOnlyGroups(mr, groups);
    if (groups.groupCount() == 0)
        return 0;

    // Open sides: a stretch along a work-area stretch of the area loop.
    std::vector<Box> boxes(n);
    for (int i = 0; i < n; ++i)
        boxes[i] = GetElemBox(kinds[i], elems[i]);
    RangeTree tree;
    tree.build(boxes);
    std::vector<int> cand;
    MultiLoop& loops = groups.loops;
    // Every stretch starts as a wall and becomes open only where it overlaps an open stretch of
    // the area loop.
    loops.tags.assign(loops.elems.size(), 1);
    for (std::size_t i = 0; i < loops.elems.size(); ++i) {
        cand.clear();
        // The box is grown by 1e-6 so that coincident stretches still meet when rounding has set
        // them slightly apart.
        tree.overlapping(Grown(GetElemBox(loops.kinds[i], loops.elems[i]), kTol), cand);
        std::sort(cand.begin(), cand.end());
        for (int j : cand) {
            if (tags[j] != 0 || kinds[j] != loops.kinds[i])
                continue;
            if (ElemsOverlap(loops.kinds[i], loops.elems[i], kinds[j], elems[j]) == 1) {
                loops.tags[i] = 0;
                break;
            }
        }
    }
    for (int l = 0; l < loops.loopCount(); ++l) {
        int s = loops.loopStart(l);
        int m = loops.counts[l];
        // Joining works on copies, so the element offsets of the loops still to come stay valid.
        std::vector<int> k(loops.kinds.begin() + s, loops.kinds.begin() + s + m);
        std::vector<ContElem> e(loops.elems.begin() + s, loops.elems.begin() + s + m);
        std::vector<int> t(loops.tags.begin() + s, loops.tags.begin() + s + m);
        JoinTagRuns(0, m, k.data(), e.data(), t.data());
        JoinTagRuns(1, m, k.data(), e.data(), t.data());
        if (l == 0)
            RotateContToOpenStart(m, k.data(), e.data(), t.data());
        regions.loops.appendLoop(m, k.data(), e.data(), t.data());
    }
    // Each loop was appended once and in order, so the group sizes carry over.
    regions.loopsPerGroup = groups.loopsPerGroup;
    return 0;
}

// Regions are added as they are found, so those of earlier pairs remain in the set when a later
// pair fails with -40.
int CreateCutZoneRegions(const ElemListSet& area, const ElemListSet& contours, ZoneRegionSet& regions)
{
    if (area.count <= 0)
        return -10;
    MultiLoop areaLoops;
    for (int i = 0; i < area.count; ++i)
        Flatten(*area.lists[i], areaLoops);
    // A level without contours has nothing to cut: each area loop becomes a region of its own,
    // with the side tags it came with.
    if (contours.count <= 0) {
        for (int i = 0; i < areaLoops.loopCount(); ++i) {
            int s = areaLoops.loopStart(i);
            auto region = NewZoneRegion();
            (void)MakeZoneRegion(*region, 1, &areaLoops.counts[i], areaLoops.elems.data() + s,
                                 areaLoops.tags.data() + s);
            AddZoneRegion(regions, std::move(region));
        }
        return 0;
    }
    MultiLoop conts;
    for (int i = 0; i < contours.count; ++i)
        Flatten(*contours.lists[i], conts);
    LoopGroups groups;
    if (GroupContsByNesting(conts.loopCount(), conts.counts.data(), conts.kinds.data(), conts.elems.data(), groups) !=
            0 ||
        groups.groupCount() == 0)
        return -30;
    for (int a = 0; a < areaLoops.loopCount(); ++a) {
        int as = areaLoops.loopStart(a);
        // Each area loop meets each group, so 2 area loops and 3 groups make 6 cuts. The loop
        // index moves on by the group's size to stay at its first loop.
        for (int gi = 0, loop = 0; gi < groups.groupCount(); loop += groups.loopsPerGroup[gi], ++gi) {
            LoopGroups one;
            one.loopsPerGroup.push_back(groups.loopsPerGroup[gi]);
            for (int k = 0; k < groups.loopsPerGroup[gi]; ++k) {
                LoopRef l = Loop(groups.loops, loop + k);
                one.loops.appendLoop(l.n, l.kinds, l.elems, nullptr);
            }
            LoopGroups cut;
            int r = CutGroupFromArea(areaLoops.counts[a], areaLoops.kinds.data() + as, areaLoops.elems.data() + as,
                                     areaLoops.tags.data() + as, one, cut);
            // A pocket that does not meet this area loop is an ordinary case and ends only this
            // pair, while other negative results end the call.
            if (r == -100)
                continue;
            if (r < 0)
                return -40;
            // A region's loops lie one after another, so its first loop gives both the counts and
            // the element offset. Regions of 2 and 1 loops begin at loops 0 and 2.
            for (int ri = 0, rl = 0; ri < cut.groupCount(); rl += cut.loopsPerGroup[ri], ++ri) {
                int s = cut.loops.loopStart(rl);
                auto region = NewZoneRegion();
                (void)MakeZoneRegion(*region, cut.loopsPerGroup[ri], cut.loops.counts.data() + rl,
                                     cut.loops.elems.data() + s, cut.loops.tags.data() + s);
                AddZoneRegion(regions, std::move(region));
            }
        }
    }
    return 0;
}

} // namespace contour
