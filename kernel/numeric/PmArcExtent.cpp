// Arc extents and the trigonometric equation.
#include "kernel/numeric/PmArcExtent.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmArcLength.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumVector.h"

#include <algorithm>
#include <cmath>

namespace {

// A zero sweep counts as a full turn as well as one of 2pi, so an arc whose start and end angles
// coincide is a closed ellipse and not a point. Both tests allow kNumAngleSnapRad of rounding.
bool isFullTurn(double from, double to)
{
    const double d = std::fabs(to - from);
    return d < kNumAngleSnapRad || std::fabs(d - pm_num__constants().twoPi) < kNumAngleSnapRad;
}

// The arc's frame: the normal's frame at the centre turned about z by psi (column order).
void arcFrame(const double* centre, const double* normal, double psi, double* f)
{
    double g[16];
    pm_frame__from_normal(normal, centre, g);
    pm_frame__rotate_about_z(psi, g, f);
}

double dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Row r (from 0) of a column-ordered 4 x 4 frame.
void frameRow(const double* f, int r, double* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = f[4 * k + r];
}

// Exchanges the start and end angles of a triple and leaves psi alone. A projection seen from
// behind runs clockwise, and exchanging its ends makes it counter-clockwise again, as the range
// functions expect.
void swapEnds(double* triple)
{
    std::swap(triple[1], triple[2]);
}

} // namespace

// Sorts the equation by which coefficients vanish, collects candidate roots in raw, then shifts
// them by a turn into [lo, hi]. The coefficients are cleaned in place, so callers pass copies they
// can spare. The angles come in the order of the candidates, not ascending.
int pm_trig__solve_sin_cos(double& a, double& b, double& c, const double& lo, const double& hi, int& count,
                           double* angles)
{
    const PmNumConstants& k = pm_num__constants();
    count = 0;
    if (a == 0.0 && b == 0.0 && c == 0.0) { // EXACT: no equation at all
        count = -1;
        return 0;
    }
    // The largest magnitude is above 0 here, and coefficients that are tiny beside it become
    // exactly 0. The branches below rely on that, since they compare with 0.0 and divide by what
    // is left.
    const double s = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (std::fabs(a) < kNumRelativeZero * s)
        a = 0.0;
    if (std::fabs(b) < kNumRelativeZero * s)
        b = 0.0;
    if (std::fabs(c) < kNumRelativeZero * s)
        c = 0.0;
    const double eps = k.epsilon;
    double raw[4];
    int n = 0;
    // Only C is left, so no angle solves the equation and count stays 0.
    if (a == 0.0 && b == 0.0) {
        n = 0;
    } else if (b == 0.0 && c == 0.0) {
        raw[n++] = 0.0;
        raw[n++] = k.pi;
    } else if (a == 0.0 && c == 0.0) {
        raw[n++] = k.halfPi;
        raw[n++] = -k.halfPi;
    } else if (a == 0.0) {
        // cos x = -C / B. A value past 1 or -1 by no more than eps is taken as the end itself,
        // where acos would give NaN, and yields one angle because the two roots meet there.
        const double v = -c / b;
        if (v >= -1.0 - eps && v <= 1.0 + eps) {
            if (v > -1.0 && v < 1.0) {
                raw[n++] = std::acos(v);
                raw[n++] = -std::acos(v);
            } else {
                raw[n++] = v <= -1.0 ? k.pi : 0.0;
            }
        }
    } else if (b == 0.0) {
        // sin x = -C / A, with the same treatment of the ends. For A = 2, C = -1 the value is 0.5
        // and the roots are pi/6 and pi - pi/6 = 5pi/6.
        const double v = -c / a;
        if (v >= -1.0 - eps && v <= 1.0 + eps) {
            if (v > -1.0 && v < 1.0) {
                raw[n++] = std::asin(v);
                raw[n++] = k.pi - std::asin(v);
            } else {
                raw[n++] = v <= -1.0 ? -k.halfPi : k.halfPi;
            }
        }
    } else if (c == 0.0) {
        // tan x = -B / A, whose two roots lie half a turn apart. For A = B = 1 they are -pi/4 and
        // 3pi/4; in [0, 2pi] the result is 7pi/4 first, then 3pi/4.
        const double t = std::atan(-b / a);
        raw[n++] = t;
        raw[n++] = t + k.pi;
    } else {
        // Eliminating sin x leaves a quadratic in cos x, and d decides its real roots: none below
        // 0, one at 0, two above. A d that is tiny beside the squares is rounding and becomes 0,
        // so that a tangent case keeps its root.
        double d = a * a + b * b - c * c;
        if (std::fabs(d) / std::max({a * a, b * b, c * c}) <= kNumRelativeZero)
            d = 0.0;
        // Turns a cosine into angles and keeps those that solve the equation. The cosine does not
        // tell the sign of the sine, so both acos values are put back: for 3 sin x + 4 cos x - 5 =
        // 0 the cosine is 0.8, where sine 0.6 gives 0 and sine -0.6 gives -3.6 and is dropped.
        // With exactEnds only exactly 1 or -1 counts as an end; without it, values beyond count
        // too.
        auto tryCosine = [&](double cosine, bool exactEnds) {
            double cands[2];
            int m = 0;
            if (cosine > -1.0 && cosine < 1.0) {
                cands[m++] = std::acos(cosine);
                cands[m++] = -std::acos(cosine);
            } else if (exactEnds ? cosine == -1.0 : cosine <= -1.0) {
                cands[m++] = k.pi;
            } else if (exactEnds ? cosine == 1.0 : cosine >= 1.0) {
                cands[m++] = 0.0;
            }
            for (int i = 0; i < m; ++i) {
                const double x = cands[i];
                const double as = a * std::sin(x);
                // C is not 0 in this branch, so the scale cannot be 0 in the division below.
                const double scale = std::max({std::fabs(as), std::fabs(b * cosine), std::fabs(c)});
                if (std::fabs(as + b * cosine + c) / scale < kNumRelativeZero && n < 4)
                    raw[n++] = x;
            }
        };
        if (d == 0.0) {
            tryCosine(-b * c / (a * a + b * b), false);
        } else if (d > 0.0) {
            const double root = std::sqrt(d);
            for (int sign = 1; sign >= -1; sign -= 2) {
                // When the two terms cancel, the remainder is rounding and is set to 0. For A = B
                // = 1, C = -1 the numerators are 2 and 0, the cosines 1 and 0, and the accepted
                // roots 0 and pi/2.
                double num = -b * c + sign * a * root;
                if (std::fabs(num) < kNumRelativeZero * std::max(std::fabs(b * c), std::fabs(a * root)))
                    num = 0.0;
                tryCosine(num / (a * a + b * b), true);
            }
        }
    }
    // Each candidate is tried as it is, then a turn lower, then a turn higher, and the first fit
    // is stored. A root that fits at both ends of a full turn is thus reported once: 0 in [0, 2pi]
    // does not also give 2pi.
    for (int i = 0; i < n && count < 2; ++i) {
        const double x = raw[i];
        if (x >= lo && x <= hi) {
            angles[count++] = x;
        } else if (x - k.twoPi >= lo && x - k.twoPi <= hi) {
            angles[count++] = x - k.twoPi;
        } else if (x + k.twoPi >= lo && x + k.twoPi <= hi) {
            angles[count++] = x + k.twoPi;
        }
    }
    return 0;
}

