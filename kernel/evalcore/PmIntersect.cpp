// Bernstein roots and the curve/patch and curve/curve intersection searches.
#include "kernel/evalcore/PmIntersect.h"

#include "kernel/evalcore/EvalCoreState.h"
#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmCurveMerge.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmCurveSubdivide.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmNewton.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Bernstein coefficients below this fraction of the largest are rounding, not a sign.
constexpr double kRelativeZero = 1e-12;
// Pivot of the 2 x 2 normal equations of a crossing step: their entries are squared tangent
// lengths, so short tangents still solve where the usual pivot would refuse them.
constexpr double kCrossingPivot = 1e-14;
// Two roots closer than this are one.
constexpr double kSameRoot = 1e-12;
// Model units (mm), before the fine mode's scaling: the split flatness for a caller whose
// tolerance is finer than kPmSplitFlatness. A hundredth of it, so the pieces reach the
// caller's accuracy before Newton takes them.
constexpr double kFineSplitFlatness = 0.0001;

// Finds the roots of polynomials in Bernstein form by cutting them into monotone stretches, and
// finds where a curve meets a patch or another curve. Both searches halve pairs of pieces while
// these come near each other and are not yet flat, then run Newton on the whole elements from the
// pieces' parameters. Results within tolerance enter a fixed table in a shared search state,
// merged with entries at the same place. The public functions check the input, fill that state,
// start the recursion and copy the table out, so searches of one kind must not be nested.
double value1d(const double* c, int n, double t)
{
    double v[2] = {0.0, 0.0};
    pm_bezier1d__derivatives(c, n, t, v, 0);
    return v[0];
}

// Largest |x| + |y| + |z| of the second differences of n points spaced stride doubles apart.
double secondDifference(const double* p, int n, int stride)
{
    double most = 0.0;
    // With fewer than three points the loop does not run and the result is 0, which the split
    // tests read as flat.
    for (int i = 1; i + 1 < n; ++i) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            // Zero for evenly spaced points on a line; on one axis 0, 3, 4 gives 4 - 6 + 0 = -2
            // and adds 2.
            sum += std::fabs(p[stride * (i + 1) + k] - 2.0 * p[stride * i + k] + p[stride * (i - 1) + k]);
        }
        most = std::max(most, sum);
    }
    return most;
}

bool boxSmall(const double* box, double x)
{
    return box[3] - box[0] <= x && box[4] - box[1] <= x && box[5] - box[2] <= x;
}

void copy3(const double* a, double* b)
{
    std::copy(a, a + 3, b);
}

} // namespace

int pm_bezier1d__newton_root(const double* c, int n, const double* range, double tol, double* t, double* value)
{
    double fa[2] = {0, 0}, fb[2] = {0, 0};
    // A constant has no derivative to ask for; its slope stays 0 and ends the loop at the first
    // look.
    pm_bezier1d__derivatives(c, n, range[0], fa, std::min(1, n - 1));
    pm_bezier1d__derivatives(c, n, range[1], fb, std::min(1, n - 1));
    // Equal signs at both ends mean no root on a monotone stretch. A value of exactly 0 at an end
    // makes the product 0 and passes.
    if (fa[0] * fb[0] > 0.0)
        return -1;
    // Starts at the end with the steeper slope. The caller's intervals end at zeros of the
    // derivative, where a Newton step would divide by almost nothing.
    double x = std::fabs(fb[1]) < std::fabs(fa[1]) ? range[0] : range[1];
    double f[2] = {0, 0}, last = 0.0;
    bool first = true;
    for (int i = 0; i < 20; ++i) {
        pm_bezier1d__derivatives(c, n, x, f, std::min(1, n - 1));
        if (std::fabs(f[0]) < tol || std::fabs(f[1]) < tol)
            break;
        const double m = -f[0] / f[1];
        // A step of 0 or one that turns back ends the iteration.
        if (m == 0.0 || (!first && m * last < 0.0))
            break;
        x += m;
        last = m;
        first = false;
    }
    // The loop also ends on a flat slope, so the value itself decides whether a root was found.
    if (std::fabs(f[0]) >= tol)
        return -1;
    *t = x;
    *value = f[0];
    return 1;
}

