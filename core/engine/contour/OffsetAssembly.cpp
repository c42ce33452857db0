// Assembly of the offset pieces into loops and the offset's result (see the header).
#include "core/engine/contour/OffsetAssembly.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/OffsetCleanup.h"
#include "core/engine/contour/RangeTree.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace contour {

namespace {

/// mm^2: two elements whose direction vectors (of their lengths) cross by less than this are
/// parallel: no joint point between them.
constexpr double kParallelCrossMm2 = 1e-12;

Box PntBox(Pnt p)
{
    return {p.x, p.x, p.y, p.y};
}

// Points binned into square cells, sorted by cell: "which points lie within a small box" costs
// a binary search where a box tree over a long wavy contour visits many overlapping nodes.
class PointBins {
public:
    explicit PointBins(const std::vector<Pnt>& pts) : pts_(pts)
    {
        keyed_.reserve(pts.size());
        for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
            Cell c;
            if (!CellOf(pts[i].x, pts[i].y, c)) {
                keyed_.clear();
                ok_ = false;
                return;
            }
            keyed_.push_back({c, i});
        }
        std::sort(keyed_.begin(), keyed_.end());
    }

    /// Appends (in no particular order) the points that lie in `q`, as the box tree over the
    /// points would; false when the bins can't answer (non-finite or far-reaching input).
    bool near(const Box& q, std::vector<int>& out) const
    {
        Cell lo, hi;
        if (!ok_ || !CellOf(q.xmin, q.ymin, lo) || !CellOf(q.xmax, q.ymax, hi))
            return false;
        if (hi.first - lo.first > 1 || hi.second - lo.second > 1)
            return false;
        for (long long x = lo.first; x <= hi.first; ++x)
            for (long long y = lo.second; y <= hi.second; ++y) {
                auto it = std::lower_bound(keyed_.begin(), keyed_.end(), Entry{{x, y}, -1});
                for (; it != keyed_.end() && it->first == Cell{x, y}; ++it) {
                    Pnt p = pts_[it->second];
                    if (q.xmin <= p.x && p.x <= q.xmax && q.ymin <= p.y && p.y <= q.ymax)
                        out.push_back(it->second);
                }
            }
        return true;
    }

private:
    using Cell = std::pair<long long, long long>;
    using Entry = std::pair<Cell, int>;
    /// mm: the side of the grid's square cells, the 0.001 mm a machine resolves. The ends looked
    /// up are matched within far less, so a query's small box reads one cell or a few, and
    /// distinct ends seldom share one.
    static constexpr double kCell = 1e-3;

    static bool CellOf(double x, double y, Cell& c)
    {
        double fx = std::floor(x / kCell), fy = std::floor(y / kCell);
        if (!(std::fabs(fx) < 1e15 && std::fabs(fy) < 1e15))
            return false;
        c = {static_cast<long long>(fx), static_cast<long long>(fy)};
        return true;
    }

    const std::vector<Pnt>& pts_;
    std::vector<Entry> keyed_;
    bool ok_ = true;
};

// Start and end points of the pieces with a grid over each, for "which piece starts (ends)
// here" questions.
struct PieceEnds {
    std::vector<Pnt> starts, ends;
    RangeTree startGrid, endGrid; // over the pieces' start and end points

    explicit PieceEnds(const OffsetPieces& pieces)
    {
        int n = pieces.size();
        starts.resize(n);
        ends.resize(n);
        std::vector<Box> sb(n), eb(n);
        for (int i = 0; i < n; ++i) {
            GetElemEndPnts(pieces.kinds[i], pieces.elems[i], starts[i], ends[i]);
            sb[i] = PntBox(starts[i]);
            eb[i] = PntBox(ends[i]);
        }
        startGrid.build(sb);
        endGrid.build(eb);
    }
};

} // namespace

