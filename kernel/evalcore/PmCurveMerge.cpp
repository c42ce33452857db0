// Segment merging, joint smoothing and knot utilities of piecewise curves.
#include "kernel/evalcore/PmCurveMerge.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmCurveNearest.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The largest distance of the 11 samples of `piece` from the merged cubic, measured from the
// matching start parameters; stops early once tol is exceeded.
double sampleDeviation(const double* piece, const double* merged, double offset, double scale, double base, double tol,
                       double d)
{
    // Each sample starts its projection where it would sit if the merged cubic ran at the same
    // rate: s maps to offset + s * scale. With piece lengths 1 and 3, the second piece has offset
    // 0.25 and scale 0.75, so its middle starts at 0.625. The incoming d is a running maximum,
    // which lets a second piece continue from the first one's result.
    for (int i = 0; i <= 10; ++i) {
        const double s = i / 10.0;
        double q[3], t, foot[3];
        pm_bezier__point(piece, 4, s, q);
        d = std::fmax(d, pm_bezier__project_point_distance(merged, 4, offset + s * scale, q, &t, foot));
        // base is deviation already spent by earlier merges, so the sum is what has to fit into
        // tol. After an early stop d is only a lower bound, which is enough to reject.
        if (tol < d + base)
            break;
    }
    return d;
}

// The distance from q to the box of n points: no point of the segment they control (it lies
// in their hull) comes closer. The nearest control point can lie much farther off than the
// curve, which passes between its points.
double boxDistance(const double* p, int n, const double* q)
{
    // Per axis, only the excess beyond the box counts. For the box (0,0,0) to (1,1,1) and q =
    // (4,5,1) the excesses are 3, 4 and 0, giving 5; a q inside the box gives 0.
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double lo = p[k], hi = p[k];
        for (int i = 1; i < n; ++i) {
            lo = std::fmin(lo, p[3 * i + k]);
            hi = std::fmax(hi, p[3 * i + k]);
        }
        const double out = q[k] < lo ? lo - q[k] : q[k] > hi ? q[k] - hi : 0.0;
        sum += out * out;
    }
    return std::sqrt(sum);
}

} // namespace

// Passes over the list repeat until one merges nothing. A merged node is left behind when the walk
// moves on, so a later pass tries it against its new neighbour. This ends because each repeated
// pass has removed at least one node, and a rejected pair has its flags cleared and is not tried
// again. The head node is never the one removed, so the caller's pointer stays valid.
void pm_bezier__merge_segments(PmSegmentNode* head, double tol)
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (PmSegmentNode* node = head; node != nullptr && node->next != nullptr; node = node->next) {
            PmMergeRecord* a = node->record;
            PmMergeRecord* b = node->next->record;
            if (a->mergeNext == 0 || b->mergePrevious == 0)
                continue;
            const double la = a->t1 - a->t0, lb = b->t1 - b->t0, l = la + lb;
            if (!(la > 0.0 && lb > 0.0)) {
                // A piece on an empty interval (a repeated knot) has no handle to stretch:
                // the pair stays as it is rather than merge into points at infinity.
                b->mergePrevious = 0;
                a->mergeNext = 0;
                continue;
            }
            // The merged cubic keeps both outer end points and end tangent directions. Cutting a
            // cubic at fraction la / l scales its first handle by la / l, so the merge undoes that
            // by multiplying with l / la, and likewise with l / lb at the far end. For la = 1 and
            // lb = 3 the first handle grows 4 times and the last one 4/3 times.
            double m[12];
            for (int c = 0; c < 3; ++c) {
                m[c] = a->points[c];
                m[3 + c] = a->points[c] + (a->points[3 + c] - a->points[c]) * l / la;
                m[6 + c] = b->points[9 + c] + (b->points[6 + c] - b->points[9 + c]) * l / lb;
                m[9 + c] = b->points[9 + c];
            }
            // The pieces may themselves be merge results. Adding the larger of their deviations to
            // the new one bounds the distance from the original segments by the triangle
            // inequality, so repeated merges cannot drift past tol step by step.
            const double base = std::fmax(a->deviation, b->deviation);
            double d = sampleDeviation(a->points, m, 0.0, la / l, base, tol, 0.0);
            if (!(tol < d + base))
                d = sampleDeviation(b->points, m, la / l, lb / l, base, tol, d);
            const double total = d + base;
            if (tol >= total) {
                // The left record takes over the result and the right node is unlinked before it
                // is freed. The right neighbour's mergeNext must come along, because it says
                // whether the joint now following this node has already been rejected.
                std::copy(m, m + 12, a->points);
                a->deviation = total;
                a->t1 = b->t1;
                a->mergeNext = b->mergeNext;
                PmSegmentNode* gone = node->next;
                node->next = gone->next;
                std::free(gone->record);
                std::free(gone);
                merged = true;
            } else {
                // Both sides of the joint are closed. The flags belong to the joint rather than to
                // the segment, so each piece can still merge on its other side.
                b->mergePrevious = 0;
                a->mergeNext = 0;
            }
        }
    }
}

