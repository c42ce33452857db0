// Common tangents of two rational segments.
#include "kernel/evalcore/PmRTangents.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmMatrix.h"
#include "kernel/evalcore/PmRBezier.h"
#include "kernel/evalcore/PmRCurveQuery.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Model units: the acceptance tolerance of the crossings of a sampled tangent line with the
// other segment; only their count matters, so it is tight.
constexpr double kTangentLineCrossing = 1e-8;
// Tangents whose parameters agree this closely are one. The refinement stops once both
// conditions are below 1e-6, which leaves converged parameters scattered by about 1e-7, so
// the 1e-8 of an exact solution would report one tangent several times.
constexpr double kSameParameter = 1e-6;
// One below the 30 rows of the arrays in PmCommonTangents. Since store reports full on reaching 29
// and the callers stop on that answer, its write at index count stays inside the arrays.
constexpr int kMaxStored = 29;

// For unit vectors this is the sine of the angle between them, so equal and opposite directions
// both give 0 and tests against kPmParallelTol ignore orientation.
double crossLength(const double* a, const double* b)
{
    double c[3];
    pm_vector__cross_product(a, b, c);
    return pm_vector__length(c);
}

// Adds a result unless one with both parameters within 1e-8 is stored: false when full.
bool store(PmCommonTangents& out, const double* pa, const double* pb, const double* ta, const double* tb, double sa,
           double sb, double m)
{
    // Both parameters must agree for a repeat: (0.2, 0.7) and (0.2, 0.3) touch the second segment
    // at different places and are two tangents. A repeat answers true, because it takes no room
    // and the search may go on; the result stored first is the one kept.
    for (int i = 0; i < out.count; ++i) {
        if (std::fabs(out.tA[i] - sa) <= kSameParameter && std::fabs(out.tB[i] - sb) <= kSameParameter) {
            return true;
        }
    }
    const int i = out.count;
    pm_vector__copy(pa, out.pointA[i]);
    pm_vector__copy(pb, out.pointB[i]);
    pm_vector__copy(ta, out.tangentA[i]);
    pm_vector__copy(tb, out.tangentB[i]);
    out.tA[i] = sa;
    out.tB[i] = sb;
    out.measure[i] = m;
    return ++out.count < kMaxStored;
}

// Point and unit tangent of a segment at t.
bool pointAndTangent(const double* h, int n, double t, double* p, double* tangent)
{
    // Point in d[0..2] and first derivative in d[3..5]. The derivative's length is discarded, so
    // callers compare directions only.
    double d[6];
    if (pm_rbezier__derivatives(h, n, t, d, 1) != 0)
        return false;
    pm_vector__copy(d, p);
    pm_vector__unit_of(d + 3, tangent);
    return true;
}

} // namespace

