// Piecewise Bezier curves: accessors, transformation, evaluation, and the cubic approximation
// of rational curves.
#include "iges/convert/SgBezierCurve.h"

#include "iges/base/PmBezier.h"

#include <cmath>
#include <limits>
#include <vector>

// Turns rational curves into cubics by halving whichever segment fits worst, and moves, evaluates
// and reverses curves held as flat point and knot arrays. conicArc fills its own object with
// weighted quadratics and passes them to the static rationalBezierToBezier, which returns a new
// curve and leaves its input alone. Evaluation, length and reversal step three doubles per point,
// so a curve with four-component points must be converted first. The static last_error is shared
// by all curves, so read it straight after a failure, before another call overwrites it.
int SgBezierCurve::last_error = 0;
double SgBezierCurve::g1_continuance_angle = 0.01;

// Points are row vectors, so the translation sits in m[12] to m[14]. It is scaled by the weight to
// suit homogeneous points: (1, 0, 0, 0.5) stands for x = 2, and a shift by 10 gives 1 + 0.5 * 10 =
// 6, that is x = 12.
void SgBezierCurve::affineConvert(const double* m)
{
    const int dim = point_dimension;
    for (int i = 0; i < nc * ns; ++i) {
        double* p = points.data + i * dim;
        const double w = dim == 4 ? p[3] : 1.0;
        // All four results are formed before the point is overwritten, because each one needs the
        // old x, y and z.
        double out[4];
        for (int j = 0; j < 4; ++j)
            out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + w * m[12 + j];
        for (int j = 0; j < 3; ++j)
            p[j] = out[j];
        if (dim == 4)
            p[3] = out[3];
    }
}

void SgBezierCurve::initialize(int ncIn, int nsIn, const double* knotsIn, const double* pointsIn, int termination)
{
    nc = static_cast<std::uint16_t>(ncIn);
    ns = static_cast<std::uint16_t>(nsIn);
    knots.copy(knotsIn, nsIn + 1);
    points.copy(pointsIn, ncIn * nsIn * 3);
    termination_type = static_cast<std::uint8_t>(termination);
    // An object that held rational points needs this reset, or affineConvert would still step four
    // doubles per point.
    point_dimension = 3;
}

SgBezierCurve* SgBezierCurve::linearCurve(const double* p, const double* q, int sequence)
{
    auto* curve = new SgBezierCurve();
    const double k[2] = {0.0, 1.0};
    const double pts[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
    curve->initialize(2, 1, k, pts, 0);
    curve->directorySeq(sequence);
    return curve;
}

// A control polygon is at least as long as its curve, so the sum is an upper bound of the arc
// length. Gaps between segments are not counted.
double SgBezierCurve::cvpLength() const
{
    double length = 0.0;
    for (int s = 0; s < ns; ++s)
        for (int i = 0; i + 1 < nc; ++i)
            length += igespm::pm_vector__distance(points.data + (s * nc + i) * 3, points.data + (s * nc + i + 1) * 3);
    return length;
}

int SgBezierCurve::get_point_vectorp(double t, double* out) const
{
    // The negated range test also refuses a NaN parameter.
    if (!(t >= 0.0 && t <= 1.0) || ns == 0 || nc == 0)
        return -1;
    // A parameter on an inner knot belongs to the segment before it: with knots 0, 0.5, 1, t = 0.5
    // keeps i = 0 and gives local = 1.
    int i = 0;
    while (i < ns - 1 && t > knots[i + 1])
        ++i;
    const double span = knots[i + 1] - knots[i];
    const double local = span > 0 ? (t - knots[i]) / span : 0.0;
    igespm::pm_bezier__point(points.data + i * nc * 3, nc, local, out);
    return 1;
}

int SgBezierCurve::pm_segment_curve__get_point_vector(const SgBezierCurve* curve, double t, double* out)
{
    return curve->get_point_vectorp(t, out);
}

// Swapping the whole point list end for end reverses the segments and the points inside each of
// them in one pass.
void SgBezierCurve::reverse_replacep()
{
    const int count = nc * ns;
    for (int i = 0; i < count / 2; ++i)
        for (int d = 0; d < 3; ++d)
            std::swap(points[i * 3 + d], points[(count - 1 - i) * 3 + d]);
    // The inner knots are mirrored from a copy, since writing in place would destroy values still
    // to be read. Knots 0, 0.25, 1 become 0, 0.75, 1.
    std::vector<double> old(knots.data, knots.data + ns + 1);
    for (int i = 1; i < ns; ++i)
        knots[i] = 1.0 - old[ns - i];
    if (ns >= 1) {
        knots[0] = 0.0;
        knots[ns] = 1.0;
    }
}

SgBezierCurve* SgBezierCurve::rationalBezierToBezier() const
{
    return rationalBezierToBezier(termination_type, nc, ns, knots.data, points.data, tolerance);
}

namespace {

// The cubic with the end points and end derivatives of one rational segment, and the largest
// distance between the two at t = i/10.
double cubicOfRational(const double* segment, int nc, double* cubic)
{
    double d0[6], d1[6];
    igespm::pm_rbezier__derivatives(segment, nc, 0.0, d0, 1);
    igespm::pm_rbezier__derivatives(segment, nc, 1.0, d1, 1);
    for (int k = 0; k < 3; ++k) {
        cubic[k] = d0[k];
        // The end derivative of a cubic is three times its end control leg, so a third of the
        // derivative places the inner point and keeps the tangent.
        cubic[3 + k] = d0[k] + d0[3 + k] / 3.0;
        cubic[6 + k] = d1[k] - d1[3 + k] / 3.0;
        cubic[9 + k] = d1[k];
    }
    double error = 0.0;
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        double exact[3], approx[3];
        igespm::pm_rbezier__point(segment, nc, t, exact);
        igespm::pm_bezier__point(cubic, 4, t, approx);
        const double d = igespm::pm_vector__distance(exact, approx);
        // The negated comparison lets a NaN distance through, which then counts as infinite, so a
        // segment that cannot be measured is never accepted.
        if (!(d <= error))
            error = std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
    }
    return error;
}

} // namespace

