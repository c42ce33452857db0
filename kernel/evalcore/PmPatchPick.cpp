// Projection of a point onto a patch and the patch pick.
#include "kernel/evalcore/PmPatchPick.h"

#include "kernel/evalcore/EvalCoreState.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmTolerance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Finds points on a patch in two ways: a least-squares Newton projection in space, and a search
// for the highest point over a target in x and y. The search resets a shared state, then
// recursively tests pieces, drops those that cannot improve the result and splits the others. The
// piece test and the Newton refinement work on a piece's own net, while its rectangle carries
// results back to the caller's parameters. Best point, abort flag, piece count and depth live in
// shared state, so one pick must finish before another starts.
double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// Nets are stored row by row with n points a row; i and j are not checked.
const double* at(const double* p, int n, int i, int j)
{
    return p + 3 * (i * n + j);
}

// Point and first derivatives at (u, w): out = S, S_w, S_u, S_uw.
bool firstDerivs(const double* p, int m, int n, double u, double w, double* s, double* su, double* sw)
{
    double table[12] = {};
    if (pm_bezier_patch__derivatives(p, m, n, u, w, table, 1, 1) != 0)
        return false;
    // The table holds the w orders side by side within each u order. With n = 1 there is no w
    // derivative, so S_u moves from slot 2 to slot 1, and ew accounts for that.
    const int ew = n > 1 ? 1 : 0;
    std::copy(table, table + 3, s);
    std::fill(su, su + 3, 0.0);
    std::fill(sw, sw + 3, 0.0);
    if (ew == 1)
        std::copy(table + 3, table + 6, sw);
    if (m > 1)
        std::copy(table + 3 * (ew + 1), table + 3 * (ew + 1) + 3, su);
    return true;
}

// The corner of the net nearest the target in x and y, with its end derivatives along u and w
// (x, y only) and its parameters.
struct Corner {
    int i = 0, j = 0;
    double su = 0.0, sw = 0.0;
    double du[2] = {}, dw[2] = {};
    const double* c = nullptr;

    // Needs m and n of at least 2, because the neighbour in each direction is read. c points into
    // the net, so the net must outlive the corner.
    Corner(const double* p, int m, int n, const double* target)
    {
        const int is[4] = {0, 0, m - 1, m - 1}, js[4] = {0, n - 1, 0, n - 1};
        double best = 0.0;
        for (int k = 0; k < 4; ++k) {
            const double* q = at(p, n, is[k], js[k]);
            const double dx = q[0] - target[0], dy = q[1] - target[1];
            const double d = dx * dx + dy * dy;
            // The strict comparison keeps the first corner when two are equally near.
            if (k == 0 || d < best) {
                best = d;
                i = is[k];
                j = js[k];
            }
        }
        c = at(p, n, i, j);
        su = i == 0 ? 0.0 : 1.0;
        sw = j == 0 ? 0.0 : 1.0;
        const double* nu = i == 0 ? at(p, n, 1, j) : at(p, n, m - 2, j);
        const double* nw = j == 0 ? at(p, n, i, 1) : at(p, n, i, n - 2);
        for (int k = 0; k < 2; ++k) {
            // Both ends are differenced towards growing parameters, so the derivative has the same
            // sense at u = 0 and u = 1. For order 4, a first leg of 0.2 in x gives du[0] = 3 * 0.2
            // = 0.6.
            du[k] = (m - 1) * (i == 0 ? nu[k] - c[k] : c[k] - nu[k]);
            dw[k] = (n - 1) * (j == 0 ? nw[k] - c[k] : c[k] - nw[k]);
        }
    }
};

// Records a Newton result that meets the bounds and beats the best so far.
bool recordPick(const double* uw, const double* point)
{
    PatchPickState& st = patchPickState();
    const Pm_project_a_point& r = st.record;
    // Both z limits are inclusive, and each counts only when its flag is set.
    if (r.use_lower_limit != 0 && point[2] < r.lower_limit)
        return false;
    if (r.use_upper_limit != 0 && point[2] > r.upper_limit)
        return false;
    // Only a strictly higher z replaces the stored pick, so among equal heights the first one
    // found stays.
    if (st.found == 1 && !(point[2] > st.bestPoint[2]))
        return false;
    st.found = 1;
    std::copy(uw, uw + 2, st.best);
    std::copy(point, point + 3, st.bestPoint);
    return true;
}

} // namespace