// Sorts the input into three cases by the line flags of the two control polygons: two curves go to
// the general search, two lines need only a collinearity test, and a line with a curve reduces to
// the tangents from one point. out.count is cleared first, so the early returns leave an empty
// result.
int pm_rbezier__common_tangents(const double* a, int nA, const double* b, int nB, const double* scales,
                                PmCommonTangents& out)
{
    out.count = 0;
    // The Euclidean copies below are fixed arrays of kRBezierMaxOrder points, and the line cases
    // read the first two points, hence both bounds.
    if (nA < 2 || nA > kRBezierMaxOrder || nB < 2 || nB > kRBezierMaxOrder)
        return 0;
    double ea[3 * kRBezierMaxOrder], eb[3 * kRBezierMaxOrder];
    if (pm_rbezier__to_euclidean(a, nA, 4, ea) != 0 || pm_rbezier__to_euclidean(b, nB, 4, eb) != 0) {
        return 0;
    }
    int lineA = 0, lineB = 0;
    double na[3], nb[3];
    const int planeA = pm_points__plane_normal(ea, nA, &lineA, na);
    const int planeB = pm_points__plane_normal(eb, nB, &lineB, nb);
    if (planeA != 1 || planeB != 1)
        return 0;
    // Two curves share a plane when their normals are parallel, in either sense, and the offset
    // between their first points has no component along the normal. Parallel planes a distance
    // apart pass the first test and fail the second.
    if (lineA == 0 && lineB == 0) {
        if (crossLength(na, nb) > kPmParallelTol)
            return 0;
        double gap[3];
        pm_vector__subtract(ea, eb, gap);
        if (std::fabs(pm_vector__dot_product(na, gap)) > kPmPointTol)
            return 0;
        return pm_rbezier__common_tangents_general(a, nA, b, nB, scales, out);
    }
    // Collinear lines have their whole carrier in common, so one representative is stored,
    // touching at both first points with parameters 0. If those points coincide, ab stays the zero
    // vector, its cross product is 0 and the test passes.
    if (lineA != 0 && lineB != 0) {
        double da[3], db[3], ab[3];
        pm_vector__unit_direction(ea, ea + 3, da);
        pm_vector__unit_direction(eb, eb + 3, db);
        pm_vector__unit_direction(ea, eb, ab);
        if (crossLength(da, db) > kPmParallelTol || crossLength(da, ab) > kPmParallelTol)
            return -1;
        (void)store(out, ea, eb, da, db, 0.0, 0.0, crossLength(da, ab));
        return 0;
    }
    // One line L and one curve C: the curve's tangent points from L's first point that lie on
    // L's carrier.
    const bool aIsLine = lineA != 0;
    const double* lh = aIsLine ? a : b;
    const double* le = aIsLine ? ea : eb;
    const double* ch = aIsLine ? b : a;
    const int nc = aIsLine ? nB : nA;
    (void)lh;
    double dl[3];
    pm_vector__unit_direction(le, le + 3, dl);
    // The point search wants the scale of the curve's derivative followed by that of the offset,
    // so the curve's own entry is picked: scales[1] when A is the line, scales[0] when B is.
    const double tangentScales[2] = {aIsLine ? scales[1] : scales[0], scales[2]};
    int found = 0;
    double pts[87], tans[87], ts[29], sines[29];
    (void)pm_rbezier__tangents_from_point(ch, nc, le, tangentScales, &found, pts, tans, ts, sines);
    for (int i = 0; i < found; ++i) {
        // Each candidate tangent passes through L's first point, so being parallel to L is enough
        // to put it on L's carrier; other tangents from that point are dropped.
        if (crossLength(dl, tans + 3 * i) > kPmParallelTol)
            continue;
        // The line's touching point is its first point at parameter 0. The two branches keep A's
        // data in the A arrays whichever segment is the line.
        const bool more = aIsLine ? store(out, le, pts + 3 * i, dl, tans + 3 * i, 0.0, ts[i], sines[i])
                                  : store(out, pts + 3 * i, le, tans + 3 * i, dl, ts[i], 0.0, sines[i]);
        if (!more)
            return 5;
    }
    return 0;
}

