// Faces on cylinders, cones, spheres and tori whose loops have no parameter-space curves: the
// model-space loops are carried onto the surface's own parameters point by point (each point's
// parameters follow in closed form from the surface's frame), the window is set to their box,
// and the patch over it is trimmed by them in its unit square.
//
// Angles are unwrapped along a loop so that it stays continuous across the seam. At a pole (or
// a cone's apex) every angle is the same point, so a loop that passes one may cross it either
// way: it crosses the way that closes it, and a loop that runs up a meridian and back down the
// same one (the seam of a face all the way round) comes down on the far side of the turn. A loop
// that comes back to its start closes in the parameters as it does in the model; one that goes
// once round the axis (a circle bounding a band or a cap) is cut where the window starts and
// closed along the window's edges: two such loops, running opposite ways, bound a band between
// them; one alone bounds the part between it and the pole or the apex. Walking a loop in the
// surface's parameters with the face on its left, a loop that runs round with the angle growing
// has the face on its side of growing second parameter.
#include "cadio/iges/IgesTranslatorSupport.h"
#include "cadio/iges/IgesTranslators.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgAnalyticSurface.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
/// Samples per Bezier segment of a model-space boundary curve.
constexpr int kSamplesPerSegment = 24;
/// A point nearer the axis than this part of the surface's size has no angle of its own (a
/// sphere's pole, a cone's apex): it takes its neighbours'.
constexpr double kOnAxisFraction = 1e-9;
/// A loop whose angle comes back within this many degrees of its start is closed.
constexpr double kClosedTurnDeg = 90.0;
/// A loop through a pole whose angle stays within this span runs along the seam only.
constexpr double kSeamOnlySpanDeg = 1e-6;

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

struct UvPoint {
    double u = 0.0;
    double v = 0.0;
    bool angleKnown = true;
};

/// The surface's frame in the model (its matrix applied), and how it maps a point.
struct Inverse {
    int type = 0;
    double origin[3] = {0, 0, 0};
    double axis[3] = {0, 0, 1};
    double x[3] = {1, 0, 0};
    double y[3] = {0, 1, 0};
    double radius = 0.0;
    double cosSemi = 1.0;
    double scale = 1.0;

    /// The surface's parameters of model point p (angles in degrees, lengths in model units).
    UvPoint map(const double* p) const
    {
        double q[3];
        for (int d = 0; d < 3; ++d)
            q[d] = p[d] - origin[d];
        const double along = dot(q, axis);
        const double cx = dot(q, x);
        const double cy = dot(q, y);
        const double radial = std::hypot(cx, cy);
        UvPoint out;
        const double around = std::atan2(cy, cx) * kDegPerRad;
        out.angleKnown = radial > kOnAxisFraction * scale;
        switch (type) {
        case 192:
            out.u = around;
            out.v = along;
            break;
        case 194:
            // The distance along the side line from the circle of the given radius.
            out.u = around;
            out.v = along / cosSemi;
            break;
        case 196:
            out.u = around;
            out.v = std::atan2(along, radial) * kDegPerRad;
            break;
        default: {
            // Torus: round the tube from the outer equator towards the axis direction, then
            // about the axis clockwise.
            out.angleKnown = true;
            out.u = std::atan2(along, radial - radius) * kDegPerRad;
            out.v = -around;
            break;
        }
        }
        return out;
    }
    /// The parameter that turns about the axis: u, or v for a torus.
    [[nodiscard]] bool aroundIsV() const { return type == 198; }
};

