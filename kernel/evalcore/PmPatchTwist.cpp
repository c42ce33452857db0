// Twist matching and continuity checks of bicubic patch sets.
#include "kernel/evalcore/PmPatchTwist.h"

#include "kernel/evalcore/PmArray.h"
#include "kernel/evalcore/PmBasis.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmCurveMerge.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmPatchGrid.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <cmath>
#include <vector>

namespace {

/// Model units (mm) for a handle's length, and the sine of the angle between two handles: a
/// corner with a handle shorter than this, or with handles parallel within it, has no twist to
/// fit. The point tolerance and the parallel tolerance, which have this value.
constexpr double kDegenerate = 1e-6;
// Used only to put the slope angle into degrees for the message; the tests compare radians.
constexpr double kRadToDeg = 180.0 / 3.141592653589793;

// A point of a bicubic set: patch (i, j), row r (u), column c (w).
struct Bicubic {
    // A view on the caller's points, which it does not own; writing through at() changes them.
    // With npw = 3, patch (1, 2), row 2, column 1 is point 16 * 5 + 8 + 1 = 89 and starts at
    // double 267.
    double* p;
    int npw;
    double* at(int i, int j, int r, int c) const { return p + 3 * (16 * (i * npw + j) + 4 * r + c); }
};

// Holds a copy of three coordinates. The joint functions rely on this: they read all the old
// points into V values before they overwrite any.
struct V {
    double x[3];
    V() : x{0, 0, 0} { }
    explicit V(const double* v) : x{v[0], v[1], v[2]} { }
    V operator+(const V& o) const
    {
        V r;
        for (int k = 0; k < 3; ++k)
            r.x[k] = x[k] + o.x[k];
        return r;
    }
    V operator-(const V& o) const
    {
        V r;
        for (int k = 0; k < 3; ++k)
            r.x[k] = x[k] - o.x[k];
        return r;
    }
    V operator*(double s) const
    {
        V r;
        for (int k = 0; k < 3; ++k)
            r.x[k] = x[k] * s;
        return r;
    }
    double length() const { return pm_vector__length(x); }
    // Callers check the length first, since a vector near zero has no usable direction.
    V unit() const
    {
        V r = *this;
        pm_vector__normalize(r.x);
        return r;
    }
    void to(double* v) const
    {
        for (int k = 0; k < 3; ++k)
            v[k] = x[k];
    }
};

// The result has no sign, so handles that run the same way and handles that run opposite ways both
// give 0.
double sine(const V& a, const V& b)
{
    const V ua = a.unit(), ub = b.unit();
    double c[3];
    pm_vector__cross_product(ua.x, ub.x, c);
    return pm_vector__length(c);
}

// q / p, or the zero vector when p is 0.
V over(const V& q, double p)
{
    return p != 0.0 ? q * (1.0 / p) : V();
}

// Shortens the side with the larger length per knot interval: a on the + side over hPlus,
// b on the - side over hMinus.
void balance(double& plus, double& minus, double hMinus, double hPlus)
{
    // Compares plus / hPlus with minus / hMinus without dividing. With plus = 3, minus = 1, hMinus
    // = 1 and hPlus = 2, 3 > 2 holds and plus becomes 2, so both sides have length 1 per unit of
    // knot. Equal rates make the derivative continuous across the joint once the handles are in
    // line.
    if (plus * hMinus > minus * hPlus) {
        plus = minus * hPlus / hMinus;
    } else {
        minus = plus * hMinus / hPlus;
    }
}

// Gives the four patches around one corner P a common twist. Suffix p or m tells on which side of
// P a point lies, first in u, then in w. Each patch's mixed difference is divided by the product
// of its two handle lengths, the four values are averaged, and the four interior points are
// rebuilt from the average.
int innerCorner(const Bicubic& s, int im, int ip, int jm, int jp, const double* du, const double* dw, bool realign)
{
    const V P(s.at(ip, jp, 0, 0)), Up0(s.at(ip, jp, 1, 0)), Wp0(s.at(ip, jp, 0, 1));
    const V Tpp(s.at(ip, jp, 1, 1)), Wm0(s.at(ip, jm, 0, 2)), Tpm(s.at(ip, jm, 1, 2));
    const V Um0(s.at(im, jp, 2, 0)), Tmp(s.at(im, jp, 2, 1)), Tmm(s.at(im, jm, 2, 2));
    double ap = (Up0 - P).length(), bp = (Wp0 - P).length();
    double am = (P - Um0).length(), bm = (P - Wm0).length();
    // This corner is left unchanged on a degenerate result, because nothing has been written yet.
    if (ap <= kDegenerate || bp <= kDegenerate || am <= kDegenerate || bm <= kDegenerate ||
        sine(Up0 - P, Wp0 - P) <= kDegenerate) {
        return kTwistDegenerate;
    }
    // The signs differ from patch to patch because the handles on the minus side run against the
    // parameter. Each expression is zero when the interior point completes the parallelogram of P
    // and its two handles.
    const V tmm = over(Tmm + P - Um0 - Wm0, am * bm);
    const V tpm = over(Up0 + Wm0 - Tpm - P, ap * bm);
    const V tmp = over(Wp0 + Um0 - P - Tmp, am * bp);
    const V tpp = over(Tpp + P - Up0 - Wp0, ap * bp);
    // The chord between the outer ends of the two handles is the common tangent. It vanishes when
    // the handles fold back onto each other, and then there is no direction to align them to.
    const V du0 = Up0 - Um0;
    if (du0.length() <= kDegenerate)
        return kTwistDegenerate;
    if (realign)
        balance(ap, am, du[im], du[ip]);
    // The handles are laid on both sides of P along the common tangent, with the balanced lengths.
    // Without realign they keep their places.
    const V Up = realign ? P + du0.unit() * ap : Up0, Um = realign ? P - du0.unit() * am : Um0;
    const V dw0 = Wp0 - Wm0;
    if (dw0.length() <= kDegenerate)
        return kTwistDegenerate;
    if (realign)
        balance(bp, bm, dw[jm], dw[jp]);
    const V Wp = realign ? P + dw0.unit() * bp : Wp0, Wm = realign ? P - dw0.unit() * bm : Wm0;
    const double pmm = am * bm, ppm = ap * bm, pmp = am * bp, ppp = ap * bp;
    const double sum = pmm + ppm + pmp + ppp;
    // Weights are the handle products after balancing. With all lengths 1 and mixed differences
    // 0.4, 0, 0, 0, tau is 0.1, and each interior point ends up 0.1 tau-units off its
    // parallelogram point, whichever patch had the excess.
    const V tau = sum != 0.0 ? (tmm * pmm + tpm * ppm + tmp * pmp + tpp * ppp) * (1.0 / sum) : V();
    (tau * pmm - P + Um + Wm).to(s.at(im, jm, 2, 2));
    (Up + Wm - tau * ppm - P).to(s.at(ip, jm, 1, 2));
    (Wp + Um - P - tau * pmp).to(s.at(im, jp, 2, 1));
    (tau * ppp - P + Up + Wp).to(s.at(ip, jp, 1, 1));
    // P, and below it each handle end, is stored in every patch that shares it. The copies must be
    // written together or the patches would come apart at the joint.
    for (double* q : {s.at(im, jm, 3, 3), s.at(ip, jm, 0, 3), s.at(im, jp, 3, 0)})
        P.to(q);
    Up.to(s.at(ip, jm, 1, 3));
    Up.to(s.at(ip, jp, 1, 0));
    Um.to(s.at(im, jm, 2, 3));
    Um.to(s.at(im, jp, 2, 0));
    Wp.to(s.at(im, jp, 3, 1));
    Wp.to(s.at(ip, jp, 0, 1));
    Wm.to(s.at(im, jm, 3, 2));
    Wm.to(s.at(ip, jm, 0, 2));
    return 0;
}

// A joint of the u direction on an open w boundary (side 0: column 0, side 1: column 3).
int wBoundary(const Bicubic& s, int im, int ip, int side, int npw, bool navel, const double* du, bool realign)
{
    // jb is the patch column at the border, c the edge column of its net and k the column next to
    // it. Only two patches meet here, and they share the one inward handle W - P.
    const int jb = side == 0 ? 0 : npw - 1, c = side == 0 ? 0 : 3, k = side == 0 ? 1 : 2;
    const V P(s.at(ip, jb, 0, c)), Up0(s.at(ip, jb, 1, c)), W(s.at(ip, jb, 0, k));
    const V Tp(s.at(ip, jb, 1, k)), Um0(s.at(im, jb, 2, c)), Tm(s.at(im, jb, 2, k));
    if (!navel) {
        double ap = (Up0 - P).length(), am = (P - Um0).length();
        const double b = (W - P).length();
        if (ap <= kDegenerate || b <= kDegenerate || am <= kDegenerate || sine(Up0 - P, W - P) <= kDegenerate) {
            return kTwistDegenerate;
        }
        const V tm = over(W + Um0 - P - Tm, am * b), tp = over(Tp + P - Up0 - W, ap * b);
        const V d = Up0 - Um0;
        if (d.length() <= kDegenerate)
            return kTwistDegenerate;
        // Only the handles along the border are balanced; the inward handle has no partner across
        // the border and keeps its length.
        if (realign)
            balance(ap, am, du[im], du[ip]);
        const V Up = realign ? P + d.unit() * ap : Up0, Um = realign ? P - d.unit() * am : Um0;
        const double pm = am * b, pp = ap * b;
        // No zero test is needed: the three handle lengths were checked above, so the weights are
        // positive for positive knot intervals.
        const V tau = (tm * pm + tp * pp) * (1.0 / (pm + pp));
        (W + Um - P - tau * pm).to(s.at(im, jb, 2, k));
        (tau * pp - P + Up + W).to(s.at(ip, jb, 1, k));
        P.to(s.at(im, jb, 3, c));
        Up.to(s.at(ip, jb, 1, c));
        Um.to(s.at(im, jb, 2, c));
        W.to(s.at(im, jb, 3, k));
        W.to(s.at(ip, jb, 0, k));
        return 0;
    }
    // With navel set, the handles along the edge itself are not used. The line one step inward, Tm
    // - W - Tp, takes their place and is straightened and balanced about W.
    double a = (Tp - W).length(), cm = (W - Tm).length();
    if (a <= kDegenerate || (W - P).length() <= kDegenerate || sine(Tp - W, W - P) <= kDegenerate ||
        cm <= kDegenerate || (Tp - Tm).length() <= kDegenerate) {
        return kTwistDegenerate;
    }
    if (realign) {
        balance(a, cm, du[im], du[ip]);
        const V f = (Tp - Tm).unit();
        (W + f * a).to(s.at(ip, jb, 1, k));
        (W - f * cm).to(s.at(im, jb, 2, k));
    }
    // Without realign, the navel case does no more than make both patches hold the same W.
    W.to(s.at(im, jb, 3, k));
    W.to(s.at(ip, jb, 0, k));
    return 0;
}

// A joint of the w direction on an open u boundary (side 0: row 0, side 1: row 3).
int uBoundary(const Bicubic& s, int jm, int jp, int side, int npu, bool navel, const double* dw, bool realign)
{
    // The mirror image of wBoundary with rows and columns exchanged: ib is the border patch row, r
    // the edge row of its net and k the row next to it.
    const int ib = side == 0 ? 0 : npu - 1, r = side == 0 ? 0 : 3, k = side == 0 ? 1 : 2;
    const V P(s.at(ib, jp, r, 0)), Wp0(s.at(ib, jp, r, 1)), U(s.at(ib, jp, k, 0));
    const V Tp(s.at(ib, jp, k, 1)), Wm0(s.at(ib, jm, r, 2)), Tm(s.at(ib, jm, k, 2));
    if (!navel) {
        const double a = (U - P).length();
        double bp = (Wp0 - P).length(), bm = (P - Wm0).length();
        // Short handles do not stop this branch. over() turns a product of exactly zero into a
        // zero twist, and tau is zero when both weights vanish. Only a vanishing common tangent is
        // reported as degenerate.
        const V tm = over(U + Wm0 - Tm - P, a * bm), tp = over(Tp + P - U - Wp0, a * bp);
        const V d = Wp0 - Wm0;
        if (d.length() <= kDegenerate)
            return kTwistDegenerate;
        if (realign)
            balance(bp, bm, dw[jm], dw[jp]);
        const V Wp = realign ? P + d.unit() * bp : Wp0, Wm = realign ? P - d.unit() * bm : Wm0;
        const double pm = a * bm, pp = a * bp;
        const V tau = pm + pp != 0.0 ? (tm * pm + tp * pp) * (1.0 / (pm + pp)) : V();
        (U + Wm - tau * pm - P).to(s.at(ib, jm, k, 2));
        (tau * pp - P + U + Wp).to(s.at(ib, jp, k, 1));
        P.to(s.at(ib, jm, r, 3));
        U.to(s.at(ib, jm, k, 3));
        U.to(s.at(ib, jp, k, 0));
        Wp.to(s.at(ib, jp, r, 1));
        Wm.to(s.at(ib, jm, r, 2));
        return 0;
    }
    // As in wBoundary, the line one step inward is straightened about U, and the edge handles are
    // not used.
    double a = (Tp - U).length(), cm = (U - Tm).length();
    if (a <= kDegenerate || (U - P).length() <= kDegenerate || sine(Tp - U, U - P) <= kDegenerate ||
        cm <= kDegenerate || (Tp - Tm).length() <= kDegenerate) {
        return kTwistDegenerate;
    }
    if (realign) {
        balance(a, cm, dw[jm], dw[jp]);
        const V f = (Tp - Tm).unit();
        (U + f * a).to(s.at(ib, jp, k, 1));
        (U - f * cm).to(s.at(ib, jm, k, 2));
    }
    U.to(s.at(ib, jm, k, 3));
    U.to(s.at(ib, jp, k, 0));
    return 0;
}

} // namespace

