// Relations of points, lines and planes in space.
#include "kernel/numeric/PmRelation.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmLevels.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmNumVector.h"
#include "kernel/numeric/PmScalar.h"

#include <cmath>

namespace {

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double len(const double* a)
{
    return std::sqrt(dot(a, a));
}
void sub(const double* a, const double* b, double* c)
{
    // The result runs from b to a, so sub(p, a, w) gives the vector from a to p.
    for (int i = 0; i < 3; ++i)
        c[i] = a[i] - b[i];
}
void set3(double* c, double x, double y, double z)
{
    c[0] = x;
    c[1] = y;
    c[2] = z;
}
void copy3(const double* a, double* b)
{
    for (int i = 0; i < 3; ++i)
        b[i] = a[i];
}

// Fixed tolerances of the line-pair relation, model units (mm). A line shorter than the first
// is degenerate, directions that differ by less than it at the longer line's length are
// parallel or at a right angle, and parallel lines closer than it coincide: the point
// tolerance's value. Lines that are not parallel meet when their closest points lie within the
// second, and the crossing is their midpoint: a hundredth of a millimetre (ten times the
// 0.001 mm a machine resolves), so lines drawn to meet still meet after the rounding of their
// ends.
constexpr double kLineLengthTol = 1e-6;
constexpr double kLineMeetTol = 0.01;
// Radians: lines within this of 0 or of a right angle are parallel or perpendicular.
constexpr double kRightAngleTolRad = 1e-5;
// The point written for the line of two planes that could not be placed: a mark just off the
// origin, which callers tell from a real point at the origin.
constexpr double kNoPlacementMark = 1e-15;

} // namespace

int pm_rel__point_on_line(const double* a, const double* d, const double* p, int& flag, double& dist)
{
    // The flag is reset inside the callback, so a repeated run with another tolerance does not
    // inherit an earlier result.
    pm_levels__run([&](double tol) {
        flag = 0;
        double w[3], f[3];
        sub(p, a, w);
        // d need not have unit length but must not be zero. With a at the origin, d = (2, 0, 0)
        // and p = (3, 1, 0), t is 6 / 4 = 1.5, the foot is (3, 0, 0) and dist is 1.
        const double t = dot(d, w) / dot(d, d);
        for (int i = 0; i < 3; ++i)
            f[i] = a[i] + t * d[i];
        sub(p, f, w);
        dist = len(w);
        if (dist < tol)
            flag = 1;
        return flag == 1;
    });
    return 0;
}

int pm_rel__point_segment_project(const double* a, const double* b, const double* p, int& flag, int& ok, double& dist,
                                  double* foot, double* v, double& t)
{
    pm_levels__run([&](double tol) {
        flag = 0;
        ok = 1;
        double d[3], w[3];
        sub(b, a, d);
        sub(p, a, w);
        // t is 0 at a and 1 at b and is not clamped, so the foot may lie beyond either end. The
        // two points must differ, or the division is by zero.
        t = dot(w, d) / dot(d, d);
        for (int i = 0; i < 3; ++i)
            foot[i] = a[i] + t * d[i];
        sub(foot, p, v);
        dist = len(v);
        // A point on the line gets a zero vector, while dist keeps the small measured value and
        // foot stays as computed.
        if (dist < tol) {
            flag = 1;
            set3(v, 0.0, 0.0, 0.0);
        }
        return flag == 1;
    });
    return 0;
}

int pm_rel__point_line_project(const double* p, const double* d, const double* b, int& flag, int& ok, double& along,
                               double* foot, double* v)
{
    pm_levels__run([&](double tol) {
        flag = 0;
        ok = 1;
        double w[3];
        sub(p, b, w);
        const double t = dot(d, w) / dot(d, d);
        for (int i = 0; i < 3; ++i)
            foot[i] = b[i] + t * d[i];
        sub(foot, b, v);
        // This is the unsigned distance along the line from b to the foot, not the distance of p
        // from the line. With b at the origin, d = (2, 0, 0) and p = (3, 4, 0) it is 3. The flag
        // therefore says that the foot falls on b.
        along = len(d) * std::fabs(t);
        if (along < tol) {
            flag = 1;
            set3(v, 0.0, 0.0, 0.0);
        }
        return flag == 1;
    });
    return 0;
}