/// Points along a model-space loop, in order, the curves joined head to tail.
bool sampleLoop(SgLoop* loop, std::vector<std::array<double, 3>>& points)
{
    if (!loop || !loop->contourList())
        return false;
    for (SgList_Cell* c = loop->contourList()->getTop(); c; c = c->next()) {
        auto* curve = static_cast<SgBezierCurve*>(c->item());
        SgHeld<SgBezierCurve> polynomial(curve->isRational() ? curve->rationalBezierToBezier() : nullptr);
        const SgBezierCurve* use = curve->isRational() ? polynomial.get() : curve;
        if (!use || use->numberOfSegment() < 1)
            return false;
        const int n = kSamplesPerSegment * use->numberOfSegment();
        std::vector<std::array<double, 3>> piece(n + 1);
        for (int i = 0; i <= n; ++i)
            if (use->get_point_vectorp(double(i) / n, piece[i].data()) != 1)
                return false;
        // Curves that run the wrong way round are turned to meet the loop so far.
        if (!points.empty()) {
            auto gap = [&](const std::array<double, 3>& p) {
                return std::hypot(p[0] - points.back()[0], p[1] - points.back()[1], p[2] - points.back()[2]);
            };
            if (gap(piece.back()) < gap(piece.front()))
                std::reverse(piece.begin(), piece.end());
        }
        points.insert(points.end(), piece.begin() + (points.empty() ? 0 : 1), piece.end());
    }
    return points.size() >= 3;
}

/// The loop's points in parameters, the turning angle unwrapped to run on without jumps and
/// points without an angle given their neighbours'.
std::vector<UvPoint> unwrapped(const Inverse& inverse, const std::vector<std::array<double, 3>>& points)
{
    std::vector<UvPoint> uv;
    uv.reserve(points.size());
    for (const auto& p : points)
        uv.push_back(inverse.map(p.data()));
    const bool aroundV = inverse.aroundIsV();
    auto around = [aroundV](UvPoint& p) -> double& { return aroundV ? p.v : p.u; };
    // The torus's tube angle is periodic too.
    for (int pass = 0; pass < (inverse.type == 198 ? 2 : 1); ++pass) {
        auto angle = [&](UvPoint& p) -> double& { return pass == 0 ? around(p) : (aroundV ? p.u : p.v); };
        std::size_t first = 0;
        while (first < uv.size() && !uv[first].angleKnown)
            ++first;
        if (first == uv.size())
            return {};
        for (std::size_t i = 0; i < first; ++i)
            angle(uv[i]) = angle(uv[first]);
        double previous = angle(uv[first]);
        std::size_t afterPole = 0;
        for (std::size_t i = first + 1; i < uv.size(); ++i) {
            if (!uv[i].angleKnown) {
                angle(uv[i]) = previous;
                continue;
            }
            if (!uv[i - 1].angleKnown)
                afterPole = i;
            double a = angle(uv[i]);
            a += 360.0 * std::round((previous - a) / 360.0);
            angle(uv[i]) = a;
            previous = a;
        }
        // Through a pole every angle is the same point: a loop that passes one and would go
        // round once crosses the pole the other way instead, and closes.
        const double turn = angle(uv.back()) - angle(uv.front());
        if (pass == 0 && afterPole != 0 && std::abs(std::abs(turn) - 360.0) < kClosedTurnDeg)
            for (std::size_t i = afterPole; i < uv.size(); ++i)
                angle(uv[i]) -= turn;
        // A loop that runs up one meridian to the pole and back down the same one is the seam
        // of a face that goes all the way round: back down on the far side of the turn.
        double least = angle(uv[first]), most = least;
        for (UvPoint& p : uv) {
            least = std::min(least, angle(p));
            most = std::max(most, angle(p));
        }
        if (pass == 0 && afterPole != 0 && most - least < kSeamOnlySpanDeg)
            for (std::size_t i = afterPole; i < uv.size(); ++i)
                angle(uv[i]) += 360.0;
    }
    return uv;
}