namespace {

// Each joint reads and writes only the 2 x 2 corner blocks of the nets that meet there, so no
// joint sees another's changes and their order does not affect the points. The blocks at the outer
// corners of an open set are not touched. The first degenerate joint ends the run, and joints done
// before it keep their new points.
int matchTwist(double* points, const double* du, const double* dw, const int* closed, const int* navel, int npu,
               int npw, bool realign)
{
    const Bicubic s{points, npw};
    // A closed direction has one joint more, between the last patch and patch 0, which the modulo
    // below reaches.
    const int uJoints = npu - 1 + (closed[0] != 0 ? 1 : 0);
    const int wJoints = npw - 1 + (closed[1] != 0 ? 1 : 0);
    for (int jm = 0; jm < wJoints; ++jm) {
        const int jp = (jm + 1) % npw;
        for (int im = 0; im < uJoints; ++im) {
            const int r = innerCorner(s, im, (im + 1) % npu, jm, jp, du, dw, realign);
            if (r != 0)
                return r;
        }
    }
    if (closed[1] == 0) {
        for (int side = 0; side < 2; ++side) {
            for (int im = 0; im < uJoints; ++im) {
                // navel[0] and navel[1] belong to the borders w = 0 and w = 1, and navel[2] and
                // navel[3] to u = 0 and u = 1.
                const int r = wBoundary(s, im, (im + 1) % npu, side, npw, navel[side] != 0, du, realign);
                if (r != 0)
                    return r;
            }
        }
    }
    if (closed[0] == 0) {
        for (int side = 0; side < 2; ++side) {
            for (int jm = 0; jm < wJoints; ++jm) {
                const int r = uBoundary(s, jm, (jm + 1) % npw, side, npu, navel[2 + side] != 0, dw, realign);
                if (r != 0)
                    return r;
            }
        }
    }
    return 0;
}

} // namespace

