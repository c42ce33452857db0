// The entities' door to the intersection and nearest-point tool. The tool itself belongs to
// the geometric tools, built above the entities; they install a service here, and until they
// do, every `intersect` answers null and callers fall back to what the entities know alone.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpCoord3.h"

class GtIntersect;
class PmGeom;

/// What the entities ask of the intersection tool.
class KQ_EXPORT GtIntersectService {
public:
    virtual ~GtIntersectService() = default;
    /// A new tool of the two geometries, computed at once (mode 0: crossing points); the
    /// caller takes the reference. Null when the pair is not handled.
    virtual GtIntersect* create(PmGeom* first, PmGeom* second, int mode) = 0;
    /// A new tool of the geometry and a point: the nearest points of the geometry to it.
    virtual GtIntersect* create(PmGeom* geometry, const SpCoord3& point) = 0;
    /// Crossing points found (1 or more when the point lies on the entity).
    virtual int numOfCorssPoint(GtIntersect* tool) = 0;
    /// The i-th nearest point on the first geometry.
    virtual SpCoord3 nearPoint_EntF(GtIntersect* tool, int i) = 0;
    /// The first crossing parameter on the first geometry; without a crossing, the parameter
    /// of the first nearest point on it (0 when there is none either).
    virtual double param_of_cross_EntF(GtIntersect* tool) = 0;
    /// The distance found in nearest-point mode.
    virtual double dist_of_Ent(GtIntersect* tool) = 0;
    /// The parameters of the first crossing on the first geometry when that is a surface: 0
    /// with (u, w), or -1 when the tool has none.
    virtual int surfaceParams(GtIntersect* /*tool*/, double* /*uw*/) { return -1; }
    /// Drops the caller's reference on the tool.
    virtual void release(GtIntersect* tool) = 0;
};

/// Installs the service (null removes it); the caller keeps ownership.
KQ_EXPORT void setGtIntersectService(GtIntersectService* service);
/// The installed service, or null.
KQ_EXPORT GtIntersectService* gtIntersectService();

/// The factory hooks of the entities' `intersect`: null without a service.
GtIntersect* newGtIntersect(PmGeom* first, PmGeom* second, int mode);
GtIntersect* newGtIntersect(PmGeom* geometry, const SpCoord3& point);