void pm_segment_list__free(PmSegmentNode* head)
{
    while (head != nullptr) {
        // The successor is read before the node that holds it is released. A null head is an empty
        // list and does nothing.
        PmSegmentNode* next = head->next;
        std::free(head->record);
        std::free(head);
        head = next;
    }
}

// The input is copied into a linked list, merged there and written back to fresh arrays, so p and
// knots stay untouched. knots must hold segments + 1 entries; neighbouring records share a knot,
// one as t1 and the next as t0. The outputs are set only after every allocation has succeeded.
int pm_bezier__reduce_segments(double tol, const double* p, int segments, const double* knots, double** pointsOut,
                               int* countOut, double** knotsOut)
{
    *pointsOut = nullptr;
    *knotsOut = nullptr;
    *countOut = 0;
    PmSegmentNode* head = nullptr;
    PmSegmentNode* tail = nullptr;
    for (int i = 0; i < segments; ++i) {
        auto* node = static_cast<PmSegmentNode*>(std::malloc(sizeof(PmSegmentNode)));
        auto* record = static_cast<PmMergeRecord*>(std::malloc(sizeof(PmMergeRecord)));
        // Either allocation may have failed, and free accepts null, so both are released here. The
        // new node is not yet linked, hence the list free cannot reach it.
        if (node == nullptr || record == nullptr) {
            std::free(node);
            std::free(record);
            pm_segment_list__free(head);
            return -10;
        }
        std::copy(p + 12 * i, p + 12 * i + 12, record->points);
        record->t0 = knots[i];
        record->t1 = knots[i + 1];
        record->deviation = 0.0;
        record->mergePrevious = record->mergeNext = 1;
        node->record = record;
        node->next = nullptr;
        if (head == nullptr) {
            head = node;
        } else {
            tail->next = node;
        }
        tail = node;
    }
    pm_bezier__merge_segments(head, tol);
    int m = 0;
    for (PmSegmentNode* n = head; n != nullptr; n = n->next)
        ++m;
    // At least one segment's room is requested, since malloc may answer a request for zero bytes
    // with null, which would be taken for running out of memory.
    auto* points = static_cast<double*>(std::malloc(sizeof(double) * 12 * std::max(m, 1)));
    auto* outKnots = static_cast<double*>(std::malloc(sizeof(double) * (m + 1)));
    if (points == nullptr || outKnots == nullptr) {
        std::free(points);
        std::free(outKnots);
        pm_segment_list__free(head);
        return -10;
    }
    int j = 0;
    for (PmSegmentNode* n = head; n != nullptr; n = n->next, ++j) {
        std::copy(n->record->points, n->record->points + 12, points + 12 * j);
        // Start knots suffice for all segments but the last, because a merged record's t1 equals
        // the next record's t0. Only the tail adds its end knot.
        outKnots[j] = n->record->t0;
        if (n->next == nullptr)
            outKnots[j + 1] = n->record->t1;
    }
    pm_segment_list__free(head);
    *pointsOut = points;
    *knotsOut = outKnots;
    *countOut = m;
    return 0;
}

// Each joint moves two points: the last but one of the segment before it and the second of the
// segment after it. With three points per segment these would be the same middle point for both of
// a segment's joints, so such curves are refused. The work is done on a copy that replaces p only
// at the end, so a failure at a late joint leaves no half-smoothed curve.
int pm_bezier__smooth_joints(double* p, int n, int count, int closed)
{
    if (n <= 3)
        return 1;
    std::vector<double> copy(p, p + 3 * n * count);
    // A closed curve has one more joint, at i = count, where i % count pairs the last segment with
    // the first.
    for (int i = 1; i <= count - 1 + (closed != 0 ? 1 : 0); ++i) {
        double* endSeg = copy.data() + 3 * n * (i - 1);
        double* startSeg = copy.data() + 3 * n * (i % count);
        double u[3], v[3];
        const double hu = pm_vector__unit_direction(endSeg + 3 * (n - 2), endSeg + 3 * (n - 1), u);
        const double hv = pm_vector__unit_direction(startSeg, startSeg + 3, v);
        if (hu < kPmPointTol || hv < kPmPointTol)
            return -3;
        // Tangents that run straight back (a cusp) have no mean direction: the handles would
        // shrink to nothing.
        const double mean[3] = {(u[0] + v[0]) / 2.0, (u[1] + v[1]) / 2.0, (u[2] + v[2]) / 2.0};
        if (pm_vector__length(mean) < kPmPointTol)
            return -3;
        for (int c = 0; c < 3; ++c) {
            const double m = mean[c];
            endSeg[3 * (n - 2) + c] = endSeg[3 * (n - 1) + c] - hu * m;
            startSeg[3 + c] = startSeg[c] + hv * m;
        }
    }
    std::copy(copy.begin(), copy.end(), p);
    return 0;
}