// Gathers start pairs from three sources, the changes in crossing count, four fixed pairs and the
// crossings of the segments themselves, then refines each and stores what converges to a tangent.
// The params and switches arrays are owned here and must be freed on each way out after they are
// made.
int pm_rbezier__common_tangents_general(const double* a, int nA, const double* b, int nB, const double* scales,
                                        PmCommonTangents& out)
{
    double boxA[6], boxB[6], box[6];
    if (pm_rbezier__bounding_box(a, nA, boxA) != 0 || pm_rbezier__bounding_box(b, nB, boxB) != 0) {
        return 0;
    }
    pm_box__union(boxA, boxB, box);
    // Used as a half length on either side of a point of A. With a box diagonal of 50, L is 100,
    // and as no two points of the box are more than 50 apart, the sampled line runs past the box
    // in both directions.
    const double L = 2.0 * pm_vector__distance(box, box + 3);
    double* params = nullptr;
    int* switches = nullptr;
    int k = 0;
    // A failure is not fatal: with k at 0 the sampling yields nothing, and the fixed pairs and
    // crossings still serve as starts.
    if (pm_rbezier__tangent_turn_params(a, nA, 5.0, 100, &params, &k, &switches) != 0)
        k = 0;
    std::vector<double> startsA, startsB;
    try {
        // The sampling adds at most one start per parameter after the first, and the four fixed
        // pairs follow, so k + 4 entries are enough.
        startsA.resize(k + 4);
        startsB.resize(k + 4);
    } catch (const std::bad_alloc&) {
        std::free(params);
        std::free(switches);
        return -10;
    }
    int starts = 0;
    pm_rbezier__common_tangent_starts(a, nA, b, nB, L, k, params, startsA.data(), startsB.data(), &starts);
    // Where the segments touch, the line tangent to both at the shared point is a common
    // tangent that no change in the count of crossings reveals: their crossings are starts too
    // (at a crossing that is no touch the refinement measures the angle and drops it).
    const double unit[2] = {0.0, 1.0};
    const PmRCurveRecord ra{a, nA, unit}, rb{b, nB, unit};
    int crossings = 0;
    double cp[90], cta[30], ctb[30], cpa[90], cpb[90];
    (void)pm_rbezier__intersect_curve(ra, rb, kTangentLineCrossing, 0.0, &crossings, cp, cta, ctb, cpa, cpb);
    try {
        // Resizing keeps the starts already written at the front; the crossings are appended
        // behind them.
        startsA.resize(static_cast<std::size_t>(starts + crossings));
        startsB.resize(static_cast<std::size_t>(starts + crossings));
    } catch (const std::bad_alloc&) {
        std::free(params);
        std::free(switches);
        return -10;
    }
    for (int i = 0; i < crossings; ++i, ++starts) {
        startsA[static_cast<std::size_t>(starts)] = cta[i];
        startsB[static_cast<std::size_t>(starts)] = ctb[i];
    }
    int result = 0;
    for (int i = 0; i < starts; ++i) {
        double pa[3], pb[3], ta[3], tb[3], pair[2], m = 0.0;
        // Any nonzero status drops the start, including 3, where the iteration stopped at a pair
        // that is not tangent. Several starts may reach the same tangent, which store then merges.
        if (pm_rbezier__refine_common_tangent(a, nA, b, nB, startsA[i], startsB[i], scales, pa, pb, ta, tb, pair, &m) !=
            0) {
            continue;
        }
        if (!store(out, pa, pb, ta, tb, pair[0], pair[1], m)) {
            // Leaves the loop rather than the function so that the two arrays are still freed.
            result = 5;
            break;
        }
    }
    std::free(params);
    std::free(switches);
    return result;
}

// Walks m even samples and compares each tangent with a reference r, the tangent at the last
// recorded turn. At 5 degrees, a tangent turning 0.9 degrees per sample is recorded at every sixth
// one, since 4.5 is not enough and 5.4 is. Consecutive parameters must stay in ascending order,
// because the start search takes midpoints between neighbours.
int pm_rbezier__tangent_turn_params(const double* a, int nA, double degrees, int m, double** params, int* count,
                                    int** switches)
{
    *params = nullptr;
    *switches = nullptr;
    *count = 0;
    std::vector<double> ts;
    std::vector<int> sw;
    const double c = std::cos(degrees * 3.141592653589793 / 180.0);
    double p[3], r[3];
    if (!pointAndTangent(a, nA, 0.0, p, r))
        return 0;
    ts.push_back(0.0);
    sw.push_back(0);
    bool parallel = false;
    double lastParallel = 0.0;
    for (int j = 1; j <= m - 1; ++j) {
        const double t = static_cast<double>(j) / (m - 1);
        double tan[3];
        if (!pointAndTangent(a, nA, t, p, tan))
            continue;
        const double x = crossLength(r, tan), d = pm_vector__dot_product(r, tan);
        if (x < kPmParallelTol) {
            lastParallel = t;
            parallel = true;
        }
        // The tangent has just left a straight stretch. The entry that began it gets switch 1, and
        // the last parallel sample is recorded as its end, before the current sample can be added,
        // which keeps the order.
        if (parallel && x >= kPmParallelTol) {
            sw.back() = 1;
            ts.push_back(lastParallel);
            sw.push_back(0);
            parallel = false;
        }
        // c is the cosine of the limit, so a smaller dot product means a larger turn. The last
        // sample is recorded whatever its turn, so that the final interval is covered too.
        if (c > d || j == m - 1) {
            if (j == m - 1 && x < kPmParallelTol)
                sw.back() = 1;
            ts.push_back(t);
            sw.push_back(0);
            pm_vector__copy(tan, r);
        }
    }
    *params = static_cast<double*>(std::malloc(sizeof(double) * ts.size()));
    *switches = static_cast<int*>(std::malloc(sizeof(int) * sw.size()));
    // Either allocation may have failed alone; free accepts null, so both are released and reset
    // before reporting -10.
    if (*params == nullptr || *switches == nullptr) {
        std::free(*params);
        std::free(*switches);
        *params = nullptr;
        *switches = nullptr;
        return -10;
    }
    std::copy(ts.begin(), ts.end(), *params);
    std::copy(sw.begin(), sw.end(), *switches);
    *count = static_cast<int>(ts.size());
    return 0;
}