int pm_bezier_patch__match_twist(double* points, const double* uKnots, const double* wKnots, const int* closed,
                                 const int* navel, int npu, int npw)
{
    // uKnots must hold npu + 1 values and wKnots npw + 1, since each interval is the difference of
    // two neighbours.
    std::vector<double> du(npu), dw(npw);
    for (int i = 0; i < npu; ++i)
        du[i] = uKnots[i + 1] - uKnots[i];
    for (int j = 0; j < npw; ++j)
        dw[j] = wKnots[j + 1] - wKnots[j];
    return matchTwist(points, du.data(), dw.data(), closed, navel, npu, npw, true);
}

int pm_bezier_patch__match_twist_uniform(double* points, const int* closed, const int* navel, int npu, int npw)
{
    // Without realign the intervals are not used for balancing, so the ones only fill the
    // arguments. Handles keep their length and direction; interior points change, and shared
    // points are copied across.
    const std::vector<double> du(npu, 1.0), dw(npw, 1.0);
    return matchTwist(points, du.data(), dw.data(), closed, navel, npu, npw, false);
}

// Compares the facing edges of each pair of neighbours point by point: first position, then
// direction of the legs, then the ratio of their lengths. Mode 0 reports nothing, other modes send
// one message per kind and patch pair, and mode 2 also stops at the first failure. Otherwise the
// code of the last failure is returned, while where receives the edge point of the first.
int pm_bezier_patch__check_connection_at(const double* points, int nu, int nw, int npu, int npw, const int* closed,
                                         int mode, int skipRatio, double* where)
{
    // The flags are added to the joint counts below, so only 0 and 1 are accepted.
    if ((closed[0] != 0 && closed[0] != 1) || (closed[1] != 0 && closed[1] != 1))
        return -1;
    auto at = [&](int i, int j, int r, int c) { return points + 3 * (nu * nw * (i * npw + j) + r * nw + c); };
    int result = 0;
    for (int dir = 0; dir < 2; ++dir) {
        const int joints = dir == 0 ? npu - 1 + closed[0] : npw - 1 + closed[1];
        const int across = dir == 0 ? npw : npu;
        const int along = dir == 0 ? nw : nu;
        const char* slope = dir == 0 ? "%2d,%2d patch and %2d,%2d patch is discontinuous in slope (angle = %lf)"
                                     : "%2d,%2d patch and %2d,%2d patch is discontinuous in slope (angle = %lf )";
        const char* noSlope =
            dir == 0 ? "%2d,%2d patch and %2d,%2d patch is discontinuous in slope (angle = discalcuratable)"
                     : "%2d,%2d patch and %2d,%2d patch is discontinuous in slope (angle = discalcuratable )";
        const char* ratioBelow =
            dir == 0
                ? "%2d,%2d patch and %2d,%2d patch is discontinuous in ratio of tangent vector (ratio error = %lf)"
                : "%2d,%2d patch and %2d,%2d patch is discontinuous in ratio of tangent vector ( ratio error= %lf) ";
        const char* ratioInverse =
            dir == 0 ? "%2d,%2d patch and %2d,%2d patch is discontinuous in ratio of tangent vector (ratio error = %lf)"
                     : "%2d,%2d patch and %2d,%2d patch is discontinuous in ratio of tangent vector (ratio error= %lf)";
        for (int m = 0; m < joints; ++m) {
            for (int q = 0; q < across; ++q) {
                // (ei, ej) is the patch before the joint and (li, lj) the one after it, with
                // wrap-around in a closed direction.
                const int ei = dir == 0 ? m : q, ej = dir == 0 ? q : m;
                const int li = dir == 0 ? (m + 1) % npu : q, lj = dir == 0 ? q : (m + 1) % npw;
                bool reference = false;
                double rho0 = 0.0;
                int say[4] = {mode, mode, mode, mode};
                for (int k = 0; k < along; ++k) {
                    // A is the first row or column of the later patch and A1 the next one inward;
                    // B and B1 are the same for the end of the earlier patch.
                    const double* A = dir == 0 ? at(li, lj, 0, k) : at(li, lj, k, 0);
                    const double* A1 = dir == 0 ? at(li, lj, 1, k) : at(li, lj, k, 1);
                    const double* B = dir == 0 ? at(ei, ej, nu - 1, k) : at(ei, ej, k, nw - 1);
                    const double* B1 = dir == 0 ? at(ei, ej, nu - 2, k) : at(ei, ej, k, nw - 2);
                    auto fail = [&](int code, int kind, const char* text, double value) {
                        // result is still 0 only at the first failure, so where must be filled
                        // before the code is stored.
                        if (result == 0 && where != nullptr)
                            pm_vector__copy(B, where);
                        result = code;
                        if (say[kind] != 0) {
                            pm_message__discard(text, ei, ej, li, lj, value);
                            say[kind] = 0;
                        }
                        return mode == 2;
                    };
                    const double g = pm_vector__distance(A, B);
                    if (g > kDegenerate &&
                        fail(-1, 0, "%2d,%2d patch and %2d,%2d patch is discontinuous (distance = %lf)", g)) {
                        return result;
                    }
                    const double ta = pm_vector__distance(A1, A), tb = pm_vector__distance(B, B1);
                    const double longest = std::fmax(ta, tb);
                    // If both legs vanish, there is no tangent to compare. If only one does, the
                    // slope counts as broken, because no angle can be formed.
                    if (ta <= kDegenerate && tb <= kDegenerate)
                        continue;
                    if (ta <= kDegenerate || tb <= kDegenerate) {
                        if (fail(-2, 1, noSlope, 0.0))
                            return result;
                        continue;
                    }
                    double ua[3], ub[3];
                    // Both directions run with the growing parameter, from B1 to B and on from A
                    // to A1, so a smooth joint gives an angle near 0.
                    pm_vector__unit_direction(B1, B, ub);
                    pm_vector__unit_direction(A, A1, ua);
                    const double angle = pm_vector__angle_between_units(ub, ua);
                    if (std::fabs(angle) > kDegenerate && fail(-2, 1, slope, angle * kRadToDeg)) {
                        return result;
                    }
                    if (skipRatio != 0)
                        continue;
                    const double rho = tb / ta;
                    // The first point with two usable legs sets the ratio that the rest of the
                    // edge must keep. Its value is free: a constant ratio of 2 passes.
                    if (!reference) {
                        reference = true;
                        rho0 = rho;
                        continue;
                    }
                    // Multiplying by the longer leg turns the ratio error into a length. Ratios
                    // 0.5 and 0.5001 with a leg of 2 differ by 0.0002 and fail. Other pairs are
                    // compared by their inverses, and so is a pair below 1 that passes here.
                    if (rho0 < 1.0 && rho < 1.0 && std::fabs(rho0 - rho) * longest > kDegenerate) {
                        if (fail(-3, 2, ratioBelow, std::fabs(rho0 - rho)))
                            return result;
                    } else if (std::fabs(1.0 / rho0 - 1.0 / rho) * longest > kDegenerate) {
                        if (fail(-3, 3, ratioInverse, std::fabs(1.0 / rho0 - 1.0 / rho)))
                            return result;
                    }
                }
            }
        }
    }
    return result;
}

