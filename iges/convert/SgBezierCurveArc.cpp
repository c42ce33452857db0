// Exact rational forms of circles and arcs, and the polynomial curve of a circular arc entity.
#include "iges/convert/SgArc.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgCircularArc.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds circles and arcs from rational quadratic pieces and turns a circular arc entity into
// cubics. The two builders work parallel to the x-y plane at the height of the centre, and store
// plain coordinates next to the weight. circularArc relies on that: it first maps the coordinates
// into the parameter square if asked, then multiplies in the weights for the cubic fit. Whoever
// calls constrcutRationalBezier directly gets the points before that multiplication. The constant
// is cos 45 degrees, the middle weight of a quarter circle.
constexpr double kHalfRootTwo = 0.7071067811865476;
/// Tolerance for curves in a surface's unit parameter square.
constexpr double kParameterTolerance = 1e-5;

void setPoint(double* p, double x, double y, double z, double w)
{
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = w;
}

} // namespace

void SgBezierCurve::circleRationalBezier(const double* c, double r)
{
    nc = 3;
    ns = 4;
    termination_type = 1;
    point_dimension = 4;
    knots.resize(5);
    points.resize(4 * 3 * 4);
    // Quadrant i runs from angle i * 90 degrees; its middle point is the corner of the square.
    const double dx[5] = {1, 0, -1, 0, 1};
    // The fifth entry repeats the first, so the last quadrant ends exactly on the start point,
    // with no rounding gap.
    const double dy[5] = {0, 1, 0, -1, 0};
    for (int i = 0; i < 4; ++i) {
        knots[i] = i * 0.25;
        double* seg = points.data + i * 12;
        setPoint(seg, c[0] + r * dx[i], c[1] + r * dy[i], c[2], 1.0);
        setPoint(seg + 4, c[0] + r * (dx[i] + dx[i + 1]), c[1] + r * (dy[i] + dy[i + 1]), c[2], kHalfRootTwo);
        setPoint(seg + 8, c[0] + r * dx[i + 1], c[1] + r * dy[i + 1], c[2], 1.0);
    }
    knots[4] = 1.0;
}

void SgBezierCurve::arcRationalBezier(const double* c, double r, double start, double end)
{
    double sweep = end - start;
    // An end below the start means the arc passes angle zero: 3 * pi / 2 to pi / 2 gives -pi,
    // which becomes pi and yields two pieces. Equal angles give a zero sweep, not a full circle.
    if (sweep < 0)
        sweep += 2 * M_PI;
    const int n = sweep <= M_PI / 2 ? 1 : sweep <= M_PI ? 2 : sweep <= 3 * M_PI / 2 ? 3 : 4;
    nc = 3;
    ns = static_cast<std::uint16_t>(n);
    point_dimension = 4;
    knots.resize(n + 1);
    points.resize(n * 12);
    const double delta = sweep / n;
    // For pieces up to a quarter turn this is at least about 0.707, so r / w stays finite; at half
    // a turn it would reach zero.
    const double w = std::cos(delta / 2);
    for (int i = 0; i < n; ++i) {
        knots[i] = static_cast<double>(i) / n;
        const double a = start + i * delta;
        double* seg = points.data + i * 12;
        setPoint(seg, c[0] + r * std::cos(a), c[1] + r * std::sin(a), c[2], 1.0);
        setPoint(seg + 4, c[0] + r / w * std::cos(a + delta / 2), c[1] + r / w * std::sin(a + delta / 2), c[2], w);
        setPoint(seg + 8, c[0] + r * std::cos(a + delta), c[1] + r * std::sin(a + delta), c[2], 1.0);
    }
    knots[n] = 1.0;
}

SgBezierCurve* SgBezierCurve::constrcutRationalBezier(const SgArc* arc)
{
    auto* curve = new SgBezierCurve();
    if (arc->isCircle())
        curve->circleRationalBezier(arc->center, arc->radius);
    else
        curve->arcRationalBezier(arc->center, arc->radius, arc->start_angle, arc->end_angle);
    return curve;
}

SgBezierCurve* SgBezierCurve::circularArc(IgCircularArc* entity, double* u, double* w)
{
    last_error = 0;
    // The arc is built without the entity's matrix because the builders ignore its normal; the
    // matrix is applied to the finished cubics instead.
    SgArc* arc = SgArc::construct(entity, 0);
    if (!arc)
        return nullptr;
    arc->ref();
    SgBezierCurve* rational = constrcutRationalBezier(arc);
    rational->ref();
    const bool parameterSpace = u && w;
    const int count = rational->nc * rational->ns;
    for (int i = 0; i < count; ++i) {
        double* p = rational->points.data + i * 4;
        if (parameterSpace) {
            // The mapping needs plain coordinates, so it must come before the weights are
            // multiplied in. With u = {2, 6}, x = 3 becomes 0.25.
            p[0] = std::clamp((p[0] - u[0]) / (u[1] - u[0]), 0.0, 1.0);
            p[1] = std::clamp((p[1] - w[0]) / (w[1] - w[0]), 0.0, 1.0);
        }
        for (int k = 0; k < 3; ++k)
            p[k] *= p[3];
    }
    rational->rational_arc_flag = 1;
    SgBezierCurve* result =
        rationalBezierToBezier(rational->termination_type, rational->nc, rational->ns, rational->knots.data,
                               rational->points.data, parameterSpace ? kParameterTolerance : tolerance);
    if (result) {
        if (const double* m = entity->getMatrix())
            result->affineConvert(m);
        result->directorySeq(entity->directorySequenceNumber());
    }
    rational->unref();
    arc->unref();
    return result;
}
