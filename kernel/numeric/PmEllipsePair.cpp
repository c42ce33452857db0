/*
 * Finds where two ellipses in space meet or, when they do not, the point pairs at which their
 * distance is stationary. Each ellipse gets a local frame, and one of three branches fills a
 * shared list of candidate parameter pairs: a planar construction for circles in parallel planes,
 * fixed axis ends for congruent coaxial ellipses, or an axis-end test backed by a Newton search.
 * One closing loop sorts the candidates into crossings and pairs by their gap alone, so the
 * branches need not know which they found. A crossing drops the pairs, and coincident shapes
 * replace both counts by a negative code.
 */
#include "kernel/numeric/PmEllipsePair.h"

#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmRelation2d.h"
#include "kernel/numeric/PmScalar.h"

#include <algorithm>
#include <cmath>

namespace {

// Millimetres: two found points of the ellipses nearer than this are one crossing (reported at
// their middle), farther ones a stationary pair with its distance; the vertex test takes the same
// distance for axis ends that meet. It is where the geometric tools' ellipse intersection calls
// two ellipses met, so a near miss under it is answered as a crossing, not as a gap.
constexpr double kCrossingMm = 0.01;
// Radians: a Newton step of both angles below this has converged.
constexpr double kAngleStepRad = 1e-10;
constexpr int kMaxPairs = 16;
constexpr int kMaxCrossings = 4;
// The axis-end test can add 4 x 4 = 16 candidates and the circle branch 4, so only the Newton
// search, with up to 64 solutions, can reach this limit; what comes after the twentieth is
// dropped.
constexpr int kMaxCandidates = 20;
constexpr int kMaxNewton = 100;
const double kTwoPi = 2.0 * std::acos(-1.0);

// Corrects by a single turn, so the argument must lie within one turn of [0, 2pi]: -0.5 becomes
// about 5.783. A value of exactly 2pi is left as it is.
double wrap(double a)
{
    if (a < 0.0)
        a += kTwoPi;
    if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

/// Frame of an ellipse and its inverse.
void ellipseFrame(const double* o, const double* n, double w, double* e, double* inv)
{
    double f[16];
    pm_frame__from_normal(n, o, f);
    pm_frame__rotate_about_z(w, f, e);
    pm_frame__inverse(e, o, inv);
}

// The fourth coordinate of 1 brings in the translation of m, so this is for points; a direction
// passed here would be shifted by the frame's origin.
void mapPoint(const double* local, const double* m, double* out)
{
    const double row[4] = {local[0], local[1], local[2], 1.0};
    double r[4];
    pm_matrix__multiply_n(row, m, 1, 4, 4, r);
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

double unitLength(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

/// 1 parallel, 2 opposite, 0 otherwise, for unit vectors scaled by R.
int axisRelation(const double* u1, const double* u2, double R)
{
    // The length of u2 - u1 is 0 for equal unit vectors and 2 for opposite ones. Multiplying by R
    // turns the deviation into a distance at the ellipse's rim, so a larger ellipse needs better
    // aligned axes to count as parallel.
    const double g = std::sqrt((u2[0] - u1[0]) * (u2[0] - u1[0]) + (u2[1] - u1[1]) * (u2[1] - u1[1]) +
                               (u2[2] - u1[2]) * (u2[2] - u1[2]));
    if (R * g < kPmPointTol)
        return 1;
    if (R * std::fabs(g - 2.0) < kPmPointTol)
        return 2;
    return 0;
}

// The deviation is measured as arc length, not as an angle: at radius 50 an angle 1e-8 past a
// quarter turn is 5e-7 off and becomes the exact quarter. An angle next to 2pi becomes 0, so one
// axis end does not appear under two values.
double snapAngle(double t, double radius)
{
    const double quarter = kTwoPi / 4.0;
    for (int k = 0; k < 4; ++k)
        if (radius * std::fabs(t - k * quarter) < kPmPointTol)
            t = k * quarter;
    if (radius * std::fabs(t - kTwoPi) < kPmPointTol)
        t = 0.0;
    return t;
}

} // namespace

int pm_vector2__direction_angle(const double* p, const double* q, double& angle)
{
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    if (std::hypot(dx, dy) < kPmPointTol) {
        angle = 0.0;
        return -10;
    }
    angle = std::atan2(dy, dx);
    if (angle < 0.0)
        angle += kTwoPi;
    return 0;
}

int pm_eval__angle_pair_system(const double* rows, const double& a1, const double& a2, double* v)
{
    // Row k is c0 cos a sin a + cos a (c1 cos b + c2 sin b + c3) + sin a (c4 cos b + c5 sin b +
    // c6), with a the row's own angle and b the other one. The derivative by the own angle comes
    // before the one by the other, which is why row 2 yields df2/da2 first; the Newton routine
    // reads v in this order.
    for (int k = 0; k < 2; ++k) {
        const double* c = rows + 7 * k;
        const double a = k == 0 ? a1 : a2, b = k == 0 ? a2 : a1;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        const double p = c[1] * cb + c[2] * sb + c[3], q = c[4] * cb + c[5] * sb + c[6];
        v[3 * k] = c[0] * ca * sa + ca * p + sa * q;
        v[3 * k + 1] = c[0] * std::cos(2.0 * a) - sa * p + ca * q;
        v[3 * k + 2] = ca * (c[2] * cb - c[1] * sb) + sa * (c[5] * cb - c[4] * sb);
    }
    return 0;
}

// Each start stores at most one solution, so a grid of n = 8 yields at most 64 and the limit of
// 100 can bind only from n = 11 on. solutions needs room for two doubles per stored entry. A start
// that does not converge within 51 steps leaves nothing.
int pm_solve__angle_pair_newton(const double* rows, const int& n, int& count, double* solutions)
{
    count = 0;
    if (n < 1)
        return 0;
    auto store = [&](double a1, double a2) {
        if (count >= kMaxNewton)
            return false;
        solutions[2 * count] = pm_angle__normalize(wrap(a1));
        solutions[2 * count + 1] = pm_angle__normalize(wrap(a2));
        ++count;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double a1 = i * kTwoPi / n, a2 = j * kTwoPi / n;
            for (int step = 0; step < 51; ++step) {
                a1 = wrap(a1);
                a2 = wrap(a2);
                double v[6];
                pm_eval__angle_pair_system(rows, a1, a2, v);
                const double f1 = v[0], f2 = v[3];
                if (std::fabs(f1) < kNumVanishing && std::fabs(f2) < kNumVanishing) {
                    if (!store(a1, a2))
                        return 0;
                    break;
                }
                const double j11 = v[1], j12 = v[2], j22 = v[4], j21 = v[5];
                const double det = j11 * j22 - j21 * j12;
                // A vanishing determinant gives no usable step, so this start is given up and the
                // grid's other starts go on. The same holds below for a step longer than a full
                // turn, which would only land in an arbitrary place.
                if (std::fabs(det) < kNumVanishing)
                    break;
                const double d1 = (-f1 * j22 + f2 * j12) / det;
                const double d2 = (-f2 * j11 + f1 * j21) / det;
                if (std::fabs(d1) > kTwoPi || std::fabs(d2) > kTwoPi)
                    break;
                a1 = pm_angle__normalize(a1 + d1);
                a2 = pm_angle__normalize(a2 + d2);
                if (std::fabs(d1) <= kAngleStepRad && std::fabs(d2) <= kAngleStepRad) {
                    if (!store(a1, a2))
                        return 0;
                    break;
                }
            }
        }
    }
    return 0;
}

int pm_rel__ellipse_ellipse(const double* o1, const double* radii1, const double* n1, const double& w1,
                            const double* o2, const double* radii2, const double* n2, const double& w2, int& pairCount,
                            int& crossCount, double* dist, double* p1, double* p2, double* x, double* a1, double* a2,
                            double* t1, double* t2)
{
    pairCount = 0;
    crossCount = 0;
    bool coincident = false;
    const double ra = radii1[0], rb = radii1[1], sa = radii2[0], sb = radii2[1];
    const double ln1 = unitLength(n1), ln2 = unitLength(n2);
    if (ln1 < kPmPointTol || ln2 < kPmPointTol || ra < kPmPointTol || rb < kPmPointTol || sa < kPmPointTol ||
        sb < kPmPointTol)
        return 0;
    double e1[16], inv1[16], e2[16], inv2[16], t12[16], t21[16];
    ellipseFrame(o1, n1, w1, e1, inv1);
    ellipseFrame(o2, n2, w2, e2, inv2);
    // The first operand is applied first: t12 takes coordinates of ellipse 1's frame to ellipse
    // 2's, and t21 goes the other way. Exchanging the operands would give a different map.
    pm_matrix__multiply_n(e1, inv2, 4, 4, 4, t12);
    pm_matrix__multiply_n(e2, inv1, 4, 4, 4, t21);
    const double R = std::max(ra, sa);
    const double u1[3] = {n1[0] / ln1, n1[1] / ln1, n1[2] / ln1};
    const double u2[3] = {n2[0] / ln2, n2[1] / ln2, n2[2] / ln2};
    const double x1[3] = {e1[0], e1[4], e1[8]}, x2[3] = {e2[0], e2[4], e2[8]};
    const int normals = axisRelation(u1, u2, R);
    const int axes = axisRelation(x1, x2, R);
    const bool congruent = std::fabs(ra - sa) < kPmPointTol && std::fabs(rb - sb) < kPmPointTol;
    const bool circles = std::fabs(ra - rb) < kPmPointTol && std::fabs(sa - sb) < kPmPointTol;
    double c[3];
    mapPoint(o2, inv1, c);

    double cand[kMaxCandidates][2];
    int candCount = 0;
    auto addCandidate = [&](double s, double t) {
        if (candCount >= kMaxCandidates)
            return false;
        cand[candCount][0] = s;
        cand[candCount][1] = t;
        ++candCount;
        return true;
    };
    auto pointOf = [](const double* e, double a, double b, double t, double* w) {
        const double local[3] = {a * std::cos(t), b * std::sin(t), 0.0};
        mapPoint(local, e, w);
    };
    bool evaluate = true;
    // Circles in parallel planes are solved in the plane of circle 1, where c[0], c[1] is the
    // offset of the centres and c[2] the height between the planes. Tilted circles take the
    // general branch.
    if (circles && normals != 0) {
        const double r1 = (ra + rb) / 2.0, r2 = (sa + sb) / 2.0;
        const double origin[2] = {0.0, 0.0};
        int m = 0;
        double pts[4] = {};
        pm_rel2__circle_circle(origin, r1, c, r2, m, pts);
        double pairs[4][2][3];
        int pairN = 0;
        if (m >= 1) {
            // Where the projected circles cross, both points share x and y and differ by the
            // height alone. The gap is therefore |c[2]|: the closing loop sees a crossing for
            // coplanar circles and a pair for separated planes.
            for (int j = 0; j < m && j < 2; ++j) {
                const double q1[3] = {pts[2 * j], pts[2 * j + 1], 0.0};
                const double q2[3] = {pts[2 * j], pts[2 * j + 1], c[2]};
                std::copy(q1, q1 + 3, pairs[pairN][0]);
                std::copy(q2, q2 + 3, pairs[pairN][1]);
                ++pairN;
            }
        } else {
            double e = 0.0;
            if (pm_vector2__direction_angle(origin, c, e) == 0) {
                double ep = e + kTwoPi / 2.0;
                if (ep > kTwoPi)
                    ep -= kTwoPi;
                // The stationary points lie on the line of centres, on either side of each circle.
                // With r1 = 5, r2 = 2 and centres 10 apart in one plane, the four combinations
                // give gaps 7, 3, 17 and 13.
                const double ang[4][2] = {{e, e}, {e, ep}, {ep, e}, {ep, ep}};
                for (const auto& g : ang) {
                    const double q1[3] = {r1 * std::cos(g[0]), r1 * std::sin(g[0]), 0.0};
                    const double q2[3] = {r2 * std::cos(g[1]) + c[0], r2 * std::sin(g[1]) + c[1], c[2]};
                    std::copy(q1, q1 + 3, pairs[pairN][0]);
                    std::copy(q2, q2 + 3, pairs[pairN][1]);
                    ++pairN;
                }
            } else {
                coincident = true;
                const double q1[3] = {r1, 0.0, 0.0}, q2[3] = {r2, 0.0, c[2]};
                std::copy(q1, q1 + 3, pairs[0][0]);
                std::copy(q2, q2 + 3, pairs[0][1]);
                pairN = 1;
            }
        }
        for (int k = 0; k < pairN && evaluate; ++k) {
            double s = 0.0, t = 0.0, in2[3];
            const double origin3[3] = {0.0, 0.0, 0.0};
            mapPoint(pairs[k][1], t12, in2); // circle 2's point in its own frame
            if (pm_vector2__direction_angle(origin3, pairs[k][0], s) != 0 ||
                pm_vector2__direction_angle(origin3, in2, t) != 0) {
                evaluate = false;
                candCount = 0;
                break;
            }
            addCandidate(s, t);
        }
    } else if (normals != 0 && congruent && axes != 0 && std::hypot(c[0], c[1]) <= kPmPointTol) {
        // Congruent ellipses on a common axis have no isolated nearest pair. The four combinations
        // of long-axis ends include a matching one whether the x axes point the same way or
        // opposite ways, so a stack with no height shows a crossing and a raised one does not;
        // that decides between -2 and -1 at the end.
        coincident = true;
        const double h = kTwoPi / 2.0;
        addCandidate(0.0, 0.0);
        addCandidate(0.0, h);
        addCandidate(h, 0.0);
        addCandidate(h, h);
    } else {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double w1p[3], w2p[3];
                pointOf(e1, ra, rb, i * kTwoPi / 4.0, w1p);
                pointOf(e2, sa, sb, j * kTwoPi / 4.0, w2p);
                const double g =
                    std::sqrt((w2p[0] - w1p[0]) * (w2p[0] - w1p[0]) + (w2p[1] - w1p[1]) * (w2p[1] - w1p[1]) +
                              (w2p[2] - w1p[2]) * (w2p[2] - w1p[2]));
                if (g < kCrossingMm)
                    addCandidate(i * kTwoPi / 4.0, j * kTwoPi / 4.0);
            }
        }
        // The Newton search runs only when no two axis ends met.
        if (candCount == 0) {
            double* q = a1; // scratch for the nine coefficients of ellipse 2 in ellipse 1
            // Point t of ellipse 2, in ellipse 1's frame, has x = q[0] cos t + q[1] sin t + q[2],
            // with y in q[3..5] and z in q[6..8]. The rows must be complete before results go into
            // a1, and a1 is overwritten even when the counts come back as -2.
            for (int col = 0; col < 3; ++col) {
                q[3 * col] = t21[4 * col] * sa;
                q[3 * col + 1] = t21[4 * col + 1] * sb;
                q[3 * col + 2] = t21[4 * col + 3];
            }
            // With E on ellipse 1 and F on ellipse 2, the first row is (E - F) . dE/ds and the
            // second (E - F) . dF/dt. Both vanish where the distance is stationary and also where
            // the curves cross, so one search finds both kinds.
            double rows[14] = {rb * rb - ra * ra,
                               -rb * q[3],
                               -rb * q[4],
                               -rb * q[5],
                               ra * q[0],
                               ra * q[1],
                               ra * q[2],
                               sa * sa - sb * sb,
                               ra * q[1],
                               rb * q[4],
                               -(q[1] * q[2] + q[4] * q[5] + q[7] * q[8]),
                               -ra * q[0],
                               -rb * q[3],
                               q[0] * q[2] + q[3] * q[5] + q[6] * q[8]};
            for (int k = 0; k < 2; ++k) {
                double* row = rows + 7 * k;
                double big = 0.0;
                for (int i = 0; i < 7; ++i)
                    big = std::max(big, std::fabs(row[i]));
                if (big < kNumVanishing) {
                    pairCount = crossCount = -2;
                    return 0;
                }
                // Dividing by the largest coefficient makes the solver's absolute thresholds mean
                // the same for small and large ellipses. Coefficients that are then only rounding
                // noise are cleared.
                for (int i = 0; i < 7; ++i) {
                    row[i] /= big;
                    if (std::fabs(row[i]) < kNumRelativeZero)
                        row[i] = 0.0;
                }
            }
            static double solutions[2 * kMaxNewton];
            int count = 0;
            pm_solve__angle_pair_newton(rows, 8, count, solutions);
            if (count < 1) {
                pairCount = crossCount = -2;
                return 0;
            }
            bool marked[kMaxNewton] = {};
            for (int i = 0; i < count; ++i) {
                solutions[2 * i] = snapAngle(solutions[2 * i], ra);
                solutions[2 * i + 1] = snapAngle(solutions[2 * i + 1], sa);
            }
            auto localPoints = [&](int i, double* pts) {
                pts[0] = ra * std::cos(solutions[2 * i]);
                pts[1] = rb * std::sin(solutions[2 * i]);
                pts[2] = sa * std::cos(solutions[2 * i + 1]);
                pts[3] = sb * std::sin(solutions[2 * i + 1]);
            };
            for (int i = 0; i < count; ++i) {
                if (marked[i])
                    continue;
                double pi[4];
                localPoints(i, pi);
                // Many starts reach the same solution. Comparing points instead of angles also
                // joins solutions on both sides of the 0 / 2pi seam; the first of each group is
                // kept.
                for (int j = i + 1; j < count; ++j) {
                    if (marked[j])
                        continue;
                    double pj[4];
                    localPoints(j, pj);
                    const double d1 = (pi[0] - pj[0]) * (pi[0] - pj[0]) + (pi[1] - pj[1]) * (pi[1] - pj[1]);
                    const double d2 = (pi[2] - pj[2]) * (pi[2] - pj[2]) + (pi[3] - pj[3]) * (pi[3] - pj[3]);
                    if (d1 < kNumVanishing && d2 < kNumVanishing)
                        marked[j] = true;
                }
                if (!addCandidate(solutions[2 * i], solutions[2 * i + 1]))
                    break;
            }
        }
    }
    const double origin[2] = {0.0, 0.0};
    for (int k = 0; k < candCount && evaluate; ++k) {
        const double s = cand[k][0], t = cand[k][1];
        const double q1[2] = {ra * std::cos(s), rb * std::sin(s)};
        const double q2[2] = {sa * std::cos(t), sb * std::sin(t)};
        double A = 0.0, B = 0.0;
        // s and t are parameters of the ellipse equation, while callers receive polar angles. For
        // radii 4 and 2, s = 45 degrees is the point (2.83, 1.41), whose polar angle is about 26.6
        // degrees.
        if (pm_vector2__direction_angle(origin, q1, A) != 0)
            break;
        if (pm_vector2__direction_angle(origin, q2, B) != 0)
            break;
        double W1[3], W2[3];
        pointOf(e1, ra, rb, s, W1);
        pointOf(e2, sa, sb, t, W2);
        const double g = std::sqrt((W2[0] - W1[0]) * (W2[0] - W1[0]) + (W2[1] - W1[1]) * (W2[1] - W1[1]) +
                                   (W2[2] - W1[2]) * (W2[2] - W1[2]));
        if (g >= kCrossingMm) {
            if (pairCount >= kMaxPairs)
                break;
            dist[pairCount] = g;
            std::copy(W1, W1 + 3, p1 + 3 * pairCount);
            std::copy(W2, W2 + 3, p2 + 3 * pairCount);
            a1[pairCount] = A;
            a2[pairCount] = B;
            ++pairCount;
        } else {
            if (crossCount >= kMaxCrossings)
                break;
            for (int i = 0; i < 3; ++i)
                x[3 * crossCount + i] = (W1[i] + W2[i]) / 2.0;
            t1[crossCount] = A;
            t2[crossCount] = B;
            ++crossCount;
        }
    }
    // The negative code replaces the counts only; the entries written by the loop stay in the
    // arrays, so for a stack dist[0] still holds a gap between the two curves.
    if (coincident) {
        const int code = crossCount == 0 ? -1 : -2;
        pairCount = crossCount = code;
    }
    if (crossCount > 0)
        pairCount = 0;
    return 0;
}
