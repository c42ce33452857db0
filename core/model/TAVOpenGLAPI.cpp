// Display primitives of the 3D view. Vertices go to OpenGL as doubles unless a routine says
// single precision; the revolution sweep is shared by the three solid-of-revolution builders.
#include "core/model/TAVOpenGLAPI.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Draws the 3D view's primitives with immediate-mode OpenGL calls and builds triangle meshes of
// the solids along the way. The solids of revolution pass their profile to sweep, which turns it
// ring by ring and hands each quad to a callback that draws it and adds its triangles to a
// surface. Box faces go through quad and GetTriangle instead. The drawing routines need a current
// OpenGL context. The one piece of shared state is this text writer, which stays null until
// setViewTextWriter is called; MakeScale draws no text without it.
TAVViewTextWriter viewTextWriter = nullptr;

constexpr double kPi = 3.141592653589793;
constexpr double kEqualTol = 1e-7;
constexpr double kDegenerateNormal2 = 2e-12;
// Fallback step when a chord tolerance gives no usable angle (15 degrees).
constexpr double kFallbackStepRad = 0.26179933333333333;

bool same(const TPMVec3D& a, const TPMVec3D& b)
{
    return a.IsEqual(b, kEqualTol);
}

void vertex(const TPMVec3D& p)
{
    glVertex3d(p.x, p.y, p.z);
}