int pm_bezier1d__breakpoints(const double* c, int n, double tol, int capacity, double* ts, double* values, int* count)
{
    *count = 0;
    auto add = [&](double t, double v) {
        if (*count >= capacity)
            return false;
        ts[*count] = t;
        values[*count] = v;
        ++*count;
        return true;
    };
    if (n <= 0 || n > kBezierMaxOrder)
        return 0;
    if (n == 1) {
        add(0.0, c[0]);
        return 0;
    }
    if (n == 2) {
        add(0.0, c[0]);
        // The strict sign change keeps the divisor away from 0 and a root at an end from being
        // entered twice. For coefficients 1 and -3 the root is 1 / 4 = 0.25.
        if (c[0] * c[1] < 0.0)
            add(c[0] / (c[0] - c[1]), 0.0);
        add(1.0, c[1]);
        return 0;
    }
    double d[kBezierMaxOrder];
    double largestC = 0.0, largestD = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        // Coefficients of the derivative, one fewer than those of c. For 1, -1, 1, which is (1 -
        // 2t) squared, they are -4 and 4, so the derivative's root 0.5 becomes a breakpoint with
        // value 0: a double root is found although the sign does not change there.
        d[i] = (n - 1) * (c[i + 1] - c[i]);
        largestD = std::max(largestD, std::fabs(d[i]));
    }
    for (int i = 0; i < n; ++i)
        largestC = std::max(largestC, std::fabs(c[i]));
    // The derivative's roots are accepted to the same tolerance relative to its own size: its
    // coefficients grow by up to 2 (n - 1) a level, and at a fixed tolerance Newton's result on
    // a high derivative cannot come below it, so its roots, the breakpoints that split the
    // polynomial into monotone pieces, went missing and with them the roots between.
    const double derivativeTol = largestC > 0.0 ? tol * (largestD / largestC) : tol;
    // Room for the derivative's own list: the two ends plus the possible roots of the derivative
    // and of all derivatives below it. For n = 5 the derivative is a cubic, which needs 2 + 3 + 2
    // + 1 = 8, and 4 * 3 / 2 + 2 = 8.
    const int room = (n - 1) * (n - 2) / 2 + 2;
    std::vector<double> lt, lv;
    try {
        lt.resize(room);
        lv.resize(room);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    int lcount = 0;
    // Recursion goes down one degree at a time to the linear case, which is solved directly; each
    // level then uses the list below it as its monotone stretches.
    pm_bezier1d__breakpoints(d, n - 1, derivativeTol, room, lt.data(), lv.data(), &lcount);
    if (lcount == 0)
        return 0; // no memory further down
    // Each breakpoint is written with the value of c there, followed by the root found before the
    // next breakpoint, so the list stays in rising order of t.
    for (int q = 0; q < lcount; ++q) {
        if (!add(lt[q], value1d(c, n, lt[q])))
            break;
        if (q + 1 == lcount)
            break;
        const double range[2] = {lt[q], lt[q + 1]};
        double t = 0.0, v = 0.0;
        // A root at an end of the interval is that end's own entry.
        if (pm_bezier1d__newton_root(c, n, range, tol, &t, &v) == 1 && std::fabs(t - range[0]) > kSameRoot &&
            std::fabs(t - range[1]) > kSameRoot) {
            if (!add(t, v))
                break;
        }
    }
    return 0;
}

