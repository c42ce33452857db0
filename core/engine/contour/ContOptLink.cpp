// Shortcut link between adjacent passes, kept off the wall.
#include "core/engine/contour/ContOptLink.h"

#include "core/engine/contour/ContourEntry.h"
#include "core/engine/contour/ContourOffset.h"

#include <cmath>

namespace contour {

namespace {

/// None (parameters on a segment, 0 at its start, 1 at its end): a link run bends at the one
/// point X where its first and last segments' lines cross when X lies on the first from this
/// parameter on (its end, less a five-thousandth) and before the last's start by more than
/// the second: then the two legs A-X and X-B run the way the run does.
constexpr double kFirstCrossParam = 0.9998;
constexpr double kLastCrossParam = -0.0002;

Pnt StartOf(const Contour& c, int i)
{
    Pnt s, t;
    GetElemEndPnts(c.kinds[i], c.elems[i], s, t);
    return s;
}

Pnt EndOf(const Contour& c, int i)
{
    Pnt s, t;
    GetElemEndPnts(c.kinds[i], c.elems[i], s, t);
    return t;
}

// Copies the half-open range from..to, so an empty range gives an empty contour.
Contour Slice(const Contour& c, int from, int to)
{
    Contour out;
    for (int i = from; i < to; ++i)
        out.push(c.kinds[i], c.elems[i]);
    return out;
}

double DistToSeg(Pnt p, Pnt a, Pnt b)
{
    double t = GetSegParam(p, a, b);
    // Clamping measures to the nearer end point when the foot of the perpendicular falls outside
    // the segment.
    t = std::max(0.0, std::min(1.0, t));
    return PntDist(p, a + t * (b - a));
}

// Douglas-Peucker between pts[i] and pts[j], appending the kept interior points and pts[j].
void SimplifyPart(double tol, const std::vector<Pnt>& pts, int i, int j, std::vector<Pnt>& out)
{
    if (j - i < 2) {
        out.push_back(pts[j]);
        return;
    }
    int far = -1;
    double farD = -1.0;
    // With coinciding ends there is no line to measure from, so the middle point is taken and the
    // huge distance forces a split there.
    if (PntDist(pts[i], pts[j]) < kDegenerate) {
        far = (i + j) / 2;
        farD = kHuge;
    } else {
        for (int k = i + 1; k < j; ++k) {
            double d = DistToSeg(pts[k], pts[i], pts[j]);
            if (d > farD) {
                farD = d;
                far = k;
            }
        }
    }
    if (farD > tol) {
        // Each call appends its own end but not its start, so the shared point far is written
        // once. far lies strictly between i and j, which makes the recursion end.
        SimplifyPart(tol, pts, i, far, out);
        SimplifyPart(tol, pts, far, j, out);
    } else {
        out.push_back(pts[j]);
    }
}

} // namespace

int SimplifyPolyline(double tolerance, std::vector<Pnt>& pts)
{
    const int k = static_cast<int>(pts.size());
    if (k <= 2)
        return 0;
    std::vector<Pnt> out{pts[0]};
    // A closed polyline is cut at its middle point, which is therefore kept: five points are
    // handled as 0 to 2 and 2 to 4.
    if (PntDist(pts[0], pts[k - 1]) < kDegenerate) {
        SimplifyPart(tolerance, pts, 0, k / 2, out);
        SimplifyPart(tolerance, pts, k / 2, k - 1, out);
    } else {
        SimplifyPart(tolerance, pts, 0, k - 1, out);
    }
    pts.swap(out);
    return 0;
}

// Replaces a run by one line, by two lines meeting at a corner, or by its own elements, and
// otherwise splits at the farthest joint and recurses. Results are appended to out, which is not
// cleared, so after a negative return it may hold part of the run.
int StraightenLinkRun(double tolerance, const Contour& in, Contour& out)
{
    const int n = in.size();
    if (n <= 0)
        return -10;
    if (n == 1) {
        out.push(in.kinds[0], in.elems[0]);
        return 0;
    }
    const Pnt A = StartOf(in, 0), B = EndOf(in, n - 1);
    Pnt u;
    double L = 0.0;
    if (GetUnitVector(A, B, u, L) != 0 || L < kDegenerate)
        return -20;
    int j = -1;
    double jd = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        // u has unit length, so d is the signed distance of the joint from the chord A-B, positive
        // on the left. With u = (1, 0), a joint at A + (3, -0.5) gives -0.5 and therefore sense 2.
        double d = Cross(u, EndOf(in, i) - A);
        if (j < 0 || std::fabs(d) > std::fabs(jd)) {
            j = i;
            jd = d;
        }
    }
    const int sense = jd >= 0.02 ? 1 : (jd <= -0.02 ? 2 : 0);
    auto split = [&]() {
        // j is at most n - 2, so both halves hold at least one element and are shorter than the
        // run.
        if (StraightenLinkRun(tolerance, Slice(in, 0, j + 1), out) != 0)
            return -40;
        if (StraightenLinkRun(tolerance, Slice(in, j + 1, n), out) != 0)
            return -50;
        return 0;
    };
    if (sense == 0) {
        out.push(kKindLine, ContElem::Line(A, B));
        return 0;
    }
    // Only a bulge to the right is split at once when it exceeds the tolerance; one to the left
    // may still be replaced by a corner.
    if (sense == 2 && std::fabs(jd) > tolerance)
        return split();
    if (n <= 3) {
        for (int i = 0; i < n; ++i)
            out.push(in.kinds[i], in.elems[i]);
        return 0;
    }
    Pnt a0 = StartOf(in, 0), a1 = EndOf(in, 0), b0 = StartOf(in, n - 1), b1 = EndOf(in, n - 1);
    double dist = 0.0, t1 = 0.0, t2 = 0.0;
    Pnt X;
    int r = CrossLines(a0, a1, b0, b1, dist, X, t1, t2);
    if ((r == 1 || r == 2) && t1 > kFirstCrossParam && t2 < kLastCrossParam && Dot(a1 - a0, b1 - b0) > 0.0) {
        int code = 0, index = 0;
        Pnt near;
        double d = 0.0;
        if (GetNearestContPnt(X, n, in.kinds.data(), in.elems.data(), code, index, near, d) < 0)
            return -80;
        // The corner is accepted only if X lies within the tolerance of the run itself, so a
        // far-off crossing of nearly parallel legs falls through to the split.
        if (d <= tolerance) {
            out.push(kKindLine, ContElem::Line(A, X));
            out.push(kKindLine, ContElem::Line(X, B));
            return 0;
        }
    }
    return split();
}

