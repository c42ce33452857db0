// Faces on planes and on the analytic surfaces of B-rep solids: a plane trimmed by its face's
// model-space loops, the cylinder, cone, sphere and torus swept about their axes over the window
// of their faces' parameter-space loops, and the console line of faces whose surface gave none.
#include "cadio/iges/IgesTranslators.h"

#include "cadio/iges/IgesTranslatorSupport.h"

#include "iges/base/SgGeometry.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgAnalyticSurface.h"
#include "iges/entities/IgPlane.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmPCset.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/PmPlane.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

/// Boundary curves are moved into a plane's frame with this inversion tolerance.
constexpr double kPlaneInverseTolerance = 1e-6;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
/// Sweeps closer to a whole turn than this are made as one (the revolution tool's own limit).
constexpr double kFullTurnTolerance = 1e-6;
/// How far past a cone's apex (relative to its radius and side length) a window may reach.
constexpr double kApexAllowance = 1e-6;
/// Longest cubic piece of a circle that a guide is made of, whatever the tolerance: the cubic's
/// handles grow without bound towards a half turn.
constexpr double kMaxArcPieceRad = std::numbers::pi / 2.0;

/// The cubic arc segments of the circle of radius r about c in the plane of the unit vectors e1
/// and e2, from angle a to b (radians), none longer than `step`, on evenly spaced knots: with
/// short segments the parameter follows the angle closely.
SpBezier arcGuide(const double* c, double r, const double* e1, const double* e2, double a, double b, double step)
{
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(b - a) / step)));
    const double delta = (b - a) / n;
    const double handle = 4.0 / 3.0 * std::tan(delta / 4.0);
    std::vector<double> knots(n + 1), points(12 * static_cast<std::size_t>(n));
    auto at = [&](double angle, double* out, double* tangent) {
        for (int d = 0; d < 3; ++d) {
            out[d] = c[d] + r * (std::cos(angle) * e1[d] + std::sin(angle) * e2[d]);
            tangent[d] = r * (-std::sin(angle) * e1[d] + std::cos(angle) * e2[d]);
        }
    };
    for (int i = 0; i < n; ++i) {
        double* p = points.data() + 12 * i;
        double t0[3], t1[3];
        at(a + i * delta, p, t0);
        at(a + (i + 1) * delta, p + 9, t1);
        for (int d = 0; d < 3; ++d) {
            p[3 + d] = p[d] + handle * t0[d];
            p[6 + d] = p[9 + d] - handle * t1[d];
        }
        knots[i] = double(i) / n;
    }
    knots[n] = 1.0;
    SpBezier guide;
    (void)guide.initialize(4, n, knots.data(), points.data(), 0);
    return guide;
}

} // namespace

