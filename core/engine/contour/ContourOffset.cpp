// Offset of one contour: clean-up, raw offset of each element, corner joins, then split,
// pruning, loop assembly and the choice of result (OffsetSplit, OffsetAssembly).
#include "core/engine/contour/ContourOffset.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/OffsetAssembly.h"
#include "core/engine/contour/OffsetCleanup.h"
#include "core/engine/contour/OffsetSplit.h"

#include <cmath>

namespace contour {

namespace {
/// mm: a joint point this close to an element's far end (twice kTol) leaves no piece of the
/// element between: the joint is the end itself.
constexpr double kJointEndMm = 2e-6;
} // namespace

// Crosses the endless supports, whole lines and full circles, so a point may lie outside both
// elements and the caller must judge its place with PosAlong. Returns how many of pts are set, 0
// to 2. The stored radius is signed by running direction, hence the absolute values.
int CrossElemSupports(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2])
{
    bool la = IsLine(ka), lb = IsLine(kb);
    if (la && lb) {
        double dist, t1, t2;
        int r = CrossLines(a.p0(), a.p1(), b.p0(), b.p1(), dist, pts[0], t1, t2);
        return (r == 1 || r == 2) ? 1 : 0;
    }
    if (la)
        return CrossLineCircle(b.centre(), std::fabs(b.r()), a.p0(), a.p1(), pts);
    if (lb)
        return CrossLineCircle(a.centre(), std::fabs(a.r()), b.p0(), b.p1(), pts);
    return CrossCirclesSmallerFirst(a.centre(), std::fabs(a.r()), b.centre(), std::fabs(b.r()), pts);
}

namespace {

// Length along an element from its running start to a point on its support (beyond the ends
// for lines; by the arc's normalised parameter for arcs).
double PosAlong(int kind, const ContElem& e, Pnt x)
{
    // The projection is signed: on a line from (0,0) to (10,0), the point (-3,4) gives -3 and
    // (12,0) gives 12. The callers rely on this to tell points before the start from points past
    // the end.
    if (IsLine(kind)) {
        Pnt u;
        double l;
        GetUnitVector(e.p0(), e.p1(), u, l);
        return Dot(x - e.p0(), u);
    }
    double range[2] = {e.a0(), e.a1()};
    return GetArcParam(GetPntAngle(e.centre(), x), e.r() < 0.0 ? 1 : 0, range) * GetElemLength(kind, e);
}

// Unit tangent in the running direction at either end. An arc with negative radius runs from a1
// down to a0, so its running end is at a0 and the counterclockwise tangent is negated: at angle 0
// it gives (0,-1).
Pnt EndTangent(int kind, const ContElem& e, bool atEnd)
{
    if (IsLine(kind)) {
        Pnt u;
        double l;
        GetUnitVector(e.p0(), e.p1(), u, l);
        return u;
    }
    double ang = atEnd ? (e.r() < 0.0 ? e.a0() : e.a1()) : (e.r() < 0.0 ? e.a1() : e.a0());
    Pnt t{-std::sin(ang), std::cos(ang)};
    return e.r() < 0.0 ? -1.0 * t : t;
}

} // namespace

