// Arcs and elliptic arcs from circular arc and conic entities.
#include "iges/convert/SgArc.h"

#include "iges/base/PmBezier.h"
#include "iges/entities/IgCircularArc.h"
#include "iges/entities/IgConicArc.h"

#include <algorithm>
#include <cmath>

int SgArc::last_error = 0;
int SgEllArc::last_error = 0;

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr double kTinyAngle = 6.98e-9;

bool outOfRange(const double* p)
{
    // Negated so that NaN counts as out of range too.
    for (int i = 0; i < 3; ++i)
        if (!(p[i] >= -kIgesCoordinateLimit && p[i] <= kIgesCoordinateLimit))
            return true;
    return false;
}

void transformPoint(double* p, const double* m)
{
    double out[3];
    igespm::pm_matrix__transform_point(p, m, out);
    igespm::pm_vector__copy(out, p);
}

// The common end of every construction: the entity's sequence number, its matrix when asked
// for, then the legality check, which destroys a rejected object.
template <typename Geometry>
Geometry* finishConstruction(Geometry* g, IgEntity* entity, int applyMatrix, int& lastError)
{
    g->directorySeq(entity->directorySequenceNumber());
    // The matrix comes before the check, so the limits apply to the transformed coordinates.
    if (applyMatrix)
        if (const double* m = entity->getMatrix())
            g->affineConvert(m);
    lastError = g->legalCheck();
    if (lastError != 0) {
        // A new object starts with a count of 0, so this single call destroys it.
        g->unref();
        return nullptr;
    }
    return g;
}

} // namespace

// Gives the direction from which angles are measured in the plane with normal n: the z axis
// crossed with n, or the x axis when n lies along z. n = (3, 4, 0) gives (-0.8, 0.6, 0). n need
// not have unit length, and a zero vector gives the x axis.
void canonicalXAxis(const double* n, double relativeZero, double* xAxis)
{
    const double largest = std::max({std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])});
    double c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(n[i]) < relativeZero * largest ? 0.0 : n[i];
    if (c[0] == 0 && c[1] == 0) { // EXACT: cleaned above
        xAxis[0] = 1;
        xAxis[1] = 0;
        xAxis[2] = 0;
        return;
    }
    const double h = std::hypot(c[0], c[1]);
    xAxis[0] = -c[1] / h;
    xAxis[1] = c[0] / h;
    xAxis[2] = 0;
}

// x1, y1 is the centre, x2, y2 the start and x3, y3 the end point. The radius comes from the start
// point, and the angles are taken about the centre from the x axis.
SgArc* SgArc::construct(IgCircularArc* entity, int applyMatrix)
{
    last_error = 0;
    const double cx = entity->x1, cy = entity->y1;
    const double r = std::hypot(entity->x2 - cx, entity->y2 - cy);
    if (!(r >= kIgesDegenerateLength)) {
        last_error = 2003;
        return nullptr;
    }
    auto* arc = new SgArc();
    // Coinciding end points mean the full circle, marked by the flag; no angles are computed for
    // it here.
    if (std::hypot(entity->x3 - entity->x2, entity->y3 - entity->y2) < kIgesDegenerateLength) {
        arc->circle_flag = 1;
    } else {
        const double xAxis[2] = {1, 0};
        const double s[2] = {entity->x2 - cx, entity->y2 - cy};
        const double e[2] = {entity->x3 - cx, entity->y3 - cy};
        arc->start_angle = igespm::pm_vector2__signed_angle(xAxis, s);
        arc->end_angle = igespm::pm_vector2__signed_angle(xAxis, e);
    }
    const double zt = entity->zt;
    arc->center[0] = cx;
    arc->center[1] = cy;
    arc->center[2] = zt;
    arc->radius = r;
    arc->start_point[0] = entity->x2;
    arc->start_point[1] = entity->y2;
    arc->start_point[2] = zt;
    arc->end_point[0] = entity->x3;
    arc->end_point[1] = entity->y3;
    arc->end_point[2] = zt;
    return finishConstruction(arc, entity, applyMatrix, last_error);
}

// Gives null unless the analysis finds a circle or circular arc. Here x1, y1 is the start and x2,
// y2 the end, unlike in the circular arc entity.
SgArc* SgArc::construct(IgConicArc* entity, int applyMatrix)
{
    entity->checkConicArc();
    const ConicAnalysis& c = entity->analysis();
    if (c.status != 0 || (c.type != ConicAnalysis::Circle && c.type != ConicAnalysis::CircularArc))
        return nullptr;
    last_error = 0;
    auto* arc = new SgArc();
    igespm::pm_vector__copy(c.centre, arc->center);
    // The height is the entity's, as for both end points, so that all three lie in one plane.
    arc->center[2] = entity->zt;
    arc->radius = c.radius[0];
    arc->start_angle = c.angle[1];
    arc->end_angle = c.angle[2];
    const double s[3] = {entity->x1, entity->y1, entity->zt};
    const double e[3] = {entity->x2, entity->y2, entity->zt};
    igespm::pm_vector__copy(s, arc->start_point);
    igespm::pm_vector__copy(e, arc->end_point);
    arc->circle_flag = std::hypot(e[0] - s[0], e[1] - s[1]) < kIgesDegenerateLength ? 1 : 0;
    return finishConstruction(arc, entity, applyMatrix, last_error);
}