// The polar angles become ellipse parameters first, because a cos phi and b sin phi take the
// parameter; the two agree at every angle only when the radii are equal.
int pm_arc__end_points(const double* centre, const double* radii, const double* triple, const double* normal,
                       double* start, double* end)
{
    double params[3], f[16], x[3], y[3];
    pm_ellipse__polar_to_param(radii, triple, params);
    arcFrame(centre, normal, triple[0], f);
    frameRow(f, 0, x);
    frameRow(f, 1, y);
    double* out[2] = {start, end};
    for (int e = 0; e < 2; ++e) {
        const double phi = params[1 + e];
        for (int k = 0; k < 3; ++k) {
            out[e][k] = centre[k] + radii[0] * std::cos(phi) * x[k] + radii[1] * std::sin(phi) * y[k];
        }
    }
    return 0;
}

// The extremes of a coordinate lie at an end of the arc or where its derivative vanishes inside
// it, so the box grows from the two ends by the stationary angles the solver finds between them.
int pm_ellarc2d__range(const double* centre, const double* radii, const double* triple, double* ranges)
{
    const double twoPi = pm_num__constants().twoPi;
    double params[3];
    pm_ellipse__polar_to_param(radii, triple, params);
    double ps = params[1];
    const double pe = params[2];
    const double psi = triple[0];
    const double ac = radii[0] * std::cos(psi), as = radii[0] * std::sin(psi);
    const double bc = radii[1] * std::cos(psi), bs = radii[1] * std::sin(psi);
    auto x = [&](double phi) { return centre[0] + ac * std::cos(phi) - bs * std::sin(phi); };
    auto y = [&](double phi) { return centre[1] + as * std::cos(phi) + bc * std::sin(phi); };
    // An arc that passes angle 0 has its start above its end. From 3pi/2 to pi/2 the start becomes
    // -pi/2, so the interval ascends and contains the extreme at 0; otherwise the solver would
    // find nothing in it.
    if (ps > pe)
        ps -= twoPi;
    double lo[2] = {x(ps), y(ps)}, hi[2] = {lo[0], lo[1]};
    auto take = [&](int axis, double v) {
        lo[axis] = std::min(lo[axis], v);
        hi[axis] = std::max(hi[axis], v);
    };
    take(0, x(pe));
    take(1, y(pe));
    // Derivatives set to 0, as A sin phi + B cos phi: row 0 for x, row 1 for y.
    double coefficients[2][2] = {{ac, bs}, {-as, bc}};
    for (int axis = 0; axis < 2; ++axis) {
        double aa = coefficients[axis][0], bb = coefficients[axis][1], cc = 0.0;
        int count = 0;
        double angles[2];
        // A count of 0, or of -1 when both coefficients vanish, runs no loop below and leaves the
        // box of the ends.
        pm_trig__solve_sin_cos(aa, bb, cc, ps, pe, count, angles);
        for (int i = 0; i < count; ++i)
            take(axis, axis == 0 ? x(angles[i]) : y(angles[i]));
    }
    ranges[0] = lo[0], ranges[1] = hi[0], ranges[2] = lo[1], ranges[3] = hi[1];
    return 0;
}

