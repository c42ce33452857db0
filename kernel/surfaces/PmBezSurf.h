// The free-form surface entities: `PmBezPatch`, one untrimmed grid of Bezier patches, and
// `PmBezSurf`, the same grid trimmed by the loops of a `PmFace` in its (u, w) plane, with the
// polygonisation and the bounds of the kept region.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmSurface.h"
#include "kernel/values/SpBezPatch.h"

inline constexpr int kPmBezPatchId = 1201;
inline constexpr int kPmBezSurfId = 1202;

struct PmBezSurfLoopInfo;
class SpArrayI;

class KQ_EXPORT PmBezPatch : public PmSurface {
public:
    PmBezPatch() = default;
    /// A copy of the patch data with the box of its control net.
    explicit PmBezPatch(const SpBezPatch& patch);
    /// The patch from raw arrays (`SpBezPatch::initialize`) with its box.
    PmBezPatch(const int type[2], const int navel[2][2], int nu, int nw, const double* points, int npu, int npw,
               const double* uknots, const double* wknots);

    SpBezPatch& bezierPatchData() { return patch; }

    int isA() const override { return kPmBezPatchId; }
    /// The surface chunk, then 1201 with the patch data.
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new PmBezPatch(this); }
    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 9; }
    /// A kind-21 display array of the polygons at `polygon_resol`.
    PmGeom* createPolygonWithNormal() override;
    void transform(SpMat44* matrix, int kind) override;
    int isTrimed() override { return 0; }
    void stripContour() override { }
    /// A plain patch is never trimmed: -1, the loop is not kept.
    int addLoop(PmLoop* /*loop*/) override { return -1; }
    /// Every patch polygonised untrimmed at the resolution; the caller owns the list.
    SpPolyg3v_list* paintPolygon(double resolution, int loop) override;
    /// The border once around the grid (w = 0, u = 1, w = 1 reversed, u = 0 reversed),
    /// collapsed edges left out; null when an edge cannot be made.
    PmGeom* createEdgeCurve() override;
    /// Edges u = 0, u = 1, w = 0, w = 1 in their own directions, collapsed ones left out.
    PmList* getEdgeCurve() override;
    /// `getEdgeCurve` for a negative loop number, else null.
    PmList* getShapeCurve(double tolerance, int loop) override;
    /// Direction marker, iso-parameter meshes and border for display; null when the patch is
    /// not initialised.
    PmGeom* drawingGeom() override;
    /// The same built of the curves themselves, for picking.
    PmGeom* createPickTestGeometry() override;

protected:
    explicit PmBezPatch(const PmBezPatch* other) : PmSurface(other), patch(other->patch) { }
    ~PmBezPatch() override = default;
    SpBezPatch* patchData() override { return &patch; }

    SpBezPatch patch;
};

/// A box handed to the box checks of the effective-area walk.
struct Bound {
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
};
/// -1 when nothing in the box can matter, else 1.
using PmBoundCheck = int (*)(const Bound* box);
/// A check (-1: skip) or an action on a piece of a patch: net, orders, parameter rectangle.
using PmPatchCall = int (*)(const double* net, int nu, int nw, const double* rect);

class KQ_EXPORT PmBezSurf : public PmSurface {
public:
    PmBezSurf() = default;
    /// A copy of the patch data trimmed by face (one reference taken), with the net's box.
    PmBezSurf(const SpBezPatch& patch, PmFace* face);
    PmBezSurf(const int type[2], const int navel[2][2], int nu, int nw, const double* points, int npu, int npw,
              const double* uknots, const double* wknots, PmFace* face);

    SpBezPatch& bezierPatchData() { return patch; }