int pm_polynomial__real_roots(const double* c, int n, int capacity, double* ts, double* values, int* count)
{
    *count = 0;
    if (n <= 0 || n > kBezierMaxOrder)
        return 0;
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        largest = std::max(largest, std::fabs(c[i]));
    // The tolerance follows the size of the coefficients, so scaling the polynomial leaves its
    // roots unchanged. When all coefficients are 0 it is 0 as well, and the strict comparison
    // below then reports no roots.
    const double eps = kRelativeZero * largest;
    const int room = n * (n - 1) / 2 + 2;
    std::vector<double> bt, bv;
    try {
        bt.resize(room);
        bv.resize(room);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    int bcount = 0;
    pm_bezier1d__breakpoints(c, n, eps, room, bt.data(), bv.data(), &bcount);
    for (int i = 0; i < bcount && *count < capacity; ++i) {
        // The list also holds the ends and the derivatives' roots; only entries where the
        // polynomial itself vanishes are kept, among them double roots that touch zero without
        // crossing it.
        if (!(std::fabs(bv[i]) < eps))
            continue;
        // Comparing with the last root kept is enough because the entries come in rising order.
        if (*count > 0 && std::fabs(bt[i] - ts[*count - 1]) <= kSameRoot)
            continue;
        ts[*count] = bt[i];
        values[*count] = bv[i];
        ++*count;
    }
    return 0;
}

int pm_bezier__flatness_depth(const double* p, int n, double tol, int* levels, int* pieces)
{
    const double d = secondDifference(p, n, 3);
    // Estimate of how far the curve strays from flat, in units of tol. Halving divides the second
    // differences by four, hence the division below. For n = 4 and d = 10 tol it is about 10.6,
    // then 2.65, then 0.66, which gives levels = 2 and pieces = 8.
    double e = (n - 2) * 1.41421256 * (n - 1) * d / (8.0 * tol);
    *pieces = 1;
    *levels = 0;
    for (int guard = 0; guard < 64; ++guard) {
        *pieces *= 2;
        if (e < 1.0)
            break;
        e /= 4.0;
        ++*levels;
    }
    return 0;
}

int pm_bezier__box_chord_test(const double* boxA, const double* p, int n, double tol, const double* boxB, int depth,
                              int limit)
{
    // Down to the limit the pieces may still be bent, so only the boxes are compared. Deeper down
    // the chord stands for the piece, which rejects slanting neighbours whose boxes still overlap.
    if (depth <= limit)
        return pm_box__disjoint_with_margin(boxA, boxB, tol);
    const double* end = p + 3 * (n - 1);
    double c[3] = {end[0] - p[0], end[1] - p[1], end[2] - p[2]};
    const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // With the direction scaled to length 1, the clip parameters are distances along the chord and
    // can be compared with l. A chord of length 0 keeps its zero direction instead of dividing by
    // 0.
    if (l > 0.0) {
        for (double& v : c)
            v /= l;
    }
    double sIn = 0.0, sOut = 0.0;
    if (pm_box__clip_line(boxB, p, c, tol, &sIn, &sOut) != 1)
        return -1;
    // The line must be in the box somewhere between 0 and l. With l = 2, entering at 3 means
    // apart, while entering at 1.5 and leaving at 4 means they may meet.
    return sOut < 0.0 || l < sIn ? -1 : 1;
}

int pm_bezier__curve_split_flags(const double* a, int nA, const double* b, int nB, double tol, const double* boxA,
                                 const double* boxB)
{
    double h = pm_tolerance__fine_scaled(kPmSplitFlatness);
    if (tol < h)
        h = pm_tolerance__fine_scaled(kFineSplitFlatness);
    // One box already this small ends the splitting of both pieces, even if the other is still
    // bent.
    if (boxSmall(boxA, h) || boxSmall(boxB, h))
        return 0;
    // 1 asks to halve a, 4 to halve b, 5 both, 0 neither. A straight curve has second differences
    // of 0 and is not split, however long it is.
    return (secondDifference(a, nA, 3) > h ? 1 : 0) + (secondDifference(b, nB, 3) > h ? 4 : 0);
}

int pm_bezier__patch_split_flags(const double* c, int nc, const double* s, int m, int n, double size,
                                 const double* boxC, const double* boxS)
{
    if (boxSmall(boxS, size) || boxSmall(boxC, size))
        return 0;
    // The net is stored with w running fastest, so a step in u is 3n doubles and a step in w is 3.
    const double hu = secondDifference(s, m, 3 * n);
    const double hw = secondDifference(s, n, 3);
    const double hc = secondDifference(c, nc, 3);
    int code = 0;
    // The low two bits tell how to halve the patch: 1 in u, 2 in w, 3 in both. The curve's 4 is
    // added at the end, so 7 halves everything.
    if (hu < size && hw < size) {
        code = 0;
        // NOLINTNEXTLINE(bugprone-branch-clone): a difference equal to the size counts as both over
    } else if (hu > size && hw > size) {
        code = 3;
    } else if (hu > size) {
        code = 1;
    } else if (hw > size) {
        code = 2;
    } else {
        code = 3;
    }
    return code + (hc > size ? 4 : 0);
}

int pm_bezier__lies_on_patch(const PmCurveRecord& curve, const PmPatchRecord& patch, double tol)
{
    const double rect[4] = {0.0, 0.0, 1.0, 1.0};
    // Samples t = 0, 0.25, 0.5 and 0.75; the first one that does not meet the patch within tol
    // settles the answer as -1.
    for (int i = 0; i < 4; ++i) {
        double p[3], box[6], outRect[4];
        if (pm_bezier__point(curve.points, curve.count, i / 4.0, p) != 0)
            return -1;
        if (pm_bezier_patch__cross_area_with_point(patch.points, patch.m, patch.n, rect, p, tol, box, outRect) != 1) {
            return -1;
        }
    }
    return 0;
}

namespace {

// Curve/patch refinement from start (u, w, t) on the whole elements, each parameter kept in
// its piece's range (ranges: u, w, t) so that neighbouring crossings are not all pulled onto
// one; records within tol.
void refinePatch(const double* start, const double* const* ranges)
{
    CurvePatchSearchState& st = curvePatchSearchState();
    double mid[3], params[3], sp[3], cp[3], d2 = 0.0;
    const int status = pm_newton__curve_patch(0, st.patch, st.m, st.n, ranges[0], ranges[1], st.curve, st.curveCount,
                                              ranges[2], start, mid, params, sp, cp, &d2);
    if (status == -1)
        return;
    // The search ended at an end of the curve, 4 at t = 1 and 5 at t = 0. The end point is then
    // projected onto the patch from the parameters reached.
    if (status == 4 || status == 5) {
        const double* end = status == 4 ? st.curve + 3 * (st.curveCount - 1) : st.curve;
        double foot[3], uw[2], e2 = 0.0;
        if (pm_newton__point_patch(st.patch, st.m, st.n, end, params, foot, uw, &e2) == 0) {
            params[0] = uw[0];
            params[1] = uw[1];
            copy3(foot, sp);
            d2 = e2;
            // Only when the end practically lies on the patch do the curve parameter and point
            // snap to it; otherwise they stay where Newton left them and just the patch side and
            // the distance change.
            if (e2 < kNumVanishing) {
                params[2] = status == 4 ? 1.0 : 0.0;
                copy3(end, cp);
                pm_vector__midpoint(end, foot, mid);
            }
        }
    }
    // Written as a negated comparison so that a NaN distance is rejected too.
    if (!(d2 <= st.tol2))
        return;
    int at = -1;
    if (pm_vector__find_within(mid, &st.point[0][0], st.count, st.tol, &at) == 1) {
        // Neighbouring pieces often reach the same crossing. The entry already there stays unless
        // the new pair lies closer together.
        if (pm_vector__distance_squared(st.curvePoint[at], st.patchPoint[at]) <= d2)
            return;
    } else {
        // Once the table is full, new crossings overwrite its last entry and the count stays at
        // the table size, which pm_bezier__intersect_patch reports as -10.
        at = std::min(st.count, kIntersectTableSize - 1);
        st.count = std::min(st.count + 1, kIntersectTableSize);
    }
    copy3(mid, st.point[at]);
    copy3(cp, st.curvePoint[at]);
    copy3(sp, st.patchPoint[at]);
    st.t[at] = params[2];
    st.u[at] = params[0];
    st.w[at] = params[1];
}

// Piece test of a curve piece against a patch piece: the split code, 0 after refining or
// pruning.
int patchPieceTest(const PmCurveRecord& c, const PmPatchRecord& s, int depth)
{
    CurvePatchSearchState& st = curvePatchSearchState();
    double boxC[6], boxS[6];
    pm_points__bounding_box_grid(c.points, 1, c.count, boxC);
    pm_points__bounding_box_grid(s.points, s.m, s.n, boxS);
    if (pm_box__disjoint_with_margin(boxC, boxS, st.tol) == -1)
        return 0;
    const int f = pm_bezier__patch_split_flags(c.points, c.count, s.points, s.m, s.n, st.size, boxC, boxS);
    // At the depth limit a piece that is still bent is refined as it stands, so the recursion ends
    // for any input.
    if (f != 0 && depth < kIntersectMaxDepth)
        return f;
    // The piece's parameters within the whole elements.
    auto whole = [](double x, double lo, double hi) { return (x - lo) / (hi - lo); };
    // Newton works on the whole elements, whose parameters run from 0 to 1, while the records
    // carry the caller's ranges. With a patch over u from 2 to 4, the piece from 2.5 to 3 becomes
    // 0.25 to 0.5 and starts at 0.375.
    const double ur[2] = {whole(s.rect[0], st.rect[0], st.rect[2]), whole(s.rect[2], st.rect[0], st.rect[2])};
    const double wr[2] = {whole(s.rect[1], st.rect[1], st.rect[3]), whole(s.rect[3], st.rect[1], st.rect[3])};
    const double tr[2] = {whole(c.interval[0], st.curveInterval[0], st.curveInterval[1]),
                          whole(c.interval[1], st.curveInterval[0], st.curveInterval[1])};
    const double start[3] = {(ur[0] + ur[1]) / 2.0, (wr[0] + wr[1]) / 2.0, (tr[0] + tr[1]) / 2.0};
    const double* ranges[3] = {ur, wr, tr};
    refinePatch(start, ranges);
    return 0;
}

void patchRecurse(const PmCurveRecord& c, const PmPatchRecord& s, int depth)
{
    const int f = patchPieceTest(c, s, depth);
    if (f == 0)
        return;
    double halves[2][3 * kBezierMaxOrder], intervals[2][2];
    PmCurveRecord cs[2];
    int nc = 1;
    // A side that is not split takes part as its own single child.
    cs[0] = c;
    if ((f & 4) != 0) {
        pm_bezier__halve(c.points, c.count, halves[0], halves[1]);
        const double mid = (c.interval[0] + c.interval[1]) / 2.0;
        intervals[0][0] = c.interval[0];
        intervals[0][1] = mid;
        intervals[1][0] = mid;
        intervals[1][1] = c.interval[1];
        for (int i = 0; i < 2; ++i)
            cs[i] = {halves[i], c.count, intervals[i]};
        nc = 2;
    }
    const int code = f & 3;
    std::vector<double> nets; // up to four quarters of 16 x 16 points: kept off the stack
    double rects[4][4];
    PmPatchRecord ss[4];
    int ns = 1;
    ss[0] = s;
    const int size = 3 * s.m * s.n;
    if (code != 0) {
        // Up to four quarters plus two scratch halves. The child records point into this buffer,
        // so it must not be resized and must live until the recursive calls below have returned.
        nets.resize(static_cast<size_t>(6) * size);
        double* q = nets.data();
        // Halved in u into the scratch nets first, then each half in w. The rectangles are cut in
        // the same order, so that rects[i] belongs to the net at q + i * size.
        if (code == 3) {
            double* low = q + 4 * size;
            double* high = q + 5 * size;
            double ru[2][4];
            pm_bezier_patch__halve_u(s.points, s.m, s.n, low, high);
            pm_param_rect__halve_u(s.rect, ru[0], ru[1]);
            pm_bezier_patch__halve_w(low, s.m, s.n, q, q + size);
            pm_param_rect__halve_w(ru[0], rects[0], rects[1]);
            pm_bezier_patch__halve_w(high, s.m, s.n, q + 2 * size, q + 3 * size);
            pm_param_rect__halve_w(ru[1], rects[2], rects[3]);
            ns = 4;
        } else if (code == 1) {
            pm_bezier_patch__halve_u(s.points, s.m, s.n, q, q + size);
            pm_param_rect__halve_u(s.rect, rects[0], rects[1]);
            ns = 2;
        } else {
            pm_bezier_patch__halve_w(s.points, s.m, s.n, q, q + size);
            pm_param_rect__halve_w(s.rect, rects[0], rects[1]);
            ns = 2;
        }
        for (int i = 0; i < ns; ++i)
            ss[i] = {q + i * size, s.m, s.n, rects[i]};
    }
    // Each curve child meets each patch child, at most 2 * 4 = 8 pairs; those that lie apart end
    // at their own box test.
    for (int i = 0; i < nc; ++i) {
        for (int j = 0; j < ns; ++j)
            patchRecurse(cs[i], ss[j], depth + 1);
    }
}

// Full parameter range, which lets Newton leave the pieces it started from.
const double kWhole[2] = {0.0, 1.0};

// Records the meeting of A at params[0] (point pa) and B at params[1] (pb), d apart, in the
// table: a new entry, or the entry within tol kept when it lies closer together.
void recordCrossing(const double* pa, const double* pb, double d, const double* params)
{
    CurveCurveSearchState& st = curveCurveSearchState();
    double mid[3];
    pm_vector__midpoint(pa, pb, mid);
    int at = -1;
    if (pm_vector__find_within(mid, &st.point[0][0], st.count, st.tol, &at) == 1) {
        // The stored pair is measured again, and at an equal or smaller distance it is kept.
        if (!(std::sqrt(pm_vector__distance_squared(st.pointA[at], st.pointB[at])) > d))
            return;
    } else {
        // A full table keeps its count and overwrites the last entry; pm_bezier__intersect_curve
        // recognises this case by the count alone.
        at = std::min(st.count, kIntersectTableSize - 1);
        st.count = std::min(st.count + 1, kIntersectTableSize);
    }
    copy3(mid, st.point[at]);
    copy3(pa, st.pointA[at]);
    copy3(pb, st.pointB[at]);
    st.tA[at] = params[0];
    st.tB[at] = params[1];
}

// Curve/curve refinement from a start pair on the whole curves; records within tol.
// true when Newton converged within tol; params = where it ended.
bool refineCurve(double s, double t, const double* ra, const double* rb, double* params)
{
    CurveCurveSearchState& st = curveCurveSearchState();
    const double start[2] = {s, t};
    double pa[3], pb[3], d = 0.0;
    if (pm_newton__curve_curve(0, st.a, st.countA, ra, st.b, st.countB, rb, start, pa, pb, params, &d) < 0 ||
        !(d <= st.tol)) {
        // Parallel tangents make the Newton system singular (or stall it) where the curves
        // touch or run together: there the foot of A's start point on B, when within tol, is a
        // common point.
        pm_bezier__point(st.a, st.countA, s, pa);
        double tb = t;
        // The foot counts only inside B's allowed range, since the projection searches the whole
        // curve.
        if (pm_bezier__project_point(st.b, st.countB, t, pa, st.tol, &tb, pb, &d) != 1 ||
            !(tb >= rb[0] && tb <= rb[1])) {
            return false;
        }
        // Only B's parameter was searched, so A's stays at the start value.
        params[0] = s;
        params[1] = tb;
    }
    if (!(d <= st.tol))
        return false;
    recordCrossing(pa, pb, d, params);
    return true;
}

// Refinement from a start pair on the whole curves; when Newton leaves the pieces (it may be
// drawn to a neighbouring crossing), again with each parameter kept in its piece. true when a
// crossing within the pieces was recorded.
bool refinePieces(double s, double t, const double* ia, const double* ib)
{
    auto inside = [&](const double* params) {
        return params[0] >= ia[0] && params[0] <= ia[1] && params[1] >= ib[0] && params[1] <= ib[1];
    };
    double params[2] = {s, t};
    // A crossing reached outside the pieces has been recorded by now, but it does not count as
    // this pair's own, so the search is repeated within the pieces.
    if (refineCurve(s, t, kWhole, kWhole, params) && inside(params))
        return true;
    return refineCurve(s, t, ia, ib, params) && inside(params);
}

// x, y with x u - y v nearest to w (least squares): false when u and v are parallel.
bool solvePair(const double* u, const double* v, const double* w, double* x, double* y)
{
    const double uv = pm_vector__dot_product(u, v);
    // Normal equations of the least squares problem, with the right side r replaced by the
    // solution. For u = (2, 0, 0), v = (0, 1, 0) and w = (1, -1, 0) they read 4x = 2 and y = 1, so
    // x = 0.5 and y = 1.
    double m[4] = {pm_vector__dot_product(u, u), -uv, -uv, pm_vector__dot_product(v, v)};
    double r[2] = {pm_vector__dot_product(u, w), -pm_vector__dot_product(v, w)};
    if (pm_matrix__solve(m, 2, kCrossingPivot, r, 1) != 0)
        return false;
    *x = r[0];
    *y = r[1];
    return true;
}

// The crossing of two flat pieces searched from where their chords meet, by the crossing
// refiner kept in the pieces. The closest-approach Newton started at the pieces' ends also
// stops at saddles of the distance, which lie between two crossings where the curves meet at
// a shallow angle; the crossing refiner only goes downhill towards a zero. Records and
// returns true when it ends within tol.
bool refineFromChords(const PmCurveRecord& a, const PmCurveRecord& b)
{
    CurveCurveSearchState& st = curveCurveSearchState();
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = a.points[3 * (a.count - 1) + k] - a.points[k];
        v[k] = b.points[3 * (b.count - 1) + k] - b.points[k];
        // With w running from the start of A to the start of B, x and y are the fractions along
        // the two chords at which they come closest.
        w[k] = b.points[k] - a.points[k];
    }
    double x = 0.0, y = 0.0;
    if (!solvePair(u, v, w, &x, &y))
        return false;
    // The chords may meet beyond their ends, so the fractions are clamped before they become
    // parameters: 0.4 on [0.5, 0.75] gives 0.6. The intervals are used directly as parameters of
    // the whole curves, without the rescaling of the patch search.
    const double start[2] = {a.interval[0] + std::clamp(x, 0.0, 1.0) * (a.interval[1] - a.interval[0]),
                             b.interval[0] + std::clamp(y, 0.0, 1.0) * (b.interval[1] - b.interval[0])};
    double pa[3], pb[3], params[2], d = 0.0;
    if (pm_newton__curve_curve_crossing(0, st.a, st.countA, a.interval, st.b, st.countB, b.interval, start, pa, pb,
                                        params, &d) < 0 ||
        !(d <= st.tol)) {
        return false;
    }
    recordCrossing(pa, pb, d, params);
    return true;
}

int curvePieceTest(const PmCurveRecord& a, const PmCurveRecord& b)
{
    CurveCurveSearchState& st = curveCurveSearchState();
    double boxA[6], boxB[6];
    pm_points__bounding_box_grid(a.points, 1, a.count, boxA);
    pm_points__bounding_box_grid(b.points, 1, b.count, boxB);
    // The larger of the two lengths is the margin, so flattening a piece to its chord cannot hide
    // a meeting that lies within tol.
    const double e = std::max(st.split, st.tol);
    // Each piece is held against the other's box in turn, and one verdict of apart is enough to
    // drop the pair.
    if (pm_bezier__box_chord_test(boxA, a.points, a.count, e, boxB, st.depth, st.limitA) == -1 ||
        pm_bezier__box_chord_test(boxB, b.points, b.count, e, boxA, st.depth, st.limitB) == -1) {
        return 0;
    }
    const int f = pm_bezier__curve_split_flags(a.points, a.count, b.points, b.count, st.split, boxA, boxB);
    // Pieces that are flat, small or at the depth limit go on to the refinement below.
    if (f != 0 && st.depth < kIntersectMaxDepth)
        return f;
    const double* a0 = a.points;
    const double* a1 = a.points + 3 * (a.count - 1);
    const double* b0 = b.points;
    const double* b1 = b.points + 3 * (b.count - 1);
    // The closest pair of ends gives the first start for Newton and the two remaining ends give
    // the second. Index 0 is start to start, 1 start to end, 2 end to start, 3 end to end; on a
    // tie the lower index wins.
    const double d[4] = {pm_vector__distance_squared(a0, b0), pm_vector__distance_squared(a0, b1),
                         pm_vector__distance_squared(a1, b0), pm_vector__distance_squared(a1, b1)};
    int win = 0;
    for (int i = 1; i < 4; ++i) {
        if (d[i] < d[win])
            win = i;
    }
    const double* ia = a.interval;
    const double* ib = b.interval;
    // Parameters in the whole curves handed to the search.
    bool found = false;
    switch (win) {
    case 0:
        found = refinePieces(ia[0], ib[0], ia, ib);
        // The call stands before the || so that it runs even when the first start succeeded: two
        // flat pieces can still cross twice, and the second start may reach the other crossing.
        found = refinePieces(ia[1], ib[1], ia, ib) || found;
        break;
    case 1:
        found = refinePieces(ia[0], ib[1], ia, ib);
        found = refinePieces(ia[1], ib[0], ia, ib) || found;
        break;
    case 2:
        found = refinePieces(ia[1], ib[0], ia, ib);
        found = refinePieces(ia[0], ib[1], ia, ib) || found;
        break;
    default:
        found = refinePieces(ia[1], ib[1], ia, ib);
        found = refinePieces(ia[0], ib[0], ia, ib) || found;
        break;
    }
    // The chords are tried last, when neither pair of ends led to a crossing within the pieces.
    if (!found)
        (void)refineFromChords(a, b);
    return 0;
}

void curveRecurse(const PmCurveRecord& a, const PmCurveRecord& b)
{
    CurveCurveSearchState& st = curveCurveSearchState();
    // The piece test reads the depth from the state, so the whole pair is tested at depth 1. Every
    // path lowers it again at the end, which keeps sibling pairs at the same depth.
    ++st.depth;
    const int f = curvePieceTest(a, b);
    if (f != 0) {
        double ha[2][3 * kBezierMaxOrder], hb[2][3 * kBezierMaxOrder], ia[2][2], ib[2][2];
        // Both entries start as the unsplit piece; a side that is not halved uses only the first.
        PmCurveRecord as[2] = {a, a}, bs[2] = {b, b};
        int na = 1, nb = 1;
        auto halve = [](const PmCurveRecord& c, double(*h)[3 * kBezierMaxOrder], double(*iv)[2], PmCurveRecord* out) {
            pm_bezier__halve(c.points, c.count, h[0], h[1]);
            const double mid = (c.interval[0] + c.interval[1]) / 2.0;
            iv[0][0] = c.interval[0];
            iv[0][1] = mid;
            iv[1][0] = mid;
            iv[1][1] = c.interval[1];
            // The children point into arrays of this call, which stay valid while the recursion
            // below runs.
            for (int i = 0; i < 2; ++i)
                out[i] = {h[i], c.count, iv[i]};
        };
        if ((f & 1) != 0) {
            halve(a, ha, ia, as);
            na = 2;
        }
        if (f / 4 != 0) {
            halve(b, hb, ib, bs);
            nb = 2;
        }
        for (int i = 0; i < na; ++i) {
            for (int j = 0; j < nb; ++j)
                curveRecurse(as[i], bs[j]);
        }
    }
    --st.depth;
}

// Starts a curve/curve search: state set and the recursion run.
void runCurveSearch(const PmCurveRecord& a, const PmCurveRecord& b, double tol)
{
    CurveCurveSearchState& st = curveCurveSearchState();
    st.a = a.points;
    st.countA = a.count;
    st.b = b.points;
    st.countB = b.count;
    st.tol = tol;
    // The flatness is set before the depth limits, which are derived from it: they tell after how
    // many halvings each curve may be replaced by its chord in the box test.
    st.split = pm_tolerance__fine_scaled(kPmSplitFlatness);
    st.count = 0;
    st.depth = 0;
    int pieces = 0;
    pm_bezier__flatness_depth(a.points, a.count, st.split, &st.limitA, &pieces);
    pm_bezier__flatness_depth(b.points, b.count, st.split, &st.limitB, &pieces);
    curveRecurse(a, b);
}

int copyCurveResults(int* count, double* points, double* tsA, double* tsB, double* pointsA, double* pointsB)
{
    const CurveCurveSearchState& st = curveCurveSearchState();
    *count = st.count;
    // The caller's arrays need room for kIntersectTableSize entries, with three doubles for each
    // point.
    for (int i = 0; i < st.count; ++i) {
        copy3(st.point[i], points + 3 * i);
        copy3(st.pointA[i], pointsA + 3 * i);
        copy3(st.pointB[i], pointsB + 3 * i);
        tsA[i] = st.tA[i];
        tsB[i] = st.tB[i];
    }
    return st.count;
}

bool validCurve(const PmCurveRecord& c)
{
    // The upper bound matters because the recursion halves into arrays of kBezierMaxOrder points.
    return c.points != nullptr && c.interval != nullptr && c.count >= 1 && c.count <= kBezierMaxOrder;
}

} // namespace

