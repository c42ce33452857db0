#include "kernel/numeric/PmTangentCircle.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmBicubic.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmNumVector.h"
#include "kernel/numeric/PmPolynomial.h"
#include "kernel/numeric/PmRelation2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A seed radius whose polynomial value is below this fraction of the sum of its terms' sizes.
constexpr double kSeedResidual = 1e-6;
// Pivot of the Newton polish of a circle (x, y, r): below it the touches fix no step.
constexpr double kPolishPivot = 1e-14;
// The polish ends when its step is below this fraction of the circle's size.
constexpr double kPolishStepRel = 1e-15;
// The smallest fraction of a Newton step the polish still tries before it gives up.
constexpr double kSmallestDamping = 1e-3;
// A polished circle touches when its worst residual is below this times (1 + r)^2: a few
// hundred ulps of the squared distances the residuals are made of.
constexpr double kTouchResidualRel = 1e-14;
// Sine (of unit directions, or relative to their lengths) below which two lines never cross.
constexpr double kParallelSine = 1e-15;
// Circles whose centres agree within this times (1 + r) are one circle.
constexpr double kSameCircleRel = 1e-9;
double eps()
{
    return pm_num__constants().epsilon;
}

/// Candidate circles of one solver, bounded by the case's count (or, where a solver polishes
/// several seeds per root, by kMax); the surplus is dropped and remembered.
struct Candidates {
    static constexpr int kMax = 128; // 4 sign cases, 7 seeds each (4 roots, 3 extrema), 3 centres a seed
    double x[kMax] = {};
    double y[kMax] = {};
    double r[kMax] = {};
    int n = 0;
    int capacity = 0;

    void reset(int cap)
    {
        n = 0;
        capacity = cap;
    }
    void add(double cx, double cy, double radius);
};

bool g_dropped = false;

void Candidates::add(double cx, double cy, double radius)
{
    if (n >= capacity) {
        g_dropped = true;
        return;
    }
    x[n] = cx;
    y[n] = cy;
    r[n] = radius;
    ++n;
}

Candidates g_cand;

/// Coordinates turned so that a direction becomes the x axis.
struct Aligned {
    double c = 1.0;
    double s = 0.0;

    void fromDirection(double dx, double dy)
    {
        int status = 0;
        double length = 0.0, angle = 0.0;
        pm_vector2__polar(dx, dy, status, length, angle);
        c = std::cos(angle);
        s = std::sin(angle);
    }
    void to(const double* p, double& x, double& y) const
    {
        x = p[0] * c + p[1] * s;
        y = -p[0] * s + p[1] * c;
    }
    void back(double x, double y, double* p) const
    {
        p[0] = x * c - y * s;
        p[1] = x * s + y * c;
    }
};

/// Roots of a R^2 + b R + c = 0 as the solvers take them: one for status 1 or 3, two for 2.
int quadraticRoots(double a, double b, double c, double* roots)
{
    int status = 0;
    double r1 = 0.0, r2 = 0.0;
    pm_polynomial__quadratic(a, b, c, status, r1, r2);
    roots[0] = r1;
    roots[1] = r2;
    if (status == 1 || status == 3)
        return 1;
    if (status == 2)
        return 2;
    return 0;
}

/// Candidates (x0 +- sqrt h, y) of radius R; one at x0 for a vanishing h.
void halfChord(double x0, double y, double h, double radius)
{
    const double e = eps();
    if (std::fabs(h) < e * e) {
        g_cand.add(x0, y, radius);
    } else if (h > 0.0) {
        g_cand.add(x0 + std::sqrt(h), y, radius);
        g_cand.add(x0 - std::sqrt(h), y, radius);
    }
}

/// Candidates (x, y0 +- sqrt h) of radius R; one at y0 for a vanishing h.
void halfChordAcross(double x, double y0, double h, double radius)
{
    const double e = eps();
    if (std::fabs(h) < e * e) {
        g_cand.add(x, y0, radius);
    } else if (h > 0.0) {
        g_cand.add(x, y0 + std::sqrt(h), radius);
        g_cand.add(x, y0 - std::sqrt(h), radius);
    }
}

/// Candidate radii of a quartic: its roots in [-1, 1e6], then the extrema where it comes
/// within rounding of zero, where a pair of close roots may have been lost (the polishing
/// below takes them to the circles they stand for).
int quarticSeeds(double c0, double c1, double c2, double c3, double c4, double* seeds)
{
    double c[5] = {c0, c1, c2, c3, c4};
    double extrema[kRootFinderMaxRoots];
    int count = 0, extremumCount = 0;
    pm_polynomial__roots_and_extrema_in_interval(c, 5, -1.0, 1e6, count, seeds, extremumCount, extrema);
    const double k[5] = {c0, c1, c2, c3, c4};
    const int rootCount = count;
    for (int i = 0; i < extremumCount && count < kRootFinderMaxRoots; ++i) {
        const double r = extrema[i];
        // Only where no root was found between the neighbouring extrema.
        const double below = i > 0 ? extrema[i - 1] : -2.0, above = i + 1 < extremumCount ? extrema[i + 1] : 2e6;
        if (std::any_of(seeds, seeds + rootCount, [&](double root) { return root > below && root < above; }))
            continue;
        double value = 0.0, scale = 0.0, power = 1.0;
        for (double ci : k) {
            value += ci * power;
            scale += std::fabs(ci * power);
            power *= r;
        }
        if (std::fabs(value) <= kSeedResidual * scale)
            seeds[count++] = r;
    }
    return count;
}

/// One condition on a circle (centre S, radius r), as a residual g(S) - sigma r - tau:
/// |S - c| for a circle or a point, or the signed distance n . (S - c) from a line.
struct Condition {
    double c[2] = {};
    double normal[2] = {}; ///< unit normal of a line; zero for a circle or a point
    double radius = 0.0;   ///< of a circle; 0 for a point or a line
    double sigma = 1.0;
    double tau = 0.0;

    static Condition circle(const double* centre, double radius, double sigma, double tau)
    {
        Condition k;
        k.c[0] = centre[0];
        k.c[1] = centre[1];
        k.radius = radius;
        k.sigma = sigma;
        k.tau = tau;
        return k;
    }
    static Condition line(const double* l)
    {
        Condition k;
        const double dx = l[2] - l[0], dy = l[3] - l[1], len = std::hypot(dx, dy);
        k.c[0] = l[0];
        k.c[1] = l[1];
        k.normal[0] = -dy / len;
        k.normal[1] = dx / len;
        return k;
    }
    bool isLine() const { return normal[0] != 0.0 || normal[1] != 0.0; } // EXACT: set or not
    double value(double x, double y) const
    {
        return isLine() ? normal[0] * (x - c[0]) + normal[1] * (y - c[1]) : std::hypot(x - c[0], y - c[1]);
    }
    double residual(double x, double y, double r) const { return value(x, y) - sigma * r - tau; }
    /// Takes the branch the circle (x, y, r) lies nearest: the side of a line, or touching a
    /// circle from outside, from inside, or holding it. (A centre's curve keeps sigma 0.)
    void chooseBranch(double x, double y, double r)
    {
        const double v = value(x, y);
        if (isLine()) {
            sigma = v < 0.0 ? -1.0 : 1.0;
            tau = 0.0;
            return;
        }
        if (radius == 0.0) // EXACT: a point
            return;
        const double branches[3][2] = {{1.0, radius}, {-1.0, radius}, {1.0, -radius}};
        double best = -1.0;
        for (const auto& b : branches) {
            const double g = std::fabs(v - b[0] * r - b[1]);
            if (best < 0.0 || g < best) {
                best = g;
                sigma = b[0];
                tau = b[1];
            }
        }
    }
    void gradient(double x, double y, double* g) const
    {
        if (isLine()) {
            g[0] = normal[0];
            g[1] = normal[1];
            return;
        }
        const double d = std::hypot(x - c[0], y - c[1]);
        g[0] = d > 0.0 ? (x - c[0]) / d : 0.0;
        g[1] = d > 0.0 ? (y - c[1]) / d : 0.0;
    }
};

