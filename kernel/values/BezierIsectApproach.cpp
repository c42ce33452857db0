// The intersection pack's nearest-approach search: Newton walks on the squared distance of the
// two elements, started where the element with more turns has turned by 30 degrees, plus the
// pairs at the four ends.
#include "kernel/values/BezierIsectPack.h"

#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace {

// The walk starts where the walker's tangent has turned by this much.
constexpr double kCandidateTurnRad = std::numbers::pi / 6.0;
// Tangent samples per segment of the candidate scan (the segment's start among them).
constexpr int kCandidateSamples = 20;
// Tangents whose cross product is shorter than this are parallel: a flat place.
constexpr double kParallelSine = 1e-6;
// Walked pairs whose parameter on either element lies this close are one pair; an end pair is
// a repeat when both of its parameters lie this close.
constexpr double kSameParam = 1e-8;
// Newton: steps and parameter moves at most this small have converged.
constexpr double kNewtonStep = 1e-12;
// Newton: pivots at most this small make the step's system singular.
constexpr double kNewtonPivot = 1e-12;
constexpr int kNewtonSteps = 32;
constexpr int kNewtonOscillations = 11;
// A converged pair farther apart than this does not touch.
constexpr double kTouching = 1e-8;
// Distance of a search that found nothing yet.
constexpr double kNoDistance = 1e20;

double clampUnit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

bool BezierIsectPack::nearestOnElement(const SpRBezier& e, const SpCoord3& p, double* t, SpCoord3& foot) const
{
    if (plainForm == 0) {
        return e.getNearestPointOfCurve(p, t, foot, kPmNearestPruneSlack) == 0;
    }
    const SpBezier& plain = e;
    return plain.getNearestPointOfCurve(p, t, foot) == 1;
}

bool BezierIsectPack::derivativesOnElement(const SpRBezier& e, double s, int k, SpCoord3* out) const
{
    if (plainForm == 0)
        return e.getDifferentialVectorsFromPara(s, out, k) == 1;
    const SpBezier& plain = e;
    return plain.getDifferentialVectorsFromPara(s, out, k) == 1;
}

SpCoord3 BezierIsectPack::tangentOnElement(const SpRBezier& e, double s) const
{
    SpCoord3 d[2];
    if (!derivativesOnElement(e, s, 1, d))
        return SpCoord3();
    d[1].unit();
    return d[1];
}

