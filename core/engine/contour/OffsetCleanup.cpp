// Clean-up of a contour before its offset (see the header).
#include "core/engine/contour/OffsetCleanup.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourOffset.h"

#include <cmath>

namespace contour {

namespace {

// Goes by measured length instead of the kind, so an arc spanning the whole turn counts as well:
// with radius 10 its length must be within kTol of 62.83.
bool IsFullCircle(int kind, const ContElem& e)
{
    return !IsLine(kind) && std::fabs(GetElemLength(kind, e) - kTwoPi * std::fabs(e.r())) < kTol;
}

void FlipElem(int kind, ContElem& e)
{
    // A line swaps its end points. An arc keeps its angles and changes the sign of its radius,
    // which is what holds its direction of travel.
    if (IsLine(kind))
        e = ContElem::Line(e.p1(), e.p0());
    else
        e.v[3] = -e.v[3];
}

// Turns a merged arc into a full circle when it is (nearly) empty or (nearly) a full turn.
void CloseFullCircle(double tolerance, int& kind, ContElem& e)
{
    double R = std::fabs(e.r());
    double len = GetElemLength(kKindArc, e);
    // A length near zero also counts as a full turn: after a merge, start and end may have met at
    // the same angle.
    if (len < tolerance || std::fabs(len - kTwoPi * R) < tolerance) {
        kind = kKindCircle;
        // The circle now starts at angle 0, wherever the arc began; the sign of the radius, and so
        // the direction, is kept.
        e.v[4] = 0.0;
        e.v[5] = kTwoPi;
    } else {
        kind = kKindArc;
    }
}

} // namespace

// Flips elements where needed so that each starts where the one before it ended. Their order in
// the contour is not changed, so neighbours must already be listed next to each other.
int ChainContElems(int& open, Contour& c)
{
    int n = c.size();
    if (n < 1)
        return -10;
    if (n == 1) {
        open = IsFullCircle(c.kinds[0], c.elems[0]) ? 0 : 1;
        return 0;
    }
    Pnt s0, t0, s1, t1;
    GetElemEndPnts(c.kinds[0], c.elems[0], s0, t0);
    GetElemEndPnts(c.kinds[1], c.elems[1], s1, t1);
    Pnt p;
    // p is where the chain starts: the end of element 0 that does not touch element 1. With
    // element 0 from (0,0) to (10,0) and element 1 from (20,0) to (10,0), p is (0,0), element 0
    // stays and element 1 is flipped. If both ends touch, element 0 keeps its direction.
    if (!PntsApart(t0, s1) || !PntsApart(t0, t1)) {
        p = s0;
    } else if (!PntsApart(s0, s1) || !PntsApart(s0, t1)) {
        p = t0;
    } else {
        // Nearest pair of ends; the chain starts at element 0's other end.
        double d[4] = {PntDist(s0, s1), PntDist(s0, t1), PntDist(t0, s1), PntDist(t0, t1)};
        // Entries 0 and 1 measure from s0, so a best below 2 means s0 faces element 1 and the
        // chain starts at t0.
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (d[i] < d[best])
                best = i;
        p = best < 2 ? t0 : s0;
    }
    for (int i = 0; i < n; ++i) {
        Pnt s, t;
        GetElemEndPnts(c.kinds[i], c.elems[i], s, t);
        // When neither end touches p there is a gap, and the nearer end becomes the start; a tie
        // leaves the element as it is.
        bool flip;
        if (!PntsApart(s, p))
            flip = false;
        else if (!PntsApart(t, p))
            flip = true;
        else
            flip = PntDist(p, s) > PntDist(p, t);
        if (flip) {
            FlipElem(c.kinds[i], c.elems[i]);
            // s was read before the flip, so it is now the element's end.
            p = s;
        } else {
            p = t;
        }
    }
    open = IsContOpenFine(n, c.kinds.data(), c.elems.data());
    return 0;
}

int MergeLineElems(double tolerance, Pnt as, Pnt ae, Pnt bs, Pnt be, Pnt& start, Pnt& end)
{
    Pnt u;
    double L;
    if (GetUnitVector(as, ae, u, L) != 0)
        return -10;
    // f and g are the distances of B's start and end along A from A's start. For A from (0,0) to
    // (10,0) and B from (10,0) to (25,0), f = 10, g = 25 and the merged line ends at (25,0).
    double f = Dot(bs - as, u), g = Dot(be - as, u);
    if (f < tolerance || std::fabs(Cross(u, bs - as)) > tolerance || std::fabs(Cross(u, be - as)) > tolerance)
        return 1;
    // B must run onward past A's end. A B that turns back, say to (4,0), gives g = 4 and is not
    // merged, which leaves it for RemoveContSpikes to judge.
    if (!(g > L + tolerance) || !(f < g))
        return 1;
    start = as;
    end = be;
    return 0;
}

int MergeArcElems(double tolerance, int dirA, Pnt ca, double ra, const double rangeA[2], int dirB, Pnt cb, double rb,
                  const double rangeB[2], Pnt& centre, double& radius, double range[2])
{
    if (dirA != dirB || std::fabs(std::fabs(ra) - std::fabs(rb)) >= tolerance || PntDist(ca, cb) >= tolerance)
        return 1;
    double La = GetArcElemLength(ra, rangeA);
    // Direction 1 travels from range[1] down to range[0], so B's first point is at the upper
    // angle.
    double bStart = dirB == 1 ? rangeB[1] : rangeB[0];
    double bEnd = dirB == 1 ? rangeB[0] : rangeB[1];
    double ps = GetArcParam(bStart, dirA, rangeA) * La;
    double pe = GetArcParam(bEnd, dirA, rangeA) * La;
    if (ps <= -tolerance || ps >= La + tolerance)
        return 1;
    // B ending in A's interior would overlap it. Ending close to A's start is allowed, because the
    // two arcs then complete a circle.
    if (pe >= tolerance && pe <= La - tolerance)
        return 1;
    centre = 0.5 * (ca + cb);
    // The radius comes back positive; MergeElemPair restores the sign from the direction.
    radius = (std::fabs(ra) + std::fabs(rb)) / 2.0;
    // In degrees, A from 90 down to 45 is stored as {45, 90} and B from 45 down to 0 as {0, 45};
    // the merged range is {0, 90}.
    if (dirA == 1) {
        range[0] = rangeB[0];
        range[1] = rangeA[1];
    } else {
        range[0] = rangeA[0];
        range[1] = rangeB[1];
    }
    return 0;
}

// `a` is overwritten only when the merge succeeds, so a caller can keep using it after a 1.
int MergeElemPair(double tolerance, int ka, ContElem& a, int kb, const ContElem& b)
{
    if (ka != kb)
        return 1;
    if (IsLine(ka)) {
        Pnt s, e;
        if (MergeLineElems(tolerance, a.p0(), a.p1(), b.p0(), b.p1(), s, e) != 0)
            return 1;
        a = ContElem::Line(s, e);
        return 0;
    }
    ArcView va = ToArcView(a), vb = ToArcView(b);
    Pnt c;
    double r, range[2];
    if (MergeArcElems(tolerance, va.direction, va.centre, va.radius, va.range, vb.direction, vb.centre, vb.radius,
                      vb.range, c, r, range) != 0)
        return 1;
    a = ContElem::Arc(c, va.direction == 1 ? -r : r, range[0], range[1]);
    return 0;
}

int MergeContElems(double tolerance, int open, Contour& c)
{
    int n = c.size();
    if (n <= 1)
        return 0;
    int out = 0;
    // Compacts in place: e absorbs followers until one fails to merge, then goes to slot `out`,
    // which never passes i, so no unread element is overwritten.
    for (int i = 0; i < n;) {
        int k = c.kinds[i];
        ContElem e = c.elems[i];
        int j = i + 1;
        while (j < n && MergeElemPair(tolerance, k, e, c.kinds[j], c.elems[j]) == 0)
            ++j;
        c.kinds[out] = k;
        c.elems[out] = e;
        ++out;
        i = j;
    }
    if (out == 1 && c.kinds[0] == kKindArc) { // arcs that merged into one: maybe a full circle
        CloseFullCircle(tolerance, c.kinds[0], c.elems[0]);
        c.resize(1);
        return 0;
    }
    c.resize(out);
    // The seam of a closed contour may lie within a side. A square starting mid-side has five
    // lines; the last absorbs the first, the result goes to slot 0 and four remain. `last` is a
    // copy, so a failed merge changes nothing.
    if (open == 0 && out > 1) {
        ContElem last = c.elems[out - 1];
        if (MergeElemPair(tolerance, c.kinds[out - 1], last, c.kinds[0], c.elems[0]) == 0) {
            c.elems[0] = last;
            c.kinds[0] = c.kinds[out - 1];
            c.resize(out - 1);
        }
    }
    return 0;
}

int PntOnSegWithin(double tolerance, Pnt p, Pnt start, Pnt unit, double length)
{
    Pnt d = p - start;
    double along = Dot(d, unit);
    // `unit` must have length 1 for the cross product to be a distance. Points within kTol of
    // either end do not count as on the segment.
    return (std::fabs(Cross(unit, d)) <= tolerance - kTol && along > kTol && along < length - kTol) ? 1 : 0;
}

int PntOnArcWithin(double tolerance, Pnt p, Pnt centre, double radius, const double range[2], double length)
{
    double dc = PntDist(p, centre);
    // At the centre a point has no angle, so only the radius can decide.
    if (dc < kTol)
        return radius < tolerance - kTol ? 1 : 0;
    if (std::fabs(dc - radius) > tolerance - kTol)
        return 0;
    double s = GetArcParam(GetPntAngle(centre, p), 0, range) * length;
    return (s > kTol && s < length - kTol) ? 1 : 0;
}

namespace {

// Unit directions of travel at an element's two ends, used to detect reversals between neighbours.
struct Tangents {
    Pnt start, end;
    double length = 0.0;
};

Tangents TangentsOf(int kind, const ContElem& e)
{
    Tangents t;
    Pnt s, f;
    GetElemEndPnts(kind, e, s, f);
    t.length = GetElemLength(kind, e);
    if (IsLine(kind)) {
        double l;
        GetUnitVector(s, f, t.start, l);
        t.end = t.start;
        return t;
    }
    double R = std::fabs(e.r());
    double sign = e.r() < 0.0 ? -1.0 : 1.0;
    // The radius vector turned by a quarter, reversed for a negative radius: centre (0,0), radius
    // 10 and start (10,0) give (0,1), and radius -10 gives (0,-1).
    t.start = {sign * -(s.y - e.v[1]) / R, sign * (s.x - e.v[0]) / R};
    t.end = {sign * -(f.y - e.v[1]) / R, sign * (f.x - e.v[0]) / R};
    return t;
}

// Whether p lies on element e within the tolerance (strictly between its ends).
bool OnElemWithin(double tolerance, int kind, const ContElem& e, Pnt p)
{
    if (IsLine(kind)) {
        Pnt u;
        double l;
        GetUnitVector(e.p0(), e.p1(), u, l);
        return PntOnSegWithin(tolerance, p, e.p0(), u, l) == 1;
    }
    double range[2] = {e.a0(), e.a1()};
    return PntOnArcWithin(tolerance, p, e.centre(), std::fabs(e.r()), range, GetElemLength(kind, e)) == 1;
}

} // namespace

int RemoveContSpikes(double tolerance, int open, Contour& c)
{
    int n = c.size();
    if (n < 1)
        return -10;
    // Contours of five elements or fewer are left untouched, short elements included.
    if (n <= 5)
        return 0;
    Contour kept;
    std::vector<Tangents> tan;
    for (int i = 0; i < n; ++i) {
        // Short elements go before their tangents are taken, as a direction needs a length. If
        // none is left, c ends up empty and JoinContElems reports it.
        if (GetElemLength(c.kinds[i], c.elems[i]) < tolerance)
            continue;
        kept.push(c.kinds[i], c.elems[i]);
        tan.push_back(TangentsOf(c.kinds[i], c.elems[i]));
    }
    int m = kept.size();
    std::vector<char> removed(m, 0);
    c.clear();
    for (int k = 0; k < m; ++k) {
        bool hasPrev = open == 0 || k > 0;
        bool hasNext = open == 0 || k < m - 1;
        if (m > 1 && hasPrev && hasNext) {
            int p = (k + m - 1) % m, q = (k + 1) % m;
            // A spike reverses direction at both of its ends. For lines along x from 0 to 10, 10
            // to 8 and 8 to 20, the middle one ends on the first and starts on the third, so it is
            // removed. Two neighbours are never both removed.
            if (!removed[p] && !removed[q] && p != k && q != k && Dot(tan[p].end, tan[k].start) < 0.0 &&
                Dot(tan[k].end, tan[q].start) < 0.0) {
                Pnt s, e;
                GetElemEndPnts(kept.kinds[k], kept.elems[k], s, e);
                if (OnElemWithin(tolerance, kept.kinds[p], kept.elems[p], e) &&
                    OnElemWithin(tolerance, kept.kinds[q], kept.elems[q], s)) {
                    removed[k] = 1;
                    continue;
                }
            }
        }
        c.push(kept.kinds[k], kept.elems[k]);
    }
    return 0;
}

int JoinContElems(int open, Contour& c)
{
    int n = c.size();
    if (n < 1)
        return -10;
    Contour out;
    // An open chain has no joint after its last element, which is copied as it stands.
    int last = open == 0 ? n : n - 1;
    for (int i = 0; i < n; ++i) {
        if (i >= last) {
            out.push(c.kinds[i], c.elems[i]);
            break;
        }
        int j = (i + 1) % n;
        ContElem joint;
        int r = TrimElemsToMeet(c.kinds[i], c.elems[i], c.kinds[j], c.elems[j], joint);
        if (r < 0)
            return -20;
        // Pushed only after the trim, which may have moved this element's end; its start was
        // settled in the previous pass.
        out.push(c.kinds[i], c.elems[i]);
        if (r == 1)
            out.push(kKindLine, joint);
    }
    // Element 0 was copied before the closing joint trimmed its start, so it is copied again.
    if (open == 0)
        out.elems[0] = c.elems[0];
    c = std::move(out);
    return 0;
}

// The order matters: merging and the spike test read directions of travel that chaining sets up,
// and joining comes last because a removed spike leaves its neighbours not meeting. `open` is set
// by the chaining, and its value on entry is ignored.
int CleanContForOffset(double tolerance, Contour& c, int& open)
{
    if (c.size() <= 0)
        return -10;
    if (ChainContElems(open, c) != 0)
        return -20;
    if (MergeContElems(tolerance, open, c) != 0)
        return -30;
    if (RemoveContSpikes(tolerance, open, c) != 0)
        return -40;
    if (JoinContElems(open, c) != 0)
        return -50;
    return 0;
}

} // namespace contour
