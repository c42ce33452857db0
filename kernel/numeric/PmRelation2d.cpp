// Relations in the plane.
#include "kernel/numeric/PmRelation2d.h"

#include "kernel/numeric/PmLevels.h"
#include "kernel/numeric/PmNumVector.h"

#include <cmath>

namespace {

// Computes feet, crossings, contact points and bisectors in the plane by direct formulas. Apart
// from the bisector routine, which calls the line crossing once, the public routines run their
// body as a lambda under pm_levels__run: it receives the tolerance, writes the caller's outputs by
// reference, and returns true to stop further passes. A later pass overwrites an earlier one, so
// each body resets its status or flag first. The line and circle routines build on the two
// projections, which run their own passes inside the outer one. Crossings with circles are solved
// in turned coordinates and turned back.
double hyp(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// (x, y) turned by -a (forward) or +a (back).
void turn(double c, double s, const double* p, double* q, bool back)
{
    // Both coordinates are read before anything is written, so p and q may be the same array.
    const double x = p[0], y = p[1];
    if (back) {
        q[0] = c * x - s * y;
        q[1] = s * x + c * y;
    } else {
        // With c = 0 and s = 1, a quarter turn, forward takes (0, 1) to (1, 0): the direction
        // whose angle gave c and s lands on the x axis.
        q[0] = c * x + s * y;
        q[1] = -s * x + c * y;
    }
}

// Polar angle of (x, y), 0 when the vector is too short to have one.
double polarAngle(double x, double y)
{
    int status = 0;
    double length = 0.0, angle = 0.0;
    pm_vector2__polar(x, y, status, length, angle);
    return angle;
}

} // namespace

int pm_rel2__point_line_project(const double* a, const double* d, const double* p, int& flag, double& dist,
                                double* foot, double* onLine)
{
    pm_levels__run([&](double tol) {
        flag = 0;
        // The dot product is divided by the squared length, so d need not be a unit vector but
        // must not be zero. For A = (0, 0), d = (2, 0), P = (3, 4), t is 6 / 4 = 1.5, the foot (3,
        // 0) and the distance 4.
        const double t = (d[0] * (p[0] - a[0]) + d[1] * (p[1] - a[1])) / (d[0] * d[0] + d[1] * d[1]);
        foot[0] = a[0] + t * d[0];
        foot[1] = a[1] + t * d[1];
        dist = hyp(p[0] - foot[0], p[1] - foot[1]);
        // onLine is written only here; when flag comes back 0 the caller's values may be unset,
        // whereas foot and dist are filled in either way.
        if (dist < tol) {
            flag = 1;
            onLine[0] = foot[0];
            onLine[1] = foot[1];
        }
        return flag == 1;
    });
    return 0;
}

int pm_rel2__point_circle_project(const double* c, const double& r, const double* p, int& status, double& gap,
                                  double* nearest)
{
    pm_levels__run([&](double tol) {
        status = 0;
        const double d = hyp(p[0] - c[0], p[1] - c[1]);
        // This test has to come before the division by d: from the centre there is no direction in
        // which to look for a nearest point.
        if (d < tol) {
            status = -1;
            gap = r;
            return false;
        }
        nearest[0] = c[0] + r * (p[0] - c[0]) / d;
        nearest[1] = c[1] + r * (p[1] - c[1]) / d;
        gap = std::fabs(d - r);
        status = gap < tol ? 0 : 1;
        return status == 0;
    });
    return 0;
}

int pm_rel2__line_line(const double* a1, const double* a2, const double* b1, const double* b2, int& status,
                       double& dist, double* cross, double& t1, double& t2)
{
    pm_levels__run([&](double tol) {
        status = 0;
        dist = 0.0;
        const double d1[3] = {a2[0] - a1[0], a2[1] - a1[1], 0.0};
        const double d2[3] = {b2[0] - b1[0], b2[1] - b1[1], 0.0};
        // Shortness is judged anew in each pass, so a segment that passed at level 0 can still end
        // as degenerate at level 1.
        if (hyp(d1[0], d1[1]) < tol || hyp(d2[0], d2[1]) < tol) {
            status = -2;
            return false;
        }
        int rel = 0;
        pm_vector__direction_relation(d1, d2, rel);
        if (rel == 2) {
            int flag = 0;
            double h1 = 0.0, h2 = 0.0, foot[2], on[2];
            // Nearly parallel lines have no single distance, so each base point is measured
            // against the other line and the two heights are averaged. The flags of these calls
            // are ignored; the outer tolerance decides whether the lines coincide.
            pm_rel2__point_line_project(a1, d1, b1, flag, h1, foot, on);
            pm_rel2__point_line_project(b1, d2, a1, flag, h2, foot, on);
            dist = (h1 + h2) / 2.0;
            if (dist < tol) {
                status = -1;
                dist = 0.0;
            }
            return status == -1;
        }
        status = rel == 1 ? 2 : 1;
        // Cramer's rule for A1 + t1 d1 = B1 + t2 d2. With A from (0, 0) to (4, 0) and B from (1,
        // -1) to (1, 1), e = -8, t1 = 0.25, t2 = 0.5 and the crossing is (1, 0). The parallel case
        // has already returned, which keeps e away from zero.
        const double e = d2[0] * d1[1] - d2[1] * d1[0];
        const double w[2] = {b1[0] - a1[0], b1[1] - a1[1]};
        t1 = (d2[0] * w[1] - d2[1] * w[0]) / e;
        t2 = (d1[0] * w[1] - d1[1] * w[0]) / e;
        // The crossing is the mean of the points reached along either line, which shares the
        // rounding error between them.
        for (int i = 0; i < 2; ++i)
            cross[i] = (a1[i] + t1 * d1[i] + b1[i] + t2 * d2[i]) / 2.0;
        return false;
    });
    return 0;
}

int pm_rel2__line_circle_touch(const double* c, const double& r, const double* a, const double* b, int& flag,
                               double* touch)
{
    pm_levels__run([&](double tol) {
        flag = 0;
        const double d[2] = {b[0] - a[0], b[1] - a[1]};
        int onLine = 0;
        double h = 0.0, foot[2], on[2];
        pm_rel2__point_line_project(a, d, c, onLine, h, foot, on);
        // A centre found to lie on the line is excluded, so a line through the centre never counts
        // as touching, however small the radius.
        if (onLine == 0 && std::fabs(h - r) < tol) {
            int status = 0;
            double gap = 0.0, x[2];
            pm_rel2__point_circle_project(c, r, foot, status, gap, x);
            if (status == 0) {
                flag = 1;
                touch[0] = x[0];
                touch[1] = x[1];
            }
        }
        return flag == 1;
    });
    return 0;
}

int pm_rel2__line_circle(const double* c, const double& r, const double* a, const double* b, int& status,
                         double* points)
{
    pm_levels__run([&](double tol) {
        status = 0;
        const double d[2] = {b[0] - a[0], b[1] - a[1]};
        int flag = 0;
        double h = 0.0, foot[2], on[2];
        pm_rel2__point_line_project(a, d, c, flag, h, foot, on);
        // Touching is tested before cutting. A line that cuts at level 0 can therefore end as
        // touching at level 1, with only the first point of that pass valid.
        if (std::fabs(h - r) < tol) {
            int st = 0;
            double gap = 0.0;
            pm_rel2__point_circle_project(c, r, foot, st, gap, points);
            if (st == 0)
                status = 1;
        } else if (h < r) {
            status = 2;
            // Turn the line onto the x axis, cross there, turn back.
            const double angle = polarAngle(d[0], d[1]);
            const double cs = std::cos(angle), sn = std::sin(angle);
            double at[2], bt[2], ct[2];
            turn(cs, sn, a, at, false);
            turn(cs, sn, b, bt, false);
            turn(cs, sn, c, ct, false);
            // Both ends should have the same height after the turn; the mean evens out rounding.
            const double y0 = (at[1] + bt[1]) / 2.0;
            const double len = bt[0] - at[0];
            // Half the chord squared. For radius 5 about the origin and the line from (0, 3) to
            // (1, 3), q = 25 - 9 = 16, giving (4, 3) and then (-4, 3): the crossing farther along
            // A to B comes first.
            const double q = r * r - (y0 - ct[1]) * (y0 - ct[1]);
            const double e = at[0] - ct[0];
            // The clamp keeps rounding from handing the square root a negative value.
            const double root = std::sqrt(std::fmax(q, 0.0));
            const double s[2] = {(root - e) / len, (-e - root) / len};
            for (int k = 0; k < 2; ++k) {
                const double p[2] = {at[0] + len * s[k], y0};
                turn(cs, sn, p, points + 2 * k, true);
            }
        }
        return status == 1;
    });
    return 0;
}

int pm_rel2__circle_circle(const double* c1, const double& r1, const double* c2, const double& r2, int& status,
                           double* points)
{
    pm_levels__run([&](double tol) {
        status = 0;
        const double w[2] = {c1[0] - c2[0], c1[1] - c2[1]};
        // Without this exit, h below would be zero or nearly so and the radical line's formula
        // would divide by it.
        if (hyp(w[0], w[1]) < tol)
            return false; // concentric
        const double angle = polarAngle(w[0], w[1]);
        const double cs = std::cos(angle), sn = std::sin(angle);
        double p1[2], p2[2];
        turn(cs, sn, c1, p1, false);
        turn(cs, sn, c2, p2, false);
        const double x1 = p1[0], x2 = p2[0], y0 = (p1[1] + p2[1]) / 2.0, h = x1 - x2;
        // The radical line of the two circles.
        const double x = ((x1 + x2) * h - (r1 + r2) * (r1 - r2)) / (2.0 * h);
        const double q = r1 * r1 - (x - x1) * (x - x1);
        // q is a squared length, hence the squared tolerance. A clearly negative q matches neither
        // branch and leaves status 0.
        if (std::fabs(q) < tol * tol) {
            status = 1;
            const double p[2] = {x, y0};
            turn(cs, sn, p, points, true);
        } else if (q > 0.0) {
            status = 2;
            const double p[4] = {x, y0 + std::sqrt(q), x, y0 - std::sqrt(q)};
            turn(cs, sn, p, points, true);
            turn(cs, sn, p + 2, points + 2, true);
        }
        return status == 1;
    });
    return 0;
}

int pm_rel2__circle_circle_touch(const double* c1, const double& r1, const double* c2, const double& r2, int& status,
                                 double* point)
{
    pm_levels__run([&](double tol) {
        status = 0;
        // Ordering by radius leaves a single inner case, the smaller circle inside the larger.
        // Equal radii take circle 1 as the larger.
        const bool secondBig = r2 > r1;
        const double* cb = secondBig ? c2 : c1;
        const double* cs = secondBig ? c1 : c2;
        const double big = secondBig ? r2 : r1;
        const double small = secondBig ? r1 : r2;
        const double w[2] = {cs[0] - cb[0], cs[1] - cb[1]};
        const double d = hyp(w[0], w[1]);
        if (d < tol && std::fabs(r1 - r2) < tol) {
            status = -1;
            return false;
        }
        if (d < tol)
            return false; // concentric circles of different radii never touch
        // k is the distance from the larger circle's centre to the smaller circle's contact point:
        // its near side when outside, its far side when inside. Radii 5 and 2 give k = 5 both at d
        // = 7 (7 - 2) and at d = 3 (3 + 2).
        double k = 0.0;
        if (std::fabs(d - big - small) < tol) {
            k = d - small; // from outside
        } else if (std::fabs(d - big + small) < tol) {
            k = d + small; // from inside
        } else {
            return false;
        }
        status = 1;
        for (int i = 0; i < 2; ++i)
            point[i] = cb[i] + (big * w[i] / d + k * w[i] / d) / 2.0;
        return true;
    });
    return 0;
}

int pm_rel2__bisector_lines(const double* a1, const double* a2, const double* b1, const double* b2, int& kind,
                            double* first, double* second)
{
    kind = 0;
    int status = 0;
    double dist = 0.0, cross[2], t1 = 0.0, t2 = 0.0;
    pm_rel2__line_line(a1, a2, b1, b2, status, dist, cross, t1, t2);
    // Leaving here keeps la and lb from being zero as divisors below; first and second stay
    // unwritten.
    if (status == -2 || status == -1)
        return 0;
    const double la = hyp(a2[0] - a1[0], a2[1] - a1[1]);
    const double lb = hyp(b2[0] - b1[0], b2[1] - b1[1]);
    const double u[3] = {(a2[0] - a1[0]) / la, (a2[1] - a1[1]) / la, 0.0};
    const double v[3] = {(b2[0] - b1[0]) / lb, (b2[1] - b1[1]) / lb, 0.0};
    if (status == 1 || status == 2) {
        kind = 2;
        for (int i = 0; i < 2; ++i) {
            first[i] = second[i] = cross[i];
            // The sum and difference of unit directions halve the two angles and are perpendicular
            // to each other. For u = (1, 0) and v = (0, 1) crossing at the origin, the second
            // points are (5, 5) and (5, -5).
            first[2 + i] = cross[i] + 10.0 * (u[i] + v[i]) / 2.0;
            second[2 + i] = cross[i] + 10.0 * (u[i] - v[i]) / 2.0;
        }
        return 0;
    }
    kind = 1;
    // The parallel test admits directions a little off opposite that the opposite test, with
    // its tighter bound, takes for the same: the sign of their dot product decides.
    const bool same = u[0] * v[0] + u[1] * v[1] >= 0.0;
    for (int i = 0; i < 2; ++i) {
        // Opposite directions would cancel in a sum, so v is reversed for them.
        const double w = same ? (u[i] + v[i]) / 2.0 : (u[i] - v[i]) / 2.0;
        // The mean of the four points lies midway between the parallels: for y = 0 and y = 2, each
        // from x = 0 to 4, it is (2, 1). second is not written for this kind.
        const double m = (a1[i] + a2[i] + b1[i] + b2[i]) / 4.0;
        first[i] = m;
        first[2 + i] = m + 10.0 * w;
    }
    return 0;
}
