// Nearest points on curves, piecewise evaluation and knot spacing.
#include "kernel/evalcore/PmCurveNearest.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Sine between the end tangents below which a run of cubics is tried as one straight line;
// looser than parallel because every point is then held to the caller's tolerance.
constexpr double kStraightEndsSine = 1e-4;
// Few steps suffice because the callers in the merging code pass a start parameter already close
// to the foot.
constexpr int kProjectSteps = 3;
constexpr int kNewtonSteps = 30;
constexpr int kMaxReversals = 10;
// The literals 0.01 and 0.99 in pm_bezier__nearest_points_many are the first and last but one
// sample for this count, so they have to change with it.
constexpr int kSamples = 100;
// Reaching this many candidates also ends the sampling loop.
constexpr int kCandidateRoom = 30;
// Serves both as a distance and as a parameter tolerance.
constexpr double kNearTol = 1e-6;

// Newton on the projection; returns false at a stop (flat derivative or tiny step).
template <class Accept> bool projectSteps(const double* p, int n, double& s, const double* q, double* c, Accept accept)
{
    // s is updated in place and c receives each evaluated point, so the caller sees the state at
    // the stop. accept decides on the offset from q; true is returned only when it agrees, and
    // running out of steps counts as a stop.
    for (int step = 0; step < kProjectSteps; ++step) {
        double d[6];
        pm_bezier__derivatives(p, n, s, d, 1);
        std::copy(d, d + 3, c);
        double diff[3];
        pm_vector__subtract(c, q, diff);
        if (accept(diff))
            return true;
        const double h = pm_vector__dot_product(d + 3, d + 3);
        if (h < kNumVanishing)
            return false;
        const double l = pm_vector__dot_product(diff, d + 3) / h;
        if (std::fabs(l) < kPmParamTol)
            return false;
        s = std::clamp(s - l, 0.0, 1.0);
    }
    return false;
}

} // namespace

// A hit needs a distance strictly below tol. On a miss the result is -1 and t, foot and dist are
// left alone, even if the iteration came to rest at the nearest point.
int pm_bezier__project_point(const double* p, int n, double tStart, const double* q, double tol, double* t,
                             double* foot, double* dist)
{
    double s = tStart, c[3];
    double found = -1.0;
    const bool hit = projectSteps(p, n, s, q, c, [&](const double* diff) {
        const double d2 = pm_vector__dot_product(diff, diff);
        if (d2 < tol * tol) {
            found = std::sqrt(d2);
            return true;
        }
        return false;
    });
    if (!hit)
        return -1;
    *t = s;
    std::copy(c, c + 3, foot);
    *dist = found;
    return 1;
}

// The accept function always declines, so the steps run until they stall or are used up. The
// result is measured to an actual point of the curve, so for parameters in [0, 1] it can overstate
// the true distance but not understate it. A merge test built on it therefore errs towards
// refusing.
double pm_bezier__project_point_distance(const double* p, int n, double tStart, const double* q, double* t,
                                         double* foot)
{
    double s = tStart, c[3];
    projectSteps(p, n, s, q, c, [](const double*) { return false; });
    *t = s;
    std::copy(c, c + 3, foot);
    return pm_vector__distance(c, q);
}

// The maximum comes before the minimum in the argument list. n must be at least 1, since the first
// point seeds both.
void pm_points__distance_range(const double* p, int n, const double* q, double* max, double* min)
{
    *max = *min = pm_vector__distance(p, q);
    for (int i = 1; i < n; ++i) {
        const double d = pm_vector__distance(p + 3 * i, q);
        *min = std::fmin(*min, d);
        *max = std::fmax(*max, d);
    }
}

