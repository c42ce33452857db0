// Rational segment queries and the crossings and overlap of two rational segments.
#include "kernel/evalcore/PmRCurveQuery.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmCurveMerge.h"
#include "kernel/evalcore/PmCurveSubdivide.h"
#include "kernel/evalcore/PmIntersect.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmNewton.h"
#include "kernel/evalcore/PmRBezier.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Curve parameter: tangent points from one point whose parameters agree this closely are one.
constexpr double kSameTangentPoint = 1e-8;
// Capacity of the crossing table. The local buffers in pm_rbezier__intersect_curves (30
// parameters, 90 coordinates) and the buffers of any caller of pm_rbezier__intersect_curve must
// hold this many results, so they change together.
constexpr int kTable = 30;
// Sizes the stack buffers below; the entry points check the point count against it before filling
// them.
constexpr int kMaxPoints = kRBezierMaxOrder;

// Euclidean point and first derivative (6 doubles) of a homogeneous segment.
int evaluateRational(const double* h, int n, double t, double* out, int order)
{
    return pm_rbezier__derivatives(h, n, t, out, order);
}

// ---- pick ----

struct PickState {
    // Private copy of the caller's record, because the pick zeroes the target and may change
    // leaf_size between its two passes.
    Pm_project_a_point pick;
    int found = -1;
    double t = 0.0;
    double point[3] = {0, 0, 0};
};
// The subdivision callback has no user argument, so the test and the entry point share this single
// static instance. The entry point resets it on each call, and two picks must not overlap. The
// fence, point and crossing states below follow the same pattern.
PickState& pickState()
{
    static PickState s;
    return s;
}

// Both limits are inclusive. The negated comparisons also reject a z that is not a number whenever
// a limit is in use.
bool withinLimits(const Pm_project_a_point& r, double z)
{
    if (r.use_lower_limit != 0 && !(r.lower_limit <= z))
        return false;
    if (r.use_upper_limit != 0 && !(z <= r.upper_limit))
        return false;
    return true;
}

// Works in view coordinates, where the pick ray is the z axis and a larger z wins. A piece is
// dropped if it cannot beat the current hit, and otherwise refined, split or accepted as a leaf.
int workcPieceTest(const double* h, int n, const double* iv)
{
    PickState& s = pickState();
    double box[6];
    if (pm_rbezier__bounding_box(h, n, box) != 0)
        return 0;
    const double a = s.pick.aperture;
    // Drops the piece when its box, widened by the aperture, misses the origin in x or y. With an
    // aperture of 0.5, a box starting at x = 0.6 fails because 0.6 - 0.5 > 0.
    if (box[0] - a > 0.0 || box[1] - a > 0.0 || box[3] + a < 0.0 || box[4] + a < 0.0)
        return 0;
    // The box top bounds the z this piece can offer, so pieces wholly below the current hit need
    // no further halving.
    if (s.found == 1 && s.point[2] > box[5])
        return 0;
    if (s.pick.use_lower_limit != 0 && s.pick.lower_limit > box[5])
        return 0;
    if (s.pick.use_upper_limit != 0 && s.pick.upper_limit < box[2])
        return 0;
    if (s.pick.refine_in_search != 0) {
        double t = 0.0, p[3];
        const double target[2] = {0.0, 0.0};
        const double whole[2] = {iv[0], iv[1]};
        // h is the piece itself, so its own interval is passed as the range and the middle becomes
        // local parameter 0.5. A converged refinement ends the branch whether or not its point
        // replaces the current hit; a failed one falls through to the size test.
        if (pm_rbezier__refine_at_workc(h, n, whole, (iv[0] + iv[1]) / 2.0, target, a, &t, p) == 1) {
            if (withinLimits(s.pick, p[2]) && (s.found != 1 || p[2] > s.point[2])) {
                s.found = 1;
                s.t = t;
                std::copy(p, p + 3, s.point);
            }
            return 0;
        }
    }
    // Both the width and the height must be within leaf_size before the piece counts as a hit; its
    // extent in z plays no part.
    if (s.pick.leaf_size < box[3] - box[0] || s.pick.leaf_size < box[4] - box[1])
        return 1;
    if (s.found == 1 && box[5] <= s.point[2])
        return 0;
    s.found = 1;
    // A leaf hit is approximate: the middle of the interval stands for the parameter and the upper
    // corner of the box for the point. pm_rbezier__project_point_at_workc normally refines it
    // afterwards.
    s.t = (iv[0] + iv[1]) / 2.0;
    s.point[0] = box[3];
    s.point[1] = box[4];
    s.point[2] = box[5];
    return 0;
}