namespace igestranslate {

int entityTypeOf(int sequence)
{
    const Directory* entry = sequence ? Directory::getDirectory(sequence) : nullptr;
    return entry ? entry->entityType() : 0;
}

bool isPlaneType(int type)
{
    return type == 108 || type == 190;
}

int leaveOutFace(int surfaceType, int code)
{
    ++igesConversion().facesLeftOut[surfaceType];
    return fail(code);
}

bool planeOf(IgEntity* surface, const double* matrix, SpCoord3& origin, SpCoord3& normal)
{
    double point[3], direction[3];
    if (surface->entityType() == 190) {
        double reference[3];
        if (!static_cast<IgAnalyticSurface*>(surface)->frame(point, direction, reference))
            return false;
    } else {
        auto* plane = static_cast<IgPlane*>(surface);
        const double* normalRead = plane->normalVectorWithoutMatrix();
        if (!normalRead)
            return false;
        // The point of the plane nearest the display symbol.
        point[0] = plane->symbol_x;
        point[1] = plane->symbol_y;
        point[2] = plane->symbol_z;
        const double len = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
        const double offset =
            (point[0] * normalRead[0] + point[1] * normalRead[1] + point[2] * normalRead[2]) - plane->d / len;
        for (int i = 0; i < 3; ++i) {
            point[i] -= offset * normalRead[i];
            direction[i] = normalRead[i];
        }
    }
    origin = SpCoord3(point[0], point[1], point[2]);
    normal = SpCoord3(direction[0], direction[1], direction[2]);
    if (matrix) {
        SpMat44 mm(matrix);
        mm.affineConvertPointVector(origin);
        mm.affineConvertDirectionVector(normal);
    }
    return true;
}

CurveLoops::~CurveLoops()
{
    for (auto& loop : loops)
        for (PmBezier* c : loop)
            c->unref();
}

void CurveLoops::add(std::vector<PmBezier*>& loop, PmBezier* curve)
{
    curve->ref();
    loop.push_back(curve);
}

PmBezSurf* trimmedPlane(const SpMat44& frame, const CurveLoops& curves)
{
    SpMat44 toPlane = SpMat44::inverse(frame, kPlaneInverseTolerance);
    struct Box {
        double lo[2] = {1e300, 1e300};
        double hi[2] = {-1e300, -1e300};
        double area() const { return hi[0] > lo[0] && hi[1] > lo[1] ? (hi[0] - lo[0]) * (hi[1] - lo[1]) : 0.0; }
    };
    std::vector<Box> boxes(curves.loops.size());
    std::size_t outer = 0;
    for (std::size_t k = 0; k < curves.loops.size(); ++k) {
        for (PmBezier* curve : curves.loops[k]) {
            curve->transform(&toPlane, 0);
            const SpBezier& b = curve->bezierData();
            for (int i = 0; i < b.numberOfPoint(); ++i)
                for (int d = 0; d < 2; ++d) {
                    boxes[k].lo[d] = std::min(boxes[k].lo[d], b.getcvp()[3 * i + d]);
                    boxes[k].hi[d] = std::max(boxes[k].hi[d], b.getcvp()[3 * i + d]);
                }
        }
        if (boxes[k].area() > boxes[outer].area())
            outer = k;
    }
    if (curves.loops.empty() || !(boxes[outer].area() > 0.0))
        return nullptr;
    const Box& box = boxes[outer];
    KernelHeld<PmFace> face(new PmFace());
    std::vector<std::size_t> order{outer};
    for (std::size_t k = 0; k < curves.loops.size(); ++k)
        if (k != outer && !curves.loops[k].empty())
            order.push_back(k);
    for (std::size_t k : order) {
        const bool isOuter = k == outer;
        auto* loop = new PmLoop(isOuter ? 0 : 1);
        for (PmBezier* curve : curves.loops[k]) {
            SpBezier uw(curve->bezierData());
            double* p = uw.getcvp();
            for (int i = 0; i < uw.numberOfPoint(); ++i) {
                for (int d = 0; d < 2; ++d)
                    p[3 * i + d] = std::clamp((p[3 * i + d] - box.lo[d]) / (box.hi[d] - box.lo[d]), 0.0, 1.0);
                p[3 * i + 2] = 0.0;
            }
            loop->addPCurve(new PmBezier(uw));
        }
        const bool clockwise = loop->checkDirection() == 1;
        if (clockwise == isOuter)
            loop->reverse();
        loop->setLoopDirection(isOuter ? 0 : 1);
        face.object->addPCurve(loop);
    }
    // P(0,0), P(0,1), P(1,0), P(1,1): u along x, w along y.
    const double corners[12] = {box.lo[0], box.lo[1], 0, box.lo[0], box.hi[1], 0,
                                box.hi[0], box.lo[1], 0, box.hi[0], box.hi[1], 0};
    const double knots[2] = {0.0, 1.0};
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    SpBezPatch patch;
    if (patch.initialize(type, navel, 2, 2, corners, 1, 1, knots, knots) != 0)
        return nullptr;
    auto* surface = new PmBezSurf(patch, face.object);
    setMesh(surface);
    SpMat44 back = frame;
    surface->transform(&back, 1);
    return surface;
}

PmBezSurf* planeFace(int surfaceSequence, const std::vector<SgLoop*>& loops)
{
    SgHeld<IgEntity> surface(IgEntity::createInstanceFromDirectorySequence(surfaceSequence));
    SpCoord3 origin, normal;
    if (!surface || !planeOf(surface.get(), surface->getMatrix(), origin, normal))
        return nullptr;
    KernelHeld<PmPlane> plane(new PmPlane(origin, normal, 10.0, 10.0));
    CurveLoops curves;
    for (SgLoop* loop : loops) {
        if (!loop || !loop->contourList())
            continue;
        curves.loops.emplace_back();
        for (SgList_Cell* c = loop->contourList()->getTop(); c; c = c->next()) {
            PmBezier* curve = newCurve(static_cast<SgBezierCurve*>(c->item()));
            if (!curve)
                continue;
            curves.add(curves.loops.back(), curve);
            // A boundary beyond the coordinates a model may have (a matrix or a point gone
            // wrong) bounds no face: the plane's parameter square would span it, and its
            // region search would split that square down to the tolerance.
            const SpBezier& b = curve->bezierData();
            for (int i = 0; i < 3 * b.numberOfPoint(); ++i)
                if (!(std::abs(b.getcvp()[i]) <= kIgesCoordinateLimit))
                    return nullptr;
        }
    }
    return trimmedPlane(plane.object->planeData(), curves);
}

} // namespace igestranslate

using namespace igestranslate;