int pm_bezier_patch__check_connection(const double* points, int nu, int nw, int npu, int npw, const int* closed,
                                      int mode, int skipRatio)
{
    return pm_bezier_patch__check_connection_at(points, nu, nw, npu, npw, closed, mode, skipRatio, nullptr);
}

// Every short interval is reported, not just the first. A decreasing knot pair gives a negative
// width and is reported too, while a width of exactly 1e-6 passes.
int pm_bezier_patch__check_micro_knots(int npu, int npw, const double* uKnots, const double* wKnots)
{
    int result = 0;
    for (int i = 0; i < npu; ++i) {
        const double h = uKnots[i + 1] - uKnots[i];
        if (h < kDegenerate) {
            result = -1;
            pm_message__discard("(%2d, * ) patch is micro knot section  = %lf ", i, h);
        }
    }
    for (int j = 0; j < npw; ++j) {
        const double h = wKnots[j + 1] - wKnots[j];
        if (h < kDegenerate) {
            result = -1;
            pm_message__discard("( *, %2d) patch is micro knot section  = %lf ", j, h);
        }
    }
    return result;
}

int pm_bezier_patch_set__point(const double* points, int nu, int nw, int npu, int npw, const double* uKnots,
                               const double* wKnots, double u, double w, double* out)
{
    auto locate = [](const double* k, int n, double x, double* local) {
        int i = n - 1;
        for (int c = 0; c < n; ++c) {
            // The first interval whose upper end reaches x is taken, so an inner knot belongs to
            // the patch before it. With knots 0, 0.5, 1, x = 0.5 gives patch 0 at local 1, and x =
            // 0.75 gives patch 1 at 0.5. Values outside the knots use the first or last patch and
            // are not clamped, so local leaves 0..1. A tiny interval gives local 0.
            if (k[c + 1] >= x) {
                i = c;
                break;
            }
        }
        const double h = k[i + 1] - k[i];
        *local = h <= kDegenerate ? 0.0 : (x - k[i]) / h;
        return i;
    };
    double lu = 0.0, lw = 0.0;
    const int i = locate(uKnots, npu, u, &lu), j = locate(wKnots, npw, w, &lw);
    pm_bezier_patch__point(points + 3 * nu * nw * (i * npw + j), nu, nw, lu, lw, out);
    return 1;
}