// Each step solves the 2 x 2 normal equations for the du and dw whose tangent move best matches S
// - Q, and subtracts them. The start is not clamped; only stepped parameters are. The returned
// point and distance belong to the last evaluation.
double pm_bezier_patch__project_point(const double* p, int m, int n, const double* start, const double* q, double tol,
                                      double* uw, double* point)
{
    double u = start[0], w = start[1];
    int cu = 0, cw = 0;
    double s[3] = {0, 0, 0}, su[3], sw[3];
    for (int it = 0; it < 10; ++it) {
        if (!firstDerivs(p, m, n, u, w, s, su, sw))
            break;
        const double d[3] = {s[0] - q[0], s[1] - q[1], s[2] - q[2]};
        // cu and cw count how often each parameter was pushed back to the border. Once both have
        // been clamped twice, the search is stuck in a corner of the patch.
        if (dot(d, d) < tol * tol || (cu > 1 && cw > 1))
            break;
        const double uu = dot(su, su), ww = dot(sw, sw);
        // A direction without a derivative makes the equations singular. A net with a single row
        // or column always ends here, because its derivative in that direction is set to zero.
        if (uu < kNumVanishing || ww < kNumVanishing)
            break;
        const double g = dot(su, sw);
        const double det = uu * ww - g * g;
        if (std::fabs(det) < kNumVanishing)
            break;
        const double a = dot(su, d), b = dot(sw, d);
        const double du = (a * ww - b * g) / det, dw = (b * uu - a * g) / det;
        // With one parameter held at its border, the search ends as soon as the other one hardly
        // moves.
        if ((cu > 1 && std::fabs(dw) < kPmStepTol) || (cw > 1 && std::fabs(du) < kPmStepTol))
            break;
        const double move[3] = {su[0] * du + sw[0] * dw, su[1] * du + sw[1] * dw, su[2] * du + sw[2] * dw};
        // This compares the squared length of the move in space, and the small step is not
        // applied.
        if (dot(move, move) < kNumVanishing)
            break;
        u -= du;
        w -= dw;
        if (u < 0.0 || u > 1.0) {
            u = std::clamp(u, 0.0, 1.0);
            ++cu;
        }
        if (w < 0.0 || w > 1.0) {
            w = std::clamp(w, 0.0, 1.0);
            ++cw;
        }
    }
    uw[0] = u;
    uw[1] = w;
    std::copy(s, s + 3, point);
    const double d[3] = {s[0] - q[0], s[1] - q[1], s[2] - q[2]};
    return std::sqrt(dot(d, d));
}

int pm_bezier_patch__refine_pick(const double* p, int m, int n, const double* rect, const double* start,
                                 const double* target, double tol, double* uw, double* point)
{
    const double wu = rect[2] - rect[0], ww = rect[3] - rect[1];
    double lu = wu != 0.0 ? (start[0] - rect[0]) / wu : 0.0;
    double lw = ww != 0.0 ? (start[1] - rect[1]) / ww : 0.0;
    int cu = 0, cw = 0;
    for (int it = 0; it < 10; ++it) {
        double s[3], su[3], sw[3];
        if (!firstDerivs(p, m, n, lu, lw, s, su, sw))
            return -1;
        const double dx = s[0] - target[0], dy = s[1] - target[1];
        // Each counter rises for a step too small to apply and for a clamp. Both above 1 means
        // that neither parameter makes progress, and the search fails.
        if (cu > 1 && cw > 1)
            return -1;
        if (dx * dx + dy * dy <= tol * tol) {
            uw[0] = rect[0] + wu * lu;
            uw[1] = rect[1] + ww * lw;
            // The pick reports the target's own x and y; only z is taken from the patch.
            point[0] = target[0];
            point[1] = target[1];
            point[2] = s[2];
            return 1;
        }
        // This is Cramer's rule for su * du + sw * dw = (dx, dy) in the x, y plane.
        const double det = su[0] * sw[1] - su[1] * sw[0];
        double du = 0.0, dw = 0.0;
        if (std::fabs(det) > kNumVanishing) {
            du = (dx * sw[1] - dy * sw[0]) / det;
            dw = (su[0] * dy - su[1] * dx) / det;
        } else {
            // The projected derivatives are parallel or one vanishes, so only the direction with
            // the longer derivative is stepped. Dividing by its larger component avoids a
            // near-zero divisor. If both are too short, there is no direction left to move in.
            const double su2 = su[0] * su[0] + su[1] * su[1];
            const double sw2 = sw[0] * sw[0] + sw[1] * sw[1];
            if (sw2 < su2 && su2 > kNumVanishing * kNumVanishing) {
                du = std::fabs(su[0]) > std::fabs(su[1]) ? dx / su[0] : dy / su[1];
            } else if (sw2 > kNumVanishing * kNumVanishing) {
                dw = std::fabs(sw[0]) > std::fabs(sw[1]) ? dx / sw[0] : dy / sw[1];
            } else {
                return -1;
            }
        }
        if (std::fabs(du) > kPmStepTol) {
            lu -= du;
        } else {
            ++cu;
        }
        if (std::fabs(dw) > kPmStepTol) {
            lw -= dw;
        } else {
            ++cw;
        }
        if (lu < 0.0 || lu > 1.0) {
            lu = std::clamp(lu, 0.0, 1.0);
            ++cu;
        }
        if (lw < 0.0 || lw > 1.0) {
            lw = std::clamp(lw, 0.0, 1.0);
            ++cw;
        }
    }
    return -1;
}