int PruneDanglingPieces(int firstExempt, int lastExempt, const OffsetPieces& pieces, std::vector<int>& states)
{
    const int n = pieces.size();
    if (n <= 2)
        return 0;
    PieceEnds ends(pieces);
    // The answers below don't depend on the order of the candidates, so the bins may stand in
    // for the trees.
    const PointBins startBins(ends.starts), endBins(ends.ends);
    auto startsNear = [&](const Box& q, std::vector<int>& out) {
        if (!startBins.near(q, out))
            ends.startGrid.overlapping(q, out);
    };
    auto endsNear = [&](const Box& q, std::vector<int>& out) {
        if (!endBins.near(q, out))
            ends.endGrid.overlapping(q, out);
    };
    std::vector<int> cand;
    auto grown = [&](int j) { return Grown(pieces.boxes[j], kTol); };
    auto hasLink = [&](int j, bool successor) {
        Pnt at = successor ? ends.ends[j] : ends.starts[j];
        const std::vector<Pnt>& other = successor ? ends.starts : ends.ends;
        cand.clear();
        if (successor)
            startsNear(Grown(PntBox(at), kTol), cand);
        else
            endsNear(Grown(PntBox(at), kTol), cand);
        for (int k : cand)
            if (k != j && states[k] != kPieceUsed && PntDist(other[k], at) < kTol && BoxesOverlap(grown(j), grown(k)))
                return true;
        return false;
    };
    // The pieces left are the largest set in which each has a successor and a predecessor, so
    // a work list of the neighbours of each removed piece reaches the same result as repeated
    // full passes.
    std::deque<int> work;
    std::vector<char> queued(n, 1);
    for (int j = 0; j < n; ++j)
        work.push_back(j);
    while (!work.empty()) {
        int j = work.front();
        work.pop_front();
        queued[j] = 0;
        if (states[j] == kPieceUsed || j == firstExempt || j == lastExempt)
            continue;
        if (hasLink(j, true) && hasLink(j, false))
            continue;
        states[j] = kPieceUsed;
        // Pieces that started at j's end or ended at j's start may have lost their link.
        std::vector<int> more;
        startsNear(Grown(PntBox(ends.ends[j]), kTol), more);
        endsNear(Grown(PntBox(ends.starts[j]), kTol), more);
        for (int k : more)
            if (!queued[k] && states[k] != kPieceUsed) {
                queued[k] = 1;
                work.push_back(k);
            }
    }
    return 0;
}

int BacktrackLoop(const OffsetPieces& pieces, std::vector<int>& states, Contour& loop, Pnt& end)
{
    if (loop.size() == 0 || pieces.size() == 0)
        return -10;
    constexpr int kMaxSteps = 12;
    for (int step = 0; step < kMaxSteps; ++step) {
        Pnt s, E;
        int last = loop.size() - 1;
        GetElemEndPnts(loop.kinds[last], loop.elems[last], s, E);
        int j = -1;
        for (int i = 0; i < last; ++i) {
            Pnt a, b;
            GetElemEndPnts(loop.kinds[i], loop.elems[i], a, b);
            if (PntDist(b, E) < kTol) {
                j = i;
                break;
            }
        }
        if (j < 0)
            return -20;
        ContElem back = loop.elems[j];
        ReverseElem(loop.kinds[j], back);
        loop.push(loop.kinds[j], back);
        Pnt js, je;
        GetElemEndPnts(loop.kinds[j], loop.elems[j], js, je);
        for (int k = 0; k < pieces.size(); ++k) {
            if (states[k] == kPieceUsed)
                continue;
            Pnt ps, pe;
            GetElemEndPnts(pieces.kinds[k], pieces.elems[k], ps, pe);
            if (PntDist(ps, js) < kTol) {
                states[k] = kPieceUsed;
                end = pe;
                return k;
            }
        }
    }
    return -30;
}

int MakeArcThrough3Pnts(Pnt p1, Pnt p2, Pnt p3, ContElem& out)
{
    if (PntDist(p1, p2) < kTol || PntDist(p2, p3) < kTol || PntDist(p1, p3) < kTol)
        return 2;
    Pnt u;
    double l;
    GetUnitVector(p1, p2, u, l);
    double e = Cross(u, p3 - p1);
    if (std::fabs(e) < kTol)
        return 1;
    auto bisector = [](Pnt a, Pnt b) {
        Pnt d;
        double len;
        GetUnitVector(a, b, d, len);
        Pnt m = 0.5 * (a + b);
        return RayLine{m.x, m.y, -d.y, d.x, 10.0};
    };
    Pnt c;
    if (CrossRayLines(bisector(p1, p2), bisector(p2, p3), c) != 0)
        return -10;
    double d1 = PntDist(c, p1), d2 = PntDist(c, p2), d3 = PntDist(c, p3);
    if (d1 < kTol)
        return -20;
    if (d2 < kTol)
        return -30;
    if (d3 < kTol)
        return -40;
    double t = (d1 + d2 + d3) / 3.0;
    if (std::fabs(d1 - t) > kTol || std::fabs(d2 - t) > kTol || std::fabs(d3 - t) > kTol)
        return -50;
    if (e >= 0.0)
        out = ContElem::Arc(c, t, GetPntAngle(c, p1), GetPntAngle(c, p3));
    else
        out = ContElem::Arc(c, -t, GetPntAngle(c, p3), GetPntAngle(c, p1));
    return 0;
}