namespace {

// stride counts points, not doubles: nw walks down a column and 1 along a row. Fewer than two
// points give 0.
double polyline(const double* p, int n, int stride)
{
    double sum = 0.0;
    for (int k = 0; k + 1 < n; ++k)
        sum += pm_vector__distance(p + 3 * stride * k, p + 3 * stride * (k + 1));
    return sum;
}

// Intervals of each patch row (u) and column (w) from the lengths of the patches' columns and
// rows, accumulated and normalised.
int setKnots(const double* points, int nu, int nw, int npu, int npw, bool withChord, double* uKnots, double* wKnots)
{
    auto at = [&](int i, int j) { return points + 3 * nu * nw * (i * npw + j); };
    auto length = [&](const double* p, int n, int stride) {
        double l = polyline(p, n, stride);
        // The chord from first to last point is added to the polygon length; scaling to a total of
        // 1 later removes any common factor.
        if (withChord)
            l += pm_vector__distance(p, p + 3 * stride * (n - 1));
        return l;
    };
    std::vector<double> du(npu, 0.0), dw(npw, 0.0);
    // Each patch contributes its first column, and the last patch of the row also its last one. A
    // column shared by two neighbours is therefore counted once.
    for (int i = 0; i < npu; ++i) {
        for (int j = 0; j < npw; ++j)
            du[i] += length(at(i, j), nu, nw);                  // column 0
        du[i] += length(at(i, npw - 1) + 3 * (nw - 1), nu, nw); // last column
    }
    for (int j = 0; j < npw; ++j) {
        for (int i = 0; i < npu; ++i)
            dw[j] += length(at(i, j), nw, 1);                       // row 0
        dw[j] += length(at(npu - 1, j) + 3 * nw * (nu - 1), nw, 1); // last row
    }
    // Intervals 1 and 3 become the knots 0, 0.25, 1. If all points coincide, the total is 0 and
    // the knots are spaced evenly instead, which avoids a division by zero.
    auto fill = [](const std::vector<double>& d, double* k) {
        const int n = static_cast<int>(d.size());
        k[0] = 0.0;
        for (int i = 0; i < n; ++i)
            k[i + 1] = k[i] + d[i];
        const double total = k[n];
        for (int i = 1; i <= n; ++i)
            k[i] = total > 0.0 ? k[i] / total : static_cast<double>(i) / n;
    };
    fill(du, uKnots);
    fill(dw, wKnots);
    return 0;
}

} // namespace

