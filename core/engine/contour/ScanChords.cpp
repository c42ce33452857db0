// Scan-line chords of a cut zone and their end records.
#include "core/engine/contour/ScanChords.h"

#include "core/engine/contour/ContourRecords.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace contour {

namespace {

/// mm: a segment whose direction differs from the line's (either way) by less than this over
/// its length runs along the line; its ends on the line are the crossings.
constexpr double kAlongParallelMm = 2e-6;
/// mm: the cross product of the segment (its length) with the line's unit direction under
/// which they are parallel.
constexpr double kParallelCrossMm = 2e-12;

// Up to this many records the exchange sort is used. It can reorder equal parameters: {2, 2, 1}
// swaps its first and last entries, which reverses the two equal ones. The stable sort used above
// the limit keeps their order.
constexpr double kExchangeSortLimit = 2048;

// A crossing of the scan line with a contour. On the start line `elem` can be a neighbour of the
// element that was hit.
struct Crossing {
    double x = 0.0;
    double y = 0.0;
    int elem = 0;
    int contour = 0;
};

// Boundary lengths: per element the length along the concatenated contours up to its start.
struct BoundaryLengths {
    std::vector<double> elemStart;
    std::vector<double> contStart; // n + 1 entries: P_c times the total
    double total = 0.0;

    // Position along all contours joined end to end, from 0 to 1: an element starting at 10 with p
    // 2 further on gives 0.3 for a total of 40. The straight distance is the boundary length
    // because the scan accepts line elements only.
    double param(const ContSet& set, int elem, Pnt p) const
    {
        return (elemStart[elem] + PntDist(set.elems[elem].p0(), p)) / total;
    }
};

} // namespace

// Returns the number of points written, 0 to 2. `d` has to be a unit vector, as it is compared
// directly with the segment's direction.
int CrossLineWithSeg(Pnt p, Pnt d, Pnt a, Pnt b, Pnt out[2])
{
    Pnt u;
    double L = 0.0;
    if (GetUnitVector(a, b, u, L) != 0)
        return 0;
    // This is near 0 when the segment runs with the line and near 2 * L when it runs against it,
    // since opposite unit vectors differ by 2.
    double along = Norm(u - d) * L;
    if (along < kAlongParallelMm || std::fabs(along - 2.0 * L) < kAlongParallelMm) {
        int k = 0;
        if (std::fabs(Cross(d, a - p)) < kOnLineTol)
            out[k++] = a;
        if (std::fabs(Cross(d, b - p)) < kOnLineTol)
            out[k++] = b;
        if (k > 0)
            return k;
    }
    // a + t (b - a) on the line: cross(a + t ab - p, d) = 0.
    Pnt ab = b - a;
    double den = Cross(ab, d);
    if (std::fabs(den) < kParallelCrossMm)
        return 0;
    // For y = 1 and a segment from (0, 0) to (4, 2), t = -1 / -2 = 0.5 and the point is (2, 1).
    double t = Cross(p - a, d) / den;
    double pos = t * L;
    // The test is made in mm, so the tolerance at the ends does not depend on the segment's
    // length. Written as a negation, it also rejects a NaN.
    if (!(pos > -kTol && pos < L + kTol))
        return 0;
    out[0] = a + t * ab;
    return 1;
}

// 0 between the ends, 1 at a, 2 at b, -1 beyond them or for a segment without length. Only the
// projection on the segment counts, so the caller checks with GetPntSide that p is on the line.
int ClassifySegPnt(Pnt a, Pnt b, Pnt p)
{
    Pnt u;
    double L = 0.0;
    if (GetUnitVector(a, b, u, L) != 0)
        return -1;
    double s = Dot(p - a, u);
    if (std::fabs(s) < kTol)
        return 1;
    if (std::fabs(s - L) < kTol)
        return 2;
    return s > 0.0 && s < L ? 0 : -1;
}