    int isA() const override { return kPmBezSurfId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new PmBezSurf(this); }
    /// Swaps two coordinates of the control points and of the box corners.
    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 10; }
    /// A kind-21 display array of the polygons of every outer loop at `polygon_resol`; null
    /// when the first loop gives none.
    PmGeom* createPolygonWithNormal() override;
    /// Kind 1 moves the box corners with the points; any other kind recomputes the bounds of
    /// the kept region at 0.001.
    void transform(SpMat44* matrix, int kind) override;
    int isTrimed() override { return 1; }
    /// Polygons of the region kept by outer loop n (from 1) and every hole; 0 paints all loops.
    /// Null when the resolution or a patch was refused or the region could not be built.
    SpPolyg3v_list* paintPolygon(double resolution, int n) override;
    /// Polygons of the whole kept region by subdivision into cells down to the tolerance.
    virtual SpPolyg3v_list* paintPolygon2(double tolerance);
    /// The polygons of every outer loop at `polygon_resol`, one list.
    SpPolyg3v_list* paintOuterLoops();

    PmGeom* createEdgeCurve() override;
    /// The edges of the untrimmed patch.
    PmList* getEdgeCurve() override;
    /// Loop n's curves in space, or (n negative) every loop's in one list; null without a face
    /// or such a loop.
    PmList* getShapeCurve(double tolerance, int loop) override;
    /// Trim loops in space, extended edges and the parts of the iso meshes inside the kept
    /// region; null when the patch is not initialised.
    PmGeom* drawingGeom() override;
    PmGeom* createPickTestGeometry() override;
    /// A `PmBezPatch` of a copy of the patch data.
    PmGeom* newUntrimmedPatch() override;
    /// The trim curves of loop index beside their curves in space; the caller deletes it. Null
    /// for an index outside the loops or without a face.
    PmBezSurfLoopInfo* GetLoopInfo(int index);
    /// A new surface over the same patch whose one loop is the first hole turned outward; null
    /// when the face has fewer than two loops.
    PmBezSurf* stripOuterLoop();
    /// The curves of every loop but the stripped ones (loop and curve numbers in parallel, -1
    /// for a whole loop): parameter curves with flag set, else curves in space.
    PmList* getStripLoopsShapeCurve(double tolerance, SpArrayI& loops, SpArrayI& curves, int flag);
    /// A trimmed surface over a copy of patch from space curves: the outer boundary and lists
    /// of hole boundaries projected into (u, w) and oriented; null when a curve cannot be
    /// projected.
    static PmBezSurf* SimpleMapping(SpBezPatch* patch, PmList* outer, PmList* inner, double tolerance,
                                    double projection);
    /// Projection of a space point into (u, w) on the patch of `SimpleMapping`: 1, or -1 when
    /// it fails or directions are asked for (mode above 0).
    static int XyzToUwmap(double* xyz, double* uw, double* onPatch, int mode, int* edge, int*, int*);

    /// The box of the kept region to the tolerance (the net's box without a face): 0.
    int actualBoundary(SpBox& box, double tolerance);
    int GetNumberOfLoops();
    int hasInnerLoop();
    int outerLoopCount();
    /// Whether `stripLoops` of these loop numbers is allowed: 1 or 0.
    int isEnableStripLoops(int count, const int* numbers);
    /// Removes the loops: 1, or 0 (nothing removed) when a number names no loop.
    int stripLoops(int count, const int* numbers);

    /// Walks the kept region of every patch, halving pieces cut by trim curves down to the
    /// tolerance, and calls the action on the pieces inside (and, in mode 1, on the smallest cut
    /// ones): 0, or -1 when the box check refuses the surface or the walk was stopped.
    int getEffectiveAreaAndAction(double tolerance, PmBoundCheck boxCheck, PmPatchCall patchCheck, PmPatchCall action,
                                  int mode);
    /// Subdivision test of that walk: 0 stop, 1 halve in u, 2 in w, 3 both.
    static int getEffectiveAreaOfApatchCheck(const double* net, int nu, int nw, const double* rect);
    /// Action merging the net's box into the collected bound.
    static int setBoundAction(const double* net, int nu, int nw, const double* rect);
    /// -1 when the box lies within the collected bound, else 1.
    static int setBoundBoundCheck(const Bound* box);
    /// The bound collected by `setBoundAction`; false while it is empty.
    static bool collectedBound(Bound* out);

    /// The drawing tolerance of the cell tree (1e-4 outside `paintPolygon2`).
    static double drawingTolerance();
    /// Division count (a power of two) of a trim segment of k control points for the chord
    /// step h in the parameter plane; 1 for a line.
    static int polygonBezierSegmentD2CalcDividingNo(const double* points, int k, double h);
    /// A cut cell still needed quartering after this many levels.
    static constexpr int kPaintTooDeep = -10;
    /// The code of the last `paintPolygon` that returned null (0 after a success).
    static int lastPaintStatus;

protected:
    explicit PmBezSurf(const PmBezSurf* other) : PmSurface(other), patch(other->patch) { }
    ~PmBezSurf() override = default;
    SpBezPatch* patchData() override { return &patch; }
    /// Writes the box of the kept region to the tolerance into box: 0.
    int FastSetBound(SpBox& box, double tolerance);
    PmGeom* trimmedComposite(bool display);

    SpBezPatch patch;
};