int pm_bezier__intersect_patch(const PmCurveRecord& curve, const PmPatchRecord& patch, double tol,
                               double /*secondTolerance*/, int* count, double* points, double* ts, double* us,
                               double* ws, double* patchPoints, double* curvePoints)
{
    *count = 0;
    // Unusable input gives the same answer as no crossing: 0 with a count of 0.
    if (!validCurve(curve) || patch.points == nullptr || patch.rect == nullptr || patch.m < 1 || patch.n < 1 ||
        patch.m > kPatchMaxOrder || patch.n > kPatchMaxOrder) {
        return 0;
    }
    CurvePatchSearchState& st = curvePatchSearchState();
    st.curve = curve.points;
    st.curveCount = curve.count;
    // The interval and rectangle are copied, but the points are kept as pointers and must stay in
    // place during the search.
    std::copy(curve.interval, curve.interval + 2, st.curveInterval);
    st.patch = patch.points;
    st.m = patch.m;
    st.n = patch.n;
    std::copy(patch.rect, patch.rect + 4, st.rect);
    st.tol = tol;
    st.tol2 = tol * tol;
    st.size = pm_tolerance__fine_scaled(kPmSplitFlatness);
    st.count = 0;
    patchRecurse(curve, patch, 0);
    for (int i = 0; i < st.count; ++i) {
        copy3(st.point[i], points + 3 * i);
        copy3(st.patchPoint[i], patchPoints + 3 * i);
        copy3(st.curvePoint[i], curvePoints + 3 * i);
        ts[i] = st.t[i];
        us[i] = st.u[i];
        ws[i] = st.w[i];
        *count = i + 1;
        // A full table may have lost crossings, so it is reported, after all its entries have been
        // copied out.
        if (*count == kIntersectTableSize)
            return -10;
    }
    return 0;
}