// Derivatives come out with respect to the global parameter t. Success is 1 and failure -1, so
// callers test for a negative value, not for nonzero.
int pm_bezier__piecewise_derivatives(const double* p, const double* knots, int n, int segments, double t, double* out,
                                     int k)
{
    if (t < 0.0 || t > 1.0 || segments < 1 || n < 1 || n > kBezierMaxOrder || k < 0 || k >= n)
        return -1;
    int i = 0;
    // A t on an interior knot goes to the segment that ends there, the opposite of
    // pm_knots__local_parameter. With knots 0, 0.5, 1, t = 0.5 is evaluated at local parameter 1
    // of the first segment. The last segment takes whatever remains.
    while (i + 1 < segments && !(t <= knots[i + 1]))
        ++i;
    const double span = knots[i + 1] - knots[i];
    if (!(span > 0.0))
        return -1;
    pm_bezier__derivatives(p + 3 * n * i, n, (t - knots[i]) / span, out, k);
    // Chain rule: the local parameter runs 1 / span times as fast as t, so derivative j is divided
    // by span j times. For span 0.5 the first derivative is doubled and the second multiplied by
    // 4.
    double f = 1.0;
    for (int j = 1; j <= k; ++j) {
        f /= span;
        for (int c = 0; c < 3; ++c)
            out[3 * j + c] *= f;
    }
    return 1;
}

// Newton's method on the squared distance, with the parameter held inside range. It looks for a
// zero of the derivative, which may also be a farthest point, so pm_bezier__nearest_points_many
// compares distances afterwards. A return of -1 means no usable step, -2 too much oscillation.
int pm_bezier__nearest_point_newton(const double* p, const double* knots, int n, int segments, const double* q,
                                    double tStart, const double* range, double* t, double* foot, double* dist)
{
    double s = tStart, previous = 0.0;
    int reversals = 0;
    for (int it = 0; it < kNewtonSteps; ++it) {
        double d[9];
        if (pm_bezier__piecewise_derivatives(p, knots, n, segments, s, d, std::min(2, n - 1)) < 0)
            return -1;
        // A segment of two points has no second derivative to ask for, as the order must stay
        // below n; for a straight line it is zero.
        if (n < 3)
            std::fill(d + 6, d + 9, 0.0);
        double diff[3];
        pm_vector__subtract(d, q, diff);
        if (pm_vector__length(diff) <= kNearTol)
            break;
        // Checked only for the starting point. At a range end with the offset along the tangent,
        // or with no tangent at all, the start is given up; pm_bezier__nearest_points_many has its
        // own measurement of both ends to fall back on.
        if (it == 0 && (std::fabs(s - range[0]) < kNearTol || std::fabs(s - range[1]) < kNearTol)) {
            double x[3];
            pm_vector__cross_product(d + 3, diff, x);
            if (pm_vector__length(x) < kNumVanishing)
                return -1;
        }
        // First and second derivative of the squared distance. Unlike projectSteps, the curvature
        // term is included here, which makes the convergence quadratic near a regular solution.
        const double g1 = 2.0 * pm_vector__dot_product(diff, d + 3);
        const double g2 = 2.0 * (pm_vector__dot_product(d + 3, d + 3) + pm_vector__dot_product(diff, d + 6));
        if (std::fabs(g2) < kNumVanishing)
            return -1;
        const double step = g1 / g2;
        s = std::clamp(s - step, range[0], range[1]);
        // The unclamped step is tested. If the minimum lies at a range end, the step may keep
        // pushing outwards while s stays put; the loop then uses up its steps and still returns 0
        // with s at that end.
        if (std::fabs(step) <= kPmStepTol)
            break;
        // Counts changes of direction, so an iteration that swings to and fro is given up at the
        // eleventh one.
        if (step * previous < 0.0 && ++reversals > kMaxReversals)
            return -2;
        previous = step;
    }
    // s may have moved since d was computed, so the point is evaluated again to match the returned
    // parameter.
    double point[3];
    pm_bezier__piecewise_derivatives(p, knots, n, segments, s, point, 0);
    *t = s;
    std::copy(point, point + 3, foot);
    *dist = pm_vector__distance(point, q);
    return 0;
}