/// Newton's method on the centre circle and two conditions, from a candidate (x, y, r) that
/// a closed form or a quartic root gave: the formulas lose digits where the configuration is
/// nearly special, and the polished circle meets its conditions to rounding. The candidate is
/// kept as it was when the iteration does not reduce the residuals. False when the circle does
/// not meet its conditions to 1e-7 of its size: a near miss of a configuration that has no
/// circle there (a quartic that only comes close to zero).
bool polish(const Condition& centre, Condition a, Condition b, double& x, double& y, double& r)
{
    Condition k[3] = {centre, a, b};
    k[1].chooseBranch(x, y, r);
    k[2].chooseBranch(x, y, r);
    auto worst = [&](double px, double py, double pr) { // the sum of squares, for which Newton's step descends
        double w = 0.0;
        for (const Condition& q : k)
            w += q.residual(px, py, pr) * q.residual(px, py, pr);
        return w;
    };
    double px = x, py = y, pr = r;
    const double start = worst(x, y, r);
    for (int iteration = 0; iteration < 60; ++iteration) {
        double m[3][4];
        for (int i = 0; i < 3; ++i) {
            double g[2];
            k[i].gradient(px, py, g);
            m[i][0] = g[0];
            m[i][1] = g[1];
            m[i][2] = -k[i].sigma;
            m[i][3] = -k[i].residual(px, py, pr);
        }
        auto det3 = [&](int c1, int c2, int c3) {
            return m[0][c1] * (m[1][c2] * m[2][c3] - m[1][c3] * m[2][c2]) -
                   m[0][c2] * (m[1][c1] * m[2][c3] - m[1][c3] * m[2][c1]) +
                   m[0][c3] * (m[1][c1] * m[2][c2] - m[1][c2] * m[2][c1]);
        };
        const double det = det3(0, 1, 2);
        if (!(std::fabs(det) > kPolishPivot))
            break;
        const double dx = det3(3, 1, 2) / det, dy = det3(0, 3, 2) / det, dr = det3(0, 1, 3) / det;
        if (std::fabs(dx) + std::fabs(dy) + std::fabs(dr) < kPolishStepRel * (1.0 + std::fabs(px) + std::fabs(py) + pr))
            break;
        // Near a double root the full step overshoots: halve it until the residuals shrink.
        const double now = worst(px, py, pr);
        double step = 1.0;
        while (step > kSmallestDamping && !(worst(px + step * dx, py + step * dy, pr + step * dr) < now))
            step /= 2.0;
        if (step <= kSmallestDamping)
            break;
        px += step * dx;
        py += step * dy;
        pr += step * dr;
    }
    if (std::isfinite(px) && std::isfinite(py) && pr > 0.0 && worst(px, py, pr) < start) {
        x = px;
        y = py;
        r = pr;
    }
    const double tight = kTouchResidualRel * (1.0 + r) * (1.0 + r);
    return worst(x, y, r) < tight;
}

/// Polishes every candidate (plane coordinates) against the centre's curve and two conditions.
void polishAll(const Condition& centre, const Condition& a, const Condition& b)
{
    for (int i = 0; i < g_cand.n; ++i) {
        if (!polish(centre, a, b, g_cand.x[i], g_cand.y[i], g_cand.r[i]))
            g_cand.x[i] = g_cand.y[i] = std::numeric_limits<double>::quiet_NaN(); // off every circle
    }
}

/// The same with the centre on the circle (c0, r0).
void polishAll(const double* c0, double r0, const Condition& a, const Condition& b)
{
    polishAll(Condition::circle(c0, r0, 0.0, r0), a, b);
}

/// The same with the centre on the line l0.
void polishAllOnLine(const double* l0, const Condition& a, const Condition& b)
{
    Condition centre = Condition::line(l0);
    centre.sigma = 0.0;
    polishAll(centre, a, b);
}

/// True when the centre lies on the line l0 (the plane relations' tolerance).
bool liesOnLine(const double* l0, const double* x)
{
    const double d[2] = {l0[2] - l0[0], l0[3] - l0[1]};
    int flag = 0;
    double dist = 0.0, foot[2], on[2];
    pm_rel2__point_line_project(l0, d, x, flag, dist, foot, on);
    return flag == 1;
}

/// Seeds for a circle of radius r whose centre lies at distance dc from c and dd from d: the
/// two such points, mirror images across the line cd. Where the centres lie nearly in a line the
/// closed form for the centre loses its digits and two mirror solutions have nearly equal radii;
/// these seeds reach both.
void addMirrorSeeds(const double* c, double dc, const double* d, double dd, double r)
{
    const double ex = d[0] - c[0], ey = d[1] - c[1], len = std::hypot(ex, ey);
    if (!(len > 0.0))
        return;
    const double xi = (dc * dc - dd * dd + len * len) / (2.0 * len);
    const double eta = std::sqrt(std::max(0.0, dc * dc - xi * xi));
    const double ux = ex / len, uy = ey / len;
    g_cand.add(c[0] + xi * ux - eta * uy, c[1] + xi * uy + eta * ux, r);
    if (eta > 0.0)
        g_cand.add(c[0] + xi * ux + eta * uy, c[1] + xi * uy - eta * ux, r);
}

/// Seeds (aligned coordinates) for a circle of radius r through (xP, yP) whose centre lies at
/// height y: the two points at distance r from the point, where the closed form for x loses
/// its digits (two solutions of nearly equal radii on either side of the point).
void addSeedsThroughPoint(double xP, double yP, double y, double r)
{
    const double half = std::sqrt(std::max(0.0, r * r - (y - yP) * (y - yP)));
    g_cand.add(xP + half, y, r);
    if (half > 0.0)
        g_cand.add(xP - half, y, r);
}

/// Lines that the plane relations call parallel may still cross far away (two sides of a
/// slightly tapered outline): their second bisector, through that crossing, as two points.
/// False for lines that never cross.
bool farBisector(const double* l1, const double* l2, double* bisector)
{
    const double la = std::hypot(l1[2] - l1[0], l1[3] - l1[1]), lb = std::hypot(l2[2] - l2[0], l2[3] - l2[1]);
    const double u[2] = {(l1[2] - l1[0]) / la, (l1[3] - l1[1]) / la};
    const double v[2] = {(l2[2] - l2[0]) / lb, (l2[3] - l2[1]) / lb};
    const double cross = u[0] * v[1] - u[1] * v[0];
    if (!(std::fabs(cross) > kParallelSine))
        return false;
    const double t = ((l2[0] - l1[0]) * v[1] - (l2[1] - l1[1]) * v[0]) / cross;
    const double sign = u[0] * v[0] + u[1] * v[1] < 0.0 ? 1.0 : -1.0; // across the middle line
    double w[2] = {u[0] + sign * v[0], u[1] + sign * v[1]};
    const double lw = std::hypot(w[0], w[1]);
    bisector[0] = l1[0] + t * u[0];
    bisector[1] = l1[1] + t * u[1];
    bisector[2] = bisector[0] + 10.0 * w[0] / lw;
    bisector[3] = bisector[1] + 10.0 * w[1] / lw;
    return true;
}

/// The crossing of two lines (two points each), also of lines the plane relations call
/// parallel that do cross far away; false for lines that never cross.
bool crossingOf(const double* a, const double* b, double* cross)
{
    const double ux = a[2] - a[0], uy = a[3] - a[1], vx = b[2] - b[0], vy = b[3] - b[1];
    const double det = ux * vy - uy * vx;
    if (!(std::fabs(det) > kParallelSine * std::hypot(ux, uy) * std::hypot(vx, vy)))
        return false;
    const double t = ((b[0] - a[0]) * vy - (b[1] - a[1]) * vx) / det;
    cross[0] = a[0] + t * ux;
    cross[1] = a[1] + t * uy;
    return true;
}

/// The bisectors of two lines, as two points each: none, the middle line of lines taken as
/// parallel (and, where they cross far away, their second bisector), or both bisectors of
/// crossing lines; returns how many.
int bisectorsOf(const double* l1, const double* l2, double (*bis)[4])
{
    int kind = 0;
    pm_rel2__bisector_lines(l1, l1 + 2, l2, l2 + 2, kind, bis[0], bis[1]);
    if (kind == 1 && farBisector(l1, l2, bis[1]))
        kind = 2;
    return kind;
}

/// Each candidate's radius: the mean of its centre's distances from two lines.
void seedRadiiBetween(const Condition& first, const Condition& second)
{
    for (int i = 0; i < g_cand.n; ++i) {
        const double x = g_cand.x[i], y = g_cand.y[i];
        g_cand.r[i] = (std::fabs(first.value(x, y)) + std::fabs(second.value(x, y))) / 2.0;
    }
}