int pm_ellarc2d__range_float(const double* centre, const double* radii, const double* triple, float* ranges)
{
    double r[4];
    pm_ellarc2d__range(centre, radii, triple, r);
    for (int i = 0; i < 4; ++i)
        ranges[i] = static_cast<float>(r[i]);
    return 0;
}

// Reads only psi from the triple. Over a whole turn each coordinate has two stationary angles half
// a turn apart, and its values there are the bounds.
int pm_ellipse2d__range(const double* centre, const double* radii, const double* triple, double* ranges)
{
    const double twoPi = pm_num__constants().twoPi;
    const double psi = triple[0];
    const double ac = radii[0] * std::cos(psi), as = radii[0] * std::sin(psi);
    const double bc = radii[1] * std::cos(psi), bs = radii[1] * std::sin(psi);
    double coefficients[2][2] = {{ac, bs}, {-as, bc}};
    for (int axis = 0; axis < 2; ++axis) {
        double aa = coefficients[axis][0], bb = coefficients[axis][1], cc = 0.0;
        int count = 0;
        double angles[2];
        pm_trig__solve_sin_cos(aa, bb, cc, 0.0, twoPi, count, angles);
        double v1, v2;
        const double c0 = centre[axis];
        if (count == 2) {
            auto at = [&](double phi) {
                return axis == 0 ? c0 + ac * std::cos(phi) - bs * std::sin(phi)
                                 : c0 + as * std::cos(phi) + bc * std::sin(phi);
            };
            v1 = at(angles[0]);
            v2 = at(angles[1]);
        } else {
            // Reached when both coefficients are 0 and the solver returns -1. With a = 0 and psi =
            // 0, x does not vary, and both bounds fall on the centre.
            const double r = axis == 0 ? radii[0] : radii[1];
            v1 = c0 + r;
            v2 = c0 - r;
        }
        ranges[2 * axis] = std::min(v1, v2);
        ranges[2 * axis + 1] = std::max(v1, v2);
    }
    return 0;
}

int pm_ellipse2d__range_float(const double* centre, const double* radii, const double* triple, float* ranges)
{
    double r[4];
    pm_ellipse2d__range(centre, radii, triple, r);
    for (int i = 0; i < 4; ++i)
        ranges[i] = static_cast<float>(r[i]);
    return 0;
}