/// `loop`, which turns once round, restarted where its turning angle passes `start` (mod 360)
/// and shifted to run from start to start + 360 (rising) or from start + 360 down to start.
std::vector<UvPoint> cutAt(const std::vector<UvPoint>& loop, double start, bool aroundV)
{
    auto around = [aroundV](const UvPoint& p) { return aroundV ? p.v : p.u; };
    const bool rising = around(loop.back()) > around(loop.front());
    // Shift so that the loop starts within [start, start + 360).
    const double shift = -360.0 * std::floor((around(loop.front()) - start) / 360.0);
    std::vector<UvPoint> moved = loop;
    for (UvPoint& p : moved)
        (aroundV ? p.v : p.u) += shift;
    const double cut = rising ? start + 360.0 : start;
    std::size_t k = 0;
    while (k + 1 < moved.size() && (rising ? around(moved[k + 1]) < cut : around(moved[k + 1]) > cut))
        ++k;
    std::vector<UvPoint> out;
    auto lerp = [&](const UvPoint& a, const UvPoint& b) {
        const double da = around(b) - around(a);
        const double t = da != 0.0 ? (cut - around(a)) / da : 0.0;
        UvPoint p;
        p.u = a.u + t * (b.u - a.u);
        p.v = a.v + t * (b.v - a.v);
        (aroundV ? p.v : p.u) = cut;
        return p;
    };
    const UvPoint join = k + 1 < moved.size() ? lerp(moved[k], moved[k + 1]) : moved.back();
    // From the cut to the loop's end, then (a turn back) from its start to the cut.
    UvPoint head = join;
    (aroundV ? head.v : head.u) = rising ? start : start + 360.0;
    out.push_back(head);
    for (std::size_t i = k + 1; i < moved.size(); ++i) {
        UvPoint p = moved[i];
        (aroundV ? p.v : p.u) -= rising ? 360.0 : -360.0;
        out.push_back(p);
    }
    for (std::size_t i = 1; i <= k; ++i)
        out.push_back(moved[i]);
    out.push_back(join);
    return out;
}

/// A closed loop of straight pieces through the points, in the window's unit square.
SgLoop* unitLoop(const std::vector<UvPoint>& points, const double* u, const double* v)
{
    auto* list = new SgList();
    auto unit = [&](const UvPoint& p, double* out) {
        out[0] = std::clamp((p.u - u[0]) / (u[1] - u[0]), 0.0, 1.0);
        out[1] = std::clamp((p.v - v[0]) / (v[1] - v[0]), 0.0, 1.0);
        out[2] = 0.0;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        double a[3], b[3];
        unit(points[i], a);
        unit(points[(i + 1) % points.size()], b);
        if (std::hypot(b[0] - a[0], b[1] - a[1]) > 1e-12)
            list->append(SgBezierCurve::linearCurve(a, b, 0));
    }
    auto* loop = new SgLoop(list);
    return loop;
}

} // namespace