namespace {

// Distance of X from the line base + s d.
double distanceFromLine(const double* x, const double* base, const double* d)
{
    double w[3];
    sub(x, base, w);
    // Removing the part of w along d leaves the perpendicular, whose length is the distance.
    const double s = dot(w, d) / dot(d, d);
    for (int i = 0; i < 3; ++i)
        w[i] -= s * d[i];
    return len(w);
}

} // namespace

// Treats both inputs as unbounded lines given by two points. kind becomes 0 for a general angle, 1
// for a right angle, 2 for parallel, 3 for coincident and -1 for no usable result; cross is set
// only for lines that are not parallel and meet. The early exits leave later outputs unwritten, so
// callers must look at kind before reading them.
int pm_rel__line_line(const double* a1, const double* a2, const double* b1, const double* b2, int& cross, int& kind,
                      int& third, double& dist, double* foot1, double* foot2, double* gap, double* mid, double& t1,
                      double& t2, double& angle)
{
    const double pi = std::acos(-1.0);
    cross = 0;
    kind = 0;
    third = 1;
    dist = 0.0;
    double d1[3], d2[3];
    sub(a2, a1, d1);
    sub(b2, b1, d2);
    const double l1 = len(d1);
    const double l2 = len(d2);
    // Both lengths are divisors below, so short lines leave here, before angle, the feet and the
    // parameters are written.
    if (l1 < kLineLengthTol || l2 < kLineLengthTol) {
        kind = -1;
        return 0;
    }
    double u[3];
    for (int i = 0; i < 3; ++i)
        u[i] = d2[i] / l2 - d1[i] / l1;
    const double lmax = std::fmax(l1, l2);
    // The difference of the unit directions has length 0 for equal directions, 2 for opposite ones
    // and sqrt(2) at a right angle. Scaling by the longer line turns the comparison into a length:
    // lines of 10 and 4 at a right angle give 14.1421, which equals sqrt(2) times 10.
    const double e = len(u) * lmax;
    if (e < kLineLengthTol || std::fabs(e - 2.0 * lmax) < kLineLengthTol) {
        kind = 2;
        angle = 0.0;
    } else if (std::fabs(e - std::sqrt(2.0) * lmax) < kLineLengthTol) {
        kind = 1;
        angle = pi / 2.0;
    } else {
        // The absolute value ignores which way each line was drawn, so the angle is never obtuse:
        // (1, 0, 0) and (-1, 1, 0) give 0.7854, not 2.3562.
        const double c = std::fabs(dot(d1, d2));
        if (std::fabs(c - l1 * l2) < kLineLengthTol) {
            kind = 2;
            angle = 0.0;
        } else if (c < kNumVanishing) {
            kind = 1;
            angle = pi / 2.0;
        } else {
            kind = 0;
            angle = safe_acos(c / (l1 * l2));
        }
    }
    if (kind == 2) {
        // Averaging the distances of all four end points from the other line keeps the result from
        // depending on one of them when the lines are only nearly parallel.
        dist = (distanceFromLine(b1, a1, d1) + distanceFromLine(b2, a1, d1) + distanceFromLine(a1, b1, d2) +
                distanceFromLine(a2, b1, d2)) /
               4.0;
        // Parallel lines have no unique closest pair, so a1 and its foot on the second line stand
        // for it.
        copy3(a1, foot1);
        t1 = 0.0;
        double w[3];
        sub(a1, b1, w);
        t2 = dot(w, d2) / dot(d2, d2);
        for (int i = 0; i < 3; ++i)
            foot2[i] = b1[i] + t2 * d2[i];
        sub(foot2, foot1, gap);
        for (int i = 0; i < 3; ++i)
            mid[i] = (foot1[i] + foot2[i]) / 2.0;
        // Coincident lines keep cross at 0 and are told apart by kind alone. The feet and the
        // midpoint stay as computed.
        if (dist < kLineLengthTol) {
            kind = 3;
            dist = 0.0;
            set3(gap, 0.0, 0.0, 0.0);
        }
        return 0;
    }
    double w[3];
    sub(b1, a1, w);
    const double a = dot(d1, d1), b = dot(d1, d2), c = dot(d2, d2);
    const double e1 = dot(d1, w), e2 = dot(d2, w);
    // The gap between the closest points is perpendicular to both lines, which gives two linear
    // equations in t1 and t2. For d1 = (1, 0, 0), d2 = (0, 1, 0) and w = (2, -1, 0), det is -1, t1
    // is 2 and t2 is 1, so both feet coincide.
    const double det = b * b - a * c;
    // det is minus the squared length of the cross product of d1 and d2 and is a divisor below.
    // Unlike the exit for short lines, this one leaves with angle already written.
    if (std::fabs(det) < kNumVanishing) {
        kind = -1;
        return 0;
    }
    t1 = (b * e2 - c * e1) / det;
    t2 = (a * e2 - b * e1) / det;
    for (int i = 0; i < 3; ++i) {
        foot1[i] = a1[i] + t1 * d1[i];
        foot2[i] = b1[i] + t2 * d2[i];
        mid[i] = (foot1[i] + foot2[i]) / 2.0;
    }
    sub(foot2, foot1, gap);
    dist = len(gap);
    // The feet keep their small separation here; mid is the point to use as the crossing.
    if (dist < kLineMeetTol) {
        cross = 1;
        dist = 0.0;
        set3(gap, 0.0, 0.0, 0.0);
    }
    return 0;
}

