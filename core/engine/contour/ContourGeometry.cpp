// Geometry layer of the contour library (see the header). The tolerances are the library's
// fixed ones from ContourTypes.h; every routine works on caller-owned elements.
#include "core/engine/contour/ContourGeometry.h"

#include "core/engine/contour/ContourIndex.h"

#include <algorithm>
#include <cmath>

namespace contour {

namespace {

/// Radians: the least sweep an arc's parameter is divided by; a zero sweep takes it, so that
/// every angle lies in the gap.
constexpr double kLeastSweepRad = 1e-300;
/// mm^2: a point this close to a circle's centre (kTol squared) has no angle on it.
constexpr double kAtCentreMm2 = 1e-12;
/// None: coefficients of a sin/cos equation, scaled to at most 1 in size, under this are zero;
/// only their rounding lies under it.
constexpr double kZeroCoef = 1e-12;

Pnt ArcPnt(Pnt c, double r, double angle)
{
    // The sign of an arc's radius carries its running direction, so only the absolute value serves
    // as a length.
    return {c.x + std::fabs(r) * std::cos(angle), c.y + std::fabs(r) * std::sin(angle)};
}

double NormAngle(double a)
{
    // The remainder keeps the sign of its argument, hence the added turn below: -pi/2 stays -pi/2
    // here and becomes 3 pi/2.
    a = std::fmod(a, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

} // namespace

// ---- element geometry -----------------------------------------------------------------------

int GetElemEndPnts(int kind, const ContElem& e, Pnt& start, Pnt& end)
{
    if (IsLine(kind)) {
        start = e.p0();
        end = e.p1();
        return 0;
    }
    Pnt s = ArcPnt(e.centre(), e.r(), e.a0());
    Pnt t = ArcPnt(e.centre(), e.r(), e.a1());
    // The stored angles a0 to a1 run counter-clockwise whatever the direction; a negative radius
    // means that the arc is run from a1 back to a0. With radius -5, a0 = 0 and a1 = pi/2 about the
    // origin, it starts at (0, 5) and ends at (5, 0). The whole layer relies on this.
    if (e.r() >= 0.0) {
        start = s;
        end = t;
    } else {
        start = t;
        end = s;
    }
    return 0;
}

int GetElemGeometry(int kind, const ContElem& e, Pnt& start, Pnt& end, Pnt& centre, double& radius, double range[2])
{
    GetElemEndPnts(kind, e, start, end);
    // For a line, centre and radius are left untouched, so the caller may read them only for an
    // arc.
    if (IsLine(kind)) {
        range[0] = 0.0;
        range[1] = 1.0;
        return 0;
    }
    centre = e.centre();
    radius = std::fabs(e.r());
    range[0] = e.a0();
    range[1] = e.a1();
    // The result is the running direction, 1 for clockwise. The range stays in stored order, so
    // for a clockwise arc range[1] belongs to the start.
    return e.r() < 0.0 ? 1 : 0;
}

int GetElemEndTangents(int kind, const ContElem& e, Pnt& start, Pnt& startTangent, Pnt& end, Pnt& endTangent)
{
    GetElemEndPnts(kind, e, start, end);
    if (IsLine(kind)) {
        double len = 0.0;
        Pnt u;
        // A line without length has no direction. The result tells callers to do without the
        // tangents, which are not set then.
        if (GetUnitVector(start, end, u, len) != 0)
            return -10;
        startTangent = u;
        endTangent = u;
        return 0;
    }
    if (std::fabs(e.r()) < kTol)
        return -20;
    int dir = e.r() < 0.0 ? 1 : 0;
    GetCircleTangent(start, dir, e.centre(), startTangent);
    GetCircleTangent(end, dir, e.centre(), endTangent);
    return 0;
}

int GetElemMidPnt(int kind, const ContElem& e, Pnt& mid)
{
    if (IsLine(kind)) {
        mid = 0.5 * (e.p0() + e.p1());
        return 0;
    }
    double a = 0.5 * (e.a0() + e.a1());
    // When the arc passes over angle 0, the mean of the stored angles lies on the opposite side.
    // From 3 pi/2 to pi/2 the mean is pi; adding pi gives 2 pi, the middle of the arc.
    if (e.a1() < e.a0())
        a += kPi;
    if (a > kTwoPi)
        a -= kTwoPi;
    mid = ArcPnt(e.centre(), e.r(), a);
    return 0;
}

void MakeArcElem(Pnt start, Pnt end, const double circle[3], ContElem& out)
{
    Pnt c{circle[0], circle[1]};
    double r = circle[2];
    double as = GetPntAngle(c, start);
    double ae = GetPntAngle(c, end);
    out = ContElem::Arc(c, r, 0.0, 0.0);
    // Coinciding ends mean a full circle, never an empty arc. The second angle is a turn above the
    // first and may exceed 2 pi; the radius keeps its sign and so the direction. CopySubCont
    // relies on this for a loop made of one circle.
    if (PntsDiffer(start, end) == 0) {
        out.v[4] = as;
        out.v[5] = as + kTwoPi;
    } else if (r >= 0.0) {
        out.v[4] = as;
        out.v[5] = ae;
    } else {
        // A clockwise arc is stored with its end angle first, in keeping with the
        // counter-clockwise order of the stored angles.
        out.v[4] = ae;
        out.v[5] = as;
    }
}

void MoveElemStart(int kind, ContElem& e, Pnt p)
{
    if (IsLine(kind)) {
        e.v[0] = p.x;
        e.v[1] = p.y;
    } else if (e.r() < 0.0) {
        // The start of a clockwise arc is held by its second angle. Centre and radius do not
        // change, so the arc begins exactly at p only if p lies on its circle.
        e.v[5] = GetPntAngle(e.centre(), p);
    } else {
        e.v[4] = GetPntAngle(e.centre(), p);
    }
}

void MoveElemEnd(int kind, ContElem& e, Pnt p)
{
    if (IsLine(kind)) {
        e.v[3] = p.x;
        e.v[4] = p.y;
    } else if (e.r() < 0.0) {
        // The end of a clockwise arc is held by its first angle, the mirror image of
        // MoveElemStart.
        e.v[4] = GetPntAngle(e.centre(), p);
    } else {
        e.v[5] = GetPntAngle(e.centre(), p);
    }
}

double GetArcElemLength(double r, const double range[2])
{
    return ArcSweep(range[0], range[1]) * std::fabs(r);
}

double GetElemLength(int kind, const ContElem& e)
{
    if (IsLine(kind))
        return PntDist(e.p0(), e.p1());
    return ArcSweep(e.a0(), e.a1()) * std::fabs(e.r());
}

int GetArcParamInfo(double r, const double range[2], double& sweep, double& fullTurn, double& wrapMid, double& length)
{
    if (std::fabs(r) < kTol)
        return -10;
    sweep = ArcSweep(range[0], range[1]);
    length = sweep * std::fabs(r);
    if (length < kTol)
        return -20;
    // Both values are in units of the arc's own parameter. A quarter arc has a full turn at 4 and
    // the middle of its gap at (4 + 1) / 2 = 2.5.
    fullTurn = kTwoPi / sweep;
    wrapMid = (fullTurn + 1.0) / 2.0;
    return 0;
}

double GetArcParam(double angle, int direction, const double range[2])
{
    double c = ArcSweep(range[0], range[1]);
    if (c < kLeastSweepRad)
        c = kLeastSweepRad; // a zero sweep: every angle lies in the gap
    // The parameter is 0 at the start of the range and 1 at its end, and e is what a full turn
    // amounts to.
    double d = (angle - range[0]) / c;
    double e = kTwoPi / c;
    if (d < 0.0)
        d += e;
    if (direction == 1) {
        // A clockwise arc is measured from its other end: on a range from 0 to pi/2, angle 0 has
        // parameter 1 and angle pi/2 has 0.
        d = 1.0 - d;
        if (d < 0.0)
            d += e;
    }
    // Angles off the arc are split at the middle of the gap, so that each is measured from the
    // nearer end. For a quarter arc from 0, angle pi gives 2, past the end, while 3 pi/2 gives 3,
    // which is over 2.5 and becomes -1, before the start.
    return d >= (e + 1.0) / 2.0 ? d - e : d;
}

double GetArcAngleAtParam(double t, int direction, const double range[2])
{
    double sweep = ArcSweep(range[0], range[1]);
    double a = direction == 1 ? range[1] - t * sweep : range[0] + t * sweep;
    // At most one turn is added or taken off, which suffices for parameters on the arc but not for
    // ones far outside 0 to 1.
    if (a < 0.0)
        a += kTwoPi;
    else if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

double GetPntAngle(Pnt c, Pnt p)
{
    double dx = p.x - c.x, dy = p.y - c.y;
    // Real angles are never negative here, so -10 stands for "no angle"; NearestOnElem tests the
    // sign to recognise it.
    if (dx * dx + dy * dy < kAtCentreMm2)
        return -10.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

void GetTangentAtAngle(double angle, int direction, Pnt& out)
{
    // At angle 0 the clockwise tangent is (0, -1) and the counter-clockwise one (0, 1). Both have
    // unit length.
    if (direction == 1)
        out = {std::sin(angle), -std::cos(angle)};
    else
        out = {-std::sin(angle), std::cos(angle)};
}

void GetCircleTangent(Pnt onCircle, int direction, Pnt centre, Pnt& out)
{
    GetTangentAtAngle(GetPntAngle(centre, onCircle), direction, out);
}

void GetCirclePnt(double angle, Pnt centre, double r, Pnt& out)
{
    out = ArcPnt(centre, r, angle);
}

double GetSegParam(Pnt point, Pnt a, Pnt b)
{
    Pnt d = b - a;
    double l2 = Dot(d, d);
    // Coinciding ends would divide by zero; the parameter is then that of a.
    if (l2 <= 0.0)
        return 0.0;
    // The value is not limited to 0 to 1: outside that range the foot lies beyond an end, and
    // callers decide what to do about it.
    return Dot(point - a, d) / l2;
}

int PntsDiffer(Pnt p, Pnt q)
{
    // Each axis is compared on its own with kAxisTol, while PntsApart takes the true distance
    // against kTol; the two can disagree for close points.
    return (std::fabs(p.x - q.x) < kAxisTol && std::fabs(p.y - q.y) < kAxisTol) ? 0 : 1;
}
int PntsApart(Pnt p, Pnt q)
{
    return PntDist(p, q) >= kTol ? 1 : 0;
}

void ConvEllipseAngles(double a, double b, const double in[3], double out[3])
{
    // The first value is the rotation of the ellipse and passes through. The other two are turned
    // from directions seen from the centre into the ellipse's parameter: with a = 2 and b = 1, a
    // direction of 45 degrees becomes atan2(0.707, 0.354), about 63.4 degrees. On a circle they
    // are merely normalised.
    out[0] = in[0];
    for (int i = 1; i < 3; ++i)
        out[i] = NormAngle(std::atan2(std::sin(in[i]) / b, std::cos(in[i]) / a));
}

int SolveTrigInRange(double a, double b, double c, const double range[2], double out[2])
{
    double h = std::max(std::fabs(a), std::fabs(b));
    // Without a sine or cosine part there is nothing to solve for, so no angle is returned, not
    // even when c is zero as well.
    if (h < kZeroCoef)
        return 0;
    h = std::max(h, std::fabs(c));
    double an = a / h, bn = b / h, cn = c / h;
    if (std::fabs(an) < kZeroCoef)
        an = 0.0;
    if (std::fabs(bn) < kZeroCoef)
        bn = 0.0;
    if (std::fabs(cn) < kZeroCoef)
        cn = 0.0;
    double w = Norm({an, bn});
    if (w < kZeroCoef)
        return 0;
    // The equation a cos x + b sin x + c = 0 is rewritten as w cos(x - alpha) = -c, which gives x
    // = alpha + beta and x = alpha - beta. For a = 1, b = c = 0 these are pi/2 and 3 pi/2; with a
    // range from 0 to pi only pi/2 is kept.
    double alpha = NormAngle(std::atan2(bn, an));
    double x = -cn / w;
    // Rounding can push a double root slightly over 1, so a small excess is allowed and then
    // clamped, since the arc cosine is not defined there.
    if (std::fabs(x) > 1.000001)
        return 0;
    x = std::clamp(x, -1.0, 1.0);
    double beta = std::acos(x);
    double sweep = ArcSweep(range[0], range[1]);
    int count = 0;
    for (double cand : {alpha + beta, alpha - beta}) {
        cand = NormAngle(cand);
        // Only angles on the range, its ends included, are kept. A double root comes out twice, so
        // the count does not tell different solutions apart.
        if (ClassifyParam(sweep, GetArcParam(cand, 0, range) * sweep) >= 0)
            out[count++] = cand;
    }
    return count;
}

// ---- whole contours -------------------------------------------------------------------------

double GetContLength(int n, const int* kinds, const ContElem* elems)
{
    if (n <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += GetElemLength(kinds[i], elems[i]);
    // A length that is only rounding becomes a true 0, which callers can test before they divide
    // by it.
    return sum < kTol ? 0.0 : sum;
}

// The sum of y dx round a closed contour is the enclosed area with a sign: negative when run
// counter-clockwise. For the unit square run from (0, 0) over (1, 0) and (1, 1), the bottom and
// the sides give 0 and the top, run towards smaller x, gives -1.
double GetContAreaIntegral(int n, const int* kinds, const ContElem* elems)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const ContElem& e = elems[i];
        if (IsLine(kinds[i])) {
            // Trapezoid under the segment: integral of y dx.
            sum += (e.v[3] - e.v[0]) * (e.v[1] + (e.v[4] - e.v[1]) / 2.0);
            continue;
        }
        // x = cx + R cos t, y = cy + R sin t, dx = -R sin t dt:
        // integral of y dx = R/4 [4 cy cos t + R (sin 2t - 2t)] between the stored angles.
        double R = std::fabs(e.r());
        double t0 = e.a0(), t1 = e.a1();
        // The angles have to rise for the integral, so an arc passing over angle 0 gets its end
        // moved up by a turn.
        if (t1 < t0)
            t1 += kTwoPi;
        auto F = [&](double t) { return 4.0 * e.v[1] * std::cos(t) + R * (std::sin(2.0 * t) - 2.0 * t); };
        double c = R * (F(t1) - F(t0)) / 4.0;
        // The integral was taken counter-clockwise; an arc run the other way contributes the
        // opposite amount.
        sum += e.r() < 0.0 ? -c : c;
    }
    return sum;
}

int GetContDirection(int n, const int* kinds, const ContElem* elems)
{
    if (n <= 0)
        return -10;
    double g = GetContAreaIntegral(n, kinds, elems);
    // Without a noticeable area there is no direction to speak of, and -1 is returned in place of
    // 0 (counter-clockwise) or 1 (clockwise).
    if (std::fabs(g) < kDegenerate)
        return -1;
    return g < 0.0 ? 0 : 1;
}

namespace {
double ContGap(int n, const int* kinds, const ContElem* elems)
{
    // Only the last end and the first start are compared; gaps between neighbouring elements go
    // unnoticed. The element count must be at least 1.
    Pnt s0, e0, s1, e1;
    GetElemEndPnts(kinds[0], elems[0], s0, e0);
    GetElemEndPnts(kinds[n - 1], elems[n - 1], s1, e1);
    return PntDist(s0, e1);
}
} // namespace

int IsContOpen(int n, const int* kinds, const ContElem* elems)
{
    if (n <= 0)
        return 1;
    return ContGap(n, kinds, elems) >= kCloseTol ? 1 : 0;
}

int IsContOpenFine(int n, const int* kinds, const ContElem* elems)
{
    if (n <= 0)
        return 1;
    return ContGap(n, kinds, elems) >= kTol ? 1 : 0;
}

void ReverseElem(int kind, ContElem& e)
{
    if (IsLine(kind)) {
        ContElem o = e;
        // The third and sixth values change places along with the points, so the heights of a ramp
        // line stay with their ends when the ramp is turned round.
        e.v[0] = o.v[3];
        e.v[1] = o.v[4];
        e.v[2] = o.v[5];
        e.v[3] = o.v[0];
        e.v[4] = o.v[1];
        e.v[5] = o.v[2];
    } else if (kind == kKindCircle || kind == kKindArc) {
        // The sign of the radius is the direction, so the stored angles stay as they are and the
        // start and end change places by themselves.
        e.v[3] = -e.v[3];
    }
}

int ReverseCont(int n, int* kinds, ContElem* elems)
{
    if (n < 1)
        return -1;
    // Elements are exchanged from both ends inwards and each is reversed once; with an odd count
    // the middle one is reversed in place. Doing it twice gives the contour back, which the ramp
    // code uses to restore its input.
    for (int i = 0, j = n - 1; i <= j; ++i, --j) {
        if (i == j) {
            ReverseElem(kinds[i], elems[i]);
            break;
        }
        std::swap(kinds[i], kinds[j]);
        std::swap(elems[i], elems[j]);
        ReverseElem(kinds[i], elems[i]);
        ReverseElem(kinds[j], elems[j]);
    }
    return 0;
}

namespace {

// The point at length u from the running start of one element.
Pnt ElemPntAt(int kind, const ContElem& e, double u, double length)
{
    if (IsLine(kind)) {
        Pnt d;
        double l;
        GetUnitVector(e.p0(), e.p1(), d, l);
        return e.p0() + u * d;
    }
    double sweep = ArcSweep(e.a0(), e.a1());
    // A clockwise arc is measured from a1 downwards. The length divides here, and LocateContLength
    // rejects elements shorter than kTol before it calls this.
    double a = e.r() >= 0.0 ? e.a0() + sweep * u / length : e.a1() - sweep * u / length;
    return ArcPnt(e.centre(), e.r(), a);
}

double ReduceLength(double s, double total)
{
    // Whole rounds are taken off, then a negative rest is moved up: with a total of 10, 25 becomes
    // 5 and -3 becomes 7. The total must not be zero; both callers test that first.
    s = s - total * std::trunc(s / total);
    if (s > total)
        s -= total;
    if (s < 0.0)
        s += total;
    return s;
}

} // namespace

int LocateContLength(double s, double total, int n, const int* kinds, const ContElem* elems, int& code, int& index,
                     Pnt& out)
{
    if (n <= 0)
        return -10;
    Pnt s0, e0, s1, e1;
    GetElemEndPnts(kinds[0], elems[0], s0, e0);
    GetElemEndPnts(kinds[n - 1], elems[n - 1], s1, e1);
    // Only a contour whose ends meet can be gone round more than once. On one that does not close,
    // a length past its end is answered with its last point at the bottom of this function.
    if (total > 0.0 && PntsDiffer(s0, e1) == 0)
        s = ReduceLength(s, total);
    if (std::fabs(s) < kTol) {
        code = 1;
        index = 0;
        out = s0;
        return 0;
    }
    if (std::fabs(s - total) < kTol) {
        code = 2;
        index = n - 1;
        out = e1;
        return 0;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        double len = GetElemLength(kinds[i], elems[i]);
        sum += len;
        // A length that falls on a vertex is reported as the end of the element before it, not as
        // the start of the next one.
        if (std::fabs(sum - s) < kTol) {
            Pnt a, b;
            GetElemEndPnts(kinds[i], elems[i], a, b);
            code = 2;
            index = i;
            out = b;
            return 0;
        }
        if (sum > s) {
            if (len < kTol)
                return -10;
            // With elements of 10 and 20 and s = 14, the sum passes s at 30, and u = 20 - 16 = 4
            // along the second element.
            double u = len - (sum - s);
            out = ElemPntAt(kinds[i], elems[i], u, len);
            code = ClassifyParam(len, u);
            index = i;
            return 0;
        }
    }
    code = 2;
    index = n - 1;
    out = e1;
    return 0;
}

int GetContPntAtLength(double s, double total, int n, const int* kinds, const ContElem* elems, Pnt& out)
{
    if (n <= 0)
        return -10;
    // The length is wrapped for open contours too, unlike in LocateContLength, so going past the
    // end continues from the start.
    if (total > 0.0)
        s = ReduceLength(s, total);
    int code = 0, index = 0;
    LocateContLength(s, total, n, kinds, elems, code, index, out);
    return 0;
}

namespace {
// Length along one element from its running start to a point on it.
double LengthOnElem(int kind, const ContElem& e, Pnt p)
{
    if (IsLine(kind))
        return PntDist(e.p0(), p);
    double range[2] = {e.a0(), e.a1()};
    double len = GetElemLength(kind, e);
    // The parameter can be negative or above 1 when p is not on the arc, so the length then is as
    // well; for a line it is a plain distance and never negative.
    double t = GetArcParam(GetPntAngle(e.centre(), p), e.r() < 0.0 ? 1 : 0, range);
    return t * len;
}
} // namespace

double GetContLengthRatio(double total, ContPos pos, Pnt point, int n, const int* kinds, const ContElem* elems)
{
    if (pos.index < 0 || pos.index >= n)
        return -10.0;
    if (total <= 0.0)
        return 0.0;
    const ContElem& e0 = elems[0];
    // On a full circle the start and the end are the same point, so the general sum below would
    // give 0 or the whole length depending on the code.
    if (n == 1 && !IsLine(kinds[0]) && std::fabs(GetElemLength(kinds[0], e0) - kTwoPi * std::fabs(e0.r())) < kTol) {
        // A single full circle measures from a0; its start and end positions both give 0.
        if (pos.code != 0)
            return 0.0;
        double a = GetPntAngle(e0.centre(), point) - e0.a0();
        if (a < 0.0)
            a += kTwoPi;
        // Run clockwise, the way to a point is the rest of the turn: a point a quarter turn
        // counter-clockwise of a0 is reached after three quarters of the circle.
        if (e0.r() < 0.0)
            a = kTwoPi - a;
        return a * std::fabs(e0.r()) / total;
    }
    double sum = 0.0;
    for (int i = 0; i < pos.index; ++i)
        sum += GetElemLength(kinds[i], elems[i]);
    // A position at the end of an element adds all of it, one inside adds the way to the point,
    // and one at the start adds nothing.
    if (pos.code == 2)
        sum += GetElemLength(kinds[pos.index], elems[pos.index]);
    else if (pos.code == 0)
        sum += LengthOnElem(kinds[pos.index], elems[pos.index], point);
    return sum / total;
}

void NearestOnElem(Pnt p, int kind, const ContElem& e, Pnt& foot, double& s, double& len)
{
    len = GetElemLength(kind, e);
    if (IsLine(kind)) {
        double t = GetSegParam(p, e.p0(), e.p1());
        // When the foot lies off the segment the nearer end takes its place, the end point winning
        // a tie.
        if (t <= -kTol || t >= 1.000001)
            t = PntDist2(p, e.p1()) <= PntDist2(p, e.p0()) ? 1.0 : 0.0;
        LerpPnt(t, e.p0(), e.p1(), foot);
        s = t * len;
        return;
    }
    int dir = e.r() < 0.0 ? 1 : 0;
    double range[2] = {e.a0(), e.a1()};
    double ang = GetPntAngle(e.centre(), p);
    // From the centre all points of the arc are equally far; its running start is chosen, which is
    // a1 for a clockwise arc.
    if (ang < 0.0)
        ang = dir == 1 ? e.a1() : e.a0();
    double t = GetArcParam(ang, dir, range);
    // Off the arc, the real distances to its two ends decide, and the angle is worked out again so
    // that the foot is an end of the arc.
    if (t <= -kTol || t >= 1.000001) {
        Pnt a, b;
        GetElemEndPnts(kind, e, a, b);
        t = PntDist2(p, b) <= PntDist2(p, a) ? 1.0 : 0.0;
        ang = GetArcAngleAtParam(t, dir, range);
    }
    foot = ArcPnt(e.centre(), e.r(), ang);
    s = t * len;
}

int NearestAmong(Pnt p, const int* kinds, const ContElem* elems, const int* candidates, int count, int& code,
                 int& index, Pnt& nearest, double& distance)
{
    double best = kHuge;
    double bestS = 0.0, bestLen = 0.0;
    for (int c = 0; c < count; ++c) {
        // Without a candidate list the elements 0 to count - 1 are searched in turn; with one,
        // index still refers to the full arrays.
        int i = candidates ? candidates[c] : c;
        Pnt foot;
        double s = 0.0, len = 0.0;
        NearestOnElem(p, kinds[i], elems[i], foot, s, len);
        double d2 = PntDist2(p, foot);
        // At equal distance the earlier candidate stays, so a vertex shared by two elements is not
        // taken over by the later one.
        if (d2 < best) {
            best = d2;
            index = i;
            nearest = foot;
            bestS = s;
            bestLen = len;
        }
    }
    code = ClassifyParam(bestLen, bestS);
    distance = std::sqrt(best);
    // Within kTol the point counts as lying on the contour: the distance is set to exactly 0 and
    // the result 1 says so.
    if (distance < kTol) {
        distance = 0.0;
        return 1;
    }
    return 0;
}

int GetNearestContPnt(Pnt p, int n, const int* kinds, const ContElem* elems, int& code, int& index, Pnt& nearest,
                      double& distance)
{
    if (n <= 0)
        return -10;
    return NearestAmong(p, kinds, elems, nullptr, n, code, index, nearest, distance);
}

namespace {

// The point kStep from a vertex along an element: backwards from its end or forwards from its start.
Pnt ProbeOnElem(int kind, const ContElem& e, bool fromEnd)
{
    // mm: far over the points' coincidence (kTol), so the probe stands off the vertex, and
    // half the tightest bound a path keeps, so it lies on the element's stretch next to it.
    constexpr double kStep = 0.001;
    Pnt a, b;
    GetElemEndPnts(kind, e, a, b);
    if (IsLine(kind)) {
        Pnt u;
        double l;
        GetUnitVector(a, b, u, l);
        return fromEnd ? b - kStep * u : a + kStep * u;
    }
    // The step is turned into an angle by the radius: 0.001 on a radius of 10 is 0.0001 radians.
    double da = kStep / std::fabs(e.r());
    bool cw = e.r() < 0.0;
    // Running direction: counter-clockwise increases the angle.
    double ang = fromEnd ? (cw ? e.a0() + da : e.a1() - da) : (cw ? e.a1() - da : e.a0() + da);
    return ArcPnt(e.centre(), e.r(), ang);
}

Pnt ElemTangentAt(int kind, const ContElem& e, Pnt at)
{
    if (IsLine(kind)) {
        Pnt u;
        double l;
        GetUnitVector(e.p0(), e.p1(), u, l);
        return u;
    }
    Pnt t;
    GetCircleTangent(at, e.r() < 0.0 ? 1 : 0, e.centre(), t);
    return t;
}

} // namespace

int LocatePntInCont(Pnt p, int n, const int* kinds, const ContElem* elems)
{
    if (n <= 0)
        return -10;
    Box box = GetContBox(n, kinds, elems);
    // The test itself is in LocatePntInContWith; here it gets plain searches through all elements.
    // The area is passed as a function, so it is only worked out when the box and the distance
    // have not settled the question.
    return LocatePntInContWith(
        p, n, kinds, elems, box, [&]() { return GetContAreaIntegral(n, kinds, elems); },
        [&](Pnt q, int& code, int& index, Pnt& near, double& dist) {
            return GetNearestContPnt(q, n, kinds, elems, code, index, near, dist);
        },
        [&](const ContElem& ray, bool& atVertex) {
            return CountRayCrossings(ray, kinds, elems, nullptr, n, atVertex);
        });
}

int CountRayCrossings(const ContElem& ray, const int* kinds, const ContElem* elems, const int* candidates, int count,
                      bool& atVertex)
{
    int total = 0;
    // One hit at an element's end makes the count useless, since a vertex may be counted twice or
    // only touched. The search stops there and the caller tries another ray.
    for (int c = 0; c < count && !atVertex; ++c) {
        int i = candidates ? candidates[c] : c;
        Pnt pts[2];
        double pairs[2][2];
        int codes[2][2];
        int k = CrossElems(kKindLine, ray, kinds[i], elems[i], pts, pairs, codes);
        for (int j = 0; j < k; ++j)
            if (codes[j][1] != 0)
                atVertex = true;
        total += k;
    }
    return total;
}

// The result is 0 for inside, 1 for outside, 2 for on the contour, and negative when no answer is
// found. The cheap tests come first: the box, then the distance, then the side of the nearest
// element; a ray is cast only if the side stays in doubt.
int LocatePntInContWith(Pnt p, int n, const int* kinds, const ContElem* elems, const Box& box,
                        const std::function<double()>& area, const NearestFn& nearestFn, const RayFn& rayCrossings)
{
    if (n <= 0)
        return -10;
    if (p.x < box.xmin || p.x > box.xmax || p.y < box.ymin || p.y > box.ymax)
        return 1;
    int code = 0, index = 0;
    Pnt nearest;
    double dist = 0.0;
    int on = nearestFn(p, code, index, nearest, dist);
    if (on < 0)
        return -20;
    if (on == 1)
        return 2;
    double g = area();
    // A contour that encloses nothing has neither an inside nor a direction, and the side test
    // below needs the sign of the area.
    if (std::fabs(g) < kDegenerate)
        return -30;
    Pnt v = nearest - p;
    bool rayTest = false;
    Pnt at = nearest;
    int elem = index;
    if (code == 1 || code == 2) {
        // At a corner the two elements can put the point on different sides. The neighbours are
        // found round the end of the arrays, so the last element precedes the first.
        int before = code == 1 ? (index == 0 ? n - 1 : index - 1) : index;
        int after = code == 1 ? index : (index == n - 1 ? 0 : index + 1);
        Pnt pa = ProbeOnElem(kinds[before], elems[before], /*fromEnd=*/true);
        Pnt pb = ProbeOnElem(kinds[after], elems[after], /*fromEnd=*/false);
        double da = PntDist2(pa, p), db = PntDist2(pb, p);
        // A short way from the corner on each element, the nearer probe tells which element faces
        // the point. If the two are too alike to decide, the ray settles it.
        if (std::fabs(da - db) < kDegenerate) {
            rayTest = true;
        } else if (da < db) {
            at = pa;
            elem = before;
        } else {
            at = pb;
            elem = after;
        }
    }
    if (!rayTest) {
        Pnt t = ElemTangentAt(kinds[elem], elems[elem], at);
        // The sign tells the side: with the tangent (1, 0), the nearest point (0, 0) and p = (0,
        // 1), v is (0, -1) and e is 1, so p lies to the left.
        double e = t.y * v.x - t.x * v.y;
        if (std::fabs(e) > kFineTol) {
            bool left = e > 0.0; // the point lies left of the element's running direction
            // A negative integral means counter-clockwise, which has the inside on its left; the
            // other direction has it on its right.
            if (g < 0.0)
                return left ? 0 : 1;
            return left ? 1 : 0;
        }
    }
    // Ray test: turn the ray away from element ends until it crosses only element interiors.
    double angle = std::atan2(nearest.y - p.y, nearest.x - p.x);
    // The point is inside the box here, so a ray as long as the box's diagonal reaches its edge in
    // every direction and misses no element on its way.
    double w = Norm({box.xmax - box.xmin, box.ymax - box.ymin});
    if (w < kDegenerate)
        return -40;
    // Each attempt turns the ray by a hundredth of a full turn, so 98 attempts never repeat a
    // direction. The first one is already turned away from the nearest point, which may be a
    // vertex.
    for (int attempt = 0; attempt < 98; ++attempt) {
        angle += 0.0628318530717959;
        if (angle > kTwoPi)
            angle -= kTwoPi;
        ContElem ray = ContElem::Line(p, {p.x + w * std::cos(angle), p.y + w * std::sin(angle)});
        bool atVertex = false;
        int total = rayCrossings(ray, atVertex);
        // Each crossing changes between inside and outside, so an even number, none included,
        // means that the point is outside.
        if (!atVertex)
            return total % 2 == 0 ? 1 : 0;
    }
    return -50;
}

int GetContNormal(int n, const int* kinds, const ContElem* elems, int mode, int index, Pnt point, Pnt& out)
{
    if (n <= 0)
        return -10;
    if (mode == 0) {
        const ContElem& e = elems[index];
        Pnt t;
        if (IsLine(kinds[index])) {
            double l;
            if (GetUnitVector(e.p0(), e.p1(), t, l) != 0)
                return -60;
        } else {
            GetCircleTangent(point, e.r() < 0.0 ? 1 : 0, e.centre(), t);
        }
        // The tangent turned a quarter counter-clockwise points to the left of the running
        // direction, the side that all results of this function keep to.
        out = {-t.y, t.x};
        return 0;
    }
    // Mode 1 means the vertex at the start of element index, other modes except 0 the one at its
    // end; neighbours are taken round the contour.
    int ia = mode == 1 ? (index == 0 ? n - 1 : index - 1) : index;
    int ib = mode == 1 ? index : (index == n - 1 ? 0 : index + 1);
    Pnt as, at, ae, aet, bs, bt, be, bet;
    if (GetElemEndTangents(kinds[ia], elems[ia], as, at, ae, aet) != 0)
        return -20;
    if (GetElemEndTangents(kinds[ib], elems[ib], bs, bt, be, bet) != 0)
        return -30;
    Pnt t1 = aet, t2 = bt;
    double c = t2.y * t1.x - t2.x * t1.y;
    if (std::fabs(c) < kTol) {
        if (IsLine(kinds[ia]) && IsLine(kinds[ib])) {
            double la = PntDist(as, ae);
            // Parallel tangents also occur where a line doubles back. After a line of 10, one of 4
            // going back ends at 6, short of 10, and such a spike has no normal.
            if (Dot(be - as, t1) < la - kTol)
                return -40;
        }
        out = {-t1.y, t1.x};
        return 0;
    }
    // The difference of the tangents lies on the bisector and points into the bend. For (1, 0)
    // followed by (0, 1) it gives (-0.707, 0.707), on the left.
    Pnt h = 0.5 * (t2 - t1);
    double hl = Norm(h);
    if (hl < kTol)
        return -50;
    out = (1.0 / hl) * h;
    // In a right turn the bend is on the right, so the vector is turned round to stay on the left.
    if (c < 0.0)
        out = -1.0 * out;
    return 0;
}

namespace {

double ElemParamOf(int kind, const ContElem& e, Pnt p)
{
    return LengthOnElem(kind, e, p);
}

// Writes the piece of element e from `from` to `to` (both on e), skipping empty pieces.
void WritePiece(int kind, const ContElem& e, Pnt from, Pnt to, bool tagged, std::vector<int>& outKinds,
                std::vector<ContElem>& outElems)
{
    // A cut that falls on a vertex would otherwise leave an element without length, which has no
    // tangent for later steps.
    if (PntsDiffer(from, to) == 0)
        return;
    double tag = tagged ? static_cast<double>(static_cast<int>(e.v[2])) : 0.0;
    if (IsLine(kind)) {
        outKinds.push_back(kKindLine);
        outElems.push_back(ContElem::Line(from, to, tag, 0.0));
        return;
    }
    Pnt s, t;
    GetElemEndPnts(kind, e, s, t);
    ContElem a = ContElem::Arc(e.centre(), e.r(), e.a0(), e.a1(), tag);
    bool cw = e.r() < 0.0;
    // Only an end that has really moved gets a new angle; the others keep the stored one, so they
    // do not drift by recalculation.
    bool fromMoved = PntsDiffer(from, s) != 0;
    bool toMoved = PntsDiffer(to, t) != 0;
    if (cw) {
        // On a clockwise arc the start is the second angle, so the cuts go to the opposite places
        // than on a counter-clockwise one.
        if (fromMoved)
            a.v[5] = GetPntAngle(e.centre(), from);
        if (toMoved)
            a.v[4] = GetPntAngle(e.centre(), to);
    } else {
        if (fromMoved)
            a.v[4] = GetPntAngle(e.centre(), from);
        if (toMoved)
            a.v[5] = GetPntAngle(e.centre(), to);
    }
    outKinds.push_back(kKindArc);
    outElems.push_back(a);
}

} // namespace

int CopySubCont(ContPos startPos, Pnt start, ContPos endPos, Pnt end, int n, const int* kinds, const ContElem* elems,
                std::vector<int>& outKinds, std::vector<ContElem>& outElems, bool tagged)
{
    if (startPos.index < 0 || startPos.index >= n || endPos.index < 0 || endPos.index >= n)
        return -10;
    bool closed = IsContOpen(n, kinds, elems) == 0;
    // A single circle has no vertices to walk over. One arc from start to end is enough, and it
    // becomes the full circle when the two coincide.
    if (closed && n == 1 && !IsLine(kinds[0])) {
        const ContElem& e = elems[0];
        double circle[3] = {e.v[0], e.v[1], e.r()};
        ContElem a;
        MakeArcElem(start, end, circle, a);
        if (tagged)
            a.v[2] = static_cast<double>(static_cast<int>(e.v[2]));
        outKinds.push_back(kKindArc);
        outElems.push_back(a);
        return 0;
    }
    int i0 = startPos.index, i1 = endPos.index;
    // The end of one element is the start of the next, so copying begins with the next one; on an
    // open contour nothing follows the last.
    if (startPos.code == 2) {
        ++i0;
        if (i0 >= n) {
            if (!closed)
                return -20;
            i0 = 0;
        }
    }
    // An end position at the start of an element belongs to the element before it, in the same
    // way.
    if (endPos.code == 1) {
        --i1;
        if (i1 < 0) {
            if (!closed)
                return -20;
            i1 = n - 1;
        }
    }
    bool aroundOnce = false;
    if (i0 == i1) {
        double ps = ElemParamOf(kinds[i0], elems[i0], start);
        double pe = ElemParamOf(kinds[i0], elems[i0], end);
        if (!closed && !IsLine(kinds[i0]) && pe < ps)
            return -30;
        // The end does not lie ahead of the start on the same element. A closed contour is then
        // gone round completely; an open one gives an empty copy and still 0, so callers have to
        // look at the size.
        if (!(pe - ps > kTol)) {
            if (!closed)
                return 0;
            aroundOnce = true;
        } else {
            WritePiece(kinds[i0], elems[i0], start, end, tagged, outKinds, outElems);
            return 0;
        }
    }
    if (!closed && i1 < i0)
        return -30;
    Pnt cur = start;
    int i = i0;
    // A full round from the middle of an element visits that element twice: with n = 4 there are 5
    // pieces, which steps 0 to 4 allow.
    for (int steps = 0; steps <= n; ++steps) {
        Pnt s, t;
        GetElemEndPnts(kinds[i], elems[i], s, t);
        // On a full round the first visit to the last element must not end the walk, hence the
        // test of steps.
        if (i == i1 && (steps > 0 || !aroundOnce)) {
            WritePiece(kinds[i], elems[i], cur, end, tagged, outKinds, outElems);
            return 0;
        }
        WritePiece(kinds[i], elems[i], cur, t, tagged, outKinds, outElems);
        ++i;
        if (i >= n) {
            if (!closed)
                return -30;
            i = 0;
        }
        // The next piece starts at its own element's start and not at the previous end, so a small
        // gap between elements does not alter either.
        GetElemEndPnts(kinds[i], elems[i], s, t);
        cur = s;
    }
    return 0;
}

int CastRayToConts(Pnt p, Pnt q, int contourCount, const int* counts, int skip, const int* kinds, const ContElem* elems,
                   Pnt& hit, double& distance)
{
    double L = PntDist(p, q);
    distance = 0.0;
    if (L < kTol)
        return -10;
    ContElem ray = ContElem::Line(p, q);
    double best = kHuge;
    int bestContour = -10;
    int offset = 0;
    for (int c = 0; c < contourCount; ++c) {
        // The absolute count is used, so contours with a negative count are searched as well and
        // the offsets stay right; the offset also moves on past the skipped contour.
        int m = std::abs(counts[c]);
        if (c != skip) {
            for (int i = offset; i < offset + m; ++i) {
                Pnt pts[2];
                double pairs[2][2];
                int codes[2][2];
                int k = CrossElems(kKindLine, ray, kinds[i], elems[i], pts, pairs, codes);
                for (int j = 0; j < k; ++j) {
                    double d = L * pairs[j][0];
                    // Hits within kTol of p are ignored, so a ray that starts on a contour does
                    // not stop at its own origin.
                    if (d >= kTol && d < best) {
                        best = d;
                        bestContour = c;
                        hit = pts[j];
                    }
                }
            }
        }
        offset += m;
    }
    if (bestContour >= 0)
        distance = PntDist(p, hit);
    return bestContour;
}

int AppendContMoves(int tag, int n, const int* kinds, const ContElem* elems, std::vector<MoveRecord>& records,
                    std::vector<double>& coords)
{
    for (int i = 0; i < n; ++i) {
        const ContElem& e = elems[i];
        Pnt s, t;
        GetElemEndPnts(kinds[i], e, s, t);
        if (IsLine(kinds[i])) {
            // A line adds two coordinates and an arc four, its end and its centre. The coordinates
            // have no separators, so they can only be read back in step with the move codes.
            records.push_back({1, tag});
            coords.insert(coords.end(), {t.x, t.y});
            continue;
        }
        // An arc this short is dropped without a move; lines are written whatever their length.
        if (GetElemLength(kinds[i], e) < kDegenerate)
            continue;
        records.push_back({e.r() < 0.0 ? 2 : 3, tag});
        coords.insert(coords.end(), {t.x, t.y, e.v[0], e.v[1]});
    }
    return 0;
}

// ---- boxes ----------------------------------------------------------------------------------

Box GetSegBox(const ContElem& l)
{
    // The margin gives a line along an axis some width, so that the overlap test does not lose
    // crossings to rounding.
    return {std::min(l.v[0], l.v[3]) - kTol, std::max(l.v[0], l.v[3]) + kTol, std::min(l.v[1], l.v[4]) - kTol,
            std::max(l.v[1], l.v[4]) + kTol};
}

void GetEllipseArcBox(Pnt c, double a, double b, const double angles[3], Box& out)
{
    double conv[3];
    ConvEllipseAngles(a, b, angles, conv);
    double phi = conv[0], u0 = conv[1], u1 = conv[2];
    if (u0 > u1)
        u0 -= kTwoPi;
    double range[2] = {u0 < 0.0 ? u0 + kTwoPi : u0, u1};
    auto at = [&](double u) {
        return Pnt{c.x + a * std::cos(phi) * std::cos(u) - b * std::sin(phi) * std::sin(u),
                   c.y + a * std::sin(phi) * std::cos(u) + b * std::cos(phi) * std::sin(u)};
    };
    out = Box{};
    auto take = [&](Pnt p, bool x, bool y) {
        if (x) {
            out.xmin = std::min(out.xmin, p.x);
            out.xmax = std::max(out.xmax, p.x);
        }
        if (y) {
            out.ymin = std::min(out.ymin, p.y);
            out.ymax = std::max(out.ymax, p.y);
        }
    };
    take(at(u0), true, true);
    take(at(u1), true, true);
    // dx/du = -(A cos phi sin u + B sin phi cos u) = 0, dy/du = -A sin phi sin u + B cos phi cos u = 0.
    double sol[2];
    // The places where x turns can only widen the box in x, and those where y turns only in y;
    // together with the two ends they are all the extremes an arc can have.
    int k = SolveTrigInRange(b * std::sin(phi), a * std::cos(phi), 0.0, range, sol);
    for (int i = 0; i < k; ++i)
        take(at(sol[i]), true, false);
    k = SolveTrigInRange(b * std::cos(phi), -a * std::sin(phi), 0.0, range, sol);
    for (int i = 0; i < k; ++i)
        take(at(sol[i]), false, true);
}

Box GetArcBox(const ContElem& arc)
{
    double R = std::fabs(arc.r());
    double range[2] = {arc.a0(), arc.a1()};
    // A full circle is handled apart because its two angles become the same once normalised, and
    // the sweep would be lost.
    if (std::fabs(GetArcElemLength(R, range) - kTwoPi * R) < kTol)
        return {arc.v[0] - R, arc.v[0] + R, arc.v[1] - R, arc.v[1] + R};
    Box b;
    double angles[3] = {0.0, arc.a0(), arc.a1()};
    GetEllipseArcBox(arc.centre(), R, R, angles, b);
    return Grown(b, kTol);
}

void GetArcBoxByQuadrants(const ContElem& arc, Box& out)
{
    double R = std::fabs(arc.r());
    double range[2] = {arc.a0(), arc.a1()};
    double sweep = ArcSweep(range[0], range[1]);
    if (std::fabs(R * sweep - kTwoPi * R) <= kDegenerate) {
        out = {arc.v[0] - R, arc.v[0] + R, arc.v[1] - R, arc.v[1] + R};
        return;
    }
    out = Box{};
    // None (the parameter on the arc's range, 0 at its start, 1 at its end): an axis direction
    // up to a five-hundredth of the range past either end still widens the box, so one that
    // the parameter's rounding puts just past an end is still taken; the box grows by a hair
    // at most for it.
    constexpr double kAxisParamFrom = -0.002;
    constexpr double kAxisParamTo = 1.002;
    auto take = [&](Pnt p) {
        out.xmin = std::min(out.xmin, p.x);
        out.xmax = std::max(out.xmax, p.x);
        out.ymin = std::min(out.ymin, p.y);
        out.ymax = std::max(out.ymax, p.y);
    };
    take(ArcPnt(arc.centre(), R, arc.a0()));
    take(ArcPnt(arc.centre(), R, arc.a1()));
    // A circle's extremes lie on the axis directions, so only those on the arc are added to its
    // ends. For an arc from pi/4 to 3 pi/4, direction pi/2 has parameter 0.5 and counts, while 0
    // has -0.5 and pi has 1.5.
    for (int k = 0; k < 4; ++k) {
        double a = k * kHalfPi;
        double t = GetArcParam(a, 0, range);
        if (t >= kAxisParamFrom && t <= kAxisParamTo)
            take(ArcPnt(arc.centre(), R, a));
    }
}

void GetArcBoxPadded(const ContElem& arc, Box& out)
{
    GetArcBoxByQuadrants(arc, out);
    out = Grown(out, kTol);
}

Box GetElemBox(int kind, const ContElem& e)
{
    return IsLine(kind) ? GetSegBox(e) : GetArcBox(e);
}

Box GetElemBoxPadded(int kind, const ContElem& e)
{
    if (IsLine(kind))
        return GetSegBox(e);
    Box b;
    GetArcBoxPadded(e, b);
    return b;
}

Box GetContBox(int n, const int* kinds, const ContElem* elems)
{
    Box box;
    for (int i = 0; i < n; ++i) {
        Box b = GetElemBox(kinds[i], elems[i]);
        box.xmin = std::min(box.xmin, b.xmin);
        box.xmax = std::max(box.xmax, b.xmax);
        box.ymin = std::min(box.ymin, b.ymin);
        box.ymax = std::max(box.ymax, b.ymax);
    }
    return box;
}

int BoxesOverlap(const Box& a, const Box& b)
{
    // The comparisons are strict, so boxes that merely touch count as overlapping and go on to the
    // exact test.
    return (b.xmin > a.xmax || b.xmax < a.xmin || b.ymin > a.ymax || b.ymax < a.ymin) ? 0 : 1;
}

int ElemBoxesOverlap(int ka, const ContElem& a, int kb, const ContElem& b)
{
    return BoxesOverlap(GetElemBox(ka, a), GetElemBox(kb, b));
}

// ---- intersections --------------------------------------------------------------------------

int CrossLines(Pnt p0, Pnt p1, Pnt q0, Pnt q1, double& distance, Pnt& point, double& t1, double& t2)
{
    Pnt u1, u2;
    double l1, l2;
    if (GetUnitVector(p0, p1, u1, l1) != 0 || GetUnitVector(q0, q1, u2, l2) != 0)
        return -2;
    double mx = std::max(l1, l2);
    // The distance between the unit directions is 0 for parallel lines and 2 for opposite ones.
    // Multiplied by the longer length it becomes a distance, so lines count as parallel when they
    // hardly part over that length.
    double t = Norm(u2 - u1) * mx;
    if (t >= kTol && std::fabs(t - 2.0 * mx) >= kTol) {
        // p0 + s d1 = q0 + w d2, solved by Cramer's rule.
        Pnt d1 = p1 - p0, d2 = q1 - q0, r = q0 - p0;
        double den = Cross(d1, d2);
        if (den != 0.0) { // EXACT: only a true zero makes the solve impossible
            // The lines are treated as endless: t1 and t2 may lie outside 0 to 1, and CrossSegs
            // sorts those out.
            t1 = Cross(r, d2) / den;
            t2 = Cross(r, d1) / den;
            point = p0 + t1 * d1;
            distance = 0.0;
            // Unit directions at a right angle are the square root of 2 apart; such a crossing is
            // reported as 2, any other as 1.
            return std::fabs(t - std::sqrt(2.0) * mx) < kTol ? 2 : 1;
        }
    }
    auto lineDist = [](Pnt p, Pnt a, Pnt u) { return std::fabs(Cross(u, p - a)); };
    // For parallel lines the four distances between ends and lines are averaged. The result is -1
    // when they lie on one another, 0 when they run side by side.
    distance = (lineDist(q0, p0, u1) + lineDist(q1, p0, u1) + lineDist(p0, q0, u2) + lineDist(p1, q0, u2)) / 4.0;
    if (distance < kTol) {
        distance = 0.0;
        return -1;
    }
    return 0;
}

int CrossSegs(Pnt p0, Pnt p1, Pnt q0, Pnt q1, Pnt& point, double t[2], int codes[2])
{
    double dist = 0.0;
    int r = CrossLines(p0, p1, q0, q1, dist, point, t[0], t[1]);
    // Parallel segments count as not crossing, even when they lie on one another. Note that 0
    // means a crossing here, while the other element tests return a number of points.
    if (r != 1 && r != 2)
        return 1;
    double l1 = PntDist(p0, p1), l2 = PntDist(q0, q1);
    // The parameter is multiplied by the length so that nearness to an end is judged as a
    // distance, the same for short and long segments.
    codes[0] = ClassifyParam(l1, t[0] * l1);
    codes[1] = ClassifyParam(l2, t[1] * l2);
    return (codes[0] >= 0 && codes[1] >= 0) ? 0 : 1;
}

namespace {

int LineCircle(Pnt c, double r, Pnt a, Pnt b, Pnt out[2], double tangency)
{
    double R = std::fabs(r);
    Pnt u;
    double len;
    if (R < kTol || GetUnitVector(a, b, u, len) != 0)
        return 0;
    double s = Dot(c - a, u);
    Pnt foot = a + s * u;
    double h = PntDist(c, foot);
    // A line that nearly touches gives a single point, the foot of the perpendicular, written to
    // both places.
    if (std::fabs(h - R) < tangency) {
        out[0] = out[1] = foot;
        return 1;
    }
    if (h > R) {
        out[0] = out[1] = Pnt{};
        return 0;
    }
    double k = std::sqrt(R * R - h * h);
    out[0] = foot - k * u;
    out[1] = foot + k * u;
    return 2;
}

int Circles(Pnt c1, double r1, Pnt c2, double r2, Pnt out[2], double tangency)
{
    r1 = std::fabs(r1);
    r2 = std::fabs(r2);
    Pnt u;
    double d;
    if (r1 < kTol || r2 < kTol || GetUnitVector(c1, c2, u, d) != 0)
        return 0;
    // The circles touch between their centres (d = r1 + r2), or the second lies inside the first
    // (d = r1 - r2). In both cases the point lies on the first circle towards the second centre.
    if (std::fabs(d - r1 - r2) < tangency || std::fabs(d - r1 + r2) < tangency) {
        out[0] = out[1] = c1 + r1 * u;
        return 1;
    }
    // Here the first circle lies inside the second, and they touch on the side away from the
    // second centre.
    if (std::fabs(d + r1 - r2) < tangency) {
        out[0] = out[1] = c1 - r1 * u;
        return 1;
    }
    // This is the law of cosines at the first centre. With both radii 5 and d = 6 the cosine is 36
    // / 60 = 0.6, so the points lie 3 along the line of centres and 4 to each side. Outside -1 to
    // 1 the circles are too far apart or one lies within the other.
    double cosA = (d * d + r1 * r1 - r2 * r2) / (2.0 * d * r1);
    if (cosA < -1.0 || cosA > 1.0)
        return 0;
    double sinA = std::sqrt(std::max(0.0, 1.0 - cosA * cosA));
    Pnt n{-u.y, u.x};
    out[0] = c1 + r1 * (cosA * u + sinA * n);
    out[1] = c1 + r1 * (cosA * u - sinA * n);
    return 2;
}

int SmallerFirst(Pnt c1, double r1, Pnt c2, double r2, Pnt out[2], double tangency)
{
    // Exchanging the circles also reverses the line of centres, so the two points can come out in
    // the other order than from Circles.
    if (std::fabs(r1) < std::fabs(r2))
        return Circles(c1, r1, c2, r2, out, tangency);
    return Circles(c2, r2, c1, r1, out, tangency);
}

// Keeps the points on both a segment and an arc; pairs (t, angle), codes (line, arc).
int KeepOnLineAndArc(const ArcView& arc, Pnt a, Pnt b, const Pnt* cand, int k, Pnt pts[2], double pairs[2][2],
                     int codes[2][2])
{
    double len = PntDist(a, b);
    double arcLen = GetArcElemLength(arc.radius, arc.range);
    int count = 0;
    for (int i = 0; i < k; ++i) {
        double t = GetSegParam(cand[i], a, b);
        double ang = GetPntAngle(arc.centre, cand[i]);
        int cl = ClassifyParam(len, t * len);
        int ca = ClassifyParam(arcLen, GetArcParam(ang, arc.direction, arc.range) * arcLen);
        // A candidate comes from the endless line and the full circle, so it has to lie on both
        // the segment and the arc to be kept. Ends count, with code 1 or 2.
        if (cl < 0 || ca < 0)
            continue;
        pts[count] = cand[i];
        pairs[count][0] = t;
        pairs[count][1] = ang;
        codes[count][0] = cl;
        codes[count][1] = ca;
        ++count;
    }
    return count;
}

int KeepOnArcs(const ArcView& a, const ArcView& b, const Pnt* cand, int k, Pnt pts[2], double pairs[2][2],
               int codes[2][2])
{
    double la = GetArcElemLength(a.radius, a.range), lb = GetArcElemLength(b.radius, b.range);
    int count = 0;
    for (int i = 0; i < k; ++i) {
        double aa = GetPntAngle(a.centre, cand[i]), ab = GetPntAngle(b.centre, cand[i]);
        int ca = ClassifyParam(la, GetArcParam(aa, a.direction, a.range) * la);
        int cb = ClassifyParam(lb, GetArcParam(ab, b.direction, b.range) * lb);
        if (ca < 0 || cb < 0)
            continue;
        pts[count] = cand[i];
        // For arcs the pair holds the angles about each centre and not a parameter from 0 to 1 as
        // for a line.
        pairs[count][0] = aa;
        pairs[count][1] = ab;
        codes[count][0] = ca;
        codes[count][1] = cb;
        ++count;
    }
    return count;
}

void SwapPairs(int k, double pairs[2][2], int codes[2][2])
{
    for (int i = 0; i < k; ++i) {
        std::swap(pairs[i][0], pairs[i][1]);
        std::swap(codes[i][0], codes[i][1]);
    }
}

} // namespace

int CrossLineCircle(Pnt c, double r, Pnt a, Pnt b, Pnt out[2])
{
    return LineCircle(c, r, a, b, out, kTol);
}
int CrossLineCircleFine(Pnt c, double r, Pnt a, Pnt b, Pnt out[2])
{
    return LineCircle(c, r, a, b, out, kFineTol);
}
int CrossCircles(Pnt c1, double r1, Pnt c2, double r2, Pnt out[2])
{
    return Circles(c1, r1, c2, r2, out, kTol);
}
int CrossCirclesSmallerFirst(Pnt c1, double r1, Pnt c2, double r2, Pnt out[2])
{
    return SmallerFirst(c1, r1, c2, r2, out, kTol);
}
int CrossCirclesFine(Pnt c1, double r1, Pnt c2, double r2, Pnt out[2])
{
    return Circles(c1, r1, c2, r2, out, kFineTol);
}

ArcView ToArcView(const ContElem& arc)
{
    ArcView v;
    // The sign of the radius is split off into direction, while the range keeps its
    // counter-clockwise order; GetArcParam needs both to measure from the running start.
    v.direction = arc.r() < 0.0 ? 1 : 0;
    v.centre = arc.centre();
    v.radius = std::fabs(arc.r());
    v.range[0] = arc.a0();
    v.range[1] = arc.a1();
    return v;
}

int CrossLineArcElems(const ArcView& arc, Pnt a, Pnt b, Pnt pts[2], double pairs[2][2], int codes[2][2])
{
    Pnt cand[2];
    // A line that only touches the circle gives one candidate and is dropped here;
    // CrossLineArcElemsFine keeps such points.
    if (CrossLineCircle(arc.centre, arc.radius, a, b, cand) != 2)
        return 0;
    return KeepOnLineAndArc(arc, a, b, cand, 2, pts, pairs, codes);
}

int CrossArcArcElems(const ArcView& a, const ArcView& b, Pnt pts[2], double pairs[2][2], int codes[2][2])
{
    Pnt cand[2];
    // As with a line, circles that merely touch count as not crossing.
    if (CrossCircles(a.centre, a.radius, b.centre, b.radius, cand) != 2)
        return 0;
    return KeepOnArcs(a, b, cand, 2, pts, pairs, codes);
}

int CrossElems(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2], double pairs[2][2], int codes[2][2])
{
    // The boxes rule out most distant pairs cheaply, before any root or angle is worked out.
    if (!ElemBoxesOverlap(ka, a, kb, b))
        return 0;
    bool la = IsLine(ka), lb = IsLine(kb);
    if (la && lb)
        return CrossSegs(a.p0(), a.p1(), b.p0(), b.p1(), pts[0], pairs[0], codes[0]) == 0 ? 1 : 0;
    if (la)
        return CrossLineArcElems(ToArcView(b), a.p0(), a.p1(), pts, pairs, codes);
    // With the arc as first element the pairs and codes still come with the line's values first.
    // The callers here pass the line first; CrossElemsFine exchanges them.
    if (lb)
        return CrossLineArcElems(ToArcView(a), b.p0(), b.p1(), pts, pairs, codes);
    return CrossArcArcElems(ToArcView(a), ToArcView(b), pts, pairs, codes);
}

int CrossLineArcElemsFine(const ArcView& arc, Pnt a, Pnt b, Pnt pts[2], double pairs[2][2], int codes[2][2])
{
    Pnt cand[2];
    int k = CrossLineCircle(arc.centre, arc.radius, a, b, cand);
    if (k == 0)
        return 0;
    int kept = KeepOnLineAndArc(arc, a, b, cand, k, pts, pairs, codes);
    if (kept > 0)
        return kept;
    // A near touch may have given one point that lies off the segment or the arc. Judged with
    // kFineTol, the same line can yield two separate points, and one of them may lie on both.
    k = CrossLineCircleFine(arc.centre, arc.radius, a, b, cand);
    return KeepOnLineAndArc(arc, a, b, cand, k, pts, pairs, codes);
}

int CrossArcArcElemsFine(const ArcView& a, const ArcView& b, Pnt pts[2], double pairs[2][2], int codes[2][2])
{
    Pnt cand[2];
    int k = CrossCirclesSmallerFirst(a.centre, a.radius, b.centre, b.radius, cand);
    if (k == 0)
        return 0;
    int kept = KeepOnArcs(a, b, cand, k, pts, pairs, codes);
    if (kept > 0)
        return kept;
    // The second attempt takes the circles in the order given, not the smaller first, and with
    // kFineTol as the limit for a touch.
    k = CrossCirclesFine(a.centre, a.radius, b.centre, b.radius, cand);
    return KeepOnArcs(a, b, cand, k, pts, pairs, codes);
}

int CrossArcArcTwoPnts(const ArcView& a, const ArcView& b, Pnt pts[2], double pairs[2][2], int codes[2][2])
{
    Pnt cand[2];
    // The smaller circle goes first as in CrossArcArcElemsFine, but a touch is dropped and there
    // is no second attempt.
    if (CrossCirclesSmallerFirst(a.centre, a.radius, b.centre, b.radius, cand) != 2)
        return 0;
    return KeepOnArcs(a, b, cand, 2, pts, pairs, codes);
}

int CrossElemsFine(int ka, const ContElem& a, int kb, const ContElem& b, Pnt pts[2], double pairs[2][2],
                   int codes[2][2])
{
    bool la = IsLine(ka), lb = IsLine(kb);
    if (la && lb)
        return CrossSegs(a.p0(), a.p1(), b.p0(), b.p1(), pts[0], pairs[0], codes[0]) == 0 ? 1 : 0;
    if (la)
        return CrossLineArcElemsFine(ToArcView(b), a.p0(), a.p1(), pts, pairs, codes);
    if (lb) {
        int k = CrossLineArcElemsFine(ToArcView(a), b.p0(), b.p1(), pts, pairs, codes);
        // The line's values came first although it is the second element; after the exchange index
        // 0 belongs to a, as in the other cases.
        SwapPairs(k, pairs, codes);
        return k;
    }
    return CrossArcArcElemsFine(ToArcView(a), ToArcView(b), pts, pairs, codes);
}

} // namespace contour