// ---- fence ----

struct FenceState {
    double rect[4] = {0, 0, 0, 0};
    double tol = 0.0;
    int seen = 0;
    // Meaningful once seen is set: 1 for inside, -1 for outside, 0 for a border crossing.
    int verdict = 0;
};
FenceState& fenceState()
{
    static FenceState s;
    return s;
}

// Merges the verdict of one piece into the total. The first piece sets it and any disagreement
// turns it to 0, which is final, since neither 1 nor -1 equals 0 later. Pieces judged 1, 1, -1
// therefore give 0.
void classify(FenceState& s, int kind)
{
    if (s.seen == 0) {
        s.seen = 1;
        s.verdict = kind;
    } else if (s.verdict != kind) {
        s.verdict = 0;
    }
}

int fencePieceTest(const double* piece, int n, int /*depth*/)
{
    FenceState& s = fenceState();
    std::vector<double> p;
    try {
        p.resize(2 * static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return -10;
    }
    if (pm_rbezier__to_euclidean(piece, n, 3, p.data()) != 0)
        return 0;
    // A crossing cannot be undone, so once one is known every remaining piece ends at once.
    if (s.seen != 0 && s.verdict == 0)
        return 0;
    auto inside = [&](int i) {
        return s.rect[0] <= p[2 * i] && p[2 * i] <= s.rect[2] && s.rect[1] <= p[2 * i + 1] && p[2 * i + 1] <= s.rect[3];
    };
    // The end control points lie on the curve, so one inside and one outside prove a crossing
    // without further halving.
    if (inside(0) != inside(n - 1)) {
        s.seen = 1;
        s.verdict = 0;
        return 0;
    }
    // With weights of one sign the curve stays in the hull of its control points, and the
    // rectangle is convex, so control points that are all inside put the whole piece inside.
    bool all = true;
    for (int i = 0; i < n; ++i)
        all = all && inside(i);
    if (all) {
        classify(s, 1);
        return 0;
    }
    double box[4];
    pm_points2d__bounding_box(p.data(), n, box);
    // The comparisons are strict: a box that merely touches the border is not outside and goes on
    // to the size test.
    if (box[0] > s.rect[2] || box[1] > s.rect[3] || box[2] < s.rect[0] || box[3] < s.rect[1]) {
        classify(s, -1);
        return 0;
    }
    // A piece this small that is neither clearly inside nor clearly outside counts as touching the
    // border. This also ends the halving around a tangent contact.
    if (box[2] - box[0] <= s.tol && box[3] - box[1] <= s.tol) {
        s.seen = 1;
        s.verdict = 0;
        return 0;
    }
    return 1;
}

// ---- point search ----

struct PointState {
    double q[3] = {0, 0, 0};
    double tol = 0.0;
    int found = -1;
    double t = 0.0;
    double foot[3] = {0, 0, 0};
};
PointState& pointState()
{
    static PointState s;
    return s;
}

// Narrows the curve to pieces whose boxes come within tol of the point, then projects the point
// onto each. A hit ends only its own branch, so if several pieces succeed the last one found is
// kept.
int pointPieceTest(const double* h, int n, const double* iv)
{
    PointState& s = pointState();
    double box[6];
    if (pm_rbezier__bounding_box(h, n, box) != 0)
        return 0;
    for (int k = 0; k < 3; ++k) {
        if (s.q[k] < box[k] - s.tol || s.q[k] > box[3 + k] + s.tol)
            return 0;
    }
    // Newton starts only on pieces at most 0.1 wide. From the range 0..1 that takes four halvings
    // (0.5, 0.25, 0.125, 0.0625), which gives it a start near the foot.
    if (iv[1] - iv[0] > 0.1)
        return 1;
    double u = 0.0, foot[3], dist = 0.0;
    if (pm_curve__project_point_newton(evaluateRational, h, n, 0.5, s.q, s.tol, &u, foot, &dist) == 1) {
        s.found = 1;
        std::copy(foot, foot + 3, s.foot);
        // u is local to the piece and is mapped to the whole curve: u = 0.5 on the piece
        // 0.25..0.3125 gives t = 0.28125.
        s.t = iv[0] + (iv[1] - iv[0]) * u;
        return 0;
    }
    // If the projection fails, halving goes on until the interval reaches the parameter tolerance;
    // this bounds the recursion.
    return iv[1] - iv[0] <= kPmParamTol ? 0 : 1;
}

// ---- crossings ----

struct CrossingState {
    PmRCurveRecord a, b;
    double tol = 0.0, split = 0.0;
    int limitA = 0, limitB = 0, depth = 0;
    int count = 0;
    bool full = false;
    // Parallel arrays, one row per crossing: the midpoint that identifies it, the point on each
    // curve and the two parameters.
    double point[kTable][3], pointA[kTable][3], pointB[kTable][3], tA[kTable], tB[kTable];
};
CrossingState& crossingState()
{
    static CrossingState s;
    return s;
}

// Refines the crossing of the pieces with parameter ranges ia and ib from their middles.
void refine(const double* ia, const double* ib)
{
    CrossingState& st = crossingState();
    const double whole[2] = {0.0, 1.0};
    const double start[2] = {(ia[0] + ia[1]) / 2.0, (ib[0] + ib[1]) / 2.0};
    double pa[3], pb[3], params[2], d = 0.0;
    // Newton runs on the complete curves, not the pieces, so the results are parameters of the
    // originals. The pieces only supply the start, which requires their intervals to be subranges
    // of 0..1.
    int status = pm_newton__curve_curve(1, st.a.points, st.a.count, whole, st.b.points, st.b.count, whole, start, pa,
                                        pb, params, &d);
    if (status != 0) {
        // The closest-approach Newton stops at saddles of the distance too, which lie between
        // two crossings where the curves meet at a shallow angle, or beside a crossing within
        // tol: the crossing refiner, which only goes downhill, takes the pieces' crossing.
        double qa[3], qb[3], q[2], e = 0.0;
        // The second refiner gets the piece ranges. Its result is taken outright when Newton gave
        // -1, and otherwise only when its gap is smaller.
        if (pm_newton__curve_curve_crossing(1, st.a.points, st.a.count, ia, st.b.points, st.b.count, ib, start, qa, qb,
                                            q, &e) >= 0 &&
            (status == -1 || e < d)) {
            pm_vector__copy(qa, pa);
            pm_vector__copy(qb, pb);
            params[0] = q[0];
            params[1] = q[1];
            d = e;
            status = 0;
        }
    }
    if (status == -1)
        return;
    // The gap between the two curve points must be within tol; the negated form also drops a gap
    // that is not a number.
    if (!(st.tol >= d))
        return;
    double mid[3];
    pm_vector__midpoint(pa, pb, mid);
    int at = -1;
    // Neighbouring pieces often reach the same crossing. A midpoint within tol of a stored one is
    // a repeat and replaces it only if its two curve points lie closer together.
    if (pm_vector__find_within(mid, &st.point[0][0], st.count, st.tol, &at) == 1) {
        if (!(pm_vector__distance(st.pointA[at], st.pointB[at]) > d))
            return;
    } else {
        // When the table is full the last slot is reused, which keeps the write in bounds, and
        // count stays at kTable so that the caller can report the overflow.
        at = std::min(st.count, kTable - 1);
        st.count = std::min(st.count + 1, kTable);
        if (st.count == kTable)
            st.full = true;
    }
    pm_vector__copy(mid, st.point[at]);
    pm_vector__copy(pa, st.pointA[at]);
    pm_vector__copy(pb, st.pointB[at]);
    st.tA[at] = params[0];
    st.tB[at] = params[1];
}

// Handles one pair of pieces: drops it, refines a crossing from it, or halves one or both and
// recurses on each combination. The depth counter lives in the shared state, so the increment must
// be matched on every way out; there is no early return for that reason.
void recurse(const PmRCurveRecord& a, const PmRCurveRecord& b)
{
    CrossingState& st = crossingState();
    ++st.depth;
    double ea[3 * kMaxPoints], eb[3 * kMaxPoints];
    int code = 0;
    if (pm_rbezier__to_euclidean(a.points, a.count, 4, ea) == 0 &&
        pm_rbezier__to_euclidean(b.points, b.count, 4, eb) == 0) {
        double boxA[6], boxB[6];
        pm_points__bounding_box(ea, a.count, boxA);
        pm_points__bounding_box(eb, b.count, boxB);
        if (pm_bezier__box_chord_test(boxA, ea, a.count, st.split, boxB, st.depth, st.limitA) != -1 &&
            pm_bezier__box_chord_test(boxB, eb, b.count, st.split, boxA, st.depth, st.limitB) != -1) {
            code = pm_bezier__curve_split_flags(ea, a.count, eb, b.count, st.split, boxA, boxB);
            // At the depth limit the pair is refined as it stands instead of being split further,
            // which bounds the recursion.
            if (st.depth >= kIntersectMaxDepth)
                code = 0;
            if (code == 0) {
                refine(a.interval, b.interval);
            }
        }
    }
    if (code != 0) {
        // The halves and their intervals live in this frame, and the nested calls hold pointers to
        // them only while it is active.
        double ha[2][4 * kMaxPoints], hb[2][4 * kMaxPoints];
        double ia[2][2], ib[2][2];
        int na = 1, nb = 1;
        const double* pa[2] = {a.points, nullptr};
        const double* pb[2] = {b.points, nullptr};
        const double* iva[2] = {a.interval, nullptr};
        const double* ivb[2] = {b.interval, nullptr};
        // Bit 0 of the code halves the first curve, and a value of 4 or more halves the second.
        // Code 1 gives two pairs, code 4 also two and code 5 four; an unsplit curve is passed on
        // unchanged.
        if ((code & 1) != 0 && pm_rbezier__halve(a.points, a.count, ha[0], ha[1]) == 0) {
            const double m = (a.interval[0] + a.interval[1]) / 2.0;
            ia[0][0] = a.interval[0], ia[0][1] = m, ia[1][0] = m, ia[1][1] = a.interval[1];
            pa[0] = ha[0], pa[1] = ha[1], iva[0] = ia[0], iva[1] = ia[1];
            na = 2;
        }
        if (code / 4 != 0 && pm_rbezier__halve(b.points, b.count, hb[0], hb[1]) == 0) {
            const double m = (b.interval[0] + b.interval[1]) / 2.0;
            ib[0][0] = b.interval[0], ib[0][1] = m, ib[1][0] = m, ib[1][1] = b.interval[1];
            pb[0] = hb[0], pb[1] = hb[1], ivb[0] = ib[0], ivb[1] = ib[1];
            nb = 2;
        }
        for (int i = 0; i < na; ++i) {
            for (int j = 0; j < nb; ++j) {
                recurse({pa[i], a.count, iva[i]}, {pb[j], b.count, ivb[j]});
            }
        }
    }
    --st.depth;
}

// Callbacks of the overlap checks.
int overlapPoint(const double* h, int n, double t, double* out)
{
    double hp[4];
    if (pm_rbezier__homogeneous_point(h, n, t, hp) != 0 || hp[3] == 0.0)
        return -1;
    for (int k = 0; k < 3; ++k)
        out[k] = hp[k] / hp[3];
    return 0;
}

int overlapOnCurve(const double* h, int n, const double* q, double tol, double* t, double* foot)
{
    return pm_rbezier__find_point_on_curve(h, n, q, tol, t, foot);
}

} // namespace