void vertexf(const TPMVec3D& p)
{
    glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

void normal(const TPMVec3D& n)
{
    glNormal3d(n.x, n.y, n.z);
}

/// Angle step of a polyline with chord height `tolerance` on a circle of `radius`:
/// the chord of angle s sits r(1 - cos(s/2)) from the arc, so s = 2 acos(1 - t / r).
double chordStep(double tolerance, double radius)
{
    // Written as a negated test so that NaN is caught along with zero and negative radii.
    if (!(radius > 0.0))
        return kFallbackStepRad;
    // Radius 10 and tolerance 0.1 give a ratio of 0.99 and a step of about 0.283 rad. The clamp
    // keeps acos in its domain: a tolerance of twice the radius or more ends at -1, a full turn,
    // and a negative one ends at 1, a step of zero.
    const double ratio = std::clamp(1.0 - tolerance / radius, -1.0, 1.0);
    const double step = 2.0 * std::acos(ratio);
    // A step near zero would make the callers' angle loops run almost without end, so it is
    // replaced by the fallback.
    return step < 1e-4 ? kFallbackStepRad : step;
}

/// Rows of a rotation by `angleRad` about Y (code 0), X (code 1) or Z (any other code).
struct AxisRows {
    TPMVec3D r0, r1, r2;
    TPMVec3D apply(const TPMVec3D& p) const { return {r0.Dot(p), r1.Dot(p), r2.Dot(p)}; }
};

// The angle is in radians and turns counter-clockwise about the axis: code 2 with a quarter turn
// takes (1, 0, 0) to (0, 1, 0).
AxisRows GetAxisVec(int code, double angleRad)
{
    const double c = std::cos(angleRad);
    const double s = std::sin(angleRad);
    switch (code) {
    case 0:
        return {{c, 0.0, s}, {0.0, 1.0, 0.0}, {-s, 0.0, c}};
    case 1:
        return {{1.0, 0.0, 0.0}, {0.0, c, -s}, {0.0, s, c}};
    default:
        return {{c, -s, 0.0}, {s, c, 0.0}, {0.0, 0.0, 1.0}};
    }
}

/// One quad of a sweep: the ring before the sector (p0, p1) and after it (q0, q1).
using QuadSink = std::function<void(const TPMVec3D& p0, const TPMVec3D& q0, const TPMVec3D& q1, const TPMVec3D& p1)>;
/// Called with the ring before each sector is turned.
using SectorSink = std::function<void(const std::vector<TPMVec3D>& prev)>;

/// Turns the profile ring by ring about the axis of `code`; the last ring closes the turn at 2 pi.
void sweep(const TPMPntsLine& profile, int code, double sector, const QuadSink& sink,
           const SectorSink& onSector = nullptr)
{
    const int n = profile.GetPointNumber();
    std::vector<TPMVec3D> prev(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        prev[static_cast<std::size_t>(i)] = profile[i];
    std::vector<TPMVec3D> cur(prev.size());
    // sigma is the angle of the sector about to be turned and total the angle reached after it.
    // The sector must be positive, or total would never pass the full turn and the loop would not
    // end.
    double sigma = sector;
    double total = sigma;
    AxisRows rows = GetAxisVec(code, sigma);
    bool last = false;
    do {
        if (total > 2.0 * kPi) {
            // Shortens the last sector to what is left of the turn. With a sector of 1 rad, total
            // reaches 7 after six full sectors, so the last one is 2 pi - (7 - 1), about 0.283
            // rad.
            sigma = 2.0 * kPi - (total - sigma);
            rows = GetAxisVec(code, sigma);
            last = true;
        }
        // Runs before the sector's quads are sent out, so the callback can prepare values that the
        // sink reads.
        if (onSector)
            onSector(prev);
        // Each ring is turned from the one before it, not from the profile, so rows holds a single
        // sector's rotation and is rebuilt only when the sector is shortened.
        for (std::size_t i = 0; i < prev.size(); ++i)
            cur[i] = rows.apply(prev[i]);
        for (std::size_t j = 1; j < prev.size(); ++j)
            sink(prev[j - 1], cur[j - 1], cur[j], prev[j]);
        // The ring just made becomes the start of the next sector; the old one is overwritten on
        // the next pass.
        prev.swap(cur);
        total += sigma;
    } while (!last && total <= sigma + 2.0 * kPi);
}

/// The transformed sweep of `MakeSolid` and the transform form of `MakeZRevolShape`.
void transformedSweep(const TPMVec3D& origin, const TPMPntsLine& profile, int code, double sector,
                      const TPMTrsf* preTurn, const TPMTrsf& transform, TAVTriModel& model, bool noDraw)
{
    if (profile.GetPointNumber() < 2)
        return;
    TAVTriSurface surface;
    // The point is taken by value because TransformVec changes it in place. The order is the
    // optional first turn, then the transform, then the shift by origin, so origin itself is never
    // rotated. The sweep goes on working with unplaced points.
    auto place = [&](TPMVec3D p) {
        if (preTurn != nullptr)
            preTurn->TransformVec(p);
        transform.TransformVec(p);
        return p + origin;
    };
    sweep(profile, code, sector, [&](const TPMVec3D& p0, const TPMVec3D& q0, const TPMVec3D& q1, const TPMVec3D& p1) {
        const TPMVec3D a = place(p0);
        const TPMVec3D b = place(q0);
        const TPMVec3D c = place(q1);
        const TPMVec3D d = place(p1);
        // A profile point on the axis does not move when turned, so that side of the quad shrinks
        // to one point: a and b for the first profile point of the strip, d and c for the second.
        const bool ab = same(a, b);
        const bool dc = same(d, c);
        // Picks three corners that still differ when one side has collapsed; with a equal to b,
        // the other choice would give a zero cross product.
        const TPMVec3D n = ab ? TAVOpenGLAPI::GetNormalVec(a, d, c) : TAVOpenGLAPI::GetNormalVec(a, b, d);
        if (!noDraw) {
            // A collapsed side drops one vertex, leaving three, which GL_QUADS would not draw.
            glBegin(ab || dc ? GL_TRIANGLE_FAN : GL_QUADS);
            normal(n);
            vertex(a);
            if (!ab)
                vertex(b);
            vertex(c);
            if (!dc)
                vertex(d);
            glEnd();
        }
        // Leaves out the triangle that has no area. The mesh is built whether or not anything is
        // drawn.
        if (!ab)
            surface.AddTriangle(a, b, c);
        if (!dc)
            surface.AddTriangle(a, d, c);
    });
    model.AddTriSurface(surface);
}

void quad(const TPMVec3D& n, const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, const TPMVec3D& d)
{
    glBegin(GL_QUADS);
    normal(n);
    vertex(a);
    vertex(b);
    vertex(c);
    vertex(d);
    glEnd();
}

} // namespace

void TAVOpenGLAPI::Circle(const TPMVec3D& centre, const double& radius, const double& tolerance,
                          const TPMTrsf& transform)
{
    const double step = chordStep(tolerance, radius);
    glBegin(GL_LINE_STRIP);
    for (double a = 0.0; a < 2.0 * kPi; a += step)
        vertex(transform.GetTransformPoint({radius * std::cos(a), radius * std::sin(a), 0.0}) + centre);
    // The loop stops short of the full turn, so the start point is repeated to close the circle.
    // The centre is added after the transform and is not turned by it.
    vertex(transform.GetTransformPoint({radius, 0.0, 0.0}) + centre);
    glEnd();
}

void TAVOpenGLAPI::PolyLine(const TPMVec3D& offset, const TPMPntsLine& line, const TPMTrsf& transform)
{
    if (line.IsEmpty())
        return;
    TPMPntsLine copy(line);
    copy.Transform(transform);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < copy.GetPointNumber(); ++i)
        vertex(copy[i] + offset);
    glEnd();
}