SgBezierCurve* SgBezierCurve::rationalBezierToBezier(int termination, int nc, int ns, const double* knotsIn,
                                                     const double* pointsIn, double tol)
{
    if (nc < 2 || ns < 1 || !knotsIn || !pointsIn || !(tol > 0.0)) {
        last_error = 2004;
        return nullptr;
    }
    for (int i = 0; i < nc * ns; ++i) {
        const double* p = pointsIn + i * 4;
        const bool finite = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]);
        // Positive weights keep the denominator above zero everywhere in [0, 1], so each division
        // by it is defined.
        if (!finite || !(p[3] > 0.0)) {
            last_error = 2004;
            return nullptr;
        }
    }
    const int stride = nc * 4;
    std::vector<double> segments(pointsIn, pointsIn + stride * ns);
    std::vector<double> errors(ns, 0.0);
    // A halving clears the marks of the two new halves only, so the other cubics and errors are
    // not computed again.
    std::vector<char> upToDate(ns, 0);
    std::vector<double> knots(knotsIn, knotsIn + ns + 1);
    std::vector<double> cubics(12 * ns);
    for (;;) {
        const int count = static_cast<int>(errors.size());
        for (int i = 0; i < count; ++i)
            if (!upToDate[i]) {
                errors[i] = cubicOfRational(segments.data() + i * stride, nc, cubics.data() + 12 * i);
                upToDate[i] = 1;
            }
        int worst = 0;
        for (int i = 1; i < count; ++i)
            if (errors[i] > errors[worst])
                worst = i;
        if (errors[worst] < tol)
            break;
        if (count >= kMaxSegments) {
            last_error = 2004;
            return nullptr;
        }
        std::vector<double> first(stride), second(stride);
        igespm::pm_rbezier__halve(segments.data() + worst * stride, nc, first.data(), second.data());
        // The first half replaces its parent and the second goes right behind it. All five arrays
        // must shift alike, or index i would mean different segments in them.
        std::copy(first.begin(), first.end(), segments.begin() + worst * stride);
        segments.insert(segments.begin() + (worst + 1) * stride, second.begin(), second.end());
        errors.insert(errors.begin() + worst + 1, 0.0);
        upToDate[worst] = 0;
        upToDate.insert(upToDate.begin() + worst + 1, 0);
        cubics.insert(cubics.begin() + 12 * (worst + 1), 12, 0.0);
        // The knot interval is cut in the middle to match the halved segment: 0, 1 becomes 0, 0.5,
        // 1.
        knots.insert(knots.begin() + worst + 1, (knots[worst] + knots[worst + 1]) / 2.0);
    }
    auto* curve = new SgBezierCurve();
    const int count = static_cast<int>(errors.size());
    curve->initialize(4, count, knots.data(), cubics.data(), termination);
    return curve;
}

void SgBezierCurve::conicArc(int n, const double* records, int termination)
{
    last_error = 0;
    if (n < 1)
        return;
    nc = 3;
    ns = static_cast<std::uint16_t>(n);
    point_dimension = 4;
    termination_type = static_cast<std::uint8_t>(termination);
    points.resize(n * 3 * 4);
    for (int i = 0; i < n; ++i) {
        const double* r = records + i * 10;
        double* p = points.data + i * 12;
        const double w = r[9];
        for (int k = 0; k < 3; ++k) {
            p[k] = r[k];
            // The end weights are 1, so only the middle point is multiplied: x = 4 with w = 0.5 is
            // stored as 2 and 0.5.
            p[4 + k] = r[3 + k] * w;
            p[8 + k] = r[6 + k];
        }
        p[3] = 1.0;
        p[7] = w;
        p[11] = 1.0;
    }
    knots.resize(n + 1);
    for (int i = 0; i < n; ++i)
        knots[i] = static_cast<double>(i) / n;
    knots[n] = 1.0;
    SgBezierCurve* cubic = rationalBezierToBezier(termination, 3, n, knots.data, points.data, tolerance);
    // The rational form is already complete in this object, so a failed fit leaves it in place,
    // with last_error set.
    if (!cubic)
        return;
    nc = cubic->nc;
    ns = cubic->ns;
    termination_type = cubic->termination_type;
    knots = cubic->knots;
    points = cubic->points;
    point_dimension = 3;
    cubic->unref();
}