// 0 left of a-b, 1 right of it, -1 on the line within kTol, -2 when a and b give no direction.
int GetPntSide(Pnt a, Pnt b, Pnt p)
{
    Pnt u;
    double L = 0.0;
    if (GetUnitVector(a, b, u, L) != 0)
        return -2;
    double s = Cross(u, p - a);
    if (std::fabs(s) < kTol)
        return -1;
    return s > 0.0 ? 0 : 1;
}

// Expects the chords of one line in order of x: 0 to 2 and 2 to 5 become 0 to 5, with the first
// chord's start element and the second's end element.
void MergeTouchingChords(std::vector<LineChord>& chords)
{
    std::vector<LineChord> out;
    for (const LineChord& c : chords) {
        if (!out.empty() && PntDist(out.back().b, c.a) < kDegenerate) {
            out.back().b = c.b;
            out.back().elemB = c.elemB;
        } else {
            out.push_back(c);
        }
    }
    chords.swap(out);
}

int IsPartnerNeighbour(int record, int first, int last, const std::vector<ChordEnd>& ends)
{
    if (first > last)
        return 0;
    int size = last - first + 1;
    // Neighbours wrap round the contour's range: in records 4 to 7, record 7 has next = 4 and prev
    // = 6.
    int next = first + (record - first + 1) % size;
    int prev = first + (record - first - 1 + size) % size;
    int partner = ends[record].partner;
    return partner == next || partner == prev ? 1 : 0;
}

void SortChordEndsByParam(std::vector<ChordEnd>& ends, std::vector<double>& params)
{
    const std::size_t n = ends.size();
    if (n <= kExchangeSortLimit) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (params[j] < params[i]) {
                    std::swap(params[i], params[j]);
                    std::swap(ends[i], ends[j]);
                }
        return;
    }
    // Sorting indices lets both arrays take the same permutation, so that params[r] still belongs
    // to ends[r].
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return params[a] < params[b]; });
    std::vector<ChordEnd> e(n);
    std::vector<double> p(n);
    for (std::size_t i = 0; i < n; ++i) {
        e[i] = ends[order[i]];
        p[i] = params[order[i]];
    }
    ends.swap(e);
    params.swap(p);
}