// Takes the most clockwise and most anticlockwise leg of each direction and crosses the u pair
// with the w pair. Every other leg is a non-negative mix of its two extremes, so four crosses
// without a change of sign rule one out for all leg pairs. A flat square net has u legs (1, 0) and
// w legs (0, 1); all four crosses are 1 and the result is -1.
int pm_bezier_patch__fold_test_xy(const double* net, int m, int n)
{
    struct Extremes {
        double minD[2] = {}, maxD[2] = {};
        bool any = false;
    };
    // Extreme legs by angle from the reference; false when a leg turns back.
    auto scan = [&](bool alongU, Extremes& e) {
        const double* p0 = at(net, n, 0, 0);
        const double* p1 = alongU ? at(net, n, 1, 0) : at(net, n, 0, 1);
        const double r[2] = {p1[0] - p0[0], p1[1] - p0[1]};
        const int mi = alongU ? m - 1 : m, nj = alongU ? n : n - 1;
        for (int i = 0; i < mi; ++i) {
            for (int j = 0; j < nj; ++j) {
                const double* a = at(net, n, i, j);
                const double* b = alongU ? at(net, n, i + 1, j) : at(net, n, i, j + 1);
                const double d[2] = {b[0] - a[0], b[1] - a[1]};
                const double dt = r[0] * d[0] + r[1] * d[1];
                const double cr = r[0] * d[1] - r[1] * d[0];
                // Beyond this test all legs lie within 90 degrees of the reference, which is what
                // lets a cross product order them by angle. The first leg tested is the reference
                // itself, so a net that passes also has rr above zero for the division in
                // direction().
                if (dt < kPmPointTol)
                    return false;
                if (!e.any) {
                    e.minD[0] = e.maxD[0] = dt;
                    e.minD[1] = e.maxD[1] = cr;
                    e.any = true;
                    continue;
                }
                if (e.minD[0] * cr - e.minD[1] * dt < 0.0) {
                    e.minD[0] = dt;
                    e.minD[1] = cr;
                }
                if (e.maxD[0] * cr - e.maxD[1] * dt > 0.0) {
                    e.maxD[0] = dt;
                    e.maxD[1] = cr;
                }
            }
        }
        return true;
    };
    if (m < 2 || n < 2)
        return 1;
    Extremes eu, ew;
    if (!scan(true, eu) || !scan(false, ew))
        return 1;
    // Legs as (dot, cross) against their reference: rebuild directions in the plane.
    auto direction = [&](bool alongU, const double* dc, double* out) {
        const double* p0 = at(net, n, 0, 0);
        const double* p1 = alongU ? at(net, n, 1, 0) : at(net, n, 0, 1);
        const double r[2] = {p1[0] - p0[0], p1[1] - p0[1]};
        const double rr = r[0] * r[0] + r[1] * r[1];
        out[0] = (dc[0] * r[0] - dc[1] * r[1]) / rr;
        out[1] = (dc[0] * r[1] + dc[1] * r[0]) / rr;
    };
    double u[2][2], w[2][2];
    direction(true, eu.minD, u[0]);
    direction(true, eu.maxD, u[1]);
    direction(false, ew.minD, w[0]);
    direction(false, ew.maxD, w[1]);
    int positive = 0;
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            // A cross product of exactly zero counts with the positive ones.
            if (u[a][0] * w[b][1] - u[a][1] * w[b][0] >= 0.0)
                ++positive;
        }
    }
    return positive == 0 || positive == 4 ? -1 : 1;
}