// The distance to q is sampled along the curve, and Newton is started wherever it turns or stays
// flat. The candidates are then reduced to those tied for the smallest distance. The result is 0,
// 3 when more distinct points exist than capacity allows, or -1 when the curve cannot be evaluated
// at 0.
int pm_bezier__nearest_points_many(const double* p, const double* knots, int n, int segments, int capacity,
                                   const double* q, int* count, double* ts, double* feet, double* best)
{
    double c0[3], c1[3];
    if (pm_bezier__piecewise_derivatives(p, knots, n, segments, 0.0, c0, 0) < 0)
        return -1;
    pm_bezier__piecewise_derivatives(p, knots, n, segments, 1.0, c1, 0);
    const double d0 = pm_vector__distance(c0, q), d1 = pm_vector__distance(c1, q);
    double endT = 1.0, endFoot[3];
    // The nearer end seeds best, so an interior candidate has to match or beat it. On a tie the
    // end at 1 is remembered.
    if (d1 > d0) {
        endT = 0.0;
        std::copy(c0, c0 + 3, endFoot);
        *best = d0;
    } else {
        std::copy(c1, c1 + 3, endFoot);
        *best = d1;
    }
    struct Candidate {
        double d, t, foot[3];
    };
    std::vector<Candidate> found;
    const double range[2] = {0.0, 1.0};
    double previousD = 0.0, previousDelta = 0.0;
    for (int i = 0; i <= kSamples && static_cast<int>(found.size()) < kCandidateRoom; ++i) {
        const double t = static_cast<double>(i) / kSamples;
        double c[3];
        pm_bezier__piecewise_derivatives(p, knots, n, segments, t, c, 0);
        const double d = pm_vector__distance(c, q);
        const double delta = d - previousD;
        double starts[2];
        bool propose = false;
        // The distance was still falling over the previous interval, so the minimum may be at the
        // end, where no later sample could reveal a turn.
        if (i == kSamples && previousDelta < 0.0) {
            starts[0] = 0.99, starts[1] = 1.0, propose = true;
        } else if (i > 0) {
            // At i = 0 there is no previous sample and delta is just the distance itself. This is
            // why i = 1 looks only at its own delta and the sign test waits until i > 1.
            if (i == 1 && delta > 0.0) {
                starts[0] = 0.0, starts[1] = 0.01, propose = true;
            } else if (std::fabs(delta) < kPmPointTol || (i > 1 && previousDelta * delta < 0.0)) {
                // A sign change at sample i places the turn around sample i - 1, so both are
                // tried. At i = 50 the starts are 0.5 and 0.49.
                starts[0] = t, starts[1] = (i - 1.0) / kSamples, propose = true;
            }
        }
        if (propose) {
            for (double s : starts) {
                Candidate cand;
                if (pm_bezier__nearest_point_newton(p, knots, n, segments, q, s, range, &cand.t, cand.foot, &cand.d) !=
                    0) {
                    continue;
                }
                // best can still shrink later, so a candidate accepted here may be outdated by the
                // end; the loop over found filters again.
                if (cand.d > *best + kNearTol)
                    continue;
                *best = std::fmin(*best, cand.d);
                if (static_cast<int>(found.size()) < kCandidateRoom)
                    found.push_back(cand);
            }
        }
        previousDelta = delta;
        previousD = d;
    }
    int out = 0;
    for (const Candidate& c : found) {
        if (!(c.d < *best + kNearTol))
            continue;
        // Neighbouring starts usually converge to the same parameter, so the same foot turns up
        // several times and is reported once.
        bool repeated = false;
        for (int j = 0; j < out && !repeated; ++j)
            repeated = std::fabs(ts[j] - c.t) < kNearTol;
        if (repeated)
            continue;
        // The arrays are full and another distinct point is waiting. Those already stored remain
        // usable.
        if (out == capacity) {
            *count = capacity;
            return 3;
        }
        ts[out] = c.t;
        std::copy(c.foot, c.foot + 3, feet + 3 * out);
        ++out;
    }
    // No candidate matched the nearer end, so that end is the answer.
    if (out == 0 && capacity > 0) {
        ts[0] = endT;
        std::copy(endFoot, endFoot + 3, feet);
        out = 1;
    }
    *count = out;
    return 0;
}