int CrossRayLines(const RayLine& a, const RayLine& b, Pnt& out)
{
    if (a.length < kTol || b.length < kTol)
        return -10;
    Pnt p{a.x, a.y}, q{b.x, b.y};
    Pnt da{a.ux * a.length, a.uy * a.length}, db{b.ux * b.length, b.uy * b.length};
    double den = Cross(da, db);
    if (std::fabs(den) < kParallelCrossMm2)
        return -20;
    double s = Cross(q - p, db) / den;
    out = p + s * da;
    return 0;
}

int TidyLoopElems(double tolerance, int open, Contour& c)
{
    if (c.size() <= 0)
        return -10;
    Contour kept;
    for (int i = 0; i < c.size(); ++i)
        if (GetElemLength(c.kinds[i], c.elems[i]) >= tolerance)
            kept.push(c.kinds[i], c.elems[i]);
    if (kept.size() == 0)
        return -20;
    if (open == 0 && kept.size() == 1) {
        if (IsLine(kept.kinds[0]))
            return -30;
        ContElem& e = kept.elems[0];
        e.v[4] = 0.0;
        e.v[5] = kTwoPi;
        kept.kinds[0] = kKindCircle;
        c = std::move(kept);
        return 0;
    }
    const int m = kept.size();
    std::vector<Pnt> starts(m), ends(m);
    for (int i = 0; i < m; ++i)
        GetElemEndPnts(kept.kinds[i], kept.elems[i], starts[i], ends[i]);
    Pnt S = starts[0], E = ends[m - 1];
    if (open == 0 && PntDist(S, E) >= kTol)
        S = E;
    c.clear();
    for (int i = 0; i < m; ++i) {
        Pnt P = i == 0 ? (open ? S : E) : ends[i - 1];
        Pnt N = i == m - 1 ? (open ? E : S) : starts[i + 1];
        if (PntDist(starts[i], P) < kTol && PntDist(ends[i], N) < kTol) {
            c.push(kept.kinds[i], kept.elems[i]);
            continue;
        }
        if (IsLine(kept.kinds[i])) {
            c.push(kKindLine, ContElem::Line(P, N));
            continue;
        }
        Pnt mid;
        GetElemMidPnt(kept.kinds[i], kept.elems[i], mid);
        ContElem arc;
        // Collinear or coincident points: the element becomes the straight line between them.
        if (MakeArcThrough3Pnts(P, mid, N, arc) == 0)
            c.push(kKindArc, arc);
        else
            c.push(kKindLine, ContElem::Line(P, N));
    }
    return 0;
}