// Cheap rejections come first, then Newton attempts, and only then the choice of a split. They
// rely on a Bezier patch lying inside the convex hull of its net. Besides returning the split
// code, the test may store a better pick in the shared state, which sharpens the height rejection
// for later pieces.
int pm_bezier_patch__pick_piece_test(const double* net, int m, int n, const double* rect)
{
    PatchPickState& st = patchPickState();
    const Pm_project_a_point& r = st.record;
    const int depth = pm_bezier_patch__depth();
    // The aperture halves with each level: 0.01 becomes 0.00125 at depth 3.
    const double a = std::ldexp(r.aperture, -std::min(depth, 1000));
    const double* target = r.target;
    double box[6];
    pm_points__bounding_box_grid(net, m, n, box);
    if (target[0] < box[0] - a || target[0] > box[3] + a || target[1] < box[1] - a || target[1] > box[4] + a) {
        return 0;
    }
    // box[5] is the net's highest z, so a piece topped by the current best cannot improve it.
    if (st.found == 1 && st.bestPoint[2] > box[5])
        return 0;
    if (r.use_lower_limit != 0 && r.lower_limit > box[5])
        return 0;
    if (r.use_upper_limit != 0 && r.upper_limit < box[2])
        return 0;
    // Separating lines through the target.
    bool quadrant[4] = {false, false, false, false};
    for (int k = 0; k < m * n; ++k) {
        const double* q = net + 3 * k;
        quadrant[(q[0] - target[0] >= 0.0 ? 1 : 0) + (q[1] - target[1] >= 0.0 ? 2 : 0)] = true;
    }
    // With net points in all four quadrants around the target, no line through the target can have
    // them all strictly on one side, so the search for one is skipped.
    if (!(quadrant[0] && quadrant[1] && quadrant[2] && quadrant[3])) {
        const Corner c(net, m, n, target);
        const double* legs[2] = {c.du, c.dw};
        for (const double* leg : legs) {
            const double l2 = leg[0] * leg[0] + leg[1] * leg[1];
            if (l2 < kNumVanishing)
                continue;
            const double l = std::sqrt(l2);
            const double e[2] = {leg[0] / l, leg[1] / l};
            int side = 0;
            bool one = true;
            for (int k = 0; k < m * n && one; ++k) {
                const double* q = net + 3 * k;
                // s is the signed distance from the line through the target along the leg. The
                // piece goes when all its points lie on one side and farther than a; one point
                // within a, or on the other side, keeps it.
                const double s = e[0] * (q[1] - target[1]) - e[1] * (q[0] - target[0]);
                const int sd = s > a ? 1 : (s < -a ? -1 : 0);
                if (sd == 0 || (side != 0 && sd != side))
                    one = false;
                side = sd;
            }
            if (one)
                return 0;
        }
    }
    const double centre[2] = {(rect[0] + rect[2]) / 2.0, (rect[1] + rect[3]) / 2.0};
    double uw[2], point[3];
    if (r.refine_in_search != 0) {
        if (pm_bezier_patch__refine_pick(net, m, n, rect, centre, target, a, uw, point) == 1) {
            recordPick(uw, point);
            return 0;
        }
    }
    const int fold = pm_bezier_patch__fold_test_xy(net, m, n);
    // A piece that cannot fold meets the target's x and y at one place at most, so a converged
    // Newton result settles it whether or not it is recorded.
    if (fold == -1) {
        if (pm_bezier_patch__refine_pick(net, m, n, rect, centre, target, r.aperture, uw, point) == 1) {
            recordPick(uw, point);
            // A piece that may fold can hold several heights over the target. It is therefore
            // dropped only below level 10, and only if the result became the new best.
            return 0;
        }
    } else if (depth > 10 &&
               pm_bezier_patch__refine_pick(net, m, n, rect, centre, target, r.aperture, uw, point) == 1 &&
               recordPick(uw, point)) {
        return 0;
    }
    const double leaf = r.leaf_size;
    if (box[3] - box[0] > leaf || box[4] - box[1] > leaf) {
        auto legL1 = [&](int i, int j, bool alongU) {
            const double* p0 = at(net, n, i, j);
            const double* p1 = alongU ? at(net, n, i + 1, j) : at(net, n, i, j + 1);
            return std::fabs(p1[0] - p0[0]) + std::fabs(p1[1] - p0[1]);
        };
        const int mi = std::min((m - 1) / 2, m - 2), mj = std::min((n - 1) / 2, n - 2);
        // The middle leg times the degree estimates the piece's extent in each direction.
        double lu = (m - 1) * legL1(mi, (n - 1) / 2, true);
        double lw = (n - 1) * legL1((m - 1) / 2, mj, false);
        // A vanishing middle leg says little about the whole piece, so the average polygon length
        // of the columns replaces it.
        if (lu < kPmPointTol) {
            double sum = 0.0;
            for (int i = 0; i + 1 < m; ++i) {
                for (int j = 0; j < n; ++j)
                    sum += legL1(i, j, true);
            }
            lu = sum / n;
        }
        if (lw < kPmPointTol) {
            double sum = 0.0;
            for (int i = 0; i < m; ++i) {
                for (int j = 0; j + 1 < n; ++j)
                    sum += legL1(i, j, false);
            }
            lw = sum / m;
        }
        // A piece more than twice as long one way is split only that way, which brings pieces
        // closer to square.
        if (lu > 2.0 * lw)
            return 1;
        if (lw > 2.0 * lu)
            return 2;
        const int f = (lu > leaf ? 1 : 0) + (lw > leaf ? 2 : 0);
        // The box is still larger than a leaf even if neither estimate is, so the piece is split
        // both ways rather than dropped.
        return f == 0 ? 3 : f;
    }
    // At leaf size the piece stands for its centre parameters and the upper corner of its box, if
    // that is higher than the best. Without refine_in_search, pm_bezier_patch__pick then refines
    // from these parameters.
    if (st.found != 1 || box[5] > st.bestPoint[2]) {
        st.found = 1;
        st.best[0] = centre[0];
        st.best[1] = centre[1];
        st.bestPoint[0] = box[3];
        st.bestPoint[1] = box[4];
        st.bestPoint[2] = box[5];
    }
    return 0;
}