// m takes the curve into view coordinates and v takes the found point back. Returns 1 with t in
// the given interval, or -1 with t and point unwritten.
int pm_rbezier__project_point_at_workc(const double* h, int n, const double* interval, const Pm_project_a_point* pick,
                                       double* t, double* point, const double* m, const double* v)
{
    if (n < 1 || n > kMaxPoints)
        return -1;
    PickState& s = pickState();
    s.found = -1;
    double mapped[4 * kMaxPoints];
    pm_rbezier__transform(h, n, m, mapped);
    s.pick = *pick;
    s.pick.target[0] = s.pick.target[1] = 0.0;
    pm_rbezier__subdivide(workcPieceTest, mapped, n, interval);
    // Without refinement during the search, the first pass yields only a rough leaf, so it is
    // polished here on the whole curve, starting from the leaf's parameter.
    if (s.pick.refine_in_search == 0 && s.found == 1) {
        double rt = 0.0, rp[3];
        const double target[2] = {0.0, 0.0};
        const int r = pm_rbezier__refine_at_workc(mapped, n, interval, s.t, target, s.pick.aperture, &rt, rp);
        s.found = -1;
        if (r == 1 && withinLimits(s.pick, rp[2])) {
            s.found = 1;
            s.t = rt;
            std::copy(rp, rp + 3, s.point);
        }
        // The refinement failed or left the depth limits. A second search with the aperture as
        // leaf size takes its place, and its leaf is returned unrefined. found is already -1 here,
        // so the rejected hit cannot prune this search.
        if (s.found == -1) {
            s.pick.leaf_size = s.pick.aperture;
            pm_rbezier__subdivide(workcPieceTest, mapped, n, interval);
        }
    }
    if (s.found != 1)
        return -1;
    *t = s.t;
    pm_matrix__transform_point(s.point, v, point);
    return 1;
}