int pm_rel__line_line_angles(const double* a1, const double* a2, const double* b1, const double* b2, double* angles,
                             int& status)
{
    const PmNumConstants& k = pm_num__constants();
    status = 0;
    angles[0] = angles[1] = 0.0;
    double d[3];
    sub(a2, a1, d);
    const double la = len(d);
    sub(b2, b1, d);
    if (la < k.epsilon || len(d) < k.epsilon) {
        status = 1;
        return 0;
    }
    int cross, kind, third;
    // w starts at 0 because the relation returns before writing the angle when its own length
    // limit finds a line too short.
    double dist, f1[3], f2[3], gap[3], mid[3], t1, t2, w = 0.0;
    pm_rel__line_line(a1, a2, b1, b2, cross, kind, third, dist, f1, f2, gap, mid, t1, t2, w);
    // Skew lines, whether at a right angle or not, have no angle in a common plane and are
    // refused.
    if (cross == 0 && (kind == 0 || kind == 1)) {
        status = 1;
        return 0;
    }
    if (kind == 2 || kind == 3) {
        angles[0] = 0.0;
        angles[1] = k.pi;
    }
    // Only parallel and coincident lines leave here, with 0 and pi. Crossing lines and kind -1 go
    // on to the pair below.
    if (cross == 0 && kind != -1)
        return 0;
    // The two angles at a crossing add up to pi, smaller first: 0.5 gives 0.5 and 2.6416.
    angles[0] = std::fmin(w, k.pi - w);
    angles[1] = std::fmax(w, k.pi - w);
    return 0;
}

int pm_rel__two_lines(const double* a1, const double* a2, const double* b1, const double* b2, int& status,
                      double* centre, double* normal, double* worldToLocal, double* localToWorld, double* coords)
{
    const PmNumConstants& k = pm_num__constants();
    status = 0;
    double d1[3], d2[3];
    sub(a2, a1, d1);
    sub(b2, b1, d2);
    if (len(d1) < k.epsilon || len(d2) < k.epsilon) {
        status = 1;
        return 0;
    }
    int cross, kind, third;
    double dist, f1[3], f2[3], gap[3], mid[3], t1, t2, w;
    pm_rel__line_line(a1, a2, b1, b2, cross, kind, third, dist, f1, f2, gap, mid, t1, t2, w);
    // Skew lines share no plane and coincident ones lie in infinitely many, so both are refused.
    if (!(cross == 1 || kind == 2 || kind == -1)) {
        status = 1;
        return 0;
    }
    double n[3];
    pm_vector__cross_unscaled(d1, d2, n);
    const double ln = len(n);
    if (ln == 0.0) { // exactly parallel directions: no normal to build the plane from
        status = 1;
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        normal[i] = n[i] / ln;
        // The centre is the mean of the four given points, and becomes the origin of the plane's
        // coordinates.
        centre[i] = (a1[i] + a2[i] + b1[i] + b2[i]) / 4.0;
    }
    pm_frame__from_normal(normal, centre, localToWorld);
    const double* pts[4] = {a1, a2, b1, b2};
    // coords receives eight values, an x, y pair for each of a1, a2, b1 and b2 in that order,
    // measured from the centre.
    for (int p = 0; p < 4; ++p) {
        double r[3];
        sub(pts[p], centre, r);
        // Axes are rows 1 and 2 of the column-ordered frame: elements 0, 4, 8 and 1, 5, 9.
        coords[2 * p] = localToWorld[0] * r[0] + localToWorld[4] * r[1] + localToWorld[8] * r[2];
        coords[2 * p + 1] = localToWorld[1] * r[0] + localToWorld[5] * r[1] + localToWorld[9] * r[2];
    }
    pm_frame__inverse(localToWorld, centre, worldToLocal);
    return 0;
}

