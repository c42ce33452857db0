// The base of the surface entities (the single Bezier patch and the trimmed surface): display
// mesh counts, an optional trimming face in the unit parameter square, the parameter rectangle
// of an extended surface, inclusion tests of (u, w) points and the surface operations that the
// tools call through the geometry interface.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmGeom.h"

#include <cstdint>

class PmFace;
class PmLoop;
class SpBezPatch;
class SpPolyg3v_list;

inline constexpr int kPmSurfaceId = 1200;

/// One record of the loop-property file: a first value (1), a loop number, a loop kind.
struct KQ_EXPORT ZeDuvLoopProperty {
    std::int32_t first = 0;
    std::int32_t loopNo = 0;
    std::int32_t kind = 0;
};

class KQ_EXPORT PmSurface : public PmGeomB {
public:
    /// Tessellation resolution of the display and pick polygons of every surface.
    static double polygon_resol;

    PmSurface(const PmSurface& other);
    PmSurface& operator=(const PmSurface& other);

    int isA() const override { return kPmSurfaceId; }
    static PmObject* newObject() { return new PmSurface(); }
    void registerSave() override;
    /// The box chunk, then 1200: mesh counts, flags, face reference, parameter rectangle.
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;

    PmGeom* createPolygonWithNormal() override { return nullptr; }
    int geometryId() override { return -1; }
    int geometryType() override { return kGeomTypeSurface; }
    int isSurface() override { return 1; }
    int isClose() override { return 0; }
    double length() override { return 0.0; }
    GtIntersect* intersect(SpCoord3& point) override;
    GtIntersect* intersect(PmGeom* other) override;
    /// New points at (u, w) = (0, 0), (0, 1), (1, 0), (1, 1).
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    /// 1 when the point lies on the surface inside its trimmed region (through the
    /// intersection tool), else 0.
    int isOnEntity(SpCoord3& point) override;
    SpCoord3 startP() override { return pointAt(0.0, 0.0); }
    SpCoord3 endP() override { return pointAt(1.0, 1.0); }
    SpCoord3 middleP() override { return pointAt(0.5, 0.5); }
    SpCoord3 getTangent(double /*t*/) override { return SpCoord3(0, 0, 0); }
    int isStart(double& /*t*/) override { return 0; }
    int isStart(SpCoord3& /*p*/) override { return 0; }
    int isEnd(double& /*t*/) override { return 0; }
    int isEnd(SpCoord3& /*p*/) override { return 0; }
    PmList* divideByparam(SpArrayD& /*params*/) override { return nullptr; }
    PmList* divideByParamForTrimBoth(double, double, PmGeom*, PmGeom*) override { return nullptr; }
    PmList* expand(PmGeom*, double&, double&) override { return nullptr; }
    PmList* offsetEntity(SpMat44&, double*, double&, int, int) override { return nullptr; }
    int getPlane(SpCoord3&, SpCoord3&, SpCoord3&) override { return 0; }
    PmList* getPointsByDivideCount(int) override { return nullptr; }
    PmList* getPointsByDistance(double, SpCoord3&) override { return nullptr; }

    // The surface operations.
    /// The boundary as one composite; null here.
    virtual PmGeom* createEdgeCurve() { return nullptr; }
    virtual int isTrimed() { return 0; }
    /// Drops the trimming face.
    virtual void stripContour();
    /// Adds the loop to the face, made on first use: 0, or -1 when it cannot be made.
    virtual int addLoop(PmLoop* loop);
    /// Display polygons at the resolution; null here.
    virtual SpPolyg3v_list* paintPolygon(double /*resolution*/, int /*loop*/) { return nullptr; }
    virtual PmList* getEdgeCurve() { return nullptr; }
    virtual PmList* getShapeCurve(double /*tolerance*/, int /*loop*/) { return nullptr; }
    /// A new untrimmed patch entity (count 0) of the surface's patch, as a model collecting
    /// the geometry of a file takes a trimmed surface; null here.
    virtual PmGeom* newUntrimmedPatch() { return nullptr; }