// Each segment gets a share of [0, 1] in proportion to its control polygon. Lengths 1 and 3 give
// the knots 0, 0.25, 1. knots needs segments + 1 entries.
int pm_knots__from_polygon_lengths(const double* p, int n, int segments, double* knots)
{
    std::vector<double> lengths(segments, 0.0);
    double total = 0.0;
    for (int s = 0; s < segments; ++s) {
        for (int i = 0; i + 1 < n; ++i)
            lengths[s] += pm_vector__distance(p + 3 * (n * s + i), p + 3 * (n * s + i + 1));
        total += lengths[s];
    }
    knots[0] = 0.0;
    double sum = 0.0;
    for (int s = 1; s < segments; ++s) {
        sum += lengths[s - 1];
        // Coinciding control points have no lengths to share: the knots are spread evenly.
        knots[s] = total > 0.0 ? sum / total : static_cast<double>(s) / segments;
    }
    knots[segments] = 1.0;
    return 0;
}

// Chooses interval lengths so that the speed, leg over interval, is the same on both sides of each
// joint. With an incoming leg b = 1 and an outgoing leg a = 2, the second interval is twice the
// first and the knots are 0, 1/3, 1.
int pm_knots__from_control_points(const double* p, int n, int segments, double* knots)
{
    std::vector<double> interval(segments, 1.0);
    for (int i = 1; i < segments; ++i) {
        const double b = pm_vector__distance(p + 3 * (n * i - 2), p + 3 * (n * i - 1));
        const double a = pm_vector__distance(p + 3 * (n * i), p + 3 * (n * i + 1));
        // A leg of zero length would make this interval zero or infinite and spoil all later ones,
        // so the whole spacing falls back to polygon lengths.
        if (a == 0.0 || b == 0.0)
            return pm_knots__from_polygon_lengths(p, n, segments, knots); // EXACT
        interval[i] = interval[i - 1] * a / b;
    }
    double total = 0.0;
    for (double v : interval)
        total += v;
    knots[0] = 0.0;
    double sum = 0.0;
    for (int i = 0; i < segments; ++i) {
        sum += interval[i];
        knots[i + 1] = sum / total;
    }
    // Set outright, so that evaluation at t = 1 does not depend on how the quotient rounds.
    knots[segments] = 1.0;
    return 0;
}

// u leaves the start point and v arrives at the end point. Both are normalised, so the length of
// their cross product is the sine of the angle between them.
int pm_bezier__is_closed_smooth(const double* p, int n, int segments)
{
    const int last = n * segments - 1;
    if (!(pm_vector__distance(p + 3 * last, p) < kPmPointTol))
        return 0;
    double u[3], v[3], x[3];
    pm_vector__subtract(p + 3, p, u);
    pm_vector__subtract(p + 3 * last, p + 3 * (last - 1), v);
    pm_vector__normalize(u);
    pm_vector__normalize(v);
    pm_vector__cross_product(u, v, x);
    return pm_vector__length(x) < kPmParallelTol ? 1 : 0;
}

namespace {

// Squared distance of q from the line through a and b (from a when they coincide).
double lineDistance2(const double* a, const double* b, const double* q)
{
    // The cross product's length is base times height of the parallelogram, so its square over the
    // squared base is the squared height. For a = (0,0,0), b = (2,0,0) and q = (1,3,0) that is 36
    // / 4 = 9. Callers therefore compare squared lengths.
    double d[3], w[3], x[3];
    pm_vector__subtract(b, a, d);
    pm_vector__subtract(q, a, w);
    const double dd = pm_vector__dot_product(d, d);
    if (dd == 0.0)
        return pm_vector__dot_product(w, w); // EXACT: a point chord
    pm_vector__cross_product(d, w, x);
    return pm_vector__dot_product(x, x) / dd;
}

} // namespace