int pm_vector__direction_relation_coarse(const double* a, const double* b, int& status)
{
    const PmNumConstants& k = pm_num__constants();
    const double la = len(a), lb = len(b);
    // Both lengths divide the cosine below, so short vectors get -1 first.
    if (la < k.epsilon || lb < k.epsilon) {
        status = -1;
        return 0;
    }
    // The absolute value makes opposite directions count as parallel, so the angle lies between 0
    // and a right angle.
    double c = std::fabs(dot(a, b)) / (la * lb);
    // Rounding can lift the cosine above 1, where acos gives NaN. Just below 1 acos is steep: a
    // cosine short by 1e-12 already reads as 1.4e-6 rad, hence the snap.
    if (c > 1.0 || std::fabs(c - 1.0) < kNumCosineSnap)
        c = 1.0;
    const double w = std::acos(c);
    if (w < kRightAngleTolRad) {
        status = 2;
    } else if (std::fabs(w - k.halfPi) < kRightAngleTolRad) {
        status = 1;
    } else {
        status = 0;
    }
    return 0;
}

int pm_rel__common_plane(const double* p1, const double* n1, const double* p2, const double* v2, const int& kind,
                         int& status, double* point, double* normal)
{
    // kind and status are both references and may name the same variable, so the value is taken
    // before status is written.
    const int planeKind = kind;
    pm_levels__run([&](double tol) {
        status = 0;
        int rel = 0;
        pm_vector__direction_relation_coarse(n1, v2, rel);
        double w[3];
        sub(p1, p2, w);
        const double ln1 = len(n1);
        // With kind 2 the second input is a plane through p2 with normal v2; otherwise it is a
        // line through p2 along v2.
        if (planeKind == 2) {
            const double lv2 = len(v2);
            // rel is tested first, so vectors too short to have a direction are refused before
            // their lengths are used as divisors. Each point must also lie within ten tolerances
            // of the other's plane.
            if (rel != 2 || std::fabs(dot(n1, w)) / ln1 > 10.0 * tol || std::fabs(dot(v2, w)) / lv2 > 10.0 * tol) {
                status = -1;
                return false;
            }
            double m[3];
            for (int i = 0; i < 3; ++i)
                m[i] = (n1[i] / ln1 + v2[i] / lv2) / 2.0;
            // Opposite normals cancel in the mean, so the second is flipped: (0, 0, 1) and (0, 0,
            // -1) give 0 first, then (0, 0, 1).
            if (len(m) < tol) {
                for (int i = 0; i < 3; ++i)
                    m[i] = (n1[i] / ln1 - v2[i] / lv2) / 2.0;
            }
            copy3(m, normal);
            for (int i = 0; i < 3; ++i)
                point[i] = (p1[i] + p2[i]) / 2.0;
            return true;
        }
        double q[3], wq[3];
        for (int i = 0; i < 3; ++i)
            q[i] = p2[i] + v2[i];
        sub(p1, q, wq);
        // The line lies in the plane when its direction is perpendicular to the normal and both p2
        // and p2 + v2 are within the tolerance of the plane.
        if (rel != 1 || std::fabs(dot(n1, w)) / ln1 > tol || std::fabs(dot(n1, wq)) / ln1 > tol) {
            status = -1;
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            normal[i] = n1[i] / ln1;
            point[i] = (p1[i] + p2[i] + q[i]) / 3.0;
        }
        return true;
    });
    return 0;
}