// Cuts the path into runs that turn one way only and straightens each, since StraightenLinkRun
// judges a run by a single bulge.
int StraightenLinkPath(double tolerance, const Contour& in, Contour& out)
{
    out.clear();
    const int n = in.size();
    if (n <= 0)
        return -10;
    if (n == 1) {
        out.push(in.kinds[0], in.elems[0]);
        return 0;
    }
    const bool closed = PntDist(StartOf(in, 0), EndOf(in, n - 1)) < kDegenerate;
    auto dirOf = [&](int i, Pnt& d) {
        double l = 0.0;
        return GetUnitVector(StartOf(in, i), EndOf(in, i), d, l) == 0 && l >= kDegenerate;
    };
    std::vector<std::pair<int, int>> runs; // [first, last)
    int i = 0;
    while (i < n) {
        int first = i;
        Pnt p;
        // Elements too short to have a direction are passed over when comparing turns but stay in
        // their run.
        while (first < n - 1 && !dirOf(first, p))
            ++first;
        int sense = 0;
        int k = first + 1;
        for (; k < n; ++k) {
            Pnt q;
            if (!dirOf(k, q))
                continue;
            // Sine of the turn from p to q, both unit vectors. From (1, 0) to (0, 1) it is 1, a
            // left turn; going on to (1, 0) gives -1, so the run ends and that element starts the
            // next one. Below 0.02 the path counts as straight, unless the dot product shows that
            // it doubles back.
            double sine = q.y * p.x - q.x * p.y;
            if (std::fabs(sine) < 0.02) {
                if (Dot(p, q) < -0.02)
                    break;
            } else {
                int s = sine > 0.02 ? 1 : 2;
                if (sense != 0 && s != sense)
                    break;
                sense = s;
            }
            p = q;
        }
        runs.push_back({i, k});
        i = k;
    }
    // A closed path has no chord from start to end, which StraightenLinkRun refuses with -20, so a
    // single run is cut in two; four elements become 0 to 3 and 3 to 4.
    if (closed && runs.size() == 1) {
        const int half = n / 2 + 1;
        runs = {{0, half}, {half, n}};
    }
    for (const auto& [from, to] : runs) {
        if (to <= from)
            continue;
        int r = StraightenLinkRun(tolerance, Slice(in, from, to), out);
        if (r != 0)
            return r == -20 ? -20 : -30;
    }
    return 0;
}