// Moves along the curve until its x, y come within aperture of the target, ignoring z. It stops at
// the first point that is close enough, not the closest, and reports the target's x, y with the
// curve's z. t is written only on success.
int pm_rbezier__refine_at_workc(const double* h, int n, const double* interval, double start, const double* target,
                                double aperture, double* t, double* point)
{
    const double t0 = interval[0], t1 = interval[1];
    // The iteration runs on the local parameter 0..1; an interval of zero width starts at 0 rather
    // than dividing by zero.
    double u = t1 != t0 ? (start - t0) / (t1 - t0) : 0.0;
    int stall = 0;
    for (int step = 0; step < 10; ++step) {
        double d[6];
        if (pm_rbezier__derivatives(h, n, u, d, 1) != 0)
            return -1;
        const double ex = d[0] - target[0], ey = d[1] - target[1];
        // A negligible step or a clamp at an end counts as a stall. One is tolerated, the second
        // ends the search with -1.
        if (stall > 1)
            return -1;
        if (aperture * aperture >= ex * ex + ey * ey) {
            *t = t0 + (t1 - t0) * u;
            point[0] = target[0];
            point[1] = target[1];
            point[2] = d[2];
            return 1;
        }
        const double hh = d[3] * d[3] + d[4] * d[4];
        // The tangent runs along the viewing direction here, so its projection is too short to
        // divide by.
        if (hh <= kNumVanishing)
            return -1;
        // Projects the x, y error onto the projected tangent: error (3, 0) with tangent (6, 0)
        // gives 18 / 36, a move of 0.5.
        const double move = (ex * d[3] + ey * d[4]) / hh;
        if (std::fabs(move) <= kPmStepTol) {
            ++stall;
        } else {
            u -= move;
        }
        if (u < 0.0) {
            u = 0.0;
            ++stall;
        } else if (u > 1.0) {
            u = 1.0;
            ++stall;
        }
    }
    return -1;
}

