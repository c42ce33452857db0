// Simple solids as triangle surfaces: box, extruded circle wall, disc, cylinder, sphere, torus,
// solid of revolution and convex polygon. Used for the stock display and the calculation model.
#include "core/model/TAVTriSurface.h"

#include "math/TPMBox3D.h"
#include "math/TPMCircle.h"
#include "math/TPMCylinder.h"
#include "math/TPMPntsLine.h"
#include "math/TPMPntsLineGroup.h"
#include "math/TPMRotationSolid.h"
#include "math/TPMSphere.h"
#include "math/TPMTorus.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kAngleListTol = 1e-7;
constexpr double kCloseTol = 1e-7;

/// The angle whose chord deviates from an arc of radius `radius` by `tolerance`:
/// r (1 - cos(s / 2)) = t gives s = 2 acos(1 - t / r). Zero when no step follows from the values
/// (a tolerance not above 0, or not below twice the radius), so that no caller loops forever.
double angleStep(double tolerance, double radius)
{
    if (!(tolerance > 0.0) || !(radius > 0.0) || !(tolerance < 2.0 * radius))
        return 0.0;
    const double step = 2.0 * std::acos(1.0 - tolerance / radius);
    return std::isfinite(step) && step > 0.0 ? step : 0.0;
}

/// From `min` in steps of `step` while below `max`, then `max` itself unless the last value is
/// already within 1e-7 of it. Empty for a step that is not positive.
std::vector<double> angleList(double min, double max, double step)
{
    std::vector<double> angles;
    if (!(step > 0.0))
        return angles;
    for (long k = 0;; ++k) {
        const double a = min + static_cast<double>(k) * step;
        if (!(a < max))
            break;
        angles.push_back(a);
    }
    if (angles.empty() || std::fabs(angles.back() - max) >= kAngleListTol)
        angles.push_back(max);
    return angles;
}

/// Joins consecutive slices of equal size by two triangles per segment; a slice whose size
/// differs from the current lower one is skipped and the lower slice stays.
void addBands(TAVTriSurface& surface, const std::vector<TPMPntsLine>& slices)
{
    if (slices.empty())
        return;
    const TPMPntsLine* a = &slices.front();
    for (std::size_t k = 1; k < slices.size(); ++k) {
        const TPMPntsLine& b = slices[k];
        if (b.GetSize() != a->GetSize())
            continue;
        for (int j = 0; j + 1 < b.GetSize(); ++j) {
            surface.AddTriangle((*a)[j], b[j], (*a)[j + 1]);
            surface.AddTriangle((*a)[j + 1], b[j], b[j + 1]);
        }
        a = &b;
    }
}

/// The unit normal of a circle, or +Z for a zero vector.
TPMVec3D unitNormal(const TPMCircle& circle)
{
    TPMVec3D n = circle.GetNorVec();
    const double length = n.Length();
    return length > 0.0 ? n / length : TPMVec3D(0.0, 0.0, 1.0);
}

void reverseTriangles(TAVTriSurface& surface)
{
    for (int i = 0; i < surface.GetTriNumber(); ++i) {
        TPMTriangle& t = surface.GetTriangle(i);
        std::swap(t.V1, t.V2);
    }
}

} // namespace

void TAVTriSurface::MakeSurfaceByBox(const TPMBox3D& box)
{
    Clear();
    TPMPntsLineGroup loops;
    box.GetBoundaryPolyGroup(loops);
    const TPMVec3D centre = box.GetCenterPoint();
    for (int k = 0; k < loops.GetSize(); ++k) {
        const TPMPntsLine& face = loops[k];
        if (face.GetSize() != 5)
            continue;
        const TPMVec3D& p0 = face[0];
        const TPMVec3D& p1 = face[1];
        const TPMVec3D& p2 = face[2];
        const TPMVec3D& p3 = face[3];
        // The boundary loops of the low faces run the same way as those of the high faces; turn
        // each face so that it looks out of the box.
        const TPMVec3D normal = (p1 - p0).Cross(p2 - p0);
        const TPMVec3D outward = (p0 + p2) * 0.5 - centre;
        if (normal.Dot(outward) < 0.0) {
            AddTriangle(p0, p2, p1);
            AddTriangle(p2, p0, p3);
        } else {
            AddTriangle(p0, p1, p2);
            AddTriangle(p2, p3, p0);
        }
    }
    m_Box = box;
}

void TAVTriSurface::MakeSurfaceByCylinder(const TPMCircle& circle, double height, double tolerance)
{
    Clear();
    TPMPntsLine bottom;
    circle.GetPolyLine(tolerance, bottom);
    if (!circle.IsClose()) {
        bottom.InsertFirst(circle.GetCenterPos());
        bottom.AddPoint(circle.GetCenterPos());
    }
    const TPMVec3D lift = unitNormal(circle) * height;
    // The wall faces away from the circle's axis for a counter-clockwise circle extruded along
    // its normal (the sector's boundary runs counter-clockwise too).
    for (int i = 0; i + 1 < bottom.GetSize(); ++i) {
        const TPMVec3D& b0 = bottom[i];
        const TPMVec3D& b1 = bottom[i + 1];
        const TPMVec3D t0 = b0 + lift;
        const TPMVec3D t1 = b1 + lift;
        AddTriangle(b0, t1, t0);
        AddTriangle(b0, b1, t1);
    }
    SettingBox();
}

