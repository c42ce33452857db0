// Private to the Z-map: the drawing back end that the shape routines emit primitives to, with
// the few tolerances in which the OpenGL and the software variants differ.
#pragma once

#include "core/engine/IofTargetMesh.h"
#include "core/engine/IofZmap.h"

#include <string>
#include <vector>

namespace iofzmap {
/// None: an edge whose unit direction rises by less than this is level, and its cone and
/// corner profiles are those of a level edge. Only rounding of a level edge's heights stays
/// under it; a real slope of 1e-10 would move the profile by nothing a dot could show.
inline constexpr double kLevelDir = 1e-10;
} // namespace iofzmap

struct IofZmapBackend {
    enum Kind { POLYGON = 1001, TRIANGLE_FAN = 1002, QUAD_STRIP = 1003, TRIANGLES = 1004 };

    IofZmapBackend(IofZmap& zmap, int digit);
    virtual ~IofZmapBackend() = default;

    virtual void Begin(int kind) = 0;
    virtual void Vertex(const double p[3]) = 0;
    virtual void End() = 0;

    void Vertex(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        Vertex(p);
    }

    /// Records the failure line of `routine` (with the back end's digit) and returns `status`.
    int Fail(const char* routine, int status);
    int FailText(const char* routine, const char* text, int status);
    /// Whether an edge marked concave is skipped by this back end.
    bool SkipConcave(const IofEdge* e) const;

    IofZmap& z;
    int digit;
    double margin;           ///< angular margin at both ends of an angular range
    double flatVertexMargin; ///< sector margin of flat-tool vertices
    double mergeTol;         ///< a range reversed by less than this collapses to one angle
    double widen;            ///< widening of vertex strips and of the top disc
    double skirt;            ///< width of the skirt under a steep taper face
    std::vector<const IofVertex*> vertices;
    std::vector<const IofEdge*> edges;
    std::vector<const IofFace*> faces;
    /// Failure lines, written to the calculation log by the caller in a fixed order.
    std::string log;
};

// Shape routines shared by both back ends (one definition, two tolerance sets).
int IofDrawFlatVertex(IofZmapBackend& be);
int IofDrawRadiusVertex(IofZmapBackend& be);
int IofGetTorusDrawRange(IofZmapBackend& be, const IofVertex* v, double start[2], double end[2]);
int IofDrawBallEdge(IofZmapBackend& be);
int IofDrawFlatEdge(IofZmapBackend& be);
int IofDrawRadiusEdge(IofZmapBackend& be);
int IofDrawBallFace(IofZmapBackend& be);
int IofDrawFlatFace(IofZmapBackend& be);
int IofDrawRadiusFace(IofZmapBackend& be);
int IofDrawTaperVertex(IofZmapBackend& be);
int IofDrawTaperEdge(IofZmapBackend& be);
int IofDrawTaperFace(IofZmapBackend& be);