int pm_rbezier__fence_check(const double* h, int n, const double* rect, double tol)
{
    FenceState& s = fenceState();
    std::copy(rect, rect + 4, s.rect);
    s.tol = tol;
    s.seen = 0;
    s.verdict = 0;
    // (X w, Y w, w) taken as a 3-D point halves the rational curve exactly.
    pm_bezier__subdivide(fencePieceTest, h, n);
    // Also 0 when no piece could be classified, for example because of a zero weight.
    return s.verdict;
}

// An order outside 1..16 stops the subdivision before any test, so found stays -1 and the answer
// is -1, with t and foot unwritten.
int pm_rbezier__find_point_on_curve(const double* h, int n, const double* q, double tol, double* t, double* foot)
{
    PointState& s = pointState();
    std::copy(q, q + 3, s.q);
    s.tol = tol;
    s.found = -1;
    const double whole[2] = {0.0, 1.0};
    pm_rbezier__subdivide(pointPieceTest, h, n, whole);
    if (s.found != 1)
        return -1;
    *t = s.t;
    std::copy(s.foot, s.foot + 3, foot);
    return 1;
}

// Seeks the parameter where the tangent line passes through p, by Newton steps on the squared
// length of f = C' x (C - p), scaled. Returns 0 for a tangent point, 3 if it settled elsewhere, -1
// if evaluation fails or the slope vanishes, -2 for oscillation and -3 for too many steps.
int pm_rbezier__refine_tangent_from_point(const double* h, int n, const double* p, double t, const double* scales,
                                          double* point, double* tangent, double* tOut, double* sine)
{
    double prevT = t, prevStep = 0.0;
    int flips = 0;
    for (int count = 0;; ++count) {
        double c[9];
        if (pm_rbezier__derivatives(h, n, t, c, 2) != 0)
            return -1;
        double v[3], d[3], f[3], a[3], b[3], c1s[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = (c[k] - p[k]) / scales[1];
            d[k] = c[3 + k] / scales[0];
            c1s[k] = c[3 + k] / scales[1];
        }
        pm_vector__cross_product(d, v, f);
        pm_vector__cross_product(d, c1s, a);
        pm_vector__cross_product(c + 6, v, b);
        // b is the derivative of f by the product rule, C' x C' plus C'' x (C - p), each with its
        // scales.
        for (int k = 0; k < 3; ++k)
            b[k] = a[k] + b[k] / scales[0];
        const double g1 = 2.0 * pm_vector__dot_product(f, b);
        if (std::fabs(g1) < kNumVanishing)
            return -1;
        // The squared function has a double root, so near a tangent point each step covers about
        // half the remaining distance: an error of 0.08 becomes about 0.04.
        const double step = pm_vector__dot_product(f, f) / g1;
        t = std::clamp(t - step, 0.0, 1.0);
        // Comparing the clamped parameters also stops the iteration when it is pushed against an
        // end, where the step itself may stay large.
        if (std::fabs(step) <= kPmStepTol || std::fabs(prevT - t) <= kPmStepTol)
            break;
        if (step * prevStep < 0.0 && ++flips > 10)
            return -2;
        prevStep = step;
        prevT = t;
        if (count > 50)
            return -3;
    }
    double c[6];
    if (pm_rbezier__derivatives(h, n, t, c, 1) != 0)
        return -1;
    std::copy(c, c + 3, point);
    pm_vector__unit_of(c + 3, tangent);
    double toP[3], cr[3];
    pm_vector__unit_direction(c, p, toP);
    pm_vector__cross_product(tangent, toP, cr);
    *tOut = t;
    *sine = pm_vector__length(cr);
    // The sine of the angle between the tangent and the direction to p tells a true tangent point
    // from a stop at an end of the curve.
    return *sine > kPmParallelTol ? 3 : 0;
}

