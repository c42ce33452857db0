// The circular-arc entity. It runs counter-clockwise about its normal from the start to the end
// angle (through angle 0 when the end lies below the start); its parameter is that angle.
// Pieces made by division, trimming, extension and offset are new arcs on the same circle.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCurve.h"
#include "kernel/values/SpArc3.h"

inline constexpr int kPmArcId = 1131;

class KQ_EXPORT PmArc : public PmCurve {
public:
    PmArc(const double* centre, double radius, const double* normal, double start, double end);
    /// As above with the x axis given instead of derived.
    PmArc(const double* centre, double radius, const double* normal, const double* xaxis, double start, double end);
    PmArc(const SpCoord3& centre, double radius, const SpCoord3& normal, double start, double end);
    explicit PmArc(const SpArc3& arc);
    /// Copies arc and box; count 0.
    explicit PmArc(const PmArc* other);
    /// Copies keep the stored x axis.
    PmArc(const PmArc& other);
    PmArc& operator=(const PmArc& other);

    /// The arc; changing it here leaves the box as it was.
    SpArc3& arcData() { return arc; }
    /// The unit arc from 0 to 1 radian about the z axis, for the object factory.
    static PmObject* newObject() { return new PmArc(); }

    int isA() const override { return kPmArcId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 4; }
    int geometryType() override { return kGeomTypeArc; }
    /// The exact rational form.
    PmGeom* drawingGeom() override;
    double length() override { return arc.length(); }
    GtIntersect* intersect(SpCoord3& p) override;
    GtIntersect* intersect(PmGeom* other) override;
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override;
    SpCoord3 endP() override;
    /// Half-way along the included angle.
    SpCoord3 middleP() override;
    /// The tangent of the arc's cubic form (within 0.01) at that curve's parameter t.
    SpCoord3 getTangent(double t) override;
    int isStart(double& t) override;
    int isStart(SpCoord3& p) override;
    int isEnd(double& t) override;
    int isEnd(SpCoord3& p) override;
    double startParameter() override { return arc.cangleS().radian(); }
    double endParameter() override { return arc.cangleE().radian(); }
    int isNearEndPoint(SpCoord3& p) override { return arc.isNearEndPoint(p); }
    int isOnEntity(SpCoord3& p) override;
    void reverseGeom() override { arc.reverseDirection(); }
    void tangentVector(double& t, SpCoord3& out, int flag) override { arc.tangentVector(t, out, flag); }
    int directionVectorOfStart(SpCoord3& out, int flag) override { return arc.directionVectorOfStart(out, flag); }
    int directionVectorOfEnd(SpCoord3& out, int flag) override { return arc.directionVectorOfEnd(out, flag); }
    /// Kind 3 mirrors, 5 scales, any other applies the matrix.
    void transform(SpMat44* matrix, int kind) override;
    /// The pieces between the ordered angles (the caller's array is reordered); pieces that are
    /// no valid arc are left out. Null for no angles.
    PmList* divideByparam(SpArrayD& params) override;
    /// Both angles on the arc: its pieces; otherwise the two complementary arcs between them.
    PmList* divideByParamForTrimBoth(double a, double b, PmGeom* g1, PmGeom* g2) override;
    /// The arcs start to t and t to end, the one holding t2 first.
    PmList* expand(PmGeom* goal, double& t, double& t2) override;
    /// Side 1 towards the centre, -1 away, 2 both (inner first); sides 1 and -1 swap for a
    /// normal pointing down. Null when no valid arc results.
    PmList* offsetEntity(SpMat44& matrix, double* extra, double& distance, int side, int option) override;
    int getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal) override;
    PmList* getPointsByDivideCount(int n) override;
    PmList* getPointsByDistance(double step, SpCoord3& near) override;
    void getPointByDistance(double d, SpCoord3& out, int fromStart) override;
    /// Any angle in [0, 2 pi], not only the arc's own.
    PmPoint* getPointByParam(double t, double t2) override;
    /// Turns and scales the arc about its fixed end so that the moving end reaches target.
    PmGeom* stretchEnt(SpCoord3& pick, SpCoord3& target) override;
    int geomType() override { return 204; }
    int geomDataSize() override { return 96; }
    int geomData(void* destination) override;

protected:
    PmArc();
    ~PmArc() override = default;
    void newBoundary();
    /// A new arc on this arc's circle from start to end.
    PmArc* piece(double start, double end) const;

    SpArc3 arc;
};