void pm_bezier_patch__subdivide_guided(PmPatchRangedTest test, const double* p, int m, int n, const double* rect)
{
    PatchPickState& st = patchPickState();
    // Once set, the abort flag ends all open branches, while a pick already stored stays.
    if (st.abort != 0)
        return;
    const int f = test(p, m, n, rect);
    if (f == 0)
        return;
    int& depth = pm_bezier_patch__depth();
    // Only pieces that the test wants split are counted. The return comes before ++depth, so the
    // level stays balanced.
    if (depth > kPickMaxDepth || ++st.calls > kPickMaxPieces) {
        st.abort = 1;
        return;
    }
    ++depth;
    const Corner c(p, m, n, st.record.target);
    double tu = 0.5, tw = 0.5;
    const double det = c.du[0] * c.dw[1] - c.du[1] * c.dw[0];
    if (std::fabs(det) > kNumVanishing) {
        const double dx = st.record.target[0] - c.c[0], dy = st.record.target[1] - c.c[1];
        // A linear step from the nearest corner predicts where the target lies. From u = 1 an
        // offset of -0.3 splits at 0.7, and a prediction of 0.03 is raised to 0.1. The clamp makes
        // both parts smaller than the whole by at least a tenth. Without a usable determinant the
        // split stays at the middle.
        tu = std::clamp(c.su + (dx * c.dw[1] - dy * c.dw[0]) / det, 0.1, 0.9);
        tw = std::clamp(c.sw + (c.du[0] * dy - c.du[1] * dx) / det, 0.1, 0.9);
    }
    const size_t size = static_cast<size_t>(3) * m * n;
    std::vector<double> nets(4 * size);
    double rects[4][4];
    // Splits net at t (in u or w) into the two slots, higher first; recurses unless deeper
    // splits follow.
    auto split = [&](const double* net, const double* r, bool inU, double t, double* lowNet, double* highNet,
                     double* lowRect, double* highRect) {
        if (inU) {
            pm_bezier_patch__split_u(net, m, n, t, lowNet, highNet);
            pm_param_rect__split_u(r, t, lowRect, highRect);
        } else {
            pm_bezier_patch__split_w(net, m, n, t, lowNet, highNet);
            pm_param_rect__split_w(r, t, lowRect, highRect);
        }
        // Compares the z of each part's first net point. Visiting the higher part first tends to
        // raise the best z early, so more of the later pieces are rejected.
        return highNet[2] > lowNet[2]; // true: the high part first
    };
    double* n0 = nets.data();
    double* n1 = n0 + size;
    double* n2 = n1 + size;
    double* n3 = n2 + size;
    auto visitPair = [&](bool highFirst, const double* lowNet, const double* lowRect, const double* highNet,
                         const double* highRect) {
        pm_bezier_patch__subdivide_guided(test, highFirst ? highNet : lowNet, m, n, highFirst ? highRect : lowRect);
        pm_bezier_patch__subdivide_guided(test, highFirst ? lowNet : highNet, m, n, highFirst ? lowRect : highRect);
    };
    if ((f & 1) != 0) {
        const bool highFirst = split(p, rect, true, tu, n0, n1, rects[0], rects[1]);
        if ((f & 2) != 0) {
            for (int h = 0; h < 2; ++h) {
                const int half = highFirst ? 1 - h : h;
                const double* part = half == 0 ? n0 : n1;
                // n2 and n3 are reused for the second half, which works because both quarters of
                // the first half have been fully searched by then.
                const bool hw = split(part, rects[half], false, tw, n2, n3, rects[2], rects[3]);
                visitPair(hw, n2, rects[2], n3, rects[3]);
            }
        } else {
            visitPair(highFirst, n0, rects[0], n1, rects[1]);
        }
    } else if ((f & 2) != 0) {
        const bool highFirst = split(p, rect, false, tw, n0, n1, rects[0], rects[1]);
        visitPair(highFirst, n0, rects[0], n1, rects[1]);
    }
    --depth;
}