int pm_bezier__intersect_curve(const PmCurveRecord& a, const PmCurveRecord& b, double tol, double /*secondTolerance*/,
                               int* count, double* points, double* tsA, double* tsB, double* pointsA, double* pointsB)
{
    *count = 0;
    if (!validCurve(a) || !validCurve(b))
        return 0;
    runCurveSearch(a, b, tol);
    if (copyCurveResults(count, points, tsA, tsB, pointsA, pointsB) < kIntersectTableSize) {
        return 0;
    }
    // Reached only with a full table. If both parameters stay within a band narrower than 0.05, as
    // with 0.40 to 0.43 on A and 0.10 to 0.12 on B, the crossings crowd into one spot and the
    // result is -5; if either spreads wider it is 3.
    const auto spread = [](const double* v) {
        const auto [lo, hi] = std::minmax_element(v, v + kIntersectTableSize);
        return *hi - *lo;
    };
    return spread(tsA) < 0.05 && spread(tsB) < 0.05 ? -5 : 3;
}

int pm_bezier__intersect_curve_unchecked(const PmCurveRecord& a, const PmCurveRecord& b, double tol, int* count,
                                         double* points, double* tsA, double* tsB, double* pointsA, double* pointsB)
{
    *count = 0;
    if (!validCurve(a) || !validCurve(b))
        return 0;
    runCurveSearch(a, b, tol);
    // The number returned is ignored, so a full table shows only in count.
    copyCurveResults(count, points, tsA, tsB, pointsA, pointsB);
    return 0;
}