void TAVOpenGLAPI::Sphere(const TPMVec3D& centre, const double& radius, const double& tolerance)
{
    // Half meridian from (r, 0, 0) over (0, r, 0) to (-r, 0, 0).
    std::vector<TPMVec3D> meridian;
    // The loop ends before pi and the far pole is added exactly, which puts the last point on the
    // X axis without rounding.
    const double step = chordStep(tolerance, radius);
    for (double a = 0.0; a < kPi; a += step)
        meridian.emplace_back(radius * std::cos(a), radius * std::sin(a), 0.0);
    meridian.emplace_back(-radius, 0.0, 0.0);
    if (meridian.size() < 2)
        return;

    // The first meridian point lies at distance radius, so this gives the same angle as chordStep.
    double sigma = 2.0 * std::acos(std::clamp(1.0 - tolerance / meridian[0].Length(), -1.0, 1.0));
    if (!(sigma >= 0.0001))
        sigma = kFallbackStepRad;
    const int sectors = static_cast<int>(std::ceil(2.0 * kPi / sigma));
    std::vector<TPMVec3D> prev = meridian;
    std::vector<TPMVec3D> cur(prev.size());
    for (int s = 0; s < sectors; ++s) {
        // The last sector takes the remainder. Radius 10 and tolerance 0.1 give sigma of about
        // 0.2831 and 23 sectors: 22 full ones and a last one of about 0.055 rad.
        const double angle = s < sectors - 1 ? sigma : 2.0 * kPi - (sectors - 1) * sigma;
        const AxisRows rows = GetAxisVec(1, angle);
        for (std::size_t i = 0; i < prev.size(); ++i)
            cur[i] = rows.apply(prev[i]);
        for (std::size_t j = 1; j < prev.size(); ++j) {
            const TPMVec3D& p0 = prev[j - 1];
            const TPMVec3D& q0 = cur[j - 1];
            const TPMVec3D& q1 = cur[j];
            const TPMVec3D& p1 = prev[j];
            // The meridian's end lies on the axis, where P1 and Q1 coincide.
            const TPMVec3D n =
                j + 1 == prev.size() ? (q0 - p0).Cross(p1 - p0).UnitVec() : (p0 - p1).Cross(q1 - p1).UnitVec();
            glBegin(GL_TRIANGLE_FAN);
            normal(n);
            vertex(p0 + centre);
            vertex(q0 + centre);
            vertex(q1 + centre);
            vertex(p1 + centre);
            glEnd();
        }
        prev.swap(cur);
    }
}