int pm_bezier_patch__pick(const double* p, int m, int n, const double* rect, const Pm_project_a_point& pick, double* uw,
                          double* point)
{
    if (m < 2 || n < 2 || m > kPatchMaxOrder || n > kPatchMaxOrder)
        return -1;
    // Everything a previous pick left in the shared state must be reset before the first piece is
    // tested.
    PatchPickState& st = patchPickState();
    st.abort = 0;
    st.calls = 0;
    st.found = -1;
    st.record = pick;
    pm_bezier_patch__depth() = 0;
    pm_bezier_patch__subdivide_guided(pm_bezier_patch__pick_piece_test, p, m, n, rect);
    if (pick.refine_in_search == 0 && st.found == 1) {
        double ruw[2], rp[3];
        const int r = pm_bezier_patch__refine_pick(p, m, n, rect, st.best, pick.target, pick.aperture, ruw, rp);
        // The leaf found in the search is only a starting point. The pick counts as found again
        // only if Newton on the whole patch reaches the target and the refined z meets the limits.
        st.found = -1;
        if (r == 1 && (pick.use_lower_limit == 0 || pick.lower_limit <= rp[2]) &&
            (pick.use_upper_limit == 0 || rp[2] <= pick.upper_limit)) {
            st.found = 1;
            std::copy(ruw, ruw + 2, st.best);
            std::copy(rp, rp + 3, st.bestPoint);
        }
        if (st.found == -1) {
            pm_bezier_patch__depth() = 0;
            // The second pass starts without a best point, so the failed candidate cannot prune
            // anything. Its leaves are as large as the aperture.
            st.record.leaf_size = pick.aperture;
            pm_bezier_patch__subdivide_ranged(pm_bezier_patch__pick_piece_test, p, m, n, rect);
        }
    }
    if (st.found != 1)
        return -1;
    std::copy(st.best, st.best + 2, uw);
    std::copy(st.bestPoint, st.bestPoint + 3, point);
    return 1;
}
