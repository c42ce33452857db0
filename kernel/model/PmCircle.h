// The full-circle entity. Its parameter is the angle about the normal from the x axis, 0 to
// 2 pi; dividing or trimming it gives arcs.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCurve.h"
#include "kernel/values/SpCircle3.h"

inline constexpr int kPmCircleId = 1132;

class KQ_EXPORT PmCircle : public PmCurve {
public:
    PmCircle(const double* centre, double radius, const double* normal);
    explicit PmCircle(const SpCircle3& circle);
    PmCircle(const SpCoord3& centre, double radius, const SpCoord3& normal);
    /// Copies circle and box; count 0.
    explicit PmCircle(const PmCircle* other);
    PmCircle(const PmCircle& other) = default;
    PmCircle& operator=(const PmCircle& other) = default;

    /// The circle; after changing it here call `updateCircleData`.
    SpCircle3& circleData() { return circle; }
    /// Recomputes the box from the circle.
    void updateCircleData() { newBoundary(); }
    /// Radius 10 about the z axis at the origin, for the object factory.
    static PmObject* newObject() { return new PmCircle(); }

    int isA() const override { return kPmCircleId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 3; }
    int geometryType() override { return kGeomTypeCircle; }
    PmGeom* drawingGeom() override;
    int isClose() override { return 1; }
    double length() override { return circle.length(); }
    GtIntersect* intersect(SpCoord3& p) override;
    GtIntersect* intersect(PmGeom* other) override;
    /// The quadrant points at 0, pi/2, pi and 3 pi/2.
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override;
    SpCoord3 endP() override;
    SpCoord3 middleP() override;
    SpCoord3 getTangent(double t) override;
    // A circle has no ends.
    int isStart(double& /*t*/) override { return 0; }
    int isStart(SpCoord3& /*p*/) override { return 0; }
    int isEnd(double& /*t*/) override { return 0; }
    int isEnd(SpCoord3& /*p*/) override { return 0; }
    double startParameter() override { return 0.0; }
    double endParameter() override { return SpCircle3::kTwoPi; }
    int isNearEndPoint(SpCoord3& p) override { return circle.isNearEndPoint(p); }
    int isOnEntity(SpCoord3& p) override;
    void reverseGeom() override { circle.reverseDirection(); }
    void tangentVector(double& t, SpCoord3& out, int flag) override { circle.tangentVector(t, out, flag); }
    int directionVectorOfStart(SpCoord3& out, int flag) override { return circle.directionVectorOfStart(out, flag); }
    int directionVectorOfEnd(SpCoord3& out, int flag) override { return circle.directionVectorOfEnd(out, flag); }
    void transform(SpMat44* matrix, int kind) override;
    /// Arcs from each angle to the next, the last back to the first, in the order given.
    PmList* divideByparam(SpArrayD& params) override;
    PmList* divideByParamForTrimBoth(double a, double b, PmGeom* g1, PmGeom* g2) override;
    /// Side 1 radius |r - d|, -1 radius r + d, 2 both; null when none is valid.
    PmList* offsetEntity(SpMat44& matrix, double* extra, double& distance, int side, int option) override;
    int getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal) override;
    PmList* getPointsByDivideCount(int n) override;
    PmList* getPointsByDistance(double step, SpCoord3& near) override;
    void getPointByDistance(double d, SpCoord3& out, int fromStart) override;
    PmPoint* getPointByParam(double t, double t2) override;
    /// Moves the whole circle by target - pick.
    PmGeom* stretchEnt(SpCoord3& pick, SpCoord3& target) override;
    int geomType() override { return 203; }
    int geomDataSize() override { return 80; }
    int geomData(void* destination) override;

protected:
    PmCircle();
    ~PmCircle() override = default;
    void newBoundary();

    SpCircle3 circle;
};