// Replaces the caller's arrays, which must come from malloc because they are freed here. A cubic
// that is not straight also returns 0, with everything unchanged, so count is what shows a
// conversion.
int pm_bezier__cubic_to_line(void*, void*, double** points, double** knots, int* count)
{
    const double* p = *points;
    if (lineDistance2(p, p + 9, p + 3) > kNumVanishing || lineDistance2(p, p + 9, p + 6) > kNumVanishing)
        return 0;
    auto* pts = static_cast<double*>(std::malloc(6 * sizeof(double)));
    auto* ks = static_cast<double*>(std::malloc(2 * sizeof(double)));
    if (pts == nullptr || ks == nullptr) {
        std::free(pts);
        std::free(ks);
        return -10;
    }
    std::copy(p, p + 3, pts);
    std::copy(p + 9, p + 12, pts + 3);
    ks[0] = 0.0;
    ks[1] = 1.0;
    // The old arrays go only after both allocations succeeded and the end points were copied, as p
    // still refers to them until then.
    std::free(*points);
    std::free(*knots);
    *points = pts;
    *knots = ks;
    *count = 2;
    return 0;
}

// Up to two points count as collinear, as there is nothing between the ends to test. ends takes
// six doubles and is written only on success.
int pm_points__collinear_chord(void*, void*, const double* p, int n, double* ends)
{
    for (int i = 1; i + 1 < n; ++i) {
        if (lineDistance2(p, p + 3 * (n - 1), p + 3 * i) > kNumVanishing)
            return -1;
    }
    std::copy(p, p + 3, ends);
    std::copy(p + 3 * (n - 1), p + 3 * n, ends + 3);
    return 0;
}