// Cuts a's end and b's start back to a common point on the inside of a corner. Returns 0 when they
// meet or are left as they are, 1 when the supports do not cross and joint bridges the gap, and
// -20 or -30 when the cut would use up a or b. With any result but 0 both elements are unchanged.
int TrimElemsToMeet(int ka, ContElem& a, int kb, ContElem& b, ContElem& joint)
{
    Pnt A0, A1, B0, B1;
    GetElemEndPnts(ka, a, A0, A1);
    GetElemEndPnts(kb, b, B0, B1);
    Pnt M = 0.5 * (A1 + B0);
    double gap = PntDist(A1, B0);
    // Elements that already meet stay as they are. Their supports would give the same point,
    // except where a line runs into an arc almost tangentially: the touching point reported
    // there can lie far from the joint, before a short line's start, and the trim would fail.
    if (gap < kTol)
        return 0;
    Pnt pts[2];
    int k = CrossElemSupports(ka, a, kb, b, pts);
    if (k == 0) {
        if (gap >= kTol) {
            joint = ContElem::Line(A1, B0);
            return 1;
        }
        return 0;
    }
    // Two crossings are possible once an arc is involved; the one nearer the middle of the gap
    // belongs to this corner, the other to the far side of the circle.
    Pnt X = pts[0];
    if (k == 2 && PntDist2(pts[1], M) < PntDist2(pts[0], M))
        X = pts[1];
    double la = GetElemLength(ka, a);
    if (la < kCleanTol)
        return 0;
    if (PosAlong(ka, a, X) <= kJointEndMm) {
        joint = ContElem::Line(A0, A0);
        return -20;
    }
    double lb = GetElemLength(kb, b);
    if (lb < kCleanTol)
        return 0;
    // Mirror of the test on a: b loses its beginning, so the cut has to fall before b's far end.
    // Both tests come before either element is moved, so a refusal leaves no half-trimmed pair.
    if (PosAlong(kb, b, X) >= lb - kJointEndMm) {
        joint = ContElem::Line(B1, B1);
        return -30;
    }
    MoveElemEnd(ka, a, X);
    MoveElemStart(kb, b, X);
    return 0;
}

// Lengthens a past its end and b back before its start until they meet in a sharp corner. A
// negative result leaves both unchanged, and BuildOffsetContour then rounds the joint with an arc
// instead.
int ExtendElemsToCorner(double d, int ka, ContElem& a, int kb, ContElem& b)
{
    if (ka < 0 || kb < 0)
        return -10;
    if (std::fabs(d) < kDegenerate)
        return -20;
    Pnt pts[2];
    int k = CrossElemSupports(ka, a, kb, b, pts);
    if (k == 0)
        return -30;
    double La = GetElemLength(ka, a), Lb = GetElemLength(kb, b);
    if (La < kTol)
        return -40;
    if (Lb < kTol)
        return -50;
    // The middle of an arc's gap is where its parameter jumps; points there are ambiguous.
    auto nearGapMiddle = [](int kind, const ContElem& e, double len, double pos) {
        if (IsLine(kind))
            return false;
        double full = kTwoPi * std::fabs(e.r());
        return std::fabs(pos - (len - full) / 2.0) < kDegenerate || std::fabs(pos - (len + full) / 2.0) < kDegenerate;
    };
    Pnt A0, A1;
    GetElemEndPnts(ka, a, A0, A1);
    Pnt ta = EndTangent(ka, a, /*atEnd=*/true);
    // R undoes the offset and so lands on the source corner: with tangent (1,0) and d = 2 the raw
    // end was moved by (0,2), and R moves it back by (0,-2).
    Pnt R = A1 + d * Pnt{ta.y, -ta.x};
    double best = kHuge;
    int bestIndex = -1;
    for (int i = 0; i < k; ++i) {
        double pa = PosAlong(ka, a, pts[i]), pb = PosAlong(kb, b, pts[i]);
        if (nearGapMiddle(ka, a, La, pa) || nearGapMiddle(kb, b, Lb, pb))
            continue;
        // Both elements must really grow: the point lies past a's end and before b's start. A
        // crossing within either element would shorten it.
        if (!(pa > La + kTol && pb < -kTol))
            continue;
        double d2 = PntDist2(pts[i], R);
        if (d2 < best) {
            best = d2;
            bestIndex = i;
        }
    }
    if (bestIndex < 0)
        return -60;
    // Limits how far a sharp corner may reach from the source corner. Two lines turning by 90
    // degrees meet at 1.41 times |d| and pass; from a turn of 120 degrees the reach is 2 times |d|
    // or more and the corner is refused.
    if (std::sqrt(best) >= 2.0 * std::fabs(d))
        return -70;
    MoveElemEnd(ka, a, pts[bestIndex]);
    MoveElemStart(kb, b, pts[bestIndex]);
    return 0;
}