int pm_ellipse2d__principal_axes(const double* p, const double* uOffsets, const double* vOffsets, const int& full,
                                 int& status, double* radii, double* triple, double* uTurned, double* vTurned)
{
    const PmNumConstants& k = pm_num__constants();
    status = 0;
    // Eliminating phi gives f u² + 2h uv + g v² = e², where e is the determinant of p. The axes
    // follow from turning this form until its mixed term is gone.
    const double e = p[0] * p[3] - p[1] * p[2];
    const double f = p[2] * p[2] + p[3] * p[3];
    const double g = p[0] * p[0] + p[1] * p[1];
    const double h = -(p[0] * p[2] + p[1] * p[3]);
    double psi = 0.0;
    if (!(2.0 * h == 0.0 && g - f == 0.0)) { // EXACT: a circle needs no turn
        double aa = g - f, bb = 2.0 * h, cc = 0.0;
        int count = 0;
        double angles[2];
        // The unknown is 2 psi, hence the halving below. The solver's angles are unordered, and
        // the smaller one keeps psi within the first quarter turn; the other would name the same
        // pair of axes.
        pm_trig__solve_sin_cos(aa, bb, cc, 0.0, k.twoPi, count, angles);
        if (count == -1) {
            status = -1;
            return 0;
        }
        if (count > 0)
            psi = (count == 2 ? std::min(angles[0], angles[1]) : angles[0]) / 2.0;
    }
    const double c = std::cos(psi), s = std::sin(psi), s2 = std::sin(2.0 * psi);
    double r1 = std::sqrt(e * e / (f * c * c + h * s2 + g * s * s));
    double r2 = std::sqrt(e * e / (g * c * c + f * s * s - h * s2));
    // Keeps the major radius first. For p = {1, 0, 0, 2} psi is 0 with radii 1 and 2, so psi
    // becomes pi/2 and the radii 2 and 1.
    if (r2 > r1) {
        psi += k.halfPi;
        std::swap(r1, r2);
    }
    // Nearly equal radii give no dependable axis direction, so the ellipse becomes a circle of the
    // mean radius with psi 0. This must come before the offsets are turned, since their angles are
    // measured from the final psi.
    if (std::fabs(r1 - r2) < k.epsilon) {
        psi = 0.0;
        r1 = r2 = (r1 + r2) / 2.0;
    }
    radii[0] = r1;
    radii[1] = r2;
    triple[0] = psi;
    if (full != 0) {
        triple[1] = 0.0;
        triple[2] = k.twoPi;
        return 0;
    }
    const double cp = std::cos(psi), sp = std::sin(psi);
    // Resolves the end offsets along the major and minor axes, so the stored angles are polar
    // angles from the major axis. A full ellipse has returned above and leaves uTurned and vTurned
    // unwritten.
    for (int i = 0; i < 2; ++i) {
        uTurned[i] = cp * uOffsets[i] + sp * vOffsets[i];
        vTurned[i] = cp * vOffsets[i] - sp * uOffsets[i];
        int st = 0;
        double length = 0.0, angle = 0.0;
        pm_vector2__polar(uTurned[i], vTurned[i], st, length, angle);
        triple[1 + i] = angle;
    }
    return 0;
}

