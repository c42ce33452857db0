// Parametric splines and rational B-splines to lists of polynomial Bezier curves, split where
// the curve is not tangent-continuous.
#include "iges/base/PmBezier.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgSplineCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

/// Joint points this far apart or more are never joined.
constexpr double kJoinGap = 0.01;
// Takes the place of the library tolerance when the control points have been moved into the unit
// parameter square, where a length is a fraction of the parameter range and not a model length.
constexpr double kParameterTolerance = 1e-5;

// Multiplies before it divides, so each intermediate value is itself a binomial coefficient and
// stays whole: for n = 4, k = 2 the value goes 1, 3, 6. With k = 0 the loop does not run and the
// result is 1.
double binomial(int n, int k)
{
    double value = 1.0;
    for (int i = 1; i <= k; ++i)
        value = value * (n - k + i) / i;
    return value;
}

void releaseAll(std::vector<SgBezierCurve*>& curves)
{
    // The converters keep their segment curves as plain pointers and take no reference on them.
    // The ref before the unref makes the pair balance; a bare unref would give back a reference
    // that was never taken.
    for (SgBezierCurve* c : curves) {
        c->ref();
        c->unref();
    }
    curves.clear();
}

void setSequence(SgList* list, int sequence)
{
    // The loop body runs before next() is asked, so top() must first confirm that the list has an
    // item. The walk moves the list's own cursor.
    if (list->top())
        do
            static_cast<SgBezierCurve*>(list->item())->directorySeq(sequence);
        while (list->next());
}

// The control points as homogeneous points (x w, y w, z w, w); with both ranges the points are
// first moved into the unit parameter square.
std::vector<double> homogeneousNet(const IgRationalBSplineCurve* entity, const double* u, const double* w)
{
    // k is the index of the last control point, not their number, hence K + 1 points of four
    // values each.
    const int K = entity->k;
    std::vector<double> homogeneous(4 * (K + 1));
    for (int i = 0; i <= K; ++i) {
        double p[3] = {entity->control_points[3 * i], entity->control_points[3 * i + 1],
                       entity->control_points[3 * i + 2]};
        // Both ranges are needed, and the two ends of each must differ because the width is the
        // divisor. With u = {2, 6} an x of 3 becomes 0.25. The move comes before the weighting, as
        // it applies to the true point and not to x w.
        if (u && w) {
            p[0] = (p[0] - u[0]) / (u[1] - u[0]);
            p[1] = (p[1] - w[0]) / (w[1] - w[0]);
            p[2] = 0.0;
        }
        const double weight = entity->weights[i];
        for (int d = 0; d < 3; ++d)
            homogeneous[4 * i + d] = p[d] * weight;
        homogeneous[4 * i + 3] = weight;
    }
    return homogeneous;
}

// True when two curves have the same control points within the library's tolerance.
bool sameCurve(const SgBezierCurve* a, const SgBezierCurve* b)
{
    // The counts must agree first, or the loop below would read past the shorter array. Points are
    // compared in stored order, coordinate by coordinate, so the same curve run backwards does not
    // count as equal.
    if (a->nc != b->nc || a->ns != b->ns || a->pointDimension() != b->pointDimension())
        return false;
    const int count = a->nc * a->ns * a->pointDimension();
    for (int i = 0; i < count; ++i)
        if (std::abs(a->getcvp()[i] - b->getcvp()[i]) > SgGeometry::tolerance)
            return false;
    return true;
}

} // namespace