// Treats A's tangent line as a probe sweeping over B: where it gains or loses crossings between
// two parameters, it has passed through a tangent of B or over one of B's ends. startsA and
// startsB need room for k + 4 entries.
int pm_rbezier__common_tangent_starts(const double* a, int nA, const double* b, int nB, double L, int k,
                                      const double* params, double* startsA, double* startsB, int* count)
{
    *count = 0;
    const double unit[2] = {0.0, 1.0};
    std::vector<double> previous, current;
    int previousCount = 0;
    for (int i = 0; i < k; ++i) {
        double p[3], t[3];
        if (!pointAndTangent(a, nA, params[i], p, t))
            continue;
        double line[8];
        // Two homogeneous points of weight 1 make the tangent line a segment of degree one, which
        // the curve crossing search accepts like any other.
        for (int q = 0; q < 3; ++q) {
            line[q] = p[q] + L * t[q];
            line[4 + q] = p[q] - L * t[q];
        }
        line[3] = line[7] = 1.0;
        const PmRCurveRecord rl{line, 2, unit}, rb{b, nB, unit};
        int r = 0;
        double pts[90], ta[30], tb[30], pa[90], pb[90];
        (void)pm_rbezier__intersect_curve(rl, rb, kTangentLineCrossing, 0.0, &r, pts, ta, tb, pa, pb);
        current.assign(tb, tb + r);
        std::sort(current.begin(), current.end());
        if (i > 0 && r != previousCount) {
            // If the line no longer meets B, the crossings that just vanished, held in previous,
            // show where contact was lost; otherwise the current ones are used. As the counts
            // differ, the chosen list is not empty.
            const std::vector<double>& from = r > 0 ? current : previous;
            double sb = 0.0;
            if (from.size() == 1) {
                sb = from[0];
            } else if (from.size() > 1) {
                // At a tangency two crossings merge, so the closest neighbours in the sorted list
                // mark the likeliest place. For 0.1, 0.5, 0.6 the gaps are 0.4 and 0.1, best
                // becomes 1 and the start is 0.55.
                size_t best = 0;
                for (size_t j = 1; j + 1 < from.size(); ++j) {
                    if (from[j + 1] - from[j] < from[best + 1] - from[best])
                        best = j;
                }
                sb = (from[best] + from[best + 1]) / 2.0;
            }
            startsA[*count] = (params[i - 1] + params[i]) / 2.0;
            startsB[*count] = sb;
            ++*count;
        }
        previous = current;
        previousCount = r;
    }
    const double fixed[4][2] = {{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.25}, {0.75, 0.75}};
    for (const auto& f : fixed) {
        startsA[*count] = f[0];
        startsB[*count] = f[1];
        ++*count;
    }
    return 0;
}