// Projects the two half axes and the end offsets onto the columns and lets
// pm_ellipse2d__principal_axes rebuild an ellipse from them. Where the arc's plane is seen edge-on
// that ellipse would collapse, so ranges are taken from other column pairs. Only direct[0], [1],
// [3] and [4] are ever written, and only with status 1.
int pm_arc__project_to_axes(const double* centre, const double* radii, const double* triple, const double* normal,
                            const double* axes, int& status, double* planeCentre, double* planeRadii,
                            double* planeTriple, double* direct)
{
    status = 0;
    double params[3], f[16], ax[2][3];
    pm_ellipse__polar_to_param(radii, triple, params);
    arcFrame(centre, normal, triple[0], f);
    frameRow(f, 0, ax[0]);
    frameRow(f, 1, ax[1]);
    const int full = isFullTurn(params[1], params[2]) ? 1 : 0;
    const double* column[3] = {axes, axes + 3, axes + 6};
    double w[2][3], o[3], n[3], off[2][3] = {};
    for (int i = 0; i < 3; ++i) {
        w[0][i] = radii[0] * dot3(ax[0], column[i]);
        w[1][i] = radii[1] * dot3(ax[1], column[i]);
        o[i] = dot3(centre, column[i]);
        n[i] = dot3(normal, column[i]);
        for (int e = 0; e < 2; ++e) {
            off[e][i] = w[0][i] * std::cos(params[1 + e]) + w[1][i] * std::sin(params[1 + e]);
        }
    }
    // The plane ellipse on columns (i, j) with its ranges; x or y range picked by the caller.
    auto planeRanges = [&](int i, int j, bool reversed, double* ranges) {
        // Ranges come back as i min, i max, j min, j max. Callers pass the columns in cyclic
        // order, (1, 2) or (2, 0), so the normal's component on the column left out tells whether
        // the view is from behind.
        const double p[4] = {w[0][i], w[1][i], w[0][j], w[1][j]};
        const double u[2] = {off[0][i], off[1][i]}, v[2] = {off[0][j], off[1][j]};
        double r[2], t[3], ut[2], vt[2];
        int st = 0;
        pm_ellipse2d__principal_axes(p, u, v, full, st, r, t, ut, vt);
        if (st != 0)
            return false;
        if (reversed && full == 0)
            swapEnds(t);
        const double c[2] = {o[i], o[j]};
        if (full != 0 || isFullTurn(t[1], t[2])) {
            pm_ellipse2d__range(c, r, t, ranges);
        } else {
            pm_ellarc2d__range(c, r, t, ranges);
        }
        return true;
    };
    int rel[3];
    for (int i = 0; i < 3; ++i)
        pm_vector__direction_relation(normal, column[i], rel[i]);
    double ranges[4];
    // Relation 2 is handled as a normal along the column, where that coordinate is constant. These
    // tests must precede the one on column 2: a normal along column 1 also has n[0] = 0, and the
    // pair (1, 2) used there would collapse.
    if (rel[0] == 2) {
        status = 1;
        direct[0] = direct[3] = o[0];
        if (!planeRanges(1, 2, n[0] < 0.0, ranges)) {
            status = -1;
            return 0;
        }
        direct[1] = ranges[0], direct[4] = ranges[1];
    } else if (rel[1] == 2) {
        status = 1;
        direct[1] = direct[4] = o[1];
        if (!planeRanges(2, 0, n[1] < 0.0, ranges)) {
            status = -1;
            return 0;
        }
        direct[0] = ranges[2], direct[3] = ranges[3];
    } else if (rel[2] == 1) {
        // The plane is edge-on to columns 0 and 1, so each is paired with column 2 in turn. Column
        // 1 comes first in its pair and is read from ranges[0] and [1]; column 0 comes second and
        // is read from ranges[2] and [3].
        status = 1;
        if (!planeRanges(1, 2, n[0] < 0.0, ranges)) {
            status = -1;
            return 0;
        }
        direct[1] = ranges[0], direct[4] = ranges[1];
        if (!planeRanges(2, 0, n[1] < 0.0, ranges)) {
            status = -1;
            return 0;
        }
        direct[0] = ranges[2], direct[3] = ranges[3];
    } else {
        const double p[4] = {w[0][0], w[1][0], w[0][1], w[1][1]};
        const double u[2] = {off[0][0], off[1][0]}, v[2] = {off[0][1], off[1][1]};
        double ut[2], vt[2];
        int st = 0;
        pm_ellipse2d__principal_axes(p, u, v, full, st, planeRadii, planeTriple, ut, vt);
        if (st != 0) {
            status = -1;
            return 0;
        }
        if (full == 0 && n[2] < 0.0)
            swapEnds(planeTriple);
        planeCentre[0] = o[0];
        planeCentre[1] = o[1];
    }
    return 0;
}

// Projects twice, first on x and y, then on y and z, and drops the second y range. The box is
// written only after both passes succeed; a degenerate projection also returns 0. A unit circle
// about (5, 0, 0) with normal z gives 0, 0, 4, 6, -1, 1.
int pm_arc__axis_range(const double* centre, const double* radii, const double* triple, const double* normal,
                       float* box)
{
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static const double kYzx[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    double lo[3], hi[3];
    for (int pass = 0; pass < 2; ++pass) {
        int status = 0;
        double pc[2], pr[2], pt[3], direct[6], ranges[4];
        pm_arc__project_to_axes(centre, radii, triple, normal, pass == 0 ? kIdentity : kYzx, status, pc, pr, pt,
                                direct);
        if (status == -1)
            return 0;
        if (status == 0) {
            if (isFullTurn(pt[1], pt[2])) {
                pm_ellipse2d__range(pc, pr, pt, ranges);
            } else {
                pm_ellarc2d__range(pc, pr, pt, ranges);
            }
        } else {
            // Reorders direct, which holds the minima before the maxima, into the min, max pairs
            // that the range functions give.
            ranges[0] = direct[0], ranges[1] = direct[3], ranges[2] = direct[1], ranges[3] = direct[4];
        }
        if (pass == 0) {
            lo[0] = ranges[0], hi[0] = ranges[1], lo[1] = ranges[2], hi[1] = ranges[3];
        } else {
            lo[2] = ranges[2], hi[2] = ranges[3]; // the second column is z
        }
    }
    const int order[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        const int a = order[i];
        box[2 * i] = static_cast<float>(std::min(lo[a], hi[a]));
        box[2 * i + 1] = static_cast<float>(std::max(lo[a], hi[a]));
    }
    return 0;
}