// Here count is the number of knots, not of intervals as in pm_knots__local_parameter. The first
// and last value must differ once there are interior knots.
double* pm_knots__normalize(double* knots, int count)
{
    // Both ends are read before anything is overwritten, and are later set to 0 and 1 outright so
    // that rounding cannot leave them slightly off.
    const double first = knots[0], last = knots[count - 1];
    for (int i = 1; i + 1 < count; ++i)
        knots[i] = (knots[i] - first) / (last - first);
    knots[0] = 0.0;
    knots[count - 1] = 1.0;
    return knots;
}

// count is the number of intervals, so knots[count] is the last knot.
void pm_knots__local_parameter(double x, const double* knots, int count, double* out)
{
    if (x >= knots[count]) {
        *out = 1.0;
        return;
    }
    for (int i = 0; i < count; ++i) {
        // The intervals are half open: an interior knot belongs to the segment that starts there.
        // With knots 0, 0.25, 1, x = 0.25 gives 0 in the second segment. A repeated knot makes an
        // interval that no x satisfies, so the division never meets a zero length.
        if (knots[i] <= x && x < knots[i + 1])
            *out = (x - knots[i]) / (knots[i + 1] - knots[i]);
    }
}

// m and k are the last indices of the lists, that is their interval counts, so out needs room for
// up to m + k + 2 values. Where the two lists agree within tol, the value of a is the one kept.
void pm_knots__merge(const double* a, int m, const double* b, int k, double tol, double* out, int* outCount)
{
    int i = 0, j = 0, n = 0;
    // A value of b can lie near an entry already written although it no longer faces it. For a =
    // 0, 1 and b = 0, 0.0005, 1 with tol 0.001, the first zeros are paired, and 0.0005 is then
    // compared with 1; only this check against the last output drops it.
    auto writeB = [&](double v) {
        if (n == 0 || !(std::fabs(out[n - 1] - v) <= tol))
            out[n++] = v;
    };
    while (i <= m && j <= k) {
        if (std::fabs(a[i] - b[j]) <= tol) {
            out[n++] = a[i];
            ++i;
            ++j;
        } else if (b[j] > a[i]) {
            // Values of a need no such check against b: a value of b is written ahead of a[i] only
            // when it lies more than tol below it.
            out[n++] = a[i++];
        } else {
            writeB(b[j++]);
        }
    }
    while (i <= m)
        out[n++] = a[i++];
    while (j <= k)
        writeB(b[j++]);
    *outCount = n - 1;
}

// Substitutes t = a * s + b into the polynomial and collects powers of s. For p(t) = t * t, ia =
// [1, 3] and ib = [0, 1] this gives a = 2, b = 1 and the coefficients 1, 4, 4 of (2s + 1) squared.
// Coefficients are stored constant term first, three doubles each. When the intervals differ, ib
// must not be empty.
int pm_power__remap(const double* c, int count, const double* ia, const double* ib, double* out)
{
    if (ia[0] == ib[0] && ia[1] == ib[1]) { // EXACT: the same interval
        std::copy(c, c + 3 * count, out);
        return 0;
    }
    const double a = (ia[1] - ia[0]) / (ib[1] - ib[0]);
    const double b = ia[0] - a * ib[0];
    // Pascal's triangle up to row 7, which is what limits count to 8.
    double binom[8][8] = {};
    for (int j = 0; j < 8; ++j) {
        binom[j][0] = 1.0;
        for (int k = 1; k <= j; ++k)
            binom[j][k] = binom[j - 1][k - 1] + (k < j ? binom[j - 1][k] : 0.0);
    }
    for (int k = 0; k < count; ++k) {
        for (int d = 0; d < 3; ++d) {
            double sum = 0.0;
            // Only powers j >= k contribute to the coefficient of s to the k. When b is 0 the term
            // j = k still counts, because std::pow(0, 0) is 1.
            for (int j = k; j < count; ++j)
                sum += binom[j][k] * std::pow(a, k) * std::pow(b, j - k) * c[3 * j + d];
            out[3 * k + d] = sum;
        }
    }
    return 0;
}