void TAVTriSurface::MakeSurfaceByCircle(const TPMCircle& circle, double tolerance)
{
    Clear();
    TPMPntsLine rim;
    circle.GetPolyLine(tolerance, rim);
    const TPMVec3D& c = circle.GetCenterPos();
    for (int i = 0; i + 1 < rim.GetSize(); ++i)
        AddTriangle(c, rim[i], rim[i + 1]);
    // Exact for a circle in a plane of constant Z, which is what the callers build.
    const double r = circle.GetRadius();
    m_Box = TPMBox3D(TPMVec3D(c.x - r, c.y - r, c.z), TPMVec3D(c.x + r, c.y + r, c.z));
}

void TAVTriSurface::MakeSurfaceByCylinder(const TPMCylinder& cylinder, int mode, double tolerance)
{
    Clear();
    const bool wall = mode == 0 || mode == 1;
    const bool startDisc = mode == 0 || mode == 2;
    const bool endDisc = mode == 0 || mode == 3;
    TAVTriSurface part;
    if (wall) {
        part.MakeSurfaceByCylinder(cylinder.GetStartCircle(), cylinder.GetStartPos().Dist(cylinder.GetEndPos()),
                                   tolerance);
        AddSurface(part);
    }
    if (startDisc) {
        part.MakeSurfaceByCircle(cylinder.GetStartCircle(), tolerance);
        // The start circle faces along the axis, into the solid; its disc closes the other end.
        reverseTriangles(part);
        AddSurface(part);
    }
    if (endDisc) {
        part.MakeSurfaceByCircle(cylinder.GetEndCircle(), tolerance);
        AddSurface(part);
    }
}

void TAVTriSurface::MakeSurfaceBySphere(const TPMSphere& sphere, double tolerance)
{
    Clear();
    const double step = angleStep(tolerance, sphere.GetRadius());
    const std::vector<double> angles = angleList(sphere.GetThRange().GetMin(), sphere.GetThRange().GetMax(), step);
    if (angles.empty())
        return;
    std::vector<TPMPntsLine> slices(angles.size());
    for (std::size_t k = 0; k < angles.size(); ++k)
        sphere.GetSlicePolyLineByConstTh(angles[k], slices[k], tolerance);
    addBands(*this, slices);
    SettingBox();
}

void TAVTriSurface::MakeSurfaceByTorus(const TPMTorus& torus, double tolerance)
{
    Clear();
    const double step = angleStep(tolerance, torus.GetTorusR());
    const std::vector<double> angles = angleList(torus.GetThRange().GetMin(), torus.GetThRange().GetMax(), step);
    if (angles.empty())
        return;
    std::vector<TPMPntsLine> slices(angles.size());
    for (std::size_t k = 0; k < angles.size(); ++k)
        torus.GetSlicePolyLineByConstTh(angles[k], slices[k], tolerance);
    addBands(*this, slices);
    SettingBox();
}

void TAVTriSurface::MakeSurfaceByRotationSolid(const TPMRotationSolid& solid, double tolerance)
{
    Clear();
    const int n = solid.GetWireLineNumber();
    if (n < 2)
        return;
    std::vector<TPMCircle> circles(static_cast<std::size_t>(n));
    double maxRadius = 0.0;
    for (int i = 0; i < n; ++i) {
        solid.GetCuttingCircle(i, circles[static_cast<std::size_t>(i)]);
        maxRadius = std::max(maxRadius, circles[static_cast<std::size_t>(i)].GetRadius());
    }
    const double step = angleStep(tolerance, maxRadius);
    if (!(step > 0.0))
        return;
    std::vector<TPMPntsLine> slices(circles.size());
    for (std::size_t k = 0; k < circles.size(); ++k)
        circles[k].GetPolyLineByAngle(step, slices[k]);
    addBands(*this, slices);
    SettingBox();
}

void TAVTriSurface::MakeSurfaceByClosePolygon(const TPMPntsLine& polygon)
{
    if (polygon.GetSize() < 3)
        return;
    Clear();
    TPMPntsLine p(polygon);
    if (!p.IsClose(kCloseTol))
        p.Close();
    const int m = p.GetSize();
    // Fan in from both ends so that the triangles stay short across the polygon.
    AddTriangle(p[0], p[1], p[m - 2]);
    if (m > 4) {
        int lo = 1;
        int hi = m - 2;
        while (true) {
            if (hi - lo == 2) {
                AddTriangle(p[lo], p[lo + 1], p[hi]);
                break;
            }
            AddTriangle(p[lo], p[lo + 1], p[hi]);
            AddTriangle(p[hi], p[lo + 1], p[hi - 1]);
            ++lo;
            --hi;
            if (hi - lo < 2)
                break;
        }
    }
    SettingBox();
}