int MakeSquareCorner(double length, int ka, const ContElem& a, int kb, const ContElem& b, Contour& out)
{
    Pnt A0, A1, B0, B1;
    GetElemEndPnts(ka, a, A0, A1);
    GetElemEndPnts(kb, b, B0, B1);
    // Both stubs follow the end tangents, P forward from a and Q backward from b. For a right turn
    // of 90 degrees at (0,0) with length 2, A1 = (0,2) and B0 = (2,0) put P and Q both on (2,2),
    // so two lines suffice; on a sharper turn a third line joins P to Q.
    Pnt P = A1 + length * EndTangent(ka, a, /*atEnd=*/true);
    Pnt Q = B0 - length * EndTangent(kb, b, /*atEnd=*/false);
    Pnt x;
    double t[2];
    int codes[2];
    bool crossed = CrossSegs(A1, P, Q, B0, x, t, codes) == 0;
    if (crossed)
        P = Q = x;
    out.push(kKindLine, ContElem::Line(A1, P));
    if (!crossed && PntDist(P, Q) > kTol)
        out.push(kKindLine, ContElem::Line(P, Q));
    out.push(kKindLine, ContElem::Line(Q, B0));
    return 0;
}

namespace {

// Raw offset of one cleaned element; kind -3 when an arc collapses into a point. Returns
// 0, -40 for a short line, 1 when a collapsed arc leaves no point.
int RawOffset(double d, int side, int kind, const ContElem& e, int& outKind, ContElem& out)
{
    if (IsLine(kind)) {
        Pnt u;
        double l;
        if (GetUnitVector(e.p0(), e.p1(), u, l) != 0)
            return -40;
        // The normal points left of the running direction, so a positive d shifts left: the line
        // from (0,0) to (10,0) with d = 2 moves to y = 2.
        Pnt n{-u.y, u.x};
        out = ContElem::Line(e.p0() + d * n, e.p1() + d * n);
        outKind = kKindLine;
        return 0;
    }
    double r = e.r();
    bool shrinks = (side == 1 && r < 0.0) || (side == 0 && r > 0.0);
    // R is the size of r - d, worked out so that an arc shrunk past its centre shows as negative
    // instead of flipping its direction. With r = 5, d = 2 leaves radius 3, while d = 7 gives R =
    // -2 and the arc collapses.
    double R = shrinks ? std::fabs(r) - std::fabs(d) : std::fabs(r) + std::fabs(d);
    if (R >= kTol) {
        out = ContElem::Arc(e.centre(), r - d, e.a0(), e.a1());
        outKind = kind;
        return 0;
    }
    // A collapsed arc is replaced by a point at distance |d| from both its ends, the candidate
    // nearer the arc's centre. The neighbours' joints then run to and from that point.
    Pnt s, t, pts[2];
    GetElemEndPnts(kind, e, s, t);
    int k = CrossCirclesSmallerFirst(s, std::fabs(d), t, std::fabs(d), pts);
    if (k == 0)
        return 1;
    Pnt p = pts[0];
    if (k == 2 && PntDist2(pts[1], e.centre()) <= PntDist2(pts[0], e.centre()))
        p = pts[1];
    out = ContElem::Line(p, p);
    outKind = kKindCollapsed;
    return 0;
}

Pnt RawStart(int kind, const ContElem& e)
{
    Pnt s, t;
    GetElemEndPnts(kind, e, s, t);
    return s;
}

Pnt RawEnd(int kind, const ContElem& e)
{
    Pnt s, t;
    GetElemEndPnts(kind, e, s, t);
    return t;
}

} // namespace

