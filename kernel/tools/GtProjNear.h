// The surface projection tool: points and curves of model space projected onto a Bezier surface
// and handed back as points and curves of its (u, w) parameter plane. A curve is sampled, the
// samples that project well are grouped into sections, each section is fitted chunk by chunk
// in model space and again in the parameter plane until the fit follows the surface within the
// tolerance. Surfaces closed in u or w are projected half by half and the results mapped back.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

class PmGeom;
class PmList;
class PmSurface;

/// One sampled and projected point.
class KQ_EXPORT PointPack : public PmObject {
public:
    PointPack() = default;
    explicit PointPack(const PointPack* other);
    [[nodiscard]] PmObject* duplicate() const override { return new PointPack(this); }
    /// Copies all four fields; nothing happens without another record.
    void copyFrom(const PointPack* other);

    SpCoord3 uw;        ///< (u, w, 0) on the surface's parameter plane
    SpCoord3 point;     ///< the projection in model space
    double param = 0.0; ///< the sample's curve parameter; -1 marks "no previous point"
    int valid = 0;      ///< 1 when the projection succeeded and the point may be used

    /// Public: the projection steps keep scratch records on the stack.
    ~PointPack() override = default;
};

/// One fitted curve with the points it runs through.
class KQ_EXPORT BezPack : public PmObject {
public:
    BezPack() = default;
    /// Copies the curve and duplicates the point list when there is one.
    explicit BezPack(const BezPack* other);
    [[nodiscard]] PmObject* duplicate() const override { return new BezPack(this); }
    void setBezier(const SpBezier& curve) { bezier = curve; }
    SpBezier& getBezier() { return bezier; }
    /// Releases the list held and takes a reference on the new one.
    void setPoints(PmList* list);
    [[nodiscard]] PmList* getPoints() const { return points; }

protected:
    ~BezPack() override;

private:
    SpBezier bezier;
    PmList* points = nullptr;
};

/// The working record of one curve being projected: the curve, its sections of projected
/// points and its fits in model space and in the parameter plane.
class KQ_EXPORT BezPointPack : public PmObject {
public:
    BezPointPack();
    explicit BezPointPack(const BezPointPack* other);
    [[nodiscard]] PmObject* duplicate() const override { return new BezPointPack(this); }
    void setBezier(const SpBezier& curve) { bezier = curve; }
    SpBezier& getBezier() { return bezier; }

    PmList* uwFits = nullptr;   ///< BezPacks in the parameter plane
    PmList* fits3d = nullptr;   ///< BezPacks in model space
    PmList* sections = nullptr; ///< each a PmList of PointPacks in curve order

protected:
    ~BezPointPack() override;

private:
    SpBezier bezier;
};

/// One piece of a closed surface: its patch and the linear maps of its (u, w) into the whole
/// surface's.
class KQ_EXPORT DividePack : public PmObject {
public:
    DividePack() = default;
    explicit DividePack(const DividePack* other);
    [[nodiscard]] PmObject* duplicate() const override { return new DividePack(this); }
    /// alpha, beta of u (whole = alpha * piece + beta).
    void setUMap(const double* ab) { alphaU = ab[0], betaU = ab[1]; }
    void setWMap(const double* ab) { alphaW = ab[0], betaW = ab[1]; }
    void setUPart(int p) { uPart = p; }
    void setWPart(int p) { wPart = p; }
    [[nodiscard]] int getUPart() const { return uPart; }
    [[nodiscard]] int getWPart() const { return wPart; }
    void setPatch(const SpBezPatch& p) { patch = p; }
    SpBezPatch& getPatch() { return patch; }
    /// Maps a result point (`PmPoint`) or curve (`PmBezier`) from the piece into the whole
    /// surface's parameter plane, in place.
    void mapToParent(PmGeom* result) const;
    /// Debugging print of the division state and the maps.
    void print() const;

    double alphaU = 1.0;
    double betaU = 0.0;
    double alphaW = 1.0;
    double betaW = 0.0;

protected:
    ~DividePack() override = default;

private:
    int uPart = 0; ///< 0 undivided, 1 lower half, 2 upper half
    int wPart = 0;
    SpBezPatch patch;
};

class KQ_EXPORT GtProjNear : public PmObject {
public:
    GtProjNear();