int pm_bezier_patch__chord_knots(const double* points, int nu, int nw, int npu, int npw, double* uKnots, double* wKnots)
{
    return setKnots(points, nu, nw, npu, npw, true, uKnots, wKnots);
}

int pm_bezier_patch__polygon_knots(const double* points, int nu, int nw, int npu, int npw, double* uKnots,
                                   double* wKnots)
{
    return setKnots(points, nu, nw, npu, npw, false, uKnots, wKnots);
}

// Averages only the corner points where patches meet. Handles and interior points stay, and the
// seam of a closed set is not joined.
void pm_bezier_patch__average_joints(double* points, int npu, int npw)
{
    const Bicubic s{points, npw};
    for (int i = 0; i + 1 < npu; ++i) {
        for (int j = 0; j + 1 < npw; ++j) {
            // These are the four stored copies of one inner corner, one from each patch around it.
            // All are read into the mean before any is overwritten.
            double* q[4] = {s.at(i, j, 3, 3), s.at(i + 1, j, 0, 3), s.at(i, j + 1, 3, 0), s.at(i + 1, j + 1, 0, 0)};
            const V mean = (V(q[0]) + V(q[1]) + V(q[2]) + V(q[3])) * 0.25;
            for (double* p : q)
                mean.to(p);
        }
    }
    auto pair = [](double* a, double* b) {
        const V mean = (V(a) + V(b)) * 0.5;
        mean.to(a);
        mean.to(b);
    };
    // Corners on the outer border have only two copies, so they are averaged in pairs: first along
    // the two w borders, then along the two u borders.
    for (int i = 0; i + 1 < npu; ++i) {
        pair(s.at(i, 0, 3, 0), s.at(i + 1, 0, 0, 0));
        pair(s.at(i, npw - 1, 3, 3), s.at(i + 1, npw - 1, 0, 3));
    }
    for (int j = 0; j + 1 < npw; ++j) {
        pair(s.at(0, j, 0, 3), s.at(0, j + 1, 0, 0));
        pair(s.at(npu - 1, j, 3, 3), s.at(npu - 1, j + 1, 3, 0));
    }
}

// The u joints are joined before the w joints. Where four patches meet with midpoint joining,
// corner values 0 and 2, 4 and 6 become 1 and 5 in the first pass and 3 everywhere in the second,
// which is the mean of all four.
void pm_bezier_patch__join_all_boundaries(double* points, int nu, int nw, int npu, int npw, const int* closed, int mode)
{
    const int size = 3 * nu * nw;
    auto at = [&](int i, int j) { return points + size * (i * npw + j); };
    const int uJoints = npu - 1 + (closed[0] != 0 ? 1 : 0);
    const int wJoints = npw - 1 + (closed[1] != 0 ? 1 : 0);
    for (int i = 0; i < uJoints; ++i) {
        for (int j = 0; j < npw; ++j) {
            pm_bezier_patch__join_boundaries(at(i, j), at((i + 1) % npu, j), nu, nw, 0, mode, 1);
        }
    }
    for (int j = 0; j < wJoints; ++j) {
        for (int i = 0; i < npu; ++i) {
            pm_bezier_patch__join_boundaries(at(i, j), at(i, (j + 1) % npw), nu, nw, 1, mode, 1);
        }
    }
}