void TAVOpenGLAPI::Axis(const TPMVec3D& point, const double& length, const int& kind)
{
    static const TPMVec3D kUnits[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    for (const TPMVec3D& u : kUnits) {
        glBegin(GL_LINE_STRIP);
        // Kind 0 draws a half axis from the point outwards, using the unit vector as its colour,
        // so X is red, Y green and Z blue. Other kinds draw the line to both sides in the current
        // colour.
        if (kind == 0) {
            glColor3d(u.x, u.y, u.z);
            vertexf(point);
        } else {
            vertexf(point - u * length);
        }
        vertexf(point + u * length);
        glEnd();
    }
}

void TAVOpenGLAPI::Arrow(const TPMVec3D& base, const TPMVec3D& direction, const double& length, const TPMVec3D& colour)
{
    const double l = length;
    // The arrow is first built along +Z. Its head is a three-sided pyramid over the last third,
    // with base corners on a circle of radius r, 120 degrees apart: length 30 gives r = 3 and
    // corners (0, 3, 20) and (±2.598, -1.5, 20).
    const double r = l / 10.0;
    TPMVec3D tip(0.0, 0.0, l);
    TPMVec3D b1(0.0, r, 2.0 * l / 3.0);
    TPMVec3D b2(r * 1.732 * 0.5, -r / 2.0, 2.0 * l / 3.0);
    TPMVec3D b3(-r * 1.732 * 0.5, -r / 2.0, 2.0 * l / 3.0);
    TPMTrsf turn;
    // The direction is compared as given, not normalised, so (2, 0, 0) does not match. Directions
    // other than unit X and unit Y keep the default transform.
    if (same(direction, {1.0, 0.0, 0.0}))
        turn = GetYRotateMatrix(90.0);
    else if (same(direction, {0.0, 1.0, 0.0}))
        turn = GetXRotateMatrix(-90.0);
    // Moves the corners in place, so the faces and the shaft below use the final positions.
    for (TPMVec3D* p : {&tip, &b1, &b2, &b3})
        *p = turn.GetTransformPoint(*p) + base;

    const TPMVec3D faces[4][3] = {{tip, b1, b2}, {tip, b2, b3}, {tip, b3, b1}, {b1, b2, b3}};
    for (const auto& f : faces) {
        const TPMVec3D n = GetNormalVec(f[0], f[1], f[2]);
        glBegin(GL_TRIANGLE_FAN);
        glColor3d(colour.x, colour.y, colour.z);
        glNormal3f(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
        for (const TPMVec3D& p : f)
            vertexf(p);
        glEnd();
    }
    glBegin(GL_LINE_STRIP);
    glColor3d(colour.x, colour.y, colour.z);
    vertexf(base);
    vertexf(tip);
    glEnd();
}

void TAVOpenGLAPI::MakeScale(TAVOpenGL* viewer, const TPMVec3D& p1, const TPMVec3D& p2, const double& offset,
                             const int& kind, const std::string& text, TPMVec3D& midpoint)
{
    // Kind 0 pulls the dimension line out along X, other kinds along Y. For p1 (0, 0, 0), p2 (0,
    // 40, 0), offset 10 and kind 0, the line runs from (10, 0, 0) to (10, 40, 0) and midpoint is
    // (10, 20, 0).
    const TPMVec3D shift = kind == 0 ? TPMVec3D(offset, 0.0, 0.0) : TPMVec3D(0.0, offset, 0.0);
    const TPMVec3D a = p1 + shift;
    const TPMVec3D b = p2 + shift;
    midpoint = (a + b) * 0.5;
    glBegin(GL_LINE_STRIP);
    vertexf(p1);
    vertexf(a);
    vertexf(b);
    vertexf(p2);
    glEnd();
    // The midpoint is already set here, so callers get it even when no text is drawn.
    if (viewer != nullptr && viewTextWriter != nullptr)
        viewTextWriter(*viewer, midpoint, text, std::uint32_t{0xFFFFFF});
}

void setViewTextWriter(TAVViewTextWriter writer)
{
    viewTextWriter = writer;
}

void TAVOpenGLAPI::MakeSolid(const TPMVec3D& origin, const TPMPntsLine& profile, const int& axisCode,
                             const TPMTrsf& transform, TAVTriModel& model, const bool& noDraw)
{
    const TPMTrsf turn45 = GetZRotateMatrix(45.0);
    // The sector is pi / 30, or 6 degrees, giving about 60 strips. The 45 degree turn about Z is
    // applied before the caller's transform.
    transformedSweep(origin, profile, axisCode, 0.10471975511965977, &turn45, transform, model, noDraw);
}

void TAVOpenGLAPI::MakeZRevolShape(const TPMVec3D& origin, const TPMPntsLine& profile, const int& axisCode,
                                   const int& /*unused*/, const TPMTrsf& transform, TAVTriModel& model)
{
    // Uses sectors of 12 degrees, twice as wide as in MakeSolid, and no first turn.
    transformedSweep(origin, profile, axisCode, 0.20943951023931953, nullptr, transform, model,
                     /*noDraw=*/false);
}

void TAVOpenGLAPI::MakeZRevolShape(const TPMVec3D& origin, const TPMPntsLine& profile, const int& axisCode,
                                   const int& normalKind, TAVTriModel& model)
{
    if (profile.GetPointNumber() < 2)
        return;
    TAVTriSurface surface;
    TPMVec3D top;
    // Passed to sweep as the sector callback, so top belongs to the same ring as the p0 that the
    // normals below are computed from.
    const auto highest = [&](const std::vector<TPMVec3D>& prev) {
        // The sector's highest point, the later one on ties.
        top = TPMVec3D(0.0, 0.0, -999999.0);
        for (const TPMVec3D& p : prev)
            if (p.z >= top.z)
                top = p;
    };
    sweep(
        profile, axisCode, 0.6283185307179586,
        [&](const TPMVec3D& p0, const TPMVec3D& q0, const TPMVec3D& q1, const TPMVec3D& p1) {
            TPMVec3D n;
            // Kind 0 points from the corner to the origin of the profile's coordinates, kind 1 to
            // the point below top at height zero, and kind 3 is the flat normal of the quad. Other
            // kinds leave n as constructed.
            switch (normalKind) {
            case 0:
                n = -p0 / p0.Length();
                break;
            case 1:
                n = -(p0 - TPMVec3D(top.x, top.y, 0.0)).UnitVec();
                break;
            case 3:
                n = (q0 - p0).Cross(p1 - p0).UnitVec();
                break;
            default:
                break;
            }
            // The shift comes after the normal is chosen, because kinds 0 and 1 depend on
            // unshifted positions.
            const TPMVec3D a = p0 + origin;
            const TPMVec3D b = q0 + origin;
            const TPMVec3D c = q1 + origin;
            const TPMVec3D d = p1 + origin;
            glBegin(GL_TRIANGLE_FAN);
            normal(n);
            vertex(a);
            vertex(b);
            vertex(c);
            vertex(d);
            glEnd();
            surface.AddTriangle(a, b, c);
            surface.AddTriangle(a, d, c);
        },
        highest);
    model.AddTriSurface(surface);
}

void TAVOpenGLAPI::MakeTriangles(const TAVTriModel& model)
{
    for (int s = 0; s < model.GetSurfaceNumber(); ++s) {
        for (const TPMTriangle& t : model.GetSurface(s).GetTriangles()) {
            const TPMVec3D n = t.GetNorVec();
            const double length = n.Length();
            // Checked first because the normal is divided by this length below.
            if (length < kDegenerateNormal2)
                continue;
            glBegin(GL_TRIANGLES);
            glNormal3f(static_cast<float>(n.x / length), static_cast<float>(n.y / length),
                       static_cast<float>(n.z / length));
            vertexf(t.V0);
            vertexf(t.V1);
            vertexf(t.V2);
            glEnd();
        }
    }
}

void TAVOpenGLAPI::RectangularSolid(const TPMVec3D& p1, const TPMVec3D& p2, const TPMVec3D& p3, const TPMVec3D& p4,
                                    const double& /*unused*/, const TPMVec3D& offset, const bool& noDraw,
                                    TAVTriModel& model)
{
    // The second face is the first one moved by offset: a square base with offset (0, 0, 10)
    // becomes a box 10 high. The corners p1 to p4 must run round the outline in order, since each
    // face is drawn and split as a quad.
    const TPMVec3D t1 = p1 + offset;
    const TPMVec3D t2 = p2 + offset;
    const TPMVec3D t3 = p3 + offset;
    const TPMVec3D t4 = p4 + offset;
    struct Face {
        TPMVec3D n, a, b, c, d;
    };
    const Face faces[6] = {
        {GetNormalVec(p4, p1, p2), p1, p2, p3, p4}, {GetNormalVec(t3, t4, t1), t1, t2, t3, t4},
        {GetNormalVec(p3, p4, t4), p3, p4, t4, t3}, {GetNormalVec(t1, p2, p1), p2, p1, t1, t2},
        {GetNormalVec(p1, p4, t1), p1, p4, t4, t1}, {GetNormalVec(p2, p3, t2), p2, p3, t3, t2},
    };
    for (const Face& f : faces) {
        if (!noDraw)
            quad(f.n, f.a, f.b, f.c, f.d);
        // Each face becomes a surface of its own, so a call adds six surfaces with twelve
        // triangles, also when drawing is off.
        model.AddTriSurface(GetTriangle(f.a, f.b, f.c, f.d));
    }
}

TAVTriSurface TAVOpenGLAPI::GetTriangle(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, const TPMVec3D& d)
{
    TAVTriSurface surface;
    // Splits the quad along the diagonal from a to c, which suits convex outlines. SettingBox
    // follows once both triangles are in.
    surface.AddTriangle(a, b, c);
    surface.AddTriangle(a, c, d);
    surface.SettingBox();
    return surface;
}

TPMVec3D TAVOpenGLAPI::GetNormalVec(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c)
{
    // For (0, 0, 0), (1, 0, 0) and (1, 1, 0) this gives (0, 0, 1). Corners on one line give a
    // vector near zero, which is returned unscaled instead of being divided by its tiny length, so
    // the result is not always a unit vector.
    TPMVec3D n = (b - a).Cross(c - b);
    const double length = n.Length();
    if (length > 1e-10)
        n /= length;
    return n;
}

TPMVec3D TAVOpenGLAPI::GetNormalVector(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c)
{
    return TPMTriangle(a, b, c).GetNorVec().UnitVec();
}

// Takes degrees, unlike GetAxisVec, which takes radians. The braced vectors are the columns of the
// matrix whose rows GetAxisVec builds for the same angle and axis; this also holds for the Y and Z
// versions below.
TPMTrsf TAVOpenGLAPI::GetXRotateMatrix(const double& angleDeg)
{
    const double a = angleDeg / 180.0 * kPi;
    return {{1.0, 0.0, 0.0}, {0.0, std::cos(a), std::sin(a)}, {0.0, -std::sin(a), std::cos(a)}, {}};
}

TPMTrsf TAVOpenGLAPI::GetYRotateMatrix(const double& angleDeg)
{
    const double a = angleDeg / 180.0 * kPi;
    return {{std::cos(a), 0.0, -std::sin(a)}, {0.0, 1.0, 0.0}, {std::sin(a), 0.0, std::cos(a)}, {}};
}

TPMTrsf TAVOpenGLAPI::GetZRotateMatrix(const double& angleDeg)
{
    const double a = angleDeg / 180.0 * kPi;
    return {{std::cos(a), std::sin(a), 0.0}, {-std::sin(a), std::cos(a), 0.0}, {0.0, 0.0, 1.0}, {}};
}

TPMTrsf TAVOpenGLAPI::GetMoveMatrix(const double& dx, const double& dy, const double& dz)
{
    TPMTrsf t;
    t.origin.Set(dx, dy, dz);
    return t;
}

TPMTrsf TAVOpenGLAPI::GetXYPlaneMatrix()
{
    return {};
}

TPMTrsf TAVOpenGLAPI::GetYZPlaneMatrix()
{
    // Cycles the three axes; the determinant is +1, so shapes are turned and not mirrored.
    return {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {}};
}

TPMTrsf TAVOpenGLAPI::GetZXPlaneMatrix()
{
    // Holds the values of GetXRotateMatrix(-90), written out so that no rounding from cos and sin
    // gets in.
    return {{1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, {0.0, 1.0, 0.0}, {}};
}

TPMVec3D TAVOpenGLAPI::GetPntOnCircle(const TPMVec3D&, const double&, const TPMTrsf&, const TPMVec3D&)
{
    return {};
}