// Collects the crossings with all contours, sorts them by x and keeps each interval whose midpoint
// the contours at its two ends accept. The line through the origin gets extra care, because the
// path's start is looked for there.
int CalcLineChords(const ContSet& set, const std::vector<int>& orientations, double y, std::vector<LineChord>& out)
{
    out.clear();
    if (set.n <= 0)
        return -10;
    const bool startLine = std::fabs(y) < kTol;
    int underOrigin = -1;
    double underDist = kHuge;
    std::vector<Crossing> xs;
    xs.reserve(100);
    for (int c = 0; c < set.n; ++c) {
        const int s = set.start(c), m = set.size(c);
        for (int i = s; i < s + m; ++i) {
            const ContElem& e = set.elems[i];
            if (!IsLine(set.kinds[i]))
                return -20;
            double ylo = std::min(e.v[1], e.v[4]) - kTol, yhi = std::max(e.v[1], e.v[4]) + kTol;
            if (y < ylo || y > yhi)
                continue;
            const bool horizontal = std::fabs(e.v[1] - e.v[4]) < kTol;
            // The x product is negative when the ends lie on both sides of x = 0 and zero when one
            // lies on it.
            if (startLine && c == 0 && e.v[0] * e.v[3] < kDegenerate) {
                // Of the elements that straddle x = 0 here, the one nearest to the origin.
                double t = std::clamp(GetSegParam({0.0, 0.0}, e.p0(), e.p1()), 0.0, 1.0);
                double d = Norm(e.p0() + t * (e.p1() - e.p0()));
                if (underOrigin < 0 || d < underDist) {
                    underOrigin = i;
                    underDist = d;
                }
            }
            Pnt pts[2];
            int k = CrossLineWithSeg({0.0, y}, {1.0, 0.0}, e.p0(), e.p1(), pts);
            for (int j = 0; j < k; ++j) {
                // Repeated points are looked for only once three crossings are held, so a vertex
                // shared by two elements may be stored twice before that.
                bool dup = false;
                if (xs.size() > 2)
                    for (const Crossing& x : xs)
                        dup = dup || PntsDiffer({x.x, x.y}, pts[j]) == 0;
                if (dup)
                    continue;
                int elem = i;
                // An element lying along the start line hands its end points to the neighbours
                // that leave the line there. In a contour of 4 elements starting at 0, the end of
                // element 3 goes to element 0.
                if (startLine && c == 0 && horizontal) {
                    if (PntsDiffer(pts[j], e.p1()) == 0)
                        elem = s + (i - s + 1) % m;
                    else if (PntsDiffer(pts[j], e.p0()) == 0)
                        elem = s + (i - s - 1 + m) % m;
                }
                xs.push_back({pts[j].x, pts[j].y, elem, c});
            }
        }
    }
    // A line that touches the zone at one point still gets a pair, and so a chord of zero length
    // can come from it.
    if (startLine && xs.size() == 1)
        xs.push_back(xs[0]);
    std::stable_sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const Crossing& a = xs[i];
        const Crossing& b = xs[i + 1];
        // Two crossings at the same x bound no interval. When they are the only two they are kept,
        // which lets the doubled point above through.
        if (xs.size() >= 3 && std::fabs(b.x - a.x) < kTol)
            continue;
        Pnt mid{(a.x + b.x) / 2.0, y};
        int oa = orientations[a.contour], ob = orientations[b.contour];
        if ((oa != 0 && oa != 1) || (ob != 0 && ob != 1))
            return -400;
        int sa = set.start(a.contour), sb = set.start(b.contour);
        int la = LocatePntInCont(mid, set.size(a.contour), set.kinds + sa, set.elems + sa);
        int lb =
            a.contour == b.contour ? la : LocatePntInCont(mid, set.size(b.contour), set.kinds + sb, set.elems + sb);
        // A contour of orientation 0 refuses a midpoint at location 1, one of orientation 1
        // refuses location 0. Both ends have to accept, except that for two contours of
        // orientation 0 one is enough.
        bool chord = false;
        if (oa == 0 && ob == 0)
            chord = !(la == 1 && lb == 1);
        else if (oa == 0)
            chord = la != 1 && lb != 0;
        else if (ob == 0)
            chord = la != 0 && lb != 1;
        else
            chord = la != 0 && lb != 0;
        if (chord)
            out.push_back({{a.x, y}, {b.x, y}, a.elem, b.elem});
    }
    if (startLine) {
        bool spans = false;
        for (const LineChord& c : out)
            spans = spans || c.a.x * c.b.x < kDegenerate;
        // No chord reaches x = 0, so a zero-length chord at the origin is put first, on the
        // nearest element found above.
        if (!spans) {
            if (underOrigin < 0)
                return -500;
            out.insert(out.begin(), {{0.0, 0.0}, {0.0, 0.0}, underOrigin, underOrigin});
        }
    }
    MergeTouchingChords(out);
    return 0;
}

