// The one interface through which the kernel and its callers handle any geometry entity:
// classification, boundary, picking and fencing, points and parameters, transformation,
// division, offset and the flat data records. Every operation has a harmless default, so an
// entity class overrides only what it supports. `PmGeomB` adds the cached bounding box that
// every curve, surface and composite carries.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"

class GtIntersect;
class PmList;
class PmPoint;
class SpArrayD;
class SpMat44;
struct CaFencePara;
struct Pm_project_a_point;

/// Exchanges two coordinates of every defining point: 0 x and y, 1 x and z, 2 y and z; any
/// other value changes nothing.
using Pm_geom_arrangement = int;

/// Type ids of the geometry interface (the object file's chunk ids as well).
inline constexpr int kPmGeomId = 1001;
inline constexpr int kPmGeomBId = 1002;

/// Rows and columns of the tools' dispatch tables (`geometryType`); values above 99 lie
/// outside the tables.
enum PmGeometryType : int {
    kGeomTypePoint = 0,
    kGeomTypeLine = 1,
    kGeomTypeArc = 2,
    kGeomTypeCircle = 3,
    kGeomTypeEllipse = 4,
    kGeomTypeEllArc = 5,
    kGeomTypeBezier = 6,
    kGeomTypePolyline = 7,
    kGeomTypePlane = 8,
    kGeomTypeSurface = 9,
    kGeomTypeText = 200,
    kGeomTypeComposite = 301,
    kGeomTypeDisplay = 400,
};

/// Results that are entities or lists are new objects with reference count 0, owned by the
/// caller, unless stated otherwise.
class KQ_EXPORT PmGeom : public PmObject {
public:
    int isA() const override { return kPmGeomId; }
    /// A bare geometry, for the object factory.
    static PmObject* newObject() { return new PmGeom(); }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;

    /// Exchanges coordinates (see `Pm_geom_arrangement`): 0 done, -1 not supported.
    virtual int changeArrangement(Pm_geom_arrangement kind, double* extra);
    virtual PmGeom* createPolygonWithNormal();
    /// The geometry a pick is tested against: the entity itself by default (not a copy).
    virtual PmGeom* createPickTestGeometry();
    /// The exact kind of entity; -1 here.
    virtual int geometryId();
    /// Row of the tools' dispatch tables (`PmGeometryType`); -1 here.
    virtual int geometryType();
    /// 0 with the box, -1 (box untouched) when the entity has none.
    virtual int getBoundary(SpBox& box);
    /// The geometry to draw for this entity: a duplicate of it by default.
    virtual PmGeom* drawingGeom();
    virtual int isPoint();
    virtual int isPlane();
    virtual int isComposit();
    virtual int isCurve();
    virtual int isParametricCurve();
    virtual int isSurface();
    virtual int isClose();
    /// Pick test of a ray: 1 hit (parameter and model point written), -1 miss.
    virtual int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                            int& index);
    /// Fence test: 1 inside, -1 not; curves crossing the border answer 0, 3 or 4.
    virtual int fenceCheck(CaFencePara& fence);
    virtual double length();
    /// The intersection tool of this entity and a point, or of this entity and another one
    /// (mode 0); null while no tool is installed (`GtIntersect.h`).
    virtual GtIntersect* intersect(SpCoord3& point);
    virtual GtIntersect* intersect(PmGeom* other);
    /// New points at the end points, start first.
    virtual PmList* endPoint();
    virtual PmPoint* centerPoint();
    virtual PmPoint* originPoint();
    virtual SpCoord3 startP();
    virtual SpCoord3 endP();
    virtual SpCoord3 middleP();
    virtual SpCoord3 getTangent(double t);
    virtual int isStart(double& t);
    virtual int isStart(SpCoord3& p);
    virtual int isEnd(double& t);
    virtual int isEnd(SpCoord3& p);
    virtual double startParameter();
    virtual double endParameter();
    virtual int isNearEndPoint(SpCoord3& p);
    virtual int isOnEntity(SpCoord3& p);
    virtual void reverseGeom();
    virtual void tangentVector(double& t, SpCoord3& out, int flag);
    virtual int directionVectorOfStart(SpCoord3& out, int flag);
    virtual int directionVectorOfEnd(SpCoord3& out, int flag);
    virtual void transform(SpMat44* matrix, int kind);
    /// The pieces between the given parameters, in order.
    virtual PmList* divideByparam(SpArrayD& params);
    virtual PmList* divideByParamForTrimBoth(double a, double b, PmGeom* g1, PmGeom* g2);
    virtual PmList* expand(PmGeom* goal, double& t, double& t2);
    virtual PmList* offsetEntity(SpMat44& matrix, double* extra, double& distance, int side, int option);
    virtual int getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal);
    virtual PmList* getPointsByDivideCount(int n);
    virtual PmList* getPointsByDistance(double step, SpCoord3& near);
    virtual void getPointByDistance(double d, SpCoord3& out, int fromStart);
    virtual PmPoint* getPointByParam(double t, double t2);
    /// Moves the end nearer to pick onto target; the entity itself, or null.
    virtual PmGeom* stretchEnt(SpCoord3& pick, SpCoord3& target);
    /// Code of the flat data record (201 point, 202 line, ...), -1 none.
    virtual int geomType();
    /// Bytes of that record.
    virtual int geomDataSize();
    /// Writes the record into destination (`geomDataSize` bytes): 1, or 0 without one.
    virtual int geomData(void* destination);

protected:
    PmGeom() = default;
    /// Count 0; nothing is copied.
    explicit PmGeom(const PmGeom* /*other*/) { }
    ~PmGeom() override = default;

    /// The pick and fence defaults' report of an operation this class lacks.
    void reportMissing();
};

/// Bounded geometry: keeps the entity's box (chunk 1002, six doubles, minimum corner first).
class KQ_EXPORT PmGeomB : public PmGeom {
public:
    int isA() const override { return kPmGeomBId; }
    static PmObject* newObject() { return new PmGeomB(); }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    int getBoundary(SpBox& box) override;
    /// Replaces the box.
    void setBoundary(const SpBox& box) { boundary = box; }

    PmGeomB(const PmGeomB& other) : PmGeom(), boundary(other.boundary) { }
    PmGeomB& operator=(const PmGeomB& other)
    {
        boundary = other.boundary;
        return *this;
    }

protected:
    PmGeomB() = default;
    /// Copies the box; count 0.
    explicit PmGeomB(const PmGeomB* other) : boundary(other->boundary) { }
    ~PmGeomB() override = default;

    SpBox boundary;
};