/// True when circle i of the candidate list repeats an earlier one.
bool repeatsEarlier(int i)
{
    for (int j = 0; j < i; ++j) {
        const double scale = kSameCircleRel * (1.0 + g_cand.r[j]);
        if (std::fabs(g_cand.x[i] - g_cand.x[j]) < scale && std::fabs(g_cand.y[i] - g_cand.y[j]) < scale &&
            std::fabs(g_cand.r[i] - g_cand.r[j]) < scale)
            return true;
    }
    return false;
}

/// True when the centre lies on the centre circle (the plane relations' tolerance).
bool liesOnCircle(const double* c0, double r0, const double* x)
{
    int status = 0;
    double gap = 0.0, nearest[2];
    pm_rel2__point_circle_project(c0, r0, x, status, gap, nearest);
    return status == 0;
}

double dist2(const double* a, const double* b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

double signOf(int k, int which)
{
    double s1 = 1.0, s2 = 1.0, s3 = 1.0;
    pm_case__three_signs(k, s1, s2, s3);
    return which == 2 ? s2 : s3;
}

/// L0 aligned: the turn, and yL the mean aligned height of its ends.
bool alignOnLine(const double* l0, Aligned& al, double& yL)
{
    const double dx = l0[2] - l0[0], dy = l0[3] - l0[1];
    if (std::hypot(dx, dy) < eps())
        return false;
    al.fromDirection(dx, dy);
    double xs, ys, xe, ye;
    al.to(l0, xs, ys);
    al.to(l0 + 2, xe, ye);
    yL = (ys + ye) / 2.0;
    return true;
}

int directionRelation(double ax, double ay, double bx, double by)
{
    const double a[3] = {ax, ay, 0.0}, b[3] = {bx, by, 0.0};
    int status = 0;
    pm_vector__direction_relation(a, b, status);
    return status;
}

/// The candidates' centres in plane coordinates.
void mapBack(const Aligned& al)
{
    for (int i = 0; i < g_cand.n; ++i) {
        double p[2];
        al.back(g_cand.x[i], g_cand.y[i], p);
        g_cand.x[i] = p[0];
        g_cand.y[i] = p[1];
    }
}

/// Appends candidate i to the results as solution n.
void appendCandidate(int i, int n, double* centres, double* radii)
{
    centres[2 * n] = g_cand.x[i];
    centres[2 * n + 1] = g_cand.y[i];
    radii[n] = g_cand.r[i];
}

void putPoint(double* points, int n, const double* p)
{
    points[2 * n] = p[0];
    points[2 * n + 1] = p[1];
}

/// A solver's start: no solutions, an empty candidate list of the case's capacity.
void beginCandidates(int& n, int capacity)
{
    n = 0;
    g_dropped = false;
    g_cand.reset(capacity);
}

/// Appends, up to `most` solutions, every candidate that is no repeat, lies on the centre's
/// curve (onCentre) and touches both lines: radius the mean of its distances from them, the feet
/// on them the contact points. A centre on either line gives none.
template <class OnCentre>
void appendTouchingLines(const double* l1, const double* l2, OnCentre onCentre, int most, int& n, double* centres,
                         double* radii, double* onL1, double* onL2)
{
    const double d1[2] = {l1[2] - l1[0], l1[3] - l1[1]};
    const double d2[2] = {l2[2] - l2[0], l2[3] - l2[1]};
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !onCentre(x))
            continue;
        int flag1 = 0, flag2 = 0;
        double f1[2], f2[2], on[2], dist1 = 0.0, dist2 = 0.0;
        pm_rel2__point_line_project(l1, d1, x, flag1, dist1, f1, on);
        pm_rel2__point_line_project(l2, d2, x, flag2, dist2, f2, on);
        if (flag1 == 1 || flag2 == 1)
            continue;
        // The circle must touch both lines, which a centre off the true bisector does not.
        const double r = (dist1 + dist2) / 2.0;
        int touch1 = 0, touch2 = 0;
        double t[2];
        pm_rel2__line_circle_touch(x, r, l1, l1 + 2, touch1, t);
        pm_rel2__line_circle_touch(x, r, l2, l2 + 2, touch2, t);
        if (touch1 != 1 || touch2 != 1)
            continue;
        if (n == most) {
            g_dropped = true;
            return;
        }
        g_cand.r[i] = r;
        appendCandidate(i, n, centres, radii);
        putPoint(onL1, n, f1);
        putPoint(onL2, n++, f2);
    }
}

} // namespace

bool pm_cline__candidates_dropped()
{
    return g_dropped;
}

int pm_circle2d__common_tangents(const double* c1, const double& r1, const double* c2, const double& r2, int& count,
                                 double* lines)
{
    count = 0;
    if (r1 < kPmPointTol || r2 < kPmPointTol) {
        count = -1;
        return 0;
    }
    const double d = dist2(c1, c2);
    if (d < kPmPointTol) {
        count = -2;
        return 0;
    }
    const double rmax = std::fmax(r1, r2), rmin = std::fmin(r1, r2);
    if (d + rmin <= rmax) {
        count = -3;
        return 0;
    }
    const double ux = (c2[0] - c1[0]) / d, uy = (c2[1] - c1[1]) / d;
    struct Pair {
        bool exists;
        double cos, sin;
    } pairs[2];
    const double sums[2] = {r1 - r2, r1 + r2};
    for (int i = 0; i < 2; ++i) {
        double s = sums[i];
        if (std::fabs(s) < kPmPointTol)
            s = 0.0;
        pairs[i].exists = !(std::fabs(s - d) < kPmPointTol || std::fabs(s) > d);
        if (pairs[i].exists) {
            pairs[i].cos = s / d;
            pairs[i].sin = std::sqrt((1.0 + pairs[i].cos) * (1.0 - pairs[i].cos));
        }
    }
    // (pair, sign of sin at circle 1, sign of cos and sin at circle 2)
    const struct {
        int pair;
        double s1, c2, s2;
    } order[4] = {{0, 1, 1, 1}, {0, -1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}};
    for (const auto& o : order) {
        const Pair& p = pairs[o.pair];
        if (!p.exists)
            continue;
        const double n1x = p.cos, n1y = o.s1 * p.sin;
        const double n2x = o.c2 * p.cos, n2y = o.s2 * p.sin;
        const double t1x = r1 * n1x, t1y = r1 * n1y;
        const double t2x = d + r2 * n2x, t2y = r2 * n2y;
        if (std::hypot(t2x - t1x, t2y - t1y) < kPmPointTol)
            continue;
        double* line = lines + 4 * count;
        line[0] = c1[0] + t1x * ux - t1y * uy;
        line[1] = c1[1] + t1x * uy + t1y * ux;
        line[2] = c1[0] + t2x * ux - t2y * uy;
        line[3] = c1[1] + t2x * uy + t2y * ux;
        ++count;
    }
    return 0;
}

int pm_cline__solve_line_point_point(const double* l0, const double* p1, const double* p2, int& n, double* centre,
                                     double& radius)
{
    n = 0;
    const double dx = p1[0] - p2[0], dy = p1[1] - p2[1];
    if (std::hypot(dx, dy) < eps())
        return 0;
    const double m[2] = {(p1[0] + p2[0]) / 2.0, (p1[1] + p2[1]) / 2.0};
    const double m2[2] = {m[0] - dy, m[1] + dx};
    int status = 0;
    double dist = 0.0, cross[2] = {}, t1 = 0.0, t2 = 0.0;
    pm_rel2__line_line(m, m2, l0, l0 + 2, status, dist, cross, t1, t2);
    if (status != 1 && status != 2)
        return 0;
    n = 1;
    centre[0] = cross[0];
    centre[1] = cross[1];
    radius = (dist2(cross, p1) + dist2(cross, p2)) / 2.0;
    return 0;
}