int pm_bezier__intersect_patch_dedupe(double tol, int* count, double* points, double* ts, double* us, double* ws,
                                      double* patchPoints, double* curvePoints)
{
    if (*count > kIntersectTableSize)
        return -1;
    auto near = [&](int i, int j) {
        for (int k = 0; k < 3; ++k) {
            // Near means closer than tol on each axis separately, not in straight distance.
            if (!(std::fabs(points[3 * i + k] - points[3 * j + k]) < tol))
                return false;
        }
        return true;
    };
    auto gap = [&](int i) { return pm_vector__distance_squared(curvePoints + 3 * i, patchPoints + 3 * i); };
    auto moveEntry = [&](int from, int to) {
        copy3(points + 3 * from, points + 3 * to);
        copy3(patchPoints + 3 * from, patchPoints + 3 * to);
        copy3(curvePoints + 3 * from, curvePoints + 3 * to);
        ts[to] = ts[from];
        us[to] = us[from];
        ws[to] = ws[from];
    };
    bool removed = true;
    // Removing an entry shifts those behind it, so the pair loops start afresh after each removal
    // until a full pass finds nothing to drop.
    while (removed) {
        removed = false;
        for (int i = 0; i < *count && !removed; ++i) {
            for (int j = i + 1; j < *count && !removed; ++j) {
                if (!near(i, j))
                    continue;
                // The entry whose curve and patch points lie further apart goes; with equal gaps
                // the later one goes. The rest move down one place and keep their order.
                const int drop = gap(j) < gap(i) ? i : j;
                for (int k = drop; k + 1 < *count; ++k)
                    moveEntry(k + 1, k);
                --*count;
                removed = true;
            }
        }
    }
    return 0;
}