SgBezierSurface* generateAnalyticSurface(IgAnalyticSurface* entity)
{
    double u[2], v[2], origin[3], axis[3], x[3];
    if (entity->GetSurfaceDomain(u, v) != 0 || !entity->frame(origin, axis, x))
        return nullptr;
    const int type = entity->entityType();
    // The guide lies in the half plane at angle `from` about the axis and is swept by `span`.
    double from = 0.0, span = 0.0;
    if (type == 198) {
        // The torus's second parameter turns clockwise about the axis.
        from = -v[1] * kRadPerDeg;
        span = (v[1] - v[0]) * kRadPerDeg;
    } else {
        from = u[0] * kRadPerDeg;
        span = (u[1] - u[0]) * kRadPerDeg;
    }
    // y = axis x x: angles turn right-handed about the axis.
    const double y[3] = {axis[1] * x[2] - axis[2] * x[1], axis[2] * x[0] - axis[0] * x[2],
                         axis[0] * x[1] - axis[1] * x[0]};
    double dir[3];
    for (int d = 0; d < 3; ++d)
        dir[d] = std::cos(from) * x[d] + std::sin(from) * y[d];
    const double r = entity->radius;
    if (!std::isfinite(r) || !(r > 0.0))
        return nullptr;
    SpBezier guide;
    const double step = std::min(igesConversion().revolutionTolerance, kMaxArcPieceRad);
    switch (type) {
    case 192:
    case 194: {
        // Distance v along the axis (cylinder) or along the cone's side line from the circle
        // of radius r.
        const double semi = type == 194 ? entity->semi_angle_deg * kRadPerDeg : 0.0;
        if (!std::isfinite(semi) || !(std::abs(semi) < std::numbers::pi / 2.0))
            return nullptr;
        double points[6];
        for (int k = 0; k < 2; ++k) {
            const double along = v[k] * entity->v_length;
            const double radial = r + along * std::sin(semi);
            // A cone's loops reach its apex within the digits they were written with.
            if (radial < -kApexAllowance * (r + std::abs(along)))
                return nullptr;
            for (int d = 0; d < 3; ++d)
                points[3 * k + d] = origin[d] + std::max(radial, 0.0) * dir[d] + along * std::cos(semi) * axis[d];
        }
        const double knots[2] = {0.0, 1.0};
        if (guide.initialize(2, 1, knots, points, 0) != 0)
            return nullptr;
        break;
    }
    case 196:
        // The meridian from latitude v0 to v1.
        guide = arcGuide(origin, r, dir, axis, v[0] * kRadPerDeg, v[1] * kRadPerDeg, step);
        break;
    case 198: {
        // The tube's circle round its centre at the major radius, from tube angle u0 to u1.
        const double minor = entity->minor_radius;
        if (!std::isfinite(minor) || !(minor > 0.0))
            return nullptr;
        double centre[3];
        for (int d = 0; d < 3; ++d)
            centre[d] = origin[d] + r * dir[d];
        guide = arcGuide(centre, minor, dir, axis, u[0] * kRadPerDeg, u[1] * kRadPerDeg, step);
        break;
    }
    default:
        return nullptr;
    }
    if (guide.numberOfPoint() == 0)
        return nullptr;
    // A whole turn is swept backwards by the tool (its end angle is the start less a turn).
    const bool fullTurn = span >= kTwoPi - kFullTurnTolerance;
    SpBezPatch patch;
    if (!revolveGuide(guide, origin, axis, 0.0, fullTurn ? 0.0 : span, patch))
        return nullptr;
    // u and w follow the surface's first and second parameter, both ascending.
    const bool reverseSweep = fullTurn != (type == 198);
    if (type == 198)
        patch.directChange(reverseSweep ? 2 : 7);
    else if (reverseSweep)
        patch.directChange(1);
    return toReaderPatch(patch);
}

namespace {

/// "N <what>: n on Name (type), ...", or empty when the counts hold none.
std::string facesNote(const std::map<int, int>& counts, const std::string& what)
{
    int total = 0;
    std::string surfaces;
    for (const auto& [type, count] : counts) {
        total += count;
        const Factory* entry = type != 0 ? Factory::lookup(type, 0) : nullptr;
        const std::string name = entry ? std::string(entry->entityTypeName()) : std::string("Unknown Surface");
        surfaces += (surfaces.empty() ? ": " : ", ") + std::to_string(count) + " on " +
                    (type != 0 ? name + " (" + std::to_string(type) + ")" : std::string("no surface"));
    }
    return total == 0 ? std::string() : std::to_string(total) + " " + what + surfaces;
}

} // namespace

std::string igesFacesLeftOutNote(const IgesConversion& state)
{
    const std::string leftOut = facesNote(state.facesLeftOut, "faces on unsupported or degenerate surfaces left out");
    const std::string untrimmed =
        facesNote(state.facesUntrimmed, "faces that could not be trimmed are made of their whole surface");
    return leftOut.empty() || untrimmed.empty() ? leftOut + untrimmed : leftOut + "; " + untrimmed;
}