int pm_cline__solve_line_point_circle(const double* l0, const double* p, const double* c, const double& r, int& n,
                                      double* centres, double* radii, double* onCircle)
{
    constexpr int kMost = 4;
    beginCandidates(n, Candidates::kMax);
    const double e0 = eps();
    if (r < e0)
        return 0;
    Aligned al;
    double yL = 0.0;
    if (!alignOnLine(l0, al, yL))
        return 0;
    double xP, yP, xC, yC;
    al.to(p, xP, yP);
    al.to(c, xC, yC);
    const double wx = p[0] - c[0], wy = p[1] - c[1];
    if (std::hypot(wx, wy) < e0) {
        xP = xC = (xP + xC) / 2.0;
        yP = yC = (yP + yC) / 2.0;
        const double h = (r / 2.0) * (r / 2.0) - (yL - yP) * (yL - yP);
        halfChord(xP, yL, h, r / 2.0);
    } else {
        const int rel = directionRelation(l0[2] - l0[0], l0[3] - l0[1], wx, wy);
        for (int k = 1; k <= 2; ++k) {
            const double s = signOf(k, 3);
            if (rel == 2) {
                yP = yC = (yP + yC) / 2.0;
                const double a = xP - xC, e = yL - yP;
                const double K = (xP * xP - xC * xC + r * r) / 2.0;
                const double W = r * r - a * a;
                const double Q = W * W / 4.0 + a * a * e * e;
                if (s * r * W * W > 0.0 && s * r * W * Q > 0.0)
                    continue;
                double roots[2];
                const int m = quadraticRoots(W, s * r * W, Q, roots);
                for (int i = 0; i < m; ++i)
                    if (roots[i] > 0.0)
                        g_cand.add((s * r * roots[i] + K) / a, yL, roots[i]);
            } else if (rel == 1) {
                xP = xC = (xP + xC) / 2.0;
                const double e = yL - yP;
                const double K = (yP - yC) * yL - (yP * yP - yC * yC + r * r) / 2.0;
                const double R = K / (s * r);
                if (R <= 0.0)
                    continue;
                halfChord(xP, yL, R * R - e * e, R);
            } else {
                const double a = xP - xC, b = yP - yC;
                const double U = (yP * yP - yC * yC + r * r - a * a - 2.0 * b * yL) / 2.0;
                const double cc = U * U + a * a * (yL - yP) * (yL - yP);
                const double A = r * r - a * a, B = 2.0 * s * r * U;
                if (A * B > 0.0 && B * cc > 0.0)
                    continue;
                double roots[2];
                const int m = quadraticRoots(A, B, cc, roots);
                for (int i = 0; i < m; ++i)
                    if (roots[i] > 0.0)
                        g_cand.add((s * r * roots[i] + U) / a + xP, yL, roots[i]);
            }
        }
    }
    mapBack(al);
    polishAllOnLine(l0, Condition::circle(p, 0.0, 1.0, 0.0), Condition::circle(c, r, 1.0, r));
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !liesOnLine(l0, x))
            continue;
        int status = 0;
        double touch[2] = {};
        pm_rel2__circle_circle_touch(c, r, x, g_cand.r[i], status, touch);
        if (status != 1)
            continue;
        if (n == kMost) {
            g_dropped = true;
            break;
        }
        appendCandidate(i, n, centres, radii);
        putPoint(onCircle, n++, touch);
    }
    return 0;
}

int pm_cline__solve_line_point_line(const double* l0, const double* l1, const double* p, int& n, double* centres,
                                    double* radii, double* onL1)
{
    constexpr int kMost = 2;
    beginCandidates(n, Candidates::kMax);
    const double e0 = eps();
    int status = 0;
    double dist = 0.0, cross[2] = {}, t1 = 0.0, t2 = 0.0;
    pm_rel2__line_line(l0, l0 + 2, l1, l1 + 2, status, dist, cross, t1, t2);
    if (status < 0)
        return 0;
    if ((status == 1 || status == 2) && dist2(cross, p) < e0)
        return 0;
    Aligned al;
    double yL = 0.0;
    if (!alignOnLine(l0, al, yL))
        return 0;
    double xS, yS, xE, yE, xP, yP;
    al.to(l1, xS, yS);
    al.to(l1 + 2, xE, yE);
    al.to(p, xP, yP);
    const int rel = directionRelation(l0[2] - l0[0], l0[3] - l0[1], l1[2] - l1[0], l1[3] - l1[1]);
    for (int k = 1; k <= 2; ++k) {
        const double s = signOf(k, 3);
        if (rel == 2) {
            const double y1 = (yS + yE) / 2.0;
            const double R = (yL - y1) / s;
            if (R < 0.0)
                continue;
            halfChord(xP, yL, R * R - (yL - yP) * (yL - yP), R);
        } else if (rel == 1) {
            const double x1 = (xS + xE) / 2.0;
            const double a = x1 - xP;
            if (std::fabs(a) < e0)
                break; // P on L1: no circle can touch L1 there
            const double g = (a * a + (yL - yP) * (yL - yP)) / 2.0;
            const double R = -g / (a * s);
            if (R <= 0.0)
                continue;
            g_cand.add(x1 + s * R, yL, R);
        } else {
            const double dx = xE - xS, dy = yE - yS, l = std::hypot(dx, dy);
            const double x0 = xS + (yL - yS) * dx / dy;
            const double cc = (x0 - xP) * (x0 - xP) + (yL - yP) * (yL - yP);
            const double A = dx * dx / (dy * dy);
            const double B = 2.0 * s * l * (x0 - xP) / dy;
            if (cc * B > 0.0 && B * A > 0.0)
                continue;
            double roots[2];
            const int m = quadraticRoots(A, B, cc, roots);
            for (int i = 0; i < m; ++i)
                if (roots[i] > 0.0)
                    g_cand.add(s * l * roots[i] / dy + x0, yL, roots[i]);
        }
    }
    mapBack(al);
    polishAllOnLine(l0, Condition::circle(p, 0.0, 1.0, 0.0), Condition::line(l1));
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !liesOnLine(l0, x))
            continue;
        int flag = 0;
        double touch[2] = {};
        pm_rel2__line_circle_touch(x, g_cand.r[i], l1, l1 + 2, flag, touch);
        if (flag != 1)
            continue;
        if (n == kMost) {
            g_dropped = true;
            break;
        }
        appendCandidate(i, n, centres, radii);
        putPoint(onL1, n++, touch);
    }
    return 0;
}

int pm_cline__solve_line_line_line(const double* l0, const double* l1, const double* l2, int& n, double* centres,
                                   double* radii, double* onL1, double* onL2)
{
    constexpr int kMost = 2;
    beginCandidates(n, Candidates::kMax);
    int s01 = 0, s12 = 0, s20 = 0;
    double dist = 0.0, c01[2] = {}, c12[2] = {}, c20[2] = {}, t1 = 0.0, t2 = 0.0;
    pm_rel2__line_line(l0, l0 + 2, l1, l1 + 2, s01, dist, c01, t1, t2);
    pm_rel2__line_line(l1, l1 + 2, l2, l2 + 2, s12, dist, c12, t1, t2);
    pm_rel2__line_line(l2, l2 + 2, l0, l0 + 2, s20, dist, c20, t1, t2);
    if (s01 < 0 || s12 < 0 || s20 < 0)
        return 0;
    if (s01 == 0 && s12 == 0 && s20 == 0)
        return 0;
    // The bisectors of L1 and L2 (for lines taken as parallel, the middle line and, where they
    // cross far away, the second bisector) where they cross L0.
    double bis[2][4] = {};
    const int kind = bisectorsOf(l1, l2, bis);
    for (int b = 0; b < kind && b < 2; ++b) {
        double cross[2] = {};
        if (crossingOf(l0, bis[b], cross))
            g_cand.add(cross[0], cross[1], 0.0);
    }
    const Condition first = Condition::line(l1), second = Condition::line(l2);
    seedRadiiBetween(first, second);
    polishAllOnLine(l0, first, second);
    appendTouchingLines(
        l1, l2, [&](const double* x) { return liesOnLine(l0, x); }, kMost, n, centres, radii, onL1, onL2);
    return 0;
}