int BezierIsectPack::approachCandidates(const SpRBezier& e, double angleRad, int samples,
                                        std::vector<double>& out) const
{
    try {
        out.assign(1, 0.0);
        const double cosLimit = std::cos(angleRad);
        const int ns = e.getns();
        const double* knots = e.getknotp();
        SpCoord3 reference = tangentOnElement(e, 0.0);
        bool haveFlat = false;
        double flat = 0.0;
        for (int seg = 0; seg < ns; ++seg) {
            bool emitted = false;
            for (int k = 1; k < samples; ++k) {
                const double s = knots[seg] + (knots[seg + 1] - knots[seg]) * k / (samples - 1.0);
                const SpCoord3 tangent = tangentOnElement(e, s);
                const bool parallel = SpCoord3::vectorProduct(tangent, reference).length() < kParallelSine;
                if (parallel && !haveFlat) {
                    flat = s;
                    haveFlat = true;
                } else if (!parallel && haveFlat) {
                    out.push_back(flat);
                    emitted = true;
                    haveFlat = false;
                }
                const bool last = seg == ns - 1 && k == samples - 1;
                if ((!parallel && tangent.scalarProduct(reference) < cosLimit) || last) {
                    out.push_back(s);
                    emitted = true;
                    reference = tangent;
                }
            }
            if (emitted)
                out.push_back((knots[seg] + knots[seg + 1]) / 2.0);
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return 0;
}

int BezierIsectPack::distanceMinimumStarts(const SpRBezier& walker, const SpRBezier& target, bool fromWalker,
                                           int samples, std::vector<Pair>& starts) const
{
    const SpRBezier& from = fromWalker ? walker : target;
    try {
        std::vector<Pair> sampled;
        const int ns = from.getns();
        const double* knots = from.getknotp();
        for (int seg = 0; seg < ns; ++seg) {
            for (int k = seg == 0 ? 0 : 1; k < samples; ++k) {
                const double own = knots[seg] + (knots[seg + 1] - knots[seg]) * k / (samples - 1.0);
                SpCoord3 at[1];
                Pair pair;
                if (derivativesOnElement(from, own, 0, at) && pairAt(walker, target, fromWalker, own, at[0], pair)) {
                    sampled.push_back(pair);
                }
            }
        }
        const int n = static_cast<int>(sampled.size());
        for (int i = 0; i < n; ++i) {
            if ((i == 0 || sampled[i].d <= sampled[i - 1].d) && (i == n - 1 || sampled[i].d <= sampled[i + 1].d)) {
                starts.push_back(sampled[i]);
            }
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return 0;
}

int BezierIsectPack::refinePair(const SpRBezier& walker, const SpRBezier& target, Pair& pair) const
{
    double s = pair.s, t = pair.t;
    double previous[2] = {0.0, 0.0};
    int oscillations = 0;
    for (int step = 0; step < kNewtonSteps; ++step) {
        SpCoord3 a[3], b[3];
        if (!derivativesOnElement(walker, s, 2, a) || !derivativesOnElement(target, t, 2, b)) {
            return -1;
        }
        // Half the gradient and Hessian of |A(s) - B(t)|^2.
        const SpCoord3 d = a[0] - b[0];
        double h[4] = {a[1].scalarProduct(a[1]) + d.scalarProduct(a[2]), -a[1].scalarProduct(b[1]),
                       -a[1].scalarProduct(b[1]), b[1].scalarProduct(b[1]) - d.scalarProduct(b[2])};
        double delta[2] = {-d.scalarProduct(a[1]), d.scalarProduct(b[1])};
        if (pm_matrix__solve(h, 2, kNewtonPivot, delta, 1) != 0)
            return -1;
        if (delta[0] * previous[0] < 0.0 || delta[1] * previous[1] < 0.0) {
            if (++oscillations >= kNewtonOscillations)
                return -2;
        }
        const double ns = clampUnit(s + delta[0]), nt = clampUnit(t + delta[1]);
        const bool converged = (std::fabs(delta[0]) <= kNewtonStep && std::fabs(delta[1]) <= kNewtonStep) ||
                               (std::fabs(ns - s) <= kNewtonStep && std::fabs(nt - t) <= kNewtonStep);
        s = ns;
        t = nt;
        previous[0] = delta[0];
        previous[1] = delta[1];
        if (!converged)
            continue;
        SpCoord3 p[1], q[1];
        if (!derivativesOnElement(walker, s, 0, p) || !derivativesOnElement(target, t, 0, q)) {
            return -1;
        }
        pair.s = s;
        pair.t = t;
        pair.p = p[0];
        pair.q = q[0];
        pair.d = p[0].distance(q[0]);
        return pair.d > kTouching ? 3 : 0;
    }
    return -3;
}

bool BezierIsectPack::pairAt(const SpRBezier& walker, const SpRBezier& target, bool onWalker, double own,
                             const SpCoord3& e, Pair& pair) const
{
    double f = 0.0;
    SpCoord3 foot;
    if (!nearestOnElement(onWalker ? target : walker, e, &f, foot))
        return false;
    pair.s = onWalker ? own : f;
    pair.t = onWalker ? f : own;
    pair.p = onWalker ? e : foot;
    pair.q = onWalker ? foot : e;
    pair.d = e.distance(foot);
    return true;
}

int BezierIsectPack::nearestApproach(double t)
{
    if (curve.getns() < 1 || other.getns() < 1)
        return -1;
    std::vector<double> candidates[2];
    std::vector<Pair> pairs;
    try {
        pairs.reserve(kCurveResults);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    for (int e = 0; e < 2; ++e) {
        const int status =
            approachCandidates(e == 0 ? curve : other, kCandidateTurnRad, kCandidateSamples, candidates[e]);
        if (status < 0)
            return status;
    }
    // The element with more candidates walks; the curve on equal counts.
    const bool curveWalks = candidates[0].size() >= candidates[1].size();
    const SpRBezier& walker = curveWalks ? curve : other;
    const SpRBezier& target = curveWalks ? other : curve;

    // End pairs: each end of each element with its nearest point on the other (walker's start,
    // walker's end, target's start, target's end).
    Pair ends[4];
    bool endFound[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k) {
        const bool onWalker = k < 2;
        const double own = k % 2 == 0 ? 0.0 : 1.0;
        SpCoord3 e;
        if (own == 0.0) { // EXACT: the two ends
            (onWalker ? walker : target).startPoint(e);
        } else {
            (onWalker ? walker : target).endPoint(e);
        }
        endFound[k] = pairAt(walker, target, onWalker, own, e, ends[k]);
    }

    // The walk starts at the walker's candidates and, since a start at a turn can still fall
    // into the basin of another local approach (a joint nearby is enough), also wherever the
    // distance of either element to the other, sampled as the candidates were, has a local
    // minimum.
    std::vector<Pair> starts;
    try {
        for (const double s : candidates[curveWalks ? 0 : 1]) {
            SpCoord3 at[1];
            Pair pair;
            if (derivativesOnElement(walker, s, 0, at) && pairAt(walker, target, /*onWalker=*/true, s, at[0], pair)) {
                starts.push_back(pair);
            }
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    for (const bool fromWalker : {true, false}) {
        const int status = distanceMinimumStarts(walker, target, fromWalker, kCandidateSamples, starts);
        if (status < 0)
            return status;
    }
    double best = kNoDistance;
    bool overflow = false;
    for (Pair pair : starts) {
        const int status = refinePair(walker, target, pair);
        if (status != 0 && status != 3)
            continue;
        if (pair.d > best + t)
            continue;
        const bool repeat = std::any_of(pairs.begin(), pairs.end(), [&](const Pair& q) {
            return std::fabs(q.s - pair.s) <= kSameParam || std::fabs(q.t - pair.t) <= kSameParam;
        });
        if (repeat)
            continue;
        // A pair nearer by more than the tolerance makes every stored pair a mere local
        // approach: they go.
        if (!pairs.empty() && std::fabs(best - pair.d) > t)
            pairs.clear();
        if (pairs.empty() || pair.d < best)
            best = pair.d;
        pairs.push_back(pair);
        if (static_cast<int>(pairs.size()) == kWalkedPairs) {
            overflow = true;
            break;
        }
    }

    // The end pairs, then the corners: Newton cannot settle on a kink, where the nearest
    // pair often lies (a corner of an outline), so each inner joint where an element turns
    // is tried with its nearest point on the other element, as its ends are.
    int fallback = -1; // index of the walker's start pair stored because the walk found none
    int first = 0;
    if (pairs.empty() && endFound[0]) {
        pairs.push_back(ends[0]);
        best = ends[0].d;
        fallback = 0;
        first = 1;
    }
    auto tryPair = [&](const Pair& e) {
        if (e.d > best || static_cast<int>(pairs.size()) >= kCurveResults)
            return;
        for (int i = 0; i < static_cast<int>(pairs.size()); ++i) {
            if (i != fallback && std::fabs(pairs[i].s - e.s) < kSameParam && std::fabs(pairs[i].t - e.t) < kSameParam) {
                return;
            }
        }
        if (e.d < best - t) {
            pairs.clear();
            fallback = -1;
            overflow = false;
        }
        if (overflow)
            return;
        pairs.push_back(e);
        best = e.d;
    };
    for (int k = first; k < 4; ++k) {
        if (endFound[k])
            tryPair(ends[k]);
    }
    for (const bool onWalker : {true, false}) {
        const SpRBezier& e = onWalker ? walker : target;
        const int nc = e.getnc();
        const double* cv = e.getcvp();
        for (int i = 1; i < e.getns(); ++i) {
            const double* in = cv + 3 * (nc * i - 1);
            const double* out = cv + 3 * nc * i;
            SpCoord3 toJoint(in[0] - in[-3], in[1] - in[-2], in[2] - in[-1]);
            SpCoord3 fromJoint(out[3] - out[0], out[4] - out[1], out[5] - out[2]);
            toJoint.unit();
            fromJoint.unit();
            const bool smooth = SpCoord3::vectorProduct(toJoint, fromJoint).length() < kParallelSine &&
                                toJoint.scalarProduct(fromJoint) > 0.0;
            Pair corner;
            if (!smooth &&
                pairAt(walker, target, onWalker, e.getknotp()[i], SpCoord3(out[0], out[1], out[2]), corner)) {
                tryPair(corner);
            }
        }
    }

    // Out, the curve's values first whichever element walked.
    distance = pairs.empty() ? 0.0 : best;
    approachCount = static_cast<int>(pairs.size());
    for (int i = 0; i < approachCount; ++i) {
        const Pair& p = pairs[i];
        pointsOnCurve[i] = curveWalks ? p.p : p.q;
        paramsOnCurve[i] = curveWalks ? p.s : p.t;
        pointsOnOther[i] = curveWalks ? p.q : p.p;
        paramsOnOther[i] = curveWalks ? p.t : p.s;
    }
    return overflow ? kApproachOverflow : 0;
}