int BuildOffsetContour(double d, int cornerMode, int open, const Contour& clean, Contour& off, bool& single)
{
    const int side = d < 0.0 ? 1 : 0;
    single = false;
    const int m = clean.size();
    Contour raw;
    raw.resize(m);
    std::vector<Pnt> vertex(m);
    for (int i = 0; i < m; ++i) {
        int r = RawOffset(d, side, clean.kinds[i], clean.elems[i], raw.kinds[i], raw.elems[i]);
        if (r == -40)
            return kOffsetShortLine;
        if (r == 1)
            return 1; // a collapsed arc without a point: no contour
        // The source corner, kept because it is the centre of the joint arc between this raw
        // offset and the next.
        vertex[i] = RawEnd(clean.kinds[i], clean.elems[i]);
    }
    off.clear();
    if (m == 1) {
        single = true;
        if (raw.kinds[0] >= 0)
            off.push(raw.kinds[0], raw.elems[0]);
        return kOffsetOk;
    }

    int firstAppended = -1;
    const double ad = std::fabs(d);
    for (int t = 0; t < m; ++t) {
        int u = t + 1 == m ? 0 : t + 1;
        // Collapsed elements are not appended, but they still give the joints on both sides their
        // end point below, so the chain stays connected.
        if (raw.kinds[t] >= 1) {
            if (firstAppended < 0)
                firstAppended = off.size();
            off.push(raw.kinds[t], raw.elems[t]);
        }
        if (open == 1 && t == m - 1)
            break;
        Pnt E = raw.kinds[t] == kKindCollapsed ? raw.elems[t].p0() : RawEnd(raw.kinds[t], raw.elems[t]);
        Pnt S = raw.kinds[u] == kKindCollapsed ? raw.elems[u].p0() : RawStart(raw.kinds[u], raw.elems[u]);
        if (PntDist(E, S) < kTol)
            continue;
        Pnt V = vertex[t];
        double aS = GetPntAngle(V, S), aE = GetPntAngle(V, E);
        // Either form runs from E to S with radius |d|: a positive d gives a negative radius,
        // which runs from the second angle down to the first, hence the swapped angles.
        ContElem arc = side == 0 ? ContElem::Arc(V, -d, aS, aE, 1.0) : ContElem::Arc(V, -d, aE, aS, 1.0);
        double F = GetElemLength(kKindArc, arc);
        if (F < kTol)
            continue;
        // Replaces the last appended element by t and, when u is the first, the first by u.
        auto takeBoth = [&]() {
            // Element t was appended at the top of this pass and nothing has followed it, so it is
            // the last one. A changed u is normally appended in the next pass; just the closing
            // joint alters one already written, the first.
            if (raw.kinds[t] >= 1 && off.size() > 0)
                off.elems.back() = raw.elems[t];
            if (u == 0 && firstAppended >= 0 && raw.kinds[0] >= 1)
                off.elems[firstAppended] = raw.elems[0];
        };
        // More than a half turn means the raw offsets overlap on the inside of the corner. With d
        // = 2 and two lines, a left turn of 90 degrees sweeps 270 degrees, F = 9.42 against 6.28,
        // and is trimmed; a right turn sweeps 90 degrees, F = 3.14, and is filled below.
        if (F > kPi * ad + kTol) {
            ContElem joint;
            if (raw.kinds[t] >= 0 && raw.kinds[u] >= 0 &&
                TrimElemsToMeet(raw.kinds[t], raw.elems[t], raw.kinds[u], raw.elems[u], joint) == 0) {
                takeBoth();
            } else {
                // When trimming fails or a neighbour has collapsed, a straight link keeps the
                // chain unbroken for the later split and pruning.
                off.push(kKindLine, ContElem::Line(E, S));
            }
            continue;
        }
        if (cornerMode == 1 && raw.kinds[t] >= 1 && raw.kinds[u] >= 1) {
            double len = std::fabs(F - kPi * ad) < kTol ? ad + kDegenerate : ad;
            MakeSquareCorner(len, raw.kinds[t], raw.elems[t], raw.kinds[u], raw.elems[u], off);
            continue;
        }
        // Also reached in square mode when a neighbour has collapsed; its negative kind is refused
        // there, so the joint becomes the arc.
        if (ExtendElemsToCorner(d, raw.kinds[t], raw.elems[t], raw.kinds[u], raw.elems[u]) == 0) {
            takeBoth();
        } else {
            off.push(kKindArc, arc);
        }
    }
    return kOffsetOk;
}