// Fills out with the n x n matrix that turns power coefficients into Bezier control points over
// [0, 1]. It first builds the opposite matrix, whose row i gives the coefficient of t^i from the
// control points, then inverts it. For n = 4, row 1 before inversion is -3, 3, 0, 0, and row 1 of
// the result is 1, 1/3, 0, 0.
void SgBezierCurve::coonsToBezierSetMbi(double* out, int n)
{
    std::vector<double> m(n * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            m[i * n + j] = ((i + j) % 2 ? -1.0 : 1.0) * binomial(n - 1, i) * binomial(i, j);
    if (igespm::pm_matrix__invert(m.data(), n, 1e-6, out) != 0)
        return;
    // The inverse is triangular, but inversion can leave rounding remnants where zeros belong.
    // They are cleared so that high coefficients do not leak into the early control points.
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (std::fabs(out[i * n + j]) < 1e-6)
                out[i * n + j] = 0.0;
}

// coefficients holds n rows of x, y, z, row i belonging to t^i. The matrix gives the control
// points for t from 0 to 1, and the sub-curve step then moves them to the interval s, which may
// reach beyond 1: a segment of length 2.5 uses s = {0, 2.5}.
void SgBezierCurve::splineToBezier(const double* coefficients, int n, const double s[2], double* out)
{
    // One matrix per order, built when that order is first used and kept for later calls. The
    // extra element lets the order itself be the index.
    static std::vector<double> matrices[igespm::kMaxOrder + 1];
    if (n < 1 || n > igespm::kMaxOrder)
        return;
    if (matrices[n].empty()) {
        matrices[n].assign(n * n, 0.0);
        coonsToBezierSetMbi(matrices[n].data(), n);
    }
    std::vector<double> unit(n * 3);
    igespm::pm_matrix__multiply_square(matrices[n].data(), n, 3, coefficients, unit.data());
    igespm::pm_bezier__sub_curve(unit.data(), n, s, out);
}

// Returns the index i of a span with knots[i] < knots[i + 1] that holds t, or -1 when there is
// none. Empty spans are never returned, so the caller gets an interval of real width.
int SgBezierCurve::cal_spline__search_knot_section(const double* knots, int count, double t)
{
    if (count < 2 || t < knots[0] || t > knots[count - 1])
        return -1;
    // At the end value the search runs backwards past the repeated end knots: for 0 0 0 1 1 1 and
    // t = 1 it passes 4 and 3 and returns 2.
    if (t == knots[count - 1]) { // EXACT: the end of the knot range
        for (int i = count - 2; i >= 0; --i)
            if (knots[i] < t)
                return i;
        return -1;
    }
    // Both ends of a span are included and the first match wins, so an interior knot goes to the
    // span that ends there: in 0 0 1 2 2, t = 1 gives 1, not 2.
    for (int i = 0; i + 1 < count; ++i)
        if (knots[i] < knots[i + 1] && knots[i] <= t && t <= knots[i + 1])
            return i;
    return -1;
}

// De Boor's scheme: only the order control points that act on the span are copied, then blended
// level by level until one point remains. For order 2, knots 0 0 1 1 and t = 0.25, the result is
// 0.75 of the first point plus 0.25 of the second.
void SgBezierCurve::cal_spline(const double* knots, int count, int order, const double* points, int dimension, double t,
                               double* out)
{
    const int span = cal_spline__search_knot_section(knots, count, t);
    // There are count - order control points, so the last window of order points starts at count -
    // 2 * order. The clamp keeps the copy below inside the array.
    int first = std::clamp(span - order + 1, 0, std::max(0, count - 2 * order));
    std::vector<double> d(points + first * dimension, points + (first + order) * dimension);
    // j runs downwards because the blending is done in place: row j needs row j - 1 as the
    // previous level left it.
    for (int level = 1; level < order; ++level)
        for (int j = order - 1; j >= level; --j) {
            const int i = first + j;
            const double denominator = knots[i + order - level] - knots[i];
            // Repeated knots can make the denominator zero. An alpha of 0 then takes the left
            // neighbour and avoids the division.
            const double alpha = denominator != 0 ? (t - knots[i]) / denominator : 0.0;
            for (int k = 0; k < dimension; ++k)
                d[j * dimension + k] = (1 - alpha) * d[(j - 1) * dimension + k] + alpha * d[j * dimension + k];
        }
    std::copy(d.begin() + (order - 1) * dimension, d.begin() + order * dimension, out);
}

// Gets the control points of one knot span by sampling: order points on a polynomial of degree
// order - 1 fix it completely, so multiplying the samples by the inverse sample matrix recovers
// its Bezier points. Returns 0 on success and -1 when the span cannot be converted.
int SgBezierCurve::cal_spline__get_bezier_control_points(const double* knots, int count, int order,
                                                         const double* points, int dimension, int segment, double* out)
{
    // Segment 0 is the span that starts at knots[order - 1]; with order 4 and 10 knots the valid
    // segments are 0 to 2. Order 1 is refused because the sample spacing divides by order - 1.
    if (order < 2 || segment < 0 || segment > count - 2 * order)
        return -1;
    const double begin = knots[segment + order - 1];
    const double span = knots[segment + order] - begin;
    // Written as a negation so that a NaN width is refused along with zero and negative ones.
    if (!(span > 0))
        return -1;
    const double* inverse = igespm::pm_bezier__sample_matrix_inverse(order);
    if (!inverse)
        return -1;
    std::vector<double> samples(order * dimension);
    // The last sample is the span's end knot itself: begin + span can round past it, and past
    // the last knot no span is found.
    for (int j = 0; j < order; ++j)
        cal_spline(knots, count, order, points, dimension,
                   j == order - 1 ? knots[segment + order] : begin + static_cast<double>(j) / (order - 1) * span,
                   samples.data() + j * dimension);
    igespm::pm_matrix__multiply_square(inverse, order, dimension, samples.data(), out);
    return 0;
}

// Returns 0 when the control points can be used, 2002 when a coordinate is out of range and 2003
// when the control polygon is too short. The negated range test also catches NaN, which fails both
// comparisons.
int SgBezierCurve::legalCheck(const IgRationalBSplineCurve* entity)
{
    const int n = entity->numberOfCvp();
    const double* p = entity->control_points.data;
    for (int i = 0; i < 3 * n; ++i)
        if (!(p[i] >= -kIgesCoordinateLimit && p[i] <= kIgesCoordinateLimit))
            return 2002;
    // The legs are summed rather than the ends compared, so a closed curve whose first and last
    // points coincide is not taken for a degenerate one.
    double polygon = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        polygon += igespm::pm_vector__distance(p + 3 * i, p + 3 * (i + 1));
    return polygon < kIgesDegenerateLength ? 2003 : 0;
}

// Builds a new curve from the points of n curves laid end to end; the inputs are only read and
// stay with the caller. Null means no curve, mixed orders, points that are not three-dimensional,
// or more than 65535 segments in all.
SgBezierCurve* SgBezierCurve::joinSegmentCurves(int n, SgBezierCurve** curves)
{
    if (n < 1)
        return nullptr;
    const int nc = curves[0]->nc;
    // Summed in a wider type so that the limit is tested on the true total, before it is narrowed
    // to int.
    long long total = 0;
    for (int i = 0; i < n; ++i) {
        if (curves[i]->nc != nc || curves[i]->point_dimension != 3)
            return nullptr;
        total += curves[i]->ns;
    }
    if (total > 65535)
        return nullptr;
    const int ns = static_cast<int>(total);
    std::vector<double> points;
    points.reserve(static_cast<std::size_t>(nc) * ns * 3);
    for (int i = 0; i < n; ++i)
        points.insert(points.end(), curves[i]->points.data, curves[i]->points.data + curves[i]->nc * curves[i]->ns * 3);
    std::vector<double> knots(ns + 1);
    igespm::pm_knots__from_control_points(points.data(), nc, ns, knots.data());
    auto* joined = new SgBezierCurve();
    joined->initialize(nc, ns, knots.data(), points.data(), 0);
    return joined;
}

// Cuts the sequence into runs and joins each run into one curve. flags[i] forces a break between
// curves i and i + 1, so the last flag is not read. With four curves and a break after the second,
// the runs are 0 to 1 and 2 to 3.
SgList* SgBezierCurve::joinContinuanceSegmentCurves(int n, const int* flags, SgBezierCurve** curves)
{
    auto* list = new SgList();
    int runStart = 0;
    for (int i = 0; i < n; ++i) {
        bool breakHere = i == n - 1;
        if (!breakHere) {
            const SgBezierCurve* a = curves[i];
            const SgBezierCurve* b = curves[i + 1];
            const double* aLast = a->points.data + (a->ns - 1) * a->nc * 3;
            const double* bFirst = b->points.data;
            // Each array takes the point in its first three values and the first derivative in the
            // next three: the end of a against the start of b.
            double da[6], db[6];
            igespm::pm_bezier__derivatives(aLast, a->nc, 1.0, da, 1);
            igespm::pm_bezier__derivatives(bFirst, b->nc, 0.0, db, 1);
            const double gap = igespm::pm_vector__distance(da, db);
            const double angle = igespm::pm_vector__included_angle(da + 3, db + 3);
            // Only the angle between the derivatives counts, not their lengths, so a change of
            // speed at the joint does not split the curve. The negated gap test also breaks on
            // NaN.
            breakHere = flags[i] != 0 || !(gap < kJoinGap) || angle > g1_continuance_angle;
        }
        if (breakHere) {
            if (SgBezierCurve* run = joinSegmentCurves(i + 1 - runStart, curves + runStart))
                list->append(run);
            runStart = i + 1;
        }
    }
    return list;
}

SgList* SgBezierCurve::pspline2bezierWithBreakCheck(IgParametricSplineCurve* entity)
{
    last_error = 0;
    const int n = entity->n;
    if (n < 1 || entity->breakpoints.arraySize() < n + 1 || entity->coefficients.arraySize() < 12 * n) {
        last_error = 2004;
        return nullptr;
    }
    std::vector<SgBezierCurve*> curves;
    const double unitKnots[2] = {0.0, 1.0};
    for (int i = 0; i < n; ++i) {
        // The coefficients use a parameter that restarts at zero in each segment, so only the
        // length matters: breakpoints 2 and 5 give {0, 3}.
        const double s[2] = {0.0, entity->breakpoints[i + 1] - entity->breakpoints[i]};
        double bezier[12];
        splineToBezier(entity->coefficients.data + 12 * i, 4, s, bezier);
        auto* curve = new SgBezierCurve();
        curve->initialize(4, 1, unitKnots, bezier, 0);
        curves.push_back(curve);
    }
    // No break is forced here; the gap and angle at each joint alone decide.
    const std::vector<int> flags(n, 0);
    SgList* list = joinContinuanceSegmentCurves(n, flags.data(), curves.data());
    // The joined curves were built from copies of the points, so the single segments are no longer
    // needed.
    releaseAll(curves);
    setSequence(list, entity->directorySequenceNumber());
    return list;
}

// Converts the whole spline to a single curve, with no splitting at kinks. On failure it returns
// null and leaves the reason in last_error.
SgBezierCurve* SgBezierCurve::pspline2bezier(IgParametricSplineCurve* entity)
{
    last_error = 0;
    const int n = entity->n;
    if (n < 1 || n > 65535 || entity->breakpoints.arraySize() < n + 1 || entity->coefficients.arraySize() < 12 * n) {
        last_error = 2004;
        return nullptr;
    }
    const double* t = entity->breakpoints.data;
    const double length = t[n] - t[0];
    std::vector<double> knots(n + 1), points(12 * n);
    // Breakpoints are scaled to [0, 1]: 2, 3, 6 become 0, 0.25, 1. When the ends coincide the
    // knots are spaced evenly instead of dividing by zero. The two end knots are then set exactly,
    // free of rounding.
    for (int i = 0; i <= n; ++i)
        knots[i] = length != 0 ? (t[i] - t[0]) / length : static_cast<double>(i) / n;
    knots[0] = 0.0;
    knots[n] = 1.0;
    for (int i = 0; i < n; ++i) {
        const double s[2] = {0.0, t[i + 1] - t[i]};
        splineToBezier(entity->coefficients.data + 12 * i, 4, s, points.data() + 12 * i);
    }
    // The range can only be tested after conversion, because the input holds polynomial
    // coefficients and not coordinates.
    for (double v : points)
        if (!(v >= -kIgesCoordinateLimit && v <= kIgesCoordinateLimit)) {
            last_error = 2002;
            return nullptr;
        }
    double firstPolygon = 0.0;
    for (int i = 0; i < 3; ++i)
        firstPolygon += igespm::pm_vector__distance(&points[3 * i], &points[3 * (i + 1)]);
    if (firstPolygon < kIgesDegenerateLength) {
        last_error = 2003;
        return nullptr;
    }
    // Closed when the ends meet and the curve runs on through the joint without a kink.
    const double* first = points.data();
    // The last point's x: with n = 2 there are 24 values and it stands at 21.
    const double* last = points.data() + 12 * n - 3;
    double firstLeg[3], lastLeg[3], cross[3];
    igespm::pm_vector__subtract(first + 3, first, firstLeg);
    igespm::pm_vector__subtract(last, last - 3, lastLeg);
    igespm::pm_vector__normalize(firstLeg);
    igespm::pm_vector__normalize(lastLeg);
    igespm::pm_vector__cross_product(firstLeg, lastLeg, cross);
    // The legs have unit length, so the cross product's length is the sine of the angle between
    // them. That is also near zero when the curve turns straight back, which the positive dot
    // product rules out.
    const bool closed = igespm::pm_vector__distance(first, last) < kIgesDegenerateLength &&
                        igespm::pm_vector__dot_product(firstLeg, lastLeg) > 0 &&
                        igespm::pm_vector__length(cross) < kIgesDegenerateLength;
    auto* curve = new SgBezierCurve();
    curve->initialize(4, n, knots.data(), points.data(), closed ? 1 : 0);
    // Applied last, so the range, length and closure tests above work in the entity's own
    // coordinates.
    if (const double* m = entity->getMatrix())
        curve->affineConvert(m);
    curve->directorySeq(entity->directorySequenceNumber());
    return curve;
}

// Converts each non-empty knot span by itself and hands the pieces to
// joinContinuanceSegmentCurves. The whole range from k[M] to k[K + 1] is converted; the unnamed
// argument plays no part.
SgList* SgBezierCurve::nurbs2bezierWithBreakCheck(IgRationalBSplineCurve* entity, double*, double* u, double* w)
{
    last_error = 0;
    const int K = entity->k, M = entity->m;
    const int order = M + 1;
    // K + 1 control points plus the order M + 1: a single cubic span with K = 3 and M = 3 needs 8
    // knots.
    const int count = K + M + 2;
    if (K < 0 || M < 0 || order > igespm::kMaxOrder || entity->knots.arraySize() < count ||
        entity->weights.arraySize() < K + 1 || entity->control_points.arraySize() < 3 * (K + 1)) {
        last_error = 2004;
        return nullptr;
    }
    last_error = legalCheck(entity);
    if (last_error != 0)
        return nullptr;
    const double* k = entity->knots.data;
    std::vector<int> spanStarts;
    for (int i = M; i <= K; ++i)
        if (k[i + 1] > k[i])
            spanStarts.push_back(i);
    const bool parameterSpace = u && w;
    const std::vector<double> homogeneous = homogeneousNet(entity, u, w);
    const double tol = parameterSpace ? kParameterTolerance : tolerance;
    std::vector<SgBezierCurve*> curves;
    std::vector<int> flags;
    const double unitKnots[2] = {0.0, 1.0};
    std::vector<double> bezier(4 * order);
    bool skipped = false;
    for (std::size_t j = 0; j < spanStarts.size(); ++j) {
        const int i = spanStarts[j];
        SgBezierCurve* cubic = nullptr;
        if (cal_spline__get_bezier_control_points(k, count, order, homogeneous.data(), 4, i - M, bezier.data()) == 0)
            cubic = rationalBezierToBezier(0, order, 1, unitKnots, bezier.data(), tol);
        if (!cubic) {
            // A span that cannot be converted is left out; the curve breaks there.
            skipped = true;
            continue;
        }
        // flags.back() still belongs to the joint between the previous curve and this one. A
        // previous curve also means i > M, so k[i - 1] is inside the range. For a quadratic with
        // knots 0 0 0 1 1 2 2 2 the joint at 1 is forced to break.
        if (!curves.empty())
            flags.back() = flags.back() || skipped || k[i] == k[i - 1]; // EXACT: repeated knot
        curves.push_back(cubic);
        flags.push_back(0);
        skipped = false;
    }
    int n = static_cast<int>(curves.size());
    // Some writers repeat a periodic curve's first span at its end: that span is dropped. A
    // periodic curve whose last span is a piece of its own is kept whole.
    if (entity->isPeriodic() && n > 1 && !skipped && sameCurve(curves.front(), curves.back()))
        --n;
    if (n <= 0) {
        releaseAll(curves);
        last_error = 2004;
        return nullptr;
    }
    // A span that was left out may have set an error; the result as a whole still counts as a
    // success.
    last_error = 0;
    SgList* list = joinContinuanceSegmentCurves(n, flags.data(), curves.data());
    releaseAll(curves);
    setSequence(list, entity->directorySequenceNumber());
    return list;
}

// Gathers the Bezier points of all spans into one rational curve, converts that in one call, then
// cuts it to the parameter range and applies the entity's matrix, in that order.
SgBezierCurve* SgBezierCurve::nurbs2bezier(IgRationalBSplineCurve* entity, double* range, double* u, double* w)
{
    last_error = 0;
    const int K = entity->k, M = entity->m;
    const int order = M + 1;
    const int count = K + M + 2;
    if (K < 0 || M < 1 || order > igespm::kMaxOrder || entity->knots.arraySize() < count ||
        entity->weights.arraySize() < K + 1 || entity->control_points.arraySize() < 3 * (K + 1)) {
        last_error = 2004;
        return nullptr;
    }
    last_error = legalCheck(entity);
    if (last_error != 0)
        return nullptr;
    const double* k = entity->knots.data;
    const bool parameterSpace = u && w;
    const std::vector<double> homogeneous = homogeneousNet(entity, u, w);
    // Every span's Bezier points in one rational curve, knots the distinct values.
    std::vector<double> points, knots;
    std::vector<double> bezier(4 * order);
    for (int i = M; i <= K; ++i) {
        if (!(k[i + 1] > k[i]))
            continue;
        if (cal_spline__get_bezier_control_points(k, count, order, homogeneous.data(), 4, i - M, bezier.data()) != 0)
            continue;
        // The start knot is added once, so knots stays one longer than the number of spans. Knots
        // 0 0 0 2 2 5 5 5 of a quadratic give 0, 2, 5, later scaled to 0, 0.4, 1.
        if (knots.empty())
            knots.push_back(k[i]);
        knots.push_back(k[i + 1]);
        points.insert(points.end(), bezier.begin(), bezier.end());
    }
    // With no span gathered this is -1, which the test below also catches.
    const int ns = static_cast<int>(knots.size()) - 1;
    if (ns < 1) {
        last_error = 2004;
        return nullptr;
    }
    const double first = knots.front(), span = knots.back() - knots.front();
    for (double& v : knots)
        v = (v - first) / span;
    SgBezierCurve* curve = rationalBezierToBezier(entity->prop2, order, ns, knots.data(), points.data(),
                                                  parameterSpace ? kParameterTolerance : tolerance);
    if (!curve) {
        // A code set by the converter is kept; 2004 is only the fallback.
        if (last_error == 0)
            last_error = 2004;
        return nullptr;
    }
    // Cut to the entity's parameter range when it is narrower than the knots.
    const double s = entity->isPeriodic() ? k[M] : k[0];
    const double e = entity->isPeriodic() ? k[count - 1 - M] : k[count - 1];
    // A range given by the caller takes precedence over the entity's own.
    const double v0 = range ? range[0] : entity->v0, v1 = range ? range[1] : entity->v1;
    if (e > s && (v0 != s || v1 != e)) { // EXACT: only a range that was given differently
        // The curve now runs from 0 to 1, so the cut is scaled as well: 1 to 3 out of 0 to 4
        // becomes 0.25 to 0.75. If the cut yields no curve, the uncut one is kept.
        const double cut[2] = {(v0 - s) / (e - s), (v1 - s) / (e - s)};
        if (SgBezierCurve* part = curve->abstract_by_def_area(cut)) {
            curve->ref();
            curve->unref();
            curve = part;
        }
    }
    if (const double* m = entity->getMatrix())
        curve->affineConvert(m);
    curve->directorySeq(entity->directorySequenceNumber());
    return curve;
}
