// What the translator files share: recording an error with the entity, holding kernel objects
// for a scope, translating one member of a composite entity inside its log brackets, and the
// surface helpers of the patch, face and generator translators.
#pragma once

#include "iges/entities/IgEntity.h"
#include "iges/file/SgResult.h"

#include <vector>

class PmBezier;
class PmBezSurf;
class PmSurface;
class IgAnalyticSurface;
class SgBezierCurve;
class SgBezierSurface;
class SgLoop;
class SpBezier;
class SpBezPatch;
class SpCoord3;
class SpMat44;

namespace igestranslate {

/// Records a translator error with the entity being translated and returns it.
inline int fail(int code)
{
    SgResult::faitalError(code);
    return code;
}

/// The entity's own last error, or the fallback when it has none, recorded.
inline int failWithEntityError(IgEntity* entity, int fallback)
{
    const int code = entity->getLastError();
    return fail(code != 0 ? code : fallback);
}

/// Holds a kernel object for a scope: the kernel's new objects start at count 0.
template <typename T> struct KernelHeld {
    T* object;
    explicit KernelHeld(T* o) : object(o)
    {
        if (object)
            object->ref();
    }
    ~KernelHeld()
    {
        if (object)
            object->unref();
    }
    KernelHeld(const KernelHeld&) = delete;
    KernelHeld& operator=(const KernelHeld&) = delete;
};

/// Translates a member (taking it over) with the log lines around it; its result.
inline int translateMember(IgEntity* member, int sequence, double* matrix)
{
    SgHeld<IgEntity> held(member);
    SgIges::msgStart(sequence);
    const int result = member->translate(matrix);
    SgIges::msgEnd(sequence, result);
    return result;
}

/// Gives a surface the display mesh counts of the conversion.
void setMesh(PmSurface* surface);
/// The kernel form of a reader curve, or null.
PmBezier* newCurve(SgBezierCurve* curve);
/// A reader patch set made from a kernel one.
SgBezierSurface* toReaderPatch(const SpBezPatch& patch);
/// The guide swept about the axis through (origin, axis) from angle a to b (radians) by the
/// revolution tool, u around the axis and w along the guide: false when it makes no surface.
bool revolveGuide(const SpBezier& guide, double* origin, double* axis, double a, double b, SpBezPatch& out);

/// The entity type of a directory sequence number, 0 when no entry has it.
int entityTypeOf(int sequence);
/// True for a plane entity (108) or a plane surface (190).
bool isPlaneType(int type);
/// Counts a face left out because its surface gave no patch, and records the error.
int leaveOutFace(int surfaceType, int code);
/// A point and the unit normal of a plane entity (108) or plane surface (190), moved by the
/// matrix (when given): false when it has no normal.
bool planeOf(IgEntity* surface, const double* matrix, SpCoord3& origin, SpCoord3& normal);

/// Loops of kernel curves, one reference held on every curve.
struct CurveLoops {
    std::vector<std::vector<PmBezier*>> loops;
    CurveLoops() = default;
    CurveLoops(const CurveLoops&) = delete;
    CurveLoops& operator=(const CurveLoops&) = delete;
    ~CurveLoops();
    /// Appends the curve to the loop, taking a reference.
    void add(std::vector<PmBezier*>& loop, PmBezier* curve);
};

/// A plane trimmed by loops of curves given in model space (moved into the plane's frame on the
/// way): the bilinear patch over the box, in the plane's x and y, of the loop that spans the
/// largest box (the outer boundary, which holds the others), every loop mapped onto the patch's
/// parameters ((x - xmin) / (xmax - xmin), (y - ymin) / (ymax - ymin), each clamped to 0..1),
/// the outer loop counter-clockwise and the holes clockwise, and the surface moved back by the
/// frame. Null when no loop spans an area.
PmBezSurf* trimmedPlane(const SpMat44& frame, const CurveLoops& curves);
/// A face on a plane (a trimmed surface over a 108 or 190, or a B-rep face over a 190): the
/// plane, moved by its own matrix, trimmed by the face's model-space loops. Null when the plane
/// has no normal or the loops span no area.
PmBezSurf* planeFace(int surfaceSequence, const std::vector<SgLoop*>& loops);
/// The patch of a face on a cylinder, cone, sphere or torus (moved by the surface's matrix) over
/// the window of its model-space loops carried onto the surface's parameters, and those loops in
/// the window's unit square in `unitLoops` (the caller's, outer first), or null when the loops
/// cannot be carried (no loop, one that turns about the axis other than once, or more than two
/// that do).
SgBezierSurface* analyticFacePatch(IgAnalyticSurface& surface, const std::vector<SgLoop*>& modelLoops,
                                   std::vector<SgLoop*>& unitLoops);

} // namespace igestranslate