    /// The fit tolerance becomes half of t.
    void setTolerance(double t) { fitTolerance = t / 2.0; }
    void setStep(double s) { step = s; }
    void setDistanceLimit(double d) { distanceLimit = d; }
    void setCheckMode(int m) { checkMode = m; }
    /// Holds the surface and the entries (references), the check samples clamped to 1..5, and
    /// becomes ready when both are there.
    void setEntry(PmSurface* surface, PmList* entries, int samples);
    void checkReady();
    /// Runs the projection: 1 when there are results and the run was not stopped, else 0
    /// (status -2 after a stop request).
    int project();

    [[nodiscard]] PmList* getResultList() const { return results; }
    [[nodiscard]] double getMaxDistance() const { return maxDistance; }
    [[nodiscard]] int getStatus() const { return status; }
    [[nodiscard]] double getFitTolerance() const { return fitTolerance; }
    [[nodiscard]] int getCheckSamples() const { return checkSamples; }

    // The steps of one run, open to the trimming tool and to tests. The piece, its closedness
    // flags and navel points are set up by `setPiece` (and `project` itself).

    /// Makes the surface (null to release) the piece being projected onto, with a reference,
    /// and sets up its closedness (check mode 0) and navel segments.
    void setPiece(PmSurface* surface);

    /// The nearest point of the piece in pk: 0, or -1 when the point is rejected.
    int projectOnePoint(const SpCoord3& p, PointPack& pk);
    /// On a seam of a closed piece a parameter above 0.89 becomes 0; sets seamHit.
    void snapSeam(PointPack& pk);
    /// -1 when the projection lies within 0.001 of a collapsed edge's point, else 0.
    int checkNavelPoint(const PointPack& pk) const;
    /// The same test for a bare point with 1e-6.
    int checkNavelPoint(const SpCoord3& p) const;
    /// -1 when the step from previous to pk crosses the seam of a closed piece, else 0.
    int checkJump(const PointPack& pk, const PointPack& previous) const;
    /// Closedness of a patch set: flags[0] in u, flags[1] in w (points within 0.0001).
    static void checkPatchClosed(const SpBezPatch& patch, int* flags);
    /// Writes closedU and closedW of the surface's patch.
    void checkClosed(PmSurface* surface);
    void makeNavelSegments();

    // Sampling into sections.
    int sampleCurve(BezPointPack* bp);
    void extendSections(BezPointPack* bp);
    /// Side 0 the start of a section, 1 its end.
    int searchBoundary(const SpBezier& curve, double lo, double hi, PointPack& out, int side);

    // Fitting.
    void fitSections(BezPointPack* bp);
    void fitUvCurves(BezPointPack* bp);
    void straightenFolded(BezPointPack* bp);
    void cutAtNavelEdges(BezPointPack* bp);
    void emitResults(PmList* uwFits);
    /// Mode 0 fits model-space points, 1 parameter-plane points.
    BezPack* fitInChunks(const SpBezier& curve, PmList* points, int mode);
    BezPack* fitRange(PmList* points, double lo, double hi, int mode);
    static BezPack* fitPoints(PmList* points, int mode);
    BezPack* refineFit(const SpBezier& curve, BezPack* fit, int mode);
    static BezPack* joinFits(BezPack* joined, BezPack* next);
    static int isFoldedLine(BezPack* fit);
    PmList* thinSection(const SpBezier& curve, PmList* section);
    static void makeEdgeLine(int edge, SpBezier& out);

    // Driver.
    void projectDivided();
    static PmList* divideHalf(DividePack* d, int direction);
    void projectEntries();
    void projectPoint(PmGeom* entry);
    int projectCurve(const SpBezier& curve);
    /// A new Bezier curve entity of the entry (an empty curve for kinds without a form).
    static PmGeom* convertToBezier(PmGeom* entry);
    /// The pieces of the curve cut where it passes a collapsed edge, or null.
    PmList* divideAtNavel(PmGeom* curve);

    int closedU = 0;
    int closedW = 0;
    int seamHit = 0;
    int stopFlag = 0;
    SpCoord3 navelPoint[4];
    SpCoord3 navelSegment[4][2];

protected:
    ~GtProjNear() override;

private:
    /// The patch under a surface entity (patch or trimmed surface).
    static SpBezPatch& patchOf(PmSurface* surface);

    PmSurface* piece = nullptr;
    PmList* entries = nullptr;
    double fitTolerance = 0.01;
    double step = 0.01;
    double distanceLimit = 0.01;
    double maxDistance = 0.0;
    int checkMode = 0;
    int checkSamples = 1;
    int status = 0;
    PmSurface* surface = nullptr;
    PmList* results = nullptr;
};