namespace {

// Steps 5 to 11 of the offset; the caller maps an outward failure to 1050.
int OffsetStages(double d, int cornerMode, int side, int direction, int open, const Contour& clean, OffsetResult& out)
{
    Contour off;
    bool single = false;
    int r = BuildOffsetContour(d, cornerMode, open, clean, off, single);
    // A vanished contour counts as success with nothing written; OffsetCont turns that into a
    // failure when the offset goes outward.
    if (r == 1)
        return kOffsetOk;
    if (r != kOffsetOk)
        return r;
    if (single) {
        if (off.size() == 1) {
            out.info.push_back({open, 1});
            out.kinds.push_back(off.kinds[0]);
            out.elems.push_back(off.elems[0]);
        }
        return kOffsetOk;
    }
    const double ad = std::fabs(d);
    if (off.size() == 0)
        return kOffsetAssembly;

    OffsetPieces pieces;
    if (SplitOffsetCont(ad, clean, off, pieces) != 0)
        return kOffsetSplit;
    std::vector<int> states(pieces.source);
    int last = pieces.size() - 1;
    // An open contour passes its first and last piece as its two ends; a closed one has none and
    // passes -1 for both.
    if (PruneDanglingPieces(open == 1 ? 0 : -1, open == 1 ? last : -1, pieces, states) != 0)
        return kOffsetPrune;
    OffsetResult loops;
    if (AssembleOffsetLoops(side, direction, pieces, states, loops) != 0)
        return kOffsetAssembly;
    if (SelectOffsetResult(loops, out) != 0)
        return kOffsetSelect;
    return kOffsetOk;
}

} // namespace

// Works on a cleaned copy, so the caller's arrays stay untouched. Cleaning comes first because it
// also decides whether the contour is open, which settles whether a direction is needed. A
// positive distance moves left of the running direction.
int OffsetCont(double distance, int cornerMode, int n, const int* kinds, const ContElem* elems, OffsetResult& out)
{
    out.clear();
    if (n < 1)
        return kOffsetNoInput;
    Contour clean;
    clean.kinds.assign(kinds, kinds + n);
    clean.elems.assign(elems, elems + n);
    int open = 0;
    if (CleanContForOffset(kCleanTol, clean, open) != 0)
        return kOffsetCleanup;
    const int m = clean.size();
    if (std::fabs(distance) < kTol) {
        out.info.push_back({open, m});
        out.kinds = clean.kinds;
        out.elems = clean.elems;
        return kOffsetOk;
    }
    int direction = -1;
    if (open == 0) {
        direction = GetContDirection(m, clean.kinds.data(), clean.elems.data());
        if (direction == -10)
            return kOffsetDirection;
        if (direction == -1)
            return kOffsetOk;
    }
    const int side = distance < 0.0 ? 1 : 0;
    // An open contour keeps direction -1 and so never counts as outward.
    const bool outward = (direction == 1 && side == 0) || (direction == 0 && side == 1);
    int status = OffsetStages(distance, cornerMode, side, direction, open, clean, out);
    // An inward offset may rightly shrink to nothing and returns success with an empty result, but
    // a closed contour growing outward must leave something, so emptiness is reported as a failure
    // there.
    if (outward && (status != kOffsetOk || out.contourCount() == 0)) {
        out.clear();
        return kOffsetOutwardEmpty;
    }
    if (status != kOffsetOk)
        out.clear();
    return status;
}

} // namespace contour