int pm_rbezier__tangents_from_point(const double* h, int n, const double* p, const double* scales, int* count,
                                    double* points, double* tangents, double* ts, double* sines)
{
    *count = 0;
    // Eight evenly spaced starts, 0, 1/7, ... 1, let the local iteration reach different tangent
    // points. Starts that fail are skipped, and of those that meet at one parameter the first is
    // kept.
    for (int i = 0; i <= 7; ++i) {
        double q[3], tan[3], t = 0.0, s = 0.0;
        if (pm_rbezier__refine_tangent_from_point(h, n, p, i / 7.0, scales, q, tan, &t, &s) != 0)
            continue;
        bool repeat = false;
        for (int k = 0; k < *count; ++k)
            repeat = repeat || std::fabs(ts[k] - t) <= kSameTangentPoint;
        if (repeat)
            continue;
        ts[*count] = t;
        pm_vector__copy(q, points + 3 * *count);
        pm_vector__copy(tan, tangents + 3 * *count);
        sines[*count] = s;
        if (++*count == 29)
            return 5;
    }
    return 0;
}

// Returns 0 when the table did not fill, including for bad counts or weights, where count is 0. A
// full table gives 3, or -5 if the crossings are bunched. The record intervals should be 0..1,
// since refine treats them as parameters of the whole segments.
int pm_rbezier__intersect_curve(const PmRCurveRecord& a, const PmRCurveRecord& b, double tol,
                                double /*secondTolerance*/, int* count, double* points, double* tsA, double* tsB,
                                double* pointsA, double* pointsB)
{
    *count = 0;
    if (a.count < 1 || a.count > kMaxPoints || b.count < 1 || b.count > kMaxPoints)
        return 0;
    CrossingState& st = crossingState();
    st.a = a;
    st.b = b;
    st.tol = tol;
    st.split = pm_tolerance__fine_scaled(kPmSplitFlatness);
    st.count = 0;
    st.full = false;
    st.depth = 0;
    double ea[3 * kMaxPoints], eb[3 * kMaxPoints];
    if (pm_rbezier__to_euclidean(a.points, a.count, 4, ea) != 0 ||
        pm_rbezier__to_euclidean(b.points, b.count, 4, eb) != 0) {
        return 0;
    }
    int pieces = 0;
    // The depth limits come from the flatness of the complete curves, so they must be set before
    // the recursion reads them.
    pm_bezier__flatness_depth(ea, a.count, st.split, &st.limitA, &pieces);
    pm_bezier__flatness_depth(eb, b.count, st.split, &st.limitB, &pieces);
    recurse(a, b);
    for (int i = 0; i < st.count; ++i) {
        pm_vector__copy(st.point[i], points + 3 * i);
        pm_vector__copy(st.pointA[i], pointsA + 3 * i);
        pm_vector__copy(st.pointB[i], pointsB + 3 * i);
        tsA[i] = st.tA[i];
        tsB[i] = st.tB[i];
    }
    *count = st.count;
    if (st.count < kTable)
        return 0;
    const auto spread = [](const double* v) {
        const auto [lo, hi] = std::minmax_element(v, v + kTable);
        return *hi - *lo;
    };
    // Thirty crossings within 0.05 of the range on both curves indicate a contact along a stretch
    // rather than separate points. Parameters 0.40..0.44 on one and 0.10..0.13 on the other give
    // -5; a wider spread on either gives 3.
    return spread(tsA) < 0.05 && spread(tsB) < 0.05 ? -5 : 3;
}