namespace igestranslate {

SgBezierSurface* analyticFacePatch(IgAnalyticSurface& surface, const std::vector<SgLoop*>& modelLoops,
                                   std::vector<SgLoop*>& unitLoops)
{
    Inverse inverse;
    inverse.type = surface.entityType();
    if (inverse.type != 192 && inverse.type != 194 && inverse.type != 196 && inverse.type != 198)
        return nullptr;
    if (!surface.frame(inverse.origin, inverse.axis, inverse.x))
        return nullptr;
    SpCoord3 origin(inverse.origin[0], inverse.origin[1], inverse.origin[2]);
    SpCoord3 axis(inverse.axis[0], inverse.axis[1], inverse.axis[2]);
    SpCoord3 x(inverse.x[0], inverse.x[1], inverse.x[2]);
    if (const double* m = surface.getMatrix()) {
        SpMat44 mm(m);
        mm.affineConvertPointVector(origin);
        mm.affineConvertDirectionVector(axis);
        mm.affineConvertDirectionVector(x);
    }
    if (axis.length() < 1e-12 || x.length() < 1e-12)
        return nullptr;
    axis.unit();
    x.unit();
    const SpCoord3 y = SpCoord3::vectorProduct(axis, x);
    auto put = [](const SpCoord3& from, double* to) {
        to[0] = from.xcd();
        to[1] = from.ycd();
        to[2] = from.zcd();
    };
    put(origin, inverse.origin);
    put(axis, inverse.axis);
    put(x, inverse.x);
    put(y, inverse.y);
    inverse.radius = surface.radius;
    inverse.cosSemi = std::cos(surface.semi_angle_deg * std::numbers::pi / 180.0);
    inverse.scale = std::max(1.0, std::abs(surface.radius) + std::abs(surface.minor_radius));
    if (!(inverse.cosSemi > 0.0))
        return nullptr;
    const bool aroundV = inverse.aroundIsV();
    auto around = [aroundV](const UvPoint& p) { return aroundV ? p.v : p.u; };

    std::vector<std::vector<UvPoint>> closed, rising, falling;
    for (SgLoop* loop : modelLoops) {
        std::vector<std::array<double, 3>> points;
        if (!sampleLoop(loop, points))
            continue;
        std::vector<UvPoint> uv = unwrapped(inverse, points);
        if (uv.empty())
            return nullptr;
        const double turn = around(uv.back()) - around(uv.front());
        if (std::abs(turn) < kClosedTurnDeg)
            closed.push_back(std::move(uv));
        else if (std::abs(std::abs(turn) - 360.0) < kClosedTurnDeg)
            (turn > 0 ? rising : falling).push_back(std::move(uv));
        else
            return nullptr;
    }
    if (closed.empty() && rising.empty() && falling.empty())
        return nullptr;

    std::vector<std::vector<UvPoint>> polygons = closed;
    if (!rising.empty() || !falling.empty()) {
        if (rising.size() > 1 || falling.size() > 1)
            return nullptr;
        const double start = around((rising.empty() ? falling : rising).front().front());
        // Closed loops (holes) are moved into the turn that starts there.
        for (auto& loop : polygons) {
            const double shift = -360.0 * std::floor((around(loop.front()) - start) / 360.0);
            for (UvPoint& p : loop)
                (aroundV ? p.v : p.u) += shift;
        }
        std::vector<UvPoint> outer;
        if (!rising.empty())
            outer = cutAt(rising.front(), start, aroundV);
        if (!falling.empty()) {
            const std::vector<UvPoint> upper = cutAt(falling.front(), start, aroundV);
            outer.insert(outer.end(), upper.begin(), upper.end());
        }
        if (rising.empty() || falling.empty()) {
            // Closed along the far side: the pole of a sphere or the apex of a cone. On a
            // cylinder or a torus one such loop bounds nothing.
            double edge = 0.0;
            const bool above = !rising.empty();
            if (inverse.type == 196) {
                edge = above ? 90.0 : -90.0;
            } else if (inverse.type == 194 &&
                       std::abs(std::sin(surface.semi_angle_deg * std::numbers::pi / 180.0)) > 0) {
                edge = -surface.radius / std::sin(surface.semi_angle_deg * std::numbers::pi / 180.0);
            } else {
                return nullptr;
            }
            UvPoint a, b;
            const double end = above ? start + 360.0 : start;
            (aroundV ? a.v : a.u) = end;
            (aroundV ? a.u : a.v) = edge;
            (aroundV ? b.v : b.u) = above ? start : start + 360.0;
            (aroundV ? b.u : b.v) = edge;
            outer.push_back(a);
            outer.push_back(b);
        }
        polygons.insert(polygons.begin(), std::move(outer));
    }

    double box[4] = {1e300, 1e300, -1e300, -1e300};
    for (const auto& loop : polygons)
        for (const UvPoint& p : loop) {
            box[0] = std::min(box[0], p.u);
            box[1] = std::min(box[1], p.v);
            box[2] = std::max(box[2], p.u);
            box[3] = std::max(box[3], p.v);
        }
    if (!surface.setWindow(box))
        return nullptr;
    double u[2], v[2];
    (void)surface.GetSurfaceDomain(u, v);
    SgBezierSurface* patch = surface.getBezierPatch();
    if (!patch)
        return nullptr;
    // The loop that encloses most first, counter-clockwise; the holes clockwise.
    std::vector<SgLoop*> made;
    std::vector<double> areas;
    for (const auto& loop : polygons) {
        made.push_back(unitLoop(loop, u, v));
        areas.push_back(made.back()->d2_calc_areap());
    }
    std::size_t outer = 0;
    for (std::size_t i = 1; i < made.size(); ++i)
        if (std::abs(areas[i]) > std::abs(areas[outer]))
            outer = i;
    std::swap(made[0], made[outer]);
    std::swap(areas[0], areas[outer]);
    for (std::size_t i = 0; i < made.size(); ++i)
        if (i == 0 ? areas[i] < 0.0 : areas[i] > 0.0)
            made[i]->reverse_replacep();
    unitLoops = std::move(made);
    return patch;
}

} // namespace igestranslate