int pm_cline__solve_line_line_circle(const double* l0, const double* l1, const double* c, const double& r, int& n,
                                     double* centres, double* radii, double* onL1, double* onCircle)
{
    constexpr int kMost = 8;
    beginCandidates(n, Candidates::kMax);
    const double e0 = eps();
    const double d1x = l1[2] - l1[0], d1y = l1[3] - l1[1];
    if (std::hypot(d1x, d1y) < e0 || r < e0)
        return 0;
    Aligned al;
    double yL = 0.0;
    if (!alignOnLine(l0, al, yL))
        return 0;
    const int rel = directionRelation(l0[2] - l0[0], l0[3] - l0[1], d1x, d1y);
    double xS, yS, xE, yE, xC, yC;
    al.to(l1, xS, yS);
    al.to(l1 + 2, xE, yE);
    al.to(c, xC, yC);
    for (int k = 1; k <= 4; ++k) {
        const double s2 = signOf(k, 2), s3 = signOf(k, 3);
        if (rel == 2) {
            const double y1 = (yS + yE) / 2.0;
            const double R = (yL - y1) / s2;
            if (!(R > e0))
                continue;
            halfChord(xC, yL, (R + s3 * r) * (R + s3 * r) - (yL - yC) * (yL - yC), R);
        } else if (rel == 1) {
            const double x1 = (xS + xE) / 2.0;
            const double a = x1 - xC, b = yL - yC, cc = a * a + b * b - r * r;
            const double A = 2.0 * (s3 * r - s2 * a);
            if (std::fabs(A) < e0 * e0)
                continue;
            const double R = cc / A;
            if (R < e0)
                continue;
            g_cand.add(x1 + s2 * R, yL, R);
        } else {
            const double dx = xE - xS, dy = yE - yS, l = std::hypot(dx, dy), kk = dx / dy;
            const double x0 = (yL - yS) * kk + xS;
            const double a = x0 - xC, b = yL - yC, cc = a * a + b * b - r * r;
            const double m = s2 * l / dy;
            double roots[2];
            const int cnt = quadraticRoots(kk * kk, 2.0 * (m * a - s3 * r), cc, roots);
            for (int i = 0; i < cnt; ++i)
                if (roots[i] > e0)
                    g_cand.add(m * roots[i] + x0, yL, roots[i]);
        }
    }
    mapBack(al);
    // A line nearly parallel to the centre line is taken as parallel, at its mean height; the
    // polishing takes those candidates to the circles that touch the line as it lies.
    polishAllOnLine(l0, Condition::line(l1), Condition::circle(c, r, 1.0, r));
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !liesOnLine(l0, x))
            continue;
        int flag = 0, status = 0;
        double tl[2] = {}, tc[2] = {};
        pm_rel2__line_circle_touch(x, g_cand.r[i], l1, l1 + 2, flag, tl);
        pm_rel2__circle_circle_touch(c, r, x, g_cand.r[i], status, tc);
        if (flag != 1 || status != 1)
            continue;
        if (n == kMost) {
            g_dropped = true;
            break;
        }
        appendCandidate(i, n, centres, radii);
        putPoint(onL1, n, tl);
        putPoint(onCircle, n++, tc);
    }
    return 0;
}

int pm_cline__solve_line_circle_circle(const double* l0, const double* centres2, const double* radii2, int& n,
                                       double* centres, double* radii, double* pairs)
{
    constexpr int kMost = 8;
    beginCandidates(n, Candidates::kMax);
    const double e0 = eps();
    const double r1 = radii2[0], r2 = radii2[1];
    if (r1 < e0 || r2 < e0)
        return 0;
    Aligned al;
    double yL = 0.0;
    if (!alignOnLine(l0, al, yL))
        return 0;
    double x1, y1, x2, y2;
    al.to(centres2, x1, y1);
    al.to(centres2 + 2, x2, y2);
    enum { Concentric, Along, Across, General } config = General;
    if (std::hypot(x1 - x2, y1 - y2) < e0) {
        if (std::fabs(r1 - r2) < e0)
            return 0;
        config = Concentric;
        x1 = x2 = (x1 + x2) / 2.0;
        y1 = y2 = (y1 + y2) / 2.0;
    } else {
        const int rel = directionRelation(x1 - x2, y1 - y2, 1.0, 0.0);
        if (rel == 2) {
            config = Along;
            y1 = y2 = (y1 + y2) / 2.0;
        } else if (rel == 1) {
            config = Across;
            x1 = x2 = (x1 + x2) / 2.0;
        }
    }
    for (int k = 1; k <= 4; ++k) {
        const double q1 = signOf(k, 2) * r1, q2 = signOf(k, 3) * r2;
        if (config == Concentric) {
            const double R = -(q1 + q2) / 2.0;
            if (R < e0)
                continue;
            const double h = (q1 + R) * (q1 + R) - (yL - y1) * (yL - y1);
            if (std::fabs(h) < e0 * e0) {
                g_cand.add(x1, yL, R);
            } else if (h > e0) {
                g_cand.add(x1 + std::sqrt(h), yL, R);
                g_cand.add(x1 - std::sqrt(h), yL, R);
            }
        } else if (config == Across) {
            const double t = y1 - y2;
            const double T = ((y1 + y2) * t - (r1 + r2) * (r1 - r2)) / 2.0 - yL * t;
            if (std::fabs(q1 - q2) < e0)
                continue;
            const double R = T / (q1 - q2);
            if (R < e0)
                continue;
            halfChord(x1, yL, (q1 + R) * (q1 + R) - (yL - y1) * (yL - y1), R);
        } else {
            const double tx = x1 - x2, ty = config == Along ? 0.0 : y1 - y2;
            const double G = ((x1 + x2) * tx + (y1 + y2) * ty - (r1 + r2) * (r1 - r2)) / 2.0;
            const double xs = (G - yL * ty) / tx;
            const double cc = (xs - x1) * (xs - x1) + (yL - y1) * (yL - y1) - r1 * r1;
            const double kk = (q2 - q1) / tx;
            double roots[2];
            const int cnt = quadraticRoots(kk * kk - 1.0, 2.0 * (kk * (xs - x1) - q1), cc, roots);
            for (int i = 0; i < cnt; ++i)
                if (roots[i] >= e0)
                    g_cand.add(kk * roots[i] + xs, yL, roots[i]);
        }
    }
    mapBack(al);
    polishAllOnLine(l0, Condition::circle(centres2, r1, 1.0, r1), Condition::circle(centres2 + 2, r2, 1.0, r2));
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !liesOnLine(l0, x))
            continue;
        int st1 = 0, st2 = 0;
        double t1[2] = {}, t2[2] = {};
        pm_rel2__circle_circle_touch(centres2, r1, x, g_cand.r[i], st1, t1);
        pm_rel2__circle_circle_touch(centres2 + 2, r2, x, g_cand.r[i], st2, t2);
        if (st1 != 1 || st2 != 1)
            continue;
        if (n == kMost) {
            g_dropped = true;
            break;
        }
        appendCandidate(i, n, centres, radii);
        putPoint(pairs, 2 * n, t1);
        putPoint(pairs, 2 * n + 1, t2);
        ++n;
    }
    return 0;
}

int pm_cline__solve_circle_point_point(const double* c, const double& r, const double* p1, const double* p2, int& n,
                                       double* centres, double* radii)
{
    n = 0;
    const double e0 = eps();
    if (r < e0)
        return 0;
    const double dx = p1[0] - p2[0], dy = p1[1] - p2[1];
    if (std::hypot(dx, dy) < e0)
        return 0;
    const double m[2] = {(p1[0] + p2[0]) / 2.0, (p1[1] + p2[1]) / 2.0};
    const double m2[2] = {m[0] - dy, m[1] + dx};
    int status = 0;
    double points[4] = {};
    pm_rel2__line_circle(c, r, m, m2, status, points);
    n = status == 1 || status == 2 ? status : 0;
    for (int i = 0; i < n; ++i) {
        centres[2 * i] = points[2 * i];
        centres[2 * i + 1] = points[2 * i + 1];
        radii[i] = (dist2(points + 2 * i, p1) + dist2(points + 2 * i, p2)) / 2.0;
    }
    return 0;
}