// Builds a polyline from V to V + length * u out of the longest contour that offsetting the link
// yields. The offset distance is the difference in x between V and the link's start, negated for
// parity 1.
int OffsetLinkPath(int parity, Pnt V, Pnt u, double length, const Contour& link, Contour& out)
{
    out.clear();
    if (parity < 0 || link.size() <= 0 || length < kDegenerate)
        return -10;
    double o = std::fabs(V.x - StartOf(link, 0).x);
    if (parity == 1)
        o = -o;
    OffsetResult res;
    if (OffsetCont(o, 0, link.size(), link.kinds.data(), link.elems.data(), res) != 0 || res.contourCount() == 0)
        return -20;
    int best = -1, at = 0, bestAt = 0;
    double bestLen = -1.0;
    for (int c = 0; c < res.contourCount(); ++c) {
        double l = GetContLength(res.info[c].count, res.kinds.data() + at, res.elems.data() + at);
        if (l > bestLen) {
            bestLen = l;
            best = c;
            bestAt = at;
        }
        at += res.info[c].count;
    }
    if (best < 0)
        return -30;
    std::vector<Pnt> pts{V};
    double lastA = 0.0;
    auto take = [&](Pnt p) {
        // a is the advance along u. Only points that move forward, strictly between the two ends,
        // are kept, so the path cannot turn back: advances 2, 5, 4, 7 leave 2, 5, 7.
        double a = Dot(p - V, u);
        if (a >= kDegenerate && a <= length - kDegenerate && a - lastA > kDegenerate) {
            pts.push_back(p);
            lastA = a;
        }
    };
    for (int i = 0; i < res.info[best].count; ++i) {
        Pnt s, t;
        GetElemEndPnts(res.kinds[bestAt + i], res.elems[bestAt + i], s, t);
        if (i == 0)
            take(s);
        take(t);
    }
    pts.push_back(V + length * u);
    SimplifyPolyline(std::fabs(o), pts);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        out.push(kKindLine, ContElem::Line(pts[i], pts[i + 1]));
    return 0;
}

// Returns 0 when the link was added, 10 when no shortcut is to be used (length zero, no offset
// path, or a boundary crossed), and a negative value for bad input or a failed step.
int CreateContOptLink(const PocketParams& prm, Pnt V, Pnt N, int sameWay, int parity, const Contour& link,
                      const ContSet& set, PathBuffer& buf)
{
    const double d = prm.shortcutLength;
    if (d < kDegenerate)
        return 10;
    if (link.size() <= 0 || set.n <= 0)
        return -10;
    Pnt u;
    double L = 0.0;
    if (GetUnitVector(V, N, u, L) != 0 || L < kDegenerate)
        return -20;
    // How far, and to which side, the boundary link strays from the straight way V -> N.
    bool left = false, right = false;
    double g = 0.0;
    auto judge = [&](Pnt p, bool first) {
        double a = Dot(p - V, u), s = Cross(u, p - V);
        // The link's first point must stray 0.2 before it counts for a side; later points count
        // from kDegenerate on.
        if (std::fabs(s) >= (first ? 0.2 : kDegenerate))
            (s > 0.0 ? left : right) = true;
        // Near either end the distance is taken to V or N itself, so that a link running out
        // beyond the end is measured too.
        if (a <= 0.2)
            g = std::max(g, PntDist(p, V));
        else if (a >= L - 0.2)
            g = std::max(g, PntDist(p, N));
        else
            g = std::max(g, std::fabs(s));
    };
    judge(StartOf(link, 0), true);
    for (int i = 0; i < link.size(); ++i)
        judge(EndOf(link, i), false);
    const int state = left && right ? 3 : (right ? 2 : (left ? 1 : 0));
    // Parity 0 refuses the straight way when the link strays to the left, other values when it
    // strays to the right. Even on the allowed side it may stray at most 1.5 d: 3 for d = 2.
    const int refused = parity == 0 ? 1 : 2;
    Contour path;
    if (state != 3 && state != refused && sameWay == 0 && g <= 1.5 * d) {
        path.push(kKindLine, ContElem::Line(V, N));
    } else {
        double t = std::fabs(V.x - StartOf(link, 0).x);
        if (t < kDegenerate)
            t = prm.toolDiameter / 4.0;
        Contour off;
        if (OffsetLinkPath(parity, V, u, L, link, off) != 0)
            return 10;
        // Reversing swaps left and right, and StraightenLinkRun treats the two differently; the
        // path is turned round for it and back again afterwards, so that it still leads from V to
        // N.
        if (parity == 1)
            ReverseCont(off.size(), off.kinds.data(), off.elems.data());
        if (StraightenLinkPath(t, off, path) != 0)
            return -30;
        if (parity == 1)
            ReverseCont(path.size(), path.kinds.data(), path.elems.data());
    }
    for (int i = 0; i < path.size(); ++i)
        if (SegCrossesConts(StartOf(path, i), EndOf(path, i), set) != 0)
            return 10;
    Pnt last;
    if (!buf.endPnt(0, last))
        return -10;
    // The moves are changed only from here on, once the checks have passed: the last move gives
    // way to a cut to V, and the link follows from there.
    buf.truncate(buf.count() - 1);
    buf.addLine(kTagCut, V);
    AppendContMoves(kTagLink, path.size(), path.kinds.data(), path.elems.data(), buf.moves, buf.coords);
    return 0;
}

} // namespace contour
