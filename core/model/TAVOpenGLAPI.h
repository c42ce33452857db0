// Static drawing and geometry routines of the 3D view: immediate-mode lines, fans and quads that
// callers compile into their display lists, solids that are drawn and collected as triangles in
// one go, and the rotation, translation and plane matrices used around them.
#pragma once

#include "core/model/TAVTriModel.h"
#include "core/model/TAVTriSurface.h"
#include "math/TPMPntsLine.h"
#include "math/TPMTrsf.h"
#include "math/TPMVec3D.h"

#include <cstdint>
#include <string>

class TAVOpenGL;

/// None of the routines pushes or pops matrices or changes OpenGL state beyond the current colour
/// (`Axis`, `Arrow`) and the current normal; each element is one begin/end block. Angles of the
/// matrix routines are degrees.
class TAVOpenGLAPI {
public:
    TAVOpenGLAPI() = default;

    /// A circle of `radius` about the origin in XY, transformed by `transform`, then moved by
    /// `centre`; one line strip with the chord height `tolerance`.
    static void Circle(const TPMVec3D& centre, const double& radius, const double& tolerance, const TPMTrsf& transform);
    /// The line transformed by `transform` and moved by `offset`; one line strip (nothing when empty).
    static void PolyLine(const TPMVec3D& offset, const TPMPntsLine& line, const TPMTrsf& transform);
    /// A shaded sphere (fans with normals); draws only.
    static void Sphere(const TPMVec3D& centre, const double& radius, const double& tolerance);
    /// kind 0: coloured X, Y, Z axes from `point`; any other kind: three lines through `point`
    /// from -length to +length in the current colour.
    static void Axis(const TPMVec3D& point, const double& length, const int& kind);
    /// An arrow of `length` from `base` along +X, +Y or (for any other direction) +Z; `colour` is
    /// red, green, blue in 0..1.
    static void Arrow(const TPMVec3D& base, const TPMVec3D& direction, const double& length, const TPMVec3D& colour);
    /// A dimension line p1, p1 + offset, p2 + offset, p2 (offset along X for kind 0, else Y);
    /// `midpoint` gets the middle of the offset segment, where `viewer` (if any) writes `text`.
    static void MakeScale(TAVOpenGL* viewer, const TPMVec3D& p1, const TPMVec3D& p2, const double& offset,
                          const int& kind, const std::string& text, TPMVec3D& midpoint);
    /// Solid of revolution of `profile` (6 degree sectors, turned 45 degrees about Z, then by the
    /// axes of `transform`, then moved to `origin`); its triangles go into one new surface of
    /// `model`; drawn unless `noDraw`.
    static void MakeSolid(const TPMVec3D& origin, const TPMPntsLine& profile, const int& axisCode,
                          const TPMTrsf& transform, TAVTriModel& model, const bool& noDraw);
    /// Solid of revolution with 36 degree sectors and a chosen normal rule; always drawn.
    static void MakeZRevolShape(const TPMVec3D& origin, const TPMPntsLine& profile, const int& axisCode,
                                const int& normalKind, TAVTriModel& model);
    /// Solid of revolution with 12 degree sectors, transformed like `MakeSolid` but without the
    /// 45 degree turn; always drawn.
    static void MakeZRevolShape(const TPMVec3D& origin, const TPMPntsLine& profile, const int& axisCode,
                                const int& unused, const TPMTrsf& transform, TAVTriModel& model);
    /// One triangle block per non-degenerate triangle of `model`, with its unit normal.
    static void MakeTriangles(const TAVTriModel& model);
    /// A box from the base corners p1..p4 extruded by `offset`: six faces, each drawn (unless
    /// `noDraw`) and added to `model` as its own two-triangle surface.
    static void RectangularSolid(const TPMVec3D& p1, const TPMVec3D& p2, const TPMVec3D& p3, const TPMVec3D& p4,
                                 const double& unused, const TPMVec3D& offset, const bool& noDraw, TAVTriModel& model);
    /// The triangles (a, b, c) and (a, c, d).
    static TAVTriSurface GetTriangle(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, const TPMVec3D& d);
    /// (b - a) x (c - b), normalised unless its length is at most 1e-10.
    static TPMVec3D GetNormalVec(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c);
    /// (b - a) x (c - a), normalised.
    static TPMVec3D GetNormalVector(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c);
    static TPMTrsf GetXRotateMatrix(const double& angleDeg);
    static TPMTrsf GetYRotateMatrix(const double& angleDeg);
    static TPMTrsf GetZRotateMatrix(const double& angleDeg);
    static TPMTrsf GetMoveMatrix(const double& dx, const double& dy, const double& dz);
    static TPMTrsf GetXYPlaneMatrix();
    /// (x, y, z) goes to (y, z, x).
    static TPMTrsf GetYZPlaneMatrix();
    /// (x, y, z) goes to (x, z, -y).
    static TPMTrsf GetZXPlaneMatrix();
    /// Kept for callers; always the zero vector.
    static TPMVec3D GetPntOnCircle(const TPMVec3D& centre, const double& radius, const TPMTrsf& transform,
                                   const TPMVec3D& point);
};

/// How `MakeScale` writes its text into a viewer. The viewer stands above these routines and
/// installs its writer when its library is loaded; until then (null) the text is left out.
using TAVViewTextWriter = void (*)(TAVOpenGL& viewer, const TPMVec3D& position, const std::string& text,
                                   std::uint32_t colour);
void setViewTextWriter(TAVViewTextWriter writer);