// Rejection compares two bounds. A Bezier segment lies in the hull of its control points, so all
// of it is within hi of q, and none of it is closer than reach. Both err on the side of keeping a
// segment.
int pm_bezier__prune_segments(const double* p, int n, int count, const double* q, double tol, int** flags)
{
    *flags = static_cast<int*>(std::malloc(sizeof(int) * std::max(count, 1)));
    if (*flags == nullptr)
        return -10;
    std::vector<double> hi(count), lo(count), reach(count);
    for (int i = 0; i < count; ++i) {
        (*flags)[i] = 1;
        pm_points__distance_range(p + 3 * n * i, n, q, &hi[i], &lo[i]);
        reach[i] = boxDistance(p + 3 * n * i, n, q);
    }
    double best = count > 0 ? lo[0] : 0.0;
    for (int i = 1; i < count; ++i) {
        // Only a segment whose nearest control point improves on the best so far by more than tol
        // is used for pruning. Skipping the others merely leaves more flags at 1.
        if (lo[i] < best - tol) {
            for (int j = 0; j < count; ++j) {
                // Every point of segment i is within hi[i], so a segment that stays farther away
                // than that cannot win. With hi[i] = 5 and tol = 0.001, a reach of 6 is pruned,
                // while 5.0005 is kept.
                if (j != i && reach[j] > hi[i] + tol)
                    (*flags)[j] = 0;
            }
            best = lo[i];
        }
    }
    return 0;
}

// The test for a hit comes before each step, so the tenth step's result is not evaluated any more.
// The outputs are written only on a hit, and the comparison is strict, so tol = 0 never hits.
int pm_curve__project_point_newton(PmCurveEvaluate f, const double* data, int count, double tStart,
                                   const double* target, double tol, double* t, double* point, double* dist)
{
    double s = tStart;
    for (int step = 0; step < 10; ++step) {
        double d[6];
        f(data, count, s, d, 1);
        double diff[3];
        pm_vector__subtract(d, target, diff);
        const double d2 = pm_vector__dot_product(diff, diff);
        if (d2 < tol * tol) {
            *t = s;
            std::copy(d, d + 3, point);
            *dist = std::sqrt(d2);
            return 1;
        }
        // A vanishing derivative gives no direction to move in and would be divided by below.
        const double h = pm_vector__dot_product(d + 3, d + 3);
        if (h < kNumVanishing)
            return -1;
        // The step projects the remaining offset onto the tangent and leaves out the curvature
        // term, so first derivatives are enough. A tiny step means the iteration has settled at a
        // point farther than tol from the target.
        const double l = pm_vector__dot_product(diff, d + 3) / h;
        if (std::fabs(l) < kPmParamTol)
            return -1;
        s = std::clamp(s - l, 0.0, 1.0);
    }
    return -1;
}

// A knot is shared by two handles, one on each side of the joint, and both are laid along the same
// line so that the tangent stays continuous. Changes go to a copy first, so p is written only on
// success.
int pm_bezier__set_tangent_at_knot(double* p, const double* knots, int n, int count, int closed, double x,
                                   const double* dir)
{
    if (n <= 3)
        return 1;
    int joint = -1;
    for (int i = 0; i <= count; ++i) {
        if (std::fabs(knots[i] - x) < kPmParamTol) {
            joint = i;
            break;
        }
    }
    if (joint < 0)
        return -1;
    std::vector<double> copy(p, p + 3 * n * count);
    // The start handle of segment joint (the first segment's at the last knot) and the end
    // handle of segment joint - 1 (the last segment's at the first knot).
    double* startSeg = copy.data() + 3 * n * (joint == count ? 0 : joint);
    double* endSeg = copy.data() + 3 * n * (joint == 0 ? count - 1 : joint - 1);
    double reference[3], d[3];
    // The reference points towards growing parameters in both cases, so the sign test below means
    // the same at the last knot as elsewhere.
    if (joint == count) {
        pm_vector__subtract(endSeg + 3 * (n - 1), endSeg + 3 * (n - 2), reference);
    } else {
        pm_vector__subtract(startSeg + 3, startSeg, reference);
    }
    const double hs = pm_vector__distance(startSeg, startSeg + 3);
    const double he = pm_vector__distance(endSeg + 3 * (n - 2), endSeg + 3 * (n - 1));
    // Both handles are checked, also at an end of an open curve, where only one of them will be
    // moved.
    if (pm_vector__length(reference) < kPmPointTol || hs < kPmPointTol || he < kPmPointTol)
        return -11;
    pm_vector__copy(dir, d);
    pm_vector__normalize(d);
    if (pm_vector__dot_product(d, reference) < 0.0)
        pm_vector__negate(d);
    // On an open curve the wrapped-around segment at the first or last knot is not a neighbour, so
    // its handle must stay as it is.
    if (!(joint == count && closed == 0))
        pm_vector__add_scaled(startSeg, d, hs, startSeg + 3);
    if (!(joint == 0 && closed == 0)) {
        pm_vector__add_scaled(endSeg + 3 * (n - 1), d, -he, endSeg + 3 * (n - 2));
    }
    std::copy(copy.begin(), copy.end(), p);
    return 0;
}

