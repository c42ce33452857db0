// The arc-fitting kernel of the curve approximation: chains of at most three lines and arcs
// between two points with given tangents, and their deviation from the curve they replace.
#include "kernel/tools/GtGenEnt.h"

#include "kernel/values/SpBox.h"

#include <algorithm>
#include <cmath>

namespace {

// Joins two points with given end directions by up to three legs and measures how far a curve lies
// from the result. r0devy turns the input into tangent angles against the chord and hands over to
// one builder per angle case. The builders share the caller's kinds and nodes arrays, where entry
// i describes the leg starting at node i and entry n closes the chain. On success r0devy adds the
// unit tangents that r0devp reads, so r0devq and r0devp need arrays r0devy has finished. A return
// of 0 with *n at 0 means no chain was found.
constexpr double kPi = 3.141592653589793;
// Degrees per radian. Node angles are stored in degrees, so trigonometric calls divide by this and
// atan2 results are multiplied by it.
constexpr double kDeg = 180.0 / kPi;

// Rounding: the finest step coordinates (mm) and angles (degrees) are rounded to, so a step of
// zero still rounds away float noise; below kNoRounding a value is taken as it is.
constexpr double kFinestStep = 1e-6;
constexpr double kNoRounding = 1e-8;
// Sine or cosine of an angle between unit vectors taken as exactly 0, so directions along the
// axes give exact quarter turns.
constexpr double kZeroTurnComponent = 1e-6;
// A given end tangent shorter than this (its own units) is none: the chord's direction serves.
constexpr double kNoTangent = 1e-6;
// Tangent angles to the chord (radians) equal, opposite or zero within this: the symmetric and
// straight cases have their own constructions.
constexpr double kSameAngle = 1e-6;
// The middle leg's turn against an end tangent, relative to the chord, taken as none.
constexpr double kStraightMiddle = 1e-6;
// Radius decrement (mm) of the two-arc search when no rounding step is given.
constexpr double kRadiusShrink = 1e-5;
// Relative difference of two radii below which their joint is ill-defined, and the relative
// amount the first radius is then moved off the second.
constexpr double kNearEqualRadii = 1e-4;
constexpr double kRadiusParting = 1e-4;
// Two radii (mm) that differ by less than this make one arc.
constexpr double kDistinctRadii = 1e-6;
// Legs of the tangent triangle (mm) this close are equal: one arc joins the ends.
constexpr double kEqualLegs = 1e-6;

// Folds an angle into (-180, 180] with at most one full turn each way, which is enough for the sum
// or difference of two angles already in that range. For example 170 - (-170) = 340 becomes -20,
// and -180 becomes 180.
double normDeg(double a)
{
    if (a > 180.0)
        a -= 360.0;
    if (a <= -180.0)
        a += 360.0;
    return a;
}

// Radian counterpart of normDeg, with the result in (-pi, pi]. It too corrects by a single turn
// only.
double normRad(double a)
{
    if (a > kPi)
        a -= 2.0 * kPi;
    if (a <= -kPi)
        a += 2.0 * kPi;
    return a;
}

double stepOf(double dround)
{
    return std::max(dround, kFinestStep);
}

// Rounding can push a sine or cosine slightly past 1, where asin and acos return NaN.
double clampUnit(double v)
{
    return std::clamp(v, -1.0, 1.0);
}

// Direction in the XY plane only, in (-180, 180]; z is ignored.
double angleDeg(const SpCoord3& v)
{
    return std::atan2(v.ycd(), v.xcd()) * kDeg;
}

SpCoord3 dirDeg(double deg)
{
    return SpCoord3(std::cos(deg / kDeg), std::sin(deg / kDeg), 0.0);
}

/// Left normal of a unit tangent (towards the centre of an anticlockwise arc).
SpCoord3 leftOf(const SpCoord3& t)
{
    return SpCoord3(-t.ycd(), t.xcd(), 0.0);
}

// Start of the record for node i. In a record, 2 and 3 hold x and y, 4 the tangent angle in
// degrees, 5 the signed radius (0 for a line), and 6 and 7 the unit tangent.
double* node(double* nodes, int i)
{
    return nodes + GtGenEnt::kNodeStride * i;
}
const double* node(const double* nodes, int i)
{
    return nodes + GtGenEnt::kNodeStride * i;
}

// Kind 0 is an arc and any other kind is treated as a line. A positive radius puts the centre to
// the left of the tangent, so the arc runs anticlockwise. Fields 6 and 7 are not written here;
// r0devy derives them once the whole chain stands.
void setNode(int* kinds, double* nodes, int i, const SpCoord3& p, double deg, int kind, double radius)
{
    double* q = node(nodes, i);
    q[2] = p.xcd();
    q[3] = p.ycd();
    q[4] = deg;
    q[5] = radius;
    kinds[GtGenEnt::kKindStride * i] = kind;
}

SpCoord3 pointOf(const double* nodes, int i)
{
    const double* q = node(nodes, i);
    return SpCoord3(q[2], q[3], 0.0);
}

// Valid only after r0devy has filled fields 6 and 7, which the builders leave untouched.
SpCoord3 tangentOf(const double* nodes, int i)
{
    const double* q = node(nodes, i);
    return SpCoord3(q[6], q[7], 0.0);
}

int sign(double v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

} // namespace

// Drops what lies beyond the step, toward zero rather than to the nearest multiple: 12.3456 with
// step 0.01 gives 12.34, and -12.3456 gives -12.34. A radius limit passed through here therefore
// does not grow.
double GtGenEnt::rround(double value, double step)
{
    if (step < kNoRounding || value > 2.1e9 || value < -2.1e9)
        return value;
    // The whole number is split off first so that only the fraction is divided by the step, which
    // keeps the quotient small.
    const double i = std::trunc(value);
    return i + step * std::trunc((value - i) / step);
}

// Signed angle in radians from unit vector a to unit vector b in the XY plane, anticlockwise
// positive, in (-pi, pi]. The cross product gives the sine and the dot product the cosine.
double GtGenEnt::rgtang(const SpCoord3& a, const SpCoord3& b)
{
    double s = a.xcd() * b.ycd() - a.ycd() * b.xcd();
    double c = a.xcd() * b.xcd() + a.ycd() * b.ycd();
    if (std::fabs(s) < kZeroTurnComponent)
        s = 0.0;
    if (std::fabs(c) < kZeroTurnComponent)
        c = 0.0;
    s = clampUnit(s);
    c = clampUnit(c);
    // Near 0 the arcsine is well conditioned and near a quarter turn the arccosine is, so the
    // switch at 45 degrees keeps precision. For a = (1, 0), b = (-0.6, 0.8) the base is acos(0.6)
    // = 0.927, and the negative cosine makes the result pi - 0.927 = 2.214.
    const double base = std::fabs(s) < 0.707 ? std::asin(std::fabs(s)) : std::acos(std::fabs(c));
    if (s >= 0.0)
        return c >= 0.0 ? base : kPi - base;
    return c >= 0.0 ? -base : base - kPi;
}

// Entry point of the construction. It needs room for four nodes, since the longest chain has three
// legs. The angles a0 (start tangent to chord) and a1 (chord to end tangent) pick the builder:
// equal angles fit one arc, opposite ones a symmetric S, and the rest need two radii or an arc
// with straight legs.
int GtGenEnt::r0devy(double drmax, double dround, const SpCoord3& P0, const SpCoord3& T0, const SpCoord3& P1,
                     const SpCoord3& T1, int* n, int* kinds, double* nodes)
{
    const double step = stepOf(dround);
    *n = 0;
    const SpCoord3 A(rround(P0.xcd(), step), rround(P0.ycd(), step), 0.0);
    const SpCoord3 B(rround(P1.xcd(), step), rround(P1.ycd(), step), 0.0);
    // Chord length and direction come from the points as given, while the nodes use the rounded A
    // and B.
    SpCoord3 h(P1.xcd() - P0.xcd(), P1.ycd() - P0.ycd(), 0.0);
    const double D = h.length();
    if (D == 0.0)
        return kSamePoints;
    h *= 1.0 / D;
    const double thc = rgtang(SpCoord3(1, 0, 0), h) * kDeg;

    // A missing tangent takes the chord's direction, so its angle against the chord becomes zero.
    // A given one is rounded as an angle and rebuilt from it, so that the vector and the stored
    // degrees agree.
    auto endTangent = [&](const SpCoord3& T, SpCoord3& t, double& th) {
        if (std::hypot(T.xcd(), T.ycd()) <= kNoTangent) {
            t = h;
            th = thc;
        } else {
            th = rround(angleDeg(T), step);
            t = dirDeg(th);
        }
    };
    SpCoord3 t0, t1;
    double th0 = 0.0, th1 = 0.0;
    endTangent(T0, t0, th0);
    endTangent(T1, t1, th1);

    // Both are positive for a bend to the left. Their sum is the total turn I, so a tangent 30
    // degrees to the right of the chord at the start and 20 to the left of it at the end gives a0
    // = 30, a1 = 20 and I = 50.
    const double a0 = normDeg(thc - th0) / kDeg;
    const double a1 = normDeg(th1 - thc) / kDeg;
    const double I = normDeg(th1 - th0) / kDeg;
    const double sinI = std::sin(I);
    double J = 0.0, K = 0.0, L0 = 0.0, L1 = 0.0;
    if (sinI != 0.0) {
        J = D * std::cos(a0) / sinI;
        K = D * std::cos(a1) / sinI;
        // L0 and L1 are the distances from A and B to the point where the end tangents meet, by
        // the law of sines. With parallel tangents there is no such point and they stay 0.
        L0 = D * std::sin(a1) / sinI;
        L1 = D * std::sin(a0) / sinI;
    }
    const double N = std::cos(I);
    // Coefficients of the condition that two arcs touch tangentially: P*R0*R1 + O*R0 + Q*R1 + Rc =
    // 0. O works out to D*sin(a0) and Q to D*sin(a1). Given one radius, the other follows from
    // this relation, which is how r0devu and the last case below use it.
    const double O = K - J * N;
    const double P = N - 1.0;
    const double Q = J - K * N;
    const double Rc = -D * D / 2.0;
    // An end tangent at a right angle to the chord or pointing back along it is refused, which
    // also keeps the cosines and tangents of a0 and a1 finite in the builders.
    if (std::fabs(a0) >= kPi / 2 || std::fabs(a1) >= kPi / 2)
        return kTangentAcross;

    int code = 0;
    if (std::fabs(a0) <= kSameAngle && std::fabs(a1) <= kSameAngle) {
        code = r0devx(A, th0, B, th1, n, kinds, nodes);
    } else if (std::fabs(a0 + a1) <= kSameAngle) {
        code = r0devw(drmax, dround, A, t0, th0, a0, B, t1, th1, a1, h, thc, D, n, kinds, nodes);
    } else if (std::fabs(a0 - a1) <= kSameAngle) {
        code = r0devv(drmax, dround, A, t0, th0, a0, B, t1, th1, D, n, kinds, nodes);
    } else if (a0 * a1 > 0.0) {
        // Both ends bend the same way, so both radii carry the sign b. The quadratic passed on has
        // its roots where the ratio R1/R0 is stationary among all touching pairs.
        const int b = a0 > 0.0 ? 1 : -1;
        code = r0devu(drmax, dround, A, t0, th0, a0, B, t1, th1, a1, L0, L1, O, P, Q, Rc, O * P, 2.0 * P * Rc, Rc * Q,
                      b, b, n, kinds, nodes);
    } else if (a0 * a1 < 0.0) {
        // The ends bend in opposite ways. Handles a third of the chord long stand in for the
        // curve's own shape: p and q measure how the line between their tips turns against the
        // start and end tangents.
        const SpCoord3 f = A + t0 * (D / 3.0);
        const SpCoord3 e = B - t1 * (D / 3.0);
        const SpCoord3 d = e - f;
        double p = (t0.xcd() * d.ycd() - t0.ycd() * d.xcd()) / D;
        double q = (d.xcd() * t1.ycd() - d.ycd() * t1.xcd()) / D;
        if (std::fabs(p) <= kStraightMiddle)
            p = 0.0;
        if (std::fabs(q) <= kStraightMiddle)
            q = 0.0;
        if (p == 0.0 || q == 0.0) {
            code = r0devr(drmax, dround, A, t0, th0, a0, B, t1, th1, a1, L0, L1, n, kinds, nodes);
        } else {
            // Prescribes R1 = k * R0. Put into the touching condition, this gives P*k*R0^2 + (k*Q
            // + O)*R0 + Rc = 0, whose coefficients are passed on, along with the sense of each
            // arc.
            const double k = p / q;
            code = r0devu(drmax, dround, A, t0, th0, a0, B, t1, th1, a1, L0, L1, O, P, Q, Rc, P * k, k * Q + O, Rc,
                          sign(p), sign(q), n, kinds, nodes);
        }
    } else {
        // One tangent lies exactly along the chord. That end gets the largest radius, bent against
        // the other end, and the touching condition yields the other radius, clamped to the limit.
        // With D = 10, a0 = 0.1, a1 = 0 and drmax = 100, R1 is -100 and R0 is 50 / (0.4996 +
        // 0.9983), about 33.4.
        double R0 = 0.0, R1 = 0.0;
        if (a0 != 0.0) {
            R1 = a0 > 0.0 ? -drmax : drmax;
            R0 = std::clamp(-(Q * R1 + Rc) / (P * R1 + O), -drmax, drmax);
        } else {
            R0 = a1 > 0.0 ? -drmax : drmax;
            R1 = std::clamp(-(Rc + O * R0) / (Q + P * R0), -drmax, drmax);
        }
        code = r0devs(A, t0, th0, B, t1, th1, R0, R1, n, kinds, nodes);
    }
    if (code == 0 && *n > 0) {
        // The closing node is included, because r0devp needs the direction at the end of the last
        // leg too.
        for (int i = 0; i <= *n; ++i) {
            double* q = node(nodes, i);
            q[6] = std::cos(q[4] / kDeg);
            q[7] = std::sin(q[4] / kDeg);
        }
    }
    return code;
}

// Both tangents follow the chord, so one line does. As in the other builders, the closing node is
// stored as a line of radius 0.
int GtGenEnt::r0devx(const SpCoord3& A, double th0, const SpCoord3& B, double th1, int* n, int* kinds, double* nodes)
{
    *n = 1;
    setNode(kinds, nodes, 0, A, th0, 1, 0.0);
    setNode(kinds, nodes, 1, B, th1, 1, 0.0);
    return 0;
}

int GtGenEnt::r0devv(double drmax, double dround, const SpCoord3& A, const SpCoord3& t0, double th0, double a0,
                     const SpCoord3& B, const SpCoord3& t1, double th1, double D, int* n, int* kinds, double* nodes)
{
    // The chord subtends twice the angle a0, hence this radius, with the sign of a0. D = 100 and
    // a0 = 30 degrees give 100.
    const double R = (D / 2.0) / std::sin(a0);
    if (std::fabs(R) <= drmax) {
        *n = 1;
        setNode(kinds, nodes, 0, A, th0, 0, R);
        setNode(kinds, nodes, 1, B, th1, 1, 0.0);
        return 0;
    }
    // The arc is too flat for the limit, so the largest radius is placed in the corner of the
    // tangents with equal lines on both sides. With D = 100, a0 = 30 degrees and drmax = 60, each
    // tangent is 57.74 long, the arc uses 60 * tan(30) = 34.64 of it and f is 23.09. Since the
    // limit is below R, f stays positive.
    const double g = std::copysign(rround(drmax, stepOf(dround)), a0);
    const double f = (D / 2.0) / std::cos(a0) - g * std::tan(a0);
    *n = 3;
    setNode(kinds, nodes, 0, A, th0, 1, 0.0);
    setNode(kinds, nodes, 1, A + t0 * f, th0, 0, g);
    setNode(kinds, nodes, 2, B - t1 * f, th1, 1, 0.0);
    setNode(kinds, nodes, 3, B, th1, 1, 0.0);
    return 0;
}

int GtGenEnt::r0devw(double drmax, double dround, const SpCoord3& A, const SpCoord3& t0, double th0, double a0,
                     const SpCoord3& B, const SpCoord3& t1, double th1, double a1, const SpCoord3& h, double thc,
                     double D, int* n, int* kinds, double* nodes)
{
    const double step = stepOf(dround);
    // The end tangents are parallel, and two arcs meeting on the chord join them whenever their
    // radii differ by rho. Half of rho goes to each, and the second arc takes what rounding
    // removes from the first, so the chain still ends at B.
    const double rho = (D / 2.0) / std::sin(a0);
    const double R = rround(rho / 2.0, step);
    if (std::fabs(R) <= drmax && std::fabs(R - rho) <= drmax) {
        *n = 2;
        setNode(kinds, nodes, 0, A, th0, 0, R);
        // The first arc spans 2*R*sin(a0) of the chord and leaves it at the mirrored angle, thc +
        // a0. For D = 100 and a0 = 30 degrees, rho is 100, the radii are 50 and -50 and the joint
        // lies halfway.
        setNode(kinds, nodes, 1, A + h * (2.0 * R * std::sin(a0)), normDeg(2.0 * thc - th0), 0, R - rho);
        setNode(kinds, nodes, 2, B, th1, 1, 0.0);
        return 0;
    }
    double r = rround(drmax, step);
    // While |rho| is below 2r, the two circles of radius r overlap and no line can pass between
    // them from one to the other. Only a small shortfall is expected here, so at most ten small
    // decrements are tried before r0devs gets the radii as they are.
    for (int i = 0; i < 10 && std::fabs(rho) < 2.0 * r; ++i) {
        r -= dround > 0.0 ? 10.0 * dround : kRadiusShrink;
        if (r <= 0.0)
            return kRadiusVanished;
    }
    return r0devs(A, t0, th0, B, t1, th1, a0 < 0.0 ? -r : r, a1 < 0.0 ? -r : r, n, kinds, nodes);
}

// Solves S*R0^2 + U*R0 + V = 0 for the first radius, takes the second from the touching condition
// and builds two arcs. B0 and B1 are the required signs of the radii. Radii over the limit lead to
// r0devs for an S shape or to r0devr for a single bend.
int GtGenEnt::r0devu(double drmax, double dround, const SpCoord3& A, const SpCoord3& t0, double th0, double a0,
                     const SpCoord3& B, const SpCoord3& t1, double th1, double a1, double L0, double L1, double O,
                     double P, double Q, double Rc, double S, double U, double V, int B0, int B1, int* n, int* kinds,
                     double* nodes)
{
    const double step = stepOf(dround);
    *n = 0;
    double cand[2];
    int candidates = 0;
    // The equation degenerates to a linear one here, and dividing by 2*S would fail.
    if (S == 0.0) {
        if (U != 0.0)
            cand[candidates++] = rround(-V / U, step);
    } else {
        const double W = U * U - 4.0 * S * V;
        if (W >= 0.0) {
            cand[candidates++] = rround((-U + std::sqrt(W)) / (2.0 * S), step);
            cand[candidates++] = rround((-U - std::sqrt(W)) / (2.0 * S), step);
        }
    }
    bool chosen = false;
    double R0 = 0.0, R1 = 0.0;
    for (int c = 0; c < candidates && !chosen; ++c) {
        const double den = Q + P * cand[c];
        if (den == 0.0)
            continue;
        const double r0 = cand[c];
        const double r1 = -(Rc + O * r0) / den;
        // Besides the right signs, a single bend needs the tighter arc at the end whose tangent
        // leaves the chord more. With a0 = 50 and a1 = 10 degrees this demands r1 > r0.
        if (B0 * r0 > 0.0 && B1 * r1 > 0.0 && (B0 != B1 || (a0 > a1 && r1 > r0) || (a0 < a1 && r1 < r0))) {
            chosen = true;
            R0 = r0;
            R1 = r1;
        }
    }
    int code = 0;
    bool built = false;
    if (chosen) {
        if (std::fabs(R0 - R1) / R0 <= kNearEqualRadii) {
            // nearly equal radii leave the joint ill-defined: part them a little
            R0 = std::fabs(R1) <= std::fabs(R0) ? R0 * (1.0 + kRadiusParting) : R0 * (1.0 - kRadiusParting);
            R0 = rround(R0, step);
        }
        if (Q + P * R0 == 0.0)
            return 0;
        // R0 may have moved, so R1 is taken again from the touching condition; the old value would
        // no longer meet the first arc tangentially.
        R1 = -(Rc + O * R0) / (Q + P * R0);
        if (std::fabs(R0 - R1) > kDistinctRadii) {
            if (std::fabs(R0) > 0.0 && std::fabs(R0) <= drmax && std::fabs(R1) > 0.0 && std::fabs(R1) <= drmax) {
                const SpCoord3 C0 = A + leftOf(t0) * R0;
                const SpCoord3 C1 = B + leftOf(t1) * R1;
                SpCoord3 g = C1 - C0;
                g.unit();
                // The direction must make C0 + g * R0 the touching point. For R0 = 10 and R1 = 4
                // that point lies beyond C1 as seen from C0, while for R0 = 4 and R1 = 10 it lies
                // on the side away from C1.
                if (R0 < R1)
                    g.directionInvert();
                const SpCoord3 Jp = C0 + g * R0;
                // Adding a quarter turn suits both senses: a negative R0 reverses the spoke, and a
                // clockwise arc runs the other way round it.
                const double phi = normDeg(angleDeg(g) + 90.0);
                const SpCoord3 e = B - Jp;
                // c is B's offset from the tangent at the joint. The circle touching that tangent
                // and passing through B has radius |e|^2 / (2c), so the second arc ends at B
                // despite rounding. An offset of (3, 1) from a tangent along x gives 10 / 2 = 5.
                const double c = std::cos(phi / kDeg) * e.ycd() - std::sin(phi / kDeg) * e.xcd();
                if (c != 0.0)
                    R1 = (e.xcd() * e.xcd() + e.ycd() * e.ycd()) / (2.0 * c);
                *n = 2;
                setNode(kinds, nodes, 0, A, th0, 0, R0);
                setNode(kinds, nodes, 1, Jp, phi, 0, R1);
                setNode(kinds, nodes, 2, B, th1, 1, 0.0);
                built = true;
            } else if (R0 != 0.0 && R1 != 0.0) {
                // An S shape keeps both arcs, cut down to the limit where needed, with a line
                // between them. A single bend is rebuilt as one arc with straight legs.
                if (B0 * B1 < 0) {
                    const double limit = rround(drmax, step);
                    if (std::fabs(R0) > drmax) {
                        if (limit <= 0.0)
                            return kRadiusVanished;
                        R0 = std::copysign(limit, R0);
                    }
                    if (std::fabs(R1) > drmax) {
                        if (limit <= 0.0)
                            return kRadiusVanished;
                        R1 = std::copysign(limit, R1);
                    }
                    code = r0devs(A, t0, th0, B, t1, th1, R0, R1, n, kinds, nodes);
                } else {
                    code = r0devr(drmax, dround, A, t0, th0, a0, B, t1, th1, a1, L0, L1, n, kinds, nodes);
                }
                built = true;
            } else {
                return 0;
            }
        }
    }
    if (!built) {
        // An S shape cannot fall back on a single arc, so the result is code 0 with *n at 0.
        if (B0 * B1 < 0)
            return 0;
        code = r0devr(drmax, dround, A, t0, th0, a0, B, t1, th1, a1, L0, L1, n, kinds, nodes);
    }
    if (code != 0)
        return code;
    for (int i = 0; i < *n; ++i) {
        if (kinds[kKindStride * i] != 0)
            continue;
        // The turn is folded into (-180, 180], so an arc whose end directions imply the opposite
        // sense to its radius is refused. An anticlockwise arc of 270 degrees shows up as -90 and
        // fails as well.
        const double turn = normDeg(node(nodes, i + 1)[4] - node(nodes, i)[4]);
        if (node(nodes, i)[5] * turn < 0.0)
            return kArcAgainstSense;
    }
    return 0;
}

// Fits one arc into the corner formed by the end tangents and fills what is left of each leg with
// a line. An arc of radius R touches both legs at the distance |R * tan(half)| from the corner.
int GtGenEnt::r0devr(double drmax, double dround, const SpCoord3& A, const SpCoord3& t0, double th0, double a0,
                     const SpCoord3& B, const SpCoord3& t1, double th1, double a1, double L0, double L1, int* n,
                     int* kinds, double* nodes)
{
    const double step = stepOf(dround);
    const double half = (a0 + a1) / 2.0;
    if (std::fabs(L0 - L1) <= kEqualLegs) {
        *n = 1;
        setNode(kinds, nodes, 0, A, th0, 0, rround(L0 / std::tan(half), step));
        setNode(kinds, nodes, 1, B, th1, 1, 0.0);
        return 0;
    }
    double R = 0.0, e = 0.0;
    // By the law of sines the leg at the end with the larger angle is the shorter one, and the arc
    // can use no more than that. For D = 100, a0 = 60 and a1 = 30 degrees, the legs are 50 and
    // 86.6 and R is 50, so the arc starts at A and a line of 36.6 follows.
    if (std::fabs(a1) < std::fabs(a0)) {
        R = L0 / std::tan(half);
        e = L0;
    } else {
        R = L1 / std::tan(half);
        e = L1;
    }
    if (std::fabs(R) > drmax) {
        R = rround(drmax, step);
        if (R <= 0.0)
            return kRadiusVanished;
        if (!(a0 > 0.0))
            R = -R;
        // A smaller radius touches the legs nearer the corner, which leaves a line on both sides.
        e = std::fabs(R * std::tan(half));
    }
    int i = 0;
    // The exact comparison works because e was copied from L0 when the arc starts at A, so the
    // difference is then exactly zero and no empty line is stored.
    if (L0 - e != 0.0) {
        setNode(kinds, nodes, i++, A, th0, 1, 0.0);
        setNode(kinds, nodes, i++, A + t0 * (L0 - e), th0, 0, R);
    } else {
        setNode(kinds, nodes, i++, A, th0, 0, R);
    }
    if (L1 - e > 0.0)
        setNode(kinds, nodes, i++, B - t1 * (L1 - e), th1, 1, 0.0);
    setNode(kinds, nodes, i, B, th1, 1, 0.0);
    *n = i;
    return 0;
}

// Joins two arcs of given signed radii by their common tangent line. The circles are fixed by the
// end points and end tangents, so only the line has to be found.
int GtGenEnt::r0devs(const SpCoord3& A, const SpCoord3& t0, double th0, const SpCoord3& B, const SpCoord3& t1,
                     double th1, double R0, double R1, int* n, int* kinds, double* nodes)
{
    *n = 0;
    const SpCoord3 C0 = A + leftOf(t0) * R0;
    const SpCoord3 C1 = B + leftOf(t1) * R1;
    SpCoord3 f = C1 - C0;
    const double d = f.length();
    if (d == 0.0)
        return 0; // concentric circles have no common tangent to join them
    f *= 1.0 / d;
    const double phi = rgtang(SpCoord3(1, 0, 0), f);
    // Cosine of the angle between the line of centres and the normal of the tangent line. At 1 or
    // beyond in size, no tangent line of the wanted kind has any length left.
    const double E = (R0 - R1) / d;
    if (E >= 1.0 || E <= -1.0) {
        // One circle touches the other from inside: they share the tangent point on the line
        // of centres, ahead along it when R0 - R1 is positive and behind it otherwise.
        const double G = E >= 1.0 ? phi : normRad(phi + kPi);
        const SpCoord3 u(std::cos(G), std::sin(G), 0.0);
        // The point is measured from the smaller circle, so if the circles do not touch exactly
        // the mismatch falls on the larger one.
        const SpCoord3 Jp = std::fabs(R1) > std::fabs(R0) ? C0 + u * R0 : C1 + u * R1;
        *n = 2;
        setNode(kinds, nodes, 0, A, th0, 0, R0);
        setNode(kinds, nodes, 1, Jp, normDeg(G * kDeg + 90.0), 0, R1);
        setNode(kinds, nodes, 2, B, th1, 1, 0.0);
        return 0;
    }
    // Direction of the line's normal, to the right of travel. For centres (0, 0) and (20, 0) with
    // both radii 5, E is 0 and G is -90 degrees, so the line runs from (0, -5) to (20, -5).
    double G = normRad(phi - std::acos(clampUnit(E)));
    auto sideNormal = [&](const SpCoord3& t) {
        const SpCoord3 v = R0 >= 0.0 ? leftOf(t) : SpCoord3(t.ycd(), -t.xcd(), 0.0);
        return std::atan2(v.ycd(), v.xcd());
    };
    SpCoord3 e(std::cos(G), std::sin(G), 0.0);
    if (R0 * e.scalarProduct(t0) < 0.0)
        G = sideNormal(t0);
    e.set(std::cos(G), std::sin(G), 0.0);
    if (R0 * e.scalarProduct(t1) < 0.0)
        G = sideNormal(t1);
    e.set(std::cos(G), std::sin(G), 0.0);
    const double joint = normDeg(G * kDeg + 90.0);
    *n = 3;
    setNode(kinds, nodes, 0, A, th0, 0, R0);
    setNode(kinds, nodes, 1, C0 + e * R0, joint, 1, 0.0);
    // The second arc starts with the same direction as the line, which keeps this joint smooth.
    setNode(kinds, nodes, 2, C1 + e * R1, joint, 0, R1);
    setNode(kinds, nodes, 3, B, th1, 1, 0.0);
    return 0;
}

// Checks a finished chain against the curve between parameters ta and tb. band[0] is the upper and
// band[1] the lower bound of the deviation. Returns 1 at the first violation and 0 when every
// sample passes.
int GtGenEnt::r0devq(const double* band, const SpBezier& curve, double ta, double tb, const int* n, const int* kinds,
                     const double* nodes) const
{
    SpBox box;
    curve.boundingBox(box);
    // A cheap rejection before sampling: a node that fails the test against the box of the whole
    // curve, given the tolerance, rules the chain out.
    for (int i = 0; i <= *n && *n > 0; ++i) {
        const SpCoord3 p = pointOf(nodes, i);
        if (box.isBoundInCross(SpBox(p, p), tol) == 0)
            return 1;
    }
    const SpArrayD& knots = curve.knot();
    for (int j = 0; j < curve.numberOfSegment(); ++j) {
        if (!(knots[j] <= tb && ta <= knots[j + 1]))
            continue;
        const double lo = std::max(ta, knots[j]);
        const double hi = std::min(tb, knots[j + 1]);
        // A range that only touches a segment at a knot passes the test above but has no length to
        // sample.
        if (!(lo < hi))
            continue;
        // Eleven samples per segment, both ends included. For an overlap of 0.2 to 0.7 the step is
        // 0.05, so k = 3 looks at 0.35. Segments are sampled one by one, so short ones get as many
        // points as long ones.
        for (int k = 0; k <= 10; ++k) {
            SpCoord3 q;
            curve.getPointByParam(lo + k * (hi - lo) / 10.0, q);
            const double dev = r0devp(q, n, kinds, nodes);
            if (dev > band[0] || dev < band[1])
                return 1;
        }
    }
    return 0;
}

// Deviation of a point from the chain in the XY plane: the value of smallest size among the legs
// that qualify, or the offset from an end tangent if none does.
double GtGenEnt::r0devp(const SpCoord3& Q, const int* n, const int* kinds, const double* nodes)
{
    const SpCoord3 q(Q.xcd(), Q.ycd(), 0.0);
    const SpCoord3 t0 = tangentOf(nodes, 0);
    const double s0 = (q - pointOf(nodes, 0)).scalarProduct(t0);
    bool counted = false;
    double result = 0.0;
    for (int i = 0; i < *n; ++i) {
        const SpCoord3 next = pointOf(nodes, i + 1);
        const double s1 = (q - next).scalarProduct(tangentOf(nodes, i + 1));
        // The point must lie at or past the normal through the chain's start and not beyond the
        // normal through this leg's end. Several legs can qualify for one point, which is why the
        // smallest deviation is kept.
        if (!(s0 >= 0.0 && s1 <= 0.0))
            continue;
        const SpCoord3 t = tangentOf(nodes, i);
        double dev = 0.0;
        if (kinds[kKindStride * i] != 0) {
            const SpCoord3 d = q - next;
            dev = t.ycd() * d.xcd() - t.xcd() * d.ycd();
        } else {
            const double R = node(nodes, i)[5];
            // The arc is measured as its full circle, whose centre lies along the left normal at
            // the signed radius.
            const double dist = (q - (pointOf(nodes, i) + leftOf(t) * R)).length();
            dev = R > 0.0 ? R - dist : R + dist;
        }
        if (!counted || std::fabs(dev) < std::fabs(result))
            result = dev;
        counted = true;
    }
    if (counted)
        return result;
    const SpCoord3 p0 = pointOf(nodes, 0);
    const SpCoord3 pn = pointOf(nodes, *n);
    // No leg qualified, so the chain is extended straight along the tangent at its nearer end; a
    // tie goes to the start.
    const bool first = q.distance(pn) >= q.distance(p0);
    const SpCoord3 p = first ? p0 : pn;
    const SpCoord3 t = first ? t0 : tangentOf(nodes, *n);
    const SpCoord3 d = q - p;
    return t.ycd() * d.xcd() - t.xcd() * d.ycd();
}