int pm_cline__solve_circle_point_line(const double* c0, const double& r0, const double* p, const double* line, int& n,
                                      double* centres, double* radii, double* onLine)
{
    constexpr int kMost = 4;
    beginCandidates(n, Candidates::kMax);
    const double e0 = eps();
    if (r0 < e0)
        return 0;
    Aligned al;
    double yL = 0.0;
    if (!alignOnLine(line, al, yL))
        return 0;
    double xP, yP, x0, y0;
    al.to(p, xP, yP);
    al.to(c0, x0, y0);
    const double wx = p[0] - c0[0], wy = p[1] - c0[1];
    const double R2 = r0 * r0;
    if (std::hypot(wx, wy) < e0) {
        xP = x0 = (xP + x0) / 2.0;
        yP = y0 = (yP + y0) / 2.0;
        for (int k = 1; k <= 2; ++k) {
            const double y = yL + signOf(k, 3) * r0;
            halfChord(xP, y, R2 - (y - yP) * (y - yP), r0);
        }
    } else {
        const int rel = directionRelation(line[2] - line[0], line[3] - line[1], wx, wy);
        if (rel == 2)
            yP = y0 = (yP + y0) / 2.0;
        if (rel == 1)
            xP = x0 = (xP + x0) / 2.0;
        for (int k = 1; k <= 2; ++k) {
            const double s = signOf(k, 3);
            double roots[kRootFinderMaxRoots];
            if (rel == 1) {
                const double dy = yP - y0;
                const double b = 2.0 * s * dy, c = (2.0 * yL - yP - y0) * dy - R2;
                if (b > 0.0 && b * c > 0.0)
                    continue;
                const int m = quadraticRoots(1.0, b, c, roots);
                for (int i = 0; i < m; ++i) {
                    if (!(roots[i] > 0.0))
                        continue;
                    const double y = yL + s * roots[i];
                    halfChord(x0, y, R2 - (y - y0) * (y - y0), roots[i]);
                }
            } else if (rel == 2) {
                const double dx = xP - x0, e = yL - y0, dx2 = dx * dx;
                const int m = quarticSeeds((R2 + dx2) * (R2 + dx2) - 4.0 * dx2 * (R2 - e * e), 8.0 * s * dx2 * e,
                                           -2.0 * (R2 - dx2), 0.0, 1.0, roots);
                for (int i = 0; i < m; ++i) {
                    const double r = roots[i];
                    if (r > 0.0) {
                        g_cand.add((R2 + (xP + x0) * dx - r * r) / (2.0 * dx), yL + s * r, r);
                        addSeedsThroughPoint(xP, yP, yL + s * r, r);
                    }
                }
            } else {
                const double dx = xP - x0, dy = yP - y0, e = yL - y0;
                const double K = (R2 + dy * (yP + y0 - 2.0 * yL) + dx * dx) / 2.0;
                const double T = x0 * dx + K;
                const int m = quarticSeeds(K * K + dx * dx * (e * e - R2), 2.0 * s * (e * dx * dx - K * dy),
                                           dy * dy - K + dx * dx, s * dy, 0.25, roots);
                for (int i = 0; i < m; ++i) {
                    const double r = roots[i];
                    if (r > 0.0) {
                        g_cand.add((T - s * dy * r - r * r / 2.0) / dx, yL + s * r, r);
                        addSeedsThroughPoint(xP, yP, yL + s * r, r);
                    }
                }
            }
        }
    }
    mapBack(al);
    polishAll(c0, r0, Condition::circle(p, 0.0, 1.0, 0.0), Condition::line(line));
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !liesOnCircle(c0, r0, x))
            continue;
        int flag = 0;
        double touch[2] = {};
        pm_rel2__line_circle_touch(x, g_cand.r[i], line, line + 2, flag, touch);
        if (flag != 1)
            continue;
        if (n == kMost) {
            g_dropped = true;
            break;
        }
        appendCandidate(i, n, centres, radii);
        putPoint(onLine, n++, touch);
    }
    return 0;
}

int pm_cline__solve_circle_line_line(const double* c0, const double& r0, const double* l1, const double* l2, int& n,
                                     double* centres, double* radii, double* onL1, double* onL2)
{
    constexpr int kMost = 4;
    beginCandidates(n, Candidates::kMax);
    if (r0 < eps())
        return 0;
    double bis[2][4] = {};
    const int kind = bisectorsOf(l1, l2, bis);
    for (int b = 0; b < kind && b < 2; ++b) {
        int status = 0;
        double points[4] = {};
        pm_rel2__line_circle(c0, r0, bis[b], bis[b] + 2, status, points);
        for (int i = 0; i < status && i < 2; ++i)
            g_cand.add(points[2 * i], points[2 * i + 1], 0.0);
        // A bisector within 0.01 of touching comes back as touching; where it cuts the circle,
        // its two crossings are circles of their own.
        const double d[2] = {bis[b][2] - bis[b][0], bis[b][3] - bis[b][1]};
        int flag = 0;
        double h = 0.0, foot[2], on[2];
        pm_rel2__point_line_project(bis[b], d, c0, flag, h, foot, on);
        if (status == 1 && h < r0) {
            const double half = std::sqrt(r0 * r0 - h * h) / std::hypot(d[0], d[1]);
            g_cand.add(foot[0] + half * d[0], foot[1] + half * d[1], 0.0);
            g_cand.add(foot[0] - half * d[0], foot[1] - half * d[1], 0.0);
        }
    }
    const Condition first = Condition::line(l1), second = Condition::line(l2);
    seedRadiiBetween(first, second);
    polishAll(c0, r0, first, second);
    appendTouchingLines(
        l1, l2, [&](const double* x) { return liesOnCircle(c0, r0, x); }, kMost, n, centres, radii, onL1, onL2);
    return 0;
}

int pm_cline__solve_circle_point_circle(const double* centres2, const double* radii2, const double* p, int& n,
                                        double* centres, double* radii, double* onCircle)
{
    constexpr int kMost = 4;
    beginCandidates(n, Candidates::kMax);
    const double e0 = eps();
    const double* c0 = centres2;
    const double* c1 = centres2 + 2;
    const double R0 = radii2[0], R1 = radii2[1];
    double a[3] = {c0[0] - c1[0], c0[1] - c1[1], 0.0};
    double b[3] = {c0[0] - p[0], c0[1] - p[1], 0.0};
    const double c[3] = {c1[0] - p[0], c1[1] - p[1], 0.0};
    const double d01 = std::hypot(a[0], a[1]), d0P = std::hypot(b[0], b[1]), d1P = std::hypot(c[0], c[1]);
    if (d01 < e0 && d0P < e0 && d1P < e0)
        return 0;
    enum { Concentric, PAtC0, PAtC1, Collinear, General } config;
    const double* dir = c;
    int rel = 0;
    if (d01 < e0) {
        if (std::fabs(R0 - R1) < e0)
            return 0;
        config = Concentric;
        dir = b;
    } else if (d0P < e0) {
        config = PAtC0;
        dir = a;
    } else if (d1P < e0) {
        config = PAtC1;
        dir = b;
    } else if (pm_vector__direction_relation(a, b, rel), rel == 2) {
        config = Collinear;
        int opp = 0;
        pm_vector__opposite_check(a, b, opp);
        const double sb = opp == -1 ? -1.0 : 1.0;
        for (int i = 0; i < 2; ++i)
            a[i] = (a[i] + sb * b[i]) / 2.0;
        dir = a;
    } else {
        config = General;
    }
    // The general configuration, aligned along C1 - P; also run for centres that the collinear
    // test takes as in a line but are not quite, where the closed forms miss solutions. Seeds
    // go to the list in plane coordinates.
    auto generalSeeds = [&] {
        Aligned along;
        along.fromDirection(c[0], c[1]);
        double x0, y0, x1, y1, xP, yP;
        along.to(c0, x0, y0);
        along.to(c1, x1, y1);
        along.to(p, xP, yP);
        yP = y1 = (yP + y1) / 2.0;
        const double R02 = R0 * R0, R12 = R1 * R1;
        const int first = g_cand.n;
        for (int k = 1; k <= 2; ++k) {
            const double s = signOf(k, 3);
            double roots[kRootFinderMaxRoots];
            const double ap = x1 - xP;
            const double X1 = ((x1 + xP) * ap - R12) / (2.0 * ap);
            const double B0 = ((y0 + yP) * (y0 - yP) + (x0 + xP) * (x0 - xP) - R02) / 2.0;
            const double Y0 = (B0 - X1 * (x0 - xP)) / (y0 - yP);
            const double q = 0.5 / (y0 - yP);
            const double pp = -s * R1 / ap, z = -(x0 - xP) * pp / (y0 - yP);
            const int m = quarticSeeds((Y0 - y0) * (Y0 - y0) + (X1 - x0) * (X1 - x0) - R02,
                                       2.0 * (z * (Y0 - y0) + pp * (X1 - x0)), 2.0 * q * (Y0 - y0) + z * z + pp * pp,
                                       2.0 * q * z, q * q, roots);
            for (int i = 0; i < m; ++i) {
                const double r = roots[i];
                if (r < e0)
                    continue;
                if (std::isfinite(Y0) && std::isfinite(q))
                    g_cand.add(pp * r + X1, z * r + q * r * r + Y0, r);
                // Where P, C0 and C1 lie nearly in a line the closed form loses its digits and
                // two mirror solutions have nearly equal radii: the points at the right
                // distances from P and C1 seed both.
                const double pa[2] = {xP, yP}, ca[2] = {x1, y1};
                addMirrorSeeds(pa, r, ca, std::fabs(r + s * R1), r);
            }
        }
        for (int i = first; i < g_cand.n; ++i) {
            double q[2];
            along.back(g_cand.x[i], g_cand.y[i], q);
            g_cand.x[i] = q[0];
            g_cand.y[i] = q[1];
        }
    };
    Aligned al;
    al.fromDirection(dir[0], dir[1]);
    double x0, y0, x1, y1, xP, yP;
    al.to(c0, x0, y0);
    al.to(c1, x1, y1);
    al.to(p, xP, yP);
    const double R02 = R0 * R0, R12 = R1 * R1;
    auto onCentreCircle = [&](double x, double r) { halfChordAcross(x, y0, R02 - (x - x0) * (x - x0), r); };
    if (config == PAtC1) {
        xP = x1 = (xP + x1) / 2.0;
        yP = y1 = (yP + y1) / 2.0;
        const double r = R1 / 2.0;
        onCentreCircle((r * r + x0 * x0 - xP * xP - R02) / (2.0 * (x0 - xP)), r);
    }
    if (config == Collinear)
        y0 = y1 = yP = (y0 + y1 + yP) / 3.0;
    for (int k = 1; k <= 2 && config != PAtC1 && config != General; ++k) {
        const double s = signOf(k, 3);
        double roots[kRootFinderMaxRoots];
        if (config == Concentric) {
            x0 = x1 = (x0 + x1) / 2.0;
            y0 = y1 = (y0 + y1) / 2.0;
            const int m = quadraticRoots(1.0, 2.0 * s * R1, R12 - R02, roots);
            for (int i = 0; i < m; ++i) {
                const double r = roots[i];
                if (r > e0)
                    onCentreCircle((r * r + x0 * x0 - xP * xP - R02) / (2.0 * (x0 - xP)), r);
            }
        } else if (config == PAtC0) {
            xP = x0 = (xP + x0) / 2.0;
            yP = y0 = (yP + y0) / 2.0;
            onCentreCircle(((2.0 * R0 + s * R1) * s * R1 + xP * xP - x1 * x1) / (2.0 * (xP - x1)), R0);
        } else if (config == Collinear) {
            const double ap = x0 - xP, bp = x1 - xP;
            const double A0 = ((x0 + xP) * ap - R02) / 2.0, A1 = ((x1 + xP) * bp - R12) / 2.0;
            const double g = 2.0 * (bp * A0 - ap * A1);
            const int m = quadraticRoots(bp, 2.0 * s * R1 * ap, g, roots);
            for (int i = 0; i < m; ++i) {
                const double r = roots[i];
                if (!(r > e0))
                    continue;
                onCentreCircle(((r * r / 2.0 + A0) / ap + (A1 - s * R1 * r) / bp) / 2.0, r);
            }
        }
    }
    mapBack(al);
    if (config == General || config == Collinear)
        generalSeeds();
    polishAll(c0, R0, Condition::circle(p, 0.0, 1.0, 0.0), Condition::circle(c1, R1, 1.0, R1));
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !liesOnCircle(c0, R0, x))
            continue;
        int status = 0;
        double touch[2] = {};
        pm_rel2__circle_circle_touch(c1, R1, x, g_cand.r[i], status, touch);
        if (status != 1)
            continue;
        if (n == kMost) {
            g_dropped = true;
            break;
        }
        appendCandidate(i, n, centres, radii);
        putPoint(onCircle, n++, touch);
    }
    return 0;
}