// Both new ends are tested before either is stored, so an error leaves points and knots unchanged.
// Only the two outermost points move; the handles next to them stay, which changes the leg
// lengths.
int pm_bezier__set_end_points(double* p, double* knots, int n, int count, int closed, const double* start,
                              const double* end)
{
    if (closed != 0)
        return -1;
    const int last = n * count - 1;
    if (pm_vector__distance(start, p + 3) < kPmPointTol || pm_vector__distance(end, p + 3 * (last - 1)) < kPmPointTol) {
        return -2;
    }
    pm_vector__copy(start, p);
    pm_vector__copy(end, p + 3 * last);
    // This has to follow the writes, as the spacing is computed from the points now in p.
    pm_knots__from_control_points(p, n, count, knots);
    return 0;
}

namespace {

// The box holds the three minima followed by the three maxima, and is widened by tol on every
// side.
bool outsideBox(const double* q, const double* box, double tol)
{
    for (int k = 0; k < 3; ++k) {
        if (q[k] < box[k] - tol || q[k] > box[3 + k] + tol)
            return true;
    }
    return false;
}

bool onB(const PmOverlapCurves& r, const double* q, double tol)
{
    double t, foot[3];
    return r.onCurve(r.b, r.countB, q, tol, &t, foot) == 1;
}

// Curves can meet at both ends and still run apart between them, like two arcs over one chord. One
// point from the middle of the range tells such a pair from an overlap.
bool midOfAOnB(const PmOverlapCurves& r, double t0, double t1, double tol)
{
    double q[3];
    r.evaluate(r.a, r.countA, (t0 + t1) / 2.0, q);
    return onB(r, q, tol);
}

} // namespace

// p1 is tested against B and p2 against A. The box test comes first because it is far cheaper than
// the projection inside onB.
int pm_overlap__check_from_shared_end(const PmOverlapCurves& r, const double* p1, const double* p2, double c,
                                      double tol, const double* /*boxA*/, const double* boxB)
{
    if (outsideBox(p1, boxB, tol) || !onB(r, p1, tol))
        return 0;
    if (midOfAOnB(r, 0.0, 1.0, tol))
        return 1;
    // A as a whole does not follow B, but B's far end may lie on A. Then only the stretch of A
    // between the shared end c and that point s is judged by its middle.
    double s, foot[3];
    if (r.onCurve(r.a, r.countA, p2, tol, &s, foot) == 1)
        return midOfAOnB(r, c, s, tol) ? 1 : 0;
    return 0;
}

// With both ends of A on B, the whole of A is judged by its middle point. With just one, only a
// part of A is in question.
int pm_overlap__check_ends(const PmOverlapCurves& r, const double* startA, const double* startB, const double* endA,
                           const double* endB, double tol)
{
    const bool s = onB(r, startA, tol), e = onB(r, endA, tol);
    if (s && e)
        return midOfAOnB(r, 0.0, 1.0, tol) ? 1 : 0;
    if (!s && !e)
        return 0;
    // The common stretch would run from the end of A that lies on B (parameter 0 or 1) to the
    // place where an end of B falls on A. The second call runs only if startB is not on A, so
    // other holds the parameter of the first end that is.
    const double bound = s ? 0.0 : 1.0;
    double other, foot[3];
    if (r.onCurve(r.a, r.countA, startB, tol, &other, foot) != 1 &&
        r.onCurve(r.a, r.countA, endB, tol, &other, foot) != 1) {
        return 0;
    }
    return midOfAOnB(r, std::fmin(bound, other), std::fmax(bound, other), tol) ? 1 : 0;
}

// out needs 3 * m * k doubles. With k = 3, the pair i = 1, j = 2 has index 5 and starts at
// out[15].
int pm_points__difference_grid(const double* a, int m, const double* b, int k, double* out)
{
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < k; ++j)
            pm_vector__subtract(a + 3 * i, b + 3 * j, out + 3 * (i * k + j));
    }
    return 0;
}