    [[nodiscard]] int umesh() const { return umesh_; }
    [[nodiscard]] int wmesh() const { return wmesh_; }
    int umesh(int n) { return umesh_ = static_cast<std::uint8_t>(n); }
    int wmesh(int n) { return wmesh_ = static_cast<std::uint8_t>(n); }
    /// Both counts take the low byte of n; n comes back unchanged.
    int mesh(int n)
    {
        umesh_ = wmesh_ = static_cast<std::uint8_t>(n);
        return n;
    }
    [[nodiscard]] int isExtended() const { return extended_; }
    void setExtended(int f) { extended_ = static_cast<std::uint8_t>(f); }
    void uLowParam(double v) { uLow = v; }
    void uHighParam(double v) { uHigh = v; }
    void wLowParam(double v) { wLow = v; }
    void wHighParam(double v) { wHigh = v; }
    [[nodiscard]] double uLowParam() const { return uLow; }
    [[nodiscard]] double wLowParam() const { return wLow; }
    [[nodiscard]] double uHighParam() const { return uHigh; }
    [[nodiscard]] double wHighParam() const { return wHigh; }
    [[nodiscard]] PmFace* getFace() const { return face; }
    /// The patch of the entity; only the patch and trimmed surfaces have one.
    SpBezPatch& getPatchData() { return *patchData(); }
    void extendedReset();

    /// 1 when (u, w) lies in the trimmed region or on a trimming curve, -1 outside.
    int inclusionCheck(double u, double w);
    /// The segment ((u0, w0), (u1, w1)): 1 inside, 0 touching a trimming curve, -1 outside.
    int inclusionCheck(double segment[2][2]);
    /// The surface point at (u, w), or for a point outside the trimmed region the start of
    /// the first trimming curve in space: 0, or -1 (out unchanged).
    int getSurfaceOnPoint(double u, double w, SpCoord3& out);

    /// The boundary curves of the extended parameter rectangle (w low, w high, u low, u high,
    /// those that can be made); null when the surface is not extended or none can be made.
    PmList* getExtendedEdgeList();
    /// The (u, w) curve mapped onto the surface, smoothed and reduced; the larger mapping error
    /// in *error. Null when the mapping failed.
    PmGeom* get3DCvFromUW(PmGeom* uwCurve, double tolerance, double* error);
    /// The trimming curves of every loop in the parameter square (shared), or for an untrimmed
    /// surface the unit square counter-clockwise as four new lines.
    PmList* getUWShapeCurve(double unused);
    /// The same for the outer loops only, or the holes only.
    PmList* getUWOutsideShapeCurve(double unused);
    PmList* getUWInsideShapeCurve(double unused);

protected:
    PmSurface() = default;
    /// Copies box, counts, flags and rectangle; the face is duplicated.
    explicit PmSurface(const PmSurface* other);
    ~PmSurface() override;

    /// The entity's patch; null for a bare surface.
    virtual SpBezPatch* patchData() { return nullptr; }
    SpCoord3 pointAt(double u, double w);
    /// Loops of the face whose direction is `direction` (0 outer, 1 hole, -1 every loop), their
    /// curves in one list; the unit square when there is nothing to take them from.
    PmList* uwShape(int direction);

    /// The mapping of (u, w) points onto the patch that get3DCvFromUW runs.
    static int mapCurve(const double* in, double* out, int mode);
    static const SpBezPatch* ent;

    std::uint8_t umesh_ = 4;
    std::uint8_t wmesh_ = 4;
    std::uint8_t extended_ = 0;
    std::uint8_t reserved_ = 0;
    PmFace* face = nullptr;
    double uLow = 0.0;
    double uHigh = 1.0;
    double wLow = 0.0;
    double wHigh = 1.0;
};