// First tries the whole curve as one line, then merges greedily from left to right. Unlike
// pm_bezier__merge_segments, each trial is compared with the original segments, so no deviation
// has to be carried along. On success nOut is 2 for the line and 4 for cubics; count is the number
// of segments.
int pm_bezier__merge_cubic_segments(double tol, const double* p, const double* knots, int segments, double** points,
                                    double** knotsOut, int* count, int* nOut)
{
    *points = nullptr;
    *knotsOut = nullptr;
    *count = 0;
    const int last = 4 * segments - 1;
    double u[3], v[3], x[3], dir[3];
    pm_vector__subtract(p + 3, p, u);
    pm_vector__subtract(p + 3 * last, p + 3 * (last - 1), v);
    pm_vector__normalize(u);
    pm_vector__normalize(v);
    pm_vector__cross_product(u, v, x);
    pm_vector__copy(u, dir);
    bool straight = pm_vector__length(x) < kStraightEndsSine;
    // dir has unit length, so the cross product's length is the distance from the line through the
    // first point. Testing control points is enough, because the curve lies in their hull.
    for (int i = 0; i <= last && straight; ++i) {
        double w[3], c[3];
        pm_vector__subtract(p + 3 * i, p, w);
        pm_vector__cross_product(dir, w, c);
        straight = pm_vector__length(c) <= tol;
    }
    if (straight) {
        *points = static_cast<double*>(std::malloc(6 * sizeof(double)));
        *knotsOut = static_cast<double*>(std::malloc(2 * sizeof(double)));
        if (*points == nullptr || *knotsOut == nullptr) {
            std::free(*points);
            std::free(*knotsOut);
            *points = *knotsOut = nullptr;
            return -10;
        }
        std::copy(p, p + 3, *points);
        std::copy(p + 3 * last, p + 3 * last + 3, *points + 3);
        (*knotsOut)[0] = 0.0;
        (*knotsOut)[1] = 1.0;
        *count = 1;
        *nOut = 2;
        return 0;
    }
    std::vector<double> out;
    int first = 0;
    while (first < segments) {
        // Grow the run [first, end) while the merged cubic holds every covered segment.
        int end = first + 1;
        double best[12];
        std::copy(p + 12 * first, p + 12 * first + 12, best);
        // The run stops at the first extension that fails; longer ones are not tried, and best
        // keeps the last cubic that held.
        for (int next = first + 2; next <= segments; ++next) {
            const double a0 = knots[first], a1 = knots[next];
            const double* s0 = p + 12 * first;
            const double* s1 = p + 12 * (next - 1);
            double m[12];
            // Handle factors for stretching the outer segments to the whole run. For knots 0,
            // 0.25, 1 they are 4 at the start and 4/3 at the end. The intervals of the outer
            // segments must not be empty.
            const double l0 = (a1 - a0) / (knots[first + 1] - knots[first]);
            const double l1 = (a1 - a0) / (knots[next] - knots[next - 1]);
            for (int c = 0; c < 3; ++c) {
                m[c] = s0[c];
                m[3 + c] = s0[c] + (s0[3 + c] - s0[c]) * l0;
                m[6 + c] = s1[9 + c] + (s1[6 + c] - s1[9 + c]) * l1;
                m[9 + c] = s1[9 + c];
            }
            bool holds = true;
            for (int sgm = first; sgm < next && holds; ++sgm) {
                for (int i = 0; i <= 6 && holds; ++i) {
                    double q[3], t, foot[3], dist;
                    pm_bezier__point(p + 12 * sgm, 4, i / 6.0, q);
                    // The sample's position in the run's parameter range is its start value. In a
                    // run from 0 to 1, the middle sample (i = 3) of a segment on [0.25, 1] starts
                    // at 0.625.
                    const double start = (knots[sgm] + (knots[sgm + 1] - knots[sgm]) * i / 6.0 - a0) / (a1 - a0);
                    holds = pm_bezier__project_point(m, 4, start, q, tol, &t, foot, &dist) == 1;
                }
            }
            if (!holds)
                break;
            end = next;
            std::copy(m, m + 12, best);
        }
        out.insert(out.end(), best, best + 12);
        first = end;
    }
    const int m = static_cast<int>(out.size()) / 12;
    *points = static_cast<double*>(std::malloc(out.size() * sizeof(double)));
    *knotsOut = static_cast<double*>(std::malloc((m + 1) * sizeof(double)));
    if (*points == nullptr || *knotsOut == nullptr) {
        std::free(*points);
        std::free(*knotsOut);
        *points = *knotsOut = nullptr;
        return -10;
    }
    std::copy(out.begin(), out.end(), *points);
    // The knots are derived afresh from the merged legs instead of being picked from the input, so
    // speeds match across the remaining joints.
    pm_knots__from_control_points(*points, 4, m, *knotsOut);
    *count = m;
    *nOut = 4;
    return 0;
}

// Compares leg over span at both ends, leaving out the factor n - 1 that the true derivatives
// share. The faster end has its handle shortened to the other's speed, with its direction kept.
// With legs 2 and 1 and both spans 0.5 the speeds are 4 and 2, so the first leg becomes 2 * 0.5 =
// 1. Equal speeds change nothing.
int pm_bezier__balance_end_speeds(int n, int segments, const double* knots, double* p)
{
    const int last = n * segments - 1;
    const double firstSpan = knots[1] - knots[0], lastSpan = knots[segments] - knots[segments - 1];
    const double legStart = pm_vector__distance(p, p + 3),
                 legEnd = pm_vector__distance(p + 3 * last, p + 3 * (last - 1));
    const double vs = legStart / firstSpan, ve = legEnd / lastSpan;
    if (vs > ve && legStart > 0.0) {
        double d[3];
        pm_vector__unit_direction(p, p + 3, d);
        pm_vector__add_scaled(p, d, ve * firstSpan, p + 3);
    } else if (ve > vs && legEnd > 0.0) {
        double d[3];
        pm_vector__unit_direction(p + 3 * last, p + 3 * (last - 1), d);
        pm_vector__add_scaled(p + 3 * last, d, vs * lastSpan, p + 3 * (last - 1));
    }
    return 0;
}
