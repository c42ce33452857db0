// Split of the raw offset contour and the clearance filter (see the header).
#include "core/engine/contour/OffsetSplit.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/OffsetCleanup.h"
#include "core/engine/contour/RangeTree.h"

#include <algorithm>
#include <cmath>

namespace contour {

namespace {

/// mm^2 over the squared length: both ends of a line more than 2e-6 (twice kTol) to one side of
/// another, squared, so that the two can neither cross nor touch within CrossSegs' kTol.
constexpr double kClearSideSq = 4e-12;
/// mm: the reach of the tree queries beyond the clearance, for the rounding of the boxes.
constexpr double kReachMarginMm = 1e-5;

struct Seg {
    Pnt a, b, u;
    double len = 0.0;
};

Seg SegOf(const ContElem& e)
{
    Seg s{e.p0(), e.p1(), {}, 0.0};
    GetUnitVector(s.a, s.b, s.u, s.len);
    return s;
}

struct ArcInfo {
    ArcView v;
    double len = 0.0;
    Pnt start, end; // of the stored counter-clockwise range
};

ArcInfo ArcOf(const ContElem& e)
{
    ArcInfo a;
    a.v = ToArcView(e);
    a.v.direction = 0; // the clearance tests take the stored range
    a.len = GetArcElemLength(a.v.radius, a.v.range);
    GetCirclePnt(a.v.range[0], a.v.centre, a.v.radius, a.start);
    GetCirclePnt(a.v.range[1], a.v.centre, a.v.radius, a.end);
    return a;
}

bool OnSeg(double x, Pnt p, const Seg& s)
{
    return PntOnSegWithin(x, p, s.a, s.u, s.len) == 1;
}
bool OnArc(double x, Pnt p, const ArcInfo& a)
{
    return PntOnArcWithin(x, p, a.v.centre, a.v.radius, a.v.range, a.len) == 1;
}

bool InteriorCross(int k, int codes[2][2])
{
    for (int i = 0; i < k; ++i)
        if (codes[i][0] == 0 && codes[i][1] == 0)
            return true;
    return false;
}

// Whether the point is strictly inside the segment (kTol from its ends).
bool StrictlyInSeg(Pnt p, const Seg& s)
{
    double along = Dot(p - s.a, s.u);
    return along > kTol && along < s.len - kTol;
}

bool StrictlyInArc(Pnt p, const ArcInfo& a)
{
    double s = GetArcParam(GetPntAngle(a.v.centre, p), 0, a.v.range) * a.len;
    return s > kTol && s < a.len - kTol;
}

double LineDist(Pnt p, const Seg& s)
{
    return std::fabs(Cross(s.u, p - s.a));
}

// Whether both ends of q lie more than 2e-6 to one side of p's line: then the two lines can
// neither cross nor touch within the kTol position tolerance of CrossSegs.
bool OneSideOf(const ContElem& p, const ContElem& q)
{
    Pnt d = p.p1() - p.p0();
    double c0 = Cross(d, q.p0() - p.p0()), c1 = Cross(d, q.p1() - p.p0());
    double t2 = kClearSideSq * Dot(d, d);
    return (c0 > 0.0) == (c1 > 0.0) && c0 * c0 > t2 && c1 * c1 > t2;
}

double PntSegDist2(Pnt p, Pnt a, Pnt b)
{
    Pnt d = b - a;
    double l2 = Dot(d, d);
    double t = l2 > 0.0 ? std::clamp(Dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
    Pnt f = a + t * d;
    return PntDist2(p, f);
}

// A segment kept as its start, its vector and the vector's squared length, for many distance
// queries: PntSegDist2 to it with the same arithmetic, skipping the division where the foot
// is clamped to an end.
struct SegSpan {
    Pnt a, d;
    double l2 = 0.0;

    SegSpan(Pnt from, Pnt to) : a(from), d(to - from), l2(Dot(d, d)) { }

    double dist2(Pnt p) const
    {
        if (!(l2 > 0.0))
            return Sq(a - p);
        double num = Dot(p - a, d);
        if (num <= 0.0)
            return Sq(a - p);
        if (num >= l2)
            return Sq((a + d) - p);
        return Sq((a + (num / l2) * d) - p);
    }

    static double Sq(Pnt v) { return Dot(v, v); }
};

// A lower bound of the squared distance between two elements: exact for two lines, the
// distance between their boxes otherwise. Every clearance test fires only for elements closer
// than the clearance, so farther pairs need no test.
double DistLowerBound2(int ka, const ContElem& a, const Box& boxA, int kb, const ContElem& b, const Box& boxB)
{
    if (IsLine(ka) && IsLine(kb)) {
        if (!OneSideOf(a, b) && !OneSideOf(b, a))
            return 0.0;
        return std::min({PntSegDist2(a.p0(), b.p0(), b.p1()), PntSegDist2(a.p1(), b.p0(), b.p1()),
                         PntSegDist2(b.p0(), a.p0(), a.p1()), PntSegDist2(b.p1(), a.p0(), a.p1())});
    }
    return RangeTree::BoxDist2(boxA, boxB);
}

// CrossSegs for segments whose unit vectors are known (p moved by `shift`), with the same
// arithmetic as CrossLines: whether they meet within both (or, with `interior`, inside both),
// and the parameter along p.
bool SegsCross(const Seg& p, Pnt shift, const Seg& q, bool interior, double& t1)
{
    if (p.len < kTol || q.len < kTol)
        return false;
    double mx = std::max(p.len, q.len);
    double t = Norm(q.u - p.u) * mx;
    if (!(t >= kTol && std::fabs(t - 2.0 * mx) >= kTol))
        return false;
    Pnt a = p.a + shift, b = p.b + shift;
    Pnt d1 = b - a, d2 = q.b - q.a, r = q.a - a;
    double den = Cross(d1, d2);
    if (den == 0.0)
        return false; // EXACT: as in CrossLines
    t1 = Cross(r, d2) / den;
    double t2 = Cross(r, d1) / den;
    int c1 = ClassifyParam(p.len, t1 * p.len), c2 = ClassifyParam(q.len, t2 * q.len);
    return interior ? (c1 == 0 && c2 == 0) : (c1 >= 0 && c2 >= 0);
}

bool SegsCrossInside(const Seg& p, Pnt shift, const Seg& q)
{
    double t = 0.0;
    return SegsCross(p, shift, q, /*interior=*/true, t);
}

int SegsClear(double x, const Seg& p, const Seg& q)
{
    if (SegsCrossInside(p, {}, q))
        return 20;
    if (OnSeg(x, q.a, p))
        return 30;
    if (OnSeg(x, q.b, p))
        return 40;
    if (OnSeg(x, p.a, q))
        return 50;
    if (OnSeg(x, p.b, q))
        return 60;
    Pnt n{-p.u.y, p.u.x};
    for (double s : {x, -x})
        if (SegsCrossInside(p, s * n, q))
            return 70;
    for (Pnt e : {p.a, p.b}) {
        if (LineDist(e, q) > x - kTol)
            continue;
        if (PntDist(e, q.a) < x - kTol)
            return 80;
        if (PntDist(e, q.b) < x - kTol)
            return 90;
        Pnt pts[2];
        if (CrossLineCircle(e, x, q.a, q.b, pts) == 2 && (StrictlyInSeg(pts[0], q) || StrictlyInSeg(pts[1], q)))
            return 100;
    }
    return 0;
}

} // namespace

int SegsWithinClearance(double x, const ContElem& piece, const ContElem& input)
{
    return SegsClear(x, SegOf(piece), SegOf(input));
}

int SegArcWithinClearance(double x, const ContElem& piece, const ContElem& input)
{
    Seg p = SegOf(piece);
    ArcInfo a = ArcOf(input);
    Pnt pts[2];
    double pairs[2][2];
    int codes[2][2];
    if (InteriorCross(CrossLineArcElems(a.v, p.a, p.b, pts, pairs, codes), codes))
        return 10;
    if (OnSeg(x, a.start, p))
        return 20;
    if (OnSeg(x, a.end, p))
        return 30;
    if (OnArc(x, p.a, a))
        return 40;
    if (OnArc(x, p.b, a))
        return 50;
    Pnt n{-p.u.y, p.u.x};
    for (double s : {x, -x})
        if (InteriorCross(CrossLineArcElems(a.v, p.a + s * n, p.b + s * n, pts, pairs, codes), codes))
            return 60;
    for (Pnt e : {p.a, p.b}) {
        double dc = PntDist(e, a.v.centre);
        if (dc < kDegenerate || dc > a.v.radius + x - kTol)
            continue;
        if (PntDist(e, a.start) < x - kTol)
            return 70;
        if (PntDist(e, a.end) < x - kTol)
            return 80;
        if (CrossCircles(e, x, a.v.centre, a.v.radius, pts) == 2 &&
            (StrictlyInArc(pts[0], a) || StrictlyInArc(pts[1], a)))
            return 90;
    }
    return 0;
}

int ArcSegWithinClearance(double x, const ContElem& piece, const ContElem& input)
{
    ArcInfo a = ArcOf(piece);
    Seg q = SegOf(input);
    Pnt pts[2];
    double pairs[2][2];
    int codes[2][2];
    if (InteriorCross(CrossLineArcElems(a.v, q.a, q.b, pts, pairs, codes), codes))
        return 10;
    if (OnArc(x, q.a, a))
        return 20;
    if (OnArc(x, q.b, a))
        return 30;
    if (OnSeg(x, a.start, q))
        return 40;
    if (OnSeg(x, a.end, q))
        return 50;
    for (double r : {a.v.radius + x, a.v.radius - x}) {
        if (r < kTol)
            continue;
        ArcView w = a.v;
        w.radius = r;
        if (InteriorCross(CrossLineArcElems(w, q.a, q.b, pts, pairs, codes), codes))
            return 60;
    }
    for (Pnt e : {a.start, a.end}) {
        if (LineDist(e, q) > x - kTol)
            continue;
        if (PntDist(e, q.a) < x - kTol)
            return 70;
        if (PntDist(e, q.b) < x - kTol)
            return 80;
        if (CrossLineCircle(e, x, q.a, q.b, pts) == 2 && (StrictlyInSeg(pts[0], q) || StrictlyInSeg(pts[1], q)))
            return 90;
    }
    return 0;
}

int ArcsWithinClearance(double x, const ContElem& piece, const ContElem& input)
{
    ArcInfo a = ArcOf(piece), b = ArcOf(input);
    Pnt pts[2];
    double pairs[2][2];
    int codes[2][2];
    if (InteriorCross(CrossArcArcTwoPnts(a.v, b.v, pts, pairs, codes), codes))
        return 10;
    if (OnArc(x, b.start, a))
        return 20;
    if (OnArc(x, b.end, a))
        return 30;
    if (OnArc(x, a.start, b))
        return 40;
    if (OnArc(x, a.end, b))
        return 50;
    for (double r : {a.v.radius + x, a.v.radius - x}) {
        if (r < kDegenerate)
            continue;
        ArcView w = a.v;
        w.radius = r;
        if (InteriorCross(CrossArcArcTwoPnts(w, b.v, pts, pairs, codes), codes))
            return 60;
    }
    for (Pnt e : {a.start, a.end}) {
        double dc = PntDist(e, b.v.centre);
        if (dc < kDegenerate || dc > b.v.radius + x - kTol)
            continue;
        if (PntDist(e, b.start) < x - kTol)
            return 70;
        if (PntDist(e, b.end) < x - kTol)
            return 80;
        if (CrossCircles(e, x - kTol, b.v.centre, b.v.radius, pts) == 2 &&
            (StrictlyInArc(pts[0], b) || StrictlyInArc(pts[1], b)))
            return 90;
    }
    return 0;
}

int ElemsWithinClearance(double x, int kp, const ContElem& piece, int ki, const ContElem& input)
{
    bool lp = IsLine(kp), li = IsLine(ki);
    if (lp && li)
        return SegsWithinClearance(x, piece, input);
    if (lp)
        return SegArcWithinClearance(x, piece, input);
    if (li)
        return ArcSegWithinClearance(x, piece, input);
    return ArcsWithinClearance(x, piece, input);
}

int SplitOffsetCont(double K, const Contour& input, const Contour& raw, OffsetPieces& out)
{
    const int n = input.size(), m = raw.size();
    if (n < 1 || m < 1)
        return -10;
    std::vector<Box> inBoxes(n), rawBoxes(m);
    std::vector<Seg> inSegs(n);
    for (int i = 0; i < n; ++i) {
        inBoxes[i] = GetElemBoxPadded(input.kinds[i], input.elems[i]);
        if (IsLine(input.kinds[i]))
            inSegs[i] = SegOf(input.elems[i]);
    }
    std::vector<Seg> rawSegs(m);
    for (int i = 0; i < m; ++i) {
        rawBoxes[i] = GetElemBoxPadded(raw.kinds[i], raw.elems[i]);
        if (IsLine(raw.kinds[i]))
            rawSegs[i] = SegOf(raw.elems[i]);
    }
    // The clearance tests fire only for input elements closer than the clearance, so a piece
    // is tested against the elements of the input within that distance, found by a box tree
    // (a grid over the boxes grown by the clearance would hold more and more elements per
    // cell as the contour gets denser).
    RangeTree inTree;
    inTree.build(inBoxes);
    RangeTree rawTree;
    rawTree.build(rawBoxes);
    const double reach = K + kReachMarginMm;
    std::vector<int> cand;
    std::vector<double> params;
    int lastHit = -1; // the input element that stopped the latest piece
    for (int i = 0; i < m; ++i) {
        const int ki = raw.kinds[i];
        const ContElem& ei = raw.elems[i];
        const bool line = IsLine(ki);
        const double w = GetElemLength(ki, ei);
        const int dir = !line && ei.r() < 0.0 ? 1 : 0;
        const double range[2] = {ei.a0(), ei.a1()};
        params.assign({0.0, 1.0});
        cand.clear();
        rawTree.overlapping(rawBoxes[i], cand);
        for (int j : cand) {
            if (j == i)
                continue;
            if (line && IsLine(raw.kinds[j])) {
                if (OneSideOf(ei, raw.elems[j]) || OneSideOf(raw.elems[j], ei))
                    continue;
                // CrossElemsFine of two lines is CrossSegs; the unit vectors are at hand.
                double t = 0.0;
                if (!SegsCross(rawSegs[i], {}, rawSegs[j], /*interior=*/false, t))
                    continue;
                if (w * std::fabs(t) < kTol)
                    t = 0.0;
                if (w * std::fabs(t - 1.0) < kTol)
                    t = 1.0;
                params.push_back(t);
                continue;
            }
            Pnt pts[2];
            double pairs[2][2];
            int codes[2][2];
            int k = CrossElemsFine(ki, ei, raw.kinds[j], raw.elems[j], pts, pairs, codes);
            for (int p = 0; p < k; ++p) {
                double t = line ? pairs[p][0] : GetArcParam(pairs[p][0], dir, range);
                if (w * std::fabs(t) < kTol)
                    t = 0.0;
                if (w * std::fabs(t - 1.0) < kTol)
                    t = 1.0;
                params.push_back(t);
            }
        }
        std::sort(params.begin(), params.end());
        for (std::size_t p = 1; p < params.size(); ++p) {
            double t0 = params[p - 1], t1 = params[p];
            ContElem piece;
            if (line) {
                if ((t1 - t0) * w <= kTol)
                    continue;
                Pnt a, b;
                LerpPnt(t0, ei.p0(), ei.p1(), a);
                LerpPnt(t1, ei.p0(), ei.p1(), b);
                piece = ContElem::Line(a, b);
            } else {
                double R = std::fabs(ei.r());
                double g0 = GetArcAngleAtParam(t0, dir, range), g1 = GetArcAngleAtParam(t1, dir, range);
                double sweep = dir == 0 ? g1 - g0 : g0 - g1;
                if (sweep < 0.0)
                    sweep += kTwoPi;
                if (std::fabs(g1 - g0) * R < kTol || sweep * R <= kTol)
                    continue;
                piece = dir == 0 ? ContElem::Arc(ei.centre(), R, g0, g1) : ContElem::Arc(ei.centre(), -R, g1, g0);
            }
            const Box box = GetElemBoxPadded(ki, piece);
            Seg pieceSeg;
            const SegSpan pieceSpan(piece.p0(), piece.p1());
            Pnt normal{};
            if (line) {
                pieceSeg = SegOf(piece);
                normal = {-pieceSeg.u.y, pieceSeg.u.x};
            }
            // Only the answer "some test fires" matters, so the order of the input elements is
            // free: the element that stopped the latest piece is tried first.
            auto fires = [&](int j) {
                if (line && IsLine(input.kinds[j])) {
                    // An input line wholly beyond the clearance on one side of the piece's line.
                    const ContElem& q = input.elems[j];
                    double c0 = Dot(normal, q.p0() - piece.p0()), c1 = Dot(normal, q.p1() - piece.p0());
                    if ((c0 > reach && c1 > reach) || (c0 < -reach && c1 < -reach))
                        return false;
                    // Or wholly beyond the clearance before the piece's start or after its end.
                    double a0 = Dot(pieceSeg.u, q.p0() - piece.p0()), a1 = Dot(pieceSeg.u, q.p1() - piece.p0());
                    if ((a0 < -reach && a1 < -reach) || (a0 > pieceSeg.len + reach && a1 > pieceSeg.len + reach))
                        return false;
                }
                if (line && IsLine(input.kinds[j])) {
                    const ContElem& q = input.elems[j];
                    const double r2 = reach * reach;
                    // Within the clearance when the lines cross or an end comes that close.
                    bool within = (!OneSideOf(piece, q) && !OneSideOf(q, piece)) || pieceSpan.dist2(q.p0()) <= r2 ||
                                  pieceSpan.dist2(q.p1()) <= r2;
                    if (!within) {
                        const SegSpan qSpan(q.p0(), q.p1());
                        within = qSpan.dist2(piece.p0()) <= r2 || qSpan.dist2(piece.p1()) <= r2;
                    }
                    return within && SegsClear(K - kTol, pieceSeg, inSegs[j]) != 0;
                }
                if (DistLowerBound2(ki, piece, box, input.kinds[j], input.elems[j], inBoxes[j]) > reach * reach)
                    return false;
                return ElemsWithinClearance(K - kTol, ki, piece, input.kinds[j], input.elems[j]) != 0;
            };
            bool clear = true;
            // The last element hit first: it is the likeliest to hit again.
            if ((lastHit >= 0 && RangeTree::BoxDist2(box, inBoxes[lastHit]) <= reach * reach && fires(lastHit)) ||
                inTree.any(box, reach, [&](int j) {
                    if (j == lastHit || !fires(j))
                        return false;
                    lastHit = j;
                    return true;
                })) {
                clear = false;
            }
            if (!clear)
                continue;
            out.kinds.push_back(ki);
            out.elems.push_back(piece);
            out.boxes.push_back(box);
            out.source.push_back(i);
        }
    }
    return 0;
}

} // namespace contour