int pm_cline__solve_circle_line_circle(const double* centres2, const double* radii2, const double* line, int& n,
                                       double* centres, double* radii, double* onCircle, double* onLine)
{
    constexpr int kMost = 8;
    beginCandidates(n, Candidates::kMax);
    const double e0 = eps();
    const double* c0 = centres2;
    const double* c1 = centres2 + 2;
    const double R0 = radii2[0], R1 = radii2[1];
    Aligned al;
    double yL = 0.0;
    if (!alignOnLine(line, al, yL))
        return 0;
    double x0, y0, x1, y1;
    al.to(c0, x0, y0);
    al.to(c1, x1, y1);
    enum { Concentric, Level, Stacked, General } config = General;
    if (std::hypot(x0 - x1, y0 - y1) >= e0) {
        const int rel = directionRelation(x0 - x1, y0 - y1, 1.0, 0.0);
        if (rel == 2) {
            config = Level;
            y0 = y1 = (y0 + y1) / 2.0;
        } else if (rel == 1) {
            config = Stacked;
            x0 = x1 = (x0 + x1) / 2.0;
        }
    } else {
        if (std::fabs(R0 - R1) < e0)
            return 0;
        config = Concentric;
        x0 = x1 = (x0 + x1) / 2.0;
        y0 = y1 = (y0 + y1) / 2.0;
    }
    const double R02 = R0 * R0, R12 = R1 * R1;
    for (int k = 1; k <= 4; ++k) {
        const double t1 = signOf(k, 2) * R1, s3 = signOf(k, 3);
        double roots[kRootFinderMaxRoots];
        if (config == Concentric || config == Stacked) {
            int m = 0;
            if (config == Concentric) {
                double r1 = 0.0, r2 = 0.0, a = 1.0, b = 2.0 * t1, c = R12 - R02;
                int status = 0;
                pm_polynomial__quadratic(a, b, c, status, r1, r2);
                roots[0] = r1;
                roots[1] = r2;
                m = status == 0 || status == -1 ? 0 : 2;
            } else {
                m = quadraticRoots(1.0, 2.0 * (t1 - s3 * (y0 - y1)), (y0 + y1 - 2.0 * yL) * (y0 - y1) - (R02 - R12),
                                   roots);
            }
            for (int i = 0; i < m; ++i) {
                const double r = roots[i];
                if (config == Concentric ? !(r > e0) : r < e0)
                    continue;
                const double y = yL + s3 * r;
                halfChord(x0, y, R02 - (y - y0) * (y - y0), r);
            }
        } else {
            const double a = x0 - x1, g = config == Level ? 0.0 : y0 - y1;
            const double X = (((y0 + y1) * g + (x0 + x1) * a - (R02 - R12)) / 2.0 - yL * g) / a;
            const double q = 0.5 / a, pp = (t1 - s3 * g) / a;
            const int m =
                quarticSeeds((yL - y0) * (yL - y0) + (X - x0) * (X - x0) - R02, 2.0 * (s3 * (yL - y0) + pp * (X - x0)),
                             pp * pp + 2.0 * q * (X - x0) + 1.0, 2.0 * q * pp, q * q, roots);
            for (int i = 0; i < m; ++i) {
                const double r = roots[i];
                if (r < e0)
                    continue;
                // The closed form divides by the centres' offset along the line; where that is
                // small, the points at the right distances from the line and the second circle
                // are the better seeds.
                const double y = yL + s3 * r, h = (r + t1) * (r + t1) - (y - y1) * (y - y1);
                g_cand.add(pp * r + q * r * r + X, y, r);
                g_cand.add(x1 + std::sqrt(std::max(0.0, h)), y, r);
                g_cand.add(x1 - std::sqrt(std::max(0.0, h)), y, r);
            }
        }
    }
    mapBack(al);
    polishAll(c0, R0, Condition::line(line), Condition::circle(c1, R1, 1.0, R1));
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !liesOnCircle(c0, R0, x))
            continue;
        int flag = 0, status = 0;
        double tl[2] = {}, tc[2] = {};
        pm_rel2__line_circle_touch(x, g_cand.r[i], line, line + 2, flag, tl);
        if (flag != 1)
            continue;
        pm_rel2__circle_circle_touch(c1, R1, x, g_cand.r[i], status, tc);
        if (status != 1)
            continue;
        if (n == kMost) {
            g_dropped = true;
            break;
        }
        appendCandidate(i, n, centres, radii);
        putPoint(onCircle, n, tc);
        putPoint(onLine, n++, tl);
    }
    return 0;
}

