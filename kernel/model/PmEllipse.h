// The ellipse and elliptic-arc entities. Their parameter is the polar angle about the centre,
// measured from the long axis counter-clockwise about the normal; a whole ellipse runs from 0
// to 2 pi, an arc from its start to its end angle (through 0 when the end lies below the
// start). Dividing an ellipse or an arc gives elliptic arcs.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCurve.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"

inline constexpr int kPmEllArcId = 1141;
inline constexpr int kPmEllipseId = 1142;

class KQ_EXPORT PmEllipse : public PmCurve {
public:
    /// rotation: the long axis's turn about the normal (radians); the x axis is derived.
    PmEllipse(const double* centre, double radiusLong, double radiusShort, double rotation, const double* normal);
    /// As above with the x axis given (stored as it is).
    PmEllipse(const double* centre, double radiusLong, double radiusShort, double rotation, const double* normal,
              const double* xaxis);
    explicit PmEllipse(const SpEllipse3& ellipse);
    PmEllipse(const SpCoord3& centre, double radiusLong, double radiusShort, double rotation, const SpCoord3& normal);
    /// Copies ellipse and box; count 0.
    explicit PmEllipse(const PmEllipse* other);
    PmEllipse(const PmEllipse& other) = default;
    PmEllipse& operator=(const PmEllipse& other) = default;

    /// The ellipse; changing it here leaves the box as it was.
    SpEllipse3& ellipseData() { return ellipse; }
    /// The unit circle about the z axis, for the object factory.
    static PmObject* newObject() { return new PmEllipse(); }

    int isA() const override { return kPmEllipseId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 5; }
    int geometryType() override { return kGeomTypeEllipse; }
    PmGeom* drawingGeom() override;
    int isClose() override { return 1; }
    double length() override { return ellipse.length(); }
    GtIntersect* intersect(SpCoord3& p) override;
    GtIntersect* intersect(PmGeom* other) override;
    /// The points at parameters 0, pi/2, pi and 3 pi/2.
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override;
    SpCoord3 endP() override { return startP(); }
    SpCoord3 middleP() override;
    SpCoord3 getTangent(double t) override;
    int isStart(double& /*t*/) override { return 0; }
    int isStart(SpCoord3& /*p*/) override { return 0; }
    int isEnd(double& /*t*/) override { return 0; }
    int isEnd(SpCoord3& /*p*/) override { return 0; }
    double startParameter() override { return 0.0; }
    double endParameter() override { return SpAngle::kTwoPi; }
    int isNearEndPoint(SpCoord3& p) override { return ellipse.isNearEndPoint(p); }
    int isOnEntity(SpCoord3& p) override;
    void reverseGeom() override { ellipse.reverseDirection(); }
    void tangentVector(double& t, SpCoord3& out, int flag) override { ellipse.tangentVector(t, out, flag); }
    int directionVectorOfStart(SpCoord3& out, int flag) override { return ellipse.directionVectorOfStart(out, flag); }
    int directionVectorOfEnd(SpCoord3& out, int flag) override { return ellipse.directionVectorOfEnd(out, flag); }
    void transform(SpMat44* matrix, int kind) override;
    /// Arcs from each parameter to the next, the last back to the first, in the order given.
    PmList* divideByparam(SpArrayD& params) override;
    PmList* divideByParamForTrimBoth(double a, double b, PmGeom* g1, PmGeom* g2) override;
    int getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal) override;
    PmList* getPointsByDivideCount(int n) override;
    PmList* getPointsByDistance(double step, SpCoord3& near) override;
    void getPointByDistance(double d, SpCoord3& out, int fromStart) override;
    PmPoint* getPointByParam(double t, double t2) override;
    /// Moves the whole ellipse by target - pick.
    PmGeom* stretchEnt(SpCoord3& pick, SpCoord3& target) override;
    int geomType() override { return 205; }
    int geomDataSize() override { return 96; }
    int geomData(void* destination) override;

protected:
    PmEllipse();
    ~PmEllipse() override = default;
    void newBoundary();

    SpEllipse3 ellipse;
};

class KQ_EXPORT PmEllArc : public PmCurve {
public:
    PmEllArc(const double* centre, double radiusLong, double radiusShort, double rotation, const double* normal,
             double start, double end);
    /// As above with the x axis given (stored as it is).
    PmEllArc(const double* centre, double radiusLong, double radiusShort, double rotation, const double* normal,
             const double* xaxis, double start, double end);
    explicit PmEllArc(const SpEllArc3& arc);
    PmEllArc(const SpCoord3& centre, double radiusLong, double radiusShort, double rotation, const SpCoord3& normal,
             double start, double end);
    /// Copies arc and box; count 0.
    explicit PmEllArc(const PmEllArc* other);
    /// Copies keep the stored x axis.
    PmEllArc(const PmEllArc& other);
    PmEllArc& operator=(const PmEllArc& other);

    /// The arc; changing it here leaves the box as it was.
    SpEllArc3& ellarcData() { return arc; }
    /// The unit circle's arc from 0 to 1 radian, for the object factory.
    static PmObject* newObject() { return new PmEllArc(); }

    int isA() const override { return kPmEllArcId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 6; }
    int geometryType() override { return kGeomTypeEllArc; }
    PmGeom* drawingGeom() override;
    double length() override { return arc.length(); }
    GtIntersect* intersect(SpCoord3& p) override;
    GtIntersect* intersect(PmGeom* other) override;
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override;
    SpCoord3 endP() override;
    /// Half-way along the arc's length.
    SpCoord3 middleP() override;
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
    void transform(SpMat44* matrix, int kind) override;
    /// The pieces between the ordered parameters (the caller's array is reordered); empty
    /// pieces are left out. Null for no parameters.
    PmList* divideByparam(SpArrayD& params) override;
    PmList* divideByParamForTrimBoth(double a, double b, PmGeom* g1, PmGeom* g2) override;
    PmList* expand(PmGeom* goal, double& t, double& t2) override;
    int getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal) override;
    PmList* getPointsByDivideCount(int n) override;
    PmList* getPointsByDistance(double step, SpCoord3& near) override;
    void getPointByDistance(double d, SpCoord3& out, int fromStart) override;
    /// Any parameter in [0, 2 pi], not only the arc's own.
    PmPoint* getPointByParam(double t, double t2) override;
    /// An elliptic arc cannot be stretched: null, unchanged.
    PmGeom* stretchEnt(SpCoord3& /*pick*/, SpCoord3& /*target*/) override { return nullptr; }
    int geomType() override { return 206; }
    int geomDataSize() override { return 112; }
    int geomData(void* destination) override;

protected:
    PmEllArc();
    ~PmEllArc() override = default;
    void newBoundary();
    /// A new arc of this arc's ellipse from start to end, or null when it is no valid arc.
    PmEllArc* validPiece(double start, double end) const;

    SpEllArc3 arc;
};