int AssembleOffsetLoops(int side, int direction, const OffsetPieces& pieces, std::vector<int>& states,
                        OffsetResult& loops)
{
    const int n = pieces.size();
    if (n <= 0 || (side != 0 && side != 1) || direction < -1 || direction > 1)
        return -10;
    PieceEnds ends(pieces);
    const PointBins startBins(ends.starts); // the candidates are sorted below
    const bool inward = (direction == 0 && side == 0) || (direction == 1 && side == 1);
    // mm: the growth of the pieces' boxes for the overlap test that picks the next candidates:
    // ten thousand times the ends' matching (kTol), so no piece whose end matches is passed
    // over, and small against a piece, so few others are read.
    constexpr double kBoxGrowth = 0.01;
    std::vector<int> cand;
    int scanFrom = 0;
    for (;;) {
        int first = -1;
        for (int i = scanFrom; i < n; ++i)
            if (states[i] != kPieceUsed) {
                first = i;
                break;
            }
        if (first < 0)
            break;
        scanFrom = first;
        Contour loop;
        loop.push(pieces.kinds[first], pieces.elems[first]);
        const Pnt loopStart = ends.starts[first];
        Pnt curEnd = ends.ends[first];
        Box curBox = Grown(pieces.boxes[first], kBoxGrowth);
        int current = first;
        int openFlag = 0;
        bool closed =
            PntDist(curEnd, loopStart) < kTol && GetElemLength(pieces.kinds[first], pieces.elems[first]) > kTol;
        if (closed)
            states[first] = kPieceUsed;
        while (!closed) {
            cand.clear();
            const Box near = Grown(PntBox(curEnd), kTol);
            if (!startBins.near(near, cand))
                ends.startGrid.overlapping(near, cand);
            std::sort(cand.begin(), cand.end());
            int taken = -1, lowest = -1;
            for (auto it = cand.rbegin(); it != cand.rend(); ++it) {
                int j = *it;
                if (states[j] == kPieceUsed || j == current)
                    continue;
                if (!(PntDist(ends.starts[j], curEnd) < kTol))
                    continue;
                if (!BoxesOverlap(Grown(pieces.boxes[j], kBoxGrowth), curBox))
                    continue;
                lowest = j;
                if (taken < 0 && PntDist(ends.ends[j], loopStart) <= kTol)
                    taken = j;
            }
            int next = taken >= 0 ? taken : lowest;
            Pnt nextEnd;
            if (next >= 0) {
                states[next] = kPieceUsed;
                nextEnd = ends.ends[next];
            } else {
                next = BacktrackLoop(pieces, states, loop, nextEnd);
                if (next == first) {
                    closed = true;
                    break;
                }
                if (next < 0) {
                    states[first] = kPieceUsed;
                    if (direction != -1)
                        break; // a closed input: the loop is abandoned
                    openFlag = 1;
                    closed = true; // an open input: the loop ends as an open chain
                    break;
                }
            }
            loop.push(pieces.kinds[next], pieces.elems[next]);
            if (PntDist(nextEnd, loopStart) < kTol) {
                states[first] = kPieceUsed;
                closed = true;
                break;
            }
            current = next;
            curEnd = nextEnd;
            curBox = Grown(pieces.boxes[next], kBoxGrowth);
        }
        if (!closed)
            continue;
        int m = loop.size();
        if (inward && m > 2) {
            int dir = GetContDirection(m, loop.kinds.data(), loop.elems.data());
            if ((dir == 0 || dir == 1) && dir != direction)
                continue;
        }
        if (GetContLength(m, loop.kinds.data(), loop.elems.data()) < kCleanTol)
            continue;
        if (m > 2) {
            (void)TidyLoopElems(kCleanTol, openFlag, loop);
            (void)MergeContElems(kCleanTol, openFlag, loop);
        }
        loops.info.push_back({openFlag, loop.size()});
        loops.kinds.insert(loops.kinds.end(), loop.kinds.begin(), loop.kinds.end());
        loops.elems.insert(loops.elems.end(), loop.elems.begin(), loop.elems.end());
    }
    return 0;
}

int SelectOffsetResult(const OffsetResult& loops, OffsetResult& out)
{
    if (loops.contourCount() == 0)
        return -10;
    int at = 0, bestOpen = -1, bestAt = 0;
    double bestLength = -kHuge;
    for (int i = 0; i < loops.contourCount(); ++i) {
        const auto& info = loops.info[i];
        if (info.count <= 0)
            return -20;
        if (info.open == 0) {
            out.info.push_back(info);
            out.kinds.insert(out.kinds.end(), loops.kinds.begin() + at, loops.kinds.begin() + at + info.count);
            out.elems.insert(out.elems.end(), loops.elems.begin() + at, loops.elems.begin() + at + info.count);
        } else {
            double len = GetContLength(info.count, loops.kinds.data() + at, loops.elems.data() + at);
            if (len > bestLength) {
                bestLength = len;
                bestOpen = i;
                bestAt = at;
            }
        }
        at += info.count;
    }
    if (bestOpen >= 0) {
        const auto& info = loops.info[bestOpen];
        out.info.push_back(info);
        out.kinds.insert(out.kinds.end(), loops.kinds.begin() + bestAt, loops.kinds.begin() + bestAt + info.count);
        out.elems.insert(out.elems.end(), loops.elems.begin() + bestAt, loops.elems.begin() + bestAt + info.count);
    }
    return 0;
}

} // namespace contour