int pm_rel__line_plane(const double* a, const double* b, const double* q, const double* n, int& status, int& cls,
                       int& third, double& dist, double* point, double* vector, double* point2, double& t,
                       double& angle)
{
    pm_levels__run([&](double tol) {
        status = 0;
        cls = 0;
        third = 1;
        double d[3], w[3];
        sub(b, a, d);
        sub(q, a, w);
        // The sine of the angle between line and plane is the cosine of the angle to the normal.
        // The cap at 1 keeps rounding from taking asin out of its domain.
        angle = std::asin(std::fmin(std::fabs(dot(n, d)) / std::sqrt(dot(d, d) * dot(n, n)), 1.0));
        int rel = 0;
        pm_vector__direction_relation(d, n, rel);
        // A line along the plane has no single crossing, so t, point and point2 are not written.
        // vector receives the normal at its given length, and status stays 0 unless the line lies
        // in the plane, where it becomes -1.
        if (rel == 1) {
            cls = 1;
            copy3(n, vector);
            dist = std::fabs(dot(n, w)) / len(n);
            if (dist < tol) {
                cls = 3;
                status = -1;
                dist = 0.0;
                set3(vector, 0.0, 0.0, 0.0);
            }
            return false;
        }
        status = 1;
        cls = rel == 2 ? 2 : 0;
        dist = 0.0;
        set3(vector, 0.0, 0.0, 0.0);
        // t is not limited to the stretch from a to b: a = (0, 0, 5), b = (0, 0, 3) and the plane
        // z = 0 give t = 2.5.
        t = dot(n, w) / dot(n, d);
        for (int i = 0; i < 3; ++i)
            point[i] = point2[i] = a[i] + t * d[i];
        for (int i = 0; i < 3; ++i) {
            // A crossing this far out, as nearly parallel inputs can give, replaces the class by
            // -1, while status stays 1 and the point is kept.
            if (std::fabs(point[i]) > 1e6)
                cls = -1;
        }
        return true;
    });
    return 0;
}

int pm_rel__plane_plane(const double* p1, const double* n1, const double* p2, const double* n2, int& status, int& cls,
                        int& third, double& dist, double* vector, double* point, double& angle)
{
    pm_levels__run([&](double tol) {
        status = 0;
        cls = 0;
        third = 0;
        // The sign of the dot product is kept, so planes with opposite normals give pi here
        // although they are parallel.
        angle = safe_acos(dot(n1, n2) / std::sqrt(dot(n1, n1) * dot(n2, n2)));
        int rel = 0;
        pm_vector__direction_relation(n1, n2, rel);
        if (rel == 2) {
            cls = 2;
            double w[3];
            sub(p2, p1, w);
            // The offset from p1 to p2 is projected on n2, which need not be a unit vector: n2 =
            // (0, 0, 2) and w = (1, 0, 3) give t = 1.5, vector (0, 0, 3) and dist 3.
            const double t = dot(w, n2) / dot(n2, n2);
            for (int i = 0; i < 3; ++i)
                vector[i] = t * n2[i];
            copy3(p1, point);
            dist = len(vector);
            if (dist < tol) {
                status = -1;
                cls = 3;
                dist = 0.0;
                set3(vector, 0.0, 0.0, 0.0);
            }
            return false;
        }
        cls = rel == 1 ? 1 : 0;
        status = 1;
        pm_vector__cross_unscaled(n1, n2, vector);
        dist = 0.0;
        const double e1 = dot(n1, p1), e2 = dot(n2, p2);
        static const int kTriples[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
        // Each pass solves both plane equations for coordinates i and j with the third taken as 0,
        // then recomputes the third from one plane as a check. For the planes x = 2 and y = 3 the
        // first pass gives (2, 3, 0).
        for (const auto& tr : kTriples) {
            const int i = tr[0], j = tr[1], k = tr[2];
            const double f = n1[i] * n2[j] - n1[j] * n2[i];
            // f is component k of the normals' cross product. Where it vanishes the line does not
            // cross the plane of coordinates i and j at one point, so another pair is tried.
            if (!(std::fabs(f) > kNumVanishing))
                continue;
            double x[3];
            x[i] = (e1 * n2[j] - e2 * n1[j]) / f;
            x[j] = (n1[i] * e2 - n2[i] * e1) / f;
            double residual;
            if (n1[k] == 0.0 && n2[k] == 0.0) {
                x[k] = 0.0;
                copy3(x, point);
                return true;
            }
            // The case of both components being 0 has already returned, so n2[k] is a valid
            // divisor here.
            if (n1[k] == 0.0) {
                x[k] = (e2 - n2[i] * x[i] - n2[j] * x[j]) / n2[k];
                residual = std::fabs(e1 - dot(n1, x));
            } else {
                x[k] = (e1 - n1[i] * x[i] - n1[j] * x[j]) / n1[k];
                residual = std::fabs(e2 - dot(n2, x));
            }
            // The residual is taken in the plane that did not supply x[k]; a point that misses it
            // sends the search on to the next triple.
            if (residual < tol / 10000.0) {
                copy3(x, point);
                return true;
            }
        }
        // status stays 1 and vector still holds the line's direction; only the point is replaced
        // by the mark.
        set3(point, kNoPlacementMark, kNoPlacementMark, kNoPlacementMark);
        return true;
    });
    return 0;
}