int SgArc::legalCheck() const
{
    if (!(radius >= kIgesDegenerateLength))
        return 2003;
    if (outOfRange(center) || outOfRange(start_point) || outOfRange(end_point))
        return 2002;
    return 0;
}

// Moves the points and the normal, then measures the angles afresh, because the reference axis
// follows from the new normal. The radius is not touched, so the matrix must preserve lengths.
void SgArc::affineConvert(const double* m)
{
    transformPoint(center, m);
    transformPoint(start_point, m);
    transformPoint(end_point, m);
    double n[3];
    igespm::pm_matrix__transform_vector(normal, m, n);
    igespm::pm_vector__copy(n, normal);
    canonicalXAxis(normal, 1e-12, x_axis);
    double unitNormal[3] = {normal[0], normal[1], normal[2]};
    igespm::pm_vector__normalize(unitNormal);
    double yAxis[3];
    igespm::pm_vector__cross_product(unitNormal, x_axis, yAxis);
    auto angleOf = [&](const double* p) {
        double d[3];
        igespm::pm_vector__subtract(p, center, d);
        const double x = igespm::pm_vector__dot_product(d, x_axis);
        const double y = igespm::pm_vector__dot_product(d, yAxis);
        const double r = std::hypot(x, y);
        if (!(r > 0))
            return 0.0;
        // Rounding can push x / r just past 1, where acos gives NaN. acos covers only 0 to pi, so
        // the sign of y picks the side: an offset of (0, -2) gives -pi/2.
        double a = std::acos(std::clamp(x / r, -1.0, 1.0));
        if (y < 0)
            a = -a;
        return std::fabs(a) < kTinyAngle ? 0.0 : a;
    };
    start_angle = angleOf(start_point);
    end_angle = angleOf(end_point);
}

// Sets 2004 when the analysis failed or found another kind of conic. The end angles count from the
// long axis, the rotation from the x axis.
SgEllArc* SgEllArc::construct(IgConicArc* entity, int applyMatrix)
{
    last_error = 0;
    entity->checkConicArc();
    const ConicAnalysis& c = entity->analysis();
    if (c.status != 0 || (c.type != ConicAnalysis::Ellipse && c.type != ConicAnalysis::EllipticArc)) {
        last_error = 2004;
        return nullptr;
    }
    auto* ell = new SgEllArc();
    igespm::pm_vector__copy(c.centre, ell->center);
    ell->long_radius = c.radius[0];
    ell->short_radius = c.radius[1];
    ell->rotation = c.angle[0];
    ell->start_angle = c.angle[1];
    ell->end_angle = c.angle[2];
    return finishConstruction(ell, entity, applyMatrix, last_error);
}

int SgEllArc::legalCheck() const
{
    if (long_radius < 0 || short_radius < 0)
        return 2003;
    if (outOfRange(center))
        return 2002;
    return 0;
}

// Expects the ellipse as construct builds it, parallel to the x y plane, because both axes are
// rebuilt from the rotation alone. The end angles stay valid since they count from the long axis,
// which turns along. The radii stay too, so the matrix must preserve lengths.
void SgEllArc::affineConvert(const double* m)
{
    const double x[3] = {std::cos(rotation), std::sin(rotation), 0};
    const double y[3] = {std::cos(rotation + M_PI / 2), std::sin(rotation + M_PI / 2), 0};
    double tx[3], ty[3], n[3];
    igespm::pm_matrix__transform_vector(x, m, tx);
    igespm::pm_matrix__transform_vector(y, m, ty);
    igespm::pm_vector__cross_product(tx, ty, n);
    // Axes that collapse onto one line give no normal to build a frame on; the ellipse then stays
    // entirely unmoved.
    if (igespm::pm_vector__length(n) < kIgesDegenerateLength || long_radius < kIgesDegenerateLength)
        return;
    transformPoint(center, m);
    igespm::pm_vector__normalize(n);
    igespm::pm_vector__normalize(tx);
    // The canonical frame of the new plane; the rotation is the long axis's angle in it.
    double first[3], second[3];
    canonicalXAxis(n, 1e-10, first);
    igespm::pm_vector__cross_product(n, first, second);
    for (double* v : {first, second, n}) {
        const double largest = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
        for (int i = 0; i < 3; ++i)
            if (std::fabs(v[i]) < 1e-10 * largest)
                v[i] = 0;
    }
    // With n along z and the long axis turned onto y, first is (1, 0, 0) and second (0, 1, 0), so
    // the angle is atan2(1, 0) = pi/2.
    double angle = std::atan2(igespm::pm_vector__dot_product(tx, second), igespm::pm_vector__dot_product(tx, first));
    if (angle < 0)
        angle += kTwoPi;
    rotation = angle;
    // x_axis receives the long axis itself, whereas SgArc stores the canonical axis there.
    igespm::pm_vector__copy(tx, x_axis);
    igespm::pm_vector__copy(n, normal);
}