int pm_rbezier__overlap_from_ends(const PmRCurveRecord& a, const PmRCurveRecord& b, double tol, const double* boxA,
                                  const double* boxB)
{
    double ea[3 * kMaxPoints], eb[3 * kMaxPoints];
    if (a.count < 1 || a.count > kMaxPoints || b.count < 1 || b.count > kMaxPoints ||
        pm_rbezier__to_euclidean(a.points, a.count, 4, ea) != 0 ||
        pm_rbezier__to_euclidean(b.points, b.count, 4, eb) != 0) {
        return 0;
    }
    const double* s1 = ea;
    const double* e1 = ea + 3 * (a.count - 1);
    const double* s2 = eb;
    const double* e2 = eb + 3 * (b.count - 1);
    auto meets = [&](const double* p, const double* q) { return pm_vector__equal_within(p, q, tol) == 1; };
    const PmOverlapCurves ab{overlapPoint, overlapOnCurve, a.points, a.count, b.points, b.count};
    const PmOverlapCurves ba{overlapPoint, overlapOnCurve, b.points, b.count, a.points, a.count};
    int state = 4;
    const double* farB = nullptr;
    double cA = 0.0, cB = 0.0;
    // Looks for a shared end, trying the pairs in a fixed order. cA and cB record which end it is
    // on each curve, 0 for the start and 1 for the end, and farB is the opposite end of b.
    if (meets(s1, s2)) {
        state = meets(e1, e2) ? 3 : 1;
        farB = e2, cA = 0.0, cB = 0.0;
    } else if (meets(e1, s2)) {
        state = meets(s1, e2) ? 3 : 2;
        farB = e2, cA = 1.0, cB = 0.0;
    } else if (meets(s1, e2)) {
        state = 1;
        farB = s2, cA = 0.0, cB = 1.0;
    } else if (meets(e1, e2)) {
        state = 2;
        farB = s2, cA = 1.0, cB = 1.0;
    }
    if (state == 4) {
        // No ends coincide, so both curves' ends are checked against the other curve; a zero
        // answer leads to the same check with the roles exchanged.
        const int r = pm_overlap__check_ends(ab, s1, s2, e1, e2, tol);
        return r != 0 ? r : pm_overlap__check_ends(ba, s2, s1, e2, e1, tol);
    }
    const double* farA = state == 2 ? s1 : e1;
    const int r = pm_overlap__check_from_shared_end(ab, farA, farB, cA, tol, boxA, boxB);
    return r != 0 ? r : pm_overlap__check_from_shared_end(ba, farB, farA, cB, tol, boxB, boxA);
}