// Looks for parameters where the chord D between the two points is parallel to both tangents, by
// Newton's method on the squared lengths of G1 = a1 x D and G2 = b1 x D. The three scales divide
// A's derivative, B's derivative and the chord, and must not be zero.
int pm_rbezier__refine_common_tangent(const double* a, int nA, const double* b, int nB, double s, double t,
                                      const double* scales, double* pointA, double* pointB, double* tangentA,
                                      double* tangentB, double* pair, double* measure)
{
    const double sa = scales[0], sb = scales[1], sc = scales[2];
    double prevDs = 0.0, prevDt = 0.0, prevS = s, prevT = t;
    int flips = 0;
    for (int step = 0;; ++step) {
        double A[9], B[9];
        if (pm_rbezier__derivatives(a, nA, s, A, 2) != 0 || pm_rbezier__derivatives(b, nB, t, B, 2) != 0) {
            return -1;
        }
        double D[3], a1[3], b1[3], a2[3], b2[3], as[3], bs[3];
        for (int k = 0; k < 3; ++k) {
            D[k] = (A[k] - B[k]) / sc;
            a1[k] = A[3 + k] / sa;
            b1[k] = B[3 + k] / sb;
            a2[k] = A[6 + k] / sa;
            b2[k] = B[6 + k] / sb;
            as[k] = A[3 + k] / sc;
            bs[k] = -B[3 + k] / sc;
        }
        double G1[3], G2[3];
        pm_vector__cross_product(a1, D, G1);
        pm_vector__cross_product(b1, D, G2);
        // Must come before the determinant test: the matrix entries carry G1 or G2 as a factor, so
        // at a solution the matrix vanishes and would be reported as singular. It also ends at
        // once when the points coincide, as D is then zero.
        if (pm_vector__length(G1) < kPmParallelTol && pm_vector__length(G2) < kPmParallelTol)
            break;
        // Product rule on G1 and G2. D depends on both parameters, through as for s and bs for t,
        // while a1 varies with s alone and b1 with t alone.
        double x1[3], x2[3], dG1s[3], dG1t[3], dG2s[3], dG2t[3];
        pm_vector__cross_product(a2, D, x1);
        pm_vector__cross_product(a1, as, x2);
        pm_vector__add(x1, x2, dG1s);
        pm_vector__cross_product(a1, bs, dG1t);
        pm_vector__cross_product(b1, as, dG2s);
        pm_vector__cross_product(b2, D, x1);
        pm_vector__cross_product(b1, bs, x2);
        pm_vector__add(x1, x2, dG2t);
        // Row-major J, solved by the row-vector convention of the matrix layer: J^T stored.
        double j[4] = {2.0 * pm_vector__dot_product(G1, dG1s), 2.0 * pm_vector__dot_product(G2, dG2s),
                       2.0 * pm_vector__dot_product(G1, dG1t), 2.0 * pm_vector__dot_product(G2, dG2t)};
        // Squaring makes convergence linear. For a condition G = x the function is x*x and the
        // step -x/2, so an error of 1 needs 20 halvings to fall below 1e-6; the step limit has to
        // leave room for this.
        double rhs[2] = {-pm_vector__dot_product(G1, G1), -pm_vector__dot_product(G2, G2)};
        const double det = j[0] * j[3] - j[2] * j[1];
        // Written as a negated comparison so that a NaN determinant is rejected as well.
        if (!(std::fabs(det) > kNumVanishing))
            return -1;
        const double ds = (rhs[0] * j[3] - j[2] * rhs[1]) / det;
        const double dt = (j[0] * rhs[1] - rhs[0] * j[1]) / det;
        // Keeps both parameters on their segments. A step leading outside leaves the parameter at
        // the end, where the stop test can find it unmoved.
        s = std::clamp(s + ds, 0.0, 1.0);
        t = std::clamp(t + dt, 0.0, 1.0);
        // The second condition catches parameters held at an end by the clamp: ds may stay large
        // while s remains 1. Stopping here does not mean success; the measure computed after the
        // loop decides.
        if ((std::fabs(ds) <= kPmStepTol && std::fabs(dt) <= kPmStepTol) ||
            (std::fabs(s - prevS) <= kPmStepTol && std::fabs(t - prevT) <= kPmStepTol)) {
            break;
        }
        // A sign change in either step counts as one flip, and the eleventh ends the search. The
        // first step cannot count, since the previous steps start at 0.
        if ((ds * prevDs < 0.0 || dt * prevDt < 0.0) && ++flips > 10)
            return -2;
        prevDs = ds;
        prevDt = dt;
        prevS = s;
        prevT = t;
        if (step > 50)
            return -3;
    }
    double ta[3], tb[3], u[3];
    if (!pointAndTangent(a, nA, s, pointA, ta) || !pointAndTangent(b, nB, t, pointB, tb))
        return -1;
    pm_vector__copy(ta, tangentA);
    pm_vector__copy(tb, tangentB);
    pair[0] = s;
    pair[1] = t;
    // Touching points that coincide have no chord: the line is the tangent at the shared point,
    // and only the tangents' agreement measures it.
    if (pm_vector__unit_direction(pointA, pointB, u) < kPmPointTol) {
        *measure = crossLength(tb, ta);
    } else {
        *measure = std::max({crossLength(ta, u), crossLength(tb, u), crossLength(tb, ta)});
    }
    // Judged on unit vectors, independent of the scales. This separates real tangents from stops
    // at an end of a segment and from plain crossings, where D is zero but the tangents differ.
    // The outputs are filled in for status 3 too.
    return *measure > kPmParallelTol ? 3 : 0;
}