// Inverts the matrix from pm_bezier__power_matrix and sets tiny leftovers to exact zeros. The
// clean-up starts at index n, so row 0 stays as the inversion gave it. Order 16 is the most that
// the 256 entries of m can hold.
int pm_bezier__power_to_bernstein_matrix(int n, double* out)
{
    if (n < 1 || n > 16)
        return -1;
    double m[256];
    if (pm_bezier__power_matrix(m, n) != 0 || pm_matrix__invert(m, n, kPmPowerPivotTol, out) != 0)
        return -1;
    for (int i = n; i < n * n; ++i) {
        if (std::fabs(out[i]) < kPmPowerNoise)
            out[i] = 0.0;
    }
    return 0;
}

namespace {

// Bernstein tables of orders 1..8, built once.
const double* bernsteinOf(int n)
{
    // The order itself is the index, so slot 0 stays unused, and callers must keep n within 1..8.
    // A failed build leaves the flag unset, and the next call tries again.
    static double tables[9][64];
    static bool built[9] = {};
    if (!built[n]) {
        if (pm_bezier__power_to_bernstein_matrix(n, tables[n]) != 0)
            return nullptr;
        built[n] = true;
    }
    return tables[n];
}

} // namespace

int pm_bezier_patch__sub_patch_from_power(const double* a, int m, int n, const double* rect, double* out)
{
    // Order 8 is the limit of both the 64-entry tables and the local nets.
    if (m < 1 || m > 8 || n < 1 || n > 8)
        return -1;
    const double* bu = bernsteinOf(m);
    const double* bw = bernsteinOf(n);
    if (bu == nullptr || bw == nullptr)
        return -1;
    // net = Bu A Bw^T, point by point.
    double left[3 * 64], net[3 * 64];
    // Applies the u table to the rows first; the second product then runs along w, with row j of
    // bw acting as column j of the transpose.
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int c = 0; c < 3; ++c) {
                double v = 0.0;
                for (int k = 0; k < m; ++k)
                    v += bu[m * i + k] * a[3 * (k * n + j) + c];
                left[3 * (i * n + j) + c] = v;
            }
        }
    }
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int c = 0; c < 3; ++c) {
                double v = 0.0;
                for (int k = 0; k < n; ++k)
                    v += left[3 * (i * n + k) + c] * bw[n * j + k];
                net[3 * (i * n + j) + c] = v;
            }
        }
    }
    // net covers the full unit square of the power form, and rect then cuts the wanted part out of
    // it.
    return pm_bezier_patch__sub_patch(net, m, n, rect, out);
}

// Rewrites the coefficients from one parameter rectangle to another, first along u, then along w.
// Rectangles are ordered u0, w0, u1, w1, hence the index pairs (0, 2) and (1, 3). All the work
// happens in a local copy, so out may be the same array as a.
int pm_power_patch__remap(const double* a, int m, int n, const double* oldRect, const double* newRect, double* out)
{
    if (m < 1 || m > 8 || n < 1 || n > 8)
        return -1;
    double work[3 * 64];
    std::copy(a, a + 3 * m * n, work);
    const double ou[2] = {oldRect[0], oldRect[2]}, nu[2] = {newRect[0], newRect[2]};
    const double ow[2] = {oldRect[1], oldRect[3]}, nw[2] = {newRect[1], newRect[3]};
    double line[24], mapped[24];
    if (ou[0] != nu[0] || ou[1] != nu[1]) { // EXACT: an unchanged range is left alone
        for (int j = 0; j < n; ++j) {
            // The coefficients of one u polynomial lie n points apart, so they are gathered into
            // line first. Those of a w polynomial are already adjacent and are passed in place.
            for (int i = 0; i < m; ++i)
                std::copy(work + 3 * (i * n + j), work + 3 * (i * n + j) + 3, line + 3 * i);
            pm_power__remap(line, m, ou, nu, mapped);
            for (int i = 0; i < m; ++i)
                std::copy(mapped + 3 * i, mapped + 3 * i + 3, work + 3 * (i * n + j));
        }
    }
    if (ow[0] != nw[0] || ow[1] != nw[1]) { // EXACT
        for (int i = 0; i < m; ++i) {
            pm_power__remap(work + 3 * i * n, n, ow, nw, mapped);
            std::copy(mapped, mapped + 3 * n, work + 3 * i * n);
        }
    }
    std::copy(work, work + 3 * m * n, out);
    return 0;
}