// Tests every segment of one curve against every segment of the other and merges the crossings in
// curve parameters. points needs room for 32 triples, tsA and tsB for 32 values each, and each
// knot array one more entry than its segments.
int pm_rbezier__intersect_curves(const double* hA, int nA, int segmentsA, const double* knotsA, const double* hB,
                                 int nB, int segmentsB, const double* knotsB, double tolA, double tolB, int* count,
                                 double* points, double* tsA, double* tsB, int* overlap)
{
    constexpr int kRoom = 32;
    *count = 0;
    *overlap = 0;
    std::vector<double> near(3 * kRoom), farA(3 * kRoom), farB(3 * kRoom);
    const double unit[2] = {0.0, 1.0};
    for (int s = 0; s < segmentsA; ++s) {
        const double* a = hA + 4 * nA * s;
        for (int k = 0; k < segmentsB; ++k) {
            const double* b = hB + 4 * nB * k;
            double boxA[6], boxB[6];
            if (pm_rbezier__bounding_box(a, nA, boxA) != 0 || pm_rbezier__bounding_box(b, nB, boxB) != 0) {
                continue;
            }
            const PmRCurveRecord ra{a, nA, unit}, rb{b, nB, unit};
            // Overlapping segments have no separate crossings to list, so the pair only sets the
            // flag.
            if (pm_rbezier__overlap_from_ends(ra, rb, tolA, boxA, boxB) == 1) {
                *overlap = 1;
                continue;
            }
            int found = 0;
            double pts[90], ta[30], tb[30], pa[90], pb[90];
            const int status = pm_rbezier__intersect_curve(ra, rb, tolA, tolB, &found, pts, ta, tb, pa, pb);
            // Only negative codes stop the whole search; a merely full table (3) still contributes
            // its crossings.
            if (status < 0)
                return status;
            for (int i = 0; i < found; ++i) {
                // Maps the local parameter to the segment's knot span: 0.4 between knots 0.25 and
                // 0.5 gives 0.35.
                const double u1 = knotsA[s] + (knotsA[s + 1] - knotsA[s]) * ta[i];
                const double u2 = knotsB[k] + (knotsB[k + 1] - knotsB[k]) * tb[i];
                int at = -1;
                // A crossing at a joint turns up in both adjoining segments. The copy with the
                // smaller gap between its curve points is kept, which is why farA and farB hold
                // those points for each result.
                if (pm_vector__find_within(pts + 3 * i, points, *count, tolA, &at) == 1) {
                    if (pm_vector__distance(&farA[3 * at], &farB[3 * at]) >
                        pm_vector__distance(pa + 3 * i, pb + 3 * i)) {
                        pm_vector__copy(pts + 3 * i, points + 3 * at);
                        pm_vector__copy(pa + 3 * i, &farA[3 * at]);
                        pm_vector__copy(pb + 3 * i, &farB[3 * at]);
                        tsA[at] = u1;
                        tsB[at] = u2;
                    }
                    continue;
                }
                pm_vector__copy(pts + 3 * i, points + 3 * *count);
                pm_vector__copy(pa + 3 * i, &farA[3 * *count]);
                pm_vector__copy(pb + 3 * i, &farB[3 * *count]);
                tsA[*count] = u1;
                tsB[*count] = u2;
                // The buffers are full, so the search ends here with 3 and 32 valid results.
                if (++*count == kRoom)
                    return 3;
            }
        }
    }
    return 0;
}