int pm_bezier__overlap_from_ends(const double* a, int nA, const double* b, int nB, double tol, const double* boxA,
                                 const double* boxB)
{
    // The same functions with the two curves swapped, so that the overlap is checked from both
    // sides.
    const PmOverlapCurves ab{pm_bezier__point, pm_bezier__project_point_by_subdivision, a, nA, b, nB};
    const PmOverlapCurves ba{pm_bezier__point, pm_bezier__project_point_by_subdivision, b, nB, a, nA};
    const double* s1 = a;
    const double* e1 = a + 3 * (nA - 1);
    const double* s2 = b;
    const double* e2 = b + 3 * (nB - 1);
    auto meet = [&](const double* p, const double* q) { return pm_vector__equal_within(p, q, tol) == 1; };
    // Which ends coincide: 1 the start of a, 2 its end, 3 both ends, 4 none. ta and tb are the
    // parameters of the shared end. When only the end of a meets the start of b, the state is 2,
    // with ta = 1, tb = 0 and the far ends s1 and e2.
    int state = 4;
    const double* farB = e2;
    double ta = 0.0, tb = 0.0;
    if (meet(s1, s2)) {
        state = meet(e1, e2) ? 3 : 1;
    } else if (meet(e1, s2)) {
        state = meet(s1, e2) ? 3 : 2;
        ta = 1.0;
    } else if (meet(s1, e2)) {
        state = 1;
        farB = s2;
        tb = 1.0;
    } else if (meet(e1, e2)) {
        state = 2;
        farB = s2;
        ta = 1.0;
        tb = 1.0;
    }
    // Without a shared end both curves are checked with their ends unmatched; the swapped check
    // runs only if the first one returns 0.
    if (state == 4) {
        const int r = pm_overlap__check_ends(ab, s1, s2, e1, e2, tol);
        if (r != 0)
            return r;
        return pm_overlap__check_ends(ba, s2, s1, e2, e1, tol);
    }
    const double* farA = state == 2 ? s1 : e1;
    // Here too a nonzero result of the first direction is final, and the swapped call exchanges
    // the far ends, the parameter and the boxes along with the curves.
    const int r = pm_overlap__check_from_shared_end(ab, farA, farB, ta, tol, boxA, boxB);
    if (r != 0)
        return r;
    return pm_overlap__check_from_shared_end(ba, farB, farA, tb, tol, boxB, boxA);
}