int pm_cline__solve_circle_circle_circle(const double* centres3, const double* radii3, int& n, double* centres,
                                         double* radii, double* pairs)
{
    constexpr int kMost = 8;
    beginCandidates(n, Candidates::kMax);
    const double e0 = eps();
    const double* C0 = centres3;
    const double* C1 = centres3 + 2;
    const double* C2 = centres3 + 4;
    const double R0 = radii3[0], R1 = radii3[1], R2 = radii3[2];
    const double d01 = dist2(C0, C1), d12 = dist2(C1, C2), d20 = dist2(C2, C0);
    if (d01 < e0 && d12 < e0 && d20 < e0)
        return 0;
    enum { SameFirst, SameTangency, General, Collinear } config = General;
    double W[3][2] = {{C0[0], C0[1]}, {C1[0], C1[1]}, {C2[0], C2[1]}};
    double q[3] = {R0, R1, R2};
    double dir[2] = {1.0, 0.0};
    auto mean = [](const double* a, const double* b, double* m) {
        m[0] = (a[0] + b[0]) / 2.0;
        m[1] = (a[1] + b[1]) / 2.0;
    };
    if (d01 < e0) {
        if (std::fabs(R0 - R1) < e0)
            return 0;
        config = SameFirst;
        mean(C0, C1, W[0]);
        mean(C0, C1, W[1]);
    } else if (d12 < e0) {
        if (std::fabs(R1 - R2) < e0)
            return 0;
        config = SameTangency;
        mean(C1, C2, W[1]);
        mean(C1, C2, W[2]);
    } else if (d20 < e0) {
        if (std::fabs(R2 - R0) < e0)
            return 0;
        config = SameFirst;
        mean(C0, C2, W[0]);
        mean(C0, C2, W[1]);
        W[2][0] = C1[0];
        W[2][1] = C1[1];
        q[1] = R2;
        q[2] = R1;
    } else {
        const double* base[3] = {C0, C1, C2};
        const double* other[3] = {C1, C2, C0};
        const double* tested[3] = {C2, C0, C1};
        int flags = 0;
        double e[3][2];
        for (int i = 0; i < 3; ++i) {
            const double d[2] = {base[i][0] - other[i][0], base[i][1] - other[i][1]};
            const double len = std::hypot(d[0], d[1]);
            e[i][0] = d[0] / len;
            e[i][1] = d[1] / len;
            int flag = 0;
            double dist = 0.0, foot[2], on[2];
            pm_rel2__point_line_project(base[i], d, tested[i], flag, dist, foot, on);
            flags += flag == 1;
        }
        if (flags == 3) {
            config = Collinear;
            double m[2] = {(e[0][0] + e[1][0]) / 2.0, (e[0][1] + e[1][1]) / 2.0};
            if (std::hypot(m[0], m[1]) < e0) {
                m[0] = (e[0][0] - e[1][0]) / 2.0;
                m[1] = (e[0][1] - e[1][1]) / 2.0;
            }
            dir[0] = (m[0] + e[2][0]) / 2.0;
            dir[1] = (m[1] + e[2][1]) / 2.0;
            if (std::hypot(dir[0], dir[1]) < e0) {
                dir[0] = (m[0] - e[2][0]) / 2.0;
                dir[1] = (m[1] - e[2][1]) / 2.0;
            }
        }
    }
    if (config == SameFirst) {
        dir[0] = W[1][0] - W[2][0];
        dir[1] = W[1][1] - W[2][1];
    } else if (config == SameTangency) {
        dir[0] = W[0][0] - W[1][0];
        dir[1] = W[0][1] - W[1][1];
    }
    Aligned al;
    double x0 = W[0][0], y0 = W[0][1], x1 = W[1][0], y1 = W[1][1], x2 = W[2][0], y2 = W[2][1];
    if (config != General) {
        al.fromDirection(dir[0], dir[1]);
        al.to(W[0], x0, y0);
        al.to(W[1], x1, y1);
        al.to(W[2], x2, y2);
    }
    auto onCentreCircle = [&](double x, double r) { halfChordAcross(x, y0, q[0] * q[0] - (x - x0) * (x - x0), r); };
    // The general configuration in plane coordinates; also run for centres that the collinear
    // test takes as in a line but are not quite, where the closed forms miss solutions.
    auto generalSeeds = [&] {
        const double x0 = C0[0], y0 = C0[1], x1 = C1[0], y1 = C1[1], x2 = C2[0], y2 = C2[1];
        double roots[kRootFinderMaxRoots];
        const double a = x0 - x1, b = x1 - x2, c = y0 - y1, d = y1 - y2;
        const double e = ((y0 + y1) * c + (x0 + x1) * a - (R0 * R0 - R1 * R1)) / 2.0;
        const double f = ((y1 + y2) * d + (x1 + x2) * b - (R1 * R1 - R2 * R2)) / 2.0;
        const double D = a * d - b * c, X0 = d * e - c * f, Y0 = a * f - b * e;
        const double Pu = X0 - D * x0, Pv = Y0 - D * y0;
        for (int k = 1; k <= 4; ++k) {
            const double t1 = signOf(k, 2) * R1, t2 = signOf(k, 3) * R2;
            const double p = t1 * (y0 - y2) - t2 * c, z = t2 * a - t1 * (x0 - x2);
            const int m = quarticSeeds(Pu * Pu + Pv * Pv - D * D * R0 * R0, 2.0 * (z * Pv + p * Pu),
                                       d * Pu + p * p + z * z - b * Pv, d * p - b * z, (b * b + d * d) / 4.0, roots);
            for (int i = 0; i < m; ++i) {
                const double r = roots[i];
                if (!(r > 0.0))
                    continue;
                // D is twice the area of the centres' triangle: where they lie nearly in a line
                // the closed form loses its digits, and two mirror solutions have nearly equal
                // radii; the points at the right distances from both tangency circles seed both.
                if (D != 0.0) // EXACT: centres in a line have mirror seeds only
                    g_cand.add((p * r + d * r * r / 2.0 + X0) / D, (z * r - b * r * r / 2.0 + Y0) / D, r);
                addMirrorSeeds(C1, std::fabs(r + t1), C2, std::fabs(r + t2), r);
            }
        }
    };
    double roots[kRootFinderMaxRoots];
    if (config == SameFirst) {
        const double ap = x1 - x2, F = ((x1 + x2) * ap - (q[1] * q[1] - q[2] * q[2])) / 2.0;
        for (int k = 1; k <= 8; ++k) {
            double s1 = 1.0, s2 = 1.0, s3 = 1.0;
            pm_case__three_signs(k, s1, s2, s3);
            const double r = s1 * q[0] - s2 * q[1];
            if (r > 0.0)
                onCentreCircle((F - (s2 * q[1] - s3 * q[2]) * r) / ap, r);
        }
    } else if (config == SameTangency) {
        const double ap = x0 - x1, F = ((x0 + x1) * ap - (q[0] * q[0] - q[1] * q[1])) / 2.0;
        for (int k = 1; k <= 4; ++k) {
            const double s2 = signOf(k, 2), s3 = signOf(k, 3);
            const double r = -(s2 * q[1] + s3 * q[2]) / 2.0;
            if (r > 0.0)
                onCentreCircle((s2 * q[1] * r + r * r / 2.0 + F) / ap, r);
        }
    } else if (config == Collinear) {
        y0 = y1 = y2 = (y0 + y1 + y2) / 3.0;
        const double a = x0 - x1, b = x1 - x2, gp = x0 - x2;
        const double e = ((x0 + x1) * a - (R0 * R0 - R1 * R1)) / 2.0;
        const double f = ((x1 + x2) * b - (R1 * R1 - R2 * R2)) / 2.0;
        const double H = 2.0 * (b * e - a * f);
        for (int k = 1; k <= 4; ++k) {
            const double t1 = signOf(k, 2) * R1, t2 = signOf(k, 3) * R2;
            const double B = 2.0 * (t1 * gp - t2 * a);
            if (b * B > 0.0 && B * H > 0.0)
                continue;
            const int m = quadraticRoots(b, B, H, roots);
            for (int i = 0; i < m; ++i) {
                const double r = roots[i];
                if (!(r > 0.0))
                    continue;
                const double x = ((2.0 * e + 2.0 * t1 * r + r * r) / (2.0 * a) + ((t2 - t1) * r + f) / b) / 2.0;
                onCentreCircle(x, r);
            }
        }
    } else {
        generalSeeds();
    }
    if (config != General)
        mapBack(al);
    if (config == Collinear)
        generalSeeds();
    polishAll(C0, R0, Condition::circle(C1, R1, 1.0, R1), Condition::circle(C2, R2, 1.0, R2));
    for (int i = 0; i < g_cand.n; ++i) {
        const double x[2] = {g_cand.x[i], g_cand.y[i]};
        if (repeatsEarlier(i) || !liesOnCircle(C0, R0, x))
            continue;
        int st1 = 0, st2 = 0;
        double t1[2] = {}, t2[2] = {};
        pm_rel2__circle_circle_touch(C1, R1, x, g_cand.r[i], st1, t1);
        if (st1 != 1)
            continue;
        pm_rel2__circle_circle_touch(C2, R2, x, g_cand.r[i], st2, t2);
        if (st2 != 1)
            continue;
        if (n == kMost) {
            g_dropped = true;
            break;
        }
        appendCandidate(i, n, centres, radii);
        putPoint(pairs, 2 * n, t1);
        putPoint(pairs, 2 * n + 1, t2);
        ++n;
    }
    return 0;
}
