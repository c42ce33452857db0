// A point or curve entity intersected with a Bezier surface (a patch entity or a trimmed
// surface): crossings, else the nearest approaches, with the parameters on both and the
// smallest distance. Computed in the constructor, read field by field; the surface's patch
// data and its extended parameter range come through the two routines below.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

#include <vector>

class PmGeom;
class PmPoint;
class PmSurface;
class SpBezier;
class SpBezPatch;

class KQ_EXPORT SurfaceIsectPack {
public:
    /// Most crossings kept; a search that finds more stops with kTooManyCrossings.
    static constexpr int kMaxCrossings = 30;
    /// Most nearest-approach candidates.
    static constexpr int kMaxCandidates = 30;
    /// The crossing search's code for a full table.
    static constexpr int kTooManyCrossings = -6;

    /// other: a point entity or a line, arc, circle, ellipse, elliptic-arc or Bezier curve
    /// entity. With firstHit the search stops at the first crossing and looks for no nearest
    /// approach, and a trimmed surface's crossings respect its trimming face.
    SurfaceIsectPack(PmSurface* surface, PmGeom* other, int firstHit);
    /// The point against the surface.
    SurfaceIsectPack(PmSurface* surface, const SpCoord3& point);
    ~SurfaceIsectPack();
    SurfaceIsectPack(const SurfaceIsectPack&) = delete;
    SurfaceIsectPack& operator=(const SurfaceIsectPack&) = delete;

    [[nodiscard]] int getCrossCount() const { return crossCount; }
    [[nodiscard]] int getNearCount() const { return nearCount; }
    [[nodiscard]] double getDistance() const { return distance; }
    TpArray<SpCoord3>& getCrossPoints() { return crossPoints; }
    TpArray<SpCoord3>& getNearSurfPoints() { return nearSurfPoints; }
    TpArray<SpCoord3>& getNearOtherPoints() { return nearOtherPoints; }
    SpArrayD& getUParams() { return uParams; }
    SpArrayD& getWParams() { return wParams; }
    SpArrayD& getTParams() { return tParams; }

    /// A positive crossSize resizes the crossing points, a positive nearSize the nearest
    /// points and the parameter arrays.
    void resize(int crossSize, int nearSize);

private:
    struct Hit;

    void calcPoint();
    void calcCurve();
    /// The second element as a curve: 0, the kind for other kinds (nothing built) or the
    /// conversion's code.
    int toBezier(const SpBezPatch& patch, SpBezier& out, double tol);
    /// The crossings: 0, kTooManyCrossings (30 kept) or the solver's negative code.
    int findCrossings(const SpBezPatch& patch, const SpBezier& curve, double tol);
    /// Drops one of two crossings nearer than 0.01 where the curve runs nearly along the
    /// surface, keeping the one whose curve and surface points lie closer.
    void dropGrazing(const SpBezPatch& patch, const SpBezier& curve, std::vector<Hit>& hits) const;
    /// The nearest approaches (ties within tol all kept): 0, or -1 when none is found.
    int findNearest(SpBezPatch& patch, const SpBezier& curve, double tol);
    /// Stationary points of the distance between surface and curve: 0 with at least one.
    int nearestCandidates(SpBezPatch& patch, const SpBezier& curve, std::vector<Hit>& out) const;
    void crossingsFromApproaches();

    PmSurface* surface = nullptr;
    PmGeom* other = nullptr;
    PmPoint* ownPoint = nullptr;
    int trimAware = 0;
    int firstHit = 0;
    int crossCount = 0;
    int nearCount = 0;
    double distance = 0.0;
    TpArray<SpCoord3> crossPoints;
    TpArray<SpCoord3> nearSurfPoints;
    SpArrayD uParams;
    SpArrayD wParams;
    TpArray<SpCoord3> nearOtherPoints;
    SpArrayD tParams;
    double tolerance = 0.01;
};

/// Copies the surface's patch data (of the trimmed surface or of the patch entity) into out.
KQ_EXPORT void pm_surface__get_patch(PmSurface* surface, SpBezPatch& out);
/// Maps normalised (u, w) onto the parameter range of an extended surface; else nothing.
KQ_EXPORT void pm_surface__extend_param(PmSurface* surface, double& u, double& w);