// Scans the zone line by line, turns each chord into two linked records ordered along the
// boundary, then finds where the origin lies among them. Coordinates are relative to the path's
// start, which has to be the origin.
int CalcScanChords(int open, const PocketParams& prm, const ContSet& set, ChordSet& out, PathStart& start)
{
    out.ends.clear();
    out.coords.clear();
    out.ranges.assign(2 * std::max(set.n, 0), 0);
    if (set.n < 1)
        return -10;
    const double p = prm.pitch;
    if (std::fabs(p) < kDegenerate)
        return -20;

    // Per contour: orientation and boundary lengths; the box of all elements.
    BoundaryLengths bl;
    std::vector<int> orient(set.n);
    bl.elemStart.resize(set.total());
    bl.contStart.resize(set.n + 1);
    Box box;
    for (int c = 0; c < set.n; ++c) {
        const int s = set.start(c), m = set.size(c);
        orient[c] = IsContClockwise(m, set.kinds + s, set.elems + s);
        bl.contStart[c] = bl.total;
        for (int i = s; i < s + m; ++i) {
            bl.elemStart[i] = bl.total;
            bl.total += GetElemLength(set.kinds[i], set.elems[i]);
            Box b = GetElemBox(set.kinds[i], set.elems[i]);
            box.xmin = std::min(box.xmin, b.xmin + kTol);
            box.xmax = std::max(box.xmax, b.xmax - kTol);
            box.ymin = std::min(box.ymin, b.ymin + kTol);
            box.ymax = std::max(box.ymax, b.ymax - kTol);
        }
    }
    bl.contStart[set.n] = bl.total;
    if (bl.total <= 0.0)
        return -10;
    const double ylo = box.ymin + kTol, yhi = box.ymax - kTol;
    // An open zone lower than one pitch is a success without records, and `start` is left as it
    // was.
    if (open && yhi - ylo < p)
        return 0;
    if (!(box.xmin <= 0.0 && 0.0 <= box.xmax && box.ymin <= 0.0 && 0.0 <= box.ymax))
        return -30;

    // The scan lines: through the origin, then up, then down.
    std::vector<LineChord> chords, line;
    auto scan = [&](double y) {
        if (CalcLineChords(set, orient, y, line) != 0)
            return false;
        chords.insert(chords.end(), line.begin(), line.end());
        return true;
    };
    if (!scan(0.0))
        return -40;
    for (int dir = 1; dir >= -1; dir -= 2) {
        const double edge = dir > 0 ? yhi : ylo;
        for (int k = 1;; ++k) {
            // Multiplying from the origin keeps rounding from adding up over many lines.
            double y = dir * k * p;
            bool last = false;
            if (std::fabs(y - edge) < kDegenerate) {
                y = edge;
                last = true;
            } else if (dir * (y - edge) > 0.0) {
                if (!open)
                    break;
                // An open zone gets one more line at its edge if the strip left over is wide
                // enough. With pitch 4, diameter 10 and a threshold of 30, an edge at 10 leaves 2,
                // or 20 %, and gets none; an edge at 11.5 leaves 3.5, or 35 %, and gets one.
                double remainder = dir * (edge - (y - dir * p)) * 100.0 / prm.toolDiameter;
                if (!(remainder > 0.0 && remainder > prm.pitchRemainderPct))
                    break;
                y = edge - dir * kDegenerate;
                last = true;
            }
            if (!scan(y))
                return dir > 0 ? -40 : -50;
            if (last)
                break;
        }
    }

    // Two records per chord, sorted along the boundary.
    std::vector<double> params;
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const LineChord& ch = chords[c];
        out.coords.insert(out.coords.end(), {ch.a.x, ch.a.y, ch.b.x, ch.b.y});
        // Until the partners are linked, both records hold the chord's first coordinate index, and
        // `contour` tells end 0 from end 1.
        out.ends.push_back({static_cast<int>(4 * c), 0, ch.elemA, -10, 0});
        params.push_back(bl.param(set, ch.elemA, ch.a));
        out.ends.push_back({static_cast<int>(4 * c), 1, ch.elemB, -10, 0});
        params.push_back(bl.param(set, ch.elemB, ch.b));
    }
    SortChordEndsByParam(out.ends, params);
    const int count = out.count();
    // Finds a record after the sort from its chord and end: chord 3, end 1 has coord 12 and sits
    // at 12 / 4 * 2 + 1 = 7.
    std::vector<int> byChord(2 * chords.size(), -1);
    for (int r = 0; r < count; ++r)
        byChord[out.ends[r].coord / 4 * 2 + out.ends[r].contour] = r;
    for (int r = 0; r < count; ++r) {
        int other = byChord[out.ends[r].coord / 4 * 2 + 1 - out.ends[r].contour];
        if (other < 0)
            return -60;
        out.ends[r].partner = other;
    }
    // Moves the second ends on to their own x. This has to come before the loop below, which
    // overwrites the end flag with the contour.
    for (ChordEnd& e : out.ends)
        if (e.contour == 1)
            e.coord += 2;
    for (int r = 0; r < count; ++r) {
        ChordEnd& e = out.ends[r];
        int found = -1;
        int cumulative = 0;
        for (int c = 0; c < set.n && found < 0; ++c) {
            cumulative += set.size(c);
            double lo = bl.contStart[c] / bl.total - kTol / bl.total;
            double hi = bl.contStart[c + 1] / bl.total + kTol / bl.total;
            // The parameter ranges of adjacent contours meet, so the element count settles a
            // record on the seam: the first contour that satisfies both tests wins.
            if (cumulative > e.elem && params[r] >= lo && params[r] <= hi)
                found = c;
        }
        if (found < 0)
            return -70;
        e.contour = found;
    }
    for (int c = 0; c < set.n; ++c) {
        // A contour without records keeps first > last, which the later tests read as empty.
        out.ranges[2 * c] = count + 1;
        out.ranges[2 * c + 1] = -1;
    }
    for (int r = 0; r < count; ++r) {
        int c = out.ends[r].contour;
        out.ranges[2 * c] = std::min(out.ranges[2 * c], r);
        out.ranges[2 * c + 1] = std::max(out.ranges[2 * c + 1], r);
    }

    // How the path starts.
    const Pnt origin{0.0, 0.0};
    for (std::size_t c = 0; c < chords.size(); ++c) {
        // The origin has to lie strictly between the chord's ends. A zero-length chord fails here,
        // as GetPntSide returns -2 for it.
        if (GetPntSide(chords[c].a, chords[c].b, origin) != -1 || ClassifySegPnt(chords[c].a, chords[c].b, origin) != 0)
            continue;
        int a = -1, b = -1;
        for (int r = 0; r < count; ++r)
            if (out.ends[r].coord == static_cast<int>(4 * c))
                a = r;
        b = out.ends[a].partner;
        int c0 = out.ends[a].contour;
        if (IsPartnerNeighbour(a, out.ranges[2 * c0], out.ranges[2 * c0 + 1], out.ends)) {
            int size = out.ranges[2 * c0 + 1] - out.ranges[2 * c0] + 1;
            // When the two ends are neighbours on the contour, they are put in running order: with
            // records 0 to 5, a = 4 and b = 3, next is 5, so they swap to 3 and 4.
            int next = out.ranges[2 * c0] + (a - out.ranges[2 * c0] + 1) % size;
            if (next != b)
                std::swap(a, b);
        }
        start = {0, {0, a, b}};
        return 0;
    }
    int code = 0, elem = 0;
    Pnt near;
    double dist = 0.0;
    if (GetNearestContPnt(origin, set.total(), set.kinds, set.elems, code, elem, near, dist) < 0)
        return -1000;
    const int c = set.contourOf(elem);
    if (c < 0)
        return -1100;
    const double pc = bl.contStart[c] / bl.total, pc1 = bl.contStart[c + 1] / bl.total;
    double t = bl.param(set, elem, near);
    const double snap = kTol / bl.total;
    // A contour's end and start are the same point, so a position at either is treated as the
    // start.
    if (std::fabs(t - pc) < snap || std::fabs(t - pc1) < snap)
        t = pc;
    const int j = out.ranges[2 * c], e = out.ranges[2 * c + 1];
    int rec = -1;
    if (j <= e) {
        // Picks the record that follows the origin along the contour, or the last one when the
        // origin is past it. With parameters 0.1, 0.3 and 0.6, t = 0.4 gives the third record.
        if (pc <= t && t <= params[j]) {
            rec = j;
        } else if (params[e] <= t && t <= pc1) {
            rec = e;
        } else if (dist == 0.0) { // EXACT: the nearest-point query writes 0 on the contour
            for (int r = j; r <= e && rec < 0; ++r)
                if (PntsDiffer(out.pnt(r), origin) == 0)
                    rec = r;
        } else {
            for (int r = j; r < e && rec < 0; ++r)
                if (params[r] <= t && t <= params[r + 1])
                    rec = r + 1;
        }
    }
    if (rec < 0)
        return -1200;
    start = {1, {rec, elem, c}};
    return 0;
}

} // namespace contour