namespace {

/// Model units (mm): handles at a joint that differ by less than this have one length, and a
/// handle not longer than this is degenerate (the point tolerance).
constexpr double kJointLengthTol = 1e-6;
/// Radians: handles across a joint within this angle are in line (the parallel tolerance).
constexpr double kJointAngleTol = 1e-6;
/// The variance of handle lengths (mm squared) or of their ratios below which they are one
/// constant: the square of a spread of 1e-8, a hundredth of the point tolerance, so only
/// lengths equal up to rounding count as constant.
constexpr double kJointVarianceTol = 1e-16;

// Handle lengths of both sides of a joint (each handle running from the inner row or column
// to the edge) and the largest angle between the x-y projections of A's handle and B's handle
// turned to run the same way across the joint. False for a net below 2 x 2 or a short handle.
bool jointHandles(const double* a, const double* b, int m, int n, int direction, std::vector<double>& la,
                  std::vector<double>& lb, double& angle)
{
    // A handle needs an inner row or column beside the edge in each direction.
    if (m < 2 || n < 2)
        return false;
    const int count = direction == 0 ? n : m;
    std::vector<double> pts(3 * count), legsA(3 * count), legsB(3 * count);
    // A gives its last row or column and B its first. Only the legs are used; pts receives the
    // edge points because pm_bezier_patch__boundary writes them in any case.
    pm_bezier_patch__boundary(a, m, n, direction == 0 ? 3 : 2, 1, pts.data(), legsA.data());
    pm_bezier_patch__boundary(b, m, n, direction == 0 ? 0 : 1, 1, pts.data(), legsB.data());
    la.assign(count, 0.0);
    lb.assign(count, 0.0);
    angle = 0.0;
    for (int k = 0; k < count; ++k) {
        const double* u = &legsA[3 * k];
        const double* v = &legsB[3 * k];
        la[k] = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        lb[k] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Written as a negated comparison so that a length that is not a number is refused as
        // well. Callers can therefore divide by any length they receive.
        if (!(la[k] > kJointLengthTol) || !(lb[k] > kJointLengthTol))
            return false;
        // B's handle points back across the joint.
        const double cross = u[0] * -v[1] - u[1] * -v[0];
        const double dot = u[0] * -v[0] + u[1] * -v[1];
        angle = std::fmax(angle, std::fabs(std::atan2(cross, dot)));
    }
    return true;
}

// x must not be empty; jointHandles delivers at least two lengths.
double mean(const std::vector<double>& x)
{
    double s = 0.0;
    for (double v : x)
        s += v;
    return s / static_cast<double>(x.size());
}

// The squared deviations are divided by the full count, not by the count less one.
double variance(const std::vector<double>& x)
{
    const double mu = mean(x);
    double s = 0.0;
    for (double v : x)
        s += (v - mu) * (v - mu);
    return s / static_cast<double>(x.size());
}

int rescaledSide(bool firstVaries, bool secondVaries)
{
    // Picks side 0 only when the first varies and the second is constant. Every other combination,
    // including two varying or two constant sides, gives 1.
    return firstVaries && !secondVaries ? 0 : 1;
}

} // namespace

// Returns -2 when the handles cannot be measured, -1 when they already agree in direction and in
// length point by point, and 0 with out filled otherwise. out is untouched in the first two cases.
// Lengths 1, 3 against 2, 2 give ratio 1 with only the second side constant, so rescale is 0.
int pm_bezier_patch__joint_ratio(const double* a, const double* b, int m, int n, int direction, PmJointRatio* out)
{
    std::vector<double> la, lb;
    double angle = 0.0;
    if (!jointHandles(a, b, m, n, direction, la, lb, angle))
        return -2;
    bool equal = angle <= kJointAngleTol;
    bool firstConstant = true, secondConstant = true;
    for (size_t k = 0; k < la.size(); ++k) {
        equal = equal && std::fabs(la[k] - lb[k]) <= kJointLengthTol;
        // Constancy is judged against the first handle, not against the mean.
        firstConstant = firstConstant && std::fabs(la[k] - la[0]) <= kJointLengthTol;
        secondConstant = secondConstant && std::fabs(lb[k] - lb[0]) <= kJointLengthTol;
    }
    if (equal)
        return -1;
    out->firstConstant = firstConstant ? 1 : 0;
    out->secondConstant = secondConstant ? 1 : 0;
    out->ratio = mean(lb) / mean(la);
    out->rescale = rescaledSide(!firstConstant, !secondConstant);
    return 0;
}

// Unlike pm_bezier_patch__joint_ratio, this accepts any constant ratio as a finished joint.
// Lengths 1, 2 against 2, 4 have the ratio 2 throughout, so handles in line return -1 here and 0
// there.
int pm_bezier_patch__joint_ratio_by_variance(const double* a, const double* b, int m, int n, int direction,
                                             PmJointRatio* out)
{
    std::vector<double> la, lb;
    double angle = 0.0;
    if (!jointHandles(a, b, m, n, direction, la, lb, angle))
        return -2;
    std::vector<double> ratios(la.size());
    for (size_t k = 0; k < la.size(); ++k)
        ratios[k] = lb[k] / la[k];
    if (variance(ratios) <= kJointVarianceTol && angle <= kJointAngleTol)
        return -1;
    const double va = variance(la), vb = variance(lb);
    out->firstConstant = va <= kJointVarianceTol ? 1 : 0;
    out->secondConstant = vb <= kJointVarianceTol ? 1 : 0;
    out->ratio = mean(lb) / mean(la);
    // The side whose lengths vary more is named, and a tie gives 1.
    out->rescale = va > vb ? 0 : 1;
    return 0;
}
